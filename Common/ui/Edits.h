// The edit boxes of the program:
//   - CVorEdit, the base of the program's edit boxes: a client-edged box
//     draws a flat one-pixel frame instead of the sunken edge;
//   - CNumericEdit: a non-negative decimal number typed with the user's
//     decimal separator, read and written as a double;
//   - SetWindowTextFitted: a text shortened with "..." to fit a window.
#pragma once

#include "Platform/mfc/Controls.h"

class CVorEdit : public CEdit
{
public:
    CVorEdit() = default;
    ~CVorEdit() override = default;
    void SetFlatBorder(BOOL flat) { m_flatBorder = flat; }
    // -1: a mix of the DC's text (75 %) and background colours.
    void SetBorderColour(COLORREF colour) { m_borderColour = colour; }
    // The frame's colour for a DC whose colours the parent has set.
    COLORREF BorderColourFor(HDC hdc) const;

protected:
    void OnNcPaint();
    DECLARE_MESSAGE_MAP()

    BOOL m_flatBorder = TRUE;
    COLORREF m_borderColour = static_cast<COLORREF>(-1);
};

class CNumericEdit : public CEdit
{
public:
    // Reads the user's decimal separator.
    CNumericEdit();
    ~CNumericEdit() override = default;
    // The text with the separator read as a point; the leading number, 0 for none.
    double GetValue() const;
    // Six decimals without trailing zeros, the separator kept with "00".
    void SetValue(double value);
    const std::u16string& GetSeparator() const { return m_separator; }

protected:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

    std::u16string m_separator;
};

// Sets the text, cut before "..." until it fits the client width of the
// window in its font (a text that fits is set unchanged).
void SetWindowTextFitted(CWnd* window, LPCWSTR text);
