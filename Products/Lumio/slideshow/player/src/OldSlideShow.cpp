/*
 * Plays a slide show in a window, with DirectX Transform effects between slides. One surface holds
 * the current slide and another the next, and a worker renders the frames between them into
 * m_pFrameCache ahead of time. Once the slide timer has run out and the frames are ready, Advance
 * starts a frame timer that steps through them; CompleteChange then moves the indexes on and
 * FollowingSlide prepares the next change. Timer callbacks and the window thread share this state
 * under m_timerLock, and window work met on the timer thread is posted as messages. Music, slide
 * audio and video take turns in m_graph.
 */
#include "Products/Lumio/slideshow/player/OldSlideShow.h"

#include "AnimationSupport.h"

#include "Platform/media/FilterGraph.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/TimerQueue.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/PowerEvents.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#ifndef SC_SCREENSAVE
#define SC_SCREENSAVE 0xF140
#endif

using slideshow::PlayerText;
using slideshow::ReleaseAndNull;

namespace
{
constexpr UINT kEndScreenPoints = 20;
constexpr COLORREF kLinkColour = 0xEE0000;
constexpr UINT kNoTransitionTickMs = 50;
constexpr UINT kPrepareDelayMs = 300;
constexpr UINT kOldCursorDelayMs = 1000;

// Counts the transitions prepared while the display was kept on, over all shows in the process. It
// is atomic because PrepareTransition runs on the window thread and, through FollowingSlide, on
// the timer thread.
std::atomic<int> g_displayKeptOn{0};

unsigned long long ThisThread() { return static_cast<unsigned long long>(GetCurrentThreadId()); }

// The transition list: text id, class, the push property.
struct ListEntry
{
    UINT text;
    const GUID* id;
    bool push;
    bool dissolve;
};
// An entry's position becomes the transition number that PrepareTransition looks up, so the order
// matters. The dissolve entry is ninth: with it the push slide is number 9, without it number 8,
// and the entries after that move down by one too.
constexpr ListEntry kList[] = {
    {32103, &CLSID_DXTBarn, false, false},     {32104, &CLSID_DXTBlinds, false, false},
    {32105, &CLSID_DXTFade, false, false},     {32106, &CLSID_DXTInset, false, false},
    {32107, &CLSID_DXTIris, false, false},     {32108, &CLSID_DXTPixelate, false, false},
    {32109, &CLSID_DXTRadialWipe, false, false}, {32110, &CLSID_DXTSlide, false, false},
    {32130, &CLSID_DXTRandomDissolve, false, true}, {32126, &CLSID_DXTSlide, true, false},
    {32111, &CLSID_DXTSpiral, false, false},   {32112, &CLSID_DXTStretch, false, false},
    {32113, &CLSID_DXTWheel, false, false},    {32115, &CLSID_DXTZigzag, false, false},
};
} // namespace

COldSlideShow::TransitionProperty::TransitionProperty(TransitionProperty&& other) noexcept
    : name(std::move(other.name)), count(other.count), values(other.values)
{
    // The source gives up the array, otherwise both destructors would free the same strings and
    // the same block.
    other.values = nullptr;
    other.count = 0;
}

COldSlideShow::TransitionProperty::~TransitionProperty()
{
    if (!values)
        return;
    // The strings are reachable only through the array, so they go first. The two calls match the
    // SysAllocString and CoTaskMemAlloc of the constructor.
    for (int i = 0; i < count; ++i)
        if (values[i].vt == VT_BSTR)
            SysFreeString(values[i].bstrVal);
    CoTaskMemFree(values);
}

int COldSlideShow::DisplayKeptOn() { return g_displayKeptOn; }

COldSlideShow::COldSlideShow(int randomDissolve) : m_bRandomDissolve(randomDissolve)
{
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR)
    {
        // A reported minimum of 0 or 1 becomes 1, while 5 stays 5. Cleanup passes the same value
        // to timeEndPeriod, and Windows pairs the two calls by value, so it must not change in
        // between.
        m_nTimerResolution = caps.wPeriodMin < 2 ? 1 : caps.wPeriodMin;
        m_nTimerMaxPeriod = caps.wPeriodMax;
    }
    timeBeginPeriod(m_nTimerResolution);
    for (const ListEntry& e : kList)
    {
        if (e.dissolve && !randomDissolve)
            continue;
        TransitionEntry entry;
        entry.name = PlayerText(e.text);
        entry.classId = *e.id;
        if (e.push)
        {
            TransitionProperty style;
            style.name = u"slideStyle";
            style.count = 1;
            style.values = static_cast<VARIANT*>(CoTaskMemAlloc(sizeof(VARIANT)));
            style.values[0].vt = VT_BSTR;
            style.values[0].bstrVal = SysAllocString(u"PUSH");
            entry.properties.push_back(std::move(style));
        }
        m_transitions.push_back(std::move(entry));
    }
}

COldSlideShow::~COldSlideShow()
{
    // Cleanup stops the timers and the worker before the window goes. The WM_DESTROY that
    // DestroyWindow sends then finds m_bCleanedUp set, and the second Cleanup returns at once.
    Cleanup();
    KillTimers();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow();
}

COldSlideShowItem* COldSlideShow::Item(int index) const
{
    // An index out of range, such as -1, and an item of another class both give null, so callers
    // need a single test.
    if (index < 0 || static_cast<size_t>(index) >= m_items.size())
        return nullptr;
    return dynamic_cast<COldSlideShowItem*>(m_items[static_cast<size_t>(index)]);
}

// ---- settings ----------------------------------------------------------------------------------------------

int COldSlideShow::GetTransitionNames(std::vector<std::u16string>& names)
{
    names.clear();
    for (const TransitionEntry& e : m_transitions)
        names.push_back(e.name);
    return 1;
}

int COldSlideShow::AddItem(CSlideShowItem* item)
{
    // On success the show owns the item and Cleanup deletes it; on 0 it stays with the caller.
    if (!item || m_bClosing)
        return 0;
    item->SetGamma(m_dGamma);
    // The item's index is its place in m_items. The same number goes to the end of m_order, so a
    // new item plays last until Start rearranges the order.
    item->SetIndex(static_cast<int>(m_items.size()));
    m_order.push_back(static_cast<unsigned>(m_items.size()));
    m_items.push_back(item);
    return 1;
}

int COldSlideShow::SetDirection(int direction)
{
    m_nDirection = direction;
    return 1;
}

void COldSlideShow::SetDelay(unsigned ms)
{
    // This reaches the items added so far; one added later keeps its own delay. The same holds for
    // SetTransitionTime.
    for (CSlideShowItem* i : m_items)
        i->SetDelay(ms);
}

void COldSlideShow::SetTransitionTime(unsigned ms)
{
    for (CSlideShowItem* i : m_items)
        i->SetTransitionTime(ms);
}

int COldSlideShow::SetSpeed(unsigned ms)
{
    SetDelay(ms);
    SetTransitionTime(750);
    return 1;
}

int COldSlideShow::SetRepeat(int repeat)
{
    m_bRepeat = repeat;
    return 1;
}

int COldSlideShow::SetCacheSize(int count)
{
    // MakeSurfaces creates this many frame surfaces, so set the count before creating the window.
    // It also divides the transition time: more frames mean a shorter FrameInterval.
    m_nCacheSize = std::clamp(count, kLeastCacheFrames, kMostCacheFrames);
    return 1;
}

int COldSlideShow::SetShowControls(int show)
{
    m_bShowControls = show;
    return 1;
}

int COldSlideShow::GetFileList(std::vector<std::u16string>& files)
{
    // Paths come in playing order and are appended; files is not cleared first.
    for (unsigned index : m_order)
        if (index < m_items.size())
            files.push_back(m_items[index]->GetPath());
    return 1;
}

int COldSlideShow::SetMusic(int mode, std::u16string path)
{
    m_nMusicMode = mode;
    m_strMusic = std::move(path);
    return 1;
}

void COldSlideShow::LinkAudioGroup(int count, const unsigned short* indices)
{
    if (count <= 0 || !indices)
        return;
    // The indices are checked before the first link is made, so a bad one throws with the items
    // unchanged.
    for (int i = 0; i < count; ++i)
        if (indices[i] >= m_items.size())
            throw std::invalid_argument("audio group index");
    for (int i = 0; i < count; ++i)
    {
        CSlideShowItem* item = m_items[indices[i]];
        // The ends of the chain point to themselves. For indices 4, 5, 6 the head is 4 throughout;
        // item 4 has previous 4 and next 5, item 5 has 4 and 6, and item 6 has 5 and 6.
        item->SetGroupHead(indices[0]);
        item->SetPrevious(i == 0 ? indices[0] : indices[i - 1]);
        item->SetNext(i == count - 1 ? indices[i] : indices[i + 1]);
    }
}

