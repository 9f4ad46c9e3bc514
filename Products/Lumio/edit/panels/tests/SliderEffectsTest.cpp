// The slider effect page and the effects built on it, on goexif's camera
// photograph and libjxl's flower: each page's parameters round-tripped
// (sliders under their captions without blanks, "Angle", "Button1..." and
// "Button1Group1...", "Color", "ColorButton"); a text missing a value keeps
// that control's default; each effect's render equal to its filter run on
// the record the page fills, at full size and a quarter; the negative equal
// to ImageMagick's -negate; the gaps by DPI and spacing; a page without
// settings; the point tool placing the sunspot; the random seed; the
// groups by section and argument; PNGs of the pages.
#include "ToneTestSupport.h"

#include "Products/Lumio/edit/panels/EdgePanels.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/SliderEffectCatalogue.h"
#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/OilPaint.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/effects/FilterCatalog.h"
#include "Platform/win32/Random.h"

#include <filesystem>

namespace slider_effects_test
{
namespace
{
using namespace panelstest;
using namespace tonetest;

// Declared ahead because the fixture's CheckEffectCases takes a vector of it, while the definition
// comes after the first tests. Both stand in the unnamed namespace of slider_effects_test, so they
// name one type; moving either out of it would make two.
struct EffectCase;

// The pages a test makes, the pictures they render and the host they talk to live here. A test
// usually calls Make, changes the controls, then compares Render with a filter it runs itself, or
// sends Xml through Load into a second page.
class TheSliderEffects : public PanelsTest
{
protected:
    // Each case's page renders its filter on the record the case names, on the
    // photograph, its quarter and the flower, on both passes; its text
    // round-trips (xmllint) into a fresh page that renders the same; the
    // pages' PNGs. The made pages, in the cases' order.
    std::vector<CSliderTabFilterPage*> CheckEffectCases(const std::vector<EffectCase>& cases, const std::string& artifact);
    // A picture that fails to load ends SetUp at its assertion, and the test body does not run.
    // TearDown still does, so it must cope with an empty page list.
    void SetUp() override
    {
        // The base comes first: the loads below work in its folder.
        PanelsTest::SetUp();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder);
        ASSERT_FALSE(photo.IsNull());
        // Integer division cuts each side down, so the quarter is a real smaller picture with its
        // own width and height. Tests rendering it at scale 1/1 expect the parameters unscaled.
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        flower = edittest::LoadWithConvert(edittest::kFlowerSmall, folder);
        ASSERT_FALSE(flower.IsNull());
        // The page gets this host in Make, so the photograph is the host's working picture even
        // when a test renders the quarter or the flower.
        filterHost.working = photo;
    }
    void TearDown() override
    {
        // The spacing test changes the DPI for the whole process; without this the next test would
        // lay out its pages at the 96 or 120 left behind.
        win::test::SetLogicalDpi(0);
        // Windows go before their C++ objects, and both before the base tears down the host window
        // they were created on. A page without a window is passed over.
        for (auto& page : pages)
            if (page->m_hWnd)
                page->DestroyWindow();
        pages.clear();
        PanelsTest::TearDown();
    }
    // Makes a configured, visible page that the fixture owns until TearDown. The reference stays
    // good when later calls grow the vector, because the vector moves the unique_ptrs and not the
    // pages; tests rely on this when they hold several pages at once.
    CSliderTabFilterPage& Make(int effect)
    {
        pages.push_back(std::make_unique<CSliderTabFilterPage>());
        CSliderTabFilterPage& page = *pages.back();
        // EXPECT and not ASSERT: a function that returns a value cannot use the returning
        // assertions of GoogleTest. A failure here is recorded and the page is still handed back.
        EXPECT_TRUE(ConfigureSliderEffect(page, effect));
        FilterInfo info;
        // The page meets its filter host before its window is made, the same order the group tests
        // follow with GetFilterInfo and CreateFilterWindow.
        page.GetFilterInfo(&info, &filterHost);
        EXPECT_TRUE(page.CreatePage(&host));
        // Shown because IsWindowVisible on a child is false while its parent is hidden; the tests
        // that tell used controls from unused ones need the page visible. The pump lets the
        // messages this raises run out before a test reads the layout.
        page.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
        return page;
    }
    // The counterpart of Xml: the text goes in as one preset entry that lives for this call. Xml,
    // Load and Xml again is the round trip the tests compare.
    void Load(CTabFilterPage& page, const std::u16string& xml)
    {
        const CPreset entry(CWideString(u"x"), CWideString(xml.c_str()));
        page.SetParameters(&entry, 0);
    }
    // Reads the page's present state, so the text must be taken after the last control is set.
    static std::u16string Xml(CTabFilterPage& page)
    {
        std::u16string out;
        page.GetXMLParameterString(out);
        return out;
    }
    // Renders the whole picture at scale 1/1 with default options. CheckEffectCases compares its
    // result with a kQualityBasic run, so a change of the default quality would show there and in
    // the lens comparisons, which expect interpolation 0.
    CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source)
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    // Draws the live window, so it must be called while the page still has one. An existing
    // directory is no error for create_directories, and a later run writes to the same file name.
    void SavePage(CTabFilterPage& page, const std::string& name)
    {
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(page.m_hWnd), dir + "/panels-effect-" + name + ".png"));
    }

    // Declared before the pages, so it is destroyed after them should any page still be alive when
    // the fixture goes.
    CToneHost filterHost;
    // Held by pointer so that references and addresses taken from Make outlive a growing vector.
    std::vector<std::unique_ptr<CSliderTabFilterPage>> pages;
    CDIBPtr photo, quarter, flower;
};
} // namespace

