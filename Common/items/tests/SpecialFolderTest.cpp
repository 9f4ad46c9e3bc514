// Special folders from the XDG user folders (checked against xdg-user-dir)
// and the run-time helper library, present and missing.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/KestrelShim.h"
#include "Common/items/SpecialFolders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace special_folder_test {

namespace
{
// A temporary home with its own user-dirs.dirs; the environment is put back
// afterwards.
class TemporaryHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        {
            const char* v = std::getenv(name);
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        home = scratch.path;
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        std::filesystem::create_directories(home + "/.config");
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "# written by the test\n"
               "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Papers/Desktop\"\n"
               "XDG_PUBLICSHARE_DIR=\"/srv/shared/\"\n";
        KestrelShim::SetLibraryFileForTests(LUMIO_BINARY_DIR "/bin/libKestrel.so");
        KestrelShim::Create();
    }
    void TearDown() override
    {
        KestrelShim::Destroy();
        KestrelShim::SetLibraryFileForTests("");
        for (auto& [name, value] : saved)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        InitSpecialFolders();
    }
    // What the peer says, under the same environment.
    static std::string XdgUserDir(const std::string& name)
    {
        std::string out;
        if (FILE* p = ::popen(("xdg-user-dir " + name).c_str(), "r"))
        {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            ::pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '/'))
            out.pop_back();
        return out;
    }
    ScratchFolder scratch;
    std::string home;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

using Getter = void (*)(CWideString&, CWideString&, ItemIDListHolder*);
} // namespace

TEST_F(TemporaryHome, specialFoldersEqualWhatXdgUserDirSays)
{
    InitSpecialFolders();
    struct Case
    {
        const char* xdgName;
        Getter get;
        const char* shown;
    } cases[] = {
        {"PICTURES", GetPicturesFolderInfo, "Bilder"},
        {"DOCUMENTS", GetDefaultFolderInfo, "Desktop"},
        {"DESKTOP", GetDesktopFolderInfo, "Desktop"},
        {"PUBLICSHARE", GetPublicDocumentsFolderInfo, "shared"},
    };
    for (const auto& c : cases)
    {
        std::string peer = XdgUserDir(c.xdgName);
        ASSERT_FALSE(peer.empty()) << "xdg-user-dir (package xdg-user-dirs) needed";
        EXPECT_EQ(ReadXdgUserDir(c.xdgName), peer) << c.xdgName;
        CWideString shown, parsing;
        ItemIDListHolder list;
        c.get(shown, parsing, &list);
        EXPECT_EQ(N(parsing), peer) << c.xdgName;
        EXPECT_EQ(N(shown), c.shown) << c.xdgName;
        EXPECT_EQ(N(ItemIDListToPath(&list)), peer) << "the row's list names the same folder";
        list.Clear();
    }
    CWideString shown, parsing;
    GetProfileFolderInfo(shown, parsing);
    EXPECT_EQ(N(parsing), home);

    // The fixed roots of a home with its desktop folder: Documents and
    // Pictures hang below the profile, the profile below the desktop.
    std::filesystem::create_directories(home + "/Desktop");
    CDataManager dm(u"", 0);
    dm.Initialize();
    CFolderFactory& f = *dm.GetFolderFactory();
    struct Root
    {
        int index, parent, kind;
    } roots[] = {{CFolderFactory::Documents, CFolderFactory::Profile, 7},
                 {CFolderFactory::Pictures, CFolderFactory::Profile, 10},
                 {CFolderFactory::Profile, CFolderFactory::Desktop, 9},
                 {CFolderFactory::Desktop, CFolderFactory::RootOfAll, 1}};
    for (const auto& r : roots)
    {
        DirEntryRefCountPtr e = f.GetFixedRoot(r.index), p;
        ASSERT_FALSE(e.IsNull()) << r.index;
        e->GetParent(p, FALSE);
        EXPECT_TRUE(p == f.GetFixedRoot(r.parent)) << r.index;
        EXPECT_EQ(e->GetKind(), r.kind);
    }
    EXPECT_EQ(N(f.GetFixedRoot(CFolderFactory::Pictures)->GetPath(FALSE)), XdgUserDir("PICTURES"));
    EXPECT_TRUE(f.GetFixedRoot(CFolderFactory::PublicDesktop).IsNull());
}

