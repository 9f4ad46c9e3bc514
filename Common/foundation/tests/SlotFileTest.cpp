#include "Common/foundation/SlotFile.h"

#include "Platform/win32/Time.h"
#include "Platform/win32/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace slot_file_test {

namespace
{
class SlotFile : public filetest::ScratchFolder
{
protected:
    // A little-endian field of the file as it lies on disk, read beside the class.
    std::int32_t Field(const std::string& bytes, std::size_t offset) const
    {
        std::int32_t v = 0;
        if (offset + 4 <= bytes.size())
            std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    std::string File() const { return Get("s.slt"); }
    std::string Name() const { return Path("s.slt"); }
};

std::string Bytes(const BYTE* data, int length) { return std::string(reinterpret_cast<const char*>(data), length); }
} // namespace

TEST_F(SlotFile, aNewFileHasTheHeaderAndOneEmptyIndexBlock)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    EXPECT_EQ(f.GetSize(), 4276u);
    EXPECT_TRUE(f.IsValid());
    EXPECT_EQ(f.GetCount(), 0);
    f.Close();
    const std::string raw = File();
    ASSERT_EQ(raw.size(), 4276u);
    EXPECT_EQ(static_cast<std::uint32_t>(Field(raw, 0)), 0x5E7A1B39u);
    EXPECT_EQ(static_cast<std::uint32_t>(Field(raw, 4)), 0x2C4F8E63u);
    EXPECT_EQ(Field(raw, 8), 0);     // slot count
    EXPECT_EQ(Field(raw, 12), 260);  // first index block
    EXPECT_EQ(Field(raw, 16), -1);   // free list
    EXPECT_EQ(Field(raw, 20), -1);
    EXPECT_EQ(Field(raw, 24), 4276); // used size
    EXPECT_EQ(Field(raw, 28), 0);    // user area
    EXPECT_EQ(Field(raw, 32), 260);
    EXPECT_EQ(raw.substr(36, 224), std::string(224, '\0'));
    EXPECT_EQ(Field(raw, 260), 200); // entries
    EXPECT_EQ(Field(raw, 264), 0);   // first slot
    EXPECT_EQ(Field(raw, 268), -1);  // last slot in use
    EXPECT_EQ(Field(raw, 272), 0);   // next block
}

TEST_F(SlotFile, storesAndReadsRecordsWithTheirValues)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 16), 0);
    EXPECT_EQ(f.GetSize(), 4276u + 16u);
    EXPECT_EQ(f.Write(5, "hello", 7), 0);
    EXPECT_EQ(f.Write(3, "abc", 9), 1);
    const BYTE* data;
    DWORD value;
    int length;
    ASSERT_EQ(f.Read(0, &data, &value, &length), 0);
    EXPECT_EQ(Bytes(data, length), "hello");
    EXPECT_EQ(value, 7u);
    ASSERT_EQ(f.Read(1, &data, &value, &length), 0);
    EXPECT_EQ(Bytes(data, length), "abc");
    EXPECT_TRUE(f.IsUsed(1));
    EXPECT_FALSE(f.IsUsed(2));
    EXPECT_TRUE(f.IsValid());
    f.Close();
    // Reopened, the records are still there.
    ASSERT_EQ(f.Open(Name().c_str(), CSlotFile::modeCheckSignature), 0);
    ASSERT_EQ(f.Read(0, &data, &value, &length), 0);
    EXPECT_EQ(Bytes(data, length), "hello");
    int size;
    BYTE* area;
    f.GetUserArea(&size, &area);
    EXPECT_EQ(size, 16);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(data - area, (4276 + 16 + 32) - 260); // the user area at 260, the first record after the block
}

TEST_F(SlotFile, the201stSlotAddsASecondIndexBlockAfterThe200thRecord)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(f.Write(4, "abcd", static_cast<DWORD>(i)), i);
    const ULONGLONG usedBefore = 4276 + 200 * 36;
    EXPECT_EQ(f.Write(4, "wxyz", 200), 200);
    EXPECT_TRUE(f.IsValid());
    f.Close();
    const std::string raw = File();
    EXPECT_EQ(static_cast<ULONGLONG>(Field(raw, 272)), usedBefore); // the first block points at it
    EXPECT_EQ(Field(raw, usedBefore + 0), 200);                       // entries
    EXPECT_EQ(Field(raw, usedBefore + 4), 200);                       // first slot
    EXPECT_EQ(Field(raw, usedBefore + 8), 200);                       // last slot
    EXPECT_EQ(Field(raw, usedBefore + 16), static_cast<std::int32_t>(usedBefore + 4016)); // the record after it
    EXPECT_EQ(Field(raw, 24), static_cast<std::int32_t>(usedBefore + 4016 + 36));
    EXPECT_EQ(Field(raw, 8), 201);
}

