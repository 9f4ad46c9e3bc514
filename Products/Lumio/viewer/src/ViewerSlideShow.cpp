// The viewer's own slide show: timer kFlipTimer on the viewer's window, the
// flip, the start and stop, and the manual steps while it runs.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Platform/win32/Time.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Platform/windows/Window.h"

#include <algorithm>

CViewerFrame::SlideShowSettings CViewerFrame::ReadSlideShowSettings() const
{
    SlideShowSettings s;
    if (COptions* options = viewer.GetOptions())
    {
        auto v = options->GetViewerOptions().Lock();
        s.delay = UINT(std::max<int32_t>(v->ssFlipDelay, 1));
        s.wrap = v->ssWrap != 0;
        s.mode = std::clamp(int(v->ssSequenceMode), kSequenceForward, kSequenceRandom);
        s.autoFlipReady = v->autoFlipReady != 0;
        s.autoStart = v->ssAuto;
    }
    return s;
}

void CViewerFrame::ArmFlipTimer()
{
    if (slideShowRunning)
        SetTimer(viewer.GetSafeHwnd(), kFlipTimer, ReadSlideShowSettings().delay, nullptr);
}

void CViewerFrame::StartSlideShow()
{
    // A list emptied meanwhile (a watched folder cleared) has no order to follow.
    const int count = entries.GetCount();
    if (count == 0 || current < 0 || current >= count)
        return;
    const SlideShowSettings s = ReadSlideShowSettings();
    if (!randomOrder.Exists() || int(randomOrder.Permutation().size()) != count ||
        (s.mode == kSequenceRandom && randomOrder.StepOf(current) >= count - 1))
        randomOrder.Build(count, current, unsigned(GetTickCount()));
    if (!SetTimer(viewer.GetSafeHwnd(), kFlipTimer, s.delay, nullptr))
        return;
    sequenceKind = s.mode;
    slideShowRunning = true;
    slideShowPaused = false;
    flipWaiting = false;
    StartReadAhead();
    GetCursorPos(&lastCursorPos);
    PlaySlideShowAudio();
}

void CViewerFrame::StopSlideShow()
{
    KillTimer(viewer.GetSafeHwnd(), kFlipTimer);
    slideShowRunning = false;
    flipWaiting = false;
}

void CViewerFrame::ToggleSlideShow()
{
    if (slideShowRunning)
    {
        StopSlideShow();
        return;
    }
    // A single picture of several pages is paged through; one of a page is not shown again.
    Image* shown = cache.GetCurrent();
    if (entries.GetCount() <= 1 && !(shown && HasDocumentPages(shown)))
        return;
    StartSlideShow();
}

void CViewerFrame::Flip()
{
    Image* shown = cache.GetCurrent();
    // Paused, or the picture on show still decoding: the timer stays armed.
    if (slideShowPaused || !shown || !PageDecoded(shown) || (picture && picture->IsDecoding()))
        return;
    const SlideShowSettings s = ReadSlideShowSettings();
    const HWND frame = viewer.GetSafeHwnd();
    Image* ahead = cache.GetAhead();
    if (s.autoFlipReady && ahead && ahead != shown && (loader.GetLoadingImage() == ahead || ahead->IsDecoding()))
    {
        // Shown the moment the loader reports it complete.
        flipWaiting = true;
            KillTimer(frame, kFlipTimer);
        return;
    }
    KillTimer(frame, kFlipTimer);
    flipWaiting = false;
    sequenceKind = s.mode;
    int page = 0, pages = 0;
    {
        const ImageView::ImageLock held(picture);
        page = shown->GetCurrentPage();
        pages = shown->GetPageCount();
    }
    const bool documentPages = HasDocumentPages(shown);
    if (documentPages && page + 1 < pages)
        ShowPage(page + 1);
    else if (entries.GetCount() == 1 && documentPages)
        ShowPage(0);
    else
    {
        const int target = NavigateIndex(viewer::Direction(sequenceKind), s.wrap);
        // The end of the sequence without wrapping ends the show.
        if (target == current || !ShowItem(target))
        {
            StopSlideShow();
            return;
        }
        PlaySlideShowAudio();
    }
    if (slideShowRunning && !IsWindow(frame))
        return;
    ArmFlipTimer();
}

void CViewerFrame::StepSlideShow(bool forward)
{
    const SlideShowSettings s = ReadSlideShowSettings();
    const int count = entries.GetCount();
    if (count == 0 || current < 0)
        return;
    if (s.mode == kSequenceRandom && !s.wrap)
    {
        // No step past either end of the random order.
        if (!randomOrder.Exists() || int(randomOrder.Permutation().size()) != count)
            return;
        const int step = randomOrder.StepOf(current);
        if (forward ? step >= count - 1 : step <= 0)
            return;
    }
    if (slideShowRunning)
        KillTimer(viewer.GetSafeHwnd(), kFlipTimer);
    flipWaiting = false;
    if (forward)
        sequenceKind = s.mode;
    else
        sequenceKind = s.mode == kSequenceForward   ? kSequenceReverse
                       : s.mode == kSequenceReverse ? kSequenceForward
                                                    : kSequenceRandomBackward;
    if (ShowItem(NavigateIndex(viewer::Direction(sequenceKind), s.wrap)))
        PlaySlideShowAudio();
    ArmFlipTimer();
}
