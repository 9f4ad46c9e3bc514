// Helpers of the thread tests: a registry set up once per test program, a
// generous wait for a condition, and a capture of event-log reports.
#pragma once

#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/EventLog.h"
#include "Platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace threadtest
{
// The language the registry is set up with in these tests (English, US).
constexpr LANGID kLanguage = 0x0409;

// Sets up the registry before the first test of the program.
inline void EnsureRegistry()
{
    static const DWORD mainId = ThreadLib::Init(31, kLanguage);
    (void)mainId;
}

// Waits until the condition holds, for at most about 20 s.
template <class F> bool WaitFor(F condition)
{
    for (int i = 0; i < 20000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// True once the thread has left the registry.
inline bool Gone(DWORD id) { return ThreadLib::GetThreadState(id) == -1; }

// Waits until the thread is blocked in Send (queued or waiting for a reply).
inline bool BlockedSending(DWORD id)
{
    return WaitFor([&] {
        const LONG s = ThreadLib::GetThreadState(id);
        return s == ThreadLib::StateSendBlocked || s == ThreadLib::StateReplyBlocked;
    });
}

// Collects the event-log reports made while it lives.
class EventCapture
{
public:
    EventCapture()
    {
        win32::SetEventLogSinkForTests([this](const win32::EventLogRecord& record) {
            std::lock_guard guard(lock_);
            records_.push_back(record);
        });
    }
    ~EventCapture() { win32::SetEventLogSinkForTests(nullptr); }
    std::vector<win32::EventLogRecord> Records()
    {
        std::lock_guard guard(lock_);
        return records_;
    }
    std::size_t Count()
    {
        std::lock_guard guard(lock_);
        return records_.size();
    }

private:
    std::mutex lock_;
    std::vector<win32::EventLogRecord> records_;
};

// A std::thread registered with the registry while it runs `body`.
template <class F> std::thread RegisteredThread(F body)
{
    return std::thread([body]() mutable {
        ThreadLib::RegisterCurrentThread();
        body();
        ThreadLib::UnregisterCurrentThread();
    });
}
} // namespace threadtest
