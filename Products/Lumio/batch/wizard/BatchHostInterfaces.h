// What the batch wizard's operation pages and its preview bar ask of the
// main page besides IFilterCB (Products/Lumio/edit/engine/FilterBase.h):
//
// - IBatchProcessHostCB: only batch pages call it: the size of the picture
//   as it enters the page's operation, an operation's settings, the entry
//   the preview shows, the browser options;
// - IBatchProcessLayering: the tool layer over the preview (the resize
//   page's frame needs it);
// - IBatchProcessingCB: the preview bar's zoom or scroll changed.
//
// User-interface thread only.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

class CBatchPlusOperation;
class CBrowserOptions;

class IBatchProcessHostCB
{
public:
    virtual ~IBatchProcessHostCB() = default;
    // The full-resolution size at the input of the current operation: the
    // chosen file's size through the activated rotate, crop and resize
    // before it.
    virtual void GetStageInputSize(int* width, int* height) = 0;
    virtual CBatchPlusOperation* GetOperationSettings(int type) = 0;
    // A new handle to the entry the preview shows (empty: none).
    virtual DirEntryRefCountPtr GetChosenEntry() = 0;
    // The host's browser options, or an empty handle.
    virtual LockedRefCountPtr<CBrowserOptions> GetBrowserOptions() = 0;
};

class IBatchProcessLayering
{
public:
    virtual ~IBatchProcessLayering() = default;
    virtual void BeginToolLayer() = 0;
    virtual void EndToolLayer() = 0;
};

class IBatchProcessingCB
{
public:
    virtual ~IBatchProcessingCB() = default;
    virtual void OnViewChanged() = 0;
};
