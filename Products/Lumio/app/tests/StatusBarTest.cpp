// The program's status bar: the indicators of the focused file (which show,
// where they stand, what a click on one does), the colour readout, and the
// switches of text updates.
#include "OptionsTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioStatusBar.h"

#include <set>

namespace status_bar_test {

namespace
{
using optionstest::OptionsTest;

// An entry whose queries answer as the test says.
class TestEntry : public IIndicatorEntry
{
public:
    std::set<int> yes; // status queries answering yes
    int rating = 0;
    int orientation = 1;
    INT64 first = 1, second = 2;
    int StatusQuery(int number, int) const override { return yes.count(number) ? 1 : 0; }
    void GetComparedValues(INT64& a, INT64& b) const override { a = first, b = second; }
    int GetRating() const override { return rating; }
    int GetOrientation() const override { return orientation; }
    int OrientationTest() const override { return 1; }
};

constexpr UINT kPanes[] = {0, CLumioStatusBar::kInfoPane, CLumioStatusBar::kTasksPane};
// The records' kinds, in order.
constexpr int kKinds[] = {5, 6, 1, 2, 3, 10, 11, 12, 0, 8, 9};

class StatusBar : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 640, 200, nullptr, nullptr));
        ASSERT_TRUE(image.Create(nullptr, u"image", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 170), &frame, 5));
        bar = std::make_unique<CLumioStatusBar>();
        ASSERT_TRUE(bar->Create(&frame, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0xE801));
        bar->SetIndicators(kPanes, 3);
        bar->SetPaneStyle(0, SBPS_STRETCH);
        bar->SetPaneWidth(1, 300);
        bar->SetPaneWidth(2, 80);
        bar->MoveWindow(0, 170, 640, CBCGPStatusBar::kHeight);
        bar->SetIndicatorHandler([this](int kind, POINT screen) { clicks.push_back({kind, screen}); });
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        bar.reset();
        image.DestroyWindow();
        frame.DestroyWindow();
        win::test::PumpUntilIdle();
        OptionsTest::TearDown();
    }
    // The information pane's content rectangle (inside its border).
    RECT InfoContent() const
    {
        RECT r{};
        bar->GetItemRect(1, &r);
        InflateRect(&r, -2, -1);
        return r;
    }
    std::vector<int> ShownKinds() const
    {
        std::vector<int> kinds;
        for (const auto& record : bar->GetIndicators())
            if (record.shown)
                kinds.push_back(record.kind);
        return kinds;
    }
    CWnd frame;
    CWnd image;
    std::unique_ptr<CLumioStatusBar> bar;
    std::vector<std::pair<int, POINT>> clicks;
};

TEST_F(StatusBar, indicatorsStandFromTheRightByWhichAreShown)
{
    TestEntry entry;
    entry.rating = 3; // record 5; neither query 2 nor 10: record 11
    bar->SetIndicatorEntry(&entry);
    const auto& records = bar->GetIndicators();
    EXPECT_EQ(ShownKinds(), (std::vector<int>{3, 9}));
    EXPECT_EQ(records[10].offset, 16);
    EXPECT_EQ(records[4].offset, 34);

    const struct
    {
        std::set<int> yes;
        int rating;
        std::vector<int> kinds;
    } cases[] = {
        {{1, 2, 3, 9}, 0, {5, 6, 1, 0}},
        {{5}, 5, {2, 3, 9}},
        {{10}, 0, {8}},
        {{2, 10}, 0, {6}},
        {{4, 7, 8}, 1, {2, 3, 11, 12, 9}},
        {{}, 6, {9}},
    };
    for (const auto& c : cases)
    {
        TestEntry e;
        e.yes = c.yes;
        e.rating = c.rating;
        bar->SetIndicatorEntry(&e);
        EXPECT_EQ(ShownKinds(), c.kinds) << c.kinds.size();
        // Offsets grow by 18 from the last shown record to the first.
        int expected = 16;
        for (int i = CLumioStatusBar::kIndicatorCount - 1; i >= 0; --i)
            if (bar->GetIndicators()[static_cast<size_t>(i)].shown)
            {
                EXPECT_EQ(bar->GetIndicators()[static_cast<size_t>(i)].offset, expected) << kKinds[i];
                expected += 18;
            }
    }
    bar->SetIndicatorEntry(nullptr);
    EXPECT_TRUE(ShownKinds().empty());
}

