// The zoom strip: its slider, the two button images, the percent combo box
// and the logarithmic mapping between positions and zooms.

#include "Common/ui/ZoomSlider.h"
#include "Common/ui/ControlsResources.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/MemDC.h"

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace
{
constexpr int kThumbWidth = 9;
constexpr int kImageSide = 16;
constexpr UINT_PTR kZoomInTimer = 567;
constexpr UINT_PTR kZoomOutTimer = 367;
constexpr UINT kRepeatMs = 100;
constexpr int kMaxRepeatStep = 100;
constexpr UINT kZoomInIcon = 3620, kZoomOutIcon = 3621;
constexpr UINT kAltZoomInIcon = 3631, kAltZoomOutIcon = 3630;
constexpr UINT kThumbPressedIcon = 7049, kThumbNormalIcon = 7050;
constexpr UINT kAltThumbPressedIcon = 3632, kAltThumbNormalIcon = 3633;

HBITMAP LoadImage32(UINT id, int width, int height)
{
    return LoadIconResourceBitmap(ControlsResources(), id, width, height, true);
}

void DrawImage(HDC dc, HBITMAP image, int x, int y, int width, int height)
{
    if (image)
        DrawAlphaBitmap(dc, 0, 0, width, height, x, y, image, kAlphaLookAsIs, true, 255);
}

void Delete(HBITMAP& b)
{
    if (b)
        DeleteObject(b);
    b = nullptr;
}

// The leading integer of a text (0 for none).
int LeadingNumber(const CString& text)
{
    const char16_t* p = text.GetString();
    while (*p == u' ')
        ++p;
    bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    long long n = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        n = std::min<long long>(n * 10 + (*p - u'0'), 0x7FFFFFFF);
    return static_cast<int>(negative ? -n : n);
}

HWND EditOf(const CComboBox& combo)
{
    return ::GetWindow(combo.m_hWnd, GW_CHILD);
}
} // namespace

// ---- the slider --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZoomSliderCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CZoomSliderCtrl::CZoomSliderCtrl(int altImages)
    : m_backgroundColor(GetSysColor(COLOR_BTNFACE)), m_trackFillColor(GetSysColor(COLOR_WINDOW)),
      m_trackFrameColor(GetSysColor(COLOR_ACTIVECAPTION)), m_altImages(altImages)
{
}

CZoomSliderCtrl::~CZoomSliderCtrl()
{
    for (HBITMAP* b : {&m_thumbPressed, &m_thumbNormal, &m_thumbPressedDisabled, &m_thumbNormalDisabled})
        Delete(*b);
}

BOOL CZoomSliderCtrl::Create(CWnd* parent, const RECT& rect, UINT id)
{
    if (!CWnd::Create(AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), u"", WS_CHILD | WS_VISIBLE, rect,
                      parent, id))
        return FALSE;
    m_thumbPressed = LoadImage32(m_altImages ? kAltThumbPressedIcon : kThumbPressedIcon, kThumbWidth, m_thumbHeight);
    m_thumbNormal = LoadImage32(m_altImages ? kAltThumbNormalIcon : kThumbNormalIcon, kThumbWidth, m_thumbHeight);
    m_thumbPressedDisabled = LoadImage32(kAltThumbPressedIcon, kThumbWidth, m_thumbHeight);
    m_thumbNormalDisabled = LoadImage32(kAltThumbNormalIcon, kThumbWidth, m_thumbHeight);
    return TRUE;
}

void CZoomSliderCtrl::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    m_pos = std::clamp(m_pos, m_min, std::max(m_min, m_max));
}

void CZoomSliderCtrl::SetPos(int position, BOOL notify)
{
    m_pos = std::clamp(position, m_min, std::max(m_min, m_max));
    if (m_hWnd)
        Invalidate(FALSE);
    if (notify)
        Post(SB_ENDSCROLL);
}

void CZoomSliderCtrl::SetBkColor(COLORREF colour)
{
    m_backgroundColor = colour;
}

void CZoomSliderCtrl::SetTrackFrameColor(COLORREF colour)
{
    m_trackFrameColor = colour;
}

