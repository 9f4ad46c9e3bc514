// The card's acquire rules blob: its layout, a round trip through the sync
// device record, and text fields kept within their 256 or 300 units.

#include "Products/Lumio/acquire/AcquireSyncRules.h"

#include "Common/catalog/Records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
TEST(AcquireSyncRulesBlob, roundTripsThroughTheDeviceRecordAtItsOffsets)
{
    AcquireSyncRules rules = NewAcquireSyncRules();
    rules.renameFiles = 1;
    rules.folderMode = 2;
    rules.deleteMode = 2;
    rules.deleteChoice = 3;
    rules.deleteRule = 2;
    rules.ageUnit = 1;
    rules.subfolderMode = -1;
    rules.ageCount = 6;
    SetSyncRulesText(rules.nameTemplate, u"<File:Date>_####");
    SetSyncRulesText(rules.folder, u"/home/me/Pictures/Card");
    SetSyncRulesText(rules.subfolder, u"holiday");
    CDBSyncDeviceRec record;
    WriteAcquireSyncRules(record, rules);
    ASSERT_EQ(record.GetSyncRulesSize(), 1676u);
    const BYTE* blob = record.GetSyncRules();
    std::int32_t value = 0;
    std::memcpy(&value, blob + 36, 4);
    EXPECT_EQ(value, -1); // subfolderMode
    std::memcpy(&value, blob + 48, 4);
    EXPECT_EQ(value, 6); // ageCount
    EXPECT_EQ(blob[52], '<');
    EXPECT_EQ(blob[564], '/');
    EXPECT_EQ(blob[1076], 'h');
    AcquireSyncRules back{};
    ASSERT_TRUE(ReadAcquireSyncRules(record, back));
    EXPECT_EQ(std::memcmp(&back, &rules, sizeof(rules)), 0);
    EXPECT_EQ(SyncRulesText(back.folder), u"/home/me/Pictures/Card");

    // A record without rules, or with a blob of another length, holds none.
    CDBSyncDeviceRec none;
    EXPECT_FALSE(ReadAcquireSyncRules(none, back));
    std::vector<BYTE> shorter(1000, 1);
    none.SetSyncRules(shorter.data(), static_cast<DWORD>(shorter.size()));
    back.renameFiles = 77;
    EXPECT_FALSE(ReadAcquireSyncRules(none, back));
    EXPECT_EQ(back.renameFiles, 77);
}

// A 256-unit template keeps 255 and its zero; a stored field without a zero
// (another writer's) is read to its end and no further.
TEST(AcquireSyncRulesBlob, textFieldsStayWithinTheirUnits)
{
    AcquireSyncRules rules = NewAcquireSyncRules();
    SetSyncRulesText(rules.nameTemplate, std::u16string(256, u'#'));
    SetSyncRulesText(rules.folder, u"/f");
    EXPECT_EQ(rules.nameTemplate[255], u'\0');
    EXPECT_EQ(SyncRulesText(rules.nameTemplate), std::u16string(255, u'#'));
    SetSyncRulesText(rules.subfolder, std::u16string(400, u's'));
    EXPECT_EQ(SyncRulesText(rules.subfolder).size(), 299u);
    SetSyncRulesText(rules.nameTemplate, u"short");
    EXPECT_EQ(rules.nameTemplate[5], u'\0');
    EXPECT_EQ(rules.nameTemplate[200], u'\0'); // the rest cleared

    // Every unit of the template set, as a writer without the terminator left it.
    for (char16_t& c : rules.nameTemplate)
        c = u'x';
    EXPECT_EQ(SyncRulesText(rules.nameTemplate), std::u16string(256, u'x')); // not running on into "/f"
    EXPECT_EQ(SyncRulesText(rules.folder), u"/f");
}
} // namespace
