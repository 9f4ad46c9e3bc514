// The resize page: its limits, coupled edits, ratios, render, presets and
// the file-size estimate with its worker.
#include "Products/Lumio/edit/panels2/ResizePage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/panels2/CropPage.h" // the print units' constants
#include "Products/Lumio/edit/panels/ResizeCustomRatioDlg.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/ScreenMessage.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/MemoryStatus.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Lets the user set a new picture size in pixels, percent or printed units, resamples to it and
// estimates the resulting file size. The active mode's two edits are the source of truth: Scales
// turns them into factors, TargetSize into pixels, and Refresh rewrites the other fields. `stored`
// and `updateFlag` keep the edits' change notifications from looping between coupled fields. The
// estimate runs in a worker thread on a job that the page owns; the worker reports by posted
// messages carrying a serial number. StopEstimate must have waited for the worker before that job
// is freed.
constexpr int kLeastLimit = 5000, kFallbackSide = 100;
constexpr double kMemoryShare = 0.8;
constexpr int kLeastPixels = 2, kLeastPercent = 1;
// A wide range that does not limit the size: the spins of the printed fields only supply a
// direction, and OnActualSpin works out the value in hundredths.
constexpr int kActualSpinLeast = -32768, kActualSpinLargest = 32767;
// The tolerance is half of the last decimal shown. A limit of 106.6667 is displayed as 106.67, and
// without the margin that text would count as above its own limit.
constexpr double kActualLeast = 0.01, kActualLargest = 32767.0, kActualTolerance = 0.005;
constexpr int kTypedResolutionLeast = 1, kTypedResolutionLargest = 1000;
constexpr const char16_t* kResolutions[] = {u"72", u"96", u"120", u"300", u"600"};
constexpr int kDefaultResolutionIndex = 3; // "300"
constexpr UINT kTextInches = 26659, kTextCentimetres = 26660, kTextMillimetres = 26661;
constexpr UINT kTextOwnRatio = 26654, kTextCustomRatio = 26657;
// The ratio list after the picture's own: width x height, and height over width.
struct FixedRatio
{
    const char16_t* label;
    double ratio;
};
// OnRatioChosen takes entry n of the list from index n - 1 here, so this order is also the list's
// order. "2 x 3" is 3 / 2 = 1.5.
constexpr FixedRatio kFixedRatios[] = {
    {u"1 x 1", 1.0}, {u"2 x 3", 1.5}, {u"3 x 2", 2.0 / 3.0}, {u"3 x 5", 5.0 / 3.0}, {u"5 x 3", 0.6}};
constexpr const char16_t* kDetailFilterName = u"Vantrel";
constexpr double kSharpnessStep = 0.5;
constexpr int kDefaultSharpnessEntry = 1, kSharpnessEntries = 9; // 0 to 4 in steps of 0.5
// The first value spaces the worker's progress messages; the other two are the delays of the
// page's one-shot timers.
constexpr UINT kSpinnerStepMs = 100, kTimerDelayMs = 10, kFailedDelayMs = 100;
constexpr double kFailedSeconds = 3.0;
constexpr const char16_t* kSpinner[] = {u"|", u"/", u"--", u"\\"};
constexpr const char16_t* kSpinnerStopped = u"--";
constexpr const char16_t* kNoEstimate = u"---";

// Rounds halves up for values from zero: 2.5 gives 3. The cast cuts towards zero, so it is not
// meant for negative numbers.
int Round(double x) { return int(x + 0.5); }

using panels2::IntText;

std::u16string TwoDecimals(double value)
{
    WCHAR text[64] = {};
    swprintf_s(text, 64, u"%.2f", value);
    return text;
}

using panels2::NumberOf;
// Reads the leading digits only: "12.7" gives 12, and an empty text gives 0.
int IntOf(const std::u16string& text) { return int(std::strtol(win32::Utf16ToUtf8(text).c_str(), nullptr, 10)); }

// ---- the estimate's worker ----

int EstimateProgress(void* data, int, int)
{
    auto* job = static_cast<ResizeEstimate*>(data);
    // Returning 0 asks the resampler or the writer to stop, which is how a cleared keepGoing ends
    // the work early.
    if (!job->keepGoing.load())
        return 0;
    const DWORD now = GetTickCount();
    // The difference is unsigned, so it stays right when the tick count wraps around to 0.
    if (now - job->lastStep.load() > kSpinnerStepMs)
    {
        job->lastStep.store(now);
        // Posted and not sent: the page may be blocked in StopEstimate waiting for this very
        // thread, and a sent message would then never return.
        if (job->panel)
            ::PostMessageW(job->panel, kMsgEstimateProgress, WPARAM(job->serial), 0);
    }
    return 1;
}

// Counts jobs from their start until just before their event is set, so after a completed
// StopEstimate the job is no longer included.
std::atomic<int> g_runningEstimates{0};

DWORD EstimateThread(LPVOID data)
{
    // The job belongs to the page, which keeps it alive until the `done` event is set.
    RunResizeEstimate(*static_cast<ResizeEstimate*>(data));
    return 0;
}
} // namespace

int RunningResizeEstimates() { return g_runningEstimates.load(); }

// Resamples the picture to the target size, writes it to a temporary file and takes that file's
// length. The result is -1 if any stage fails or is stopped.
void RunResizeEstimate(ResizeEstimate& job)
{
    g_runningEstimates.fetch_add(1);
    WCHAR folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    // With 0 as its number GetTempFileNameW also creates the file, which is why it is deleted
    // below even if nothing was written.
    const bool haveFile = GetTempPathW(MAX_PATH, folder) && GetTempFileNameW(folder, u"vor", 0, path);
    long long bytes = -1;
    if (haveFile && !job.picture.IsNull())
    {
        int width = std::max(1, job.width), height = std::max(1, job.height);
        bool halved = false;
        // Large targets are made at half width and half height, a quarter of the pixels, and the
        // length is multiplied by 4 later. The cast keeps the product from overflowing an int.
        if (static_cast<long long>(width) * height > kEstimateHalvedAbove)
        {
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
            halved = true;
        }
        CResample resample;
        CResampleParams params;
        params.newWidth = width;
        params.newHeight = height;
        params.kernelKind = 0;
        params.progress = &EstimateProgress;
        params.progressData = &job;
        const CDIBPtr result = resample.Run(job.picture, params);
        if (!result.IsNull())
            for (uint32_t format : {job.format, panels2::kEncoderFormatJpeg})
            {
                // A stop requested during the first format must not start a second one.
                if (!job.keepGoing.load())
                    break;
                if (!format)
                    continue;
                CImageFileWriter writer;
                if (writer.OpenReserved(format, path) != kImageWriteOk)
                    continue;
                IEP_ImageRecord page{};
                page.header = result->GetInfoHeader();
                page.bits = result->GetBits();
                page.pixelFormat = result->GetPixelFormat();
                if (writer.WritePage(0, 1, &page, nullptr, &EstimateProgress, &job, 1) != kImageWriteOk)
                {
                    writer.Abandon();
                    continue;
                }
                if (writer.Close(nullptr, nullptr, false, nullptr, 0, 0, 0) != kImageWriteOk)
                    continue;
                WIN32_FILE_ATTRIBUTE_DATA data{};
                // An 8000 x 6000 target that was halved is written as 4000 x 3000, so a file of
                // 2,000,000 bytes is reported as 8,000,000.
                if (GetFileAttributesExW(path, GetFileExInfoStandard, &data))
                    bytes = static_cast<long long>(data.nFileSizeLow) * (halved ? 4 : 1);
                break;
            }
    }
    if (haveFile)
        DeleteFileW(path);
    // Stored before the message is posted, because the page reads it when that message arrives.
    job.bytes = bytes;
    if (job.panel)
        ::PostMessageW(job.panel, kMsgEstimateDone, WPARAM(job.serial), 0);
    job.running.store(0);
    g_runningEstimates.fetch_sub(1);
    // Has to be the last use of the job: once the event is set, StopEstimate may close the handles
    // and free it.
    SetEvent(job.done);
}

