// The Direct3D presenter's playback: when slides change, navigation, pause
// and resume, the media beside the pictures and the end of the show.
#include "Products/Lumio/slideshow/player/D3DSlideShow.h"

#include "AnimationSupport.h"

#include "Products/Lumio/slideshow/player/ControlWindow.h"
#include "Products/Lumio/slideshow/player/ModeTransitions.h"

#include "Common/foundation/PathUtil.h"
#include "Platform/media/FilterGraph.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/TimerQueue.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/PowerEvents.h"

#include <algorithm>
#include <cmath>

#ifndef SC_SCREENSAVE
#define SC_SCREENSAVE 0xF140
#endif

namespace
{
constexpr UINT kCursorDelayMs = 1000;
// A slide at position 4 maps to 4 * 3000 = 12000 ms into the media; SeekMusicToSlide does the
// conversion.
constexpr LONGLONG kMusicStepMs = 3000; // the music position of a slide in modes 2 and 3

// Filters the directory scan in SetMusicFolder: a name counts as music as soon as one of the three
// extensions matches.
bool IsMusicFile(const std::u16string& name)
{
    for (const char16_t* extension : {u".mp3", u".wav", u".wma"})
        if (HasExtension(name.c_str(), extension))
            return true;
    return false;
}
} // namespace

// ---- timers ----------------------------------------------------------------------------------------------

unsigned CD3DSlideShow::LimitedTime(double ms) const
{
    const double most = static_cast<double>(m_maximumTimerTime);
    return static_cast<unsigned>(std::clamp(ms, static_cast<double>(m_minimumTimerTime), std::max(most, 1.0)));
}

// Replaces whatever timer the handle held with a new one-shot timer (period 0). The handle stays
// set after the timer has fired, until DeleteTimers or another ArmTimer takes it, so the "armed"
// queries below tell whether a handle is held, not whether the timer is still to fire.
void CD3DSlideShow::ArmTimer(HANDLE& timer, WAITORTIMERCALLBACK callback, double ms)
{
    std::lock_guard lock(m_timerLock);
    // Tested under the lock: navigation, Stop and Pause set m_timersBlocked before they call
    // DeleteTimers, so a callback still running at that moment cannot slip in a new timer behind
    // them.
    if (m_timersBlocked || m_closing || !m_timerQueue)
        return;
    if (timer)
    {
        // With a null completion event the delete does not wait for a running callback, so a
        // callback may re-arm its own timer through here while the timer lock is held.
        DeleteTimerQueueTimer(m_timerQueue, timer, nullptr);
        timer = nullptr;
    }
    if (!CreateTimerQueueTimer(&timer, m_timerQueue, callback, this, LimitedTime(ms), 0, WT_EXECUTEDEFAULT))
        timer = nullptr;
}

// Callers must not hold a lock that a callback needs. The display callback takes m_renderLock in
// BeginTransitionPhase, and the blocking delete below waits for that callback, so calling this
// with the render lock held on another thread could deadlock.
void CD3DSlideShow::DeleteTimers(TimerSet which)
{
    // The handles are taken under the timer lock and deleted outside it: a
    // running callback takes that lock to re-arm, and the delete waits for it.
    // All three run on the queue's one thread, so a callback deleting the
    // others never waits for a callback, and its own handle goes without a wait.
    std::vector<HANDLE> taken;
    {
        std::lock_guard lock(m_timerLock);
        for (HANDLE* timer : {&m_transitionTimer, &m_displayTimer, &m_renderTimer})
        {
            // The smaller set leaves the render timer running, so drawing goes on while the show
            // moves between its display and transition phases.
            if (which == kDisplayAndTransition && timer == &m_renderTimer)
                continue;
            if (*timer)
            {
                taken.push_back(*timer);
                *timer = nullptr;
            }
        }
    }
    for (HANDLE timer : taken)
        DeleteTimerQueueTimer(m_timerQueue, timer, INVALID_HANDLE_VALUE);
}

bool CD3DSlideShow::DisplayTimerArmed()
{
    std::lock_guard lock(m_timerLock);
    return m_displayTimer != nullptr;
}

bool CD3DSlideShow::TransitionTimerArmed()
{
    std::lock_guard lock(m_timerLock);
    return m_transitionTimer != nullptr;
}

bool CD3DSlideShow::RenderTimerArmed()
{
    std::lock_guard lock(m_timerLock);
    return m_renderTimer != nullptr;
}

// Runs on the timer thread and begins the change there directly; this is why BeginTransitionPhase
// guards the phase times with a lock and has ArmEndFadeTimer check which thread it is on.
void CD3DSlideShow::OnDisplayTimer(PVOID self, BOOLEAN)
{
    auto* show = static_cast<CD3DSlideShow*>(self);
    if (show->m_closing)
        return;
    show->BeginTransitionPhase();
}

// Only posts a message. The end of a change touches media graphs, the control window and window
// timers, so OnTransitionEnd runs on the window's thread.
void CD3DSlideShow::OnTransitionTimer(PVOID self, BOOLEAN)
{
    auto* show = static_cast<CD3DSlideShow*>(self);
    if (!show->m_closing)
        ::PostMessageW(show->m_hWnd, kMessageTransitionEnd, 0, 0);
}

void CD3DSlideShow::ArmEndFadeTimer(unsigned ms)
{
    // Window timers belong to the window's thread: the timer thread asks for it.
    if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
        ::SetTimer(m_hWnd, kTimerEndFade, ms, nullptr);
    else
        ::PostMessageW(m_hWnd, kMessageArmEndFade, ms, 0);
}

// ---- the play order --------------------------------------------------------------------------------------

