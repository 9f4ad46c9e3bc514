// The picture display: ImageView is the child window that shows one page of
// an Image at a zoom, scrolled, with a rubber-band selection that may carry
// eight handles, three pointer modes (scroll, select, zoom), frame-by-frame
// playing of multi-page images, a magnifier and a survey window
// (SurveyWindows.h), progressive display while a page decodes on the view's
// decode thread, and an optional display filter applied on a worker thread
// to what a reduced view shows. The viewer, the preview panes, the image
// comparison and the open-picture dialog show pictures through it, mostly
// through subclasses that override some of its virtual operations.
//
// Coordinates: image coordinates are pixels of the page at its full size (as
// the decoder reports it); view coordinates are pixels of the zoomed page
// with the origin at its top-left corner; client coordinates are view
// coordinates minus the scroll position.
//
//     ImageView* view = new ImageView(module, host);   // the window fills the host's client area
//     view->SetImage(image, ImageView::kOwnsImage, 0);
//     view->StartRenderThread(0, ImageView::kRowsTimed);
//     ...
//     view->DeleteThis();
//
// Threads and locks: every operation runs on the user-interface thread that
// made the window. The decode thread works on a shared record (ImageView.cpp
// calls it the decode state) and never on the view object: it reads its
// settings from atomics, steps the image under the state's lock (which paint
// also takes while it reads the page), and only posts to the window, so it
// never waits for the user-interface thread. StopRenderThread waits for it
// (bounded); when that wait times out, an image the view owns is handed to
// the thread, which deletes it when it ends. The display-filter worker reads
// only its request record; it is awaited with a bound too.
//
// Messages the view window takes besides the usual ones:
//   WM_USER (0x400)        a decode slice was posted (OnDecodeProgress)
//   0x401                  decoding ended: wParam 1 finished, 0 not, lParam the decode's generation;
//                          forwarded to the notify target unless a newer decode thread started since
//   0x416 / 0x41A          set / read the scroll position (lParam: two ints)
//   0x67A                  redraw now
//   0x422, 0x423, 0x424    suspend, resume, ask for the display filter (answered by subclasses)
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Gamma.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImagePage.h"
#include "Common/imaging/RefCountBase.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#include <functional>
#include <memory>
#include <vector>

class Image;
class ImageView;

// What components see of an image view.
class IImageView : public CRefCountBase
{
public:
    // Shows the Image behind `image` (null for none); flags as ImageView::SetImage.
    virtual int SetImage(IImage* image, int flags, int page) = 0;
    // Fits the page into the box when no zoom is set explicitly (0: the page's own side).
    virtual void SetFitSize(int width, int height) = 0;
    // Display pixels per full-size image pixel; without `force` an unchanged
    // zoom does nothing. A zoom of 0, below 0 or not finite is ignored.
    virtual void SetZoom(double zoom, bool force) = 0;
    virtual double GetZoom() = 0;
    virtual HWND GetWindow() = 0;

protected:
    virtual ~IImageView() = default;
};

// The magnifier settings a host passes.
struct MagnifierSettings
{
    int elliptic = 1;
    int smooth = 1;
    int anchored = 0;
    int reserved = 0;
    double magnification = 1.0;
    int size = 200;
};

// The display filter of a view (ImageViewRender.cpp).
class CDisplayFilter;
// The record the decode thread shares with the view (ImageViewRender.cpp).
struct DecodeState;

class ImageView : public IImageView
{
public:
    // ---- numbers the design fixes ----
    // SetImage flags.
    static constexpr int kKeepOldLoaded = 1; // the old image keeps its pixels
    static constexpr int kNoRedraw = 2;      // the window is neither erased nor updated
    static constexpr int kOwnsImage = 4;     // the view deletes the new image when done with it
    static constexpr int kUnloadFirst = 8;   // the new image's pixels are dropped first
    // Rows arguments of StartRenderThread.
    static constexpr int kRowsTimed = -1;      // slices of the progressive timing
    static constexpr int kRowsWholePage = -2;  // one step of the page's height
    static constexpr int kMaxRowsPerStep = 1000;
    static constexpr int kMaxUpdatedRects = 1000;

    // Holds the lock the decode thread steps the image under while it lives
    // (none for a null view): the owner's reads of the view's image (sizes,
    // page counts) while a decode may run.
    class ImageLock
    {
    public:
        explicit ImageLock(const ImageView* view);
        ~ImageLock();
        ImageLock(const ImageLock&) = delete;
        ImageLock& operator=(const ImageLock&) = delete;