// The largest sides whose picture still fits the available memory. 4000 x 3000 at 24 bits takes
// 36,000,000 bytes; with 3,600,000,000 available the factor is sqrt(100) * 0.8 = 8, giving 32000 x
// 24000. Neither side is set below 5000, so no memory figure at all gives 5000 x 5000.
SIZE ResizeLimits(int width, int height, int bitCount, unsigned long long availableBytes)
{
    const int w = width > 0 ? width : kFallbackSide, h = height > 0 ? height : kFallbackSide;
    // Rows are padded to whole 32-bit words, as in a DIB. The 64-bit product keeps wide pictures
    // from overflowing.
    const double bytes = double((static_cast<long long>(bitCount) * w + 31) / 32) * 4.0 * double(h);
    // Memory grows with the square of the side, hence the root. The share is applied to each side,
    // so a picture at both limits uses 0.8 * 0.8 = 0.64 of the memory.
    const double f = std::sqrt(double(availableBytes) / bytes) * kMemoryShare;
    return SIZE{std::max(int(f * w), kLeastLimit), std::max(int(f * h), kLeastLimit)};
}

BEGIN_MESSAGE_MAP(CResizeDlg, CTabFilterPage)
ON_MESSAGE(kMsgEstimateProgress, OnEstimateProgress)
ON_MESSAGE(kMsgEstimateDone, OnEstimateDone)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CResizeDlg::CResizeDlg() : CTabFilterPage(kResizeTemplate) {}

CResizeDlg::~CResizeDlg()
{
    // The worker has to end before the members go. OnDestroy stops it again, which returns at once
    // because no job is left.
    StopEstimate();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CResizeDlg::CreatePage(CWnd* parent) { return Create(kResizeTemplate, parent); }

void CResizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kResizePixelsRadio, pixelsRadio);
    DDX_Control(pDX, kResizePercentRadio, percentRadio);
    DDX_Control(pDX, kResizeActualRadio, actualRadio);
    DDX_Control(pDX, kResizeKeepRatio, keepRatioBox);
    DDX_Control(pDX, kResizePixelWidth, pixelWidthEdit);
    DDX_Control(pDX, kResizePixelHeight, pixelHeightEdit);
    DDX_Control(pDX, kResizePercentWidth, percentWidthEdit);
    DDX_Control(pDX, kResizePercentHeight, percentHeightEdit);
    DDX_Control(pDX, kResizeActualWidth, actualWidthEdit);
    DDX_Control(pDX, kResizeActualHeight, actualHeightEdit);
    DDX_Control(pDX, kResizePixelWidthSpin, pixelWidthSpin);
    DDX_Control(pDX, kResizePixelHeightSpin, pixelHeightSpin);
    DDX_Control(pDX, kResizePercentWidthSpin, percentWidthSpin);
    DDX_Control(pDX, kResizePercentHeightSpin, percentHeightSpin);
    DDX_Control(pDX, kResizeActualWidthSpin, actualWidthSpin);
    DDX_Control(pDX, kResizeActualHeightSpin, actualHeightSpin);
    DDX_Control(pDX, kResizeUnitList, unitList);
    DDX_Control(pDX, kResizeResolutionList, resolutionList);
    DDX_Control(pDX, kResizeRatioList, ratioList);
    DDX_Control(pDX, kResizeFilterList, filterList);
    DDX_Control(pDX, kResizeSharpnessList, sharpnessList);
    DDX_Control(pDX, kResizeEstimateButton, estimateButton);
}

BOOL CResizeDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kResizeFlags;
    info->renderFlags = kResizeRenderFlags;
    SetTitle(info, kTextResizePage);
    return TRUE;
}

int CResizeDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextResizePage, buffer); }

void CResizeDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextResizePresets, buffer); }

// ---- small helpers --------------------------------------------------------------------------------

UINT CResizeDlg::FieldControl(int field)
{
    // Widths sit at even indexes with their height right after. OnEditChanged finds the partner
    // with `field ^ 1` and SetParameters with `+ 1`, so the pairs must stay together.
    static constexpr UINT ids[kFieldCount] = {kResizePixelWidth,   kResizePixelHeight, kResizePercentWidth,
                                              kResizePercentHeight, kResizeActualWidth, kResizeActualHeight};
    return ids[field];
}

int CResizeDlg::FieldOf(UINT id)
{
    for (int f = 0; f < kFieldCount; ++f)
        if (FieldControl(f) == id)
            return f;
    // Tells OnCommand that the id is not one of the six size edits.
    return -1;
}

CDIBPtr CResizeDlg::PreviewImage()
{
    CDIBPtr picture;
    if (host)
        host->GetWorkingImage(&picture, FALSE);
    return picture;
}

// Both sides come out above zero, with 100 standing in for a missing picture, so callers can
// divide by them.
SIZE CResizeDlg::SourceSize()
{
    const CDIBPtr picture = PreviewImage();
    SIZE size{picture.IsNull() ? 0 : picture->GetWidth(), picture.IsNull() ? 0 : picture->GetHeight()};
    if (size.cx <= 0)
        size.cx = kFallbackSide;
    if (size.cy <= 0)
        size.cy = kFallbackSide;
    return size;
}

std::u16string CResizeDlg::GetDlgText(UINT id)
{
    return m_hWnd ? win::WindowText(::GetDlgItem(m_hWnd, int(id))) : std::u16string();
}

void CResizeDlg::SetEditText(UINT id, const std::u16string& text)
{
    // An unchanged text is not written again: the write would send another EN_CHANGE and move the
    // caret while the user types.
    if (m_hWnd && GetDlgText(id) != text)
        ::SetDlgItemTextW(m_hWnd, int(id), text.c_str());
}