// ---- creation and surfaces -------------------------------------------------------------------------------

bool COldSlideShow::CreateCommon()
{
    // The order is forced by the dependencies: the transform factory supplies the surface factory,
    // which makes the surfaces that the worker receives at the end. COM has to be initialised on
    // this thread. After a failure the objects made so far stay in their members until Cleanup
    // releases them.
    if (FAILED(CoCreateInstance(CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IDXTransformFactory,
                                reinterpret_cast<void**>(&m_pTransformFactory))) ||
        FAILED(m_pTransformFactory->QueryService(SID_SDXSurfaceFactory, IID_IDXSurfaceFactory,
                                                 reinterpret_cast<void**>(&m_pSurfaceFactory))) ||
        !MakeSurfaces())
        return false;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_bar.SetAutoHide(m_bAutoHide);
    m_bar.SetHideDelay(m_nBarHideDelay);
    m_bar.ShowSlider(m_bShowVolume);
    m_bar.CreateBar(this, RECT{0, 0, client.right, kBarHeight});
    return m_worker.Start(m_pFrameCache, m_pSurfaceFactory, m_hWnd);
}

void COldSlideShow::SetAutoHideDelay(unsigned ms)
{
    m_nBarHideDelay = static_cast<int>(ms);
    m_bar.SetHideDelay(m_nBarHideDelay);
}

void COldSlideShow::SetAutoHide(int hide)
{
    m_bAutoHide = hide;
    m_bar.SetAutoHide(hide);
}

void COldSlideShow::ShowVolumeSlider(int show)
{
    m_bShowVolume = show;
    m_bar.ShowSlider(show);
}

int COldSlideShow::CreatePreview(CWnd* parent, RECT rect, UINT id, int child)
{
    const DWORD style = child ? (WS_CHILD | WS_CLIPCHILDREN) : (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    if (!CreateEx(0, AfxRegisterWndClass(0), kSlideShowWindowTitle, style, rect, parent, id))
        return 0;
    // Neither style has WS_VISIBLE, so creation alone does not start the show. The flag is in
    // place by the time the first WM_SHOWWINDOW leads to OnShown, which reads it.
    m_bWindowed = child;
    return CreateCommon() ? 1 : 0;
}

int COldSlideShow::CreateFullScreen(CWnd* parent, int)
{
    // The primary screen is the fallback when no monitor was chosen or the query fails. A second
    // monitor's rectangle need not begin at 0,0, so its position is used as well as its size.
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (m_hMonitor && GetMonitorInfoW(m_hMonitor, &info))
        r = info.rcMonitor;
    if (!CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), kSlideShowWindowTitle, WS_POPUP | WS_CLIPCHILDREN, r, parent,
                  0))
        return 0;
    m_bWindowed = 0;
    if (!CreateCommon())
        return 0;
    if (m_bShowControls && m_bar.m_hWnd)
        m_bar.ShowWindow(SW_SHOW);
    return 1;
}

void COldSlideShow::ReleaseSurfaces()
{
    ReleaseAndNull(m_pCurrentSurface);
    ReleaseAndNull(m_pNextSurface);
    ReleaseAndNull(m_pOutputSurface);
    for (IDXSurface*& s : m_pFrameCache)
        ReleaseAndNull(s);
    // m_shown only borrows one of the surfaces released above, so it must not outlive them.
    m_shown = nullptr;
}

// Replaces the whole set of surfaces at the present client size. The worker must not be rendering
// meanwhile, which is why FollowingSlide cancels it first. On failure the surfaces already made
// remain and the rest are null.
bool COldSlideShow::MakeSurfaces()
{
    ::GetClientRect(m_hWnd, &m_rcScreen);
    m_bSurfacesStale = 0;
    ReleaseSurfaces();
    ++m_surfaceGeneration;
    // A minimised window has an empty client area, so both sides are held to at least 1.
    const DXBNDS bounds = DXBounds(std::max<LONG>(1, m_rcScreen.right), std::max<LONG>(1, m_rcScreen.bottom));
    auto make = [&](IDXSurface*& s) {
        return SUCCEEDED(m_pSurfaceFactory->CreateSurface(nullptr, nullptr, nullptr, &bounds, 0, nullptr,
                                                          IID_IDXSurface, reinterpret_cast<void**>(&s)));
    };
    if (!make(m_pCurrentSurface) || !make(m_pNextSurface) || !make(m_pOutputSurface))
        return false;
    for (int i = 0; i < m_nCacheSize; ++i)
        if (!make(m_pFrameCache[i]))
            return false;
    return true;
}

// Draws through a GDI device context taken from the surface. False means there was no item, no
// surface or no DirectDraw interface; a refused device context still returns true with the surface
// unchanged.
bool COldSlideShow::DrawItem(int index, IDXSurface* surface)
{
    COldSlideShowItem* item = Item(index);
    if (!item || !surface)
        return false;
    IDirectDrawSurface* draw = nullptr;
    if (FAILED(surface->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&draw))))
        return false;
    HDC dc = nullptr;
    if (SUCCEEDED(draw->GetDC(&dc)))
    {
        item->Draw(RECT{0, 0, m_rcScreen.right, m_rcScreen.bottom}, dc, m_bStretchImages,
                   m_bShowControls && m_bControlsVisible, m_nPictureEffect);
        draw->ReleaseDC(dc);
    }
    draw->Release();
    return true;
}

void COldSlideShow::CopySurface(IDXSurface* to, IDXSurface* from)
{
    if (to && from)
        m_pSurfaceFactory->BitBlt(to, nullptr, from, nullptr, 0);
}

void COldSlideShow::Present(IDXSurface* surface)
{
    // What the window shows; its paint copies it (the window thread's).
    if (m_bPictureShown || m_bInTransition)
        m_shown = surface;
    else
        m_shown = nullptr; // the background, the video's window over it
    // UpdateWindow called from the timer thread would wait for the window thread to paint. That
    // thread may itself be waiting for m_timerLock, which the timer callback holds, so neither
    // could go on. Posting avoids the wait.
    if (OnTimerThread())
        ::PostMessageW(m_hWnd, kMessageOldPresent, 0, 0);
    else
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

void COldSlideShow::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    auto fill = [&](COLORREF c) {
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    };
    IDXSurface* surface = nullptr;
    if (m_bStarted)
    {
        // Frame numbers on view run from 1 to m_nCacheSize, so frame 1 is cache entry 0. The index
        // alone does not prove that a frame is showing: Navigate sets it to m_nCacheSize with no
        // frames rendered, hence the test of m_bShowingFrames.
        if (m_bInTransition && m_nFrameIndex > 0 && m_nFrameIndex <= m_nCacheSize && m_bShowingFrames)
            surface = m_pFrameCache[m_nFrameIndex - 1];
        else
            surface = m_shown ? m_shown : (m_bPictureShown ? m_pCurrentSurface : nullptr);
    }
    if (surface)
    {
        IDirectDrawSurface* draw = nullptr;
        HDC from = nullptr;
        if (SUCCEEDED(surface->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&draw))) &&
            SUCCEEDED(draw->GetDC(&from)))
        {
            BitBlt(dc, 0, 0, client.right, client.bottom, from, 0, 0, SRCCOPY);
            draw->ReleaseDC(from);
        }
        if (draw)
            draw->Release();
    }
    else
    {
        // Reached before the start and while a video slide is on; the fill is then the background
        // round the video window.
        COldSlideShowItem* item = Item(m_bStarted ? m_nCurrent : 0);
        fill(item ? item->GetBackgroundColor() : RGB(0, 0, 0));
    }
    ::EndPaint(m_hWnd, &ps);
}

// ---- transitions --------------------------------------------------------------------------------------------

bool COldSlideShow::HasNoTransition(int index) const
{
    // A missing item counts as having no transition, so callers that get false here can rely on
    // Item returning one.
    COldSlideShowItem* item = Item(index);
    return !item || item->CurrentTransition() == -1 || m_nCacheSize < 1;
}

