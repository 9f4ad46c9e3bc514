// CResizeDlg: the one page of the "RESIZE" group (template 26008). The
// picture gets a new size in pixels, in percent of its size or as a printed
// size in a unit at a resolution; the ratio lock couples width and height by
// the picture's own proportion, five fixed ones or the user's own
// (CResizeCustomRatioDlg), and one of eight resampling filters renders it
// (CResample). The megapixels of the result are shown, and the file size of
// the result can be estimated by a worker that encodes it into a temporary
// file ("vor" in the user's temporary folder), removed after use.
//
// The estimate's worker touches no window state: it reads the record the
// page owns (ResizeEstimate), posts its progress and its end to the page, and
// the page arms its own timers (53235 the spinner, 53236 the size shown). A
// new estimate, the page's close and its destruction stop a running one and
// wait for it; a preview render only asks it to stop.
//
// Parameter text "Resize": int "ActualUnit", "ActualResolution",
// "AspectRatioSel"; float "AspectRatio"; int "Filter"; float "Sharpness";
// int "KeepAspectRatio", "RadioPixels", "RadioPercent", "RadioActual",
// "EditPixelWidth", "EditPixelHeight", "EditPercentWidth",
// "EditPercentHeight", "EditActualWidth", "EditActualHeight".
//
// User-interface thread only, but for the estimate's worker.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/ui/FlatComboBox.h"
#include "Common/ui/FlatControls.h"
#include "Common/ui/VorButtonST.h"
#include "Common/ui/VorRadioButton.h"

#include <atomic>
#include <memory>
#include <string>

inline constexpr UINT kResizeTemplate = 26008;
enum ResizeControl : UINT
{
    kResizePixelsRadio = 26398,
    kResizePercentRadio = 26400,
    kResizeActualRadio = 26401,
    kResizePixelWidth = 26316,
    kResizePixelHeight = 26320,
    kResizePixelWidthSpin = 26332,
    kResizePixelHeightSpin = 26336,
    kResizePercentWidth = 26324,
    kResizePercentHeight = 26327,
    kResizePercentWidthSpin = 26340,
    kResizePercentHeightSpin = 26343,
    kResizeActualWidth = 26329,
    kResizeActualHeight = 26344,
    kResizeActualWidthSpin = 26402,
    kResizeActualHeightSpin = 26403,
    kResizeUnitList = 26396,
    kResizeResolutionList = 26399,
    kResizeKeepRatio = 26395,
    kResizeRatioList = 26397,
    kResizeFilterList = 26367,
    kResizeSharpnessList = 27200,
    kResizeSharpnessLabel = 27202,
    kResizeMegapixels = 26434,
    kResizeEstimateButton = 26512,
    kResizeFileSizeLabel = 26498,
};
// Texts: the title and filter name, the preset key, the first filter name,
// the presets' names, the message of a failed render.
inline constexpr UINT kTextResizePage = 26627, kTextResizePresets = 26745, kTextResizeFirstFilter = 26701,
                      kTextResizeHalf = 26602, kTextResizeDouble = 26700, kTextResize640 = 26811,
                      kTextResize800 = 26812, kTextResize1024 = 26813, kTextResizeFailed = 26166;
inline constexpr UINT kResizeFlags = 8454, kResizeRenderFlags = 33;
inline constexpr int kResizeHelp = 12600;

enum ResizeMode : int
{
    kResizeByPixels = 0,
    kResizeByPercent = 1,
    kResizeByActualSize = 2,
};
// The filter list: CResample's kernels 0-6, then the detail-preserving
// scaler (7), the only one the sharpness list applies to.
inline constexpr int kResizeFilterCount = 8, kResizeDetailFilter = 7, kResizeDefaultFilter = 5;
// The page's timers: the spinner, the size shown, the failed render's message.
inline constexpr UINT_PTR kTimerEstimateSpinner = 53235, kTimerEstimateShown = 53236, kTimerRenderFailed = 53237;
// What the estimate's worker posts to the page (wParam: the estimate's serial number).
inline constexpr UINT kMsgEstimateProgress = WM_APP + 0x235, kMsgEstimateDone = WM_APP + 0x236;
// The on-image message of a failed render.
inline constexpr int kResizeFailedMessage = 1234;
// Above this many pixels the estimate encodes half the width and height and counts four times the bytes.
inline constexpr long long kEstimateHalvedAbove = 6000000;

// One size estimate: what its worker reads, the stop word it obeys and
// what it reports. The page owns it and frees it only after the worker ended
// (`done` set as the worker's last act).
struct ResizeEstimate
{
    CDIBPtr picture;
    uint32_t format = 0;
    int width = 0, height = 0;
    HWND panel = nullptr;
    UINT serial = 0;
    std::atomic<int> keepGoing{1};
    std::atomic<int> running{0};
    std::atomic<DWORD> lastStep{0};
    // Written by the worker before it posts kMsgEstimateDone: the file's
    // bytes (-1 when no encoding succeeded).
    long long bytes = -1;
    HANDLE done = nullptr; // manual reset
    HANDLE thread = nullptr;
};
// The worker's whole job, on the calling thread: the picture resampled to
// the size (halved above 6,000,000 pixels), written in the format (JPEG when
// that fails) to a "vor" temporary file that is then removed; the bytes into
// the record. Posts kMsgEstimateProgress at most every 100 ms and
// kMsgEstimateDone at the end, when the record names a window.
void RunResizeEstimate(ResizeEstimate& job);
// How many estimates are inside RunResizeEstimate now, in the whole process.
int RunningResizeEstimates();

