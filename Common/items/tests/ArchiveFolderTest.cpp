// Zip archives browsed as folders through the zip archive plug-in: listings,
// extraction on demand, pictures inside, nested archives, passwords through
// the prompt and message-box answerers, changes checked with zipinfo and
// unzip -t, and the temporary folders of two running programs.
#include "Common/foundation/tests/ShellLinkBytes.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/FileOperation.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperationHostRecord.h"
#include "Common/items/FileTypes.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "TestPlugIns.h"
#include "FolderIds.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <atomic>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stop_token>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

int Sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string Output(const std::string& command)
{
    std::string text;
    FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    ::pclose(p);
    return text;
}

// A key no earlier test of this process registered (the cache lives as long as the process).
std::string UniqueKey(const std::string& name)
{
    static int made = 0;
    return "<test " + std::to_string(++made) + ">/" + name;
}

std::string Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The members zipinfo lists, sorted.
std::vector<std::string> ZipinfoNames(const std::string& zip)
{
    std::vector<std::string> names;
    std::istringstream lines(Output("zipinfo -1 '" + zip + "'"));
    std::string line;
    while (std::getline(lines, line))
        names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

// A data manager with a catalog of its own making once `catalogued` is set:
// one volume, folder ids handed out by (parent, name), and the copies and
// removals of asset records written down.
class CataloguingDataManager : public CDataManager
{
public:
    using CDataManager::CDataManager;
    struct Copy
    {
        INT64 source;
        INT64 folder;
        std::string name;
        bool operator==(const Copy&) const = default;
    };
    INT64 GetRootIDForFolder(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder* list,
                             int folderKind, BOOL create, int* onNtfs) override
    {
        if (!catalogued)
            return CDataManager::GetRootIDForFolder(rootPath, relativePath, list, folderKind, create, onNtfs);
        return kRoot;
    }
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE exclusion,
                          CEntryFolderRec& out) override
    {
        if (!catalogued)
            return CDataManager::GetCatalogFolder(rootId, parentId, name, create, exclusion, out);
        return folders.Get(rootId, parentId, name, create, out);
    }
    INT64 CopyCatalogAsset(INT64 sourceAssetId, INT64 folderId, const WCHAR* name) override
    {
        copies.push_back({sourceAssetId, folderId, win32::Utf16ToUtf8(name)});
        return INT64(1000 + copies.size());
    }
    BOOL RemoveFromCatalog(const DirEntryRefCountPtr& entry, const CatalogRemoval& how) override
    {
        EXPECT_EQ(how.tellFrames, 0);
        removed.push_back(win32::Utf16ToUtf8(entry->GetPath(FALSE).GetText()));
        return TRUE;
    }
    // The catalog folder id of a folder entry's path.
    INT64 FolderIdOf(const std::string& path)
    {
        INT64 id = 0;
        const DirEntryRefCountPtr e = GetDirEntry(win32::Utf8ToUtf16(path).c_str());
        if (!e.IsNull())
            e->GetCatalogFolderID(&id, TRUE);
        return id;
    }

    static constexpr INT64 kRoot = 7;
    bool catalogued = false;
    FolderIds folders;
    std::vector<Copy> copies;
    std::vector<std::string> removed;
};

// Gives an entry a catalog record of the asset id.
void Catalogue(const DirEntryRefCountPtr& entry, INT64 id)
{
    ASSERT_FALSE(entry.IsNull());
    auto record = std::make_unique<CEntryAssetRec>();
    record->assetId = id;
    entry->GetAsset()->AttachRecord(std::move(record));
}

class AnArchiveFolder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateDIBFactory();
        LoadTestPlugIns(GetPlugInManager(), false);
    }
    void SetUp() override
    {
        // A temporary root of this test's own: test programs running side by
        // side would otherwise see (and clean) each other's folders.
        if (const char* tmp = std::getenv("TMPDIR"))
            previousTmp = tmp;
        ::setenv("TMPDIR", temporary.path.c_str(), 1);
        ASSERT_TRUE(GetPlugInManager().IsArchiveFile(u"x.zip")) << "AM_Zip.lpx";
        lookup = std::make_unique<PlugInManagerLookup>(GetPlugInManager());
        SetImageDecoderLookup(lookup.get());
        dm.Initialize();
        src = scratch.Folder("src");
        ASSERT_EQ(Sh("mkdir -p '" + src + "/a/b' && /usr/bin/convert -size 64x48 gradient:red-blue '" + src +
                      "/a/b/c.jpg' && /usr/bin/convert -size 30x20 gradient:green-white '" + src + "/top.png'"),
                  0);
        scratch.File("src/a/notes.txt", "notes");
        previousPrompt = CArchiveFolder::CPasswordCache::Get().SetPrompt([this](const std::u16string& label,
                                                                                 std::u16string& password) {
            prompts.push_back(win32::Utf16ToUtf8(label));
            if (answers.empty())
                return false;
            password = answers.front();
            answers.erase(answers.begin());
            return !password.empty();
        });
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(win32::Utf16ToUtf8(r.text));
            boxOwners.push_back(r.owner);
            return retry ? IDYES : IDNO;
        });
    }
    void TearDown() override
    {
        CArchiveFolder::CPasswordCache::Get().SetPrompt(previousPrompt);
        win::SetMessageBoxAnswerer(previousBox);
        SetImageDecoderLookup(nullptr);
        Sh("chmod -R u+w '" + scratch.path + "'");
        previousTmp ? ::setenv("TMPDIR", previousTmp->c_str(), 1) : ::unsetenv("TMPDIR");
    }

    // A zip of the source folder made by `zip` with its options; no folder members with -D.
    std::string Zip(const std::string& name, const std::string& options = "-q -D")
    {
        const std::string zip = scratch.Path(name);
        EXPECT_EQ(Sh("cd '" + src + "' && zip " + options + " -r '" + zip + "' ."), 0);
        return zip;
    }

    DirEntryRefCountPtr Entry(const std::string& path) { return dm.GetDirEntry(W(path).c_str()); }

    CArchiveFolder* Folder(const DirEntryRefCountPtr& entry)
    {
        return entry.IsNull() ? nullptr : dynamic_cast<CArchiveFolder*>(entry->GetFolder().Get());
    }

    // The names a folder entry lists, sorted, folders with a '/'.
    std::vector<std::string> Listing(const DirEntryRefCountPtr& folder, DWORD flags = 0)
    {
        CDirRefTable table;
        CVirtualFolderPtr f = folder->GetFolder();
        EXPECT_FALSE(f.IsNull());
        if (f.IsNull() || !f->GetEntries(folder, &table, 0, TRUE, flags, nullptr, FALSE))
            return {"(failed)"};
        std::vector<std::string> names;
        for (int i = 0; i < table.GetCount(); ++i)
        {
            DirEntryRefCountPtr e = table.GetAt(i);
            kept.Add(e); // listed entries stay known for the test's later lookups
            names.push_back(N(e->GetFileName()) + (e->IsFolder(FALSE, FALSE, FALSE) ? "/" : ""));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The size of a member picture as the standard decoder reads it from the archive.
    std::pair<int, int> PictureSize(CArchiveFolder* folder, const std::string& path, DWORD flags = 0)
    {
        std::unique_ptr<Image> image(folder->OpenPathImage(W(path).c_str(), flags));
        if (!image)
            return {-1, -1};
        ImageLoadOptions options;
        if (!image->Load(options))
            return {-2, -2};
        CDIBPtr dib = image->GetPageDIB(0);
        return dib.IsNull() ? std::pair{-3, -3} : std::pair{dib->GetWidth(), dib->GetHeight()};
    }

    ScratchFolder scratch;
    ScratchFolder temporary; // TMPDIR while the test runs
    CataloguingDataManager dm{u"", 0};
    CDirRefTable kept;
    std::unique_ptr<PlugInManagerLookup> lookup;
    std::string src;
    std::vector<std::string> prompts;
    std::vector<std::u16string> answers;
    std::vector<std::string> boxes;
    std::vector<HWND> boxOwners;
    bool retry = false;
    CArchiveFolder::CPasswordCache::Prompt previousPrompt;
    win::MessageBoxAnswerer previousBox;
    std::optional<std::string> previousTmp;
};

TEST_F(AnArchiveFolder, listsFoldersThatHaveOnlyMembersBelowThem)
{
    const std::string zip = Zip("plain.zip");
    ASSERT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "top.png"}));
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_FALSE(archive.IsNull());
    EXPECT_TRUE(archive->IsArchiveFile());
    EXPECT_TRUE(archive->IsArchiveFolder(FALSE));
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"a/", "top.png"}));
    DirEntryRefCountPtr a = Entry(zip + "/a");
    ASSERT_FALSE(a.IsNull());
    EXPECT_TRUE(a->IsArchiveFolder(FALSE));
    EXPECT_EQ(Listing(a), (std::vector<std::string>{"b/", "notes.txt"}));
    DirEntryRefCountPtr b = Entry(zip + "/a/b");
    EXPECT_EQ(Listing(b), (std::vector<std::string>{"c.jpg"}));
    // Sub-folders: the root and a have one, b holds only a file.
    EXPECT_TRUE(Folder(archive)->HasSubfolders(archive, FALSE, FALSE, FALSE));
    EXPECT_TRUE(Folder(a)->HasSubfolders(a, FALSE, FALSE, FALSE));
    EXPECT_FALSE(Folder(b)->HasSubfolders(b, FALSE, FALSE, FALSE));
    EXPECT_TRUE(Folder(archive)->FileExists(W(zip + "/a/b/c.jpg").c_str()));
    EXPECT_TRUE(Folder(archive)->FileExists(W(zip + "/a/b").c_str()));
    EXPECT_FALSE(Folder(archive)->FileExists(W(zip + "/a/B").c_str()));
    EXPECT_FALSE(Folder(archive)->FileExists(W(scratch.Path("elsewhere")).c_str()));
}

