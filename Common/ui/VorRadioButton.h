// A radio button for panels with coloured or themed backgrounds: the
// standard circle, with its own word-wrapped, vertically centred text drawn
// transparently over the background brush of the dialog that holds it. It
// ignores keyboard-cue changes, which would repaint it with its own face.
#pragma once

#include "Platform/mfc/Controls.h"

class CVorRadioButton : public CButton
{
public:
    static constexpr int kGlyphColumn = 16; // 96-DPI pixels left of the text

    // Enables or disables, or changes the text, without a flash of the
    // standard painting: drawing is off during the change, then the whole
    // control is invalidated.
    void EnableWithRepaint(BOOL enable);
    void SetTextWithRepaint(LPCWSTR text);

protected:
    void OnPaint();
    LRESULT OnUpdateUIState(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
