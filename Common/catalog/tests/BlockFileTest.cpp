// The image store's block file: signature checks, slot reuse and appends,
// index pages, the pinned cache and write-back, and damaged files (a page
// chain or free list that loops, a block past the end) refused with a code.
#include "CatalogTestSupport.h"

#include "Common/catalog/BlockFile.h"

#include <cstring>

namespace block_file_test {

using namespace cattest;
using ImageDB::BlockFile;

namespace
{
std::int32_t WordAt(const std::string& bytes, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void PatchWord(const std::string& path, std::size_t at, std::int32_t value)
{
    std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), at + 4);
    std::memcpy(bytes.data() + at, &value, 4);
    WriteFile(path, bytes);
}

// The entry of a slot in the first page of a file without user area.
std::size_t EntryAt(int slot) { return 260 + 16 + std::size_t(slot) * 20; }

class BlockFileTest : public CatalogTest
{
protected:
    std::string Path(const char* name = "blocks.ddf") const { return root + "/" + name; }

    // A file of count blocks, block n holding `length` bytes of value n.
    void Make(const std::string& path, int count, int length = 100, int userArea = 0)
    {
        BlockFile file;
        file.SetSignature(0x1111, 0x2222);
        ASSERT_EQ(file.Create(path, userArea), BlockFile::BF_OK);
        for (int n = 0; n < count; ++n)
        {
            const std::string data(std::size_t(length), char('A' + n % 26));
            ASSERT_EQ(file.WriteBlock(data.data(), 7, length), n);
        }
        ASSERT_EQ(file.Close(), BlockFile::BF_OK);
    }
};
} // namespace

TEST_F(BlockFileTest, writesTheLayoutAndReadsItsBlocksBack)
{
    Make(Path(), 3, 10, 8);
    const std::string bytes = ReadFile(Path());
    EXPECT_EQ(WordAt(bytes, 0), 0x1111);
    EXPECT_EQ(WordAt(bytes, 4), 0x2222);
    EXPECT_EQ(WordAt(bytes, 8), 3);            // slots
    EXPECT_EQ(WordAt(bytes, 12), 268);         // first page after the user area
    EXPECT_EQ(WordAt(bytes, 16), -1);          // free list
    EXPECT_EQ(WordAt(bytes, 28), 8);           // user-area length
    EXPECT_EQ(WordAt(bytes, 32), 260);
    const std::int32_t firstBlock = 268 + 16 + 200 * 20;
    EXPECT_EQ(WordAt(bytes, 24), firstBlock + 3 * 42); // append offset
    EXPECT_EQ(bytes.size(), std::size_t(firstBlock + 3 * 42));
    EXPECT_EQ(WordAt(bytes, 268), 200);        // page capacity
    EXPECT_EQ(WordAt(bytes, 268 + 8), 2);      // last slot in use
    EXPECT_EQ(WordAt(bytes, 268 + 16 + 20), firstBlock + 42);
    EXPECT_EQ(WordAt(bytes, 268 + 16 + 24), 42);
    EXPECT_EQ(WordAt(bytes, 268 + 16 + 28), 10);
    EXPECT_EQ(WordAt(bytes, firstBlock + 42), 7); // block type
    EXPECT_NE(WordAt(bytes, firstBlock + 42 + 8), 0); // written time

    BlockFile file;
    file.SetSignature(0x1111, 0x2222);
    ASSERT_EQ(file.Open(Path(), BlockFile::MODE_VERIFY_SIGNATURE), BlockFile::BF_OK);
    const BYTE* data = nullptr;
    int type = 0, length = 0;
    ASSERT_EQ(file.ReadBlock(1, &data, &type, &length), BlockFile::BF_OK);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), std::size_t(length)), std::string(10, 'B'));
    EXPECT_EQ(file.ReadBlock(3, &data, &type, &length), BlockFile::BF_NO_BLOCK);
    EXPECT_EQ(file.ReadBlock(-1, &data, &type, &length), BlockFile::BF_NO_BLOCK);
    bool last = false;
    EXPECT_TRUE(file.CheckPage(268, 0, &last));
    EXPECT_TRUE(last);
    EXPECT_EQ(file.FillPercentage(), 10 * 100 / 42);
    BYTE* user = nullptr;
    int userLength = 0;
    ASSERT_EQ(file.GetUserArea(&user, &userLength), BlockFile::BF_OK);
    EXPECT_EQ(userLength, 8);
    EXPECT_EQ(file.Close(), BlockFile::BF_OK);
    EXPECT_EQ(file.ReadBlock(0, &data, &type, &length), BlockFile::BF_NOT_OPEN);
    EXPECT_EQ(file.Open(Path("missing.ddf"), 0), BlockFile::BF_CANNOT_OPEN);
}

