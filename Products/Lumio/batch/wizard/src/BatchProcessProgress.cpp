// The batch wizard's progress page and preview progress window (BatchProcessProgress.h).
#include "Products/Lumio/batch/wizard/BatchProcessProgress.h"

#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/batch/engine/BatchEngineCallbackParam.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace batchwizard
{
namespace
{
// The bars run from 0 to this value, so a bar position can be given directly as a percentage.
constexpr int kBarRange = 100;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
} // namespace

// Takes the file just finished off remainingPixels and scales its time to the pixels left. The
// caller's total changes through the reference, so a second call for the same file would deduct it
// twice. With 30 million pixels left, a file of 10 million that took 4500 ms leaves 20 million and
// counts as 4 s, so the answer is 20 * 4 / 10 = 8 seconds.
EstimateStep UpdateEstimate(double& remainingPixels, long long filePixels, unsigned lastFileMilliseconds,
                            int currentIndex)
{
    // -1 marks a total that is not known; it is tested first so that nothing is deducted from the
    // marker.
    if (remainingPixels == -1)
        return {EstimateStep::kNoTotal};
    if (currentIndex < 0)
        return {EstimateStep::kKeep};
    const double p = static_cast<double>(filePixels);
    // A file whose size could not be read also added 0 to the total, so leaving remainingPixels
    // alone here keeps the sum consistent. The return also keeps p from being a zero divisor
    // below.
    if (p <= 0)
        return {EstimateStep::kEmpty};
    remainingPixels -= p;
    const double s = lastFileMilliseconds / 1000; // whole seconds
    const double e = remainingPixels * s / p;
    // A file done in under a second gives no usable speed, so the text on screen stays while
    // pixels remain.
    if (s == 0 && remainingPixels > 0)
        return {EstimateStep::kKeep};
    if (e > 0 && e < kSecondsPerMinute)
        return {EstimateStep::kSeconds, static_cast<int>(e)};
    if (e >= kSecondsPerMinute && e < kSecondsPerHour)
        return {EstimateStep::kMinutes, static_cast<int>(e / kSecondsPerMinute)};
    if (e >= kSecondsPerHour)
    {
        // The minutes are what is left after the full hours: 5400 s gives 1 hour and 90 - 60 = 30
        // minutes.
        const double hours = std::floor(e / kSecondsPerHour);
        return {EstimateStep::kHours, static_cast<int>(hours),
                static_cast<int>(e / kSecondsPerMinute - hours * kSecondsPerMinute)};
    }
    return {EstimateStep::kEmpty};
}

// Gives the picture with fewer pixels a factor above or equal to 100 and leaves the other at 100.
// The division is between integers and comes before the * 100, so factors are whole hundreds:
// 1,000,000 result pixels against 4,500,000 source pixels give 4 and thus 400. Equal counts, or a
// zero count, leave both at 100. Either output pointer may be null.
void PreviewFactors(long long resultPixels, long long sourcePixels, int* resultFactor, int* sourceFactor)
{
    int result = 100, source = 100;
    if (resultPixels < sourcePixels && resultPixels != 0)
        result = static_cast<int>(sourcePixels / resultPixels) * 100;
    else if (resultPixels > sourcePixels && sourcePixels != 0)
        source = static_cast<int>(resultPixels / sourcePixels) * 100;
    if (resultFactor)
        *resultFactor = result;
    if (sourceFactor)
        *sourceFactor = source;
}

// The tighter of the two directions decides, and the fraction is cut off so that the picture does
// not exceed the area. A 1600 x 900 picture in a 400 x 300 area gives min(0.333, 0.25), so 25. A
// picture without a size gives 100 instead of a division by zero.
int FitPercent(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return 100;
    const double fit = std::min(static_cast<double>(areaHeight) / pictureHeight,
                                static_cast<double>(areaWidth) / pictureWidth);
    return static_cast<int>(fit * 100);
}

// Returns 0 for an entry without a path, a picture whose information cannot be read and any
// exception, so one bad file adds nothing to a total instead of ending the sum.
long long PicturePixels(const DirEntryRefCountPtr& entry)
{
    const std::u16string path = batchtools::EntryPathOf(entry);
    if (path.empty())
        return 0;
    Image image(path.c_str(), u"BatchProgress");
    try
    {
        if (!image.ReadInfo())
            return 0;
        // Negative sizes count as 0, and the width is widened before the multiplication so that
        // large pictures do not overflow an int.
        return static_cast<long long>(std::max(image.GetWidth(-1), 0)) * std::max(image.GetHeight(-1), 0);
    }
    catch (...)
    {
        return 0;
    }
}
} // namespace batchwizard

