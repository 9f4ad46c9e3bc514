// The viewer frame over real JPEG pictures: its picture fitted above the film
// strip, stepping by the pane's commands and by picking in the strip, the
// strip collapsed to its caption; and the strip's develop settings over the
// catalog's store, checked in a camera file's companion with exiftool.
#include "BrowseTestSupport.h"
#include "Products/Lumio/app/tests/PictureCompare.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "DialogDriver.h"
#include "Products/Lumio/viewer/CaptionSettings.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Platform/windows/SystemMetrics.h"
#include <cstring>
#include "Products/Lumio/viewer/HistogramBar.h"
#include "Products/Lumio/viewer/MagnifyBar.h"
#include "Products/Lumio/viewer/SurveyBar.h"
#include "Common/imaging/SurveyWindows.h"
#include "Products/Lumio/viewer/PageView.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/viewer/ViewModeToolbar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Common/ui/ZoomSlider.h"
#include "Products/Lumio/viewer/src/PaneSupport.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Common/imaging/ImageHistogram.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/win32/Utf.h"
#include <sys/stat.h>
#include <unistd.h>
#include "Products/Lumio/viewer/ZoomToDialog.h"
#include "Products/Lumio/viewer/TextOverlaysDialog.h"
#include <functional>
#include "Platform/media/AudioPlayer.h"
#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Common/foundation/TextConvert.h"
#include "Platform/windows/Resource.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/win32/Volumes.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/imaging/tests/plugins/TestPagesControl.h"
#include <dlfcn.h>
#include <map>
#include "PostedMessagesWindow.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace viewer_frame_test {

// Renders go to the build's test-artifacts folder (made when missing).
inline std::string ArtifactFolder()
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(folder);
    return folder;
}

using namespace browsetest;

namespace
{
constexpr const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

struct Colour
{
    const char* name;
    int r, g, b;
};
const Colour kPictures[] = {{"a.jpg", 200, 40, 30}, {"b.jpg", 30, 160, 60}, {"c.jpg", 20, 60, 220}};

class TheViewer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        for (const Colour& c : kPictures)
            ASSERT_TRUE(MakePicture("-size 320x240 xc:'rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                                        std::to_string(c.b) + ")' -quality 95",
                                    folder.Path(c.name)));
        InstallViewerFrame();
        MakeViewer();
        // Message boxes are answered OK and kept.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
        SetViewerViewMaker(nullptr);
        win::test::UseRealClock();
    }
    bool Open(const std::vector<std::string>& names)
    {
        StringTable paths;
        paths.SetOwnsItems(1);
        for (const std::string& name : names)
            paths.Add(DupStringW(W(folder.Path(name)).c_str()));
        OpenFilesRequest request;
        request.paths = &paths;
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(viewer->GetView()); }
    // A page's decode state, read under the lock the view's decode thread
    // steps its picture under (a picture read ahead is read once its loader ended).
    bool Decoded(const Image* image, int page = -1)
    {
        ImageView::ImageLock lock(View() ? View()->GetPictureView() : nullptr);
        return image && const_cast<Image*>(image)->IsPageDecoded(page);
    }
    bool FullSize(const Image* image)
    {
        ImageView::ImageLock lock(View() ? View()->GetPictureView() : nullptr);
        return image && const_cast<Image*>(image)->IsFullSizeDecoded(-1);
    }
    bool FromPreview(const Image* image)
    {
        ImageView::ImageLock lock(View() ? View()->GetPictureView() : nullptr);
        return image && const_cast<Image*>(image)->GetPageDecodeFlag(-1);
    }
    // A new viewer over the options as they are now, shown at 800 x 600.
    void MakeViewer()
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer = std::make_unique<Viewer>(store.get());
        ASSERT_TRUE(viewer->Create());
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
    }
    // The picture's colour at the centre of the area above the strip, once its
    // decode has reached it.
    bool ShowsColour(const Colour& c, win::test::Image* shown = nullptr)
    {
        HWND picture = View()->GetPictureArea();
        RECT r{};
        GetClientRect(picture, &r);
        win::test::Image image;
        const bool seen = win::test::PumpUntil([&] {
            image = win::test::RenderWindow(picture);
            const COLORREF at = image.At(r.right / 2, r.bottom / 2);
            return std::abs(GetRValue(at) - c.r) < 20 && std::abs(GetGValue(at) - c.g) < 20 &&
                   std::abs(GetBValue(at) - c.b) < 20;
        });
        if (shown)
            *shown = image;
        return seen;
    }
    // The client area's height between the menu bar and the bottom bars.
    int RoomHeight()
    {
        RECT client{}, bar{};
        GetClientRect(viewer->GetSafeHwnd(), &client);
        int room = client.bottom;
        for (HWND b : {View()->GetMenuBar(), View()->GetStatusBar() ? View()->GetStatusBar()->m_hWnd : nullptr,
                       View()->GetToolbar() ? View()->GetToolbar()->m_hWnd : nullptr})
            if (b && IsWindowVisible(b) && GetWindowRect(b, &bar))
                room -= bar.bottom - bar.top;
        return room;
    }
    std::u16string Title()
    {
        WCHAR text[512] = {};
        GetWindowTextW(viewer->GetSafeHwnd(), text, 512);
        return text;
    }

    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Viewer> viewer;
};
} // namespace

TEST_F(TheViewer, showsItsPictureFittedAboveTheFilmStripOfItsFiles)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetPane(), nullptr);
    ASSERT_NE(view->GetPane()->GetStrip(), nullptr);
    EXPECT_EQ(view->GetPane()->GetItemCount(), 3);
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    EXPECT_EQ(view->GetPane()->GetStrip()->GetCurrentIndex(), 0);

    // The pane along the bottom at its height, the picture over the rest.
    RECT client{}, pane{}, picture{};
    GetClientRect(viewer->GetSafeHwnd(), &client);
    GetWindowRect(view->GetPane()->GetSafeHwnd(), &pane);
    GetWindowRect(view->GetPictureArea(), &picture);
    EXPECT_EQ(pane.bottom - pane.top, view->GetPane()->GetPreferredSize().cy);
    EXPECT_EQ(pane.right - pane.left, client.right);
    EXPECT_EQ(picture.bottom, pane.top);
    EXPECT_EQ((picture.bottom - picture.top) + (pane.bottom - pane.top), RoomHeight());
    // 320 x 240 fits: shown at its own size, never enlarged, in the middle.
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    RECT shownAt{};
    GetWindowRect(view->GetPictureWindow(), &shownAt);
    EXPECT_EQ(shownAt.right - shownAt.left, 320);
    EXPECT_EQ(shownAt.bottom - shownAt.top, 240);
    EXPECT_LE(std::abs((shownAt.left + shownAt.right) - (picture.left + picture.right)), 1);
    EXPECT_LE(std::abs((shownAt.top + shownAt.bottom) - (picture.top + picture.bottom)), 1);
    win::test::Image shown;
    EXPECT_TRUE(ShowsColour(kPictures[0], &shown));
    EXPECT_NE(Title().find(u"a.jpg"), std::u16string::npos);

    // The strip's thumbnails arrive: the whole window rendered and looked at.
    CRawProcessFileListCtrl* strip = view->GetPane()->GetStrip()->GetListCtrl();
    const RECT cell = strip->GetItemRect(2);
    EXPECT_TRUE(win::test::PumpUntil([&] {
        const win::test::Image image = win::test::RenderWindow(strip->GetSafeHwnd());
        const COLORREF at = image.At((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        return GetBValue(at) > 180 && GetRValue(at) < 60;
    }));
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-strip.png");
}

// A file of the strip changed by someone else (a browser's tool turning or
// rewriting it, its date kept): the frame hears it and the strip's thumbnail is made again
// from the file, not kept from before.
TEST_F(TheViewer, makesTheStripsThumbnailAgainWhenItsFileChangedElsewhere)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    CRawProcessFileListCtrl* strip = view->GetPane()->GetStrip()->GetListCtrl();
    const RECT cell = strip->GetItemRect(2);
    auto cellColour = [&] {
        const win::test::Image image = win::test::RenderWindow(strip->GetSafeHwnd());
        return image.At((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    };
    ASSERT_TRUE(win::test::PumpUntil([&] {
        const COLORREF at = cellColour();
        return GetBValue(at) > 180 && GetRValue(at) < 60;
    }));

    // c.jpg rewritten yellow with its date kept (as the batch tools keep it).
    const auto written = std::filesystem::last_write_time(folder.Path("c.jpg"));
    ASSERT_TRUE(MakePicture("-size 320x240 xc:'rgb(230,220,20)' -quality 95", folder.Path("c.jpg")));
    std::filesystem::last_write_time(folder.Path("c.jpg"), written);
    CDirRefTable changed;
    changed.Add(view->GetPane()->GetStrip()->GetEntry(2));
    viewer->AnnounceEntriesChanged(changed);
    EXPECT_TRUE(win::test::PumpUntil([&] {
        const COLORREF at = cellColour();
        return GetRValue(at) > 180 && GetGValue(at) > 180 && GetBValue(at) < 80;
    }));
    // The picture shown (a.jpg) stays as it was.
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    EXPECT_TRUE(ShowsColour(kPictures[0]));
}

// Camera files without settings show their embedded preview while the
// display options say so ("UseRAWEmbeddedPreview", on): exiftool's RAF its
// JPEG; its CRW, which carries neither a preview nor pixels the raw plug-in
// develops, is named as a picture that cannot be shown, with the reason.
TEST_F(TheViewer, showsACameraFilesPreviewOrSaysItCannotBeShown)
{
    const std::string samples = "/usr/local/share/lumio-testdata/exiftool/Image-ExifTool-12.57/t/images/";
    for (const char* name : {"FujiFilm.raf", "CanonRaw.crw"})
        std::filesystem::copy_file(samples + name, folder.Path(name));
    ASSERT_TRUE(Open({"FujiFilm.raf", "CanonRaw.crw"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    Image* shown = nullptr;
    constexpr DWORD kHangGuardMs = 60000;
    // The picture is asked for its pages only once the view's decode thread
    // has ended with it (the thread writes them while it runs).
    EXPECT_TRUE(win::test::PumpUntil(
        [&] {
            ImageView* picture = view->GetPictureView();
            shown = picture ? picture->GetImage() : nullptr;
            return shown && !picture->IsDecoding() && Decoded(shown, 0);
        },
        kHangGuardMs));
    EXPECT_EQ(view->GetFailureText(), u"");
    EXPECT_TRUE(IsWindowVisible(view->GetPictureWindow()));

    ASSERT_TRUE(view->ShowListIndex(1, FALSE));
    EXPECT_TRUE(win::test::PumpUntil([&] { return !view->GetFailureText().empty(); }, kHangGuardMs));
    EXPECT_EQ(view->GetFailureText().rfind(u"The picture cannot be shown.", 0), 0u) << N(CWideString(view->GetFailureText().c_str()));
    EXPECT_FALSE(IsWindowVisible(view->GetPictureWindow()));
    // And a box says so, once.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The picture cannot be opened.");
    // The words are drawn in the middle of the area.
    HWND area = view->GetPictureArea();
    RECT r{};
    GetClientRect(area, &r);
    const win::test::Image image = win::test::RenderWindow(area);
    int light = 0;
    for (int y = r.bottom / 2 - 20; y < r.bottom / 2 + 20; ++y)
        for (int x = 0; x < r.right; ++x)
            light += GetRValue(image.At(x, y)) > 150;
    EXPECT_GT(light, 20);
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-cannot-be-shown.png");
}

// The strip of a folder's files takes the camera raws and the JPEG, and
// leaves out a companion and, once its decode found no picture, a text
// file named like a JPEG.
TEST_F(TheViewer, stripsTheCameraRawsWithTheJpegAndLeavesOutWhatIsNoPicture)
{
    const std::string samples = "/usr/local/share/lumio-testdata/exiftool/Image-ExifTool-12.57/t/images/";
    std::filesystem::copy_file(kCameraRaw, folder.Path("IMG_5952.CR2"));
    for (const char* name : {"CanonRaw.crw", "FujiFilm.raf", "Minolta.mrw"})
        std::filesystem::copy_file(samples + name, folder.Path(name));
    std::ofstream(folder.Path("x.jpg")) << "not a picture";
    std::ofstream(folder.Path("IMG_5952.xmp")) << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    ASSERT_TRUE(Open({"a.jpg", "IMG_5952.CR2", "CanonRaw.crw", "FujiFilm.raf", "Minolta.mrw", "x.jpg", "IMG_5952.xmp"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    CRawProcessFileList* strip = view->GetPane()->GetStrip();
    EXPECT_TRUE(win::test::PumpUntil(
        [&] {
            win::test::RenderWindow(strip->GetListCtrl()->GetSafeHwnd());
            return view->GetPane()->GetItemCount() == 5;
        },
        60000));
    std::vector<std::string> names;
    for (int i = 0; i < view->GetPane()->GetItemCount(); ++i)
    {
        const std::string path = N(strip->GetEntry(i)->GetPath(FALSE));
        names.push_back(path.substr(path.find_last_of('/') + 1));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CanonRaw.crw", "FujiFilm.raf", "IMG_5952.CR2", "Minolta.mrw", "a.jpg"}));
}

TEST_F(TheViewer, stepsByThePanesCommandsAndByPickingInTheStrip)
{
    win::test::UseTestClock();
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    CRawProcessFileList* strip = view->GetPane()->GetStrip();
    struct Step
    {
        UINT command;
        int index; // shown afterwards
    };
    // The previous command at the first picture stays there; the next one at the last too.
    for (const Step& s : {Step{1993, 0}, Step{1992, 1}, Step{1992, 2}, Step{1992, 2}, Step{1993, 1}})
    {
        SendMessageW(viewer->GetSafeHwnd(), WM_COMMAND, s.command, 0);
        EXPECT_EQ(view->GetCurrentIndex(), s.index) << s.command;
        EXPECT_EQ(strip->GetCurrentIndex(), s.index) << s.command;
        EXPECT_NE(Title().find(W(kPictures[s.index].name)), std::u16string::npos) << s.command;
    }
    EXPECT_TRUE(ShowsColour(kPictures[1]));

    // A click on the first thumbnail shows that picture once the pick's delay passed.
    win::test::AdvanceClock(GetDoubleClickTime() + 1);
    win::test::PumpUntilIdle();
    CRawProcessFileListCtrl* list = strip->GetListCtrl();
    const RECT r = list->GetItemRect(0);
    win::test::Click(win::test::ScreenPoint(list->GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(CRawProcessFileListCtrl::kPickDelayMs + 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    EXPECT_TRUE(ShowsColour(kPictures[0]));
    // The pane's next part posts 1992 to the viewer.
    PostMessageW(viewer->GetSafeHwnd(), WM_COMMAND, CViewerThumbnailListWrapper::kNextCommand, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetCurrentIndex(), 1);
}

TEST_F(TheViewer, collapsesTheStripToItsCaptionAndGivesThePictureTheRest)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    RECT client{}, pane{}, picture{};
    GetClientRect(viewer->GetSafeHwnd(), &client);
    view->SetStripExpanded(FALSE);
    GetWindowRect(view->GetPane()->GetSafeHwnd(), &pane);
    GetWindowRect(view->GetPictureArea(), &picture);
    EXPECT_EQ(pane.bottom - pane.top, CViewerFrame::kCollapsedPaneHeight);
    EXPECT_EQ(picture.bottom - picture.top, RoomHeight() - CViewerFrame::kCollapsedPaneHeight);
    EXPECT_FALSE(view->GetPane()->IsExpanded());
    EXPECT_FALSE(IsWindowVisible(view->GetPane()->GetStrip()->GetListCtrl()->GetSafeHwnd()));
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-collapsed.png");
    view->SetStripExpanded(TRUE);
    GetWindowRect(view->GetPane()->GetSafeHwnd(), &pane);
    EXPECT_EQ(pane.bottom - pane.top, view->GetPane()->GetPreferredSize().cy);
    EXPECT_TRUE(IsWindowVisible(view->GetPane()->GetStrip()->GetListCtrl()->GetSafeHwnd()));
    // A window of another size (the least one) lays both out again.
    MoveWindow(viewer->GetSafeHwnd(), 0, 0, 300, 400, TRUE);
    GetClientRect(viewer->GetSafeHwnd(), &client);
    GetWindowRect(view->GetPane()->GetSafeHwnd(), &pane);
    GetWindowRect(view->GetPictureArea(), &picture);
    EXPECT_EQ(pane.right - pane.left, client.right);
    EXPECT_EQ((picture.bottom - picture.top) + (pane.bottom - pane.top), RoomHeight());
    // 320 x 240 made smaller when the area above the strip is lower than it.
    EXPECT_EQ(view->GetZoom() < 1.0, picture.bottom - picture.top < 240);
}

TEST_F(TheViewer, mergesCopiesAndClearsDevelopSettingsInTheCameraFilesCompanion)
{
    ASSERT_TRUE(Open({"a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    std::filesystem::copy_file(kCameraRaw, folder.Path("first.CR2"));
    std::filesystem::copy_file(kCameraRaw, folder.Path("second.CR2"));
    CDataManager dm{u"", 0};
    dm.Initialize();
    const DirEntryRefCountPtr first = dm.GetDirEntry(W(folder.Path("first.CR2")).c_str());
    const DirEntryRefCountPtr second = dm.GetDirEntry(W(folder.Path("second.CR2")).c_str());
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    auto dpp = [&](const char* stem) {
        std::string out = CommandOutput("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" + folder.Path(stem) + ".xmp'");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    const std::u16string preset = u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters>"
                                  u"<float id=\"Exposure.Exposure\">0.75</float>"
                                  u"<int id=\"Exposure.Active\">1</int></parameters></command>";
    // A text that is no develop document is refused.
    CDevelopParams params;
    CDevelopSettingsFlags flags;
    EXPECT_FALSE(view->DevelopParamsFromXMLSelective(CWideString(u"not settings"), params, flags));
    ASSERT_TRUE(view->DevelopParamsFromXMLSelective(CWideString(preset.c_str()), params, flags));
    EXPECT_EQ(flags.ToBits(), 1u) << "the exposure amount alone";
    EXPECT_EQ(params.exposureExposure, 0.75);
    EXPECT_FALSE(view->HasDevelopState(first));
    ASSERT_TRUE(view->MergeDevelopSettings(first, params, flags, view->GetDevelopStoreValue()));
    EXPECT_TRUE(view->HasDevelopState(first));
    const std::string written = dpp("first");
    EXPECT_NE(written.find("<float id=\"Exposure.Exposure\">0.750000</float>"), std::string::npos) << written;

    // A second merge replaces the exposure and keeps the rest.
    const std::u16string brighter = u"<command><name>Develop</name><parameters>"
                                    u"<float id=\"Exposure.Exposure\">1.5</float></parameters></command>";
    ASSERT_TRUE(view->DevelopParamsFromXMLSelective(CWideString(brighter.c_str()), params, flags));
    ASSERT_TRUE(view->MergeDevelopSettings(first, params, flags, 0));
    const std::string again = dpp("first");
    EXPECT_NE(again.find("<float id=\"Exposure.Exposure\">1.500000</float>"), std::string::npos) << again;
    EXPECT_EQ(again.find("0.75"), std::string::npos) << again;
    EXPECT_NE(again.find("<int id=\"Exposure.Active\">1</int>"), std::string::npos) << again;

    // Copied through the clipboard to the other file, every group chosen.
    EXPECT_FALSE(view->HasDevelopState(second));
    viewertest::WithDialog(CDevelopSettingsDlgBase::kSelectAll, [](HWND d) {
        SendMessageW(GetDlgItem(d, CDevelopSettingsDlgBase::kSelectAll), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    }, [&] { view->CopyDevelopSettings(first); });
    ASSERT_TRUE(view->CanPasteDevelopSettings());
    CDevelopParams pasted;
    CDevelopSettingsFlags pastedFlags;
    pastedFlags.SetAll(0);
    ASSERT_TRUE(view->PasteDevelopSettings(pasted, pastedFlags));
    EXPECT_EQ(pastedFlags.ToBits(), CDevelopSettingsFlags{}.ToBits()) << "a stored text carries every group";
    ASSERT_TRUE(view->MergeDevelopSettings(second, pasted, pastedFlags, 0));
    EXPECT_NE(dpp("second").find("<float id=\"Exposure.Exposure\">1.500000</float>"), std::string::npos);

    // Settings carrying only a crop paste the crop group alone: the crop is
    // written, the exposure and white balance stay as they were, and the
    // developed size is stamped.
    const std::u16string crop = u"<command><name>Develop</name><parameters><int id=\"Crop.Active\">1</int>"
                                u"<float id=\"Crop.Left\">0.500000</float></parameters></command>";
    ASSERT_TRUE(first->GetAsset()->SetDevelopSettings({.text = crop.c_str(), .entry = first}));
    viewertest::WithDialog(CDevelopSettingsDlgBase::kSelectAll, [](HWND d) {
        SendMessageW(GetDlgItem(d, CDevelopSettingsDlgBase::kClearAll), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(d, 27343), BM_CLICK, 0, 0); // the crop alone
        SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    }, [&] { view->CopyDevelopSettings(first); });
    CDevelopParams cropped;
    CDevelopSettingsFlags cropFlags;
    ASSERT_TRUE(view->PasteDevelopSettings(cropped, cropFlags));
    CDevelopSettingsFlags cropAlone;
    cropAlone.SetAll(0);
    cropAlone.crop = 1;
    EXPECT_EQ(cropFlags.ToBits(), cropAlone.ToBits());
    ASSERT_TRUE(view->MergeDevelopSettings(second, cropped, cropFlags, 0));
    const std::string both = dpp("second");
    EXPECT_NE(both.find("<float id=\"Exposure.Exposure\">1.500000</float>"), std::string::npos) << both;
    EXPECT_NE(both.find("<float id=\"Crop.Left\">0.500000</float>"), std::string::npos) << both;
    EXPECT_NE(both.find("CroppedRotatedWidth"), std::string::npos) << both;
    EXPECT_NE(both.find("<int id=\"WhiteBalance.Temperature\">4990</int>"), std::string::npos) << both;
    EXPECT_NE(both.find("<int id=\"Rotation.Rotate90\">0</int>"), std::string::npos) << both;

    // Cleared: no settings left, in the row or the companion.
    ASSERT_TRUE(view->ClearDevelopSettings(first, 0));
    EXPECT_FALSE(view->HasDevelopState(first));
    EXPECT_EQ(dpp("first").find("Exposure"), std::string::npos);
    // The item model's answers the develop filter asks.
    EXPECT_EQ(view->GetCatalogKind(first), 1);
    EXPECT_NE(view->GetDevelopSupport(first), 0);
    EXPECT_FALSE(view->IsMovieOrAudio(first));
    std::ofstream(folder.Path("clip.mp4")) << "not really";
    EXPECT_TRUE(view->IsMovieOrAudio(dm.GetDirEntry(W(folder.Path("clip.mp4")).c_str())));
}

TEST_F(TheViewer, readsTheGlobalPresetsAndAppliesSettingsToTheShownCameraFile)
{
    // Two presets and a key without a text, as the develop page stores them.
    struct Preset
    {
        const char16_t* name;
        const char16_t* text; // null: the key has no value
    };
    const std::u16string warm = u"<command><name>Develop</name><parameters>"
                                u"<int id=\"WhiteBalance.Temperature\">6500</int></parameters></command>";
    const Preset presets[] = {{u"Warm & Soft", warm.c_str()}, {u"Empty", nullptr}};
    for (const Preset& p : presets)
    {
        CSettingsKey key(HKEY_CURRENT_USER, (std::u16string(CViewerFrame::kGlobalPresetsKey) + u"\\" + p.name).c_str());
        if (p.text)
        {
            ASSERT_EQ(key.SetString(nullptr, p.text), ERROR_SUCCESS);
        }
    }
    std::filesystem::copy_file(kCameraRaw, folder.Path("shown.CR2"));
    ASSERT_TRUE(Open({"shown.CR2", "a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    std::vector<CPreset> read;
    view->GetGlobalPresets(read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(std::u16string(read[0].GetName().GetText()), u"Warm & Soft");
    EXPECT_EQ(std::u16string(read[0].GetParameters().GetText()), warm);
    // The strip's menu lists them through its preset menu.
    CDevelopPresetMenu menu;
    ASSERT_EQ(menu.GetPresets().size(), 1u);

    // Applied to the picture shown: stored in the camera file's companion.
    CDevelopParams params;
    CDevelopSettingsFlags flags;
    ASSERT_TRUE(view->DevelopParamsFromXMLSelective(read[0].GetParameters(), params, flags));
    EXPECT_TRUE(view->ApplyDevelopParams(params, flags, read[0].GetName()));
    const std::string dpp = CommandOutput("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" + folder.Path("shown.xmp") + "'");
    EXPECT_NE(dpp.find("<int id=\"WhiteBalance.Temperature\">6500</int>"), std::string::npos) << dpp;
    EXPECT_TRUE(view->HasDevelopState(view->GetCurrentEntry()));
}

} // namespace viewer_frame_test

namespace viewer_frame_test {
// The three-picture cache in the frame: the shown picture complete, the next
// one is read ahead on the loader thread; paging to it shows that very
// picture; paging back shows the one just left without a decode; at the
// end of the list the read-ahead turns round to the entry before.
TEST_F(TheViewer, pagesToThePictureReadAheadAndBackToTheOneLeftWithoutDecodingAgain)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    const viewer::ImageCache& cache = view->GetCache();
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    Image* first = cache.GetCurrent();
    ASSERT_NE(first, nullptr);
    // Read ahead: the next entry, decoded by the loader.
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return cache.GetAheadIndex() == 1 && !view->GetLoader().GetLoadingImage() &&
               cache.GetAhead() && Decoded(cache.GetAhead());
    }));
    Image* next = cache.GetAhead();
    EXPECT_EQ(view->GetLoader().GetDecodesStarted(), 1);

    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    EXPECT_EQ(cache.GetCurrent(), next);
    EXPECT_EQ(cache.GetCurrentIndex(), 1);
    EXPECT_EQ(cache.GetBehind(), first);
    EXPECT_EQ(cache.GetBehindIndex(), 0);
    EXPECT_TRUE(ShowsColour(kPictures[1]));
    // The one after it is read ahead in turn.
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return cache.GetAheadIndex() == 2 && !view->GetLoader().GetLoadingImage() &&
               cache.GetAhead() && Decoded(cache.GetAhead());
    }));
    const int decodes = view->GetLoader().GetDecodesStarted();
    EXPECT_EQ(decodes, 2);

    // Back: the picture just left, as it is; the one now left stays behind
    // and is the one expected next, so nothing is decoded.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kPreviousImage));
    EXPECT_EQ(cache.GetCurrent(), first);
    EXPECT_TRUE(ShowsColour(kPictures[0]));
    EXPECT_EQ(cache.GetBehind(), next);
    win::test::PumpUntilIdle();
    EXPECT_EQ(cache.GetAhead(), next);
    EXPECT_EQ(view->GetLoader().GetDecodesStarted(), decodes);

    // The last: the read-ahead turns round to the entry before it.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewLast));
    EXPECT_TRUE(ShowsColour(kPictures[2]));
    EXPECT_TRUE(win::test::PumpUntil([&] { return cache.GetAheadIndex() == 1; }));
    EXPECT_EQ(cache.GetCurrentIndex(), 2);
}

// Read-ahead off: nothing is decoded besides the picture on show.
TEST_F(TheViewer, readsNothingAheadWhenTheOptionIsOff)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    view->SetReadAhead(false);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    ASSERT_TRUE(ShowsColour(kPictures[1]));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kPreviousImage));
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetCache().GetAhead(), nullptr);
    EXPECT_EQ(view->GetLoader().GetDecodesStarted(), 0);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// Files gone from the disk since the list was handed over: paging onto them
// takes each out of the list and goes on to the next that is there, a run
// of hundreds as well as one; closing the entry on show shows its
// neighbour, and closing the last empties the viewer.
TEST_F(TheViewer, leavesOutEntriesWhoseFilesWentAndClosesTheEntryOnShow)
{
    constexpr int kGone = 300;
    std::vector<std::string> names{"a.jpg"};
    for (int i = 0; i < kGone; ++i)
    {
        const std::string name = "gone-" + std::to_string(1000 + i) + ".jpg";
        std::filesystem::copy_file(folder.Path("b.jpg"), folder.Path(name));
        names.push_back(name);
    }
    names.push_back("c.jpg");
    ASSERT_TRUE(Open(names));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetEntries().GetCount(), kGone + 2);
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    for (int i = 0; i < kGone; ++i)
        std::filesystem::remove(folder.Path(names[size_t(i) + 1]));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    EXPECT_EQ(view->GetEntries().GetCount(), 2);
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    EXPECT_TRUE(ShowsColour(kPictures[2]));
    EXPECT_EQ(view->GetCache().GetCurrentIndex(), 1);
    // The picture left keeps its entry.
    EXPECT_EQ(view->GetCache().GetBehindIndex(), 0);
    EXPECT_NE(Title().find(u"c.jpg"), std::u16string::npos);

    // Closing the last entry shows the new last; closing the only one empties.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kFileClose));
    EXPECT_EQ(view->GetEntries().GetCount(), 1);
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    EXPECT_TRUE(ShowsColour(kPictures[0]));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("c.jpg")));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kFileClose));
    EXPECT_EQ(view->GetEntries().GetCount(), 0);
    EXPECT_EQ(view->GetCache().GetCurrent(), nullptr);
    EXPECT_FALSE(IsWindowVisible(view->GetPictureWindow()));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("a.jpg")));
}

// A start past the end of the list opens its last picture.
TEST_F(TheViewer, opensItsLastPictureForAStartPastTheList)
{
    std::vector<std::u16string> paths;
    for (const Colour& c : kPictures)
        paths.push_back(W(folder.Path(c.name)));
    for (int start : {3, 7, 1000})
    {
        SCOPED_TRACE(start);
        ASSERT_TRUE(viewer->ShowFiles(paths, start, /*add=*/FALSE, /*flags=*/1));
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(View()->GetCurrentIndex(), 2);
        EXPECT_TRUE(ShowsColour(kPictures[2]));
    }
    ASSERT_TRUE(viewer->ShowFiles(paths, -4, /*add=*/FALSE, /*flags=*/1));
    EXPECT_EQ(View()->GetCurrentIndex(), 0);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// The zoom commands on a 320 x 240 picture: in and out through the table,
// actual size, fit, the picture window following the shown size.
TEST_F(TheViewer, zoomsThroughTheTableAndFitsAgain)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    struct Case
    {
        UINT command;
        double zoom;
        bool userZoomed;
    };
    const Case cases[] = {
        {CViewerFrame::kZoomIn, 1.5, true},           {CViewerFrame::kZoomIn, 2.0, true},
        {CViewerFrame::kZoomOut, 1.5, true},          {CViewerFrame::kZoomActualSize, 1.0, false},
        {CViewerFrame::kZoomOut, 0.7, true},          {CViewerFrame::kZoomOut, 0.5, true},
        {CViewerFrame::kZoomFit, 1.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.command) + " to " + std::to_string(c.zoom));
        ASSERT_TRUE(view->OnCommand(c.command));
        EXPECT_DOUBLE_EQ(view->GetZoom(), c.zoom);
        EXPECT_EQ(view->IsUserZoomed(), c.userZoomed);
        RECT shown{};
        GetWindowRect(view->GetPictureWindow(), &shown);
        RECT room{};
        GetClientRect(view->GetPictureArea(), &room);
        EXPECT_EQ(shown.right - shown.left, std::min<LONG>(room.right, LONG(320 * c.zoom + 0.5)));
        EXPECT_EQ(shown.bottom - shown.top, std::min<LONG>(room.bottom, LONG(240 * c.zoom + 0.5)));
    }
    // The zoom the user chose holds until the next picture, which fits
    // again; without auto-zoom a small picture is not enlarged beyond the
    // zoom in force.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomIn));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.5);
    EXPECT_FALSE(view->IsUserZoomed());
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomActualSize));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomFit));
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);

    // The wheel with Ctrl over the picture zooms; without, it pages.
    namespace input = win::test::input;
    // Ctrl is held down first, as a person holds it.
    const POINT at{20, 20};
    ASSERT_TRUE(input::KeyPress(viewer->GetSafeHwnd(), VK_CONTROL));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(input::WheelAt(view->GetPictureArea(), at, 120, input::kControl));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetZoom() == 1.5; })) << view->GetZoom();
    ASSERT_TRUE(input::WheelAt(view->GetPictureArea(), at, -120, input::kControl));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetZoom() == 1.0; })) << view->GetZoom();
    ASSERT_TRUE(input::KeyRelease(viewer->GetSafeHwnd(), VK_CONTROL));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(input::WheelAt(view->GetPictureArea(), at, 120));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetCurrentIndex() == 0; }));
    EXPECT_TRUE(ShowsColour(kPictures[0]));
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// The picture read ahead is decoded at the size it will be shown at: no
// larger than the area while fitting, at the zoom in force with zoom lock.
TEST_F(TheViewer, readsAheadAtTheSizeTheZoomModeShowsThePicture)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    const viewer::ImageCache& cache = view->GetCache();
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    const auto readAhead = [&](int index) {
        return win::test::PumpUntil([&] {
            return cache.GetAheadIndex() == index && !view->GetLoader().GetLoadingImage() &&
                   cache.GetAhead() && Decoded(cache.GetAhead());
        });
    };
    ASSERT_TRUE(readAhead(1));
    EXPECT_EQ(cache.GetAhead()->GetDecodedBitCount(-1), 24);
    // Fitting a picture smaller than the area: its own size.
    EXPECT_DOUBLE_EQ(cache.GetAhead()->GetDecodedScale(-1), 1.0);
    // Zoom lock at 50 %: the next one is decoded at half its size.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomOut));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomOut));
    ASSERT_DOUBLE_EQ(view->GetZoom(), 0.5);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomLock));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    ASSERT_TRUE(ShowsColour(kPictures[1]));
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.5);
    ASSERT_TRUE(readAhead(2));
    EXPECT_NEAR(cache.GetAhead()->GetDecodedScale(-1), 0.5, 0.01);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
