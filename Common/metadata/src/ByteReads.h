// Numbers read from the bytes of an entry: the host keeps entry values in
// little-endian order; maker notes come in either order.
#pragma once

#include <cstdint>
#include <cstring>

namespace metadatabytes
{
// The bytes an entry holds in place of an offset to its value.
inline constexpr uint32_t kInlineBytes = 4;

inline uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Read16(const uint8_t* p, bool le)
{
    return le ? Le16(p) : uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t Read32(const uint8_t* p, bool le)
{
    return le ? Le32(p) : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline float LeFloat(const uint8_t* p)
{
    const uint32_t bits = Le32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline double LeDouble(const uint8_t* p)
{
    const uint64_t bits = uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
} // namespace metadatabytes
