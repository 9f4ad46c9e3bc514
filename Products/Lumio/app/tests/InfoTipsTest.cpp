// The info tips: their sizes by kind, where they stand on the monitor
// (flipped above the pointer at the bottom, moved in at the right), what
// they show through the layered window, and hiding by hand and by timer.
#include "OptionsTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/ThumbnailInfoTips.h"

#include <filesystem>
#include <fstream>

namespace info_tips_test {

namespace
{
using optionstest::OptionsTest;

// Pictures of a fixed size for every entry.
class SolidPictures : public IInfoTipPictures
{
public:
    // Counts every picture request over the life of the object, so one test can total the requests
    // of several tips.
    int asked = 0;
    HBITMAP GetPicture(const DirEntryRefCountPtr&, SIZE cell) override
    {
        ++asked;
        // Only the width of the offered cell is checked. The bitmap is 80 by 60 whatever the cell
        // is, so picture counts and pixels don't depend on decoding a file.
        EXPECT_EQ(cell.cx, CThumbnailInfoTips::kBox);
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 60);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT all{0, 0, 80, 60};
        HBRUSH red = CreateSolidBrush(RGB(220, 20, 20));
        FillRect(memory, &all, red);
        // The brush was passed to FillRect and never selected into the DC, so it can be deleted at
        // once.
        DeleteObject(red);
        // The bitmap has to leave the memory DC before it is returned: GDI lets a bitmap be
        // selected into one DC at a time, so the caller could not draw from it otherwise.
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return bitmap;
    }
};

// Gives each test an owner window, five files to point tips at and the bounds of the monitor, with
// the light scheme selected so that checks on pixel colours have a known background.
class InfoTips : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        SelectColorScheme(kColorSchemeLight);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
        folder = dir + "/tips";
        std::filesystem::create_directories(folder);
        // Each file holds a single byte and is no real JPEG. Pictures in the tips come from
        // SolidPictures, and tests that pass a null source get none.
        for (const char* name : {"one.jpg", "two.jpg", "three.jpg", "four.jpg", "five.jpg"})
            std::ofstream(folder + "/" + name) << "x";
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // The nearest-monitor flag makes the lookup yield a monitor even if no monitor contains
        // the point (50, 50).
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{50, 50}, MONITOR_DEFAULTTONEAREST), &info));
        monitor = info.rcMonitor;
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        win::test::PumpUntilIdle();
        // One test switches to the test clock. Restoring the real one here, and not at that test's
        // end, also covers a test that stops early at a failed ASSERT.
        win::test::UseRealClock();
        OptionsTest::TearDown();
    }
    DirEntryRefCountPtr Entry(const char* name)
    {
        return dm.GetDirEntry(win32::Utf8ToUtf16(folder + "/" + name).c_str());
    }
    static int Width(const RECT& r) { return r.right - r.left; }
    static int Height(const RECT& r) { return r.bottom - r.top; }

    CWnd owner;
    std::string folder;
    CDataManager dm{u"", 0};
    RECT monitor{};
};

