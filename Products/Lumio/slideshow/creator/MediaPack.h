// CMediaPack: a bare dialog (template 10396) without data or handlers of
// its own; nothing in the program opens it.
#pragma once

#include "Platform/mfc/Dialog.h"

class CMediaPack : public CDialog
{
public:
    enum : UINT
    {
        IDD = 10396,
    };
    explicit CMediaPack(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
};
