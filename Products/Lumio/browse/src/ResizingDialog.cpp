/*
 * A dialog base that keeps its controls in place while its window is resized and paints itself in
 * the scheme's colours. OnInitDialog measures the window, takes that size as the minimum and
 * creates a size grip; AddAnchor records how a control follows the right and bottom edges. WM_SIZE
 * leads to OnSize, which applies the growth since lastWindow to the anchored rectangles and their
 * controls. OnEraseBackground reads the same rectangles to leave chosen areas unpainted. Anchors
 * belong after this OnInitDialog, since their ratios are worked out from lastWindow.
 */
#include "Products/Lumio/browse/ResizingDialog.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

#include "PaintSupport.h"

namespace
{
using browse_paint::Height;
using browse_paint::Width;

// The size grip's picture: three diagonal ridges towards the lower right
// corner, shadow and light, on the dialog's face colour.
HBITMAP MakeGripBitmap(int size)
{
    BITMAPINFO bmi{};
    // The negative height makes the bitmap top-down, so y * size + x below addresses the rows from
    // the top.
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return bitmap;
    auto* pixels = static_cast<DWORD*>(bits);
    // A COLORREF holds red in its lowest byte, a 32-bit DIB pixel holds blue there, so the two
    // change places: 0x00112233 becomes 0xFF332211.
    auto pack = [](COLORREF c) { return 0xFF000000u | DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); };
    const DWORD face = pack(GetSchemeColor<CResizingDialog::kDialogBackgroundEntry>());
    const DWORD shadow = pack(GetSysColor(COLOR_BTNSHADOW));
    const DWORD light = pack(GetSysColor(COLOR_BTNHIGHLIGHT));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // With size 12, the pixel at x 11, y 2 has d = 1 and turns to shadow, its right-hand
            // neighbour on the next ridge step, d = 2, to light.
            const int d = x + y - size; // 0 on the diagonal through the corners
            DWORD c = face;
            if (d >= 0 && d % 4 == 1)
                c = shadow;
            else if (d >= 0 && d % 4 == 2)
                c = light;
            pixels[y * size + x] = c;
        }
    return bitmap;
}
} // namespace

CResizingDialog::CResizingDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

// The dialog owns both GDI objects: STM_SETIMAGE does not hand the grip's bitmap over to the
// static control, and Windows does not free a brush returned for a WM_CTLCOLOR message.
CResizingDialog::~CResizingDialog()
{
    if (brush)
        DeleteObject(brush);
    if (gripBitmap)
        DeleteObject(gripBitmap);
}

// Needs the window and a measured lastWindow. An id without a control is ignored. The rectangle is
// kept in client coordinates, which is what OnSize passes to SetWindowPos and OnEraseBackground
// clips with.
void CResizingDialog::AddAnchor(int id, int horizontal, int vertical, BOOL keepUnpainted)
{
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control)
        return;
    Anchor anchor;
    anchor.id = id;
    anchor.horizontal = horizontal;
    anchor.vertical = vertical;
    ::GetWindowRect(control, &anchor.rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&anchor.rect), 2);
    anchor.keepUnpainted = keepUnpainted ? 1 : 0;
    const int width = Width(lastWindow), height = Height(lastWindow);
    // The ratio is the space before the control to the space from its left edge on. A left of 200
    // in a width of 400 gives 1, and OnSize then puts it at 600 / 2 = 300 when the width is 600.
    if (horizontal == kAnchorProportional && width - anchor.rect.left != 0)
        anchor.horizontalRatio = static_cast<double>(anchor.rect.left) / (width - anchor.rect.left);
    if (vertical == kAnchorProportional && height - anchor.rect.top != 0)
        anchor.verticalRatio = static_cast<double>(anchor.rect.top) / (height - anchor.rect.top);
    anchors.push_back(anchor);
}

void CResizingDialog::SetResizable(BOOL wider, BOOL taller)
{
    mayGrowWider = wider;
    mayGrowTaller = taller;
}

void CResizingDialog::HideGrip()
{
    // The anchor stays in the list; OnEraseBackground notices that the grip is hidden and paints
    // its corner.
    if (grip)
        ::ShowWindow(grip, SW_HIDE);
}

BOOL CResizingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetWindowRect(&lastWindow);
    minWidth = Width(lastWindow);
    minHeight = Height(lastWindow);
    gripBitmap = MakeGripBitmap(kGripSize);
    grip = ::CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, kGripSize, kGripSize,
                             m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kGripId)), nullptr, nullptr);
    if (grip)
    {
        ::SendMessageW(grip, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(gripBitmap));
        RECT client;
        GetClientRect(&client);
        ::SetWindowPos(grip, nullptr, client.right - kGripSize, client.bottom - kGripSize, kGripSize, kGripSize,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        AddAnchor(kGripId, kAnchorMove, kAnchorMove, TRUE);
    }
    // Set last, so that OnGetMinMaxInfo leaves the system's limits alone until the minimum size
    // has been measured.
    initialised = true;
    return TRUE;
}

