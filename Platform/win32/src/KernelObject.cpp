#include "Platform/win32/KernelObject.h"

#include "ThreadInternal.h"

#include <atomic>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <unordered_map>

namespace win32
{
namespace
{
struct HandleTable
{
    std::shared_mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Multiples of 4 as on Windows, starting high enough that small integers
    // and -1 are never valid.
    std::atomic<std::uintptr_t> next{0x1000};
};

HandleTable& Table()
{
    // Never destroyed (static destructors may still close handles), and kept
    // in this copy of the layer's own static storage rather than on the heap:
    // the copy a plug-in links goes with its module when the host unloads it.
    alignas(HandleTable) static unsigned char storage[sizeof(HandleTable)];
    static HandleTable* table = new (storage) HandleTable;
    return *table;
}

// When this copy of the layer goes (a plug-in's module unloaded, or the
// program ending), an empty table gives back its bucket array, which would
// otherwise be left behind on the heap by a module that closed all its
// handles. The table stays usable: a handle opened later makes a new array.
struct EmptyTableGivenBack
{
    ~EmptyTableGivenBack()
    {
        auto& t = Table();
        std::unique_lock guard(t.lock);
        if (t.objects.empty())
            decltype(t.objects)().swap(t.objects);
    }
} emptyTableGivenBack;
} // namespace

KernelObject::~KernelObject() = default;

void KernelObject::LastHandleClosed() {}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    if (object)
        object->AddOpenHandle();
    return RegisterCountedHandle(std::move(object));
}

HANDLE RegisterCountedHandle(std::shared_ptr<KernelObject> object)
{
    if (!object)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& t = Table();
    std::uintptr_t id = t.next.fetch_add(4);
    std::unique_lock guard(t.lock);
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    auto& t = Table();
    std::shared_lock guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool UnregisterHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> released; // destroyed outside the lock
    auto& t = Table();
    {
        std::unique_lock guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.objects.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        released = std::move(it->second);
        t.objects.erase(it);
    }
    if (released->openHandles.fetch_sub(1, std::memory_order_acq_rel) == 1)
        released->LastHandleClosed();
    return true;
}

std::size_t OpenHandleCount()
{
    auto& t = Table();
    std::shared_lock guard(t.lock);
    return t.objects.size();
}

} // namespace win32

BOOL CloseHandle(HANDLE handle)
{
    // The current-thread pseudo handle is not in the table; closing it does nothing.
    if (handle == win32::CurrentThreadPseudoHandle())
        return TRUE;
    return win32::UnregisterHandle(handle) ? TRUE : FALSE;
}
