// The slider effects built so far: their descriptions, records and groups.
#include "Products/Lumio/edit/panels/SliderEffectCatalogue.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/QuadTools.h"
#include "Products/Lumio/edit/view/FilterGrid.h"

#include "Common/imaging/Colorize.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/Negative.h"

namespace
{
// Starting colours for the colour choice: white for Perspective and Lens Correction, grey for
// Rain. Both have three equal components, so the swatch looks the same whichever way a COLORREF's
// bytes are read.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRainGrey = RGB(200, 200, 200);
// Shift offers no seed control, so CollectValues hands it seed 0. This fixed number is used
// instead and gives previews and the final render the same seed.
constexpr int kShiftSeed = 10;
constexpr int kWaterCarried[3] = {5, 7, 5}; // the water record's three fields it carries unread
constexpr int kGraniteCarried[2] = {1, 0};
// Subtracted from the dial's angle in RunEffect, which turns 0..359 into -180..179.
constexpr int kEmbossDialOffset = 180;
constexpr int kSmoothEdges = 1;
// Chosen by v.quality in the two correction effects: 1 picks the high value, 0 the fast one. Other
// effects that interpolate receive v.quality itself.
constexpr int kInterpolationHigh = 2, kInterpolationFast = 0;

// Returns the string by value, so a caller that needs a raw pointer must hold the result in a
// local for as long as the pointer is used.
std::u16string Text(UINT id) { return panelcolors::LoadPanelText(id); }

// An option group of two options by their text numbers (0: none), its title by number (0: an empty title).
void AddOptions(CSliderTabFilterPage& page, UINT title, bool exclusive, UINT first, bool firstOn, UINT second = 0,
                bool secondOn = false)
{
    // The three strings are named locals because their c_str() pointers have to stay valid for the
    // whole of the AddOptionGroup call.
    const std::u16string t = title ? Text(title) : std::u16string(), a = Text(first),
                         b = second ? Text(second) : std::u16string();
    // The title pointer is not null even for number 0, so the group still has a title line, just
    // an empty one. A missing second option goes as null instead, which makes AddOptionGroup mark
    // it absent and LayOut leave out its row.
    page.AddOptionGroup(t.c_str(), a.c_str(), second ? b.c_str() : nullptr, exclusive, firstOn, secondOn);
}

// The colour choice with the "keep the area outside" box, or without a box.
void AddBackground(CSliderTabFilterPage& page, bool keepOn)
{
    // The box arrives in RunEffect as v.keep and the colour as v.colour. The default colour is 0,
    // which is black.
    page.SetColorChoice(Text(26833), Text(26834), true, keepOn, 0);
}
void AddPlainColour(CSliderTabFilterPage& page, UINT caption, COLORREF colour)
{
    // With no box, GetColourCheck returns 0, so v.keep stays 0 for effects described through this
    // helper.
    page.SetColorChoice(Text(caption), u"", false, false, colour);
}

// A caption's text, or the words given where the language library has none.
std::u16string TextOr(UINT id, const char16_t* fallback)
{
    // An empty string counts as missing. Without the fallback the option would appear as a button
    // with no words beside it.
    const std::u16string text = Text(id);
    return text.empty() ? std::u16string(fallback) : text;
}

// Fills in the page's identity. The effect number selects the branch in RunEffect and is the key
// by which a group finds the page. The title number also serves as the name in saved parameters
// and as the key of the availability test. The two flag words are handed out unchanged by
// GetFilterInfo as infoFlags and renderFlags.
void Describe(CSliderTabFilterPage& page, int effect, UINT title, int help, int flags, int flags2)
{
    page.description.effect = effect;
    page.description.titleText = title;
    page.description.helpContext = help;
    page.description.flags = flags;
    page.description.flags2 = flags2;
}

// Splits a colour for the parameter records that hold it as separate bytes. Records with a single
// colour field take int(v.colour) directly. The fourth byte is set to 0 so that it does not depend
// on what the record held before.
void BackgroundOf(COLORREF colour, BYTE& red, BYTE& green, BYTE& blue, BYTE& spare)
{
    red = GetRValue(colour);
    green = GetGValue(colour);
    blue = GetBValue(colour);
    spare = 0;
}
} // namespace