TEST_F(StatusBar, switchedOffFeaturesHideTheirIndicators)
{
    TestEntry entry;
    entry.yes = {2, 4, 7, 8};
    bar->SetIndicatorEntry(&entry);
    EXPECT_EQ(ShownKinds(), (std::vector<int>{6, 2, 11, 12}));
    SetFeatureAvailable(20, 0);
    SetFeatureAvailable(3, 0);
    SetFeatureAvailable(2, 0);
    bar->SetIndicatorEntry(&entry);
    EXPECT_EQ(ShownKinds(), (std::vector<int>{6}));
    entry.yes.insert(5); // the fifth query shows record 4 whatever feature 20 says
    bar->SetIndicatorEntry(&entry);
    EXPECT_EQ(ShownKinds(), (std::vector<int>{6, 2}));
}

TEST_F(StatusBar, indicatorsAreDrawnWhereTheyStandAndAClickNamesTheirKind)
{
    TestEntry entry;
    entry.rating = 3;
    bar->SetIndicatorEntry(&entry);
    bar->RedrawWindow();
    win::test::PumpUntilIdle();
    const win::test::Image picture = win::test::RenderWindow(bar->m_hWnd);
    const RECT info = InfoContent();
    // Left edge, half-way down each 16-pixel picture: its body colour.
    EXPECT_EQ(picture.At(info.right - 16 + 2, info.top + 8), RGB(0xa0, 0xa0, 0xa0)) << "record 11";
    EXPECT_EQ(picture.At(info.right - 34 + 2, info.top + 8), RGB(0xf0, 0xc0, 0x00)) << "the rating";
    EXPECT_NE(picture.At(info.right - 52 + 2, info.top + 8), RGB(0xf0, 0xc0, 0x00)) << "nothing further left";
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    optionstest::RunCommand("mkdir -p '" + dir + "'");
    win::test::SavePng(picture, dir + "/statusbar-indicators.png");

    win::test::Click(win::test::ScreenPoint(bar->m_hWnd, info.right - 8, info.top + 8));
    win::test::Click(win::test::ScreenPoint(bar->m_hWnd, info.right - 26, info.top + 8));
    win::test::Click(win::test::ScreenPoint(bar->m_hWnd, info.right - 60, info.top + 8));
    win::test::PumpUntilIdle();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, 9);
    EXPECT_EQ(clicks[1].first, 3);
    EXPECT_EQ(clicks[0].second.x, win::test::ScreenPoint(bar->m_hWnd, info.right - 8, 0).x);
}

TEST_F(StatusBar, theReadoutShowsDashesAwayFromTheImageWindowAndValuesOverIt)
{
    bar->SetColorReadout(1);
    bar->SetReadoutColor(RGB(10, 20, 30));
    bar->SetImageWindow(image.m_hWnd);
    bar->SetPixelReader([](POINT) { return RGB(200, 100, 50); });

    win::test::MouseMove(win::test::ScreenPoint(bar->m_hWnd, 5, 5));
    bar->RedrawWindow();
    win::test::PumpUntilIdle();
    win::test::RenderWindow(bar->m_hWnd);
    EXPECT_EQ(bar->GetReadoutTexts(),
              (std::vector<CString>{u"Colour: ", u"R:---", u"G:---", u"B:---", u"Screen: ", u"R:---", u"G:---",
                                    u"B:---"}));

    win::test::MouseMove(win::test::ScreenPoint(image.m_hWnd, 100, 50));
    bar->RedrawWindow();
    win::test::PumpUntilIdle();
    const win::test::Image picture = win::test::RenderWindow(bar->m_hWnd);
    EXPECT_EQ(bar->GetReadoutTexts(), (std::vector<CString>{u"Colour: ", u"R:10", u"G:20", u"B:30", u"Screen: ",
                                                            u"R:200", u"G:100", u"B:50"}));
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    optionstest::RunCommand("mkdir -p '" + dir + "'");
    win::test::SavePng(picture, dir + "/statusbar-readout.png");
}

TEST_F(StatusBar, textUpdatesCanBeDroppedAndPanesHaveScreenRectangles)
{
    bar->SetWindowText(u"Ready");
    EXPECT_EQ(bar->GetPaneText(0), CString(u"Ready"));
    bar->SetIgnoreSetText(1);
    bar->SetWindowText(u"Busy");
    EXPECT_EQ(bar->GetPaneText(0), CString(u"Ready"));
    RECT screen{};
    EXPECT_EQ(bar->GetPaneScreenRect(1, &screen), 1);
    const POINT corner = win::test::ScreenPoint(bar->m_hWnd, 0, 0);
    RECT client{};
    bar->GetItemRect(1, &client);
    EXPECT_EQ(screen.left, corner.x + client.left);
    EXPECT_EQ(screen.right - screen.left, 300);
    EXPECT_EQ(bar->GetPaneScreenRect(3, &screen), 0);
}
} // namespace

} // namespace status_bar_test
