// Pieces shared by the standard control classes: per-window state, the
// notification to the parent, the control's font and its colours.
#pragma once

#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"

#include <memory>
#include <string>
#include <unordered_map>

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

// The window procedure every control shares: its state is made on
// WM_NCCREATE and dropped on WM_NCDESTROY, a window without state gets the
// default handling, the background is never erased (the control paints all of
// it) and WM_PAINT and WM_PRINTCLIENT draw through `paint(hwnd, hdc)`. Every
// other message goes to `handle(hwnd, msg, wParam, lParam, state)`.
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
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: paint(hwnd, reinterpret_cast<HDC>(wParam)); return 0;
    default: return handle(hwnd, msg, wParam, lParam, s);
    }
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

inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// The font a control draws with: the one set by WM_SETFONT, else the GUI font.
inline HFONT FontOr(HFONT font)
{
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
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

// Case-insensitive comparison of UTF-16 text, as the list controls sort and search.
int CompareNoCase(const std::u16string& a, const std::u16string& b);
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix);

void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterTrackbar();
void RegisterUpDown();
void RegisterProgress();
void RegisterScrollBar();
void RegisterToolTip();
void RegisterTab();
void RegisterHeader();
void RegisterListView();
void RegisterTreeView();
void RegisterToolbar();
} // namespace win::controls
