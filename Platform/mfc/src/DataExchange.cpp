// Dialog data exchange and validation.

#include "Platform/mfc/DataExchange.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

void AfxThrowUserException() { throw new CUserException; }

// One object serves one pass over the dialog. The flag sets the direction for the whole pass: true
// reads the controls into the variables, false writes the variables to the controls.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

// Looks the control up and remembers it, which is how Fail and the DDV_ functions know which
// control they concern. A missing control is remembered as null, and most DDX_ functions then
// return without touching the value.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND control = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr, nIDC);
    m_idLastControl = control;
    // Cleared for each control, or a list following an edit field would be sent edit messages.
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND control = PrepareCtrl(nIDC);
    // Has to follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Puts the user back at the offending control and then throws, so it doesn't return. Callers rely
// on that: the code after their failure branch runs only with a good value.
void CDataExchange::Fail()
{
    if (m_idLastControl && ::IsWindow(m_idLastControl))
    {
        HWND dialog = m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr;
        // WM_NEXTDLGCTL moves the focus as the dialog manager does (and
        // makes a focused push button the default one).
        if (::GetParent(m_idLastControl) == dialog)
            ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_idLastControl), TRUE);
        else
            ::SetFocus(m_idLastControl);
        // Selects the whole text, so that typing replaces the rejected entry.
        if (m_bEditLastControl)
            ::SendMessageW(m_idLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// ---- CWnd's side -------------------------------------------------------------------------------------

void CWnd::DoDataExchange(CDataExchange*) {}

// Runs the dialog's DoDataExchange in the given direction. FALSE means that a check failed and the
// user has been sent back to the control. Variables exchanged before the failing one keep their
// new values. Exceptions of other kinds, such as the one from DDX_Control, pass through to the
// caller.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try
    {
        DoDataExchange(&dx);
    }
    catch (CUserException* e)
    {
        // The exception was made with new and caught by pointer, so the handler has to dispose of
        // it.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// ---- text ------------------------------------------------------------------------------------------------

namespace
{
std::u16string TextOf(HWND control)
{
    // The reported length can be larger than the real one, so it serves only to size the buffer;
    // the count from the second call decides the final length. The extra unit is for the
    // terminator.
    int n = ::GetWindowTextLengthW(control);
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    n = ::GetWindowTextW(control, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return s;
}

// Sets the text only when it differs, so an unchanged control does not
// flicker or send EN_CHANGE.
void SetTextIfChanged(HWND control, const std::u16string& text)
{
    if (TextOf(control) != text)
        ::SetWindowTextW(control, text.c_str());
}

// Turns each UTF-16 unit into one char for the C parsers. Units outside ASCII become 0x7f, which
// no number contains, so full-width digits are refused instead of being misread.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f'); // digits are ASCII; anything else fails
    return out;
}

// Copies char by char without decoding, which is right for ASCII only; it is given the output of
// number formatting.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void Tell(const char16_t* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void Tell(const CString& text) { Tell(text.GetString()); }

// Whole-text parsers: blanks around the number are allowed, nothing else.
bool ParseSigned(const std::u16string& text, long long lo, long long hi, long long& out)
{
    std::string s = Narrow(text);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // An empty or blank field is not a number, so it fails instead of reading as 0.
    if (!*p)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left after the trailing blanks fails the text: "12 " passes and "12a" doesn't. The
    // bounds are inclusive, and out stays untouched on failure.
    if (*end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool ParseUnsigned(const std::u16string& text, unsigned long long hi, unsigned long long& out)
{
    std::string s = Narrow(text);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // strtoull accepts a minus sign and wraps the value round, so "-1" would come back as the
    // largest 64-bit number. It is refused before the call; a plus sign is let through.
    if (!*p || *p == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(p, &end, 10);
    if (end == p || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end || v > hi)
        return false;
    out = v;
    return true;
}

bool ParseReal(const std::u16string& text, double& out)
{
    std::string s = Narrow(text);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(p, &end);
    // strtod also understands words such as "inf" and "nan", which isfinite rejects; ERANGE
    // catches numbers beyond a double, such as 1e999.
    if (end == p || errno == ERANGE || !std::isfinite(v))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return false;
    out = v;
    return true;
}

// Exchanges a signed integer of any width. The text is parsed as 64 bits but held to T's own
// limits, so the cast back can't cut anything off: 40000 typed for a short fails, as its maximum
// is 32767.
template <class T> void TextSigned(CDataExchange* pDX, int nIDC, T& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        long long v = 0;
        if (!ParseSigned(TextOf(control), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v))
        {
            // The message comes before Fail, because Fail throws, and so the focus moves once the
            // box has been closed.
            Tell(u"Enter an integer.");
            pDX->Fail();
        }
        // Reached only after a successful parse, so a rejected entry leaves the variable as it
        // was.
        value = static_cast<T>(v);
    }
    else
        SetTextIfChanged(control, Widen(std::to_string(static_cast<long long>(value))));
}

// The unsigned counterpart of TextSigned. The lower bound needs no check, since ParseUnsigned
// refuses a minus sign; for a BYTE, 255 passes and 256 fails.
template <class T> void TextUnsigned(CDataExchange* pDX, int nIDC, T& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        unsigned long long v = 0;
        if (!ParseUnsigned(TextOf(control), std::numeric_limits<T>::max(), v))
        {
            Tell(u"Enter a positive integer.");
            pDX->Fail();
        }
        value = static_cast<T>(v);
    }
    else
        SetTextIfChanged(control, Widen(std::to_string(static_cast<unsigned long long>(value))));
}

std::u16string FormatReal(double value, int digits)
{
    char buffer[64];
    // The precision counts significant digits, not decimals, and large values turn to exponents:
    // 1234567 with 6 digits becomes 1.23457e+06. The decimal point follows the C locale, as it
    // does in ParseReal, so the text written here can be read back.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return Widen(buffer);
}

template <class T> void TextReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        double v = 0;
        // The second test matters for float: 1e39 is a valid double but above the float maximum of
        // about 3.4e38, and the cast below couldn't represent it.
        if (!ParseReal(TextOf(control), v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
        {
            Tell(u"Enter a number.");
            pDX->Fail();
        }
        value = static_cast<T>(v);
    }
    else
        SetTextIfChanged(control, FormatReal(value, digits));
}

bool IsComboWithEdit(HWND control)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
    // The kinds are the values 1, 2 and 3 in the low two bits, and the drop-down list is 3. The
    // masked value must be compared as a whole, because a test for non-zero would match the other
    // two as well.
    return (style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST; // the kind: simple, drop-down or drop-down list
}

// The selected item's text of a list box or of a combo box's list (the
// messages of the kind given); empty when none is selected.
CString SelectedItemText(HWND control, UINT getCurSel, UINT getTextLen, UINT getText)
{
    const LRESULT at = ::SendMessageW(control, getCurSel, 0, 0);
    if (at < 0) // LB_ERR, CB_ERR
        return CString();
    const LRESULT n = ::SendMessageW(control, getTextLen, static_cast<WPARAM>(at), 0);
    // A failed length query is negative and counts as 0, so the buffer still has room for the
    // terminator.
    std::u16string s(static_cast<std::size_t>(n > 0 ? n : 0) + 1, u'\0');
    ::SendMessageW(control, getText, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return CString(s);
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    // Text needs no parsing, so this can't fail; limits on its length are left to DDV_MaxChars.
    if (pDX->m_bSaveAndValidate)
        value = CString(TextOf(control));
    else
        SetTextIfChanged(control, std::u16string(value.GetString()));
}
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextUnsigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextUnsigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, 15); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { TextReal(pDX, nIDC, value, 6); }

// ---- buttons ----------------------------------------------------------------------------------------------

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    // The states are 0 unchecked, 1 checked and 2 indeterminate. Any other value is shown as
    // unchecked.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(control, BM_SETCHECK, value >= 0 && value <= 2 ? static_cast<WPARAM>(value) : 0, 0);
}

// Maps a group of radio buttons to the index of the checked one, with nIDC naming the first of the
// group. On loading, an index that matches no button, such as -1, unchecks them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    // Stays -1 if the walk below finds no checked button.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group: from nIDC up to the next control with WS_GROUP; only radio buttons count.
    int index = 0;
    // Follows the sibling order of the windows, which for a dialog is the order of its template;
    // moving controls there changes the indexes.
    for (HWND c = control; c; c = ::GetWindow(c, GW_HWNDNEXT))
    {
        // The first button normally carries WS_GROUP itself, so it is exempt, or the walk would
        // end before it began.
        if (c != control && (::GetWindowLongW(c, GWL_STYLE) & WS_GROUP))
            break;
        // Controls of other kinds are passed over without using up an index: a radio button, a
        // label and a radio button give indexes 0 and 1.
        if (!(::SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate)
        {
            // If several buttons are checked, the first one wins.
            if (::SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0)
                value = index;
        }
        else
            ::SendMessageW(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        ++index;
    }
}

// ---- lists --------------------------------------------------------------------------------------------------

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    // No selection reads as LB_ERR, which is -1, and writing -1 clears the selection, so an empty
    // choice survives both directions.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = SelectedItemText(control, LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT);
    else
    {
        // Searches from the top of the list, ignoring case, for an item that begins with the text,
        // so "ab" can select "Abc". When nothing matches, the result is -1, and passing that on
        // clears the selection.
        LRESULT at = ::SendMessageW(control, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(value.GetString()));
        ::SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    // As with the list box, -1 stands for no selection both ways.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace
{
// Common to both combo string exchanges; findMessage matters only when loading the control and
// decides how strict the search is.
void ComboString(CDataExchange* pDX, int nIDC, CString& value, UINT findMessage)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        // The user may have typed something that isn't in the list, so the edit part's text is
        // what counts. A drop-down list has no edit part, and there the selected item is read.
        if (IsComboWithEdit(control))
        {
            value = CString(TextOf(control));
            return;
        }
        value = SelectedItemText(control, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT);
        return;
    }
    LRESULT at = ::SendMessageW(control, findMessage, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(value.GetString()));
    ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // Has to follow CB_SETCURSEL: selecting -1 also empties the edit part and would wipe out the
    // text set here.
    if (at == CB_ERR && IsComboWithEdit(control))
        ::SetWindowTextW(control, value.GetString());
}
} // namespace

// Accepts an item that merely starts with the value, so "10" may select "100"; DDX_CBStringExact
// wants the whole text to match.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { ComboString(pDX, nIDC, value, CB_FINDSTRING); }
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    ComboString(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}

// ---- positions ------------------------------------------------------------------------------------------

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    // On loading, TRUE asks the slider to redraw at its new position.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, TBM_GETPOS, 0, 0));
    else
        ::SendMessageW(control, TBM_SETPOS, TRUE, value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    // SB_CTL means that the window is itself a scroll bar, not a window with scroll bars on its
    // edges.
    if (pDX->m_bSaveAndValidate)
        value = ::GetScrollPos(control, SB_CTL);
    else
        ::SetScrollPos(control, SB_CTL, value, TRUE);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control)
{
    // The exchange runs at every UpdateData, but a window can be attached only once; later passes
    // in either direction stop here.
    if (control.m_hWnd)
        return;
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd || !control.SubclassWindow(hwnd))
        AfxThrowNotSupportedException(); // a template without the control is the caller's error
}

// ---- validation -------------------------------------------------------------------------------------------

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    // Call this right after the DDX_ function for the same field, since it acts on the last
    // control prepared. When saving, it rejects text that is too long; when loading, it sets the
    // edit control's own limit so that typing stops there.
    if (pDX->m_bSaveAndValidate)
    {
        if (value.GetLength() > nChars)
        {
            CString text;
            text.Format(u"Enter no more than %d characters.", nChars);
            Tell(text);
            pDX->Fail();
        }
    }
    else if (pDX->m_idLastControl && pDX->m_bEditLastControl)
        ::SendMessageW(pDX->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
}

namespace
{
template <class T> void MinMaxIntegral(CDataExchange* pDX, T value, T lo, T hi)
{
    // Both bounds are allowed. Nothing is checked on loading, so a variable out of range is still
    // shown.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    CString text;
    // Chosen at compile time by T's signedness. Each bound is widened to 64 bits, so one format
    // fits every integer width.
    if constexpr (std::numeric_limits<T>::is_signed)
        text.Format(u"Enter an integer between %I64d and %I64d.", static_cast<long long>(lo),
                    static_cast<long long>(hi));
    else
        text.Format(u"Enter an integer between %I64u and %I64u.", static_cast<unsigned long long>(lo),
                    static_cast<unsigned long long>(hi));
    Tell(text);
    pDX->Fail();
}

void MinMaxReal(CDataExchange* pDX, double value, double lo, double hi, int digits)
{
    // A NaN fails both comparisons and is therefore reported as out of range.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    CString text;
    // Named strings, because Format receives bare pointers that must stay valid during the call.
    std::u16string a = FormatReal(lo, digits), b = FormatReal(hi, digits);
    text.Format(u"Enter a number between %s and %s.", a.c_str(), b.c_str());
    Tell(text);
    pDX->Fail();
}
} // namespace

// These wrappers fix the type and so the wording of the message. They look only at the value
// passed in, but Fail returns the focus to the last control prepared, so each belongs directly
// after its field's DDX_ call.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int lo, int hi) { MinMaxIntegral(pDX, value, lo, hi); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT lo, UINT hi) { MinMaxIntegral(pDX, value, lo, hi); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long lo, long hi) { MinMaxIntegral(pDX, value, lo, hi); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD lo, DWORD hi) { MinMaxIntegral(pDX, value, lo, hi); }
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE lo, BYTE hi) { MinMaxIntegral(pDX, value, lo, hi); }
void DDV_MinMaxShort(CDataExchange* pDX, short value, short lo, short hi) { MinMaxIntegral(pDX, value, lo, hi); }
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double lo, double hi)
{
    // The digits match those DDX_Text uses for the type, so the bounds read like the field's own
    // numbers.
    MinMaxReal(pDX, value, lo, hi, 15);
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float lo, float hi)
{
    MinMaxReal(pDX, value, lo, hi, 6);
}

void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD lo, DWORD hi)
{
    // Loading gives the slider its range, so the user can't drag beyond it; only the second
    // message redraws, which saves a repaint. Saving checks the value like any other integer.
    if (!pDX->m_bSaveAndValidate)
    {
        if (pDX->m_idLastControl)
        {
            ::SendMessageW(pDX->m_idLastControl, TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(lo));
            ::SendMessageW(pDX->m_idLastControl, TBM_SETRANGEMAX, TRUE, static_cast<LPARAM>(hi));
        }
        return;
    }
    MinMaxIntegral(pDX, value, lo, hi);
}
