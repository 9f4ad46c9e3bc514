// A per-thread guard that turns a crash signal (access violation, bus
// error, arithmetic fault, illegal instruction) inside a guarded call into a
// return with failure, so that the thread and the process live on.
//
// Each guarded call pushes a jump frame for its thread; the signal handlers
// run on an alternate stack and jump back to the innermost frame. A thread
// outside every frame gets the handler that was installed before (or the
// default action, which ends the process). The abandoned frames of the
// guarded call do not run their destructors.
#pragma once

namespace crashguard
{
// Runs call(argument) under a frame. True when it returned; false when a
// crash signal was caught, its number in *caughtSignal.
bool RunGuarded(void (*call)(void*), void* argument, int* caughtSignal);
} // namespace crashguard
