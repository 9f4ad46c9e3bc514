// The print dialog's workers: the page-building thread, the preview thread
// and the print job's thread. Workers reach the window only by posted
// messages (0x402, 0x403) or, for the job, by sending it the window work
// of its progress window, message boxes and closing (kJobUiMessage).
#include "Products/Lumio/print/PrintDlg.h"

#include "PrintDrawing.h"
#include "PrintText.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Scale.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/print/PrintDialogPages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Keeps slow work away from the window: building pages, making reduced pictures for the preview,
// and printing. RebuildPages ends both dialog workers before it empties the page list, then starts
// a page thread that posts its build number when done. RestartPreview starts a preview thread once
// pagesReady is set, and that thread posts every item it finishes so that just its rectangle is
// repainted. A print job reaches window objects through JobUi, which passes an action to OnJobUi
// on the window's thread and waits for the answer.
constexpr UINT kProgressTitle = 13331;  // the progress window of a print job
constexpr UINT kPageFailedText = 13333; // a page could not be printed
constexpr UINT kJobFailedText = 13357, kJobCaptionText = 13354;

// The job whose progress window the abort procedure asks (one per process).
std::atomic<CPrintDlg*> abortTarget{nullptr};

// A worker of the dialog: started suspended, given its priority, resumed.
HANDLE StartWorker(DWORD (*routine)(void*), void* dialog, int priority)
{
    // Created suspended so that not even the first instructions of the routine run at normal
    // priority.
    HANDLE thread = ::CreateThread(nullptr, 0, routine, dialog, CREATE_SUSPENDED, nullptr);
    if (!thread)
        return nullptr;
    ::SetThreadPriority(thread, priority);
    ::ResumeThread(thread);
    return thread;
}

// The thread registry knows every worker while it runs (when it is there).
struct RegisteredWorker
{
    // RegisterCurrentThread is called only when the registry is there; its answer is kept so that
    // the destructor undoes only a registration that took place.
    RegisteredWorker() : registered(ThreadLib::IsInitialized() && ThreadLib::RegisterCurrentThread()) {}
    ~RegisteredWorker()
    {
        if (registered)
            ThreadLib::UnregisterCurrentThread();
    }
    bool registered;
};

// Stops a worker: its quit flag set, up to 3000 ms for it to end.
BOOL StopWorker(HANDLE& thread, std::atomic<bool>& quitFlag, UINT beep)
{
    // With no thread the quit flag is left as it is, so whoever starts the next worker has to
    // clear it.
    if (!thread)
        return TRUE;
    quitFlag = true;
    // On a timeout the handle and the raised flag both stay: the worker can still see the request,
    // and a later call can wait for it again.
    if (::WaitForSingleObject(thread, CPrintDlg::kWorkerStopWait) != WAIT_OBJECT_0)
    {
        ::MessageBeep(beep);
        return FALSE;
    }
    ::CloseHandle(thread);
    thread = nullptr;
    // Lowered only after the thread has ended; any earlier and the worker could miss the request.
    quitFlag = false;
    return TRUE;
}
} // namespace

// ---- page building -----------------------------------------------------------------------------

BOOL CPrintDlg::StopPageThread() { return StopWorker(pageThread, quit, MB_ICONQUESTION); }

BOOL CPrintDlg::StopPreviewThread() { return StopWorker(previewThread, previewQuit, MB_ICONINFORMATION); }

