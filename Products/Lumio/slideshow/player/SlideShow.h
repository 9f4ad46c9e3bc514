// The contract of the slide-show player: one window that shows a list of
// slides with transitions, captions, music and controls, full screen or as
// a preview inside a dialog. Callers talk to a presenter only through these
// operations, so their code is the same for every presenter; each
// operation has a default body here, and a presenter overrides what it
// supports.
//
//     auto show = std::make_unique<CD3DSlideShow>();
//     if (show->IsDeviceAvailable())
//     {
//         show->AddItem(new CD3DSlideShowItem(u"/home/me/a.jpg", 1));
//         show->AddItem(new CD3DSlideShowItem(u"/home/me/b.jpg", 1));
//         show->SetDelay(3000);
//         if (show->CreateFullScreen(frame, 1))
//             show->ShowWindow(SW_SHOW); // the first WM_SHOWWINDOW starts it
//     }
#pragma once

#include "Products/Lumio/slideshow/player/SlideShowItem.h"

#include "Platform/mfc/Wnd.h"

#include <string>
#include <vector>

// Play orders.
enum SlideShowDirection : int
{
    kPlayForward = 0,
    kPlayReverse = 1,
    kPlayRandom = 2,
};

// Display modes.
enum SlideShowDisplayMode : int
{
    kDisplayOnePicture = 0,
    kDisplayPanAndZoom = 1,
    kDisplayTwoPictures = 2,
    kDisplayFourPictures = 3,
    kDisplayCollage = 4,
};

// Picture effects.
enum SlideShowPictureEffect : int
{
    kEffectNone = 0,
    kEffectChannelMixer = 1,
    kEffectColorize = 2,
    kEffectSaturation = 3,
    kEffectDiffuseGlow = 4,
};

// Music modes (SetMusic): how the music and the slides end together.
enum SlideShowMusicMode : int
{
    kMusicNone = 0,
    kMusicFolder = 1,      // the files of a folder in turn; the show ends with the slides
    kMusicUntilSlides = 2, // the slides end the show; the music follows the slide position
    kMusicUntilMusic = 3,  // the show waits at the end for the music
    kMusicLoopShow = 4,    // the music's end ends (or restarts) the show
};

// Play states.
enum SlideShowPlayState : int
{
    kStatePlaying = 0,
    kStatePaused = 1,
    kStateStopped = 2,
};

// The window's title.
inline constexpr const char16_t* kSlideShowWindowTitle = u"Vor Slideshow";

class CSlideShow : public CWnd
{
public:
    CSlideShow() = default;
    ~CSlideShow() override = default;

    virtual int IsSupported() { return 0; }
    virtual int IsDeviceAvailable() { return 0; }
    virtual int CreatePreview(CWnd* parent, RECT rect, UINT id, int child) = 0;
    virtual int CreateFullScreen(CWnd* parent, int unused) = 0;
    virtual int GetTransitionNames(std::vector<std::u16string>& /*names*/) { return 0; }
    virtual int AddItem(CSlideShowItem* /*item*/) { return 0; }
    virtual int GetItemCount() { return 0; }
    virtual int SetDirection(int /*direction*/) { return 0; }
    virtual void SetDelay(unsigned /*ms*/) {}
    virtual void SetTransitionTime(unsigned /*ms*/) {}
    virtual int SetSpeed(unsigned /*ms*/) { return 0; }
    virtual int SetRepeat(int /*repeat*/) { return 0; }
    virtual void SetMonitor(HMONITOR /*monitor*/) {}
    virtual void SetGamma(double /*gamma*/) {}
    virtual void SetAutoHideDelay(unsigned /*ms*/) {}
    virtual void SetManualAdvance(int /*manual*/) {}
    virtual void ShowVolumeSlider(int /*show*/) {}
    virtual int SetCacheSize(int /*count*/) { return 0; }
    virtual int GetMaxCacheSize() { return 0; }
    virtual void SetRegistryKey(std::u16string /*key*/) {}
    virtual void SetExitOnInput(int /*exit*/) {}
    virtual int SetShowControls(int /*show*/) { return 0; }
    virtual void SetAutoHide(int /*hide*/) {}
    virtual void SetStretchImages(int /*stretch*/) {}
    virtual void SetStretchVideo(int /*stretch*/) {}
    virtual void SetPlayAudioAnnotations(int /*play*/) {}
    virtual int GetFileList(std::vector<std::u16string>& /*files*/) { return 0; }
    virtual int SetMusic(int /*mode*/, std::u16string /*path*/) { return 0; }
    virtual int HasMusic() { return 0; }
    virtual int GetPictureEffect() { return 0; }
    virtual void SetPictureEffect(int /*effect*/) {}
    virtual int GetDisplayMode() { return 0; }
    virtual void SetDisplayMode(int /*mode*/) {}
    virtual int Start() { return 0; }
    virtual int Next() { return 0; }
    virtual int GoTo(int /*position*/) { return 0; }
    virtual int Previous() { return 0; }
    virtual int Stop(int /*restart*/) { return 0; }
    virtual int Play(int /*resume*/) { return 0; }
    virtual int Pause(int /*pause*/) { return 0; }
    virtual int IsPlaying() { return 0; }
    virtual void Close() {}
    virtual void SetVolume(unsigned /*volume*/) {}
    virtual void SetAnnotationVolume(unsigned /*volume*/) {}
    virtual void OnEndReached() {}
    // Links consecutive slides that share one audio clip (indices in show order).
    virtual void LinkAudioGroup(int /*count*/, const unsigned short* /*indices*/) {}
    virtual void SetMusicFolder(std::u16string /*folder*/) {}
};

// A volume 0..100 as hundredths of a decibel for the media graph:
// trunc(2000 log10(0.99999 v / 100 + 0.00001) + 0.5); 100 gives 0.
long VolumeToDecibels(unsigned volume);
