/*
 * Drives the import window from choosing a source to handing the work to a background task.
 * RunImportDialog lets one import run at a time, has the import state built first and opens the
 * dialog only when files were found. OnInitDialog makes the controls, then loads the stored
 * folders, presets and advanced values; WindowProc routes messages to the handlers. The check
 * boxes are mirrored in members, which ReadControls and LoadControls copy in opposite directions.
 * StartImport checks and stores the choices, passes the import state to the progress window and
 * queues the task.
 */
#include "Products/Lumio/acquire/ImportDialog.h"
#include "Products/Lumio/acquire/ImportBackgroundTask.h"
#include "Products/Lumio/acquire/ImportDialogRules.h"
#include "Products/Lumio/acquire/ImportFileListView.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/acquire/ImportGroups.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/ImportAdvDialog.h"
#include "Products/Lumio/acquire/ImportPrepareDlg.h"
#include "Products/Lumio/acquire/ImportSettings.h"
#include "Products/Lumio/acquire/ImportSmallDlg.h"
#include "Products/Lumio/acquire/ImportSourceSelection.h"
#include "Products/Lumio/acquire/ListComboCtrl.h"
#include "Products/Lumio/acquire/OfflinePropertyPane.h"
#include "Products/Lumio/acquire/OfflineThumbSizeCtrl.h"
#include "Products/Lumio/acquire/RenameTemplatesEditorDlg.h"
#include "Products/Lumio/acquire/SettingNameDlg.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/HelpBridge.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/windows/SystemMetrics.h"
#include "Common/items/FolderBrowser.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/ShellRoutines.h"
#include "Common/ui/DlgLayout.h"
#include "Common/ui/DpiHelper.h"
#include "Platform/mfc/ComboBoxEx.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Theme.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/BackgroundTask.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <algorithm>
#include <atomic>

namespace
{
// The open dialog, or null. It is set around DoModal in RunImportDialog and, being atomic, can be
// read from any thread without a lock.
std::atomic<CImportDialog*> g_current{nullptr};

constexpr int kFolderLists[2] = {CImportDialog::kDestination, CImportDialog::kBackupList};
constexpr const WCHAR* kDestinationValue = u"ImportDestinationFolder";
constexpr const WCHAR* kBackupValue = u"ImportBackupFolder";
constexpr const WCHAR* kPlacementValue = u"ImportWindowPos";
constexpr const WCHAR* kMaximizedValue = u"ImportWindowMaximized";
constexpr const WCHAR* kAdvExifDate = u"ImportAdvExifDate";
constexpr const WCHAR* kAdvSysTime = u"ImportAdvSysTime";
constexpr const WCHAR* kAdvRawJpg = u"ImportAdvRawJpg";
constexpr const WCHAR* kAdvSubFolder = u"ImportAdvSubFolder";
// ResetToDefaults looks for this exact name; when no template has it, the first row of the list is
// taken.
constexpr const WCHAR* kDefaultTemplateName = u"<Image:Date/time original> - *";
// The group list's first column leaves room for the state image.
constexpr int kCountColumnMargin = 15;
constexpr int kFirstColumnMargin = 17;

std::u16string Text(UINT id) { return std::u16string(LoadAppString(id).GetString()); }

using win::WindowText;

// Gives an empty string for a null list and for a shell item without a file system path, such as a
// virtual folder. StartImport refuses an empty destination.
std::u16string PathOfPidl(LPCITEMIDLIST list)
{
    WCHAR path[MAX_PATH] = {};
    return list && SHGetPathFromIDListW(list, path) ? std::u16string(path) : std::u16string();
}

// The raw bytes of an item-ID list, as many as GetPIDLSize counts, ready to be stored in the
// registry; null gives none.
std::vector<BYTE> BytesOf(LPCITEMIDLIST list)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(list);
    return list ? std::vector<BYTE>(p, p + GetPIDLSize(list)) : std::vector<BYTE>();
}

