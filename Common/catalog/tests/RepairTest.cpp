// Damaged table files met while a catalog opens: each is repaired keeping
// every whole row, or answered with a clear status; a read-only connection
// repairs nothing and leaves the files as they were. A shared connection
// opens a table on its first use, so the damage is met, and answered, by
// the first operation on it.
#include "CatalogTestSupport.h"

#include "Common/catalog/BackupTables.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <functional>
#include <set>

namespace repair_test {

using namespace cattest;

namespace
{
constexpr int kRows = 10;

// Ten BackupRoot rows with memos, IDs 1-10 (the table under test).
void FillBackupRoots(const std::string& folder)
{
    CODE4 code;
    code4init(&code);
    DATA4* table = d4open(&code, (folder + "BackupRoot").c_str());
    ASSERT_NE(table, nullptr);
    for (int i = 1; i <= kRows; ++i)
    {
        d4appendStart(table);
        d4blank(table);
        f4memoAssign(d4field(table, "BKR_NAME"), ("root " + std::to_string(i)).c_str());
        f4memoAssign(d4field(table, "BKR_LOC"), ("/backups/" + std::to_string(i) + "/").c_str());
        f4assignInt(d4field(table, "BKR_TYPE"), i);
        ASSERT_EQ(d4append(table), r4success);
    }
    code4initUndo(&code);
}

struct Header
{
    std::uint32_t count;
    std::uint16_t headerLength;
    std::uint16_t recordLength;
};

Header ReadHeader(const std::string& dbf)
{
    const std::string bytes = ReadFile(dbf);
    auto u = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[i])); };
    return Header{u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24, std::uint16_t(u(8) | u(9) << 8),
                  std::uint16_t(u(10) | u(11) << 8)};
}

void Patch(const std::string& path, std::size_t offset, const std::string& bytes)
{
    std::string content = ReadFile(path);
    ASSERT_LE(offset + bytes.size(), content.size());
    content.replace(offset, bytes.size(), bytes);
    WriteFile(path, content);
}

std::string Le32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

void Cut(const std::string& path, std::size_t length) { std::filesystem::resize_file(path, length); }

struct Damage
{
    const char* name;
    std::function<void(const std::string& stem)> apply;
    // The repaired table's live rows by ID; empty: the open is refused with `status`.
    std::set<INT64> rows;
    int status;
    INT64 lostMemoRow = 0; // a row whose name memo can no longer be read
};

std::set<INT64> Range(INT64 from, INT64 to)
{
    std::set<INT64> ids;
    for (INT64 i = from; i <= to; ++i)
        ids.insert(i);
    return ids;
}

std::vector<Damage> Damages()
{
    return {
        {"a .dbf cut in the middle of row 6",
         [](const std::string& stem) {
             const Header h = ReadHeader(stem + ".dbf");
             Cut(stem + ".dbf", h.headerLength + 5 * h.recordLength + h.recordLength / 2);
         },
         Range(1, 5), DB_OK},
        {"a header count above the rows",
         [](const std::string& stem) { Patch(stem + ".dbf", 4, Le32(kRows + 5)); }, Range(1, kRows), DB_OK},
        {"a header count below the rows",
         [](const std::string& stem) { Patch(stem + ".dbf", 4, Le32(kRows - 4)); }, Range(1, kRows), DB_OK},
        {"a header length past the file",
         [](const std::string& stem) { Patch(stem + ".dbf", 8, std::string{'\xff', '\x7f'}); }, {},
         DB_CANNOT_REPAIR},
        {"a record length of zero",
         [](const std::string& stem) { Patch(stem + ".dbf", 10, std::string{'\0', '\0'}); }, {}, DB_ENGINE_ERROR},
        {"a column of an unknown type",
         [](const std::string& stem) { Patch(stem + ".dbf", 32 + 11, "Z"); }, {}, DB_ENGINE_ERROR},
        {"a column of no width",
         [](const std::string& stem) { Patch(stem + ".dbf", 32 + 32 + 16, std::string{'\0'}); }, {},
         DB_ENGINE_ERROR},
        {"a .cdx cut short",
         [](const std::string& stem) { Cut(stem + ".cdx", 1000); }, Range(1, kRows), DB_OK},
        {"a .cdx whose tag directory is overwritten",
         [](const std::string& stem) { Patch(stem + ".cdx", 512, std::string(512, '\x5a')); }, Range(1, kRows),
         DB_OK},
        {"a missing .cdx",
         [](const std::string& stem) { std::filesystem::remove(stem + ".cdx"); }, Range(1, kRows), DB_OK},
        {"a .fpt cut short", [](const std::string& stem) { Cut(stem + ".fpt", 100); }, {}, DB_ENGINE_ERROR},
        {"a memo pointer past the end of the .fpt",
         [](const std::string& stem) {
             // BKR_NAME is the first column: its block number follows the deleted mark of row 4.
             const Header h = ReadHeader(stem + ".dbf");
             Patch(stem + ".dbf", h.headerLength + 3 * h.recordLength + 1, Le32(0x00FFFFFF));
         },
         Range(1, kRows), DB_OK, 4},
    };
}