// Describes one effect on a fresh page and returns false for an unknown number, leaving the page
// untouched. The order of the calls is a contract with RunEffect: the first AddSlider becomes
// v.sliders[0], the first option group v.options[0], and so on. Reordering or inserting a line
// here without changing the matching branch there feeds values to the wrong parameters, with no
// error. The slider arguments are caption, minimum, maximum and default.
bool ConfigureSliderEffect(CSliderTabFilterPage& page, int effect)
{
    switch (effect)
    {
    case kEffectPosterize:
        Describe(page, effect, 26728, 12913, 7, 7);
        page.AddSlider(26727, 2, 150, 7);
        return true;
    case kEffectSolarize:
    {
        // The braces around this case are required: the strings below are initialised locals, and
        // C++ does not allow a jump to a later case label past such an initialisation.
        Describe(page, effect, 26862, 12918, 7, 7);
        page.AddSlider(26725, 0, 255, 200);
        const std::u16string title = Text(26818), above = Text(26862), below = Text(26817);
        // The pair is exclusive, so RunEffect needs to read just the first button: on means invert
        // above the threshold, off means the second choice.
        page.AddOptionGroup(title.c_str(), above.c_str(), below.c_str(), true, true, false);
        return true;
    }
    case kEffectNegative:
        Describe(page, effect, 26806, 12947, 5, 7);
        // LayOut then shows the explanatory text in place of controls and hides the reset button.
        page.SetNoSettingsPage(TRUE);
        return true;
    case kEffectColorize:
        Describe(page, effect, 26807, 12948, 5, 7);
        page.SetNoSettingsPage(TRUE);
        return true;
    case kEffectOutline:
        Describe(page, effect, 26880, 12940, 7, 5);
        // Slider 0 is the blur radius and slider 1 the threshold. A radius of 0 is allowed,
        // whereas the threshold starts at 1.
        page.AddSlider(26937, 0, 100, 20);
        page.AddSlider(26725, 1, 255, 50);
        page.SetColorChoice(Text(26833), u"", false, false, 0);
        return true;
    case kEffectDauber:
        Describe(page, effect, 26830, 12908, 7, 7);
        page.AddSlider(26831, 1, 1000, 500);
        page.AddSlider(26832, 1, 1000, 200);
        // The box is on by default, and RunEffect passes it as startFromPicture, so unless the
        // user clears it the strokes are laid over the picture and not over the plain colour.
        page.SetColorChoice(Text(26833), Text(26834), true, true, 0);
        // Makes LayOut show the seed box and its button, and makes CollectValues read the box;
        // without this call v.seed is 0.
        page.EnableRandomSeed();
        return true;
    case kEffectOilPaint:
        Describe(page, effect, 26836, 12924, 7, 7);
        // The radius is set in pixels of the full-size picture; RunEffect scales it down for
        // reduced renders.
        page.AddSlider(26837, 0, 25, 2);
        page.AddSlider(26838, 0, 255, 20);
        page.AddSlider(26839, 0, 10, 2);
        return true;
    case kEffectSobel:
    case kEffectCrayonDrawing:
    case kEffectPencil:
    case kEffectEdgeDetect:
    {
        // These four effects differ in title and help number alone, so a small table replaces four
        // nearly equal cases.
        struct NoSettings
        {
            int effect;
            UINT title;
            int help;
        };
        static constexpr NoSettings kPlain[] = {{kEffectSobel, 26884, 12942},
                                                {kEffectCrayonDrawing, 26886, 12946},
                                                {kEffectPencil, 26809, 12945},
                                                {kEffectEdgeDetect, 26804, 12943}};
        // Exactly one row matches, because the case labels above admit just the four effects
        // listed. An effect added to the labels but not to the table would get a page with no
        // description.
        for (const NoSettings& n : kPlain)
            if (n.effect == effect)
                Describe(page, effect, n.title, n.help, 5, 7);
        page.SetNoSettingsPage(TRUE);
        return true;
    }
    case kEffectSunspot:
        Describe(page, effect, 26734, 12919, 7, 261);
        // Links a click on the picture to sliders 0 and 1. OnNotify turns the picked fraction into
        // thousandths, which is why both position sliders run from 0 to 1000: a point 20% across
        // and 80% down gives 200 and 800, the defaults here.
        page.EnablePointTool(0, 1);
        page.AddSlider(26735, 0, 1000, 200);
        page.AddSlider(26736, 0, 1000, 800);
        page.AddSlider(26737, 1, 100, 45);
        return true;
    case kEffectPerspective:
    {
        // This page has no sliders. Its geometry comes from the corners of the perspective tool,
        // which RunEffect reads at render time.
        Describe(page, effect, 26892, 12550, 8452, 421);
        page.EnablePerspectiveTool();
        page.EnableGrid();
        page.SetColorChoice(Text(26833), Text(26834), true, false, kWhite);
        const std::u16string grid = Text(27012);
        // The grid box is group 0 here, so RunEffect looks for it in options[0][0]. A single
        // independent button works as a check box. The empty but non-null title keeps a blank line
        // above it.
        page.AddOptionGroup(u"", grid.c_str(), nullptr, false, false, false);
        return true;
    }
    case kEffectLensCorrection:
    {
        Describe(page, effect, 26870, 12570, 8455, 389);
        page.SetCompactSpacing(TRUE);
        page.EnablePointTool(0, 1);
        page.EnableGrid();
        // Sliders 0 and 1 are the centre, moved by the point tool. Slider 2 is the amount, and
        // slider 3 the zoom, whose default of 100 lies midway in its range.
        page.AddSlider(26843, 0, 1000, 500);
        page.AddSlider(26844, 0, 1000, 500);
        page.AddSlider(26871, 0, 100, 50);
        page.AddSlider(26063, 1, 200, 100);
        page.SetColorChoice(Text(26833), Text(26834), true, false, kWhite);
        const std::u16string title = Text(26872), barrel = Text(26873), pincushion = Text(26874),
                             wavy = TextOr(26875, u"Wavy"), grid = Text(27012);
        // The call passes three exclusive choices, in the order RunEffect translates to models 0,
        // 1 and 2. AddOptions cannot be used here because it handles two options at most.
        page.AddOptionGroup(title.c_str(), barrel.c_str(), pincushion.c_str(), true, true, false, wavy.c_str(), false);
        // The grid box comes second on this page, so it is options[1][0] here but options[0][0] on
        // the perspective page.
        page.AddOptionGroup(u"", grid.c_str(), nullptr, false, false, false);
        return true;
    }
    case kEffectMirror:
        Describe(page, effect, 26726, 12910, 7, 261);
        // Mirror has a single position slider, so there is no slider for the vertical part of a
        // click. OnNotify handles this effect specially and picks the coordinate that suits the
        // chosen mirror line.
        page.EnablePointTool(0, -1);
        page.AddSlider(26789, 1, 1000, 500);
        // The first button means a vertical mirror line. OnNotify also reads this button, so its
        // place in the group matters there as well as in RunEffect.
        AddOptions(page, 26835, true, 26784, true, 26785, false);
        return true;
    case kEffectBulge:
        Describe(page, effect, 26744, 12905, 7, 389);
        page.EnablePointTool(0, 1);
        page.AddSlider(26735, 0, 1000, 500);
        page.AddSlider(26736, 0, 1000, 500);
        page.AddSlider(26724, 1, 1000, 200);
        // Runs to both sides of zero, so the strength can be reversed as well as reduced to
        // nothing.
        page.AddSlider(26746, -1000, 1000, 30);
        AddBackground(page, false);
        // Not exclusive: the two directions are independent check boxes, both on at first, and the
        // user may turn off either or both.
        AddOptions(page, 26820, false, 26784, true, 26785, true);
        return true;
    case kEffectBathroomWindow:
        Describe(page, effect, 26775, 12903, 7, 261);
        page.AddSlider(26774, 1, 20, 9);
        // The two captions stand in the opposite order to Mirror's, 26785 before 26784. That is
        // why RunEffect reads the second button for horizontalStrips.
        AddOptions(page, 26783, true, 26785, true, 26784, false);
        return true;
    case kEffectPixelate:
        Describe(page, effect, 26840, 12912, 7, 261);
        page.AddSlider(26841, 1, 100, 10);
        page.AddSlider(26842, 1, 100, 10);
        // One check box with an empty title. It is on at first and asks for square cells.
        AddOptions(page, 0, false, 26656, true);
        return true;
    case kEffectRipple:
        Describe(page, effect, 26852, 12914, 7, 261);
        // Compact spacing roughly halves the gaps in LayOut (7 instead of 14, or 8 instead of 16),
        // which matters on a page with five sliders, a colour choice, an option group and a hint.
        page.SetCompactSpacing(TRUE);
        page.EnablePointTool(0, 1);
        page.AddSlider(26735, 0, 1000, 500);
        page.AddSlider(26736, 0, 1000, 500);
        // Amplitude comes before wavelength on this page. Waves has the same two captions the
        // other way round, so its indices cannot be copied from here.
        page.AddSlider(26849, 1, 100, 8);
        page.AddSlider(26850, 1, 100, 20);
        page.AddSlider(26851, 1, 100, 30);
        AddBackground(page, true);
        AddOptions(page, 26853, false, 26784, true, 26785, true);
        return true;
    case kEffectShift:
        Describe(page, effect, 26861, 12917, 7, 261);
        page.AddSlider(26746, 1, 1000, 50);
        page.AddSlider(26841, 1, 1000, 10);
        // The dial is not a slider: it arrives in v.angle and takes no slider index.
        page.SetAngleControl(Text(26782), 45);
        AddBackground(page, false);
        return true;
    case kEffectSwirl:
        Describe(page, effect, 26821, 12920, 7, 261);
        page.SetCompactSpacing(TRUE);
        page.EnablePointTool(0, 1);
        page.AddSlider(26735, 0, 1000, 500);
        page.AddSlider(26736, 0, 1000, 500);
        page.AddSlider(26724, 1, 1000, 600);
        // A signed twist: the sign gives the direction and 0 means no twist.
        page.AddSlider(26746, -200, 200, 100);
        page.AddSlider(26822, 1, 100, 6);
        AddBackground(page, true);
        AddOptions(page, 26823, false, 26784, true, 26785, true);
        return true;
    case kEffectWaves:
        Describe(page, effect, 26792, 12939, 7, 5);
        // Wavelength is slider 0 and amplitude slider 1, the reverse of Ripple.
        page.AddSlider(26850, 1, 20, 10);
        page.AddSlider(26849, 0, 100, 20);
        page.SetAngleControl(Text(26782), 0);
        AddBackground(page, false);
        return true;
    case kEffectRadialWaves:
        Describe(page, effect, 26793, 12931, 7, 261);
        page.SetCompactSpacing(TRUE);
        page.EnablePointTool(0, 1);
        page.AddSlider(26735, 0, 1000, 500);
        page.AddSlider(26736, 0, 1000, 500);
        page.AddSlider(26849, 1, 1000, 200);
        // The frequency runs from 300 to 500, with its default exactly in the middle; it does not
        // start near zero as its neighbours do.
        page.AddSlider(26850, 300, 500, 400);
        page.AddSlider(26851, 0, 100, 30);
        AddBackground(page, true);
        AddOptions(page, 26948, false, 26950, true, 26949, true);
        return true;
    case kEffectShear:
        Describe(page, effect, 26888, 12933, 7, 389);
        // Both shear sliders are centred on zero. Slider 0 is the amount and slider 1 the pivot,
        // where 0 is the middle of the range.
        page.AddSlider(26723, -500, 500, 200);
        page.AddSlider(26932, -500, 500, 0);
        AddPlainColour(page, 26833, 0);
        // Exclusive pair. RunEffect derives verticalShear from the first button inverted, so the
        // default state gives 0.
        AddOptions(page, 26869, true, 26784, true, 26785, false);
        return true;
    case kEffectWater:
        Describe(page, effect, 26878, 12937, 7, 261);
        // Five sliders in the order height, amplitude, wave length, wave density, darkness. The
        // record's three carried fields have no controls and are filled from constants in
        // RunEffect.
        page.AddSlider(27086, 1, 49, 20);
        page.AddSlider(26849, 1, 100, 7);
        page.AddSlider(26850, 0, 100, 5);
        page.AddSlider(27085, 0, 100, 7);
        page.AddSlider(27084, 0, 100, 7);
        return true;
    case kEffectWaterDrops:
        Describe(page, effect, 26879, 12938, 7, 389);
        // Count, size and magnification. The first two may go down to 0, while magnification
        // starts at 1.
        page.AddSlider(26936, 0, 1000, 300);
        page.AddSlider(26724, 0, 300, 100);
        page.AddSlider(26842, 1, 100, 25);
        page.EnableRandomSeed();
        return true;
    case kEffectRain:
        Describe(page, effect, 26882, 12932, 7, 261);
        // Six sliders in the order length, opacity, amount, angle variation, length variation,
        // blur radius. AddSlider silently drops anything beyond kMaxSliders, so that limit has to
        // be six or more.
        page.AddSlider(26746, 0, 1000, 500);
        page.AddSlider(26906, 0, 100, 50);
        page.AddSlider(26723, 0, 1000, 500);
        page.AddSlider(27096, 0, 50, 10);
        page.AddSlider(27095, 0, 50, 25);
        page.AddSlider(27097, 0, 10, 3);
        page.SetAngleControl(Text(26782), 280);
        AddPlainColour(page, 26933, kRainGrey);
        return true;
    case kEffectGranite:
        Describe(page, effect, 26889, 12929, 7, 7);
        // The dial is the sole control, and RunEffect uses it as the light's angle.
        page.SetAngleControl(Text(26940), 0);
        return true;
    case kEffectOld:
        Describe(page, effect, 26890, 12930, 7, 7);
        page.AddSlider(26941, 1, 254, 180);
        return true;
    case kEffectBlinds:
        Describe(page, effect, 26781, 12904, 7, 261);
        // Slider 0 is the slat width and slider 1 the opacity; the latter stops at 99, short of a
        // full 100.
        page.AddSlider(26779, 1, 1000, 30);
        page.AddSlider(26780, 1, 99, 68);
        page.SetAngleControl(Text(26782), 0);
        AddPlainColour(page, 26786, 0);
        return true;
    case kEffectContours:
        Describe(page, effect, 26788, 12907, 7, 3);
        // Three sliders: blur radius, number of levels, and edge strength, which starts at its
        // maximum.
        page.AddSlider(26863, 1, 30, 15);
        page.AddSlider(26828, 2, 30, 8);
        page.AddSlider(26829, 0, 100, 100);
        AddPlainColour(page, 26787, 0);
        return true;
    case kEffectEmboss:
        Describe(page, effect, 26738, 12925, 7, 7);
        // Slider 0 is the light's elevation, 0 to 90 degrees, and slider 1 the depth, which starts
        // at its maximum of 15. The dial's default 0 becomes an azimuth of -180 in RunEffect.
        page.AddSlider(26740, 0, 90, 15);
        page.AddSlider(26742, 1, 15, 15);
        page.SetAngleControl(Text(26739), 0);
        return true;
    case kEffectPixelExplosion:
        Describe(page, effect, 26845, 12911, 7, 261);
        page.EnablePointTool(0, 1);
        page.AddSlider(26843, 0, 1000, 500);
        page.AddSlider(26844, 0, 1000, 500);
        page.AddSlider(26831, 1, 100, 45);
        // Two independent boxes for scattering sideways and up or down, both on at first.
        AddOptions(page, 26846, false, 26847, true, 26848, true);
        page.EnableRandomSeed();
        return true;
    case kEffectScatteredTiles:
        Describe(page, effect, 26730, 12915, 7, 261);
        // One size slider sets the tiles and the second slider the scatter. RunEffect asks for
        // square tiles, so no height control is needed.
        page.AddSlider(26755, 1, 1000, 600);
        page.AddSlider(26733, 1, 1000, 80);
        AddPlainColour(page, 26833, 0);
        page.EnableRandomSeed();
        return true;
    case kEffectSheetMetal:
        Describe(page, effect, 26856, 12916, 7, 261);
        page.AddSlider(26863, 1, 30, 4);
        page.AddSlider(26819, 2, 30, 5);
        page.SetAngleControl(Text(26782), 45);
        AddPlainColour(page, 26857, 0);
        // The second button is the one on at first, so options[0][0] starts as 0 and
        // metalColorAtEnds is off by default.
        AddOptions(page, 26858, true, 26859, false, 26860, true);
        return true;
    case kEffectTopography:
        Describe(page, effect, 26826, 12921, 7, 3);
        page.AddSlider(26863, 1, 30, 5);
        page.AddSlider(26827, 2, 30, 7);
        return true;
    case kEffectWeave:
        Describe(page, effect, 26883, 12941, 7, 261);
        page.AddSlider(26934, 1, 300, 80);
        page.AddSlider(26935, 0, 1000, 100);
        AddPlainColour(page, 26833, 0);
        return true;
    case kEffectStainedGlass:
        Describe(page, effect, 26881, 12934, 7, 261);
        // Cell size is the one slider; the seed decides the random arrangement, so the same seed
        // with the same size repeats a result.
        page.AddSlider(26938, 1, 300, 20);
        page.EnableRandomSeed();
        return true;
    case kEffectGlowingEdges:
        Describe(page, effect, 26885, 12928, 7, 5);
        page.AddSlider(26831, 1, 1000, 500);
        AddPlainColour(page, 26933, 0);
        return true;
    case kEffectThreshold:
        Describe(page, effect, 26725, 12935, 6, 7);
        // The slider shares its caption number with the page title, so the threshold is saved
        // under the same words that name the document in GetXMLParameterString.
        page.AddSlider(26725, 1, 254, 100);
        return true;
    case kEffectCrosshatch:
        Describe(page, effect, 26808, 12944, 5, 7);
        page.SetNoSettingsPage(TRUE);
        return true;
    // A false return makes the group constructor drop the page instead of showing an empty one.
    default: return false;
    }
}

