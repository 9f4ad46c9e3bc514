// The comparison window's list of pictures over real JPEG files: which paths
// it takes (once each, told apart by case), sorting by size, removal, ticks
// of edited pictures and the question before one is cleared, opening,
// stepping through the pictures, its thumbnails with their tick boxes, and
// the selected pictures in an image window.
#include "BrowseTestSupport.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/ImageWindow.h"
#include "Platform/dock/ToolBar.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/AddFileView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace browsetest;

namespace
{
class RecordingParent : public CWnd
{
public:
    std::vector<std::u16string> removed;
    std::vector<LPARAM> removedValues;
    int opened = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CAddFileView::kRemovedMessage)
        {
            removed.emplace_back(reinterpret_cast<const WCHAR*>(wParam));
            removedValues.push_back(lParam);
            return 0;
        }
        if (message == CAddFileView::kOpenedMessage)
        {
            ++opened;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AnAddFileView : public ::testing::Test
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
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 420, 500, nullptr, nullptr));
        view = std::make_unique<CAddFileView>();
        ASSERT_TRUE(view->Create(RECT{0, 0, 420, 500}, &parent, 104));
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            questions.push_back(request.text);
            return answer;
        });
    }
    void TearDown() override
    {
        view.reset();
        parent.DestroyWindow();
        win::SetMessageBoxAnswerer(previousAnswerer);
    }
    std::u16string Make(const std::string& name, const std::string& arguments = "-size 64x48 xc:'rgb(200,40,30)'")
    {
        EXPECT_TRUE(MakePicture(arguments, folder.Path(name))) << name;
        return W(folder.Path(name));
    }
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < view->GetItemCount(); ++i)
        {
            const std::u16string path = view->GetItemRecord(i)->addedPath;
            out.push_back(path.substr(path.find_last_of(u'/') + 1));
        }
        return out;
    }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    RecordingParent parent;
    std::unique_ptr<CAddFileView> view;
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<std::u16string> questions;
    int answer = IDCANCEL;
};
} // namespace

TEST_F(AnAddFileView, takesEachPictureOnceTellingPathsApartByCase)
{
    const std::u16string lower = Make("a.jpg"), upper = Make("A.jpg");
    std::ofstream(folder.Path("notes.txt")) << "not a picture";
    // A path of 260 characters or more is skipped, never cut.
    const std::string deep = folder.path + "/" + std::string(240, 'd');
    std::filesystem::create_directory(deep);
    ASSERT_TRUE(MakePicture("-size 8x8 xc:white", deep + "/long.jpg"));
    const std::u16string longPath = W(deep + "/long.jpg");
    ASSERT_GE(longPath.size(), 260u);

    view->AddFiles({lower, upper, lower, W(folder.Path("notes.txt")), W(folder.Path("missing.jpg")), longPath},
                   FALSE, -1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a.jpg", u"A.jpg"}));
    // Added in front, and selected.
    const std::u16string b = Make("b.jpg");
    view->AddFiles({b}, TRUE, 0);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"b.jpg", u"a.jpg", u"A.jpg"}));
    EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), 0);
    // The report view's details.
    EXPECT_EQ(view->GetItemText(1, CAddFileView::kColumnSize),
              CString((std::to_string(std::filesystem::file_size(folder.Path("a.jpg")) / 1024) + "KB").c_str()));
    EXPECT_FALSE(view->GetItemText(1, CAddFileView::kColumnType).IsEmpty());
    EXPECT_FALSE(view->GetItemText(1, CAddFileView::kColumnModified).IsEmpty());
    EXPECT_TRUE(view->GetItemRecord(1)->flags & AddFileItem::kFile);
}

