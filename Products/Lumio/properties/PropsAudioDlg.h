// CPropsAudioDlg (template 144): the file tab's page that plays the sound of
// the one selected picture (its sound inside the file, else the ".wav"
// beside it). In place of a media-player control the page holds a small
// player of its own over Platform/media: Play / Pause (kPlay), Stop
// (kStop) and the position and length (kTime, kept up to date by a timer
// while the sound plays). The page copies the sound into its own temporary
// file ("LumioAudioXXXXXX.wav", a name no other file has, made when the page
// is) at each update and deletes that file when it goes; an update for the
// picture whose sound plays, with that sound unchanged, lets it play on.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/properties/PropertyDialog.h"

#include <memory>
#include <string>

namespace media
{
class AudioPlayer;
}

class CPropsAudioDlg : public CPropertyDialog
{
public:
    static constexpr UINT kTemplate = 144;
    static constexpr int kPlay = 3890, kStop = 3891, kTime = 3892, kTitle = 3893;
    // The texts of the play button while stopped or paused, and while playing.
    static constexpr UINT kTextPlay = 1277, kTextPause = 1269;
    // The position's timer while playing.
    static constexpr UINT_PTR kPositionTimer = 1;
    static constexpr UINT kPositionMs = 100;

    explicit CPropsAudioDlg(CPropertyBar2* pane);
    ~CPropsAudioDlg() override;

    // One entry that has a sound.
    bool IsApplicable(const CDirRefTable& selection) override;
    void UpdateFromSelection() override;

    const std::u16string& GetSoundFile() const { return tempPath; }
    // Whether the page holds a sound to play.
    bool HasSound() const { return hasSound; }
    bool IsPlaying() const;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPlay();
    void OnStop();
    void ShowState();

    std::unique_ptr<media::AudioPlayer> player;
    std::u16string tempPath;
    std::u16string shownPath; // the picture whose sound the page holds
    bool hasSound = false;
    bool paused = false;
    DWORD pausedAt = 0; // ms into the sound
};
