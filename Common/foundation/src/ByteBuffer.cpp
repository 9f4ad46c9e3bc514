#include "Common/foundation/ByteBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- writer ---------------------------------------------------------------

CByteWriter::CByteWriter(DWORD initialCapacity) : buffer(nullptr), writePosition(nullptr), capacity(0)
{
    DWORD wanted = initialCapacity == 0 ? 1 : initialCapacity;
    buffer = static_cast<BYTE*>(std::malloc(wanted));
    if (!buffer)
        throw std::bad_alloc();
    writePosition = buffer;
    capacity = wanted;
}

CByteWriter::~CByteWriter()
{
    std::free(buffer);
}

int CByteWriter::Append(const void* bytes, DWORD count)
{
    if (count == 0)
        return 1;
    if (!bytes)
        return 0;
    std::uint64_t used = static_cast<std::uint64_t>(writePosition - buffer);
    if (capacity - used < count)
    {
        std::uint64_t doubled = std::uint64_t{capacity} * 2;
        std::uint64_t needed = std::uint64_t{capacity} + count;
        std::uint64_t wanted = doubled > needed ? doubled : needed;
        if (wanted > 0xFFFFFFFFu)
            return 0;
        BYTE* grown = static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(wanted)));
        if (!grown)
            return 0;
        std::memcpy(grown, buffer, static_cast<std::size_t>(used));
        std::free(buffer);
        buffer = grown;
        writePosition = grown + used;
        capacity = static_cast<DWORD>(wanted);
    }
    std::memcpy(writePosition, bytes, count);
    writePosition += count;
    return 1;
}

namespace
{
template <class C> std::size_t TextUnits(const C* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Units of a double-terminated list up to and including its final terminator.
template <class C> std::size_t ListUnits(const C* list)
{
    std::size_t n = 0;
    while (list[n])
        n += TextUnits(list + n) + 1;
    return n + 1;
}

template <class C> int AppendUnits(CByteWriter& writer, const C* text, std::size_t units)
{
    std::size_t bytes = units * sizeof(C);
    if (bytes > 0xFFFFFFFFu)
        return 0;
    return writer.Append(text, static_cast<DWORD>(bytes));
}
} // namespace

int CByteWriter::AppendStringA(const char* text)
{
    return text ? AppendUnits(*this, text, TextUnits(text) + 1) : 0;
}

int CByteWriter::AppendStringW(const WCHAR* text)
{
    return text ? AppendUnits(*this, text, TextUnits(text) + 1) : 0;
}

int CByteWriter::AppendMultiStringA(const char* list)
{
    return list ? AppendUnits(*this, list, ListUnits(list)) : 0;
}

int CByteWriter::AppendMultiStringW(const WCHAR* list)
{
    return list ? AppendUnits(*this, list, ListUnits(list)) : 0;
}

// ---- reader ---------------------------------------------------------------

CByteReader::CByteReader(const void* block, DWORD blockSize)
    : size(block ? blockSize : 0), base(static_cast<const BYTE*>(block)), cursor(static_cast<const BYTE*>(block))
{
}

DWORD CByteReader::Remaining() const
{
    // Compared as addresses so that a cursor outside the block gives 0
    // rather than a wrapped-around count.
    auto start = reinterpret_cast<std::uintptr_t>(base);
    auto at = reinterpret_cast<std::uintptr_t>(cursor);
    if (!base || !cursor || at < start || at - start > size)
        return 0;
    return static_cast<DWORD>(size - (at - start));
}

int CByteReader::Skip(DWORD count)
{
    if (count > Remaining())
        return 0;
    cursor += count;
    return 1;
}

int CByteReader::Read(void* destination, DWORD count)
{
    if (count > Remaining() || (!destination && count > 0))
        return 0;
    if (count > 0)
        std::memcpy(destination, cursor, count);
    cursor += count;
    return 1;
}

namespace
{
// Reads the unit at position i (in units) of a byte block at any alignment.
template <class C> C UnitAt(const BYTE* bytes, std::size_t i)
{
    C unit;
    std::memcpy(&unit, bytes + i * sizeof(C), sizeof(C));
    return unit;
}

// The number of units of a list ending within available units (including
// the final terminator), or 0 when it does not end there. A lone terminator
// is a list of 1 unit. With single set, the first terminator ends it.
template <class C> std::size_t MeasureWithin(const BYTE* bytes, std::size_t available, bool single)
{
    std::size_t i = 0;
    bool atTextStart = true;
    while (i < available)
    {
        C unit = UnitAt<C>(bytes, i++);
        if (unit == 0)
        {
            if (single || atTextStart)
                return i;
            atTextStart = true;
        }
        else
            atTextStart = false;
    }
    return 0;
}

template <class C> C* CopyOut(CByteReader& reader, bool single)
{
    std::size_t available = reader.Remaining() / sizeof(C);
    std::size_t units = MeasureWithin<C>(reader.cursor, available, single);
    if (units == 0)
        return nullptr;
    C* copy = new C[units];
    std::memcpy(copy, reader.cursor, units * sizeof(C));
    reader.cursor += units * sizeof(C);
    return copy;
}
} // namespace

char* CByteReader::ReadStringA()
{
    return CopyOut<char>(*this, true);
}

char* CByteReader::ReadMultiStringA()
{
    return CopyOut<char>(*this, false);
}

WCHAR* CByteReader::ReadMultiStringW()
{
    return CopyOut<WCHAR>(*this, false);
}
