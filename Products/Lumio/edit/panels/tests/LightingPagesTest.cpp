// The lighting group's pages and the lighting curve control, on goexif's
// camera photograph:
// - renders equal the lighting filter run directly with the curves and the
//   record the page fills, at scale 1 and 1/4;
// - parameter texts round-trip and pass xmllint; built-in presets give the
//   values they name; band counts 12 and 1 read as absent (7 bands), a curve
//   of 300 values and a negative count are kept to 256 gains (run it under
//   the asan preset to see those reads stay inside the page's arrays);
// - the control's drags, wheel and double clicks, its hover animation and
//   automatic scale; the pages' answers to its records; drags on the picture
//   through the drag tool on a real edit view;
// - a tuning file whose "T" is 0 changes nothing.
#include "ToneTestSupport.h"

#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/LightCurveCtl.h"
#include "Products/Lumio/edit/panels/LightingPages.h"
#include "Products/Lumio/edit/tools/DragTools.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "Common/imaging/Scale.h"
#include "Common/ui/FancySlider.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/TestHarness.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace lighting_pages_test {
namespace
{
using namespace panelstest;
using namespace tonetest;

// Receives the presets a page offers and keeps their names and XML texts, so that a test can feed
// them back through SetParameters.
class CPresetList : public IDefaultConfigListSet
{
public:
    void AddDefault(const WCHAR* name, unsigned byteLength, const void* data) override
    {
        names.push_back(name);
        // byteLength includes the terminating zero, which is dropped here: "abc" arrives as 8
        // bytes, and 8 / 2 - 1 gives 3 characters. A length below one character would wrap round,
        // so the terminator must be there.
        texts.emplace_back(static_cast<const WCHAR*>(data), byteLength / sizeof(WCHAR) - 1);
    }
    std::vector<std::u16string> names, texts;
};

// A parent that keeps the curve control's messages.
class CCurveOwner : public CWnd
{
public:
    // The edit member means something only when withRecord is true and the message is
    // WM_LCECURVE_EDIT; otherwise it stays zeroed.
    struct Message
    {
        UINT message;
        WPARAM wParam;
        LCECurveEdit edit;
        bool withRecord;
    };
    std::vector<Message> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range test relies on WM_LCECURVE_EDIT being the lowest and
        // WM_LCECURVE_PICK_DARKENING the highest of the control's message numbers. Messages in the
        // range are answered with 0 and do not reach the base class.
        if (message >= WM_LCECURVE_EDIT && message <= WM_LCECURVE_PICK_DARKENING)
        {
            Message m{message, wParam, {}, lParam != 0};
            // The record is copied because the pointer need not outlive the message. Only an edit
            // message's lParam is read as a record.
            if (message == WM_LCECURVE_EDIT && lParam)
                m.edit = *reinterpret_cast<const LCECurveEdit*>(lParam);
            messages.push_back(m);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Shared ground for the control, page and group tests: a photograph, a quarter-size copy, a
// recording host, and helpers that create pages, render them and run the lighting filter directly
// for comparison.
class TheLighting : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder);
        ASSERT_FALSE(photo.IsNull());
        // The sides are divided as integers, so the copy is rounded down to whole pixels.
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        filterHost.working = photo;
    }
    void TearDown() override
    {
        // By handle: a page of a test's own body is gone (and its window with it) by now.
        for (HWND page : made)
            if (::IsWindow(page))
                ::DestroyWindow(page);
        PanelsTest::TearDown();
    }
    // Hands the page its host through GetFilterInfo before the window is created, and notes the
    // handle for TearDown. It uses EXPECT because ASSERT works only in functions that return void.
    template <class Page> Page& Make(Page& page)
    {
        FilterInfo info;
        page.GetFilterInfo(&info, &filterHost);
        EXPECT_TRUE(page.CreatePage(&host));
        made.push_back(page.m_hWnd);
        return page;
    }
    // Renders the whole source, not a section of it. When rendering fails the result may be null,
    // and the failure is already recorded by the EXPECT.
    CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source, const RenderOptions& options = {})
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, options));
        return out;
    }
    // The A key held down on the keyboard (true once the window layer says so), and let go.
    bool HoldA()
    {
        if (!win::test::input::KeyPress(host.m_hWnd, 'A'))
            return false;
        // GetKeyState follows the messages this thread has taken from its queue, so the key press
        // has to be pumped through before the high bit shows it as down.
        win::test::PumpUntilIdle();
        return (::GetKeyState('A') & 0x8000) != 0;
    }
    // Pumps after the release for the same reason as HoldA; without it GetKeyState would go on
    // reporting A as held to whatever runs next.
    void LetGoOfA()
    {
        win::test::input::KeyRelease(host.m_hWnd, 'A');
        win::test::PumpUntilIdle();
    }
    // The lighting filter run afresh on the record's settings.
    static CDIBPtr Direct(const CDIBPtr& source, const double* bright, const double* dark, CLCEParams params)
    {
        params.brighteningCurve = bright;
        params.darkeningCurve = dark;
        CLocalContrastEnhancement filter;
        return filter.Run(source, params);
    }

    CDIBPtr photo, quarter;
    CToneHost filterHost;
    // Handles rather than page pointers, because pages local to a test body are destroyed before
    // TearDown.
    std::vector<HWND> made;
};

// ---- the curve control ----

class TheLightCurveControl : public TheLighting
{
protected:
    void SetUp() override
    {
        TheLighting::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &host, 0));
        CWnd place;
        // The static control only marks the place: a 256 by 120 area whose position and id the
        // curve control takes over in CreateInPlace.
        ASSERT_TRUE(place.CreateEx(0, u"Static", u"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 266, 130}, &owner,
                                   kLightCurvePlaceholder));
        ASSERT_TRUE(plain.CreateInPlace(&place, kLightCurvePlaceholder));
        plain.interactive = 1;
        // With automatic scaling off the scale stays where a test puts it, and the tests that need
        // a fit call FitScale themselves.
        plain.SetAutoScale(FALSE);
        RECT c{};
        plain.GetClientRect(&c);
        // The size is read back from the control rather than assumed, as the client area can be
        // smaller than the placeholder's rectangle.
        width = c.right, height = c.bottom;
    }
    void TearDown() override
    {
        // The control is destroyed before its parent, and both before the base fixture takes down
        // the host window.
        plain.DestroyWindow();
        owner.DestroyWindow();
        TheLighting::TearDown();
    }
    void Mouse(CWnd& w, UINT message, UINT flags, int x, int y) { w.SendMessage(message, flags, MAKELPARAM(x, y)); }
    // The column for a level, rounded up so that turning it back does not land below the level.
    // With a width of 256, level 200 gives (51200 + 254) / 255 = 201, and 201 * 255 / 256 is
    // 200.2.
    int XOf(int level) const { return (level * width + 254) / 255; }

    CCurveOwner owner;
    CLCELightCurveCtl plain;
    int width = 0, height = 0;
};

