// The drawing tools: overlay and mask contexts, segment painting, the repair
// and clone strokes, the magic wand.
#include "Products/Lumio/edit/tools/DrawingTools.h"

#include "Products/Lumio/edit/engine/DrawingToolSettings.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/effects/Repair.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// A missing string gives an empty result; one longer than 255 characters is cut.
std::u16string BrushToolText(UINT id)
{
    WCHAR buffer[256] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 256);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n)) : std::u16string();
}

// Puts the corners in order: (10,5) and (3,8) give {3,5,10,8}. A single point gives an empty
// rectangle, which callers then grow.
RECT BrushNormalised(int x1, int y1, int x2, int y2)
{
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

RECT BrushGrown(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// A picture of the size with every byte 255.
CDIBPtr BrushWhitePicture(int width, int height)
{
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return CDIBPtr();
    CDIBPtr white = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    if (!white.IsNull())
        std::memset(white->GetBits(), 255, white->GetImageSize());
    return white;
}
} // namespace

// ---- the base ---------------------------------------------------------------------------------------------

CDrawingTool::CDrawingTool(IDrawingToolHostApp* h, int type) : toolType(type), host(h) {}

// Drops the pictures but no device context: CBrushTool's destructor has already run and closed its
// overlay by then.
CDrawingTool::~CDrawingTool()
{
    strokeMask.Release();
    overlayImage.Release();
}

int CDrawingTool::OnLButtonDown(int, int, UINT) { return 0; }
void CDrawingTool::OnMouseMove(int, int, UINT) {}
void CDrawingTool::OnLButtonUp(int, int, UINT) {}
void CDrawingTool::Reserved(int, int) {}
int CDrawingTool::NeedsSourcePoint(int) { return 0; }
int CDrawingTool::SupportsPixelFormat(int) { return 1; }

CEditMgr* CDrawingTool::Engine() const { return host ? host->GetEditEngine() : nullptr; }

DrawingToolSettings* CDrawingTool::Settings() const { return host ? host->GetToolSettings() : nullptr; }

// Asks the host again at each call, so a changed view is picked up. The tab manager's main view
// comes before the engine's tool view, and the result can be null.
CEditDIBView* CDrawingTool::View()
{
    CViewTabManager* pane = host ? host->GetTabManager() : nullptr;
    if (pane)
        view = pane->GetMainView();
    else if (CEditMgr* engine = Engine())
        view = engine->GetToolView();
    else
        view = nullptr;
    return view;
}

bool CDrawingTool::IsEditTabActive()
{
    CViewTabManager* pane = host ? host->GetTabManager() : nullptr;
    if (!pane)
        return Engine() != nullptr; // a host without the pane paints in the engine's view
    // The selected tab is read from the tab control itself.
    if (pane->GetTabs().m_hWnd)
        return ::SendMessageW(pane->GetTabs().m_hWnd, TCM_GETCURSEL, 0, 0) == CViewTabManager::MainTabIndex();
    return CViewTabManager::MainTabIndex() == -2;
}

CDIBPtr CDrawingTool::GetSourceImage()
{
    CEditMgr* engine = Engine();
    return engine ? engine->GetWorkingImage(FALSE) : CDIBPtr();
}

// The size is that of the engine's last result. Without one it is 0 by 0, which makes the magic
// wand and PaintSegment refuse every position.
SIZE CDrawingTool::GetImageSize()
{
    CEditMgr* engine = Engine();
    const CDIBPtr last = engine ? engine->GetLastResult() : CDIBPtr();
    if (last.IsNull())
        return SIZE{0, 0};
    return SIZE{last->GetWidth(), last->GetHeight()};
}

// The rectangle is in image coordinates. With update set the window repaints before the call
// returns, otherwise with its next paint message.
void CDrawingTool::InvalidateImageRect(RECT rect, BOOL update)
{
    CEditDIBView* v = View();
    if (!v || !v->m_hWnd)
        return;
    v->InvalidateImageRect(&rect, false);
    if (update)
        ::UpdateWindow(v->m_hWnd);
}

// Gives a device context that draws straight into a copy of the working picture, which the view
// shows meanwhile. On success the caller must hand the context back to ReleaseOverlayDC; on
// failure it gets null and has nothing to free.
HDC CDrawingTool::CreateOverlayDC(CDIBPtr& work)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!dc)
        return nullptr;
    CDIBPtr picture = GetSourceImage();
    // The preview of a 64-bit picture is a 24-bit copy. The deep picture is not painted here;
    // CCloneTool repeats the stroke on a copy of it at the end.
    if (!picture.IsNull() && picture->GetBitCount() == 64)
        picture = IP_ConvertRGB16To24(picture, nullptr, nullptr);
    HBITMAP section = picture.IsNull() ? nullptr : picture->CreateHBITMAP();
    if (section)
    {
        CDIBFactoryLock factory;
        overlayImage = factory.IsValid() ? factory->CreateFromBitmap(section) : CDIBPtr();
        // Deleted here only when no picture took the section over; otherwise the picture frees it.
        if (overlayImage.IsNull())
            DeleteObject(section);
    }
    if (overlayImage.IsNull())
    {
        DeleteDC(dc);
        return nullptr;
    }
    if (CEditDIBView* v = View())
        v->ReplaceImage(overlayImage, true);
    overlayOldObject = SelectObject(dc, section);
    work = overlayImage;
    return dc;
}