// A new account's home without its desktop folder: the home is the desktop
// root (kind 1) and the profile that same entry, with the Pictures folder
// below it.
TEST_F(TemporaryHome, aHomeWithoutItsDesktopFolderStandsAsTheDesktopRoot)
{
    InitSpecialFolders();
    ASSERT_FALSE(std::filesystem::exists(home + "/Desktop"));
    CDataManager dm(u"", 0);
    dm.Initialize();
    CFolderFactory& f = *dm.GetFolderFactory();
    const DirEntryRefCountPtr desktop = f.GetFixedRoot(CFolderFactory::Desktop);
    ASSERT_FALSE(desktop.IsNull());
    EXPECT_EQ(N(desktop->GetPath(FALSE)), home);
    EXPECT_EQ(desktop->GetKind(), 1);
    DirEntryRefCountPtr parent;
    desktop->GetParent(parent, FALSE);
    EXPECT_TRUE(parent == f.GetFixedRoot(CFolderFactory::RootOfAll));
    EXPECT_TRUE(f.GetFixedRoot(CFolderFactory::Profile) == desktop);
    const DirEntryRefCountPtr pictures = f.GetFixedRoot(CFolderFactory::Pictures);
    ASSERT_FALSE(pictures.IsNull());
    pictures->GetParent(parent, FALSE);
    EXPECT_TRUE(parent == desktop);
    EXPECT_EQ(N(pictures->GetPath(FALSE)), home + "/Bilder");
    // Above it the root of all roots, which no folder of the catalog stands for.
    INT64 id = -1;
    EXPECT_FALSE(desktop->GetParentFolderID(&id, TRUE, FALSE));
    EXPECT_EQ(id, 0);
}

TEST_F(TemporaryHome, findsSpecialFoldersByNameIgnoringCaseDocumentsFirst)
{
    InitSpecialFolders();
    EXPECT_EQ(N(FindSpecialFolder(u"bILDER")), home + "/Bilder");
    // Documents and Desktop share the display name; Documents is tried first.
    EXPECT_EQ(N(FindSpecialFolder(u"desktop")), home + "/Papers/Desktop");
    EXPECT_EQ(N(FindSpecialFolder(u"computer")), "computer:///");
    EXPECT_EQ(FindSpecialFolder(u"Nothing").GetLength(), 0);
    EXPECT_FALSE(FindSpecialFolder(nullptr, nullptr, nullptr));
}

TEST_F(TemporaryHome, librariesComeFromTheHelperLibraryAndListTheirFolders)
{
    const std::string libraries = home + "/.local/share/Vor Systems/Libraries";
    std::filesystem::create_directories(libraries);
    std::string a = scratch.Folder("a"), b = scratch.Folder("b");
    scratch.File("a/one.jpg");
    std::ofstream(libraries + "/Holiday.library-ms") << "# two places\n" << a << "\n\n" << b << "\n";
    InitSpecialFolders();
    CWideString shown, parsing;
    GetLibrariesFolderInfo(shown, parsing);
    EXPECT_EQ(N(parsing), libraries);
    CWideString file;
    ItemIDListHolder list;
    EXPECT_TRUE(FindLibraryByName(u"holiday", file, &list));
    EXPECT_EQ(N(file), "Holiday.library-ms");
    EXPECT_EQ(N(ItemIDListToPath(&list)), libraries + "/Holiday.library-ms");
    list.Clear();
    EXPECT_FALSE(FindLibraryByName(u"Work", file, nullptr));

    // A library entry lists its folders' entries.
    CDataManager dm(u"", 0);
    dm.Initialize();
    DirEntryRefCountPtr library = dm.GetDirEntry(W(libraries + "/Holiday.library-ms").c_str());
    ASSERT_FALSE(library.IsNull());
    EXPECT_TRUE(library->IsLibrary());
    CVirtualFolderPtr folder = library->GetFolder();
    ASSERT_FALSE(folder.IsNull());
    CDirRefTable places;
    EXPECT_TRUE(folder->GetEntries(library, &places, 0, TRUE, 0, nullptr, FALSE));
    ASSERT_EQ(places.GetCount(), 2);
    EXPECT_EQ(N(places.GetAt(0)->GetPath(FALSE)), a);
    EXPECT_EQ(N(places.GetAt(1)->GetPath(FALSE)), b);
    EXPECT_TRUE(folder->HasSubfolders(library, FALSE, FALSE, FALSE));
    DirEntryRefCountPtr libs = dm.GetFolderFactory()->GetFixedRoot(CFolderFactory::Libraries);
    ASSERT_FALSE(libs.IsNull());
    EXPECT_EQ(libs->GetKind(), 14);
}