TEST_F(TheLightCurveControl, dragsTheWholeDisplacementSinceThePressOntoTheCurves)
{
    ASSERT_GT(width, 100);
    EXPECT_EQ(std::u16string(u"Light Curves"), [&] {
        WCHAR t[32] = {};
        ::GetWindowTextW(plain.m_hWnd, t, 32);
        return std::u16string(t);
    }());
    // A press and release without movement: no drag, no message.
    Mouse(plain, WM_LBUTTONDOWN, MK_LBUTTON, 5, 60);
    Mouse(plain, WM_LBUTTONUP, 0, 5, 60);
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(plain.dragging, 0);
    // Forty pixels upward at level 0 raise the brightening gain there by 1.0.
    Mouse(plain, WM_LBUTTONDOWN, MK_LBUTTON, 0, 60);
    Mouse(plain, WM_MOUSEMOVE, MK_LBUTTON, 0, 59); // one pixel: the drag starts
    EXPECT_EQ(plain.dragging, 1);
    // The displacement counts from the press at 60 and not from the move that started the drag: 60
    // - 20 = 40 pixels, so the gain goes from 1.0 to exactly 2.0.
    Mouse(plain, WM_MOUSEMOVE, MK_LBUTTON, 0, 20);
    double b[256];
    plain.GetBrighteningCurve(b);
    EXPECT_NEAR(b[0], 2.0, 1e-9);
    ASSERT_FALSE(owner.messages.empty());
    EXPECT_EQ(owner.messages.back().message, WM_LCECURVE_EDIT);
    // wParam names the curve, 0 for brightening and 1 for darkening. This control changes its own
    // curve, so it sends no record with the message.
    EXPECT_EQ(owner.messages.back().wParam, 0u);
    EXPECT_FALSE(owner.messages.back().withRecord);
    // Back at the starting height: the curve taken at the press.
    Mouse(plain, WM_MOUSEMOVE, MK_LBUTTON, 0, 60);
    plain.GetBrighteningCurve(b);
    // Moves are not added up: each one starts again from the curve as it was at the press, so
    // returning to the starting height leaves nothing behind.
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    Mouse(plain, WM_LBUTTONUP, 0, 0, 60);
    EXPECT_EQ(plain.dragging, 0);
    // A right drag edits the darkening curve (upward lowers it, so downward raises it).
    Mouse(plain, WM_RBUTTONDOWN, MK_RBUTTON, XOf(200), 40);
    Mouse(plain, WM_MOUSEMOVE, MK_RBUTTON, XOf(200), 41);
    Mouse(plain, WM_MOUSEMOVE, MK_RBUTTON, XOf(200), 80);
    double d[256];
    plain.GetDarkeningCurve(d);
    EXPECT_GT(d[200], 1.5);
    EXPECT_EQ(owner.messages.back().wParam, 1u);
    Mouse(plain, WM_RBUTTONUP, 0, XOf(200), 80);
    // The wheel with Shift steps the darkening curve, and the steps add up.
    plain.GetDarkeningCurve(d);
    const double before = d[100];
    // Wheel messages carry screen coordinates, unlike the button and move messages above, hence
    // the conversion.
    POINT screen{XOf(100), 50};
    ::ClientToScreen(plain.m_hWnd, &screen);
    // Casting through short and WORD keeps -120 as the 16-bit pattern the high word must hold.
    plain.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(short(-120))), MAKELPARAM(screen.x, screen.y));
    plain.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(short(-120))), MAKELPARAM(screen.x, screen.y));
    plain.GetDarkeningCurve(d);
    // Two steps of 100 * 120 / 512000 make about 0.047. A single step would be about 0.023,
    // outside the tolerance of 0.01, so a lost second step would show.
    EXPECT_NEAR(d[100] - before, 2 * 100 * 120 / 512000.0, 0.01);
    // Not interactive: nothing.
    plain.interactive = 0;
    owner.messages.clear();
    // The non-interactive control must ignore both wheel and double click; the message list was
    // cleared first, so anything in it would come from these two.
    EXPECT_EQ(plain.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y)), 0);
    Mouse(plain, WM_LBUTTONDBLCLK, MK_LBUTTON, 10, 10);
    EXPECT_TRUE(owner.messages.empty());
}

TEST_F(TheLightCurveControl, sendsPicksForDoubleClicksAndGlidesItsHoverMark)
{
    Mouse(plain, WM_LBUTTONDBLCLK, MK_LBUTTON, XOf(64), 10);
    // Shift turns a left double click into a darkening pick, the same message the right button
    // sends.
    Mouse(plain, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, XOf(64), 10);
    Mouse(plain, WM_RBUTTONDBLCLK, MK_RBUTTON, XOf(128), 10);
    ASSERT_EQ(owner.messages.size(), 3u);
    EXPECT_EQ(owner.messages[0].message, WM_LCECURVE_PICK_BRIGHTENING);
    // The level is worked out from the column and need not be the one given to XOf: at a width of
    // 256, level 64 gives column 65, and MulDiv(65, 255, 256) rounds to 65.
    EXPECT_EQ(owner.messages[0].wParam, WPARAM(MulDiv(XOf(64), 255, width)));
    EXPECT_EQ(owner.messages[1].message, WM_LCECURVE_PICK_DARKENING);
    EXPECT_EQ(owner.messages[2].message, WM_LCECURVE_PICK_DARKENING);
    // The first hover after a clear is placed at once; later ones glide by thirds.
    plain.ClearHover();
    // The darkening level 300 is outside the range and is kept to 255. The shown mark starts at 90
    // without a glide because ClearHover left no earlier position.
    plain.SetHover(90, 300);
    EXPECT_EQ(std::tuple(plain.shownHoverBrightening, plain.hoverDarkening), std::tuple(90, 255));
    plain.SetHover(180, 255);
    // SetHover already takes the first step itself: (180 - 90 + 1) / 3 = 30, so the mark stands at
    // 120 before the animation runs.
    EXPECT_EQ(plain.shownHoverBrightening, 90 + (180 - 90 + 1) / 3) << "one step at once";
    // AnimationStep returns true while there is still way to go; the loop replaces the timer and
    // must end exactly on the target.
    while (plain.AnimationStep())
    {
    }
    EXPECT_EQ(plain.shownHoverBrightening, 180);
    // The mouse leaving clears both at once.
    plain.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(std::tuple(plain.hoverBrightening, plain.hoverDarkening, plain.shownHoverBrightening),
              std::tuple(kNoHover, kNoHover, 0));
    // The automatic scale: a peak of 3.0 on a scale of 5 stays, a peak of 6.0 takes 36.
    double curve[256];
    std::fill(std::begin(curve), std::end(curve), 1.0);
    curve[40] = 3.0;
    plain.SetBrighteningCurve(curve);
    plain.brighteningScale = 5.0;
    // Called by hand because automatic scaling is off in this fixture.
    plain.FitScale();
    EXPECT_DOUBLE_EQ(plain.brighteningScale, 5.0);
    curve[40] = 6.0;
    plain.SetBrighteningCurve(curve);
    plain.FitScale();
    EXPECT_DOUBLE_EQ(plain.brighteningScale, 36.0);
}