void CDrawingTool::ReleaseOverlayDC(HDC dc)
{
    if (!dc)
        return;
    // The section must leave the context before the picture lets go of it, as GDI does not delete
    // a bitmap that is still selected.
    SelectObject(dc, overlayOldObject);
    overlayOldObject = nullptr;
    DeleteDC(dc);
    overlayImage.Release(); // the picture owns its section
    // The view shows the picture as the engine has it now (what the strokes
    // committed so far made of it), not the painted preview.
    if (CEditDIBView* v = View())
    {
        v->ReplaceImage(CDIBPtr(), false);
        CEditMgr* engine = Engine();
        // The engine's source comes first; the last result stands in when there is none.
        CDIBPtr shown = engine ? engine->GetSource() : CDIBPtr();
        if (shown.IsNull() && engine)
            shown = engine->GetLastResult();
        v->ReplaceImage(shown, true);
    }
}

// Makes an 8-bit section to draw a footprint in, plus a strokeMask of the same size to receive it.
// A non-null context must go to TakeMask, which frees it and the section.
HDC CDrawingTool::CreateMaskDC(int width, int height)
{
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    // The positive height makes the rows run bottom-up.
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 8, BI_RGB, 0, 0, 0, 256u, 0};
    // 0-254 black, 255 white: a white pen paints 255, the rest stays 0.
    info.colours[255] = RGBQUAD{255, 255, 255, 255};
    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    maskBitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    maskBits = bits;
    HDC dc = maskBitmap ? CreateCompatibleDC(screen) : nullptr;
    ::ReleaseDC(nullptr, screen);
    if (!dc)
    {
        if (maskBitmap)
            DeleteObject(maskBitmap);
        maskBitmap = nullptr;
        return nullptr;
    }
    std::memset(bits, 0, DibRowBytes(width, 8) * static_cast<size_t>(height));
    CDIBFactoryLock factory;
    // A failure here does not fail the call: drawing goes on, and TakeMask then returns null.
    strokeMask = factory.IsValid() ? factory->GetDIB(width, height, 8, 256, info.colours, nullptr, FALSE) : CDIBPtr();
    maskOldObject = SelectObject(dc, maskBitmap);
    return dc;
}

// Ends what CreateMaskDC began: copies the drawn rows into strokeMask and frees the GDI objects.
// The member keeps its reference to the returned picture until the next mask replaces it.
CDIBPtr CDrawingTool::TakeMask(HDC dc)
{
    if (!dc)
        return CDIBPtr();
    // GDI may hold drawing calls back in a batch, so they must be carried out before the section's
    // memory is read directly.
    GdiFlush();
    // The section's rows as they are (the mask's own layout).
    if (!strokeMask.IsNull() && maskBits)
        std::memcpy(strokeMask->GetBits(), maskBits, strokeMask->GetImageSize());
    // The pointer dies with the section deleted below.
    maskBits = nullptr;
    SelectObject(dc, maskOldObject);
    maskOldObject = nullptr;
    DeleteDC(dc);
    DeleteObject(maskBitmap);
    maskBitmap = nullptr;
    return strokeMask;
}

