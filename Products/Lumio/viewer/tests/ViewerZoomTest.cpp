// The viewer's zoom arithmetic: the steps of zoom in and out through the
// table, the fit of each mode with the auto-shrink and auto-zoom rules and
// its limits, and the size the loader decodes at for each mode.
#include "Products/Lumio/viewer/ViewerZoom.h"

#include <gtest/gtest.h>

namespace viewer_zoom_test
{
using namespace viewer;

// Runs tables of inputs and expected results through ZoomStepPercent, FitFactor and
// DecodeBoundingSize. Zoom goes in as a factor, where 1.0 is 100 %, while the steps and kZoomSteps
// are whole percents, hence the divisions by 100. Each case is traced by its values or its
// description, and the EXPECT checks are non-fatal, so one run reports each failing row. The tests
// share no state and can run in any order.
TEST(AZoomStep, walksTheTableAndStopsAtItsEnds)
{
    struct Case
    {
        double factor;
        bool up;
        int percent;
    };
    // A factor between two entries goes to the nearest entry in the chosen direction: 0.333 gives
    // 30 down and 50 up. Factors outside the table land on its end whichever way is asked, so
    // 0.004 gives 1 and 150.0 gives 10000.
    const Case cases[] = {
        {1.0, true, 150},    {1.0, false, 70},    {99.99, true, 10000}, {100.0, true, 10000},
        {0.01, false, 1},    {0.01, true, 2},     {1.01, true, 150},    {1.01, false, 100},
        {0.004, false, 1},   {0.004, true, 1},    {150.0, false, 10000}, {0.333, false, 30},
        {0.333, true, 50},   {20.0, true, 3000},  {20.0, false, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.factor) + (c.up ? " up" : " down"));
        EXPECT_EQ(ZoomStepPercent(c.factor, c.up), c.percent);
    }
    // Every step of the table leads to its neighbours.
    for (size_t i = 0; i < kZoomSteps.size(); ++i)
    {
        // Dividing by 100 can be inexact in binary, yet the step must still leave the entry it
        // starts from. The min keeps the last entry as its own successor.
        EXPECT_EQ(ZoomStepPercent(kZoomSteps[i] / 100.0, true), kZoomSteps[std::min(i + 1, kZoomSteps.size() - 1)]);
        // The index is unsigned, so i - 1 would wrap at 0; the first entry is its own predecessor.
        EXPECT_EQ(ZoomStepPercent(kZoomSteps[i] / 100.0, false), kZoomSteps[i == 0 ? 0 : i - 1]);
    }
}

TEST(AFit, followsTheModeAndTheShrinkAndEnlargeRules)
{
    struct Case
    {
        const char* what;
        ZoomMode mode;
        SIZE picture, area;
        double present;
        bool shrink, enlarge;
        double expected;
    };
    // For 2000x1000 in 1000x800 the side ratios are 0.5 and 0.8, and the whole fit takes the
    // smaller. For 200x100 they are 5.0 and 8.0: auto-zoom allows 5.0, otherwise the result stops
    // at 1.0 or at a larger present zoom. An empty picture or area gives 0.0, which lies below the
    // 1 % limit and so differs from every real fit.
    const Case cases[] = {
        {"whole: the narrower side decides", ZoomMode::FitWhole, {2000, 1000}, {1000, 800}, 1.0, true, false, 0.5},
        {"width", ZoomMode::FitWidth, {2000, 1000}, {1000, 800}, 1.0, true, false, 0.5},
        {"height", ZoomMode::FitHeight, {2000, 1000}, {1000, 800}, 1.0, true, false, 0.8},
        {"a small picture is not enlarged", ZoomMode::FitWhole, {200, 100}, {1000, 800}, 1.0, true, false, 1.0},
        {"with auto-zoom it is", ZoomMode::FitWhole, {200, 100}, {1000, 800}, 1.0, true, true, 5.0},
        {"nor beyond a present zoom above 100 %", ZoomMode::FitWhole, {200, 100}, {1000, 800}, 3.0, true, false, 3.0},
        {"without auto-shrink a large one keeps 100 %", ZoomMode::FitWhole, {2000, 1000}, {1000, 800}, 1.0, false,
         false, 1.0},
        {"without auto-shrink, a present zoom below 100 %", ZoomMode::FitWhole, {2000, 1000}, {1000, 800}, 0.7, false,
         false, 0.7},
        {"no less than 1 %", ZoomMode::FitWhole, {100000, 100000}, {100, 100}, 1.0, true, false, 0.01},
        {"no more than 10000 %", ZoomMode::FitWhole, {1, 1}, {1000, 1000}, 1.0, true, true, 100.0},
        {"actual size fits nothing", ZoomMode::ActualSize, {2000, 1000}, {1000, 800}, 1.0, true, false, 1.0},
        {"no picture", ZoomMode::FitWhole, {0, 0}, {1000, 800}, 1.0, true, false, 0.0},
        {"no room", ZoomMode::FitWhole, {2000, 1000}, {0, 800}, 1.0, true, false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FitRequest r;
        r.mode = c.mode;
        r.picture = c.picture;
        r.area = c.area;
        r.present = c.present;
        r.autoShrink = c.shrink;
        r.autoZoom = c.enlarge;
        EXPECT_DOUBLE_EQ(FitFactor(r), c.expected);
    }
}

TEST(TheDecodeSize, isTheWindowsWhenFittingAndTheZoomedFullSizeWhenLocked)
{
    struct Case
    {
        const char* what;
        ZoomMode mode;
        bool panLock, userZoomed, magnifier;
        double zoom;
        SIZE expected;
    };
    const SIZE area{1600, 900}, picture{3000, 2000};
    // Fitting returns the area itself, not the 1350x900 the picture would fill in it. Lock
    // multiplies, 3000x2000 at 0.25 giving 750x500, and a user zoom under pan lock may exceed the
    // full size. Actual size is expected as {0, 0}, whereas the magnifier names the picture's own
    // size.
    const Case cases[] = {
        {"fitting: the display area", ZoomMode::FitWhole, false, false, false, 0.3, area},
        {"fitting width", ZoomMode::FitWidth, false, false, false, 0.3, area},
        {"actual size: the full size", ZoomMode::ActualSize, false, false, false, 1.0, {0, 0}},
        {"zoom lock: full size times the zoom", ZoomMode::Lock, false, false, false, 0.25, {750, 500}},
        {"pan lock while the user zoomed", ZoomMode::FitWhole, true, true, false, 2.0, {6000, 4000}},
        {"pan lock while fitting untouched", ZoomMode::FitWhole, true, false, false, 2.0, area},
        {"the magnifier takes every pixel", ZoomMode::FitWhole, false, false, true, 0.3, picture},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DecodeSizeRequest r;
        r.mode = c.mode;
        r.panLock = c.panLock;
        r.userZoomed = c.userZoomed;
        r.magnifier = c.magnifier;
        r.zoom = c.zoom;
        r.area = area;
        r.picture = picture;
        const SIZE box = DecodeBoundingSize(r);
        EXPECT_EQ(box.cx, c.expected.cx);
        EXPECT_EQ(box.cy, c.expected.cy);
    }
}
} // namespace viewer_zoom_test
