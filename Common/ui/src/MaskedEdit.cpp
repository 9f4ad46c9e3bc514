#include "Common/ui/MaskedEdit.h"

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

namespace
{
constexpr UINT kTextColorSet = 0x1; // internal flag: the stored text colour is valid
constexpr int kBrightenDisabled = 100;
constexpr WCHAR kBackspace = 0x08;
constexpr int kLongestMessage = 512;

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool IsPrintable(WCHAR c) { return c >= u' ' && c != 0x7F; }
int IsDecimalDigit(WCHAR c) { return IsDigit(c) ? 1 : 0; }

// The first character of a regional setting, or the fallback.
WCHAR LocaleCharacter(LCTYPE type, WCHAR fallback)
{
    WCHAR text[16] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16) > 1 ? text[0] : fallback;
}

CString LocaleText(LCTYPE type)
{
    WCHAR text[32] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 32) > 0 ? CString(text) : CString();
}

// A number of the standard form ('.' and '-'); 0 when there is none.
double ParseStandard(const std::u16string& text)
{
    std::string ascii;
    for (char16_t c : text)
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    double value = 0;
    const char* first = ascii.c_str();
    if (*first == '+')
        ++first;
    std::from_chars(first, ascii.c_str() + ascii.size(), value);
    return value;
}
} // namespace

// ---- the selection saver ----------------------------------------------------------------------

CAMSEdit::SelectionSaver::SelectionSaver(CEdit* edit) : m_edit(edit) { Update(); }

CAMSEdit::SelectionSaver::SelectionSaver(CEdit* edit, int start, int end) : m_edit(edit), m_start(start), m_end(end)
{
}

CAMSEdit::SelectionSaver::~SelectionSaver() { Restore(); }

void CAMSEdit::SelectionSaver::Restore()
{
    if (m_edit && m_edit->m_hWnd)
        m_edit->SetSel(m_start, m_end);
}

void CAMSEdit::SelectionSaver::Update()
{
    if (m_edit && m_edit->m_hWnd)
        m_edit->GetSel(m_start, m_end);
}

void CAMSEdit::SelectionSaver::Set(int start, int end)
{
    m_start = start;
    m_end = end;
}

void CAMSEdit::SelectionSaver::MoveBy(int startDelta, int endDelta)
{
    m_start += startDelta;
    m_end += endDelta;
}

// ---- the window -------------------------------------------------------------------------------

CAMSEdit::CAMSEdit() = default;

CAMSEdit::~CAMSEdit()
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
}

void CAMSEdit::Redraw()
{
    if (!m_hWnd)
        return;
    const CString valid = GetValidText();
    if (valid.str() != GetText().str())
        SetWindowText(valid);
}

CString CAMSEdit::GetValidText() const { return GetText(); }

bool CAMSEdit::ShouldEnter(WCHAR) const { return true; }

void CAMSEdit::SetBackgroundColor(COLORREF color)
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = CreateSolidBrush(color);
    if (m_hWnd)
        Invalidate(TRUE);
}

COLORREF CAMSEdit::GetBackgroundColor()
{
    if (m_backgroundBrush)
    {
        LOGBRUSH brush{};
        ::GetObjectW(m_backgroundBrush, sizeof brush, &brush);
        return brush.lbColor;
    }
    COLORREF color = GetSysColor(COLOR_WINDOW);
    if (m_hWnd)
    {
        CClientDC dc(this);
        color = dc.GetBkColor();
    }
    m_backgroundBrush = CreateSolidBrush(color);
    return color;
}

void CAMSEdit::SetTextColor(COLORREF color)
{
    m_textColor = color;
    m_internalFlags |= kTextColorSet;
    if (m_hWnd)
        Invalidate(TRUE);
}

COLORREF CAMSEdit::GetTextColor()
{
    if (!(m_internalFlags & kTextColorSet))
    {
        m_textColor = GetSysColor(COLOR_WINDOWTEXT);
        if (m_hWnd)
        {
            CClientDC dc(this);
            m_textColor = dc.GetTextColor();
        }
        m_internalFlags |= kTextColorSet;
    }
    return m_textColor;
}

CString CAMSEdit::GetText() const
{
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    return text;
}

CString CAMSEdit::GetTrimmedText() const
{
    CString text = GetText();
    text.Trim();
    return text;
}

void CAMSEdit::SetText(LPCWSTR text) { SetWindowText(text); }

bool CAMSEdit::IsReadOnly() const { return m_hWnd && (GetStyle() & ES_READONLY); }

LRESULT CAMSEdit::CallDefault()
{
    return CVorEdit::DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CAMSEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CurrentMessage outer = m_current;
    m_current = CurrentMessage{message, wParam, lParam};
    Behavior* behavior = GetCurrentBehavior();
    const UINT routing = GetRouting();
    LRESULT result = 0;
    bool handled = true;
    switch (message)
    {
    case WM_CUT: result = OnCut(); break;
    case WM_CLEAR: result = OnClear(); break;
    case WM_PASTE:
        result = behavior && (routing & kRoutePaste) ? behavior->OnPaste(wParam, lParam) : PasteValid();
        break;
    case WM_SETTEXT: result = OnSetText(wParam, lParam); break;
    case WM_ENABLE:
        OnEnableMessage(static_cast<BOOL>(wParam));
        result = CVorEdit::WindowProc(message, wParam, lParam);
        break;
    case WM_CHAR:
        if (behavior && (routing & kRouteChar))
            behavior->OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        else
            handled = false;
        break;
    case WM_KEYDOWN:
        if (behavior && (routing & kRouteKeyDown))
            behavior->OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        else
            handled = false;
        break;
    case WM_KILLFOCUS:
        if (behavior && (routing & kRouteKillFocus))
            behavior->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        else
            handled = false;
        break;
    default: handled = false;
    }
    if (!handled)
        result = CVorEdit::WindowProc(message, wParam, lParam);
    m_current = outer;
    return result;
}

LRESULT CAMSEdit::OnCut()
{
    int start = 0, end = 0;
    GetSel(start, end);
    if (start != end)
    {
        SendMessage(WM_COPY);
        ReplaceSel(u"", TRUE);
    }
    return 0;
}

LRESULT CAMSEdit::OnClear()
{
    int start = 0, end = 0;
    GetSel(start, end);
    if (start != end)
        SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    return 0;
}

LRESULT CAMSEdit::PasteValid()
{
    SelectionSaver saver(this);
    CallDefault();
    const CString valid = GetValidText();
    if (valid.str() != GetText().str())
    {
        SetWindowText(valid);
        saver.Restore();
        SendMessage(EM_SCROLLCARET);
    }
    saver.Disable();
    return 0;
}

LRESULT CAMSEdit::OnSetText(WPARAM, LPARAM lParam)
{
    const LRESULT result = CallDefault();
    const std::u16string set = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
    const CString valid = GetValidText();
    if (valid.str() != set)
        SetWindowText(valid);
    return result;
}

void CAMSEdit::OnEnableMessage(BOOL enable)
{
    m_enabled = enable ? TRUE : FALSE;
    SendMessage(EM_SETREADONLY, enable ? FALSE : TRUE);
    Invalidate(TRUE);
}

BOOL CAMSEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if ((message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) &&
        (m_backgroundBrush || (m_internalFlags & kTextColorSet)))
    {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        const COLORREF text = GetTextColor();
        dc->SetTextColor(m_enabled ? text : AdjustColorBrightness(text, kBrightenDisabled));
        if (m_backgroundBrush)
            dc->SetBkColor(GetBackgroundColor());
        if (pResult)
            *pResult = reinterpret_cast<LRESULT>(m_backgroundBrush);
        return TRUE;
    }
    return CVorEdit::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- the behaviour base -----------------------------------------------------------------------

void CAMSEdit::Behavior::OnKeyDown(UINT, UINT, UINT) { CallDefault(); }

void CAMSEdit::Behavior::OnKillFocus(CWnd*) { CallDefault(); }

LRESULT CAMSEdit::Behavior::OnPaste(WPARAM, LPARAM) { return m_pEdit->PasteValid(); }

LRESULT CAMSEdit::Behavior::CallDefault() { return m_pEdit->CAMSEdit::CallDefault(); }

void CAMSEdit::Behavior::Redraw() { m_pEdit->Redraw(); }

bool CAMSEdit::Behavior::ShouldEnter(WCHAR c) const { return m_pEdit->ShouldEnter(c); }

bool CAMSEdit::Behavior::ModifyFlags(UINT add, UINT remove)
{
    const UINT flags = (m_uFlags & ~remove) | add;
    if (flags == m_uFlags)
        return false;
    m_uFlags = flags;
    Redraw();
    return true;
}

void CAMSEdit::Behavior::ReplaceRange(int start, int end, const CString& text)
{
    m_pEdit->SetSel(start, end);
    m_pEdit->SendMessage(EM_SCROLLCARET);
    m_pEdit->ReplaceSel(text, TRUE);
}

void CAMSEdit::Behavior::GetSel(int& start, int& end) const { m_pEdit->GetSel(start, end); }

void CAMSEdit::Behavior::Beep() { MessageBeep(MB_ICONWARNING); }