// More pictures in a folder of their own, with a text file beside them.
const Colour kMore[] = {{"d.jpg", 230, 200, 20}, {"e.jpg", 120, 20, 160}, {"f.jpg", 20, 200, 200}};

class TheViewerOpening : public TheViewer
{
protected:
    void SetUp() override
    {
        TheViewer::SetUp();
        std::filesystem::create_directories(folder.Path("more"));
        for (const Colour& c : kMore)
            ASSERT_TRUE(MakePicture("-size 320x240 xc:'rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                                        std::to_string(c.b) + ")' -quality 95",
                                    folder.Path(std::string("more/") + c.name)));
        std::ofstream(folder.Path("more/notes.txt")) << "no picture\n";
    }
    // The viewer's list as names, and its frame's own list agreeing with it.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < View()->GetEntries().GetCount(); ++i)
        {
            const CWideString path = View()->GetEntries().GetAt(i)->GetPath(FALSE);
            const std::string full = N(path.GetText());
            names.push_back(full.substr(full.find_last_of('/') + 1));
        }
        std::vector<std::string> shown;
        for (const std::u16string& path : viewer->GetShownFiles())
            shown.push_back(N(path.c_str()).substr(N(path.c_str()).find_last_of('/') + 1));
        EXPECT_EQ(shown, names);
        return names;
    }
    bool Request(const std::vector<std::string>& names, int wanted, int mode, int flags)
    {
        StringTable paths;
        paths.SetOwnsItems(1);
        for (const std::string& name : names)
            paths.Add(DupStringW(W(folder.Path(name)).c_str()));
        OpenFilesRequest request;
        request.paths = &paths;
        request.wanted = wanted;
        request.mode = mode;
        request.flags = flags;
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    const Colour& Of(const std::string& name)
    {
        for (const Colour& c : kPictures)
            if (name == c.name)
                return c;
        for (const Colour& c : kMore)
            if (name == c.name)
                return c;
        return kPictures[0];
    }
};
} // namespace

// An open request's four modes and its folder bit, the viewer showing b.jpg
// of a, b, c: the wanted file is shown, and each slot of the cache stays on
// its entry (the picture just left is the one behind wherever it moved).
TEST_F(TheViewerOpening, putsTheFilesWhereTheModeSaysAndShowsTheWantedOne)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> paths;
        int wanted, mode, flags;
        std::vector<std::string> list;
        const char* shown;
    };
    const Case cases[] = {
        {"replace", {"more/d.jpg", "more/e.jpg"}, 1, kOpenReplace, 0, {"d.jpg", "e.jpg"}, "e.jpg"},
        {"append", {"more/d.jpg", "more/e.jpg"}, 1, kOpenAppend, 0, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"},
         "e.jpg"},
        {"before the shown", {"more/d.jpg", "more/e.jpg"}, 0, kOpenBeforeShown, 0,
         {"a.jpg", "d.jpg", "e.jpg", "b.jpg", "c.jpg"}, "d.jpg"},
        {"after the shown", {"more/d.jpg", "more/e.jpg"}, 1, kOpenAfterShown, 0,
         {"a.jpg", "b.jpg", "d.jpg", "e.jpg", "c.jpg"}, "e.jpg"},
        {"the whole folder", {"more/e.jpg"}, 0, kOpenReplace, kOpenViewAll, {"d.jpg", "e.jpg", "f.jpg"}, "e.jpg"},
        {"the folder after the shown", {"more/f.jpg"}, 0, kOpenAfterShown, kOpenViewAll,
         {"a.jpg", "b.jpg", "d.jpg", "e.jpg", "f.jpg", "c.jpg"}, "f.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
        ASSERT_TRUE(View()->ShowItem(1));
        ASSERT_TRUE(ShowsColour(kPictures[1]));
        // Complete: the cache keeps it behind when it is left.
        ASSERT_TRUE(win::test::PumpUntil([&] {
            ImageView* shown = View()->GetPictureView();
            return shown->GetImage() && !shown->IsDecoding() && Decoded(shown->GetImage());
        }));
        ASSERT_TRUE(Request(c.paths, c.wanted, c.mode, c.flags));
        const std::vector<std::string> names = Names();
        EXPECT_EQ(names, c.list);
        const int at = View()->GetCurrentIndex();
        ASSERT_GE(at, 0);
        EXPECT_EQ(names[size_t(at)], c.shown);
        const std::string title = N(Title().c_str());
        EXPECT_EQ(title.substr(title.find_last_of('/') + 1), c.shown);
        EXPECT_TRUE(ShowsColour(Of(c.shown)));
        EXPECT_EQ(View()->GetPane()->GetItemCount(), int(c.list.size()));
        const int behind = View()->GetCache().GetBehindIndex();
        if (c.mode != kOpenReplace)
        {
            ASSERT_GE(behind, 0);
            EXPECT_EQ(names[size_t(behind)], "b.jpg");
        }
        else
            EXPECT_EQ(behind, -1);
    }
}

