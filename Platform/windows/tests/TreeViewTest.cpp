// The tree-view control: inserting in place, walking the items, the caret
// and the drop highlight with the parent's say, expanding, deleting, stale
// handles, clicks and a rendered tree.

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TreeView.h"

#include "Support.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

namespace tree_view_test {

using namespace support;
using namespace win::test;

namespace
{
// Fixture for the tests below. It puts every tree under one control parent whose handler records
// the notifications it gets and answers them, so a test drives the control by messages and then
// compares its replies with what the parent was told. The test framework builds a new fixture for
// each test, so the records and the refusals start empty.
class ATreeView : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = MakeControlParent(40, 40, 400, 400);
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            // The cast comes before the code is known, so only hdr may be read at this point.
            // itemOld and itemNew are read further down, once the code shows that the notification
            // carries them.
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
            // Focus changes are handed back as not handled and leave no record, so a click or
            // SetFocus in a test adds nothing to the lists.
            if (nm->hdr.code == NM_SETFOCUS || nm->hdr.code == NM_KILLFOCUS)
                return false;
            codes.push_back(nm->hdr.code);
            if (nm->hdr.code == TVN_DELETEITEMW)
                deletedData.push_back(nm->itemOld.lParam);
            if (nm->hdr.code == TVN_SELCHANGEDW)
                selected.push_back(nm->itemNew.hItem);
            // TRUE is the veto for the "-ING" notifications: with TVN_SELCHANGINGW in refuse the
            // caret stays, and with TVN_ITEMEXPANDINGW the item does not open. An empty set
            // answers FALSE, which lets the change go on.
            result = refuse.count(nm->hdr.code) ? TRUE : FALSE;
            return true;
        });
    }
    // The trees of a test all share this parent and the id 6, so the records do not tell them
    // apart. The default styles put buttons on root items too, which the click test needs, because
    // its button belongs to a root item.
    HWND Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, int w = 240, int h = 200)
    {
        return CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(6)), nullptr, nullptr);
    }
    // Returns the new item's handle, or null when the tree refuses the parent or the sibling. The
    // data comes back as itemOld.lParam when the item is deleted, which is how the deletion test
    // knows which item went and when.
    static HTREEITEM Insert(HWND tree, HTREEITEM under, HTREEITEM after, const char16_t* text, LPARAM data = 0)
    {
        TVINSERTSTRUCTW ins{};
        ins.hParent = under;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        // The structure's text pointer is not const because the same structure also serves to read
        // text; an insertion only reads from it.
        ins.item.pszText = const_cast<LPWSTR>(text);
        ins.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    // The code chooses the relation to follow. TVGN_ROOT, TVGN_CARET and TVGN_DROPHILITE ask about
    // the tree as a whole, so callers pass null as the item for them.
    static HTREEITEM Next(HWND tree, UINT code, HTREEITEM item)
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    static std::u16string Text(HWND tree, HTREEITEM item)
    {
        WCHAR buffer[64] = {};
        TVITEMW tvi{};
        tvi.mask = TVIF_TEXT;
        tvi.hItem = item;
        tvi.pszText = buffer;
        tvi.cchTextMax = 64;
        if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi)))
            return u"<none>";
        return buffer;
    }
    // Takes the first child and then follows the next-sibling links, so the result is in tree
    // order and one level deep. It does not depend on the item being open.
    static std::vector<std::u16string> Children(HWND tree, HTREEITEM under)
    {
        std::vector<std::u16string> out;
        for (HTREEITEM i = Next(tree, TVGN_CHILD, under); i; i = Next(tree, TVGN_NEXT, i))
            out.push_back(Text(tree, i));
        return out;
    }
    // Moves the caret with TVGN_CARET or the drop highlight with TVGN_DROPHILITE. False means the
    // tree did not make the change, for example because the parent vetoed it.
    static bool Select(HWND tree, UINT code, HTREEITEM item)
    {
        return SendMessageW(tree, TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)) != 0;
    }
    // This message takes the item in wParam and the wanted state bits in lParam, unlike the others
    // here, which take the item in lParam.
    static bool Expanded(HWND tree, HTREEITEM item)
    {
        return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    }
    HWND parent = nullptr;
    std::vector<UINT> codes;
    // The data of deleted items in the order their notifications came; a test that deletes twice
    // clears it in between.
    std::vector<LPARAM> deletedData;
    std::vector<HTREEITEM> selected;
    // Notification codes the parent answers with TRUE. A code stays refused until the test takes
    // it out again.
    std::set<UINT> refuse;
};