// Makes a finished stroke the engine's new picture, with undo, label and repaint. The rectangle is
// required: it bounds both what undo keeps and what is redrawn. Without an engine, a result or a
// rectangle nothing changes.
void CDrawingTool::CommitResult(CDIBPtr result, const RECT* rect, const WCHAR* description)
{
    CEditMgr* engine = Engine();
    if (!engine || result.IsNull() || !rect)
        return;
    // Must precede SetSourceImage, while the working image is still the one from before the
    // stroke.
    engine->PushStrokeUndo(engine->GetWorkingImage(FALSE), *rect);
    CEditDIBView* v = View();
    if (v)
        v->ReplaceImage(result, false);
    engine->SetSourceImage({.image = result, .mask = CDIBPtr(), .keepView = TRUE, .skipBar = FALSE,
                            .flags = kSourceKeepMask});
    // host needs no test here, because the engine was obtained through it.
    if (CViewTabManager* pane = host->GetTabManager(); pane && pane->m_hWnd)
        pane->SetMainTabLabel(description, FALSE);
    if (v && v->GetImage() != result)
        v->ReplaceImage(result, false); // the engine's view may be this one, showing its own copy
    InvalidateImageRect(*rect, TRUE);
    engine->UpdateUndoButtons();
}

// ---- the magic wand -----------------------------------------------------------------------------------

void CMagicWandTool::SetBusy(BOOL on)
{
    // A repeated TRUE is ignored, otherwise the wait cursor would be saved as the one to restore.
    if (on && !busy)
    {
        savedCursor = GetCursor();
        busy = TRUE;
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    else if (!on && busy)
    {
        busy = FALSE;
        SetCursor(savedCursor);
    }
}

// Works on a copy of the view's selection, or on a fresh one of the picture's size, and gives the
// outcome to the host. The selection on show is not edited in place.
void CMagicWandTool::OnLButtonUp(int x, int y, UINT flags)
{
    const SIZE size = GetImageSize();
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy)
        return;
    CEditDIBView* v = View();
    const CSelectionMask* current = v ? v->GetSelection() : nullptr;
    auto selection = current ? std::make_unique<CSelectionMask>(*current)
                             : std::make_unique<CSelectionMask>(size.cx, size.cy);
    SetBusy(TRUE);
    CDIBPtr picture = GetSourceImage();
    // The colour below is read as three bytes per pixel, so other formats are converted first.
    if (!picture.IsNull() && picture->GetPixelFormat() != PF_RGB24)
        picture = IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (!picture.IsNull() && picture->IsInside(x, y))
    {
        const BYTE* row = picture->GetScanLine(picture->GetHeight() - y - 1);
        const BYTE colour[3] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        // Shift adds and Ctrl subtracts; with both held, Shift wins. With neither, the old
        // selection is replaced.
        const int mode = (flags & MK_SHIFT) ? kSelectAdd : (flags & MK_CONTROL) ? kSelectSubtract : kSelectReplace;
        const DrawingToolSettings* s = Settings();
        // Without settings the tolerance is 0 and the last argument 1; wandAllSimilar turns that
        // argument to 0.
        selection->MagicWand(picture, x, y, colour, s ? s->wandTolerance : 0, mode, s ? s->wandDistanceMode : 0,
                             s && s->wandAllSimilar ? 0 : 1);
    }
    InvalidateImageRect(RECT{0, 0, size.cx, size.cy}, FALSE);
    SetBusy(FALSE);
    // release() passes ownership to the host. Without a host the unique_ptr frees the selection.
    if (host)
        host->ApplySelectionMask(selection.release(), kWandDescription);
}

// ---- the brushes --------------------------------------------------------------------------------------

CBrushTool::~CBrushTool() { EndOverlay(); }