// The stored twin first: the change notification the write sends then finds nothing new.
void CResizeDlg::WriteField(int field, const std::u16string& text)
{
    stored[field] = text;
    SetEditText(FieldControl(field), text);
}

bool CResizeDlg::IsChecked(UINT id) { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED; }

void CResizeDlg::SetChecked(UINT id, bool on)
{
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, int(id), on ? BST_CHECKED : BST_UNCHECKED);
}

void CResizeDlg::EnableItem(UINT id, bool on)
{
    if (HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, int(id)) : nullptr)
        ::EnableWindow(item, on ? TRUE : FALSE);
}

void CResizeDlg::ShowItem(UINT id, bool on)
{
    if (HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, int(id)) : nullptr)
        ::ShowWindow(item, on ? SW_SHOW : SW_HIDE);
}

int CResizeDlg::Resolution()
{
    // Before the list exists the answer is 300, the same as the default entry.
    if (!resolutionList.m_hWnd)
        return 300;
    // A typed number stands until an entry is chosen again (the list keeps
    // its old selection while the user types).
    const int index = resolutionTyped ? -1 : resolutionList.GetCurSel();
    std::u16string text;
    // The entry is read from the list because during CBN_SELCHANGE the edit part still shows the
    // previous text.
    if (index >= 0)
    {
        WCHAR buffer[64] = {};
        resolutionList.GetLBText(index, buffer);
        text = buffer;
    }
    else
        text = GetDlgText(kResizeResolutionList);
    return IntOf(text);
}

// Height over width: 4000 x 3000 gives 0.75. A stored 0 means not set yet, and the picture's own
// ratio is then taken and kept.
double CResizeDlg::Ratio()
{
    if (aspectRatio == 0.0)
    {
        const SIZE size = SourceSize();
        aspectRatio = double(size.cy) / double(size.cx);
    }
    return aspectRatio;
}

// Converts the active mode's two edits into factors of the source size; the fields of the other
// modes are not read.
void CResizeDlg::Scales(double* sx, double* sy)
{
    const SIZE size = SourceSize();
    const double W = size.cx, H = size.cy;
    switch (mode)
    {
    case kResizeByPercent:
        *sx = NumberOf(GetDlgText(kResizePercentWidth)) / 100.0;
        *sy = NumberOf(GetDlgText(kResizePercentHeight)) / 100.0;
        break;
    case kResizeByActualSize:
    {
        // Pixels per chosen unit. In inches at 300, a width of 10.00 is 3000 pixels, a factor of
        // 0.75 for a picture 4000 wide.
        const double r = Resolution() * unitFactor;
        *sx = NumberOf(GetDlgText(kResizeActualWidth)) * r / W;
        *sy = NumberOf(GetDlgText(kResizeActualHeight)) * r / H;
        break;
    }
    default:
        *sx = IntOf(GetDlgText(kResizePixelWidth)) / W;
        *sy = IntOf(GetDlgText(kResizePixelHeight)) / H;
        break;
    }
}

// The pixels a render will produce. They are capped at the memory limits and are at least 1, even
// while an edit is empty and its factor is 0.
SIZE CResizeDlg::TargetSize()
{
    const SIZE size = SourceSize();
    double sx = 1.0, sy = 1.0;
    Scales(&sx, &sy);
    int width = std::min(Round(size.cx * sx), maxWidth), height = std::min(Round(size.cy * sy), maxHeight);
    return SIZE{std::max(width, 1), std::max(height, 1)};
}

// The pixel limit expressed in the chosen unit: 32000 pixels at 300 per inch is 106.67 inches. A
// resolution of 0 gives 0 and avoids the division.
double CResizeDlg::ActualLimit(bool width)
{
    const double r = Resolution() * unitFactor;
    return r > 0 ? (width ? maxWidth : maxHeight) / r : 0.0;
}

// ---- opening ----------------------------------------------------------------------------------------

BOOL CResizeDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    const CDIBPtr picture = PreviewImage();
    const SIZE size = SourceSize();
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    // An unknown amount of memory counts as none, which makes ResizeLimits fall back to its
    // smallest limits.
    if (!GlobalMemoryStatusEx(&memory))
        memory.ullAvailPhys = 0;
    const SIZE limits =
        ResizeLimits(size.cx, size.cy, picture.IsNull() ? 24 : picture->GetBitCount(), memory.ullAvailPhys);
    maxWidth = limits.cx;
    maxHeight = limits.cy;
    // A limit of 32000 for a picture 4000 wide is 800 percent.
    maxPercentWidth = Round(double(maxWidth) / size.cx * 100.0);
    maxPercentHeight = Round(double(maxHeight) / size.cy * 100.0);
    ::SetDlgItemTextW(m_hWnd, kResizeFileSizeLabel, kNoEstimate);

    for (bool& flag : updateFlag)
        flag = false; // nothing reacts while the page fills its fields
    unitList.ResetContent();
    for (UINT text : {kTextInches, kTextCentimetres, kTextMillimetres})
        unitList.AddString(panelcolors::LoadPanelText(text).c_str());
    unitList.SetCurSel(0);
    unitFactor = 1.0;
    resolutionList.ResetContent();
    for (const char16_t* r : kResolutions)
        resolutionList.AddString(r);
    // Unit and resolution are set before any printed size is worked out, because Resolution and
    // unitFactor enter into each of them.
    resolutionList.SetCurSel(kDefaultResolutionIndex);
    resolutionTyped = false;

    pixelWidthSpin.SetRange32(kLeastPixels, maxWidth);
    pixelWidthSpin.SetPos32(size.cx);
    pixelHeightSpin.SetRange32(kLeastPixels, maxHeight);
    pixelHeightSpin.SetPos32(size.cy);
    percentWidthSpin.SetRange32(kLeastPercent, maxPercentWidth);
    percentWidthSpin.SetPos32(100);
    percentHeightSpin.SetRange32(kLeastPercent, maxPercentHeight);
    percentHeightSpin.SetPos32(100);
    actualWidthSpin.SetRange32(kActualSpinLeast, kActualSpinLargest);
    actualHeightSpin.SetRange32(kActualSpinLeast, kActualSpinLargest);
    stored[kPixelWidth] = IntText(size.cx);
    stored[kPixelHeight] = IntText(size.cy);
    // Stored before the edits are written, so the notification from the write finds an equal text
    // and neither couples nor refreshes.
    stored[kPercentWidth] = stored[kPercentHeight] = u"100";
    SetEditText(kResizePercentWidth, u"100");
    SetEditText(kResizePercentHeight, u"100");
    // 300 matches the resolution entry selected above and the unit is inches: 4000 pixels give
    // 13.33.
    stored[kActualWidth] = TwoDecimals(size.cx / 300.0);
    stored[kActualHeight] = TwoDecimals(size.cy / 300.0);
    SetEditText(kResizeActualWidth, stored[kActualWidth]);
    SetEditText(kResizeActualHeight, stored[kActualHeight]);
    SetChecked(kResizeKeepRatio, true);

    ratioList.ResetContent();
    ratioList.AddString(panelcolors::LoadPanelText(kTextOwnRatio).c_str());
    for (const FixedRatio& r : kFixedRatios)
        ratioList.AddString(r.label);
    ratioList.AddString(panelcolors::LoadPanelText(kTextCustomRatio).c_str());
    ratioList.SetCurSel(0);
    aspectRatio = double(size.cy) / double(size.cx);

    filterList.ResetContent();
    // The detail filter comes right after the translated names, at index kResizeDetailFilter.
    // Rendering passes the list index on as the kernel kind, so this order must not change.
    for (int i = 0; i < kResizeDetailFilter; ++i)
        filterList.AddString(panelcolors::LoadPanelText(kTextResizeFirstFilter + UINT(i)).c_str());
    filterList.AddString(kDetailFilterName);
    filterList.SetCurSel(kResizeDefaultFilter);
    // Filled only when empty, unlike the lists above, which are cleared first. Entry i stands for
    // i * 0.5, so entry 1 reads "0.5".
    if (sharpnessList.GetCount() == 0)
        for (int i = 0; i < kSharpnessEntries; ++i)
        {
            WCHAR text[16] = {};
            swprintf_s(text, 16, u"%.1f", i * kSharpnessStep);
            sharpnessList.AddString(text);
        }
    sharpnessList.SetCurSel(kDefaultSharpnessEntry);
    ShowSharpness();

    SelectMode(kResizeByPixels);
    SetEditText(kResizePixelWidth, stored[kPixelWidth]);
    SetEditText(kResizePixelHeight, stored[kPixelHeight]);
    // From here on edits react again. ApplyRatio and Refresh then bring the fields into agreement
    // with each other.
    for (bool& flag : updateFlag)
        flag = true;
    ApplyRatio();
    Refresh();
    InitPanelButton(estimateButton, 0, 0);
    ApplySchemeColors();
    return TRUE;
}

