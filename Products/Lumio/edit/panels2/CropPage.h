// CCropDlg: the one page of the "CROP" group (template 26027). The crop
// frame itself is the edit view's CCropTool, which the page installs and
// observes: the tool reports every rectangle the mouse makes (2) and a
// double click inside it (3, which applies through the panel frame); the
// page shows the size in pixels or a print unit at a resolution, holds it to
// a proportion from a list the user extends and shortens, shades the area
// outside the frame and estimates the cropped file's size. Its render cuts
// the rectangle out (IP_CropDIB) and, in a print unit, stamps the resolution.
//
// Parameter text "Crop": int "CropPortion", "CropLandscape", "Proportion"
// (the ratio list's index, -1 none), "Units"; string "Width", "Height",
// "DPI" (as shown); int "RectLeft", "RectTop", "RectRight", "RectBottom".
//
// Registry: HKCU "Software\Vor Systems\Pixmend\Version 1.0\Crop",
// REG_DWORD "OutsideBrightness" (-50..0) and the sub-key "Crop Ratios" with
// one sub-key per saved ratio (REG_DWORD "Width", "Height").
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/ui/FlatComboBox.h"
#include "Common/ui/FlatControls.h"
#include "Common/ui/VorButtonST.h"
#include "Common/ui/VorRadioButton.h"

#include <string>

class CCropTool;

inline constexpr UINT kCropTemplate = 26027;
enum CropControl : UINT
{
    kCropRatioList = 26368,
    kCropUnitList = 26405,
    kCropWidthEdit = 26318,
    kCropHeightEdit = 26322,
    kCropResolutionEdit = 26325,
    kCropWidthSpin = 26334,
    kCropHeightSpin = 26338,
    kCropResolutionSpin = 26341,
    kCropSourceLabel = 26429,
    kCropFileSizeLabel = 26498,
    kCropShadeSlider = 26432,
    kCropConstrainBox = 26406,
    kCropLandscapeBox = 26404,
    kCropDeleteRatio = 27225,
    kCropEstimateButton = 26512,
};
// Texts: the title and filter name, the preset key, the source label, the
// slider caption, the units, the ratio list's first and last entries, the
// first and last built-in ratios, the delete question and its caption.
inline constexpr UINT kTextCropPage = 26623, kTextCropPresets = 26068, kTextCropSource = 26663,
                      kTextCropShade = 26798, kTextUnitPixels = 26658, kTextUnitInches = 26659,
                      kTextUnitCentimetres = 26660, kTextUnitMillimetres = 26661, kTextRatioOfPicture = 26654,
                      kTextRatioCustom = 26657, kTextRatioSquare = 27388, kTextRatioLast = 26655,
                      kTextDeleteRatioTip = 26864, kTextDeleteRatioQuestion = 26600, kTextDeleteRatioCaption = 26601;
inline constexpr UINT kIconDeleteRatio = 26107;
inline constexpr UINT kCropFlags = 8326, kCropRenderFlags = 2049;
inline constexpr int kCropHelp = 12700;

inline constexpr const WCHAR* kCropKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Crop";
inline constexpr const WCHAR* kCropRatiosKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Crop\\Crop Ratios";
inline constexpr const WCHAR* kOutsideBrightnessValue = u"OutsideBrightness";
inline constexpr int kDefaultOutsideBrightness = -30;

// The print units of the unit list, by index.
enum CropUnit : int
{
    kUnitPixels = 0,
    kUnitInches = 1,
    kUnitCentimetres = 2,
    kUnitMillimetres = 3,
};
// The conversion constants, each used exactly as it stands.
inline constexpr double kInchesPerCentimetre = 0.3937, kInchesPerMillimetre = 0.0394,
                        kCentimetresPerInch = 2.54000508001016, kMillimetresPerInch = 25.38071065989848;
inline constexpr float kPixelsPerMetrePerInch = 39.37f;

// a and b from unit `from` to unit `to` at `resolution` pixels per inch.
void ConvertUnits(double* a, double* b, int from, int to, int resolution);
// "%.0f" in pixels, "%.2f" in any other unit.
std::u16string FormatLength(double value, int unit);
// The pixels per metre a resolution stamps into a bitmap header.
LONG PixelsPerMetre(int resolution);
// A ratio list entry's item data and back.
inline DWORD_PTR RatioItemData(int width, int height) { return DWORD_PTR((width << 16) | (height & 0xFFFF)); }

class CCropDlg : public CTabFilterPage
{
public:
    CCropDlg();
    ~CCropDlg() override;

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override { return (void)list, FALSE; }
    void GetXMLParameterString(std::u16string& out) override;
    void ActivateTool() override;
    void OnUndoRedo() override;
    void OnSourceImageChanged() override;
    int GetHelpContextId() override { return kCropHelp; }
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    void SetFileFormat(int format) { fileFormat = format; }
    int GetFileFormat() const { return fileFormat; }

    // ---- what the controls do (the tests call them as the messages do) ----
    void OnConstrainClicked();
    void OnLandscapeClicked();
    void OnRatioChosen();
    void OnUnitChosen();
    void OnWidthChanged() { OnSizeTyped(true); }
    void OnHeightChanged() { OnSizeTyped(false); }
    void OnResolutionChanged();
    void OnShadeChanged();
    void OnDeleteRatio();
    // The estimate of the cropped picture's file size into label 26498; FALSE when no file was written.
    BOOL EstimateFileSize();

    CCropTool* GetCropTool() const;
    // The tool's rectangle limited to the picture; FALSE without a tool.
    BOOL GetCropRectInImage(RECT* out);
    double GetProportion() const { return proportion; }
    int GetUnits() const { return units; }
    int GetRectMoved() const { return rectMoved; }
    // Largest width and height in the current unit, -1 without a picture.
    double GetMaxWidth();
    double GetMaxHeight();
    void ShowCropSize(int width, int height);
    CComboBox& GetRatioList() { return ratioList; }
    CComboBox& GetUnitList() { return unitList; }
    std::u16string GetDlgText(UINT id);
    // The ratio list from "Crop Ratios" (the built-in rows first written when it has none).
    void FillRatioList();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void OnSizeTyped(bool width);
    void OnSpinStep(bool width, int delta);
    double SpinStep(int delta) const;
    int Resolution();
    SIZE SourceSize();
    CDIBPtr PreviewImage();
    void SetEditText(UINT id, const std::u16string& text);
    bool IsChecked(UINT id);
    void SetChecked(UINT id, bool on);
    void EnableItem(UINT id, bool on);
    void ApplyAndShow(double p, BOOL fromWhole, BOOL keep);
    BOOL FromWholePicture();
    void WriteShade(int value);
    int ReadShade();

    std::u16string widthText, heightText;
    CSafeFancySlider shadeSlider;
    CFlatComboBox ratioList, unitList;
    CNumEdit widthEdit{CNumEdit::kAllowDecimal | CNumEdit::kAllowNegative};
    CNumEdit heightEdit{CNumEdit::kAllowDecimal | CNumEdit::kAllowNegative};
    CVorEdit resolutionEdit;
    CVorSpinButtonCtrl widthSpin, heightSpin, resolutionSpin;
    CVorRadioButton constrainBox, landscapeBox;
    CVorButtonST deleteButton, estimateButton;
    double proportion = 1.0;
    int units = kUnitPixels;
    int updating = 0;
    int fileFormat = 0;
    int rectMoved = 0;
    CCropTool* attached = nullptr;
};
