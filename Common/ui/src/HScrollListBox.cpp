// The list box whose horizontal extent follows its widest string.

#include "Common/ui/HScrollListBox.h"

#include <algorithm>
#include <vector>

void CHScrollListBox::PreSubclassWindow() { CListBox::PreSubclassWindow(); }

int CHScrollListBox::TextWidth(LPCWSTR text)
{
    if (!text)
        return 0;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    int width = 0;
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    if (GetStyle() & LBS_USETABSTOPS)
        width = LOWORD(GetTabbedTextExtentW(dc, text, length, 0, nullptr)) + 2;
    else
    {
        SIZE size{};
        GetTextExtentPoint32W(dc, text, length, &size);
        width = size.cx + 3;
    }
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return width;
}

void CHScrollListBox::RecomputeExtent()
{
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    int widest = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        std::vector<WCHAR> text(static_cast<std::size_t>(std::max(0, GetTextLen(i))) + 1, 0);
        GetText(i, text.data());
        widest = std::max(widest, TextWidth(text.data()));
    }
    SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest));
    SetCursor(previous);
}

LRESULT CHScrollListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = CListBox::WindowProc(message, wParam, lParam);
    switch (message)
    {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
        if (result != LB_ERR && result != LB_ERRSPACE && (!(GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ||
                                                         (GetStyle() & LBS_HASSTRINGS)))
        {
            const int width = TextWidth(reinterpret_cast<LPCWSTR>(lParam));
            if (width > static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT)))
                SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width));
        }
        break;
    case LB_DELETESTRING:
    case LB_DIR:
        if (result != LB_ERR && result != LB_ERRSPACE)
            RecomputeExtent();
        break;
    case LB_RESETCONTENT: SendMessage(LB_SETHORIZONTALEXTENT, 0); break;
    default: break;
    }
    return result;
}
