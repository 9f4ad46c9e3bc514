/*
 * Tests the edit engine and the parts it works with. The first tests call the caches, histories
 * and render keys directly; the engine tests share a fixture that joins a view, a recording viewer
 * and a maker of test groups. A typical engine test changes the group or the engine, moves the
 * test clock so that the engine's timers fire, and then reads what the group rendered and what the
 * viewer received. The later tests cover develop mode, the exchange of settings and the crop
 * functions. Makers, sinks and presenters are set on the engine's class, not on one engine, so a
 * test that installs one has to take it out again before its captured locals go.
 */
#include "Products/Lumio/edit/engine/DevelopPage.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/engine/DevelopUndoManager.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/EditUndoHistory.h"
#include "Products/Lumio/edit/engine/RenderKey.h"
#include "Products/Lumio/edit/engine/ScaledImageCache.h"

#include "Common/imaging/CropRegion.h"
#include "Common/imaging/Paste.h"
#include "Products/Lumio/edit/ui/FullScreenPreview.h"
#include "Platform/icm/Icm.h"
#include "Common/imaging/GdiInterchange.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/effects/MaskBlur.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/MessageBox.h"

#include <atomic>
#include <cmath>
#include <optional>
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "EditEngineSupport.h"
#include "EditTestSupport.h"