using namespace batchwizard;

namespace
{
// The engine sends its notifications while a callback is registered; the
// page answers them in its window's message.
int NotificationCallback(CBatchEngineCallbackParam*) { return 1; }


CString FileNameOf(const DirEntryRefCountPtr& entry)
{
    return CString(batchtools::FileNameOfPath(batchtools::EntryPathOf(entry)).c_str());
}
} // namespace

BEGIN_MESSAGE_MAP(CBatchProcessProgress2, CPropertyPage)
ON_MESSAGE(CBatchEngine::kNotifyMessage, OnEngineMessage)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchProcessProgress2::CBatchProcessProgress2(IBrowser* host, CBatchContext* context, CDirRefTable* entries)
    : CPropertyPage(kProgressTemplate, kWizardCaption, kProgressTitle, kProgressSubtitle), m_host(host), m_context(context), m_entries(entries),
      m_sourceView(std::make_unique<CEditDIBView>()), m_resultView(std::make_unique<CEditDIBView>())
{
}

// Defaulted here, where CEditDIBView is a complete type, because the unique_ptr members have to
// delete their views.
CBatchProcessProgress2::~CBatchProcessProgress2() = default;

// The dialog template holds two placeholder controls that mark where the picture views go. Each
// view takes over its placeholder's rectangle and id, and the rectangles are kept because
// ShowFinalPictures needs them to work out the zoom.
BOOL CBatchProcessProgress2::OnInitDialog()
{
    // The rectangle comes in screen coordinates and is mapped to the page's client area, since a
    // child window is placed relative to its parent. Mapping two points converts both corners of
    // the RECT.
    auto place = [&](int placeholder, CEditDIBView& view, RECT& area) {
        HWND holder = ::GetDlgItem(m_hWnd, placeholder);
        ::GetWindowRect(holder, &area);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        ::ShowWindow(holder, SW_HIDE);
        return view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, area, this, static_cast<UINT>(placeholder)) != FALSE;
    };
    if (!place(kSourcePlaceholder, *m_sourceView, m_sourceArea) || !place(kResultPlaceholder, *m_resultView, m_resultArea))
        return FALSE;
    return CPropertyPage::OnInitDialog();
}

void CBatchProcessProgress2::SetBar(int id, int percent)
{
    ::SendMessageW(::GetDlgItem(m_hWnd, id), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

void CBatchProcessProgress2::SetText(int id, const CString& text)
{
    ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text.GetString());
}

// The arguments go through a C variable argument list without type checks, so they must match the
// placeholders of the text in number, order and type. Strings are therefore passed as raw
// pointers, with GetString().
CString CBatchProcessProgress2::Format(UINT textId, ...) const
{
    const CString format = WizardText(textId);
    va_list args;
    va_start(args, textId);
    CString text;
    text.FormatV(format.GetString(), args);
    va_end(args);
    return text;
}

// Reads the estimate back from the control itself, cut at 511 characters.
CString CBatchProcessProgress2::EstimateText() const
{
    WCHAR buffer[512] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, kEstimateText), buffer, 512);
    return CString(buffer);
}

// Resets the page and starts the engine each time the page is shown. The pixel total is summed
// after the start, and until it is stored the estimate stays in its unknown state.
BOOL CBatchProcessProgress2::OnSetActive()
{
    // Back only, at once: the run starts below, and a Next still enabled
    // until a posted change is handled would leave it unasked. The posted
    // change stays too, so that one still queued from the page before
    // cannot bring Next back.
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK);
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK);
    for (int bar : {kOperationsBar, kStepBar, kFilesBar})
    {
        ::SendMessageW(::GetDlgItem(m_hWnd, bar), PBM_SETRANGE32, 0, kBarRange);
        SetBar(bar, 0);
    }
    // Before the run the total and the number of files left are the same, hence the count is
    // passed twice.
    const int files = m_entries ? m_entries->GetCount() : 0;
    SetText(kCountsText, Format(kTextCounts, files, files));
    SetText(kOperationText, Format(kTextOperation, u""));
    // Cleared before the engine starts, because HandleNotification answers kAnswerStop as long as
    // it is set.
    m_stopped = 0;
    CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr;
    if (engine)
    {
        engine->SetProfile(CurrentProfile(m_context));
        engine->Control(CBatchEngine::kModeRun, NotificationCallback, this);
    }
    // With the marker set, this call deducts nothing and just writes the no-estimate text,
    // replacing what an earlier run left there while the sizes are being read.
    m_remainingPixels = -1;
    UpdateEstimate();
    long long total = 0;
    for (int i = 0; m_entries && i < m_entries->GetCount(); ++i)
        total += PicturePixels(m_entries->GetAt(i));
    // A total of 0 keeps the marker, so the page goes on saying that it has no estimate.
    if (total > 0)
        m_remainingPixels = static_cast<double>(total);
    return CPropertyPage::OnSetActive();
}

