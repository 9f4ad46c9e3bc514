// The property pickers over the metadata handler's real field table and an
// options store of the test's own, driven by real pointer input: the check
// tree (only the state icon ticks, the selection never moves, the tick
// count's calls, Space on a leaf caret only, collection under collapsed
// groups), the multiple and single pickers, the ordered tag picker, the
// column picker and the custom-properties picker; each one rendered once.
#include "BrowseTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/ColumnInfo.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTexts.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/properties/CustomPropsPickerDlg.h"
#include "Products/Lumio/properties/GenericPropertyPickerDialog.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"
#include "Products/Lumio/properties/PropertyPickerDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace property_pickers_test
{
using namespace browsetest;
namespace input = win::test::input;
using Tree = CMultiplePropertyPickerDialogTree;

namespace
{
// The tests expect these tags to be missing from what a picker offers. OfferedTags drops them, the
// multiple picker's leaves are checked against each of them, and 16 also stands among chosen and
// stored tags to show that a picker drops it.
const std::set<int> kNeverOffered = {16, 25, 29, 30, 32, 33, 34, 35, 36, 37, 38};
// The single picker leaves this tag out though its group stays; the multiple picker drops the tag
// together with its whole group, and only when skipGroup is set.
constexpr int kTag23 = 23;
// Has to equal the column picker's kAnchorTag: the column tests store the anchor with that
// constant and look for the row by this one.
constexpr int kNameTag = 4;
// Group numbers are positions in the array GetGroups returns, since Group() indexes it with them
// directly.
constexpr int kFileGroup = 1;
constexpr int kPictureGroup = 4;

std::string Artifact(const std::string& name)
{
    // A fresh build tree has no such folder yet.
    const std::string folder = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
    // An existing folder is no error here, so every render may come through this call.
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

// A dialog that runs a script once it shows; the script ends it.
template <class Dialog>
class Scripted : public Dialog
{
public:
    // WindowProc takes this message before the dialog class sees it, so the number must not be one
    // that a wrapped dialog class uses for itself.
    static constexpr UINT kRunScript = WM_APP + 71;
    // The script comes first and everything after it goes unchanged to the dialog's own
    // constructor, so one wrapper fits pickers with different parameters.
    template <class... Args>
    explicit Scripted(std::function<void(Scripted&)> script, Args&&... args)
        : Dialog(std::forward<Args>(args)...), script(std::move(script))
    {
    }
    // The base class runs first, so the picker has done its own initialisation by the time the
    // script's message is posted.
    BOOL OnInitDialog() override
    {
        const BOOL result = Dialog::OnInitDialog();
        // Posted, not called: the script then runs from the modal loop after OnInitDialog has
        // returned. A direct call would run it in the middle of the dialog's start.
        this->PostMessage(kRunScript);
        return result;
    }

protected:
    // The script runs inside this handler and pumps messages itself, so clicks it makes are
    // handled in nested calls. DoModal can't return before the script does, even when the script
    // has already ended the dialog.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(Scripted&)> script;
};

// A click where the item's state icon stands, just left of its label.
void ClickStateIcon(CTreeCtrl& tree, HTREEITEM item)
{
    // An item scrolled away or below a closed group has no rectangle to click. This call opens the
    // parents and scrolls as needed.
    tree.EnsureVisible(item);
    CRect label;
    // TRUE asks for the rectangle of the text alone, so label.left is where the label begins and
    // the icon's right edge lies. FALSE would give the whole row.
    ASSERT_TRUE(tree.GetItemRect(item, &label, TRUE));
    // Half an icon's width left of the text is the middle of the icon: with a label at 60 and a
    // width of 16 the click goes to x = 52.
    ASSERT_TRUE(input::MouseClick(tree.GetSafeHwnd(),
                                  POINT{label.left - Tree::kStateImageWidth / 2, (label.top + label.bottom) / 2}));
    // Handles what the click has queued, so the tick, the controller's calls and the buttons'
    // states are settled before the caller checks them.
    win::test::PumpUntilIdle();
}

// The point lies 4 pixels inside the text, clear of the state icon to its left. With twice set the
// same point gets a double-click.
void ClickLabel(CTreeCtrl& tree, HTREEITEM item, bool twice = false)
{
    tree.EnsureVisible(item);
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(item, &label, TRUE));
    const POINT at{label.left + 4, (label.top + label.bottom) / 2};
    ASSERT_TRUE(twice ? input::MouseDoubleClick(tree.GetSafeHwnd(), at) : input::MouseClick(tree.GetSafeHwnd(), at));
    win::test::PumpUntilIdle();
}

// Fails with the control's id when the button is hidden or disabled, since a real click there
// would be lost without a sign. The ASSERT leaves only this helper; the calling script goes on.
// The point is in the button's own coordinates.
void ClickButton(CWnd& dialog, int id)
{
    HWND button = ::GetDlgItem(dialog.GetSafeHwnd(), id);
    ASSERT_TRUE(::IsWindowVisible(button) && ::IsWindowEnabled(button)) << id;
    ASSERT_TRUE(input::MouseClick(button, POINT{6, 6}));
    win::test::PumpUntilIdle();
}

// A control id the dialog lacks gives a null window and so reads as disabled.
bool Enabled(CWnd& dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog.GetSafeHwnd(), id)) != FALSE; }
// IsWindowVisible also looks at the parents, so the answer says something about the control only
// while the dialog itself is shown.
bool Visible(CWnd& dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog.GetSafeHwnd(), id)) != FALSE; }

std::u16string Text(const CString& text) { return std::u16string(text.GetString()); }

// Rows selected as a click and Ctrl+clicks select them.
void SelectRows(CListCtrl& list, const std::vector<int>& rows)
{
    // Starts from no selection, so an empty `rows` leaves nothing selected and no row from an
    // earlier step stays in.
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, 0, LVIS_SELECTED);
    // For {0, 2}, row 0 gets a plain click, which selects it alone, and row 2 a Ctrl+click, which
    // adds it. A plain click on the second row would drop the first.
    bool first = true;
    for (int row : rows)
    {
        CRect r;
        ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_LABEL));
        ASSERT_TRUE(input::MouseClick(list.GetSafeHwnd(), POINT{r.left + 4, (r.top + r.bottom) / 2},
                                      win::test::Button::Left, first ? input::kNoModifier : input::kControl));
        first = false;
    }
    win::test::PumpUntilIdle();
}

// Gives the rows in rising order, whatever order they were selected in, so back() is the lowest
// selected row on screen.
std::vector<int> Selected(const CListCtrl& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemState(i, LVIS_SELECTED))
            out.push_back(i);
    return out;
}

// Pending paints are pumped out first so that the picture shows the current state. Nothing
// compares the picture: the check is only that it was rendered and saved, and a failure lets the
// test go on.
void SaveRender(CWnd& window, const std::string& name)
{
    win::test::PumpUntilIdle();
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window.GetSafeHwnd()), Artifact(name)));
}

