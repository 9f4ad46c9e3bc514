// The comparison window's pane of pictures and its bar of buttons: the
// hosted list, the messages passed on to the owner, the buttons' places and
// commands.
#include "BrowseTestSupport.h"

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/ThumbnailPane.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace thumbnail_pane_test {

using namespace browsetest;

namespace
{
// The comparison window: it records what reaches it.
class OwnerWindow : public CWnd
{
public:
    std::vector<UINT> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= CThumbnailViewBCGP::kOpenedMessage && message <= CThumbnailViewBCGP::kOpenAsMessage)
        {
            received.push_back(message);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TheComparisonPanes : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"compare", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        {
            ASSERT_TRUE(MakePicture("-size 32x24 xc:'rgb(90,90,200)'", folder.Path(name)));
            paths.push_back(W(folder.Path(name)));
        }
    }
    void TearDown() override
    {
        bar.reset();
        pane.reset();
        owner.DestroyWindow();
    }
    RECT Place(CWnd& child)
    {
        RECT r;
        child.GetWindowRect(&r);
        ::MapWindowPoints(nullptr, bar->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    OwnerWindow owner;
    std::vector<std::u16string> paths;
    std::unique_ptr<CThumbnailViewBCGP> pane;
    std::unique_ptr<CImageSelectionMenu> bar;
};
} // namespace

TEST_F(TheComparisonPanes, paneHostsTheListOfPicturesAndPassesItsMessagesOn)
{
    pane = std::make_unique<CThumbnailViewBCGP>();
    ASSERT_TRUE(pane->Create(u"Pictures", &owner, RECT{0, 0, 300, 360}, 900));
    pane->SetOwner(&owner);
    CAddFileView* view = pane->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(CThumbnailViewBCGP::kViewId));
    EXPECT_EQ(view->GetViewType(), CThumbListView::kViewThumbnails);
    EXPECT_TRUE(view->GetStyle() & LVS_SINGLESEL);
    view->AddFiles(paths, FALSE, -1);
    EXPECT_EQ(view->GetItemCount(), 3);
    // Removal is sent on at once; opening is posted.
    view->Select(0);
    view->RemoveSelectedItems(0);
    EXPECT_EQ(owner.received, (std::vector<UINT>{CThumbnailViewBCGP::kRemovedMessage}));
    view->OpenItem(0);
    EXPECT_EQ(owner.received.size(), 1u);
    win::test::PumpUntilIdle();
    EXPECT_EQ(owner.received.back(), CThumbnailViewBCGP::kOpenedMessage);
}

TEST_F(TheComparisonPanes, barPlacesItsButtonsAndRunsTheirCommands)
{
    CAddFileView view;
    ASSERT_TRUE(view.Create(RECT{0, 0, 300, 300}, &owner, 104));
    view.AddFiles(paths, FALSE, -1);
    int ownCommands = 0;
    bar = std::make_unique<CImageSelectionMenu>(
        ImageSelectionOwner{&view, owner.GetSafeHwnd(), [&ownCommands] { ++ownCommands; }});
    ASSERT_TRUE(bar->Create(&owner, WS_CHILD | WS_VISIBLE, 0xE801));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_GE(bar->GetMeasuredSize(i).cx, CImageSelectionMenu::kLeastButtonSize) << i;
        EXPECT_GE(bar->GetMeasuredSize(i).cy, CImageSelectionMenu::kLeastButtonSize) << i;
    }
    struct Case
    {
        int width;
    };
    for (const Case& c : {Case{400}, Case{150}})
    {
        bar->SetWindowPos(nullptr, 0, 300, c.width, CImageSelectionMenu::kHeight, SWP_NOZORDER);
        bar->LayoutButtons();
        const int first = bar->GetMeasuredSize(0).cx;
        EXPECT_EQ(Place(bar->GetButton(0)).left, 0) << c.width;
        EXPECT_EQ(Place(bar->GetButton(0)).right, first) << c.width;
        EXPECT_EQ(Place(bar->GetButton(1)).left, first + 2) << c.width;
        // The right pair: 177 and 95 from the right edge, 80 wide, below 0 in a narrow bar.
        EXPECT_EQ(Place(bar->GetButton(2)).left, c.width - 177) << c.width;
        EXPECT_EQ(Place(bar->GetButton(3)).left, c.width - 95) << c.width;
        EXPECT_EQ(Place(bar->GetButton(3)).right - Place(bar->GetButton(3)).left, 80) << c.width;
    }
    bar->SendMessage(WM_COMMAND, CImageSelectionMenu::kTickAll);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(view.IsTicked(i)) << i;
    bar->SendMessage(WM_COMMAND, CImageSelectionMenu::kClearTicks);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(view.IsTicked(i)) << i;
    bar->SendMessage(WM_COMMAND, CImageSelectionMenu::kOpenCommand);
    win::test::PumpUntilIdle();
    EXPECT_EQ(owner.received, (std::vector<UINT>{CThumbnailViewBCGP::kOpenedMessage}));
    bar->SendMessage(WM_COMMAND, CImageSelectionMenu::kOwnCommand);
    EXPECT_EQ(ownCommands, 1);
    bar.reset();
    view.DestroyWindow();
}