bool CAMSEdit::Behavior::CheckValidity(bool valid, bool showErrorIfNotValid, const std::function<void()>& showError)
{
    if (!m_pEdit->IsWindowEnabled())
        return true;
    if (!valid && showErrorIfNotValid)
    {
        showError();
        m_pEdit->SetFocus();
    }
    return valid;
}

void CAMSEdit::Behavior::ShowRangeMessage(const CString& what, const CString& minimum, const CString& maximum) const
{
    const CString text = CString(u"Please specify ") + what + u" between " + minimum + u" and " + maximum + u".";
    ::MessageBoxW(m_pEdit->m_hWnd, text, nullptr, MB_ICONWARNING);
}

bool CAMSEdit::Behavior::OnControlCharacter(WCHAR c, int selectionEnd, int length)
{
    if (IsPrintable(c))
        return false;
    if (c == kBackspace)
    {
        if (selectionEnd < length)
            m_pEdit->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
        else
            CallDefault();
    }
    else if (ShouldEnter(c))
        CallDefault();
    return true;
}

void CAMSEdit::Behavior::Overwrite(int at, int length, const CString& entered)
{
    m_pEdit->SetSel(at, at < length ? at + 1 : at);
    m_pEdit->SendMessage(EM_SCROLLCARET);
    m_pEdit->ReplaceSel(entered, TRUE);
}

void CAMSEdit::Behavior::DeleteAtEndOnly()
{
    int start = 0, end = 0;
    GetSel(start, end);
    const int length = Text().GetLength();
    if (end == length || (start == end && start == length - 1))
        CallDefault();
}

void CAMSEdit::Behavior::ApplyFocusLossFlags(bool valid, const std::function<void()>& adjustEmpty,
                                             const std::function<void()>& adjustInvalid,
                                             const std::function<void()>& showError)
{
    constexpr UINT kReportBits = 0xFF;
    const UINT flags = m_uFlags;
    if (!(flags & kReportBits))
        return;
    bool giveFocusBack = false;
    if (Text().IsEmpty())
    {
        if (flags & OnKillFocus_Beep_IfEmpty)
            Beep();
        if (flags & OnKillFocus_AdjustValue_IfEmpty)
            adjustEmpty();
        if ((flags & OnKillFocus_SetFocus_IfEmpty) && (flags & OnKillFocus_ShowMessage_IfEmpty))
            showError();
        giveFocusBack = flags & OnKillFocus_SetFocus_IfEmpty;
    }
    else if (!valid)
    {
        if (flags & OnKillFocus_Beep_IfInvalid)
            Beep();
        if (flags & OnKillFocus_AdjustValue_IfInvalid)
            adjustInvalid();
        if ((flags & OnKillFocus_SetFocus_IfInvalid) && (flags & OnKillFocus_ShowMessage_IfInvalid))
            showError();
        giveFocusBack = flags & OnKillFocus_SetFocus_IfInvalid;
    }
    if (giveFocusBack)
        m_pEdit->SetFocus();
}

// ---- alphanumeric -----------------------------------------------------------------------------

CAMSEdit::AlphanumericBehavior::AlphanumericBehavior(CAMSEdit* edit, int maxCharacters, const CString& characters,
                                                     bool charactersAreForbidden)
    : Behavior(edit), m_nMaxChars(maxCharacters), m_bCharsAreForbidden(charactersAreForbidden),
      m_strChars(characters)
{
}

void CAMSEdit::AlphanumericBehavior::SetMaxCharacters(int count)
{
    if (m_nMaxChars == count)
        return;
    m_nMaxChars = count;
    Redraw();
}

void CAMSEdit::AlphanumericBehavior::SetCharacters(const CString& characters, bool charactersAreForbidden)
{
    m_bCharsAreForbidden = charactersAreForbidden;
    if (m_strChars.str() == characters.str())
        return;
    m_strChars = characters;
    Redraw();
}

bool CAMSEdit::AlphanumericBehavior::IsAcceptable(WCHAR c) const
{
    if (m_strChars.IsEmpty())
        return true;
    const bool inSet = m_strChars.str().find(c) != std::u16string::npos;
    return m_bCharsAreForbidden ? !inSet : inSet;
}

CString CAMSEdit::AlphanumericBehavior::GetValidText() const
{
    std::u16string text = Text().str();
    if (m_nMaxChars > 0 && static_cast<int>(text.size()) > m_nMaxChars)
        text.resize(static_cast<std::size_t>(m_nMaxChars));
    std::u16string valid;
    for (char16_t c : text)
        if (IsAcceptable(c))
            valid += c;
    return CString(valid.c_str());
}

void CAMSEdit::AlphanumericBehavior::OnChar(UINT code, UINT, UINT)
{
    if (m_pEdit->IsReadOnly())
        return;
    const auto c = static_cast<WCHAR>(code);
    // Control characters (Backspace) are editing, not text: the set does
    // not apply to them.
    if (IsPrintable(c) && !IsAcceptable(c))
    {
        Beep();
        return;
    }
    const int length = Text().GetLength();
    if (m_nMaxChars > 0 && length >= m_nMaxChars && IsPrintable(c))
    {
        int start = 0, end = 0;
        GetSel(start, end);
        if (start < m_nMaxChars && ShouldEnter(c))
            ReplaceRange(start, start + 1, CString(std::u16string(1, c).c_str()));
        return;
    }
    if (ShouldEnter(c))
        CallDefault();
}

// ---- masked -----------------------------------------------------------------------------------

CAMSEdit::MaskedBehavior::MaskedBehavior(CAMSEdit* edit, const CString& mask) : Behavior(edit), m_strMask(mask)
{
    m_arraySymbols.Add(Symbol(u'#', IsDecimalDigit));
}

void CAMSEdit::MaskedBehavior::SetMask(const CString& mask)
{
    if (m_strMask.str() == mask.str())
        return;
    m_strMask = mask;
    Redraw();
}

CString CAMSEdit::MaskedBehavior::GetNumericText() const
{
    std::u16string digits;
    const CString text = Text();
    for (char16_t c : text.str())
        if (IsDigit(c))
            digits += c;
    return CString(digits.c_str());
}

bool CAMSEdit::MaskedBehavior::IsSymbolCharacter(WCHAR c) const
{
    for (INT_PTR i = 0; i < m_arraySymbols.GetSize(); ++i)
        if (m_arraySymbols[i].Get() == c)
            return true;
    return false;
}

const CAMSEdit::MaskedBehavior::Symbol* CAMSEdit::MaskedBehavior::SymbolAt(int position) const
{
    if (position < 0 || position >= m_strMask.GetLength())
        return nullptr;
    const WCHAR m = m_strMask[position];
    for (INT_PTR i = 0; i < m_arraySymbols.GetSize(); ++i)
        if (m_arraySymbols[i].Get() == m)
            return &m_arraySymbols[i];
    return nullptr;
}

CString CAMSEdit::MaskedBehavior::GetValidText() const
{
    const std::u16string text = Text().str();
    if (m_strMask.IsEmpty())
        return CString(text.c_str());
    const std::u16string& mask = m_strMask.str();
    std::u16string valid;
    for (std::size_t i = 0; i < text.size() && i < mask.size() && mask[i] != 0; ++i)
    {
        const WCHAR t = text[i];
        if (const Symbol* symbol = SymbolAt(static_cast<int>(i)); symbol && symbol->Validate(t))
            valid += symbol->Convert(t);
        else if (t == mask[i] && !IsSymbolCharacter(mask[i]))
            valid += t;
        else
            break;
    }
    return CString(valid.c_str());
}

void CAMSEdit::MaskedBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (m_pEdit->IsReadOnly())
        return;
    const auto c = static_cast<WCHAR>(code);
    if (m_strMask.IsEmpty())
    {
        if (ShouldEnter(c))
            CallDefault();
        return;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    const int length = Text().GetLength();
    const int maskLength = m_strMask.GetLength();
    // A character over the character at start; over the selection when it
    // reaches the end of the text.
    auto overwrite = [&](WCHAR entered) {
        if (end < length)
            m_pEdit->SetSel(start, start + 1);
        m_pEdit->SendMessage(EM_SCROLLCARET);
        m_pEdit->ReplaceSel(CString(std::u16string(1, entered).c_str()), TRUE);
    };

    if (c == kBackspace)
    {
        if (end < length)
            m_pEdit->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
        else
            CallDefault();
        return;
    }
    if (start >= maskLength)
        return;
    if (!IsPrintable(c))
    {
        if (ShouldEnter(c))
            CallDefault();
        return;
    }
    if (const Symbol* symbol = SymbolAt(start))
    {
        if (symbol->Validate(c) && ShouldEnter(c))
            overwrite(symbol->Convert(c));
        return;
    }
    const WCHAR literal = m_strMask[start];
    if (c == literal)
    {
        if (ShouldEnter(c))
            overwrite(c);
        return;
    }
    // A character for a later symbol: the literals up to it are entered
    // first, then the character at the symbol's place.
    for (INT_PTR i = 0; i < m_arraySymbols.GetSize(); ++i)
    {
        const Symbol& symbol = m_arraySymbols[i];
        if (!symbol.Validate(c))
            continue;
        int next = start + 1;
        while (next < maskLength && !IsSymbolCharacter(m_strMask[next]))
            ++next;
        if (next < maskLength && m_strMask[next] == symbol.Get())
        {
            ReplaceRange(start, next, m_strMask.Mid(start, next - start));
            OnChar(code, repeat, flags);
            return;
        }
    }
}

