// The offline property pane on its own, over real import states and the
// test catalog: the list's mixed values, commits, clears, keyword lists,
// Escape, the tagged toggle, the choice list's "(none)" and the divider;
// the category tree's three states, clicks, sorting and an id held twice;
// the keyword picker's lists and what OK writes (a vanished keyword left
// out); the organise presets' entries and the low halves of ids.

#include "AcquireFixture.h"

#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/acquire/ImportSettings.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/acquire/OfflineKeywordPicker.h"
#include "Products/Lumio/acquire/OfflinePropertyList.h"
#include "Products/Lumio/acquire/OfflinePropertyPages.h"
#include "Products/Lumio/acquire/OfflinePropertyPane.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "Products/Lumio/properties/PropertyList.h"

namespace acquiretest
{
namespace
{
// Drives a real offline property pane, hosted in a plain popup window, with in-memory import
// objects. MakePane builds the pane. A test then picks the mode, hands over files and works the
// list, tree or picker through window messages or direct calls. Results are read back from the
// objects, the catalog and the notifications the parent window collects in Changes(). List() and
// the pane's pages can be used only after MakePane, and the mode is set before the files because
// default mode ignores SetFiles.
class OfflinePane : public AcquireTest
{
protected:
    // The base fixture comes up first, then the GUI, then the parent window that MakePane needs.
    // Changes() is emptied after the window exists, so a test counts only what its own pane
    // reports.
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        SelectColorScheme(kColorSchemeLight);
        InstallCategoryTree();
        WNDCLASSW wc{};
        // A window procedure must be a plain function pointer, so this lambda can capture nothing
        // and cannot reach the fixture. It records through the static Changes() instead.
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == kPaneChangedMessage)
                Changes().push_back(int(w));
            return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = u"OfflinePaneTestParent";
        // The class is not unregistered in TearDown, so a later test in the same process finds the
        // name taken. The result can be ignored because the class already registered has the same
        // procedure.
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, u"OfflinePaneTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 420, 420, nullptr,
                                 nullptr, nullptr, nullptr);
        // parentWnd only wraps the handle so that the pane and the picker can take a CWnd as
        // parent. The handle itself is destroyed in TearDown, after Detach.
        parentWnd.Attach(parent);
        Changes().clear();
        import = NewImport(Card());
    }
    // Teardown runs in reverse: the pane goes while its parent window still exists, the wrapper
    // lets go of the handle before DestroyWindow, and the import is released before the base
    // fixture closes what it was made from.
    void TearDown() override
    {
        pane.reset();
        parentWnd.Detach();
        DestroyWindow(parent);
        import.reset();
        AcquireTest::TearDown();
    }
    // Holds the wParam of each kPaneChangedMessage in order of arrival. The list is static and so
    // outlives a test, which is why SetUp clears it.
    static std::vector<int>& Changes()
    {
        static std::vector<int> seen;
        return seen;
    }
    // The returned reference stays valid until the next MakePane call or TearDown, since both
    // replace or drop the object behind `pane`. A failed CreatePane is reported but does not stop
    // the function.
    COfflinePropertyPane& MakePane()
    {
        pane = std::make_unique<COfflinePropertyPane>(OfflinePropertyPaneOptions{.host = &host});
        EXPECT_TRUE(pane->CreatePane(&parentWnd, 21495, RECT{0, 0, 400, 400}));
        auto acquire = options->GetAcquireOptions();
        // The lock is a local that lives to the end of the function, so the root key and the key
        // path are read, and Initialize runs, while it is held.
        auto locked = acquire.Lock();
        pane->Initialize(locked->GetRootKey(), locked->GetKeyPath().GetString());
        return *pane;
    }
    lumio::COfflinePropertyList& List() { return *pane->GetMetadataPage()->GetList(); }
    const MetadataField* Field(int tag) { return catalog->GetMetadataHandler()->GetTagField(METADATA_TAG(tag)); }
    // The value carries its field definition from the catalog's metadata handler, so `tag` has to
    // be a field that handler knows.
    MetadataValue Text(int tag, const std::u16string& text)
    {
        MetadataValue value;
        value.SetString(Field(tag), text.c_str());
        return value;
    }
    // Gives a field as text and keeps two failures apart: "(none)" means the object has no such
    // field, "(unformatted)" that the field is there but Format failed. Format works on a copy, so
    // the object's own value stays untouched.
    static std::string Shown(const CImportFileMetadata& object, int tag)
    {
        const int at = object.FindField(tag);
        if (at < 0)
            return "(none)";
        CWideString text;
        MetadataValue copy(*object.GetValues()[size_t(at)]);
        return copy.Format(text) ? N(text.GetText()) : "(unformatted)";
    }
    // Opens the row's editor, types the text and leaves it with the key given.
    void Edit(int tag, const std::u16string& text, UINT leave = VK_RETURN)
    {
        auto& list = List();
        // BeginEdit takes no row and opens the editor of the current one, so the field's row has
        // to be selected first.
        list.SelectItem(list.RowOfField(tag));
        list.BeginEdit();
        CWnd* editor = list.GetOpenEditor();
        // A fatal assertion in a helper returns from the helper only. The calling test carries on
        // and its own checks then fail as well.
        ASSERT_NE(editor, nullptr) << tag;
        editor->SetWindowText(text.c_str());
        // The key goes straight to the editor, and pumping to idle lets anything posted in answer
        // run, so callers can check the objects right after Edit returns.
        editor->SendMessage(WM_KEYDOWN, leave, 0);
        win::test::PumpUntilIdle();
    }
    HWND parent = nullptr;
    CWnd parentWnd;
    std::unique_ptr<CImportInfo> import;
    std::unique_ptr<COfflinePropertyPane> pane;
};

