// Sound files played through the system's audio output.
//
// FFmpeg decodes the file (any container and codec it knows: WAV, MP3,
// FLAC, Ogg ...) to signed 16-bit PCM at the file's own rate and channels,
// and Qt Multimedia's QAudioSink plays it. Without an audio device (a build
// machine) a silent sink takes the samples at the rate they would play, on
// the message clock (WM_TIMER's time: a test clock moves it), so the
// player's state and position run as they would with a device.
//
//     media::AudioPlayer player({.finished = [](int reason) { ... }});
//     if (player.Play(u"/home/me/Pictures/IMG_0001.wav"))
//         ... player.IsPlaying(), player.GetPosition() ...
//     player.Stop(); // also done by the destructor
//
// User-interface thread only: the player, its sink and the finished call all
// live there (the sink's timer and Qt's signals arrive through its queue).
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media
{
// Interleaved signed 16-bit samples at this rate, this many channels.
struct AudioFormat
{
    int sampleRate = 0;
    int channels = 0;
};

struct DecodedAudio
{
    AudioFormat format;
    std::vector<std::int16_t> samples; // frames x channels
};

// The whole of a sound file as 16-bit PCM at its own rate and channels (the
// file's first sound stream); false, with the reason in `error`, when it does
// not open, has no sound or does not decode.
bool DecodeAudioFile(const std::u16string& path, DecodedAudio& out, std::string* error = nullptr);

struct AudioPlayerOptions
{
    // Called when what was playing ends: kEnded (it ran out) or kStopped
    // (Stop, another Play, the player going).
    std::function<void(int reason)> finished;
};

class AudioPlayer
{
public:
    static constexpr int kEnded = 1;
    static constexpr int kStopped = 3;
    // The silent sink takes the samples due every this many ms.
    static constexpr UINT kSilentPeriodMs = 20;

    explicit AudioPlayer(AudioPlayerOptions options = {});
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Stops what plays, decodes the file and starts it `startMs` into it (a
    // start past its end plays nothing and ends at once); false when it does
    // not decode or no output starts.
    bool Play(const std::u16string& path, DWORD startMs = 0);
    void Stop();
    bool IsPlaying() const;
    // The file playing; empty when none.
    const std::u16string& GetPath() const;
    // How much has played since the start, and the whole length, in milliseconds.
    DWORD GetPosition() const;
    DWORD GetLength() const;
    // The format the samples go out in (that of the file playing).
    AudioFormat GetFormat() const;
    // Whether the samples go to the silent sink (no audio device, or a test's sink).
    bool IsSilent() const;
    // The factor the samples go out scaled by (0 silent, 1 as decoded),
    // from the next Play on and at once for what plays.
    void SetGain(double gain);

private:
    struct State;
    std::unique_ptr<State> state;
};

// Tests: from now on every player takes the silent sink and hands each run
// of samples it takes to `sink` as well; null goes back to the device. The
// previous sink is returned.
using SampleSink = std::function<void(const AudioFormat& format, const std::int16_t* samples, std::size_t count)>;
SampleSink SetSampleSink(SampleSink sink);
} // namespace media
