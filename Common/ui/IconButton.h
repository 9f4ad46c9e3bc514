// A push button with an icon or bitmap (themed where visual styles are on)
// and an optional tooltip; the base of the pop-up and choice buttons.
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"

class CIconButton : public CButton
{
public:
    ~CIconButton() override;
    void SetIcon(HICON icon);
    void SetBitmap(HBITMAP bitmap);
    // Makes the tooltip (a child of the button, inactive) on first use.
    void EnsureToolTip();
    // Only when the tooltip has at least one tool.
    void ActivateToolTip(bool activate);
    // The text of string `textId`: an empty text changes nothing; otherwise
    // one tool (id 1, the client area) shows it, active or not.
    void SetToolTipText(UINT textId, BOOL activate);
    // Relays every message to the tooltip before the base handles it.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    CToolTipCtrl m_toolTip;
};
