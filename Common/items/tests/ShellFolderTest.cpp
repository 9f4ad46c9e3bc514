// Shell folders over item-ID lists and shortcuts written as links: parsing
// in the desktop and in a folder, binding (a folder shortcut binds to its
// target), attributes, the three forms a display name comes back in, and a
// written link checked by desktop-file-validate, read back by ResolveShortcut
// and bound by BindToFolderOfPath, its target seen by gio.
#include "Common/items/ShellFolder.h"

#include "Common/foundation/ShortcutFile.h"
#include "Platform/win32/WideString.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace shell_folder_test {

namespace
{
struct FolderRelease
{
    void operator()(IShellFolder* folder) const
    {
        if (folder)
            folder->Release();
    }
};
using FolderHandle = std::unique_ptr<IShellFolder, FolderRelease>;
struct ListFree
{
    void operator()(ITEMIDLIST* list) const { ShellFree(list); }
};
using ListHandle = std::unique_ptr<ITEMIDLIST, ListFree>;

std::u16string PathOfList(LPCITEMIDLIST list)
{
    WCHAR path[MAX_PATH] = {};
    return SHGetPathFromIDListW(list, path) ? std::u16string(path) : std::u16string();
}

std::u16string DisplayName(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags)
{
    std::unique_ptr<WCHAR[]> name(GetDisplayNameOf(folder, item, flags));
    return name ? std::u16string(name.get()) : std::u16string(u"<null>");
}

class ShellFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
        scratch.Folder("Photos");
        scratch.Folder("Photos/Trip");
        scratch.File("Photos/a.jpg");
        scratch.File("Photos/.b.jpg");
        folder = W(scratch.Path("Photos"));
    }
    ScratchFolder scratch;
    std::u16string folder;
};

TEST_F(ShellFolders, parseNamesRelativeToTheirFolderAndRefuseWhatLiesOutside)
{
    FolderHandle photos(MakeShellFolder(folder));
    struct Case
    {
        std::u16string name;
        bool parses;
        int items;
    };
    const Case cases[] = {
        {u"a.jpg", true, 1},
        {u"Trip", true, 1},
        {u"Trip/later.jpg", true, 2}, // need not exist
        {folder + u"/a.jpg", true, 1},
        {W(scratch.Path("elsewhere.jpg")), false, 0},
        {u"../a.jpg", false, 0},
        {u"", false, 0},
        {std::u16string(261, u'x'), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(CWideString(c.name.c_str())));
        ListHandle list(ParseDisplayNameIn(photos.get(), c.name.c_str(), nullptr));
        EXPECT_EQ(list != nullptr, c.parses);
        if (!list)
            continue;
        int items = 0;
        for (LPCITEMIDLIST item = list.get(); item && GetPIDLSize(item) > 2; item = GetNextPidlItem(item))
            ++items;
        EXPECT_EQ(items, c.items);
    }
    // The desktop parses absolute paths into absolute lists.
    IShellFolder* desktopRaw = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktopRaw), S_OK);
    FolderHandle desktop(desktopRaw);
    ListHandle absolute(ParseDisplayNameIn(desktop.get(), (folder + u"/a.jpg").c_str(), nullptr));
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(PathOfList(absolute.get()), folder + u"/a.jpg");
    EXPECT_EQ(ParseDisplayNameIn(desktop.get(), u"relative.jpg", nullptr), nullptr);
}

