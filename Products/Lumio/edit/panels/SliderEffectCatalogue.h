// The effects the slider effect page serves so far, how the group dialogs
// describe each (title, help, flags, controls with their ranges and
// defaults, tools) and the groups that hold them: "EFFECTS_COLOR"
// (posterise 2, solarise 17, negative 40, colourise 41), "LIGHT" (sunspot 4),
// "EDGES" (outline 25, edge detection 44, Sobel 31), "PAINTING" (dauber 10,
// oil paint 11, pencil 43, crayon 33) and "DISTORTCORRECT" (perspective 38 and lens 27; the group's argument
// -1 both, 0 the perspective page alone, 1 the lens page alone). The page's
// render fills each effect's record from the controls (RunEffect).
//
// Adding an effect: its description in ConfigureSliderEffect, its record
// in CSliderTabFilterPage::RunEffect (SliderEffectCatalogue.cpp), its texts
// in edit-slider-effects.lrc, and the page in its group's constructor.
#pragma once

#include "Products/Lumio/edit/panels/SliderEffectPage.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include <memory>

// The effect numbers built.
enum SliderEffect : int
{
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
inline constexpr UINT kTextEffectsColorGroupTitle = 26625, kTextEdgesGroupTitle = 26802, kTextPaintingGroupTitle = 26943;

// Describes `page` as effect `effect` (false for an effect not built).
bool ConfigureSliderEffect(CSliderTabFilterPage& page, int effect);

// A group of slider effect pages, in the order given.
class CSliderEffectGroup : public CTabFilterSheet
{
public:
    CSliderEffectGroup(const std::u16string& name, UINT titleText, std::initializer_list<int> effects);
    ~CSliderEffectGroup() override;
    void GetTitle(WCHAR* buffer) override;
    CSliderTabFilterPage* GetEffectPage(int effect);

private:
    UINT titleText;
    std::vector<std::unique_ptr<CSliderTabFilterPage>> pages;
};

// The groups of the sections built; null for another word.
std::unique_ptr<CSliderEffectGroup> MakeSliderEffectGroup(const std::u16string& section, int argument);