TEST_F(SlotFile, anEmptyRecordTakesASlotThatIsNotUsed)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    ASSERT_EQ(f.Write(0, nullptr, 1), 0);
    int capacity = 0, length = -1;
    ASSERT_EQ(f.GetInfo(0, &capacity, &length), 0);
    EXPECT_EQ(capacity, 32);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(f.IsUsed(0));
    EXPECT_EQ(f.GetCount(), 1);
}

TEST_F(SlotFile, freedSlotsAreServedAgainWhenTheyFit)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    ASSERT_EQ(f.Write(10, "0123456789", 0), 0);
    ASSERT_EQ(f.Write(10, "abcdefghij", 0), 1);
    ASSERT_EQ(f.Write(10, "ABCDEFGHIJ", 0), 2);
    EXPECT_EQ(f.Free(0), 0);
    EXPECT_EQ(f.Free(0), CSlotFile::errNoSlot);
    EXPECT_FALSE(f.IsUsed(0));
    EXPECT_TRUE(f.IsValid());
    EXPECT_EQ(f.Write(11, "too long...", 0), 3); // does not fit slot 0
    EXPECT_EQ(f.Write(6, "fits!!", 5), 0);
    const BYTE* data;
    DWORD value;
    int length;
    ASSERT_EQ(f.Read(0, &data, &value, &length), 0);
    EXPECT_EQ(Bytes(data, length), "fits!!");
    int capacity;
    f.GetInfo(0, &capacity, nullptr);
    EXPECT_EQ(capacity, 42);
    EXPECT_EQ(f.FillPercent(), static_cast<int>((6 + 10 + 10 + 11) * 100.0 / (42 + 42 + 42 + 43) + 0.5));
    EXPECT_TRUE(f.IsValid());
}

TEST_F(SlotFile, theHighestSlotIsHandedOutAgainWithNewSpace)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    ASSERT_EQ(f.Write(4, "aaaa", 0), 0);
    ASSERT_EQ(f.Write(4, "bbbb", 0), 1);
    const ULONGLONG used = 4276 + 2 * 36;
    EXPECT_EQ(f.Free(1), 0);
    EXPECT_EQ(f.GetCount(), 1);
    EXPECT_TRUE(f.IsValid());
    EXPECT_EQ(f.Write(4, "cccc", 0), 1);
    f.Close();
    const std::string raw = File();
    EXPECT_EQ(static_cast<ULONGLONG>(Field(raw, 276 + 20)), used); // slot 1's record: new space
}

TEST_F(SlotFile, freeingAcrossAnIndexBlockKeepsTheFileSound)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    for (int i = 0; i < 201; ++i)
        ASSERT_EQ(f.Write(1, "x", 0), i);
    EXPECT_EQ(f.Free(200), 0);
    EXPECT_EQ(f.Free(199), 0);
    EXPECT_TRUE(f.IsValid());
    EXPECT_EQ(f.Write(1, "y", 0), 199);
    EXPECT_EQ(f.Write(1, "z", 0), 200);
    EXPECT_EQ(f.Write(1, "w", 0), 201);
    EXPECT_TRUE(f.IsValid());
    const BYTE* data;
    int length;
    ASSERT_EQ(f.Read(200, &data, nullptr, &length), 0);
    EXPECT_EQ(Bytes(data, length), "z");
}

TEST_F(SlotFile, duplicatesARecordEvenWhenTheFileGrows)
{
    CSlotFile f;
    ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    f.SetGrowthStep(1);
    const std::string big(3000, 'q');
    ASSERT_EQ(f.Write(static_cast<int>(big.size()), big.data(), 42), 0);
    ASSERT_EQ(f.Duplicate(0), 1);
    const BYTE* data;
    DWORD value;
    int length;
    ASSERT_EQ(f.Read(1, &data, &value, &length), 0);
    EXPECT_EQ(Bytes(data, length), big);
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(f.GetSize(), 4276u + 2 * 3032);
    EXPECT_EQ(f.Duplicate(7), CSlotFile::errNoSlot);
}