// Can be called repeatedly: once drawDC is null the view is left alone. Code that reads workImage
// must run before it.
void CBrushTool::EndOverlay()
{
    if (drawDC)
        ReleaseOverlayDC(drawDC);
    drawDC = nullptr;
    workImage.Release();
}

void CBrushTool::ShowSourceHint() {}

// With the right button down, this picks the source point and returns 0. Otherwise it starts a
// stroke, which needs a source, and returns 1 once the overlay is open and the first dab has been
// tried.
int CBrushTool::OnLButtonDown(int x, int y, UINT flags)
{
    if (flags & MK_RBUTTON)
    {
        // The source must not move under a running stroke, as its segments share one offset.
        if (stroking)
            return 1;
        if (!IsEditTabActive())
            return 0;
        if (!AcceptsSource(x, y))
            return 0;
        source = POINT{x, y};
        sourceSet = true;
        // The next segment painted sets a new anchor, pairing its start with the new source. Until
        // another source is chosen, later strokes keep that offset.
        anchorSet = false;
        ShowSourceHint();
        return 0;
    }
    if (!IsEditTabActive())
        return 0;
    if (!sourceSet)
    {
        // The request to choose a source goes to the sink if there is one, else to the frame
        // window and the view, where they exist.
        if (IDrawingToolMessageSink* sink = host ? host->GetMessageSink() : nullptr)
            sink->PostCommand(kMessageChooseSource);
        else
        {
            if (HWND frame = host ? host->GetFrameWindow() : nullptr)
                ::PostMessageW(frame, kMessageChooseSource, 0, 0);
            if (CEditDIBView* v = View(); v && v->m_hWnd)
                ::PostMessageW(v->m_hWnd, kMessageChooseSource, 0, 0);
        }
        return 0;
    }
    last = POINT{x, y};
    stroking = true;
    strokeRect = RECT{x, y, x, y};
    // Closes an overlay left from an earlier stroke before its context is overwritten.
    EndOverlay();
    drawDC = CreateOverlayDC(workImage);
    if (!drawDC)
    {
        stroking = false;
        return 0;
    }
    // In XOR mode, drawing the source marker a second time at the same place removes it without a
    // saved background.
    SetROP2(drawDC, R2_XORPEN);
    // No marker is on the overlay yet, so the next move has none to erase.
    firstMove = true;
    // Repair also gathers the footprints of the whole stroke in a black picture of full size,
    // which the healing later takes as its mask.
    if (toolType == kDrawingToolRepair)
    {
        CDIBFactoryLock factory;
        coverage = factory.IsValid() ? factory->GetDIB(workImage->GetWidth(), workImage->GetHeight(), 24, 0, nullptr,
                                                       nullptr, FALSE)
                                     : CDIBPtr();
        if (coverage.IsNull())
        {
            stroking = false;
            return 0;
        }
        std::memset(coverage->GetBits(), 0, coverage->GetImageSize());
    }
    const CDIBPtr picture = GetSourceImage();
    // A press outside the picture adds no point, so points can still be empty when the button
    // comes up.
    if (!picture.IsNull() && picture->IsInside(x, y))
        points.push_back(POINT{x, y});
    PaintSegment(x, y, x, y);
    return 1;
}

