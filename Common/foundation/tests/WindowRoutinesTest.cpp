#include "Common/foundation/WindowRoutines.h"

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace window_routines_test {

namespace
{
std::map<HWND, int>& Pings()
{
    static std::map<HWND, int> pings;
    return pings;
}
const UINT WM_PING = WM_APP + 7;

LRESULT PingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_PING)
    {
        Pings()[hwnd] += static_cast<int>(w);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

class Windows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = PingProc;
            wc.lpszClassName = u"RoutinesPing";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        Pings().clear();
    }
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (IsWindow(*it))
                DestroyWindow(*it);
        win::test::PumpUntilIdle();
    }
    HWND Make(DWORD style, HWND parent, int x = 0, int y = 0, int w = 100, int h = 80)
    {
        HWND hwnd = CreateWindowExW(0, u"RoutinesPing", u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        made.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> made;
};

std::string Words(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        out += out.empty() ? "" : " ";
        if (HMENU sub = GetSubMenu(menu, i))
            out += "[" + Words(sub) + "]";
        else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            out += "-";
        else
        {
            WCHAR text[16] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 16, MF_BYPOSITION);
            out += static_cast<char>(text[0]);
        }
    }
    return out;
}

// "-" a separator, a letter an item.
HMENU Level(const std::string& items)
{
    HMENU menu = CreatePopupMenu();
    for (char c : items)
    {
        char16_t text[2] = {static_cast<char16_t>(c), 0};
        AppendMenuW(menu, c == '-' ? MF_SEPARATOR : MF_STRING, c == '-' ? 0u : static_cast<UINT>(c), text);
    }
    return menu;
}
} // namespace

TEST_F(Windows, messagesReachOwnedWindowsAndChildrenAtEveryDepth)
{
    HWND top = Make(WS_OVERLAPPEDWINDOW, nullptr);
    HWND owned = Make(WS_POPUP, top);
    HWND stranger = Make(WS_POPUP, nullptr);
    HWND child = Make(WS_CHILD, top);
    HWND grandchild = Make(WS_CHILD, child);
    SendToOwnedWindows(top, WM_PING, 1, 0);
    SendToChildWindows(top, WM_PING, 10, 0);
    EXPECT_EQ(Pings()[owned], 1);
    EXPECT_EQ(Pings()[child], 10);
    EXPECT_EQ(Pings()[grandchild], 10);
    EXPECT_EQ(Pings()[stranger], 0);
    EXPECT_EQ(Pings()[top], 0);
}

TEST_F(Windows, styleBitsChangeOnlyWithinTheMask)
{
    HWND w = Make(WS_POPUP | WS_BORDER, nullptr);
    ASSERT_TRUE(SetWindowStyleBits(w, WS_BORDER | WS_THICKFRAME, WS_THICKFRAME | WS_DISABLED));
    DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_FALSE(style & WS_DISABLED); // outside the mask
    ASSERT_TRUE(SetWindowExStyleBits(w, WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW));
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(SetWindowStyleBits(reinterpret_cast<HWND>(0x7777), 1, 1));
}

TEST_F(Windows, centringKeepsTheWindowOnTheScreen)
{
    int sw = GetSystemMetrics(SM_CXVIRTUALSCREEN), sh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND over = Make(WS_POPUP, nullptr, 100, 100, 400, 300);
    HWND w = Make(WS_POPUP, nullptr, 0, 0, 101, 51);
    CenterWindowOver(w, over);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 300 - 51);
    EXPECT_EQ(r.top, 250 - 26);
    EXPECT_EQ(r.right - r.left, 101); // size kept

    HWND huge = Make(WS_POPUP, nullptr, 10, 10, sw + 50, sh + 50);
    CenterWindowOver(huge, nullptr); // no parent: over the desktop
    GetWindowRect(huge, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);

    HWND nearEdge = Make(WS_POPUP, nullptr, 0, 0, 200, 100);
    HWND corner = Make(WS_POPUP, nullptr, sw - 20, sh - 20, 20, 20);
    CenterWindowOver(nearEdge, corner);
    GetWindowRect(nearEdge, &r);
    EXPECT_EQ(r.left, sw - 200 - 1);
    EXPECT_EQ(r.top, sh - 100 - 1);
}