TEST_F(SlotFile, readingStampsTheLastReadTimeUnlessReadOnly)
{
    {
        CSlotFile f;
        ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
        ASSERT_EQ(f.Write(2, "hi", 0), 0);
        EXPECT_EQ(f.GetLastReadTime(0), 0u);
        const BYTE* data;
        ASSERT_EQ(f.Read(0, &data, nullptr, nullptr), 0);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        EXPECT_GT(f.GetLastReadTime(0), 0u);
        EXPECT_LE(f.GetLastReadTime(0), win32::FileTimeToUInt64(now));
    }
    const std::string before = File();
    CSlotFile ro;
    ASSERT_EQ(ro.Open(Name().c_str(), CSlotFile::modeReadOnly), 0);
    const BYTE* data;
    ASSERT_EQ(ro.Read(0, &data, nullptr, nullptr), 0);
    EXPECT_EQ(ro.Write(1, "x", 0), CSlotFile::errReadOnly);
    EXPECT_EQ(ro.Free(0), CSlotFile::errReadOnly);
    ro.Close();
    EXPECT_EQ(File(), before);
}

TEST_F(SlotFile, theSignatureCheckRefusesAForeignFile)
{
    {
        CSlotFile f;
        f.SetSignature(1, 2);
        ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
    }
    CSlotFile f;
    EXPECT_EQ(f.Open(Name().c_str(), CSlotFile::modeCheckSignature), -1);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Write(1, "x", 0), CSlotFile::errNotOpen);
    ASSERT_EQ(f.Open(Name().c_str(), 0), 0);
    DWORD a, b;
    f.GetSignature(&a, &b);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    // Opened without the check, a new signature is written into the file.
    f.SetSignature(CSlotFile::kDefaultSignature1, CSlotFile::kDefaultSignature2);
    f.Close();
    EXPECT_EQ(f.Open(Name().c_str(), CSlotFile::modeCheckSignature), 0);
}

TEST_F(SlotFile, isOpenedByOneObjectAtATime)
{
    CSlotFile a, b;
    ASSERT_EQ(a.Create(Name().c_str(), 0), 0);
    EXPECT_EQ(b.Open(Name().c_str(), 0), -1);
    a.Close();
    EXPECT_EQ(b.Open(Name().c_str(), 0), 0);
}

TEST_F(SlotFile, refusesBadNamesAndMissingFiles)
{
    CSlotFile f;
    const std::string longName = Path(std::string(300, 'n'));
    EXPECT_EQ(f.Create(longName.c_str(), 0), CSlotFile::errCreate);
    EXPECT_EQ(f.Open(longName.c_str(), 0), -1);
    EXPECT_EQ(f.Open(Path("absent").c_str(), 0), -1);
    EXPECT_EQ(f.Create(Path("no/such/folder/x").c_str(), 0), CSlotFile::errCreate);
    EXPECT_EQ(f.Create(Name().c_str(), -5), CSlotFile::errCreate);
    const BYTE* data = reinterpret_cast<const BYTE*>(1);
    int length = 9;
    EXPECT_EQ(f.Read(0, &data, nullptr, &length), CSlotFile::errNotOpen);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(f.GetCount(), CSlotFile::errNotOpen);
}

TEST_F(SlotFile, aDamagedFileIsNeverReadOutsideItsBytes)
{
    {
        CSlotFile f;
        ASSERT_EQ(f.Create(Name().c_str(), 0), 0);
        ASSERT_EQ(f.Write(4, "abcd", 0), 0);
        ASSERT_EQ(f.Write(4, "efgh", 0), 1);
    }
    struct Damage
    {
        std::vector<std::pair<std::size_t, std::int32_t>> fields;
        int slot;
    } damages[] = {
        {{{12, 1 << 30}}, 0},             // first block far beyond the file
        {{{276, 1 << 30}}, 0},            // a record far beyond the file
        {{{284, 1 << 30}}, 0},            // a record length far beyond the file
        {{{272, 260}, {8, 5000}}, 4000},  // the block chain loops on itself
        {{{268, 5000}, {8, 5000}}, 4000}, // the block claims slots it has no entries for
    };
    const std::string good = File();
    for (const auto& d : damages)
    {
        std::string bad = good;
        for (auto [offset, value] : d.fields)
            std::memcpy(&bad[offset], &value, 4);
        Put("s.slt", bad);
        CSlotFile f;
        ASSERT_EQ(f.Open(Name().c_str(), 0), 0);
        EXPECT_FALSE(f.IsValid()) << d.fields[0].first;
        const BYTE* data;
        int length;
        EXPECT_EQ(f.Read(d.slot, &data, nullptr, &length), CSlotFile::errNoSlot) << d.fields[0].first;
        EXPECT_EQ(data, nullptr);
        EXPECT_FALSE(f.IsUsed(d.slot));
        f.FillPercent();
        f.Free(d.slot);
    }
    Put("s.slt", "short");
    CSlotFile f;
    EXPECT_EQ(f.Open(Name().c_str(), 0), -1);
}

} // namespace slot_file_test
