#include "Common/ui/MaskedEdit.h"
#include "Common/ui/ControlsResources.h"
#include "MaskedEditSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Sound.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace maskededit;

// ---- numeric ----------------------------------------------------------------------------------

CAMSEdit::NumericBehavior::NumericBehavior(CAMSEdit* edit, int maxWholeDigits, int maxDecimalPlaces)
    : Behavior(edit), m_nMaxWholeDigits(std::abs(maxWholeDigits)), m_nMaxDecimalPlaces(maxDecimalPlaces),
      m_cNegativeSign(LocaleCharacter(LOCALE_SNEGATIVESIGN, u'-')),
      m_cDecimalPoint(LocaleCharacter(LOCALE_SDECIMAL, u'.')),
      m_cGroupSeparator(LocaleCharacter(LOCALE_STHOUSAND, u',')), m_dMin(-DBL_MAX), m_dMax(DBL_MAX)
{
    if (m_cGroupSeparator == m_cDecimalPoint)
        m_cGroupSeparator = m_cDecimalPoint == u',' ? u'.' : u',';
    if (maxWholeDigits < 0)
        m_uFlags |= CannotBeNegative;
}

void CAMSEdit::NumericBehavior::SetMaxWholeDigits(int count)
{
    const UINT flags = count < 0 ? (m_uFlags | CannotBeNegative) : (m_uFlags & ~CannotBeNegative);
    const int digits = std::abs(count);
    if (digits == m_nMaxWholeDigits && flags == m_uFlags)
        return;
    m_nMaxWholeDigits = digits;
    m_uFlags = flags;
    Redraw();
}

void CAMSEdit::NumericBehavior::SetMaxDecimalPlaces(int count)
{
    if (m_nMaxDecimalPlaces == count)
        return;
    m_nMaxDecimalPlaces = count;
    Redraw();
}

void CAMSEdit::NumericBehavior::AllowNegative(bool allow)
{
    const UINT forbid = CannotBeNegative;
    ModifyFlags(allow ? 0u : forbid, allow ? forbid : 0u);
}

void CAMSEdit::NumericBehavior::SetDigitsInGroup(int count)
{
    if (m_nDigitsInGroup == count)
        return;
    m_nDigitsInGroup = count;
    Redraw();
}

void CAMSEdit::NumericBehavior::SetSeparators(WCHAR decimal, WCHAR group)
{
    if (decimal == m_cDecimalPoint && group == m_cGroupSeparator)
        return;
    m_cDecimalPoint = decimal;
    m_cGroupSeparator = group;
    if (m_cGroupSeparator == m_cDecimalPoint)
        m_cGroupSeparator = m_cDecimalPoint == u',' ? u'.' : u',';
    Redraw();
}

void CAMSEdit::NumericBehavior::GetSeparators(WCHAR* decimal, WCHAR* group) const
{
    if (decimal)
        *decimal = m_cDecimalPoint;
    if (group)
        *group = m_cGroupSeparator;
}

void CAMSEdit::NumericBehavior::SetPrefix(const CString& prefix)
{
    if (m_strPrefix.str() == prefix.str())
        return;
    m_strPrefix = prefix;
    Redraw();
}

void CAMSEdit::NumericBehavior::SetRange(double minimum, double maximum)
{
    m_dMin = minimum;
    m_dMax = maximum;
    Redraw();
}

void CAMSEdit::NumericBehavior::GetRange(double* minimum, double* maximum) const
{
    if (minimum)
        *minimum = m_dMin;
    if (maximum)
        *maximum = m_dMax;
}