// Builds the transform from the current to the next surface and sets the worker rendering. Both
// surfaces must be drawn before the call. The worker is cancelled first because it still uses the
// transform released below. A false result means that no rendering was started.
bool COldSlideShow::PrepareTransition()
{
    m_worker.Cancel();
    if (!m_bExitOnInput)
    {
        // Without ES_CONTINUOUS the call just restarts the display's idle countdown, so it is
        // repeated for each prepared transition.
        SetThreadExecutionState(ES_DISPLAY_REQUIRED); // the display stays on
        ++g_displayKeptOn;
    }
    ReleaseAndNull(m_pCurrentEffect);
    ReleaseAndNull(m_pCurrentTransform);
    COldSlideShowItem* item = Item(m_nCurrent);
    if (HasNoTransition(m_nCurrent))
        return false;
    const int number = item->NextTransition();
    if (number < 0 || static_cast<size_t>(number) >= m_transitions.size())
        return false;
    const TransitionEntry& entry = m_transitions[static_cast<size_t>(number)];
    if (FAILED(m_pTransformFactory->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, entry.classId,
                                                    IID_IDXTransform,
                                                    reinterpret_cast<void**>(&m_pCurrentTransform))) ||
        !m_pCurrentTransform)
        return false;
    IUnknown* inputs[] = {m_pCurrentSurface, m_pNextSurface};
    IUnknown* outputs[] = {m_pOutputSurface};
    m_pCurrentTransform->Setup(inputs, 2, outputs, 1, 0);
    if (SUCCEEDED(m_pCurrentTransform->QueryInterface(IID_IDXEffect, reinterpret_cast<void**>(&m_pCurrentEffect))))
        for (const TransitionProperty& p : entry.properties)
        {
            // GetIDsOfNames takes a pointer to writable characters, so the name is copied instead
            // of passing the entry's own string.
            std::u16string name = p.name;
            WCHAR* names[] = {name.data()};
            DISPID id = DISPID_UNKNOWN;
            if (SUCCEEDED(m_pCurrentEffect->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)))
            {
                // Automation requires the value of a property put to be passed as an argument
                // named DISPID_PROPERTYPUT. For the push entry this sets slideStyle to PUSH.
                DISPID named = DISPID_PROPERTYPUT;
                DISPPARAMS parameters{p.values, &named, static_cast<UINT>(p.count), 1};
                m_pCurrentEffect->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYPUT, &parameters,
                                         nullptr, nullptr, nullptr);
            }
        }
    // The flags are reset before the worker starts, so that its completion message is not wiped
    // out. A caller that wants to advance at once must set m_bAdvancePending after this method
    // returns, as Navigate does.
    m_nFrameIndex = 0;
    m_bFramesReady = 0;
    m_bAdvancePending = 0;
    m_worker.Go(m_nCacheSize, m_pCurrentTransform, m_pCurrentEffect, m_pOutputSurface);
    return true;
}

// One half of a meeting of two events. If the slide timer ran out first, it left m_bAdvancePending
// set and the change starts here; otherwise m_bFramesReady tells OnSlideTimer to start it.
void COldSlideShow::OnFramesReady()
{
    if (m_bClosing)
        return;
    std::lock_guard lock(m_timerLock);
    m_bFramesReady = 1;
    if (m_bAdvancePending)
        Advance();
}

// ---- timers -------------------------------------------------------------------------------------------------

bool COldSlideShow::OnTimerThread() const { return m_timerThread == ThisThread(); }

void COldSlideShow::CALLBACK_TimerProc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* show = reinterpret_cast<COldSlideShow*>(user);
    std::lock_guard lock(show->m_timerLock);
    if (show->m_bClosing)
        return;
    // Recording the thread for the length of the callback is what lets OnTimerThread tell Present,
    // Close and OnEndReached to post instead of touching the window. Leaving it set would
    // misdirect later calls.
    const unsigned long long before = show->m_timerThread.exchange(ThisThread());
    // A timer can fire before timeSetEvent has returned its id. The code that arms timers holds
    // the lock, so this comparison waits until the id is stored.
    if (id == show->m_nSlideTimer)
        show->OnSlideTimer();
    else if (id == show->m_nFrameTimer)
        show->OnFrameTick();
    show->m_timerThread = before;
}

void COldSlideShow::KillTimers()
{
    // A callback may already be waiting for the lock when its timer is killed. Clearing the id
    // makes it match neither timer and do nothing.
    for (UINT* timer : {&m_nSlideTimer, &m_nFrameTimer})
        if (*timer)
        {
            timeKillEvent(*timer);
            *timer = 0;
        }
}

void COldSlideShow::ArmSlideTimer(int index, bool reset)
{
    COldSlideShowItem* item = Item(index);
    if (!item)
        return;
    // Without reset the time already used still counts, as after a pause. With a delay of 5000 and
    // 2000 elapsed, 3000 remain; with 6000 elapsed, 0 remain and the timer gets m_nMinSlideTimer.
    if (reset)
        m_nElapsed = 0;
    m_dwSlideStart = timeGetTime();
    const unsigned delay = item->GetDelay();
    m_nRemaining = static_cast<unsigned>(m_nElapsed) >= delay ? 0 : delay - static_cast<unsigned>(m_nElapsed);
    const UINT due = std::max<UINT>(static_cast<UINT>(m_nMinSlideTimer), std::min<UINT>(m_nTimerMaxPeriod, m_nRemaining));
    if (m_nSlideTimer)
        timeKillEvent(m_nSlideTimer);
    m_nSlideTimer = timeSetEvent(due, m_nTimerResolution, &COldSlideShow::CALLBACK_TimerProc,
                                 reinterpret_cast<DWORD_PTR>(this), TIME_ONESHOT);
}

UINT COldSlideShow::FrameInterval(int index) const
{
    COldSlideShowItem* item = Item(index);
    const unsigned time = item ? item->GetTransitionTime() : 0;
    const unsigned frames = static_cast<unsigned>(std::max(1, m_nCacheSize));
    // A 750 ms transition with 10 frames ticks every 75 ms. A missing item gives 0, which is
    // raised to the timer resolution.
    return std::clamp<UINT>(time / frames, m_nTimerResolution, m_nTimerMaxPeriod);
}

