// The category pane's drags and clipboard over a real catalog: a category
// dragged onto another moves below it (a copy with Ctrl), onto a sibling
// that has a child of its name merges after the question, onto the
// categories heading goes to the top level; the drops that would change
// nothing are refused while dragging; cut and paste moves a category once
// and empties the clipboard, copy and paste leaves it; files dropped on a
// category are given it; a drag resting on a closed category opens it.
#include "CategoryPaneFixture.h"

#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/Records.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace category_editing_test
{
using namespace browsetest;
using Tree = browse::CCategoryTreeCtrl;

std::string LittleEndianBytes(INT64 value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

class CategoryEditing : public CategoryPane
{
protected:
    // The catalog's categories as "Root/child/..." paths, read through a
    // second connection.
    std::set<std::string> CatalogPaths()
    {
        std::set<std::string> paths;
        CDBConnectionCore second;
        EXPECT_EQ(second.Connect(W(files.Path("catalog")).c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CollectionClass<CDBCategoryRootRec> roots;
        EXPECT_EQ(second.GetCategoryInterface()->GetCategoryRootList(&roots), DB_OK);
        std::map<INT64, std::pair<INT64, std::string>> records; // id -> parent, name
        for (const CDBCategoryRootRec* root : roots.Items())
        {
            INT64 top = 0;
            if (second.GetCategoryInterface()->GetCategoryIDByRootID(root->CAT_ROOTID, top) != DB_OK)
                continue;
            CDBCategoryTree tree;
            if (second.GetCategoryInterface()->GetCategoryTree(0, top, 0, &tree) != DB_OK)
                continue;
            for (const CDBCategoryRec* r : tree.Items())
                records[r->CAT_ID] = {r->CAT_ID == top ? 0 : r->PRNT_ID, N(r->NAME)};
        }
        for (const auto& [id, record] : records)
        {
            std::string path = record.second;
            for (auto up = records.find(record.first); up != records.end(); up = records.find(up->second.first))
                path = up->second.second + "/" + path;
            paths.insert(path);
        }
        return paths;
    }
    // The tree's items below an item, as "name/child" paths.
    std::set<std::string> ItemPaths(HTREEITEM from = nullptr, const std::string& above = "")
    {
        std::set<std::string> paths;
        if (!from)
            from = control->GetCategoriesHeading();
        for (HTREEITEM i = control->GetChildItem(from); i; i = control->GetNextSiblingItem(i))
        {
            const std::string path = above + N(control->GetItemLabel(i));
            paths.insert(path);
            for (const std::string& below : ItemPaths(i, path + "/"))
                paths.insert(below);
        }
        return paths;
    }
    INT64 IdOf(const std::string& name)
    {
        CCategoryTree::CCategoryTreeNode* node = control->GetCategoryNode(Item(name));
        return node ? node->GetCategory()->GetID() : 0;
    }
    static win::DragData CategoryData(INT64 id)
    {
        win::DragData data;
        data.Set(CDropDataReader::kCategoryDropFormat, LittleEndianBytes(id));
        return data;
    }
    // The middle of an item's label, in the tree's client co-ordinates.
    POINT On(HTREEITEM item)
    {
        control->EnsureVisible(item);
        RECT label{};
        EXPECT_TRUE(control->GetItemRect(item, &label, TRUE));
        return POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    }
    // A drag of the category onto the item, dropped as Qt delivers it.
    DWORD Drop(const std::string& category, HTREEITEM onto, DWORD keys = MK_LBUTTON)
    {
        const DWORD effect =
            win::test::DropDataFromDesktop(control->GetSafeHwnd(), On(onto), CategoryData(IdOf(category)), keys);
        win::test::PumpUntilIdle();
        return effect;
    }
    static bool OnClipboard(const char16_t* format)
    {
        return IsClipboardFormatAvailable(RegisterClipboardFormatW(format)) != FALSE;
    }
    // The category on the clipboard, 0 for none.
    static INT64 ClipboardCategory()
    {
        INT64 id = 0;
        if (!OpenClipboard(nullptr))
            return 0;
        if (HANDLE block = GetClipboardData(RegisterClipboardFormatW(CDropDataReader::kCategoryDropFormat)))
        {
            std::memcpy(&id, GlobalLock(block), sizeof id);
            GlobalUnlock(block);
        }
        CloseClipboard();
        return id;
    }
    static DWORD ClipboardEffect()
    {
        DWORD effect = 0;
        if (!OpenClipboard(nullptr))
            return 0;
        if (HANDLE block = GetClipboardData(RegisterClipboardFormatW(CDropDataReader::kPreferredDropEffectFormat)))
        {
            std::memcpy(&effect, GlobalLock(block), sizeof effect);
            GlobalUnlock(block);
        }
        CloseClipboard();
        return effect;
    }
    CCategoryTree::CCategoryTreeNode* GetCategoryNodeOf(HTREEITEM item) { return control->GetCategoryNode(item); }
    // Ctrl and a letter, as the user presses them in the focused tree.
    static void CtrlKey(int letter)
    {
        win::test::KeyDown(VK_CONTROL);
        win::test::KeyDown(letter);
        win::test::KeyUp(letter);
        win::test::KeyUp(VK_CONTROL);
        win::test::PumpUntilIdle();
    }
    void Target(HTREEITEM item)
    {
        control->SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item));
    }
};

// Each drag in turn, over the same catalog: what the drop took, the
// question asked, and the catalog's categories (a second connection) and
// the tree's items after it.
TEST_F(CategoryEditing, aDragMovesACategoryCtrlCopiesItAndASameNamedSiblingMerges)
{
    Show();
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        CCategoryTree::CCategoryTreeNode* harbour = model->FindByName(model->GetRootNode(), u"Harbour", TRUE);
        ASSERT_NE(harbour, nullptr);
        ASSERT_NE(model->AddCategory(harbour, u"Pier", 0), nullptr);
    }
    control.reset();
    Show();
    struct Step
    {
        const char* what;
        const char* category;
        const char* onto; // a category, or "heading"
        DWORD keys;
        int reply;
        DWORD effect;
        std::vector<UINT> asked;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Step steps[] = {
        {"a drag moves", "Lake", "Other", MK_LBUTTON, IDYES, DROPEFFECT_MOVE, {}, {"Other/Lake"}, {"Places/Lake"}},
        {"Ctrl copies",
         "Harbour",
         "Other",
         MK_LBUTTON | MK_CONTROL,
         IDYES,
         DROPEFFECT_COPY,
         {},
         {"Places/Harbour/Pier", "Other/Harbour/Pier"},
         {}},
        {"a subcategory onto the heading is a new top-level category",
         "city",
         "heading",
         MK_LBUTTON,
         IDYES,
         DROPEFFECT_MOVE,
         {},
         {"city"},
         {"Places/city"}},
        // Places' Harbour onto Other, which has a Harbour now.
        {"a same-named sibling: No leaves both",
         "Places/Harbour",
         "Other",
         MK_LBUTTON,
         IDNO,
         DROPEFFECT_NONE,
         {Tree::kTextMergeQuestion},
         {"Places/Harbour/Pier", "Other/Harbour/Pier"},
         {}},
        {"a same-named sibling: Yes merges",
         "Places/Harbour",
         "Other",
         MK_LBUTTON,
         IDYES,
         DROPEFFECT_MOVE,
         {Tree::kTextMergeQuestion, Tree::kTextMergeQuestion},
         {"Other/Harbour/Pier"},
         {"Places/Harbour", "Places/Harbour/Pier"}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        askedTexts.clear();
        yesNoReply = s.reply;
        browser->categoriesChanged.clear();
        std::string category = s.category;
        HTREEITEM source = nullptr;
        if (const size_t slash = category.find('/'); slash != std::string::npos)
        {
            // A category by its parent, where two share a name.
            for (HTREEITEM i = control->GetChildItem(Item(category.substr(0, slash))); i && !source;
                 i = control->GetNextSiblingItem(i))
                if (N(control->GetItemLabel(i)) == category.substr(slash + 1))
                    source = i;
        }
        else
            source = Item(category);
        ASSERT_NE(source, nullptr);
        HTREEITEM onto = std::string(s.onto) == "heading" ? control->GetCategoriesHeading() : Item(s.onto);
        ASSERT_NE(onto, nullptr);
        const INT64 id = control->GetCategoryNode(source)->GetCategory()->GetID();
        const DWORD effect = win::test::DropDataFromDesktop(control->GetSafeHwnd(), On(onto), CategoryData(id), s.keys);
        win::test::PumpUntilIdle();
        EXPECT_EQ(effect, s.effect);
        EXPECT_EQ(askedTexts, s.asked);
        const std::set<std::string> catalog = CatalogPaths();
        const std::set<std::string> items = ItemPaths();
        for (const std::string& p : s.present)
        {
            EXPECT_EQ(catalog.count(p), 1u) << p << " in the catalog";
            EXPECT_EQ(items.count(p), 1u) << p << " in the tree";
        }
        for (const std::string& p : s.absent)
        {
            EXPECT_EQ(catalog.count(p), 0u) << p << " in the catalog";
            EXPECT_EQ(items.count(p), 0u) << p << " in the tree";
        }
        EXPECT_EQ(browser->categoriesChanged.empty(), s.effect == DROPEFFECT_NONE) << "the frames hear of it";
        EXPECT_EQ(control->GetDropHighlightItem(), nullptr);
    }
    // The pane's tree follows the catalog: a fresh tree of it shows the same.
    control.reset();
    Show();
    EXPECT_EQ(ItemPaths(), CatalogPaths());
}

// Where a dragged category may go: the effect the drag shows over each item
// (Ctrl copies), the drop-highlighted item, and the refusals that change
// nothing (itself, its parent, its own subtree, the heading for a
// first-level category, a rating, another heading).
TEST_F(CategoryEditing, aDragShowsWhereTheCategoryMayGoAndRefusesDropsThatChangeNothing)
{
    Show();
    struct Case
    {
        const char* category;
        const char* over; // a category, "heading", "ratings", "rating 3"
        DWORD keys;
        DWORD effect;
    };
    const Case cases[] = {
        {"Lake", "Lake", MK_LBUTTON, DROPEFFECT_NONE},
        {"Lake", "Places", MK_LBUTTON, DROPEFFECT_NONE},
        {"Places", "Lake", MK_LBUTTON, DROPEFFECT_NONE},
        {"Places", "heading", MK_LBUTTON, DROPEFFECT_NONE},
        {"Lake", "heading", MK_LBUTTON, DROPEFFECT_MOVE},
        {"Lake", "Harbour", MK_LBUTTON, DROPEFFECT_MOVE},
        {"Lake", "Other", MK_LBUTTON, DROPEFFECT_MOVE},
        {"Lake", "Other", MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
        {"Places", "Other", MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
        {"Lake", "rating 3", MK_LBUTTON, DROPEFFECT_NONE},
        {"Lake", "ratings", MK_LBUTTON, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.category) + " over " + c.over + ((c.keys & MK_CONTROL) ? " with Ctrl" : ""));
        const std::string over = c.over;
        HTREEITEM item = over == "heading"   ? control->GetCategoriesHeading()
                         : over == "ratings" ? control->GetRatingsHeading()
                                             : Item(over);
        ASSERT_NE(item, nullptr);
        const DWORD effect = win::test::DragDataOverFromDesktop(control->GetSafeHwnd(), On(item),
                                                                CategoryData(IdOf(c.category)), c.keys);
        win::test::PumpUntilIdle();
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(control->GetDropHighlightItem(), c.effect ? item : nullptr);
        if (GetCategoryNodeOf(item))
            EXPECT_EQ(control->IsValidCategoryDrop(GetCategoryNodeOf(Item(c.category)), item),
                      c.effect != DROPEFFECT_NONE);
        win::test::DragLeaveFromDesktop(control->GetSafeHwnd());
        win::test::PumpUntilIdle();
        EXPECT_EQ(control->GetDropHighlightItem(), nullptr) << "the highlight goes when the drag leaves";
    }
    EXPECT_EQ(CatalogPaths().count("Places/Lake"), 1u) << "dragging over changes nothing";
    // Dropped where it is anyway (a paste on its parent): the user is told, nothing changes.
    EXPECT_EQ(control->MoveOrCopyCategory(GetCategoryNodeOf(Item("Lake")), GetCategoryNodeOf(Item("Places")),
                                          DROPEFFECT_MOVE),
              0);
    EXPECT_EQ(toldTexts, std::vector<UINT>{Tree::kTextAlreadyThere});
}

// Cut and paste moves the category once and empties the clipboard; copy
// and paste copies it and leaves the clipboard as it was; a locked
// category is copied but never cut; the keys do what the commands do.
TEST_F(CategoryEditing, cutAndPasteMovesOnceAndEmptiesTheClipboardCopyAndPasteLeavesIt)
{
    Show();
    // Ctrl+X on the caret item (Lake) marks it cut and puts it on the clipboard.
    control->SetFocus();
    control->SelectItem(Item("Lake"));
    win::test::PumpUntilIdle();
    CtrlKey('X');
    EXPECT_EQ(ClipboardCategory(), IdOf("Lake"));
    EXPECT_EQ(ClipboardEffect(), DWORD(DROPEFFECT_MOVE));
    EXPECT_TRUE(control->GetItemState(Item("Lake"), TVIS_CUT) & TVIS_CUT);
    // Pasted on Other (the menu's target): moved, and the clipboard is empty.
    Target(Item("Other"));
    EXPECT_TRUE(control->CanRunCategoryCommand(Tree::kCommandPaste));
    EXPECT_TRUE(control->RunCategoryCommand(Tree::kCommandPaste));
    win::test::PumpUntilIdle();
    EXPECT_EQ(CatalogPaths().count("Other/Lake"), 1u);
    EXPECT_EQ(CatalogPaths().count("Places/Lake"), 0u);
    EXPECT_FALSE(OnClipboard(CDropDataReader::kCategoryDropFormat)) << "a cut is pasted once";
    EXPECT_FALSE(control->GetItemState(Item("Lake"), TVIS_CUT) & TVIS_CUT);
    EXPECT_EQ(control->GetDropHighlightItem(), nullptr);

    // Copy Harbour (the menu's command), paste it on Other twice with Ctrl+V:
    // a copy, then the question of the same name (answered No).
    Target(Item("Harbour"));
    EXPECT_TRUE(control->RunCategoryCommand(Tree::kCommandCopy));
    EXPECT_EQ(ClipboardEffect(), DWORD(DROPEFFECT_COPY));
    control->SelectItem(Item("Other"));
    win::test::PumpUntilIdle();
    CtrlKey('V');
    EXPECT_EQ(CatalogPaths().count("Other/Harbour"), 1u);
    EXPECT_EQ(CatalogPaths().count("Places/Harbour"), 1u);
    EXPECT_TRUE(OnClipboard(CDropDataReader::kCategoryDropFormat)) << "a copy stays on the clipboard";
    yesNoReply = IDNO;
    askedTexts.clear();
    CtrlKey('V');
    EXPECT_EQ(askedTexts, std::vector<UINT>{Tree::kTextMergeQuestion});

    // Pasting the copied category on its own parent changes nothing: not offered.
    Target(Item("Places"));
    EXPECT_FALSE(control->CanRunCategoryCommand(Tree::kCommandPaste));

    // A locked category may be copied, never cut.
    {
        CCategoryTree::CCategoryTreeNode* city = GetCategoryNodeOf(Item("city"));
        std::lock_guard<std::mutex> held(model->GetLock());
        city->GetCategory()->SetAttributes(1);
    }
    Target(Item("city"));
    EXPECT_FALSE(control->CanRunCategoryCommand(Tree::kCommandCut));
    EXPECT_FALSE(control->RunCategoryCommand(Tree::kCommandCut));
    EXPECT_TRUE(control->CanRunCategoryCommand(Tree::kCommandCopy));
    EXPECT_TRUE(control->RunCategoryCommand(Tree::kCommandCopy));
    EXPECT_EQ(ClipboardCategory(), IdOf("city"));
}

// Pictures dragged from another program over a category show the link
// cursor (a copy where the drag offers no link) and, dropped, carry it in
// the catalog (a second connection reads it); over a heading that is no
// category they are refused.
TEST_F(CategoryEditing, picturesDroppedOnACategoryCarryItInTheCatalog)
{
    const char* const kJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";
    for (const char* name : {"photos/quay.jpg", "photos/pier.jpg"})
        ASSERT_TRUE(std::filesystem::copy_file(kJpeg, files.Path(name)));
    Show();
    const std::vector<std::u16string> pictures{W(files.Path("photos/quay.jpg")), W(files.Path("photos/pier.jpg"))};
    // The link cursor where the drag offers it, else a copy (the pictures stay where they are).
    EXPECT_EQ(win::test::DragOverFromDesktop(control->GetSafeHwnd(), On(Item("Lake")), pictures, DROPEFFECT_COPY,
                                             DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK),
              DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(control->GetDropHighlightItem(), Item("Lake"));
    win::test::DragLeaveFromDesktop(control->GetSafeHwnd());
    EXPECT_EQ(win::test::DragOverFromDesktop(control->GetSafeHwnd(), On(Item("Lake")), pictures),
              DWORD(DROPEFFECT_COPY));
    win::test::DragLeaveFromDesktop(control->GetSafeHwnd());
    // Over a heading that is no category they are refused.
    EXPECT_EQ(win::test::DragOverFromDesktop(control->GetSafeHwnd(), On(control->GetSpecialItemsHeading()), pictures),
              DWORD(DROPEFFECT_NONE));
    win::test::DragLeaveFromDesktop(control->GetSafeHwnd());
    EXPECT_NE(win::test::DropFromDesktop(control->GetSafeHwnd(), On(Item("Lake")), pictures), DWORD(DROPEFFECT_NONE));
    win::test::PumpUntilIdle();
    const auto carried = [&](INT64 category) {
        CDBConnectionCore second;
        EXPECT_EQ(second.Connect(W(files.Path("catalog")).c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        EXPECT_EQ(second.GetCategoryInterface()->GetCategoryAssetJoinList(category, 0, 0, &joins), DB_OK);
        return joins.GetCount();
    };
    EXPECT_EQ(carried(IdOf("Lake")), 2);
    EXPECT_EQ(carried(IdOf("Harbour")), 0);
    EXPECT_EQ(control->GetDropHighlightItem(), nullptr);
}

// A drag resting on a closed category opens it once a second has passed
// (not before); pressing the second button as well toggles it at once.
TEST_F(CategoryEditing, aDragRestingOnAClosedCategoryOpensItAfterASecond)
{
    win::test::UseTestClock();
    Show();
    HTREEITEM places = Item("Places");
    control->Expand(places, TVE_COLLAPSE);
    win::test::PumpUntilIdle();
    const auto open = [&] { return (control->GetItemState(places, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; };
    ASSERT_FALSE(open());
    const win::DragData lake = CategoryData(IdOf("Lake"));
    win::test::DragDataOverFromDesktop(control->GetSafeHwnd(), On(places), lake);
    win::test::AdvanceClock(Tree::kDragHoverDelay - 10);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(open()) << "before the second";
    win::test::AdvanceClock(20);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(open()) << "after the second";
    // Both buttons: closed at once, and the one second does not open it again.
    win::test::DragDataOverFromDesktop(control->GetSafeHwnd(), On(places), lake, MK_LBUTTON | MK_RBUTTON);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(open());
    win::test::AdvanceClock(Tree::kDragHoverDelay + 10);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(open());
    win::test::DragLeaveFromDesktop(control->GetSafeHwnd());
}
// The browser's New Category (9502) opens the create dialog with its parent
// chooser: "Quay" typed, Harbour chosen as its parent, OK: the category is
// in the catalog and in the tree below Harbour, and the frames hear of it.
class DialogAnswerer : public CWnd
{
public:
    static constexpr UINT kAnswer = WM_APP + 71;
    std::function<void(HWND dialog)> answer;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kAnswer)
        {
            answer(FindWindowW(nullptr, u"New Category"));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(CategoryEditing, theBrowsersNewCategoryOpensTheDialogWithItsParentChooser)
{
    Show();
    DialogAnswerer answerer;
    ASSERT_TRUE(answerer.CreateEx(0, nullptr, u"answerer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    std::string startName = "?";
    bool chooserShown = false;
    answerer.answer = [&](HWND dialog) {
        ASSERT_NE(dialog, nullptr) << "no create dialog";
        WCHAR typed[64] = {};
        GetWindowTextW(GetDlgItem(dialog, CCategoryCreateDlg::kNameEdit), typed, 64);
        startName = win32::Utf16ToUtf8(typed);
        HWND chooser = GetDlgItem(dialog, CCategoryCreateDlg::kParentChooser);
        chooserShown = chooser && IsWindowVisible(chooser);
        SetWindowTextW(GetDlgItem(dialog, CCategoryCreateDlg::kNameEdit), u"Quay");
        HWND sub = GetDlgItem(dialog, CCategoryCreateDlg::kSubcategoryRadio);
        SendMessageW(GetDlgItem(dialog, CCategoryCreateDlg::kNewRootRadio), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(sub, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CCategoryCreateDlg::kSubcategoryRadio, BN_CLICKED),
                     reinterpret_cast<LPARAM>(sub));
        const LRESULT harbour = SendMessageW(chooser, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"Harbour"));
        SendMessageW(chooser, CB_SETCURSEL, WPARAM(harbour), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    };
    browser->categoriesChanged.clear();
    answerer.PostMessage(DialogAnswerer::kAnswer);
    EXPECT_TRUE(control->CreateCategory());
    answerer.DestroyWindow();
    EXPECT_EQ(startName, "") << "no default name";
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(CatalogPaths().count("Places/Harbour/Quay"), 1u);
    EXPECT_EQ(ItemPaths().count("Places/Harbour/Quay"), 1u);
    EXPECT_EQ(browser->categoriesChanged, std::vector<int>{0});
}
} // namespace category_editing_test
