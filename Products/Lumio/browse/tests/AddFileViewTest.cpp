// The comparison window's list of pictures over real JPEG files: which paths
// it takes (once each, told apart by case), sorting by size, removal, ticks
// of edited pictures and the question before one is cleared, opening,
// stepping through the pictures, its thumbnails with their tick boxes,
// removing every picture, the focus, its context menu and commands, and the
// selected pictures in an image window.
#include "BrowseTestSupport.h"

#include <typeinfo>

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/ImageWindow.h"

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/HeaderFormats.h"
#include "Platform/windows/Menu.h"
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
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace add_file_view_test {

using namespace browsetest;

namespace
{
// Runs a real picture list inside a small popup window and checks it through its public calls, the
// messages it sends and the pixels it paints. The fixture builds the parent, then the view, then
// hooks message boxes; a test writes pictures to a scratch folder, hands their paths to AddFiles
// and acts on the rows. Questions and popup menus are answered by callbacks, so the wanted answer
// has to be in place before the action that raises them. RecordingParent keeps what the view
// reports about removed and opened pictures; later tests put a pane and a comparison window above
// the view to see where its commands go.
class RecordingParent : public CWnd
{
public:
    std::vector<std::u16string> removed;
    std::vector<LPARAM> removedValues;
    int opened = 0;

protected:
    // Takes the view's two notifications and answers them with 0. Other messages have to go on to
    // CWnd, which the window needs for its creation, painting and closing.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CAddFileView::kRemovedMessage)
        {
            // wParam points at the path's text. It is copied while the message is being handled,
            // so the record does not depend on how long the view keeps that text.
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

// Reads a file whole, in binary mode so that no byte is translated, which lets two states of a
// picture be compared exactly. A file that cannot be opened gives an empty string, not an error.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a fresh view, parent window, scratch folder and list of asked questions. The
// members are built in the order they are declared and destroyed in reverse, so the program's
// texts and the registry are there before the windows and outlast them.
class AnAddFileView : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, since the process and GUI set-up is shared by
    // the tests and not repeated for each one.
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    // A failed ASSERT in here makes the test framework skip the test's body, which would otherwise
    // work on a view that is null or has no window.
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 420, 500, nullptr, nullptr));
        view = std::make_unique<CAddFileView>();
        ASSERT_TRUE(view->Create(RECT{0, 0, 420, 500}, &parent, 104));
        // The callback reads the answer field at the moment a question is asked, so a test can
        // change its reply between two actions. It also notes the text, which lets a test count
        // the questions, including ones it did not expect.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            questions.push_back(request.text);
            return answer;
        });
    }
    void TearDown() override
    {
        // The view goes while its parent window still exists. The answerer is put back last, so a
        // question raised while the windows close would still be answered here and not by the
        // earlier callback.
        view.reset();
        parent.DestroyWindow();
        win::SetMessageBoxAnswerer(previousAnswerer);
    }
    // Writes a picture into the scratch folder and returns its full path in the form the view
    // takes. Without arguments it is a plain red 64x48 picture. A failure is reported but does not
    // stop the test, and the path is returned all the same.
    std::u16string Make(const std::string& name, const std::string& arguments = "-size 64x48 xc:'rgb(200,40,30)'")
    {
        EXPECT_TRUE(MakePicture(arguments, folder.Path(name))) << name;
        return W(folder.Path(name));
    }
    // Returns the file names in the view's present row order, so one comparison covers both which
    // items are there and how they are sorted. The folder part is cut after the last slash; with
    // no slash, npos + 1 wraps to 0 and the whole path is kept.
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
    // Cancel unless a test says otherwise; the callback reads it anew for each question.
    int answer = IDCANCEL;
};
} // namespace