// Sets every kind of control the lens page has, sends the text through a fresh page, then cuts one
// value out of the text to see what that control falls back to.
TEST_F(TheSliderEffects, roundTripTheirValuesAndKeepADefaultForAValueMissing)
{
    CSliderTabFilterPage& lens = Make(kEffectLensCorrection);
    ASSERT_EQ(lens.GetSliderCount(), 4);
    EXPECT_EQ(lens.GetSliderName(0), u"Horizontalcentre") << "the caption without its blanks";
    lens.SetSlider(0, 310);
    lens.SetSlider(1, 720);
    lens.SetSlider(2, 80);
    lens.SetSlider(3, 150);
    // The first index is the group, the second the option, both from 0. In the text options count
    // from 1 and the first group has no suffix: (0, 2) is written as "Button3" and (1, 0) as
    // "Button1Group1".
    lens.SetOption(0, 2, true);
    lens.SetOption(1, 0, true);
    // Colour and colour check are two values with their own ids, "Color" and "ColorButton", and
    // both are checked after loading.
    lens.SetColour(RGB(10, 20, 30));
    lens.SetColourCheck(true);
    const std::u16string xml = Xml(lens);
    for (const char16_t* name : {u"id=\"Horizontalcentre\"", u"id=\"Zoom\"", u"id=\"Button1\"", u"id=\"Button3\"",
                                 u"id=\"Button1Group1\"", u"id=\"Color\"", u"id=\"ColorButton\""})
        EXPECT_NE(xml.find(name), std::u16string::npos) << win32::Utf16ToUtf8(name) << " in " << win32::Utf16ToUtf8(xml);
    EXPECT_EQ(xml.find(u"Button2Group1"), std::u16string::npos) << "absent options write nothing";
    const std::string file = folder + "/params.xml";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // xmllint opens the file. A named stream would still hold it in its buffer.
    std::ofstream(file) << win32::Utf16ToUtf8(xml);
    EXPECT_EQ(edittest::Run("xmllint --noout '" + file + "'"), 0);

    // A second page still at its defaults: what it shows after Load must have come from the text.
    CSliderTabFilterPage& again = Make(kEffectLensCorrection);
    Load(again, xml);
    EXPECT_EQ(Xml(again), xml);
    EXPECT_EQ(again.GetSlider(1), 720);
    EXPECT_EQ(again.GetOption(0, 2), 1);
    EXPECT_EQ(again.GetOption(0, 0), 0) << "radio options: one on";
    EXPECT_EQ(again.GetColour(), RGB(10, 20, 30));
    EXPECT_EQ(again.GetColourCheck(), 1);

    // A text without the vertical centre: that slider takes its default, not the value read before it.
    std::u16string missing = xml;
    // Cuts the whole element out, from its opening tag to the end of the closing one; 6 is the
    // length of "</int>". The text stays well formed, one value short.
    const size_t at = missing.find(u"<int id=\"Verticalcentre\"");
    ASSERT_NE(at, std::u16string::npos);
    missing.erase(at, missing.find(u"</int>", at) + 6 - at);
    // 5 differs from the default 500, from the 720 saved and from the 310 read just before. The
    // check for 500 below therefore fails if the slider is left alone, keeps an old value or
    // repeats its neighbour's.
    again.SetSlider(1, 5);
    Load(again, missing);
    EXPECT_EQ(again.GetSlider(0), 310);
    EXPECT_EQ(again.GetSlider(1), 500) << "the default";
    EXPECT_EQ(again.GetSlider(2), 80);

    // The solarise page's one group.
    CSliderTabFilterPage& solarise = Make(kEffectSolarize);
    // Option 1 replaces option 0, which shows that a choice other than the page's first survives
    // the text as well.
    solarise.SetSlider(0, 90);
    solarise.SetOption(0, 1, true);
    CSliderTabFilterPage& fresh = Make(kEffectSolarize);
    Load(fresh, Xml(solarise));
    EXPECT_EQ(fresh.GetSlider(0), 90);
    EXPECT_EQ(fresh.GetOption(0, 0), 0);
    EXPECT_EQ(fresh.GetOption(0, 1), 1);
    SavePage(lens, "lens");
}

// Each page is set once and rendered on three pictures; beside it the filter runs on a record
// written out by hand. Equal bytes mean the page filled its record with those values.
TEST_F(TheSliderEffects, renderAsTheirFiltersOnTheRecordsThePagesFill)
{
    CSliderTabFilterPage& posterise = Make(kEffectPosterize);
    posterise.SetSlider(0, 4);
    CSliderTabFilterPage& solarise = Make(kEffectSolarize);
    solarise.SetSlider(0, 150);
    solarise.SetOption(0, 1, true);
    // This page and the colourise page are left untouched and compared with default records, so
    // the defaults of the controls and those of the record must agree.
    CSliderTabFilterPage& negative = Make(kEffectNegative);
    CSliderTabFilterPage& colourise = Make(kEffectColorize);
    CSliderTabFilterPage& sunspot = Make(kEffectSunspot);
    sunspot.SetSlider(0, 300);
    sunspot.SetSlider(1, 650);
    sunspot.SetSlider(2, 30);
    CSliderTabFilterPage& lens = Make(kEffectLensCorrection);
    lens.SetSlider(2, 70);
    lens.SetOption(0, 1, true);
    for (const CDIBPtr& source : {photo, quarter, flower})
    {
        SCOPED_TRACE(source->GetWidth());
        std::string why;
        CPosterize p;
        CPosterizeParams pp;
        pp.levels = 4;
        EXPECT_TRUE(SameBytes(Render(posterise, source), p.Run(source, pp), &why)) << "posterise " << why;
        CSolarize s;
        CSolarizeParams sp;
        // Slider 0 gives the threshold. The second option stands for invertAbove 0, so the
        // option's index is not the field's value.
        sp.threshold = 150;
        sp.invertAbove = 0;
        EXPECT_TRUE(SameBytes(Render(solarise, source), s.Run(source, sp), &why)) << "solarise " << why;
        CNegative n;
        CNegativeParams np;
        EXPECT_TRUE(SameBytes(Render(negative, source), n.Run(source, np), &why)) << "negative " << why;
        CColorize c;
        CColorizeParams cp;
        EXPECT_TRUE(SameBytes(Render(colourise, source), c.Run(source, cp), &why)) << "colourise " << why;
        CSunspot u;
        CSunspotParams up;
        // The sunspot's sliders run horizontal, vertical, size; three different numbers make a
        // swapped pair show in the render.
        up.horizontalPosition = 300;
        up.verticalPosition = 650;
        up.size = 30;
        EXPECT_TRUE(SameBytes(Render(sunspot, source), u.Run(source, up), &why)) << "sunspot " << why;
        CDistortionCorrection d;
        CDistortionCorrectionParams dp;
        // The test sets the amount (slider 2) and the model (option 1 of the first group). The
        // remaining values are what the untouched controls must give: smooth edges, a white
        // background and a zoom of 100, while the centre stays at the record's own default.
        // Interpolation 0 belongs to the basic pass.
        dp.amount = 70;
        dp.model = 1;
        dp.smoothEdges = 1;
        dp.bgRed = dp.bgGreen = dp.bgBlue = 255;
        dp.interpolation = 0;
        dp.zoom = 100;
        EXPECT_TRUE(SameBytes(Render(lens, source), d.Run(source, dp), &why)) << "lens " << why;
    }
    // The negative as ImageMagick makes it.
    const CDIBPtr magick = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-negate");
    // The comparisons above run the project's own filter on both sides and would agree on a wrong
    // filter. This one has an outside reference, on the photograph alone.
    ASSERT_FALSE(magick.IsNull());
    std::string why;
    EXPECT_TRUE(SameBytes(Render(negative, photo), magick, &why)) << why;
    SavePage(negative, "negative");
    SavePage(sunspot, "sunspot");
}

// Checks the gap the page reports against the distance between its real windows, then the layout
// of a page that has neither sliders nor presets.
TEST_F(TheSliderEffects, spaceTheirControlsByDpiAndFillAPageWithoutSettings)
{
    struct Case
    {
        int dpi;
        int effect;
        int gap;
    };
    // The expected gaps do not simply grow by 120/96: 7 becomes 8 (8.75 cut down), and 14 becomes
    // 16, twice that 8, where 14 * 120 / 96 = 17.5 would give 17. The DPI goes up and down between
    // cases, so a gap remembered from an earlier page would be caught.
    for (const Case c : {Case{96, kEffectLensCorrection, 7}, Case{120, kEffectSunspot, 16}, Case{96, kEffectSunspot, 14},
                         Case{120, kEffectLensCorrection, 8}})
    {
        SCOPED_TRACE(c.dpi);
        // Set before Make, since the page is laid out while it is being created.
        win::test::SetLogicalDpi(c.dpi);
        CSliderTabFilterPage& page = Make(c.effect);
        EXPECT_EQ(page.ControlGap(), c.gap);
        // Both rectangles are in screen coordinates, which is enough for the distance between
        // them. The first is then mapped into the page's client area, as two points, before its
        // left and top are compared with the margins.
        RECT first{}, second{};
        ::GetWindowRect(page.GetSliderControl(0).m_hWnd, &first);
        ::GetWindowRect(page.GetSliderControl(1).m_hWnd, &second);
        EXPECT_EQ(second.top - first.bottom, c.gap);
        ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<LPPOINT>(&first), 2);
        EXPECT_EQ(first.left, kEffectMargin);
        EXPECT_EQ(first.top, kEffectTopWithPresets) << "below the preset strip";
        // The page has the control even where the effect has no use for it (the rain sets sliders
        // up to index 5), so it has to be hidden and not just left without a value.
        EXPECT_FALSE(IsWindowVisible(page.GetSliderControl(4).m_hWnd)) << "an unused slider";
    }
    // The last case left 120; the position checked below counts on the 96 DPI gap of 14.
    win::test::SetLogicalDpi(96);
    CSliderTabFilterPage& negative = Make(kEffectNegative);
    EXPECT_FALSE(negative.HasPresetControls());
    // Found by its control id, because the page offers no accessor for it in this test.
    HWND text = ::GetDlgItem(negative.m_hWnd, int(kEffectNoSettingsText));
    ASSERT_TRUE(IsWindowVisible(text));
    RECT r{};
    ::GetWindowRect(text, &r);
    ::MapWindowPoints(nullptr, negative.m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
    // The text starts from kEffectTop and not kEffectTopWithPresets, as no preset strip takes up
    // room, and lies two wide gaps of 14 further down.
    EXPECT_EQ(r.top, kEffectTop + 2 * 14);
    EXPECT_FALSE(IsWindowVisible(::GetDlgItem(negative.m_hWnd, int(kEffectResetButton)))) << "no reset";
    EXPECT_FALSE(IsWindowVisible(negative.GetSliderControl(0).m_hWnd));
}

