// The colour group through the engine on goexif's camera photograph and
// libjxl's flower: its tabs by format and request; every page's parameters
// round-tripped and every built-in preset applied, as one table; each
// page's render equal to its filters run directly on the record it fills,
// at full size and at a quarter; the channel mixer at 30, 59, 11 within ±1
// of ImageMagick's -fx mix; the HSL tables and strips, the cast picked with
// the colour-select tool on the picture, white and grey picks that change
// nothing, the mixer's channel preview on hover and its rectangle; PNGs of
// every page.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/ColorPages.h"
#include "Products/Lumio/edit/panels2/ColorTemperaturePage.h"
#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/Scale.h"

#include <map>

namespace color_pages_test
{
namespace
{
using namespace panels2test;

const std::string kCamera = kSamples + "has-lens-info.jpg";
// Only the full-size and quarter render test reads this picture. It lies outside the samples
// folder, so that test needs the libjxl test data installed at this absolute path.
const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower_small.q85_444_non_interleaved.jpg";

// Holds the camera picture and its quarter, but opens nothing by itself. A test that needs the
// engine calls OpenOn, while the tests of page counts build CColorGroupDlg objects directly and
// never touch a window.
class TheColourGroup : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        photo = FromPpmCommand("djpeg '" + kCamera + "'");
        ASSERT_FALSE(photo.IsNull());
        // The integer division drops a remainder, so the sides are a quarter rounded down. Tests
        // pass this picture to Render as a source of its own at scale 1/1, so filter strengths are
        // not scaled down for it.
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        ASSERT_FALSE(quarter.IsNull());
    }
    void TearDown() override
    {
        // SetGroupMaker is called on the class and not on an object, so an entry left under COLOR
        // could outlive this fixture. It is cleared before the base class takes the engine down.
        CEditMgr::SetGroupMaker(u"COLOR", nullptr);
        EnginePanelsTest::TearDown();
    }
    // The colour group on `picture` at `tab` (-1 all).
    CColorGroupDlg* OpenOn(const CDIBPtr& picture, int tab = -1)
    {
        // Start has to come first, because it hands the engine the picture the group is then
        // opened on.
        Start(picture);
        Open(u"COLOR", tab);
        // The cast gives null when no filter is active or when it is of another type, so callers
        // assert on the result before using it.
        return dynamic_cast<CColorGroupDlg*>(engine.GetActiveFilter());
    }
    // Finds the page by its address, because its index depends on the format, the tab asked for
    // and the registry switch. A page that is not in the group selects nothing, and the messages
    // are pumped all the same.
    void ShowTab(CColorGroupDlg* group, CTabFilterPage& page)
    {
        for (int i = 0; i < group->GetPageCount(); ++i)
            if (group->GetPage(i) == &page)
                group->SelectPage(i);
        win::test::PumpUntilIdle();
    }
    static CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source)
    {
        // A failed render is recorded by EXPECT_TRUE but does not stop the test, so the caller may
        // get a null picture back. The rectangle covers the whole source and the scale is fixed at
        // 1/1.
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    void SavePage(const std::string& name)
    {
        // The folder is made first, since a fresh build directory may not have it. The picture
        // taken is the host window, with whichever page is shown at that moment, so a test calls
        // this while the state worth seeing is still set.
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        edittest::Run("mkdir -p '" + dir + "'");
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-colour-" + name + ".png"));
    }

    CDIBPtr photo, quarter;
};

TEST_F(TheColourGroup, offersItsPagesByFormatAndTab)
{
    struct Case
    {
        int format;
        int tab;
        int pages;
    };
    // Five pages hold only while the registry value kEasterEggValue is absent. With it the
    // temperature page comes in at index 3 and makes six.
    CColorGroupDlg all(kFormatRgb24, -1);
    EXPECT_EQ(all.GetPageCount(), 5);
    EXPECT_EQ(all.GetPage(0), &all.GetHslPage());
    EXPECT_EQ(all.GetPage(1), &all.GetCastPage());
    EXPECT_EQ(all.GetPage(2), &all.GetAutoPage());
    EXPECT_EQ(all.GetPage(3), &all.GetMixerPage());
    EXPECT_EQ(all.GetPage(4), all.GetAdvancedHslPage());
    // On a 48-bit picture all tabs give four pages and tab 3 gives none, so auto colour is the
    // page that format loses. Tab 1 gives no page even at 24 bits: the tab numbers have a gap and
    // are not page indices. Grey pictures get no page in the cases tried.
    for (const Case& c : {Case{kFormatRgb48, -1, 4}, Case{kFormatRgb24, 3, 1}, Case{kFormatRgb48, 3, 0},
                          Case{kFormatGrey8, -1, 0}, Case{kFormatRgb24, 0, 1}, Case{kFormatRgb48, 5, 1},
                          Case{kFormatRgb24, 1, 0}, Case{kFormatRgb48, kAdvancedHslTab, 1},
                          Case{kFormatGrey8, kAdvancedHslTab, 0}})
    {
        CColorGroupDlg group(c.format, c.tab);
        EXPECT_EQ(group.GetPageCount(), c.pages) << c.format << " tab " << c.tab;
    }
    CColorGroupDlg automatic(kFormatRgb24, 3);
    EXPECT_EQ(automatic.GetPage(0), &automatic.GetAutoPage()) << "tab 3 on a 24-bit picture: auto colour alone";
}