    private:
        std::shared_ptr<DecodeState> state;
    };
    // Timers.
    static constexpr UINT_PTR kAnimationTimer = 1;
    static constexpr UINT_PTR kAutoScrollTimer = 2;
    static constexpr UINT_PTR kDisplayFilterTimer = 4;
    static constexpr UINT kAutoScrollPeriod = 30;
    static constexpr UINT kDisplayFilterPeriod = 50;
    // The decoders' page records carry no frame delay: every frame shows this long.
    static constexpr UINT kDefaultFrameDelay = 100;
    // Messages.
    static constexpr UINT kMsgDecodeProgress = 0x400; // WM_USER
    static constexpr UINT kMsgDecodeEnded = 0x401;
    static constexpr UINT kMsgSetScrollPos = 0x416;
    static constexpr UINT kMsgGetScrollPos = 0x41A;
    static constexpr UINT kMsgRedrawNow = 0x67A;
    static constexpr UINT kMsgSuspendFilter = 0x422;
    static constexpr UINT kMsgResumeFilter = 0x423;
    static constexpr UINT kMsgIsFilterOn = 0x424;
    // Cursor resources of the module.
    static constexpr UINT kCursorGrabbingHand = 0xC81;
    static constexpr UINT kCursorOpenHand = 0xC82;
    static constexpr UINT kCursorCross = 0xC83;
    static constexpr UINT kCursorZoom = 0xC84;
    // Display-filter effects.
    static constexpr int kEffectSharpen = 0;
    static constexpr int kEffectNegative = 1;
    static constexpr int kEffectUnsharpMask = 2;
    static constexpr int kEffectVibrance = 3;
    // How long StopRenderThread waits for the decode thread.
    static constexpr DWORD kStopWait = 300000;
    static constexpr int kNoPoint = 32767; // "no pointer position" / "no anchor"

    ImageView(HINSTANCE module, HWND parent);

    // ---- IImageView ----
    void DeleteThis() override { delete this; }
    int SetImage(IImage* image, int flags, int page) override;
    void SetFitSize(int width, int height) override;
    void SetZoom(double zoom, bool force) override;
    double GetZoom() override { return zoom; }
    HWND GetWindow() override { return viewWindow; }

    // ---- operations subclasses override ----
    ~ImageView() override;
    // The distance actually scrolled.
    virtual SIZE ScrollBy(int dx, int dy);
    virtual void OnDecodeProgress() {}
    // Owners start decoding with kRowsWholePage when true, else kRowsTimed.
    virtual bool UsesSingleStepDecode() { return false; }
    virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Paint(const PAINTSTRUCT& ps, HDC hdc);
    virtual void EraseBackground(HDC hdc, const RECT& rect);
    virtual void OnMouseMove(int x, int y, UINT keys);
    virtual void OnLButtonDown(int x, int y, UINT keys);
    virtual void OnLButtonUp(int x, int y, UINT keys);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSelectionFinished() {}
    virtual void OnSelectionClicked() {}

    // ---- the image and its page ----
    int SetImage(Image* image, int flags, int page);
    Image* GetImage() const { return image; }
    void SetPage(int page);
    int GetCurrentPage() const { return currentPage; }

    // ---- display settings ----
    void SetGamma(double gamma);
    void SetBackgroundColor(COLORREF colour);
    // The colour a transparent picture is laid over when it is decoded at
    // 24 bits (kNoAlphaMatte, the default: its colour samples as stored).
    void SetAlphaMatte(COLORREF colour) { alphaMatte = colour; }
    void SetBackgroundImage(Image* background);
    void SetNotifyTarget(HWND window, UINT message);
    // Decodes the file's embedded picture (decode mode 4: a camera file's
    // preview) instead of the file itself, from the next decode on.
    void SetDecodeEmbeddedPreview(bool on) { decodeMode4 = on ? 1 : 0; }
    void SetDisplayOption(int forcePalette) { forcePalette_ = forcePalette; }
    void SetBottomUpRows(bool bottomUp) { bottomUpRows = bottomUp ? 1 : 0; }
    void SetFullSizeDecodeOnce(bool once) { fullSizeDecodeOnce = once ? 1 : 0; }
    void SetDecodeSources(int kind, Image* first, Image* second);
    void SetResampleLevel(int level);
    void SetProgressiveTiming(int first, int later, int step);
    void SetScrollMode();
    void SetSelectMode();
    void SetZoomMode();
    bool IsScrollMode() const { return !selectMode && !zoomMode; }
    bool IsSelectMode() const { return selectMode != 0; }
    bool IsZoomMode() const { return zoomMode != 0; }
    void SetPaintingEnabled(bool enabled) { paintingEnabled = enabled ? 1 : 0; }
    void SetExposureWarnings(int first, int second);
    void SetHighlightThreshold(int value) { highlightThreshold = value; }
    void SetShadowThreshold(int value) { shadowThreshold = value; }
    void SetSelectionEnabled(bool enabled) { selectionEnabled = enabled ? 1 : 0; }
    void SetHandlesEnabled(bool enabled) { handlesEnabled = enabled ? 1 : 0; }
    void SetAnimate(bool animate_) { animate = animate_ ? 1 : 0; }
    void SetScreenDepthDecode(bool use) { useScreenDepth = use ? 1 : 0; }
    void SetDither(int for8Bit, int for16Bit);
    void SetFastScaling(bool fast) { fastScaling = fast ? 1 : 0; }
    void SetMagnifierHost(HWND host) { magnifierHost = host; }
    void SetSurveyHost(HWND host) { surveyHost = host; }