// Drives the point tool from the page's side: the page asks the host for the tool, and the pick is
// then delivered by hand, without a mouse.
TEST_F(TheSliderEffects, placeTheSunspotWhereThePictureIsClickedAndReset)
{
    CSliderTabFilterPage& sunspot = Make(kEffectSunspot);
    sunspot.ActivateTool();
    // The host notes the id of the tool it was asked to create, and that is how the request is
    // seen.
    EXPECT_TRUE(filterHost.created == kEffectPointToolId);
    // The pick comes as fractions of the picture's width and height, while the sliders count in
    // thousandths: 0.25 becomes 250 and 0.6 becomes 600.
    double at[2] = {0.25, 0.6};
    sunspot.OnNotify(kPointPicked, at);
    EXPECT_EQ(sunspot.GetSlider(0), 250);
    EXPECT_EQ(sunspot.GetSlider(1), 600);
    EXPECT_EQ(sunspot.GetSlider(2), 45) << "the size is not the tool's";
    // SendMessage returns after the page has handled the click, so the sliders can be read at
    // once. 200 and 800 are the effect's starting position, far from the 250 and 600 just picked.
    sunspot.SendMessage(WM_COMMAND, MAKEWPARAM(kEffectResetButton, BN_CLICKED), 0);
    EXPECT_EQ(sunspot.GetSlider(0), 200);
    EXPECT_EQ(sunspot.GetSlider(1), 800);
}

// Uses a page put together by hand, so the seed is tested apart from the effects that have one.
TEST_F(TheSliderEffects, drawARandomSeedWithinItsRange)
{
    // On the stack and not in the fixture's list, so TearDown does not know it: the test destroys
    // the window itself at the end.
    CSliderTabFilterPage page;
    page.description.titleText = 26728;
    // The slider and the seed are declared before CreatePage, which builds the controls for them.
    page.AddSlider(u"Amount", 0, 10, 5);
    page.EnableRandomSeed();
    FilterInfo info;
    page.GetFilterInfo(&info, &filterHost);
    ASSERT_TRUE(page.CreatePage(&host));
    EXPECT_EQ(page.GetRandomSeed(), 1);
    // One draw could land in the range by luck; twenty make a wrong range likely to show. Both
    // ends, 0 and 999, are allowed.
    for (int i = 0; i < 20; ++i)
    {
        page.NewRandomSeed();
        EXPECT_GE(page.GetRandomSeed(), 0);
        EXPECT_LE(page.GetRandomSeed(), 999);
    }
    ::SetDlgItemTextW(page.m_hWnd, int(kEffectSeedEdit), u"");
    // The seed is read from the edit box, so emptying the box changes it. The result is 0 and not
    // the starting value 1.
    EXPECT_EQ(page.GetRandomSeed(), 0) << "no number: seed 0";
    // 77 goes into the text, then 3 into the page, so the 77 found after Load can have come from
    // the text alone.
    page.SetRandomSeed(77);
    const std::u16string xml = Xml(page);
    EXPECT_NE(xml.find(u"id=\"RandomSeed\""), std::u16string::npos);
    page.SetRandomSeed(3);
    Load(page, xml);
    EXPECT_EQ(page.GetRandomSeed(), 77);
    page.DestroyWindow();
}