void CResizeDlg::ApplySchemeColors()
{
    if (estimateButton.m_hWnd)
        ApplyPanelButtonColors(estimateButton);
    COLORREF colours[kComboColorCount];
    panelcolors::ComboColors(colours);
    for (CFlatComboBox* combo : {&unitList, &resolutionList, &ratioList, &filterList, &sharpnessList})
        if (combo->m_hWnd)
            combo->SetColors(colours);
}

void CResizeDlg::OnSysColorChange() { ApplySchemeColors(); }

// ---- the fields -----------------------------------------------------------------------------------

void CResizeDlg::ApplyRatio()
{
    const SIZE size = SourceSize();
    const double ratio = Ratio();
    WriteField(kPixelHeight, IntText(Round(IntOf(GetDlgText(kResizePixelWidth)) * ratio)));
    // The percentage goes through pixels because the ratio may differ from the picture's. At 50
    // percent of 4000 x 3000 with ratio 1, the height is 2000 pixels, which is 67 percent of 3000.
    WriteField(kPercentHeight,
               IntText(Round(NumberOf(GetDlgText(kResizePercentWidth)) / 100.0 * size.cx * ratio / size.cy * 100.0)));
    WriteField(kActualHeight, TwoDecimals(NumberOf(GetDlgText(kResizeActualWidth)) * ratio));
}

// Derives the six texts from the active mode's factors. For 4000 x 3000 at 50 percent and 300 per
// inch, the width fields become 2000, 50 and 6.67.
void CResizeDlg::Refresh()
{
    const SIZE size = SourceSize();
    double sx = 1.0, sy = 1.0;
    Scales(&sx, &sy);
    const SIZE target = TargetSize();
    const double r = Resolution() * unitFactor;
    const std::u16string texts[kFieldCount] = {
        IntText(target.cx),
        IntText(target.cy),
        IntText(Round(sx * 100.0)),
        IntText(Round(sy * 100.0)),
        TwoDecimals(r > 0 ? size.cx * sx / r : 0.0),
        TwoDecimals(r > 0 ? size.cy * sy / r : 0.0),
    };
    // A field with its flag off is being typed in or loaded, and rewriting it would replace the
    // user's text halfway.
    for (int f = 0; f < kFieldCount; ++f)
        if (updateFlag[f] && texts[f] != stored[f])
            WriteField(f, texts[f]);
    ShowMegapixels();
    UpdatePreview(FALSE);
}

void CResizeDlg::ShowMegapixels()
{
    const SIZE target = TargetSize();
    WCHAR text[64] = {};
    swprintf_s(text, 64, u"%.2f", double(target.cx) * double(target.cy) / 1000000.0);
    if (m_hWnd)
        ::SetDlgItemTextW(m_hWnd, kResizeMegapixels, text);
}

// Caps a typed value, works out its partner when the ratio is kept, and refreshes the rest. It
// runs for the page's own writes too, and `stored` tells those from real changes.
void CResizeDlg::OnEditChanged(UINT id)
{
    const int field = FieldOf(id);
    // Edits can send EN_CHANGE while the dialog is still being built, before the check box is
    // bound.
    if (field < 0 || !m_hWnd || !keepRatioBox.m_hWnd)
        return;
    // Flipping the lowest bit swaps the partners: 0 and 1, 2 and 3, 4 and 5.
    const int twin = field ^ 1; // width and height sit side by side
    if (!::GetDlgItem(m_hWnd, int(FieldControl(twin))))
        return;
    const bool actual = field == kActualWidth || field == kActualHeight;
    // Ignores the nested notification that comes when this method itself caps a printed size, as
    // well as writes made while the flag is off; the outer call finishes the job.
    if (actual && !updateFlag[field])
        return;
    const bool width = (field & 1) == 0;
    // Keeps Refresh from reformatting the field under the caret. It is switched on again at the
    // end.
    updateFlag[field] = false;
    std::u16string text = GetDlgText(id);
    const SIZE size = SourceSize();
    // The ratio only where it couples: a ratio of 0 waits for its first use.
    const bool kept = IsChecked(kResizeKeepRatio);
    const double ratio = kept ? Ratio() : 1.0;
    std::u16string coupled;
    if (field == kPixelWidth || field == kPixelHeight)
    {
        int value = IntOf(text);
        const int limit = width ? maxWidth : maxHeight;
        // Writing the capped text sends EN_CHANGE at once. That nested call stores and couples the
        // new value, so this call then finds text and `stored` equal and does nothing more.
        if (value > limit)
            value = limit, text = IntText(limit), SetEditText(id, text);
        // With ratio 0.75 a width of 2000 gives a height of 1500, and a height of 1500 gives a
        // width of 2000.
        coupled = IntText(width ? Round(value * ratio) : Round(value / ratio));
    }
    else if (field == kPercentWidth || field == kPercentHeight)
    {
        int value = IntOf(text);
        const int limit = width ? maxPercentWidth : maxPercentHeight;
        if (value > limit)
            value = limit, text = IntText(limit), SetEditText(id, text);
        // Goes through pixels as ApplyRatio does. With the picture's own ratio both percentages
        // come out the same.
        coupled = width ? IntText(Round(value / 100.0 * size.cx * ratio / size.cy * 100.0))
                        : IntText(Round(value / 100.0 * size.cy / ratio / size.cx * 100.0));
    }
    else
    {
        double value = NumberOf(text);
        const double limit = ActualLimit(width);
        // The tolerance lets the rounded limit through as typed; anything clearly above it is
        // replaced by the limit.
        if (value > limit + kActualTolerance)
            value = limit, text = TwoDecimals(limit), SetEditText(id, text);
        coupled = TwoDecimals(width ? ratio * value : value / ratio);
    }
    // The comparison that ends the chain: WriteField has already stored the partner's text, so the
    // partner's own notification stops here.
    if (text != stored[field])
    {
        stored[field] = text;
        if (kept)
            WriteField(twin, coupled);
        Refresh();
    }
    updateFlag[field] = true;
}

