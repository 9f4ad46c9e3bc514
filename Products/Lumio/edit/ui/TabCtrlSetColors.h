// Tab controls in the edit-mode colours (EditColors): CTabCtrlSetColors
// paints its strip, tabs and body itself and takes over the tab control's
// scroll arrows with the scheme-coloured spin control; CTabCtrlSetGroupColors
// paints the tabs as one flat bar in a group colour (system colours with the
// colour switch off). A tab's item data may point to a TabItemColour whose
// flag bit 0 gives that tab's text its own colour.
#pragma once

#include "Common/ui/FlatControls.h"

#include "Platform/mfc/CommonControls.h"

struct TabItemColour
{
    DWORD flags;     // bit 0: draw the text in `colour`
    COLORREF colour;
};

class CTabCtrlSetColors : public CTabCtrl
{
public:
    CTabCtrlSetColors() = default;
    ~CTabCtrlSetColors() override = default;

    // Created by code: owner-draw fixed and buttons styles are added.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int item, TCITEMW* tab);
    LONG InsertItem(int item, LPCWSTR text);
    LONG InsertItem(int item, LPCWSTR text, int image);
    LONG InsertItem(UINT mask, int item, LPCWSTR text, int image, LPARAM data);
    // Takes over the first "msctls_updown32" child once it exists.
    void SubclassUpDown();
    bool IsUpDownSubclassed() const { return upDownSubclassed != FALSE; }

    virtual BOOL GetUseColors() const { return useColors; }
    virtual void SetUseColors(BOOL on) { useColors = on; }
    // Colour 2 of the edit colours.
    virtual COLORREF GetBackColor() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Paint(HDC dc);
    void EraseBody(HDC dc);
    int ItemText(int item, WCHAR* buffer, int size, int* image, LPARAM* data) const;

    BOOL upDownSubclassed = FALSE;
    CVorSpinButtonCtrl upDown;
    BOOL useColors = TRUE;
};

class CTabCtrlSetGroupColors : public CTabCtrlSetColors
{
public:
    CTabCtrlSetGroupColors();
    COLORREF groupColor;

protected:
    void Paint(HDC dc) override;
};