    // ---- geometry ----
    int GetZoomPercent();
    SIZE GetDisplaySize();
    POINT GetScrollPosition() const { return POINT{scrollX, scrollY}; }
    SIZE GetScrollRange() const { return SIZE{rangeX, rangeY}; }
    void GetScrollFraction(double& x, double& y);
    bool IsAtRightEnd() const { return rangeX > 0 && scrollX == rangeX; }
    bool IsAtBottomEnd() const { return rangeY > 0 && scrollY == rangeY; }
    bool HasScrollRange() const { return rangeX != 0 || rangeY != 0; }
    void UpdateScrollRange();
    void UpdateChildPosition();
    bool IsZoomSetExplicitly() const { return zoomSetExplicitly != 0; }

    // ---- selection ----
    // Mode 0: client coordinates; 2: view coordinates; other: image coordinates.
    RECT GetSelectionRect(int mode);
    RECT GetTrackingRect(int mode);
    bool IsInSelection(int x, int y);
    void CancelSelection();
    int GetActiveHandle() const { return activeHandle; }
    // The handle (1-8) whose square contains the client point, else 0.
    int HitTestHandle(int x, int y);

    // ---- animation ----
    bool StartAnimation();
    void StopAnimation();

    // ---- magnifier and survey (SurveyWindows.h) ----
    void EnableMagnifier(bool on);
    void SetMagnifierSettings(const MagnifierSettings& settings);
    void ShowSurvey(int bottomMargin);
    HWND GetMagnifierWindow() const { return magnifierWindow; }
    HWND GetSurveyWindow() const { return surveyWindow; }
    bool IsMagnifierOn() const { return magnifierOn != 0; }

    // ---- rendering and progressive decoding (ImageViewRender.cpp) ----
    bool StartProgressiveDecode(bool invalidate, bool start);
    bool DecodeRows(int rows, bool invalidate);
    bool DecodeTimed(int milliseconds, bool invalidate);
    void StartRenderThread(int priority, int rows);
    void StopRenderThread();
    bool IsDecoding() const;
    void SetPreview(const CDIBPtr& picture, int mode);
    const CDIBPtr& GetPreview() const { return preview; }
    void EnableDisplayFilter(bool on);
    bool IsDisplayFilterOn() const;
    void Refresh();
    void SetDisplayFilterEffect(int effect);
    // Worker runs started by the display filter so far (diagnostics and tests).
    int GetDisplayFilterRuns() const;