TEST_F(TheColourGroup, roundTripsEveryPagesParametersAndAppliesEveryBuiltInPreset)
{
    CColorGroupDlg* group = OpenOn(photo);
    ASSERT_NE(group, nullptr);
    CColorHSLDlg& hsl = group->GetHslPage();
    CColorCastDlg& cast = group->GetCastPage();
    CColorAutoDlg& automatic = group->GetAutoPage();
    CChannelMixerDlg& mixer = group->GetMixerPage();
    // The list's type is written out because the four addresses have different class types, from
    // which a plain braced list could not deduce one. The pages are shown in turn before their
    // values are set.
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&hsl, &cast, &automatic, &mixer})
        ShowTab(group, *page);
    ASSERT_NE(mixer.m_hWnd, nullptr);

    // Set, written, reset, read back.
    const int hslValues[CColorHSLDlg::kSliderCount] = {12, -40, 30, -7, 55, -100, 100};
    // The seven values are all different and none is 0, so two sliders swapped in the text or one
    // left out would show up. They include both ends, -100 and 100.
    for (int i = 0; i < CColorHSLDlg::kSliderCount; ++i)
        hsl.SetSlider(i, hslValues[i]);
    cast.SetStrength(64);
    // Three different channel values, so a text that swapped red and blue would not read back as
    // the same colour.
    cast.SetPickedColour(RGB(200, 180, 120));
    automatic.SetStrength(250);
    mixer.SetSliders(40, 50, 10, -20);
    // The texts are taken as copies before anything is reset, because the resets below change what
    // the pages would write.
    const std::u16string texts[4] = {Xml(hsl), Xml(cast), Xml(automatic), Xml(mixer)};
    for (const std::u16string& text : texts)
        EXPECT_TRUE(PassesXmllint(text));
    EXPECT_NE(texts[0].find(u"<name>Hue</name>"), std::u16string::npos) << win32::Utf16ToUtf8(texts[0]);
    EXPECT_NE(texts[1].find(u"<name>ColorCast</name>"), std::u16string::npos);
    EXPECT_NE(texts[2].find(u"<name>ColorAuto</name>"), std::u16string::npos);
    // The page writes ChannelMixer, but its built-in preset further down is a ColorRGB command.
    // Loading therefore has to accept both names.
    EXPECT_NE(texts[3].find(u"<name>ChannelMixer</name>"), std::u16string::npos);
    // All four pages are moved off the written values, by undo, by reset or by a plain set, so
    // that the loads below have something to restore. Without this a Load that did nothing would
    // pass.
    hsl.OnUndoRedo();
    cast.Reset();
    automatic.SetStrength(20);
    mixer.OnUndoRedo();
    Load(hsl, texts[0]);
    Load(cast, texts[1]);
    Load(automatic, texts[2]);
    Load(mixer, texts[3]);
    for (int i = 0; i < CColorHSLDlg::kSliderCount; ++i)
        EXPECT_EQ(hsl.GetSlider(i), hslValues[i]) << i;
    EXPECT_EQ(cast.GetStrength(), 64);
    EXPECT_EQ(cast.GetPickedColour(), RGB(200, 180, 120));
    EXPECT_EQ(automatic.GetStrength(), 250);
    EXPECT_EQ(mixer.GetRed(), 40);
    EXPECT_EQ(mixer.GetGreen(), 50);
    EXPECT_EQ(mixer.GetBlue(), 10);
    EXPECT_EQ(mixer.GetBrightness(), -20);
    // Writing again has to give the same text character for character, which also covers parts of
    // the text that the value checks above do not read.
    EXPECT_EQ(Xml(hsl), texts[0]);
    EXPECT_EQ(Xml(mixer), texts[3]);

    // Every built-in preset applied gives the values it names (the others 0).
    struct Preset
    {
        CTabFilterPage* page;
        std::u16string name;
        // Called after the preset is loaded. It reads the page at that moment, so it can be built
        // in the table long before.
        std::function<bool()> holds;
    };
    const auto hslIs = [&](int vibrance, int hue, int saturation) {
        // The three numbers are captured by value because they are parameters that end when the
        // outer lambda returns. The page is captured by reference, since it lives in the group and
        // has to be read after the load.
        return [&hsl, vibrance, hue, saturation] {
            bool zero = true;
            // The loop starts at kLightness and so relies on vibrance, hue and saturation coming
            // before it in the slider order. A slider added at the end is included in the check
            // for 0 without a change here.
            for (int i = CColorHSLDlg::kLightness; i < CColorHSLDlg::kSliderCount; ++i)
                zero = zero && hsl.GetSlider(i) == 0;
            return zero && hsl.GetSlider(CColorHSLDlg::kVibrance) == vibrance &&
                   hsl.GetSlider(CColorHSLDlg::kHue) == hue && hsl.GetSlider(CColorHSLDlg::kSaturation) == saturation;
        };
    };
    const Preset presets[] = {
        {&hsl, u"More Colourful", hslIs(0, 0, 30)},
        {&hsl, u"Less Colourful", hslIs(0, 0, -20)},
        {&hsl, panelcolors::LoadPanelText(kTextHslPresetHue), hslIs(0, 50, 0)},
        {&cast, u"Remove a Green Cast",
         [&] { return cast.GetStrength() == 90 && cast.GetPickedColour() == RGB(0, 255, 0); }},
        {&automatic, u"Strong Correction", [&] { return automatic.GetStrength() == 80; }},
        {&automatic, u"Light Correction", [&] { return automatic.GetStrength() == 20; }},
        {&mixer, panelcolors::LoadPanelText(kTextMixerPreset),
         [&] { return mixer.GetRed() == 30 && mixer.GetGreen() == 59 && mixer.GetBlue() == 11 && mixer.GetBrightness() == 0; }},
    };
    // Keyed by page address. Indexing with a new page makes its empty collection, which
    // GetDefaultPresets then fills.
    std::map<CTabFilterPage*, CollectedPresets> offered;
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&hsl, &cast, &automatic, &mixer})
        EXPECT_TRUE(page->GetDefaultPresets(&offered[page]));
    // The counts 3, 1, 2 and 1 add up to the seven rows of the table above. A preset added to a
    // page fails here until the table gets a row for it.
    EXPECT_EQ(offered[&hsl].names.size(), 3u);
    EXPECT_EQ(offered[&cast].names.size(), 1u);
    EXPECT_EQ(offered[&automatic].names.size(), 2u);
    EXPECT_EQ(offered[&mixer].names.size(), 1u);
    for (const Preset& p : presets)
    {
        hsl.SetSlider(CColorHSLDlg::kRed, 9); // a value every preset clears
        const CollectedPresets& list = offered[p.page];
        const auto at = std::find(list.names.begin(), list.names.end(), p.name);
        // Has to stop the test: with a name that is not found, the index below would point past
        // the end of the texts. Names and texts are parallel lists, so the position in one serves
        // for the other.
        ASSERT_NE(at, list.names.end()) << win32::Utf16ToUtf8(p.name);
        const std::u16string& text = list.texts[size_t(at - list.names.begin())];
        EXPECT_TRUE(PassesXmllint(text));
        Load(*p.page, text);
        // The marker 9 is put back by hand for presets of the other pages, which are not loaded
        // into the HSL page. For an HSL preset the load itself has to clear it, or hslIs finds a
        // slider that is not 0.
        if (p.page != &hsl)
            hsl.SetSlider(CColorHSLDlg::kRed, 0);
        EXPECT_TRUE(p.holds()) << win32::Utf16ToUtf8(p.name) << ": " << win32::Utf16ToUtf8(text);
    }
    // The mixer's preset is a "ColorRGB" command.
    EXPECT_NE(offered[&mixer].texts[0].find(u"<name>ColorRGB</name>"), std::u16string::npos);
}