TEST(Rectangles, areNormalisedAndClipped)
{
    RECT r;
    NormalizeRect(&r, 30, 40, 10, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    ClipRect(&r, 50, -5, -20, 500, 0, 0, 100, 200);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 200);
}

TEST(TextToTheClipboard, replacesItsContents)
{
    ASSERT_TRUE(CopyTextToClipboard(u"first"));
    ASSERT_TRUE(CopyTextToClipboard(u"second"));
    EXPECT_FALSE(CopyTextToClipboard(nullptr));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(CountClipboardFormats(), 1);
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(block))), u"second");
    GlobalUnlock(block);
    // While another window holds it open, copying fails.
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(reinterpret_cast<HWND>(0x4321)));
    EXPECT_FALSE(CopyTextToClipboard(u"third"));
    CloseClipboard();
}

TEST(EmptyMenuSeparators, areRemovedAtEveryLevel)
{
    struct Case
    {
        std::string items;
        std::string after;
    };
    const Case cases[] = {
        {"-A--B-", "A - B"},
        {"--", ""},
        {"A", "A"},
        {"-", ""},
        {"A---B", "A - B"},
    };
    for (const auto& c : cases)
    {
        HMENU menu = Level(c.items);
        RemoveEmptyMenuSeparators(menu);
        EXPECT_EQ(Words(menu), c.after) << c.items;
        DestroyMenu(menu);
    }
    HMENU menu = Level("A-");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Level("-B--C-")), u"S");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    RemoveEmptyMenuSeparators(menu);
    EXPECT_EQ(Words(menu), "A - [B - C]");
    DestroyMenu(menu);
}

// ---- list boxes and folders ---------------------------------------------------------------

} // namespace window_routines_test

#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"

#include <filesystem>
#include <unistd.h>

namespace window_routines_test {

namespace
{
class ListBoxes : public Windows
{
protected:
    HWND List(DWORD style, int items)
    {
        win::RegisterStandardControls();
        top = Make(WS_POPUP | WS_VISIBLE, nullptr, 40, 40, 300, 200);
        HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, top, nullptr,
                                    nullptr, nullptr);
        for (int i = 0; i < items; ++i)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
        win::test::PumpUntilIdle();
        return list;
    }
    HWND top = nullptr;
};
} // namespace

TEST_F(ListBoxes, findTheItemUnderTheCursor)
{
    HWND list = List(LBS_NOTIFY, 20);
    int h = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    POINT p = win::test::ScreenPoint(list, 5, 2 * h + h / 2);
    SetCursorPos(p.x, p.y);
    EXPECT_EQ(ListBoxItemFromCursor(list), 2);
    SendMessageW(list, LB_SETTOPINDEX, 5, 0);
    EXPECT_EQ(ListBoxItemFromCursor(list), 7);
    p = win::test::ScreenPoint(top, 250, 150); // over the parent, not the list
    SetCursorPos(p.x, p.y);
    EXPECT_EQ(ListBoxItemFromCursor(list), -1);

    HWND few = List(LBS_NOTIFY, 2);
    p = win::test::ScreenPoint(few, 5, 5 * h); // below the last item
    SetCursorPos(p.x, p.y);
    EXPECT_EQ(ListBoxItemFromCursor(few), -1);
    HWND none = List(LBS_NOTIFY, 0);
    p = win::test::ScreenPoint(none, 5, 2);
    SetCursorPos(p.x, p.y);
    EXPECT_EQ(ListBoxItemFromCursor(none), -1);
}