// Two objects with different authors share one row, so each commit has to reach both. The steps
// build on each other: a new text, a blank one, an abandoned edit, then a keyword text that is
// split into items.
TEST_F(OfflinePane, listShowsDifferingValuesAsMixedAndCommitsIntoEveryObject)
{
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    auto& p = MakePane();
    CImportFileMetadata a(import.get()), b(import.get());
    a.SetValue(Text(17, u"Ann"));
    b.SetValue(Text(17, u"Bob"));
    p.SetDefaultMode(false, import.get());
    p.SetFiles({&a, &b});
    EXPECT_TRUE(List().IsMixed(17));
    SaveRender(p.GetSafeHwnd(), "offline-list-mixed.png");
    // A new text goes to both and the field is no longer mixed.
    Edit(17, u"Harbour master");
    EXPECT_EQ(Shown(a, 17), "Harbour master");
    EXPECT_EQ(Shown(b, 17), "Harbour master");
    EXPECT_FALSE(List().IsMixed(17));
    // The comparison covers everything since SetUp. One commit into two objects gives one
    // notification, not one per object, and SetFiles gave none.
    EXPECT_EQ(Changes(), std::vector<int>{kPaneMetadataChanged});
    // A cleared text removes the field.
    Edit(17, u"   ");
    // The text typed was three spaces, so blank text counts as cleared: the field is taken out of
    // both objects rather than stored as spaces.
    EXPECT_EQ(Shown(a, 17), "(none)");
    EXPECT_EQ(Shown(b, 17), "(none)");
    // Escape leaves everything as it was.
    Edit(20, u"not kept", VK_ESCAPE);
    EXPECT_EQ(Shown(a, 20), "(none)");
    // Three names at a comma and a semicolon: three items; the new one joins the catalog's list.
    Edit(358, u"Sea, Sky; Boats");
    MetadataItemList items;
    ASSERT_GE(a.FindField(358), 0);
    a.GetValues()[size_t(a.FindField(358))]->GetList(items);
    EXPECT_EQ(items.GetCount(), 3);
    CMultiValueOwner keywords(358);
    // This owner is created after the commit and loads its values from the catalog, so finding
    // Boats shows that the edit reached the catalog and not just the two objects.
    keywords.Reload(catalog.get());
    EXPECT_GE(keywords.FindValue(u"Boats"), 0);
}

