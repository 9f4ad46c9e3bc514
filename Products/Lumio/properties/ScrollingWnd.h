// CScrollingWnd: a child window with a vertical scroll bar that scrolls its
// child windows over a content height its owner sets (the properties pane's
// page host, the import pane's). The range is 0..contentHeight with a page
// of the client height; a content smaller than the client hides the bar.
// Lines move 12 pixels, the wheel 35 pixels a message whatever its delta.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

class CScrollingWnd : public CWnd
{
public:
    static constexpr const char16_t* kClassName = u"LumioScrollingWnd";
    static constexpr int kLineStep = 12;
    static constexpr int kWheelStep = 35;

    CScrollingWnd() = default;
    ~CScrollingWnd() override;

    // The class (CS_DBLCLKS, no cursor, COLOR_BTNFACE + 1) registered once.
    static LPCWSTR RegisterClass();
    BOOL Create(CWnd* parent, const char16_t* name, DWORD style, UINT id);

    // The range set to 0..contentHeight, page the client height; the
    // position as it was before.
    virtual int UpdateScrollRange();
    int GetContentHeight() const { return contentHeight; }
    void SetContentHeight(int height) { contentHeight = height; }
    int GetScrollPosition() const;
    bool IsUpdatingRange() const { return updatingRange != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The position set (clamped by the bar), the children moved by the
    // difference, the window invalidated.
    void ScrollTo(int target);
    void ScrollChildrenBy(int dy);

    HBRUSH ctlBrush = nullptr;
    int updatingRange = 0;
    int contentHeight = 0;
};