namespace edit_engine_test {
namespace
{
using namespace edittest;

CDIBPtr Filled(int w, int h, int bits, BYTE value)
{
    // Held until the function returns, so the factory stays available while the picture is made
    // and filled.
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(w, h, bits, 0, nullptr, nullptr, FALSE);
    // Fills the whole buffer including the padding at the row ends. SameBytes compares that
    // padding too, so leaving it unset could make two equal pictures differ.
    std::memset(p->GetBits(), value, p->GetImageSize());
    return p;
}

bool SameBytes(const CDIBPtr& a, const CDIBPtr& b)
{
    // Two null pictures do not count as equal, so a test cannot pass because both sides failed.
    // Size and depth come before memcmp, which also keeps it from reading past the end of the
    // smaller buffer.
    return !a.IsNull() && !b.IsNull() && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->GetBitCount() == b->GetBitCount() && a->GetImageSize() == b->GetImageSize() &&
           std::memcmp(a->GetBits(), b->GetBits(), a->GetImageSize()) == 0;
}

// ---- the caches -----------------------------------------------------------------------------------

TEST(TheScaledImageCache, keepsTheTwoMostRecentlyUsedSizes)
{
    // The second argument limits the cache to two entries. The order, newest first, goes from 32
    // and 16 after the first two requests through the repeated request for 32 to 8 and 32 at the
    // end.
    const CDIBPtr source = Filled(64, 48, 24, 90);
    CCachedScaledImageFactory cache(source, 2);
    cache.highQuality = true;
    const CDIBPtr s1 = cache.GetScaledImage(32, 24, TRUE);
    cache.GetScaledImage(16, 12, TRUE);
    EXPECT_TRUE(cache.GetScaledImage(32, 24, TRUE) == s1); // S1 again: kept, moved in front
    cache.GetScaledImage(8, 6, TRUE);                      // S3 drops S2, the least recently used
    ASSERT_EQ(cache.GetEntries().size(), 2u);
    // The front entry is the most recently used one, so the order checked here also tells which
    // size would be dropped next.
    EXPECT_EQ(cache.GetEntries()[0].width, 8);
    EXPECT_EQ(cache.GetEntries()[1].width, 32);
    EXPECT_TRUE(cache.GetScaledImage(32, 24, TRUE) == s1);
}

TEST(TheScaledImageCache, givesAReducedCopyOnlyWhereReducedIsAllowed)
{
    CDIBFactoryLock factory;
    // A 64-bit picture, deeper than the 24 bits of a reduced copy, so the depth of a result shows
    // which kind the cache returned.
    CDIBPtr deep = factory->GetDIB(40, 30, 64, 0, nullptr, nullptr, FALSE);
    std::memset(deep->GetBits(), 0x70, deep->GetImageSize());
    CCachedScaledImageFactory cache(deep, 2);
    const CDIBPtr reduced = cache.GetScaledImage(20, 15, TRUE);
    ASSERT_FALSE(reduced.IsNull());
    EXPECT_EQ(reduced->GetBitCount(), 24);
    EXPECT_TRUE(cache.GetEntries()[0].reduced);
    // The same size is asked for twice and only the last argument differs. Serving the 24-bit copy
    // here would quietly lose depth for a caller that needs all of it.
    const CDIBPtr full = cache.GetScaledImage(20, 15, FALSE); // the reduced one does not serve this
    ASSERT_FALSE(full.IsNull());
    EXPECT_EQ(full->GetBitCount(), 64);
    EXPECT_TRUE(cache.GetScaledImage(20, 15, TRUE) == full); // a full-depth entry serves both
}

TEST(TheScaledImageCache, keepsNoFailedPicture)
{
    CCachedScaledImageFactory cache(Filled(10, 10, 24, 1), 2);
    // A width of 0 cannot be scaled to, so the request fails. Keeping an entry for it would use up
    // one of the two places.
    EXPECT_TRUE(cache.GetScaledImage(0, 5, TRUE).IsNull());
    EXPECT_TRUE(cache.GetEntries().empty()); // the size is tried again, not answered from an empty entry
    EXPECT_FALSE(cache.GetScaledImage(5, 5, TRUE).IsNull());
}

TEST(TheDraftLevel, followsTheSquareRootOfTheLastPassAgainstThirtyMilliseconds)
{
    // One row is a single pass: the level it ran at, its time in milliseconds, whether it was
    // cancelled, and the level that must follow.
    struct Case
    {
        int startLevel, elapsed;
        BOOL cancelled;
        int expected;
    };
    // 480 ms is 16 times 30, whose root is 4, yet the limit itself still gives 3 and only 481 ms
    // gives 4. A cancelled pass at level 3 moves to 4 after 31 ms but stays after 30. A time of 0
    // leaves level 4 alone, and 10 is the highest level, even after 3500 ms.
    const Case cases[] = {
        {1, 3500, FALSE, 10}, {1, 100, FALSE, 1}, {1, 250, FALSE, 2}, {1, 300, FALSE, 3},
        {10, 50, TRUE, 10},   {1, 480, FALSE, 3}, {1, 481, FALSE, 4}, {2, 120, FALSE, 2},
        {3, 31, TRUE, 4},     {3, 30, TRUE, 3},   {4, 0, FALSE, 4},   {10, 3000, TRUE, 10},
    };
    for (const Case& c : cases)
    {
        // Fresh statistics for each row, so that no row depends on the pass before it.
        DraftLevelStats stats;
        stats.level = c.startLevel;
        // The 1 and 2 are the zoom of the pass as a fraction. The statistics remember it, which is
        // why 1/2 is no change afterwards and 1/1 is one.
        stats.Update(c.elapsed, 1, 2, c.cancelled);
        EXPECT_EQ(stats.GetLevel(), c.expected) << c.elapsed << " ms from level " << c.startLevel;
        EXPECT_FALSE(stats.ZoomChanged(1, 2));
        EXPECT_TRUE(stats.ZoomChanged(1, 1));
    }
}

TEST(ThePatchHistory, restoresEveryStepInReverseOrder)
{
    CDIBPtr picture = Filled(20, 10, 24, 10);
    const CDIBPtr original = picture;
    EditUndoHistory history;
    // Holds the picture before the first stroke and after each one, so states[i] is what i strokes
    // must look like.
    std::vector<CDIBPtr> states{picture};
    // Right and bottom are exclusive: the first stroke covers 10 by 6 pixels. Because the strokes
    // overlap, putting patches back in the wrong order would leave wrong pixels in the shared
    // areas.
    const RECT strokes[] = {{2, 2, 12, 8}, {8, 0, 18, 6}, {0, 5, 20, 10}}; // overlapping rectangles
    BYTE value = 50;
    for (const RECT& r : strokes)
    {
        // The step is pushed while the picture is still unpainted, since the history has to keep
        // the pixels the stroke is about to cover.
        history.Push(picture, &r);
        CDIBFactoryLock factory;
        // Painting goes into a duplicate because the previous picture is also held in states;
        // painting in place would change the expected state as well.
        CDIBPtr next = factory->DuplicateDIB(picture);
        for (int y = r.top; y < r.bottom; ++y)
            std::memset(next->GetScanLine(next->GetHeight() - 1 - y) + r.left * 3, value, size_t(r.right - r.left) * 3);
        // Gives 50, 110 and 170, so each stroke can be told from the others and from the
        // background of 10.
        value = BYTE(value + 60);
        picture = next;
        states.push_back(picture);
    }
    EXPECT_EQ(history.GetUndoCount(), 3);
    for (int i = 2; i >= 0; --i)
    {
        // Each result is the input of the next step. The history holds patches rather than whole
        // pictures, so a step only fits the picture it was made for.
        picture = history.Undo(picture);
        EXPECT_TRUE(SameBytes(picture, states[size_t(i)])) << "undo to " << i;
    }
    EXPECT_TRUE(SameBytes(picture, original));
    EXPECT_EQ(history.GetRedoCount(), 3);
    for (int i = 1; i <= 3; ++i)
    {
        picture = history.Redo(picture);
        EXPECT_TRUE(SameBytes(picture, states[size_t(i)])) << "redo to " << i;
    }
    // Push, Push, Undo, Push: the redo step is gone.
    picture = history.Undo(picture);
    // One step has just been undone, so there is something to redo until this push discards it.
    history.Push(picture, &strokes[0]);
    EXPECT_EQ(history.GetRedoCount(), 0);
}

// ---- the develop history --------------------------------------------------------------------------

CDevelopParams Exposure(double stops)
{
    // All other settings keep their defaults, so two of these sets differ in the exposure alone.
    CDevelopParams p;
    p.exposureExposure = stops;
    return p;
}

TEST(TheDevelopHistory, mergesChangesOfOneControlAndDropsTheRedoPart)
{
    CDevelopUndoManager history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    const CDevelopParams p1 = Exposure(0), p2 = Exposure(0.5), p3 = Exposure(1.0), p4 = Exposure(1.5);
    // Reset leaves p1 as the only snapshot. That is the starting point and not a change, so there
    // is still nothing to undo.
    history.Reset(p1);
    EXPECT_FALSE(history.CanUndo());
    history.RecordChange(p2, u"L1");
    history.RecordChange(p3, u"L1"); // the same control: one entry holding P3
    // Two snapshots, p1 and p3: the second change replaced p2 instead of adding a third entry. One
    // undo therefore goes straight back to p1.
    EXPECT_EQ(history.GetCount(), 2);
    EXPECT_EQ(history.GetPosition(), 1);
    // GetUndoText replaces this text. The failing GetRedoText then has to leave the undo text in
    // place, which the second search for the label shows.
    std::u16string text = u"untouched";
    EXPECT_TRUE(history.GetUndoText(text));
    EXPECT_NE(text.find(u"L1"), std::u16string::npos);
    EXPECT_FALSE(history.GetRedoText(text)); // at the last snapshot: fails, text stays
    EXPECT_NE(text.find(u"L1"), std::u16string::npos);
    CDevelopParams back;
    ASSERT_TRUE(history.Undo(back));
    EXPECT_TRUE(back.IsSameDevelop(p1));

    struct Case
    {
        const char16_t* fourthLabel;
        int count;
    };
    // After the undo the position is on p2, labelled L1, with p3 behind it. A fourth change
    // labelled L2 drops p3 and is appended, giving three snapshots; labelled L1 it merges into p2
    // and gives two.
    for (const Case c : {Case{u"L2", 3}, Case{u"L1", 2}})
    {
        history.Reset(p1);
        history.RecordChange(p2, u"L1");
        history.RecordChange(p3, u"L2");
        history.Undo(back);
        history.RecordChange(p4, c.fourthLabel); // P3 dropped first; then appended or merged into P2
        // The two-character label is narrowed to a plain string so that a failure message can
        // print it.
        EXPECT_EQ(history.GetCount(), c.count) << std::string(c.fourthLabel, c.fourthLabel + 2);
        EXPECT_FALSE(history.CanRedo());
        EXPECT_TRUE(history.GetSnapshot(history.GetCount() - 1)->params.IsSameDevelop(p4));
    }

    // An equal set is not recorded, whatever its kind; kind 1 after a preset of the same label is new.
    history.Reset(p1);
    // The count runs 1 after the reset, 2 with the preset, still 2 after pasting the equal set,
    // and 3 with the change. The preset's label is the same L1, but merging needs the same kind of
    // entry as well.
    history.RecordPreset(p2, u"L1");
    history.RecordPaste(p2);
    EXPECT_EQ(history.GetCount(), 2);
    history.RecordChange(p3, u"L1");
    EXPECT_EQ(history.GetCount(), 3);
    // Kind 7 overwrites the current snapshot.
    history.Record(p4, CDevelopUndoManager::kKindOverwrite, u"");
    EXPECT_EQ(history.GetCount(), 3);
    EXPECT_TRUE(history.GetSnapshot(2)->params.IsSameDevelop(p4));
}

TEST(TheDevelopHistory, carriesTheAsShotValuesIntoStoredSnapshots)
{
    // One set follows the camera's white balance, one was adjusted by hand, and the third brings
    // the values read from the picture later.
    CDevelopParams asShot, manual, shot;
    asShot.whiteBalanceAsShot = 1;
    asShot.whiteBalanceTemperature = 5000;
    manual.whiteBalanceAsShot = 0;
    manual.whiteBalanceTemperature = 4000;
    manual.exposureExposure = 1;
    shot.whiteBalanceTemperature = 6500;
    shot.whiteBalanceTint = 7;
    CDevelopUndoManager history;
    history.Reset(asShot);
    history.RecordChange(manual, u"Temperature");
    history.UpdateAsShotValues(shot);
    // Only the first snapshot has the as-shot flag, so it takes 6500 and 7. The manual one keeps
    // 4000, since overwriting it would destroy the user's own choice. The position in the history
    // does not move.
    EXPECT_EQ(history.GetSnapshot(0)->params.whiteBalanceTemperature, 6500);
    EXPECT_EQ(history.GetSnapshot(0)->params.whiteBalanceTint, 7);
    EXPECT_EQ(history.GetSnapshot(1)->params.whiteBalanceTemperature, 4000);
    EXPECT_EQ(history.GetPosition(), 1);
}

// ---- render keys ----------------------------------------------------------------------------------

TEST(TheRenderKey, rendersOnlyWhatCouldLookDifferent)
{
    // The stored key describes the last render, the remaining fields are the new request, and
    // expected says whether that request needs a render.
    struct Case
    {
        const char* what;
        RenderKey stored;
        std::u16string params;
        BOOL clip, scale;
        double zoom;
        RECT rect;
        BOOL expected;
    };
    // The parameters stored are "a" in every key, so a row that asks for "a" differs from its key
    // only in the view or the flags.
    auto key = [](BOOL clip, BOOL scale, double zoom, RECT r, BOOL whole, BOOL cropped) {
        RenderKey k;
        k.Store(u"a", clip, scale, zoom, r, whole, cropped);
        return k;
    };
    // The second rectangle lies wholly within the first. The third starts inside it but reaches to
    // x = 600, past its right edge at 400, so a part of it was not rendered.
    const RECT r{100, 100, 400, 300}, inside{150, 120, 350, 280}, moved{300, 100, 600, 300};
    // The rows separate what a finished render still covers. A whole-picture render serves even
    // the moved view at another zoom, while a partial one serves only a view inside its rectangle.
    // With clipping off, zooming out from 1.0 to 0.5 needs nothing new, but zooming in from 0.5 to
    // 0.75 does, because the finer pixels were never computed.
    const Case cases[] = {
        {"never rendered", RenderKey(), u"a", TRUE, TRUE, 1.0, r, TRUE},
        {"the same request", key(TRUE, FALSE, 1.0, r, FALSE, FALSE), u"a", TRUE, FALSE, 1.0, r, FALSE},
        {"one character of the parameters", key(TRUE, FALSE, 1.0, r, FALSE, FALSE), u"b", TRUE, FALSE, 1.0, r, TRUE},
        {"another clip flag", key(TRUE, FALSE, 1.0, r, FALSE, FALSE), u"a", FALSE, FALSE, 1.0, r, TRUE},
        {"a whole-picture render serves any view", key(TRUE, TRUE, 0.5, r, TRUE, FALSE), u"a", TRUE, TRUE, 2.0, moved, FALSE},
        {"zoom in after a cropped 50 %", key(TRUE, TRUE, 0.5, r, FALSE, TRUE), u"a", TRUE, TRUE, 1.0, r, TRUE},
        {"zoom out from 200 % to 150 %", key(TRUE, FALSE, 2.0, r, FALSE, FALSE), u"a", TRUE, FALSE, 1.5, r, TRUE},
        {"scroll inside with scaled copies", key(TRUE, TRUE, 1.0, r, FALSE, FALSE), u"a", TRUE, TRUE, 1.0, inside, FALSE},
        {"scroll outside the rendered part", key(TRUE, FALSE, 1.0, r, FALSE, FALSE), u"a", TRUE, FALSE, 1.0, moved, TRUE},
        {"zoom in from 50 % without clipping", key(FALSE, FALSE, 0.5, r, FALSE, FALSE), u"a", FALSE, FALSE, 0.75, r, TRUE},
        {"zoom out without clipping", key(FALSE, FALSE, 1.0, r, FALSE, FALSE), u"a", FALSE, FALSE, 0.5, moved, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stored.NeedsRender(c.params, c.clip, c.scale, c.zoom, c.rect), c.expected) << c.what;
    MaskSettings mask;
    EXPECT_FALSE(mask.HasBlend());
    // An opacity below 100 makes the result a blend with the source. It also differs from the
    // committed settings until Commit takes it over as the new reference.
    mask.current.opacity = 50;
    EXPECT_TRUE(mask.HasBlend());
    EXPECT_TRUE(mask.HasChanged());
    mask.Commit();
    EXPECT_FALSE(mask.HasChanged());
}

// ---- the engine -----------------------------------------------------------------------------------

class TheEditEngine : public EditUiTest
{
protected:
    // The order matters: the base sets up the window and folder used here, the view needs that
    // window as its parent, and the engine needs both the view and the viewer. The viewer gets the
    // photo as its original so that it has a current picture before anything is applied.
    void SetUp() override
    {
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, 100));
        photo = LoadWithConvert(kLensInfo, folder, "-resize 320x240!");
        ASSERT_FALSE(photo.IsNull());
        viewer.original = photo;
        ASSERT_TRUE(engine.Init({.host = &viewer, .view = &view}));
        engine.SetSource(photo, CDIBPtr());
        // The maker runs each time the engine opens this group and copies the next... fields into
        // the new one, so these must be set before opening. The fixture keeps a plain pointer to
        // the newest group and does not delete it.
        CEditMgr::SetGroupMaker(u"EXPOSURE", [this](const FilterGroupArguments&) -> IFilterBase* {
            auto* made = new CTestGroup();
            made->infoFlags = nextInfo;
            made->renderFlags = nextRender;
            made->geometric = nextGeometric;
            group = made;
            return made;
        });
        // From here time stands still unless a test moves it, so the timers fire at exact,
        // repeatable moments. The pump then clears whatever the setup has posted.
        win::test::UseTestClock();
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The engine is closed while the view and the viewer it points to still exist. The maker
        // holds this fixture's address and has to go before the fixture does.
        engine.Close(false);
        CEditMgr::SetGroupMaker(u"EXPOSURE", nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        view.DestroyWindow();
        EditUiTest::TearDown();
    }
    // The render flags are 0 by default here, unlike the 7 of a bare test group. A test that needs
    // a two-pass, geometric or preview-less group passes the flag itself.
    void Open(UINT info = 6, UINT render = 0)
    {
        nextInfo = info;
        nextRender = render;
        engine.ShowFilterGroup(u"EXPOSURE", -1, 0, FALSE);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(engine.GetActiveFilter(), group);
    }
    // The test clock moves by `ms` and the timers due run.
    void Wait(int ms)
    {
        // One millisecond at a time, so that a timer fires at its own moment and one restarted on
        // the way counts from there. A single jump would merge those moments. A slow render moves
        // the clock further on its own.
        for (int i = 0; i < ms; ++i)
        {
            win::test::AdvanceClock(1);
            win::test::PumpUntilIdle();
        }
    }
    CDIBPtr Mask(const RECT& r) const
    {
        // 255 inside the rectangle and 0 outside. The rectangle counts rows from the top, hence
        // the reversed scan line, and one byte is one pixel in this 8-bit picture.
        CDIBPtr mask = Filled(photo->GetWidth(), photo->GetHeight(), 8, 0);
        for (int y = r.top; y < r.bottom; ++y)
            std::memset(mask->GetScanLine(mask->GetHeight() - 1 - y) + r.left, 255, size_t(r.right - r.left));
        return mask;
    }

    // Members are destroyed in reverse order, so the engine goes before the viewer and the view it
    // was given pointers to.
    CEditDIBView view;
    CRecordingHost viewer;
    CEditMgr engine;
    CDIBPtr photo;
    CTestGroup* group = nullptr;
    UINT nextInfo = 6, nextRender = 0;
    bool nextGeometric = false;
};

TEST_F(TheEditEngine, rendersOneBurstOfChangesOnceWithTheLastValue)
{
    Open();
    // The changes come at 0, 6, 12, 18 and 24 ms. When the loop ends at 30 ms only 6 ms have
    // passed since the last one, so the timer is still waiting; ten more milliseconds let it fire
    // once, with the value 5.
    for (int v = 1; v <= 5; ++v)
    {
        group->value = v;
        engine.RefreshPreview(FALSE);
        Wait(6); // less than the 10 ms of timer 1: each change restarts it
    }
    EXPECT_TRUE(group->renders.empty());
    Wait(10);
    ASSERT_EQ(group->renders.size(), 1u);
    EXPECT_EQ(group->renders[0].value, 5);
    EXPECT_EQ(group->renders[0].isPreview, 1);
    EXPECT_TRUE(view.HasImage());
    // The same request again renders nothing (its render key holds it).
    engine.RefreshPreview(FALSE);
    Wait(20);
    EXPECT_EQ(group->renders.size(), 1u);
}

TEST_F(TheEditEngine, cancelsARunningRenderForANewerChange)
{
    Open(6, kRenderTwoPass);
    group->value = 1;
    group->slowSteps = 6; // 240 ms of the test clock: past the 150 ms grace it pumps
    // Step 4 is reached at 200 ms, after the grace time. The test on the value keeps the hook from
    // asking again in the second render, which would otherwise be cancelled in the same way.
    group->duringRender = [this](int step) {
        if (step == 4 && group->value == 1)
        {
            group->value = 2;
            engine.RefreshPreview(FALSE); // a newer change arrives during the render
        }
    };
    engine.RefreshPreview(FALSE);
    Wait(400);
    // A lower bound, because the two-pass flag allows more than one render for a request. What
    // counts is that the first render had the old value and the last one the new value.
    ASSERT_GE(group->renders.size(), 2u);
    EXPECT_EQ(group->renders.front().value, 1);
    EXPECT_EQ(group->renders.back().value, 2);
    EXPECT_FALSE(engine.IsRendering());
}

TEST_F(TheEditEngine, neverPreviewsAGroupWithoutLivePreview)
{
    Open(6, kRenderNoPreview);
    engine.RefreshPreview(FALSE);
    Wait(50);
    // Both checks are needed: the group was not asked to render, and the view was not given a
    // picture from elsewhere either.
    EXPECT_TRUE(group->renders.empty());
    EXPECT_FALSE(view.HasImage());
}

TEST_F(TheEditEngine, appliesAfterTheRenderThatWasRunning)
{
    Open(6, kRenderTwoPass);
    group->value = 3;
    group->slowSteps = 6;
    // Lets Apply be pressed only once, though the hook also runs in later renders, including the
    // one that the apply makes itself.
    bool pressed = false;
    group->duringRender = [&](int step) {
        if (step == 4 && !pressed)
        {
            pressed = true;
            engine.RequestApply(); // Apply during the render
        }
    };
    engine.RefreshPreview(FALSE);
    // Long enough for the running render, the deferred apply and the apply's own render, each slow
    // one taking 240 ms of the same clock.
    Wait(600);
    ASSERT_TRUE(pressed);
    ASSERT_EQ(viewer.depth, 1); // applied once, after the render returned
    EXPECT_EQ(engine.GetActiveFilter(), nullptr);
    bool sawApply = false;
    for (size_t i = 0; i < viewer.history.size(); ++i)
        sawApply = true;
    EXPECT_TRUE(sawApply);
    // The expected picture is made directly from the whole photo, so this also shows that the
    // full-size result was committed and not a preview.
    EXPECT_TRUE(SameBytes(viewer.Current(), RunLevels(photo, 3, nullptr, nullptr)));
}

TEST_F(TheEditEngine, appliesOnRequestAFilterThatReportsProgress)
{
    // OK with no render running: the apply's own render reports progress and is not cancelled.
    Open();
    group->value = 4;
    // Three reports of 40 ms each. The apply was requested through a timer, and that request must
    // not be taken for a newer command that stops its own render.
    group->slowSteps = 3;
    engine.RequestApply();
    Wait(200);
    ASSERT_EQ(viewer.depth, 1) << "applied";
    EXPECT_EQ(engine.GetActiveFilter(), nullptr) << "and the group left";
    EXPECT_TRUE(SameBytes(viewer.Current(), RunLevels(photo, 4, nullptr, nullptr)));
}

TEST_F(TheEditEngine, holdsDeferredCommandsBackUntilTheRenderEnds)
{
    Open();
    // The delay is 25 ms. The first request would fire at 25, but the second at 10 ms moves that
    // to 35: after Wait(24) the clock is at 34 and nothing has happened, and one more millisecond
    // brings the single step.
    engine.RequestShowNext();
    Wait(10);
    engine.RequestShowNext(); // 10 ms later: the timer starts again
    Wait(24);
    EXPECT_EQ(viewer.nextPictures, 0);
    Wait(1);
    EXPECT_EQ(viewer.nextPictures, 1);
    Wait(100);
    EXPECT_EQ(viewer.nextPictures, 1);
}

TEST_F(TheEditEngine, letsTheOuterLoopSeeAQuitMetInARender)
{
    Open(6, kRenderTwoPass);
    group->slowSteps = 6;
    // The quit is posted while the render pumps messages, so the render is the first to meet it.
    // It has to pass it on with its exit code, or the program would not end.
    group->duringRender = [](int step) {
        if (step == 4)
            PostQuitMessage(7);
    };
    engine.RefreshPreview(FALSE);
    MSG msg{};
    bool quit = false;
    // A loop of its own, because the test must see WM_QUIT itself. Up to 400 turns of 1 ms start
    // the render and give the quit time to come out; the render adds its own 240 ms.
    for (int i = 0; i < 400 && !quit; ++i)
    {
        win::test::AdvanceClock(1);
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // WM_QUIT belongs to no window and is therefore not dispatched. The loop stops at it
            // with msg unchanged, so the exit code 7 can be read from wParam below.
            if (msg.message == WM_QUIT)
                quit = true;
            else
                DispatchMessageW(&msg);
        }
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(engine.IsRendering());
}

TEST_F(TheEditEngine, refusesGroupNamesOutsideItsTableWithAWarning)
{
    int boxes = 0;
    // Stands in for the box, so no dialog waits for a user, and counts the calls so that one
    // refusal gives exactly one warning.
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        ++boxes;
        EXPECT_NE(box.type & MB_ICONWARNING, 0u);
        return IDOK;
    });
    engine.ShowFilterGroup(u"color", -1, 0, FALSE); // lower case is no group name
    EXPECT_EQ(engine.GetActiveFilter(), nullptr);
    EXPECT_EQ(boxes, 1);
    // The index is a position in the engine's table, so inserting a name before this one changes
    // it. An unknown name is refused when a maker is set, too.
    EXPECT_EQ(CEditMgr::GroupIndexInTable(u"DEVELOP"), 23);
    EXPECT_FALSE(CEditMgr::SetGroupMaker(u"NOT_A_GROUP", nullptr));
}

