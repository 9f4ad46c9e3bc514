#include "Common/foundation/WindowPlacementState.h"

#include "Platform/win32/Profile.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace window_placement_state_test {

namespace
{
const WCHAR* kKey = u"Software\\Vor Systems\\Lumio\\Frames";
const WCHAR* kValue = u"Main";

class StoredPlacement : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        win::test::InitGui();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"PlacementStateTest";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(atom, 0);
        file = win32::Utf8ToUtf16(dir + "/frames.ini");
    }
    void TearDown() override
    {
        for (HWND h : windows)
            DestroyWindow(h);
        FreshRegistry::TearDown();
    }
    HWND Make(int x, int y, int cx, int cy, DWORD visible = WS_VISIBLE)
    {
        HWND h = CreateWindowExW(0, u"PlacementStateTest", u"", WS_POPUP | visible, x, y, cx, cy, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        windows.push_back(h);
        return h;
    }
    std::vector<BYTE> StoredBytes(DWORD* type = nullptr)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {};
        std::vector<BYTE> data(256);
        DWORD size = static_cast<DWORD>(data.size());
        DWORD t = 0;
        LSTATUS status = RegQueryValueExW(key, kValue, nullptr, &t, data.data(), &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return {};
        if (type)
            *type = t;
        data.resize(size);
        return data;
    }
    void Store(const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, kValue, 0, REG_BINARY, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    std::string IniText()
    {
        std::ifstream in(dir + "/frames.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<HWND> windows;
    std::u16string file;
};

RECT WindowRectOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}
} // namespace

TEST_F(StoredPlacement, isTheWholeRecordWrittenAsBinary)
{
    HWND w = Make(15, 25, 320, 240);
    ASSERT_TRUE(SaveWindowPlacement(kKey, kValue, w));
    DWORD type = 0;
    std::vector<BYTE> bytes = StoredBytes(&type);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(type, REG_BINARY);
    WINDOWPLACEMENT wp{};
    std::memcpy(&wp, bytes.data(), sizeof wp);
    EXPECT_EQ(wp.length, 44u);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition.left, 15);
    EXPECT_EQ(wp.rcNormalPosition.top, 25);
    EXPECT_EQ(wp.rcNormalPosition.right, 335);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 265);
}

TEST_F(StoredPlacement, minimisedWindowComesBackInTheStateItWasMinimisedFrom)
{
    struct Case
    {
        bool maximisedFirst;
        int expectedCmd;
        bool zoomed;
    };
    for (Case c : {Case{true, SW_SHOWMAXIMIZED, true}, Case{false, SW_SHOWNORMAL, false}})
    {
        HWND saved = Make(30, 40, 200, 100);
        if (c.maximisedFirst)
            ShowWindow(saved, SW_SHOWMAXIMIZED);
        ShowWindow(saved, SW_MINIMIZE);
        ASSERT_TRUE(SaveWindowPlacement(kKey, kValue, saved));

        HWND restored = Make(0, 0, 10, 10, 0);
        EXPECT_EQ(ApplyStoredWindowPlacement(kKey, kValue, restored, SW_SHOWDEFAULT), c.expectedCmd)
            << c.maximisedFirst;
        EXPECT_EQ(IsZoomed(restored) != FALSE, c.zoomed) << c.maximisedFirst;
        EXPECT_FALSE(IsIconic(restored));
        EXPECT_TRUE(IsWindowVisible(restored));
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        ASSERT_TRUE(GetWindowPlacement(restored, &wp));
        EXPECT_EQ(wp.rcNormalPosition.left, 30);
        EXPECT_EQ(wp.rcNormalPosition.bottom, 140);
    }
}

TEST_F(StoredPlacement, givenShowCommandReplacesTheStoredState)
{
    HWND saved = Make(30, 40, 200, 100);
    ShowWindow(saved, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(SaveWindowPlacement(kKey, kValue, saved));
    HWND restored = Make(0, 0, 10, 10, 0);
    EXPECT_EQ(ApplyStoredWindowPlacement(kKey, kValue, restored, SW_SHOWNORMAL), SW_SHOWNORMAL);
    EXPECT_FALSE(IsZoomed(restored));
    RECT r = WindowRectOf(restored);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right, 230);
}

