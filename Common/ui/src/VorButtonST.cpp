// The gradient button.

#include "Common/ui/VorButtonST.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/SystemMetrics.h"

namespace
{
constexpr int kGlowWidth = 5;
constexpr int kCornerDiameter = 5;
constexpr int kLongWord = 16;

DWORD Opaque(COLORREF c) { return Gdiplus::Color::MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromArgb(DWORD v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
} // namespace

BEGIN_MESSAGE_MAP(CVorButtonST, CButtonST)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_SYSCOLORCHANGE()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CVorButtonST::CVorButtonST()
    : m_borderColor(GetSysColor(COLOR_BTNSHADOW)), m_highlightColor(GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_faceColor(GetSysColor(COLOR_BTNFACE)), m_textColor(GetSysColor(COLOR_BTNTEXT))
{
    m_pressedOffsetX = m_pressedOffsetY = 0;
    Derive(FALSE);
}

void CVorButtonST::Derive(BOOL repaint)
{
    m_stateColors[kTextHover] = m_stateColors[kTextRest] = m_stateColors[kTextFocus] = m_textColor;
    m_stateColors[kFaceRest] = m_stateColors[kFaceFocus] = m_faceColor;
    m_stateColors[kFaceHover] = BlendColor(m_highlightColor, m_faceColor, 0.5);
    const COLORREF bases[2] = {m_highlightColor, m_faceColor};
    for (int p = 0; p < 2; ++p)
    {
        const COLORREF c = bases[p];
        DWORD* s = m_shades + p * kFacePalette;
        s[kGlow] = Opaque(AdjustColorBrightness(c, 64));
        if (m_shadingMode != 0)
        {
            s[kTop] = Opaque(AdjustColorBrightness(c, 32));
            s[kBottom] = Opaque(AdjustColorBrightness(c, -32));
            s[kPressedTop] = Opaque(AdjustColorBrightness(c, -32));
            s[kPressedBottom] = Opaque(AdjustColorBrightness(c, 32));
        }
        else
        {
            s[kTop] = s[kBottom] = Opaque(c);
            s[kPressedTop] = s[kPressedBottom] = Opaque(AdjustColorBrightness(c, 32));
        }
    }
    if (repaint && m_hWnd)
        Invalidate();
}

void CVorButtonST::SetButtonColors(COLORREF face, COLORREF text, COLORREF border, COLORREF highlight, BOOL repaint)
{
    m_faceColor = face;
    m_textColor = text;
    m_borderColor = border;
    m_highlightColor = highlight;
    Derive(repaint);
}

void CVorButtonST::SetShadingMode(int mode, BOOL repaint)
{
    m_shadingMode = mode;
    Derive(repaint);
}

#define LUMIO_VOR_FLAG_SETTER(name, member)                                                                  \
    void CVorButtonST::name(BOOL on, BOOL repaint)                                                           \
    {                                                                                                         \
        member = on;                                                                                          \
        if (repaint && m_hWnd)                                                                                \
            Invalidate();                                                                                     \
    }
LUMIO_VOR_FLAG_SETTER(SetBorderOnFocus, m_borderOnFocus)
LUMIO_VOR_FLAG_SETTER(SetBorderOnPressed, m_borderOnPressed)
LUMIO_VOR_FLAG_SETTER(SetBorderOnHover, m_borderOnHover)
LUMIO_VOR_FLAG_SETTER(SetRoundedBorder, m_roundedBorder)
LUMIO_VOR_FLAG_SETTER(SetHighlightEffects, m_highlightEffects)
#undef LUMIO_VOR_FLAG_SETTER

void CVorButtonST::GetShadeColors(COLORREF shades[10]) const
{
    for (int i = 0; i < 10; ++i)
        shades[i] = FromArgb(m_shades[i]);
}

void CVorButtonST::SetShadeColors(const COLORREF shades[10])
{
    for (int i = 0; i < 10; ++i)
        m_shades[i] = Opaque(shades[i]);
}

DWORD CVorButtonST::DrawBackground(CDC* pDC, CRect* rect)
{
    (void)rect;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(1, 1);
    if (client.IsRectEmpty())
        return kButtonStOk;
    const bool hovered = m_mouseOver != FALSE;
    const DWORD* palette = m_useHighlightPalette ? m_shades : m_shades + kFacePalette;
    const bool effects = !m_useHighlightPalette || m_highlightEffects;
    DWORD first = palette[kTop], second = palette[kBottom];
    bool glow = false;
    if (m_pressed && effects)
    {
        first = palette[kPressedTop];
        second = palette[kPressedBottom];
    }
    else if (hovered && effects)
        glow = true;

    Gdiplus::Graphics g(pDC->m_hDC);
    const Gdiplus::Rect face(client.left, client.top, client.Width(), client.Height());
    Gdiplus::LinearGradientBrush fill(face, Gdiplus::Color(first), Gdiplus::Color(second),
                                      Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&fill, face);
    if (glow)
    {
        const DWORD solid = palette[kGlow];
        const Gdiplus::Color on(solid), off(solid & 0x00FFFFFFu);
        const int l = client.left, t = client.top, r = client.right, b = client.bottom;
        Gdiplus::LinearGradientBrush left(Gdiplus::Point(l, 0), Gdiplus::Point(l + kGlowWidth, 0), on, off);
        g.FillRectangle(&left, l, t, kGlowWidth, client.Height());
        Gdiplus::LinearGradientBrush right(Gdiplus::Point(r - kGlowWidth - 1, 0), Gdiplus::Point(r, 0), off, on);
        g.FillRectangle(&right, r - kGlowWidth, t, kGlowWidth, client.Height());
        Gdiplus::LinearGradientBrush top(Gdiplus::Point(0, t), Gdiplus::Point(0, t + kGlowWidth), on, off);
        g.FillRectangle(&top, l, t, client.Width(), kGlowWidth);
        Gdiplus::LinearGradientBrush bottom(Gdiplus::Point(0, b - kGlowWidth - 1), Gdiplus::Point(0, b), off, on);
        g.FillRectangle(&bottom, l, b - kGlowWidth, client.Width(), kGlowWidth);
    }
    return kButtonStOk;
}

DWORD CVorButtonST::DrawBorder(CDC* pDC, CRect* rect)
{
    COLORREF color = 0;
    if ((m_pressed && m_borderOnPressed) || (m_focused && m_borderOnFocus) || (m_mouseOver && m_borderOnHover))
        color = BlendColor(m_highlightColor, RGB(0, 0, 0), 0.5);
    else if (m_drawBorder)
        color = m_borderColor;
    else
        return kButtonStOk;
    CPen pen(PS_SOLID, 1, color);
    CPen* oldPen = pDC->SelectObject(&pen);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    if (m_roundedBorder)
        pDC->RoundRect(rect, CPoint(kCornerDiameter, kCornerDiameter));
    else
        pDC->Rectangle(rect);
    pDC->SelectObject(oldPen);
    if (oldBrush)
        pDC->SelectObject(static_cast<HGDIOBJ>(oldBrush->m_hObject));
    return kButtonStOk;
}

CString CVorButtonST::ApplyHyphenRule(const CString& title)
{
    const std::u16string t(title.GetString());
    const auto hyphen = t.find(u'-');
    if (hyphen == std::u16string::npos || hyphen <= 1 || hyphen + 1 == t.size())
        return title;
    std::size_t before = 0;
    for (std::size_t i = hyphen; i > 0 && t[i - 1] != u' '; --i)
        ++before;
    std::size_t after = 0;
    for (std::size_t i = hyphen + 1; i < t.size() && t[i] != u' '; ++i)
        ++after;
    if (1 + before + after < kLongWord)
        return title;
    std::u16string broken = t;
    broken.insert(hyphen + 1, 1, u' ');
    return CString(broken.c_str());
}

DWORD CVorButtonST::DrawText(CDC* pDC, LPCWSTR title, RECT* item, CRect* titleRect, BOOL pressed, BOOL disabled)
{
    (void)item;
    CString text(title);
    if (m_breakLongHyphenated)
        text = ApplyHyphenRule(text);
    if (pressed && !m_isCheckBox)
        titleRect->OffsetRect(m_pressedOffsetX, m_pressedOffsetY);
    const CRect unmeasured(*titleRect);
    pDC->DrawText(text, titleRect, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    titleRect->OffsetRect((unmeasured.Width() - titleRect->Width()) / 2,
                          (unmeasured.Height() - titleRect->Height()) / 2);
    // Kept inside the unmeasured rectangle at the top, bottom and left.
    titleRect->top = std::max<LONG>(titleRect->top, 0);
    titleRect->bottom = std::min(titleRect->bottom, unmeasured.bottom);
    titleRect->left = std::max(titleRect->left, unmeasured.left);
    pDC->SetBkMode(TRANSPARENT);
    if (disabled)
        pDC->SetTextColor(BlendColor(m_stateColors[kTextRest], m_stateColors[kFaceRest], 0.5));
    else if (m_mouseOver || pressed)
        pDC->SetTextColor(m_stateColors[kTextHover]);
    else if (m_focused)
        pDC->SetTextColor(m_stateColors[kTextFocus]);
    else
        pDC->SetTextColor(m_stateColors[kTextRest]);
    pDC->DrawText(text, titleRect, DT_WORDBREAK | DT_CENTER);
    return kButtonStOk;
}

void CVorButtonST::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pressNotifyMessage)
        if (CWnd* parent = GetParent())
            parent->SendMessage(m_pressNotifyMessage, static_cast<WPARAM>(GetDlgCtrlID()), 1);
    CButtonST::OnLButtonDown(nFlags, point);
}

void CVorButtonST::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pressNotifyMessage)
        if (CWnd* parent = GetParent())
            parent->SendMessage(m_pressNotifyMessage, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    CButtonST::OnLButtonUp(nFlags, point);
}

BOOL CVorButtonST::OnEraseBkgnd(CDC* pDC)
{
    if (m_noEraseBackground)
        return TRUE;
    return CButtonST::OnEraseBkgnd(pDC);
}

void CVorButtonST::OnSysColorChange() {}

HBRUSH CVorButtonST::CtlColor(CDC*, UINT) { return nullptr; }