TEST_F(TheEditEngine, answersThePreviewSizeWithMulDivRounding)
{
    // Odd sides make the halves end in .5: 1001 / 2 is 500.5 and becomes 501, and 601 / 2 is 300.5
    // and becomes 301. Plain integer division would give 500 and 300.
    CDIBPtr odd = Filled(1001, 601, 24, 5);
    engine.SetSource(odd, CDIBPtr());
    view.SetZoom(1, 2, false);
    SIZE size{};
    engine.GetPreviewSize(&size);
    EXPECT_EQ(size.cx, 501);
    EXPECT_EQ(size.cy, 301);
    // At 200 % the preview stays at the size of the source rather than 2002 by 1202, since
    // enlarging adds no detail to compute.
    view.SetZoom(2, 1, false);
    engine.GetPreviewSize(&size);
    EXPECT_EQ(size.cx, 1001);
    EXPECT_EQ(size.cy, 601);
    CDIBPtr thumb;
    // The longer side is reduced to 250 and the other follows: 100 * 250 / 300 is 83.3, so 83.
    engine.SetSource(Filled(300, 100, 24, 5), CDIBPtr());
    engine.GetThumbnail(&thumb);
    EXPECT_EQ(thumb->GetWidth(), 250);
    EXPECT_EQ(thumb->GetHeight(), 83);
}