void CZoomSliderCtrl::SetTrackFillColor(COLORREF colour)
{
    m_trackFillColor = colour;
}

void CZoomSliderCtrl::SetEnabled(BOOL enabled)
{
    m_enabled = enabled;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CZoomSliderCtrl::PixelOfPosition(int position, int width) const
{
    if (m_max == m_min)
        return 0;
    const float share = static_cast<float>(position - m_min) / static_cast<float>(m_max - m_min);
    return static_cast<int>(share * static_cast<float>(width - kThumbWidth));
}

int CZoomSliderCtrl::PositionOfPixel(int x, int width) const
{
    if (x >= width - kThumbWidth)
        return m_max;
    if (x <= 0)
        return m_min;
    const float share = static_cast<float>(x) / static_cast<float>(width - kThumbWidth);
    return m_min + static_cast<int>(share * static_cast<float>(m_max - m_min));
}

CRect CZoomSliderCtrl::TrackRect(const CRect& client) const
{
    const int top = m_trackHeight < client.Height() ? (client.Height() - m_trackHeight) / 2 : 0;
    return CRect(0, top, client.Width(), top + m_trackHeight);
}

CRect CZoomSliderCtrl::ThumbRect(const CRect& client) const
{
    const int ch = client.Height();
    const int centre =
        m_trackHeight < ch ? (m_trackHeight + 2 * ((ch - m_trackHeight) / 2)) / 2 : m_trackHeight / 2;
    const int left = PixelOfPosition(m_pos, client.Width());
    const int top = centre - m_thumbHeight / 2;
    return CRect(left, top, left + kThumbWidth, top + m_thumbHeight);
}

void CZoomSliderCtrl::Post(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CZoomSliderCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CZoomSliderCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CBufferMemDC dc(&paint, client, m_backgroundColor);
    CPen pen(PS_SOLID, 1, m_trackFrameColor);
    CBrush fill(m_trackFillColor);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&fill);
    dc.Rectangle(TrackRect(client));
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    HBITMAP thumb = m_enabled ? (m_dragging ? m_thumbPressed : m_thumbNormal)
                              : (m_dragging ? m_thumbPressedDisabled : m_thumbNormalDisabled);
    const CRect t = ThumbRect(client);
    DrawImage(dc.m_hDC, thumb, t.left, t.top, kThumbWidth, m_thumbHeight);
}

void CZoomSliderCtrl::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const CRect thumb = ThumbRect(client);
    CRect band = TrackRect(client);
    m_pressX = point.x;
    m_pressY = point.y;
    m_jumped = false;
    if (thumb.PtInRect(point))
    {
        m_dragging = true;
        SetCapture();
        m_dragOffset = point.x - thumb.left;
    }
    else if (band.PtInRect(point))
    {
        m_dragging = true;
        SetCapture();
        m_dragOffset = kThumbWidth / 2;
        m_pos = std::clamp(PositionOfPixel(point.x, client.Width()), m_min, std::max(m_min, m_max));
        Invalidate(FALSE);
        Post(SB_THUMBTRACK);
        m_jumped = true;
    }
}

void CZoomSliderCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging)
    {
        CRect client;
        GetClientRect(&client);
        const int position =
            std::clamp(PositionOfPixel(point.x - m_dragOffset, client.Width()), m_min, std::max(m_min, m_max));
        if (position != m_pos)
        {
            m_pos = position;
            Invalidate(FALSE);
            Post(SB_THUMBTRACK);
        }
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_MOUSEMOVE, 0, 0);
}

void CZoomSliderCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    ReleaseCapture();
    if (point.x != m_pressX || point.y != m_pressY || m_jumped)
        Post(SB_ENDSCROLL);
    m_jumped = false;
    Invalidate(FALSE);
}

BOOL CZoomSliderCtrl::OnMouseWheel(UINT, short zDelta, CPoint)
{
    m_pos = std::clamp(m_pos + (zDelta > 0 ? 1 : -1), m_min, std::max(m_min, m_max));
    Invalidate(FALSE);
    Post(SB_ENDSCROLL);
    return TRUE;
}