void COldSlideShow::StartFrameTimer(UINT interval)
{
    if (m_nFrameTimer)
        timeKillEvent(m_nFrameTimer);
    // The timer is periodic and runs until CompleteChange or KillTimers ends it.
    m_nFrameTimer = timeSetEvent(interval, m_nTimerResolution, &COldSlideShow::CALLBACK_TimerProc,
                                 reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
}

void COldSlideShow::OnSlideTimer()
{
    m_nSlideTimer = 0; // one-shot: its id ended with this call
    // With a longest period of 60000 ms, a delay of 150000 runs as 60000, 60000 and 30000. The
    // elapsed time grows by the same step, because ArmSlideTimer works out the remainder from it.
    if (m_nRemaining > m_nTimerMaxPeriod)
    {
        // Longer than the timer's longest period: armed again for the rest.
        m_nRemaining -= m_nTimerMaxPeriod;
        m_nElapsed += static_cast<int>(m_nTimerMaxPeriod);
        ArmSlideTimer(m_nCurrent, false);
        return;
    }
    m_nRemaining = 3000;
    // This has to come before the change, while m_nCurrent is still the slide being left.
    StopGroupAudioLeaving(false);
    if (m_bAtEnd)
        return;
    if (m_bFramesReady)
        Advance();
    else
        m_bAdvancePending = 1;
}

// ---- advancing ------------------------------------------------------------------------------------------------

void COldSlideShow::Advance()
{
    // Expects the caller to hold m_timerLock. Without a usable transition the whole change happens
    // here in one step; otherwise the frame timer takes over and CompleteChange does the same work
    // at its end.
    m_bAdvancePending = 0;
    if (HasNoTransition(m_nCurrent) || !m_pCurrentTransform || m_nCacheSize <= 0 || m_bEndScreen)
    {
        // The timer is armed for the next slide before FollowingSlide runs, because that method
        // kills the timers again when the slide is a video. In the other order the delay would cut
        // the video short.
        if (m_bPlaying)
            ArmSlideTimer(m_nNext, true);
        if (HasMusic())
            RunMusic((m_bRepeat && m_nNextPos == 0 && m_nMusicMode != kMusicLoopShow) || m_bRestartMusic);
        Present(m_pNextSurface);
        IndexAdvance();
        FollowingSlide();
        StartGroupAudio();
        return;
    }
    m_bInTransition = 1;
    StartFrameTimer(FrameInterval(m_nCurrent));
}

void COldSlideShow::IndexAdvance()
{
    const int n = static_cast<int>(m_order.size());
    // Start sets m_nNextPos to -1 to get here. Reading m_order[1] relies on its check for at least
    // two items.
    if (m_nCurrent < 0 || m_nNext < 0 || m_nNextPos < 0)
    {
        m_nCurrentPos = 0;
        m_nCurrent = static_cast<int>(m_order[0]);
        m_nNextPos = 1;
        m_nNext = static_cast<int>(m_order[1]);
        return;
    }
    m_nCurrentPos = m_nNextPos;
    m_nCurrent = m_nNext;
    ++m_nNextPos;
    // With three slides, leaving position 1 makes the current position 2 and the next 3, which is
    // past the end. OnEndReached then wraps to 0 or leaves m_nNext on the current slide.
    if (m_nNextPos >= n)
    {
        OnEndReached();
        return;
    }
    m_nNext = static_cast<int>(m_order[static_cast<size_t>(m_nNextPos)]);
}

void COldSlideShow::OnFrameTick()
{
    // With 10 frames, ticks 1 to 10 show them and tick 11 completes the change.
    if (m_nFrameIndex < m_nCacheSize)
    {
        m_bShowingFrames = 1;
        m_nFrameIndex++;
        Present(m_pFrameCache[m_nFrameIndex - 1]);
        return;
    }
    CompleteChange();
}

void COldSlideShow::CompleteChange()
{
    if (m_nFrameTimer)
    {
        timeKillEvent(m_nFrameTimer);
        m_nFrameTimer = 0;
    }
    m_bInTransition = m_bShowingFrames = 0;
    m_nRemaining = 3000;
    if (m_bPlaying)
    {
        ArmSlideTimer(m_nNext, true);
        if (HasMusic())
        {
            RunMusic(m_bRestartMusic != 0);
            m_bRestartMusic = 0;
        }
    }
    // SetBarVisible leaves a redraw here when the bar changes during a transition. It has to be
    // done before the surface is presented and before FollowingSlide copies it to the current one.
    if (m_nPendingRedraw != -1)
    {
        DrawItem(m_nPendingRedraw, m_pNextSurface);
        m_nPendingRedraw = -1;
    }
    Present(m_pNextSurface);
    IndexAdvance();
    FollowingSlide();
    StartGroupAudio();
}

void COldSlideShow::FollowingSlide()
{
    m_bPictureShown = 1;
    COldSlideShowItem* item = Item(m_nCurrent);
    if (item && !item->IsPicture())
    {
        // A video slide ends through its graph event, not through the delay. Window timers belong
        // to the window thread, so the end timer is left alone on the timer thread.
        KillTimers();
        if (!OnTimerThread())
            ::KillTimer(m_hWnd, kTimerEndOfShow);
        // False means that BuildGraph has called Close; the surfaces and items may be gone, so
        // nothing more may be touched.
        if (!BuildGraph(item->GetPath(), true))
            return;
        if (m_graph)
            m_graph->Run();
        m_bPictureShown = 0;
    }
    else if (m_bPlayAnnotations && item)
    {
        // This test recurs for slide audio: sound runs in a playing show whether it advances by
        // itself or by hand, since m_bPlaying is 0 in manual mode.
        if (BuildGraph(item->GetAudioFile(), false) && m_graph &&
            ((m_nPlayState == kStatePlaying && m_bManualAdvance) || m_bPlaying))
            m_graph->Run();
    }
    const bool noFrames = HasNoTransition(m_nCurrent) || m_bEndScreen;
    // At the end no further change is prepared; the last slide is just copied to the current
    // surface.
    if (m_bAtEnd)
    {
        CopySurface(m_pCurrentSurface, m_pNextSurface);
        Present(m_pCurrentSurface);
        return;
    }
    // After a resize the old surfaces have the wrong size, so both slides are drawn afresh from
    // their items instead of being copied.
    if (m_bSurfacesStale)
    {
        m_worker.Cancel();
        MakeSurfaces();
        DrawItem(m_nCurrent, m_pCurrentSurface);
        DrawItem(m_nNext, m_pNextSurface);
        if (noFrames)
            m_bFramesReady = 1;
        else
            PrepareTransition();
        Present(m_pCurrentSurface);
        return;
    }
    // The order matters. The worker reads both surfaces, so it stops first. The window still shows
    // the next surface, so its picture is copied and the copy presented before the following slide
    // is drawn over it.
    m_worker.Cancel();
    CopySurface(m_pCurrentSurface, m_pNextSurface);
    Present(m_pCurrentSurface);
    DrawItem(m_nNext, m_pNextSurface);
    // With no frames to wait for, the ready flag is set here, so that the slide timer can advance
    // directly.
    if (noFrames)
        m_bFramesReady = 1;
    else
        PrepareTransition();
}

// ---- starting --------------------------------------------------------------------------------------------------

int COldSlideShow::Start()
{
    if (m_bClosing)
        return 0;
    m_nRemaining = 3000;
    // Together with the reset of m_nCurrent and m_nNext, the -1 makes IndexAdvance begin at the
    // first two positions.
    m_nNextPos = -1;
    m_nCurrent = m_nNext = 0;
    m_bMusicEnded = m_bAtEnd = m_bPassedEnd = 0;
    const unsigned n = static_cast<unsigned>(m_items.size());
    if (m_nDirection == kPlayReverse)
    {
        m_order.clear();
        for (unsigned i = 0; i < n; ++i)
            m_order.push_back(n - 1 - i);
    }
    else if (m_nDirection == kPlayRandom)
    {
        win32::Srand(static_cast<unsigned>(std::time(nullptr)) ^ timeGetTime());
        std::vector<unsigned> copy = m_order;
        m_order.clear();
        while (!copy.empty())
        {
            // Draws without replacement, so no slide repeats within a pass. From 0, 1, 2 a random
            // value of 7 gives 7 % 3 = 1; slide 1 comes first, and 0 and 2 remain for the next
            // draw.
            const size_t at = static_cast<size_t>(win32::Rand()) % copy.size();
            m_order.push_back(copy[at]);
            copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    // A show needs a current and a next slide. With fewer than two it closes, and the caller must
    // treat the 0 as the end of the window.
    if (n < 2)
    {
        Close();
        return 0;
    }
    IndexAdvance();
    m_worker.Cancel();
    DrawItem(m_nCurrent, m_pCurrentSurface);
    DrawItem(m_nNext, m_pNextSurface);
    // With a transition, rendering begins from kTimerPrepare 300 ms later, after the first slide
    // has been presented below.
    if (HasNoTransition(m_nCurrent))
    {
        CopySurface(m_pOutputSurface, m_pCurrentSurface);
        m_bFramesReady = 1;
    }
    else
        ::SetTimer(m_hWnd, kTimerPrepare, kPrepareDelayMs, nullptr);
    COldSlideShowItem* item = Item(m_nCurrent);
    if (m_bPlayAnnotations && item && BuildGraph(item->GetAudioFile(), false) && m_graph &&
        ((m_nPlayState == kStatePlaying && m_bManualAdvance) || m_bPlaying))
        m_graph->Run();
    m_bPictureShown = 1;
    if (item && !item->IsPicture())
    {
        // The video is built and paused here; Play with restart set then runs it.
        if (BuildGraph(item->GetPath(), true) && m_graph)
            m_graph->Pause();
        m_bPictureShown = 0;
    }
    Present(m_pCurrentSurface);
    m_bStarted = 1;
    return 1;
}

void COldSlideShow::OnShown()
{
    // Start may already have called Close. The repeated call is harmless because Close returns
    // once m_closeCalled is set.
    if (!Start())
    {
        Close();
        return;
    }
    ::SetTimer(m_hWnd, kTimerOldCursor, kOldCursorDelayMs, nullptr);
    if (m_bWindowed)
    {
        Play(1);
        return;
    }
    // Manual shows get no music graph here. In the others it is built before the bar is told to
    // resume, so that m_graph is in place by then.
    if (!m_bManualAdvance && HasMusic())
        BuildGraph(m_strMusic, false);
    m_bar.ResumeAction(true);
    if (m_bShowVolume)
        m_bar.SetVolumePosition(m_nVolume);
}

// ---- navigation -------------------------------------------------------------------------------------------------

void COldSlideShow::Navigate(int which, int position)
{
    // which: 0 Next, 1 GoTo, 2 Previous.
    m_worker.Cancel();
    // Stops what is running, works out the target position, draws it as the next slide and then
    // starts the change. The callers hold m_timerLock, so no timer callback can interleave.
    KillTimers();
    ::KillTimer(m_hWnd, kTimerEndOfShow);
    m_nElapsed = 0;
    StopVideo();
    if (which == 1)
        StopGroupAudio();
    else
        StopGroupAudioLeaving(which == 2);
    m_nRemaining = 3000;
    m_bAtEnd = 0;
    const int n = static_cast<int>(m_order.size());
    // Once frames are showing, the slide being faded in counts as reached: Next during the change
    // from 2 to 3 goes to 4. After an earlier Navigate both positions already equal the target, so
    // nothing is added.
    if (which != 2 && m_bShowingFrames)
    {
        m_bShowingFrames = 0;
        if (m_nCurrentPos != m_nNextPos)
            m_nCurrentPos = (m_nCurrentPos + 1) % n;
    }
    m_nCurrent = static_cast<int>(m_order[static_cast<size_t>(m_nCurrentPos)]);
    // With five slides, Next from position 4 gives 0, Previous from 0 gives 4, and GoTo(9) gives
    // 0. On the end screen Previous brings back the slide at the current position.
    int target = 0;
    if (which == 0)
        target = m_nCurrentPos + 1 >= n ? 0 : m_nCurrentPos + 1;
    else if (which == 1)
        target = position >= n || position < 0 ? 0 : position;
    else
        target = m_bEndScreen ? m_nCurrentPos : (m_nCurrentPos - 1 < 0 ? n - 1 : m_nCurrentPos - 1);
    // Next past the last slide shows the end screen unless the show repeats. From the end screen
    // itself it goes on to the first slide.
    if (which == 0 && target == 0 && !m_bRepeat && !m_bEndScreen)
    {
        m_bInTransition = 0;
        ShowEndScreen();
        return;
    }
    // Both positions take the target, so that another key press before the change completes counts
    // from there, and IndexAdvance later makes it current.
    m_nCurrentPos = m_nNextPos = target;
    m_nNext = static_cast<int>(m_order[static_cast<size_t>(target)]);
    DrawItem(m_nNext, m_pNextSurface);
    // On the end screen the current surface holds that screen and is left as it is.
    if (!m_bEndScreen)
        DrawItem(m_nCurrent, m_pCurrentSurface);
    m_bInTransition = 0;
    Present(m_pCurrentSurface);
    if (HasNoTransition(m_nCurrent) || m_nCacheSize <= 0 || m_bEndScreen)
    {
        ReleaseAndNull(m_pCurrentEffect);
        ReleaseAndNull(m_pCurrentTransform);
        m_nFrameIndex = m_nCacheSize;
        m_bInTransition = 1;
        StartFrameTimer(kNoTransitionTickMs); // its first tick completes the change
    }
    else
    {
        PrepareTransition();
        // This must follow PrepareTransition, which clears the flag. OnFramesReady then advances
        // as soon as the frames are rendered, without waiting for a slide timer.
        m_bAdvancePending = 1;
    }
    if (m_nMusicMode == kMusicUntilSlides || m_nMusicMode == kMusicUntilMusic)
        MoveMusicToSlide();
    // Cleared last because the target, the drawing and the choice of transition above all depend
    // on it.
    m_bEndScreen = 0;
}

int COldSlideShow::Next()
{
    if (m_bClosing)
        return 0;
    std::lock_guard lock(m_timerLock);
    Navigate(0, 0);
    return 1;
}

int COldSlideShow::GoTo(int position)
{
    if (m_bClosing)
        return 0;
    std::lock_guard lock(m_timerLock);
    Navigate(1, position);
    return 1;
}

int COldSlideShow::Previous()
{
    if (m_bClosing)
        return 0;
    std::lock_guard lock(m_timerLock);
    Navigate(2, 0);
    return 1;
}

// ---- stop, play, pause ------------------------------------------------------------------------------------

int COldSlideShow::Stop(int restart)
{
    if (m_bClosing)
        return 0;
    // The lock has to allow its holder to take it again: Start, called below, can reach Close,
    // which locks it too.
    std::lock_guard lock(m_timerLock);
    m_bPlaying = 0;
    m_nPlayState = kStateStopped;
    KillTimers();
    m_nElapsed = 0;
    StopVideo();
    StopGroupAudio();
    if (restart)
        return Start();
    m_nRemaining = 3000;
    m_nCurrent = static_cast<int>(m_order[static_cast<size_t>(m_nCurrentPos)]);
    // Without a restart the show stays on the current slide with the first slide lined up as next.
    m_nNextPos = 0;
    m_nNext = static_cast<int>(m_order[0]);
    m_worker.Cancel();
    DrawItem(m_nNext, m_pNextSurface);
    DrawItem(m_nCurrent, m_pCurrentSurface);
    Present(m_pCurrentSurface);
    if (!HasNoTransition(m_nCurrent) && !m_bEndScreen)
    {
        PrepareTransition();
        m_nFrameIndex = 0;
    }
    else
        m_nFrameIndex = m_nCacheSize;
    // Nothing moves yet. The flag makes a later Play with restart start the frame timer, which
    // runs the prepared frames or, with m_nFrameIndex at m_nCacheSize, completes on its first
    // tick.
    m_bInTransition = 1;
    if (HasMusic() && m_graph)
    {
        m_graph->Stop();
        m_graph->SetCurrentPosition(0);
        m_graph->Pause();
    }
    return 1;
}

int COldSlideShow::Play(int restart)
{
    if (m_bClosing)
        return 0;
    std::lock_guard lock(m_timerLock);
    m_nPlayState = kStatePlaying;
    // m_bPlaying means that slides advance by themselves. In manual mode it stays 0 although the
    // state is playing, so sound has to test both.
    m_bPlaying = m_bManualAdvance ? 0 : 1;
    if (restart)
    {
        if (m_bPictureShown || !m_graph)
        {
            // Resumes where Pause stopped: in the middle of the frames, or on the slide with its
            // elapsed time kept.
            if (m_bInTransition)
                StartFrameTimer(FrameInterval(m_nCurrent));
            else if (m_bPlaying)
                ArmSlideTimer(m_nCurrent, false);
            if (m_bPlayAnnotations && m_graph)
                m_graph->Run();
            StartGroupAudio();
            if (HasMusic())
                RunMusic(false);
        }
        else if (m_graph)
            m_graph->Run();
    }
    m_bEndScreen = 0;
    return 1;
}

int COldSlideShow::Pause(int pause)
{
    if (m_bClosing)
        return 0;
    std::lock_guard lock(m_timerLock);
    m_bPlaying = 0;
    m_nPlayState = kStatePaused;
    KillTimers();
    // The time on view is banked for ArmSlideTimer. A 5000 ms slide paused after 2000 ms gets 3000
    // ms more.
    m_nElapsed += static_cast<int>(timeGetTime() - m_dwSlideStart);
    if (pause)
        PauseGroupAudio();
    if (m_graph && (!m_bPictureShown || m_bPlayAnnotations))
        m_graph->Pause();
    // In the two modes in which MoveMusicToSlide ties the music to the slide position, the music
    // pauses even when pause is 0.
    if (HasMusic() && m_graph && (pause || m_nMusicMode == kMusicUntilSlides || m_nMusicMode == kMusicUntilMusic))
        m_graph->Pause();
    return 1;
}

void COldSlideShow::TogglePause()
{
    // Through the bar, without restarting its hide timer.
    if (m_nPlayState == kStatePlaying)
        m_bar.PauseAction(false);
    else if (m_nPlayState == kStatePaused)
        m_bar.ResumeAction(false);
}

// ---- the end ----------------------------------------------------------------------------------------------------

void COldSlideShow::OnEndReached()
{
    // m_bAtEnd holds the show on the last slide, while m_bPassedEnd records that the slides have
    // run through once. The branches below clear one or both, depending on whether the slides, the
    // music or a timer is to end the show.
    m_bAtEnd = 1;
    m_bPassedEnd = 1;
    auto wrap = [this] {
        m_nNextPos = 0;
        m_nNext = static_cast<int>(m_order[0]);
    };
    auto endTimer = [this] {
        if (OnTimerThread())
            ::PostMessageW(m_hWnd, kMessageOldArmEndTimer, 0, 0); // window timers are the window thread's
        else
            ::SetTimer(m_hWnd, kTimerEndOfShow, static_cast<UINT>(m_nDefaultDelay), nullptr);
    };
    if (m_bManualAdvance)
    {
        m_bAtEnd = 0;
        wrap();
    }
    else if (HasMusic() && m_bMusicEnded)
    {
        // The music finished before the slides did. A repeating show wraps and asks the next
        // change to rewind the music; otherwise the end timer closes the pass.
        if (m_bRepeat)
        {
            wrap();
            m_bAtEnd = m_bPassedEnd = 0;
            m_bRestartMusic = 1;
        }
        else if (m_nPlayState == kStatePlaying)
            endTimer();
    }
    else if (HasMusic() && m_nMusicMode == kMusicFolder)
    {
        if (m_bRepeat)
        {
            wrap();
            m_bAtEnd = m_bPassedEnd = 0;
        }
        else if (m_nPlayState == kStatePlaying)
            endTimer();
    }
    else if (HasMusic() && m_nMusicMode == kMusicUntilSlides)
        endTimer();
    else if (HasMusic() && m_nMusicMode == kMusicLoopShow)
    {
        // The slides loop, but m_bPassedEnd stays set. OnGraphEvent therefore takes the next end
        // of the music as the end of the show.
        m_bAtEnd = 0;
        wrap();
    }
    else if (HasMusic())
    {
        // Mode 3 (or another): the show waits at the end for the music.
    }
    else if (m_bRepeat)
    {
        m_bAtEnd = 0;
        wrap();
    }
    else
    {
        if (m_nPlayState == kStatePlaying)
            endTimer();
        // The next position becomes 0 although m_bAtEnd stays set. When slide audio or video ends,
        // OnGraphEvent reads that 0 as the end of the pass.
        wrap();
    }
}

// Runs on the window thread. SetTimer repeats until killed, so the timer is ended first to make it
// fire once.
void COldSlideShow::OnEndTimer()
{
    ::KillTimer(m_hWnd, kTimerEndOfShow);
    if (!m_bManualAdvance)
    {
        m_bar.StopAction(false);
        if (m_bPlayAnnotations)
            ReleaseGraph();
    }
    if (!m_bRepeat)
    {
        m_bInTransition = 0;
        ShowEndScreen();
    }
}

// Draws the closing text over the current slide's surface and then presents that surface like a
// slide. If the surface is missing or has no DirectDraw interface, it returns with m_bEndScreen
// unchanged.
void COldSlideShow::ShowEndScreen()
{
    IDirectDrawSurface* draw = nullptr;
    HDC dc = nullptr;
    if (!m_pCurrentSurface ||
        FAILED(m_pCurrentSurface->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&draw))))
        return;
    if (SUCCEEDED(draw->GetDC(&dc)))
    {
        COldSlideShowItem* first = Item(0);
        HBRUSH brush = CreateSolidBrush(first ? first->GetBackgroundColor() : RGB(0, 0, 0));
        FillRect(dc, &m_rcScreen, brush);
        DeleteObject(brush);
        LOGFONTW lf{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        // A negative height asks for character height, not cell height. At 96 dpi, 20 points give
        // 20 * 96 / 72, rounded to 27 pixels.
        lf.lfHeight = -MulDiv(kEndScreenPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
        lf.lfWeight = FW_SEMIBOLD;
        HFONT title = CreateFontIndirectW(&lf);
        lf.lfWeight = FW_NORMAL;
        lf.lfUnderline = TRUE;
        HFONT link = CreateFontIndirectW(&lf);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = SelectObject(dc, title);
        SetTextColor(dc, RGB(255, 255, 255));
        const std::u16string t = PlayerText(kTextEndTitle), l1 = PlayerText(kTextEndReplay), l2 = PlayerText(kTextEndClose);
        RECT whole = m_rcScreen;
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &whole, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, link);
        SetTextColor(dc, kLinkColour);
        RECT r1{}, r2{};
        // DT_CALCRECT measures without drawing, so the link font must already be selected.
        DrawTextW(dc, l1.c_str(), static_cast<int>(l1.size()), &r1, DT_CALCRECT | DT_SINGLELINE);
        DrawTextW(dc, l2.c_str(), static_cast<int>(l2.size()), &r2, DT_CALCRECT | DT_SINGLELINE);
        const LONG cx = (m_rcScreen.left + m_rcScreen.right) / 2, cy = (m_rcScreen.top + m_rcScreen.bottom) / 2;
        const LONG h1 = r1.bottom - r1.top, h2 = r2.bottom - r2.top;
        const LONG gap = std::max(h1, h2) / 2 + 4;
        OffsetRect(&r1, cx - (r1.right - r1.left) / 2 - r1.left, cy + gap + 6 - r1.top);
        OffsetRect(&r2, cx - (r2.right - r2.left) / 2 - r2.left, cy + h1 + 2 * gap - r2.top);
        // OnInput tests clicks against these rectangles, so they have to match where the text is
        // drawn.
        m_rcLink1 = r1;
        m_rcLink2 = r2;
        DrawTextW(dc, l1.c_str(), static_cast<int>(l1.size()), &r1, DT_SINGLELINE);
        DrawTextW(dc, l2.c_str(), static_cast<int>(l2.size()), &r2, DT_SINGLELINE);
        // GDI cannot properly delete a font that is still selected, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(title);
        DeleteObject(link);
        draw->ReleaseDC(dc);
    }
    draw->Release();
    m_bEndScreen = 1;
    // Present shows the surface only if this flag or m_bInTransition is set; after a video slide
    // it would otherwise paint the background.
    m_bPictureShown = 1;
    Present(m_pCurrentSurface);
    CopySurface(m_pOutputSurface, m_pCurrentSurface);
    // The end screen replaces the old frames too, so that no part of the last transition can
    // reappear.
    for (int i = 0; i < m_nCacheSize; ++i)
        CopySurface(m_pFrameCache[i], m_pCurrentSurface);
}

void COldSlideShow::SetBarVisible(int visible)
{
    // Compared as true or false, so 1 and 2 count as the same state.
    if ((visible != 0) == (m_bControlsVisible != 0))
        return;
    m_bControlsVisible = visible;
    // The current surface holds the end screen here, and drawing the slide would overwrite it.
    if (m_bEndScreen)
        return;
    COldSlideShowItem* current = Item(m_nCurrent);
    COldSlideShowItem* next = Item(m_nNext);
    if (m_bInTransition)
    {
        // The next surface is part of the running change, so the redraw waits for CompleteChange.
        // Items without header or caption text need none.
        if (next && (next->HasHeaderText() || next->HasCaptionText()))
            m_nPendingRedraw = m_nNext;
        return;
    }
    if (current && (current->HasHeaderText() || current->HasCaptionText()))
    {
        DrawItem(m_nCurrent, m_pCurrentSurface);
        Present(m_pCurrentSurface);
    }
    if (next && (next->HasHeaderText() || next->HasCaptionText()))
        DrawItem(m_nNext, m_pNextSurface);
}

// ---- media --------------------------------------------------------------------------------------------------------

void COldSlideShow::ReleaseGraph()
{
    if (m_graph)
    {
        m_graph->Stop();
        m_graph->SetCurrentPosition(0);
    }
    m_graph.reset();
}

bool COldSlideShow::BuildGraph(const std::u16string& path, bool video)
{
    // One graph serves music, slide audio and video, so building one ends whatever was playing. A
    // false result means that the show has been closed.
    ReleaseGraph();
    m_graph = std::make_unique<media::FilterGraph>();
    m_graph->RenderFile(path);
    // Graph events arrive as message 0x464, which WindowProc passes to OnGraphEvent on the window
    // thread.
    m_graph->SetNotifyWindow(m_hWnd, 0x464, 0);
    if (video)
    {
        if (!m_graph->HasVideo() && media::test::VideoWindowRefused())
        {
            // A graph without its video window: the whole show closes.
            Close();
            return false;
        }
        if (m_graph->HasVideo())
        {
            COldSlideShowItem* item = Item(m_nCurrent);
            m_graph->SetOwner(m_hWnd);
            m_graph->SetMessageDrain(m_hWnd);
            m_graph->SetWindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
            m_graph->SetBorderColor(item ? item->GetBackgroundColor() : 0);
            PlaceVideo();
        }
    }
    else
        m_graph->SetVolume(VolumeToDecibels(static_cast<unsigned>(m_nVolume)));
    return true;
}

void COldSlideShow::PlaceVideo()
{
    long vw = 0, vh = 0;
    if (!m_graph || !m_graph->GetVideoSize(&vw, &vh) || vw <= 0 || vh <= 0)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const long W = client.right, H = client.bottom;
    long w = W, h = H;
    // Without stretching, a small video keeps its size and a large one shrinks in proportion. In a
    // 1024 x 768 client, 640 x 480 sits at 192,144, while 1920 x 1080 scales by 0.533 to 1024 x
    // 576 at 0,96.
    if (!m_bStretchVideo)
    {
        w = vw;
        h = vh;
        if (w > W || h > H)
        {
            const double scale = std::min(static_cast<double>(W) / vw, static_cast<double>(H) / vh);
            w = static_cast<long>(std::floor(vw * scale + 0.5));
            h = static_cast<long>(std::floor(vh * scale + 0.5));
        }
    }
    m_graph->SetWindowPosition((W - w) / 2, (H - h) / 2, w, h);
}

void COldSlideShow::RunMusic(bool rewindFirst)
{
    // With no graph there is nothing to run, which is a normal case for callers that test just
    // HasMusic.
    if (!m_graph)
        return;
    if (rewindFirst)
    {
        m_graph->Stop();
        m_graph->SetCurrentPosition(0);
        m_graph->Pause();
    }
    SetVolume(static_cast<unsigned>(m_nVolume));
    m_graph->Run();
}

void COldSlideShow::MoveMusicToSlide()
{
    if (!m_bPictureShown || m_bManualAdvance || !HasMusic() || !m_graph)
        return;
    int position = m_nCurrentPos;
    if (position < 0)
    {
        position = static_cast<int>(m_order.size()) - 1;
        OnEndReached();
    }
    else
        m_bAtEnd = 0;
    // The position assumes m_nDefaultDelay for each earlier slide: position 3 with 5000 ms gives
    // 15 seconds. Widening to LONGLONG first keeps the product from overflowing an int.
    m_graph->SetCurrentPosition(static_cast<LONGLONG>(position) * m_nDefaultDelay * media::kUnitsPerMs);
}

void COldSlideShow::SetVolume(unsigned volume)
{
    m_nVolume = static_cast<int>(std::min(volume, 100u));
    // Decibels are logarithmic and have no finite value for zero, so silence gets its own
    // constant.
    if (m_graph)
        m_graph->SetVolume(volume == 0 ? media::kVolumeSilent : VolumeToDecibels(volume));
}

void COldSlideShow::SetAnnotationVolume(unsigned volume)
{
    COldSlideShowItem* item = Item(m_nCurrent);
    if (!item || !item->IsInGroup())
        return;
    // A group's sound belongs to its head item, so the volume goes there whichever member is on
    // view.
    COldSlideShowItem* head = Item(item->GetGroupHead());
    if (head && head->HasGroupAudio())
        head->SetGroupAudioVolume(volume);
}

void COldSlideShow::StartGroupAudio()
{
    COldSlideShowItem* item = Item(m_nCurrent);
    if (!item || !item->IsInGroup())
        return;
    COldSlideShowItem* head = Item(item->GetGroupHead());
    if (!head || !head->HasGroupAudio() || !head->OpenGroupAudio())
        return;
    // Slide audio gets the complement of the music volume: with music at 30 it plays at 70.
    SetAnnotationVolume(100 - static_cast<unsigned>(m_nVolume));
    if ((m_nPlayState == kStatePlaying && m_bManualAdvance) || m_bPlaying)
        head->PlayGroupAudio();
}

void COldSlideShow::StopGroupAudio()
{
    COldSlideShowItem* item = Item(m_nCurrent);
    if (item && item->IsInGroup())
        if (COldSlideShowItem* head = Item(item->GetGroupHead()))
            head->StopGroupAudio();
}

void COldSlideShow::PauseGroupAudio()
{
    COldSlideShowItem* item = Item(m_nCurrent);
    if (item && item->IsInGroup())
        if (COldSlideShowItem* head = Item(item->GetGroupHead()))
            head->PauseGroupAudio();
}

void COldSlideShow::StopGroupAudioLeaving(bool backwards)
{
    COldSlideShowItem* item = Item(m_nCurrent);
    if (!item)
        return;
    // Sound goes on inside a group and stops on leaving it. In a forward show the way out is the
    // tail when moving on and the head when going back; in a reverse show it is the other way
    // round. In random order neighbours need not follow each other, so it stops in any case.
    const bool forward = m_nDirection == kPlayForward;
    if (m_nDirection == kPlayRandom || (forward != backwards ? item->IsGroupTail() : item->IsGroupHead()))
        StopGroupAudio();
}

void COldSlideShow::StopVideo()
{
    // m_bPictureShown is 0 while a video slide is on, so a graph playing music under a picture is
    // left alone.
    if (!m_bPictureShown && m_graph)
    {
        m_bPictureShown = 1;
        ReleaseGraph();
    }
}

void COldSlideShow::CarryOn()
{
    if (m_bRepeat)
        Next();
    else
        m_bar.StopAction(false);
}

void COldSlideShow::OnGraphEvent()
{
    if (!m_graph)
        return;
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Only the end of playback matters here; other events are dropped.
    if (!m_graph->GetEvent(&code, &p1, &p2) || code != media::EC_COMPLETE)
        return;
    auto afterSlideMedia = [this] {
        if (!m_bPlaying)
            return;
        m_bPictureShown = 1;
        // A next position of 0 means that the pass has wrapped, so the show repeats or stops.
        // Otherwise the change starts now or when the frames are ready, as with the slide timer.
        if (m_nNextPos != 0)
        {
            std::lock_guard lock(m_timerLock);
            if (m_bFramesReady)
                Advance();
            else
                m_bAdvancePending = 1;
        }
        else
            CarryOn();
    };
    // With slide audio on, the graph that finished under a picture was that slide's sound, and its
    // end moves the show on.
    if (m_bPlayAnnotations && m_bPictureShown)
    {
        ReleaseGraph();
        afterSlideMedia();
        return;
    }
    // While a video slide is on, the 0 sends its end to the default branch whatever the music
    // mode.
    switch (m_bPictureShown ? m_nMusicMode : 0)
    {
    case kMusicFolder:
        m_graph->Stop();
        m_graph->SetCurrentPosition(0);
        m_graph->Pause();
        // If slides remain, the music starts over and m_bMusicEnded tells OnEndReached that it has
        // finished once.
        if (!m_bAtEnd && !m_bPassedEnd)
        {
            m_bMusicEnded = 1;
            m_graph->Run();
        }
        else
        {
            KillTimers();
            CarryOn();
        }
        break;
    case kMusicUntilSlides:
    case kMusicUntilMusic:
        // The first mode also accepts that the slides ran through earlier; the second requires the
        // show to be standing at the end now.
        if (m_nMusicMode == kMusicUntilSlides ? (!m_bAtEnd && !m_bPassedEnd) : !m_bAtEnd)
            m_bMusicEnded = 1;
        else
        {
            KillTimers();
            CarryOn();
        }
        break;
    case kMusicLoopShow:
        if (!m_bAtEnd && !m_bPassedEnd)
            m_bMusicEnded = 1;
        else
        {
            KillTimers();
            if (m_bRepeat)
            {
                // The flags are cleared before GoTo so that the new pass begins as a fresh one,
                // and the restart flag makes CompleteChange rewind the music.
                m_bAtEnd = m_bPassedEnd = 0;
                m_bRestartMusic = 1;
                GoTo(0);
            }
            else
                m_bar.StopAction(false);
        }
        break;
    default:
        // A video slide ended.
        ReleaseGraph();
        afterSlideMedia();
        break;
    }
}

// ---- input and the window -------------------------------------------------------------------------------------------

bool COldSlideShow::OnInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (m_bExitOnInput)
    {
        // Arrow and paging keys produce no WM_CHAR, so they do not close the show here but fall
        // through to the navigation below.
        switch (message)
        {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_CHAR:
        case WM_MOUSEWHEEL: Close(); return true;
        case WM_MOUSEMOVE:
            // Windows can send a mouse move when a window appears under a resting pointer. The
            // first position is therefore just recorded, with -1,-1 meaning none yet, and a later
            // move to another point closes the show.
            if (m_ptFirstMouse.x == -1 && m_ptFirstMouse.y == -1)
                m_ptFirstMouse = p;
            else if (p.x != m_ptFirstMouse.x || p.y != m_ptFirstMouse.y)
                Close();
            return true;
        default: break;
        }
    }
    switch (message)
    {
    case WM_LBUTTONDOWN:
        // The link under the press is remembered, because a click counts only if the button is
        // released on the same link.
        m_nPressedLink = !m_bEndScreen ? 0 : PtInRect(&m_rcLink1, p) ? 1 : PtInRect(&m_rcLink2, p) ? 2 : 0;
        return true;
    case WM_LBUTTONUP:
        if (m_bEndScreen)
        {
            const int link = PtInRect(&m_rcLink1, p) ? 1 : PtInRect(&m_rcLink2, p) ? 2 : 0;
            if (link && link == m_nPressedLink)
            {
                if (link == 2)
                    Close();
                else if (m_bManualAdvance)
                    GoTo(0);
                else
                    m_bar.ResumeAction(true);
            }
            m_nPressedLink = 0;
            return true;
        }
        Next();
        return true;
    case WM_RBUTTONUP:
        if (!m_bEndScreen)
            Previous();
        return true;
    case WM_MBUTTONDOWN: TogglePause(); return true;
    case WM_CHAR:
        switch (wParam)
        {
        case u'\b': Previous(); return true;
        case u' ': Next(); return true;
        case VK_ESCAPE: Close(); return true;
        case u'p':
        case u'P': TogglePause(); return true;
        default: return false;
        }
    case WM_KEYDOWN:
        // These keys produce no WM_CHAR, while the keys handled above are left out here, so a key
        // press acts once.
        switch (wParam)
        {
        case VK_PRIOR:
        case VK_LEFT: Previous(); return true;
        case VK_NEXT:
        case VK_RIGHT: Next(); return true;
        case VK_PAUSE: TogglePause(); return true;
        default: return false;
        }
    case WM_MOUSEWHEEL:
        if (GET_WHEEL_DELTA_WPARAM(wParam) < 0)
            Next();
        else
            Previous();
        return true;
    case WM_MOUSEMOVE:
        // The bar works in screen coordinates, the message in client ones. The cursor timer set
        // below restarts with each move, so the pointer has to rest for a second before it can be
        // hidden.
        if (m_bShowControls && m_bAutoHide && m_bar.m_hWnd)
        {
            POINT screen = p;
            ::ClientToScreen(m_hWnd, &screen);
            m_bar.PointerMoved(screen.x, screen.y);
        }
        if (m_bEndScreen)
            SetCursor(LoadCursorW(nullptr, PtInRect(&m_rcLink1, p) || PtInRect(&m_rcLink2, p) ? IDC_HAND : IDC_ARROW));
        ::SetTimer(m_hWnd, kTimerOldCursor, kOldCursorDelayMs, nullptr);
        return true;
    default: return false;
    }
}

LRESULT COldSlideShow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OnInput(message, wParam, lParam))
        return 0;
    switch (message)
    {
    case WM_PAINT: OnPaint(); return 0;
    // OnPaint covers the whole client area, and erasing first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        CSlideShow::WindowProc(message, wParam, lParam);
        if (m_bar.m_hWnd)
            ::MoveWindow(m_bar.m_hWnd, 0, 0, LOWORD(lParam), kBarHeight, TRUE);
        if (!m_bPictureShown)
            PlaceVideo();
        // The surfaces are not rebuilt here; FollowingSlide does that at the next change of slide,
        // after cancelling the worker.
        m_bSurfacesStale = 1;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_TIMER:
        switch (wParam)
        {
        case kTimerOldCursor:
        {
            ::KillTimer(m_hWnd, kTimerOldCursor);
            POINT c{};
            RECT w{};
            GetCursorPos(&c);
            ::GetWindowRect(m_hWnd, &w);
            // The pointer is hidden only in a playing full-screen show, and stays visible over the
            // strip at the top where the bar lies.
            if (!m_bWindowed && m_nPlayState == kStatePlaying && PtInRect(&w, c) && !(c.y < w.top + kBarHeight))
                SetCursor(nullptr);
            return 0;
        }
        case kTimerPrepare:
            ::KillTimer(m_hWnd, kTimerPrepare);
            if (!m_bClosing)
            {
                // PrepareTransition changes state that timer callbacks read, so it needs the lock
                // here as it does inside a callback.
                std::lock_guard lock(m_timerLock);
                PrepareTransition();
            }
            return 0;
        case kTimerEndOfShow: OnEndTimer(); return 0;
        default: break;
        }
        break;
    case WM_SHOWWINDOW:
        if (wParam && !m_shownOnce)
        {
            // Set before OnShown so that hiding and showing the window again does not restart the
            // show.
            m_shownOnce = true;
            OnShown();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command itself, so they are masked off.
        // Swallowing these commands keeps the screen saver from starting and the window from
        // closing this way.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE || lParam == SC_SCREENSAVE)
            return 0;
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND)
            Close();
        return TRUE;
    case 0x464:
        if (!m_bClosing)
            OnGraphEvent();
        return 0;
    case kMessageFramesReady: OnFramesReady(); return 0;
    case kMessageOldArmEndTimer:
        // Sent from the end-of-show code on the timer thread. The show may have begun to close
        // while the message was queued.
        if (!m_bClosing)
            ::SetTimer(m_hWnd, kTimerEndOfShow, static_cast<UINT>(m_nDefaultDelay), nullptr);
        return 0;
    case kMessageOldPresent:
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case kMessageOldClose:
        // The second half of a Close met on the timer thread. A window can be destroyed only by
        // the thread that created it.
        Cleanup();
        if (m_hWnd && IsWindow(m_hWnd))
            DestroyWindow();
        return 0;
    case WM_CLOSE:
    case WM_DESTROY: Cleanup(); break;
    default: break;
    }
    return CSlideShow::WindowProc(message, wParam, lParam);
}

