// The read-only information pages of the properties pane:
//   - CPropsNoSel (template 155), the no-selection tab's page: the folders
//     (3377) and files (3378) of the frame's file list, while nothing is
//     selected.
// Their texts are dialog texts of their templates; nothing is editable.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/properties/PropertyDialog.h"

class CPropsNoSel : public CPropertyDialog
{
public:
    static constexpr UINT kTemplate = 155;
    static constexpr int kFolderCount = 3377;
    static constexpr int kFileCount = 3378;

    explicit CPropsNoSel(CPropertyBar2* pane) : CPropertyDialog(kTemplate, pane) {}
    void UpdateFromSelection() override;
    bool IsApplicable(const CDirRefTable& selection) override { return selection.GetCount() == 0; }
};
