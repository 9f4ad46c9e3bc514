/*
 * Provides the reference-counted metadata items and lists that are used through function tables,
 * together with the copy and free routines for their payloads. An item pairs a kind with a payload
 * and the function that frees it; payloads are linked entry lists or blocks that begin with a
 * four-byte length. A list holds one reference to each item and, through Add, replaces an earlier
 * item of the same kind. The helpers at the end work through the function tables alone, and
 * references they obtain from GetItem must be released.
 */
#include "Common/plugins/MetadataList.h"

#include "Platform/win32/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

// These values are the identity of the kinds. They are compared byte for byte, also with those a
// plug-in reports, so changing one makes existing data and plug-ins stop matching.
const MD_GUID MDKIND_EXIF = {0x51493775, 0xA5B1, 0x4CA7, {0xBB, 0x31, 0x7C, 0x46, 0x85, 0x6D, 0x35, 0xB9}};
const MD_GUID MDKIND_IPTC = {0x0FE63733, 0x3850, 0x4A82, {0x82, 0x59, 0x3D, 0x71, 0x76, 0xD8, 0x5D, 0xEA}};
const MD_GUID MDKIND_VOR = {0xA9FA7EA2, 0xC613, 0x42F3, {0x88, 0x45, 0xD1, 0x5B, 0x96, 0x45, 0x40, 0x15}};
const MD_GUID MDKIND_MEDIA = {0x304286F5, 0xB866, 0x43C8, {0xA3, 0x5C, 0x4C, 0x13, 0x09, 0xC8, 0xE0, 0xFD}};
const MD_GUID MDKIND_COMMENT = {0x1FA6DDAE, 0x02FF, 0x4E86, {0x9D, 0xAA, 0x64, 0xB7, 0xE4, 0x25, 0x33, 0x39}};
const MD_GUID MDKIND_XMP = {0x3B66F00F, 0x4AD0, 0x11D9, {0xB0, 0x8F, 0x00, 0xE0, 0x18, 0x76, 0x3F, 0x3C}};
const MD_GUID MDKIND_ICC = {0x5374B17D, 0xFDBE, 0x4355, {0x82, 0xCB, 0xBA, 0x0D, 0x9A, 0x85, 0xEC, 0x4F}};
const MD_GUID MDKIND_AUDIO = {0x71E96A15, 0x9A0D, 0x400A, {0x90, 0xDA, 0x32, 0x35, 0x1F, 0xC2, 0x0C, 0x82}};
const MD_GUID MDKIND_RESOLUTION = {0x5BE48C5C, 0xC927, 0x4C9E, {0xB6, 0x7B, 0x3F, 0xBA, 0xC1, 0x9C, 0xA4, 0x60}};
const MD_GUID MDKIND_DEVELOP_DEFAULTS = {0x0CC3BF24, 0x0281, 0x11DB, {0x96, 0x2A, 0x00, 0xE0, 0x81, 0x61, 0x16, 0x5F}};
const MD_GUID MDKIND_MAKERNOTE_OFFSET = {0x6775C521, 0x6BFB, 0x426A, {0xA0, 0xA9, 0x3C, 0xBF, 0xB7, 0x46, 0x40, 0x89}};

