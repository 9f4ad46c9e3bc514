// The burn-basket commands in a frame made offscreen: their states as a
// table without the pane (feature 32 off: nothing but the always-enabled
// ones usable, no radio marks) and with a pane answering the browser's
// questions, in and out of the custom order; the sort direction done by
// the browser, the rest handed to the pane; Add to Burn Basket taking the
// file list's selection while the folder tree has the focus, showing the
// hidden pane first; the computer and the network roots keeping the
// command off.
#include "FrameTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BurnBasketCommands.h"

namespace burn_basket_commands_test
{
using namespace shelltest;
using B = CBrowserBurnCommands;

// An image from the system's test data; fs::copy_file throws when it is not installed, which fails
// the tests that copy it.
const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

// A burn-basket pane that records what the browser asks of it.
class FakeBurnPane : public CLumioDockingControlBar, public IBurnBasketPane
{
public:
    // Points to the pane made last without owning it. SetUp clears it, so a null here means that
    // no pane was made in the current test.
    static FakeBurnPane* made;
    // Keeps the paths, not the entries. Shortcuts are not followed, so the path of the selected
    // item itself is recorded.
    void AddEntries(const CDirRefTable& entries) override
    {
        for (int i = 0; i < entries.GetCount(); ++i)
            added.push_back(N(entries.GetAt(i)->GetPath(/*followShortcut=*/FALSE).GetText()));
        // IsWindowVisible also requires the parent windows to be visible, so this is true only if
        // the pane could really be seen when the entries arrived.
        shownWhenAdded = ::IsWindowVisible(GetSafeHwnd()) != FALSE;
    }
    bool HasRemovableSelection() const override { return removable; }
    void RemoveSelection() override { ++removed; }
    void OnCommand(UINT id) override { commands.push_back(id); }
    int GetViewStyle() const override { return viewStyle; }
    int GetSortColumn() const override { return sortColumn; }
    bool IsSortReverse() const override { return reverse; }
    // Setting the direction does not sort: Resort is counted apart, so a test can see that the
    // browser made both calls.
    void SetSortReverse(bool value) override { reverse = value; }
    int GetPickedSortField() const override { return pickedField; }
    bool IsPickedFieldSorting() const override { return pickedSorting; }
    bool IsCustomOrder() const override { return custom; }
    void Resort() override { ++resorts; }

    std::vector<std::string> added;
    bool shownWhenAdded = false;
    bool removable = false;
    int removed = 0, resorts = 0;
    std::vector<UINT> commands;
    // The list starts in view 3, sorted by column 2 with no field picked; the ticks expected in
    // the tests are offsets from these numbers.
    int viewStyle = 3, sortColumn = 2, pickedField = 0;
    bool reverse = false, pickedSorting = false, custom = false;
};
FakeBurnPane* FakeBurnPane::made = nullptr;

// Ownership goes to the caller, while the raw pointer stays in FakeBurnPane::made for the test to
// look into.
std::unique_ptr<CLumioDockingControlBar> MakeFakeBurnPane(CBrowser&, UINT)
{
    auto pane = std::make_unique<FakeBurnPane>();
    FakeBurnPane::made = pane.get();
    return pane;
}

class BurnBasketCommands : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Read before a test changes it, so TearDown can put the same value back.
        featureWas = IsFeatureAvailable(CBrowserFrame::kBurnBasketFeature);
        FakeBurnPane::made = nullptr;
    }
    void TearDown() override
    {
        // The maker and the feature flag live outside the fixture; left as they are, they would
        // give later tests the fake pane.
        SetBrowserPaneMaker(CBrowserFrame::kBurnBasket, nullptr);
        SetFeatureAvailable(CBrowserFrame::kBurnBasketFeature, featureWas);
        FrameTest::TearDown();
    }
    struct State
    {
        bool enabled;
        int check;
        bool operator==(const State&) const = default;
    };
    // Asks for a command's state through the same update route a menu item would use, without
    // needing a menu. The item starts disabled, so a command that no handler enables reads as off.
    static State StateOf(CBrowserFrame& frame, UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = FALSE;
        frame.GetCommandStates()->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }
    // A high word of 0 makes it look like a menu choice. The pump lets posted work finish before
    // the test looks at the pane.
    static void Run(CBrowserFrame& frame, UINT id)
    {
        SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        win::test::PumpUntilIdle();
    }
    BYTE featureWas = 0;
};

