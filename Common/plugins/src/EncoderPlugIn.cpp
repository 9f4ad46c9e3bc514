/*
 * Wraps the IEP_ entry points of an encoder plug-in and keeps a host-side copy of its information
 * record, fetched from the plug-in or read from the cache. Calls without text go through Invoke.
 * Calls with text go through InvokeWide, which prefers the UTF-16 entry and otherwise lets the
 * caller's lambda convert the strings to UTF-8 for the narrow one. Multi-page encoding carries the
 * session handle from ImageEncodeStart through ImageEncodePage to ImageEncodeFinish.
 */
#include "Common/plugins/EncoderPlugIn.h"

#include "CacheChunks.h"
#include "Platform/win32/Utf.h"
#include "InfoCache.h"

#include <cstring>
#include <string>

// The order must match the class's enumerators, which index entryTable. Names ending in W are the
// UTF-16 variants of the entry before them, and InvokeWide is given both indices.
const char* const IE_PlugIn::names[IE_PlugIn::EntryCount] = {
    "IEP_Init", "IEP_Free", "IEP_GetPlugInInfo", "IEP_ShowPlugInDialog", "IEP_GetError",
    "IEP_GetDefaultEncodeParams", "IEP_ShowEncodeParamsDialog", "IEP_GetValidPixelFormats", "IEP_ImageEncode",
    "IEP_ImageEncodeW", "IEP_ImageEncodeStart", "IEP_ImageEncodeStartW", "IEP_ImageEncodePage",
    "IEP_ImageEncodePageW", "IEP_ImageEncodeFinish", "IEP_SetMetadataList", "IEP_SetMetadataListW",
    "IEP_GetSupportedMetadata", "IEP_Help", "IEP_ErrorHandler", "IEP_SetEncodingInfo", "IEP_SetAudio",
    "IEP_SetColorProfile", "IEP_SetMetadata", "JPEGTrans", "JPEGTransW"};

namespace
{
const PlugInKind encoderKind = {IE_PlugIn::names,
                                IE_PlugIn::EntryCount,
                                IE_PlugIn::Init,
                                IE_PlugIn::Free,
                                IE_PlugIn::GetPlugInInfoEntry,
                                IE_PlugIn::ShowPlugInDialogEntry,
                                IE_PlugIn::HelpEntry,
                                IE_PlugIn::ErrorHandler,
                                IEP_UNUSABLE,
                                IEP_MISSING,
                                100,
                                false};

// A UTF-8 copy of a UTF-16 string field; null stays null.
struct Narrow
{
    // Owns the converted bytes, so the pointer from Convert lasts until this object is destroyed
    // or converts again. Strings needed in the same call therefore need a Narrow each.
    std::string text;
    const void* Convert(const void* wide)
    {
        if (!wide)
            return nullptr;
        text = win32::Utf16ToUtf8(static_cast<LPCWSTR>(wide));
        return text.c_str();
    }
};
} // namespace

IE_PlugIn::IE_PlugIn() : PlugIn(encoderKind, entryTable) {}

IE_PlugIn::~IE_PlugIn()
{
    Unload();
    FreeInfo();
}

bool IE_PlugIn::HasRequiredEntries() const
{
    const auto e = entryTable;
    // One of the two ImageEncode entries is enough, because InvokeWide can serve a UTF-16 caller
    // through either.
    return e[Init] && e[GetPlugInInfoEntry] && e[GetValidPixelFormatsEntry] && (e[ImageEncodeA] || e[ImageEncodeW]);
}

void IE_PlugIn::FreeInfo()
{
    info.Reset();
}

