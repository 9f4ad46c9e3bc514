// The edit view: the tool first, the engine's edit image, the develop-mode
// navigation through the pane's main view, the linked view and the wheel hook.

#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/FilterGrid.h"

#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/EditViewTool.h"
#include "Products/Lumio/edit/view/LayerModel.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include "Common/imaging/PixelFormatConversion.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <cmath>
#include <cstring>

namespace
{
// The one wheel hook of the process and the view it serves.
HHOOK wheelHookHandle = nullptr;
CEditDIBView* wheelHookView = nullptr;

// Collects the held buttons and modifier keys as MK_ flags, because the mouse hook's data carries
// none, while OnMouseWheel expects the flags a wheel message would bring.
UINT KeyFlagsNow()
{
    UINT flags = 0;
    // GetKeyState sets the top bit of its short while a key is down, so a negative value means
    // held; the toggle state in the low bit plays no part.
    auto down = [](int vk) { return GetKeyState(vk) < 0; };
    if (down(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (down(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (down(VK_SHIFT))
        flags |= MK_SHIFT;
    if (down(VK_CONTROL))
        flags |= MK_CONTROL;
    if (down(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (down(VK_XBUTTON1))
        flags |= MK_XBUTTON1;
    if (down(VK_XBUTTON2))
        flags |= 0x0040; // MK_XBUTTON2
    return flags;
}

LRESULT WheelHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // Codes other than HC_ACTION go down the chain, so a message that was just peeked at and left
    // in the queue does not scroll twice.
    if (code == HC_ACTION && wParam == WM_MOUSEWHEEL && wheelHookView && lParam)
    {
        const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
        // The wheel movement is the signed high word: 0xFF88 becomes -120, one notch towards the
        // user. Without the cast to short it would read as 65416.
        const short delta = static_cast<short>(HIWORD(info->mouseData));
        wheelHookView->OnMouseWheel(KeyFlagsNow(), delta, info->pt.x, info->pt.y);
        // A nonzero result swallows the message, so the window it was meant for does not handle
        // the same notch again.
        return 1;
    }
    return CallNextHookEx(wheelHookHandle, code, wParam, lParam);
}

// Falls back to the system hand when the program's resources have no cursor of this id.
HCURSOR LoadHand(UINT id)
{
    HCURSOR c = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    return c ? c : LoadCursorW(nullptr, IDC_HAND);
}
} // namespace

CEditDIBView::CEditDIBView() : handCursor(LoadHand(kOpenHandCursor)) {}

// The hook procedure reaches its view through a plain pointer, so the hook has to be gone before
// the view is.
CEditDIBView::~CEditDIBView()
{
    if (wheelHookHandle)
        RemoveWheelHook();
    ReleaseBackBuffer();
    editImage.Release();
}

// Returns the memory DC the view paints into, kept from paint to paint and rebuilt when the size
// changes. The view keeps ownership, so callers must not delete it. The result is null when GDI
// cannot supply the DC or the bitmap.
HDC CEditDIBView::BackBuffer(HDC screen, int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (backDC && width == backWidth && height == backHeight)
        return backDC;
    ReleaseBackBuffer();
    backDC = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a 1 x 1 monochrome bitmap, and a
    // bitmap compatible with that would be monochrome too.
    backBitmap = backDC ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (!backBitmap)
    {
        ReleaseBackBuffer();
        return nullptr;
    }
    backDisplaced = SelectObject(backDC, backBitmap);
    backWidth = width;
    backHeight = height;
    return backDC;
}

// GDI does not delete a bitmap that is still selected into a DC, so the displaced one goes back
// first. Each handle is tested and then cleared, which lets this run on a half-built buffer or
// twice in a row.
void CEditDIBView::ReleaseBackBuffer()
{
    if (backDC && backDisplaced)
        SelectObject(backDC, backDisplaced);
    if (backBitmap)
        DeleteObject(backBitmap);
    if (backDC)
        DeleteDC(backDC);
    backDC = nullptr;
    backBitmap = nullptr;
    backDisplaced = nullptr;
    backWidth = backHeight = 0;
}

CEditDIBView* CEditDIBView::HookedView() { return wheelHookHandle ? wheelHookView : nullptr; }

void CEditDIBView::InstallWheelHook()
{
    if (wheelHookHandle)
        return;
    // With the current thread's id and no module the hook sees this thread's mouse messages only.
    // While a hook is in place a further call changes nothing, and the view that installed it
    // keeps being served.
    wheelHookHandle = SetWindowsHookExW(WH_MOUSE, WheelHookProc, nullptr, GetCurrentThreadId());
    wheelHookView = wheelHookHandle ? this : nullptr;
}

void CEditDIBView::RemoveWheelHook()
{
    if (wheelHookHandle)
        UnhookWindowsHookEx(wheelHookHandle);
    wheelHookHandle = nullptr;
    wheelHookView = nullptr;
}

void CEditDIBView::SetTool(CEditViewTool* newTool)
{
    tool = newTool;
    if (tool)
        tool->SetView(this);
}

// Takes the next picture to paint. A full width or height of 0 makes PaintEditImage treat the
// picture as beginning at the scroll position on that axis; with exactZoom set it is drawn at the
// view's zoom without regard to the render zoom.
int CEditDIBView::SetImage(CDIBPtr picture, int fullWidth, int fullHeight, int exactZoom)
{
    // Centring is dropped with every new picture, so it has to be set again after this call.
    centreScaled = 0;
    editImage = picture;
    editImageFullWidth = fullWidth;
    editImageFullHeight = fullHeight;
    editImageExactZoom = exactZoom;
    // The zoom at the time of the call; PaintEditImage compares it with the zoom it finds when it
    // paints.
    imageZoom = static_cast<double>(zoomNum) / zoomDen;
    // CurrentLayout reads the fields assigned above, so the comparison has to come after them. An
    // empty drawnRect means the last drawn area is unknown, and then the whole client area is
    // invalidated.
    if (m_hWnd)
    {
        // The next preview of the same layout covers what the last one did.
        const bool sameLayout = !editImage.IsNull() && drawnRect.right > drawnRect.left &&
                                drawnRect.bottom > drawnRect.top && CurrentLayout() == drawnLayout;
        ::InvalidateRect(m_hWnd, sameLayout ? &drawnRect : nullptr, FALSE);
    }
    return 1;
}

// Gathers the values that decide where the picture lands and what covers it. SetImage repaints
// only the old rectangle when two layouts are equal, so a new value that affects placement must be
// added here too, or stale pixels stay around the picture.
CEditDIBView::DrawnLayout CEditDIBView::CurrentLayout() const
{
    DrawnLayout layout;
    if (!editImage.IsNull())
    {
        layout.width = editImage->GetWidth();
        layout.height = editImage->GetHeight();
    }
    layout.zoomNum = zoomNum;
    layout.zoomDen = zoomDen;
    layout.renderNum = renderZoomNum;
    layout.renderDen = renderZoomDen;
    layout.exact = editImageExactZoom;
    layout.fullWidth = editImageFullWidth;
    layout.fullHeight = editImageFullHeight;
    layout.centred = centreScaled;
    layout.scrollX = scrollPos.x;
    layout.scrollY = scrollPos.y;
    layout.scaleX = scaleX;
    layout.scaleY = scaleY;
    layout.imageZoom = imageZoom;
    layout.messageShown = showMessage;
    // The text counts only while it is shown, so changing a hidden message does not force a full
    // repaint.
    if (showMessage)
        layout.message = messageText;
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    layout.clientWidth = client.right;
    layout.clientHeight = client.bottom;
    return layout;
}

void CEditDIBView::SetRenderZoom(int num, int den)
{
    renderZoomNum = num;
    renderZoomDen = den;
}

void CEditDIBView::SetZoomRatio(int num, int den, BOOL resizeCursor)
{
    SetRenderZoom(num, den);
    SetZoom(num, den, resizeCursor != FALSE);
}

void CEditDIBView::SetImageScale(double sx, double sy)
{
    scaleX = sx;
    scaleY = sy;
}

void CEditDIBView::SetCaption(const WCHAR* text)
{
    caption = text ? text : u"";
    SetMessageText(caption);
}

// Sets two flags: showCaption, which PaintEditImage reads, and the base view's own message state.
void CEditDIBView::ShowCaption(BOOL on)
{
    showCaption = on ? 1 : 0;
    ShowMessage(on != FALSE);
}

// True only when both the engine and its host exist, so callers go on to use editMgr->GetHost()
// without testing either again.
bool CEditDIBView::DrawingToolTakesMouse() const
{
    IViewHost* host = editMgr ? editMgr->GetHost() : nullptr;
    return host && host->DrawingToolTakesMouse();
}

// Gives the same guarantee as DrawingToolTakesMouse: after true, the engine and its host are not
// null.
bool CEditDIBView::SpacePanning() const
{
    if (!editMgr)
        return false;
    IViewHost* host = editMgr->GetHost();
    return host && host->IsSpacePanMode();
}

// ---- scrolling ---------------------------------------------------------------------------------------------

void CEditDIBView::ScrollBy(int dx, int dy, BOOL syncLinked)
{
    // The link is taken away for the duration of the call, which keeps the scroll to this view,
    // and is put back afterwards.
    CEditDIBView* partner = linkedView;
    if (!syncLinked)
        linkedView = nullptr;
    ScrollBy(dx, dy);
    linkedView = partner;
}

void CEditDIBView::ScrollBy(int dx, int dy)
{
    // The grid goes while the picture moves and comes back (painted with the next paint).
    const bool gridHidden = grid && grid->IsVisible();
    // UpdateWindow paints at once, so the grid is off the screen before the base view moves the
    // picture.
    if (gridHidden)
    {
        grid->SetVisible(FALSE);
        if (m_hWnd)
        {
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
            ::UpdateWindow(m_hWnd);
        }
    }
    CLayerView::ScrollBy(dx, dy);
    if (gridHidden)
        grid->SetVisible(TRUE);
    if (editMgr && CanScroll())
        editMgr->RequestRenderIfNotMainView(isMainView, !isMainView);
    if (CEditDIBView* partner = linkedView)
    {
        // The partner's own link is cut while it scrolls; otherwise it would scroll this view
        // again, and the two would call each other without end.
        CEditDIBView* back = partner->linkedView;
        partner->linkedView = nullptr;
        partner->ScrollBy(dx, dy);
        partner->linkedView = back;
    }
    // The caption is placed by the client area and not by the picture, so it has to be painted
    // anew after the picture moved beneath it.
    if (showCaption && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Returns true when the scroll was handled here, false when the caller should pass it to the base
// view. The first scroll over the preview switches the pane to navigation, and navigating stays
// set until SB_ENDSCROLL switches it back.
bool CEditDIBView::ScrollDuringDevelop(bool horizontal, UINT code, UINT pos, CScrollBar* bar)
{
    if (!editMgr || !editMgr->IsDevelopGroupOpen())
        return false;
    IViewHost* host = editMgr->GetHost();
    CViewTabManager* pane = host ? host->GetTabManager() : nullptr;
    if (!pane)
        return false;
    if (code != SB_ENDSCROLL)
    {
        if (pane->GetCurrentView() == pane->GetPreviewView() && pane->GetCurrentView() == this)
        {
            pane->SwapNavigationView(TRUE);
            navigating = 1;
        }
        if (navigating)
        {
            // Asked for again because the swap may have changed the current view. The qualified
            // calls below skip this class's handlers, which would lead straight back into this
            // function.
            CEditDIBView* current = pane->GetCurrentView();
            if (horizontal)
                current->CLayerView::OnHScroll(code, pos, bar);
            else
                current->CLayerView::OnVScroll(code, pos, bar);
            return true;
        }
        return false;
    }
    // The end of the scroll undoes the swap but still returns false, so the base view sees
    // SB_ENDSCROLL as well.
    if (navigating)
    {
        pane->SwapNavigationView(FALSE);
        navigating = 0;
    }
    return false;
}

void CEditDIBView::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (!ScrollDuringDevelop(true, code, pos, bar))
        CLayerView::OnHScroll(code, pos, bar);
}

void CEditDIBView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (!ScrollDuringDevelop(false, code, pos, bar))
        CLayerView::OnVScroll(code, pos, bar);
}

void CEditDIBView::OnSize(UINT type, int cx, int cy)
{
    CLayerView::OnSize(type, cx, cy);
    if (!editMgr || editMgr->IsPreviewDisabled() || image.IsNull())
        return;
    IViewHost* host = editMgr->GetHost();
    CViewTabManager* pane = host ? host->GetTabManager() : nullptr;
    // A new size asks for a new render only while the pane shows a view other than the main one.
    if (pane && pane->GetCurrentView() != pane->GetMainView())
        editMgr->RequestRender(1, 1, 0, 0);
}

// ---- mouse ------------------------------------------------------------------------------------------------------

void CEditDIBView::HandOrArrow(UINT cursorId)
{
    // Applies to a plain view with neither tool nor engine. The cursor is kept in handCursor
    // because OnSetCursor sets it again at later mouse moves.
    if (!tool && !editMgr && CanScroll())
    {
        handCursor = LoadHand(cursorId);
        SetCursor(handCursor);
    }
}

// Called on the main view for a press that arrived in the preview. The capture brings the
// following moves and the release to this window, and navigating makes OnMouseMove pass over the
// tool and OnLButtonUp swap the views back.
void CEditDIBView::StartPanAt(int x, int y)
{
    panAnchor = POINT{x, y};
    panning = true;
    ::SetCapture(m_hWnd);
    navigating = 1;
    SetFocus();
}

void CEditDIBView::OnLButtonDown(UINT flags, int x, int y)
{
    const bool space = SpacePanning();
    // A press on the preview of an open develop group pans the main view instead. It needs
    // something to scroll, no active layer controller, and a tool that is idle unless the space
    // bar is held.
    if ((!layerController || !controllerInput) && (space || !tool || tool->GetPickMode() == kPickModeIdle) &&
        editMgr && editMgr->IsDevelopGroupOpen() && CanScroll())
    {
        IViewHost* host = editMgr->GetHost();
        CViewTabManager* pane = host ? host->GetTabManager() : nullptr;
        if (pane && pane->GetCurrentView() == pane->GetPreviewView())
        {
            pane->SwapNavigationView(TRUE);
            pane->GetMainView()->StartPanAt(x, y);
            return;
        }
    }
    // The order decides who gets the press: the tool, then the host's drawing tool, then the base
    // view. Space-pan mode skips the first two.
    if (!space && tool && tool->OnLButtonDown(flags, x, y))
        return;
    if (!space && DrawingToolTakesMouse())
    {
        editMgr->GetHost()->OnViewMouseDown(flags, x, y);
        return;
    }
    HandOrArrow(kClosedHandCursor);
    if (space)
        editMgr->GetHost()->OnViewMouseDown(flags, x, y);
    // The layer controller is switched off around the base call while space is held, so the press
    // pans and does not edit a layer. It must be on again afterwards for the next message.
    SetControllerInput(!space);
    CLayerView::OnLButtonDown(flags, x, y);
    SetControllerInput(true);
}

void CEditDIBView::OnLButtonUp(UINT flags, int x, int y)
{
    // Comes before the tool is asked, because a tool that takes the release returns early and the
    // pane would stay in navigation.
    if (navigating)
    {
        if (editMgr && editMgr->GetHost())
            if (CViewTabManager* pane = editMgr->GetHost()->GetTabManager())
                pane->SwapNavigationView(FALSE);
        navigating = 0;
    }
    const bool space = SpacePanning();
    if (!space && tool && tool->OnLButtonUp(flags, x, y))
        return;
    if (!space && DrawingToolTakesMouse())
    {
        editMgr->GetHost()->OnViewMouseUp(flags, x, y);
        return;
    }
    HandOrArrow(kOpenHandCursor);
    // Windows no longer reports the left button in the flags of its own release, so it is added to
    // tell the host which button came up.
    if (space)
        editMgr->GetHost()->OnViewMouseUp(flags | MK_LBUTTON, x, y);
    SetControllerInput(!space);
    CLayerView::OnLButtonUp(flags, x, y);
    SetControllerInput(true);
}

// The tool is asked first even in space-pan mode, unlike with the left button.
void CEditDIBView::OnRButtonDown(UINT flags, int x, int y)
{
    if (tool && tool->OnRButtonDown(flags, x, y))
        return;
    // A brush takes its source point from a right press.
    if (!SpacePanning() && DrawingToolTakesMouse())
    {
        // The host has one press handler for both buttons and tells a right press by this flag.
        editMgr->GetHost()->OnViewMouseDown(flags | MK_RBUTTON, x, y);
        return;
    }
    CLayerView::OnRButtonDown(flags, x, y);
}

void CEditDIBView::OnRButtonUp(UINT flags, int x, int y)
{
    if (tool && tool->OnRButtonUp(flags, x, y))
        return;
    CLayerView::OnRButtonUp(flags, x, y);
}

void CEditDIBView::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (tool && tool->OnLButtonDblClk(flags, x, y))
        return;
    CLayerView::OnLButtonDblClk(flags, x, y);
}

void CEditDIBView::OnMouseMove(UINT flags, int x, int y)
{
    // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again at the first move
    // after each leave. The wheel hook is installed at the same moment, and so lasts only while
    // the pointer is over the view.
    if (!viewMouseTracked)
    {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        if (TrackMouseEvent(&tme))
        {
            viewMouseTracked = 1;
            if (wheelHook)
                InstallWheelHook();
        }
    }
    const bool space = SpacePanning();
    if (!space && !navigating && tool && tool->OnMouseMove(flags, x, y))
        return;
    if (!space && !navigating && DrawingToolTakesMouse())
    {
        editMgr->GetHost()->OnViewMouseMove(flags, x, y);
        return;
    }
    // Windows also sends move messages when nothing has moved; the host hears only of a change in
    // flags or position.
    if (space && !navigating && (flags != viewLastMoveFlags || x != viewLastMoveX || y != viewLastMoveY))
        editMgr->GetHost()->OnViewMouseMove(flags, x, y);
    SetControllerInput(!(space || navigating));
    CLayerView::OnMouseMove(flags, x, y);
    SetControllerInput(true);
    viewLastMoveFlags = flags;
    viewLastMoveX = x;
    viewLastMoveY = y;
}

// Undoes what the first move set up. Clearing viewMouseTracked lets the next move ask for tracking
// and the hook again.
LRESULT CEditDIBView::OnMouseLeave()
{
    CLayerView::OnMouseLeave();
    if (wheelHookHandle)
        RemoveWheelHook();
    viewMouseTracked = 0;
    return tool ? tool->OnMouseLeave() : 0;
}

BOOL CEditDIBView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // TRUE ends the processing with the cursor left as it is, so the one set for panning stays.
    if (SpacePanning())
        return TRUE;
    if (tool)
    {
        // A tool that sets no cursor gets the arrow; neither the base view nor the host is asked
        // while a tool is present.
        if (!tool->OnSetCursor(wnd, hitTest, message))
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    if (!editMgr && CanScroll())
    {
        SetCursor(handCursor);
        return TRUE;
    }
    if (CLayerView::OnSetCursor(wnd, hitTest, message))
        return TRUE;
    // Over the picture the host picks the cursor (the tools' and the hands).
    if (IViewHost* host = editMgr ? editMgr->GetHost() : nullptr; host && hitTest == HTCLIENT)
    {
        // WM_SETCURSOR carries neither a position nor key flags, so both are read from the current
        // state and the point is turned into client coordinates.
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        UINT keys = 0;
        if (::GetKeyState(VK_SHIFT) & 0x8000)
            keys |= MK_SHIFT;
        if (::GetKeyState(VK_CONTROL) & 0x8000)
            keys |= MK_CONTROL;
        if (::GetKeyState(VK_LBUTTON) & 0x8000)
            keys |= MK_LBUTTON;
        if (host->OnViewSetCursor(keys, p.x, p.y))
            return TRUE;
    }
    return FALSE;
}

// Serves both the hook and WM_MOUSEWHEEL, with the point in screen coordinates. Without a tool the
// wheel does nothing here.
int CEditDIBView::OnMouseWheel(UINT flags, short delta, int screenX, int screenY)
{
    return tool ? tool->OnMouseWheel(flags, delta, screenX, screenY) : 0;
}

// ---- painting ----------------------------------------------------------------------------------------------

void CEditDIBView::OnPaint()
{
    // The empty BeginPaint and EndPaint pair validates the update region; without it Windows would
    // keep sending WM_PAINT.
    if (!paintEnabled || !paintAllowed)
    {
        PAINTSTRUCT ps{};
        BeginPaint(m_hWnd, &ps);
        EndPaint(m_hWnd, &ps);
        return;
    }
    // A tool that answers nonzero must have validated the window itself. One that answers 0 must
    // not have called BeginPaint, or the call below would find nothing left to paint.
    if (tool && tool->OnPaint())
        return;
    if (editImage.IsNull())
    {
        CLayerView::OnPaint();
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    // Composed off screen and copied in one block: the update region's part
    // of the buffer is painted anew, the rest is clipped away by the paint.
    if (HDC mem = BackBuffer(dc, client.right, client.bottom))
    {
        PaintEditImage(CDC::FromHandle(mem), ps.rcPaint);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    }
    EndPaint(m_hWnd, &ps);
}

void CEditDIBView::PaintOverlay(HDC dc)
{
    if (tool)
        tool->DrawOverlay(CDC::FromHandle(dc));
}

// Works out a scroll origin and a zoom ratio T / V, draws the picture with them, and then records
// the covered rectangle for SetImage. The grid, the surroundings, the caption and the tool's
// overlay follow in that order, so the overlay lies on top.
void CEditDIBView::PaintEditImage(CDC* paintDC, RECT paint)
{
    if (!paintDC || editImage.IsNull())
        return;
    HDC dc = paintDC->GetSafeHdc();
    if (colourMgmt.enabled)
        ApplyColorManagement(dc);
    const double z = static_cast<double>(zoomNum) / zoomDen;
    POINT origin = scrollPos;
    if (!editImageFullWidth)
    {
        // Such a picture starts at a whole picture pixel, so only the scrolled part of that first
        // pixel remains as origin. At zoom 4 / 1 and scroll 10, 10 / 4 = 2.5 leaves 0.5, and 0.5 *
        // 4 + 0.5 is cut to 2 screen pixels.
        const double f = scrollPos.x / z - std::trunc(scrollPos.x / z);
        origin.x = static_cast<LONG>(f * z + 0.5);
    }
    if (!editImageFullHeight)
    {
        const double f = scrollPos.y / z - std::trunc(scrollPos.y / z);
        origin.y = static_cast<LONG>(f * z + 0.5);
    }
    int T = zoomNum, V = zoomDen;
    // The picture already has the render zoom in it, so only the rest is applied, in thousandths
    // to keep fractions in integers. Zoom 2 / 1 over render zoom 1 / 1 gives 2000 / 1000, twice
    // the size; equal zooms give 1000 / 1000.
    if (!editImageExactZoom)
    {
        T = static_cast<int>(static_cast<double>(zoomNum) / renderZoomNum * 1000);
        V = static_cast<int>(static_cast<double>(zoomDen) / renderZoomDen * 1000);
        if (imageZoom != 0.0 && imageZoom != z)
            T -= static_cast<int>((imageZoom - z) / imageZoom * V + 0.5);
    }
    // Splits the growth from the extra scale between both sides. A 400 pixel wide image at zoom 1
    // / 2 has w = 200; with scaleX 1.5, W = 300 and the origin moves by 50.
    if (centreScaled && !image.IsNull())
    {
        const int w = static_cast<int>(image->GetWidth() * z + 0.5), h = static_cast<int>(image->GetHeight() * z + 0.5);
        const int W = static_cast<int>(w * scaleX + 0.5), H = static_cast<int>(h * scaleY + 0.5);
        origin.x += (W - w) / 2;
        origin.y += (H - h) / 2;
    }
    CDIBPtr shown = editImage;
    // 16-bit pictures are converted for display at each paint; editImage itself still refers to
    // the 16-bit picture.
    if (editImage->GetPixelFormat() == PF_RGB48)
        shown = IP_ConvertRGB16To24(editImage, nullptr, nullptr);
    else if (editImage->GetPixelFormat() == PF_GREY16)
        shown = IP_ConvertGrey16To24(editImage, nullptr, nullptr);
    RECT drawn{0, 0, 0, 0};
    if (!shown.IsNull() && T > 0 && V > 0)
        BlitImage(shown, &paint, dc, &drawn, origin.x, origin.y, T, V);
    // What a later image of this layout has to repaint: known after a paint
    // of the whole client, or of the picture's own rectangle again.
    {
        RECT whole{};
        GetClientRect(&whole);
        const DrawnLayout layout = CurrentLayout();
        const bool wholeClient = paint.left <= 0 && paint.top <= 0 && paint.right >= whole.right && paint.bottom >= whole.bottom;
        // True for the partial repaint SetImage asks for, after which drawnRect still holds and is
        // kept.
        const bool sameRect = std::memcmp(&paint, &drawnRect, sizeof paint) == 0 && layout == drawnLayout;
        // Clipped to the client area because a paint rectangle never reaches beyond it, and an
        // unclipped one would never compare equal. After any other partial paint the rectangle is
        // emptied, and the next SetImage repaints everything.
        if (wholeClient)
            IntersectRect(&drawnRect, &drawn, &whole);
        else if (!sameRect)
            drawnRect = RECT{};
        drawnLayout = layout;
    }
    // The memory DC outlives this paint, so colour management is turned off again before the grid,
    // the caption and the overlay are drawn.
    SetICMMode(dc, ICM_OFF);
    RECT whole{};
    GetClientRect(&whole);
    if (grid)
        grid->Draw(CDC::FromHandle(dc), &whole);
    FillAround(dc, paint, drawn);
    RECT client{};
    GetClientRect(&client);
    if (showCaption)
        DrawMessageBox(dc, client, caption);
    if (tool)
        tool->DrawOverlay(paintDC);
}

// ---- messages -------------------------------------------------------------------------------------------------

LRESULT CEditDIBView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_RBUTTONDBLCLK:
        if (tool && tool->OnRButtonDblClk(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
            return 0;
        break;
    // Key releases go straight to the default procedure, past the base view's own message
    // handling.
    case WM_KEYUP: return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_KILLFOCUS:
        // wParam names the window that gains the focus and may be null, for instance when another
        // program takes it.
        if (tool && tool->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
            return 0;
        break;
    case WM_MOUSEWHEEL:
        // The delta and the coordinates are signed: a monitor to the left of the primary one gives
        // negative x values.
        return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), GET_X_LPARAM(lParam),
                            GET_Y_LPARAM(lParam));
    // Releases the hook and the buffer with the window, and the base view still gets the message.
    // The destructor's second release finds cleared handles and does nothing.
    case WM_DESTROY:
        if (wheelHookHandle)
            RemoveWheelHook();
        ReleaseBackBuffer();
        break;
    default: break;
    }
    return CLayerView::WindowProc(message, wParam, lParam);
}
