// The properties pane's file tab in this process, over a catalog the test
// makes, real pictures (ImageMagick, exiftool) and a frame of the test's own:
// the tabs of a table of selections (none, a picture, a read-only file, a
// folder, an audio and a video file), the file page's names, folder link
// (741/742), types (743/744) and sizes, its three-state attributes written
// to the files, an optical volume disabling them, the folder walk summed as
// `find -type f -printf %s` sums it (a 5 GB sparse file, a link loop, a link
// to a file), two selections within a second walking once, and the picture
// page's resolution, depth, pages and size in memory.
#include "EngineFixture.h"
#include "ScratchFolder.h"
#include "TestCatalog.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/TextConvert.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/media/AudioPlayer.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/properties/PropertyBar2.h"
#include "Products/Lumio/properties/PropertyTabCtrl.h"
#include "Products/Lumio/properties/PropsAudioDlg.h"
#include "Products/Lumio/properties/PropsFileDlg.h"
#include "Products/Lumio/properties/PropsInfoPages.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace file_page_test
{
namespace fs = std::filesystem;
using fileopstest::Output;

std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// Loads the module on the first call and keeps the one handle for the life of the process. A
// failed load is kept too, so SetUp checks for null before it installs the handle.
HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

// Reads one resource string into a zeroed buffer of 512 characters; a longer text comes back cut.
// Expected texts are built from these ids, so the checks hold whatever wording the resources
// carry.
std::string Text(UINT id)
{
    WCHAR text[512] = {};
    LoadStringW(ProgramTexts(), id, text, 512);
    return N(text);
}

// The arguments pass through "..." unchecked, so their types must match the placeholders of the
// resource text: Formatted(55, 2.0, 1.0) passes doubles and Formatted(747, 1) an int. Writing 2
// for 2.0 would make the formatter read the wrong bytes.
std::string Formatted(UINT id, ...)
{
    va_list args;
    va_start(args, id);
    CString out;
    out.FormatV(W(Text(id)).c_str(), args);
    va_end(args);
    return N(out.GetString());
}

// Gives a size as display text, so comparisons made with it are as fine as the rounding of
// FormatByteSize: two byte counts that round to one text compare equal.
std::string ByteSize(LONGLONG bytes)
{
    WCHAR text[64] = {};
    FormatByteSize(ProgramTexts(), bytes, text, 64);
    return N(text);
}

// ASSERT_EQ needs a function returning void, which is why Picture, returning a path, runs its
// command through here. A failing command records a fatal failure and leaves Shell, but the caller
// carries on with its next line.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The frame the pane belongs to: its selection, its list and the folders it was asked to show.
class HostFrame : public CLumioFrame
{
public:
    HostFrame() : CLumioFrame(FrameKind::Browser, nullptr) {}
    // Handed out for kItemsSelection. Select fills it before it notifies, because the pane asks
    // the frame for its entries instead of receiving them with the update.
    CDirRefTable selection;
    // The tests here leave this table empty, so a request for the file list gets no entries.
    CDirRefTable items;
    std::vector<std::string> browsed;
    // Assigns a whole table to the output, so what the caller had in it is replaced. A source
    // other than the two known ones gives an empty table.
    void GetEntries(int source, CDirRefTable* out, int) override
    {
        *out = source == CPropertyBar2::kItemsSelection ? selection
               : source == CPropertyBar2::kItemsFileList ? items
                                                          : CDirRefTable();
    }
    // Notes the paths in place of showing the folders, which lets a test check where a click on
    // the folder link would have led.
    void BrowseFolders(CDirRefTable folders, int, int) override
    {
        for (int i = 0; i < folders.GetCount(); ++i)
            browsed.push_back(N(folders.GetAt(i)->GetPath(FALSE).GetText()));
    }
};

// A test puts its files into the photos folder, calls Open once, then Select for each selection,
// and ChooseFileTab before it reads or clicks the file page. Entry and Select need the manager and
// host that Open makes.
class TheFileTab : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the tests share the plug-ins it loads.
    static void SetUpTestSuite() { fileopstest::LoadInstalledPlugIns(); }
    void SetUp() override
    {
        win::test::InitGui();
        // The static makes the thread library start once per process, in the first test's SetUp.
        // Later tests look at the remembered result and do not start it again.
        static const bool threads = ThreadLib::Init(0) != 0;
        ASSERT_TRUE(threads);
        SelectColorScheme(kColorSchemeLight);
        ASSERT_NE(ProgramTexts(), nullptr);
        // The program's string loader, so that sizes carry their units.
        SetStringResourceLoader(&LoadStringW);
        // The resource handle belongs to the whole process, so the old one is kept here and put
        // back by TearDown.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        photos = folder.Path("photos");
        fs::create_directories(photos);
    }
    void TearDown() override
    {
        // The reverse of the order in Open: the pane holds pointers to the host and to the manager
        // got from the catalog, so it has to go first. Resetting an empty pointer does nothing, so
        // this also works after an Open that stopped halfway.
        pane.reset();
        host.reset();
        catalog.reset();
        AfxSetResourceHandle(previous);
    }
    // The catalog of the photos folder, which holds the pictures named, then the pane.
    void Open(const std::vector<std::string>& pictures)
    {
        std::string error;
        // The pictures are named without their extension, "p0" for p0.jpg. The tests write their
        // files before this call, so the folder is already filled when the catalog is made.
        catalog = browsetest::MakeTestCatalog(photos, pictures, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        host = std::make_unique<HostFrame>();
        ASSERT_TRUE(host->Create());
        pane = std::make_unique<CPropertyBar2>(manager, host.get());
        // The style has no WS_VISIBLE, so the pane starts hidden. Both the host and the pane must
        // be shown below: a child counts as visible only when its parents are, and the tests check
        // IsWindowVisible and click with the mouse.
        ASSERT_TRUE(pane->Create(u"Properties", CWnd::FromHandle(host->GetSafeHwnd()), RECT{0, 0, 320, 600}, 2003,
                                 WS_CHILD | WS_CLIPCHILDREN));
        ::ShowWindow(host->GetSafeHwnd(), SW_SHOW);
        pane->ShowWindow(SW_SHOW);
        pane->CreateContents();
        win::test::PumpUntilIdle();
        ASSERT_NE(pane->GetFilePage(), nullptr);
        ASSERT_NE(pane->GetImagePage(), nullptr);
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return manager->GetDirEntry(W(path).c_str()); }
    // The frame selects these paths: the pane hears kind 11.
    void Select(const std::vector<std::string>& paths)
    {
        // Add appends, so the table starts afresh each time. Select({}) leaves it empty, which is
        // how the "nothing" case is made.
        host->selection = CDirRefTable();
        for (const std::string& p : paths)
            host->selection.Add(Entry(p));
        UpdateType changed;
        changed.kind = 11;
        host->Notify(&changed);
        // The count is a weak sign: going from one file to another it is 1 before and after, and
        // the wait ends at once. The pump to idle that follows gives messages still queued their
        // turn before a test reads the page.
        ASSERT_TRUE(win::test::PumpUntil([&] { return pane->GetSelectionCount() == int(paths.size()); }, 60000));
        win::test::PumpUntilIdle();
    }
    // Lists the tab values in strip order. The tests compare the whole vector, so an extra,
    // missing or swapped tab fails.
    std::vector<int> Tabs()
    {
        std::vector<int> tabs;
        for (int i = 0; i < pane->GetTabStrip()->GetTabCount(); ++i)
            tabs.push_back(pane->GetTabStrip()->GetTabValue(i));
        return tabs;
    }
    // Needs a selection whose strip has the file tab. With nothing selected the strip holds
    // kTabNoSelection alone and the assertion at the end would fail.
    void ChooseFileTab()
    {
        pane->GetTabStrip()->SelectAndNotify(CPropertyBar2::kTabFile);
        win::test::PumpUntilIdle();
        ASSERT_EQ(pane->GetCurrentTab(), CPropertyBar2::kTabFile);
    }
    std::string TextOf(CWnd* page, int id)
    {
        WCHAR text[512] = {};
        ::GetWindowTextW(::GetDlgItem(page->GetSafeHwnd(), id), text, 512);
        return N(text);
    }
    std::string FileText(int id) { return TextOf(pane->GetFilePage(), id); }
    std::string ImageText(int id) { return TextOf(pane->GetImagePage(), id); }
    HWND Box(int id) { return ::GetDlgItem(pane->GetFilePage()->GetSafeHwnd(), id); }
    // A snapshot taken by StateOf. It does not follow the box, so it must be taken again after a
    // click.
    struct BoxState
    {
        bool threeState;
        LRESULT check;
        bool enabled;
    };
    BoxState StateOf(int id)
    {
        // The button type is a number in the low bits of the style, not a set of flags, so it is
        // masked out and compared whole. BS_AUTO3STATE is 6 and BS_AUTOCHECKBOX is 3; they share a
        // bit, and testing with & alone would confuse them.
        const LONG style = ::GetWindowLongW(Box(id), GWL_STYLE) & LONG(BS_TYPEMASK);
        return {style == LONG(BS_AUTO3STATE), ::SendMessageW(Box(id), BM_GETCHECK, 0, 0), ::IsWindowEnabled(Box(id)) != 0};
    }
    // A click as the user makes it, in the middle of the box's square.
    void Click(int id)
    {
        // A mouse click needs a window on screen, so the file tab has to be chosen first.
        ASSERT_TRUE(::IsWindowVisible(Box(id)));
        ASSERT_TRUE(win::test::input::MouseClick(Box(id), POINT{6, 6}));
        win::test::PumpUntilIdle();
    }
    // Binary mode keeps the bytes as given, and an existing file is replaced. The temporary stream
    // closes at the end of the statement, so the file is complete when Put returns.
    void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // The recipe goes to the shell unquoted so that it splits into separate arguments, while the
    // path is quoted. The extension of the name picks the format. A name such as "sub/c.jpg" needs
    // its folder made beforehand.
    std::string Picture(const std::string& name, const std::string& recipe)
    {
        const std::string path = photos + "/" + name;
        Shell("/usr/bin/convert " + recipe + " '" + path + "'");
        return path;
    }
    LONGLONG Size(const std::string& path) { return LONGLONG(fs::file_size(path)); }
    // The total `find` gives for a tree: files only, links not followed.
    LONGLONG FindTotal(const std::string& tree)
    {
        // The "%.0f" prints the sum in full digits. Some awks print a number as large as 5 GB in
        // exponent form by default, and stoll would stop at the decimal point. A tree without
        // files gives "0", which stoll can still read.
        const std::string sum = Output("find '" + tree + "' -type f -printf '%s\\n' | awk '{s+=$1} END {printf \"%.0f\", s}'");
        return std::stoll(sum);
    }

    // Declared first and so destroyed last, after the catalog, host and pane that work on files
    // inside it.
    browsetest::ScratchFolder folder;
    std::string photos;
    browsetest::TestCatalogPtr catalog;
    // Not owned: it comes from the catalog and is of no use once the catalog is reset.
    CDataManager* manager = nullptr;
    std::unique_ptr<HostFrame> host;
    std::unique_ptr<CPropertyBar2> pane;
    HINSTANCE previous = nullptr;
};

TEST_F(TheFileTab, showsTheTabsOfEachKindOfSelectionAndKeepsThePreferredTabWhileItIsAbsent)
{
    Picture("p0.jpg", "-size 40x30 xc:red");
    Put(photos + "/locked.txt", "read me");
    ::chmod((photos + "/locked.txt").c_str(), 0444);
    fs::create_directories(photos + "/sub");
    // A tiny PCM WAV and a file the system's types call a video.
    std::string wav("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x04\0\0\0\x80\x80\x80\x80",
                    48);
    Put(photos + "/note.wav", wav);
    // The length 12 is passed because the text begins with a zero byte and would otherwise end up
    // empty. The literal is split after \x18 because the "f" that follows is a hex digit and would
    // be taken into the escape.
    Put(photos + "/clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
    Open({"p0"});
    using Tab = CPropertyBar2::Tab;
    // The tabs are the exact strip expected, in order. The three flags say which further page
    // shows along with the file page; at most one is set per row, so the other two are checked to
    // be hidden.
    struct Case
    {
        const char* what;
        std::vector<std::string> paths;
        std::vector<int> tabs;
        bool image, audio, video;
    } cases[] = {
        {"nothing", {}, {Tab::kTabNoSelection}, false, false, false},
        {"a picture", {photos + "/p0.jpg"}, {Tab::kTabCatalog, Tab::kTabFile}, true, false, false},
        {"a read-only file", {photos + "/locked.txt"}, {Tab::kTabFile}, false, false, false},
        {"a folder", {photos + "/sub"}, {Tab::kTabCatalog, Tab::kTabFile}, false, false, false},
        {"an audio file", {photos + "/note.wav"}, {Tab::kTabCatalog, Tab::kTabFile}, false, true, false},
        {"a video file", {photos + "/clip.mp4"}, {Tab::kTabCatalog, Tab::kTabFile}, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(c.paths);
        EXPECT_EQ(Tabs(), c.tabs);
        // Nothing selected means no file tab to choose, so the page checks are left out for this
        // row.
        if (c.paths.empty())
            continue;
        ChooseFileTab();
        EXPECT_TRUE(pane->GetFilePage()->IsWindowVisible());
        EXPECT_EQ(pane->GetImagePage()->IsWindowVisible() != 0, c.image);
        EXPECT_EQ(pane->GetMediaAudioPage()->IsWindowVisible() != 0, c.audio);
        EXPECT_EQ(pane->GetMediaVideoPage()->IsWindowVisible() != 0, c.video);
    }
    // The file tab chosen last stays preferred: the read-only file has no
    // catalog tab, the picture after it opens on the file tab again.
    Select({photos + "/locked.txt"});
    EXPECT_EQ(pane->GetCurrentTab(), Tab::kTabFile);
    pane->GetTabStrip()->SelectAndNotify(Tab::kTabFile);
    Select({photos + "/p0.jpg"});
    // The picture has the catalog tab first in its strip, so landing on the file tab shows that
    // the preference decides and not the order of the tabs.
    EXPECT_EQ(pane->GetCurrentTab(), Tab::kTabFile);
    EXPECT_EQ(pane->GetPreferredTab(), Tab::kTabFile);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(pane->GetSafeHwnd()),
                                   std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/file-tab.png"));
}

TEST_F(TheFileTab, namesTheSelectionItsFolderItsTypeAndItsSize)
{
    for (const char* name : {"a.jpg", "b.jpg"})
        Picture(name, "-size 64x48 gradient:red-blue");
    Put(photos + "/notes.txt", "twelve bytes");
    fs::create_directories(photos + "/sub");
    Picture("sub/c.jpg", "-size 20x20 xc:blue");
    Open({"a", "b"});
    const std::string folderShown = N(Entry(photos)->GetDisplayPath().GetText());
    // Taken from the entry because the type's name depends on the system. It must not be empty, or
    // the comparisons below could pass on a blank field.
    const std::string jpegType = N(Entry(photos + "/a.jpg")->GetTypeName().GetText());
    ASSERT_FALSE(jpegType.empty());
    // Text 740 takes the number of files, then of folders: "a.jpg", "b.jpg" and "sub" give 2 and
    // 1. The location expects text 741 with the folder when the entries share one and 742 when
    // they do not; the type uses 743 and 744 in the same way.
    struct Case
    {
        const char* what;
        std::vector<std::string> names;
        std::string name, location, type;
    } cases[] = {
        {"one picture", {"a.jpg"}, "a.jpg", folderShown, jpegType},
        {"two pictures of a folder", {"a.jpg", "b.jpg"}, Formatted(740, 2, 0), Text(741) + folderShown,
         Text(743) + jpegType},
        {"a picture and a text", {"a.jpg", "notes.txt"}, Formatted(740, 2, 0), Text(741) + folderShown, Text(744)},
        {"pictures of two folders", {"a.jpg", "sub/c.jpg"}, Formatted(740, 2, 0), Text(742), Text(743) + jpegType},
        {"two files and a folder", {"a.jpg", "b.jpg", "sub"}, Formatted(740, 2, 1), Text(741) + folderShown,
         Text(744)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> paths;
        LONGLONG files = 0;
        for (const std::string& n : c.names)
        {
            paths.push_back(photos + "/" + n);
            // A folder adds nothing here, so for the row with "sub" this sum lacks sub/c.jpg. That
            // row has three names, and the size check below is made for fewer than three.
            if (fs::is_regular_file(paths.back()))
                files += Size(paths.back());
        }
        Select(paths);
        ChooseFileTab();
        EXPECT_EQ(FileText(CPropsFileDlg::kName), c.name);
        EXPECT_EQ(FileText(CPropsFileDlg::kLocation), c.location);
        EXPECT_EQ(FileText(CPropsFileDlg::kType), c.type);
        // The walk's total replaces the first sum; files alone sum the same.
        if (c.names.size() < 3)
            EXPECT_EQ(FileText(CPropsFileDlg::kSize), ByteSize(files));
    }
    // One entry shows its times; several show none.
    Select({photos + "/a.jpg"});
    EXPECT_NE(FileText(CPropsFileDlg::kModified), "---");
    EXPECT_NE(FileText(CPropsFileDlg::kModified), "");
    Select({photos + "/a.jpg", photos + "/b.jpg"});
    EXPECT_EQ(FileText(CPropsFileDlg::kModified), "---");
    // The folder link shows the first entry's folder in the frame.
    Select({photos + "/sub/c.jpg"});
    ASSERT_TRUE(win::test::input::MouseClick(::GetDlgItem(pane->GetFilePage()->GetSafeHwnd(), CPropsFileDlg::kLocation),
                                             POINT{4, 4}));
    win::test::PumpUntilIdle();
    ASSERT_EQ(host->browsed.size(), 1u);
    // Both paths are normalised as text, so a doubled slash or a "." inside one of them does not
    // count as a difference.
    EXPECT_EQ(fs::path(host->browsed[0]).lexically_normal(), fs::path(photos + "/sub").lexically_normal());
}

TEST_F(TheFileTab, showsDisagreeingAttributesAsThreeStateBoxesAndWritesAClickToEveryFile)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Picture(name, "-size 16x16 xc:green");
    Open({"a", "b", "c"});
    // One hidden file among three makes the files disagree about hidden while they still agree
    // about read-only, so one box should be three-state and the other plain.
    ASSERT_TRUE(SetFileAttributesW(W(photos + "/b.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::vector<std::string> three = {photos + "/a.jpg", photos + "/b.jpg", photos + "/c.jpg"};
    // The attribute was set by path, past the entries, so they are refreshed before the pane reads
    // their state.
    for (const std::string& p : three)
        Entry(p)->RefreshAssetState(TRUE, TRUE);
    Select(three);
    ChooseFileTab();
    BoxState hidden = StateOf(CPropsFileDlg::kHidden);
    EXPECT_TRUE(hidden.threeState);
    EXPECT_EQ(hidden.check, BST_INDETERMINATE);
    EXPECT_TRUE(hidden.enabled);
    BoxState readOnly = StateOf(CPropsFileDlg::kReadOnly);
    EXPECT_FALSE(readOnly.threeState);
    EXPECT_EQ(readOnly.check, BST_UNCHECKED);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(pane->GetSafeHwnd()),
                                   std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/file-page-mixed.png"));

    // A click makes all three hidden (the folder's list names them) and the box plain and checked.
    Click(CPropsFileDlg::kHidden);
    hidden = StateOf(CPropsFileDlg::kHidden);
    EXPECT_FALSE(hidden.threeState);
    EXPECT_EQ(hidden.check, BST_CHECKED);
    const std::string listed = Output("cat '" + photos + "/.hidden'");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        EXPECT_NE(listed.find(name), std::string::npos) << name << " in " << listed;
    // Read-only: the write bits go, as `stat` shows them.
    Click(CPropsFileDlg::kReadOnly);
    EXPECT_EQ(StateOf(CPropsFileDlg::kReadOnly).check, BST_CHECKED);
    // The output of stat ends in a newline; substr keeps the ten mode characters.
    for (const std::string& p : three)
        EXPECT_EQ(Output("stat -c %A '" + p + "'").substr(0, 10), "-r--r--r--") << p;
    Click(CPropsFileDlg::kReadOnly);
    // Looks at the owner's write bit alone, the third character: "-rw-r--r--" gives "w". The bits
    // for group and others are left open, as they can differ after the box is cleared.
    for (const std::string& p : three)
        EXPECT_EQ(Output("stat -c %A '" + p + "'").substr(2, 1), "w") << p;

    // A file gone: both boxes disabled, read-only shown set.
    fs::remove(photos + "/c.jpg");
    // The file was removed behind the entry's back, so the entry is told to look at the disk again
    // before it is selected.
    Entry(photos + "/c.jpg")->Exists(/*recheck=*/TRUE, FALSE);
    Select({photos + "/c.jpg"});
    EXPECT_FALSE(StateOf(CPropsFileDlg::kHidden).enabled);
    EXPECT_FALSE(StateOf(CPropsFileDlg::kReadOnly).enabled);
    EXPECT_EQ(StateOf(CPropsFileDlg::kReadOnly).check, BST_CHECKED);
}

TEST_F(TheFileTab, disablesTheAttributesOfAFileOnAnOpticalVolume)
{
    Picture("p0.jpg", "-size 16x16 xc:green");
    fs::create_directories(photos + "/disc");
    Picture("disc/d.jpg", "-size 16x16 xc:blue");
    // The mount table says an ISO 9660 volume is mounted at disc.
    const std::string table = folder.Path("mountinfo");
    // Both pictures lie in the same real folder tree; the table alone sets them apart. disc/d.jpg
    // falls under "/" as well as under the disc's mount point, so the row expecting disabled boxes
    // needs the deeper mount to win.
    Put(table, "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
               "40 22 11:0 / " + photos + "/disc ro,relatime - iso9660 /dev/sr0 ro\n");
    // Set before Open, so the catalog and the pane are made with the disc already in the table.
    win32::SetMountTableFileForTests(table);
    Open({"p0"});
    struct Case
    {
        const char* what;
        std::string path;
        bool enabled;
    } cases[] = {{"on the disc", photos + "/disc/d.jpg", false}, {"on the disk", photos + "/p0.jpg", true}};
    // The disc comes first, so the second row also shows that the boxes are enabled again after
    // they were disabled.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select({c.path});
        ChooseFileTab();
        EXPECT_EQ(StateOf(CPropsFileDlg::kReadOnly).enabled, c.enabled);
        EXPECT_EQ(StateOf(CPropsFileDlg::kHidden).enabled, c.enabled);
    }
    win32::SetMountTableFileForTests("");
}

TEST_F(TheFileTab, walksSelectedFoldersAsFindSumsThemFollowingNoLinkAndOnlyTheLastOfTwoQuickSelections)
{
    Picture("p0.jpg", "-size 16x16 xc:green");
    const std::string tree = photos + "/tree";
    fs::create_directories(tree + "/sub/deeper");
    // 5G is 5,368,709,120 bytes, past the 4,294,967,295 that 32 bits hold, so a narrow sum would
    // wrap. The file is sparse and takes almost no disk space, yet its full length counts in the
    // total.
    Shell("truncate -s 5G '" + tree + "/sparse.bin'");
    Put(tree + "/sub/a.txt", std::string(1000, 'a'));
    Put(tree + "/sub/deeper/b.txt", "bbb");
    // The target is read from the folder holding the link, so ".." in sub is the tree itself. A
    // walk that followed it would keep coming back to the same folders.
    fs::create_directory_symlink("..", tree + "/sub/loop");
    // Following this one would count the 5 GB file twice; the tree should sum to 5,368,709,120 +
    // 1000 + 3 = 5,368,710,123 bytes.
    fs::create_symlink(tree + "/sparse.bin", tree + "/sub/big-link");
    const std::string other = photos + "/other";
    fs::create_directories(other);
    Put(other + "/c.txt", std::string(70000, 'c'));
    Open({"p0"});
    ASSERT_GT(FindTotal(tree), 5'000'000'000LL);

    CPropsFileDlg* page = pane->GetFilePage();
    Select({tree});
    ChooseFileTab();
    // Waits for a first report from a single walk. That report need not carry the full total, so
    // the next wait is for the final text.
    ASSERT_TRUE(win::test::PumpUntil([&] { return page->GetSizeReports() > 0 && page->GetWalksStarted() == 1; }, 60000));
    ASSERT_TRUE(win::test::PumpUntil([&] { return N(page->GetSizeText().GetString()) == ByteSize(FindTotal(tree)); },
                                     60000))
        << N(page->GetSizeText().GetString()) << " against " << ByteSize(FindTotal(tree));
    EXPECT_EQ(FileText(CPropsFileDlg::kSize), ByteSize(FindTotal(tree)));

    // Two selections within the quiet second: one walk, of the second.
    const int walks = page->GetWalksStarted();
    Select({tree});
    // Must reach the pane before the quiet second after the first selection is over, so nothing
    // slow belongs between these two calls.
    Select({other, photos + "/p0.jpg"});
    const LONGLONG expected = FindTotal(other) + Size(photos + "/p0.jpg");
    ASSERT_TRUE(win::test::PumpUntil([&] { return page->GetWalksStarted() > walks; }, 60000));
    ASSERT_TRUE(win::test::PumpUntil([&] { return N(page->GetSizeText().GetString()) == ByteSize(expected); }, 60000))
        << N(page->GetSizeText().GetString());
    // Checked after the final text has arrived. A walk of its own for the first selection would
    // make the count walks + 2.
    EXPECT_EQ(page->GetWalksStarted(), walks + 1);
}

TEST_F(TheFileTab, showsAPicturesResolutionDepthPagesAndSizeInMemory)
{
    // Its 144 by 72 pixels at 72 per inch print as 2.0 by 1.0 inches. The next picture has 600 by
    // 144 pixels at 300 by 72 per inch, which gives 2.0 by 2.0 and shows the two directions
    // divided separately.
    Picture("dpi72.jpg", "-size 144x72 xc:red");
    Shell("exiftool -q -overwrite_original -XResolution=72 -YResolution=72 -ResolutionUnit=inches '" + photos +
        "/dpi72.jpg'");
    Picture("dpi300x72.jpg", "-size 600x144 xc:red");
    Shell("exiftool -q -overwrite_original -XResolution=300 -YResolution=72 -ResolutionUnit=inches '" + photos +
        "/dpi300x72.jpg'");
    // Stripped and without units, so the file names no resolution and both the resolution and the
    // print size are expected as text 860.
    Picture("plain.png", "-size 50x40 xc:blue -strip -units Undefined");
    Picture("mono.bmp", "-size 32x32 pattern:checkerboard -monochrome -type palette -define bmp:format=bmp3");
    // Two pages of 100 by 100 pixels at 3 bytes each: 30,000 bytes a page, and the 60,000 expected
    // below counts both.
    Picture("pages.tif", "-size 100x100 xc:red xc:blue -depth 8 -type TrueColor");
    // 1-bit pictures as netpbm writes them: black and white, and red and blue.
    Shell("pbmmake -g 32 16 | pnmtopng > '" + photos + "/bilevel.png'");
    Shell("pbmmake -g 32 16 | pnmtotiff > '" + photos + "/bilevel.tif'");
    // The same 1-bit layout with red and blue for its two colours, so the depth text has to depend
    // on the palette and not on the bit count alone.
    Shell("pbmmake -g 32 16 | ppmchange black red white blue | pnmtopng > '" + photos + "/colours.png'");
    // Confirms that the tools really wrote 1-bit files; with a deeper file the depth and memory
    // rows below would be testing something else.
    for (const char* png : {"/bilevel.png", "/colours.png"})
        ASSERT_EQ(Output("exiftool -s3 -BitDepth '" + photos + png + "'"), "1\n") << png;
    ASSERT_EQ(Output("exiftool -s3 -BitsPerSample '" + photos + "/bilevel.tif'"), "1\n");
    Open({"dpi72", "dpi300x72"});
    ASSERT_EQ(Output("exiftool -s3 -XResolution -YResolution '" + photos + "/dpi300x72.jpg'"), "300\n72\n");
    // An empty resolution, depth or memory means that the row does not check it; the print size is
    // checked together with the resolution. Pages and profile are checked in each row. At 1 bit a
    // pixel, 32 by 16 pixels take 32 * 16 / 8 = 64 bytes.
    struct Case
    {
        const char* name;
        std::string resolution, printSize, depth, pages, memory;
    } cases[] = {
        {"dpi72.jpg", Formatted(69, 72), Formatted(55, 2.0, 1.0), Formatted(746, 24), Formatted(747, 1),
         ByteSize(144 * 72 * 3)},
        {"dpi300x72.jpg", Formatted(84, 300, 72), Formatted(55, 2.0, 2.0), Formatted(746, 24), Formatted(747, 1),
         ByteSize(600 * 144 * 3)},
        {"plain.png", Text(860), Text(860), "", Formatted(747, 1), ""},
        // 1 bit: black and white, or a plain depth for colours.
        {"mono.bmp", "", "", Text(1059), Formatted(747, 1), ByteSize(32 * 32 / 8)},
        {"bilevel.png", "", "", Text(1059), Formatted(747, 1), ByteSize(32 * 16 / 8)},
        {"bilevel.tif", "", "", Text(1059), Formatted(747, 1), ByteSize(32 * 16 / 8)},
        {"colours.png", "", "", Formatted(746, 1), Formatted(747, 1), ByteSize(32 * 16 / 8)},
        {"pages.tif", "", "", Formatted(746, 24), Formatted(747, 2), ByteSize(60000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Select({photos + "/" + c.name});
        ChooseFileTab();
        ASSERT_TRUE(pane->GetImagePage()->IsWindowVisible());
        if (!c.resolution.empty())
        {
            EXPECT_EQ(ImageText(CPropsImageDlg::kResolution), c.resolution);
            EXPECT_EQ(ImageText(CPropsImageDlg::kPrintSize), c.printSize);
        }
        if (!c.depth.empty())
            EXPECT_EQ(ImageText(CPropsImageDlg::kDepth), c.depth);
        EXPECT_EQ(ImageText(CPropsImageDlg::kPages), c.pages);
        if (!c.memory.empty())
            EXPECT_EQ(ImageText(CPropsImageDlg::kMemorySize), c.memory);
        EXPECT_EQ(ImageText(CPropsImageDlg::kProfile), Text(860));
    }
    // Two pictures: no picture page, its texts empty.
    Select({photos + "/dpi72.jpg", photos + "/dpi300x72.jpg"});
    EXPECT_FALSE(pane->GetImagePage()->IsWindowVisible());
    EXPECT_EQ(ImageText(CPropsImageDlg::kDimensions), "");
    EXPECT_EQ(ImageText(CPropsImageDlg::kResolution), "");
}
// The sound page: a picture's ".wav" beside it copied into the page's own
// temporary file and played through the silent sink to exactly ffmpeg's
// samples; a picture without a sound and two pictures show no sound page and
// leave no copy; the page's file goes with the pane.
TEST_F(TheFileTab, playsTheSoundBesideTheOneSelectedPictureOnItsSoundPage)
{
    Picture("a.jpg", "-size 40x30 xc:red");
    Picture("b.jpg", "-size 40x30 xc:blue");
    // 0.4 seconds at 8000 samples a second give the 3200 samples asserted below.
    Shell("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.4 -acodec pcm_s16le '" +
          photos + "/a.wav'");
    // od prints signed 16-bit numbers without addresses. The -v matters: without it repeated lines
    // shrink to "*", and reading the numbers would stop there.
    const std::string raw = Output("ffmpeg -v error -i '" + photos + "/a.wav' -f s16le - | od -An -v -td2");
    std::vector<std::int16_t> expected;
    for (std::istringstream in(raw); in;)
    {
        int v = 0;
        // The read after the last number fails, and the test on it keeps a stray 0 from being
        // appended.
        if (in >> v)
            expected.push_back(std::int16_t(v));
    }
    ASSERT_EQ(expected.size(), 3200u);
    std::vector<std::int16_t> heard;
    // The sink gets the sound in blocks and appends each one to heard, which must therefore live
    // until the old sink is put back at the end of the test.
    const media::SampleSink before = media::SetSampleSink(
        [&](const media::AudioFormat&, const std::int16_t* samples, std::size_t count) { heard.insert(heard.end(), samples, samples + count); });
    Open({"a", "b"});
    CPropsAudioDlg* page = pane->GetAudioPage();
    ASSERT_NE(page, nullptr);
    // Asked for before anything is selected. The page keeps this one path, so it can be checked
    // later for a copy that appears, goes and comes back.
    const std::string copy = N(page->GetSoundFile());
    EXPECT_EQ(fs::path(copy).filename().string().rfind("LumioAudio", 0), 0u) << copy;

    Select({photos + "/a.jpg"});
    ChooseFileTab();
    ASSERT_TRUE(page->IsWindowVisible());
    ASSERT_TRUE(page->HasSound());
    // cmp prints nothing and succeeds when the files match byte for byte, so "same" alone is the
    // expected output.
    EXPECT_EQ(Output("cmp '" + copy + "' '" + photos + "/a.wav' && echo same"), "same\n");
    EXPECT_EQ(TextOf(page, CPropsAudioDlg::kTime), "00:00.0 / 00:00.4");
    const HWND play = ::GetDlgItem(page->GetSafeHwnd(), CPropsAudioDlg::kPlay);
    ASSERT_TRUE(win::test::input::MouseClick(play, POINT{10, 8}));
    ASSERT_TRUE(win::test::PumpUntil([&] { return page->IsPlaying(); }, 60000));
    // The page refreshed while it plays (its folder listed again): the sound goes on.
    page->UpdateFromSelection();
    EXPECT_TRUE(page->IsPlaying());
    ASSERT_TRUE(win::test::PumpUntil([&] { return !page->IsPlaying(); }, 60000));
    // Compares every sample, so a sound started again by the refresh would fail here too, with
    // more than the 3200 expected.
    EXPECT_TRUE(heard == expected) << heard.size();
    const std::string png = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
    fs::create_directories(png);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(pane->GetSafeHwnd()), png + "/sound-page.png"));

    // The first selection has no .wav beside it; the second includes a.jpg, which has one, but is
    // two pictures. Both must remove the copy left by the selection before.
    for (const std::vector<std::string>& selection :
         {std::vector<std::string>{photos + "/b.jpg"}, std::vector<std::string>{photos + "/a.jpg", photos + "/b.jpg"}})
    {
        SCOPED_TRACE(selection.size());
        Select(selection);
        EXPECT_FALSE(page->IsWindowVisible());
        EXPECT_FALSE(page->HasSound());
        EXPECT_FALSE(fs::exists(copy));
    }
    Select({photos + "/a.jpg"});
    EXPECT_TRUE(fs::exists(copy));
    // Destroys the sound page with the pane, so the page pointer must not be used after this.
    // TearDown's own reset then finds nothing to do.
    pane.reset();
    EXPECT_FALSE(fs::exists(copy)) << "the page's file goes with it";
    // The sink is shared by the process and its lambda refers to a local vector, so the old one
    // returns before the test ends.
    media::SetSampleSink(before);
}

} // namespace file_page_test
