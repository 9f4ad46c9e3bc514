// The two device sources: recorded events replayed in order, and the real
// libudev source (which lists the machine's devices; no event can be made
// to happen here, so only listing and starting and stopping are checked).

#include "Platform/devices/DeviceSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace source_test {

namespace
{
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(LUMIO_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(ReplaySource, HandsEventsOverInOrderOnlyWhileStarted)
{
    devices::ReplaySource source(devices::ParseExportDb(ReadFixture("export-db.txt")),
                                 devices::ParseMonitorLog(ReadFixture("monitor-card-reader.txt")));
    EXPECT_EQ(source.Enumerate().size(), 8u);
    EXPECT_FALSE(source.Next()) << "not started";
    std::vector<std::string> seen;
    ASSERT_TRUE(source.Start([&](const devices::DeviceRecord& r) { seen.push_back(r.Get("SEQNUM")); }));
    EXPECT_TRUE(source.Next());
    EXPECT_EQ(seen, std::vector<std::string>{"5112"});
    source.Stop();
    EXPECT_FALSE(source.Next());
    EXPECT_EQ(source.Remaining(), 4u);
    ASSERT_TRUE(source.Start([&](const devices::DeviceRecord& r) { seen.push_back(r.Get("SEQNUM")); }));
    EXPECT_EQ(source.Drain(), 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"5112", "5121", "5122", "5130", "5136"}));
    EXPECT_FALSE(source.Start(nullptr));
}

TEST(ReplaySource, ListenerMayStopTheSource)
{
    devices::ReplaySource source({}, devices::ParseMonitorLog(ReadFixture("monitor-disc.txt")));
    int calls = 0;
    source.Start([&](const devices::DeviceRecord&) {
        ++calls;
        source.Stop();
    });
    EXPECT_EQ(source.Drain(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(source.Remaining(), 2u);
}

TEST(UdevSource, ListsOnlyBlockAndUsbDevicesOfThisMachine)
{
    auto source = devices::CreateUdevSource();
    ASSERT_NE(source, nullptr);
    const auto present = source->Enumerate();
    // Every Linux machine has block devices in sysfs (loop or disks).
    std::ifstream partitions("/proc/partitions");
    std::string line;
    int blockLines = 0;
    while (std::getline(partitions, line))
    {
        if (line.find_first_of("0123456789") != std::string::npos)
            ++blockLines;
    }
    int blocks = 0;
    for (const auto& record : present)
    {
        const std::string subsystem = record.Get("SUBSYSTEM");
        EXPECT_TRUE(subsystem == "block" || subsystem == "usb") << subsystem;
        EXPECT_TRUE(record.Get("DEVPATH").starts_with("/devices/")) << record.Get("DEVPATH");
        EXPECT_TRUE(record.action.empty());
        blocks += subsystem == "block";
    }
    EXPECT_EQ(blocks > 0, blockLines > 0);
}

TEST(UdevSource, StartsAndStopsItsMonitor)
{
    auto source = devices::CreateUdevSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->Start(nullptr));
    // The monitor opens a netlink socket, which needs no udev daemon.
    ASSERT_TRUE(source->Start([](const devices::DeviceRecord&) {}));
    ASSERT_TRUE(source->Start([](const devices::DeviceRecord&) {})) << "a running source restarts";
    source->Stop();
    source->Stop();
}

} // namespace source_test

namespace source_test
{
// One block device's facts by its node, from a recorded udev database.
TEST(ABlockDevice, isKnownByItsNodeFromTheRecordedDatabase)
{
    ::setenv(devices::kUdevDatabaseVariable, (std::string(LUMIO_TEST_DATA) + "/export-db.txt").c_str(), 1);
    const struct
    {
        const char* node;
        devices::DeviceKind kind;
        const char* name;
    } cases[] = {
        {"/dev/fd0", devices::DeviceKind::Floppy, ""},
        {"/dev/sr0", devices::DeviceKind::OpticalDrive, nullptr},
        {"/dev/sda2", devices::DeviceKind::Disk, "Samsung SSD 860 EVO 500GB"},
        {"/dev/nothing", devices::DeviceKind::Other, ""},
        {"", devices::DeviceKind::Other, ""},
    };
    for (const auto& c : cases)
    {
        const devices::DeviceFacts facts = devices::FactsOfBlockDevice(c.node);
        EXPECT_EQ(facts.kind, c.kind) << c.node;
        if (c.name)
            EXPECT_EQ(facts.name, c.name) << c.node;
    }
    ::unsetenv(devices::kUdevDatabaseVariable);
}
} // namespace source_test