// Files dropped on the viewer as another program drops them: with
// "ViewerDropTargetMode" 2 after the entry on show, with 1 instead of the
// list; the first dropped file is shown. A drop of files that are gone says
// so.
TEST_F(TheViewerOpening, takesDroppedFilesAfterTheShownEntryOrInsteadOfTheList)
{
    struct Case
    {
        int dropMode;
        std::vector<std::string> list;
    };
    const Case cases[] = {{2, {"a.jpg", "d.jpg", "e.jpg", "b.jpg", "c.jpg"}}, {1, {"d.jpg", "e.jpg"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dropMode);
        store->GetViewerOptions().Lock()->dropTargetMode = c.dropMode;
        ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
        ASSERT_TRUE(ShowsColour(kPictures[0]));
        RECT area{};
        GetClientRect(View()->GetPictureArea(), &area);
        EXPECT_EQ(win::test::DropFromDesktop(View()->GetPictureArea(), POINT{area.right / 2, area.bottom / 2},
                                             {W(folder.Path("more/d.jpg")), W(folder.Path("more/e.jpg"))}),
                  DWORD(DROPEFFECT_COPY));
        ASSERT_TRUE(win::test::PumpUntil([&] { return Names() == c.list; })) << testing::PrintToString(Names());
        EXPECT_EQ(Names()[size_t(View()->GetCurrentIndex())], "d.jpg");
        EXPECT_TRUE(ShowsColour(kMore[0]));
    }
    // Nothing that can be shown: message 656, the list as it was.
    ASSERT_TRUE(boxes.empty());
    win::test::DropFromDesktop(View()->GetPictureArea(), POINT{10, 10}, {W(folder.Path("more/gone.jpg"))});
    EXPECT_TRUE(win::test::PumpUntil([&] { return boxes.size() == 1; }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"None of the dropped files can be shown.");
    EXPECT_EQ(boxes[0].caption, u"Lumio");
    EXPECT_EQ(Names(), (std::vector<std::string>{"d.jpg", "e.jpg"}));
}

// A picture pasted twice from the desktop's clipboard: two files beside the
// entry on show ("Pasted picture.jpg", then "Pasted picture_2.jpg"), each
// put before it and shown; files on the clipboard are opened as they are.
TEST_F(TheViewerOpening, savesAPastedPictureAsANewFileEachTimeAndShowsIt)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    ASSERT_TRUE(View()->ShowItem(1));
    ASSERT_TRUE(ShowsColour(kPictures[1]));
    win::test::Image pasted;
    pasted.width = 64;
    pasted.height = 48;
    pasted.argb.assign(size_t(pasted.width) * size_t(pasted.height), 0xFF3080E0u);
    win::test::PutDesktopClipboardImage(pasted);
    const Colour blue{"pasted", 0x30, 0x80, 0xE0};
    ASSERT_TRUE(View()->OnCommand(CViewerFrame::kEditPaste));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "Pasted picture.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(View()->GetCurrentIndex(), 1);
    EXPECT_TRUE(ShowsColour(blue));
    ASSERT_TRUE(View()->OnCommand(CViewerFrame::kEditPaste));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"a.jpg", "Pasted picture_2.jpg", "Pasted picture.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(View()->GetCurrentIndex(), 1);
    // Both are JPEGs of the clipboard's picture.
    for (const char* name : {"Pasted picture.jpg", "Pasted picture_2.jpg"})
    {
        Image saved(W(folder.Path(name)).c_str(), nullptr);
        ASSERT_TRUE(saved.Load(ImageLoadOptions{})) << name;
        BYTE bgr[3] = {};
        saved.GetPageDIB(0)->GetPixelColor(32, 24, bgr);
        EXPECT_NEAR(bgr[2], 0x30, 8) << name;
        EXPECT_NEAR(bgr[1], 0x80, 8) << name;
        EXPECT_NEAR(bgr[0], 0xE0, 8) << name;
    }
    // Files on the clipboard go before the entry on show as they are.
    ASSERT_TRUE(OpenClipboard(viewer->GetSafeHwnd()));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, win::MakeFileListBlock({W(folder.Path("more/f.jpg"))}));
    CloseClipboard();
    ASSERT_TRUE(View()->OnCommand(CViewerFrame::kEditPaste));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "f.jpg", "Pasted picture_2.jpg", "Pasted picture.jpg",
                                                 "b.jpg", "c.jpg"}));
    EXPECT_TRUE(ShowsColour(kMore[2]));
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// A file that does not open as a picture (a text named .jpg, a JPEG cut
// after its first bytes): message 1511 each time it is shown, the list and
// the position kept, nothing of it cached, the neighbours shown as before.
TEST_F(TheViewer, saysAPictureThatDoesNotOpenCannotBeOpenedAndCachesNothingOfIt)
{
    std::ofstream(folder.Path("text.jpg")) << "no picture at all\n";
    {
        std::ifstream whole(folder.Path("a.jpg"), std::ios::binary);
        std::vector<char> bytes(64);
        whole.read(bytes.data(), std::streamsize(bytes.size()));
        std::ofstream(folder.Path("cut.jpg"), std::ios::binary).write(bytes.data(), whole.gcount());
    }
    for (const char* name : {"text.jpg", "cut.jpg"})
    {
        SCOPED_TRACE(name);
        boxes.clear();
        ASSERT_TRUE(Open({"a.jpg", name, "b.jpg"}));
        ASSERT_TRUE(ShowsColour(kPictures[0]));
        EXPECT_TRUE(boxes.empty());
        for (int pass = 0; pass < 2; ++pass)
        {
            View()->ShowItem(1);
            ASSERT_TRUE(win::test::PumpUntil([&] { return boxes.size() == size_t(pass + 1); }));
            EXPECT_EQ(boxes.back().text, u"The picture cannot be opened.");
            EXPECT_EQ(boxes.back().caption, u"Lumio");
            EXPECT_EQ(boxes.back().owner, viewer->GetSafeHwnd());
            EXPECT_EQ(View()->GetCurrentIndex(), 1);
            EXPECT_EQ(View()->GetEntries().GetCount(), 3);
            const Image* failed = View()->GetCache().GetCurrent();
            EXPECT_TRUE(!failed || !Decoded(failed));
            EXPECT_NE(View()->GetFailureText(), u"");
            // On to the next and back: it is opened (and refused) again.
            ASSERT_TRUE(View()->ShowItem(2));
            ASSERT_TRUE(ShowsColour(kPictures[1]));
            // b.jpg complete, the read-ahead turns round to the failed one
            // and lets it go.
            EXPECT_TRUE(win::test::PumpUntil([&] {
                return View()->GetCache().GetAheadIndex() != 1 && !View()->GetLoader().GetLoadingImage();
            }));
            EXPECT_NE(View()->GetCache().GetBehindIndex(), 1);
        }
    }
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// The zoom tool ("ViewTool" 2) as a person uses it on a 320 x 240 picture:
// each click zooms one step in with the picture point under the pointer
// brought to the middle (as far as the picture lets it scroll), a right
// click steps out, and Shift with a drag zooms the rectangle to fill the
// area (two decimals). The tool is kept in "ViewTool".
TEST_F(TheViewer, zoomsInAtTheClickOutAtTheRightClickAndToTheDraggedRectangle)
{
    namespace input = win::test::input;
    store->GetViewerOptions().Lock()->viewTool = CViewerFrame::kToolZoom;
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    CViewerFrame* view = View();
    ASSERT_EQ(view->GetMouseTool(), CViewerFrame::kToolZoom);
    ASSERT_TRUE(view->GetPictureView()->IsZoomMode());
    ASSERT_DOUBLE_EQ(view->GetZoom(), 1.0);
    RECT room{};
    GetClientRect(view->GetPictureArea(), &room);
    struct Click
    {
        POINT at; // client point of the picture's window
        double zoom;
    };
    const Click clicks[] = {{{80, 60}, 1.5}, {{100, 200}, 2.0}, {{300, 100}, 3.0}, {{50, 400}, 5.0}};
    for (const Click& c : clicks)
    {
        SCOPED_TRACE(c.zoom);
        HWND window = view->GetPictureWindow();
        const POINT scroll = view->GetPictureView()->GetScrollPosition();
        const double before = view->GetZoom();
        const double px = (scroll.x + c.at.x) / before, py = (scroll.y + c.at.y) / before;
        ASSERT_TRUE(input::MouseClick(window, c.at));
        ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetZoom() == c.zoom; }));
        RECT client{};
        GetClientRect(view->GetPictureWindow(), &client);
        const SIZE range = view->GetPictureView()->GetScrollRange();
        const POINT now = view->GetPictureView()->GetScrollPosition();
        EXPECT_EQ(now.x, std::clamp(int(px * c.zoom) - client.right / 2, 0, int(range.cx)));
        EXPECT_EQ(now.y, std::clamp(int(py * c.zoom) - client.bottom / 2, 0, int(range.cy)));
        EXPECT_TRUE(view->IsUserZoomed());
    }
    ASSERT_TRUE(input::MouseClick(view->GetPictureWindow(), POINT{40, 40}, win::test::Button::Right));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetZoom() == 3.0; }));
    // Back to 100 %, then Shift and a drag over 101 x 51 picture pixels.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomActualSize));
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetZoom() == 1.0; }));
    HWND window = view->GetPictureWindow();
    ASSERT_TRUE(input::KeyPress(window, VK_SHIFT));
    ASSERT_TRUE(input::MouseDrag(window, POINT{40, 30}, POINT{140, 80}));
    ASSERT_TRUE(input::KeyRelease(window, VK_SHIFT));
    const double expected = std::floor(std::min(double(room.right) / 101, double(room.bottom) / 51) * 100) / 100;
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetZoom() == expected; })) << view->GetZoom() << " "
                                                                                     << expected;
    // The selection's centre (90, 55) in the middle.
    RECT client{};
    GetClientRect(view->GetPictureWindow(), &client);
    const SIZE range = view->GetPictureView()->GetScrollRange();
    const POINT now = view->GetPictureView()->GetScrollPosition();
    EXPECT_EQ(now.x, std::clamp(int(90 * expected) - client.right / 2, 0, int(range.cx)));
    EXPECT_EQ(now.y, std::clamp(int(55 * expected) - client.bottom / 2, 0, int(range.cy)));
    const RECT left = view->GetPictureView()->GetSelectionRect(1);
    EXPECT_TRUE(IsRectEmpty(&left));
    // The scroll tool again: a click zooms nothing.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kScrollTool));
    EXPECT_EQ(store->GetViewerOptions().Lock()->viewTool, CViewerFrame::kToolScroll);
    const double kept = view->GetZoom();
    ASSERT_TRUE(input::MouseClick(view->GetPictureWindow(), POINT{20, 20}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetZoom(), kept);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// Reload (2237, F5) reads the picture on show from its file again (changed
// meanwhile by another program), at the zoom it had.
TEST_F(TheViewer, readsThePictureAgainFromItsFileWithF5AndKeepsItsZoom)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    ASSERT_TRUE(View()->OnCommand(CViewerFrame::kZoomIn));
    ASSERT_TRUE(win::test::PumpUntil([&] { return View()->GetZoom() == 1.5; }));
    const Colour changed{"a.jpg", 240, 240, 40};
    ASSERT_TRUE(MakePicture("-size 320x240 xc:'rgb(240,240,40)' -quality 95", folder.Path("a.jpg")));
    ASSERT_TRUE(ShowsColour(kPictures[0])); // still the picture read before
    ASSERT_TRUE(View()->OnCommand(CViewerFrame::kReload));
    EXPECT_TRUE(ShowsColour(changed));
    EXPECT_EQ(View()->GetZoom(), 1.5);
    EXPECT_EQ(View()->GetCurrentIndex(), 0);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// The raw as LibRaw's dcraw_emu develops it (8 bits, camera white balance),
// with its other options.
picturecompare::Rgb Developed(const std::string& raw, const std::string& options)
{
    return picturecompare::ReadPpm("dcraw_emu -w " + options + " -Z - '" + raw + "'");
}

// The picture's page as an RGB picture.
picturecompare::Rgb PagePixels(Image* image)
{
    picturecompare::Rgb out;
    CDIBPtr dib = image ? image->GetPageDIB(-1) : CDIBPtr();
    if (dib.IsNull() || dib->GetBitCount() != 24)
        return out;
    out.width = dib->GetWidth();
    out.height = dib->GetHeight();
    out.bytes.resize(size_t(out.width) * size_t(out.height) * 3);
    const bool bottomUp = dib->GetInfoHeader()->biHeight > 0;
    for (int y = 0; y < out.height; ++y)
    {
        const BYTE* row = dib->GetBits() + size_t(bottomUp ? out.height - 1 - y : y) * dib->GetStride();
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.bytes[(size_t(y) * size_t(out.width) + size_t(x)) * 3 + size_t(c)] = row[x * 3 + 2 - c];
    }
    return out;
}

// A camera raw without develop settings and "UseRAWEmbeddedPreview" off:
// its preview shows at once, the background decoder develops it behind
// (quickly, at half its size, as dcraw_emu -h does) and the developed
// picture takes the preview's place; actual size then develops it in full
// on the spot (dcraw_emu's whole picture, the part in the window). Paging
// away during the develop leaves nothing of it behind.
TEST_F(TheViewer, developsACameraRawShownFromItsPreviewBehindItAndInFullAtActualSize)
{
    store->GetDisplayOptions().Lock()->useRAWEmbeddedPreview = 0;
    store->GetViewerOptions().Lock()->autoShrink = 1; // fitted into the window
    // The picture's area of the window without the bottom bar, the size its
    // fitted picture is compared at.
    store->GetViewerOptions().Lock()->showToolbar = 0;
    MakeViewer();
    const std::string raw = folder.Path("shown.CR2");
    std::filesystem::copy_file(kCameraRaw, raw);
    ASSERT_TRUE(Open({"shown.CR2", "a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    const viewer::ImageCache& cache = view->GetCache();
    constexpr DWORD kHangGuardMs = 60000;
    // First the preview (the decoder said it gave one), then the develop.
    Image* preview = nullptr;
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            Image* shown = cache.GetCurrent();
            if (shown && Decoded(shown) && FromPreview(shown))
                preview = shown;
            return shown && preview && shown != preview && Decoded(shown);
        },
        kHangGuardMs));
    Image* developed = cache.GetCurrent();
    EXPECT_FALSE(FromPreview(developed));
    const picturecompare::Rgb half = Developed(raw, "-h");
    ASSERT_EQ(half.width, 1761);
    const picturecompare::Rgb page = PagePixels(developed);
    ASSERT_EQ(page.width, half.width);
    ASSERT_EQ(page.height, half.height);
    EXPECT_GE(picturecompare::Psnr(page, half), 40.0);
    // Nothing more is started for it; the area shows it fitted.
    win::test::PumpUntilIdle();
    EXPECT_FALSE(view->GetBackgroundDecoder().IsBusy());
    EXPECT_EQ(view->GetBackgroundDecoder().GetImage(), nullptr);
    EXPECT_EQ(cache.GetCurrent(), developed);
    RECT shownAt{};
    GetClientRect(view->GetPictureWindow(), &shownAt);
    const picturecompare::Rgb fitted = picturecompare::ReadPpm(
        "dcraw_emu -w -h -Z - '" + raw + "' | /usr/bin/convert ppm:- -filter Triangle -resize " +
        std::to_string(shownAt.right) + "x" + std::to_string(shownAt.bottom) + "! ppm:-");
    double seen = 0;
    EXPECT_TRUE(win::test::PumpUntil([&] {
        seen = picturecompare::Psnr(picturecompare::FromRender(win::test::RenderWindow(view->GetPictureWindow())),
                                    fitted);
        return seen >= 30.0;
    })) << seen << " dB";
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-raw-developed.png");

    // Actual size: developed in full, the window's part of dcraw_emu's picture.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomActualSize));
    Image* whole = cache.GetCurrent();
    ASSERT_NE(whole, developed);
    EXPECT_TRUE(FullSize(whole));
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    const picturecompare::Rgb full = Developed(raw, "");
    ASSERT_EQ(PagePixels(whole).width, full.width);
    EXPECT_GE(picturecompare::Psnr(PagePixels(whole), full), 40.0);
    RECT client{};
    GetClientRect(view->GetPictureWindow(), &client);
    const POINT scroll = view->GetPictureView()->GetScrollPosition();
    win::test::Image render;
    const RECT part{scroll.x, scroll.y, scroll.x + client.right, scroll.y + client.bottom};
    EXPECT_TRUE(win::test::PumpUntil([&] {
        render = win::test::RenderWindow(view->GetPictureWindow());
        return picturecompare::Psnr(picturecompare::FromRender(render), picturecompare::Crop(full, part)) >= 35.0;
    })) << picturecompare::Psnr(picturecompare::FromRender(render), picturecompare::Crop(full, part));
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-raw-100.png");

    // Shown again and paged away while it develops: the develop stops and
    // nothing of it arrives for the next picture.
    ASSERT_TRUE(view->ShowItem(0, /*reload=*/true));
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetBackgroundDecoder().IsBusy(); }, kHangGuardMs));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    EXPECT_FALSE(view->GetBackgroundDecoder().IsBusy());
    EXPECT_EQ(view->GetBackgroundDecoder().GetImage(), nullptr);
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    Image* jpeg = cache.GetCurrent();
    win::test::PumpUntilIdle();
    EXPECT_EQ(cache.GetCurrent(), jpeg);
    EXPECT_EQ(view->GetCurrentIndex(), 1);
}

// The full-resolution decode of an 8-megapixel JPEG shown fitted, with a
// message waiting in the viewer's queue: Page Up, Page Down, Left, Right
// and numeric pad 4 and 6 break it off (the fitted picture stays, the key
// waits to be handled); another key, a key's release or a click do not (the
// click is taken from the queue).
TEST_F(TheViewer, breaksOffAFullResolutionDecodeForAPageKeyOnly)
{
    const std::string big = folder.Path("big.jpg");
    ASSERT_EQ(std::system(("dcraw_emu -w -Z - '" + std::string(kCameraRaw) + "' | cjpeg -quality 90 > '" + big + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(Open({"big.jpg", "a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    const viewer::ImageCache& cache = view->GetCache();
    const HWND frame = viewer->GetSafeHwnd();
    // Shown at a third, zoom locked: each opening decodes at that size.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomOut));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomLock));
    ASSERT_LT(view->GetZoom(), 0.5);
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM key;
        bool decoded;
    };
    const Case cases[] = {
        {"nothing waiting", 0, 0, true},
        {"Right", WM_KEYDOWN, VK_RIGHT, false},
        {"Left", WM_KEYDOWN, VK_LEFT, false},
        {"Page Down", WM_KEYDOWN, VK_NEXT, false},
        {"Page Up", WM_KEYDOWN, VK_PRIOR, false},
        {"numeric pad 6", WM_KEYDOWN, VK_NUMPAD6, false},
        {"numeric pad 4", WM_KEYDOWN, VK_NUMPAD4, false},
        {"a letter", WM_KEYDOWN, 'A', true},
        {"Down", WM_KEYDOWN, VK_DOWN, true},
        {"Right let go", WM_KEYUP, VK_RIGHT, true},
        {"a click", WM_LBUTTONDOWN, MK_LBUTTON, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view->ShowItem(0, /*reload=*/true));
        ASSERT_TRUE(win::test::PumpUntil([&] {
            Image* shown = cache.GetCurrent();
            return shown && Decoded(shown) && !view->GetPictureView()->IsDecoding();
        }));
        Image* fitted = cache.GetCurrent();
        ASSERT_FALSE(FullSize(fitted)) << fitted->GetPage(-1)->decodedWidth << " zoom " << view->GetZoom() << " mode " << fitted->GetDecodeMode();
        if (c.message)
            ASSERT_TRUE(PostMessageW(frame, c.message, c.key, c.message == WM_LBUTTONDOWN ? MAKELPARAM(10, 10) : 1));
        EXPECT_EQ(view->LoadFullResolution(CViewerFrame::FullResolutionRequest{}), c.decoded);
        MSG m{};
        const bool waiting = c.message && PeekMessageW(&m, frame, c.message, c.message, PM_REMOVE);
        if (c.decoded)
        {
            EXPECT_NE(cache.GetCurrent(), fitted);
            EXPECT_TRUE(FullSize(cache.GetCurrent()));
            EXPECT_EQ(cache.GetCurrent()->GetWidth(-1), 3522);
            EXPECT_EQ(waiting, c.message != 0 && c.message != WM_LBUTTONDOWN);
        }
        else
        {
            EXPECT_EQ(cache.GetCurrent(), fitted);
            EXPECT_FALSE(FullSize(fitted));
            EXPECT_TRUE(waiting);
        }
        EXPECT_EQ(view->GetCurrentIndex(), 0);
    }
    // A picture decoded in full already needs nothing more.
    Image* whole = cache.GetCurrent();
    EXPECT_TRUE(view->LoadFullResolution(CViewerFrame::FullResolutionRequest{}));
    EXPECT_EQ(cache.GetCurrent(), whole);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
// The zoom-to dialog driven from inside its modal loop: when it first
// activates, the script's text goes into its box, its buttons are clicked
// and OK pressed; a probe window then notes the box's selection and closes
// what is still open with Cancel.
struct ZoomToScript
{
    std::u16string text;
    UINT button = 0;    // a radio button clicked first (0: none)
    bool lock = false;  // the lock box ticked
    HWND dialog = nullptr;
    LRESULT selection = -2; // the box's list selection once OK was handled
};
ZoomToScript* g_zoomScript = nullptr;
HHOOK g_zoomHook = nullptr;
HWND g_zoomProbe = nullptr;
constexpr UINT kProbeMessage = WM_APP + 7;

LRESULT ZoomProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kProbeMessage && g_zoomScript && IsWindow(g_zoomScript->dialog))
    {
        g_zoomScript->selection = SendDlgItemMessageW(g_zoomScript->dialog, CZoomToDlg::kZoomBox, CB_GETCURSEL, 0, 0);
        PostMessageW(g_zoomScript->dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ZoomHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && g_zoomScript && !g_zoomScript->dialog)
    {
        HWND dialog = reinterpret_cast<HWND>(wParam);
        WCHAR title[64] = {};
        GetWindowTextW(dialog, title, 64);
        if (std::u16string(title) == u"Zoom To")
        {
            g_zoomScript->dialog = dialog;
            HWND box = GetDlgItem(dialog, CZoomToDlg::kZoomBox);
            PostMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(g_zoomScript->text.c_str()));
            if (g_zoomScript->button)
                PostMessageW(GetDlgItem(dialog, int(g_zoomScript->button)), BM_CLICK, 0, 0);
            if (g_zoomScript->lock)
                PostMessageW(GetDlgItem(dialog, CZoomToDlg::kLock), BM_CLICK, 0, 0);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageW(g_zoomProbe, kProbeMessage, 0, 0);
        }
    }
    return CallNextHookEx(g_zoomHook, code, wParam, lParam);
}
} // namespace

// The dialog's range, as a table: 1 and 10000 are taken; 0, 10001 and text
// that is no number are refused with message 958, the dialog stays open
// and its list shows the step nearest the range (the first or the last).
TEST_F(TheViewer, takesAZoomFromOneToTenThousandPercentInTheZoomToDialog)
{
    g_zoomProbe = viewertest::MakePostedMessagesWindow(u"ZoomToProbe", ZoomProbeProc);
    ASSERT_NE(g_zoomProbe, nullptr);
    g_zoomHook = SetWindowsHookExW(WH_CBT, ZoomHook, nullptr, GetCurrentThreadId());
    struct Case
    {
        const char16_t* text;
        bool taken;
        LRESULT selection; // when refused
    };
    const Case cases[] = {{u"1", true, 0},       {u"10000", true, 0}, {u"250", true, 0},
                          {u"0", false, 0},      {u"10001", false, 22}, {u"", false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(CWideString(c.text)));
        ZoomToScript script;
        script.text = c.text;
        g_zoomScript = &script;
        boxes.clear();
        CZoomToDlg dialog(CWnd::FromHandle(viewer->GetSafeHwnd()));
        dialog.text = u"100";
        dialog.choice = CZoomToDlg::kChoiceCustom;
        const INT_PTR answer = dialog.DoModal();
        g_zoomScript = nullptr;
        ASSERT_NE(script.dialog, nullptr);
        if (c.taken)
        {
            EXPECT_EQ(answer, IDOK);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(dialog.text, c.text);
            EXPECT_EQ(dialog.choice, CZoomToDlg::kChoiceCustom);
        }
        else
        {
            EXPECT_EQ(answer, IDCANCEL);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, u"The zoom must be a number from 1 to 10000 percent.");
            EXPECT_EQ(boxes[0].caption, u"Zoom To");
            EXPECT_EQ(script.selection, c.selection);
        }
    }
    UnhookWindowsHookEx(g_zoomHook);
    DestroyWindow(g_zoomProbe);
}

// The command (Ctrl+Shift+Z's 2302) in the frame: a zoom typed, locked or
// not; a fit chosen.
TEST_F(TheViewer, zoomsAsTheZoomToDialogSays)
{
    g_zoomProbe = viewertest::MakePostedMessagesWindow(u"ZoomToProbe", ZoomProbeProc);
    g_zoomHook = SetWindowsHookExW(WH_CBT, ZoomHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    struct Case
    {
        const char* what;
        const char16_t* text;
        UINT button;
        bool lock;
        double zoom;
        viewer::ZoomMode mode;
    };
    const Case cases[] = {
        {"150 %", u"150", 0, false, 1.5, viewer::ZoomMode::FitWhole},
        {"70 % locked", u"70", 0, true, 0.7, viewer::ZoomMode::Lock},
        // A picture smaller than its area is not enlarged to fit.
        {"fit the width", u"70", CZoomToDlg::kFitWidth, false, 1.0, viewer::ZoomMode::FitWidth},
        {"fit the whole, locked", u"70", CZoomToDlg::kFitWhole, true, 1.0, viewer::ZoomMode::Lock},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZoomToScript script;
        script.text = c.text;
        script.button = c.button;
        // The box starts ticked while the zoom is locked.
        script.lock = c.lock != (view->GetZoomMode() == viewer::ZoomMode::Lock);
        g_zoomScript = &script;
        ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomTo));
        g_zoomScript = nullptr;
        ASSERT_NE(script.dialog, nullptr);
        EXPECT_FALSE(view->IsModalDialogUp());
        EXPECT_EQ(view->GetZoomMode(), c.mode);
        EXPECT_DOUBLE_EQ(view->GetZoom(), c.zoom);
    }
    UnhookWindowsHookEx(g_zoomHook);
    DestroyWindow(g_zoomProbe);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// A TIFF of three pages (red, green, blue; joined by tiffcp): the page
// commands and Shift with the wheel show each page; past the last or
// before the first nothing changes; a JPEG of one page has none.
TEST_F(TheViewer, showsThePagesOfATiffByThePageCommandsAndShiftWithTheWheel)
{
    const Colour pages[] = {{"red", 210, 30, 30}, {"green", 30, 170, 50}, {"blue", 30, 50, 200}};
    std::string parts;
    for (const Colour& c : pages)
    {
        const std::string part = folder.Path(std::string(c.name) + ".tif");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 320x240 xc:'rgb(" + std::to_string(c.r) + "," +
                               std::to_string(c.g) + "," + std::to_string(c.b) + ")' -compress none '" + part + "'")
                                  .c_str()),
                  0);
        parts += "'" + part + "' ";
    }
    ASSERT_EQ(std::system(("tiffcp " + parts + "'" + folder.Path("pages.tif") + "'").c_str()), 0);
    ASSERT_EQ(CommandOutput("tiffinfo '" + folder.Path("pages.tif") + "' 2>/dev/null | grep -c 'TIFF Directory'"),
              "3");
    ASSERT_TRUE(Open({"pages.tif", "a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowsColour(pages[0]));
    Image* tiff = view->GetCache().GetCurrent();
    struct Step
    {
        const char* what;
        UINT command;
        int page;
    };
    const Step steps[] = {
        {"next", CViewerFrame::kPageNext, 1},         {"last", CViewerFrame::kPageLast, 2},
        {"next past the last", CViewerFrame::kPageNext, 2}, {"previous", CViewerFrame::kPagePrevious, 1},
        {"first", CViewerFrame::kPageFirst, 0},       {"previous before the first", CViewerFrame::kPagePrevious, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(view->OnCommand(step.command));
        EXPECT_EQ(view->GetShownPage(), step.page);
        EXPECT_TRUE(ShowsColour(pages[step.page]));
        EXPECT_EQ(view->GetCache().GetCurrent(), tiff);
        EXPECT_EQ(view->GetCurrentIndex(), 0);
    }
    // Shift held, the wheel towards the user: the next page; away: the one before.
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyPress(viewer->GetSafeHwnd(), VK_SHIFT));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(input::WheelAt(view->GetPictureArea(), POINT{20, 20}, -120, input::kShift));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetShownPage() == 1; }));
    EXPECT_TRUE(ShowsColour(pages[1]));
    ASSERT_TRUE(input::WheelAt(view->GetPictureArea(), POINT{20, 20}, 120, input::kShift));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetShownPage() == 0; }));
    EXPECT_TRUE(ShowsColour(pages[0]));
    ASSERT_TRUE(input::KeyRelease(viewer->GetSafeHwnd(), VK_SHIFT));
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-tiff-pages.png");

    // The JPEG has one page: the commands leave it as it is.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    Image* jpeg = view->GetCache().GetCurrent();
    for (UINT command : {CViewerFrame::kPageNext, CViewerFrame::kPageLast})
    {
        ASSERT_TRUE(view->OnCommand(command));
        EXPECT_EQ(view->GetShownPage(), 0);
        EXPECT_EQ(view->GetCache().GetCurrent(), jpeg);
    }
    EXPECT_TRUE(ShowsColour(kPictures[0]));
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// The arrows scroll a picture larger than its area while they are held:
// each idle step moves a tenth of the window (a sixteenth with Shift, four
// times as much with Ctrl) for every 50 ms of the running average of the
// intervals between steps, at least 1 and at most 1000 pixels; the first
// step after a pause counts 2 ms. Released, nothing moves and the average
// starts again; they page once the picture fits.
TEST_F(TheViewer, scrollsALargerPictureByTheArrowsInStepsOfTheWindow)
{
    ASSERT_TRUE(MakePicture("-size 8000x6000 gradient:'rgb(250,20,20)-rgb(20,20,250)' -quality 80",
                            folder.Path("large.jpg")));
    ASSERT_TRUE(Open({"large.jpg", "a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ImageView* picture = view->GetPictureView();
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetCache().GetCurrent() && !picture->IsDecoding(); }));
    namespace input = win::test::input;
    const HWND frame = viewer->GetSafeHwnd();
    struct Case
    {
        const char* what;
        int width, height; // the viewer's window
        WPARAM key;
        int held;     // VK_LEFT ... VK_DOWN as the frame notes it
        int modifier; // VK_SHIFT, VK_CONTROL or 0
        int dx, dy;   // the direction
        std::vector<DWORD> gaps;     // ms since the step before (the first: none)
        std::vector<int> averages;   // the running average each step counts with
    };
    const Case cases[] = {
        {"Right", 800, 600, VK_RIGHT, VK_RIGHT, 0, 1, 0, {0, 50, 50, 50}, {2, 8, 13, 17}},
        {"Down", 800, 600, VK_DOWN, VK_DOWN, 0, 0, 1, {0, 50}, {2, 8}},
        {"Left with Shift", 800, 600, VK_LEFT, VK_LEFT, VK_SHIFT, -1, 0, {0, 400, 400}, {2, 51, 94}},
        {"Up with Shift", 800, 600, VK_UP, VK_UP, VK_SHIFT, 0, -1, {0, 50}, {2, 8}},
        {"numeric pad 6 with Ctrl", 800, 600, VK_NUMPAD6, VK_RIGHT, VK_CONTROL, 1, 0, {0, 50, 10}, {2, 8, 8}},
        {"numeric pad 2 with Ctrl", 800, 600, VK_NUMPAD2, VK_DOWN, VK_CONTROL, 0, 1, {0, 50}, {2, 8}},
        {"Right with Ctrl after a long pause: at most 1000", 3000, 2700, VK_RIGHT, VK_RIGHT, VK_CONTROL, 1, 0,
         {0, 800}, {2, 101}},
        {"Down with Ctrl after a long pause: at most 1000", 3000, 2700, VK_DOWN, VK_DOWN, VK_CONTROL, 0, 1,
         {0, 800}, {2, 101}},
    };
    DWORD now = 500000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MoveWindow(frame, 0, 0, c.width, c.height, TRUE);
        win::test::PumpUntilIdle();
        ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomActualSize));
        ASSERT_TRUE(picture->HasScrollRange());
        // From the middle, so that no step meets an end.
        view->ScrollPictureTo(picture->GetScrollRange().cx / 2, picture->GetScrollRange().cy / 2);
        RECT client{};
        GetClientRect(frame, &client);
        int stepX = client.right / 10 + 1, stepY = client.bottom / 10 + 1;
        if (c.modifier == VK_SHIFT)
            stepX /= 16, stepY /= 16;
        if (c.modifier == VK_CONTROL)
            stepX *= 4, stepY *= 4;
        if (c.modifier)
        {
            ASSERT_TRUE(input::KeyPress(frame, c.modifier));
        }
        win::test::PumpUntilIdle();
        // The press alone moves nothing: it is held.
        POINT before = picture->GetScrollPosition();
        MSG key{frame, WM_KEYDOWN, c.key, 1, 0, {}};
        EXPECT_TRUE(view->TranslateKeys(&key));
        EXPECT_TRUE(view->IsScrollKeyHeld(c.held));
        EXPECT_EQ(picture->GetScrollPosition().x, before.x);
        EXPECT_EQ(picture->GetScrollPosition().y, before.y);
        for (size_t i = 0; i < c.gaps.size(); ++i)
        {
            SCOPED_TRACE(i);
            now += c.gaps[i];
            before = picture->GetScrollPosition();
            view->ScrollStep(now);
            EXPECT_EQ(view->GetScrollTickAverage(), c.averages[i]);
            const POINT after = picture->GetScrollPosition();
            const int pixelsX = std::clamp(stepX * c.averages[i] / 50, 1, 1000);
            const int pixelsY = std::clamp(stepY * c.averages[i] / 50, 1, 1000);
            EXPECT_EQ(after.x - before.x, c.dx * pixelsX);
            EXPECT_EQ(after.y - before.y, c.dy * pixelsY);
        }
        // Released: nothing moves, and the next press starts from 2 ms again.
        MSG release{frame, WM_KEYUP, c.key, LPARAM(0xC0000001), 0, {}};
        view->TranslateKeys(&release);
        EXPECT_FALSE(view->IsScrollKeyHeld(c.held));
        before = picture->GetScrollPosition();
        now += 50;
        view->ScrollStep(now);
        EXPECT_EQ(view->GetScrollTickAverage(), 0);
        EXPECT_EQ(picture->GetScrollPosition().x, before.x);
        EXPECT_EQ(picture->GetScrollPosition().y, before.y);
        if (c.modifier)
        {
            ASSERT_TRUE(input::KeyRelease(frame, c.modifier));
        }
        win::test::PumpUntilIdle();
        EXPECT_EQ(view->GetCurrentIndex(), 0);
    }
    // Right and Left held at once cancel out.
    MoveWindow(frame, 0, 0, 800, 600, TRUE);
    win::test::PumpUntilIdle();
    view->ScrollPictureTo(picture->GetScrollRange().cx / 2, picture->GetScrollRange().cy / 2);
    MSG right{frame, WM_KEYDOWN, VK_RIGHT, 1, 0, {}}, left{frame, WM_KEYDOWN, VK_LEFT, 1, 0, {}};
    EXPECT_TRUE(view->TranslateKeys(&right));
    EXPECT_TRUE(view->TranslateKeys(&left));
    const POINT both = picture->GetScrollPosition();
    view->ScrollStep(now += 50);
    EXPECT_EQ(picture->GetScrollPosition().x, both.x);
    MSG rightUp{frame, WM_KEYUP, VK_RIGHT, LPARAM(0xC0000001), 0, {}}, leftUp{frame, WM_KEYUP, VK_LEFT, LPARAM(0xC0000001), 0, {}};
    view->TranslateKeys(&rightUp);
    view->TranslateKeys(&leftUp);
    // Fitted again, the arrows page and hold nothing.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomFit));
    ASSERT_FALSE(picture->HasScrollRange());
    EXPECT_TRUE(view->TranslateKeys(&right));
    EXPECT_FALSE(view->IsScrollKeyHeld(VK_RIGHT));
    EXPECT_EQ(view->GetCurrentIndex(), 1);
}

