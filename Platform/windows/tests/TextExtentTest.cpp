#include "GdiSupport.h"

#include "Platform/windows/SystemMetrics.h"

namespace text_extent_test {

namespace
{
class TabbedText : public support::WindowTest
{
};
} // namespace

TEST_F(TabbedText, advancesTabsToTheStopsItIsGiven)
{
    support::Canvas c(10, 10);
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    auto width = [&](const char16_t* s) {
        SIZE size{};
        GetTextExtentPoint32W(c.dc, s, static_cast<int>(std::u16string(s).size()), &size);
        return static_cast<int>(size.cx);
    };
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    const int ab = width(u"ab"), cd = width(u"cd");
    const INT every40[] = {40};
    const INT stops[] = {30, 100};
    struct Case
    {
        const char16_t* text;
        int positions;
        const INT* tabs;
        int expected;
    } cases[] = {
        {u"ab", 0, nullptr, ab},
        {u"ab\tcd", 1, every40, 40 + cd},
        {u"ab\t\tcd", 1, every40, 80 + cd},
        {u"ab\tcd", 2, stops, 30 + cd},
        {u"ab\t\t\tcd", 2, stops, 100 + width(u" ") + cd},
        {u"ab\tcd", 0, nullptr, 8 * tm.tmAveCharWidth + cd},
    };
    for (const auto& k : cases)
    {
        DWORD extent = GetTabbedTextExtentW(c.dc, k.text, -1, k.positions, k.tabs);
        EXPECT_EQ(static_cast<int>(LOWORD(extent)), k.expected) << k.positions;
        EXPECT_EQ(static_cast<int>(HIWORD(extent)), tm.tmHeight);
    }
    EXPECT_EQ(GetTabbedTextExtentW(nullptr, u"ab", 2, 0, nullptr), 0u);
}

TEST_F(TabbedText, screenDpiComesFromQtUnlessATestSetsIt)
{
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96) << "offscreen";
    win::test::SetLogicalDpi(120);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    win::test::SetLogicalDpi(0);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, screen);
}

TEST_F(TabbedText, aListBoxKeepsTheHorizontalExtentItIsGiven)
{
    HWND parent = MakeControlParent(10, 10, 100, 100);
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 80, parent, nullptr, nullptr,
                                nullptr);
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 0);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 240, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 240);
    DestroyWindow(list);
}

TEST_F(TabbedText, justificationWidensTheSpacesOfMeasuredAndWrittenText)
{
    support::Canvas c(200, 30);
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    auto width = [&](const char16_t* s) {
        SIZE size{};
        GetTextExtentPoint32W(c.dc, s, static_cast<int>(std::u16string(s).size()), &size);
        return static_cast<int>(size.cx);
    };
    const int plain3 = width(u"a b c"), plain2 = width(u"a b"), word = width(u"abc"), plain4 = width(u"a b c d");
    // 11 pixels over 2 spaces: shares 5 and 6, a string starting again from the first.
    ASSERT_TRUE(SetTextJustification(c.dc, 11, 2));
    EXPECT_EQ(width(u"a b c"), plain3 + 11);
    EXPECT_EQ(width(u"a b"), plain2 + 5);
    EXPECT_EQ(width(u"abc"), word) << "no spaces, no extra";
    EXPECT_EQ(width(u"a b c d"), plain4 + 11) << "spaces past the count get nothing";

    // Written text ends where the measure says: the last letter moves right by the extra.
    SetBkMode(c.dc, TRANSPARENT);
    TextOutW(c.dc, 0, 0, u"a b c", 5);
    SetTextJustification(c.dc, 0, 0);
    EXPECT_EQ(width(u"a b c"), plain3) << "reset";
    int right = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (GetRValue(c.At(x, y)) < 128)
                right = std::max(right, x + 1);
    EXPECT_GT(right, plain3 + 5);
    EXPECT_LE(right, plain3 + 11);
    EXPECT_FALSE(SetTextJustification(nullptr, 1, 1));
}

} // namespace text_extent_test
