// The exposure group's levels page (CExposureLevelsDlg, template 26014): a
// black point, a white point and a gamma for the luminance or for each of
// red, green and blue, set by typing, by the three markers under the
// histogram, by clip percentages, by eyedroppers on the picture (the colour
// picker tool) or automatically (menu 26205); and the clip tolerance dialog
// of automatic levels (CExposureLevelsToleranceDlg, template 26007).
//
// Parameter text "ExposureLevels": int "Luminance" (1: the luminance is
// rendered, 0: the three channels), int "LuminanceBlack", float
// "LuminanceGamma", int "LuminanceWhite", then the same for "Red", "Green"
// and "Blue", int "Warning". Values read from a text are corrected as the
// edits correct them (black 0..white − 2, white black + 2..255, gamma
// 0.1..10).
//
// The tolerance lives in HKCU "Software\Vor Systems\Pixmend\Version
// 1.0\Exposure Tolerance", REG_DWORD "ExposureTolerance" holding the bytes
// of an IEEE single (0.1 when missing).
//
// The grey eyedropper sets the channel's gamma that the middle marker shows
// at the picked level, so that picking a grey pixel in red, green and blue
// brings the three towards one another.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/GradientWindow.h"

#include "Common/ui/Edits.h"
#include "Common/ui/FlatComboBox.h"
#include "Common/ui/HistogramDisplay.h"
#include "Common/ui/HistogramMarker.h"
#include "Common/ui/IconButton.h"
#include "Common/ui/MaskedEdit.h"

#include <functional>

inline constexpr UINT kLevelsTemplate = 26014, kToleranceTemplate = 26007, kLevelsAutoMenu = 26205;
enum LevelsControl : UINT
{
    kLevelsChannelList = 26350,
    kLevelsHistogram = 26349,
    kLevelsMarkerPlace = 26389,
    kLevelsMarkers = 26608,
    kLevelsBlackEdit = 26313,
    kLevelsBlackSpin = 26330,
    kLevelsWhiteEdit = 26323,
    kLevelsWhiteSpin = 26339,
    kLevelsGammaEdit = 26319,
    kLevelsGammaSpin = 26335,
    kLevelsShadowEdit = 26326,
    kLevelsShadowSpin = 26342,
    kLevelsHighlightEdit = 26328,
    kLevelsHighlightSpin = 26348,
    kLevelsPickBlack = 26359,
    kLevelsPickGrey = 26360,
    kLevelsPickWhite = 26361,
    kLevelsSwatch = 26968,
    kLevelsSmoothBox = 26408,
    kLevelsAutoButton = 26362,
    kToleranceEdit = 26315,
    kToleranceSpin = 26331,
};
// The auto menu's commands.
enum LevelsAutoCommand : UINT
{
    kAutoChannelsFromPicture = 26250,
    kAutoChannelsFromHistogram = 26251,
    kAutoLuminanceFromHistogram = 26252,
    kAutoTolerance = 26253,
};
// The eyedropper modes (the tool's pick mode is the mode + 1).
enum LevelsPickMode : int
{
    kPickNone = 0,
    kPickBlack = 1,
    kPickGrey = 2,
    kPickWhite = 3,
};
inline constexpr UINT kTextLevelsPage = 26631, kTextLevelsPresets = 26751, kTextLuminanceChannel = 26696,
                      kTextLevelsPresetLight = 26671, kTextLevelsPresetDark = 26672, kTextLevelsPresetMiddle = 26673,
                      kTextPickWhiteTip = 26280, kTextPickBlackTip = 26281, kTextPickGreyTip = 26282,
                      kTextSwatchRed = 26965, kTextSwatchBlue = 26968, kTextSwatchGreen = 26969;
inline constexpr UINT kLevelsHelp = 12120;
inline constexpr const WCHAR* kToleranceKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Exposure Tolerance";
inline constexpr const WCHAR* kToleranceValue = u"ExposureTolerance";
inline constexpr double kDefaultTolerance = 0.1, kToleranceMaximum = 10.0;
// The colour picker's identifier.
inline constexpr GUID kColorSelectToolId = {0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}};

