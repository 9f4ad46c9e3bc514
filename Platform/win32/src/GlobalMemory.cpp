// Global memory blocks behind HGLOBAL handles, with lock counts.
#include "Platform/win32/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace
{
struct GlobalBlock
{
    void* memory;
    SIZE_T size;
    UINT locks;
};

// Live blocks by handle, and handles by memory address.
struct GlobalTable
{
    std::mutex lock;
    std::unordered_map<HGLOBAL, GlobalBlock*> blocks;
    std::unordered_map<const void*, HGLOBAL> byMemory;
};

GlobalTable& Table()
{
    static GlobalTable* table = new GlobalTable; // outlives every static destructor that frees a block
    return *table;
}

// The block of a live handle, or null (the table's lock must be held).
GlobalBlock* Find(GlobalTable& table, HGLOBAL handle)
{
    auto it = table.blocks.find(handle);
    return it == table.blocks.end() ? nullptr : it->second;
}
} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero-byte block still gets memory of its own, so its handle is unique.
    void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    auto* block = memory ? new (std::nothrow) GlobalBlock{memory, bytes, 0} : nullptr;
    if (!block)
    {
        std::free(memory);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto handle = static_cast<HGLOBAL>(block);
    GlobalTable& table = Table();
    std::lock_guard guard(table.lock);
    table.blocks.emplace(handle, block);
    table.byMemory.emplace(memory, handle);
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle)
{
    GlobalTable& table = Table();
    std::lock_guard guard(table.lock);
    GlobalBlock* block = Find(table, handle);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->memory;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    GlobalTable& table = Table();
    std::lock_guard guard(table.lock);
    GlobalBlock* block = Find(table, handle);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block->locks == 0)
    {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    GlobalBlock* block = nullptr;
    {
        GlobalTable& table = Table();
        std::lock_guard guard(table.lock);
        block = Find(table, handle);
        if (!block)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return handle;
        }
        table.blocks.erase(handle);
        table.byMemory.erase(block->memory);
    }
    std::free(block->memory);
    delete block;
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    GlobalTable& table = Table();
    std::lock_guard guard(table.lock);
    GlobalBlock* block = Find(table, handle);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

UINT GlobalFlags(HGLOBAL handle)
{
    GlobalTable& table = Table();
    std::lock_guard guard(table.lock);
    GlobalBlock* block = Find(table, handle);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    return block->locks;
}

HGLOBAL GlobalHandle(LPCVOID memory)
{
    GlobalTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.byMemory.find(memory);
    if (it == table.byMemory.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}