TEST_F(BlockFileTest, refusesAnotherSignatureOnlyWhenAskedToVerify)
{
    Make(Path(), 1);
    BlockFile file;
    file.SetSignature(0x1111, 0x9999);
    EXPECT_EQ(file.Open(Path(), BlockFile::MODE_VERIFY_SIGNATURE | BlockFile::MODE_READ_ONLY),
              BlockFile::BF_BAD_SIGNATURE);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Open(Path(), BlockFile::MODE_READ_ONLY), BlockFile::BF_OK);
    DWORD w1 = 0, w2 = 0;
    file.GetSignature(&w1, &w2);
    EXPECT_EQ(w1, 0x1111u);
    EXPECT_EQ(w2, 0x2222u);
    // Read-only: every writer refuses, and closing leaves the file as it was.
    const std::string before = ReadFile(Path());
    EXPECT_EQ(file.WriteBlock("x", 1, 1), BlockFile::BF_READ_ONLY);
    EXPECT_EQ(file.FreeBlock(0), BlockFile::BF_READ_ONLY);
    const BYTE* data = nullptr;
    ASSERT_EQ(file.ReadBlock(0, &data, nullptr, nullptr), BlockFile::BF_OK);
    EXPECT_EQ(file.ReleaseBlock(0, true), BlockFile::BF_OK);
    EXPECT_EQ(file.Close(), BlockFile::BF_OK);
    EXPECT_EQ(ReadFile(Path()), before);
    // Opened writable without the check, a new signature is written.
    ASSERT_EQ(file.Open(Path(), 0), BlockFile::BF_OK);
    file.SetSignature(0x3333, 0x4444);
    ASSERT_EQ(file.Close(), BlockFile::BF_OK);
    EXPECT_EQ(WordAt(ReadFile(Path()), 4), 0x4444);
}

TEST_F(BlockFileTest, reusesFreeSlotsThatFitAndAppendsOtherwise)
{
    Make(Path(), 5);
    BlockFile file;
    ASSERT_EQ(file.Open(Path(), 0), BlockFile::BF_OK);
    const std::int64_t end = file.GetFileSize();
    // The last slot: its number comes back, with new space at the end.
    ASSERT_EQ(file.FreeBlock(4), BlockFile::BF_OK);
    EXPECT_EQ(file.GetSlotCount(), 4);
    EXPECT_EQ(file.FreeBlock(4), BlockFile::BF_NO_BLOCK);
    EXPECT_EQ(file.WriteBlock(std::string(100, 'z').data(), 1, 100), 4);
    EXPECT_EQ(file.GetFileSize(), end + 132);

    // A middle slot of 100 bytes takes 60, not 120.
    ASSERT_EQ(file.FreeBlock(2), BlockFile::BF_OK);
    EXPECT_FALSE(file.IsSlotInUse(2));
    EXPECT_EQ(file.FreeBlock(2), BlockFile::BF_NO_BLOCK);
    EXPECT_EQ(file.WriteBlock(std::string(120, 'y').data(), 1, 120), 5);
    EXPECT_EQ(file.WriteBlock(std::string(60, 'x').data(), 1, 60), 2);
    int size = 0, used = 0;
    ASSERT_EQ(file.GetSlotInfo(2, &size, &used), BlockFile::BF_OK);
    EXPECT_EQ(size, 132);
    EXPECT_EQ(used, 60);
    const BYTE* data = nullptr;
    int length = 0;
    ASSERT_EQ(file.ReadBlock(2, &data, nullptr, &length), BlockFile::BF_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), std::size_t(length)), std::string(60, 'x'));
    ASSERT_EQ(file.ReleaseBlock(2, false), BlockFile::BF_OK);
    // A copy lands in a new slot with the same type and bytes.
    const int copy = file.CopyBlock(2);
    EXPECT_EQ(copy, 6);
    int type = 0;
    ASSERT_EQ(file.ReadBlock(copy, &data, &type, &length), BlockFile::BF_OK);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(length, 60);
    file.ReleaseBlock(copy, false);
    ASSERT_EQ(file.Close(), BlockFile::BF_OK);
    // Reopened, the free list is empty again and the page holds together.
    const std::string bytes = ReadFile(Path());
    EXPECT_EQ(WordAt(bytes, 16), -1);
    ASSERT_EQ(file.Open(Path(), 0), BlockFile::BF_OK);
    EXPECT_TRUE(file.CheckPage(260, 0));
}