TEST_F(TheColourGroup, rendersEachPageAsItsFiltersRunDirectlyAtFullSizeAndAQuarter)
{
    CColorGroupDlg* group = OpenOn(photo);
    ASSERT_NE(group, nullptr);
    CColorHSLDlg& hsl = group->GetHslPage();
    CColorCastDlg& cast = group->GetCastPage();
    CColorAutoDlg& automatic = group->GetAutoPage();
    CChannelMixerDlg& mixer = group->GetMixerPage();
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&hsl, &cast, &automatic, &mixer})
        ShowTab(group, *page);
    hsl.SetSlider(CColorHSLDlg::kVibrance, 25);
    hsl.SetSlider(CColorHSLDlg::kHue, -30);
    hsl.SetSlider(CColorHSLDlg::kSaturation, 30);
    hsl.SetSlider(CColorHSLDlg::kLightness, 10);
    hsl.SetSlider(CColorHSLDlg::kGreen, -15);
    cast.SetStrength(70);
    cast.SetPickedColour(RGB(180, 200, 230));
    automatic.SetStrength(150);
    mixer.SetSliders(20, 60, 30, 5);
    // The decoded flower goes through a file so that djpeg's exit code can be checked by itself. A
    // missing picture or tool then fails on the next line rather than later in a comparison.
    const std::string flowerFile = Picture("flower.ppm");
    ASSERT_EQ(edittest::Run("djpeg '" + kFlower + "' > '" + flowerFile + "'"), 0);
    const CDIBPtr flower = FromPpmCommand("cat '" + flowerFile + "'");
    ASSERT_FALSE(flower.IsNull());
    for (const CDIBPtr& source : {photo, quarter, flower})
    {
        // Names the source by its width in a failure message, since the same checks run on three
        // pictures.
        SCOPED_TRACE(source->GetWidth());
        std::string why;
        // HSL: the vibrance record with 1.28 × each slider, then the RGB shifts.
        int saturation[256], hue[256], lightness[256];
        // The conversion to int cuts toward zero: 30 × 1.28 = 38.4 becomes 38, -38.4 becomes -38
        // and 12.8 becomes 12. The value fills all 256 entries, so the shift does not depend on
        // the position in the table.
        std::fill_n(saturation, 256, int(30 * 1.28));
        std::fill_n(hue, 256, int(-30 * 1.28));
        std::fill_n(lightness, 256, int(10 * 1.28));
        CVibranceParams vibrance;
        // The vibrance slider at 25 gives 25 × 1.28 = 32, passed as one number and not as a table.
        vibrance.vibranceStrength = 32;
        // The record takes bare pointers to the local arrays, so these have to stay alive until
        // the filter has run.
        vibrance.saturationTable = saturation;
        vibrance.hueTable = hue;
        vibrance.lightnessTable = lightness;
        vibrance.tableLength = 256;
        CVibrance vibranceFilter;
        CRGBParams rgb;
        // The colour shifts go in as they stand on the slider: -15, and not the -19 that the
        // factor 1.28 would give.
        rgb.green = -15;
        CRGB rgbFilter;
        const CDIBPtr expectedHsl = rgbFilter.Run(vibranceFilter.Run(source, vibrance), rgb);
        EXPECT_TRUE(SamePixels(Render(hsl, source), expectedHsl, &why)) << "HSL: " << why;

        // The bytes run blue, green, red, so the RGB(180, 200, 230) set on the page is written
        // here back to front.
        const BYTE reference[3] = {230, 200, 180};
        EXPECT_TRUE(SamePixels(Render(cast, source), IP_NeutraliseCastDIB(source, 70, reference, nullptr, nullptr), &why))
            << "cast: " << why;

        CAutoColorParams autoParams;
        // The slider's 150 stands for 1.5 percent clipped at either end, a hundredth of its value.
        autoParams.shadowClipPercent = autoParams.highlightClipPercent = 1.5;
        // Taken from the engine for the same source, as the filter works from it. A histogram of
        // another of the three pictures would give a different correction.
        autoParams.histogram = engine.GetHistogram(source);
        ASSERT_NE(autoParams.histogram, nullptr);
        CAutoColor autoFilter;
        EXPECT_TRUE(SamePixels(Render(automatic, source), autoFilter.Run(source, autoParams), &why)) << "auto: " << why;

        CChannelMixerParams mix;
        mix.red = 20;
        mix.green = 60;
        mix.blue = 30;
        mix.brightness = 5;
        CChannelMixer mixFilter;
        EXPECT_TRUE(SamePixels(Render(mixer, source), mixFilter.Run(source, mix), &why)) << "mixer: " << why;
    }
}

