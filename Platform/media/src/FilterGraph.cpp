/*
 * Plays a file's sound through an AudioPlayer and its pictures through a VideoDecoder drawn in a
 * child window, behind the interface of a media graph. RenderFile comes first and decides which of
 * the two exist; the transport calls fail while there is neither. A 10 ms timer advances the
 * decoder and invalidates the window, whose paint message then draws the frame. The position is a
 * stored value while halted and is worked out from a clock while running. Reaching the end queues
 * an event and posts the notify message, but the state stays Running.
 */
#include "Platform/media/FilterGraph.h"

#include "ClockTimer.h"
#include "VideoDecoder.h"

#include "Platform/media/AudioPlayer.h"
#include "Platform/win32/TimerQueue.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace media
{
namespace
{
constexpr const char16_t* kVideoWindowClass = u"LumioVideoWindow";
constexpr UINT kVideoTickMs = 10;
// When set, RenderFile leaves the video out: a file with sound plays as sound alone, and one
// without fails.
std::atomic<bool> g_refuseVideoWindow{false};

LRESULT VideoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until SetOwner has stored the graph, and again once the destructor clears it, so
    // messages during creation and destruction find no graph.
    auto* graph = reinterpret_cast<FilterGraph*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message)
    {
    // Claims the erase as done, since PaintVideo fills the whole client area itself and a separate
    // erase would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client{};
        GetClientRect(hwnd, &client);
        if (graph)
            graph->PaintVideo(dc, client);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
        // The message drain hears the window's input, its points in the drain's client space.
        if (graph && graph->MessageDrain() && IsWindow(graph->MessageDrain()))
        {
            // Only these messages carry client coordinates. A wheel message has screen coordinates
            // and a key message has flags in lParam, so both pass unchanged.
            if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP)
            {
                POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                MapWindowPoints(hwnd, graph->MessageDrain(), &p, 1);
                lParam = MAKELPARAM(p.x, p.y);
            }
            PostMessageW(graph->MessageDrain(), message, wParam, lParam);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

FilterGraph::FilterGraph() = default;

FilterGraph::~FilterGraph()
{
    if (m_player)
        m_player->Stop();
    if (m_videoClock)
        m_videoClock->Stop();
    // The parent may already have destroyed its child window, hence IsWindow. The pointer is
    // cleared before DestroyWindow so that the messages it sends cannot reach a half-destroyed
    // graph.
    if (m_videoWindow && IsWindow(m_videoWindow))
    {
        SetWindowLongPtrW(m_videoWindow, GWLP_USERDATA, 0);
        DestroyWindow(m_videoWindow);
    }
}

bool FilterGraph::RenderFile(const std::u16string& path)
{
    DecodedAudio sound;
    const bool audio =
        DecodeAudioFile(path, sound) && sound.format.sampleRate > 0 && sound.format.channels > 0;
    auto video = std::make_unique<VideoDecoder>();
    const bool hasVideo = !g_refuseVideoWindow && video->Open(path);
    if (!audio && !hasVideo)
        return false;
    m_path = path;
    m_lengthMs = 0;
    m_positionMs = 0;
    m_state = State::Stopped;
    if (audio)
    {
        // Samples are counted over all channels: 176400 of them in stereo at 44100 Hz are 88200
        // frames, or 2000 ms.
        const std::uint64_t frames = sound.samples.size() / static_cast<size_t>(sound.format.channels);
        m_lengthMs = static_cast<DWORD>(frames * 1000 / static_cast<std::uint64_t>(sound.format.sampleRate));
        m_player = std::make_unique<AudioPlayer>(AudioPlayerOptions{.finished = [this](int reason) {
            // With video present the end of the sound is ignored, and VideoTick reports
            // completion, so the event comes once.
            if (reason == AudioPlayer::kEnded && !m_video)
                Completed();
        }});
    }
    if (hasVideo)
    {
        // The longer of the two tracks sets the duration.
        m_lengthMs = std::max(m_lengthMs, video->Length());
        m_video = std::move(video);
        m_videoClock = std::make_unique<ClockTimer>();
    }
    return true;
}

void FilterGraph::VideoTick()
{
    if (m_state != State::Running || m_complete)
        return;
    const bool more = m_video->AdvanceTo(VideoPosition());
    if (m_videoWindow)
        InvalidateRect(m_videoWindow, nullptr, FALSE);
    if (!more)
    {
        // Stopping the timer from its own tick works because ClockTimer::Stop leaves the callback
        // object in place.
        m_videoClock->Stop();
        if (m_player)
            m_player->Stop();
        Completed();
    }
}

DWORD FilterGraph::VideoPosition() const
{
    if (m_state != State::Running)
        return m_positionMs;
    // Time since Play added to where it began: a start at 5000 ms and 1200 ms run give 6200,
    // capped at the length. The unsigned difference also holds across a wrap of timeGetTime.
    return std::min(m_lengthMs, m_startedAt + (timeGetTime() - m_videoRunStart));
}

bool FilterGraph::GetVideoSize(long* width, long* height) const
{
    if (!m_video)
        return false;
    if (width)
        *width = m_video->Width();
    if (height)
        *height = m_video->Height();
    return true;
}

// The first call creates the window at the video's size, hidden until Play or SetVisible; later
// calls move it to the new owner.
bool FilterGraph::SetOwner(HWND owner)
{
    if (!m_video)
        return false;
    if (!m_videoWindow)
    {
        // A window class is registered for the process, so all graphs share this flag.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSW wc{};
            wc.lpfnWndProc = VideoWindowProc;
            wc.lpszClassName = kVideoWindowClass;
            RegisterClassW(&wc);
            registered = true;
        }
        m_videoWindow = CreateWindowExW(0, kVideoWindowClass, u"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                                        m_video->Width(), m_video->Height(), owner, nullptr, nullptr, nullptr);
        if (!m_videoWindow)
            return false;
        SetWindowLongPtrW(m_videoWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }
    return SetParent(m_videoWindow, owner) != nullptr;
}

bool FilterGraph::SetWindowStyle(LONG style)
{
    if (!m_videoWindow)
        return false;
    // WS_VISIBLE is masked out of the caller's style, so a style cannot be used to show the
    // window.
    SetWindowLongW(m_videoWindow, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE));
    return true;
}

bool FilterGraph::SetWindowPosition(long left, long top, long width, long height)
{
    return m_videoWindow && MoveWindow(m_videoWindow, left, top, width, height, TRUE);
}

bool FilterGraph::GetWindowPosition(long* left, long* top, long* width, long* height) const
{
    if (!m_videoWindow)
        return false;
    RECT r{};
    GetWindowRect(m_videoWindow, &r);
    // Turns the screen rectangle into the parent's client coordinates, those SetWindowPosition
    // takes. The rectangle is passed as its two corner points.
    MapWindowPoints(nullptr, GetParent(m_videoWindow), reinterpret_cast<POINT*>(&r), 2);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
}

bool FilterGraph::SetBorderColor(COLORREF colour)
{
    m_border = colour;
    if (m_videoWindow)
        InvalidateRect(m_videoWindow, nullptr, FALSE);
    return m_video != nullptr;
}

bool FilterGraph::SetMessageDrain(HWND drain)
{
    m_drain = drain;
    return m_video != nullptr;
}

bool FilterGraph::SetVisible(bool visible)
{
    // ShowWindow tells whether the window was visible before, not whether it worked, so any result
    // counts as success once there is a window.
    return m_videoWindow && ShowWindow(m_videoWindow, visible ? SW_SHOW : SW_HIDE) >= 0;
}

void FilterGraph::PaintVideo(HDC dc, const RECT& client) const
{
    // Before the first frame is decoded the whole window shows the border colour.
    HBRUSH border = CreateSolidBrush(m_border);
    FillRect(dc, &client, border);
    DeleteObject(border);
    if (m_video && m_video->HasFrame())
        m_video->Draw(dc, client);
}

// Volume is in hundredths of a decibel, and amplitude is 10^(dB/20), hence the division by 2000:
// -600 gives about 0.5 and 0 gives 1. At kVolumeSilent or below the result is a true zero.
double FilterGraph::GainOfVolume(long volume)
{
    if (volume <= kVolumeSilent)
        return 0.0;
    return std::pow(10.0, std::min(volume, kVolumeFull) / 2000.0);
}

void FilterGraph::Play(DWORD fromMs)
{
    m_startedAt = fromMs;
    m_complete = false;
    if (m_player)
    {
        // Set on every start, so a volume chosen while stopped applies from the first sound.
        m_player->SetGain(GainOfVolume(m_volume));
        m_player->Play(m_path, fromMs);
    }
    if (m_video)
    {
        m_videoRunStart = timeGetTime();
        if (m_videoWindow && !IsWindowVisible(m_videoWindow))
            ShowWindow(m_videoWindow, SW_SHOW);
        m_videoClock->Start(kVideoTickMs, [this](DWORD) { VideoTick(); });
    }
}

void FilterGraph::Halt()
{
    // Read before the player stops and while the state is still Running, because
    // GetCurrentPosition uses the live clocks only then.
    m_positionMs = static_cast<DWORD>(GetCurrentPosition() / kUnitsPerMs);
    if (m_player)
        m_player->Stop();
    if (m_videoClock)
        m_videoClock->Stop();
}

void FilterGraph::Completed()
{
    // The graph keeps running at the end, as a media graph does, until stopped.
    m_complete = true;
    m_positionMs = m_lengthMs;
    // Queued before the message is posted, so the window finds the event when it calls GetEvent.
    m_events.push_back(EC_COMPLETE);
    if (m_notifyWindow && m_notifyMessage)
        PostMessageW(m_notifyWindow, m_notifyMessage, 0, m_notifyInstance);
}

bool FilterGraph::Run()
{
    if (!m_player && !m_video)
        return false;
    // Running again while already running changes nothing, even after completion. A finished graph
    // restarts through SetCurrentPosition, which calls Play and clears `m_complete`.
    if (m_state != State::Running)
        Play(m_positionMs);
    m_state = State::Running;
    return true;
}

bool FilterGraph::Pause()
{
    if (!m_player && !m_video)
        return false;
    if (m_state == State::Running)
        Halt();
    m_state = State::Paused;
    return true;
}

// Like Pause, this keeps the position, so a later Run resumes there; going back to the start takes
// SetCurrentPosition(0).
bool FilterGraph::Stop()
{
    if (!m_player && !m_video)
        return false;
    if (m_state == State::Running)
        Halt();
    m_state = State::Stopped;
    return true;
}

LONGLONG FilterGraph::GetDuration() const { return static_cast<LONGLONG>(m_lengthMs) * kUnitsPerMs; }

LONGLONG FilterGraph::GetCurrentPosition() const
{
    DWORD at = m_positionMs;
    // The player counts from where it was started, so `m_startedAt` is added. With video present
    // the video clock alone gives the position.
    if (m_state == State::Running && !m_complete)
        at = m_video ? VideoPosition() : std::min(m_lengthMs, m_startedAt + m_player->GetPosition());
    return static_cast<LONGLONG>(at) * kUnitsPerMs;
}

bool FilterGraph::SetCurrentPosition(LONGLONG position)
{
    if ((!m_player && !m_video) || position < 0)
        return false;
    // Clamped to the length while still 64 bits wide, so a huge position cannot wrap in the DWORD.
    m_positionMs = static_cast<DWORD>(std::min<LONGLONG>(position / kUnitsPerMs, m_lengthMs));
    if (m_video)
    {
        // Frames decode forward from the start to the position asked for.
        m_video->Rewind();
        m_video->AdvanceTo(m_positionMs);
        if (m_videoWindow)
            InvalidateRect(m_videoWindow, nullptr, FALSE);
    }
    if (m_state == State::Running)
        Play(m_positionMs);
    return true;
}

bool FilterGraph::SetVolume(long volume)
{
    // Out-of-range values are refused and the old volume stays.
    if (volume < kVolumeSilent || volume > kVolumeFull)
        return false;
    m_volume = volume;
    if (m_player)
        m_player->SetGain(GainOfVolume(volume));
    return true;
}

// Hands out events oldest first and removes each. False means the queue is empty, or `code` is
// null, in which case the event stays queued.
bool FilterGraph::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2)
{
    if (m_events.empty() || !code)
        return false;
    *code = m_events.front();
    m_events.pop_front();
    if (param1)
        *param1 = 0; // S_OK: played to its end
    if (param2)
        *param2 = 0;
    return true;
}

void FilterGraph::SetNotifyWindow(HWND window, UINT message, LONG_PTR instance)
{
    m_notifyWindow = window;
    m_notifyMessage = message;
    m_notifyInstance = instance;
}

namespace test
{
void RefuseVideoWindow(bool refuse) { g_refuseVideoWindow = refuse; }
bool VideoWindowRefused() { return g_refuseVideoWindow; }
} // namespace test

} // namespace media