void CAMSEdit::MaskedBehavior::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_DELETE)
        DeleteAtEndOnly();
    else
        CallDefault();
}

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
    LoadStringW(AfxGetResourceHandle(), id, format, kLongestMessage);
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

// ---- date -------------------------------------------------------------------------------------

namespace
{
constexpr int kYearStart = 6;
constexpr int kFirstSeparator = 2;
constexpr int kSecondSeparator = 5;
constexpr int kYearDigits = 4;
constexpr int kFebruary = 2;

int TwoDigitValue(const std::u16string& text, std::size_t at)
{
    int value = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10 + (text[i] - u'0');
    return value;
}

// A date of the year, month and day as a number that orders as dates do.
long DateKey(int year, int month, int day) { return (static_cast<long>(year) * 100 + month) * 100 + day; }
long DateKey(const COleDateTime& d) { return DateKey(d.GetYear(), d.GetMonth(), d.GetDay()); }
} // namespace

CAMSEdit::DateBehavior::DateBehavior(CAMSEdit* edit)
    : Behavior(edit), m_dateMin(1900, 1, 1, 0, 0, 0), m_dateMax(9998, 12, 31, 23, 59, 59),
      m_cSep(LocaleCharacter(LOCALE_SDATE, u'/'))
{
    const CString shortDate = LocaleText(LOCALE_SSHORTDATE);
    for (char16_t c : shortDate.str())
    {
        const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        if (upper == u'M')
            break;
        if (upper == u'D')
        {
            m_uFlags |= DayBeforeMonth;
            break;
        }
    }
}