// One tips object is shown again for each case, so kind, size and picture count must follow the
// latest tip and keep nothing from the one before.
TEST_F(InfoTips, groupTipsAreWideByTheirEntriesAndEntryTipsFixed)
{
    SolidPictures pictures;
    CThumbnailInfoTips tips(AfxGetInstanceHandle(), &pictures);
    const POINT anchor{40, 40};
    struct Case
    {
        int entries;
        int width;
        // The widths fit 218 for up to two entries plus 106 for each further one: four give 218 +
        // 2 * 106 = 430, five give 218 + 3 * 106 = 536. The fifth entry widens the tip but brings
        // no picture.
        int pictures;
    } cases[] = {{1, 218, 1}, {2, 218, 2}, {4, 430, 4}, {5, 536, 4}};
    const char* names[] = {"one.jpg", "two.jpg", "three.jpg", "four.jpg", "five.jpg"};
    for (const Case& c : cases)
    {
        CDirRefTable entries;
        for (int i = 0; i < c.entries; ++i)
            entries.Add(Entry(names[i]));
        ASSERT_TRUE(tips.ShowGroupTip(u"Group", u"5 files", entries, anchor, FALSE, FALSE, owner.m_hWnd));
        EXPECT_EQ(tips.GetKind(), CThumbnailInfoTips::kGroupTip);
        EXPECT_EQ(Width(tips.GetTipRect()), c.width) << c.entries << " entries";
        EXPECT_EQ(Height(tips.GetTipRect()), 140);
        EXPECT_EQ(tips.GetPictureCount(), c.pictures);
    }
    // The sum is 11 because every showing asks again, even for entries an earlier tip already had;
    // reusing pictures between tips would break this count.
    EXPECT_EQ(pictures.asked, 1 + 2 + 4 + 4) << "at most four pictures a tip";
    ASSERT_TRUE(tips.ShowEntryTip(u"Importing", Entry("one.jpg"), anchor, FALSE, FALSE, owner.m_hWnd));
    EXPECT_EQ(Width(tips.GetTipRect()), 218);
    // The anchor (40, 40) leaves room below and to the right, so the tip stands at its plain
    // position with no correction for the monitor.
    EXPECT_EQ(tips.GetTipRect().top, anchor.y + CThumbnailInfoTips::kVerticalOffset);
    EXPECT_EQ(tips.GetTipRect().left, anchor.x);
    EXPECT_EQ(tips.GetPictureCount(), 1);
    // A null entry is accepted: the tip still shows, only without a picture.
    ASSERT_TRUE(tips.ShowEntryTip(u"Nothing", DirEntryRefCountPtr(), anchor, FALSE, FALSE, owner.m_hWnd));
    EXPECT_EQ(tips.GetPictureCount(), 0);
}

TEST_F(InfoTips, theTipFlipsAboveAtTheBottomAndMovesInAtTheRight)
{
    // FitToMonitor is called here with a made-up 800 by 600 screen, so the table holds on whatever
    // monitor runs the test.
    const RECT screen{0, 0, 800, 600};
    struct Case
    {
        RECT in;
        POINT anchor;
        RECT out;
        const char* what;
    } cases[] = {
        {{100, 116, 318, 256}, {100, 100}, {100, 116, 318, 256}, "room enough: unchanged"},
        {{100, 566, 318, 706}, {100, 550}, {100, 410, 318, 550}, "off the bottom: above the pointer"},
        {{100, 116, 318, 756}, {100, 100}, {100, 0, 318, 640}, "too tall to flip: up to the top, no further"},
        {{100, 96, 318, 676}, {100, 80}, {100, 20, 318, 600}, "cannot flip: up until the bottom meets"},
        {{700, 116, 918, 256}, {700, 100}, {582, 116, 800, 256}, "off the right: moved in"},
        {{700, 116, 1600, 256}, {700, 100}, {0, 116, 900, 256}, "wider than the screen: at the left edge"},
    };
    // Traced for the second row: the tip is 140 high and its bottom, 706, passes 600, so it ends
    // at the pointer, 550, and starts at 410. In the fourth, 580 high, flipping would start at 80
    // - 580 = -500, so it slides up 76 instead. In the fifth, the right edge passes 800 by 118, so
    // left goes from 700 to 582.
    for (const Case& c : cases)
    {
        const RECT r = CThumbnailInfoTips::FitToMonitor(c.in, c.anchor, screen);
        EXPECT_EQ(r.left, c.out.left) << c.what;
        EXPECT_EQ(r.top, c.out.top) << c.what;
        EXPECT_EQ(r.right, c.out.right) << c.what;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.what;
    }

    // The real window near the monitor's bottom right corner.
    CThumbnailInfoTips tips(AfxGetInstanceHandle(), nullptr);
    // Only 20 pixels remain to either edge, less than a tip needs, so both corrections apply at
    // once.
    const POINT corner{monitor.right - 20, monitor.bottom - 20};
    ASSERT_TRUE(tips.ShowEntryTip(u"Corner", Entry("one.jpg"), corner, FALSE, FALSE, owner.m_hWnd));
    const RECT placed = tips.GetTipRect();
    EXPECT_EQ(placed.bottom, corner.y) << "above the pointer";
    EXPECT_EQ(placed.right, monitor.right) << "inside the right edge";
    RECT window{};
    // Compares the window's actual position with the reported rectangle, which could otherwise be
    // right while the window stood elsewhere.
    GetWindowRect(tips.m_hWnd, &window);
    EXPECT_EQ(window.left, placed.left);
    EXPECT_EQ(window.top, placed.top);
}