// The acquire group's key, opened for each read or write.
class AcquireKey
{
public:
    // The options are locked only while the root and path are copied. With null options the root
    // stays null, so reads fail and writes do nothing.
    explicit AcquireKey(COptions* options)
    {
        if (!options)
            return;
        auto acquire = options->GetAcquireOptions();
        auto locked = acquire.Lock();
        root = locked->GetRootKey();
        path = locked->GetKeyPath().GetString();
    }
    // Asks for the size first, then reads that many bytes. The type is handed back unchecked, so
    // callers that care must test it; after false the bytes are not to be used.
    bool Read(const WCHAR* name, DWORD* type, std::vector<BYTE>& bytes) const
    {
        HKEY key = nullptr;
        if (!root || RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 0;
        LONG status = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
        if (status == ERROR_SUCCESS)
        {
            bytes.assign(size, 0);
            status = RegQueryValueExW(key, name, nullptr, type, bytes.data(), &size);
            // The second call reports how much it really read, which can be less than the first
            // call announced.
            bytes.resize(size);
        }
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
    // Goes by size alone: a value of four bytes is accepted whatever its type, and any other size
    // leaves the output untouched.
    bool ReadDword(const WCHAR* name, DWORD* out) const
    {
        DWORD type = 0;
        std::vector<BYTE> bytes;
        if (!Read(name, &type, bytes) || bytes.size() != sizeof(DWORD))
            return false;
        std::memcpy(out, bytes.data(), sizeof(DWORD));
        return true;
    }
    // Creates the key if it is missing. A failure is not reported to the caller.
    void Write(const WCHAR* name, DWORD type, const void* data, DWORD size) const
    {
        HKEY key = nullptr;
        if (!root || RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
                         ERROR_SUCCESS)
            return;
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    void WriteDword(const WCHAR* name, DWORD value) const { Write(name, REG_DWORD, &value, sizeof value); }
    HKEY Root() const { return root; }
    const std::u16string& Path() const { return path; }

private:
    HKEY root = nullptr;
    std::u16string path;
};

COptions* OptionsOf(IBrowser* host) { return host ? host->GetOptions() : nullptr; }
} // namespace

// ---- opening ----------------------------------------------------------------------

int RunImportDialog(const ImportDialogOptions& options)
{
    CLumioApp* app = GetLumioApp();
    // An engine given in the options wins over the application's own. StartImport picks in the
    // same way, so this check looks at the engine that will get the task.
    CBackgroundEngine* engine = options.engine ? options.engine : app ? app->GetBackgroundEngine() : nullptr;
    if (engine && engine->HasTasks(kMaskImports))
    {
        std::vector<int> running;
        engine->GetRunningTaskIds(kMaskImports, running);
        // The list can be empty although HasTasks said yes; nothing is activated then, but the
        // dialog still does not open.
        if (!running.empty())
            engine->ActivateTask(running.front());
        return kImportAlreadyRunning;
    }
    if (CImportDialog::GetCurrentImportDialog())
        return kImportDialogAlreadyOpen;
    auto dialog = std::make_unique<CImportDialog>(options);
    std::u16string path = options.source, name;
    int kind = options.kind;
    if (path.empty())
    {
        // The user is asked only when the options name no source path. The call gets the address
        // of kind as well, so the choice can change the kind given in the options.
        const int chosen = ChooseImportSource({.kind = &kind,
                                               .catalog = options.host ? options.host->GetDatabase() : nullptr,
                                               .path = &path,
                                               .name = &name,
                                               .parent = options.parent});
        if (chosen == kNoSourceChosen)
            return kImportNoSource;
        if (chosen == kDevicesWithoutFiles)
            return kImportDevicesWithoutFiles;
    }
    dialog->SetSource(path, name, kind);
    CImportDialog* const self = dialog.get();
    if (kind == kImportSourceCamera)
        // A camera's entries live on this thread.
        dialog->AdoptImportState(self->CreateImportState(nullptr));
    else
    {
        // The preparing dialog has the state built through make and gives it up only after IDOK;
        // any other result ends here without the import dialog being shown.
        CImportPrepareDlg prepare({.parent = CWnd::FromHandle(options.parent),
                                   .make = [self](const ImportStateMade& made) { return self->CreateImportState(&made); }});
        if (prepare.DoModal() != IDOK)
            return kImportDialogRan;
        dialog->AdoptImportState(prepare.TakeImportState());
    }
    // A source with nothing to import opens no dialog.
    CImportInfo* state = dialog->GetImportInfo();
    if (!state || !state->GetFileList() || state->GetFileList()->GetItemCount() == 0)
        return kImportDialogRan;
    // Both registrations last just as long as DoModal: they are cleared before the dialog is
    // destroyed on return.
    g_current.store(self);
    SetImportListView(self);
    dialog->DoModal();
    SetImportListView(nullptr);
    g_current.store(nullptr);
    return kImportDialogRan;
}

CImportDialog* CImportDialog::GetCurrentImportDialog() { return g_current.load(); }

void CImportDialog::ImportDialogOnIdle()
{
    // The list's thumbnails come from its own fetch thread; nothing waits for idle time.
}

// Windows gives the number at run time, the same for each registration of this name; the static
// asks once and keeps it.
UINT CImportDialog::SelectionChangedMessage()
{
    static const UINT message = RegisterWindowMessageW(kSelectionChangedMessage);
    return message;
}

CImportDialog::CImportDialog(const ImportDialogOptions& options)
    : CDialog(kTemplate, CWnd::FromHandle(options.parent)), settings(options), sourceKind(options.kind),
      layout(std::make_unique<CDlgPaneLayout>()), importPresets(std::make_unique<CImportSettings>()),
      organizePresets(std::make_unique<CImportOrganizeSettings>()), appliedPreset(std::make_unique<ImportSettings>()),
      groupList(std::make_unique<CListComboCtrl>(this))
{
}

CImportDialog::~CImportDialog()
{
    // The comparison leaves the entry alone if it names another dialog.
    if (g_current.load() == this)
        g_current.store(nullptr);
    if (CImportInfo* state = GetImportInfo())
        if (CImportFLController* files = state->GetFileList())
            files->Detach(this);
    fileView.reset();
    // These handles have no owner that frees them by itself. The tests cover a dialog that never
    // ran OnInitDialog, as when RunImportDialog finds no files.
    if (groupStates)
        ImageList_Destroy(groupStates);
    if (boldFont)
        DeleteObject(boldFont);
    if (gripBitmap)
        DeleteObject(gripBitmap);
}

void CImportDialog::SetSource(const std::u16string& path, const std::u16string& name, int kind)
{
    sourcePath = path;
    sourceName = name;
    sourceKind = kind;
}

// Builds the state in a fixed order: kind, callback, file list, then the pairs. It uses only the
// settings and source members and no control, because no window exists yet when RunImportDialog
// has it called.
std::unique_ptr<CImportInfo> CImportDialog::CreateImportState(const ImportStateMade* made)
{
    auto state = std::make_unique<CImportInfo>(settings.host, sourcePath);
    state->SetSourceKind(sourceKind);
    // The caller gets to see the state before the file list is asked for.
    if (made)
        (*made)(*state);
    state->GetFileList();
    state->BuildRawJpegPairs();
    return state;
}

// Taking the state and attaching belong together: from here on, changes in the file list reach
// Update. CleanUp and the destructor detach again, so that a list living longer does not call a
// dialog that is gone.
void CImportDialog::AdoptImportState(std::unique_ptr<CImportInfo> state)
{
    import = std::move(state);
    if (import)
        if (CImportFLController* files = import->GetFileList())
            files->Attach(this);
}

// Kinds below 2 become a posted message; others are ignored. Notices that come before the window
// exists are dropped, and OnInitDialog posts one itself to catch up.
int CImportDialog::Update(Observable*, UpdateType* what)
{
    // Any thread: the work is done when the message comes.
    if (what && what->kind < 2 && GetSafeHwnd())
        ::PostMessageW(GetSafeHwnd(), SelectionChangedMessage(), static_cast<WPARAM>(what->kind), 0);
    return 0;
}

// ---- start-up ---------------------------------------------------------------------

BOOL CImportDialog::OnInitDialog()
{
    // The order of the steps matters. Controls are created before the layout records them, lists
    // are filled before a preset selects from them, and the placement comes after the layout, so
    // that the controls move along with the window.
    CDialog::OnInitDialog();
    HCURSOR wait = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    groupList->CreateChild(this);
    groupList->ShowWindow(SW_SHOW);
    // The program's icon and the title with the source's name.
    if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(2)))
    {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    // RunImportDialog leaves the name empty when the source path came with the options, so it is
    // worked out from the path and the kind.
    if (sourceName.empty())
        sourceName = GetImportSourceName(sourcePath, sourceKind);
    // The template's caption is itself the format string into which the source's name is put.
    const std::u16string caption = WindowText(GetSafeHwnd());
    ::SetWindowTextW(GetSafeHwnd(), win32::Format(caption.c_str(), sourceName.c_str()).c_str());
    CreateChildren();
    DefineLayout();
    // The minimum size: 827 by 580 at 96 dpi, within the work area of the dialog's monitor.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT work{0, 0, 1920, 1080};
    if (GetMonitorInfoW(MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor))
        work = monitor.rcWork;
    minimum = ImportDialogMinimum(work, CDpiHelper::GetDpiX(), CDpiHelper::GetDpiY());
    // The headings in the bold form of 21439's font.
    LOGFONTW font{};
    if (HFONT base = reinterpret_cast<HFONT>(::SendMessageW(Item(kBoldSource), WM_GETFONT, 0, 0)))
        GetObjectW(base, sizeof font, &font);
    else
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    // WM_SETFONT does not copy the font, so the headings need this one for as long as they live;
    // the destructor deletes it.
    boldFont = CreateFontIndirectW(&font);
    for (int heading : {kHeading, kHeading2})
        ::SendMessageW(Item(heading), WM_SETFONT, reinterpret_cast<WPARAM>(boldFont), TRUE);
    for (const auto& [id, icon] : {std::pair{kSaveImportPreset, kSaveIcon}, std::pair{kDeleteImportPreset, kDeleteIcon},
                                   std::pair{kSaveOrganizePreset, kSaveIcon}, std::pair{kDeleteOrganizePreset, kDeleteIcon}})
        if (HICON picture = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
            ::SendMessageW(Item(id), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(picture));
    PrepareGroupList();
    for (int list : kFolderLists)
        if (CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get())
            box->SetImageList(win::SystemImageList(/*small=*/true));
    LoadFolderList(kDestination);
    LoadFolderList(kBackupList);
    FillSubfolderModes();
    ::SendMessageW(Item(kSubfolderMode), CB_SETCURSEL, 0, 0);
    // No real mode is -1, so the next RefreshSubfolderControls sees a change and loads the format
    // list for the selected mode.
    subfolderMode = -1;
    FillRenameTemplates();
    if (::SendMessageW(Item(kRenameTemplate), CB_GETCOUNT, 0, 0) > 0)
        ::SendMessageW(Item(kRenameTemplate), CB_SETCURSEL, 0, 0);
    backupOn = subfoldersOn = renameOn = 0;
    if (COptions* options = OptionsOf(settings.host))
    {
        auto acquire = options->GetAcquireOptions();
        auto locked = acquire.Lock();
        autoRotate = locked->autoRotate ? 1 : 0;
        deleteAfter = locked->deleteFiles ? 1 : 0;
    }
    // The members go into the boxes first; the ReadControls below would otherwise overwrite them
    // with the template's states.
    LoadControls();
    SetChecked(IImportListView::IDC_IMPORT_ALL_FILES, 1);
    // Sets the count, the import button and the group states for the first time. The same work is
    // posted once more below, to run when start-up is over.
    OnSelectionChanged();
    ReadControls();
    RefreshSubfolderControls();
    RefreshRenameControls();
    FeedPane();
    // The presets: the one the store names as current, applied as if chosen.
    const AcquireKey key(OptionsOf(settings.host));
    importPresets->SetLocation(key.Root(), key.Path());
    organizePresets->SetLocation(key.Root(), key.Path());
    for (const bool organise : {false, true})
    {
        CImportSettingsBase& store = StoreOf(organise);
        HWND combo = Item(organise ? kOrganizePresets : kImportPresets);
        store.FillCombo(combo);
        // Negative when the store names no current preset; row 0 is then selected without applying
        // anything.
        const int current = store.FindSelected();
        if (current >= 0)
        {
            store.SelectComboItem(combo, current);
            (organise ? lastOrganizePreset : lastImportPreset) = -2; // nothing chosen yet
            // Applying a preset may change the combo's rows, so the last index is read back from
            // the combo afterwards.
            OnPresetChosen(organise);
        }
        else
            ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
        (organise ? lastOrganizePreset : lastImportPreset) =
            static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    }
    RefreshDeleteButtons();
    ::PostMessageW(GetSafeHwnd(), SelectionChangedMessage(), 1, 0);
    for (int unused : {kUnused4, kUnused1, kUnused3, kUnused2})
        ::ShowWindow(Item(unused), SW_HIDE);
    RestorePlacement();
    ReadAdvancedValues();
    // Every file checked to begin with: the first group row's box set.
    SetGroupState(0, kGroupAll);
    ::SendMessageW(Item(kSubfolderFormat), CB_LIMITTEXT, kImportSubfolderTextMost, 0);
    if (sourceKind == kImportSourceDisc)
    {
        // Deleting after the copy is not offered for a disc: the box is cleared and disabled here,
        // and ApplyImportPreset keeps the member at 0 for this source too.
        deleteAfter = 0;
        SetChecked(kDeleteAfter, 0);
        ::EnableWindow(Item(kDeleteAfter), FALSE);
    }
    ::SetCursor(wait);
    ::SetFocus(groupList->GetGroupingCombo());
    // FALSE because the focus was just set by hand; TRUE would let Windows move it to the first
    // control.
    return FALSE;
}

// Puts controls made at run time where the template has its placeholders, in the same rectangle
// and under the same id. DefineLayout runs afterwards, when the ids name the new windows.
void CImportDialog::CreateChildren()
{
    // Gives a control's rectangle in the dialog's client coordinates, which creating a child
    // needs. It has to be asked for before the placeholder is destroyed.
    const auto placeOf = [this](int id) {
        RECT r{};
        ::GetWindowRect(Item(id), &r);
        ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // The folder lists: ComboBoxEx32 windows in the places of the template's boxes.
    for (int list : kFolderLists)
    {
        HWND old = Item(list);
        RECT r = placeOf(list);
        // The window just before the old box is noted while the box still exists. Putting the new
        // box behind it keeps the place in the tab order.
        const HWND after = ::GetWindow(old, GW_HWNDPREV);
        ::DestroyWindow(old);
        auto box = std::make_unique<CComboBoxEx>();
        // For a combo box the height covers the drop-down list as well, so 200 is not the height
        // of the closed box.
        HWND made = ::CreateWindowExW(0, WC_COMBOBOXEXW, u"",
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, r.left, r.top,
                                      r.right - r.left, 200, GetSafeHwnd(),
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(list)), nullptr, nullptr);
        box->Attach(made);
        ::SendMessageW(made, WM_SETFONT, ::SendMessageW(GetSafeHwnd(), WM_GETFONT, 0, 0), FALSE);
        ::SetWindowPos(made, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        (list == kDestination ? destinationBox : backupBox) = std::move(box);
    }
    // The file list in place of its placeholder.
    const RECT listPlace = placeOf(kFileList);
    HWND listAfter = ::GetWindow(Item(kFileList), GW_HWNDPREV);
    ::DestroyWindow(Item(kFileList));
    fileView = std::make_unique<CImportFileListView>(
        ImportFileListViewOptions{.host = settings.host, .files = import ? import->GetFileList() : nullptr});
    fileView->CreateList(this, kFileList, listPlace);
    if (CFileListCtrl* list = fileView->GetList())
        ::SetWindowPos(list->GetSafeHwnd(), listAfter ? listAfter : HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    fileView->SetThumbSize(CImportFileListView::kThumbWidth, CImportFileListView::kThumbHeight);
    // The metadata pane in place of its placeholder.
    const RECT panePlace = placeOf(kPanePlace);
    pane = std::make_unique<COfflinePropertyPane>(OfflinePropertyPaneOptions{.host = settings.host});
    if (pane->CreatePane(this, kPanePlace, panePlace))
    {
        const AcquireKey key(OptionsOf(settings.host));
        pane->Initialize(key.Root(), key.Path());
        // In default mode the pane is not fed with single files: FeedPane returns early, and
        // StartImport copies the pane's values to the checked files.
        pane->SetDefaultMode(true, import.get());
    }
    // The thumbnail size control in place of its placeholder.
    const RECT sizePlace = placeOf(kThumbSizePlace);
    ::DestroyWindow(Item(kThumbSizePlace));
    thumbSize = std::make_unique<COfflineThumbSizeCtrl>(
        OfflineThumbSizeOptions{.options = OptionsOf(settings.host), .notify = GetSafeHwnd()});
    if (thumbSize->Create(this, sizePlace, kThumbSizePlace))
    {
        thumbSize->SetWindowText(u"ImportThumbSizeCtrl");
        thumbSize->ShowWindow(SW_SHOW);
        thumbSize->SetSizeText(CImportFileListView::kThumbWidth, CImportFileListView::kThumbHeight);
    }
    // The size grip: the system's picture in the bottom-right corner.
    gripBitmap = ::LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_SIZE));
    BITMAP grip{};
    if (gripBitmap && ::GetObjectW(gripBitmap, sizeof grip, &grip))
    {
        RECT client{};
        GetClientRect(&client);
        // The grip is a plain picture control. Its bitmap still belongs to the dialog, which
        // deletes it in the destructor.
        HWND made = ::CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP | WS_CLIPSIBLINGS,
                                      client.right - grip.bmWidth, client.bottom - grip.bmHeight, grip.bmWidth,
                                      grip.bmHeight, GetSafeHwnd(),
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSizeGrip)), nullptr, nullptr);
        if (made)
            ::SendMessageW(made, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(gripBitmap));
    }
    // The metadata frame paints around the pane and the organise preset's
    // controls, never over them.
    if (HWND frame = Item(kMetadataFrame))
    {
        ::SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The old procedure is kept because FrameProc passes on what it does not handle. The user
        // data is set first, since FrameProc finds the dialog through it from its very first
        // message.
        framePrevious = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CImportDialog::FrameProc)));
    }
}

// Being a plain window procedure, it has no object of its own and reads the dialog from the
// window's user data. Without a dialog or a kept procedure the message gets the default handling.
LRESULT CImportDialog::FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CImportDialog*>(::GetWindowLongPtrW(frame, GWLP_USERDATA));
    const WNDPROC previous = self ? self->framePrevious : nullptr;
    if (!previous)
        return ::DefWindowProcW(frame, message, wParam, lParam);
    switch (message)
    {
    // Claims the background as done, so nothing is wiped before WM_PAINT fills the area; this
    // avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(frame, &ps);
        RECT client{};
        ::GetClientRect(frame, &client);
        HRGN region = ::CreateRectRgnIndirect(&client);
        for (HWND covered : {self->pane ? self->pane->GetSafeHwnd() : nullptr, self->Item(kOrganizePresets),
                             self->Item(kSaveOrganizePreset), self->Item(kDeleteOrganizePreset)})
        {
            // A hidden or missing control is not cut out of the region, so the area under it is
            // painted like the rest.
            if (!covered || !::IsWindowVisible(covered))
                continue;
            RECT r{};
            ::GetWindowRect(covered, &r);
            ::MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
            HRGN cut = ::CreateRectRgnIndirect(&r);
            ::CombineRgn(region, region, cut, RGN_DIFF);
            ::DeleteObject(cut);
        }
        ::SelectClipRgn(dc, region);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        // Its frame and caption drawn by its own procedure (a frame owns no windows to print).
        ::CallWindowProcW(previous, frame, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT);
        ::SelectClipRgn(dc, nullptr);
        ::DeleteObject(region);
        ::EndPaint(frame, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        // The frame's own procedure back before the window goes.
        ::SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        ::SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
        // CleanUp tests this member, and null tells it that there is nothing left to put back.
        self->framePrevious = nullptr;
        return ::CallWindowProcW(previous, frame, message, wParam, lParam);
    default: return ::CallWindowProcW(previous, frame, message, wParam, lParam);
    }
}