bool CAMSEdit::DateBehavior::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int CAMSEdit::DateBehavior::GetMaxDayOfMonth(int month, int year)
{
    switch (month)
    {
    case kFebruary: return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

int CAMSEdit::DateBehavior::ReadField(int start) const
{
    const CString text = Text();
    return text.GetLength() < start + 2 ? 0 : TwoDigitValue(text.str(), static_cast<std::size_t>(start));
}

int CAMSEdit::DateBehavior::GetMonth() const { return ReadField(MonthStart()); }
int CAMSEdit::DateBehavior::GetDay() const { return ReadField(DayStart()); }

int CAMSEdit::DateBehavior::GetYear() const
{
    // Only the date's own characters: a time may follow with the same separator.
    const std::u16string text = Text().str().substr(0, kDateLength);
    const std::size_t separator = text.rfind(m_cSep);
    if (separator == std::u16string::npos || separator == 0)
        return 0;
    int year = 0;
    for (std::size_t i = separator + 1; i < text.size() && i < separator + 1 + kYearDigits; ++i)
    {
        if (text[i] == u' ' && year == 0)
            continue;
        if (!IsDigit(text[i]))
            break;
        year = year * 10 + (text[i] - u'0');
    }
    return year;
}

COleDateTime CAMSEdit::DateBehavior::GetDate() const
{
    return COleDateTime(GetYear(), GetMonth(), GetDay(), 0, 0, 0);
}

CString CAMSEdit::DateBehavior::FormatDate(int year, int month, int day) const
{
    const bool dayFirst = IsDayBeforeMonth();
    CString text;
    text.Format(u"%02d%c%02d%c%4d", dayFirst ? day : month, static_cast<int>(m_cSep), dayFirst ? month : day,
                static_cast<int>(m_cSep), year);
    return text;
}

void CAMSEdit::DateBehavior::SetDate(int year, int month, int day)
{
    m_pEdit->SetWindowText(FormatDate(year, month, day));
}

void CAMSEdit::DateBehavior::SetDate(const COleDateTime& date)
{
    const bool valid = date.GetStatus() == COleDateTime::valid;
    SetDate(valid ? date.GetYear() : -1, valid ? date.GetMonth() : -1, valid ? date.GetDay() : -1);
}

void CAMSEdit::DateBehavior::SetToToday() { SetDate(COleDateTime::GetCurrentTime()); }

CTime CAMSEdit::DateBehavior::GetDateAsCTime() const { return CTime(GetYear(), GetMonth(), GetDay(), 0, 0, 0); }

void CAMSEdit::DateBehavior::SetDate(const CTime& date) { SetDate(date.GetYear(), date.GetMonth(), date.GetDay()); }

void CAMSEdit::DateBehavior::SetRange(const CTime& minimum, const CTime& maximum)
{
    SetRange(COleDateTime(minimum.GetYear(), minimum.GetMonth(), minimum.GetDay(), 0, 0, 0),
             COleDateTime(maximum.GetYear(), maximum.GetMonth(), maximum.GetDay(), 0, 0, 0));
}

void CAMSEdit::DateBehavior::GetRange(CTime* minimum, CTime* maximum) const
{
    if (minimum)
        *minimum = CTime(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay(), 0, 0, 0);
    if (maximum)
        *maximum = CTime(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay(), 0, 0, 0);
}

void CAMSEdit::DateBehavior::SetRange(const COleDateTime& minimum, const COleDateTime& maximum)
{
    m_dateMin = minimum;
    m_dateMax = maximum;
    Redraw();
}

void CAMSEdit::DateBehavior::GetRange(COleDateTime* minimum, COleDateTime* maximum) const
{
    if (minimum)
        *minimum = m_dateMin;
    if (maximum)
        *maximum = m_dateMax;
}

void CAMSEdit::DateBehavior::SetSeparator(WCHAR separator)
{
    if (m_cSep == separator)
        return;
    m_cSep = separator;
    Redraw();
}

void CAMSEdit::DateBehavior::ShowDayBeforeMonth(bool dayFirst)
{
    SetFlag(DayBeforeMonth, dayFirst);
}

// ---- limits -----------------------------------------------------------------------------------

int CAMSEdit::DateBehavior::ValidYear(int year) const
{
    if (year < m_dateMin.GetYear())
    {
        year = COleDateTime::GetCurrentTime().GetYear();
        if (year < m_dateMin.GetYear())
            year = m_dateMin.GetYear();
    }
    return std::min(year, m_dateMax.GetYear());
}

int CAMSEdit::DateBehavior::MinMonth(int year) const { return year == m_dateMin.GetYear() ? m_dateMin.GetMonth() : 1; }
int CAMSEdit::DateBehavior::MaxMonth(int year) const { return year == m_dateMax.GetYear() ? m_dateMax.GetMonth() : 12; }

int CAMSEdit::DateBehavior::MinDay(int year, int month) const
{
    return year == m_dateMin.GetYear() && month == m_dateMin.GetMonth() ? m_dateMin.GetDay() : 1;
}

int CAMSEdit::DateBehavior::MaxDay(int year, int month) const
{
    return year == m_dateMax.GetYear() && month == m_dateMax.GetMonth() ? m_dateMax.GetDay()
                                                                        : GetMaxDayOfMonth(month, year);
}

bool CAMSEdit::DateBehavior::IsWithin(int year, int month, int day) const
{
    if (month < 1 || month > 12 || day < 1 || day > GetMaxDayOfMonth(month, year))
        return false;
    const long key = DateKey(year, month, day);
    return key >= DateKey(m_dateMin) && key <= DateKey(m_dateMax);
}

int CAMSEdit::DateBehavior::GetValidMonth() const
{
    const int year = GetValidYear();
    return std::clamp(GetMonth(), MinMonth(year), MaxMonth(year));
}

int CAMSEdit::DateBehavior::GetValidDay() const
{
    const int year = GetValidYear();
    const int month = GetValidMonth();
    return std::clamp(GetDay(), MinDay(year, month), MaxDay(year, month));
}

bool CAMSEdit::DateBehavior::IsValidMonth(int month) const
{
    return IsWithin(GetValidYear(), month, GetValidDay());
}

bool CAMSEdit::DateBehavior::IsValidDay(int day) const { return IsWithin(GetValidYear(), GetValidMonth(), day); }

bool CAMSEdit::DateBehavior::IsWithinRange(const COleDateTime& date, bool) const
{
    return date.GetStatus() == COleDateTime::valid && IsWithin(date.GetYear(), date.GetMonth(), date.GetDay());
}

bool CAMSEdit::DateBehavior::IsValid() const { return IsWithin(GetYear(), GetMonth(), GetDay()); }

void CAMSEdit::DateBehavior::ShowErrorMessage() const
{
    ShowRangeMessage(u"a date", FormatDate(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay()),
                     FormatDate(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay()));
}

bool CAMSEdit::DateBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    return CheckValidity(IsValid(), showErrorIfNotValid, [this] { ShowErrorMessage(); });
}

// One field replaced in place, the selection kept.
void CAMSEdit::DateBehavior::SetDay(int day)
{
    SelectionSaver saver(m_pEdit);
    CString value;
    value.Format(u"%02d%c", day, static_cast<int>(m_cSep));
    const int start = DayStart();
    if (Text().GetLength() >= start + 2)
        m_pEdit->SetSel(start, start + 3);
    m_pEdit->ReplaceSel(value, TRUE);
}

void CAMSEdit::DateBehavior::SetMonth(int month)
{
    {
        SelectionSaver saver(m_pEdit);
        CString value;
        value.Format(u"%02d%c", month, static_cast<int>(m_cSep));
        const int start = MonthStart();
        if (Text().GetLength() >= start + 2)
            m_pEdit->SetSel(start, start + 3);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    AdjustDay();
}

void CAMSEdit::DateBehavior::SetYear(int year)
{
    {
        SelectionSaver saver(m_pEdit);
        CString value;
        value.Format(u"%4d", year);
        if (Text().GetLength() > kYearStart)
            m_pEdit->SetSel(kYearStart, kDateLength);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    AdjustMonthAndDay();
}

void CAMSEdit::DateBehavior::AdjustDay()
{
    const int day = GetDay();
    if (day && !IsValidDay(day))
        SetDay(MaxDay(GetValidYear(), GetValidMonth()));
}

void CAMSEdit::DateBehavior::AdjustMonthAndDay()
{
    const int month = GetMonth();
    if (month && !IsValidMonth(month))
    {
        SetMonth(MinMonth(GetValidYear()));
        return;
    }
    AdjustDay();
}

// ---- digit rules ------------------------------------------------------------------------------

WCHAR CAMSEdit::DateBehavior::MinFirstDigit(bool month) const
{
    const int year = GetValidYear();
    if (month)
        return year == m_dateMin.GetYear() ? static_cast<WCHAR>(u'0' + m_dateMin.GetMonth() / 10) : u'0';
    return year == m_dateMin.GetYear() && GetValidMonth() == m_dateMin.GetMonth()
               ? static_cast<WCHAR>(u'0' + m_dateMin.GetDay() / 10)
               : u'0';
}

WCHAR CAMSEdit::DateBehavior::MaxFirstDigit(bool month) const
{
    const int year = GetValidYear();
    if (month)
        return year == m_dateMax.GetYear() ? static_cast<WCHAR>(u'0' + m_dateMax.GetMonth() / 10) : u'1';
    return static_cast<WCHAR>(u'0' + MaxDay(year, GetValidMonth()) / 10);
}

bool CAMSEdit::DateBehavior::IsValidFirstDigit(bool month, WCHAR c) const
{
    return IsDigit(c) && c >= MinFirstDigit(month) && c <= MaxFirstDigit(month);
}

bool CAMSEdit::DateBehavior::IsValidSecondDigit(bool month, WCHAR first, WCHAR c) const
{
    if (!IsDigit(c) || !IsDigit(first))
        return false;
    const int year = GetValidYear();
    const int f = first - u'0';
    int low = f == 0 ? 1 : 0;
    int high = 9;
    if (month)
    {
        high = f == 0 ? 9 : 2;
        if (year == m_dateMax.GetYear() && f == m_dateMax.GetMonth() / 10)
            high = std::min(high, m_dateMax.GetMonth() % 10);
        if (year == m_dateMin.GetYear() && f == m_dateMin.GetMonth() / 10)
            low = std::max(low, m_dateMin.GetMonth() % 10);
    }
    else
    {
        const int monthValue = GetValidMonth();
        const int days = GetMaxDayOfMonth(monthValue, year);
        if (f == 2 && monthValue == kFebruary)
            high = IsLeapYear(year) ? 9 : 8;
        else if (f == 3)
            high = days % 10;
        if (year == m_dateMax.GetYear() && monthValue == m_dateMax.GetMonth() && f == m_dateMax.GetDay() / 10)
            high = std::min(high, m_dateMax.GetDay() % 10);
        if (year == m_dateMin.GetYear() && monthValue == m_dateMin.GetMonth() && f == m_dateMin.GetDay() / 10)
            low = std::max(low, m_dateMin.GetDay() % 10);
        if (f > days / 10)
            return false;
    }
    const int digit = c - u'0';
    return digit >= low && digit <= high;
}

CString CAMSEdit::DateBehavior::MinYearDigits() const
{
    CString text;
    text.Format(u"%4d", m_dateMin.GetYear());
    return text;
}

CString CAMSEdit::DateBehavior::MaxYearDigits() const
{
    CString text;
    text.Format(u"%4d", m_dateMax.GetYear());
    return text;
}

bool CAMSEdit::DateBehavior::IsValidYearDigit(WCHAR c, int place) const
{
    if (!IsDigit(c) || place < 0 || place >= kYearDigits)
        return false;
    const std::u16string text = Text().str();
    std::u16string before = text.size() > static_cast<std::size_t>(kYearStart)
                                ? text.substr(kYearStart, static_cast<std::size_t>(place))
                                : std::u16string();
    before.resize(static_cast<std::size_t>(place), u'0');
    const std::u16string minimum = MinYearDigits().str();
    const std::u16string maximum = MaxYearDigits().str();
    const WCHAR high = before >= maximum.substr(0, static_cast<std::size_t>(place)) ? maximum[static_cast<std::size_t>(place)] : u'9';
    const WCHAR low = before <= minimum.substr(0, static_cast<std::size_t>(place)) ? minimum[static_cast<std::size_t>(place)] : u'0';
    return c >= std::max<WCHAR>(low, u'0') && c <= high;
}

// ---- text, keys and focus ---------------------------------------------------------------------

CString CAMSEdit::DateBehavior::GetValidText() const
{
    const CString text = Text();
    if (text.IsEmpty())
        return text;
    int year = GetYear();
    int month = GetMonth();
    int day = GetDay();
    if (IsWithin(year, month, day))
        return FormatDate(year, month, day);
    if (year == 0 && month == 0 && day == 0)
    {
        const COleDateTime today = COleDateTime::GetCurrentTime();
        year = today.GetYear();
        month = today.GetMonth();
        day = today.GetDay();
    }
    year = ValidYear(year);
    month = std::clamp(month, MinMonth(year), MaxMonth(year));
    day = std::clamp(day, MinDay(year, month), MaxDay(year, month));
    if (!IsWithin(year, month, day))
    {
        month = MinMonth(year);
        if (!IsWithin(year, month, day))
            day = MaxDay(year, month);
    }
    return FormatDate(year, month, day);
}

void CAMSEdit::DateBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (m_pEdit->IsReadOnly())
        return;
    const auto c = static_cast<WCHAR>(code);
    int start = 0, end = 0;
    GetSel(start, end);
    const std::u16string text = Text().str();
    const int length = static_cast<int>(text.size());
    const auto one = [](WCHAR w) { return CString(std::u16string(1, w).c_str()); };
    const auto overwrite = [&](int at, const CString& entered) { Overwrite(at, length, entered); };

    if (OnControlCharacter(c, end, length))
        return;
    if (start >= kDateLength || !ShouldEnter(c))
        return;

    switch (start)
    {
    case 0:
    case 3:
    {
        const bool month = start == MonthStart();
        if (IsValidFirstDigit(month, c))
        {
            overwrite(start, one(c));
            if (start + 1 < length)
            {
                const int value = ReadField(start);
                if (month ? !IsValidMonth(value) : !IsValidDay(value))
                {
                    const WCHAR first = c;
                    WCHAR second = u'0';
                    while (second <= u'9' && !IsValidSecondDigit(month, first, second))
                        ++second;
                    m_pEdit->SetSel(start + 1, start + 2);
                    m_pEdit->ReplaceSel(one(second), TRUE);
                    m_pEdit->SetSel(start + 1, start + 2);
                }
            }
            if (month)
                AdjustDay();
        }
        else if (start == length && MinFirstDigit(month) == u'0' && IsValidSecondDigit(month, u'0', c))
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + c).c_str()), TRUE);
        return;
    }
    case 1:
    case 4:
    {
        const bool month = start - 1 == MonthStart();
        const WCHAR first = text[static_cast<std::size_t>(start - 1)];
        if (IsValidSecondDigit(month, first, c))
        {
            overwrite(start, one(c));
            if (month)
            {
                const int before = GetDay();
                AdjustDay();
                if (before && GetDay() != before)
                    m_pEdit->SetSel(DayStart(), DayStart() + 2);
            }
        }
        else if (c == m_cSep && start == length && MinFirstDigit(month) == u'0' &&
                 IsValidSecondDigit(month, u'0', first))
        {
            m_pEdit->SetSel(start - 1, start);
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + first + m_cSep).c_str()), TRUE);
        }
        return;
    }
    case kFirstSeparator:
    case kSecondSeparator:
    {
        if (c == m_cSep)
        {
            overwrite(start, one(c));
            return;
        }
        bool lands = false;
        if (start == kFirstSeparator)
        {
            const bool month = kFirstSeparator + 1 == MonthStart();
            lands = IsValidFirstDigit(month, c) ||
                    (start == length && MinFirstDigit(month) == u'0' && IsValidSecondDigit(month, u'0', c));
        }
        else
            lands = IsValidYearDigit(c, 0);
        if (lands)
        {
            overwrite(start, one(m_cSep));
            OnChar(code, repeat, flags);
        }
        return;
    }
    default:
    {
        const int place = start - kYearStart;
        if (!IsValidYearDigit(c, place))
            return;
        overwrite(start, one(c));
        const std::u16string now = Text().str();
        const int yearEnd = std::min(static_cast<int>(now.size()), kDateLength);
        for (int j = place + 1; kYearStart + j < yearEnd; ++j)
            if (!IsValidYearDigit(now[static_cast<std::size_t>(kYearStart + j)], j))
            {
                const CString minimum = MinYearDigits().Mid(j, yearEnd - kYearStart - j);
                m_pEdit->SetSel(kYearStart + j, yearEnd);
                m_pEdit->ReplaceSel(minimum, TRUE);
                m_pEdit->SetSel(kYearStart + j, yearEnd);
                break;
            }
        const int year = GetYear();
        if (year >= m_dateMin.GetYear() && year <= m_dateMax.GetYear())
        {
            SelectionSaver saver(m_pEdit);
            AdjustDay();
            AdjustMonthAndDay();
        }
        return;
    }
    }
}

