#include "Platform/media/FilterGraph.h"

#include "Platform/media/AudioPlayer.h"
#include "Platform/windows/Message.h"

#include <algorithm>
#include <cmath>

namespace media
{

FilterGraph::FilterGraph() = default;

FilterGraph::~FilterGraph()
{
    if (m_player)
        m_player->Stop();
}

bool FilterGraph::RenderFile(const std::u16string& path)
{
    DecodedAudio sound;
    if (!DecodeAudioFile(path, sound) || sound.format.sampleRate <= 0 || sound.format.channels <= 0)
        return false;
    m_path = path;
    const std::uint64_t frames = sound.samples.size() / static_cast<size_t>(sound.format.channels);
    m_lengthMs = static_cast<DWORD>(frames * 1000 / static_cast<std::uint64_t>(sound.format.sampleRate));
    m_positionMs = 0;
    m_state = State::Stopped;
    m_player = std::make_unique<AudioPlayer>(AudioPlayerOptions{.finished = [this](int reason) {
        if (reason == AudioPlayer::kEnded)
            Completed();
    }});
    return true;
}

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
    m_player->SetGain(GainOfVolume(m_volume));
    m_player->Play(m_path, fromMs);
}

void FilterGraph::Completed()
{
    // The graph keeps running at the end, as a media graph does, until stopped.
    m_complete = true;
    m_positionMs = m_lengthMs;
    m_events.push_back(EC_COMPLETE);
    if (m_notifyWindow && m_notifyMessage)
        PostMessageW(m_notifyWindow, m_notifyMessage, 0, m_notifyInstance);
}

bool FilterGraph::Run()
{
    if (!m_player)
        return false;
    if (m_state != State::Running)
        Play(m_positionMs);
    m_state = State::Running;
    return true;
}

bool FilterGraph::Pause()
{
    if (!m_player)
        return false;
    if (m_state == State::Running)
    {
        m_positionMs = static_cast<DWORD>(GetCurrentPosition() / kUnitsPerMs);
        m_player->Stop();
    }
    m_state = State::Paused;
    return true;
}

bool FilterGraph::Stop()
{
    if (!m_player)
        return false;
    if (m_state == State::Running)
    {
        m_positionMs = static_cast<DWORD>(GetCurrentPosition() / kUnitsPerMs);
        m_player->Stop();
    }
    m_state = State::Stopped;
    return true;
}

LONGLONG FilterGraph::GetDuration() const { return static_cast<LONGLONG>(m_lengthMs) * kUnitsPerMs; }

LONGLONG FilterGraph::GetCurrentPosition() const
{
    DWORD at = m_positionMs;
    if (m_state == State::Running && !m_complete)
        at = std::min(m_lengthMs, m_startedAt + m_player->GetPosition());
    return static_cast<LONGLONG>(at) * kUnitsPerMs;
}

bool FilterGraph::SetCurrentPosition(LONGLONG position)
{
    if (!m_player || position < 0)
        return false;
    m_positionMs = static_cast<DWORD>(std::min<LONGLONG>(position / kUnitsPerMs, m_lengthMs));
    if (m_state == State::Running)
        Play(m_positionMs);
    return true;
}

bool FilterGraph::SetVolume(long volume)
{
    if (volume < kVolumeSilent || volume > kVolumeFull)
        return false;
    m_volume = volume;
    if (m_player)
        m_player->SetGain(GainOfVolume(volume));
    return true;
}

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

} // namespace media