// The range of 0.01 to 32767 is enforced on leaving the field and not while typing, since "0." on
// the way to "0.5" would otherwise be replaced. An empty field becomes 0.01.
void CResizeDlg::OnActualKillFocus(UINT id)
{
    const double value = NumberOf(GetDlgText(id));
    if (value > kActualLargest)
        SetEditText(id, TwoDecimals(kActualLargest));
    else if (value < kActualLeast)
        SetEditText(id, TwoDecimals(kActualLeast));
}

// Each step is a hundredth: 13.33 with a delta of 1 becomes 13.34. Writing the edit sends
// EN_CHANGE, so coupling and refresh follow from OnEditChanged.
void CResizeDlg::OnActualSpin(UINT id, int delta)
{
    const UINT edit = id == kResizeActualWidthSpin ? kResizeActualWidth : kResizeActualHeight;
    double value = NumberOf(GetDlgText(edit)) + delta / 100.0;
    const double limit = ActualLimit(edit == kResizeActualWidth);
    if (value > limit + kActualTolerance)
        value = limit;
    SetEditText(edit, TwoDecimals(value));
}

// ---- modes, ratios, units, resolution, filter ---------------------------------------------------------

void CResizeDlg::SelectMode(int newMode)
{
    // The radio buttons are set here as well, because presets and OnInitDialog select a mode
    // without a click.
    SetChecked(kResizePixelsRadio, newMode == kResizeByPixels);
    SetChecked(kResizePercentRadio, newMode == kResizeByPercent);
    SetChecked(kResizeActualRadio, newMode == kResizeByActualSize);
    // Only the active mode's fields can be edited, since Scales reads no others.
    for (UINT id : {kResizePixelWidth, kResizePixelHeight, kResizePixelWidthSpin, kResizePixelHeightSpin})
        EnableItem(id, newMode == kResizeByPixels);
    for (UINT id : {kResizePercentWidth, kResizePercentHeight, kResizePercentWidthSpin, kResizePercentHeightSpin})
        EnableItem(id, newMode == kResizeByPercent);
    for (UINT id : {kResizeActualWidth, kResizeActualHeight, kResizeActualWidthSpin, kResizeActualHeightSpin,
                    kResizeUnitList, kResizeResolutionList})
        EnableItem(id, newMode == kResizeByActualSize);
    // From here Scales reads the new mode's edits. No value is rewritten by the switch itself.
    mode = newMode;
    for (CVorSpinButtonCtrl* spin : {&pixelWidthSpin, &pixelHeightSpin, &percentWidthSpin, &percentHeightSpin,
                                     &actualWidthSpin, &actualHeightSpin})
        if (spin->m_hWnd)
            spin->Invalidate();
}

// Switching the ratio on adjusts the heights to the widths; switching it off leaves the values as
// they are and only disables the ratio list.
void CResizeDlg::OnKeepRatioClicked()
{
    const bool on = IsChecked(kResizeKeepRatio);
    EnableItem(kResizeRatioList, on);
    if (on)
        ApplyRatio();
    UpdatePreview(FALSE);
}

// Returns whether customWidth and customHeight hold an accepted ratio. Both are kept at 1 or more
// because OnRatioChosen divides by the width.
bool CResizeDlg::RunCustomRatioDialog()
{
    // An answer supplied in advance replaces the dialog. It is used up by one call, so the next
    // one opens the dialog again.
    if (answerSet)
    {
        answerSet = false;
        if (answerAccept)
            customWidth = std::max(1, answerWidth), customHeight = std::max(1, answerHeight);
        return answerAccept;
    }
    CResizeCustomRatioDlg dialog(this);
    dialog.SetRatio(customWidth, customHeight);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.GetRatio(customWidth, customHeight);
    customWidth = std::max(1, customWidth);
    customHeight = std::max(1, customHeight);
    return true;
}

void CResizeDlg::OnRatioChosen()
{
    const std::u16string custom = panelcolors::LoadPanelText(kTextCustomRatio);
    int selection = ratioList.GetCurSel();
    // The custom entry is always the last one, under its plain name or relabelled with its
    // numbers.
    const int last = ratioList.GetCount() - 1;
    // A relabelled custom entry goes back to its plain name once another is chosen.
    if (ratioList.FindStringExact(-1, custom.c_str()) < 0 && last >= 0 && selection != last)
    {
        // Replacing a string can disturb the selection, so the entry the user chose is selected
        // again afterwards.
        ratioList.DeleteString(last);
        ratioList.InsertString(last, custom.c_str());
        ratioList.SetCurSel(selection);
    }
    WCHAR label[128] = {};
    if (selection >= 0)
        ratioList.GetLBText(selection, label);
    const std::u16string chosen = label;
    // Only the plain name opens the dialog. If it is cancelled, the ratio in use before stays in
    // force.
    if (chosen == custom)
    {
        if (RunCustomRatioDialog())
        {
            // Height over width, as everywhere on this page: 16 x 9 gives 0.5625, and the entry's
            // label then ends in "(16x9)".
            aspectRatio = double(customHeight) / double(customWidth);
            WCHAR relabelled[160] = {};
            swprintf_s(relabelled, 160, u"%s(%dx%d)", custom.c_str(), customWidth, customHeight);
            ratioList.DeleteString(selection);
            ratioList.InsertString(selection, relabelled);
            ratioList.SetCurSel(selection);
        }
    }
    else if (selection == 0)
    {
        // Taken from the current picture again, which drops a ratio from an earlier choice or a
        // loaded preset.
        const SIZE size = SourceSize();
        aspectRatio = double(size.cy) / double(size.cx);
    }
    else if (selection >= 1 && selection <= int(std::size(kFixedRatios)))
        aspectRatio = kFixedRatios[selection - 1].ratio;
    // (a relabelled custom entry chosen again keeps the ratio it gave)
    ApplyRatio();
    Refresh();
}

