// The rating picker: where on the strip each rating lies, the pick of a
// click (its report to the parent and the owner), a click outside while it
// holds the mouse and Escape leaving the rating, no hover before the first
// paint, a press picking the icon under it once painted, and its picture (frame, the shown icon in colour) rendered.
#include "DialogFixture.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/fileops/RatingPopup.h"

namespace rating_popup_test
{
using namespace fileopstest;

namespace
{
// The owner's window: counts the picker's reports.
class Owner : public CWnd
{
public:
    int reports = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CRatingPopup::RatingChangedMessage())
        {
            ++reports;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ARatingPicker : public FileWindowsTest
{
protected:
    void SetUp() override
    {
        FileWindowsTest::SetUp();
        SelectColorScheme(kColorSchemeLight);
        win::test::MouseMove(POINT{900, 700});
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(picker.Create({.parent = &owner, .capture = TRUE, .onChanged = [this] { ++calls; }}));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        picker.DestroyWindow();
        owner.DestroyWindow();
        win::test::PumpUntilIdle();
        FileWindowsTest::TearDown();
    }
    // Shown at (20, 30) of the owner with `rating`; painted once.
    void ShowWith(int rating)
    {
        picker.SetRating(rating);
        picker.MoveTo(POINT{20, 30});
        picker.Show(/*focus=*/TRUE);
        ASSERT_TRUE(win::test::PumpUntil([&] { return picker.IsPainted() != FALSE; }));
    }
    POINT At(int x, int y) { return win::test::ScreenPoint(picker.GetSafeHwnd(), x, y); }

    Owner owner;
    CRatingPopup picker;
    int calls = 0;
};

TEST(RatingPositions, giveTheRatingOfTheIconUnderThem)
{
    struct Case
    {
        int x, rating;
    };
    for (const Case& c : {Case{-5, 1}, Case{0, 1}, Case{15, 1}, Case{16, 2}, Case{33, 3}, Case{48, 4}, Case{64, 5},
                          Case{79, 5}, Case{80, 0}, Case{95, 0}, Case{97, 0}})
        EXPECT_EQ(CRatingPopup::RatingAt(c.x), c.rating) << c.x;
}

TEST_F(ARatingPicker, startsHiddenAsTheChildRatingOfItsSize)
{
    EXPECT_FALSE(picker.IsWindowVisible());
    EXPECT_EQ(picker.GetDlgCtrlID(), int(CRatingPopup::kControlId));
    RECT r{};
    picker.GetClientRect(&r);
    EXPECT_EQ(r.right - r.left, CRatingPopup::kWidth);
    EXPECT_EQ(r.bottom - r.top, CRatingPopup::kHeight);
    WCHAR name[32] = {};
    ::GetWindowTextW(picker.GetSafeHwnd(), name, 32);
    EXPECT_EQ(N(name), "Rating");
    EXPECT_EQ(picker.GetRating(), 0);
}

TEST_F(ARatingPicker, aClickOnAnIconPicksItsRatingAndReports)
{
    struct Case
    {
        int x, picked;
    };
    for (const Case& c : {Case{70, 5}, Case{85, 0}, Case{5, 1}, Case{40, 3}})
    {
        owner.reports = calls = 0;
        ShowWith(2);
        ASSERT_EQ(::GetCapture(), picker.GetSafeHwnd()) << "the picker holds the mouse";
        win::test::MouseMove(At(c.x, 9));
        win::test::PumpUntilIdle();
        EXPECT_EQ(picker.GetShownRating(), c.picked) << c.x;
        win::test::Click(At(c.x, 9));
        win::test::PumpUntilIdle();
        EXPECT_EQ(picker.GetRating(), c.picked) << c.x;
        EXPECT_TRUE(picker.WasPicked()) << c.x;
        EXPECT_EQ(owner.reports, 1) << c.x;
        EXPECT_EQ(calls, 1) << c.x;
        picker.Hide();
        EXPECT_NE(::GetCapture(), picker.GetSafeHwnd()) << "hidden, it lets the mouse go";
    }
}

TEST_F(ARatingPicker, aClickOutsideAndEscapeReportWithTheRatingAsSet)
{
    ShowWith(3);
    win::test::MouseMove(At(70, 9));
    win::test::PumpUntilIdle();
    EXPECT_EQ(picker.GetShownRating(), 5);
    // Outside the strip, the mouse held: reported, the rating kept.
    win::test::Click(At(150, 60));
    win::test::PumpUntilIdle();
    EXPECT_EQ(owner.reports, 1);
    EXPECT_EQ(picker.GetRating(), 3);
    EXPECT_FALSE(picker.WasPicked());
    picker.Hide();
    // Escape: the same.
    ShowWith(4);
    win::test::KeyDown(VK_ESCAPE);
    win::test::KeyUp(VK_ESCAPE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(owner.reports, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(picker.GetRating(), 4);
    EXPECT_FALSE(picker.WasPicked());
}

TEST_F(ARatingPicker, doesNotFollowTheMouseBeforeItsFirstPaint)
{
    picker.SetRating(2);
    picker.MoveTo(POINT{20, 30});
    picker.Show(/*focus=*/TRUE);
    // The move comes before the picker painted: the highlight stays.
    ::SendMessageW(picker.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(70, 9));
    EXPECT_FALSE(picker.IsPainted());
    EXPECT_EQ(picker.GetShownRating(), 2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return picker.IsPainted() != FALSE; }));
    ::SendMessageW(picker.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(70, 9));
    EXPECT_EQ(picker.GetShownRating(), 5);
}

// A press without a move after it: before the first paint it picks the
// rating set; once painted, the icon under it, even when the owner set the
// rating again after the last move.
TEST_F(ARatingPicker, picksTheIconUnderThePressOnceItPainted)
{
    picker.SetRating(2);
    picker.MoveTo(POINT{20, 30});
    picker.Show(/*focus=*/TRUE);
    ASSERT_FALSE(picker.IsPainted());
    ::SendMessageW(picker.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 9));
    EXPECT_TRUE(picker.WasPicked());
    EXPECT_EQ(picker.GetRating(), 2);
    ShowWith(1);
    ::SendMessageW(picker.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(56, 9));
    ASSERT_EQ(picker.GetShownRating(), 4);
    picker.SetRating(0);
    ::SendMessageW(picker.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(56, 9));
    EXPECT_TRUE(picker.WasPicked());
    EXPECT_EQ(picker.GetRating(), 4);
    EXPECT_EQ(calls, 2);
}

TEST_F(ARatingPicker, drawsItsFrameAndTheShownIconInColour)
{
    ShowWith(4);
    const win::test::Image shot = win::test::RenderWindow(picker.GetSafeHwnd());
    ASSERT_TRUE(win::test::SavePng(shot, lumiotest::ArtifactPath("rating-picker.png")));
    ASSERT_EQ(shot.width, CRatingPopup::kWidth);
    ASSERT_EQ(shot.height, CRatingPopup::kHeight);
    // The frame in the pane frame colour (within the rounding of the render).
    const COLORREF frame = GetSchemeColor<CRatingPopup::kFrameColourEntry>();
    auto near = [](uint32_t argb, COLORREF colour) {
        return std::abs(int((argb >> 16) & 0xFF) - int(GetRValue(colour))) <= 2 &&
               std::abs(int((argb >> 8) & 0xFF) - int(GetGValue(colour))) <= 2 &&
               std::abs(int(argb & 0xFF) - int(GetBValue(colour))) <= 2;
    };
    for (const POINT p : {POINT{0, 0}, POINT{CRatingPopup::kWidth - 1, CRatingPopup::kHeight - 1}, POINT{40, 0}})
        EXPECT_TRUE(near(shot.At(p.x, p.y), frame)) << p.x << "," << p.y << " " << std::hex << shot.At(p.x, p.y);
    // Inside, where an icon is clear (the no-rating icon's corner), the dialogs' background.
    EXPECT_TRUE(near(shot.At(CRatingPopup::kNoRatingX + 1, 1), GetSchemeColor<CRatingPopup::kBackgroundColourEntry>()));
    // Coloured pixels (red, green and blue apart) only in the fourth icon's cell.
    auto coloured = [&](int first) {
        int count = 0;
        for (int y = 1; y < 17; ++y)
            for (int x = first; x < first + 16; ++x)
            {
                const uint32_t p = shot.At(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                count += (std::max({r, g, b}) - std::min({r, g, b})) > 40 ? 1 : 0;
            }
        return count;
    };
    for (int icon = 0; icon < 6; ++icon)
    {
        const int first = CRatingPopup::kFirstIconX + icon * CRatingPopup::kIconStep;
        if (icon == 3)
            EXPECT_GT(coloured(first), 20) << "the shown rating, 4";
        else
            EXPECT_EQ(coloured(first), 0) << icon;
    }
}
} // namespace
} // namespace rating_popup_test