void CD3DSlideShow::Shuffle()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    win32::Srand(static_cast<unsigned>(now.QuadPart));
    std::vector<unsigned> copy = m_playOrder;
    m_playOrder.clear();
    while (!copy.empty())
    {
        const size_t at = static_cast<size_t>(win32::Rand()) % copy.size();
        m_playOrder.push_back(copy[at]);
        copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// Reverse rebuilds the order from the slide count, so four slides give 3, 2, 1, 0. Random
// reshuffles what m_playOrder already holds, and forward leaves it untouched, so the order must
// have been filled before this is called.
void CD3DSlideShow::BuildPlayOrder()
{
    std::lock_guard lock(m_orderLock);
    const unsigned n = static_cast<unsigned>(m_slides.size());
    if (m_direction == kPlayReverse)
    {
        m_playOrder.clear();
        for (unsigned i = 0; i < n; ++i)
            m_playOrder.push_back(n - 1 - i);
    }
    else if (m_direction == kPlayRandom)
        Shuffle();
}

// Sorting brings back forward order because the entries are slide indices. The position and the
// slides already chosen as current and next are left alone, so the new order shows from the next
// move on.
void CD3DSlideShow::SetRandom(int random)
{
    std::lock_guard lock(m_orderLock);
    if (random)
    {
        m_direction = kPlayRandom;
        Shuffle();
    }
    else
    {
        m_direction = kPlayForward;
        std::sort(m_playOrder.begin(), m_playOrder.end());
    }
}

// ---- starting ------------------------------------------------------------------------------------------------

int CD3DSlideShow::Start()
{
    if (m_closing)
        return 0;
    m_nextPosition = -1;
    m_currentSlide = m_nextSlide = 0;
    m_musicFinished = m_endReached = m_endPending = 0;
    m_displayPhase = 1;
    m_transitionPhase = 0;
    BuildPlayOrder();
    if (m_slides.size() < 2)
    {
        Close();
        return 0;
    }
    {
        std::lock_guard lock(m_orderLock);
        m_position = 0;
        m_currentSlide = SlideAt(0);
        m_nextPosition = 1;
        m_nextSlide = SlideAt(1);
    }
    {
        std::lock_guard lock(m_renderLock);
        m_transition.reset();
    }
    m_pictureCounter = 1;
    m_newCollageParameters = 1;
    ReloadCache();
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (m_playAnnotations && slide)
    {
        const std::u16string annotation = slide->GetAudioFile();
        // On a restart through Stop(1), m_playing is 0 here, so the annotation is opened but not
        // run; the Play(1) that follows runs it.
        if (OpenGraphA(annotation, false) && m_playing)
        {
            if (annotation.size() > 1)
                PauseMusic();
            m_graphA->Run();
        }
    }
    // A missing slide is treated as a picture, which keeps the timer-driven path in use instead of
    // waiting for a video that cannot finish.
    m_currentIsPicture = slide ? slide->IsPicture() : 1;
    // A video as first slide is opened and held paused; Play(1) later runs its graph instead of
    // arming a display timer.
    if (!m_currentIsPicture && slide && OpenGraphA(slide->GetPath(), true))
        m_graphA->Pause();
    BuildDisplay(0);
    m_displayStart = m_displayPaused = Now();
    m_displayElapsed = m_transitionElapsed = 0;
    m_started = 1;
    return 1;
}

// Called once, from the first WM_SHOWWINDOW. Start has to come before the playing calls because
// they work on the current slide and graph that it sets up.
void CD3DSlideShow::OnShown()
{
    if (!Start())
    {
        Close();
        return;
    }
    ::SetTimer(m_hWnd, kTimerHideCursor, kCursorDelayMs, nullptr);
    if (m_childPreview)
    {
        Play(1);
        return;
    }
    // The music is only opened here. Play(1) runs it, so sound and slide timing begin together.
    if (!m_manualAdvance && HasMusic())
        OpenMusic(m_musicPath);
    if (m_control && m_control->m_hWnd)
    {
        // Above the top-most show it belongs to.
        ::SetWindowPos(m_control->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (m_control)
        m_control->ShowPlaying();
    else
        Play(1);
    RefreshControls();
}

void CD3DSlideShow::RefreshControls()
{
    if (!m_control || !m_control->m_hWnd)
        return;
    // Positions count from 0, the counter from 1: the first slide of ten shows as 1 of 10.
    m_control->SetCounter(m_position + 1, static_cast<int>(m_slides.size()));
    m_control->SyncFromShow();
}

// ---- the two phases ----------------------------------------------------------------------------------------

void CD3DSlideShow::BeginTransitionPhase()
{
    // Done before the render lock is taken, because the delete may wait for a display callback
    // that wants that same lock.
    DeleteTimers(kDisplayAndTransition);
    // The phase times are the render lock's: the window thread reads them
    // after the display timer's callback wrote them.
    std::lock_guard times(m_renderLock);
    m_displayStart = m_displayPaused = m_displayElapsed = 0;
    m_transitionStart = m_transitionPaused = Now();
    m_transitionElapsed = 0;
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    const double time = slide ? slide->GetTransitionTime() : 0;
    // With m_endFade set this change is the closing one: a window timer leads to OnEndFadeTimer
    // and so to Close, in place of the transition timer that would bring in another slide.
    if (m_endFade)
        ArmEndFadeTimer(LimitedTime(time));
    else if (!m_timersBlocked)
        ArmTimer(m_transitionTimer, &CD3DSlideShow::OnTransitionTimer, time);
    {
        // The lock is already held through `times`, so m_renderLock must be a recursive mutex; a
        // plain one would hang here.
        std::lock_guard lock(m_renderLock);
        m_transition.reset();
        // A counter of 4 means that the end of this change will wrap the collage back to picture
        // 1, so a new layout is asked for now.
        if (m_displayModeInUse == kDisplayCollage && m_pictureCounter > 3)
            m_newCollageParameters = 1;
        m_transitionPhase = 1;
        m_displayPhase = 0;
        BeginTransition();
    }
}

// Finishes a change and starts the display phase of the new slide. The order of steps matters:
// group audio is judged on the outgoing slide, EndTransition then moves the positions on, and only
// after that are the new slide's timer, media and controls set up.
void CD3DSlideShow::OnTransitionEnd()
{
    if (m_closing)
        return;
    DeleteTimers(kDisplayAndTransition);
    {
        std::lock_guard times(m_renderLock);
        m_transitionStart = m_transitionPaused = m_displayElapsed = 0;
    }
    // Must come before EndTransition, while m_currentSlide is still the slide being left.
    StopGroupAudioLeaving(false);
    if (m_endReached)
        return;
    // Read before EndTransition, where this slide becomes the current one and m_nextSlide moves on
    // to the slide after it.
    CD3DSlideShowItem* coming = Slide(m_nextSlide);
    const double delay = coming ? coming->GetDelay() : 0;
    if (m_playing)
    {
        {
            std::lock_guard times(m_renderLock);
            m_displayStart = m_displayPaused = Now();
        }
        if (HasMusic())
        {
            // OnEndReached sets this flag when the show wraps, so the music starts again as the
            // first slide comes in, not while the last one is still on display.
            if (m_restartMusic)
            {
                m_restartMusic = 0;
                StopAndRewindMusic();
            }
            // Music that a video or annotation had paused resumes here. StartSlideMedia below
            // pauses it again if the new slide brings its own sound.
            RunMusic();
        }
    }
    EndTransition();
    // The display timer is armed once the order has moved on, so its
    // callback sees the new positions.
    if (m_playing && !m_timersBlocked)
        ArmTimer(m_displayTimer, &CD3DSlideShow::OnDisplayTimer, delay);
    StartSlideMedia();
    if (!m_endReached)
        RenderFrame();
    RefreshControls();
    StartAudioGroup();
    // Navigation while paused lets its change run, and the show falls back to paused once the
    // change is over.
    if (m_playState == kStatePaused)
    {
        // Pause adds the time since m_displayStart to the elapsed time. BeginTransitionPhase left
        // that start at 0 and it is not set above when not playing, so without this line the whole
        // clock value would be counted as time already displayed.
        m_displayStart = m_displayPaused = Now();
        Pause(1);
    }
}

// Steps the show by one place. With three slides, position 1 and next position 2: the position
// becomes 2, the next position 3, which reaches the size of the order, so OnEndReached decides how
// to go on while the last slide is on display.
void CD3DSlideShow::EndTransition()
{
    // The change is over: the slide that was coming in is the current one.
    {
        std::lock_guard lock(m_renderLock);
        // The final rectangle must be read before the reset destroys the transition that holds it.
        if (auto* transition = dynamic_cast<CFadePanAndZoomTransition*>(m_transition.get()))
        {
            float rect[4];
            transition->GetCurrentRect(rect);
            m_panZoomStart = {rect[0], rect[1], rect[2], rect[3]};
        }
        m_transition.reset();
        switch (m_displayModeInUse)
        {
        case kDisplayTwoPictures: m_pictureCounter = 2; break;
        // Fills up to four pictures and stays there: 1, 2, 3, 4, 4. The collage below starts over
        // instead: 1, 2, 3, 4, 1.
        case kDisplayFourPictures: m_pictureCounter = std::min(m_pictureCounter + 1, 4); break;
        case kDisplayCollage:
            if (++m_pictureCounter > 4)
            {
                m_pictureCounter = 1;
                m_trimCacheForCollage = 1;
            }
            break;
        default: break;
        }
    }
    BuildDisplay(1);
    m_displayPhase = 1;
    m_transitionPhase = 0;
    {
        std::lock_guard lock(m_orderLock);
        m_position = m_nextPosition;
        m_currentSlide = m_nextSlide.load();
        ++m_nextPosition;
        if (m_nextPosition >= static_cast<int>(m_playOrder.size()))
            OnEndReached();
        else
            m_nextSlide = SlideAt(m_nextPosition);
    }
    // While the end stands there is no further slide to load. When OnEndReached wrapped and
    // cleared the flag, the first slide is loaded here like any other.
    if (!m_endReached)
        PreloadNext(m_nextSlide);
}

void CD3DSlideShow::EndTransitionAtOnce()
{
    // A cut: the change ends before any frame of it is drawn.
    m_transitionPhase = 1;
    OnTransitionEnd();
}

// Restarts the frame time from the present moment, so that time spent paused or navigating is not
// taken for one long frame.
void CD3DSlideShow::ResetFrameClock()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_lastFrame = now.QuadPart;
}

// Chooses between going round and closing. m_endReached makes OnTransitionEnd stop short;
// m_endFade turns the next change into the closing one, so the last slide still gets its full
// display time. EndTransition calls this with m_orderLock held, which covers the positions changed
// in wrap.
void CD3DSlideShow::OnEndReached()
{
    m_endReached = 1;
    m_endPending = 1;
    auto wrap = [this] {
        m_nextPosition = 0;
        m_nextSlide = SlideAt(0);
    };
    // With manual advance the show does not end by itself here: it goes on from the first slide.
    if (m_manualAdvance)
    {
        m_endReached = 0;
        wrap();
    }
    else if (HasMusic() && m_musicFinished)
    {
        if (m_repeat)
        {
            wrap();
            m_endReached = m_endPending = 0;
            m_restartMusic = 1;
        }
        else if (m_playing)
            m_endFade = 1;
    }
    else if (HasMusic())
    {
        switch (m_musicMode)
        {
        // m_endPending stays set although the show goes round. When the music completes,
        // OnGraphEvent sees from it that the slides have all been shown once, and then restarts or
        // fades out.
        case kMusicLoopShow:
            m_endReached = 0;
            wrap();
            break;
        case kMusicFolder:
            if (m_repeat)
            {
                wrap();
                m_endReached = m_endPending = 0;
            }
            else if (m_playing)
                m_endFade = 1;
            break;
        case kMusicUntilSlides: m_endFade = 1; break;
        case kMusicUntilMusic:
            if (!m_repeat)
                m_endFade = 1;
            break;
        default: break;
        }
    }
    else if (m_repeat)
    {
        wrap();
        m_endReached = 0;
    }
    else
    {
        // The fade is asked for only while playing; the wrap gives the closing change the first
        // slide as its target.
        if (m_playing)
            m_endFade = 1;
        wrap();
    }
}

// Window timers repeat, so the timer is stopped first. A repeating show stays open even if the
// timer was armed.
void CD3DSlideShow::OnEndFadeTimer()
{
    ::KillTimer(m_hWnd, kTimerEndFade);
    if (m_playAnnotations && !m_manualAdvance)
        m_graphA.reset();
    if (!m_repeat)
        Close();
}

// ---- navigation ----------------------------------------------------------------------------------------------

int CD3DSlideShow::Next()
{
    if (m_closing)
        return 0;
    // The block covers the delete, so a running callback cannot re-arm. It is lifted again
    // straight away, even when paused, because the change started below needs its own timer.
    m_timersBlocked = 1;
    DeleteTimers(kAllTimers);
    m_timersBlocked = 0;
    ::KillTimer(m_hWnd, kTimerEndFade);
    StopVideo();
    StopGroupAudioLeaving(false);
    m_endReached = 0;
    const bool interrupting = m_transitionPhase != 0;
    // The order lock is taken first and the render lock inside it; Previous and GoTo nest them the
    // same way. Taking them the other way round elsewhere could deadlock.
    std::unique_lock order(m_orderLock);
    if (interrupting)
    {
        {
            std::lock_guard lock(m_renderLock);
            m_transition.reset();
        }
        m_transitionPhase = 0;
        m_displayPhase = 1;
        m_position = m_nextPosition;
    }
    const int n = static_cast<int>(m_playOrder.size());
    m_currentSlide = SlideAt(m_position);
    // After the last slide the target is the first one: with five slides, position 4 gives 0.
    int next = m_position + 1 >= n ? 0 : m_position + 1;
    if (next == 0 && !m_repeat && !m_endFade)
        m_endFade = 1; // moving on from the last slide ends the show
    m_nextSlide = SlideAt(next);
    // Both fields hold the target before the change has run. EndTransition copies the next
    // position into the position, so the result is the same, and the counter shows the target at
    // once.
    m_position = m_nextPosition = next;
    order.unlock();
    RefreshControls();
    // Uninterrupted, the cache is replaced for both slides. After an interruption the current
    // slide was already the change's target, so only the picture counter steps and the new next
    // slide is loaded.
    if (!interrupting)
    {
        ReplaceNext(m_nextSlide);
        if (!m_endFade)
            ReplaceCurrent(m_currentSlide);
    }
    else
    {
        EndTransitionCounter();
        PreloadNext(m_nextSlide);
    }
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    m_currentIsPicture = slide ? slide->IsPicture() : 1;
    ResetFrameClock();
    RenderFrame();
    // A transition of -1 is a plain cut, which skips the transition phase; it applies only when
    // one picture is shown at a time.
    if (m_displayMode != kDisplayOnePicture || (slide && slide->CurrentTransition() != -1))
        BeginTransitionPhase();
    else
        EndTransitionAtOnce();
    if (m_musicMode == kMusicUntilSlides || m_musicMode == kMusicUntilMusic)
    {
        SeekMusicToSlide();
        m_endFade = 0;
    }
    ArmRenderTimer();
    return 1;
}

// The mirror of Next: an interrupted change also makes its target current first. It then goes back
// by the number of pictures on display.
int CD3DSlideShow::Previous()
{
    if (m_closing)
        return 0;
    m_timersBlocked = 1;
    DeleteTimers(kAllTimers);
    m_timersBlocked = 0;
    ::KillTimer(m_hWnd, kTimerEndFade);
    StopVideo();
    // Going backwards, a group is left at its head instead of its tail. This has to run before
    // m_currentSlide changes.
    StopGroupAudioLeaving(true);
    m_endReached = 0;
    const bool interrupting = m_transitionPhase != 0;
    std::unique_lock order(m_orderLock);
    if (interrupting)
    {
        {
            std::lock_guard lock(m_renderLock);
            m_transition.reset();
        }
        m_transitionPhase = 0;
        m_displayPhase = 1;
        m_position = m_nextPosition; // the transition's target becomes current, no reload
    }
    const int n = static_cast<int>(m_playOrder.size());
    m_currentSlide = SlideAt(m_position);
    // With four pictures on display at position 6 the target is 2. Below 0, a repeating show
    // wraps: position 0, one picture and five slides give -1 + 5 = 4. Without repeat it stops at
    // the first slide.
    int next = m_position - m_pictureCounter;
    if (next < 0)
        next = m_repeat ? std::min(next + n, n - 1) : 0;
    m_nextSlide = SlideAt(next);
    m_position = m_nextPosition = next;
    order.unlock();
    RefreshControls();
    if (!interrupting)
    {
        ReplaceNext(m_nextSlide);
        if (!m_endFade)
            ReplaceCurrent(m_currentSlide);
    }
    else
    {
        EndTransitionCounter();
        PreloadNext(m_nextSlide);
    }
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    m_currentIsPicture = slide ? slide->IsPicture() : 1;
    ResetFrameClock();
    RenderFrame();
    if (m_displayMode != kDisplayOnePicture || (slide && slide->CurrentTransition() != -1))
        BeginTransitionPhase();
    else
        EndTransitionAtOnce();
    if (m_musicMode == kMusicUntilSlides || m_musicMode == kMusicUntilMusic)
        SeekMusicToSlide();
    m_endFade = 0; // a transition begun while it was set is still the closing fade
    ArmRenderTimer();
    return 1;
}

// Jumps to a position in the play order, not to a slide index; a position out of range goes to the
// first. A jump may leave a group from its middle, so group audio is stopped whatever place the
// slide has in it.
int CD3DSlideShow::GoTo(int position)
{
    if (m_closing)
        return 0;
    m_timersBlocked = 1;
    DeleteTimers(kAllTimers);
    m_timersBlocked = 0;
    ::KillTimer(m_hWnd, kTimerEndFade);
    StopVideo();
    StopGroupAudio();
    m_endReached = 0;
    std::unique_lock order(m_orderLock);
    if (m_transitionPhase)
    {
        {
            std::lock_guard lock(m_renderLock);
            m_transition.reset();
        }
        m_transitionPhase = 0;
        m_displayPhase = 1;
        m_position = m_nextPosition;
    }
    const int n = static_cast<int>(m_playOrder.size());
    m_currentSlide = SlideAt(m_position);
    // The test covers n itself, so the highest position accepted is n - 1.
    const int next = position >= n || position < 0 ? 0 : position;
    m_nextSlide = SlideAt(next);
    m_position = m_nextPosition = next;
    order.unlock();
    ReplaceNext(m_nextSlide);
    if (!m_endFade)
        ReplaceCurrent(m_currentSlide);
    ResetFrameClock();
    RenderFrame();
    BeginTransitionPhase();
    // Cleared only after BeginTransitionPhase, which reads it to choose the timer; later changes
    // are ordinary ones again.
    m_endFade = 0;
    if (m_musicMode == kMusicUntilSlides || m_musicMode == kMusicUntilMusic)
        SeekMusicToSlide();
    ArmRenderTimer();
    return 1;
}

void CD3DSlideShow::EndTransitionCounter()
{
    // The picture counter steps as at the end of a transition; a collage
    // that wraps starts over at once.
    switch (m_displayModeInUse)
    {
    case kDisplayTwoPictures: m_pictureCounter = 2; break;
    case kDisplayFourPictures: m_pictureCounter = std::min(m_pictureCounter + 1, 4); break;
    case kDisplayCollage:
        if (++m_pictureCounter > 4)
        {
            m_pictureCounter = 1;
            // EndTransition only sets m_trimCacheForCollage for this wrap; here the cache and
            // layout are changed directly, hence the lock.
            std::lock_guard lock(m_renderLock);
            TrimCache(1);
            MakeCollageParameters();
        }
        break;
    default: break;
    }
}

// ---- stop, play, pause ---------------------------------------------------------------------------------------

int CD3DSlideShow::Stop(int restart)
{
    if (m_closing)
        return 0;
    m_playing = 0;
    m_playState = kStateStopped;
    m_timersBlocked = 1;
    DeleteTimers(kAllTimers);
    StopVideo();
    StopGroupAudio();
    if (restart)
    {
        Start();
        return 0;
    }
    {
        std::lock_guard lock(m_renderLock);
        m_transition.reset();
    }
    m_transitionPhase = 0;
    m_displayPhase = 1;
    m_musicFinished = m_endReached = m_endPending = 0;
    {
        std::lock_guard lock(m_orderLock);
        m_currentSlide = SlideAt(m_position);
        m_nextPosition = 0;
        m_nextSlide = SlideAt(0);
    }
    ReloadCache();
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    m_currentIsPicture = slide ? slide->IsPicture() : 1;
    BuildDisplay(0);
    RenderFrame();
    // The music is left paused at its start, so a later Play only has to run it.
    if (HasMusic())
        StopAndRewindMusic();
    return 0;
}

// Resuming continues the interrupted phase with the time it has left. With resume 0 only the
// state, the flags and the render timer are set, and no phase timer is armed.
int CD3DSlideShow::Play(int resume)
{
    if (m_closing)
        return 0;
    m_timersBlocked = 0;
    m_playState = kStatePlaying;
    // With manual advance the state is "playing", but m_playing stays 0, so changes still run
    // while no display timer moves the show on.
    m_playing = m_manualAdvance ? 0 : 1;
    if (resume)
    {
        // Before the lock, as in BeginTransitionPhase, so the wait for a callback cannot block on
        // it.
        DeleteTimers(kDisplayAndTransition);
        std::lock_guard times(m_renderLock);
        const bool graphAEmpty = !m_graphA;
        // A video has no display timer: its graph is simply run, and its completion event moves
        // the show on.
        if (m_currentIsPicture || graphAEmpty)
        {
            ResetFrameClock();
            CD3DSlideShowItem* slide = Slide(m_currentSlide);
            if (m_transitionPhase)
            {
                const double left = (slide ? slide->GetTransitionTime() : 0) - m_transitionElapsed * 1000.0;
                ArmTimer(m_transitionTimer, &CD3DSlideShow::OnTransitionTimer, left);
                // The elapsed time keeps earlier stretches, and Pause adds the stretch since this
                // start, so repeated pauses add up correctly.
                m_transitionStart = Now();
            }
            else if (m_playing)
            {
                m_displayStart = m_displayPaused = Now();
                // Elapsed times are in seconds, slide times in milliseconds: a delay of 5000 with
                // 2.0 s elapsed leaves 3000.
                const double left = (slide ? slide->GetDelay() : 0) - m_displayElapsed * 1000.0;
                ArmTimer(m_displayTimer, &CD3DSlideShow::OnDisplayTimer, left);
            }
            if (m_playAnnotations && m_graphA)
                m_graphA->Run();
            StartAudioGroup();
            if (HasMusic())
                RunMusic();
        }
        else if (m_graphA)
            m_graphA->Run();
    }
    ArmRenderTimer();
    m_endFade = 0;
    return 1;
}

// Stops the timers and records how far the running phase has got, so Play(1) can continue it. The
// argument decides only about sound: with 0, group audio plays on, and so does the music outside
// modes 2 and 3.
int CD3DSlideShow::Pause(int pause)
{
    if (m_closing)
        return 0;
    m_playing = 0;
    m_playState = kStatePaused;
    m_timersBlocked = 1;
    // Must precede the render lock, since a running display callback may need that lock to finish.
    DeleteTimers(kAllTimers);
    std::unique_lock times(m_renderLock);
    const double now = Now();
    if (m_displayPhase)
    {
        m_displayPaused = now;
        m_displayElapsed += now - m_displayStart;
    }
    if (m_transitionPhase)
    {
        m_transitionPaused = now;
        m_transitionElapsed += now - m_transitionStart;
    }
    times.unlock();
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    CD3DSlideShowItem* head = slide && slide->IsInGroup() ? Slide(slide->GetGroupHead()) : nullptr;
    if (pause && head)
        head->PauseGroupAudio();
    if (m_graphA && (m_graphAIsVideo || m_playAnnotations))
        m_graphA->Pause();
    if (HasMusic() && (pause || m_musicMode == kMusicUntilSlides || m_musicMode == kMusicUntilMusic))
        PauseMusic();
    return 1;
}

// A stopped show starts playing here just like a paused one. With a control window the request
// goes through that window.
void CD3DSlideShow::TogglePlaying()
{
    if (m_playState == kStatePlaying)
    {
        if (m_control && m_control->m_hWnd)
            m_control->ShowPaused();
        else
            Pause(1);
    }
    else if (m_control && m_control->m_hWnd)
        m_control->ShowPlaying();
    else
        Play(1);
}

// ---- media ---------------------------------------------------------------------------------------------------

bool CD3DSlideShow::OpenGraphA(const std::u16string& path, bool video)
{
    // The graph counts as opened whether or not the file renders: an empty
    // annotation still gives an (empty) graph.
    m_graphA = std::make_unique<media::FilterGraph>();
    m_graphAIsVideo = video;
    m_graphA->RenderFile(path);
    m_graphA->SetVolume(m_muted ? media::kVolumeSilent : VolumeToDecibels(m_annotationVolume));
    // Events arrive as a posted window message with 0 for this graph and 1 for the music;
    // OnGraphEvent asks both graphs whichever of them sent it.
    m_graphA->SetNotifyWindow(m_hWnd, kMessageGraphEvent, 0);
    if (video && m_graphA->HasVideo())
    {
        CD3DSlideShowItem* slide = Slide(m_currentSlide);
        m_graphA->SetOwner(m_hWnd);
        m_graphA->SetMessageDrain(m_hWnd);
        m_graphA->SetWindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        m_graphA->SetBorderColor(slide ? slide->GetBackgroundColor() : 0);
        PlaceVideo();
    }
    return true;
}

// Also called on WM_SIZE, to fit the video to the new client area. It does nothing without an open
// video of known size.
void CD3DSlideShow::PlaceVideo()
{
    // The whole client with stretch video; else the native size centred,
    // scaled down keeping the aspect (whole pixels, halves up) when larger.
    long vw = 0, vh = 0;
    if (!m_graphA || !m_graphAIsVideo || !m_graphA->GetVideoSize(&vw, &vh) || vw <= 0 || vh <= 0)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const long W = client.right - client.left, H = client.bottom - client.top;
    long w = W, h = H;
    if (!m_stretchVideo)
    {
        w = vw;
        h = vh;
        if (w > W || h > H)
        {
            // The smaller ratio keeps both sides inside the client. A 1600 x 900 video in 800 x
            // 600 has ratios 0.5 and 0.67, so it becomes 800 x 450 at (0, 75); a 320 x 240 one is
            // not enlarged and sits at (240, 180).
            const double scale = std::min(static_cast<double>(W) / vw, static_cast<double>(H) / vh);
            w = static_cast<long>(std::floor(vw * scale + 0.5));
            h = static_cast<long>(std::floor(vh * scale + 0.5));
        }
    }
    m_graphA->SetWindowPosition((W - w) / 2, (H - h) / 2, w, h);
}

// Opens a file without running it and replaces the previous music graph; the caller follows with
// RunMusic when the music should sound.
bool CD3DSlideShow::OpenMusic(const std::u16string& path)
{
    m_graphB = std::make_unique<media::FilterGraph>();
    m_graphB->RenderFile(path);
    m_graphB->SetVolume(m_muted ? media::kVolumeSilent : VolumeToDecibels(m_musicVolume));
    m_graphB->SetNotifyWindow(m_hWnd, kMessageGraphEvent, 1);
    return true;
}

void CD3DSlideShow::ReleaseGraphs()
{
    if (m_graphA)
        m_graphA->Stop();
    if (m_graphB)
        m_graphB->Stop();
    m_graphA.reset();
    m_graphB.reset();
}

void CD3DSlideShow::RunMusic()
{
    if (m_graphB)
        m_graphB->Run();
}

void CD3DSlideShow::PauseMusic()
{
    if (m_graphB)
        m_graphB->Pause();
}

void CD3DSlideShow::StopAndRewindMusic()
{
    // Stopping rewinds to the start and leaves the graph paused.
    if (!m_graphB)
        return;
    m_graphB->Stop();
    m_graphB->SetCurrentPosition(0);
    m_graphB->Pause();
}

void CD3DSlideShow::SeekMusicToSlide()
{
    // Modes 2 and 3 follow the slide position on graph A's seeking (no
    // caller sets these modes).
    if (!m_currentIsPicture || m_manualAdvance || !HasMusic() || !m_graphA)
        return;
    int position = m_position;
    if (position < 0)
    {
        position = static_cast<int>(m_playOrder.size()) - 1;
        OnEndReached();
    }
    else
        m_endReached = 0;
    m_graphA->SetCurrentPosition(static_cast<LONGLONG>(position) * kMusicStepMs * media::kUnitsPerMs);
}

// Releases graph A only when it holds a video; an annotation graph stays until another file
// replaces it or it completes.
void CD3DSlideShow::StopVideo()
{
    if (m_graphA && m_graphAIsVideo)
    {
        m_graphA->Stop();
        m_graphA.reset();
        m_graphAIsVideo = false;
    }
}

// Works on the slide that has just become current. A video or a real annotation silences the
// music, which resumes at the next change or when graph A completes.
void CD3DSlideShow::StartSlideMedia()
{
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (!slide)
        return;
    m_currentIsPicture = slide->IsPicture();
    if (!m_currentIsPicture)
    {
        // A video lasts as long as it lasts: the display timer that OnTransitionEnd has just armed
        // is removed, and the completion event moves the show on instead. This call must therefore
        // come after the arming.
        DeleteTimers(kDisplayAndTransition);
        ::KillTimer(m_hWnd, kTimerEndFade);
        OpenGraphA(slide->GetPath(), true);
        PauseMusic();
        m_graphA->Run();
    }
    else if (m_playAnnotations)
    {
        const std::u16string annotation = slide->GetAudioFile();
        if (OpenGraphA(annotation, false) && m_playing)
        {
            if (annotation.size() > 1)
                PauseMusic();
            m_graphA->Run();
        }
    }
}

// The group's head slide holds the audio for the whole group, so the head is looked up from
// whichever member is on display. When not playing, the audio is opened and its volume set, but it
// stays silent.
void CD3DSlideShow::StartAudioGroup()
{
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (!slide || !slide->IsInGroup())
        return;
    CD3DSlideShowItem* head = Slide(slide->GetGroupHead());
    if (!head || !head->HasGroupAudio() || !head->OpenGroupAudio())
        return;
    SetAnnotationVolume(100 - m_annotationVolume);
    if (m_playing)
        head->PlayGroupAudio();
}

void CD3DSlideShow::StopGroupAudio()
{
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (!slide || !slide->IsInGroup())
        return;
    if (CD3DSlideShowItem* head = Slide(slide->GetGroupHead()))
        head->StopGroupAudio();
}

void CD3DSlideShow::StopGroupAudioLeaving(bool backwards)
{
    // Leaving a group stops and rewinds its audio: in random order always,
    // otherwise at the group's end in the direction of travel.
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (!slide)
        return;
    const bool forwardOrder = m_direction == kPlayForward;
    // Travel runs towards the tail when forward order moves on or reverse order moves back, and
    // towards the head in the other two cases. Comparing the two flags for inequality yields
    // exactly that.
    const bool leaving = m_direction == kPlayRandom ||
                         (forwardOrder != backwards ? slide->IsGroupTail() : slide->IsGroupHead());
    if (leaving)
        StopGroupAudio();
}

void CD3DSlideShow::SetAnnotationVolume(unsigned volume)
{
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (!slide || !slide->IsInGroup())
        return;
    CD3DSlideShowItem* head = Slide(slide->GetGroupHead());
    if (head && head->HasGroupAudio())
        head->SetGroupAudioVolume(volume);
}

// m_muted is kept as well as applied, because OpenGraphA and OpenMusic read it: a file opened
// during mute starts silent.
void CD3DSlideShow::SetMute(int mute)
{
    m_muted = mute;
    if (mute)
    {
        if (m_graphA)
            m_graphA->SetVolume(media::kVolumeSilent);
        if (m_graphB)
            m_graphB->SetVolume(media::kVolumeSilent);
        return;
    }
    m_annotationVolume = m_musicVolume;
    if (m_graphB)
        m_graphB->SetVolume(VolumeToDecibels(m_musicVolume));
    if (m_graphA)
        m_graphA->SetVolume(VolumeToDecibels(m_annotationVolume));
}

// Collects bare file names, not paths; OnGraphEvent joins them with m_musicFolder when it opens
// the next one. If the folder has no music, SetMusic is not called.
void CD3DSlideShow::SetMusicFolder(std::u16string folder)
{
    m_musicFolder = folder;
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = folder + u"/*";
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::u16string name(found.cFileName);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsMusicFile(name))
                m_musicFiles.push_back(name);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    m_musicFileIndex = 0;
    if (!m_musicFiles.empty())
        SetMusic(kMusicFolder, folder + u"/" + m_musicFiles[0]);
}

// Handles the end of either graph. Graph A's end moves the show on from a video or an annotation;
// graph B's end is handled according to the music mode.
void CD3DSlideShow::OnGraphEvent()
{
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (m_graphA && m_graphA->GetEvent(&code, &p1, &p2) && code == media::EC_COMPLETE)
    {
        if (m_playAnnotations)
            m_graphA->Stop();
        m_graphA.reset();
        m_graphAIsVideo = false;
        RunMusic();
        if (m_playing)
        {
            m_currentIsPicture = 1;
            // For an annotation this removes a display timer still running, so the slide changes
            // when the sound ends or its delay is over, whichever comes first. A next position of
            // 0 means the show is at its end, and Next settles whether it goes round or fades out.
            if (m_nextPosition != 0)
                BeginTransitionPhase();
            else
                Next();
        }
    }
    if (m_closing || !m_graphB)
        return;
    code = 0;
    if (!m_graphB->GetEvent(&code, &p1, &p2) || code != media::EC_COMPLETE)
        return;
    // Either flag counts as the end: in some cases OnEndReached clears m_endReached to keep the
    // slides going and leaves m_endPending set.
    const bool atEnd = m_endReached || m_endPending;
    switch (m_musicMode)
    {
    case kMusicFolder:
        StopAndRewindMusic();
        if (!atEnd)
        {
            // Goes through the folder in a circle: with three files, index 2 becomes 3 and then 0.
            if (++m_musicFileIndex >= static_cast<int>(m_musicFiles.size()))
                m_musicFileIndex = 0;
            if (!m_musicFiles.empty())
                OpenMusic(m_musicFolder + u"/" + m_musicFiles[static_cast<size_t>(m_musicFileIndex)]);
            m_musicFinished = 1;
            RunMusic();
        }
        else
        {
            DeleteTimers(kDisplayAndTransition);
            Next();
        }
        break;
    case kMusicUntilSlides:
        if (!atEnd)
            m_musicFinished = 1;
        else
        {
            DeleteTimers(kDisplayAndTransition);
            Next();
        }
        break;
    case kMusicUntilMusic:
        if (!m_endReached)
            m_musicFinished = 1;
        else
        {
            DeleteTimers(kDisplayAndTransition);
            Next();
        }
        break;
    case kMusicLoopShow:
        if (atEnd)
        {
            if (m_repeat)
            {
                DeleteTimers(kDisplayAndTransition);
                m_endReached = m_endPending = 0;
                // GoTo starts the change to the first slide, and OnTransitionEnd then rewinds and
                // runs the music because of this flag.
                m_restartMusic = 1;
                GoTo(0);
            }
            else
                m_endFade = 1;
        }
        // If the slides have not been through yet, OnEndReached finds this set when they are, and
        // then restarts or closes.
        m_musicFinished = 1;
        break;
    default: break;
    }
}

// ---- input and window chores -----------------------------------------------------------------------------------

void CD3DSlideShow::OnKeyDown(UINT key)
{
    switch (key)
    {
    case VK_RIGHT:
    case VK_NEXT: Next(); break;
    case VK_LEFT:
    case VK_PRIOR: Previous(); break;
    case VK_PAUSE: TogglePlaying(); break;
    default: break;
    }
}

void CD3DSlideShow::OnChar(UINT character)
{
    if (m_exitOnInput)
    {
        Close();
        return;
    }
    switch (character)
    {
    case u' ': Next(); break;
    case u'\b': Previous(); break;
    // The key code for Escape equals the character code 27 that WM_CHAR delivers, so it can be
    // compared here.
    case VK_ESCAPE: Close(); break;
    case u'p':
    case u'P': TogglePlaying(); break;
    default: break;
    }
}

void CD3DSlideShow::OnMouseWheel(short delta)
{
    if (m_exitOnInput)
    {
        Close();
        return;
    }
    // Only the sign counts: one message moves one slide however far the wheel turned, towards the
    // user for the next one.
    if (delta < 0)
        Next();
    else if (delta > 0)
        Previous();
}

// Works as a one-shot timer, which every mouse move starts afresh. The pointer stays visible in a
// preview, while not playing, and over the control window, where the user needs it.
void CD3DSlideShow::OnCursorTimer()
{
    ::KillTimer(m_hWnd, kTimerHideCursor);
    if (m_childPreview || !m_playing)
        return;
    POINT p{};
    GetCursorPos(&p);
    RECT window{}, control{};
    ::GetWindowRect(m_hWnd, &window);
    const bool overControl = m_control && m_control->m_hWnd && ::GetWindowRect(m_control->m_hWnd, &control) &&
                             PtInRect(&control, p);
    if (PtInRect(&window, p) && !overControl)
        SetCursor(nullptr);
}

// Returns true when the message is used up, with 0 as its result; anything else goes on through
// WindowProc.
bool CD3DSlideShow::OnInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message)
    {
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return true;
    case WM_CHAR:
        if (wParam == u' ' || wParam == u'\b' || wParam == VK_ESCAPE || wParam == u'p' || wParam == u'P' ||
            m_exitOnInput)
        {
            OnChar(static_cast<UINT>(wParam));
            return true;
        }
        return false;
    case WM_MOUSEWHEEL: OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam)); return true;
    // These halves of a click are swallowed. Left and right act on release and the middle button
    // on press, so one click causes one action.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONUP:
        if (m_exitOnInput)
            Close();
        return true;
    case WM_LBUTTONUP:
        if (m_exitOnInput)
            Close();
        else
            Next();
        return true;
    case WM_RBUTTONUP:
        if (m_exitOnInput)
            Close();
        else
            Previous();
        return true;
    case WM_MBUTTONDOWN:
        if (m_exitOnInput)
            Close();
        else
            TogglePlaying();
        return true;
    case WM_MOUSEMOVE:
    {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_exitOnInput)
        {
            // Windows can send a mouse move without any movement, for instance when a window
            // appears under the pointer. The first position is therefore only noted, with (-1, -1)
            // standing for none yet, and a different one closes the show.
            if (m_firstMouse.x == -1 && m_firstMouse.y == -1)
                m_firstMouse = p;
            else if (p.x != m_firstMouse.x || p.y != m_firstMouse.y)
                Close();
            return true;
        }
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        m_lastMouse = p;
        if (m_control && m_control->m_hWnd)
            m_control->FadeIn();
        ::SetTimer(m_hWnd, kTimerHideCursor, kCursorDelayMs, nullptr);
        return true;
    }
    default: return false;
    }
}