// Fills the parameter record of the page's effect from the collected values and runs its filter.
// The indices follow the order of the calls in ConfigureSliderEffect. Filters kept as page members
// survive from one render to the next, which the caching in RenderFilteredImage depends on; those
// declared inside a case start afresh each time. A null result tells RenderFilteredImage that
// nothing was rendered.
CDIBPtr CSliderTabFilterPage::RunEffect(const CDIBPtr& source, const SliderEffectValues& v, const RECT&, int scaleNum,
                                        int scaleDen, IP_ProgressCallback progress, void* context)
{
    // Takes filter and parameters by their base classes so that one piece of code connects the
    // progress callback for all effects. It captures by reference, which is fine because it is
    // called before RunEffect returns.
    const auto run = [&](CImageFilter& filter, CFilterParams& params) {
        params.progress = progress;
        params.progressData = context;
        return filter.Run(source, params);
    };
    switch (description.effect)
    {
    case kEffectPosterize:
    {
        CPosterizeParams p;
        p.levels = v.sliders[0];
        return run(posterize, p);
    }
    case kEffectSolarize:
    {
        CSolarizeParams p;
        p.threshold = v.sliders[0];
        // The group is exclusive, so the second button adds no information and is not read.
        p.invertAbove = v.options[0][0];
        return run(solarize, p);
    }
    case kEffectNegative:
    {
        // The filter has no settings and is not listed in CachingFilters, so a local object is
        // enough.
        CNegative filter;
        CNegativeParams p;
        return run(filter, p);
    }
    case kEffectColorize:
    {
        CColorize filter;
        CColorizeParams p;
        // Colorize has a page without controls, so the tint is fixed here instead of coming from a
        // slider.
        p.hue = 8;
        p.saturation = 24;
        return run(filter, p);
    }
    case kEffectOutline:
    {
        COutlineParams p;
        p.blurRadius = v.sliders[0];
        p.threshold = v.sliders[1];
        // Just the background colour comes from the page. The edge fields are constants because
        // Outline has no controls for them.
        p.keepColorOnEdges = 1;
        p.edgeColor = 255;
        p.keepColorElsewhere = 0;
        p.backgroundColor = int(v.colour);
        return run(outline, p);
    }
    case kEffectDauber:
    {
        CDauberParams p;
        p.strokeLength = v.sliders[0];
        p.density = v.sliders[1];
        // The same box that means "keep outside" in other effects here decides whether painting
        // starts from the picture or from the plain colour.
        p.startFromPicture = v.keep;
        p.backgroundColour = int(v.colour);
        p.seed = v.seed;
        return run(dauber, p);
    }
    case kEffectOilPaint:
    {
        // The brush follows the render's scale (25 at a quarter: 6).
        COilPaintParams p;
        // Adding 0.5 before the cast rounds to the nearest whole pixel: a slider of 2 at a quarter
        // gives 0.5 + 0.5 = 1, while 1 at a quarter gives 0.75 and so 0. A denominator of 0 or
        // less would make the division meaningless, and then the slider is used unscaled.
        p.radius = scaleDen > 0 ? int(v.sliders[0] * double(scaleNum) / double(scaleDen) + 0.5) : v.sliders[0];
        p.levels = v.sliders[1];
        p.boost = v.sliders[2];
        return run(oilPaint, p);
    }
    case kEffectSobel:
    {
        CSobel filter;
        CSobelParams p;
        return run(filter, p);
    }
    case kEffectCrayonDrawing:
    {
        CCrayonDrawing filter;
        CCrayonDrawingParams p;
        return run(filter, p);
    }
    case kEffectPencil:
    {
        CPencil filter;
        CPencilParams p;
        return run(filter, p);
    }
    case kEffectEdgeDetect:
    {
        CEdgeDetect filter;
        CEdgeDetectParams p;
        return run(filter, p);
    }
    case kEffectSunspot:
    {
        CSunspotParams p;
        p.horizontalPosition = v.sliders[0];
        p.verticalPosition = v.sliders[1];
        p.size = v.sliders[2];
        return run(sunspot, p);
    }
    case kEffectLensCorrection:
    {
        // Toggling the grid box triggers a new render like any other change, so this is where the
        // grid's visibility follows it. The host is null until GetFilterInfo has been called, and
        // there may be no grid on the view, so both are tested.
        if (host)
            if (CFilterGrid* grid = host->GetFilterGrid())
                grid->SetVisible(v.options[1][0]);
        CDistortionCorrectionParams p;
        p.centerX = v.sliders[0];
        p.centerY = v.sliders[1];
        p.amount = v.sliders[2];
        // Turns three exclusive buttons into one number: second on gives 1, third on gives 2.
        // Otherwise it is 0, which covers the first button and also the case of none being on.
        p.model = v.options[0][1] ? 1 : v.options[0][2] ? 2 : 0;
        p.keepOutside = v.keep;
        p.smoothEdges = kSmoothEdges;
        BackgroundOf(v.colour, p.bgRed, p.bgGreen, p.bgBlue, p.bgSpare);
        // CollectValues yields 0 for basic quality and 1 for the rest, so basic renders take the
        // fast setting.
        p.interpolation = v.quality == 1 ? kInterpolationHigh : kInterpolationFast;
        // Zoom was the fourth slider added, after the amount, although the record is filled here
        // in a different order.
        p.zoom = v.sliders[3];
        return run(distortion, p);
    }
    case kEffectPerspective:
    {
        // Only while the perspective tool is on the view: its corners, on its picture.
        auto* tool = host ? dynamic_cast<CPerspectiveTool*>(host->GetTool()) : nullptr;
        // No tool means no corners to work from. The null picture makes RenderFilteredImage return
        // FALSE and leave the destination as it was.
        if (!tool)
            return CDIBPtr();
        // The host needs no test here: a non-null tool can have come from a non-null host alone.
        if (CFilterGrid* grid = host->GetFilterGrid())
            grid->SetVisible(v.options[0][0]);
        // Flattens the four points to x0, y0, x1, y1 and so on, eight numbers in all: corner 2
        // goes to places 4 and 5.
        const std::array<POINT, 4>& points = tool->GetCorners();
        for (size_t i = 0; i < 4; ++i)
        {
            corners[2 * i] = points[i].x;
            corners[2 * i + 1] = points[i].y;
        }
        RECT image{};
        tool->GetImageRect(&image);
        CPerspectiveCorrectionParams p;
        // The record holds a pointer, not a copy. Because corners is a member of the page, the
        // numbers remain valid for the whole run and after this function returns.
        p.corners = corners.data();
        p.keepOutside = v.keep;
        p.smoothEdges = kSmoothEdges;
        BackgroundOf(v.colour, p.bgRed, p.bgGreen, p.bgBlue, p.bgSpare);
        p.interpolation = v.quality == 1 ? kInterpolationHigh : kInterpolationFast;
        // The picture's rectangle on the view is moved to the origin with its size kept, giving
        // the filter the size against which the corners are measured. An image from 10 to 410
        // across becomes 0 to 400.
        p.referenceRect = RECT{0, 0, image.right - image.left, image.bottom - image.top};
        return run(perspective, p);
    }
    case kEffectMirror:
    {
        CMirrorParams p;
        p.position = v.sliders[0];
        p.verticalLine = v.options[0][0];
        return run(mirror, p);
    }
    case kEffectBulge:
    {
        CBulgeParams p;
        p.centerX = v.sliders[0];
        p.centerY = v.sliders[1];
        p.radius = v.sliders[2];
        p.strength = v.sliders[3];
        p.horizontal = v.options[0][0];
        p.vertical = v.options[0][1];
        p.keepOutside = v.keep;
        BackgroundOf(v.colour, p.bgRed, p.bgGreen, p.bgBlue, p.bgSpare);
        p.interpolation = v.quality;
        return run(bulge, p);
    }
    case kEffectBathroomWindow:
    {
        CBathroomWindowParams p;
        p.stripSize = v.sliders[0];
        // The horizontal choice is the second button on this page.
        p.horizontalStrips = v.options[0][1];
        return run(bathroomWindow, p);
    }
    case kEffectPixelate:
    {
        CPixelateParams p;
        p.cellWidth = v.sliders[0];
        p.cellHeight = v.sliders[1];
        p.squareCells = v.options[0][0];
        return run(pixelate, p);
    }
    case kEffectRipple:
    {
        CRippleParams p;
        p.centerX = v.sliders[0];
        p.centerY = v.sliders[1];
        p.amplitude = v.sliders[2];
        p.wavelength = v.sliders[3];
        p.shading = v.sliders[4];
        p.moveX = v.options[0][0];
        p.moveY = v.options[0][1];
        // The box is passed as keepInside for Ripple and Swirl but as keepOutside for Bulge and
        // Radial Waves. The field names differ between records, so check the record before copying
        // a line.
        p.keepInside = v.keep;
        p.outsideColour = int(v.colour);
        return run(ripple, p);
    }
    case kEffectShift:
    {
        CShiftParams p;
        p.angle = v.angle;
        p.shiftAmount = v.sliders[0];
        p.bandWidth = v.sliders[1];
        p.keepOwnColour = v.keep;
        p.fillColour = int(v.colour);
        // Constant in place of v.seed, which is 0 here because the page has no seed control.
        p.seed = kShiftSeed;
        return run(shift, p);
    }
    case kEffectSwirl:
    {
        CSwirlParams p;
        p.centerX = v.sliders[0];
        p.centerY = v.sliders[1];
        p.radius = v.sliders[2];
        p.twist = v.sliders[3];
        p.power = v.sliders[4];
        p.moveX = v.options[0][0];
        p.moveY = v.options[0][1];
        p.keepInside = v.keep;
        p.outsideColour = int(v.colour);
        return run(swirl, p);
    }
    case kEffectWaves:
    {
        CWavesParams p;
        p.angle = v.angle;
        // Slider 0 is the wavelength here, unlike in Ripple, where slider 2 is the amplitude and
        // slider 3 the wavelength.
        p.wavelength = v.sliders[0];
        p.amplitude = v.sliders[1];
        p.keepEdges = v.keep;
        BackgroundOf(v.colour, p.fillRed, p.fillGreen, p.fillBlue, p.fillSpare);
        return run(waves, p);
    }
    case kEffectRadialWaves:
    {
        CRadialWavesParams p;
        p.centerX = v.sliders[0];
        p.centerY = v.sliders[1];
        p.amplitude = v.sliders[2];
        p.frequency = v.sliders[3];
        p.shading = v.sliders[4];
        p.horizontal = v.options[0][0];
        p.vertical = v.options[0][1];
        p.keepOutside = v.keep;
        BackgroundOf(v.colour, p.bgRed, p.bgGreen, p.bgBlue, p.bgSpare);
        return run(radialWaves, p);
    }
    case kEffectShear:
    {
        CShearParams p;
        p.amount = v.sliders[0];
        p.pivot = v.sliders[1];
        // Inverted on purpose of the layout: the first button on gives 0, off gives 1.
        p.verticalShear = v.options[0][0] ? 0 : 1;
        p.interpolation = v.quality;
        BackgroundOf(v.colour, p.bgRed, p.bgGreen, p.bgBlue, p.bgSpare);
        return run(shear, p);
    }
    case kEffectWater:
    {
        CWaterParams p;
        p.waterHeight = v.sliders[0];
        // These three fields have no slider, and filling them from the table keeps the record
        // complete. The sliders therefore continue with index 1 below.
        p.unused1 = kWaterCarried[0];
        p.unused2 = kWaterCarried[1];
        p.unused3 = kWaterCarried[2];
        p.amplitude = v.sliders[1];
        p.waveLength = v.sliders[2];
        p.waveDensity = v.sliders[3];
        p.darkness = v.sliders[4];
        return run(water, p);
    }
    case kEffectWaterDrops:
    {
        // Both passes sample the refraction (quality 1 on the fast pass too).
        CWaterDropsParams p;
        p.dropCount = v.sliders[0];
        p.dropSize = v.sliders[1];
        p.magnification = v.sliders[2];
        p.seed = v.seed;
        p.quality = v.quality == 0 ? 1 : v.quality;
        return run(waterDrops, p);
    }
    case kEffectRain:
    {
        CRainParams p;
        // The direction comes from the dial and the allowed deviation from slider 3; length and
        // its variation are split in the same way between sliders 0 and 4.
        p.angle = v.angle;
        p.length = v.sliders[0];
        p.opacity = v.sliders[1];
        p.amount = v.sliders[2];
        p.angleVariation = v.sliders[3];
        p.lengthVariation = v.sliders[4];
        p.blurRadius = v.sliders[5];
        p.rainColor = int(v.colour);
        return run(rain, p);
    }
    case kEffectGranite:
    {
        CGraniteParams p;
        p.lightAngle = v.angle;
        p.unused1 = kGraniteCarried[0];
        p.unused2 = kGraniteCarried[1];
        return run(granite, p);
    }
    case kEffectOld:
    {
        COldParams p;
        p.strength = v.sliders[0];
        return run(old, p);
    }
    case kEffectBlinds:
    {
        CBlindsParams p;
        p.angle = v.angle;
        p.slatWidth = v.sliders[0];
        p.opacity = v.sliders[1];
        p.colour = int(v.colour);
        return run(blinds, p);
    }
    case kEffectContours:
    {
        CContoursParams p;
        p.blurRadius = v.sliders[0];
        p.levels = v.sliders[1];
        // Fixed, as the page has no control for it; the strength and colour of the edges do come
        // from the page.
        p.plainEdges = 0;
        p.edgeStrength = v.sliders[2];
        p.edgeColor = int(v.colour);
        return run(contours, p);
    }
    case kEffectEmboss:
    {
        // The dial's 0..359 is the light's direction from -180.
        CEmbossParams p;
        // A dial at 0 gives -180, at 180 gives 0 and at 359 gives 179. CollectValues has already
        // brought the angle into 0..359, so the result cannot leave that range.
        p.azimuth = v.angle - kEmbossDialOffset;
        p.elevation = v.sliders[0];
        p.depth = v.sliders[1];
        p.restoreFormat = 1;
        return run(emboss, p);
    }
    case kEffectPixelExplosion:
    {
        CPixelExplosionParams p;
        p.centerX = v.sliders[0];
        p.centerY = v.sliders[1];
        p.strength = v.sliders[2];
        p.scatterHorizontally = v.options[0][0];
        p.scatterVertically = v.options[0][1];
        p.randomSeed = v.seed;
        return run(pixelExplosion, p);
    }
    case kEffectScatteredTiles:
    {
        CScatteredTilesParams p;
        p.tileWidth = v.sliders[0];
        // The page has one size slider, so the height is a constant and squareTiles is set to make
        // the width decide the shape.
        p.tileHeight = 1;
        p.squareTiles = 1;
        p.scatter = v.sliders[1];
        p.gapColour = int(v.colour);
        p.seed = v.seed;
        return run(scatteredTiles, p);
    }
    case kEffectSheetMetal:
    {
        CSheetMetalParams p;
        p.blurRadius = v.sliders[0];
        p.levels = v.sliders[1];
        p.angle = v.angle;
        // This is 0 by default, because the page starts with its second button on.
        p.metalColorAtEnds = v.options[0][0];
        p.metalColor = int(v.colour);
        return run(sheetMetal, p);
    }
    case kEffectTopography:
    {
        // Topography is created for each render and is absent from CachingFilters, so
        // EnableCaching is not applied to it.
        CTopography filter;
        CTopographyParams p;
        p.blurRadius = v.sliders[0];
        p.levels = v.sliders[1];
        return run(filter, p);
    }
    case kEffectWeave:
    {
        CWeaveParams p;
        p.stripWidth = v.sliders[0];
        p.gapWidth = v.sliders[1];
        p.gapColour = int(v.colour);
        return run(weave, p);
    }
    case kEffectStainedGlass:
    {
        CStainedGlassParams p;
        p.cellSize = v.sliders[0];
        p.seed = v.seed;
        return run(stainedGlass, p);
    }
    case kEffectGlowingEdges:
    {
        CGlowingEdgesParams p;
        p.brightness = v.sliders[0];
        p.colour = int(v.colour);
        return run(glowingEdges, p);
    }
    case kEffectThreshold:
    {
        CThresholdParams p;
        p.threshold = v.sliders[0];
        return run(threshold, p);
    }
    case kEffectCrosshatch:
    {
        CCrosshatch filter;
        CCrosshatchParams p;
        return run(filter, p);
    }
    // An effect described in ConfigureSliderEffect but without a branch here would have a working
    // page that renders nothing.
    default: return CDIBPtr();
    }
}