// Shared ground for all picker tests: each test gets its own registry, data manager and options
// store, with names taken from the real metadata texts. The helpers compute from the handler what
// a picker should show, so the tests needn't hold fixed lists of tags or names.
class PickerFixture : public ::testing::Test
{
protected:
    // Runs once for each derived fixture's suite, not before each test.
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test gets as far as a
        // dialog without the program's texts; TearDown still runs.
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        // The field and group names come from the metadata library's texts.
        SetStringResourceLoader(&LoadStringW);
        // The string loader is set before this call, so any text asked for during initialisation
        // can be found.
        dm.Initialize();
        handler = dm.GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        SetFeatureAvailable(3, 1);
    }
    // The loader is a process-wide setting, not a member, so it is taken back here; the next
    // test's SetUp sets it again. The members, dm included, are destroyed only after this.
    void TearDown() override { SetStringResourceLoader(nullptr); }

    // A group without a name gives an empty string; building a u16string from the null text
    // pointer would be undefined.
    std::u16string GroupName(int group)
    {
        CWideString name;
        handler->GetGroupName(group, name);
        return name.GetText() ? std::u16string(name.GetText()) : std::u16string();
    }
    // Only for tags that have a field, since the pointer is used unchecked; OfferedTags yields
    // just such tags. The text is copied into the result before the temporary name is gone.
    std::u16string FieldName(int tag) { return handler->GetTagField(tag)->GetDisplayName().GetText(); }
    // The reference points into the handler's own array, so it isn't to be kept beyond the
    // handler. `group` must lie between 0 and the handler's group count less one.
    const CMetadataHandler::TagGroup& Group(int group)
    {
        const CMetadataHandler::TagGroup* groups = nullptr;
        int count = 0;
        EXPECT_TRUE(handler->GetGroups(&groups, &count));
        return groups[group];
    }
    // The offered tags of a group's own list (for the two-pane pickers).
    std::vector<int> OfferedTags(int group, bool skip23)
    {
        // Keeps the order of the group's own list, which need not be the name order the trees
        // show. For tags {4, 16, 23}, all with fields, the result is {4, 23}, or {4} with skip23.
        std::vector<int> out;
        for (int tag : Group(group).tags)
            if (!kNeverOffered.count(tag) && !(skip23 && tag == kTag23) && handler->GetTagField(tag))
                out.push_back(tag);
        return out;
    }
    // Two tags of a group with fields, and a third from another group.
    std::vector<int> ThreeTags()
    {
        // Gives {file 0, file 1, other 0}. Tests often pass index 2 before index 0, so that
        // keeping the caller's order can be told from sorting by group.
        std::vector<int> file = OfferedTags(kFileGroup, true);
        std::vector<int> other = OfferedTags(21, true);
        EXPECT_GE(file.size(), 2u);
        EXPECT_GE(other.size(), 1u);
        return {file[0], file[1], other[0]};
    }

    // Members are built in this order and destroyed in reverse, so the private registry is there
    // before the data manager and the store are made and outlasts both.
    PrivateRegistry registry;
    ProgramTexts programTexts;
    CDataManager dm{u"", 0};
    // Borrowed from dm in SetUp and not deleted here; it is good only as long as dm lives.
    CMetadataHandler* handler = nullptr;
    std::unique_ptr<COptions> store;
};

// ---- the check tree ------------------------------------------------------------------------------

// Notes every call the tree makes.
class RecordingController : public IMultiplePropertyPickerController
{
public:
    // One entry for each call, in order, so a test can check both the values and that no extra
    // call was made.
    std::vector<BOOL> counts;
    // The items CanCheckItem was asked about, a null one included, before the answer is worked
    // out.
    std::vector<HTREEITEM> asked;
    int selectionChanges = 0;
    // Set by Open before the controller is attached; CanCheckItem needs it to look for children.
    CTreeCtrl* tree = nullptr;
    void OnCheckedCountChanged(BOOL any) override { counts.push_back(any); }
    // Allows leaves only. The null test comes first, so the tree isn't asked about an item that
    // doesn't exist.
    BOOL CanCheckItem(HTREEITEM item) override
    {
        asked.push_back(item);
        return item && !tree->GetChildItem(item);
    }
    void OnTreeSelectionChanged(HTREEITEM) override { ++selectionChanges; }
    // The check tree is tested without a list pane, so the list calls have nothing to act on.
    void RemoveSelectedFromList() override {}
    BOOL RemoveListItem(int) override { return FALSE; }
    void OnListSelectionChanged() override {}
};

// Template 225 shown modeless, its tree taken by a check tree whose items
// are A (a1, a2), B (b1, C (c1)); a caret may be set before the check tree
// takes the control (after that no one moves it).
class ACheckTree : public PickerFixture
{
protected:
    // caretOn may be null for no caret or "a1" for that leaf; any other text puts the caret on A.
    void Open(const char* caretOn = nullptr)
    {
        ASSERT_TRUE(host.Create(CMultiplePropertyPickerDialog::IDD, nullptr));
        host.ShowWindow(SW_SHOW);
        HWND control = ::GetDlgItem(host.GetSafeHwnd(), CMultiplePropertyPickerDialog::kTree);
        ASSERT_NE(control, nullptr);
        // A plain wrapper fills the control, because the check tree refuses to move the selection
        // once it has the window.
        CTreeCtrl plain;
        plain.Attach(control);
        a = plain.InsertItem(u"A");
        a1 = plain.InsertItem(u"a1", a);
        a2 = plain.InsertItem(u"a2", a);
        b = plain.InsertItem(u"B");
        b1 = plain.InsertItem(u"b1", b);
        c = plain.InsertItem(u"C", b);
        c1 = plain.InsertItem(u"c1", c);
        // Only leaves get a state image. Groups keep none, which is what makes GetStateImage give
        // kNoStateImage for them and leaves no box to hit.
        for (HTREEITEM leaf : {a1, a2, b1, c1})
            plain.SetItemState(leaf, INDEXTOSTATEIMAGEMASK(Tree::kUnticked), TVIS_STATEIMAGEMASK);
        // Opened so that every leaf is laid out and can be clicked; C stands inside B and needs
        // its own call.
        for (HTREEITEM group : {a, b, c})
            plain.Expand(group, TVE_EXPAND);
        if (caretOn)
            plain.SelectItem(std::string(caretOn) == "a1" ? a1 : a);
        // The window must be let go before the check tree takes it: two wrappers can't hold one
        // handle, and the plain one would take the window down with it at the end of this
        // function.
        plain.Detach();
        tree.SubclassWindow(control);
        // Set before AttachController, so that a call the tree makes back at once already finds
        // it.
        controller.tree = &tree;
        tree.AttachController(&controller);
        win::test::PumpUntilIdle();
    }
    // Gives the control back before its parent is destroyed. Each step looks at its handle first,
    // so a second call does nothing: the Space test closes after each case and TearDown closes
    // again.
    void Close()
    {
        if (tree.GetSafeHwnd())
            tree.UnsubclassWindow();
        if (host.GetSafeHwnd())
            host.DestroyWindow();
    }
    void TearDown() override
    {
        Close();
        PickerFixture::TearDown();
    }
    CDialog host;
    Tree tree;
    RecordingController controller;
    // Good only from one Open to the next Close; each Open builds new items and overwrites them.
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr, b1 = nullptr, c = nullptr, c1 = nullptr;
};
} // namespace

TEST_F(ACheckTree, ticksOnlyByTheStateIconAndNeverMovesItsSelection)
{
    Open();
    EXPECT_EQ(tree.GetStateImage(a), Tree::kNoStateImage);
    EXPECT_EQ(tree.GetStateImage(a1), Tree::kUnticked);
    // A click on a label neither ticks nor selects.
    ClickLabel(tree, a1);
    // A is a group, so this shows that a label click leaves the selection alone on both kinds of
    // item.
    ClickLabel(tree, a);
    EXPECT_FALSE(tree.IsChecked(a1));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(controller.counts.empty());
    // The state icon ticks, and a second click unticks.
    ClickStateIcon(tree, a1);
    EXPECT_TRUE(tree.IsChecked(a1));
    EXPECT_EQ(tree.GetStateImage(a1), Tree::kTicked);
    ClickStateIcon(tree, a1);
    EXPECT_FALSE(tree.IsChecked(a1));
    // A group has no state icon to hit.
    ClickStateIcon(tree, c);
    EXPECT_EQ(tree.GetStateImage(c), Tree::kNoStateImage);
    // Exactly the two calls from ticking and unticking a1. The label clicks before and the click
    // beside C added none.
    EXPECT_EQ(controller.counts, (std::vector<BOOL>{TRUE, FALSE}));
    // Neither code nor keys move the selection.
    EXPECT_FALSE(tree.SelectItem(b1));
    ASSERT_TRUE(input::KeyClick(tree.GetSafeHwnd(), VK_DOWN));
    win::test::PumpUntilIdle();
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(controller.selectionChanges, 0);
    // Leaves one ticked box in the tree for the picture.
    ClickStateIcon(tree, a2);
    SaveRender(host, "property-picker-check-tree.png");
}

