#include "GdiSupport.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <cstdlib>

namespace theme_test {

namespace
{
using support::Canvas;

struct ThemeLibrary
{
    ThemeLibrary() { module = win::LoadLayerLibrary(u"UxTheme.dll"); }
    ~ThemeLibrary()
    {
        if (module)
            win::FreeLayerLibrary(module);
    }
    template <class F> F Get(const char* name) { return reinterpret_cast<F>(win::GetLayerProcAddress(module, name)); }
    HMODULE module = nullptr;
};

class TheThemeLibrary : public support::WindowTest
{
protected:
    void TearDown() override
    {
        unsetenv("LUMIO_CLASSIC_THEME");
        WindowTest::TearDown();
    }
};
} // namespace

TEST_F(TheThemeLibrary, isFoundByNameInAnyCaseAndExportsOnlyWhatItDraws)
{
    for (const char16_t* name : {u"UxTheme.dll", u"uxtheme.DLL", u"C:\\Windows\\System32\\UXTHEME.DLL"})
    {
        HMODULE m = win::LoadLayerLibrary(name);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(win::FreeLayerLibrary(m));
    }
    EXPECT_EQ(win::LoadLayerLibrary(u"dwmapi.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    ThemeLibrary lib;
    for (const char* present : {"OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeParentBackground",
                                "IsThemeActive", "IsAppThemed"})
        EXPECT_NE(win::GetLayerProcAddress(lib.module, present), nullptr) << present;
    for (const char* absent : {"DrawThemeText", "GetThemeColor", "IsThemeBackgroundPartiallyTransparent",
                               "SetWindowTheme", "EnableThemeDialogTexture"})
    {
        EXPECT_EQ(win::GetLayerProcAddress(lib.module, absent), nullptr) << absent;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    EXPECT_TRUE(lib.Get<PFN_IsThemeActive>("IsThemeActive")());
    EXPECT_TRUE(lib.Get<PFN_IsAppThemed>("IsAppThemed")());
}

TEST_F(TheThemeLibrary, isMissingInTheClassicLookAndCountsItsLoads)
{
    const int before = win::LayerLibraryLoadCount(u"UxTheme.dll");
    {
        ThemeLibrary lib;
        EXPECT_EQ(win::LayerLibraryLoadCount(u"UxTheme.dll"), before + 1);
    }
    EXPECT_EQ(win::LayerLibraryLoadCount(u"UxTheme.dll"), before);
    setenv("LUMIO_CLASSIC_THEME", "1", 1);
    EXPECT_EQ(win::LoadLayerLibrary(u"UxTheme.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    setenv("LUMIO_CLASSIC_THEME", "0", 1);
    ThemeLibrary again;
    EXPECT_NE(again.module, nullptr);
}

TEST_F(TheThemeLibrary, opensTheFirstClassItDrawsAndClosesEachHandleOnce)
{
    ThemeLibrary lib;
    auto open = lib.Get<PFN_OpenThemeData>("OpenThemeData");
    auto close = lib.Get<PFN_CloseThemeData>("CloseThemeData");
    struct Case
    {
        const char16_t* list;
        bool opens;
    } cases[] = {{u"BUTTON", true}, {u"Window", true}, {u"SCROLLBAR;  button ", true}, {u"EDIT;LISTVIEW", false},
                 {u"", false}};
    for (const auto& c : cases)
    {
        HTHEME t = open(nullptr, c.list);
        EXPECT_EQ(t != nullptr, c.opens) << static_cast<int>(std::u16string(c.list).size());
        if (t)
        {
            EXPECT_EQ(close(t), S_OK);
            EXPECT_EQ(close(t), E_HANDLE);
        }
    }
}

TEST_F(TheThemeLibrary, drawsFlatPushButtonsAndCloseButtonsPerState)
{
    ThemeLibrary lib;
    auto open = lib.Get<PFN_OpenThemeData>("OpenThemeData");
    auto draw = lib.Get<PFN_DrawThemeBackground>("DrawThemeBackground");
    HTHEME button = open(nullptr, u"BUTTON");
    HTHEME window = open(nullptr, u"WINDOW");
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    std::vector<COLORREF> centres;
    for (int state : {PBS_NORMAL, PBS_HOT, PBS_PRESSED, PBS_DISABLED, PBS_DEFAULTED})
    {
        Canvas c(40, 20, RGB(1, 2, 3));
        RECT r{5, 5, 35, 15};
        ASSERT_EQ(draw(button, c.dc, BP_PUSHBUTTON, state, &r, nullptr), S_OK);
        EXPECT_EQ(c.Ink(RGB(1, 2, 3)).left, 5);
        EXPECT_EQ(c.Ink(RGB(1, 2, 3)).right, 35);
        EXPECT_NE(c.At(5, 5), c.At(20, 10)) << "a frame around the face";
        centres.push_back(c.At(20, 10));
    }
    EXPECT_EQ(centres[0], face);
    EXPECT_NE(centres[1], face);
    EXPECT_NE(centres[2], centres[1]);

    Canvas hot(20, 20), normal(20, 20);
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(draw(window, hot.dc, WP_CLOSEBUTTON, CBS_HOT, &r, nullptr), S_OK);
    EXPECT_EQ(draw(window, normal.dc, WP_CLOSEBUTTON, CBS_NORMAL, &r, nullptr), S_OK);
    EXPECT_EQ(hot.At(1, 1), RGB(0xE8, 0x11, 0x23));
    EXPECT_EQ(normal.At(1, 1), face);
    EXPECT_EQ(hot.At(10, 10), RGB(255, 255, 255)) << "the cross crosses in the middle";

    // A clip keeps the drawing inside it; parts the library lacks are refused.
    Canvas clipped(40, 20, RGB(1, 2, 3));
    RECT whole{0, 0, 40, 20}, clip{10, 0, 20, 20};
    EXPECT_EQ(draw(button, clipped.dc, BP_PUSHBUTTON, PBS_NORMAL, &whole, &clip), S_OK);
    EXPECT_EQ(clipped.Ink(RGB(1, 2, 3)).left, 10);
    EXPECT_EQ(clipped.Ink(RGB(1, 2, 3)).right, 20);
    EXPECT_EQ(draw(button, clipped.dc, 7, 1, &whole, nullptr), E_INVALIDARG);
    EXPECT_EQ(draw(nullptr, clipped.dc, BP_PUSHBUTTON, 1, &whole, nullptr), E_HANDLE);
}

TEST_F(TheThemeLibrary, letsTheParentPaintBehindAChild)
{
    ThemeLibrary lib;
    auto parentBackground = lib.Get<PFN_DrawThemeParentBackground>("DrawThemeParentBackground");
    HWND parent = MakeControlParent(100, 100, 120, 80);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 30, 20, 40, 30, parent);
    // The parent paints a vertical split at its x = 50 on WM_PRINTCLIENT.
    support::Reactions().push_back([parent](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
        if (h != parent || msg != WM_PRINTCLIENT)
            return false;
        EXPECT_EQ(l & PRF_CLIENT, PRF_CLIENT);
        HDC dc = reinterpret_cast<HDC>(w);
        RECT left{0, 0, 50, 80}, right{50, 0, 120, 80};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        result = 0;
        return true;
    });
    Canvas c(40, 30, RGB(0, 255, 0));
    RECT upper{0, 0, 40, 10};
    ASSERT_EQ(parentBackground(child, c.dc, &upper), S_OK);
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(19, 5), RGB(255, 0, 0));
    EXPECT_EQ(c.At(20, 5), RGB(0, 0, 255)) << "child x 20 is parent x 50";
    EXPECT_EQ(c.At(20, 15), RGB(0, 255, 0)) << "below the rectangle nothing changes";
    EXPECT_EQ(parentBackground(parent, c.dc, nullptr), E_FAIL) << "a top-level window has no parent";
}

} // namespace theme_test