namespace
{
// Asks the view for an item's picture as painting does; whether it had one.
bool AskPicture(CAddFileView& view, int item)
{
    ThumbItemInfo info{};
    info.item = item;
    info.mask = kThumbInfoPicture;
    info.cellWidth = CThumbnailViewBCGP::kThumbWidth;
    info.cellHeight = CThumbnailViewBCGP::kThumbHeight;
    return view.GetItemInfo(&info) && (info.mask & kThumbInfoPicture) && !info.picture.IsNull();
}
} // namespace

TEST_F(TheComparisonPanes, paneDecodesItsPicturesOnItsOwnThread)
{
    pane = std::make_unique<CThumbnailViewBCGP>();
    ASSERT_TRUE(pane->Create(u"Pictures", &owner, RECT{0, 0, 300, 360}, 900));
    CAddFileView& view = *pane->GetView();
    ASSERT_NE(pane->GetDecoder(), nullptr);
    // The record the view was handed.
    const AddFileViewSettings& settings = view.GetSettings();
    EXPECT_EQ(settings.thumbWidth, 75);
    EXPECT_EQ(settings.thumbHeight, 75);
    EXPECT_EQ(settings.spacing, 10);
    EXPECT_EQ(settings.itemLimit, 100000);
    EXPECT_EQ(settings.singleSelection, 1);
    view.AddFiles(paths, FALSE, -1);
    // Not decoded while painting: asked of the decoder, once.
    EXPECT_FALSE(AskPicture(view, 0));
    EXPECT_FALSE(AskPicture(view, 0));
    EXPECT_EQ(view.GetPendingDecodes(), 1u);
    ASSERT_TRUE(win::test::PumpUntil([&] { return view.GetPendingDecodes() == 0; }));
    ThumbItemInfo info{};
    info.item = 0;
    info.mask = kThumbInfoPicture;
    info.cellWidth = CThumbnailViewBCGP::kThumbWidth;
    info.cellHeight = CThumbnailViewBCGP::kThumbHeight;
    ASSERT_TRUE(view.GetItemInfo(&info));
    ASSERT_FALSE(info.picture.IsNull());
    // 32 x 24 fits the cell: not enlarged.
    EXPECT_EQ(info.picture->GetWidth(), 32);
    EXPECT_EQ(info.picture->GetHeight(), 24);
    EXPECT_EQ(view.GetPendingDecodes(), 0u);
}

TEST_F(TheComparisonPanes, aPictureThatCannotBeDecodedLeavesTheListWhenTheViewSaysSo)
{
    pane = std::make_unique<CThumbnailViewBCGP>();
    ASSERT_TRUE(pane->Create(u"Pictures", &owner, RECT{0, 0, 300, 360}, 900));
    CAddFileView& view = *pane->GetView();
    std::ofstream(folder.Path("broken.jpg"), std::ios::binary) << "\xFF\xD8 no picture here";
    for (bool remove : {false, true})
    {
        view.ClearItems();
        view.SetRemoveUndecodable(remove);
        view.AddFiles({W(folder.Path("broken.jpg")), paths[0]}, FALSE, -1);
        ASSERT_EQ(view.GetItemCount(), 2);
        AskPicture(view, 0);
        AskPicture(view, 1);
        ASSERT_TRUE(win::test::PumpUntil([&] { return view.GetPendingDecodes() == 0; })) << remove;
        EXPECT_EQ(view.GetItemCount(), remove ? 1 : 2) << remove;
        EXPECT_EQ(view.GetItemRecord(view.GetItemCount() - 1)->addedPath, paths[0]) << remove;
        // A failed picture is not asked for again.
        if (!remove)
        {
            EXPECT_FALSE(AskPicture(view, 0));
            EXPECT_EQ(view.GetPendingDecodes(), 0u);
        }
    }
}

TEST_F(TheComparisonPanes, filesDroppedOnThePaneJoinTheList)
{
    pane = std::make_unique<CThumbnailViewBCGP>();
    ASSERT_TRUE(pane->Create(u"Pictures", &owner, RECT{0, 0, 300, 360}, 900));
    EXPECT_TRUE(pane->GetExStyle() & WS_EX_ACCEPTFILES);
    std::ofstream(folder.Path("notes.txt")) << "no picture";
    HGLOBAL block = win::MakeFileListBlock({paths[0], W(folder.Path("notes.txt")), paths[2]});
    ASSERT_NE(block, nullptr);
    pane->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    CAddFileView& view = *pane->GetView();
    ASSERT_EQ(view.GetItemCount(), 2);
    EXPECT_EQ(view.GetItemRecord(0)->addedPath, paths[0]);
    EXPECT_EQ(view.GetItemRecord(1)->addedPath, paths[2]);
    // The list takes no more than its settings' limit.
    AddFileViewSettings limited = view.GetSettings();
    limited.itemLimit = 2;
    view.SetSettings(limited);
    view.AddFiles({paths[1]}, FALSE, -1);
    EXPECT_EQ(view.GetItemCount(), 2);
}

} // namespace thumbnail_pane_test
