// The lock every CDIBPtr count change runs under: the process-wide factory's
// critical section, reached through a counted reference that keeps the
// factory alive for the scope. Without a factory a process-wide fallback lock
// keeps counting safe (the pool is then not told about last references).
#pragma once

#include "Common/imaging/DIBFactory.h"

class CDIBHandleScope
{
public:
    CDIBHandleScope();
    ~CDIBHandleScope();
    CDIBHandleScope(const CDIBHandleScope&) = delete;
    CDIBHandleScope& operator=(const CDIBHandleScope&) = delete;

    // The factory, or null when none exists.
    CDIBFactory* Factory() const { return lock_.GetFactory(); }

private:
    CDIBFactoryLock lock_;
};
