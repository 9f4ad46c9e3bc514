// The facts of one block device by its node, from udev's database or, in
// tests, from a recorded `udevadm info --export-db` output.
#include "Platform/devices/DeviceSource.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace devices
{
DeviceFacts FactsOfBlockDevice(const std::string& devNode)
{
    if (devNode.empty())
        return {};
    std::vector<DeviceRecord> records;
    if (const char* file = std::getenv(kUdevDatabaseVariable); file && *file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        records = ParseExportDb(text);
    }
    else if (auto source = CreateUdevSource())
        records = source->Enumerate();
    for (const DeviceRecord& record : records)
        if (record.Get("DEVNAME") == devNode)
            return Classify(record);
    return {};
}
} // namespace devices
