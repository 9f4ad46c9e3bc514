// The progress of a long run that reports to a result queue when its caller
// gave one; the final report (sent when the run ends) carries its status.
#pragma once

#include "Common/catalog/CatalogStatus.h"
#include "Common/catalog/Progress.h"

#include <optional>

class QueueProgress
{
public:
    explicit QueueProgress(CQueryResultQueue* queue)
    {
        if (queue)
            progress.emplace(queue);
    }
    // Null without a queue.
    CDBProgress* Sink() { return progress ? &*progress : nullptr; }
    int Finish(int status)
    {
        if (progress)
            progress->SetResultStatus(status == DB_OK ? QUERY_SUCCEEDED : status);
        return status;
    }

private:
    std::optional<CDBProgress> progress;
};