TEST_F(OfflinePane, taggedRowTogglesOnTheSecondClickAndTheChoiceListsLastEntryIsNone)
{
    auto& p = MakePane();
    CImportFileMetadata a(import.get()), b(import.get());
    p.SetDefaultMode(false, import.get());
    p.SetFiles({&a, &b});
    auto& list = List();
    const int tagged = list.RowOfField(24);
    // Another row is made current first, so the first click on the tagged row meets it unselected.
    // Otherwise that click could already count as the second one.
    list.SelectItem(0);
    win::test::PumpUntilIdle();
    // The first click on the value selects the row, the second toggles.
    const RECT value = list.ValueRectOf(tagged);
    const LPARAM at = MAKELPARAM((value.left + value.right) / 2, (value.top + value.bottom) / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(list.GetCurrent(), tagged);
    // FindField answers -1 for a field the object does not have, so the first click has written
    // nothing, not even a 0.
    EXPECT_EQ(a.FindField(24), -1);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    win::test::PumpUntilIdle();
    int on = 0;
    ASSERT_GE(a.FindField(24), 0);
    a.GetValues()[size_t(a.FindField(24))]->GetInteger(&on);
    EXPECT_EQ(on, 1);
    // The toggle made on one row is written to the second object too.
    ASSERT_GE(b.FindField(24), 0);
    // Field 355's list: its last entry, "(none)", gives item id 0.
    CMultiValueOwner categories(355);
    // News guarantees at least one real entry. Together with "(none)" the choice list then has two
    // or more, which the count check below relies on.
    ASSERT_GT(categories.AddValue(u"News", catalog.get()), 0);
    list.SelectItem(list.RowOfField(355));
    list.BeginEdit();
    // The cast also checks the editor's kind: it gives null unless the list opened a combo box for
    // this field.
    auto* choice = dynamic_cast<CComboBox*>(list.GetOpenEditor());
    ASSERT_NE(choice, nullptr);
    ASSERT_GE(choice->GetCount(), 2); // the catalog's categories and News, then "(none)"
    EXPECT_EQ(N(LoadAppString(lumio::COfflinePropertyList::kTextNone).GetString()), [&] {
        CString last;
        choice->GetLBText(choice->GetCount() - 1, last);
        return N(last.GetString());
    }());
    choice->SetCurSel(choice->GetCount() - 1);
    // Setting a combo box's selection from code sends no change notification. Moving the focus to
    // the list is what leaves the editor and commits the choice.
    list.SetFocus();
    win::test::PumpUntilIdle();
    ASSERT_GE(a.FindField(355), 0);
    MetadataItemList chosen;
    EXPECT_TRUE(a.GetValues()[size_t(a.FindField(355))]->GetList(chosen));
    // Choosing "(none)" does not remove the field. It stays, holding a single item whose id is 0.
    ASSERT_EQ(chosen.GetCount(), 1);
    EXPECT_EQ(chosen.items[0].itemId, 0);
}

TEST_F(OfflinePane, dividerStaysInsideItsMarginsAndKeepsItsPlaceOnceDragged)
{
    auto& p = MakePane();
    CImportFileMetadata a(import.get());
    p.SetDefaultMode(false, import.get());
    p.SetFiles({&a});
    auto& list = List();
    const int start = list.GetLabelWidth();
    // The press lands two pixels right of the label width, which still grabs the divider. The
    // width then follows the mouse position itself: a move to 80 gives 80, with no correction for
    // those two pixels.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start + 2, 5));
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5)); // closer than 10 to the left edge
    EXPECT_EQ(list.GetLabelWidth(), start);
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 5));
    EXPECT_EQ(list.GetLabelWidth(), 80);
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(80, 5));
    EXPECT_TRUE(list.IsLabelWidthFixed());
    // Setting the files again would be the list's chance to choose a width of its own. Once the
    // width is fixed by a drag, it stays at 80.
    p.SetFiles({&a});
    EXPECT_EQ(list.GetLabelWidth(), 80);
}

