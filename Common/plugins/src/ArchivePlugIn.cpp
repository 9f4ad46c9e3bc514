/*
 * Calls an archive plug-in through a table of entry points and keeps the host's own copy of the
 * plug-in's description. FetchInfo makes that copy from the plug-in's record, or ReadInfoChunks
 * rebuilds it from cached chunks; both publish it in info, which WriteInfoChunks, InfoName and
 * FormatShortNames read. The archive operations hand Invoke an entry index and a lambda that makes
 * the call with the entry cast to its type. They pass an empty FaultFile, so a fault in one of
 * them names no file.
 */
#include "Common/plugins/ArchivePlugIn.h"

#include "CacheChunks.h"
#include "ExtensionList.h"
#include "InfoCache.h"

#include <cstring>
#include <string>

// The position of a name is the index by which entryTable is read, so the order here has to follow
// the enumeration of entries. A name out of place would pair a function with the wrong call type.
const char* const AM_PlugIn::names[AM_PlugIn::EntryCount] = {
    "AMP_Init", "AMP_Free", "AMP_GetPlugInInfo", "AMP_GetError", "AMP_ShowPlugInDialog", "AMP_OpenArchive",
    "AMP_CloseArchive", "AMP_GetArchiveInfo", "AMP_FileDecode", "AMP_FileDecodeStart", "AMP_FileDecodeStep",
    "AMP_FileDecodeStop", "AMP_CreateArchive", "AMP_DeleteFiles", "AMP_AddFiles", "AMP_RenameFiles",
    "AMP_GetDefaultAddParams", "AMP_ShowAddParamsDialog", "AMP_Help", "AMP_ErrorHandler"};

namespace
{
// The initialisers go by position and must keep the order of PlugInKind's fields. The indexes tell
// the shared base class where its common entries stand in this kind's table.
const PlugInKind archiveKind = {AM_PlugIn::names,
                                AM_PlugIn::EntryCount,
                                AM_PlugIn::Init,
                                AM_PlugIn::Free,
                                AM_PlugIn::GetPlugInInfoEntry,
                                AM_PlugIn::ShowPlugInDialogEntry,
                                AM_PlugIn::HelpEntry,
                                AM_PlugIn::ErrorHandler,
                                AMP_UNUSABLE,
                                AMP_MISSING,
                                100,
                                false};
} // namespace

// The base is constructed before entryTable is initialised, so at this point only the address of
// the array means anything.
AM_PlugIn::AM_PlugIn() : PlugIn(archiveKind, entryTable) {}

AM_PlugIn::~AM_PlugIn()
{
    // Unloading is done here and not left to the base destructor, because entryTable and info
    // belong to the derived object and no longer exist when the base destructor runs.
    Unload();
    FreeInfo();
}

bool AM_PlugIn::HasRequiredEntries() const
{
    // Opening, describing and decoding are enough. Creating, adding, deleting, renaming and
    // stepwise decoding are optional, so a plug-in that can only read archives passes.
    const auto e = entryTable;
    return e[Init] && e[GetPlugInInfoEntry] && e[OpenArchiveEntry] && e[CloseArchiveEntry] && e[GetArchiveInfoEntry] &&
           e[FileDecodeEntry];
}

void AM_PlugIn::FreeInfo()
{
    info.Reset();
}

