// Folder synchronisation: a set's settings as the catalog keeps them (1584
// bytes, the fields where the tool and older catalogs expect them), its
// ".ini" file with the keys in their order, a network destination's serial
// 0, the commands numbered past the records without settings, and the
// removable drive of a card found by its serial over a test mount table.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/catalog/Records.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/browser/BrowserSyncCommands.h"

#include <cstring>
#include <fstream>

namespace browser_sync_commands_test
{
using namespace shelltest;

void PutText(char16_t* field, const std::u16string& text) { std::memcpy(field, text.c_str(), (text.size() + 1) * 2); }

class SyncSets : public ShellTest
{
};

TEST_F(SyncSets, aSetsFileHoldsItsKeysInOrderAndItsRecordItsSettingsBytes)
{
    SyncSetSettings s;
    s.ConflictResult = 2;
    PutText(s.srcpath, u"/photos/2026");
    PutText(s.dstpath, u"//nas/backup/photos");
    PutText(s.LogFilePath, u"/logs/sync.log");
    s.StopOnErrors = 1;
    s.LogFileDetails = 7; // any truth is "1"
    CDBSyncDeviceRec record;
    syncsets::MakeSyncSetRecord(s, u"Holiday \"best\"", record);
    EXPECT_EQ(s.DestDriveSignature, 0u) << "a network share";
    EXPECT_EQ(N(record.DEV_IDENT.GetString()), "0");
    EXPECT_EQ(N(record.NAME.GetString()), "Holiday \"best\"");
    EXPECT_EQ(record.IS_PUSH, 1);
    EXPECT_EQ(record.IS_PULL, 255);
    ASSERT_EQ(record.GetSyncRulesSize(), 1584u);
    const BYTE* rules = record.GetSyncRules();
    int32_t conflict = 0, stop = 0;
    std::memcpy(&conflict, rules, 4);
    std::memcpy(&stop, rules + 1564, 4);
    EXPECT_EQ(conflict, 2);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(rules + 4)), u"/photos/2026");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(rules + 524)), u"//nas/backup/photos");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(rules + 1044)), u"/logs/sync.log");
    EXPECT_EQ(syncsets::DestinationSerial(u"\\\\server\\share\\x"), 0u);

    // A serial with the high bit set is written as a negative number.
    s.DestDriveSignature = 0x80000001u;
    ASSERT_TRUE(syncsets::WriteSyncSetFile(s, u"Holiday \"best\""));
    const std::string file = N(syncsets::SyncSetFilePath(u"Holiday \"best\""));
    EXPECT_EQ(file, root + "/data/Vor Systems/Sync/Holiday \"best\".ini");
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    EXPECT_EQ(lines, (std::vector<std::string>{"[Settings]", "ConflictResult=2", "srcpath=/photos/2026",
                                               "dstpath=//nas/backup/photos", "LogFilePath=/logs/sync.log",
                                               "StopOnErrors=1", "AutoReplaceOldFiles=0", "LogFileDetails=1",
                                               "ShowCompletionDiag=0", "DestDriveSignature=-2147483647",
                                               "syncname=Holiday \"best\""}));
}

// Records in the catalog's order: a set stored without settings, a set, a
// memory-card definition, a set, a card record of the wrong size.
TEST_F(SyncSets, theCommandsNumberTheSetsAndCardsThatCarrySettings)
{
    auto record = [](const char16_t* name, int push, DWORD size) {
        auto r = std::make_unique<CDBSyncDeviceRec>();
        r->NAME = CString(name);
        r->IS_PUSH = static_cast<BYTE>(push);
        r->IS_PULL = 255;
        std::vector<BYTE> rules(size, 0);
        r->SetSyncRules(size ? rules.data() : nullptr, size);
        return r;
    };
    std::vector<std::unique_ptr<CDBSyncDeviceRec>> owned;
    owned.push_back(record(u"empty", 1, 0));
    owned.push_back(record(u"first", 1, 1584));
    owned.push_back(record(u"card", 255, 1676));
    owned.push_back(record(u"second", 1, 1584));
    owned.push_back(record(u"odd card", 255, 100));
    std::vector<const CDBSyncDeviceRec*> records;
    for (const auto& r : owned)
        records.push_back(r.get());
    struct Case
    {
        UINT id;
        const char* name; // null: none
    };
    const Case cases[] = {{25000, "first"}, {25001, "second"}, {25002, nullptr}, {26000, "card"},
                          {26001, nullptr}, {24999, nullptr},    {27000, nullptr}};
    for (const Case& c : cases)
    {
        const CDBSyncDeviceRec* found = syncsets::RecordOfCommand(records, c.id);
        EXPECT_EQ(found ? N(found->NAME.GetString()) : std::string("<none>"), c.name ? c.name : "<none>") << c.id;
    }
}

// A test mount table: a card (its device an SD card's partition, a FAT
// image of serial 8765-ABCD), a fixed disk with the same serial, another
// card. Only the removable one of that serial is the card's drive.
TEST_F(SyncSets, aCardsDriveIsTheRemovableOneOfItsSerial)
{
    fs::create_directories(Path("dev"));
    for (const char* name : {"mmcblk0p1", "sdb1", "mmcblk1p1"})
    {
        const std::string serial = std::string(name) == "mmcblk1p1" ? "11112222" : "8765ABCD";
        ASSERT_EQ(std::system(("mkfs.fat -C -i " + serial + " -n CARD '" + Path(std::string("dev/") + name) +
                               "' 1440 >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << "mkfs.fat (dosfstools)";
    }
    std::ofstream(Path("mountinfo")) << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                     << "30 21 7:1 / /media/test/FIXED rw - vfat " << Path("dev/sdb1") << " rw\n"
                                     << "31 21 7:2 / /media/test/OTHER rw - vfat " << Path("dev/mmcblk1p1") << " rw\n"
                                     << "32 21 7:3 / /media/test/CARD rw - vfat " << Path("dev/mmcblk0p1") << " rw\n";
    fs::create_directories(Path("sys/block"));
    Set("LUMIO_MOUNTINFO", Path("mountinfo"));
    Set("LUMIO_SYSFS_ROOT", Path("sys"));
    EXPECT_EQ(GetDriveTypeW(u"/media/test/CARD/"), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveTypeW(u"/media/test/FIXED/"), DRIVE_FIXED);
    EXPECT_EQ(N(syncsets::FindRemovableDriveBySerial(0x8765ABCDu)), "/media/test/CARD/");
    EXPECT_EQ(N(syncsets::FindRemovableDriveBySerial(0x11112222u)), "/media/test/OTHER/");
    EXPECT_EQ(N(syncsets::FindRemovableDriveBySerial(0x0BADF00Du)), "");
}
} // namespace browser_sync_commands_test