void CAMSEdit::DateBehavior::OnKeyDown(UINT key, UINT, UINT)
{
    if (m_pEdit->IsReadOnly())
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    switch (key)
    {
    case VK_UP:
    case VK_DOWN:
    {
        const int step = key == VK_UP ? 1 : -1;
        const auto within = [&](int value, int low, int high) {
            return step > 0 ? value >= low && value < high : value > low && value <= high;
        };
        if (start >= kYearStart && start <= kDateLength)
        {
            const int year = GetYear();
            if (within(year, m_dateMin.GetYear(), m_dateMax.GetYear()))
                SetYear(year + step);
        }
        else if (start >= MonthStart() && start <= MonthStart() + 2)
        {
            const int month = GetMonth();
            const int year = GetValidYear();
            if (within(month, MinMonth(year), MaxMonth(year)))
                SetMonth(month + step);
        }
        else if (start >= DayStart() && start <= DayStart() + 2)
        {
            const int day = GetDay();
            const int year = GetValidYear();
            const int month = GetValidMonth();
            if (within(day, MinDay(year, month), MaxDay(year, month)))
                SetDay(day + step);
        }
        return;
    }
    case VK_DELETE: DeleteAtEndOnly(); return;
    default: CallDefault();
    }
}

void CAMSEdit::DateBehavior::OnKillFocus(CWnd*)
{
    CallDefault();
    // An empty text set to a space becomes today's date within the range.
    ApplyFocusLossFlags(
        IsValid(), [this] { m_pEdit->SetWindowText(u" "); }, [this] { Redraw(); }, [this] { ShowErrorMessage(); });
}

// ---- time -------------------------------------------------------------------------------------

namespace
{
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;
constexpr int kNoon = 12;
// The designators are read with room for two characters each.
constexpr int kDesignatorRoom = 3;

WCHAR UpperAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// The leading digits of a two-character field as a number, as _wtoi reads it.
int ReadNumber(const std::u16string& text, std::size_t at)
{
    int value = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10 + (text[i] - u'0');
    return value;
}

CString OneCharacter(WCHAR c) { return CString(std::u16string(1, c).c_str()); }
} // namespace

CAMSEdit::TimeBehavior::TimeBehavior(CAMSEdit* edit)
    : Behavior(edit), m_timeMin(1899, 12, 30, 0, 0, 0), m_timeMax(1899, 12, 30, kLastHour, kLastMinute, kLastMinute),
      m_cSep(LocaleCharacter(LOCALE_STIME, u':')), m_strAM(u"AM"), m_strPM(u"PM")
{
    WCHAR am[kDesignatorRoom] = {};
    WCHAR pm[kDesignatorRoom] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, am, kDesignatorRoom) > 1 &&
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, pm, kDesignatorRoom) > 1 &&
        std::u16string(am).size() == std::u16string(pm).size())
    {
        m_strAM = am;
        m_strPM = pm;
    }
    m_nAMPMLength = m_strAM.GetLength();
    WCHAR form[4] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, form, 4) > 1 && form[0] == u'1')
        m_uFlags |= TwentyFourHourFormat;
}

int CAMSEdit::TimeBehavior::SecondsOfDay(const COleDateTime& t)
{
    return t.GetHour() * kSecondsPerHour + t.GetMinute() * kSecondsPerMinute + t.GetSecond();
}

int CAMSEdit::TimeBehavior::ConvertTo24Hour(int hour, bool am)
{
    if (!am && hour >= 1 && hour < kNoon)
        return hour + kNoon;
    if (am && hour == kNoon)
        return 0;
    return hour;
}

CString CAMSEdit::TimeBehavior::FormatTime(int hour, int minute, int second, const CString& ampm) const
{
    CString designator = ampm;
    if (Is24HourFormat())
    {
        if (IsValidAMPM(designator))
            hour = ConvertTo24Hour(hour, designator == m_strAM);
    }
    else if (!IsValidAMPM(designator))
    {
        designator = hour > kNoon - 1 ? m_strPM : m_strAM;
        if (hour > kNoon - 1)
            hour -= kNoon;
        if (hour == 0)
            hour = kNoon;
    }
    const int sep = static_cast<int>(m_cSep);
    CString text;
    if (IsShowingSeconds())
    {
        if (Is24HourFormat())
            text.Format(u"%02d%c%02d%c%02d", hour, sep, minute, sep, second);
        else
            text.Format(u"%02d%c%02d%c%02d %s", hour, sep, minute, sep, second, designator.GetString());
    }
    else if (Is24HourFormat())
        text.Format(u"%02d%c%02d", hour, sep, minute);
    else
        text.Format(u"%02d%c%02d %s", hour, sep, minute, designator.GetString());
    return text;
}

int CAMSEdit::TimeBehavior::GetHourFromText() const
{
    const std::u16string text = Text().str();
    const auto h = static_cast<std::size_t>(m_nHourStart);
    return text.size() < h + 2 ? -1 : ReadNumber(text, h);
}

int CAMSEdit::TimeBehavior::GetMinuteFromText() const
{
    const std::u16string text = Text().str();
    const auto h = static_cast<std::size_t>(m_nHourStart);
    return text.size() < h + 5 ? -1 : ReadNumber(text, h + 3);
}

int CAMSEdit::TimeBehavior::GetSecondFromText() const
{
    const std::u16string text = Text().str();
    const auto at = static_cast<std::size_t>(m_nHourStart) + 6;
    if (text.size() < at + 2 || !IsDigit(text[at]) || !IsDigit(text[at + 1]))
        return -1;
    return ReadNumber(text, at);
}

int CAMSEdit::TimeBehavior::GetHour(bool range24) const
{
    const int hour = GetHourFromText();
    if (Is24HourFormat() || range24)
        return std::clamp(hour, 0, kLastHour);
    return std::clamp(hour, 1, kNoon);
}

int CAMSEdit::TimeBehavior::GetMinute() const { return std::clamp(GetMinuteFromText(), 0, kLastMinute); }

int CAMSEdit::TimeBehavior::GetSecond() const { return std::clamp(GetSecondFromText(), 0, kLastMinute); }

CString CAMSEdit::TimeBehavior::GetAMPMText() const
{
    const std::u16string text = Text().str();
    std::size_t at = text.find(u' ' + m_strAM.str());
    if (at == std::u16string::npos)
        at = text.find(u' ' + m_strPM.str());
    return at == std::u16string::npos ? CString() : CString(text.substr(at + 1).c_str());
}

CString CAMSEdit::TimeBehavior::GetValidAMPM() const
{
    const CString designator = GetAMPMText();
    return IsValidAMPM(designator) ? designator : m_strAM;
}

COleDateTime CAMSEdit::TimeBehavior::GetTime() const
{
    int hour = GetHour(true);
    if (!Is24HourFormat())
        hour = ConvertTo24Hour(hour, IsAM());
    return COleDateTime(1899, 12, 30, hour, GetMinute(), GetSecond());
}

void CAMSEdit::TimeBehavior::SetTime(int hour, int minute, int second)
{
    m_pEdit->SetWindowText(FormatTime(hour, minute, second));
}

void CAMSEdit::TimeBehavior::SetTime(const COleDateTime& time)
{
    SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
}

void CAMSEdit::TimeBehavior::SetToNow() { SetTime(COleDateTime::GetCurrentTime()); }

CTime CAMSEdit::TimeBehavior::GetTimeAsCTime() const
{
    const COleDateTime time = GetTime();
    return CTime(1970, 1, 1, time.GetHour(), time.GetMinute(), time.GetSecond());
}

void CAMSEdit::TimeBehavior::SetTime(const CTime& time) { SetTime(time.GetHour(), time.GetMinute(), time.GetSecond()); }

