#include "FileObject.h"

namespace win32
{
// A stable 32-bit number for a device, for volumes whose serial is unknown.
DWORD VolumeSerialOfDevice(dev_t device)
{
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a over the device number
    for (int i = 0; i < 8; ++i)
    {
        h ^= (static_cast<std::uint64_t>(device) >> (8 * i)) & 0xFF;
        h *= 1099511628211ULL;
    }
    return static_cast<DWORD>(h ^ (h >> 32));
}
} // namespace win32
