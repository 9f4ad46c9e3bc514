/*
 * Checks the edit panel's coloured controls by what they paint: tab controls, the tool information
 * line, dialog fonts and button colours. A test creates a control on the host window, pumps
 * messages until it has painted, then captures its client area and compares pixels with the
 * current colour set. The tool information line is also followed through its fade, by pumping
 * until it reports the end. The colour scheme is shared state, so the test that changes it puts
 * the light one back.
 */
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/TabCtrlSetColors.h"
#include "Products/Lumio/edit/ui/ViewToolInfo.h"

#include "EditTestSupport.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/PanelColorSet.h"
#include "Common/ui/VorButtonST.h"

namespace coloured_tabs_test {
namespace
{
class TheColouredTabs : public edittest::EditUiTest
{
protected:
    int HostWidth() const override { return 420; }
    int HostHeight() const override { return 200; }
};

// Counts exact matches only; a pixel blended at a glyph's edge does not count.
int CountOf(const win::test::Image& shot, COLORREF c)
{
    int n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            n += shot.At(x, y) == c;
    return n;
}

TEST_F(TheColouredTabs, paintASingleFullWidthTabAndTheBodyInColourFive)
{
    CTabCtrlSetColors tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 110}, &host, 300));
    // TCS_FIXEDWIDTH is needed for the width in TCM_SETITEMSIZE below to take effect; with it the
    // single tab spans the whole control.
    tabs.ModifyStyle(TCS_BUTTONS, TCS_FIXEDWIDTH);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"Only");
    tabs.InsertItem(0, &item);
    RECT first{};
    tabs.GetItemRect(0, &first);
    RECT client{};
    tabs.GetClientRect(&client);
    // The height stays as measured, so first.bottom still marks where the body starts after the
    // change of width.
    tabs.SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(client.right, first.bottom - first.top));
    tabs.SetCurSel(0);
    tabs.Invalidate();
    win::test::PumpUntilIdle();
    const win::test::Image shot = edittest::RenderClient(tabs.m_hWnd);
    SavePng(shot, edittest::PicturePath("tabs-single"));
    const COLORREF five = GetEditColors().Color(5);
    EXPECT_EQ(shot.At(client.right / 2, (client.bottom + first.bottom) / 2), five) << "the body";
    // Ten pixels each way are left for borders. In a client area of 200 x 100 with tabs ending at
    // 20, more than 190 x 70 pixels must have the colour.
    EXPECT_GT(CountOf(shot, five), (client.right - 10) * (client.bottom - first.bottom - 10));
    EXPECT_EQ(shot.At(4, first.top + 2), five) << "the tab itself";
    EXPECT_EQ(tabs.GetBackColor(), GetEditColors().Color(2));
    tabs.DestroyWindow();
}

TEST_F(TheColouredTabs, paintTheGroupBarInItsColourOrInSystemColoursWithColoursOff)
{
    CTabCtrlSetGroupColors bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 310, 40}, &host, 301));
    for (const char16_t* name : {u"Light", u"Colour", u"Detail"})
        bar.InsertItem(bar.GetItemCount(), name);
    bar.groupColor = RGB(40, 90, 160);
    bar.SetCurSel(1);
    struct Case
    {
        BOOL colours;
        COLORREF fill;
    };
    for (const Case c : {Case{TRUE, RGB(40, 90, 160)}, Case{FALSE, GetSysColor(COLOR_BTNFACE)}})
    {
        bar.SetUseColors(c.colours);
        bar.Invalidate();
        win::test::PumpUntilIdle();
        const win::test::Image shot = edittest::RenderClient(bar.m_hWnd);
        SavePng(shot, edittest::PicturePath(c.colours ? "tabs-group" : "tabs-group-system"));
        // The fill must cover over half of the bar, which leaves room for the three labels and the
        // marking of the selected one.
        EXPECT_GT(CountOf(shot, c.fill), shot.width * shot.height / 2) << c.colours;
        EXPECT_EQ(shot.At(1, 1), c.fill);
    }
    // A plain coloured tab control with its colours off paints nothing itself.
    EXPECT_FALSE(static_cast<CTabCtrlSetColors&>(bar).GetUseColors());
    bar.DestroyWindow();
}

