// The browser's imports: commands 21656 (a folder), 2028 (a removable
// drive), 21654 (a CD or DVD) and 21655 (a camera or phone) choose the
// source (ChooseImportSource: the one drive or camera holding pictures, or
// the user's pick among several; a folder from the folder browser); the
// device watcher's request (0x8007) names a drive's mount point or a
// camera's port. The source is listed on the preparation window's worker
// (CImportPrepareDlg, cancellable). Each import takes every file of the
// source with the import preset the last import left selected, else into
// the destination folder (the acquire key's "ImportDestinationFolder",
// else the Pictures folder) in subfolders by each file's date, turned
// upright (AcquireAutoRotate), its sources deleted when AcquireDeleteFiles
// says so, catalogued, as an import task of the background engine followed
// by the progress window (CImportSmallDlg), which owns the import state and
// at the end shows the errors, the result and, on request, the folders
// that received the files. What the import ran with becomes the last
// import's preset. While an import task runs, a second request only brings
// it forward.
//
// The frame owns one, first among its frame commands; `next` gets every
// other command. User-interface thread only; the import's end comes from
// the import thread as a posted message.
#pragma once

#include "Platform/mfc/CmdTarget.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>

class CBrowserFrame;
class CImportInfo;
class CImportSettings;
struct DeviceRequest;

struct BrowserImportCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserImportCommands : public CCmdTarget
{
public:
    // The commands.
    static constexpr UINT ID_IMPORT_REMOVABLE = 2028;
    static constexpr UINT ID_IMPORT_DISC = 21654;
    static constexpr UINT ID_IMPORT_CAMERA = 21655;
    static constexpr UINT ID_IMPORT_FOLDER = 21656;
    // The folder browser's title, and the end's report ("%d": the count).
    static constexpr UINT IDS_IMPORT_CHOOSE_SOURCE = 21473;
    static constexpr UINT IDS_IMPORT_ERRORS = 21474;
    static constexpr UINT IDS_IMPORT_NO_CAMERA = 21475;

    explicit CBrowserImportCommands(const BrowserImportCommandsOptions& options);
    ~CBrowserImportCommands() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // Imports from a drive's mount point or a folder (kind 2 to 6, 17), or a
    // camera's port (16); false when an import runs already or the source
    // holds nothing to list.
    bool RunImport(const std::u16string& source, int kind);
    void OnDeviceRequest(const DeviceRequest& request);
    // The message the import thread posts to the frame at the end.
    static UINT FinishedMessage();
    // At that message (lParam: the outcome the import thread made, freed
    // here): a journal line.
    static void OnFinishedMessage(CBrowserFrame& frame, LPARAM outcome);
    // The destination: "ImportDestinationFolder", else the Pictures folder.
    std::u16string DestinationFolder() const;

private:
    // The state of the source with its file list; null when cancelled.
    std::unique_ptr<CImportInfo> MakeImportState(const std::u16string& source, int kind);
    void ApplySettings(CImportInfo& import, CImportSettings& presets, int* chosen);

    CBrowserFrame& frame;
    CCmdTarget* next;
};