// The client size recorded here is the one the controls were designed for, so this must run before
// RestorePlacement resizes the window.
void CImportDialog::DefineLayout()
{
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    layout->Init(this, client.right, client.bottom);
    using L = CDlgPaneLayout;
    // Each constant says which edges a control follows, and the fixed flags keep its size. The
    // file list uses grows and takes up new room in both directions, while widens stretches
    // sideways only and stays at the bottom.
    const int bottomRight = L::kAnchorRight | L::kAnchorBottom | L::kFixedWidth | L::kFixedHeight;
    const int grows = L::kAnchorLeft | L::kAnchorRight | L::kAnchorTop | L::kAnchorBottom;
    const int count = L::kAnchorRight | L::kAnchorBottom | L::kFixedHeight;
    const int bottomLeft = L::kAnchorLeft | L::kAnchorBottom | L::kFixedWidth | L::kFixedHeight;
    const int widens = L::kAnchorLeft | L::kAnchorRight | L::kAnchorBottom | L::kFixedHeight;
    for (int id : {kClose, kImport, kHelp, kThumbSizePlace, kSaveOrganizePreset, kDeleteOrganizePreset, kSizeGrip,
                   kUnused4, kUnused1})
        layout->AddControl(id, 0, bottomRight);
    layout->AddControl(kFileList, 0, grows);
    layout->AddControl(kCount, 0, count);
    for (int id : std::initializer_list<int>{int(IImportListView::IDC_IMPORT_ALL_FILES), int(IImportListView::IDC_IMPORT_CHECKED_FILES), int(kAdvanced), 21436,
                   kDestination, kBoldSource, kBrowseDestination, kHeading, kBackupList, 21443, kBrowseBackup, kBackup,
                   kSubfolders, kSubfolderFormat, kFormatLabel, kDateLabel, kDateExample, kSubfolderMode,
                   kImportPresets, kRenameTemplate, kRename, kRenameExampleLabel, kRenameExample, kRotate, kDeleteAfter,
                   kEditTemplates, kSaveImportPreset, kDeleteImportPreset, kHeading2, kUnused3})
        layout->AddControl(id, 0, bottomLeft);
    // 21435 is the organise preset's label here: it keeps its size, as
    // widening it would lay it over its own box once the dialog grows.
    layout->AddControl(kOrganizeLabel, 0, bottomLeft);
    for (int id : std::initializer_list<int>{int(kOrganizePresets), int(kMetadataFrame), int(kPanePlace), int(kUnused2)})
        layout->AddControl(id, 0, widens);
}

void CImportDialog::PrepareGroupList()
{
    HWND list = groupList->GetGroupList();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_INFOTIP,
                   LVS_EX_CHECKBOXES | LVS_EX_INFOTIP);
    // The three states' pictures (image 0 is never a state).
    groupStates = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 1);
    // Filling slot 0 shifts the pictures by one: i = 0 and i = 1 both load icon 0, i = 2 loads
    // icon 1 and i = 3 loads icon 2. State n therefore shows icon n - 1.
    for (int i = 0; i < 4; ++i)
        if (HICON picture = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kStateIcons[i == 0 ? 0 : i - 1])))
            ImageList_AddIcon(groupStates, picture);
    ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(groupStates));
    // The count column as wide as the count of every file, the name column the rest.
    RECT client{};
    ::GetClientRect(list, &client);
    const int total = import && import->GetFileList() ? import->GetFileList()->GetItemCount() : 0;
    const std::u16string widest = win32::Format(CImportGroups::kCountFormat, total);
    HDC dc = ::GetDC(list);
    // The text has to be measured in the list's own font. The context's former font goes back
    // before the release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, widest.c_str(), static_cast<int>(widest.size()), &extent);
    SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    // With a client width of 200, a caption height of 23 and a text of 30, the count column gets
    // 30 + 15 = 45 and the name column 200 - 23 - 30 - 17 = 130.
    const int first = client.right - GetSystemMetrics(SM_CYCAPTION);
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, extent.cx + kCountColumnMargin);
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, first - extent.cx - kFirstColumnMargin);
    // The groups object calls back into the dialog: setReacting lets it turn OnGroupItemChanged
    // off and on, and synchronise has the rows' boxes worked out again.
    groups = std::make_unique<CImportGroups>(ImportGroupsOptions{
        .options = OptionsOf(settings.host),
        .setReacting = [this](bool react) { groupsReact = react; },
        .synchronise = [this] { SynchroniseGroupStates(); }});
    groups->FillDateGroups(import ? import->GetFileList() : nullptr, list);
}

void CImportDialog::RestorePlacement()
{
    const AcquireKey key(OptionsOf(settings.host));
    DWORD type = 0;
    std::vector<BYTE> rect;
    DWORD maximized = 0;
    ImportPlacementFacts facts;
    // A saved place counts only if the rectangle is 16 bytes long (four 4-byte numbers) and the
    // maximized flag is there too.
    facts.haveRect = key.Read(kPlacementValue, &type, rect) && rect.size() == 16 &&
                     key.ReadDword(kMaximizedValue, &maximized);
    if (facts.haveRect)
        std::memcpy(&facts.saved, rect.data(), 16);
    // Windows takes a plain function here, so the lambda can capture nothing and the vector
    // travels through the LPARAM.
    EnumDisplayMonitors(nullptr, nullptr,
                        [](HMONITOR, HDC, LPRECT area, LPARAM data) -> BOOL {
                            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*area);
                            return TRUE;
                        },
                        reinterpret_cast<LPARAM>(&facts.monitors));
    facts.virtualScreen = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                               GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                               GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    facts.work = GetMonitorInfoW(MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor)
                     ? monitor.rcWork
                     : RECT{0, 0, minimum.cx, minimum.cy};
    facts.minimum = minimum;
    // The questions to the registry and the system are all asked above; the choice itself sees
    // only the collected facts.
    const RECT r = ChooseImportDialogRect(facts);
    ::MoveWindow(GetSafeHwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // The window is moved first and maximized second, so that restoring it later returns it to the
    // saved rectangle.
    if (facts.haveRect && maximized)
        ::ShowWindow(GetSafeHwnd(), SW_MAXIMIZE);
}

