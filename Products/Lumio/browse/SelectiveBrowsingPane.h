// CSelectiveBrowsingPane: the side pane at the left of the browser's list
// that belongs to an active view filter ("SelectiveBrowsingPane", id 112).
// The list's controller makes, owns and destroys it with the other parts;
// the wrapper places it, collapses it to 7 pixels and hides it, showing it
// only while the view filter reports an active filter (mode bit 0x10).
// What the pane shows belongs to the browser and is not here yet: it is an
// empty side pane with the width, grip and auto-hide of every side pane.
//
//     CSelectiveBrowsingPane pane(wrapper, wrapper);
//     pane.Create(wrapper);
//
// User-interface thread only.
#pragma once

#include "Common/ui/BasePane.h"

class CSelectiveBrowsingPane : public CBasePane
{
public:
    static constexpr UINT kControlId = 112;

    // `frame` holds the drag bar and places the pane; `neighbour` lies beside it.
    CSelectiveBrowsingPane(CWnd* frame, CWnd* neighbour);
    ~CSelectiveBrowsingPane() override;
    CSelectiveBrowsingPane(const CSelectiveBrowsingPane&) = delete;
    CSelectiveBrowsingPane& operator=(const CSelectiveBrowsingPane&) = delete;

    // A visible child of `parent` named "SelectiveBrowsingPane".
    BOOL Create(CWnd* parent, UINT id = kControlId);
};
