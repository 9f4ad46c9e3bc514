#include "Common/ui/HyperlinkBtn.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

namespace hyperlink_btn_test {

namespace
{
// Keeps the button's posted news and its clicks.
class CButtonParent : public CWnd
{
public:
    std::vector<UINT> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kHyperlinkBtnEnter || message == kHyperlinkBtnLeave)
            messages.push_back(message);
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            messages.push_back(WM_COMMAND);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class LinkButtons : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 400, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    void Make(CButton& button, int id)
    {
        ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 310, 40), &parent,
                                  static_cast<UINT>(id)));
    }
    win::test::Image Render(CWnd& w)
    {
        w.Invalidate(TRUE);
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(w.m_hWnd);
    }
    LanguageModule icons{"icon 205 \"" + std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/controls/zoom-in.png\"\n"};
    CButtonParent parent;
};

LOGFONTW FontOf(HFONT font)
{
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf;
}

bool Greyish(COLORREF c)
{
    return std::abs(GetRValue(c) - GetGValue(c)) < 8 && std::abs(GetGValue(c) - GetBValue(c)) < 8;
}
} // namespace

TEST_F(LinkButtons, boldKeepsItsFontOnHoverAndTheMiddleIsASolidBand)
{
    CHyperlinkBtn button;
    Make(button, 501);
    button.Setup(icons.module, 205, u"Save the changes", {16, /*bold=*/true, /*underline=*/false});
    const LOGFONTW normal = FontOf(button.GetNormalFont()), hover = FontOf(button.GetHoverFont());
    EXPECT_EQ(normal.lfWeight, FW_BOLD);
    EXPECT_EQ(hover.lfWeight, FW_BOLD);
    EXPECT_EQ(normal.lfUnderline, hover.lfUnderline) << "bold: the font stays";
    EXPECT_FALSE(hover.lfUnderline);

    CHyperlinkBtn plain;
    ASSERT_TRUE(plain.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 50, 310, 80), &parent, 502));
    plain.Setup(icons.module, 0, u"Discard", {16, false, false});
    EXPECT_FALSE(FontOf(plain.GetNormalFont()).lfUnderline);
    EXPECT_TRUE(FontOf(plain.GetHoverFont()).lfUnderline) << "not bold: underlined on hover";
    EXPECT_GT(plain.GetHitWidth(), 16 + 15);

    const COLORREF one = RGB(200, 40, 40), two = RGB(40, 40, 200);
    button.SetBackgroundColors(one, two);
    win::test::Image img = Render(button);
    EXPECT_EQ(img.At(150, 1), two) << "the middle third is colour 2";
    EXPECT_EQ(img.At(12, 1), two);
    EXPECT_EQ(img.At(0, 1), one) << "colour 1 at the left edge";
    EXPECT_NE(img.At(299, 1), two) << "back towards colour 1 at the right";

    // Hovering: the parent hears of it; leaving too; a click is BN_CLICKED.
    button.SetHoverColor(RGB(0, 160, 0));
    win::test::MouseMove(win::test::ScreenPoint(button.m_hWnd, 60, 15));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(button.IsHovered());
    win::test::Image hot = Render(button);
    EXPECT_NE(uitest::InkOf(hot, RGB(0, 160, 0)).right, 0) << "the hover colour";
    win::test::Click(win::test::ScreenPoint(button.m_hWnd, 60, 15));
    win::test::PumpUntilIdle();
    win::test::MouseMove(win::test::ScreenPoint(parent.m_hWnd, 380, 180));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(parent.messages, (std::vector<UINT>{kHyperlinkBtnEnter, WM_COMMAND, kHyperlinkBtnLeave}));

    // Disabled: a grey icon and grey text.
    button.SetBackgroundColors(RGB(255, 255, 255), RGB(255, 255, 255));
    button.EnableWindow(FALSE);
    win::test::Image off = Render(button);
    EXPECT_NE(uitest::InkOf(off, GetSysColor(COLOR_GRAYTEXT)).right, 0);
    int coloured = 0;
    for (int y = 7; y < 23; ++y)
        for (int x = 20; x < 36; ++x)
            coloured += !Greyish(off.At(x, y));
    EXPECT_EQ(coloured, 0) << "the icon in grey";
    win::test::SavePng(uitest::Column({img, hot, off}), uitest::PngPath("link-button"));
}

TEST_F(LinkButtons, theCloseButtonDrawsItsStates)
{
    CTitleBarButton close;
    ASSERT_TRUE(close.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 34, 32), &parent, 503));
    win::test::Image normal = Render(close);
    close.SendMessage(BM_SETSTATE, TRUE);
    win::test::Image pushed = Render(close);
    EXPECT_NE(normal.argb, pushed.argb) << "pushed looks different";
    close.SendMessage(BM_SETSTATE, FALSE);
    win::test::SavePng(uitest::Scaled(uitest::Row({normal, pushed}), 3), uitest::PngPath("title-bar-close"));
}

} // namespace hyperlink_btn_test