// The idle time scrolls while an arrow is held and wants more of it; the
// window losing the focus (the release goes elsewhere) or the key released
// ends it.
TEST_F(TheViewer, scrollsWhileAnArrowIsHeldAndStopsWhenTheFocusGoes)
{
    ASSERT_TRUE(MakePicture("-size 8000x6000 gradient:'rgb(250,20,20)-rgb(20,20,250)' -quality 80",
                            folder.Path("large.jpg")));
    ASSERT_TRUE(Open({"large.jpg", "a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ImageView* picture = view->GetPictureView();
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetCache().GetCurrent() && !picture->IsDecoding(); }));
    const HWND frame = viewer->GetSafeHwnd();
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomActualSize));
    ASSERT_TRUE(picture->HasScrollRange());
    // Another top-level window of the program takes the focus away.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, u"STATIC", u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900, 0, 200, 200, nullptr,
                               nullptr));
    struct Case
    {
        const char* what;
        int key;
        bool byFocus; // ended by the focus going, else by the release
    };
    const Case cases[] = {
        {"Right, released", VK_RIGHT, false},
        {"Down, the focus gone", VK_DOWN, true},
        {"Left, the focus gone", VK_LEFT, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetForegroundWindow(frame);
        SetFocus(frame);
        win::test::PumpUntilIdle();
        ASSERT_EQ(GetFocus(), frame);
        view->ScrollPictureTo(picture->GetScrollRange().cx / 2, picture->GetScrollRange().cy / 2);
        EXPECT_FALSE(view->OnIdle());
        // Pressed: held, and each idle pass moves on.
        MSG press{frame, WM_KEYDOWN, WPARAM(c.key), 1, 0, {}};
        ASSERT_TRUE(view->TranslateKeys(&press));
        ASSERT_TRUE(view->IsScrollKeyHeld(c.key));
        const POINT start = picture->GetScrollPosition();
        EXPECT_TRUE(view->OnIdle());
        EXPECT_TRUE(win::test::PumpUntil([&] {
            view->OnIdle();
            const POINT at = picture->GetScrollPosition();
            return at.x != start.x || at.y != start.y;
        }));
        const POINT moved = picture->GetScrollPosition();
        EXPECT_EQ(moved.x - start.x > 0, c.key == VK_RIGHT);
        EXPECT_EQ(moved.x - start.x < 0, c.key == VK_LEFT);
        EXPECT_EQ(moved.y - start.y > 0, c.key == VK_DOWN);
        if (c.byFocus)
        {
            SetFocus(other.GetSafeHwnd());
            win::test::PumpUntilIdle();
            EXPECT_NE(GetFocus(), frame);
        }
        else
        {
            MSG release{frame, WM_KEYUP, WPARAM(c.key), LPARAM(0xC0000001), 0, {}};
            view->TranslateKeys(&release);
        }
        EXPECT_FALSE(view->IsScrollKeyHeld(c.key));
        const POINT stopped = picture->GetScrollPosition();
        EXPECT_FALSE(view->OnIdle());
        EXPECT_EQ(picture->GetScrollPosition().x, stopped.x);
        EXPECT_EQ(picture->GetScrollPosition().y, stopped.y);
    }
    other.DestroyWindow();
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
// The slide show's flips on the test clock: each flip's delay counts from
// the moment the picture on show is complete.
class TheViewerSlideShow : public TheViewer
{
protected:
    void SetUp() override
    {
        win::test::UseTestClock();
        TheViewer::SetUp();
        extra = {"d.jpg", "e.jpg"};
        for (const char* name : extra)
            ASSERT_TRUE(MakePicture("-size 320x240 xc:'rgb(120,120,120)' -quality 95", folder.Path(name)));
    }
    void Set(int mode, bool wrap)
    {
        auto v = store->GetViewerOptions().Lock();
        v->ssSequenceMode = mode;
        v->ssWrap = wrap ? 1 : 0;
        v->ssFlipDelay = kDelay;
        v->autoFlipReady = 1;
    }
    // The picture on show decoded, the one read ahead too (the loader idle).
    bool Settled()
    {
        CViewerFrame* view = View();
        return win::test::PumpUntil([&] {
            Image* shown = view->GetCache().GetCurrent();
            return shown && Decoded(shown) && view->IsShownPictureComplete() &&
                   !view->GetPictureView()->IsDecoding() && !view->GetLoader().GetLoadingImage();
        });
    }
    // One flip delay on the clock, then until the flip shows (another
    // entry or page, or the show over) and the frame settles.
    bool Flip()
    {
        CViewerFrame* view = View();
        const int index = view->GetCurrentIndex(), page = view->GetShownPage();
        win::test::AdvanceClock(kDelay);
        return win::test::PumpUntil([&] {
                   return view->GetCurrentIndex() != index || view->GetShownPage() != page ||
                          !view->IsSlideShowRunning();
               }) &&
               Settled();
    }
    static constexpr int kDelay = 3000;
    std::vector<const char*> extra;
};
} // namespace

// Forward, reverse and random, with and without wrapping: the entries shown
// flip after flip, and whether the show still runs at the end.
TEST_F(TheViewerSlideShow, flipsForwardReverseAndRandomWithAndWithoutWrapping)
{
    struct Case
    {
        const char* what;
        int mode;
        bool wrap;
        int start;
        std::vector<int> shown; // after each flip; -1: any entry not shown yet in this round
        bool running;           // after the flips
    };
    const Case cases[] = {
        {"forward, wrapping", CViewerFrame::kSequenceForward, true, 1, {2, 3, 4, 0, 1}, true},
        {"forward, to the end", CViewerFrame::kSequenceForward, false, 2, {3, 4, 4}, false},
        {"reverse, wrapping", CViewerFrame::kSequenceReverse, true, 1, {0, 4, 3}, true},
        {"reverse, to the start", CViewerFrame::kSequenceReverse, false, 1, {0, 0}, false},
        {"random, wrapping", CViewerFrame::kSequenceRandom, true, 2, {-1, -1, -1, -1, -1, -1}, true},
        {"random, once through", CViewerFrame::kSequenceRandom, false, 2, {-1, -1, -1, -1, -1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set(c.mode, c.wrap);
        std::vector<std::string> names;
        for (const Colour& p : kPictures)
            names.push_back(p.name);
        for (const char* name : extra)
            names.push_back(name);
        ASSERT_TRUE(Open(names));
        CViewerFrame* view = View();
        ASSERT_TRUE(view->ShowItem(c.start));
        ASSERT_TRUE(Settled());
        ASSERT_TRUE(view->OnCommand(CViewerFrame::kStopResume));
        ASSERT_TRUE(view->IsSlideShowRunning());
        EXPECT_EQ(view->GetSequenceKind(), c.mode);
        std::set<int> round{c.start};
        int previous = c.start;
        for (size_t i = 0; i < c.shown.size(); ++i)
        {
            SCOPED_TRACE("flip " + std::to_string(i + 1));
            ASSERT_TRUE(Flip());
            const int now = view->GetCurrentIndex();
            if (c.shown[i] >= 0)
                EXPECT_EQ(now, c.shown[i]);
            else if (c.shown[i] == -1 && round.size() < 5)
            {
                // Every entry once before any repeats.
                EXPECT_EQ(round.count(now), 0u) << now;
                round.insert(now);
            }
            else if (!c.wrap)
                EXPECT_EQ(now, previous); // the order's end: the show stops there
            else
            {
                // A new round: a new order with the entry on show first goes on at its step 1.
                EXPECT_NE(now, previous);
                round = {previous, now};
            }
            previous = now;
        }
        EXPECT_EQ(view->IsSlideShowRunning(), c.running);
        // Any other way through the list ends it.
        ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewFirst));
        EXPECT_FALSE(view->IsSlideShowRunning());
        ASSERT_TRUE(Settled());
    }
}

// A flip that comes due while the picture read ahead is held in its decode
// waits; it shows the moment the decode ends, with no further delay.
TEST_F(TheViewerSlideShow, waitsForTheDecodeOfTheNextPictureAndShowsItTheMomentItEnds)
{
    Set(CViewerFrame::kSequenceForward, true);
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> held{0};
    ASSERT_TRUE(Open({"c.jpg"}));
    CViewerFrame* view = View();
    view->SetLoaderStepHook([&](HANDLE cancel) {
        held.fetch_add(1);
        HANDLE both[2] = {gate, cancel};
        WaitForMultipleObjects(2, both, FALSE, INFINITE);
    });
    // The next picture is read ahead and held at its first step.
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    ASSERT_TRUE(win::test::PumpUntil([&] { return held.load() > 0; }));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kStopResume));
    ASSERT_TRUE(view->IsSlideShowRunning());
    win::test::AdvanceClock(kDelay);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(view->IsFlipWaiting());
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    // Let go: the flip runs on the loader's report, the clock standing still.
    SetEvent(gate);
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetCurrentIndex() == 1; }));
    EXPECT_FALSE(view->IsFlipWaiting());
    EXPECT_TRUE(view->IsSlideShowRunning());
    EXPECT_TRUE(ShowsColour(kPictures[1]));
    view->OnCommand(CViewerFrame::kStopResume);
    view->SetLoaderStepHook(nullptr);
    CloseHandle(gate);
}

// A single picture of three pages: the show pages through it and starts
// again at its first page; a single picture of one page does not start it.
TEST_F(TheViewerSlideShow, cyclesThroughThePagesOfASingleDocument)
{
    Set(CViewerFrame::kSequenceForward, true);
    std::string parts;
    for (const char* colour : {"red", "lime", "blue"})
    {
        const std::string part = folder.Path(std::string(colour) + ".tif");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 160x120 xc:" + std::string(colour) + " -compress none '" +
                               part + "'")
                                  .c_str()),
                  0);
        parts += "'" + part + "' ";
    }
    ASSERT_EQ(std::system(("tiffcp " + parts + "'" + folder.Path("pages.tif") + "'").c_str()), 0);
    ASSERT_TRUE(Open({"a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kStopResume));
    EXPECT_FALSE(view->IsSlideShowRunning());
    ASSERT_TRUE(Open({"pages.tif"}));
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kStopResume));
    ASSERT_TRUE(view->IsSlideShowRunning());
    for (int page : {1, 2, 0, 1})
    {
        SCOPED_TRACE(page);
        ASSERT_TRUE(Flip());
        EXPECT_EQ(view->GetShownPage(), page);
        EXPECT_EQ(view->GetCurrentIndex(), 0);
    }
    EXPECT_TRUE(view->IsSlideShowRunning());
}

// "ViewerSSAuto" 2 starts the show with an open request of several
// entries; the shell's start reaches the frame; an emptied list ends it and
// a start on an empty list does nothing.
TEST_F(TheViewerSlideShow, startsOnOpeningWhenAskedAndStopsWhenTheListEmpties)
{
    Set(CViewerFrame::kSequenceForward, true);
    store->GetViewerOptions().Lock()->ssAuto = CViewerFrame::kSlideShowOnOpen;
    ASSERT_TRUE(Open({"a.jpg"}));
    CViewerFrame* view = View();
    EXPECT_FALSE(view->IsSlideShowRunning()); // one entry
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    EXPECT_TRUE(view->IsSlideShowRunning());
    ASSERT_TRUE(Settled());
    // SSNEXT by hand restarts the whole delay.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kSlideShowNext));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    win::test::AdvanceClock(kDelay - 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    ASSERT_TRUE(Flip());
    EXPECT_EQ(view->GetCurrentIndex(), 0);
    // Both entries taken out: the list is empty and the show is over.
    store->GetViewerOptions().Lock()->ssAuto = 1;
    view->RemoveCurrentItem();
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(view->IsSlideShowRunning());
    view->RemoveCurrentItem();
    EXPECT_EQ(view->GetEntries().GetCount(), 0);
    EXPECT_FALSE(view->IsSlideShowRunning());
    viewer->StartSlideShow();
    EXPECT_FALSE(view->IsSlideShowRunning());
    win::test::AdvanceClock(kDelay);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetCurrentIndex(), -1);
    // The shell's start (the watched folder's) runs the frame's.
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    ASSERT_TRUE(Settled());
    viewer->StartSlideShow();
    EXPECT_TRUE(view->IsSlideShowRunning());
    ASSERT_TRUE(Flip());
    EXPECT_EQ(view->GetCurrentIndex(), 1);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// The camera summary: "ISO " before a bare speed, never twice, nothing for
// an unknown speed; the other parts follow, three blanks before each.
TEST(AViewerCameraSummary, prefixesTheSpeedOnceAndLeavesOutAnUnknownOne)
{
    struct Case
    {
        std::u16string iso, focal, fNumber, exposure, summary;
    };
    const Case cases[] = {
        {u"100", u"", u"", u"", u"   ISO 100"},
        {u"ISO 200", u"", u"", u"", u"   ISO 200"},
        {u"iso 400", u"", u"", u"", u"   iso 400"},
        {u"Unknown", u"", u"", u"", u""},
        {u"unknown", u"50 mm", u"", u"", u"   50 mm"},
        {u"", u"35 mm", u"f/5.6", u"1/125 s", u"   35 mm   f/5.6   1/125 s"},
        {u"ISO 800", u"", u"f/2.8", u"", u"   ISO 800   f/2.8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CViewerFrame::CameraSummary(c.iso, c.focal, c.fNumber, c.exposure), c.summary)
            << std::string(c.iso.begin(), c.iso.end());
}

// A bar too narrow for its panes takes the room from the name pane first
// (the load time's pane when there is no name), then from each pane to its
// left in turn, each down to nothing.
TEST(AViewerStatusBarTooNarrow, givesUpTheNamePaneFirstThenThoseToItsLeft)
{
    using Widths = std::array<int, CViewerFrame::kStatusPaneCount>;
    const Widths natural = {40, 80, 50, 90, 120, 100, 40, 50, 70, 0, 0, 0};
    int total = 0;
    for (int i = 0; i < CViewerFrame::kPaneStretch; ++i)
        total += natural[size_t(i)] + CViewerFrame::kStatusPaneGap;
    struct Case
    {
        const char* what;
        int room;
        bool nameEmpty;
        Widths widths;
    };
    const Case cases[] = {
        {"room enough", total, false, natural},
        {"the name gives 30", total - 30, false, {40, 80, 50, 90, 120, 100, 40, 50, 40, 0, 0, 0}},
        {"the name gone, the load time gives 20", total - 90, false, {40, 80, 50, 90, 120, 100, 40, 30, 0, 0, 0, 0}},
        {"down to the zoom", total - 150, false, {40, 80, 50, 90, 120, 100, 10, 0, 0, 0, 0, 0}},
        {"no name: the load time first", total - 30, true, {40, 80, 50, 90, 120, 100, 40, 20, 70, 0, 0, 0}},
        {"nothing left", 0, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Widths widths = natural;
        CViewerFrame::ShrinkStatusPanes(widths, c.room, c.nameEmpty);
        EXPECT_EQ(widths, c.widths);
    }
}

namespace
{
// The viewer with its status bar and panes, over real JPEGs, a TIFF of three
// pages and a JPEG whose camera settings exiftool wrote.
class TheViewerChrome : public TheViewer
{
protected:
    void SetUp() override
    {
        TheViewer::SetUp();
        std::string parts;
        for (const char* colour : {"red", "lime", "blue"})
        {
            const std::string part = folder.Path(std::string(colour) + ".tif");
            ASSERT_EQ(std::system(("/usr/bin/convert -size 320x240 xc:" + std::string(colour) + " -compress none '" +
                                   part + "'")
                                      .c_str()),
                      0);
            parts += "'" + part + "' ";
        }
        ASSERT_EQ(std::system(("tiffcp " + parts + "'" + folder.Path("pages.tif") + "'").c_str()), 0);
        ASSERT_TRUE(MakePicture("-size 320x240 gradient:'rgb(250,40,20)-rgb(20,40,250)' -quality 92",
                                folder.Path("camera.jpg")));
        ASSERT_TRUE(MakePicture("-size 320x240 xc:gray -quality 92", folder.Path(kLongName)));
        ASSERT_EQ(std::system(("exiftool -q -overwrite_original -ISO=100 -FNumber=5.6 -ExposureTime=0.008 "
                               "-FocalLength=50 '" +
                               folder.Path("camera.jpg") + "'")
                                  .c_str()),
                  0);
    }
    bool Complete()
    {
        CViewerFrame* view = View();
        return win::test::PumpUntil([&] {
            Image* shown = view->GetCache().GetCurrent();
            return shown && Decoded(shown) && view->IsShownPictureComplete();
        });
    }
    std::u16string Pane(int pane) { return View()->GetStatusText(pane); }
    static constexpr const char* kLongName =
        "a picture whose name is long enough to fill the status bar of the viewer all by itself.jpg";
};
} // namespace

// The position with the page of a document, the zoom with its lock mark,
// the title (the full path while P is held), the picture's size, the date
// and the camera summary read after the picture completed; "No pictures"
// once the list is empty.
TEST_F(TheViewerChrome, showsWhereTheUserIsAndWhatThePictureIsInTheStatusBar)
{
    ASSERT_TRUE(Open({"pages.tif", "camera.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view->GetStatusBar(), nullptr);
    ASSERT_TRUE(IsWindowVisible(view->GetStatusBar()->m_hWnd));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(Pane(CViewerFrame::kPanePosition), u"1/2 page 1 of 3");
    ASSERT_TRUE(view->ShowPage(1));
    EXPECT_EQ(Pane(CViewerFrame::kPanePosition), u"1/2 page 2 of 3");
    EXPECT_EQ(Pane(CViewerFrame::kPaneTitle), u"pages.tif");
    EXPECT_EQ(Pane(CViewerFrame::kPaneZoom), u"100%");
    EXPECT_NE(Pane(CViewerFrame::kPaneInfo).find(u"320x240"), std::u16string::npos) << win32::Utf16ToUtf8(Pane(CViewerFrame::kPaneInfo));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomLock));
    EXPECT_EQ(Pane(CViewerFrame::kPaneZoom), u"*100%");
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomFit));
    EXPECT_EQ(Pane(CViewerFrame::kPaneZoom), u"100%");
    // P held: the whole path.
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyPress(viewer->GetSafeHwnd(), 'P'));
    win::test::PumpUntilIdle();
    view->UpdateStatusText();
    EXPECT_EQ(Pane(CViewerFrame::kPaneTitle), W(folder.Path("pages.tif")));
    ASSERT_TRUE(input::KeyRelease(viewer->GetSafeHwnd(), 'P'));
    win::test::PumpUntilIdle();
    view->UpdateStatusText();
    EXPECT_EQ(Pane(CViewerFrame::kPaneTitle), u"pages.tif");

    // The camera JPEG: its settings 300 ms after it completed.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    ASSERT_TRUE(Complete());
    EXPECT_EQ(Pane(CViewerFrame::kPanePosition), u"2/2");
    EXPECT_TRUE(win::test::PumpUntil([&] { return !Pane(CViewerFrame::kPaneCamera).empty(); }));
    const std::u16string camera = Pane(CViewerFrame::kPaneCamera);
    EXPECT_EQ(camera.find(u"   ISO 100"), 0u) << win32::Utf16ToUtf8(camera);
    EXPECT_EQ(camera.find(u"ISO ISO"), std::u16string::npos);
    EXPECT_EQ(Pane(CViewerFrame::kPaneDate).rfind(u"Modified: ", 0), 0u) << win32::Utf16ToUtf8(Pane(CViewerFrame::kPaneDate));
    EXPECT_EQ(Pane(CViewerFrame::kPaneName), u"camera.jpg");
    EXPECT_FALSE(Pane(CViewerFrame::kPaneSize).empty());
    win::test::SavePng(win::test::RenderWindow(view->GetStatusBar()->m_hWnd),
                       ArtifactFolder() + "viewer-status-bar.png");

    // A name too long for the bar: the panes fit it, the name pane gone first.
    ASSERT_TRUE(Open({"pages.tif", "camera.jpg", kLongName}));
    ASSERT_TRUE(view->ShowItem(2));
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetStatusPaneWidth(CViewerFrame::kPaneTitle) > 300; }));
    EXPECT_TRUE(win::test::PumpUntil([&] { return Pane(CViewerFrame::kPaneName) == W(kLongName); }));
    RECT bar{};
    GetClientRect(view->GetStatusBar()->m_hWnd, &bar);
    int total = 0;
    for (int i = 0; i < CViewerFrame::kPaneStretch; ++i)
        total += view->GetStatusPaneWidth(i) + CViewerFrame::kStatusPaneGap;
    EXPECT_LE(total, bar.right - CBCGPStatusBar::kGripWidth);
    EXPECT_EQ(view->GetStatusPaneWidth(CViewerFrame::kPaneName), 0);
    EXPECT_GT(view->GetStatusPaneWidth(CViewerFrame::kPanePosition), 0);

    // All taken out: the list is empty.
    while (view->GetEntries().GetCount() > 0)
        view->RemoveCurrentItem();
    EXPECT_EQ(Pane(CViewerFrame::kPanePosition), u"No pictures");
}

