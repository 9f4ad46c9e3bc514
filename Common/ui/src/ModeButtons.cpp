// The mode-bar button, the grouping button, the image-and-text button and the
// grouping scroll bar.

#include "Common/ui/ModeButtons.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <memory>

namespace
{
// Share of the horizontal margin that SetMarginX turns into glow width: a margin of 10 gives 2
// pixels, and one below 4 gives 0, which switches the glow off.
constexpr double kGlowPerMargin = 0.25;
constexpr double kHoverBlend = 0.8;
constexpr int kCorner = 3;
constexpr int kTabLines = 8;
constexpr int kSmallFocusSide = 16;
constexpr int kFocusInset = 3;

Gdiplus::Color Argb(DWORD v) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(v)); }

// Clears only the alpha and keeps the colour, so a gradient towards it fades out without drifting
// to black on the way.
Gdiplus::Color Transparent(DWORD v) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(v & 0x00FFFFFFu)); }
} // namespace

// ---- CModeSwitchingButton -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CModeSwitchingButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CModeSwitchingButton::CModeSwitchingButton()
{
    m_colours.fill(0xFF000000u);
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof m_font, &m_font);
}

void CModeSwitchingButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Button types are numbers in the low style bits, not separate flags, so the old type is
    // cleared before BS_OWNERDRAW goes in; left-over bits could combine into another type.
    constexpr DWORD kTypeBits = 0x1F;
    ModifyStyle(kTypeBits, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

void CModeSwitchingButton::SetMarginX(int pixels)
{
    m_marginX = pixels;
    m_glowWidth = static_cast<int>(pixels * kGlowPerMargin);
}

// The order of the entries has to match the index constants, because DrawItem also computes
// indices by adding to them. Nothing is repainted here.
void CModeSwitchingButton::SetColors(const DWORD (&colours)[kColourCount])
{
    std::copy(std::begin(colours), std::end(colours), m_colours.begin());
}

void CModeSwitchingButton::SetCurrentMode(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Trailing spaces count, and an ampersand prefix is measured as the underline that DrawItem will
// draw, not as a character. Adding 0.5 before the cast rounds to the nearest pixel: 41.6 becomes
// 42 and 41.3 becomes 41.
CRect CModeSwitchingButton::MeasureText(HDC dc)
{
    CString text;
    GetWindowText(text);
    Gdiplus::Graphics g(dc);
    Gdiplus::Font font(dc, &m_font);
    Gdiplus::StringFormat format;
    format.SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    Gdiplus::RectF bounds;
    g.MeasureString(text.GetString(), -1, &font, Gdiplus::PointF(0, 0), &format, &bounds);
    return CRect(0, 0, static_cast<int>(bounds.Width + 0.5f), static_cast<int>(bounds.Height + 0.5f));
}

CRect CModeSwitchingButton::GetIdealSize()
{
    HDC dc = ::GetDC(m_hWnd);
    CRect r = MeasureText(dc);
    ::ReleaseDC(m_hWnd, dc);
    r.right += 2 * m_marginX;
    r.bottom += 2 * m_marginY;
    return r;
}

// Reports the background as erased, since DrawItem covers the whole item rectangle in one step;
// erasing first would flicker.
BOOL CModeSwitchingButton::OnEraseBkgnd(CDC*) { return TRUE; }

// Composes the button in an off-screen bitmap and then copies it to the screen. The mode comes
// from SetCurrentMode, the pressed state from the draw item and the hover state from the mouse
// handlers; current wins over pressed, and pressed over hover.
void CModeSwitchingButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const CRect client = dis->rcItem;
    const int w = client.Width(), h0 = client.Height();
    if (w <= 0 || h0 <= 0)
        return;
    m_pressed = (dis->itemState & ODS_SELECTED) != 0;
    Gdiplus::Bitmap canvas(w, h0);
    {
        Gdiplus::Graphics g(&canvas);
        g.Clear(Argb(m_colours[kBackground]));
        const Gdiplus::Rect face(1, 1, w - 2, h0 - 2);
        // With an odd height the upper half takes the extra row: a face 21 high splits into 11 and
        // 10.
        const int upper = (face.Height + 1) / 2;
        const Gdiplus::Rect top(face.X, face.Y, face.Width, upper);
        const Gdiplus::Rect bottom(face.X, face.Y + upper, face.Width, face.Height - upper);
        // Index of the first of four consecutive colours: upper half top and bottom, then lower
        // half top and bottom. Reordering the colour constants would break this arithmetic.
        int first = kUpperTop;
        if (m_current)
            first = kCurrentUpperTop;
        else if (m_pressed)
            first = kPressedUpperTop;
        const auto half = [&](const Gdiplus::Rect& r, int a, int b) {
            // A very small button can leave a half empty, and a GDI+ gradient brush cannot be
            // built on an empty rectangle.
            if (r.Width <= 0 || r.Height <= 0)
                return;
            Gdiplus::LinearGradientBrush brush(r, Argb(m_colours[static_cast<std::size_t>(a)]),
                                               Argb(m_colours[static_cast<std::size_t>(b)]),
                                               Gdiplus::LinearGradientModeVertical);
            g.FillRectangle(&brush, r);
        };
        half(top, first, first + 1);
        half(bottom, first + 2, first + 3);
        if (!m_current && !m_pressed && m_hovering && m_glowWidth > 0)
        {
            // A soft glow: the glow colour at each edge fading inwards.
            const int gw = m_glowWidth;
            const DWORD glow = m_colours[kGlow];
            // Each band is a strip m_glowWidth deep along one edge. Its gradient runs from that
            // edge inwards, so the four fade towards the middle and overlap at the corners.
            const auto band = [&](const Gdiplus::Rect& r, Gdiplus::Point from, Gdiplus::Point to) {
                Gdiplus::LinearGradientBrush brush(from, to, Argb(glow), Transparent(glow));
                g.FillRectangle(&brush, r);
            };
            band(Gdiplus::Rect(face.X, face.Y, gw, face.Height), Gdiplus::Point(face.X, 0),
                 Gdiplus::Point(face.X + gw, 0));
            band(Gdiplus::Rect(face.X, face.Y, face.Width, gw), Gdiplus::Point(0, face.Y),
                 Gdiplus::Point(0, face.Y + gw));
            band(Gdiplus::Rect(face.X + face.Width - gw, face.Y, gw, face.Height),
                 Gdiplus::Point(face.X + face.Width, 0), Gdiplus::Point(face.X + face.Width - gw, 0));
            band(Gdiplus::Rect(face.X, face.Y + face.Height - gw, face.Width, gw),
                 Gdiplus::Point(0, face.Y + face.Height), Gdiplus::Point(0, face.Y + face.Height - gw));
        }
        CString text;
        GetWindowText(text);
        const int textColour = m_current ? kTextCurrent : m_pressed ? kTextPressed : m_hovering ? kTextHover : kText;
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        Gdiplus::Font font(dis->hDC, &m_font);
        Gdiplus::StringFormat format;
        format.SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        Gdiplus::SolidBrush ink(Argb(m_colours[static_cast<std::size_t>(textColour)]));
        g.DrawString(text.GetString(), -1, &font,
                     Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h0)), &format, &ink);
    }
    Gdiplus::Graphics screen(dis->hDC);
    screen.DrawImage(&canvas, client.left, client.top);
}

