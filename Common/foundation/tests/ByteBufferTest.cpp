#include "Common/foundation/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace byte_buffer_test {

namespace
{
std::vector<BYTE> Written(const CByteWriter& writer)
{
    return std::vector<BYTE>(writer.buffer, writer.writePosition);
}

std::vector<BYTE> Bytes(const std::string& s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}
} // namespace

TEST(AByteWriter, growsToTwiceItsCapacityOrToWhatIsNeeded)
{
    CByteWriter writer(8);
    const BYTE bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(writer.capacity, 8u);
    ASSERT_EQ(writer.Append(bytes, 5), 1);
    EXPECT_EQ(writer.capacity, 8u);
    ASSERT_EQ(writer.Append(bytes, 5), 1);
    EXPECT_EQ(writer.capacity, 16u);
    ASSERT_EQ(writer.Append(bytes, 20), 1);
    EXPECT_EQ(writer.capacity, 36u);
    ASSERT_EQ(writer.GetSize(), 30u);
    std::vector<BYTE> expected(bytes, bytes + 5);
    expected.insert(expected.end(), bytes, bytes + 5);
    expected.insert(expected.end(), bytes, bytes + 20);
    EXPECT_EQ(Written(writer), expected);
}

TEST(AByteWriter, takesACapacityOfZeroAsOne)
{
    CByteWriter writer(0);
    EXPECT_EQ(writer.capacity, 1u);
    const BYTE b[2] = {7, 8};
    ASSERT_EQ(writer.Append(b, 1), 1);
    EXPECT_EQ(writer.capacity, 1u);
    ASSERT_EQ(writer.Append(b + 1, 1), 1);
    EXPECT_EQ(writer.capacity, 2u);
    EXPECT_EQ(Written(writer), (std::vector<BYTE>{7, 8}));
}