// Goes through the table twice over for each row: first the state, then the command itself, which
// must cope with there being no pane.
TEST_F(BurnBasketCommands, withoutThePaneOnlyTheAlwaysEnabledOnesAreUsableAndNoneDoesAnything)
{
    SetFeatureAvailable(CBrowserFrame::kBurnBasketFeature, 0);
    // A maker is set even though the feature is off, so the missing pane is due to the feature and
    // not to there being nothing to make it. Both settings come before Make, which creates the
    // frame.
    SetBrowserPaneMaker(CBrowserFrame::kBurnBasket, &MakeFakeBurnPane);
    auto frame = Make();
    EXPECT_EQ(frame->GetPane(CBrowserFrame::kBurnBasket), nullptr);
    EXPECT_EQ(FakeBurnPane::made, nullptr) << "no pane without feature 32";
    // State compares the tick as well, so a command that is enabled but marked would also fail.
    const State on{true, 0}, off{false, 0};
    const struct
    {
        UINT id;
        State state;
    } table[] = {
        {B::kAddToBurnBasket, off},   {B::kNewFolder, on},        {B::kRemove, off},         {B::kRename, on},
        {B::kViewFirst, on},          {B::kViewLast, on},         {B::kChooseDetails, on},   {B::kCustomOrder, off},
        {B::kPickSortField, on},      {B::kSortAscending, off},   {B::kSortDescending, off}, {B::kLeaveCustomOrder, off},
        {B::kArrangeFirst, on},       {B::kArrangeFirst + 2, on}, {B::kArrangeLast, on},     {B::kUserSortField, off},
        {B::kRemoveAllInFolder, on},  {B::kRemoveFolder, on},     {B::kEmptyBasket, on},
    };
    for (const auto& row : table)
    {
        // Adds the command id to a failure's message, since all rows share the same lines.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(StateOf(*frame, row.id), row.state);
        Run(*frame, row.id); // does nothing (and nothing fails)
    }
    // Checked again after the commands: none of them made the pane on demand.
    EXPECT_EQ(FakeBurnPane::made, nullptr);
}

// Drives the states by changing the fake's fields between questions. The state is asked anew each
// time, so a changed field needs no notice to the frame.
TEST_F(BurnBasketCommands, withThePaneTheStatesFollowItsListAndTheCustomOrder)
{
    SetFeatureAvailable(CBrowserFrame::kBurnBasketFeature, 1);
    SetBrowserPaneMaker(CBrowserFrame::kBurnBasket, &MakeFakeBurnPane);
    auto frame = Make();
    // The frame owns the pane, so this pointer is good only while the frame exists.
    FakeBurnPane* pane = FakeBurnPane::made;
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(frame->GetPane(CBrowserFrame::kBurnBasket), pane);
    const State on{true, 0}, ticked{true, 1}, off{false, 0};
    // The list in icons (3), sorted by column 2 ascending, no field picked.
    for (const auto& [id, state] : std::vector<std::pair<UINT, State>>{
             {B::kViewFirst + 3, ticked}, // 10408 icons
             {B::kViewFirst, on},         // 10405 thumbnails plus
             {B::kArrangeFirst + 2, ticked},
             {B::kArrangeFirst + 3, on},
             {B::kSortAscending, ticked},
             {B::kSortDescending, on},
             {B::kCustomOrder, off},
             {B::kLeaveCustomOrder, off},
             {B::kUserSortField, off},
             {B::kRemove, off},
             {B::kNewFolder, on},
         })
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(StateOf(*frame, id), state);
    }
    // Remove follows the removable selection, while the user's sort field needs a picked field to
    // be enabled and is ticked when the list is sorted by it.
    pane->removable = true;
    pane->pickedField = 21;
    pane->pickedSorting = true;
    EXPECT_EQ(StateOf(*frame, B::kRemove), on);
    EXPECT_EQ(StateOf(*frame, B::kUserSortField), ticked);

    // Descending is the browser's own: "SortReverse", then the list sorted again.
    Run(*frame, B::kSortDescending);
    EXPECT_TRUE(pane->reverse);
    EXPECT_EQ(pane->resorts, 1);
    EXPECT_EQ(StateOf(*frame, B::kSortDescending), ticked);
    EXPECT_EQ(StateOf(*frame, B::kSortAscending), on);
    // Remove reaches the pane through RemoveSelection, not OnCommand, so it is missing from the
    // recorded commands below.
    Run(*frame, B::kRemove);
    EXPECT_EQ(pane->removed, 1);
    // The others go to the pane's command entry; the custom order asks nothing.
    for (UINT id : {B::kNewFolder, B::kViewFirst + 5, B::kArrangeFirst + 4, B::kEmptyBasket, B::kCustomOrder})
        Run(*frame, id);
    EXPECT_EQ(pane->commands, (std::vector<UINT>{B::kNewFolder, B::kViewFirst + 5, B::kArrangeFirst + 4, B::kEmptyBasket}));

    // In the custom order: the direction off and unticked, the custom order chosen, no column.
    pane->custom = true;
    // The direction is still reversed and the picked field still marked as sorting from the steps
    // above, yet neither shows a tick: the custom order overrides them. The view's tick does not
    // depend on the order and stays.
    for (const auto& [id, state] : std::vector<std::pair<UINT, State>>{
             {B::kSortAscending, off},
             {B::kSortDescending, off},
             {B::kCustomOrder, ticked},
             {B::kLeaveCustomOrder, on},
             {B::kArrangeFirst + 2, on},
             {B::kUserSortField, on},
             {B::kViewFirst + 3, ticked},
         })
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(StateOf(*frame, id), state);
    }
    // Had it run, ascending would have cleared reverse and raised the count of resorts to 2.
    Run(*frame, B::kSortAscending);
    EXPECT_TRUE(pane->reverse) << "no sorting in the custom order";
    EXPECT_EQ(pane->resorts, 1);
}