TEST_F(OfflinePane, categoryTreeShowsMixedAssignmentsSortedAndAssignsOnClicks)
{
    CDBCategoryRootRec root;
    root.NAME = u"Places";
    INT64 top = 0;
    // The call fills in both ids used below: `top`, the parent for the new categories, and
    // root.CAT_ROOTID, the root they belong to.
    ASSERT_TRUE(Access()->AddCategoryRoot(&root, &top, /*createTop=*/1));
    INT64 harbours = 0, beach = 0, alps = 0;
    // The three are added in reverse alphabetical order, so the sorted names expected below cannot
    // come from the order of insertion.
    ASSERT_TRUE(Access()->AddCategory(top, root.CAT_ROOTID, u"Harbours", harbours));
    ASSERT_TRUE(Access()->AddCategory(top, root.CAT_ROOTID, u"Beach", beach));
    ASSERT_TRUE(Access()->AddCategory(top, root.CAT_ROOTID, u"Alps", alps));
    auto& p = MakePane();
    COfflineCategoryTreeCtrl& tree = *p.GetCategoriesPage()->GetTree();
    // Every level by name, whatever the catalog's order.
    HTREEITEM places = tree.FindCategory(top);
    ASSERT_NE(places, nullptr);
    std::vector<std::string> names;
    for (HTREEITEM child = tree.GetChildItem(places); child; child = tree.GetNextSiblingItem(child))
        names.push_back(N(tree.GetItemText(child).GetString()));
    EXPECT_EQ(names, (std::vector<std::string>{"Alps", "Beach", "Harbours"}));
    // Two of three hold Harbours: mixed; a click takes it from both, the next gives it to all three.
    CImportFileMetadata a(import.get()), b(import.get()), c(import.get());
    a.SetCategories({harbours});
    b.SetCategories({beach, harbours});
    p.SetDefaultMode(false, import.get());
    p.SetFiles({&a, &b, &c});
    HTREEITEM item = tree.FindCategory(harbours);
    ASSERT_NE(item, nullptr);
    // Of three objects, two hold Harbours and one holds Beach, so both are mixed. Nobody holds
    // Alps, so it is unchecked.
    EXPECT_EQ(tree.GetItemStateImage(item), COfflineCategoryTreeCtrl::kStateSome);
    EXPECT_EQ(tree.GetItemStateImage(tree.FindCategory(beach)), COfflineCategoryTreeCtrl::kStateSome);
    EXPECT_EQ(tree.GetItemStateImage(tree.FindCategory(alps)), COfflineCategoryTreeCtrl::kStateNone);
    p.ShowTab(COfflinePropertyPane::kCategoriesTab);
    EXPECT_EQ(p.GetShownTab(), COfflinePropertyPane::kCategoriesTab);
    tree.Expand(places, TVE_EXPAND);
    SaveRender(p.GetSafeHwnd(), "offline-tree-mixed.png");
    tree.ToggleItem(item);
    std::vector<INT64> got;
    a.GetCategories(got);
    // From the mixed state the click only takes away: `a` goes from {harbours} to nothing and `b`
    // from {beach, harbours} to {beach}. Other assignments are left alone.
    EXPECT_EQ(got, std::vector<INT64>{});
    b.GetCategories(got);
    EXPECT_EQ(got, std::vector<INT64>{beach});
    tree.ToggleItem(item);
    for (CImportFileMetadata* o : {&a, &b, &c})
    {
        o->GetCategories(got);
        // The id is searched for instead of comparing whole lists, because `b` still holds Beach
        // next to it.
        EXPECT_NE(std::find(got.begin(), got.end(), harbours), got.end());
    }
    // There is one notification per click, however many objects it touched: the first click
    // changed two, the second all three.
    EXPECT_EQ(Changes(), (std::vector<int>{kPaneCategoriesChanged, kPaneCategoriesChanged}));
    // An id held twice by one object counts twice and goes once a click.
    CImportFileMetadata twice(import.get()), none(import.get());
    twice.SetCategories({alps, alps});
    p.SetFiles({&twice, &none});
    // The state comes from comparing a count with the number of objects. Two holdings in one
    // object and none in the other make 2 against 2, so the item shows as held by all.
    EXPECT_EQ(tree.GetItemStateImage(tree.FindCategory(alps)), COfflineCategoryTreeCtrl::kStateAll);
    tree.ToggleItem(tree.FindCategory(alps));
    twice.GetCategories(got);
    EXPECT_EQ(got, std::vector<INT64>{alps});
}

