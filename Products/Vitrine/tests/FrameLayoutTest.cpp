// Frame placement on two 1280 x 1024 monitors side by side, the first with a
// panel of 40 pixels at its bottom.

#include "VitrineTestSupport.h"

#include "Products/Vitrine/FrameLayout.h"
#include "Products/Vitrine/PanoplyApp.h"

namespace frame_layout_test {

using namespace vitrinetest;

namespace
{
const RECT kFirstMonitor{0, 0, 1280, 1024};
const RECT kSecondMonitor{1280, 0, 2560, 1024};
const std::vector<RECT> kWork{{0, 0, 1280, 984}, {1280, 0, 2560, 1024}};

RECT At(POINT p, SIZE s)
{
    return RECT{p.x, p.y, p.x + s.cx, p.y + s.cy};
}

std::string Text(POINT p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Where a new frame without a stored position ends: cascaded, kept on the
// monitors and snapped, as its creation does.
POINT Place(const std::vector<RECT>& open, SIZE size)
{
    const POINT at = Cascade(kDefaultTopLeft, size, open);
    const RECT kept = KeepOnMonitors(At(at, size), kWork);
    const auto snapped = SnapToMonitorEdges(kept, kWork);
    return snapped ? *snapped : POINT{kept.left, kept.top};
}
} // namespace

TEST(Layout, frameSizes)
{
    EXPECT_EQ(GetFrameSize(FRAME_SMALL).cx, 213);
    EXPECT_EQ(GetFrameSize(FRAME_SMALL).cy, 159);
    EXPECT_EQ(GetFrameSize(FRAME_MEDIUM).cx, 320);
    EXPECT_EQ(GetFrameSize(FRAME_MEDIUM).cy, 240);
    EXPECT_EQ(GetFrameSize(FRAME_LARGE).cx, 640);
    EXPECT_EQ(GetFrameSize(FRAME_LARGE).cy, 480);
}

TEST(Layout, framesCascadeRowByRowAndSnap)
{
    const SIZE size = GetFrameSize(FRAME_MEDIUM);
    std::vector<RECT> open;
    std::vector<std::string> placed;
    for (int i = 0; i < 4; ++i)
    {
        const POINT p = Place(open, size);
        placed.push_back(Text(p));
        open.push_back(At(p, size));
    }
    // The first snaps from (10, 10) to the corner; the fourth starts a new row
    // at (10, 242) and snaps to the left side.
    EXPECT_EQ(placed, (std::vector<std::string>{"0,0", "322,0", "644,0", "0,242"}));
    // The first run opens at the top right of the first work area.
    EXPECT_EQ(Text(FirstRunPosition(kWork, size)), "925,35");
}

// A new frame never opens over an open one: a place that covers one moves to
// the first free place from the top right leftwards, row by row.
TEST(Layout, aNewFrameTakesAFreePlace)
{
    const SIZE size{320, 240};
    const POINT first = FirstRunPosition(kWork, size); // 925,35
    struct Case
    {
        const char* what;
        POINT at;
        std::vector<RECT> open;
        POINT expected;
    };
    const Case cases[] = {
        {"nothing open: kept", first, {}, first},
        {"free of the open frame: kept", {10, 10}, {At(first, size)}, {10, 10}},
        {"over the first: to its left", first, {At(first, size)}, {first.x - 322, 35}},
        {"over two in a row: left of both", first, {At(first, size), At({first.x - 322, 35}, size)},
         {first.x - 644, 35}},
        {"a row full: the next row",
         first,
         {At(first, size), At({first.x - 322, 35}, size), At({first.x - 644, 35}, size)},
         {first.x, 35 + 242}},
        {"partly over one", {first.x - 100, 100}, {At(first, size)}, {first.x - 322, 35}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const POINT placed = PlaceApart(c.at, size, c.open, kWork);
        EXPECT_EQ(Text(placed), Text(c.expected));
        for (const RECT& open : c.open)
        {
            RECT overlap{};
            const RECT mine = At(placed, size);
            EXPECT_FALSE(IntersectRect(&overlap, &mine, &open)) << Text(open);
        }
    }
    // With the work areas full, the place given stays.
    std::vector<RECT> everywhere;
    for (const RECT& area : kWork)
        everywhere.push_back(area);
    EXPECT_EQ(Text(PlaceApart(first, size, everywhere, kWork)), Text(first));
}

TEST(Layout, snapWithin30PixelsOnly)
{
    const SIZE size = GetFrameSize(FRAME_MEDIUM);
    struct Case
    {
        POINT at;
        const char* expected; // "" for no snap
    } const cases[] = {
        {{25, 500}, "0,500"},
        {{31, 500}, ""},
        {{500, 25}, "500,0"},
        {{500, 31}, ""},
        // The panel: the first work area ends at 984.
        {{500, 984 - 240 - 20}, "500,744"},
        {{1280 - 320 - 10, 500}, "960,500"}, // its right side 10 pixels from the monitor's
        {{25, 984 - 240 - 25}, "0,744"},
        {{1280 + 20, 1024 - 240 - 20}, "1280,784"},
        // Across two monitors nothing snaps.
        {{1100, 500}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Text(c.at));
        const auto snapped = SnapToMonitorEdges(At(c.at, size), kWork);
        EXPECT_EQ(snapped ? Text(*snapped) : std::string(), c.expected);
    }
}

TEST(Layout, keepOnMonitors)
{
    const SIZE size = GetFrameSize(FRAME_MEDIUM);
    struct Case
    {
        POINT at;
        const char* expected;
    } const cases[] = {
        {{100, 100}, "100,100,420,340"},     // on one work area
        {{3000, 100}, "0,0,320,240"},       // a saved position on a vanished monitor
        {{-100, 100}, "0,100,320,340"},     // only the bottom-right corner is on a monitor
        {{2400, 100}, "2240,100,2560,340"}, // only the top-left corner is
        {{1100, 100}, "1100,100,1420,340"}, // across two monitors
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(KeepOnMonitors(At(c.at, size), kWork)), c.expected) << Text(c.at);
}

TEST(Layout, storedPositions)
{
    struct Case
    {
        const char16_t* text;
        const char* expected;
    } const cases[] = {
        {u"322,0", "322,0"}, {u" 7 , -3", "7,-3"}, {u"12px,4", "12,4"},
        {u"nonsense", "10,10"}, {u",5", "10,10"}, {u"", "10,10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(ParseTopLeft(c.text)), c.expected) << N(c.text);
    EXPECT_EQ(FormatTopLeft(POINT{-20, 242}), u"-20,242");
}

TEST(Layout, theTaskbarIsTheWidestStripBesideTheWorkArea)
{
    RECT bar{};
    ASSERT_TRUE(GetTaskbarPosition(kFirstMonitor, kWork[0], &bar));
    EXPECT_EQ(Text(bar), "0,984,1280,1024");
    ASSERT_TRUE(GetTaskbarPosition(kSecondMonitor, RECT{1328, 0, 2560, 1024}, &bar));
    EXPECT_EQ(Text(bar), "1280,0,1328,1024") << "a panel at the left side";
    ASSERT_TRUE(GetTaskbarPosition(kFirstMonitor, RECT{0, 30, 1280, 1000}, &bar));
    EXPECT_EQ(Text(bar), "0,0,1280,30") << "the wider of two strips";
    EXPECT_FALSE(GetTaskbarPosition(kSecondMonitor, kSecondMonitor, &bar));
}

TEST(Layout, onWaylandTheProgramAsksForXWaylandToPlaceItsFrames)
{
    struct Row
    {
        const char* chosen;
        const char* session;
        const char* wayland;
        const char* display;
        std::string platform;
    };
    const Row rows[] = {
        {nullptr, "wayland", "wayland-0", ":0", "xcb"},
        {nullptr, nullptr, "wayland-0", ":1", "xcb"},  // the compositor's socket alone says Wayland
        {"", "wayland", nullptr, ":0", "xcb"},        // an empty choice is none
        {nullptr, "wayland", "wayland-0", nullptr, ""}, // no XWayland: Qt's own choice
        {nullptr, "wayland", "wayland-0", "", ""},
        {nullptr, "x11", nullptr, ":0", ""},           // X11 already gives global positions
        {nullptr, nullptr, nullptr, nullptr, ""},
        {"wayland", "wayland", "wayland-0", ":0", ""}, // the user's choice stays
        {"offscreen", "wayland", "wayland-0", ":0", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CPanoplyApp::ChooseQtPlatform(row.chosen, row.session, row.wayland, row.display), row.platform)
            << (row.chosen ? row.chosen : "-") << " " << (row.session ? row.session : "-") << " "
            << (row.wayland ? row.wayland : "-") << " " << (row.display ? row.display : "-");
}

} // namespace frame_layout_test
