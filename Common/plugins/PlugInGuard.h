// The fault guard around calls into plug-ins.
//
// A guarded call runs inside a per-thread recovery frame. A processor fault
// raised while it runs (SIGSEGV, SIGBUS, SIGFPE, SIGILL, a stack overflow
// included: the handler runs on an alternate signal stack) returns control to
// the frame, and so does a C++ exception escaping the call. Frames nest, so a
// guarded call made while handling a fault (the plug-in's error handler) is
// guarded on its own. A signal raised outside every frame keeps its normal
// effect.
//
//     int32_t result = 0;
//     GuardOutcome outcome = GuardedCall([&] { return entry(arg); }, result);
//     if (outcome != GuardOutcome::Completed) ... // the fault reaction
//
// A faulted call does not run the destructors of the frames it left; the
// plug-in is treated as broken from then on.
#pragma once

#include <cstdint>
#include <utility>

enum class GuardOutcome
{
    Completed,   // the call returned; its result is valid
    Signal,      // a processor fault was caught
    Exception,   // a C++ exception escaped the call
};

namespace pluginguard
{
using Thunk = std::int32_t (*)(void* context);
// Runs thunk(context) inside a recovery frame. `signal` receives the signal
// number when the outcome is Signal.
GuardOutcome Run(Thunk thunk, void* context, std::int32_t& result, int* signal);
// True while the calling thread is inside a guarded call.
bool InsideGuard();
} // namespace pluginguard

template <class F> GuardOutcome GuardedCall(F&& call, std::int32_t& result, int* signal = nullptr)
{
    auto invoke = [&call]() -> std::int32_t { return static_cast<std::int32_t>(call()); };
    using Invoke = decltype(invoke);
    return pluginguard::Run([](void* c) -> std::int32_t { return (*static_cast<Invoke*>(c))(); }, &invoke, result,
                             signal);
}
