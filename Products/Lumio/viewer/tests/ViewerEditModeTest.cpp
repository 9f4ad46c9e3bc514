// The viewer's edit and develop modes in this process, with a registry and
// XDG folders of the test's own, on the least engine: the mode bar's edit
// request turning the frame into the edit workspace (the edit panel, the tab
// bar with the engine's view holding the picture, the preview, the strip in
// edit mode) and the view tab back; the entries' edge cases as a table (a
// 16-bit TIFF's question, a document of two pages, a raw into develop mode,
// a refused question keeping view mode); develop mode's end storing and
// writing only what changed; the host's answers by slot (progress steps, the
// busy fade, tool sizes and outline, preview scale, panel requests, the
// picture's size); the edit panel pane's size. Renders looked at:
// build/test-artifacts/viewer-edit-*.png.
#include "BrowseTestSupport.h"
#include "ClipDecoder.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/Scale.h"
#include "Common/items/DataManagerHost.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/tools/DrawingTools.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PhotoEditorList.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Common/foundation/SettingsKey.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"
#include "Products/Lumio/fileops/DevelopedOutput.h"
#include "Products/Lumio/fileops/Originals.h"
#include "Common/items/ImageProxyUtil.h"
#include "Products/Lumio/viewer/CameraDefaults.h"
#include "Products/Lumio/edit/developmode/DevelopModeGroup.h"
#include "Products/Lumio/edit/developmode/DevelopPage.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/tools/GeometryCropTool.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/viewer/EditPanes.h"
#include "Products/Lumio/viewer/HistogramBar.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/viewer/src/ViewerHost.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "Common/imaging/ImageHistogram.h"
#include "Common/imaging/DIBFactory.h"
#include "Platform/windows/Input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewer_edit_mode_test {

using namespace browsetest;
using plug_in_view_test::ArtifactFolder;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

class TheViewerEditMode : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        fileops::InstallDevelopedOutputManager();
        fileops::InstallOriginalsController();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        InstallViewerFrame();
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
        SetViewerViewMaker(nullptr);
        ResetFeatures();
    }
    bool Open(const std::vector<std::string>& paths, int at = 0)
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer = std::make_unique<Viewer>(store.get());
        if (!viewer->Create())
            return false;
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, 1000, 700, TRUE);
        StringTable table;
        table.SetOwnsItems(1);
        for (const std::string& path : paths)
            table.Add(DupStringW(W(path).c_str()));
        OpenFilesRequest request;
        request.paths = &table;
        request.wanted = at;
        if (SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) == 0)
            return false;
        return win::test::PumpUntil([&] { return View()->GetCache().GetCurrent() != nullptr; });
    }
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(viewer->GetView()); }
    LRESULT Mode(UINT message, WPARAM wParam = 0) { return SendMessageW(viewer->GetSafeHwnd(), message, wParam, 0); }
    int StripMode()
    {
        CRawProcessFileList* strip = View()->GetPane() ? View()->GetPane()->GetStrip() : nullptr;
        return strip ? strip->GetFilterMode() : -1;
    }
    std::string Jpeg(const std::string& name)
    {
        EXPECT_TRUE(MakePicture("-size 640x480 plasma:fractal -seed 5 -quality 92", folder.Path(name)));
        return folder.Path(name);
    }

    int answer = IDOK;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Viewer> viewer;
};
} // namespace