TEST_F(InfoTips, textTipsMeasureTheirTextAndNothingToShowShowsNothing)
{
    CThumbnailInfoTips tips(AfxGetInstanceHandle(), nullptr);
    EXPECT_FALSE(tips.ShowTip(u"", Entry("one.jpg"), POINT{30, 30}, FALSE, FALSE, TRUE, FALSE, owner.m_hWnd, nullptr));
    // This call has text, but its third flag is FALSE; the successful calls below pass TRUE there.
    EXPECT_FALSE(tips.ShowTip(u"hidden", Entry("one.jpg"), POINT{30, 30}, FALSE, FALSE, FALSE, FALSE, owner.m_hWnd,
                              nullptr));
    // Must come before the first successful show, since that one creates the window.
    EXPECT_EQ(tips.m_hWnd, nullptr) << "no window for nothing";

    ASSERT_TRUE(tips.ShowTip(u"one.jpg\n1 byte", Entry("one.jpg"), POINT{30, 30}, FALSE, FALSE, TRUE, FALSE,
                             owner.m_hWnd, nullptr));
    EXPECT_EQ(tips.GetKind(), CThumbnailInfoTips::kTextTip);
    EXPECT_TRUE(tips.HasText());
    // A copy kept as the baseline, because later shows change the tip's rectangle. The preview tip
    // below has the same two lines and is measured against it too.
    const RECT text = tips.GetTipRect();
    ASSERT_TRUE(tips.ShowTip(u"one.jpg\n1 byte\nand a much longer third line", Entry("one.jpg"), POINT{30, 30},
                             FALSE, FALSE, TRUE, FALSE, owner.m_hWnd, nullptr));
    EXPECT_GT(Width(tips.GetTipRect()), Width(text)) << "a longer line, a wider tip";
    EXPECT_GT(Height(tips.GetTipRect()), Height(text)) << "a third line, a taller tip";

    // A preview tip without a picture: 40 wider, at least 56 high.
    ASSERT_TRUE(tips.ShowTip(u"one.jpg\n1 byte", Entry("one.jpg"), POINT{30, 30}, FALSE, TRUE, TRUE, FALSE,
                             owner.m_hWnd, nullptr));
    EXPECT_EQ(tips.GetKind(), CThumbnailInfoTips::kPreviewTip);
    EXPECT_EQ(Width(tips.GetTipRect()), Width(text) + 40);
    EXPECT_EQ(Height(tips.GetTipRect()), std::max(Height(text), 56));
}

TEST_F(InfoTips, aTextTipHoldsItsLastLettersInsideTheBody)
{
    // Lines ending in wide letters, drawn dark on the light scheme's pale body
    // and outline: the rightmost dark ink must end inside the body, which stops
    // 4 pixels short of the tip's right edge (the shadow).
    CThumbnailInfoTips tips(AfxGetInstanceHandle(), nullptr);
    for (const char16_t* text : {u"Previous month", u"Next month", u"one.jpg\n1 byte\nWWWWMMMM"})
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(text));
        ASSERT_TRUE(tips.ShowTip(text, Entry("one.jpg"), POINT{30, 30}, FALSE, FALSE, TRUE, FALSE, owner.m_hWnd,
                                 nullptr));
        const win::test::LayeredUpdate update = win::test::LastLayeredUpdate(tips.m_hWnd);
        ASSERT_GT(update.pixels.width, 16);
        // Stays -1 when no dark pixel is found. The upper bound alone would accept that, so the
        // check for 0 or more comes first.
        int rightmost = -1;
        for (int y = 0; y < update.pixels.height; ++y)
            for (int x = 0; x < update.pixels.width; ++x)
            {
                const DWORD p = update.pixels.argb[static_cast<size_t>(y * update.pixels.width + x)];
                const int a = (p >> 24) & 0xFF, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Brightness leaves out the pale body. The alpha test is needed as well, because
                // fully clear pixels are stored as zero and would count as dark.
                if (a > 200 && std::max({r, g, b}) < 100)
                    rightmost = std::max(rightmost, x);
            }
        ASSERT_GE(rightmost, 0) << "the text is drawn";
        // For a tip 100 pixels wide, this and the next check require the last ink column to lie
        // between 80 and 93.
        EXPECT_LE(rightmost, update.pixels.width - 4 - 3) << "its last letter inside the body";
        EXPECT_GE(rightmost, update.pixels.width - 4 - 16) << "the tip no wider than its text and margin";
    }
}