// ---- the strip ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZoomSlider, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_HSCROLL()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CZoomSlider::CZoomSlider(int altImages)
    : m_slider(altImages), m_backgroundColor(GetSysColor(COLOR_BTNFACE)),
      m_editBackgroundColor(GetSysColor(COLOR_WINDOW)), m_editTextColor(GetSysColor(COLOR_WINDOWTEXT)),
      m_altImages(altImages)
{
}

CZoomSlider::~CZoomSlider()
{
    for (HBITMAP* b : {&m_zoomInImage, &m_zoomOutImage, &m_zoomInDisabledImage, &m_zoomOutDisabledImage})
        Delete(*b);
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    if (m_editBrush)
        DeleteObject(m_editBrush);
}

BOOL CZoomSlider::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CWnd::Create(AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), u"", WS_CHILD | WS_VISIBLE, rect,
                        parent, id);
}

void CZoomSlider::SetRange(int minimum, int maximum, int value)
{
    m_min = minimum;
    m_max = maximum;
    if (value != kKeepZoomValue && value >= minimum && value <= maximum)
        m_value = value;
}

CSize CZoomSlider::GetIdealSize() const
{
    return CSize(m_showCombo ? 170 : 101, 21);
}

int CZoomSlider::GetPos() const
{
    return m_slider.GetPos();
}

void CZoomSlider::SetPos(int position)
{
    m_slider.SetPos(position, FALSE);
    if (m_combo)
        SetZoomText(GetDisplayedZoom());
}

int CZoomSlider::RoundZoom(int zoom)
{
    if (zoom > 200)
        zoom = (zoom + 5) / 10 * 10;
    if (zoom > 1000)
        zoom = (zoom + 50) / 100 * 100;
    return zoom;
}

int CZoomSlider::GetZoomAt(int position) const
{
    const double m = m_max;
    const double h = m * 0.5;
    if (h == 0)
        return m_min;
    int z = static_cast<int>((std::exp((position / h - 1.6) * 3.05) * 0.6 - 0.0046) * h + 0.5);
    if (z > m - 4)
        z = m_max;
    else if (z < m_min)
        return 2;
    return RoundZoom(z);
}

int CZoomSlider::GetZoom() const
{
    return GetZoomAt(GetPos());
}

int CZoomSlider::PositionFromZoom(int percent) const
{
    const double h = m_max * 0.5;
    if (h == 0)
        return m_min;
    const double inner = (percent / h + 0.0046) / 0.6;
    if (inner <= 0)
        return m_min;
    const int p = static_cast<int>((std::log(inner) / 3.05 + 1.6) * h);
    return std::max(m_min, std::min(p, m_max));
}

int CZoomSlider::GetDisplayedZoom() const
{
    return m_logarithmic ? GetZoom() : GetPos();
}

BOOL CZoomSlider::HasFocus() const
{
    HWND focus = ::GetFocus();
    if (!focus)
        return FALSE;
    if (focus == m_hWnd || ::IsChild(m_hWnd, focus))
        return TRUE;
    return m_combo && (focus == m_combo->m_hWnd || focus == EditOf(*m_combo));
}

void CZoomSlider::SetBkColor(COLORREF colour)
{
    m_backgroundColor = colour;
    m_slider.SetBkColor(colour);
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = CreateSolidBrush(colour);
    if (m_hWnd)
        Invalidate();
}

void CZoomSlider::SetEditBkColor(COLORREF colour)
{
    m_editBackgroundColor = colour;
    if (m_editBrush)
        DeleteObject(m_editBrush);
    m_editBrush = CreateSolidBrush(colour);
}

void CZoomSlider::SetEditTextColor(COLORREF colour)
{
    m_editTextColor = colour;
}

void CZoomSlider::SetTrackFillColor(COLORREF colour)
{
    m_slider.SetTrackFillColor(colour);
}

void CZoomSlider::SetTrackFrameColor(COLORREF colour)
{
    m_slider.SetTrackFrameColor(colour);
}

void CZoomSlider::SetComboColors(const COLORREF colours[kComboColorCount])
{
    if (m_combo)
        m_combo->SetColors(colours);
}

