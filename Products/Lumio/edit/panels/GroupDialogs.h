// The group dialogs of edit mode, one class per section word, each a
// CTabFilterSheet that holds its pages as members and adds those that apply
// to the picture (the page's pixel formats, the requested tab or -1 for all,
// the catalogue and feature conditions). A class answers only the few
// operations in which its group differs.
//
//     RegisterEditPanels();                       // the engine's makers and the frame, once
//     engine.ShowFilterGroup(u"EXPOSURE", 1, 0, FALSE);
//
// MakeFilterGroup makes any section's class. RegisterEditPanels gives
// the engine a maker for the sections whose pages exist; the others keep
// the engine's "Not implemented yet!" until their pages land.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/CurvesPage.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/LevelsPage.h"
#include "Products/Lumio/edit/panels/LightingPages.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include <memory>

// Pixel-format codes the groups test.
inline constexpr int kFormatRgb24 = 40, kFormatRgb48 = 48, kFormatGrey8 = 72, kFormatGrey16 = 80;
// The colour group's switch for its colour-temperature page.
inline constexpr const WCHAR* kEasterEggKey = u"Software\\Vor Systems\\Lumio";
inline constexpr const WCHAR* kEasterEggValue = u"EasterEgg1";
// The titles some groups show in place of their page's name.
inline constexpr UINT kTextLightingTitle = 26978, kTextNoiseTitle = 26622, kTextDistortTitle = 26791,
                      kTextNatureTitle = 26942, kTextPaintingTitle = 26943, kTextEdgesTitle = 26802,
                      kTextArtisticTitle = 26794, kTextEffectsColorTitle = 26625;
// The flags a group adds to its own record (selections, red eye) and the develop group's record.
inline constexpr UINT kInfoWholeGroupNoCancel = 0x800 | 0x1000;
inline constexpr UINT kDevelopInfoFlags = 0x6000, kDevelopRenderFlags = 199;
// The noise and sharpness groups' preview bar: shown at zoom step 17.
inline constexpr int kDetailPreviewZoom = 17;

// Whether a page accepts the format: the exposure pages 40, 48 and 72.
bool ExposurePageSupportsFormat(int pixelFormat);

// A group whose only difference is its name (and perhaps a fixed title).
class CNamedGroup : public CTabFilterSheet
{
public:
    CNamedGroup(const std::u16string& name, UINT titleText = 0) : CTabFilterSheet(name), titleText(titleText) {}
    void GetTitle(WCHAR* buffer) override;

private:
    UINT titleText;
};

class CExposureDlg : public CTabFilterSheet
{
public:
    CExposureDlg(int pixelFormat, int pageType);
    ~CExposureDlg() override;
    void SetSchemeColors(BOOL on) override;
    CExposureBrightnessDlg& GetBrightnessPage() { return brightness; }
    CExposureAutoDlg& GetAutoPage() { return automatic; }
    CExposureLevelsDlg& GetLevelsPage() { return levels; }
    CCurvesDlg& GetCurvesPage() { return curves; }

private:
    CExposureAutoDlg automatic;        // type 0
    CExposureBrightnessDlg brightness; // type 1
    CExposureLevelsDlg levels;         // type 2
    CCurvesDlg curves;                 // type 3
};

class CColorDlg : public CTabFilterSheet
{
public:
    CColorDlg(int pixelFormat, int pageType);
    BOOL NeedsHistogram() override { return TRUE; }
    // The "EasterEgg1" value was there when the group was made (and the tab allowed it).
    BOOL HasColourTemperatureSwitch() const { return colourTemperatureSwitch; }

private:
    BOOL colourTemperatureSwitch = FALSE;
};

class CSelectionsDlg : public CTabFilterSheet
{
public:
    CSelectionsDlg() : CTabFilterSheet(u"Selections") {}
    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL NeedsHistogram() override { return TRUE; }
    BOOL UsesOwnUndo() override { return TRUE; }
    int GetGroupKind() override { return kGroupSelections; }
};

class CRedEyeDlgParent : public CTabFilterSheet
{
public:
    CRedEyeDlgParent() : CTabFilterSheet(u"Red Eye") {}
    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
};

class CDetailGroup : public CNamedGroup // the noise and sharpness groups
{
public:
    using CNamedGroup::CNamedGroup;
    int GetDefaultPreviewZoom() override { return kDetailPreviewZoom; }
    int GetDefaultPreviewBarState() override { return 1; }
};

class CDevelopDlg : public CTabFilterSheet
{
public:
    CDevelopDlg() : CTabFilterSheet(u"Develop") {}
    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetGroupKind() override { return kGroupDevelop; }
};

// The lighting group: simple lighting (its own format test), light tune
// (feature 70) and light curves (feature 71); the tab is not asked.
inline constexpr int kLightTuneFeature = 70, kLightCurvesFeature = 71;
class CLCEDlg : public CNamedGroup
{
public:
    explicit CLCEDlg(int pixelFormat = kFormatRgb24);
    ~CLCEDlg() override;
    BOOL NeedsHistogram() override { return TRUE; }
    CLCESimple2Dlg& GetSimplePage() { return simple; }
    CLCELightTuneDlg& GetLightTunePage() { return lightTune; }
    CLCELightCurveDlg& GetLightCurvePage() { return lightCurve; }

private:
    CLCESimple2Dlg simple;
    CLCELightTuneDlg lightTune;
    CLCELightCurveDlg lightCurve;
};

class CDrawingToolDlgParent : public CTabFilterSheet
{
public:
    CDrawingToolDlgParent() : CTabFilterSheet(u"DrawingTool") {}
    BOOL UsesOwnUndo() override { return TRUE; }
};

// The group of a section word (exact case), or null for any other word.
std::unique_ptr<IFilterBase> MakeFilterGroup(const std::u16string& section, const FilterGroupArguments& arguments);
// The engine's makers for the sections whose pages exist (EXPOSURE, LCE)
// and the edit panel's frame (CFilterDlg).
void RegisterEditPanels();