TEST_F(TheLightCurveControl, reportsTheLightTuneVariantsStepsAsRecords)
{
    CLCELightTuneCurveCtl tune;
    CWnd place;
    ASSERT_TRUE(place.CreateEx(0, u"Static", u"", WS_CHILD | WS_VISIBLE, RECT{10, 140, 266, 190}, &owner, 5));
    ASSERT_TRUE(tune.CreateInPlace(&place, 5));
    tune.interactive = 1;
    // 31 pixels upward: a step of 1550 / 30 = 51; the curves stay to the owner.
    Mouse(tune, WM_LBUTTONDOWN, MK_LBUTTON, 50, 40);
    Mouse(tune, WM_MOUSEMOVE, MK_LBUTTON, 50, 39);
    // The step counts from the press: 40 - 9 = 31 pixels, and 31 * 50 / 30 = 51.67 is cut to 51.
    Mouse(tune, WM_MOUSEMOVE, MK_LBUTTON, 50, 9);
    Mouse(tune, WM_LBUTTONUP, 0, 50, 9);
    std::vector<LCECurveEdit> records;
    for (const auto& m : owner.messages)
        if (m.message == WM_LCECURVE_EDIT && m.withRecord)
            records.push_back(m.edit);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().kind, kCurveEditBegin);
    EXPECT_EQ(records.back().kind, kCurveEditEnd);
    // The last step stands just before the end record. Its delta is the whole displacement since
    // the press, not the difference from the step before.
    EXPECT_EQ(records[records.size() - 2].kind, kCurveEditStep);
    EXPECT_EQ(records[records.size() - 2].delta, 51);
    double b[256];
    tune.GetBrighteningCurve(b);
    // All gains are still 1.0 after the drag: the owner has to work out new curves and set them.
    EXPECT_EQ(*std::max_element(b, b + 256), 1.0);
    // A wheel notch down: -1; on the darkening side the sign turns.
    owner.messages.clear();
    POINT screen{50, 20};
    ::ClientToScreen(tune.m_hWnd, &screen);
    tune.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), MAKELPARAM(screen.x, screen.y));
    tune.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(short(-120))), MAKELPARAM(screen.x, screen.y));
    records.clear();
    for (const auto& m : owner.messages)
        if (m.withRecord)
            records.push_back(m.edit);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::tuple(records[0].kind, records[0].darkening, records[0].delta), std::tuple(int(kCurveEditWheel), 0, -1));
    // Shift selects the darkening side, where the same downward notch arrives as +1 instead of -1.
    EXPECT_EQ(std::tuple(records[1].kind, records[1].darkening, records[1].delta), std::tuple(int(kCurveEditWheel), 1, 1));
    // The control is a local with a window under owner, so it is destroyed here, before the
    // fixture destroys owner.
    tune.DestroyWindow();
}

TEST_F(TheLightCurveControl, paintsItsSectionsTheStripAndOnlyTheGroundWithNeitherAndIsLookedAt)
{
    double curve[256];
    // Two bells on a flat gain of 1.0: brightening peaks at 3.0 at level 60 and darkening at 2.0
    // at level 200, far enough apart to tell the sections from each other in the saved picture.
    for (int i = 0; i < 256; ++i)
        curve[i] = 1.0 + 2.0 * std::exp(-(i - 60.0) * (i - 60.0) / 1800.0);
    plain.SetBrighteningCurve(curve);
    for (int i = 0; i < 256; ++i)
        curve[i] = 1.0 + 1.0 * std::exp(-(i - 200.0) * (i - 200.0) / 1800.0);
    plain.SetDarkeningCurve(curve);
    plain.SetShowLevelRamp(TRUE);
    plain.SetHover(60, 200);
    // Runs the hover glide to its end so that the picture shows the marks at their final levels.
    while (plain.AnimationStep())
    {
    }
    const CDIBPtr both = plain.MakePicture();
    ASSERT_FALSE(both.IsNull());
    EXPECT_EQ(both->GetWidth(), 512);
    EXPECT_EQ(both->GetHeight(), 2 * height - 4);
    // The strip's level ramp: grey of the column's level at the bottom row.
    BYTE px[3];
    // The picture has 512 columns for 256 levels, two for each, so column 511 belongs to level 255
    // and the ramp there is white.
    both->GetPixelColor(511, both->GetHeight() - 1, px);
    EXPECT_EQ(std::tuple(px[0], px[1], px[2]), std::tuple(255, 255, 255));
    plain.showBrightening = plain.showDarkening = 0;
    plain.SetShowLevelRamp(FALSE);
    const CDIBPtr neither = plain.MakePicture();
    // A grid of every 7th row and 13th column stands for the whole picture; with both sections and
    // the ramp off, each sampled pixel must be the background colour.
    for (int y = 0; y < neither->GetHeight(); y += 7)
        for (int x = 0; x < 512; x += 13)
        {
            neither->GetPixelColor(x, y, px);
            // Pixel bytes come in the order blue, green, red, so they are turned round for RGB.
            EXPECT_EQ(RGB(px[2], px[1], px[0]), plain.curveColors[kCurveBackground]) << x << "," << y;
        }
    plain.showBrightening = plain.showDarkening = 1;
    plain.SetShowLevelRamp(TRUE);
    win::test::PumpUntilIdle();
    // The picture is for a person to look at; the test itself checks only that it could be saved.
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(plain.m_hWnd), edittest::PicturePath("light-curve-control")));
}

// ---- simple lighting ----

class TheSimpleLighting : public TheLighting
{
protected:
    void SetUp() override
    {
        TheLighting::SetUp();
        Make(simple);
    }
    CLCESimple2Dlg simple;
};

TEST_F(TheSimpleLighting, rendersAsTheLightingFilterOnTheSimpleCurvesAtBothScales)
{
    // The automatic button depends on histograms that only a render produces, so it starts
    // disabled on a new page.
    EXPECT_FALSE(simple.IsAutoEnabled()) << "until the analysis is made";
    simple.SetSliders(40, 20, -30);
    for (const CDIBPtr& source : {photo, quarter})
    {
        // A new page for each size, so that no analysis from the other picture is carried over.
        CLCESimple2Dlg page;
        Make(page);
        page.SetSliders(40, 20, -30);
        const CDIBPtr ours = Render(page, source);
        CLCELightCurve model;
        model.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
        // Slider positions are hundredths of the model's values: 40, 20 and -30 become 0.4, 0.2
        // and -0.3.
        model.SetSimple(0.4, 0.2, -0.3);
        double b[256], d[256];
        model.GetBrighteningCurve(b);
        model.GetDarkeningCurve(d);
        CLCEParams params;
        // Both radii are half the shorter side, so they shrink with the picture and the
        // quarter-size render uses its own value.
        params.maxMapRadius = params.minMapRadius = std::min(source->GetWidth(), source->GetHeight()) / 2;
        params.channelMix = 100;
        std::string why;
        EXPECT_TRUE(SameBytes(ours, Direct(source, b, d, params), &why)) << source->GetWidth() << ": " << why;
        EXPECT_TRUE(page.IsAutoEnabled());
        EXPECT_FALSE(page.IsAnalysisPending());
    }
    // Auto: the model's proposal from the histograms of the first full render.
    Render(simple, photo);
    double s = 0, m = 0, h = 0;
    ASSERT_TRUE(simple.GetModel().GetAutoSimpleValues(&s, &m, &h));
    simple.Auto();
    // Auto must put the model's own proposal on the sliders, each value turned into a whole
    // position by SliderOf.
    EXPECT_EQ(simple.GetSliders(), (std::array<int, 3>{SliderOf(s), SliderOf(m), SliderOf(h)}));
    EXPECT_TRUE(simple.CanApply(0));
    simple.Reset();
    // With all sliders back at their starting values there is nothing to apply.
    EXPECT_FALSE(simple.CanApply(0));
}

