// CMenu and the command-update pass before a popup shows.

#include "Platform/mfc/Menu.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace menu_test {

namespace
{
const UINT ID_COPY = 501, ID_PASTE = 502, ID_ZOOM_FIT = 510, ID_ZOOM_FULL = 511, ID_RENAME = 520, ID_FREE = 530;

class CContextView : public CWnd
{
public:
    bool canPaste = false;
    UINT zoom = ID_ZOOM_FULL;
    int initPopups = 0;
    UINT stateSeenByHandler = 0;
    int copies = 0;
    void OnUpdatePaste(CCmdUI* ui) { ui->Enable(canPaste); }
    void OnUpdateCopy(CCmdUI* ui) { ui->SetCheck(1); }
    void OnUpdateZoom(CCmdUI* ui) { ui->SetRadio(ui->m_nID == zoom); }
    void OnUpdateRename(CCmdUI* ui) { ui->SetText(u"&Rename 3 files"); }
    void OnCopy() { ++copies; }
    void OnInitMenuPopup(CMenu* popup, UINT, BOOL)
    {
        ++initPopups;
        // The update handlers ran before this handler.
        stateSeenByHandler = popup->GetMenuState(ID_COPY, MF_BYCOMMAND);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CContextView, CWnd)
ON_WM_INITMENUPOPUP()
ON_COMMAND(ID_COPY, OnCopy)
ON_UPDATE_COMMAND_UI(ID_COPY, OnUpdateCopy)
ON_UPDATE_COMMAND_UI(ID_PASTE, OnUpdatePaste)
ON_UPDATE_COMMAND_UI_RANGE(ID_ZOOM_FIT, ID_ZOOM_FULL, OnUpdateZoom)
ON_UPDATE_COMMAND_UI(ID_RENAME, OnUpdateRename)
END_MESSAGE_MAP()

class MenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr));
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, ID_COPY, u"&Copy");
        menu.AppendMenu(MF_STRING, ID_PASTE, u"&Paste");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | MF_CHECKED, ID_ZOOM_FIT, u"&Fit");
        menu.AppendMenu(MF_STRING, ID_ZOOM_FULL, u"F&ull");
        menu.AppendMenu(MF_STRING, ID_RENAME, u"Re&name");
        menu.AppendMenu(MF_STRING | MF_GRAYED, ID_FREE, u"Free");
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(nullptr);
        view.DestroyWindow();
        win::test::PumpUntilIdle();
    }
    CContextView view;
    CMenu menu;
};
} // namespace

TEST_F(MenuFixture, updateHandlersSetTheItemsBeforeThePopupShows)
{
    UINT paste = 0, fit = 0, full = 0, copy = 0, free = 0;
    CString renamed;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        CMenu* shown = CMenu::FromHandle(r.menu);
        paste = shown->GetMenuState(ID_PASTE, MF_BYCOMMAND);
        fit = shown->GetMenuState(ID_ZOOM_FIT, MF_BYCOMMAND);
        full = shown->GetMenuState(ID_ZOOM_FULL, MF_BYCOMMAND);
        copy = shown->GetMenuState(ID_COPY, MF_BYCOMMAND);
        free = shown->GetMenuState(ID_FREE, MF_BYCOMMAND);
        shown->GetMenuString(ID_RENAME, renamed, MF_BYCOMMAND);
        return static_cast<int>(ID_PASTE);
    });
    // Paste is disabled by its handler, so the answer chooses nothing.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 20, 20, &view), 0);
    EXPECT_EQ(view.initPopups, 1);
    EXPECT_EQ(paste, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(fit, static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(full, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(copy, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(view.stateSeenByHandler, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(free, static_cast<UINT>(MF_GRAYED)); // no handler: left as it was
    EXPECT_EQ(renamed, CString(u"&Rename 3 files"));

    view.canPaste = true;
    view.zoom = ID_ZOOM_FIT;
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 20, 20, &view), static_cast<BOOL>(ID_PASTE));
    EXPECT_EQ(menu.GetMenuState(ID_ZOOM_FIT, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(menu.GetMenuState(ID_ZOOM_FULL, MF_BYCOMMAND), static_cast<UINT>(MF_UNCHECKED));
}

TEST_F(MenuFixture, aChosenItemReachesTheCommandHandler)
{
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) {
        win::test::Type(u"c");
        return win::kPopupMenuRunLoop;
    });
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTBUTTON, 20, 20, &view));
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.copies, 1);
}

TEST(ACMenu, wrapsHandlesAndOwnsOnlyWhatItAttached)
{
    HMENU raw = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(raw, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&More");
    {
        CMenu* temp = CMenu::FromHandle(raw);
        ASSERT_NE(temp, nullptr);
        EXPECT_EQ(CMenu::FromHandle(raw), temp);
        EXPECT_EQ(CMenu::FromHandlePermanent(raw), nullptr);
        EXPECT_EQ(temp->GetSubMenu(0)->m_hMenu, sub);
        EXPECT_EQ(temp->GetSubMenu(5), nullptr);
        CMenu::DeleteTempMap();
        EXPECT_TRUE(IsMenu(raw)); // a temporary does not destroy
    }
    {
        CMenu owner;
        ASSERT_TRUE(owner.Attach(raw));
        EXPECT_FALSE(owner.Attach(sub)); // already holds one
        EXPECT_EQ(CMenu::FromHandle(raw), &owner);
        EXPECT_EQ(owner.GetMenuItemCount(), 1u);
    }
    EXPECT_FALSE(IsMenu(raw));
    EXPECT_FALSE(IsMenu(sub));
    CMenu detached;
    ASSERT_TRUE(detached.CreateMenu());
    HMENU kept = detached.Detach();
    EXPECT_FALSE(detached.DestroyMenu());
    EXPECT_TRUE(IsMenu(kept));
    DestroyMenu(kept);
    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(4242u)); // no such menu in the resource module
    EXPECT_EQ(missing.m_hMenu, nullptr);
}

} // namespace menu_test
