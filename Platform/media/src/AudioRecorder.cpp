// The recorder: QAudioSource in push mode on the chosen input, or the test
// source (a WAV file's data bytes handed over on a thread timer of the
// user-interface thread by the message clock).
#include "Platform/media/AudioRecorder.h"

#include "ClockTimer.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageClock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>

namespace media
{
namespace
{
// Holds the path in a function-local static handed out by reference, so SourceFile reads and
// SetCaptureSourceFile replaces the same string.
std::u16string& TestSourcePath()
{
    static std::u16string path; // user-interface thread only
    return path;
}

// The test source: the one a test set, else LUMIO_AUDIO_SOURCE in a program a
// test started.
std::u16string SourceFile()
{
    // A path set by a test wins over the environment. The variable counts only when
    // LUMIO_TEST_HOOKS is exactly "1", so setting LUMIO_AUDIO_SOURCE alone leaves the real devices
    // in use.
    if (!TestSourcePath().empty())
        return TestSourcePath();
    const char* hooks = std::getenv("LUMIO_TEST_HOOKS");
    const char* file = std::getenv("LUMIO_AUDIO_SOURCE");
    if (!hooks || std::strcmp(hooks, "1") != 0 || !file || !*file)
        return {};
    return win32::Utf8ToUtf16(file);
}

// Reads four bytes, lowest first, whatever the machine's byte order. Each goes through uint8_t
// because a signed char of 0xAC would otherwise extend its sign over the higher bytes: 44 AC 00 00
// must give 44100.
std::uint32_t Le32(const char* p)
{
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
           std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

// A RIFF WAVE file's PCM format ("fmt ") and the bytes of its "data" chunk;
// false when it has no data.
bool ReadWave(const std::u16string& path, PcmFormat* format, std::vector<std::uint8_t>* data)
{
    std::ifstream in(win32::Utf16ToUtf8(path), std::ios::binary);
    char head[12] = {};
    if (!in.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    // Walks the chunks in file order, so the format is reported only if "fmt " comes before
    // "data". Either output may be null when the caller wants just the other.
    for (char chunk[8]; in.read(chunk, 8);)
    {
        const std::uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            char fmt[16] = {};
            in.read(fmt, 16);
            if (format)
                *format = PcmFormat{int(Le32(fmt + 4)), std::uint8_t(fmt[14]) | std::uint8_t(fmt[15]) << 8,
                                    std::uint8_t(fmt[2]) | std::uint8_t(fmt[3]) << 8};
            // Skips what is left of the chunk after the 16 bytes read, plus the pad byte that
            // follows an odd size. A size of 18 skips 2, and a size of 17 skips 1 + 1.
            in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
            continue;
        }
        if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (data)
            {
                data->resize(size);
                in.read(reinterpret_cast<char*>(data->data()), std::streamsize(size));
                // A file cut short gives fewer bytes than its header claims, so the buffer shrinks
                // to what was read.
                data->resize(std::size_t(in.gcount()));
            }
            return true;
        }
        in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
    return false;
}

// Anything but 8 bits becomes Int16, so callers check Usable first.
QAudioFormat QtFormat(const PcmFormat& format)
{
    QAudioFormat q;
    q.setSampleRate(format.sampleRate);
    q.setChannelCount(format.channels);
    q.setSampleFormat(format.bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return q;
}

// Finds the input for an id as ListCaptureDevices gives it, where empty means the system default.
// A null device comes back when no id matches or no Qt application exists yet.
QAudioDevice InputDevice(const std::u16string& id)
{
    if (!QCoreApplication::instance())
        return {};
    if (id.empty())
        return QMediaDevices::defaultAudioInput();
    const QByteArray wanted = QByteArray::fromStdString(win32::Utf16ToUtf8(id));
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (device.id() == wanted)
            return device;
    return {};
}

bool Usable(const PcmFormat& format)
{
    return format.sampleRate > 0 && (format.bits == 8 || format.bits == 16) &&
           (format.channels == 1 || format.channels == 2);
}
} // namespace

// Returns the path set before, so a test can put it back afterwards. Setting an empty path hands
// the choice back to the environment variable.
std::u16string SetCaptureSourceFile(const std::u16string& wavPath)
{
    std::u16string previous = std::move(TestSourcePath());
    TestSourcePath() = wavPath;
    return previous;
}

// The first entry has an empty id and stands for the default input, which InputDevice resolves
// anew on each use. The same device then appears again under its own id. With a test source set,
// that source is the sole entry.
std::vector<CaptureDevice> ListCaptureDevices()
{
    std::vector<CaptureDevice> devices;
    if (const std::u16string source = SourceFile(); !source.empty())
    {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
        // shown.
        devices.push_back({u"", u"Test source (" + source.substr(source.find_last_of(u'/') + 1) + u")"});
        return devices;
    }
    if (!QCoreApplication::instance() || QMediaDevices::defaultAudioInput().isNull())
        return devices;
    devices.push_back({u"", win32::Utf8ToUtf16(QMediaDevices::defaultAudioInput().description().toStdString())});
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        devices.push_back({win32::Utf8ToUtf16(device.id().toStdString()),
                           win32::Utf8ToUtf16(device.description().toStdString())});
    return devices;
}

struct AudioRecorder::State
{
    AudioRecorderOptions options;
    // Bytes arrived and not yet taken, oldest first. They outlast Stop and are dropped by the next
    // Start.
    std::deque<std::uint8_t> kept;
    bool recording = false;
    // Counted from the front of `kept`, so Take lowers it along with the bytes it removes.
    std::size_t signalled = 0; // bytes `arrived` was called for
    // The device.
    std::unique_ptr<QAudioSource> source;
    // Belongs to `source`, which makes it in start(), so it is never deleted here. It is null for
    // the test source and after Close.
    QIODevice* io = nullptr;
    // The test source: its bytes, how many handed over, its timer and start.
    std::vector<std::uint8_t> fileBytes;
    std::size_t handed = 0;
    ClockTimer timer;
    // Message clock time at Start, from which HandOver measures what is due.
    DWORD startTime = 0;

    void Arrived(const std::uint8_t* bytes, std::size_t count)
    {
        kept.insert(kept.end(), bytes, bytes + count);
        const std::size_t chunk = std::max<std::size_t>(1, options.chunkBytes);
        // One call per whole chunk more than the owner was told of.
        while (kept.size() >= signalled + chunk)
        {
            signalled += chunk;
            if (options.arrived)
                options.arrived();
        }
    }
    // The test source's bytes due at `time`.
    void HandOver(DWORD time)
    {
        if (!recording)
            return;
        // Unsigned 32-bit subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and
        // a time of 0x10 give 32 ms.
        const std::uint64_t elapsed = DWORD(time - startTime);
        const std::size_t align = std::size_t(std::max(1, options.format.BlockAlign()));
        // Computes the total due since the start, not since the last tick, so late ticks catch up
        // and rounding does not add up. At 44100 bytes a second, 15 ms makes 661 bytes, cut to 660
        // for blocks of 2 so that no sample is split.
        std::size_t due = std::size_t(elapsed * std::uint64_t(options.format.BytesPerSecond()) / 1000);
        due = std::min(fileBytes.size(), due / align * align);
        if (due > handed)
        {
            const std::size_t from = handed;
            // Moved on before Arrived, because the owner's callback runs inside that call.
            handed = due;
            Arrived(fileBytes.data() + from, due - from);
        }
    }
    // Ends either source and may be called when nothing runs. Kept bytes stay for Take.
    void Close()
    {
        recording = false;
        timer.Stop();
        if (source)
        {
            // Signals are cut first, so that stopping the source cannot run the readyRead handler
            // again.
            source->disconnect();
            if (io)
                io->disconnect();
            source->stop();
            // Deletion waits for the event loop, because the owner may stop from its `arrived`
            // callback while the device is still emitting readyRead further up the stack.
            source.release()->deleteLater();
            io = nullptr;
        }
    }
};

AudioRecorder::AudioRecorder(AudioRecorderOptions options) : state(std::make_unique<State>())
{
    state->options = std::move(options);
}

AudioRecorder::~AudioRecorder()
{
    // Close is used here instead of Stop, so bytes still in the device are dropped and not
    // announced.
    state->options.arrived = nullptr; // the owner is going
    state->Close();
}

bool AudioRecorder::IsFormatSupported(const std::u16string& deviceId, const PcmFormat& format)
{
    if (!Usable(format))
        return false;
    // The test source takes its file's own format alone.
    if (const std::u16string file = SourceFile(); !file.empty())
    {
        PcmFormat own;
        return ReadWave(file, &own, nullptr) && own == format;
    }
    const QAudioDevice device = InputDevice(deviceId);
    return !device.isNull() && device.isFormatSupported(QtFormat(format));
}

bool AudioRecorder::Start()
{
    State& s = *state;
    // Starting again ends a running recording and discards what was not taken, even if the new
    // start then fails.
    s.Close();
    s.kept.clear();
    s.signalled = 0;
    if (!Usable(s.options.format))
        return false;
    if (const std::u16string file = SourceFile(); !file.empty())
    {
        s.fileBytes.clear();
        ReadWave(file, nullptr, &s.fileBytes);
        s.handed = 0;
        // Taken from the clock whose time the ticks carry, so the two can be subtracted.
        s.startTime = win::GetMessageClock();
        State* self = &s;
        if (!s.timer.Start(kTestSourcePeriodMs, [self](DWORD time) { self->HandOver(time); }))
            return false;
        s.recording = true;
        return true;
    }
    const QAudioDevice device = InputDevice(s.options.deviceId);
    if (device.isNull() || !device.isFormatSupported(QtFormat(s.options.format)))
        return false;
    s.source = std::make_unique<QAudioSource>(device, QtFormat(s.options.format));
    // start() without an argument is push mode: Qt returns a device to read from and signals when
    // it has data.
    s.io = s.source->start();
    if (!s.io || s.source->error() != QAudio::NoError)
    {
        s.Close();
        return false;
    }
    State* self = &s;
    // The handler holds a bare pointer to the state, which Close accounts for by disconnecting
    // before the source goes.
    QObject::connect(s.io, &QIODevice::readyRead, [self] {
        if (!self->io)
            return;
        const QByteArray bytes = self->io->readAll();
        self->Arrived(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    });
    s.recording = true;
    return true;
}

void AudioRecorder::Stop()
{
    State& s = *state;
    // Bytes the device holds but has not signalled are collected first, and may still call
    // `arrived`. The test source has no `io`, so it keeps just what its ticks handed over.
    if (s.io)
    {
        const QByteArray rest = s.io->readAll();
        s.Arrived(reinterpret_cast<const std::uint8_t*>(rest.constData()), std::size_t(rest.size()));
    }
    s.Close();
}

bool AudioRecorder::IsRecording() const { return state->recording; }

std::size_t AudioRecorder::Available() const { return state->kept.size(); }

// Appends to `out` without clearing it and returns how many bytes were moved, fewer than asked
// when less is kept.
std::size_t AudioRecorder::Take(std::vector<std::uint8_t>& out, std::size_t count)
{
    State& s = *state;
    count = std::min(count, s.kept.size());
    out.insert(out.end(), s.kept.begin(), s.kept.begin() + std::ptrdiff_t(count));
    s.kept.erase(s.kept.begin(), s.kept.begin() + std::ptrdiff_t(count));
    // Keeps the count in step with the front of `kept`. With 2500 kept and 2000 signalled, taking
    // 1000 leaves 1500 and 1000; taking 2300 instead leaves 200 and 0.
    s.signalled = s.signalled > count ? s.signalled - count : 0;
    return count;
}
} // namespace media