class ADamagedTable : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CreateCatalog("cat");
        FillBackupRoots(Folder("cat"));
        stem = Folder("cat") + "BackupRoot";
    }
    std::set<INT64> LiveRows(CDBConnectionCore& core, INT64 lostMemoRow = 0)
    {
        std::set<INT64> ids;
        CDBBackupRootTable* table = core.GetTableManager()->GetBackupRootTable();
        table->SelectTag("ID_ND_TAG");
        for (int rc = d4top(table->GetData()); rc == r4success; rc = d4skip(table->GetData(), 1))
        {
            const INT64 id = table->GetInt64("BKR_ID");
            const std::string name = Narrow(table->GetMemo("BKR_NAME"));
            EXPECT_EQ(name, id == lostMemoRow ? std::string() : "root " + std::to_string(id));
            ids.insert(id);
        }
        return ids;
    }
    std::string stem;
};

// What a shared connection answers for the table under test: its connect's
// status, else that of the first operation on the table (its first row read).
int ConnectAndRead(CDBConnectionCore& core, const std::string& folder, int mode)
{
    if (const int status = core.Connect(Widen(folder).GetString(), mode); status != DB_OK)
        return status;
    CBackupInfo first;
    first.rootID = 1;
    return core.GetTableManager()->GetBackupRootTable()->GetRootInfo(first);
}
} // namespace

TEST_F(ADamagedTable, isRepairedKeepingEveryWholeRowOrAnsweredClearly)
{
    const std::string pristine = root + "/pristine";
    std::filesystem::copy(Folder("cat"), pristine, std::filesystem::copy_options::recursive);
    for (const Damage& damage : Damages())
    {
        SCOPED_TRACE(damage.name);
        std::filesystem::remove_all(Folder("cat"));
        std::filesystem::copy(pristine, Folder("cat"), std::filesystem::copy_options::recursive);
        damage.apply(stem);
        CDBConnectionCore core;
        const int status = ConnectAndRead(core, Folder("cat"), CDBConnectionCore::ACCESS_SHARED);
        EXPECT_EQ(status, damage.status);
        if (status == DB_OK)
        {
            EXPECT_EQ(LiveRows(core, damage.lostMemoRow), damage.rows);
            // The repaired table takes new rows after the old ones.
            CDBBackupRootTable* table = core.GetTableManager()->GetBackupRootTable();
            ASSERT_EQ(d4appendStart(table->GetData()), r4success);
            d4blank(table->GetData());
            ASSERT_EQ(d4append(table->GetData()), r4success);
            EXPECT_GT(table->GetInt64("BKR_ID"), *damage.rows.rbegin());
        }
    }
}

TEST_F(ADamagedTable, withADeletedDuplicateIDAndNoIndexIsPackedAndReindexed)
{
    {
        CODE4 code;
        code4init(&code);
        code.autoOpen = 0;
        DATA4* table = d4open(&code, stem.c_str());
        ASSERT_NE(table, nullptr);
        // A deleted copy of row 3 beside the live one, its ID written by hand.
        ASSERT_EQ(d4go(table, 3), r4success);
        d4appendStart(table);
        d4autoIncrementOff(table);
        ASSERT_EQ(d4append(table), r4success);
        d4delete(table);
        ASSERT_EQ(d4write(table, -1), r4success);
        code4initUndo(&code);
    }
    std::filesystem::remove(stem + ".cdx");
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_SHARED), DB_OK);
    EXPECT_EQ(LiveRows(core), Range(1, kRows));
    EXPECT_EQ(d4recCount(core.GetTableManager()->GetBackupRootTable()->GetData()), kRows);
}

TEST_F(ADamagedTable, isLeftByteIdenticalByAReadOnlyConnection)
{
    const std::string pristine = root + "/pristine";
    std::filesystem::copy(Folder("cat"), pristine, std::filesystem::copy_options::recursive);
    for (const Damage& damage : Damages())
    {
        SCOPED_TRACE(damage.name);
        std::filesystem::remove_all(Folder("cat"));
        std::filesystem::copy(pristine, Folder("cat"), std::filesystem::copy_options::recursive);
        damage.apply(stem);
        std::map<std::string, std::string> before;
        for (const char* ext : {".dbf", ".cdx", ".fpt"})
            if (std::filesystem::exists(stem + ext))
                before[ext] = ReadFile(stem + ext);
        CDBConnectionCore core;
        const int status = ConnectAndRead(core, Folder("cat"), CDBConnectionCore::ACCESS_READ_ONLY);
        if (damage.rows.size() != kRows || damage.status != DB_OK)
        {
            EXPECT_NE(status, DB_OK);
        }
        core.Disconnect();
        for (const auto& [ext, bytes] : before)
            EXPECT_TRUE(ReadFile(stem + ext) == bytes) << ext;
        EXPECT_EQ(std::filesystem::exists(stem + ".cdx"), before.count(".cdx") == 1);
    }
}

} // namespace repair_test