TEST_F(BlockFileTest, opensASecondIndexPageAtThe201stSlot)
{
    Make(Path(), 201, 4);
    const std::string bytes = ReadFile(Path());
    const std::int32_t second = WordAt(bytes, 260 + 12);
    ASSERT_GT(second, 260);
    EXPECT_EQ(WordAt(bytes, 260 + 8), 199);
    EXPECT_EQ(WordAt(bytes, second), 200);
    EXPECT_EQ(WordAt(bytes, second + 4), 200);
    EXPECT_EQ(WordAt(bytes, second + 8), 200);
    EXPECT_EQ(WordAt(bytes, second + 12), 0);
    BlockFile file;
    ASSERT_EQ(file.Open(Path(), BlockFile::MODE_READ_ONLY), BlockFile::BF_OK);
    bool last = true;
    EXPECT_TRUE(file.CheckPage(260, 0, &last));
    EXPECT_FALSE(last);
    EXPECT_TRUE(file.CheckPage(second, 200, &last));
    EXPECT_TRUE(last);
    EXPECT_FALSE(file.CheckPage(second, 199));
    for (int slot : {200, 0, 199, 200})
    {
        const BYTE* data = nullptr;
        int length = 0;
        ASSERT_EQ(file.ReadBlock(slot, &data, nullptr, &length), BlockFile::BF_OK) << slot;
        EXPECT_EQ(data[0], BYTE('A' + slot % 26));
        file.ReleaseBlock(slot, false);
    }
}

TEST_F(BlockFileTest, keepsPinnedBlocksThroughTrimmingAndWritesThemBackAtClose)
{
    Make(Path(), 20, 100);
    BlockFile file;
    ASSERT_EQ(file.Open(Path(), 0), BlockFile::BF_OK);
    file.SetCacheBudget(300);
    const BYTE* pinned = nullptr;
    ASSERT_EQ(file.ReadBlock(5, &pinned, nullptr, nullptr), BlockFile::BF_OK);
    ASSERT_EQ(file.ReadBlock(5, &pinned, nullptr, nullptr), BlockFile::BF_OK);
    EXPECT_EQ(file.GetPinCount(5), 2);
    // Changed in the cache and never released.
    const_cast<BYTE*>(pinned)[0] = 'P';
    const BYTE* other = nullptr;
    ASSERT_EQ(file.ReadBlock(6, &other, nullptr, nullptr), BlockFile::BF_OK);
    const_cast<BYTE*>(other)[0] = 'Q'; // released without write-back: not written
    file.ReleaseBlock(6, false);
    for (int slot = 7; slot < 20; ++slot)
    {
        const BYTE* data = nullptr;
        ASSERT_EQ(file.ReadBlock(slot, &data, nullptr, nullptr), BlockFile::BF_OK);
        file.ReleaseBlock(slot, false);
        EXPECT_LE(file.GetCachedBytes(), 300u + 132u + 132u);
    }
    EXPECT_EQ(file.GetPinCount(5), 2);
    EXPECT_EQ(file.GetPinCount(6), -1); // trimmed away
    ASSERT_EQ(file.Close(), BlockFile::BF_OK);

    ASSERT_EQ(file.Open(Path(), BlockFile::MODE_READ_ONLY), BlockFile::BF_OK);
    const BYTE* data = nullptr;
    ASSERT_EQ(file.ReadBlock(5, &data, nullptr, nullptr), BlockFile::BF_OK);
    EXPECT_EQ(data[0], 'P');
    ASSERT_EQ(file.ReadBlock(6, &data, nullptr, nullptr), BlockFile::BF_OK);
    EXPECT_EQ(data[0], 'A' + 6);
    // A released block written back on request.
    file.Close();
    ASSERT_EQ(file.Open(Path(), 0), BlockFile::BF_OK);
    ASSERT_EQ(file.ReadBlock(7, &data, nullptr, nullptr), BlockFile::BF_OK);
    const_cast<BYTE*>(data)[1] = 'R';
    ASSERT_EQ(file.ReleaseBlock(7, true), BlockFile::BF_OK);
    file.Close();
    const std::string bytes = ReadFile(Path());
    const std::int32_t at = WordAt(bytes, EntryAt(7));
    EXPECT_EQ(bytes[std::size_t(at) + 32 + 1], 'R');
}