// ---- apply ----------------------------------------------------------------------------------------

TEST_F(TheEditEngine, appliesThroughTheSelectionAsAPasteOfTheGroupsOwnRender)
{
    // Selection says whether the source comes with a mask, useSelection whether the engine may use
    // it. The two are separate, as a mask can be present but switched off.
    struct Case
    {
        const char* what;
        bool selection;
        int useSelection, opacity, feather, blend;
        bool geometric;
    };
    // The rows cover each way to the blend: no mask at all, a mask ignored with and without
    // opacity, a softened mask, a blend mode other than 0, and a mask that has to be turned along
    // with the picture.
    const Case cases[] = {
        {"no selection at opacity 50", false, 1, 50, 0, 0, false},
        {"a selection, use selection off", true, 0, 100, 0, 0, false},
        {"a selection, use selection off, opacity 70", true, 0, 70, 0, 0, false},
        {"a feathered selection", true, 1, 100, 6, 0, false},
        {"a selection in blend mode 3", true, 1, 80, 0, 3, false},
        {"a geometric group with a selection", true, 1, 100, 0, 0, true},
    };
    const RECT box{40, 30, 200, 150};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A window of its own receives the new selection, which the engine sends as a message to
        // the owner set below.
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        engine.SetSelectionOwner(&owner);
        engine.SetSource(photo, c.selection ? Mask(box) : CDIBPtr());
        nextGeometric = c.geometric;
        // The source and its mask are set before the group opens, and nextGeometric has to be set
        // by now because the maker reads it on opening.
        Open(6, c.geometric ? kRenderGeometric : 0);
        group->value = 4;
        engine.SetUseSelection(c.useSelection);
        engine.SetOpacity(c.opacity);
        engine.SetFeatherRadius(c.feather);
        engine.SetBlendMode(c.blend);
        engine.ApplyFilter(FALSE);

        // The same filter run directly, pasted through the same mask with the same blend.
        const CDIBPtr direct = c.geometric ? Mirrored(photo) : RunLevels(photo, 4, nullptr, nullptr);
        // Without a selection the blend still needs a mask, so 255 everywhere stands for the whole
        // picture. At opacity 50 that makes an even mix of source and result.
        CDIBPtr through = c.selection ? Mask(box) : Filled(photo->GetWidth(), photo->GetHeight(), 8, 255);
        if (c.geometric)
            through = Mirrored(through);
        // The mask is chosen in three steps whose order matters: turn it with the picture, replace
        // it by a full one if the selection is off, and only then feather what is left.
        if (!c.useSelection)
            through = Filled(photo->GetWidth(), photo->GetHeight(), 8, 255);
        if (c.feather)
        {
            CMaskBlurParams feather;
            feather.radius = c.feather;
            through = CMaskBlur().Run(through, feather);
        }
        // The photo is the ground and the filtered picture is pasted over it through the mask. The
        // engine must match this byte for byte, so any difference in rounding or order would show.
        const CDIBPtr expected =
            IP_PasteDIBCopy(photo, CDIBPtr(), direct, through, PasteParams{.mode = c.blend, .opacity = c.opacity},
                            nullptr, nullptr);
        EXPECT_TRUE(SameBytes(viewer.Current(), expected));
        EXPECT_TRUE(SameBytes(engine.GetSource(), expected));
        if (c.geometric)
        {
            // The selection turned with the picture and went to its owner.
            MSG msg{};
            // Takes only the selection message out of the queue and does not wait, so a selection
            // that was not sent fails here instead of hanging the test.
            ASSERT_TRUE(PeekMessageW(&msg, owner.m_hWnd, kLayerViewNewSelection, kLayerViewNewSelection, PM_REMOVE));
            // The message carries a heap object in wParam and its ownership with it, so the
            // receiver has to delete it, as happens below.
            auto* turned = reinterpret_cast<CSelectionMask*>(msg.wParam);
            EXPECT_TRUE(SameBytes(turned->GetMask(), Mirrored(Mask(box))));
            delete turned;
        }
        else if (!c.selection)
            EXPECT_TRUE(engine.GetSelectionMask().IsNull()); // the full mask of the blend went again
        // The engine serves all rows, so what this one left pending runs now and its settings go
        // back to neutral. The owner is cleared before its window is destroyed, so the engine
        // keeps no pointer to a dead window.
        Wait(1);
        engine.SetUseSelection(1);
        engine.SetOpacity(100);
        engine.SetFeatherRadius(0);
        engine.SetBlendMode(0);
        engine.SetSelectionOwner(nullptr);
        viewer.depth = 0;
        viewer.history.clear();
        nextGeometric = false;
        owner.DestroyWindow();
    }
}

TEST_F(TheEditEngine, changesNothingWhenTheFeatherOrTheMaskRenderFails)
{
    struct Case
    {
        const char* what;
        bool cancelFeather;
        bool failMask;
    };
    // Two ways to fail late: the feathering is stopped before the blend, or the filtered picture
    // succeeds and only the mask's own render returns nothing.
    for (const Case c : {Case{"a cancelled feather blur", true, false}, Case{"a failed mask render", false, true}})
    {
        SCOPED_TRACE(c.what);
        engine.SetSource(photo, Mask(RECT{40, 30, 200, 150}));
        nextGeometric = c.failMask;
        Open(6, c.failMask ? kRenderGeometric : 0);
        group->failMaskRender = c.failMask;
        // A radius is needed for the blur to run and report progress at all; with 0 there would be
        // no report to stop.
        engine.SetFeatherRadius(c.cancelFeather ? 40 : 0);
        // A command arriving now stops the next progress report: the feathering's.
        if (c.cancelFeather)
            engine.RequestShowNext();
        engine.ApplyFilter(FALSE);
        EXPECT_EQ(viewer.depth, 0);
        EXPECT_TRUE(SameBytes(engine.GetSource(), photo));
        // Beyond equal bytes, the source must still be the photo it was given. An apply that fails
        // may not swap it for a copy.
        EXPECT_TRUE(engine.GetSource() == photo);
        engine.SetFeatherRadius(0);
        // The failed apply leaves the group unfinished, so it is cancelled before the next row
        // opens one of its own.
        engine.CancelFilter(FALSE);
        nextGeometric = false;
    }
}

TEST_F(TheEditEngine, undoesAndRedoesAnApplyThroughTheViewer)
{
    engine.SetSource(photo, Mask(RECT{10, 10, 100, 90}));
    Open();
    group->value = 6;
    // The request waits for its timer, so the clock has to move before the viewer holds the
    // result.
    engine.RequestApply();
    Wait(11);
    ASSERT_EQ(viewer.depth, 1);
    const CDIBPtr applied = viewer.Current();
    EXPECT_FALSE(SameBytes(applied, photo));
    EXPECT_EQ(engine.CanUndo(), 1);
    // The text comes from the name the group wrote in its filter record, passed on to the viewer
    // with the applied picture.
    EXPECT_EQ(engine.GetUndoText(), u"Test levels");
    engine.OnUndo();
    EXPECT_TRUE(SameBytes(viewer.Current(), photo));
    EXPECT_EQ(engine.CanRedo(), 1);
    engine.OnRedo();
    EXPECT_TRUE(SameBytes(viewer.Current(), applied));
}

