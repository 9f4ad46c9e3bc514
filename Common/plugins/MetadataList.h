// Metadata lists and items as they cross the plug-in boundary.
//
// A list (MD_MetadataList) and its items (MD_MetadataItem) are objects whose
// first field points to a table of operations (PlugInInterface.h); either
// side may make them, and each object is destroyed by the code of the side
// that made it, through its own Release. The classes here are the host's
// implementations; the helper functions work on any list, whoever made it.
//
//     CMetadataList* list = new CMetadataList();           // one reference
//     decoder.GetMetadataList(image, 0, list);             // the decoder adds items
//     uint32_t n = 0;
//     const BYTE* xmp = GetMetadataBlob(list, MDKIND_XMP, &n);
//     list->vtbl->Release(list);
//
// Reference counts are plain integers: a list and its items are used by one
// thread at a time.
#pragma once

#include "Common/foundation/Table.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

extern const MD_GUID MDKIND_EXIF;
extern const MD_GUID MDKIND_IPTC;
extern const MD_GUID MDKIND_VOR;
extern const MD_GUID MDKIND_MEDIA;
extern const MD_GUID MDKIND_COMMENT;
extern const MD_GUID MDKIND_XMP;
extern const MD_GUID MDKIND_ICC;
extern const MD_GUID MDKIND_AUDIO;
extern const MD_GUID MDKIND_RESOLUTION;
extern const MD_GUID MDKIND_DEVELOP_DEFAULTS;
extern const MD_GUID MDKIND_MAKERNOTE_OFFSET;

bool SameKind(const MD_GUID& a, const MD_GUID& b);

// An item of the host: a kind, a reference count (1 after construction) and a
// payload whose layout the kind gives. The kinds below add constructors only.
class CMetadataItem : public MD_MetadataItem
{
public:
    CMetadataItem(const CMetadataItem&) = delete;
    CMetadataItem& operator=(const CMetadataItem&) = delete;

    const MD_GUID& Kind() const { return kind; }
    void* Payload() const { return payload; }
    int32_t RefCount() const { return refCount; }

protected:
    // The payload is freed with `freePayload` when the item is destroyed.
    CMetadataItem(const MD_GUID& kind, void* payload, void (*freePayload)(void*));
    ~CMetadataItem();

private:
    static MD_GUID* GetKindOp(MD_MetadataItem* self, MD_GUID* out);
    static void* GetDataOp(MD_MetadataItem* self);
    static int32_t ReleaseOp(MD_MetadataItem* self);
    static int32_t AddRefOp(MD_MetadataItem* self);
    static void DestroyOp(MD_MetadataItem* self);
    static void DestroyAndFreeOp(MD_MetadataItem* self);
    static const MD_MetadataItemVtbl operations;

    MD_GUID kind;
    int32_t refCount;
    void* payload;
    void (*freePayload)(void*);
};

// Entry lists the host makes: nodes with `new`, out-of-line values and texts
// with `new[]`, freed by the same allocator through these.
// A copy of one entry (its value inline or in a new block; the link to the
// next entry empty); null when memory runs out or the type's size is 0.
MD_ExifEntry* CopyExifEntry(const MD_ExifEntry& entry);
void FreeExifEntries(MD_ExifEntry* first);
// A copy of one IPTC or own-kind entry with copies of its texts.
MD_TextEntry* CopyTextEntry(const MD_TextEntry& entry);
void FreeTextEntries(MD_TextEntry* first);
// The texts of one such entry (count 1: one text; more: the array too).
void FreeTextValues(int32_t count, void* value);
// The size of one value of a TIFF type (1-12) or of BigTIFF's 8-byte ones
// (16-18). A type no reader defines (14, 15, 19 and up) is kept as bytes of
// 1, as other EXIF readers keep it; 0 and 13 (a directory offset, meaningless
// outside a pointer) give 0.
uint32_t MetadataTypeSize(uint16_t type);

// The four entry-list kinds: each takes over a list the host made (from the
// last entry of a table to its first, see the tables' MakeItemList and
// ToItemList) and frees it with itself. A null list is an empty item.
class CExifMetadataItem : public CMetadataItem
{
public:
    explicit CExifMetadataItem(MD_ExifEntry* list);
};

