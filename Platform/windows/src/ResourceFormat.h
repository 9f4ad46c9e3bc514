// The compiled resource file: "LRS1", a 32-bit entry count, then per entry a
// 16-bit type, 16 bits reserved, a 32-bit number, a 32-bit size and the data,
// padded to 4 bytes. Numbers are little-endian.
#pragma once

#include "Platform/win32/Types.h"

#include <cstring>
#include <string>

namespace win
{
enum ResourceType : unsigned
{
    ResourceCursor = 1,
    ResourceBitmap = 2,
    ResourceIcon = 3,
    ResourceMenu = 4,
    ResourceDialog = 5,
    ResourceString = 6,
    ResourceAccelerator = 9,
    ResourceData = 10,
    ResourceIconGroup = 14, // a 32-bit count, then per picture a 32-bit size and its file bytes
    ResourceToolbar = 241,  // button width, height, count, then the commands (0: separator)
    ResourceWave = 256,     // a WAV file as it is
};

// Reads fields from a span; every read past the end sets `bad` and yields 0.
class ResourceReader
{
public:
    ResourceReader(const BYTE* data, std::size_t size) : p(data), end(data + size) {}
    bool bad = false;
    std::uint32_t U32() { return Get<std::uint32_t>(); }
    std::uint16_t U16() { return Get<std::uint16_t>(); }
    std::int16_t I16() { return Get<std::int16_t>(); }
    std::u16string Str()
    {
        std::uint32_t n = U32();
        if (bad || static_cast<std::size_t>(end - p) / 2 < n)
        {
            bad = true;
            return {};
        }
        std::u16string s(n, u'\0');
        std::memcpy(s.data(), p, n * 2u);
        p += n * 2u;
        return s;
    }
    std::size_t Left() const { return static_cast<std::size_t>(end - p); }
    void Skip(std::size_t n)
    {
        if (bad || Left() < n)
            bad = true;
        else
            p += n;
    }
    const BYTE* Here() const { return p; }

private:
    template <class T> T Get()
    {
        if (bad || Left() < sizeof(T))
        {
            bad = true;
            return 0;
        }
        T v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }
    const BYTE* p;
    const BYTE* end;
};
} // namespace win