// The member filters whose caching RenderFilteredImage switches on or off and OnSourceImageChanged
// switches off. The pointers refer to members of this page, so they must not outlive it. A member
// filter that keeps results between runs has to be listed here, or neither of those methods will
// reach it.
std::vector<CImageFilter*> CSliderTabFilterPage::CachingFilters()
{
    return {&perspective, &distortion, &outline, &bulge,   &waves,    &radialWaves,  &shear,
            &waterDrops,  &rain,       &granite, &old,     &contours, &glowingEdges};
}

CSliderEffectGroup::CSliderEffectGroup(Options options) : CTabFilterSheet(options.name), titleText(options.titleText)
{
    // The availability tests need the host while the pages are added.
    host = options.host;
    // Builds the pages in slot order. A slot may be dropped for two reasons, an unknown effect or
    // an unavailable filter, so the pages can be fewer than the slots.
    for (const SliderEffectSlot& slot : options.effects)
    {
        // Recorded before either test can skip the slot, so that wholeGroup keeps the full
        // numbering which SelectPage translates.
        wholeGroup.push_back(slot.effect);
        auto page = std::make_unique<CSliderTabFilterPage>();
        // The page is still owned by the local unique_ptr, so skipping the slot also deletes it.
        if (!ConfigureSliderEffect(*page, slot.effect))
            continue;
        // The test runs just for slots marked ifAvailable and needs a host; with no host the page
        // is kept. The filter is looked up by its title number, so Describe must have run first.
        if (slot.ifAvailable && host && !IsFilterAvailable(page->description.titleText))
            continue;
        // The sheet receives a plain pointer while the group keeps ownership in pages. Moving the
        // unique_ptr on the next line does not move the page itself, so the sheet's pointer stays
        // valid.
        AddPage(page.get());
        pages.push_back(std::move(page));
    }
}