void CAMSEdit::TimeBehavior::SetHour(int hour)
{
    bool noted = false;
    bool am = true;
    {
        SelectionSaver saver(m_pEdit);
        if (!Is24HourFormat() && hour > kNoon)
        {
            hour -= kNoon;
            noted = true;
            am = false;
        }
        CString value;
        value.Format(u"%02d%c", hour, static_cast<int>(m_cSep));
        if (GetHourFromText() >= 0)
            m_pEdit->SetSel(m_nHourStart, m_nHourStart + 3);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    if (noted && IsValidAMPM(GetAMPMText()))
        SetAMPM(am);
}

void CAMSEdit::TimeBehavior::SetMinute(int minute)
{
    {
        SelectionSaver saver(m_pEdit);
        CString value;
        if (IsShowingSeconds())
            value.Format(u"%02d%c", minute, static_cast<int>(m_cSep));
        else
            value.Format(u"%02d", minute);
        if (GetMinuteFromText() >= 0)
            m_pEdit->SetSel(m_nHourStart + 3, m_nHourStart + (IsShowingSeconds() ? 6 : 5));
        m_pEdit->ReplaceSel(value, TRUE);
    }
    if (!IsShowingSeconds())
        AdjustAMPM();
}

void CAMSEdit::TimeBehavior::SetSecond(int second)
{
    if (!IsShowingSeconds())
        return;
    {
        SelectionSaver saver(m_pEdit);
        CString value;
        value.Format(u"%02d", second);
        if (GetSecondFromText() >= 0)
            m_pEdit->SetSel(m_nHourStart + 6, m_nHourStart + 8);
        m_pEdit->ReplaceSel(value, TRUE);
    }
    AdjustAMPM();
}

void CAMSEdit::TimeBehavior::SetAMPM(bool am)
{
    if (Is24HourFormat())
        return;
    SelectionSaver saver(m_pEdit);
    m_pEdit->SetSel(AMPMStart() - 1, Text().GetLength());
    m_pEdit->ReplaceSel(CString(u" ") + (am ? m_strAM : m_strPM), TRUE);
}

void CAMSEdit::TimeBehavior::AdjustAMPM()
{
    if (!Is24HourFormat() && !IsValidAMPM(GetAMPMText()))
        SetAMPM(true);
}

void CAMSEdit::TimeBehavior::SetRange(const COleDateTime& minimum, const COleDateTime& maximum)
{
    m_timeMin = COleDateTime(1899, 12, 30, minimum.GetHour(), minimum.GetMinute(), minimum.GetSecond());
    m_timeMax = COleDateTime(1899, 12, 30, maximum.GetHour(), maximum.GetMinute(), maximum.GetSecond());
    Redraw();
}

void CAMSEdit::TimeBehavior::GetRange(COleDateTime* minimum, COleDateTime* maximum) const
{
    const auto withTime = [](COleDateTime* value, const COleDateTime& limit) {
        if (value)
            value->SetDateTime(value->GetYear(), value->GetMonth(), value->GetDay(), limit.GetHour(),
                               limit.GetMinute(), limit.GetSecond());
    };
    withTime(minimum, m_timeMin);
    withTime(maximum, m_timeMax);
}

void CAMSEdit::TimeBehavior::SetRange(const CTime& minimum, const CTime& maximum)
{
    SetRange(COleDateTime(1899, 12, 30, minimum.GetHour(), minimum.GetMinute(), minimum.GetSecond()),
             COleDateTime(1899, 12, 30, maximum.GetHour(), maximum.GetMinute(), maximum.GetSecond()));
}

void CAMSEdit::TimeBehavior::GetRange(CTime* minimum, CTime* maximum) const
{
    const auto withTime = [](CTime* value, const COleDateTime& limit) {
        if (value)
            *value = CTime(value->GetYear(), value->GetMonth(), value->GetDay(), limit.GetHour(), limit.GetMinute(),
                           limit.GetSecond());
    };
    withTime(minimum, m_timeMin);
    withTime(maximum, m_timeMax);
}

void CAMSEdit::TimeBehavior::SetSeparator(WCHAR separator)
{
    if (m_cSep == separator)
        return;
    m_cSep = separator;
    Redraw();
}

void CAMSEdit::TimeBehavior::Set24HourFormat(bool set)
{
    SetFlag(TwentyFourHourFormat, set);
}

void CAMSEdit::TimeBehavior::ShowSeconds(bool show)
{
    SetFlag(WithSeconds, show);
}

void CAMSEdit::TimeBehavior::SetAMPMSymbols(const CString& am, const CString& pm)
{
    m_strAM = am.IsEmpty() ? CString(u"AM") : am;
    m_strPM = pm.IsEmpty() ? CString(u"PM") : pm;
    m_nAMPMLength = m_strAM.GetLength();
    Redraw();
}

void CAMSEdit::TimeBehavior::GetAMPMSymbols(CString* am, CString* pm) const
{
    if (am)
        *am = m_strAM;
    if (pm)
        *pm = m_strPM;
}

bool CAMSEdit::TimeBehavior::IsValid(bool checkRangeAlso) const
{
    int hour = GetHourFromText();
    const int minute = GetMinuteFromText();
    if (hour < 0 || minute < 0)
        return false;
    int second = GetSecondFromText();
    if (IsShowingSeconds() != (second >= 0))
        return false;
    if (!Is24HourFormat())
    {
        const CString designator = GetAMPMText();
        if (!IsValidAMPM(designator))
            return false;
        hour = ConvertTo24Hour(hour, designator == m_strAM);
    }
    else if (Text().GetLength() > m_nHourStart + (IsShowingSeconds() ? 8 : 5))
        return false; // nothing may follow a 24-hour time
    if (!IsShowingSeconds())
        second = m_timeMin.GetSecond();
    if (hour > kLastHour || minute > kLastMinute || second > kLastMinute)
        return false;
    return !checkRangeAlso || TimeBehavior::IsWithinRange(COleDateTime(1899, 12, 30, hour, minute, second));
}

bool CAMSEdit::TimeBehavior::IsWithinRange(const COleDateTime& time, bool) const
{
    if (time.GetStatus() != COleDateTime::valid)
        return false;
    const int at = SecondsOfDay(time);
    return SecondsOfDay(m_timeMin) <= at && at <= SecondsOfDay(m_timeMax);
}

void CAMSEdit::TimeBehavior::ShowErrorMessage() const
{
    ShowRangeMessage(u"a time", FormatTime(m_timeMin.GetHour(), m_timeMin.GetMinute(), m_timeMin.GetSecond()),
                     FormatTime(m_timeMax.GetHour(), m_timeMax.GetMinute(), m_timeMax.GetSecond()));
}

bool CAMSEdit::TimeBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    return CheckValidity(IsValid(), showErrorIfNotValid, [this] { ShowErrorMessage(); });
}

void CAMSEdit::TimeBehavior::AdjustWithinRange()
{
    if (IsValid(true))
        return;
    if (Text().IsEmpty())
        m_pEdit->SetWindowText(u" ");
    else
        Redraw();
    const int at = SecondsOfDay(GetTime());
    if (at < SecondsOfDay(m_timeMin))
        SetTime(m_timeMin);
    else if (at > SecondsOfDay(m_timeMax))
        SetTime(m_timeMax);
}

CString CAMSEdit::TimeBehavior::GetValidText() const
{
    const CString text = Text();
    if (text.IsEmpty())
        return text;
    if (IsValid(false))
        return FormatTime(GetHourFromText(), GetMinuteFromText(), IsShowingSeconds() ? GetSecondFromText() : 0,
                          GetAMPMText());
    int hour = GetHourFromText();
    int minute = GetMinuteFromText();
    int second = GetSecondFromText();
    if (hour < 0 && minute < 0 && second < 0)
    {
        const COleDateTime now = COleDateTime::GetCurrentTime();
        return FormatTime(now.GetHour(), now.GetMinute(), now.GetSecond());
    }
    hour = std::clamp(hour, 0, kLastHour);
    minute = std::clamp(minute, 0, kLastMinute);
    second = std::clamp(second, 0, kLastMinute);
    return FormatTime(hour, minute, second, GetAMPMText());
}

bool CAMSEdit::TimeBehavior::IsValidHourDigit(WCHAR c, int place, WCHAR first) const
{
    if (!IsDigit(c))
        return false;
    const bool twelve = !Is24HourFormat();
    if (place == 0)
        return c <= (twelve ? u'1' : u'2');
    if (first == u'2' && !twelve)
        return c <= u'3';
    if (first == u'1' && twelve)
        return c <= u'2';
    if (first == u'0' && twelve)
        return c >= u'1';
    return true;
}

