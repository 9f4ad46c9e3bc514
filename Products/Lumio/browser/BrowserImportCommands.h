// The browser's imports: commands 21656 (a folder), 2028 (a removable
// drive) and 21654 (a CD or DVD) ask for the source folder, 21655 (a camera
// or phone) takes the first camera there is; the device watcher's request
// (0x8007) names a drive's mount point or a camera's port. Each import takes
// every file of the source into the destination folder (the acquire key's
// "ImportDestinationFolder", else the Pictures folder), in subfolders by
// each file's date, turned upright (AcquireAutoRotate), its sources deleted
// when AcquireDeleteFiles says so, catalogued, as an import task of the
// background engine. While an import task runs, a second request only
// brings it forward. When the import ends the browser shows the folder
// that received the first files and tells what went wrong.
//
// The frame owns one, first among its frame commands; `next` gets every
// other command. User-interface thread only; the import's end comes from
// the import thread as a posted message.
#pragma once

#include "Platform/mfc/CmdTarget.h"
#include "Platform/win32/Types.h"

#include <string>

class CBrowserFrame;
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
    // here): the folder that received the first files shown, the errors told.
    static void OnFinishedMessage(CBrowserFrame& frame, LPARAM outcome);
    // The destination: "ImportDestinationFolder", else the Pictures folder.
    std::u16string DestinationFolder() const;

private:
    CBrowserFrame& frame;
    CCmdTarget* next;
};
