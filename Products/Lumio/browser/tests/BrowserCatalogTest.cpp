// The browse mode's check of a folder for new files on real folders:
// CompareFolderListing as a table (a file added, one gone, a name that
// differs from another only in letter case counted as a file of its own, a
// known entry of a sub-folder left out when only what went is asked for, a
// folder that cannot be listed); CheckFolderForNewFiles through a frame,
// which new entries take the selection (a picture does; with an XMP
// sidecar or a kept-originals folder among them the selection stays; with
// "AutoSelectNewFiles" off it stays) and what went leaves the list; the
// long catalog commands (Optimise, Import Descriptions) refused while a
// second frame shows, and otherwise ending with the maintenance flag
// cleared and the folders shown watched afresh.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserCatalogCommands.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace browser_catalog_test
{
using namespace shelltest;

constexpr WPARAM kCheckForNewFiles = 2398;
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

std::string NameOf(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    const std::string full = N(path.GetText() ? path.GetText() : u"");
    return full.substr(full.find_last_of('/') + 1);
}
// The names of a table, sorted, each followed by a blank.
std::string Names(const CDirRefTable& entries)
{
    std::vector<std::string> names;
    for (int i = 0; i < entries.GetCount(); ++i)
        names.push_back(NameOf(entries.GetAt(i)));
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names)
        all += n + " ";
    return all;
}

class BrowserCatalog : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        CreateDIBFactory();
        data.Initialize();
    }
    void Picture(const std::string& path, const char* sample = "f1-exif.jpg")
    {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(kSamples + sample, path);
    }
    CDataManager data{u"", 0};
};

TEST_F(BrowserCatalog, comparesAFolderWithWhatIsKnownOfItByPathAndLetterCase)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> before;  // files made before the known listing
        std::vector<std::string> then;    // files made afterwards
        std::vector<std::string> gone;    // files deleted afterwards
        bool removedOnly;
        std::string added, removed;
    };
    const Case cases[] = {
        {"a file added", {"a.jpg"}, {"b.jpg"}, {}, false, "b.jpg ", ""},
        {"a file gone", {"a.jpg", "b.jpg"}, {}, {"b.jpg"}, false, "", "b.jpg "},
        {"another letter case", {"a.jpg"}, {"A.jpg"}, {}, false, "A.jpg ", ""},
        {"both at once", {"a.jpg", "c.jpg"}, {"B.jpg"}, {"c.jpg"}, false, "B.jpg ", "c.jpg "},
        {"what went only", {"a.jpg", "b.jpg"}, {"n.jpg"}, {"b.jpg"}, true, "", "b.jpg "},
        {"a sidecar and a folder", {"a.jpg"}, {"a.xmp", "sub/x.jpg"}, {}, false, "a.xmp sub ", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = Path(std::string("cmp-") + std::to_string(&c - cases));
        fs::create_directories(folder);
        for (const std::string& f : c.before)
            Picture(folder + "/" + f);
        const DirEntryRefCountPtr entry = data.GetDirEntry(W(folder).c_str());
        ASSERT_FALSE(entry.IsNull());
        CDirRefTable known, none, ignored;
        ASSERT_TRUE(CompareFolderListing(entry, none, known, ignored, false));
        ASSERT_EQ(known.GetCount(), int(c.before.size()));
        // A known entry of a sub-folder: only what lies directly inside counts for "what went only".
        if (c.removedOnly)
        {
            Picture(folder + "/deep/d.jpg");
            known.Add(data.GetDirEntry(W(folder + "/deep/d.jpg").c_str()));
        }
        for (const std::string& f : c.then)
            f.back() == 'p' && f.find(".xmp") != std::string::npos
                ? (void)std::ofstream(folder + "/" + f).put('x')
                : Picture(folder + "/" + f);
        for (const std::string& f : c.gone)
            fs::remove(folder + "/" + f);
        CDirRefTable added, removed;
        ASSERT_TRUE(CompareFolderListing(entry, known, added, removed, c.removedOnly));
        std::string expectedAdded = c.added;
        if (c.removedOnly)
            expectedAdded = "";
        EXPECT_EQ(Names(added), expectedAdded);
        EXPECT_EQ(Names(removed), c.removed);
    }
    // A folder that cannot be listed reports nothing.
    const std::string gone = Path("gone");
    fs::create_directories(gone);
    const DirEntryRefCountPtr entry = data.GetDirEntry(W(gone).c_str());
    fs::remove(gone);
    CDirRefTable known, added, removed;
    known.Add(entry);
    EXPECT_FALSE(CompareFolderListing(entry, known, added, removed, false));
    EXPECT_EQ(added.GetCount() + removed.GetCount(), 0);
}