// Meant to run once per finished file, as the current file's pixels are deducted from
// m_remainingPixels.
void CBatchProcessProgress2::UpdateEstimate()
{
    CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr;
    const int index = engine ? engine->GetCurrentFileIndex() : -1;
    // Without a total or a current file the picture is not opened; the 0 passed instead is never
    // looked at, because the calculation returns before it uses the pixels.
    const long long pixels =
        m_remainingPixels == -1 || index < 0 || !engine ? 0 : PicturePixels(engine->GetFile(index));
    // The namespace is spelled out because this method has the same name and would hide the free
    // function.
    const EstimateStep step = batchwizard::UpdateEstimate(m_remainingPixels, pixels, m_lastFileTime, index);
    switch (step.kind)
    {
    case EstimateStep::kNoTotal: SetText(kEstimateText, WizardText(kTextNoEstimate)); break;
    case EstimateStep::kKeep: break;
    case EstimateStep::kEmpty: SetText(kEstimateText, CString()); break;
    case EstimateStep::kSeconds: SetText(kEstimateText, Format(kTextSecondsLeft, step.first)); break;
    case EstimateStep::kMinutes: SetText(kEstimateText, Format(kTextMinutesLeft, step.first)); break;
    case EstimateStep::kHours: SetText(kEstimateText, Format(kTextHoursLeft, step.first, step.second)); break;
    }
}

LRESULT CBatchProcessProgress2::OnEngineMessage(WPARAM wParam, LPARAM)
{
    return HandleNotification(reinterpret_cast<CBatchEngineCallbackParam*>(wParam));
}

// Turns one engine notification into changes on the page. The return value carries m_stopped back
// to the sender, so a stop chosen in a button handler is reported with the next answer, also when
// there is no engine, profile or record to show.
LRESULT CBatchProcessProgress2::HandleNotification(CBatchEngineCallbackParam* record)
{
    CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr;
    if (!engine || !engine->GetProfile() || !record)
        return m_stopped ? kAnswerStop : kAnswerGoOn;
    using P = CBatchEngineCallbackParam;
    switch (record->GetActionId())
    {
    case P::ID_PROGRESS_UPDATED: SetBar(kStepBar, PercentOf(record->GetProgressNum(), record->GetProgressDen())); break;
    case P::ID_ABOUT_TO_START_OPERATION:
        SetText(kOperationText, Format(kTextOperation, record->GetOperationName().GetString()));
        break;
    case P::ID_ABOUT_TO_STOP_OPERATION:
        // The operation index counts from 0, so finishing index 1 of 4 shows 2 out of 4.
        SetBar(kOperationsBar, PercentOf(record->GetOperationIndex() + 1, record->GetOperationCount()));
        SetBar(kStepBar, 100);
        break;
    case P::ID_ABOUT_TO_START_ENGINE:
        for (int bar : {kOperationsBar, kStepBar, kFilesBar})
            SetBar(bar, 0);
        break;
    case P::ID_ABOUT_TO_PROCESS_FILE:
        // At this point the file about to start is the one after the engine's current index; when
        // a file is done, the current index is taken as that file itself.
        SetText(kFileText, Format(kTextFile, FileNameOf(engine->GetFile(engine->GetCurrentFileIndex() + 1)).GetString()));
        m_fileStartTime = ::GetTickCount();
        break;
    case P::ID_FILE_PROCESSING_DONE:
        // Once stopped, a file that still finishes leaves the counts, bars and estimate as they
        // are.
        if (!m_stopped)
        {
            const int n = engine->GetFileCount(), i = engine->GetCurrentFileIndex();
            // With 10 files and index 3 just done, 10 - 3 - 1 = 6 are left.
            SetText(kCountsText, Format(kTextCounts, n, n - i - 1));
            SetBar(kFilesBar, PercentOf(record->m_nFileIndex + 1, record->m_nFileCount));
            SetBar(kOperationsBar, 100);
            SetBar(kStepBar, 100);
            // Must be set before UpdateEstimate, which reads it. The unsigned difference stays
            // right when the tick counter wraps to 0 between the two readings.
            m_lastFileTime = ::GetTickCount() - m_fileStartTime;
            UpdateEstimate();
        }
        break;
    case P::ID_ENGINE_STARTED:
        m_running = 1;
        ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK);
        break;
    case P::ID_ENGINE_STOPPED:
        // Cleared before Next is pressed below, since OnWizardNext asks whether to stop while this
        // is set.
        m_running = 0;
        SetText(kEstimateText, WizardText(kTextDone));
        ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
        ::SendMessageW(GetSheetWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        break;
    case P::ID_OPERATION_DONE: SetBar(kStepBar, 100); break;
    case P::ID_FINAL_IMAGE_AVAILABLE: ShowFinalPictures(); break;
    default: break;
    }
    return m_stopped ? kAnswerStop : kAnswerGoOn;
}

