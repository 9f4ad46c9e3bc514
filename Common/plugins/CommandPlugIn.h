// CX_PlugIn: a command plug-in (entries CXP_...). The command host lists its
// commands in the browser's menus and runs them on the selected files.
//
// Unusable, unloadable or faulted: -11; entry not exported: -4.
#pragma once

#include "Common/plugins/InfoRecord.h"
#include "Common/plugins/PlugIn.h"

#include <vector>

#define CXP_UNUSABLE (-11)
#define CXP_MISSING (-4)

struct CXP_PlugInInfoHost
{
    CXP_PlugInInfo info;                    // commands points into commandList
    std::vector<CXP_CommandInfo> commandList; // 276 bytes each; a short record's last 40 are zero
};

class CX_PlugIn : public PlugIn
{
public:
    enum Entry
    {
        Init, Free, GetPlugInInfoEntry, ShowPlugInDialogEntry, InvokeCommandEntry, HelpEntry, ErrorHandler,
        EntryCount
    };
    static const char* const names[EntryCount];

    CX_PlugIn();
    ~CX_PlugIn() override;

    bool HasRequiredEntries() const override;
    void FreeInfo() override;
    bool HasInfo() const override { return info != nullptr; }
    const CXP_PlugInInfoHost* Info() const { return info.get(); }

    int32_t InvokeCommand(CXP_InvokeInfo* invocation, int32_t* result);

protected:
    int32_t FetchInfo() override;
    std::string InfoName() const override;
    int InfoIconIndex() const override { return info ? info->info.iconIndex : 0; }
    bool FormatShortNames(std::vector<std::string>&) const override { return false; }
    bool WriteInfoChunks(ChunkWriter& out) const override;
    bool ReadInfoChunks(ChunkReader& in) override;

private:
    void* entryTable[EntryCount];
    InfoRecord<CXP_PlugInInfoHost> info;
};
