#include "Common/ui/VisualStyles.h"

#include "UiTestSupport.h"

namespace visual_styles_test {

namespace
{
class TheVisualStylesWrapper : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        UxTheme_ResetForTests();
    }
    void TearDown() override
    {
        unsetenv("LUMIO_CLASSIC_THEME");
        UxTheme_ResetForTests();
        UiTest::TearDown();
    }
};
} // namespace

TEST_F(TheVisualStylesWrapper, givesEveryFallbackWithoutTheLibraryAndDrawsNothing)
{
    setenv("LUMIO_CLASSIC_THEME", "1", 1);
    EXPECT_FALSE(UxTheme_Load());
    CThemeData theme;
    EXPECT_FALSE(theme.Open(nullptr, u"BUTTON"));
    EXPECT_TRUE(theme.IsNull());

    uitest::Canvas canvas(20, 20, RGB(1, 2, 3));
    RECT r{0, 0, 20, 20};
    // Out-arguments keep what they held.
    COLORREF color = 0x123456;
    int number = 77;
    BOOL flag = 5;
    SIZE size{9, 9};
    LOGFONTW font{};
    font.lfHeight = -42;
    WCHAR text[8] = u"keep";
    struct Case
    {
        const char* call;
        HRESULT result;
    } results[] = {
        {"DrawThemeBackground", theme.DrawThemeBackground(canvas.dc, BP_PUSHBUTTON, PBS_NORMAL, &r, nullptr)},
        {"DrawThemeText", theme.DrawThemeText(canvas.dc, 1, 1, u"x", 1, 0, 0, &r)},
        {"GetThemeColor", theme.GetThemeColor(1, 1, 1, &color)},
        {"GetThemeInt", theme.GetThemeInt(1, 1, 1, &number)},
        {"GetThemeBool", theme.GetThemeBool(1, 1, 1, &flag)},
        {"GetThemePartSize", theme.GetThemePartSize(canvas.dc, 1, 1, &r, TS_TRUE, &size)},
        {"GetThemeFont", theme.GetThemeFont(canvas.dc, 1, 1, 1, &font)},
        {"GetThemeString", theme.GetThemeString(1, 1, 1, text, 8)},
        {"GetThemeSysFont", theme.GetThemeSysFont(1, &font)},
        {"SetWindowTheme", UxTheme_SetWindowTheme(nullptr, u"", u"")},
        {"EnableThemeDialogTexture", UxTheme_EnableThemeDialogTexture(nullptr, ETDT_ENABLETAB)},
        {"DrawThemeParentBackground", UxTheme_DrawThemeParentBackground(nullptr, canvas.dc, &r)},
        {"EnableTheming", UxTheme_EnableTheming(TRUE)},
        {"GetCurrentThemeName", UxTheme_GetCurrentThemeName(text, 8, nullptr, 0, nullptr, 0)},
    };
    for (const auto& c : results)
        EXPECT_EQ(c.result, E_FAIL) << c.call;
    EXPECT_TRUE(canvas.AllOf(RGB(1, 2, 3)));
    EXPECT_EQ(color, 0x123456u);
    EXPECT_EQ(number, 77);
    EXPECT_EQ(flag, 5);
    EXPECT_EQ(size.cx, 9);
    EXPECT_EQ(font.lfHeight, -42);
    EXPECT_EQ(std::u16string(text), u"keep");

    EXPECT_FALSE(theme.IsThemeBackgroundPartiallyTransparent(BP_PUSHBUTTON, PBS_NORMAL));
    EXPECT_FALSE(theme.IsThemePartDefined(1, 1));
    EXPECT_FALSE(UxTheme_IsThemeActive());
    EXPECT_FALSE(UxTheme_IsAppThemed());
    EXPECT_FALSE(UxTheme_IsThemeDialogTextureEnabled(nullptr));
    EXPECT_EQ(UxTheme_GetWindowTheme(nullptr), nullptr);
    EXPECT_EQ(UxTheme_GetThemeAppProperties(), 0u);
    EXPECT_EQ(theme.GetThemeSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(theme.GetThemeSysColorBrush(COLOR_WINDOW), nullptr);
    EXPECT_EQ(theme.GetThemeSysSize(0), 0);
    UxTheme_SetThemeAppProperties(STAP_ALLOW_CONTROLS);
    EXPECT_EQ(UxTheme_LookupCountForTests(), 0) << "nothing to look names up in";

    // The library is tried once per process.
    unsetenv("LUMIO_CLASSIC_THEME");
    EXPECT_FALSE(UxTheme_Load());
}

TEST_F(TheVisualStylesWrapper, resolvesEachFunctionOnceAndTakesTheFallbackForWhatTheLibraryLacks)
{
    EXPECT_TRUE(UxTheme_Load());
    EXPECT_TRUE(UxTheme_IsAppThemed());
    EXPECT_EQ(UxTheme_LookupCountForTests(), 1);
    EXPECT_TRUE(UxTheme_IsAppThemed());
    EXPECT_TRUE(UxTheme_IsThemeActive());
    EXPECT_EQ(UxTheme_LookupCountForTests(), 2);

    CThemeData theme(nullptr, u"BUTTON");
    ASSERT_FALSE(theme.IsNull());
    // The library draws no text: the fallback, looked up once.
    RECT r{0, 0, 10, 10};
    uitest::Canvas canvas(10, 10);
    EXPECT_EQ(theme.DrawThemeText(canvas.dc, 1, 1, u"x", 1, 0, 0, &r), E_FAIL);
    const int after = UxTheme_LookupCountForTests();
    EXPECT_EQ(theme.DrawThemeText(canvas.dc, 1, 1, u"x", 1, 0, 0, &r), E_FAIL);
    EXPECT_EQ(UxTheme_LookupCountForTests(), after);
    EXPECT_FALSE(theme.IsThemeBackgroundPartiallyTransparent(BP_PUSHBUTTON, PBS_NORMAL));

    EXPECT_EQ(theme.DrawThemeBackground(canvas.dc, BP_PUSHBUTTON, PBS_NORMAL, &r, nullptr), S_OK);
    EXPECT_EQ(canvas.At(5, 5), GetSysColor(COLOR_BTNFACE));
}

TEST_F(TheVisualStylesWrapper, closesTheHandleItHoldsWhenReplacedAndOnlyThen)
{
    HMODULE lib = win::LoadLayerLibrary(u"UxTheme.dll");
    auto closeDirect = reinterpret_cast<PFN_CloseThemeData>(win::GetLayerProcAddress(lib, "CloseThemeData"));
    {
        CThemeData none;
        none.Close();
        EXPECT_EQ(UxTheme_LookupCountForTests(), 0) << "CloseThemeData is not even looked up";
    }
    CThemeData theme(nullptr, u"BUTTON");
    HTHEME first = theme.GetHandle();
    CThemeData other(nullptr, u"WINDOW");
    HTHEME second = other.GetHandle();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    theme.Attach(second);
    EXPECT_EQ(closeDirect(first), E_HANDLE) << "the first handle was closed by Attach";
    EXPECT_EQ(theme.GetHandle(), second);
    // Reopening closes what is held too.
    theme.Open(nullptr, u"BUTTON");
    EXPECT_EQ(closeDirect(second), E_HANDLE);
    static_cast<void>(other.GetHandle());
    other.Attach(nullptr); // its handle is already closed: the library refuses it quietly
    win::FreeLayerLibrary(lib);
}

} // namespace visual_styles_test