// Works as a toggle: the first call shows the marker, and the same call again removes it. Callers
// erase before painting or copying, because the marker sits in workImage's own pixels.
void CBrushTool::DrawSourceMarker(int x, int y)
{
    if (!drawDC)
        return;
    HGDIOBJ oldPen = SelectObject(drawDC, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(drawDC, GetStockObject(WHITE_BRUSH));
    MoveToEx(drawDC, x - kMarkerArm, y, nullptr);
    LineTo(drawDC, x + kMarkerArm, y);
    MoveToEx(drawDC, x, y - kMarkerArm, nullptr);
    LineTo(drawDC, x, y + kMarkerArm);
    Ellipse(drawDC, x - kMarkerDisc, y - kMarkerDisc, x + kMarkerDisc, y + kMarkerDisc);
    SelectObject(drawDC, oldBrush);
    SelectObject(drawDC, oldPen);
    // The marker must be in the bitmap's memory before other code reads the pixels directly.
    GdiFlush();
    InvalidateImageRect(BrushGrown(RECT{x, y, x, y}, kMarkerInvalidate), FALSE);
}

// Copies the source area under one segment through a soft round-ended footprint. Brush 10, feather
// 2, segment (50,50)-(60,50), anchor (50,50), source (150,80): the source area is {143,73,167,87}
// and lands at (43,43), still 100 right and 30 down from its target. False means nothing was
// pasted.
bool CBrushTool::PaintSegment(int x1, int y1, int x2, int y2, const CDIBPtr& deep)
{
    const DrawingToolSettings* s = Settings();
    if (!s || workImage.IsNull())
        return false;
    if (!anchorSet)
    {
        anchor = POINT{x1, y1};
        anchorSet = true;
    }
    const int brush = s->brushSize, feather = std::max(0, s->feather);
    // Half the width, rounded up for odd sizes: 7 and 8 both give 4.
    const int half = static_cast<int>(brush * 0.5 + 0.5);
    const RECT r = BrushNormalised(x1, y1, x2, y2);
    RECT sr = BrushGrown(r, feather);
    OffsetRect(&sr, source.x - anchor.x, source.y - anchor.y);
    sr = BrushGrown(sr, half);
    sr = BrushNormalised(sr.left, sr.top, sr.right, sr.bottom);
    const SIZE size = GetImageSize();
    // Only where the whole source footprint lies inside the picture.
    if (sr.left < 0 || sr.top < 0 || sr.right > size.cx - 1 || sr.bottom > size.cy - 1)
        return false;
    // Taken from workImage, so a source that overlaps earlier segments picks up what they painted.
    const CDIBPtr patch = IP_CropDIB(workImage, sr, nullptr, nullptr);
    if (patch.IsNull())
        return false;
    const int destX = r.left - half - feather, destY = r.top - half - feather;

    // The footprint: a round-ended line of the brush's width.
    HDC mask = CreateMaskDC(sr.right - sr.left, sr.bottom - sr.top);
    if (!mask)
        return false;
    LOGBRUSH white{BS_SOLID, RGB(255, 255, 255), 0};
    // A geometric pen is needed for the width together with round ends.
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, static_cast<DWORD>(brush),
                            &white, 0, nullptr);
    HGDIOBJ oldPen = SelectObject(mask, pen);
    // Moves picture coordinates into the mask, leaving feather + half around the line. In the
    // example ox is -43, so x = 50 becomes 7.
    const int ox = feather + half - r.left, oy = feather + half - r.top;
    // Marks the start pixel by itself, so the zero-length line of a first dab does not have to
    // leave a mark.
    SetPixel(mask, x1 + ox, y1 + oy, RGB(255, 255, 255));
    MoveToEx(mask, x1 + ox, y1 + oy, nullptr);
    LineTo(mask, x2 + ox, y2 + oy);
    SelectObject(mask, oldPen);
    DeleteObject(pen);
    CDIBPtr footprint = TakeMask(mask);
    if (footprint.IsNull())
        return false;
    // The blur spreads the edge into the feather margin left around the line.
    if (feather > 0)
    {
        CGaussianBlurParams blur;
        blur.radius = feather;
        footprint = CGaussianBlur().Run(footprint, blur);
        if (footprint.IsNull())
            return false;
    }
    IP_PasteParams paste;
    paste.x = destX;
    paste.y = destY;
    paste.mode = s->blendMode;
    paste.opacity = s->opacity;
    // With deep given, the segment goes into that picture alone; workImage already shows it from
    // the live stroke. Patch and mask are widened to 16 bits per channel to match.
    if (!deep.IsNull())
    {
        const CDIBPtr widePatch = IP_ConvertDIB(patch, PF_RGB48, nullptr, nullptr, nullptr, 0);
        const CDIBPtr wideMask = IP_ConvertDIB(footprint, PF_GREY16, nullptr, nullptr, nullptr, 0);
        if (widePatch.IsNull() || wideMask.IsNull())
            return false;
        IP_PasteDIB(deep, CDIBPtr(), widePatch, wideMask, paste);
    }
    else
    {
        IP_PasteDIB(workImage, CDIBPtr(), patch, footprint, paste);
        // White pasted through the same footprint with the same settings lets coverage build up as
        // the visible stroke does.
        if (!coverage.IsNull())
            if (const CDIBPtr ones = BrushWhitePicture(footprint->GetWidth(), footprint->GetHeight()); !ones.IsNull())
                IP_PasteDIB(coverage, CDIBPtr(), ones, footprint, paste);
    }
    InvalidateImageRect(BrushGrown(r, feather + brush), FALSE);
    return true;
}

