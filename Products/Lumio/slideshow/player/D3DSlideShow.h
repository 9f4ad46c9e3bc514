// The Direct3D presenter: a window with a Direct3D device, a small cache
// of the slides' pictures as textures, a display animation drawing the
// slide on show and a transition animation drawing each change.
//
// Threads and locks: messages, navigation and the end of a transition run
// on the window's thread; frames are drawn by the render timer on the timer
// queue's thread. The render lock guards the texture cache and both
// animations (every frame, every change of them); the order lock the play
// order; the timer lock the timer handles. A frame that finds the device
// needing a reset posts 0x401 to the window once (flagged until handled) and
// skips itself, so Close, which waits for a running frame, never waits for
// a frame that waits for the window thread.
//
// The playback (D3DPlayback.cpp) plays the show by itself: a one-shot
// display timer per slide begins each transition on the timer queue's
// thread (building it under the render lock), a one-shot transition timer
// posts 0x402, and the window thread ends the transition, moves the play
// order on and starts the slide's media: graph A the video or the audio
// annotation, graph B the music (their events come as 0x464). Navigation,
// Stop, Play and Pause run on the window thread; they delete the three
// timers waiting for a running callback (all three run on the one queue
// thread, so a callback deleting its siblings never waits for itself), with
// timers blocked meanwhile so no callback re-arms. The closing fade ends
// with window timer 104; window timer 99 hides the cursor a second after
// the last movement. Full screen, the on-screen control window
// (ControlWindow.h) steers the show.
#pragma once

#include "Products/Lumio/slideshow/player/D3DSlideShowItem.h"
#include "Products/Lumio/slideshow/player/ImageAnimation.h"
#include "Products/Lumio/slideshow/player/SlideShow.h"
#include "Products/Lumio/slideshow/player/TextureCache.h"

#include "Platform/present/D3DX9.h"
#include "Platform/win32/TimerQueue.h"

namespace media
{
class FilterGraph;
}
class CSlideshowControlWnd;

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Messages of the presenter's window.
inline constexpr UINT kMessageDeviceReset = 0x401; // WM_USER + 1: the device needs a reset
inline constexpr UINT kMessageTransitionEnd = 0x402; // WM_USER + 2: posted by the transition timer
inline constexpr UINT kMessageArmEndFade = 0x403;    // WM_USER + 3: the timer thread asks for window timer 104
inline constexpr UINT kMessageGraphEvent = 0x464;    // WM_USER + 100: an event of graph A or B

// Window timers of the presenter.
inline constexpr UINT_PTR kTimerHideCursor = 99; // a second after the last mouse movement
inline constexpr UINT_PTR kTimerEndFade = 104;   // the closing fade has run

// Text ids of the transition names.
inline constexpr UINT kTextTransitionVenetianBlinds = 32031;
inline constexpr UINT kTextTransitionFade = 32032;
inline constexpr UINT kTextTransitionPixelate = 32033;
inline constexpr UINT kTextTransitionSlide = 32034;
inline constexpr UINT kTextTransitionStretch = 32035;
inline constexpr UINT kTextTransitionRotateSpin = 32037;
inline constexpr UINT kTextTransitionFlipVertical = 32038;
inline constexpr UINT kTextTransitionFlipHorizontal = 32039;
inline constexpr UINT kTextTransitionCube = 32040;

// A slide's 24-bit picture as an X8R8G8B8 texture of its size whose row 0
// is the picture's top row; null when it cannot be made.
IDirect3DTexture9* MakeSlideTexture(IDirect3DDevice9* device, const CDIBPtr& picture);

// The on-screen control window's rectangle over a full-screen window:
// 80 high, a tenth of the height above the bottom, the middle half of the
// width widened to at least 650 (its right edge kept inside).
RECT ControlWindowRect(const RECT& window);

class CD3DSlideShow : public CSlideShow
{
public:
    struct Transition
    {
        std::u16string name;
        int identifier;
    };

    CD3DSlideShow();
    ~CD3DSlideShow() override;