void CAMSEdit::NumericBehavior::SetMask(const CString& mask)
{
    m_uFlags &= ~CannotBeNegative;
    m_nMaxWholeDigits = 0;
    m_nMaxDecimalPlaces = 0;
    m_nDigitsInGroup = 0;
    m_strPrefix = u"";
    bool decimalFound = false;
    bool groupFound = false;
    const int length = mask.GetLength();
    int decimalAt = length;
    for (int i = length - 1; i >= 0; --i)
    {
        const WCHAR c = mask[i];
        if (c == u'#')
        {
            if (decimalFound)
                ++m_nMaxWholeDigits;
            else
                ++m_nMaxDecimalPlaces;
        }
        else if (!decimalFound && (c == u'.' || c == m_cDecimalPoint))
        {
            decimalFound = true;
            decimalAt = i;
            m_cDecimalPoint = c;
        }
        else if (c == u',' || c == m_cGroupSeparator)
        {
            if (!groupFound)
            {
                groupFound = true;
                m_cGroupSeparator = c;
                m_nDigitsInGroup = decimalAt - i - 1;
            }
        }
        else
        {
            m_strPrefix = mask.Left(i + 1);
            break;
        }
    }
    if (!decimalFound)
    {
        m_nMaxWholeDigits += m_nMaxDecimalPlaces;
        m_nMaxDecimalPlaces = 0;
    }
    if (m_cGroupSeparator == m_cDecimalPoint)
        m_cGroupSeparator = m_cDecimalPoint == u',' ? u'.' : u',';
    Redraw();
}

CString CAMSEdit::NumericBehavior::GetMask() const
{
    std::u16string number(static_cast<std::size_t>(m_nMaxWholeDigits), u'0');
    if (m_nMaxDecimalPlaces > 0)
        number += m_cDecimalPoint + std::u16string(static_cast<std::size_t>(m_nMaxDecimalPlaces), u'0');
    std::u16string mask = GetSeparatedText(CString(number.c_str())).str();
    std::replace(mask.begin(), mask.end(), u'0', u'#');
    return CString(mask.c_str());
}

CString CAMSEdit::NumericBehavior::GetNumericText(const CString& text, bool useMathSymbols) const
{
    std::u16string digits;
    bool negative = false;
    bool point = false;
    for (char16_t c : text.str())
    {
        if (IsDigit(c))
            digits += c;
        else if (c == m_cNegativeSign)
            negative = true;
        else if (c == m_cDecimalPoint && !point)
        {
            digits += useMathSymbols ? u'.' : m_cDecimalPoint;
            point = true;
        }
    }
    if (negative)
        digits.insert(digits.begin(), useMathSymbols ? u'-' : m_cNegativeSign);
    return CString(digits.c_str());
}

int CAMSEdit::NumericBehavior::CountGroupSeparators(const CString& text) const
{
    return static_cast<int>(std::count(text.str().begin(), text.str().end(), m_cGroupSeparator));
}

CString CAMSEdit::NumericBehavior::GetSeparatedText(const CString& numericText) const
{
    std::u16string number = numericText.str();
    if (number.empty())
        return CString();
    std::u16string sign;
    if (number[0] == m_cNegativeSign)
    {
        sign = number.substr(0, 1);
        number.erase(0, 1);
    }
    const std::size_t point = number.find(m_cDecimalPoint);
    std::u16string whole = number.substr(0, point);
    const std::u16string decimals = point == std::u16string::npos ? std::u16string() : number.substr(point);
    if (m_nDigitsInGroup > 0)
        for (int at = static_cast<int>(whole.size()) - m_nDigitsInGroup; at > 0; at -= m_nDigitsInGroup)
            whole.insert(static_cast<std::size_t>(at), 1, m_cGroupSeparator);
    return CString((m_strPrefix.str() + sign + whole + decimals).c_str());
}

CString CAMSEdit::NumericBehavior::GetValidText() const
{
    std::u16string out;
    bool negative = false;
    bool point = false;
    int whole = 0;
    int decimals = 0;
    const CString text = Text();
    for (char16_t c : text.str())
    {
        if (c == m_cNegativeSign)
        {
            if (IsNegativeAllowed())
                negative = true;
            continue;
        }
        if (IsDigit(c))
        {
            if (!point)
            {
                if (whole < m_nMaxWholeDigits)
                {
                    out += c;
                    ++whole;
                }
                continue;
            }
            if (decimals >= m_nMaxDecimalPlaces)
                break;
            out += c;
            ++decimals;
            continue;
        }
        if (c == m_cDecimalPoint && !point)
        {
            if (m_nMaxDecimalPlaces <= 0)
                break;
            out += c;
            point = true;
        }
    }
    const bool pad = (m_uFlags & PadWithZerosAfterDecimalWhenTextChanges) ||
                     ((m_uFlags & PadWithZerosAfterDecimalWhenTextIsSet) && !m_bAdjustingSeparators);
    if (m_nMaxDecimalPlaces > 0 && !out.empty() && pad)
    {
        if (!point)
            out += m_cDecimalPoint;
        out += std::u16string(static_cast<std::size_t>(m_nMaxDecimalPlaces - decimals), u'0');
    }
    if (negative)
        out.insert(out.begin(), m_cNegativeSign);
    return GetSeparatedText(CString(out.c_str()));
}