TEST_F(TheColourGroup, mixesGreyWithinOneOfImageMagicksWeightedSum)
{
    CColorGroupDlg* group = OpenOn(photo, 5);
    ASSERT_NE(group, nullptr);
    CChannelMixerDlg& mixer = group->GetMixerPage();
    ASSERT_NE(mixer.m_hWnd, nullptr);
    // No slider is set in this test: the weights are those of a freshly opened page, and they have
    // to match the numbers in the convert command below.
    EXPECT_EQ(mixer.GetRed(), 30);
    EXPECT_EQ(mixer.GetGreen(), 59);
    EXPECT_EQ(mixer.GetBlue(), 11);
    const CDIBPtr mixed = Render(mixer, photo);
    ASSERT_FALSE(mixed.IsNull());
    const CDIBPtr magick =
        FromPpmCommand("djpeg '" + kCamera + "' | /usr/bin/convert ppm:- -fx '0.30*r+0.59*g+0.11*b' -depth 8 ppm:-");
    ASSERT_FALSE(magick.IsNull());
    ASSERT_EQ(magick->GetWidth(), mixed->GetWidth());
    int worst = 0;
    // The mixed picture may be 8-bit grey or have several bytes a pixel. With one byte, that byte
    // is compared with all three channels of ImageMagick's picture, which is read as three bytes a
    // pixel.
    const int bytes = mixed->GetBitCount() / 8;
    for (int y = 0; y < mixed->GetHeight(); ++y)
        for (int x = 0; x < mixed->GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(mixed->GetScanLine(y)[x * bytes + (bytes == 1 ? 0 : c)]) -
                                                 int(magick->GetScanLine(y)[x * 3 + c])));
    // The two programs may round a sum differently. A pixel of 200, 100, 50 gives 60 + 59 + 5.5 =
    // 124.5, which may end as 124 or as 125.
    EXPECT_LE(worst, 1);
}

TEST_F(TheColourGroup, fillsTheHslTablesTowardZeroAndShowsTheStripsAfterTheChange)
{
    CColorGroupDlg* group = OpenOn(photo, 0);
    ASSERT_NE(group, nullptr);
    CColorHSLDlg& hsl = group->GetHslPage();
    ASSERT_NE(hsl.m_hWnd, nullptr);
    struct Case
    {
        int slider, entry;
    };
    // The sign matters at -1: the product is -1.28, which cut toward zero gives -1, where rounding
    // down would give -2. The ends reach 128 and -128, and 50 gives exactly 64.
    for (const Case c : {Case{100, 128}, Case{-100, -128}, Case{-1, -1}, Case{1, 1}, Case{50, 64}, Case{0, 0}})
        EXPECT_EQ(HslTableValue(c.slider), c.entry) << c.slider;
    // Every slider 0: nothing to apply, the strip after the same as before.
    EXPECT_FALSE(hsl.CanApply(0));
    ASSERT_FALSE(hsl.GetBeforeStrip().IsNull());
    std::string why;
    EXPECT_TRUE(SamePixels(hsl.GetAfterStrip(), hsl.GetBeforeStrip(), &why)) << why;
    hsl.SetSlider(CColorHSLDlg::kHue, 100);
    // The change message is sent by hand, since the slider was set by code. SendMessage returns
    // after the page has handled it, so the strip and CanApply can be read at once.
    hsl.SendMessage(kFancySliderChanged, 0, 0);
    EXPECT_TRUE(hsl.CanApply(0));
    // The first and last entries stand for the whole table, which a hue of 100 fills with 128.
    EXPECT_EQ(hsl.VibranceParams().hueTable[0], 128);
    EXPECT_EQ(hsl.VibranceParams().hueTable[255], 128);
    EXPECT_FALSE(SamePixels(hsl.GetAfterStrip(), hsl.GetBeforeStrip(), &why)) << "the hue moved the strip";
    SavePage("hsl");
    // The reset button puts every slider back.
    hsl.SendMessage(WM_COMMAND, MAKEWPARAM(kColourResetButton, BN_CLICKED), 0);
    EXPECT_EQ(hsl.GetSlider(CColorHSLDlg::kHue), 0);
    EXPECT_FALSE(hsl.CanApply(0));
}

TEST_F(TheColourGroup, letsTheFrameApplyOnceASliderIsTypedInto)
{
    CColorGroupDlg* group = OpenOn(photo, 0);
    ASSERT_NE(group, nullptr);
    CColorHSLDlg& hsl = group->GetHslPage();
    ASSERT_NE(hsl.m_hWnd, nullptr);
    // The apply button belongs to the frame and not to the page, so this follows a change from the
    // page's slider out to another window.
    HWND apply = ::GetDlgItem(frame.m_hWnd, int(kFrameApply));
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(apply)) << "nothing to apply at first";
    HWND slider = ::GetDlgItem(hsl.m_hWnd, int(kHslSaturationSlider));
    HWND box = nullptr;
    // The slider is a window with children of its own, and its number box is found by the system
    // class name Edit rather than by an identifier.
    for (HWND child = ::GetWindow(slider, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        WCHAR name[32] = {};
        ::GetClassNameW(child, name, 32);
        if (std::u16string(name) == u"Edit")
            box = child;
    }
    ASSERT_NE(box, nullptr);
    ::SetWindowTextW(box, u"30");
    // Changing the text of an edit control makes it notify its parent. Pumping lets whatever was
    // posted in answer run before the slider and the button are read.
    win::test::PumpUntilIdle();
    EXPECT_EQ(hsl.GetSlider(CColorHSLDlg::kSaturation), 30);
    EXPECT_TRUE(::IsWindowEnabled(apply)) << "the typed value can be applied";
}