TEST_F(ATreeView, insertsFirstLastSortedOrAfterASibling)
{
    HWND tree = Tree();
    HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"Root");
    Insert(tree, root, TVI_LAST, u"delta");
    HTREEITEM bravo = Insert(tree, root, TVI_FIRST, u"bravo");
    // The sort ignores case: "Charlie" goes between "bravo" and "delta", while by plain character
    // codes the capital C would put it before "bravo".
    Insert(tree, root, TVI_SORT, u"Charlie");
    Insert(tree, root, bravo, u"after bravo");
    EXPECT_EQ(Children(tree, root), (std::vector<std::u16string>{u"bravo", u"after bravo", u"Charlie", u"delta"}));
    EXPECT_EQ(Next(tree, TVGN_ROOT, nullptr), root);
    EXPECT_EQ(Next(tree, TVGN_PARENT, bravo), root);
    EXPECT_EQ(Next(tree, TVGN_PARENT, root), nullptr);
    EXPECT_EQ(Next(tree, TVGN_PREVIOUS, bravo), nullptr);
    // The root and its four children make 5. The count is taken before the refused insertions
    // below.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);
    // A parent or a sibling the tree does not hold is refused.
    EXPECT_EQ(Insert(tree, reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(987654)), TVI_LAST, u"x"), nullptr);
    HWND other = Tree();
    // The handle is a live one, but it belongs to the first tree, so the check is about ownership
    // and not only about existence.
    EXPECT_EQ(Insert(other, bravo, TVI_LAST, u"x"), nullptr);
    // Here the parent is good and only the sibling is foreign: "y" lives in the other tree. The
    // insertion fails instead of falling back to the end of the list.
    EXPECT_EQ(Insert(tree, root, Insert(other, TVI_ROOT, TVI_LAST, u"y"), u"x"), nullptr);
}

TEST_F(ATreeView, movesTheCaretWithTheParentsConsentAndOpensTheWayToIt)
{
    HWND tree = Tree();
    HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"Root");
    HTREEITEM child = Insert(tree, root, TVI_LAST, u"Child");
    HTREEITEM leaf = Insert(tree, child, TVI_LAST, u"Leaf");
    // Inserting children does not open their parent, so the expansions seen after the selection
    // are the selection's own doing.
    EXPECT_FALSE(Expanded(tree, root));
    EXPECT_TRUE(Select(tree, TVGN_CARET, leaf));
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), leaf);
    EXPECT_TRUE(Expanded(tree, root));
    EXPECT_TRUE(Expanded(tree, child));
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(leaf), TVIS_SELECTED), TVIS_SELECTED);
    // Opening two levels on the way to the leaf still reports one change of selection, not one for
    // each level.
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], leaf);
    // A refused change keeps the caret.
    refuse.insert(TVN_SELCHANGINGW);
    EXPECT_FALSE(Select(tree, TVGN_CARET, root));
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), leaf);
    // The veto is lifted before the collapse, since the collapse has to move the caret too.
    refuse.clear();
    // Collapsing over the caret moves it up to the collapsed item.
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(root)));
    // The leaf was two levels below the root, so the caret skips the child, which is hidden as
    // well.
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), root);
    // The drop highlight is kept apart from the caret, and cleared by null.
    EXPECT_TRUE(Select(tree, TVGN_DROPHILITE, child));
    EXPECT_EQ(Next(tree, TVGN_DROPHILITE, nullptr), child);
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), root);
    EXPECT_TRUE(Select(tree, TVGN_DROPHILITE, nullptr));
    EXPECT_EQ(Next(tree, TVGN_DROPHILITE, nullptr), nullptr);
}