TEST_F(TheSimpleLighting, roundTripsItsTextAndReadsItsPresets)
{
    simple.SetSliders(25, -10, 75);
    ::SendMessageW(simple.m_hWnd, WM_COMMAND, MAKEWPARAM(kLightWarning, BN_CLICKED), 0);
    const std::u16string written = Xml(simple);
    EXPECT_TRUE(PassesXmllint(written, folder));
    EXPECT_NE(written.find(u"<float id=\"Shadows\">0.250000</float>"), std::u16string::npos);
    CLCESimple2Dlg fresh;
    Make(fresh);
    const CPreset entry = Entry(written);
    fresh.SetParameters(&entry, 0);
    // Writing again what was read must give the same text, character for character; a setting lost
    // while reading or writing would show here.
    EXPECT_EQ(Xml(fresh), written);
    EXPECT_EQ(filterHost.Count("refresh 1"), 1) << "a text asks for a forced preview";
    CPresetList list;
    ASSERT_TRUE(simple.GetDefaultPresets(&list));
    ASSERT_EQ(list.names.size(), 3u);
    EXPECT_NE(list.texts[1].find(u"<float id=\"Midtones\">-0.000000</float>"), std::u16string::npos)
        << "the second writes a negative zero";
    // The slider positions the three presets must give. The second one's negative zero for the
    // midtones has to read back as plain 0.
    const std::array<int, 3> values[3] = {{30, 20, 0}, {0, 0, -30}, {30, 20, -30}};
    for (size_t i = 0; i < 3; ++i)
    {
        const CPreset p = Entry(list.texts[i]);
        fresh.SetParameters(&p, 0);
        EXPECT_EQ(fresh.GetSliders(), values[i]) << i;
    }
    // A text without slider values: each missing one becomes 0 instead of keeping what the third
    // preset left (30, 20, -30).
    const CPreset onlyWarning = Entry(u"<?xml version=\"1.0\"?><command><name>LCE</name><parameters>"
                                      u"<int id=\"Warning\">1</int></parameters></command>");
    fresh.SetParameters(&onlyWarning, 0);
    EXPECT_EQ(fresh.GetSliders(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(fresh.HasWarning(), 1);
}

TEST_F(TheSimpleLighting, movesItsSlidersByTheLevelsUnderTheDragToolOnAnEditView)
{
    CEditDIBView view;
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, 100));
    view.ReplaceImage(photo, true);
    // At a zoom of 1:1 one client pixel is one picture pixel, so the click below lands on the
    // pixel whose levels are read.
    view.SetZoom(1, 1, false);
    win::test::PumpUntilIdle();
    CDragTool tool;
    // The host hands out this tool and view when the page asks for a tool in ActivateTool, so both
    // must be set before that call.
    filterHost.offered = &tool;
    filterHost.view = &view;
    simple.ActivateTool();
    EXPECT_EQ(filterHost.created.Data1, kDragToolId.Data1);
    EXPECT_EQ(tool.GetThreshold().cx, 1);
    EXPECT_EQ(tool.GetCursor() != nullptr, true);
    Render(simple, photo); // the analysis
    // The levels of a pixel of the picture, as the page reads them.
    const POINT pixel{120, 60};
    int bright = -1, dark = -1;
    // The expected values are taken from the same filter and model the page uses, before the click
    // changes the sliders.
    ASSERT_TRUE(simple.GetFullFilter().GetLocalMinMax(pixel.x, pixel.y, &bright, &dark));
    double s = 0, m = 0, h = 0;
    // The first level is the darkening one, the second the brightening one; -1 leaves that side
    // out of the adjustment.
    ASSERT_TRUE(simple.GetModel().GetAutoSimpleValuesAt(-1, bright, &s, &m, &h));
    // The picture need not start at the view's corner, so the pixel is converted to client
    // coordinates before the mouse messages are sent.
    const POINT at = view.ImageToClient(pixel);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(simple.GetSliders()[0], SliderOf(s)) << "the left button: the pixel's brightening level";
    EXPECT_EQ(simple.GetSliders()[1], SliderOf(m));
    // The right button: the darkening level moves the highlights.
    double s2 = 0, m2 = 0, h2 = 0;
    ASSERT_TRUE(simple.GetModel().GetAutoSimpleValuesAt(dark, -1, &s2, &m2, &h2));
    view.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    view.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(simple.GetSliders()[2], SliderOf(h2));
    simple.DeactivateTool();
    // tool was declared after view and is destroyed first, so the view has to let go of it here.
    view.SetTool(nullptr);
    view.DestroyWindow();
}

TEST_F(TheSimpleLighting, adjustsForBothLevelsWithBothButtonsDownTheBrighteningFirst)
{
    Render(simple, photo); // the analysis
    int bright = -1, dark = -1;
    ASSERT_TRUE(simple.LevelsAt(0.5, 0.5, &bright, &dark));
    // The brightening adjustment from the sliders at 0, the darkening one from its result.
    double s = 0, m = 0, h = 0;
    ASSERT_TRUE(simple.GetModel().GetAutoSimpleValuesAt(-1, bright, &s, &m, &h));
    // The page keeps the first result only as whole slider positions, so the second adjustment
    // starts from rounded values: a position of 44 goes on as 0.44. Leaving this out could make
    // the expected result differ by a step.
    s = SliderOf(s) / 100.0, m = SliderOf(m) / 100.0, h = SliderOf(h) / 100.0;
    ASSERT_TRUE(simple.GetModel().GetAutoSimpleValuesAt(dark, -1, &s, &m, &h));
    const std::array<int, 3> both{SliderOf(s), SliderOf(m), SliderOf(h)};
    DragToolEvent e{};
    e.kind = kDragPress;
    e.flags = MK_LBUTTON | MK_RBUTTON;
    e.u = e.v = e.pressU = e.pressV = 0.5;
    // The event goes straight to the page without a view or tool; only the flags say which buttons
    // are down.
    simple.OnNotify(kDragToolNotify, &e);
    EXPECT_EQ(simple.GetSliders(), both);
    // The right button alone, from the sliders at 0: not the same, so the order above shows.
    CLCESimple2Dlg other;
    Make(other);
    Render(other, photo);
    e.flags = MK_RBUTTON;
    other.OnNotify(kDragToolNotify, &e);
    double s2 = 0, m2 = 0, h2 = 0;
    ASSERT_TRUE(other.GetModel().GetAutoSimpleValuesAt(dark, -1, &s2, &m2, &h2));
    EXPECT_EQ(other.GetSliders(), (std::array<int, 3>{SliderOf(s2), SliderOf(m2), SliderOf(h2)}));
    EXPECT_NE(other.GetSliders(), both);
}

TEST_F(TheSimpleLighting, rendersTheSameWithATuningFileWhoseTIsZero)
{
    simple.SetSliders(50, 0, -20);
    // The render to compare with is made before the environment changes, so it cannot be affected
    // by the file written below.
    const CDIBPtr plain = Render(simple, quarter);
    const std::string config = folder + "/config";
    std::filesystem::create_directories(config + "/Vor Systems");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the page below is created.
    std::ofstream(config + "/Vor Systems/Lumio.ini") << "[SMCM]\nT=0\n[LocalLevels]\nMFac=0\n";
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv below may invalidate the pointer from getenv. Afterwards the
    // pointer is only tested for null, to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // A new page made after the variable is set, so that settings read while a page is created or
    // rendered come from this file.
    CLCESimple2Dlg tuned;
    Make(tuned);
    tuned.SetSliders(50, 0, -20);
    const CDIBPtr withFile = Render(tuned, quarter);
    // Put back before the comparison, so that later tests in this process see the environment as
    // it was.
    before ? ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    std::string why;
    EXPECT_TRUE(SameBytes(plain, withFile, &why)) << why;
}

// ---- light tune ----