    // ---- the contract --------------------------------------------------------------------------
    int IsSupported() override { return 1; }
    int IsDeviceAvailable() override;
    int CreatePreview(CWnd* parent, RECT rect, UINT id, int child) override;
    int CreateFullScreen(CWnd* parent, int unused) override;
    int GetTransitionNames(std::vector<std::u16string>& names) override;
    int AddItem(CSlideShowItem* item) override;
    int GetItemCount() override { return static_cast<int>(m_slides.size()); }
    int SetDirection(int direction) override;
    void SetDelay(unsigned ms) override;
    void SetTransitionTime(unsigned ms) override;
    int SetSpeed(unsigned ms) override;
    int SetRepeat(int repeat) override;
    void SetMonitor(HMONITOR monitor) override { m_monitor = monitor; }
    void SetGamma(double gamma) override { m_gamma = gamma; }
    void SetAutoHideDelay(unsigned ms) override;
    void SetManualAdvance(int manual) override { m_manualAdvance = manual; }
    void SetRegistryKey(std::u16string key) override { m_registryKey = std::move(key); }
    void SetExitOnInput(int exit) override { m_exitOnInput = exit; }
    int SetShowControls(int show) override;
    void SetAutoHide(int hide) override;
    void SetStretchImages(int stretch) override { m_stretchImages = stretch; }
    void SetStretchVideo(int stretch) override { m_stretchVideo = stretch; }
    void SetPlayAudioAnnotations(int play) override { m_playAnnotations = play; }
    int GetFileList(std::vector<std::u16string>& files) override;
    int SetMusic(int mode, std::u16string path) override;
    int HasMusic() override { return !m_musicPath.empty(); }
    int GetPictureEffect() override { return m_pictureEffect; }
    void SetPictureEffect(int effect) override { m_pictureEffect = effect; }
    int GetDisplayMode() override { return m_displayMode; }
    void SetDisplayMode(int mode) override;
    int Start() override;
    int Next() override;
    int GoTo(int position) override;
    int Previous() override;
    int Stop(int restart) override;
    int Play(int resume) override;
    int Pause(int pause) override;
    int IsPlaying() override { return m_playing; }
    void Close() override;
    void SetAnnotationVolume(unsigned volume) override;
    void OnEndReached() override;
    void LinkAudioGroup(int count, const unsigned short* indices) override;
    void SetMusicFolder(std::u16string folder) override;

    // ---- for the playback and the control window --------------------------------------------------
    int GetDirection() const { return m_direction; }
    int IsRepeat() const { return m_repeat; }
    unsigned GetCurrentDelay();
    void SetSlowSpeed() { SetDelay(6000); }
    void SetMediumSpeed() { SetDelay(3000); }
    void SetFastSpeed() { SetDelay(2000); }
    void SetMute(int mute);
    void SetRandom(int random);
    // The input the control window forwards (and the show window's own).
    void OnKeyDown(UINT key);
    void OnChar(UINT character);
    void OnMouseWheel(short delta);
    // Starts the change from the current slide to the next: builds the
    // transition (none for identifier 0 in mode 0) and enters the
    // transition phase.
    void BeginTransition();
    // The change is over: the next slide becomes the current one and its
    // display follows (with the argument 1), the slide after it is preloaded.
    void EndTransition();
    // The display animation drawn for the current slide (under the render lock).
    void BuildDisplay(int afterTransition);
    // The cache rules.
    void ReloadCache();                   // release all, push current (tag 1) and next (tag 2)
    void PreloadNext(int slideIndex);     // the next slide's texture after a change
    void ReplaceNext(int slideIndex);     // navigation while not in a transition
    void ReplaceCurrent(int slideIndex);
    void TrimCache(size_t count);
    // Draws the pan-and-zoom rectangles of the current slide (with the
    // lead-in transition's time when asked) and the start transform.
    void MakePanZoomRects(bool withTransition);
    void MakeCollageParameters();

