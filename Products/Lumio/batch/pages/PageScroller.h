// PageScroller: a page taller than the wizard's operation area (the text
// overlay's and the watermark's tabs) scrolls its content up and down by its
// scroll bar and the mouse wheel.
//
//     PageScroller::FitToOperationArea(GetSafeHwnd());  // before the content is placed
//     scroller.Setup(GetSafeHwnd(), contentHeight);   // once the content is placed
//     if (scroller.Handle(GetSafeHwnd(), message, wParam)) return 0; // in WindowProc
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Window.h"

// A page whose tabs are taller than the operation area: its scroll bar
// (shown only when needed) and the wheel move everything in it up and down.
class PageScroller
{
public:
    static constexpr int kLine = 16; // pixels a line step moves
    // The main page's operation area in dialog units: what a page shows before it scrolls.
    static constexpr int kAreaWidthDlu = 178, kAreaHeightDlu = 68;

    // Sizes the page to the operation area (its frame template may be taller).
    static void FitToOperationArea(HWND page);

    // The content's height in pixels; the bar shows only when it is taller than the page.
    void Setup(HWND page, int contentHeight);
    // WM_VSCROLL and WM_MOUSEWHEEL of the page; true when handled.
    bool Handle(HWND page, UINT message, WPARAM wParam);
    int Position() const { return position; }
    void ScrollTo(HWND page, int to);

private:
    int position = 0, range = 0, pageSize = 0;
};

