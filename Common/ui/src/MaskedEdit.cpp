/*
 * Keeps the text of an edit control to a rule held by a replaceable behaviour. WindowProc records
 * the message in hand, then gives characters, key presses, pastes and focus loss to the current
 * behaviour where the routing flags allow it, otherwise to the base handling. Behaviours pass a
 * message on through CallDefault, which replays that record and so works only while a message is
 * being handled. Whole texts are stored first and replaced afterwards if GetValidText returns
 * something else. The multi-masked edit owns four behaviours and picks one from the shape of its
 * mask.
 */
#include "Common/ui/MaskedEdit.h"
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

// ---- the selection saver ----------------------------------------------------------------------

CAMSEdit::SelectionSaver::SelectionSaver(CEdit* edit) : m_edit(edit) { Update(); }

CAMSEdit::SelectionSaver::SelectionSaver(CEdit* edit, int start, int end) : m_edit(edit), m_start(start), m_end(end)
{
}

// The saved selection goes back at the end of the scope, so code in between may select and replace
// freely. A window destroyed meanwhile is skipped, but the CEdit object itself must outlive the
// saver.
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

// Set and MoveBy change only the remembered positions; the control's own selection moves when
// Restore runs.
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

// The control owns the brush that OnChildNotify hands out for painting, so it is deleted only here
// or when SetBackgroundColor replaces it.
CAMSEdit::~CAMSEdit()
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
}

// Puts the present text through GetValidText again after a rule has changed. Text that is already
// valid is not set again, because setting it would lose the caret position.
void CAMSEdit::Redraw()
{
    if (!m_hWnd)
        return;
    const CString valid = GetValidText();
    if (valid.str() != GetText().str())
        SetWindowText(valid);
}

CString CAMSEdit::GetValidText() const { return GetText(); }

// Behaviours ask this before they let a character in; false drops the character without a beep.
bool CAMSEdit::ShouldEnter(WCHAR) const { return true; }

void CAMSEdit::SetBackgroundColor(COLORREF color)
{
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = CreateSolidBrush(color);
    if (m_hWnd)
        Invalidate(TRUE);
}

// Asking for the colour has a lasting effect: the first call without a brush creates one, and from
// then on OnChildNotify answers the colour messages itself. Later calls read the colour back from
// the brush, which is its only store.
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

// The first call without a set colour fetches one and marks it as set, so later changes of the
// system colour are not picked up. The same flag makes OnChildNotify take over the colour
// messages.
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

