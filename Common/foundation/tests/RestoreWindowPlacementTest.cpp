// Restoring a frame's placement across monitors: the test program runs
// itself again on an offscreen desktop of two screens side by side (Qt's
// offscreen platform reads them from a JSON file), where a window made on the
// first screen and stored maximised on the second comes back maximised on
// the second.
#include "Common/foundation/WindowPlacementState.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace restore_window_placement_test {

namespace
{
const WCHAR* kKey = u"Software\\Vor Systems\\Lumio\\120";
const WCHAR* kValue = u"ModeWndPos";
constexpr const char* kChildSwitch = "LUMIO_PLACEMENT_TWO_SCREENS";

// Screens of 800 x 600: the first at 0, the second at 800.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

class TwoScreens : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        inChild = std::getenv(kChildSwitch) != nullptr;
        if (!inChild)
            return;
        win::test::InitGui();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"TwoScreenPlacement";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(atom, 0);
    }
    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        FreshRegistry::TearDown();
    }
    // Runs this test again in a program whose desktop has the two screens;
    // true when every check passed there.
    bool RunOnTwoScreens()
    {
        const std::string screens = dir + "/screens.json";
        {
            std::ofstream out(screens);
            out << R"({"screens": [{"name": "left", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96,)"
                << R"( "logicalBaseDpi": 96, "dpr": 1}, {"name": "right", "x": 800, "y": 0, "width": 800,)"
                << R"( "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        }
        const char* old = std::getenv("QT_QPA_PLATFORM");
        const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const pid_t child = lumiotest::StartChild(std::string(info->test_suite_name()) + "." + info->name(),
                                                  {std::string(kChildSwitch) + "=1"});
        saved ? ::setenv("QT_QPA_PLATFORM", saved->c_str(), 1) : ::unsetenv("QT_QPA_PLATFORM");
        return child > 0 && lumiotest::WaitChild(child) == 0;
    }
    void StorePlacement(UINT showCmd, RECT normal)
    {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.showCmd = showCmd;
        wp.ptMinPosition = POINT{-1, -1};
        wp.ptMaxPosition = POINT{-1, -1};
        wp.rcNormalPosition = normal;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&wp), sizeof wp),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    HWND MakeOnFirstScreen(bool visible)
    {
        window = CreateWindowExW(0, u"TwoScreenPlacement", u"frame",
                                 WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 40, 40, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }
    static RECT WorkArea(HMONITOR monitor)
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(monitor, &info);
        return info.rcWork;
    }
    bool inChild = false;
    HWND window = nullptr;
};

TEST_F(TwoScreens, aWindowStoredMaximisedOnTheSecondScreenIsMaximisedThereAgain)
{
    if (!inChild)
    {
        EXPECT_TRUE(RunOnTwoScreens());
        return;
    }
    HMONITOR first = MonitorFromPoint(POINT{100, 100}, MONITOR_DEFAULTTONULL);
    HMONITOR second = MonitorFromPoint(POINT{kScreenWidth + 100, 100}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);

    StorePlacement(SW_SHOWMAXIMIZED, RECT{kScreenWidth + 100, 80, kScreenWidth + 500, 380});
    HWND hwnd = MakeOnFirstScreen(true);
    ASSERT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), first);
    RestoreWindowPlacement(kKey, kValue, hwnd, FALSE, TRUE);
    win::test::PumpUntilIdle();

    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), second);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const RECT work = WorkArea(second);
    EXPECT_GE(rect.left, work.left - 8);
    EXPECT_LE(rect.right, work.right + 8);
    EXPECT_GT(rect.right - rect.left, kScreenWidth / 2);
    // Restored, it goes back to its normal rectangle on the second screen.
    ShowWindow(hwnd, SW_RESTORE);
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, kScreenWidth + 100);
    EXPECT_EQ(rect.right, kScreenWidth + 500);
}

TEST_F(TwoScreens, theStoredStateDecidesWhetherTheWindowEndsMaximised)
{
    if (!inChild)
    {
        EXPECT_TRUE(RunOnTwoScreens());
        return;
    }
    struct Case
    {
        const char* what;
        UINT stored;
        RECT normal;
        BOOL visible;
        bool maximised;
        bool shown;
        int left; // the window's left edge afterwards (maximised: the monitor's)
    };
    const Case cases[] = {
        {"stored normal on the second screen", SW_SHOWNORMAL, {900, 50, 1300, 350}, TRUE, false, true, 900},
        {"stored maximised on the first screen", SW_SHOWMAXIMIZED, {60, 60, 460, 360}, TRUE, true, true, 0},
        {"stored minimised comes back normal", SW_SHOWMINIMIZED, {100, 90, 500, 390}, TRUE, false, true, 100},
        {"stored normal, asked hidden", SW_SHOWNORMAL, {120, 90, 520, 390}, FALSE, false, false, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StorePlacement(c.stored, c.normal);
        HWND hwnd = MakeOnFirstScreen(false);
        RestoreWindowPlacement(kKey, kValue, hwnd, FALSE, c.visible);
        win::test::PumpUntilIdle();
        EXPECT_EQ(IsZoomed(hwnd) != FALSE, c.maximised);
        EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, c.shown);
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        if (c.maximised)
            EXPECT_LE(std::abs(rect.left - WorkArea(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)).left), 8);
        else
            EXPECT_EQ(rect.left, c.left);
        DestroyWindow(hwnd);
        window = nullptr;
    }
    // Nothing stored: shown as it is, or kept hidden.
    HWND shown = MakeOnFirstScreen(false);
    RestoreWindowPlacement(kKey, u"Missing", shown, FALSE, TRUE);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsZoomed(shown));
}
} // namespace

} // namespace restore_window_placement_test
