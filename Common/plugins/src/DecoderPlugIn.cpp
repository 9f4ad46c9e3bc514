/*
 * Calls an image decoder through its entry table, keeps a host copy of its formats with the
 * metadata kinds of each, and works with the quarantine. OpenImage first asks whether the file is
 * listed and, after a successful open, has the quarantine remember the handle. The image and page
 * calls then pass that handle in a FaultFile, so a fault can be traced to the file, until
 * CloseImage has it forgotten. The format copy comes from FetchInfo or, through ReadInfoChunks,
 * from the cache, and is shared through info.
 */
#include "Common/plugins/DecoderPlugIn.h"

#include "CacheChunks.h"
#include "ExtensionList.h"
#include "Common/plugins/Quarantine.h"
#include "Platform/win32/Utf.h"
#include "InfoCache.h"

#include <cstring>
#include <string>

// Must stay in the order of the entry enumeration, since the same index picks the name here and
// the function in entryTable.
const char* const ID_PlugIn::names[ID_PlugIn::EntryCount] = {
    "IDP_Init", "IDP_Free", "IDP_GetPlugInInfo", "IDP_ShowPlugInDialog", "IDP_GetError", "IDP_OpenImage",
    "IDP_OpenImageW", "IDP_CloseImage", "IDP_GetImageInfo", "IDP_GetPageInfo", "IDP_IsAutoRotated",
    "IDP_GetRAWRotateInfo", "IDP_PageDecode", "IDP_PageDecodeStart", "IDP_PageDecodeStep", "IDP_PageDecodeStop",
    "IDP_GetMetadata", "IDP_FreeMetadata", "IDP_GetEmbeddeddata", "IDP_FreeEmbeddeddata", "IDP_GetAudio",
    "IDP_GetColorProfile", "IDP_GetColorProfileW", "IDP_GetMetadataList", "IDP_Help", "IDP_CreateView",
    "IDP_PreTranslateMessage", "IDP_ErrorHandler", "IDP_GetSupportedMetadata", "IDP_PageDecodeInto"};

namespace
{
// Filled by position, in the order of PlugInKind's fields. The indexes let the base class find the
// entries that all kinds have in common.
const PlugInKind decoderKind = {ID_PlugIn::names,
                                ID_PlugIn::EntryCount,
                                ID_PlugIn::Init,
                                ID_PlugIn::Free,
                                ID_PlugIn::GetPlugInInfoEntry,
                                ID_PlugIn::ShowPlugInDialogEntry,
                                ID_PlugIn::HelpEntry,
                                ID_PlugIn::ErrorHandler,
                                IDP_UNUSABLE,
                                IDP_MISSING,
                                200,
                                true};
} // namespace

ID_PlugIn::ID_PlugIn() : PlugIn(decoderKind, entryTable) {}

ID_PlugIn::~ID_PlugIn()
{
    // The base destructor would be too late, as entryTable and info are members of this class and
    // are destroyed before it runs.
    Unload();
    FreeInfo();
}

bool ID_PlugIn::HasRequiredEntries() const
{
    // Either form of the open function will do, because OpenImage converts the name for the narrow
    // one. The stepwise decode, metadata and colour profile entries are optional.
    const auto e = entryTable;
    return e[Init] && e[GetPlugInInfoEntry] && (e[OpenImageA] || e[OpenImageW]) && e[CloseImageEntry] &&
           e[GetImageInfoEntry] && e[GetPageInfoEntry] && e[PageDecodeEntry];
}

void ID_PlugIn::FreeInfo()
{
    info.Reset();
}

// Gives out the plug-in's own record, not the host copy. During the load the entry is fetched and
// tested here and called through CallDuringLoad; at other times Invoke does this work.
int32_t ID_PlugIn::GetPlugInInfo(const IDP_PlugInInfo** out, bool duringLoad)
{
    auto call = [&](IDP_GetPlugInInfoProc e) { return e(out); };
    if (!duringLoad)
        return Invoke<IDP_GetPlugInInfoProc>(GetPlugInInfoEntry, FaultFile{}, call);
    auto entry = reinterpret_cast<IDP_GetPlugInInfoProc>(entryTable[GetPlugInInfoEntry]);
    if (!entry)
        return IDP_MISSING;
    int32_t result = 0;
    if (!CallDuringLoad([&] { return call(entry); }, result))
        return IDP_UNUSABLE;
    return result;
}