// Asks MakeFilterGroup for a group by section name and compares its pages, in order, with the
// effects expected.
TEST_F(TheSliderEffects, comeInTheirGroupsBySectionAndArgument)
{
    struct Case
    {
        const char16_t* section;
        // -1 asks for the whole group. With 0 or 1 the group holds just the page at that place:
        // for "DISTORTCORRECT", 1 gives the lens correction alone.
        int argument;
        std::vector<int> effects;
    };
    const Case cases[] = {
        {u"EFFECTS_COLOR", -1, {kEffectPosterize, kEffectSolarize, kEffectNegative, kEffectColorize}},
        {u"LIGHT", -1, {kEffectSunspot}},
        {u"EDGES", -1, {kEffectOutline, kEffectEdgeDetect, kEffectSobel}},
        {u"PAINTING", -1, {kEffectDauber, kEffectOilPaint, kEffectPencil, kEffectCrayonDrawing}},
        {u"DISTORTCORRECT", -1, {kEffectPerspective, kEffectLensCorrection}},
        {u"DISTORTCORRECT", 0, {kEffectPerspective}},
        {u"DISTORTCORRECT", 1, {kEffectLensCorrection}},
    };
    for (const Case& c : cases)
    {
        FilterGroupArguments arguments;
        arguments.page = c.argument;
        std::unique_ptr<IFilterBase> group = MakeFilterGroup(c.section, arguments);
        // The factory returns the general interface; the cast proves which kind of group was made
        // and gives access to its pages. The unique_ptr keeps the ownership, so the raw pointer
        // must not outlive the loop's turn.
        auto* sheet = dynamic_cast<CSliderEffectGroup*>(group.get());
        ASSERT_NE(sheet, nullptr) << win32::Utf16ToUtf8(c.section);
        // ASSERT, because the loop below indexes the pages by the expected count and must not run
        // past a shorter group.
        ASSERT_EQ(sheet->GetPageCount(), int(c.effects.size()));
        for (size_t i = 0; i < c.effects.size(); ++i)
            EXPECT_EQ(static_cast<CSliderTabFilterPage*>(sheet->GetPage(int(i)))->description.effect, c.effects[i]);
    }
}
// Three effects with changed settings are compared first, then four left at their defaults. The
// end covers the brush under a scaled render and the dauber's seed.
TEST_F(TheSliderEffects, edgeAndPaintingEffectsRenderAsTheirFilters)
{
    CSliderTabFilterPage& outline = Make(kEffectOutline);
    outline.SetSlider(0, 12);
    outline.SetSlider(1, 40);
    // This colour goes to the background of the record and not to its edges: the edges keep the
    // picture's own colour.
    outline.SetColour(RGB(10, 200, 30));
    CSliderTabFilterPage& dauber = Make(kEffectDauber);
    dauber.SetSlider(0, 300);
    dauber.SetSlider(1, 400);
    dauber.SetRandomSeed(77);
    CSliderTabFilterPage& oil = Make(kEffectOilPaint);
    oil.SetSlider(0, 3);
    oil.SetSlider(1, 30);
    oil.SetSlider(2, 4);
    // Page and matching filter, held together for effects whose settings stay at their defaults.
    // The raw page pointers remain good while the list grows, for the reason given at Make.
    std::vector<std::pair<CSliderTabFilterPage*, std::unique_ptr<CImageFilter>>> plain;
    plain.emplace_back(&Make(kEffectSobel), std::make_unique<CSobel>());
    plain.emplace_back(&Make(kEffectCrayonDrawing), std::make_unique<CCrayonDrawing>());
    plain.emplace_back(&Make(kEffectPencil), std::make_unique<CPencil>());
    plain.emplace_back(&Make(kEffectEdgeDetect), std::make_unique<CEdgeDetect>());
    for (const CDIBPtr& source : {photo, quarter, flower})
    {
        SCOPED_TRACE(source->GetWidth());
        std::string why;
        COutline o;
        COutlineParams op;
        op.blurRadius = 12;
        op.threshold = 40;
        // Only the two sliders and the colour were set; the remaining fields are fixed by hand to
        // what the page is expected to supply.
        op.keepColorOnEdges = 1;
        op.edgeColor = 255;
        op.keepColorElsewhere = 0;
        op.backgroundColor = int(RGB(10, 200, 30));
        EXPECT_TRUE(SameBytes(Render(outline, source), o.Run(source, op), &why)) << "outline " << why;
        CDauber d;
        CDauberParams dp;
        dp.strokeLength = 300;
        dp.density = 400;
        dp.startFromPicture = 1;
        dp.backgroundColour = 0;
        // The page's seed must reach the record unchanged. With another seed the strokes differ,
        // as the end of this test shows, and the bytes could not match.
        dp.seed = 77;
        EXPECT_TRUE(SameBytes(Render(dauber, source), d.Run(source, dp), &why)) << "dauber " << why;
        COilPaint p;
        COilPaintParams pp;
        pp.radius = 3;
        pp.levels = 30;
        pp.boost = 4;
        EXPECT_TRUE(SameBytes(Render(oil, source), p.Run(source, pp), &why)) << "oil paint " << why;
        for (auto& [page, filter] : plain)
        {
            CSobelParams none; // a record of the base's fields only
            CFilterParams* params = nullptr;
            CCrayonDrawingParams crayon;
            CPencilParams pencil;
            CEdgeDetectParams edge;
            // The filter and the record are both reached through base types here, so the compiler
            // does not check that they belong together. The switch pairs them by effect; an effect
            // added to the list above needs its own case, or it falls to the edge detect record.
            switch (page->description.effect)
            {
            case kEffectSobel: params = &none; break;
            case kEffectCrayonDrawing: params = &crayon; break;
            case kEffectPencil: params = &pencil; break;
            default: params = &edge; break;
            }
            EXPECT_TRUE(SameBytes(Render(*page, source), filter->Run(source, *params), &why))
                << page->description.effect << " " << why;
        }
    }
    // The oil paint's brush follows the render's scale: 25 at a quarter is 6.
    oil.SetSlider(0, 25);
    CDIBPtr out;
    // The rectangle is in the small picture's own pixels. The 1 and 4 that follow tell the page
    // that this picture is a quarter of the full size.
    const RECT whole{0, 0, quarter->GetWidth(), quarter->GetHeight()};
    ASSERT_TRUE(oil.RenderFilteredImage(quarter, &out, whole, 1, 4, nullptr, nullptr, RenderOptions{}));
    COilPaint p;
    COilPaintParams pp;
    // The radius alone follows the scale; levels and boost are the same as at full size.
    pp.radius = 6;
    pp.levels = 30;
    pp.boost = 4;
    std::string why;
    EXPECT_TRUE(SameBytes(out, p.Run(quarter, pp), &why)) << why;
    // The seed repeats the dauber's strokes; another seed paints others.
    dauber.SetRandomSeed(5);
    // Taken at seed 5 as the reference for both checks: the same seed must match it and seed 6
    // must not.
    const CDIBPtr first = Render(dauber, quarter);
    EXPECT_TRUE(SameBytes(Render(dauber, quarter), first, &why)) << why;
    dauber.SetRandomSeed(6);
    EXPECT_FALSE(SameBytes(Render(dauber, quarter), first, &why));
    SavePage(outline, "outline");
    SavePage(dauber, "dauber");
    SavePage(oil, "oil-paint");
}