// ---- repair -------------------------------------------------------------------------------------------

int CRepairTool::SupportsPixelFormat(int format) { return format == PF_RGB24 ? 1 : 0; }

int CRepairTool::OnLButtonDown(int x, int y, UINT flags) { return CBrushTool::OnLButtonDown(x, y, flags); }

bool CRepairTool::AcceptsSource(int x, int y)
{
    const CDIBPtr picture = GetSourceImage();
    return !picture.IsNull() && picture->IsInside(x, y);
}

// The sink and the engine's status line get different texts.
void CRepairTool::ShowSourceHint()
{
    if (IDrawingToolMessageSink* sink = host ? host->GetMessageSink() : nullptr)
        sink->ShowText(BrushToolText(kTextRepairSourceChosen).c_str());
    else if (CEditMgr* engine = Engine())
        engine->SetGroupStatusText(BrushToolText(kTextSourceChosen).c_str());
}

void CRepairTool::OnMouseMove(int x, int y, UINT)
{
    if (!stroking)
        return;
    const CDIBPtr picture = GetSourceImage();
    const POINT offset = GetOffset();
    // The point and its source must both be in the picture. A skipped move leaves last unchanged,
    // so the next accepted one is joined to the last accepted point.
    if (picture.IsNull() || !picture->IsInside(x, y) || !picture->IsInside(x + offset.x, y + offset.y))
        return;
    // Erased before painting, or the segment could copy the marker along with the source pixels.
    if (!firstMove)
        DrawSourceMarker(last.x + offset.x, last.y + offset.y);
    // A refused segment leaves a gap in the preview, but its point still joins the path.
    const bool painted = PaintSegment(last.x, last.y, x, y);
    (void)painted;
    DrawSourceMarker(x + offset.x, y + offset.y);
    last = POINT{x, y};
    firstMove = false;
    // Bounds the centres of the stroke; the brush width is added when the button comes up.
    strokeRect = RECT{std::min<LONG>(strokeRect.left, x), std::min<LONG>(strokeRect.top, y),
                      std::max<LONG>(strokeRect.right, x), std::max<LONG>(strokeRect.bottom, y)};
    points.push_back(POINT{x, y});
}

// Fills gaps with steps of one pixel per axis, so diagonal steps come first: from (0,0) to (5,2)
// the path runs through (1,1), (2,2), (3,2) while more than kRepairStep remains. The recorded
// points are kept, and an empty stroke stays empty.
std::vector<POINT> CRepairTool::Densify(const std::vector<POINT>& stroke)
{
    std::vector<POINT> out;
    if (stroke.empty())
        return out;
    out.push_back(stroke.front());
    for (size_t i = 1; i < stroke.size(); ++i)
    {
        const POINT next = stroke[i];
        while (std::hypot(double(next.x - out.back().x), double(next.y - out.back().y)) > kRepairStep)
        {
            const POINT at = out.back();
            out.push_back(POINT{at.x + (next.x > at.x) - (next.x < at.x), at.y + (next.y > at.y) - (next.y < at.y)});
        }
        out.push_back(next);
    }
    return out;
}

