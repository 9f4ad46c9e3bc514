// Where device records come from: one interface between the event source
// and the logic that reacts, so that the logic runs the same on udev and on
// recorded events.
//
// A source lists the block and USB devices present (Enumerate) and, once
// started, hands each later event to the listener. The udev source
// (CreateUdevSource, over libudev's monitor of the "udev" netlink group)
// calls the listener on a thread of its own; callers that keep their state
// on the user-interface thread post the record there (the device watcher
// does). The replay source hands over recorded records on the caller's
// thread, when the test asks.
//
//     auto source = devices::CreateUdevSource();
//     for (const auto& present : source->Enumerate()) ...
//     source->Start([](const devices::DeviceRecord& r) { /* post it */ });
//     ...
//     source->Stop(); // also done by the destructor
#pragma once

#include "Platform/devices/DeviceRecord.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace devices
{
class DeviceSource
{
public:
    using Listener = std::function<void(const DeviceRecord& record)>;
    virtual ~DeviceSource() = default;
    // The block and USB devices present now.
    virtual std::vector<DeviceRecord> Enumerate() = 0;
    // Starts handing events to the listener; false when no event can come
    // (the monitor could not be made). A running source is stopped first.
    virtual bool Start(Listener listener) = 0;
    // Once it returns the listener is not called again.
    virtual void Stop() = 0;
};

// The system's devices over libudev; null when libudev cannot be used.
std::unique_ptr<DeviceSource> CreateUdevSource();

// The variable that names a recorded `udevadm info --export-db` output to
// read devices from instead of udev (tests).
constexpr const char* kUdevDatabaseVariable = "LUMIO_UDEV_DB";
// The facts of the block device at a node ("/dev/sdb1", or an image file a
// test mounts): floppy, optical or disk, udev's vendor and model; kind
// Other when udev does not know it.
DeviceFacts FactsOfBlockDevice(const std::string& devNode);

// Recorded devices and events, handed over when asked.
class ReplaySource final : public DeviceSource
{
public:
    ReplaySource(std::vector<DeviceRecord> present, std::vector<DeviceRecord> events);
    std::vector<DeviceRecord> Enumerate() override;
    bool Start(Listener listener) override;
    void Stop() override;

    // Hands the next recorded event to the listener; false when none is left
    // or the source is not started.
    bool Next();
    // Hands every remaining event over; the number handed over.
    int Drain();
    // Queues one more event (a test that builds its own).
    void Push(DeviceRecord record);
    size_t Remaining() const { return pending.size(); }

private:
    std::vector<DeviceRecord> present;
    std::deque<DeviceRecord> pending;
    Listener listener;
};
} // namespace devices