int32_t ID_PlugIn::FetchInfo()
{
    const IDP_PlugInInfo* theirs = nullptr;
    int32_t result = GetPlugInInfo(&theirs, true);
    std::unique_ptr<IDP_PlugInInfoHost> fresh;
    // Declared after fresh and so destroyed before it: whichever return is taken below, fresh is
    // still alive when it is published. This keeps the formats even when a later metadata query
    // fails.
    InfoRecord<IDP_PlugInInfoHost>::PublishOnExit publish(info, fresh);
    // A record that came with an error code is still copied; only a call that did not complete
    // rules it out. The error itself is returned further down.
    if (theirs && result != IDP_UNUSABLE)
    {
        fresh = std::make_unique<IDP_PlugInInfoHost>();
        // Fields not assigned below stay zero, the formats pointer among them. The formats are
        // found in formatList, whose elements are wider than the plug-in's because they also hold
        // the metadata kinds.
        std::memset(&fresh->info, 0, sizeof fresh->info);
        fresh->info.value1 = theirs->value1;
        fresh->info.value2 = theirs->value2;
        // One byte less than the array is copied, so the zero from memset always ends the name.
        std::memcpy(fresh->info.name, theirs->name, sizeof fresh->info.name - 1);
        fresh->info.iconIndex = theirs->iconIndex;
        fresh->info.formatCount = theirs->formatCount;
        // The clamped count sizes the lists, so a formatCount of -1 gives none, while the record
        // keeps the number as the plug-in gave it.
        int count = theirs->formatCount > 0 ? theirs->formatCount : 0;
        fresh->formatList.resize(count);
        // Room for two strings per format and one kind list per format, the most that can be
        // added. Neither container has to grow, so the pointers stored in the formats stay valid.
        fresh->strings.reserve(2 * count);
        fresh->kinds.reserve(count);
        for (int i = 0; i < count; ++i)
        {
            IDP_FormatInfoHost& host = fresh->formatList[i];
            std::memset(&host, 0, sizeof host);
            // Without a format array the elements remain in the list, all zero, so its length
            // still agrees with the count.
            if (!theirs->formats)
                continue;
            const IDP_FormatInfoS& f = theirs->formats[i];
            host.format.formatFlags = f.formatFlags;
            host.format.formatId = f.formatId;
            std::memcpy(host.format.description, f.description, sizeof f.description);
            std::memcpy(host.format.shortName, f.shortName, sizeof f.shortName);
            const char* ext = f.extensions ? f.extensions : "\0";
            // The strings are copied because the plug-in's pointers cannot be relied on once it is
            // unloaded. ListBytes measures the whole list, where strlen would see only the first
            // extension.
            fresh->strings.emplace_back(ext, ext + ListBytes(ext));
            host.format.extensions = fresh->strings.back().data();
            std::memcpy(host.format.secondName, f.secondName, sizeof f.secondName);
            host.format.color = f.color;
            host.format.value = f.value;
            const char* label = f.label ? f.label : "";
            fresh->strings.emplace_back(label, label + std::strlen(label) + 1);
            host.format.label = fresh->strings.back().data();
        }
    }
    else
        info.Reset(); // nothing to copy: no record, as before a first fetch
    if (result != 0)
        return result;
    // A call that succeeds without giving a record is no error here; it just leaves nothing to ask
    // metadata kinds for.
    if (!theirs || !theirs->formats || !fresh)
        return 0;
    if (!entryTable[GetSupportedMetadataEntry])
        return 0;
    auto entry = reinterpret_cast<PI_GetSupportedMetadataProc>(entryTable[GetSupportedMetadataEntry]);
    for (IDP_FormatInfoHost& host : fresh->formatList)
    {
        // Set anew for each format, so an entry that leaves its outputs alone does not pass on the
        // kinds of the format before.
        int32_t count = 0;
        const MD_GUID* kinds = nullptr;
        int32_t r = 0;
        // Leaving in the middle keeps the formats done so far with their kinds; the rest have a
        // count of zero.
        if (!CallDuringLoad([&] { return entry(host.format.formatId, &count, &kinds); }, r))
            return IDP_UNUSABLE;
        if (r != 0)
            return r;
        if (count > 0 && kinds)
        {
            // The kinds are copied for the same reason as the strings, and the pointer is taken
            // from the host's copy.
            fresh->kinds.emplace_back(kinds, kinds + count);
            host.metadataKinds = fresh->kinds.back().data();
            host.metadataKindCount = count;
        }
    }
    return 0;
}