// A missing value, or a number or time of the wrong size, leaves the import state's own setting as
// it is.
void CImportDialog::ReadAdvancedValues()
{
    if (!import)
        return;
    const AcquireKey key(OptionsOf(settings.host));
    DWORD value = 0;
    if (key.ReadDword(kAdvExifDate, &value))
        import->SetDateSource(static_cast<int>(value));
    DWORD type = 0;
    std::vector<BYTE> bytes;
    // The time matters only when the date source is the chosen date. That source may have just
    // been read above, so the two reads must keep this order.
    if (import->GetDateSource() == kDateChosen && key.Read(kAdvSysTime, &type, bytes) &&
        bytes.size() == sizeof(SYSTEMTIME))
    {
        SYSTEMTIME time{};
        std::memcpy(&time, bytes.data(), sizeof time);
        import->SetAdvancedTime(time);
    }
    if (key.ReadDword(kAdvRawJpg, &value))
        import->SetRawJpegMode(static_cast<int>(value));
    if (key.Read(kAdvSubFolder, &type, bytes))
    {
        // The stored text may carry spare nulls or lack one. Ten bytes holding "raw" and two nulls
        // give 5 characters, which the resize below cuts to 3.
        std::u16string text(bytes.size() / 2, u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        import->SetPairSubfolder(text);
    }
}

void CImportDialog::WriteAdvancedValues()
{
    if (!import)
        return;
    const AcquireKey key(OptionsOf(settings.host));
    key.WriteDword(kAdvExifDate, static_cast<DWORD>(import->GetDateSource()));
    // With another date source the time is not written, so one stored earlier stays.
    if (import->GetDateSource() == kDateChosen)
    {
        const SYSTEMTIME time = import->GetAdvancedTime();
        key.Write(kAdvSysTime, REG_BINARY, &time, sizeof time);
    }
    key.WriteDword(kAdvRawJpg, static_cast<DWORD>(import->GetRawJpegMode()));
    const std::u16string& text = import->GetPairSubfolder();
    // The size is in bytes and includes the terminator: "raw" takes (3 + 1) * 2 = 8.
    key.Write(kAdvSubFolder, REG_EXPAND_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

void CImportDialog::SavePlacement()
{
    const AcquireKey key(OptionsOf(settings.host));
    const bool maximized = ::IsZoomed(GetSafeHwnd()) != FALSE;
    key.WriteDword(kMaximizedValue, maximized ? 1 : 0);
    // While maximized only the flag is stored. The rectangle in the registry stays that of the
    // last normal window, which RestorePlacement needs to place the window before maximizing it.
    if (!maximized)
    {
        RECT r{};
        ::GetWindowRect(GetSafeHwnd(), &r);
        key.Write(kPlacementValue, REG_BINARY, &r, sizeof r);
    }
}

// ---- folders ----------------------------------------------------------------------

namespace
{
// The item-ID list an entry of a folder list holds.
LPCITEMIDLIST PidlOfEntry(CComboBoxEx* box, int index)
{
    // An index of -1, a combo's answer for no selection, gives null, so GetCurSel can be passed
    // straight in. The list returned still belongs to the entry and is gone once the entry is
    // deleted.
    if (!box || index < 0)
        return nullptr;
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_LPARAM;
    item.iItem = index;
    return box->GetItem(&item) ? reinterpret_cast<LPCITEMIDLIST>(item.lParam) : nullptr;
}

// The path makes no difference: each folder gets the system's general folder icon.
int SmallIconOf(const std::u16string& path)
{
    (void)path;
    return win::SystemIconIndex(u"folder");
}
} // namespace

int CImportDialog::GetFolderCount(int list) const
{
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    return box && box->GetSafeHwnd() ? box->GetCount() : 0;
}

// A negative index means the current selection, which is how StartImport asks. Without a selection
// the result is empty.
std::u16string CImportDialog::FolderOfEntry(int list, int index) const
{
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    if (!box || !box->GetSafeHwnd())
        return {};
    if (index < 0)
        index = box->GetCurSel();
    return PathOfPidl(PidlOfEntry(box, index));
}

// The entries hold no text of their own, so what comes back was made by OnFolderDisplayInfo and
// may be shortened while the list is closed.
std::u16string CImportDialog::FolderText(int list, int index) const
{
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    WCHAR text[MAX_PATH * 2] = {};
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    item.iItem = index;
    item.pszText = text;
    item.cchTextMax = MAX_PATH * 2;
    return box && box->GetItem(&item) ? std::u16string(text) : std::u16string();
}

void CImportDialog::AddFolder(int list, const std::u16string& path)
{
    LPITEMIDLIST pidl = PathToPidl(path.c_str(), nullptr);
    if (!pidl)
        return;
    AddFolderPidl(list, pidl, /*save=*/true);
    // AddFolderPidl inserts a copy, so the list made here is freed here.
    ShellFree(pidl);
}

// Puts a copy of the folder into the list; the caller keeps its own. With save the entry goes to
// the top, is selected and the list is stored. Without it the entry is appended, which keeps the
// stored order while LoadFolderList fills the box.
void CImportDialog::AddFolderPidl(int list, LPCITEMIDLIST folder, bool save)
{
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    if (!box || !folder)
        return;
    // Listed already: it moves to the top.
    int found = -1;
    for (int i = 0; i < box->GetCount() && found < 0; ++i)
        if (IsSamePIDL(PidlOfEntry(box, i), folder))
            found = i;
    // Copied before the deletion below, because deleting an entry frees the very list that is
    // copied here.
    LPITEMIDLIST copy = CopyPidl(found >= 0 ? PidlOfEntry(box, found) : folder);
    // A folder found again leaves the count as it was, so the last entry is dropped only when a
    // new folder is saved into a full list.
    if (found >= 0)
        box->DeleteItem(found); // frees the entry's own list
    else if (save && box->GetCount() >= kImportListMost)
        box->DeleteItem(box->GetCount() - 1);
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    item.iItem = save ? 0 : box->GetCount();
    // The text is asked for when it is needed, through CBEN_GETDISPINFO, as its form depends on
    // whether the list is open.
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = item.iSelectedImage = SmallIconOf(PathOfPidl(copy));
    item.lParam = reinterpret_cast<LPARAM>(copy);
    const int at = box->InsertItem(&item);
    // The entry owns the copy only once it is inserted; after a failure it must be freed here.
    if (at < 0)
    {
        ShellFree(copy);
        return;
    }
    if (save)
    {
        box->SetCurSel(at);
        SaveFolderList(list);
    }
}

void CImportDialog::LoadFolderList(int list)
{
    const AcquireKey key(OptionsOf(settings.host));
    DWORD type = 0;
    std::vector<BYTE> bytes;
    // Only the binary lists: a value of another type is not one of them.
    if (key.Read(list == kDestination ? kDestinationValue : kBackupValue, &type, bytes) && type == REG_BINARY)
        for (const auto& folder : ReadFolderListValue(bytes.data(), static_cast<DWORD>(bytes.size())))
            AddFolderPidl(list, reinterpret_cast<LPCITEMIDLIST>(folder.data()), /*save=*/false);
    // Only the destination gets a default: an empty list starts with My Pictures, and that is
    // stored at once. An empty backup list stays empty until OnBackupClicked asks for a folder.
    if (list == kDestination && GetFolderCount(list) == 0)
    {
        LPITEMIDLIST pictures = nullptr;
        if (GetMyPicturesPIDL(&pictures) && pictures)
        {
            AddFolderPidl(list, pictures, /*save=*/true);
            ShellFree(pictures);
        }
    }
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    if (box && box->GetCount() > 0)
        box->SetCurSel(0);
}

// Writes the entries from the top down, so that LoadFolderList, which appends them one by one,
// restores the same order.
void CImportDialog::SaveFolderList(int list)
{
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    if (!box)
        return;
    std::vector<std::vector<BYTE>> lists;
    for (int i = 0; i < box->GetCount(); ++i)
        lists.push_back(BytesOf(PidlOfEntry(box, i)));
    const std::vector<BYTE> value = FolderListValue(lists);
    AcquireKey(OptionsOf(settings.host))
        .Write(list == kDestination ? kDestinationValue : kBackupValue, REG_BINARY, value.data(),
               static_cast<DWORD>(value.size()));
}

// Opens the folder browser at the current entry. False means that nothing was chosen and the list
// is unchanged; OnBackupClicked uses that to take the tick back.
bool CImportDialog::BrowseFolder(int list)
{
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    LPITEMIDLIST chosen = nullptr;
    const std::u16string title = Text(IDS_BROWSE_TITLE);
    if (!BrowseForFolder(GetSafeHwnd(), title.c_str(), PidlOfEntry(box, box ? box->GetCurSel() : -1), &chosen,
                         /*newFolderButton=*/true) ||
        !chosen)
        return false;
    AddFolderPidl(list, chosen, /*save=*/true);
    ShellFree(chosen);
    return true;
}

void CImportDialog::OnFolderDisplayInfo(NMHDR* header)
{
    auto* info = reinterpret_cast<NMCOMBOBOXEXW*>(header);
    // Only a request for text that brings a buffer is answered.
    if (!(info->ceItem.mask & CBEIF_TEXT) || !info->ceItem.pszText)
        return;
    const std::u16string path = PathOfPidl(reinterpret_cast<LPCITEMIDLIST>(info->ceItem.lParam));
    std::u16string name = ImportFolderDisplayName(path);
    HWND box = header->hwndFrom;
    // While the list is closed a long path is cut in its middle to fit.
    if (!::SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0))
    {
        RECT client{};
        ::GetClientRect(box, &client);
        // What is left for the text beside the borders, the icon and the drop-down button, less 6
        // pixels. With a width of 250, an edge of 2, an icon of 16 and a scroll bar of 17 that is
        // 250 - 4 - 16 - 17 - 6 = 207.
        const int room = client.right - 2 * GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXSMICON) -
                         GetSystemMetrics(SM_CXVSCROLL) - 6;
        HDC dc = ::GetDC(box);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
        // The lambda measures with the font selected above, so the font must stay selected until
        // the shortening is done.
        name = ShortenInMiddle(name, room, [dc](const std::u16string& t) {
            SIZE size{};
            GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
            return static_cast<int>(size.cx);
        });
        SelectObject(dc, old);
        ::ReleaseDC(box, dc);
    }
    lstrcpynW(info->ceItem.pszText, name.c_str(), info->ceItem.cchTextMax);
}

// The names are not shortened while the list is open, so the open list is made wide enough for the
// longest one, plus the borders, the icon and one average character.
void CImportDialog::OnFolderDropDown(int list)
{
    CComboBoxEx* box = list == kDestination ? destinationBox.get() : backupBox.get();
    if (!box)
        return;
    HDC dc = ::GetDC(box->GetSafeHwnd());
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(box->SendMessage(WM_GETFONT)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int widest = 0;
    for (int i = 0; i < box->GetCount(); ++i)
    {
        const std::u16string name = ImportFolderDisplayName(PathOfPidl(PidlOfEntry(box, i)));
        SIZE size{};
        GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
        widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ::ReleaseDC(box->GetSafeHwnd(), dc);
    box->SendMessage(CB_SETDROPPEDWIDTH,
                     static_cast<WPARAM>(widest + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXSMICON) +
                                         metrics.tmAveCharWidth));
}

void CImportDialog::OnBackupClicked()
{
    backupOn = CheckedState(kBackup);
    // Ticking the box with no folder listed opens the browser at once. If the user cancels, the
    // tick is taken back, so the box is not left on with an empty list.
    if (backupOn && GetFolderCount(kBackupList) == 0)
    {
        backupOn = BrowseFolder(kBackupList) ? 1 : 0;
        SetChecked(kBackup, backupOn);
    }
    // ResetToDefaults leaves the list without a selection although it may have entries; the first
    // one is taken now.
    if (backupOn && backupBox && backupBox->GetCurSel() < 0 && backupBox->GetCount() > 0)
        backupBox->SetCurSel(0);
    MarkModified(/*organise=*/false);
    ::EnableWindow(Item(kBrowseBackup), backupOn);
    ::EnableWindow(Item(kBackupList), backupOn);
}

// ---- subfolders -------------------------------------------------------------------

void CImportDialog::FillSubfolderModes()
{
    HWND combo = Item(kSubfolderMode);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // Goes through the modes 0 to 4, of which a camera is offered one less.
    for (int mode = 0; mode < 5; ++mode)
    {
        // The source's folders are no choice for a camera.
        if (mode == kSubfolderSourceFolder && sourceKind == kImportSourceCamera)
            continue;
        const std::u16string text = Text(kModeTexts[mode]);
        // The mode is kept as the row's data, because a skipped mode makes the row numbers differ
        // from the mode values. Readers must go through CB_GETITEMDATA.
        const int at = static_cast<int>(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), mode);
    }
}

// A mode that is not listed selects row 0. CB_SETCURSEL sends no notice, so the callers refresh
// the subfolder controls themselves.
void CImportDialog::SelectSubfolderMode(int mode)
{
    HWND combo = Item(kSubfolderMode);
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    int select = 0;
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == mode)
            select = i;
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// Brings the subfolder controls in line with the tick and the mode. It begins by reading the
// boxes, so a caller that has changed the members must run LoadControls first or lose the change.
void CImportDialog::RefreshSubfolderControls()
{
    ReadControls();
    HWND modes = Item(kSubfolderMode);
    ::EnableWindow(modes, subfoldersOn);
    if (import)
        import->SetOrganise(subfoldersOn);
    const int selected = static_cast<int>(::SendMessageW(modes, CB_GETCURSEL, 0, 0));
    const int mode =
        selected >= 0 ? static_cast<int>(::SendMessageW(modes, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0)) : 0;
    const bool takesText = subfoldersOn && mode != kSubfolderSourceFolder;
    // Relies on the dated modes being consecutive, from kSubfolderToday to kSubfolderFileDate.
    const bool dated = subfoldersOn && mode >= kSubfolderToday && mode <= kSubfolderFileDate;
    ::EnableWindow(Item(kSubfolderFormat), takesText);
    ::EnableWindow(Item(kFormatLabel), takesText);
    ::ShowWindow(Item(kDateLabel), dated ? SW_SHOW : SW_HIDE);
    ::ShowWindow(Item(kDateExample), dated ? SW_SHOW : SW_HIDE);
    ::SetWindowTextW(Item(kDateLabel), Text(mode == kSubfolderToday ? IDS_DATE_LABEL_TODAY : IDS_DATE_LABEL_EACH).c_str());
    ::SetWindowTextW(Item(kFormatLabel),
                     Text(mode != kSubfolderFixedText ? IDS_FORMAT_LABEL_DATE : IDS_FORMAT_LABEL_NAME).c_str());
    // Loading the list replaces the text in the box, so it happens only when the mode differs from
    // the last one. Callers that want it anyway set the member to -1 beforehand.
    if (mode != subfolderMode)
    {
        subfolderMode = mode;
        LoadFormatList();
    }
    ShowDateExample(WindowText(Item(kSubfolderFormat)));
}

std::vector<std::u16string> CImportDialog::FormatEntries() const
{
    HWND combo = Item(kSubfolderFormat);
    std::vector<std::u16string> entries;
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        const int length = static_cast<int>(::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
        // CB_GETLBTEXTLEN answers -1 on failure; the max turns that into 0, and the extra
        // character is for the terminator.
        std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        entries.push_back(std::move(text));
    }
    return entries;
}

void CImportDialog::SetFormatEntries(const std::vector<std::u16string>& entries, int select)
{
    HWND combo = Item(kSubfolderFormat);
    // Notices that come while the list is rebuilt must not count as the user's edits.
    // OnFormatEdited and the selection case in WindowProc both test this flag.
    formatReacting = false;
    // Emptying a combo box clears its edit field too, so the typed text is kept and put back when
    // no row is to be selected.
    const std::u16string typed = WindowText(combo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const auto& entry : entries)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    if (select >= 0 && select < static_cast<int>(entries.size()))
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
    else
        ::SetWindowTextW(combo, typed.c_str());
    // The flag is true on return, whatever it was before the call.
    formatReacting = true;
}

// Each mode that has a value name keeps its own list in the registry; a mode without one gets an
// empty list.
void CImportDialog::LoadFormatList()
{
    std::vector<std::u16string> entries;
    if (const WCHAR* name = SubfolderFormatValueName(subfolderMode))
    {
        const AcquireKey key(OptionsOf(settings.host));
        DWORD type = 0;
        std::vector<BYTE> bytes;
        if (key.Read(name, &type, bytes))
            entries = ReadFormatListValue(bytes.data(), static_cast<DWORD>(bytes.size()));
        // With nothing stored the dated modes start from the built-in formats. Fixed text has no
        // such formats and starts empty.
        if (entries.empty() && subfolderMode != kSubfolderFixedText)
            entries = SplitFormatPresets(
                Text(subfolderMode == kSubfolderToday ? IDS_DATE_PRESETS_ONE : IDS_DATE_PRESETS_MANY));
    }
    SetFormatEntries(entries, entries.empty() ? -1 : 0);
    // SetFormatEntries puts the old text back when no row is selected, so the text of the former
    // mode has to be cleared here.
    if (entries.empty())
        ::SetWindowTextW(Item(kSubfolderFormat), u"");
}

void CImportDialog::SaveFormatList()
{
    const WCHAR* name = SubfolderFormatValueName(subfolderMode);
    if (!name)
        return;
    const std::u16string value = FormatListValue(FormatEntries());
    AcquireKey(OptionsOf(settings.host))
        .Write(name, REG_MULTI_SZ, value.data(), static_cast<DWORD>(value.size() * sizeof(WCHAR)));
}

// Called when a preset is made from the controls and when an import starts, so the list serves as
// a history with the latest format first.
void CImportDialog::PutFormatTextOnTop(const std::u16string& text)
{
    std::vector<std::u16string> entries = FormatEntries();
    const int selected = static_cast<int>(::SendMessageW(Item(kSubfolderFormat), CB_GETCURSEL, 0, 0));
    PutFormatOnTop(entries, text, selected);
    SetFormatEntries(entries, 0);
    SaveFormatList();
}

void CImportDialog::OnFormatEdited()
{
    if (!formatReacting)
        return;
    HWND combo = Item(kSubfolderFormat);
    std::u16string text = WindowText(combo);
    // The notice of a text the dialog itself put there (a preset's) is no edit.
    if (text == formatSetByDialog)
        return;
    // From here on the text is the user's, so typing the preset's text again counts as an edit.
    formatSetByDialog.clear();
    DWORD start = 0;
    ::SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), 0);
    int caret = static_cast<int>(start);
    if (FilterSubfolderText(text, subfolderMode, &caret))
    {
        // The filter reported a change, so its text goes back into the box with the caret where
        // the filter put it. The flag keeps this write from coming back as another edit.
        formatReacting = false;
        ::SetWindowTextW(combo, text.c_str());
        ::SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(caret, caret));
        formatReacting = true;
    }
    MarkModified(/*organise=*/false);
    ShowDateExample(text);
}

