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
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kSmoothEdges = 1;
constexpr int kInterpolationHigh = 2, kInterpolationFast = 0;

std::u16string Text(UINT id) { return panelcolors::LoadPanelText(id); }

// A caption's text, or the words given where the language library has none.
std::u16string TextOr(UINT id, const char16_t* fallback)
{
    const std::u16string text = Text(id);
    return text.empty() ? std::u16string(fallback) : text;
}

void Describe(CSliderTabFilterPage& page, int effect, UINT title, int help, int flags, int flags2)
{
    page.description.effect = effect;
    page.description.titleText = title;
    page.description.helpContext = help;
    page.description.flags = flags;
    page.description.flags2 = flags2;
}

void BackgroundOf(COLORREF colour, BYTE& red, BYTE& green, BYTE& blue, BYTE& spare)
{
    red = GetRValue(colour);
    green = GetGValue(colour);
    blue = GetBValue(colour);
    spare = 0;
}
} // namespace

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
        Describe(page, effect, 26862, 12918, 7, 7);
        page.AddSlider(26725, 0, 255, 200);
        const std::u16string title = Text(26818), above = Text(26862), below = Text(26817);
        page.AddOptionGroup(title.c_str(), above.c_str(), below.c_str(), true, true, false);
        return true;
    }
    case kEffectNegative:
        Describe(page, effect, 26806, 12947, 5, 7);
        page.SetNoSettingsPage(TRUE);
        return true;
    case kEffectColorize:
        Describe(page, effect, 26807, 12948, 5, 7);
        page.SetNoSettingsPage(TRUE);
        return true;
    case kEffectOutline:
        Describe(page, effect, 26880, 12940, 7, 5);
        page.AddSlider(26937, 0, 100, 20);
        page.AddSlider(26725, 1, 255, 50);
        page.SetColorChoice(Text(26833), u"", false, false, 0);
        return true;
    case kEffectDauber:
        Describe(page, effect, 26830, 12908, 7, 7);
        page.AddSlider(26831, 1, 1000, 500);
        page.AddSlider(26832, 1, 1000, 200);
        page.SetColorChoice(Text(26833), Text(26834), true, true, 0);
        page.EnableRandomSeed();
        return true;
    case kEffectOilPaint:
        Describe(page, effect, 26836, 12924, 7, 7);
        page.AddSlider(26837, 0, 25, 2);
        page.AddSlider(26838, 0, 255, 20);
        page.AddSlider(26839, 0, 10, 2);
        return true;
    case kEffectSobel:
    case kEffectCrayonDrawing:
    case kEffectPencil:
    case kEffectEdgeDetect:
    {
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
        for (const NoSettings& n : kPlain)
            if (n.effect == effect)
                Describe(page, effect, n.title, n.help, 5, 7);
        page.SetNoSettingsPage(TRUE);
        return true;
    }
    case kEffectSunspot:
        Describe(page, effect, 26734, 12919, 7, 261);
        page.EnablePointTool(0, 1);
        page.AddSlider(26735, 0, 1000, 200);
        page.AddSlider(26736, 0, 1000, 800);
        page.AddSlider(26737, 1, 100, 45);
        return true;
    case kEffectPerspective:
    {
        Describe(page, effect, 26892, 12550, 8452, 421);
        page.EnablePerspectiveTool();
        page.EnableGrid();
        page.SetColorChoice(Text(26833), Text(26834), true, false, kWhite);
        const std::u16string grid = Text(27012);
        page.AddOptionGroup(u"", grid.c_str(), nullptr, false, false, false);
        return true;
    }
    case kEffectLensCorrection:
    {
        Describe(page, effect, 26870, 12570, 8455, 389);
        page.SetCompactSpacing(TRUE);
        page.EnablePointTool(0, 1);
        page.EnableGrid();
        page.AddSlider(26843, 0, 1000, 500);
        page.AddSlider(26844, 0, 1000, 500);
        page.AddSlider(26871, 0, 100, 50);
        page.AddSlider(26063, 1, 200, 100);
        page.SetColorChoice(Text(26833), Text(26834), true, false, kWhite);
        const std::u16string title = Text(26872), barrel = Text(26873), pincushion = Text(26874),
                             wavy = TextOr(26875, u"Wavy"), grid = Text(27012);
        page.AddOptionGroup(title.c_str(), barrel.c_str(), pincushion.c_str(), true, true, false, wavy.c_str(), false);
        page.AddOptionGroup(u"", grid.c_str(), nullptr, false, false, false);
        return true;
    }
    default: return false;
    }
}