TEST_F(AnArchiveFolder, hasItsMembersExistThoughTheDiskDoesNotHoldThem)
{
    const std::string zip = Zip("members.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_FALSE(archive.IsNull());
    // The folders listed as a browse lists them, down to the picture's.
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"a/", "top.png"}));
    EXPECT_EQ(Listing(Entry(zip + "/a")), (std::vector<std::string>{"b/", "notes.txt"}));
    EXPECT_EQ(Listing(Entry(zip + "/a/b")), (std::vector<std::string>{"c.jpg"}));
    struct Case
    {
        std::string member;
        bool exists;
    };
    const Case cases[] = {
        {"/top.png", true},
        {"/a/b/c.jpg", true},
        {"/TOP.png", false}, // names are compared with case
        {"/gone.png", false},
    };
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr member = Entry(zip + c.member);
        ASSERT_FALSE(member.IsNull()) << c.member;
        EXPECT_EQ(member->Exists(TRUE, FALSE) != FALSE, c.exists) << c.member;
    }
}

TEST_F(AnArchiveFolder, doesNotCountASiblingFolderWhoseNameBeginsAlike)
{
    scratch.Folder("src/sub");
    scratch.Folder("src/subway");
    scratch.Folder("src/subway/deep");
    scratch.File("src/sub/file.txt");
    scratch.File("src/subway/deep/file.txt");
    const std::string zip = Zip("sibling.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_FALSE(archive.IsNull());
    Listing(archive);
    DirEntryRefCountPtr sub = Entry(zip + "/sub"), subway = Entry(zip + "/subway");
    EXPECT_FALSE(Folder(sub)->HasSubfolders(sub, FALSE, FALSE, FALSE));
    EXPECT_TRUE(Folder(subway)->HasSubfolders(subway, FALSE, FALSE, FALSE));
    EXPECT_EQ(Listing(sub), (std::vector<std::string>{"file.txt"}));
}

TEST_F(AnArchiveFolder, extractsAMemberOnDemandAndReusesItWhileUnchanged)
{
    const std::string zip = Zip("plain.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    CWideString local;
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/b/c.jpg").c_str(), local, 0, 0, nullptr));
    const std::string extracted = N(local);
    EXPECT_EQ(extracted.rfind(N(folder->GetExtractionFolder()), 0), 0u) << extracted;
    EXPECT_EQ(Bytes(extracted), Output("unzip -p '" + zip + "' a/b/c.jpg"));
    // Changed in place with its size and time kept: the second call reuses it.
    struct stat before;
    ASSERT_EQ(::stat(extracted.c_str(), &before), 0);
    std::string changed = Bytes(extracted);
    changed[changed.size() / 2] ^= 0x55;
    std::ofstream(extracted, std::ios::binary) << changed;
    const timespec times[2] = {before.st_mtim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, extracted.c_str(), times, 0), 0);
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/b/c.jpg").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(extracted), changed);
    // Another time: extracted again.
    const timespec other[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, extracted.c_str(), other, 0), 0);
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/b/c.jpg").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(extracted), Output("unzip -p '" + zip + "' a/b/c.jpg"));
    // Only the path.
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/top.png").c_str(), local, CArchiveFolder::kPathOnly, 0, nullptr));
    EXPECT_FALSE(fs::exists(N(local)));
    // A folder without its own member extracts whole; the entry of a member asks its folder.
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(N(local) + "/notes.txt"), "notes");
    Listing(archive);
    Listing(Entry(zip + "/a"));
    DirEntryRefCountPtr notes = Entry(zip + "/a/notes.txt");
    ASSERT_FALSE(notes.IsNull());
    ASSERT_TRUE(notes->GetLocalPath(local, 0));
    EXPECT_EQ(Bytes(N(local)), "notes");
    // The extraction folder goes with the folder object's archive.
    const std::string extraction = N(folder->GetExtractionFolder());
    folder->Close();
    EXPECT_TRUE(fs::is_directory(extraction));
    EXPECT_TRUE(fs::is_empty(extraction));
}

TEST_F(AnArchiveFolder, decodesMemberPicturesThroughTheStandardDecoder)
{
    const std::string zip = Zip("pictures.zip", "-q");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(PictureSize(folder, zip + "/a/b/c.jpg"), (std::pair<int, int>{64, 48}));
    EXPECT_EQ(PictureSize(folder, zip + "/top.png"), (std::pair<int, int>{30, 20}));
    EXPECT_EQ(PictureSize(folder, zip + "/missing.png"), (std::pair<int, int>{-1, -1}));
}

// A shortcut member opens as the picture it points to: the shortcut itself
// is extracted and followed.
TEST_F(AnArchiveFolder, opensTheTargetOfAShortcutMember)
{
    const std::string target = scratch.Path("elsewhere.png");
    ASSERT_EQ(Sh("/usr/bin/convert -size 40x25 gradient:yellow-black '" + target + "'"), 0);
    const shelllink::Bytes link = shelllink::MakeShellLink(target, "");
    std::ofstream(src + "/to-elsewhere.lnk", std::ios::binary)
        .write(reinterpret_cast<const char*>(link.data()), std::streamsize(link.size()));
    const std::string zip = Zip("shortcut.zip", "-q");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    auto sizeOf = [&](const std::string& member) {
        DirEntryRefCountPtr entry = Entry(zip + "/" + member);
        EXPECT_FALSE(entry.IsNull()) << member;
        if (entry.IsNull())
            return std::pair{-1, -1};
        std::unique_ptr<Image> image(folder->OpenEntryImage(nullptr, entry, 0));
        ImageLoadOptions options;
        if (!image || !image->Load(options))
            return std::pair{-2, -2};
        CDIBPtr dib = image->GetPageDIB(0);
        return dib.IsNull() ? std::pair{-3, -3} : std::pair{dib->GetWidth(), dib->GetHeight()};
    };
    EXPECT_EQ(sizeOf("to-elsewhere.lnk"), (std::pair<int, int>{40, 25}));
    EXPECT_EQ(sizeOf("top.png"), (std::pair<int, int>{30, 20}));
}

// Members show the icons of their file types by name; a folder inside the
// archive (one with no member of its own too) the folder icon, a nested
// archive the icon of its file type.
TEST_F(AnArchiveFolder, givesMembersTheIconsOfTheirNames)
{
    const std::string inner = Zip("inner.zip");
    ASSERT_EQ(Sh("mv '" + inner + "' '" + src + "/a/inner.zip'"), 0);
    const std::string zip = Zip("icons.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    const int folderIcon = GetIconNameIndex(u"folder");
    const int jpegIcon = GetIconNameIndex(GetMimeTypeIconName(GetMimeTypeForName(u"c.jpg").GetText()).GetText());
    const int zipIcon = GetIconNameIndex(GetMimeTypeIconName(GetMimeTypeForName(u"x.zip").GetText()).GetText());
    ASSERT_NE(jpegIcon, folderIcon);
    ASSERT_NE(zipIcon, folderIcon);
    auto icon = [&](const std::string& member) {
        return folder->GetIconIndex(FALSE, FALSE, nullptr, W(zip + "/" + member).c_str(), {});
    };
    EXPECT_EQ(icon("a"), folderIcon);   // no member of its own (zip -D)
    EXPECT_EQ(icon("a/b"), folderIcon);
    EXPECT_EQ(icon("a/b/c.jpg"), jpegIcon);
    EXPECT_EQ(icon("a/inner.zip"), zipIcon);
    EXPECT_EQ(folder->GetIconIndex(FALSE, TRUE, nullptr, W(zip + "/a/inner.zip").c_str(), {}), zipIcon);
}

TEST_F(AnArchiveFolder, opensANestedArchiveFromItsOuterArchivesExtraction)
{
    const std::string inner = Zip("inner.zip");
    ASSERT_EQ(Sh("mv '" + inner + "' '" + src + "/a/inner.zip'"), 0);
    const std::string outer = Zip("outer.zip");
    DirEntryRefCountPtr archive = Entry(outer);
    Listing(archive);
    EXPECT_EQ(Listing(Entry(outer + "/a")), (std::vector<std::string>{"b/", "inner.zip", "notes.txt"}));
    DirEntryRefCountPtr nested = Entry(outer + "/a/inner.zip");
    ASSERT_FALSE(nested.IsNull());
    EXPECT_TRUE(nested->IsArchiveFile());
    EXPECT_EQ(Listing(nested), (std::vector<std::string>{"a/", "top.png"}));
    CArchiveFolder* folder = Folder(nested);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(N(folder->GetArchiveSourcePath()).rfind(N(Folder(archive)->GetExtractionFolder()), 0), 0u);
    EXPECT_EQ(PictureSize(folder, outer + "/a/inner.zip/top.png"), (std::pair<int, int>{30, 20}));
    // A change of the nested archive reaches the outer one.
    EXPECT_EQ(folder->RenameMember(W(outer + "/a/inner.zip/top.png").c_str(), W(outer + "/a/inner.zip/moved.png").c_str()),
              ARC_OK);
    const std::string copy = scratch.Path("inner-again.zip");
    std::ofstream(copy, std::ios::binary) << Output("unzip -p '" + outer + "' a/inner.zip");
    EXPECT_EQ(ZipinfoNames(copy), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "moved.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + outer + "'"), 0);
    EXPECT_EQ(ZipinfoNames(outer), (std::vector<std::string>{"a/b/c.jpg", "a/inner.zip", "a/notes.txt", "top.png"}));

    // The outer archive puts only a nested archive's working copy in place of its member.
    const std::string outerBefore = Bytes(outer);
    const std::string elsewhere = Zip("elsewhere.zip");
    for (const std::string& path : {outer + "/a/notes.txt", elsewhere, outer})
    {
        Folder(archive)->ReplaceItem(archive, Entry(path));
        EXPECT_EQ(Bytes(outer), outerBefore) << path;
    }
    const std::string workingCopy = N(folder->GetArchiveSourcePath());
    ASSERT_EQ(Sh("rm '" + workingCopy + "' && cd '" + src + "' && zip -q '" + workingCopy + "' a/notes.txt"), 0);
    Folder(archive)->ReplaceItem(archive, nested);
    std::ofstream(copy, std::ios::binary) << Output("unzip -p '" + outer + "' a/inner.zip");
    EXPECT_EQ(ZipinfoNames(copy), (std::vector<std::string>{"a/notes.txt"}));
    EXPECT_EQ(Sh("unzip -tq '" + outer + "'"), 0);
}

TEST_F(AnArchiveFolder, asksForAPasswordOncePerArchiveAndStopsAfterACancel)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"a/", "top.png"})); // listing needs no password
    EXPECT_TRUE(prompts.empty());
    // Prompts forbidden and nothing cached: no picture, no prompt.
    EXPECT_EQ(PictureSize(folder, zip + "/top.png", CArchiveFolder::kNoPrompts).first, -1);
    EXPECT_TRUE(prompts.empty());
    answers = {u"secret"};
    EXPECT_EQ(PictureSize(folder, zip + "/top.png"), (std::pair<int, int>{30, 20}));
    EXPECT_EQ(PictureSize(folder, zip + "/a/b/c.jpg"), (std::pair<int, int>{64, 48}));
    EXPECT_EQ(prompts, (std::vector<std::string>{"top.png"}));

    // Renamed, the archive keeps its password.
    const std::string renamed = scratch.Path("renamed.zip");
    ASSERT_EQ(::rename(zip.c_str(), renamed.c_str()), 0);
    const std::string oldKey = N(folder->GetArchiveKey());
    folder->SetPath(W(renamed.substr(1)).c_str());
    EXPECT_NE(N(folder->GetArchiveKey()), oldKey);
    EXPECT_EQ(N(folder->GetPassword()), "secret");
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(AnArchiveFolder, answersACancelledPromptWithoutAskingUntilTheNextListing)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    Listing(archive);
    EXPECT_EQ(PictureSize(folder, zip + "/top.png").first, -2); // cancelled: opens without data
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(PictureSize(folder, zip + "/a/b/c.jpg").first, -1);
    EXPECT_EQ(prompts.size(), 1u);
    CWideString local;
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/top.png").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(prompts.size(), 1u);
    Listing(archive); // a new listing clears the mark
    answers = {u"secret"};
    EXPECT_EQ(PictureSize(folder, zip + "/top.png"), (std::pair<int, int>{30, 20}));
    EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(AnArchiveFolder, endsAfterAWrongPasswordWhenTheUserWillNotTryAgain)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    Listing(archive);
    answers = {u"wrong"};
    retry = false;
    CWideString local;
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    // Yes: asked again, and the right one works.
    answers = {u"wrong", u"secret"};
    retry = true;
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(N(local)), "notes");
    EXPECT_EQ(prompts.size(), 3u);
}

