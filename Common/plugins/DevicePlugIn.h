// DC_PlugIn: a camera-device plug-in (entries DCP_...). The acquire feature
// connects, lists the device's files, fetches thumbnails and files and
// deletes files through it; it serialises the calls on one device itself.
//
// Unusable, unloadable or faulted: -7; entry not exported: -2.
#pragma once

#include "Common/plugins/InfoRecord.h"
#include "Common/plugins/PlugIn.h"

#include <vector>

#define DCP_UNUSABLE (-7)
#define DCP_MISSING (-2)

struct DCP_PlugInInfoHost
{
    DCP_PlugInInfo info;                  // devices points into deviceList
    std::vector<DCP_DeviceInfo> deviceList;
};

class DC_PlugIn : public PlugIn
{
public:
    enum Entry
    {
        Init, Free, GetPlugInInfoEntry, ShowPlugInDialogEntry, GetErrorEntry, ConnectEntry, DisconnectEntry,
        GetDirInfoEntry, FreeDirInfoEntry, FreeFileInfoEntry, GetFileInfoEntry, GetFileEntry, GetFileStart,
        GetFileStep, GetFileStop, DeleteFileEntry, TakePicture, TakePictureConfig, HelpEntry, ErrorHandler,
        EntryCount
    };
    static const char* const names[EntryCount];

    DC_PlugIn();
    ~DC_PlugIn() override;

    bool HasRequiredEntries() const override;
    void FreeInfo() override;
    bool HasInfo() const override { return info != nullptr; }
    const DCP_PlugInInfoHost* Info() const { return info.get(); }

    // The device kind's dialog entry takes a second argument, always -1.
    int32_t ShowPlugInDialog(HWND parent) override;
    int32_t GetError(int32_t code, char* buffer, int32_t size);
    // Connection parameters are a 32-bit 0.
    int32_t Connect(LPX_HANDLE* connection);
    int32_t Disconnect(LPX_HANDLE connection);
    // The request record is (1, 0).
    int32_t GetDirInfo(LPX_HANDLE connection, void** dirInfo);
    int32_t FreeDirInfo(void* dirInfo);
    int32_t FreeFileInfo(void* fileInfo);
    int32_t GetFileInfo(LPX_HANDLE connection, int32_t file, void** fileInfo);
    int32_t GetFile(LPX_HANDLE connection, int32_t file, void* transfer);
    int32_t DeleteFile(LPX_HANDLE connection, int32_t file);

protected:
    int32_t FetchInfo() override;
    std::string InfoName() const override;
    int InfoIconIndex() const override { return info ? info->info.iconIndex : 0; }
    bool FormatShortNames(std::vector<std::string>&) const override { return false; }
    bool WriteInfoChunks(ChunkWriter& out) const override;
    bool ReadInfoChunks(ChunkReader& in) override;

private:
    void* entryTable[EntryCount];
    InfoRecord<DCP_PlugInInfoHost> info;
};
