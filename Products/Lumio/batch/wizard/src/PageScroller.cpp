// The scrolling of an operation page taller than the room it is given.
#include "Products/Lumio/batch/wizard/PageScroller.h"

#include "Platform/windows/Dialog.h"
#include "Platform/windows/Scrolling.h"

#include <algorithm>

namespace
{
// Windows reports wheel turns in multiples of this, 120 for one notch.
constexpr int kWheelDelta = 120;
} // namespace

void PageScroller::FitToOperationArea(HWND page)
{
    RECT area{0, 0, kAreaWidthDlu, kAreaHeightDlu};
    // Dialog units depend on the page's font, so the dialog itself converts them to pixels. If
    // that fails, the page keeps its size.
    if (!::MapDialogRect(page, &area))
        return;
    ::SetWindowPos(page, nullptr, 0, 0, area.right - area.left, area.bottom - area.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PageScroller::Setup(HWND page, int contentHeight)
{
    // Moves the children back to the top while the old range and position still hold; merely
    // setting position to 0 would leave them shifted.
    ScrollTo(page, 0);
    RECT client{};
    ::GetClientRect(page, &client);
    pageSize = client.bottom;
    range = std::max(0, contentHeight - pageSize);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The thumb reaches at most nMax - nPage + 1. Content of 500 on a page of 300 gives 499 - 300
    // + 1 = 200, which equals range.
    info.nMax = range > 0 ? contentHeight - 1 : 0;
    info.nPage = range > 0 ? static_cast<UINT>(pageSize) : 0;
    info.nPos = 0;
    ::SetScrollInfo(page, SB_VERT, &info, TRUE);
    ::ShowScrollBar(page, SB_VERT, range > 0 ? TRUE : FALSE);
    position = 0;
}

void PageScroller::ScrollTo(HWND page, int to)
{
    // Callers may pass targets outside the content; they end at 0 or range. Going from 0 to 40
    // then scrolls by 0 - 40, which lifts the children by 40.
    to = std::clamp(to, 0, range);
    if (to == position)
        return;
    ::ScrollWindowEx(page, 0, position - to, nullptr, nullptr, nullptr, nullptr,
                     SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    position = to;
    ::SetScrollPos(page, SB_VERT, position, TRUE);
}

bool PageScroller::Handle(HWND page, UINT message, WPARAM wParam)
{
    if (message == WM_MOUSEWHEEL && range > 0)
    {
        // The delta is signed: turning the wheel towards the user gives -120, which raises the
        // position by three lines.
        const int delta = static_cast<short>(HIWORD(wParam));
        ScrollTo(page, position - delta / kWheelDelta * 3 * kLine);
        return true;
    }
    if (message != WM_VSCROLL)
        return false;
    switch (LOWORD(wParam))
    {
    case SB_LINEUP: ScrollTo(page, position - kLine); break;
    case SB_LINEDOWN: ScrollTo(page, position + kLine); break;
    case SB_PAGEUP: ScrollTo(page, position - pageSize); break;
    case SB_PAGEDOWN: ScrollTo(page, position + pageSize); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(page, static_cast<short>(HIWORD(wParam))); break;
    case SB_TOP: ScrollTo(page, 0); break;
    case SB_BOTTOM: ScrollTo(page, range); break;
    default: break;
    }
    return true;
}