int32_t AM_PlugIn::FetchInfo()
{
    auto entry = reinterpret_cast<AMP_GetPlugInInfoProc>(entryTable[GetPlugInInfoEntry]);
    const AMP_PlugInInfo* theirs = nullptr;
    int32_t result = 0;
    // When the call does not complete, neither result nor theirs is looked at.
    if (!CallDuringLoad([&] { return entry(&theirs); }, result))
        return AMP_UNUSABLE;
    if (result != 0)
        return result;
    // Success without a record still counts as a failure, since everything below reads through
    // theirs.
    if (!theirs)
        return -1;
    auto fresh = std::make_unique<AMP_PlugInInfoHost>();
    // A flat copy: until it is replaced further down, the formats pointer in it still leads into
    // the plug-in's memory.
    std::memcpy(&fresh->info, theirs, sizeof fresh->info);
    int count = theirs->formatCount > 0 ? theirs->formatCount : 0;
    fresh->formatList.assign(count, AMP_FormatInfo{});
    // Each format adds two strings, its extension list and its label. With the room reserved up
    // front (6 for 3 formats) the container never moves its elements while pointers into them are
    // being stored.
    fresh->strings.reserve(2 * count);
    for (int i = 0; i < count && theirs->formats; ++i)
    {
        AMP_FormatInfo& f = fresh->formatList[i];
        std::memcpy(&f, &theirs->formats[i], sizeof f);
        // A null list is replaced before ListBytes has to walk it. The copy has to be measured by
        // ListBytes, as strlen would stop after the first extension.
        const char* ext = f.extensions ? f.extensions : "\0";
        fresh->strings.emplace_back(ext, ext + ListBytes(ext));
        f.extensions = fresh->strings.back().data();
        const char* label = f.label ? f.label : "";
        fresh->strings.emplace_back(label, label + std::strlen(label) + 1);
        f.label = fresh->strings.back().data();
    }
    // A count without a format array leaves zeroed formats in the list; they still get a list
    // pointer that can be read.
    if (!theirs->formats)
        for (AMP_FormatInfo& f : fresh->formatList)
            f.extensions = "\0";
    fresh->info.formats = fresh->formatList.data();
    info.Publish(std::move(fresh));
    return 0;
}

int32_t AM_PlugIn::GetError(int32_t code, char* buffer, int32_t size)
{
    return Invoke<PI_GetErrorProc>(GetErrorEntry, FaultFile{}, [&](PI_GetErrorProc e) { return e(code, buffer, size); });
}

int32_t AM_PlugIn::OpenArchive(const AMP_OpenRecord* source, LPX_HANDLE* archive)
{
    return Invoke<AMP_OpenArchiveProc>(OpenArchiveEntry, FaultFile{},
                                       [&](AMP_OpenArchiveProc e) { return e(source, archive); });
}

int32_t AM_PlugIn::CloseArchive(LPX_HANDLE archive, void* record)
{
    return Invoke<AMP_CloseArchiveProc>(CloseArchiveEntry, FaultFile{},
                                        [&](AMP_CloseArchiveProc e) { return e(archive, record); });
}

int32_t AM_PlugIn::GetArchiveInfo(void* archive, void** out)
{
    return Invoke<AMP_GetArchiveInfoProc>(GetArchiveInfoEntry, FaultFile{},
                                          [&](AMP_GetArchiveInfoProc e) { return e(archive, out); });
}

int32_t AM_PlugIn::FileDecode(LPX_HANDLE archive, void* entry, void* output)
{
    return Invoke<AMP_FileDecodeProc>(FileDecodeEntry, FaultFile{},
                                      [&](AMP_FileDecodeProc e) { return e(archive, entry, output); });
}

int32_t AM_PlugIn::FileDecodeStart(LPX_HANDLE archive, void* state, void* entry, void* progress)
{
    return Invoke<AMP_FileDecodeStartProc>(FileDecodeStartEntry, FaultFile{},
                                           [&](AMP_FileDecodeStartProc e) { return e(archive, state, entry, progress); });
}

int32_t AM_PlugIn::FileDecodeStep(LPX_HANDLE archive, void* state)
{
    return Invoke<AMP_FileDecodeStepProc>(FileDecodeStepEntry, FaultFile{},
                                          [&](AMP_FileDecodeStepProc e) { return e(archive, state); });
}

int32_t AM_PlugIn::FileDecodeStop(LPX_HANDLE archive)
{
    return Invoke<AMP_FileDecodeStopProc>(FileDecodeStopEntry, FaultFile{},
                                          [&](AMP_FileDecodeStopProc e) { return e(archive); });
}

