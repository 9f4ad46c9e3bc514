// Ends the test program when a test does not finish in time, so that a
// deadlock fails the run with a message instead of hanging it (CTest would
// end it at its limit without saying why). The limit is for deadlocks, not
// speed: every test under a watchdog finishes in seconds, also on a loaded
// machine (the volume of many threads on catalogs is bench/catalogpool.cpp's).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class Watchdog
{
public:
    static constexpr std::chrono::seconds kDeadlockLimit{120};

    explicit Watchdog(std::chrono::seconds limit = kDeadlockLimit)
        : guard([this, limit] {
              std::unique_lock<std::mutex> wait(lock);
              if (!done.wait_for(wait, limit, [this] { return finished; }))
              {
                  std::fprintf(stderr, "watchdog: the test did not finish within %lld s (deadlock?)\n",
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          })
    {
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            finished = true;
        }
        done.notify_all();
        guard.join();
    }

private:
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread guard; // last: starts once the members above exist
};
