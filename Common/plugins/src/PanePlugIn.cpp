/*
 * Adapts the general plug-in code to pane plug-ins: it supplies their entry names and result codes
 * and keeps a private copy of the information record they hand out. Loading goes through the base
 * class, which calls back into HasRequiredEntries and FetchInfo. Both FetchInfo and ReadInfoChunks
 * build a fresh record, point its pane list at its own copies and publish it last. WriteInfoChunks
 * and ReadInfoChunks must agree on the chunk order: the head, then one chunk for each pane.
 */
#include "Common/plugins/PanePlugIn.h"

#include "CacheChunks.h"
#include "InfoCache.h"

#include <cstring>
#include <string>

// PlugIn::Load stores the address of names[i] in entries[i], so the order here must match the
// entry indices of the class.
const char* const PX_PlugIn::names[PX_PlugIn::EntryCount] = {
    "PXP_Init", "PXP_Free", "PXP_GetPlugInInfo", "PXP_StartPane", "PXP_PreTranslateMessage", "PXP_ShowPlugInDialog",
    "PXP_Help", "PXP_ErrorHandler"};

namespace
{
const PlugInKind paneKind = {PX_PlugIn::names,
                             PX_PlugIn::EntryCount,
                             PX_PlugIn::Init,
                             PX_PlugIn::Free,
                             PX_PlugIn::GetPlugInInfoEntry,
                             PX_PlugIn::ShowPlugInDialogEntry,
                             PX_PlugIn::HelpEntry,
                             PX_PlugIn::ErrorHandler,
                             PXP_UNUSABLE,
                             PXP_MISSING,
                             100,
                             false};

// The cached part of the record: everything before the pane array.
constexpr std::size_t kInfoBytes = offsetof(PXP_PlugInInfo, paneCount) + sizeof(int32_t);
// A pane record must at least hold its size field; the chunk encoding caps it.
constexpr uint32_t kMaxPaneBytes = 0xFFFF;
} // namespace

PX_PlugIn::PX_PlugIn() : PlugIn(paneKind, entryTable) {}

// Unload needs the entry table and the overrides of this class, which are gone once the base
// destructor runs.
PX_PlugIn::~PX_PlugIn()
{
    Unload();
    FreeInfo();
}

// Init is required because Load calls it without a null check; the entries left out here may be
// absent.
bool PX_PlugIn::HasRequiredEntries() const
{
    const auto e = entryTable;
    return e[Init] && e[GetPlugInInfoEntry] && e[StartPaneEntry];
}

void PX_PlugIn::FreeInfo()
{
    info.Reset();
}

int32_t PX_PlugIn::FetchInfo()
{
    auto entry = reinterpret_cast<PXP_GetPlugInInfoProc>(entryTable[GetPlugInInfoEntry]);
    const PXP_PlugInInfo* theirs = nullptr;
    int32_t result = 0;
    if (!CallDuringLoad([&] { return entry(&theirs); }, result))
        return PXP_UNUSABLE;
    if (result != 0)
        return result;
    if (!theirs)
        return -1;
    auto fresh = std::make_unique<PXP_PlugInInfoHost>();
    std::memset(&fresh->info, 0, sizeof fresh->info);
    fresh->info.size = 64;
    std::memcpy(&fresh->info, theirs, sizeof fresh->info);
    int count = theirs->paneCount > 0 ? theirs->paneCount : 0;
    fresh->paneRecords.reserve(count);
    for (int i = 0; i < count && theirs->panes; ++i)
    {
        const PXP_PaneInfo* pane = theirs->panes[i];
        // A pane whose size field cannot even hold itself is copied as that
        // field alone.
        uint32_t size = pane ? pane->size : 0;
        if (size < sizeof(uint32_t))
            size = sizeof(uint32_t);
        if (size > kMaxPaneBytes)
            size = kMaxPaneBytes;
        // A null pane still gets a record of four zero bytes, so later panes keep the index the
        // plug-in gave them.
        std::vector<uint8_t> bytes(size, 0);
        if (pane)
            std::memcpy(bytes.data(), pane, pane->size < sizeof(uint32_t) ? sizeof(uint32_t) : size);
        fresh->paneRecords.push_back(std::move(bytes));
    }
    // With a count of 3 but a null pane array the loop copies nothing, and the count becomes 0 to
    // match.
    fresh->info.paneCount = static_cast<int32_t>(fresh->paneRecords.size());
    for (const auto& r : fresh->paneRecords)
        fresh->paneList.push_back(reinterpret_cast<const PXP_PaneInfo*>(r.data()));
    // Taken after the last push_back, since growth of paneList would move its array.
    fresh->info.panes = fresh->paneList.data();
    info.Publish(std::move(fresh));
    return 0;
}

int32_t PX_PlugIn::StartPane(PXP_StartInfo* start)
{
    return Invoke<PXP_StartPaneProc>(StartPaneEntry, FaultFile{}, [&](PXP_StartPaneProc e) { return e(start); });
}

int32_t PX_PlugIn::PreTranslateMessage(intptr_t a, intptr_t b)
{
    return Invoke<PXP_PreTranslateMessageProc>(PreTranslateMessageEntry, FaultFile{},
                                               [&](PXP_PreTranslateMessageProc e) { return e(a, b); });
}

bool PX_PlugIn::WriteInfoChunks(ChunkWriter& out) const
{
    // The cut leaves out the panes pointer, an address that means nothing to a later run;
    // ReadInfoChunks rebuilds it.
    if (!out.Chunk(&info->info, kInfoBytes))
        return false;
    for (const auto& r : info->paneRecords)
        if (!out.Chunk(r.data(), r.size()))
            return false;
    return true;
}

bool PX_PlugIn::ReadInfoChunks(ChunkReader& in)
{
    int count = 0;
    std::unique_ptr<PXP_PlugInInfoHost> fresh;
    if (!infocache::ReadInfoHead(in, fresh, kInfoBytes, [](const PXP_PlugInInfo& i) { return i.paneCount; },
                                 count))
        return false;
    fresh->paneRecords.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        // The record's size is its chunk's length.
        long size = in.PeekSize();
        if (size < static_cast<long>(sizeof(uint32_t)))
            return false;
        std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
        if (!in.Fixed(bytes.data(), bytes.size()))
            return false;
        fresh->paneRecords.push_back(std::move(bytes));
    }
    for (const auto& r : fresh->paneRecords)
        fresh->paneList.push_back(reinterpret_cast<const PXP_PaneInfo*>(r.data()));
    fresh->info.panes = fresh->paneList.data();
    info.Publish(std::move(fresh));
    return true;
}

std::string PX_PlugIn::InfoName() const
{
    // The name may fill its array without a terminator, so the length is bounded by the array.
    return info ? std::string(info->info.name, strnlen(info->info.name, sizeof info->info.name)) : std::string();
}
