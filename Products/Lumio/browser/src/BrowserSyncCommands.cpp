/*
 * Turns menu commands for stored folder syncs and card definitions into running syncs. OnCmdMsg
 * claims two command ranges and passes other IDs to the next target. A claimed command reads the
 * catalog's sync-device records afresh and counts through them to find the one its ID stands for.
 * A folder set is then written out as an ini file and the sync tool is started with the set's
 * name, while a card is looked up among the mounted removable drives by volume serial and handed
 * to the frame as a device request.
 */
#include "Products/Lumio/browser/BrowserSyncCommands.h"
#include "CommandAnswer.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Common/foundation/FeatureFlags.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Profile.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/BrowserSiblingPrograms.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace syncsets
{
namespace
{
constexpr const char16_t* kSection = u"Settings";

// Any nonzero value becomes "1", so a flag stored as 5 or -1 still reads as plain true in the
// file.
std::u16string Truth(int32_t value) { return value ? u"1" : u"0"; }

// Stops at the first null or at the capacity, so a field filled to its last character without a
// terminator is not read past its end.
std::u16string TextOf(const char16_t* field, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && field[n])
        ++n;
    return std::u16string(field, n);
}

CCatalogAccess* AccessOf(CBrowserFrame& frame)
{
    auto* catalog = dynamic_cast<CCatalogDataManager*>(frame.GetDatabase());
    return catalog ? catalog->GetCatalogAccess() : nullptr;
}
} // namespace

std::u16string SyncSetFilePath(const std::u16string& setName)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The "/.local/share" suffix belongs to the HOME branch alone. With XDG_DATA_HOME unset or
    // empty and HOME=/home/u, the base is /home/u/.local/share; a set XDG_DATA_HOME is taken as it
    // stands.
    const std::string base = data && *data ? std::string(data) : std::string(home ? home : "") + "/.local/share";
    return win32::Utf8ToUtf16(base + "/Vor Systems/Sync/") + setName + u".ini";
}

bool WriteSyncSetFile(const SyncSetSettings& s, const std::u16string& setName)
{
    const std::u16string file = SyncSetFilePath(setName);
    std::error_code ignored;
    // The profile call below creates a missing file but not a missing folder, so the folder has to
    // exist first. An error here is dropped.
    std::filesystem::create_directories(std::filesystem::path(win32::Utf16ToUtf8(file)).parent_path(), ignored);
    const std::pair<const char16_t*, std::u16string> keys[] = {
        {u"ConflictResult", win32::Format(u"%d", s.ConflictResult)},
        {u"srcpath", TextOf(s.srcpath, 260)},
        {u"dstpath", TextOf(s.dstpath, 260)},
        {u"LogFilePath", TextOf(s.LogFilePath, 260)},
        {u"StopOnErrors", Truth(s.StopOnErrors)},
        {u"AutoReplaceOldFiles", Truth(s.AutoReplaceOldFiles)},
        {u"LogFileDetails", Truth(s.LogFileDetails)},
        {u"ShowCompletionDiag", Truth(s.ShowCompletionDiag)},
        {u"DestDriveSignature", win32::Format(u"%d", static_cast<int32_t>(s.DestDriveSignature))},
        {u"syncname", setName},
    };
    BOOL written = FALSE;
    for (const auto& [key, value] : keys)
        written = WritePrivateProfileStringW(kSection, key, value.c_str(), file.c_str());
    return written != FALSE;
}

// Returns the volume serial of the drive holding the destination, with 0 standing for no usable
// serial: an empty path, a network path in either slash style, a remote drive, or a volume that
// can't be queried.
uint32_t DestinationSerial(const std::u16string& destination)
{
    if (destination.empty() || destination.rfind(u"\\\\", 0) == 0 || destination.rfind(u"//", 0) == 0)
        return 0;
    WCHAR root[MAX_PATH] = {};
    if (!GetVolumePathNameW(destination.c_str(), root, MAX_PATH) || GetDriveTypeW(root) == DRIVE_REMOTE)
        return 0;
    DWORD serial = 0;
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return 0;
    return serial;
}

// Fills the record from the settings, and changes the settings too: the drive serial has to be in
// the struct before its bytes go into the record, since RunSyncSet later copies those bytes back
// and writes the serial to the ini file. The rules are a raw image of SyncSetSettings, so a change
// to its layout changes the meaning of records already stored.
void MakeSyncSetRecord(SyncSetSettings& settings, const std::u16string& setName, CDBSyncDeviceRec& record)
{
    settings.DestDriveSignature = DestinationSerial(TextOf(settings.dstpath, 260));
    record.NAME = CString(setName.c_str());
    record.DEV_IDENT = CString(win32::Format(u"%d", static_cast<int32_t>(settings.DestDriveSignature)).c_str());
    record.IS_PUSH = kFlagSet;
    record.IS_PULL = kFlagUnset;
    record.SetSyncRules(reinterpret_cast<const BYTE*>(&settings), sizeof settings);
}

bool IsFolderSet(const CDBSyncDeviceRec& record)
{
    return record.IS_PUSH == kFlagSet && record.IS_PULL == kFlagUnset && record.GetSyncRulesSize() > 0;
}

// IS_PUSH tells the two kinds apart: a folder set has it set and a card has it unset, so no record
// can count as both.
bool IsCardDefinition(const CDBSyncDeviceRec& record)
{
    return record.IS_PUSH == kFlagUnset && record.IS_PULL == kFlagUnset && record.GetSyncRulesSize() == kCardRulesSize;
}

