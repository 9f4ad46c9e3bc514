// Recorded udev output read back into device records, and what the watcher
// reads from them.

#include "Platform/devices/DeviceRecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace device_record_test {

namespace
{
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(LUMIO_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

const devices::DeviceRecord* FindByPath(const std::vector<devices::DeviceRecord>& records, std::string_view tail)
{
    for (const auto& record : records)
    {
        if (record.Get("DEVPATH").ends_with(tail))
            return &record;
    }
    return nullptr;
}
} // namespace

TEST(MonitorLog, ReadsUdevBlocksAndSkipsKernelOnes)
{
    const auto events = devices::ParseMonitorLog(ReadFixture("monitor-camera.txt"));
    // The kernel's copy of the camera's arrival is not a udev event.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].action, "add");
    EXPECT_EQ(events[0].Get("ID_GPHOTO2"), "1");
    EXPECT_EQ(events[1].Get("DEVTYPE"), "usb_interface");
    EXPECT_EQ(events[3].action, "remove");
    EXPECT_EQ(events[3].Get("SEQNUM"), "6011");
    EXPECT_FALSE(events[0].Has("NO_SUCH_KEY"));
    EXPECT_EQ(events[0].Get("NO_SUCH_KEY"), "");
}

TEST(MonitorLog, ActionComesFromTheHeaderWhenThePropertyIsMissing)
{
    const auto events = devices::ParseMonitorLog(
        "UDEV  [1.000000] change   /devices/virtual/block/loop3 (block)\r\n"
        "DEVPATH=/devices/virtual/block/loop3\r\n"
        "SUBSYSTEM=block\r\n"
        "VALUE=a=b\r\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].action, "change");
    EXPECT_EQ(events[0].Get("SUBSYSTEM"), "block");
    EXPECT_EQ(events[0].Get("VALUE"), "a=b") << "only the first '=' separates";
}

TEST(ExportDb, ReadsEveryDeviceWithItsProperties)
{
    const auto records = devices::ParseExportDb(ReadFixture("export-db.txt"));
    ASSERT_EQ(records.size(), 8u);
    for (const auto& record : records)
    {
        EXPECT_TRUE(record.action.empty());
        EXPECT_FALSE(record.Get("DEVPATH").empty());
    }
    const auto* cdrom = FindByPath(records, "/block/sr0");
    ASSERT_NE(cdrom, nullptr);
    EXPECT_EQ(cdrom->Get("ID_CDROM"), "1");
    EXPECT_FALSE(cdrom->Has("M")) << "only E: lines are properties";
}

TEST(ExportDb, TakesTheDevicePathFromPWhenNoPropertyHasIt)
{
    const auto records = devices::ParseExportDb("P: /devices/virtual/block/ram0\nN: ram0\nE: SUBSYSTEM=block\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Get("DEVPATH"), "/devices/virtual/block/ram0");
}

TEST(UdevEnc, DecodesHexEscapesAndKeepsEverythingElse)
{
    EXPECT_EQ(devices::DecodeUdevEnc("Canon\\x20Inc."), "Canon Inc.");
    EXPECT_EQ(devices::DecodeUdevEnc("a\\x2fb"), "a/b");
    EXPECT_EQ(devices::DecodeUdevEnc("tail\\x2"), "tail\\x2");
    EXPECT_EQ(devices::DecodeUdevEnc("bad\\xZZ"), "bad\\xZZ");
    EXPECT_EQ(devices::DecodeUdevEnc("\\xe7\\x85\\xa7"), "\xe7\x85\xa7");
}

TEST(UsbPort, FormatsBusAndDeviceAsLibgphoto2Does)
{
    EXPECT_EQ(devices::UsbPort("001", "007"), "usb:001,007");
    EXPECT_EQ(devices::UsbPort("3", "12"), "usb:003,012");
    EXPECT_EQ(devices::UsbPort("", "7"), "");
    EXPECT_EQ(devices::UsbPort("1", "x7"), "");
    EXPECT_EQ(devices::UsbPort("1000", "1"), "");
}

TEST(Classify, RecordedDevicesTable)
{
    const auto present = devices::ParseExportDb(ReadFixture("export-db.txt"));
    const auto reader = devices::ParseMonitorLog(ReadFixture("monitor-card-reader.txt"));
    const auto camera = devices::ParseMonitorLog(ReadFixture("monitor-camera.txt"));
    const auto disc = devices::ParseMonitorLog(ReadFixture("monitor-disc.txt"));
    ASSERT_EQ(reader.size(), 5u);
    ASSERT_EQ(disc.size(), 3u);

    struct Case
    {
        const char* what;
        const devices::DeviceRecord* record;
        devices::DeviceKind kind;
        bool mediaMayHaveChanged;
        const char* port;
        const char* name;
        const char* label;
    };
    using K = devices::DeviceKind;
    const Case cases[] = {
        {"fixed disk", FindByPath(present, "/block/sda"), K::Disk, false, "", "Samsung SSD 860 EVO 500GB", ""},
        {"optical drive at start", FindByPath(present, "/block/sr0"), K::OpticalDrive, false, "",
         "HL-DT-ST DVDRAM GH24NSD1", ""},
        {"floppy", FindByPath(present, "/block/fd0"), K::Floppy, false, "", "", ""},
        {"camera at start", FindByPath(present, "/usb1/1-2"), K::Camera, false, "usb:001,007",
         "Nikon Corp. NIKON DSC D7100", ""},
        {"mouse receiver", FindByPath(present, "/usb1/1-4"), K::Other, false, "", "", ""},
        {"graphics card", FindByPath(present, "/drm/card0"), K::Other, false, "", "", ""},
        {"card reader's USB device", &reader[0], K::Other, false, "", "", ""},
        {"card reader's disk added", &reader[1], K::Disk, true, "", "Generic STORAGE DEVICE", ""},
        {"card's partition added", &reader[2], K::Disk, true, "", "Generic STORAGE DEVICE", "CANON_DC"},
        {"card changed", &reader[3], K::Disk, true, "", "Generic STORAGE DEVICE", ""},
        {"card's partition removed", &reader[4], K::Disk, true, "", "", "CANON_DC"},
        {"camera connected", &camera[0], K::Camera, false, "usb:001,007", "Canon Inc. Canon Digital Camera", ""},
        {"camera's interface", &camera[1], K::Other, false, "", "", ""},
        {"camera disconnected", &camera[3], K::Camera, false, "usb:001,007", "Canon Inc. Canon Digital Camera", ""},
        {"disc inserted", &disc[0], K::OpticalDrive, true, "", "HL-DT-ST DVDRAM GH24NSD1", "HOLIDAY 2009"},
        {"eject button", &disc[1], K::OpticalDrive, false, "", "HL-DT-ST DVDRAM GH24NSD1", ""},
        {"disc gone", &disc[2], K::OpticalDrive, true, "", "HL-DT-ST DVDRAM GH24NSD1", ""},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.record, nullptr) << c.what;
        const devices::DeviceFacts facts = devices::Classify(*c.record);
        EXPECT_EQ(facts.kind, c.kind) << c.what;
        EXPECT_EQ(facts.mediaMayHaveChanged, c.mediaMayHaveChanged) << c.what;
        EXPECT_EQ(facts.port, c.port) << c.what;
        if (c.kind != K::Other)
        {
            EXPECT_EQ(facts.name, c.name) << c.what;
            EXPECT_EQ(facts.label, c.label) << c.what;
            EXPECT_EQ(facts.devPath, c.record->Get("DEVPATH")) << c.what;
        }
    }
    EXPECT_TRUE(devices::Classify(disc[0]).hasDisc);
    EXPECT_FALSE(devices::Classify(disc[2]).hasDisc);
    EXPECT_EQ(devices::Classify(reader[2]).devNode, "/dev/sdb1");
}

TEST(Classify, CameraWithoutUsableBusNumbersIsNotFollowed)
{
    devices::DeviceRecord record;
    record.action = "add";
    record.properties = {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"ID_GPHOTO2", "1"}, {"BUSNUM", "001"}};
    EXPECT_EQ(devices::Classify(record).kind, devices::DeviceKind::Other);
    record.properties["DEVNUM"] = "009";
    EXPECT_EQ(devices::Classify(record).kind, devices::DeviceKind::Camera);
    EXPECT_EQ(devices::Classify(record).port, "usb:001,009");
    record.properties["ID_GPHOTO2"] = "0";
    EXPECT_EQ(devices::Classify(record).kind, devices::DeviceKind::Other);
}

} // namespace device_record_test
