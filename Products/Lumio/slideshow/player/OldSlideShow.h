// The fallback presenter, for where no Direct3D device can be made: each
// slide is drawn with GDI into a client-sized surface of the transform
// layer, every transition is one of the transform effects rendered ahead
// into a cache of frames by a worker thread during the slide's display
// time, and a surface is shown by copying it to the window. Slides and
// frames are timed by multimedia timers; one media graph plays a video
// slide, the music or an annotation. Its slides are COldSlideShowItem.
//
//     auto show = std::make_unique<COldSlideShow>(/*randomDissolve=*/0);
//     show->AddItem(new COldSlideShowItem(u"/home/me/a.jpg", 1));
//     show->AddItem(new COldSlideShowItem(u"/home/me/b.jpg", 1));
//     show->SetCacheSize(10);
//     if (show->CreateFullScreen(frame, 1))
//         show->ShowWindow(SW_SHOW); // the first WM_SHOWWINDOW starts it
//
// Threads: the window thread runs every operation and message; the
// multimedia timers' thread runs the slide timer's expiry and the frame
// ticks (drawing slides into surfaces, preparing transitions); the worker
// renders frames. A surface drawn on the timer thread is shown by the
// window thread: presenting there posts 0x466, and a Close met there posts
// 0x467, neither awaited. The timer lock is held through each timer
// callback; Close and every user operation kill both timers and take it,
// so no callback runs while they change the positions (a callback that
// navigates itself holds it already). `m_closing` makes every operation a
// no-op once Close began.
#pragma once

#include "Products/Lumio/slideshow/player/OldSlideShowItem.h"
#include "Products/Lumio/slideshow/player/PlayControlBar.h"
#include "Products/Lumio/slideshow/player/SlideShow.h"
#include "Products/Lumio/slideshow/player/TransitionWorker.h"

#include "Platform/present/DXTrans.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media
{
class FilterGraph;
}

// Messages of the window.
inline constexpr UINT kMessageOldPresent = 0x466; // the timer thread asks for a surface to be shown
inline constexpr UINT kMessageOldClose = 0x467;   // Close met on the timer thread
inline constexpr UINT kMessageOldArmEndTimer = 0x468; // the end of the play order met on the timer thread

// Window timers.
inline constexpr UINT_PTR kTimerOldCursor = 99;
inline constexpr UINT_PTR kTimerPrepare = 103; // the first transition, 300 ms after the start
inline constexpr UINT_PTR kTimerEndOfShow = 104;

// Text ids.
inline constexpr UINT kTextEndTitle = 32127;
inline constexpr UINT kTextEndReplay = 32128;
inline constexpr UINT kTextEndClose = 32129;

class COldSlideShow : public CSlideShow
{
public:
    struct TransitionProperty
    {
        std::u16string name;
        int count = 0;
        VARIANT* values = nullptr; // CoTaskMemAlloc'ed, their BSTRs owned
        TransitionProperty() = default;
        TransitionProperty(TransitionProperty&& other) noexcept;
        TransitionProperty& operator=(TransitionProperty&&) = delete;
        ~TransitionProperty();
    };
    struct TransitionEntry
    {
        std::u16string name;
        GUID classId{};
        std::vector<TransitionProperty> properties;
    };
    static constexpr int kMostCacheFrames = 50;
    static constexpr int kLeastCacheFrames = 3;
    static constexpr int kBarHeight = 34;

    explicit COldSlideShow(int randomDissolve);
    ~COldSlideShow() override;