// Finds the record by counting those of the command's own kind, starting at the first ID of its
// range. For records set A, card B, set C, the command kFirstSetCommand + 1 gives C: A uses up the
// first ID and B is passed over. An ID outside both ranges, or beyond the last match, gives null.
const CDBSyncDeviceRec* RecordOfCommand(const std::vector<const CDBSyncDeviceRec*>& records, UINT id)
{
    const bool card = id >= kFirstCardCommand && id <= kLastCardCommand;
    if (!card && (id < kFirstSetCommand || id > kLastSetCommand))
        return nullptr;
    UINT next = card ? kFirstCardCommand : kFirstSetCommand;
    // The increment comes last in the condition, so null records and records of the other kind
    // don't use up an ID. Moving it forward would shift the numbering.
    for (const CDBSyncDeviceRec* record : records)
        if (record && (card ? IsCardDefinition(*record) : IsFolderSet(*record)) && next++ == id)
            return record;
    return nullptr;
}

std::u16string FindRemovableDriveBySerial(uint32_t serial)
{
    std::vector<WCHAR> roots(4096);
    const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(roots.size()), roots.data());
    // A length at or above the buffer size means the list did not fit and the buffer can't be
    // used.
    if (length == 0 || length >= roots.size())
        return {};
    // The roots lie one after another, each null-terminated, and an empty string ends the list.
    // Each step skips the text and its terminator.
    for (const WCHAR* root = roots.data(); *root; root += std::char_traits<char16_t>::length(root) + 1)
    {
        DWORD found = 0;
        if (GetDriveTypeW(root) == DRIVE_REMOVABLE &&
            GetVolumeInformationW(root, nullptr, 0, &found, nullptr, nullptr, nullptr, 0) && found == serial)
            return root;
    }
    return {};
}
} // namespace syncsets

// The frame is dereferenced at once and must not be null; the next target may be.
CBrowserSyncCommands::CBrowserSyncCommands(const BrowserSyncCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

BOOL CBrowserSyncCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    using namespace syncsets;
    const bool set = id >= kFirstSetCommand && id <= kLastSetCommand;
    const bool card = id >= kFirstCardCommand && id <= kLastCardCommand;
    if (!set && !card)
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    // Enabled whatever the feature says; run only while it is on.
    return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, [&] {
        // Checked inside the answer, so with the feature off the command still counts as handled
        // and does not travel on to the next target.
        if (!IsFeatureAvailable(kSyncFeature))
            return;
        if (set)
            RunSyncSet(id);
        else
            RunCardSync(id);
    });
}

namespace
{
// The catalog's sync-device records, in its order.
bool ReadSyncDevices(CBrowserFrame& frame, CollectionClass<CDBSyncDeviceRec>& list,
                     std::vector<const CDBSyncDeviceRec*>& records)
{
    auto* catalog = dynamic_cast<CCatalogDataManager*>(frame.GetDatabase());
    CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
    if (!access || !access->GetSyncDeviceList(&list))
        return false;
    for (const CDBSyncDeviceRec* record : list.Items())
        records.push_back(record);
    return true;
}
} // namespace

// Returns -1 when no record stands for the command, otherwise what starting the tool returned. The
// record pointer comes from the list, so the list has to stay in scope until the last use of the
// record.
int CBrowserSyncCommands::RunSyncSet(UINT id)
{
    CollectionClass<CDBSyncDeviceRec> list;
    std::vector<const CDBSyncDeviceRec*> records;
    const CDBSyncDeviceRec* record =
        ReadSyncDevices(frame, list, records) ? syncsets::RecordOfCommand(records, id) : nullptr;
    if (!record)
        return -1;
    SyncSetSettings settings;
    // The stored block may differ in length from the struct, so the copy takes the smaller size
    // and overruns neither.
    std::memcpy(&settings, record->GetSyncRules(), std::min<size_t>(sizeof settings, record->GetSyncRulesSize()));
    const std::u16string name = record->NAME.GetString();
    // The tool is given just the set's name, so the file has to be written before it starts.
    syncsets::WriteSyncSetFile(settings, name);
    return siblings::StartSyncTool(name);
}

// Returns -1 when no record stands for the command, 0 when no matching drive is mounted and the
// user has been told, and 1 once the request was sent.
int CBrowserSyncCommands::RunCardSync(UINT id)
{
    CollectionClass<CDBSyncDeviceRec> list;
    std::vector<const CDBSyncDeviceRec*> records;
    const CDBSyncDeviceRec* record =
        ReadSyncDevices(frame, list, records) ? syncsets::RecordOfCommand(records, id) : nullptr;
    if (!record)
        return -1;
    // The serial is stored as signed decimal text. A serial of 4294967294 is kept as "-2", read
    // back as -2, and the cast to 32 unsigned bits restores 4294967294.
    const auto serial = static_cast<uint32_t>(std::atoll(win32::Utf16ToUtf8(record->DEV_IDENT.GetString()).c_str()));
    const std::u16string root = syncsets::FindRemovableDriveBySerial(serial);
    if (root.empty())
    {
        ::MessageBoxW(frame.GetSafeHwnd(), LoadAppString(syncsets::kTextNoCard).GetString(), u"", MB_OK);
        return 0;
    }
    auto* request = new DeviceRequest{DeviceRequestKind::Drive, root};
    ::SendMessageW(frame.GetSafeHwnd(), WM_LUMIO_DEVICEREQUEST, 0, reinterpret_cast<LPARAM>(request));
    return 1;
}