// The live painting is just a preview. The result is computed from a fresh copy of the working
// picture, with coverage as the mask and the recorded path.
void CRepairTool::OnLButtonUp(int x, int y, UINT)
{
    if (!stroking)
        return;
    stroking = false;
    if (points.empty())
        return;
    const POINT offset = GetOffset();
    // Takes the last marker off before the closing segment reads workImage.
    if (!firstMove)
        DrawSourceMarker(last.x + offset.x, last.y + offset.y);
    if (!PaintSegment(last.x, last.y, x, y))
    {
        // Nothing is committed: the painted preview goes too, so the view
        // shows the picture as it is.
        points.clear();
        EndOverlay();
        coverage.Release();
        return;
    }
    CEditMgr* engine = Engine();
    const DrawingToolSettings* s = Settings();
    CDIBPtr duplicate;
    {
        CDIBFactoryLock factory;
        const CDIBPtr picture = GetSourceImage();
        duplicate = factory.IsValid() && !picture.IsNull() ? factory->DuplicateDIB(picture) : CDIBPtr();
    }
    EndOverlay();
    if (duplicate.IsNull() || !engine || !s)
    {
        points.clear();
        coverage.Release();
        return;
    }
    // Grown by the full brush width plus feather: centres from 40 to 60 with brush 10 and feather
    // 2 give 28 to 72. The lines below cut this to the picture.
    strokeRect = BrushGrown(strokeRect, s->brushSize + s->feather);
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    std::vector<POINT> stroke = Densify(points);
    strokeRect.left = std::max<LONG>(strokeRect.left, 0);
    strokeRect.top = std::max<LONG>(strokeRect.top, 0);
    strokeRect.right = std::min<LONG>(strokeRect.right, duplicate->GetWidth() - 1);
    strokeRect.bottom = std::min<LONG>(strokeRect.bottom, duplicate->GetHeight() - 1);
    for (POINT& p : stroke)
    {
        // The inner max keeps the upper limit at 0 or more, since std::clamp is undefined when its
        // limits are reversed. With right = 99 the largest x is 98.
        p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(strokeRect.right - 1, 0));
        p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(strokeRect.bottom - 1, 0));
    }
    CRepairBrushParams heal;
    heal.featherRadius = s->feather;
    heal.fillRadius = s->brushSize;
    heal.workPicture = duplicate;
    // The healing reads an 8-bit footprint of the picture's size.
    heal.strokeMask = IP_ConvertDIB(coverage, PF_GREY8, nullptr, nullptr, nullptr, 0);
    // destRect and sourceOffset point to locals here, which must live until Run returns.
    heal.destRect = &strokeRect;
    const int shift[2] = {offset.x, offset.y};
    heal.sourceOffset = shift;
    heal.path = stroke;
    const CDIBPtr result = heal.strokeMask.IsNull() ? CDIBPtr() : CRepairBrush().Run(duplicate, heal);
    SetCursor(before);
    // A failed healing commits nothing, and the view keeps the engine's picture that EndOverlay
    // put back.
    if (!result.IsNull())
        CommitResult(result, &strokeRect, nullptr);
    points.clear();
    coverage.Release();
}

// ---- clone --------------------------------------------------------------------------------------------

int CCloneTool::SupportsPixelFormat(int format) { return format == PF_RGB24 || format == PF_RGB48 ? 1 : 0; }

void CCloneTool::ShowSourceHint()
{
    if (IDrawingToolMessageSink* sink = host ? host->GetMessageSink() : nullptr)
        sink->ShowText(BrushToolText(kTextCloneSourceChosen).c_str());
    else if (CEditMgr* engine = Engine())
        engine->SetGroupStatusText(BrushToolText(kTextSourceChosen).c_str());
}

// Only the target point is tested here; PaintSegment refuses a source area that leaves the
// picture. The point is recorded either way, and the replay on a deep picture applies the same
// test.
void CCloneTool::OnMouseMove(int x, int y, UINT)
{
    if (!stroking || workImage.IsNull() || !workImage->IsInside(x, y))
        return;
    const POINT offset = GetOffset();
    if (!firstMove)
        DrawSourceMarker(last.x + offset.x, last.y + offset.y);
    PaintSegment(last.x, last.y, x, y);
    DrawSourceMarker(x + offset.x, y + offset.y);
    last = POINT{x, y};
    firstMove = false;
    strokeRect = RECT{std::min<LONG>(strokeRect.left, x), std::min<LONG>(strokeRect.top, y),
                      std::max<LONG>(strokeRect.right, x), std::max<LONG>(strokeRect.bottom, y)};
    points.push_back(POINT{x, y});
}

