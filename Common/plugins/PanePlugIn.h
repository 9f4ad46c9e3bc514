// PX_PlugIn: a pane plug-in (entries PXP_...). The pane host makes the pane
// windows and hands each pane a start block with its callbacks.
//
// Unusable, unloadable or faulted: -6; entry not exported: -4.
#pragma once

#include "Common/plugins/InfoRecord.h"
#include "Common/plugins/PlugIn.h"

#include <vector>

#define PXP_UNUSABLE (-6)
#define PXP_MISSING (-4)

struct PXP_PlugInInfoHost
{
    PXP_PlugInInfo info;                          // panes points into paneList
    std::vector<std::vector<uint8_t>> paneRecords; // each pane's bytes, as long as its first field says
    std::vector<const PXP_PaneInfo*> paneList;
};

class PX_PlugIn : public PlugIn
{
public:
    enum Entry
    {
        Init, Free, GetPlugInInfoEntry, StartPaneEntry, PreTranslateMessageEntry, ShowPlugInDialogEntry, HelpEntry,
        ErrorHandler, EntryCount
    };
    static const char* const names[EntryCount];

    PX_PlugIn();
    ~PX_PlugIn() override;

    bool HasRequiredEntries() const override;
    void FreeInfo() override;
    bool HasInfo() const override { return info != nullptr; }
    const PXP_PlugInInfoHost* Info() const { return info.get(); }

    int32_t StartPane(PXP_StartInfo* start);
    int32_t PreTranslateMessage(intptr_t a, intptr_t b);

protected:
    int32_t FetchInfo() override;
    std::string InfoName() const override;
    int InfoIconIndex() const override { return info ? info->info.iconIndex : 0; }
    bool FormatShortNames(std::vector<std::string>&) const override { return false; }
    bool WriteInfoChunks(ChunkWriter& out) const override;
    bool ReadInfoChunks(ChunkReader& in) override;

private:
    void* entryTable[EntryCount];
    InfoRecord<PXP_PlugInInfoHost> info;
};