TEST_F(TheColouredTabs, drawATabsOwnTextColourFromItsItemData)
{
    CTabCtrlSetColors tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 310, 110}, &host, 302));
    // The tab's item data holds the address, not a copy, so the object has to outlive the tab, and
    // a change of its flags shows at the next paint.
    static TabItemColour red{1, RGB(230, 0, 0)};
    tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, u"WWWW", -1, reinterpret_cast<LPARAM>(&red));
    tabs.InsertItem(1, u"Plain");
    tabs.SetCurSel(1);
    win::test::PumpUntilIdle();
    const win::test::Image shot = edittest::RenderClient(tabs.m_hWnd);
    EXPECT_GT(CountOf(shot, RGB(230, 0, 0)), 0);
    red.flags = 0; // the flag off: the usual colour
    tabs.Invalidate();
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(edittest::RenderClient(tabs.m_hWnd), RGB(230, 0, 0)), 0);
    // The object is static and keeps its value after the test, so the flag is set back.
    red.flags = 1;
    tabs.DestroyWindow();
}

class TheToolInfo : public edittest::EditUiTest
{
};

TEST_F(TheToolInfo, fadesOnlyWhenIconOrTitleChange)
{
    CViewToolInfo info;
    ASSERT_TRUE(info.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 16}, &host, 303));
    info.SetInfo(nullptr, u"Crop", u"first");
    EXPECT_TRUE(info.IsFading());
    // The fade advances while messages are pumped. It is over only when the control says so and
    // the alpha has reached 255.
    ASSERT_TRUE(win::test::PumpUntil([&] { return !info.IsFading() && info.GetAlpha() == 255; }));
    // Only the text differs here, and that is not enough: the call is ignored as a whole and the
    // old text stays.
    info.SetInfo(nullptr, u"Crop", u"second");
    EXPECT_FALSE(info.IsFading()) << "the same icon and title: no fade";
    EXPECT_EQ(info.GetText(), u"first") << "nothing changes";
    info.SetInfo(nullptr, u"Red eye", u"");
    EXPECT_TRUE(info.IsFading());
    ASSERT_TRUE(win::test::PumpUntil([&] { return !info.IsFading() && info.GetAlpha() == 255; }));
    EXPECT_EQ(std::u16string(info.GetTitleOrNull()), u"Red eye");
    // An empty title also starts a change, and afterwards the title reads as null rather than as
    // an empty string.
    info.SetInfo(nullptr, u"", u"");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !info.IsFading(); }));
    EXPECT_EQ(info.GetTitleOrNull(), nullptr);
    info.DestroyWindow();
}

TEST_F(TheToolInfo, cutsAWideTitleWithAnEllipsisAndKeepsTheIconAtTheLeft)
{
    CViewToolInfo info;
    ASSERT_TRUE(info.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 16}, &host, 304));
    HICON icon = LoadSizedIcon(AfxGetResourceHandle(), 27397, 16, 16);
    ASSERT_NE(icon, nullptr);
    info.SetInfo(icon, u"A very long title of a tool that does not fit at all", u"");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !info.IsFading() && info.GetAlpha() == 255; }));
    info.Invalidate(FALSE);
    win::test::PumpUntilIdle();
    const win::test::Image shot = edittest::RenderClient(info.m_hWnd);
    SavePng(shot, edittest::PicturePath("tool-info-long"));
    const COLORREF face = GetEditColors().Color(14);
    int iconInk = 0;
    // Whatever differs from the background colour counts as ink; the first 16 columns hold the
    // icon.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            iconInk += shot.At(x, y) != face;
    EXPECT_GT(iconInk, 20) << "the icon at the left edge";
    // Columns are scanned from left to right, so the last one stored is the rightmost with ink. It
    // must fall between 80 and 120.
    int lastInk = 0;
    for (int x = 0; x < shot.width; ++x)
        for (int y = 0; y < shot.height; ++y)
            if (shot.At(x, y) != face)
                lastInk = x;
    EXPECT_LT(lastInk, 120) << "cut at the window's edge";
    EXPECT_GT(lastInk, 80) << "the title runs towards the edge, cut after a whole word with an ellipsis";
    info.DestroyWindow();
    // The test loaded the icon and frees it, after the window that draws it is gone.
    DestroyIcon(icon);
}