TEST_F(AnArchiveFolder, answersPasswordRequestsByTheirFlags)
{
    using Cache = CArchiveFolder::CPasswordCache;
    Cache& cache = Cache::Get();
    const int index = cache.Register(UniqueKey("flags.zip"), {}, "kept");
    void* cookie = reinterpret_cast<void*>(intptr_t(index));
    char buffer[40];
    EXPECT_EQ(Cache::Callback(cookie, 0, nullptr, sizeof buffer, buffer), AMP_UNKNOWN_REQUEST);
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_WRONG, nullptr, sizeof buffer, buffer), AMP_UNKNOWN_REQUEST);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "kept");
    // Wrong last time: forgotten and asked.
    answers = {u"fresh"};
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER | AMP_PW_WRONG, "m.jpg", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "fresh");
    EXPECT_EQ(prompts, (std::vector<std::string>{"m.jpg"}));
    // A cancelled archive prompt leaves no mark; a cancelled member prompt does.
    cache.ForgetPassword(index);
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_ARCHIVE, nullptr, sizeof buffer, buffer), AMP_NO_PASSWORD);
    EXPECT_FALSE(cache.IsCancelled(index));
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), AMP_NO_PASSWORD);
    EXPECT_TRUE(cache.IsCancelled(index));
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), AMP_NO_PASSWORD);
    EXPECT_EQ(prompts.size(), 3u);
    // Too long for a member record: refused with a message and asked again, never cut.
    cache.ClearCancelled(index);
    answers = {std::u16string(40, u'x'), u"short"};
    EXPECT_EQ(Cache::Callback(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "short");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Cache::NoPassword(cookie, AMP_PW_MEMBER, "m.jpg", sizeof buffer, buffer), AMP_NO_PASSWORD);
}

TEST_F(AnArchiveFolder, changesTheArchiveAsZipinfoAndUnzipSeeIt)
{
    const std::string zip = Zip("edit.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    auto agrees = [&](const std::vector<std::string>& want) {
        EXPECT_EQ(ZipinfoNames(zip), want);
        std::vector<std::string> ours;
        for (const AMP_FileInfo& f : folder->GetMembers())
            ours.push_back(f.name);
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours, want);
        EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    };
    int exists = 0;
    ASSERT_TRUE(folder->CreateFolder(W(zip + "/new").c_str(), nullptr, &exists));
    EXPECT_EQ(exists, 0);
    agrees({"a/b/c.jpg", "a/notes.txt", "new/", "top.png"});
    EXPECT_FALSE(folder->CreateFolder(W(zip + "/a").c_str(), nullptr, &exists));
    EXPECT_EQ(exists, 1);

    EXPECT_EQ(folder->RenameMember(W(zip + "/top.png").c_str(), W(zip + "/renamed.png").c_str()), ARC_OK);
    agrees({"a/b/c.jpg", "a/notes.txt", "new/", "renamed.png"});
    // A folder with no member of its own.
    EXPECT_EQ(folder->RenameMember(W(zip + "/a").c_str(), W(zip + "/z").c_str()), ARC_OK);
    agrees({"new/", "renamed.png", "z/b/c.jpg", "z/notes.txt"});
    EXPECT_EQ(folder->RenameMember(W(zip + "/z").c_str(), W(zip + "/new").c_str()), ARC_NAME_EXISTS);
    EXPECT_TRUE(boxes.empty());
    // The user's rename is told why.
    Listing(archive);
    DirEntryRefCountPtr z = Entry(zip + "/z");
    ASSERT_FALSE(z.IsNull());
    EXPECT_EQ(folder->RenameItem(z, u"new", W(zip + "/new").c_str(), CArchiveFolder::kRenameInteractive),
              ARC_NAME_EXISTS);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("new"), std::string::npos) << boxes[0];
    EXPECT_EQ(folder->RenameMember(W(zip + "/z").c_str(), W(zip + "/c:d").c_str()), ARC_BAD_CHARACTER);
    EXPECT_EQ(folder->RenameMember(W(zip + "/z").c_str(), W(zip + "/what?").c_str()), ARC_BAD_NAME);
    EXPECT_EQ(folder->RenameMember(W(zip + "/nothing").c_str(), W(zip + "/x").c_str()), ARC_NOT_FOUND);

    bool replaced = true;
    const std::string fresh = scratch.File("fresh.txt", "fresh");
    EXPECT_EQ(folder->AddFile(W(fresh).c_str(), W(zip + "/z/fresh.txt").c_str(), &replaced), ARC_OK);
    EXPECT_FALSE(replaced);
    agrees({"new/", "renamed.png", "z/b/c.jpg", "z/fresh.txt", "z/notes.txt"});
    const std::string newer = scratch.File("newer.txt", "newer notes");
    EXPECT_EQ(folder->AddFile(W(newer).c_str(), W(zip + "/z/notes.txt").c_str(), &replaced), ARC_OK);
    EXPECT_TRUE(replaced);
    agrees({"new/", "renamed.png", "z/b/c.jpg", "z/fresh.txt", "z/notes.txt"});
    EXPECT_EQ(Output("unzip -p '" + zip + "' z/notes.txt"), "newer notes");
    EXPECT_EQ(folder->AddFile(W(newer).c_str(), W(scratch.Path("outside.txt")).c_str(), &replaced),
              ARC_TARGET_OUTSIDE);

    EXPECT_EQ(folder->DeleteMembers({W(zip + "/z/b"), W(zip + "/new")}), ARC_OK);
    agrees({"renamed.png", "z/fresh.txt", "z/notes.txt"});
    EXPECT_EQ(folder->DeleteMembers({W(zip + "/nothing")}), ARC_NOT_IN_ARCHIVE);

    // A failed change (the source is gone) leaves the archive as it was.
    const std::string before = Bytes(zip);
    EXPECT_EQ(folder->AddFile(W(scratch.Path("gone.txt")).c_str(), W(zip + "/z/notes.txt").c_str(), &replaced),
              ARC_PLUGIN_FAILED);
    EXPECT_EQ(Bytes(zip), before);
    agrees({"renamed.png", "z/fresh.txt", "z/notes.txt"});
}