// ---- closing --------------------------------------------------------------------------------------------------------

void COldSlideShow::Close()
{
    if (m_closeCalled)
        return;
    m_closeCalled = true;
    // Set before waiting for the lock, so that a timer callback still queued returns without
    // starting new work.
    m_bClosing = 1;
    if (OnTimerThread())
    {
        // Met inside a timer callback: the window thread finishes it.
        KillTimers();
        ::PostMessageW(m_hWnd, kMessageOldClose, 0, 0);
        return;
    }
    {
        // Waits for a callback running on the timer thread.
        std::lock_guard lock(m_timerLock);
        KillTimers();
    }
    // A detached bar is not destroyed along with the show's window; Cleanup posts it a WM_CLOSE to
    // end by itself.
    if (m_bar.m_hWnd && ::IsWindow(m_bar.m_hWnd))
        ::SetParent(m_bar.m_hWnd, nullptr); // detached from the show
    Cleanup();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow();
}

void COldSlideShow::Cleanup()
{
    // Cleanup is reached from Close, from the destructor and from WM_CLOSE and WM_DESTROY, so
    // repeated calls must do nothing. That also keeps timeEndPeriod matched to the single
    // timeBeginPeriod.
    if (m_bCleanedUp)
        return;
    m_bClosing = 1;
    timeEndPeriod(m_nTimerResolution);
    {
        std::lock_guard lock(m_timerLock);
        KillTimers();
    }
    // The worker holds the transform and the surfaces, so it has to end before they are released.
    // The factories go last among the COM objects.
    m_worker.Quit();
    ReleaseGraph();
    ReleaseAndNull(m_pCurrentEffect);
    ReleaseAndNull(m_pCurrentTransform);
    ReleaseSurfaces();
    ReleaseAndNull(m_pSurfaceFactory);
    ReleaseAndNull(m_pTransformFactory);
    // The items are owned through raw pointers since AddItem; clearing the list straight after
    // keeps Item from returning a deleted one.
    for (CSlideShowItem* i : m_items)
        delete i;
    m_items.clear();
    m_transitions.clear();
    m_order.clear();
    if (m_bar.m_hWnd && ::IsWindow(m_bar.m_hWnd))
        ::PostMessageW(m_bar.m_hWnd, WM_CLOSE, 0, 0);
    m_bCleanedUp = 1;
}