int32_t ID_PlugIn::GetError(int32_t code, char* buffer, int32_t size)
{
    return Invoke<PI_GetErrorProc>(GetErrorEntry, FaultFile{},
                                   [&](PI_GetErrorProc e) { return e(code, buffer, size); });
}

int32_t ID_PlugIn::OpenImage(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    // The name is UTF-16 whichever entry the decoder offers. A null record or name skips the
    // quarantine test.
    LPCWSTR name = source ? static_cast<LPCWSTR>(source->name) : nullptr;
    // Tested before IsUsable and Enter, so a listed file is turned away without the decoder being
    // touched.
    if (CQuarantine* q = GetPlugInQuarantine(); q && name && q->IsQuarantined(name))
        return IDP_QUARANTINED;
    // From here on each path must call Leave exactly once. Invoke cannot be used, as it takes a
    // single entry index and the choice here is between two.
    if (!IsUsable() || !Enter())
        return IDP_UNUSABLE;
    auto wide = reinterpret_cast<IDP_OpenImageProc>(entryTable[OpenImageW]);
    auto narrow = reinterpret_cast<IDP_OpenImageProc>(entryTable[OpenImageA]);
    if (!wide && !narrow)
    {
        Leave();
        return IDP_MISSING;
    }
    auto call = [&]() -> int32_t {
        if (wide)
            return wide(source, image);
        // The narrow entry gets a copy of the record with the name in UTF-8, and the caller's
        // record is left alone. The string lives in the lambda so that its pointer holds until the
        // decoder returns.
        IDP_OpenRecord copy = *source;
        std::string utf8;
        if (name)
        {
            utf8 = win32::Utf16ToUtf8(name);
            copy.name = utf8.c_str();
        }
        return narrow(&copy, image);
    };
    int32_t result;
    // With exception handling off the decoder is called bare, and a fault in it goes on to the
    // host.
    if (!GetPlugInHostBlock().handleExceptions)
    {
        result = call();
        Leave();
    }
    else
    {
        int32_t r = 0;
        GuardOutcome outcome = GuardedCall(call, r);
        // Comes before the outcome is examined, so that FaultReaction runs outside the Enter and
        // Leave pair.
        Leave();
        if (outcome != GuardOutcome::Completed)
        {
            FaultFile file;
            // The open did not finish, so there is no handle to look the file up by; the path is
            // given directly.
            file.path = name;
            FaultReaction(file);
            return IDP_OPEN_FAULTED;
        }
        result = r;
    }
    // Only a successful open is remembered. Without this step a later fault that carries just the
    // handle could not be traced to a file.
    if (result == 0 && image)
        if (CQuarantine* q = GetPlugInQuarantine())
            q->RememberHandle(*image, name);
    return result;
}

int32_t ID_PlugIn::CloseImage(LPX_HANDLE image)
{
    FaultFile file{image, nullptr};
    int32_t result =
        Invoke<IDP_CloseImageProc>(CloseImageEntry, file, [&](IDP_CloseImageProc e) { return e(image); });
    // Done after the call, because a fault while closing still needs the handle to find the file.
    // The handle is forgotten whatever the result.
    if (CQuarantine* q = GetPlugInQuarantine())
        q->ForgetHandle(image);
    return result;
}

int32_t ID_PlugIn::GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* out)
{
    return Invoke<IDP_GetImageInfoProc>(GetImageInfoEntry, FaultFile{image, nullptr},
                                        [&](IDP_GetImageInfoProc e) { return e(image, out); });
}

int32_t ID_PlugIn::GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* out)
{
    return Invoke<IDP_GetPageInfoProc>(GetPageInfoEntry, FaultFile{image, nullptr},
                                       [&](IDP_GetPageInfoProc e) { return e(image, page, out); });
}

int32_t ID_PlugIn::IsAutoRotated(LPX_HANDLE image)
{
    // The entry is optional, and a decoder without it answers -1 rather than an error code of the
    // call.
    if (!entryTable[IsAutoRotatedEntry])
        return -1;
    return Invoke<IDP_IsAutoRotatedProc>(IsAutoRotatedEntry, FaultFile{image, nullptr},
                                         [&](IDP_IsAutoRotatedProc e) { return e(image); });
}