// With the focus in the tree, the command could take the folder instead. The recorded paths show
// that it took the two pictures selected in the list.
TEST_F(BurnBasketCommands, addTakesTheFileListsSelectionWhileTheFolderTreeHasTheFocus)
{
    SetFeatureAvailable(CBrowserFrame::kBurnBasketFeature, 1);
    SetBrowserPaneMaker(CBrowserFrame::kBurnBasket, &MakeFakeBurnPane);
    fs::create_directories(Path("pics"));
    for (const char* name : {"a.jpg", "b.jpg"})
        fs::copy_file(kFlower, Path(std::string("pics/") + name));
    auto frame = Make();
    FakeBurnPane* pane = FakeBurnPane::made;
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(StateOf(*frame, B::kAddToBurnBasket), (State{false, 0})) << "nothing selected";
    frame->Navigate(W(Path("pics")));
    // The list may fill after Navigate returns; selecting all too early would miss entries.
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 2; }));
    Run(*frame, 2037); // Select All
    ASSERT_EQ(frame->ActiveSelection().GetCount(), 2);
    CLumioDockingControlBar* tree = frame->GetPane(CBrowserFrame::kFolders);
    ASSERT_NE(tree, nullptr);
    // The command toggles the pane, so it is sent only when the pane is hidden.
    if (!frame->IsPaneVisible(CBrowserFrame::kFolders))
        Run(*frame, CBrowserFrame::kFolders);
    ::SetFocus(tree->GetSafeHwnd());
    win::test::PumpUntilIdle();
    ASSERT_EQ(frame->GetCurrentFocusArea(), CBrowserFrame::kFocusFolders);
    // Needed for the checks after the command: only a pane hidden now can show that the command
    // made it visible.
    ASSERT_FALSE(frame->IsPaneVisible(CBrowserFrame::kBurnBasket)) << "the panes start hidden";
    EXPECT_EQ(StateOf(*frame, B::kAddToBurnBasket), (State{true, 0}));
    Run(*frame, B::kAddToBurnBasket);
    EXPECT_EQ(pane->added, (std::vector<std::string>{Path("pics/a.jpg"), Path("pics/b.jpg")}));
    EXPECT_TRUE(pane->shownWhenAdded) << "the hidden pane is shown first";
    EXPECT_TRUE(frame->IsPaneVisible(CBrowserFrame::kBurnBasket));
}

// Tests CanBurn directly on tables of entries, with no frame and no pane.
TEST_F(BurnBasketCommands, theComputerAndTheNetworkCannotBeBurnt)
{
    // Declared before the entries taken from it, so it is destroyed after them.
    CDataManager manager{u"", 0};
    manager.Initialize();
    CDataManager* data = &manager;
    fs::create_directories(Path("pics"));
    fs::copy_file(kFlower, Path("pics/a.jpg"));
    const DirEntryRefCountPtr picture = data->GetDirEntry(W(Path("pics/a.jpg")).c_str());
    ASSERT_FALSE(picture.IsNull());
    const auto tableOf = [](std::initializer_list<DirEntryRefCountPtr> entries) {
        CDirRefTable table;
        for (const DirEntryRefCountPtr& entry : entries)
            table.Add(entry);
        return table;
    };
    // The picture alone is accepted, so the refusals below can only come from the root added
    // beside it.
    EXPECT_TRUE(B::CanBurn(tableOf({picture})));
    EXPECT_FALSE(B::CanBurn(CDirRefTable())) << "nothing";
    // (No Libraries root is made on this system.)
    for (const int root : {int(CFolderFactory::Computer), int(CFolderFactory::Network)})
    {
        SCOPED_TRACE(root);
        const DirEntryRefCountPtr fixed = data->GetFixedRoot(root);
        if (fixed.IsNull())
        {
            // Records the failure and goes on, so the other root is still checked; an ASSERT would
            // leave the test here.
            ADD_FAILURE() << "no fixed root " << root;
            continue;
        }
        EXPECT_FALSE(B::CanBurn(tableOf({picture, fixed}))) << "one of them keeps the whole selection out";
    }
}
} // namespace burn_basket_commands_test