TEST_F(ACheckTree, reportsEveryTickAndUntickByItsRunningCount)
{
    Open();
    for (HTREEITEM leaf : {a1, b1, c1})
        ClickStateIcon(tree, leaf);
    ClickStateIcon(tree, b1);
    // The count goes 1, 2, 3 with the ticks and back to 2 when b1 is unticked, so each of the four
    // calls says TRUE: the flag tells whether anything is still ticked, not which way the item
    // went.
    EXPECT_EQ(controller.counts, (std::vector<BOOL>{TRUE, TRUE, TRUE, TRUE}));
    ClickStateIcon(tree, a1);
    ClickStateIcon(tree, c1);
    // Unticking a1 leaves 1 and gives TRUE; unticking c1 leaves 0 and gives the first FALSE.
    EXPECT_EQ(controller.counts, (std::vector<BOOL>{TRUE, TRUE, TRUE, TRUE, TRUE, FALSE}));
    EXPECT_EQ(tree.GetTickCount(), 0);
    // The count is never recounted: SetCheck moves it whatever the item held.
    tree.SetCheck(a2, FALSE);
    // a2 was not ticked, yet the count drops from 0 to -1. The call still says FALSE, so the flag
    // means a count above zero, not just one other than zero. Callers have to keep SetCheck in
    // step with the item's state.
    EXPECT_EQ(tree.GetTickCount(), -1);
    EXPECT_EQ(controller.counts.back(), FALSE);
}

TEST_F(ACheckTree, ticksTheCaretWithSpaceOnlyWhenTheControllerAllowsIt)
{
    struct Case
    {
        const char* caret;
        bool ticks;
    };
    // No caret: nothing to ask about. Caret on A: the controller is asked and refuses, since A has
    // children. Caret on a1: it agrees and the leaf is ticked.
    for (const Case& k : {Case{nullptr, false}, Case{"a", false}, Case{"a1", true}})
    {
        SCOPED_TRACE(k.caret ? k.caret : "no caret");
        // Clears what the last case recorded. It must come before Open, which sets the new
        // controller's tree pointer.
        controller = RecordingController{};
        Open(k.caret);
        ASSERT_TRUE(input::KeyClick(tree.GetSafeHwnd(), VK_SPACE));
        win::test::PumpUntilIdle();
        EXPECT_EQ(tree.IsChecked(a1), k.ticks);
        EXPECT_EQ(tree.IsChecked(a), FALSE);
        // Asked for the caret on every key press, never without one.
        EXPECT_EQ(controller.asked.empty(), k.caret == nullptr);
        // A refused Space makes no count call at all, rather than one with an unchanged count.
        EXPECT_EQ(controller.counts.size(), k.ticks ? 1u : 0u);
        Close();
    }
}

TEST_F(ACheckTree, collectsTickedLeavesUnderCollapsedGroupsInDepthFirstOrder)
{
    Open();
    // Ticked in an order other than the tree's, so the result below can only come from walking the
    // tree.
    for (HTREEITEM leaf : {c1, a2, b1})
        tree.SetCheck(leaf, TRUE);
    // Closed from the inside out: C lies in B. A walk over visible items alone would now see just
    // A and B.
    for (HTREEITEM group : {c, b, a})
        tree.Expand(group, TVE_COLLAPSE);
    std::vector<HTREEITEM> ticked;
    CollectCheckedItems(tree, ticked);
    EXPECT_EQ(ticked, (std::vector<HTREEITEM>{a2, b1, c1}));
    // These two walk the same order one step at a time; null after c1 marks the end, so they can
    // drive a loop.
    EXPECT_EQ(GetFirstCheckedItem(tree), a2);
    EXPECT_EQ(GetNextCheckedItem(tree, a2), b1);
    EXPECT_EQ(GetNextCheckedItem(tree, c1), nullptr);
    std::vector<HTREEITEM> walk;
    // The walk visits a group before its children and goes into closed groups too, which the
    // lookups in the picker tests rely on.
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
        walk.push_back(item);
    EXPECT_EQ(walk, (std::vector<HTREEITEM>{a, a1, a2, b, b1, c, c1}));
}

// ---- the multiple and single pickers ----------------------------------------------------------------

namespace
{
using MultiplePicker = Scripted<CMultiplePropertyPickerDialog>;
using SinglePicker = Scripted<CSinglePropertyPickerDialog>;

// Looks into the pickers' trees by name or by item data, so the tests don't depend on where an
// item stands.
class ThePropertyPickers : public PickerFixture
{
protected:
    // The tree's leaf of a tag below a group item of that name; null when none.
    static HTREEITEM Find(CTreeCtrl& tree, const std::u16string& group, const std::u16string& field)
    {
        // The parent's name has to match as well, because a field name alone may not be unique
        // across groups. Top-level items have no parent and are passed over.
        for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
            if (Text(tree.GetItemText(item)) == field && tree.GetParentItem(item) &&
                Text(tree.GetItemText(tree.GetParentItem(item))) == group)
                return item;
        return nullptr;
    }
    static bool HasGroup(CTreeCtrl& tree, const std::u16string& name)
    {
        // An item counts as a group only if it has children, so a leaf of the same name isn't
        // taken for one.
        for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
            if (tree.GetChildItem(item) && Text(tree.GetItemText(item)) == name)
                return true;
        return false;
    }
    // The tags of the multiple picker's leaves (a leaf holds its index in
    // the parent group's table).
    static std::set<int> TagsOf(CMultiplePropertyPickerDialog& d)
    {
        // A leaf's number means something only together with its parent's table: a leaf holding 2
        // stands for the field at index 2 of the table its parent points to. Parents without a
        // table and empty entries are skipped, and a tag found twice counts once.
        std::set<int> out;
        CTreeCtrl& tree = d.GetTree();
        for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItemPreorder(tree, item))
            if (HTREEITEM parent = tree.GetParentItem(item); parent && !tree.GetChildItem(item))
                if (const auto* table = reinterpret_cast<const MetadataFieldTable*>(tree.GetItemData(parent)))
                    if (MetadataField* field = table->GetAt(int(tree.GetItemData(item))))
                        out.insert(field->GetTag());
        return out;
    }
    // Follows siblings only, so sub-groups and fields stay out of the result.
    std::vector<std::u16string> TopNames(CTreeCtrl& tree)
    {
        std::vector<std::u16string> out;
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            out.push_back(Text(tree.GetItemText(item)));
        return out;
    }
};
} // namespace