CDIBPtr CSliderTabFilterPage::RunEffect(const CDIBPtr& source, const SliderEffectValues& v, const RECT&, int scaleNum,
                                        int scaleDen, IP_ProgressCallback progress, void* context)
{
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
        p.invertAbove = v.options[0][0];
        return run(solarize, p);
    }
    case kEffectNegative:
    {
        CNegative filter;
        CNegativeParams p;
        return run(filter, p);
    }
    case kEffectColorize:
    {
        CColorize filter;
        CColorizeParams p;
        p.hue = 8;
        p.saturation = 24;
        return run(filter, p);
    }
    case kEffectOutline:
    {
        COutlineParams p;
        p.blurRadius = v.sliders[0];
        p.threshold = v.sliders[1];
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
        p.startFromPicture = v.keep;
        p.backgroundColour = int(v.colour);
        p.seed = v.seed;
        return run(dauber, p);
    }
    case kEffectOilPaint:
    {
        // The brush follows the render's scale (25 at a quarter: 6).
        COilPaintParams p;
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
        if (host)
            if (CFilterGrid* grid = host->GetFilterGrid())
                grid->SetVisible(v.options[1][0]);
        CDistortionCorrectionParams p;
        p.centerX = v.sliders[0];
        p.centerY = v.sliders[1];
        p.amount = v.sliders[2];
        p.model = v.options[0][1] ? 1 : v.options[0][2] ? 2 : 0;
        p.keepOutside = v.keep;
        p.smoothEdges = kSmoothEdges;
        BackgroundOf(v.colour, p.bgRed, p.bgGreen, p.bgBlue, p.bgSpare);
        p.interpolation = v.quality == 1 ? kInterpolationHigh : kInterpolationFast;
        p.zoom = v.sliders[3];
        return run(distortion, p);
    }
    case kEffectPerspective:
    {
        // Only while the perspective tool is on the view: its corners, on its picture.
        auto* tool = host ? dynamic_cast<CPerspectiveTool*>(host->GetTool()) : nullptr;
        if (!tool)
            return CDIBPtr();
        if (CFilterGrid* grid = host->GetFilterGrid())
            grid->SetVisible(v.options[0][0]);
        const std::array<POINT, 4>& points = tool->GetCorners();
        for (size_t i = 0; i < 4; ++i)
        {
            corners[2 * i] = points[i].x;
            corners[2 * i + 1] = points[i].y;
        }
        RECT image{};
        tool->GetImageRect(&image);
        CPerspectiveCorrectionParams p;
        p.corners = corners.data();
        p.keepOutside = v.keep;
        p.smoothEdges = kSmoothEdges;
        BackgroundOf(v.colour, p.bgRed, p.bgGreen, p.bgBlue, p.bgSpare);
        p.interpolation = v.quality == 1 ? kInterpolationHigh : kInterpolationFast;
        p.referenceRect = RECT{0, 0, image.right - image.left, image.bottom - image.top};
        return run(perspective, p);
    }
    default: return CDIBPtr();
    }
}

CSliderEffectGroup::CSliderEffectGroup(const std::u16string& name, UINT title, std::initializer_list<int> effects)
    : CTabFilterSheet(name), titleText(title)
{
    for (int effect : effects)
    {
        auto page = std::make_unique<CSliderTabFilterPage>();
        if (!ConfigureSliderEffect(*page, effect))
            continue;
        AddPage(page.get());
        pages.push_back(std::move(page));
    }
}

CSliderEffectGroup::~CSliderEffectGroup()
{
    for (auto& page : pages)
        if (page->m_hWnd)
            page->DestroyWindow();
}

void CSliderEffectGroup::GetTitle(WCHAR* buffer)
{
    if (!titleText)
    {
        CTabFilterSheet::GetTitle(buffer);
        return;
    }
    wcsncpy_s(buffer, kFilterNameLength, Text(titleText).c_str(), _TRUNCATE);
}

CSliderTabFilterPage* CSliderEffectGroup::GetEffectPage(int effect)
{
    for (auto& page : pages)
        if (page->description.effect == effect)
            return page.get();
    return nullptr;
}

std::unique_ptr<CSliderEffectGroup> MakeSliderEffectGroup(const std::u16string& section, int argument)
{
    if (section == u"EFFECTS_COLOR")
        return std::make_unique<CSliderEffectGroup>(
            u"Effects Color", kTextEffectsColorGroupTitle,
            std::initializer_list<int>{kEffectPosterize, kEffectSolarize, kEffectNegative, kEffectColorize});
    if (section == u"LIGHT")
        return std::make_unique<CSliderEffectGroup>(u"Light", 0, std::initializer_list<int>{kEffectSunspot});
    if (section == u"EDGES")
        return std::make_unique<CSliderEffectGroup>(
            u"Edges", kTextEdgesGroupTitle, std::initializer_list<int>{kEffectOutline, kEffectEdgeDetect, kEffectSobel});
    if (section == u"PAINTING")
        return std::make_unique<CSliderEffectGroup>(
            u"Painting", kTextPaintingGroupTitle,
            std::initializer_list<int>{kEffectDauber, kEffectOilPaint, kEffectPencil, kEffectCrayonDrawing});
    if (section == u"DISTORTCORRECT")
    {
        if (argument == 0)
            return std::make_unique<CSliderEffectGroup>(u"DistortCorrect", 0,
                                                        std::initializer_list<int>{kEffectPerspective});
        if (argument == 1)
            return std::make_unique<CSliderEffectGroup>(u"DistortCorrect", 0,
                                                        std::initializer_list<int>{kEffectLensCorrection});
        return std::make_unique<CSliderEffectGroup>(
            u"DistortCorrect", 0, std::initializer_list<int>{kEffectPerspective, kEffectLensCorrection});
    }
    return nullptr;
}
