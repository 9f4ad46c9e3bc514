// The "Edit" class: single- and multi-line text boxes with a selection, a
// length limit, read-only and password modes, one level of undo, cut, copy
// and paste through the clipboard's text, and the
// EN_UPDATE / EN_CHANGE notifications. Lines of a multi-line box end in
// "\r\n", as the callers expect.

#include "ControlSupport.h"

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/win32/GlobalMemory.h"

#include <algorithm>
#include <vector>

namespace win::controls
{
namespace
{
// Runs an edit box as a state record plus a window procedure. EditProc creates the EditState at
// WM_NCCREATE and passes later messages to ControlProc along with PaintEdit and EditMessage, which
// dispatches to the handlers. The state's text is the master copy: user edits go through
// ReplaceSelection, program text through OnSetText and undo through OnUndo, and each then calls
// StoreText to update the window's own text. Lines are not stored but worked out from the text
// when needed. A separate subclass procedure adapts an edit box for editing labels in place.
constexpr std::size_t kDefaultLimit = 32767;
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

// Offsets count UTF-16 units in text and must stay within 0 to its size. The anchor is the fixed
// end of a selection and the caret the moving one, so either may be the larger. The undo fields
// have meaning only while canUndo is set, and a password of 0 means the text is shown as it is.
struct EditState
{
    std::u16string text;
    std::size_t anchor = 0; // selection = [min(anchor, caret), max(anchor, caret))
    std::size_t caret = 0;
    std::size_t limit = kDefaultLimit;
    bool modified = false;
    bool focused = false;
    bool tracking = false;
    WCHAR password = 0;
    HFONT font = nullptr;
    bool canUndo = false;
    std::u16string undoText;
    std::size_t undoAnchor = 0, undoCaret = 0;
};

bool Multiline(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

std::size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
std::size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// Start offsets of the lines of the text.
std::vector<std::size_t> LineStarts(const std::u16string& text)
{
    // There is at least one line, even for empty text, so callers may index the result without a
    // check. "ab\r\ncd" gives 0 and 4, and text ending in a line break gets an empty last line.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i + 1 < text.size() + 1; ++i)
        if (text[i] == u'\n')
            starts.push_back(i + 1);
    return starts;
}

// Length without the line break. For "ab\r\ncd" and start 0 the '\n' is at 3 and the '\r' before
// it is dropped, giving 2.
std::size_t LineLength(const std::u16string& text, std::size_t start)
{
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos)
        end = text.size();
    // The end > start test keeps an empty line from looking at a character before its own start.
    if (end > start && text[end - 1] == u'\r')
        --end;
    return end - start;
}

// Keeps the window's stored text equal to the box's, so GetWindowTextW and
// WM_GETTEXT answer from either.
void StoreText(HWND hwnd, const EditState& s)
{
    // Calls the default procedure directly. Sending WM_SETTEXT to the window would end in
    // OnSetText, which resets the caret and the undo state.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

// Applies the box's style rules to incoming text. Case is changed for the letters A to Z only;
// other letters pass unchanged.
std::u16string Filter(HWND hwnd, std::u16string text)
{
    DWORD style = StyleOf(hwnd);
    for (auto& c : text)
    {
        if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (!Multiline(hwnd))
    {
        // A single-line box keeps the text up to its first line break.
        std::size_t cut = text.find_first_of(u"\r\n");
        if (cut != std::u16string::npos)
            text.resize(cut);
    }
    return text;
}

// Replaces the selection with `insert` as typing or EM_REPLACESEL does:
// the limit cuts what does not fit (EN_MAXTEXT), then EN_UPDATE and EN_CHANGE.
void ReplaceSelection(HWND hwnd, EditState& s, std::u16string insert, bool undoable)
{
    // Filtering comes before the limit is applied, so text a single-line box drops anyway does not
    // use up room or cause EN_MAXTEXT. ES_READONLY is not tested here; handlers of user input test
    // it before calling.
    insert = Filter(hwnd, std::move(insert));
    std::size_t start = SelStart(s), end = SelEnd(s);
    // The selected text is about to go, so its length counts as free. With a limit of 10, 8
    // characters and 3 selected, 5 remain and 5 more fit. The inner min keeps the subtraction from
    // wrapping when program-set text is already over the limit.
    std::size_t room = s.limit - std::min(s.limit, s.text.size() - (end - start));
    bool cut = insert.size() > room;
    if (cut)
        insert.resize(room);
    // Nothing to insert and nothing to delete: the modified flag and undo copy stay as they are,
    // and no change is reported.
    if (insert.empty() && start == end)
    {
        if (cut)
            NotifyParent(hwnd, EN_MAXTEXT);
        return;
    }
    if (undoable)
    {
        // Taken before the text changes, and with the selection, so that OnUndo can restore both.
        s.undoText = s.text;
        s.undoAnchor = s.anchor;
        s.undoCaret = s.caret;
        s.canUndo = true;
    }
    s.text.replace(start, end - start, insert);
    s.anchor = s.caret = start + insert.size();
    s.modified = true;
    // The state and the window text are complete before the parent hears of the change. Its
    // handlers may read or even set the text, and s is not used again after this.
    StoreText(hwnd, s);
    if (cut)
        NotifyParent(hwnd, EN_MAXTEXT);
    NotifyParent(hwnd, EN_UPDATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_CHANGE);
}

// Negative offsets other than a start of -1 mean the end of the text, so 0 and -1 select
// everything. Offsets past the end are cut to it, and reversed ones are put in order, which leaves
// the caret at the higher end.
void SetSelection(HWND hwnd, EditState& s, LONG_PTR start, LONG_PTR end)
{
    std::size_t n = s.text.size();
    if (start == -1)
    {
        s.anchor = s.caret; // no selection; the caret stays
    }
    else
    {
        std::size_t a = start < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(start), n);
        std::size_t b = end < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(end), n);
        s.anchor = std::min(a, b);
        s.caret = std::max(a, b);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A password box shows one mask character for each unit of text, so offsets found in the shown
// text hold for the real text as well.
std::u16string Shown(const EditState& s)
{
    if (s.password)
        return std::u16string(s.text.size(), s.password);
    return s.text;
}

constexpr int kMargin = 2;
constexpr DWORD kAlignMask = ES_CENTER | ES_RIGHT; // ES_LEFT is none of them

// The character offset nearest to x on a line of the shown text.
std::size_t HitOffset(HDC hdc, const std::u16string& line, int x)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i <= line.size(); ++i)
    {
        SIZE size{};
        GetTextExtentPoint32W(hdc, line.c_str(), static_cast<int>(i), &size);
        SIZE prev{};
        GetTextExtentPoint32W(hdc, line.c_str(), static_cast<int>(i - 1), &prev);
        // Compares x with the middle of each character. With characters 10 wide, an x of 4 gives
        // 0, 5 to 14 give 1, and 15 gives 2. The loop needs no early exit, as the last midpoint
        // passed wins.
        if (x >= (prev.cx + size.cx) / 2)
            best = i;
    }
    return best;
}

std::size_t OffsetFromPoint(HWND hwnd, EditState& s, POINT p)
{
    HDC hdc = GetDC(hwnd);
    // Measuring needs the same font PaintEdit draws with, or hits would drift from the visible
    // characters.
    HGDIOBJ old = SelectObject(hdc, FontOr(s.font));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    std::u16string shown = Shown(s);
    auto starts = LineStarts(shown);
    // A point above or below the text is taken to the first or last line, as happens when a drag
    // leaves the box. The height is kept at 1 or more to avoid a division by zero.
    int line = Multiline(hwnd) ? std::clamp((p.y - kMargin) / std::max<int>(1, tm.tmHeight), 0,
                                            static_cast<int>(starts.size()) - 1)
                               : 0;
    std::size_t start = starts[static_cast<std::size_t>(line)];
    std::u16string text = shown.substr(start, LineLength(shown, start));
    std::size_t at = start + HitOffset(hdc, text, p.x - kMargin);
    // The old font goes back before the DC is released, so the box's font is not left selected in
    // it.
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return at;
}

void PaintEdit(HWND hwnd, HDC hdc, EditState* s)
{
    DWORD style = StyleOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    // Read-only and disabled boxes ask the parent for static colours, others for edit colours. The
    // system window brush fills in when the parent gives none.
    HBRUSH brush = ParentBrush(hwnd, hdc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    if (!enabled)
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(hdc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    std::u16string shown = Shown(*s);
    auto starts = LineStarts(shown);
    bool showSel = s->focused || (style & ES_NOHIDESEL);
    std::size_t selA = SelStart(*s), selB = SelEnd(*s);
    // A single line is centred vertically: a client height of 20 and a text height of 16 give y =
    // 2. Text taller than the box starts at 0.
    int y = Multiline(hwnd) ? kMargin : std::max(0, (client.bottom - tm.tmHeight) / 2);
    // Read after the parent and the disabled state have had their say, so that this colour can be
    // put back after a highlighted stretch.
    COLORREF textColour = GetTextColor(hdc);
    for (std::size_t start : starts)
    {
        std::size_t len = LineLength(shown, start);
        const WCHAR* line = shown.c_str() + start;
        SIZE whole{};
        GetTextExtentPoint32W(hdc, line, static_cast<int>(len), &whole);
        int x = kMargin;
        if ((style & kAlignMask) == ES_CENTER)
            x = (client.right - whole.cx) / 2;
        else if ((style & kAlignMask) == ES_RIGHT)
            x = client.right - kMargin - whole.cx;
        TextOutW(hdc, x, y, line, static_cast<int>(len));
        // The x position of an offset within this line, measured as the width of the text before
        // it.
        auto xAt = [&](std::size_t offset) {
            SIZE size{};
            GetTextExtentPoint32W(hdc, line, static_cast<int>(offset), &size);
            return x + size.cx;
        };
        if (showSel && selA < selB)
        {
            // Cuts the selection down to this line. For a line starting at 4 with 5 characters and
            // a selection from 1 to 6, a is 0 and b is 2. A line outside the selection gets a
            // equal to b and is skipped.
            std::size_t a = std::clamp(selA, start, start + len) - start;
            std::size_t b = std::clamp(selB, start, start + len) - start;
            if (a < b)
            {
                RECT sel{xAt(a), y, xAt(b), y + tm.tmHeight};
                FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                // Drawn over the normal text in a second pass, so only the selected stretch needs
                // the highlight colours.
                TextOutW(hdc, sel.left, y, line + a, static_cast<int>(b - a));
                SetTextColor(hdc, textColour);
            }
        }
        // The caret is a filled bar one pixel wide, painted with the text; moving it therefore
        // needs a repaint.
        if (s->focused && s->caret >= start && s->caret <= start + len)
        {
            RECT caret{xAt(s->caret - start), y, xAt(s->caret - start) + 1, y + tm.tmHeight};
            FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        y += tm.tmHeight;
    }
    SelectObject(hdc, oldFont);
}

// Moves the caret for an arrow or Home/End key; with Shift the selection grows.
void MoveCaret(HWND hwnd, EditState& s, std::size_t to)
{
    s.caret = std::min(to, s.text.size());
    // GetKeyState is negative while the key is down, so without Shift the anchor follows the caret
    // and the selection collapses.
    if (GetKeyState(VK_SHIFT) >= 0)
        s.anchor = s.caret;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The line that holds `offset`, by the lines' start offsets.
std::size_t LineOf(const std::vector<std::size_t>& starts, std::size_t offset)
{
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() -
                                    1);
}

// The offset one character before `at`; a "\r\n" line break counts as one.
std::size_t StepBack(const std::u16string& text, std::size_t at)
{
    if (at == 0)
        return 0;
    // In "ab\r\ncd", stepping back from 4 gives 2, so the caret does not stop between '\r' and
    // '\n'.
    return at - ((at >= 2 && text[at - 1] == u'\n' && text[at - 2] == u'\r') ? 2 : 1);
}

// The offset one character after `at`; a "\r\n" line break counts as one.
std::size_t StepForward(const std::u16string& text, std::size_t at)
{
    // At the end of the text this returns one past it; MoveCaret cuts that back.
    return at + ((at + 1 < text.size() && text[at] == u'\r' && text[at + 1] == u'\n') ? 2 : 1);
}

// Offsets given as -1 in wParam mean the caret.
std::size_t OffsetOrCaret(const EditState& s, WPARAM wParam)
{
    // The cast to int recognises -1 whether it arrives as a 32-bit or a full-width value.
    return static_cast<int>(wParam) == -1 ? s.caret : std::min<std::size_t>(wParam, s.text.size());
}

// The window style is the only record of read-only mode. Handlers read it afresh, so a change
// takes effect with the next message.
void SetStyleBit(HWND hwnd, DWORD bit, bool on)
{
    DWORD style = StyleOf(hwnd);
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(on ? style | bit : style & ~bit));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// --- Dialog code, text, focus ------------------------------------------------

// A multi-line box with ES_WANTRETURN takes Enter from the dialog manager.
LRESULT OnGetDlgCode(HWND hwnd, const MSG* m)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // The message pointer may be null when the dialog manager asks in general; Enter is claimed
    // only for an actual key press.
    if (Multiline(hwnd) && (StyleOf(hwnd) & ES_WANTRETURN) && m && m->message == WM_KEYDOWN &&
        m->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
    return code;
}

// Text set by the program: no undo, not modified; a multi-line box sends no
// EN_CHANGE for it. The limit is for what the user enters: text set by the
// program is kept whole.
LRESULT OnSetText(HWND hwnd, EditState& s, LPCWSTR text)
{
    s.text = Filter(hwnd, text ? std::u16string(text) : std::u16string());
    s.anchor = s.caret = 0;
    s.modified = false;
    s.canUndo = false;
    StoreText(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (!Multiline(hwnd))
    {
        NotifyParent(hwnd, EN_UPDATE);
        NotifyParent(hwnd, EN_CHANGE);
    }
    return TRUE;
}

LRESULT OnFocusChanged(HWND hwnd, EditState& s, UINT msg)
{
    // Set before the repaint and the notification, because PaintEdit shows the caret, and usually
    // the selection, only in a focused box.
    s.focused = msg == WM_SETFOCUS;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, s.focused ? EN_SETFOCUS : EN_KILLFOCUS);
    return 0;
}

// --- Mouse -------------------------------------------------------------------

// A press puts the caret at the point (Shift keeps the anchor) and starts
// selecting with the mouse until the button goes up.
LRESULT OnButtonDown(HWND hwnd, EditState& s, WPARAM keys, POINT p)
{
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    s.caret = OffsetFromPoint(hwnd, s, p);
    if (!(keys & MK_SHIFT))
        s.anchor = s.caret;
    s.tracking = true;
    // Capture keeps mouse moves coming when the pointer leaves the box, so a selection can be
    // dragged past its edge.
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, EditState& s, POINT p)
{
    if (s.tracking)
    {
        s.caret = OffsetFromPoint(hwnd, s, p);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

LRESULT OnButtonUp(EditState& s)
{
    if (s.tracking)
    {
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this window before
        // it returns.
        s.tracking = false;
        ReleaseCapture();
    }
    return 0;
}

// --- Keys --------------------------------------------------------------------

LRESULT OnKeyDown(HWND hwnd, EditState& s, WPARAM key, LPARAM lParam)
{
    // Built from the real text and not the shown one, so Home and End follow the actual line
    // breaks.
    auto starts = LineStarts(s.text);
    std::size_t lineStart = starts[LineOf(starts, s.caret)];
    switch (key)
    {
    case VK_LEFT: MoveCaret(hwnd, s, StepBack(s.text, s.caret)); return 0;
    case VK_RIGHT: MoveCaret(hwnd, s, StepForward(s.text, s.caret)); return 0;
    case VK_HOME: MoveCaret(hwnd, s, lineStart); return 0;
    case VK_END: MoveCaret(hwnd, s, lineStart + LineLength(s.text, lineStart)); return 0;
    case VK_DELETE:
        // Shift+Delete cuts; Delete deletes the selection, or the character after the caret.
        if (GetKeyState(VK_SHIFT) < 0)
            return SendMessageW(hwnd, WM_CUT, 0, 0);
        if (StyleOf(hwnd) & ES_READONLY)
            return 0;
        // With no selection, the caret steps over the next character to select it, and
        // ReplaceSelection deletes that. At the end of the text nothing gets selected and the call
        // changes nothing. Undo brings the character back selected.
        if (s.anchor == s.caret && s.caret < s.text.size())
            s.caret += (s.text[s.caret] == u'\r' && s.caret + 1 < s.text.size()) ? 2 : 1;
        ReplaceSelection(hwnd, s, u"", true);
        return 0;
    case VK_INSERT:
        // Ctrl+Insert copies, Shift+Insert pastes.
        if (GetKeyState(VK_CONTROL) < 0)
            return SendMessageW(hwnd, WM_COPY, 0, 0);
        if (GetKeyState(VK_SHIFT) < 0)
            return SendMessageW(hwnd, WM_PASTE, 0, 0);
        return 0;
    default: return DefWindowProcW(hwnd, WM_KEYDOWN, key, lParam);
    }
}

// The control characters of Ctrl with a letter: select all, copy, paste,
// cut and undo.
constexpr WCHAR kSelectAll = 0x01; // Ctrl+A
constexpr WCHAR kCopy = 0x03;      // Ctrl+C
constexpr WCHAR kPaste = 0x16;     // Ctrl+V
constexpr WCHAR kCut = 0x18;       // Ctrl+X
constexpr WCHAR kUndo = 0x1A;      // Ctrl+Z
constexpr WCHAR kDelete = 0x7F;

// Returns true when the character was a shortcut. OnChar asks before its read-only test, so select
// all and copy work in a read-only box; the paste and clear handlers test the style themselves.
bool OnShortcutChar(HWND hwnd, EditState& s, WCHAR c)
{
    switch (c)
    {
    case kSelectAll:
        s.anchor = 0;
        s.caret = s.text.size();
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    case kCopy: SendMessageW(hwnd, WM_COPY, 0, 0); return true;
    case kPaste: SendMessageW(hwnd, WM_PASTE, 0, 0); return true;
    case kCut: SendMessageW(hwnd, WM_CUT, 0, 0); return true;
    case kUndo: SendMessageW(hwnd, WM_UNDO, 0, 0); return true;
    default: return false;
    }
}

// Typing: Backspace deletes the selection or the character before the caret,
// Enter breaks the line of a multi-line box, other control characters (and a
// tab in a single-line box) are ignored, ES_NUMBER boxes refuse other than
// digits with a beep.
LRESULT OnChar(HWND hwnd, EditState& s, WCHAR c)
{
    if (OnShortcutChar(hwnd, s, c))
        return 0;
    DWORD style = StyleOf(hwnd);
    if (style & ES_READONLY)
        return 0;
    if (c == VK_BACK)
    {
        // Backspace without a selection moves the anchor back over one character or line break, so
        // that the same call deletes either case.
        if (s.anchor == s.caret && s.caret > 0)
            s.anchor = StepBack(s.text, s.caret);
        ReplaceSelection(hwnd, s, u"", true);
        return 0;
    }
    // Enter arrives as '\r' alone but is stored as "\r\n", the line break that StepBack and
    // StepForward treat as one.
    if (c == u'\r' || c == u'\n')
    {
        if (Multiline(hwnd))
            ReplaceSelection(hwnd, s, u"\r\n", true);
        return 0;
    }
    if ((c < u' ' && c != u'\t') || c == kDelete)
        return 0;
    if (c == u'\t' && !Multiline(hwnd))
        return 0;
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9'))
    {
        MessageBeep(MB_OK);
        return 0;
    }
    ReplaceSelection(hwnd, s, std::u16string(1, c), true);
    return 0;
}

// --- Selection and lines -----------------------------------------------------

// The offsets go to the DWORDs wParam and lParam point at; the answer packs
// them in two words (cut to 0xFFFF).
LRESULT OnGetSel(const EditState& s, DWORD* start, DWORD* end)
{
    DWORD a = static_cast<DWORD>(SelStart(s)), b = static_cast<DWORD>(SelEnd(s));
    if (start)
        *start = a;
    if (end)
        *end = b;
    constexpr DWORD kMostInWord = 0xFFFF;
    // Offsets beyond 65535 do not fit in the packed answer: 70000 is reported there as 65535,
    // while the DWORDs above hold the full value.
    return MAKELONG(std::min(a, kMostInWord), std::min(b, kMostInWord));
}

LRESULT OnGetRect(HWND hwnd, RECT* r)
{
    if (r)
    {
        GetClientRect(hwnd, r);
        InflateRect(r, -kMargin, 0);
    }
    return 0;
}

// A line's start offset; line -1 is the caret's line.
LRESULT OnLineIndex(const EditState& s, WPARAM line)
{
    auto starts = LineStarts(s.text);
    if (static_cast<int>(line) == -1)
        return static_cast<LRESULT>(starts[LineOf(starts, s.caret)]);
    // A line number past the last one gives -1, which can't be confused with a real offset.
    return line < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
}

LRESULT OnLineFromChar(const EditState& s, WPARAM offset)
{
    return static_cast<LRESULT>(LineOf(LineStarts(s.text), OffsetOrCaret(s, offset)));
}

// The argument is a character offset, not a line number; the length is that of the line holding
// it.
LRESULT OnLineLength(const EditState& s, WPARAM offset)
{
    auto starts = LineStarts(s.text);
    return static_cast<LRESULT>(LineLength(s.text, starts[LineOf(starts, OffsetOrCaret(s, offset))]));
}

// The first WORD of the buffer holds its size; the line is not terminated.
LRESULT OnGetLine(const EditState& s, WPARAM line, LPWSTR out)
{
    auto starts = LineStarts(s.text);
    if (!out || line >= starts.size())
        return 0;
    // Must be read before the copy, which overwrites it. At most this many characters are written.
    std::size_t room = *reinterpret_cast<WORD*>(out);
    std::size_t len = std::min(room, LineLength(s.text, starts[line]));
    std::copy_n(s.text.data() + starts[line], len, out);
    return static_cast<LRESULT>(len);
}

// --- Undo and modes ----------------------------------------------------------

// One level of undo: the text and selection before the last change swap
// with the present ones, so a second undo redoes.
LRESULT OnUndo(HWND hwnd, EditState& s)
{
    if (!s.canUndo)
        return FALSE;
    // canUndo stays set, because the swapped-out text is now the copy to return to.
    std::swap(s.text, s.undoText);
    std::swap(s.anchor, s.undoAnchor);
    std::swap(s.caret, s.undoCaret);
    StoreText(hwnd, s);
    NotifyParent(hwnd, EN_UPDATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_CHANGE);
    return TRUE;
}

// The character governs what is shown and copied, and the style bit is kept in step with it. A
// character of 0 turns masking off.
LRESULT OnSetPasswordChar(HWND hwnd, EditState& s, WCHAR c)
{
    s.password = c;
    SetStyleBit(hwnd, ES_PASSWORD, c != 0);
    return 0;
}

// The clipboard's text (CF_UNICODETEXT) taken from or put over the
// selection; a password box gives nothing away.
LRESULT OnCopy(HWND hwnd, const EditState& s)
{
    // The clipboard is opened as the last test, so the early return never leaves it open.
    if (s.password || SelStart(s) == SelEnd(s) || !OpenClipboard(hwnd))
        return 0;
    const std::u16string text = s.text.substr(SelStart(s), SelEnd(s) - SelStart(s));
    EmptyClipboard();
    // One unit more than the text, for the terminating zero: 3 characters take 8 bytes.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR)))
    {
        auto* data = static_cast<WCHAR*>(GlobalLock(block));
        std::copy(text.begin(), text.end(), data);
        data[text.size()] = 0;
        GlobalUnlock(block);
        // A successful call hands the block to the clipboard, so it must not be freed here.
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
    return 0;
}

LRESULT OnPaste(HWND hwnd, EditState& s)
{
    if ((StyleOf(hwnd) & ES_READONLY) || !OpenClipboard(hwnd))
        return 0;
    std::u16string text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
        if (const auto* data = static_cast<const WCHAR*>(GlobalLock(block)))
        {
            // The block's size bounds the search for the terminating zero, so text without one is
            // not read past its end.
            const SIZE_T units = GlobalSize(block) / sizeof(WCHAR);
            text.assign(data, std::find(data, data + units, WCHAR(0)));
            GlobalUnlock(block);
        }
    // Closed before the text goes in, because ReplaceSelection notifies the parent, whose handler
    // may want the clipboard itself.
    CloseClipboard();
    if (!text.empty())
        ReplaceSelection(hwnd, s, text, true);
    return 0;
}

LRESULT OnClear(HWND hwnd, EditState& s)
{
    if (!(StyleOf(hwnd) & ES_READONLY))
        ReplaceSelection(hwnd, s, u"", true);
    return 0;
}

LRESULT EditMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, EditState* s)
{
    // Unpacked for every message, but meaningful only for the mouse messages that pass it on.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg)
    {
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd, reinterpret_cast<const MSG*>(lParam));
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, LOWORD(lParam) != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: return OnSetText(hwnd, *s, reinterpret_cast<LPCWSTR>(lParam));
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocusChanged(hwnd, *s, msg);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *s, wParam, p);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, p);
    case WM_LBUTTONUP: return OnButtonUp(*s);
    // Capture can be taken away without a button release; without this the box would go on
    // selecting on later mouse moves.
    case WM_CAPTURECHANGED: s->tracking = false; return 0;
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, *s, static_cast<WCHAR>(wParam));
    case EM_GETSEL: return OnGetSel(*s, reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL:
        // Going through int restores the sign of a -1 passed as a 32-bit value, which SetSelection
        // depends on.
        SetSelection(hwnd, *s, static_cast<LONG_PTR>(static_cast<int>(wParam)),
                     static_cast<LONG_PTR>(static_cast<int>(lParam)));
        return 0;
    case EM_REPLACESEL:
        // This is the program's own edit, so it works in a read-only box. wParam tells whether the
        // change can be undone.
        ReplaceSelection(hwnd, *s, lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(),
                         wParam != 0);
        return 0;
    case EM_GETRECT: return OnGetRect(hwnd, reinterpret_cast<RECT*>(lParam));
    case EM_SCROLLCARET: return TRUE;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LineStarts(s->text).size());
    case EM_LINEINDEX: return OnLineIndex(*s, wParam);
    case EM_LINEFROMCHAR: return OnLineFromChar(*s, wParam);
    case EM_LINELENGTH: return OnLineLength(*s, wParam);
    case EM_GETLINE: return OnGetLine(*s, wParam, reinterpret_cast<LPWSTR>(lParam));
    // A limit of 0 means the largest one. Text already in the box is not shortened by a lower
    // limit.
    case EM_LIMITTEXT: s->limit = wParam ? static_cast<std::size_t>(wParam) : kLargestLimit; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_CANUNDO: return s->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: return OnUndo(hwnd, *s);
    case EM_EMPTYUNDOBUFFER: s->canUndo = false; return 0;
    case EM_SETREADONLY: SetStyleBit(hwnd, ES_READONLY, wParam != 0); return TRUE;
    case EM_SETPASSWORDCHAR: return OnSetPasswordChar(hwnd, *s, static_cast<WCHAR>(wParam));
    case EM_GETPASSWORDCHAR: return s->password;
    case WM_CLEAR: return OnClear(hwnd, *s);
    case WM_COPY: return OnCopy(hwnd, *s);
    case WM_CUT:
        // Copying comes first, while the selection still exists. In a read-only box OnClear then
        // leaves the text in place.
        OnCopy(hwnd, *s);
        return OnClear(hwnd, *s);
    case WM_PASTE: return OnPaste(hwnd, *s);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
    {
        // The state has to exist before other messages reach ControlProc, so it is made in this
        // early creation message.
        auto* s = StatesOf<EditState>().Make(hwnd);
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (cs && (cs->style & ES_PASSWORD))
            s->password = u'*';
        LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        // The default procedure has stored the creation text by now. It is filtered and written
        // back directly, so no change notifications go out while the window is being created.
        s->text = Filter(hwnd, TextOf(hwnd));
        StoreText(hwnd, *s);
        return r;
    }
    return ControlProc(StatesOf<EditState>(), hwnd, msg, wParam, lParam, PaintEdit, EditMessage);
}
// Names of the window properties that carry the previous procedure and the end callback.
// SubclassLabelEdit sets them and LabelEditProc removes them.
const char16_t* kLabelEditProc = u"LumioLabelEditProc";
const char16_t* kLabelEditEnd = u"LumioLabelEditEnd";

// Sits in front of the box's own procedure and turns Enter, Escape and loss of focus into calls of
// the end callback, whose second argument is true to accept and false to cancel. Other messages go
// on to the old procedure.
LRESULT LabelEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto old = reinterpret_cast<WNDPROC>(GetPropW(edit, kLabelEditProc));
    auto end = reinterpret_cast<EndLabelEditFn>(GetPropW(edit, kLabelEditEnd));
    if (!old || !end)
        return old ? CallWindowProcW(old, edit, msg, wParam, lParam) : DefWindowProcW(edit, msg, wParam, lParam);
    // Fetched before the callback runs, since the box may not outlive that call.
    const HWND owner = GetParent(edit);
    switch (msg)
    {
    // Asks for all keys, as a dialog manager would otherwise take Enter and Escape for its default
    // and cancel buttons.
    case WM_GETDLGCODE: return CallWindowProcW(old, edit, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
        {
            end(owner, wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        // The character messages that follow the Enter and Escape key presses are swallowed as
        // well; 0x1B is Escape.
        if (wParam == u'\r' || wParam == 0x1B)
            return 0;
        break;
    case WM_KILLFOCUS:
    {
        // The box handles the loss of focus first, so its state and notifications are done before
        // the callback accepts the text. The box is not used after that.
        LRESULT r = CallWindowProcW(old, edit, msg, wParam, lParam);
        end(owner, true);
        return r;
    }
    case WM_NCDESTROY:
        // Last message of the window: the old procedure is put back and the properties removed.
        // The local copy of old then still gets the message, so the box can do its own cleanup.
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropW(edit, kLabelEditProc);
        RemovePropW(edit, kLabelEditEnd);
        break;
    default: break;
    }
    return CallWindowProcW(old, edit, msg, wParam, lParam);
}
} // namespace

void SubclassLabelEdit(HWND edit, EndLabelEditFn end)
{
    // Stored before the procedure is swapped, so the callback is in place once LabelEditProc can
    // be called. The old procedure is known only from the swap and is recorded right after it.
    SetPropW(edit, kLabelEditEnd, reinterpret_cast<HANDLE>(end));
    if (LONG_PTR old = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc)))
        SetPropW(edit, kLabelEditProc, reinterpret_cast<HANDLE>(old));
}

// Must run before a window of class "Edit" is created.
void RegisterEdit() { RegisterControlClass(u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM); }
} // namespace win::controls
