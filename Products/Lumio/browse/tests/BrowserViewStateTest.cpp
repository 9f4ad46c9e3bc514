// The parts of the group's view record over real folders: a tree snapshot
// is set only through a mask naming one pane, masks of several read the
// folder pane's; forgetting the expansion keeps the selection; the list's
// selection and the view filter's mode as the record keeps them; a record
// without a capture answers no capture mode.
#include "BrowseTestSupport.h"
#include "ScratchFolder.h"

#include "Common/items/DataManager.h"
#include "Products/Lumio/browse/CrossModeViewState.h"
#include "Products/Lumio/browse/FolderTreeState.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace browser_view_state_test
{
using namespace browsetest;

class ABrowserViewState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitProcess();
        for (const char* name : {"a", "b"})
            std::filesystem::create_directories(files.Path(name));
        a = dm.GetDirEntry(W(files.Path("a")).c_str());
        b = dm.GetDirEntry(W(files.Path("b")).c_str());
        ASSERT_FALSE(a.IsNull());
        ASSERT_FALSE(b.IsNull());
    }
    CDirRefTable Of(const DirEntryRefCountPtr& entry)
    {
        CDirRefTable table;
        table.Add(entry);
        return table;
    }
    ScratchFolder files;
    CDataManager dm{u"", 0};
    DirEntryRefCountPtr a, b;
};

TEST_F(ABrowserViewState, setsOnlyTheSnapshotItsMaskNamesAloneAndReadsTheFolderPanesOtherwise)
{
    struct Case
    {
        int mask;
        int setKey; // 0: nothing set
    };
    const Case cases[] = {
        {BrowserViewState::kFolderTree, 1},  {BrowserViewState::kPrivateFolderTree, 2},
        {BrowserViewState::kFavoritesTree, 4}, {3, 0}, {6, 0}, {BrowserViewState::kAllTrees, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        BrowserViewState state;
        state.SetTreeSelection(c.mask, Of(a), a, CDirRefTable());
        state.SetTreeExpandedEntries(c.mask, Of(b));
        for (int key : {1, 2, 4})
        {
            FolderTreeStateBase* snapshot = state.GetTreeState(key);
            ASSERT_NE(snapshot, nullptr);
            EXPECT_EQ(snapshot->IsValid(), key == c.setKey);
            EXPECT_EQ(snapshot->GetSelectedEntries().GetCount(), key == c.setKey ? 1 : 0);
            EXPECT_EQ(snapshot->GetExpandedEntries().GetCount(), key == c.setKey ? 1 : 0);
        }
        EXPECT_EQ(state.AnyTreeStateValid(), c.setKey != 0);
        EXPECT_EQ((state.GetPartFlags() & BrowserViewState::kTreeStatesPart) != 0, c.setKey != 0);
        EXPECT_EQ(state.Holds(), c.setKey != 0);
        // A mask of several keys reads key 1's.
        EXPECT_EQ(state.GetTreeExpandedEntries(c.mask).GetCount(), c.setKey != 0 ? 1 : 0);
        EXPECT_EQ(state.GetTreeExpandedEntries(6).GetCount(), c.setKey == 1 ? 1 : 0);
    }
}

TEST_F(ABrowserViewState, forgettingTheExpansionKeepsTheSelectionAndClearingKeepsHolds)
{
    BrowserViewState state;
    state.SetTreeSelection(BrowserViewState::kFolderTree, Of(a), a, CDirRefTable());
    state.SetTreeExpandedEntries(BrowserViewState::kFolderTree, Of(b));
    state.ForgetTreeStates(BrowserViewState::kFolderTree, FolderTreeStateBase::kExpansion);
    FolderTreeStateBase* folders = state.GetTreeState(BrowserViewState::kFolderTree);
    EXPECT_TRUE(folders->IsValid());
    EXPECT_EQ(folders->GetSelectedEntries().GetCount(), 1);
    EXPECT_EQ(folders->GetExpandedEntries().GetCount(), 0);
    EXPECT_EQ(state.GetPartFlags(), DWORD(BrowserViewState::kTreeStatesPart));

    // The list's selection by unique id (and path), the caret among them.
    CDirRefTable both = Of(a);
    both.Add(b);
    state.SetFileListSelection(both, b);
    const BrowserViewState::FileListPart& list = state.GetFileListPart();
    EXPECT_EQ(list.selectedIds.size(), 2u);
    EXPECT_EQ(list.caretId, b->GetUniqueID());
    EXPECT_EQ(list.marker, 1);
    EXPECT_TRUE(state.GetPartFlags() & BrowserViewState::kFileListPart);

    // The previous mode follows only across search results (0x10).
    struct Step
    {
        DWORD mode;
        DWORD previous;
    };
    const Step steps[] = {{0x10, 0}, {1, 0x10}, {3, 0x10}, {0x11, 3}};
    for (const Step& s : steps)
    {
        state.SetViewFilterMode(s.mode);
        EXPECT_EQ(state.GetViewFilterPart().mode, s.mode);
        EXPECT_EQ(state.GetViewFilterPart().previousMode, s.previous) << s.mode;
    }
    state.ForgetFileListPart();
    EXPECT_FALSE(state.GetPartFlags() & BrowserViewState::kFileListPart);
    EXPECT_TRUE(state.Holds()) << "other parts are left";
    state.ClearParts();
    EXPECT_EQ(state.GetPartFlags(), 0u);
    EXPECT_TRUE(state.Holds()) << "clearing leaves holds as it was";
    EXPECT_FALSE(state.AnyTreeStateValid());
    for (int key : {1, 2, 4})
        EXPECT_NE(state.GetTreeState(key), nullptr) << "the three snapshots stay";
}

TEST_F(ABrowserViewState, aRecordWithoutACaptureAnswersNoCaptureModeAndEmptiesOnReset)
{
    CrossModeViewState record;
    int mode = -1;
    EXPECT_FALSE(record.GetCaptureMode(mode));
    EXPECT_EQ(mode, 0);
    record.SetTarget(TRUE, a);
    EXPECT_EQ(record.GetFlags(), DWORD(CrossModeViewState::kTargetSet));
    EXPECT_FALSE(record.IsEntryShown(a)) << "no browser captured";
    record.Reset();
    EXPECT_EQ(record.GetFlags(), 0u);
    EXPECT_TRUE(record.GetTarget().IsNull());
}
} // namespace browser_view_state_test
