// The sharpness group's blur page, CSharpnessBlurDlg (template 26020): five
// methods in one combo box, each keeping its own strength while the user
// switches: Gaussian (CGaussianBlur, the radius scaled to the render), linear
// along the angle control's direction (CLinearBlur, one owned for the page's
// life), radial round a centre (CRadialBlur, clockwise or not), spread
// (CSpread) and zoom towards or away from a centre (CZoomBlur). For the
// radial and zoom methods a click on the picture (the point tool) sets the
// centre.
//
// Parameter text "SharpBlur": int "Strength", "Horizontal", "Vertical"
// (thousandths, the vertical from the bottom), "Type" (0-4), "Angle",
// "SpinCW", "ZoomIn".
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/ControlWrappers.h"
#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/ui/VorButtonST.h"

#include <memory>

class CLinearBlur;

inline constexpr UINT kSharpBlurTemplate = 26020;
enum SharpBlurControl : UINT
{
    kBlurMethod = 26366,
    kBlurStrength = 26351,
    kBlurHorizontal = 26353,
    kBlurVertical = 26355,
    kBlurCentreNote = 26383,
    kBlurClockwise = 26451,
    kBlurCounterClockwise = 26452,
    kBlurZoomIn = 26453,
    kBlurZoomOut = 26454,
    kBlurAnglePlace = 27046,
    kBlurReset = 26430,
};
// The methods ("Type").
enum BlurMethod : int
{
    kBlurGaussian = 0,
    kBlurLinear = 1,
    kBlurRadial = 2,
    kBlurSpread = 3,
    kBlurZoom = 4,
    kBlurMethodCount = 5,
};
struct BlurMethodRow
{
    int most, start;
    UINT name;
};
// Strength ranges (from 1), start values and names, by method.
inline constexpr BlurMethodRow kBlurMethods[kBlurMethodCount] = {
    {250, 10, 26607}, {100, 30, 26644}, {100, 10, 26643}, {1000, 300, 26645}, {1000, 150, 26646}};
inline constexpr UINT kTextBlurTitle = 26639, kTextBlurPresetKey = 26757, kTextBlurStrength = 26723,
                      kTextBlurHorizontal = 26735, kTextBlurVertical = 26736, kTextBlurAngle = 26782,
                      kTextBlurPresets = 26691; // 26691-26695
inline constexpr UINT kSharpBlurFlags = 0x106, kSharpBlurRenderFlags = 7;
// The flags the page announces again after a method change: flags2 5 for the centred methods.
inline constexpr UINT kSharpBlurChangedFlags = 7, kSharpBlurCentredRenderFlags = 5;
inline constexpr int kSharpBlurHelp = 12420;
inline constexpr int kBlurCentreMost = 1000, kBlurCentreStart = 500;

class CSharpnessBlurDlg : public CTabFilterPage
{
public:
    CSharpnessBlurDlg();
    ~CSharpnessBlurDlg() override;

    struct Settings
    {
        int type = kBlurGaussian, strength = 10, horizontal = 500, vertical = 500, angle = 0, clockwise = 1,
            zoomIn = 1;
    };
    // The method's filter on the source for the settings at scaleNum / scaleDen
    // (only the Gaussian radius is scaled); `linear` is the page's own linear blur.
    static CDIBPtr Render(const CDIBPtr& source, const Settings& s, int scaleNum, int scaleDen, CLinearBlur& linear,
                          IP_ProgressCallback progress, void* context);

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void GetXMLParameterString(std::u16string& out) override;
    void ActivateTool() override;
    int GetHelpContextId() override { return kSharpBlurHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    // The point tool's report: the centre for the radial and zoom methods.
    void OnNotify(int code, void* data) override;

    Settings GetSettings() const;
    int GetMethod() const;
    void SelectMethod(int type);
    int GetStoredStrength(int type) const { return stored[type]; }
    void SetStrength(int value);
    void Reset();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnAngleMoved(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void MethodChanged();
    void ShowDirections();

    CSafeFancySlider strength, horizontal, vertical;
    CVorButtonST resetButton;
    CAngleCtrlWrapper angleControl;
    std::unique_ptr<CLinearBlur> linear;
    int stored[kBlurMethodCount];
    int clockwise = 1, zoomIn = 1;
    bool angleEditFollowed = true; // typing into the angle edit turns the dial
    CEditViewTool* attached = nullptr;
};