bool SameKind(const MD_GUID& a, const MD_GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- items -------------------------------------------------------------------

const MD_MetadataItemVtbl CMetadataItem::operations = {GetKindOp, GetDataOp, ReleaseOp,
                                                       AddRefOp,  DestroyOp, DestroyAndFreeOp};

// The creator holds the first reference. The item owns the payload from here on and frees it with
// f; with a null f it is left alone.
CMetadataItem::CMetadataItem(const MD_GUID& k, void* p, void (*f)(void*))
    : kind(k), refCount(1), payload(p), freePayload(f)
{
    vtbl = &operations;
}

CMetadataItem::~CMetadataItem()
{
    if (payload && freePayload)
        freePayload(payload);
    payload = nullptr;
}

MD_GUID* CMetadataItem::GetKindOp(MD_MetadataItem* self, MD_GUID* out)
{
    *out = static_cast<CMetadataItem*>(self)->kind;
    return out;
}

void* CMetadataItem::GetDataOp(MD_MetadataItem* self)
{
    return static_cast<CMetadataItem*>(self)->payload;
}

// At zero the object is destroyed through its table, so the count is returned from a local and
// self must not be touched afterwards.
int32_t CMetadataItem::ReleaseOp(MD_MetadataItem* self)
{
    int32_t n = --static_cast<CMetadataItem*>(self)->refCount;
    if (n == 0)
        self->vtbl->DestroyAndFree(self);
    return n;
}

int32_t CMetadataItem::AddRefOp(MD_MetadataItem* self)
{
    return ++static_cast<CMetadataItem*>(self)->refCount;
}

// Runs the destructor but leaves the memory to the caller, unlike DestroyAndFreeOp.
void CMetadataItem::DestroyOp(MD_MetadataItem* self)
{
    static_cast<CMetadataItem*>(self)->~CMetadataItem();
}

void CMetadataItem::DestroyAndFreeOp(MD_MetadataItem* self)
{
    // The kinds add no fields, so the base is the whole object.
    delete static_cast<CMetadataItem*>(self);
}

// ---- entry lists -----------------------------------------------------------------

namespace
{
// Values up to this size sit in the entry itself, larger ones in a separate block. CopyExifEntry
// and FreeExifEntries must use the same limit, or a block would leak or inline bytes would be
// deleted as a pointer.
constexpr uint32_t kInlineBytes = 4;

void FreeExifList(void* first) { FreeExifEntries(static_cast<MD_ExifEntry*>(first)); }
void FreeTextList(void* first) { FreeTextEntries(static_cast<MD_TextEntry*>(first)); }

// A null result means either no text or no memory; callers here store it in both cases.
char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}
} // namespace

uint32_t MetadataTypeSize(uint16_t type)
{
    static const uint32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0, 1, 1, 8, 8, 8};
    // Bytes per element, indexed by type: type 3 takes 2, type 12 takes 8. Types 0 and 13 give 0,
    // which makes CopyExifEntry refuse them, and numbers beyond the table count as single bytes.
    return type < sizeof sizes / sizeof sizes[0] ? sizes[type] : 1;
}

// The copy is not linked: next stays null and the caller chains it. A null result means a type
// without a size or no memory.
MD_ExifEntry* CopyExifEntry(const MD_ExifEntry& entry)
{
    if (MetadataTypeSize(entry.type) == 0)
        return nullptr;
    auto* copy = new (std::nothrow) MD_ExifEntry{};
    if (!copy)
        return nullptr;
    copy->tag = entry.tag;
    copy->type = entry.type;
    copy->count = entry.count;
    // Computed in 64 bits because a 32-bit product could wrap: 0x20000000 elements of 8 bytes
    // would become 0 and be taken for an inline value.
    const uint64_t size = uint64_t(entry.count) * MetadataTypeSize(entry.type);
    // Two elements of type 3 make 4 bytes and stay inline; three make 6 and need a block. All four
    // inline bytes are copied, whatever the count.
    if (size <= kInlineBytes)
        std::memcpy(copy->value.bytes, entry.value.bytes, kInlineBytes);
    else
    {
        // Without source data or memory the entry survives with count 0, so no reader expects a
        // block and FreeExifEntries does not look for one.
        auto* block = entry.value.block ? new (std::nothrow) uint8_t[size] : nullptr;
        if (block)
            std::memcpy(block, entry.value.block, size);
        else
            copy->count = 0;
        copy->value.block = block;
    }
    return copy;
}

void FreeExifEntries(MD_ExifEntry* first)
{
    while (first)
    {
        MD_ExifEntry* next = first->next;
        // Repeats the size test of the copy to decide whether value is a pointer, so count and
        // type must not be changed on their own after the entry is made.
        if (uint64_t(first->count) * MetadataTypeSize(first->type) > kInlineBytes)
            delete[] static_cast<uint8_t*>(first->value.block);
        delete first;
        first = next;
    }
}