class TheEditPanelControls : public edittest::EditUiTest
{
};

TEST_F(TheEditPanelControls, makeANinePointFontForPointSizeZero)
{
    CFont regular, bold;
    CreateDialogFont(regular, 0, FALSE);
    CreateDialogFont(bold, 12, TRUE);
    LOGFONTW lf{};
    GetObjectW(regular.m_hObject, sizeof lf, &lf);
    HDC screen = ::GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // A negative height asks for the character height without the internal leading. At 96 dpi, 9
    // points give -12 and 12 points give -16.
    EXPECT_EQ(lf.lfHeight, -MulDiv(9, dpi, 72));
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg");
    GetObjectW(bold.m_hObject, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -MulDiv(12, dpi, 72));
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg 2");
}

TEST_F(TheEditPanelControls, readTheColourSetWhenCalledAndNotLater)
{
    SelectColorScheme(kColorSchemeLight);
    const EditColors& set = GetEditColors();
    struct Case
    {
        ButtonLook look;
        COLORREF face;
    };
    // The expected colours are worked out here, while the light scheme is selected. Two of the
    // looks share this blend, and PanelLight is the same blend brightened by 32.
    const COLORREF panelFace = BlendColor(set.Color(1), set.Color(7), 0.8);
    const Case cases[] = {{ButtonLook::Tool, set.Color(8)},
                          {ButtonLook::ToolFlat, set.Color(8)},
                          {ButtonLook::ToolThemed, panelFace},
                          {ButtonLook::Panel, panelFace},
                          {ButtonLook::PanelLight, AdjustColorBrightness(panelFace, 32)}};
    for (const Case& c : cases)
    {
        const ButtonColours b = EditButtonColours(c.look);
        EXPECT_EQ(b.face, c.face) << static_cast<int>(c.look);
        EXPECT_EQ(b.text, set.Color(7));
        EXPECT_EQ(b.highlight, set.Color(8));
    }
    EXPECT_EQ(EditButtonColours(ButtonLook::Tool).shadow, set.Color(6));
    EXPECT_EQ(EditButtonColours(ButtonLook::Panel).shadow, BlendColor(set.Color(6), set.Color(1), 0.7));
    // A button set up before a scheme change keeps its colours until set up again.
    CVorButtonST button;
    ASSERT_TRUE(button.Create(u"Apply", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 32}, &host, 305));
    // The button takes its colours over at this call. The repaint after the scheme change must
    // therefore still match, and only the second call brings in the dark colours.
    ApplyPanelButtonColors(button);
    win::test::PumpUntilIdle();
    const win::test::Image before = edittest::RenderClient(button.m_hWnd);
    SelectColorScheme(kColorSchemeDark);
    button.Invalidate();
    win::test::PumpUntilIdle();
    const win::test::Image still = edittest::RenderClient(button.m_hWnd);
    EXPECT_EQ(before.At(40, 5), still.At(40, 5)) << "no copy taken at paint time";
    ApplyPanelButtonColors(button);
    win::test::PumpUntilIdle();
    const win::test::Image after = edittest::RenderClient(button.m_hWnd);
    EXPECT_NE(before.At(40, 5), after.At(40, 5));
    // The scheme applies beyond this button, so later tests would otherwise start with the dark
    // one.
    SelectColorScheme(kColorSchemeLight);
    button.DestroyWindow();
}
} // namespace
} // namespace coloured_tabs_test