void CAMSEdit::NumericBehavior::AdjustSeparators(int groupSeparatorsBefore)
{
    SelectionSaver saver(m_pEdit);
    m_bAdjustingSeparators = true;
    const CString valid = GetValidText();
    if (valid.str() != Text().str())
        m_pEdit->SetWindowText(valid);
    const int after = CountGroupSeparators(valid);
    if (after != groupSeparatorsBefore && saver.GetStart() > m_strPrefix.GetLength())
        saver.MoveBy(after - groupSeparatorsBefore);
    m_bAdjustingSeparators = false;
}

void CAMSEdit::NumericBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (m_pEdit->IsReadOnly())
        return;
    const auto c = static_cast<WCHAR>(code);
    int start = 0, end = 0;
    GetSel(start, end);
    const std::u16string text = Text().str();
    const int length = static_cast<int>(text.size());
    const int prefix = m_strPrefix.GetLength();
    const bool negative = GetNumericText(Text()).str().starts_with(m_cNegativeSign);
    const int groupsBefore = CountGroupSeparators(Text());
    const auto one = [](WCHAR w) { return CString(std::u16string(1, w).c_str()); };
    // Over the character at `at`, or the selection when it reaches the end.
    const auto overwrite = [&](int at, const CString& entered, int width = 1) {
        if (end < length)
            m_pEdit->SetSel(at, at + width);
        else
            m_pEdit->SetSel(at, end);
        m_pEdit->SendMessage(EM_SCROLLCARET);
        m_pEdit->ReplaceSel(entered, TRUE);
    };

    // 1. Inside the prefix.
    if (start < prefix && IsPrintable(c))
    {
        if (c == m_strPrefix[start])
        {
            if (start < length)
                overwrite(start, one(c));
            else
                CallDefault();
            return;
        }
        if (IsDigit(c) || c == m_cNegativeSign || c == m_cDecimalPoint)
        {
            ReplaceRange(start, end >= length ? length : prefix, m_strPrefix.Mid(start));
            OnChar(code, repeat, flags);
        }
        return;
    }
    // 2. The sign toggles at the front of the number.
    if (c == m_cNegativeSign && IsNegativeAllowed())
    {
        if (!ShouldEnter(c))
            return;
        if (start == prefix)
        {
            if (negative)
            {
                m_pEdit->SetSel(prefix, prefix + 1);
                m_pEdit->ReplaceSel(one(c), TRUE);
            }
            else
                CallDefault();
            return;
        }
        SelectionSaver saver(m_pEdit);
        m_pEdit->SetSel(prefix, negative ? prefix + 1 : prefix);
        m_pEdit->ReplaceSel(negative ? CString() : one(c), TRUE);
        saver.MoveBy(negative ? -1 : 1);
        return;
    }
    // 3. The decimal point.
    if (c == m_cDecimalPoint && m_nMaxDecimalPlaces > 0)
    {
        const std::size_t point = text.find(m_cDecimalPoint, static_cast<std::size_t>(prefix));
        if (point == std::u16string::npos ||
            (static_cast<int>(point) >= start && static_cast<int>(point) < end))
        {
            if (ShouldEnter(c))
            {
                CallDefault();
                AdjustSeparators(groupsBefore);
            }
        }
        else
            m_pEdit->SetSel(static_cast<int>(point) + 1, static_cast<int>(point) + 1);
        return;
    }
    // 4. A digit.
    if (IsDigit(c))
    {
        if (!ShouldEnter(c))
            return;
        const std::size_t found = text.find(m_cDecimalPoint, static_cast<std::size_t>(prefix));
        const int point = found == std::u16string::npos ? -1 : static_cast<int>(found);
        if (point >= 0 && start > point)
        {
            const int decimals = length - point - 1;
            if (decimals < m_nMaxDecimalPlaces)
                CallDefault();
            else if (start < point + 1 + m_nMaxDecimalPlaces)
                overwrite(start, one(c));
            return;
        }
        const int wholeEnd = point >= 0 ? point : length;
        int wholeDigits = 0;
        int separators = 0;
        for (int i = prefix; i < wholeEnd; ++i)
        {
            if (IsDigit(text[static_cast<std::size_t>(i)]))
                ++wholeDigits;
            else if (text[static_cast<std::size_t>(i)] == m_cGroupSeparator)
                ++separators;
        }
        const bool full = wholeDigits >= m_nMaxWholeDigits;
        if (full && start == prefix + (negative ? 1 : 0) + separators + m_nMaxWholeDigits)
        {
            if ((m_uFlags & AddDecimalAfterMaxWholeDigits) && m_nMaxDecimalPlaces > 0)
                overwrite(start, CString((std::u16string(1, m_cDecimalPoint) + c).c_str()), 2);
            return;
        }
        if (!full)
        {
            CallDefault();
            AdjustSeparators(groupsBefore);
            return;
        }
        int at = start;
        if (at < length && text[static_cast<std::size_t>(at)] == m_cGroupSeparator)
            ++at;
        if (end < length)
            m_pEdit->SetSel(at, at + 1);
        m_pEdit->SendMessage(EM_SCROLLCARET);
        m_pEdit->ReplaceSel(one(c), TRUE);
        return;
    }
    // 5. Other characters.
    if (IsPrintable(c))
        return;
    if (ShouldEnter(c))
    {
        CallDefault();
        AdjustSeparators(groupsBefore);
    }
}

