// The image store of the oldest catalog format, read from directory files
// built here: volumes, folders and items read back; the file never changed;
// missing type records added in memory only; malformed item lists, a
// looping directory and handles of a closed store refused.
#include "CatalogTestSupport.h"

#include "ImageStoreFixtures.h"

#include <cstring>
#include <thread>

namespace image_store_test {

using namespace cattest;
using namespace ImageDB;
using namespace storetest;

namespace
{

class ImageStoreTest : public CatalogTest
{
protected:
    std::string StorePath() const { return root + "/old/catalog.idb"; }
    std::string DirectoryPath() const { return root + "/old/catalog.ddf"; }

    void Write(const StoreSpec& s)
    {
        std::filesystem::create_directories(root + "/old");
        WriteStore(DirectoryPath(), s);
    }
    std::vector<std::string> ChildNames(const Store& store, int index)
    {
        std::vector<std::string> names;
        for (int child : store.ChildrenOf(index))
            names.push_back(store.GetRecord(child)->Name());
        return names;
    }
};
} // namespace

TEST_F(ImageStoreTest, readsVolumesFoldersAndItemsAndLeavesTheFileAsItWas)
{
    Write(Standard());
    const std::string before = ReadFile(DirectoryPath());
    EXPECT_EQ(before.substr(0, 8), std::string("\xAC\xDC\x00\x00\x00\x01\xDF\x06", 8));
    Store store;
    ASSERT_EQ(store.Open(StorePath()), S_OK) << Store::GetLastError();
    const auto header = store.GetDirectoryHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->count, 8);
    EXPECT_EQ(store.GetRootOfKind(KIND_ROOT), 0);
    EXPECT_EQ(store.GetRootOfKind(KIND_LOCAL), 1);
    EXPECT_EQ(store.GetRootOfKind(KIND_REMOVABLE), 3);
    EXPECT_EQ(store.GetDirectoryHeader()->count, 8); // nothing was missing
    EXPECT_EQ(ChildNames(store, 0), (std::vector<std::string>{"Removable", "Remote", "Local"}));
    const auto volume = store.GetRecord(4);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->Kind(), KIND_FIXED_VOLUME);
    EXPECT_EQ(volume->RootPath(), "E:\\");
    EXPECT_EQ(volume->VolumeKey(), "DATA");
    EXPECT_EQ(volume->Serial(), 0x1234ABCDu);
    EXPECT_EQ(store.RecordPath(5), "Local\\E:\\dir");
    EXPECT_FALSE(store.GetRecord(8));
    EXPECT_FALSE(store.GetRecord(-1));
    EXPECT_EQ(store.FindRemovableVolume("cdkey"), 7);
    EXPECT_EQ(store.FindRemovableVolume("other"), -1);

    FolderNode* node = store.GetFolderNode(5);
    ASSERT_NE(node, nullptr) << Store::GetLastError();
    EXPECT_EQ(node->stamp, 77u);
    std::vector<std::string> names;
    for (Item* item = node->First(); item; item = node->Next(item))
        names.push_back(*item->fields.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Pic1.jpg", "pic2.png"}));
    ItemFields fields;
    ASSERT_EQ(store.FindOrAddItem(node, "PIC1.JPG", fields), S_OK);
    EXPECT_EQ(node->Count(), 2u); // the same item, whatever the case
    EXPECT_EQ(*fields.name, "Pic1.jpg");
    EXPECT_EQ(*fields.caption, "A caption");
    EXPECT_EQ(*fields.notes, "Some notes");
    EXPECT_EQ(*fields.author, "Ann");
    EXPECT_EQ(*fields.keywords, "sea;sun");
    EXPECT_EQ(fields.fileSize, 1234567u);
    EXPECT_EQ(fields.width, 640);
    EXPECT_EQ(fields.height, 480);
    EXPECT_EQ(fields.bitsPerPixel, 24);
    EXPECT_EQ(fields.pageCount, 1);
    EXPECT_EQ(fields.imageType, 4);
    EXPECT_EQ(fields.pictureSlot, -1);
    EXPECT_TRUE(fields.flags & 1);
    EXPECT_EQ(fields.catalogDate, 0x01CD000011112222ull);
    EXPECT_EQ(fields.attributes, 0x20u);
    EXPECT_EQ(fields.sortOrder, 5);
    EXPECT_EQ(fields.pictureWidth, 160u);
    EXPECT_EQ(fields.pictureHeight, 120u);
    EXPECT_EQ(fields.value12, 12u);
    EXPECT_EQ(fields.folderStamp, 77u);
    EXPECT_EQ(store.FromHandle(fields.handle), node->Find("pic1.jpg"));
    ASSERT_EQ(store.FindOrAddItem(node, "pic2.png", fields), S_OK);
    EXPECT_FALSE(fields.caption);
    EXPECT_FALSE(fields.flags & 1);
    // Loaded once: the same node again.
    EXPECT_EQ(store.GetFolderNode(5), node);

    EXPECT_EQ(store.GetFolderNode(6), nullptr);
    EXPECT_EQ(Store::GetLastError(), STORE_NO_ITEM_LIST);
    ASSERT_EQ(store.Close(), S_OK);
    EXPECT_EQ(store.Close(), E_FAIL);
    EXPECT_EQ(Store::GetLastError(), STORE_NOT_OPEN);
    EXPECT_EQ(ReadFile(DirectoryPath()), before);
}