// The status bar's command hides and shows it and is kept for the next
// viewer; in full screen it is away.
TEST_F(TheViewerChrome, keepsTheStatusBarShownOrHiddenForTheNextViewer)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
    CViewerFrame* view = View();
    ASSERT_TRUE(IsWindowVisible(view->GetStatusBar()->m_hWnd));
    RECT before{};
    GetClientRect(view->GetPictureArea(), &before);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewStatusBar));
    EXPECT_FALSE(IsWindowVisible(view->GetStatusBar()->m_hWnd));
    EXPECT_EQ(store->GetViewerOptions().Lock()->showStatusbar, 0);
    RECT after{};
    GetClientRect(view->GetPictureArea(), &after);
    EXPECT_EQ(after.bottom - before.bottom, CBCGPStatusBar::kHeight);
    MakeViewer();
    ASSERT_TRUE(Open({"a.jpg"}));
    EXPECT_FALSE(IsWindowVisible(View()->GetStatusBar()->m_hWnd));
    ASSERT_TRUE(View()->OnCommand(CViewerFrame::kViewStatusBar));
    EXPECT_TRUE(IsWindowVisible(View()->GetStatusBar()->m_hWnd));
    EXPECT_EQ(store->GetViewerOptions().Lock()->showStatusbar, 1);
    View()->SetFullScreen(true);
    EXPECT_FALSE(IsWindowVisible(View()->GetStatusBar()->m_hWnd));
    View()->SetFullScreen(false);
    EXPECT_TRUE(IsWindowVisible(View()->GetStatusBar()->m_hWnd));
}

// The histogram, the magnifier and the survey pane: each command shows its
// pane at the frame's right (the picture gives it room), keeps it for the
// next viewer, and hides it again; full screen hides them and leaving it
// shows them again.
TEST_F(TheViewerChrome, showsEachPaneByItsCommandAndKeepsItForTheNextViewer)
{
    struct Case
    {
        const char* what;
        UINT command;
        int32_t CViewerOptions::*option;
    };
    const Case cases[] = {
        {"histogram", CViewerFrame::kViewHistogram, &CViewerOptions::showHistogram},
        {"magnifier", CViewerFrame::kViewMagnifier, &CViewerOptions::showMagnify},
        {"survey", CViewerFrame::kViewSurvey, &CViewerOptions::showSurvey},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open({"a.jpg", "b.jpg"}));
        ASSERT_TRUE(Complete());
        CViewerFrame* view = View();
        RECT whole{};
        GetClientRect(view->GetPictureArea(), &whole);
        ASSERT_FALSE(view->IsPaneShown(c.command));
        ASSERT_TRUE(view->OnCommand(c.command));
        EXPECT_TRUE(view->IsPaneShown(c.command));
        EXPECT_TRUE(view->IsCommandChecked(c.command));
        EXPECT_EQ(store->GetViewerOptions().Lock().operator->()->*c.option, 1);
        RECT narrower{};
        GetClientRect(view->GetPictureArea(), &narrower);
        EXPECT_EQ(whole.right - narrower.right, CViewerFrame::kPaneColumnWidth);
        win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()),
                           ArtifactFolder() + "viewer-pane-" + c.what + ".png");
        // Full screen and back.
        view->SetFullScreen(true);
        EXPECT_FALSE(view->IsPaneShown(c.command));
        view->SetFullScreen(false);
        EXPECT_TRUE(view->IsPaneShown(c.command));
        // A new viewer shows it again.
        MakeViewer();
        ASSERT_TRUE(Open({"a.jpg"}));
        view = View();
        EXPECT_TRUE(view->IsPaneShown(c.command));
        ASSERT_TRUE(view->OnCommand(c.command));
        EXPECT_FALSE(view->IsPaneShown(c.command));
        EXPECT_EQ(store->GetViewerOptions().Lock().operator->()->*c.option, 0);
        MakeViewer();
    }
}

// The histogram of the picture on show: its counts are the picture's, and
// the boxes choose the curves and the scale's colour (one colour alone: its
// own; several or none, or the pane shown again: white).
TEST_F(TheViewerChrome, countsThePictureOnShowAndColoursItsScaleByTheBoxes)
{
    ASSERT_TRUE(Open({"a.jpg"}));
    ASSERT_TRUE(Complete());
    CViewerFrame* view = View();
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewHistogram));
    CHistogramBar* pane = view->GetHistogramBar();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetView(), nullptr);
    CImageHistogram* histogram = pane->GetHistogram();
    ASSERT_NE(histogram, nullptr);
    ASSERT_TRUE(histogram->IsValid());
    // A plain (200, 40, 30) picture: every pixel near those levels.
    const DWORD* red = histogram->GetRedCounts();
    DWORD nearRed = 0;
    for (int level = 195; level <= 205; ++level)
        nearRed += red[level];
    EXPECT_EQ(int(nearRed), histogram->GetPixelCount());
    EXPECT_EQ(histogram->GetPixelCount(), 320 * 240);

    CHistogramSettingsWnd* strip = pane->GetStrip();
    ASSERT_NE(strip, nullptr);
    const HWND plot = pane->GetView()->m_hWnd;
    // The scale's colour at its right end.
    const auto scale = [&] {
        win::test::PumpUntilIdle();
        const win::test::Image shown = win::test::RenderWindow(plot);
        return shown.At(shown.width - 8, shown.height - 4);
    };
    const auto tick = [&](int box, bool on) {
        CButton* b = strip->GetBox(box);
        if ((b->GetCheck() == BST_CHECKED) != on)
            SendMessageW(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(CHistogramSettingsWnd::kRedBox + UINT(box), BN_CLICKED),
                         reinterpret_cast<LPARAM>((b->SetCheck(on ? BST_CHECKED : BST_UNCHECKED), b->m_hWnd)));
    };
    struct Case
    {
        const char* what;
        bool red, green, blue, luminance;
        COLORREF colour;
    };
    const Case cases[] = {
        {"blue alone", false, false, true, false, RGB(0, 0, 255)},
        {"red alone", true, false, false, false, RGB(255, 0, 0)},
        {"green alone", false, true, false, false, RGB(0, 255, 0)},
        {"red and green", true, true, false, false, RGB(255, 255, 255)},
        {"none", false, false, false, false, RGB(255, 255, 255)},
        {"luminance with blue", false, false, true, true, RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tick(0, c.red);
        tick(1, c.green);
        tick(2, c.blue);
        tick(3, c.luminance);
        const COLORREF at = scale();
        EXPECT_NEAR(GetRValue(at), GetRValue(c.colour), 40);
        EXPECT_NEAR(GetGValue(at), GetGValue(c.colour), 40);
        EXPECT_NEAR(GetBValue(at), GetBValue(c.colour), 40);
        auto v = store->GetViewerOptions().Lock();
        EXPECT_EQ(v->histRed, c.red ? 1 : 0);
        EXPECT_EQ(v->histGreen, c.green ? 1 : 0);
        EXPECT_EQ(v->histBlue, c.blue ? 1 : 0);
        EXPECT_EQ(v->histGrey, c.luminance ? 1 : 0);
    }
    // Blue alone, hidden and shown again: white until a box changes.
    tick(3, false);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewHistogram));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewHistogram));
    const COLORREF again = scale();
    EXPECT_GT(GetRValue(again), 200);
    EXPECT_GT(GetGValue(again), 200);
    win::test::SavePng(win::test::RenderWindow(pane->m_hWnd), ArtifactFolder() + "viewer-histogram.png");

    // Where the boxes start for a strip of each width.
    struct Margin
    {
        int cx, left;
    };
    for (const Margin& m : {Margin{150, 0}, Margin{160, 0}, Margin{170, 10}, Margin{300, 16}})
        EXPECT_EQ(CHistogramSettingsWnd::LeftMargin(m.cx), m.left) << m.cx;
    struct Channel
    {
        bool r, g, b, l;
        int channel;
    };
    for (const Channel& c : {Channel{false, false, true, false, kHistogramBlue}, Channel{true, true, false, false, 3},
                             Channel{false, false, false, false, 3}, Channel{true, false, false, false, kHistogramRed},
                             Channel{false, true, false, false, kHistogramGreen}, Channel{true, false, false, true, 3}})
        EXPECT_EQ(CHistogramSettingsWnd::ChannelOf(c.r, c.g, c.b, c.l), c.channel);
}

// The wheel over each pane (its strip too) pages through the pictures as
// over the picture: towards the user the next, away the previous.
TEST_F(TheViewerChrome, pageThroughThePicturesByTheWheelOverEachPane)
{
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "camera.jpg"}));
    ASSERT_TRUE(Complete());
    CViewerFrame* view = View();
    for (const UINT command : {CViewerFrame::kViewHistogram, CViewerFrame::kViewMagnifier, CViewerFrame::kViewSurvey})
        ASSERT_TRUE(view->OnCommand(command));
    struct Case
    {
        const char* what;
        HWND window;
    };
    const Case cases[] = {
        {"the picture", view->GetPictureArea()},
        {"the histogram", view->GetHistogramBar()->m_hWnd},
        {"the histogram's boxes", view->GetHistogramBar()->GetStrip()->m_hWnd},
        {"the magnifier", view->GetMagnifyBar()->m_hWnd},
        {"the survey", view->GetSurveyBar()->m_hWnd},
        {"the survey's slider strip", view->GetSurveyBar()->GetStrip()->m_hWnd},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.window, nullptr);
        ASSERT_TRUE(view->ShowItem(1));
        SendMessageW(c.window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(10, 10));
        EXPECT_EQ(view->GetCurrentIndex(), 2);
        SendMessageW(c.window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA)), MAKELPARAM(10, 10));
        SendMessageW(c.window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA)), MAKELPARAM(10, 10));
        EXPECT_EQ(view->GetCurrentIndex(), 0);
    }
}

// The magnifier's fixed box: ticked, its power counts in the picture's own
// pixels; unticked, in the pixels shown, so that over a picture shown
// reduced the same power covers more of the picture. The strip keeps the box.
TEST_F(TheViewerChrome, coverMoreOfAReducedPictureWithTheMagnifiersFixedBoxUnticked)
{
    struct Case
    {
        double power, zoom;
        int relative;
        double factor;
    };
    const Case cases[] = {
        {2.0, 0.5, 0, 2.0}, {2.0, 0.5, 1, 1.0}, {4.0, 0.25, 1, 1.0}, {4.0, 0.25, 0, 4.0},
        {2.0, 1.0, 1, 2.0}, {1.0, 2.0, 1, 2.0}, {1.0, 2.0, 0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MagnifierFactor(c.power, c.zoom, c.relative), c.factor)
            << c.power << " at " << c.zoom << (c.relative ? " shown" : " fixed");
    // Shown at a quarter, the unticked box's factor is a quarter of the ticked one's:
    // each magnified pixel stands for four times as many of the picture's.
    EXPECT_DOUBLE_EQ(MagnifierFactor(4.0, 0.25, 0) / MagnifierFactor(4.0, 0.25, 1), 4.0);

    ASSERT_TRUE(Open({"a.jpg"}));
    ASSERT_TRUE(Complete());
    CViewerFrame* view = View();
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewMagnifier));
    CMagnifySettingsWnd* strip = view->GetMagnifyBar()->GetStrip();
    ASSERT_NE(strip, nullptr);
    CButton* fixed = strip->GetFixedBox();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetCheck(), BST_CHECKED) << "fixed by default";
    fixed->SetCheck(BST_UNCHECKED);
    SendMessageW(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(CMagnifySettingsWnd::kFixed, BN_CLICKED),
                 reinterpret_cast<LPARAM>(fixed->m_hWnd));
    EXPECT_EQ(store->GetViewerOptions().Lock()->magnifyingGlassFixed, 0);
    fixed->SetCheck(BST_CHECKED);
    SendMessageW(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(CMagnifySettingsWnd::kFixed, BN_CLICKED),
                 reinterpret_cast<LPARAM>(fixed->m_hWnd));
    EXPECT_EQ(store->GetViewerOptions().Lock()->magnifyingGlassFixed, 1);
}

// The magnifier's strip: the stored power within 1.0 to 20.0 (no stored
// value shows 1.0), the two commands one tenth each way but not past the
// ends nor into the store; the survey's slider in tenths of the zoom.
TEST_F(TheViewerChrome, holdsTheMagnifierPowerAndTheSurveyZoomWithinTheirRanges)
{
    ASSERT_TRUE(Open({"a.jpg"}));
    ASSERT_TRUE(Complete());
    CViewerFrame* view = View();
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewMagnifier));
    CMagnifySettingsWnd* strip = view->GetMagnifyBar()->GetStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetPosition(), 10); // the stored 4 comes back as the least
    EXPECT_EQ(strip->GetValueText(), u"1.0x");
    EXPECT_NE(view->GetPictureView()->GetMagnifierWindow(), nullptr);
    EXPECT_EQ(GetParent(view->GetPictureView()->GetMagnifierWindow()), view->GetMagnifyBar()->m_hWnd);
    ASSERT_TRUE(view->OnCommand(CMagnifyBar::kZoomOut));
    EXPECT_EQ(strip->GetPosition(), 10);
    ASSERT_TRUE(view->OnCommand(CMagnifyBar::kZoomIn));
    EXPECT_EQ(strip->GetPosition(), 11);
    EXPECT_EQ(strip->GetValueText(), u"1.1x");
    EXPECT_EQ(store->GetViewerOptions().Lock()->magnifyingGlassPower, 4);
    strip->GetSlider()->SetPos(200);
    SendMessageW(strip->m_hWnd, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(strip->GetSlider()->m_hWnd));
    EXPECT_EQ(store->GetViewerOptions().Lock()->magnifyingGlassPower, 200);
    ASSERT_TRUE(view->OnCommand(CMagnifyBar::kZoomIn));
    EXPECT_EQ(strip->GetPosition(), 200);
    win::test::SavePng(win::test::RenderWindow(view->GetMagnifyBar()->m_hWnd),
                       ArtifactFolder() + "viewer-magnifier.png");

    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewSurvey));
    CSurveyWindowControls* survey = view->GetSurveyBar()->GetStrip();
    ASSERT_NE(survey, nullptr);
    EXPECT_NE(view->GetPictureView()->GetSurveyWindow(), nullptr);
    struct Case
    {
        int percent, position;
        const char16_t* text;
    };
    for (const Case& c : {Case{25, 2, u"20%"}, Case{100, 10, u"100%"}, Case{5, 1, u"10%"}, Case{5000, 200, u"2000%"}})
    {
        view->GetSurveyBar()->SetZoom(c.percent);
        EXPECT_EQ(survey->GetPosition(), c.position) << c.percent;
        EXPECT_EQ(survey->GetPercentText(), c.text) << c.percent;
    }
    // The slider zooms the picture.
    survey->GetSlider()->SetPos(20);
    SendMessageW(survey->m_hWnd, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(survey->GetSlider()->m_hWnd));
    EXPECT_DOUBLE_EQ(view->GetZoom(), 2.0);
    EXPECT_EQ(Pane(CViewerFrame::kPaneZoom), u"200%");
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-panes.png");
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
// The viewer over a TIFF of five pages in five colours (joined by tiffcp)
// and a JPEG: the page strip at the left.
struct PageColour
{
    const char* name;
    int r, g, b;
};
const PageColour kPageColours[] = {
    {"red", 255, 0, 0}, {"lime", 0, 255, 0}, {"blue", 0, 0, 255}, {"yellow", 255, 255, 0}, {"magenta", 255, 0, 255}};
constexpr int kPageCount = int(std::size(kPageColours));