TEST_F(OfflinePane, presetsKeepValuesAndCategoriesAsLowHalves)
{
    auto& p = MakePane();
    p.SetDefaultMode(true, import.get());
    CImportFileMetadata& defaults = *p.GetDefaultObject();
    defaults.SetValue(Text(17, u"Ann"));
    // The value is 2^32 + 3, so its low 32 bits are 3, the number the stored preset below carries
    // for a category.
    const INT64 gone = 0x100000003LL; // above 32 bits and in no catalog
    defaults.SetCategories({gone});
    p.SetFiles({}); // ignored in default mode
    ImportOrganizePreset preset;
    // The tree shows nothing for an id it does not hold, so the categories
    // page saves what it shows: give it one it shows as well.
    p.SaveToPreset(preset);
    bool text = false;
    for (const BaseTagInfo& entry : preset.entries)
        text = text || (entry.field == 17 && entry.kind == kTagValuesStrings && entry.strings.size() == 1 &&
                        entry.strings[0] == u"Ann");
    EXPECT_TRUE(text);
    // Loading: the category comes back as its low half and stays with the
    // object though no tree item shows it.
    ImportOrganizePreset stored;
    // In a preset, field 23 carries the category ids as plain numbers. On loading they become the
    // object's categories, not an ordinary metadata value.
    stored.entries.push_back(BaseTagInfo{.field = 23, .kind = kTagValuesNumbers, .numbers = {3, 77}});
    stored.entries.push_back(BaseTagInfo{.field = 17, .kind = kTagValuesStrings, .strings = {u"Bob"}});
    // Clearing first removes Ann, so the Bob found after loading can only come from the preset.
    p.ClearAll();
    EXPECT_EQ(defaults.FindField(17), -1);
    p.LoadFromPreset(stored);
    std::vector<INT64> got;
    defaults.GetCategories(got);
    EXPECT_EQ(got, (std::vector<INT64>{3, 77}));
    EXPECT_EQ(Shown(defaults, 17), "Bob");
}

TEST_F(OfflinePane, keywordPickerLeavesOutAKeywordWhoseItemIsGone)
{
    CMultiValueOwner keywords(358);
    const INT64 k = keywords.AddValue(u"K", catalog.get());
    ASSERT_GT(k, 0);
    keywords.Reload(catalog.get());
    MetadataValue value;
    // An id without an item is no failure: BuildValue still returns true, and of the two ids given
    // only K's ends up in the value.
    ASSERT_TRUE(COfflineKeywordPickerDialog::BuildValue(keywords, 358, {k, 987654321}, &host, value));
    MetadataItemList items;
    value.GetList(items);
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items.items[0].itemId, k);
}

