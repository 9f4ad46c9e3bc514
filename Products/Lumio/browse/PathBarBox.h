// CPathBarBox: what the boxes of the path bar share. Each is a child window
// holding one themed drop-down combo box; the box makes the combo when it is
// created (OnCreate), keeps it as wide as itself, repaints when it loses the
// focus and hands the combo's notifications to OnComboNotify.
#pragma once

#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/browse/ThemedComboBox.h"

class CPathBarBox : public CWnd
{
public:
    // A visible child of the parent, clipping siblings and children.
    BOOL CreateBox(CWnd* parent, UINT id, int width, int height);

protected:
    // Makes the combo; -1 fails the window's creation.
    virtual int OnCreate() = 0;
    virtual void OnComboNotify(UINT code) = 0;
    virtual CMyComboBoxEx& BoxCombo() = 0;
    virtual UINT BoxComboId() const = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The system's message font, the box's and its combo's.
    CFont font;
};