TEST_F(AnAddFileView, takesEachPictureOnceTellingPathsApartByCase)
{
    // Two separate files whose names differ only in case. This needs a file system that tells them
    // apart; on one that does not, both names would lead to the same file.
    const std::u16string lower = Make("a.jpg"), upper = Make("A.jpg");
    std::ofstream(folder.Path("notes.txt")) << "not a picture";
    // A path of 260 characters or more is skipped, never cut.
    const std::string deep = folder.path + "/" + std::string(240, 'd');
    std::filesystem::create_directory(deep);
    ASSERT_TRUE(MakePicture("-size 8x8 xc:white", deep + "/long.jpg"));
    const std::u16string longPath = W(deep + "/long.jpg");
    // The added part is 1 + 240 + 9 = 250 characters: a slash, the folder name and "/long.jpg".
    // The scratch folder's own path must supply at least 10 more, and this check stops the test if
    // it does not. The name of 240 stays below the 255 that file systems commonly allow.
    ASSERT_GE(longPath.size(), 260u);

    // Of six paths two remain: the second "a.jpg" is a repeat, the text file is no picture, one
    // file does not exist and the last path is too long.
    view->AddFiles({lower, upper, lower, W(folder.Path("notes.txt")), W(folder.Path("missing.jpg")), longPath},
                   FALSE, -1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a.jpg", u"A.jpg"}));
    // Added in front, and selected.
    const std::u16string b = Make("b.jpg");
    view->AddFiles({b}, TRUE, 0);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"b.jpg", u"a.jpg", u"A.jpg"}));
    // The search starts before row 0, so it can find row 0 itself; it would give -1 if nothing
    // were selected.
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
    // The sort needs three clearly different file sizes. A flat 16x16 picture compresses to very
    // little, while the noisy ones grow with their area and quality, which gives small < mid <
    // big.
    const std::u16string small = Make("small.jpg", "-size 16x16 xc:white");
    const std::u16string big = Make("big.jpg", "-size 600x400 plasma:fractal -quality 95");
    const std::u16string mid = Make("mid.jpg", "-size 200x150 plasma:fractal -quality 80");
    std::filesystem::create_directory(folder.Path("album.jpg")); // a folder a decoder's extension names
    view->AddFiles({mid, W(folder.Path("album.jpg")), big, small}, FALSE, -1);
    ASSERT_EQ(view->GetItemCount(), 4);
    view->SortByColumn(CAddFileView::kColumnSize);
    // The sign of the key holds the direction: 2 after the first click, -2 after the second on the
    // same column.
    EXPECT_EQ(view->GetSortKey(), 2);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"album.jpg", u"small.jpg", u"mid.jpg", u"big.jpg"}));
    view->SortByColumn(CAddFileView::kColumnSize);
    EXPECT_EQ(view->GetSortKey(), -2);
    // Not simply the ascending list turned round, which would put the folder last: the folder
    // keeps row 0 and the three files behind it change places.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"album.jpg", u"big.jpg", u"mid.jpg", u"small.jpg"}));
    // The texts go along with their items.
    EXPECT_EQ(view->GetItemText(1, CAddFileView::kColumnName), CString(u"big.jpg"));
}