namespace
{
// One distort or nature effect: the controls changed from their defaults and
// the record those controls must give its filter.
struct EffectCase
{
    // Chooses the page to make, names the case in failure traces and ends the file name of its
    // PNG.
    int effect;
    // Runs once, on a finished page whose controls still hold their defaults, so a case needs to
    // mention just what it changes.
    std::function<void(CSliderTabFilterPage&)> set;
    // Runs the effect's filter on the expected record. The quality is passed in because some
    // records, such as those of the bulge and the shear, carry it as their interpolation.
    std::function<CDIBPtr(const CDIBPtr&, int quality)> expected;
};

// Turns a function that fills a record into one that renders with it. The types are named at the
// call, since a lambda does not let Params be deduced through std::function. The filler is
// captured by copy because the result outlives the argument.
template <class Filter, class Params>
std::function<CDIBPtr(const CDIBPtr&, int)> Expect(std::function<void(Params&, int quality)> fill)
{
    return [fill](const CDIBPtr& source, int quality) {
        // A new filter and a new record for each call, so nothing carries over from one picture or
        // quality to the next. Fields the filler does not touch keep the record's defaults, which
        // the page must then give too.
        Filter filter;
        Params params;
        fill(params, quality);
        return filter.Run(source, params);
    };
}

// The order counts: the test that uses this list takes the water drops from place 11. A case
// inserted earlier moves them, and the assertion on the effect there reports it.
std::vector<EffectCase> DistortAndNatureCases()
{
    constexpr COLORREF kTeal = RGB(20, 140, 160);
    std::vector<EffectCase> cases;
    // The second option means a horizontal line, so verticalLine becomes 0. Slider 0 is the
    // position in either direction.
    cases.push_back({kEffectMirror,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 320);
                         page.SetOption(0, 1, true);
                     },
                     Expect<CMirror, CMirrorParams>([](CMirrorParams& p, int) {
                         p.position = 320;
                         p.verticalLine = 0;
                     })});
    // These options are independent switches: turning the second off leaves the first on, hence
    // horizontal 1 and vertical 0. The colour arrives as three channels and the interpolation is
    // the render's quality.
    cases.push_back({kEffectBulge,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 400);
                         page.SetSlider(1, 620);
                         page.SetSlider(2, 350);
                         page.SetSlider(3, -300);
                         page.SetOption(0, 1, false);
                         page.SetColour(RGB(20, 140, 160));
                     },
                     Expect<CBulge, CBulgeParams>([](CBulgeParams& p, int quality) {
                         p.centerX = 400;
                         p.centerY = 620;
                         p.radius = 350;
                         p.strength = -300;
                         p.horizontal = 1;
                         p.vertical = 0;
                         p.keepOutside = 0;
                         p.bgRed = 20;
                         p.bgGreen = 140;
                         p.bgBlue = 160;
                         p.interpolation = quality;
                     })});
    // Option 1 chosen gives horizontalStrips 1; the strip size goes over as it stands.
    cases.push_back({kEffectBathroomWindow,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 4);
                         page.SetOption(0, 1, true);
                     },
                     Expect<CBathroomWindow, CBathroomWindowParams>([](CBathroomWindowParams& p, int) {
                         p.stripSize = 4;
                         p.horizontalStrips = 1;
                     })});
    // With the square option off the two sliders count separately, so the cell is 30 by 12.
    cases.push_back({kEffectPixelate,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 30);
                         page.SetSlider(1, 12);
                         page.SetOption(0, 0, false);
                     },
                     Expect<CPixelate, CPixelateParams>([](CPixelateParams& p, int) {
                         p.cellWidth = 30;
                         p.cellHeight = 12;
                         p.squareCells = 0;
                     })});
    // Switching the first option off clears moveX and leaves moveY. The colour check off gives
    // keepInside 0, and the colour goes over as one number, unlike the bulge's three channels.
    cases.push_back({kEffectRipple,
                     [kTeal](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 300);
                         page.SetSlider(1, 700);
                         page.SetSlider(2, 25);
                         page.SetSlider(3, 40);
                         page.SetSlider(4, 60);
                         page.SetOption(0, 0, false);
                         page.SetColourCheck(false);
                         page.SetColour(kTeal);
                     },
                     Expect<CRipple, CRippleParams>([kTeal](CRippleParams& p, int) {
                         p.centerX = 300;
                         p.centerY = 700;
                         p.amplitude = 25;
                         p.wavelength = 40;
                         p.shading = 60;
                         p.moveX = 0;
                         p.moveY = 1;
                         p.keepInside = 0;
                         p.outsideColour = int(kTeal);
                     })});
    // Here the colour check is turned on and gives keepOwnColour 1. The case sets no seed, yet the
    // record needs 10, so the page must supply that number itself.
    cases.push_back({kEffectShift,
                     [kTeal](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 300);
                         page.SetSlider(1, 120);
                         page.SetAngle(100);
                         page.SetColourCheck(true);
                         page.SetColour(kTeal);
                     },
                     Expect<CShift, CShiftParams>([kTeal](CShiftParams& p, int) {
                         p.angle = 100;
                         p.shiftAmount = 300;
                         p.bandWidth = 120;
                         p.keepOwnColour = 1;
                         p.fillColour = int(kTeal);
                         p.seed = 10;
                     })});
    // Sets neither the colour nor its check: keepInside 1 and colour 0 are what the untouched page
    // must give. The negative twist checks that the sign survives.
    cases.push_back({kEffectSwirl,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 450);
                         page.SetSlider(1, 550);
                         page.SetSlider(2, 800);
                         page.SetSlider(3, -150);
                         page.SetSlider(4, 12);
                         page.SetOption(0, 1, false);
                     },
                     Expect<CSwirl, CSwirlParams>([](CSwirlParams& p, int) {
                         p.centerX = 450;
                         p.centerY = 550;
                         p.radius = 800;
                         p.twist = -150;
                         p.power = 12;
                         p.moveX = 1;
                         p.moveY = 0;
                         p.keepInside = 1;
                         p.outsideColour = 0;
                     })});
    // Slider 0 is the wavelength and slider 1 the amplitude, while the angle comes from the dial.
    // The colour is split into channels again, here the three of kTeal written out.
    cases.push_back({kEffectWaves,
                     [kTeal](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 4);
                         page.SetSlider(1, 35);
                         page.SetAngle(30);
                         page.SetColour(kTeal);
                     },
                     Expect<CWaves, CWavesParams>([](CWavesParams& p, int) {
                         p.angle = 30;
                         p.wavelength = 4;
                         p.amplitude = 35;
                         p.keepEdges = 0;
                         p.fillRed = 20;
                         p.fillGreen = 140;
                         p.fillBlue = 160;
                     })});
    // Five sliders in the record's order. The first option off clears horizontal, and keepOutside
    // 1 is the page's untouched state.
    cases.push_back({kEffectRadialWaves,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 250);
                         page.SetSlider(1, 600);
                         page.SetSlider(2, 500);
                         page.SetSlider(3, 350);
                         page.SetSlider(4, 70);
                         page.SetOption(0, 0, false);
                     },
                     Expect<CRadialWaves, CRadialWavesParams>([](CRadialWavesParams& p, int) {
                         p.centerX = 250;
                         p.centerY = 600;
                         p.amplitude = 500;
                         p.frequency = 350;
                         p.shading = 70;
                         p.horizontal = 0;
                         p.vertical = 1;
                         p.keepOutside = 1;
                     })});
    // A negative amount, the second option for a vertical shear, and an interpolation that follows
    // the quality of the pass.
    cases.push_back({kEffectShear,
                     [kTeal](CSliderTabFilterPage& page) {
                         page.SetSlider(0, -250);
                         page.SetSlider(1, 120);
                         page.SetOption(0, 1, true);
                         page.SetColour(kTeal);
                     },
                     Expect<CShear, CShearParams>([](CShearParams& p, int quality) {
                         p.amount = -250;
                         p.pivot = 120;
                         p.verticalShear = 1;
                         p.interpolation = quality;
                         p.bgRed = 20;
                         p.bgGreen = 140;
                         p.bgBlue = 160;
                     })});
    // The five sliders fill waterHeight, amplitude, waveLength, waveDensity and darkness in that
    // order. The three fields between the first two have no control, so the page has to supply 5,
    // 7 and 5.
    cases.push_back({kEffectWater,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 35);
                         page.SetSlider(1, 20);
                         page.SetSlider(2, 12);
                         page.SetSlider(3, 30);
                         page.SetSlider(4, 40);
                     },
                     Expect<CWater, CWaterParams>([](CWaterParams& p, int) {
                         p.waterHeight = 35;
                         p.unused1 = 5;
                         p.unused2 = 7;
                         p.unused3 = 5;
                         p.amplitude = 20;
                         p.waveLength = 12;
                         p.waveDensity = 30;
                         p.darkness = 40;
                     })});
    // The seed has its own setter and is no slider, and it must reach the record for the drops to
    // fall in the same places.
    cases.push_back({kEffectWaterDrops,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 120);
                         page.SetSlider(1, 200);
                         page.SetSlider(2, 40);
                         page.SetRandomSeed(321);
                     },
                     Expect<CWaterDrops, CWaterDropsParams>([](CWaterDropsParams& p, int) {
                         p.dropCount = 120;
                         p.dropSize = 200;
                         p.magnification = 40;
                         p.seed = 321;
                         p.quality = 1; // on both passes
                     })});
    // The angle stands first in the record but comes from the dial; the six sliders follow it from
    // length to blurRadius. Besides the record, this effect depends on the thread's random
    // sequence, which CheckEffectCases restarts before each run.
    cases.push_back({kEffectRain,
                     [kTeal](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 300);
                         page.SetSlider(1, 80);
                         page.SetSlider(2, 200);
                         page.SetSlider(3, 5);
                         page.SetSlider(4, 40);
                         page.SetSlider(5, 1);
                         page.SetAngle(250);
                         page.SetColour(kTeal);
                     },
                     Expect<CRain, CRainParams>([kTeal](CRainParams& p, int) {
                         p.angle = 250;
                         p.length = 300;
                         p.opacity = 80;
                         p.amount = 200;
                         p.angleVariation = 5;
                         p.lengthVariation = 40;
                         p.blurRadius = 1;
                         p.rainColor = int(kTeal);
                     })});
    // The dial is the one control changed here; the two fields beside the light angle are
    // constants the page must fill in.
    cases.push_back({kEffectGranite, [](CSliderTabFilterPage& page) { page.SetAngle(135); },
                     Expect<CGranite, CGraniteParams>([](CGraniteParams& p, int) {
                         p.lightAngle = 135;
                         p.unused1 = 1;
                         p.unused2 = 0;
                     })});
    cases.push_back({kEffectOld, [](CSliderTabFilterPage& page) { page.SetSlider(0, 90); },
                     Expect<COld, COldParams>([](COldParams& p, int) { p.strength = 90; })});
    return cases;
}