void CImportDialog::ShowDateExample(const std::u16string& format)
{
    // The example is made for today's date, also in the modes that take the date of each file.
    SYSTEMTIME today{};
    GetLocalTime(&today);
    ::SetWindowTextW(Item(kDateExample), SubfolderDateExample(format, today).c_str());
}

// ---- renaming ---------------------------------------------------------------------

void CImportDialog::FillRenameTemplates()
{
    templates.clear();
    HWND combo = Item(kRenameTemplate);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    COptions* options = OptionsOf(settings.host);
    if (!options)
        return;
    CRenameTemplateMap stored;
    options->GetAcquireOptions().Lock()->GetRenameTemplates(stored);
    for (POSITION at = stored.GetStartPosition(); at;)
    {
        CString key;
        TRenameTemplate one;
        stored.GetNextAssoc(at, key, one);
        // A template without a name is left out, as the list shows templates by name and finds
        // them again by it.
        if (one.name.IsEmpty())
            continue;
        templates.push_back({std::u16string(key.GetString()), std::u16string(one.name.GetString()),
                             std::u16string(one.templateText.GetString()), one.skipVideo});
    }
    std::sort(templates.begin(), templates.end(),
              [](const TemplateChoice& a, const TemplateChoice& b) { return a.name < b.name; });
    // Each row's data is the template's index in the vector, since the combo may order its rows in
    // its own way. Go from row to data to template, and refill the vector and the combo together.
    for (size_t i = 0; i < templates.size(); ++i)
    {
        const int at = static_cast<int>(
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(templates[i].name.c_str())));
        ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
}

// Enables the rename controls and works out the example name. Like RefreshSubfolderControls it
// reads the boxes first, so changed members must be loaded into them before the call.
void CImportDialog::RefreshRenameControls()
{
    ReadControls();
    ::EnableWindow(Item(kRenameTemplate), renameOn);
    ::EnableWindow(Item(kEditTemplates), renameOn);
    const bool example = renameOn && sourceKind != kImportSourceCamera;
    ::ShowWindow(Item(kRenameExample), example ? SW_SHOW : SW_HIDE);
    ::ShowWindow(Item(kRenameExampleLabel), example ? SW_SHOW : SW_HIDE);
    std::u16string shown;
    HWND combo = Item(kRenameTemplate);
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    if (renameOn && !templates.empty() && files && files->GetItemCount() > 0)
    {
        int selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        if (selected < 0)
            selected = 0;
        const auto& chosen = templates[static_cast<size_t>(::SendMessageW(combo, CB_GETITEMDATA, selected, 0))];
        // The focused file: the first selected, else the first checked, else the first.
        int focused = files->GetSelection().empty() ? -1 : files->GetSelection().front();
        // Selects the numbering that the loop below expects; the group code switches to mode 1 and
        // back to 0.
        files->SetIndexMode(0);
        for (int i = 0; focused < 0 && i < files->GetItemCount(); ++i)
            if (files->GetCheck(i))
                focused = i;
        if (focused < 0)
            focused = 0;
        import->SetSkipVideo(chosen.skipVideo);
        std::u16string base;
        if (files->GetTargetBaseName(focused, chosen.text, /*counter=*/1, base))
        {
            const std::u16string name = files->GetItemFileName(focused);
            // The template yields only the base name, and the extension comes from the file: a
            // base of "Trip - 1" for IMG_7.CR2 is shown as "Trip - 1.CR2". A name without a dot
            // adds nothing.
            const size_t dot = name.find_last_of(u'.');
            shown = base + (dot == std::u16string::npos ? std::u16string() : name.substr(dot));
        }
    }
    ::SetWindowTextW(Item(kRenameExample), shown.c_str());
}

void CImportDialog::EditRenameTemplates()
{
    HWND combo = Item(kRenameTemplate);
    int selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (selected < 0)
        selected = 0;
    CRenameTemplatesEditorDlg editor({.options = OptionsOf(settings.host),
                                      .catalog = settings.host ? settings.host->GetDatabase() : nullptr,
                                      .parent = this,
                                      .import = import.get()});
    if (!templates.empty())
        editor.SetResultName(
            templates[static_cast<size_t>(::SendMessageW(combo, CB_GETITEMDATA, selected, 0))].name);
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    if (files && files->GetItemCount() > 0)
        editor.SetSampleEntry(files->GetItem(files->GetSelection().empty() ? 0 : files->GetSelection().front()));
    if (editor.DoModal() != IDOK)
        return;
    // The editor may have added, renamed or removed templates, so the combo is refilled and the
    // selection found again by name. A name that is not there selects row 0.
    FillRenameTemplates();
    const int found = static_cast<int>(
        ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(editor.GetResultName().c_str())));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found >= 0 ? found : 0), 0);
    MarkModified(/*organise=*/false);
    RefreshRenameControls();
}

// Turns rotation on and the other four choices off, then resets the lists. It serves the default
// entry of the presets and the state after a preset is deleted.
void CImportDialog::ResetToDefaults()
{
    backupOn = subfoldersOn = renameOn = 0;
    autoRotate = 1;
    deleteAfter = 0;
    // Must come before the refresh calls below, which read the boxes back into these members.
    LoadControls();
    // My Pictures when it is listed, else the first folder.
    int pictures = 0;
    LPITEMIDLIST mine = nullptr;
    if (GetMyPicturesPIDL(&mine) && mine)
    {
        for (int i = 0; i < GetFolderCount(kDestination); ++i)
            if (IsSamePIDL(PidlOfEntry(destinationBox.get(), i), mine))
                pictures = i;
        ShellFree(mine);
    }
    if (destinationBox && destinationBox->GetCount() > 0)
        destinationBox->SetCurSel(pictures);
    subfolderMode = -1;
    SelectSubfolderMode(kSubfolderFixedText);
    RefreshSubfolderControls();
    ::SetWindowTextW(Item(kSubfolderFormat), u"");
    // No backup folder is selected until the box is ticked again; OnBackupClicked then takes the
    // first one.
    if (backupBox)
        backupBox->SetCurSel(-1);
    ::EnableWindow(Item(kBrowseBackup), FALSE);
    ::EnableWindow(Item(kBackupList), FALSE);
    HWND combo = Item(kRenameTemplate);
    const int found = static_cast<int>(::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(kDefaultTemplateName)));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found >= 0 ? found : 0), 0);
    RefreshRenameControls();
}

// ---- the members and the controls -----------------------------------------------------

int CImportDialog::CheckedState(int id) const
{
    return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CImportDialog::SetChecked(int id, int on)
{
    ::SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Copies the boxes into the members. A click does not update each member at once, so code that is
// about to use them calls this first.
void CImportDialog::ReadControls()
{
    backupOn = CheckedState(kBackup);
    subfoldersOn = CheckedState(kSubfolders);
    renameOn = CheckedState(kRename);
    autoRotate = CheckedState(kRotate);
    deleteAfter = CheckedState(kDeleteAfter);
}

// Copies the members into the boxes, the reverse of ReadControls. BM_SETCHECK sends no click
// notice, so no preset gets marked as modified by it.
void CImportDialog::LoadControls()
{
    SetChecked(kBackup, backupOn);
    SetChecked(kSubfolders, subfoldersOn);
    SetChecked(kRename, renameOn);
    SetChecked(kRotate, autoRotate);
    SetChecked(kDeleteAfter, deleteAfter);
    ::EnableWindow(Item(kBrowseBackup), backupOn);
    ::EnableWindow(Item(kBackupList), backupOn);
}

// The import button is not in the list, because OnSelectionChanged decides about it from the
// checked files and importStarted.
void CImportDialog::EnableControls(bool enable)
{
    for (int id : {kFileList, kDestination, kBackupList, kBackup, kSubfolders, kSubfolderMode, kSubfolderFormat, kRename,
                   kRenameTemplate, kRotate, kDeleteAfter, kPanePlace, kThumbSizePlace, kSaveImportPreset,
                   kDeleteImportPreset, kSaveOrganizePreset, kDeleteOrganizePreset, kImportPresets, kOrganizePresets,
                   kBrowseDestination})
        ::EnableWindow(Item(id), enable);
    ::EnableWindow(groupList->GetGroupList(), enable);
}

bool CImportDialog::IsCheckedFilesButtonEnabled()
{
    return ::IsWindowEnabled(Item(IImportListView::IDC_IMPORT_CHECKED_FILES)) != FALSE;
}

void CImportDialog::EnableCheckedFilesButton(bool enable)
{
    ::EnableWindow(Item(IImportListView::IDC_IMPORT_CHECKED_FILES), enable);
}

// SwitchView goes by the state of the boxes, and setting them by message sends no click, so they
// are set first and the switch is called by hand.
void CImportDialog::SwitchToAllFiles()
{
    SetChecked(IImportListView::IDC_IMPORT_ALL_FILES, 1);
    SetChecked(IImportListView::IDC_IMPORT_CHECKED_FILES, 0);
    SwitchView(IImportListView::IDC_IMPORT_ALL_FILES);
}

// ---- presets ----------------------------------------------------------------------

namespace
{
// -3 stands for no selection. It is negative, so the callers' test for data >= 0 still means an
// index into the store.
LPARAM SelectedData(HWND combo)
{
    const int at = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    return at < 0 ? LPARAM(-3) : static_cast<LPARAM>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
} // namespace

// Lets the preset code be written once for both kinds: true means the presets of the metadata
// pane, false those of the import choices.
CImportSettingsBase& CImportDialog::StoreOf(bool organise)
{
    return organise ? static_cast<CImportSettingsBase&>(*organizePresets)
                    : static_cast<CImportSettingsBase&>(*importPresets);
}

// For the import choices this is more than a read: PresetFromControls also puts the format text at
// the top of its list and stores that list.
std::unique_ptr<ImportSettingsBase> CImportDialog::PresetOfChoices(bool organise, bool forRemembering)
{
    if (!organise)
        return PresetFromControls(forRemembering);
    auto preset = std::make_unique<ImportOrganizePreset>();
    if (pane)
        pane->SaveToPreset(*preset);
    return preset;
}

// Only a stored preset that has a name can be deleted; the other rows leave the button disabled.
void CImportDialog::RefreshDeleteButtons()
{
    for (const bool organise : {false, true})
    {
        CImportSettingsBase& store = StoreOf(organise);
        const LPARAM data = SelectedData(Item(organise ? kOrganizePresets : kImportPresets));
        const ImportSettingsBase* preset = data >= 0 ? store.GetAt(static_cast<int>(data)) : nullptr;
        ::EnableWindow(Item(organise ? kDeleteOrganizePreset : kDeleteImportPreset),
                       preset && !preset->name.empty());
    }
}

// Adds a row for modified choices at the top and selects it. Nothing happens if that row is
// already selected or if a named preset is, which stays selected while its choices are changed.
void CImportDialog::MarkModified(bool organise)
{
    HWND combo = Item(organise ? kOrganizePresets : kImportPresets);
    CImportSettingsBase& store = StoreOf(organise);
    const LPARAM data = SelectedData(combo);
    if (data == kModifiedEntry)
        return;
    if (data >= 0)
        if (const ImportSettingsBase* preset = store.GetAt(static_cast<int>(data)); preset && !preset->name.empty())
            return;
    const std::u16string text = Text(IDS_PRESET_MODIFIED);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(combo, CB_SETITEMDATA, 0, kModifiedEntry);
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    (organise ? lastOrganizePreset : lastImportPreset) = 0;
    RefreshDeleteButtons();
}

// Removes the row that MarkModified added, if there is one, and keeps the remembered index and the
// selection on the rows they meant.
void CImportDialog::RemoveModifiedEntry(bool organise)
{
    HWND combo = Item(organise ? kOrganizePresets : kImportPresets);
    int& last = organise ? lastOrganizePreset : lastImportPreset;
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (static_cast<LPARAM>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == kModifiedEntry)
        {
            const int selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
            ::SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
            // Rows below the removed one move up. With the modified entry at 0, a last index of 2
            // becomes 1 and a selection of 3 becomes 2.
            if (i < last)
                --last;
            if (selected > i)
                ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected - 1), 0);
            return;
        }
}

void CImportDialog::OnPresetChosen(bool organise)
{
    RefreshDeleteButtons();
    HWND combo = Item(organise ? kOrganizePresets : kImportPresets);
    int& last = organise ? lastOrganizePreset : lastImportPreset;
    const int selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (selected < 0)
    {
        last = -1;
        return;
    }
    const LPARAM data = SelectedData(combo);
    if (data == kDefaultEntry)
    {
        // Choosing the default entry again neither asks nor changes anything.
        if (selected == last)
            return;
        // The defaults replace what is set in the controls, so the user is asked first. After a no
        // the former row is selected again, and the delete buttons follow it.
        if (MessageBoxW(GetSafeHwnd(), Text(IDS_ASK_DEFAULT_PRESET).c_str(), Text(IDS_CAPTION).c_str(),
                        MB_YESNO | MB_ICONQUESTION) != IDYES)
        {
            ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(last), 0);
            RefreshDeleteButtons();
            return;
        }
    }
    last = selected;
    // This row stands for the controls as they are, so there is nothing to apply.
    if (data == kModifiedEntry)
        return;
    RemoveModifiedEntry(organise);
    // The row may have moved up by one, so the index is read again after the removal.
    last = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (data == kDefaultEntry)
    {
        if (organise)
        {
            if (pane)
                pane->ClearAll();
        }
        else
            ResetToDefaults();
        return;
    }
    if (organise)
    {
        if (const ImportOrganizePreset* preset = organizePresets->Get(static_cast<int>(data)); preset && pane)
        {
            // Cleared first, so that values from before do not remain in fields that the preset
            // leaves out.
            pane->ClearAll();
            pane->LoadFromPreset(*preset);
        }
        return;
    }
    // A whole copy of the preset is kept, because PresetFromControls later needs parts of it that
    // the controls may be unable to show.
    if (const ImportSettings* preset = importPresets->Get(static_cast<int>(data)))
    {
        if (import)
            import->SetSkipVideo(preset->templateFlag ? 1 : 0);
        *appliedPreset = *preset;
        ApplyImportPreset(*preset);
    }
}

