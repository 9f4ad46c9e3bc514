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
#include "Products/Lumio/acquire/ImportPrepareDlg.h"
#include "Products/Lumio/acquire/ImportSettings.h"
#include "Products/Lumio/acquire/ImportSmallDlg.h"
#include "Products/Lumio/acquire/ImportSourceSelection.h"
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
        // The kind of source each command asks for; the choice finds the one
        // there is, or lets the user pick among several.
        int kind = id == ID_IMPORT_FOLDER    ? kImportSourceFolder
                   : id == ID_IMPORT_DISC    ? kImportSourceDisc
                   : id == ID_IMPORT_CAMERA ? kImportSourceCamera
                                             : kImportSourceDrive;
        std::u16string path, name;
        const int chosen = ChooseImportSource({.kind = &kind,
                                               .catalog = frame.GetDatabase(),
                                               .path = &path,
                                               .name = &name,
                                               .parent = frame.GetSafeHwnd()});
        NoteFrameJournal(win32::Format(u"browser import choice %d kind %d %s (%s)", chosen, kind, path.c_str(),
                                       name.c_str()));
        if (chosen == kDevicesWithoutFiles)
            MessageBoxW(frame.GetSafeHwnd(), LoadAppString(IDS_IMPORT_NO_CAMERA).GetString(), u"Lumio", MB_OK);
        else if (chosen == kSourceChosen)
            RunImport(path, kind);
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

std::unique_ptr<CImportInfo> CBrowserImportCommands::MakeImportState(const std::u16string& source, int kind)
{
    const auto make = [this, source, kind](const ImportStateMade& made) {
        auto state = std::make_unique<CImportInfo>(&frame, source);
        state->SetSourceKind(kind);
        made(*state);
        state->BuildRawJpegPairs(); // lists the source first
        return state;
    };
    // A camera's entries live on this thread; a drive or folder is listed
    // on the preparation window's worker while the window shows.
    if (kind == kImportSourceCamera)
        return make([](CImportInfo&) {});
    CImportPrepareDlg prepare({.parent = CWnd::FromHandle(frame.GetSafeHwnd()), .make = make});
    const INT_PTR answer = prepare.DoModal();
    NoteFrameJournal(win32::Format(u"browser import prepared %d", int(answer)));
    return answer == IDOK ? prepare.TakeImportState() : nullptr;
}

// The import preset the last import left selected (or the last import's
// own settings), or the defaults: every file into the destination in
// subfolders of its date, rotated and deleted as the acquire options say.
void CBrowserImportCommands::ApplySettings(CImportInfo& import, CImportSettings& presets, int* chosen)
{
    import.SetDestinationFolder(DestinationFolder());
    import.SetOrganise(1);
    import.SetSubfolder(kSubfolderDateFormat, /*flag=*/1, kSubfolderFileDate);
    if (COptions* options = frame.GetOptions())
    {
        auto acquire = options->GetAcquireOptions();
        auto locked = acquire.Lock();
        import.SetRotate(locked->autoRotate);
        import.SetDeleteAfterCopy(locked->deleteFiles);
        presets.SetLocation(locked->GetRootKey(), locked->GetKeyPath().GetString());
    }
    presets.Load();
    *chosen = presets.FindSelected();
    const ImportSettings* preset = presets.Get(*chosen);
    if (!preset)
        return;
    import.SetDestinationFolder(preset->DestinationPath());
    import.SetOrganise(preset->subfoldersOn ? 1 : 0);
    const int mode = preset->subfolderMode;
    const bool dated = mode == kSubfolderToday || mode == kSubfolderTodayToo || mode == kSubfolderFileDate;
    import.SetSubfolder(preset->subfolderText.c_str(), dated ? 1 : 0, mode);
    import.SetRotate(preset->rotateOn ? 1 : 0);
    import.SetDeleteAfterCopy(preset->deleteOn ? 1 : 0);
    import.SetBackupFolder(preset->backupOn ? preset->BackupPath() : std::u16string());
    NoteFrameJournal(u"browser import preset " + (preset->name.empty() ? std::u16string(u"(last)") : preset->name));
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
    std::unique_ptr<CImportInfo> import = MakeImportState(source, kind);
    CImportFLController* list = import ? import->GetFileList() : nullptr;
    if (!list || list->GetItemCount() == 0)
    {
        NoteFrameJournal(u"browser import nothing in " + source);
        return false;
    }
    CImportSettings presets;
    int chosen = -1;
    ApplySettings(*import, presets, &chosen);
    list->SetAllChecks(true);
    // What this import ran with is the last import's preset from now on.
    auto used = std::make_unique<ImportSettings>();
    used->destination.reset(PathToPidl(import->GetDestinationFolder().c_str(), nullptr));
    std::u16string backup;
    if (import->GetBackupFolder(&backup))
    {
        used->backupFolder.reset(PathToPidl(backup.c_str(), nullptr));
        used->backupOn = used->backupFolder != nullptr;
    }
    std::u16string subfolderText;
    int flag = 0;
    used->subfoldersOn = import->GetOrganise() != 0;
    import->GetSubfolder(&subfolderText, &flag);
    used->subfolderText = subfolderText;
    used->subfolderMode = static_cast<int16_t>(import->GetSubfolderMode());
    used->rotateOn = import->GetRotate() != 0;
    used->deleteOn = import->GetDeleteAfterCopy() != 0;
    RememberImportSettings(presets, std::move(used), chosen);

    NoteFrameJournal(win32::Format(u"browser import %d from %s to %s", list->GetItemCount(), source.c_str(),
                                   import->GetDestinationFolder().c_str()));
    CBrowserFrame* const owner = &frame;
    CImportSmallDlg* window = CImportSmallDlg::Create(
        {.import = std::move(import),
         .frame = frame.GetSafeHwnd(),
         .showFolders =
             [owner](const std::vector<std::u16string>& folders, bool) {
                 NoteFrameJournal(win32::Format(u"browser import shows %d folders", int(folders.size())));
                 if (!folders.empty())
                     owner->Navigate(folders.front(), std::vector<std::u16string>(folders.begin() + 1, folders.end()));
             },
         .watchFolders = [](bool watch) { NoteFrameJournal(watch ? u"browser import watch" : u"browser import quiet"); }});
    if (!window)
        return false;
    CImportInfo* state = window->GetImportInfo();
    auto* task = new CImportBackgroundTask(engine, state, window->GetSafeHwnd());
    task->SetOnThreadEnded(window->ThreadEndedNotice());
    const HWND target = frame.GetSafeHwnd();
    task->SetOnFinished([target](CImportInfo& finished) {
        auto* outcome = new ImportOutcome;
        outcome->imported = finished.GetImportedCount();
        outcome->targetFolders = finished.GetTargetFolders();
        outcome->errors = finished.GetErrors();
        if (!::PostMessageW(target, FinishedMessage(), 0, reinterpret_cast<LPARAM>(outcome)))
            delete outcome;
    });
    state->SetTask(task);
    state->SetCompactWindow(1);
    window->ShowWindow(SW_SHOWNOACTIVATE);
    engine->QueueTask(task);
    return true;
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