TEST_F(ShellFolders, attributesComeBackForWhatWasAskedAndHoldForEveryItem)
{
    FolderHandle photos(MakeShellFolder(folder));
    DWORD asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_HIDDEN;
    ListHandle trip(ParseDisplayNameIn(photos.get(), u"Trip", &asked));
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(asked, DWORD(SFGAO_FOLDER | SFGAO_FILESYSTEM));
    DWORD missing = SFGAO_FOLDER;
    EXPECT_EQ(ParseDisplayNameIn(photos.get(), u"gone.jpg", &missing), nullptr);

    ListHandle parent(PathToPidl(folder.c_str(), nullptr));
    ListHandle a(ParseDisplayNameIn(photos.get(), u"a.jpg", nullptr));
    ListHandle hidden(ParseDisplayNameIn(photos.get(), u".b.jpg", nullptr));
    struct Case
    {
        const char* what;
        std::vector<LPCITEMIDLIST> items;
        ULONG asked;
        int result;
        ULONG got;
    };
    const Case cases[] = {
        {"a file", {a.get()}, SFGAO_STREAM | SFGAO_FOLDER | SFGAO_CANCOPY, 1, SFGAO_STREAM | SFGAO_CANCOPY},
        {"a hidden file", {hidden.get()}, SFGAO_HIDDEN, 1, SFGAO_HIDDEN},
        {"a file and a folder", {a.get(), trip.get()}, SFGAO_FILESYSTEM | SFGAO_FOLDER, 1, SFGAO_FILESYSTEM},
        {"a folder with no sub-folder", {trip.get()}, SFGAO_HASSUBFOLDER | SFGAO_FOLDER, 1, SFGAO_FOLDER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ULONG attributes = c.asked;
        std::vector<LPCITEMIDLIST> items = c.items;
        EXPECT_EQ(GetPidlAttributes(parent.get(), static_cast<UINT>(items.size()), items.data(), &attributes),
                  c.result);
        EXPECT_EQ(attributes, c.got);
    }
    // The folder above holds a sub-folder; a parent that is no folder fails.
    ListHandle top(PathToPidl(W(scratch.path).c_str(), nullptr));
    FolderHandle scratchFolder(MakeShellFolder(W(scratch.path)));
    ListHandle photosItem(ParseDisplayNameIn(scratchFolder.get(), u"Photos", nullptr));
    LPCITEMIDLIST one[] = {photosItem.get()};
    ULONG sub = SFGAO_HASSUBFOLDER;
    EXPECT_EQ(GetPidlAttributes(top.get(), 1, one, &sub), 1);
    EXPECT_EQ(sub, ULONG(SFGAO_HASSUBFOLDER));
    ListHandle fileAsParent(PathToPidl((folder + u"/a.jpg").c_str(), nullptr));
    ULONG none = SFGAO_FOLDER;
    EXPECT_EQ(GetPidlAttributes(fileAsParent.get(), 1, one, &none), 0);
    EXPECT_EQ(none, 0u);
}

// A folder that gives its names in the two narrow forms.
class NarrowNamingFolder final : public IShellFolder
{
public:
    explicit NarrowNamingFolder(UINT form) : form(form) {}
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ParseDisplayName(HWND, const WCHAR*, ULONG*, LPITEMIDLIST*, ULONG*) override { return E_NOTIMPL; }
    HRESULT BindToObject(LPCITEMIDLIST, IShellFolder**) override { return E_NOTIMPL; }
    HRESULT GetAttributesOf(UINT, LPCITEMIDLIST*, ULONG*) override { return E_NOTIMPL; }
    HRESULT GetDisplayNameOf(LPCITEMIDLIST, DWORD, STRRET* name) override
    {
        name->uType = form;
        if (form == STRRET_CSTR)
            std::strcpy(name->cStr, "M\xc3\xbcnchen.jpg");
        else
            name->uOffset = 4; // the item's text after its size and two bytes of its own
        return S_OK;
    }
    HRESULT CompareIDs(LPCITEMIDLIST, LPCITEMIDLIST) override { return 0; }
    std::u16string GetFolderPath() const override { return u"/"; }

private:
    UINT form;
};

TEST_F(ShellFolders, displayNamesComeInEachFormTheFolderGivesThem)
{
    FolderHandle photos(MakeShellFolder(folder));
    ListHandle a(ParseDisplayNameIn(photos.get(), u"a.jpg", nullptr));
    EXPECT_EQ(DisplayName(photos.get(), a.get(), SHGDN_NORMAL), u"a.jpg");
    EXPECT_EQ(DisplayName(photos.get(), a.get(), SHGDN_INFOLDER | SHGDN_FORPARSING), u"a.jpg");
    EXPECT_EQ(DisplayName(photos.get(), a.get(), SHGDN_FORPARSING), folder + u"/a.jpg");

    NarrowNamingFolder cstr(STRRET_CSTR);
    EXPECT_EQ(DisplayName(&cstr, a.get(), SHGDN_NORMAL), u"M\u00fcnchen.jpg");
    // An item whose bytes after its size hold a narrow name.
    const unsigned char item[] = {12, 0, 'x', 'y', 'a', 'b', 'c', '.', 'j', 'p', 'g', 0, 0, 0};
    NarrowNamingFolder offset(STRRET_OFFSET);
    EXPECT_EQ(DisplayName(&offset, reinterpret_cast<LPCITEMIDLIST>(item), SHGDN_NORMAL), u"abc.jpg");
    EXPECT_EQ(GetDisplayNameOf(nullptr, a.get(), SHGDN_NORMAL), nullptr);
}

TEST_F(ShellFolders, bindingGivesTheFolderOfAListAndNothingForAFile)
{
    FolderHandle trip(BindToFolderOfPath((folder + u"/Trip").c_str()));
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->GetFolderPath(), folder + u"/Trip");
    EXPECT_EQ(BindToFolderOfPath((folder + u"/a.jpg").c_str()), nullptr);
    EXPECT_EQ(BindToFolderOfPath((folder + u"/gone").c_str()), nullptr);
    // The empty list names the desktop.
    const unsigned char empty[] = {0, 0};
    FolderHandle desktop(BindToShellFolder(reinterpret_cast<LPCITEMIDLIST>(empty)));
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->GetFolderPath(), u"");
}