TEST_F(TemporaryHome, withoutTheHelperLibraryTheLibrariesRowStaysEmpty)
{
    KestrelShim::Destroy();
    KestrelShim::SetLibraryFileForTests(home + "/no-such-library.so");
    KestrelShim::Create();
    InitSpecialFolders();
    CWideString shown, parsing;
    GetLibrariesFolderInfo(shown, parsing);
    EXPECT_EQ(parsing.GetLength(), 0);
    EXPECT_EQ(FindSpecialFolder(u"Libraries").GetLength(), 0);
    CWideString file;
    EXPECT_FALSE(FindLibraryByName(u"Holiday", file, nullptr));
    KestrelShimPtr shim;
    KestrelShim::Acquire(shim);
    ASSERT_FALSE(shim.IsNull());
    std::vector<std::u16string> folders{u"kept"};
    EXPECT_EQ(shim->GetLibraryFolders(u"/x.library-ms", folders), E_FAIL);
    EXPECT_EQ(folders.size(), 1u) << "the array is left as it was";
    LPITEMIDLIST list = nullptr;
    EXPECT_EQ(shim->GetKnownFolderIDList(FOLDERID_Pictures, 0, nullptr, &list), E_FAIL);
    EXPECT_EQ(list, nullptr);
    // The other special folders do not depend on it.
    GetPicturesFolderInfo(shown, parsing);
    EXPECT_EQ(N(parsing), home + "/Bilder");
}

TEST(AKestrelShim, answersNothingBeforeCreateAndAfterDestroy)
{
    KestrelShim::Destroy();
    KestrelShimPtr shim;
    KestrelShim::Acquire(shim);
    EXPECT_TRUE(shim.IsNull());
    EXPECT_TRUE(KestrelShim::Create());
    KestrelShim::Acquire(shim);
    EXPECT_FALSE(shim.IsNull());
    KestrelShim::Release(shim);
    EXPECT_TRUE(KestrelShim::Destroy());
    KestrelShim::Acquire(shim);
    EXPECT_TRUE(shim.IsNull());
}

TEST(AKestrelShim, lacksTheDialogsOfTheRealLibraryAndSaysSo)
{
    KestrelShim::SetLibraryFileForTests(LUMIO_BINARY_DIR "/bin/libKestrel.so");
    KestrelShim shim;
    ASSERT_TRUE(shim.EnsureLoaded());
    LPITEMIDLIST chosen = nullptr;
    EXPECT_EQ(shim.BrowseForFolder(nullptr, u"t", nullptr, &chosen), E_FAIL);
    EXPECT_EQ(chosen, nullptr);
    std::u16string path = u"old";
    BOOL checked = 5;
    EXPECT_EQ(shim.ShowCheckBoxOpenFileDialog(nullptr, u"", nullptr, 0, u"t", 0, path, &checked), E_FAIL);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(checked, 0);
    LPITEMIDLIST profile = nullptr;
    EXPECT_EQ(shim.GetKnownFolderIDList(FOLDERID_Profile, 0, nullptr, &profile), S_OK);
    WCHAR text[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(profile, text));
    EXPECT_EQ(N(CWideString(text)), std::getenv("HOME") ? std::string(std::getenv("HOME")) : "/");
    ShellFree(profile);
    EXPECT_EQ(shim.GetKnownFolderIDList(FOLDERID_Profile, 0, nullptr, nullptr), E_FAIL);
    KestrelShim::SetLibraryFileForTests("");
}

TEST(AKestrelShim, recognisesLibraryFilesInAnyCase)
{
    struct Case
    {
        const WCHAR* path;
        bool library;
    } cases[] = {{u"/a/b.LIBRARY-MS", true}, {u"b.library-ms", true}, {u"/a.library-ms/b", false},
                 {u"/a/b.library", false},   {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsLibraryFile(c.path), c.library);
}

} // namespace special_folder_test