    // Called on the decode thread after each slice it posted, outside every
    // lock, with the view's cancel event (tests pause decoding here; a hook
    // that waits must also wake on that event). Null for none.
    using DecodeSliceHook = std::function<void(HANDLE cancelEvent)>;
    static void SetDecodeSliceHookForTests(DecodeSliceHook hook);

protected:
    // ---- fields, in the design's order ----
    int rangeX = 0, rangeY = 0;
    int scrollX = 0, scrollY = 0;
    int magnifierElliptic = 1;
    int magnifierSmooth = 1;
    int magnifierAnchored = 0;
    double magnification = 1.0;
    int magnifierSize = 200;
    HWND magnifierHost = nullptr, surveyHost = nullptr;
    HCURSOR openHand = nullptr, grabbingHand = nullptr, arrow = nullptr, busyArrow = nullptr, cross = nullptr,
            zoomCursor = nullptr;
    Image* image = nullptr;
    int ownsImage = 0;
    int panning = 0;
    int selecting = 0;
    int lastX = kNoPoint, lastY = kNoPoint;
    HWND parentWindow = nullptr, viewWindow = nullptr;
    HBRUSH backgroundBrush = nullptr;
    Image* backgroundImage = nullptr;
    double zoom = 1.0;
    int fitWidth = 0, fitHeight = 0;
    int dither8 = 1, dither16 = 1;
    double gamma_ = 1.0;
    int forcePalette_ = 0;
    int bottomUpRows = 1;
    std::vector<RECT> updatedRects;
    int animationStopped = 0;
    int animate = 1;
    int currentPage = 0;
    int resampleLevel = 2;
    int scrollDirection = 0, firstDecodeStep = 0;
    int fastScaling = 0;
    int selectionEnabled = 0;
    int selectPending = 0;
    int anchorX = kNoPoint, anchorY = kNoPoint;
    RECT selection = {0, 0, 0, 0};
    int autoScrollTimer = 0;
    int zoomSetExplicitly = 0;
    int useScreenDepth = 1;
    std::shared_ptr<DecodeState> decode; // thread, events, cancel and the settings the thread reads
    std::vector<std::shared_ptr<DecodeState>> abandonedDecodes; // threads a stop timed out on
    unsigned decodeThreads = 0; // decode threads started so far: the generation of the newest
    HWND notifyWindow = nullptr;
    UINT notifyMessage = 0;
    CDIBPtr preview;
    int previewMode = 2;
    int selectMode = 0, zoomMode = 0;
    int movedInMode = 0;
    int magnifierOn = 0;
    int colourManagedPaint = 0;
    int handlesEnabled = 0;
    int activeHandle = 0;
    RECT trackingRect = {0, 0, 0, 0};
    HWND magnifierWindow = nullptr, surveyWindow = nullptr;
    int exposureWarning1 = 0, exposureWarning2 = 0;
    int highlightThreshold = 255, shadowThreshold = 0;
    int paintingEnabled = 1;
    int fullSizeDecodeOnce = 0;
    std::unique_ptr<GammaTable> colourTable;
    int developKind = 0;
    Image* developFirst = nullptr;
    Image* developSecond = nullptr;
    int decodeMode4 = 0;
    std::unique_ptr<CDisplayFilter> displayFilter;
    int filterFramePending = 0, displayFilterActive = 1;
    int frameHidden = 0; // paints leave the selection frame out while one is taken off the screen
    COLORREF alphaMatte = kNoAlphaMatte;

    // ---- helpers ----
    void ReportViewChange();
    void RefreshPointer();
    void DrawSelectionFrame(HDC hdc, const RECT& frame);
    void TakeFrameOffScreen(const RECT& frame);
    void UpdateCursor(int x, int y, UINT keys);
    bool IsScrollable() const { return HasScrollRange(); }
    void StopDisplayFilter();
    void ShowMagnifier();
    void FollowPointer(int x, int y);
    void InvalidateDecodedRect(const RECT& decoded, double scale);
    void PostDecodedRects(const RECT* rects, int count);
    double DecodeScaleX();
    double DecodeScaleMean();
    int FullWidth();
    int FullHeight();
    void PaintPreview(HDC hdc, const RECT& paint, const RECT& decodedArea, SIZE decodedSize);
    bool DrawFiltered(HDC hdc, HDC memory, const RECT& destination, const RECT& source);
    void RequestFilter(const CDIBPtr& picture, const RECT& destination, const RECT& source, int sourceWidth,
                       int sourceHeight, int atDisplaySize);
    void DeleteOwnedImage(Image* old);
    LRESULT OnDecodeEnded(WPARAM wParam, LPARAM lParam);
    LRESULT OnRowsDecoded(WPARAM wParam, LPARAM lParam);
    // True when the decode thread still holds `old` and will delete it itself.
    bool HandImageToThread(Image* old);
    // The load options of a progressive decode as the view's settings ask for them.
    void BuildLoadOptions();
    LRESULT OnSetScrollPosition(const int* position);
    LRESULT OnRightButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintMessage();
    void OnAnimationTimer();
    void ShowAnimationPage(int page);
    void OnAutoScrollTimer();
    void DragHandle(int x, int y);
    void NotifyParent(int code);

    HINSTANCE module_ = nullptr;

    friend LRESULT ImageViewWindowProc(HWND, UINT, WPARAM, LPARAM);
};

// The class procedure of "ImageViewWndClass".
LRESULT ImageViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
