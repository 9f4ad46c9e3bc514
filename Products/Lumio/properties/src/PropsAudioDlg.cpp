/*
 * Plays the sound attached to a single selected picture, with a play/pause button, a stop button
 * and a clock. UpdateFromSelection exports the sound into one temporary file that the dialog owns;
 * OnPlay plays that copy, and ShowState draws the buttons and the clock from it. The methods share
 * hasSound, paused and pausedAt, the last being the millisecond at which the current or next run
 * of the player starts. The player has to let go of the temporary file before it is rewritten or
 * deleted.
 */
#include "Products/Lumio/properties/PropsAudioDlg.h"

#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Platform/media/AudioPlayer.h"
#include "Platform/media/SoundFile.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/properties/PropertyBar2.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
bool HasSoundOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    CAsset* asset = entry->GetAsset();
    return asset && (asset->HasAudio(/*skip=*/false, /*force=*/false) || asset->HasAudioFile(nullptr));
}

bool SameBytes(const std::u16string& a, const std::u16string& b)
{
    // Binary mode keeps newline translation from hiding a difference.
    std::ifstream x(win32::Utf16ToUtf8(a), std::ios::binary), y(win32::Utf16ToUtf8(b), std::ios::binary);
    // A file that cannot be opened counts as different, so UpdateFromSelection loads the sound
    // anew.
    if (!x || !y)
        return false;
    // With both ends given, equal also compares the lengths: a file that is only the beginning of
    // the other is not the same.
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Minutes, seconds and tenths, cut off and not rounded: 83456 ms gives 01:23.4.
std::u16string Clock(DWORD ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u.%u", unsigned(ms / 60000), unsigned(ms / 1000 % 60),
                  unsigned(ms / 100 % 10));
    return win32::Utf8ToUtf16(text);
}
} // namespace

// One temporary path serves the dialog for its whole life; each new selection overwrites it. An
// empty path is tested for before each export.
CPropsAudioDlg::CPropsAudioDlg(CPropertyBar2* pane)
    : CPropertyDialog(kTemplate, pane), tempPath(media::MakeTemporarySoundFile())
{
}

CPropsAudioDlg::~CPropsAudioDlg()
{
    // The player goes first, as it may still hold the file that is deleted next.
    player.reset();
    if (!tempPath.empty())
        ::DeleteFileW(tempPath.c_str());
}

bool CPropsAudioDlg::IsApplicable(const CDirRefTable& selection)
{
    return selection.GetCount() == 1 && HasSoundOf(selection.GetAt(0));
}

bool CPropsAudioDlg::IsPlaying() const { return player && player->IsPlaying(); }

BOOL CPropsAudioDlg::OnInitDialog()
{
    CPropertyDialog::OnInitDialog();
    // The callback captures this, so the player must not outlive the dialog; WM_DESTROY and the
    // destructor both reset it.
    player = std::make_unique<media::AudioPlayer>(media::AudioPlayerOptions{.finished = [this](int reason) {
        // Only the natural end rewinds. A stop made by OnPlay to pause must keep pausedAt for the
        // resume.
        if (reason == media::AudioPlayer::kEnded)
        {
            paused = false;
            pausedAt = 0;
            NoteFrameJournal(u"properties audio ends " + shownPath);
        }
        if (GetSafeHwnd())
            ShowState();
    }});
    ShowState();
    return TRUE;
}

