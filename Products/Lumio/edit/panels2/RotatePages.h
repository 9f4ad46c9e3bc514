// The "ROTATE" group's pages: CRotateAngleDlg (template 26006) turns the
// picture by quarter turns plus a fine angle of -45 to 45 degrees, straight
// along a line the user draws with the edit view's CRotateAngleTool, with
// the empty corners cropped away (the largest rectangle inside the turned
// picture) or filled with a colour; CFlipDlg (template 26025) mirrors it.
//
// Parameter texts:
//     "AngleRotate": float "Angle" (the total angle, 2 decimals), int "Color" (0x00BBGGRR),
//                    int "AutoCrop", int "Grid"
//     "Flip":        int "Vertical", int "Horizontal"
//
// Registry: HKCU "Software\Vor Systems\Pixmend\Version 1.0\Rotate/Flip",
// REG_DWORD "ShowGrid" (default 1), read at construction, written at destruction.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/imaging/Rotate.h"
#include "Common/ui/VorButtonST.h"
#include "Common/ui/VorRadioButton.h"

#include <string>

class CRotateAngleTool;

inline constexpr UINT kRotateTemplate = 26006, kFlipTemplate = 26025;
enum RotateControl : UINT
{
    kRotateQuarter0 = 26415,
    kRotateQuarter1 = 26386,
    kRotateQuarter2 = 26385,
    kRotateQuarter3 = 26384,
    kRotateFineSlider = 27208,
    kRotateVerticalLine = 26448,
    kRotateHorizontalLine = 26449,
    kRotateAutoCrop = 27209,
    kRotateFillCorners = 27210,
    kRotateFillColour = 26412,
    kRotateShowGrid = 27190,
    kRotateReset = 26430,
    kFlipVertical = 26416,
    kFlipHorizontal = 26417,
};
inline constexpr UINT kTextRotatePage = 26628, kTextFlipPage = 26647, kTextRotatePresets = 26749,
                      kTextFineClockwise = 26064, kTextFineAnticlockwise = 26065, kTextFineNone = 26066,
                      kTextPresetQuarterRight = 26687, kTextPresetHalf = 26688, kTextPresetQuarterLeft = 27202,
                      kTextPresetMirror = 26690;
inline constexpr UINT kIconStraightenVertical = 26130, kIconStraightenHorizontal = 26110;
inline constexpr UINT kRotateFlags = 8199, kRotateRenderFlags = 421, kFlipFlags = 8199, kFlipRenderFlags = 37;
inline constexpr int kRotateHelp = 12800, kFlipHelp = 12850;
inline constexpr const WCHAR* kRotateFlipKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Rotate/Flip";
inline constexpr const WCHAR* kShowGridValue = u"ShowGrid";
inline constexpr COLORREF kRotateDefaultFill = 0xFFFFFF;

// An angle split into quarter turns (0-3) and a fine angle.
struct SplitAngle
{
    int quarterTurns = 0;
    double fineAngle = 0.0;
};
SplitAngle SplitRotateAngle(double angle);
// The slider position (tenths of a degree) of a fine angle.
int FineAngleToSlider(double fineAngle);
// The total angle after a drawn line at `lineAngle` degrees (view coordinates,
// y down), straight along a vertical (mode 1) or horizontal (mode 0) reference.
double StraightenAngle(double lineAngle, int straightenMode);
// The largest crop rectangle without empty corners of a width × height picture
// turned by r (the page's 360 - A) into an output of outWidth × outHeight;
// FALSE when r needs none or the rectangle is degenerate.
BOOL AutoCropRect(int width, int height, double r, int outWidth, int outHeight, RECT* out);

class CRotateAngleDlg : public CTabFilterPage
{
public:
    CRotateAngleDlg();
    ~CRotateAngleDlg() override;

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
    void OnUndoRedo() override { Reset(); }
    BOOL CanApply(int stayOpen) override;
    int GetHelpContextId() override { return kRotateHelp; }
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- what the controls do ----
    void SetQuarterTurns(int turns);
    void SetFineAngle(double angle);
    void StartStraighten(bool vertical);
    void Reset();
    double TotalAngle() const;
    int GetQuarterTurns() const { return quarterTurns; }
    double GetFineAngle() const { return fineAngle; }
    COLORREF GetFillColor() const { return fillColor; }
    int GetStraightenMode() const { return straightenMode; }
    int GetShowGrid() const { return showGrid; }
    std::u16string SliderCaption() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    CRotateAngleTool* RotateTool() const;
    void QuarterSync();
    void ResetTool();
    void RepaintToolButtons();
    void SetCaption();
    // The slider to a position without taking the fine angle back from it.
    void SetSlider(int position);
    bool IsChecked(UINT id) const;

    int quarterTurns = 0;
    double fineAngle = 0.0;
    COLORREF fillColor = kRotateDefaultFill;
    int straightenMode = 0;
    int showGrid = 1;
    int gridChanged = 0;
    int busy = 0;
    int settingSlider = 0;
    CFreeAngleRotate rotateFilter;
    CSafeFancySlider fineSlider;
    CVorButtonST verticalButton, horizontalButton, resetButton;
    CVorRadioButton quarterButtons[4];
    CVorRadioButton autoCropButton, fillButton, gridBox;
    CRotateAngleTool* attached = nullptr;
};

class CFlipDlg : public CTabFilterPage
{
public:
    CFlipDlg() : CTabFilterPage(kFlipTemplate) {}
    ~CFlipDlg() override;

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
    BOOL CanApply(int stayOpen) override;
    int GetHelpContextId() override { return kFlipHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    void SetFlips(bool vertical, bool horizontal);
    bool IsVertical() const;
    bool IsHorizontal() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    CVorRadioButton verticalBox, horizontalBox;
    CVorButtonST resetButton;
};
