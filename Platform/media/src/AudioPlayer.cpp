// The player: FFmpeg's decode into memory, then QAudioSink (pull mode, over a
// buffer of the whole sound) or the silent sink (a thread timer of the
// user-interface thread taking the samples due by the message clock).
#include "Platform/media/AudioPlayer.h"

#include "ClockTimer.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageClock.h"

// Plays one sound at a time, decoded in full before the first sample goes out. Play ends the sound
// before it, decodes the file, drops what lies before the start time, then picks the device or the
// silent timer; both routes read the same samples and finish in State::End, which frees the output
// and reports the reason. The test sink is shared by all players under a lock, and each player
// takes its own copy in Play. The rest of the state belongs to one player and has no lock.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace media
{
namespace
{
// Guards the sink held in TestSink. Both callers, CurrentTestSink and SetSampleSink, lock it
// first, because TestSink itself takes no lock and returns a bare reference.
std::mutex sinkLock;
SampleSink& TestSink()
{
    static SampleSink sink;
    return sink;
}

// Returns a copy, so the lock is not held while a sink runs, and a sound already playing keeps its
// sink when another is set.
SampleSink CurrentTestSink()
{
    std::lock_guard guard(sinkLock);
    return TestSink();
}

// A program a test started (LUMIO_TEST_HOOKS=1) writes what its silent sink
// takes to the file LUMIO_AUDIO_CAPTURE names, as raw 16-bit little-endian PCM.
std::string CaptureFile()
{
    const char* hooks = std::getenv("LUMIO_TEST_HOOKS");
    const char* file = std::getenv("LUMIO_AUDIO_CAPTURE");
    if (!hooks || std::strcmp(hooks, "1") != 0 || !file || !*file)
        return {};
    return file;
}

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The closers let unique_ptr free FFmpeg's objects on every early return. FFmpeg's free functions
// take the address of a pointer and null it; here that is the parameter's own copy, which is
// harmless because unique_ptr gives up its pointer as well.
struct FormatCloser
{
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ResamplerCloser
{
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameCloser
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Converts decoded frames to interleaved 16-bit samples of the same rate and channels.
bool AppendConverted(SwrContext* resampler, const AVFrame* frame, int channels, std::vector<std::int16_t>& samples)
{
    const int inCount = frame ? frame->nb_samples : 0;
    // An upper bound in samples per channel, not the exact number. The vector grows to this bound
    // first and is cut back to what was really made: with room 1024 and 2 channels it grows by
    // 2048 values, and if 1000 are made, 2000 stay.
    const int room = swr_get_out_samples(resampler, inCount);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    // Kept as an index, since resize may move the samples and leave a pointer taken earlier
    // dangling.
    const size_t at = samples.size();
    samples.resize(at + size_t(room) * size_t(channels));
    uint8_t* out = reinterpret_cast<uint8_t*>(samples.data() + at);
    const int made = swr_convert(resampler, &out, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                 inCount);
    if (made < 0)
    {
        samples.resize(at);
        return false;
    }
    samples.resize(at + size_t(made) * size_t(channels));
    return true;
}
} // namespace

// All or nothing: a read or decode error anywhere in the file fails the whole call and leaves
// `out` empty, and success means at least one sample. The sound is held in memory, so a minute of
// 44100 Hz stereo takes 60 * 44100 * 2 * 2 = 10584000 bytes.
bool DecodeAudioFile(const std::u16string& path, DecodedAudio& out, std::string* error)
{
    out = DecodedAudio{};
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        out = DecodedAudio{};
        return false;
    };
    const std::string file = win32::Utf16ToUtf8(path);
    AVFormatContext* opened = nullptr;
    if (int r = avformat_open_input(&opened, file.c_str(), nullptr, nullptr); r < 0)
        return fail("open: " + AvError(r));
    // Ownership begins only after a successful open; when opening fails, FFmpeg has already freed
    // the context.
    std::unique_ptr<AVFormatContext, FormatCloser> input(opened);
    if (int r = avformat_find_stream_info(input.get(), nullptr); r < 0)
        return fail("stream information: " + AvError(r));
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return fail("no sound stream");
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) < 0)
        return fail("decoder parameters");
    if (int r = avcodec_open2(decoder.get(), codec, nullptr); r < 0)
        return fail("decoder: " + AvError(r));
    // Some files give a channel count without saying which speakers are meant. The usual layout
    // for that count is filled in, stereo for 2, so that the converter below gets a definite one.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&decoder->ch_layout, decoder->ch_layout.nb_channels);
    const int channels = decoder->ch_layout.nb_channels;
    const int rate = decoder->sample_rate;
    if (channels <= 0 || rate <= 0)
        return fail("no channels or rate");
    SwrContext* made = nullptr;
    // Layout and rate are the same on both sides, so only the sample format changes, for instance
    // from planar float to interleaved 16-bit.
    if (swr_alloc_set_opts2(&made, &decoder->ch_layout, AV_SAMPLE_FMT_S16, rate, &decoder->ch_layout,
                            decoder->sample_fmt, rate, 0, nullptr) < 0 ||
        !made)
        return fail("converter");
    std::unique_ptr<SwrContext, ResamplerCloser> resampler(made);
    if (swr_init(resampler.get()) < 0)
        return fail("converter start");
    out.format = AudioFormat{rate, channels};
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    if (!packet || !frame)
        return fail("memory");
    // Every frame the decoder gives for what it was sent.
    const auto drain = [&]() -> bool {
        for (;;)
        {
            const int r = avcodec_receive_frame(decoder.get(), frame.get());
            // Neither code is an error: the first says the decoder wants another packet, the
            // second that it has been flushed completely.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            const bool converted = AppendConverted(resampler.get(), frame.get(), channels, out.samples);
            av_frame_unref(frame.get());
            if (!converted)
                return false;
        }
    };
    for (;;)
    {
        const int r = av_read_frame(input.get(), packet.get());
        if (r == AVERROR_EOF)
            break;
        if (r < 0)
            return fail("read: " + AvError(r));
        if (packet->stream_index == stream)
        {
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            // The decoder keeps its own reference to the data it accepts, so the packet is
            // released before the result is looked at and no return path leaks it.
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return fail("decode: " + AvError(sent));
            if (!drain())
                return fail("decode");
        }
        else
            av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input is over, so it gives out the frames it was
    // holding back. The resampler is flushed after that, since those last frames still pass
    // through it.
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain() || !AppendConverted(resampler.get(), nullptr, channels, out.samples))
        return fail("decode at the end");
    if (out.samples.empty())
        return fail("no samples");
    return true;
}