TEST_F(TheViewerEditMode, turnsIntoTheEditWorkspaceOnTheModeBarsEditAndBackOnTheViewTab)
{
    SetFeatureAvailable(3, 0); // the program's own start-up: edit mode without developing
    ASSERT_TRUE(Open({Jpeg("a.jpg"), Jpeg("b.jpg")}));
    CViewerFrame* view = View();
    EXPECT_EQ(Mode(WM_MODE_EDIT), 1);
    ASSERT_TRUE(view->IsEditMode());
    EXPECT_FALSE(view->IsDevelopMode());
    EXPECT_EQ(viewer->GetEditState(), int(Viewer::Editing));
    ASSERT_NE(view->GetEditPanel(), nullptr);
    ASSERT_NE(view->GetTabBar(), nullptr);
    ASSERT_NE(view->GetPreviewPane(), nullptr);
    EXPECT_TRUE(IsWindowVisible(view->GetEditPanel()->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(view->GetTabBar()->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(view->GetEditEngine().GetViewWindow()));
    EXPECT_FALSE(IsWindowVisible(view->GetPictureArea()));
    EXPECT_EQ(GetDlgCtrlID(view->GetTabBar()->m_hWnd), int(kViewTabManagerId));
    // The pane shows its main view, which is the engine's view, holding the source.
    EXPECT_EQ(view->GetTabBar()->GetCurrentTab(), CViewTabManager::MainTabIndex());
    EXPECT_EQ(view->GetTabBar()->GetCurrentView(), view->GetTabBar()->GetMainView());
    EXPECT_EQ(view->GetEditEngine().GetViewWindow(), view->GetTabBar()->GetMainView()->m_hWnd);
    EXPECT_TRUE(view->GetTabBar()->IsEditModeActive());
    EXPECT_EQ(StripMode(), CRawProcessFileList::kModeDevelopFiles);
    ASSERT_NE(view->GetMenuAndModeBar(), nullptr);
    EXPECT_EQ(view->GetMenuAndModeBar()->GetModeBar().GetMode(), CModeBar::kEdit);
    // The engine holds the picture at its full size; no panel group was asked for.
    const CDIBPtr source = view->GetEditEngine().GetSource();
    ASSERT_FALSE(source.IsNull());
    EXPECT_EQ(source->GetWidth(), 640);
    EXPECT_EQ(source->GetHeight(), 480);
    EXPECT_EQ(view->GetTabBar()->GetMainView()->GetImage(), source);
    EXPECT_TRUE(view->GetEditEngine().GetPanelRequests().empty());
    EXPECT_EQ(view->GetPreviewPane()->GetPreviewBar().GetPicture(), source);
    // The panel's dialog fills its pane.
    RECT paneClient{}, dialogBox{};
    GetClientRect(view->GetEditPanel()->m_hWnd, &paneClient);
    GetClientRect(view->GetEditPanel()->GetDialog().m_hWnd, &dialogBox);
    EXPECT_EQ(dialogBox.right, paneClient.right);
    EXPECT_EQ(dialogBox.bottom, paneClient.bottom);
    win::test::PumpUntilIdle();
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-edit-mode.png");

    // The view tab: view mode again with the picture from its file.
    EXPECT_EQ(Mode(WM_MODE_VIEW), 1);
    EXPECT_FALSE(view->IsEditMode());
    EXPECT_EQ(viewer->GetEditState(), int(Viewer::NotEditing));
    EXPECT_FALSE(IsWindowVisible(view->GetEditPanel()->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(view->GetTabBar()->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(view->GetPictureArea()));
    EXPECT_EQ(StripMode(), CRawProcessFileList::kModeAll);
    EXPECT_EQ(view->GetMenuAndModeBar()->GetModeBar().GetMode(), CModeBar::kView);
    EXPECT_TRUE(view->GetEditEngine().GetSource().IsNull());
    EXPECT_EQ(view->GetEditEngine().GetViewWindow(), nullptr) << "the engine's view goes with the mode";
    // Outside edit mode the view tab does nothing.
    EXPECT_EQ(Mode(WM_MODE_VIEW), 0);
    // Exit edit mode (2195) and the edit command (2356) as the menus run them.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kEditModeCommand));
    EXPECT_TRUE(view->IsEditMode());
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kExitEditMode));
    EXPECT_FALSE(view->IsEditMode());
}

TEST_F(TheViewerEditMode, entersEditOrDevelopModeAsTheEntryAsks)
{
    ASSERT_TRUE(MakePicture("-size 200x150 gradient:red-blue -depth 16", folder.Path("deep.tif")));
    ASSERT_TRUE(MakePicture("-size 200x150 xc:orange", folder.Path("p1.tif")));
    ASSERT_TRUE(MakePicture("-size 200x150 xc:navy", folder.Path("p2.tif")));
    ASSERT_EQ(std::system(("tiffcp '" + folder.Path("p1.tif") + "' '" + folder.Path("p2.tif") + "' '" +
                           folder.Path("pages.tif") + "'")
                              .c_str()),
              0);
    fs::copy_file(kCameraRaw, folder.Path("raw.CR2"));
    const std::string jpeg = Jpeg("plain.jpg");
    struct Row
    {
        const char* what;
        std::string file;
        int developFeature, deepFeature, answer;
        bool edit, develop;
        size_t questions;
    };
    const Row rows[] = {
        {"a JPEG without developing: edit mode", jpeg, 0, 1, IDOK, true, false, 0},
        {"a JPEG of one page with developing: develop mode", jpeg, 1, 1, IDOK, true, true, 0},
        {"a document of two pages: edit mode, never develop mode", folder.Path("pages.tif"), 1, 1, IDOK, true, false, 0},
        {"the raw: develop mode", folder.Path("raw.CR2"), 1, 1, IDOK, true, true, 0},
        {"a 16-bit TIFF without feature 79: asked, OK", folder.Path("deep.tif"), 0, 0, IDOK, true, false, 1},
        {"a 16-bit TIFF without feature 79: asked, Cancel keeps view mode", folder.Path("deep.tif"), 0, 0, IDCANCEL,
         false, false, 1},
        {"a 16-bit TIFF with feature 79: not asked", folder.Path("deep.tif"), 0, 1, IDCANCEL, true, false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SetFeatureAvailable(3, row.developFeature);
        SetFeatureAvailable(CViewerFrame::kHighBitDepthFeature, row.deepFeature);
        ASSERT_TRUE(Open({row.file}));
        boxes.clear();
        answer = row.answer;
        Mode(WM_MODE_EDIT);
        EXPECT_EQ(View()->IsEditMode(), row.edit);
        EXPECT_EQ(View()->IsDevelopMode(), row.develop);
        EXPECT_EQ(boxes.size(), row.questions);
        if (row.develop)
        {
            EXPECT_EQ(StripMode(), CRawProcessFileList::kModeDevelop);
            ASSERT_EQ(View()->GetEditEngine().GetPanelRequests().size(), 1u);
            EXPECT_EQ(View()->GetEditEngine().GetPanelRequests()[0].group, u"DEVELOP");
            EXPECT_EQ(View()->GetEditEngine().GetPanelRequests()[0].immediate, 1);
        }
        // A second edit request inside edit mode changes nothing.
        if (row.edit)
        {
            Mode(WM_MODE_EDIT);
            EXPECT_TRUE(View()->IsEditMode());
            EXPECT_EQ(Mode(WM_MODE_VIEW), 1);
            EXPECT_FALSE(View()->IsEditMode());
        }
    }
    // No entry: the warning 293, nothing else.
    SetFeatureAvailable(3, 1);
    ASSERT_TRUE(Open({jpeg}));
    View()->ClearViewer();
    boxes.clear();
    EXPECT_EQ(Mode(WM_MODE_EDIT), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::u16string(LoadAppString(CViewerFrame::kTextNothingToEdit).GetString()));
    EXPECT_FALSE(View()->IsEditMode());
}

TEST_F(TheViewerEditMode, leavesDevelopModeWritingTheDevelopedOutputOnlyWhenItsSettingsChanged)
{
    const std::string raw = folder.Path("IMG_5952.CR2");
    fs::copy_file(kCameraRaw, raw);
    ASSERT_TRUE(Open({raw, Jpeg("b.jpg")}));
    CViewerFrame* view = View();
    CWideString output;
    ASSERT_TRUE(GetDevelopedPath(view->GetCurrentEntry(), output));
    // Unchanged: nothing stored, nothing written.
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    Mode(WM_MODE_VIEW);
    EXPECT_FALSE(view->IsEditMode());
    EXPECT_FALSE(fs::exists(N(output)));
    EXPECT_EQ(view->GetDevelopedOutputs(), 0);
    // A preset from the strip's menu in develop mode: the companion and the
    // engine's settings change; leaving writes the developed output.
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    CRawProcessFileList* strip = view->GetPane()->GetStrip();
    ASSERT_EQ(strip->GetFilterMode(), CRawProcessFileList::kModeDevelop);
    strip->SelectIndex(0, TRUE);
    strip->ApplyPresetToSelected(CWideString(u"<command><name>Develop</name><parameters>"
                                             u"<int id=\"Exposure.Active\">1</int>"
                                             u"<float id=\"Exposure.Exposure\">1.000000</float></parameters></command>"),
                                 CWideString(u"Brighter"));
    EXPECT_TRUE(view->GetEditEngine().DevelopSettingsChanged());
    EXPECT_NE(view->GetEditEngine().GetDevelopSettingsText().find(u"\"Exposure.Exposure\">1.000000"), std::u16string::npos);
    Mode(WM_MODE_VIEW);
    EXPECT_FALSE(view->IsEditMode());
    EXPECT_TRUE(fs::exists(N(output))) << N(output);
    EXPECT_EQ(view->GetDevelopedOutputs(), 1);
    // djpeg reads the output as a picture no larger than "MaxDisplayThumbSize".
    const std::string size = CommandOutput("/usr/bin/identify -format '%w %h' '" + N(output) + "'");
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
    EXPECT_LE(std::max(w, h), 320);
    EXPECT_GT(w, 0);
}

// A JPEG developed in place: the developed picture takes the file's place
// at the whole size its settings give (the limit of "MaxDisplayThumbSize"
// is for the previews beside camera raws), the file as it was kept in
// "[Originals]".
TEST_F(TheViewerEditMode, developsAJpegInPlaceAtItsWholeSize)
{
    const std::string jpeg = Jpeg("a.jpg");
    const std::string before = CommandOutput("sha256sum < '" + jpeg + "'");
    ASSERT_TRUE(Open({jpeg}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    // The settings the page leaves.
    view->GetEditEngine().SetDevelopSettingsText(u"<command><name>Develop</name><parameters>"
                                                 u"<int id=\"Exposure.Active\">1</int>"
                                                 u"<float id=\"Exposure.Exposure\">1.000000</float></parameters></command>");
    ASSERT_TRUE(view->GetEditEngine().DevelopSettingsChanged());
    Mode(WM_MODE_VIEW);
    EXPECT_FALSE(view->IsEditMode());
    EXPECT_EQ(view->GetDevelopedOutputs(), 1);
    EXPECT_EQ(CommandOutput("sha256sum < '" + folder.Path("[Originals]/a.jpg") + "'"), before);
    EXPECT_NE(CommandOutput("sha256sum < '" + jpeg + "'"), before) << "the developed picture in the file's place";
    EXPECT_EQ(CommandOutput("/usr/bin/identify -format '%w %h' '" + jpeg + "'"), "640 480");
}

// In develop mode a text box of the panels keeps its keys: a minus sign,
// End, Backspace, Space and Delete typed into a slider's box are neither
// zoom, picture nor delete keys; outside a box End still goes to the last
// picture.
TEST_F(TheViewerEditMode, leavesTheKeysTypedIntoATextBoxToTheBox)
{
    ASSERT_TRUE(Open({Jpeg("a.jpg"), Jpeg("b.jpg"), Jpeg("c.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    HWND box = CreateWindowExW(0, u"Edit", u"0", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, viewer->GetSafeHwnd(), nullptr,
                               nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    SetFocus(box);
    ASSERT_EQ(GetFocus(), box);
    for (const UINT key : {UINT(VK_OEM_MINUS), UINT(VK_SUBTRACT), UINT(VK_END), UINT(VK_BACK), UINT(VK_SPACE),
                           UINT(VK_DELETE)})
    {
        MSG press{box, WM_KEYDOWN, key, 1, 0, {}};
        EXPECT_FALSE(view->TranslateKeys(&press)) << key;
    }
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    EXPECT_TRUE(fs::exists(folder.Path("a.jpg")));
    DestroyWindow(box);
    SetFocus(viewer->GetSafeHwnd());
    MSG end{viewer->GetSafeHwnd(), WM_KEYDOWN, VK_END, 1, 0, {}};
    EXPECT_TRUE(view->TranslateKeys(&end));
}

// Develop mode shows the developed picture: the engine's renders land in
// the preview view, and that is the view the pane shows; edit mode and view
// mode show the main view again.
TEST_F(TheViewerEditMode, showsTheDevelopedPictureInThePreviewViewInDevelopMode)
{
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    CViewTabManager* pane = view->GetTabBar();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(win::test::PumpUntil([&] {
        return pane->GetCurrentView() == pane->GetPreviewView() && !pane->GetPreviewView()->GetEditImage().IsNull();
    })) << "the preview view with the engine's render";
    Mode(WM_MODE_VIEW);
    EXPECT_FALSE(view->IsEditMode());
    EXPECT_EQ(pane->GetCurrentView(), pane->GetMainView());
}

// Develop mode's tools are drawn in the view the pane shows: on the
// Geometry tab the crop frame sits on the preview view (the hidden main
// view holds no tool) and shows in its pixels; leaving develop mode takes
// it off both views.
TEST_F(TheViewerEditMode, drawsTheDevelopToolsInTheViewItShows)
{
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    CViewTabManager* pane = view->GetTabBar();
    ASSERT_NE(pane, nullptr);
    CDevelopPage& page = CDevelopModeGroup::FromEngine(view->GetEditEngine())->GetPage();
    page.SelectTab(CDevelopPage::kTabGeometry, TRUE);
    CEditDIBView* shown = pane->GetPreviewView();
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return pane->GetCurrentView() == shown && !shown->GetEditImage().IsNull() &&
               dynamic_cast<CGeometryCropTool*>(shown->GetTool()) != nullptr;
    })) << "the crop tool on the shown view; on the main view: " << (pane->GetMainView()->GetTool() != nullptr);
    EXPECT_EQ(pane->GetMainView()->GetTool(), nullptr);
    // The frame in the shown view's pixels: they change when the tool goes.
    ::InvalidateRect(shown->m_hWnd, nullptr, FALSE);
    win::test::PumpUntilIdle();
    const win::test::Image framed = win::test::RenderWindow(shown->m_hWnd);
    win::test::SavePng(framed, ArtifactFolder() + "viewer-edit-develop-crop-frame.png");
    view->GetEditEngine().DestroyTool();
    ::InvalidateRect(shown->m_hWnd, nullptr, FALSE);
    win::test::PumpUntilIdle();
    const win::test::Image plain = win::test::RenderWindow(shown->m_hWnd);
    ASSERT_EQ(framed.argb.size(), plain.argb.size());
    size_t differ = 0;
    for (size_t i = 0; i < framed.argb.size(); ++i)
        differ += framed.argb[i] != plain.argb[i] ? 1 : 0;
    EXPECT_GT(differ, size_t(framed.width)) << "the crop frame drawn in the shown view";
    page.SelectTab(CDevelopPage::kTabTune, TRUE);
    page.SelectTab(CDevelopPage::kTabGeometry, TRUE);
    ASSERT_TRUE(win::test::PumpUntil([&] { return dynamic_cast<CGeometryCropTool*>(shown->GetTool()) != nullptr; }));
    Mode(WM_MODE_VIEW);
    EXPECT_EQ(shown->GetTool(), nullptr);
    EXPECT_EQ(pane->GetMainView()->GetTool(), nullptr);
}

// In edit mode a panel's live preview is what the pane shows: the exposure
// group's render lands in the preview view, whose tab (with the group's
// caption) is the one shown; back at the group list the main view again.
TEST_F(TheViewerEditMode, showsAPanelsLivePreviewInTheShownView)
{
    SetFeatureAvailable(3, 0); // edit mode without developing
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    ASSERT_FALSE(view->IsDevelopMode());
    CViewTabManager* pane = view->GetTabBar();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetCurrentView(), pane->GetMainView());
    CEditMgr& engine = view->GetEditEngine();
    engine.ShowFilterGroup(u"EXPOSURE", -1, 0, FALSE);
    ASSERT_NE(engine.GetActiveFilter(), nullptr) << "the exposure group";
    EXPECT_TRUE(win::test::PumpUntil([&] {
        return pane->GetCurrentView() == pane->GetPreviewView() && !pane->GetPreviewView()->GetEditImage().IsNull();
    })) << "the live preview in the shown view; the current view is the "
        << (pane->GetCurrentView() == pane->GetPreviewView() ? "preview" : "main") << " view";
    Mode(WM_MODE_VIEW);
}


// A JPEG developed in place with a crop and a straightening, developed
// again: the page starts from the kept original with the stored settings,
// and the pane shows the developed (cropped) picture, not the original as
// decoded; the Geometry tab shows what it showed when the settings were
// made (the geometry applied once, not to the developed picture again), and
// the Tune tab after it the crop again.
TEST_F(TheViewerEditMode, showsAJpegDevelopedInPlaceAsLeftWhenDevelopedAgain)
{
    const std::string jpeg = Jpeg("a.jpg");
    ASSERT_TRUE(Open({jpeg}));
    CViewerFrame* view = View();
    CViewTabManager* pane = nullptr;
    CDIBPtr shown;
    // Once the shown view holds a render that `fits`, its size.
    const auto shownWhen = [&](const std::function<bool(const CDIBPtr&)>& fits) {
        const bool ok = win::test::PumpUntil([&] {
            shown = pane->GetCurrentView() ? pane->GetCurrentView()->GetEditImage() : CDIBPtr();
            return pane->GetCurrentView() == pane->GetPreviewView() && !shown.IsNull() && fits(shown);
        });
        return ok ? std::to_string(shown->GetWidth()) + "x" + std::to_string(shown->GetHeight()) : std::string("none");
    };
    // The left half of the 640 x 480 picture, straightened by 10 degrees, set on the page.
    const auto page = [&]() -> CDevelopPage& { return CDevelopModeGroup::FromEngine(view->GetEditEngine())->GetPage(); };
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    ASSERT_NE(CDevelopModeGroup::FromEngine(view->GetEditEngine()), nullptr);
    pane = view->GetTabBar();
    ASSERT_NE(pane, nullptr);
    page().SetSettingsXml(u"<command><name>Develop</name><parameters>"
                          u"<int id=\"Rotation.Active\">1</int><float id=\"Rotation.StraightenAngle\">10.000000</float>"
                          u"<int id=\"Crop.Active\">1</int><int id=\"Crop.Automatic\">0</int>"
                          u"<int id=\"Crop.ProportionConstrained\">0</int>"
                          u"<float id=\"Crop.Left\">0.000000</float><float id=\"Crop.Top\">0.000000</float>"
                          u"<float id=\"Crop.Right\">0.500000</float><float id=\"Crop.Bottom\">1.000000</float>"
                          u"</parameters></command>");
    page().SelectTab(CDevelopPage::kTabGeometry, TRUE);
    const std::string made = shownWhen([](const CDIBPtr&) { return true; });
    int madeWidth = 0, madeHeight = 0;
    ASSERT_EQ(std::sscanf(made.c_str(), "%dx%d", &madeWidth, &madeHeight), 2) << made;
    page().SelectTab(CDevelopPage::kTabTune, TRUE);
    Mode(WM_MODE_VIEW);
    const std::string written = CommandOutput("/usr/bin/identify -format '%w %h' '" + jpeg + "'");
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(written.c_str(), "%d %d", &w, &h), 2) << written;

    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    ASSERT_NE(CDevelopModeGroup::FromEngine(view->GetEditEngine()), nullptr);
    // A render of the shape of a w x h picture (the preview's scale may lose a pixel or two).
    const auto shapeOf = [](int wide, int high) {
        return [wide, high](const CDIBPtr& p) {
            return std::abs(double(p->GetWidth()) / p->GetHeight() - double(wide) / high) < 0.015 * wide / high;
        };
    };
    const auto developedShape = shapeOf(w, h);
    EXPECT_NE(shownWhen(developedShape), "none") << "developed again: " << shown->GetWidth() << "x" << shown->GetHeight()
                                                 << ", written " << written;
    // The Geometry tab as when the settings were made, at the zoom that fits the developed picture now.
    page().SelectTab(CDevelopPage::kTabGeometry, TRUE);
    EXPECT_NE(shownWhen(shapeOf(madeWidth, madeHeight)), "none")
        << "the Geometry tab: " << shown->GetWidth() << "x" << shown->GetHeight() << ", made " << made;
    page().SelectTab(CDevelopPage::kTabTune, TRUE);
    EXPECT_NE(shownWhen(developedShape), "none") << "the Tune tab: " << shown->GetWidth() << "x" << shown->GetHeight();
    Mode(WM_MODE_VIEW);
}

TEST_F(TheViewerEditMode, hostAnswersEachSlotAsItsRowSays)
{
    ASSERT_TRUE(Open({Jpeg("a.jpg"), Jpeg("b.jpg")}));
    CViewerFrame* view = View();
    viewer::CViewerHost& host = view->GetHost();
    IHostAppCB& app = host;
    IDrawingToolHostApp& tools = host;
    // Progress in the status bar: steps of more than a tenth, every step in the last tenth, never the end.
    app.BeginProgress(0, nullptr);
    struct Step
    {
        int done, total, shown;
    };
    const Step steps[] = {{1, 3, 3333}, {2, 3, 6666}, {70, 100, 6666}, {90, 100, 9000}, {95, 100, 9500},
                          {100, 100, 9500}, {0, 0, 0}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(app.ReportProgress(s.done, s.total), 1);
        EXPECT_EQ(host.GetShownProgress(), s.shown) << s.done << "/" << s.total;
    }
    app.BeginProgress(0, nullptr);
    app.ReportProgress(1, 3);
    EXPECT_EQ(app.ReportProgress(40, 100), 1);
    EXPECT_EQ(host.GetShownProgress(), 3333) << "a step of 667 is not shown";
    app.EndProgress(0);
    EXPECT_EQ(host.GetShownProgress(), 0);
    // The progress window.
    app.BeginProgress(1, u"a.jpg");
    EXPECT_TRUE(host.IsProgressWindowOpen());
    EXPECT_EQ(app.ReportProgress(1, 2), 1);
    app.EndProgress(1);
    EXPECT_FALSE(host.IsProgressWindowOpen());

    // The busy fade: two begins and one end keep it; an unmatched end goes below 0.
    app.SetBusy(1, 0);
    app.SetBusy(1, 0);
    app.SetBusy(0, 0);
    EXPECT_TRUE(host.HasFader());
    EXPECT_EQ(host.GetBusyCount(), 1);
    app.SetBusy(0, 0);
    EXPECT_FALSE(host.HasFader());
    app.SetBusy(0, 0);
    EXPECT_EQ(host.GetBusyCount(), -1);
    app.SetBusy(1, 0);
    EXPECT_FALSE(host.HasFader()) << "-1 to 0 makes none";
    app.SetBusy(2, 0);
    EXPECT_EQ(host.GetBusyCount(), -1) << "any value but 1 counts down";

    // Tools: the repair brush pastes at 80 % and hides the strip, the clone
    // brush at 100 %; the outline from 9 screen pixels (4 at 2:1 none, 5 one).
    // The viewer's four changes of the settings' defaults.
    EXPECT_EQ(app.GetToolSettings()->brushSize, 10);
    EXPECT_EQ(app.GetToolSettings()->blendMode, 0);
    EXPECT_EQ(app.GetToolSettings()->opacity, 80);
    EXPECT_EQ(app.GetToolSettings()->feather, 10);
    app.SelectTool(viewer::CViewerHost::kToolClone, 0, 0);
    app.SelectTool(viewer::CViewerHost::kToolRepair, 0, 0);
    EXPECT_EQ(app.GetToolSettings()->opacity, 80);
    EXPECT_TRUE(host.IsStripHiddenForTool());
    ASSERT_NE(host.GetDrawingTool(), nullptr);
    EXPECT_EQ(host.GetDrawingTool()->GetToolType(), 24);
    app.SelectTool(viewer::CViewerHost::kToolClone, 0, 0);
    EXPECT_EQ(app.GetToolSettings()->opacity, 100);
    EXPECT_EQ(host.GetDrawingTool()->GetToolType(), 19);
    EXPECT_FALSE(host.IsStripHiddenForTool());
    host.SetZoomRatioForTests(2, 1);
    app.GetToolSettings()->brushSize = 4;
    app.UpdateToolCursor();
    EXPECT_FALSE(host.IsOutlineShown());
    app.GetToolSettings()->brushSize = 5;
    app.UpdateToolCursor();
    EXPECT_TRUE(host.IsOutlineShown());
    app.SelectTool(7, 0, 0);
    EXPECT_EQ(host.GetToolKind(), -1) << "no tool of another kind";

    // The preview bar's scale: fit, clamped steps, 17 actual size; nothing while disabled.
    EXPECT_EQ(app.GetPreviewScale(), viewer::CViewerHost::kPreviewFit);
    const std::pair<int, int> scales[] = {{5, 5}, {-3, 0}, {50, 34}, {17, 17}};
    for (const auto& [given, step] : scales)
    {
        app.SetPreviewScale(given);
        EXPECT_EQ(app.GetPreviewScale(), step) << given;
        EXPECT_EQ(host.IsPreviewActualSize(), step == 17) << given;
    }
    app.SetPreviewScale(viewer::CViewerHost::kPreviewFit);
    EXPECT_EQ(app.GetPreviewScale(), viewer::CViewerHost::kPreviewFit);
    host.SetPreviewBarEnabled(false);
    app.SetPreviewScale(5);
    EXPECT_EQ(app.GetPreviewScale(), viewer::CViewerHost::kPreviewFit);

    // Panel requests: other kinds answer kind - 1; 6 fits; 3 with Z up selects the edit tab.
    EXPECT_EQ(app.HandlePanelRequest(13, nullptr), 12);
    EXPECT_EQ(app.HandlePanelRequest(0, nullptr), -1);
    EXPECT_EQ(app.HandlePanelRequest(6, nullptr), 0);
    EXPECT_EQ(view->GetZoomMode(), viewer::ZoomMode::FitWhole);

    // Fixed answers.
    EXPECT_EQ(app.AlwaysOne(), 1);
    EXPECT_EQ(app.ReturnsZero57(), 0);
    EXPECT_EQ(app.ReturnsZero66(), 0);
    EXPECT_EQ(app.ReturnsZero67(), 0);
    EXPECT_EQ(app.HasCurrentEntry(), 1);
    EXPECT_EQ(tools.GetFirstToolColour(), COLORREF(255));
    EXPECT_EQ(tools.GetSecondToolColour(), COLORREF(65280));
    EXPECT_EQ(tools.GetMessageSink(), nullptr);
    EXPECT_EQ(tools.Zero13(), 0);
    EXPECT_EQ(tools.GetFrameWindow(), viewer->GetSafeHwnd());
    EXPECT_EQ(tools.GetEditEngine(), &view->GetEditEngine());
    // The settings record: its defaults, and the viewer's four changes.
    {
        const DrawingToolSettings defaults;
        EXPECT_EQ(defaults.brushSize, 5);
        EXPECT_EQ(defaults.opacity, 100);
        EXPECT_EQ(defaults.feather, 15);
        const DrawingToolSettings* settings = tools.GetToolSettings();
        ASSERT_EQ(settings, app.GetToolSettings()) << "one record for the panels and the tools";
        EXPECT_EQ(settings->blendMode, 0);
        EXPECT_EQ(settings->feather, 10);
        EXPECT_EQ(settings->secondBrushSize, 20);
        EXPECT_EQ(settings->thirdBrushSize, 50);
        EXPECT_EQ(settings->value20, 130);
    }
    int sidecar = -1;
    EXPECT_EQ(app.GetCurrentEntryNeedsSidecar(&sidecar), 1);
    EXPECT_EQ(sidecar, 0) << "a JPEG keeps its settings with its original";
    // The render settings words.
    app.SetRenderSetting0(7);
    app.SetRenderSetting3(9);
    EXPECT_EQ(view->GetEditEngine().GetRenderSetting(0), 7);
    EXPECT_EQ(view->GetEditEngine().GetRenderSetting(3), 9);
    // The picture's size and the camera defaults of a file without camera settings.
    int width = 0, height = 0;
    app.GetPictureSize(&width, &height, 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    CameraDefaults defaults;
    EXPECT_EQ(app.GetCameraDefaults(&defaults), 1);
    EXPECT_EQ(defaults.whiteBalanceClass, 9);
    EXPECT_EQ(app.GetCameraDefaults(nullptr), 0);
    // A selection mask only with a mask; moving through the list.
    tools.ApplySelectionMask(nullptr, u"Selection");
    EXPECT_FALSE(host.HasSelectionMask());
    app.ShowNextPicture();
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    app.ShowPreviousPicture();
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    EXPECT_EQ(kHostAppOperationCount, 79);
    EXPECT_EQ(kDrawingToolHostOperationCount, 15);
}

// The viewer has no file list of its own: the browser interface's requests
// change nothing, its queries answer 0 or nothing, entries and tables
// handed over by value are let go, and the external-editor list is the
// viewer's own, read from the user's key.
TEST_F(TheViewerEditMode, answersTheBrowserInterfaceAsAWindowWithoutAFileList)
{
    {
        CSettingsKey editors(HKEY_CURRENT_USER, kPhotoEditorsKey);
        ASSERT_EQ(editors.SetString(u"Shell", u"/bin/sh"), ERROR_SUCCESS);
    }
    ASSERT_TRUE(Open({Jpeg("a.jpg"), Jpeg("b.jpg")}, 1));
    IBrowser& browser = *viewer;
    const DirEntryRefCountPtr entry = View()->GetCurrentEntry();
    ASSERT_FALSE(entry.IsNull());
    const LONG references = entry.GetRefCount();
    {
        CDirRefTable table;
        table.Add(entry);
        browser.AnnounceEntrySwapped(entry, entry);
        browser.EntriesAdded(DirEntryRefCountPtr(), table, 0);
        browser.EntriesModified(table);
        browser.SelectEntries(table);
        browser.ComputeSelectionProperties(table);
        browser.BrowseEntries(table, 0);
        browser.ViewEntries(table, 0);
        browser.AnnounceRestoreChanged();
        browser.AnnounceKind39();
        browser.AnnounceKind38();
        browser.AnnounceOptionsChanged(1, 1);
        browser.SetStatusMessage(CString(u"pending"));
        browser.ClearStatusMessage(0, 0);
        browser.ApplyListLayout();
        browser.ReapplyFilter(1);
        browser.Rescan();
        browser.BeginReload();
        browser.AnnounceKind41();
        browser.RequestCatalogOptimize();
    }
    EXPECT_EQ(entry.GetRefCount(), references) << "a handle kept";
    // Nothing changed on show.
    EXPECT_EQ(View()->GetCurrentIndex(), 1);
    EXPECT_EQ(View()->GetEntries().GetCount(), 2);
    EXPECT_FALSE(View()->IsEditMode());
    // The queries.
    int count = -1, flag = -1;
    browser.GetEntryCount(0, &count);
    browser.GetFilterFlag(&flag);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(browser.GetEntry(0).IsNull());
    EXPECT_EQ(browser.AllowsManualOrder(), 0);
    EXPECT_EQ(browser.ShowHost(), 0);
    CDirRefTable listed;
    browser.GetEntries(0, &listed, 0);
    EXPECT_EQ(listed.GetCount(), 0);
    // The values it was made with.
    EXPECT_EQ(browser.GetOptions(), store.get());
    EXPECT_EQ(browser.GetHostWindow(), viewer->GetSafeHwnd());
    // Its own editors: the user's, one list for the viewer.
    CPhotoEditorList* editors = browser.GetEditors();
    ASSERT_NE(editors, nullptr);
    EXPECT_EQ(browser.GetEditors(), editors);
    bool shell = false;
    for (int i = 0; i < editors->GetCount(); ++i)
        shell = shell || editors->GetAt(i)->GetPath() == u"/bin/sh";
    EXPECT_TRUE(shell) << editors->GetCount() << " editors";
}

TEST_F(TheViewerEditMode, measuresItsEditPanelOnceAsItsTemplateIsWideAndFillsItWithTheDialog)
{
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    SetFeatureAvailable(3, 0);
    Mode(WM_MODE_EDIT);
    CEditPanel* panel = View()->GetEditPanel();
    ASSERT_NE(panel, nullptr);
    // The template's own width, measured on a dialog of its own.
    CDialog alone(CEditPanelDlg::IDD, nullptr);
    ASSERT_TRUE(alone.Create(CEditPanelDlg::IDD, CWnd::FromHandle(viewer->GetSafeHwnd())));
    RECT box{};
    GetWindowRect(alone.m_hWnd, &box);
    alone.DestroyWindow();
    const SIZE first = panel->GetPreferredSize();
    const SIZE again = panel->GetPreferredSize();
    EXPECT_EQ(first.cx, box.right - box.left + CEditPanel::kExtraWidth);
    EXPECT_EQ(first.cy, box.bottom - box.top);
    EXPECT_EQ(again.cx, first.cx);
    EXPECT_EQ(panel->GetMeasureCount(), 1);
    MoveWindow(panel->m_hWnd, 0, 0, 300, 420, TRUE);
    RECT client{}, dialog{};
    GetClientRect(panel->m_hWnd, &client);
    GetClientRect(panel->GetDialog().m_hWnd, &dialog);
    EXPECT_EQ(dialog.right, client.right);
    EXPECT_EQ(dialog.bottom, client.bottom);
    win::test::SavePng(win::test::RenderWindow(panel->m_hWnd), ArtifactFolder() + "viewer-edit-panel.png");
    win::test::SavePng(win::test::RenderWindow(View()->GetPreviewPane()->m_hWnd),
                       ArtifactFolder() + "viewer-edit-preview.png");
    // The preview bar holds the engine's picture and fills its pane.
    RECT pane{}, bar{};
    GetClientRect(View()->GetPreviewPane()->m_hWnd, &pane);
    GetClientRect(View()->GetPreviewPane()->GetPreviewBar().m_hWnd, &bar);
    EXPECT_EQ(bar.right, pane.right);
    EXPECT_EQ(bar.bottom, pane.bottom);
}

TEST_F(TheViewerEditMode, switchesFromDevelopToEditStoringTheSettingsAndFromEditIntoDevelop)
{
    const std::string raw = folder.Path("IMG_5952.CR2");
    fs::copy_file(kCameraRaw, raw);
    ASSERT_TRUE(Open({raw}));
    CViewerFrame* view = View();
    const DirEntryRefCountPtr entry = view->GetCurrentEntry();
    ASSERT_FALSE(entry.IsNull());
    // Edit mode first (developing off), then 10556 with developing on: develop mode.
    SetFeatureAvailable(3, 0);
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    ASSERT_FALSE(view->IsDevelopMode());
    SetFeatureAvailable(3, 1);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kDevelopCommand));
    EXPECT_TRUE(view->IsDevelopMode());
    EXPECT_EQ(StripMode(), CRawProcessFileList::kModeDevelop);
    // A preset in develop mode, then 2356: edit mode with the settings stored in the companion.
    CRawProcessFileList* strip = view->GetPane()->GetStrip();
    strip->SelectIndex(0, TRUE);
    strip->ApplyPresetToSelected(CWideString(u"<command><name>Develop</name><parameters>"
                                             u"<int id=\"Exposure.Active\">1</int>"
                                             u"<float id=\"Exposure.Exposure\">0.500000</float></parameters></command>"),
                                 CWideString(u"Bright"));
    // A size the row holds that is not the developed picture's, so that the switch is seen setting it.
    ASSERT_NE(entry->GetAsset(), nullptr);
    entry->GetAsset()->SetPictureFacts(100, 100, 48, 1, AccessReload);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kEditModeCommand));
    EXPECT_TRUE(view->IsEditMode());
    EXPECT_FALSE(view->IsDevelopMode());
    EXPECT_EQ(viewer->GetEditState(), int(Viewer::Editing));
    EXPECT_EQ(StripMode(), CRawProcessFileList::kModeDevelopFiles);
    EXPECT_FALSE(view->GetEditEngine().GetSource().IsNull());
    const std::string dpp = CommandOutput("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" + folder.Path("IMG_5952.xmp") + "'");
    EXPECT_NE(dpp.find("<float id=\"Exposure.Exposure\">0.500000</float>"), std::string::npos) << dpp;
    // Its developed preview beside it, within the preview size, as leaving develop mode writes it.
    const std::string preview = folder.Path("[Developed]/IMG_5952.CR2.jpg");
    ASSERT_TRUE(fs::exists(preview));
    int width = 0, height = 0;
    std::sscanf(CommandOutput("/usr/bin/identify -format '%w %h' '" + preview + "'").c_str(), "%d %d", &width, &height);
    EXPECT_EQ(std::max(width, height), int(store->GetThumbnailOptions().Lock()->maxDisplayThumbSize))
        << width << "x" << height;
    EXPECT_NEAR(double(std::max(width, height)) / std::max(1, std::min(width, height)), 1.5, 0.02);
    // The raw's size is the developed picture's.
    const CDIBPtr edited = view->GetEditEngine().GetSource();
    int storedWidth = 0, storedHeight = 0;
    EXPECT_TRUE(entry->GetAsset()->GetWidth(storedWidth, AccessCached));
    EXPECT_TRUE(entry->GetAsset()->GetHeight(storedHeight, AccessCached));
    EXPECT_EQ(storedWidth, edited->GetWidth());
    EXPECT_EQ(storedHeight, edited->GetHeight());
    Mode(WM_MODE_VIEW);
    EXPECT_FALSE(view->IsEditMode());
}
// Leaving develop mode on a camera raw with a crop: the raw's stored size is
// its developed picture's at the whole size the settings give (the left
// half), not the written preview's, which is at most the preview size.
TEST_F(TheViewerEditMode, storesARawsDevelopedSizeWhenDevelopModeEnds)
{
    const std::string raw = folder.Path("IMG_5952.CR2");
    fs::copy_file(kCameraRaw, raw);
    ASSERT_TRUE(Open({raw}));
    CViewerFrame* view = View();
    const DirEntryRefCountPtr entry = view->GetCurrentEntry();
    ASSERT_FALSE(entry.IsNull());
    ASSERT_NE(entry->GetAsset(), nullptr);
    int fullWidth = 0, fullHeight = 0;
    ASSERT_TRUE(entry->GetAsset()->GetWidth(fullWidth, AccessCached));
    ASSERT_TRUE(entry->GetAsset()->GetHeight(fullHeight, AccessCached));
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsDevelopMode());
    CRawProcessFileList* strip = view->GetPane()->GetStrip();
    strip->SelectIndex(0, TRUE);
    strip->ApplyPresetToSelected(CWideString(u"<command><name>Develop</name><parameters>"
                                             u"<int id=\"Crop.Active\">1</int><int id=\"Crop.Automatic\">0</int>"
                                             u"<int id=\"Crop.ProportionConstrained\">0</int>"
                                             u"<float id=\"Crop.Left\">0.000000</float><float id=\"Crop.Top\">0.000000</float>"
                                             u"<float id=\"Crop.Right\">0.500000</float><float id=\"Crop.Bottom\">1.000000</float>"
                                             u"</parameters></command>"),
                                 CWideString(u"Left half"));
    Mode(WM_MODE_VIEW);
    ASSERT_FALSE(view->IsEditMode());
    const std::string preview = folder.Path("[Developed]/IMG_5952.CR2.jpg");
    ASSERT_TRUE(fs::exists(preview));
    int width = 0, height = 0;
    std::sscanf(CommandOutput("/usr/bin/identify -format '%w %h' '" + preview + "'").c_str(), "%d %d", &width, &height);
    const int limit = int(store->GetThumbnailOptions().Lock()->maxDisplayThumbSize);
    EXPECT_LE(std::max(width, height), limit) << width << "x" << height;
    int storedWidth = 0, storedHeight = 0;
    EXPECT_TRUE(entry->GetAsset()->GetWidth(storedWidth, AccessCached));
    EXPECT_TRUE(entry->GetAsset()->GetHeight(storedHeight, AccessCached));
    EXPECT_NEAR(storedWidth, fullWidth / 2, 2) << "stored " << storedWidth << "x" << storedHeight << ", the raw "
                                               << fullWidth << "x" << fullHeight << ", the preview " << width << "x"
                                               << height;
    EXPECT_NEAR(storedHeight, fullHeight, 2);
}
// The panels' apply and the pane's full-screen button reach the engine: the
// open group is applied as its Apply does (an unchanged group closes without
// an edit step), and the engine's picture is shown full screen.
TEST_F(TheViewerEditMode, forwardsApplyAndTheFullScreenPreviewToTheEngine)
{
    SetFeatureAvailable(3, 0); // edit mode without developing
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    IHostAppCB& app = view->GetHost();
    IViewHost& pane = view->GetHost();
    CEditMgr& engine = view->GetEditEngine();

    int runs = 0;
    int shownWidth = 0;
    CEditMgr::SetFullScreenPresenter([&](CFullScreenPreview&, const CDIBPtr& picture) {
        ++runs;
        shownWidth = picture.IsNull() ? 0 : picture->GetWidth();
    });
    app.EditorFullScreenPreview();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shownWidth, 640);
    pane.ShowFullScreenPreview();
    EXPECT_EQ(runs, 2) << "the pane's button";
    CEditMgr::SetFullScreenPresenter(nullptr);

    engine.ShowFilterGroup(u"EXPOSURE", -1, 0, FALSE);
    ASSERT_NE(engine.GetActiveFilter(), nullptr);
    app.EditorApply();
    EXPECT_TRUE(win::test::PumpUntil([&] { return engine.GetActiveFilter() == nullptr; })) << "the group applied";
    EXPECT_EQ(app.GetViewUndoCount(), 0) << "an unchanged group makes no edit step";
    Mode(WM_MODE_VIEW);
}
// The rest of the host's slots, each as its row says: a panel's result as an
// edit step and the history around it, the preview bar, the tool status and
// the tool's active state, the tab bar, the histogram pane under its feature,
// the render settings and moving through the list.
// Moving to another picture in edit mode (a click in the strip, the pane's
// next button) hands that picture to the engine: its view, the navigator
// and what is applied and saved are the entry now current, never the
// picture left (a save would have written it over the new file).
TEST_F(TheViewerEditMode, editsThePictureItMovesToByTheStripOrTheNextButton)
{
    SetFeatureAvailable(3, 0); // edit mode without developing
    // Whole colours in true-colour PNGs (a one-colour PNG is written with a palette).
    ASSERT_TRUE(MakePicture("-size 640x480 xc:red -define png:color-type=2", folder.Path("a.png")));
    ASSERT_TRUE(MakePicture("-size 320x240 xc:blue -define png:color-type=2", folder.Path("b.png")));
    ASSERT_TRUE(MakePicture("-size 200x100 xc:lime -define png:color-type=2", folder.Path("c.png")));
    ASSERT_TRUE(Open({folder.Path("a.png"), folder.Path("b.png"), folder.Path("c.png")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    CEditMgr& engine = view->GetEditEngine();
    struct Case
    {
        const char* how;
        std::function<bool()> move;
        int index, width, height;
        BYTE blue, green, red; // the picture's colour as a DIB holds it
    };
    const Case cases[] = {
        {"a click in the strip", [&] { return view->ShowListIndex(1, FALSE) != FALSE; }, 1, 320, 240, 255, 0, 0},
        {"the next button", [&] { view->GetHost().ShowNextPicture(); return true; }, 2, 200, 100, 0, 255, 0},
        {"the previous button", [&] { view->GetHost().ShowPreviousPicture(); return true; }, 1, 320, 240, 255, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(c.move());
        EXPECT_EQ(view->GetCurrentIndex(), c.index);
        EXPECT_TRUE(view->IsEditMode());
        const CDIBPtr source = engine.GetSource();
        ASSERT_FALSE(source.IsNull());
        EXPECT_EQ(source->GetWidth(), c.width);
        EXPECT_EQ(source->GetHeight(), c.height);
        ASSERT_GE(source->GetBitCount(), 24);
        const BYTE* pixel = source->GetScanLine(source->GetHeight() / 2);
        EXPECT_EQ(pixel[0], c.blue);
        EXPECT_EQ(pixel[1], c.green);
        EXPECT_EQ(pixel[2], c.red);
        EXPECT_EQ(view->GetTabBar()->GetMainView()->GetImage(), source);
        EXPECT_EQ(view->GetPreviewPane()->GetPreviewBar().GetPicture(), source);
    }
    // A change applied now is the current picture's: its size, not the first one's.
    viewer::CViewerHost& host = view->GetHost();
    const CDIBPtr half = IP_ScaleDIBCopy(engine.GetSource(), 160, 120, 0, nullptr, nullptr);
    ASSERT_FALSE(half.IsNull());
    static_cast<IHostAppCB&>(host).OnPanelApplied(half, CDIBPtr(), u"Resize", /*keepPanel=*/0);
    EXPECT_EQ(view->GetEditSource()->GetWidth(), 160);
    EXPECT_EQ(std::u16string(view->GetCurrentEntry()->GetPath(FALSE).GetText()), W(folder.Path("b.png")));
}

// The program starts with developing (3) and batch processing (38)
// switched off: the viewer's own bar (File, Edit, Tools, View) leaves out
// their commands wherever they stand in it, and keeps the rest.
TEST_F(TheViewerEditMode, barLeavesOutTheCommandsOfSwitchedOffFeatures)
{
    SetFeatureAvailable(3, 0);
    SetFeatureAvailable(38, 0);
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    ASSERT_NE(View()->GetMenuAndModeBar(), nullptr);
    const HMENU bar = View()->GetMenuAndModeBar()->GetMenu();
    ASSERT_NE(bar, nullptr);
    for (const UINT gone : {21953u, 21981u, 21854u, 10576u})
        EXPECT_EQ(FindMenuItemById(bar, gone, nullptr), nullptr) << gone << " stays in the bar";
    for (const UINT kept : {2240u, 2329u, 2268u, 2396u, 2088u, 2291u})
        EXPECT_NE(FindMenuItemById(bar, kept, nullptr), nullptr) << kept << " went from the bar";
}

// Develop settings are kept with a JPEG's original: where the original
// cannot be kept (its folder cannot be made here) and the user says not to
// go on without one, nothing is stored (a preset from the strip, as the
// develop page's Store and leaving develop mode store them).
TEST_F(TheViewerEditMode, storesNoSettingsWhereTheOriginalCannotBeKeptAndTheUserStops)
{
    const std::string file = Jpeg("a.jpg");
    std::ofstream(folder.Path("[Originals]")) << "a file where the originals folder would be";
    ASSERT_TRUE(Open({file}));
    CViewerFrame* view = View();
    const std::string before = CommandOutput("sha256sum '" + file + "'");
    const std::u16string warm = u"<command><name>Develop</name><parameters>"
                                u"<int id=\"WhiteBalance.Temperature\">6500</int></parameters></command>";
    CDevelopParams params;
    CDevelopSettingsFlags flags;
    ASSERT_TRUE(view->DevelopParamsFromXMLSelective(CWideString(warm.c_str()), params, flags));
    answer = IDNO; // "go on without an original?"
    boxes.clear();
    EXPECT_FALSE(view->ApplyDevelopParams(params, flags, CWideString(u"Warm")));
    EXPECT_FALSE(view->HasDevelopState(view->GetCurrentEntry())) << "settings stored without their original";
    ASSERT_EQ(boxes.size(), 1u) << "the question alone, no second box";
    EXPECT_EQ(boxes[0].type & MB_YESNO, UINT(MB_YESNO));
    EXPECT_EQ(CommandOutput("sha256sum '" + file + "'"), before);
}

TEST_F(TheViewerEditMode, hostAnswersItsOtherSlotsAsTheirRowsSay)
{
    SetFeatureAvailable(3, 0); // edit mode without developing
    ASSERT_TRUE(Open({Jpeg("a.jpg"), Jpeg("b.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    viewer::CViewerHost& host = view->GetHost();
    IHostAppCB& app = host;
    IDrawingToolHostApp& tools = host;
    CEditMgr& engine = view->GetEditEngine();

    // A panel's result: one edit step with its text, the engine's new source; undo, redo and back to a level.
    const CDIBPtr source = engine.GetSource();
    ASSERT_FALSE(source.IsNull());
    const CDIBPtr half = IP_ScaleDIBCopy(source, source->GetWidth() / 2, source->GetHeight() / 2, 0, nullptr, nullptr);
    ASSERT_FALSE(half.IsNull());
    app.BeginToolStatus(u"Resize", 1);
    EXPECT_TRUE(host.IsFilterPageOpen());
    app.OnPanelApplied(half, CDIBPtr(), u"Resize", /*keepPanel=*/0);
    EXPECT_FALSE(host.IsFilterPageOpen()) << "the page closed with its result";
    EXPECT_EQ(app.GetViewUndoCount(), 1);
    EXPECT_EQ(app.GetViewUndoDescription(), u"Resize");
    EXPECT_EQ(app.CanViewRedo(), 0);
    EXPECT_EQ(engine.GetSource()->GetWidth(), source->GetWidth() / 2);
    tools.ApplyPanelResult(half, CDIBPtr(), u"Again");
    EXPECT_EQ(app.GetViewUndoCount(), 2);
    app.Undo();
    EXPECT_EQ(app.GetViewUndoCount(), 1);
    EXPECT_EQ(app.CanViewRedo(), 1);
    EXPECT_EQ(app.GetViewRedoDescription(), u"Again");
    app.Redo();
    EXPECT_EQ(app.GetViewUndoCount(), 2);
    app.UndoToLevel(0, 0);
    EXPECT_EQ(app.GetViewUndoCount(), 0);
    EXPECT_EQ(engine.GetSource()->GetWidth(), source->GetWidth()) << "the picture as it was";

    // The preview bar, the tool status and cancel.
    app.ShowPreviewBar(1);
    EXPECT_TRUE(host.IsPreviewBarShown());
    EXPECT_TRUE(IsWindowVisible(view->GetPreviewPane()->m_hWnd));
    app.ShowPreviewBar(0);
    EXPECT_FALSE(IsWindowVisible(view->GetPreviewPane()->m_hWnd));
    app.SetToolStatus(u"", 0);
    EXPECT_TRUE(host.IsFilterPageOpen());
    app.OnPanelCancelled();
    EXPECT_FALSE(host.IsFilterPageOpen());
    app.BeginToolStatus(u"", 0);
    app.OnPanelClosed();
    EXPECT_FALSE(host.IsFilterPageOpen());

    // The tool's active state: refused while tool cursors are off.
    app.SetToolCursorEnabled(0);
    EXPECT_EQ(app.SetToolActive(1), 0);
    EXPECT_EQ(app.IsToolActive(), 0);
    app.SetToolCursorEnabled(1);
    EXPECT_EQ(app.SetToolActive(1), 1);
    EXPECT_EQ(app.IsToolActive(), 1);
    EXPECT_EQ(app.SetToolActive(0), 1);
    EXPECT_EQ(app.IsToolActive(), 0);

    // One tab bar for both interfaces; fitting clears the user's zoom.
    EXPECT_EQ(app.GetTabManager(), view->GetTabBar());
    EXPECT_EQ(tools.GetTabManager(), view->GetTabBar());
    app.SetZoomOverride(1);
    app.FitWholePicture();
    EXPECT_EQ(app.IsUserZoomed(), 0);
    EXPECT_EQ(view->GetZoomMode(), viewer::ZoomMode::FitWhole);

    // The histogram pane only under its feature.
    SetFeatureAvailable(30, 0);
    app.AllowHistogram(1);
    EXPECT_EQ(app.ToggleHistogram(), 0) << "not allowed without the feature";
    SetFeatureAvailable(30, 1);
    app.AllowHistogram(1);
    // The edit-mode pane is made on the first entry into edit mode.
    ASSERT_NE(view->GetHistogramBar(), nullptr);
    ASSERT_NE(view->GetHistogramBar()->m_hWnd, nullptr);
    const int shown = app.ToggleHistogram();
    EXPECT_EQ(app.IsHistogramShown(), shown);
    if (!shown)
        EXPECT_EQ(app.ToggleHistogram(), 1);
    EXPECT_EQ(app.IsHistogramShown(), 1);
    app.HideHistogram();
    EXPECT_EQ(app.IsHistogramShown(), 0);
    app.RestoreHistogram();
    EXPECT_EQ(app.IsHistogramShown(), 1) << "shown again as it was";
    EXPECT_NE(app.GetHistogramData(), nullptr);

    // The render settings' other two words.
    app.SetRenderSetting1(3);
    app.SetRenderSetting2(4);
    EXPECT_EQ(view->GetEditEngine().GetRenderSetting(1), 3);
    EXPECT_EQ(view->GetEditEngine().GetRenderSetting(2), 4);
    // A selection reset without a mask; metadata text without picking or expanding.
    EXPECT_EQ(app.ResetSelection(1), 0);
    std::u16string text = u"<File:Name>";
    EXPECT_EQ(app.BuildMetadataText(0, text, 0), 1);
    EXPECT_EQ(text, u"<File:Name>");
    text.clear();
    EXPECT_EQ(app.BuildMetadataText(0, text, 0), 0) << "nothing to build from";
    Mode(WM_MODE_VIEW);
    ASSERT_FALSE(view->IsEditMode());
    // Moving through the list by position.
    EXPECT_EQ(app.GoToPosition(1), 1);
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    EXPECT_EQ(app.ShowPicture(0), 1);
    EXPECT_EQ(view->GetCurrentIndex(), 0);
}
namespace
{
std::string WindowTitle(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return win32::Utf16ToUtf8(text);
}
CDIBPtr GreyPicture(int width, int height)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    return picture;
}
} // namespace

// The edit-mode histogram pane counts the picture of the view on show and
// is titled by it: the main view's (10945, "Developed" 10944 in develop
// mode), the engine's preview (987), the others (10946); pictures of the
// other views are kept for when their tab shows. Leaving edit mode gives
// the pane its own title back.
TEST_F(TheViewerEditMode, showsTheHistogramOfTheViewOnShowUnderItsTitle)
{
    SetFeatureAvailable(3, 0);
    SetFeatureAvailable(30, 1);
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    viewer::CViewerHost& host = view->GetHost();
    IHostAppCB& app = host;
    CHistogramBar* pane = view->GetHistogramBar();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->m_hWnd, nullptr);
    app.AllowHistogram(1);
    if (!app.IsHistogramShown())
        ASSERT_EQ(app.ToggleHistogram(), 1);
    ASSERT_EQ(app.IsHistogramShown(), 1);
    const auto counted = [&] { return pane->GetHistogram() ? pane->GetHistogram()->GetPixelCount() : -1; };
    const CDIBPtr compare = GreyPicture(40, 30), main = GreyPicture(64, 48), preview = GreyPicture(20, 10);
    app.SetHistogramMode(kViewKindMain);
    app.SetHistogramPicture(compare, kViewKindCompare);
    app.SetHistogramPicture(main, kViewKindMain);
    app.SetHistogramPicture(preview, kViewKindPreview);
    EXPECT_EQ(counted(), 64 * 48) << "only the main view's picture counts while it shows";
    struct Row
    {
        int kind;
        UINT title;
        int pixels;
    };
    const Row rows[] = {{kViewKindCompare, 10946, 40 * 30},
                        {kViewKindPreview, 987, 20 * 10},
                        {kViewKindMain, 10945, 64 * 48},
                        {kViewKindNone, 10946, 64 * 48}};
    for (const Row& row : rows)
    {
        host.OnTabShown(row.kind);
        EXPECT_EQ(host.GetHistogramMode(), row.kind);
        EXPECT_EQ(WindowTitle(pane->m_hWnd), win32::Utf16ToUtf8(LoadAppString(row.title).GetString())) << row.kind;
        EXPECT_EQ(counted(), row.pixels) << row.kind;
    }
    EXPECT_EQ(WindowTitle(pane->m_hWnd), "Original");
    // The tab bar's own tab change retitles it.
    CViewTabManager* tabs = view->GetTabBar();
    tabs->SelectTab(CViewTabManager::MainTabIndex(), TRUE);
    EXPECT_EQ(WindowTitle(pane->m_hWnd), "Screen");
    // The range the statistics cover, either way round.
    app.SetHistogramRange(200, 20);
    EXPECT_EQ(host.GetHistogramRangeLow(), 20);
    EXPECT_EQ(host.GetHistogramRangeHigh(), 200);
    // The pane as it shows the main view's picture, under its title.
    app.SetHistogramPicture(view->GetEditEngine().GetSource(), kViewKindMain);
    std::string shot = ArtifactFolder() + "/viewer-edit-histogram.png";
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(pane->m_hWnd), shot));
    Mode(WM_MODE_VIEW);
    ASSERT_FALSE(view->IsEditMode());
    EXPECT_EQ(WindowTitle(pane->m_hWnd), win32::Utf16ToUtf8(LoadAppString(21971).GetString()));
}

// The edit view's cursor follows the tool and its selection shape: plain,
// adding with Shift, taking away with Ctrl (the plain one while a shape is
// drawn); the brushes' crosshair, or none while the view draws the brush's
// outline; the hands over a picture larger than the view, else the arrow.
// Each of the thirteen is the program's own cursor resource.
TEST_F(TheViewerEditMode, givesTheEditViewTheCursorOfItsToolAndShape)
{
    SetFeatureAvailable(3, 0);
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    viewer::CViewerHost& host = view->GetHost();
    IHostAppCB& app = host;
    using H = viewer::CViewerHost;
    for (const UINT id : {10466u, 21289u, 21322u, 21334u, 10803u, 21291u, 21293u, 21294u, 21295u, 21299u, 21300u,
                          21301u, 21303u})
        EXPECT_NE(LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)), nullptr) << id;
    CEditDIBView* main = view->GetTabBar()->GetMainView();
    ASSERT_NE(main->m_hWnd, nullptr);
    RECT client{};
    GetClientRect(main->m_hWnd, &client);
    const int x = client.right / 2, y = client.bottom / 2;
    ASSERT_GT(x, 0);
    struct Row
    {
        int kind;
        UINT toolFlags, keys, cursor;
    };
    const Row rows[] = {
        {H::kToolRectSelect, 0, 0, H::kCursorRectangle},
        {H::kToolRectSelect, 0, MK_SHIFT, H::kCursorRectangleAdd},
        {H::kToolRectSelect, 0, MK_CONTROL, H::kCursorRectangleSubtract},
        {H::kToolRectSelect, 0, MK_SHIFT | MK_LBUTTON, H::kCursorRectangle},
        {H::kToolRectSelect, 1, 0, H::kCursorEllipse},
        {H::kToolRectSelect, 1, MK_SHIFT, H::kCursorEllipseAdd},
        {H::kToolRectSelect, 1, MK_CONTROL, H::kCursorEllipseSubtract},
        {H::kToolFreeSelect, 0, 0, H::kCursorFreehand},
        {H::kToolFreeSelect, 0, MK_SHIFT, H::kCursorFreehandAdd},
        {H::kToolFreeSelect, 0, MK_CONTROL | MK_LBUTTON, H::kCursorFreehand},
        {H::kToolFreeSelect, 0, MK_CONTROL, H::kCursorFreehandSubtract},
        {H::kToolMagicWand, 0, 0, H::kCursorWand},
        {H::kToolMagicWand, 0, MK_SHIFT, H::kCursorWandAdd},
        {H::kToolMagicWand, 0, MK_CONTROL, H::kCursorWandSubtract},
        {H::kToolClone, 0, 0, H::kCursorBrush},
    };
    for (const Row& row : rows)
    {
        app.SelectTool(row.kind, 0, row.toolFlags);
        app.GetToolSettings()->brushSize = 1; // too small for an outline
        app.UpdateToolCursor();
        app.SetViewCursor(row.keys, x, y);
        EXPECT_EQ(host.GetViewCursorId(), row.cursor) << row.kind << "/" << row.toolFlags << "/" << row.keys;
    }
    // A brush large enough on screen: the view draws its outline at the
    // pointer instead of a cursor; a selection tool drops the outline.
    const auto brushOutlineOn = [&] {
        ViewOptions options;
        main->GetViewOptions(&options);
        return options.showBrushCursor != 0;
    };
    app.SelectTool(H::kToolRepair, 0, 0);
    app.GetToolSettings()->brushSize = 80;
    app.UpdateToolCursor();
    EXPECT_TRUE(host.IsOutlineShown());
    EXPECT_TRUE(brushOutlineOn());
    int zoomNumerator = 1, zoomDenominator = 1;
    main->GetZoom(&zoomNumerator, &zoomDenominator);
    EXPECT_GE(main->GetBrushCursorSide(), 80 * zoomNumerator / zoomDenominator);
    app.SetViewCursor(0, x, y);
    EXPECT_EQ(host.GetViewCursorId(), 0u) << "the outline instead of a cursor";
    host.OnViewMouseMove(0, x, y);
    EXPECT_TRUE(main->IsBrushCursorShown());
    // A point outside the view changes nothing.
    app.SelectTool(H::kToolRectSelect, 0, 0);
    EXPECT_FALSE(brushOutlineOn());
    app.SetViewCursor(0, x, y);
    app.SetViewCursor(MK_SHIFT, client.right + 5, y);
    EXPECT_EQ(host.GetViewCursorId(), UINT(H::kCursorRectangle));
    // The view's own cursor request reaches the host.
    app.SelectTool(H::kToolFreeSelect, 0, 0);
    POINT centre{x, y};
    ClientToScreen(main->m_hWnd, &centre);
    SetCursorPos(centre.x, centre.y);
    SendMessageW(main->m_hWnd, WM_SETCURSOR, WPARAM(main->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(host.GetViewCursorId(), UINT(H::kCursorFreehand));
    // No tool: the arrow over a fitted picture, the open hand over one larger than the view.
    app.SelectTool(H::kToolDrawing, 0, 0);
    app.SetViewCursor(0, x, y);
    EXPECT_EQ(host.GetViewCursorId(), UINT(reinterpret_cast<UINT_PTR>(IDC_ARROW)));
    view->OnCommand(CViewerFrame::kZoomIn);
    view->OnCommand(CViewerFrame::kZoomIn);
    view->OnCommand(CViewerFrame::kZoomIn);
    ASSERT_TRUE(view->GetTabBar()->GetCurrentView()->CanScroll());
    app.SetViewCursor(0, x, y);
    EXPECT_EQ(host.GetViewCursorId(), UINT(H::kCursorOpenHand));
}

// The tool mouse slots hand a point inside the main view to the current
// tool in picture co-ordinates (a right press sets the clone brush's source
// point there), and answer 0 without a tool that reports a kind, outside
// the view and while the tool is active.
TEST_F(TheViewerEditMode, handsTheToolMouseSlotsToTheToolInsideTheView)
{
    SetFeatureAvailable(3, 0);
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    Mode(WM_MODE_EDIT);
    ASSERT_TRUE(view->IsEditMode());
    viewer::CViewerHost& host = view->GetHost();
    IHostAppCB& app = host;
    CEditDIBView* main = view->GetTabBar()->GetMainView();
    RECT client{};
    GetClientRect(main->m_hWnd, &client);
    const int x = client.right / 2, y = client.bottom / 2;
    app.SelectTool(viewer::CViewerHost::kToolDrawing, 0, 0);
    EXPECT_EQ(app.ToolButtonDown(MK_LBUTTON, x, y), 0) << "the drawing tool reports no kind";
    EXPECT_EQ(app.ToolMouseMove(0, x, y), 0);
    app.SelectTool(viewer::CViewerHost::kToolClone, 0, 0);
    auto* brush = dynamic_cast<CBrushTool*>(host.GetDrawingTool());
    ASSERT_NE(brush, nullptr);
    const POINT before = brush->GetSource();
    EXPECT_EQ(app.ToolButtonDown(MK_RBUTTON, client.right + 10, y), 0) << "outside the view";
    ASSERT_EQ(app.SetToolActive(1), 1) << "the brushes turn tool cursors on";
    EXPECT_EQ(app.ToolButtonDown(MK_RBUTTON, x, y), 0) << "not while the tool is active";
    EXPECT_EQ(brush->GetSource().x, before.x);
    EXPECT_EQ(brush->GetSource().y, before.y);
    ASSERT_EQ(app.SetToolActive(0), 1);
    app.ToolButtonDown(MK_RBUTTON, x, y);
    const POINT expected = main->ClientToImage(POINT{x, y});
    EXPECT_EQ(brush->GetSource().x, expected.x);
    EXPECT_EQ(brush->GetSource().y, expected.y);
    EXPECT_EQ(app.ToolMouseMove(0, x, y), 1);
    EXPECT_EQ(host.GetToolHit(), 1);
}

namespace
{
struct SeenRequest
{
    int calls = 0;
    int files = 0;
    std::u16string path, settings, profile;
    int width = 0, height = 0;
    HWND owner = nullptr;
};
SeenRequest& Seen()
{
    static SeenRequest seen;
    return seen;
}
int RecordRawOptions(const viewer::RawOptionsRequest& request)
{
    SeenRequest& seen = Seen();
    ++seen.calls;
    seen.files = request.files ? request.files->GetCount() : 0;
    if (seen.files > 0)
    {
        const CWideString path = request.files->GetAt(0)->GetPath(/*followShortcut=*/FALSE);
        seen.path = path.GetText() ? path.GetText() : u"";
    }
    seen.settings = request.settings;
    seen.profile = request.outputProfile;
    seen.width = request.width;
    seen.height = request.height;
    seen.owner = request.owner;
    return 1;
}
} // namespace

// 21949 (Edit > Export with the Develop Settings, feature 37) and the
// engine's call open the RAW-processing options on the picture on show with
// the settings text, starting from the size the text develops it to (the
// file's own size without one); without the feature, the runner or an
// entry nothing opens.
TEST_F(TheViewerEditMode, opensTheRawProcessingOptionsAtTheSizeTheSettingsDevelopTo)
{
    Seen() = SeenRequest{};
    viewer::SetRawOptionsRunner(&RecordRawOptions);
    struct RunnerReset
    {
        ~RunnerReset() { viewer::SetRawOptionsRunner(nullptr); }
    } reset;
    ASSERT_TRUE(Open({Jpeg("a.jpg")}));
    CViewerFrame* view = View();
    viewer::CViewerHost& host = view->GetHost();
    IHostAppCB& app = host;
    SetFeatureAvailable(viewer::kRawProcessingOptionsFeature, 0);
    EXPECT_FALSE(view->GetCommandState(viewer::kRawProcessingOptionsCommand).enabled);
    EXPECT_EQ(app.OpenRawProcessingOptions(u""), 0);
    EXPECT_EQ(Seen().calls, 0);
    SetFeatureAvailable(viewer::kRawProcessingOptionsFeature, 1);
    EXPECT_TRUE(view->GetCommandState(viewer::kRawProcessingOptionsCommand).enabled);
    // The menu command: the stored settings (none), the file's own size.
    SendMessageW(viewer->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(viewer::kRawProcessingOptionsCommand, 0), 0);
    ASSERT_EQ(Seen().calls, 1);
    EXPECT_EQ(Seen().files, 1);
    EXPECT_EQ(win32::Utf16ToUtf8(Seen().path), folder.Path("a.jpg"));
    EXPECT_EQ(Seen().settings, u"");
    EXPECT_EQ(Seen().width, 640);
    EXPECT_EQ(Seen().height, 480);
    EXPECT_EQ(Seen().owner, viewer->GetSafeHwnd());
    // The engine's call with settings that crop the left half.
    const std::u16string leftHalf = u"<command><name>Develop</name><parameters>"
                                    u"<int id=\"Crop.Active\">1</int><int id=\"Crop.Automatic\">0</int>"
                                    u"<int id=\"Crop.ProportionConstrained\">0</int>"
                                    u"<float id=\"Crop.Left\">0.000000</float><float id=\"Crop.Top\">0.000000</float>"
                                    u"<float id=\"Crop.Right\">0.500000</float><float id=\"Crop.Bottom\">1.000000</float>"
                                    u"</parameters></command>";
    EXPECT_EQ(app.OpenRawProcessingOptions(leftHalf.c_str()), 1);
    ASSERT_EQ(Seen().calls, 2);
    EXPECT_EQ(Seen().settings, leftHalf);
    EXPECT_NEAR(Seen().width, 320, 1);
    EXPECT_EQ(Seen().height, 480);
    // Without a runner the command is off and nothing opens.
    viewer::SetRawOptionsRunner(nullptr);
    EXPECT_FALSE(view->GetCommandState(viewer::kRawProcessingOptionsCommand).enabled);
    EXPECT_EQ(app.OpenRawProcessingOptions(u""), 0);
    EXPECT_EQ(Seen().calls, 2);
}
} // namespace viewer_edit_mode_test