int32_t ID_PlugIn::GetRAWRotateInfo(LPX_HANDLE image, int32_t* a, int32_t* b)
{
    // On this return a and b are not written, so the caller must not read them after -1.
    if (!entryTable[GetRAWRotateInfoEntry])
        return -1;
    return Invoke<IDP_GetRAWRotateInfoProc>(GetRAWRotateInfoEntry, FaultFile{image, nullptr},
                                            [&](IDP_GetRAWRotateInfoProc e) { return e(image, a, b); });
}

int32_t ID_PlugIn::PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result)
{
    return Invoke<IDP_PageDecodeProc>(PageDecodeEntry, FaultFile{image, nullptr},
                                      [&](IDP_PageDecodeProc e) { return e(image, request, result); });
}

// HasRequiredEntries does not ask for this entry, so a decoder may load without it; PageDecode is
// the one a caller can count on.
int32_t ID_PlugIn::PageDecodeInto(LPX_HANDLE image, const DecodeRequest* request, const IDP_PixelTarget* target,
                                  DecodeResult* result)
{
    return Invoke<IDP_PageDecodeIntoProc>(PageDecodeIntoEntry, FaultFile{image, nullptr}, [&](IDP_PageDecodeIntoProc e) {
        return e(image, request, target, result);
    });
}

// Start, Step and Stop are three independent calls. Nothing is kept here between them, so the
// caller has to hold to their order and pass the same handle.
int32_t ID_PlugIn::PageDecodeStart(LPX_HANDLE image, const DecodeRequest* request, DecodeStartInfo* start)
{
    return Invoke<IDP_PageDecodeStartProc>(PageDecodeStartEntry, FaultFile{image, nullptr},
                                           [&](IDP_PageDecodeStartProc e) { return e(image, request, start); });
}

int32_t ID_PlugIn::PageDecodeStep(LPX_HANDLE image, DecodeBand* band)
{
    return Invoke<IDP_PageDecodeStepProc>(PageDecodeStepEntry, FaultFile{image, nullptr},
                                          [&](IDP_PageDecodeStepProc e) { return e(image, band); });
}

int32_t ID_PlugIn::PageDecodeStop(LPX_HANDLE image)
{
    return Invoke<IDP_PageDecodeStopProc>(PageDecodeStopEntry, FaultFile{image, nullptr},
                                          [&](IDP_PageDecodeStopProc e) { return e(image); });
}

int32_t ID_PlugIn::GetColorProfile(LPX_HANDLE image, const IDP_ColorProfileRecord* record)
{
    // Entered by hand for the same reason as in OpenImage: there is a wide and a narrow entry to
    // choose from, and the wide one wins when both exist.
    if (!IsUsable() || !Enter())
        return IDP_UNUSABLE;
    auto wide = reinterpret_cast<IDP_GetColorProfileProc>(entryTable[GetColorProfileW]);
    auto narrow = reinterpret_cast<IDP_GetColorProfileProc>(entryTable[GetColorProfileA]);
    if (!wide && !narrow)
    {
        Leave();
        return IDP_MISSING;
    }
    // CallEntered takes over the entered state, which is why no Leave follows. The missing-entry
    // path above does not reach it and has to leave by itself.
    return CallEntered(
        [&]() -> int32_t {
            if (wide)
                return wide(image, record);
            // Only the path is converted, and a null path stays null. The copy and its UTF-8
            // string last as long as the call.
            IDP_ColorProfileRecord copy = *record;
            std::string utf8;
            if (record->path)
            {
                utf8 = win32::Utf16ToUtf8(static_cast<LPCWSTR>(record->path));
                copy.path = utf8.c_str();
            }
            return narrow(image, &copy);
        },
        FaultFile{image, nullptr});
}

int32_t ID_PlugIn::GetMetadataList(LPX_HANDLE image, int32_t page, MD_MetadataList* list)
{
    // The two zeros fill parameters of the entry that this method does not offer to its callers.
    return Invoke<IDP_GetMetadataListProc>(GetMetadataListEntry, FaultFile{},
                                           [&](IDP_GetMetadataListProc e) { return e(image, page, 0, 0, list); });
}

int32_t ID_PlugIn::CreateView(IDP_ViewCreation* creation)
{
    return Invoke<IDP_CreateViewProc>(CreateViewEntry, FaultFile{},
                                      [&](IDP_CreateViewProc e) { return e(creation); });
}

