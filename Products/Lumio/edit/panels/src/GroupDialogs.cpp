// The group dialogs by section and the engine's makers.
#include "Products/Lumio/edit/panels/GroupDialogs.h"

#include "Products/Lumio/edit/panels/ConvolutionPage.h"
#include "Products/Lumio/edit/panels/EdgePanels.h"
#include "Products/Lumio/edit/panels/FilterDlg.h"
#include "Products/Lumio/edit/panels/SliderEffectCatalogue.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelDlg.h"

#include "Common/foundation/FeatureFlags.h"
#include "Platform/win32/Registry.h"

#include <cstring>

bool ExposurePageSupportsFormat(int pixelFormat)
{
    return pixelFormat == kFormatRgb24 || pixelFormat == kFormatRgb48 || pixelFormat == kFormatGrey8;
}

// A titleText of 0 means the group has no fixed title and takes the sheet's own.
void CNamedGroup::GetTitle(WCHAR* buffer)
{
    if (!titleText)
    {
        CTabFilterSheet::GetTitle(buffer);
        return;
    }
    const std::u16string text = panelcolors::LoadPanelText(titleText);
    // A longer title is cut rather than refused; buffer must have room for kFilterNameLength
    // characters.
    wcsncpy_s(buffer, kFilterNameLength, text.c_str(), _TRUNCATE);
}

// ---- the exposure group ---------------------------------------------------------------------------

CExposureDlg::CExposureDlg(int pixelFormat, int pageType) : CTabFilterSheet(u"Exposure")
{
    // In tab order: brightness (type 1), levels (2), automatic (0), curves (3, every format).
    const bool format = ExposurePageSupportsFormat(pixelFormat);
    // A pageType of -1 asks for all pages. For a format that ExposurePageSupportsFormat refuses,
    // -1 leaves curves alone in the sheet, and 0, 1 or 2 leaves it without pages.
    if (format && (pageType == -1 || pageType == 1))
        AddPage(&brightness);
    if (format && (pageType == -1 || pageType == 2))
        AddPage(&levels);
    if (format && (pageType == -1 || pageType == 0))
        AddPage(&automatic);
    if (pageType == -1 || pageType == 3)
        AddPage(&curves);
}

CExposureDlg::~CExposureDlg()
{
    // The pages' windows go before the sheet's.
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&brightness, &levels, &automatic, &curves})
        if (page->m_hWnd)
            page->DestroyWindow();
}

// The pages are told directly, so one that the constructor did not add gets the setting as well.
void CExposureDlg::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    brightness.SetSchemeColors(on);
    levels.SetSchemeColors(on);
    automatic.SetSchemeColors(on);
    curves.SetSchemeColors(on);
}

// ---- the lighting group ----------------------------------------------------------------------------

CLCEDlg::CLCEDlg(int pixelFormat) : CNamedGroup(u"LCE", kTextLightingTitle)
{
    if (simple.AcceptsContext(pixelFormat))
        AddPage(&simple);
    // This page and the next depend on a feature flag as well as on the format; the flag is tested
    // first, so a disabled page is not asked about the format.
    if (IsFeatureAvailable(kLightTuneFeature) && lightTune.AcceptsContext(pixelFormat))
        AddPage(&lightTune);
    if (IsFeatureAvailable(kLightCurvesFeature) && lightCurve.AcceptsContext(pixelFormat))
        AddPage(&lightCurve);
}

// The page members are destroyed right after this body, so their windows are closed here while the
// objects can still handle the closing messages.
CLCEDlg::~CLCEDlg()
{
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&simple, &lightTune, &lightCurve})
        if (page->m_hWnd)
            page->DestroyWindow();
}

// ---- the groups that differ in a few answers ------------------------------------------------------

CColorDlg::CColorDlg(int, int pageType) : CTabFilterSheet(u"Color")
{
    // The colour-temperature page is offered only while "EasterEgg1" exists.
    HKEY key = nullptr;
    // The registry is consulted only when the whole group (-1) or page 4 is asked for.
    if ((pageType == -1 || pageType == 4) &&
        RegOpenKeyExW(HKEY_CURRENT_USER, kEasterEggKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        DWORD type = 0, size = 0;
        // No data buffer is passed: the value only has to exist, and its type and content play no
        // part.
        colourTemperatureSwitch =
            RegQueryValueExW(key, kEasterEggValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS ? TRUE : FALSE;
        RegCloseKey(key);
    }
}

// The flag is added after the base has filled in the record, so it joins the base's flags instead
// of being overwritten by them.
int CSelectionsDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    CTabFilterSheet::GetFilterInfo(info, filterHost);
    info->infoFlags |= kInfoWholeGroupNoCancel;
    return 1;
}

// Works as in CSelectionsDlg: the base fills the record, then the flag is added.
int CRedEyeDlgParent::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    CTabFilterSheet::GetFilterInfo(info, filterHost);
    info->infoFlags |= kInfoWholeGroupNoCancel;
    return 1;
}

