// The point and colour pickers and the colour information window.
#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Products/Lumio/edit/tools/ToolCursor.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <cmath>
#include <cstdio>

namespace
{
// The text the info window's size is measured from.
constexpr const WCHAR* kInfoSizeText = u" 255 \n 255 \n 255 \n     ";
// The info window's transparent key (pure red).
constexpr COLORREF kInfoKey = RGB(255, 0, 0);
// The swatch's corner ellipse.
constexpr int kSwatchCorner = 10;
// 7 x 7 weights reach 0 at the corners: 1 - d / sqrt(18).
const double kWeightRadius = std::sqrt(18.0);

// The image point of a client point, and whether it lies on the picture.
bool ImagePointOn(const CEditDIBView& view, int x, int y, POINT* at)
{
    // With no picture, *at stays unwritten. A point off the picture still stores its image
    // coordinates in *at before false comes back, so callers must test the result and not *at.
    const CDIBPtr picture = view.GetImage();
    if (picture.IsNull())
        return false;
    *at = view.ClientToImage(POINT{x, y});
    // The upper bounds are exclusive: on a picture 100 wide, x runs from 0 to 99.
    return at->x >= 0 && at->y >= 0 && at->x < picture->GetWidth() && at->y < picture->GetHeight();
}

// Image pixels per screen pixel: zoom denominator / numerator.
double ImagePixelsPerScreenPixel(const CEditDIBView& view)
{
    int num = 1, den = 1;
    view.GetZoom(&num, &den);
    // A zoom of 1:2 gives 2.0 and one of 4:1 gives 0.25. A numerator of zero or less counts as
    // 1:1, which also keeps the division defined.
    return num > 0 ? static_cast<double>(den) / num : 1.0;
}
} // namespace

// ---- the point picker ------------------------------------------------------------------------------------------

bool CPointSelectTool::Fractions(int x, int y, double out[2]) const
{
    POINT at{};
    if (!view || !ImagePointOn(*view, x, y, &at))
        return false;
    const CDIBPtr picture = view->GetImage();
    out[0] = static_cast<double>(at.x) / picture->GetWidth();
    // The vertical fraction is flipped, so it grows upwards. On a picture 100 high, row 0 gives
    // 1.0 and row 99 gives 0.01; it never reaches 0.
    out[1] = 1.0 - static_cast<double>(at.y) / picture->GetHeight();
    return true;
}

// False means that no notification went out, because there is no view or picture or the point lies
// off the picture. The mouse handlers ignore the result, so such clicks and moves pass silently.
bool CPointSelectTool::NotifyAt(int code, int x, int y)
{
    double fractions[2] = {};
    if (!Fractions(x, y, fractions))
        return false;
    Notify(code, fractions);
    return true;
}

int CPointSelectTool::OnLButtonDown(UINT flags, int x, int y)
{
    (void)flags;
    NotifyAt(kPointPicked, x, y);
    return 0;
}

int CPointSelectTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags;
    NotifyAt(kPointReleased, x, y);
    return 0;
}

// A drag repeats kPointPicked for each move, so listeners must expect many picks between press and
// release. Without the button, moves are reported only when trackHover is set.
int CPointSelectTool::OnMouseMove(UINT flags, int x, int y)
{
    const bool button = (flags & MK_LBUTTON) != 0;
    if (button || trackHover)
        NotifyAt(button ? kPointPicked : kPointHovered, x, y);
    return active;
}

// Picks through the same path as a click. The result 1 says that the view has a window, not that
// the centre lay on the picture and was reported.
int CPointSelectTool::PickCentre()
{
    if (!view || !view->m_hWnd)
        return 0;
    RECT client{};
    view->GetClientRect(&client);
    NotifyAt(kPointPicked, client.right / 2, client.bottom / 2);
    return 1;
}

int CPointSelectTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT)
        return 0;
    SetCursor(LoadCursorW(nullptr, active ? IDC_CROSS : IDC_ARROW));
    return 1;
}

// ---- the colour information window -----------------------------------------------------------------------------