// The meaning of value depends on count: with 1 it is the string itself, above 1 an array of
// string pointers. Other counts, or an array that is null, give an entry with count 0 and no
// value.
MD_TextEntry* CopyTextEntry(const MD_TextEntry& entry)
{
    auto* copy = new (std::nothrow) MD_TextEntry{};
    if (!copy)
        return nullptr;
    copy->key = entry.key;
    copy->count = entry.count;
    if (entry.count == 1)
        copy->value = CopyText(static_cast<const char*>(entry.value));
    else if (entry.count > 1 && entry.value)
    {
        const auto* texts = static_cast<const char* const*>(entry.value);
        auto* array = new (std::nothrow) char*[static_cast<size_t>(entry.count)];
        if (array)
            for (int32_t i = 0; i < entry.count; ++i)
                array[i] = CopyText(texts[i]);
        else
            copy->count = 0;
        copy->value = array;
    }
    else
        copy->count = 0;
    return copy;
}

// Has to be given the count the value was built with, because that alone tells a string from an
// array of strings.
void FreeTextValues(int32_t count, void* value)
{
    if (count == 1)
        delete[] static_cast<char*>(value);
    else if (count > 1 && value)
    {
        auto* array = static_cast<char**>(value);
        for (int32_t i = 0; i < count; ++i)
            delete[] array[i];
        delete[] array;
    }
}

void FreeTextEntries(MD_TextEntry* first)
{
    while (first)
    {
        MD_TextEntry* next = first->next;
        FreeTextValues(first->count, first->value);
        delete first;
        first = next;
    }
}

// This and the three constructors below take over the list, whose entries must come from new, as
// the matching free function deletes them one by one.
CExifMetadataItem::CExifMetadataItem(MD_ExifEntry* list) : CMetadataItem(MDKIND_EXIF, list, &FreeExifList) {}

CMediaMetadataItem::CMediaMetadataItem(MD_ExifEntry* list) : CMetadataItem(MDKIND_MEDIA, list, &FreeExifList) {}

CIptcMetadataItem::CIptcMetadataItem(MD_TextEntry* list) : CMetadataItem(MDKIND_IPTC, list, &FreeTextList) {}

CVorMetadataItem::CVorMetadataItem(MD_TextEntry* list) : CMetadataItem(MDKIND_VOR, list, &FreeTextList) {}

// Puts the length in front of a copy of the bytes: 10 bytes give a block of 14 whose first word is
// 10. It uses malloc because the items free it with std::free. With length 0, bytes may be null.
void* CBlobMetadataItem::MakeBlock(const void* bytes, uint32_t length)
{
    auto* block = static_cast<BYTE*>(std::malloc(std::size_t{length} + 4));
    if (!block)
        return nullptr;
    std::memcpy(block, &length, 4);
    if (length)
        std::memcpy(block + 4, bytes, length);
    return block;
}

CBlobMetadataItem::CBlobMetadataItem(const MD_GUID& kind, const void* bytes, uint32_t length)
    : CMetadataItem(kind, MakeBlock(bytes, length), std::free)
{
}

CBlobMetadataItem::CBlobMetadataItem(const MD_GUID& kind) : CMetadataItem(kind, nullptr, std::free) {}

// Takes over the block, which must come from malloc and begin with its length word.
CBlobMetadataItem::CBlobMetadataItem(const MD_GUID& kind, void* block) : CMetadataItem(kind, block, std::free) {}

void* CFileMetadataItem::ReadFile(LPCWSTR path)
{
    std::FILE* f = std::fopen(win32::Utf16ToUtf8(path).c_str(), "rb");
    if (!f)
        return nullptr;
    struct stat st{};
    // The upper limit keeps the size, even with the four length bytes added, within a signed
    // 32-bit number.
    if (::fstat(fileno(f), &st) != 0 || st.st_size < 0 || st.st_size > 0x7FFFFFF0)
    {
        std::fclose(f);
        return nullptr;
    }
    auto* block = static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(st.st_size) + 4));
    if (!block)
    {
        std::fclose(f);
        return nullptr;
    }
    // The length word is what was actually read.
    uint32_t got = static_cast<uint32_t>(std::fread(block + 4, 1, static_cast<std::size_t>(st.st_size), f));
    std::memcpy(block, &got, 4);
    std::fclose(f);
    return block;
}