int32_t ID_PlugIn::PreTranslateMessage(HWND view, void* message)
{
    return Invoke<IDP_PreTranslateMessageProc>(PreTranslateMessageEntry, FaultFile{},
                                               [&](IDP_PreTranslateMessageProc e) { return e(view, message); });
}

// The kinds handed out are the plug-in's own array; the host's lasting copy is the one FetchInfo
// puts in each format.
int32_t ID_PlugIn::GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    return Invoke<PI_GetSupportedMetadataProc>(GetSupportedMetadataEntry, FaultFile{},
                                               [&](PI_GetSupportedMetadataProc e) { return e(formatId, count, kinds); });
}

// Each format: flags, id, description, short name, the extension list with
// its ending, the second name, colour, value, the label with its NUL, the
// metadata kind count and the kinds.
bool ID_PlugIn::WriteInfoChunks(ChunkWriter& out) const
{
    // Stops before the formats pointer. The number of formats is part of this head, and the reader
    // uses it to know how many chunks follow.
    if (!out.Chunk(&info->info, offsetof(IDP_PlugInInfo, formats)))
        return false;
    for (const IDP_FormatInfoHost& host : info->formatList)
    {
        const IDP_FormatInfoS& f = host.format;
        ChunkBuilder b;
        infocache::WriteFormatFields(b, f);
        // Written even when it is zero, because the reader expects a count after every format's
        // label.
        b.U32(static_cast<uint32_t>(host.metadataKindCount));
        if (host.metadataKindCount > 0)
            b.Raw(host.metadataKinds, sizeof(MD_GUID) * host.metadataKindCount);
        // Fails when strings and kinds together exceed the 65535 bytes a chunk can hold; the whole
        // record then counts as not written.
        if (!out.Chunk(b.bytes.data(), b.bytes.size()))
            return false;
    }
    return true;
}

bool ID_PlugIn::ReadInfoChunks(ChunkReader& in)
{
    int count = 0;
    std::unique_ptr<IDP_PlugInInfoHost> fresh;
    if (!infocache::ReadInfoHead(in, fresh, offsetof(IDP_PlugInInfo, formats),
                                 [](const IDP_PlugInInfo& i) { return i.formatCount; }, count))
        return false;
    fresh->formatList.resize(count);
    for (IDP_FormatInfoHost& host : fresh->formatList)
    {
        // Leaves the kind pointer null and the count zero for a format that has no kinds stored.
        std::memset(&host, 0, sizeof host);
        const uint8_t* bytes = nullptr;
        std::size_t size = 0;
        if (!in.Next(bytes, size))
            return false;
        FieldReader r(bytes, size);
        IDP_FormatInfoS& f = host.format;
        uint32_t kinds = 0;
        if (!infocache::ReadFormatFields(r, f, fresh->strings) || !r.U32(kinds))
            return false;
        // Read as signed, the type the count had before it was written: 0xFFFFFFFF becomes -1 and
        // means no kinds.
        int32_t n = static_cast<int32_t>(kinds);
        if (n > 0)
        {
            std::vector<MD_GUID> list(static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) > size / sizeof(MD_GUID) || !r.Raw(list.data(), sizeof(MD_GUID) * n))
                return false;
            // Moving the list hands over its buffer, and so does any later growth of the outer
            // container, so the pointer taken next stays valid without a reserve.
            fresh->kinds.push_back(std::move(list));
            host.metadataKinds = fresh->kinds.back().data();
            host.metadataKindCount = n;
        }
    }
    // Reached only when every format has been read; an earlier return drops fresh and leaves the
    // current record in place.
    info.Publish(std::move(fresh));
    return true;
}

std::string ID_PlugIn::InfoName() const
{
    // A name that came from the cache may fill the array without a NUL, hence the bounded length.
    return info ? std::string(info->info.name, strnlen(info->info.name, sizeof info->info.name)) : std::string();
}

bool ID_PlugIn::FormatShortNames(std::vector<std::string>& names) const
{
    // Cleared first, so that a decoder without a record gives an empty list and not the caller's
    // old entries. The result is true in both cases.
    names.clear();
    if (info)
        for (const auto& f : info->formatList)
            names.emplace_back(f.format.shortName, strnlen(f.format.shortName, sizeof f.format.shortName));
    return true;
}