    // ---- the contract
    int IsSupported() override { return 1; }
    int CreatePreview(CWnd* parent, RECT rect, UINT id, int child) override;
    int CreateFullScreen(CWnd* parent, int unused) override;
    int GetTransitionNames(std::vector<std::u16string>& names) override;
    int AddItem(CSlideShowItem* item) override;
    int GetItemCount() override { return static_cast<int>(m_items.size()); }
    int SetDirection(int direction) override;
    void SetDelay(unsigned ms) override;
    void SetTransitionTime(unsigned ms) override;
    int SetSpeed(unsigned ms) override;
    int SetRepeat(int repeat) override;
    void SetMonitor(HMONITOR monitor) override { m_hMonitor = monitor; }
    void SetGamma(double gamma) override { m_dGamma = gamma; }
    void SetAutoHideDelay(unsigned ms) override;
    void SetManualAdvance(int manual) override { m_bManualAdvance = manual; }
    void ShowVolumeSlider(int show) override;
    int SetCacheSize(int count) override;
    int GetMaxCacheSize() override { return kMostCacheFrames; }
    void SetExitOnInput(int exit) override { m_bExitOnInput = exit; }
    int SetShowControls(int show) override;
    void SetAutoHide(int hide) override;
    void SetStretchImages(int stretch) override { m_bStretchImages = stretch; }
    void SetStretchVideo(int stretch) override { m_bStretchVideo = stretch; }
    void SetPlayAudioAnnotations(int play) override { m_bPlayAnnotations = play; }
    int GetFileList(std::vector<std::u16string>& files) override;
    int SetMusic(int mode, std::u16string path) override;
    int HasMusic() override { return !m_strMusic.empty(); }
    int GetPictureEffect() override { return m_nPictureEffect; }
    void SetPictureEffect(int effect) override { m_nPictureEffect = effect; }
    int Start() override;
    int Next() override;
    int GoTo(int position) override;
    int Previous() override;
    int Stop(int restart) override;
    int Play(int restart) override;
    int Pause(int pause) override;
    int IsPlaying() override { return m_bPlaying; }
    void Close() override;
    void SetVolume(unsigned volume) override;
    void SetAnnotationVolume(unsigned volume) override;
    void OnEndReached() override;
    void LinkAudioGroup(int count, const unsigned short* indices) override;
    // The bar tells the show it shows (1) or hides (0): the top captions move.
    void SetBarVisible(int visible);

