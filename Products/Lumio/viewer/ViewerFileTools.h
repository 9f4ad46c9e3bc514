// The file tools on the viewer's entry on show (Tools > File Tools): the
// batch tools the browser's Tools menu runs on its selection, here run
// modally on a list of the one entry on show, and the move of that entry
// into the private folders. Each viewer command names its tool by the
// browser's command of the same tool (BatchToolRun::command), so one
// routine serves both frames' tools; the frame reads the picture again when
// the tool changed its file and drops it from the list when the tool took
// the file away.
//
// User-interface thread only: the tools run modally on it, with the
// viewer's readers of the file stopped meanwhile.
#pragma once

#include "Products/Lumio/browser/BrowserBatchTools.h"

#include <string>

class CDataManager;
class CDirRefTable;
class IBrowser;

namespace viewer
{
enum FileToolCommand : UINT
{
    kToolConvert = 2268,       // VIEWER_TOOLS_CONVERTFILEFORMAT
    kToolTimeStamp = 2284,     // VIEWER_TOOLS_CHANGETIMESTAMP
    kToolRotateFlip = 2285,    // VIEWER_TOOLS_ROTATEFLIP
    kToolExposure = 21851,     // the filter tool on "EXPOSURE" (feature 40)
    kToolResize = 21852,
    kToolSetMetadata = 21853,  // feature 41
    kToolRename = 21860,
    kToolIccProfile = 21861,   // feature 39
    kToolBatchProcess = 10576, // the batch process wizard (feature 38)
    kToolRawExport = 11060,    // the RAW export dialog (feature 37)
    kMoveToPrivate = 21857,    // into the private folders (feature 33)
};
inline constexpr UINT kFileToolCommands[] = {kToolConvert,    kToolTimeStamp, kToolRotateFlip,   kToolExposure,
                                             kToolResize,     kToolSetMetadata, kToolRename,     kToolIccProfile,
                                             kToolBatchProcess, kToolRawExport, kMoveToPrivate};

// The browser's command of the tool a viewer command runs (2268 -> 2043,
// ...); 0 for the private-folder move and any other id.
UINT BatchToolOfCommand(UINT command);
// The feature a viewer command needs (-1: none).
int FileToolFeature(UINT command);

// Runs a tool modally for a frame (its browsing interface; its window owns
// the tool's dialogs), filling the three tables of `run` (for the batch
// process wizard `filesChanged`, for the metadata tool `categoriesChanged`).
// Without a routine installed the hand-over is written to the journal
// ("viewer tool <command> <count>: <paths>") and nothing changes.
using FileToolRunner = void (*)(IBrowser& frame, browser::BatchToolRun& run);
void SetFileToolRunner(FileToolRunner runner);
FileToolRunner GetFileToolRunner();

// The RAW-processing options on the picture on show (command 21949, and the
// edit engine's call through the frame's host): the export's options
// dialog, titled by text 27177, starting from the picture's size and the
// settings' output profile; on OK the export of the entry developed with
// the settings text. The runner answers 1 when the export started, 0 on
// Cancel. Installed by the RAW export's library; without one nothing opens.
inline constexpr UINT kRawProcessingOptionsCommand = 21949;
inline constexpr UINT kTextRawProcessingOptions = 27177;
inline constexpr int kRawProcessingOptionsFeature = 37;
struct RawOptionsRequest
{
    CDirRefTable* files = nullptr; // the one entry
    CDataManager* dataManager = nullptr;
    std::u16string productKey;     // under HKEY_CURRENT_USER
    std::u16string settings;       // the develop-settings text
    std::u16string outputProfile;  // full path; empty: the options' own choice
    int width = 0, height = 0;     // the size the settings develop to
    HWND owner = nullptr;
};
using RawOptionsRunner = int (*)(const RawOptionsRequest& request);
void SetRawOptionsRunner(RawOptionsRunner runner);
RawOptionsRunner GetRawOptionsRunner();
} // namespace viewer