TEST_F(TheColourGroup, removesTheCastOfAColourPickedOnThePictureAndLeavesWhiteAndGreyPicksAlone)
{
    CColorGroupDlg* group = OpenOn(photo, 2);
    ASSERT_NE(group, nullptr);
    CColorCastDlg& cast = group->GetCastPage();
    ASSERT_NE(cast.m_hWnd, nullptr);
    ASSERT_NE(dynamic_cast<CColorSelectTool*>(engine.GetTool()), nullptr) << "the colour-select tool on the view";
    EXPECT_EQ(engine.GetTool()->GetPickMode(), 3);
    // Fresh: white, so nothing changes at any strength.
    EXPECT_EQ(cast.GetPickedColour(), RGB(255, 255, 255));
    std::string why;
    // The strength is run from none to full because a white pick has to leave the picture alone
    // whatever the strength, and not just because the strength is low.
    for (int strength : {0, 50, 100})
    {
        cast.SetStrength(strength);
        EXPECT_TRUE(SamePixels(Render(cast, photo), photo, &why)) << strength << ": " << why;
    }
    // A grey pick (equal channels, not black) changes nothing either.
    cast.SetPickedColour(RGB(120, 120, 120));
    EXPECT_TRUE(SamePixels(Render(cast, photo), photo, &why)) << why;

    // A press on the picture picks the colour under the pointer.
    const POINT at{photo->GetWidth() / 3, photo->GetHeight() / 2};
    BYTE under[3] = {};
    WORD words[4] = {};
    const POINT client = ClientOf(at.x, at.y);
    // A full press is sent in the order a mouse gives it. MK_LBUTTON is set only on the
    // button-down message, as the button is up before the first and after the last.
    Send(WM_MOUSEMOVE, 0, client);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, client);
    Send(WM_LBUTTONUP, 0, client);
    win::test::PumpUntilIdle();
    // The client point is turned back into a picture point instead of reusing the starting one,
    // because going to the screen and back can round to a neighbouring pixel when the view is
    // scaled.
    const POINT image = view.ClientToImage(client);
    ASSERT_TRUE(CColorSelectTool::Sample(*view.GetImage(), image, 0, false, words, under) ||
                CColorSelectTool::Sample(*view.GetImage(), image, 0, true, words, under));
    const COLORREF picked = cast.GetPickedColour();
    // White is the value of a fresh page, so any other colour shows that the press went through
    // the tool to the page. This relies on the photograph not being white at that point.
    EXPECT_NE(picked, RGB(255, 255, 255)) << "a colour picked";
    // The swatch: the picked colour, and the triangle in what removing its cast makes of it.
    const BYTE bgr[3] = {GetBValue(picked), GetGValue(picked), GetRValue(picked)};
    BYTE result[3] = {};
    CastResultColour(bgr, cast.GetStrength(), result);
    BYTE expected[3] = {};
    // The arguments run the other way round from CastResultColour: here the result comes first and
    // the picked colour last.
    IP_NeutralizeColorCast(expected, cast.GetStrength(), bgr);
    EXPECT_EQ(std::memcmp(result, expected, 3), 0);
    win::test::PumpUntilIdle();
    const win::test::Image page = win::test::RenderWindow(cast.m_hWnd);
    // Filled in screen coordinates, then mapped to those of the page, so that it can index the
    // rendered picture of the page window.
    RECT swatch{};
    ::GetWindowRect(::GetDlgItem(cast.m_hWnd, int(kCastSwatch)), &swatch);
    ::MapWindowPoints(nullptr, cast.m_hWnd, reinterpret_cast<LPPOINT>(&swatch), 2);
    // Two pixels in from the corner, to keep clear of the very edge. The right and bottom of a
    // rectangle lie one past its last pixel, so the 3 taken off below is the same distance from
    // the opposite corner.
    EXPECT_EQ(page.At(swatch.left + 2, swatch.top + 2), picked) << "the swatch's top left";
    EXPECT_EQ(page.At(swatch.right - 3, swatch.bottom - 3), RGB(result[2], result[1], result[0])) << "its triangle";
    SavePage("cast");
    // Reset: strength 100, white.
    cast.SendMessage(WM_COMMAND, MAKEWPARAM(kColourResetButton, BN_CLICKED), 0);
    EXPECT_EQ(cast.GetStrength(), 100);
    EXPECT_EQ(cast.GetPickedColour(), RGB(255, 255, 255));
}

