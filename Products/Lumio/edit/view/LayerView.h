// CLayerView: one picture at a zoom ratio in a scrollable client area, the
// window the edit view (CEditDIBView) and the viewer's panes build on.
// Besides drawing the picture it converts between client, zoomed and image
// coordinates, scrolls (bars, panning with the mouse, automatic scrolling at
// the edge during a gesture), applies colour management and a display gamma,
// fills a background around the picture, shows a message box at the top, and
// owns the current selection (CSelectionMask) with its animated outline and
// four mouse gestures that edit it (rectangle, ellipse, freehand, moving the
// outline). It draws an XOR brush circle and a frame with eight handles for
// the layer controller, and routes mouse and keys to an attached
// CLayerController (LayerModel.h).
//
// Coordinates: image = pixels of the picture (y down); zoomed = image x
// zoomNum / zoomDen; client = zoomed - scrollPos. When the zoomed picture is
// narrower than the client area the scroll position is a fixed negative
// offset that centres it.
//
// Messages it posts (the numbers other windows listen for) are the kLayerView*
// constants; the gesture messages go out only while SetNotifyParent is on.
// Timers: kAntsTimerId (outline, 100 ms) and kAutoScrollTimerId (30 ms).
// Everything runs on the user-interface thread.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Gamma.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Platform/mfc/Wnd.h"

#include <functional>
#include <string>
#include <vector>

class CLayerManager;
class CLayerController;

// Messages of the layer view.
inline constexpr UINT kLayerViewOutlineMoving = 0x8093;   // wParam mouse flags (1 from auto-scroll)
inline constexpr UINT kLayerViewOutlineMoveStart = 0x8094; // lParam POINT* dragStart
inline constexpr UINT kLayerViewOutlineMoveEnd = 0x8095;  // lParam POINT* release point
inline constexpr UINT kLayerViewNewSelection = 0x8096;    // wParam CSelectionMask* (the receiver owns it), lParam mode
inline constexpr UINT kLayerViewScrolled = 0x809A;        // lParam 0 horizontal, 1 vertical
inline constexpr UINT kLayerViewMouseLeftTool = 0x809B;   // the mouse left the view while toolKind is 4
inline constexpr UINT kLayerViewHideCursor = 0x80BF;      // handled: the brush circle is erased
inline constexpr UINT kLayerViewRecentre = 0x80C0;        // handled: the scroll state is recomputed

inline constexpr UINT_PTR kAntsTimerId = 2;
inline constexpr UINT kAntsTimerMs = 100;
inline constexpr UINT_PTR kAutoScrollTimerId = 3;
inline constexpr UINT kAutoScrollTimerMs = 30;
inline constexpr DWORD kAntsTickBudgetMs = 50;
inline constexpr LONG kNoPoint = 0x7FFF;

// The view's mouse modes (ViewOptions::mouseMode); other values give no gesture.
enum LayerViewMouseMode : int
{
    kMouseModeWand = 0,
    kMouseModeNone = 1, // a drag pans
    kMouseModeRectangle = 3,
    kMouseModeFreehand = 4,
    kMouseModeMoveOutline = 5,
    kMouseModeEllipse = 8,
};

// The display-option record callers read with GetViewOptions, change and
// write back with SetViewOptions.
struct ViewOptions
{
    int option8BitScreen = 1;
    int option16BitScreen = 1;
    double gamma = 1.0;
    int mouseMode = kMouseModeNone;
    int toolKind = 0;
    int reserved1 = 1;
    int reserved2 = 0;
    int showSelection = 0;
    int showBand = 0;
    int allowMoveSelection = 0;
    int showBrushCursor = 0;
    int reserved3 = 1;
    int keepCursor = 0;
    COLORREF backgroundColour = 0;
    HBITMAP backgroundPattern = nullptr; // tiled instead of the colour; not owned
};

// The toolKind whose mouse leave is told to the main window.
inline constexpr int kToolKindTellsLeave = 4;

struct ViewColorManagement
{
    int enabled = 0;
    int proof = 0;
    HCOLORSPACE colourSpace = nullptr; // owned by the view
    std::u16string monitorProfile;
    std::u16string targetProfile;
};

// The longest profile path the view applies (its buffer holds 260 characters).
inline constexpr size_t kMaxProfilePath = 259;
// The record's settings (a profile path longer than kMaxProfilePath refused:
// the record stays unmanaged and keeps no paths); the colour space is copied.
void SetViewColorManagement(ViewColorManagement& record, bool enabled, HCOLORSPACE space, const WCHAR* monitorProfile,
                            const WCHAR* targetProfile, bool proof);
// The record on a device context: ICM off, or on with the colour space and
// the monitor's profile, or (proof) matched to the target's.
void ApplyViewColorManagement(const ViewColorManagement& record, HDC dc);

// The process-wide switch (the viewer sets it) that gives every new non-empty
// picture of a layer view an empty selection when it has none.
void SetSelectionMasksEnabled(bool on);
bool AreSelectionMasksEnabled();

