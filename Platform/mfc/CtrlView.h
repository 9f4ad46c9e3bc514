// CListView: a view that is a list-view control ("SysListView32") itself.
// The window is the control, so GetListCtrl answers the view as its
// CListCtrl; a derived view adds its own messages through its message map
// and answers the control's reflected notifications (custom draw ...).
#pragma once

#include "Platform/mfc/ListCtrl.h"

class CListView : public CListCtrl
{
public:
    CListCtrl& GetListCtrl() { return *this; }
    const CListCtrl& GetListCtrl() const { return *this; }
};
