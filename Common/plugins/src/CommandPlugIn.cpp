/*
 * Calls a command plug-in through its entry table and keeps a host copy of the commands it offers.
 * FetchInfo copies the plug-in's records, which may have two widths, into a list of equal
 * full-width ones; ReadInfoChunks fills the same list from the cache. Both publish the result in
 * info, which WriteInfoChunks and InfoName read. InvokeCommand runs a command through Invoke.
 */
#include "Common/plugins/CommandPlugIn.h"

#include "CacheChunks.h"
#include "InfoCache.h"

#include <cstring>
#include <string>

// Index for index the same order as the entry enumeration, which also indexes entryTable.
const char* const CX_PlugIn::names[CX_PlugIn::EntryCount] = {"CXP_Init",          "CXP_Free",
                                                             "CXP_GetPlugInInfo", "CXP_ShowPlugInDialog",
                                                             "CXP_InvokeCommand", "CXP_Help",
                                                             "CXP_ErrorHandler"};

namespace
{
const PlugInKind commandKind = {CX_PlugIn::names,
                                CX_PlugIn::EntryCount,
                                CX_PlugIn::Init,
                                CX_PlugIn::Free,
                                CX_PlugIn::GetPlugInInfoEntry,
                                CX_PlugIn::ShowPlugInDialogEntry,
                                CX_PlugIn::HelpEntry,
                                CX_PlugIn::ErrorHandler,
                                CXP_UNUSABLE,
                                CXP_MISSING,
                                100,
                                false};
} // namespace

CX_PlugIn::CX_PlugIn() : PlugIn(commandKind, entryTable) {}

CX_PlugIn::~CX_PlugIn()
{
    // Has to happen while entryTable and info still exist, which is before the base destructor
    // runs.
    Unload();
    FreeInfo();
}

bool CX_PlugIn::HasRequiredEntries() const
{
    // The dialog, help, error handler and even CXP_Free may be absent.
    const auto e = entryTable;
    return e[Init] && e[GetPlugInInfoEntry] && e[InvokeCommandEntry];
}

void CX_PlugIn::FreeInfo()
{
    info.Reset();
}

// A command whose flags lack bit 0 is an older, shorter record: only its
// first 236 bytes are the plug-in's; the rest of the host copy stays zero.
int32_t CX_PlugIn::FetchInfo()
{
    auto entry = reinterpret_cast<CXP_GetPlugInInfoProc>(entryTable[GetPlugInInfoEntry]);
    const CXP_PlugInInfo* theirs = nullptr;
    int32_t result = 0;
    if (!CallDuringLoad([&] { return entry(&theirs); }, result))
        return CXP_UNUSABLE;
    if (result != 0)
        return result;
    if (!theirs)
        return -1;
    auto fresh = std::make_unique<CXP_PlugInInfoHost>();
    std::memcpy(&fresh->info, theirs, sizeof fresh->info);
    // A negative count is taken as an empty list.
    int count = theirs->commandCount > 0 ? theirs->commandCount : 0;
    fresh->commandList.assign(count, CXP_CommandInfo{});
    if (theirs->commands)
    {
        // Records are read one by one at their own width: a short record is
        // followed directly by the next.
        const uint8_t* at = reinterpret_cast<const uint8_t*>(theirs->commands);
        // Indexing the plug-in's array would step by the full width and go astray after the first
        // short record. With short, full, short, the records start at 0, 236 and 236 +
        // sizeof(CXP_CommandInfo).
        for (CXP_CommandInfo& c : fresh->commandList)
        {
            uint32_t commandFlags;
            // The flags come first in both widths, so they can be read before the width is known.
            // memcpy is used because a record after a short one need not be aligned for its type.
            std::memcpy(&commandFlags, at, sizeof commandFlags);
            std::size_t width = (commandFlags & CXP_COMMAND_FULL) ? sizeof(CXP_CommandInfo) : CXP_COMMAND_SHORT_SIZE;
            std::memcpy(&c, at, width);
            at += width;
        }
    }
    // Replaces the plug-in's pointer, so the host walks its own list, where every element has the
    // full width.
    fresh->info.commands = fresh->commandList.data();
    info.Publish(std::move(fresh));
    return 0;
}

int32_t CX_PlugIn::InvokeCommand(CXP_InvokeInfo* invocation, int32_t* result)
{
    return Invoke<CXP_InvokeCommandProc>(InvokeCommandEntry, FaultFile{},
                                         [&](CXP_InvokeCommandProc e) { return e(invocation, result); });
}

bool CX_PlugIn::WriteInfoChunks(ChunkWriter& out) const
{
    if (!out.Chunk(&info->info, offsetof(CXP_PlugInInfo, commands)))
        return false;
    return infocache::WritePlainRecords(out, info->commandList);
}

bool CX_PlugIn::ReadInfoChunks(ChunkReader& in)
{
    int count = 0;
    std::unique_ptr<CXP_PlugInInfoHost> fresh;
    // The order matters: fresh is null until ReadInfoHead has made it, and the short circuit keeps
    // commandList from being touched when that fails. Nothing is published on failure.
    if (!infocache::ReadInfoHead(in, fresh, offsetof(CXP_PlugInInfo, commands),
                                 [](const CXP_PlugInInfo& i) { return i.commandCount; }, count) ||
        !infocache::ReadPlainRecords(in, fresh->commandList, count))
        return false;
    fresh->info.commands = fresh->commandList.data();
    info.Publish(std::move(fresh));
    return true;
}

std::string CX_PlugIn::InfoName() const
{
    // Bounded by the array size, as the name may lack a NUL.
    return info ? std::string(info->info.name, strnlen(info->info.name, sizeof info->info.name)) : std::string();
}
