// A byte buffer for memo reads: growing it leaves the new bytes unset instead
// of zeroing them, since a read writes them at once. A reader that keeps one
// buffer from memo to memo has its room kept and nothing zeroed.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace xbase
{
template <class T> struct UnsetAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    // Value-initialising construction (what resize asks for) is left undone.
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
} // namespace xbase

using MemoBytes = std::vector<unsigned char, xbase::UnsetAllocator<unsigned char>>;