TEST(AByteWriter, refusesWhatItCannotHoldAndStaysAsItWas)
{
    CByteWriter writer(8);
    const BYTE b[3] = {1, 2, 3};
    writer.Append(b, 3);
    BYTE* before = writer.buffer;
    EXPECT_EQ(writer.Append(b, 0xFFFFFFFFu), 0);
    EXPECT_EQ(writer.Append(nullptr, 2), 0);
    EXPECT_EQ(writer.AppendStringA(nullptr), 0);
    EXPECT_EQ(writer.AppendStringW(nullptr), 0);
    EXPECT_EQ(writer.AppendMultiStringA(nullptr), 0);
    EXPECT_EQ(writer.AppendMultiStringW(nullptr), 0);
    EXPECT_EQ(writer.buffer, before);
    EXPECT_EQ(writer.capacity, 8u);
    EXPECT_EQ(Written(writer), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(writer.Append(nullptr, 0), 1);
}

TEST(AByteWriter, writesTextsWithTheirTerminators)
{
    struct Case
    {
        const char* what;
        std::vector<BYTE> expected;
    };
    const Case cases[] = {
        {"empty wide", {0, 0}},
        {"wide", {'h', 0, 'i', 0, 0, 0}},
        {"narrow", Bytes(std::string("ok\0", 3))},
        {"narrow list", Bytes(std::string("a\0bc\0\0", 6))},
        {"empty narrow list", {0}},
        {"wide list", {'x', 0, 0, 0, 'y', 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CByteWriter writer(4);
        std::string what = c.what;
        int ok = 0;
        if (what == "empty wide")
            ok = writer.AppendStringW(u"");
        else if (what == "wide")
            ok = writer.AppendStringW(u"hi");
        else if (what == "narrow")
            ok = writer.AppendStringA("ok");
        else if (what == "narrow list")
            ok = writer.AppendMultiStringA("a\0bc\0");
        else if (what == "empty narrow list")
            ok = writer.AppendMultiStringA("");
        else
            ok = writer.AppendMultiStringW(u"x\0y\0");
        EXPECT_EQ(ok, 1) << what;
        EXPECT_EQ(Written(writer), c.expected) << what;
    }
}

TEST(AByteReader, readsBackWhatTheWriterWrote)
{
    CByteWriter writer(1);
    DWORD version = 0x01020304;
    ASSERT_TRUE(writer.Append(&version, sizeof version));
    ASSERT_TRUE(writer.AppendStringA("IDE_VorStd.lpx"));
    ASSERT_TRUE(writer.AppendMultiStringA("jpg\0jpeg\0jpe\0"));
    ASSERT_TRUE(writer.AppendMultiStringW(u"JPEG\0TIFF\0"));
    ASSERT_TRUE(writer.AppendMultiStringA(""));

    CByteReader reader;
    reader.size = writer.GetSize();
    reader.base = reader.cursor = writer.buffer;
    DWORD readVersion = 0;
    ASSERT_EQ(reader.Read(&readVersion, sizeof readVersion), 1);
    EXPECT_EQ(readVersion, version);
    std::unique_ptr<char[]> name(reader.ReadStringA());
    ASSERT_TRUE(name);
    EXPECT_STREQ(name.get(), "IDE_VorStd.lpx");
    std::unique_ptr<char[]> exts(reader.ReadMultiStringA());
    ASSERT_TRUE(exts);
    EXPECT_EQ(std::string(exts.get(), 14), std::string("jpg\0jpeg\0jpe\0\0", 14));
    std::unique_ptr<WCHAR[]> kinds(reader.ReadMultiStringW());
    ASSERT_TRUE(kinds);
    EXPECT_EQ(std::u16string(kinds.get(), 11), std::u16string(u"JPEG\0TIFF\0\0", 11));
    std::unique_ptr<char[]> empty(reader.ReadMultiStringA());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(reader.ReadMultiStringA(), nullptr);
}

TEST(AByteReader, readsExactlyTheRemainingBytesButNotOneMore)
{
    const BYTE block[6] = {1, 2, 3, 4, 5, 6};
    CByteReader reader(block, sizeof block);
    BYTE out[8] = {};
    EXPECT_EQ(reader.Skip(1), 1);
    EXPECT_EQ(reader.Read(out, 6), 0);
    EXPECT_EQ(reader.Skip(6), 0);
    EXPECT_EQ(reader.cursor, block + 1);
    EXPECT_EQ(reader.Read(out, 5), 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[4], 6);
    EXPECT_EQ(reader.Read(out, 1), 0);
    EXPECT_EQ(reader.Skip(1), 0);
    EXPECT_EQ(reader.Read(out, 0), 1);
    EXPECT_EQ(reader.cursor, block + 6);
}

TEST(AByteReader, leavesTheCursorWhenATextDoesNotEndWithinTheBlock)
{
    struct Case
    {
        std::string block;
        int operation; // 0 string, 1 narrow list, 2 wide list
    };
    const Case cases[] = {
        {"abc", 0},
        {"", 0},
        {std::string("ab\0cd", 5), 1},
        {std::string("ab\0", 3), 1},
        {std::string("a\0b\0", 4), 2},   // one unterminated wide text
        {std::string("a\0\0", 3), 2},    // the last unit is cut in half
        {std::string("a\0\0\0\0", 5), 2}, // list end cut in half
    };
    for (const Case& c : cases)
    {
        // An exact-size copy, so that a read past its end is a fault.
        std::unique_ptr<BYTE[]> block(new BYTE[c.block.size() + 1]);
        std::memcpy(block.get(), c.block.data(), c.block.size());
        CByteReader reader(block.get(), static_cast<DWORD>(c.block.size()));
        void* result = c.operation == 0   ? static_cast<void*>(reader.ReadStringA())
                       : c.operation == 1 ? static_cast<void*>(reader.ReadMultiStringA())
                                          : static_cast<void*>(reader.ReadMultiStringW());
        EXPECT_EQ(result, nullptr) << c.operation << " " << c.block.size();
        EXPECT_EQ(reader.cursor, block.get());
    }
}

TEST(AByteReader, readsWideListsAtAnOddOffset)
{
    const BYTE block[] = {0xEE, 'o', 0, 'k', 0, 0, 0, 0, 0, 0xEE};
    CByteReader reader(block, sizeof block);
    ASSERT_EQ(reader.Skip(1), 1);
    std::unique_ptr<WCHAR[]> list(reader.ReadMultiStringW());
    ASSERT_TRUE(list);
    EXPECT_EQ(std::u16string(list.get(), 4), std::u16string(u"ok\0\0", 4));
    EXPECT_EQ(reader.cursor, block + 9);
    EXPECT_EQ(reader.Remaining(), 1u);
}

TEST(AByteReader, neverReadsPastATruncatedRecord)
{
    CByteWriter writer(16);
    LONG a = -7;
    writer.Append(&a, sizeof a);
    writer.AppendStringA("name");
    writer.AppendMultiStringW(u"one\0two\0");
    writer.AppendMultiStringA("x\0");
    const std::vector<BYTE> full = Written(writer);

    // Reads the record; answers how many fields were read whole.
    auto readRecord = [](CByteReader& reader) {
        LONG value = 0;
        if (!reader.Read(&value, sizeof value) || value != -7)
            return 0;
        std::unique_ptr<char[]> name(reader.ReadStringA());
        if (!name || std::string(name.get()) != "name")
            return 1;
        std::unique_ptr<WCHAR[]> list(reader.ReadMultiStringW());
        if (!list || std::u16string(list.get(), 9) != std::u16string(u"one\0two\0\0", 9))
            return 2;
        std::unique_ptr<char[]> narrow(reader.ReadMultiStringA());
        if (!narrow || std::string(narrow.get(), 3) != std::string("x\0\0", 3))
            return 3;
        return 4;
    };
    const size_t ends[] = {4, 9, 27, 30};
    for (size_t length = 0; length <= full.size(); ++length)
    {
        std::unique_ptr<BYTE[]> block(new BYTE[length == 0 ? 1 : length]);
        std::memcpy(block.get(), full.data(), length);
        CByteReader reader(block.get(), static_cast<DWORD>(length));
        int fields = readRecord(reader);
        int expected = 0;
        while (expected < 4 && ends[expected] <= length)
            ++expected;
        EXPECT_EQ(fields, expected) << "length " << length;
        EXPECT_LE(reader.cursor, block.get() + length);
    }
    EXPECT_EQ(full.size(), 30u);
}

TEST(AByteReader, treatsACursorOutsideItsBlockAsTheEnd)
{
    const BYTE memory[8] = {9, 1, 0, 2, 0, 9, 9, 9};
    CByteReader reader;
    reader.size = 4;
    reader.base = memory + 1;
    reader.cursor = memory + 6; // filled in wrongly by its owner
    BYTE out = 0;
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(reader.Read(&out, 1), 0);
    EXPECT_EQ(reader.Skip(1), 0);
    EXPECT_EQ(reader.ReadStringA(), nullptr);
    reader.cursor = memory;
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(reader.ReadMultiStringW(), nullptr);
    EXPECT_EQ(reader.cursor, memory);
    reader.cursor = memory + 5;
    EXPECT_EQ(reader.Remaining(), 0u);
    reader.cursor = memory + 1;
    EXPECT_EQ(reader.Remaining(), 4u);
    CByteReader empty;
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_EQ(empty.Read(&out, 1), 0);
}

} // namespace byte_buffer_test