void CAMSEdit::NumericBehavior::OnKeyDown(UINT key, UINT, UINT)
{
    switch (key)
    {
    case VK_UP:
    case VK_DOWN:
    {
        double value = GetDouble() + (key == VK_UP ? m_dStep : -m_dStep);
        value = std::clamp(value, m_dMin, m_dMax);
        m_pEdit->SetWindowText(FormatDouble(value, m_cDecimalPoint, false));
        return;
    }
    case VK_DELETE:
    {
        int start = 0, end = 0;
        GetSel(start, end);
        const std::u16string text = Text().str();
        const int length = static_cast<int>(text.size());
        const int prefix = m_strPrefix.GetLength();
        if (start < prefix)
        {
            if (length > prefix && end >= length)
                CallDefault();
            return;
        }
        const int groupsBefore = CountGroupSeparators(Text());
        if (start == end && start < length && text[static_cast<std::size_t>(start)] == m_cGroupSeparator)
            CallDefault();
        CallDefault();
        AdjustSeparators(groupsBefore);
        if (end >= length)
            m_pEdit->SetSel(start, start);
        return;
    }
    default: CallDefault();
    }
}

void CAMSEdit::NumericBehavior::OnKillFocus(CWnd*)
{
    CallDefault();
    std::u16string w = GetNumericText(Text()).str();
    const UINT flags = m_uFlags;
    constexpr UINT kFocusLossBits = 0xFFF;
    if ((flags & OnKillFocus_RemoveExtraLeadingZeros) && !w.empty())
    {
        const bool negative = w[0] == m_cNegativeSign;
        std::u16string body = negative ? w.substr(1) : w;
        const std::size_t first = body.find_first_not_of(u'0');
        body = first == std::u16string::npos ? std::u16string() : body.substr(first);
        if (body.empty() || body[0] == m_cDecimalPoint)
            body.insert(body.begin(), u'0');
        w = (negative ? std::u16string(1, m_cNegativeSign) : std::u16string()) + body;
    }
    else if (!(flags & kFocusLossBits) || (w.empty() && (flags & OnKillFocus_DontPadWithZerosIfEmpty)))
        return;

    if ((flags & OnKillFocus_PadWithZerosAfterDecimal) && m_nMaxDecimalPlaces > 0)
    {
        std::size_t point = w.find(m_cDecimalPoint);
        if (point == std::u16string::npos)
        {
            if (w.empty() || w == std::u16string(1, m_cNegativeSign))
                w.assign(1, u'0');
            w += m_cDecimalPoint;
            point = w.size() - 1;
        }
        const int decimals = static_cast<int>(w.size() - point - 1);
        if (decimals < m_nMaxDecimalPlaces)
            w += std::u16string(static_cast<std::size_t>(m_nMaxDecimalPlaces - decimals), u'0');
    }
    if ((flags & OnKillFocus_PadWithZerosBeforeDecimal) && m_nMaxWholeDigits > 0)
    {
        const std::size_t signLength = !w.empty() && w[0] == m_cNegativeSign ? 1 : 0;
        const std::size_t point = w.find(m_cDecimalPoint);
        const std::size_t whole = (point == std::u16string::npos ? w.size() : point) - signLength;
        if (static_cast<int>(whole) < m_nMaxWholeDigits)
            w.insert(signLength, static_cast<std::size_t>(m_nMaxWholeDigits) - whole, u'0');
    }
    if (w != GetNumericText(Text()).str())
    {
        SelectionSaver saver(m_pEdit);
        m_pEdit->SetWindowText(CString(w.c_str()));
    }

    const bool showFocus = w.empty() ? (flags & OnKillFocus_SetFocus_IfEmpty) : (flags & OnKillFocus_SetFocus_IfInvalid);
    if (w.empty())
    {
        if (flags & OnKillFocus_Beep_IfEmpty)
            Beep();
        if (flags & OnKillFocus_AdjustValue_IfEmpty)
            AdjustWithinRange();
        if ((flags & OnKillFocus_SetFocus_IfEmpty) && (flags & OnKillFocus_ShowMessage_IfEmpty))
            ShowErrorMessage();
    }
    else if (!IsValid())
    {
        if (flags & OnKillFocus_Beep_IfInvalid)
            Beep();
        if (flags & OnKillFocus_AdjustValue_IfInvalid)
            AdjustWithinRange();
        if ((flags & OnKillFocus_SetFocus_IfInvalid) && (flags & OnKillFocus_ShowMessage_IfInvalid))
            ShowErrorMessage();
    }
    else
        return;
    if (showFocus)
        m_pEdit->SetFocus();
}