TEST_F(TheColourGroup, showsTheChannelUnderThePointerAndPlacesItsPreviewByShape)
{
    // The preview's rectangle: a landscape picture centred 20 below the
    // middle, a portrait one standing 5 above the frame's bottom.
    const RECT frame{10, 100, 210, 245};
    // The frame is 200 wide, of which 190 is usable. At the full height of 120 a 400 × 200 picture
    // would be 240 wide, so the width decides: 190 wide and 190 × 200 / 400 = 95 high.
    const RECT wide = ChannelPreviewRect(frame, 400, 200);
    EXPECT_EQ(wide.right - wide.left, 190);
    EXPECT_EQ(wide.bottom - wide.top, 95);
    EXPECT_EQ((wide.left + wide.right) / 2, 110);
    // The middle is that of the usable height of 120, not of the frame's 145: 100 + 60 + 20 = 180.
    EXPECT_EQ((wide.top + wide.bottom) / 2, 100 + 120 / 2 + 20);
    const RECT tall = ChannelPreviewRect(frame, 200, 400);
    // The portrait picture takes the full height of 120, which makes it 120 × 200 / 400 = 60 wide.
    // Its bottom is 245 - 5 = 240.
    EXPECT_EQ(tall.bottom, 240);
    EXPECT_EQ(tall.bottom - tall.top, 120);
    EXPECT_EQ(tall.right - tall.left, 60);
    const RECT flat = ChannelPreviewRect(frame, 1000, 100); // wider than the frame allows: by the width
    EXPECT_EQ(flat.right - flat.left, 190);

    CColorGroupDlg* group = OpenOn(photo, 5);
    ASSERT_NE(group, nullptr);
    CChannelMixerDlg& mixer = group->GetMixerPage();
    ASSERT_NE(mixer.m_hWnd, nullptr);
    // The returned picture is not needed. The render is run for the channel pictures it builds,
    // which the hover below draws from.
    Render(mixer, photo);
    ASSERT_FALSE(mixer.GetChannelPicture(CChannelMixerDlg::kGreenChannel).IsNull()) << "built on the first render";
    // The page may have painted its preview already, so the checks compare with this count rather
    // than with 0.
    const int paints = mixer.GetPreviewPaints();
    mixer.SendMessage(kFancySliderHover, 0, CChannelMixerDlg::kGreenChannel);
    win::test::PumpUntilIdle();
    EXPECT_EQ(mixer.GetShownChannel(), CChannelMixerDlg::kGreenChannel);
    const int afterFirst = mixer.GetPreviewPaints();
    EXPECT_GT(afterFirst, paints) << "drawn at once";
    mixer.SendMessage(kFancySliderHover, 0, CChannelMixerDlg::kGreenChannel);
    win::test::PumpUntilIdle();
    EXPECT_EQ(mixer.GetPreviewPaints(), afterFirst) << "the same channel again: no redraw";
    WCHAR caption[64] = {};
    ::GetDlgItemTextW(mixer.m_hWnd, int(kMixerPreviewFrame), caption, 64);
    EXPECT_EQ(std::u16string(caption), panelcolors::LoadPanelText(kTextMixerGreenChannel));
    // The preview shows the green channel alone, grey.
    const win::test::Image page = win::test::RenderWindow(mixer.m_hWnd);
    const RECT r = mixer.GetPreviewRect();
    const CDIBPtr green = mixer.GetChannelPicture(CChannelMixerDlg::kGreenChannel);
    // Equal sizes are a condition for the loop below, which compares picture and window pixel by
    // pixel with no scaling.
    ASSERT_EQ(green->GetWidth(), r.right - r.left) << "drawn at its own size";
    ASSERT_EQ(green->GetHeight(), r.bottom - r.top);
    int close = 0, lit = 0;
    // Samples one pixel in three both ways, about a ninth of the preview.
    for (int y = 0; y < green->GetHeight(); y += 3)
        for (int x = 0; x < green->GetWidth(); x += 3)
        {
            // Rows of the channel picture are counted from the bottom and those of the rendered
            // window from the top, so y is turned over. The first byte is enough, as the channel
            // picture is grey.
            const BYTE* p = green->GetScanLine(green->GetHeight() - 1 - y) + x * (green->GetBitCount() / 8);
            const COLORREF shown = page.At(r.left + x, r.top + y);
            close += std::abs(int(GetGValue(shown)) - int(p[0])) <= 2 && GetRValue(shown) == GetGValue(shown) &&
                     GetGValue(shown) == GetBValue(shown);
            // Counts the brighter samples, because a preview that came out black next to a black
            // channel picture would otherwise match everywhere.
            lit += p[0] > 40;
        }
    EXPECT_GT(lit, 100) << "a picture with light in it";
    // At least 95 percent of the samples have to match. Adding 2 before dividing by 3 counts the
    // samples in a row, rounded up: a width of 190 gives 64, from x = 0 to x = 189. Multiplying
    // both sides avoids a fraction.
    EXPECT_GE(close * 100, 95 * ((green->GetWidth() + 2) / 3) * ((green->GetHeight() + 2) / 3))
        << "the preview shows the green channel as grey";
    SavePage("mixer");
    // Undo puts every slider to 0, the reset button to 30, 59, 11.
    mixer.OnUndoRedo();
    EXPECT_EQ(mixer.GetRed() + mixer.GetGreen() + mixer.GetBlue() + mixer.GetBrightness(), 0);
    mixer.SendMessage(WM_COMMAND, MAKEWPARAM(kColourResetButton, BN_CLICKED), 0);
    EXPECT_EQ(mixer.GetRed(), 30);
    EXPECT_EQ(mixer.GetGreen(), 59);
    EXPECT_EQ(mixer.GetBlue(), 11);
    // A new picture drops the channel pictures.
    mixer.OnSourceImageChanged();
    // Channel pictures that were kept would go on showing the previous photograph when the pointer
    // rests on a slider.
    EXPECT_TRUE(mixer.GetChannelPicture(CChannelMixerDlg::kRedChannel).IsNull());
}

