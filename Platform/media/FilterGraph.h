// A media graph for one sound file, as the slide show's audio groups play
// theirs: RenderFile, then Run, Pause and Stop (the media control), the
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
// Output goes through AudioPlayer (AudioPlayer.h): the device, or the
// silent sink on the message clock. User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <deque>
#include <memory>
#include <string>

namespace media
{

class AudioPlayer;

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

    // Opens the file: false when it does not decode as sound.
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

private:
    void Play(DWORD fromMs);
    void Completed();

    std::u16string m_path;
    DWORD m_lengthMs = 0;
    DWORD m_positionMs = 0; // where the sound stands while not running
    DWORD m_startedAt = 0;  // where the running part began
    State m_state = State::Stopped;
    long m_volume = kVolumeFull;
    bool m_complete = false;
    std::unique_ptr<AudioPlayer> m_player;
    std::deque<long> m_events;
    HWND m_notifyWindow = nullptr;
    UINT m_notifyMessage = 0;
    LONG_PTR m_notifyInstance = 0;
};

} // namespace media
