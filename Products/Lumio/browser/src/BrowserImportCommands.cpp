#include "Products/Lumio/browser/BrowserImportCommands.h"
#include "CommandAnswer.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/items/FolderBrowser.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/devices/CameraFiles.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/ImportBackgroundTask.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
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
constexpr const WCHAR* kDestinationValue = u"ImportDestinationFolder";
constexpr const WCHAR* kSubfolderDateFormat = u"yyyy-mm-dd"; // each file's own date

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
        if (id == ID_IMPORT_CAMERA)
        {
            const std::vector<devices::CameraEntry> cameras = devices::DetectedCameras();
            if (cameras.empty())
            {
                MessageBoxW(frame.GetSafeHwnd(), LoadAppString(IDS_IMPORT_NO_CAMERA).GetString(), u"Lumio", MB_OK);
                return;
            }
            RunImport(win32::Utf8ToUtf16(cameras.front().port), kImportSourceCamera);
            return;
        }
        LPITEMIDLIST chosen = nullptr;
        if (::BrowseForFolder(frame.GetSafeHwnd(), LoadAppString(IDS_IMPORT_CHOOSE_SOURCE), nullptr, &chosen,
                              /*newFolderButton=*/false) &&
            chosen)
        {
            WCHAR path[MAX_PATH] = {};
            if (SHGetPathFromIDListW(chosen, path))
                RunImport(path, SourceKindOf(path));
        }
        ShellFree(chosen);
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

std::u16string CBrowserImportCommands::DestinationFolder() const
{
    if (COptions* options = frame.GetOptions())
    {
        auto acquire = options->GetAcquireOptions();
        auto locked = acquire.Lock();
        CSettingsKey key(locked->GetRootKey(), locked->GetKeyPath().GetString());
        DWORD size = 0;
        if (BYTE* bytes = key.GetString(kDestinationValue, &size))
        {
            std::u16string folder(reinterpret_cast<const WCHAR*>(bytes), size / sizeof(WCHAR));
            delete[] bytes;
            while (!folder.empty() && folder.back() == u'\0')
                folder.pop_back();
            if (!folder.empty())
                return folder;
        }
    }
    return win32::Utf8ToUtf16(ReadXdgUserDir("PICTURES"));
}

bool CBrowserImportCommands::RunImport(const std::u16string& source, int kind)
{
    CLumioApp* app = GetLumioApp();
    CBackgroundEngine* engine = app ? app->GetBackgroundEngine() : nullptr;
    if (!engine)
        return false;
    // One import at a time: a second request brings the running one forward.
    std::vector<int> running;
    engine->GetRunningTaskIds(kMaskImports, running);
    if (!running.empty() || engine->HasTasks(kMaskImports))
    {
        if (!running.empty())
            engine->ActivateTask(running.front());
        NoteFrameJournal(u"browser import busy " + source);
        return false;
    }
    auto import = std::make_unique<CImportInfo>(&frame, source);
    import->SetSourceKind(kind);
    import->BuildRawJpegPairs();
    CImportFLController* list = import->GetFileList();
    if (!list || list->GetItemCount() == 0)
    {
        NoteFrameJournal(u"browser import nothing in " + source);
        return false;
    }
    import->SetDestinationFolder(DestinationFolder());
    import->SetOrganise(1);
    import->SetSubfolder(kSubfolderDateFormat, /*flag=*/1, kSubfolderFileDate);
    if (COptions* options = frame.GetOptions())
    {
        auto acquire = options->GetAcquireOptions();
        auto locked = acquire.Lock();
        import->SetRotate(locked->autoRotate);
        import->SetDeleteAfterCopy(locked->deleteFiles);
    }
    list->SetAllChecks(true);
    const HWND window = frame.GetSafeHwnd();
    auto* task = new CImportBackgroundTask(engine, import.get(), nullptr);
    task->SetOnFinished([window](CImportInfo& finished) {
        auto* outcome = new ImportOutcome;
        outcome->imported = finished.GetImportedCount();
        outcome->targetFolders = finished.GetTargetFolders();
        outcome->errors = finished.GetErrors();
        if (!::PostMessageW(window, FinishedMessage(), 0, reinterpret_cast<LPARAM>(outcome)))
            delete outcome;
    });
    import->SetTask(task);
    NoteFrameJournal(win32::Format(u"browser import %d from %s to %s", list->GetItemCount(), source.c_str(),
                             import->GetDestinationFolder().c_str()));
    task->OwnImport(std::move(import));
    engine->QueueTask(task);
    return true;
}

void CBrowserImportCommands::OnFinishedMessage(CBrowserFrame& frame, LPARAM lParam)
{
    std::unique_ptr<ImportOutcome> outcome(reinterpret_cast<ImportOutcome*>(lParam));
    if (!outcome)
        return;
    NoteFrameJournal(win32::Format(u"browser import finished %d, %d errors", outcome->imported,
                             static_cast<int>(outcome->errors.size())));
    if (!outcome->targetFolders.empty())
        frame.Navigate(outcome->targetFolders.front());
    if (!outcome->errors.empty())
    {
        CString text;
        text.Format(LoadAppString(CBrowserImportCommands::IDS_IMPORT_ERRORS).GetString(),
                    static_cast<int>(outcome->errors.size()));
        std::u16string shown = text.GetString();
        for (const std::u16string& error : outcome->errors)
            shown += u"\n" + error;
        MessageBoxW(frame.GetSafeHwnd(), shown.c_str(), u"Lumio", MB_OK | MB_ICONEXCLAMATION);
    }
}
