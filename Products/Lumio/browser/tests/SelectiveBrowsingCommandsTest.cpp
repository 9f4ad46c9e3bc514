// The selective browsing commands in a frame made offscreen over a folder
// of three flower JPEGs with the program's view filter: their states as a
// table, selective browsing on and off, the folders scope out of effect and
// in again giving back the list before, and a pane shown by its command.
#include "FrameTestSupport.h"

#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browser/SelectiveBrowsingCommands.h"

namespace selective_browsing_commands_test
{
using namespace shelltest;
using C = CSelectiveBrowsingCommands;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

class SelectiveBrowsingCommands : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        InstallViewFilter();
        fs::create_directories(Path("pics"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            fs::copy_file(kFlower, Path(std::string("pics/") + name));
    }
    struct State
    {
        bool enabled;
        int check;
        bool operator==(const State&) const = default;
    };
    static State StateOf(CBrowserFrame& frame, UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = FALSE;
        frame.GetCommandStates()->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }
    static void Run(CBrowserFrame& frame, UINT id)
    {
        SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        win::test::PumpUntilIdle();
    }
    static CViewFilter* Filter(CBrowserFrame& frame) { return frame.GetViewFilterScope()->GetFilter(); }
    static CSelectiveBrowsingPane* Pane(CBrowserFrame& frame)
    {
        auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView());
        return view ? view->GetController().GetSelectiveBrowsingPane() : nullptr;
    }
    static int Shown(CBrowserFrame& frame) { return frame.GetFolderView()->GetShownEntries().GetCount(); }
};

TEST_F(SelectiveBrowsingCommands, switchSelectiveBrowsingAndItsScopesAndShowTheirPanes)
{
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 3; }));
    ASSERT_NE(Filter(*frame), nullptr);
    ASSERT_NE(Pane(*frame), nullptr);
    EXPECT_FALSE(Pane(*frame)->IsWindowVisible());

    const struct
    {
        UINT id;
        State off, on;
    } states[] = {
        {C::ID_SELECTIVE_BROWSING, {true, 0}, {true, 1}},
        {C::ID_SBPANE_FOLDER_INSCOPE, {true, 1}, {true, 1}},
        {C::ID_SBPANE_ORGANIZE_INSCOPE, {true, 0}, {true, 0}},
        {C::ID_SBPANE_CALENDAR_INSCOPE, {true, 0}, {true, 0}},
        {C::ID_SBPANE_SHOWFOLDERSPANE, {true, 0}, {true, 0}},
        {C::ID_SBPANE_SHOWCALENDARPANE, {true, 0}, {true, 0}},
    };
    for (const auto& s : states)
        EXPECT_EQ(StateOf(*frame, s.id), s.off) << s.id;

    Run(*frame, C::ID_SELECTIVE_BROWSING);
    EXPECT_TRUE(Filter(*frame)->IsCombinedBrowsing());
    EXPECT_TRUE(Pane(*frame)->IsWindowVisible());
    CSelectiveBrowsingTree* tree = Pane(*frame)->GetTree();
    ASSERT_NE(tree, nullptr);
    const std::vector<HTREEITEM> folders = tree->Children(tree->GetGroup(CSelectiveBrowsingTree::kFoldersGroup));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(N(tree->GetItemText(folders[0]).GetString()), "pics");
    for (const auto& s : states)
        EXPECT_EQ(StateOf(*frame, s.id), s.on) << s.id;
    ASSERT_TRUE(win::test::PumpUntil([&] { return Shown(*frame) == 3; }));

    // The folders out of effect and in again: the mode as it was, each
    // change a step of the history, the pane told to draw its titles again.
    const DWORD before = Filter(*frame)->GetMode();
    const size_t steps = Filter(*frame)->GetBackStack().size();
    Run(*frame, C::ID_SBPANE_FOLDER_INSCOPE);
    EXPECT_FALSE(Filter(*frame)->HasModeBits(CViewFilter::kModeFolders));
    EXPECT_TRUE(Filter(*frame)->IsCombinedBrowsing());
    EXPECT_EQ(StateOf(*frame, C::ID_SBPANE_FOLDER_INSCOPE), (State{true, 0}));
    EXPECT_FALSE(tree->InEffect(CSelectiveBrowsingTree::kScopeFolders));
    Run(*frame, C::ID_SBPANE_FOLDER_INSCOPE);
    EXPECT_EQ(Filter(*frame)->GetMode(), before);
    EXPECT_TRUE(tree->InEffect(CSelectiveBrowsingTree::kScopeFolders));
    EXPECT_EQ(Filter(*frame)->GetBackStack().size(), steps + 2);

    // The categories pane shown by its command.
    if (CLumioDockingControlBar* categories = frame->GetPane(CBrowserFrame::kCategories))
        categories->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
    win::test::PumpUntilIdle();
    ASSERT_FALSE(frame->IsPaneVisible(CBrowserFrame::kCategories));
    Run(*frame, C::ID_SBPANE_SHOWORGANIZEPANE);
    EXPECT_TRUE(frame->IsPaneVisible(CBrowserFrame::kCategories));

    // Off: the folder pane shows first, so back to the folders.
    Run(*frame, C::ID_SELECTIVE_BROWSING);
    EXPECT_FALSE(Filter(*frame)->IsCombinedBrowsing());
    EXPECT_EQ(Filter(*frame)->GetMode(), CViewFilter::kModeFolders);
    EXPECT_FALSE(Pane(*frame)->IsWindowVisible());
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace selective_browsing_commands_test