// In the printed-size mode the numbers stay and change their meaning: 10.00 still reads 10.00 but
// now counts in the new unit, so the pixel target changes. In the other modes the pixels stay and
// the printed fields are converted.
void CResizeDlg::OnUnitChosen()
{
    WCHAR label[128] = {};
    const int index = unitList.GetCurSel();
    if (index >= 0)
        unitList.GetLBText(index, label);
    const std::u16string unit = label;
    if (unit == panelcolors::LoadPanelText(kTextMillimetres))
        unitFactor = kInchesPerMillimetre;
    else if (unit == panelcolors::LoadPanelText(kTextCentimetres))
        unitFactor = kInchesPerCentimetre;
    else
        unitFactor = 1.0;
    Refresh();
    ShowMegapixels();
    UpdatePreview(FALSE);
}

void CResizeDlg::OnResolutionTyped()
{
    // Set before Refresh, so that Resolution reads the typed text and not the entry still selected
    // in the list.
    resolutionTyped = true;
    const std::u16string typed = GetDlgText(kResizeResolutionList);
    // Applied at each keystroke: an empty text becomes 1 and 1200 becomes 1000.
    const int clamped = std::max(kTypedResolutionLeast, std::min(kTypedResolutionLargest, IntOf(typed)));
    const std::u16string text = IntText(clamped);
    if (_wcsicmp(text.c_str(), typed.c_str()) != 0)
    {
        ::SetDlgItemTextW(m_hWnd, kResizeResolutionList, text.c_str());
        // Selects the corrected text, so the next digit replaces it and is not appended to it.
        resolutionList.SetEditSel(0, -1);
    }
    Refresh();
    ShowMegapixels();
    UpdatePreview(FALSE);
}

void CResizeDlg::OnResolutionChosen()
{
    // Cleared first, so that the calls below already work with the chosen entry.
    resolutionTyped = false;
    // A new resolution moves the printed limit, so both fields are checked again. With 32000
    // pixels allowed, 106.67 inches fit at 300 but only 53.33 at 600.
    OnEditChanged(kResizeActualWidth);
    OnEditChanged(kResizeActualHeight);
    Refresh();
    ShowMegapixels();
    UpdatePreview(FALSE);
}

// The strength is offered for the detail filter only; for the other filters the list and its label
// are hidden.
void CResizeDlg::ShowSharpness()
{
    const bool shown = filterList.m_hWnd && filterList.GetCurSel() == kResizeDetailFilter;
    ShowItem(kResizeSharpnessList, shown);
    ShowItem(kResizeSharpnessLabel, shown);
}

void CResizeDlg::OnFilterChosen()
{
    ShowSharpness();
    UpdatePreview(FALSE);
}

// ---- messages -------------------------------------------------------------------------------------

BOOL CResizeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED)
        switch (id)
        {
        case kResizePixelsRadio: SelectMode(kResizeByPixels); return TRUE;
        case kResizePercentRadio: SelectMode(kResizeByPercent); return TRUE;
        case kResizeActualRadio: SelectMode(kResizeByActualSize); return TRUE;
        case kResizeKeepRatio: OnKeepRatioClicked(); return TRUE;
        case kResizeEstimateButton: StartEstimate(); return TRUE;
        default: break;
        }
    // The size edits are recognised through FieldOf, so an edit outside its table falls through to
    // the base class.
    if (code == EN_CHANGE && FieldOf(id) >= 0)
        return OnEditChanged(id), TRUE;
    if (code == EN_KILLFOCUS && (id == kResizeActualWidth || id == kResizeActualHeight))
        return OnActualKillFocus(id), TRUE;
    if (code == CBN_SELCHANGE)
        switch (id)
        {
        case kResizeRatioList: OnRatioChosen(); return TRUE;
        case kResizeResolutionList: OnResolutionChosen(); return TRUE;
        case kResizeFilterList: OnFilterChosen(); return TRUE;
        case kResizeSharpnessList: UpdatePreview(FALSE); return TRUE;
        case kResizeUnitList: OnUnitChosen(); return TRUE;
        default: break;
        }
    // CBN_EDITCHANGE means typing and CBN_SELCHANGE means picking an entry; the two set
    // resolutionTyped in opposite ways.
    if (code == CBN_EDITCHANGE && id == kResizeResolutionList)
        return OnResolutionTyped(), TRUE;
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// Handles the spins of the printed sizes, whose steps are fractions that an up-down control's
// whole positions cannot hold. Other notifications are passed on.
BOOL CResizeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS &&
        (header->idFrom == kResizeActualWidthSpin || header->idFrom == kResizeActualHeightSpin))
    {
        OnActualSpin(UINT(header->idFrom), reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
        *pResult = 0; // the spin's own change goes through
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// ---- render and apply -----------------------------------------------------------------------------

BOOL CResizeDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                     IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = CDIBPtr();
    // The estimate is only told to stop, not waited for, so the render starts at once; the worker
    // ends at its next progress call.
    if (estimate)
        estimate->keepGoing.store(0);
    // Clears what an earlier failed render left behind, both the pending timer and a message
    // already on screen.
    if (m_hWnd)
        KillTimer(kTimerRenderFailed);
    CScreenMessageThingee::Dismiss(kResizeFailedMessage, TRUE, FALSE);
    const SIZE target = TargetSize();
    CResample resample;
    CResampleParams params;
    params.newWidth = std::max<int>(1, target.cx);
    params.newHeight = std::max<int>(1, target.cy);
    // The list index is the kernel kind. With nothing selected, -1 is raised to 0.
    params.kernelKind = filterList.m_hWnd ? std::max(0, filterList.GetCurSel()) : kResizeDefaultFilter;
    params.detailStrength = float((sharpnessList.m_hWnd ? std::max(0, sharpnessList.GetCurSel()) : 0) * kSharpnessStep);
    params.detailParam = 1;
    params.progress = progress;
    params.progressData = context;
    CDIBPtr out = resample.Run(source, params);
    if (out.IsNull())
    {
        // The failure message is delayed by 100 ms. Another render started within that time kills
        // the timer, so the message does not flash up between two attempts.
        if (m_hWnd)
            SetTimer(kTimerRenderFailed, kFailedDelayMs, nullptr);
        return FALSE;
    }
    // Only a size given in print units carries a resolution; in the other modes the output header
    // is left as the resampler made it.
    if (mode == kResizeByActualSize)
    {
        const LONG perMetre = PixelsPerMetre(Resolution());
        out->GetInfoHeader()->biXPelsPerMeter = perMetre;
        out->GetInfoHeader()->biYPelsPerMeter = perMetre;
    }
    *destination = out;
    return TRUE;
}

// FALSE only if the target equals the picture's size in both directions. Without a host or a
// picture there is nothing to compare, so applying stays possible.
BOOL CResizeDlg::CanApply(int)
{
    if (!host)
        return TRUE;
    const CDIBPtr picture = PreviewImage();
    if (picture.IsNull())
        return TRUE;
    const SIZE target = TargetSize();
    return target.cx == picture->GetWidth() && target.cy == picture->GetHeight() ? FALSE : TRUE;
}

// ---- parameters -----------------------------------------------------------------------------------

void CResizeDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Resize");
    const bool pixels = IsChecked(kResizePixelsRadio), percent = IsChecked(kResizePercentRadio),
               actual = IsChecked(kResizeActualRadio);
    doc.SetInt(u"ActualUnit", unitList.m_hWnd ? unitList.GetCurSel() : 0);
    doc.SetInt(u"ActualResolution", Resolution());
    doc.SetInt(u"AspectRatioSel", ratioList.m_hWnd ? ratioList.GetCurSel() : 0);
    // Rounded to six decimals: 2 / 3 is written as 0.666667.
    doc.SetFloat(u"AspectRatio", std::floor(aspectRatio * 1000000.0 + 0.5) / 1000000.0);
    doc.SetInt(u"Filter", filterList.m_hWnd ? filterList.GetCurSel() : kResizeDefaultFilter);
    doc.SetFloat(u"Sharpness", (sharpnessList.m_hWnd ? sharpnessList.GetCurSel() : 0) * kSharpnessStep);
    doc.SetInt(u"KeepAspectRatio", IsChecked(kResizeKeepRatio) ? 1 : 0);
    doc.SetInt(u"RadioPixels", pixels ? 1 : 0);
    doc.SetInt(u"RadioPercent", percent ? 1 : 0);
    doc.SetInt(u"RadioActual", actual ? 1 : 0);
    // Only the pair of the checked mode is written and the others are 0, matching SetParameters,
    // which loads only the pair whose radio value is 1.
    doc.SetInt(u"EditPixelWidth", pixels ? IntOf(GetDlgText(kResizePixelWidth)) : 0);
    doc.SetInt(u"EditPixelHeight", pixels ? IntOf(GetDlgText(kResizePixelHeight)) : 0);
    doc.SetInt(u"EditPercentWidth", percent ? IntOf(GetDlgText(kResizePercentWidth)) : 0);
    doc.SetInt(u"EditPercentHeight", percent ? IntOf(GetDlgText(kResizePercentHeight)) : 0);
    // Whole units only: the decimals of a printed size are dropped.
    doc.SetInt(u"EditActualWidth", actual ? int(NumberOf(GetDlgText(kResizeActualWidth))) : 0);
    doc.SetInt(u"EditActualHeight", actual ? int(NumberOf(GetDlgText(kResizeActualHeight))) : 0);
    out = panels2::XmlOf(doc);
}

