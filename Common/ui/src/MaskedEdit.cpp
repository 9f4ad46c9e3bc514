// The masked edits the sliders use.

#include "Common/ui/MaskedEdit.h"

#include "Common/foundation/LocaleFormat.h"

#include <algorithm>

namespace
{
WCHAR FirstOr(const std::u16string& s, WCHAR fallback) { return s.empty() ? fallback : s[0]; }
} // namespace

bool CAMSEdit::Behavior::ModifyFlags(UINT add, UINT remove)
{
    const UINT flags = (m_flags | add) & ~remove;
    if (flags == m_flags)
        return false;
    m_flags = flags;
    Revalidate();
    return true;
}

CAMSEdit::NumericBehavior::NumericBehavior(CAMSEdit& edit, int maxWholeDigits, int maxDecimalPlaces)
    : Behavior(edit), m_maxWholeDigits(maxWholeDigits), m_maxDecimalPlaces(maxDecimalPlaces),
      m_decimal(FirstOr(GetUserDecimalSeparator(), u'.')), m_group(FirstOr(GetUserGroupSeparator(), u','))
{
}

void CAMSEdit::NumericBehavior::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    Revalidate();
}

void CAMSEdit::NumericBehavior::AllowNegative(bool allow)
{
    m_allowNegative = allow;
    Revalidate();
}

void CAMSEdit::NumericBehavior::GetSeparators(WCHAR* decimal, WCHAR* group) const
{
    if (decimal)
        *decimal = m_decimal;
    if (group)
        *group = m_group;
}

bool CAMSEdit::NumericBehavior::Accepts(WCHAR c, const std::u16string& text, int position) const
{
    const auto point = text.find(m_decimal);
    const bool inWhole = point == std::u16string::npos || position <= static_cast<int>(point);
    if (c >= u'0' && c <= u'9')
    {
        const auto wholeEnd = point == std::u16string::npos ? text.size() : point;
        const auto wholeDigits = std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(wholeEnd),
                                               [](char16_t d) { return d >= u'0' && d <= u'9'; });
        if (inWhole)
            return wholeDigits < m_maxWholeDigits;
        return static_cast<int>(text.size() - point - 1) < m_maxDecimalPlaces;
    }
    if (c == u'-')
        return m_allowNegative && position == 0 && text.find(u'-') == std::u16string::npos;
    if (c == m_decimal)
        return m_maxDecimalPlaces > 0 && point == std::u16string::npos;
    if (c == m_group)
        return inWhole;
    return false;
}

void CAMSEdit::NumericBehavior::Revalidate()
{
    if (!m_edit.m_hWnd)
        return;
    CString current;
    m_edit.GetWindowText(current);
    const std::u16string text(current.GetString());
    // Keep what may be typed, in order.
    std::u16string kept;
    for (char16_t c : text)
        if (Accepts(c, kept, static_cast<int>(kept.size())))
            kept += c;
    // A number outside the range goes to its nearer end.
    std::u16string plain;
    for (char16_t c : kept)
        if (c != m_group)
            plain += c == m_decimal ? u'.' : c;
    if (!plain.empty() && plain != u"-")
    {
        const double value = std::stod(std::string(plain.begin(), plain.end()));
        if (value < m_minimum || value > m_maximum)
        {
            const double clamped = std::clamp(value, m_minimum, m_maximum);
            std::string s = m_maxDecimalPlaces > 0 ? std::to_string(clamped) : std::to_string(static_cast<long long>(clamped));
            kept.clear();
            for (char c : s)
                kept += c == '.' ? m_decimal : static_cast<char16_t>(c);
        }
    }
    if (kept != text)
        m_edit.SetWindowText(kept.c_str());
}

BEGIN_MESSAGE_MAP(CAMSEdit, CVorEdit)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_CHAR()
ON_WM_ENABLE()
END_MESSAGE_MAP()

CAMSEdit::~CAMSEdit()
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
}

void CAMSEdit::SetBackgroundColour(COLORREF colour)
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundColour = colour;
    m_backgroundBrush = CreateSolidBrush(colour);
    if (m_hWnd)
        Invalidate();
}

HBRUSH CAMSEdit::CtlColor(CDC* pDC, UINT)
{
    if (!m_backgroundBrush)
        return nullptr;
    pDC->SetBkColor(m_backgroundColour);
    return m_backgroundBrush;
}

void CAMSEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const auto c = static_cast<WCHAR>(nChar);
    if (NumericBehavior* n = Numeric(); n && c >= u' ')
    {
        CString current;
        GetWindowText(current);
        int start = 0, end = 0;
        GetSel(start, end);
        std::u16string text(current.GetString());
        // The selection is replaced by what is typed.
        text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        if (!n->Accepts(c, text, start))
            return;
    }
    CVorEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CAMSEdit::OnEnable(BOOL bEnable)
{
    m_enabled = bEnable != FALSE;
    CVorEdit::OnEnable(bEnable);
}
