// The sharpness group ("SHARPNESS", CSharpnessDlg) and its simple page,
// CSharpnessSimpleDlg (template 26018): one slider from -100 to 100 softens
// (below 0, IP_SoftenDIB) or sharpens (IP_SharpnessDIB) the picture, at the
// render's scale. The group's other pages are the unsharp mask (tab 1,
// UnsharpMaskPage.h) and the blur (tab 2, BlurPage.h), for every picture.
// RegisterSharpnessPanels gives the engine the group's maker.
//
// Parameter text "SharpSimple": int "Strength" (default 0).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"
#include "Products/Lumio/edit/panels2/BlurPage.h"
#include "Products/Lumio/edit/panels2/UnsharpMaskPage.h"

#include "Common/ui/VorButtonST.h"

inline constexpr UINT kSharpSimpleTemplate = 26018;
inline constexpr UINT kSharpSimpleStrength = 26351, kSharpSimpleReset = 26430;
// Texts: the title (and preset key), the current variant's names, the built-in presets.
inline constexpr UINT kTextSharpTitle = 26626, kTextSharpen = 26640, kTextSoften = 26639, kTextSharpPreset = 26682,
                      kTextSoftPreset = 26683;
inline constexpr UINT kSharpSimpleFlags = 263, kSharpSimpleRenderFlags = 7;
inline constexpr int kSharpSimpleHelp = 12400;
inline constexpr int kSharpLeast = -100, kSharpMost = 100, kSharpPresetStrength = 80;

class CSharpnessSimpleDlg : public CTabFilterPage
{
public:
    CSharpnessSimpleDlg();
    ~CSharpnessSimpleDlg() override;

    // Pixel formats 40, 48 and 80.
    static bool SupportsPixelFormat(int format);
    // The routine and amount a render at scaleNum / scaleDen runs for the strength.
    static CDIBPtr Render(const CDIBPtr& source, int strength, int scaleNum, int scaleDen,
                          IP_ProgressCallback progress, void* context);

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void GetXMLParameterString(std::u16string& out) override;
    void OnUndoRedo() override;
    BOOL CanApply(int) override { return GetStrength() != 0; }
    int GetHelpContextId() override { return kSharpSimpleHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    int GetStrength() { return strength.m_hWnd ? strength.GetPos() : 0; }
    void SetStrength(int value)
    {
        if (strength.m_hWnd)
            strength.SetPos(value);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CSafeFancySlider strength;
    CVorButtonST resetButton;
};

class CSharpnessDlg : public CTabFilterSheet
{
public:
    CSharpnessDlg(int pixelFormat, int pageType);
    ~CSharpnessDlg() override;
    int GetDefaultPreviewZoom() override;
    int GetDefaultPreviewBarState() override { return 1; }
    CSharpnessSimpleDlg& GetSimplePage() { return simple; }
    bool HasSimplePage() const { return simpleAdded; }
    CSharpnessUnsharpMaskDlg& GetUnsharpPage() { return unsharp; }
    bool HasUnsharpPage() const { return unsharpAdded; }
    CSharpnessBlurDlg& GetBlurPage() { return blur; }
    bool HasBlurPage() const { return blurAdded; }

private:
    CSharpnessSimpleDlg simple;
    CSharpnessUnsharpMaskDlg unsharp;
    CSharpnessBlurDlg blur;
    bool simpleAdded = false, unsharpAdded = false, blurAdded = false;
};

// The group's tabs.
enum SharpnessTab : int
{
    kSharpnessTabSimple = 0,
    kSharpnessTabUnsharp = 1,
    kSharpnessTabBlur = 2,
};

void RegisterSharpnessPanels();