// Loads unit, resolution and ratio first and the size pair last, so coupling by the ratio cannot
// alter the loaded numbers.
void CResizeDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc) || !m_hWnd)
        return;
    auto readInt = [&doc](const char16_t* id, int fallback = 0) {
        int value = fallback;
        doc.GetInt(id, &value);
        return value;
    };
    const int unit = readInt(u"ActualUnit");
    unitList.SetCurSel(unit);
    // The indexes follow the order in which OnInitDialog fills the list: inches, centimetres,
    // millimetres.
    unitFactor = unit == 2 ? kInchesPerMillimetre : unit == 1 ? kInchesPerCentimetre : 1.0;
    // The selection is cleared and the number counts as typed, so a resolution missing from the
    // list, such as 150, is still used.
    resolutionList.SetCurSel(-1);
    ::SetDlgItemTextW(m_hWnd, kResizeResolutionList, IntText(readInt(u"ActualResolution")).c_str());
    resolutionTyped = true;
    ratioList.SetCurSel(readInt(u"AspectRatioSel"));
    filterList.SetCurSel(readInt(u"Filter"));
    sharpnessList.SetCurSel(kDefaultSharpnessEntry);
    ShowSharpness();
    double sharpness = kSharpnessStep, ratio = 0.0;
    doc.GetFloat(u"Sharpness", &sharpness);
    // Entries are 0.5 apart, so a strength of 2.5 selects entry 5.
    sharpnessList.SetCurSel(Round(sharpness * 2.0));
    doc.GetFloat(u"AspectRatio", &ratio);
    // A ratio of 0, as in the built-in percent presets, makes Ratio take the picture's own at its
    // first use.
    aspectRatio = ratio;
    SetChecked(kResizeKeepRatio, readInt(u"KeepAspectRatio") != 0);
    // Setting the check box by code sends no click, so its handler is called here to enable the
    // list and adjust the heights.
    OnKeepRatioClicked();
    const struct
    {
        const char16_t* radio;
        UINT radioId;
        int mode;
        int widthField;
        const char16_t *width, *height;
        CVorSpinButtonCtrl *widthSpin, *heightSpin;
    } modes[] = {
        {u"RadioPixels", kResizePixelsRadio, kResizeByPixels, kPixelWidth, u"EditPixelWidth", u"EditPixelHeight",
         &pixelWidthSpin, &pixelHeightSpin},
        {u"RadioPercent", kResizePercentRadio, kResizeByPercent, kPercentWidth, u"EditPercentWidth",
         u"EditPercentHeight", &percentWidthSpin, &percentHeightSpin},
        {u"RadioActual", kResizeActualRadio, kResizeByActualSize, kActualWidth, u"EditActualWidth",
         u"EditActualHeight", &actualWidthSpin, &actualHeightSpin},
    };
    for (const auto& m : modes)
    {
        const int on = readInt(m.radio);
        SetChecked(m.radioId, on != 0);
        if (on != 1)
            continue;
        // The mode is switched before the values go in, so any refresh they cause already reads
        // this pair.
        SelectMode(m.mode);
        const int w = readInt(m.width), h = readInt(m.height);
        // The two values go in as they stand: neither may rewrite the other.
        updateFlag[m.widthField] = updateFlag[m.widthField + 1] = false;
        WriteField(m.widthField, IntText(w));
        WriteField(m.widthField + 1, IntText(h));
        updateFlag[m.widthField] = updateFlag[m.widthField + 1] = true;
        // The printed sizes are left out, since their spins do not carry the value.
        if (m.mode != kResizeByActualSize)
        {
            m.widthSpin->SetPos32(w);
            m.heightSpin->SetPos32(h);
        }
    }
    UpdateData(TRUE);
    // The other modes' fields follow the loaded pair, which stays as written.
    const int loaded = mode == kResizeByPercent ? kPercentWidth : mode == kResizeByActualSize ? kActualWidth : kPixelWidth;
    updateFlag[loaded] = updateFlag[loaded + 1] = false;
    // With the loaded pair's flags off, Refresh converts it for the other modes without rewriting
    // the pair itself.
    Refresh();
    updateFlag[loaded] = updateFlag[loaded + 1] = true;
}

