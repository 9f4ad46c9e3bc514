#include "Products/Lumio/edit/panels/BrushGroups.h"

#include "Products/Lumio/edit/engine/EditMgr.h"

CRepairBrushGroup::CRepairBrushGroup(int pixelFormat, int pageType)
{
    if ((pageType == -1 || pageType == 0) && CRepairToolDlg::SupportsPixelFormat(pixelFormat))
    {
        AddPage(&repair);
        added = true;
    }
}

CRepairBrushGroup::~CRepairBrushGroup()
{
    // The page's window goes before the sheet's.
    if (repair.m_hWnd)
        repair.DestroyWindow();
}

void RegisterBrushPanels()
{
    CEditMgr::SetGroupMaker(u"HEALING_BRUSH", [](const FilterGroupArguments& a) -> IFilterBase* {
        return new CRepairBrushGroup(a.pixelFormat, a.page);
    });
}