TEST_F(ListBoxes, selectTheCaretItem)
{
    HWND single = List(LBS_NOTIFY, 5);
    SendMessageW(single, LB_SETCARETINDEX, 3, 0);
    SelectListBoxCaretItem(single);
    EXPECT_EQ(SendMessageW(single, LB_GETCURSEL, 0, 0), 3);
    HWND multi = List(LBS_EXTENDEDSEL, 5);
    SendMessageW(multi, LB_SETCARETINDEX, 4, 0);
    SelectListBoxCaretItem(multi);
    EXPECT_GT(SendMessageW(multi, LB_GETSEL, 4, 0), 0);
    EXPECT_EQ(SendMessageW(multi, LB_GETSEL, 0, 0), 0);
}

TEST_F(ListBoxes, invalidateJustTheItem)
{
    HWND list = List(LBS_NOTIFY, 5);
    RECT item{}, update{};
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    ValidateRect(list, nullptr);
    InvalidateListBoxItem(list, 99, TRUE); // not there: nothing happens
    EXPECT_FALSE(GetUpdateRect(list, &update, FALSE));
    InvalidateListBoxItem(list, 2, FALSE);
    ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
    EXPECT_EQ(update.top, item.top);
    EXPECT_EQ(update.bottom, item.bottom);
}

TEST(FolderBrowsing, startsAtTheNearestExistingFolderAndWritesTheChoiceBack)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("browse_" + std::to_string(::getpid()));
    fs::create_directories(dir / "2021");
    std::u16string seenStart;
    UINT seenFlags = 0;
    std::u16string answer = (dir / "2021").u16string();
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        seenStart = r.initialName;
        seenFlags = r.flags;
        a.paths = {answer};
        return true;
    });
    WCHAR path[MAX_PATH];
    std::u16string missing = (dir / "2021" / "gone" / "deeper/").u16string();
    std::copy(missing.begin(), missing.end(), path);
    path[missing.size()] = 0;
    ASSERT_TRUE(BrowseForFolderPath(nullptr, path, u"Choose", false));
    EXPECT_EQ(seenStart, (dir / "2021").u16string());
    EXPECT_TRUE(seenFlags & BIF_NONEWFOLDERBUTTON);
    EXPECT_EQ(std::u16string(path), answer);
    win::SetCommonDialogAnswerer([](const win::CommonDialogRequest&, win::CommonDialogAnswer&) { return false; });
    EXPECT_FALSE(BrowseForFolderPath(nullptr, path, u"Choose", true));
    EXPECT_EQ(std::u16string(path), answer);
    win::SetCommonDialogAnswerer(nullptr);
    fs::remove_all(dir);
}

TEST(TrackerLines, invertABandAndComeOffWhenDrawnAgain)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(40, 30, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    RECT area{0, 0, 40, 30};
    DrawTrackerLines(4, &area, dc, POINT{20, 10}, false);
    struct Probe
    {
        int x, y;
        COLORREF expected;
    };
    const Probe horizontalOnly[] = {{0, 8, RGB(255, 255, 255)}, {39, 11, RGB(255, 255, 255)},
                                    {5, 7, RGB(0, 0, 0)},        {5, 12, RGB(0, 0, 0)},
                                    {20, 20, RGB(0, 0, 0)}};
    for (const auto& p : horizontalOnly)
        EXPECT_EQ(GetPixel(dc, p.x, p.y), p.expected) << p.x << "," << p.y;
    DrawTrackerLines(4, &area, dc, POINT{20, 10}, false); // off again
    EXPECT_EQ(GetPixel(dc, 5, 9), RGB(0, 0, 0));
    DrawTrackerLines(4, &area, dc, POINT{20, 10}, true);
    EXPECT_EQ(GetPixel(dc, 20, 25), RGB(255, 255, 255)); // the vertical band
    EXPECT_EQ(GetPixel(dc, 20, 10), RGB(0, 0, 0));       // the crossing is inverted twice
    EXPECT_EQ(GetPixel(dc, 5, 25), RGB(0, 0, 0));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace window_routines_test