double ReadExposureTolerance();
void WriteExposureTolerance(double tolerance);

// The clip tolerance dialog: a value of 0 to the caller's maximum, shown "%5.2f".
class CExposureLevelsToleranceDlg : public CDialog
{
public:
    explicit CExposureLevelsToleranceDlg(CWnd* parent = nullptr);
    void SetValue(double newValue);
    double GetValue() const { return value; }
    int maximum = 10;

    // The edit's text read, kept within 0..maximum and shown again (what
    // losing the focus does).
    void TakeEditValue();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

private:
    void Show(double shown);
    CNumericEdit edit;
    double value = 0.5;
};

class CExposureLevelsDlg : public CExposurePageBase
{
public:
    CExposureLevelsDlg();
    ~CExposureLevelsDlg() override;

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void OnUndoRedo() override { Reset(); }
    BOOL CanApply(int stayOpen) override;
    void ActivateTool() override;
    void SetHistogramImage(CDIBPtr picture) override;
    void OnSourceImageChanged() override;
    void OnNotify(int code, void* data) override; // the colour picker's picks
    int GetHelpContextId() override { return kLevelsHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // By channel code (ToneChannel: 3 the luminance).
    int GetBlack(int code) const { return black[code & 3]; }
    int GetWhite(int code) const { return white[code & 3]; }
    double GetGamma(int code) const { return gamma[code & 3]; }
    int GetChannel() const { return channel; }
    double GetTolerance() const { return tolerance; }
    int GetArmedMode() const { return armedMode; }
    int GetActiveMode() const { return activeMode; }
    COLORREF GetPickedColor() const { return picked; }
    // Selects a list item as the user does.
    void SelectItem(int item);
    // An eyedropper button's click (kLevelsPickBlack, ...).
    void ClickEyedropper(UINT id);
    // One of the auto menu's commands.
    void RunAutoCommand(UINT command);
    // The reset button and an undo.
    void Reset();
    CHistogramMarker& GetMarkers() { return markers; }
    HistogramDisplay* GetDisplay() const { return display; }
    // The tolerance dialog's run (DoModal by default; tests answer it).
    std::function<INT_PTR(CExposureLevelsToleranceDlg&)> runToleranceDialog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT OnMarkerMoved(WPARAM wParam, LPARAM lParam);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnDestroy();
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void RefreshDisplay();
    void RefreshEdits();
    void SetEditText(UINT id, const std::u16string& text);
    std::u16string EditText(UINT id);
    double PercentBelow(int level);
    double PercentAbove(int level);
    void WriteShadowField();
    void WriteHighlightField();
    void OnEditChanged(UINT id);
    void OnEditKillFocus(UINT id);
    void OnPicked(const BYTE bgr[3]);
    void SelectChannelText(UINT text);
    void ApplyComboColors();
    void UpdateEyedropperButtons();
    CEditViewTool* PickerTool();
    const CImageHistogram* Histogram() const;
    int ListChannel();

    CFlatComboBox channelList;
    CVorEdit blackEdit, whiteEdit;
    CAMSNumericEdit gammaEdit{2, 2}, shadowEdit{2, 2}, highlightEdit{2, 2};
    CIconButton pickButtons[3];
    CVorButtonST autoButton;
    HistogramDisplay* display = nullptr;
    CHistogramMarker markers;
    int black[4] = {0, 0, 0, 0};
    int white[4] = {255, 255, 255, 255};
    double gamma[4] = {1.0, 1.0, 1.0, 1.0};
    int channel = kChannelComposite;
    double tolerance = kDefaultTolerance;
    int armedMode = kPickNone, activeMode = kPickNone;
    COLORREF picked = 0;
    // The edits' reactions: off while the page writes the fields itself.
    bool quiet = false;
    std::u16string blackFromPercent, whiteFromPercent; // what a percentage field last typed into them
    std::u16string shadowFromPoint, highlightFromPoint; // what the black or white edit last put into the fields
};
