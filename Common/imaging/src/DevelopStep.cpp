/*
 * Keeps one process-wide set of routines behind a mutex, so getters copy out a complete set, never
 * half-replaced.
 */
#include "Common/imaging/DevelopStep.h"

#include <mutex>

namespace
{
std::mutex g_lock;
DevelopStepRoutines g_routines;
} // namespace

void IP_SetDevelopStep(const DevelopStepRoutines& routines)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_routines = routines;
}

DevelopStepRoutines IP_GetDevelopStep()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_routines;
}
