// ImageDB::Store: the reader of the oldest catalog format's image store, a
// directory of volumes and folders with each folder's list of item records,
// kept in one block file (the given path with the extension "ddf"). Its
// converter opens a store, walks the volumes and folders and reads every
// item.
//
// The old file is never changed: it is opened read-only, and the root and
// type records a store must have are added, when missing, to the directory
// held in memory only. Every offset, length, index and link read from the
// file is checked against what holds it, and every walk stops on a cycle.
//
// Store calls that lock set the calling thread's last error (GetLastError);
// the directory accessors do not.
#pragma once

#include "Common/catalog/BlockFile.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ImageDB
{

// Last-error codes.
enum StoreError : int
{
    STORE_OK = 0,
    STORE_MISSING_ARGUMENT = 2,
    STORE_NOT_OPEN = 3,
    STORE_WRONG_BLOCK_TYPE = 5,
    STORE_DIRECTORY_FULL = 7,
    STORE_NO_ITEM_LIST = 8,
    STORE_ITEM_LIST_UNREADABLE = 11,
    STORE_ITEM_LIST_SHORT = 13,
    STORE_BAD_ITEM = 14,
    STORE_CANNOT_CREATE_FOLDER = 20,
    STORE_NOT_FOUND = 23,
    STORE_BAD_DIRECTORY = 27, // the directory block is missing, of another type or inconsistent
};

// Kinds of container records.
enum RecordKind : int
{
    KIND_ROOT = 1,
    KIND_LOCAL = 10,
    KIND_REMOTE = 11,
    KIND_REMOVABLE = 12,
    KIND_FIXED_VOLUME = 20,
    KIND_NETWORK_VOLUME = 21,
    KIND_REMOVABLE_VOLUME = 22,
};

constexpr DWORD kDirectorySignature1 = 0x0000DCACu;
constexpr DWORD kDirectorySignature2 = 0x06DF0100u;
constexpr int kDirectoryPageCapacity = 200;
constexpr int kDirectoryUserArea = 256;
constexpr int kDirectoryBlockType = 1;
constexpr int kItemListBlockType = 2;
constexpr int kRecordSize = 120;
constexpr int kDirectoryHeaderSize = 12;
constexpr int kDirectoryGrowth = 100;
constexpr int kItemBuckets = 1013;
constexpr int kMinItemRecord = 72;

// Record flags.
enum : std::uint32_t
{
    RECORD_IN_USE = 0x1,
    RECORD_CONTAINER = 0x2,
};

// One 120-byte record of the directory.
struct BlockIndexRecord
{
    BYTE bytes[kRecordSize] = {};

    std::uint32_t Flags() const;
    std::int32_t ItemListSlot() const;
    std::int32_t FirstChild() const;
    std::int32_t NextSibling() const;
    std::int32_t Parent() const;
    bool IsContainer() const { return (Flags() & RECORD_CONTAINER) != 0; }
    // The name: up to 40 bytes on a container, up to 100 on a folder.
    std::string Name() const;
    // Container records only.
    std::string RootPath() const;
    std::string VolumeKey() const;
    std::int32_t Kind() const;
    std::uint32_t Serial() const;
};

struct DirectoryHeader
{
    std::int32_t count = 0, capacity = 0, root = -1;
};

struct ItemHandle
{
    std::int32_t generation = -1;
    std::int32_t cell = -1;
};

// Every field of one item.
struct ItemFields
{
    std::uint32_t flags = 0;
    std::uint64_t fileSize = 0;
    std::uint32_t value2 = 0, value3 = 0;
    std::int32_t imageType = 0;
    std::uint16_t width = 0, height = 0;
    BYTE bitsPerPixel = 0, value8 = 0;
    std::uint16_t pageCount = 0;
    std::int32_t pictureSlot = -1;
    std::uint32_t pictureStamp = 0;
    std::uint64_t catalogDate = 0; // FILETIME; meaningful with flags bit 0
    std::optional<std::string> name, caption, notes, author, keywords;
    std::uint32_t attributes = 0;
    std::uint16_t sortOrder = 0;
    std::uint32_t pictureWidth = 0, pictureHeight = 0, value12 = 0;
    std::uint32_t folderStamp = 0;
    ItemHandle handle;
};

class FolderNode;

class Item
{
public:
    ItemFields fields;
    Item* nextInBucket = nullptr;
    FolderNode* node = nullptr;
};

// The items of one folder, as read from its item-list block.
class FolderNode
{
public:
    std::string path;
    std::int32_t slot = -1;
    std::uint32_t stamp = 0;
    bool modified = false;

    Item* Find(const std::string& name) const;
    void Insert(std::unique_ptr<Item> item);
    std::size_t Count() const { return items.size(); }
    // Bucket by bucket, each from its first item; null at the end.
    Item* First() const;
    Item* Next(const Item* item) const;

private:
    std::vector<Item*> buckets = std::vector<Item*>(kItemBuckets, nullptr);
    std::vector<std::unique_ptr<Item>> items;
};

// The bucket hash of a name: upper(byte) * (hash + 1) over its bytes.
std::uint32_t NameHash(const std::string& name);

class Store
{
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // S_OK or E_FAIL (with the last error). path: the store's file (UTF-8);
    // its extension becomes "ddf".
    HRESULT Open(const std::string& path);
    HRESULT Close();
    bool IsOpen() const { return open; }

    // The directory (as held in memory).
    std::optional<DirectoryHeader> GetDirectoryHeader() const;
    std::optional<BlockIndexRecord> GetRecord(int index) const;
    // The children of a record, first child first, up to a link that leaves
    // the directory or runs back onto a record already met.
    std::vector<int> ChildrenOf(int index) const;
    // The record of a kind (1, 10, 11, 12), made in memory when missing; -1
    // when the directory cannot hold it.
    int GetRootOfKind(int kind);
    // Names from the record up to (not including) the root, joined by "\".
    std::string RecordPath(int index) const;
    // The loaded items of a folder record; null (last error) when they
    // cannot be read.
    FolderNode* GetFolderNode(int index);
    // The item of that name, made when missing.
    HRESULT FindOrAddItem(FolderNode* node, const std::string& name, ItemFields& fields);
    int FindRemovableVolume(const std::string& key);
    // An item by its handle; null once its generation has passed.
    Item* FromHandle(ItemHandle handle) const;

    static int GetLastError();

    BlockFile& GetDirectoryFile() { return directoryFile; }

private:
    int AllocateRecord();
    BlockIndexRecord* Record(int index);
    const BlockIndexRecord* Record(int index) const;
    void SetHeader(const DirectoryHeader& header);
    int LoadNode(FolderNode& node);
    void Register(Item& item);
    HRESULT Fail(int code);

    std::string directoryPath;
    BlockFile directoryFile;
    BlockFile pictureFile; // declared by the format, never opened
    std::vector<BYTE> directory; // the directory block's data, in memory
    std::vector<std::unique_ptr<FolderNode>> nodes; // most recently used first
    std::vector<Item*> handles;
    std::int32_t generation = 0;
    bool open = false;
    mutable std::recursive_mutex lock;
};

} // namespace ImageDB