void CPropsAudioDlg::UpdateFromSelection()
{
    const CDirRefTable& selection = pane->Selection();
    // The picture on the page shown again (its folder or its row refreshed)
    // while its sound plays: the playing goes on unless the sound changed.
    if ((IsPlaying() || paused) && selection.GetCount() == 1 && HasSoundOf(selection.GetAt(0)) &&
        EntryPathText(selection.GetAt(0)) == shownPath)
    {
        // The sound is exported to a second file, because tempPath belongs to the running or
        // paused playback.
        const std::u16string scratch = media::MakeTemporarySoundFile();
        CAsset* asset = selection.GetAt(0)->GetAsset();
        // If a step fails, the result is false and the sound is loaded from the start.
        const bool same = !scratch.empty() && asset && asset->SaveAudioAnnotation(scratch.c_str()) &&
                          SameBytes(scratch, tempPath);
        if (!scratch.empty())
            ::DeleteFileW(scratch.c_str());
        if (same)
            return;
    }
    // The player lets go of the file before it is written again.
    if (player)
        player->Stop();
    paused = false;
    pausedAt = 0;
    // Cleared before the export, so a failed one leaves the play button disabled.
    hasSound = false;
    shownPath.clear();
    if (!tempPath.empty())
        ::DeleteFileW(tempPath.c_str());
    if (selection.GetCount() == 1 && HasSoundOf(selection.GetAt(0)))
    {
        const DirEntryRefCountPtr& entry = selection.GetAt(0);
        CAsset* asset = entry->GetAsset();
        // A reported success is not enough: the file must also exist before it is offered for
        // playing.
        if (asset && !tempPath.empty() && asset->SaveAudioAnnotation(tempPath.c_str()) &&
            ::GetFileAttributesW(tempPath.c_str()) != INVALID_FILE_ATTRIBUTES)
        {
            hasSound = true;
            shownPath = EntryPathText(entry);
        }
    }
    if (GetSafeHwnd())
        ShowState();
}

void CPropsAudioDlg::ShowState()
{
    const bool playing = IsPlaying();
    ::EnableWindow(::GetDlgItem(m_hWnd, kPlay), hasSound);
    ::EnableWindow(::GetDlgItem(m_hWnd, kStop), playing || paused);
    ::SetDlgItemTextW(m_hWnd, kPlay, LoadAppString(playing ? kTextPause : kTextPlay).GetString());
    DWORD length = 0, at = paused ? pausedAt : 0;
    if (playing)
    {
        // The player counts from where this run began. A 10 s sound resumed at 3000 ms and played
        // for 2000 ms shows 5 s, and its remaining 7000 ms give the full 10 s again.
        at = pausedAt + player->GetPosition();
        length = pausedAt + player->GetLength();
    }
    else if (hasSound)
    {
        media::DecodedAudio sound;
        // Samples of all channels are counted together: 882000 samples in 2 channels at 44100 Hz
        // are 441000 frames, or 10000 ms. The 64-bit product is needed, since 32 bits would
        // overflow after about 97 s at that rate. A sound that cannot be decoded shows length 0.
        if (media::DecodeAudioFile(tempPath, sound) && sound.format.sampleRate > 0 && sound.format.channels > 0)
            length = DWORD(std::uint64_t(sound.samples.size() / std::size_t(sound.format.channels)) * 1000 /
                           std::uint64_t(sound.format.sampleRate));
    }
    ::SetDlgItemTextW(m_hWnd, kTime, (Clock(at) + u" / " + Clock(length)).c_str());
}

void CPropsAudioDlg::OnPlay()
{
    if (!hasSound || !player)
        return;
    if (player->IsPlaying())
    {
        // The position is added, not assigned, because it is relative to the last resume, and it
        // is read before Stop ends the run.
        pausedAt += player->GetPosition();
        paused = true;
        player->Stop();
        ::KillTimer(m_hWnd, kPositionTimer);
        ShowState();
        return;
    }
    if (player->Play(tempPath, paused ? pausedAt : 0))
    {
        // pausedAt stays after a resume, as ShowState needs it as the start of this run.
        if (!paused)
            pausedAt = 0;
        paused = false;
        ::SetTimer(m_hWnd, kPositionTimer, kPositionMs, nullptr);
        NoteFrameJournal(u"properties audio plays " + shownPath);
    }
    ShowState();
}

void CPropsAudioDlg::OnStop()
{
    if (player)
        player->Stop();
    paused = false;
    pausedAt = 0;
    ::KillTimer(m_hWnd, kPositionTimer);
    ShowState();
}

LRESULT CPropsAudioDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kPlay)
        {
            OnPlay();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kStop)
        {
            OnStop();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kPositionTimer)
        {
            // The timer ends itself once nothing plays, and the clock is still drawn one last
            // time.
            if (!IsPlaying())
                ::KillTimer(m_hWnd, kPositionTimer);
            ShowState();
            return 0;
        }
        break;
    case WM_DESTROY:
        ::KillTimer(m_hWnd, kPositionTimer);
        // Reset while the window still exists, so no callback finds the dialog half gone.
        player.reset();
        break;
    default: break;
    }
    return CPropertyDialog::WindowProc(message, wParam, lParam);
}
