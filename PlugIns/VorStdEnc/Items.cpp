// Metadata items made by the plug-in, and the reading of a host's list.
// Items are destroyed by this module's own code (through their Release), so
// their memory is always freed by the allocator that made it.
#include "StdMetadata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorstd
{
// Builds the reference-counted metadata items given to a host, reads a host's list back into plain
// vectors, and holds path and file helpers. AddFoundItems parses the raw blocks found in a picture
// and adds items for what they hold; TakeMetadata goes the other way, walking the list with
// FindPayload to fill a MetadataToWrite. A payload is a linked list, a length-prefixed blob or a
// bare word, and its layout must match the free function stored beside it.
const MD_GUID kKindExif = {0x51493775, 0xA5B1, 0x4CA7, {0xBB, 0x31, 0x7C, 0x46, 0x85, 0x6D, 0x35, 0xB9}};
const MD_GUID kKindIptc = {0x0FE63733, 0x3850, 0x4A82, {0x82, 0x59, 0x3D, 0x71, 0x76, 0xD8, 0x5D, 0xEA}};
const MD_GUID kKindComment = {0x1FA6DDAE, 0x02FF, 0x4E86, {0x9D, 0xAA, 0x64, 0xB7, 0xE4, 0x25, 0x33, 0x39}};
const MD_GUID kKindXmp = {0x3B66F00F, 0x4AD0, 0x11D9, {0xB0, 0x8F, 0x00, 0xE0, 0x18, 0x76, 0x3F, 0x3C}};
const MD_GUID kKindIcc = {0x5374B17D, 0xFDBE, 0x4355, {0x82, 0xCB, 0xBA, 0x0D, 0x9A, 0x85, 0xEC, 0x4F}};
const MD_GUID kKindMakerNoteOffset = {0x6775C521, 0x6BFB, 0x426A, {0xA0, 0xA9, 0x3C, 0xBF, 0xB7, 0x46, 0x40, 0x89}};
const MD_GUID kKindOwn = {0xA9FA7EA2, 0xC613, 0x42F3, {0x88, 0x45, 0xD1, 0x5B, 0x96, 0x45, 0x40, 0x15}};

bool SameGuid(const MD_GUID& a, const MD_GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace
{
// The host sees the base with its vtbl; the operations cast back to Item, so they may be called
// only on items made by NewItem.
struct Item : MD_MetadataItem
{
    MD_GUID kind;
    int32_t references;
    void* payload;
    void (*freePayload)(void*);
};

MD_GUID* GetKindOp(MD_MetadataItem* self, MD_GUID* out)
{
    *out = static_cast<Item*>(self)->kind;
    return out;
}

void* GetDataOp(MD_MetadataItem* self)
{
    return static_cast<Item*>(self)->payload;
}

// Frees the payload but leaves the item itself; the null afterwards keeps a later Release from
// freeing the payload twice.
void DestroyOp(MD_MetadataItem* self)
{
    Item* item = static_cast<Item*>(self);
    if (item->payload && item->freePayload)
        item->freePayload(item->payload);
    item->payload = nullptr;
}

void DestroyAndFreeOp(MD_MetadataItem* self)
{
    DestroyOp(self);
    delete static_cast<Item*>(self);
}

int32_t ReleaseOp(MD_MetadataItem* self)
{
    // Kept in a local because the item is gone once the count reaches zero.
    const int32_t left = --static_cast<Item*>(self)->references;
    if (left == 0)
        DestroyAndFreeOp(self);
    return left;
}

int32_t AddRefOp(MD_MetadataItem* self)
{
    return ++static_cast<Item*>(self)->references;
}

const MD_MetadataItemVtbl kItemOperations = {GetKindOp, GetDataOp, ReleaseOp, AddRefOp, DestroyOp, DestroyAndFreeOp};

// Takes over the payload in either case: the item frees it later, or it is freed here when no item
// can be made. The caller starts with one reference.
MD_MetadataItem* NewItem(const MD_GUID& kind, void* payload, void (*freePayload)(void*))
{
    Item* item = new (std::nothrow) Item;
    if (!item)
    {
        if (payload)
            freePayload(payload);
        return nullptr;
    }
    item->vtbl = &kItemOperations;
    item->kind = kind;
    item->references = 1;
    item->payload = payload;
    item->freePayload = freePayload;
    return item;
}

void FreeExifList(void* first)
{
    MD_ExifEntry* e = static_cast<MD_ExifEntry*>(first);
    while (e)
    {
        MD_ExifEntry* next = e->next;
        // Values of up to 4 bytes sit in the entry, longer ones in their own block: two SHORTs (4
        // bytes) are inline, three (6 bytes) are not. The product is made in 64 bits so that a
        // large count cannot wrap.
        if (uint64_t(e->count) * ExifTypeSize(e->type) > 4)
            std::free(e->value.block);
        std::free(e);
        e = next;
    }
}

// A count of 1 means value is the text itself; other counts mean an array of text pointers.
// NewTextItem and TakeMetadata follow the same rule.
void FreeTextList(void* first)
{
    MD_TextEntry* e = static_cast<MD_TextEntry*>(first);
    while (e)
    {
        MD_TextEntry* next = e->next;
        if (e->count == 1)
            std::free(e->value);
        else if (e->value)
        {
            char** values = static_cast<char**>(e->value);
            for (int32_t i = 0; i < e->count; ++i)
                std::free(values[i]);
            std::free(values);
        }
        std::free(e);
        e = next;
    }
}

char* CopyText(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The item of `kind` in a host's list (the last one when several share it):
// its payload, valid while the list holds the item.
void* FindPayload(MD_MetadataList* list, const MD_GUID& kind)
{
    void* found = nullptr;
    const int32_t count = list->vtbl->GetCount(list);
    for (int32_t i = 0; i < count; ++i)
    {
        MD_MetadataItem* item = list->vtbl->GetItem(list, i);
        if (!item)
            continue;
        MD_GUID k{};
        item->vtbl->GetKind(item, &k);
        if (SameGuid(k, kind))
            found = item->vtbl->GetData(item);
        item->vtbl->Release(item);
    }
    return found;
}

// Reads the layout of NewBlobItem: a 4-byte length in machine order, then the bytes. A block of
// length 0 still gives true, so a kind can be present but empty; without a block, out is left
// alone.
bool Blob(MD_MetadataList* list, const MD_GUID& kind, std::vector<uint8_t>& out)
{
    const uint8_t* block = static_cast<const uint8_t*>(FindPayload(list, kind));
    if (!block)
        return false;
    uint32_t length = 0;
    std::memcpy(&length, block, 4);
    out.assign(block + 4, block + 4 + length);
    return true;
}
} // namespace

MD_MetadataItem* NewBlobItem(const MD_GUID& kind, const void* bytes, uint32_t length)
{
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t(length) + 4));
    if (!block)
        return nullptr;
    std::memcpy(block, &length, 4);
    // With a length of 0, bytes may be null.
    if (length)
        std::memcpy(block + 4, bytes, length);
    return NewItem(kind, block, std::free);
}

// The payload is the bare word with no length before it, so Blob cannot read it.
MD_MetadataItem* NewWordItem(const MD_GUID& kind, uint32_t word)
{
    auto* block = static_cast<uint32_t*>(std::malloc(sizeof word));
    if (!block)
        return nullptr;
    *block = word;
    return NewItem(kind, block, std::free);
}

// Copies the values into a C list in the given order; if an allocation fails, the part built so
// far is freed and the result is null. The size of v.bytes must be count times the type's size,
// because FreeExifList uses that product, not the byte count, to tell a block from inline bytes.
MD_MetadataItem* NewExifItem(const std::vector<ExifValue>& entries)
{
    MD_ExifEntry* first = nullptr;
    MD_ExifEntry** link = &first;
    for (const ExifValue& v : entries)
    {
        MD_ExifEntry* e = static_cast<MD_ExifEntry*>(std::calloc(1, sizeof(MD_ExifEntry)));
        if (!e)
        {
            FreeExifList(first);
            return nullptr;
        }
        e->tag = v.tag;
        e->type = v.type;
        e->count = v.count;
        if (v.bytes.empty())
            ; // an entry without values
        else if (v.bytes.size() <= 4)
            std::memcpy(e->value.bytes, v.bytes.data(), v.bytes.size());
        else if (!(e->value.block = std::malloc(v.bytes.size())))
        {
            // The entry is not in the list yet, so it is freed by itself before the linked ones.
            std::free(e);
            FreeExifList(first);
            return nullptr;
        }
        else
            std::memcpy(e->value.block, v.bytes.data(), v.bytes.size());
        *link = e;
        link = &e->next;
    }
    return NewItem(kKindExif, first, FreeExifList);
}

namespace
{
// Serves both text kinds. When no further entry can be allocated, the item holds those made so
// far; a text that cannot be copied stays null, and TakeMetadata skips it.
MD_MetadataItem* NewTextItem(const MD_GUID& kind, const std::vector<IptcValue>& sets)
{
    MD_TextEntry* first = nullptr;
    MD_TextEntry** link = &first;
    for (const IptcValue& s : sets)
    {
        MD_TextEntry* e = static_cast<MD_TextEntry*>(std::calloc(1, sizeof(MD_TextEntry)));
        if (!e)
            break;
        *link = e;
        link = &e->next;
        e->key = s.key;
        e->count = int32_t(s.values.size());
        if (s.values.size() == 1)
            e->value = CopyText(s.values[0]);
        else
        {
            char** values = static_cast<char**>(std::calloc(s.values.size() ? s.values.size() : 1, sizeof(char*)));
            e->value = values;
            for (size_t i = 0; values && i < s.values.size(); ++i)
                values[i] = CopyText(s.values[i]);
        }
    }
    return NewItem(kind, first, FreeTextList);
}
} // namespace

MD_MetadataItem* NewIptcItem(const std::vector<IptcValue>& sets)
{
    return NewTextItem(kKindIptc, sets);
}

MD_MetadataItem* NewOwnItem(const std::vector<IptcValue>& entries)
{
    return NewTextItem(kKindOwn, entries);
}

namespace
{
// Data sets whose value is a 16-bit binary number, not text: the record
// versions, file format and version, ARM identifier and version. In the
// text layout they travel as decimal numbers.
bool IsBinaryNumber(uint8_t record, uint8_t dataSet)
{
    return dataSet == 0 || (record == 1 && (dataSet == 20 || dataSet == 22 || dataSet == 120 || dataSet == 122));
}
} // namespace

// Stops at the first byte that is not a 0x1C marker or at a damaged length, and returns what it
// has read. Repeated data sets share one entry: two keywords (2:25) become one IptcValue with two
// texts, in file order.
std::vector<IptcValue> ParseIptc(const uint8_t* p, size_t n)
{
    std::vector<IptcValue> sets;
    size_t at = 0;
    while (at + 5 <= n && p[at] == 0x1C)
    {
        const uint8_t record = p[at + 1];
        const uint8_t dataSet = p[at + 2];
        size_t length = size_t(p[at + 3]) << 8 | p[at + 4];
        at += 5;
        if (length & 0x8000)
        {
            // An extended length: the next (length & 0x7FFF) bytes hold it.
            const size_t digits = length & 0x7FFF;
            // The bytes 80 04 00 00 01 00 give four digits and a length of 256.
            if (digits == 0 || digits > 4 || at + digits > n)
                break;
            length = 0;
            for (size_t i = 0; i < digits; ++i)
                length = length << 8 | p[at + i];
            at += digits;
        }
        // The position is at most n here, so the subtraction cannot wrap.
        if (length > n - at)
            break;
        // The data set goes in the high word and the record in the low byte: 2:25 becomes
        // 0x00190002.
        const uint32_t key = uint32_t(dataSet) << 16 | record;
        IptcValue* set = nullptr;
        for (IptcValue& s : sets)
            if (s.key == key)
                set = &s;
        if (!set)
        {
            sets.push_back(IptcValue{key, {}});
            set = &sets.back();
        }
        // The two bytes 00 04 become the text 4, which BuildIptc turns back into 00 04.
        if (IsBinaryNumber(record, dataSet) && length == 2)
            set->values.push_back(std::to_string(unsigned(p[at]) << 8 | p[at + 1]));
        else
        {
            set->values.emplace_back(reinterpret_cast<const char*>(p + at), length);
            set->values.back() = set->values.back().c_str(); // a narrow text ends at its first zero
        }
        at += length;
    }
    return sets;
}

std::vector<uint8_t> BuildIptc(const std::vector<IptcValue>& given)
{
    // Data sets go by record, then number, as the IIM orders them: readers
    // take the character set of record 1 for the record 2 texts after it.
    std::vector<IptcValue> sets = given;
    std::stable_sort(sets.begin(), sets.end(), [](const IptcValue& a, const IptcValue& b) {
        // The halves are compared swapped: 1:90 (0x005A0001) goes before 2:5 (0x00050002), though
        // its key is the larger number. Equal keys keep their order.
        return std::make_pair(a.key & 0xFFFF, a.key >> 16) < std::make_pair(b.key & 0xFFFF, b.key >> 16);
    });
    std::vector<uint8_t> out;
    for (const IptcValue& s : sets)
        for (const std::string& text : s.values)
        {
            std::string v = text;
            if (IsBinaryNumber(uint8_t(s.key & 0xFF), uint8_t(s.key >> 16)))
            {
                const unsigned number = unsigned(std::strtoul(text.c_str(), nullptr, 10));
                v = std::string{char(number >> 8 & 0xFF), char(number & 0xFF)};
            }
            // Cut to 32767 bytes so that the top bit of the length, which announces an extended
            // length, stays clear.
            const size_t length = v.size() > 0x7FFF ? 0x7FFF : v.size();
            out.insert(out.end(), {0x1C, uint8_t(s.key & 0xFF), uint8_t(s.key >> 16), uint8_t(length >> 8),
                                   uint8_t(length)});
            out.insert(out.end(), v.begin(), v.begin() + long(length));
        }
    return out;
}

void AddFoundItems(const FoundMetadata& found, MD_MetadataList* list)
{
    auto add = [&](MD_MetadataItem* item) {
        if (item)
        {
            list->vtbl->Add(list, item);
            // Drops the reference held since creation; from here the list's own keeps the item
            // alive.
            item->vtbl->Release(item);
        }
    };
    if (found.exif)
    {
        uint32_t makerNote = 0;
        std::vector<ExifValue> entries = ParseExif(found.exif, found.exifSize, found.exifIfd, &makerNote);
        if (!entries.empty())
            add(NewExifItem(entries));
        if (makerNote)
            add(NewWordItem(kKindMakerNoteOffset, makerNote));
    }
    if (!found.iptc.empty())
    {
        std::vector<IptcValue> sets = ParseIptc(found.iptc.data(), found.iptc.size());
        if (!sets.empty())
            add(NewIptcItem(sets));
    }
    if (!found.xmp.empty())
    {
        add(NewBlobItem(kKindXmp, found.xmp.data(), uint32_t(found.xmp.size())));
        const std::vector<IptcValue> own = ReadOwnFromXmp(found.xmp);
        if (!own.empty())
            add(NewOwnItem(own));
    }
    if (!found.icc.empty())
        add(NewBlobItem(kKindIcc, found.icc.data(), uint32_t(found.icc.size())));
    // The closing zero is counted in the length, and TakeMetadata cuts at it when reading back.
    if (!found.comment.empty())
        add(NewBlobItem(kKindComment, found.comment.c_str(), uint32_t(found.comment.size() + 1)));
}

// Copies the values out, so the result does not depend on the host's list afterwards. A flag set
// with empty content has a meaning: SetJpegMetadata then removes that kind from the file, while a
// flag left false keeps what is there.
MetadataToWrite TakeMetadata(MD_MetadataList* list)
{
    MetadataToWrite m;
    if (!list)
        return m;
    for (const MD_ExifEntry* e = static_cast<const MD_ExifEntry*>(FindPayload(list, kKindExif)); e; e = e->next)
    {
        m.hasExif = true;
        const uint64_t size = uint64_t(e->count) * ExifTypeSize(e->type);
        // Entries with no data or with more than 16 MiB are left out, though hasExif stays set.
        if (size == 0 || size > (uint64_t(1) << 24))
            continue;
        ExifValue v;
        v.tag = e->tag;
        v.type = e->type;
        v.count = e->count;
        const uint8_t* from = size <= 4 ? e->value.bytes : static_cast<const uint8_t*>(e->value.block);
        if (!from)
            continue;
        v.bytes.assign(from, from + size);
        m.exif.push_back(std::move(v));
    }
    for (const MD_TextEntry* e = static_cast<const MD_TextEntry*>(FindPayload(list, kKindIptc)); e; e = e->next)
    {
        m.hasIptc = true;
        IptcValue s;
        s.key = e->key;
        if (e->count == 1 && e->value)
            s.values.emplace_back(static_cast<const char*>(e->value));
        else if (e->count > 1 && e->value)
            for (int32_t i = 0; i < e->count; ++i)
                if (const char* text = static_cast<char* const*>(e->value)[i])
                    s.values.emplace_back(text);
        m.iptc.push_back(std::move(s));
    }
    // This must come before the own entries are merged, since they go into this packet.
    m.hasXmp = Blob(list, kKindXmp, m.xmp);
    std::vector<IptcValue> own;
    for (const MD_TextEntry* e = static_cast<const MD_TextEntry*>(FindPayload(list, kKindOwn)); e; e = e->next)
    {
        IptcValue entry;
        entry.key = e->key;
        if (e->count == 1 && e->value)
            entry.values.emplace_back(static_cast<const char*>(e->value));
        else if (e->count > 1 && e->value)
            for (int32_t i = 0; i < e->count; ++i)
                if (const char* text = static_cast<char* const*>(e->value)[i])
                    entry.values.emplace_back(text);
        own.push_back(std::move(entry));
    }
    // The own kind travels in the XMP packet.
    if (!own.empty() && MergeOwnIntoXmp(own, m.xmp))
        m.hasXmp = true;
    // Unlike the other blobs, an empty profile counts as none, so SetJpegMetadata does not remove
    // an existing one.
    m.hasIcc = Blob(list, kKindIcc, m.icc) && !m.icc.empty();
    std::vector<uint8_t> comment;
    // The text ends at its first zero or, if it has none, at the end of the blob.
    if ((m.hasComment = Blob(list, kKindComment, comment)))
        m.comment.assign(reinterpret_cast<const char*>(comment.data()), strnlen(reinterpret_cast<const char*>(comment.data()), comment.size()));
    return m;
}

// Converts UTF-16 to UTF-8; a null pointer gives an empty string. The pair D83D DE00 becomes
// 0x1F600 and then F0 9F 98 80, and half a pair on its own becomes U+FFFD.
std::string NarrowPath(const LPX_WCHAR* text)
{
    std::string out;
    for (size_t i = 0; text && text[i]; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    return out;
}

// Appends to bytes without clearing them; on a read error the part already read stays there and
// the result is false.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // A count of 0 from fread can mean the end or an error, so the stream is asked which before it
    // is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

// Writes a temporary file next to the target and renames it over, so that path holds either the
// old bytes or the new ones. A failure leaves the old file as it was and removes the temporary
// one.
bool ReplaceFile(const std::string& path, const uint8_t* bytes, size_t size)
{
    if (path.empty())
        return false;
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // The new file gets the old one's permissions, or the usual ones.
    struct stat old;
    mode_t mode;
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing)
        mode = old.st_mode & 07777;
    else
    {
        // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    size_t done = 0;
    while (done < size)
    {
        // A write may take fewer bytes than asked, so the rest is tried again; an error leaves
        // done short of size.
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // Bytes that replace others are on the disk before the old ones go, so
    // that a crash leaves one of the two whole; a new (or empty) file has
    // nothing to lose and is not waited for, as other programs write theirs.
    const bool mustSync = replacing && old.st_size > 0;
    const bool written = done == size && (!mustSync || ::fsync(fd) == 0);
    // The close comes first so that it runs in either case; the rename is reached only when the
    // bytes were written and closed without error.
    if (::close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
} // namespace vorstd
