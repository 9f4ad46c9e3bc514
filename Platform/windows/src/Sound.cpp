// PlaySoundW over Qt Multimedia: one player for the process, fed from a file
// or from WAV bytes held in a buffer.

#include "Platform/windows/Sound.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "WindowSystem.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace win
{
namespace
{
std::mutex playerMutex;
SoundPlayer& Player()
{
    static SoundPlayer player;
    return player;
}

// The process's Qt player and the buffer it reads from (GUI thread only).
struct QtSound
{
    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QBuffer> buffer;
    QByteArray bytes;
};
QtSound& Qt()
{
    static QtSound sound;
    return sound;
}

bool Playing()
{
    auto& s = Qt();
    return s.player && s.player->playbackState() == QMediaPlayer::PlayingState;
}

void Stop()
{
    auto& s = Qt();
    if (s.player)
        s.player->stop();
}

bool PlayWithQt(const SoundRequest& request)
{
    auto& s = Qt();
    if (!s.player)
    {
        s.player = std::make_unique<QMediaPlayer>();
        s.output = std::make_unique<QAudioOutput>();
        s.player->setAudioOutput(s.output.get());
    }
    s.player->stop();
    s.bytes = QByteArray(reinterpret_cast<const char*>(request.wave.data()), static_cast<qsizetype>(request.wave.size()));
    s.buffer = std::make_unique<QBuffer>(&s.bytes);
    s.buffer->open(QIODevice::ReadOnly);
    s.player->setSourceDevice(s.buffer.get(), QUrl(QStringLiteral("sound.wav")));
    s.player->setLoops(request.flags & SND_LOOP ? QMediaPlayer::Infinite : 1);
    s.player->play();
    if (!(request.flags & SND_ASYNC) && !(request.flags & SND_LOOP))
    {
        // A synchronous sound returns when it has ended (or failed).
        QEventLoop loop;
        QObject::connect(s.player.get(), &QMediaPlayer::playbackStateChanged, &loop, [&](QMediaPlayer::PlaybackState st) {
            if (st == QMediaPlayer::StoppedState)
                loop.quit();
        });
        QObject::connect(s.player.get(), &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
        if (s.player->playbackState() == QMediaPlayer::PlayingState)
            loop.exec();
    }
    return s.player->error() == QMediaPlayer::NoError;
}

// The WAV bytes a RIFF header in memory announces, when it is one.
bool WaveInMemory(const void* data, std::vector<BYTE>& out)
{
    const auto* p = static_cast<const BYTE*>(data);
    if (!p || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;
    std::uint32_t size = 0;
    std::memcpy(&size, p + 4, 4);
    constexpr std::uint32_t kLargest = 256u << 20; // no sound of the program comes near
    if (size < 4 || size > kLargest)
        return false;
    out.assign(p, p + size + 8);
    return true;
}

bool ReadWaveFile(const std::u16string& name, std::vector<BYTE>& out)
{
    std::ifstream in(win32::Utf16ToUtf8(name), std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out.size() >= 12 && std::memcmp(out.data(), "RIFF", 4) == 0 && std::memcmp(out.data() + 8, "WAVE", 4) == 0;
}

bool ReadWaveResource(HMODULE module, LPCWSTR name, std::vector<BYTE>& out)
{
    HRSRC r = FindResourceW(module, name, RT_WAVE);
    if (!r)
        return false;
    auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, r)));
    DWORD size = SizeofResource(module, r);
    if (!data || size < 12)
        return false;
    out.assign(data, data + size);
    return true;
}
} // namespace

SoundPlayer SetSoundPlayer(SoundPlayer player)
{
    std::lock_guard lock(playerMutex);
    SoundPlayer old = std::move(Player());
    Player() = std::move(player);
    return old;
}
} // namespace win

using namespace win;

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags)
{
    SoundPlayer player;
    {
        std::lock_guard lock(playerMutex);
        player = Player();
    }
    const bool gui = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!sound || (flags & SND_PURGE))
    {
        if (!player && gui)
            Stop();
        return TRUE;
    }
    if ((flags & SND_NOSTOP) && !player && gui && Playing())
        return FALSE;
    SoundRequest request;
    request.module = module;
    request.flags = flags;
    bool found = false;
    // SND_RESOURCE includes the SND_MEMORY bit: test it first.
    if ((flags & SND_RESOURCE) == SND_RESOURCE)
    {
        if (IS_INTRESOURCE(sound))
            request.name = u"#" + win32::Utf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(sound)));
        found = IS_INTRESOURCE(sound) && ReadWaveResource(module, sound, request.wave);
    }
    else if ((flags & SND_MEMORY) && !(flags & SND_FILENAME))
        found = WaveInMemory(sound, request.wave);
    else
    {
        request.name = sound;
        found = ReadWaveFile(request.name, request.wave);
    }
    if (!found)
        return FALSE;
    if (player)
        return player(request) ? TRUE : FALSE;
    if (!gui)
        return FALSE; // the Qt player lives on the GUI thread
    return PlayWithQt(request) ? TRUE : FALSE;
}