TEST_F(OfflinePane, categoryTreesMenuOffersOnlyTheNewCategoryCommandWhichAddsOne)
{
    CDBCategoryRootRec root;
    root.NAME = u"Places";
    INT64 top = 0;
    ASSERT_TRUE(Access()->AddCategoryRoot(&root, &top, /*createTop=*/1));
    auto& p = MakePane();
    p.ShowTab(COfflinePropertyPane::kCategoriesTab);
    COfflineCategoryTreeCtrl& tree = *p.GetCategoriesPage()->GetTree();
    std::vector<UINT> offered;
    // Answers in place of the popup menu: it notes the id of each entry, then returns the
    // new-category command as if it had been picked. It refers to the local `offered`, so it is
    // removed again before the test ends.
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i)
            offered.push_back(GetMenuItemID(r.menu, i));
        return int(COfflineCategoryTreeCtrl::kNewCategoryCommand);
    });
    // The create dialog, answered with a name below the clicked category.
    static std::function<void()> answerCreate;
    // The timer callback below is a plain function pointer without captures, so it can reach this
    // step only through a static.
    answerCreate = [] {
        HWND create = ::GetActiveWindow();
        ::SetWindowTextW(::GetDlgItem(create, CCategoryCreateDlg::kNameEdit), u"Harbours");
        ::SendMessageW(create, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        // The timer is set before the menu opens and keeps firing until the active window has the
        // name edit, that is, until the create dialog is up. It is then stopped before answering,
        // so the dialog is answered once.
        HWND active = ::GetActiveWindow();
        if (!active || !::GetDlgItem(active, CCategoryCreateDlg::kNameEdit))
            return;
        ::KillTimer(nullptr, id);
        answerCreate();
    });
    HTREEITEM places = tree.FindCategory(top);
    ASSERT_NE(places, nullptr);
    RECT label{};
    // TRUE asks for the rectangle of the item's text alone, so a point two pixels inside its left
    // edge hits the label.
    ASSERT_TRUE(tree.GetItemRect(places, &label, TRUE));
    POINT at{label.left + 2, (label.top + label.bottom) / 2};
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    // WM_RBUTTONDOWN carries client coordinates and WM_CONTEXTMENU screen coordinates, so the
    // point is converted between the two messages.
    tree.ClientToScreen(&at);
    tree.SendMessage(WM_CONTEXTMENU, WPARAM(tree.GetSafeHwnd()), MAKELPARAM(at.x, at.y));
    win::test::PumpUntilIdle();
    win::SetPopupMenuAnswerer(nullptr);
    EXPECT_EQ(offered, std::vector<UINT>{COfflineCategoryTreeCtrl::kNewCategoryCommand});
    // The new category is below Places in the tree, unassigned, and in the catalog.
    std::vector<std::string> names;
    for (HTREEITEM child = tree.GetChildItem(places); child; child = tree.GetNextSiblingItem(child))
    {
        names.push_back(N(tree.GetItemText(child).GetString()));
        EXPECT_EQ(tree.GetItemStateImage(child), COfflineCategoryTreeCtrl::kStateNone);
    }
    ASSERT_EQ(names, std::vector<std::string>{"Harbours"});
    auto* node = reinterpret_cast<CCategoryTree::CCategoryTreeNode*>(tree.GetItemData(tree.GetChildItem(places)));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetCategory(), nullptr);
    CDBCategoryRec record;
    // The id comes from the node behind the new tree item, so tree and catalog are shown to mean
    // the same category.
    ASSERT_TRUE(Access()->GetCategoryInfo(node->GetCategory()->GetID(), &record)) << "the catalog holds it";
    EXPECT_EQ(N(record.NAME.GetString()), "Harbours");
}

