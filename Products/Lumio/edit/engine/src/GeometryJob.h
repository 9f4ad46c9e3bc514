// The develop geometry job: one record per run of the worker thread. The
// worker touches only this record and reference-counted pictures; the
// user-interface thread reads it after the worker's message or after
// waiting for its thread. `cancel` is the only word both write.
#pragma once

#include "Common/imaging/DevelopParams.h"
#include "Products/Lumio/edit/engine/EditMgr.h"

#include <atomic>
#include <memory>

struct CEditMgr::GeometryJob
{
    int fullSize = 0;
    std::unique_ptr<CDevelopParams> params = std::make_unique<CDevelopParams>();
    CDIBPtr source, sourceBeforeTransform, processedTabSrc, unprocessedTab;
    HANDLE thread = nullptr;
    std::atomic<int> cancel{0};
    int succeeded = 0;
    bool memoryShort = false;
    GeometryRenderer render;
    HWND reportTo = nullptr; // the engine's timer window: the worker posts its end there
};