TEST_F(AnAddFileView, reversesASizeSortWhenItsColumnIsClickedTwiceKeepingFoldersFirst)
{
    const std::u16string small = Make("small.jpg", "-size 16x16 xc:white");
    const std::u16string big = Make("big.jpg", "-size 600x400 plasma:fractal -quality 95");
    const std::u16string mid = Make("mid.jpg", "-size 200x150 plasma:fractal -quality 80");
    std::filesystem::create_directory(folder.Path("album.jpg")); // a folder a decoder's extension names
    view->AddFiles({mid, W(folder.Path("album.jpg")), big, small}, FALSE, -1);
    ASSERT_EQ(view->GetItemCount(), 4);
    view->SortByColumn(CAddFileView::kColumnSize);
    EXPECT_EQ(view->GetSortKey(), 2);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"album.jpg", u"small.jpg", u"mid.jpg", u"big.jpg"}));
    view->SortByColumn(CAddFileView::kColumnSize);
    EXPECT_EQ(view->GetSortKey(), -2);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"album.jpg", u"big.jpg", u"mid.jpg", u"small.jpg"}));
    // The texts go along with their items.
    EXPECT_EQ(view->GetItemText(1, CAddFileView::kColumnName), CString(u"big.jpg"));
}

TEST_F(AnAddFileView, selectsTheNewLastItemWhenTheLastOfThreeIsRemoved)
{
    view->AddFiles({Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, FALSE, -1);
    view->Select(2);
    view->RemoveSelectedItems(77);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"1.jpg", u"2.jpg"}));
    EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), 1);
    ASSERT_EQ(parent.removed.size(), 1u);
    EXPECT_EQ(parent.removed[0], W(folder.Path("3.jpg")));
    EXPECT_EQ(parent.removedValues[0], 77);
}

TEST_F(AnAddFileView, asksBeforeClearingTheTickOfAnEditedPicture)
{
    const std::u16string original = Make("edited.jpg", "-size 64x48 xc:'rgb(200,40,30)'");
    view->AddFiles({original}, FALSE, -1);
    view->SetTicked(0, TRUE, TRUE);
    const std::string copy = folder.Path("edited-working.jpg");
    ASSERT_TRUE(MakePicture("-size 64x48 xc:'rgb(20,40,200)'", copy));
    view->SetWorkingPath(0, W(copy));
    ASSERT_TRUE(view->IsModified(0));

    // Cancel: ticked and modified as before.
    answer = IDCANCEL;
    view->SetTicked(0, FALSE, TRUE);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(view->IsTicked(0));
    EXPECT_TRUE(view->IsModified(0));
    EXPECT_TRUE(std::filesystem::exists(copy));
    // Yes: the working copy goes over the original, the tick goes.
    answer = IDYES;
    const std::string edited = Bytes(copy);
    view->SetTicked(0, FALSE, TRUE);
    EXPECT_FALSE(view->IsTicked(0));
    EXPECT_EQ(Bytes(folder.Path("edited.jpg")), edited);
    // No: the working copy is thrown away and the original shows again.
    view->SetTicked(0, TRUE, TRUE);
    answer = IDNO;
    view->SetTicked(0, FALSE, TRUE);
    EXPECT_FALSE(view->IsTicked(0));
    EXPECT_FALSE(view->IsModified(0));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(view->GetItemRecord(0)->workingPath, original);
    // An unedited picture is never asked about.
    view->SetTicked(0, TRUE, TRUE);
    view->SetTicked(0, FALSE, TRUE);
    EXPECT_EQ(questions.size(), 3u);
}