TEST_F(BlockFileTest, refusesDamagedFilesWithACodeInsteadOfLoopingOrReadingElsewhere)
{
    // A page chain that loops back to the first page.
    Make(Path("chain.ddf"), 201, 4);
    const std::int32_t second = WordAt(ReadFile(Path("chain.ddf")), 260 + 12);
    PatchWord(Path("chain.ddf"), std::size_t(second) + 12, 260);
    PatchWord(Path("chain.ddf"), 8, 600);
    BlockFile file;
    ASSERT_EQ(file.Open(Path("chain.ddf"), BlockFile::MODE_READ_ONLY), BlockFile::BF_OK);
    const BYTE* data = nullptr;
    EXPECT_EQ(file.ReadBlock(500, &data, nullptr, nullptr), BlockFile::BF_IO_ERROR);
    EXPECT_EQ(file.ReadBlock(200, &data, nullptr, nullptr), BlockFile::BF_OK);
    file.Close();

    // A free list 3 -> 1 -> 3 ...: a block too large for both is appended.
    Make(Path("free.ddf"), 5);
    ASSERT_EQ(file.Open(Path("free.ddf"), 0), BlockFile::BF_OK);
    ASSERT_EQ(file.FreeBlock(1), BlockFile::BF_OK);
    ASSERT_EQ(file.FreeBlock(3), BlockFile::BF_OK);
    ASSERT_EQ(file.Close(), BlockFile::BF_OK);
    EXPECT_EQ(WordAt(ReadFile(Path("free.ddf")), 16), 3);
    PatchWord(Path("free.ddf"), EntryAt(1) + 12, 3);
    ASSERT_EQ(file.Open(Path("free.ddf"), 0), BlockFile::BF_OK);
    EXPECT_EQ(file.WriteBlock(std::string(500, 'w').data(), 1, 500), 5);
    file.Close();

    // Block offsets and lengths past the end of the file, a used length
    // above its slot size, a page beyond the file.
    struct Damage
    {
        std::size_t at;
        std::int32_t value;
        int slot;
        int code;
    } damages[] = {
        {EntryAt(2), 1 << 30, 2, BlockFile::BF_IO_ERROR},
        {EntryAt(2) + 8, 1000, 2, BlockFile::BF_IO_ERROR},
        {EntryAt(2) + 4, 1 << 30, 2, BlockFile::BF_IO_ERROR},
        {EntryAt(2) + 8, -5, 2, BlockFile::BF_IO_ERROR},
        {EntryAt(2), 12, 2, BlockFile::BF_IO_ERROR},
        {8, 1 << 30, 400, BlockFile::BF_IO_ERROR},
    };
    for (const Damage& d : damages)
    {
        Make(Path("end.ddf"), 5);
        const std::string intact = ReadFile(Path("end.ddf"));
        PatchWord(Path("end.ddf"), d.at, d.value);
        const std::string damaged = ReadFile(Path("end.ddf"));
        ASSERT_EQ(file.Open(Path("end.ddf"), BlockFile::MODE_READ_ONLY), BlockFile::BF_OK) << d.at;
        EXPECT_EQ(file.ReadBlock(d.slot, &data, nullptr, nullptr), d.code) << d.at;
        EXPECT_EQ(file.ReadBlock(1, &data, nullptr, nullptr), BlockFile::BF_OK) << d.at;
        file.Close();
        EXPECT_EQ(ReadFile(Path("end.ddf")), damaged);
    }
    // A slot count far beyond what the file holds: the fill is that of the
    // slots the pages hold, found in one walk (each slot searching the chain
    // anew never ended).
    {
        Make(Path("count.ddf"), 5);
        ASSERT_EQ(file.Open(Path("count.ddf"), BlockFile::MODE_READ_ONLY), BlockFile::BF_OK);
        const int intact = file.FillPercentage();
        file.Close();
        ASSERT_GT(intact, 0);
        PatchWord(Path("count.ddf"), 8, 1 << 30);
        ASSERT_EQ(file.Open(Path("count.ddf"), BlockFile::MODE_READ_ONLY), BlockFile::BF_OK);
        EXPECT_EQ(file.FillPercentage(), intact);
        file.Close();
    }
    // Headers that cannot hold: a user area or first page past the end.
    for (std::size_t at : {std::size_t(28), std::size_t(12)})
    {
        Make(Path("head.ddf"), 1);
        PatchWord(Path("head.ddf"), at, 1 << 30);
        EXPECT_EQ(file.Open(Path("head.ddf"), BlockFile::MODE_READ_ONLY), BlockFile::BF_IO_ERROR) << at;
        EXPECT_FALSE(file.IsOpen());
    }
    WriteFile(Path("short.ddf"), std::string(100, '\0'));
    EXPECT_EQ(file.Open(Path("short.ddf"), BlockFile::MODE_READ_ONLY), BlockFile::BF_IO_ERROR);
}

} // namespace block_file_test
