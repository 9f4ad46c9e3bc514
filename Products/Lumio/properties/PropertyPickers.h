// The properties pane's pickers as the Options pages reach them
// (IPropertyPickers): the preview fields open the ordered tag picker, the
// columns the column picker, the custom page's arrangement the
// custom-properties picker; the tile fields are the file list's own picker,
// which stands in front of these (InstallTilesPicker).
//
//     InstallPropertyPickers();   // at start-up, before InstallTilesPicker
//
// The data manager gives the metadata fields: the one given, else the
// application's, else one of the pickers' own made at the first pick.
#pragma once

#include "Products/Lumio/app/FrameInterfaces.h"

#include <memory>

class CDataManager;

struct PropertyPickersOptions
{
    CDataManager* dataManager = nullptr;
};

class CPropertyPickers : public IPropertyPickers
{
public:
    explicit CPropertyPickers(const PropertyPickersOptions& options);
    ~CPropertyPickers() override;
    INT_PTR PickPreviewFields(IDataManager* context, CWnd* parent, const std::vector<int32_t>& current,
                              const std::vector<int32_t>& defaults, std::vector<int32_t>& chosen) override;
    INT_PTR PickCustomProperties(IDataManager* context, LockedRefCountPtr<CGenericOptions> group) override;
    INT_PTR PickColumns(IDataManager* context, LockedRefCountPtr<CFileListOptions> group) override;
    // Not these pickers' (IDCANCEL): the tile picker answers it.
    INT_PTR PickTileFields(IDataManager* context, LockedRefCountPtr<CFileListOptions> group, int mode) override;

private:
    CDataManager* Fields();

    PropertyPickersOptions options;
    std::unique_ptr<CDataManager> ownFields;
};

// Installs the pickers for the program, once.
void InstallPropertyPickers();