TEST_F(ThePropertyPickers, leaveOutTheCatalogGroupOnlyWhenAskedAndTag23InTheSinglePicker)
{
    const CWideString skipped = LoadMetadataString(nullptr, CMultiplePropertyPickerDialog::kSkippedGroupName);
    ASSERT_NE(skipped.GetText(), nullptr);
    const std::u16string catalog = skipped.GetText();
    const std::u16string catalogGroup = GroupName(handler->GetTagGroup(kTag23));
    ASSERT_FALSE(catalog.empty());
    // Ties the skipped name to the group that holds tag 23. If the two differed, the checks below
    // would look at the wrong group.
    ASSERT_EQ(catalog, catalogGroup);
    const std::u16string field23 = FieldName(kTag23);
    for (BOOL skip : {FALSE, TRUE})
    {
        // The same checks run for both settings, so skip = FALSE shows that the group really is
        // there when not asked away.
        MultiplePicker picker(
            [&](MultiplePicker& d) {
                EXPECT_EQ(HasGroup(d.GetTree(), catalog), !skip);
                EXPECT_EQ(Find(d.GetTree(), catalogGroup, field23) != nullptr, !skip);
                // Groups in name order (without regard to case) at the top level.
                std::vector<std::u16string> top = TopNames(d.GetTree());
                // Folds A to Z to small letters, because is_sorted compares code units and would
                // otherwise put every capital before every small letter.
                for (std::u16string& name : top)
                    for (char16_t& ch : name)
                        if (ch >= u'A' && ch <= u'Z')
                            ch = char16_t(ch - u'A' + u'a');
                EXPECT_GE(top.size(), 4u);
                EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
                const std::set<int> offered = TagsOf(d);
                // Guards the loop below: with an empty or nearly empty tree the never offered tags
                // would be absent for the wrong reason.
                EXPECT_GT(offered.size(), 100u);
                for (int tag : kNeverOffered)
                    EXPECT_FALSE(offered.count(tag)) << tag;
                EXPECT_EQ(offered.count(kTag23), skip ? 0u : 1u);
                d.EndDialog(IDCANCEL);
            },
            &dm, nullptr, PropertyPickerOptions{.skipGroup = skip});
        picker.DoModal();
    }
    // Here the group stays and just the one field is missing. Finding the name field shows that
    // the lookup itself works in this picker.
    SinglePicker single(
        [&](SinglePicker& d) {
            EXPECT_TRUE(HasGroup(d.GetTree(), catalog));
            EXPECT_EQ(Find(d.GetTree(), catalogGroup, field23), nullptr);
            EXPECT_NE(Find(d.GetTree(), GroupName(kFileGroup), FieldName(kNameTag)), nullptr);
            d.EndDialog(IDCANCEL);
        },
        &dm, nullptr);
    single.DoModal();
}

TEST_F(ThePropertyPickers, giveTheTickedPairsInTreeOrderWithOkOnlyWhileSomethingIsTicked)
{
    const std::vector<int> tags = ThreeTags();
    // Kept from the handler, so the pairs the picker returns can be checked against where each tag
    // belongs.
    std::vector<int> groups;
    for (int tag : tags)
        groups.push_back(handler->GetTagGroup(tag));
    MultiplePicker picker(
        [&](MultiplePicker& d) {
            EXPECT_FALSE(Enabled(d, IDOK));
            std::vector<HTREEITEM> leaves;
            for (int tag : tags)
            {
                leaves.push_back(Find(d.GetTree(), GroupName(handler->GetTagGroup(tag)), FieldName(tag)));
                ASSERT_NE(leaves.back(), nullptr) << tag;
            }
            // Ticked from the last to the first; the last unticked and ticked again.
            for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
                ClickStateIcon(d.GetTree(), *it);
            EXPECT_TRUE(Enabled(d, IDOK));
            // Unticks all three, which brings the running count to 0 and turns OK off; the next
            // loop ticks them again.
            for (HTREEITEM leaf : leaves)
                ClickStateIcon(d.GetTree(), leaf);
            EXPECT_FALSE(Enabled(d, IDOK));
            for (HTREEITEM leaf : leaves)
                ClickStateIcon(d.GetTree(), leaf);
            SaveRender(d, "property-picker-multiple.png");
            ClickButton(d, IDOK);
        },
        &dm, nullptr);
    ASSERT_EQ(picker.DoModal(), IDOK);
    // Depth first: the groups and their properties by name.
    std::vector<std::pair<std::u16string, std::u16string>> expected, got;
    // The tree is sorted by group name and then by field name, so sorting these pairs gives the
    // order a depth-first walk meets them.
    for (std::size_t i = 0; i < tags.size(); ++i)
        expected.emplace_back(GroupName(groups[i]), FieldName(tags[i]));
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(picker.tags.size(), 3u);
    ASSERT_EQ(picker.groups.size(), 3u);
    // tags and groups run in parallel: entry i of one belongs to entry i of the other.
    for (std::size_t i = 0; i < picker.tags.size(); ++i)
        got.emplace_back(GroupName(picker.groups[i]), FieldName(picker.tags[i]));
    EXPECT_EQ(got, expected);
    // The picker's field tree can still be used after the dialog has closed, and knows the pairs
    // it returned.
    ASSERT_NE(picker.GetFieldTree(), nullptr);
    EXPECT_NE(picker.GetFieldTree()->FindField(picker.groups[0], picker.tags[0]), nullptr);
}

TEST_F(ThePropertyPickers, startWithTheCallersTicks)
{
    // One byte for each tag, indexed by the tag's number; anything left at 0 starts unticked.
    std::vector<BYTE> flags(MetadataTagCount, 0);
    flags[kNameTag] = 1;
    MultiplePicker picker(
        [&](MultiplePicker& d) {
            HTREEITEM name = Find(d.GetTree(), GroupName(kFileGroup), FieldName(kNameTag));
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(d.GetTree().IsChecked(name));
            EXPECT_TRUE(Enabled(d, IDOK));
            ClickButton(d, IDOK);
        },
        &dm, nullptr);
    // Has to come before DoModal, because the script that looks for the tick runs inside it.
    picker.SetPreCheckedTags(flags.data(), int(flags.size()));
    ASSERT_EQ(picker.DoModal(), IDOK);
    // Nothing was clicked but OK, so the result shows that starting ticks count like ticks made by
    // hand.
    EXPECT_EQ(picker.tags, std::vector<int>{kNameTag});
    EXPECT_EQ(picker.groups, std::vector<int>{kFileGroup});
}

TEST_F(ThePropertyPickers, chooseOnePropertyByDoubleClickAndNoneWithoutASelection)
{
    SinglePicker picker(
        [&](SinglePicker& d) {
            EXPECT_FALSE(Enabled(d, IDOK));
            HTREEITEM name = Find(d.GetTree(), GroupName(kFileGroup), FieldName(kNameTag));
            ASSERT_NE(name, nullptr);
            // A group keeps OK off; its double-click only opens or closes it.
            HTREEITEM group = d.GetTree().GetParentItem(name);
            ClickLabel(d.GetTree(), group);
            EXPECT_FALSE(Enabled(d, IDOK));
            // Compares the expanded bit before and after, so the test holds whichever way the
            // group stood at first.
            const UINT open = d.GetTree().GetItemState(group, TVIS_EXPANDED);
            ClickLabel(d.GetTree(), group, /*twice=*/true);
            EXPECT_NE(d.GetTree().GetItemState(group, TVIS_EXPANDED), open);
            // A double-click on a group must not end the dialog, as one on a property does below.
            EXPECT_TRUE(::IsWindow(d.GetSafeHwnd()));
            // Opens the group again in case the double-click has closed it.
            d.GetTree().Expand(group, TVE_EXPAND);
            ClickLabel(d.GetTree(), name);
            EXPECT_TRUE(Enabled(d, IDOK));
            SaveRender(d, "property-picker-single.png");
            // Ends the dialog with IDOK without a click on the OK button.
            ClickLabel(d.GetTree(), name, /*twice=*/true);
        },
        &dm, nullptr);
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.GetResultGroup(), kFileGroup);
    EXPECT_EQ(picker.GetResultTag(), kNameTag);

    // OK is disabled without a selection, so ClickButton would fail here. The command is sent
    // straight to the dialog to see what it gives with nothing chosen: IDOK, with -1 for both
    // results.
    SinglePicker none([&](SinglePicker& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }, &dm,
                      nullptr);
    ASSERT_EQ(none.DoModal(), IDOK);
    EXPECT_EQ(none.GetResultGroup(), -1);
    EXPECT_EQ(none.GetResultTag(), -1);
}

