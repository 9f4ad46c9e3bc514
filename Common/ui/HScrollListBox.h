// A list box whose horizontal scroll extent follows its widest string.
#pragma once

#include "Platform/mfc/Controls.h"

class CHScrollListBox : public CListBox
{
public:
    ~CHScrollListBox() override = default;
    void PreSubclassWindow() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The width a string takes in the list's font (tab stops with LBS_USETABSTOPS).
    int TextWidth(LPCWSTR text);
    void RecomputeExtent();
};