int32_t AM_PlugIn::CreateArchive(void* creation, void** result)
{
    return Invoke<AMP_CreateArchiveProc>(CreateArchiveEntry, FaultFile{},
                                         [&](AMP_CreateArchiveProc e) { return e(creation, result); });
}

int32_t AM_PlugIn::DeleteFiles(void* archive, void* entries)
{
    return Invoke<AMP_DeleteFilesProc>(DeleteFilesEntry, FaultFile{},
                                       [&](AMP_DeleteFilesProc e) { return e(archive, entries); });
}

int32_t AM_PlugIn::AddFiles(void* archive, void* files, void* result1, void* result2)
{
    return Invoke<AMP_AddFilesProc>(AddFilesEntry, FaultFile{},
                                    [&](AMP_AddFilesProc e) { return e(archive, files, result1, result2); });
}

int32_t AM_PlugIn::RenameFiles(void* archive, void* renames)
{
    return Invoke<AMP_RenameFilesProc>(RenameFilesEntry, FaultFile{},
                                       [&](AMP_RenameFilesProc e) { return e(archive, renames); });
}

int32_t AM_PlugIn::GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer)
{
    return Invoke<AMP_GetDefaultAddParamsProc>(GetDefaultAddParamsEntry, FaultFile{},
                                               [&](AMP_GetDefaultAddParamsProc e) { return e(formatId, size, buffer); });
}

// Each format is one chunk: flags, id, description, short name, the
// extension list with its ending empty string, the second name, the two
// values and the label with its NUL.
bool AM_PlugIn::WriteInfoChunks(ChunkWriter& out) const
{
    // The format count travels inside this head chunk, so 3 formats give 4 chunks in all and no
    // separate count.
    if (!out.Chunk(&info->info, offsetof(AMP_PlugInInfo, formats)))
        return false;
    for (const AMP_FormatInfo& f : info->formatList)
    {
        ChunkBuilder b;
        infocache::WriteFormatFields(b, f);
        if (!out.Chunk(b.bytes.data(), b.bytes.size()))
            return false;
    }
    return true;
}

bool AM_PlugIn::ReadInfoChunks(ChunkReader& in)
{
    // Everything is built in fresh and published only after the last chunk has been read, so a
    // short or malformed cache entry leaves the current record as it was.
    int count = 0;
    std::unique_ptr<AMP_PlugInInfoHost> fresh;
    if (!infocache::ReadInfoHead(in, fresh, offsetof(AMP_PlugInInfo, formats),
                                 [](const AMP_PlugInInfo& i) { return i.formatCount; }, count))
        return false;
    fresh->formatList.assign(count, AMP_FormatInfo{});
    fresh->strings.reserve(2 * count);
    for (AMP_FormatInfo& f : fresh->formatList)
    {
        const uint8_t* bytes = nullptr;
        std::size_t size = 0;
        if (!in.Next(bytes, size))
            return false;
        // The reader is confined to this one chunk, so a damaged format cannot take bytes from the
        // next.
        FieldReader r(bytes, size);
        if (!infocache::ReadFormatFields(r, f, fresh->strings))
            return false;
    }
    fresh->info.formats = fresh->formatList.data();
    info.Publish(std::move(fresh));
    return true;
}

std::string AM_PlugIn::InfoName() const
{
    // The name may fill its array with no NUL at the end, so the length is bounded by the array
    // size.
    return info ? std::string(info->info.name, strnlen(info->info.name, sizeof info->info.name)) : std::string();
}

// The parameter hides the static table of entry names. The answer is true even without a record;
// the list is then empty.
bool AM_PlugIn::FormatShortNames(std::vector<std::string>& names) const
{
    names.clear();
    if (info)
        for (const auto& f : info->formatList)
            names.emplace_back(f.shortName, strnlen(f.shortName, sizeof f.shortName));
    return true;
}