// Copies in and deletes for a file operation: its host record hears of the
// files added and replaced, its progress runs around each change and can stop
// a copy, and a delete waits for its confirmation.
TEST_F(AnArchiveFolder, reportsToTheHostRecordOfAFileOperation)
{
    const std::string zip = Zip("host.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    int begun = 0, ended = 0, confirmations = 0;
    bool decline = false;
    // The progress object the host hands out: its step function counts and
    // stops through it.
    struct Progress
    {
        int steps = 0;
        bool stop = false;
    } progress;
    FileOperationHostRecord host;
    host.beginProgress = [&](FileOperationHostRecord& record, int range, int step, int, int) -> void* {
        EXPECT_EQ(&record, &host);
        EXPECT_EQ(range, 500);
        EXPECT_EQ(step, 1);
        ++begun;
        return &progress;
    };
    host.endProgress = [&](void* object) {
        EXPECT_EQ(object, &progress);
        ++ended;
    };
    host.progressStep = [](void* cookie, int32_t, const char*, uint32_t, uint32_t) -> int32_t {
        Progress* p = static_cast<Progress*>(cookie);
        ++p->steps;
        return p->stop ? 0 : 1;
    };
    host.confirm = [&](FileOperationHostRecord& record) {
        EXPECT_EQ(&record, &host);
        ++confirmations;
        return decline ? 1 : 0;
    };

    const DirEntryRefCountPtr fresh = Entry(scratch.File("fresh.txt", "fresh"));
    const DirEntryRefCountPtr newer = Entry(scratch.File("newer.txt", "newer notes"));
    ASSERT_FALSE(fresh.IsNull());
    ASSERT_FALSE(newer.IsNull());
    EXPECT_EQ(folder->AddItem(fresh, W(zip + "/a/fresh.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(folder->AddItem(newer, W(zip + "/a/notes.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(host.added, std::vector<std::u16string>{W(zip + "/a/fresh.txt")});
    EXPECT_EQ(host.replaced, std::vector<std::u16string>{W(zip + "/a/notes.txt")});
    EXPECT_EQ(Output("unzip -p '" + zip + "' a/notes.txt"), "newer notes");
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(ended, 2);
    EXPECT_GT(progress.steps, 0);

    // The host stops the copy: the archive stays as it was, nothing is listed.
    const std::string before = Bytes(zip);
    progress.stop = true;
    EXPECT_NE(folder->AddItem(fresh, W(zip + "/stopped.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(host.added.size(), 1u);
    EXPECT_EQ(ended, begun);
    progress.stop = false;

    // Declined, then confirmed, then without asking.
    decline = true;
    EXPECT_EQ(folder->DeleteItems({}, W(zip + "/top.png").c_str(), 0, nullptr, &host, nullptr), ARC_DECLINED);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(confirmations, 1);
    decline = false;
    EXPECT_EQ(folder->DeleteItems({}, W(zip + "/top.png").c_str(), 0, nullptr, &host, nullptr), ARC_OK);
    EXPECT_EQ(confirmations, 2);
    host.flags = FileOperationHostRecord::kNoConfirmation;
    decline = true;
    EXPECT_EQ(folder->DeleteItems({}, W(zip + "/a/fresh.txt").c_str(), 0, nullptr, &host, nullptr), ARC_OK);
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_EQ(ended, begun);
}

// A file operation's rename: an interactive one reports a forbidden character
// to the host's error callback once, shows a taken name over the host's window,
// and runs the host's progress around the change only; one that is not
// interactive reports nothing.
TEST_F(AnArchiveFolder, reportsARenameToTheHostRecordOfAFileOperation)
{
    const std::string zip = Zip("rename.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"LumioArchiveTestHost";
    RegisterClassW(&wc);
    const HWND window = CreateWindowExW(0, wc.lpszClassName, u"host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window));
    std::vector<std::pair<std::u16string, int>> errors;
    int begun = 0, ended = 0, steps = 0;
    FileOperationHostRecord host;
    host.owner = window;
    host.error = [&](const WCHAR* path, int code) { errors.push_back({path, code}); };
    host.beginProgress = [&](FileOperationHostRecord&, int, int, int, int) -> void* {
        ++begun;
        return &steps;
    };
    host.endProgress = [&](void* object) {
        EXPECT_EQ(object, &steps);
        ++ended;
    };
    host.progressStep = [](void* cookie, int32_t, const char*, uint32_t, uint32_t) -> int32_t {
        ++*static_cast<int*>(cookie);
        return 1;
    };
    const std::string before = Bytes(zip);
    const std::u16string colon = W(zip + "/a:b.png");
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/top.png").c_str(), colon.c_str(), TRUE), ARC_BAD_CHARACTER);
    EXPECT_EQ(errors, (std::vector<std::pair<std::u16string, int>>{{colon, ARC_BAD_CHARACTER}}));
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/top.png").c_str(), W(zip + "/a/notes.txt").c_str(), TRUE),
              ARC_NAME_EXISTS);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("notes.txt"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxOwners[0], window);
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/gone.png").c_str(), W(zip + "/x.png").c_str(), TRUE),
              ARC_NOT_FOUND);
    EXPECT_EQ(begun, 0) << "no progress for a refused rename";
    EXPECT_EQ(Bytes(zip), before);

    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/top.png").c_str(), W(zip + "/renamed.png").c_str(), TRUE), ARC_OK);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_GT(steps, 0) << "the plug-in steps the host's progress";
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "renamed.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);

    // Not interactive: the same refusals, nobody told, no progress.
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/renamed.png").c_str(), colon.c_str(), FALSE), ARC_BAD_CHARACTER);
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/renamed.png").c_str(), W(zip + "/a").c_str(), FALSE),
              ARC_NAME_EXISTS);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/a").c_str(), W(zip + "/z").c_str(), FALSE), ARC_OK);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"renamed.png", "z/b/c.jpg", "z/notes.txt"}));
    // A host without an error callback hears nothing and sees no warning.
    host.error = nullptr;
    EXPECT_EQ(folder->RenameItem(&host, W(zip + "/renamed.png").c_str(), W(zip + "/z").c_str(), TRUE),
              ARC_NAME_EXISTS);
    EXPECT_EQ(boxes.size(), 1u);
    DestroyWindow(window);
}

// A file operation whose target is an archive: copies and moves go in
// through AddItem under their own names (the host hears of each as added or
// replaced), a move removes its sources once they are in, a delete asks the
// host once and removes the members, and what the archive does not run, or a
// target it cannot take, leaves it as it was.
TEST_F(AnArchiveFolder, carriesOutFileOperationsWhoseTargetIsTheArchive)
{
    const std::string zip = Zip("operations.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    int confirmations = 0;
    std::vector<std::pair<std::u16string, int>> errors;
    auto request = [&](int kind, const std::vector<std::string>& paths) {
        auto operation = std::make_unique<CFileOperation>();
        operation->kind = kind;
        operation->host.confirm = [&](FileOperationHostRecord&) { return ++confirmations, 0; };
        operation->host.error = [&](const WCHAR* path, int code) { errors.push_back({path, code}); };
        for (const std::string& p : paths)
            operation->AddEntry(Entry(p));
        return operation;
    };
    const std::string one = scratch.File("one.txt", "first"), two = scratch.File("two.txt", "second");
    const std::string moved = scratch.File("moved.txt", "on its way");

    auto copy = request(CFileOperation::kCopy, {one, two});
    EXPECT_EQ(folder->PerformFileOperation(copy.get(), W(zip + "/a").c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(copy->host.added, (std::vector<std::u16string>{W(zip + "/a/one.txt"), W(zip + "/a/two.txt")}));
    EXPECT_TRUE(std::filesystem::exists(one) && std::filesystem::exists(two)) << "a copy keeps its sources";
    EXPECT_EQ(Output("unzip -p '" + zip + "' a/two.txt"), "second");

    auto move = request(CFileOperation::kMove, {moved});
    EXPECT_EQ(folder->PerformFileOperation(move.get(), W(zip).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(moved)) << "a move removes its source once it is in";
    EXPECT_EQ(Output("unzip -p '" + zip + "' moved.txt"), "on its way");
    scratch.Folder("again");
    const std::string newer = scratch.File("again/one.txt", "replaced");
    auto over = request(CFileOperation::kCopy, {newer});
    EXPECT_EQ(folder->PerformFileOperation(over.get(), W(zip + "/a").c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(over->host.replaced, std::vector<std::u16string>{W(zip + "/a/one.txt")});
    EXPECT_EQ(Output("unzip -p '" + zip + "' a/one.txt"), "replaced");
    const std::vector<std::string> afterCopies = {"a/b/c.jpg", "a/notes.txt", "a/one.txt", "a/two.txt", "moved.txt",
                                                  "top.png"};
    EXPECT_EQ(ZipinfoNames(zip), afterCopies);

    // What the archive does not run, and targets it cannot take.
    const std::string before = Bytes(zip);
    auto rename = request(2, {one});
    EXPECT_EQ(folder->PerformFileOperation(rename.get(), W(zip).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNotSupported);
    auto intoItself = request(CFileOperation::kCopy, {zip});
    EXPECT_EQ(folder->PerformFileOperation(intoItself.get(), W(zip + "/a").c_str(), nullptr, {}, nullptr),
              CFileOperation::kTargetInSource);
    auto nowhere = request(CFileOperation::kCopy, {one});
    EXPECT_EQ(folder->PerformFileOperation(nowhere.get(), W(zip + "/none").c_str(), nullptr, {}, nullptr),
              CFileOperation::kNoTarget);
    auto nothing = request(CFileOperation::kCopy, {scratch.Path("gone.txt")});
    EXPECT_EQ(folder->PerformFileOperation(nothing.get(), W(zip).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNotSupported);
    EXPECT_EQ(nothing->GetItemCount(), 0) << "a source that is gone is dropped";
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_TRUE(errors.empty());

    // A delete of two members asks once.
    Listing(archive);
    Listing(Entry(zip + "/a"));
    auto remove = request(CFileOperation::kDelete, {zip + "/a/one.txt", zip + "/moved.txt"});
    ASSERT_EQ(remove->GetItemCount(), 2);
    EXPECT_EQ(folder->PerformFileOperation(remove.get(), W(zip).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "a/two.txt", "top.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
}

// A file operation whose target is a folder on the disk: members of an
// archive are extracted there (a copy keeps the archive as it was, a move
// removes the member once it is out), files and folders of the disk are
// copied (links as links) or renamed, a name already there is never
// overwritten, nothing is left half-written, and a delete asks the host once.
TEST_F(AnArchiveFolder, carriesOutFileOperationsWhoseTargetIsAFolderOnTheDisk)
{
    const std::string zip = Zip("outward.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_NE(Folder(archive), nullptr);
    Listing(archive);
    Listing(Entry(zip + "/a"));
    const std::string out = scratch.Folder("out");
    CVirtualFolderPtr disk = Entry(out)->GetFolder();
    ASSERT_FALSE(disk.IsNull());
    ASSERT_EQ(disk->GetKind(), 2);
    int confirmations = 0;
    int declines = 0;
    std::vector<std::pair<std::string, int>> errors;
    auto request = [&](int kind, const std::vector<std::string>& paths) {
        auto operation = std::make_unique<CFileOperation>();
        operation->kind = kind;
        operation->host.confirm = [&](FileOperationHostRecord&) { return ++confirmations, declines; };
        operation->host.error = [&](const WCHAR* path, int code) { errors.push_back({N(path), code}); };
        for (const std::string& p : paths)
            operation->AddEntry(Entry(p));
        return operation;
    };
    auto run = [&](CFileOperation* operation, const std::string& target) {
        return disk->PerformFileOperation(operation, W(target).c_str(), nullptr, {}, nullptr);
    };
    const std::string zipBefore = Bytes(zip);

    // Out of the archive: a member and a folder that has no member of its own.
    auto copy = request(CFileOperation::kCopy, {zip + "/a/notes.txt", zip + "/a"});
    ASSERT_EQ(copy->GetItemCount(), 2);
    EXPECT_EQ(run(copy.get(), out), 0);
    EXPECT_EQ(copy->host.added, (std::vector<std::u16string>{W(out + "/notes.txt"), W(out + "/a")}));
    EXPECT_EQ(Bytes(out + "/notes.txt"), "notes");
    EXPECT_EQ(Bytes(out + "/a/b/c.jpg"), Output("unzip -p '" + zip + "' a/b/c.jpg"));
    EXPECT_EQ(Bytes(out + "/a/notes.txt"), "notes");
    EXPECT_EQ(Bytes(zip), zipBefore) << "a copy leaves the archive as it was";

    auto move = request(CFileOperation::kMove, {zip + "/top.png"});
    EXPECT_EQ(run(move.get(), out), 0);
    EXPECT_EQ(Bytes(out + "/top.png"), Bytes(src + "/top.png"));
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_TRUE(errors.empty());

    // A name already in the target stays as it is, and the source stays too.
    scratch.File("out/mine.txt", "mine");
    scratch.Folder("elsewhere");
    const std::string other = scratch.File("elsewhere/mine.txt", "theirs");
    auto taken = request(CFileOperation::kMove, {other, zip + "/a/notes.txt"});
    EXPECT_EQ(run(taken.get(), out), CFileOperation::kTargetExists);
    EXPECT_EQ(Bytes(out + "/mine.txt"), "mine");
    EXPECT_EQ(Bytes(other), "theirs");
    EXPECT_EQ(Bytes(out + "/notes.txt"), "notes");
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt"}));
    EXPECT_EQ(errors, (std::vector<std::pair<std::string, int>>{{other, CFileOperation::kTargetExists},
                                                                {zip + "/a/notes.txt", CFileOperation::kTargetExists}}));
    errors.clear();

    // Within the disk: a folder holding a link is copied with the link as a
    // link; a moved file is renamed.
    const std::string tree = scratch.Folder("tree");
    scratch.File("tree/inside.txt", "inside");
    const std::string secret = scratch.File("secret.txt", "not to be copied");
    ASSERT_EQ(::symlink(secret.c_str(), (tree + "/link").c_str()), 0);
    const std::string loose = scratch.File("loose.txt", "loose");
    auto local = request(CFileOperation::kCopy, {tree});
    EXPECT_EQ(run(local.get(), out), 0);
    EXPECT_EQ(Bytes(out + "/tree/inside.txt"), "inside");
    EXPECT_TRUE(std::filesystem::is_symlink(out + "/tree/link"));
    EXPECT_EQ(std::filesystem::read_symlink(out + "/tree/link").string(), secret);
    auto rename = request(CFileOperation::kMove, {loose});
    EXPECT_EQ(run(rename.get(), out), 0);
    EXPECT_FALSE(std::filesystem::exists(loose));
    EXPECT_EQ(Bytes(out + "/loose.txt"), "loose");
    EXPECT_TRUE(errors.empty());

    // Nothing half-written is left behind.
    for (const auto& item : std::filesystem::recursive_directory_iterator(out))
        EXPECT_NE(item.path().extension(), ".part") << item.path();

    // Targets the disk folder cannot take, and kinds it does not run.
    auto intoItself = request(CFileOperation::kCopy, {out});
    EXPECT_EQ(run(intoItself.get(), out + "/tree"), CFileOperation::kTargetInSource);
    auto nowhere = request(CFileOperation::kCopy, {secret});
    EXPECT_EQ(run(nowhere.get(), scratch.Path("missing")), CFileOperation::kNoTarget);
    for (const int kind : {CFileOperation::kRename, CFileOperation::kOtherCompanionKind})
    {
        auto other = request(kind, {secret});
        EXPECT_EQ(run(other.get(), out), CFileOperation::kNotSupported) << kind;
    }
    EXPECT_EQ(disk->PerformFileOperation(nullptr, W(out).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNotSupported);

    // Delete: declined, nothing goes; agreed, the files go, the link's target stays.
    declines = 1;
    auto refused = request(CFileOperation::kDelete, {out + "/loose.txt"});
    EXPECT_EQ(run(refused.get(), out), -7);
    EXPECT_TRUE(std::filesystem::exists(out + "/loose.txt"));
    declines = 0;
    auto remove = request(CFileOperation::kDelete, {out + "/loose.txt", out + "/tree"});
    EXPECT_EQ(run(remove.get(), out), 0);
    EXPECT_EQ(confirmations, 2);
    EXPECT_FALSE(std::filesystem::exists(out + "/loose.txt"));
    EXPECT_FALSE(std::filesystem::exists(out + "/tree"));
    EXPECT_EQ(Bytes(secret), "not to be copied");
}

// A catalogued file copied into the archive keeps its catalog data as a new
// asset of the member, in the member's folder (an uncatalogued one gets
// none); a replaced member's record goes once the copy is in; a catalogued
// member extracted gives its record to the extracted file.
TEST_F(AnArchiveFolder, takesTheCatalogDataAlongWithCopiesAndExtractions)
{
    dm.catalogued = true;
    const std::string zip = Zip("catalogued.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    Listing(Entry(zip + "/a"));
    const DirEntryRefCountPtr fresh = Entry(scratch.File("fresh.txt", "fresh"));
    const DirEntryRefCountPtr newer = Entry(scratch.File("newer.txt", "newer notes"));
    const DirEntryRefCountPtr plain = Entry(scratch.File("plain.txt", "plain"));
    Catalogue(fresh, 42);
    Catalogue(newer, 43);
    const INT64 inA = dm.FolderIdOf(zip + "/a");
    ASSERT_GT(inA, 0);

    FileOperationHostRecord host;
    EXPECT_EQ(folder->AddItem(fresh, W(zip + "/a/fresh.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(folder->AddItem(plain, W(zip + "/a/plain.txt").c_str(), 0, &host), ARC_OK);
    using Copy = CataloguingDataManager::Copy;
    EXPECT_EQ(dm.copies, (std::vector<Copy>{{42, inA, "fresh.txt"}}));
    EXPECT_TRUE(dm.removed.empty());
    EXPECT_EQ(folder->AddItem(newer, W(zip + "/a/notes.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(dm.removed, std::vector<std::string>{zip + "/a/notes.txt"});
    EXPECT_EQ(dm.copies, (std::vector<Copy>{{42, inA, "fresh.txt"}, {43, inA, "notes.txt"}}));
    // A failed copy over a member keeps the member and its record.
    EXPECT_NE(folder->AddItem(Entry(scratch.Path("gone.txt")), W(zip + "/a/fresh.txt").c_str(), 0, &host), ARC_OK);
    EXPECT_EQ(dm.removed.size(), 1u);

    Listing(archive);
    Catalogue(Entry(zip + "/top.png"), 77);
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    std::vector<std::u16string> failed;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, &failed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(failed.empty());
    const INT64 inOut = dm.FolderIdOf(out);
    ASSERT_GT(inOut, 0);
    ASSERT_EQ(dm.copies.size(), 3u);
    EXPECT_EQ(dm.copies[2], (Copy{77, inOut, "top.png"}));
}

namespace
{
// The host's background engine as a file operation sees it: a stand-in
// whose pauses and resumes are written down with whether the file named
// `copied` was on the disk at that moment.
struct EngineWatch
{
    static inline int engine = 0;
    static inline std::vector<std::string> events;
    static inline std::string copied;
    static CBackgroundEngine* Engine() { return reinterpret_cast<CBackgroundEngine*>(&engine); }
    static void Note(const char* what, CBackgroundEngine* e)
    {
        events.push_back(std::string(what) + (e == Engine() ? "" : " (another engine)") +
                         (std::filesystem::exists(copied) ? " after the copy" : " before the copy"));
    }
};

// Installs the stand-in engine in the host's services while it lives.
class EngineWatchGuard
{
public:
    EngineWatchGuard() : saved(GetDataManagerHostCallbacks())
    {
        EngineWatch::events.clear();
        DataManagerHostCallbacks table = saved;
        table.getBackgroundEngine = &EngineWatch::Engine;
        table.pauseBackgroundEngine = [](CBackgroundEngine* e) { EngineWatch::Note("pause", e); };
        table.resumeBackgroundEngine = [](CBackgroundEngine* e) { EngineWatch::Note("resume", e); };
        SetDataManagerHostCallbacks(&table);
    }
    ~EngineWatchGuard() { SetDataManagerHostCallbacks(&saved); }

private:
    DataManagerHostCallbacks saved;
};
} // namespace

// A copy or move onto the disk takes each member's companions along (the
// ".thm" beside a camera file, an XMP companion), gives a catalogued
// member's record to its copy, and runs with the background engine paused;
// a copy into an archive leaves the engine running.
TEST_F(AnArchiveFolder, takesCompanionsAndCatalogDataOntoTheDiskWithTheEnginePaused)
{
    dm.catalogued = true;
    scratch.File("src/a/shot.crw", "camera bytes");
    scratch.File("src/a/shot.thm", "thumbnail bytes");
    scratch.File("src/a/notes.txt.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    const std::string zip = Zip("companions.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    ASSERT_NE(Folder(archive), nullptr);
    Listing(archive);
    Listing(Entry(zip + "/a"));
    Catalogue(Entry(zip + "/a/shot.crw"), 55);
    const std::string out = scratch.Folder("out");
    CVirtualFolderPtr disk = Entry(out)->GetFolder();
    ASSERT_FALSE(disk.IsNull());
    std::vector<std::pair<std::string, int>> errors;
    auto request = [&](int kind, const std::vector<std::string>& paths) {
        auto operation = std::make_unique<CFileOperation>();
        operation->kind = kind;
        operation->host.error = [&](const WCHAR* path, int code) { errors.push_back({N(path), code}); };
        for (const std::string& p : paths)
            operation->AddEntry(Entry(p));
        return operation;
    };
    const EngineWatchGuard watching;
    const std::string zipBefore = Bytes(zip);

    EngineWatch::copied = out + "/shot.crw";
    auto copy = request(CFileOperation::kCopy, {zip + "/a/shot.crw"});
    EXPECT_EQ(disk->PerformFileOperation(copy.get(), W(out).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(Bytes(out + "/shot.crw"), "camera bytes");
    EXPECT_EQ(Bytes(out + "/shot.thm"), "thumbnail bytes");
    EXPECT_EQ(copy->host.added, (std::vector<std::u16string>{W(out + "/shot.crw"), W(out + "/shot.thm")}));
    EXPECT_EQ(Bytes(zip), zipBefore) << "a copy leaves the archive as it was";
    EXPECT_EQ(EngineWatch::events, (std::vector<std::string>{"pause before the copy", "resume after the copy"}));
    // Only the catalogued member's record is copied, to the copy's folder.
    using Copy = CataloguingDataManager::Copy;
    EXPECT_EQ(dm.copies, (std::vector<Copy>{{55, dm.FolderIdOf(out), "shot.crw"}}));

    // A move takes the XMP companion along and out of the archive.
    EngineWatch::events.clear();
    EngineWatch::copied = out + "/notes.txt";
    auto move = request(CFileOperation::kMove, {zip + "/a/notes.txt"});
    EXPECT_EQ(disk->PerformFileOperation(move.get(), W(out).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(Bytes(out + "/notes.txt"), "notes");
    EXPECT_EQ(Bytes(out + "/notes.txt.xmp"), "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/shot.crw", "a/shot.thm", "top.png"}));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_EQ(EngineWatch::events, (std::vector<std::string>{"pause before the copy", "resume after the copy"}));
    EXPECT_EQ(dm.copies.size(), 1u) << "an uncatalogued member gives no record";
    EXPECT_TRUE(errors.empty());

    // An item refused (its name is taken) leaves its companions where they are.
    auto again = request(CFileOperation::kMove, {zip + "/a/shot.crw"});
    EXPECT_EQ(disk->PerformFileOperation(again.get(), W(out).c_str(), nullptr, {}, nullptr),
              CFileOperation::kTargetExists);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/shot.crw", "a/shot.thm", "top.png"}));
    EXPECT_EQ(errors, (std::vector<std::pair<std::string, int>>{{zip + "/a/shot.crw", CFileOperation::kTargetExists}}));

    // A target that is no folder is refused before the engine is touched;
    // a copy into the archive does not pause it.
    EngineWatch::events.clear();
    auto nowhere = request(CFileOperation::kCopy, {out + "/notes.txt"});
    EXPECT_EQ(disk->PerformFileOperation(nowhere.get(), W(scratch.Path("missing")).c_str(), nullptr, {}, nullptr),
              CFileOperation::kNoTarget);
    auto in = request(CFileOperation::kCopy, {out + "/notes.txt"});
    EXPECT_EQ(archive->GetFolder()->PerformFileOperation(in.get(), W(zip).c_str(), nullptr, {}, nullptr), 0);
    EXPECT_EQ(ZipinfoNames(zip),
              (std::vector<std::string>{"a/b/c.jpg", "a/shot.crw", "a/shot.thm", "notes.txt", "notes.txt.xmp",
                                        "top.png"}));
    EXPECT_TRUE(EngineWatch::events.empty());
}

// Changes the archive's folder does not allow (a read-only folder; made by
// a user other than the superuser, who writes anywhere) fail and leave the
// archive byte for byte as it was, with nothing left beside it; an archive
// file that cannot be written is told apart.
TEST_F(AnArchiveFolder, leavesAnArchiveInAReadOnlyFolderAsItWas)
{
    const std::string locked = scratch.Folder("locked");
    const std::string zip = Zip("locked/ro.zip");
    const std::string source = scratch.File("fresh.txt", "fresh");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    ASSERT_EQ(::chmod(scratch.path.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(zip.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const std::string before = Bytes(zip);
    // The change in a child process, as an ordinary user; its result.
    auto asAnotherUser = [&](const std::function<int()>& change) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::close(fds[0]);
            constexpr uid_t kNobody = 65534;
            if (::geteuid() == 0 && ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(2);
            const int r = change();
            ::_exit(::write(fds[1], &r, sizeof r) == sizeof r ? 0 : 3);
        }
        ::close(fds[1]);
        int r = 12345;
        EXPECT_EQ(::read(fds[0], &r, sizeof r), ssize_t(sizeof r));
        ::close(fds[0]);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return r;
    };
    bool replaced = false;
    EXPECT_EQ(asAnotherUser([&] {
                  return folder->AddFile(W(source).c_str(), W(zip + "/fresh.txt").c_str(), &replaced);
              }),
              ARC_PLUGIN_FAILED);
    EXPECT_EQ(asAnotherUser([&] { return folder->DeleteMembers({W(zip + "/top.png")}); }), ARC_PLUGIN_FAILED);
    EXPECT_EQ(asAnotherUser([&] {
                  return folder->RenameMember(W(zip + "/top.png").c_str(), W(zip + "/moved.png").c_str());
              }),
              ARC_PLUGIN_FAILED);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);
    // The archive file itself read-only as well: it cannot be written.
    ASSERT_EQ(::chmod(zip.c_str(), 0644), 0);
    EXPECT_EQ(asAnotherUser([&] {
                  return folder->AddFile(W(source).c_str(), W(zip + "/fresh.txt").c_str(), &replaced);
              }),
              ARC_CANNOT_OPEN);
    EXPECT_EQ(Bytes(zip), before);
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "top.png"}));
}

// Another program cleaning the temporary folders over and over (its own
// open descriptions, so flock treats it as another process) while folders
// are made in the archive: the folder staged for each is held, so every
// change goes through.
TEST_F(AnArchiveFolder, makesFoldersWhileAnotherProgramCleansTheTemporaryFolders)
{
    const std::string zip = Zip("cleaned.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    std::atomic<bool> stop{false};
    std::atomic<int> cleanings{0};
    std::thread cleaner([&] {
        while (!stop)
        {
            CArchiveFolder::CleanTemporaryFolders();
            ++cleanings;
            cleanings.notify_all();
        }
    });
    cleanings.wait(0); // the cleaner runs before the first change
    constexpr int kFolders = 40;
    int made = 0;
    for (int i = 0; i < kFolders; ++i)
    {
        int exists = 0;
        made += folder->CreateFolder(W(zip + "/made" + std::to_string(i)).c_str(), nullptr, &exists) ? 1 : 0;
    }
    stop = true;
    cleaner.join();
    EXPECT_EQ(made, kFolders);
    EXPECT_EQ(ZipinfoNames(zip).size(), size_t(3 + kFolders));
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
}

TEST_F(AnArchiveFolder, extractsEverythingButStopsAtAnExistingFile)
{
    const std::string zip = Zip("all.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    std::vector<std::u16string> failed;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, &failed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(Output("cd '" + out + "' && find . -type f | sort"), "./a/b/c.jpg\n./a/notes.txt\n./top.png\n");
    EXPECT_EQ(Bytes(out + "/a/notes.txt"), "notes");
    const std::string again = scratch.Folder("again");
    scratch.Folder("again/a");
    scratch.File("again/a/b", "a file where a folder goes"); // the first member cannot be made
    scratch.File("again/a/notes.txt", "mine");
    existed = FALSE;
    failed.clear();
    ASSERT_TRUE(folder->ExtractAll(W(again).c_str(), &existed, &failed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(Bytes(again + "/a/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(again + "/top.png")); // stopped at the existing file
}

TEST_F(AnArchiveFolder, showsAPromptAskedOnAnotherThreadOnTheThreadOfTheWindows)
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"LumioArchiveTestOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, u"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(IsWindow(owner));
    SetArchivePromptOwner(owner);
    using Cache = CArchiveFolder::CPasswordCache;
    DWORD promptThread = 0;
    Cache::Get().SetPrompt([&](const std::u16string&, std::u16string& password) {
        promptThread = GetCurrentThreadId();
        password = u"from the window thread";
        return true;
    });
    const int index = Cache::Get().Register(UniqueKey("threads.zip"), {}, nullptr);
    std::atomic<bool> done{false};
    int32_t result = -1;
    char buffer[40] = {};
    std::thread worker([&] {
        result = Cache::Callback(reinterpret_cast<void*>(intptr_t(index)), AMP_PW_MEMBER, "m.jpg", sizeof buffer,
                                 buffer);
        done = true;
    });
    EXPECT_TRUE(win::test::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(buffer, "from the window thread");
    EXPECT_EQ(promptThread, GetCurrentThreadId());
    SetArchivePromptOwner(nullptr);
    DestroyWindow(owner);
}

TEST_F(AnArchiveFolder, keepsToTheMemberAndTotalLimitsOfItsSettings)
{
    CArchiveFolder::SetLimits({/*member=*/4, /*total=*/6});
    const std::string zip = Zip("limits.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    CWideString local;
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr)); // 5 bytes
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, nullptr));
    EXPECT_EQ(Output("cd '" + out + "' && find . -type f"), "");
    CArchiveFolder::SetLimits({});
    folder->Close(); // opened again with the default limits
    ASSERT_TRUE(folder->GetLocalPath(W(zip + "/a/notes.txt").c_str(), local, 0, 0, nullptr));
    EXPECT_EQ(Bytes(N(local)), "notes");
}

TEST_F(AnArchiveFolder, stopsExtractingEverythingAtARefusedPassword)
{
    const std::string zip = Zip("locked.zip", "-q -D -P secret");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    const std::string out = scratch.Folder("out");
    BOOL existed = FALSE;
    std::vector<std::u16string> failed;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, &failed)); // the prompt is cancelled
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(Output("cd '" + out + "' && find . -type f"), "");
}

TEST_F(AnArchiveFolder, writesNothingOutsideItsFoldersForHostileMembers)
{
    const std::string zip = scratch.Path("hostile.zip"), script = scratch.File("hostile.py", R"(
import zipfile, sys
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('../evil.txt', 'evil')
z.writestr('/abs.txt', 'abs')
z.writestr('a/../../up.txt', 'up')
z.writestr('C:\\x', 'drive')
link = zipfile.ZipInfo('link')
link.create_system = 3
link.external_attr = (0o120777 << 16)
z.writestr(link, '../../etc/passwd')
z.writestr('link/passwd', 'through the link')
z.writestr('fine/ok.txt', 'fine')
z.close()
)");
    ASSERT_EQ(Sh("/usr/bin/python3 '" + script + "' '" + zip + "'"), 0);
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"fine/", "link/"}));
    const std::string out = scratch.Folder("out");
    const std::string extraction = N(folder->GetExtractionFolder());
    const std::string around = fs::path(extraction).parent_path().string();
    const std::string before = Output("find '" + scratch.path + "' | sort"),
                      beforeTemp = Output("ls '" + around + "' | sort");
    BOOL existed = FALSE;
    ASSERT_TRUE(folder->ExtractAll(W(out).c_str(), &existed, nullptr));
    CWideString local;
    EXPECT_TRUE(folder->GetLocalPath(W(zip + "/link").c_str(), local, 0, 0, nullptr));
    EXPECT_FALSE(folder->GetLocalPath(W(zip + "/../evil.txt").c_str(), local, 0, 0, nullptr));
    auto sorted = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(Output("find '" + scratch.path + "'")),
              sorted(before + out + "/fine\n" + out + "/fine/ok.txt\n" + out + "/link\n" + out + "/link/passwd\n"));
    EXPECT_EQ(Output("ls '" + around + "' | sort"), beforeTemp);
    EXPECT_EQ(Output("cd '" + extraction + "' && find . | sort"), ".\n./link\n./link/passwd\n");
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(extraction + "/link")));
}

TEST_F(AnArchiveFolder, deletesOnlyTheTemporaryFoldersNoRunningProgramHolds)
{
    const std::string root = CArchiveFolder::TemporaryRoot();
    fs::create_directories(root);
    const std::string stale = root + "/stale-test-" + std::to_string(::getpid());
    const std::string held = root + "/held-test-" + std::to_string(::getpid());
    fs::create_directories(stale + "/inside");
    fs::create_directories(held + "/inside");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Another program holding its folder.
        const int fd = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // A link in the root to a folder outside: removed, what it points to kept.
    const std::string outside = scratch.Folder("kept");
    scratch.File("kept/file.txt");
    const std::string link = root + "/link-test-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    CArchiveFolder::CleanTemporaryFolders();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(held + "/inside"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(outside + "/file.txt"));
    (void)!::write(done[1], &c, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    CArchiveFolder::CleanTemporaryFolders();
    EXPECT_FALSE(fs::exists(held));
}
// The password dialog, driven by a timer while it runs modally.
HWND g_dialog = nullptr;
std::vector<std::function<void(HWND)>> g_steps;
size_t g_nextStep = 0;

LRESULT WatchDialogs(int code, WPARAM wParam, LPARAM)
{
    if (code == HCBT_CREATEWND && !g_dialog)
    {
        WCHAR cls[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), cls, 16);
        if (std::u16string(cls) == WC_DIALOG)
            g_dialog = reinterpret_cast<HWND>(wParam);
    }
    return 0;
}

void DialogStep(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!g_dialog || !IsWindow(g_dialog) || !IsWindowVisible(g_dialog))
        return;
    if (g_nextStep < g_steps.size())
        g_steps[g_nextStep++](g_dialog);
    if (g_nextStep >= g_steps.size())
        KillTimer(nullptr, id);
}

TEST_F(AnArchiveFolder, asksThroughAPasswordDialogThatHidesWhatIsTypedAndNeverTakesAnEmptyOne)
{
    win::test::InitGui();
    HINSTANCE texts = win::LoadResourceModule(LUMIO_ITEMS_RESOURCES);
    ASSERT_NE(texts, nullptr);
    HINSTANCE previousModule = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(texts);
    using Cache = CArchiveFolder::CPasswordCache;
    Cache::Get().SetPrompt(nullptr); // the dialog asks
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchDialogs, nullptr, GetCurrentThreadId());
    struct Run
    {
        bool cancel;
        std::u16string label;
        BOOL okAtStart = TRUE, okTyped = FALSE;
        LRESULT hiddenBy = 0;
    };
    for (Run run : {Run{false}, Run{true}})
    {
        g_dialog = nullptr;
        g_nextStep = 0;
        g_steps = {
            [&](HWND d) {
                WCHAR label[256] = {};
                GetDlgItemTextW(d, CArcPasswordDlg::kLabel, label, 256);
                run.label = label;
                run.okAtStart = IsWindowEnabled(GetDlgItem(d, IDOK));
                run.hiddenBy = SendMessageW(GetDlgItem(d, CArcPasswordDlg::kEdit), EM_GETPASSWORDCHAR, 0, 0);
                SetDlgItemTextW(d, CArcPasswordDlg::kEdit, u"s3cret");
                run.okTyped = IsWindowEnabled(GetDlgItem(d, IDOK));
                SendMessageW(d, WM_COMMAND, run.cancel ? IDCANCEL : IDOK, 0);
            },
        };
        SetTimer(nullptr, 0, 1, DialogStep);
        const int index = Cache::Get().Register(UniqueKey("dialog.zip"), {}, nullptr);
        char buffer[40];
        const int32_t r = Cache::Callback(reinterpret_cast<void*>(intptr_t(index)), AMP_PW_MEMBER, "photos/a.jpg",
                                          sizeof buffer, buffer);
        EXPECT_EQ(run.label, u"photos/a.jpg");
        EXPECT_FALSE(run.okAtStart);
        EXPECT_TRUE(run.okTyped);
        EXPECT_NE(run.hiddenBy, 0);
        if (run.cancel)
        {
            EXPECT_EQ(r, AMP_NO_PASSWORD);
            EXPECT_TRUE(Cache::Get().IsCancelled(index));
        }
        else
        {
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(buffer, "s3cret");
            EXPECT_TRUE(Cache::Get().HasStoredPassword(index));
        }
    }
    UnhookWindowsHookEx(hook);
    // The retry question comes from the language resources too.
    retry = false;
    EXPECT_FALSE(Cache::AskRetry());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "The password is not correct. Do you want to try another one?");
    win::SetDefaultResourceModule(previousModule);
}

// ---- progress and cancelling of long copies ----------------------------------------------------

// Bytes that deflate cannot shrink, the same in every run.
std::string Noise(size_t bytes, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::string text(bytes, '\0');
    for (char& c : text)
        c = char(random());
    return text;
}

// What a file operation's host hears of its progress, and when it stops it:
// by answering 0, or by raising its cancel token as a Cancel button on
// another thread would (the answer then still says go on).
struct ProgressWatch
{
    enum class Stop
    {
        Never,
        ByAnswer,
        ByToken,
    };
    Stop stop = Stop::Never;
    // Stops once this many bytes are done (and before all are).
    INT64 stopAt = 1;
    std::vector<std::pair<INT64, INT64>> reports;
    std::stop_source source;

    void Attach(FileOperationHostRecord& host)
    {
        host.cancel = source.get_token();
        host.progress = [this](INT64 done, INT64 total) {
            reports.push_back({done, total});
            if (done < stopAt || done >= total || stop == Stop::Never)
                return 1;
            if (stop == Stop::ByToken)
                source.request_stop();
            return stop == Stop::ByAnswer ? 0 : 1;
        };
    }
    // Every report has the one total and done never falls.
    bool Steady() const
    {
        for (size_t i = 0; i < reports.size(); ++i)
            if (reports[i].second != reports[0].second || reports[i].first > reports[i].second ||
                (i > 0 && reports[i].first < reports[i - 1].first))
                return false;
        return true;
    }
};

// Files whose names end in ".part" anywhere below a folder.
std::vector<std::string> PartFiles(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".part")
            found.push_back(it->path().string());
    return found;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A whole copy onto the disk: the host hears the bytes of the request (a
// file of the disk with its XMP companion, and a member of an archive) from
// 0 to the total, which never changes, in many steps; the copies keep their
// files' modification times.
TEST_F(AnArchiveFolder, reportsTheBytesOfAWholeCopyOntoTheDisk)
{
    const std::string big = Noise(2'500'000, 2);
    scratch.File("src/big.bin", big);
    const std::string zip = Zip("big.zip");
    Listing(Entry(zip));
    const std::string photo = scratch.File("photo.jpg", Noise(3'000'000, 3));
    const std::string sidecar = scratch.File("photo.jpg.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), old, 0), 0);
    const std::string out = scratch.Folder("out");
    CVirtualFolderPtr disk = Entry(out)->GetFolder();
    ASSERT_FALSE(disk.IsNull());

    CFileOperation copy;
    copy.kind = CFileOperation::kCopy;
    copy.AddEntry(Entry(photo));
    copy.AddEntry(Entry(zip + "/big.bin"));
    ProgressWatch watch;
    watch.Attach(copy.host);
    ASSERT_EQ(disk->PerformFileOperation(&copy, W(out).c_str(), nullptr, {}, nullptr), CFileOperation::kDone);

    EXPECT_EQ(Bytes(out + "/photo.jpg"), Bytes(photo));
    EXPECT_EQ(Bytes(out + "/photo.jpg.xmp"), Bytes(sidecar));
    EXPECT_EQ(Bytes(out + "/big.bin"), big);
    const INT64 total = INT64(3'000'000 + Bytes(sidecar).size() + big.size());
    ASSERT_FALSE(watch.reports.empty());
    EXPECT_EQ(watch.reports.front(), (std::pair<INT64, INT64>{0, total}));
    EXPECT_EQ(watch.reports.back(), (std::pair<INT64, INT64>{total, total}));
    EXPECT_TRUE(watch.Steady());
    // At least a report per chunk: three of the photo's copy, nine steps of
    // the member's extraction, three of its copy.
    EXPECT_GE(watch.reports.size(), 3u + 9u + 3u) << watch.reports.size();
    EXPECT_FALSE(copy.host.cancelled);
    struct stat st{};
    ASSERT_EQ(::stat((out + "/photo.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, old[1].tv_nsec);
    EXPECT_TRUE(PartFiles(out).empty());
}

// The host stops a copy or move onto the disk in the middle of a file: that
// file is not written (no copy, no ".part", in the extraction folder
// neither), a moved member stays in its archive, nothing after it runs, the
// archive is as it was, and the error callback hears nothing.
TEST_F(AnArchiveFolder, stopsACopyOntoTheDiskLeavingNothingHalfWritten)
{
    const std::string member = Noise(3'000'000, 4);
    scratch.File("src/big.bin", member);
    const std::string zip = Zip("stopped.zip");
    Listing(Entry(zip));
    const std::string zipBefore = Bytes(zip);
    const std::string file = Noise(3'000'000, 5);
    struct Case
    {
        const char* what;
        bool fromArchive;
        int kind;
        ProgressWatch::Stop stop;
    };
    const Case cases[] = {
        // (A move within one file system is a rename: nothing to stop.)
        {"a copy of a file, stopped by the answer", false, CFileOperation::kCopy, ProgressWatch::Stop::ByAnswer},
        {"a copy of a file, stopped by the token", false, CFileOperation::kCopy, ProgressWatch::Stop::ByToken},
        {"a member's extraction, stopped by the answer", true, CFileOperation::kCopy, ProgressWatch::Stop::ByAnswer},
        {"a member's extraction, stopped by the token", true, CFileOperation::kMove, ProgressWatch::Stop::ByToken},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string dir = "case" + std::to_string(++n);
        scratch.Folder(dir);
        const std::string out = scratch.Folder(dir + "/out");
        const std::string source = c.fromArchive ? zip + "/big.bin" : scratch.File(dir + "/big.bin", file);
        const std::string after = scratch.File(dir + "/after.txt", "after");
        CFileOperation operation;
        operation.kind = c.kind;
        operation.AddEntry(Entry(source));
        operation.AddEntry(Entry(after));
        std::vector<std::pair<std::string, int>> errors;
        operation.host.error = [&](const WCHAR* path, int code) { errors.push_back({N(path), code}); };
        ProgressWatch watch;
        watch.stop = c.stop;
        watch.stopAt = 1'000'000; // well inside the first file: half of the member is its extraction
        watch.Attach(operation.host);
        CVirtualFolderPtr disk = Entry(out)->GetFolder();
        ASSERT_FALSE(disk.IsNull());

        EXPECT_EQ(disk->PerformFileOperation(&operation, W(out).c_str(), nullptr, {}, nullptr),
                  CFileOperation::kCancelled);
        EXPECT_TRUE(operation.host.cancelled);
        EXPECT_TRUE(FolderNames(out).empty()) << FolderNames(out).size();
        EXPECT_TRUE(PartFiles(temporary.path).empty());
        EXPECT_EQ(Bytes(after), "after") << "nothing after the stop runs";
        if (c.fromArchive)
            EXPECT_EQ(Bytes(zip), zipBefore);
        else
            EXPECT_EQ(Bytes(source), file) << "the source stays";
        EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(watch.Steady());
        ASSERT_FALSE(watch.reports.empty());
        EXPECT_LT(watch.reports.back().first, watch.reports.back().second);
    }
    EXPECT_EQ(ZipinfoNames(zip), (std::vector<std::string>{"a/b/c.jpg", "a/notes.txt", "big.bin", "top.png"}));
}

// The host stops a copy or move into an archive while the archive is being
// written: no half-written archive is left (the same bytes, zipinfo's
// members, unzip -t passes, no temporary file beside it), the sources stay,
// nothing after the stop runs. Unstopped, the same move goes whole.
TEST_F(AnArchiveFolder, stopsACopyIntoAnArchiveLeavingItAsItWas)
{
    const std::string zip = Zip("into.zip");
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    Listing(archive);
    const std::string before = Bytes(zip);
    const std::vector<std::string> members = ZipinfoNames(zip);
    const std::vector<std::string> beside = FolderNames(scratch.path);
    scratch.Folder("in");
    const std::string noise = Noise(4'000'000, 6);
    const std::string big = scratch.File("in/big.bin", noise);
    const std::string small = scratch.File("in/small.txt", "small");
    const INT64 total = INT64(noise.size() + 5);
    for (const ProgressWatch::Stop stop : {ProgressWatch::Stop::ByAnswer, ProgressWatch::Stop::ByToken})
    {
        SCOPED_TRACE(stop == ProgressWatch::Stop::ByAnswer ? "by the answer" : "by the token");
        CFileOperation move;
        move.kind = CFileOperation::kMove;
        move.AddEntry(Entry(big));
        move.AddEntry(Entry(small));
        int errors = 0;
        move.host.error = [&](const WCHAR*, int) { ++errors; };
        ProgressWatch watch;
        watch.stop = stop;
        watch.stopAt = 1'000'000;
        watch.Attach(move.host);
        EXPECT_EQ(folder->PerformFileOperation(&move, W(zip).c_str(), nullptr, {}, nullptr),
                  CFileOperation::kCancelled);
        EXPECT_EQ(Bytes(zip), before);
        EXPECT_EQ(ZipinfoNames(zip), members);
        EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
        EXPECT_EQ(FolderNames(scratch.path), [&] {
            std::vector<std::string> now = beside;
            now.push_back("in");
            std::sort(now.begin(), now.end());
            return now;
        }()) << "no temporary archive is left beside it";
        EXPECT_EQ(Bytes(big), noise);
        EXPECT_EQ(Bytes(small), "small");
        EXPECT_TRUE(move.host.added.empty());
        EXPECT_EQ(errors, 0);
        EXPECT_TRUE(watch.Steady());
        ASSERT_FALSE(watch.reports.empty());
        EXPECT_EQ(watch.reports.front().second, total);
        EXPECT_TRUE(std::any_of(watch.reports.begin(), watch.reports.end(),
                                [&](const auto& r) { return r.first > 0 && r.first < INT64(noise.size()); }))
            << "the archive's writing is reported as it goes";
    }
    Listing(archive);
    CFileOperation move;
    move.kind = CFileOperation::kMove;
    move.AddEntry(Entry(big));
    move.AddEntry(Entry(small));
    ProgressWatch watch;
    watch.Attach(move.host);
    EXPECT_EQ(folder->PerformFileOperation(&move, W(zip).c_str(), nullptr, {}, nullptr), CFileOperation::kDone);
    EXPECT_EQ(watch.reports.back(), (std::pair<INT64, INT64>{total, total}));
    EXPECT_TRUE(watch.Steady());
    EXPECT_FALSE(fs::exists(big));
    EXPECT_EQ(Output("unzip -p '" + zip + "' big.bin"), noise);
    EXPECT_EQ(Sh("unzip -tq '" + zip + "'"), 0);
    EXPECT_EQ(Output("zipinfo -1 '" + zip + "' small.txt"), "small.txt\n");
}

// ExtractItems: without a progress record it does nothing; with one, the
// record holds the member count and the index of the member reached, and a
// raised cancel token ends the walk before the next member.
TEST_F(AnArchiveFolder, keepsTheProgressRecordOfAnExtractionOfTheWholeArchive)
{
    const std::string zip = Zip("whole.zip", "-q"); // with folder members
    DirEntryRefCountPtr archive = Entry(zip);
    CArchiveFolder* folder = Folder(archive);
    ASSERT_NE(folder, nullptr);
    const int count = int(folder->GetMembers().size());
    ASSERT_GE(count, 5);
    const std::string none = scratch.Folder("none");
    EXPECT_EQ(folder->ExtractItems(Entry(none), nullptr, 0, nullptr, nullptr), FALSE);
    EXPECT_TRUE(FolderNames(none).empty());

    const std::string out = scratch.Folder("out");
    ArchiveExtractProgress progress;
    EXPECT_EQ(folder->ExtractItems(Entry(out), nullptr, 0, nullptr, &progress), TRUE);
    EXPECT_EQ(progress.total.load(), count);
    EXPECT_EQ(progress.current.load(), count - 1);
    EXPECT_EQ(Bytes(out + "/a/notes.txt"), "notes");
    EXPECT_EQ(Sh("diff -r '" + src + "' '" + out + "'"), 0);

    const std::string stopped = scratch.Folder("stopped");
    std::stop_source cancel;
    ArchiveExtractProgress cancelled;
    cancelled.cancel = cancel.get_token();
    cancel.request_stop();
    EXPECT_EQ(folder->ExtractItems(Entry(stopped), nullptr, 0, nullptr, &cancelled), TRUE);
    EXPECT_EQ(cancelled.current.load(), 0);
    EXPECT_TRUE(FolderNames(stopped).empty());
}

// A member of one archive copied into another goes in as its archive
// extracts it; the first archive stays as it was.
TEST_F(AnArchiveFolder, copiesAMemberOfOneArchiveIntoAnother)
{
    const std::string from = Zip("from.zip");
    const std::string into = Zip("into.zip");
    Listing(Entry(from));
    Listing(Entry(from + "/a"));
    CArchiveFolder* folder = Folder(Entry(into));
    ASSERT_NE(folder, nullptr);
    Listing(Entry(into));
    const std::string fromBefore = Bytes(from);
    CFileOperation copy;
    copy.kind = CFileOperation::kCopy;
    copy.AddEntry(Entry(from + "/a/notes.txt"));
    ProgressWatch watch;
    watch.Attach(copy.host);
    EXPECT_EQ(folder->PerformFileOperation(&copy, W(into).c_str(), nullptr, {}, nullptr), CFileOperation::kDone);
    EXPECT_EQ(copy.host.added, std::vector<std::u16string>{W(into + "/notes.txt")});
    EXPECT_EQ(Output("unzip -p '" + into + "' notes.txt"), "notes");
    EXPECT_EQ(Sh("unzip -tq '" + into + "'"), 0);
    EXPECT_EQ(Bytes(from), fromBefore);
    EXPECT_EQ(watch.reports.back(), (std::pair<INT64, INT64>{5, 5}));
}
} // namespace