// The order counts here too: the emboss is taken from place 2 and the pixel explosion from place 3
// by the test that uses the list.
std::vector<EffectCase> ArtisticCases()
{
    constexpr COLORREF kRust = RGB(170, 80, 30);
    std::vector<EffectCase> cases;
    cases.push_back({kEffectBlinds,
                     [kRust](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 60);
                         page.SetSlider(1, 30);
                         page.SetAngle(20);
                         page.SetColour(kRust);
                     },
                     Expect<CBlinds, CBlindsParams>([kRust](CBlindsParams& p, int) {
                         p.angle = 20;
                         p.slatWidth = 60;
                         p.opacity = 30;
                         p.colour = int(kRust);
                     })});
    // plainEdges has no control in this case and must come out as 0; the third slider is the
    // strength and not a colour setting.
    cases.push_back({kEffectContours,
                     [kRust](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 6);
                         page.SetSlider(1, 5);
                         page.SetSlider(2, 70);
                         page.SetColour(kRust);
                     },
                     Expect<CContours, CContoursParams>([kRust](CContoursParams& p, int) {
                         p.blurRadius = 6;
                         p.levels = 5;
                         p.plainEdges = 0;
                         p.edgeStrength = 70;
                         p.edgeColor = int(kRust);
                     })});
    // The dial counts from 0 to 359 while the filter's azimuth is centred on 0, so 180 is taken
    // off: 300 gives 120.
    cases.push_back({kEffectEmboss,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 40);
                         page.SetSlider(1, 6);
                         page.SetAngle(300);
                     },
                     Expect<CEmboss, CEmbossParams>([](CEmbossParams& p, int) {
                         p.azimuth = 120;
                         p.elevation = 40;
                         p.depth = 6;
                         p.restoreFormat = 1;
                     })});
    // Like the bulge's, the two options are separate switches: the second off stops the vertical
    // scatter and leaves the horizontal.
    cases.push_back({kEffectPixelExplosion,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 300);
                         page.SetSlider(1, 600);
                         page.SetSlider(2, 20);
                         page.SetOption(0, 1, false);
                         page.SetRandomSeed(55);
                     },
                     Expect<CPixelExplosion, CPixelExplosionParams>([](CPixelExplosionParams& p, int) {
                         p.centerX = 300;
                         p.centerY = 600;
                         p.strength = 20;
                         p.scatterHorizontally = 1;
                         p.scatterVertically = 0;
                         p.randomSeed = 55;
                     })});
    // The second slider is the scatter and not the tile's height. The tiles are square, so the
    // height stays at 1 beside a width of 300.
    cases.push_back({kEffectScatteredTiles,
                     [kRust](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 300);
                         page.SetSlider(1, 150);
                         page.SetColour(kRust);
                         page.SetRandomSeed(9);
                     },
                     Expect<CScatteredTiles, CScatteredTilesParams>([kRust](CScatteredTilesParams& p, int) {
                         p.tileWidth = 300;
                         p.tileHeight = 1;
                         p.squareTiles = 1;
                         p.scatter = 150;
                         p.gapColour = int(kRust);
                         p.seed = 9;
                     })});
    // The option is switched on here, giving metalColorAtEnds 1, and the angle is passed on
    // without the shift the emboss makes.
    cases.push_back({kEffectSheetMetal,
                     [kRust](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 7);
                         page.SetSlider(1, 9);
                         page.SetAngle(130);
                         page.SetColour(kRust);
                         page.SetOption(0, 0, true);
                     },
                     Expect<CSheetMetal, CSheetMetalParams>([kRust](CSheetMetalParams& p, int) {
                         p.blurRadius = 7;
                         p.levels = 9;
                         p.angle = 130;
                         p.metalColorAtEnds = 1;
                         p.metalColor = int(kRust);
                     })});
    cases.push_back({kEffectTopography,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 3);
                         page.SetSlider(1, 12);
                     },
                     Expect<CTopography, CTopographyParams>([](CTopographyParams& p, int) {
                         p.blurRadius = 3;
                         p.levels = 12;
                     })});
    cases.push_back({kEffectWeave,
                     [kRust](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 40);
                         page.SetSlider(1, 250);
                         page.SetColour(kRust);
                     },
                     Expect<CWeave, CWeaveParams>([kRust](CWeaveParams& p, int) {
                         p.stripWidth = 40;
                         p.gapWidth = 250;
                         p.gapColour = int(kRust);
                     })});
    // The seed fixes where the cells fall, so both runs need 12 to give the same glass.
    cases.push_back({kEffectStainedGlass,
                     [](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 60);
                         page.SetRandomSeed(12);
                     },
                     Expect<CStainedGlass, CStainedGlassParams>([](CStainedGlassParams& p, int) {
                         p.cellSize = 60;
                         p.seed = 12;
                     })});
    cases.push_back({kEffectGlowingEdges,
                     [kRust](CSliderTabFilterPage& page) {
                         page.SetSlider(0, 800);
                         page.SetColour(kRust);
                     },
                     Expect<CGlowingEdges, CGlowingEdgesParams>([kRust](CGlowingEdgesParams& p, int) {
                         p.brightness = 800;
                         p.colour = int(kRust);
                     })});
    cases.push_back({kEffectThreshold, [](CSliderTabFilterPage& page) { page.SetSlider(0, 170); },
                     Expect<CThreshold, CThresholdParams>([](CThresholdParams& p, int) { p.threshold = 170; })});
    // Nothing to set, so the untouched page is compared with a default record on both passes.
    cases.push_back({kEffectCrosshatch, [](CSliderTabFilterPage&) {},
                     Expect<CCrosshatch, CCrosshatchParams>([](CCrosshatchParams&, int) {})});
    return cases;
}

// Any number would do, as long as the page's render and the filter's run both start from it.
constexpr unsigned kRainStart = 4242;

// A filter host with the edit engine's catalogue, one effect of it withheld.
class CCatalogHost : public tonetest::CToneHost
{
public:
    // Builds the full catalogue in each host, so a test begins with every entry available and
    // takes away just what it names.
    CCatalogHost() { catalog.BuildAll(); }
    CFilterCatalog* GetGroupCatalog() override { return &catalog; }
    // Looks the entry up by the effect's title text and marks it unavailable; it stays in the
    // catalogue. The tests call this before they make the group concerned. A title not found ends
    // this function but not the calling test.
    void Withhold(UINT title)
    {
        FilterEntry* entry = catalog.FindEntryByTitle(panelcolors::LoadPanelText(title));
        ASSERT_NE(entry, nullptr) << title;
        entry->unavailable = 1;
    }
    CFilterCatalog catalog;
};
} // namespace