// Returns TRUE only when a new page thread is running. FALSE can mean that a worker would not
// stop, in which case the old pages are still in place.
BOOL CPrintDlg::RebuildPages(BOOL keepCombo)
{
    if (!initialized || !FormatPagesInitialized())
        return FALSE;
    // A worker that outlasts its wait may still be reading the page list, so nothing is changed
    // until both have ended.
    if (!StopPageThread() || !StopPreviewThread() || pageThread)
        return FALSE;
    quit = false;
    // Items of the old pages never paint.
    MSG stale{};
    // These messages carry raw item pointers, which must not be used once the list is emptied. The
    // preview thread has ended by now, so no new ones can join the queue behind this loop.
    while (::PeekMessageW(&stale, GetSafeHwnd(), kPreviewReadyMessage, kPreviewReadyMessage, PM_REMOVE))
    {
    }
    if (format == kFormatFullPage && pageSettingsPage)
        pageSettingsPage->EnableAspectControls(fullPage.nSize == kSizeOwn ? 0 : 1);
    float customFirst = 0.0f, customSecond = 0.0f;
    // The custom size is replaced only when the format page can supply one; otherwise the earlier
    // size stays in force.
    if (format == kFormatFullPage && fullPage.nSize == kSizeCustom && fullPageFormatPage &&
        fullPageFormatPage->GetSelectedSize(customFirst, customSecond))
        SetCustomSize(customFirst, customSecond);
    (void)keepCombo; // the contact-sheet preset combo comes with the contact-sheet page
    if (format == kFormatLayouts)
        SetLayout(layoutList ? layoutList->GetSelectedLayout() : std::nullopt);
    // Lowered before the list is emptied, because OnPreviewReady and RestartPreview use this flag
    // to keep off the pages.
    pagesReady = false;
    pages.RemoveAll();
    pageCount = 0;
    EnablePrintButton(FALSE);
    // Has to be raised before the thread starts, since PageThreadProc copies it on entry and sends
    // it back with its closing message.
    ++pageBuild;
    pageThread = StartWorker(PageThreadProc, this, THREAD_PRIORITY_BELOW_NORMAL);
    return pageThread != nullptr;
}

// The parameter is the dialog itself, not a copy, so the dialog must live until this routine
// returns.
DWORD CPrintDlg::PageThreadProc(void* parameter)
{
    auto* dialog = static_cast<CPrintDlg*>(parameter);
    RegisteredWorker registered;
    const unsigned build = dialog->pageBuild; // set before the thread was started
    dialog->BuildPages();
    if (dialog->pageError && dialog->IsSheetFormat())
    {
        ::MessageBeep(MB_OK);
        ::InvalidateRect(dialog->GetSafeHwnd(), &dialog->previewPage, FALSE);
    }
    ::PostMessageW(dialog->GetSafeHwnd(), kPagesBuiltMessage, WPARAM(build), 0);
    return 0;
}

// ---- the preview -------------------------------------------------------------------------------

void CPrintDlg::RestartPreview(BOOL resetCombo)
{
    // Rendering walks the page list, so no preview starts while pages are being built or while an
    // old preview thread is still running.
    if (!StopPreviewThread() || previewThread || !pagesReady)
        return;
    (void)resetCombo;
    // Needed even after a successful stop: with no thread to stop, StopWorker does not touch the
    // flag.
    previewQuit = false;
    previewThread = StartWorker(PreviewThreadProc, this, THREAD_PRIORITY_LOWEST);
}

DWORD CPrintDlg::PreviewThreadProc(void* parameter)
{
    auto* dialog = static_cast<CPrintDlg*>(parameter);
    RegisteredWorker registered;
    dialog->RenderPreviews();
    // After a stop that timed out the flag is still raised, and OnPreviewReady would ignore the
    // closing message posted next.
    dialog->previewQuit = false;
    ::PostMessageW(dialog->GetSafeHwnd(), kPreviewReadyMessage, 0, 0);
    return 0;
}

