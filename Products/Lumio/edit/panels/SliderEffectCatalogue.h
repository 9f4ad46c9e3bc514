// The effects the slider effect page serves so far, how the group dialogs
// describe each (title, help, flags, controls with their ranges and
// defaults, tools) and the groups that hold them: "EFFECTS_COLOR"
// (posterise 2, solarise 17, negative 40, colourise 41), "LIGHT" (sunspot 4),
// "EDGES" (outline 25, edge detection 44, Sobel 31), "PAINTING" (dauber 10,
// oil paint 11, pencil 43, crayon 33), "DISTORT" (mirror 1, bulge 6, bathroom
// window 7, pixelate 12, ripple 14, shift 16, swirl 18, waves 23, radial
// waves 24, shear 35), "NATURE" (water 20, water drops 21, rain 22, granite
// 36, old photo 37), the slider pages of "ARTISTIC" (blinds 8, contours 9,
// emboss 5, pixel explosion 13, scattered tiles 3, sheet metal 15,
// topography 19, weave 30, stained glass 26, glowing edges 32, threshold
// 28, crosshatch 42; the group is CArtisticGroup) and "DISTORTCORRECT" (perspective 38 and lens 27; the
// group's argument -1 both, 0 the perspective page alone, 1 the lens page
// alone). The page's render fills each effect's record from the controls
// (RunEffect).
//
// Some pages are added only when the edit engine's filter catalogue offers
// their effect by title (CTabFilterSheet::IsFilterAvailable): waves, radial
// waves and shear in "DISTORT", every page of "EDGES", "PAINTING" and
// "ARTISTIC". A
// group made without a host adds them all. The tab a caller asks for
// (SelectPage) is the page's place in the whole group, so it names the same
// effect whichever pages are left out.
//
// Adding an effect: its description in ConfigureSliderEffect, its record
// in CSliderTabFilterPage::RunEffect (SliderEffectCatalogue.cpp), its texts
// in edit-slider-effects.lrc, and the page in its group's list in
// MakeSliderEffectGroup.
#pragma once

#include "Products/Lumio/edit/panels/SliderEffectPage.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include <memory>

// The effect numbers built.
enum SliderEffect : int
{
    kEffectMirror = 1,
    kEffectBulge = 6,
    kEffectBathroomWindow = 7,
    kEffectPixelate = 12,
    kEffectRipple = 14,
    kEffectShift = 16,
    kEffectSwirl = 18,
    kEffectWater = 20,
    kEffectWaterDrops = 21,
    kEffectRain = 22,
    kEffectWaves = 23,
    kEffectRadialWaves = 24,
    kEffectShear = 35,
    kEffectGranite = 36,
    kEffectOld = 37,
    kEffectScatteredTiles = 3,
    kEffectEmboss = 5,
    kEffectBlinds = 8,
    kEffectContours = 9,
    kEffectPixelExplosion = 13,
    kEffectSheetMetal = 15,
    kEffectTopography = 19,
    kEffectStainedGlass = 26,
    kEffectThreshold = 28,
    kEffectWeave = 30,
    kEffectGlowingEdges = 32,
    kEffectCrosshatch = 42,
    kEffectSunspot = 4,
    kEffectPosterize = 2,
    kEffectDauber = 10,
    kEffectOilPaint = 11,
    kEffectSolarize = 17,
    kEffectOutline = 25,
    kEffectLensCorrection = 27,
    kEffectSobel = 31,
    kEffectCrayonDrawing = 33,
    kEffectPerspective = 38,
    kEffectNegative = 40,
    kEffectColorize = 41,
    kEffectPencil = 43,
    kEffectEdgeDetect = 44,
};
inline constexpr UINT kTextEffectsColorGroupTitle = 26625, kTextEdgesGroupTitle = 26802, kTextPaintingGroupTitle = 26943,
                      kTextDistortGroupTitle = 26791, kTextNatureGroupTitle = 26942;

class IFilterCB;

// Describes `page` as effect `effect` (false for an effect not built).
bool ConfigureSliderEffect(CSliderTabFilterPage& page, int effect);

// One page of a group: its effect and whether it is added only when available.
struct SliderEffectSlot
{
    int effect;
    bool ifAvailable = false;
};

// A group of slider effect pages, in the order given; with a host, the
// pages marked "if available" that its catalogue does not offer are left out.
class CSliderEffectGroup : public CTabFilterSheet
{
public:
    struct Options
    {
        std::u16string name;
        UINT titleText = 0;
        std::vector<SliderEffectSlot> effects;
        IFilterCB* host = nullptr;
    };
    explicit CSliderEffectGroup(Options options);
    CSliderEffectGroup(const std::u16string& name, UINT titleText, std::initializer_list<int> effects);
    ~CSliderEffectGroup() override;
    void GetTitle(WCHAR* buffer) override;
    // `index` is the page's place in the whole group's list.
    void SelectPage(int index) override;
    CSliderTabFilterPage* GetEffectPage(int effect);

private:
    UINT titleText;
    std::vector<int> wholeGroup; // every effect of the group, in tab order
    std::vector<std::unique_ptr<CSliderTabFilterPage>> pages;
};

// The groups of the sections built, their availability tests asked of
// `host` (none: every page); null for another word.
std::unique_ptr<CSliderEffectGroup> MakeSliderEffectGroup(const std::u16string& section, int argument,
                                                          IFilterCB* host = nullptr);
