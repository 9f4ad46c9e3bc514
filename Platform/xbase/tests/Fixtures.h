// Tables, compound indexes and database containers written byte by byte
// from the file format, as other programs write them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixture
{

inline std::string Le16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
inline std::string Be32(std::uint32_t v) { return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)}; }

inline void Put(std::string& bytes, std::size_t at, const std::string& what) { bytes.replace(at, what.size(), what); }

struct Column
{
    std::string name;
    char type;
    int len;
    int dec = 0;
    unsigned char flags = 0;
};

// Header flags (byte 28) and column flags (descriptor byte 18).
constexpr unsigned char kHasIndex = 0x01, kHasMemo = 0x02, kIsContainer = 0x04;
constexpr unsigned char kSystem = 0x01, kNullable = 0x02, kBinary = 0x04;
constexpr unsigned char kCp1252 = 0x03;

// A table file: the header (version 0x30, a date, counts, flags, code page,
// column descriptors, the end mark and the 263-byte back link), the rows
// (each its deleted mark and the columns' bytes) and the end marker.
inline std::string Table(const std::vector<Column>& columns, const std::vector<std::string>& rows, unsigned char flags,
                         unsigned char codePage, const std::string& link = "")
{
    unsigned headerLen = 32 + 32 * unsigned(columns.size()) + 1 + 263;
    unsigned recLen = 1;
    for (const Column& c : columns)
        recLen += unsigned(c.len);
    std::string h(headerLen, '\0');
    h[0] = 0x30;
    h[1] = 24, h[2] = 5, h[3] = 17; // 2024-05-17
    Put(h, 4, Le32(std::uint32_t(rows.size())));
    Put(h, 8, Le16(headerLen));
    Put(h, 10, Le16(recLen));
    h[28] = char(flags);
    h[29] = char(codePage);
    unsigned offset = 1;
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        std::size_t d = 32 + 32 * i;
        Put(h, d, columns[i].name.substr(0, 10));
        h[d + 11] = columns[i].type;
        Put(h, d + 12, Le32(offset));
        h[d + 16] = char(columns[i].len);
        h[d + 17] = char(columns[i].dec);
        h[d + 18] = char(columns[i].flags);
        offset += unsigned(columns[i].len);
    }
    h[32 + 32 * columns.size()] = 0x0D;
    Put(h, 32 + 32 * columns.size() + 1, link.substr(0, 263));
    std::string body;
    for (const std::string& row : rows)
        body += row.substr(0, recLen) + std::string(recLen > row.size() ? recLen - row.size() : 0, ' ');
    return h + body + "\x1A";
}

// A row from its deleted mark and the bytes of its columns.
inline std::string Row(bool deleted, const std::vector<std::string>& values)
{
    std::string row(1, deleted ? '*' : ' ');
    for (const std::string& v : values)
        row += v;
    return row;
}

inline std::string Text(const std::string& s, std::size_t width) { return s.substr(0, width) + std::string(width > s.size() ? width - s.size() : 0, ' '); }
inline std::string Int(std::int32_t v) { return Le32(std::uint32_t(v)); }
// An integer key: big-endian with the sign bit flipped.
inline std::string IntKey(std::int32_t v) { return Be32(std::uint32_t(v) ^ 0x80000000u); }

using Entries = std::vector<std::pair<std::string, std::uint32_t>>; // key, row number; in key order

inline int BitsFor(unsigned v)
{
    int bits = 1;
    while ((1u << bits) <= v)
        ++bits;
    return bits;
}