// Builds each preset as the same document GetXMLParameterString writes, so SetParameters can load
// it like a saved one. KeepAspectRatio is 0, so 640 x 480 is taken as it stands whatever the
// picture's shape.
BOOL CResizeDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    const struct
    {
        UINT name;
        int pixels, percent;
        double ratio;
        int pixelWidth, pixelHeight, percentWidth, percentHeight;
    } presets[] = {
        {kTextResizeHalf, 0, 1, 0.0, 0, 0, 50, 50},       {kTextResizeDouble, 0, 1, 0.0, 0, 0, 200, 200},
        {kTextResize640, 1, 0, 0.75, 640, 480, 0, 0},     {kTextResize800, 1, 0, 0.75, 800, 600, 0, 0},
        {kTextResize1024, 1, 0, 0.75, 1024, 768, 0, 0},
    };
    for (const auto& p : presets)
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"Resize");
        doc.SetInt(u"ActualUnit", 0);
        doc.SetInt(u"ActualResolution", 300);
        doc.SetInt(u"AspectRatioSel", 0);
        doc.SetFloat(u"AspectRatio", p.ratio);
        doc.SetInt(u"Filter", kResizeDefaultFilter);
        doc.SetFloat(u"Sharpness", kSharpnessStep);
        doc.SetInt(u"KeepAspectRatio", 0);
        doc.SetInt(u"RadioPixels", p.pixels);
        doc.SetInt(u"RadioPercent", p.percent);
        doc.SetInt(u"RadioActual", 0);
        doc.SetInt(u"EditPixelWidth", p.pixelWidth);
        doc.SetInt(u"EditPixelHeight", p.pixelHeight);
        doc.SetInt(u"EditPercentWidth", p.percentWidth);
        doc.SetInt(u"EditPercentHeight", p.percentHeight);
        doc.SetInt(u"EditActualWidth", 0);
        doc.SetInt(u"EditActualHeight", 0);
        panels2::AddBuiltInPreset(list, p.name, panels2::XmlOf(doc));
    }
    return TRUE;
}

// ---- the size estimate ------------------------------------------------------------------------------

void CResizeDlg::StartEstimate()
{
    // One estimate at a time: the earlier worker has ended before a new job is made.
    StopEstimate();
    auto job = std::make_unique<ResizeEstimate>();
    // A manual-reset event stays set, so StopEstimate gets through even if the worker finished
    // long before.
    job->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!job->done)
        return;
    job->keepGoing.store(1);
    job->lastStep.store(GetTickCount());
    // Picture, format and size are copied into the job here, on the page's thread, so the worker
    // touches neither the controls nor the host.
    job->picture = PreviewImage();
    job->format = uint32_t(fileFormat);
    const SIZE target = TargetSize();
    job->width = target.cx;
    job->height = target.cy;
    job->panel = m_hWnd;
    // Lets the message handlers recognise messages still queued from an earlier job.
    job->serial = ++estimateSerial;
    job->running.store(1);
    spinnerPhase = 0;
    // The job must be complete before this call, as the worker may start at once. Moving the
    // unique_ptr later does not change the address it was given.
    job->thread = CreateThread(nullptr, 0, &EstimateThread, job.get(), 0, nullptr);
    if (!job->thread)
    {
        // Without a thread nobody would set the event, so the job must not become `estimate`: a
        // later StopEstimate would wait for ever.
        CloseHandle(job->done);
        return;
    }
    estimate = std::move(job);
}

// Asks the worker to stop, waits for its event and only then closes the handles and frees the job.
// Calling it with no estimate does nothing.
void CResizeDlg::StopEstimate()
{
    if (!estimate)
        return;
    estimate->keepGoing.store(0);
    // Lasts until the worker's next progress call returns 0 and its clean-up is done. The worker
    // only posts messages, so it does not need this thread meanwhile.
    WaitForSingleObject(estimate->done, INFINITE);
    if (m_hWnd)
        KillTimer(kTimerEstimateSpinner);
    if (estimate->thread)
        CloseHandle(estimate->thread);
    CloseHandle(estimate->done);
    estimate.reset();
}

LRESULT CResizeDlg::OnEstimateProgress(WPARAM serial, LPARAM)
{
    // Setting a timer that already runs just restarts it, so several progress messages lead to a
    // single spinner step.
    if (estimate && UINT(serial) == estimate->serial && estimate->keepGoing.load())
        SetTimer(kTimerEstimateSpinner, kTimerDelayMs, nullptr);
    return 0;
}

LRESULT CResizeDlg::OnEstimateDone(WPARAM serial, LPARAM)
{
    if (!estimate || UINT(serial) != estimate->serial)
        return 0; // an estimate stopped since
    // Copied out first, because StopEstimate frees the job.
    const long long bytes = estimate->bytes;
    StopEstimate(); // the worker has only its event left to set
    if (bytes < 0)
        return 0; // the label keeps the spinner's last text
    WCHAR text[64] = {};
    FormatByteSize(AfxGetResourceHandle(), LONGLONG(bytes), text, 64);
    estimateText = text;
    // The text is shown from the timer, after StopEstimate has killed the spinner's timer.
    SetTimer(kTimerEstimateShown, kTimerDelayMs, nullptr);
    return 0;
}

void CResizeDlg::OnTimer(UINT_PTR id)
{
    switch (id)
    {
    case kTimerEstimateSpinner:
        // Each of the three timers acts once, so it is killed before its work; the spinner is
        // started again by the next progress message.
        KillTimer(id);
        if (estimate && estimate->keepGoing.load())
        {
            ::SetDlgItemTextW(m_hWnd, kResizeFileSizeLabel, kSpinner[spinnerPhase]);
            // Runs through 0, 1, 2, 3 and back to 0.
            spinnerPhase = (spinnerPhase + 1) % int(std::size(kSpinner));
        }
        else
            ::SetDlgItemTextW(m_hWnd, kResizeFileSizeLabel, kSpinnerStopped);
        return;
    case kTimerEstimateShown:
        KillTimer(id);
        ::SetDlgItemTextW(m_hWnd, kResizeFileSizeLabel, estimateText.c_str());
        return;
    case kTimerRenderFailed:
        KillTimer(id);
        // The message belongs to the view area, so without a host window or its tab manager it is
        // dropped.
        if (host && host->GetHost())
            if (CViewTabManager* views = host->GetHost()->GetTabManager())
                ShowScreenMessage(kResizeFailedMessage, views->m_hWnd, kTextResizeFailed, kFailedSeconds, FALSE);
        return;
    default: CTabFilterPage::OnTimer(id); return;
    }
}

void CResizeDlg::OnClose()
{
    StopEstimate();
    CTabFilterPage::OnClose();
}

void CResizeDlg::OnDestroy()
{
    // Stopped while the window still exists, so the worker posts to a live handle and the
    // spinner's timer can still be killed.
    StopEstimate();
    CTabFilterPage::OnDestroy();
}