TEST_F(OfflinePane, keywordPickerShowsPartialKeywordsAndOkGivesEveryPictureTheAssignedList)
{
    CMultiValueOwner keywords(358);
    const INT64 k = keywords.AddValue(u"K", catalog.get());
    const INT64 l = keywords.AddValue(u"L", catalog.get());
    keywords.AddValue(u"M", catalog.get());
    keywords.Reload(catalog.get());
    MetadataValue both, kOnly;
    ASSERT_TRUE(COfflineKeywordPickerDialog::BuildValue(keywords, 358, {k, l}, &host, both));
    ASSERT_TRUE(COfflineKeywordPickerDialog::BuildValue(keywords, 358, {k}, &host, kOnly));
    // Reads each row's text and picture index in list order. The picture index is how the picker
    // marks a keyword as held by all or by some.
    const auto listed = [](HWND list) {
        std::vector<std::pair<std::string, int>> rows;
        for (int i = 0; i < int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++i)
        {
            WCHAR text[128] = {};
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = 128;
            ::SendMessageW(list, LVM_GETITEMW, 0, LPARAM(&item));
            rows.emplace_back(N(text), item.iImage);
        }
        return rows;
    };
    const auto keywordsOf = [&](const CImportFileMetadata& object) { return Shown(object, 358); };
    static std::function<void(HWND)> script;
    // DoModal blocks, so the timer is set beforehand and runs `steps` from the dialog's own
    // message loop once the assigned list exists. The steps have to close the dialog, or `run`
    // does not return.
    const auto run = [&](std::vector<CImportFileMetadata*> objects, std::function<void(HWND)> steps) {
        script = std::move(steps);
        COfflineKeywordPickerDialog picker({.objects = std::move(objects), .group = 21, .field = 358,
                                            .parent = &parentWnd, .owner = &keywords, .host = &host});
        ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND active = ::GetActiveWindow();
            if (!active || !::GetDlgItem(active, CMultiValuePickerDialog::kAssigned))
                return;
            ::KillTimer(nullptr, id);
            script(active);
        });
        return picker.DoModal();
    };
    CImportFileMetadata a(import.get()), b(import.get());
    a.SetValue(both);
    b.SetValue(kOnly);
    // K held by both is plain, L by one marked partial, M still to choose; OK keeps both.
    EXPECT_EQ(run({&a, &b},
                  [&](HWND picker) {
                      EXPECT_EQ(listed(::GetDlgItem(picker, CMultiValuePickerDialog::kAssigned)),
                                (std::vector<std::pair<std::string, int>>{
                                    {"K", CMultiValuePickerDialog::kImageAll},
                                    {"L", CMultiValuePickerDialog::kImagePartial}}));
                      EXPECT_EQ(listed(::GetDlgItem(picker, CMultiValuePickerDialog::kAvailable)),
                                (std::vector<std::pair<std::string, int>>{{"M", CMultiValuePickerDialog::kImageAll}}));
                      // The marks are seen: the assigned list has its pictures.
                      EXPECT_NE(::SendMessageW(::GetDlgItem(picker, CMultiValuePickerDialog::kAssigned),
                                               LVM_GETIMAGELIST, LVSIL_SMALL, 0),
                                0);
                      SaveRender(picker, "offline-keyword-picker.png");
                      ::SendMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  }),
              IDOK);
    // Before OK, `a` had K and L and `b` only K. Leaving L in the assigned list, even marked
    // partial, therefore gives it to `b` as well.
    EXPECT_EQ(keywordsOf(a), keywordsOf(b));
    EXPECT_NE(keywordsOf(b).find('L'), std::string::npos) << keywordsOf(b);
    EXPECT_NE(keywordsOf(b).find('K'), std::string::npos) << keywordsOf(b);
    // L removed from the assigned list: both keep K alone.
    EXPECT_EQ(run({&a, &b},
                  [&](HWND picker) {
                      HWND assigned = ::GetDlgItem(picker, CMultiValuePickerDialog::kAssigned);
                      LVITEMW select{};
                      // Sent to item -1, the message applies to all rows. With `state` still zero
                      // it clears any selection and focus before one row is picked.
                      select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                      ::SendMessageW(assigned, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&(select)));
                      // Row 1 is L, as the rows are K and L, so the Remove command acts on L
                      // alone.
                      select.state = LVIS_SELECTED | LVIS_FOCUSED;
                      ::SendMessageW(assigned, LVM_SETITEMSTATE, 1, LPARAM(&select));
                      ::SendMessageW(picker, WM_COMMAND, MAKEWPARAM(CMultiValuePickerDialog::kRemove, BN_CLICKED),
                                     LPARAM(::GetDlgItem(picker, CMultiValuePickerDialog::kRemove)));
                      EXPECT_EQ(listed(assigned), (std::vector<std::pair<std::string, int>>{
                                                      {"K", CMultiValuePickerDialog::kImageAll}}));
                      ::SendMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  }),
              IDOK);
    EXPECT_EQ(keywordsOf(a), "K");
    EXPECT_EQ(keywordsOf(b), "K");
}

