// The viewer's frame and picture view in this process: paging with the keys
// over real JPEGs (640 x 480 crops of libjxl-testdata's flower and of
// rawtran-doc's IMG_5952.CR2, written by cjpeg), each shown picture compared
// with djpeg's decode byte for byte, the 2268 x 1512 flower fitted and
// compared with ImageMagick's resize, the zoom steps, fit and full screen.

#include "GlanceTestSupport.h"

#include "Common/imaging/Image.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Toolbar.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/MainFrame.h"
#include "Products/Glance/PopupMenu.h"

#include <cmath>
#include <cstdio>

namespace frame_test {

namespace
{
using namespace glancetest;

using Picture = PpmPicture;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The decoded pixels of a rendered window beside a picture: the first
// difference, or empty.
std::string FirstDifference(const win::test::Image& shot, const Picture& expected)
{
    if (shot.width != expected.width || shot.height != expected.height)
        return "size " + std::to_string(shot.width) + "x" + std::to_string(shot.height) + " against " +
               std::to_string(expected.width) + "x" + std::to_string(expected.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const uint8_t* p = &expected.rgb[(size_t(y) * expected.width + x) * 3];
            if (shot.At(x, y) != RGB(p[0], p[1], p[2]))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

double Psnr(const win::test::Image& shot, const Picture& expected)
{
    if (shot.width != expected.width || shot.height != expected.height || expected.rgb.empty())
        return 0;
    double sum = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const COLORREF c = shot.At(x, y);
            const uint8_t* p = &expected.rgb[(size_t(y) * expected.width + x) * 3];
            const int d[3] = {int(GetRValue(c)) - p[0], int(GetGValue(c)) - p[1], int(GetBValue(c)) - p[2]};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    const double mse = sum / (3.0 * shot.width * shot.height);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

class AFrame : public ::testing::Test
{
protected:
    static constexpr int kCrops = 12;

    static void SetUpTestSuite()
    {
        SetUpProcess();
        LoadPlugIns();
        folder = new Scratch;
        const std::string flower = Flower("flower.png.im_q85_420.jpg");
        // Six crops of the flower, six of the camera picture.
        const std::string raw = folder->Path("camera.cr2");
        fs::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", raw);
        ASSERT_EQ(std::system(("cd " + Quote(folder->root) + " && dcraw_emu -w camera.cr2 >/dev/null 2>&1").c_str()),
                  0);
        const std::string cameraPpm = raw + ".ppm";
        ASSERT_TRUE(fs::exists(cameraPpm));
        for (int i = 1; i <= kCrops; ++i)
        {
            const std::string source = i <= 6 ? flower : cameraPpm;
            const int x = 40 * i, y = 30 * i;
            const std::string command = "/usr/bin/convert " + Quote(source) + " -crop 640x480+" + std::to_string(x) +
                                        "+" + std::to_string(y) + " +repage ppm:- | cjpeg -quality 90 > " +
                                        Quote(folder->Path("pictures/img" + std::to_string(i) + ".jpg"));
            fs::create_directories(folder->Path("pictures"));
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        // The large one comes last in natural order.
        folder->Copy(flower, "pictures/img13.jpg");
        fs::remove(raw);
        fs::remove(cameraPpm);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        CGlanceOptions& options = GetGlanceOptions();
        options.SetDefaults();
        options.PViewWndPos = 1;
        options.ViewWndPosX = 0;
        options.ViewWndPosY = 0;
        options.ViewWndWidth = 1000;
        options.ViewWndHeight = 760;
        options.ReadAheadEnabled = 1;
    }
    void TearDown() override
    {
        frame.reset();
        app.reset();
        win::test::PumpUntilIdle();
        // The frame's close leaves a quit message in this thread's queue.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        GetGlanceOptions().SetDefaults();
    }

    static std::string PicturePath(int i) { return folder->Path("pictures/img" + std::to_string(i) + ".jpg"); }

    void Open(int i)
    {
        app = std::make_unique<CApp>(nullptr);
        frame = std::make_unique<CMainFrameWnd>();
        ASSERT_NE(frame->Create(nullptr), nullptr);
        app->SetMainWindow(frame.get());
        frame->OpenPath(W(PicturePath(i)).c_str());
        ASSERT_NE(frame->GetView(), nullptr);
        WaitForList();
    }
    // The first listing done: every picture of the folder is in the list.
    void WaitForList()
    {
        ASSERT_TRUE(win::test::PumpUntil(
            [&] { return frame->GetView() && frame->GetView()->GetListCount() == 13 && !frame->GetView()->IsDiscovering(); },
            10000));
    }
    PView& View() { return *frame->GetView(); }
    // Waits until the picture at `index` is shown and decoded.
    bool Shown(int index)
    {
        return win::test::PumpUntil(
            [&] {
                PView* v = frame->GetView();
                Image* p = v ? v->GetCurrentPicture() : nullptr;
                return v && v->GetCurrentIndex() == index && p && p->IsComplete() && !v->GetImageView()->IsDecoding();
            },
            15000);
    }
    void Key(UINT key)
    {
        PostMessageW(frame->GetHwnd(), WM_KEYDOWN, key, 0);
        win::test::PumpUntilIdle();
    }
    // The picture the image view shows, checked against the file.
    void ExpectShows(int i)
    {
        win::test::PumpUntilIdle();
        HWND shown = View().GetImageView()->GetWindow();
        const win::test::Image shot = win::test::RenderWindow(shown);
        RECT place{}, client{};
        GetWindowRect(shown, &place);
        MapWindowPoints(nullptr, View().GetHwnd(), reinterpret_cast<POINT*>(&place), 2);
        GetClientRect(View().GetHwnd(), &client);
        // Centred in the view.
        EXPECT_NEAR(place.left, client.right - place.right, 1) << "img" << i;
        EXPECT_NEAR(place.top, client.bottom - place.bottom, 1) << "img" << i;
        if (i <= kCrops)
        {
            EXPECT_EQ(View().GetImageView()->GetZoom(), 1.0);
            EXPECT_EQ(FirstDifference(shot, ReadPpm("djpeg -ppm " + Quote(PicturePath(i)))), "") << "img" << i;
        }
        else
        {
            const std::string size = std::to_string(shot.width) + "x" + std::to_string(shot.height) + "!";
            // The view reduces through a bilinear filter: ImageMagick's triangle filter is its peer.
            const double psnr = Psnr(shot, ReadPpm("/usr/bin/convert " + Quote(PicturePath(i)) +
                                                   " -filter Triangle -resize " + size + " ppm:-"));
            EXPECT_GT(psnr, 30.0) << "img" << i;
        }
        EXPECT_EQ(N(View().GetCurrentPath()), PicturePath(i));
    }

    static Scratch* folder;
    std::unique_ptr<CApp> app;
    std::unique_ptr<CMainFrameWnd> frame;
};
Scratch* AFrame::folder = nullptr;

TEST_F(AFrame, pagesWithTheKeysAndShowsEachPictureAsDjpegDecodesIt)
{
    Open(1);
    ASSERT_TRUE(Shown(0));
    EXPECT_TRUE(IsWindowVisible(frame->GetHwnd()));
    // The count grows to the whole folder once the listing is done.
    EXPECT_TRUE(win::test::PumpUntil([&] { return N(frame->GetPaneText(0)) == "1/13"; }, 5000))
        << N(frame->GetPaneText(0));
    ExpectShows(1);
    struct Step
    {
        UINT key;
        int index;
    };
    // Page Down, Space, End, Space wraps to the first, Backspace wraps to the last, Home.
    const Step steps[] = {{VK_NEXT, 1}, {VK_SPACE, 2}, {VK_END, 12}, {VK_SPACE, 0}, {VK_BACK, 12}, {VK_HOME, 0}};
    for (const Step& step : steps)
    {
        Key(step.key);
        ASSERT_TRUE(Shown(step.index)) << step.key;
        ExpectShows(step.index + 1);
    }
    // Page Down at the last picture does nothing.
    Key(VK_END);
    ASSERT_TRUE(Shown(12));
    Key(VK_NEXT);
    win::test::PumpUntilIdle();
    EXPECT_EQ(View().GetCurrentIndex(), 12);
    WCHAR title[256] = {};
    GetWindowTextW(frame->GetHwnd(), title, 256);
    EXPECT_EQ(N(title), "img13.jpg - Lumio");
    EXPECT_EQ(N(frame->GetPaneText(0)), "13/13");
    EXPECT_EQ(N(frame->GetPaneText(3)), "2268x1512x24b JPG");
    win::test::SavePng(win::test::RenderWindow(frame->GetHwnd()),
                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-frame.png");

    // Escape closes the viewer.
    Key(VK_ESCAPE);
    EXPECT_TRUE(win::test::PumpUntil([&] { return frame->IsClosed(); }, 5000));
}

TEST_F(AFrame, stepsThroughTheZoomTableAndFitsLargePicturesOnly)
{
    Open(13);
    ASSERT_TRUE(Shown(12));
    // Fitted: the flower's larger ratio decides.
    RECT client{};
    GetClientRect(View().GetHwnd(), &client);
    const double fitted = std::min(double(client.right) / 2268, double(client.bottom) / 1512);
    EXPECT_NEAR(View().GetImageView()->GetZoom(), fitted, 1e-9);

    struct Case
    {
        double from;
        UINT command;
        double to;
    };
    const Case cases[] = {
        {0.75, ID_GLANCE_ZOOM_IN, 1.0},  {1.0, ID_GLANCE_ZOOM_IN, 1.5},   {100.0, ID_GLANCE_ZOOM_IN, 100.0},
        {0.05, ID_GLANCE_ZOOM_OUT, 0.05}, {0.75, ID_GLANCE_ZOOM_OUT, 0.7}, {0.06, ID_GLANCE_ZOOM_OUT, 0.05},
    };
    for (const Case& c : cases)
    {
        View().SetZoom(c.from);
        SendMessageW(frame->GetHwnd(), WM_COMMAND, c.command, 0);
        EXPECT_DOUBLE_EQ(View().GetImageView()->GetZoom(), c.to) << c.from;
    }
    EXPECT_TRUE(View().IsManualZoom());
    SendMessageW(frame->GetHwnd(), WM_COMMAND, ID_GLANCE_ACTUAL_SIZE, 0);
    EXPECT_EQ(View().GetImageView()->GetZoom(), 1.0);
    EXPECT_EQ(N(frame->GetPaneText(5)), "100%");
    EXPECT_EQ(GetMenuState(frame->GetMenu(), ID_GLANCE_ACTUAL_SIZE, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // At actual size the picture is larger than the view: the arrows scroll.
    EXPECT_TRUE(View().GetImageView()->HasScrollRange());
    Key(VK_RIGHT);
    EXPECT_GT(View().GetImageView()->GetScrollPosition().x, 0);
    EXPECT_EQ(View().GetCurrentIndex(), 12);
    SendMessageW(frame->GetHwnd(), WM_COMMAND, ID_GLANCE_FIT, 0);
    EXPECT_NEAR(View().GetImageView()->GetZoom(), fitted, 1e-9);
    EXPECT_FALSE(View().IsManualZoom());

    // A picture smaller than the view shows at 100 %, also in fit mode.
    Key(VK_HOME);
    ASSERT_TRUE(Shown(0));
    EXPECT_EQ(View().GetImageView()->GetZoom(), 1.0);
    // The keys of the zoom.
    Key(VK_ADD);
    EXPECT_DOUBLE_EQ(View().GetImageView()->GetZoom(), 1.5);
    Key(VK_SUBTRACT);
    EXPECT_DOUBLE_EQ(View().GetImageView()->GetZoom(), 1.0);
    // The wheel: towards the user the next picture, with Ctrl zoom out.
    SendMessageW(frame->GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Shown(1));
    SendMessageW(frame->GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), 0);
    win::test::PumpUntilIdle();
    EXPECT_DOUBLE_EQ(View().GetImageView()->GetZoom(), 0.7);
}

TEST_F(AFrame, goesToFullScreenAndBackKeepingItsPlacement)
{
    GetGlanceOptions().PViewWndPos = 3;
    Open(13);
    ASSERT_TRUE(Shown(12));
    EXPECT_TRUE(IsZoomed(frame->GetHwnd()));
    HWND menuBar = frame->GetMenuBar()->GetHwnd();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_TRUE(IsWindowVisible(menuBar));
    SendMessageW(frame->GetHwnd(), WM_COMMAND, ID_GLANCE_FULL_SCREEN, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(IsWindowVisible(menuBar));
    EXPECT_EQ(GetWindowLongW(frame->GetHwnd(), GWL_STYLE) & WS_CAPTION, 0);
    // Fitted to the screen, never beyond 100 %.
    EXPECT_LE(View().GetImageView()->GetZoom(), 1.0);
    Key('F');
    win::test::PumpUntilIdle();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(IsZoomed(frame->GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(menuBar));
    EXPECT_NE(GetWindowLongW(frame->GetHwnd(), GWL_STYLE) & WS_CAPTION, 0);
}
} // namespace

namespace
{
TEST_F(AFrame, saysWhyTheMainProgramCannotTakeThePictureAndStays)
{
    Open(1);
    ASSERT_TRUE(Shown(0));
    // This process's registry names no installation folder.
    std::u16string said;
    win::SetMessageBoxAnswerer([&said](const win::MessageBoxRequest& request) {
        said = request.text;
        return IDOK;
    });
    SendMessageW(frame->GetHwnd(), WM_COMMAND, ID_GLANCE_HAND_OVER, 0);
    win::SetMessageBoxAnswerer(nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(N(said), "Lumio could not be found. Please install it again.");
    EXPECT_FALSE(frame->IsClosed());
}
} // namespace

namespace
{
RECT PlaceIn(HWND window, HWND parent)
{
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(AFrame, laysItsToolBarsInARowAboveThePictureAndTogglesThem)
{
    Open(1);
    ASSERT_TRUE(Shown(0));
    HWND window = frame->GetHwnd();
    HWND bar1 = frame->GetToolBar(1)->GetHwnd(), bar2 = frame->GetToolBar(2)->GetHwnd();
    ASSERT_TRUE(bar1 && bar2);
    RECT client{};
    GetClientRect(window, &client);
    const RECT r1 = PlaceIn(bar1, window), r2 = PlaceIn(bar2, window);
    // The menu bar across the top, the row of tool bars under it.
    const RECT menuBar = PlaceIn(frame->GetMenuBar()->GetHwnd(), window);
    EXPECT_EQ(menuBar.top, 0);
    EXPECT_EQ(menuBar.right, client.right);
    EXPECT_GT(menuBar.bottom, 10);
    const int top = menuBar.bottom;
    EXPECT_EQ(r1.top, top);
    EXPECT_EQ(r2.top, top);
    // Tool bar 2 as wide as its buttons at the right end, tool bar 1 the rest.
    EXPECT_EQ(r2.right, client.right);
    EXPECT_EQ(r2.right - r2.left, frame->GetToolBar(2)->GetMaxWidth());
    EXPECT_EQ(r1.left, 0);
    EXPECT_EQ(r1.right, r2.left);
    EXPECT_EQ(r1.bottom - r1.top, 32);
    EXPECT_EQ(r2.bottom - r2.top, 32);
    EXPECT_EQ(PlaceIn(View().GetHwnd(), window).top, top + 32);
    EXPECT_EQ(GetMenuState(frame->GetMenu(), ID_GLANCE_TOOL_BARS, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));

    // The buttons that need a picture follow the picture commands.
    frame->SetPictureCommandsDisabled(true);
    for (UINT command : {ID_GLANCE_ROTATE_LEFT, ID_GLANCE_ROTATE_RIGHT, ID_GLANCE_ZOOM_IN, ID_GLANCE_ZOOM_OUT})
        EXPECT_EQ(SendMessageW(bar1, TB_ISBUTTONENABLED, command, 0), FALSE) << command;
    EXPECT_EQ(SendMessageW(bar1, TB_ISBUTTONENABLED, ID_GLANCE_NEXT, 0), TRUE);
    frame->SetPictureCommandsDisabled(false);
    EXPECT_EQ(SendMessageW(bar1, TB_ISBUTTONENABLED, ID_GLANCE_ZOOM_IN, 0), TRUE);

    // A button's command reaches the frame: Next shows the second picture.
    const RECT next = [&] {
        RECT r{};
        SendMessageW(bar1, TB_GETRECT, ID_GLANCE_NEXT, reinterpret_cast<LPARAM>(&r));
        return r;
    }();
    win::test::Click(win::test::ScreenPoint(bar1, (next.left + next.right) / 2, (next.top + next.bottom) / 2));
    ASSERT_TRUE(Shown(1));

    // The tips come from the language library by command.
    for (const auto& [command, text] : {std::pair<UINT, const char*>{ID_GLANCE_NEXT, "Next Picture (Space)"},
                                        {ID_GLANCE_HAND_OVER, "Show the picture in Lumio's browser"},
                                        {ID_GLANCE_FIT, ""}})
    {
        NMTTDISPINFOW info{};
        info.hdr = NMHDR{nullptr, command, TTN_GETDISPINFOW};
        SendMessageW(window, WM_NOTIFY, command, reinterpret_cast<LPARAM>(&info));
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_EQ(N(info.lpszText), text) << command;
    }

    // Hidden and shown again by 32795, which carries the check mark.
    SendMessageW(window, WM_COMMAND, ID_GLANCE_TOOL_BARS, 0);
    EXPECT_FALSE(IsWindowVisible(bar1));
    EXPECT_FALSE(IsWindowVisible(bar2));
    EXPECT_EQ(PlaceIn(View().GetHwnd(), window).top, top);
    EXPECT_EQ(GetMenuState(frame->GetMenu(), ID_GLANCE_TOOL_BARS, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetGlanceOptions().ShowToolbar, 0u);
    SendMessageW(window, WM_COMMAND, ID_GLANCE_TOOL_BARS, 0);
    EXPECT_TRUE(IsWindowVisible(bar1));
    EXPECT_EQ(PlaceIn(View().GetHwnd(), window).top, top + 32);

    // Full screen hides them; the toggle does nothing there; back, they show.
    SendMessageW(window, WM_COMMAND, ID_GLANCE_FULL_SCREEN, 0);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(IsWindowVisible(bar1));
    EXPECT_FALSE(IsWindowVisible(bar2));
    SendMessageW(window, WM_COMMAND, ID_GLANCE_TOOL_BARS, 0);
    EXPECT_FALSE(IsWindowVisible(bar1));
    EXPECT_EQ(GetGlanceOptions().ShowToolbar, 1u);
    SendMessageW(window, WM_COMMAND, ID_GLANCE_FULL_SCREEN, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(bar1));
    EXPECT_TRUE(IsWindowVisible(bar2));
    EXPECT_EQ(PlaceIn(View().GetHwnd(), window).top, top + 32);
}
} // namespace

namespace
{
// The frame's menu bar driven by the keyboard and the mouse; the popups are
// answered by the test.
TEST_F(AFrame, drivesItsMenuBarLikeASystemMenuBar)
{
    Open(1);
    ASSERT_TRUE(Shown(0));
    HWND window = frame->GetHwnd();
    CMenuBar& bar = *frame->GetMenuBar();
    HWND barWindow = bar.GetHwnd();
    ASSERT_NE(barWindow, nullptr);
    ASSERT_EQ(bar.GetItemCount(), 4);
    // The items are the menu's top-level texts; About (104) is gone, 32824 stays.
    WCHAR text[32] = {};
    SendMessageW(barWindow, TB_GETBUTTONTEXTW, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(N(text), "&View");
    EXPECT_EQ(GetMenuState(frame->GetMenu(), ID_GLANCE_ABOUT, MF_BYCOMMAND), MENU_ITEM_NONE);
    EXPECT_NE(GetMenuState(frame->GetMenu(), 32824, MF_BYCOMMAND), MENU_ITEM_NONE);
    SetFocus(View().GetHwnd());
    win::test::PumpUntilIdle();
    const HWND focus = GetFocus();
    ASSERT_NE(focus, barWindow);
    auto press = [](std::vector<int> keys) {
        for (int k : keys)
            win::test::KeyDown(k);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            win::test::KeyUp(*k);
        win::test::PumpUntilIdle();
    };

    // Alt pressed and released highlights the first menu without opening it.
    std::vector<HMENU> opened;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        opened.push_back(r.menu);
        return 0;
    });
    press({VK_MENU});
    EXPECT_EQ(bar.GetHotItem(), 0);
    EXPECT_EQ(SendMessageW(barWindow, TB_GETHOTITEM, 0, 0), 0);
    EXPECT_TRUE(bar.IsKeyboardMode());
    EXPECT_EQ(GetFocus(), barWindow);
    EXPECT_TRUE(opened.empty());
    // Right moves along the bar; Alt again leaves and gives the focus back.
    press({VK_RIGHT});
    EXPECT_EQ(bar.GetHotItem(), 1);
    press({VK_MENU});
    EXPECT_EQ(SendMessageW(barWindow, TB_GETHOTITEM, 0, 0), -1);
    EXPECT_FALSE(bar.IsKeyboardMode());
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_TRUE(opened.empty());

    // Alt with a mnemonic opens that menu at once, below its item.
    RECT placed{}, item{};
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        opened.push_back(r.menu);
        GetWindowRect(r.popup, &placed);
        return 0;
    });
    press({VK_MENU, 'V'});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], GetSubMenu(frame->GetMenu(), 1));
    SendMessageW(barWindow, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(barWindow, nullptr, reinterpret_cast<POINT*>(&item), 2);
    EXPECT_EQ(placed.top, item.bottom - 1);
    EXPECT_EQ(placed.left, item.left + 1);

    // In an open popup Right moves to the next menu, whose Next Picture shows the second picture.
    opened.clear();
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        opened.push_back(r.menu);
        if (opened.size() == 1)
        {
            win::test::KeyDown(VK_RIGHT);
            win::test::KeyUp(VK_RIGHT);
            return win::kPopupMenuRunLoop;
        }
        return int(ID_GLANCE_NEXT);
    });
    press({VK_MENU, 'F'});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], GetSubMenu(frame->GetMenu(), 0));
    EXPECT_EQ(opened[1], GetSubMenu(frame->GetMenu(), 1));
    ASSERT_TRUE(Shown(1));

    // Escape in an open popup keeps its item highlighted and the bar in keyboard mode.
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
        win::test::KeyDown(VK_ESCAPE);
        win::test::KeyUp(VK_ESCAPE);
        return win::kPopupMenuRunLoop;
    });
    press({VK_MENU, 'T'});
    EXPECT_EQ(bar.GetHotItem(), 2);
    EXPECT_EQ(SendMessageW(barWindow, TB_GETHOTITEM, 0, 0), 2);
    EXPECT_TRUE(bar.IsKeyboardMode());
    EXPECT_FALSE(bar.IsTracking());
    // Alt then moves the highlight to the first menu, and a second Alt leaves.
    press({VK_MENU});
    EXPECT_EQ(SendMessageW(barWindow, TB_GETHOTITEM, 0, 0), 0);
    press({VK_MENU});
    EXPECT_EQ(SendMessageW(barWindow, TB_GETHOTITEM, 0, 0), -1);
    EXPECT_EQ(GetFocus(), focus);

    // The mouse: a click opens an item's popup; moving onto another item switches to its popup.
    auto centre = [&](int index) {
        RECT r{};
        SendMessageW(barWindow, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return win::test::ScreenPoint(barWindow, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    opened.clear();
    win::test::Image withPopup, popupShot;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        opened.push_back(r.menu);
        if (opened.size() == 1)
        {
            win::test::MouseMove(centre(2));
            return win::kPopupMenuRunLoop;
        }
        withPopup = win::test::RenderWindow(window);
        popupShot = win::test::RenderWindow(r.popup);
        return 0;
    });
    win::test::MouseMove(centre(1));
    win::test::PumpUntilIdle();
    win::test::Click(centre(1));
    win::test::PumpUntilIdle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], GetSubMenu(frame->GetMenu(), 1));
    EXPECT_EQ(opened[1], GetSubMenu(frame->GetMenu(), 2));
    win::test::SavePng(withPopup, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-frame-menu.png");
    win::test::SavePng(popupShot, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-frame-popup.png");
    win::SetPopupMenuAnswerer(nullptr);
}
} // namespace

namespace
{
TEST_F(AFrame, paintsItsStatusBarPanesSeparatorsAndSizeGrip)
{
    Open(1);
    ASSERT_TRUE(Shown(0));
    ASSERT_TRUE(win::test::PumpUntil([&] { return N(frame->GetPaneText(0)) == "1/13"; }, 5000));
    CStatusBar& bar = *frame->GetStatusBarObject();
    HWND window = bar.GetHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(bar.GetPaneCount(), CStatusBar::kPanes);
    EXPECT_EQ(N(bar.paneText[0]), "1/13");
    EXPECT_EQ(N(bar.paneText[1]), "img1.jpg");
    // Pane 0 ends its text's width and 10 after the 3-pixel inset; its separator is two lines.
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, BarFont());
    SIZE text{};
    GetTextExtentPoint32W(screen, bar.paneText[0], 4, &text);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    const int end = 3 + text.cx + 10;
    win::test::Image shown = win::test::RenderWindow(window);
    const int middle = shown.height / 2;
    EXPECT_EQ(shown.At(end - 2, middle), BarColor(28));
    EXPECT_EQ(shown.At(end - 1, middle), BarColor(27));
    EXPECT_EQ(shown.At(end - 2, 1), BarColor(26)); // the separator keeps 4 pixels from the edges
    EXPECT_EQ(shown.At(end + 1, middle), BarColor(26));
    // The size grip's first line starts 3 pixels from the right on the last row.
    EXPECT_EQ(shown.At(shown.width - 3, shown.height - 1), BarColor(30));
    // One pane: no separator anywhere.
    bar.SetPaneCount(1);
    shown = win::test::RenderWindow(window);
    int separators = 0;
    for (int x = 0; x < shown.width; ++x)
        separators += shown.At(x, middle) == BarColor(28);
    EXPECT_EQ(separators, 0);
    // Maximised: no grip.
    bar.SetPaneCount(CStatusBar::kPanes);
    ShowWindow(frame->GetHwnd(), SW_SHOWMAXIMIZED);
    win::test::PumpUntilIdle();
    shown = win::test::RenderWindow(window);
    EXPECT_EQ(shown.At(shown.width - 3, shown.height - 1), BarColor(26));
    win::test::SavePng(win::test::RenderWindow(frame->GetHwnd()),
                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-frame-bars.png");
}
} // namespace

namespace
{
// A three-page TIFF written by ImageMagick: each page a different 320 x 240
// crop of the flower, in strips of 16 rows (tiffcp), so a page decoded only
// up to its first strip shows.
class AMultiPagePicture : public ::testing::Test
{
protected:
    static constexpr int kPages = 3;

    static void SetUpTestSuite()
    {
        SetUpProcess();
        LoadPlugIns();
        folder = new Scratch;
        const std::string flower = Flower("flower.png.im_q85_420.jpg");
        std::string pages;
        for (int i = 0; i < kPages; ++i)
        {
            const std::string page = folder->Path("page" + std::to_string(i) + ".tif");
            const std::string crop = "/usr/bin/convert " + Quote(flower) + " -crop 320x240+" +
                                     std::to_string(100 + 600 * i) + "+" + std::to_string(100 + 400 * i) +
                                     " +repage -compress none " + Quote(page);
            ASSERT_EQ(std::system(crop.c_str()), 0) << crop;
            pages += " " + Quote(page);
        }
        fs::create_directories(folder->Path("pictures"));
        const std::string join = "tiffcp -r 16" + pages + " " + Quote(PicturePath());
        ASSERT_EQ(std::system(join.c_str()), 0) << join;
        for (int i = 0; i < kPages; ++i)
            fs::remove(folder->Path("page" + std::to_string(i) + ".tif"));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        CGlanceOptions& options = GetGlanceOptions();
        options.SetDefaults();
        options.PViewWndPos = 1;
        options.ViewWndPosX = 0;
        options.ViewWndPosY = 0;
        options.ViewWndWidth = 1000;
        options.ViewWndHeight = 760;
        options.ReadAheadEnabled = 1;
        // Stepped by the keys, not played.
        options.DisableAnim = 1;
    }
    void TearDown() override
    {
        frame.reset();
        app.reset();
        win::test::PumpUntilIdle();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        GetGlanceOptions().SetDefaults();
    }
    static std::string PicturePath() { return folder->Path("pictures/pages.tif"); }

    PView& View() { return *frame->GetView(); }
    // Waits until `page` of the picture is shown and decoded.
    bool PageShown(int page)
    {
        return win::test::PumpUntil(
            [&] {
                PView* v = frame->GetView();
                ImageView* view = v ? v->GetImageView() : nullptr;
                if (!view)
                    return false;
                // The page's state is read under the lock its render thread steps it under.
                ImageView::ImageLock lock(view);
                Image* p = v->GetCurrentPicture();
                return p && view->GetCurrentPage() == page && p->IsPageDecoded(page) && !view->IsDecoding();
            },
            15000);
    }
    void ShiftKey(UINT key)
    {
        // The Shift state arrives through the input router; the key comes after it.
        win::test::KeyDown(VK_SHIFT);
        win::test::PumpUntilIdle();
        PostMessageW(frame->GetHwnd(), WM_KEYDOWN, key, 0);
        win::test::PumpUntilIdle();
        win::test::KeyUp(VK_SHIFT);
    }
    bool Enabled(UINT command) { return (GetMenuState(frame->GetMenu(), command, MF_BYCOMMAND) & MF_GRAYED) == 0; }

    static Scratch* folder;
    std::unique_ptr<CApp> app;
    std::unique_ptr<CMainFrameWnd> frame;
};
Scratch* AMultiPagePicture::folder = nullptr;

TEST_F(AMultiPagePicture, showsEveryPageWholeAndEnablesThePageCommandsByPosition)
{
    app = std::make_unique<CApp>(nullptr);
    frame = std::make_unique<CMainFrameWnd>();
    ASSERT_NE(frame->Create(nullptr), nullptr);
    app->SetMainWindow(frame.get());
    frame->OpenPath(W(PicturePath()).c_str());
    ASSERT_NE(frame->GetView(), nullptr);
    ASSERT_TRUE(PageShown(0));
    ASSERT_EQ(View().GetCurrentPicture()->GetPageCount(), kPages);

    // Shift with Page Down, End, Page Up and Home moves through the pages;
    // each page shows whole, as ImageMagick reads it.
    struct Step
    {
        UINT key;
        int page;
    };
    const Step steps[] = {{0, 0}, {VK_NEXT, 1}, {VK_NEXT, 2}, {VK_PRIOR, 1}, {VK_HOME, 0}, {VK_END, 2}};
    for (const Step& step : steps)
    {
        if (step.key)
            ShiftKey(step.key);
        ASSERT_TRUE(PageShown(step.page)) << "key " << step.key << " page " << step.page;
        win::test::PumpUntilIdle();
        EXPECT_EQ(View().GetImageView()->GetZoom(), 1.0);
        const win::test::Image shot = win::test::RenderWindow(View().GetImageView()->GetWindow());
        const Picture expected =
            ReadPpm("/usr/bin/convert " + Quote(PicturePath() + "[" + std::to_string(step.page) + "]") + " ppm:-");
        ASSERT_FALSE(expected.rgb.empty());
        EXPECT_EQ(FirstDifference(shot, expected), "") << "page " << step.page;
        // The page commands of the menu follow the page: back once past the
        // first, forward before the last.
        EXPECT_EQ(Enabled(ID_GLANCE_PREVIOUS_PAGE), step.page > 0) << "page " << step.page;
        EXPECT_EQ(Enabled(ID_GLANCE_NEXT_PAGE), step.page < kPages - 1) << "page " << step.page;
    }
    win::test::SavePng(win::test::RenderWindow(frame->GetHwnd()),
                       std::string(LUMIO_BINARY_DIR) + "/test-artifacts/glance-frame-pages.png");
}
} // namespace

namespace
{
// With animation on (the default), the pages are decoded in one run and
// played in turn; each shows whole.
TEST_F(AMultiPagePicture, playsItsPagesWholeWhenAnimationIsOn)
{
    GetGlanceOptions().DisableAnim = 0;
    win::test::UseTestClock();
    app = std::make_unique<CApp>(nullptr);
    frame = std::make_unique<CMainFrameWnd>();
    ASSERT_NE(frame->Create(nullptr), nullptr);
    app->SetMainWindow(frame.get());
    frame->OpenPath(W(PicturePath()).c_str());
    ASSERT_NE(frame->GetView(), nullptr);
    // Every page decoded: the run has ended.
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            Image* p = View().GetCurrentPicture();
            return p && p->IsComplete() && !p->IsDecoding() && !View().GetImageView()->IsDecoding();
        },
        15000));
    for (int round = 0; round < kPages; ++round)
    {
        win::test::PumpUntilIdle();
        const int page = View().GetImageView()->GetCurrentPage();
        EXPECT_EQ(page, round);
        const win::test::Image shot = win::test::RenderWindow(View().GetImageView()->GetWindow());
        const Picture expected =
            ReadPpm("/usr/bin/convert " + Quote(PicturePath() + "[" + std::to_string(page) + "]") + " ppm:-");
        ASSERT_FALSE(expected.rgb.empty());
        EXPECT_EQ(FirstDifference(shot, expected), "") << "page " << page;
        win::test::AdvanceClock(ImageView::kDefaultFrameDelay);
    }
    win::test::PumpUntilIdle();
    EXPECT_EQ(View().GetImageView()->GetCurrentPage(), 0); // round again
    win::test::UseRealClock();
}
} // namespace

} // namespace frame_test