class TheLightTune : public TheLighting
{
protected:
    void SetUp() override
    {
        TheLighting::SetUp();
        Make(tune);
    }
    // The curve's window rectangle in the page's client coordinates, the same system SliderRect
    // uses, so the two can be compared directly. MapWindowPoints treats the RECT as two points.
    RECT CurveRect()
    {
        RECT r{};
        ::GetWindowRect(tune.GetCurves().m_hWnd, &r);
        ::MapWindowPoints(nullptr, tune.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    RECT SliderRect(bool darkening, int i)
    {
        RECT r{};
        ::GetWindowRect(tune.GetBandSlider(darkening, i).m_hWnd, &r);
        ::MapWindowPoints(nullptr, tune.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    CLCELightTuneDlg tune;
};

TEST_F(TheLightTune, laysOutItsBandsAroundTheCurveAndStoresTheCount)
{
    EXPECT_EQ(tune.GetBandCount(), kDefaultBands);
    // The argument is the position in the list of choices, not the count: entry 0 is 2 bands, 2 is
    // 5, 3 is 7 and 4 is 9.
    tune.ChooseBandEntry(0); // 2 bands
    ASSERT_EQ(tune.GetBandCount(), 2);
    const RECT c = CurveRect();
    EXPECT_EQ(SliderRect(false, 0).left, c.left);
    // This comes to c.right: with two bands, the last slider starts 24 pixels before the curve's
    // right edge and is 24 wide, so the sliders span the curve from edge to edge.
    EXPECT_EQ(SliderRect(false, 1).right, c.left + (c.right - c.left - 24) + 24);
    EXPECT_EQ(SliderRect(false, 0).bottom, c.top - 2);
    EXPECT_EQ(SliderRect(true, 0).top, c.bottom + 2);
    // A slider beyond the current count has no window, so its handle must be checked before it is
    // used.
    EXPECT_EQ(tune.GetBandSlider(false, 2).m_hWnd, nullptr);
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\LCE"), "LightTune-NumPoints|REG_DWORD|2\n");
    tune.ChooseBandEntry(4);
    EXPECT_EQ(tune.GetBandCount(), 9);
    EXPECT_NE(tune.GetBandSlider(true, 8).m_hWnd, nullptr);
    // A fresh page takes the stored count; a stored 12 keeps its own.
    CLCELightTuneDlg fresh;
    Make(fresh);
    EXPECT_EQ(fresh.GetBandCount(), 9);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kLightTuneKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Written directly to the registry because the page's own list offers no such count; a new
    // page must then fall back to kDefaultBands.
    const DWORD twelve = 12;
    RegSetValueExW(key, kLightTuneValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&twelve), sizeof(twelve));
    RegCloseKey(key);
    CLCELightTuneDlg other;
    Make(other);
    EXPECT_EQ(other.GetBandCount(), kDefaultBands);
}

TEST_F(TheLightTune, raisesABandByADragOnTheCurveAndMarksItsSideCustom)
{
    tune.ChooseBandEntry(2); // 5 bands
    // The render supplies the analysis behind the automatic side, so it comes before the drag.
    Render(tune, quarter);
    EXPECT_TRUE(tune.IsAutoEnabled());
    CLCELightTuneCurveCtl& curve = tune.GetCurves();
    RECT client{};
    curve.GetClientRect(&client);
    // At the centre of band 2 (level 128), 60 pixels upward: that band by 1.0.
    const int x = MulDiv(128, client.right, 255);
    curve.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, client.bottom - 2));
    curve.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, client.bottom - 3));
    // 60 pixels from the press give a step of 60 * 50 / 30 = 100, which is a full 1.0 for the band
    // at the press level.
    curve.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, client.bottom - 2 - 60));
    curve.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, client.bottom - 62));
    EXPECT_NEAR(tune.GetBrighteningBand(2), 1.0, 1e-9);
    // A band farther from the press level takes a smaller share of the step: band 1, centred at
    // level 64, moves, but by less than half.
    EXPECT_LT(tune.GetBrighteningBand(1), 0.5);
    EXPECT_GT(tune.GetBrighteningBand(1), 0.0);
    EXPECT_EQ(tune.GetBandSlider(false, 2).GetPos(), 100);
    EXPECT_EQ(tune.IsAutoBrightening(), 0);
    // While a side is custom its amount label carries the custom text in brackets; the check after
    // the amount slider moves expects no bracket at all.
    EXPECT_EQ(tune.AmountLabel(false).find(u"(" + panelcolors::LoadPanelText(kTextCustom) + u")") != std::u16string::npos,
              true);
    // The render follows the bands.
    double b[256], d[256];
    CLCELightCurve model;
    model.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
    double bands[5], darks[5];
    // Reads the bands back from the page and builds the curves in a separate model, so the
    // comparison shows that the render used the values the page reports.
    for (int i = 0; i < 5; ++i)
        bands[i] = tune.GetBrighteningBand(i), darks[i] = tune.GetDarkeningBand(i);
    model.SetBrighteningBands(5, bands);
    model.SetDarkeningBands(5, darks);
    model.GetBrighteningCurve(b);
    model.GetDarkeningCurve(d);
    CLCEParams params;
    params.maxMapRadius = params.minMapRadius = std::min(quarter->GetWidth(), quarter->GetHeight()) / 2;
    std::string why;
    EXPECT_TRUE(SameBytes(Render(tune, quarter), Direct(quarter, b, d, params), &why)) << why;
    // Its amount slider makes the side automatic again.
    tune.GetAmountSlider(false).SetPos(40);
    // The change message is sent by hand, with the slider's window handle in wParam to say which
    // slider it was.
    tune.SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(tune.GetAmountSlider(false).m_hWnd), 0);
    EXPECT_EQ(tune.IsAutoBrightening(), 1);
    EXPECT_EQ(tune.AmountLabel(false).find(u"("), std::u16string::npos);
    // A band slider moved by hand: custom.
    tune.GetBandSlider(false, 4).SetPos(70);
    tune.SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(tune.GetBandSlider(false, 4).m_hWnd), 0);
    EXPECT_NEAR(tune.GetBrighteningBand(4), 0.70, 1e-12);
    EXPECT_EQ(tune.IsAutoBrightening(), 0);
    // A double click at a level: the amount of that level, the side automatic.
    const double amount = tune.GetCurves().GetAutoBrighteningBand(5, 100);
    tune.SendMessage(WM_LCECURVE_PICK_BRIGHTENING, 100, 0);
    EXPECT_EQ(tune.GetAmountSlider(false).GetPos(), std::min(SliderOf(std::sqrt(std::max(amount, 0.0))), 100));
    EXPECT_EQ(tune.IsAutoBrightening(), 1);
}

TEST_F(TheLightTune, movesEveryBandAlikeByACurveDragWithTheAKeyHeld)
{
    tune.ChooseBandEntry(2); // 5 bands
    Render(tune, quarter);
    // The starting values are kept because the drag adds to what each band already has.
    double before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = tune.GetBrighteningBand(i);
    // Checked before the drag: without the key down the same movement would be weighted by
    // distance and the test would examine the wrong path.
    ASSERT_TRUE(HoldA());
    CLCELightTuneCurveCtl& curve = tune.GetCurves();
    RECT client{};
    curve.GetClientRect(&client);
    // At level 128, 30 pixels upward: a step of 50, every band by 0.5 whatever its distance.
    const int x = MulDiv(128, client.right, 255);
    curve.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, client.bottom - 2));
    curve.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, client.bottom - 3));
    curve.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, client.bottom - 2 - 30));
    curve.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, client.bottom - 32));
    // Released only after the button went up, so the whole drag ran with the key held.
    LetGoOfA();
    for (int i = 0; i < 5; ++i)
    {
        // 30 pixels make 30 * 50 / 30 = 50, or 0.5 for each band with no weighting by distance,
        // and a band that would pass 1.0 stops there.
        EXPECT_NEAR(tune.GetBrighteningBand(i), std::min(before[i] + 0.5, 1.0), 1e-9) << i;
        EXPECT_EQ(tune.GetBandSlider(false, i).GetPos(), SliderOf(tune.GetBrighteningBand(i))) << i;
    }
    EXPECT_EQ(tune.IsAutoBrightening(), 0);
}

