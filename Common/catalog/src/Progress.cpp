/*
 * Turns the position and message of a running operation into queue entries. The setters update the
 * state and call Report, which pushes a heap copy of the text with a percentage. A successful Push
 * takes over that copy; after a failed one it is deleted here. The destructor pushes a last entry
 * with finalStatus at 100.
 */
#include "Common/catalog/Progress.h"

#include "Common/catalog/QueryResultQueue.h"

CDBProgress::CDBProgress(CQueryResultQueue* queue) : queue(queue) {}

CDBProgress::~CDBProgress()
{
    if (!queue)
        return;
    auto* payload = text.IsEmpty() ? nullptr : new CString(text);
    if (!queue->Push(payload, finalStatus, 100))
        delete payload;
}

void CDBProgress::Begin(LPCWSTR, int first, int last, int stepSize, LPCWSTR message, BOOL cancel)
{
    start = first;
    end = last;
    step = stepSize;
    cancelEnabled = cancel;
    current = first;
    SetMessage(message);
}

BOOL CDBProgress::SetMessage(LPCWSTR message)
{
    const CString next = message ? CString(message) : CString();
    // An unchanged text counts as success without a push, so Begin with the same message reports
    // nothing.
    if (next == text)
        return 1;
    text = next;
    return Report();
}

BOOL CDBProgress::SetMessageAndStep(LPCWSTR message, int count)
{
    text = message ? CString(message) : CString();
    current += count * step;
    return Report();
}

BOOL CDBProgress::Step(int count)
{
    current += count * step;
    return Report();
}

BOOL CDBProgress::SetPosition(int value)
{
    current = value;
    return Report();
}

double CDBProgress::GetPercent() const
{
    if (end <= start)
        return 100.0;
    return double(current) * 100.0 / double(end - start);
}

BOOL CDBProgress::Report()
{
    if (!queue)
        return 1;
    const int percent = int(GetPercent());
    auto* payload = text.IsEmpty() ? nullptr : new CString(text);
    if (queue->Push(payload, 0, percent))
        return 1;
    // A closed queue means nobody waits for the run any more: it stops.
    delete payload;
    return 0;
}
