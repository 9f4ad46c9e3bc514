// AM_PlugIn: an archive plug-in (entries AMP_...). The archive folder lists,
// extracts and writes archives through it; the manager finds the plug-in for
// a file by its extension.
//
// Unusable, unloadable or faulted: -12; entry not exported: -7. A -7 from
// FileDecodeStart therefore means either a missing entry or the plug-in's own
// refusal; callers extract the entry in one call with FileDecode then.
#pragma once

#include "Common/plugins/InfoRecord.h"
#include "Common/plugins/PlugIn.h"

#include <vector>

#define AMP_UNUSABLE (-12)
#define AMP_MISSING (-7)

// The host's copy of the information record: the formats with fresh copies
// of their extension lists and labels.
struct AMP_PlugInInfoHost
{
    AMP_PlugInInfo info;                     // formats points into formatList
    std::vector<AMP_FormatInfo> formatList;  // extensions and label point into strings
    std::vector<std::vector<char>> strings;
};

class AM_PlugIn : public PlugIn
{
public:
    enum Entry
    {
        Init, Free, GetPlugInInfoEntry, GetErrorEntry, ShowPlugInDialogEntry, OpenArchiveEntry, CloseArchiveEntry,
        GetArchiveInfoEntry, FileDecodeEntry, FileDecodeStartEntry, FileDecodeStepEntry, FileDecodeStopEntry,
        CreateArchiveEntry, DeleteFilesEntry, AddFilesEntry, RenameFilesEntry, GetDefaultAddParamsEntry,
        ShowAddParamsDialog, HelpEntry, ErrorHandler, EntryCount
    };
    static const char* const names[EntryCount];

    AM_PlugIn();
    ~AM_PlugIn() override;

    bool HasRequiredEntries() const override;
    void FreeInfo() override;
    bool HasInfo() const override { return info != nullptr; }
    const AMP_PlugInInfoHost* Info() const { return info.get(); }

    int32_t GetError(int32_t code, char* buffer, int32_t size);
    int32_t OpenArchive(const AMP_OpenRecord* source, LPX_HANDLE* archive);
    int32_t CloseArchive(LPX_HANDLE archive, void* record);
    int32_t GetArchiveInfo(void* archive, void** info);
    int32_t FileDecode(LPX_HANDLE archive, void* entry, void* output);
    int32_t FileDecodeStart(LPX_HANDLE archive, void* state, void* entry, void* progress);
    int32_t FileDecodeStep(LPX_HANDLE archive, void* state);
    int32_t FileDecodeStop(LPX_HANDLE archive);
    int32_t CreateArchive(void* creation, void** result);
    int32_t DeleteFiles(void* archive, void* entries);
    int32_t AddFiles(void* archive, void* files, void* result1, void* result2);
    int32_t RenameFiles(void* archive, void* renames);
    int32_t GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer);

protected:
    int32_t FetchInfo() override;
    std::string InfoName() const override;
    int InfoIconIndex() const override { return info ? info->info.iconIndex : 0; }
    bool FormatShortNames(std::vector<std::string>& names) const override;
    bool WriteInfoChunks(ChunkWriter& out) const override;
    bool ReadInfoChunks(ChunkReader& in) override;

private:
    void* entryTable[EntryCount];
    InfoRecord<AMP_PlugInInfoHost> info;
};
