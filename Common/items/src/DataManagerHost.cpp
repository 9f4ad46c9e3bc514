#include "Common/items/DataManagerHost.h"

#include <mutex>

namespace
{
std::mutex tableLock;
DataManagerHostCallbacks table{};
} // namespace

void SetDataManagerHostCallbacks(const DataManagerHostCallbacks* given)
{
    std::lock_guard<std::mutex> hold(tableLock);
    table = given ? *given : DataManagerHostCallbacks{};
}

const DataManagerHostCallbacks& GetDataManagerHostCallbacks()
{
    // Set once at start-up, before any thread reads it.
    return table;
}
