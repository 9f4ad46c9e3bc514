// The plug-in view in the viewer: a decoder's own view of a file in place
// of the picture. The decoder is the browse tests' "ID_Clip.lpx"
// (ClipDecoder.h).
#include "ClipDecoder.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/viewer/ViewModeToolbar.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace plug_in_view_test
{
namespace
{
class TheViewerPlugInView : public PlugInViewFixture
{
protected:
    void SetUp() override
    {
        PlugInViewFixture::SetUp();
        TurnOverlaysOff(*store);
        InstallViewerFrame();
    }
    void TearDown() override
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
        SetViewerViewMaker(nullptr);
        PlugInViewFixture::TearDown();
    }
    bool Open(const std::vector<std::string>& paths)
    {
        viewer = std::make_unique<Viewer>(store.get());
        if (!viewer->Create())
            return false;
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
        StringTable table;
        table.SetOwnsItems(1);
        for (const std::string& path : paths)
            table.Add(DupStringW(W(path).c_str()));
        OpenFilesRequest request;
        request.paths = &table;
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(viewer->GetView()); }
    std::unique_ptr<Viewer> viewer;
};
} // namespace

// The viewer shows a clip in its plug-in view where the picture goes,
// hiding the panes that show the picture (histogram, survey); the still
// after it shows as a picture again, with those panes; one hidden before
// stays hidden. Its pane commands are off meanwhile, in the menus and on
// the bottom bar.
TEST_F(TheViewerPlugInView, showsAClipInPlaceOfThePictureAndGivesThePanesBack)
{
    store->GetViewerOptions().Lock()->showHistogram = 1;
    ASSERT_TRUE(Open({clipFile, stillFile}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsPlugInViewShown());
    CPlugInView* plugIn = view->GetPlugInView();
    ASSERT_NE(plugIn, nullptr);
    EXPECT_TRUE(IsWindowVisible(plugIn->GetSafeHwnd()));
    ASSERT_NE(plugIn->GetPlugInWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(view->GetPictureArea()));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewHistogram));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewSurvey));
    EXPECT_EQ(clip.Events().rfind("create:1 1229:1 1029 1025:", 0), 0u) << clip.Events();
    for (const UINT command : {CViewerFrame::kViewHistogram, CViewerFrame::kViewSurvey, CViewerFrame::kZoomIn,
                               CViewerFrame::kSelectTool})
        EXPECT_FALSE(view->GetCommandState(command).enabled) << command;
    // The bottom bar's zoom buttons too.
    ASSERT_TRUE(view->ToolbarShown());
    CLumioToolBar* bar = view->GetToolbar()->GetFirstToolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->CommandToIndex(CViewerFrame::kZoomIn), 0);
    EXPECT_FALSE(bar->IsButtonEnabled(int(CViewerFrame::kZoomIn)));
    // Over the picture's place.
    RECT plugInRect{}, pictureRect{};
    GetWindowRect(plugIn->GetSafeHwnd(), &plugInRect);
    GetWindowRect(view->GetPictureArea(), &pictureRect);
    EXPECT_TRUE(EqualRect(&plugInRect, &pictureRect));
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-plug-in-view.png");
    EXPECT_EQ(win::test::RenderWindow(plugIn->GetPlugInWindow()).At(20, 20), RGB(20, 180, 60));

    // The still: a picture again, the histogram back, the survey still hidden.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    EXPECT_FALSE(view->IsPlugInViewShown());
    EXPECT_FALSE(IsWindowVisible(plugIn->GetSafeHwnd()));
    EXPECT_EQ(plugIn->GetPlugInWindow(), nullptr);
    EXPECT_EQ(clip.Alive(), 0);
    EXPECT_TRUE(IsWindowVisible(view->GetPictureArea()));
    EXPECT_TRUE(view->IsPaneShown(CViewerFrame::kViewHistogram));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewSurvey));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetCache().GetCurrent() != nullptr; }));
    EXPECT_TRUE(view->GetCommandState(CViewerFrame::kViewSurvey).enabled);
    EXPECT_TRUE(bar->IsButtonEnabled(int(CViewerFrame::kZoomIn)));
    EXPECT_EQ(store->GetViewerOptions().Lock()->showHistogram, 1) << "the switch keeps the option";
}
} // namespace plug_in_view_test
