// The HTML-subset renderer: markup reading, style tags, the style sheet and
// its value and colour syntax, lines (breaks, tabs, wrapping, justification,
// rules), tables (spans, spreading, borders), the disabled look and links,
// measured and drawn on canvases.
#include "Common/ui/PPHtmlDrawer.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "UiTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <string>
#include <vector>

namespace pp_html_drawer_test {

namespace
{
using Html = CPPHtmlDrawer;
const COLORREF White = RGB(255, 255, 255);

// The styles the measure pass lays each plain text out in.
struct Observed
{
    std::vector<std::pair<std::u16string, Html::HtmlStyle>> runs;
    void Attach(Html& html)
    {
        html.SetTextObserver([this](const std::u16string& text, const Html::HtmlStyle& style) {
            runs.emplace_back(text, style);
        });
    }
    const Html::HtmlStyle& Of(const std::u16string& text) const
    {
        for (const auto& [t, s] : runs)
            if (t == text)
                return s;
        ADD_FAILURE() << "no run " << std::string(text.begin(), text.end());
        static Html::HtmlStyle none;
        return none;
    }
};

// The width of a text in a font of the given height and weight, as the
// renderer selects it.
int ExtentOf(HDC dc, const std::u16string& text, int height, int weight = FW_NORMAL)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::copy_n(u"Verdana", 8, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    return size.cx;
}

int LineHeightOf(HDC dc, int height)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    std::copy_n(u"Verdana", 8, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    return tm.tmHeight;
}

SIZE Measure(Html& html, HDC dc, const std::u16string& markup)
{
    SIZE size{-1, -1};
    html.MeasureHtml(dc, markup.c_str(), &size);
    return size;
}

// The body font of the default style sheet: 10 points at the screen's DPI.
int BodyHeight(HDC dc) { return 10 * GetDeviceCaps(dc, LOGPIXELSY) / 72; }

win::test::Image ImageOf(const uitest::Canvas& canvas)
{
    win::test::Image img;
    img.width = canvas.w;
    img.height = canvas.h;
    img.argb.resize(static_cast<std::size_t>(canvas.w) * canvas.h);
    const DWORD* px = static_cast<const DWORD*>(canvas.bits);
    for (std::size_t i = 0; i < img.argb.size(); ++i)
        img.argb[i] = px[i] | 0xFF000000u;
    return img;
}

// Records the hover and command messages a drawer sends.
struct Sent
{
    UINT msg;
    WPARAM wParam;
    std::u16string text; // the command's target, read during the call
};
std::vector<Sent> sent;
constexpr UINT kHoverMessage = WM_APP + 1, kCommandMessage = WM_APP + 2;
LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kHoverMessage)
        sent.push_back(Sent{msg, wParam, {}});
    else if (msg == kCommandMessage)
        sent.push_back(Sent{msg, wParam, reinterpret_cast<const char16_t*>(wParam)});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class HtmlDrawer : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = RecorderProc;
            wc.lpszClassName = u"TestHtmlRecorder";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        recorder = CreateWindowExW(0, u"TestHtmlRecorder", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        sent.clear();
        oldOpener = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        win::SetDesktopOpener(oldOpener);
        DestroyWindow(recorder);
        UiTest::TearDown();
    }
    HWND recorder = nullptr;
    win::DesktopOpener oldOpener;
    std::vector<std::u16string> opened;
};
} // namespace

TEST_F(HtmlDrawer, markupEscapesEntitiesAndUnknownTags)
{
    uitest::Canvas canvas(400, 60);
    Html html;
    const int body = BodyHeight(canvas.dc);
    const int expected = ExtentOf(canvas.dc, u"a<b", body) + 1;
    // "<<", the entity and "&amp;" before "lt;" all draw one "<".
    for (const std::u16string markup : {u"a<<b", u"a&lt;b", u"a&amp;lt;b"})
        EXPECT_EQ(Measure(html, canvas.dc, markup).cx, expected) << std::string(markup.begin(), markup.end());
    EXPECT_EQ(Measure(html, canvas.dc, u"x&copy;&trade;").cx, ExtentOf(canvas.dc, u"x\u00A9\u2122", body) + 1);

    Observed seen;
    seen.Attach(html);
    Measure(html, canvas.dc, u"<B>caps</B><b>bold</b><unknown>plain");
    EXPECT_EQ(seen.Of(u"caps").weight, FW_NORMAL) << "tag names are found only in lower case";
    EXPECT_EQ(seen.Of(u"bold").weight, 800);
    EXPECT_EQ(seen.Of(u"plain").weight, FW_NORMAL);

    // Empty markup and markup without text give no size.
    EXPECT_EQ(Measure(html, canvas.dc, u"").cx, 0);
    const SIZE empty = Measure(html, canvas.dc, u"<b></b>");
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, 0);
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, 400, 60});
    EXPECT_TRUE(canvas.AllOf(White)) << "nothing to draw";
}