TEST_F(AnAddFileView, showsTheSortDirectionAsAnArrowRightOfTheSortedColumnsHeading)
{
    view->AddFiles({Make("small.jpg", "-size 16x16 xc:white"), Make("big.jpg", "-size 300x200 plasma:fractal")},
                   FALSE, -1);
    CHeaderCtrl* header = view->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // The loops below index the headings by the view's column constants, so the counts must agree
    // before any heading is read.
    ASSERT_EQ(header->GetItemCount(), int(CAddFileView::kColumnCount));
    // The arrow's dark pixels in the upper and the lower half of the picture
    // at the right end of each heading (the triangle's base is the wider half).
    struct Arrow
    {
        int top = 0, bottom = 0;
    };
    // Renders the header and counts the arrow's pixels heading by heading, looking at a 16x16 box
    // that ends 6 pixels before the heading's right edge. The result has one entry per column, in
    // the header's item order.
    auto arrows = [&](const std::string& png) {
        const win::test::Image img = win::test::RenderWindow(header->GetSafeHwnd());
        win::test::SavePng(img, lumiotest::ArtifactPath(png));
        std::vector<Arrow> out;
        for (int c = 0; c < header->GetItemCount(); ++c)
        {
            RECT r{};
            header->GetItemRect(c, &r);
            // Centres the box vertically. For a heading from 0 to 24 this is (0 + 24 - 16) / 2 =
            // 4, so rows 4 to 11 count as the upper half and rows 12 to 19 as the lower.
            const int top = (r.top + r.bottom - 16) / 2;
            Arrow a;
            // Only the exact grey is counted, so pixels of a blended shade do not blur the
            // comparison of the two halves.
            for (int y = top; y < top + 16; ++y)
                for (int x = r.right - 6 - 16; x < r.right - 6; ++x)
                    if (img.At(x, y) == RGB(96, 96, 96))
                        (y < top + 8 ? a.top : a.bottom) += 1;
            out.push_back(a);
        }
        return out;
    };
    // Reads how the header itself describes the arrow, as a check beside the pixels. Other format
    // bits, such as the text's alignment, are masked off so that they cannot upset the comparison.
    auto format = [&](int column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        header->GetItem(column, &item);
        return std::pair<int, int>(item.fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT), item.iImage);
    };
    // At first by name, ascending.
    std::vector<Arrow> shown = arrows("addfile-header-name.png");
    EXPECT_EQ(format(CAddFileView::kColumnName), std::make_pair(HDF_IMAGE | HDF_BITMAP_ON_RIGHT, 0));
    // An arrow for ascending order points up, so its wide base lies in the lower half.
    EXPECT_GT(shown[CAddFileView::kColumnName].bottom, shown[CAddFileView::kColumnName].top);
    struct Step
    {
        int key;       // the sort key after the click on the size heading
        int image;     // 0 ascending, 1 descending
        const char* png;
    };
    // The two steps build on each other: the first click moves the sort from the name to the size,
    // ascending, and the second turns the same column round.
    for (const Step& step : {Step{2, 0, "addfile-header-size-up.png"}, Step{-2, 1, "addfile-header-size-down.png"}})
    {
        view->SortByColumn(CAddFileView::kColumnSize);
        ASSERT_EQ(view->GetSortKey(), step.key);
        shown = arrows(step.png);
        for (int c = 0; c < CAddFileView::kColumnCount; ++c)
        {
            if (c != CAddFileView::kColumnSize)
            {
                // The other headings must have lost their arrow both in the header's data and on
                // the screen; for the name column this shows that the earlier arrow was really
                // taken away.
                EXPECT_EQ(format(c).first, 0) << step.png << " column " << c;
                EXPECT_EQ(shown[std::size_t(c)].top + shown[std::size_t(c)].bottom, 0) << step.png << " column " << c;
                continue;
            }
            EXPECT_EQ(format(c), std::make_pair(HDF_IMAGE | HDF_BITMAP_ON_RIGHT, step.image)) << step.png;
            const Arrow& a = shown[std::size_t(c)];
            // Guards the comparison of the halves below: a few stray pixels of the same grey would
            // not pass for an arrow in a box of 256 pixels.
            EXPECT_GT(a.top + a.bottom, 20) << step.png;
            if (step.image == 0)
            {
                EXPECT_GT(a.bottom, a.top) << step.png;
            }
            else
            {
                EXPECT_GT(a.top, a.bottom) << step.png;
            }
        }
    }
    // A new view type keeps the arrow of the sort.
    view->SetViewType(CThumbListView::kViewReport);
    // The key is still -2 from the last step, so the size heading must go on showing image 1.
    EXPECT_EQ(format(CAddFileView::kColumnSize), std::make_pair(HDF_IMAGE | HDF_BITMAP_ON_RIGHT, 1));
}