class CMediaMetadataItem : public CMetadataItem
{
public:
    explicit CMediaMetadataItem(MD_ExifEntry* list);
};

class CIptcMetadataItem : public CMetadataItem
{
public:
    explicit CIptcMetadataItem(MD_TextEntry* list);
};

class CVorMetadataItem : public CMetadataItem
{
public:
    explicit CVorMetadataItem(MD_TextEntry* list);
};

// A block: a 32-bit length, then that many bytes (or no payload).
class CBlobMetadataItem : public CMetadataItem
{
public:
    CBlobMetadataItem(const MD_GUID& kind, const void* bytes, uint32_t length);
    explicit CBlobMetadataItem(const MD_GUID& kind);

protected:
    CBlobMetadataItem(const MD_GUID& kind, void* block);
    static void* MakeBlock(const void* bytes, uint32_t length);
};

// The whole content of a file; no payload when the file cannot be read.
class CFileMetadataItem : public CBlobMetadataItem
{
public:
    CFileMetadataItem(const MD_GUID& kind, LPCWSTR path);

private:
    static void* ReadFile(LPCWSTR path);
};

// A narrow text with its terminating zero.
class CStringMetadataItem : public CBlobMetadataItem
{
public:
    CStringMetadataItem(const MD_GUID& kind, const char* text);
};

// A resolution record that starts with its own size in bytes (at least 12):
// size, horizontal and vertical dots per inch.
class CImageResolutionMetadata : public CBlobMetadataItem
{
public:
    CImageResolutionMetadata(const MD_GUID& kind, const void* record);
};

class CMetadataList : public MD_MetadataList
{
public:
    CMetadataList();
    CMetadataList(const CMetadataList&) = delete;
    CMetadataList& operator=(const CMetadataList&) = delete;

    int32_t GetCount() { return vtbl->GetCount(this); }
    MD_MetadataItem* GetItem(int32_t index) { return vtbl->GetItem(this, index); }
    int32_t Add(MD_MetadataItem* item) { return vtbl->Add(this, item); }
    void RemoveKind(const MD_GUID& kind) { vtbl->RemoveKind(this, kind); }
    void RemoveAt(int32_t index) { vtbl->RemoveAt(this, index); }
    int32_t Release() { return vtbl->Release(this); }
    int32_t AddRef() { return vtbl->AddRef(this); }

private:
    ~CMetadataList();
    static CMetadataList* Self(MD_MetadataList* list) { return static_cast<CMetadataList*>(list); }
    static int32_t GetCountOp(MD_MetadataList* self);
    static MD_MetadataItem* GetItemOp(MD_MetadataList* self, int32_t index);
    static int32_t AddOp(MD_MetadataList* self, MD_MetadataItem* item);
    static void RemoveKindOp(MD_MetadataList* self, MD_GUID kind);
    static void RemoveAtOp(MD_MetadataList* self, int32_t index);
    static int32_t ReleaseOp(MD_MetadataList* self);
    static int32_t AddRefOp(MD_MetadataList* self);
    static void DestroyOp(MD_MetadataList* self);
    static void DestroyAndFreeOp(MD_MetadataList* self);
    static const MD_MetadataListVtbl operations;

    Table<MD_MetadataItem> items;
    int32_t refCount;
};

// The payload of the item of that kind (the last one when several share it),
// or null. Valid while the list holds the item.
void* FindMetadataItemByKey(MD_MetadataList* list, const MD_GUID& kind);
// For blob kinds: the bytes after the length word, the length through
// `length`; an item without payload is absent, and a resolution item counts
// only when its length exceeds 11.
const BYTE* GetMetadataBlob(MD_MetadataList* list, const MD_GUID& kind, uint32_t* length);
bool HasMetadataKind(MD_MetadataList* list, const MD_GUID& kind);
// The first item of that kind with a reference for the caller, or null.
MD_MetadataItem* FindMetadataItem(MD_MetadataList* list, const MD_GUID& kind);
// Adds every item of `source` whose kind `target` lacks (then shared by both).
void MergeMetadataLists(MD_MetadataList* target, MD_MetadataList* source);
