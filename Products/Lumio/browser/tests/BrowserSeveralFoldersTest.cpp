// The browse mode's frame in this process, offscreen, over "pics" with the
// sub-folders "Archive" and "Holiday" (camera JPEGs in each): several folders
// a folder tree chose at once are listed together, kept together by a
// refresh, Back and Forward, and a picture added to the second is listed.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <algorithm>

namespace browser_several_folders_test
{
using namespace shelltest;

// Ends in a slash because file names are appended to it directly.
const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// Builds the same small tree for the test: "pics" holds top.jpg, "Archive" holds harbour.jpg, and
// "Holiday" holds street.jpg and beach.jpg. Each picture has a name of its own, so a listing
// reduced to bare names still tells which folders it came from.
class BrowserSeveralFolders : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        InstallFolderListView();
        app = std::make_unique<CLumioApp>();
        fs::create_directories(Path("pics/Archive"));
        fs::create_directories(Path("pics/Holiday"));
        fs::copy_file(std::string(kSamples) + "f1-exif.jpg", Path("pics/top.jpg"));
        fs::copy_file(std::string(kSamples) + "f2-exif.jpg", Path("pics/Archive/harbour.jpg"));
        fs::copy_file(std::string(kSamples) + "has-lens-info.jpg", Path("pics/Holiday/street.jpg"));
        fs::copy_file(std::string(kSamples) + "geodegrees_as_string.jpg", Path("pics/Holiday/beach.jpg"));
    }
    void TearDown() override
    {
        // Undone before the base class tears down, so that the view maker does not outlast this
        // fixture.
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    // The names the list shows, sorted (the list's own order is its grouping's).
    static std::string Shown(CBrowserFrame& frame)
    {
        std::vector<std::string> names;
        const CDirRefTable shown = frame.GetFolderView()->GetShownEntries();
        for (int i = 0; i < shown.GetCount(); ++i)
            names.push_back(fs::path(N(shown.GetAt(i)->GetPath(/*followShortcut=*/FALSE).GetText())).filename());
        // Compares bytes, so capitals come before small letters: "Archive Holiday beach.jpg", not
        // "Archive beach.jpg Holiday". Expected strings must be written in that order.
        std::sort(names.begin(), names.end());
        std::string all;
        for (const std::string& name : names)
            all += (all.empty() ? "" : " ") + name;
        return all;
    }
    // The last path component of each folder, left in the frame's own order, so that a comparison
    // also checks which folder comes first.
    static std::string Folders(const CBrowserFrame& frame)
    {
        std::string all;
        for (const std::u16string& folder : frame.GetShownFolders())
            all += (all.empty() ? "" : " ") + fs::path(N(folder)).filename().string();
        return all;
    }
    // Looks up the entries for paths relative to the test's root. Order and repeats are passed on
    // as given, which the step with "pics/Archive" twice relies on.
    CDirRefTable Entries(CBrowserFrame& frame, std::initializer_list<const char*> names)
    {
        CDirRefTable table;
        for (const char* name : names)
        {
            // Without a database on the frame the lookup goes through the shown folder's data
            // manager, so a folder must already be shown by then.
            DirEntryRefCountPtr entry = frame.GetDatabase()
                                            ? frame.GetDatabase()->GetDirEntry(W(Path(name)).c_str())
                                            : frame.GetFolderView()->GetShownFolder()->GetDataManager()->GetDirEntry(
                                                  W(Path(name)).c_str());
            // An ASSERT cannot be used in a function that returns a value; a missing entry fails
            // the test but is left out of the table.
            EXPECT_FALSE(entry.IsNull()) << name;
            if (!entry.IsNull())
                table.Add(entry);
        }
        return table;
    }
};

TEST_F(BrowserSeveralFolders, listsTheFoldersChosenTogetherAndKeepsThemTogether)
{
    // Declared before the frame, which holds a pointer to it, so that it is destroyed after the
    // frame.
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    MoveWindow(frame->GetSafeHwnd(), 0, 0, 1000, 700, TRUE);
    frame->Navigate(W(Path("pics")));
    ASSERT_NE(frame->GetFolderView(), nullptr);
    // The steps start from this listing: "back" returns to it, and their entry lookups need the
    // folder shown.
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == "Archive Holiday top.jpg"; })) << Shown(*frame);

    struct Step
    {
        const char* what;
        // Run only when the step's turn comes, so entries are looked up against the frame's state
        // at that moment.
        std::function<void()> act;
        const char* folders; // the browser's folders, the first the one shown
        const char* shown;   // what the list shows
    };
    // The steps share one frame and its history, so their order matters. Back from the pair gives
    // "pics" and Forward the pair again; Back from "Holiday" alone gives all three folders as one
    // stop. With "pics" among the three, its sub-folders are listed beside their own pictures:
    // Archive, Holiday and top.jpg, then beach.jpg and street.jpg, then harbour.jpg, six names in
    // all.
    const Step steps[] = {
        {"both chosen in a tree",
         [&] { frame->BrowseFolders(Entries(*frame, {"pics/Archive", "pics/Holiday"}), /*a=*/0, /*b=*/0); },
         "Archive Holiday", "beach.jpg harbour.jpg street.jpg"},
        {"refreshed", [&] { frame->Rescan(); }, "Archive Holiday", "beach.jpg harbour.jpg street.jpg"},
        {"back", [&] { frame->GoBack(); }, "pics", "Archive Holiday top.jpg"},
        {"forward", [&] { frame->GoForward(); }, "Archive Holiday", "beach.jpg harbour.jpg street.jpg"},
        {"the same again, once more in the table",
         [&] { frame->BrowseFolders(Entries(*frame, {"pics/Archive", "pics/Holiday", "pics/Archive"}), 0, 0); },
         "Archive Holiday", "beach.jpg harbour.jpg street.jpg"},
        {"three, the parent among them",
         [&] { frame->BrowseFolders(Entries(*frame, {"pics/Holiday", "pics", "pics/Archive"}), 0, 0); },
         "Holiday pics Archive", "Archive Holiday beach.jpg harbour.jpg street.jpg top.jpg"},
        {"one of them alone", [&] { frame->BrowseFolders(Entries(*frame, {"pics/Holiday"}), 0, 0); }, "Holiday",
         "beach.jpg street.jpg"},
        {"back to the three", [&] { frame->GoBack(); }, "Holiday pics Archive",
         "Archive Holiday beach.jpg harbour.jpg street.jpg top.jpg"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        // The message is built after the wait ends, so a failure prints the listing as it finally
        // stood.
        EXPECT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == step.shown; })) << Shown(*frame);
        EXPECT_EQ(Folders(*frame), step.folders);
    }

    // A picture copied into the last of the three is listed with the others.
    fs::copy_file(std::string(kSamples) + "f1-exif.jpg", Path("pics/Archive/new.jpg"));
    // The last step left the three folders shown, with "Archive" third. The frame is told of the
    // new file directly, the containing folder first and then the table of added entries, and the
    // other folders' names must stay listed.
    frame->EntriesAdded(Entries(*frame, {"pics/Archive"}).GetAt(0), Entries(*frame, {"pics/Archive/new.jpg"}), 0);
    EXPECT_TRUE(win::test::PumpUntil(
        [&] { return Shown(*frame) == "Archive Holiday beach.jpg harbour.jpg new.jpg street.jpg top.jpg"; }))
        << Shown(*frame);
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace browser_several_folders_test