TEST_F(TheEditEngine, stepsTheStrokeHistoryOfAGroupThatKeepsOne)
{
    Open();
    // With this flag, undo and redo are meant for the group's strokes and not for the viewer's
    // pictures. Compare the test above, where the same calls move the viewer's depth.
    group->ownUndo = TRUE;
    const RECT stroke{5, 5, 50, 40};
    // Pushed with the unpainted photo and the area the stroke will change, before the painted
    // picture becomes the source.
    engine.PushStrokeUndo(photo, stroke);
    CDIBFactoryLock factory;
    CDIBPtr painted = factory->DuplicateDIB(photo);
    // Scan line height - 10 is row 9 from the top, and bytes 15 to 44 are pixels 5 to 14 at 3
    // bytes each. The painted part must lie inside the pushed rectangle, as nothing outside it is
    // kept for the undo.
    std::memset(painted->GetScanLine(painted->GetHeight() - 10) + 15, 0, 30);
    engine.SetSource(painted, CDIBPtr());
    EXPECT_EQ(engine.CanUndo(), 1);
    engine.OnUndo();
    EXPECT_TRUE(SameBytes(engine.GetSource(), photo));
    EXPECT_EQ(viewer.depth, 0); // the viewer's own history is untouched
    EXPECT_EQ(engine.CanRedo(), 1);
}

// ---- the develop feed's geometry worker -----------------------------------------------------------

// Develop mode's page as the engine asks it (until develop mode has one).
class CTestDevelopPage : public IDevelopPage
{
public:
    int tab = 0;
    std::u16string settings;
    int resets = 0;
    int GetCurrentTab() override { return tab; }
    int GetState() override { return 0; }
    void Reset() override { ++resets; }
    void SetSettingsXml(const std::u16string& text) override { settings = text; }
    std::u16string GetSettingsXml() override { return settings; }
    // The developed size equals the source's, so this page adds no crop or turn of its own.
    SIZE GetDevelopedSize(SIZE source) override { return source; }
    void OnNewImageArrived() override {}
    void SetProxy(CDIBPtr) override {}
    void DropPendingWork() override {}
    CDIBPtr GetDevelopedImageProof(int* status, UINT) override
    {
        *status = kRenderStatusNone;
        return CDIBPtr();
    }
};

// A develop page whose proof is a given picture, and its view colour.
class CProofPage : public CTestDevelopPage
{
public:
    CDIBPtr proof;
    // All bits set means the proof was not asked for. A start value of 0 could be mistaken for a
    // request without flags.
    UINT askedFlags = ~0u;
    HCOLORSPACE space = nullptr;
    CDIBPtr GetDevelopedImageProof(int* status, UINT flags) override
    {
        askedFlags = flags;
        *status = proof.IsNull() ? kRenderStatusNone : 1;
        return proof;
    }
    HCOLORSPACE GetViewColorSpace() override { return space; }
};

TEST_F(TheEditEngine, copiesTheDevelopedPictureWithoutItsProfileOrTheSourceWithoutOne)
{
    std::vector<std::u16string> notices;
    // The sink collects each notice in order. It refers to a local list, so it is removed again at
    // the end of the test.
    CEditMgr::SetMessageSink([&](HWND, const std::u16string& text, double) { notices.push_back(text); });
    CProofPage page;
    // The proof must differ from the source, or the clipboard check could not tell which of the
    // two was copied. The assertion after it makes sure of that.
    page.proof = RunLevels(photo, 3, nullptr, nullptr); // the developed picture differs from the source
    ASSERT_FALSE(SameBytes(page.proof, photo));
    engine.SetDevelopPage(&page);
    ASSERT_TRUE(engine.CopyDevelopedImage());
    EXPECT_EQ(page.askedFlags, 0x1u) << "developed without the output profile";
    EXPECT_TRUE(SameBytes(GetClipboardImage(), page.proof));
    EXPECT_EQ(notices, (std::vector<std::u16string>{u"Copying the picture...", u"", u"The picture was copied."}));
    // No developed picture: the source goes.
    page.proof = CDIBPtr();
    ASSERT_TRUE(engine.CopyDevelopedImage());
    EXPECT_TRUE(SameBytes(GetClipboardImage(), photo));
    // The engine holds only a pointer to this local page, so it is detached before the page goes
    // out of scope.
    engine.SetDevelopPage(nullptr);
    CEditMgr::SetMessageSink(nullptr);
}