// On success *out points to the plug-in's own record, not to a copy; FetchInfo makes the copy.
// With duringLoad set the call takes the CallDuringLoad path instead of Invoke.
int32_t IE_PlugIn::GetPlugInInfo(const IEP_PlugInInfo** out, bool duringLoad)
{
    auto call = [&](IEP_GetPlugInInfoProc e) { return e(out); };
    if (!duringLoad)
        return Invoke<IEP_GetPlugInInfoProc>(GetPlugInInfoEntry, FaultFile{}, call);
    auto entry = reinterpret_cast<IEP_GetPlugInInfoProc>(entryTable[GetPlugInInfoEntry]);
    // CallDuringLoad is handed a ready-made lambda, so a missing entry has to be caught before it
    // would call through a null pointer.
    if (!entry)
        return IEP_MISSING;
    int32_t result = 0;
    if (!CallDuringLoad([&] { return call(entry); }, result))
        return IEP_UNUSABLE;
    return result;
}

// Builds a complete host copy before publishing it, so an error code from the plug-in or a null
// record leaves info as it was.
int32_t IE_PlugIn::FetchInfo()
{
    const IEP_PlugInInfo* theirs = nullptr;
    int32_t result = GetPlugInInfo(&theirs, true);
    if (result != 0)
        return result;
    if (!theirs)
        return -1;
    auto fresh = std::make_unique<IEP_PlugInInfoHost>();
    std::memcpy(&fresh->info, theirs, sizeof fresh->info);
    int count = theirs->formatCount > 0 ? theirs->formatCount : 0;
    // Sized by the stated count even if formats is null, which leaves zeroed records: formatCount
    // 2 without a table gives two of them. A negative count becomes zero.
    fresh->formatList.assign(count, IEP_FormatInfoS{});
    if (theirs->formats)
        std::memcpy(fresh->formatList.data(), theirs->formats, count * sizeof(IEP_FormatInfoS));
    // Replaces the plug-in's table pointer copied with the head by the host's own. The list lives
    // inside the record on the heap, so the pointer stays valid when the unique_ptr is moved.
    fresh->info.formats = fresh->formatList.data();
    info.Publish(std::move(fresh));
    return 0;
}

// Looks up both variants of an entry and hands them to call, which must test wide first and may
// rely on narrow being present when wide is null. Both are cast to the same Proc, so text
// parameters are untyped pointers and the compiler cannot tell which encoding is passed.
template <class Proc, class Call> int32_t IE_PlugIn::InvokeWide(int wideIndex, int narrowIndex, Call&& call)
{
    // Enter is tried only on a usable plug-in, and its failure needs no Leave.
    if (!IsUsable() || !Enter())
        return IEP_UNUSABLE;
    auto wide = reinterpret_cast<Proc>(entryTable[wideIndex]);
    auto narrow = reinterpret_cast<Proc>(entryTable[narrowIndex]);
    if (!wide && !narrow)
    {
        // No call follows on this path, so the successful Enter has to be undone here.
        Leave();
        return IEP_MISSING;
    }
    return CallEntered([&] { return call(wide, narrow); }, FaultFile{});
}

int32_t IE_PlugIn::JpegTransform(LPCWSTR source, LPCWSTR target, int32_t code, IEP_ProgressProc progress,
                                 void* context, char* error)
{
    // Gives the plug-in a writable error buffer when the caller has none. The size is not passed
    // on, so a caller's own buffer must be large enough for whatever the plug-in writes.
    char ignored[1000] = {};
    char* buffer = error ? error : ignored;
    return InvokeWide<IEP_JPEGTransProc>(JPEGTransW, JPEGTransA, [&](auto wide, auto narrow) -> int32_t {
        if (wide)
            return wide(source, target, code, progress, context, buffer);
        // Both live until the narrow call returns, which keeps both converted paths valid during
        // it.
        Narrow from, to;
        return narrow(from.Convert(source), to.Convert(target), code, progress, context, buffer);
    });
}

int32_t IE_PlugIn::GetError(int32_t code, char* buffer, int32_t size)
{
    return Invoke<PI_GetErrorProc>(GetErrorEntry, FaultFile{}, [&](PI_GetErrorProc e) { return e(code, buffer, size); });
}

int32_t IE_PlugIn::GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer)
{
    return Invoke<IEP_GetDefaultEncodeParamsProc>(
        GetDefaultEncodeParamsEntry, FaultFile{},
        [&](IEP_GetDefaultEncodeParamsProc e) { return e(formatId, size, buffer); });
}