TEST_F(OfflinePane, listTipsShowCutTextsAndAHeadersDoubleClickOpensOrClosesItsGroup)
{
    auto& p = MakePane();
    CImportFileMetadata a(import.get()), b(import.get());
    // Eighty wide letters are far more than the value area of a 400-pixel pane can show. Both
    // objects get the same text, so the row shows it instead of a mixed value.
    const std::u16string longAuthor(80, u'W');
    a.SetValue(Text(17, longAuthor));
    b.SetValue(Text(17, longAuthor));
    CImportFileMetadata c(import.get());
    c.SetValue(Text(17, u"Ann"));
    p.SetDefaultMode(false, import.get());
    p.SetFiles({&a, &b});
    auto& list = List();
    win::test::PumpUntilIdle(); // the rows know their places once drawn
    CWnd& asWindow = list;
    const int author = list.RowOfField(17);
    ASSERT_GE(author, 0);
    const auto middle = [](const RECT& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    const auto tip = [&](CPoint at) -> std::string {
        TTTOOLINFOW tool{};
        // A result of -1 means there is no tool at that point and so no tip. Otherwise the tip's
        // text is in the structure.
        if (asWindow.OnToolHitTest(at, &tool) == -1)
            return "(none)";
        return N(tool.lpszText);
    };
    CPropertyListItem* row = list.GetRow(author);
    const RECT value = row->GetValueRect(0);
    const RECT label = row->GetLabelRect(0);
    EXPECT_EQ(tip(middle(value)), N(longAuthor)) << "a value its area cuts";
    EXPECT_EQ(tip(middle(label)), "(none)") << "a label that fits";
    EXPECT_EQ(tip(CPoint(-5, -5)), "(none)");
    p.SetFiles({&c});
    win::test::PumpUntilIdle();
    EXPECT_EQ(tip(middle(list.GetRow(author)->GetValueRect(0))), "(none)") << "a value that fits";
    // A header's label double-clicked: its group closes and becomes the current row; again, it opens.
    int header = -1;
    for (int i = 0; i < list.GetRowCount() && header < 0; ++i)
        if (list.GetRow(i)->IsHeader())
            header = i;
    ASSERT_GE(header, 0);
    // The current row is moved away from the header first, so the header being current afterwards
    // is the double click's doing.
    list.SelectItem(author);
    const RECT headerLabel = list.GetRow(header)->GetLabelRect(0);
    const CPoint at = middle(headerLabel);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(list.GetRow(header)->IsCollapsed());
    EXPECT_EQ(list.GetCurrent(), header);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_FALSE(list.GetRow(header)->IsCollapsed());
    // A double click on a value row changes no group.
    const CPoint onValue = middle(list.GetRow(author)->GetValueRect(0));
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(onValue.x, onValue.y));
    EXPECT_FALSE(list.GetRow(header)->IsCollapsed());
}
} // namespace
} // namespace acquiretest