TEST_F(TheLightTune, stepsTheBandsWithTheWheelOverThePictureAndKeepsTheSteps)
{
    tune.ChooseBandEntry(2);
    Render(tune, quarter);
    int bright = 0, dark = 0;
    const SIZE size = tune.GetSourceSize();
    // The levels under the centre of the picture fix the weights expected below; reading them
    // needs the render above.
    ASSERT_TRUE(tune.LevelsAt(0.5, 0.5, &bright, &dark));
    DragToolEvent wheel{};
    wheel.kind = kDragWheel;
    wheel.pressU = wheel.pressV = 0.5;
    wheel.wheelDelta = 120;
    tune.OnNotify(kDragToolNotify, &wheel);
    tune.OnNotify(kDragToolNotify, &wheel);
    for (int i = 0; i < 5; ++i)
    {
        // The five centres are 0, 64, 128, 191 and 255.
        const double c = std::round(i * 255.0 / 4);
        // A bell curve around the brightening level with a spread of 30 levels (900 = 30 * 30): a
        // band 30 levels away gets a weight of exp(-0.5), about 0.61.
        const double w = std::exp(-(c - bright) * (c - bright) / (2.0 * 900.0));
        // Each notch adds its weight / 100, so two notches at weight 0.61 make about 0.012. A
        // slider shows whole hundredths only, so the band value itself must hold the fraction for
        // small steps to add up.
        EXPECT_NEAR(tune.GetBrighteningBand(i), std::min(2 * w / 100.0, 1.0), 1e-9) << i;
    }
    // Off the picture's border: no levels, nothing happens.
    wheel.pressU = 0.0;
    const double kept = tune.GetBrighteningBand(2);
    tune.OnNotify(kDragToolNotify, &wheel);
    // An exact comparison, since an ignored event must leave the very same value.
    EXPECT_EQ(tune.GetBrighteningBand(2), kept);
    EXPECT_GT(size.cx, 0);
}

TEST_F(TheLightTune, roundTripsItsTextAndReadsBandCountsOutsideItsRangeAsAbsent)
{
    tune.ChooseBandEntry(3); // 7
    // Darkening sliders run to the negative side, while the text stores the positive amount. The
    // text also numbers bands from 1, so slider 3 at -45 is written as DarkenBand4 with 45.
    tune.GetBandSlider(true, 3).SetPos(-45);
    tune.SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(tune.GetBandSlider(true, 3).m_hWnd), 0);
    tune.GetContrastSlider().SetPos(-20);
    const std::u16string written = Xml(tune);
    EXPECT_TRUE(PassesXmllint(written, folder));
    EXPECT_NE(written.find(u"<int id=\"DarkenBand4\">45</int>"), std::u16string::npos);
    // The id must be spelled exactly like this, as it is part of the text format; a changed
    // spelling in the page would fail here.
    EXPECT_NE(written.find(u"<int id=\"AutoBrigthening\">"), std::u16string::npos);
    CLCELightTuneDlg fresh;
    Make(fresh);
    const CPreset entry = Entry(written);
    fresh.SetParameters(&entry, 0);
    EXPECT_EQ(Xml(fresh), written);
    CPresetList none;
    // The page answers that it handles default presets but offers none, so the list stays empty.
    EXPECT_TRUE(tune.GetDefaultPresets(&none));
    EXPECT_TRUE(none.names.empty());
    // No count at all, one above the range, one below it and a negative one; each must leave the
    // page with kAbsentBands.
    for (const char16_t* count : {u"", u"<int id=\"NumToneBands\">12</int>", u"<int id=\"NumToneBands\">1</int>",
                                  u"<int id=\"NumToneBands\">-3</int>"})
    {
        std::u16string text = u"<?xml version=\"1.0\"?><command><name>LCE</name><parameters>" + std::u16string(count);
        // Twelve band values follow whatever the count says, more than the page then uses, so
        // reading must stop at the accepted count.
        for (int i = 1; i <= 12; ++i)
            text += u"<int id=\"BrightenBand" + win32::Utf8ToUtf16(std::to_string(i)) + u"\">150</int>";
        text += u"</parameters></command>";
        const CPreset p = Entry(text);
        fresh.SetParameters(&p, 0);
        EXPECT_EQ(fresh.GetBandCount(), kAbsentBands) << win32::Utf16ToUtf8(count);
        // 150 stands for 1.5 and is cut to 1.0. Index 6 is the last of the seven bands.
        EXPECT_EQ(fresh.GetBrighteningBand(6), 1.0) << "kept to 0..1";
        EXPECT_EQ(fresh.IsAutoBrightening(), 0);
    }
}

// ---- light curves ----

class TheLightCurves : public TheLighting
{
protected:
    void SetUp() override
    {
        TheLighting::SetUp();
        Make(curves);
    }
    CLCELightCurveDlg curves;
};

TEST_F(TheLightCurves, mapsItsSlidersToStrengthsAndScalesToRadii)
{
    // Above 100 the two sides follow different curves. Brightening goes on in a straight line, 1 +
    // 4 * 0.5 = 3.0 at 150, while the darkening values fit a cube: 1 + 5 * 0.125 = 1.625 at 150
    // and 6.0 at 200.
    EXPECT_DOUBLE_EQ(CLCELightCurveDlg::BrighteningStrength(150), 3.0);
    EXPECT_DOUBLE_EQ(CLCELightCurveDlg::BrighteningStrength(200), 5.0);
    EXPECT_DOUBLE_EQ(CLCELightCurveDlg::DarkeningStrength(150), 1.625);
    EXPECT_DOUBLE_EQ(CLCELightCurveDlg::DarkeningStrength(200), 6.0);
    EXPECT_DOUBLE_EQ(CLCELightCurveDlg::BrighteningStrength(70), 0.7);
    for (int p : {0, 40, 100, 130, 150, 200})
    {
        // Turning a strength back into a position must give the same position on both sides of the
        // bend at 100, otherwise a slider would drift when its value is stored and read again.
        EXPECT_EQ(CLCELightCurveDlg::BrighteningStrengthPosition(CLCELightCurveDlg::BrighteningStrength(p)), p);
        EXPECT_EQ(CLCELightCurveDlg::DarkeningStrengthPosition(CLCELightCurveDlg::DarkeningStrength(p)), p);
    }
    // Half the shorter side of 2000 by 1000 is 500. Scale 1 takes 28 * 28 / 10000 of that, 39
    // after rounding, and scale 10 takes all of it.
    EXPECT_EQ(CLCELightCurveDlg::Radius(1, 2000, 1000), MulDiv(28 * 28, 500, 10000)) << "7.84 % of half the side";
    EXPECT_EQ(CLCELightCurveDlg::Radius(10, 2000, 1000), 500);
}