TEST_F(HtmlDrawer, styleTagsNestAndOverlapByTheStack)
{
    uitest::Canvas canvas(200, 40);
    Html html;
    Observed seen;
    seen.Attach(html);
    Measure(html, canvas.dc, u"<b>one<b>two</b>back</b>none");
    EXPECT_EQ(seen.Of(u"one").weight, 800);
    EXPECT_EQ(seen.Of(u"two").weight, 900) << "800 doubled, capped at 900";
    EXPECT_EQ(seen.Of(u"back").weight, 800);
    EXPECT_EQ(seen.Of(u"none").weight, FW_NORMAL);

    seen.runs.clear();
    Measure(html, canvas.dc, u"<b>B<i>BI</b>still</i>after</b>end");
    EXPECT_TRUE(seen.Of(u"still").italic);
    EXPECT_EQ(seen.Of(u"still").weight, 800) << "a closing tag that is not innermost changes nothing";
    EXPECT_FALSE(seen.Of(u"after").italic);
    EXPECT_EQ(seen.Of(u"after").weight, 800);
    EXPECT_EQ(seen.Of(u"end").weight, FW_NORMAL);

    seen.runs.clear();
    Measure(html, canvas.dc,
            u"<font style=biu>on</font><font style=b-i>bnoti</font><font weight=lighter>thin</font>"
            u"<font weight=600>six</font><font weight=heavy>word</font><font face=Courier>mono</font>");
    EXPECT_EQ(seen.Of(u"on").weight, FW_BOLD);
    EXPECT_TRUE(seen.Of(u"on").italic);
    EXPECT_TRUE(seen.Of(u"on").underline);
    EXPECT_FALSE(seen.Of(u"bnoti").italic);
    EXPECT_EQ(seen.Of(u"thin").weight, FW_THIN);
    EXPECT_EQ(seen.Of(u"six").weight, 600);
    EXPECT_EQ(seen.Of(u"word").weight, 0) << "a word that is not listed";
    EXPECT_EQ(seen.Of(u"mono").face, u"Courier");
}