class TheViewerPageStrip : public TheViewer
{
protected:
    void SetUp() override
    {
        TheViewer::SetUp();
        std::string parts;
        for (const PageColour& c : kPageColours)
        {
            const std::string part = folder.Path(std::string(c.name) + ".tif");
            ASSERT_EQ(std::system(("/usr/bin/convert -size 320x240 xc:" + std::string(c.name) + " -compress none '" +
                                   part + "'")
                                      .c_str()),
                      0);
            parts += "'" + part + "' ";
        }
        ASSERT_EQ(std::system(("tiffcp " + parts + "'" + folder.Path("five.tif") + "'").c_str()), 0);
        ASSERT_EQ(CommandOutput("tiffinfo '" + folder.Path("five.tif") + "' 2>/dev/null | grep -c 'TIFF Directory'"),
                  "5");
    }
    CPageView* Strip() { return View()->GetPageView(); }
    bool AllDecoded()
    {
        return win::test::PumpUntil([&] {
            CPageView* strip = Strip();
            if (!strip || strip->IsWorkerActive() || strip->GetPageCount() != kPageCount)
                return false;
            for (int i = 0; i < kPageCount; ++i)
                if (!strip->IsPageDecoded(i))
                    return false;
            return true;
        });
    }
    int Selected()
    {
        return int(SendMessageW(Strip()->GetList(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    }
    int NumberChosen() { return int(SendMessageW(Strip()->GetNumberBox(), CB_GETCURSEL, 0, 0)); }
    bool Enabled(UINT id) { return IsWindowEnabled(Strip()->GetButton(id)) != FALSE; }
    void TypeNumber(const std::u16string& text)
    {
        const HWND field = Strip()->GetNumberField();
        SetWindowTextW(field, text.c_str());
        SendMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
        win::test::PumpUntilIdle();
    }
};
} // namespace

// Five cells, each the picture of its page at the cell size; the number box
// 1 to 5; a cell, a number, Enter on a typed one and the buttons each show
// their page and move the selection, "7" shows nothing; the viewer's own
// page keys move the selection too; a JPEG hides the strip, the TIFF again
// shows it; its command hides it and keeps that for the next viewer.
TEST_F(TheViewerPageStrip, showsACellForEachPageAndShowsThePagePickedByCellNumberOrButton)
{
    ASSERT_TRUE(Open({"five.tif", "a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(Strip(), nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return view->IsPaneShown(CViewerFrame::kViewPageView); }));
    ASSERT_TRUE(AllDecoded());
    for (int i = 0; i < kPageCount; ++i)
    {
        SCOPED_TRACE(kPageColours[i].name);
        const CDIBPtr cellPicture = Strip()->GetPagePicture(i);
        ASSERT_FALSE(cellPicture.IsNull());
        // Reduced to the cell, the page's aspect kept.
        EXPECT_LT(cellPicture->GetWidth(), 320);
        EXPECT_NEAR(double(cellPicture->GetWidth()) / cellPicture->GetHeight(), 320.0 / 240.0, 0.05);
        BYTE bgr[3] = {};
        cellPicture->GetPixelColor(cellPicture->GetWidth() / 2, cellPicture->GetHeight() / 2, bgr);
        EXPECT_NEAR(bgr[2], kPageColours[i].r, 8);
        EXPECT_NEAR(bgr[1], kPageColours[i].g, 8);
        EXPECT_NEAR(bgr[0], kPageColours[i].b, 8);
        EXPECT_EQ(Strip()->GetPageLabel(i), u"Page " + W(std::to_string(i + 1)));
        WCHAR line[16] = {};
        SendMessageW(Strip()->GetNumberBox(), CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        EXPECT_EQ(std::u16string(line), W(std::to_string(i + 1)));
    }
    EXPECT_EQ(SendMessageW(Strip()->GetNumberBox(), CB_GETCOUNT, 0, 0), kPageCount);
    // The strip lies left of the picture, as wide as its cells.
    RECT strip{}, area{};
    GetWindowRect(Strip()->m_hWnd, &strip);
    GetWindowRect(view->GetPictureArea(), &area);
    EXPECT_EQ(strip.right, area.left);
    EXPECT_EQ(strip.right - strip.left, Strip()->GetPaneWidth());
    // The first cell drawn with the first page's colour.
    win::test::PumpUntilIdle();
    const win::test::Image shown = win::test::RenderWindow(Strip()->GetList());
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-page-strip.png");
    ASSERT_TRUE(win::test::SavePng(shown, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-page-strip-list.png"));
    int redPixels = 0, limePixels = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
        {
            const COLORREF at = shown.At(x, y);
            redPixels += at == RGB(255, 0, 0);
            limePixels += at == RGB(0, 255, 0);
        }
    EXPECT_GT(redPixels, 1000);
    EXPECT_GT(limePixels, 1000);

    // On the first page: selected, the previous button off.
    EXPECT_EQ(view->GetShownPage(), 0);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(NumberChosen(), 0);
    EXPECT_FALSE(Enabled(CPageView::kPreviousButtonId));
    EXPECT_TRUE(Enabled(CPageView::kNextButtonId));
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int page;
        bool previousOn, nextOn;
    };
    const auto click = [&](UINT id) {
        SendMessageW(Strip()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Strip()->GetButton(id)));
    };
    const auto pickCell = [&](int cellIndex) {
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessageW(Strip()->GetList(), LVM_ENSUREVISIBLE, WPARAM(cellIndex), FALSE);
        SendMessageW(Strip()->GetList(), LVM_GETITEMRECT, WPARAM(cellIndex), reinterpret_cast<LPARAM>(&r));
        win::test::input::MouseClick(Strip()->GetList(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        win::test::PumpUntilIdle();
    };
    const Step steps[] = {
        {"next button", [&] { click(CPageView::kNextButtonId); }, 1, true, true},
        {"the last cell clicked", [&] { pickCell(4); }, 4, true, false},
        {"previous button", [&] { click(CPageView::kPreviousButtonId); }, 3, true, true},
        {"3 typed and Enter", [&] { TypeNumber(u"3"); }, 2, true, true},
        {"the number box's first line", [&] {
             SendMessageW(Strip()->GetNumberBox(), CB_SETCURSEL, 0, 0);
             SendMessageW(Strip()->m_hWnd, WM_COMMAND, MAKEWPARAM(CPageView::kNumberBoxId, CBN_SELENDOK),
                          reinterpret_cast<LPARAM>(Strip()->GetNumberBox()));
         }, 0, false, true},
        {"the viewer's last page command", [&] { view->OnCommand(CViewerFrame::kPageLast); }, 4, true, false},
        {"the viewer's first page command", [&] { view->OnCommand(CViewerFrame::kPageFirst); }, 0, false, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(view->GetShownPage(), step.page);
        EXPECT_EQ(Selected(), step.page);
        EXPECT_EQ(NumberChosen(), step.page);
        EXPECT_EQ(viewer::panes::WindowText(Strip()->GetNumberField()), W(std::to_string(step.page + 1)));
        EXPECT_EQ(Enabled(CPageView::kPreviousButtonId), step.previousOn);
        EXPECT_EQ(Enabled(CPageView::kNextButtonId), step.nextOn);
    }
    // Seven in five pages: nothing chosen in the box, the page stays.
    TypeNumber(u"7");
    EXPECT_EQ(NumberChosen(), -1);
    EXPECT_EQ(view->GetShownPage(), 0);

    // The JPEG: no strip; the TIFF again: the strip on its pages.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewPageView));
    EXPECT_EQ(Strip()->GetPageCount(), 0);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kPreviousImage));
    EXPECT_TRUE(view->IsPaneShown(CViewerFrame::kViewPageView));
    EXPECT_EQ(Strip()->GetPageCount(), kPageCount);
    // Its command hides it and keeps that; the next viewer shows none.
    EXPECT_TRUE(view->IsCommandChecked(CViewerFrame::kViewPageView));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewPageView));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewPageView));
    EXPECT_FALSE(view->IsCommandChecked(CViewerFrame::kViewPageView));
    EXPECT_EQ(store->GetViewerOptions().Lock()->showPageView, 0);
    MakeViewer();
    ASSERT_TRUE(Open({"five.tif"}));
    view = View();
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewPageView));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewPageView));
    EXPECT_TRUE(view->IsPaneShown(CViewerFrame::kViewPageView));
    EXPECT_EQ(store->GetViewerOptions().Lock()->showPageView, 1);
    EXPECT_EQ(Strip()->GetPageCount(), kPageCount);
    // Full screen hides it, and leaving full screen shows it again.
    view->SetFullScreen(true);
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewPageView));
    view->SetFullScreen(false);
    EXPECT_TRUE(view->IsPaneShown(CViewerFrame::kViewPageView));
}

// The worker decodes from the first cell in sight: held at its first page
// while the list scrolls, it goes on from the cell now at the top and then
// wraps round. Hidden while it decodes (the viewer's window going), it stops
// at once and the pages decoded so far stay.
TEST_F(TheViewerPageStrip, decodesFromTheFirstCellInSightAndStopsWhenTheViewerHides)
{
    struct Gate
    {
        // One event for each hold: the first one stays set once opened.
        HANDLE opens[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        std::atomic<HANDLE> open{opens[0]};
        std::atomic<int> holdAt{0};
        std::mutex lock;
        std::vector<int> order;
        std::atomic<int> waitingAt{-1};
        ~Gate()
        {
            CloseHandle(opens[0]);
            CloseHandle(opens[1]);
        }
    } gate;
    const auto hook = [&gate](int page, HANDLE stop) {
        {
            std::lock_guard<std::mutex> hold(gate.lock);
            gate.order.push_back(page);
        }
        if (page != gate.holdAt)
            return;
        gate.waitingAt = page;
        const HANDLE either[2] = {gate.open.load(), stop};
        WaitForMultipleObjects(2, either, FALSE, INFINITE);
    };
    const auto order = [&gate] {
        std::lock_guard<std::mutex> hold(gate.lock);
        return gate.order;
    };
    // A short window: a few cells in sight.
    MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 520, TRUE);
    // The frame is made with its first picture.
    ASSERT_TRUE(Open({"a.jpg"}));
    ASSERT_NE(Strip(), nullptr);
    Strip()->SetBeforeDecodeHook(hook);
    ASSERT_TRUE(Open({"five.tif"}));
    ASSERT_TRUE(win::test::PumpUntil([&] { return gate.waitingAt.load() == 0; }));
    // The list scrolled to its end: the worker's next page is the cell at its top.
    const HWND list = Strip()->GetList();
    SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(kPageCount - 1), FALSE);
    UpdateWindow(list);
    win::test::PumpUntilIdle();
    const int top = Strip()->GetRequestedPage();
    ASSERT_GE(top, 2) << "the list shows every cell at once";
    SetEvent(gate.open.load());
    ASSERT_TRUE(AllDecoded());
    std::vector<int> expected{0};
    for (int p = top; p < kPageCount; ++p)
        expected.push_back(p);
    for (int p = 1; p < top; ++p)
        expected.push_back(p);
    EXPECT_EQ(order(), expected);

    // Held at its third page, the viewer hidden: stopped, two pages kept.
    gate.holdAt = 2;
    gate.waitingAt = -1;
    gate.open = gate.opens[1];
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.order.clear();
    }
    MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 1000, TRUE);
    ASSERT_TRUE(Open({"five.tif"}));
    ASSERT_TRUE(win::test::PumpUntil([&] { return gate.waitingAt.load() == 2; }));
    EXPECT_TRUE(Strip()->IsRunning());
    EXPECT_TRUE(Strip()->IsWorkerActive());
    ShowWindow(viewer->GetSafeHwnd(), SW_HIDE);
    EXPECT_FALSE(Strip()->IsRunning());
    EXPECT_FALSE(Strip()->IsWorkerActive());
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Strip()->IsPageDecoded(0));
    EXPECT_TRUE(Strip()->IsPageDecoded(1));
    for (int p = 2; p < kPageCount; ++p)
        EXPECT_FALSE(Strip()->IsPageDecoded(p)) << p;
}

// The bottom bar between the film strip and the status bar: a click on
// each button runs its command (the check marks follow), the slider follows
// the zoom and a click on it zooms to its value, a move ending on the value
// last sent tells nothing; 2252 hides the bar and keeps that, in full screen
// without keeping it.
TEST_F(TheViewerChrome, runsItsCommandsFromTheBottomBarAndZoomsByItsSlider)
{
    namespace input = win::test::input;
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "camera.jpg"}));
    ASSERT_TRUE(Complete());
    CViewerFrame* view = View();
    CViewModeToolbar* bar = view->GetToolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(view->ToolbarShown());
    EXPECT_TRUE(view->IsCommandChecked(CViewerFrame::kViewToolbar));
    RECT placed{}, status{}, strip{};
    GetWindowRect(bar->m_hWnd, &placed);
    GetWindowRect(view->GetStatusBar()->m_hWnd, &status);
    GetWindowRect(view->GetPane()->m_hWnd, &strip);
    EXPECT_EQ(placed.bottom, status.top);
    EXPECT_EQ(strip.bottom, placed.top);
    EXPECT_EQ(placed.right - placed.left, status.right - status.left);
    EXPECT_GE(placed.bottom - placed.top, 15);
    win::test::PumpUntilIdle();
    const win::test::Image shown = win::test::RenderWindow(bar->m_hWnd);
    ASSERT_TRUE(win::test::SavePng(shown, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-toolbar.png"));
    // The buttons' images are drawn (their dark strokes).
    int dark = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width / 2; ++x)
            dark += shown.At(x, y) == RGB(0x30, 0x30, 0x30);
    EXPECT_GT(dark, 150);
    const double fitted = view->GetZoom();
    const auto click = [&](UINT command) {
        HWND toolbar = nullptr;
        RECT r{};
        if (!bar->FindCommandButton(command, &toolbar, &r))
            return false;
        const bool clicked = input::MouseClick(toolbar, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        win::test::PumpUntilIdle();
        return clicked;
    };
    struct Step
    {
        const char* what;
        UINT command;
        std::function<bool()> done;
    };
    const Step steps[] = {
        {"next", CViewerFrame::kNextImage, [&] { return view->GetCurrentIndex() == 1; }},
        {"previous", CViewerFrame::kPreviousImage, [&] { return view->GetCurrentIndex() == 0; }},
        {"zoom in", CViewerFrame::kZoomIn, [&] { return view->GetZoom() > fitted; }},
        {"zoom out", CViewerFrame::kZoomOut, [&] { return std::abs(view->GetZoom() - fitted) < 0.01; }},
        {"actual size", CViewerFrame::kZoomActualSize, [&] { return std::abs(view->GetZoom() - 1.0) < 0.001; }},
        {"fit", CViewerFrame::kZoomFit, [&] { return std::abs(view->GetZoom() - fitted) < 0.01; }},
        {"histogram", CViewerFrame::kViewHistogram, [&] { return view->IsPaneShown(CViewerFrame::kViewHistogram); }},
        {"navigator", CViewerFrame::kViewSurvey, [&] { return view->IsPaneShown(CViewerFrame::kViewSurvey); }},
        {"slide show", CViewerFrame::kStopResume, [&] { return view->IsSlideShowRunning(); }},
        {"slide show again", CViewerFrame::kStopResume, [&] { return !view->IsSlideShowRunning(); }},
        {"full screen", CViewerFrame::kFullScreen, [&] { return view->IsFullScreen(); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(click(step.command));
        EXPECT_TRUE(win::test::PumpUntil(step.done));
        // The slider shows the zoom in percent.
        if (!view->IsFullScreen())
            EXPECT_NEAR(bar->GetSliderZoom(), view->GetZoom() * 100.0, view->GetZoom() * 100.0 * 0.05 + 1);
        // The toggles' buttons are checked as their states are.
        if (!view->IsFullScreen())
            for (const UINT toggle : {CViewerFrame::kViewHistogram, CViewerFrame::kViewSurvey, CViewerFrame::kStopResume})
            {
                HWND holder = nullptr;
                ASSERT_TRUE(bar->FindCommandButton(toggle, &holder, nullptr));
                EXPECT_EQ(SendMessageW(holder, TB_ISBUTTONCHECKED, toggle, 0) != 0, view->IsCommandChecked(toggle))
                    << toggle;
            }
    }
    // Full screen hides the bar; 2252 there shows it without keeping that.
    EXPECT_FALSE(view->ToolbarShown());
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewToolbar));
    EXPECT_TRUE(view->ToolbarShown());
    EXPECT_EQ(store->GetViewerOptions().Lock()->showToolbar, 1);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kFullScreen));
    ASSERT_FALSE(view->IsFullScreen());
    ASSERT_TRUE(view->ToolbarShown());

    // A click on the slider's track: the picture at the slider's zoom.
    CZoomSlider* slider = bar->GetSlider();
    RECT track{};
    GetClientRect(slider->GetSlider().m_hWnd, &track);
    ASSERT_TRUE(input::MouseClick(slider->GetSlider().m_hWnd, POINT{track.right * 3 / 4, track.bottom / 2}));
    win::test::PumpUntilIdle();
    const int chosen = bar->GetSliderZoom();
    EXPECT_GT(chosen, int(fitted * 100.0) + 5);
    EXPECT_NEAR(view->GetZoom() * 100.0, chosen, 0.5);
    // The zoom changed elsewhere and the slider left where it was: a move
    // ending on its value sends nothing, the zoom stays.
    view->SetZoom(0.5);
    SendMessageW(bar->m_hWnd, CViewModeToolbar::kSliderMoved, 0, 0);
    EXPECT_NEAR(view->GetZoom(), 0.5, 0.001);

    // 2252: the bar goes and the strip sits on the status bar; kept.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewToolbar));
    EXPECT_FALSE(view->ToolbarShown());
    EXPECT_EQ(store->GetViewerOptions().Lock()->showToolbar, 0);
    GetWindowRect(view->GetPane()->m_hWnd, &strip);
    EXPECT_EQ(strip.bottom, status.top);
    MakeViewer();
    ASSERT_TRUE(Open({"a.jpg"}));
    EXPECT_FALSE(View()->ToolbarShown());
    ASSERT_TRUE(View()->OnCommand(CViewerFrame::kViewToolbar));
    EXPECT_TRUE(View()->ToolbarShown());
    EXPECT_EQ(store->GetViewerOptions().Lock()->showToolbar, 1);
}

