// The comparison's image view over a picture window of the test's (a window
// that writes down what the view tells it): navigation points limited to the
// picture, a scroll that does not move telling nobody, a synchronised one
// telling the window, a right click making the picture the active one, a
// small picture centred at least 4 pixels in, the picture replaced with and
// without keeping the one before.
#include "FrameTestSupport.h"

#include "Common/imaging/Image.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/ComparisonImageView.h"

#include <vector>

namespace comparison_image_view_test
{
using namespace shelltest;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

// A picture window of the comparison that writes down what it is told.
class PictureWindow : public CComparatorViewWnd
{
public:
    PictureWindow(int width, int height)
    {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"LumioTestPictureWindow";
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        window = CreateWindowExW(0, u"LumioTestPictureWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                 nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
    }
    ~PictureWindow() override { DestroyWindow(window); }
    HWND GetWindow() const override { return window; }
    void MakeActive(CCImageView* view) override { activated.push_back(view); }
    void ScrollOthers(CCImageView*, int dx, int dy) override { scrolled.push_back({dx, dy}); }
    void RefreshNavigation(CCImageView*) override { ++navigationRefreshes; }
    bool IsSynchronised() const override { return synchronised; }

    HWND window = nullptr;
    bool synchronised = true;
    std::vector<CCImageView*> activated;
    std::vector<SIZE> scrolled;
    int navigationRefreshes = 0;
};

// A picture that counts its deletion.
class CountedImage : public Image
{
public:
    CountedImage(const std::string& path, int& deleted) : Image(W(path).c_str(), nullptr), deleted(deleted) {}
    ~CountedImage() override { ++deleted; }

private:
    int& deleted;
};

// The program's texts and decoders, as the comparison window has them.
class ComparisonImageView : public browsertest::FrameTest
{
protected:
    // A picture of width x height made by ImageMagick.
    std::string Picture(const std::string& name, int width, int height)
    {
        const std::string path = Path(name);
        EXPECT_EQ(std::system(("/usr/bin/convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                               " xc:'rgb(40,120,200)' '" + path + "'")
                                  .c_str()),
                  0);
        return path;
    }
    std::unique_ptr<CCImageView> ViewOf(PictureWindow& window)
    {
        return std::make_unique<CCImageView>(CCImageViewOptions{.comparison = &window, .options = &store});
    }
};

TEST_F(ComparisonImageView, limitsNavigationPointsToThePictureAndTellsOnlyScrollsThatMoved)
{
    PictureWindow window(300, 200);
    auto view = ViewOf(window);
    auto* picture = new Image(W(kFlower).c_str(), nullptr);
    ASSERT_TRUE(picture->ReadInfo());
    view->SetPicture(picture, /*imageFlags=*/0, 0, 0);
    view->SetZoom(1.0, true);
    ::MoveWindow(view->GetWindow(), 0, 0, 300, 200, TRUE);
    view->UpdateScrollRange();
    const SIZE range = view->GetScrollRange();
    ASSERT_GT(range.cx, 0);
    ASSERT_GT(range.cy, 0);

    // Navigation points (message 0x416) as a table: limited to 0 .. the range.
    const struct
    {
        POINT asked, reached;
    } points[] = {
        {{-50, -20}, {0, 0}},
        {{40, 30}, {40, 30}},
        {{100000, 5}, {range.cx, 5}},
        {{7, 100000}, {7, range.cy}},
        {{100000, 100000}, {range.cx, range.cy}},
    };
    for (const auto& p : points)
    {
        int at[2] = {p.asked.x, p.asked.y};
        EXPECT_EQ(SendMessageW(view->GetWindow(), ImageView::kMsgSetScrollPos, 0, LPARAM(at)), 0);
        EXPECT_EQ(view->GetScrollPosition().x, p.reached.x) << p.asked.x;
        EXPECT_EQ(view->GetScrollPosition().y, p.reached.y) << p.asked.y;
    }
    EXPECT_EQ(window.navigationRefreshes, int(std::size(points)));

    // At the far corner, further on moves nothing and tells nobody.
    EXPECT_EQ(view->ScrollBy(10, 10).cx, 0);
    EXPECT_TRUE(window.scrolled.empty());
    // Back by 10 and 10: moved, so the others follow by what was asked.
    const SIZE moved = view->ScrollBy(-10, -10);
    EXPECT_EQ(moved.cx, -10);
    ASSERT_EQ(window.scrolled.size(), 1u);
    EXPECT_EQ(window.scrolled[0].cx, -10);
    EXPECT_EQ(window.scrolled[0].cy, -10);
    // The window's own move of this picture is not told back; nor is any
    // while the pictures are not synchronised.
    view->ScrollAndRepaint(-5, 0);
    window.synchronised = false;
    view->ScrollBy(-5, 0);
    EXPECT_EQ(window.scrolled.size(), 1u);
    EXPECT_EQ(view->GetScrollPosition().x, range.cx - 20);

    // A right click makes this picture the active one.
    SendMessageW(view->GetWindow(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    ASSERT_EQ(window.activated.size(), 1u);
    EXPECT_EQ(window.activated[0], view.get());
}

TEST_F(ComparisonImageView, centresASmallPictureAtLeastFourPixelsInAndCutsALargeOne)
{
    PictureWindow window(300, 200);
    // The inner area is 292 x 192.
    const struct
    {
        int width, height;
        RECT placed;
    } cases[] = {
        {32, 24, {130, 84, 162, 108}},
        {290, 24, {4, 84, 294, 108}},
        {32, 189, {130, 4, 162, 193}},
        {600, 400, {4, 4, 296, 196}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto view = ViewOf(window);
        auto* picture = new Image(W(Picture("p.png", c.width, c.height)).c_str(), nullptr);
        ASSERT_TRUE(picture->ReadInfo());
        view->SetPicture(picture, /*imageFlags=*/0, 0, 0);
        view->SetZoom(1.0, true);
        view->FitToWindow();
        RECT r{};
        ::GetWindowRect(view->GetWindow(), &r);
        ::MapWindowPoints(nullptr, window.window, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c.placed.left);
        EXPECT_EQ(r.top, c.placed.top);
        EXPECT_EQ(r.right, c.placed.right);
        EXPECT_EQ(r.bottom, c.placed.bottom);
        EXPECT_TRUE(::IsWindowVisible(view->GetWindow()));
    }
}

TEST_F(ComparisonImageView, replacingThePictureKeepsThePreviousOneOnlyWhenAsked)
{
    PictureWindow window(300, 200);
    int deleted = 0;
    const std::string path = Picture("q.png", 40, 30);
    auto view = ViewOf(window);
    auto* first = new CountedImage(path, deleted);
    auto* second = new CountedImage(path, deleted);
    auto* third = new CountedImage(path, deleted);
    view->SetPicture(first, /*imageFlags=*/0, 0, 0);
    // Kept: the first belongs to someone else now.
    view->SetPicture(second, /*imageFlags=*/0, CCImageView::kKeepPrevious, 0);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(view->GetPicture(), second);
    // Not kept: the second goes.
    view->SetPicture(third, /*imageFlags=*/0, 0, 0);
    EXPECT_EQ(deleted, 1);
    delete first;
    EXPECT_EQ(deleted, 2);
    // The view's own picture goes with it.
    view.reset();
    EXPECT_EQ(deleted, 3);
}
} // namespace comparison_image_view_test