// Works through the items of the current page: finds the pixel size each picture needs, makes a
// new bitmap only if the picture has no fitting one, and posts the item. Each picture is locked
// while it is worked on.
void CPrintDlg::RenderPreviews()
{
    const PrintPageStruct* page = GetPageAt(currentPage);
    const int previewWidth = previewPage.right - previewPage.left;
    const int previewHeight = previewPage.bottom - previewPage.top;
    // Besides skipping pointless work, this keeps the divisions by the paper size below from
    // dividing by zero.
    if (!page || previewWidth <= 0 || previewHeight <= 0 || target.paperWidth <= 0 || target.paperHeight <= 0)
        return;
    double gamma = 1.0;
    if (format == kFormatContactSheet && contactSheet.fGamma)
        gamma = contactSheet.gamma;
    else if ((format == kFormatFullPage || format == kFormatLayouts) && fullPage.fGamma)
        gamma = fullPage.gamma;
    const bool ownRect = pictureRect.right > pictureRect.left && pictureRect.bottom > pictureRect.top;
    for (int i = 0; i < page->GetCount(); ++i)
    {
        // Tested once per picture, so a stop may have to wait for one whole decode.
        if (previewQuit)
            return;
        PrintItemStruct* item = page->GetAt(i);
        CPrintImage* picture = item ? item->picture : nullptr;
        if (!picture || !picture->GetPicture())
            continue;
        picture->Lock();
        picture->SetCurrentPage(item->picturePage);
        // The item's size on the preview page, before its crop and turn.
        double w = double(item->width) * previewWidth / target.paperWidth;
        double h = double(item->height) * previewHeight / target.paperHeight;
        // The crop is a share taken from both sides, so the whole picture must be larger than the
        // visible part. With cropX 0.25 and 100 visible pixels, the width becomes 100 / (1 - 0.5)
        // = 200.
        if (item->cropX > kPrintCropEpsilon)
            w = w / (1.0 - 2.0 * item->cropX);
        else if (item->cropY > kPrintCropEpsilon)
            h = h / (1.0 - 2.0 * item->cropY);
        int width = int(std::lround(w)), height = int(std::lround(h));
        // The bitmap is made in the picture's own direction, so the sides of a turned item change
        // places.
        if (item->rotated)
            std::swap(width, height);
        const int pictureWidth = picture->GetWidth(item->picturePage);
        const int pictureHeight = picture->GetHeight(item->picturePage);
        // A picture smaller than needed in both directions is not enlarged here; its own size is
        // taken.
        if (pictureWidth < width && pictureHeight < height)
        {
            width = pictureWidth;
            height = pictureHeight;
        }
        // Only part of the picture is shown, so the whole is made larger to keep that part sharp:
        // 200 pixels for a 1000 wide part of a 4000 wide picture become 800.
        if (ownRect && format != kFormatLayouts)
        {
            width = ::MulDiv(width, picture->GetFullWidth(item->picturePage), pictureRect.right - pictureRect.left);
            height = ::MulDiv(height, picture->GetFullHeight(item->picturePage), pictureRect.bottom - pictureRect.top);
        }
        CDIBPtr& preview = picture->PreviewDIB();
        // One pixel of difference is tolerated, so that rounding does not force a new decode.
        // Pictures in memory keep the preview they have.
        if (!inMemoryPictures && !preview.IsNull() &&
            (std::abs(preview->GetWidth() - width) > 1 || std::abs(preview->GetHeight() - height) > 1))
            picture->DropPreview();
        if (preview.IsNull() && width > 0 && height > 0)
        {
            if (inMemoryPictures)
            {
                CDIBPtr decoded;
                if (picture->GetPageDIB(decoded, item->picturePage))
                    preview = IP_ResizeDIB(decoded, width, height);
            }
            else
            {
                ImageLoadOptions options;
                options.maxWidth = width;
                options.maxHeight = height;
                options.bitsPerPixel = 24;
                options.gamma = gamma;
                options.alphaMatte = RGB(255, 255, 255); // as on paper
                CDIBPtr decoded;
                // The loader is given the size as a maximum, so the result can differ from it and
                // is resized only then. If loading fails the preview stays null, yet the item is
                // still posted.
                if (picture->Load(options) && picture->GetPageDIB(decoded, item->picturePage))
                    preview = decoded->GetWidth() == width && decoded->GetHeight() == height
                                  ? decoded
                                  : IP_ResizeDIB(decoded, width, height);
                decoded = CDIBPtr();
                picture->Unload(0);
            }
        }
        picture->Unlock();
        ::PostMessageW(GetSafeHwnd(), kPreviewReadyMessage, 0, reinterpret_cast<LPARAM>(item));
    }
}

