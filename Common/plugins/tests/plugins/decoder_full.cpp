// A decoder whose entries can be told to fault, for the host's guard tests.
// It "decodes" any file into a 2x2 picture and reports one format.
#include "Common/plugins/PlugInInterface.h"
#include "TestPlugInControl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
// Stands in for an image decoder and lets a test choose, per entry, how the call goes wrong. A
// test sets a fault through the exported controls. The host then calls an entry, which in most
// cases bumps its counter and runs Misbehave before doing its small piece of work. The counters,
// faults and flags are atomic because a test thread may set or read them while another thread is
// held inside an entry. Metadata items and lists are reference-counted objects behind C function
// tables, and two of the counters track how many are alive.
std::atomic<int> faults[TEST_AT_COUNT];
std::atomic<int> counters[TEST_COUNT_N];
std::atomic<int> errorHandlerFlags{FAULT_NOTIFY};
std::atomic<int> released{0};
std::atomic<int> initResult{0};
// A plain string, unlike the atomics around it, so read it only when no open call is running.
std::string lastName;
PlugInHostBlock* host = nullptr;

// Each extension list is a run of zero-terminated strings. The literal's own terminator adds the
// empty string that ends the list, so "tst\0test\0" holds two extensions.
const IDP_FormatInfoS formats[] = {
    {0, 0x545354, "Test pictures", "TST", "tst\0test\0", "T2", 0x00FF00, 7, "label"},
    {2, 0x325354, "Second test pictures", "TS2", "ts2\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 2, "Test decoder", 3, 2, formats};

const MD_GUID kindA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// Volatile, so the compiler has to load it and cannot work out the division in Misbehave in
// advance.
volatile int zero = 0;

// Recurses far past any stack (the bound only keeps the compiler from
// calling it endless).
int Recurse(int depth)
{
    // Volatile storage keeps each frame at 256 bytes or more. Reaching the bound of 2^30 calls
    // would take at least 256 GiB of stack.
    volatile char pad[256];
    pad[0] = static_cast<char>(depth);
    if (depth == 1 << 30)
        return 0;
    // Reading pad after the call returns keeps this from being a tail call, which could be turned
    // into a loop that uses no stack.
    return Recurse(depth + 1) + pad[0];
}

// Runs the fault set for an entry; returns normally when there is none.
void Misbehave(int at)
{
    switch (faults[at].load())
    {
    // The write is volatile so that it is really carried out and not optimized away.
    case TEST_FAULT_NULL:
        *static_cast<volatile int*>(nullptr) = 1;
        break;
    case TEST_FAULT_DIVIDE:
        counters[TEST_COUNT_DECODE] += 100 / zero;
        break;
    case TEST_FAULT_STACK:
        Recurse(0);
        break;
    // The exception leaves through the C entry that called Misbehave, so it reaches the host's
    // side of the call.
    case TEST_FAULT_THROW:
        throw std::runtime_error("decoder failed");
    case TEST_FAULT_BLOCK:
        // Counted before the wait, so a test can poll this counter to learn that the call is
        // inside. The loop then spins until TestRelease. The released flag stays set until
        // TestReset, so later blocking calls return at once.
        ++counters[TEST_COUNT_ENTERED];
        while (!released.load())
        {
        }
        break;
    default:
        break;
    }
}

// A metadata item made here, freed here.
struct Item
{
    // Must stay the first member: the functions below cast the MD_MetadataItem pointer straight
    // back to Item.
    MD_MetadataItem base;
    int refs;
    MD_GUID kind;
    uint8_t* payload;
};

MD_GUID* ItemKind(MD_MetadataItem* self, MD_GUID* out)
{
    *out = reinterpret_cast<Item*>(self)->kind;
    return out;
}
void* ItemData(MD_MetadataItem* self) { return reinterpret_cast<Item*>(self)->payload; }
// Ends the item's contents but leaves the Item's own memory, which ItemDestroyAndFree deletes
// afterwards.
void ItemDestroy(MD_MetadataItem* self)
{
    Item* item = reinterpret_cast<Item*>(self);
    std::free(item->payload);
    --counters[TEST_COUNT_ITEMS_ALIVE];
}
void ItemDestroyAndFree(MD_MetadataItem* self)
{
    ItemDestroy(self);
    delete reinterpret_cast<Item*>(self);
}
// The last release destroys the item through its table. The count is held in n because the item no
// longer exists when the function returns.
int32_t ItemRelease(MD_MetadataItem* self)
{
    int n = --reinterpret_cast<Item*>(self)->refs;
    if (n == 0)
        self->vtbl->DestroyAndFree(self);
    return n;
}
int32_t ItemAddRef(MD_MetadataItem* self) { return ++reinterpret_cast<Item*>(self)->refs; }
const MD_MetadataItemVtbl itemVtbl = {ItemKind, ItemData, ItemRelease, ItemAddRef, ItemDestroy, ItemDestroyAndFree};

// Returns an item with one reference, owned by the caller. The payload is a 4-byte length,
// counting the terminator, followed by the text: "from the decoder" has 16 characters, so the
// length is 17 and the block 21 bytes.
MD_MetadataItem* MakeItem(const MD_GUID& kind, const char* text)
{
    Item* item = new Item;
    item->base.vtbl = &itemVtbl;
    item->refs = 1;
    item->kind = kind;
    uint32_t n = static_cast<uint32_t>(std::strlen(text) + 1);
    item->payload = static_cast<uint8_t*>(std::malloc(4 + n));
    std::memcpy(item->payload, &n, 4);
    std::memcpy(item->payload + 4, text, n);
    ++counters[TEST_COUNT_ITEMS_ALIVE];
    return &item->base;
}

// A list made here: a fixed array of items.
struct List
{
    MD_MetadataList base;
    int refs;
    int count;
    MD_MetadataItem* items[8];
};
List* AsList(MD_MetadataList* self) { return reinterpret_cast<List*>(self); }
int32_t ListCount(MD_MetadataList* self) { return AsList(self)->count; }
// Hands out an added reference that the caller must release. An index outside the list gives null.
MD_MetadataItem* ListItem(MD_MetadataList* self, int32_t i)
{
    List* l = AsList(self);
    if (i < 0 || i >= l->count)
        return nullptr;
    l->items[i]->vtbl->AddRef(l->items[i]);
    return l->items[i];
}
void ListRemoveAt(MD_MetadataList* self, int32_t i)
{
    List* l = AsList(self);
    if (i < 0 || i >= l->count)
        return;
    l->items[i]->vtbl->Release(l->items[i]);
    // Closes the gap to keep the order. Removing index 1 of 4 moves two pointers down, and
    // removing the last moves none.
    std::memmove(&l->items[i], &l->items[i + 1], (l->count - i - 1) * sizeof(void*));
    --l->count;
}
void ListRemoveKind(MD_MetadataList* self, MD_GUID kind)
{
    List* l = AsList(self);
    // Runs from the end, because ListRemoveAt shifts later items down and a forward loop would
    // skip the one after each removal.
    for (int i = l->count - 1; i >= 0; --i)
    {
        MD_GUID k;
        l->items[i]->vtbl->GetKind(l->items[i], &k);
        if (std::memcmp(&k, &kind, sizeof k) == 0)
            ListRemoveAt(self, i);
    }
}
int32_t ListAdd(MD_MetadataList* self, MD_MetadataItem* item)
{
    List* l = AsList(self);
    // The reference is taken before items of the same kind are removed. Adding an item that is
    // already in the list would otherwise free it when its old entry is released.
    item->vtbl->AddRef(item);
    MD_GUID k;
    item->vtbl->GetKind(item, &k);
    ListRemoveKind(self, k);
    // Checked after the removal, so a full list can still replace an item of the same kind. On
    // refusal the reference taken above is given back.
    if (l->count == 8)
    {
        item->vtbl->Release(item);
        return -1;
    }
    l->items[l->count++] = item;
    return l->count - 1;
}
void ListDestroy(MD_MetadataList* self)
{
    List* l = AsList(self);
    for (int i = 0; i < l->count; ++i)
        l->items[i]->vtbl->Release(l->items[i]);
    l->count = 0;
    --counters[TEST_COUNT_LISTS_ALIVE];
}
void ListDestroyAndFree(MD_MetadataList* self)
{
    ListDestroy(self);
    delete AsList(self);
}
int32_t ListRelease(MD_MetadataList* self)
{
    int n = --AsList(self)->refs;
    if (n == 0)
        self->vtbl->DestroyAndFree(self);
    return n;
}
int32_t ListAddRef(MD_MetadataList* self) { return ++AsList(self)->refs; }
// The entries are positional and must follow the field order of MD_MetadataListVtbl.
const MD_MetadataListVtbl listVtbl = {ListCount, ListItem,  ListAdd,    ListRemoveKind, ListRemoveAt,
                                      ListRelease, ListAddRef, ListDestroy, ListDestroyAndFree};
} // namespace

extern "C" {
// ---- test controls ----
LPX_EXPORT void TestSetFault(int at, int fault) { faults[at] = fault; }
LPX_EXPORT void TestSetErrorHandlerFlags(int flags) { errorHandlerFlags = flags; }
LPX_EXPORT void TestSetInitResult(int result) { initResult = result; }
LPX_EXPORT int TestCounter(int which) { return counters[which].load(); }
LPX_EXPORT void TestRelease() { released = 1; }
// Call it while no items or lists are alive: the alive counters go to 0 too, and a later destroy
// would take them to -1. The stored host block is kept.
LPX_EXPORT void TestReset()
{
    for (auto& f : faults)
        f = 0;
    for (auto& c : counters)
        c = 0;
    errorHandlerFlags = FAULT_NOTIFY;
    released = 0;
    initResult = 0;
    lastName.clear();
}
// The pointer refers to the string's own storage and holds only until the next open or reset.
LPX_EXPORT const char* TestLastName() { return lastName.c_str(); }
LPX_EXPORT PlugInHostBlock* TestHostBlock() { return host; }
LPX_EXPORT MD_MetadataList* TestMakeList()
{
    List* l = new List;
    l->base.vtbl = &listVtbl;
    l->refs = 1;
    l->count = 0;
    ++counters[TEST_COUNT_LISTS_ALIVE];
    MD_MetadataItem* item = MakeItem(kindA, "made in the plug-in");
    ListAdd(&l->base, item);
    // The item starts with one reference and ListAdd takes a second. Dropping the first leaves the
    // list as sole owner, so releasing the list frees both.
    item->vtbl->Release(item);
    return &l->base;
}

// ---- optional entries ----
LPX_EXPORT int32_t LPX_GetVersion(LPX_VersionInfo* version)
{
    // A record smaller than this build's is refused before any field is written; a larger one is
    // accepted.
    if (version->size < sizeof *version)
        return -1;
    version->major = 12;
    version->minor = 3;
    version->build = 45;
    version->revision = 6;
    return 0;
}

// A 2x2 picture: red and half-transparent green in each row.
const uint8_t iconPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x18, 0x60, 0x0c, 0x00, 0x40, 0x57,
    0x06, 0xfb, 0xac, 0x0e, 0x17, 0x5a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// Only index 3 has an icon, and both sizes get the same picture. The bytes are static, so the
// caller must not free them.
LPX_EXPORT int32_t LPX_GetIconPng(int32_t index, int32_t large, const uint8_t** png, uint32_t* size)
{
    if (index != 3)
        return -1;
    (void)large;
    *png = iconPng;
    *size = sizeof iconPng;
    return 0;
}

// ---- the decoder ----
LPX_EXPORT int32_t IDP_Init(PlugInHostBlock* h)
{
    ++counters[TEST_COUNT_INIT];
    // Stored before the fault can run, so TestHostBlock answers even when the call fails.
    host = h;
    Misbehave(TEST_AT_INIT);
    return initResult.load();
}
LPX_EXPORT int32_t IDP_Free(void)
{
    ++counters[TEST_COUNT_FREE];
    Misbehave(TEST_AT_FREE);
    return 0;
}
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    Misbehave(TEST_AT_GETINFO);
    *out = &info;
    return 0;
}
LPX_EXPORT int32_t IDP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    // Static because the caller receives a pointer to it. Only format 0x545354 reports the two
    // kinds; other formats get a count of 0 and a null pointer.
    static const MD_GUID list[2] = {kindA, {0x44444444, 0x5555, 0x6666, {9, 9, 9, 9, 9, 9, 9, 9}}};
    *count = formatId == 0x545354 ? 2 : 0;
    *kinds = *count ? list : nullptr;
    return 0;
}
LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    ++counters[TEST_COUNT_OPEN_W];
    // Runs before lastName is touched, so an open that faults leaves the previous name in place.
    Misbehave(TEST_AT_OPEN);
    lastName.clear();
    if (const char16_t* n = static_cast<const char16_t*>(source->name))
        for (; *n; ++n)
            lastName += *n < 0x80 ? static_cast<char>(*n) : '?';
    *image = std::malloc(16);
    return 0;
}
// Counted apart from the wide open, and it runs no fault.
LPX_EXPORT int32_t IDP_OpenImage(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    ++counters[TEST_COUNT_OPEN_A];
    lastName = source->name ? static_cast<const char*>(source->name) : "";
    *image = std::malloc(16);
    return 0;
}
LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE image)
{
    std::free(image);
    return 0;
}
LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE, IDP_ImageInfo* out)
{
    out->pageCount = 1;
    return 0;
}
LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE, int32_t, IDP_PageInfo* out)
{
    out->width = 2;
    out->height = 2;
    out->bitsPerSample = 8;
    out->samplesPerPixel = 3;
    return 0;
}
LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE, const DecodeRequest*, DecodeResult* result)
{
    ++counters[TEST_COUNT_DECODE];
    Misbehave(TEST_AT_DECODE);
    // Success comes with a null picture, so the return value alone does not say that there are
    // pixels.
    result->picture = nullptr;
    return 0;
}
LPX_EXPORT int32_t IDP_PageDecodeStart(LPX_HANDLE, const DecodeRequest* request, DecodeStartInfo* start)
{
    start->flags = 0x01;
    start->width = request->width;
    start->height = request->height;
    start->bitsPerPixel = 24;
    start->paletteEntries = 0;
    // Writes to entry 255 although the entry count is 0, so the caller's record must have room for
    // all 256 entries.
    start->palette[255][2] = 0xAB;
    return 0;
}
LPX_EXPORT int32_t IDP_ErrorHandler(int32_t* silent)
{
    ++counters[TEST_COUNT_ERRORHANDLER];
    (void)silent;
    // A fault set here strikes inside the error handler itself. The silent argument is not
    // written, so the caller's value stands.
    Misbehave(TEST_AT_ERRORHANDLER);
    return errorHandlerFlags.load();
}
LPX_EXPORT int32_t IDP_GetMetadataList(LPX_HANDLE, int32_t, int32_t, int32_t, MD_MetadataList* list)
{
    MD_MetadataItem* item = MakeItem(kindA, "from the decoder");
    // Goes through the list's own table, since the list may come from the host and need not be a
    // List. The release below drops this function's reference and leaves the item to whatever
    // reference the list took.
    list->vtbl->Add(list, item);
    item->vtbl->Release(item);
    return 0;
}
}