// Works in a fixed order: the members and lists are set, LoadControls fills the boxes, and only
// then the refresh calls run, as they read the boxes back.
void CImportDialog::ApplyImportPreset(const ImportSettings& preset)
{
    formatReacting = false;
    // The preset's folder moves to the top of the list, or is added there, and the list is stored.
    // A preset without one takes the first folder listed.
    if (preset.destination)
        AddFolderPidl(kDestination, preset.destination.get(), /*save=*/true);
    else if (destinationBox && destinationBox->GetCount() > 0)
        destinationBox->SetCurSel(0);
    backupOn = preset.backupOn ? 1 : 0;
    if (preset.backupFolder)
        AddFolderPidl(kBackupList, preset.backupFolder.get(), /*save=*/true);
    else
    {
        // Without a stored folder the backup is switched off, whatever the preset's own flag says.
        backupOn = 0;
        if (backupBox)
            backupBox->SetCurSel(backupBox->GetCount() > 0 ? 0 : -1);
    }
    // The mode list of a camera has no entry for the source's folders, so subfolders are switched
    // off instead. PresetFromControls brings the preset's choice back when the choices are
    // remembered.
    if (sourceKind == kImportSourceCamera && preset.subfolderMode == kSubfolderSourceFolder)
        subfoldersOn = 0;
    else
    {
        subfoldersOn = preset.subfoldersOn ? 1 : 0;
        SelectSubfolderMode(preset.subfolderMode);
    }
    renameOn = preset.renameOn ? 1 : 0;
    HWND combo = Item(kRenameTemplate);
    const int found = static_cast<int>(::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(preset.templateName.c_str())));
    // A template that is no longer listed leaves the present selection as it is.
    if (found >= 0)
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    autoRotate = preset.rotateOn ? 1 : 0;
    deleteAfter = sourceKind == kImportSourceDisc ? 0 : (preset.deleteOn ? 1 : 0);
    LoadControls();
    ReadControls();
    subfolderMode = -1;
    RefreshSubfolderControls();
    // Set after the refresh, which loads the format list and would replace the text. The member
    // lets OnFormatEdited recognise the notice for this text and not take it for an edit.
    formatSetByDialog = preset.subfolderText;
    ::SetWindowTextW(Item(kSubfolderFormat), preset.subfolderText.c_str());
    ShowDateExample(preset.subfolderText);
    formatReacting = true;
    RefreshRenameControls();
}

std::unique_ptr<ImportSettings> CImportDialog::PresetFromControls(bool forRemembering)
{
    ReadControls();
    auto preset = std::make_unique<ImportSettings>();
    // The preset needs a copy of its own, since the entry's list is freed together with the entry.
    if (LPCITEMIDLIST folder = PidlOfEntry(destinationBox.get(), destinationBox ? destinationBox->GetCurSel() : -1))
        preset->destination.reset(CopyPidl(folder));
    if (LPCITEMIDLIST folder = PidlOfEntry(backupBox.get(), backupBox ? backupBox->GetCurSel() : -1))
        preset->backupFolder.reset(CopyPidl(folder));
    preset->backupOn = backupOn != 0;
    preset->subfoldersOn = subfoldersOn != 0;
    const int modeAt = static_cast<int>(::SendMessageW(Item(kSubfolderMode), CB_GETCURSEL, 0, 0));
    preset->subfolderMode = static_cast<int16_t>(
        modeAt >= 0 ? ::SendMessageW(Item(kSubfolderMode), CB_GETITEMDATA, static_cast<WPARAM>(modeAt), 0) : 0);
    const std::u16string text = WindowText(Item(kSubfolderFormat));
    PutFormatTextOnTop(text);
    preset->subfolderText = text;
    preset->renameOn = renameOn != 0;
    HWND combo = Item(kRenameTemplate);
    const int templateAt = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (templateAt >= 0 && !templates.empty())
        preset->templateName = templates[static_cast<size_t>(::SendMessageW(combo, CB_GETITEMDATA, templateAt, 0))].name;
    preset->rotateOn = autoRotate != 0;
    preset->deleteOn = deleteAfter != 0;
    preset->templateFlag = import && import->GetSkipVideo() != 0;
    // A choice the dialog does not offer a camera is kept from the preset applied.
    if (forRemembering && sourceKind == kImportSourceCamera && !subfoldersOn &&
        appliedPreset->subfolderMode == kSubfolderSourceFolder)
    {
        // A preset with the source's folders switched on, applied to a camera, shows as off but is
        // remembered as on. Saving under a name passes forRemembering as false and stores what the
        // controls show.
        preset->subfolderText = appliedPreset->subfolderText;
        preset->subfolderMode = kSubfolderSourceFolder;
        preset->subfoldersOn = appliedPreset->subfoldersOn;
    }
    return preset;
}

void CImportDialog::SavePreset(bool organise)
{
    if (!organise)
        ReadControls();
    HWND combo = Item(organise ? kOrganizePresets : kImportPresets);
    CImportSettingsBase& store = StoreOf(organise);
    const LPARAM data = SelectedData(combo);
    const ImportSettingsBase* selected = data >= 0 ? store.GetAt(static_cast<int>(data)) : nullptr;
    // A copy, because the preset it comes from may be removed from the store further down.
    const std::u16string previousName = selected ? selected->name : std::u16string();
    const int previousIndex = selected && !previousName.empty() ? store.FindByName(previousName) : -1;
    CSettingNameDlg ask({.title = Text(IDS_PRESET_NAME_TITLE), .parent = this});
    ask.SetName(previousName);
    if (ask.DoModal() != IDOK)
        return;
    std::u16string name = ask.GetName();
    const auto first = name.find_first_not_of(u' ');
    // Blanks at both ends are cut; a name of blanks only becomes empty.
    name = first == std::u16string::npos ? std::u16string() : name.substr(first, name.find_last_not_of(u' ') - first + 1);
    std::unique_ptr<ImportSettingsBase> made = PresetOfChoices(organise, /*forRemembering=*/false);
    made->name = name;
    store.RemoveAt(store.FindByName(name));
    // The same name, upper and lower case aside, keeps its place: "Trip" at index 2 saved as
    // "trip" goes back to index 2. Any other name is inserted with -1.
    const bool samePlace = previousIndex >= 0 && win32::Utf16Lower(name) == win32::Utf16Lower(previousName);
    store.Insert(std::move(made), samePlace ? previousIndex : -1);
    store.Save();
    // The rows are rebuilt from the store, so the new preset's row has to be looked up by name
    // again.
    store.FillCombo(combo);
    store.SelectComboItem(combo, store.FindByName(name));
    (organise ? lastOrganizePreset : lastImportPreset) = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    RefreshDeleteButtons();
}