TEST_F(InfoTips, theBalloonIsTranslucentWithClearCornersAndTheSchemesColours)
{
    SolidPictures pictures;
    CThumbnailInfoTips tips(AfxGetInstanceHandle(), &pictures);
    ASSERT_TRUE(tips.ShowEntryTip(u"Importing", Entry("two.jpg"), POINT{30, 30}, FALSE, FALSE, owner.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(tips.m_hWnd));
    EXPECT_EQ(GetWindowLongPtrW(tips.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED, WS_EX_LAYERED);
    const win::test::LayeredUpdate update = win::test::LastLayeredUpdate(tips.m_hWnd);
    ASSERT_EQ(update.count, 1);
    // Saved before the size checks, so a tip of the wrong size still leaves a picture to look at.
    win::test::SavePng(update.pixels, std::string(LUMIO_BINARY_DIR) + "/app-pictures/info-tip-entry.png");
    ASSERT_EQ(update.pixels.width, 218);
    ASSERT_EQ(update.pixels.height, 140);
    // Rows are stored one after another, and the index is not checked against the bounds. The
    // asserted size of 218 by 140 is what keeps the fixed coordinates below inside the buffer.
    auto pixel = [&](int x, int y) { return update.pixels.argb[static_cast<size_t>(y * update.pixels.width + x)]; };
    auto alpha = [&](int x, int y) { return (pixel(x, y) >> 24) & 0xFF; };
    EXPECT_EQ(alpha(217, 0), 0u) << "right of the body, above its shadow: clear";
    EXPECT_EQ(alpha(0, 139), 0u) << "below the body, left of its shadow: clear";
    EXPECT_EQ(alpha(3, 60), 235u) << "the body is translucent";
    // The same alpha as nearer the edge: a shadow drawn beneath the body would raise it above 235.
    EXPECT_EQ(alpha(30, 60), 235u) << "and has no shadow under it";
    EXPECT_GT(alpha(216, 138), 0u) << "the shadow at the bottom right";
    EXPECT_LT(alpha(216, 138), 235u);
    // The picture's red in the middle of its box (premultiplied, opaque there).
    const DWORD middle = pixel(109, 70);
    // At full alpha, premultiplied channels equal the plain colour, so the fill of RGB(220, 20,
    // 20) can be compared directly.
    EXPECT_EQ(alpha(109, 70), 255u);
    EXPECT_GT((middle >> 16) & 0xFF, 200u);
    EXPECT_LT((middle >> 8) & 0xFF, 40u);

    // Hidden by hand; shown again in place; then by its own timer.
    tips.HideTip();
    EXPECT_FALSE(IsWindowVisible(tips.m_hWnd));
    // The test clock is switched on before the show, so that the hide timer started there runs on
    // it.
    win::test::UseTestClock();
    // The first flag is now TRUE, unlike in the earlier shows, and this is what makes the tip hide
    // by itself.
    ASSERT_TRUE(tips.ShowEntryTip(u"Importing", Entry("two.jpg"), POINT{30, 30}, TRUE, FALSE, owner.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(tips.m_hWnd));
    win::test::AdvanceClock(5999);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(tips.m_hWnd)) << "not before 6000 ms";
    // Brings the total to 5999 + 1 = 6000 ms. Pumping after each step lets a due timer message
    // reach the window before its visibility is checked.
    win::test::AdvanceClock(1);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(tips.m_hWnd)) << "auto-hide";
}
} // namespace

} // namespace info_tips_test
