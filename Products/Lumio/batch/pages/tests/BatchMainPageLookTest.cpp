// The main page as the user meets it on a large screen (1920 x 1400, the
// wizard at its own size) and on a low one (a work area 649 pixels high:
// compact pages without the header strip), with an operation chosen, and its
// files tab reached by a click on the tab: the batch's pictures in place of
// the operations, the operation's page and caption hidden, all back after a
// click on the operations tab. Renders into build/test-artifacts/
// batch-wizard-default.png, -compact.png and -files.png.
#include "PagesTestSupport.h"

#include "Platform/windows/Monitor.h"

#include <fstream>

namespace batch_main_page_look_test
{
using namespace pagestest;

// Fixes the screen before the GUI starts, skips the test when a different screen is in place, and
// clears the work area afterwards. The helpers reach the tab control through Page(), so they need
// a wizard that is up.
class TheMainPage : public PagesTest
{
protected:
    // Before the fixture: the GUI on a large screen of its own.
    static void SetUpTestSuite()
    {
        const std::string screens = std::string(LUMIO_BINARY_DIR) + "/batch-main-page-screens.json";
        std::ofstream out(screens);
        out << R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1920, "height": 1400, "logicalDpi": 96,)"
            << R"( "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        // Flushes the JSON to disk before InitGui below. Left to the destructor, the text could
        // still sit in the stream's buffer while Qt looks for its screens.
        out.close();
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
        // Must follow setenv: Qt picks its platform plugin and arguments once, when the
        // application object is made.
        win::test::InitGui();
    }
    void SetUp() override
    {
        PagesTest::SetUp();
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTOPRIMARY), &info);
        // Compares the full monitor bounds, not the work area, so a reduced work area doesn't
        // cause a skip.
        if (info.rcMonitor.right - info.rcMonitor.left != 1920)
            GTEST_SKIP() << "this process's GUI was made on another screen; ctest runs the suite in a process of its own";
    }
    // GoogleTest calls this even after a skip in SetUp or a failed ASSERT in the body, so the 649
    // pixel work area of the last pass isn't left to a later test.
    void TearDown() override
    {
        win::test::SetMonitorWorkArea(0, nullptr);
        PagesTest::TearDown();
    }
    // Goes through mouse input because selecting a tab with SetCurSel sends no TCN_SELCHANGE to
    // the parent. GetItemRect answers in the tab control's client coordinates, hence the
    // conversion to a screen point.
    void ClickTab(int tab)
    {
        CTabCtrl* tabs = static_cast<CTabCtrl*>(Page().GetDlgItem(CBatchProcessMainPage::kTabs));
        CRect item;
        tabs->GetItemRect(tab, &item);
        win::test::Click(win::test::ScreenPoint(tabs->GetSafeHwnd(), item.CenterPoint().x, item.CenterPoint().y));
    }
    // The caption is looked up as a child of the tab control, not of the page. A caption that
    // doesn't exist counts as hidden.
    bool CaptionShown()
    {
        CWnd* caption = Page().GetDlgItem(CBatchProcessMainPage::kTabs)->GetDlgItem(CBatchProcessMainPage::kOperationCaption);
        return caption && caption->IsWindowVisible();
    }
};

TEST_F(TheMainPage, showsItsFilesTabInPlaceOfTheOperationsAndItsCompactPagesWithoutTheHeader)
{
    struct Case
    {
        // Height of the work area only; the monitor itself stays 1400 high in both passes.
        int height;
        bool compact;
        const char* look;
    };
    for (const Case c : {Case{1400, false, "batch-wizard-default.png"}, Case{649, true, "batch-wizard-compact.png"}})
    {
        SCOPED_TRACE(c.height);
        const RECT work{0, 0, 1920, c.height};
        win::test::SetMonitorWorkArea(0, &work);
        CDirRefTable files = Entries({Camera("f1-exif.jpg", "pics/one.jpg"), Camera("f6-exif.jpg", "pics/six.jpg")});
        scriptLetsInputThrough = true;
        bool headerShown = !c.compact, zoomed = true;
        // These flags start at the value the expectations reject, so a step that never ran shows
        // up as a failure.
        bool listOnFiles = true, pageOnFiles = true, captionOnFiles = true;
        bool listBack = false, pageBack = false, captionBack = false, filesBack = true;
        int filesListed = 0;
        CRect fileListRect, display;
        // Steps that act alternate with steps that only report whether the state needed next has
        // been reached. Window states are stored in locals while the wizard is showing and checked
        // after Run.
        ASSERT_TRUE(Run(files,
                        {[&] {
                             Choose(kBatchVignette);
                             return true;
                         },
                         [&] { return Settled(); },
                         [&] {
                             headerShown =
                                 ::IsWindowVisible(::GetDlgItem(wizard->GetSafeHwnd(), IDC_PROPSHEET_HEADER_TITLE)) != 0;
                             zoomed = ::IsZoomed(wizard->GetSafeHwnd()) != FALSE;
                             SaveLook(c.look);
                             ClickTab(1);
                             return true;
                         },
                         [&] { return Page().GetFileList()->IsWindowVisible() != FALSE; },
                         [&] {
                             listOnFiles = Page().GetOperationList().IsWindowVisible() != FALSE;
                             pageOnFiles = Page().GetPage(kBatchVignette)->IsWindowVisible() != FALSE;
                             captionOnFiles = CaptionShown();
                             filesListed = Page().GetFileList()->GetFileCount();
                             Page().GetFileList()->GetWindowRect(&fileListRect);
                             CWnd* tabs = Page().GetDlgItem(CBatchProcessMainPage::kTabs);
                             tabs->GetWindowRect(&display);
                             // With FALSE, AdjustRect shrinks the control's window rectangle to
                             // the area below its tabs. Both rectangles are in screen coordinates
                             // and can be compared directly.
                             static_cast<CTabCtrl*>(tabs)->AdjustRect(FALSE, &display);
                             // Both passes come through here with the same file name, so only the
                             // large one saves it.
                             if (!c.compact)
                                 SaveLook("batch-wizard-files.png");
                             ClickTab(0);
                             return true;
                         },
                         [&] { return Page().GetOperationList().IsWindowVisible() != FALSE; },
                         [&] {
                             // The step before has already tested the list's visibility, so
                             // getting here is the proof.
                             listBack = true;
                             pageBack = Page().GetPage(kBatchVignette)->IsWindowVisible() != FALSE;
                             captionBack = CaptionShown();
                             filesBack = Page().GetFileList()->IsWindowVisible() != FALSE;
                             return true;
                         }}));
        EXPECT_EQ(wizard->IsCompact(), c.compact);
        EXPECT_EQ(headerShown, !c.compact);
        EXPECT_FALSE(zoomed) << "the screen holds the wizard at its own size";
        EXPECT_FALSE(listOnFiles);
        EXPECT_FALSE(pageOnFiles);
        EXPECT_FALSE(captionOnFiles);
        EXPECT_EQ(filesListed, 2);
        CRect inside;
        // The intersection equals the list's rectangle only if no edge sticks out: a list spanning
        // 10 to 110 in a display of 0 to 100 gives 10 to 100 and fails. An empty intersection
        // makes IntersectRect return zero and fails too.
        EXPECT_TRUE(inside.IntersectRect(&fileListRect, &display) && inside == fileListRect)
            << "the file list lies in the tab's display area";
        EXPECT_TRUE(listBack);
        EXPECT_TRUE(pageBack);
        EXPECT_TRUE(captionBack);
        EXPECT_FALSE(filesBack);
    }
}
} // namespace batch_main_page_look_test