TEST_F(HtmlDrawer, fontSizesAndColoursFollowTheValueSyntax)
{
    uitest::Canvas canvas(200, 40);
    Html html;
    html.SetStyleSheet(u"body {color:black}"); // the reset height 16 stays
    Observed seen;
    seen.Attach(html);
    Measure(html, canvas.dc,
            u"<font size=3>named</font><font size=3px>pixels</font><font size=150%>half</font>"
            u"<font color=#ff0000>hex</font><font color=#f00>short</font><font color=255>number</font>"
            u"<font color=red>name</font><font color=RED>caps</font>");
    EXPECT_EQ(seen.Of(u"named").height, 12);
    EXPECT_EQ(seen.Of(u"pixels").height, 3);
    EXPECT_EQ(seen.Of(u"half").height, 24);
    EXPECT_EQ(seen.Of(u"hex").text, RGB(255, 0, 0));
    EXPECT_EQ(seen.Of(u"short").text, RGB(0, 0, 0)) << "three digits keep the colour";
    EXPECT_EQ(seen.Of(u"number").text, RGB(255, 0, 0));
    EXPECT_EQ(seen.Of(u"name").text, RGB(255, 0, 0));
    EXPECT_EQ(seen.Of(u"caps").text, RGB(0, 0, 0)) << "attribute colour names are found only as stored";

    // The value syntax.
    EXPECT_EQ(html.GetLengthUnit(u"010", 5), 8);
    EXPECT_EQ(html.GetLengthUnit(u"0x10", 5), 16);
    EXPECT_EQ(html.GetLengthUnit(u"", 5), 5);
    EXPECT_EQ(html.GetLengthUnit(u"-7px", 5), 7);
    EXPECT_EQ(html.GetLengthUnit(u"10pt", 0), 10 * GetDeviceCaps(canvas.dc, LOGPIXELSY) / 72);
    EXPECT_EQ(html.GetLengthUnit(u"1in", 0), GetDeviceCaps(canvas.dc, LOGPIXELSY));
    EXPECT_EQ(html.GetLengthUnit(u"7", 0, true), 36);
    EXPECT_EQ(html.GetLengthUnit(u"7", 0, false), 7);
    EXPECT_EQ(html.GetStyleColor(u"#336699", 0), RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(html.GetStyleColor(u"nosuchcolour", RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(html.GetColorByName(u"darkseagreen", 0), RGB(143, 188, 139));
    EXPECT_EQ(html.GetColorByName(u"lightgrey", 0), RGB(211, 211, 211));
    EXPECT_EQ(html.GetColorByName(u"lightgray", RGB(1, 1, 1)), RGB(1, 1, 1)) << "the alternative spelling is not listed";
    EXPECT_EQ(html.GetColorByName(u"buttonface", 0), GetSysColor(COLOR_BTNFACE));
}

TEST_F(HtmlDrawer, styleSheetRulesAndProperties)
{
    Html html;
    html.SetStyleSheet(u"h1 {color:red}\r\nh1 {color:BLUE; font-size:10pt}\r\n.note {font-weight:600}\r\nx");
    ASSERT_NE(html.GetStyleRule(u"H1"), nullptr);
    EXPECT_EQ(*html.GetStyleRule(u"h1"), u"color:BLUE; font-size:10pt") << "the second rule replaces the first";
    EXPECT_EQ(html.GetStyleRule(u"body"), nullptr) << "a new sheet replaces the default rules";
    Html::HtmlStyle style;
    html.ApplyRule(u"h1", style);
    EXPECT_EQ(style.text, RGB(0, 0, 255)) << "properties are lower-cased before they are read";
    uitest::Canvas canvas(10, 10);
    EXPECT_EQ(style.height, 10 * GetDeviceCaps(nullptr, LOGPIXELSY) / 72);

    struct Case
    {
        const char16_t* properties;
        int startWidth;
        int weight, borderWidth, borderStyle;
    } cases[] = {
        {u"font-weight:600", 0, 600, 0, Html::kBorderNone},
        {u"font-weight:extra", 0, 0, 0, Html::kBorderNone},
        {u"border-width:thin", 4, 400, 3, Html::kBorderSolid},
        {u"border-width:thin", 0, 400, 0, Html::kBorderNone},
        {u"border-width:thick", 4, 400, 5, Html::kBorderSolid},
        {u"border-style:dashed", 0, 400, 1, Html::kBorderDashed},
        {u"border-style:wavy", 0, 400, 0, Html::kBorderNone},
    };
    for (const auto& c : cases)
    {
        Html::HtmlStyle s;
        s.borderWidth = c.startWidth;
        html.ApplyProperties(c.properties, s);
        const std::u16string p = c.properties;
        EXPECT_EQ(s.weight, c.weight) << std::string(p.begin(), p.end());
        EXPECT_EQ(s.borderWidth, c.borderWidth) << std::string(p.begin(), p.end());
        EXPECT_EQ(s.borderStyle, c.borderStyle) << std::string(p.begin(), p.end());
    }
    Html::HtmlStyle s;
    html.ApplyProperties(u"text-decoration: underline, overline; text-align:center; margin:7; padding:3; "
                         u"vertical-align:middle; font-family:\"Courier New\"; background-color:#010203",
                         s);
    EXPECT_TRUE(s.underline);
    EXPECT_TRUE(s.overline);
    EXPECT_EQ(s.hAlign, Html::kAlignCenter);
    EXPECT_EQ(s.padding, 7);
    EXPECT_EQ(s.spacing, 3);
    EXPECT_EQ(s.vAlign, Html::kVAlignMiddle);
    EXPECT_EQ(s.face, u"courier new");
    EXPECT_EQ(s.bkMode, OPAQUE);
    EXPECT_EQ(s.background, RGB(1, 2, 3));

    html.LoadDefaultStyleSheet();
    ASSERT_NE(html.GetStyleRule(u"a:hover"), nullptr);
    EXPECT_NE(html.GetStyleSheet().find(u"body {font-size: 10pt; color:black; font-family:"), std::u16string::npos);
}

TEST_F(HtmlDrawer, breaksTabsAndControlCharacters)
{
    uitest::Canvas canvas(400, 200);
    Html html;
    const int body = BodyHeight(canvas.dc);
    const int line = LineHeightOf(canvas.dc, body);
    EXPECT_EQ(Measure(html, canvas.dc, u"a").cy, line + 1);
    EXPECT_EQ(Measure(html, canvas.dc, u"a<br=3>b").cy, 4 * line + 1) << "three breaks, then the line of b";
    EXPECT_EQ(Measure(html, canvas.dc, u"a<br 3>b").cy, 2 * line + 1) << "a count after a space is not read";
    EXPECT_EQ(Measure(html, canvas.dc, u"a<br=0>b").cy, 2 * line + 1) << "a count of 0 counts as 1";
    EXPECT_EQ(Measure(html, canvas.dc, u"a\nb").cy, 2 * line + 1);
    EXPECT_EQ(Measure(html, canvas.dc, u"a\r\nb").cy, 2 * line + 1);

    // Tabs go to the next multiple of the tab width, then whole widths.
    html.SetTabWidth(50);
    const int a = ExtentOf(canvas.dc, u"a", body);
    EXPECT_EQ(Measure(html, canvas.dc, u"a<t>b").cx, 50 + a + 1);
    EXPECT_EQ(Measure(html, canvas.dc, u"a<t=2>b").cx, 100 + a + 1);
    EXPECT_EQ(Measure(html, canvas.dc, u"<t=0>b").cx, 50 + a + 1 - a + ExtentOf(canvas.dc, u"b", body));
    EXPECT_EQ(Measure(html, canvas.dc, u"a\tb").cx, 50 + ExtentOf(canvas.dc, u"b", body) + 1);

    html.SetConvertControlChars(false);
    const SIZE flat = Measure(html, canvas.dc, u"a\nb\tc");
    EXPECT_EQ(flat.cy, line + 1);
    EXPECT_EQ(flat.cx, ExtentOf(canvas.dc, u"abc", body) + 1);
}

TEST_F(HtmlDrawer, wrappingBreaksAfterBreakCharactersAndCutsLongWords)
{
    uitest::Canvas canvas(400, 300);
    Html html;
    const int body = BodyHeight(canvas.dc);
    const int limit = ExtentOf(canvas.dc, u"alpha beta", body) + 2;
    html.SetMaxWidth(limit);
    Measure(html, canvas.dc, u"alpha beta gamma");
    ASSERT_EQ(html.GetLines().size(), 2u);
    EXPECT_EQ(html.GetLines()[0].width, ExtentOf(canvas.dc, u"alpha beta", body));
    EXPECT_TRUE(html.GetLines()[0].wrapped);
    EXPECT_FALSE(html.GetLines()[1].wrapped);

    html.SetMaxWidth(ExtentOf(canvas.dc, u"mmmmm", body));
    const SIZE cut = Measure(html, canvas.dc, u"mmmmmmmmmmmm");
    ASSERT_EQ(html.GetLines().size(), 3u) << "a word wider than an empty line is cut by characters";
    EXPECT_EQ(html.GetLines()[0].width, ExtentOf(canvas.dc, u"mmmmm", body));
    EXPECT_EQ(html.GetLines()[2].width, ExtentOf(canvas.dc, u"mm", body));
    EXPECT_LE(cut.cx, ExtentOf(canvas.dc, u"mmmmm", body) + 1);

    // A break character that fits ends the piece; the rest starts the next line.
    html.SetMaxWidth(ExtentOf(canvas.dc, u"one-two-thr", body));
    Measure(html, canvas.dc, u"one-two-three");
    ASSERT_EQ(html.GetLines().size(), 2u);
    EXPECT_EQ(html.GetLines()[0].width, ExtentOf(canvas.dc, u"one-two-", body));
}

TEST_F(HtmlDrawer, justifiedLinesStretchExceptTheLastAndBrokenOnes)
{
    uitest::Canvas canvas(260, 160);
    Html html;
    html.SetMaxWidth(240);
    const std::u16string markup = u"<justify>The quick brown fox jumps over the lazy dog and keeps running "
                                  u"far away from the farm, past the river and the old mill, until the sun "
                                  u"sets behind the hills<br>short line</justify>";
    SIZE size{};
    html.MeasureHtml(canvas.dc, markup.c_str(), &size);
    const RECT block{10, 10, 250, 10 + size.cy};
    html.DrawMeasuredHtml(canvas.dc, block);
    const auto img = ImageOf(canvas);
    win::test::SavePng(img, uitest::PngPath("html-justified"));

    const auto& lines = html.GetLines();
    ASSERT_GE(lines.size(), 3u);
    int y = block.top;
    int stretched = 0;
    for (const auto& l : lines)
    {
        win::test::Image band;
        band.width = img.width;
        band.height = l.ascent;
        band.argb.assign(img.argb.begin() + static_cast<std::ptrdiff_t>(y) * img.width,
                         img.argb.begin() + static_cast<std::ptrdiff_t>(y + l.ascent) * img.width);
        const RECT ink = uitest::DarkInkOf(band, 160);
        if (l.wrapped)
        {
            EXPECT_GE(ink.right, block.right - 2) << "a wrapped justified line reaches the right edge";
            ++stretched;
        }
        else
            EXPECT_LT(ink.right, block.right - 20) << "the last line and a broken one are not stretched";
        y += l.ascent;
    }
    EXPECT_GE(stretched, 2);
}

TEST_F(HtmlDrawer, rulesAddTheirPercentageToTheBlockWidth)
{
    uitest::Canvas canvas(300, 80);
    Html html;
    const int body = BodyHeight(canvas.dc);
    const int wide = ExtentOf(canvas.dc, u"a much wider line of text", body);
    const int narrow = ExtentOf(canvas.dc, u"ab", body);
    // The rule counts one pixel, then half of the width found before.
    const SIZE size = Measure(html, canvas.dc, u"a much wider line of text<br>ab<hr width=50%>");
    EXPECT_EQ(size.cx, std::max(wide, narrow + 1 + wide / 2) + 1);

    const SIZE fixed = Measure(html, canvas.dc, u"<hr width=40 size=3 color=#0000ff>");
    EXPECT_EQ(fixed.cx, 41);
    EXPECT_EQ(fixed.cy, 3 + 8 + 1);
    uitest::Canvas strip(60, 20);
    html.DrawMeasuredHtml(strip.dc, RECT{0, 0, 60, fixed.cy});
    const RECT line = uitest::InkOf(ImageOf(strip), RGB(0, 0, 255));
    EXPECT_EQ(line.right - line.left, 40);
    EXPECT_EQ(line.bottom - line.top, 3);
}

TEST_F(HtmlDrawer, tableSpansShareTheirShortfall)
{
    uitest::Canvas canvas(300, 200);
    Html html;
    // Two 10-pixel cells (outer 14 with the padding of 2), then one spanning
    // both that is 5 wider than their sum: 2 to the first column, 3 to the last.
    Measure(html, canvas.dc,
            u"<table><tr><td width=10></td><td width=10></td></tr>"
            u"<tr><td colspan=2 width=29></td></tr></table>");
    ASSERT_EQ(html.GetTableLayouts().size(), 1u);
    EXPECT_EQ(html.GetTableLayouts()[0].columnWidths, (std::vector<int>{16, 17}));

    // Rows: two of 14, a cell spanning both 5 short: 3 to the first, 2 to the second.
    Measure(html, canvas.dc,
            u"<table><tr><td height=10></td><td rowspan=2 height=29></td></tr>"
            u"<tr><td height=10></td></tr></table>");
    EXPECT_EQ(html.GetTableLayouts()[0].rowHeights, (std::vector<int>{17, 16}));

    // A span past the grid's edge is cut there.
    Measure(html, canvas.dc, u"<table><tr><td rowspan=5 colspan=4>a</td><td>b</td></tr><tr><td>c</td></tr></table>");
    const auto& layout = html.GetTableLayouts()[0];
    ASSERT_EQ(layout.cells.size(), 2u);
    ASSERT_EQ(layout.cells[0].size(), 5u);
    EXPECT_EQ(layout.cells[0][0].rowSpan, 2);
    EXPECT_EQ(layout.cells[0][0].colSpan, 4) << "four of the five columns";
    EXPECT_EQ(layout.cells[1][0].colSpan, -1);
    SIZE size{};
    html.MeasureHtml(canvas.dc, u"<table><tr><td rowspan=9>a</td></tr></table>", &size);
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
    EXPECT_EQ(html.GetTableLayouts()[0].cells[0][0].rowSpan, 1);
}

TEST_F(HtmlDrawer, tablesSpreadOverTheirSpaceAndDrawBorders)
{
    uitest::Canvas canvas(220, 120);
    Html html;
    const std::u16string plain = u"<table border=1><tr><td width=20>a</td><td>b</td></tr></table>";
    const std::u16string framed = u"<table border=1 borderstyle=double bordercolor=#ff0000>"
                                  u"<tr><td width=20>a</td><td>b</td></tr></table>";
    const SIZE p = Measure(html, canvas.dc, plain);
    const SIZE d = Measure(html, canvas.dc, framed);
    EXPECT_EQ(d.cx - p.cx, 4) << "a double border grows the table by 6, a solid one of width 1 by 2";
    EXPECT_EQ(d.cy - p.cy, 4);

    // Drawn wider than measured: the column without a width takes the difference.
    const std::vector<int> before = html.GetTableLayouts()[0].columnWidths;
    html.DrawMeasuredHtml(canvas.dc, RECT{10, 10, 210, 10 + d.cy});
    const std::vector<int> after = html.GetTableLayouts()[0].columnWidths;
    EXPECT_EQ(after[0], before[0]);
    EXPECT_GT(after[1], before[1]);
    const auto img = ImageOf(canvas);
    win::test::SavePng(img, uitest::PngPath("html-table-double"));
    const RECT red = uitest::InkOf(img, RGB(255, 0, 0));
    EXPECT_EQ(red.left, 10);
    EXPECT_EQ(red.right, 211) << "the table spans its space; the frame's right line sits on its right edge";
    // The double frame: an outer line, and an inner one 2 pixels further in.
    EXPECT_EQ(img.At(10, 30), RGB(255, 0, 0));
    EXPECT_EQ(img.At(12, 30), RGB(255, 0, 0));
    EXPECT_EQ(img.At(11, 30), White);

    // With widths on all columns the table keeps its width and follows the alignment.
    uitest::Canvas right(220, 60);
    const std::u16string fixed = u"<right><table border=1 bordercolor=#0000ff><tr><td width=20>a</td></tr></table></right>";
    const SIZE f = Measure(html, right.dc, fixed);
    html.DrawMeasuredHtml(right.dc, RECT{0, 0, 200, f.cy});
    const RECT blue = uitest::InkOf(ImageOf(right), RGB(0, 0, 255));
    EXPECT_EQ(blue.right, 201);
    EXPECT_EQ(blue.right - blue.left, f.cx) << "the measured size holds the frame's last pixel";
}

TEST_F(HtmlDrawer, cellsAlignTheirContentAndFillTheirBackground)
{
    uitest::Canvas canvas(200, 100);
    Html html;
    const std::u16string markup = u"<table><tr><td height=60 bgcolor=#ffff00 valign=bottom>"
                                  u"<font color=#0000ff>low</font></td>"
                                  u"<td height=60 valign=top><font color=#ff0000>high</font></td></tr></table>";
    SIZE size{};
    html.MeasureHtml(canvas.dc, markup.c_str(), &size);
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
    const auto img = ImageOf(canvas);
    win::test::SavePng(img, uitest::PngPath("html-cells"));
    const RECT yellow = uitest::InkOf(img, RGB(255, 255, 0));
    EXPECT_GE(yellow.bottom - yellow.top, 60);
    const RECT blue = uitest::DarkInkOf(img, 200);
    (void)blue;
    // The bottom-aligned text sits in the lower half, the top-aligned one in the upper.
    RECT low{img.width, img.height, 0, 0}, high = low;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
        {
            const COLORREF c = img.At(x, y);
            if (GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 100)
                low.top = std::min<LONG>(low.top, y), low.bottom = std::max<LONG>(low.bottom, y);
            if (GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100)
                high.top = std::min<LONG>(high.top, y), high.bottom = std::max<LONG>(high.bottom, y);
        }
    EXPECT_GT(low.top, yellow.top + 30);
    EXPECT_LT(high.bottom, yellow.top + 30);
}

TEST_F(HtmlDrawer, theDisabledLookDrawsEverythingInOneColour)
{
    const std::u16string markup = u"<font color=#ff0000 bkgnd=#00ffff>red</font> <b>black</b><hr color=blue>"
                                  u"<table border=1 bordercolor=#ff00ff bgcolor=#ffff00><tr><td>cell</td></tr></table>";
    uitest::Canvas on(200, 100), off(200, 100);
    Html html;
    SIZE size{};
    html.MeasureHtml(on.dc, markup.c_str(), &size);
    html.DrawMeasuredHtml(on.dc, RECT{0, 0, 200, size.cy});
    const COLORREF Green = RGB(0, 255, 0);
    html.SetEnabled(false);
    html.SetDisabledColor(Green);
    html.MeasureHtml(off.dc, markup.c_str(), &size);
    html.DrawMeasuredHtml(off.dc, RECT{0, 0, 200, size.cy});
    win::test::SavePng(uitest::Column({ImageOf(on), ImageOf(off)}), uitest::PngPath("html-disabled"));

    EXPECT_FALSE(uitest::InkOf(ImageOf(on), RGB(255, 0, 0)).right == 0) << "enabled: the red text shows";
    int inked = 0;
    for (int y = 0; y < off.h; ++y)
        for (int x = 0; x < off.w; ++x)
        {
            const COLORREF c = off.At(x, y);
            if (c == White)
                continue;
            ++inked;
            // Green text antialiased on white: red and blue channels equal, green full.
            ASSERT_EQ(GetRValue(c), GetBValue(c)) << x << "," << y;
            ASSERT_EQ(GetGValue(c), 255) << x << "," << y;
        }
    EXPECT_GT(inked, 50);
}

TEST_F(HtmlDrawer, linksHoverAndClick)
{
    uitest::Canvas canvas(300, 40);
    Html html;
    html.SetHoverCallback(recorder, kHoverMessage, 0);
    html.SetCommandCallback(recorder, kCommandMessage, 0);
    const std::u16string markup = u"<a href=\"https://example.org/x\">open</a> <a msg=\"go\">run</a> <a>none</a>";
    SIZE size{};
    html.MeasureHtml(canvas.dc, markup.c_str(), &size);
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
    const auto normal = ImageOf(canvas);
    const auto& links = html.GetLinkAreas();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].kind, Html::kLinkOpen);
    EXPECT_EQ(links[0].number, 0);
    EXPECT_EQ(links[1].kind, Html::kLinkCommand);
    EXPECT_EQ(links[1].target, u"go");
    EXPECT_EQ(links[2].kind, Html::kLinkCommand);
    EXPECT_TRUE(links[2].target.empty());
    EXPECT_EQ(html.GetHoveredLink(), Html::kNoLink);

    const POINT first{(links[0].rect.left + links[0].rect.right) / 2, (links[0].rect.top + links[0].rect.bottom) / 2};
    const POINT third{(links[2].rect.left + links[2].rect.right) / 2, first.y};
    EXPECT_TRUE(html.HandleSetCursor(first));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 0u);
    EXPECT_TRUE(html.HandleSetCursor(first));
    EXPECT_EQ(sent.size(), 1u) << "the same link sends no second hover message";

    // Drawn again, the hovered link takes the "a:hover" rule: underlined.
    canvas.Fill(White);
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
    const auto hovered = ImageOf(canvas);
    win::test::SavePng(uitest::Column({normal, hovered}), uitest::PngPath("html-link-hover"));
    int changed = 0;
    for (int y = links[0].rect.top; y < links[0].rect.bottom; ++y)
        for (int x = links[0].rect.left; x < links[0].rect.right; ++x)
            changed += normal.At(x, y) != hovered.At(x, y);
    EXPECT_GT(changed, 5) << "an underline appears";

    EXPECT_FALSE(html.HandleSetCursor(third)) << "a link without a target shows no hand";
    EXPECT_FALSE(html.HandleSetCursor(POINT{size.cx + 50, 100}));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].wParam, 2u);
    EXPECT_EQ(static_cast<INT_PTR>(sent[2].wParam), Html::kNoLink);

    html.HandleClick(first);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], u"https://example.org/x");
    html.HandleClick(POINT{(links[1].rect.left + links[1].rect.right) / 2, first.y});
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].msg, kCommandMessage);
    EXPECT_EQ(sent[3].text, u"go");
    html.HandleClick(third);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(opened.size(), 1u) << "a link without a target does nothing";

    // Only http, https, mailto and files reach the desktop; never a command line.
    EXPECT_LE(html.OpenLink(u"javascript:alert(1)", SW_SHOWNORMAL), 32);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HtmlDrawer, samplePicture)
{
    uitest::Canvas canvas(360, 240);
    Html html;
    const std::u16string markup =
        u"<h1>Heading</h1><br><center>centred <b>bold</b> <i>italic</i> <u>under</u> <s>struck</s></center>"
        u"<br><font color=green size=4>green 4</font> <font style=o>over</font> x<sub>sub</sub> y<sup>sup</sup>"
        u"<hr width=80% color=gray>"
        u"<table border=1 cellpadding=3 bgcolor=#e0e8ff bgeffect=vgradient bgendcolor=#8090c0>"
        u"<tr><td>one</td><td align=right>two</td></tr><tr><td colspan=2><a href=\"https://example.org\">a link</a>"
        u"</td></tr></table>";
    SIZE size{};
    html.MeasureHtml(canvas.dc, markup.c_str(), &size);
    html.DrawMeasuredHtml(canvas.dc, RECT{4, 4, 4 + size.cx, 4 + size.cy});
    const auto img = ImageOf(canvas);
    win::test::SavePng(img, uitest::PngPath("html-sample"));
    EXPECT_GT(size.cx, 100);
    EXPECT_NE(uitest::InkOf(img, RGB(0, 0, 0)).right, 0);
}

