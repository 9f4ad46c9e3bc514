#include "Products/Lumio/browser/BrowserImportCommands.h"

#include "Products/Lumio/browser/BrowserAcquireCommands.h"
#include "CommandAnswer.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/ImportDialog.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/Rotate.h"

#include <memory>
#include <vector>

namespace
{
constexpr const WCHAR* kFinishedMessageName = u"IMPORT_IMPORT_COMPLETE";

// What the import thread hands the frame at the end (the frame frees it).
struct ImportOutcome
{
    int imported = 0;
    std::vector<std::u16string> targetFolders;
    std::vector<std::u16string> errors;
};

// The kind of source a path is: the type of the drive it is the root of,
// else a folder.
int SourceKindOf(const std::u16string& path)
{
    if (!win32::IsVolumeRoot(path.c_str()))
        return kImportSourceFolder;
    switch (GetDriveTypeW(path.c_str()))
    {
    case DRIVE_REMOVABLE:
        return kImportSourceDrive;
    case DRIVE_FIXED:
        return kImportSourceFixed;
    case DRIVE_REMOTE:
        return kImportSourceNetwork;
    case DRIVE_CDROM:
        return kImportSourceDisc;
    case DRIVE_RAMDISK:
        return kImportSourceRamDisk;
    default:
        return kImportSourceFolder;
    }
}
} // namespace

CBrowserImportCommands::CBrowserImportCommands(const BrowserImportCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
    // The engine turns imported files upright with the browser's rotation.
    SetImportRotateFile(&RotateImportedFile);
}

CBrowserImportCommands::~CBrowserImportCommands() = default;

UINT CBrowserImportCommands::FinishedMessage()
{
    static const UINT message = RegisterWindowMessageW(kFinishedMessageName);
    return message;
}

BOOL CBrowserImportCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    const bool ours = id == ID_IMPORT_REMOVABLE || id == ID_IMPORT_DISC || id == ID_IMPORT_CAMERA ||
                      id == ID_IMPORT_FOLDER;
    if (!ours)
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, [&] {
        // The kind of source each command asks for; the dialog's choice finds
        // the one there is, or lets the user pick among several.
        const int kind = id == ID_IMPORT_FOLDER    ? kImportSourceFolder
                         : id == ID_IMPORT_DISC    ? kImportSourceDisc
                         : id == ID_IMPORT_CAMERA ? kImportSourceCamera
                                                   : kImportSourceDrive;
        RunImport(std::u16string(), kind);
    });
}

void CBrowserImportCommands::OnDeviceRequest(const DeviceRequest& request)
{
    if (request.device.empty())
        return;
    if (request.kind == DeviceRequestKind::WiaDevice)
        RunImport(request.device, kImportSourceCamera);
    else if (win32::IsDirectoryPath(request.device.c_str()))
        RunImport(request.device, SourceKindOf(request.device));
}

int CBrowserImportCommands::RunImport(const std::u16string& source, int kind)
{
    CBrowserFrame* const owner = &frame;
    const HWND target = frame.GetSafeHwnd();
    const int result = RunImportDialog(
        {.host = &frame,
         .frame = target,
         .parent = target,
         .kind = kind,
         .source = source,
         .showFolders =
             [owner](const std::vector<std::u16string>& folders, bool) {
                 NoteFrameJournal(win32::Format(u"browser import shows %d folders", int(folders.size())));
                 if (!folders.empty())
                     owner->Navigate(folders.front(), std::vector<std::u16string>(folders.begin() + 1, folders.end()));
             },
         .watchFolders = [](bool watch) { NoteFrameJournal(watch ? u"browser import watch" : u"browser import quiet"); },
         .onStarted =
             [](CImportInfo& started) {
                 CImportFLController* list = started.GetFileList();
                 NoteFrameJournal(win32::Format(u"browser import %d from %s to %s", list ? list->GetCheckedCount() : 0,
                                                started.GetSourcePath().c_str(),
                                                started.GetDestinationFolder().c_str()));
             },
         .onFinished =
             [target](CImportInfo& finished) {
                 auto* outcome = new ImportOutcome;
                 outcome->imported = finished.GetImportedCount();
                 outcome->targetFolders = finished.GetTargetFolders();
                 outcome->errors = finished.GetErrors();
                 if (!::PostMessageW(target, FinishedMessage(), 0, reinterpret_cast<LPARAM>(outcome)))
                     delete outcome;
             }});
    NoteFrameJournal(win32::Format(u"browser import dialog %d kind %d %s", result, kind, source.c_str()));
    // Devices present, none holding files (a scanner alone, or cameras
    // without pictures): the acquire wizard from its first page, as File >
    // Import > From a Scanner opens it.
    if (result == kImportDevicesWithoutFiles)
        ::SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CBrowserAcquireCommands::ID_SCAN, 0), 0);
    return result;
}

void CBrowserImportCommands::OnFinishedMessage(CBrowserFrame&, LPARAM lParam)
{
    // The progress window shows the result, the errors and the imported
    // files; the frame keeps a line of it.
    std::unique_ptr<ImportOutcome> outcome(reinterpret_cast<ImportOutcome*>(lParam));
    if (!outcome)
        return;
    NoteFrameJournal(win32::Format(u"browser import finished %d, %d errors", outcome->imported,
                                   static_cast<int>(outcome->errors.size())));
}