// If the file cannot be read the item still exists, with a null payload.
CFileMetadataItem::CFileMetadataItem(const MD_GUID& kind, LPCWSTR path) : CBlobMetadataItem(kind, ReadFile(path)) {}

// The ending NUL is counted, so "abc" is stored with length 4. The text must not be null.
CStringMetadataItem::CStringMetadataItem(const MD_GUID& kind, const char* text)
    : CBlobMetadataItem(kind, text, static_cast<uint32_t>(std::strlen(text) + 1))
{
}

namespace
{
// Such a record begins with its own size, which becomes the blob length. The size is then in the
// block twice, once as the length word and once as the record's first field. A null record gives
// an empty blob.
uint32_t RecordSize(const void* record)
{
    uint32_t size = 0;
    if (record)
        std::memcpy(&size, record, 4);
    return size;
}
} // namespace

CImageResolutionMetadata::CImageResolutionMetadata(const MD_GUID& kind, const void* record)
    : CBlobMetadataItem(kind, record, RecordSize(record))
{
}

// ---- lists -------------------------------------------------------------------

const MD_MetadataListVtbl CMetadataList::operations = {GetCountOp, GetItemOp,  AddOp,     RemoveKindOp,    RemoveAtOp,
                                                       ReleaseOp,  AddRefOp, DestroyOp, DestroyAndFreeOp};

CMetadataList::CMetadataList() : items(32, nullptr), refCount(1)
{
    vtbl = &operations;
}

CMetadataList::~CMetadataList() = default;

int32_t CMetadataList::GetCountOp(MD_MetadataList* self)
{
    return Self(self)->items.GetCount();
}

// The item comes back with an extra reference, which the caller must release.
MD_MetadataItem* CMetadataList::GetItemOp(MD_MetadataList* self, int32_t index)
{
    MD_MetadataItem* item = Self(self)->items.GetAt(index);
    if (item)
        item->vtbl->AddRef(item);
    return item;
}

int32_t CMetadataList::AddOp(MD_MetadataList* self, MD_MetadataItem* item)
{
    if (!item)
        return -1;
    // The reference is taken before RemoveKind runs. If this very item is already in the list,
    // removing it could otherwise drop the last reference and destroy it before it is added again.
    item->vtbl->AddRef(item);
    MD_GUID kind;
    item->vtbl->GetKind(item, &kind);
    self->vtbl->RemoveKind(self, kind);
    Self(self)->items.Add(item);
    // Earlier items of the kind are gone and the new one is last, so its index is the count minus
    // one. The caller keeps its own reference.
    return Self(self)->items.GetCount() - 1;
}

void CMetadataList::RemoveKindOp(MD_MetadataList* self, MD_GUID kind)
{
    Table<MD_MetadataItem>& items = Self(self)->items;
    // Goes backwards because a removal shifts the items after it, which have already been checked.
    for (int i = items.GetCount() - 1; i >= 0; --i)
    {
        MD_MetadataItem* item = items.GetAt(i);
        MD_GUID k;
        item->vtbl->GetKind(item, &k);
        if (SameKind(k, kind))
            self->vtbl->RemoveAt(self, i);
    }
}

void CMetadataList::RemoveAtOp(MD_MetadataList* self, int32_t index)
{
    Table<MD_MetadataItem>& items = Self(self)->items;
    MD_MetadataItem* item = items.GetAt(index);
    if (!item)
        return;
    // The item leaves the table before its reference is dropped, so the list never holds a pointer
    // to a destroyed item.
    items.RemoveAt(index);
    item->vtbl->Release(item);
}

int32_t CMetadataList::ReleaseOp(MD_MetadataList* self)
{
    int32_t n = --Self(self)->refCount;
    if (n == 0)
        self->vtbl->DestroyAndFree(self);
    return n;
}

int32_t CMetadataList::AddRefOp(MD_MetadataList* self)
{
    return ++Self(self)->refCount;
}