namespace
{
// Pictures written to a folder of the test's own, removed with it.
class PictureFolder
{
public:
    PictureFolder()
    {
        path = lumiotest::MakeTempFolder("html");
    }
    ~PictureFolder()
    {
        for (const auto& f : files)
            std::remove(f.c_str());
        if (!path.empty())
            ::rmdir(path.c_str());
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    // A picture of solid columns: `colours` side by side, each `width` wide.
    std::u16string Write(const std::string& name, const std::vector<COLORREF>& colours, int width, int height)
    {
        win::test::Image img;
        img.width = width * static_cast<int>(colours.size());
        img.height = height;
        img.argb.resize(static_cast<std::size_t>(img.width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < img.width; ++x)
            {
                const COLORREF c = colours[static_cast<std::size_t>(x / width)];
                img.argb[static_cast<std::size_t>(y) * img.width + x] =
                    0xFF000000u | (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
            }
        const std::string file = path + "/" + name + ".png";
        EXPECT_TRUE(win::test::SavePng(img, file));
        files.push_back(file);
        return std::u16string(file.begin(), file.end());
    }
    std::string path;
    std::vector<std::string> files;
};

int CountOf(const uitest::Canvas& c, COLORREF colour)
{
    int n = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            n += c.At(x, y) == colour;
    return n;
}
} // namespace

TEST_F(HtmlDrawer, bitmapsTakeTheirSizeMaskAndShadowBox)
{
    PictureFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const COLORREF Red = RGB(255, 0, 0), Magenta = RGB(255, 0, 255);
    const std::u16string file = folder.Write("two", {Red, Magenta}, 8, 12);
    uitest::Canvas canvas(200, 60);
    Html html;
    html.SetStyleSheet(u"body {font-size: 8px}"); // a line lower than the picture

    // Natural size, the mask colour left out. A picture without alpha (a
    // handle of the caller's) uses the mask; one with alpha is blended.
    std::vector<DWORD> pixels(16 * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[static_cast<std::size_t>(y * 16 + x)] = x < 8 ? 0x00FF0000u : 0x00FF00FFu;
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, -12, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    const std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(dib));
    SIZE size = Measure(html, canvas.dc, u"<bmp handle=" + std::u16string(handle.begin(), handle.end()) + u" mask=#ff00ff>");
    EXPECT_EQ(size.cx, 16 + 1);
    EXPECT_EQ(size.cy, 12 + 1);
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
    EXPECT_EQ(CountOf(canvas, Red), 8 * 12);
    EXPECT_EQ(CountOf(canvas, Magenta), 0) << "the mask colour shows the background";
    EXPECT_EQ(CountOf(canvas, White), canvas.w * canvas.h - 8 * 12);
    EXPECT_EQ(GetObjectType(dib), static_cast<DWORD>(OBJ_BITMAP)) << "a handed-in picture is not released";
    DeleteObject(dib);

    // From a file: drawn at its size.
    canvas.Fill(White);
    size = Measure(html, canvas.dc, u"<bmp file=\"" + file + u"\">");
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
    EXPECT_EQ(CountOf(canvas, Red), 8 * 12);

    // A percentage of the natural size.
    canvas.Fill(White);
    size = Measure(html, canvas.dc, u"<bmp file=\"" + file + u"\" width=50% height=50%>");
    EXPECT_EQ(size.cx, 8 + 1);
    EXPECT_EQ(size.cy, 6 + 1);

    // A shadow widens the box by the offset.
    html.SetShadowSettings(3, 2, 50, false, 0, 0);
    size = Measure(html, canvas.dc, u"<bmp file=\"" + file + u"\" style=s>");
    EXPECT_EQ(size.cx, 16 + 3 + 1);
    EXPECT_EQ(size.cy, 12 + 1) << "a bitmap's line takes its drawn height";

    // A missing picture takes no room.
    const int body = 8;
    EXPECT_EQ(Measure(html, canvas.dc, u"a<bmp file=\"" + std::u16string(u"/nonexistent/x.png") + u"\">b").cx,
              ExtentOf(canvas.dc, u"ab", body) + 1);
}

TEST_F(HtmlDrawer, animatedStripsStepThroughTheirFrames)
{
    PictureFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<COLORREF> frames{RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255), RGB(250, 250, 0)};
    const std::u16string file = folder.Write("strip", frames, 10, 10);
    uitest::Canvas canvas(40, 20);
    Html html;
    const std::u16string markup = u"<ilst file=\"" + file + u"\" speed=2 index=1>";
    SIZE size{};
    html.MeasureHtml(canvas.dc, markup.c_str(), &size);
    EXPECT_EQ(size.cx, 10 + 1) << "square frames of the smaller side";
    ASSERT_EQ(html.GetAnimations().size(), 1u);
    EXPECT_EQ(html.GetAnimations()[0].frames, 4);
    EXPECT_EQ(html.GetAnimations()[0].frame, 1);

    auto shown = [&] {
        canvas.Fill(White);
        html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
        return canvas.At(5, size.cy - 6);
    };
    EXPECT_EQ(shown(), frames[1]);
    EXPECT_FALSE(html.StepAnimations()) << "speed 2: the first tick does not advance";
    EXPECT_TRUE(html.StepAnimations());
    EXPECT_EQ(shown(), frames[2]);
    for (int i = 0; i < 4; ++i)
        html.StepAnimations();
    EXPECT_EQ(shown(), frames[0]) << "the frame wraps at the count";

    // An index outside the strip draws nothing.
    html.MeasureHtml(canvas.dc, (u"<ilst file=\"" + file + u"\" index=9>").c_str(), &size);
    canvas.Fill(White);
    html.DrawMeasuredHtml(canvas.dc, RECT{0, 0, size.cx, size.cy});
    EXPECT_TRUE(canvas.AllOf(White));
}

TEST_F(HtmlDrawer, readsOneLineOfAProgramString)
{
    LanguageModule resources("string 700 \"first\\nsecond\\n\\nfourth\"\nstring 701 \"single\"\n");
    const HINSTANCE previous = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(resources.module);
    Html html;
    struct Case
    {
        UINT id;
        int line;
        std::u16string expected;
    };
    const Case cases[] = {
        {700, 0, u"first"}, {700, 1, u"second"}, {700, 2, u""},      {700, 3, u"fourth"}, {700, 4, u""},
        {700, -1, u""},     {701, 0, u"single"}, {701, 1, u""},      {702, 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(html.GetStringFromResource(c.id, c.line), c.expected) << c.id << " line " << c.line;
    win::SetDefaultResourceModule(previous);
}

TEST_F(HtmlDrawer, readsATagsWidthAgainstTheDefaultOrTheMinimum)
{
    Html html;
    struct Case
    {
        const char16_t* params;
        int defaultWidth, minimum;
        bool relative;
        int expected;
    };
    const Case cases[] = {
        {u"border=1", 200, 10, false, 200},            // no width: the default
        {u"WIDTH=120", 200, 10, false, 120},           // the name in any case, pixels
        {u"width=120px", 200, 10, false, 120},
        {u"width=5", 200, 10, false, 10},              // never below the minimum
        {u"width=50%", 200, 10, false, 100},           // a share of the default
        {u"width=99%", 200, 10, false, 198},
        {u"width=100%", 200, 10, false, 200},          // from 100 on: the default
        {u"width=150%", 200, 10, false, 200},
        {u"width=150%", 200, 40, true, 60},            // relative: above 100 scales the minimum up
        {u"width=50%", 200, 40, true, 80},             // at or below 100 divides it by the share
        {u"width=100%", 200, 40, true, 40},
        {u"height=7 width='30' x=1", 200, 10, false, 30},
    };
    for (const auto& c : cases)
    {
        const std::u16string p = c.params;
        EXPECT_EQ(html.GetTableWidth(p, c.defaultWidth, c.minimum, c.relative), c.expected)
            << std::string(p.begin(), p.end()) << (c.relative ? " relative" : "");
    }
}

} // namespace pp_html_drawer_test