// Save in develop mode (timer 9, and the frame's Apply on timer 2): the
// page's settings and its full-size proof in the output profile go to the
// viewer's save, which writes over the file without asking (Save As: asking
// for a name); "saved" only when the viewer wrote it; no developed picture:
// the error box and no save.
TEST_F(TheEditEngine, savesTheDevelopedPictureThroughTheViewerAndSaysSavedOnlyWhenItWas)
{
    std::vector<std::u16string> notices;
    CEditMgr::SetMessageSink([&](HWND, const std::u16string& text, double) { notices.push_back(text); });
    std::vector<win::MessageBoxRequest> boxes;
    // The boxes are collected rather than counted, as the test later checks their text, caption
    // and icon.
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        boxes.push_back(box);
        return IDOK;
    });
    // No page is set yet, so the engine is not in develop mode: the save is refused without
    // reaching the viewer.
    EXPECT_FALSE(engine.SaveDevelopedImage()) << "only in develop mode";
    EXPECT_TRUE(viewer.saves.empty());

    CProofPage page;
    page.proof = RunLevels(photo, 3, nullptr, nullptr);
    page.settings = u"<DevelopSettings><Exposure.Exposure>1.0</Exposure.Exposure></DevelopSettings>";
    engine.SetDevelopPage(&page);
    struct Case
    {
        const char* name;
        std::function<void()> ask;
        int answer;
    };
    // Two routes lead to the same save, and the answer 0 checks that a save the viewer did not
    // carry out is not reported as done.
    const Case cases[] = {
        {"timer 9, saved", [&] { engine.RequestSaveDeveloped(); }, 1},
        {"timer 9, the viewer saved nothing", [&] { engine.RequestSaveDeveloped(); }, 0},
        {"the frame's Apply", [&] { engine.RequestApply(); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Everything recorded is reset per row, so the counts and the asked flags below belong to
        // this row alone.
        viewer.saves.clear();
        viewer.saveAnswer = c.answer;
        notices.clear();
        page.askedFlags = ~0u;
        c.ask();
        // Checked before the clock moves: the request by itself may only start a timer, not save
        // inside the caller.
        EXPECT_TRUE(viewer.saves.empty()) << "deferred to its timer";
        Wait(60);
        ASSERT_EQ(viewer.saves.size(), 1u);
        const auto& save = viewer.saves.front();
        EXPECT_EQ(save.silent, 1);
        EXPECT_EQ(save.settings, page.settings);
        EXPECT_EQ(save.passThrough1, 1) << "a develop save";
        EXPECT_TRUE(SameBytes(save.picture, page.proof));
        EXPECT_EQ(page.askedFlags, 0x6u) << "full size, in the output profile";
        std::vector<std::u16string> expected{u"Developing the picture...", u""};
        // The first two notices come in both cases, the last only after a save that the viewer
        // confirmed.
        if (c.answer)
            expected.push_back(u"The picture was saved.");
        EXPECT_EQ(notices, expected);
        EXPECT_TRUE(boxes.empty());
    }

    // Save As: the same developed picture and settings, the viewer asked to
    // ask for a name (not silent), at once; "saved" only when it wrote one.
    for (const int answer : {1, 0})
    {
        SCOPED_TRACE(answer ? "Save As, saved" : "Save As, cancelled");
        viewer.saves.clear();
        viewer.saveAnswer = answer;
        notices.clear();
        page.askedFlags = ~0u;
        // The return value follows the viewer's answer, and there is no wait before the checks:
        // this save runs within the call.
        EXPECT_EQ(engine.SaveImageAs(), answer ? TRUE : FALSE);
        ASSERT_EQ(viewer.saves.size(), 1u);
        const auto& save = viewer.saves.front();
        EXPECT_EQ(save.silent, 0) << "the save dialog asks where";
        EXPECT_EQ(save.settings, page.settings);
        EXPECT_EQ(save.passThrough1, 1) << "a develop save";
        EXPECT_TRUE(SameBytes(save.picture, page.proof));
        EXPECT_EQ(page.askedFlags, 0x6u);
        std::vector<std::u16string> expected{u"Developing the picture...", u""};
        if (answer)
            expected.push_back(u"The picture was saved.");
        EXPECT_EQ(notices, expected);
        EXPECT_TRUE(boxes.empty());
    }

    // Only a reduced source (its full size not made): the error box, and the
    // file is not written with the undeveloped picture.
    viewer.saves.clear();
    // Only a reduced picture is available now. Saving it over the file would lose the full
    // resolution, so the engine has to refuse although the page still offers a proof.
    engine.DevelopModeSetSourceDIB(photo, /*reduced=*/TRUE);
    ASSERT_TRUE(engine.IsReducedResult());
    EXPECT_FALSE(engine.SaveDevelopedImage());
    EXPECT_TRUE(viewer.saves.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The developed picture could not be made, so nothing was saved.");
    // Cleared so that the next part counts only its own box.
    boxes.clear();

    // Nothing to save (no proof, no source): the error box, no save.
    viewer.saves.clear();
    engine.ClearSource();
    page.proof = CDIBPtr();
    EXPECT_FALSE(engine.SaveDevelopedImage());
    EXPECT_TRUE(viewer.saves.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The developed picture could not be made, so nothing was saved.");
    EXPECT_EQ(boxes[0].caption, u"Save the Developed Picture");
    // The type also holds the buttons, so the mask picks out the icon bits before they are
    // compared.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONSTOP));
    engine.SetDevelopPage(nullptr);
    CEditMgr::SetMessageSink(nullptr);
}

// The develop frame's Export with the Develop Settings (timer 10, 50 ms after
// the request): the page's settings go to the viewer's batch developing; the
// page's Store runs the viewer's store handler at once. Neither outside
// develop mode.
TEST_F(TheEditEngine, handsTheSettingsToTheBatchDevelopingAndStoresThemOnlyInDevelopMode)
{
    int stores = 0;
    engine.SetDevelopStoreHandler([&] { ++stores; });
    engine.RequestSendDevelopSettings();
    // The wait is longer than the 50 ms of the timer, so an empty list means that the request was
    // dropped and is not merely still pending.
    Wait(60);
    EXPECT_TRUE(viewer.batchSettings.empty()) << "outside develop mode";
    engine.StoreDevelopSettings();
    EXPECT_EQ(stores, 0);

    CProofPage page;
    page.settings = u"<DevelopSettings><Exposure.Exposure>1.0</Exposure.Exposure></DevelopSettings>";
    engine.SetDevelopPage(&page);
    engine.RequestSendDevelopSettings();
    Wait(40);
    EXPECT_TRUE(viewer.batchSettings.empty()) << "deferred to its timer";
    // 40 ms were too early and these 20 bring the total to 60, past the 50 of the timer, so the
    // settings arrive exactly once.
    Wait(20);
    ASSERT_EQ(viewer.batchSettings.size(), 1u);
    EXPECT_EQ(viewer.batchSettings[0], page.settings);
    EXPECT_EQ(stores, 0);
    engine.StoreDevelopSettings();
    // The two routes stay apart: storing runs the handler and leaves the number of batch calls at
    // one.
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(viewer.batchSettings.size(), 1u);
    engine.SetDevelopPage(nullptr);
    engine.SetDevelopStoreHandler(nullptr);
}

TEST_F(TheEditEngine, showsTheDevelopedPictureOrTheOpenGroupsResultFullScreenWithThePreviewHeld)
{
    // The preview is gone once the presenter returns, so what the test checks later is copied here
    // while it is open.
    struct Seen
    {
        CDIBPtr picture;
        ViewColorManagement colour;
        BOOL previewHeld = FALSE;
        int runs = 0;
    } seen;
    // Replaces the real presentation: it notes what the engine passed in, opens the preview
    // without a modal loop, pumps once and closes it, so the test continues by itself.
    CEditMgr::SetFullScreenPresenter([&](CFullScreenPreview& preview, const CDIBPtr& picture) {
        ++seen.runs;
        seen.picture = picture;
        seen.colour = preview.GetColorManagement();
        seen.colour.colourSpace = nullptr; // the preview's own, gone with it
        // Read while the preview is open. The engine must hold its own rendering back for this
        // time and release it afterwards, which is checked after the call.
        seen.previewHeld = engine.IsPreviewDisabled();
        ASSERT_TRUE(preview.ShowModeless(picture));
        win::test::PumpUntilIdle();
        EXPECT_EQ(preview.GetPicture()->GetWidth(), picture->GetWidth());
        preview.DestroyWindow();
    });
    LOGCOLORSPACEW srgb{};
    // Signature, version and size have to be filled in, because CreateColorSpaceW checks them; the
    // standard sRGB type needs no end points or gamma.
    srgb.lcsSignature = LCS_SIGNATURE;
    srgb.lcsVersion = 0x400;
    srgb.lcsSize = sizeof srgb;
    srgb.lcsCSType = LCS_sRGB;
    HCOLORSPACE space = CreateColorSpaceW(&srgb);
    ASSERT_NE(space, nullptr);
    CProofPage page;
    page.proof = RunLevels(photo, 3, nullptr, nullptr);
    page.space = space;
    engine.SetDevelopPage(&page);
    ASSERT_FALSE(engine.IsPreviewDisabled());
    ASSERT_TRUE(engine.ShowFullScreenPreview());
    EXPECT_EQ(seen.runs, 1);
    EXPECT_TRUE(SameBytes(seen.picture, page.proof));
    EXPECT_EQ(seen.colour.enabled, 1) << "the page's colour space";
    EXPECT_TRUE(seen.previewHeld);
    EXPECT_FALSE(engine.IsPreviewDisabled()) << "the preview renders again afterwards";
    // Without a page: what the view shows, in the view's (unmanaged) colour.
    engine.SetDevelopPage(nullptr);
    // The view needs a picture now, since without a page and without an open group its content is
    // what gets shown.
    view.SetImage(photo, photo->GetWidth(), photo->GetHeight(), 1);
    ASSERT_TRUE(engine.ShowFullScreenPreview());
    EXPECT_EQ(seen.runs, 2);
    EXPECT_FALSE(seen.picture.IsNull());
    EXPECT_EQ(seen.colour.enabled, 0);
    // An open group without develop mode: the group run on the whole source
    // at the apply's quality, not what the view shows.
    Open();
    group->value = 7;
    // Opening the group may already have caused renders. With the list emptied, the last entry
    // belongs to the full screen request.
    group->renders.clear();
    ASSERT_TRUE(engine.ShowFullScreenPreview());
    EXPECT_EQ(seen.runs, 3);
    EXPECT_TRUE(SameBytes(seen.picture, RunLevels(photo, 7, nullptr, nullptr)));
    ASSERT_FALSE(group->renders.empty());
    EXPECT_EQ(group->renders.back().width, photo->GetWidth());
    EXPECT_EQ(group->renders.back().quality, kQualityApply);
    EXPECT_EQ(group->renders.back().isPreview, 0);
    // Deleted only now, after the page that handed it out has been detached from the engine.
    DeleteColorSpace(space);
    CEditMgr::SetFullScreenPresenter(nullptr);
}

// A straightening of 3 degrees: the develop settings carry a geometry step.
const char16_t* const kStraightened =
    u"<Develop><command name=\"Develop\"><parameters><Rotation.Active>1</Rotation.Active>"
    u"<Rotation.Angle>3.0</Rotation.Angle></parameters></command></Develop>";

TEST_F(TheEditEngine, stopsTheGeometryWorkerWhenANewSourceArrivesWhileItRuns)
{
    // An empty develop page is enough here: the geometry comes from the settings text and the
    // renderer set below, not from the page.
    CTestDevelopPage page;
    engine.SetDevelopPage(&page);
    engine.DevelopModePrepareForNewImage(false, kStraightened, photo->GetWidth(), photo->GetHeight());
    EXPECT_EQ(page.resets, 1);
    // A manual-reset event: once set it stays set, so it does not matter whether the worker
    // signals before or after the test begins to wait.
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Atomic because the renderer runs on the worker's thread as well as on this one.
    std::atomic<int> runs{0}, stopped{0};
    engine.SetGeometryRenderer([&](const CDevelopParams&, const CDIBPtr& source, CDIBPtr* processed,
                                   CDIBPtr* unprocessed, IP_ProgressCallback progress, void* context) -> BOOL {
        // Counted first, so that each call knows its number. Only run 1 with a progress callback
        // blocks; the others mirror the source at once, which gives a result that is easy to
        // recognise.
        const int run = ++runs;
        if (run == 1 && progress)
        {
            // The first full-size run goes on until it is told to stop.
            SetEvent(started);
            // Loops until progress answers 0. If the engine did not cancel the job, this would not
            // end, so reaching the line after it proves the cancel.
            while (progress(context, 0, 1))
                ;
            ++stopped;
            return FALSE;
        }
        *processed = Mirrored(source);
        *unprocessed = source;
        return TRUE;
    });
    // The first source is shown at once (the display-size geometry on this thread) ...
    engine.ClearSource();
    engine.DevelopModeSetSourceDIB(photo, FALSE);
    ASSERT_TRUE(SameBytes(engine.GetSource(), Mirrored(photo)));
    // The picture shown at once has used up run 1. Starting again at 0 makes the worker's first
    // job the one that blocks.
    runs = 0;
    // ... a full-size one replacing it goes to the worker.
    const CDIBPtr second = Filled(photo->GetWidth(), photo->GetHeight(), 24, 77);
    engine.DevelopModeSetSourceDIB(second, FALSE);
    ASSERT_TRUE(engine.IsGeometryJobRunning());
    // The new source must come while the job is inside the renderer. Without this wait the job
    // might be stopped before it had begun and the stopped count would stay 0.
    ASSERT_EQ(WaitForSingleObject(started, 10000), WAIT_OBJECT_0);
    // A change while it runs: it is stopped and a new job starts on the new source.
    CDIBFactoryLock factory;
    // A copy with 64 bytes changed, so the final result shows whether it was made from the third
    // picture or from the second.
    CDIBPtr third = factory->DuplicateDIB(second);
    std::memset(third->GetBits(), 99, 64);
    engine.DevelopModeSetSourceDIB(third, FALSE);
    // Already 1 when the call returns: setting the new source waits for the old job to end, so two
    // jobs do not run at the same time.
    EXPECT_EQ(stopped.load(), 1);
    // The second job's end arrives as a message; timer 17 takes its result over.
    ASSERT_TRUE(win::test::PumpUntil([&] {
        // The worker runs in real time but the timer that takes its result over runs on the test
        // clock, so the clock is moved on at each turn while waiting.
        win::test::AdvanceClock(5);
        return !engine.IsGeometryJobRunning();
    }));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_TRUE(SameBytes(engine.GetSource(), Mirrored(third)));
    // The engine keeps the picture before the geometry beside the turned one, since a later change
    // of the geometry has to start from it.
    EXPECT_TRUE(engine.GetDevelopSourceBeforeTransform() == third);
    // No job is running any more, so the event and the renderer, which captured this test's
    // locals, can go.
    CloseHandle(started);
    engine.SetGeometryRenderer(nullptr);
    engine.SetDevelopPage(nullptr);
}

TEST_F(TheEditEngine, answersTheGeometryWorkersCancelWord)
{
    std::atomic<int> word{0};
    // The answer has the sense of a progress callback: 1 goes on and 0 stops. The word has the
    // opposite sense, 0 for go on and 1 for cancel.
    EXPECT_EQ(CEditMgr::GeometryContinue(&word, 0, 1), 1);
    word = 1;
    EXPECT_EQ(CEditMgr::GeometryContinue(&word, 0, 1), 0);
    // Without geometry in the settings both tab pictures are the source.
    CDIBPtr processed, unprocessed;
    CDevelopParams plain;
    ASSERT_TRUE(CEditMgr::RenderDevelopTabs(plain, photo, &processed, &unprocessed, nullptr, nullptr));
    // Both results are the source itself, so settings without geometry cost neither a render nor a
    // copy.
    EXPECT_TRUE(processed == photo);
    EXPECT_TRUE(unprocessed == photo);
}

// ---- develop settings exchange --------------------------------------------------------------------

TEST_F(TheEditEngine, copiesDevelopSettingsToTheClipboardAndPastesThemBackEqual)
{
    auto params = std::make_unique<CDevelopParams>();
    params->exposureExposure = 0.75;
    params->whiteBalanceAsShot = 0;
    params->whiteBalanceTemperature = 4321;
    CDevelopSettingsFlags all;
    ASSERT_TRUE(CopyDevelopSettingsToClipboard(*params, all, host.m_hWnd));
    EXPECT_TRUE(CanPasteDevelopSettings());
    auto back = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    // Cleared first, so a flag found set after the paste can only have come from the clipboard.
    carried.SetAll(0);
    ASSERT_TRUE(PasteDevelopSettings(*back, carried, host.m_hWnd));
    EXPECT_TRUE(back->IsSameDevelop(*params));
    EXPECT_TRUE(carried.whiteBalance);
    // Only the white balance: the clipboard carries that group and no exposure.
    CDevelopSettingsFlags balance;
    // Starts from no groups and adds one, so the clipboard text carries the white balance alone
    // even though the parameters also hold an exposure.
    balance.SetAll(0);
    balance.whiteBalance = 1;
    ASSERT_TRUE(CopyDevelopSettingsToClipboard(*params, balance, host.m_hWnd));
    CDevelopSettingsFlags exposure;
    exposure.SetAll(0);
    exposure.exposureAmount = 1;
    EXPECT_TRUE(ClipboardHasDevelopGroups(balance, host.m_hWnd));
    EXPECT_FALSE(ClipboardHasDevelopGroups(exposure, host.m_hWnd));
    // An empty block under the format pastes nothing.
    ASSERT_TRUE(OpenClipboard(host.m_hWnd));
    EmptyClipboard();
    // After SetClipboardData succeeds the system owns the block, so it is not freed here. Its size
    // of 0 leaves no text to read, though the format is present.
    SetClipboardData(DevelopSettingsClipboardFormat(), GlobalAlloc(GMEM_FIXED, 0));
    CloseClipboard();
    auto untouched = std::make_unique<CDevelopParams>();
    EXPECT_FALSE(PasteDevelopSettings(*untouched, carried, host.m_hWnd));
    // A failed paste must not leave half-read values behind: the target still equals a fresh set.
    EXPECT_TRUE(untouched->IsSameDevelop(CDevelopParams()));
}

TEST_F(TheEditEngine, readsAPresetAndTellsWhetherItWouldChangeTheSettings)
{
    auto preset = std::make_unique<CDevelopParams>();
    preset->whiteBalanceAsShot = 0;
    preset->whiteBalanceTemperature = 5600;
    CDevelopSettingsFlags balance;
    balance.SetAll(0);
    balance.whiteBalance = 1;
    CWideString text;
    // Only the chosen group is written, so the preset's text says nothing about the other
    // settings.
    ASSERT_TRUE(DevelopParamsToXMLSelective(*preset, balance, text));
    const std::u16string key = std::u16string(kDevelopSettingsKey) + u"\\Presets\\Global\\Daylight test";
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    // Written as the key's unnamed value. The size is in bytes and counts the closing zero: a text
    // of 10 characters takes 22 bytes.
    RegSetValueExW(made, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetText()),
                   DWORD((text.GetLength() + 1) * sizeof(WCHAR)));
    RegCloseKey(made);
    CDevelopSettingsFlags all;
    auto current = std::make_unique<CDevelopParams>();
    current->whiteBalanceAsShot = 0;
    current->whiteBalanceTemperature = 5600;
    current->exposureExposure = 1.5; // another group: not compared
    // Matches in spite of the different exposure, because only the groups the preset carries are
    // compared. Changing the temperature then breaks the match.
    EXPECT_TRUE(PresetMatches(kPresetGlobal, nullptr, u"Daylight test", *current, all));
    current->whiteBalanceTemperature = 3200;
    EXPECT_FALSE(PresetMatches(kPresetGlobal, nullptr, u"Daylight test", *current, all));
    auto read = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    carried.SetAll(0);
    ASSERT_TRUE(ReadGlobalPreset(u"Daylight test", *read, carried));
    EXPECT_EQ(read->whiteBalanceTemperature, 5600);
    EXPECT_FALSE(ReadGlobalPreset(u"No such preset", *read, carried));
    // Removes the preset again, so it does not stay in the user's registry or show up in a later
    // run.
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// ---- the default crop and the quarter turn --------------------------------------------------------

// The stored default proportion for one test, gone afterwards.
struct DefaultCropValues
{
    DefaultCropValues(int num, int den)
    {
        // Each function opens the key for itself, so it is not held open while the code under test
        // reads the same values.
        CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
        key.SetDWORD(kDefaultCropNumValue, DWORD(num));
        key.SetDWORD(kDefaultCropDenValue, DWORD(den));
    }
    ~DefaultCropValues()
    {
        CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
        // Deleted and not set to 0, so the next test finds no stored proportion at all.
        key.DeleteValue(kDefaultCropNumValue);
        key.DeleteValue(kDefaultCropDenValue);
    }
};

// The crop's rectangle in pixels of the developed picture.
RECT CropPixels(const CDevelopParams& p, SIZE developed)
{
    // The crop is stored as fractions of the developed size: 0.1 of 3000 is pixel 300. Rounding,
    // not cutting, keeps a product such as 299.9999 from losing a pixel.
    return RECT{LONG(std::lround(p.cropLeft * developed.cx)), LONG(std::lround(p.cropTop * developed.cy)),
                LONG(std::lround(p.cropRight * developed.cx)), LONG(std::lround(p.cropBottom * developed.cy))};
}

TEST(TheDefaultCrop, leavesAPictureWithoutCropOrCorrectionAlone)
{
    auto params = std::make_unique<CDevelopParams>();
    params->rotationActive = 1;
    params->rotationRotate90 = 1; // a quarter turn alone is no reason to crop
    const auto before = std::make_unique<CDevelopParams>(*params);
    ApplyDefaultCrop(*params, 3000, 2000, nullptr);
    EXPECT_TRUE(params->IsSameDevelop(*before));
    params->rotationStraightenAngle = 3.0;
    // A new reference taken after the angle is set. The straightening would now be a reason to
    // crop, so only the width of 0 can stop it.
    const auto straightened = std::make_unique<CDevelopParams>(*params);
    ApplyDefaultCrop(*params, 0, 2000, nullptr);
    EXPECT_TRUE(params->IsSameDevelop(*straightened)) << "no size, nothing";
}

TEST(TheDefaultCrop, fitsTheStoredProportionTurnedToThePictureInsideWhatAStraighteningCovers)
{
    struct Case
    {
        const char* what;
        int width, height, storedNum, storedDen, quarterTurns;
        int num, den; // the proportion the crop takes
    };
    const Case cases[] = {
        {"no stored proportion: the picture's own", 3000, 2000, 0, 0, 0, 3000, 2000},
        {"3 : 2 on a portrait picture turns into 2 : 3", 2000, 3000, 3, 2, 0, 2, 3},
        {"3 : 2 on a landscape picture stays", 3000, 2000, 3, 2, 0, 3, 2},
        {"a quarter turn makes the landscape picture portrait", 3000, 2000, 3, 2, 1, 2, 3},
        {"the own proportion of the turned picture", 3000, 2000, 0, 0, 1, 2000, 3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Filled only in rows with a stored proportion. It is destroyed at the end of each turn,
        // which removes the values before the next row runs.
        std::optional<DefaultCropValues> stored;
        if (c.storedNum)
            stored.emplace(c.storedNum, c.storedDen);
        auto p = std::make_unique<CDevelopParams>();
        p->rotationActive = 1;
        p->rotationRotate90 = c.quarterTurns;
        // An angle is needed, since a picture without crop or correction is left alone; it also
        // creates the empty corners that the crop has to avoid.
        p->rotationStraightenAngle = 4.0;
        ApplyDefaultCrop(*p, c.width, c.height, nullptr);
        ASSERT_EQ(p->cropActive, 1);
        EXPECT_EQ(p->cropProportionConstrained, 1) << "constrained unless stored otherwise";
        EXPECT_EQ(p->cropProportionOrientation, kCropOrientationOfPicture);
        EXPECT_EQ(p->cropProportionNum, c.num);
        EXPECT_EQ(p->cropProportionDen, c.den);
        // Inside the straightened picture: every corner of the crop lies in the
        // turned quadrilateral, and the rectangle keeps the proportion.
        auto uncropped = std::make_unique<CDevelopParams>(*p);
        // The crop's fractions refer to the picture before cropping, so the size is worked out
        // with the crop switched off. With it on, the size would already be the cropped one.
        uncropped->cropActive = 0;
        const SIZE developed = CalcDevelopOutputSize(c.width, c.height, DevelopSizeStandard, *uncropped);
        const RECT r = CropPixels(*p, developed);
        ASSERT_GT(r.right - r.left, 100);
        // Whole pixels cannot hold the proportion exactly, hence the tolerance of 0.01.
        EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), double(c.num) / c.den, 0.01);
        // An odd number of quarter turns swaps the sides: 3000 by 2000 becomes 2000 by 3000 before
        // the straightening is applied.
        const SIZE turned = c.quarterTurns % 2 ? SIZE{c.height, c.width} : SIZE{c.width, c.height};
        POINT quad[5];
        SIZE box{};
        PerspectiveQuad(quad, int(turned.cx), int(turned.cy), *uncropped, &box);
        // The region test takes a closed outline, so the first corner is repeated as the fifth
        // point.
        quad[4] = quad[0];
        // Right and bottom are exclusive, so the last pixel inside is one less. Testing the four
        // corners is enough, because the quadrilateral is convex.
        for (const POINT corner : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                                   POINT{r.right - 1, r.bottom - 1}})
            EXPECT_TRUE(IP_IsPointInRegion(quad, 5, corner.x, corner.y)) << corner.x << "," << corner.y;
        // A fitted crop is large: more than 3/4 of the width or the height.
        EXPECT_TRUE(r.right - r.left > developed.cx * 3 / 4 || r.bottom - r.top > developed.cy * 3 / 4);
    }
}

TEST(TheDefaultCrop, keepsAStoredRectangleThatFitsAndOrientsItselfByTheRectangleWhenAsked)
{
    auto p = std::make_unique<CDevelopParams>();
    p->cropActive = 1;
    p->cropAutomatic = 0;
    // On 3000 by 2000 this is 0.4 * 3000 = 1200 wide and 0.7 * 2000 = 1400 high, an upright
    // rectangle on a wide picture.
    p->cropLeft = 0.1, p->cropTop = 0.2, p->cropRight = 0.5, p->cropBottom = 0.9; // 1200 x 1400 of 3000 x 2000
    p->cropProportionConstrained = 0;
    p->cropProportionConstrainedOriginal = 0;
    p->cropProportionNum = 4, p->cropProportionDen = 3;
    // Asks for the direction of the rectangle and not of the picture. That request is settled
    // once: afterwards the stored value is the plain portrait one, with 4 : 3 turned into 3 : 4.
    p->cropProportionOrientation = kCropOrientationOfRect;
    ApplyDefaultCrop(*p, 3000, 2000, nullptr);
    EXPECT_EQ(p->cropActive, 1);
    EXPECT_DOUBLE_EQ(p->cropLeft, 0.1);
    EXPECT_DOUBLE_EQ(p->cropTop, 0.2);
    EXPECT_DOUBLE_EQ(p->cropRight, 0.5);
    EXPECT_DOUBLE_EQ(p->cropBottom, 0.9);
    // A portrait rectangle on a landscape picture: 3 : 4, portrait.
    EXPECT_EQ(p->cropProportionNum, 3);
    EXPECT_EQ(p->cropProportionDen, 4);
    EXPECT_EQ(p->cropProportionOrientation, kCropOrientationPortrait);
}

TEST(TheQuarterTurnCrop, turnsTheRectangleWithThePictureAndSaysWhenItCannot)
{
    // Makes a manual crop with a landscape 3 : 2 proportion at a given number of quarter turns.
    // The same rectangle goes into both sets of a pair, as if only the turn had been changed.
    const auto cropped = [](int turns, double l, double t, double r, double b) {
        auto p = std::make_unique<CDevelopParams>();
        p->rotationActive = 1;
        p->rotationRotate90 = turns;
        p->cropActive = 1;
        p->cropAutomatic = 0;
        p->cropLeft = l, p->cropTop = t, p->cropRight = r, p->cropBottom = b;
        p->cropProportionConstrained = 1;
        p->cropProportionNum = 3, p->cropProportionDen = 2;
        p->cropProportionOrientation = kCropOrientationLandscape;
        return p;
    };
    struct Case
    {
        const char* what;
        int from, to;
        double l, t, r, b;       // before
        double el, et, er, eb;   // after
    };
    // One turn clockwise takes a point (x, y) to (1 - y, x). The top-left quarter 0, 0, 0.5, 0.5
    // gets left 1 - 0.5 = 0.5, top 0, right 1 - 0 = 1 and bottom 0.5. The last row goes from 1 to
    // 0 and so turns anticlockwise, by (y, 1 - x).
    const Case cases[] = {
        {"a whole-picture crop stays whole", 0, 1, 0, 0, 1, 1, 0, 0, 1, 1},
        {"the top-left quarter turns clockwise to the top right", 0, 1, 0, 0, 0.5, 0.5, 0.5, 0, 1, 0.5},
        {"anticlockwise to the bottom left", 0, -1, 0, 0, 0.5, 0.5, 0, 0.5, 0.5, 1},
        {"half a turn to the bottom right", 0, 2, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1},
        {"back from a quarter turn", 1, 0, 0.5, 0, 1, 0.5, 0, 0, 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto before = cropped(c.from, c.l, c.t, c.r, c.b);
        // The second set has the new turn but still the old rectangle; the function corrects this
        // one and takes the first only as the reference.
        auto after = cropped(c.to, c.l, c.t, c.r, c.b);
        ASSERT_TRUE(RemapCropForQuarterTurn(*before, *after, 4000, 2000, nullptr));
        EXPECT_NEAR(after->cropLeft, c.el, 1e-9);
        EXPECT_NEAR(after->cropTop, c.et, 1e-9);
        EXPECT_NEAR(after->cropRight, c.er, 1e-9);
        EXPECT_NEAR(after->cropBottom, c.eb, 1e-9);
        // Compared with 0 and not with 1, because -1 % 2 is -1 in C++ and the anticlockwise row
        // would count as even. Half a turn keeps both the proportion and the orientation.
        const bool odd = (c.to - c.from) % 2 != 0;
        EXPECT_EQ(after->cropProportionNum, odd ? 2 : 3);
        EXPECT_EQ(after->cropProportionOrientation, odd ? kCropOrientationPortrait : kCropOrientationLandscape);
    }
    // Nothing to do: the same turn, a crop changed at the same time, no crop.
    {
        const auto before = cropped(1, 0, 0, 0.5, 0.5);
        auto after = cropped(1, 0, 0, 0.5, 0.5);
        EXPECT_FALSE(RemapCropForQuarterTurn(*before, *after, 4000, 2000, nullptr));
        // The bottom edge differs as well, so the user has set a new crop along with the turn;
        // turning it would move a rectangle already meant for the new position.
        after = cropped(2, 0, 0, 0.5, 0.6);
        EXPECT_FALSE(RemapCropForQuarterTurn(*before, *after, 4000, 2000, nullptr));
        EXPECT_DOUBLE_EQ(after->cropBottom, 0.6);
        auto uncropped = cropped(2, 0, 0, 0.5, 0.5);
        auto beforeUncropped = cropped(1, 0, 0, 0.5, 0.5);
        uncropped->cropActive = beforeUncropped->cropActive = 0;
        EXPECT_FALSE(RemapCropForQuarterTurn(*beforeUncropped, *uncropped, 4000, 2000, nullptr));
    }
    // An automatic crop takes the turned proportion and keeps its rectangle (fitted again later).
    {
        auto before = cropped(0, 0.1, 0.1, 0.9, 0.9);
        auto after = cropped(1, 0.1, 0.1, 0.9, 0.9);
        // Both sets have to be automatic; if only one were, the crops themselves would differ.
        before->cropAutomatic = after->cropAutomatic = 1;
        ASSERT_TRUE(RemapCropForQuarterTurn(*before, *after, 4000, 2000, nullptr));
        EXPECT_EQ(after->cropProportionNum, 2);
        EXPECT_DOUBLE_EQ(after->cropLeft, 0.1);
    }
}
} // namespace
} // namespace edit_engine_test
