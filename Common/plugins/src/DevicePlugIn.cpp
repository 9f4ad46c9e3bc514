/*
 * Wraps the DCP_ entry points of a device plug-in in typed methods and keeps a host-side copy of
 * the plug-in's information record. The base class receives the entry names and indices through
 * deviceKind and shares entryTable with this class. FetchInfo fills the record from the plug-in,
 * or ReadInfoChunks fills it from the cache; both build a fresh record and publish it when it is
 * complete. The device calls pass through Invoke, which selects the entry by its index.
 */
#include "Common/plugins/DevicePlugIn.h"

#include "CacheChunks.h"
#include "InfoCache.h"

#include <cstring>
#include <string>

// The position of a name is its index in entryTable, so this order has to match the enumerators in
// the class. A missing name at the end would compile and leave a null pointer there.
const char* const DC_PlugIn::names[DC_PlugIn::EntryCount] = {
    "DCP_Init", "DCP_Free", "DCP_GetPlugInInfo", "DCP_ShowPlugInDialog", "DCP_GetError", "DCP_Connect",
    "DCP_Disconnect", "DCP_GetDirInfo", "DCP_FreeDirInfo", "DCP_FreeFileInfo", "DCP_GetFileInfo", "DCP_GetFile",
    "DCP_GetFileStart", "DCP_GetFileStep", "DCP_GetFileStop", "DCP_DeleteFile", "DCP_TakePicture",
    "DCP_TakePictureConfig", "DCP_Help", "DCP_ErrorHandler"};

namespace
{
// The initialisers are positional: the base learns from them which indices hold the entries it
// handles itself, and which codes stand for an unusable plug-in and a missing entry.
const PlugInKind deviceKind = {DC_PlugIn::names,
                               DC_PlugIn::EntryCount,
                               DC_PlugIn::Init,
                               DC_PlugIn::Free,
                               DC_PlugIn::GetPlugInInfoEntry,
                               DC_PlugIn::ShowPlugInDialogEntry,
                               DC_PlugIn::HelpEntry,
                               DC_PlugIn::ErrorHandler,
                               DCP_UNUSABLE,
                               DCP_MISSING,
                               100,
                               false};
} // namespace

DC_PlugIn::DC_PlugIn() : PlugIn(deviceKind, entryTable) {}

DC_PlugIn::~DC_PlugIn()
{
    // Unloading happens here because, once the base destructor runs, virtual calls no longer reach
    // the overrides of this class.
    Unload();
    FreeInfo();
}

bool DC_PlugIn::HasRequiredEntries() const
{
    const auto e = entryTable;
    // Entries left out of this test, such as DeleteFileEntry and GetErrorEntry, are optional.
    // FetchInfo calls GetPlugInInfoEntry without a null test, so that one must stay in the list.
    return e[Init] && e[GetPlugInInfoEntry] && e[ConnectEntry] && e[DisconnectEntry] && e[GetDirInfoEntry] &&
           e[FreeDirInfoEntry] && e[FreeFileInfoEntry] && e[GetFileInfoEntry] && e[GetFileEntry];
}

void DC_PlugIn::FreeInfo()
{
    info.Reset();
}

// Copies the plug-in's record into host memory. A failure returns before Publish, so whatever was
// in info stays as it was.
int32_t DC_PlugIn::FetchInfo()
{
    auto entry = reinterpret_cast<DCP_GetPlugInInfoProc>(entryTable[GetPlugInInfoEntry]);
    const DCP_PlugInInfo* theirs = nullptr;
    int32_t result = 0;
    if (!CallDuringLoad([&] { return entry(&theirs); }, result))
        return DCP_UNUSABLE;
    if (result != 0)
        return result;
    // A plug-in may report success and still deliver no record; that counts as a failure.
    if (!theirs)
        return -1;
    auto fresh = std::make_unique<DCP_PlugInInfoHost>();
    std::memcpy(&fresh->info, theirs, sizeof fresh->info);
    int count = theirs->deviceCount > 0 ? theirs->deviceCount : 0;
    // The list gets its full length even when the plug-in gives no table: deviceCount 3 with null
    // devices yields three zeroed records, so the count and the list agree. A negative count
    // yields an empty list.
    fresh->deviceList.assign(count, DCP_DeviceInfo{});
    if (theirs->devices && count)
        std::memcpy(fresh->deviceList.data(), theirs->devices, count * sizeof(DCP_DeviceInfo));
    // The memcpy brought over the plug-in's own table pointer; it must point to the host's list
    // before others can see the record.
    fresh->info.devices = fresh->deviceList.data();
    info.Publish(std::move(fresh));
    return 0;
}

