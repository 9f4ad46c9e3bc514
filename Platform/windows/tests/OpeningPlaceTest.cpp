// Where windows open: a window the code does not place is centred on its
// owner or the screen, a window with a title bar comes up on a monitor's
// work area, a message box above its owner and on the screen, and a menu
// opened from a click on a notification-area icon at the icon.
#include "GdiSupport.h"

#include "Platform/windows/Dialog.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/SystemMetrics.h"

#include <filesystem>

using namespace support;

namespace
{
RECT WorkArea(HWND hwnd = nullptr)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY),
                    &info);
    return info.rcWork;
}

RECT WindowRect(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Within a pixel of each other (an odd size halves with a remainder).
void ExpectNear(POINT a, POINT b)
{
    EXPECT_LE(std::abs(a.x - b.x), 1) << a.x << " vs " << b.x;
    EXPECT_LE(std::abs(a.y - b.y), 1) << a.y << " vs " << b.y;
}

class OpeningPlace : public WindowTest
{
protected:
    void TearDown() override
    {
        win::test::SetMonitorWorkArea(0, nullptr);
        WindowTest::TearDown();
    }
    HWND Titled(int x, int y, int w, int h, HWND owner = nullptr, DWORD style = WS_OVERLAPPEDWINDOW)
    {
        HWND hwnd = CreateWindowExW(0, RecordingClass(), u"titled", style, x, y, w, h, owner, nullptr, nullptr,
                                    nullptr);
        made.push_back(hwnd);
        return hwnd;
    }
};
} // namespace

TEST_F(OpeningPlace, aWindowTheCodeDoesNotPlaceIsCentredOnItsOwnerOrTheWorkArea)
{
    HWND owner = Titled(100, 80, 400, 300);
    ShowWindow(owner, SW_SHOW);
    HWND owned = Titled(CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, owner);
    ExpectNear(Centre(WindowRect(owned)), Centre(WindowRect(owner)));
    // A hidden owner (a tray program's window) gives way to the screen.
    HWND hidden = Titled(0, 0, 10, 10);
    HWND alone = Titled(CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, hidden);
    ExpectNear(Centre(WindowRect(alone)), Centre(WorkArea()));
}