TEST_F(StoredPlacement, hiddenMaximisedWindowGetsTheWorkAreaAndStaysHidden)
{
    HWND saved = Make(30, 40, 200, 100);
    ShowWindow(saved, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(SaveWindowPlacement(kKey, kValue, saved));
    HWND restored = Make(0, 0, 10, 10, 0);
    EXPECT_EQ(ApplyStoredWindowPlacement(kKey, kValue, restored, SW_HIDE), SW_SHOWMAXIMIZED);
    EXPECT_FALSE(IsWindowVisible(restored));
    EXPECT_TRUE(GetWindowLongW(restored, GWL_STYLE) & WS_MAXIMIZE);
    RECT r = WindowRectOf(restored);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYFULLSCREEN));
    // The normal rectangle is still the stored one.
    ShowWindow(restored, SW_RESTORE);
    r = WindowRectOf(restored);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 140);
}

TEST_F(StoredPlacement, missingOrMalformedValueShowsWithTheGivenCommand)
{
    HWND missing = Make(5, 6, 50, 60, 0);
    EXPECT_EQ(ApplyStoredWindowPlacement(kKey, kValue, missing, SW_SHOWMAXIMIZED), SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsWindowVisible(missing));
    EXPECT_TRUE(IsZoomed(missing));

    // A value of the wrong size is not a placement.
    BYTE shortValue[20]{};
    Store(shortValue, sizeof shortValue);
    HWND plain = Make(5, 6, 50, 60, 0);
    EXPECT_EQ(RestoreWindowPlacementPlain(kKey, kValue, plain, SW_SHOWNORMAL), SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(plain));
    EXPECT_EQ(WindowRectOf(plain).left, 5);
}

TEST_F(StoredPlacement, plainRestoreTurnsMinimisedIntoNormalAndCanStayHidden)
{
    HWND saved = Make(30, 40, 200, 100);
    ShowWindow(saved, SW_SHOWMAXIMIZED);
    ShowWindow(saved, SW_MINIMIZE);
    ASSERT_TRUE(SaveWindowPlacement(kKey, kValue, saved));

    HWND shown = Make(0, 0, 10, 10, 0);
    EXPECT_EQ(RestoreWindowPlacementPlain(kKey, kValue, shown, SW_SHOWDEFAULT), SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsIconic(shown));
    EXPECT_FALSE(IsZoomed(shown));
    EXPECT_EQ(WindowRectOf(shown).left, 30);

    HWND hidden = Make(0, 0, 10, 10, 0);
    EXPECT_EQ(RestoreWindowPlacementPlain(kKey, kValue, hidden, SW_HIDE), SW_SHOWNORMAL);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(WindowRectOf(hidden).right, 230);
}

TEST_F(StoredPlacement, iniLineHoldsTenNumbersAndRestoresTheWindow)
{
    HWND saved = Make(30, 40, 200, 100);
    ShowWindow(saved, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(SaveWindowPlacementToIni(saved, u"Main", file.c_str()));
    EXPECT_NE(IniText().find("[Window]"), std::string::npos);
    EXPECT_NE(IniText().find("Main=0 3 -1 -1 -1 -1 30 40 230 140"), std::string::npos) << IniText();

    HWND restored = Make(0, 0, 10, 10, 0);
    EXPECT_EQ(RestoreWindowPlacementFromIni(u"Main", file.c_str(), restored, SW_SHOWDEFAULT), SW_SHOWDEFAULT);
    EXPECT_TRUE(IsZoomed(restored));
    ShowWindow(restored, SW_RESTORE);
    RECT r = WindowRectOf(restored);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 230);
    EXPECT_EQ(r.bottom, 140);
}

TEST_F(StoredPlacement, iniRestoreSkipsTheStoredMinimisedPosition)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"Window", u"Main", u"1 2 77 88 -1 -1 10 20 110 70", file.c_str()));
    HWND restored = Make(0, 0, 10, 10, 0);
    EXPECT_EQ(RestoreWindowPlacementFromIni(u"Main", file.c_str(), restored, SW_SHOWNORMAL), SW_SHOWNORMAL);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(restored, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.ptMinPosition.x, -1);
    EXPECT_EQ(wp.ptMinPosition.y, -1);
    RECT r = WindowRectOf(restored);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 70);

    HWND none = Make(3, 4, 10, 10, 0);
    EXPECT_EQ(RestoreWindowPlacementFromIni(u"Other", file.c_str(), none, SW_SHOWMINIMIZED), SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(none));
    EXPECT_TRUE(IsWindowVisible(none));
}

} // namespace window_placement_state_test