TEST_F(TheColourGroup, correctsAutomaticallyOnlyWithTheHostsHistogram)
{
    CColorGroupDlg* group = OpenOn(photo, 3);
    ASSERT_NE(group, nullptr);
    CColorAutoDlg& automatic = group->GetAutoPage();
    ASSERT_NE(automatic.m_hWnd, nullptr);
    EXPECT_EQ(automatic.GetStrength(), 20);
    CDIBPtr out;
    const RECT whole{0, 0, photo->GetWidth(), photo->GetHeight()};
    // Kept so that the page can be attached again. With no host there is no histogram to ask for,
    // and the render then has to report failure and leave the output null, not hand back an
    // uncorrected picture.
    IFilterCB* engineHost = automatic.GetHost();
    automatic.SetHost(nullptr);
    EXPECT_FALSE(automatic.RenderFilteredImage(photo, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
    EXPECT_TRUE(out.IsNull());
    // The same page and output are used again with the host back, which shows that the earlier
    // failure came from the missing host and left nothing behind.
    automatic.SetHost(engineHost);
    EXPECT_TRUE(automatic.RenderFilteredImage(photo, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
    std::string why;
    EXPECT_FALSE(SamePixels(out, photo, &why)) << "the camera picture corrected";
    // Moved well away from the starting value, so that finding 20 afterwards proves the button did
    // it.
    automatic.SetStrength(300);
    automatic.SendMessage(WM_COMMAND, MAKEWPARAM(kColourResetButton, BN_CLICKED), 0);
    EXPECT_EQ(automatic.GetStrength(), 20);
    SavePage("auto");
}
// Adds the registry switch that decides whether the group has a temperature page. The group looks
// for it while it is being constructed, so the switch has to be set before a group is made or
// opened.
class TheColourTemperaturePage : public TheColourGroup
{
protected:
    static void SetSwitch(bool on)
    {
        HKEY key = nullptr;
        // Opens the key or makes it if it does not exist yet. A failed assertion leaves only this
        // function and not the test that called it, which is also why the function returns void.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kEasterEggKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // On and off are told apart by the value being there or not. Off therefore deletes the
        // value instead of writing a 0 into it.
        if (on)
        {
            const BYTE any[1] = {7};
            RegSetValueExW(key, kEasterEggValue, 0, REG_BINARY, any, 1);
        }
        else
            RegDeleteValueW(key, kEasterEggValue);
        RegCloseKey(key);
    }
    CColorTemperatureDlg* OpenPage()
    {
        // Has to come before OpenOn, which makes the group. Switched on afterwards, the page would
        // be missing from it.
        SetSwitch(true);
        CColorGroupDlg* group = OpenOn(photo, 4);
        // Null stands for any of three failures: no colour group, no temperature page in it, or a
        // page without a window. Callers need a single assertion before they use the page.
        if (!group || !group->GetTemperaturePage() || !group->GetTemperaturePage()->m_hWnd)
            return nullptr;
        return group->GetTemperaturePage();
    }
};

TEST_F(TheColourTemperaturePage, isOfferedOnlyWhileTheSwitchExists)
{
    // The registry outlasts the process, so the test starts by clearing the switch instead of
    // trusting that it is absent.
    SetSwitch(false);
    {
        CColorGroupDlg group(kFormatRgb24, -1);
        EXPECT_EQ(group.GetTemperaturePage(), nullptr);
        EXPECT_EQ(group.GetPageCount(), 5); // HSL, cast, auto, mixer, advanced HSL
    }
    SetSwitch(true);
    {
        CColorGroupDlg group(kFormatRgb24, -1);
        ASSERT_NE(group.GetTemperaturePage(), nullptr);
        EXPECT_EQ(group.GetPageCount(), 6);
        // The page is put in the middle, so the mixer moves from index 3 to index 4. Code that
        // picks a page by a fixed index would get another one when the switch is on.
        EXPECT_EQ(group.GetPage(3), group.GetTemperaturePage()) << "after auto colour, before the mixer";
    }
    {
        CColorGroupDlg group(kFormatRgb48, 4);
        EXPECT_EQ(group.GetPageCount(), 1);
        CColorGroupDlg other(kFormatRgb24, 5);
        EXPECT_EQ(other.GetTemperaturePage(), nullptr) << "another tab asked";
    }
    SetSwitch(false);
    // A new group is needed to see the change, because one made earlier keeps the pages it was
    // constructed with.
    CColorGroupDlg again(kFormatRgb24, -1);
    EXPECT_EQ(again.GetTemperaturePage(), nullptr) << "looked for when the group is made";
}

TEST_F(TheColourTemperaturePage, turnsTemperatureAndTintIntoTheTwoCastsItRemoves)
{
    CColorTemperatureDlg* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Fresh: both colours white, the picture unchanged.
    const BYTE white[3] = {255, 255, 255};
    EXPECT_EQ(std::memcmp(page->GetTemperatureColour(), white, 3), 0);
    EXPECT_EQ(std::memcmp(page->GetTintColour(), white, 3), 0);
    std::string why;
    EXPECT_TRUE(SamePixels(Render(*page, photo), photo, &why)) << why;
    EXPECT_TRUE(page->HasLightEstimate()) << "estimated on the first render";

    // The tint's colour at both ends.
    struct Tint
    {
        int tint;
        BYTE red, green, blue;
    };
    // At 150 red and blue drop by the full tint, 255 - 150 = 105, and green stays at 255. At -150
    // green drops to 105 and red by half as much, 255 - 75 = 180, while blue stays. A tint of 0 is
    // white.
    for (const Tint t : {Tint{150, 105, 255, 105}, Tint{-150, 180, 105, 255}, Tint{0, 255, 255, 255}})
    {
        page->SetTint(t.tint);
        // The three bytes run blue, green, red, so red is read from index 2.
        const BYTE* c = page->GetTintColour();
        EXPECT_EQ(int(c[2]), t.red) << t.tint;
        EXPECT_EQ(int(c[1]), t.green) << t.tint;
        EXPECT_EQ(int(c[0]), t.blue) << t.tint;
    }
    // The light sources: the sliders take the row's values.
    struct Row
    {
        int row, kelvin, tint;
    };
    // Row 1 comes twice to show that choosing the current row again changes nothing. It also comes
    // last on purpose: the render check below relies on the 5500 K and the tint of 10 it leaves
    // behind.
    for (const Row r : {Row{4, 2850, 0}, Row{6, 5500, 0}, Row{1, 5500, 10}, Row{1, 5500, 10}})
    {
        page->ChooseLightSource(r.row);
        EXPECT_EQ(page->GetTemperature(), r.kelvin) << r.row;
        EXPECT_EQ(page->GetTint(), r.tint) << r.row;
        EXPECT_EQ(page->GetList(kLightSourceList).GetCurSel(), r.row);
    }
    // The render: the temperature colour's cast, then the tint colour's, at the strength.
    page->SetStrength(80);
    // A separate model with its own ranges and colour system works out the expected colour. The
    // settings have to agree with the page's, or the same temperature gives another colour.
    CColorTemperature model;
    model.SetRanges(1000, 50000, -150, 150);
    model.SetColorSystem(4, 2, 2);
    const COLORREF colour = model.TemperatureToRGB(5500);
    EXPECT_EQ(page->GetTemperatureColorRef(), colour);
    BYTE tintColour[3] = {};
    IP_TintToRGBOffsets(10, tintColour);
    EXPECT_EQ(std::memcmp(page->GetTintColour(), tintColour, 3), 0);
    CColorCast filter;
    CColorCastParams params;
    params.strength = 80;
    // A COLORREF keeps red in its lowest byte while RGBQUAD begins with blue, so the channels are
    // taken out one by one and not copied as a block.
    params.castColor = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    const CDIBPtr first = filter.Run(photo, params);
    params.castColor = RGBQUAD{tintColour[0], tintColour[1], tintColour[2], 0};
    // The second pass works on the result of the first and not on the photograph. Only the cast
    // colour changes between them, so the strength of 80 applies to both.
    EXPECT_TRUE(SamePixels(Render(*page, photo), filter.Run(first, params), &why)) << why;
    SavePage("temperature");

    // Reset: strength 100, the 3000 K colour, tint white, the lists back.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kColourResetButton, BN_CLICKED), 0);
    EXPECT_EQ(page->GetStrength(), 100);
    EXPECT_EQ(page->GetTemperature(), 3000);
    // A reset page differs from a fresh one: the fresh page's temperature colour is white, while
    // the reset one holds the model's colour for 3000 K.
    EXPECT_EQ(page->GetTemperatureColorRef(), model.TemperatureToRGB(3000));
    EXPECT_EQ(std::memcmp(page->GetTintColour(), white, 3), 0);
    EXPECT_EQ(page->GetList(kWorkingSpaceList).GetCurSel(), 4);
    EXPECT_EQ(page->GetList(kLightSourceList).GetCurSel(), 0);
}

TEST_F(TheColourTemperaturePage, readsBackTheTemperatureAndTintItWrote)
{
    CColorTemperatureDlg* page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->SetStrength(65);
    page->SetTemperature(6200);
    page->SetTint(-40);
    const COLORREF colour = page->GetTemperatureColorRef();
    BYTE tint[3];
    // GetTintColour returns a pointer, so the bytes are copied out before Reset can change what it
    // points to.
    std::copy_n(page->GetTintColour(), 3, tint);
    const std::u16string xml = Xml(*page);
    EXPECT_TRUE(PassesXmllint(xml));
    page->Reset();
    Load(*page, xml);
    EXPECT_EQ(page->GetStrength(), 65);
    EXPECT_EQ(page->GetTemperature(), 6200) << "the temperature comes back";
    EXPECT_EQ(page->GetTint(), -40) << "the tint comes back as the slider's value";
    EXPECT_EQ(page->GetTemperatureColorRef(), colour);
    EXPECT_EQ(std::memcmp(page->GetTintColour(), tint, 3), 0);
    EXPECT_EQ(Xml(*page), xml);

    // The built-in preset: strength 90 and a green cast (its temperature of 2 K lies off the slider).
    CollectedPresets presets;
    ASSERT_TRUE(page->GetDefaultPresets(&presets));
    ASSERT_EQ(presets.names.size(), 1u);
    EXPECT_EQ(presets.names[0], u"Remove a Green Cast");
    Load(*page, presets.texts[0]);
    EXPECT_EQ(page->GetStrength(), 90);
    // The colour is the one named in the preset's text. It does not have to agree with the slider,
    // whose range starts at 1000 K.
    EXPECT_EQ(page->GetTemperatureColorRef(), RGB(0, 255, 0));
    EXPECT_EQ(page->GetTint(), 0);
}

TEST_F(TheColourTemperaturePage, takesAColourPickedOnThePictureAsTheLightToNeutralise)
{
    CColorTemperatureDlg* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dynamic_cast<CColorSelectTool*>(engine.GetTool()), nullptr);
    // A row other than 0 is chosen first, so that finding row 0 after the pick shows that the page
    // itself set the list back.
    page->ChooseLightSource(3);
    const BYTE warm[3] = {140, 190, 240}; // blue, green, red: a warm light
    // The notification takes an untyped pointer that is not const, so the const is cast away. The
    // page may only read the three bytes: writing to a const array is undefined.
    page->OnNotify(kColourPicked, const_cast<BYTE*>(warm));
    CColorTemperature model;
    model.SetRanges(1000, 50000, -150, 150);
    model.SetColorSystem(4, 2, 2);
    int kelvin = 0, tint = 0;
    model.SetFromColorCast(warm, &kelvin, &tint);
    // The model can answer with a value beyond the sliders, and the page is expected to stop at
    // the end of the range: 800 K would become 1000 K.
    EXPECT_EQ(page->GetTemperature(), std::clamp(kelvin, 1000, 50000));
    EXPECT_EQ(page->GetTint(), std::clamp(tint, -150, 150));
    EXPECT_EQ(page->GetList(kLightSourceList).GetCurSel(), 0);
    EXPECT_LT(page->GetTemperature(), 5000) << "a warm light is a low temperature";
    // The automatic estimate once a render has seen the picture.
    Render(*page, photo);
    // The light estimate is made during a render, which is why the photograph is rendered just
    // before this call.
    page->Automatic();
    EXPECT_GE(page->GetTemperature(), 1000);
    EXPECT_EQ(page->GetList(kLightSourceList).GetCurSel(), 0);
}
} // namespace
} // namespace color_pages_test