TEST_F(AnAddFileView, opensAPictureWithOnlyItTicked)
{
    view->AddFiles({Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, FALSE, -1);
    view->TickAll();
    view->OpenItem(2);
    EXPECT_FALSE(view->IsTicked(0));
    EXPECT_FALSE(view->IsTicked(1));
    EXPECT_TRUE(view->IsTicked(2));
    EXPECT_EQ(parent.opened, 1);
}

TEST_F(AnAddFileView, stepsThroughItsPicturesRowByRow)
{
    view->SetViewType(CThumbListView::kViewThumbnails);
    std::vector<std::u16string> paths;
    for (int i = 0; i < 7; ++i)
        paths.push_back(Make(std::to_string(i) + ".jpg"));
    view->AddFiles(paths, FALSE, -1);
    // 420 pixels hold three cells of 124 in a row.
    struct Case
    {
        int from, next, previous;
    };
    for (const Case& c : {Case{0, 1, -1}, Case{2, 3, 1}, Case{3, 4, 2}, Case{5, 6, 4}, Case{6, -1, 5}})
    {
        EXPECT_EQ(view->GetNextPicture(c.from), c.next) << c.from;
        EXPECT_EQ(view->GetPreviousPicture(c.from), c.previous) << c.from;
    }
    view->ClearItems();
    view->AddFiles({paths[0]}, FALSE, -1);
    EXPECT_EQ(view->GetNextPicture(0), -1);
    EXPECT_EQ(view->GetPreviousPicture(0), -1);
}

TEST_F(AnAddFileView, paintsItsThumbnailsWithTickBoxesThatAClickFlips)
{
    view->SetViewType(CThumbListView::kViewThumbnails);
    view->AddFiles({Make("green.jpg", "-size 90x60 xc:'rgb(30,160,60)'"), Make("red.jpg")}, FALSE, -1);
    view->SetTicked(1, TRUE, TRUE);
    view->Invalidate();
    const win::test::Image shot = win::test::RenderWindow(view->GetSafeHwnd());
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(shot, std::string(keep) + "/add-file-view.png");
    const RECT cell = view->GetThumbnailCellRect(0);
    const COLORREF centre = shot.At((cell.left + cell.right) / 2, cell.top + 10 + 50);
    EXPECT_LE(std::abs(GetGValue(centre) - 160), 12);
    auto dark = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
            {
                const COLORREF c = shot.At(x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 150 ? 1 : 0;
            }
        return n;
    };
    const RECT unticked = view->GetTickRect(0), ticked = view->GetTickRect(1);
    EXPECT_GT(dark(ticked), dark(unticked) + 5) << "the tick mark";

    // A click in the tick box flips it; elsewhere in the cell it does not.
    const POINT box = win::test::ScreenPoint(view->GetSafeHwnd(), (unticked.left + unticked.right) / 2,
                                             (unticked.top + unticked.bottom) / 2);
    win::test::Click(box);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(view->IsTicked(0));
    win::test::Click(win::test::ScreenPoint(view->GetSafeHwnd(), cell.left + 20, cell.top + 20));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(view->IsTicked(0));
    view->SetTicksLocked(true);
    win::test::Click(box);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(view->IsTicked(0));
}

TEST_F(AnAddFileView, showsTheFocusedPictureThenTheOtherSelectedOnesInAnImageWindowOfItsOwn)
{
    const std::u16string a = Make("a.jpg"), b = Make("b.jpg", "-size 80x60 xc:blue"), c = Make("c.jpg");
    view->AddFiles({a, b, c}, FALSE, -1);
    ASSERT_EQ(view->GetItemCount(), 3);
    view->SetGamma(1.8);
    auto indexOf = [&](const std::u16string& path) {
        for (int i = 0; i < view->GetItemCount(); ++i)
            if (view->GetItemRecord(i)->addedPath == path)
                return i;
        return -1;
    };
    // The list selects one item at a time: a selected, c focused.
    view->SetItemState(indexOf(a), LVIS_SELECTED, LVIS_SELECTED);
    view->SetItemState(indexOf(c), LVIS_FOCUSED, LVIS_FOCUSED);
    ASSERT_EQ(view->GetItemState(indexOf(a), LVIS_SELECTED), UINT(LVIS_SELECTED));

    CImageViewFrame* frame = view->ViewSelected();
    ASSERT_NE(frame, nullptr);
    const HWND window = frame->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowEnabled(parent.GetSafeHwnd())) << "the view's parent, as it has no owner";
    CImageViewWnd2& shown = *frame->GetViewWnd();
    EXPECT_EQ(shown.GetFileCount(), 2);
    EXPECT_EQ(shown.GetCurrentPath(), c) << "the focused picture first";
    EXPECT_DOUBLE_EQ(shown.GetGamma(), 1.8);
    auto decoded = [&] {
        Image* image = shown.GetImage();
        return image && image->IsComplete() && !shown.GetImageView()->IsDecoding();
    };
    ASSERT_TRUE(win::test::PumpUntil(decoded, 10000));

    // The window's tool bar is the image window's own, not one of the program's kit bars.
    EXPECT_EQ(dynamic_cast<CBCGPToolBar*>(static_cast<CWnd*>(&frame->GetToolBar())), nullptr);
    EXPECT_EQ(frame->GetToolBar().GetButtonCount(), 9);
    const win::test::Image pixels = win::test::RenderWindow(window);
    EXPECT_GT(pixels.width, 0);
    win::test::SavePng(pixels, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/add-file-view-selected.png");

    SendMessageW(window, WM_COMMAND, ID_IMAGEWND_NEXT_FILE, 0);
    EXPECT_EQ(shown.GetCurrentPath(), a);
    ASSERT_TRUE(win::test::PumpUntil(decoded, 10000));

    // Closing gives the parent back.
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(window); }, 5000));
    EXPECT_TRUE(IsWindowEnabled(parent.GetSafeHwnd()));
}

