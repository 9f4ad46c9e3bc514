// CPropertySheet's own modal loop: whenever the queue runs dry the active
// page hears WM_KICKIDLE (MSGF_DIALOGBOX, the kicks counted from 0 again
// after every message), the owner is disabled while the sheet runs, and
// the sheet's end (a button, EndDialog with a value) is what DoModal gives.

#include "DialogTemplates.h"

#include "Platform/mfc/PropertySheet.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace property_sheet_test {

namespace
{
constexpr UINT WM_TEST_GO_ON = WM_APP + 21;

win::DialogTemplate PageTemplate()
{
    win::DialogTemplate t;
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.cx = 160;
    t.cy = 80;
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    t.items.push_back(mfctest::Item(u"Static", 100, u"idle", WS_CHILD, 4, 4, 100, 10));
    return t;
}

// A page that notes each kick and lets a test step act on it.
class CIdlePage : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CIdlePage() : CPropertyPage(0)
    {
        m_psp.dwFlags |= PSP_DLGINDIRECT;
        m_psp.pResource = &layout;
    }
    struct Kick
    {
        WPARAM kind;
        LPARAM count;
    };
    std::vector<Kick> kicks;
    // Called on every kick; its answer is the kick's.
    std::function<LRESULT(CIdlePage&, const Kick&)> onKick;
    HWND ownerSeen = nullptr;
    bool ownerDisabled = false;

protected:
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam)
    {
        kicks.push_back({wParam, lParam});
        return onKick ? onKick(*this, kicks.back()) : 0;
    }
    LRESULT OnGoOn(WPARAM, LPARAM) { return 0; }

private:
    win::DialogTemplate layout = PageTemplate();
};

BEGIN_MESSAGE_MAP(CIdlePage, CPropertyPage)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
ON_MESSAGE(WM_TEST_GO_ON, OnGoOn)
END_MESSAGE_MAP()

class PropertySheets : public ::testing::Test
{
protected:
    void SetUp() override { win::test::InitGui(); }
};
} // namespace

// The first kick comes once the sheet is up; a kick answered nonzero is
// followed by the next at once (count 1), one answered 0 waits for a
// message, after which the count starts at 0 again. Cancel ends the wizard.
TEST_F(PropertySheets, kickTheActivePageWhenIdleAndCountTheKicksSinceTheLastMessage)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    CPropertySheet sheet(u"Idle", &owner, 0);
    sheet.m_psh.dwFlags |= PSH_WIZARD97;
    CIdlePage page;
    page.onKick = [&](CIdlePage& p, const CIdlePage::Kick& kick) -> LRESULT {
        const size_t n = p.kicks.size();
        if (n == 1)
        {
            p.ownerDisabled = !owner.IsWindowEnabled();
            return 1; // another at once
        }
        if (n == 2)
        {
            p.PostMessage(WM_TEST_GO_ON); // a message between kicks
            return 0;
        }
        if (n == 3)
            ::PostMessageW(p.GetSheetWindow(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return (void)kick, 0;
    };
    sheet.AddPage(&page);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_GE(page.kicks.size(), 3u);
    EXPECT_EQ(page.kicks[0].kind, static_cast<WPARAM>(MSGF_DIALOGBOX));
    EXPECT_EQ(page.kicks[0].count, 0);
    EXPECT_EQ(page.kicks[1].count, 1);
    EXPECT_EQ(page.kicks[2].count, 0); // after the posted message
    EXPECT_TRUE(page.ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

// A page ending the sheet with a value of its own: DoModal gives that value,
// and the sheet's window is gone afterwards.
TEST_F(PropertySheets, giveTheValueThePageEndedTheSheetWith)
{
    CPropertySheet sheet(u"Ended", nullptr, 0);
    sheet.m_psh.dwFlags |= PSH_WIZARD;
    CIdlePage page;
    HWND made = nullptr;
    CWnd* tab = nullptr;
    page.onKick = [&](CIdlePage& p, const CIdlePage::Kick&) -> LRESULT {
        made = p.GetSheetWindow();
        tab = sheet.GetTabControl();
        sheet.EndDialog(4711);
        return 0;
    };
    sheet.AddPage(&page);
    EXPECT_EQ(sheet.DoModal(), 4711);
    EXPECT_NE(made, nullptr);
    EXPECT_NE(tab, nullptr);
    EXPECT_FALSE(::IsWindow(made));
    EXPECT_EQ(page.kicks.size(), 1u);
}
} // namespace property_sheet_test