// Gives up the list's reference to each item and empties the table, but does not free the list
// object.
void CMetadataList::DestroyOp(MD_MetadataList* self)
{
    Table<MD_MetadataItem>& items = Self(self)->items;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        MD_MetadataItem* item = items.GetAt(i);
        item->vtbl->Release(item);
    }
    items.RemoveAll();
}

void CMetadataList::DestroyAndFreeOp(MD_MetadataList* self)
{
    DestroyOp(self);
    delete Self(self);
}

// ---- helpers -------------------------------------------------------------------

namespace
{
bool ItemIs(MD_MetadataItem* item, const MD_GUID& kind)
{
    MD_GUID k;
    item->vtbl->GetKind(item, &k);
    return SameKind(k, kind);
}
} // namespace

// The returned data is borrowed: the item's reference is released again, so the pointer is good
// only while the list or another holder keeps the item. If a list had several items of the kind,
// the last one would win.
void* FindMetadataItemByKey(MD_MetadataList* list, const MD_GUID& kind)
{
    if (!list)
        return nullptr;
    void* found = nullptr;
    int32_t count = list->vtbl->GetCount(list);
    for (int32_t i = 0; i < count; ++i)
    {
        MD_MetadataItem* item = list->vtbl->GetItem(list, i);
        if (!item)
            continue;
        if (ItemIs(item, kind))
            found = item->vtbl->GetData(item);
        item->vtbl->Release(item);
    }
    return found;
}

// Returns the bytes after the length word, borrowed from the item as in FindMetadataItemByKey.
// *length is written only when a blob is found, so callers should set it beforehand.
const BYTE* GetMetadataBlob(MD_MetadataList* list, const MD_GUID& kind, uint32_t* length)
{
    if (!list)
        return nullptr;
    const BYTE* found = nullptr;
    int32_t count = list->vtbl->GetCount(list);
    for (int32_t i = 0; i < count; ++i)
    {
        MD_MetadataItem* item = list->vtbl->GetItem(list, i);
        if (!item)
            continue;
        if (ItemIs(item, kind))
            if (auto* block = static_cast<const BYTE*>(item->vtbl->GetData(item)))
            {
                uint32_t n = 0;
                std::memcpy(&n, block, 4);
                // A resolution blob needs at least 12 bytes: one of 11 is passed over as if
                // absent. Other kinds are accepted at any length, even 0.
                if (!SameKind(kind, MDKIND_RESOLUTION) || n > 11)
                {
                    found = block + 4;
                    if (length)
                        *length = n;
                }
            }
        item->vtbl->Release(item);
    }
    return found;
}

bool HasMetadataKind(MD_MetadataList* list, const MD_GUID& kind)
{
    MD_MetadataItem* item = FindMetadataItem(list, kind);
    if (!item)
        return false;
    // FindMetadataItem hands over a reference, which a mere test must give back.
    item->vtbl->Release(item);
    return true;
}

MD_MetadataItem* FindMetadataItem(MD_MetadataList* list, const MD_GUID& kind)
{
    if (!list)
        return nullptr;
    int32_t count = list->vtbl->GetCount(list);
    for (int32_t i = 0; i < count; ++i)
    {
        MD_MetadataItem* item = list->vtbl->GetItem(list, i);
        if (!item)
            continue;
        // Returns while still holding the reference from GetItem, so the caller has to release the
        // item.
        if (ItemIs(item, kind))
            return item;
        item->vtbl->Release(item);
    }
    return nullptr;
}

// Adds the items whose kind target lacks, so target's own items win over those of source. Items
// are shared rather than copied: Add takes a reference for target, and the one from GetItem is
// released after each step.
void MergeMetadataLists(MD_MetadataList* target, MD_MetadataList* source)
{
    if (!target || !source)
        return;
    int32_t count = source->vtbl->GetCount(source);
    for (int32_t i = 0; i < count; ++i)
    {
        MD_MetadataItem* item = source->vtbl->GetItem(source, i);
        if (!item)
            continue;
        MD_GUID kind;
        item->vtbl->GetKind(item, &kind);
        if (!HasMetadataKind(target, kind))
            target->vtbl->Add(target, item);
        item->vtbl->Release(item);
    }
}
