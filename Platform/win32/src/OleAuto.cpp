/*
 * Hands out strings that carry their byte length just before the first character, and plain blocks
 * from the C heap. A BSTR points past that length, so it must go back through SysFreeString, which
 * steps back to the start of the block.
 */
#include "Platform/win32/OleAuto.h"

#include <cstdlib>
#include <cstring>

BSTR SysAllocString(const WCHAR* text)
{
    if (!text)
        return nullptr;
    std::size_t n = 0;
    while (text[n])
        ++n;
    // The length (in bytes, as the format keeps it) goes before the characters.
    auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + (n + 1) * sizeof(WCHAR)));
    if (!block)
        return nullptr;
    block[0] = static_cast<std::uint32_t>(n * sizeof(WCHAR));
    auto* chars = reinterpret_cast<WCHAR*>(block + 1);
    std::memcpy(chars, text, (n + 1) * sizeof(WCHAR));
    return chars;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<std::uint32_t*>(text) - 1);
}

UINT SysStringLen(BSTR text)
{
    // For "abc" the stored 6 bytes give 3 characters; the terminator is not counted.
    return text ? static_cast<UINT>(reinterpret_cast<std::uint32_t*>(text)[-1] / sizeof(WCHAR)) : 0;
}

// A request for zero bytes still gets a block of its own.
void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(void* block) { std::free(block); }