// Asks twice: first with a null buffer to learn the size, then with a zero-filled block of that
// size. If the first call reports 64, the caller receives 64 bytes and *size is 64. The caller
// frees the block with delete[]. On failure or a size of zero the result is null and *size stays
// 0.
BYTE* IE_PlugIn::GetDefaultEncodeParamsBlock(uint32_t formatId, uint32_t* size)
{
    *size = 0;
    uint32_t needed = 0;
    if (GetDefaultEncodeParams(formatId, &needed, nullptr) != 0 || needed == 0)
        return nullptr;
    BYTE* block = new BYTE[needed]();
    // A separate variable takes what the second call writes, so *size reports the allocated length
    // even if the plug-in changes the value.
    uint32_t got = needed;
    if (GetDefaultEncodeParams(formatId, &got, block) != 0)
    {
        delete[] block;
        return nullptr;
    }
    *size = needed;
    return block;
}

int32_t IE_PlugIn::ShowEncodeParamsDialog(uint32_t formatId, HWND owner, void* params)
{
    return Invoke<IEP_ShowEncodeParamsDialogProc>(
        ShowEncodeParamsDialogEntry, FaultFile{},
        [&](IEP_ShowEncodeParamsDialogProc e) { return e(formatId, owner, params); });
}

int32_t IE_PlugIn::GetValidPixelFormats(uint32_t formatId, const void* params, int32_t* count, int32_t* formats)
{
    return Invoke<IEP_GetValidPixelFormatsProc>(
        GetValidPixelFormatsEntry, FaultFile{},
        [&](IEP_GetValidPixelFormatsProc e) { return e(formatId, params, count, formats); });
}

// The UTF-16 entry gets the caller's records untouched. For the narrow entry the file and image
// records are copied and only their text pointers replaced, so the caller's records never change.
int32_t IE_PlugIn::ImageEncode(const IEP_FileRecord* file, const void* params, const IEP_TwoValues* values,
                               const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    return InvokeWide<IEP_ImageEncodeProc>(ImageEncodeW, ImageEncodeA, [&](auto wide, auto narrow) -> int32_t {
        if (wide)
            return wide(file, params, values, image, progress);
        // This path reads through file and image, so neither may be null here.
        IEP_FileRecord f = *file;
        Narrow p;
        f.path = p.Convert(file->path);
        IEP_ImageRecord i = *image;
        // Two objects because text1 and text2 must both be valid in the same call. A null text
        // stays null.
        Narrow t1, t2;
        i.text1 = t1.Convert(image->text1);
        i.text2 = t2.Convert(image->text2);
        return narrow(&f, params, values, &i, progress);
    });
}

int32_t IE_PlugIn::ImageEncodeStart(uint32_t value, const IEP_FileRecord* file, const IEP_TwoValues* values,
                                    LPX_HANDLE* session)
{
    return InvokeWide<IEP_ImageEncodeStartProc>(ImageEncodeStartW, ImageEncodeStartA,
                                                [&](auto wide, auto narrow) -> int32_t {
                                                    if (wide)
                                                        return wide(value, file, values, session);
                                                    // The converted path is gone once the lambda
                                                    // returns, so a narrow plug-in can use the pointer
                                                    // only during this call, not for later pages.
                                                    IEP_FileRecord f = *file;
                                                    Narrow p;
                                                    f.path = p.Convert(file->path);
                                                    return narrow(value, &f, values, session);
                                                });
}

int32_t IE_PlugIn::ImageEncodePage(LPX_HANDLE session, int32_t page, const void* params, const IEP_ImageRecord* image,
                                   const IEP_ProgressRecord* progress)
{
    return InvokeWide<IEP_ImageEncodePageProc>(ImageEncodePageW, ImageEncodePageA,
                                               [&](auto wide, auto narrow) -> int32_t {
                                                   if (wide)
                                                       return wide(session, page, params, image, progress);
                                                   // The page has no file record, so the two image
                                                   // texts are all that needs converting.
                                                   IEP_ImageRecord i = *image;
                                                   Narrow t1, t2;
                                                   i.text1 = t1.Convert(image->text1);
                                                   i.text2 = t2.Convert(image->text2);
                                                   return narrow(session, page, params, &i, progress);
                                               });
}

