// Recorded devices and events handed over on the caller's thread.

#include "Platform/devices/DeviceSource.h"

namespace devices
{
ReplaySource::ReplaySource(std::vector<DeviceRecord> presentNow, std::vector<DeviceRecord> events)
    : present(std::move(presentNow)), pending(events.begin(), events.end())
{
}

std::vector<DeviceRecord> ReplaySource::Enumerate()
{
    return present;
}

bool ReplaySource::Start(Listener newListener)
{
    listener = std::move(newListener);
    return static_cast<bool>(listener);
}

void ReplaySource::Stop()
{
    listener = nullptr;
}

bool ReplaySource::Next()
{
    if (!listener || pending.empty())
        return false;
    DeviceRecord record = std::move(pending.front());
    pending.pop_front();
    // A listener may stop the source while it runs: keep it alive for the call.
    const Listener call = listener;
    call(record);
    return true;
}

int ReplaySource::Drain()
{
    int count = 0;
    while (Next())
        ++count;
    return count;
}

void ReplaySource::Push(DeviceRecord record)
{
    pending.push_back(std::move(record));
}
} // namespace devices
