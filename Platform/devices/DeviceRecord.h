// One udev device as its property set, and what the device watcher reads
// from it.
//
// A record is what udev tells about a device: the action ("add", "remove",
// "change"; empty for a device listed at start) and its properties (DEVPATH,
// SUBSYSTEM, DEVTYPE, DEVNAME, ID_CDROM, ID_GPHOTO2, BUSNUM ...). Recorded
// records come from the text of `udevadm monitor --udev --property` (events)
// and of `udevadm info --export-db` (the devices present), so tests replay
// what real machines printed.
//
//     auto events = devices::ParseMonitorLog(text);
//     devices::DeviceFacts facts = devices::Classify(events[0]);
//     if (facts.kind == devices::DeviceKind::Camera) ... facts.port // "usb:001,007"
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace devices
{
struct DeviceRecord
{
    std::string action; // "add", "remove", "change", "bind" ...; empty when listed at start
    std::map<std::string, std::string, std::less<>> properties;

    // The property's value, "" when it is missing.
    std::string Get(std::string_view key) const;
    bool Has(std::string_view key) const;
};

// The events of `udevadm monitor --udev --property` output ("UDEV [...]"
// headers followed by KEY=value lines); kernel ("KERNEL[...]") blocks and
// everything else are skipped. The action comes from ACTION=, else the header.
std::vector<DeviceRecord> ParseMonitorLog(std::string_view text);
// The devices of `udevadm info --export-db` output (P:, N:, E: ... lines,
// blank lines between devices); DEVPATH comes from P: when no E: line has it.
std::vector<DeviceRecord> ParseExportDb(std::string_view text);
// Undoes udev's \xNN escapes of the *_ENC properties.
std::string DecodeUdevEnc(std::string_view text);

enum class DeviceKind
{
    Other,        // nothing the watcher follows
    Disk,         // a block disk or partition that may carry a removable volume
    OpticalDrive, // a block device with ID_CDROM=1
    Floppy,       // a floppy drive: never watched
    Camera,       // a USB device libgphoto2's rules marked with ID_GPHOTO2=1
};

struct DeviceFacts
{
    DeviceKind kind = DeviceKind::Other;
    std::string devNode;  // DEVNAME, "/dev/sdb1"
    std::string devPath;  // DEVPATH
    std::string port;     // a camera's libgphoto2 port, "usb:001,007"
    std::string name;     // vendor and model as udev names them, "Canon Inc. Canon Digital Camera"
    std::string label;    // the file system's label (ID_FS_LABEL_ENC), may be empty
    bool hasDisc = false; // an optical drive holds a medium (ID_CDROM_MEDIA=1)
    // The event may have changed which volumes are mounted: a block device
    // added or removed, or changed with DISK_MEDIA_CHANGE or ID_CDROM_MEDIA.
    bool mediaMayHaveChanged = false;
};

DeviceFacts Classify(const DeviceRecord& record);

// libgphoto2's port of a USB device from its BUSNUM and DEVNUM ("1", "7" or
// "001", "007" give "usb:001,007"); "" when either is not a number.
std::string UsbPort(std::string_view busnum, std::string_view devnum);
} // namespace devices
