// Parsing of recorded udev output and the classification of device records.

#include "Platform/devices/DeviceRecord.h"

#include <charconv>
#include <cstdio>

namespace devices
{
namespace
{
// Turns recorded udev text into device records and sorts those records into cameras, floppies,
// optical drives and disks. The two parsers split the text into lines, gather KEY=value properties
// until a block ends, and keep the blocks that have any. Classify then works from a single record,
// with no state of its own between calls. A blank line ends a block, and both parsers finish once
// more after the last line, so a text without a closing blank line loses nothing.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Splits at the first '=', so a value may hold more of them: "A=b=c" gives "A" and "b=c". A line
// without '=' or with an empty key is ignored, and a repeated key keeps its last value.
void AddProperty(DeviceRecord& record, std::string_view line)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return;
    record.properties.insert_or_assign(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
}

// "UDEV  [1234.5678] add      /devices/... (block)": the action word.
std::string HeaderAction(std::string_view header)
{
    const size_t close = header.find(']');
    if (close == std::string_view::npos)
        return {};
    std::string_view rest = header.substr(close + 1);
    const size_t from = rest.find_first_not_of(' ');
    if (from == std::string_view::npos)
        return {};
    rest = rest.substr(from);
    return std::string(rest.substr(0, rest.find(' ')));
}

// True when the whole text is a decimal number that fits: "007" gives 7, while "7a", "-1" and an
// overflowing number are refused. The value is not to be used after false.
bool IsNumber(std::string_view text, unsigned& value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The encoded property wins because it keeps real spaces and underscores apart. The plain one has
// every underscore turned into a space: "USB_Disk" gives "USB Disk". Outer spaces are trimmed, and
// a text of spaces alone gives an empty string.
std::string Readable(const DeviceRecord& record, std::string_view encoded, std::string_view plain)
{
    std::string text = record.Has(encoded) ? DecodeUdevEnc(record.Get(encoded)) : record.Get(plain);
    if (!record.Has(encoded))
    {
        for (char& c : text)
        {
            if (c == '_')
                c = ' ';
        }
    }
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
} // namespace

std::string DeviceRecord::Get(std::string_view key) const
{
    const auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

bool DeviceRecord::Has(std::string_view key) const
{
    return properties.find(key) != properties.end();
}

std::vector<DeviceRecord> ParseMonitorLog(std::string_view text)
{
    std::vector<DeviceRecord> records;
    bool inUdevBlock = false;
    DeviceRecord current;
    std::string headerAction;
    // Closes the block being read, if there is one. The record is replaced because it may have
    // been moved from, and a second call in a row adds nothing.
    auto finish = [&] {
        if (inUdevBlock && !current.properties.empty())
        {
            current.action = current.Has("ACTION") ? current.Get("ACTION") : headerAction;
            records.push_back(std::move(current));
        }
        current = DeviceRecord{};
        inUdevBlock = false;
    };
    for (std::string_view line : Lines(text))
    {
        if (StartsWith(line, "UDEV ") || StartsWith(line, "UDEV["))
        {
            finish();
            inUdevBlock = true;
            // Set after finish(), which still needs the action word of the block before.
            headerAction = HeaderAction(line);
        }
        else if (StartsWith(line, "KERNEL"))
        {
            // Ends the block, and with inUdevBlock false the kernel event's own properties are
            // skipped, so an event logged by both gives one record.
            finish();
        }
        else if (line.empty())
        {
            finish();
        }
        else if (inUdevBlock)
        {
            AddProperty(current, line);
        }
    }
    finish();
    return records;
}

std::vector<DeviceRecord> ParseExportDb(std::string_view text)
{
    std::vector<DeviceRecord> records;
    DeviceRecord current;
    std::string path;
    auto finish = [&] {
        // The path of the P line stands in for DEVPATH unless an E line gave one.
        if (!path.empty() && !current.Has("DEVPATH"))
            current.properties.emplace("DEVPATH", path);
        if (!current.properties.empty())
            records.push_back(std::move(current));
        current = DeviceRecord{};
        path.clear();
    };
    for (std::string_view line : Lines(text))
    {
        if (line.empty())
        {
            finish();
            continue;
        }
        // Lines are a letter, a colon and a value: "P: /devices/x" gives "/devices/x". Anything
        // else is passed over without ending the block.
        if (line.size() < 3 || line[1] != ':')
            continue;
        std::string_view value = line.substr(2);
        if (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (line[0] == 'P')
        {
            finish();
            path = std::string(value);
        }
        else if (line[0] == 'E')
        {
            AddProperty(current, value);
        }
    }
    finish();
    return records;
}

std::string DecodeUdevEnc(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        unsigned value = 0;
        // The escape needs all four characters: "A\x20B" gives "A B". One that is cut short or has
        // no two hex digits is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x')
        {
            const std::string_view hex = text.substr(i + 2, 2);
            const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            if (error == std::errc() && end == hex.data() + hex.size())
            {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string UsbPort(std::string_view busnum, std::string_view devnum)
{
    unsigned bus = 0;
    unsigned dev = 0;
    // The limit keeps each number at three digits, so the text has 11 characters and fits the
    // buffer: "3" and "12" give "usb:003,012".
    if (!IsNumber(busnum, bus) || !IsNumber(devnum, dev) || bus > 999 || dev > 999)
        return {};
    char port[16];
    std::snprintf(port, sizeof port, "usb:%03u,%03u", bus, dev);
    return port;
}

// Node and path are filled for any record. The kind is set for a camera with a usable port and for
// block disks and partitions; other records return early with the default kind.
DeviceFacts Classify(const DeviceRecord& record)
{
    DeviceFacts facts;
    facts.devNode = record.Get("DEVNAME");
    facts.devPath = record.Get("DEVPATH");
    const std::string subsystem = record.Get("SUBSYSTEM");
    const std::string devType = record.Get("DEVTYPE");
    const std::string& action = record.action;

    if (subsystem == "usb")
    {
        if (devType == "usb_device" && record.Get("ID_GPHOTO2") == "1")
        {
            facts.port = UsbPort(record.Get("BUSNUM"), record.Get("DEVNUM"));
            // Without usable bus and device numbers the kind stays at its default, though the name
            // is still filled.
            if (!facts.port.empty())
                facts.kind = DeviceKind::Camera;
            const std::string vendor = Readable(record, "ID_VENDOR_ENC", "ID_VENDOR");
            const std::string model = Readable(record, "ID_MODEL_ENC", "ID_MODEL");
            if (!vendor.empty() || !model.empty())
                facts.name = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
        }
        return facts;
    }
    if (subsystem != "block" || (devType != "disk" && devType != "partition"))
        return facts;

    const std::string vendor = Readable(record, "ID_VENDOR_ENC", "ID_VENDOR");
    const std::string model = Readable(record, "ID_MODEL_ENC", "ID_MODEL");
    facts.name = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
    facts.label = Readable(record, "ID_FS_LABEL_ENC", "ID_FS_LABEL");
    // With no slash rfind gives npos, and npos + 1 is 0, so "/dev/fd0" and "fd0" both give "fd0".
    const std::string kernelName = facts.devNode.substr(facts.devNode.rfind('/') + 1);
    // Asked before the optical test, so a floppy mark wins. A digit has to follow "fd" for the
    // kernel name to count.
    if (record.Get("ID_DRIVE_FLOPPY") == "1" || (kernelName.size() > 2 && StartsWith(kernelName, "fd") &&
                                                 kernelName[2] >= '0' && kernelName[2] <= '9'))
        facts.kind = DeviceKind::Floppy;
    else if (record.Get("ID_CDROM") == "1")
        facts.kind = DeviceKind::OpticalDrive;
    else
        facts.kind = DeviceKind::Disk;
    facts.hasDisc = record.Get("ID_CDROM_MEDIA") == "1";
    // A change event counts with DISK_MEDIA_CHANGE=1 or with ID_CDROM_MEDIA present, whatever its
    // value; other change events leave this false.
    facts.mediaMayHaveChanged = action == "add" || action == "remove" ||
                                (action == "change" && (record.Get("DISK_MEDIA_CHANGE") == "1" ||
                                                        record.Has("ID_CDROM_MEDIA")));
    return facts;
}
} // namespace devices