void CImportDialog::DeletePreset(bool organise)
{
    if (!organise)
        ReadControls();
    HWND combo = Item(organise ? kOrganizePresets : kImportPresets);
    CImportSettingsBase& store = StoreOf(organise);
    const LPARAM data = SelectedData(combo);
    const ImportSettingsBase* selected = data >= 0 ? store.GetAt(static_cast<int>(data)) : nullptr;
    if (!selected || selected->name.empty())
        return;
    // A copy, since RemoveByName takes away the preset that selected points to.
    const std::u16string name = selected->name;
    if (MessageBoxW(GetSafeHwnd(), win32::Format(Text(IDS_ASK_DELETE_PRESET).c_str(), name.c_str()).c_str(),
                    Text(IDS_CAPTION).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    store.RemoveByName(name);
    store.Save();
    store.FillCombo(combo);
    // The choices go back to the defaults without the question from OnPresetChosen, as the user
    // has just confirmed the deletion.
    if (organise)
    {
        if (pane)
            pane->ClearAll();
    }
    else
        ResetToDefaults();
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    (organise ? lastOrganizePreset : lastImportPreset) = 0;
    RefreshDeleteButtons();
}

// Hands the choices of both kinds to their stores, with the index of the selected preset or -1 for
// none. Only StartImport calls it, so closing the dialog remembers nothing.
void CImportDialog::RememberChoices()
{
    for (const bool organise : {false, true})
    {
        CImportSettingsBase& store = StoreOf(organise);
        std::unique_ptr<ImportSettingsBase> used = PresetOfChoices(organise, /*forRemembering=*/true);
        const LPARAM data = SelectedData(Item(organise ? kOrganizePresets : kImportPresets));
        RememberImportSettings(store, std::move(used), data >= 0 ? static_cast<int>(data) : -1);
    }
}

// ---- groups and views -------------------------------------------------------------

namespace
{
int RowState(HWND list, int row)
{
    return static_cast<int>(
        (::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >>
        12);
}

// When grouped by date, the row's data is the packed date by which DateGroup finds the files.
LPARAM RowData(HWND list, int row)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

// When grouped by type, the first column's text is the key for TypeGroup. At most 127 characters
// are read.
std::u16string RowText(HWND list, int row)
{
    WCHAR text[128] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 128;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}
} // namespace

// The list view keeps the state image in bits 12 to 15, so state 2 is sent as 0x2000. The mask
// leaves the other state bits alone.
void CImportDialog::SetGroupState(int row, int state)
{
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(state);
    ::SendMessageW(groupList->GetGroupList(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
}

// Works out each row's box from the check marks of its files. Row 0 stands for all files, so the
// loop starts at 1 and row 0 is set last. While updatingGroups is set, the notices these changes
// cause are not taken for clicks.
void CImportDialog::SynchroniseGroupStates()
{
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    if (updatingGroups || !files || !groups)
        return;
    updatingGroups = true;
    HWND list = groupList->GetGroupList();
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const bool byType = groupList->GetGroupingMode() == CListComboCtrl::kByFileType;
    int full = 0, some = 0, groupCount = 0;
    const auto stateOf = [&](const std::vector<int>& members) {
        // The groups hold file numbers in mode 1, while the other code expects mode 0, so the mode
        // is switched back right after counting.
        files->SetIndexMode(1);
        int checked = 0;
        for (int index : members)
            checked += files->GetCheck(index) ? 1 : 0;
        files->SetIndexMode(0);
        // A group without files counts as fully checked, since 0 equals 0.
        return checked == static_cast<int>(members.size()) ? kGroupAll : checked == 0 ? kGroupNone : kGroupSome;
    };
    for (int row = 1; row < rows; ++row)
    {
        const std::vector<int>* members =
            byType ? groups->TypeGroup(RowText(list, row))
                   : groups->DateGroup(CFileDate::FromPacked(static_cast<DWORD>(RowData(list, row))));
        // A row that belongs to no group keeps its state and is not counted.
        if (!members)
            continue;
        const int state = stateOf(*members);
        SetGroupState(row, state);
        ++groupCount;
        full += state == kGroupAll;
        some += state == kGroupSome;
    }
    // Groups in the states all, some and none give full = 1 and some = 1 of 3. That is not every
    // group, but 2 is above 0, so row 0 shows some.
    SetGroupState(0, groupCount > 0 && full == groupCount ? kGroupAll : full + some > 0 ? kGroupSome : kGroupNone);
    updatingGroups = false;
}

void CImportDialog::OnGroupItemChanged(NMHDR* header)
{
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    if (!groupsReact || updatingGroups || !files || change->iItem < 0 || !(change->uChanged & LVIF_STATE))
        return;
    // The state image is shifted down from bits 12 to 15. An old state of 0 means the row had no
    // box yet, as when it is being inserted, so that is no click.
    const UINT oldState = (change->uOldState & LVIS_STATEIMAGEMASK) >> 12;
    const UINT newState = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
    if (oldState == newState || oldState == 0)
        return;
    // Decided by the old state, as the control simply steps to its next picture. An empty or
    // partly checked group becomes fully checked, and a full one is cleared.
    const bool check = oldState != kGroupAll;
    HWND list = groupList->GetGroupList();
    // The first row with no data is the one for all files, whichever way the list is grouped.
    if (RowData(list, change->iItem) == 0 && change->iItem == 0)
    {
        files->SetAllChecks(check);
        SynchroniseGroupStates();
        return;
    }
    const bool byType = groupList->GetGroupingMode() == CListComboCtrl::kByFileType;
    const std::vector<int>* members =
        byType ? groups->TypeGroup(RowText(list, change->iItem))
               : groups->DateGroup(CFileDate::FromPacked(static_cast<DWORD>(RowData(list, change->iItem))));
    if (!members)
        return;
    files->SetIndexMode(1);
    // While the flag is set SynchroniseGroupStates does nothing, so the boxes are worked out once,
    // after all the files have been changed.
    updatingGroups = true;
    files->SetChecks(*members, check);
    updatingGroups = false;
    files->SetIndexMode(0);
    SynchroniseGroupStates();
}

void CImportDialog::Regroup()
{
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    if (!files || !groups)
        return;
    // The groups are filled from the list of all files, so a view of the checked files is left for
    // the filling and entered again afterwards.
    const bool wasChecked = listViewMode == 1;
    if (wasChecked)
    {
        listViewMode = 0;
        files->ShowAllFiles(/*refresh=*/true);
    }
    HWND list = groupList->GetGroupList();
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    if (groupList->GetGroupingMode() == CListComboCtrl::kByFileType)
        groups->FillTypeGroups(files, list);
    else
        groups->FillDateGroups(files, list);
    if (wasChecked)
    {
        listViewMode = 1;
        files->ShowCheckedOnly();
    }
    if (fileView)
        fileView->Reload();
}

void CImportDialog::SwitchView(int button)
{
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    if (!files)
        return;
    if (button == IImportListView::IDC_IMPORT_CHECKED_FILES)
    {
        // Nothing to do if the button is not set or its view is already shown.
        if (!CheckedState(button) || checkedFilesView)
            return;
        files->ShowCheckedOnly();
        listViewMode = 1;
        checkedFilesView = true;
        allFilesView = false;
    }
    else
    {
        // With no file checked the buttons are set to all files, so the test below lets that view
        // through.
        if (files->GetCheckedCount() == 0)
        {
            SetChecked(IImportListView::IDC_IMPORT_ALL_FILES, 1);
            SetChecked(IImportListView::IDC_IMPORT_CHECKED_FILES, 0);
        }
        if (!CheckedState(button) || allFilesView)
            return;
        // A refresh is asked for only when the view of checked files is being left.
        files->ShowAllFiles(/*refresh=*/listViewMode == 1);
        listViewMode = 0;
        allFilesView = true;
        checkedFilesView = false;
    }
    if (fileView)
    {
        fileView->Reload();
        fileView->RequestVisibleThumbnails();
    }
}

void CImportDialog::FeedPane()
{
    if (!pane || pane->IsDefaultMode())
        return;
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    if (!files)
        return;
    std::vector<CImportFileMetadata*> objects;
    // With nothing selected the pane works on all files.
    if (files->GetSelection().empty())
        files->GetAllMetadata(objects);
    else
        files->GetSelectedMetadata(objects);
    pane->SetFiles(objects);
}

// Brings the window in line with the file list. It runs for the message that Update posts and once
// directly at start-up, so it must cope with a missing file list.
void CImportDialog::OnSelectionChanged()
{
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    // When only checked files are shown, a change can add or remove rows, so the view is loaded
    // again; otherwise repainting is enough.
    if (fileView && files && files->IsShowingCheckedOnly())
        fileView->Reload();
    else if (fileView && fileView->GetList())
        fileView->GetList()->Invalidate();
    SynchroniseGroupStates();
    const int checked = files ? files->GetCheckedCount() : 0;
    ::SetWindowTextW(Item(kCount), win32::Format(Text(IDS_CHECKED_COUNT).c_str(), checked).c_str());
    ::EnableWindow(Item(kImport), checked > 0 && !importStarted);
    RefreshRenameControls();
    FeedPane();
}

// ---- the import ---------------------------------------------------------------------

void CImportDialog::OnOK()
{
    // Once an import has started, pressing the button only brings its progress window forward.
    // EndDialog is left to StartImport, so a refused choice keeps the dialog open.
    if (importStarted)
    {
        if (progress)
        {
            ::SetForegroundWindow(progress->GetSafeHwnd());
            progress->ShowWindow(SW_SHOW);
        }
        return;
    }
    StartImport();
}

// Checks the choices first, stores them next and hands the import over last. A refused folder or
// format returns false before the presets, the options and the placement are stored.
bool CImportDialog::StartImport()
{
    CImportFLController* files = import ? import->GetFileList() : nullptr;
    CLumioApp* app = GetLumioApp();
    CBackgroundEngine* engine = settings.engine ? settings.engine : app ? app->GetBackgroundEngine() : nullptr;
    if (!files || files->GetCheckedCount() == 0 || !engine)
        return false;
    ReadControls();
    // The destination, made with every missing folder.
    const std::u16string destination = FolderOfEntry(kDestination, -1);
    // An empty path means no folder is selected or the item lies outside the file system; it is
    // refused like a folder that cannot be made.
    if (destination.empty() || (!win32::IsDirectoryPath(destination.c_str()) && !CreateDirectoryPath(destination.c_str(), nullptr)))
    {
        MessageBoxW(GetSafeHwnd(), Text(IDS_DESTINATION_FAILED).c_str(), Text(IDS_CAPTION).c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    import->SetDestinationFolder(destination);
    import->SetBackupFolder(std::u16string());
    if (backupOn && backupBox && backupBox->GetCurSel() >= 0)
    {
        const std::u16string backup = FolderOfEntry(kBackupList, -1);
        if (!backup.empty() && !win32::IsDirectoryPath(backup.c_str()) && !CreateDirectoryPath(backup.c_str(), nullptr))
        {
            MessageBoxW(GetSafeHwnd(), Text(IDS_BACKUP_FAILED).c_str(), Text(IDS_CAPTION).c_str(),
                        MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        import->SetBackupFolder(backup);
    }
    import->SetOrganise(subfoldersOn);
    const int modeAt = static_cast<int>(::SendMessageW(Item(kSubfolderMode), CB_GETCURSEL, 0, 0));
    subfolderMode =
        modeAt >= 0 ? static_cast<int>(::SendMessageW(Item(kSubfolderMode), CB_GETITEMDATA, modeAt, 0)) : 0;
    if (subfoldersOn)
    {
        std::u16string text = WindowText(Item(kSubfolderFormat));
        // The text is checked only while its box is enabled; with the source's own folders it
        // plays no part.
        if (::IsWindowEnabled(Item(kSubfolderFormat)))
            if (const UINT refusal = CheckSubfolderText(text, subfolderMode))
            {
                MessageBoxW(GetSafeHwnd(), Text(refusal).c_str(), Text(IDS_CAPTION).c_str(), MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
        // The normalised text goes back into the box, so that the import, the format list and the
        // remembered preset all get the same one.
        text = NormaliseSubfolderText(text);
        ::SetWindowTextW(Item(kSubfolderFormat), text.c_str());
        PutFormatTextOnTop(text);
        const bool dated = subfolderMode >= kSubfolderToday && subfolderMode <= kSubfolderFileDate;
        import->SetSubfolder(text.c_str(), dated ? 1 : 0, subfolderMode);
    }
    HWND combo = Item(kRenameTemplate);
    const int templateAt = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    import->SetRenameTemplate(u"");
    // The template was emptied just above, so without renaming the import gets none.
    if (renameOn && templateAt >= 0 && !templates.empty())
    {
        const auto& chosen = templates[static_cast<size_t>(::SendMessageW(combo, CB_GETITEMDATA, templateAt, 0))];
        import->SetSkipVideo(chosen.skipVideo);
        import->SetRenameTemplate(chosen.text.c_str());
    }
    import->SetRotate(autoRotate);
    import->SetDeleteAfterCopy(deleteAfter);
    // These two choices also become the program's options, from which OnInitDialog starts the next
    // time.
    if (COptions* options = OptionsOf(settings.host))
    {
        auto acquire = options->GetAcquireOptions();
        auto locked = acquire.Lock();
        locked->autoRotate = autoRotate;
        locked->deleteFiles = deleteAfter;
        locked->Save();
    }
    // Has to run while the controls are still filled, because CleanUp empties the folder lists
    // that the presets take their folders from.
    RememberChoices();
    if (pane)
        pane->CopyDefaultToCheckedFiles();
    SavePlacement();
    WriteAdvancedValues();
    EnableControls(false);
    importStarted = true;
    // A plain pointer for the rest of the function, since import is moved to the progress window
    // just below and is null afterwards.
    CImportInfo* state = import.get();
    handedOver = state;
    progress = CImportSmallDlg::Create({.import = std::move(import),
                                        .frame = settings.frame,
                                        .toolbar = settings.toolbar,
                                        .button = settings.button,
                                        .showFolders = settings.showFolders,
                                        .watchFolders = settings.watchFolders});
    if (!progress)
        return false;
    auto* task = new CImportBackgroundTask(engine, state, progress->GetSafeHwnd());
    // The progress window holds the import state and learns from this notice that the task's
    // thread has ended, so that the state is not freed while the task still uses it.
    task->SetOnThreadEnded(progress->ThreadEndedNotice());
    if (settings.onFinished)
        task->SetOnFinished(settings.onFinished);
    state->SetTask(task);
    state->SetCompactWindow(1);
    if (settings.onStarted)
        settings.onStarted(*state);
    // The task may start on its own thread at once, so its notices and its link to the state are
    // set before this call. It is not touched afterwards, as the engine may already have deleted
    // it.
    taskId = engine->QueueTask(task);
    ::SetForegroundWindow(progress->GetSafeHwnd());
    progress->ShowWindow(SW_SHOWNOACTIVATE);
    // Comes before EndDialog, while the child windows still exist.
    CleanUp();
    EndDialog(IDOK);
    return true;
}

// Undoes what ties the dialog to the file list and to its child windows. StartImport and WM_CLOSE
// both call it just before EndDialog.
void CImportDialog::CleanUp()
{
    if (CImportInfo* state = GetImportInfo())
        if (CImportFLController* files = state->GetFileList())
            files->Detach(this);
    if (fileView)
        fileView->StopThumbnails();
    // The folder lists free their item-ID lists as their entries go.
    for (CComboBoxEx* box : {destinationBox.get(), backupBox.get()})
        if (box && box->GetSafeHwnd())
            box->SendMessage(CB_RESETCONTENT);
    // The framed area's own procedure back.
    if (HWND frame = Item(kMetadataFrame); frame && framePrevious)
    {
        ::SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(framePrevious));
        ::SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
        framePrevious = nullptr;
    }
}

namespace
{
// The dialog's tab stops in order: its own controls and, in their place,
// those of the child windows that hold controls of their own (the group
// list, the metadata pane and its shown page).
void CollectTabStops(HWND parent, std::vector<HWND>& out)
{
    // Siblings are visited in z-order, which is the tab order. A hidden or disabled window is
    // passed over together with everything inside it.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        if (!::IsWindowVisible(child) || !::IsWindowEnabled(child))
            continue;
        // A window with this style only holds other controls: its children take its place in the
        // order and it is no stop itself.
        if (::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
        {
            CollectTabStops(child, out);
            continue;
        }
        if (::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
            out.push_back(child);
    }
}
} // namespace

// Moves the focus to the next or previous stop. The stops are collected anew for each key, so
// controls that were just shown or enabled are included.
bool CImportDialog::MoveTabFocus(bool back)
{
    std::vector<HWND> stops;
    CollectTabStops(GetSafeHwnd(), stops);
    if (stops.empty())
        return false;
    // The focus may be a control's own child (a drop-down box's edit).
    HWND focus = ::GetFocus();
    auto at = stops.end();
    // Climbs from the focused window through its parents until one of them is a stop, and gives up
    // on reaching the dialog.
    for (HWND w = focus; w && w != GetSafeHwnd() && at == stops.end(); w = ::GetParent(w))
        at = std::find(stops.begin(), stops.end(), w);
    const size_t count = stops.size();
    size_t next = 0;
    if (at == stops.end())
        next = back ? count - 1 : 0;
    else
    {
        const size_t now = static_cast<size_t>(at - stops.begin());
        // Wraps at both ends. With 5 stops, back from 0 gives (0 + 5 - 1) % 5 = 4 and forward from
        // 4 gives 0; adding the count first keeps the unsigned number from running below zero.
        next = back ? (now + count - 1) % count : (now + 1) % count;
    }
    ::SetFocus(stops[next]);
    return true;
}

BOOL CImportDialog::PreTranslateMessage(MSG* message)
{
    // Escape is turned into WM_CLOSE, so that it passes through CleanUp like the close button.
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE)
    {
        ::PostMessageW(GetSafeHwnd(), WM_CLOSE, 0, 0);
        return TRUE;
    }
    // Tab and Shift+Tab step through every control, the child windows'
    // too, before any control takes the key (the file list wants every key).
    if (message->message == WM_KEYDOWN && message->wParam == VK_TAB && ::GetKeyState(VK_CONTROL) >= 0 &&
        ::GetKeyState(VK_MENU) >= 0 && (message->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), message->hwnd)))
        return MoveTabFocus(/*back=*/::GetKeyState(VK_SHIFT) < 0) ? TRUE : FALSE;
    return CDialog::PreTranslateMessage(message);
}

LRESULT CImportDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registered messages have no number at compile time and cannot be case labels, so they are
    // compared before the switch.
    if (message == SelectionChangedMessage())
    {
        OnSelectionChanged();
        return 0;
    }
    if (message == COfflineThumbSizeCtrl::SizeChangedMessage())
    {
        if (fileView)
            fileView->SetThumbSize(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    switch (message)
    {
    case kPaneChangedMessage:
        if (wParam == 2 || wParam == 3)
            MarkModified(/*organise=*/true);
        return 0;
    case WM_SIZE:
    {
        // The base class comes first, then the layout moves the controls, and only then can the
        // group list be fitted to the file list's new place.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        layout->OnSize(LOWORD(lParam), HIWORD(lParam));
        // The group list beside the file list: x 10, the list's top and height.
        if (fileView && fileView->GetList() && groupList->GetSafeHwnd())
        {
            // The file list's rectangle is turned into client coordinates for the move. The group
            // list's is used for its width alone and can stay in screen coordinates.
            RECT listRect{}, groupRect{};
            ::GetWindowRect(fileView->GetList()->GetSafeHwnd(), &listRect);
            ::GetWindowRect(groupList->GetSafeHwnd(), &groupRect);
            ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&listRect), 2);
            ::MoveWindow(groupList->GetSafeHwnd(), 10, listRect.top, groupRect.right - groupRect.left,
                         listRect.bottom - listRect.top, TRUE);
        }
        ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return result;
    }
    case WM_GETMINMAXINFO:
    {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
        return 0;
    }
    case WM_CLOSE:
        // The way out without an import: Escape and the close button both post this message.
        CleanUp();
        EndDialog(0);
        return 0;
    case WM_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if ((header->idFrom == kDestination || header->idFrom == kBackupList) && header->code == CBEN_GETDISPINFOW)
        {
            OnFolderDisplayInfo(header);
            return 0;
        }
        if ((header->idFrom == kDestination || header->idFrom == kBackupList) && header->code == CBEN_DELETEITEM)
        {
            // Runs for each entry that goes, whether by DeleteItem or by CB_RESETCONTENT. Code
            // that removes an entry must therefore not free its item-ID list as well.
            ShellFree(reinterpret_cast<void*>(reinterpret_cast<NMCOMBOBOXEXW*>(header)->ceItem.lParam));
            return 0;
        }
        if (header->idFrom == CListComboCtrl::kGroups && header->code == LVN_ITEMCHANGED)
        {
            OnGroupItemChanged(header);
            return 0;
        }
        if (header->idFrom == CListComboCtrl::kGroups && header->code == NM_CUSTOMDRAW)
        {
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            // Custom draw goes in steps: the list stage asks for notices per item, the item stage
            // for notices per column, and only the column stage can give the counts their own
            // colour.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
                return CDRF_NOTIFYSUBITEMDRAW;
            if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
                draw->clrText = draw->iSubItem == 1 ? kCountColour : GetSysColor(COLOR_WINDOWTEXT);
            return CDRF_DODEFAULT;
        }
        break;
    }
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id)
        {
        case kClose: ::PostMessageW(GetSafeHwnd(), WM_CLOSE, 0, 0); return 0;
        // Swallowed here, so that the base class does not end the dialog without CleanUp.
        case IDCANCEL: return 0;
        case kBrowseDestination:
        case kBrowseBackup:
            if (BrowseFolder(id == kBrowseDestination ? kDestination : kBackupList))
                MarkModified(/*organise=*/false);
            return 0;
        case kDestination:
        case kBackupList:
            if (code == CBN_DROPDOWN)
                OnFolderDropDown(id);
            else if (code == CBN_SELCHANGE)
            {
                MarkModified(/*organise=*/false);
                CComboBoxEx* box = id == kDestination ? destinationBox.get() : backupBox.get();
                if (LPCITEMIDLIST chosen = PidlOfEntry(box, box->GetCurSel()))
                {
                    // A copy is passed, because moving the entry to the top deletes the old one
                    // and frees the list that chosen points to.
                    LPITEMIDLIST copy = CopyPidl(chosen);
                    AddFolderPidl(id, copy, /*save=*/true);
                    ShellFree(copy);
                }
            }
            return 0;
        case kBackup: OnBackupClicked(); return 0;
        case kSubfolders:
            MarkModified(/*organise=*/false);
            // Has the stored format list loaded again although the mode is the same.
            subfolderMode = -1;
            RefreshSubfolderControls();
            return 0;
        case kSubfolderMode:
            if (code == CBN_SELCHANGE)
            {
                MarkModified(/*organise=*/false);
                RefreshSubfolderControls();
            }
            return 0;
        case kSubfolderFormat:
            if (code == CBN_EDITCHANGE)
                OnFormatEdited();
            else if (code == CBN_SELCHANGE && formatReacting)
            {
                MarkModified(/*organise=*/false);
                std::vector<std::u16string> entries = FormatEntries();
                const int at = static_cast<int>(::SendMessageW(Item(kSubfolderFormat), CB_GETCURSEL, 0, 0));
                // The text is taken from the list, because the edit field does not hold the new
                // choice yet when this notice comes.
                const std::u16string chosen = at >= 0 && at < int(entries.size()) ? entries[size_t(at)] : u"";
                // No text is given, only the row number; afterwards row 0 is selected and the new
                // order is stored.
                PutFormatOnTop(entries, u"", at);
                SetFormatEntries(entries, 0);
                SaveFormatList();
                ShowDateExample(chosen);
            }
            return 0;
        case kRename:
        case kRenameTemplate:
            // The box reacts to a click, but the template list only to a new selection, as it
            // sends other notices too.
            if (id == kRename || code == CBN_SELCHANGE)
            {
                MarkModified(/*organise=*/false);
                RefreshRenameControls();
            }
            return 0;
        case kRotate:
        case kDeleteAfter: MarkModified(/*organise=*/false); return 0;
        case kEditTemplates: EditRenameTemplates(); return 0;
        case kImportPresets:
        case kOrganizePresets:
            if (code == CBN_SELCHANGE)
                OnPresetChosen(id == kOrganizePresets);
            return 0;
        case kSaveImportPreset: SavePreset(false); return 0;
        case kSaveOrganizePreset: SavePreset(true); return 0;
        case kDeleteImportPreset: DeletePreset(false); return 0;
        case kDeleteOrganizePreset: DeletePreset(true); return 0;
        case kHelp: ::HtmlHelpW(GetSafeHwnd(), HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpContext); return 0;
        case kAdvanced:
            if (import)
            {
                CImportAdvDialog advanced(import.get(), this);
                // The result is not needed: the dialog changes the import state directly and
                // undoes its changes itself on cancel.
                advanced.DoModal();
            }
            return 0;
        case IImportListView::IDC_IMPORT_ALL_FILES:
        case IImportListView::IDC_IMPORT_CHECKED_FILES: SwitchView(id); return 0;
        case CListComboCtrl::kGrouping:
            if (code == CBN_SELCHANGE)
                Regroup();
            return 0;
        default: break;
        }
        break;
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
