// A loop over indices shared among the process's kept workers and the
// calling thread, that only the calling thread reports and that a report
// can stop: the filters whose rows or lines write pixels of their own use it
// for the same bytes at any thread count and progress from one thread.
//
//     bool done = IP_ForEachReportedIndex(rows, runners,
//                                         [&](int finished) { return Report(finished - 1, rows); },
//                                         [&](int y) { ... row y ... });
#pragma once

#include "Platform/win32/WorkerPool.h"

#include <algorithm>
#include <atomic>

// Calls body(i) once for every i in [0, count), in runs of indices handed to
// whichever of `runners` (the calling thread among them) is free; body may
// answer false (out of memory) to stop the loop. The calling thread calls
// report(indices finished so far) after each of its indices, and once at the
// end when the others took them all; a false answer stops the indices not
// begun. True when every index ran.
template <class Report, class Body>
bool IP_ForEachReportedIndex(int count, int runners, Report&& report, Body&& body)
{
    if (count <= 0)
        return true;
    runners = std::clamp(runners, 1, count);
    const int chunk = std::max(1, count / (runners * 8));
    const int runs = (count + chunk - 1) / chunk;
    std::atomic<int> done{0};
    std::atomic<bool> going{true};
    bool reported = false;
    auto run = [&](int r, int slot) {
        const int lo = r * chunk, hi = std::min(count, lo + chunk);
        for (int i = lo; i < hi && going.load(std::memory_order_relaxed); ++i)
        {
            if (!body(i))
                going.store(false, std::memory_order_relaxed);
            const int finished = done.fetch_add(1, std::memory_order_relaxed) + 1;
            if (slot == 0)
            {
                reported = true;
                if (!report(finished))
                    going.store(false, std::memory_order_relaxed);
            }
        }
    };
    if (runners == 1)
        for (int r = 0; r < runs; ++r)
            run(r, 0);
    else
        win32::RunPoolTasks(runs, runners - 1, run);
    if (going.load() && !reported && !report(count))
        return false;
    return going.load() && done.load() == count;
}
