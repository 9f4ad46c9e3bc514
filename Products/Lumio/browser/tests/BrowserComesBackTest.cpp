// The browse mode's frame in this process, offscreen, over "pics" (a.jpg,
// b.jpg and the folder "Trip" holding c.jpg), and its group's record of the
// view: the browser gives way to a viewer stand-in that shows a picture (or
// none), then comes back in the mode it was captured in or in another, and
// shows what the record says: the viewer's picture selected where the list
// shows it, its folder when the list does not, the user's several pictures
// kept, nothing moved for an empty entry.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/CrossModeViewState.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <algorithm>

namespace browser_comes_back_test
{
using namespace shelltest;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// The viewer as the record asks it: the picture it shows last.
class StandInViewer : public Viewer
{
public:
    explicit StandInViewer(COptions* options) : Viewer(options) {}
    DirEntryRefCountPtr GetCurrentEntry() override { return shown; }
    DirEntryRefCountPtr shown;
};

class BrowserComesBack : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        InstallFolderListView();
        app = std::make_unique<CLumioApp>();
        fs::create_directories(Path("pics/Trip"));
        fs::copy_file(std::string(kSamples) + "f1-exif.jpg", Path("pics/a.jpg"));
        fs::copy_file(std::string(kSamples) + "f2-exif.jpg", Path("pics/b.jpg"));
        fs::copy_file(std::string(kSamples) + "has-lens-info.jpg", Path("pics/Trip/c.jpg"));
    }
    void TearDown() override
    {
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    static std::string Names(const CDirRefTable& entries)
    {
        std::vector<std::string> names;
        for (int i = 0; i < entries.GetCount(); ++i)
            names.push_back(fs::path(N(entries.GetAt(i)->GetPath(/*followShortcut=*/FALSE).GetText())).filename());
        std::sort(names.begin(), names.end());
        std::string all;
        for (const std::string& name : names)
            all += (all.empty() ? "" : " ") + name;
        return all;
    }
    DirEntryRefCountPtr Entry(CBrowserFrame& frame, const std::string& name)
    {
        return frame.GetFolderView()->GetShownFolder()->GetDataManager()->GetDirEntry(W(Path(name)).c_str());
    }
};

TEST_F(BrowserComesBack, showsWhatTheRecordSaysOfTheViewersLastPicture)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> selected; // in the list before the viewer shows
        const char* viewerShows;           // null: no picture
        int backInMode;                    // captured in mode 0
        const char* folder;                // the browser's folder after
        const char* selection;             // the list's selection after
    };
    const Case cases[] = {
        {"same mode, the viewer's picture listed", {"pics/a.jpg"}, "pics/b.jpg", 0, "pics", "b.jpg"},
        {"same mode, several chosen by the user", {"pics/a.jpg", "pics/b.jpg"}, "pics/b.jpg", 0, "pics",
         "a.jpg b.jpg"},
        {"same mode, a picture of another folder", {"pics/a.jpg"}, "pics/Trip/c.jpg", 0, "Trip", "c.jpg"},
        {"same mode, an empty entry", {"pics/a.jpg"}, nullptr, 0, "pics", "a.jpg"},
        {"another mode, the viewer's picture listed", {"pics/a.jpg"}, "pics/b.jpg", 1, "pics", "b.jpg"},
        {"another mode, a picture of another folder", {"pics/b.jpg"}, "pics/Trip/c.jpg", 1, "Trip", "c.jpg"},
    };
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto frame = std::make_unique<CBrowserFrame>(&store);
        ASSERT_TRUE(frame->Create());
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        MoveWindow(frame->GetSafeHwnd(), 0, 0, 1000, 700, TRUE);
        frame->Navigate(W(Path("pics")));
        IBrowserFolderView* view = frame->GetFolderView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(win::test::PumpUntil([&] { return Names(view->GetShownEntries()) == "Trip a.jpg b.jpg"; }))
            << Names(view->GetShownEntries());
        CDirRefTable chosen;
        for (const std::string& name : c.selected)
            chosen.Add(Entry(*frame, name));
        view->SelectEntries(chosen, chosen.GetAt(0));
        ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetSelectedEntries().GetCount() == chosen.GetCount(); }));

        CrossModeViewState record;
        record.SetTarget(TRUE, {});
        record.CaptureBrowser(frame.get(), /*captureMode=*/0);
        StandInViewer viewer(&store);
        if (c.viewerShows)
            viewer.shown = Entry(*frame, c.viewerShows);
        record.SetTarget(FALSE, {});
        record.RecordViewerEntry(&viewer, /*mode=*/0, /*rebase=*/FALSE);
        record.ApplyToBrowser(frame.get(), c.backInMode);

        EXPECT_TRUE(win::test::PumpUntil([&] {
            return fs::path(N(frame->GetCurrentFolder())).filename() == c.folder &&
                   Names(view->GetSelectedEntries()) == c.selection;
        })) << N(frame->GetCurrentFolder()) << ": " << Names(view->GetSelectedEntries());
        EXPECT_EQ(record.GetFlags(), 0u) << "the record is empty once applied";
        DestroyWindow(frame->GetSafeHwnd());
    }
}
} // namespace browser_comes_back_test