void CAMSEdit::TimeBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (m_pEdit->IsReadOnly())
        return;
    const auto c = static_cast<WCHAR>(code);
    int start = 0, end = 0;
    GetSel(start, end);
    const std::u16string text = Text().str();
    const int length = static_cast<int>(text.size());
    const int h = m_nHourStart;
    const bool seconds = IsShowingSeconds();
    const bool twelve = !Is24HourFormat();
    const auto overwrite = [&](int at, const CString& entered) { Overwrite(at, length, entered); };
    // Overwrites, or inserts before a space (the designator's).
    const auto enter = [&](int at, const CString& entered) {
        if (at < length && text[static_cast<std::size_t>(at)] == u' ')
        {
            m_pEdit->SetSel(at, at);
            m_pEdit->ReplaceSel(entered, TRUE);
        }
        else
            overwrite(at, entered);
    };
    const auto isMinuteTens = [](WCHAR w) { return w >= u'0' && w <= u'5'; };

    if (OnControlCharacter(c, end, length))
        return;
    if (!ShouldEnter(c))
        return;

    bool entered = true;
    switch (start - h)
    {
    case 0:
        if (IsValidHourDigit(c, 0))
        {
            overwrite(start, OneCharacter(c));
            if (start + 1 < length)
            {
                const int hour = GetHourFromText();
                if (twelve ? hour < 1 || hour > kNoon : hour > kLastHour)
                {
                    const WCHAR lowest = twelve && c == u'0' ? u'1' : u'0';
                    m_pEdit->SetSel(start + 1, start + 2);
                    m_pEdit->ReplaceSel(OneCharacter(lowest), TRUE);
                    m_pEdit->SetSel(start + 1, start + 2);
                }
            }
        }
        else if (start == length && IsValidHourDigit(c, 1, u'0'))
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + c).c_str()), TRUE);
        else
            entered = false;
        break;
    case 1:
    {
        const WCHAR first = text[static_cast<std::size_t>(start - 1)];
        if (IsValidHourDigit(c, 1, first))
            overwrite(start, OneCharacter(c));
        else if (c == m_cSep && start == length && IsValidHourDigit(first, 1, u'0'))
        {
            m_pEdit->SetSel(start - 1, start);
            m_pEdit->ReplaceSel(CString((std::u16string(u"0") + first + m_cSep).c_str()), TRUE);
        }
        else
            entered = false;
        break;
    }
    case 2:
        if (c == m_cSep)
            overwrite(start, OneCharacter(c));
        else if (isMinuteTens(c))
        {
            overwrite(start, OneCharacter(m_cSep));
            OnChar(code, repeat, flags);
        }
        else
            entered = false;
        break;
    case 3:
        if (isMinuteTens(c))
            overwrite(start, OneCharacter(c));
        else
            entered = false;
        break;
    case 4:
        if (IsDigit(c))
        {
            overwrite(start, OneCharacter(c));
            if (!seconds)
                AdjustAMPM();
        }
        else
            entered = false;
        break;
    case 5:
        if (seconds && c == m_cSep)
            enter(start, OneCharacter(c));
        else if (seconds && isMinuteTens(c))
        {
            enter(start, OneCharacter(m_cSep));
            OnChar(code, repeat, flags);
        }
        else if (!seconds && twelve && c == u' ')
        {
            overwrite(start, OneCharacter(c));
            AdjustAMPM();
        }
        else
            entered = false;
        break;
    case 6:
        if (seconds && isMinuteTens(c))
            enter(start, OneCharacter(c));
        else
            entered = false;
        break;
    case 7:
        if (seconds && IsDigit(c))
        {
            enter(start, OneCharacter(c));
            AdjustAMPM();
        }
        else
            entered = false;
        break;
    case 8:
        if (seconds && twelve && c == u' ')
        {
            overwrite(start, OneCharacter(c));
            AdjustAMPM();
        }
        else
            entered = false;
        break;
    default: entered = false;
    }
    if (!entered)
        OnAMPMChar(c, start, end);
}

void CAMSEdit::TimeBehavior::OnAMPMChar(WCHAR c, int start, int end)
{
    if (Is24HourFormat() || !IsPrintable(c))
        return;
    const std::u16string text = Text().str();
    const int length = static_cast<int>(text.size());
    const int ampmStart = AMPMStart();
    if (length < ampmStart)
        return; // no designator in the text
    const WCHAR upper = UpperAscii(c);
    if (upper == u'A' || upper == u'P')
    {
        SetAMPM(upper == u'A');
        if (UpperAscii(m_strAM[0]) == u'A' && UpperAscii(m_strPM[0]) == u'P')
        {
            if (start == ampmStart)
                m_pEdit->SetSel(start + 1, start + 1);
            else if (start == ampmStart - 1)
                m_pEdit->SetSel(start + 2, start + 2);
        }
        return;
    }
    // Completing a designator of which only the start is there.
    const int place = start - ampmStart;
    const int typedLength = length - ampmStart;
    if (place >= 1 && end == length && typedLength < m_nAMPMLength)
    {
        const WCHAR first = UpperAscii(text[static_cast<std::size_t>(ampmStart)]);
        for (const CString* designator : {&m_strAM, &m_strPM})
            if (UpperAscii((*designator)[0]) == first && place < designator->GetLength() &&
                UpperAscii((*designator)[place]) == upper)
            {
                SetAMPM(designator == &m_strAM);
                OnAMPMChar(c, start, start);
                return;
            }
    }
    if (start == end && start >= ampmStart && start < length && UpperAscii(text[static_cast<std::size_t>(start)]) == upper)
        m_pEdit->SetSel(start + 1, start + 1);
}

void CAMSEdit::TimeBehavior::OnKeyDown(UINT key, UINT, UINT)
{
    if (m_pEdit->IsReadOnly())
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    const int h = m_nHourStart;
    switch (key)
    {
    case VK_UP:
    case VK_DOWN:
    {
        const bool up = key == VK_UP;
        if (start >= h && start <= h + 2)
        {
            if (GetHourFromText() < 0)
                return;
            const int hour = GetHour();
            const CString designator = GetAMPMText();
            if (!Is24HourFormat() && IsValidAMPM(designator))
            {
                const bool am = designator == m_strAM;
                if (up && hour == kNoon - 1)
                {
                    if (am)
                    {
                        SetHour(kNoon);
                        SetAMPM(false);
                    }
                }
                else if (!up && hour == kNoon)
                {
                    if (!am)
                    {
                        SetHour(kNoon - 1);
                        SetAMPM(true);
                    }
                }
                else if (up && hour == kNoon)
                    SetHour(1);
                else if (!up && hour == 1)
                    SetHour(kNoon);
                else
                    SetHour(hour + (up ? 1 : -1));
            }
            else
            {
                const int low = Is24HourFormat() ? 0 : 1;
                const int high = Is24HourFormat() ? kLastHour : kNoon;
                if (up ? hour < high : hour > low)
                    SetHour(hour + (up ? 1 : -1));
            }
        }
        else if (start >= h + 3 && start <= h + 5)
        {
            const int minute = GetMinute();
            if (GetMinuteFromText() >= 0 && (up ? minute < kLastMinute : minute > 0))
                SetMinute(minute + (up ? 1 : -1));
        }
        else if (IsShowingSeconds() && start >= h + 6 && start <= h + 8)
        {
            const int second = GetSecond();
            if (GetSecondFromText() >= 0 && (up ? second < kLastMinute : second > 0))
                SetSecond(second + (up ? 1 : -1));
        }
        else if (!Is24HourFormat() && start >= AMPMStart())
        {
            const CString designator = GetAMPMText();
            SetAMPM(IsValidAMPM(designator) ? designator != m_strAM : true);
        }
        return;
    }
    case VK_DELETE: DeleteAtEndOnly(); return;
    default: CallDefault();
    }
}

void CAMSEdit::TimeBehavior::OnKillFocus(CWnd*)
{
    CallDefault();
    ApplyFocusLossFlags(
        IsValid(), [this] { AdjustWithinRange(); }, [this] { AdjustWithinRange(); }, [this] { ShowErrorMessage(); });
}

// ---- date and time ----------------------------------------------------------------------------

namespace
{
constexpr int kDateTimeSpace = 10;

// A date and time of day as a number that orders as they do.
long long DateTimeKey(int year, int month, int day, int secondsOfDay)
{
    return static_cast<long long>(DateKey(year, month, day)) * 100000 + secondsOfDay;
}
} // namespace

CAMSEdit::DateTimeBehavior::DateTimeBehavior(CAMSEdit* edit)
    : Behavior(edit), DateBehavior(edit), TimeBehavior(edit)
{
    m_nHourStart = kTimeStart;
}

bool CAMSEdit::DateTimeBehavior::ModifyFlags(UINT add, UINT remove)
{
    const UINT flags = (m_uFlags & ~remove) | add;
    m_nHourStart = (flags & TimeOnly) ? 0 : kTimeStart;
    return Behavior::ModifyFlags(add, remove);
}

