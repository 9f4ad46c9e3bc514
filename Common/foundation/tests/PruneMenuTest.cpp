#include "Common/foundation/PruneMenu.h"

#include "Platform/mfc/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prune_menu_test {

namespace
{
const UINT ID_OPEN = 100, ID_PRINT = 101, ID_DELETE = 102, ID_UNHANDLED = 103, ID_HIDDEN = 104;

class CTarget : public CCmdTarget
{
public:
    bool canDelete = true;
    void OnOpen() {}
    void OnPrint() {}
    void OnUpdatePrint(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateDelete(CCmdUI* ui) { ui->Enable(canDelete); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTarget, CCmdTarget)
ON_COMMAND(ID_OPEN, OnOpen)
ON_COMMAND(ID_PRINT, OnPrint)
ON_UPDATE_COMMAND_UI(ID_PRINT, OnUpdatePrint)
ON_UPDATE_COMMAND_UI(ID_DELETE, OnUpdateDelete)
END_MESSAGE_MAP()

// "-" is a separator; other words are items of the ids above.
HMENU Build(const std::vector<std::string>& words)
{
    HMENU menu = CreatePopupMenu();
    for (const auto& w : words)
    {
        UINT id = w == "Open" ? ID_OPEN : w == "Print" ? ID_PRINT : w == "Delete" ? ID_DELETE
                  : w == "Odd" ? ID_UNHANDLED : ID_HIDDEN;
        std::u16string text(w.begin(), w.end());
        AppendMenuW(menu, w == "-" ? MF_SEPARATOR : MF_STRING, w == "-" ? 0 : id, text.c_str());
    }
    return menu;
}

std::string Words(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        WCHAR text[32] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 32, MF_BYPOSITION);
        out += out.empty() ? "" : " ";
        if (GetMenuItemID(menu, i) == 0)
            out += "-";
        for (const WCHAR* c = text; *c; ++c)
            out += static_cast<char>(*c);
    }
    return out;
}
} // namespace

TEST(PruningAContextMenu, dropsGreyedItemsAndTheSeparatorsTheyLeave)
{
    struct Case
    {
        std::vector<std::string> items;
        std::string after;
    };
    const Case cases[] = {
        {{"Open", "-", "Print", "-", "Delete"}, "Open - Delete"},
        {{"Open", "-", "-"}, "Open -"},          // the walk does not look back
        {{"-", "Open", "-"}, "Open"},
        {{"Open", "Odd", "Delete"}, "Open Delete"}, // no handler at all: disabled, so gone
        {{"-", "-"}, "-"},                        // the second moved up past the walk
        {{}, ""},
    };
    CTarget target;
    for (const auto& c : cases)
    {
        HMENU menu = Build(c.items);
        PruneMenu(menu, &target);
        EXPECT_EQ(Words(menu), c.after) << c.items.size() << " items";
        DestroyMenu(menu);
    }
}

TEST(PruningAContextMenu, followsTheUpdateHandlersAndKeepsSubMenus)
{
    CTarget target;
    target.canDelete = false;
    HMENU menu = Build({"Open", "Delete"});
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, ID_OPEN, u"Inner");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
    // An item greyed beforehand but enabled by its handler stays.
    AppendMenuW(menu, MF_STRING | MF_GRAYED, ID_OPEN, u"Again");
    PruneMenu(menu, &target);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetSubMenu(menu, 1), sub);
    EXPECT_EQ(GetMenuItemID(menu, 2), ID_OPEN);
    DestroyMenu(menu);
    PruneMenu(nullptr, &target); // no menu: nothing happens
}

} // namespace prune_menu_test
