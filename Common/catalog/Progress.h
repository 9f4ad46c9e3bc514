// CDBProgress: the catalog's progress object. Every progress call becomes a
// percentage and is pushed, with the current text, into the result queue of
// the query that started the run; destruction pushes the final status with
// 100 percent. It never asks a run to stop by itself (IsCancelled is 0); a
// run stops with 1059 when a push is refused because the queue was closed
// (the caller cancelled or timed out).
#pragma once

#include "Common/catalog/CatalogStatus.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/mfc/String.h"

class CQueryResultQueue;

class CDBProgress : public IProgress
{
public:
    explicit CDBProgress(CQueryResultQueue* queue);
    ~CDBProgress() override;
    CDBProgress(const CDBProgress&) = delete;
    CDBProgress& operator=(const CDBProgress&) = delete;

    void Begin(LPCWSTR title, int start, int end, int step, LPCWSTR text, BOOL cancelEnabled) override;
    BOOL SetMessage(LPCWSTR text) override;
    BOOL SetMessageAndStep(LPCWSTR text, int count) override;
    BOOL Step(int count) override;
    BOOL SetPosition(int value) override;
    // The percentage done; 100 when the range is empty or reversed.
    double GetFraction() override { return GetPercent(); }
    double GetPercent() const;
    BOOL IsCancelled() override { return 0; }
    void Show() override {}
    void Hide() override {}
    BOOL Complete() override { return SetPosition(end); }

    void SetResultStatus(int status) { finalStatus = status; }
    int GetPosition() const { return current; }
    const CString& GetText() const { return text; }

private:
    BOOL Report();

    CQueryResultQueue* queue;
    int start = 0;
    int end = 1;
    int step = 1;
    int cancelEnabled = 1;
    int current = 0;
    CString text;
    int finalStatus = QUERY_SUCCEEDED;
};