    // ---- state for tests -------------------------------------------------------------------------------
    const std::vector<Transition>& Transitions() const { return m_transitions; }
    IDirect3DDevice9* Device() const { return m_device; }
    const CTextureCache& Cache() const { return m_cache; }
    CImageAnimation* DisplayAnimation() const { return m_display.get(); }
    CImageAnimation* TransitionAnimation() const { return m_transition.get(); }
    bool InTransition() const { return m_transitionPhase != 0; }
    int CurrentSlide() const { return m_currentSlide; }
    int NextSlide() const { return m_nextSlide; }
    int DisplayModeInUse() const { return m_displayModeInUse; }
    int PictureCounter() const { return m_pictureCounter; }
    const CCollageRecord* CollageParameters() const { return m_collage; }
    CPanZoomRect PanZoomStart() const { return m_panZoomStart; }
    CPanZoomRect PanZoomEnd() const { return m_panZoomEnd; }
    CPanZoomRect PanZoomLeadIn() const { return m_panZoomLeadIn; }
    std::recursive_mutex& RenderLock() { return m_renderLock; }
    bool IsClosing() const { return m_closing != 0; }
    bool CleanedUp() const { return m_cleanedUp != 0; }
    // One frame as the render timer draws it (tests drive frames themselves).
    void RenderFrame();
    // Whether a reset request is posted and not yet handled.
    bool ResetPending() const { return m_resetPosted; }
    int Position() const { return m_position; }
    CSlideShowItem* SlideForTests(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_slides.size() ? m_slides[static_cast<size_t>(index)]
                                                                            : nullptr;
    }
    int NextPosition() const { return m_nextPosition; }
    const std::vector<unsigned>& PlayOrder() const { return m_playOrder; }
    const std::vector<std::u16string>& MusicFiles() const { return m_musicFiles; }
    int MusicFileIndex() const { return m_musicFileIndex; }
    const std::u16string& MusicPath() const { return m_musicPath; }
    int PlayState() const { return m_playState; }
    bool EndFade() const { return m_endFade != 0; }
    bool EndReached() const { return m_endReached != 0; }
    bool InDisplayPhase() const { return m_displayPhase != 0; }
    bool IsMuted() const { return m_muted != 0; }
    unsigned MusicVolume() const { return m_musicVolume; }
    unsigned AnnotationVolume() const { return m_annotationVolume; }
    const media::FilterGraph* GraphA() const { return m_graphA.get(); }
    const media::FilterGraph* GraphB() const { return m_graphB.get(); }
    CSlideshowControlWnd* ControlWindow() const { return m_control.get(); }
    // Whether each timer of the queue is armed now.
    bool DisplayTimerArmed();
    bool TransitionTimerArmed();
    bool RenderTimerArmed();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static void OnRenderTimer(PVOID self, BOOLEAN fired);
    static void OnDisplayTimer(PVOID self, BOOLEAN fired);
    static void OnTransitionTimer(PVOID self, BOOLEAN fired);

    // ---- the playback (D3DPlayback.cpp)
    enum TimerSet : int
    {
        kDisplayAndTransition = 1,
        kAllTimers = 2,
    };
    void DeleteTimers(TimerSet which);
    void ArmTimer(HANDLE& timer, WAITORTIMERCALLBACK callback, double ms);
    unsigned LimitedTime(double ms) const;
    void OnShown();
    void BeginTransitionPhase();
    void OnTransitionEnd();
    void StartSlideMedia();
    void StartAudioGroup();
    void StopGroupAudioLeaving(bool backwards);
    void StopGroupAudio();
    void StopVideo();
    bool OpenGraphA(const std::u16string& path, bool video);
    void PlaceVideo();
    bool OpenMusic(const std::u16string& path);
    void ReleaseGraphs();
    void RunMusic();
    void PauseMusic();
    void StopAndRewindMusic();
    void SeekMusicToSlide();
    void OnGraphEvent();
    void OnEndFadeTimer();
    void OnCursorTimer();
    void Shuffle();
    void TogglePlaying();
    void RefreshControls();
    void EndTransitionAtOnce();
    void EndTransitionCounter();
    void ResetFrameClock();
    void ArmEndFadeTimer(unsigned ms);
    bool OnInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    bool CreateDevice(HWND window);
    void SetTransforms();
    LRESULT OnDeviceReset();
    void ReleaseEverything();
    void ArmRenderTimer();
    CTextureCacheEntry MakeEntry(int slideIndex, int tag);
    void ReleaseCache();
    void ConfigureAnimation(CImageAnimation& animation, CD3DSlideShowItem* slide, double seconds);
    CD3DSlideShowItem* Slide(int index) const;
    void BuildPlayOrder();
    int SlideAt(int position) const;
    double Now() const;
    void StartShow();