TEST_F(AnAddFileView, selectsTheNewLastItemWhenTheLastOfThreeIsRemoved)
{
    view->AddFiles({Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, FALSE, -1);
    // Row 2 is the last one. Once it is removed that index no longer exists, so the selection has
    // to move to row 1.
    view->Select(2);
    // The 77 has no part in the removal itself; it shows that the view hands the caller's value on
    // to the parent as the message's lParam.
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
    // The working copy is blue and the original red, so the mean colour of a file tells later
    // whose picture it holds.
    const std::string copy = folder.Path("edited-working.jpg");
    ASSERT_TRUE(MakePicture("-size 64x48 xc:'rgb(20,40,200)'", copy));
    // Pointing the item at a file other than the added one is what makes it count as modified.
    view->SetWorkingPath(0, W(copy));
    ASSERT_TRUE(view->IsModified(0));

    // Cancel: ticked and modified as before.
    answer = IDCANCEL;
    view->SetTicked(0, FALSE, TRUE);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(view->IsTicked(0));
    EXPECT_TRUE(view->IsModified(0));
    EXPECT_TRUE(std::filesystem::exists(copy));
    // Yes: the working copy's picture goes over the original, the tick goes.
    answer = IDYES;
    view->SetTicked(0, FALSE, TRUE);
    EXPECT_FALSE(view->IsTicked(0));
    // The colours are compared with a tolerance because JPEG does not keep them exactly.
    EXPECT_TRUE(NearColour(MeanColour(folder.Path("edited.jpg")), {20, 40, 200}));
    // No: the working copy is thrown away and the original shows again.
    view->SetTicked(0, TRUE, TRUE);
    // The item still counts as modified after the Yes, so clearing its new tick raises the
    // question again. This time the answer has to remove the copy and lead the item back to its
    // own file.
    answer = IDNO;
    view->SetTicked(0, FALSE, TRUE);
    EXPECT_FALSE(view->IsTicked(0));
    EXPECT_FALSE(view->IsModified(0));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(view->GetItemRecord(0)->workingPath, original);
    // An unedited picture is never asked about.
    view->SetTicked(0, TRUE, TRUE);
    view->SetTicked(0, FALSE, TRUE);
    // One question each for Cancel, Yes and No. The last clearing adds none, because the No ended
    // the item's modified state.
    EXPECT_EQ(questions.size(), 3u);
}

TEST_F(AnAddFileView, opensAPictureWithOnlyItTicked)
{
    view->AddFiles({Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, FALSE, -1);
    // With all three ticked beforehand, the checks show that opening takes ticks away from the
    // others as well as leaving one on the opened picture.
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
    // Three cells take 372 pixels and a fourth would need 496, so the rows are 0-2, 3-5 and 6. The
    // cases cover both sides of each row break, such as 2 to 3 and 3 back to 2, and the two ends,
    // where -1 shows that stepping does not wrap round.
    for (const Case& c : {Case{0, 1, -1}, Case{2, 3, 1}, Case{3, 4, 2}, Case{5, 6, 4}, Case{6, -1, 5}})
    {
        EXPECT_EQ(view->GetNextPicture(c.from), c.next) << c.from;
        EXPECT_EQ(view->GetPreviousPicture(c.from), c.previous) << c.from;
    }
    view->ClearItems();
    view->AddFiles({paths[0]}, FALSE, -1);
    // A single picture has no neighbour on either side; the view must not offer the picture
    // itself.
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
    // Saves the picture for a person to look at when the variable names a folder. The test's
    // result does not depend on it.
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(shot, std::string(keep) + "/add-file-view.png");
    const RECT cell = view->GetThumbnailCellRect(0);
    // A point in the middle of the cell's width and 60 pixels below its top, which falls inside
    // the green thumbnail. The green channel may differ from 160 by 12, which leaves room for JPEG
    // loss and scaling.
    const COLORREF centre = shot.At((cell.left + cell.right) / 2, cell.top + 10 + 50);
    EXPECT_LE(std::abs(GetGValue(centre) - 160), 12);
    // Counts the dark pixels in a rectangle of the rendered picture. A pixel is dark when its
    // three channels add up to less than 150 out of 765.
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
    // Both boxes may have dark pixels of their own, so the two are compared with each other: the
    // ticked one must have more than 5 beyond the unticked one.
    EXPECT_GT(dark(ticked), dark(unticked) + 5) << "the tick mark";

    // A click in the tick box flips it; elsewhere in the cell it does not.
    const POINT box = win::test::ScreenPoint(view->GetSafeHwnd(), (unticked.left + unticked.right) / 2,
                                             (unticked.top + unticked.bottom) / 2);
    win::test::Click(box);
    // The waiting messages are handled before the check, so that a click still in the queue has
    // taken effect.
    win::test::PumpUntilIdle();
    EXPECT_TRUE(view->IsTicked(0));
    // The second click lands in the same cell but outside the box. The picture was ticked by the
    // first click, so a wrong flip would show as a lost tick.
    win::test::Click(win::test::ScreenPoint(view->GetSafeHwnd(), cell.left + 20, cell.top + 20));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(view->IsTicked(0));
    // With the ticks locked, the click that ticked this picture before would now clear it if it
    // still worked.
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
    // Set before the window is opened, which must start with the view's gamma.
    view->SetGamma(1.8);
    // Finds an item's row by its path, so that the test does not rely on the order in which the
    // view keeps the three pictures. It gives -1 for a path that is not listed.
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

    // The window gets c, which has the focus, and then a, which is selected. The picture b is
    // neither, hence the file count of 2.
    CImageViewFrame* frame = view->ViewSelected();
    ASSERT_NE(frame, nullptr);
    // The handle is kept because the closing is checked through IsWindow, which needs no live
    // frame object.
    const HWND window = frame->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(window));
    // The parent is disabled while the image window is open, as under a modal dialog, and has to
    // be enabled again once it closes.
    EXPECT_FALSE(IsWindowEnabled(parent.GetSafeHwnd())) << "the view's parent, as it has no owner";
    CImageViewWnd2& shown = *frame->GetViewWnd();
    EXPECT_EQ(shown.GetFileCount(), 2);
    EXPECT_EQ(shown.GetCurrentPath(), c) << "the focused picture first";
    EXPECT_DOUBLE_EQ(shown.GetGamma(), 1.8);
    // True once an image is there, is complete and the view has stopped decoding. Decoding goes on
    // while messages are pumped, so the test waits for this before it renders the window or closes
    // it.
    auto decoded = [&] {
        Image* image = shown.GetImage();
        return image && image->IsComplete() && !shown.GetImageView()->IsDecoding();
    };
    ASSERT_TRUE(win::test::PumpUntil(decoded, 10000));

    // The window's tool bar is the image window's own, not the program's bar
    // of the same short name: its dynamic type (read through its virtual
    // table) is the image window's class.
    CWnd& bar = frame->GetToolBar();
    EXPECT_STREQ(typeid(bar).name(), typeid(imaging::CLumioToolBar).name());
    EXPECT_EQ(frame->GetToolBar().GetButtonCount(), 9);
    const win::test::Image pixels = win::test::RenderWindow(window);
    EXPECT_GT(pixels.width, 0);
    win::test::SavePng(pixels, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/add-file-view-selected.png");

    SendMessageW(window, WM_COMMAND, ID_IMAGEWND_NEXT_FILE, 0);
    EXPECT_EQ(shown.GetCurrentPath(), a);
    // The second picture is decoded anew, so the test waits again before it sends the key that
    // closes the window.
    ASSERT_TRUE(win::test::PumpUntil(decoded, 10000));

    // Closing gives the parent back.
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    // The window need not be gone when the key message returns; messages are pumped until its
    // handle is no longer valid.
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
    // The list holds two items in an order the test does not assume. The other row is then 1 -
    // folderItem: 0 gives 1 and 1 gives 0.
    const int folderItem = view->GetItemRecord(0)->addedPath == W(album) ? 0 : 1;
    view->SetItemState(folderItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The folder is left out, so there is nothing to show: no window is made, and the parent must
    // not be left disabled.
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
    // The windows the parent owns already serve as the baseline, so the test can tell a new one
    // from those that were there before.
    const std::vector<HWND> before = ownedWindows();
    view->SendMessage(WM_COMMAND, CAddFileView::kViewSelectedCommand, 0);
    EXPECT_EQ(ownedWindows(), before) << "folders alone";
    view->SetItemState(1 - folderItem, LVIS_SELECTED, LVIS_SELECTED);
    view->SendMessage(WM_COMMAND, CAddFileView::kViewSelectedCommand, 0);
    const std::vector<HWND> after = ownedWindows();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_FALSE(IsWindowEnabled(parent.GetSafeHwnd()));
    HWND window = nullptr;
    // The window that was not in the earlier list is the one the command opened.
    for (HWND h : after)
        if (std::find(before.begin(), before.end(), h) == before.end())
            window = h;
    // The permanent map gives the object that really stands behind the handle and not a temporary
    // wrapper, so the cast can tell its class. Without such an object the result is null and the
    // next check stops the test.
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

TEST_F(AnAddFileView, removesEveryPictureAskingFirstWhileSomeWereChanged)
{
    // One round of RemoveAll: whether the second picture is changed beforehand, the answer given,
    // and what must be left afterwards in the list and on disk.
    struct Case
    {
        const char* what;
        bool modified;
        int answer;
        std::size_t questions;
        int itemsLeft;
        bool originalTakesTheCopy;
    };
    const Case cases[] = {
        {"nothing changed: no question", false, IDCANCEL, 0, 0, false},
        {"Cancel keeps everything", true, IDCANCEL, 1, 2, false},
        {"No throws the change away", true, IDNO, 1, 0, false},
        {"Yes saves the change first", true, IDYES, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        // The Cancel round leaves its two items behind, so each round starts by emptying the list
        // and the record of questions.
        view->ClearItems();
        questions.clear();
        const std::u16string first = Make("first.jpg"), second = Make("second.jpg");
        view->AddFiles({first, second}, FALSE, -1);
        // Taken after the pictures are written anew and before anything is changed, so it is the
        // right state to compare this round's file with.
        const std::string original = Bytes(folder.Path("second.jpg"));
        const std::string copy = folder.Path("second-working.jpg");
        if (c.modified)
        {
            ASSERT_TRUE(MakePicture("-size 64x48 xc:'rgb(20,40,200)'", copy));
            // Only the second of the two pictures is changed; the first goes through the removal
            // unedited.
            view->SetWorkingPath(1, W(copy));
        }
        answer = c.answer;
        view->RemoveAll();
        EXPECT_EQ(questions.size(), c.questions) << c.what;
        EXPECT_EQ(view->GetItemCount(), c.itemsLeft) << c.what;
        // The saved picture is checked by its colour. In the other rounds the original must be
        // unchanged byte for byte.
        if (c.originalTakesTheCopy)
            EXPECT_TRUE(NearColour(MeanColour(folder.Path("second.jpg")), {20, 40, 200})) << c.what;
        else
            EXPECT_EQ(Bytes(folder.Path("second.jpg")), original) << c.what;
        // The working copy goes with its item.
        EXPECT_EQ(std::filesystem::exists(copy), c.modified && c.itemsLeft > 0) << c.what;
    }
}

TEST_F(AnAddFileView, givesTheFocusToTheFirstPictureWhenNoneHasIt)
{
    view->AddFiles({Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, FALSE, -1);
    // Adding pictures must leave the focus on none of them, or the next check would prove nothing.
    ASSERT_LT(view->GetNextItem(-1, LVNI_FOCUSED), 0);
    view->SetFocus();
    EXPECT_EQ(view->GetNextItem(-1, LVNI_FOCUSED), 0);
    // Takes the keyboard focus away from the view, so that giving it back is a real change. The
    // item's own focus mark, set on row 2 in between, must then stay where it is.
    parent.SetFocus();
    view->SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    view->SetFocus();
    EXPECT_EQ(view->GetNextItem(-1, LVNI_FOCUSED), 2);
}

namespace
{
// The comparison window above the pane: records what the view tells it and
// answers the extra command and the checked view mode.
class ComparisonWindow : public CWnd
{
public:
    // Message and command in order of arrival. The two queries answered in WindowProc are left
    // out, so a test can compare the whole list with the commands it expects.
    std::vector<std::pair<UINT, WPARAM>> heard;
    UINT extraCommand = 0;
    int checkedMode = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case CAddFileView::kExtraCommandMessage: return LRESULT(extraCommand);
        case CAddFileView::kItemValueMessage: return LRESULT(checkedMode);
        case CAddFileView::kForwardCommandMessage:
        case CAddFileView::kViewModeCommandMessage:
            heard.emplace_back(message, wParam);
            return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// Stands between the view and the comparison window and notes the path the view sends for the item
// under the menu's point. The path is copied during the message, and the value sent along with it
// must be -1.
class APaneParent : public CWnd
{
public:
    std::vector<std::u16string> cursorItems;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CAddFileView::kCursorItemMessage)
        {
            EXPECT_EQ(lParam, LPARAM(-1));
            cursorItems.emplace_back(reinterpret_cast<const WCHAR*>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The enabled commands of a shown menu.
std::set<UINT> EnabledCommands(HMENU menu)
{
    std::set<UINT> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        const UINT id = GetMenuItemID(menu, i);
        // Asked by position, because separators and sub-menus have no command id by which they
        // could be found.
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        // A separator has the id 0 and a sub-menu has no id of its own. Neither is a command, so
        // both are left out along with the greyed and disabled entries.
        if (id != 0 && id != MENU_ITEM_NONE && !(state & (MF_GRAYED | MF_DISABLED)))
            out.insert(id);
    }
    return out;
}
} // namespace

TEST_F(AnAddFileView, enablesItsContextMenuByTheSelectionAndTheTicks)
{
    using V = CAddFileView;
    view->AddFiles({Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, FALSE, -1);
    std::vector<std::set<UINT>> shown;
    // Called in place of showing the menu. The commands are read here while the menu exists, and
    // returning 0 means that nothing was chosen. The callback refers to local variables, so the
    // earlier one is put back before the test ends.
    auto previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        shown.push_back(EnabledCommands(r.menu));
        return 0;
    });
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        bool markTicked;
        std::set<UINT> enabled;
    };
    // The two tick commands exclude each other: an unticked selection can be ticked and a ticked
    // one cleared. Viewing stays enabled even with nothing selected.
    const Case cases[] = {
        {"nothing selected", {}, false, {V::kViewSelected}},
        {"one selected, not ticked", {1}, false,
         {V::kViewSelected, V::kTickSelected, V::kRemoveSelected, V::kDeleteSelectedFile, V::kCursorItem}},
        {"one selected, ticked", {1}, true,
         {V::kViewSelected, V::kClearSelectedTicks, V::kRemoveSelected, V::kDeleteSelectedFile, V::kCursorItem}},
    };
    for (const Case& c : cases)
    {
        // Takes the selection and the focus off each row, so that nothing from the round before
        // decides which commands are enabled.
        for (int i = 0; i < view->GetItemCount(); ++i)
            view->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int row : c.selected)
            view->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        view->SetTicked(1, c.markTicked ? TRUE : FALSE, TRUE);
        // The point -1, -1 is how Windows marks a menu called from the keyboard, so no mouse
        // position is involved.
        view->SendMessage(WM_CONTEXTMENU, WPARAM(view->GetSafeHwnd()), MAKELPARAM(-1, -1));
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_EQ(shown.back(), c.enabled) << c.what;
    }
    // With one item, nothing can be removed or deleted from the menu.
    view->ClearItems();
    view->AddFiles({Make("4.jpg")}, FALSE, -1);
    view->Select(0);
    view->SendMessage(WM_CONTEXTMENU, WPARAM(view->GetSafeHwnd()), MAKELPARAM(-1, -1));
    // Of the five commands enabled for one unticked selection among three pictures, two are left;
    // the command for the item under the cursor is off as well.
    EXPECT_EQ(shown.back(), (std::set<UINT>{V::kViewSelected, V::kTickSelected}));
    win::SetPopupMenuAnswerer(previous);
}

TEST_F(AnAddFileView, showsTheSecondSubMenuWithoutTickCommandsWhenItsSettingsAskForIt)
{
    using V = CAddFileView;
    view->AddFiles({Make("1.jpg"), Make("2.jpg"), Make("3.jpg")}, FALSE, -1);
    std::vector<UINT> items;
    std::set<UINT> enabled;
    auto previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        items.clear();
        // Notes the menu's layout by position, with -1 for a sub-menu, so that order and
        // separators are compared as well as the commands.
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i)
            items.push_back(GetSubMenu(r.menu, i) ? UINT(-1) : GetMenuItemID(r.menu, i));
        enabled = EnabledCommands(r.menu);
        return 0;
    });
    struct Case
    {
        int secondMenu;
        std::vector<UINT> items; // 0 a separator, -1 the rating sub-menu
        std::set<UINT> enabled;
    };
    // The first menu has ten entries and the second six: both tick commands, the cursor item
    // command and one separator fall away. Clearing ticks is listed in the first menu but not
    // enabled, because the selected picture has no tick.
    const Case cases[] = {
        {0,
         {V::kViewSelected, 0, V::kTickSelected, V::kClearSelectedTicks, 0, V::kCursorItem, V::kRemoveSelected,
          V::kDeleteSelectedFile, 0, UINT(-1)},
         {V::kViewSelected, V::kTickSelected, V::kRemoveSelected, V::kDeleteSelectedFile, V::kCursorItem}},
        {1,
         {V::kViewSelected, 0, V::kRemoveSelected, V::kDeleteSelectedFile, 0, UINT(-1)},
         {V::kViewSelected, V::kRemoveSelected, V::kDeleteSelectedFile}},
    };
    for (const Case& c : cases)
    {
        // The settings are copied and one value is changed, so the view's other settings stay as
        // they were.
        AddFileViewSettings settings = view->GetSettings();
        settings.secondMenu = c.secondMenu;
        view->SetSettings(settings);
        view->Select(1);
        view->SendMessage(WM_CONTEXTMENU, WPARAM(view->GetSafeHwnd()), MAKELPARAM(-1, -1));
        EXPECT_EQ(items, c.items) << "second menu " << c.secondMenu;
        EXPECT_EQ(enabled, c.enabled) << "second menu " << c.secondMenu;
    }
    win::SetPopupMenuAnswerer(previous);
}

TEST_F(AnAddFileView, sendsItsMenuCommandsToTheViewThePaneTheComparisonWindowOrTheMainWindow)
{
    using V = CAddFileView;
    // Three windows inside one another: the comparison window, the pane as its child and the view
    // in the pane. Where a command arrives shows how far up the view sends it.
    ComparisonWindow comparison;
    ASSERT_TRUE(comparison.CreateEx(0, nullptr, u"comparison", WS_POPUP | WS_VISIBLE, 0, 0, 500, 500, nullptr, nullptr));
    APaneParent pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, u"pane", WS_CHILD | WS_VISIBLE, 0, 0, 420, 480, comparison.GetSafeHwnd(),
                              nullptr));
    CAddFileView inPane;
    ASSERT_TRUE(inPane.Create(RECT{0, 0, 420, 480}, &pane, 104));
    const std::u16string one = Make("1.jpg"), two = Make("2.jpg");
    inPane.AddFiles({one, two}, FALSE, -1);

    inPane.Select(1);
    inPane.OnMenuCommand(V::kTickSelected);
    EXPECT_TRUE(inPane.IsTicked(1));
    inPane.OnMenuCommand(V::kClearSelectedTicks);
    EXPECT_FALSE(inPane.IsTicked(1));
    // A view mode command and one the view does not handle itself. They reach the comparison
    // window under different messages, the first as 2117 for an offset of 3.
    inPane.OnMenuCommand(V::kFirstViewModeCommand + 3);
    inPane.OnMenuCommand(24000);
    // The whole list is compared, so this also shows that the two tick commands before were
    // carried out by the view and not passed upwards.
    EXPECT_EQ(comparison.heard, (std::vector<std::pair<UINT, WPARAM>>{{V::kViewModeCommandMessage, 2117},
                                                                      {V::kForwardCommandMessage, 24000}}));

    // The item under the menu's point goes to the pane with 23083; the
    // extra command is offered under its text.
    comparison.extraCommand = 24100;
    std::vector<std::u16string> lastTexts;
    auto previous = win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        lastTexts.clear();
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i)
        {
            // Filled with zeros, so an entry without text, such as a separator, is recorded as an
            // empty string.
            WCHAR text[128] = {};
            GetMenuStringW(r.menu, UINT(i), text, 128, MF_BYPOSITION);
            lastTexts.emplace_back(text);
        }
        // Acts as if the user had picked the command for the item under the cursor.
        return int(V::kCursorItem);
    });
    RECT cell{};
    inPane.GetItemRect(0, &cell, LVIR_BOUNDS);
    // The middle of row 0, turned into screen coordinates because WM_CONTEXTMENU carries those.
    // Row 1 is the one selected beforehand, so receiving the first path shows that the point
    // decides and not the selection.
    POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    inPane.ClientToScreen(&at);
    inPane.SendMessage(WM_CONTEXTMENU, WPARAM(inPane.GetSafeHwnd()), MAKELPARAM(at.x, at.y));
    EXPECT_EQ(pane.cursorItems, std::vector<std::u16string>{one});
    ASSERT_FALSE(lastTexts.empty());
    EXPECT_EQ(lastTexts.back(), u"More");
    // Removal through the menu: the selected item goes.
    inPane.Select(1);
    inPane.OnMenuCommand(V::kRemoveSelected);
    ASSERT_EQ(inPane.GetItemCount(), 1);
    EXPECT_EQ(inPane.GetItemRecord(0)->addedPath, one);
    win::SetPopupMenuAnswerer(previous);
    // Destroyed from the inside out, so the view and the pane each go while the window above them
    // still exists.
    inPane.DestroyWindow();
    pane.DestroyWindow();
    comparison.DestroyWindow();
}

} // namespace add_file_view_test