void CModeSwitchingButton::OnMouseMove(UINT nFlags, CPoint point)
{
    // Leave tracking ends once WM_MOUSELEAVE has been delivered, so each move asks for it again.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    POINT screen = point;
    ClientToScreen(&screen);
    // A captured mouse delivers moves from outside the window too, hence the WindowFromPoint test.
    // The last condition requires that hovering is off, so hover can start only while the left
    // button is up; dragging in with the button held does not light the button.
    if ((!(nFlags & MK_LBUTTON) || m_hovering) && ::WindowFromPoint(screen) == m_hWnd && !m_hovering)
    {
        m_hovering = true;
        Invalidate(FALSE);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CModeSwitchingButton::OnMouseLeave()
{
    m_hovering = false;
    Invalidate(FALSE);
}

// ---- CGroupingButton ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGroupingButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CGroupingButton::CGroupingButton(CWnd* target)
    : m_target(target), m_windowBrush(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW))),
      m_shadow(::GetSysColor(COLOR_BTNSHADOW)), m_highlight(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_hoverShadow(BlendColor(m_shadow, ::GetSysColor(COLOR_HOTLIGHT), kHoverBlend)),
      m_hoverHighlight(BlendColor(m_highlight, ::GetSysColor(COLOR_HOTLIGHT), kHoverBlend)),
      m_text(::GetSysColor(COLOR_BTNTEXT)), m_greyText(::GetSysColor(COLOR_GRAYTEXT))
{
}

CGroupingButton::~CGroupingButton() { ::DeleteObject(m_windowBrush); }

void CGroupingButton::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CGroupingButton::SetColors(COLORREF shadow, COLORREF highlight, COLORREF hoverShadow, COLORREF hoverHighlight,
                                COLORREF text, COLORREF greyText)
{
    m_shadow = shadow;
    m_highlight = highlight;
    m_hoverShadow = hoverShadow;
    m_hoverHighlight = hoverHighlight;
    m_text = text;
    m_greyText = greyText;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Answers the reflected colour message with a brush that the object owns until its destructor; a
// brush created per call would leak, since the control does not delete it.
HBRUSH CGroupingButton::CtlColor(CDC*, UINT) { return m_windowBrush; }

// Paint order matters: frame, face gradient, hover gradient, glyph, hover frame. The pressed look
// comes from m_pressed, set by the mouse handlers, because they do not pass the click on to the
// standard button.
void CGroupingButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    CRect r = dis->rcItem;
    r.DeflateRect(1, 1);
    if (m_pressed)
        r.OffsetRect(1, 1);
    HPEN frame = ::CreatePen(PS_SOLID, 1, m_shadow);
    HGDIOBJ oldPen = ::SelectObject(dc, frame);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, r.left, r.top, r.right, r.bottom, kCorner, kCorner);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(frame);
    CRect inside = r;
    inside.DeflateRect(1, 1);
    DrawGradientRect(dc, &inside, m_highlight, m_shadow, /*horizontal=*/false, false);
    // The hover gradient takes the full rectangle, frame included, which is why a hot frame is
    // drawn again at the end.
    if (m_hovering)
        DrawGradientRect(dc, &r, m_hoverHighlight, m_hoverShadow, false, false);

    // The inactive state greys the triangles only; the ball uses m_text directly.
    const COLORREF glyphColour = m_active ? m_text : m_greyText;
    CRect item = dis->rcItem;
    if (m_pressed)
        item.OffsetRect(1, 1);
    const CPoint c = item.CenterPoint();
    const int left = c.x - 3, bottom = c.y + 3, top = c.y - 4;
    HPEN pen = ::CreatePen(PS_SOLID, 1, glyphColour);
    oldPen = ::SelectObject(dc, pen);
    if (m_glyph == kTrianglesUp || m_glyph == kTrianglesDown)
    {
        // Two triangles of four rows, 7 pixels at the base, 1 at the apex.
        for (int triangle = 0; triangle < 2; ++triangle)
            for (int row = 0; row < 4; ++row)
            {
                // LineTo leaves out its end point, so row 0 covers left to left + 6, seven pixels,
                // and row 3 only left + 3. Pointing up, the first base lies at bottom and the
                // second triangle starts four rows higher; pointing down mirrors this from top.
                const int y = m_glyph == kTrianglesUp ? bottom - triangle * 4 - row : top + triangle * 4 + row;
                ::MoveToEx(dc, left + row, y, nullptr);
                ::LineTo(dc, left + 7 - row, y);
            }
    }
    else if (m_glyph == kBall)
    {
        CRect square = dis->rcItem;
        // Only a control taller than wide is trimmed: 20 by 30 gives an extra of 10, so 5 come off
        // above and below. A wider one stays as it is and gets an ellipse.
        const int extra = square.Height() - square.Width();
        if (extra > 0)
            square.DeflateRect(0, extra / 2);
        square.DeflateRect(2, 2);
        Gdiplus::Graphics g(dc);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::Color ink;
        ink.SetFromCOLORREF(m_text);
        Gdiplus::SolidBrush solid(ink);
        g.FillEllipse(&solid, square.left, square.top, square.Width(), square.Height());
        square.DeflateRect(1, 1);
        Gdiplus::Color light, dark;
        light.SetFromCOLORREF(m_highlight);
        dark.SetFromCOLORREF(m_shadow);
        Gdiplus::LinearGradientBrush shade(Gdiplus::Point(square.left, square.top),
                                           Gdiplus::Point(square.right, square.bottom), light, dark);
        g.FillEllipse(&shade, square.left, square.top, square.Width(), square.Height());
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    if (m_hovering)
    {
        HBRUSH hot = ::CreateSolidBrush(::GetSysColor(COLOR_HOTLIGHT));
        ::FrameRect(dc, &r, hot);
        ::DeleteObject(hot);
    }
}

// Notifies on the press, not on the release. The base handler is not called, so the standard
// button neither captures the mouse nor sends BN_CLICKED, and m_pressed is what records the press.
void CGroupingButton::OnLButtonDown(UINT, CPoint)
{
    // Kinds 1 and 2 go to the target; kind 3 to the parent, or to no window at all.
    if (m_glyph == kTrianglesDown)
    {
        CWnd* parent = GetParent();
        if (parent)
            parent->PostMessage(kGroupingDown, 0, 0);
        else
            ::PostMessageW(nullptr, kGroupingDown, 0, 0);
    }
    else if (m_target && m_target->m_hWnd)
        m_target->PostMessage(m_glyph == kBall ? kGroupingBall : kGroupingUp, 0, 0);
    m_pressed = true;
    RedrawWindow();
}

void CGroupingButton::OnLButtonUp(UINT, CPoint)
{
    m_pressed = false;
    RedrawWindow();
}

void CGroupingButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_hovering)
    {
        m_hovering = true;
        RedrawWindow();
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CGroupingButton::OnMouseLeave()
{
    m_hovering = false;
    RedrawWindow();
}

// ---- CSXButton --------------------------------------------------------------------------


CSXButton::CSXButton() = default;

CSXButton::~CSXButton() { FreeImages(); }

// Clears the handles after deleting, so a second call does nothing. Icon and bitmaps are not held
// together, because SetIcon and MakeBitmaps both call this before storing their own images.
void CSXButton::FreeImages()
{
    if (m_icon)
        ::DestroyIcon(m_icon);
    if (m_normal)
        ::DeleteObject(m_normal);
    if (m_disabled)
        ::DeleteObject(m_disabled);
    m_icon = nullptr;
    m_normal = m_disabled = nullptr;
}

void CSXButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Nothing needs clearing for the usual types: a push button is 0 and a default push button 1,
    // and both merge into BS_OWNERDRAW, which is 11.
    ModifyStyle(0, BS_OWNERDRAW);
}

