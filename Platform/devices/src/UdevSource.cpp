// The system's block and USB devices over libudev: the devices present from
// an enumeration, events from the monitor of the "udev" netlink group (sent
// after udev's rules ran, so ID_GPHOTO2, ID_CDROM and ID_FS_* are there). The
// monitor is read on a thread of its own, which a pipe wakes to stop.

#include "Platform/devices/DeviceSource.h"

#include <libudev.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace devices
{
namespace
{
// Lists block and USB devices on request and reports their changes to a listener, turning each
// libudev device into a DeviceRecord of properties and an action. Start builds the monitor, the
// wake pipe and the listener before it launches the reader thread, which uses all three without a
// lock. Stop therefore has to end that thread before it releases any of them. Both Start and the
// destructor go through Stop first.
constexpr const char* kWatchedSubsystems[] = {"block", "usb"};

DeviceRecord RecordOf(udev_device* device, const char* action)
{
    DeviceRecord record;
    record.action = action ? action : "";
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device))
    {
        const char* name = udev_list_entry_get_name(entry);
        const char* value = udev_list_entry_get_value(entry);
        if (name)
            record.properties.insert_or_assign(name, value ? value : "");
    }
    // Fills the key from the device itself only when the property list lacked it, so a value that
    // udev listed wins.
    if (!record.Has("DEVPATH"))
    {
        if (const char* path = udev_device_get_devpath(device))
            record.properties.emplace("DEVPATH", path);
    }
    if (!record.Has("SUBSYSTEM"))
    {
        if (const char* subsystem = udev_device_get_subsystem(device))
            record.properties.emplace("SUBSYSTEM", subsystem);
    }
    return record;
}

class UdevSource final : public DeviceSource
{
public:
    explicit UdevSource(udev* context) : context(context) {}
    ~UdevSource() override
    {
        Stop();
        udev_unref(context);
    }

    std::vector<DeviceRecord> Enumerate() override
    {
        std::vector<DeviceRecord> records;
        udev_enumerate* listing = udev_enumerate_new(context);
        if (!listing)
            return records;
        // Subsystem matches are alternatives in libudev: a device in either block or usb is
        // listed.
        for (const char* subsystem : kWatchedSubsystems)
            udev_enumerate_add_match_subsystem(listing, subsystem);
        udev_enumerate_scan_devices(listing);
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing))
        {
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            // A device can be unplugged between the scan and this lookup, so a null one is skipped
            // and the rest are still listed.
            if (!device)
                continue;
            // With no event behind it, the record gets an empty action, which sets it apart from a
            // monitor record such as "add".
            records.push_back(RecordOf(device, nullptr));
            udev_device_unref(device);
        }
        udev_enumerate_unref(listing);
        return records;
    }

    bool Start(Listener newListener) override
    {
        // Ends an earlier run, so a second Start replaces the listener. This happens even when the
        // new listener is empty and Start returns false.
        Stop();
        if (!newListener)
            return false;
        udev_monitor* made = udev_monitor_new_from_netlink(context, "udev");
        if (!made)
            return false;
        // The filters go in before receiving is enabled, so that they are in force from the first
        // event.
        for (const char* subsystem : kWatchedSubsystems)
            udev_monitor_filter_add_match_subsystem_devtype(made, subsystem, nullptr);
        if (udev_monitor_enable_receiving(made) < 0 || pipe2(wake, O_CLOEXEC) != 0)
        {
            udev_monitor_unref(made);
            wake[0] = wake[1] = -1;
            return false;
        }
        monitor = made;
        listener = std::move(newListener);
        reader = std::thread([this] { Read(); });
        return true;
    }

    void Stop() override
    {
        // A joinable reader means that monitor and pipe exist; without one there is nothing to
        // release, so repeated calls are harmless.
        if (!reader.joinable())
            return;
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = write(wake[1], &stop, 1);
        // Waits for a listener call in progress, so the listener must not call Stop itself. The
        // descriptors and monitor are released only after the join, as poll may still be using
        // them.
        reader.join();
        close(wake[0]);
        close(wake[1]);
        wake[0] = wake[1] = -1;
        udev_monitor_unref(monitor);
        monitor = nullptr;
        listener = nullptr;
    }

private:
    void Read()
    {
        pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {wake[0], POLLIN, 0}};
        for (;;)
        {
            // The timeout of -1 blocks until an event or the wake byte arrives; a signal's EINTR
            // merely restarts the wait.
            if (poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The pipe is checked before the monitor, so a stop takes precedence over events still
            // queued.
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            udev_device* device = udev_monitor_receive_device(monitor);
            if (!device)
                continue;
            const DeviceRecord record = RecordOf(device, udev_device_get_action(device));
            udev_device_unref(device);
            listener(record);
        }
    }

    // The reference from udev_new passes to this object, whose destructor drops it.
    udev* context;
    udev_monitor* monitor = nullptr;
    int wake[2] = {-1, -1};
    Listener listener;
    std::thread reader;
};
} // namespace

std::unique_ptr<DeviceSource> CreateUdevSource()
{
    udev* context = udev_new();
    if (!context)
        return nullptr;
    return std::make_unique<UdevSource>(context);
}
} // namespace devices