SampleSink SetSampleSink(SampleSink sink)
{
    std::lock_guard guard(sinkLock);
    SampleSink previous = std::move(TestSink());
    TestSink() = std::move(sink);
    return previous;
}

struct AudioPlayer::State
{
    AudioPlayerOptions options;
    std::u16string path;
    DecodedAudio sound;
    bool playing = false;
    // The device.
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<QBuffer> buffer; // its own copy of the samples
    // The silent sink: its thread timer, the clock at its start, samples taken.
    ClockTimer timer;
    bool silent = false;
    DWORD startTime = 0;
    // Counts single values, not frames: one stereo frame adds 2.
    size_t taken = 0;
    SampleSink testSink;
    std::FILE* capture = nullptr;
    double gain = 1.0;
    std::vector<std::int16_t> scaled; // the run taken, scaled by the gain

    // The run of samples as it goes out: scaled when the gain is not 1.
    const std::int16_t* Out(const std::int16_t* from, size_t count)
    {
        if (gain == 1.0)
            return from;
        scaled.resize(count);
        for (size_t i = 0; i < count; ++i)
            scaled[i] = static_cast<std::int16_t>(std::lround(std::clamp(from[i] * gain, -32768.0, 32767.0)));
        return scaled.data();
    }

    // The samples due at `time` go to the test's sink and the capture file;
    // the last of them ends the sound.
    void Take(DWORD time)
    {
        if (!playing || !silent)
            return;
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 is
        // 0x200, or 512 ms.
        const std::uint64_t elapsed = DWORD(time - startTime);
        const size_t channels = size_t(sound.format.channels);
        // Worked out from the whole time since the start, so rounding does not add up and a late
        // tick catches up. At 11025 Hz, 20 ms gives 220 frames and 40 ms gives 441, not 440.
        const size_t frames = size_t(elapsed * std::uint64_t(sound.format.sampleRate) / 1000);
        const size_t due = std::min(sound.samples.size(), frames * channels);
        if (due > taken)
        {
            const size_t count = due - taken;
            const std::int16_t* from = Out(sound.samples.data() + taken, count);
            taken = due;
            if (capture)
            {
                std::fwrite(from, sizeof(std::int16_t), count, capture);
                std::fflush(capture);
            }
            if (testSink)
                testSink(sound.format, from, count);
        }
        // Checked even when nothing was due, so a sound whose start time lies past its end
        // finishes at the first tick.
        if (taken >= sound.samples.size())
            End(kEnded);
    }

    // The one way out for both outputs, harmless when nothing plays. The decoded sound stays, so
    // the length and format can still be asked for afterwards.
    void End(int reason)
    {
        // Cleared before the output is torn down, with the old value kept, so `finished` is called
        // once per sound that really started and not for a Play that failed.
        const bool was = playing;
        playing = false;
        timer.Stop();
        if (sink)
        {
            // This may run in the sink's own signal: it goes once that returns.
            sink->disconnect();
            sink->stop();
            sink.release()->deleteLater();
        }
        if (buffer)
            buffer.release()->deleteLater();
        if (capture)
        {
            std::fclose(capture);
            capture = nullptr;
        }
        testSink = nullptr;
        path.clear();
        // Last, when the output is already released and the player reads as idle to whoever is
        // called.
        if (was && options.finished)
            options.finished(reason);
    }
};

