// Notifications a parent passes back to its controls' own objects: owner
// drawing, colours and clicks that the parent may see as well.
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace reflection_test {

namespace
{
const UINT IDC_DRAWN = 401, IDC_PLAIN = 402;

class CDrawnButton : public CButton
{
public:
    int drawn = 0;
    UINT lastState = 0;
    BOOL passClickOn = TRUE;
    int clicks = 0;
    HBRUSH ownBrush = nullptr;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++drawn;
        lastState = dis->itemState;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, RGB(0, 128, 0));
    }

protected:
    BOOL OnClicked()
    {
        ++clicks;
        return passClickOn ? FALSE : TRUE;
    }
    HBRUSH CtlColor(CDC*, UINT) { return ownBrush; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawnButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CHost : public CWnd
{
public:
    int parentClicks = 0;
    UINT lastKind = 99;
    bool handleColours = false;
    HBRUSH parentBrush = nullptr;

protected:
    void OnDrawnClicked() { ++parentClicks; }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        lastKind = nCtlColor;
        HBRUSH own = CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
        return handleColours && own == reinterpret_cast<HBRUSH>(Default()) ? parentBrush : own;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHost, CWnd)
ON_BN_CLICKED(IDC_DRAWN, OnDrawnClicked)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class Reflection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        InitCommonControls();
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
        ASSERT_TRUE(button.Create(u"Drawn", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &host, IDC_DRAWN));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        host.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    CHost host;
    CDrawnButton button;
};
} // namespace

TEST_F(Reflection, bringsTheOwnerDrawnItemToTheButtonsObject)
{
    button.drawn = 0;
    button.Invalidate();
    auto img = win::test::RenderWindow(button.m_hWnd);
    EXPECT_GT(button.drawn, 0);
    EXPECT_EQ(img.At(40, 15), RGB(0, 128, 0));
    button.EnableWindow(FALSE);
    win::test::RenderWindow(button.m_hWnd);
    EXPECT_EQ(button.lastState & ODS_DISABLED, static_cast<UINT>(ODS_DISABLED));
}

TEST_F(Reflection, letsAControlPassAClickOnToItsParent)
{
    struct Case
    {
        BOOL passOn;
        int parentClicks;
    } cases[] = {{TRUE, 1}, {FALSE, 0}};
    for (const auto& c : cases)
    {
        button.passClickOn = c.passOn;
        button.clicks = host.parentClicks = 0;
        button.SendMessage(BM_CLICK);
        EXPECT_EQ(button.clicks, 1);
        EXPECT_EQ(host.parentClicks, c.parentClicks) << c.passOn;
    }
}

TEST_F(Reflection, asksTheControlForItsColourBeforeTheParent)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    HDC dc = GetDC(button.m_hWnd);
    button.ownBrush = green;
    EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageW(host.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(button.m_hWnd))),
              green);
    EXPECT_EQ(host.lastKind, static_cast<UINT>(CTLCOLOR_BTN));
    // A null brush from the control leaves the message to the parent.
    button.ownBrush = nullptr;
    host.handleColours = true;
    host.parentBrush = blue;
    EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageW(host.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(button.m_hWnd))),
              blue);
    EXPECT_EQ(host.lastKind, static_cast<UINT>(CTLCOLOR_STATIC));
    ReleaseDC(button.m_hWnd, dc);
    DeleteObject(green);
    DeleteObject(blue);
}

} // namespace reflection_test