// The window is never made smaller than 700 x 500.
TEST_F(TheViewerChrome, keepsItsWindowAtLeastSevenHundredByFiveHundred)
{
    ASSERT_TRUE(Open({"a.jpg"}));
    struct Case
    {
        int width, height, shownWidth, shownHeight;
    };
    for (const Case& c : {Case{300, 200, 700, 500}, Case{699, 800, 700, 800}, Case{900, 499, 900, 500},
                          Case{1000, 700, 1000, 700}})
    {
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, c.width, c.height, TRUE);
        RECT r{};
        GetWindowRect(viewer->GetSafeHwnd(), &r);
        EXPECT_EQ(r.right - r.left, c.shownWidth) << c.width << "x" << c.height;
        EXPECT_EQ(r.bottom - r.top, c.shownHeight) << c.width << "x" << c.height;
    }
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// Each viewer makes its own sound file, for its user alone, and it goes
// with the viewer.
TEST_F(TheViewerChrome, makesItsOwnSoundFileForTheUserAloneAndDeletesItWithTheWindow)
{
    ASSERT_TRUE(Open({"a.jpg"}));
    const std::string first = win32::Utf16ToUtf8(View()->GetAudioTempFile());
    ASSERT_FALSE(first.empty());
    const std::string name = first.substr(first.rfind('/') + 1);
    EXPECT_EQ(name.rfind("LumioAudio", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".wav");
    struct stat facts{};
    ASSERT_EQ(stat(first.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    EXPECT_EQ(facts.st_uid, getuid());
    // A second viewer beside it has another.
    Viewer second(store.get());
    ASSERT_TRUE(second.Create());
    ASSERT_TRUE(second.ShowFiles({W(folder.Path("b.jpg"))}, 0, FALSE, 0));
    auto* other = dynamic_cast<CViewerFrame*>(second.GetView());
    ASSERT_NE(other, nullptr);
    const std::string secondFile = win32::Utf16ToUtf8(other->GetAudioTempFile());
    EXPECT_NE(secondFile, first);
    EXPECT_TRUE(std::filesystem::exists(secondFile));
    DestroyWindow(second.GetSafeHwnd());
    EXPECT_FALSE(std::filesystem::exists(secondFile));
    EXPECT_TRUE(std::filesystem::exists(first));
    DestroyWindow(viewer->GetSafeHwnd());
    EXPECT_FALSE(std::filesystem::exists(first));
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
std::string RegistryRows(const std::string& where)
{
    const char* dir = std::getenv("LUMIO_REGISTRY_DIR");
    return CommandOutput("sqlite3 '" + std::string(dir ? dir : "") +
                         "/registry.db' \"select v.name || ' ' || v.type || ' ' || length(v.data) from vals v join "
                         "key_paths k on v.key = k.id where k.path like '%Lumio%120' and " +
                         where + " order by v.name\"");
}
} // namespace

// With nothing stored both captions are off, centred, on a box, in the
// tooltip colours and the menu font; what is saved is fourteen values of
// the product key (sqlite3 reads them) and comes back as it was; a font
// value of any size but 92 bytes counts as missing; another kind is refused.
TEST_F(TheViewer, keepsItsCaptionSettingsInFourteenValuesOfTheProductKey)
{
    CaptionSettings fresh;
    ASSERT_EQ(fresh.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    const LOGFONTW menuFont = CaptionSettings::DefaultFont();
    for (const CaptionLine* l : {&fresh.header, &fresh.footer})
    {
        EXPECT_EQ(l->enabled, 0);
        EXPECT_EQ(l->horizontalPosition, CaptionLine::kCentred);
        EXPECT_EQ(l->showBackground, 1);
        EXPECT_EQ(l->colour, GetSysColor(COLOR_INFOTEXT));
        EXPECT_EQ(l->backColour, GetSysColor(COLOR_INFOBK));
        EXPECT_EQ(std::memcmp(&l->font, &menuFont, sizeof menuFont), 0);
        EXPECT_TRUE(l->text.empty());
    }
    CaptionSettings saved = fresh;
    saved.header = {u"The header", menuFont, RGB(10, 20, 30), 0, RGB(40, 50, 60), CaptionLine::kLeft, 1};
    saved.footer = {u"The footer", menuFont, RGB(70, 80, 90), 1, RGB(100, 110, 120), CaptionLine::kRight, 1};
    saved.footer.font.lfHeight = -30;
    ASSERT_EQ(saved.Save(kProductKeyPath, CaptionSettings::kViewer), 1);
    EXPECT_EQ(RegistryRows("v.name like 'ViewerCaption%'"),
              "ViewerCaptionFooterBackColor 4 4\nViewerCaptionFooterColor 4 4\nViewerCaptionFooterEnabled 4 4\n"
              "ViewerCaptionFooterFont 3 92\nViewerCaptionFooterHorzPos 4 4\nViewerCaptionFooterShowBackground 4 4\n"
              "ViewerCaptionFooterText 1 22\nViewerCaptionHeaderBackColor 4 4\nViewerCaptionHeaderColor 4 4\n"
              "ViewerCaptionHeaderEnabled 4 4\nViewerCaptionHeaderFont 3 92\nViewerCaptionHeaderHorzPos 4 4\n"
              "ViewerCaptionHeaderShowBackground 4 4\nViewerCaptionHeaderText 1 22");
    CaptionSettings back;
    ASSERT_EQ(back.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    for (auto [a, b] : {std::pair{&back.header, &saved.header}, std::pair{&back.footer, &saved.footer}})
    {
        EXPECT_EQ(win32::Utf16ToUtf8(a->text), win32::Utf16ToUtf8(b->text));
        EXPECT_EQ(a->colour, b->colour);
        EXPECT_EQ(a->showBackground, b->showBackground);
        EXPECT_EQ(a->backColour, b->backColour);
        EXPECT_EQ(a->horizontalPosition, b->horizontalPosition);
        EXPECT_EQ(a->enabled, b->enabled);
        EXPECT_EQ(std::memcmp(&a->font, &b->font, sizeof(LOGFONTW)), 0);
    }
    // A font of 91 or 93 bytes is the menu font again; one of 92 without a
    // terminator ends within its face name.
    CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
    struct Case
    {
        DWORD bytes;
        bool kept;
    };
    for (const Case& c : {Case{91, false}, Case{93, false}, Case{92, true}})
    {
        std::vector<BYTE> value(c.bytes, BYTE('A'));
        ASSERT_EQ(key.SetBinary(u"ViewerCaptionHeaderFont", value.data(), c.bytes), ERROR_SUCCESS);
        CaptionSettings read;
        ASSERT_EQ(read.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
        if (c.kept)
        {
            EXPECT_EQ(read.header.font.lfFaceName[LF_FACESIZE - 1], 0);
            EXPECT_EQ(read.header.font.lfFaceName[0], u'\x4141');
        }
        else
            EXPECT_EQ(std::memcmp(&read.header.font, &menuFont, sizeof menuFont), 0) << c.bytes;
    }
    // Only kinds 0 and 1.
    CaptionSettings other = saved;
    EXPECT_EQ(other.Load(kProductKeyPath, 2), 0);
    EXPECT_EQ(other.Save(kProductKeyPath, 2), 0);
    EXPECT_EQ(win32::Utf16ToUtf8(other.header.text), "The header");
    EXPECT_EQ(RegistryRows("v.name like 'SlideShowCaption%'"), "");
    ASSERT_EQ(saved.Save(kProductKeyPath, CaptionSettings::kSlideShow), 1);
    EXPECT_NE(RegistryRows("v.name = 'SlideShowCaptionHeaderText'"), "");
}

// The captions over the picture in the viewer: the header at the top, the
// footer at the bottom, left, centred or right as set, each on its box; one
// covering more than a tenth of the picture is not drawn; 2375 hides and
// shows both and keeps that.
TEST_F(TheViewer, drawsItsCaptionsOverThePictureWhereTheyAreSetAndTogglesThem)
{
    ASSERT_TRUE(MakePicture("-size 640x480 xc:'rgb(128,128,128)' -quality 95", folder.Path("grey.jpg")));
    CaptionSettings set;
    ASSERT_EQ(set.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    set.header = {u"Lumio header", CaptionSettings::DefaultFont(), RGB(0, 0, 0), 1, RGB(250, 250, 0),
                  CaptionLine::kLeft, 1};
    set.footer = {u"Lumio footer", CaptionSettings::DefaultFont(), RGB(0, 0, 0), 1, RGB(0, 250, 250),
                  CaptionLine::kRight, 1};
    ASSERT_EQ(set.Save(kProductKeyPath, CaptionSettings::kViewer), 1);
    ASSERT_TRUE(Open({"grey.jpg"}));
    CViewerFrame* view = View();
    ASSERT_TRUE(win::test::PumpUntil([&] {
        Image* shown = view->GetCache().GetCurrent();
        return shown && Decoded(shown) && view->IsShownPictureComplete();
    }));
    const HWND window = view->GetPictureWindow();
    RECT client{};
    GetClientRect(window, &client);
    const auto render = [&] {
        InvalidateRect(window, nullptr, FALSE);
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(window);
    };
    struct Case
    {
        const char* what;
        int headerPosition, footerPosition;
        LONG headerHeight; // the header font's height (0: the menu font's)
    };
    const Case cases[] = {
        {"left and right", CaptionLine::kLeft, CaptionLine::kRight, 0},
        {"both centred", CaptionLine::kCentred, CaptionLine::kCentred, 0},
        {"right and left", CaptionLine::kRight, CaptionLine::kLeft, 0},
        {"a header too large", CaptionLine::kLeft, CaptionLine::kLeft, -150},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        set.header.horizontalPosition = c.headerPosition;
        set.footer.horizontalPosition = c.footerPosition;
        set.header.font = CaptionSettings::DefaultFont();
        if (c.headerHeight)
            set.header.font.lfHeight = c.headerHeight;
        ASSERT_EQ(set.Save(kProductKeyPath, CaptionSettings::kViewer), 1);
        view->ReloadCaptions();
        const win::test::Image shown = render();
        const RECT header = view->GetHeaderBox(), footer = view->GetFooterBox();
        const struct
        {
            RECT box;
            int position;
            bool top;
            COLORREF back;
        } lines[] = {{header, c.headerPosition, true, RGB(250, 250, 0)},
                     {footer, c.footerPosition, false, RGB(0, 250, 250)}};
        for (const auto& l : lines)
        {
            if (l.top && c.headerHeight)
            {
                // More than a tenth of the picture: not drawn, no box.
                EXPECT_TRUE(IsRectEmpty(&l.box));
                EXPECT_NEAR(GetRValue(shown.At(6, 6)), 128, 6);
                EXPECT_NEAR(GetBValue(shown.At(6, 6)), 128, 6);
                continue;
            }
            ASSERT_FALSE(IsRectEmpty(&l.box));
            if (l.top)
                EXPECT_EQ(l.box.top, 0);
            else
                EXPECT_EQ(l.box.bottom, client.bottom);
            const int width = l.box.right - l.box.left;
            const int left = l.position == CaptionLine::kLeft    ? 0
                             : l.position == CaptionLine::kRight ? client.right - width
                                                                 : (client.right - width) / 2;
            EXPECT_EQ(l.box.left, left);
            // The box's fill inside its outline, the picture outside it.
            const COLORREF fill = shown.At(l.box.left + 2, l.box.top + 2);
            EXPECT_NEAR(GetRValue(fill), GetRValue(l.back), 8);
            EXPECT_NEAR(GetGValue(fill), GetGValue(l.back), 8);
            EXPECT_NEAR(GetBValue(fill), GetBValue(l.back), 8);
            const double share = double(width) * (l.box.bottom - l.box.top) / (double(client.right) * client.bottom);
            EXPECT_LE(share, CaptionLine::kMostShare);
        }
        win::test::SavePng(shown, ArtifactFolder() + "viewer-captions-" + std::to_string(&c - cases) + ".png");
    }
    // 2375: both off, kept; again: both on.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kShowCaptions));
    render();
    RECT box = view->GetFooterBox();
    EXPECT_TRUE(IsRectEmpty(&box));
    CaptionSettings stored;
    ASSERT_EQ(stored.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    EXPECT_EQ(stored.header.enabled + stored.footer.enabled, 0);
    EXPECT_FALSE(view->IsCommandChecked(CViewerFrame::kShowCaptions));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kShowCaptions));
    render();
    box = view->GetFooterBox();
    EXPECT_FALSE(IsRectEmpty(&box));
    EXPECT_TRUE(view->IsCommandChecked(CViewerFrame::kShowCaptions));
    // Without any text the command changes nothing.
    set.header.text.clear();
    set.footer.text.clear();
    set.header.enabled = set.footer.enabled = 0;
    ASSERT_EQ(set.Save(kProductKeyPath, CaptionSettings::kViewer), 1);
    view->ReloadCaptions();
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kShowCaptions));
    ASSERT_EQ(stored.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    EXPECT_EQ(stored.header.enabled + stored.footer.enabled, 0);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// Pan lock (L): the zoom and the place scrolled to go with the user to the
// next picture (its right edge for one left at the right edge), the zoom
// pane marked "*"; unlocked, the next picture is laid out anew.
TEST_F(TheViewer, keepsTheZoomAndThePlaceScrolledToForTheNextPictureWithPanLock)
{
    for (const char* name : {"wide1.jpg", "wide2.jpg"})
        ASSERT_TRUE(MakePicture("-size 6000x4000 gradient:'rgb(250,20,20)-rgb(20,20,250)' -quality 70",
                                folder.Path(name)));
    ASSERT_TRUE(Open({"wide1.jpg", "wide2.jpg"}));
    CViewerFrame* view = View();
    ImageView* picture = view->GetPictureView();
    // Two 24-megapixel decodes: the hang guard is a minute, as the other
    // full-size decodes here have (ten seconds ran out on a loaded machine).
    const auto settled = [&] {
        return win::test::PumpUntil(
            [&] {
                Image* shown = view->GetCache().GetCurrent();
                return shown && Decoded(shown) && view->IsShownPictureComplete();
            },
            60000);
    };
    ASSERT_TRUE(settled());
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kZoomActualSize));
    const HWND frame = viewer->GetSafeHwnd();
    MSG l{frame, WM_KEYDOWN, 'L', 1, 0, {}};
    ASSERT_TRUE(view->TranslateKeys(&l));
    EXPECT_TRUE(view->IsPanLocked());
    EXPECT_EQ(store->GetViewerOptions().Lock()->panLock, 1);
    EXPECT_EQ(view->GetStatusText(CViewerFrame::kPaneZoom), u"*100%");
    // The key held down does not switch it back.
    MSG repeated{frame, WM_KEYDOWN, 'L', 1 | CViewerFrame::kRepeatedKey, 0, {}};
    view->TranslateKeys(&repeated);
    EXPECT_TRUE(view->IsPanLocked());
    // At the right edge, a third of the way down.
    const SIZE range = picture->GetScrollRange();
    ASSERT_GT(range.cx, 0);
    view->ScrollPictureTo(range.cx, range.cy / 3);
    view->RecordPanPosition(/*force=*/false);
    const auto [x, y] = store->GetViewerOptions().Lock()->GetPanLockPosition();
    EXPECT_NEAR(y, double(range.cy / 3) / 4000.0, 1e-3);
    EXPECT_GT(x, 0.5);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    EXPECT_EQ(picture->GetScrollPosition().x, picture->GetScrollRange().cx);
    EXPECT_NEAR(picture->GetScrollPosition().y, range.cy / 3, 2);
    // Unlocked: the next picture is laid out anew.
    ASSERT_TRUE(view->TranslateKeys(&l));
    EXPECT_FALSE(view->IsPanLocked());
    EXPECT_EQ(store->GetViewerOptions().Lock()->panLock, 0);
    EXPECT_EQ(view->GetStatusText(CViewerFrame::kPaneZoom), u"100%");
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kPreviousImage));
    ASSERT_TRUE(settled());
    EXPECT_NE(picture->GetScrollPosition().x, picture->GetScrollRange().cx);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
// The pictures' sounds on the test clock, caught as the audio device would
// take them.
class TheViewerAudio : public TheViewer
{
protected:
    void SetUp() override
    {
        win::test::UseTestClock();
        TheViewer::SetUp();
        previousSink = media::SetSampleSink(
            [this](const media::AudioFormat&, const std::int16_t* samples, std::size_t count) {
                heard.insert(heard.end(), samples, samples + count);
            });
    }
    void TearDown() override
    {
        media::SetSampleSink(previousSink);
        TheViewer::TearDown();
    }
    // A sound from ffmpeg's generator beside a picture, as its annotation.
    bool MakeSound(const std::string& name, int frequency, int rate, double seconds)
    {
        return std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=" + std::to_string(frequency) +
                            ":sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds) +
                            " -acodec pcm_s16le '" + folder.Path(name) + "'")
                               .c_str()) == 0;
    }
    // ffmpeg's own decode of it.
    std::vector<std::int16_t> Samples(const std::string& name)
    {
        std::vector<std::int16_t> samples;
        FILE* f = ::popen(("ffmpeg -v error -i '" + folder.Path(name) + "' -f s16le -acodec pcm_s16le - 2>/dev/null").c_str(), "r");
        std::int16_t chunk[4096];
        for (size_t n = 0; f && (n = std::fread(chunk, 2, std::size(chunk), f)) > 0;)
            samples.insert(samples.end(), chunk, chunk + n);
        if (f)
            ::pclose(f);
        return samples;
    }
    void Advance(DWORD ms)
    {
        win::test::AdvanceClock(ms);
        win::test::PumpUntilIdle();
    }
    media::SampleSink previousSink;
    std::vector<std::int16_t> heard;
};
} // namespace

// a.jpg and b.jpg have sounds beside them (a.wav, b.wav), c.jpg none. Play
// hands the device a.wav's samples as ffmpeg decodes them, from the viewer's
// own sound file, to the end; toggle stops the sound of the picture on show
// and plays another picture's from its start; stop stops; play on a picture
// without a sound stops what plays and fails; the viewer closed while it
// plays stops it before its sound file goes.
TEST_F(TheViewerAudio, playsThePicturesSoundToggledStoppedAndEndsItWithTheWindow)
{
    ASSERT_TRUE(MakeSound("a.wav", 440, 8000, 0.5));
    ASSERT_TRUE(MakeSound("b.wav", 660, 16000, 0.3));
    const std::vector<std::int16_t> a = Samples("a.wav"), b = Samples("b.wav");
    ASSERT_EQ(a.size(), 4000u);
    ASSERT_EQ(b.size(), 4800u);
    ASSERT_TRUE(Open({"a.jpg", "b.jpg", "c.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    EXPECT_TRUE(CViewerFrame::HasAudioAnnotation(view->GetEntries().GetAt(0)));
    EXPECT_FALSE(CViewerFrame::HasAudioAnnotation(view->GetEntries().GetAt(2)));
    const std::string soundFile = win32::Utf16ToUtf8(view->GetAudioTempFile());
    ASSERT_FALSE(soundFile.empty());
    TakeFrameJournal();

    // Play: the whole of a.wav reaches the device, and the end is told.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kAudioPlay));
    EXPECT_TRUE(view->IsAudioPlaying());
    EXPECT_TRUE(view->IsCommandChecked(CViewerFrame::kAudioPlay));
    EXPECT_EQ(view->GetPlayingAudioEntryId(), view->GetEntries().GetAt(0)->GetUniqueID());
    EXPECT_EQ(std::filesystem::file_size(soundFile), std::filesystem::file_size(folder.Path("a.wav")));
    for (int i = 0; i < 30 && view->IsAudioPlaying(); ++i)
        Advance(media::AudioPlayer::kSilentPeriodMs);
    EXPECT_FALSE(view->IsAudioPlaying());
    EXPECT_EQ(view->GetPlayingAudioEntryId(), 0);
    EXPECT_TRUE(heard == a);
    const std::vector<std::u16string> journal = TakeFrameJournal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), u"viewer audio plays " + W(folder.Path("a.jpg"))), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), u"viewer audio ends " + W(folder.Path("a.jpg"))), journal.end());

    struct Step
    {
        const char* what;
        UINT command;
        int picture;          // shown first (an index of the list)
        bool playing;         // afterwards
        const std::vector<std::int16_t>* sound; // what then plays from its start
    };
    const Step steps[] = {
        {"toggle on a: plays", CViewerFrame::kAudioToggle, 0, true, &a},
        {"toggle on a again: stops", CViewerFrame::kAudioToggle, 0, false, nullptr},
        {"VIEWER_AUDIO on a: plays", CViewerFrame::kAudio, 0, true, &a},
        {"toggle on b: a stops, b plays", CViewerFrame::kAudioToggle, 1, true, &b},
        {"stop", CViewerFrame::kAudioStop, 1, false, nullptr},
        {"play on b", CViewerFrame::kAudioPlay, 1, true, &b},
        {"play on c, which has none: stops", CViewerFrame::kAudioPlay, 2, false, nullptr},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        if (view->GetCurrentIndex() != s.picture)
            ASSERT_TRUE(view->ShowItem(s.picture));
        heard.clear();
        ASSERT_TRUE(view->OnCommand(s.command));
        EXPECT_EQ(view->IsAudioPlaying(), s.playing);
        Advance(100);
        if (s.sound)
        {
            ASSERT_FALSE(heard.empty());
            EXPECT_TRUE(std::equal(heard.begin(), heard.end(), s.sound->begin()));
            EXPECT_EQ(view->GetPlayingAudioEntryId(), view->GetEntries().GetAt(s.picture)->GetUniqueID());
        }
        else
            EXPECT_TRUE(heard.empty());
    }
    EXPECT_EQ(view->PlayAudio(CViewerFrame::kAudioModePlay), 0);

    // Closed while it plays: nothing more reaches the device, the sound file is gone.
    ASSERT_TRUE(view->ShowItem(0));
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kAudioPlay));
    Advance(40);
    ASSERT_FALSE(heard.empty());
    DestroyWindow(viewer->GetSafeHwnd());
    heard.clear();
    Advance(200);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(std::filesystem::exists(soundFile));
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// A card's pictures among the list's: the card taken out (its line gone
// from the mount table the program reads), its entries leave the list, the
// one on show for its neighbour, and every cached picture stays with its
// own entry, for the picture on show before, on and after the card's.
TEST_F(TheViewer, dropsTheEntriesOfADriveThatGoesAndKeepsEachSlotOnItsEntry)
{
    const std::string card = folder.Path("card");
    std::filesystem::create_directories(card);
    // The card's pictures are yellow: a slot left holding one shows it.
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        ASSERT_TRUE(MakePicture("-size 320x240 xc:'rgb(230,220,20)' -quality 95", card + "/" + name));
    const std::string table = folder.Path("mountinfo");
    const auto writeTable = [&](bool withCard) {
        std::ofstream out(table, std::ios::trunc);
        out << "1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
        if (withCard)
            out << "40 1 8:33 / " << card << " rw,relatime - vfat /dev/sdc1 rw\n";
    };
    struct Restore
    {
        ~Restore() { win32::SetMountTableFileForTests(""); }
    } restore;
    const std::vector<std::string> names{"a.jpg", "card/1.jpg", "card/2.jpg", "b.jpg", "card/3.jpg", "c.jpg"};
    struct Case
    {
        const char* what;
        int shown;          // the entry on show when the card goes (the one before it shown first)
        std::string after;  // the entry on show afterwards
    };
    const Case cases[] = {
        {"before the card's", 0, "a.jpg"},
        {"on the card", 2, "b.jpg"},
        {"between them", 3, "b.jpg"},
        {"after them all", 5, "c.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeTable(true);
        win32::SetMountTableFileForTests(table);
        MakeViewer(); // its drive watch reads this table
        ASSERT_TRUE(Open(names));
        CViewerFrame* view = View();
        ASSERT_NE(view, nullptr);
        const viewer::ImageCache& cache = view->GetCache();
        if (c.shown > 0)
            ASSERT_TRUE(view->ShowItem(c.shown - 1));
        ASSERT_TRUE(c.shown == 0 || view->ShowItem(c.shown));
        // The picture on show complete and the next one read ahead.
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return Decoded(cache.GetCurrent()) && !view->GetLoader().GetLoadingImage() && cache.GetAhead() &&
                   Decoded(cache.GetAhead());
        }));
        writeTable(false);
        ASSERT_TRUE(win::test::PumpUntil([&] { return view->GetEntries().GetCount() == 3; }));
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return Decoded(cache.GetCurrent()) && !view->GetLoader().GetLoadingImage() &&
                   (!cache.GetAhead() || Decoded(cache.GetAhead()));
        }));
        const auto pathOf = [](const DirEntryRefCountPtr& entry) {
            const CWideString path = entry->GetPath(FALSE);
            return std::u16string(path.GetText() ? path.GetText() : u"");
        };
        std::vector<std::u16string> left;
        for (int i = 0; i < view->GetEntries().GetCount(); ++i)
            left.push_back(pathOf(view->GetEntries().GetAt(i)));
        EXPECT_EQ(left, (std::vector<std::u16string>{W(folder.Path("a.jpg")), W(folder.Path("b.jpg")),
                                                     W(folder.Path("c.jpg"))}));
        EXPECT_EQ(pathOf(view->GetEntries().GetAt(view->GetCurrentIndex())), W(folder.Path(c.after)));
        EXPECT_EQ(cache.GetCurrentIndex(), view->GetCurrentIndex());
        // Every slot holds a picture of its own entry (its colour); none of the card's is held.
        const auto check = [&](const char* slot, Image* image, int index) {
            SCOPED_TRACE(slot);
            if (!image || !Decoded(image))
                return;
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 3);
            const Colour& wanted = kPictures[index];
            CDIBPtr pixels = image->GetPageDIB(-1);
            ASSERT_NE(pixels.GetSafeDIB(), nullptr);
            const BYTE* bgr = pixels.GetSafeDIB()->GetBits();
            EXPECT_NEAR(bgr[2], wanted.r, 20);
            EXPECT_NEAR(bgr[1], wanted.g, 20);
            EXPECT_NEAR(bgr[0], wanted.b, 20);
        };
        check("behind", cache.GetBehind(), cache.GetBehindIndex());
        check("on show", cache.GetCurrent(), cache.GetCurrentIndex());
        check("ahead", cache.GetAhead(), cache.GetAheadIndex());
        EXPECT_TRUE(ShowsColour(c.after == "a.jpg" ? kPictures[0] : c.after == "b.jpg" ? kPictures[1] : kPictures[2]));
        win32::SetMountTableFileForTests("");
    }
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
// The page-test decoder plug-in the image tests build: computed pictures
// ("LTPG" files, ".tpg"), and a count of every decode it starts, whoever
// starts it (the picture's view or the loader reading ahead).
class PagesDecoder
{
public:
    PagesDecoder() : handle(::dlopen(LUMIO_PAGES_PLUGIN, RTLD_NOW | RTLD_LOCAL))
    {
        static const bool added =
            GetPlugInManager().ProcessPlugInFile(PLUGIN_DECODERS, W(LUMIO_PAGES_PLUGIN).c_str());
        (void)added;
        if (handle)
            Get<void (*)()>("TestPagesReset")();
    }
    ~PagesDecoder()
    {
        if (handle)
            ::dlclose(handle);
    }
    bool Loaded() const { return handle != nullptr; }
    void Set(int key, int value) const { Get<void (*)(int, int)>("TestPagesSet")(key, value); }
    // Decodes started, page by page in steps.
    int Decodes() const { return Get<int (*)(int)>("TestPagesCounter")(PAGES_COUNT_START); }
    // A picture file of it.
    static bool Write(const std::string& path, int width, int height)
    {
        std::vector<uint8_t> b = {'L', 'T', 'P', 'G'};
        for (uint32_t v : {uint32_t(width), uint32_t(height), 1u, 24u})
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return bool(out);
    }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void* handle;
};
} // namespace

