// What the Options dialog and its pages ask of the frame that opens them:
// the frame's window and its data manager. The browser and viewer frames
// implement IBrowser; until they exist, tests and callers give their own.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <vector>

class CFileListOptions;
class CGenericOptions;
class CWnd;

// The frame's catalog access as the pages use it (the property pickers'
// context). Opaque here.
class IDataManager;

class IBrowser
{
public:
    virtual ~IBrowser() = default;
    // The frame's main window: the parent of the Options dialog.
    virtual CWnd* GetMainWnd() = 0;
    virtual IDataManager* GetDataManager() = 0;
};

// The property pickers of the properties pane, which pages open. Until the
// properties pane installs its pickers, none is offered and a picker button
// does nothing.
class IPropertyPickers
{
public:
    virtual ~IPropertyPickers() = default;
    // The fields shown with the preview (the generic picker in its mode 1):
    // IDOK with the chosen tags in `chosen`.
    virtual INT_PTR PickPreviewFields(IDataManager* context, CWnd* parent, const std::vector<int32_t>& current,
                                      const std::vector<int32_t>& defaults, std::vector<int32_t>& chosen) = 0;
    // The fields of the custom properties page, written into the general
    // group by the picker itself: IDOK when it changed them.
    virtual INT_PTR PickCustomProperties(IDataManager* context, LockedRefCountPtr<CGenericOptions> group) = 0;
    // The columns of the browser's details view, written into its file-list
    // group by the picker itself: IDOK when it changed them.
    virtual INT_PTR PickColumns(IDataManager* context, LockedRefCountPtr<CFileListOptions> group) = 0;
};
void SetPropertyPickers(IPropertyPickers* pickers);
IPropertyPickers* GetPropertyPickers();
