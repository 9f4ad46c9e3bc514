// CMyComboBoxEx: the drop-down combo box of the path and search boxes. While
// the keyboard focus is elsewhere it draws itself flat in the colour
// scheme's colours: the background, a one-pixel frame that lights up while
// the pointer is over the box, an optional 16 x 16 icon at the left and the
// drop-down arrow; while the focus is inside it looks like any combo box.
// Its colours come from a replaceable provider, CCustomColors.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/windows/ImageList.h"

#include <memory>

// The colours of a themed combo box, read from the scheme at each call.
class CCustomColors
{
public:
    virtual ~CCustomColors() = default;
    virtual COLORREF GetBackgroundColor(); // scheme 152
    virtual COLORREF GetTextColor();       // scheme 153
    virtual COLORREF GetHotFrameColor();   // scheme 121
    virtual COLORREF GetFrameColor();      // scheme 154
};

class CMyComboBoxEx : public CComboBox
{
public:
    static constexpr UINT_PTR kHotTimer = 1;
    static constexpr UINT kHotTimerMs = 100;
    static constexpr int kIconSize = 16;
    static constexpr int kIconLeft = 3;
    static constexpr int kButtonWidth = 17;

    CMyComboBoxEx();
    ~CMyComboBoxEx() override;

    // Replaces and frees the provider; null or the same provider again is ignored.
    void SetCustomColors(CCustomColors* provider);
    CCustomColors* GetCustomColors() const { return colors.get(); }
    // The icon at the left: an image of the list (-1: none).
    void SetIcon(HIMAGELIST list, int index);
    int GetIconIndex() const { return iconIndex; }
    bool IsHot() const { return hot; }
    // Whether the keyboard focus is the window or one of its descendants.
    static BOOL IsFocusWithin(HWND window);

    // The drop-down box of a path bar's box: `dropHeight` pixels of list
    // below a field as wide as the box.
    BOOL CreateDropDown(CWnd* parent, UINT id, int width, int dropHeight);
    // The field keeps its height; the width follows the box around it.
    void FitWidth(int width);
    // The system's message font in `font`, set on the box and on `owner`.
    void UseMessageFont(CFont& font, CWnd* owner);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The colour the edit field's text takes in the flat look.
    virtual COLORREF FlatTextColor();
    void PaintFlat(HDC dc);
    void PlaceEdit();

private:
    std::unique_ptr<CCustomColors> colors;
    HBRUSH brush = nullptr;
    HIMAGELIST images = nullptr;
    int iconIndex = -1;
    bool hot = false;
};
