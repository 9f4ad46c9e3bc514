// Pieces shared by the standard control classes: per-window state, the
// notification to the parent, the control's font and its colours.
#pragma once

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include "Platform/win32/CaseMap.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace win::controls
{
// State of one control window, created on WM_NCCREATE and dropped on
// WM_NCDESTROY. Controls live on the GUI thread, so no lock is needed.
template <class State> class StateTable
{
public:
    State* Find(HWND hwnd)
    {
        auto it = states.find(hwnd);
        return it == states.end() ? nullptr : it->second.get();
    }
    State* Make(HWND hwnd)
    {
        auto& s = states[hwnd];
        s = std::make_unique<State>();
        return s.get();
    }
    void Drop(HWND hwnd) { states.erase(hwnd); }

private:
    std::unordered_map<HWND, std::unique_ptr<State>> states;
};

// The state table of a control class, one for each state type.
template <class State> StateTable<State>& StatesOf()
{
    static StateTable<State> table;
    return table;
}

// The window procedure every control shares: its state is made on
// WM_NCCREATE and dropped on WM_NCDESTROY, a window without state gets the
// default handling, the background is never erased (the control paints all of
// it) and WM_PAINT and WM_PRINTCLIENT draw through `paint(hwnd, hdc, state)`.
// Every other message goes to `handle(hwnd, msg, wParam, lParam, state)`.
template <class State, class PaintFn, class HandleFn>
LRESULT ControlProc(StateTable<State>& table, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, PaintFn&& paint,
                    HandleFn&& handle)
{
    if (msg == WM_NCCREATE)
    {
        table.Make(hwnd);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    State* s = table.Find(hwnd);
    if (!s)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_NCDESTROY: table.Drop(hwnd); return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc, s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: paint(hwnd, reinterpret_cast<HDC>(wParam), s); return 0;
    default: return handle(hwnd, msg, wParam, lParam, s);
    }
}

// The window procedure of a control class: ControlProc over the class's
// state table (`states()`, StatesOf<State> as a rule), painter and message handler.
template <auto states, auto paint, auto handle>
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ControlProc(states(), hwnd, msg, wParam, lParam, paint, handle);
}

// WM_SETFONT: keeps the control's font and redraws when asked to.
inline LRESULT SetControlFont(HWND hwnd, HFONT& font, WPARAM wParam, bool redraw)
{
    font = reinterpret_cast<HFONT>(wParam);
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

inline int ControlId(HWND hwnd) { return GetDlgCtrlID(hwnd); }

// WM_COMMAND with the control's id and a notification code, to the parent.
inline void NotifyParent(HWND hwnd, int code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(ControlId(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// The header of a WM_NOTIFY this control sends.
inline NMHDR NotifyHeader(HWND hwnd, UINT code)
{
    return NMHDR{hwnd, static_cast<UINT_PTR>(ControlId(hwnd)), code};
}

// Sends WM_NOTIFY to the parent; `hdr` is the first member of the structure
// the parent receives. Returns the parent's answer, 0 without a parent.
inline LRESULT SendNotify(HWND hwnd, NMHDR& hdr)
{
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageW(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)) : 0;
}

// A WM_NOTIFY that carries only its header.
inline LRESULT NotifyCode(HWND hwnd, UINT code)
{
    NMHDR hdr = NotifyHeader(hwnd, code);
    return SendNotify(hwnd, hdr);
}

// WM_SETFOCUS / WM_KILLFOCUS of a control that shows its focus and tells its
// parent (NM_SETFOCUS / NM_KILLFOCUS).
inline LRESULT FocusChanged(HWND hwnd, UINT msg, bool& focused)
{
    focused = msg == WM_SETFOCUS;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyCode(hwnd, focused ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

// Copies text into a caller's buffer of `size` characters, cut to fit and
// ended by a 0. Returns the characters copied; nothing without a buffer.
inline std::size_t CopyTextOut(const std::u16string& text, LPWSTR out, int size)
{
    if (!out || size <= 0)
        return 0;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
    return n;
}

// Registers a control's window class: global, with the arrow cursor unless
// another is named.
inline void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, LPCWSTR cursor = IDC_ARROW)
{
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// An index into a list after item `erased` went: none (-1) where it named
// that item, one less where it stood after it.
inline void IndexAfterErase(int& index, int erased)
{
    if (index == erased)
        index = -1;
    else if (index > erased)
        --index;
}

// Sets one of a control's values and answers the one it replaces, as the
// messages that set image lists and widths do.
template <class T> LRESULT Exchange(T& slot, T value)
{
    T old = std::exchange(slot, value);
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<LRESULT>(old);
    else
        return static_cast<LRESULT>(old);
}

inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// The font a control draws with: the one set by WM_SETFONT, else the GUI font.
inline HFONT FontOr(HFONT font)
{
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The height of a line of text in the control's font (FontOr).
inline int FontLineHeight(HWND hwnd, HFONT font)
{
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, FontOr(font));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return tm.tmHeight;
}

// The width of `text` in the control's font (FontOr).
inline int FontTextWidth(HWND hwnd, HFONT font, const std::u16string& text)
{
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, FontOr(font));
    SIZE size{};
    GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return size.cx;
}

// Asks the parent for the background brush (WM_CTLCOLOR*); the answer sets
// the DC's colours too.
inline HBRUSH ParentBrush(HWND hwnd, HDC hdc, UINT msg)
{
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, msg, reinterpret_cast<WPARAM>(hdc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
    else
        brush = reinterpret_cast<HBRUSH>(DefWindowProcW(hwnd, msg, reinterpret_cast<WPARAM>(hdc),
                                                        reinterpret_cast<LPARAM>(hwnd)));
    return brush;
}

inline std::u16string TextOf(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    n = GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// The character after a single '&' of a control's or menu item's text ("&&"
// is a literal ampersand), upper-cased; 0 when the text has none.
inline WCHAR MnemonicOf(const std::u16string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&')
        {
            if (text[i + 1] != u'&')
                return win32::ToUpper16(text[i + 1]);
            ++i;
        }
    return 0;
}

// Case-insensitive comparison of UTF-16 text, as the list controls sort and search.
int CompareNoCase(const std::u16string& a, const std::u16string& b);
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix);

void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterComboBoxEx();
void RegisterTrackbar();
void RegisterUpDown();
void RegisterProgress();
void RegisterHotKeyControl();
void RegisterDateTimePick();
void RegisterRichEdit();
// Paints a control anew and answers `result` (the tail of a message that
// changed what it shows).
inline LRESULT Redraw(HWND hwnd, LRESULT result)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    return result;
}

void RegisterScrollBar();
void RegisterToolTip();
void RegisterTab();
void RegisterHeader();
void RegisterListView();
void RegisterTreeView();
void RegisterToolbar();
// TB_CUSTOMIZE: the Customize dialog of a toolbar, modal over its parent.
void RunToolbarCustomize(HWND toolbar);
void RegisterStatusBar();

// The in-place label editor of the list and tree views: an Edit window
// subclassed so that Enter ends the edit keeping the text, Escape ends it
// dropping the text and losing the focus ends it keeping the text. `end` is the
// owning control's end of the edit, called with the edit's parent.
using EndLabelEditFn = void (*)(HWND owner, bool keep);
void SubclassLabelEdit(HWND edit, EndLabelEditFn end);
} // namespace win::controls