// Replays the recorded message with its original parameters, straight to DefWindowProc. It does
// not pass through WindowProc again, so a behaviour can call it without being called back for the
// same message.
LRESULT CAMSEdit::CallDefault()
{
    return CVorEdit::DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CAMSEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers send further messages to the same window, and each of these enters WindowProc
    // again. The outer message is kept on the stack and put back at the end; without that, a
    // CallDefault after a nested SendMessage would replay the wrong message.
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

// The copy must come before the removal, since WM_COPY reads the selection. ReplaceSel with TRUE
// keeps the cut undoable.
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

// Clearing is sent as a Delete key press, so it passes through the behaviour's OnKeyDown and meets
// the same limits as the key. Without a selection nothing is sent, because Delete would then
// remove the character after the caret.
LRESULT CAMSEdit::OnClear()
{
    int start = 0, end = 0;
    GetSel(start, end);
    if (start != end)
        SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    return 0;
}

// Must run while WM_PASTE is the recorded message, since CallDefault does the actual paste. The
// saver is built first, as the paste moves the caret. If the pasted result had to be corrected,
// setting the new text resets the caret, so the selection from before the paste is restored and
// scrolled into view.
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

// Lets the control store the text first, because GetValidText reads the window and not the
// message.
LRESULT CAMSEdit::OnSetText(WPARAM, LPARAM lParam)
{
    const LRESULT result = CallDefault();
    const std::u16string set = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
    const CString valid = GetValidText();
    // This sends WM_SETTEXT again and so re-enters the handler. The recursion ends when the
    // corrected text comes back unchanged, so GetValidText must return its own output as it is. A
    // blank in a date field, for example, becomes today's date in the second pass, and that pass
    // sets nothing more.
    if (valid.str() != set)
        SetWindowText(valid);
    return result;
}

// Read-only follows the enabled state, so the IsReadOnly tests in the behaviours also hold for a
// disabled control. m_enabled is kept for OnChildNotify, which shifts the text colour while the
// control is disabled.
void CAMSEdit::OnEnableMessage(BOOL enable)
{
    m_enabled = enable ? TRUE : FALSE;
    SendMessage(EM_SETREADONLY, enable ? FALSE : TRUE);
    Invalidate(TRUE);
}

// Colours the control from its parent's request. Both messages are needed, since Windows sends
// WM_CTLCOLORSTATIC in place of WM_CTLCOLOREDIT for a disabled or read-only edit. While neither a
// brush nor a text colour has been set, the request goes to the base class.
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

// Bits in remove are cleared before those in add are set, so a bit in both ends up set. Only a
// real change checks the text again; the result tells the caller whether there was one.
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

// A disabled control counts as valid, since the user could not correct it. The message comes
// before SetFocus so that the focus lands in the control after the box has closed.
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

// Builds a sentence such as "Please specify a date between 01/01/1900 and 12/31/9998."; the caller
// supplies the noun and both limits already formatted.
void CAMSEdit::Behavior::ShowRangeMessage(const CString& what, const CString& minimum, const CString& maximum) const
{
    const CString text = CString(u"Please specify ") + what + u" between " + minimum + u" and " + maximum + u".";
    ::MessageBoxW(m_pEdit->m_hWnd, text, nullptr, MB_ICONWARNING);
}

// Returns true when the character was dealt with here, and false for a printable one, which the
// caller must then judge. Control characters other than Backspace still have to pass ShouldEnter.
bool CAMSEdit::Behavior::OnControlCharacter(WCHAR c, int selectionEnd, int length)
{
    if (IsPrintable(c))
        return false;
    if (c == kBackspace)
    {
        // Inside the text Backspace only moves the caret left, since deleting there would shift
        // the later characters out of their positions. When the selection reaches the end nothing
        // follows, so the default deletion is allowed.
        if (selectionEnd < length)
            m_pEdit->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
        else
            CallDefault();
    }
    else if (ShouldEnter(c))
        CallDefault();
    return true;
}

// Replaces exactly one character, even if more were selected, so the following positions stay put.
// At the end of the text the selection is empty and the character is appended. The length must be
// the one from before the change.
void CAMSEdit::Behavior::Overwrite(int at, int length, const CString& entered)
{
    m_pEdit->SetSel(at, at < length ? at + 1 : at);
    m_pEdit->SendMessage(EM_SCROLLCARET);
    m_pEdit->ReplaceSel(entered, TRUE);
}

// Allows Delete only where no later character would shift: when the selection reaches the end, or
// the caret stands before the last character. In "12/3", of length 4, the caret at 3 removes the
// 3, while the caret at 1 changes nothing.
void CAMSEdit::Behavior::DeleteAtEndOnly()
{
    int start = 0, end = 0;
    GetSel(start, end);
    const int length = Text().GetLength();
    if (end == length || (start == end && start == length - 1))
        CallDefault();
}

// Runs the chosen reactions in a fixed order: beep, adjust, message, focus. The caller works out
// valid beforehand, so an adjustment that repairs the text does not cancel the message or the
// return of the focus. A message is shown only if the matching SetFocus flag is set too.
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

// Zero or less means no limit. A new limit is applied to the present text at once through Redraw.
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

// An empty set accepts every character, whether the set is meant as allowed or as forbidden.
bool CAMSEdit::AlphanumericBehavior::IsAcceptable(WCHAR c) const
{
    if (m_strChars.IsEmpty())
        return true;
    const bool inSet = m_strChars.str().find(c) != std::u16string::npos;
    return m_bCharsAreForbidden ? !inSet : inSet;
}

// The text is cut to the limit before it is filtered, so rejected characters use up places. With a
// limit of 3 and only digits allowed, "1a23" is cut to "1a2" and becomes "12".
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
    // A full field switches to overtyping: the one character at the start of the selection is
    // replaced and the length stays at the limit. With the caret behind the last allowed place the
    // key is ignored.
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
    // Registers # as the symbol for one decimal digit. Mask characters that match no registered
    // symbol are literals.
    m_arraySymbols.Add(Symbol(u'#', IsDecimalDigit));
}

