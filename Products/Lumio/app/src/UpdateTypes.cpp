/*
 * Message objects that carry a change between browsers. A constructor stores the sender and
 * payload and sets kind, the number IsCrossModeKind tests. Clone runs the same constructor on the
 * stored fields, so a copy gets its kind that way and names the same sender.
 */
#include "Products/Lumio/app/UpdateTypes.h"

#include <algorithm>

// Holds just the four kinds set by the constructors below; a new cross-mode type needs its kind
// added here too.
bool IsCrossModeKind(int kind)
{
    return kind == kUpdateOptions || kind == kUpdateFileListSync || kind == kUpdateCalendarDescriptionSync ||
           kind == kUpdateFolderTreeExpansionSync;
}

OptionsUpdatedUT::OptionsUpdatedUT(DWORD flags, COptions* store, IBrowser* from)
    : changeFlags(flags), options(store), sender(from)
{
    kind = kUpdateOptions;
}

std::unique_ptr<CrossModeUpdate> OptionsUpdatedUT::Clone() const
{
    return std::make_unique<OptionsUpdatedUT>(changeFlags, options, sender);
}

FileListSyncUT::FileListSyncUT(IBrowser* from, int bits) : sender(from), what(bits) { kind = kUpdateFileListSync; }

std::unique_ptr<CrossModeUpdate> FileListSyncUT::Clone() const { return std::make_unique<FileListSyncUT>(sender, what); }

CalendarDescriptionSyncUT::CalendarDescriptionSyncUT(IBrowser* from, const BYTE* date16, const CString& text)
    : sender(from), description(text)
{
    kind = kUpdateCalendarDescriptionSync;
    // A null date16 skips the copy; otherwise the caller must supply at least date.size() bytes.
    if (date16)
        std::copy(date16, date16 + date.size(), date.begin());
}

std::unique_ptr<CrossModeUpdate> CalendarDescriptionSyncUT::Clone() const
{
    return std::make_unique<CalendarDescriptionSyncUT>(sender, date.data(), description);
}

FolderTreeExpansionSyncUT::FolderTreeExpansionSyncUT(IBrowser* from, const DirEntryRefCountPtr& entry, int open)
    : sender(from), folder(entry), expanded(open)
{
    kind = kUpdateFolderTreeExpansionSync;
}

std::unique_ptr<CrossModeUpdate> FolderTreeExpansionSyncUT::Clone() const
{
    return std::make_unique<FolderTreeExpansionSyncUT>(sender, folder, expanded);
}