TEST_F(ATreeView, refusesAHandleOnceItsItemIsDeleted)
{
    HWND tree = Tree();
    HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"Root", 1);
    HTREEITEM a = Insert(tree, root, TVI_LAST, u"A", 2);
    Insert(tree, a, TVI_LAST, u"A1", 3);
    HTREEITEM b = Insert(tree, root, TVI_LAST, u"B", 4);
    // The caret is put on the item about to go, so the deletion has to deal with it.
    Select(tree, TVGN_CARET, a);
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(deletedData, (std::vector<LPARAM>{3, 2})); // children first
    EXPECT_EQ(Text(tree, a), u"<none>");
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    // A walk from a dead handle ends at once, although "B" was its next sibling a moment ago.
    EXPECT_EQ(Next(tree, TVGN_NEXT, a), nullptr);
    // The caret went with its item; it does not pass to the sibling or to the parent.
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), nullptr);
    EXPECT_EQ(Children(tree, root), std::vector<std::u16string>{u"B"});
    // A new item never takes a deleted item's handle.
    HTREEITEM again = Insert(tree, root, TVI_LAST, u"C");
    EXPECT_NE(again, a);
    // Cleared so that the count below covers only the second deletion.
    deletedData.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
    // "Root", "B" and "C" are left at this point. "C" was inserted with no data of its own, and
    // its deletion is still reported, with 0.
    EXPECT_EQ(deletedData.size(), 3u);
    EXPECT_EQ(Text(tree, b), u"<none>");
}

TEST_F(ATreeView, expandsOnTheButtonAndSelectsOnTheLabel)
{
    HWND tree = Tree();
    HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"Pictures");
    HTREEITEM child = Insert(tree, root, TVI_LAST, u"Holidays");
    RECT label{};
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle it fills. The
    // answer overwrites the handle, so it has to be copied in again before each request.
    std::memcpy(&label, &root, sizeof root);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    // The button sits left of the label, in the indent.
    TVHITTESTINFO hit{POINT{label.left - 10, (label.top + label.bottom) / 2}, 0, nullptr};
    // The hit test fills in the item and the flags for the point. Checking them first shows that
    // the click below really lands on the button.
    SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.hItem, root);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    Click(ScreenPoint(tree, hit.pt.x, hit.pt.y));
    PumpUntilIdle();
    EXPECT_TRUE(Expanded(tree, root));
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), nullptr); // the button does not select
    RECT childLabel{};
    std::memcpy(&childLabel, &child, sizeof child);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&childLabel)));
    EXPECT_GT(childLabel.left, label.left); // indented one level
    Click(ScreenPoint(tree, childLabel.left + 5, (childLabel.top + childLabel.bottom) / 2));
    PumpUntilIdle();
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), child);
    // Left goes to the parent; Left again closes it.
    KeyDown(VK_LEFT);
    KeyUp(VK_LEFT);
    PumpUntilIdle();
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), root);
    // The root is now the caret, is open and has no parent to move to, so the same key closes it
    // this time.
    KeyDown(VK_LEFT);
    KeyUp(VK_LEFT);
    PumpUntilIdle();
    EXPECT_FALSE(Expanded(tree, root));
    // A hidden item has no rectangle.
    std::memcpy(&childLabel, &child, sizeof child);
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&childLabel)));
    // The parent may refuse an expansion.
    refuse.insert(TVN_ITEMEXPANDINGW);
    // With the veto in place the message itself answers zero, so the caller learns of the refusal
    // without asking for the state.
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));
    EXPECT_FALSE(Expanded(tree, root));
}