TEST_F(ImageStoreTest, addsMissingTypeRecordsInMemoryOnly)
{
    StoreSpec s = Standard();
    // No Remote record: Removable's sibling is Local.
    s.records[3].nextSibling = 1;
    s.records[2] = RecordSpec{};
    s.records[2].flags = 0;
    s.capacity = 8; // full: the directory must grow to take the record
    Write(s);
    const std::string before = ReadFile(DirectoryPath());
    for (int round = 0; round < 2; ++round)
    {
        Store store;
        ASSERT_EQ(store.Open(StorePath()), S_OK) << Store::GetLastError();
        // The free position 2 is taken again; the count grows all the same.
        EXPECT_EQ(ChildNames(store, 0), (std::vector<std::string>{"Remote", "Removable", "Local"}));
        EXPECT_EQ(store.GetRootOfKind(KIND_REMOTE), 2);
        EXPECT_EQ(store.GetDirectoryHeader()->count, 9);
        EXPECT_EQ(store.GetDirectoryHeader()->capacity, 8 + kDirectoryGrowth);
        EXPECT_EQ(store.GetRecord(2)->Parent(), 0);
        ASSERT_EQ(store.Close(), S_OK);
        EXPECT_EQ(ReadFile(DirectoryPath()), before) << round;
    }
    // A directory without a valid root gets one, with the three type records.
    s = Standard();
    s.root = 42;
    Write(s);
    Store store;
    ASSERT_EQ(store.Open(StorePath()), S_OK);
    const int root = store.GetRootOfKind(KIND_ROOT);
    EXPECT_EQ(root, 8);
    EXPECT_EQ(ChildNames(store, root), (std::vector<std::string>{"Removable", "Remote", "Local"}));
    EXPECT_EQ(store.RecordPath(store.GetRootOfKind(KIND_REMOTE)), "Remote");
}