// Input gets the first look at a message. Cases that break, and messages not listed, go on to
// CSlideShow::WindowProc.
LRESULT CD3DSlideShow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (OnInput(message, wParam, lParam, result))
        return result;
    switch (message)
    {
    case WM_SHOWWINDOW:
        if (wParam && !m_shownOnce)
        {
            m_shownOnce = true;
            OnShown();
            return 0;
        }
        break;
    // The pictures are not drawn from WM_PAINT, but the area must be validated or Windows would
    // keep sending the message.
    case WM_PAINT: ::ValidateRect(m_hWnd, nullptr); return 0;
    // Reports the background as erased, so Windows does not paint over the picture.
    case WM_ERASEBKGND: return 1;
    case kMessageDeviceReset: return OnDeviceReset();
    case WM_SIZE:
        PlaceVideo();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    case kMessageTransitionEnd: OnTransitionEnd(); return 0;
    case kMessageArmEndFade:
        // The request was posted from the timer thread and may arrive late. It is dropped if the
        // closing fade has been called off or its change is over by then.
        if (!m_closing && m_endFade && m_transitionPhase)
            ::SetTimer(m_hWnd, kTimerEndFade, static_cast<UINT>(wParam), nullptr);
        return 0;
    case kMessageGraphEvent:
        if (!m_closing)
            OnGraphEvent();
        return 0;
    case WM_TIMER:
        if (wParam == kTimerEndFade)
        {
            OnEndFadeTimer();
            return 0;
        }
        if (wParam == kTimerHideCursor)
        {
            OnCursorTimer();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are used by the system and must be masked off before
        // comparing. Returning 0 keeps the screen saver from starting over the show and ignores
        // the system close command.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE || lParam == SC_SCREENSAVE)
            return 0;
        break;
    case WM_POWERBROADCAST:
        // Sleep here has no query: the suspend itself stands for it.
        if (wParam == PBT_APMSUSPEND)
            Close();
        return TRUE;
    case WM_CLOSE:
    case WM_DESTROY: ReleaseEverything(); break;
    default: break;
    }
    return CSlideShow::WindowProc(message, wParam, lParam);
}