void CAMSEdit::MaskedBehavior::SetMask(const CString& mask)
{
    if (m_strMask.str() == mask.str())
        return;
    m_strMask = mask;
    Redraw();
}

// Drops the mask's literals along with everything else that is not a digit: "(123) 45" gives
// "12345".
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

// Returns null for a literal as well as for a position outside the mask, so callers that need to
// tell these apart check the position first. The pointer refers into the symbol array and must not
// be kept across a change to it.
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

// Keeps the longest leading part that fits the mask and drops the rest from the first misfit on.
// For "###-##", "123-4x" gives "123-4", while "1234" gives "123" because the 4 stands where the
// hyphen belongs.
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

    // Backspace is handled before the check against the mask's length; otherwise nothing could be
    // deleted once the mask is full.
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
    // At a symbol the decision ends here: a character that fails is dropped and is not tried
    // against later places. What enters is the converted character, which may differ from the one
    // typed.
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
        // Looks past the literals for the next symbol. With "###-##" and the caret at 3, typing 4
        // finds the # at 4, puts in the hyphen and calls OnChar again. The caret then stands on a
        // symbol, so the second call settles the matter and goes no deeper.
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

// ---- the multi-masked edit --------------------------------------------------------------------

CAMSMultiMaskedEdit::CAMSMultiMaskedEdit()
    : m_alphanumeric(std::make_unique<CAMSEdit::AlphanumericBehavior>(this)),
      m_numeric(std::make_unique<CAMSEdit::NumericBehavior>(this, 9, 4)),
      m_masked(std::make_unique<CAMSEdit::MaskedBehavior>(this)),
      m_dateTime(std::make_unique<CAMSEdit::DateTimeBehavior>(this)), m_current(m_alphanumeric.get())
{
}

// The four behaviours are owned by their unique_ptr members; m_current only points at one of them
// and hides the base class member of the same name, which holds the recorded message.
CAMSMultiMaskedEdit::~CAMSMultiMaskedEdit() = default;

// The masked behaviour stores the mask even while another one is current, because SetMask writes
// it there first.
const CString& CAMSMultiMaskedEdit::GetMask() const { return m_masked->m_strMask; }

CString CAMSMultiMaskedEdit::GetValidText() const { return m_current->GetValidText(); }

// Chooses the behaviour by tests that go from special to general. Without a # it is plain text
// limited to the mask's length, and an empty mask therefore sets no limit. Next come exact matches
// with the date and time masks, then the choice between masked and numeric. The order matters, as
// the date and time masks would otherwise be taken as general ones.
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
    // All bits a date or time mask may govern. Those the chosen mask lacks are removed in the same
    // call: "##:##" sets TimeOnly and clears DateOnly and the seconds flag.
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
    // A numeric mask ends in # and has only digits and the numeric behaviour's separators after
    // its first #. With a point and a comma as separators, "$#,###.##" is numeric because text
    // before the first # is not looked at, while "###-####" is masked. back() is allowed, since a
    // # was found.
    bool masked = m.back() != u'#';
    for (std::size_t i = first + 1; i < m.size() && !masked; ++i)
        masked = m[i] != u'#' && m[i] != decimal && m[i] != group;
    if (masked)
    {
        m_current = m_masked.get();
        // The mask was already stored above, and SetMask returns early for an equal one. Emptying
        // it first makes SetMask see a change and check the present text.
        m_masked->m_strMask = u"";
        m_masked->SetMask(mask);
        return;
    }
    m_current = m_numeric.get();
    m_numeric->SetMask(mask);
}