TEST_F(ImageStoreTest, refusesMalformedItemListsWithTheirCodes)
{
    ItemSpec good{"a.jpg", "c"};
    ItemSpec second{"b.jpg"};
    ItemSpec textTooLong{"c.jpg"};
    std::string sixty = ItemBytes(second);
    Put32(sixty, 0, 60);
    std::string pastRecord = ItemBytes(textTooLong);
    Put32(pastRecord, 56, 200); // the name runs past the record
    std::string pastBlock = ItemBytes(good);
    Put32(pastBlock, 0, 5000);
    const struct
    {
        int type;
        std::string block;
        int code;
    } cases[] = {
        {kItemListBlockType, ItemList(1, {ItemBytes(good), sixty, ItemBytes(good)}), STORE_BAD_ITEM},
        {kItemListBlockType, ItemList(1, {ItemBytes(good), pastRecord}), STORE_BAD_ITEM},
        {kItemListBlockType, ItemList(1, {pastBlock}), STORE_BAD_ITEM},
        {kItemListBlockType, ItemList(1, {ItemBytes(good)}, 2), STORE_BAD_ITEM},
        {kItemListBlockType, Le32(1) + Le32(std::uint32_t(-3)), STORE_BAD_ITEM},
        {kItemListBlockType, std::string(7, '\0'), STORE_ITEM_LIST_SHORT},
        {kDirectoryBlockType, ItemList(1, {ItemBytes(good)}), STORE_WRONG_BLOCK_TYPE},
    };
    for (const auto& c : cases)
    {
        StoreSpec s = Standard();
        s.blocks = {{c.type, c.block}};
        Write(s);
        Store store;
        ASSERT_EQ(store.Open(StorePath()), S_OK);
        EXPECT_EQ(store.GetFolderNode(5), nullptr) << c.code << " " << c.block.size();
        EXPECT_EQ(Store::GetLastError(), c.code) << c.block.size();
    }
    // A slot the file does not have.
    StoreSpec s = Standard();
    s.records[5].itemList = 99;
    Write(s);
    Store store;
    ASSERT_EQ(store.Open(StorePath()), S_OK);
    EXPECT_EQ(store.GetFolderNode(5), nullptr);
    EXPECT_EQ(Store::GetLastError(), STORE_ITEM_LIST_UNREADABLE);
    // A record length past its end is tolerated when what follows the texts
    // is missing: trailing fields are read only when they fit.
    std::string shortTail = ItemBytes(good);
    shortTail.resize(shortTail.size() - 10);
    Put32(shortTail, 0, std::uint32_t(shortTail.size()));
    s = Standard();
    s.blocks = {{kItemListBlockType, ItemList(1, {shortTail})}};
    Write(s);
    ASSERT_EQ(store.Open(StorePath()), S_OK);
    FolderNode* node = store.GetFolderNode(5);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->First()->fields.attributes, 0x20u);
    EXPECT_EQ(node->First()->fields.pictureHeight, 0u);
}

TEST_F(ImageStoreTest, handlesEndWithTheirStoreAndAddedItemsStayInMemory)
{
    Write(Standard());
    const std::string before = ReadFile(DirectoryPath());
    Store store;
    ASSERT_EQ(store.Open(StorePath()), S_OK);
    FolderNode* node = store.GetFolderNode(5);
    ASSERT_NE(node, nullptr);
    ItemFields added;
    ASSERT_EQ(store.FindOrAddItem(node, "new.jpg", added), S_OK);
    EXPECT_EQ(node->Count(), 3u);
    EXPECT_TRUE(node->modified);
    EXPECT_EQ(added.imageType, 1);
    ItemFields again;
    ASSERT_EQ(store.FindOrAddItem(node, "NEW.JPG", again), S_OK);
    EXPECT_EQ(again.handle.cell, added.handle.cell);
    EXPECT_EQ(node->Count(), 3u);
    ASSERT_NE(store.FromHandle(added.handle), nullptr);
    const int generation = added.handle.generation;
    ASSERT_EQ(store.Close(), S_OK);
    EXPECT_EQ(store.FromHandle(added.handle), nullptr);
    EXPECT_EQ(ReadFile(DirectoryPath()), before);

    ASSERT_EQ(store.Open(StorePath()), S_OK);
    node = store.GetFolderNode(5);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Count(), 2u);
    ItemFields fields;
    ASSERT_EQ(store.FindOrAddItem(node, "pic1.jpg", fields), S_OK);
    EXPECT_EQ(fields.handle.generation, generation + 1);
    EXPECT_EQ(store.FromHandle(added.handle), nullptr);
    EXPECT_NE(store.FromHandle(fields.handle), nullptr);
    EXPECT_EQ(store.FindOrAddItem(nullptr, "x", fields), E_FAIL);
    EXPECT_EQ(Store::GetLastError(), STORE_MISSING_ARGUMENT);
    // The last error belongs to the thread that made the call.
    std::thread([&] {
        EXPECT_EQ(Store::GetLastError(), STORE_OK);
        Store other;
        EXPECT_EQ(other.Close(), E_FAIL);
        EXPECT_EQ(Store::GetLastError(), STORE_NOT_OPEN);
    }).join();
    EXPECT_EQ(Store::GetLastError(), STORE_MISSING_ARGUMENT);
}

