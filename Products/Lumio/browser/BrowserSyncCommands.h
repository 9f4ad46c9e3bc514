// Folder synchronisation from the browser: a sync set copies a source
// folder to a destination with the outside sync tool. Each set is kept
// twice: as a settings file the tool reads ("<set>.ini", section "Settings",
// in "Vor Systems/Sync/" under the data folder, $XDG_DATA_HOME) and as a
// sync-device record of the catalog whose rules are the 1584 bytes of its
// SyncSetSettings. The catalog's folder sets with settings are the commands
// 25000 on, its memory-card definitions (rules of 1676 bytes) 26000 on, in
// the catalog's order; records without rules get no command. Running a set
// writes its file again from the record and starts the tool on it; a
// memory-card sync looks for the removable drive of the card's serial and
// imports from it (the browser's device request, 0x8007).
//
// The frame owns one among its frame commands; `next` gets every other
// command. User-interface thread only.
#pragma once

#include "Platform/mfc/CmdTarget.h"
#include "Platform/win32/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBrowserFrame;
struct CDBSyncDeviceRec;

// One folder sync set, as the catalog keeps it (little-endian, back to back).
struct SyncSetSettings
{
    int32_t ConflictResult = 0;
    char16_t srcpath[260] = {};
    char16_t dstpath[260] = {};
    char16_t LogFilePath[260] = {};
    int32_t StopOnErrors = 0;
    int32_t AutoReplaceOldFiles = 0;
    int32_t LogFileDetails = 0;
    int32_t ShowCompletionDiag = 0;
    uint32_t DestDriveSignature = 0; // the destination volume's serial, 0 on a network share
};
static_assert(sizeof(SyncSetSettings) == 1584, "SyncSetSettings is 1584 bytes");
static_assert(offsetof(SyncSetSettings, srcpath) == 4, "SyncSetSettings.srcpath");
static_assert(offsetof(SyncSetSettings, dstpath) == 524, "SyncSetSettings.dstpath");
static_assert(offsetof(SyncSetSettings, LogFilePath) == 1044, "SyncSetSettings.LogFilePath");
static_assert(offsetof(SyncSetSettings, StopOnErrors) == 1564, "SyncSetSettings.StopOnErrors");
static_assert(offsetof(SyncSetSettings, ShowCompletionDiag) == 1576, "SyncSetSettings.ShowCompletionDiag");
static_assert(offsetof(SyncSetSettings, DestDriveSignature) == 1580, "SyncSetSettings.DestDriveSignature");

namespace syncsets
{
inline constexpr UINT kFirstSetCommand = 25000;
inline constexpr UINT kLastSetCommand = 25999;
inline constexpr UINT kFirstCardCommand = 26000;
inline constexpr UINT kLastCardCommand = 26999;
// A memory-card definition's rules (the acquire settings).
inline constexpr DWORD kCardRulesSize = 1676;
// Push and pull flags of the records: 1 set, 255 unset.
inline constexpr int kFlagSet = 1;
inline constexpr int kFlagUnset = 255;
// No removable drive of the card's serial.
inline constexpr UINT kTextNoCard = 15;
inline constexpr int kSyncFeature = 6;

// The settings file of a set.
std::u16string SyncSetFilePath(const std::u16string& setName);
// Writes the set's file, key by key in their order (the folder made when
// missing); the last write's result.
bool WriteSyncSetFile(const SyncSetSettings& settings, const std::u16string& setName);
// The serial of the destination's volume: 0 for a network share ("\\\\" or
// "//" first, or a remote volume) or when it cannot be read.
uint32_t DestinationSerial(const std::u16string& destination);
// The catalog record of a new folder set (its serial filled in first).
void MakeSyncSetRecord(SyncSetSettings& settings, const std::u16string& setName, CDBSyncDeviceRec& record);
// Whether a record is a folder set with settings, or a memory-card definition.
bool IsFolderSet(const CDBSyncDeviceRec& record);
bool IsCardDefinition(const CDBSyncDeviceRec& record);
// The record a command stands for among the catalog's, in their order
// (null when none): 25000 + n the n-th folder set with settings, 26000 + n
// the n-th memory-card definition.
const CDBSyncDeviceRec* RecordOfCommand(const std::vector<const CDBSyncDeviceRec*>& records, UINT id);
// The root of the removable drive with that serial, empty when none.
std::u16string FindRemovableDriveBySerial(uint32_t serial);
} // namespace syncsets

struct BrowserSyncCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserSyncCommands : public CCmdTarget
{
public:
    explicit CBrowserSyncCommands(const BrowserSyncCommandsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // Runs the set of that command: the starter's answer, -1 when no record.
    int RunSyncSet(UINT id);
    // The memory-card sync of that command: 1 when its drive was handed to
    // the import, 0 when none has the card's serial (message 15), -1 when no record.
    int RunCardSync(UINT id);

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
