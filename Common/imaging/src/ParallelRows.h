// Static sharing of a loop's indices among threads: thread t takes one
// contiguous block of indices, the calling thread the first block. Each index
// is handled by exactly one thread, so loops whose iterations write disjoint
// memory give the same bytes whatever the thread count.
#pragma once

#include "Common/imaging/KernelThreads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

// Calls body(index, thread) for every index in [begin, end).
template <typename Body>
void ParallelFor(int begin, int end, int threads, Body&& body)
{
    int count = end - begin;
    if (count <= 0)
        return;
    int n = ThreadCountFor(threads, count);
    auto block = [&](int t) {
        int lo = begin + static_cast<int>(static_cast<long long>(count) * t / n);
        int hi = begin + static_cast<int>(static_cast<long long>(count) * (t + 1) / n);
        for (int i = lo; i < hi; ++i)
            body(i, t);
    };
    if (n == 1)
    {
        block(0);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(n - 1);
    for (int t = 1; t < n; ++t)
        workers.emplace_back(block, t);
    block(0);
    for (std::thread& w : workers)
        w.join();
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
    int n = ThreadCountFor(threads, (count + chunk - 1) / chunk);
    std::atomic<int> next{begin};
    auto work = [&](int t) {
        for (;;)
        {
            int lo = next.fetch_add(chunk);
            if (lo >= end)
                return;
            int hi = std::min(end, lo + chunk);
            for (int i = lo; i < hi; ++i)
                body(i, t);
        }
    };
    if (n == 1)
    {
        work(0);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(n - 1);
    for (int t = 1; t < n; ++t)
        workers.emplace_back(work, t);
    work(0);
    for (std::thread& w : workers)
        w.join();
}

} // namespace kernels