TEST_F(AnAddFileView, opensNoImageWindowForFoldersAloneAndOneForItsViewCommand)
{
    const std::string album = folder.Path("album.jpg");
    std::filesystem::create_directory(album);
    const std::u16string a = Make("a.jpg");
    view->AddFiles({W(album), a}, FALSE, -1);
    ASSERT_EQ(view->GetItemCount(), 2);
    const int folderItem = view->GetItemRecord(0)->addedPath == W(album) ? 0 : 1;
    view->SetItemState(folderItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(view->ViewSelected(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(parent.GetSafeHwnd()));

    // The view's command opens the picture once it is selected too.
    auto ownedWindows = [&] {
        std::pair<HWND, std::vector<HWND>> search{parent.GetSafeHwnd(), {}};
        EnumWindows(
            [](HWND hwnd, LPARAM data) {
                auto* s = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(data);
                if (GetWindow(hwnd, GW_OWNER) == s->first && IsWindowVisible(hwnd))
                    s->second.push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.second;
    };
    const std::vector<HWND> before = ownedWindows();
    view->SendMessage(WM_COMMAND, CAddFileView::kViewSelectedCommand, 0);
    EXPECT_EQ(ownedWindows(), before) << "folders alone";
    view->SetItemState(1 - folderItem, LVIS_SELECTED, LVIS_SELECTED);
    view->SendMessage(WM_COMMAND, CAddFileView::kViewSelectedCommand, 0);
    const std::vector<HWND> after = ownedWindows();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_FALSE(IsWindowEnabled(parent.GetSafeHwnd()));
    HWND window = nullptr;
    for (HWND h : after)
        if (std::find(before.begin(), before.end(), h) == before.end())
            window = h;
    auto* opened = dynamic_cast<CImageViewFrame*>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(opened, nullptr);
    CImageViewWnd2& shown = *opened->GetViewWnd();
    EXPECT_EQ(shown.GetFileCount(), 1);
    EXPECT_EQ(shown.GetCurrentPath(), a);
    ASSERT_TRUE(win::test::PumpUntil(
        [&] { return shown.GetImage() && shown.GetImage()->IsComplete() && !shown.GetImageView()->IsDecoding(); },
        10000));
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(window); }, 5000));
    EXPECT_TRUE(IsWindowEnabled(parent.GetSafeHwnd()));
}