void CZoomSlider::SetEnabled(BOOL on)
{
    m_enabled = on;
    m_slider.SetEnabled(on);
    if (m_hWnd)
        Invalidate();
}

// ---- creation and painting ----------------------------------------------------------------------

void CZoomSlider::LoadImages()
{
    m_zoomInImage = LoadImage32(m_altImages ? kAltZoomInIcon : kZoomInIcon, kImageSide, kImageSide);
    m_zoomOutImage = LoadImage32(m_altImages ? kAltZoomOutIcon : kZoomOutIcon, kImageSide, kImageSide);
    m_zoomInDisabledImage = LoadImage32(kAltZoomInIcon, kImageSide, kImageSide);
    m_zoomOutDisabledImage = LoadImage32(kAltZoomOutIcon, kImageSide, kImageSide);
}

void CZoomSlider::FillComboList()
{
    for (int multiplier : {1, 10, 100, 1000})
        for (int base : {2, 3, 5, 7, 10, 15})
        {
            const int n = base * multiplier;
            if (n < m_min || n > m_max)
                continue;
            CString text;
            text.Format(u"%d%%", n);
            m_combo->AddString(text);
        }
    // Four favourites after their neighbours; one whose neighbour is missing goes last.
    const struct
    {
        const char16_t* after;
        const char16_t* text;
    } extras[] = {{u"30%", u"33%"}, {u"20%", u"25%"}, {u"300%", u"400%"}, {u"50%", u"66%"}};
    for (const auto& e : extras)
    {
        const int at = m_combo->FindStringExact(-1, e.after);
        m_combo->InsertString(at == CB_ERR ? -1 : at + 1, e.text);
    }
}

void CZoomSlider::SetZoomText(int zoom)
{
    if (!m_combo)
        return;
    m_settingText = true;
    for (int i = 0; i < m_combo->GetCount(); ++i)
    {
        CString item;
        m_combo->GetLBText(i, item);
        if (LeadingNumber(item) == zoom)
        {
            m_combo->SetCurSel(i);
            break;
        }
    }
    CString text;
    text.Format(u"%d%%", zoom);
    m_combo->SetWindowText(text);
    m_settingText = false;
}

int CZoomSlider::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_slider.Create(this, CRect(18, 0, 83, 21), kZoomSliderCtrlId);
    m_slider.SetRange(m_min, m_max);
    m_slider.SetPos(m_value, FALSE);
    if (m_showCombo)
    {
        m_combo = std::make_unique<CFlatComboBox>();
        if (m_combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                            CRect(105, 0, 170, 271), this, kZoomComboId))
        {
            FillComboList();
            for (int i = 0; i < m_combo->GetCount(); ++i)
            {
                CString item;
                m_combo->GetLBText(i, item);
                if (LeadingNumber(item) == m_value)
                    m_combo->SetCurSel(i);
            }
            m_combo->SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
            SetZoomText(GetDisplayedZoom());
        }
        else
            m_combo.reset();
    }
    LoadImages();
    return 0;
}

void CZoomSlider::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    const int y = (cy - 15) / 2;
    m_zoomOutRect = CRect(0, y, 18, y + kImageSide);
    m_zoomInRect = CRect(85, y, 103, y + kImageSide);
}

BOOL CZoomSlider::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CZoomSlider::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CBufferMemDC dc(&paint, client, m_backgroundColor);
    if (!m_backgroundBrush)
        m_backgroundBrush = CreateSolidBrush(m_backgroundColor);
    ::FillRect(dc.m_hDC, &client, m_backgroundBrush);
    DrawImage(dc.m_hDC, m_enabled ? m_zoomInImage : m_zoomInDisabledImage, m_zoomInRect.left, m_zoomInRect.top,
              kImageSide, kImageSide);
    DrawImage(dc.m_hDC, m_enabled ? m_zoomOutImage : m_zoomOutDisabledImage, m_zoomOutRect.left, m_zoomOutRect.top,
              kImageSide, kImageSide);
}

HBRUSH CZoomSlider::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (m_editBrush && (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX))
    {
        pDC->SetTextColor(m_editTextColor);
        pDC->SetBkColor(m_editBackgroundColor);
        return m_editBrush;
    }
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the buttons -------------------------------------------------------------------------------