double CAMSEdit::NumericBehavior::GetDouble() const { return ParseStandard(GetNumericText(Text(), true).str()); }

int CAMSEdit::NumericBehavior::GetInt() const
{
    std::u16string text = GetNumericText(Text(), true).str();
    text = text.substr(0, text.find(u'.'));
    return static_cast<int>(ParseStandard(text));
}

void CAMSEdit::NumericBehavior::SetInt(int value)
{
    CString text;
    text.Format(u"%d", value);
    m_pEdit->SetWindowText(text);
}

CString CAMSEdit::NumericBehavior::FormatDouble(double value, WCHAR decimal, bool trimTrailingZeros)
{
    constexpr int kSixDecimals = 6;
    char buffer[400] = {};
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, kSixDecimals);
    std::u16string text(buffer, result.ptr);
    if (trimTrailingZeros && text.find(u'.') != std::u16string::npos)
    {
        while (!text.empty() && text.back() == u'0')
            text.pop_back();
        if (!text.empty() && text.back() == u'.')
            text.pop_back();
    }
    std::replace(text.begin(), text.end(), u'.', decimal);
    return CString(text.c_str());
}

void CAMSEdit::NumericBehavior::SetDouble(double value, bool trimTrailingZeros)
{
    m_pEdit->SetWindowText(FormatDouble(value, m_cDecimalPoint, trimTrailingZeros));
}

bool CAMSEdit::NumericBehavior::IsValid() const
{
    const double value = GetDouble();
    return value >= m_dMin && value <= m_dMax;
}

bool CAMSEdit::NumericBehavior::IsMaxDouble(double value) const { return value == DBL_MAX || value == -DBL_MAX; }

