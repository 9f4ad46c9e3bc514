// A media graph for one sound or video file, as the slide show plays its
// music, annotations, audio groups and video slides: RenderFile, then Run,
// Pause and Stop (the media control), the
// position and length in 100-ns units (the seeking), the volume in
// hundredths of a decibel from -10000 (silent) to 0 (the basic audio: the
// samples are scaled by 10^(v/2000)), and EC_COMPLETE when the sound has
// played out (the media events, taken with GetEvent, or posted to a window).
//
//     media::FilterGraph graph;
//     if (graph.RenderFile(u"/home/me/Pictures/IMG_0001.wav"))
//     {
//         graph.SetVolume(-601); // volume 50 of 100
//         graph.Run();
//     }
//
// Sound goes through AudioPlayer (AudioPlayer.h): the device, or the
// silent sink on the message clock. A file with a video stream also gets
// the video window and basic video: a child window of the owner showing
// the frames FFmpeg decodes as the message clock runs (scaled to the
// window by libswscale), placed, styled and bordered by the caller, its
// mouse and key messages posted on to the message drain; nothing is shown
// for a file without video. The video's end (not the sound's) completes
// such a graph. User-interface thread only.
//
//     graph.RenderFile(u"/home/me/Videos/party.avi");
//     graph.SetOwner(show);
//     graph.SetWindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
//     graph.SetWindowPosition(0, 0, 640, 480);
//     graph.Run();
#pragma once

#include "Platform/win32/Types.h"

#include <deque>
#include <memory>
#include <string>

namespace media
{

class AudioPlayer;
class ClockTimer;
class VideoDecoder;

// Event codes.
constexpr long EC_COMPLETE = 0x01;

// Volumes (hundredths of a decibel).
constexpr long kVolumeSilent = -10000;
constexpr long kVolumeFull = 0;

// Units of the positions: 100 ns.
constexpr LONGLONG kUnitsPerMs = 10000;

class FilterGraph
{
public:
    enum class State
    {
        Stopped,
        Paused,
        Running,
    };

    FilterGraph();
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Opens the file: false when it has neither sound nor video that decodes.
    bool RenderFile(const std::u16string& path);

    bool Run();
    bool Pause();
    bool Stop();
    State GetState() const { return m_state; }

    LONGLONG GetDuration() const;
    LONGLONG GetCurrentPosition() const;
    bool SetCurrentPosition(LONGLONG position);

    bool SetVolume(long volume);
    long GetVolume() const { return m_volume; }
    // The factor the samples are scaled by at the volume.
    static double GainOfVolume(long volume);

    // The next event: false when none is waiting.
    bool GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2);
    // Posts `message` to the window whenever an event is queued (0 stops it).
    void SetNotifyWindow(HWND window, UINT message, LONG_PTR instance);

    // ---- the video window and basic video (a file with video only)
    bool HasVideo() const { return m_video != nullptr; }
    // The video's native size; false without video.
    bool GetVideoSize(long* width, long* height) const;
    // The window becomes a child of `owner` (made at the first call).
    bool SetOwner(HWND owner);
    bool SetWindowStyle(LONG style);
    bool SetWindowPosition(long left, long top, long width, long height);
    bool GetWindowPosition(long* left, long* top, long* width, long* height) const;
    bool SetBorderColor(COLORREF colour);
    bool SetMessageDrain(HWND drain);
    bool SetVisible(bool visible);
    // The window (tests); null before SetOwner or without video.
    HWND VideoWindow() const { return m_videoWindow; }
    HWND MessageDrain() const { return m_drain; }
    COLORREF BorderColor() const { return m_border; }
    // Draws the window's content: the current frame over the border colour.
    void PaintVideo(HDC dc, const RECT& client) const;

private:
    void Play(DWORD fromMs);
    void Completed();
    void VideoTick();
    void Halt(); // keeps the position and stops the output
    DWORD VideoPosition() const;

    std::u16string m_path;
    DWORD m_lengthMs = 0;
    DWORD m_positionMs = 0; // where the sound stands while not running
    DWORD m_startedAt = 0;  // where the running part began
    State m_state = State::Stopped;
    long m_volume = kVolumeFull;
    bool m_complete = false;
    std::unique_ptr<AudioPlayer> m_player;
    std::deque<long> m_events;
    std::unique_ptr<VideoDecoder> m_video;
    std::unique_ptr<ClockTimer> m_videoClock;
    DWORD m_videoRunStart = 0; // timeGetTime when the video last started running
    HWND m_videoWindow = nullptr;
    HWND m_drain = nullptr;
    COLORREF m_border = 0;
    HWND m_notifyWindow = nullptr;
    UINT m_notifyMessage = 0;
    LONG_PTR m_notifyInstance = 0;
};

namespace test
{
// Tests: graphs rendered from now on offer no video window (a graph the
// caller must give up on); false goes back.
void RefuseVideoWindow(bool refuse);
bool VideoWindowRefused();
} // namespace test

} // namespace media
