// The Tools menu's batch tools on the browser's selection: which of the
// selected entries each tool receives (GatherBatchFiles, AddIfEncodable),
// the tool run modally with them (the routine SetBatchToolRunner installs),
// and what it removed, made and changed told to every frame after
// (ApplyBatchResults). The tools themselves belong to the batch programs.
//
// User-interface thread only: the tools run modally on it, with the frame's
// scans stopped and its folder watch suspended meanwhile.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <string>

class CBrowserFrame;
class CDataManager;
class CSelectionProperties;

namespace browser
{
enum BatchToolCommand : UINT
{
    kBatchConvert = 2043,     // TOOLS_CONVERTFILEFORMAT
    kBatchRotateFlip = 2044,  // TOOLS_ROTATEFLIP
    kBatchResize = 2045,      // TOOLS_RESIZEIMAGES
    kBatchExposure = 2046,    // TOOLS_ADJUSTEXPOSURE (feature 40)
    kBatchTimeStamp = 2047,   // TOOLS_CHANGETIMESTAMP
    kBatchRename = 2220,      // TOOLS_BATCHRENAME
    kBatchSetMetadata = 2435, // TOOLS_SETMETADATA (feature 41)
    kBatchProcess = 10576,    // the batch process wizard (feature 38)
    kBatchRawExport = 11060,  // the RAW export dialog (feature 37)
    kBatchIccProfile = 11169, // colour-profile conversion (feature 39)
};
inline constexpr UINT kBatchToolCommands[] = {kBatchConvert, kBatchRotateFlip,  kBatchResize,  kBatchExposure,
                                              kBatchTimeStamp, kBatchRename,    kBatchSetMetadata,
                                              kBatchProcess,   kBatchRawExport, kBatchIccProfile};

// The feature a command needs (-1: none).
int BatchToolFeature(UINT command);

// The entry a tool is handed for a selected one: a link's target where
// there is one, else the entry itself.
DirEntryRefCountPtr BatchToolEntry(const DirEntryRefCountPtr& entry);

// AddIfEncodable's flags: which writers count besides the ordinary encoders.
enum EncodableFlags : int
{
    kEncodableOrdinary = 1,  // neither of the two below
    kEncodableWithDng = 2,   // the DNG encoder plug-in ("IE_NegFile.lpx")
    kEncodableWithRaw = 4,   // the raw decoder plug-in ("ID_Sensor.lpx")
    kEncodableMetadata = 8,  // as 1, for the set-metadata tool
};
// A picture with a usable encoder for its type (or, the type unknown, its
// extension; "TIF" and "TIFF" are one) is appended, a link as its target;
// anything else is left out. 0 only when the entry's file on disk cannot be
// had (the caller stops), else 1.
int AddIfEncodable(const DirEntryRefCountPtr& entry, CDirRefTable& table, int flags);

// The files a command hands its tool, by the command's rule; FALSE (and
// nothing to hand on) when an entry's file on disk cannot be had.
BOOL GatherBatchFiles(UINT command, const CDirRefTable& selected, CDirRefTable& files);

// What a tool is handed, and the three tables it fills.
struct BatchToolRun
{
    UINT command = 0;
    std::u16string registryKey;    // where the tools keep their settings
    std::u16string outputFolder;   // the user's pictures folder, the default output
    std::u16string filterName;     // "EXPOSURE" for the exposure tool
    std::u16string defaultProfile; // the colour manager's profile, for 11169
    CDirRefTable files;
    CDirRefTable removed, created, changed;
    int categoriesChanged = 0;     // the set-metadata tool's answer
    int filesChanged = 0;          // the batch process wizard's answer
};
// Runs the tool modally. Without a routine installed the hand-over is
// written to the journal ("browser batch <command> <count>: <paths>") and
// nothing changes.
using BatchToolRunner = void (*)(CBrowserFrame& browser, BatchToolRun& run);
void SetBatchToolRunner(BatchToolRunner runner);

// What a tool did, told to every frame: the removed entries as deleted,
// the created ones as added to their folders (one notice per run of
// entries of one folder), the changed ones read again (through `data`
// when given) and told as changed.
void BroadcastBatchResults(const BatchToolRun& run, CDataManager* data);
// BroadcastBatchResults for the browser's tool; then categories changed
// refresh the category views and the folder shown is read again.
void ApplyBatchResults(CBrowserFrame& browser, const BatchToolRun& run);

// The Tools menu's batch commands: gathered, run with the scans stopped
// and the watch suspended, their results applied. 1 when the command ran
// (also with nothing to hand on), 0 when its feature is off or an entry's
// file could not be had.
int RunBatchTool(CBrowserFrame& browser, UINT command);
// Their update handlers' answer for the selection's summary.
BOOL IsBatchToolEnabled(UINT command, const CSelectionProperties& selection);
} // namespace browser