// ---- the ordered tag picker ----------------------------------------------------------------------

namespace
{
using OrderedPicker = Scripted<CGenericPropertyPickerDialog>;

class AnOrderedPicker : public PickerFixture
{
protected:
    std::vector<int> RowTags(CGenericPropertyPickerDialog& d)
    {
        // Reads the tags from the records behind the rows, in the order shown, so the checks don't
        // go by the row texts.
        std::vector<int> out;
        for (int i = 0; i < d.GetList().GetItemCount(); ++i)
            out.push_back(d.RowRecord(i)->field->GetTag());
        return out;
    }
    // Runs one picker from start to end. `defaults` is passed on as a pointer and has to outlive
    // the call; null means there are none.
    INT_PTR Run(std::vector<int> chosen, const std::vector<int>* defaults, BOOL showReset,
                std::function<void(OrderedPicker&)> script, std::vector<int>* result = nullptr)
    {
        OrderedPicker picker(std::move(script), &dm,
                             GenericPropertyPickerOptions{.chosen = std::move(chosen), .defaults = defaults,
                                                          .showReset = showReset});
        const INT_PTR answer = picker.DoModal();
        // Read whatever the answer was, so a test can also see what a cancelled picker gives.
        if (result)
            picker.GetSelectedTags(*result);
        return answer;
    }
};
} // namespace

TEST_F(AnOrderedPicker, showsTheChosenTagsItOffersInTheirOrderAndGivesThemBack)
{
    const std::vector<int> t = ThreeTags();
    std::vector<int> result;
    // 16 is one of the never offered tags: the picker drops it without an error and gives back
    // only the two it could show, in the caller's order.
    ASSERT_EQ(Run({16, t[2], t[0]}, nullptr, TRUE,
                  [&](OrderedPicker& d) {
                      EXPECT_EQ(RowTags(d), (std::vector<int>{t[2], t[0]}));
                      EXPECT_EQ(Text(d.GetList().GetItemText(0, 0)),
                                GroupName(handler->GetTagGroup(t[2])) + u": " + FieldName(t[2]));
                      // A chosen property leaves the tree, so it can't be added twice; the one not
                      // chosen is still there.
                      EXPECT_EQ(d.FindLeaf(t[2]), nullptr);
                      EXPECT_NE(d.FindLeaf(t[1]), nullptr);
                      SaveRender(d, "property-picker-ordered.png");
                      ClickButton(d, IDOK);
                  },
                  &result),
              IDOK);
    EXPECT_EQ(result, (std::vector<int>{t[2], t[0]}));
}

