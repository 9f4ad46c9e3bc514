/*
 * Holds the process-wide kernel thread count in an atomic; negative requests become 0.
 */
#include "Common/imaging/KernelThreads.h"

#include <atomic>

namespace
{
std::atomic<int> g_kernelThreads{0};
}

void IP_SetKernelThreads(int threads)
{
    g_kernelThreads = threads < 0 ? 0 : threads;
}

int IP_GetKernelThreads()
{
    return g_kernelThreads;
}
