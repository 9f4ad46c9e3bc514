// The sound of a picture: its audio annotation (the sound inside the file,
// else the ".wav" file beside it) copied into the viewer's own sound file and
// played from there by the media player; the slide show plays each picture's
// as it comes ("ViewerSSPlayAudio").
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Platform/media/AudioPlayer.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"



bool CViewerFrame::HasAudioAnnotation(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    CAsset* asset = entry->GetAsset();
    if (!asset)
        return false;
    // The record's flag, found again when unknown; else the file beside it.
    return asset->HasAudio(/*skip=*/false, /*force=*/false) || asset->HasAudioFile(nullptr);
}

bool CViewerFrame::IsAudioPlaying() const { return audio && audio->IsPlaying(); }

LONG CViewerFrame::GetPlayingAudioEntryId() const { return IsAudioPlaying() ? audioEntryId : 0; }

int CViewerFrame::PlayAudio(int mode)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!HasAudioAnnotation(entry))
    {
        if (audio)
            audio->Stop();
        return mode == kAudioModePlay ? 0 : 1;
    }
    const std::u16string path = EntryPathText(entry);
    const bool onlyStop = mode == kAudioModeStop ||
                          (mode == kAudioModeToggle && IsAudioPlaying() &&
                           _wcsicmp(playingAudioPath.c_str(), path.c_str()) == 0);
    if (audio)
        audio->Stop();
    if (onlyStop)
        return 1;
    CAsset* asset = entry->GetAsset();
    if (audioTempPath.empty() || !asset || !asset->SaveAudioAnnotation(audioTempPath.c_str()))
        return 0;
    if (!audio)
        audio = std::make_unique<media::AudioPlayer>(media::AudioPlayerOptions{.finished = [this](int) {
            OnAudioFinished();
        }});
    if (!audio->Play(audioTempPath))
        return 0;
    playingAudioPath = path;
    audioEntryId = entry->GetUniqueID();
    NoteFrameJournal(u"viewer audio plays " + path);
    return 1;
}

void CViewerFrame::OnAudioFinished()
{
    NoteFrameJournal(u"viewer audio ends " + playingAudioPath);
    playingAudioPath.clear();
    audioEntryId = 0;
    if (statusBar && statusBar->GetSafeHwnd())
        InvalidateRect(statusBar->GetSafeHwnd(), nullptr, TRUE);
}

void CViewerFrame::DeleteAudio()
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!HasAudioAnnotation(entry))
        return;
    const CString question = LoadAppString(kTextDeleteAudio), caption = LoadAppString(kCaptionAudio);
    if (MessageBoxW(viewer.GetSafeHwnd(), question.GetString(), caption.GetString(), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    if (audio)
        audio->Stop();
    if (CAsset* asset = entry->GetAsset(); asset && asset->DeleteAudioAnnotation())
        entry->RefreshHasAudio();
}

void CViewerFrame::PlaySlideShowAudio()
{
    // Each picture of a slide show brings its own sound.
    COptions* options = viewer.GetOptions();
    if (!slideShowRunning || !options || options->GetViewerOptions().Lock()->ssPlayAudio == 0)
        return;
    PlayAudio(kAudioModeStop);
    if (HasAudioAnnotation(GetCurrentEntry()))
        PlayAudio(kAudioModePlay);
}