    // ---- state for tests
    int CacheSize() const { return m_nCacheSize; }
    CPlayControlBar& Bar() { return m_bar; }
    int Volume() const { return m_nVolume; }
    bool ControlsVisible() const { return m_bControlsVisible != 0; }
    const std::vector<TransitionEntry>& Transitions() const { return m_transitions; }
    int CurrentItem() const { return m_nCurrent; }
    int NextItem() const { return m_nNext; }
    int CurrentPosition() const { return m_nCurrentPos; }
    bool InTransition() const { return m_bInTransition != 0; }
    bool FramesReady() const { return m_bFramesReady != 0; }
    bool EndScreenShown() const { return m_bEndScreen != 0; }
    bool IsClosing() const { return m_bClosing != 0; }
    bool CleanedUp() const { return m_bCleanedUp != 0; }
    int PlayState() const { return m_nPlayState; }
    const std::vector<unsigned>& PlayOrder() const { return m_order; }
    RECT ReplayLink() const { return m_rcLink1; }
    RECT CloseLink() const { return m_rcLink2; }
    IDXSurface* CurrentSurface() const { return m_pCurrentSurface; }
    IDXSurface* ShownSurface() const { return m_shown; }
    const media::FilterGraph* Graph() const { return m_graph.get(); }
    bool SlideTimerArmed() const { return m_nSlideTimer != 0; }
    int SurfaceGeneration() const { return m_surfaceGeneration; }
    COldSlideShowItem* ItemForTests(int index) const { return Item(index); }
    // The number of times the display was asked to stay on.
    static int DisplayKeptOn();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static void CALLBACK_TimerProc(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    COldSlideShowItem* Item(int index) const;
    bool CreateCommon();
    bool MakeSurfaces();
    void ReleaseSurfaces();
    bool DrawItem(int index, IDXSurface* surface);
    void Present(IDXSurface* surface);
    void CopySurface(IDXSurface* to, IDXSurface* from);
    bool PrepareTransition();
    bool HasNoTransition(int index) const;
    void ArmSlideTimer(int index, bool reset);
    void StartFrameTimer(UINT interval);
    UINT FrameInterval(int index) const;
    void KillTimers();
    void OnSlideTimer();
    void OnFrameTick();
    void Advance();
    void IndexAdvance();
    void FollowingSlide();
    void CompleteChange();
    void ShowEndScreen();
    void OnEndTimer();
    void OnFramesReady();
    void OnGraphEvent();
    void CarryOn();
    bool BuildGraph(const std::u16string& path, bool video);
    void ReleaseGraph();
    void PlaceVideo();
    void RunMusic(bool rewindFirst);
    void MoveMusicToSlide();
    void StartGroupAudio();
    void StopGroupAudioLeaving(bool backwards);
    void StopGroupAudio();
    void PauseGroupAudio();
    void StopVideo();
    void Navigate(int which, int position);
    void TogglePause();
    void Cleanup();
    void OnPaint();
    void OnShown();
    bool OnInput(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnTimerThread() const;

    // The state, in the order the presenter keeps it.
    UINT m_nFrameTimer = 0;
    UINT m_nSlideTimer = 0;
    IDXTransformFactory* m_pTransformFactory = nullptr;
    IDXSurfaceFactory* m_pSurfaceFactory = nullptr;
    IDXSurface* m_pOutputSurface = nullptr;
    IDXSurface* m_pFrameCache[kMostCacheFrames] = {};
    IDXSurface* m_pCurrentSurface = nullptr;
    IDXSurface* m_pNextSurface = nullptr;
    IDXTransform* m_pCurrentTransform = nullptr;
    IDXEffect* m_pCurrentEffect = nullptr;
    std::unique_ptr<media::FilterGraph> m_graph;
    std::vector<CSlideShowItem*> m_items; // owned
    std::vector<TransitionEntry> m_transitions;
    std::vector<unsigned> m_order;
    int m_nPictureEffect = 0;
    RECT m_rcLink1{}, m_rcLink2{};
    int m_nPressedLink = 0;
    int m_nCurrent = 0, m_nNext = 0, m_nNextPos = -1, m_nCurrentPos = 0;
    int m_nDefaultDelay = 3000;
    unsigned m_nRemaining = 3000;
    DWORD m_dwSlideStart = 0;
    int m_nElapsed = 0;
    int m_nBarHideDelay = 2000;
    int m_nFrameIndex = 0;
    int m_nDirection = kPlayForward;
    RECT m_rcScreen{};
    int m_bSurfacesStale = 0;
    int m_bShowControls = 1;
    int m_bPictureShown = 1;
    int m_bInTransition = 0;
    int m_bStretchVideo = 0, m_bStretchImages = 0;
    int m_bCleanedUp = 0;
    int m_bStarted = 0;
    int m_bPlaying = 1;
    int m_bManualAdvance = 0;
    int m_bAutoHide = 1;
    int m_bShowVolume = 0;
    int m_bRepeat = 1;
    int m_bFramesReady = 0;
    int m_bAdvancePending = 0;
    int m_bExitOnInput = 0;
    int m_bAtEnd = 0;
    int m_bPlayAnnotations = 0;
    int m_bEndScreen = 0;
    int m_bControlsVisible = 1;
    int m_nPendingRedraw = -1;
    std::atomic<int> m_bClosing{0};
    POINT m_ptFirstMouse{-1, -1};
    HMONITOR m_hMonitor = nullptr;
    CTransitionFrameWorker m_worker;
    CPlayControlBar m_bar;
    int m_bRandomDissolve = 0;
    std::u16string m_strMusic;
    int m_nCacheSize = 10;
    int m_bWindowed = 0;
    int m_nMusicMode = 0;
    int m_nVolume = 50;
    int m_bMusicEnded = 0;
    int m_bPassedEnd = 0;
    int m_bShowingFrames = 0;
    double m_dGamma = 1.0;
    int m_nMinSlideTimer = 500;
    UINT m_nTimerResolution = 1;
    UINT m_nTimerMaxPeriod = 1000000;
    int m_bRestartMusic = 0;
    int m_nPlayState = kStateStopped;
    // Of this layer: the timer callbacks' lock and thread, what is shown.
    std::recursive_mutex m_timerLock;
    std::atomic<unsigned long long> m_timerThread{0};
    IDXSurface* m_shown = nullptr;
    int m_surfaceGeneration = 0;
    bool m_shownOnce = false;
    bool m_closeCalled = false;
};
