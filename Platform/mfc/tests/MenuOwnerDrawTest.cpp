// Owner-drawn menu items measured and drawn by the CMenu object of their menu.

#include "Platform/mfc/Menu.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace menu_owner_draw_test {

namespace
{
const UINT ID_RED = 601, ID_PLAIN = 602, ID_DEEP = 603;

// Items 40 high, as wide as their item data says; drawn as a coloured bar.
class CSwatchMenu : public CMenu
{
public:
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    COLORREF color = RGB(255, 0, 0);
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        measured.push_back(*mis);
        mis->itemWidth = static_cast<UINT>(mis->itemData);
        mis->itemHeight = 40;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        drawn.push_back(*dis);
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : color);
    }
};

class COwnerWnd : public CWnd
{
public:
    int ownDrawItems = 0;
    bool handleDrawItem = false;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
    {
        ++ownDrawItems;
        CWnd::OnDrawItem(id, dis); // the framework's default passes it on
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class MenuOwnerDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(plainOwner.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr));
        ASSERT_TRUE(
            handlingOwner.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr));
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, ID_PLAIN, u"&Plain");
        menu.AppendMenu(MF_OWNERDRAW, ID_RED, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(150)));
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(nullptr);
        plainOwner.DestroyWindow();
        handlingOwner.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    // Shows the popup, notes the owner-drawn item's rectangle and the colour
    // at its middle and of the plain item, and chooses nothing.
    void Show(CMenu& shown, CWnd& owner, int position)
    {
        win::SetPopupMenuAnswerer([&, position](const win::PopupMenuRequest& r) {
            EXPECT_TRUE(win::GetPopupItemRect(r.popup, position, &itemRect));
            RECT plain{};
            win::GetPopupItemRect(r.popup, 0, &plain);
            auto image = win::test::RenderWindow(r.popup);
            middle = image.At((itemRect.left + itemRect.right) / 2, (itemRect.top + itemRect.bottom) / 2);
            plainMiddle = image.At(plain.left + 4, (plain.top + plain.bottom) / 2);
            return 0;
        });
        shown.TrackPopupMenu(TPM_RETURNCMD, 20, 20, &owner);
    }
    CWnd plainOwner;
    COwnerWnd handlingOwner;
    CSwatchMenu menu;
    RECT itemRect{};
    COLORREF middle = 0, plainMiddle = 0;
};
} // namespace

TEST_F(MenuOwnerDraw, itemsAreMeasuredAndDrawnByTheirMenuObject)
{
    Show(menu, plainOwner, 1);
    ASSERT_EQ(menu.measured.size(), 1u);
    EXPECT_EQ(menu.measured[0].CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(menu.measured[0].itemID, ID_RED);
    EXPECT_EQ(menu.measured[0].itemData, 150u);
    EXPECT_EQ(itemRect.bottom - itemRect.top, 40);
    EXPECT_GE(itemRect.right - itemRect.left, 150);
    ASSERT_FALSE(menu.drawn.empty());
    EXPECT_EQ(menu.drawn[0].itemID, ID_RED);
    EXPECT_EQ(menu.drawn[0].hwndItem, reinterpret_cast<HWND>(menu.m_hMenu));
    EXPECT_EQ(middle, RGB(255, 0, 0));
    EXPECT_NE(plainMiddle, RGB(255, 0, 0)); // the plain item is the layer's own
}

TEST_F(MenuOwnerDraw, aWindowsOwnHandlerRunsFirstAndItsDefaultPassesItOn)
{
    menu.color = RGB(0, 160, 0);
    Show(menu, handlingOwner, 1);
    EXPECT_GE(handlingOwner.ownDrawItems, 1);
    EXPECT_EQ(static_cast<int>(menu.drawn.size()), handlingOwner.ownDrawItems);
    EXPECT_EQ(middle, RGB(0, 160, 0));
}

TEST_F(MenuOwnerDraw, itemsOfTheMenuBarsPopupsReachTheirPopupsObject)
{
    CSwatchMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, ID_PLAIN + 100, u"Other");
    sub.AppendMenu(MF_OWNERDRAW, ID_DEEP, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(90)));
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), u"&View");
    ASSERT_TRUE(SetMenu(plainOwner.m_hWnd, bar));

    // As the menu bar's loop sends them: measuring finds the popup below the
    // bar that holds the item; drawing names the popup.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, ID_DEEP, 0, 18, 90};
    EXPECT_TRUE(plainOwner.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)));
    ASSERT_EQ(sub.measured.size(), 1u);
    EXPECT_EQ(mis.itemWidth, 90u);
    EXPECT_EQ(mis.itemHeight, 40u);
    HDC dc = CreateCompatibleDC(nullptr);
    DRAWITEMSTRUCT dis{ODT_MENU, 0, ID_DEEP, ODA_DRAWENTIRE, ODS_SELECTED, reinterpret_cast<HWND>(sub.m_hMenu),
                       dc, {0, 0, 90, 40}, 90};
    EXPECT_TRUE(plainOwner.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)));
    ASSERT_EQ(sub.drawn.size(), 1u);
    EXPECT_EQ(sub.drawn[0].itemState, static_cast<UINT>(ODS_SELECTED));
    DeleteDC(dc);
    EXPECT_TRUE(menu.measured.empty());

    // An id no menu of the window holds, and a control's item, are not the menus' business.
    MEASUREITEMSTRUCT stranger{ODT_MENU, 0, 9999, 0, 18, 0};
    EXPECT_FALSE(plainOwner.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&stranger)));
    MEASUREITEMSTRUCT listItem{ODT_LISTBOX, 7, ID_DEEP, 0, 18, 0};
    plainOwner.SendMessage(WM_MEASUREITEM, 7, reinterpret_cast<LPARAM>(&listItem));
    EXPECT_EQ(sub.measured.size(), 1u);
    SetMenu(plainOwner.m_hWnd, nullptr);
    RemoveMenu(bar, 0, MF_BYPOSITION); // the popup belongs to its object
    DestroyMenu(bar);
}

TEST_F(MenuOwnerDraw, aMenuWithoutAnObjectIsLeftToTheLayer)
{
    HMENU raw = CreatePopupMenu();
    AppendMenuW(raw, MF_STRING, ID_PLAIN, u"&Plain");
    AppendMenuW(raw, MF_OWNERDRAW, ID_RED, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(150)));
    CMenu* temporary = CMenu::FromHandle(raw); // not attached: routing skips it
    Show(*temporary, plainOwner, 1);
    EXPECT_TRUE(menu.measured.empty());
    EXPECT_TRUE(menu.drawn.empty());
    EXPECT_NE(middle, RGB(255, 0, 0));
    DestroyMenu(raw);
}

} // namespace menu_owner_draw_test