// The whole row's rectangle: one row height per row above it, the client's
// width, none for a hidden item, and each follows insertions, deletions and
// closings above it.
TEST_F(ATreeView, givesEachRowOnShowItsRectangleAsTheRowsChange)
{
    HWND tree = Tree();
    HTREEITEM pictures = Insert(tree, TVI_ROOT, TVI_LAST, u"Pictures");
    HTREEITEM y2025 = Insert(tree, pictures, TVI_LAST, u"2025");
    HTREEITEM summer = Insert(tree, y2025, TVI_LAST, u"Summer");
    HTREEITEM docs = Insert(tree, TVI_ROOT, TVI_LAST, u"Documents");
    // Both levels have to be open for four rows to show; with only "Pictures" open, "Summer" would
    // have no rectangle.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(pictures));
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(y2025));
    RECT client{};
    GetClientRect(tree, &client);
    // FALSE asks for the whole row, where TRUE would ask for the label alone. The result tells
    // whether the item is on show at all.
    auto rowOf = [&](HTREEITEM item, RECT& r) {
        std::memcpy(&r, &item, sizeof item);
        return SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r)) != 0;
    };
    RECT first{};
    ASSERT_TRUE(rowOf(pictures, first));
    // The row height is measured, not assumed, and every expected position below is a multiple of
    // it.
    const int h = first.bottom - first.top;
    ASSERT_GT(h, 0);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.left, client.left);
    EXPECT_EQ(first.right, client.right);
    // The cases build on one another: each change acts on the tree the case before left behind, so
    // their order matters. For example, deleting "Albums" moves "Documents" from row 3 to row 2
    // only because "2025" was closed one case earlier.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        // Pointers to the handles, because before and winter are still null when the table is
        // built and get their values only when a change runs. Copies of the handles would stay
        // null.
        std::vector<std::pair<HTREEITEM*, int>> rows; // -1: hidden
    };
    HTREEITEM before = nullptr, winter = nullptr;
    const std::vector<Case> cases = {
        {"as inserted", [] {}, {{&pictures, 0}, {&y2025, 1}, {&summer, 2}, {&docs, 3}}},
        {"an item inserted first",
         [&] { before = Insert(tree, TVI_ROOT, TVI_FIRST, u"Albums"); },
         {{&before, 0}, {&pictures, 1}, {&y2025, 2}, {&summer, 3}, {&docs, 4}}},
        {"a child inserted above the last",
         [&] { winter = Insert(tree, y2025, TVI_LAST, u"Winter"); },
         {{&summer, 3}, {&winter, 4}, {&docs, 5}}},
        {"a closed parent",
         [&] { SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(y2025)); },
         {{&y2025, 2}, {&summer, -1}, {&winter, -1}, {&docs, 3}}},
        {"a deleted item above",
         [&] { SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(before)); },
         {{&pictures, 0}, {&y2025, 1}, {&summer, -1}, {&docs, 2}}},
        {"the parent opened again",
         [&] { SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(y2025)); },
         {{&summer, 2}, {&winter, 3}, {&docs, 4}}},
    };
    for (const Case& c : cases)
    {
        c.change();
        for (const auto& [item, row] : c.rows)
        {
            RECT r{};
            const bool shown = rowOf(*item, r);
            EXPECT_EQ(shown, row >= 0) << c.what << ", row " << row;
            // When only one of the two holds, the check above has already failed, and there is no
            // position worth comparing.
            if (shown && row >= 0)
            {
                // Row 3, for example, runs from 3h to 4h, so the rows touch with no gap between
                // them.
                EXPECT_EQ(r.top, row * h) << c.what;
                EXPECT_EQ(r.bottom, (row + 1) * h) << c.what;
                EXPECT_EQ(r.right, client.right) << c.what;
            }
        }
    }
}

TEST_F(ATreeView, drawsItsLinesButtonsAndTheSelectedLabel)
{
    HWND tree = Tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 240, 180);
    HTREEITEM pictures = Insert(tree, TVI_ROOT, TVI_LAST, u"Pictures");
    HTREEITEM y2025 = Insert(tree, pictures, TVI_LAST, u"2025");
    Insert(tree, y2025, TVI_LAST, u"Summer");
    HTREEITEM winter = Insert(tree, y2025, TVI_LAST, u"Winter");
    Insert(tree, pictures, TVI_LAST, u"2026");
    HTREEITEM docs = Insert(tree, TVI_ROOT, TVI_LAST, u"Documents");
    Insert(tree, docs, TVI_LAST, u"Scans");
    SetFocus(tree);
    // Selecting "Winter" opens "Pictures" and "2025" on the way, while "Documents" stays closed
    // with its button showing.
    Select(tree, TVGN_CARET, winter);
    Image image = RenderWindow(tree);
    // The picture is for looking at; the checks below read the pixels in memory.
    SavePng(image, lumiotest::ArtifactPath("treeview.png"));
    RECT label{};
    std::memcpy(&label, &winter, sizeof winter);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    // Two pixels in from the label's top right corner, where the selection's background is
    // expected rather than a letter.
    EXPECT_EQ(image.At(label.right - 2, label.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    // A point near the bottom right corner of the 240 by 180 control, past the rows, has the plain
    // window colour.
    EXPECT_EQ(image.At(230, 170), GetSysColor(COLOR_WINDOW));
    // The collapsed "Documents" has a button whose frame is drawn.
    RECT docsRow{};
    std::memcpy(&docsRow, &docs, sizeof docs);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&docsRow)));
    int mid = (docsRow.top + docsRow.bottom) / 2;
    int framed = 0;
    // Scans the indent left of the label, four pixels above the row's middle, where the top edge
    // of the button's frame runs. A one-pixel vertical line would add only one match, so five need
    // a horizontal edge.
    for (int x = 0; x < docsRow.left; ++x)
        framed += image.At(x, mid - 4) == GetSysColor(COLOR_BTNSHADOW);
    EXPECT_GE(framed, 5);
}
} // namespace

} // namespace tree_view_test