int32_t DC_PlugIn::ShowPlugInDialog(HWND parent)
{
    // The table holds untyped pointers, so the compiler cannot check that the Proc type belongs to
    // the index. The two must be changed together, here and in the calls below.
    return Invoke<DCP_ShowPlugInDialogProc>(ShowPlugInDialogEntry, FaultFile{},
                                            [&](DCP_ShowPlugInDialogProc e) { return e(parent, -1); });
}

int32_t DC_PlugIn::GetError(int32_t code, char* buffer, int32_t size)
{
    return Invoke<PI_GetErrorProc>(GetErrorEntry, FaultFile{}, [&](PI_GetErrorProc e) { return e(code, buffer, size); });
}

int32_t DC_PlugIn::Connect(LPX_HANDLE* connection)
{
    // The plug-in gets the address of a local, valid only during the call.
    const int32_t parameters = 0;
    return Invoke<DCP_ConnectProc>(ConnectEntry, FaultFile{},
                                   [&](DCP_ConnectProc e) { return e(&parameters, connection); });
}

int32_t DC_PlugIn::Disconnect(LPX_HANDLE connection)
{
    return Invoke<DCP_DisconnectProc>(DisconnectEntry, FaultFile{}, [&](DCP_DisconnectProc e) { return e(connection); });
}

int32_t DC_PlugIn::GetDirInfo(LPX_HANDLE connection, void** dirInfo)
{
    const int32_t request[2] = {1, 0};
    return Invoke<DCP_GetDirInfoProc>(GetDirInfoEntry, FaultFile{},
                                      [&](DCP_GetDirInfoProc e) { return e(connection, request, dirInfo); });
}

int32_t DC_PlugIn::FreeDirInfo(void* dirInfo)
{
    return Invoke<DCP_FreeDirInfoProc>(FreeDirInfoEntry, FaultFile{}, [&](DCP_FreeDirInfoProc e) { return e(dirInfo); });
}

int32_t DC_PlugIn::FreeFileInfo(void* fileInfo)
{
    return Invoke<DCP_FreeFileInfoProc>(FreeFileInfoEntry, FaultFile{},
                                        [&](DCP_FreeFileInfoProc e) { return e(fileInfo); });
}

int32_t DC_PlugIn::GetFileInfo(LPX_HANDLE connection, int32_t file, void** fileInfo)
{
    return Invoke<DCP_GetFileInfoProc>(GetFileInfoEntry, FaultFile{},
                                       [&](DCP_GetFileInfoProc e) { return e(connection, file, 1, fileInfo); });
}

int32_t DC_PlugIn::GetFile(LPX_HANDLE connection, int32_t file, void* transfer)
{
    return Invoke<DCP_GetFileProc>(GetFileEntry, FaultFile{},
                                   [&](DCP_GetFileProc e) { return e(connection, file, transfer); });
}

int32_t DC_PlugIn::DeleteFile(LPX_HANDLE connection, int32_t file)
{
    return Invoke<DCP_DeleteFileProc>(DeleteFileEntry, FaultFile{},
                                      [&](DCP_DeleteFileProc e) { return e(connection, file); });
}

// Needs a published record, since info is used untested. The head stops before the devices
// pointer, an address that would mean nothing when read back later; the records follow as chunks
// of their own.
bool DC_PlugIn::WriteInfoChunks(ChunkWriter& out) const
{
    if (!out.Chunk(&info->info, offsetof(DCP_PlugInInfo, devices)))
        return false;
    return infocache::WritePlainRecords(out, info->deviceList);
}

// Reads in the order WriteInfoChunks writes. A short head, a count above 0xFFFF or a missing
// record drops the fresh copy and leaves info unchanged.
bool DC_PlugIn::ReadInfoChunks(ChunkReader& in)
{
    int count = 0;
    std::unique_ptr<DCP_PlugInInfoHost> fresh;
    if (!infocache::ReadInfoHead(in, fresh, offsetof(DCP_PlugInInfo, devices),
                                 [](const DCP_PlugInInfo& i) { return i.deviceCount; }, count) ||
        !infocache::ReadPlainRecords(in, fresh->deviceList, count))
        return false;
    fresh->info.devices = fresh->deviceList.data();
    info.Publish(std::move(fresh));
    return true;
}

std::string DC_PlugIn::InfoName() const
{
    // The length is bounded by the field because a name that fills it has no NUL.
    return info ? std::string(info->info.name, strnlen(info->info.name, sizeof info->info.name)) : std::string();
}
