// The kept worker threads behind RunPoolTasks.
//
// A call is a batch on the caller's stack. It is queued until as many
// workers as it asked for have joined it (or the caller has run out of
// tasks), and every runner takes the next task number from one counter.
// The pool's lock guards the queue, the joins and the count of workers
// inside each batch; the caller leaves only when that count is back to 0,
// so no worker ever touches a batch that has gone.

#include "Platform/win32/WorkerPool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace win32
{
namespace
{

struct Batch
{
    PoolTask body = nullptr;
    void* context = nullptr;
    int tasks = 0;
    int helpers = 0;             // workers wanted
    std::atomic<int> next{0};    // the next task number to hand out
    int joined = 0;              // workers that joined (under the pool's lock)
    int inside = 0;              // workers still running its tasks (under the pool's lock)
    std::condition_variable left; // signalled when `inside` drops to 0

    void RunTasks(int slot) noexcept
    {
        for (;;)
        {
            const int task = next.fetch_add(1, std::memory_order_relaxed);
            if (task >= tasks)
                return;
            body(context, task, slot);
        }
    }
};

class Pool
{
public:
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }

    void Run(int tasks, int helpers, PoolTask body, void* context)
    {
        Batch batch;
        batch.body = body;
        batch.context = context;
        batch.tasks = tasks;
        batch.helpers = helpers;
        {
            std::lock_guard<std::mutex> guard(lock);
            while (static_cast<int>(workers.size()) < helpers)
            {
                workers.emplace_back([this] { Work(); });
                pthread_setname_np(workers.back().native_handle(), "lumio-pool");
            }
            queue.push_back(&batch);
        }
        if (helpers >= static_cast<int>(workers.size()))
            wake.notify_all();
        else
            for (int i = 0; i < helpers; ++i)
                wake.notify_one();
        batch.RunTasks(0);
        std::unique_lock<std::mutex> guard(lock);
        auto queued = std::find(queue.begin(), queue.end(), &batch);
        if (queued != queue.end())
            queue.erase(queued);
        batch.left.wait(guard, [&] { return batch.inside == 0; });
    }

    int WorkerCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(workers.size());
    }

private:
    void Work()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;)
        {
            wake.wait(guard, [&] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            Batch* batch = queue.front();
            const int slot = ++batch->joined;
            if (batch->joined >= batch->helpers)
                queue.pop_front();
            ++batch->inside;
            guard.unlock();
            batch->RunTasks(slot);
            guard.lock();
            if (--batch->inside == 0)
                batch->left.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<Batch*> queue;
    std::vector<std::thread> workers;
    bool stopping = false;
};

// The pool of this process, made at the first call. A child made by fork()
// has none of its parent's workers, and perhaps a copy of a lock held at the
// fork: it drops the copied pool (without touching it) and makes its own.
// The pool is never destroyed: a thread still running a loop while the
// process exits must find it, and its workers end with the process.
std::atomic<Pool*> g_pool{nullptr};

[[maybe_unused]] const int g_forkHandler = pthread_atfork(nullptr, nullptr, [] { g_pool.store(nullptr); });

Pool& ThisProcessPool()
{
    Pool* pool = g_pool.load(std::memory_order_acquire);
    if (pool)
        return *pool;
    auto* fresh = new Pool();
    if (g_pool.compare_exchange_strong(pool, fresh))
        return *fresh;
    delete fresh;
    return *pool;
}

} // namespace

void RunPoolTasks(int tasks, int helpers, PoolTask body, void* context)
{
    if (tasks <= 0)
        return;
    helpers = std::clamp(std::min(helpers, tasks - 1), 0, kMaxPoolWorkers);
    if (helpers == 0)
    {
        for (int task = 0; task < tasks; ++task)
            body(context, task, 0);
        return;
    }
    ThisProcessPool().Run(tasks, helpers, body, context);
}

int PoolWorkerCount()
{
    return ThisProcessPool().WorkerCount();
}

} // namespace win32
