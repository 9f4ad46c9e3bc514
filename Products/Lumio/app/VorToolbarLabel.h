// A label on a tool bar: a button that shows only its text, never an image,
// never greyed, and that the customisation sheet does not edit. Saved tool
// bars restore it by its class.
//
//     bar.InsertButton(CVorToolbarLabel(ID_ZOOM_LABEL, u"Zoom:"));
#pragma once

#include "Platform/dock/ToolBar.h"

class CVorToolbarLabel : public CBCGPToolbarButton
{
    DECLARE_SERIAL(CVorToolbarLabel)

public:
    CVorToolbarLabel() { m_bText = TRUE; }
    explicit CVorToolbarLabel(UINT command, LPCWSTR text = nullptr);

    // The kit's painting with the disabled bit cleared for the while.
    void OnDraw(CDC* dc, const RECT& rect, HIMAGELIST images, BCGBUTTON_STATE state) override;
    // No image: the index goes to -1 before the bar measures the button.
    void OnCalculateSize() override;
    BOOL IsEditable() const override { return FALSE; }
};
