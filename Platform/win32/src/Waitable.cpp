#include "Platform/win32/Waitable.h"
#include "Platform/win32/WaitProbe.h"

#include "ThreadInternal.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <pthread.h>
#include <unistd.h>
#include <unordered_map>

namespace win32
{
namespace
{
// The probes of the threads that have slept in a wait, by system thread id;
// guarded by WaitMutex(). A thread's entry goes when the thread ends.
std::unordered_map<DWORD, WaitProbe>& Probes()
{
    static auto* probes = new std::unordered_map<DWORD, WaitProbe>; // outlives static destructors
    return *probes;
}

// Ends the thread's ownerships when the thread ends, however it was started.
struct ContextHolder
{
    std::shared_ptr<WaitContext> context;
    WaitProbe* probe = nullptr; // the thread's entry in Probes(), once it slept
    ~ContextHolder()
    {
        if (context)
        {
            std::lock_guard guard(WaitMutex());
            context->EndOwnerships();
            if (probe)
                Probes().erase(context->ThreadId());
            probe = nullptr;
        }
    }
};
thread_local ContextHolder t_context;

// Under WaitMutex(): the calling thread's probe (its context exists).
WaitProbe& OwnProbe(const WaitContext& self)
{
    if (!t_context.probe)
        t_context.probe = &Probes()[self.ThreadId()]; // entries stay put while the map grows
    return *t_context.probe;
}

// How often waits look at objects other processes change.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
} // namespace

std::mutex& WaitMutex()
{
    // Made in static storage and never destroyed: it outlives static
    // destructors, and a plug-in module that links this library gives it
    // back with its own memory when it is unloaded (one made on the heap
    // was left behind by every unloaded module).
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* mutex = [] {
        auto* made = new (storage) std::mutex;
        // Waits wake every few milliseconds and take the lock: a fork while
        // another thread held it would leave the child's copy locked for
        // good. The forking thread takes it first; both sides let it go.
        ::pthread_atfork([] { WaitMutex().lock(); }, [] { WaitMutex().unlock(); }, [] { WaitMutex().unlock(); });
        return made;
    }();
    return *mutex;
}

namespace
{
// Made as the program loads, before its threads: a fork while another thread
// was still making it left the child's copy of that first call under way for
// good, so the child's first wait hung.
[[maybe_unused]] const bool gWaitMutexMade = (WaitMutex(), true);
} // namespace

WaitContext::WaitContext() : threadId(static_cast<DWORD>(::gettid())) {}

void WaitContext::RequestEnd()
{
    endRequested = true;
    EndOwnerships();
    wake.notify_all();
}

void WaitContext::EndOwnerships()
{
    auto owned = std::move(owned_);
    owned_.clear();
    for (auto& object : owned)
        object->OwnerEnded(*this);
}

void WaitContext::AddOwned(std::shared_ptr<Waitable> object)
{
    owned_.push_back(std::move(object));
}

void WaitContext::RemoveOwned(const Waitable* object)
{
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& o) { return o.get() == object; });
    if (it != owned_.end())
        owned_.erase(it);
}

std::shared_ptr<WaitContext> CurrentWaitContextShared()
{
    if (!t_context.context)
        t_context.context = std::make_shared<WaitContext>();
    return t_context.context;
}

WaitContext& CurrentWaitContext()
{
    return *CurrentWaitContextShared();
}

Waitable::~Waitable() = default;
bool Waitable::Acquire(WaitContext&)
{
    return false;
}
void Waitable::CancelProbe(WaitContext&) {}
void Waitable::OwnerEnded(WaitContext&) {}
void Waitable::WaiterLeft(WaitContext&) {}
bool Waitable::NeedsPolling() const
{
    return false;
}

void Waitable::WakeWaiters()
{
    for (WaitContext* waiter : waiters_)
        waiter->Wake();
}

DWORD WaitForWaitables(std::span<const std::shared_ptr<Waitable>> objects, bool waitAll, DWORD milliseconds)
{
    const std::size_t n = objects.size();
    if (n > MAXIMUM_WAIT_OBJECTS + 1 || (waitAll && n == 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    bool polling = false;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (!objects[i])
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        polling = polling || objects[i]->NeedsPolling();
        if (waitAll)
            for (std::size_t j = 0; j < i; ++j)
                if (objects[j] == objects[i])
                {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }

    using Clock = std::chrono::steady_clock;
    const bool infinite = milliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    WaitContext& self = CurrentWaitContext();

    std::unique_lock lock(WaitMutex());
    bool registered = false;
    auto leave = [&](DWORD result)
    {
        if (registered)
            for (const auto& object : objects)
            {
                auto& list = object->waiters_;
                auto it = std::find(list.begin(), list.end(), &self);
                if (it != list.end())
                    list.erase(it);
            }
        for (const auto& object : objects)
            object->WaiterLeft(self);
        return result;
    };

    bool timedOut = false;
    for (;;)
    {
        if (self.endRequested)
        {
            leave(0);
            SetLastError(ERROR_OPERATION_ABORTED);
            return WAIT_FAILED;
        }
        if (waitAll)
        {
            std::size_t ready = 0;
            while (ready < n && objects[ready]->IsSignalled(self))
                ++ready;
            if (ready == n)
            {
                std::size_t abandoned = n;
                for (std::size_t i = 0; i < n; ++i)
                    if (objects[i]->Acquire(self) && abandoned == n)
                        abandoned = i;
                return leave(abandoned == n ? WAIT_OBJECT_0
                                            : static_cast<DWORD>(WAIT_ABANDONED_0 + abandoned));
            }
            for (std::size_t i = 0; i < ready; ++i)
                objects[i]->CancelProbe(self);
        }
        else
        {
            for (std::size_t i = 0; i < n; ++i)
                if (objects[i]->IsSignalled(self))
                {
                    const bool abandoned = objects[i]->Acquire(self);
                    return leave(static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i));
                }
        }
        if (milliseconds == 0 || timedOut)
            return leave(static_cast<DWORD>(WAIT_TIMEOUT));
        if (!registered)
        {
            for (const auto& object : objects)
                object->waiters_.push_back(&self);
            registered = true;
        }
        WaitProbe& probe = OwnProbe(self);
        probe.asleep = true;
        ++probe.sleeps;
        if (infinite && !polling)
            self.wake.wait(lock);
        else
        {
            auto until = infinite ? Clock::now() + kPollInterval : deadline;
            if (polling)
                until = std::min(until, Clock::now() + kPollInterval);
            self.wake.wait_until(lock, until);
            if (!infinite && Clock::now() >= deadline)
                timedOut = true;
        }
        probe.asleep = false;
    }
}

WaitProbe ProbeWaits(DWORD threadId)
{
    std::lock_guard guard(WaitMutex());
    auto it = Probes().find(threadId);
    return it == Probes().end() ? WaitProbe{} : it->second;
}

bool WaitablesFromHandles(const HANDLE* handles, DWORD count, std::vector<std::shared_ptr<Waitable>>& out)
{
    out.clear();
    out.reserve(count);
    for (DWORD i = 0; i < count; ++i)
    {
        std::shared_ptr<Waitable> object;
        if (handles[i] == CurrentThreadPseudoHandle())
            object = CurrentThreadWaitable();
        else
            object = std::dynamic_pointer_cast<Waitable>(LookupHandle(handles[i]));
        if (!object)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        out.push_back(std::move(object));
    }
    return true;
}

} // namespace win32