int32_t IE_PlugIn::ImageEncodeFinish(LPX_HANDLE session, intptr_t value)
{
    // No text is passed and there is a single variant of this entry, so plain Invoke is enough.
    return Invoke<IEP_ImageEncodeFinishProc>(ImageEncodeFinishEntry, FaultFile{},
                                             [&](IEP_ImageEncodeFinishProc e) { return e(session, value); });
}

int32_t IE_PlugIn::SetMetadataList(LPCWSTR path, intptr_t value, MD_MetadataList* list,
                                   const IEP_ProgressRecord* progress)
{
    return InvokeWide<IEP_SetMetadataListProc>(SetMetadataListW, SetMetadataListA,
                                               [&](auto wide, auto narrow) -> int32_t {
                                                   if (wide)
                                                       return wide(path, value, list, progress);
                                                   Narrow p;
                                                   return narrow(p.Convert(path), value, list, progress);
                                               });
}

int32_t IE_PlugIn::GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    return Invoke<PI_GetSupportedMetadataProc>(GetSupportedMetadataEntry, FaultFile{},
                                               [&](PI_GetSupportedMetadataProc e) { return e(formatId, count, kinds); });
}

// A failed query, a null table and a count of zero or less all come out as false, so the caller
// cannot tell a missing entry from an unsupported kind.
bool IE_PlugIn::SupportsMetadataKind(uint32_t formatId, const MD_GUID& kind)
{
    int32_t count = 0;
    const MD_GUID* kinds = nullptr;
    if (GetSupportedMetadata(formatId, &count, &kinds) != 0 || !kinds)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (std::memcmp(&kinds[i], &kind, sizeof kind) == 0)
            return true;
    return false;
}

int32_t IE_PlugIn::SetEncodingInfo(void* value)
{
    return Invoke<IEP_SetEncodingInfoProc>(SetEncodingInfoEntry, FaultFile{},
                                           [&](IEP_SetEncodingInfoProc e) { return e(value); });
}

// Requires a published record, as info is not tested. Writing stops before the formats pointer,
// since an address has no meaning in the cache; the format records follow one by one.
bool IE_PlugIn::WriteInfoChunks(ChunkWriter& out) const
{
    if (!out.Chunk(&info->info, offsetof(IEP_PlugInInfo, formats)))
        return false;
    return infocache::WritePlainRecords(out, info->formatList);
}

// Mirrors WriteInfoChunks. A head stating 5 formats needs five record chunks after it, while one
// stating 70000 is refused because it exceeds 0xFFFF. Nothing is published on failure.
bool IE_PlugIn::ReadInfoChunks(ChunkReader& in)
{
    int count = 0;
    std::unique_ptr<IEP_PlugInInfoHost> fresh;
    if (!infocache::ReadInfoHead(in, fresh, offsetof(IEP_PlugInInfo, formats),
                                 [](const IEP_PlugInInfo& i) { return i.formatCount; }, count) ||
        !infocache::ReadPlainRecords(in, fresh->formatList, count))
        return false;
    fresh->info.formats = fresh->formatList.data();
    info.Publish(std::move(fresh));
    return true;
}

std::string IE_PlugIn::InfoName() const
{
    // Bounded by the field size, as a full name field carries no NUL. Without a record the name is
    // empty.
    return info ? std::string(info->info.name, strnlen(info->info.name, sizeof info->info.name)) : std::string();
}

// Replaces the contents of names, a parameter that hides the class's entry name table. Without a
// record the list is empty and the result is still true.
bool IE_PlugIn::FormatShortNames(std::vector<std::string>& names) const
{
    names.clear();
    if (info)
        for (const auto& f : info->formatList)
            names.emplace_back(f.shortName, strnlen(f.shortName, sizeof f.shortName));
    return true;
}