// A null item marks the end of a preview thread. The wait is 0 ms, so the window does not block; a
// thread that has posted but not yet returned keeps its handle until StopPreviewThread closes it.
void CPrintDlg::OnPreviewReady(PrintItemStruct* item)
{
    // The last word of a preview thread that has ended: its handle goes.
    if (!item && previewThread && ::WaitForSingleObject(previewThread, 0) == WAIT_OBJECT_0)
    {
        ::CloseHandle(previewThread);
        previewThread = nullptr;
    }
    if (!pagesReady || previewQuit)
        return;
    const int pw = previewPage.right - previewPage.left, ph = previewPage.bottom - previewPage.top;
    if (!item || target.paperWidth <= 0 || target.paperHeight <= 0)
    {
        ::InvalidateRect(GetSafeHwnd(), &previewPage, FALSE);
        return;
    }
    // Right and bottom are exclusive, and the extra pixel covers rounding. With paper 2100 wide
    // and a preview of 300, an item at 100 that is 1000 wide gives left 14 and right 157 + 1.
    RECT r{previewPage.left + ::MulDiv(item->x, pw, target.paperWidth),
           previewPage.top + ::MulDiv(item->y, ph, target.paperHeight),
           previewPage.left + ::MulDiv(item->x + item->width, pw, target.paperWidth) + 1,
           previewPage.top + ::MulDiv(item->y + item->height, ph, target.paperHeight) + 1};
    ::InvalidateRect(GetSafeHwnd(), &r, FALSE);
}

// Previews were made for the old window size, so they are dropped and made again. RestartPreview
// stops the thread once more, which gives a slow one a second wait.
void CPrintDlg::OnExitSizeMove()
{
    StopPreviewThread();
    if (!inMemoryPictures)
        for (int i = 0; i < pictures.GetCount(); ++i)
            if (CPrintImage* picture = pictures.GetAt(i))
            {
                picture->Lock();
                picture->DropPreview();
                picture->Unlock();
            }
    RestartPreview(format == kFormatContactSheet);
}

// ---- the print job -----------------------------------------------------------------------------

void CPrintDlg::StartPrintJob()
{
    if (format == kFormatContactSheetFiles)
    {
        WriteContactSheetFiles();
        return;
    }
    // Without a live owner window, or when the thread cannot be created, the job runs right here
    // and this call returns only after it.
    if (request.owner && ::IsWindow(request.owner))
    {
        // StartWorker is not used because the handle must be stored in jobThread before the thread
        // runs.
        jobThread = ::CreateThread(nullptr, 0, PrintJobThreadProc, this, CREATE_SUSPENDED, nullptr);
        if (jobThread)
        {
            ::SetThreadPriority(jobThread, THREAD_PRIORITY_BELOW_NORMAL);
            ::ResumeThread(jobThread);
            return;
        }
    }
    RunPrintJob();
}

// The end is posted, not sent: OnJobUi answers it by waiting for this thread, so a sent message
// would leave the two waiting for each other.
DWORD CPrintDlg::PrintJobThreadProc(void* parameter)
{
    auto* dialog = static_cast<CPrintDlg*>(parameter);
    if (!dialog)
        return 0;
    RegisteredWorker registered;
    switch (dialog->format)
    {
    case kFormatFullPage: dialog->RunFullPageJob(); break;
    case kFormatContactSheet: dialog->RunContactSheetJob(); break;
    case kFormatLayouts: dialog->RunLayoutJob(); break;
    default: return 0;
    }
    // The handle goes on the window's thread, which waits for the thread's end there.
    ::PostMessageW(dialog->GetSafeHwnd(), kJobUiMessage, kJobThreadEnded, 0);
    return 0;
}

// SendMessageW blocks the caller until the action is done, so `argument` may point at the caller's
// locals. Without a window the action runs on the calling thread.
LRESULT CPrintDlg::JobUi(int action, LPARAM argument)
{
    HWND self = GetSafeHwnd();
    if (!self)
        return OnJobUi(action, argument);
    return ::SendMessageW(self, kJobUiMessage, WPARAM(action), argument);
}