TEST_F(TheLightCurves, preparesItsAnalysisOnlyWhenTheScaleChanges)
{
    Render(curves, quarter);
    // MapBuilds counts how often the costly part of the render was prepared, which is what this
    // test follows.
    EXPECT_EQ(curves.MapBuilds(), 1);
    win::test::PumpUntilIdle(); // the first analysis' message builds both automatic curves
    EXPECT_FALSE(curves.IsFirstRenderPending());
    curves.MoveSlider(kLightContrast, 20);
    Render(curves, quarter);
    EXPECT_EQ(curves.MapBuilds(), 1) << "contrast alone";
    // The scale sets the map radius, so the earlier maps no longer fit and have to be built again.
    curves.MoveSlider(kCurveScale, 6);
    const CDIBPtr ours = Render(curves, quarter);
    EXPECT_EQ(curves.MapBuilds(), 2) << "a new scale";
    double b[256], d[256];
    // The page's current curves are handed to the direct run, so the comparison covers the radius
    // and contrast the page passes on, not how it built the curves.
    curves.GetCurves().GetBrighteningCurve(b);
    curves.GetCurves().GetDarkeningCurve(d);
    CLCEParams params;
    params.maxMapRadius = params.minMapRadius =
        CLCELightCurveDlg::Radius(6, quarter->GetWidth(), quarter->GetHeight());
    params.contrast = 20;
    std::string why;
    EXPECT_TRUE(SameBytes(ours, Direct(quarter, b, d, params), &why)) << why;
    EXPECT_TRUE(curves.IsAutoEnabled());
    // A drag on the picture bends the curve at the press point's level and makes the side custom.
    int bright = 0, dark = 0;
    ASSERT_TRUE(curves.LevelsAt(0.5, 0.5, &bright, &dark));
    DragToolEvent e{};
    e.pressU = e.pressV = e.u = e.v = 0.5;
    e.kind = kDragStart;
    curves.OnNotify(kDragToolNotify, &e);
    e.kind = kDragMove;
    e.flags = MK_LBUTTON;
    // Press at 100 and now at 80, so 20 pixels upward, which raises brightening at the press
    // point's level; b from above still holds the curve before the drag.
    e.pressY = 100;
    e.y = 80;
    curves.OnNotify(kDragToolNotify, &e);
    double after[256];
    curves.GetCurves().GetBrighteningCurve(after);
    EXPECT_GT(after[bright], b[bright]);
    EXPECT_EQ(curves.IsAutoBrightening(), 0);
    e.kind = kDragEnd;
    curves.OnNotify(kDragToolNotify, &e);
}

TEST_F(TheLightCurves, movesTheStrengthSliderInsteadOfTheCurveByAnImageDragWithTheAKeyHeld)
{
    Render(curves, quarter);
    win::test::PumpUntilIdle(); // both automatic curves
    // The positions before the drag, since the expectations are differences and not fixed values.
    const int strength = curves.GetSlider(kCurveBrighteningStrength).GetPos();
    const int darkStrength = curves.GetSlider(kCurveDarkeningStrength).GetPos();
    ASSERT_TRUE(HoldA());
    DragToolEvent e{};
    e.pressU = e.pressV = e.u = e.v = 0.5;
    e.kind = kDragStart;
    e.pressY = e.y = 100;
    curves.OnNotify(kDragToolNotify, &e);
    e.kind = kDragMove;
    e.flags = MK_LBUTTON;
    e.y = 88; // 12 pixels up: the brightening strength by 12
    curves.OnNotify(kDragToolNotify, &e);
    // Movement counts from the last event: 100 - 88 = 12, then 88 - 84 = 4, 16 together. Counting
    // from the press each time would add 12 and then 16.
    e.y = 84; // 4 more from the last event
    curves.OnNotify(kDragToolNotify, &e);
    e.kind = kDragEnd;
    curves.OnNotify(kDragToolNotify, &e);
    // The right button: the darkening strength by (current y - last y).
    e.kind = kDragStart;
    // A new start sets the last height to 50, so the next move counts 57 - 50 = 7 and nothing
    // carries over from the first drag. For darkening, downward is the raising direction.
    e.pressY = e.y = 50;
    curves.OnNotify(kDragToolNotify, &e);
    e.kind = kDragMove;
    e.flags = MK_RBUTTON;
    e.y = 57;
    curves.OnNotify(kDragToolNotify, &e);
    e.kind = kDragEnd;
    curves.OnNotify(kDragToolNotify, &e);
    // Let go before the checks; the slider positions are already set by then.
    LetGoOfA();
    EXPECT_EQ(curves.GetSlider(kCurveBrighteningStrength).GetPos(), strength + 16);
    EXPECT_EQ(curves.GetSlider(kCurveDarkeningStrength).GetPos(), darkStrength + 7);
    EXPECT_EQ(std::pair(curves.IsAutoBrightening(), curves.IsAutoDarkening()), std::pair(1, 1))
        << "no curve bent: both sides stay automatic";
}

TEST_F(TheLightCurves, captionsAnAutomaticAmountWithItsValueAndACustomOneWithTheCustomTextAlone)
{
    Render(curves, quarter);
    win::test::PumpUntilIdle(); // both automatic curves
    curves.MoveSlider(kCurveBrighteningAmount, 40);
    // Captions are compared after a render, here and after each change below.
    Render(curves, quarter);
    CBitmapSlider& amount = curves.GetSlider(kCurveBrighteningAmount).GetSlider();
    // GetCaption gives the bare label and GetCaptionText the text as shown. The label is taken
    // from the slider, so the test does not depend on its wording.
    const std::u16string label = amount.GetCaption().GetString();
    ASSERT_FALSE(label.empty());
    EXPECT_EQ(std::u16string(amount.GetCaptionText().GetString()), label + u" = 40") << "the value once";
    // A drag on the picture makes the side custom: the custom text, no value.
    DragToolEvent e{};
    e.pressU = e.pressV = e.u = e.v = 0.5;
    e.kind = kDragStart;
    e.pressY = e.y = 100;
    curves.OnNotify(kDragToolNotify, &e);
    e.kind = kDragMove;
    e.flags = MK_LBUTTON;
    // 20 pixels upward bend the curve at the press level, which is what turns the side custom;
    // with the A key up, the strength slider is not involved.
    e.y = 80;
    curves.OnNotify(kDragToolNotify, &e);
    e.kind = kDragEnd;
    curves.OnNotify(kDragToolNotify, &e);
    ASSERT_EQ(curves.IsAutoBrightening(), 0);
    Render(curves, quarter);
    EXPECT_EQ(std::u16string(amount.GetCaptionText().GetString()), panelcolors::LoadPanelText(kTextCustom));
    // The amount slider makes it automatic again, with its label and value.
    curves.MoveSlider(kCurveBrighteningAmount, 30);
    Render(curves, quarter);
    EXPECT_EQ(curves.IsAutoBrightening(), 1);
    EXPECT_EQ(std::u16string(amount.GetCaptionText().GetString()), label + u" = 30");
}