bool CSXButton::SetIcon(UINT iconId, int width, int height)
{
    HICON icon = LoadSizedIcon(AfxGetResourceHandle(), iconId, width, height);
    if (!icon)
        return false;
    FreeImages();
    m_icon = icon;
    m_imageWidth = width;
    m_imageHeight = height;
    return true;
}

// Builds a normal and a disabled bitmap at the wanted size from one resource. Both must succeed
// before the current images are replaced; otherwise whatever was made is deleted and the button
// keeps its old look.
bool CSXButton::MakeBitmaps(UINT bitmapId, int width, int height, bool masked, COLORREF mask)
{
    HBITMAP source = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
    if (!source)
        return false;
    BITMAP bm{};
    ::GetObjectW(source, sizeof bm, &bm);
    // The normal image keeps the mask colour as the button face, the disabled one as white.
    const auto make = [&](COLORREF replacement) -> HBITMAP {
        HDC screen = ::GetDC(nullptr);
        HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
        HBITMAP out = ::CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ oldFrom = ::SelectObject(from, source), oldTo = ::SelectObject(to, out);
        ::StretchBlt(to, 0, 0, width, height, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        if (masked)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (::GetPixel(to, x, y) == mask)
                        ::SetPixel(to, x, y, replacement);
        ::SelectObject(to, oldTo);
        ::SelectObject(from, oldFrom);
        ::DeleteDC(to);
        ::DeleteDC(from);
        ::ReleaseDC(nullptr, screen);
        return out;
    };
    HBITMAP normal = make(::GetSysColor(COLOR_BTNFACE));
    HBITMAP disabled = make(RGB(255, 255, 255));
    ::DeleteObject(source);
    if (!normal || !disabled)
    {
        if (normal)
            ::DeleteObject(normal);
        if (disabled)
            ::DeleteObject(disabled);
        return false;
    }
    FreeImages();
    m_normal = normal;
    m_disabled = disabled;
    m_imageWidth = width;
    m_imageHeight = height;
    return true;
}

bool CSXButton::SetBitmap(UINT bitmapId, int width, int height) { return MakeBitmaps(bitmapId, width, height, false, 0); }

bool CSXButton::SetMaskedBitmap(UINT bitmapId, int width, int height, COLORREF mask)
{
    return MakeBitmaps(bitmapId, width, height, true, mask);
}

// Margins and offsets are two layout modes sharing one flag: setting a margin returns both image
// and text to automatic placement, and setting an offset switches both to the stored offsets.
// Setting only the image offset therefore also moves the text to m_textOffset. The previous value
// is returned.
int CSXButton::SetImageMargin(int pixels)
{
    m_automatic = true;
    return std::exchange(m_imageMargin, pixels);
}

int CSXButton::SetTextMargin(int pixels)
{
    m_automatic = true;
    return std::exchange(m_textMargin, pixels);
}

CPoint CSXButton::SetImageOffset(int x, int y)
{
    m_automatic = false;
    return std::exchange(m_imageOffset, CPoint(x, y));
}

CPoint CSXButton::SetTextOffset(int x, int y)
{
    m_automatic = false;
    return std::exchange(m_textOffset, CPoint(x, y));
}

void CSXButton::SetColorTab(COLORREF colour)
{
    m_colorTab = true;
    m_tabColour = colour;
    if (m_hWnd)
        Invalidate(FALSE);
}

bool CSXButton::SetDefaultButton(bool isDefault)
{
    CWnd* to = GetOwner();
    if (!to)
        to = GetParent();
    if (to)
        to->SendMessage(DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    return std::exchange(m_default, isDefault);
}

BOOL CSXButton::PreTranslateMessage(MSG* pMsg)
{
    // Enter clicks the focused button, repeats included.
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
        // Returning TRUE swallows the key; otherwise the dialog would also act on Enter with its
        // default button.
        return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

// Distance of the focus rectangle from the edge: a quarter of the shorter side for small buttons,
// so 8 gives 2 and 15 gives 3, then a fixed 3 from 16 up.
int CSXButton::FocusInset(int width, int height)
{
    const int side = std::min(width, height);
    return side < kSmallFocusSide ? side / 4 : kFocusInset;
}

// A focus change skips the whole face and only toggles the focus rectangle. Other actions repaint
// frame, tab, image and text in that order. While pushed, the contents move one pixel right and
// down.
void CSXButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    CRect item = dis->rcItem;
    const bool pushed = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    const int push = pushed ? 1 : 0;
    if (dis->itemAction != ODA_FOCUS)
    {
        if (m_default)
        {
            HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
            ::FrameRect(dc, &item, black);
            item.DeflateRect(1, 1);
        }
        RECT frame = item;
        ::DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0u));
        if (m_colorTab)
        {
            HPEN pen = ::CreatePen(PS_SOLID, 1, m_tabColour);
            HGDIOBJ old = ::SelectObject(dc, pen);
            // Row k has 7 - k pixels, because LineTo leaves out its end point: seven on the first
            // row, one on the seventh and none on the last. The result is a triangle in the top
            // left corner.
            for (int k = 0; k < kTabLines; ++k)
            {
                ::MoveToEx(dc, item.left + 1 + push, item.top + 1 + k + push, nullptr);
                ::LineTo(dc, item.left + kTabLines - k + push, item.top + 1 + k + push);
            }
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        }
        CString text;
        GetWindowText(text);
        const bool hasImage = m_icon || m_normal;
        const int w = item.Width(), h = item.Height();
        if (hasImage)
        {
            CPoint at = m_imageOffset;
            if (m_automatic)
                at = CPoint(text.IsEmpty() ? (w - m_imageWidth) / 2 : m_imageMargin, (h - m_imageHeight) / 2);
            at.Offset(item.left + push, item.top + push);
            m_imageAt = at;
            const UINT look = disabled ? DSS_DISABLED : DSS_NORMAL;
            if (m_icon)
                ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(m_icon), 0, at.x, at.y, m_imageWidth,
                             m_imageHeight, DST_ICON | look);
            else
                ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(disabled ? m_disabled : m_normal), 0,
                             at.x, at.y, m_imageWidth, m_imageHeight, DST_BITMAP | look);
        }
        if (!text.IsEmpty())
        {
            RECT measure{0, 0, 0, 0};
            ::DrawTextW(dc, text.GetString(), -1, &measure, DT_CALCRECT | DT_SINGLELINE);
            const int tw = measure.right - measure.left, th = measure.bottom - measure.top;
            CPoint at = m_textOffset;
            if (m_automatic)
            {
                const int imageW = hasImage ? m_imageWidth : 0, imageM = hasImage ? m_imageMargin : 0;
                at.y = (h - th) / 2 - 1;
                // Centres the text in what is left beside the image; max keeps it from sliding
                // over the image when it does not fit. With w 100, tw 40, an image 16 wide and
                // both margins 4, 36 pixels are free, so x is 4 + 18 + 16 + 4 = 42.
                at.x = hasImage ? m_textMargin + std::max(0, w - tw - m_textMargin - imageW - imageM) / 2 + imageW + imageM
                                : (w - tw) / 2;
            }
            at.Offset(item.left + push, item.top + push);
            ::SetBkMode(dc, TRANSPARENT);
            ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text.GetString()), 0, at.x, at.y, tw, th,
                         DST_PREFIXTEXT | (disabled ? DSS_DISABLED : DSS_NORMAL));
        }
    }
    const bool focusChanged = dis->itemAction == ODA_FOCUS;
    const bool focused = (dis->itemState & ODS_FOCUS) != 0;
    // DrawFocusRect works by XOR, so a second call on the same rectangle erases the first. A focus
    // change thus toggles it, gained or lost, while a full repaint has wiped it and draws it only
    // for a focused button. The rectangle comes from dis->rcItem in both cases, because the two
    // calls must hit the same pixels.
    if (!disabled && (focusChanged || (focused && dis->itemAction == ODA_DRAWENTIRE)))
    {
        CRect focus = dis->rcItem;
        const int inset = FocusInset(focus.Width(), focus.Height());
        focus.DeflateRect(inset, inset);
        ::DrawFocusRect(dc, &focus);
    }
    m_lastAction = dis->itemAction;
    m_lastState = dis->itemState;
}

// ---- CGroupingScrollBar -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGroupingScrollBar, CScrollBar)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CGroupingScrollBar::OnContextMenu(CWnd*, CPoint pos)
{
    // The base is not called, so the scroll bar's own menu does not appear. The parent gets this
    // window as the sender and the screen position unchanged; (-1, -1), sent for a keyboard
    // request, survives the packing.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(pos.x, pos.y));
}