LRESULT CPrintDlg::OnJobUi(int action, LPARAM argument)
{
    const std::u16string caption = request.title + u" - " + LoadPrintText(resources, kJobCaptionText);
    switch (action)
    {
    case kJobBeginProgress:
        // `progress` stays null when no dialog is shown, which is why the other actions test it
        // first.
        if ((request.showDialog != 0) && GetSafeHwnd())
        {
            progress = CProgressWindow::Create(resources, GetSafeHwnd(), /*showDelay=*/0, /*reserved=*/0,
                                               /*detail=*/FALSE, /*large=*/FALSE, /*minimizeBox=*/FALSE);
            progress->SetTitleId(kProgressTitle);
        }
        abortTarget = this;
        return 1;
    case kJobHasProgress: return progress ? 1 : 0;
    case kJobCancelled: return progress && progress->cancelled_ ? 1 : 0;
    case kJobPump: return progress ? progress->PumpMessages() : 1;
    case kJobProgressPage:
        if (progress)
        {
            // The total is held at 1 or more, so an empty page list does not give a total of zero.
            progress->SetPos(int(argument), std::max(pageCount, 1));
            progress->SetText(win32::Format(u"%d / %d", int(argument), pageCount).c_str());
        }
        return 1;
    case kJobReportPage:
        if (progress)
        {
            progress->Hide();
            // After a cancel the window is hidden without an error message, since the user asked
            // for the job to stop.
            if (!progress->cancelled_)
                ShowErrorWithResource(resources, GetSafeHwnd(), kPageFailedText);
        }
        return 1;
    case kJobCloseProgress:
        if (progress)
            progress->Close();
        progress.reset();
        // From here on AbortProc finds no dialog and simply answers TRUE.
        abortTarget = nullptr;
        return 1;
    case kJobFailedToStart:
        if (argument)
            ::MessageBoxW(GetSafeHwnd(), LoadPrintText(resources, kJobFailedText).c_str(), caption.c_str(),
                          MB_OK | MB_ICONERROR);
        // The pages are built again for another try: on the page thread when there is a working
        // window, otherwise before this action returns.
        if (GetSafeHwnd() && initialized)
            RebuildPages(FALSE);
        else
            BuildPages();
        if (GetSafeHwnd() && (request.showDialog != 0))
            ShowWindow(SW_SHOW);
        return 1;
    case kJobCollectFormats:
        if (fullPageFormatPage)
            fullPageFormatPage->SaveCustomFormats();
        return 1;
    case kJobSaveSheetPresets:
        if (contactSheetFormatPage)
            return contactSheetFormatPage->Detail().SavePresets();
        return 0;
    case kJobDone:
        NoteFrameJournal(win32::Format(u"print job ended %d %s", int(argument), outputFile.c_str()));
        if (GetSafeHwnd())
            EndDialog(IDOK);
        return 1;
    case kJobAsk:
    {
        const auto* question = reinterpret_cast<const JobQuestion*>(argument);
        return ::MessageBoxW(GetSafeHwnd(), question->text.c_str(), question->caption.c_str(),
                             question->type);
    }
    case kJobPictureProgress:
        if (progress)
        {
            const auto* step = reinterpret_cast<const PictureProgress*>(argument);
            // An empty text or a negative position leaves that part of the progress window as it
            // is.
            if (!step->text.empty())
                progress->SetText(step->text.c_str());
            if (step->position >= 0)
                progress->SetPos(step->position, 1);
        }
        return progress ? 1 : 0;
    case kJobCancelProgress:
        if (progress)
            progress->Cancel();
        return 1;
    case kJobHideProgress:
        if (progress)
            progress->Hide();
        return 1;
    case kJobThreadEnded:
        // The thread posts this message as its last act apart from unregistering itself, so the
        // endless wait is short.
        if (jobThread)
        {
            ::WaitForSingleObject(jobThread, INFINITE);
            ::CloseHandle(jobThread);
            jobThread = nullptr;
        }
        return 1;
    default: return 0;
    }
}

// GDI passes no pointer of ours to an abort procedure, so the dialog comes from abortTarget. A
// nonzero answer lets printing go on.
BOOL CPrintDlg::AbortProc(HDC, int)
{
    CPrintDlg* dialog = abortTarget;
    return dialog ? BOOL(dialog->JobUi(kJobPump)) : TRUE;
}

// Also false when there is no progress window, since then nobody can cancel.
bool CPrintDlg::JobCancelled() { return JobUi(kJobCancelled) != 0; }

int CPrintDlg::AskFromJob(const std::u16string& text, const std::u16string& caption, UINT type)
{
    JobQuestion question{text, caption, type};
    return int(JobUi(kJobAsk, reinterpret_cast<LPARAM>(&question)));
}

// False tells the caller that there was no progress window and nothing was reported. True is
// returned even if the user had cancelled and no message appeared.
bool CPrintDlg::ReportPageFailure()
{
    if (!JobUi(kJobHasProgress))
        return false;
    JobUi(kJobReportPage);
    return true;
}
