// PageScroller: an operation page taller than the room the main page gives
// it scrolls its content up and down by its scroll bar and the mouse wheel.
// The base of the pages (CTabFilterPageEx) does this for every page the main
// page sizes to its room; the text overlay and watermark pages size
// themselves to the operation area and scroll their taller tabs with one of
// their own.
//
//     PageScroller::FitToOperationArea(GetSafeHwnd());  // before the content is placed
//     scroller.Setup(GetSafeHwnd(), contentHeight);   // once the content is placed
//     if (scroller.Handle(GetSafeHwnd(), message, wParam)) return 0; // in WindowProc
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Window.h"

class PageScroller
{
public:
    static constexpr int kLine = 16; // pixels a line step moves
    // The main page's operation area in dialog units (control 10581 of
    // template 10007): what a page shows before it scrolls.
    static constexpr int kAreaWidthDlu = 178, kAreaHeightDlu = 84;

    // Sizes the page to the operation area (its frame template may be taller).
    static void FitToOperationArea(HWND page);

    // The content's height in pixels; the bar shows only when it is taller
    // than the page. The content is first scrolled back to its top.
    void Setup(HWND page, int contentHeight);
    // WM_VSCROLL and WM_MOUSEWHEEL of the page; true when handled.
    bool Handle(HWND page, UINT message, WPARAM wParam);
    int Position() const { return position; }
    int Range() const { return range; }
    void ScrollTo(HWND page, int to);

private:
    int position = 0, range = 0, pageSize = 0;
};