class CLayerView : public CWnd
{
public:
    CLayerView();
    ~CLayerView() override;

    // Creates the view as a child (WS_EX_CLIENTEDGE added, WS_BORDER and
    // WS_VSCROLL taken off, class with double clicks, arrow cursor and the
    // window-colour background).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

    // ---- own virtual operations -----------------------------------------------------------------
    virtual void ScrollBy(int dx, int dy);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnRButtonUp(UINT flags, int x, int y);
    virtual void OnLButtonDblClk(UINT flags, int x, int y);
    virtual void OnMouseMove(UINT flags, int x, int y);
    virtual void OnPaint();
    // What a subclass draws over the finished picture before the paint ends
    // (an interactive tool's handles); nothing here.
    virtual void PaintOverlay(HDC dc) { (void)dc; }
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    // ---- options, picture, scroll state -----------------------------------------------------------
    void GetViewOptions(ViewOptions* out) const { *out = options; }
    const ViewOptions& GetViewOptions() const { return options; }
    void SetViewOptions(const ViewOptions* in);
    CDIBPtr GetImage() const { return image; }
    void ReplaceImage(CDIBPtr newImage, bool repaint);
    void CentreOn(const POINT* imagePoint, bool repaint);
    void FitScrollState();
    void CentreImage();
    void SetZoom(int num, int den, bool resizeCursor);
    void GetZoom(int* num, int* den) const;
    void GetZoomRatio(int* num, int* den) const { GetZoom(num, den); }
    double GetZoomFactor() const { return static_cast<double>(zoomNum) / zoomDen; }
    POINT GetScrollPosition() const { return scrollPos; }
    POINT GetScrollMin() const { return scrollMin; }
    POINT GetScrollMax() const { return scrollMax; }
    bool CanScroll() const { return scrollMin.x < scrollMax.x || scrollMin.y < scrollMax.y; }
    void SetScrollBarsOn(bool on) { scrollBarsOn = on; }
    void SetDrawEnabled(bool on) { drawEnabled = on; }

    // ---- coordinates -------------------------------------------------------------------------------
    POINT ClientToImage(POINT client) const;
    POINT ImageToClient(POINT imagePoint) const;
    RECT ClientRectToImage(const RECT& client) const;
    RECT ImageRectToClient(const RECT& imageRect) const;
    // The visible part of the picture, clamped to it; false without a picture.
    bool GetVisibleImageRect(RECT* out) const;
    void InvalidateImageRect(const RECT* imageRect, bool erase);
    void InvalidateImageRectPadded(const RECT* imageRect, bool erase);

    // ---- the handle frame --------------------------------------------------------------------------
    void SetHandleRect(const RECT* imageRect, bool show);
    RECT GetHandleRect() const { return handleRect; }
    bool AreHandlesShown() const { return showHandles; }
    void InvalidateHandleRect(bool erase);
    // 1-8 for the handle square that holds the client point, 0 for none.
    int HitHandle(int x, int y) const;

    // ---- layers -----------------------------------------------------------------------------------
    void SetLayerManager(CLayerManager* manager) { layerManager = manager; }
    CLayerManager* GetLayerManager() const { return layerManager; }
    void SetLayerController(CLayerController* controller) { layerController = controller; }
    CLayerController* GetLayerController() const { return layerController; }
    void SetControllerInput(bool on) { controllerInput = on; }
    bool GetControllerInput() const { return controllerInput; }

    // ---- drawing ----------------------------------------------------------------------------------
    // Draws the part of the picture that falls into the paint rectangle at
    // the scroll origin and zoom num / den; *drawn is the client rectangle
    // covered. False for an empty source rectangle.
    bool BlitImage(CDIBPtr picture, const RECT* paintRect, HDC dc, RECT* drawn, int originX, int originY, int num,
                   int den);
    void DrawImage(CDIBPtr picture, const RECT* paintRect, HDC dc, RECT* drawn);
    // Fills the rectangle (within the DC's clip) with the pattern or colour.
    void FillBackground(HDC dc, const RECT& rect);
    // Fills what of `paint` lies outside `drawn` (the picture's rectangle).
    void FillAround(HDC dc, const RECT& paint, const RECT& drawn);
    void DrawMessageBox(HDC dc, const RECT& rect, const std::u16string& text);
    void SetSmoothZoomOut(bool on) { smoothZoomOut = on; }
    bool IsSmoothZoomOut() const { return smoothZoomOut; }

    // ---- colour management -------------------------------------------------------------------------
    // A profile path longer than kMaxProfilePath characters is refused: the
    // view stays (or becomes) unmanaged and the paths are not kept.
    void SetColorManagement(bool enabled, HCOLORSPACE space, const WCHAR* monitorProfile, const WCHAR* targetProfile,
                            bool proof);
    bool IsColorManaged() const { return colourMgmt.enabled != 0; }
    void GetColorManagement(ViewColorManagement* out) const { *out = colourMgmt; }
    void ApplyColorManagement(HDC dc);

    // ---- message box ------------------------------------------------------------------------------
    void SetMessageText(const std::u16string& text) { messageText = text; }
    void ShowMessage(bool on) { showMessage = on; }