void CCloneTool::OnLButtonUp(int x, int y, UINT)
{
    if (!stroking)
        return;
    stroking = false;
    const POINT offset = GetOffset();
    // The marker must be off the overlay before workImage is copied as the result, or it would be
    // committed with it.
    if (!firstMove)
        DrawSourceMarker(last.x + offset.x, last.y + offset.y);
    // A release outside the picture adds no point; the stroke ends at its last accepted position.
    if (!workImage.IsNull() && workImage->IsInside(x, y))
    {
        points.push_back(POINT{x, y});
        PaintSegment(last.x, last.y, x, y);
    }
    // Whatever the stroke ends in, the view shows the picture as it is
    // (a stroke not committed must not stay painted).
    struct OverlayEnd
    {
        CCloneTool& tool;
        // Runs at each return below. After the explicit EndOverlay further down it finds no
        // context and leaves the committed picture in the view.
        ~OverlayEnd() { tool.EndOverlay(); }
    } overlayEnd{*this};
    if (points.empty())
        return;
    const DrawingToolSettings* s = Settings();
    CDIBPtr result;
    const CDIBPtr picture = GetSourceImage();
    // A 64-bit picture cannot take the 24-bit preview as its result, so the recorded stroke is
    // repeated on a deep copy. The anchor is still set, so the offset is the one used live.
    if (!picture.IsNull() && picture->GetBitCount() == 64)
    {
        {
            CDIBFactoryLock factory;
            deepImage = factory.IsValid() ? factory->DuplicateDIB(picture) : CDIBPtr();
        }
        if (deepImage.IsNull())
        {
            points.clear();
            return;
        }
        const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // The stroke painted again at full depth: its first dab, then every segment.
        PaintSegment(points.front().x, points.front().y, points.front().x, points.front().y, deepImage);
        // Follows the recorded order, since later segments paint over earlier ones.
        for (size_t i = 1; i < points.size(); ++i)
            PaintSegment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, deepImage);
        SetCursor(before);
        CDIBFactoryLock factory;
        result = factory.IsValid() ? factory->DuplicateDIB(deepImage) : CDIBPtr();
        deepImage.Release();
    }
    else if (!workImage.IsNull())
    {
        // For other depths the painted overlay is the result. It is duplicated while workImage is
        // still held.
        CDIBFactoryLock factory;
        result = factory.IsValid() ? factory->DuplicateDIB(workImage) : CDIBPtr();
    }
    if (!result.IsNull() && s)
    {
        // Must come before CommitResult: closing the overlay puts the engine's current picture
        // into the view, and the commit then shows the new one.
        EndOverlay();
        strokeRect = BrushGrown(strokeRect, s->brushSize + s->feather);
        strokeRect.left = std::max<LONG>(strokeRect.left, 0);
        strokeRect.top = std::max<LONG>(strokeRect.top, 0);
        // Here the limit is the full width, one more than in the repair tool.
        strokeRect.right = std::min<LONG>(strokeRect.right, result->GetWidth());
        strokeRect.bottom = std::min<LONG>(strokeRect.bottom, result->GetHeight());
        const std::u16string label = BrushToolText(kTextCloneStroke);
        CommitResult(result, &strokeRect, label.c_str());
    }
    points.clear();
}

// ---- by type ------------------------------------------------------------------------------------------

std::unique_ptr<CDrawingTool> CreateDrawingTool(int type, IDrawingToolHostApp* host)
{
    // The caller owns the new tool and must expect null for an unknown type. kDrawingToolNone
    // gives the plain base class, whose mouse handlers do nothing.
    switch (type)
    {
    case kDrawingToolNone: return std::make_unique<CDrawingTool>(host);
    case kDrawingToolRectSelect: return std::make_unique<CRectSelectTool>(host);
    case kDrawingToolFreeSelect: return std::make_unique<CFreeSelectTool>(host);
    case kDrawingToolMagicWand: return std::make_unique<CMagicWandTool>(host);
    case kDrawingToolClone: return std::make_unique<CCloneTool>(host);
    case kDrawingToolRepair: return std::make_unique<CRepairTool>(host);
    default: return nullptr;
    }
}