TEST_F(OpeningPlace, aDialogWhoseTemplateDoesNotPlaceItIsCentredAndOneThatDoesIsPlacedFromItsOwner)
{
    HWND owner = Titled(120, 90, 420, 320);
    ShowWindow(owner, SW_SHOW);
    struct Case
    {
        const char* what;
        short x, y;
        DWORD style;
        HWND owner;
        bool centredOnOwner;
        bool centredOnScreen;
    };
    HWND hidden = Titled(1, 20, 10, 10);
    const Case cases[] = {
        {"at 0, 0 with a shown owner", 0, 0, 0, owner, true, false},
        {"at 0, 0 with a hidden owner", 0, 0, 0, hidden, false, true},
        {"at 0, 0 without an owner", 0, 0, 0, nullptr, false, true},
        {"centred by its style", 20, 20, DS_CENTER, owner, true, false},
        {"placed at 10, 10", 10, 10, 0, owner, false, false},
        {"placed past the screen", 1000, 900, 0, owner, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        win::DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | c.style;
        t.x = c.x;
        t.y = c.y;
        t.cx = 100;
        t.cy = 60;
        t.caption = u"Options";
        HWND dialog = CreateDialogIndirectParamW(nullptr, &t, c.owner, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        const RECT r = WindowRect(dialog);
        if (c.centredOnOwner)
            ExpectNear(Centre(r), Centre(WindowRect(owner)));
        if (c.centredOnScreen)
            ExpectNear(Centre(r), Centre(WorkArea()));
        if (!c.centredOnOwner && !c.centredOnScreen)
        {
            POINT origin{0, 0};
            ClientToScreen(owner, &origin);
            EXPECT_GT(r.left, origin.x);
            EXPECT_GT(r.top, origin.y);
        }
        EXPECT_TRUE(Inside(r, WorkArea(dialog)));
        DestroyWindow(dialog);
    }
}

TEST_F(OpeningPlace, aWindowWithATitleBarComesUpWithItOnTheWorkAreaAndAPopupWhereItIsPut)
{
    const RECT work{0, 30, 640, 450};
    win::test::SetMonitorWorkArea(0, &work);
    struct Case
    {
        const char* what;
        RECT asked;
        DWORD style;
        RECT expected;
    };
    const Case cases[] = {
        {"its title bar above the screen", {-149, -50, 151, 100}, WS_OVERLAPPEDWINDOW, {-149, 30, 151, 180}},
        {"its title bar past the bottom right", {620, 440, 820, 540}, WS_OVERLAPPEDWINDOW, {600, 410, 800, 510}},
        {"larger than the work area, its title bar on it", {50, 50, 850, 650}, WS_POPUP | WS_CAPTION,
         {50, 50, 850, 650}},
        {"a frameless popup", {-20, -20, 80, 80}, WS_POPUP, {-20, -20, 80, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND hwnd = Titled(c.asked.left, c.asked.top, c.asked.right - c.asked.left, c.asked.bottom - c.asked.top,
                           nullptr, c.style);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        const RECT r = WindowRect(hwnd);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        DestroyWindow(hwnd);
    }
}

TEST_F(OpeningPlace, aMessageBoxComesAboveItsOwnerCentredOnItOrOnTheScreen)
{
    HWND dialog = Titled(150, 100, 360, 260);
    ShowWindow(dialog, SW_SHOW);
    HWND hiddenTray = Titled(0, 0, 0, 0);
    for (HWND owner : {dialog, hiddenTray})
    {
        RECT box{};
        HWND above = nullptr;
        bool ownerDisabled = false;
        HWND runner = Make(WS_POPUP, 0, 0, 1, 1);
        Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
            if (h != runner || msg != WM_USER + 7)
                return false;
            HWND found = FindWindowW(u"LumioMessageBox", nullptr);
            if (!found)
                return false;
            box = WindowRect(found);
            if (owner == dialog)
            {
                // For a look: the box over its owner, where the screen shows it.
                win::test::Image both = win::test::RenderWindow(owner);
                const win::test::Image boxPixels = win::test::RenderWindow(found);
                const RECT o = WindowRect(owner);
                for (int y = 0; y < boxPixels.height; ++y)
                    for (int x = 0; x < boxPixels.width; ++x)
                    {
                        const int bx = box.left - o.left + x, by = box.top - o.top + y;
                        if (bx >= 0 && by >= 0 && bx < both.width && by < both.height)
                            both.argb[static_cast<std::size_t>(by * both.width + bx)] =
                                (x == 0 || y == 0 || x == boxPixels.width - 1 || y == boxPixels.height - 1)
                                    ? 0xFF000000u
                                    : boxPixels.argb[static_cast<std::size_t>(y * boxPixels.width + x)];
                    }
                std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
                win::test::SavePng(both, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/message-box-centred.png");
            }
            ownerDisabled = !IsWindowEnabled(owner);
            // The first of the two in the z-order of top-level windows.
            for (HWND h2 = GetWindow(found, GW_HWNDFIRST); h2; h2 = GetWindow(h2, GW_HWNDNEXT))
                if (h2 == found || h2 == owner)
                {
                    above = h2;
                    break;
                }
            PostMessageW(found, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        });
        PostMessageW(runner, WM_USER + 7, 0, 0);
        MessageBoxW(owner, u"Do you want to quit?", u"Portwatch", MB_YESNO);
        Reactions().pop_back();
        ASSERT_FALSE(IsRectEmpty(&box));
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(Inside(box, WorkArea()));
        if (owner == dialog)
        {
            ExpectNear(Centre(box), Centre(WindowRect(dialog)));
            EXPECT_NE(above, owner) << "the box is above its owner";
        }
        else
            ExpectNear(Centre(box), Centre(WorkArea()));
        DestroyWindow(runner);
    }
}

TEST_F(OpeningPlace, aMenuOpenedFromANotificationIconClickOpensAtTheIcon)
{
    win::InstallNotificationAreaDouble(true);
    HWND tray = Make(WS_POPUP, 0, 0, 0, 0);
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = tray;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE;
    data.uCallbackMessage = WM_APP + 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    // Elsewhere first, as a pointer last over another window would be.
    win::test::MouseMove(POINT{10, 10});
    RECT menuRect{};
    POINT clickedAt{};
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"Options...");
    AppendMenuW(menu, MF_STRING, 2, u"Exit");
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        GetWindowRect(r.popup, &menuRect);
        return 0;
    });
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT&) {
        if (h == tray && msg == WM_APP + 1 && (l == WM_RBUTTONUP || l == WM_CONTEXTMENU))
        {
            GetCursorPos(&clickedAt);
            TrackPopupMenu(menu, TPM_RIGHTBUTTON, clickedAt.x, clickedAt.y, 0, tray, nullptr);
        }
        return false;
    });
    ASSERT_TRUE(win::ClickNotifyIcon(tray, 1, win::NotifyClick::Context));
    win::test::PumpUntilIdle();
    win::SetPopupMenuAnswerer(nullptr);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_GT(clickedAt.x, width - 40) << "the pointer is at the icon, not where it last was";
    EXPECT_GT(clickedAt.y, height - 40);
    ASSERT_FALSE(IsRectEmpty(&menuRect));
    EXPECT_TRUE(Inside(menuRect, RECT{0, 0, width, height})) << "the menu is on the screen";
    EXPECT_LE(std::abs(menuRect.right - clickedAt.x) + std::abs(menuRect.bottom - clickedAt.y), 8)
        << "and opens up and to the left of the icon";
    Shell_NotifyIconW(NIM_DELETE, &data);
    DestroyMenu(menu);
    win::RemoveNotificationAreaDouble();
}

