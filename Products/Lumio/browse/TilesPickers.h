// The property pickers the Options dialog's pages reach, with the tile
// fields' picker of this folder in front (InstallTilesPicker, in
// TilesPickerDialog.h, installs it for the program). Kept apart from the
// dialog's header: the pages' frame interfaces share names with the
// browser's.
#pragma once

#include "Products/Lumio/app/FrameInterfaces.h"

#include <memory>

class CDataManager;

// The picker as the Options dialog's pages reach it: the tile fields open
// this dialog (parented to the active window); the other pickers go to the
// ones installed before (none: IDCANCEL). The data manager gives the
// metadata fields (null: one of the picker's own, made at the first pick);
// the frame's context is not needed for them.
struct TilesPickersOptions
{
    CDataManager* dataManager = nullptr;
    IPropertyPickers* others = nullptr;
};

class CTilesPickers : public IPropertyPickers
{
public:
    explicit CTilesPickers(const TilesPickersOptions& options);
    ~CTilesPickers() override;
    INT_PTR PickPreviewFields(IDataManager* context, CWnd* parent, const std::vector<int32_t>& current,
                              const std::vector<int32_t>& defaults, std::vector<int32_t>& chosen) override;
    INT_PTR PickCustomProperties(IDataManager* context, LockedRefCountPtr<CGenericOptions> group) override;
    INT_PTR PickColumns(IDataManager* context, LockedRefCountPtr<CFileListOptions> group) override;
    INT_PTR PickTileFields(IDataManager* context, LockedRefCountPtr<CFileListOptions> group, int mode) override;

private:
    TilesPickersOptions options;
    std::unique_ptr<CDataManager> ownFields;
};