    // Phases and times (seconds of the performance counter).
    std::atomic<int> m_transitionPhase{0};
    double m_transitionStart = 0, m_transitionPaused = 0, m_transitionElapsed = 0;
    std::atomic<int> m_displayPhase{0};
    double m_displayStart = 0, m_displayPaused = 0, m_displayElapsed = 0;
    std::atomic<LONGLONG> m_lastFrame{0};
    double m_frameTime = 0;
    HANDLE m_timerQueue = nullptr;
    HANDLE m_transitionTimer = nullptr, m_displayTimer = nullptr, m_renderTimer = nullptr;
    std::atomic<int> m_timersBlocked{0};
    std::recursive_mutex m_renderLock, m_orderLock, m_timerLock;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_presentParameters{};
    CTextureCache m_cache;
    std::vector<CSlideShowItem*> m_slides; // owned
    std::vector<Transition> m_transitions;
    std::vector<unsigned> m_playOrder;
    std::vector<std::u16string> m_musicFiles;
    std::u16string m_registryKey;
    std::atomic<int> m_currentSlide{0}, m_nextSlide{0};
    int m_nextPosition = -1, m_position = 0;
    int m_autoHideDelay = 2000;
    int m_direction = kPlayForward;
    std::unique_ptr<CImageAnimation> m_display;
    std::unique_ptr<CImageAnimation> m_transition;
    int m_displayModeInUse = 0, m_displayMode = 0;
    int m_pictureEffect = 0;
    int m_showControls = 1;
    int m_stretchVideo = 0, m_stretchImages = 0;
    int m_cleanedUp = 0;
    int m_started = 0;
    std::atomic<int> m_playing{1};
    int m_manualAdvance = 0;
    int m_autoHide = 1;
    int m_repeat = 1;
    int m_exitOnInput = 0;
    int m_endReached = 0;
    int m_playAnnotations = 0;
    std::atomic<int> m_endFade{0};
    std::atomic<int> m_closing{0};
    HMONITOR m_monitor = nullptr;
    std::u16string m_musicPath;
    int m_childPreview = 0;
    int m_musicMode = 0;
    double m_gamma = 1.0;
    unsigned m_minimumTimerTime = 500;
    unsigned m_minimumRenderPeriod = 1, m_maximumTimerTime = 1000000;
    CPanZoomRect m_panZoomStart, m_panZoomEnd, m_panZoomLeadIn;
    D3DXMATRIX m_panZoomTransform;
    int m_pictureCounter = 1;
    CCollageRecord m_collage[4];
    int m_newCollageParameters = 1;
    int m_trimCacheForCollage = 0;
    std::atomic<bool> m_resetPosted{false};
    bool m_shownOnce = false;
    bool m_closeCalled = false;
    // The playback's state.
    std::unique_ptr<media::FilterGraph> m_graphA; // the current video or audio annotation
    std::unique_ptr<media::FilterGraph> m_graphB; // the music
    bool m_graphAIsVideo = false;
    std::u16string m_musicFolder;
    int m_musicFileIndex = 0;
    unsigned m_annotationVolume = 50, m_musicVolume = 50;
    int m_musicFinished = 0, m_endPending = 0, m_restartMusic = 0;
    int m_playState = kStateStopped;
    int m_currentIsPicture = 1;
    int m_muted = 0;
    POINT m_firstMouse{-1, -1};
    POINT m_lastMouse{-1, -1};
    std::unique_ptr<CSlideshowControlWnd> m_control;
};