// Pictures of the counting decoder: paging forward to the picture read
// ahead decodes only the next one ahead; back to the picture just left
// decodes nothing at all (the one left is the one expected next); the last
// one reads ahead the one before it; one left unfinished at the loader's
// gate is decoded again when it is shown.
TEST_F(TheViewer, decodesEachPictureOnceAsTheCounterOfItsDecoderShows)
{
    PagesDecoder decoder;
    ASSERT_TRUE(decoder.Loaded());
    decoder.Set(PAGES_BAND_LINES, 16);
    for (const char* name : {"p1.tpg", "p2.tpg", "p3.tpg", "p4.tpg"})
        ASSERT_TRUE(PagesDecoder::Write(folder.Path(name), 320, 240));
    ASSERT_TRUE(Open({"p1.tpg", "p2.tpg", "p3.tpg", "p4.tpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    const viewer::ImageCache& cache = view->GetCache();
    // The picture on show complete, and the one at `ahead` read ahead.
    const auto settled = [&](int ahead) {
        return win::test::PumpUntil([&] {
            return Decoded(cache.GetCurrent()) && !view->GetPictureView()->IsDecoding() &&
                   !view->GetLoader().GetLoadingImage() && cache.GetAheadIndex() == ahead && Decoded(cache.GetAhead());
        });
    };
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(decoder.Decodes(), 2); // p1 on show, p2 ahead
    struct Step
    {
        const char* what;
        UINT command;
        int shown, ahead; // afterwards
        int decodes;      // started by the step
    };
    const Step steps[] = {
        {"forward onto the picture read ahead", CViewerFrame::kNextImage, 1, 2, 1},
        {"back to the picture just left", CViewerFrame::kPreviousImage, 0, 1, 0},
        {"forward again, it is still ahead", CViewerFrame::kNextImage, 1, 2, 1},
        {"the last: the one before it ahead", CViewerFrame::kViewLast, 3, 2, 2},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        const int before = decoder.Decodes();
        ASSERT_TRUE(view->OnCommand(s.command));
        ASSERT_TRUE(settled(s.ahead));
        EXPECT_EQ(view->GetCurrentIndex(), s.shown);
        EXPECT_EQ(decoder.Decodes() - before, s.decodes);
    }
    // The loader held at its gate after its first step: the picture read
    // ahead stays unfinished, and shown now it is decoded again from its
    // start (one decode for it, one for the next read ahead), never shown
    // half-decoded as if it were complete.
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> held{0};
    view->SetLoaderStepHook([&](HANDLE cancel) {
        held.fetch_add(1);
        HANDLE both[2] = {gate, cancel};
        WaitForMultipleObjects(2, both, FALSE, INFINITE);
    });
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kViewFirst));
    ASSERT_TRUE(win::test::PumpUntil([&] { return held.load() > 0 && cache.GetAheadIndex() == 1; }));
    const int before = decoder.Decodes();
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    SetEvent(gate);
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(view->GetCurrentIndex(), 1);
    EXPECT_EQ(decoder.Decodes() - before, 2);
    view->SetLoaderStepHook(nullptr);
    CloseHandle(gate);
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
// The captions' placeholders on camera JPEGs (goexif's iPhone picture, and
// one whose settings exiftool wrote): each field
// of the header, named as the caption dialog names it ("<Group:Field>"),
// reads what exiftool reads from the file.
TEST_F(TheViewer, expandsItsCaptionPlaceholdersToTheValuesExiftoolReads)
{
    const std::string samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    struct Field
    {
        const char* name;     // the field's display name
        const char* exiftool; // the same field for exiftool
        const char* prefix;   // the unit the caption shows with exiftool's number
        const char* suffix;
    };
    const Field fields[] = {{"Make", "EXIF:Make", "", ""},
                            {"ISO Speed Ratings", "EXIF:ISO", "ISO ", ""},
                            {"F Number", "EXIF:FNumber", "f/", ""},
                            {"Exposure Time", "EXIF:ExposureTime", "", " s"}};
    // The fields' names are the metadata library's texts, as in the program.
    struct Texts
    {
        Texts()
            : module(win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/1033/Metadata.lrs")),
              previous(win::GetDefaultResourceModule())
        {
            win::SetDefaultResourceModule(module);
            SetStringResourceLoader(&LoadStringW);
        }
        ~Texts()
        {
            SetStringResourceLoader(nullptr);
            win::SetDefaultResourceModule(previous);
            if (module)
                win::FreeResourceModule(module);
        }
        HINSTANCE module, previous;
    } texts;
    ASSERT_NE(texts.module, nullptr);
    // goexif's iPhone JPEG, and one whose camera settings exiftool wrote.
    ASSERT_TRUE(MakePicture("-size 320x240 xc:'rgb(90,90,90)' -quality 90", folder.Path("written.jpg")));
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -Make='Vor Optics' -ISO=400 -FNumber=8 "
                           "-ExposureTime=0.004 '" + folder.Path("written.jpg") + "'")
                              .c_str()),
              0);
    const char* const files[] = {"has-lens-info.jpg", "written.jpg"};
    constexpr const char* kSeparator = " ; ";
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        if (std::filesystem::exists(samples + file))
            std::filesystem::copy_file(samples + file, folder.Path(file), std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(std::filesystem::exists(folder.Path(file)));
        ASSERT_TRUE(Open({file}));
        CViewerFrame* view = View();
        ASSERT_NE(view, nullptr);
        const DirEntryRefCountPtr entry = view->GetEntries().GetAt(0);
        CDataManager* manager = entry->GetDataManager();
        ASSERT_NE(manager, nullptr);
        CMetadataHandler* handler = manager->GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        // The header: the fields' placeholders, one a line.
        std::u16string text;
        std::vector<std::string> expected;
        for (const Field& f : fields)
        {
            int tag = -1;
            for (int t = 0; t < 1000 && tag < 0; ++t)
            {
                CWideString name;
                handler->GetTagDisplayName(t, name);
                if (name.GetText() && N(name) == f.name)
                    tag = t;
            }
            ASSERT_GE(tag, 0) << f.name;
            CWideString placeholder;
            CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, handler->GetTagGroup(tag), tag);
            text += std::u16string(placeholder.GetText()) + W(kSeparator);
            expected.push_back(CommandOutput("/usr/bin/exiftool -s3 -" + std::string(f.exiftool) + " '" +
                                             folder.Path(file) + "'"));
        }
        CaptionSettings set;
        ASSERT_EQ(set.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
        set.header.text = text;
        set.header.enabled = 1;
        ASSERT_EQ(set.Save(kProductKeyPath, CaptionSettings::kViewer), 1);
        view->ReloadCaptions();
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return view->IsShownPictureComplete() && view->GetShownCaptions().header.text.find(u'<') == std::u16string::npos;
        }));
        const std::string shown = N(view->GetShownCaptions().header.text.c_str());
        size_t at = 0;
        int known = 0;
        for (size_t i = 0; i < std::size(fields); ++i)
        {
            SCOPED_TRACE(fields[i].name);
            const size_t end = shown.find(kSeparator, at);
            ASSERT_NE(end, std::string::npos) << shown;
            std::string want = expected[i];
            while (!want.empty() && (want.back() == '\n' || want.back() == '\r' || want.back() == ' '))
                want.pop_back();
            // A field the file lacks shows nothing, without its unit; a number
            // is the same number ("8.0" for exiftool is "f/8" in the caption).
            std::string got = shown.substr(at, end - at);
            const std::string prefix = fields[i].prefix, suffix = fields[i].suffix;
            if (!want.empty() && got.rfind(prefix, 0) == 0 && got.size() >= prefix.size() + suffix.size() &&
                got.compare(got.size() - suffix.size(), suffix.size(), suffix) == 0)
                got = got.substr(prefix.size(), got.size() - prefix.size() - suffix.size());
            else if (!want.empty())
                ADD_FAILURE() << "\"" << got << "\" without \"" << prefix << "\" ... \"" << suffix << "\"";
            const auto number = [](const std::string& t, double& v) {
                char* rest = nullptr;
                v = std::strtod(t.c_str(), &rest);
                if (rest && *rest == '/')
                    v /= std::strtod(rest + 1, &rest);
                return !t.empty() && rest && *rest == 0;
            };
            double a = 0, b = 0;
            if (number(got, a) && number(want, b))
                EXPECT_NEAR(a, b, 1e-9 + 1e-6 * std::abs(b)) << got << " against " << want;
            else
                EXPECT_EQ(got, want);
            known += !want.empty();
            at = end + std::strlen(kSeparator);
        }
        EXPECT_GE(known, 3);
    }
}
} // namespace viewer_frame_test

namespace viewer_frame_test {
namespace
{
// The captions dialog driven as a person would: once it is active, the
// script's step runs over its controls, then OK or Cancel is posted.
std::function<void(HWND dialog)> g_captionsStep;
HHOOK g_captionsHook = nullptr;
std::function<void(HWND dialog)> g_fieldsStep; // for the fields dialog
LRESULT CaptionsHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && (g_captionsStep || g_fieldsStep))
    {
        const HWND dialog = reinterpret_cast<HWND>(wParam);
        WCHAR title[64] = {};
        GetWindowTextW(dialog, title, 64);
        if (std::u16string(title) == u"Captions" && g_captionsStep)
        {
            auto step = std::move(g_captionsStep);
            g_captionsStep = nullptr;
            step(dialog);
        }
        if (std::u16string(title) == u"Insert Fields" && g_fieldsStep)
        {
            auto step = std::move(g_fieldsStep);
            g_fieldsStep = nullptr;
            step(dialog);
        }
    }
    return CallNextHookEx(g_captionsHook, code, wParam, lParam);
}
bool Enabled(HWND dialog, UINT id) { return IsWindowEnabled(GetDlgItem(dialog, int(id))) != FALSE; }
} // namespace

// The captions dialog (View > Caption Settings, 2303): a line's controls
// follow its box, the colour button only while the line also shows a box;
// Cancel writes nothing; OK writes the lines and the viewer draws them.
TEST_F(TheViewer, editsItsCaptionsInTheCaptionsDialogAndDrawsThemAfterOk)
{
    CaptionSettings start;
    ASSERT_EQ(start.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    start.header.text = u"before";
    start.header.enabled = 0;
    start.header.showBackground = 1;
    start.footer.text = u"foot";
    start.footer.enabled = 1;
    start.footer.showBackground = 0;
    ASSERT_EQ(start.Save(kProductKeyPath, CaptionSettings::kViewer), 1);
    ASSERT_TRUE(Open({"a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    g_captionsHook = SetWindowsHookExW(WH_CBT, CaptionsHook, nullptr, GetCurrentThreadId());

    // Opened: the header's controls off but its box; the footer's on but its colour.
    struct Seen
    {
        UINT id;
        bool enabled;
    };
    std::vector<std::pair<Seen, bool>> seen; // (control, enabled), as found
    const auto look = [&](HWND dialog, std::initializer_list<Seen> wanted) {
        for (const Seen& s : wanted)
            seen.push_back({s, Enabled(dialog, s.id)});
    };
    g_captionsStep = [&](HWND dialog) {
        look(dialog, {{CTextOverlaysDlg::kHeaderText, false},
                      {CTextOverlaysDlg::kHeaderPlace, false},
                      {CTextOverlaysDlg::kHeaderBackground, false},
                      {CTextOverlaysDlg::kHeaderBackColour, false},
                      {CTextOverlaysDlg::kFooterText, true},
                      {CTextOverlaysDlg::kFooterBackground, true},
                      {CTextOverlaysDlg::kFooterBackColour, false}});
        // The header on: its colour button too, its box being ticked.
        SendMessageW(GetDlgItem(dialog, CTextOverlaysDlg::kHeaderOn), BM_CLICK, 0, 0);
        look(dialog, {{CTextOverlaysDlg::kHeaderText, true}, {CTextOverlaysDlg::kHeaderBackColour, true}});
        // Its box off: the colour button off again.
        SendMessageW(GetDlgItem(dialog, CTextOverlaysDlg::kHeaderBackground), BM_CLICK, 0, 0);
        look(dialog, {{CTextOverlaysDlg::kHeaderBackColour, false}, {CTextOverlaysDlg::kHeaderText, true}});
        SetDlgItemTextW(dialog, CTextOverlaysDlg::kHeaderText, u"never kept");
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kCaptionSettings));
    ASSERT_EQ(seen.size(), 11u);
    for (const auto& [wanted, found] : seen)
        EXPECT_EQ(found, wanted.enabled) << wanted.id;
    // Cancel: the stored lines as they were.
    CaptionSettings stored;
    ASSERT_EQ(stored.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    EXPECT_EQ(stored.header.text, u"before");
    EXPECT_EQ(stored.header.enabled, 0);
    EXPECT_EQ(stored.header.showBackground, 1);
    EXPECT_EQ(stored.footer.text, u"foot");

    // OK: the header on, at the right, with its box; the footer off.
    g_captionsStep = [&](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, CTextOverlaysDlg::kHeaderOn), BM_CLICK, 0, 0);
        SetDlgItemTextW(dialog, CTextOverlaysDlg::kHeaderText, u"Lumio at the right");
        SendDlgItemMessageW(dialog, CTextOverlaysDlg::kHeaderPlace, CB_SETCURSEL, CaptionLine::kRight, 0);
        SendMessageW(GetDlgItem(dialog, CTextOverlaysDlg::kFooterOn), BM_CLICK, 0, 0);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kCaptionSettings));
    ASSERT_EQ(stored.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    EXPECT_EQ(stored.header.text, u"Lumio at the right");
    EXPECT_EQ(stored.header.enabled, 1);
    EXPECT_EQ(stored.header.showBackground, 1);
    EXPECT_EQ(stored.header.horizontalPosition, CaptionLine::kRight);
    EXPECT_EQ(stored.footer.enabled, 0);
    EXPECT_EQ(stored.footer.text, u"foot");
    // Drawn at once: the header's box at the right of the picture, no footer.
    const HWND window = view->GetPictureWindow();
    InvalidateRect(window, nullptr, FALSE);
    win::test::PumpUntilIdle();
    const win::test::Image shown = win::test::RenderWindow(window);
    ASSERT_TRUE(win::test::SavePng(shown, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-captions-dialog.png"));
    const RECT header = view->GetHeaderBox(), footer = view->GetFooterBox();
    EXPECT_FALSE(IsRectEmpty(&header));
    EXPECT_TRUE(IsRectEmpty(&footer));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_GT(header.left, client.right / 2);
    EXPECT_EQ(view->GetShownCaptions().header.text, u"Lumio at the right");
    UnhookWindowsHookEx(g_captionsHook);
    g_captionsHook = nullptr;
}

namespace
{
std::u16string TreeText(HWND tree, HTREEITEM item)
{
    WCHAR text[128] = {};
    TVITEMW record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = 128;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return text;
}
HTREEITEM TreeNext(HWND tree, HTREEITEM item, UINT how)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}
// The metadata library's texts (the fields' names), as the program's
// language libraries answer together; the dialogs stay the program's.
HINSTANCE g_fieldNames = nullptr;
int LoadFieldName(HINSTANCE module, UINT id, LPWSTR buffer, int size)
{
    if (module)
        return LoadStringW(module, id, buffer, size);
    for (HINSTANCE library : {g_fieldNames, ProgramTexts::Module()})
        if (const int n = library ? LoadStringW(library, id, buffer, size) : 0; n > 0)
            return n;
    return 0;
}
struct FieldNames
{
    FieldNames() : module(win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/1033/Metadata.lrs"))
    {
        g_fieldNames = module;
        SetStringResourceLoader(&LoadFieldName);
    }
    ~FieldNames()
    {
        SetStringResourceLoader(nullptr);
        g_fieldNames = nullptr;
        if (module)
            win::FreeResourceModule(module);
    }
    HINSTANCE module;
};
} // namespace

// The fields dialog puts the placeholders of the two fields picked (the
// first two of the first group with fields) in place of the text selected
// in the header's template; the font dialog gives the header its face, size
// and colour; after OK all of it is stored and the header is drawn in that
// colour over the picture. Fields not picked, or Cancel in the fields
// dialog, leave the template alone.
TEST_F(TheViewer, insertsPickedFieldsAndTakesTheFontChosenInTheCaptionsDialog)
{
    CaptionSettings start;
    ASSERT_EQ(start.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    start.header.text = u"Lumio at the top";
    start.header.enabled = 1;
    start.header.showBackground = 0;
    start.footer.enabled = 0;
    ASSERT_EQ(start.Save(kProductKeyPath, CaptionSettings::kViewer), 1);
    const FieldNames names;
    ASSERT_NE(names.module, nullptr);
    ASSERT_TRUE(Open({"a.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowsColour(kPictures[0]));
    g_captionsHook = SetWindowsHookExW(WH_CBT, CaptionsHook, nullptr, GetCurrentThreadId());
    LOGFONTW chosen{};
    chosen.lfHeight = -14;
    chosen.lfWeight = FW_BOLD;
    const std::u16string face = u"DejaVu Serif";
    std::copy(face.begin(), face.end(), chosen.lfFaceName);
    std::vector<win::CommonDialogKind> asked;
    const win::CommonDialogAnswerer previous =
        win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
            asked.push_back(r.kind);
            a.font = chosen;
            a.color = RGB(255, 255, 0);
            return true;
        });
    std::u16string placeholders;
    int groupsWithFields = 0;
    g_captionsStep = [&](HWND dialog) {
        const HWND text = GetDlgItem(dialog, CTextOverlaysDlg::kHeaderText);
        SendMessageW(text, EM_SETSEL, 6, 12); // "at the"
        g_fieldsStep = [&, dialog](HWND fields) {
            const HWND tree = GetDlgItem(fields, CMultiplePropertyPickerDialog::kTree);
            // The file group's name field and the one after it (the tree
            // stands in name order), ticked by a click on their boxes.
            for (HTREEITEM group = TreeNext(tree, nullptr, TVGN_ROOT); group; group = TreeNext(tree, group, TVGN_NEXT))
            {
                HTREEITEM field = TreeNext(tree, group, TVGN_CHILD);
                if (!field || TreeNext(tree, field, TVGN_CHILD))
                    continue;
                ++groupsWithFields;
                if (!placeholders.empty() || TreeText(tree, group) != u"File Properties")
                    continue;
                while (field && TreeText(tree, field) != u"Name")
                    field = TreeNext(tree, field, TVGN_NEXT);
                ASSERT_NE(field, nullptr);
                for (int i = 0; i < 2 && field; ++i, field = TreeNext(tree, field, TVGN_NEXT))
                {
                    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
                    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(field));
                    // The box stands just left of the label.
                    RECT label{};
                    *reinterpret_cast<HTREEITEM*>(&label) = field;
                    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
                    const LPARAM box = MAKELPARAM(label.left - CMultiplePropertyPickerDialogTree::kStateImageWidth / 2,
                                                  (label.top + label.bottom) / 2);
                    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, box);
                    SendMessageW(tree, WM_LBUTTONUP, 0, box);
                    TVITEMW state{};
                    state.mask = TVIF_STATE;
                    state.hItem = field;
                    state.stateMask = TVIS_STATEIMAGEMASK;
                    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&state));
                    EXPECT_EQ(int((state.state & TVIS_STATEIMAGEMASK) >> 12), CMultiplePropertyPickerDialogTree::kTicked);
                    const std::u16string groupName = TreeText(tree, group), fieldName = TreeText(tree, field);
                    EXPECT_FALSE(groupName.empty());
                    EXPECT_FALSE(fieldName.empty());
                    placeholders += u"<" + groupName + u":" + fieldName + u">";
                }
            }
            PostMessageW(fields, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Then, back in the captions dialog, its font and OK.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(CTextOverlaysDlg::kHeaderFont, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, CTextOverlaysDlg::kHeaderFont)));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(CTextOverlaysDlg::kHeaderInsert, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, CTextOverlaysDlg::kHeaderInsert)));
    };
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kCaptionSettings));
    EXPECT_GT(groupsWithFields, 3);
    ASSERT_FALSE(placeholders.empty());
    EXPECT_EQ(asked, std::vector<win::CommonDialogKind>{win::CommonDialogKind::Font});
    CaptionSettings stored;
    ASSERT_EQ(stored.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
    EXPECT_EQ(stored.header.text, u"Lumio " + placeholders + u" top");
    EXPECT_EQ(std::u16string(stored.header.font.lfFaceName), face);
    EXPECT_EQ(stored.header.font.lfHeight, -14);
    EXPECT_EQ(stored.header.font.lfWeight, FW_BOLD);
    EXPECT_EQ(stored.header.colour, RGB(255, 255, 0));
    // Expanded for the picture on show: its file name in the first field's place.
    EXPECT_EQ(view->GetShownCaptions().header.text.rfind(u"Lumio a.jpg", 0), 0u)
        << win32::Utf16ToUtf8(view->GetShownCaptions().header.text);
    // Drawn in that colour at the top of the picture.
    const HWND window = view->GetPictureWindow();
    InvalidateRect(window, nullptr, FALSE);
    win::test::PumpUntilIdle();
    const win::test::Image shown = win::test::RenderWindow(window);
    ASSERT_TRUE(
        win::test::SavePng(shown, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-captions-font.png"));
    const RECT header = view->GetHeaderBox();
    ASSERT_FALSE(IsRectEmpty(&header));
    int yellow = 0;
    for (int y = header.top; y < header.bottom; ++y)
        for (int x = header.left; x < header.right; ++x)
            yellow += shown.At(x, y) == RGB(255, 255, 0);
    EXPECT_GT(yellow, 50);

    // Cancel in the fields dialog, or nothing picked: the template stays.
    for (const bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "nothing picked");
        g_captionsStep = [&](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, CTextOverlaysDlg::kHeaderText), EM_SETSEL, 0, -1);
            g_fieldsStep = [&, dialog](HWND fields) {
                PostMessageW(fields, WM_COMMAND, MAKEWPARAM(cancel ? IDCANCEL : IDOK, BN_CLICKED), 0);
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            };
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(CTextOverlaysDlg::kHeaderInsert, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, CTextOverlaysDlg::kHeaderInsert)));
        };
        ASSERT_TRUE(view->OnCommand(CViewerFrame::kCaptionSettings));
        ASSERT_EQ(stored.Load(kProductKeyPath, CaptionSettings::kViewer), 1);
        EXPECT_EQ(stored.header.text, u"Lumio " + placeholders + u" top");
    }
    win::SetCommonDialogAnswerer(previous);
    UnhookWindowsHookEx(g_captionsHook);
    g_captionsHook = nullptr;
}

// The pixels shown against other programs' decodes of the same files: a
// 640 x 480 JPEG (a cjpeg crop of the flower) at 100 % exactly as djpeg
// decodes it; the whole flower (2268 x 1512) fitted into the area within
// 30 dB of ImageMagick's Triangle resize to the size shown.
TEST_F(TheViewer, showsAJpegAtActualSizeAsDjpegAndTheFlowerFittedAsImageMagickScalesIt)
{
    const std::string flower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
    ASSERT_EQ(std::system(("/usr/bin/convert '" + flower + "' -crop 640x480+800+500 +repage ppm:- | cjpeg -quality 90 > '" +
                           folder.Path("crop.jpg") + "'")
                              .c_str()),
              0);
    std::filesystem::copy_file(flower, folder.Path("flower.jpg"));
    MoveWindow(viewer->GetSafeHwnd(), 0, 0, 1100, 900, TRUE);
    ASSERT_TRUE(Open({"crop.jpg", "flower.jpg"}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    // The picture window's pixels once it holds the picture the cache shows
    // (after a page command the last one is still there while the next loads)
    // and its decode ended with the page done, the window laid out to the
    // picture's proportions (sized to the picture; until the layout follows
    // the decode it still spans the whole area).
    const auto shown = [&](const std::string& png, double aspect) {
        picturecompare::Rgb pixels;
        EXPECT_TRUE(win::test::PumpUntil(
            [&] {
                ImageView* picture = view->GetPictureView();
                Image* image = picture ? picture->GetImage() : nullptr;
                RECT window{};
                GetClientRect(view->GetPictureWindow(), &window);
                return image && image == view->GetCache().GetCurrent() && !picture->IsDecoding() &&
                       Decoded(image, -1) && window.bottom > 0 &&
                       std::abs(window.right - window.bottom * aspect) <= 1.0 + aspect;
            },
            60000));
        const win::test::Image render = win::test::RenderWindow(view->GetPictureWindow());
        win::test::SavePng(render, ArtifactFolder() + png);
        return picturecompare::FromRender(render);
    };
    const picturecompare::Rgb actual = shown("viewer-crop-actual-size.png", 640.0 / 480.0);
    const picturecompare::Rgb djpeg = picturecompare::ReadPpm("djpeg '" + folder.Path("crop.jpg") + "'");
    ASSERT_EQ(djpeg.width, 640);
    ASSERT_EQ(actual.width, 640);
    ASSERT_EQ(actual.height, 480);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    size_t differing = 0;
    for (size_t i = 0; i < actual.bytes.size(); ++i)
        differing += actual.bytes[i] != djpeg.bytes[i];
    EXPECT_EQ(differing, 0u) << picturecompare::Psnr(actual, djpeg) << " dB";

    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    const picturecompare::Rgb fitted = shown("viewer-flower-fitted.png", 2268.0 / 1512.0);
    RECT room{};
    GetClientRect(view->GetPictureArea(), &room);
    EXPECT_TRUE(fitted.width == room.right || fitted.height == room.bottom) << fitted.width << " x " << fitted.height;
    EXPECT_LT(fitted.width, 2268);
    const picturecompare::Rgb expected =
        picturecompare::ReadPpm("/usr/bin/convert '" + flower + "' -filter Triangle -resize " +
                                std::to_string(fitted.width) + "x" + std::to_string(fitted.height) + "! ppm:-");
    const double psnr = picturecompare::Psnr(fitted, expected);
    std::printf("flower fitted at %d x %d: %.1f dB\n", fitted.width, fitted.height, psnr);
    EXPECT_GE(psnr, 30.0);
    if (psnr < 30.0)
    {
        // Kept for a look: the render that failed and one taken once the
        // frame is idle (whether the fault is the picture or its timing).
        win::test::PumpUntilIdle();
        const picturecompare::Rgb later = shown("viewer-flower-fitted-later.png", 2268.0 / 1512.0);
        std::printf("once idle: %d x %d, %.1f dB; display filter %s, %d runs\n", later.width, later.height,
                    later.width == expected.width && later.height == expected.height
                        ? picturecompare::Psnr(later, expected)
                        : 0.0,
                    view->GetPictureView()->IsDisplayFilterOn() ? "on" : "off",
                    view->GetPictureView()->GetDisplayFilterRuns());
        std::filesystem::copy_file(ArtifactFolder() + "viewer-flower-fitted.png",
                                   ArtifactFolder() + "viewer-flower-fitted-failed.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}
} // namespace viewer_frame_test