// A compact leaf: attributes, key count, no siblings, the entry layout
// (4 bytes each: row number bits, then shared-count and trailing-count bits)
// and the keys without their shared and trailing fill bytes, packed from
// the page's end backwards.
inline std::string Leaf(unsigned attributes, const Entries& entries, int keyLen, char fill)
{
    std::string page(512, '\0');
    Put(page, 0, Le16(attributes));
    Put(page, 2, Le16(unsigned(entries.size())));
    Put(page, 4, Le32(0xFFFFFFFFu));
    Put(page, 8, Le32(0xFFFFFFFFu));
    int countBits = BitsFor(unsigned(keyLen));
    int recBits = 32 - 2 * countBits;
    Put(page, 14, Le32((1u << recBits) - 1));
    page[18] = char((1 << countBits) - 1);
    page[19] = char((1 << countBits) - 1);
    page[20] = char(recBits), page[21] = char(countBits), page[22] = char(countBits), page[23] = 4;
    std::size_t end = 512;
    std::string prev;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::string& key = entries[i].first;
        int trail = 0;
        while (trail < keyLen && key[std::size_t(keyLen - 1 - trail)] == fill)
            ++trail;
        int dup = 0;
        while (i > 0 && dup < keyLen - trail && prev[std::size_t(dup)] == key[std::size_t(dup)])
            ++dup;
        std::uint32_t info = entries[i].second | std::uint32_t(dup) << recBits | std::uint32_t(trail) << (recBits + countBits);
        Put(page, 24 + 4 * i, Le32(info));
        std::size_t stored = std::size_t(keyLen - dup - trail);
        end -= stored;
        Put(page, end, key.substr(std::size_t(dup), stored));
        prev = key;
    }
    Put(page, 12, Le16(unsigned(end - 24 - 4 * entries.size())));
    return page;
}

struct Tag
{
    std::string name, key, filter;
    int keyLen;
    unsigned char options; // 0x60, plus 0x01 unique and 0x08 with a filter
    Entries entries;
    char fill = ' ';
    unsigned rootAttributes = 7; // a root leaf as the format's writers mark it
};

// A tree header: root, no free list, key length, options, signature, the
// expression lengths (504: the key's plus one, 506: the filter's plus one,
// 510: the key's plus one) and the expression pool.
inline std::string TreeHeader(std::uint32_t root, int keyLen, unsigned char options, const std::string& key,
                              const std::string& filter)
{
    std::string h(1024, '\0');
    Put(h, 0, Le32(root));
    Put(h, 4, Le32(0xFFFFFFFFu));
    Put(h, 12, Le16(unsigned(keyLen)));
    h[14] = char(options);
    h[15] = 1;
    Put(h, 504, Le16(unsigned(key.size() + 1)));
    Put(h, 506, Le16(unsigned(filter.size() + 1)));
    Put(h, 510, Le16(unsigned(key.size() + 1)));
    Put(h, 512, key);
    Put(h, 512 + key.size() + 1, filter);
    return h;
}

// A compound index: the tag directory's header (options 0xE0; bytes 16-27
// as the writer left them), its root leaf of tag names, and per tag its
// header and one root leaf.
inline std::string Index(const std::vector<Tag>& tags, const std::string& bytes16to27 = std::string(12, '\0'))
{
    std::string file = TreeHeader(1024, 10, 0xE0, "", "");
    Put(file, 16, bytes16to27.substr(0, 12));
    Entries names;
    for (std::size_t t = 0; t < tags.size(); ++t)
        names.push_back({Text(tags[t].name, 10), std::uint32_t(1536 + t * 1536)});
    std::sort(names.begin(), names.end());
    file += Leaf(3, names, 10, ' ');
    for (std::size_t t = 0; t < tags.size(); ++t)
    {
        const Tag& tag = tags[t];
        std::uint32_t header = std::uint32_t(1536 + t * 1536);
        file += TreeHeader(header + 1024, tag.keyLen, tag.options, tag.key, tag.filter);
        file += Leaf(tag.rootAttributes, tag.entries, tag.keyLen, tag.fill);
    }
    return file;
}

// An empty memo file: the next free block and the block size.
inline std::string Memo(unsigned blockSize = 64)
{
    std::string h(512, '\0');
    Put(h, 0, Be32(512 / blockSize));
    h[6] = char(blockSize >> 8), h[7] = char(blockSize & 0xFF);
    return h;
}

} // namespace fixture