BOOL CColorSelectInfo::CreateInfo(CWnd* parent)
{
    // The size: three widths and one height of the measured text.
    HWND screen = nullptr;
    // The screen's DC serves for measuring because the window, whose size depends on the result,
    // does not exist yet. PaintInto selects the same stock font, so the measured size fits what is
    // drawn there.
    HDC dc = ::GetDC(screen);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT box{0, 0, 255, 255};
    // DT_CALCRECT draws nothing and shrinks or grows box to the widest line and the height of all
    // the lines.
    DrawTextW(dc, kInfoSizeText, -1, &box, DT_CALCRECT);
    SelectObject(dc, old);
    ::ReleaseDC(screen, dc);
    // The width is three text columns because PaintInto gives two thirds to the swatch and one
    // third to the numbers. Text 30 wide makes a window 90 wide with the bands starting at 60.
    const int width = 3 * (box.right - box.left), height = box.bottom - box.top;
    const LPCWSTR cls = AfxRegisterWndClass(CS_SAVEBITS, LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    // The style lacks WS_VISIBLE, so the window stays hidden until SampleAt places it with
    // SWP_SHOWWINDOW. WS_EX_LAYERED is needed for the colour key set below.
    if (!CreateEx(WS_EX_LAYERED, cls, u"", WS_POPUP, 0, 0, width, height, parent ? parent->m_hWnd : nullptr,
                  nullptr))
        return FALSE;
    // Only LWA_COLORKEY is given, so the alpha of 255 has no effect: pixels of exactly the key
    // colour vanish and all others are opaque.
    SetLayeredWindowAttributes(m_hWnd, kInfoKey, 255, LWA_COLORKEY);
    return TRUE;
}

// The values are stored even before the window exists. This repaints or hides the window but never
// shows it; showing is left to SampleAt.
void CColorSelectInfo::ShowValues(int r, int g, int b)
{
    red = r;
    green = g;
    blue = b;
    if (!m_hWnd)
        return;
    // One negative component is enough to hide the window. The picker passes -1 for all three when
    // the mouse leaves the picture or the view.
    if (r < 0 || g < 0 || b < 0)
    {
        ShowWindow(SW_HIDE);
        return;
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// A sampled pure red equals the transparent key and would leave a hole in place of the swatch, so
// (255, 0, 0) becomes (254, 0, 0). Other colours pass unchanged.
COLORREF CColorSelectInfo::SwatchColour(int r, int g, int b)
{
    return RGB(r == 255 && g == 0 && b == 0 ? 254 : r, g, b);
}

void CColorSelectInfo::PaintInto(HDC dc, const RECT& client) const
{
    // The key colour goes down first over the whole client area, so whatever is not painted later,
    // such as the area outside the swatch's rounded corners, stays transparent.
    HBRUSH key = CreateSolidBrush(kInfoKey);
    FillRect(dc, &client, key);
    DeleteObject(key);
    if (!HasValues())
        return;
    const int w = client.right, h = client.bottom, a = 2 * w / 3;
    // The swatch with curved corners.
    HBRUSH swatch = CreateSolidBrush(SwatchColour(red, green, blue));
    HGDIOBJ oldBrush = SelectObject(dc, swatch);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // The swatch runs kSwatchCorner past the start of the bands, which then cover its right-hand
    // corners. With w = 90 it spans 0 to 70 and the bands start at 60, so only the left corners
    // look rounded.
    RoundRect(dc, 0, 0, a + kSwatchCorner, h, kSwatchCorner, kSwatchCorner);
    SelectObject(dc, oldPen);
    // The old brush must be back in the DC before the swatch brush is deleted, since GDI objects
    // must not be deleted while selected.
    SelectObject(dc, oldBrush);
    DeleteObject(swatch);
    // The three bands with their values.
    struct Band
    {
        COLORREF fill, frame;
        int value;
    };
    const Band bands[3] = {{RGB(127, 0, 0), RGB(64, 0, 0), red},
                           {RGB(0, 100, 0), RGB(0, 50, 0), green},
                           {RGB(0, 0, 200), RGB(0, 0, 100), blue}};
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    for (int i = 0; i < 3; ++i)
    {
        // Multiplying before dividing makes each band start where the last one ended, and the
        // third end at h. A height of 50 gives 0-16, 16-33 and 33-50, with no gap from rounding.
        RECT band{a, h * i / 3, w, h * (i + 1) / 3};
        HBRUSH fill = CreateSolidBrush(bands[i].fill);
        FillRect(dc, &band, fill);
        DeleteObject(fill);
        HBRUSH frame = CreateSolidBrush(bands[i].frame);
        FrameRect(dc, &band, frame);
        DeleteObject(frame);
        WCHAR text[16] = {};
        char narrow[16] = {};
        std::snprintf(narrow, sizeof narrow, "%3d", bands[i].value);
        // The formatted text is plain ASCII, so widening each char is enough. Stopping at 15 keeps
        // the last element zero as the terminator.
        for (int c = 0; narrow[c] && c < 15; ++c)
            text[c] = static_cast<WCHAR>(narrow[c]);
        DrawTextW(dc, text, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    // Drawn last, so the black outline around the three bands replaces the outer edges of their
    // own frames.
    RECT all{a, 0, w, h};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &all, black);
    DeleteObject(black);
}

LRESULT CColorSelectInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT client{};
        GetClientRect(&client);
        PaintInto(dc, client);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    // Claiming the erase as done avoids flicker; PaintInto fills the whole client area itself.
    if (message == WM_ERASEBKGND)
        return 1;
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the colour picker -----------------------------------------------------------------------------------------

CColorSelectTool::CColorSelectTool()
    : cursors{CursorFromIcon(kPickerIconGrey, kPickerHotSpot), CursorFromIcon(kPickerIcon, kPickerHotSpot),
              CursorFromIcon(kPickerIconBlack, kPickerHotSpot)}
{
}

// The arrow is set first because a cursor must not be destroyed while it is in use.
CColorSelectTool::~CColorSelectTool()
{
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    for (HCURSOR& c : cursors)
        if (c)
        {
            DestroyCursor(c);
            c = nullptr;
        }
    if (info.m_hWnd)
        info.DestroyWindow();
}

void CColorSelectTool::SetOption(int id, const void* value)
{
    if (id == kOptionKeepCursor && value)
        keepCursor = *static_cast<const int*>(value);
}

void CColorSelectTool::ShowValues(int r, int g, int b) { info.ShowValues(r, g, b); }

// Null has two meanings here: a mode outside 1 to 4, or a cursor that could not be loaded.
// OnSetCursor tells them apart by checking the mode again.
HCURSOR CColorSelectTool::GetCursorOfMode(int mode) const
{
    switch (mode)
    {
    case 1:
    case 3: return cursors[1];
    case 2: return cursors[0];
    case 4: return cursors[2];
    default: return nullptr;
    }
}

// Fills words in 16-bit mode and bgr otherwise, leaving the other array alone. On false neither is
// written, so a caller must not report them.
bool CColorSelectTool::Sample(const CDIB& picture, POINT at, int mode, bool average, WORD words[4], BYTE bgr[3])
{
    if (!picture.IsInside(at.x, at.y))
        return false;
    if (mode == kSample16Bit)
    {
        if (picture.GetBitCount() != 64)
            return false;
        const int h = picture.GetHeight();
        auto wordsAt = [&](int x, int y) {
            return reinterpret_cast<const WORD*>(picture.GetScanLine(h - 1 - y)) + 4 * static_cast<size_t>(x);
        };
        if (!average)
        {
            for (int c = 0; c < 4; ++c)
                words[c] = wordsAt(at.x, at.y)[c];
            return true;
        }
        double sums[4] = {}, weights = 0;
        for (int j = -3; j <= 3; ++j)
            for (int i = -3; i <= 3; ++i)
            {
                // Neighbours beyond the edge add neither value nor weight, so the average near a
                // border is not darkened.
                if (!picture.IsInside(at.x + i, at.y + j))
                    continue;
                // The weight falls with distance: 1 at the centre, about 0.76 one pixel beside it
                // and 0 at the corners (3, 3).
                const double weight = 1.0 - std::sqrt(double(i * i + j * j)) / kWeightRadius;
                const WORD* p = wordsAt(at.x + i, at.y + j);
                for (int c = 0; c < 4; ++c)
                    sums[c] += weight * p[c];
                weights += weight;
            }
        // Adding 0.5 before truncation rounds to the nearest integer: 99.6 becomes 100.1 and then
        // 100.
        for (int c = 0; c < 4; ++c)
            words[c] = static_cast<WORD>(weights > 0 ? std::trunc(sums[c] / weights + 0.5) : 0);
        return true;
    }
    if (!average)
    {
        picture.GetPixelColor(at.x, at.y, bgr);
        return true;
    }
    // The 8-bit average is a plain 3 x 3 mean. The centre was checked to be inside, so count is at
    // least 1; in a corner of a larger picture it is 4. The division drops the fraction.
    int sums[3] = {}, count = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            if (!picture.IsInside(at.x + i, at.y + j))
                continue;
            BYTE c[3];
            picture.GetPixelColor(at.x + i, at.y + j, c);
            for (int k = 0; k < 3; ++k)
                sums[k] += c[k];
            ++count;
        }
    for (int k = 0; k < 3; ++k)
        bgr[k] = static_cast<BYTE>(sums[k] / count);
    return true;
}

void CColorSelectTool::SampleAt(UINT flags, int x, int y)
{
    if (!view)
        return;
    POINT at{};
    // Leaving the picture hides the info window and sends no notification.
    if (!ImagePointOn(*view, x, y, &at))
    {
        info.ShowValues(-1, -1, -1);
        return;
    }
    // The window is moved and shown only once values have been supplied through ShowValues; the
    // sample taken below does not fill it directly.
    if (info.m_hWnd && info.HasValues())
    {
        POINT cursor{x, y};
        view->ClientToScreen(&cursor);
        info.SetWindowPos(nullptr, cursor.x + kInfoOffset.x, cursor.y + kInfoOffset.y, 0, 0,
                          SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    const CDIBPtr picture = view->GetImage();
    // Averaging applies below a zoom of 2:1. At 1:1 the ratio is 1.0 and neighbours are mixed in;
    // at 2:1 it is exactly 0.5 and the single pixel is read.
    const bool average = ImagePixelsPerScreenPixel(*view) > 0.5;
    WORD words[4] = {};
    BYTE bgr[3] = {};
    if (!Sample(*picture, at, sampleMode, average, words, bgr))
        return;
    // Both the button flag and pressed are required, so a drag that began outside this tool counts
    // as hovering.
    const int code = (flags & MK_LBUTTON) && pressed ? kColourPicked : kColourHovered;
    // The payload type follows sampleMode: four WORDs or three BYTEs. Both arrays live on this
    // stack frame, so the pointer is dead once the call is over.
    if (sampleMode == kSample16Bit)
        Notify(code, words);
    else
        Notify(code, bgr);
}

// Storing the position keeps a following move message at the same spot from sampling again.
// pressed must be set before SampleAt, which otherwise reports a hover.
int CColorSelectTool::OnLButtonDown(UINT flags, int x, int y)
{
    lastX = x;
    lastY = y;
    pressed = 1;
    SampleAt(flags | MK_LBUTTON, x, y);
    return 0;
}

int CColorSelectTool::OnLButtonUp(UINT flags, int x, int y)
{
    (void)flags, (void)x, (void)y;
    pressed = 0;
    return 0;
}

// Windows can send move messages without any movement; comparing with the last position drops
// them.
int CColorSelectTool::OnMouseMove(UINT flags, int x, int y)
{
    if (x != lastX || y != lastY)
        SampleAt(flags, x, y);
    lastX = x;
    lastY = y;
    return pickMode >= 1 && pickMode <= 4 ? 1 : 0;
}

int CColorSelectTool::OnMouseLeave()
{
    if (info.m_hWnd)
        info.ShowValues(-1, -1, -1);
    return 1;
}

// The info window is created on the first cursor message that brings a window, even outside the
// client area. If creation fails, the next message tries again.
int CColorSelectTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)message;
    if (wnd && !info.m_hWnd)
        info.CreateInfo(wnd);
    if (hitTest != HTCLIENT)
        return 0;
    if (HCURSOR cursor = GetCursorOfMode(pickMode))
        SetCursor(cursor);
    else if (pickMode < 1 || pickMode > 4)
    {
        // With keepCursor set the present cursor stays, yet the message still counts as handled.
        if (!keepCursor)
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    else
        SetCursor(LoadCursorW(nullptr, IDC_CROSS)); // a picker icon missing from the resources
    return 1;
}