// Unlike the two groups above, this one does not call the base. It therefore has to keep the host
// itself and set both flag words and the title in full.
int CDevelopDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kDevelopInfoFlags;
    info->renderFlags = kDevelopRenderFlags;
    wcsncpy_s(info->title, kFilterTitleLength, u"Develop", _TRUNCATE);
    return 1;
}

// ---- by section word ------------------------------------------------------------------------------

std::unique_ptr<IFilterBase> MakeFilterGroup(const std::u16string& section, const FilterGroupArguments& a)
{
    // A title of 0 makes CNamedGroup::GetTitle fall back to the sheet's title.
    struct Plain
    {
        const char16_t* section;
        const char16_t* name;
        UINT title;
    };
    // The groups whose pages are still to come, with their names and fixed titles.
    static const Plain plain[] = {
        {u"EFFECTS", u"Effects", 0},          {u"ROTATE", u"Rotate/Flip", 0},
        {u"RESIZE", u"Resize", 0},            {u"BORDERS", u"Borders", 0},
        {u"CROP", u"Crop", 0},                {u"BUBBLETEXT", u"Add Text", 0},
        {u"WATERMARK", u"Watermark", 0},
    };
    // The words are compared exactly, case included. Sections with a class of their own come
    // first, then the slider effects, then the plain table.
    if (section == u"COLOR")
        return std::make_unique<CColorDlg>(a.pixelFormat, a.page);
    if (section == u"SELECTIONS")
        return std::make_unique<CSelectionsDlg>();
    if (section == u"EXPOSURE")
        return std::make_unique<CExposureDlg>(a.pixelFormat, a.page);
    if (section == u"SHARPNESS")
        return std::make_unique<CDetailGroup>(u"Sharpness");
    if (section == u"NOISE")
        return std::make_unique<CDetailGroup>(u"Noise", kTextNoiseTitle);
    if (section == u"REDEYE")
        return std::make_unique<CRedEyeDlgParent>();
    if (section == u"HEALING_BRUSH")
        return std::make_unique<CDrawingToolDlgParent>();
    if (section == u"DEVELOP")
        return std::make_unique<CDevelopDlg>();
    if (section == u"LCE")
        return std::make_unique<CLCEDlg>(a.pixelFormat);
    if (section == u"USER_DEFINED")
        return std::make_unique<CUserDefinedGroup>();
    if (section == u"ARTISTIC")
        return std::make_unique<CArtisticGroup>(a.engine);
    // A null answer means the section is not a slider effect group, and the search goes on in the
    // table.
    if (auto effects = MakeSliderEffectGroup(section, a.page, a.engine))
        return effects;
    for (const Plain& p : plain)
        if (section == p.section)
            return std::make_unique<CNamedGroup>(p.name, p.title);
    // An unknown section gives null, which the makers in RegisterEditPanels pass on to their
    // caller.
    return nullptr;
}

// Gives the edit UI its factories. The group makers all go through MakeFilterGroup, so a section's
// class is chosen in one place; a section gets a maker here only if it is named below.
void RegisterEditPanels()
{
    CEditPanelDlg::SetFrameMaker([](CWnd* parent) -> std::unique_ptr<IFilterFrame> {
        // If Create fails, the unique_ptr destroys the half-made frame and the caller receives
        // null.
        auto frame = std::make_unique<CFilterDlg>(parent);
        if (!frame->Create(kFrameTemplate, parent))
            return nullptr;
        return frame;
    });
    // A group maker returns a plain pointer, so release() hands ownership to whoever calls it.
    CEditMgr::SetGroupMaker(u"EXPOSURE", [](const FilterGroupArguments& arguments) -> IFilterBase* {
        return MakeFilterGroup(u"EXPOSURE", arguments).release();
    });
    CEditMgr::SetGroupMaker(u"LCE", [](const FilterGroupArguments& arguments) -> IFilterBase* {
        return MakeFilterGroup(u"LCE", arguments).release();
    });
    CEditMgr::SetGroupMaker(u"USER_DEFINED", [](const FilterGroupArguments& arguments) -> IFilterBase* {
        return MakeFilterGroup(u"USER_DEFINED", arguments).release();
    });
    // Each maker holds its own copy of the section word, because the loop variable is gone by the
    // time the maker is called.
    for (const char16_t* section : {u"EFFECTS_COLOR", u"LIGHT", u"DISTORTCORRECT", u"ARTISTIC", u"EDGES", u"PAINTING",
                                    u"DISTORT", u"NATURE"})
        CEditMgr::SetGroupMaker(section, [name = std::u16string(section)](const FilterGroupArguments& arguments) {
            return MakeFilterGroup(name, arguments).release();
        });
}