// Makes and sets a page per case, compares the renders on three pictures and two qualities, then
// sends each page's text into a fresh page. The pages come back in the order of the cases, so that
// a test can go on with one by its place.
std::vector<CSliderTabFilterPage*> TheSliderEffects::CheckEffectCases(const std::vector<EffectCase>& cases,
                                                                     const std::string& artifact)
{
    // Points into the caller's vector, which is neither copied nor changed here and has to outlive
    // this call.
    std::vector<std::pair<CSliderTabFilterPage*, const EffectCase*>> made;
    for (const EffectCase& c : cases)
    {
        CSliderTabFilterPage& page = Make(c.effect);
        c.set(page);
        made.emplace_back(&page, &c);
    }
    for (const CDIBPtr& source : {photo, quarter, flower})
        for (auto& [page, c] : made)
            for (int quality : {kQualityBasic, kQualityHigh})
            {
                SCOPED_TRACE(testing::Message() << "effect " << c->effect << ", width " << source->GetWidth()
                                                << ", quality " << quality);
                // Render has no place for a quality, so the page is rendered directly here; the
                // scale is still 1/1.
                RenderOptions options;
                options.quality = quality;
                CDIBPtr out;
                const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
                // The rain continues the thread's random sequence: both runs start it alike.
                win32::Srand(kRainStart);
                EXPECT_TRUE(page->RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, options));
                win32::Srand(kRainStart);
                std::string why;
                EXPECT_TRUE(SameBytes(out, c->expected(source, quality), &why)) << why;
            }
    std::vector<CSliderTabFilterPage*> pagesMade;
    for (auto& [page, c] : made)
    {
        SCOPED_TRACE(c->effect);
        const std::u16string xml = Xml(*page);
        // One file name for each case in turn: the file is overwritten and checked before the next
        // case writes it.
        const std::string file = folder + "/effect.xml";
        std::ofstream(file) << win32::Utf16ToUtf8(xml);
        EXPECT_EQ(edittest::Run("xmllint --noout '" + file + "'"), 0);
        CSliderTabFilterPage& fresh = Make(c->effect);
        // If a case left the page at its defaults, the round trip would pass even with a Load that
        // did nothing. A page without sliders is excused, since it may have nothing to change.
        if (page->GetSliderCount() > 0)
            EXPECT_NE(Xml(fresh), xml) << "the case changes the page";
        Load(fresh, xml);
        EXPECT_EQ(Xml(fresh), xml);
        win32::Srand(kRainStart);
        // The same text could still hide a value that is shown but not used, so the loaded page is
        // rendered too. One small picture on the basic pass is enough, as the full set was
        // compared above.
        const CDIBPtr rendered = Render(fresh, quarter);
        win32::Srand(kRainStart);
        std::string why;
        EXPECT_TRUE(SameBytes(rendered, c->expected(quarter, kQualityBasic), &why)) << why;
        // The effect's number keeps the names apart within one artifact group.
        SavePage(*page, artifact + "-" + std::to_string(c->effect));
        pagesMade.push_back(page);
    }
    return pagesMade;
}

TEST_F(TheSliderEffects, distortAndNatureEffectsRenderAsTheirFiltersOnBothPasses)
{
    const std::vector<EffectCase> cases = DistortAndNatureCases();
    const std::vector<CSliderTabFilterPage*> made = CheckEffectCases(cases, "distort-nature");
    // Must hold before a page is picked out of the list by its place.
    ASSERT_EQ(made.size(), cases.size());
    // The water drops' seed repeats their drops; another seed falls elsewhere.
    CSliderTabFilterPage& drops = *made[11];
    // Guards the fixed place 11 used above against a change in the list's order.
    ASSERT_EQ(drops.description.effect, kEffectWaterDrops);
    const CDIBPtr first = Render(drops, quarter);
    std::string why;
    EXPECT_TRUE(SameBytes(Render(drops, quarter), first, &why)) << why;
    // One more than the case's 321, so even neighbouring seeds have to give different drops.
    drops.SetRandomSeed(322);
    EXPECT_FALSE(SameBytes(Render(drops, quarter), first, &why));
}

// The mirror has one position slider for two directions, so the same click must be read by its x
// or its y; four other effects take both into their first two sliders.
TEST_F(TheSliderEffects, setTheMirrorLineFromTheClickAlongTheChosenDirection)
{
    CSliderTabFilterPage& mirror = Make(kEffectMirror);
    mirror.ActivateTool();
    EXPECT_TRUE(filterHost.created == kEffectPointToolId);
    // The two coordinates differ, so the result tells which of them was used: 0.25 gives 250 and
    // 0.75 gives 750.
    double at[2] = {0.25, 0.75};
    mirror.OnNotify(kPointPicked, at);
    EXPECT_EQ(mirror.GetSlider(0), 250) << "a vertical line at the clicked x";
    mirror.SetOption(0, 1, true);
    mirror.OnNotify(kPointPicked, at);
    EXPECT_EQ(mirror.GetSlider(0), 750) << "rows: the clicked y";
    // These effects keep their centre in sliders 0 and 1. The pick is delivered without activating
    // the tool first, as OnNotify does not need that here.
    for (int effect : {kEffectBulge, kEffectRipple, kEffectSwirl, kEffectRadialWaves})
    {
        SCOPED_TRACE(effect);
        CSliderTabFilterPage& page = Make(effect);
        double point[2] = {0.1, 0.9};
        page.OnNotify(kPointPicked, point);
        EXPECT_EQ(page.GetSlider(0), 100);
        EXPECT_EQ(page.GetSlider(1), 900);
    }
}

// A group leaves out the pages its catalogue marks unavailable, yet tab numbers still count as in
// the whole group. The test checks the full groups first, then groups with effects withheld.
TEST_F(TheSliderEffects, leaveOutWhatTheCatalogueWithholdsAndKeepTheirTabs)
{
    // Without a host, and with the engine's whole catalogue, every page is there.
    struct Case
    {
        const char16_t* section;
        std::vector<int> effects;
    };
    const Case cases[] = {
        {u"DISTORT",
         {kEffectMirror, kEffectBulge, kEffectBathroomWindow, kEffectPixelate, kEffectRipple, kEffectShift, kEffectSwirl,
          kEffectWaves, kEffectRadialWaves, kEffectShear}},
        {u"NATURE", {kEffectWater, kEffectWaterDrops, kEffectRain, kEffectGranite, kEffectOld}},
        {u"EDGES", {kEffectOutline, kEffectEdgeDetect, kEffectSobel}},
        {u"PAINTING", {kEffectDauber, kEffectOilPaint, kEffectPencil, kEffectCrayonDrawing}},
    };
    // Declared outside the loop so that it outlives the groups that are given a pointer to it.
    CCatalogHost whole;
    for (const Case& c : cases)
        for (IFilterCB* with : {static_cast<IFilterCB*>(nullptr), static_cast<IFilterCB*>(&whole)})
        {
            SCOPED_TRACE(testing::Message() << win32::Utf16ToUtf8(c.section) << (with ? " with" : " without"));
            FilterGroupArguments arguments;
            // A null engine means there is no catalogue to ask, and the group is then expected to
            // be complete.
            arguments.engine = with;
            std::unique_ptr<IFilterBase> group = MakeFilterGroup(c.section, arguments);
            auto* sheet = dynamic_cast<CSliderEffectGroup*>(group.get());
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(sheet->GetPageCount(), int(c.effects.size()));
            for (size_t i = 0; i < c.effects.size(); ++i)
                EXPECT_EQ(static_cast<CSliderTabFilterPage*>(sheet->GetPage(int(i)))->description.effect,
                          c.effects[i]);
        }

    // Waves withheld: the distort group goes without them, and the tab of the
    // radial waves (8 in the whole group) still opens the radial waves.
    CCatalogHost partial;
    partial.Withhold(26792);
    partial.Withhold(26809); // the pencil
    FilterGroupArguments arguments;
    arguments.engine = &partial;
    std::unique_ptr<IFilterBase> distort = MakeFilterGroup(u"DISTORT", arguments);
    auto* sheet = dynamic_cast<CSliderEffectGroup*>(distort.get());
    ASSERT_NE(sheet, nullptr);
    // Ten pages less the waves. The pencil, withheld as well, belongs to the painting group and
    // changes nothing here.
    EXPECT_EQ(sheet->GetPageCount(), 9);
    EXPECT_EQ(sheet->GetEffectPage(kEffectWaves), nullptr);
    FilterInfo info;
    // The group is given its host before its window is created, as Make does for a single page.
    sheet->GetFilterInfo(&info, &partial);
    CWnd* window = nullptr;
    sheet->CreateFilterWindow(&host, &window, TRUE);
    ASSERT_TRUE(sheet->m_hWnd);
    // With the waves gone the radial waves sit at index 7, but their tab is still 8. SelectPage
    // therefore has to translate whole-group numbers, and taking 8 as an index would open the
    // shear instead.
    sheet->SelectPage(8);
    EXPECT_EQ(static_cast<CSliderTabFilterPage*>(sheet->GetActivePage())->description.effect, kEffectRadialWaves);
    sheet->SelectPage(7);
    EXPECT_EQ(static_cast<CSliderTabFilterPage*>(sheet->GetActivePage())->description.effect, kEffectMirror)
        << "a page left out: the first";
    // The shear comes after the gap too, and its tab 9 is past the last index of the nine pages
    // left.
    sheet->SelectPage(9);
    EXPECT_EQ(static_cast<CSliderTabFilterPage*>(sheet->GetActivePage())->description.effect, kEffectShear);
    // The group is not in the fixture's list, so its window is closed here, while the host and the
    // catalogue still exist.
    sheet->DestroyWindow();
    std::unique_ptr<IFilterBase> painting = MakeFilterGroup(u"PAINTING", arguments);
    auto* paintingSheet = dynamic_cast<CSliderEffectGroup*>(painting.get());
    ASSERT_NE(paintingSheet, nullptr);
    // Made from the same arguments and so the same host: four pages less the pencil.
    EXPECT_EQ(paintingSheet->GetPageCount(), 3);
    EXPECT_EQ(paintingSheet->GetEffectPage(kEffectPencil), nullptr);
    // The artistic group without the wind: its tab (9) opens the first page.
    partial.Withhold(kTextWindTitle);
    CArtisticGroup artistic(&partial);
    EXPECT_EQ(artistic.GetPageCount(), 14);
    // The furry edges stand before the wind, so leaving the wind out does not move them from place
    // 4.
    EXPECT_EQ(artistic.GetPage(4), &artistic.GetFurryEdgesPage());
    // The nature group tests nothing: its pages stay whatever the catalogue says.
    partial.Withhold(26878);
    std::unique_ptr<IFilterBase> nature = MakeFilterGroup(u"NATURE", arguments);
    EXPECT_EQ(nature->GetPageCount(), 5);
}