    // ---- selection --------------------------------------------------------------------------------
    // Stores the pointer (the previous one is not freed).
    void SetSelection(CSelectionMask* mask) { selection = mask; }
    // Frees the previous selection and stores the new one.
    void ReplaceSelection(CSelectionMask* mask);
    // A new selection a tool made: stored, and the one it replaces handed to
    // the taker (which then owns it), or freed when there is none.
    void PutNewSelection(CSelectionMask* mask);
    void SetReplacedSelectionTaker(std::function<void(CSelectionMask*)> taker) { selectionTaker = std::move(taker); }
    CSelectionMask* GetSelection() const { return selection; }
    CSelectionMask* GetEditSelection() const { return editSelection; }
    void StartAntsTimer(bool on);
    void StopAntsTimer();
    bool IsAntsTimerRunning() const { return antsTimer != 0; }
    bool IsAutoScrollTimerRunning() const { return autoScrollTimer != 0; }
    void DrawSelectionOutline(int x1, int y1, int x2, int y2);
    void ResetGesture();
    void EndPanning();
    void SetNotifyWnd(CWnd* wnd) { notifyWnd = wnd; }
    void SetNotifyParent(bool on) { notifyParent = on; }
    POINT GetMoveOffset() const { return moveOffset; }
    void SetMoveOffset(POINT offset) { moveOffset = offset; }
    POINT GetDragStart() const { return dragStart; }
    bool IsPanning() const { return panning; }
    bool IsGestureActive() const { return gestureActive; }
    RECT GetBandRect() const { return bandRect; }

    // ---- brush cursor -----------------------------------------------------------------------------
    void SetBrushSize(int diameter);
    int GetBrushCursorSide() const { return cursorSize; }
    void DrawBrushCursor(int x, int y, bool eraseFirst);
    void HideBrushCursor();
    bool IsBrushCursorShown() const { return cursorShown; }
    // The brush-cursor bitmap (side x side), for tests.
    HBITMAP GetBrushCursorBitmap() const { return cursorBitmap; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnTimer(UINT_PTR id);
    virtual LRESULT OnMouseLeave();
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);

    // Posts to the application's main window (or, when there is none, to the
    // notify window or the parent).
    void PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) const;
    void DrawOutlineOn(HDC dc, int x1, int y1, int x2, int y2);
    void DrawHandleRect(HDC dc);
    void FreeBrushCursor();
    void AutoScrollTick();
    void MoveOutlineTo(int x, int y);
    static int CombinationOf(UINT flags);

    // Gesture steps (20.123).
    void StartBand(int x, int y);
    void BandStep(int x, int y);
    void EndBand(UINT flags, int x, int y);
    void StartFreehand(UINT flags, int x, int y);
    void FreehandStep(int x, int y);
    void EndFreehand();
    void StartOutlineMove(UINT flags, int x, int y);
    void OutlineMoveStep(UINT flags, int x, int y);
    void EndOutlineMove(UINT flags);

    bool mouseTracked = false;
    CDIBPtr image;
    POINT scrollMin{0, 0}, scrollMax{0, 0};
    RECT handleRect{0, 0, 0, 0};
    bool showHandles = false;
    int zoomNum = 1, zoomDen = 1;
    int brushSize = -1;
    std::vector<BYTE> rowBuffer;
    CLayerManager* layerManager = nullptr;
    CLayerController* layerController = nullptr;
    HDC cursorDC = nullptr;
    int cursorSize = 0;
    HBITMAP cursorBitmap = nullptr;
    HGDIOBJ cursorOldBitmap = nullptr;
    POINT panAnchor{0, 0};
    bool panning = false;
    bool scrollBarsOn = true;
    POINT cursorPos{0, 0};
    bool cursorShown = false;
    bool cursorAllowed = true;
    bool controllerInput = true;
    POINT scrollPos{0, 0};
    UINT lastMoveFlags = 0;
    int lastMoveX = -1, lastMoveY = -1;
    std::u16string messageText;
    CWnd* notifyWnd = nullptr;
    bool showMessage = false;
    bool smoothZoomOut = false;
    bool drawEnabled = true;
    ViewColorManagement colourMgmt;
    CSelectionMask* selection = nullptr;
    CSelectionMask* editSelection = nullptr;
    std::function<void(CSelectionMask*)> selectionTaker;
    bool gestureMoved = false;
    POINT dragStart{kNoPoint, kNoPoint};
    POINT mousePos{kNoPoint, kNoPoint}, prevMousePos{kNoPoint, kNoPoint};
    POINT dragEnd{kNoPoint, kNoPoint};
    bool bandAnchorFixed = false;
    UINT_PTR autoScrollTimer = 0, antsTimer = 0;
    bool gestureActive = false;
    ViewOptions options;
    POINT moveBase{0, 0}, moveOffset{0, 0}, prevMoveOffset{0, 0};
    bool notifyParent = false;
    IP_GammaTable gamma;
    RECT bandRect{0, 0, 0, 0};
};
