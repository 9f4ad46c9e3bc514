// The viewer's drawing tools on the main edit view: the repair brush (a
// stroke healed with texture from a source point), the clone brush (pixels
// copied from a source point), the magic wand, and the rectangle and
// freehand selections (whose gestures are the view's mouse modes). The
// viewer makes the current one by its tool type (CreateDrawingTool) and
// hands it presses, moves and releases in image coordinates.
//
// The brushes paint a live preview into a device context over a 24-bit copy
// of the picture that the view shows, keep the stroke's points, and on the
// release build the result from the engine's picture and commit it as the
// engine's new picture with a patch on its stroke history (undo and redo).
//
//     std::unique_ptr<CDrawingTool> tool = CreateDrawingTool(kDrawingToolClone, &viewerHost);
//     tool->OnLButtonDown(40, 30, MK_RBUTTON);   // the source point
//     tool->OnLButtonDown(80, 60, MK_LBUTTON);   // the stroke, 40 pixels right of it
//     tool->OnMouseMove(90, 60, 0);
//     tool->OnLButtonUp(90, 60, 0);              // committed
//
// User-interface thread only; the filters run inside the mouse handlers.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

class CEditMgr;
class CEditDIBView;
class CViewTabManager;
class IDrawingToolHostApp;
struct DrawingToolSettings;

// The viewer's tool types.
enum DrawingToolType : int
{
    kDrawingToolNone = 0,
    kDrawingToolRectSelect = 2,
    kDrawingToolFreeSelect = 3,
    kDrawingToolMagicWand = 13,
    kDrawingToolClone = 19,
    kDrawingToolRepair = 24,
};

// Texts of the tools (the language library's).
inline constexpr UINT kTextCloneSourceChosen = 26895, kTextRepairSourceChosen = 26897, kTextCloneStroke = 26898,
                      kTextSourceChosen = 26967, kTextChooseSource = 26954, kTextChooseSourceCaption = 26955;
// Posted to the frame and the main view when a stroke starts without a source point.
inline constexpr UINT kMessageChooseSource = WM_APP + 0xBF;
// The magic wand's selection description (its words as they stand).
inline constexpr const char16_t* kWandDescription = u"put me in the string table";
// The source marker's arms and disc, and what is invalidated around it.
inline constexpr int kMarkerArm = 10, kMarkerDisc = 5, kMarkerInvalidate = 15;
// Consecutive stroke points further apart than this are densified on a repair commit.
inline constexpr double kRepairStep = 1.5;

// Where the tools' hints go instead of the engine, when the host has one.
class IDrawingToolMessageSink
{
public:
    virtual ~IDrawingToolMessageSink() = default;
    virtual void ShowText(const WCHAR* text) = 0;
    virtual void PostCommand(UINT message) = 0;
};

class CDrawingTool
{
public:
    CDrawingTool(IDrawingToolHostApp* host, int type = kDrawingToolNone);
    virtual ~CDrawingTool();
    CDrawingTool(const CDrawingTool&) = delete;
    CDrawingTool& operator=(const CDrawingTool&) = delete;

    // Image coordinates; flags are the mouse-key flags (MK_RBUTTON a right press).
    virtual int OnLButtonDown(int x, int y, UINT flags);
    virtual void OnMouseMove(int x, int y, UINT flags);
    virtual void OnLButtonUp(int x, int y, UINT flags);
    virtual void Reserved(int a, int b);
    virtual int NeedsSourcePoint(int);
    virtual int SupportsPixelFormat(int format);
    virtual int GetToolType() { return toolType; }

    // ---- what the tools share ----
    bool IsEditTabActive();
    CDIBPtr GetSourceImage();
    SIZE GetImageSize();
    void InvalidateImageRect(RECT rect, BOOL update);
    // A memory DC over a 24-bit section holding the engine's picture, which
    // the view shows from then on (`workImage` is that section's picture).
    HDC CreateOverlayDC(CDIBPtr& workImage);
    // The section let go and the engine's current picture shown again.
    void ReleaseOverlayDC(HDC dc);
    HDC CreateMaskDC(int width, int height);
    CDIBPtr TakeMask(HDC dc);
    void CommitResult(CDIBPtr result, const RECT* rect, const WCHAR* description);