TEST_F(OpeningPlace, aMessageBoxGrowsWithItsTextWrappedAtAWidthKeptToTheWorkArea)
{
    const RECT work{0, 0, 800, 600};
    win::test::SetMonitorWorkArea(0, &work);
    std::u16string manyLines;
    for (int i = 0; i < 80; ++i)
        manyLines += u"A line of a long report.\n";
    const std::u16string longPath = u"/home/someone/Pictures/" + std::u16string(200, u'x') + u".jpg";
    struct Case
    {
        const char* what;
        std::u16string text;
        bool wholeTextShown;
        const char* png;
    };
    const Case cases[] = {
        {"a short question", u"Delete the picture?", true, nullptr},
        {"the exit question of the device watcher",
         u"If you exit Portwatch, Lumio no longer detects the devices connected to the computer or the discs "
         u"inserted.\n\nPortwatch can be started again from the Start menu.\n\nDo you really want to exit?",
         true, "message-box-long-text"},
        {"a path with no place to wrap, as wide as the cap", longPath, true, nullptr},
        {"more lines than the screen holds", manyLines, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RECT box{}, client{};
        win::test::Image pixels;
        HWND runner = Make(WS_POPUP, 0, 0, 1, 1);
        Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
            if (h != runner || msg != WM_USER + 8)
                return false;
            HWND found = FindWindowW(u"LumioMessageBox", nullptr);
            if (!found)
                return false;
            box = WindowRect(found);
            GetClientRect(found, &client);
            pixels = win::test::RenderWindow(found);
            PostMessageW(found, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        });
        PostMessageW(runner, WM_USER + 8, 0, 0);
        MessageBoxW(nullptr, c.text.c_str(), u"Portwatch", MB_YESNO | MB_ICONQUESTION);
        Reactions().pop_back();
        DestroyWindow(runner);
        ASSERT_FALSE(IsRectEmpty(&box));
        EXPECT_TRUE(Inside(box, work)) << box.left << "," << box.top << " " << box.right << "," << box.bottom;
        EXPECT_LE(box.right - box.left, (work.right - work.left) / 2 + 40) << "lines wrap before they get wider";
        // The text as the box draws it: wrapped at its width, above the row of buttons.
        const int margin = 12, buttonHeight = 23;
        HDC hdc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        RECT text{0, 0, client.right - 2 * margin, 0};
        DrawTextW(hdc, c.text.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        SelectObject(hdc, old);
        ReleaseDC(nullptr, hdc);
        const int room = client.bottom - buttonHeight - 3 * margin;
        if (c.wholeTextShown)
            EXPECT_GE(room, text.bottom) << "every line of the text is in the box";
        else
            EXPECT_EQ(box.bottom - box.top, work.bottom - work.top) << "as tall as the work area, no taller";
        if (c.png)
        {
            std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
            win::test::SavePng(pixels, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + c.png + ".png");
        }
    }
}

// A path with no blank in it, longer than a line of the box: it is broken at
// the line's edge and shows whole, none of it cut off at the right.
TEST_F(OpeningPlace, aLongPathInAMessageBoxBreaksAtTheEdgeOfItsLinesAndShowsWhole)
{
    const RECT work{0, 0, 800, 600};
    win::test::SetMonitorWorkArea(0, &work);
    std::u16string path = u"/home/someone/Pictures/";
    for (int i = 0; i < 8; ++i)
        path += u"Holiday_by_the_sea_2026/";
    path += u"IMG_0001.JPG";
    RECT client{};
    win::test::Image pixels;
    HWND runner = Make(WS_POPUP, 0, 0, 1, 1);
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (h != runner || msg != WM_USER + 9)
            return false;
        HWND found = FindWindowW(u"LumioMessageBox", nullptr);
        if (!found)
            return false;
        GetClientRect(found, &client);
        pixels = win::test::RenderWindow(found);
        PostMessageW(found, WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    PostMessageW(runner, WM_USER + 9, 0, 0);
    MessageBoxW(nullptr, path.c_str(), u"Lumio", MB_OK);
    Reactions().pop_back();
    DestroyWindow(runner);
    ASSERT_GT(pixels.width, 0);
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    win::test::SavePng(pixels, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/message-box-long-path.png");

    // The same text on one line of a wide canvas: the ink every character makes.
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    Canvas line(3000, 40);
    HGDIOBJ old = SelectObject(line.dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(line.dc, path.c_str(), static_cast<int>(path.size()), &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(line.dc, &tm);
    SetBkMode(line.dc, TRANSPARENT);
    RECT wide{0, 0, 3000, 40};
    DrawTextW(line.dc, path.c_str(), -1, &wide, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(line.dc, old);
    auto dark = [](COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; };
    int lineInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 3000; ++x)
            lineInk += dark(line.At(x, y));
    ASSERT_GT(extent.cx, 2 * (client.right - 24)) << "the path needs three lines at least";

    // In the box: the text area above the buttons (the window's frame offset
    // from its client area taken from the rendered size).
    const int frameX = (pixels.width - client.right) / 2, frameTop = pixels.height - client.bottom - frameX;
    const int margin = 12, buttonHeight = 23;
    int boxInk = 0, inkRight = 0, firstRow = pixels.height, lastRow = 0;
    for (int y = frameTop + margin; y < frameTop + client.bottom - buttonHeight - 2 * margin; ++y)
        for (int x = frameX; x < frameX + client.right; ++x)
            if (dark(pixels.At(x, y)))
            {
                ++boxInk;
                inkRight = std::max(inkRight, x - frameX);
                firstRow = std::min(firstRow, y);
                lastRow = std::max(lastRow, y);
            }
    EXPECT_GE(lastRow - firstRow + 1, 2 * tm.tmHeight) << "the path runs over three lines or more";
    EXPECT_LE(inkRight, client.right - margin) << "no line runs into the right margin";
    EXPECT_GE(boxInk, lineInk * 95 / 100) << "every character shows: " << boxInk << " of " << lineInk;
}
