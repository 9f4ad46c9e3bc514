// The painting groups: "HEALING_BRUSH" with its one page, the repair brush
// page (CRepairToolDlg), for pictures of pixel formats 40 and 48 when the
// group is opened at page -1 or 0. RegisterBrushPanels gives the engine
// the group's maker; the viewer calls it once with the other panels'.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/RepairToolPage.h"

class CRepairBrushGroup : public CDrawingToolDlgParent
{
public:
    CRepairBrushGroup(int pixelFormat, int pageType);
    ~CRepairBrushGroup() override;
    CRepairToolDlg& GetRepairPage() { return repair; }
    bool HasRepairPage() const { return added; }

private:
    CRepairToolDlg repair;
    bool added = false;
};

void RegisterBrushPanels();