// The pixel limits the free physical memory allows for a picture of
// width x height at bitCount: 80 % of it, at least 5000 pixels a side.
SIZE ResizeLimits(int width, int height, int bitCount, unsigned long long availableBytes);

class CResizeDlg : public CTabFilterPage
{
public:
    CResizeDlg();
    ~CResizeDlg() override;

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
    BOOL CanApply(int stayOpen) override;
    int GetHelpContextId() override { return kResizeHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    void SetFileFormat(int format) { fileFormat = format; }
    int GetFileFormat() const { return fileFormat; }

    // ---- what the controls do (the tests call them as the messages do) ----
    void SelectMode(int newMode);
    void OnKeepRatioClicked();
    void OnRatioChosen();
    void OnUnitChosen();
    void OnResolutionTyped();
    void OnResolutionChosen();
    void OnFilterChosen();
    void OnEditChanged(UINT id);
    void OnActualKillFocus(UINT id);
    void OnActualSpin(UINT id, int delta);
    // Starts the size estimate (stopping a running one first).
    void StartEstimate();
    // Stops a running estimate and waits for its worker.
    void StopEstimate();
    bool IsEstimateRunning() const { return estimate && estimate->running.load(); }
    // The worker's thread of the estimate, or null.
    HANDLE GetEstimateThread() const { return estimate ? estimate->thread : nullptr; }

    // The size a render or apply gives (W x H of the host's picture scaled by the mode's fields).
    SIZE TargetSize();
    int GetMode() const { return mode; }
    double GetAspectRatio() const { return aspectRatio; }
    SIZE GetLimits() const { return SIZE{maxWidth, maxHeight}; }
    SIZE GetPercentLimits() const { return SIZE{maxPercentWidth, maxPercentHeight}; }
    std::u16string GetDlgText(UINT id);
    CComboBox& GetRatioList() { return ratioList; }
    CComboBox& GetUnitList() { return unitList; }
    CComboBox& GetResolutionList() { return resolutionList; }
    CComboBox& GetFilterList() { return filterList; }
    CComboBox& GetSharpnessList() { return sharpnessList; }
    // The custom ratio's terms (the tests stand in for the dialog with them).
    void SetCustomRatioAnswer(int width, int height, bool accept)
    {
        answerWidth = width, answerHeight = height, answerAccept = accept, answerSet = true;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT OnEstimateProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnEstimateDone(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnDestroy();
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    enum Field : int
    {
        kPixelWidth,
        kPixelHeight,
        kPercentWidth,
        kPercentHeight,
        kActualWidth,
        kActualHeight,
        kFieldCount
    };
    static UINT FieldControl(int field);
    static int FieldOf(UINT id);
    SIZE SourceSize();
    CDIBPtr PreviewImage();
    int Resolution();
    double Ratio();
    void Scales(double* sx, double* sy);
    void ApplyRatio();
    void Refresh();
    void ShowMegapixels();
    void WriteField(int field, const std::u16string& text);
    void SetEditText(UINT id, const std::u16string& text);
    bool IsChecked(UINT id);
    void SetChecked(UINT id, bool on);
    void EnableItem(UINT id, bool on);
    void ShowItem(UINT id, bool on);
    void ShowSharpness();
    double ActualLimit(bool width);
    void ApplySchemeColors();
    bool RunCustomRatioDialog();

    int mode = kResizeByPixels;
    double aspectRatio = 0.0;
    double unitFactor = 1.0;
    int customWidth = 1, customHeight = 1;
    std::u16string stored[kFieldCount];
    bool updateFlag[kFieldCount] = {true, true, true, true, true, true};
    int maxWidth = 5000, maxHeight = 5000, maxPercentWidth = 100, maxPercentHeight = 100;
    int fileFormat = 0;
    bool resolutionTyped = false;
    std::unique_ptr<ResizeEstimate> estimate;
    UINT estimateSerial = 0;
    int spinnerPhase = 0;
    std::u16string estimateText;
    bool answerSet = false, answerAccept = false;
    int answerWidth = 1, answerHeight = 1;

    CVorRadioButton pixelsRadio, percentRadio, actualRadio, keepRatioBox;
    CVorEdit pixelWidthEdit, pixelHeightEdit, percentWidthEdit, percentHeightEdit;
    CNumEdit actualWidthEdit{CNumEdit::kAllowDecimal}, actualHeightEdit{CNumEdit::kAllowDecimal};
    CVorSpinButtonCtrl pixelWidthSpin, pixelHeightSpin, percentWidthSpin, percentHeightSpin, actualWidthSpin,
        actualHeightSpin;
    CFlatComboBox unitList, resolutionList, ratioList, filterList, sharpnessList;
    CVorButtonST estimateButton;
};