TEST_F(ImageStoreTest, failsToOpenWithoutItsFileOrSignatureAndStopsOnLoopingLinks)
{
    // The folder is made even though the file is missing.
    Store store;
    EXPECT_EQ(store.Open(root + "/made/catalog.idb"), E_FAIL);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(std::filesystem::is_directory(root + "/made"));
    EXPECT_EQ(store.Open(root + "/a/b/catalog.idb"), E_FAIL);
    EXPECT_EQ(Store::GetLastError(), STORE_CANNOT_CREATE_FOLDER);

    Write(Standard());
    std::string bytes = ReadFile(DirectoryPath());
    bytes[0] = '\x01';
    WriteFile(DirectoryPath(), bytes);
    EXPECT_EQ(store.Open(StorePath()), E_FAIL);
    EXPECT_EQ(Store::GetLastError(), STORE_BAD_DIRECTORY);
    EXPECT_FALSE(store.IsOpen());

    // A directory block whose count passes its capacity, or whose capacity
    // passes the block.
    for (auto [count, capacity] : {std::pair{9, 8}, std::pair{8, 4000}})
    {
        Write(Standard());
        bytes = ReadFile(DirectoryPath());
        const std::size_t directory = std::size_t(260 + 256 + 16 + 200 * 20 + 32);
        Put32(bytes, directory, std::uint32_t(count));
        Put32(bytes, directory + 4, std::uint32_t(capacity));
        WriteFile(DirectoryPath(), bytes);
        EXPECT_EQ(store.Open(StorePath()), E_FAIL) << count;
        EXPECT_EQ(Store::GetLastError(), STORE_BAD_DIRECTORY);
    }

    // Siblings that loop, a parent chain that loops, links out of range.
    StoreSpec s = Standard();
    s.records[1].nextSibling = 3;       // Local -> Removable -> Remote -> Local ...
    s.records[4].parent = 5;            // E: <-> dir
    s.records[6].nextSibling = 1000;
    Write(s);
    ASSERT_EQ(store.Open(StorePath()), S_OK);
    EXPECT_EQ(ChildNames(store, 0), (std::vector<std::string>{"Removable", "Remote", "Local"}));
    EXPECT_EQ(ChildNames(store, 4), (std::vector<std::string>{"empty"}));
    EXPECT_EQ(store.RecordPath(5), "E:\\dir");
    EXPECT_NE(store.GetFolderNode(5), nullptr);
}

TEST(ImageStoreNames, hashUpperCasedSignExtendedBytes)
{
    EXPECT_EQ(NameHash(""), 0u);
    EXPECT_EQ(NameHash("a"), 65u);
    EXPECT_EQ(NameHash("ab"), 66u * 66u);
    EXPECT_EQ(NameHash("AB"), NameHash("ab"));
    // 0xE9 enters as -23 and is not upper-cased.
    EXPECT_EQ(NameHash("\xE9"), std::uint32_t(-23));
    EXPECT_EQ(NameHash("a\xE9"), std::uint32_t(-23) * 66u);
}

} // namespace image_store_test
