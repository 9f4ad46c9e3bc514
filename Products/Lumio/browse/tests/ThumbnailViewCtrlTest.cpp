// The thumbnail view handed to components: a component built here drives it
// only through IThumbnailView; the order of its entries, the pictures and
// frames it paints from real JPEG files, removal, the selection it hands
// back and the clicks it posts to its parent.
#include "BrowseTestSupport.h"

#include "Common/ui/DpiHelper.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/ThumbnailViewCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace thumbnail_view_ctrl_test {

using namespace browsetest;

namespace
{
// A parent that records what the view posts to it.
class RecordingParent : public CWnd
{
public:
    struct Posted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> posted;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= CThumbnailViewCtrl::kClickMessage && message <= CThumbnailViewCtrl::kSelectedMessage)
            posted.push_back(Posted{message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// What a component does with the view: it knows the interface only.
class TestComponent
{
public:
    explicit TestComponent(HWND window) : view(CThumbnailViewCtrl::CreateThumbnailView(window)) {}
    ~TestComponent()
    {
        if (view)
            view->Release();
    }
    IThumbnailView* view;
};

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class AThumbnailView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        dm.Initialize();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"component", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr,
                                    nullptr));
        ASSERT_TRUE(MakePicture("-size 400x300 xc:'rgb(30,160,60)' -quality 95", folder.Path("a.jpg")));
        ASSERT_TRUE(MakePicture("-size 40x30 xc:'rgb(200,40,30)' -quality 95", folder.Path("b.jpg")));
        ASSERT_TRUE(MakePicture("-size 120x90 xc:'rgb(20,40,200)' -quality 95", folder.Path("c.jpg")));
        std::ofstream(folder.Path("notes.txt")) << "not a picture";
    }
    void TearDown() override { parent.DestroyWindow(); }
    DirEntryRefCountPtr Entry(const char* name) { return dm.GetDirEntry(W(folder.Path(name)).c_str()); }
    static CThumbnailViewCtrl* Control(IThumbnailView* view) { return static_cast<CThumbnailViewCtrl*>(view); }
    void SaveRender(const win::test::Image& image, const std::string& name)
    {
        if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
            win::test::SavePng(image, std::string(keep) + "/" + name + ".png");
    }

    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    RecordingParent parent;
};
} // namespace

TEST_F(AThumbnailView, showsTheNewestEntryFirstAndHandsBackTheSelectedOne)
{
    TestComponent component(parent.GetSafeHwnd());
    IThumbnailView* view = component.view;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(IsWindow(view->GetWindow()));
    EXPECT_EQ(GetParent(view->GetWindow()), parent.GetSafeHwnd());
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        view->AddEntry(Entry(name));
    ASSERT_EQ(view->GetCount(), 3);
    CThumbnailViewCtrl* control = Control(view);
    const char* expected[] = {"c.jpg", "b.jpg", "a.jpg"};
    for (int i = 0; i < 3; ++i)
    {
        ThumbnailViewListObject* data = control->GetObjectAt(i);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(N(data->entry->GetPath(FALSE)), folder.Path(expected[i]));
        // Decoded once, within 85 x 80.
        ASSERT_FALSE(data->picture.IsNull()) << i;
        EXPECT_LE(data->picture->GetWidth(), 85);
        EXPECT_LE(data->picture->GetHeight(), 80);
        EXPECT_EQ(data->value1, -1);
    }
    DirEntryRefCountPtr chosen;
    EXPECT_EQ(view->GetSelection(&chosen), 0); // nothing selected
    control->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_NE(view->GetSelection(&chosen), 0);
    ASSERT_FALSE(chosen.IsNull());
    EXPECT_EQ(N(chosen->GetPath(FALSE)), folder.Path("b.jpg"));
    // Removing an entry by handle changes no item.
    view->RemoveEntry(Entry("a.jpg"));
    EXPECT_EQ(view->GetCount(), 3);
}