// What the list selects after new files came, as a table: each case starts
// from the list showing a.jpg and b.jpg with a.jpg selected.
TEST_F(BrowserCatalog, letsNewPicturesTakeTheSelectionButNotBesideSidecarsOrOriginals)
{
    InstallFolderListView();
    auto app = std::make_unique<CLumioApp>();
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    // No watch: the check alone lists again.
    store.GetFileListOptions().Lock()->autoRefresh = 0;
    struct Case
    {
        const char* name;
        std::vector<std::string> then;
        std::vector<std::string> gone;
        int autoSelect; // "AutoSelectNewFiles"
        std::string shown, selected, journal;
    };
    const Case cases[] = {
        {"a picture", {"c.jpg"}, {}, 1, "a.jpg b.jpg c.jpg ", "c.jpg ", ": 1 new, 0 gone, selected"},
        {"another letter case", {"A.jpg"}, {}, 1, "A.jpg a.jpg b.jpg ", "A.jpg ", ": 1 new, 0 gone, selected"},
        {"with its sidecar", {"c.jpg", "c.xmp"}, {}, 1, "a.jpg b.jpg c.jpg ", "a.jpg ", ": 1 new, 0 gone"},
        {"with kept originals", {"c.jpg", "[Originals]/a.jpg"}, {}, 1, "[Originals] a.jpg b.jpg c.jpg ", "a.jpg ",
         ": 2 new, 0 gone"},
        {"the option off", {"c.jpg"}, {}, 0, "a.jpg b.jpg c.jpg ", "a.jpg ", ": 1 new, 0 gone"},
        {"one gone", {}, {"b.jpg"}, 1, "a.jpg ", "a.jpg ", ": 0 new, 1 gone"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = Path(std::string("check-") + std::to_string(&c - cases));
        Picture(folder + "/a.jpg");
        Picture(folder + "/b.jpg", "f2-exif.jpg");
        store.GetFileListOptions().Lock()->autoSelectNewFiles = c.autoSelect;
        auto frame = std::make_unique<CBrowserFrame>(&store);
        ASSERT_TRUE(frame->Create());
        frame->Navigate(W(folder));
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 2;
        }));
        frame->GetFolderView()->SelectPath(W(folder + "/a.jpg"));
        ASSERT_TRUE(win::test::PumpUntil([&] { return Names(frame->GetFolderView()->GetSelectedEntries()) == "a.jpg "; }));
        for (const std::string& f : c.then)
            f.find(".xmp") != std::string::npos ? (void)std::ofstream(folder + "/" + f).put('x')
                                                : Picture(folder + "/" + f);
        for (const std::string& f : c.gone)
            fs::remove(folder + "/" + f);
        TakeFrameJournal();
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, kCheckForNewFiles, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(Names(frame->GetFolderView()->GetShownEntries()), c.shown);
        EXPECT_EQ(Names(frame->GetFolderView()->GetSelectedEntries()), c.selected);
        std::string journal;
        for (const std::u16string& line : TakeFrameJournal())
            journal += N(line) + "\n";
        EXPECT_NE(journal.find("browser checked " + folder + c.journal + "\n"), std::string::npos) << journal;
        DestroyWindow(frame->GetSafeHwnd());
    }
    SetBrowserFolderViewMaker(nullptr);
}
// Optimise (2057) and Import Descriptions (2400) as a table: with a second
// frame shown each stops at text 1508 before anything (no optimising, no
// file dialog); with one frame Optimise runs and ends with the maintenance
// flag cleared and the folders shown watched afresh: the watch was off
// (emptied while "AutoRefresh" was 0) and the option switched on
// meanwhile, so only the command's finish makes a new file reach the list.
// (Import Descriptions with one frame: the real program's test.)
TEST_F(BrowserCatalog, theLongCommandsRefuseWhileAnotherFrameShowsAndWatchTheFoldersAfresh)
{
    fs::create_directories(Path("other"));
    InstallFolderListView();
    InstallBrowserFrame();
    CLumioApp& app = App();
    // A browser of a group of its own, as File > New Window makes it.
    const auto open = [&](const std::string& folder) {
        auto* frame = dynamic_cast<CBrowserFrame*>(app.CreateBrowser(W(folder), TRUE));
        EXPECT_NE(frame, nullptr);
        return frame;
    };
    const auto close = [&](CBrowserFrame* frame) {
        const HWND window = frame->GetSafeHwnd();
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(window); }));
    };
    struct Case
    {
        const char* name;
        UINT command;
        bool secondFrame;
        bool refused;
        const char* ran; // the journal's line of the command, when it runs
    };
    const Case cases[] = {
        {"optimise, two frames", 2057, true, true, "browser optimise"},
        {"import, two frames", 2400, true, true, nullptr},
        {"optimise, one frame", 2057, false, false, "browser optimise"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = Path(std::string("long-") + std::to_string(&c - cases));
        Picture(folder + "/a.jpg");
        CBrowserFrame* frame = open(folder);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 1;
        }));
        // The watch off, as with "AutoRefresh" 0; the option back on.
        frame->GetOptions()->GetFileListOptions().Lock()->autoRefresh = 0;
        frame->RenewWatchedFolders();
        CBrowserFrame* second = c.secondFrame ? open(Path("other")) : nullptr;
        ASSERT_EQ(app.GetVisibleFrameCount(), c.secondFrame ? 2 : 1);
        frame->GetOptions()->GetFileListOptions().Lock()->autoRefresh = 1;
        std::vector<win::MessageBoxRequest> boxes;
        const auto boxesBefore = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
        int dialogs = 0;
        const auto dialogsBefore = win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest&, win::CommonDialogAnswer&) {
            ++dialogs;
            return false; // Cancel
        });
        TakeFrameJournal();
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, c.command, 0);
        win::test::PumpUntilIdle();
        win::SetCommonDialogAnswerer(dialogsBefore);
        win::SetMessageBoxAnswerer(boxesBefore);
        std::string journal;
        for (const std::u16string& line : TakeFrameJournal())
            journal += N(line) + "\n";
        if (c.refused)
        {
            ASSERT_EQ(boxes.size(), 1u) << journal;
            EXPECT_EQ(N(boxes[0].text), N(LoadAppString(1508).GetString()));
            EXPECT_EQ(N(boxes[0].caption), N(LoadAppString(1034).GetString()));
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
            EXPECT_EQ(dialogs, 0);
            if (c.ran)
                EXPECT_EQ(journal.find(c.ran), std::string::npos) << journal;
        }
        else
        {
            for (const auto& box : boxes)
                EXPECT_NE(N(box.text), N(LoadAppString(1508).GetString()));
            EXPECT_NE(journal.find(c.ran), std::string::npos) << journal;
        }
        EXPECT_FALSE(app.IsMaintenanceInProgress());
        // A picture copied in now reaches the list only through a watch.
        if (!c.refused)
        {
            Picture(folder + "/b.jpg", "f2-exif.jpg");
            EXPECT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 2; }))
                << Names(frame->GetFolderView()->GetShownEntries());
        }
        if (second)
            close(second);
        close(frame);
    }
    SetBrowserMaker(nullptr);
    SetBrowserFolderViewMaker(nullptr);
}
} // namespace browser_catalog_test