// A shorthand for a plain list of effect numbers. It passes no host, so no page is dropped by the
// availability test.
CSliderEffectGroup::CSliderEffectGroup(const std::u16string& name, UINT title, std::initializer_list<int> effects)
    : CSliderEffectGroup(Options{name, title, std::vector<SliderEffectSlot>(effects.begin(), effects.end()), nullptr})
{
}

// Destroys the windows while the page objects are still whole. The pages themselves go afterwards,
// when the member vector is destroyed, and by then a window must no longer send messages to them.
CSliderEffectGroup::~CSliderEffectGroup()
{
    for (auto& page : pages)
        if (page->m_hWnd)
            page->DestroyWindow();
}

// A title number of 0 means the group has no text of its own, as with Light, and the base sheet
// supplies the title instead.
void CSliderEffectGroup::GetTitle(WCHAR* buffer)
{
    if (!titleText)
    {
        CTabFilterSheet::GetTitle(buffer);
        return;
    }
    // _TRUNCATE cuts a long title and still ends it with a zero. The buffer must have room for
    // kFilterNameLength characters.
    wcsncpy_s(buffer, kFilterNameLength, Text(titleText).c_str(), _TRUNCATE);
}

// Callers count places in the full group, but dropped pages shift the later ones. In Distort,
// Radial Waves has place 8; if Waves at place 7 was left out, it is found at 7 among the added
// pages. An index out of range, or one whose page was dropped, selects page 0.
void CSliderEffectGroup::SelectPage(int index)
{
    // From the place in the whole group to the place among the pages added (a page left out: the first).
    int own = 0;
    if (index >= 0 && index < int(wholeGroup.size()))
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->description.effect == wholeGroup[size_t(index)])
                own = int(i);
    CTabFilterSheet::SelectPage(own);
}

