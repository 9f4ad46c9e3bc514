// The edit base, the numeric edit and fitted window texts.

#include "Common/ui/Edits.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Dc.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonControls.h"

#include <cstring>

namespace
{
// The leading decimal number of a text with "." as its point; 0 for none.
double LeadingNumber(const std::u16string& text)
{
    // Reads sign, digits and fraction and stops at the first other character: "-12.5 kg" gives
    // -12.5. Without a digit, as in "-" or ".", any stays false and the result is 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        sign = text[i++] == u'-' ? -1 : 1;
    double value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, any = true)
        value = value * 10 + (text[i] - u'0');
    if (i < text.size() && text[i] == u'.')
    {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, scale /= 10, any = true)
            value += (text[i] - u'0') * scale;
    }
    return any ? sign * value : 0;
}

std::u16string TextOf(const CWnd& w)
{
    CString s;
    w.GetWindowText(s);
    return std::u16string(s.GetString());
}
} // namespace

// ---- CVorEdit ---------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CVorEdit, CEdit)
LUMIO_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, self->OnNcPaint())
END_MESSAGE_MAP()

COLORREF CVorEdit::BorderColourFor(HDC hdc) const
{
    // All bits set marks that no border colour was chosen; the blend then uses the colours now set
    // in the DC, so OnNcPaint has the parent set them first.
    if (m_borderColour != static_cast<COLORREF>(-1))
        return m_borderColour;
    return BlendColor(GetTextColor(hdc), GetBkColor(hdc), 0.75);
}

void CVorEdit::OnNcPaint()
{
    if (!(GetExStyle() & WS_EX_CLIENTEDGE) || !m_flatBorder)
    {
        Default();
        return;
    }
    Default(); // the system's own frame first
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    // The window DC has its origin at the window's top-left corner, so the screen rectangle is
    // shifted there.
    window.OffsetRect(-window.left, -window.top);
    // An up-down control joined to this box keeps its joining edge.
    if (HWND next = ::GetWindow(m_hWnd, GW_HWNDNEXT))
    {
        WCHAR cls[32] = {};
        ::GetClassNameW(next, cls, 32);
        // UDM_GETBUDDY has its meaning for up-down controls alone, so the class is checked first.
        if (std::u16string(cls) == UPDOWN_CLASSW &&
            reinterpret_cast<HWND>(::SendMessageW(next, UDM_GETBUDDY, 0, 0)) == m_hWnd)
            dc.ExcludeClipRect(window.right - 2, window.top, window.right, window.bottom);
    }
    // The parent's handler puts its text and background colours into this DC; both frames below
    // depend on them.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd));
    CBrush outer(BorderColourFor(dc.m_hDC));
    dc.FrameRect(&window, &outer);
    window.DeflateRect(1, 1);
    CBrush inner(dc.GetBkColor());
    dc.FrameRect(&window, &inner);
}

// ---- CNumericEdit --------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CNumericEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

CNumericEdit::CNumericEdit() : m_separator(GetUserDecimalSeparator()) {}

double CNumericEdit::GetValue() const
{
    std::u16string text = TextOf(*this);
    // Searching on from at + 1 ends the loop even when the separator is itself a point.
    if (!m_separator.empty())
        for (std::size_t at = text.find(m_separator); at != std::u16string::npos; at = text.find(m_separator, at + 1))
            text.replace(at, m_separator.size(), u".");
    return LeadingNumber(text);
}

// Formats with six decimals, then trims. With a point as separator, 2.5 goes from 2.500000 to 2.5,
// while 3 is cut back to the bare separator and gets two zeros again, 3.00.
void CNumericEdit::SetValue(double value)
{
    WCHAR buffer[64] = {};
    swprintf_s(buffer, u"%lf", value);
    std::u16string text(buffer);
    if (auto point = text.find(u'.'); point != std::u16string::npos)
        text.replace(point, 1, m_separator);
    while (!text.empty() && text.back() == u'0')
        text.pop_back();
    if (m_separator.size() == 1 && !text.empty() && text.back() == m_separator[0])
        text += u"00";
    SetWindowText(text.c_str());
}

void CNumericEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const auto c = static_cast<WCHAR>(nChar);
    if (m_separator.size() == 1 && c == m_separator[0])
    {
        const std::u16string text = TextOf(*this);
        // A separator typed into an empty field becomes 0 and the separator, with the caret behind
        // both.
        if (text.empty())
        {
            SetWindowText((u"0" + m_separator).c_str());
            SetSel(2, 2);
            SendMessage(EM_SCROLLCARET);
            return;
        }
        // A second separator is swallowed.
        if (text.find(m_separator) != std::u16string::npos)
            return;
        CEdit::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    // Digits and backspace pass; other characters, the minus sign included, are dropped.
    if ((c >= u'0' && c <= u'9') || c == u'\b')
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void SetWindowTextFitted(CWnd* window, LPCWSTR text)
{
    std::u16string t = text ? text : u"";
    CClientDC dc(window);
    CFont* font = window->GetFont();
    // A new DC holds the system font, so the window's own font is selected for the widths to be
    // right.
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    CRect client;
    window->GetClientRect(&client);
    auto width = [&](const std::u16string& s) { return dc.GetTextExtent(s.c_str(), static_cast<int>(s.size())).cx; };
    if (width(t) > client.Width())
    {
        // Each turn removes the character just before the dots, four from the end: "Settings..."
        // becomes "Setting...". At three characters only the dots are left.
        t += u"...";
        while (t.size() >= 4 && width(t) > client.Width())
            t.erase(t.size() - 4, 1);
    }
    if (old)
        dc.SelectObject(old);
    window->SetWindowText(t.c_str());
}
