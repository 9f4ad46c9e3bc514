// The process's worker threads for short parallel loops (pixel kernels,
// drawing, copies into a device context): threads started once and kept,
// so a loop that takes a few milliseconds does not pay for creating and
// tearing down threads (and their stacks) on every call.
//
// A call hands out `tasks` numbered tasks. The calling thread takes tasks
// too, and waits only for tasks a worker has already begun: on a busy machine
// a worker that has not started yet never holds the call up, the caller just
// does more of the work. Calls may nest (a task may make a call of its own)
// and may come from any thread at the same time.
//
// Workers are started when first needed, up to the largest number of helpers
// asked for (at most kMaxPoolWorkers), and end with the process. A child
// made by fork() gets a pool of its own at its first call.
#pragma once

namespace win32
{

constexpr int kMaxPoolWorkers = 64; // workers the pool ever starts

// Runs body(context, task, slot) once for every task in [0, tasks) and
// returns when all have run. At most `helpers` workers join the calling
// thread; `slot` tells the runners apart: 0 for the calling thread, 1 ..
// helpers for the workers, so per-runner scratch indexed by slot is never
// shared by two tasks running at once. An exception leaving `body` ends
// the process.
using PoolTask = void (*)(void* context, int task, int slot);
void RunPoolTasks(int tasks, int helpers, PoolTask body, void* context);

// The same with a callable taking (task, slot).
template <typename Body>
void RunPoolTasks(int tasks, int helpers, Body& body)
{
    RunPoolTasks(
        tasks, helpers, [](void* context, int task, int slot) { (*static_cast<Body*>(context))(task, slot); },
        &body);
}

// Worker threads started so far in this process.
int PoolWorkerCount();

} // namespace win32