void CAMSEdit::NumericBehavior::ShowErrorMessage() const
{
    const bool hasMin = !IsMaxDouble(m_dMin);
    const bool hasMax = !IsMaxDouble(m_dMax);
    const UINT id = hasMin && hasMax ? kBetweenText : hasMin ? kAtLeastText : hasMax ? kAtMostText : kNotValidText;
    WCHAR format[kLongestMessage] = {};
    LoadStringW(ControlsResources(), id, format, kLongestMessage);
    const CString minimum = FormatDouble(m_dMin, m_cDecimalPoint, true);
    const CString maximum = FormatDouble(m_dMax, m_cDecimalPoint, true);
    CString text;
    if (hasMin && hasMax)
        text.Format(format, minimum.GetString(), maximum.GetString());
    else if (hasMin)
        text.Format(format, minimum.GetString());
    else if (hasMax)
        text.Format(format, maximum.GetString());
    else
        text = format;
    ::MessageBoxW(m_pEdit->m_hWnd, text, nullptr, MB_ICONWARNING);
}

bool CAMSEdit::NumericBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    if (!m_pEdit->IsWindowEnabled())
        return true;
    const bool valid = IsValid();
    if (!valid && showErrorIfNotValid)
    {
        ShowErrorMessage();
        m_pEdit->SetFocus();
    }
    return valid;
}

void CAMSEdit::NumericBehavior::AdjustWithinRange()
{
    if (GetNumericText(Text()).IsEmpty())
        m_pEdit->SetWindowText(u"0");
    else
        Redraw();
    const double value = GetDouble();
    if (value < m_dMin)
        SetDouble(m_dMin, true);
    else if (value > m_dMax)
        SetDouble(m_dMax, true);
}

void CAMSNumericEdit::GetTextWithDot(CString& text) const
{
    std::u16string s = GetText().str();
    std::replace(s.begin(), s.end(), u',', u'.');
    text = s.c_str();
}

void CAMSNumericEdit::SetValueFromText(const CString& text)
{
    std::u16string s = text.str();
    std::replace(s.begin(), s.end(), u',', u'.');
    const std::size_t first = s.find_first_not_of(u" \t");
    SetDouble(first == std::u16string::npos ? 0.0 : ParseStandard(s.substr(first)), false);
}

// ---- currency ---------------------------------------------------------------------------------

CAMSCurrencyEdit::CAMSCurrencyEdit() : CAMSNumericEdit(9, 2)
{
    constexpr int kLongestSymbol = 9;
    enum CurrencyPosition
    {
        kSymbolBefore = 0,
        kSymbolAfter = 1,
        kSymbolBeforeSpaced = 2,
        kSymbolAfterSpaced = 3,
    };
    m_nDigitsInGroup = 3;
    m_strPrefix = u"$";
    m_uFlags |= PadWithZerosAfterDecimalWhenTextIsSet | OnKillFocus_RemoveExtraLeadingZeros |
                OnKillFocus_DontPadWithZerosIfEmpty | OnKillFocus_PadWithZerosAfterDecimal;
    if (const CString symbol = LocaleText(LOCALE_SCURRENCY); !symbol.IsEmpty())
        m_strPrefix = symbol.Left(kLongestSymbol);
    if (const CString grouping = LocaleText(LOCALE_SMONGROUPING); !grouping.IsEmpty())
        m_nDigitsInGroup = static_cast<int>(ParseStandard(grouping.str().substr(0, grouping.str().find(u';'))));
    if (const CString digits = LocaleText(LOCALE_ICURRDIGITS); !digits.IsEmpty())
        m_nMaxDecimalPlaces = static_cast<int>(ParseStandard(digits.str()));
    m_cDecimalPoint = LocaleCharacter(LOCALE_SMONDECIMALSEP, m_cDecimalPoint);
    m_cGroupSeparator = LocaleCharacter(LOCALE_SMONTHOUSANDSEP, m_cGroupSeparator);
    if (m_cGroupSeparator == m_cDecimalPoint)
        m_cGroupSeparator = m_cDecimalPoint == u',' ? u'.' : u',';
    if (const CString position = LocaleText(LOCALE_ICURRENCY); !position.IsEmpty())
        switch (static_cast<int>(ParseStandard(position.str())))
        {
        case kSymbolBefore: break;
        case kSymbolBeforeSpaced: m_strPrefix += u" "; break;
        case kSymbolAfter:
        case kSymbolAfterSpaced: m_strPrefix = u""; break;
        default: break;
        }
}
