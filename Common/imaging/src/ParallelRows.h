// Sharing a loop's indices among threads, on the process's kept workers
// (Platform/win32's pool) and the calling thread. Each index is handled by
// exactly one thread, so loops whose iterations write disjoint memory give
// the same bytes whatever the thread count.
#pragma once

#include "Common/imaging/KernelThreads.h"
#include "Platform/win32/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace kernels
{

// Worker count for `threads` (0 or less: the kernel setting, else one per
// processor), never more than the number of indices.
inline int ThreadCountFor(int threads, int count)
{
    if (threads <= 0)
        threads = IP_GetKernelThreads();
    if (threads <= 0)
    {
        unsigned processors = std::thread::hardware_concurrency();
        threads = processors ? static_cast<int>(processors) : 1;
    }
    return std::max(1, std::min(threads, count));
}

// Calls body(index, thread) for every index in [begin, end): the indices
// fall into one contiguous block per worker (ThreadCountFor), block t
// handed to body with thread t, so per-thread scratch indexed by t is used by
// one block at a time. Blocks go to whichever runner is free.
template <typename Body>
void ParallelFor(int begin, int end, int threads, Body&& body)
{
    int count = end - begin;
    if (count <= 0)
        return;
    int n = ThreadCountFor(threads, count);
    auto block = [&](int t, int) {
        int lo = begin + static_cast<int>(static_cast<long long>(count) * t / n);
        int hi = begin + static_cast<int>(static_cast<long long>(count) * (t + 1) / n);
        for (int i = lo; i < hi; ++i)
            body(i, t);
    };
    win32::RunPoolTasks(n, n - 1, block);
}

// Calls body(index, thread) for every index in [begin, end), handing out
// runs of `chunk` indices to whichever thread is free: a thread held up by a
// busy machine delays only its current run. Each index is still handled by
// exactly one thread; the calling thread is thread 0.
template <typename Body>
void ParallelForDynamic(int begin, int end, int threads, int chunk, Body&& body)
{
    int count = end - begin;
    if (count <= 0)
        return;
    chunk = std::max(1, chunk);
    const int runs = (count + chunk - 1) / chunk;
    int n = ThreadCountFor(threads, runs);
    auto run = [&](int r, int slot) {
        int lo = begin + r * chunk;
        int hi = std::min(end, lo + chunk);
        for (int i = lo; i < hi; ++i)
            body(i, slot);
    };
    win32::RunPoolTasks(runs, n - 1, run);
}

} // namespace kernels