TEST_F(AnOrderedPicker, addsTheTickedPropertiesInTreeOrderAtTheEndWhenTwoRowsAreSelected)
{
    const std::vector<int> t = ThreeTags();
    // Indexes 0 and 1 will be added and 3 is a row from the start, so four tags are needed.
    const std::vector<int> more = OfferedTags(kFileGroup, false);
    ASSERT_GE(more.size(), 4u);
    Run({t[2], more[3]}, nullptr, TRUE, [&](OrderedPicker& d) {
        // With more than one row selected there is no single place to insert after, so the new
        // rows go to the end.
        SelectRows(d.GetList(), {0, 1});
        EXPECT_FALSE(Enabled(d, CGenericPropertyPickerDialog::kAddButton));
        HTREEITEM first = d.FindLeaf(more[0]), second = d.FindLeaf(more[1]);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // `more` is in the group's list order while the tree sorts by name. A walk finds which of
        // the two leaves the tree shows first.
        bool firstBefore = false;
        for (HTREEITEM item = d.GetTree().GetRootItem(); item; item = GetNextTreeItemPreorder(d.GetTree(), item))
            if (item == first || item == second)
            {
                firstBefore = item == first;
                break;
            }
        // Ticked in the order opposite to `more`; the order of rows must come from the tree alone.
        ClickStateIcon(d.GetTree(), second);
        ClickStateIcon(d.GetTree(), first);
        EXPECT_TRUE(Enabled(d, CGenericPropertyPickerDialog::kAddButton));
        ClickButton(d, CGenericPropertyPickerDialog::kAddButton);
        // In tree order, not in the order of ticking.
        std::vector<int> tail = firstBefore ? std::vector<int>{more[0], more[1]} : std::vector<int>{more[1], more[0]};
        EXPECT_EQ(RowTags(d), (std::vector<int>{t[2], more[3], tail[0], tail[1]}));
        // The new rows 2 and 3 take over the selection from rows 0 and 1.
        EXPECT_EQ(Selected(d.GetList()), (std::vector<int>{2, 3}));
        // The added leaves went out of the tree with their ticks, so nothing is left to add.
        EXPECT_FALSE(Enabled(d, CGenericPropertyPickerDialog::kAddButton));
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(AnOrderedPicker, takesOutAnEmptiedGroupAndMakesItAgainUnderThePictureGroup)
{
    // A sub-group of the picture group all of whose offered tags are chosen.
    int subgroup = -1;
    // The sub-group must have something to offer, and no children of its own: with children its
    // node could stay in the tree after its own tags were chosen.
    for (int child : Group(kPictureGroup).children)
        if (!OfferedTags(child, false).empty() && Group(child).children.empty())
        {
            subgroup = child;
            break;
        }
    ASSERT_GE(subgroup, 0);
    const std::vector<int> tags = OfferedTags(subgroup, false);
    Run(tags, nullptr, TRUE, [&](OrderedPicker& d) {
        EXPECT_EQ(d.GetList().GetItemCount(), int(tags.size()));
        // With all its properties in the list the group has nothing left to show, so its node
        // isn't in the tree at all.
        EXPECT_EQ(d.FindGroupNode(subgroup), nullptr);
        SelectRows(d.GetList(), {0});
        ClickButton(d, CGenericPropertyPickerDialog::kRemoveButton);
        // Taking out one row is enough to bring the group back, and it has to land under its
        // parent again, not at the top level.
        HTREEITEM node = d.FindGroupNode(subgroup);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(d.GetTree().GetParentItem(node), d.FindGroupNode(kPictureGroup));
        HTREEITEM back = d.FindLeaf(tags[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(d.GetTree().GetParentItem(back), node);
        // The leaf comes back unticked, so the next Add doesn't pick it up by itself.
        EXPECT_FALSE(d.GetTree().IsChecked(back));
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(AnOrderedPicker, removesRowsByButtonDeleteKeyAndDoubleClick)
{
    const std::vector<int> tags = OfferedTags(kFileGroup, false);
    ASSERT_GE(tags.size(), 5u);
    const std::vector<int> five(tags.begin(), tags.begin() + 5);
    Run(five, nullptr, TRUE, [&](OrderedPicker& d) {
        // Rows 1 and 3 of five: three stay, the row now at 2 is selected.
        SelectRows(d.GetList(), {1, 3});
        ClickButton(d, CGenericPropertyPickerDialog::kRemoveButton);
        EXPECT_EQ(RowTags(d), (std::vector<int>{five[0], five[2], five[4]}));
        // Row 3 was the last one removed; with one removed row above it, that place is now 2 and
        // holds five[4].
        EXPECT_EQ(Selected(d.GetList()), std::vector<int>{2});
        // A double-click with nothing selected does nothing; on a row it
        // removes the first selected row.
        for (int i = 0; i < d.GetList().GetItemCount(); ++i)
            d.GetList().SetItemState(i, 0, LVIS_SELECTED);
        // Sent as a bare message to a point meant to miss the rows, because a real double-click on
        // a row would select it first.
        d.GetList().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 500));
        EXPECT_EQ(d.GetList().GetItemCount(), 3);
        CRect r;
        ASSERT_TRUE(d.GetList().GetItemRect(0, &r, LVIR_LABEL));
        // The first click of the pair selects row 0 and the second removes it, which leaves
        // five[2] and five[4].
        ASSERT_TRUE(input::MouseDoubleClick(d.GetList().GetSafeHwnd(), POINT{r.left + 4, (r.top + r.bottom) / 2}));
        win::test::PumpUntilIdle();
        EXPECT_EQ(RowTags(d), (std::vector<int>{five[2], five[4]}));
        // Delete removes every selected row.
        SelectRows(d.GetList(), {0, 1});
        ASSERT_TRUE(input::KeyClick(d.GetList().GetSafeHwnd(), VK_DELETE));
        win::test::PumpUntilIdle();
        EXPECT_EQ(d.GetList().GetItemCount(), 0);
        // Whichever way a row was removed, its property must be back in the tree.
        for (int tag : five)
            EXPECT_NE(d.FindLeaf(tag), nullptr) << tag;
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(AnOrderedPicker, resetShowsExactlyTheDefaultsOrEmptiesWithoutThem)
{
    const std::vector<int> t = ThreeTags();
    const std::vector<int> defaults{t[2], t[0]};
    std::vector<int> result;
    Run({t[0], t[1]}, &defaults, TRUE,
        [&](OrderedPicker& d) {
            SelectRows(d.GetList(), {1});
            // Row 1 moves to the top and stays selected: Up is then off, having nowhere to go,
            // while Down is on.
            ClickButton(d, CGenericPropertyPickerDialog::kUpButton);
            EXPECT_EQ(RowTags(d), (std::vector<int>{t[1], t[0]}));
            EXPECT_FALSE(Enabled(d, CGenericPropertyPickerDialog::kUpButton));
            EXPECT_TRUE(Enabled(d, CGenericPropertyPickerDialog::kDownButton));
            ClickButton(d, CGenericPropertyPickerDialog::kResetButton);
            // t[1] was chosen but is no default, so it goes; t[2] is a default not chosen before,
            // so it comes in. The order is that of the defaults.
            EXPECT_EQ(RowTags(d), defaults);
            ClickButton(d, IDOK);
        },
        &result);
    EXPECT_EQ(result, defaults);
    // Without defaults, Reset clears the list and the property goes back to the tree.
    Run({t[0]}, nullptr, TRUE, [&](OrderedPicker& d) {
        ClickButton(d, CGenericPropertyPickerDialog::kResetButton);
        EXPECT_EQ(d.GetList().GetItemCount(), 0);
        EXPECT_NE(d.FindLeaf(t[0]), nullptr);
        d.EndDialog(IDCANCEL);
    });
    Run({t[0]}, &defaults, FALSE, [&](OrderedPicker& d) {
        EXPECT_FALSE(Visible(d, CGenericPropertyPickerDialog::kResetButton));
        d.EndDialog(IDCANCEL);
    });
    // Cancel leaves the caller's tags.
    result.clear();
    // The picker is cancelled without changes, and GetSelectedTags still gives the tags it was
    // opened with.
    Run({t[0]}, &defaults, TRUE, [&](OrderedPicker& d) { ClickButton(d, IDCANCEL); }, &result);
    EXPECT_EQ(result, std::vector<int>{t[0]});
}

// ---- the column picker ---------------------------------------------------------------------------

namespace
{
using ColumnPicker = Scripted<CPropertyPickerDialog>;

class AColumnPicker : public PickerFixture
{
protected:
    // Comparing whole columns checks group, tag and width at once, so a width that went to the
    // wrong column shows up.
    struct Column
    {
        int group, tag, width;
        bool operator==(const Column&) const = default;
    };
    void Store(const std::vector<Column>& columns, const std::vector<int32_t>& order)
    {
        ColumnInfoTable table;
        for (const Column& c : columns)
            table.Add(new ColumnInfo(c.group, c.tag, -1));
        // Columns, sort values and widths are written under one lock, held to the end of the
        // function.
        auto held = store->GetFileListOptions().Lock();
        held->SetColumns(table);
        // Passed as a bare pointer without a length, so `order` needs an entry for each column.
        // Entry k is the index of the column shown at place k: {2, 0, 1} shows column 2 first,
        // then 0, then 1.
        held->SetSortValues(order.data());
        // Widths go by the column's index in the table, not by its place on screen.
        for (std::size_t i = 0; i < columns.size(); ++i)
            held->SetColumnWidth(int(i), columns[i].width);
    }
    std::vector<Column> Stored(std::vector<int32_t>& order)
    {
        ColumnInfoTable table;
        std::vector<Column> out;
        auto held = store->GetFileListOptions().Lock();
        held->CopyColumns(table);
        for (int i = 0; i < table.GetCount(); ++i)
        {
            int32_t g = 0, t = 0;
            table.GetAt(i)->GetGroup(g);
            table.GetAt(i)->GetTag(t);
            out.push_back({g, t, held->GetColumnWidth(i)});
        }
        const int32_t* values = held->GetSortValues();
        // Copies as many values as there are columns while the options are still locked, so the
        // caller keeps no pointer into them.
        order.assign(values, values + table.GetCount());
        return out;
    }
    std::vector<int> RowTags(CGenericPropertyPickerDialog& d)
    {
        std::vector<int> out;
        for (int i = 0; i < d.GetList().GetItemCount(); ++i)
            out.push_back(d.RowRecord(i)->field->GetTag());
        return out;
    }
    INT_PTR Run(std::function<void(ColumnPicker&)> script)
    {
        ColumnPicker picker(std::move(script), &dm, store->GetFileListOptions(), nullptr);
        return picker.DoModal();
    }
    Column Anchor(int width) { return {CPropertyPickerDialog::kAnchorGroup, CPropertyPickerDialog::kAnchorTag, width}; }
    // Two more file columns (size and a date).
    std::pair<int, int> SizeAndDate()
    {
        // Takes the first two offered tags of the file group other than the anchor's, whichever
        // they are; the names the callers give them play no part.
        const std::vector<int> file = OfferedTags(kFileGroup, true);
        std::vector<int> others;
        for (int tag : file)
            if (tag != kNameTag)
                others.push_back(tag);
        EXPECT_GE(others.size(), 3u);
        return {others[0], others[1]};
    }
};
} // namespace

TEST_F(AColumnPicker, showsTheColumnsInDisplayOrderAndWritesTheAnchorFirstWithTheOldWidths)
{
    const auto [size, date] = SizeAndDate();
    // Columns [anchor, Size, Date] displayed as Date, anchor, Size.
    Store({Anchor(180), {kFileGroup, size, 70}, {kFileGroup, date, 120}}, {2, 0, 1});
    ASSERT_EQ(Run([&](ColumnPicker& d) {
                  EXPECT_EQ(RowTags(d), (std::vector<int>{date, kNameTag, size}));
                  EXPECT_EQ(d.FindLeaf(date), nullptr);
                  EXPECT_EQ(Text(d.GetList().GetItemText(1, 0)), GroupName(kFileGroup) + u": " + FieldName(kNameTag));
                  SaveRender(d, "property-picker-columns.png");
                  ClickButton(d, IDOK);
              }),
              IDOK);
    std::vector<int32_t> order;
    // The columns after the anchor follow the rows, so Date now comes before Size, and each takes
    // its old width along: 120 and 70.
    EXPECT_EQ(Stored(order), (std::vector<Column>{Anchor(180), {kFileGroup, date, 120}, {kFileGroup, size, 70}}));
    // Place 0 shows column 1 (Date), place 1 column 0 (the anchor), place 2 column 2 (Size): the
    // same display as before, over reordered columns.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2}));
}

TEST_F(AColumnPicker, keepsTheAnchorAsColumnZeroAndGivesANewColumnWidth100)
{
    const auto [size, date] = SizeAndDate();
    Store({Anchor(150), {kFileGroup, size, 60}}, {0, 1});
    ASSERT_EQ(Run([&](ColumnPicker& d) {
                  // Two rows: Remove off while the anchor is among the selected.
                  SelectRows(d.GetList(), {0, 1});
                  EXPECT_FALSE(Enabled(d, CGenericPropertyPickerDialog::kRemoveButton));
                  // The rule holds in the call itself, not just in the button's state, so other
                  // ways to remove a row meet it too.
                  EXPECT_FALSE(d.RemoveListItem(0));
                  ASSERT_TRUE(input::KeyClick(d.GetList().GetSafeHwnd(), VK_DELETE));
                  win::test::PumpUntilIdle();
                  // Delete with both rows selected removes neither: the anchor in the selection
                  // blocks the whole removal.
                  EXPECT_EQ(d.GetList().GetItemCount(), 2);
                  SelectRows(d.GetList(), {1});
                  EXPECT_TRUE(Enabled(d, CGenericPropertyPickerDialog::kRemoveButton));
                  // The anchor moved to the bottom, a new column added after it.
                  SelectRows(d.GetList(), {0});
                  // The anchor is now row 1 and stays selected, so the property added below goes
                  // right after it.
                  ClickButton(d, CGenericPropertyPickerDialog::kDownButton);
                  HTREEITEM leaf = d.FindLeaf(date);
                  ASSERT_NE(leaf, nullptr);
                  ClickStateIcon(d.GetTree(), leaf);
                  ClickButton(d, CGenericPropertyPickerDialog::kAddButton);
                  EXPECT_EQ(RowTags(d), (std::vector<int>{size, kNameTag, date}));
                  ClickButton(d, IDOK);
              }),
              IDOK);
    std::vector<int32_t> order;
    // Shown in the middle, the anchor is still written as column 0. The old columns keep 150 and
    // 60, and the column without a stored width gets 100.
    EXPECT_EQ(Stored(order), (std::vector<Column>{Anchor(150), {kFileGroup, size, 60}, {kFileGroup, date, 100}}));
    // Place 0 shows column 1 (size), place 1 the anchor, place 2 the new column.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2}));
    // With one row Remove is always off.
    Store({Anchor(150)}, {0});
    Run([&](ColumnPicker& d) {
        SelectRows(d.GetList(), {0});
        EXPECT_FALSE(Enabled(d, CGenericPropertyPickerDialog::kRemoveButton));
        ClickButton(d, IDCANCEL);
    });
    // Cancel writes nothing, so the store still holds the one column.
    EXPECT_EQ(Stored(order), std::vector<Column>{Anchor(150)});
}

TEST_F(AColumnPicker, resetShowsTheColumnFieldsInFieldOrder)
{
    const auto [size, date] = SizeAndDate();
    Store({Anchor(100), {kFileGroup, size, 100}}, {1, 0});
    std::vector<std::pair<int, int>> expected; // (order, tag)
    std::set<int> offered;
    // Works out the answer from the handler alone: every offered field with the column usage bit,
    // taken once even if more than one group lists it.
    for (int group = 1; group < MetadataGroupCount; ++group)
        for (int tag : OfferedTags(group, true))
            if (handler->GetTagField(tag)->GetUsageFlags() & CPropertyPickerDialog::kColumnUsage && offered.insert(tag).second)
                expected.emplace_back(handler->GetTagField(tag)->GetOrder(), tag);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Run([&](ColumnPicker& d) {
        ClickButton(d, CGenericPropertyPickerDialog::kResetButton);
        const std::vector<int> rows = RowTags(d);
        ASSERT_EQ(rows.size(), expected.size());
        // Checks that the order numbers rise rather than comparing exact rows, because fields with
        // equal numbers may stand either way round. The set comparison below makes sure that the
        // tags are the right ones.
        std::vector<int> orders;
        for (int tag : rows)
            orders.push_back(handler->GetTagField(tag)->GetOrder());
        EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
        EXPECT_EQ(std::set<int>(rows.begin(), rows.end()), offered);
        // Reset must keep the anchor, as the column list can't be without it.
        EXPECT_TRUE(std::count(rows.begin(), rows.end(), kNameTag));
        EXPECT_TRUE(Selected(d.GetList()).empty());
        ClickButton(d, IDCANCEL);
    });
}

// ---- the custom-properties picker ----------------------------------------------------------------

namespace
{
using CustomPicker = Scripted<CCustomPropsPickerDlg>;

class ACustomPropsPicker : public PickerFixture
{
protected:
    // Either a title, with text, tag -1 and group 0, or a property, with tag and group and an
    // empty text.
    struct Entry
    {
        bool title;
        std::u16string text;
        int tag, group;
        bool collapsed;
        bool operator==(const Entry&) const = default;
    };
    void Store(const std::vector<Entry>& entries)
    {
        CPropertyPaneInfoTable table;
        for (const Entry& e : entries)
            table.Add(new CCustomPropertyData(e.tag, e.group, e.title, CString(e.text.c_str()), e.collapsed));
        store->GetGenericOptions().Lock()->SetPropertyPaneInfo(table);
    }
    std::vector<Entry> Stored()
    {
        CPropertyPaneInfoTable table;
        store->GetGenericOptions().Lock()->GetPropertyPaneInfo(table);
        std::vector<Entry> out;
        for (int i = 0; i < table.GetCount(); ++i)
        {
            const CCustomPropertyData* e = table.GetAt(i);
            // Text is taken for titles only, so a comparison doesn't depend on what a property's
            // record holds there.
            out.push_back({e->isTitle != 0, e->isTitle ? Text(e->title) : u"", e->tag, e->group, e->isCollapsed != 0});
        }
        return out;
    }
    INT_PTR Run(std::function<void(CustomPicker&)> script)
    {
        CustomPicker picker(std::move(script), &dm, store->GetGenericOptions(), nullptr);
        return picker.DoModal();
    }
    static std::vector<std::u16string> RowTexts(CCustomPropsPickerDlg& d)
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < d.GetList().GetItemCount(); ++i)
            out.push_back(Text(d.GetList().GetItemText(i, 0)));
        return out;
    }
};

// Answers the title dialog with a text once it shows.
std::u16string g_titleAnswer;
// Kept so that AnswerTitle can hand the call on; it is set only while the test that needs it runs.
HHOOK g_titleHook = nullptr;
// Runs for every window activation on the thread but acts only while an answer is waiting and the
// window has the title edit, so other windows are left alone.
LRESULT AnswerTitle(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && !g_titleAnswer.empty())
    {
        HWND dialog = reinterpret_cast<HWND>(wParam);
        if (HWND edit = GetDlgItem(dialog, CChooseGroupTitleDlg::kTitleEdit))
        {
            SetWindowTextW(edit, g_titleAnswer.c_str());
            // One answer serves one dialog: the empty text turns the hook idle until a test sets
            // the next.
            g_titleAnswer.clear();
            // Posted, because the dialog is still being activated here; its own message loop takes
            // the OK once that is done.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    // The result has to be passed on: a nonzero value from this hook would stop the activation.
    return CallNextHookEx(g_titleHook, code, wParam, lParam);
}
} // namespace

TEST_F(ACustomPropsPicker, showsTitlesAndIndentedPropertiesAndEditsOnlyTitlesInPlace)
{
    const int tag = OfferedTags(kFileGroup, false)[1];
    // A collapsed title, a property the tree offers, and tag 16, which it doesn't; the third must
    // not become a row.
    Store({{true, u"Mine", -1, 0, true}, {false, u"", tag, kFileGroup, false}, {false, u"", 16, 2, false}});
    ASSERT_EQ(Run([&](CustomPicker& d) {
                  const std::u16string row = u"     " + GroupName(kFileGroup) + u": " + FieldName(tag);
                  EXPECT_EQ(RowTexts(d), (std::vector<std::u16string>{u"Mine", row}));
                  EXPECT_EQ(d.FindLeaf(tag), nullptr);
                  EXPECT_TRUE(Enabled(d, CCustomPropsPickerDlg::kNewTitleButton));
                  // Only the title enters label editing.
                  EXPECT_EQ(HWND(d.GetList().SendMessage(LVM_EDITLABELW, 1)), nullptr);
                  HWND edit = HWND(d.GetList().SendMessage(LVM_EDITLABELW, 0));
                  ASSERT_NE(edit, nullptr);
                  SetWindowTextW(edit, u"Renamed");
                  // Return goes to the edit control itself, which ends the edit and keeps the new
                  // text.
                  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                  win::test::PumpUntilIdle();
                  EXPECT_EQ(Text(d.GetList().GetItemText(0, 0)), u"Renamed");
                  // Back into the tree and added again: the same text.
                  SelectRows(d.GetList(), {1});
                  ClickButton(d, CGenericPropertyPickerDialog::kRemoveButton);
                  HTREEITEM leaf = d.FindLeaf(tag);
                  ASSERT_NE(leaf, nullptr);
                  ClickStateIcon(d.GetTree(), leaf);
                  ClickButton(d, CGenericPropertyPickerDialog::kAddButton);
                  // The indent and the group name are built anew when a row is added, so a
                  // property that made the trip through the tree must read as before.
                  EXPECT_EQ(RowTexts(d).back(), row);
                  // A double-click removes nothing.
                  CRect r;
                  ASSERT_TRUE(d.GetList().GetItemRect(1, &r, LVIR_LABEL));
                  ASSERT_TRUE(input::MouseDoubleClick(d.GetList().GetSafeHwnd(), POINT{r.left + 30, (r.top + r.bottom) / 2}));
                  win::test::PumpUntilIdle();
                  // Unlike in the ordered picker, a double-click on a row leaves both rows in
                  // place here.
                  EXPECT_EQ(d.GetList().GetItemCount(), 2);
                  SaveRender(d, "property-picker-custom.png");
                  ClickButton(d, IDOK);
              }),
              IDOK);
    // The edited title lost its collapsed state; the tree's unoffered tag is gone.
    EXPECT_EQ(Stored(), (std::vector<Entry>{{true, u"Renamed", -1, 0, false}, {false, u"", tag, kFileGroup, false}}));
}

TEST_F(ACustomPropsPicker, carriesCollapsedStatesByTitleAndAddsNewTitlesAfterTheLastRow)
{
    const int tag = OfferedTags(kFileGroup, false)[0];
    Store({{true, u"Open", -1, 0, false}, {true, u"Shut", -1, 0, true}, {false, u"", tag, kFileGroup, false}});
    // Set for this thread only, which is the one the title dialog opens on.
    g_titleHook = SetWindowsHookExW(WH_CBT, AnswerTitle, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_titleHook, nullptr);
    Run([&](CustomPicker& d) {
        // A title named as a saved collapsed one (in other case) takes its state.
        SelectRows(d.GetList(), {0, 2});
        // Must be set before the click: the title dialog opens, is answered and closes while the
        // click is being handled.
        g_titleAnswer = u"SHUT";
        ClickButton(d, CCustomPropsPickerDlg::kNewTitleButton);
        EXPECT_EQ(RowTexts(d).back(), u"SHUT");
        EXPECT_EQ(Selected(d.GetList()).back(), 3);
        // Removing a title deletes it outright; the tree stays as it was.
        const UINT nodes = d.GetTree().GetCount();
        SelectRows(d.GetList(), {0});
        ClickButton(d, CGenericPropertyPickerDialog::kRemoveButton);
        // A title has no place in the tree, so removing one, unlike a property, adds no node.
        EXPECT_EQ(d.GetTree().GetCount(), nodes);
        ClickButton(d, IDOK);
    });
    // Taken off as soon as the picker has closed, so later windows on this thread don't pass
    // through it.
    UnhookWindowsHookEx(g_titleHook);
    // The rows were Open, Shut, the property and SHUT; Open was removed. SHUT is stored collapsed
    // because the saved Shut was, and keeps the spelling that was typed.
    EXPECT_EQ(Stored(), (std::vector<Entry>{{true, u"Shut", -1, 0, true},
                                            {false, u"", tag, kFileGroup, false},
                                            {true, u"SHUT", -1, 0, true}}));
}

TEST_F(ACustomPropsPicker, resetGivesTheDefaultArrangementAllExpanded)
{
    // Starts with a collapsed title, so a Reset that carried old states over could show up in the
    // checks below.
    Store({{true, u"Catalog", -1, 0, true}});
    std::vector<std::unique_ptr<CCustomPropertyData>> defaults;
    CCustomPropsPickerDlg::MakeDefaultTable(defaults);
    ASSERT_EQ(defaults.size(), 30u);
    // The default titles, and those default properties the tree offers in
    // their group.
    std::vector<Entry> expected;
    // Properties count only if they have a field, aren't among the never offered tags and stand in
    // the list of the very group the default names; the others can't become rows.
    for (const auto& e : defaults)
        if (e->isTitle)
            expected.push_back({true, Text(e->title), -1, 0, false});
        else if (const std::vector<int>& tags = Group(e->group).tags;
                 handler->GetTagField(e->tag) && !kNeverOffered.count(e->tag) &&
                 std::count(tags.begin(), tags.end(), e->tag))
            expected.push_back({false, u"", e->tag, e->group, false});
    // Keeps the comparison from passing on a nearly empty expectation.
    ASSERT_GT(expected.size(), 20u);
    ASSERT_EQ(Run([&](CustomPicker& d) {
                  ClickButton(d, CGenericPropertyPickerDialog::kResetButton);
                  EXPECT_EQ(d.GetList().GetItemCount(), int(expected.size()));
                  ClickButton(d, IDOK);
              }),
              IDOK);
    const std::vector<Entry> stored = Stored();
    // Fatal, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(stored.size(), expected.size());
    // Compared field by field, so that a failure names the entry and the field that differ.
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        EXPECT_EQ(stored[i].title, expected[i].title) << i;
        EXPECT_EQ(stored[i].text, expected[i].text) << i;
        EXPECT_EQ(stored[i].tag, expected[i].tag) << i;
        EXPECT_EQ(stored[i].group, expected[i].group) << i;
        EXPECT_FALSE(stored[i].collapsed) << i;
    }
}

} // namespace property_pickers_test
