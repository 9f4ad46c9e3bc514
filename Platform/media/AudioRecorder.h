// Sound recorded from the system's audio input, as PCM bytes in the format
// asked for.
//
// Qt Multimedia's QAudioSource on the chosen input device takes the
// samples; the recorder keeps what arrived until its owner takes it and
// calls `arrived` each time at least one chunk more waits. A test (or a
// program a test started with LUMIO_TEST_HOOKS=1 and LUMIO_AUDIO_SOURCE
// naming a WAV file) records from that file instead of a device: it takes
// the file's own format alone, and its data bytes, as they stand, arrive
// chunk by chunk at the byte rate of that format, on a thread timer of the
// user-interface thread by the message clock; once they are all taken
// nothing more arrives.
//
//     media::AudioRecorder recorder({.format = {22050, 16, 1}, .chunkBytes = 5512,
//                                    .arrived = [&] { SetEvent(event); }});
//     if (recorder.Start()) ... recorder.Take(bytes, recorder.Available() / chunk * chunk) ...
//     recorder.Stop();
//
// User-interface thread only: the recorder, its source and the arrived call.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media
{
// A PCM format: samples a second, 8 or 16 bits a sample, 1 or 2 channels.
struct PcmFormat
{
    int sampleRate = 0;
    int bits = 0;
    int channels = 0;
    int BlockAlign() const { return bits / 8 * channels; }
    int BytesPerSecond() const { return BlockAlign() * sampleRate; }
    bool operator==(const PcmFormat&) const = default;
};

struct CaptureDevice
{
    std::u16string id; // empty: the system's default input
    std::u16string description;
};

// The inputs a recorder can take: the default input first (empty id), then
// every input device. With a test source, that source alone; empty without
// any input.
std::vector<CaptureDevice> ListCaptureDevices();

struct AudioRecorderOptions
{
    std::u16string deviceId; // empty: the default input
    PcmFormat format;
    // `arrived` comes once per chunk of this many bytes.
    std::size_t chunkBytes = 4096;
    std::function<void()> arrived;
};

class AudioRecorder
{
public:
    // The test source hands over its bytes every this many ms.
    static constexpr UINT kTestSourcePeriodMs = 20;

    explicit AudioRecorder(AudioRecorderOptions options);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Whether the input takes the format (the test source: its file's own).
    static bool IsFormatSupported(const std::u16string& deviceId, const PcmFormat& format);

    // Starts recording, the bytes kept before dropped; false when the input
    // does not start.
    bool Start();
    // Stops; what arrived stays to be taken.
    void Stop();
    bool IsRecording() const;
    // Bytes waiting to be taken.
    std::size_t Available() const;
    // Appends at most `count` waiting bytes to `out`, oldest first; the count taken.
    std::size_t Take(std::vector<std::uint8_t>& out, std::size_t count);

private:
    struct State;
    std::unique_ptr<State> state;
};

// Tests: from now on recorders take the data bytes of this WAV file instead
// of a device; empty goes back to the devices. The previous one is returned.
std::u16string SetCaptureSourceFile(const std::u16string& wavPath);
} // namespace media