TEST_F(ShellFolders, aLinkWrittenToAPathIsAValidDesktopLinkThatEveryReaderFollows)
{
    const std::string target = scratch.Folder("Trip Ünïcode & 100%");
    const std::string link = scratch.Path("Holiday.lnk");
    ASSERT_EQ(CreateShellLinkToPath(W(target).c_str(), W(link).c_str(), u"The summer's pictures"), S_OK);
    const std::string written = scratch.Path("Holiday.desktop");
    EXPECT_EQ(N(CWideString(ShellLinkFileName(W(link).c_str()).c_str())), written);
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(link));
    EXPECT_FALSE(std::filesystem::exists(written + ".part"));

    // The desktop's own validator accepts it.
    const PeerRun validated = RunPeer("desktop-file-validate " + ShellQuoted(written));
    EXPECT_EQ(validated.status, 0) << validated.output;
    EXPECT_EQ(validated.output, "");

    // Our reader follows it to the folder.
    ShortcutTarget resolved;
    ASSERT_TRUE(ResolveShortcut(W(written).c_str(), resolved));
    EXPECT_FALSE(resolved.isUrl);
    EXPECT_EQ(N(resolved.path), target);

    // Binding to the link binds to its target's folder.
    FolderHandle bound(BindToFolderOfPath(W(written).c_str()));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(N(CWideString(bound->GetFolderPath().c_str())), target);

    // GIO takes it for a desktop entry, and its URL for the target folder.
    const PeerRun info = RunPeer("gio info -a standard::content-type " + ShellQuoted(written));
    EXPECT_NE(info.output.find("application/x-desktop"), std::string::npos) << info.output;
    std::string url;
    {
        std::ifstream in(written);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("URL=", 0) == 0)
                url = line.substr(4);
    }
    ASSERT_FALSE(url.empty());
    const PeerRun targetInfo = RunPeer("gio info " + ShellQuoted(url));
    EXPECT_NE(targetInfo.output.find("local path: " + target + "\n"), std::string::npos) << targetInfo.output;
    EXPECT_NE(targetInfo.output.find("type: directory"), std::string::npos) << targetInfo.output;
}

TEST_F(ShellFolders, aLinkToAFileIsReadBackAndCannotBeBoundAsAFolder)
{
    const std::string file = scratch.Path("Photos/a.jpg");
    const std::string link = scratch.Path("a.desktop");
    LPITEMIDLIST list = PathToPidl(W(file).c_str(), nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(CreateShellLink(nullptr, list, W(link).c_str()), S_OK);
    ShellFree(list);
    EXPECT_EQ(RunPeer("desktop-file-validate " + ShellQuoted(link)).status, 0);
    ShortcutTarget resolved;
    ASSERT_TRUE(ResolveShortcut(W(link).c_str(), resolved));
    EXPECT_EQ(N(resolved.path), file);
    EXPECT_EQ(BindToFolderOfPath(W(link).c_str()), nullptr);
    // Nothing to link to, or nowhere to write.
    EXPECT_EQ(CreateShellLinkToPath(u"relative", W(link).c_str(), nullptr), E_FAIL);
    EXPECT_EQ(CreateShellLinkToPath(W(file).c_str(), W(scratch.Path("no/such/folder.desktop")).c_str(), nullptr),
              E_FAIL);
}
} // namespace

} // namespace shell_folder_test
