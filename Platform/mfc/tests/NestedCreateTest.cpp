// Windows made while another window is being made: a control created by
// its parent's WM_CREATE, or by a dialog's WM_INITDIALOG.
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace nested_create_test {

namespace
{
class CPanel : public CWnd
{
public:
    CButton inner;
    CProgressCtrl bar;
    bool innerMade = false;

protected:
    int OnCreate(LPCREATESTRUCTW cs)
    {
        if (CWnd::OnCreate(cs) == -1)
            return -1;
        innerMade = inner.Create(u"inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), this, 7) &&
                    bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 40, 40), this, 8);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPanel, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class CBarDialog : public CDialog
{
public:
    CProgressCtrl bar;
    bool attached = false;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        attached = bar.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 15), this, 9) &&
                   CWnd::FromHandlePermanent(bar.m_hWnd) == &bar;
        EndDialog(IDOK);
        return TRUE;
    }
};
} // namespace

TEST(NestedCreation, attachesEachObjectToItsOwnWindow)
{
    win::test::InitGui();
    InitCommonControls();
    CPanel panel;
    ASSERT_TRUE(panel.CreateEx(0, nullptr, u"panel", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr));
    EXPECT_TRUE(panel.innerMade);
    EXPECT_EQ(CWnd::FromHandlePermanent(panel.m_hWnd), &panel);
    EXPECT_EQ(CWnd::FromHandlePermanent(panel.inner.m_hWnd), &panel.inner);
    EXPECT_EQ(CWnd::FromHandlePermanent(panel.bar.m_hWnd), &panel.bar);
    // A window made afterwards is nobody's.
    HWND loose = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(loose), nullptr);
    DestroyWindow(loose);
    panel.DestroyWindow();

    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 120;
    t.cy = 40;
    CBarDialog dialog;
    dialog.InitModalIndirect(t);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.attached);
}

} // namespace nested_create_test