// Relies on HandleNotification having checked the context and engine. If either picture is
// missing, both views keep what they show.
void CBatchProcessProgress2::ShowFinalPictures()
{
    CBatchEngine* engine = m_context->GetEngine();
    m_resultPicture = engine->GetFinalImage();
    m_sourcePicture = engine->GetSourceImage();
    if (m_resultPicture.IsNull() || m_sourcePicture.IsNull())
        return;
    const long long a = static_cast<long long>(m_resultPicture->GetWidth()) * m_resultPicture->GetHeight();
    const long long b = static_cast<long long>(m_sourcePicture->GetWidth()) * m_sourcePicture->GetHeight();
    int resultFactor = 100, sourceFactor = 100;
    // An 800 x 600 result of a 1600 x 1200 source has a quarter of the pixels, so the result gets
    // 400 and the source 100.
    PreviewFactors(a, b, &resultFactor, &sourceFactor);
    auto show = [](CEditDIBView& view, const RECT& area, const CDIBPtr& picture, int factor) {
        const int fit = FitPercent(area.right - area.left, area.bottom - area.top, picture->GetWidth(),
                                   picture->GetHeight());
        view.ReplaceImage(picture, false);
        view.SetZoomRatio(fit, factor, FALSE);
        ::InvalidateRect(view.m_hWnd, nullptr, TRUE);
    };
    show(*m_sourceView, m_sourceArea, m_sourcePicture, sourceFactor);
    show(*m_resultView, m_resultArea, m_resultPicture, resultFactor);
}

bool CBatchProcessProgress2::AskStop()
{
    const CString text = WizardText(kTextAskStop);
    WCHAR caption[256] = {};
    ::GetWindowTextW(GetSheetWindow(), caption, 256);
    return ::MessageBoxW(m_hWnd, text.GetString(), caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Next during a run means stopping it, so the user is asked first; -1 keeps the wizard on this
// page. After a finished run the question is skipped.
LRESULT CBatchProcessProgress2::OnWizardNext()
{
    if (m_running && !AskStop())
        return -1;
    if (CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr)
        engine->Control(CBatchEngine::kModeStop, NotificationCallback, this);
    m_stopped = 1;
    return CPropertyPage::OnWizardNext();
}

// Unlike Next and Cancel, Back stops the engine without asking. It also posts a change that
// disables the wizard buttons.
LRESULT CBatchProcessProgress2::OnWizardBack()
{
    if (CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr)
        engine->Control(CBatchEngine::kModeStop, NotificationCallback, this);
    m_stopped = 1;
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, 0);
    return CPropertyPage::OnWizardBack();
}

// TRUE lets the wizard close and FALSE keeps it open.
BOOL CBatchProcessProgress2::OnQueryCancel()
{
    if (AskStop())
    {
        // Set before the engine is told to stop, so a notification handled during that call is
        // already answered with kAnswerStop.
        m_stopped = 1;
        if (CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr)
            engine->Control(CBatchEngine::kModeStop, NotificationCallback, this);
        CPropertyPage::OnQueryCancel();
        return TRUE;
    }
    // A user who answers No can still leave if the run was stopped earlier.
    return m_stopped ? TRUE : FALSE;
}

// Leaving the page by any route marks the run as stopped, so late notifications are answered with
// kAnswerStop. The views are given empty pictures, while the page's own picture members keep
// theirs.
BOOL CBatchProcessProgress2::OnKillActive()
{
    m_stopped = 1;
    m_sourceView->ReplaceImage(CDIBPtr(), false);
    m_resultView->ReplaceImage(CDIBPtr(), false);
    return CPropertyPage::OnKillActive();
}

void CBatchProcessProgress2::OnHelp() { ::HtmlHelpW(m_hWnd, kHelpFile, HH_HELP_CONTEXT, kHelpTopic); }