TEST_F(TheLightCurves, keepsItsCurvesAtTwoHundredFiftySixGainsFromAnyText)
{
    Render(curves, quarter);
    win::test::PumpUntilIdle();
    curves.MoveSlider(kLightFillLight, 30);
    ::SendMessageW(curves.m_hWnd, WM_COMMAND, MAKEWPARAM(kLightWarning, BN_CLICKED), 0);
    const std::u16string written = Xml(curves);
    EXPECT_TRUE(PassesXmllint(written, folder));
    // A curve is written as its count, a space and then the values, and the page writes 256 of
    // them.
    EXPECT_NE(written.find(u"<float-array id=\"BrighteningCurve\">256 "), std::u16string::npos);
    CLCELightCurveDlg fresh;
    Make(fresh);
    const CPreset entry = Entry(written);
    fresh.SetParameters(&entry, 0);
    EXPECT_EQ(Xml(fresh).substr(0, 400), written.substr(0, 400));
    // 300 values and a negative count.
    std::u16string values = u"300 ";
    for (int i = 0; i < 300; ++i)
        values += u"2.5 ";
    // Both sides are marked custom, so the curves from the text are used as they stand instead of
    // being replaced by automatic ones.
    const CPreset wild = Entry(u"<?xml version=\"1.0\"?><command><name>Light Curves</name><parameters>"
                               u"<int id=\"CustomBrighteningCurve\">1</int><int id=\"CustomDarkeningCurve\">1</int>"
                               u"<float-array id=\"BrighteningCurve\">" + values + u"</float-array>"
                               u"<float-array id=\"DarkeningCurve\">-4 0.5 0.5 </float-array>"
                               u"</parameters></command>");
    fresh.SetParameters(&wild, 0);
    double b[256], d[256];
    fresh.GetCurves().GetBrighteningCurve(b);
    fresh.GetCurves().GetDarkeningCurve(d);
    EXPECT_EQ(fresh.IsAutoBrightening(), 0);
    // The last of the 256 gains comes from the text, so the long array was cut to size and not
    // rejected.
    EXPECT_DOUBLE_EQ(b[255], 2.5);
    EXPECT_DOUBLE_EQ(d[0], 1.0) << "a negative count reads nothing";
    // "BrighteningCompression" -1 on an automatic side: the picture's own compression.
    Render(fresh, quarter);
    win::test::PumpUntilIdle();
    // The automatic value comes from the analysis, so a render and the message that follows it
    // must have gone through before it is read.
    const double automatic = fresh.GetCurves().GetAutomaticBrighteningCompression();
    // The custom flag is set back to 0 because the previous text left this side custom, and -1
    // asks for the automatic amount only on an automatic side.
    const CPreset minus = Entry(u"<?xml version=\"1.0\"?><command><name>Light Curves</name><parameters>"
                                u"<int id=\"BrighteningCompression\">-1</int><int id=\"CustomBrighteningCurve\">0</int>"
                                u"</parameters></command>");
    fresh.SetParameters(&minus, 0);
    // The same conversion as for a light tune pick: negative values count as 0, then the square
    // root in hundredths, at most 100.
    EXPECT_EQ(fresh.GetSlider(kCurveBrighteningAmount).GetPos(), std::min(SliderOf(std::sqrt(std::max(automatic, 0.0))), 100));
    CPresetList list;
    ASSERT_TRUE(curves.GetDefaultPresets(&list));
    ASSERT_EQ(list.names.size(), 1u);
    EXPECT_EQ(list.names[0], panelcolors::LoadPanelText(kTextLightCurvesPreset));
    const CPreset preset = Entry(list.texts[0]);
    fresh.SetParameters(&preset, 0);
    // The preset has to bring both sides back to automatic, with the scale at 10 and no
    // brightening amount, whatever the earlier texts left on the page.
    EXPECT_EQ(std::tuple(fresh.GetSlider(kCurveScale).GetPos(), fresh.GetSlider(kCurveBrighteningAmount).GetPos(),
                         fresh.IsAutoBrightening(), fresh.IsAutoDarkening()),
              std::tuple(10, 0, 1, 1));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(fresh.m_hWnd), edittest::PicturePath("light-curves-page")));
}

// ---- the group ----

// The light tune and light curve pages at scale 1 and 1/4, each on a fresh
// page: the render equals the lighting filter run directly on the curves
// the page holds, with the radius the page takes for that picture.
TEST_F(TheLighting, tunesAndCurvesRenderAsTheLightingFilterAtBothScales)
{
    for (const CDIBPtr& source : {photo, quarter})
    {
        // Adds the picture's width to each failure message, which tells the two sizes apart.
        SCOPED_TRACE(source->GetWidth());
        std::string why;
        {
            CLCELightTuneDlg tune;
            Make(tune);
            tune.ChooseBandEntry(2); // 5 bands
            // A first render for the analysis, so that the amount slider has automatic bands to
            // scale when it moves.
            Render(tune, source);
            tune.GetAmountSlider(false).SetPos(40);
            tune.SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(tune.GetAmountSlider(false).m_hWnd), 0);
            ASSERT_EQ(tune.IsAutoBrightening(), 1);
            double bands[5], darks[5];
            for (int i = 0; i < 5; ++i)
                bands[i] = tune.GetBrighteningBand(i), darks[i] = tune.GetDarkeningBand(i);
            // Guards the comparison below: with all bands at 0 it would pass without showing that
            // the bands reach the render.
            ASSERT_GT(*std::max_element(bands, bands + 5), 0.0) << "the amount lifts some band";
            CLCELightCurve model;
            model.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
            model.SetBrighteningBands(5, bands);
            model.SetDarkeningBands(5, darks);
            double b[256], d[256];
            model.GetBrighteningCurve(b);
            model.GetDarkeningCurve(d);
            CLCEParams params;
            params.maxMapRadius = params.minMapRadius = std::min(source->GetWidth(), source->GetHeight()) / 2;
            EXPECT_TRUE(SameBytes(Render(tune, source), Direct(source, b, d, params), &why)) << "light tune: " << why;
        }
        {
            CLCELightCurveDlg curves;
            Make(curves);
            curves.MoveSlider(kCurveScale, 6);
            curves.MoveSlider(kLightContrast, 20);
            // This render only starts the analysis. The automatic curves are built by the message
            // pumped next, so the picture to compare comes from a second render.
            Render(curves, source);
            win::test::PumpUntilIdle(); // the first analysis' message builds both automatic curves
            ASSERT_FALSE(curves.IsFirstRenderPending());
            const CDIBPtr ours = Render(curves, source);
            double b[256], d[256];
            curves.GetCurves().GetBrighteningCurve(b);
            curves.GetCurves().GetDarkeningCurve(d);
            CLCEParams params;
            // Scale 6 is turned into a radius for each picture's own size, so the full picture and
            // the quarter use different radii.
            params.maxMapRadius = params.minMapRadius =
                CLCELightCurveDlg::Radius(6, source->GetWidth(), source->GetHeight());
            params.contrast = 20;
            EXPECT_TRUE(SameBytes(ours, Direct(source, b, d, params), &why)) << "light curves: " << why;
        }
    }
}

TEST_F(TheLighting, groupOffersItsPagesByFormatAndFeature)
{
    const std::u16string simpleName = panelcolors::LoadPanelText(kTextSimpleName),
                         tuneName = panelcolors::LoadPanelText(kTextTuneName),
                         curveName = panelcolors::LoadPanelText(kTextCurvesName);
    // Each row gives a format, the two feature switches and the page names expected in order.
    // Simple lighting needs no feature, and format 296 gets no pages even with both features on.
    const struct
    {
        int format;
        bool tune, curve;
        std::vector<std::u16string> pages;
    } rows[] = {{40, true, true, {simpleName, tuneName, curveName}},
                {80, true, false, {simpleName, tuneName}},
                {40, false, false, {simpleName}},
                {296, true, true, {}}};
    for (const auto& row : rows)
    {
        // The switches are set before the group is constructed, because its page list is already
        // read right after that, without a window.
        SetFeatureAvailable(kLightTuneFeature, row.tune);
        SetFeatureAvailable(kLightCurvesFeature, row.curve);
        CLCEDlg group(row.format);
        std::vector<std::u16string> names;
        for (int i = 0; i < group.GetPageCount(); ++i)
        {
            WCHAR name[kFilterNameLength] = {};
            group.GetPage(i)->GetFilterName(name, 0);
            names.push_back(name);
        }
        EXPECT_EQ(names, row.pages) << row.format;
        EXPECT_TRUE(group.NeedsHistogram());
        WCHAR title[kFilterNameLength] = {};
        group.GetTitle(title);
        EXPECT_EQ(std::u16string(title), panelcolors::LoadPanelText(kTextLightingTitle));
    }
    // The switches outlive this test, so both are turned back on for the ones that follow.
    SetFeatureAvailable(kLightTuneFeature, 1);
    SetFeatureAvailable(kLightCurvesFeature, 1);
}

TEST_F(TheLightTune, isLookedAt)
{
    tune.ChooseBandEntry(2);
    // Rendered first so that the saved picture shows the page with its analysis done; the simple
    // page below is saved without one.
    Render(tune, quarter);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(tune.m_hWnd), edittest::PicturePath("light-tune-page")));
    CLCESimple2Dlg simple;
    Make(simple);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(simple.m_hWnd), edittest::PicturePath("simple-lighting-page")));
}
} // namespace
} // namespace lighting_pages_test