// Finds a page by effect number, or returns null if the group has none or dropped it. The group
// still owns the page returned.
CSliderTabFilterPage* CSliderEffectGroup::GetEffectPage(int effect)
{
    for (auto& page : pages)
        if (page->description.effect == effect)
            return page.get();
    return nullptr;
}

// Builds the group for a section name, matched exactly including case; an unknown name gives null.
// The argument has a meaning for DISTORTCORRECT alone. The caller owns the group, and the order of
// the slots is the numbering that SelectPage expects.
std::unique_ptr<CSliderEffectGroup> MakeSliderEffectGroup(const std::u16string& section, int argument, IFilterCB* host)
{
    using Slots = std::vector<SliderEffectSlot>;
    // Passing a null host for usesHost false also switches off the availability test in the
    // constructor, so it has to be true for a section that uses kIfAvailable.
    const auto make = [host](const char16_t* name, UINT title, Slots effects, bool usesHost) {
        return std::make_unique<CSliderEffectGroup>(
            CSliderEffectGroup::Options{name, title, std::move(effects), usesHost ? host : nullptr});
    };
    // Gives a name to the bare true in the slot lists below.
    constexpr bool kIfAvailable = true;
    if (section == u"DISTORT")
        return make(u"Distort", kTextDistortGroupTitle,
                    Slots{{kEffectMirror},
                          {kEffectBulge},
                          {kEffectBathroomWindow},
                          {kEffectPixelate},
                          {kEffectRipple},
                          {kEffectShift},
                          {kEffectSwirl},
                          {kEffectWaves, kIfAvailable},
                          {kEffectRadialWaves, kIfAvailable},
                          {kEffectShear, kIfAvailable}},
                    true);
    // None of these slots is conditional, so the group is built without a host.
    if (section == u"NATURE")
        return make(u"Nature", kTextNatureGroupTitle,
                    Slots{{kEffectWater}, {kEffectWaterDrops}, {kEffectRain}, {kEffectGranite}, {kEffectOld}}, false);
    if (section == u"EFFECTS_COLOR")
        return make(u"Effects Color", kTextEffectsColorGroupTitle,
                    Slots{{kEffectPosterize}, {kEffectSolarize}, {kEffectNegative}, {kEffectColorize}}, true);
    if (section == u"LIGHT")
        return make(u"Light", 0, Slots{{kEffectSunspot}}, false);
    // All three are conditional, so with a host this group can end up with fewer pages or none.
    if (section == u"EDGES")
        return make(u"Edges", kTextEdgesGroupTitle,
                    Slots{{kEffectOutline, kIfAvailable}, {kEffectEdgeDetect, kIfAvailable}, {kEffectSobel, kIfAvailable}},
                    true);
    if (section == u"PAINTING")
        return make(u"Painting", kTextPaintingGroupTitle,
                    Slots{{kEffectDauber, kIfAvailable},
                          {kEffectOilPaint, kIfAvailable},
                          {kEffectPencil, kIfAvailable},
                          {kEffectCrayonDrawing, kIfAvailable}},
                    true);
    if (section == u"DISTORTCORRECT")
    {
        // 0 asks for Perspective alone and 1 for Lens Correction alone; any other number gives
        // both as tabs.
        if (argument == 0)
            return make(u"DistortCorrect", 0, Slots{{kEffectPerspective}}, false);
        if (argument == 1)
            return make(u"DistortCorrect", 0, Slots{{kEffectLensCorrection}}, false);
        return make(u"DistortCorrect", 0, Slots{{kEffectPerspective}, {kEffectLensCorrection}}, false);
    }
    return nullptr;
}