AudioPlayer::AudioPlayer(AudioPlayerOptions options) : state(std::make_unique<State>())
{
    state->options = std::move(options);
}

AudioPlayer::~AudioPlayer()
{
    // Dropped before End, which would otherwise report to an owner that is being destroyed.
    state->options.finished = nullptr; // the owner is going
    state->End(kStopped);
}

bool AudioPlayer::Play(const std::u16string& path, DWORD startMs)
{
    // A sound still playing is reported as stopped here, before the new file is opened; it does
    // not resume if that file fails to decode.
    state->End(kStopped);
    DecodedAudio sound;
    if (!DecodeAudioFile(path, sound))
        return false;
    // The samples before the start are left out.
    const std::size_t skip = std::min(sound.samples.size(), std::size_t(std::uint64_t(startMs) * std::uint64_t(sound.format.sampleRate) / 1000) *
                                                                 std::size_t(std::max(1, sound.format.channels)));
    sound.samples.erase(sound.samples.begin(), sound.samples.begin() + std::ptrdiff_t(skip));
    State& s = *state;
    s.sound = std::move(sound);
    s.taken = 0;
    s.startTime = win::GetMessageClock();
    s.testSink = CurrentTestSink();
    const std::string capture = CaptureFile();
    QAudioFormat format;
    format.setSampleRate(s.sound.format.sampleRate);
    format.setChannelCount(s.sound.format.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    // A test sink or a capture file takes the sound away from the device, and without a Qt
    // application the device is not tried. A missing device, or one that refuses the format, also
    // falls back to silence, so Play still succeeds and the sound ends on time.
    s.silent = s.testSink || !capture.empty() || !QCoreApplication::instance();
    QAudioDevice device;
    if (!s.silent)
    {
        device = QMediaDevices::defaultAudioOutput();
        s.silent = device.isNull() || !device.isFormatSupported(format);
    }
    if (s.silent)
    {
        if (!capture.empty())
            s.capture = std::fopen(capture.c_str(), "ab");
        State* self = &s;
        // The callback holds a bare pointer to the state, which is sound because End stops the
        // timer and the destructor calls End.
        if (!s.timer.Start(kSilentPeriodMs, [self](DWORD time) { self->Take(time); }))
        {
            s.End(kStopped);
            return false;
        }
    }
    else
    {
        s.buffer = std::make_unique<QBuffer>();
        s.buffer->setData(reinterpret_cast<const char*>(s.sound.samples.data()),
                          qsizetype(s.sound.samples.size() * sizeof(std::int16_t)));
        s.buffer->open(QIODevice::ReadOnly);
        s.sink = std::make_unique<QAudioSink>(device, format);
        State* self = &s;
        QObject::connect(s.sink.get(), &QAudioSink::stateChanged, [self](QAudio::State now) {
            // The buffer ran dry: the sound has been played.
            if (now == QAudio::IdleState && self->playing)
                self->End(kEnded);
        });
        s.sink->setVolume(s.gain); // the device scales by the gain
        s.sink->start(s.buffer.get());
        if (s.sink->error() != QAudio::NoError)
        {
            s.End(kStopped);
            return false;
        }
    }
    s.path = path;
    s.playing = true;
    return true;
}

void AudioPlayer::Stop() { state->End(kStopped); }

bool AudioPlayer::IsPlaying() const { return state->playing; }

const std::u16string& AudioPlayer::GetPath() const { return state->path; }

// Counted from the start time given to Play, not from the beginning of the file, and 0 when
// nothing plays. In silence it moves on only with each timer tick.
DWORD AudioPlayer::GetPosition() const
{
    const State& s = *state;
    if (!s.playing || s.sound.format.sampleRate <= 0)
        return 0;
    if (s.sink)
        return DWORD(s.sink->processedUSecs() / 1000);
    const std::uint64_t frames = s.taken / size_t(s.sound.format.channels);
    return DWORD(frames * 1000 / std::uint64_t(s.sound.format.sampleRate));
}

// The length of what was kept after the skip: a 10 s file started at 4000 ms gives 6000.
DWORD AudioPlayer::GetLength() const
{
    const State& s = *state;
    if (s.sound.format.sampleRate <= 0 || s.sound.format.channels <= 0)
        return 0;
    const std::uint64_t frames = s.sound.samples.size() / size_t(s.sound.format.channels);
    return DWORD(frames * 1000 / std::uint64_t(s.sound.format.sampleRate));
}

AudioFormat AudioPlayer::GetFormat() const { return state->sound.format; }

bool AudioPlayer::IsSilent() const { return state->silent; }

// Negative gains become 0. The value outlives the sound and applies to later ones too; the silent
// output uses it from its next tick.
void AudioPlayer::SetGain(double gain)
{
    state->gain = std::max(0.0, gain);
    if (state->sink)
        state->sink->setVolume(state->gain);
}
} // namespace media
