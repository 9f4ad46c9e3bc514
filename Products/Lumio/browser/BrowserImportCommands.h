// The browser's imports: commands 21656 (a folder), 2028 (a removable
// drive), 21654 (a CD or DVD) and 21655 (a camera or phone) open the import
// dialog (RunImportDialog), which chooses the source (the one drive or
// camera holding pictures, or the user's pick among several; a folder from
// the folder browser); the device watcher's request (0x8007) names a
// drive's mount point or a camera's port. The dialog lists the source
// behind the preparation window, lets the user choose the files, folders,
// names and presets, and hands the import to the background engine and
// the progress window; "show files" navigates the browser to the folders
// that received the files. While an import task runs, a second request only
// brings it forward. Devices present but none holding files (a scanner
// alone, cameras without pictures) open the acquire wizard (command 2532).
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

    explicit CBrowserImportCommands(const BrowserImportCommandsOptions& options);
    ~CBrowserImportCommands() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The import dialog on a drive's mount point or a folder (kind 2 to 6,
    // 17), a camera's port (16), or (empty) the source chosen; what
    // RunImportDialog answers.
    int RunImport(const std::u16string& source, int kind);
    void OnDeviceRequest(const DeviceRequest& request);
    // The message the import thread posts to the frame at the end.
    static UINT FinishedMessage();
    // At that message (lParam: the outcome the import thread made, freed
    // here): a journal line.
    static void OnFinishedMessage(CBrowserFrame& frame, LPARAM outcome);

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