// Works in steps: the stored rectangles move by the change since the last call, so lastWindow and
// the rectangles have to be updated together. A WM_SIZE that comes before there are anchors does
// nothing.
void CResizingDialog::OnSize()
{
    if (anchors.empty() || !m_hWnd)
        return;
    RECT now;
    GetWindowRect(&now);
    const int dW = Width(now) - Width(lastWindow), dH = Height(now) - Height(lastWindow);
    for (Anchor& anchor : anchors)
    {
        RECT r = anchor.rect;
        switch (anchor.horizontal)
        {
        case kAnchorStretch: r.right += dW; break;
        case kAnchorMove:
            r.left += dW;
            r.right += dW;
            break;
        case kAnchorProportional:
        {
            const int left = static_cast<int>(static_cast<int>(Width(now) * anchor.horizontalRatio) /
                                              (anchor.horizontalRatio + 1));
            // The right edge shifts by the same distance as the left, so a proportional control
            // moves without changing its width.
            r.right += left - r.left;
            r.left = left;
            break;
        }
        default: break;
        }
        switch (anchor.vertical)
        {
        case kAnchorStretch: r.bottom += dH; break;
        case kAnchorMove:
            r.top += dH;
            r.bottom += dH;
            break;
        case kAnchorProportional:
        {
            const int top =
                static_cast<int>(static_cast<int>(Height(now) * anchor.verticalRatio) / (anchor.verticalRatio + 1));
            r.bottom += top - r.top;
            r.top = top;
            break;
        }
        default: break;
        }
        if (!EqualRect(&r, &anchor.rect))
        {
            if (HWND control = ::GetDlgItem(m_hWnd, anchor.id))
                ::SetWindowPos(control, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
            anchor.rect = r;
        }
    }
    lastWindow = now;
}

// A direction that may not grow gets the same value as minimum and maximum, which locks it at the
// size the dialog opened with.
void CResizingDialog::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (!initialised || !info)
        return;
    info->ptMinTrackSize = POINT{minWidth, minHeight};
    if (!mayGrowWider)
    {
        info->ptMaxSize.x = minWidth;
        info->ptMaxTrackSize.x = minWidth;
    }
    if (!mayGrowTaller)
    {
        info->ptMaxSize.y = minHeight;
        info->ptMaxTrackSize.y = minHeight;
    }
}

BOOL CResizingDialog::OnEraseBackground(HDC dc)
{
    // The exclusions below change the clip region of a DC that belongs to the caller, so its state
    // is saved here and restored after the fill.
    const int saved = SaveDC(dc);
    for (const Anchor& anchor : anchors)
    {
        if (!anchor.keepUnpainted)
            continue;
        // The grip's corner is painted here while the grip does not show.
        if (anchor.id == static_cast<int>(kGripId) && (!IsWindowVisible() || !grip || !::IsWindowVisible(grip)))
            continue;
        ExcludeClipRect(dc, anchor.rect.left, anchor.rect.top, anchor.rect.right, anchor.rect.bottom);
    }
    RECT client;
    GetClientRect(&client);
    HBRUSH face = CreateSolidBrush(GetSchemeColor<kDialogBackgroundEntry>());
    FillRect(dc, &client, face);
    DeleteObject(face);
    RestoreDC(dc, saved);
    return TRUE;
}

HBRUSH CResizingDialog::OnControlColor(HDC dc, HWND control, UINT message)
{
    (void)control;
    // Read-only and disabled edit controls ask with WM_CTLCOLORSTATIC, so they get the dialog's
    // colours and not the field's.
    const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    const COLORREF back = field ? GetSchemeColor<kEditBackgroundEntry>() : GetSchemeColor<kDialogBackgroundEntry>();
    const COLORREF text = field ? GetSchemeColor<kEditTextEntry>() : GetSchemeColor<kDialogTextEntry>();
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    // The control paints with the returned brush after this method has ended, so the brush is held
    // in a member and released at the next request or in the destructor.
    if (brush)
        DeleteObject(brush);
    brush = CreateSolidBrush(back);
    return brush;
}

LRESULT CResizingDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        OnSize();
        return result;
    }
    case WM_GETMINMAXINFO:
    {
        // The base class goes first so that the limits written by OnGetMinMaxInfo are the ones
        // that remain.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return result;
    }
    case WM_ERASEBKGND: return OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // The base class still sees the message, but its brush is dropped in favour of the
        // scheme's, and OnControlColor sets the DC's colours after it.
        CDialog::WindowProc(message, wParam, lParam);
        return reinterpret_cast<LRESULT>(
            OnControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message));
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