CString CAMSEdit::DateTimeBehavior::FormatDateTime(const COleDateTime& when) const
{
    return FormatDate(when.GetYear(), when.GetMonth(), when.GetDay()) + u" " +
           FormatTime(when.GetHour(), when.GetMinute(), when.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (IsDateOnly())
        SetDate(year, month, day);
    else if (IsTimeOnly())
        SetTime(hour, minute, second);
    else
        m_pEdit->SetWindowText(FormatDate(year, month, day) + u" " + FormatTime(hour, minute, second));
}

void CAMSEdit::DateTimeBehavior::SetDateTime(const COleDateTime& when)
{
    SetDateTime(when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetDateTime(const CTime& when)
{
    SetDateTime(when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetToNow() { SetDateTime(COleDateTime::GetCurrentTime()); }

CTime CAMSEdit::DateTimeBehavior::GetDateTimeAsCTime() const
{
    if (IsDateOnly())
        return GetDateAsCTime();
    if (IsTimeOnly())
        return GetTimeAsCTime();
    const COleDateTime time = GetTime();
    return CTime(GetYear(), GetMonth(), GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetRange(const CTime& minimum, const CTime& maximum)
{
    SetRange(COleDateTime(minimum.GetYear(), minimum.GetMonth(), minimum.GetDay(), minimum.GetHour(),
                          minimum.GetMinute(), minimum.GetSecond()),
             COleDateTime(maximum.GetYear(), maximum.GetMonth(), maximum.GetDay(), maximum.GetHour(),
                          maximum.GetMinute(), maximum.GetSecond()));
}

void CAMSEdit::DateTimeBehavior::GetRange(CTime* minimum, CTime* maximum) const
{
    COleDateTime low, high;
    GetRange(minimum ? &low : nullptr, maximum ? &high : nullptr);
    if (minimum)
        *minimum = CTime(low.GetYear(), low.GetMonth(), low.GetDay(), low.GetHour(), low.GetMinute(), low.GetSecond());
    if (maximum)
        *maximum =
            CTime(high.GetYear(), high.GetMonth(), high.GetDay(), high.GetHour(), high.GetMinute(), high.GetSecond());
}

COleDateTime CAMSEdit::DateTimeBehavior::GetDateTime() const
{
    if (IsDateOnly())
        return GetDate();
    if (IsTimeOnly())
        return GetTime();
    const COleDateTime time = GetTime();
    return COleDateTime(GetYear(), GetMonth(), GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetRange(const COleDateTime& minimum, const COleDateTime& maximum)
{
    m_dateMin = minimum;
    m_dateMax = maximum;
    m_timeMin = COleDateTime(1899, 12, 30, minimum.GetHour(), minimum.GetMinute(), minimum.GetSecond());
    m_timeMax = COleDateTime(1899, 12, 30, maximum.GetHour(), maximum.GetMinute(), maximum.GetSecond());
    Redraw();
}

void CAMSEdit::DateTimeBehavior::GetRange(COleDateTime* minimum, COleDateTime* maximum) const
{
    if (minimum)
        *minimum = COleDateTime(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay(), m_timeMin.GetHour(),
                                m_timeMin.GetMinute(), m_timeMin.GetSecond());
    if (maximum)
        *maximum = COleDateTime(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay(), m_timeMax.GetHour(),
                                m_timeMax.GetMinute(), m_timeMax.GetSecond());
}

void CAMSEdit::DateTimeBehavior::SetSeparator(WCHAR separator, bool dateSeparator)
{
    if (dateSeparator)
        DateBehavior::SetSeparator(separator);
    else
        TimeBehavior::SetSeparator(separator);
}

WCHAR CAMSEdit::DateTimeBehavior::GetSeparator(bool dateSeparator) const
{
    return dateSeparator ? DateBehavior::GetSeparator() : TimeBehavior::GetSeparator();
}

bool CAMSEdit::DateTimeBehavior::IsWithinRange(const COleDateTime& when, bool dateOnly) const
{
    if (IsDateOnly())
        return DateBehavior::IsWithinRange(when, dateOnly);
    if (IsTimeOnly())
        return TimeBehavior::IsWithinRange(when, dateOnly);
    if (when.GetStatus() != COleDateTime::valid || !DateBehavior::IsWithinRange(when))
        return false;
    const long long at = DateTimeKey(when.GetYear(), when.GetMonth(), when.GetDay(), SecondsOfDay(when));
    return DateTimeKey(m_dateMin.GetYear(), m_dateMin.GetMonth(), m_dateMin.GetDay(), SecondsOfDay(m_timeMin)) <= at &&
           at <= DateTimeKey(m_dateMax.GetYear(), m_dateMax.GetMonth(), m_dateMax.GetDay(), SecondsOfDay(m_timeMax));
}

bool CAMSEdit::DateTimeBehavior::IsValid() const
{
    if (IsDateOnly())
        return DateBehavior::IsValid();
    if (IsTimeOnly())
        return TimeBehavior::IsValid(true);
    if (!DateBehavior::IsValid() || !TimeBehavior::IsValid(false))
        return false;
    return IsWithinRange(GetDateTime());
}

void CAMSEdit::DateTimeBehavior::ShowErrorMessage() const
{
    if (IsDateOnly())
    {
        DateBehavior::ShowErrorMessage();
        return;
    }
    if (IsTimeOnly())
    {
        TimeBehavior::ShowErrorMessage();
        return;
    }
    COleDateTime minimum, maximum;
    GetRange(&minimum, &maximum);
    ShowRangeMessage(u"a date and time", FormatDateTime(minimum), FormatDateTime(maximum));
}

bool CAMSEdit::DateTimeBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    return DateBehavior::CheckIfValid(showErrorIfNotValid);
}

CString CAMSEdit::DateTimeBehavior::GetValidText() const
{
    if (IsDateOnly())
        return DateBehavior::GetValidText();
    if (IsTimeOnly())
        return TimeBehavior::GetValidText();
    const CString date = DateBehavior::GetValidText();
    const CString time = TimeBehavior::GetValidText();
    return date + (!date.IsEmpty() && !time.IsEmpty() ? u" " : u"") + time;
}

void CAMSEdit::DateTimeBehavior::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (IsDateOnly())
    {
        DateBehavior::OnChar(code, repeat, flags);
        return;
    }
    if (IsTimeOnly())
    {
        TimeBehavior::OnChar(code, repeat, flags);
        return;
    }
    if (m_pEdit->IsReadOnly())
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    const auto c = static_cast<WCHAR>(code);
    if (start < kDateTimeSpace)
    {
        DateBehavior::OnChar(code, repeat, flags);
        OnAMPMChar(c, start, end);
        return;
    }
    if (start > kDateTimeSpace)
    {
        TimeBehavior::OnChar(code, repeat, flags);
        return;
    }
    const int length = Text().GetLength();
    const bool hourDigit =
        IsValidHourDigit(c, 0) || (length <= kTimeStart && IsValidHourDigit(c, 1, u'0'));
    if (c == u' ' || hourDigit)
    {
        if (ShouldEnter(u' '))
        {
            m_pEdit->SetSel(start, start < length ? start + 1 : start);
            m_pEdit->SendMessage(EM_SCROLLCARET);
            m_pEdit->ReplaceSel(u" ", TRUE);
            if (c != u' ')
                OnChar(code, repeat, flags);
        }
        return;
    }
    OnAMPMChar(c, start, end);
}

void CAMSEdit::DateTimeBehavior::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (IsTimeOnly())
    {
        TimeBehavior::OnKeyDown(key, repeat, flags);
        return;
    }
    DateBehavior::OnKeyDown(key, repeat, flags);
    if (!IsDateOnly() && (key == VK_UP || key == VK_DOWN))
        TimeBehavior::OnKeyDown(key, repeat, flags);
}

void CAMSEdit::DateTimeBehavior::OnKillFocus(CWnd* newWnd) { DateBehavior::OnKillFocus(newWnd); }

// ---- the multi-masked edit --------------------------------------------------------------------

CAMSMultiMaskedEdit::CAMSMultiMaskedEdit()
    : m_alphanumeric(std::make_unique<CAMSEdit::AlphanumericBehavior>(this)),
      m_numeric(std::make_unique<CAMSEdit::NumericBehavior>(this, 9, 4)),
      m_masked(std::make_unique<CAMSEdit::MaskedBehavior>(this)),
      m_dateTime(std::make_unique<CAMSEdit::DateTimeBehavior>(this)), m_current(m_alphanumeric.get())
{
}

CAMSMultiMaskedEdit::~CAMSMultiMaskedEdit() = default;

const CString& CAMSMultiMaskedEdit::GetMask() const { return m_masked->m_strMask; }

CString CAMSMultiMaskedEdit::GetValidText() const { return m_current->GetValidText(); }

void CAMSMultiMaskedEdit::SetMask(const CString& mask)
{
    using DT = CAMSEdit::DateTimeBehavior;
    m_masked->m_strMask = mask;
    const std::u16string m = mask.str();
    if (m.find(u'#') == std::u16string::npos)
    {
        m_current = m_alphanumeric.get();
        m_alphanumeric->SetMaxCharacters(mask.GetLength());
        return;
    }
    // The date and time masks; each sets exactly its own part flags, so a
    // field once a date can become a time again.
    struct DateTimeMask
    {
        const char16_t* mask;
        UINT flags;
    };
    constexpr UINT kSeconds = CAMSEdit::TimeBehavior::WithSeconds;
    constexpr UINT kPartFlags = UINT(DT::DateOnly) | UINT(DT::TimeOnly) | kSeconds;
    static constexpr DateTimeMask kDateTimeMasks[] = {
        {u"##/##/#### ##:##:##", kSeconds}, {u"##/##/#### ##:##", 0},
        {u"##/##/####", DT::DateOnly},     {u"##:##:##", UINT(DT::TimeOnly) | kSeconds},
        {u"##:##", DT::TimeOnly},
    };
    for (const DateTimeMask& d : kDateTimeMasks)
        if (m == d.mask)
        {
            m_current = m_dateTime.get();
            m_dateTime->ModifyFlags(d.flags, kPartFlags & ~d.flags);
            return;
        }
    WCHAR decimal = 0, group = 0;
    m_numeric->GetSeparators(&decimal, &group);
    const std::size_t first = m.find(u'#');
    bool masked = m.back() != u'#';
    for (std::size_t i = first + 1; i < m.size() && !masked; ++i)
        masked = m[i] != u'#' && m[i] != decimal && m[i] != group;
    if (masked)
    {
        m_current = m_masked.get();
        m_masked->m_strMask = u"";
        m_masked->SetMask(mask);
        return;
    }
    m_current = m_numeric.get();
    m_numeric->SetMask(mask);
}
