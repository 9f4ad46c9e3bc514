// Image store directory files built for tests: records, item records and
// item lists laid out as the store's writer lays them out.
#pragma once

#include "Common/catalog/BlockFile.h"
#include "Common/catalog/ImageStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace storetest
{
using namespace ImageDB;

inline void Put32(std::string& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

inline std::string Le32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    Put32(bytes, 0, value);
    return bytes;
}

struct RecordSpec
{
    std::uint32_t flags = RECORD_IN_USE;
    std::int32_t itemList = -1, firstChild = -1, nextSibling = -1, parent = -1;
    std::string name;
    std::int32_t kind = 0;
    std::string rootPath, key;
    std::uint32_t serial = 0;
};

inline std::string RecordBytes(const RecordSpec& r)
{
    std::string bytes(std::size_t(kRecordSize), '\0');
    Put32(bytes, 0, r.flags);
    Put32(bytes, 4, std::uint32_t(r.itemList));
    Put32(bytes, 8, std::uint32_t(r.firstChild));
    Put32(bytes, 12, std::uint32_t(r.nextSibling));
    Put32(bytes, 16, std::uint32_t(r.parent));
    std::memcpy(bytes.data() + 20, r.name.data(), std::min<std::size_t>(r.name.size(), 99));
    if (r.flags & RECORD_CONTAINER)
    {
        std::memcpy(bytes.data() + 60, r.rootPath.data(), r.rootPath.size());
        std::memcpy(bytes.data() + 92, r.key.data(), r.key.size());
        Put32(bytes, 112, std::uint32_t(r.kind));
        Put32(bytes, 116, r.serial);
    }
    return bytes;
}

inline RecordSpec Container(const char* name, std::int32_t kind, std::int32_t parent, std::int32_t firstChild,
                     std::int32_t next)
{
    RecordSpec r;
    r.flags = RECORD_IN_USE | RECORD_CONTAINER;
    r.name = name, r.kind = kind, r.parent = parent, r.firstChild = firstChild, r.nextSibling = next;
    return r;
}

// An item record as the store's writer lays it out: 94 bytes plus the texts.
struct ItemSpec
{
    std::string name, caption, notes, author, keywords;
    std::uint32_t flags = 0x3F;
    std::uint64_t size = 1234567;
    std::uint64_t date = 0x01CD000011112222ull;
    std::int32_t lengthChange = 0; // added to the written length
};

inline std::string ItemBytes(const ItemSpec& s)
{
    std::string bytes(56, '\0');
    Put32(bytes, 4, s.flags);
    std::memcpy(bytes.data() + 8, &s.size, 8);
    Put32(bytes, 16, 2);
    Put32(bytes, 20, 3);
    Put32(bytes, 24, 4);                            // image type
    bytes[28] = char(640 & 0xFF), bytes[29] = char(640 >> 8);
    bytes[30] = char(480 & 0xFF), bytes[31] = char(480 >> 8);
    bytes[32] = 24, bytes[33] = 8, bytes[34] = 1;
    Put32(bytes, 36, 0xFFFFFFFFu);
    std::memcpy(bytes.data() + 44, &s.date, 8);
    for (const std::string* text : {&s.name, &s.caption, &s.notes, &s.author, &s.keywords})
        bytes += Le32(std::uint32_t(text->size())) + *text;
    bytes += Le32(0x20);                             // attributes
    bytes += std::string("\x05\x00", 2);             // sort order
    bytes += Le32(160) + Le32(120) + Le32(12);
    Put32(bytes, 0, std::uint32_t(std::int32_t(bytes.size()) + s.lengthChange));
    return bytes;
}

inline std::string ItemList(std::uint32_t stamp, const std::vector<std::string>& items, std::int32_t count = -1)
{
    std::string bytes = Le32(stamp) + Le32(std::uint32_t(count < 0 ? std::int32_t(items.size()) : count));
    for (const std::string& item : items)
        bytes += item;
    return bytes;
}

struct StoreSpec
{
    std::vector<RecordSpec> records;
    std::int32_t root = 0;
    std::int32_t capacity = 0; // 0: records + 2
    // Blocks after the directory (slot 0): item lists (type 2) or others.
    std::vector<std::pair<int, std::string>> blocks;
};

// Root(0) -> Removable(3), Remote(2), Local(1); Local -> E:(4) -> dir(5)
// with the items of slot 1, empty(6) with no item list; Removable -> disc(7).
inline StoreSpec Standard()
{
    StoreSpec s;
    s.records.push_back(Container("Root", KIND_ROOT, -1, 3, -1));
    s.records.push_back(Container("Local", KIND_LOCAL, 0, 4, -1));
    s.records.push_back(Container("Remote", KIND_REMOTE, 0, -1, 1));
    s.records.push_back(Container("Removable", KIND_REMOVABLE, 0, 7, 2));
    RecordSpec volume = Container("E:", KIND_FIXED_VOLUME, 1, 6, -1);
    volume.rootPath = "E:\\", volume.key = "DATA", volume.serial = 0x1234ABCD;
    s.records.push_back(volume);
    RecordSpec dir;
    dir.name = "dir", dir.parent = 4, dir.itemList = 1, dir.nextSibling = -1;
    s.records.push_back(dir);
    RecordSpec empty;
    empty.name = "empty", empty.parent = 4, empty.nextSibling = 5;
    s.records.push_back(empty);
    RecordSpec disc = Container("Holiday", KIND_REMOVABLE_VOLUME, 3, -1, -1);
    disc.key = "CDKEY";
    s.records.push_back(disc);
    ItemSpec one{"Pic1.jpg", "A caption", "Some notes", "Ann", "sea;sun"};
    ItemSpec two{"pic2.png"};
    two.flags = 0x3E; // no catalog date
    s.blocks.push_back({kItemListBlockType, ItemList(77, {ItemBytes(one), ItemBytes(two)})});
    return s;
}

// Writes the store's directory file: the directory as slot 0, then the
// spec's blocks from slot 1 on.
inline void WriteStore(const std::string& path, const StoreSpec& s)
{
    const std::int32_t count = std::int32_t(s.records.size());
    const std::int32_t capacity = s.capacity ? s.capacity : count + 2;
    std::string directory = Le32(std::uint32_t(count)) + Le32(std::uint32_t(capacity)) + Le32(std::uint32_t(s.root));
    for (const RecordSpec& r : s.records)
        directory += RecordBytes(r);
    directory.resize(std::size_t(kDirectoryHeaderSize) + std::size_t(capacity) * kRecordSize, '\0');
    BlockFile file;
    file.SetSignature(kDirectorySignature1, kDirectorySignature2);
    ASSERT_EQ(file.Create(path, kDirectoryUserArea), BlockFile::BF_OK);
    ASSERT_EQ(file.WriteBlock(directory.data(), kDirectoryBlockType, int(directory.size())), 0);
    for (const auto& [type, bytes] : s.blocks)
        ASSERT_GT(file.WriteBlock(bytes.data(), type, int(bytes.size())), 0);
    BYTE* user = nullptr;
    ASSERT_EQ(file.GetUserArea(&user, nullptr), BlockFile::BF_OK);
    std::memset(user, 0, 4); // the directory is slot 0
    ASSERT_EQ(file.Close(), BlockFile::BF_OK);
}

} // namespace storetest