// Compares the artistic effects with their filters, then checks the mixed group they belong to, in
// which some pages have classes of their own.
TEST_F(TheSliderEffects, artisticEffectsRenderAsTheirFiltersAndTakeTheirPlacesInTheGroup)
{
    const std::vector<EffectCase> cases = ArtisticCases();
    const std::vector<CSliderTabFilterPage*> made = CheckEffectCases(cases, "artistic");
    ASSERT_EQ(made.size(), cases.size());
    // The emboss dial: 0 lights from -180, 359 from 179.
    CSliderTabFilterPage& emboss = *made[2];
    // Guards the fixed place 2 used above.
    ASSERT_EQ(emboss.description.effect, kEffectEmboss);
    for (const auto [dial, azimuth] : {std::pair{0, -180}, std::pair{359, 179}})
    {
        emboss.SetAngle(dial);
        CEmboss filter;
        CEmbossParams p;
        p.azimuth = azimuth;
        // 40 and 6 are still on the page from its case; the loop changes nothing but the dial.
        p.elevation = 40;
        p.depth = 6;
        std::string why;
        EXPECT_TRUE(SameBytes(Render(emboss, quarter), filter.Run(quarter, p), &why)) << dial << " " << why;
    }
    // A seed repeats the explosion; another scatters otherwise.
    CSliderTabFilterPage& explosion = *made[3];
    // Rendered at the seed 55 the case set, as the reference for both checks below.
    const CDIBPtr first = Render(explosion, quarter);
    std::string why;
    EXPECT_TRUE(SameBytes(Render(explosion, quarter), first, &why)) << why;
    explosion.SetRandomSeed(56);
    EXPECT_FALSE(SameBytes(Render(explosion, quarter), first, &why));

    // The whole group in its order, and the browser's tabs onto its pages.
    CArtisticGroup group;
    ASSERT_EQ(group.GetPageCount(), 15);
    // -1 marks the places of pages that are not slider effects. The loop passes over them, and the
    // three checks after it compare them with the group's own accessors.
    const int order[15] = {kEffectBlinds, kEffectContours, -1, kEffectEmboss, -1, kEffectPixelExplosion,
                           kEffectScatteredTiles, kEffectSheetMetal, kEffectTopography, -1, kEffectWeave,
                           kEffectStainedGlass, kEffectGlowingEdges, kEffectThreshold, kEffectCrosshatch};
    for (int i = 0; i < 15; ++i)
        if (order[i] > 0)
            EXPECT_EQ(group.GetPage(i), group.GetEffectPage(order[i])) << i;
    EXPECT_EQ(group.GetPage(2), &group.GetColoredEdgesPage());
    EXPECT_EQ(group.GetPage(4), &group.GetFurryEdgesPage());
    EXPECT_EQ(group.GetPage(9), &group.GetWindPage());
    // Without the blinds, tab 9 is still the wind and tab 14 the crosshatch.
    CCatalogHost partial;
    // The first page is withheld, which moves every later page down by one: the wind to index 8
    // and the crosshatch to 13. Tab numbers taken as indexes would miss both.
    partial.Withhold(26781);
    CArtisticGroup without(&partial);
    EXPECT_EQ(without.GetPageCount(), 14);
    FilterInfo info;
    without.GetFilterInfo(&info, &partial);
    CWnd* window = nullptr;
    without.CreateFilterWindow(&host, &window, TRUE);
    ASSERT_TRUE(without.m_hWnd);
    // Tab 0 belongs to the blinds left out and so falls back to the first page there is. It comes
    // last, after the crosshatch was active, so the fallback has to change the page to pass.
    for (const auto [tab, page] : {std::pair<int, CTabFilterPage*>{9, &without.GetWindPage()},
                                   std::pair<int, CTabFilterPage*>{14, without.GetEffectPage(kEffectCrosshatch)},
                                   std::pair<int, CTabFilterPage*>{0, without.GetPage(0)}})
    {
        without.SelectPage(tab);
        EXPECT_EQ(without.GetActivePage(), page) << tab;
    }
    // Closed by hand, as this group is a local that TearDown does not know.
    without.DestroyWindow();
}

// The earlier lens comparison covers model 1 alone; this one goes through the three options on the
// small picture.
TEST_F(TheSliderEffects, giveTheLensCorrectionTheModelOfTheOptionChosen)
{
    CSliderTabFilterPage& lens = Make(kEffectLensCorrection);
    // Barrel, pincushion, wavy: models 0, 1, 2.
    for (int option = 0; option < 3; ++option)
    {
        SCOPED_TRACE(option);
        // Choosing an option switches off the one before it, so the same page can serve for all
        // three.
        lens.SetOption(0, option, true);
        ASSERT_EQ(lens.GetOption(0, option), 1);
        CDistortionCorrection filter;
        CDistortionCorrectionParams p;
        // No slider is moved, so 50 is the page's own starting amount, along with the white
        // background and the zoom of 100. The model is the option's index itself, with no
        // reordering in between.
        p.amount = 50;
        p.model = option;
        p.smoothEdges = 1;
        p.bgRed = p.bgGreen = p.bgBlue = 255;
        p.interpolation = 0;
        p.zoom = 100;
        std::string why;
        EXPECT_TRUE(SameBytes(Render(lens, quarter), filter.Run(quarter, p), &why)) << why;
    }
}
} // namespace slider_effects_test