TEST_F(AThumbnailView, paintsFramesPicturesAtTheirOwnSizeAndLabels)
{
    TestComponent component(parent.GetSafeHwnd());
    IThumbnailView* view = component.view;
    ASSERT_NE(view, nullptr);
    view->SetFrameColor(RGB(250, 230, 120));
    view->SetBackColor(RGB(255, 255, 255));
    view->SetTextColor(RGB(0, 0, 0));
    view->AddEntry(Entry("notes.txt")); // no picture: frame and label
    view->AddEntry(Entry("b.jpg"));      // smaller than the cell
    view->AddEntry(Entry("a.jpg"));      // fitted
    CThumbnailViewCtrl* control = Control(view);
    control->Invalidate();
    win::test::Image shot = win::test::RenderWindow(view->GetWindow());
    SaveRender(shot, "thumbnail-view");

    const RECT a = control->GetCellRect(0), b = control->GetCellRect(1), t = control->GetCellRect(2);
    EXPECT_EQ(a.right - a.left, CDpiHelper::ScaleX(85));
    EXPECT_EQ(a.bottom - a.top, 80);
    // The large picture fills the cell's width; its frame shows above and below.
    EXPECT_TRUE(Near(shot.At((a.left + a.right) / 2, (a.top + a.bottom) / 2), RGB(30, 160, 60), 12));
    EXPECT_EQ(shot.At((a.left + a.right) / 2, a.top + 4), RGB(250, 230, 120));
    // The small one keeps its 40 x 30 around the cell's centre.
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    EXPECT_TRUE(Near(shot.At(cx, cy), RGB(200, 40, 30), 12));
    EXPECT_TRUE(Near(shot.At(cx - 18, cy), RGB(200, 40, 30), 12));
    EXPECT_EQ(shot.At(cx - 24, cy), RGB(250, 230, 120));
    // The file without a picture: its frame and its name.
    EXPECT_EQ(shot.At((t.left + t.right) / 2, (t.top + t.bottom) / 2), RGB(250, 230, 120));
    const RECT label = control->GetLabelRect(2);
    int ink = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x)
            ink += Near(shot.At(x, y), RGB(0, 0, 0), 80) ? 1 : 0;
    EXPECT_GT(ink, 5);

    // Without a frame width: no frames, the pictures stay.
    view->SetFrameWidth(0);
    control->Invalidate();
    shot = win::test::RenderWindow(view->GetWindow());
    SaveRender(shot, "thumbnail-view-no-frames");
    EXPECT_EQ(shot.At(cx - 24, cy), RGB(255, 255, 255));
    EXPECT_TRUE(Near(shot.At(cx, cy), RGB(200, 40, 30), 12));
}

TEST_F(AThumbnailView, removesTheSelectedItemsAndRebuildsItsSpacing)
{
    TestComponent component(parent.GetSafeHwnd());
    IThumbnailView* view = component.view;
    ASSERT_NE(view, nullptr);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        view->AddEntry(Entry(name));
    CThumbnailViewCtrl* control = Control(view);
    view->SetLabelHeight(20);
    view->SetThumbnailOffsetY(6);
    // Nothing selected: only the spacing is made again.
    view->RemoveSelected();
    EXPECT_EQ(view->GetCount(), 3);
    EXPECT_EQ(control->SendMessage(LVM_GETITEMSPACING),
              MAKELONG(CDpiHelper::ScaleX(85) + 2, CDpiHelper::ScaleY(20) + 6 + 80));
    control->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    control->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    view->RemoveSelected();
    ASSERT_EQ(view->GetCount(), 1);
    EXPECT_EQ(N(control->GetObjectAt(0)->entry->GetPath(FALSE)), folder.Path("b.jpg"));
    // A new size reaches the spacing at once.
    view->SetThumbnailSize(100, 60);
    EXPECT_EQ(control->SendMessage(LVM_GETITEMSPACING), MAKELONG(100 + 2, CDpiHelper::ScaleY(20) + 6 + 60));
    // Values kept for the component.
    view->SetExtraValue1(33);
    view->SetExtraValue2(44);
    EXPECT_EQ(control->GetExtraValue1(), 33);
    EXPECT_EQ(control->GetExtraValue2(), 44);
}

TEST_F(AThumbnailView, postsClicksAndTheSelectedItemToItsParent)
{
    TestComponent component(parent.GetSafeHwnd());
    IThumbnailView* view = component.view;
    ASSERT_NE(view, nullptr);
    view->AddEntry(Entry("a.jpg"));
    view->AddEntry(Entry("b.jpg"));
    CThumbnailViewCtrl* control = Control(view);
    win::test::PumpUntilIdle();
    parent.posted.clear();
    // Empty space: both parameters -1.
    win::test::Click(win::test::ScreenPoint(view->GetWindow(), 480, 280));
    win::test::PumpUntilIdle();
    ASSERT_FALSE(parent.posted.empty());
    EXPECT_EQ(parent.posted.back().message, CThumbnailViewCtrl::kClickMessage);
    EXPECT_EQ(parent.posted.back().wParam, static_cast<WPARAM>(-1));
    EXPECT_EQ(parent.posted.back().lParam, static_cast<LPARAM>(-1));
    // On the second item: it is selected and focused, then clicked.
    parent.posted.clear();
    const RECT cell = control->GetCellRect(1);
    const POINT at = win::test::ScreenPoint(view->GetWindow(), (cell.left + cell.right) / 2, cell.top + 10);
    win::test::Click(at);
    win::test::PumpUntilIdle();
    bool selected = false, clicked = false;
    for (const auto& p : parent.posted)
    {
        if (p.message == CThumbnailViewCtrl::kSelectedMessage && p.wParam == 1 && p.lParam == -1)
            selected = true;
        if (p.message == CThumbnailViewCtrl::kClickMessage && p.wParam == 1)
        {
            clicked = true;
            EXPECT_EQ(p.lParam, static_cast<LPARAM>(MAKELPARAM(at.x, at.y)));
        }
    }
    EXPECT_TRUE(selected);
    EXPECT_TRUE(clicked);
}

} // namespace thumbnail_view_ctrl_test
