// CCommonDialog: the base of the framework's wrappers of the common dialogs
// (file open and save, colour). They are run by the window layer's common
// dialog functions rather than from a template of their own.
#pragma once

#include "Platform/mfc/Dialog.h"

class CCommonDialog : public CDialog
{
public:
    explicit CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }
};