    CEditMgr* Engine() const;
    CEditDIBView* View();
    DrawingToolSettings* Settings() const;

protected:
    int toolType = kDrawingToolNone;
    IDrawingToolHostApp* host = nullptr;
    CDIBPtr strokeMask;
    CDIBPtr overlayImage;
    BOOL busy = FALSE;
    HCURSOR savedCursor = nullptr;
    HGDIOBJ overlayOldObject = nullptr;
    HGDIOBJ maskOldObject = nullptr;
    HBITMAP maskBitmap = nullptr;
    void* maskBits = nullptr; // the mask section's pixels
    CEditDIBView* view = nullptr;
};

class CRectSelectTool : public CDrawingTool
{
public:
    explicit CRectSelectTool(IDrawingToolHostApp* h) : CDrawingTool(h, kDrawingToolRectSelect) {}
};

class CFreeSelectTool : public CDrawingTool
{
public:
    explicit CFreeSelectTool(IDrawingToolHostApp* h) : CDrawingTool(h, kDrawingToolFreeSelect) {}
};

class CMagicWandTool : public CDrawingTool
{
public:
    explicit CMagicWandTool(IDrawingToolHostApp* h) : CDrawingTool(h, kDrawingToolMagicWand) {}
    void OnLButtonUp(int x, int y, UINT flags) override;
    void SetBusy(BOOL on);
};

// What the repair and clone brushes share: the source point, the stroke,
// the overlay and the segment painting.
class CBrushTool : public CDrawingTool
{
public:
    CBrushTool(IDrawingToolHostApp* h, int type) : CDrawingTool(h, type) {}
    ~CBrushTool() override;
    int OnLButtonDown(int x, int y, UINT flags) override;
    int NeedsSourcePoint(int) override { return 1; }

    // Paints the segment's patch from the source into the work picture
    // (into `deep`, at 16 bits a sample, when given); false when skipped.
    bool PaintSegment(int x1, int y1, int x2, int y2, const CDIBPtr& deep = CDIBPtr());
    void DrawSourceMarker(int x, int y);

    bool IsStroking() const { return stroking; }
    bool HasOverlay() const { return drawDC != nullptr; }
    POINT GetSource() const { return source; }
    POINT GetAnchor() const { return anchor; }
    POINT GetOffset() const { return POINT{source.x - anchor.x, source.y - anchor.y}; }
    RECT GetStrokeRect() const { return strokeRect; }
    const std::vector<POINT>& GetPoints() const { return points; }
    CDIBPtr GetCoverage() const { return coverage; }

protected:
    void EndOverlay();
    virtual void ShowSourceHint();
    // Whether a source point may be taken at (x, y).
    virtual bool AcceptsSource(int x, int y) { return (void)x, (void)y, true; }

    HDC drawDC = nullptr;
    CDIBPtr workImage;
    POINT last{}, anchor{}, source{};
    RECT strokeRect{};
    bool stroking = false, anchorSet = false, sourceSet = false, firstMove = true;
    CDIBPtr coverage; // repair only: the feathered footprint of the stroke, 24-bit
    std::vector<POINT> points;
};

class CRepairTool : public CBrushTool
{
public:
    explicit CRepairTool(IDrawingToolHostApp* h) : CBrushTool(h, kDrawingToolRepair) {}
    int OnLButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnLButtonUp(int x, int y, UINT flags) override;
    int SupportsPixelFormat(int format) override;

    // Consecutive points made 8-connected (steps of -1, 0 or 1 on each axis).
    static std::vector<POINT> Densify(const std::vector<POINT>& stroke);

protected:
    void ShowSourceHint() override;
    bool AcceptsSource(int x, int y) override;
};

class CCloneTool : public CBrushTool
{
public:
    explicit CCloneTool(IDrawingToolHostApp* h) : CBrushTool(h, kDrawingToolClone) {}
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnLButtonUp(int x, int y, UINT flags) override;
    int SupportsPixelFormat(int format) override;

protected:
    void ShowSourceHint() override;
    CDIBPtr deepImage;
};

// The tool of the type, or null for a type no tool answers to.
std::unique_ptr<CDrawingTool> CreateDrawingTool(int type, IDrawingToolHostApp* host);