int CZoomSlider::FirstStep(int direction) const
{
    if (!m_logarithmic)
        return 1;
    const int z = GetZoom();
    int d;
    if (direction > 0)
        d = z >= 1000 ? 100 : z < 200 ? 2 : 10;
    else
        d = z > 1000 ? 100 : z <= 200 ? 2 : 10;
    // A distance of no position would leave the button without effect.
    return std::max(1, std::abs(PositionFromZoom(z + direction * d) - PositionFromZoom(z)));
}

void CZoomSlider::Step(int direction, int positions)
{
    const int position = std::clamp(GetPos() + direction * positions, m_min, std::max(m_min, m_max));
    m_slider.SetPos(position, FALSE);
    if (m_combo)
        SetZoomText(GetDisplayedZoom());
    m_slider.SetPos(position, TRUE);
}

void CZoomSlider::OnLButtonDown(UINT, CPoint point)
{
    const bool in = m_zoomInRect.PtInRect(point) != FALSE;
    const bool out = m_zoomOutRect.PtInRect(point) != FALSE;
    if (!in && !out)
        return;
    KillTimer(kZoomInTimer);
    KillTimer(kZoomOutTimer);
    SetCapture();
    const int direction = in ? 1 : -1;
    Step(direction, FirstStep(direction));
    SetTimer(in ? kZoomInTimer : kZoomOutTimer, kRepeatMs, nullptr);
}

void CZoomSlider::OnLButtonUp(UINT, CPoint)
{
    KillTimer(kZoomInTimer);
    KillTimer(kZoomOutTimer);
    if (GetCapture() == this)
        ReleaseCapture();
    m_repeatCount = 0;
}

void CZoomSlider::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kZoomInTimer && nIDEvent != kZoomOutTimer)
    {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    const int direction = nIDEvent == kZoomInTimer ? 1 : -1;
    if ((direction > 0 && GetPos() >= m_max) || (direction < 0 && GetPos() <= m_min))
        return;
    ++m_repeatCount;
    Step(direction, std::min(m_repeatCount, kMaxRepeatStep));
}

// ---- notifications -----------------------------------------------------------------------------

void CZoomSlider::NotifyParent()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(kZoomSliderChanged, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CZoomSlider::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (!pScrollBar || pScrollBar->m_hWnd != m_slider.m_hWnd)
        return;
    if (m_combo)
        SetZoomText(GetDisplayedZoom());
    NotifyParent();
}

void CZoomSlider::ApplyComboText(bool typing)
{
    CString text;
    const int selected = m_combo->GetCurSel();
    if (typing || selected == CB_ERR)
        m_combo->GetWindowText(text);
    else
        m_combo->GetLBText(selected, text);
    const int n = LeadingNumber(text);
    m_settingText = true;
    if (n == 0 && typing)
        m_combo->SetWindowText(u"");
    else
    {
        CString bare;
        bare.Format(u"%i", n);
        if (text.CompareNoCase(bare) != 0)
        {
            m_combo->SetWindowText(bare);
            m_combo->SetEditSel(0, -1);
        }
    }
    m_settingText = false;
    if (!typing || n >= m_min)
    {
        const int position = m_logarithmic ? PositionFromZoom(n) : n;
        if (position != GetPos())
        {
            m_slider.SetPos(position, FALSE);
            NotifyParent();
        }
    }
}

BOOL CZoomSlider::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_combo && LOWORD(wParam) == kZoomComboId && reinterpret_cast<HWND>(lParam) == m_combo->m_hWnd)
    {
        if (m_settingText)
            return TRUE;
        switch (HIWORD(wParam))
        {
        case CBN_SELCHANGE: ApplyComboText(false); return TRUE;
        case CBN_EDITUPDATE: ApplyComboText(true); return TRUE;
        case CBN_KILLFOCUS:
        {
            CString text;
            text.Format(u"%i%%", GetDisplayedZoom());
            m_settingText = true;
            m_combo->SetWindowText(text);
            m_settingText = false;
            return TRUE;
        }
        default: break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}
