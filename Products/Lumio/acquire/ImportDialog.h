// CImportDialog (template 21428): the window users import through. The
// source's files as checkable thumbnails (CImportFileListView) beside the
// group list (CListComboCtrl: by day or by file type, three-state check
// boxes), the destination and backup folders (ComboBoxEx32 lists of ten,
// most recent first, "ImportDestinationFolder" and "ImportBackupFolder"),
// subfolders by a name or a date format (five modes, the typed-character
// filter, the format lists "ImportSubfolderFormat...", the date example),
// renaming by template (the example of the focused file, the template
// editor), rotation, deletion from the source, the import and organise
// presets (save, delete, the modified entry, the last import's settings)
// and the metadata pane (COfflinePropertyPane). Import writes every choice
// into the import state, hands a CImportBackgroundTask to the background
// engine, shows the progress window (CImportSmallDlg, which owns the state
// from then on) and closes; the placement ("ImportWindowPos",
// "ImportWindowMaximized") and the advanced values ("ImportAdv...") are
// stored then.
//
//     const int result = RunImportDialog({.host = browser, .frame = frame, .kind = kImportSourceFolder});
//
// RunImportDialog answers 1 while an import task runs (bringing it
// forward), 2 while a dialog is open, 3 when no source was chosen, 4 when
// devices are present but none holds files, else 0.
//
// User-interface thread; the import state is made on the preparation
// window's worker before the dialog window exists, and the file list's
// notices (from any thread) only post "IMPORT_FLC_ITEM_SELECTION_CHANGED".
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/ItemIDList.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/acquire/ImportFileList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IBrowser;
class CBackgroundEngine;
class CImportInfo;
class CImportSettings;
class CImportSettingsBase;
class ImportSettingsBase;
class CImportOrganizeSettings;
class CImportGroups;
class CListComboCtrl;
class COfflineThumbSizeCtrl;
class COfflinePropertyPane;
class CComboBoxEx;
class CImportFileListView;
class CImportSmallDlg;
class CDlgPaneLayout;
class ImportSettings;
struct ImportPlacementFacts;

enum ImportDialogResult : int
{
    kImportDialogRan = 0,
    kImportAlreadyRunning = 1,
    kImportDialogAlreadyOpen = 2,
    kImportNoSource = 3,
    kImportDevicesWithoutFiles = 4,
};

struct ImportDialogOptions
{
    IBrowser* host = nullptr;
    CBackgroundEngine* engine = nullptr; // null: the application's
    HWND frame = nullptr;      // the progress window's owner
    HWND parent = nullptr;     // the dialog's owner
    HWND toolbar = nullptr;    // the progress window collapses into this toolbar's button
    int button = -1;
    int kind = 0;              // the kind of source asked for
    std::u16string source;     // empty: chosen (ChooseImportSource)
    // The progress window's "show files" and the host's folder watch.
    std::function<void(const std::vector<std::u16string>& folders, bool viewFilter)> showFolders;
    std::function<void(bool watch)> watchFolders;
    // Told on this thread as the import is handed to the engine.
    std::function<void(CImportInfo& started)> onStarted;
    // Told on the import thread at the end, before the progress window hears it.
    std::function<void(CImportInfo& finished)> onFinished;
};

int RunImportDialog(const ImportDialogOptions& options);

class CImportDialog : public CDialog, public Observer, public IImportListView
{
public:
    static constexpr UINT kTemplate = 21428;
    enum : int
    {
        kImport = IDOK,
        kFileList = 3091,
        kCount = 21433,
        kOrganizeLabel = 21435,
        kDestination = 21438,
        kBoldSource = 21439,
        kBrowseDestination = 21440,
        kHeading = 21441,
        kBackupList = 21442,
        kBrowseBackup = 21444,
        kBackup = 21445,
        kSubfolders = 21448,
        kSubfolderFormat = 21450,
        kFormatLabel = 21451,
        kDateLabel = 21452,
        kDateExample = 21453,
        kSubfolderMode = 21454,
        kImportPresets = 21455,
        kOrganizePresets = 21456,
        kRenameTemplate = 21466,
        kRename = 21467,
        kRenameExampleLabel = 21468,
        kRenameExample = 21469,
        kRotate = 21470,
        kDeleteAfter = 21471,
        kMetadataFrame = 21493,
        kPanePlace = 21495,
        kEditTemplates = 21497,
        kThumbSizePlace = 21534,
        kSaveImportPreset = 21552,
        kDeleteImportPreset = 21553,
        kHeading2 = 21554,
        kDeleteOrganizePreset = 21556,
        kSaveOrganizePreset = 21557,
        kHelp = 21559,
        kUnused1 = 21571,
        kUnused2 = 21574,
        kUnused3 = 21575,
        kUnused4 = 21576,
        kAdvanced = 21676,
        kClose = 21693,
        kSizeGrip = 1124,
    };
    enum : UINT
    {
        IDS_CHECKED_COUNT = 21434,       // "%d"
        IDS_BROWSE_TITLE = 618,
        IDS_DESTINATION_FAILED = 21441,
        IDS_BACKUP_FAILED = 21446,
        IDS_ASK_DEFAULT_PRESET = 21680,
        IDS_ASK_DELETE_PRESET = 21681, // "%s"
        IDS_PRESET_NAME_TITLE = 21555,
        IDS_PRESET_MODIFIED = 21697,
        IDS_DATE_PRESETS_ONE = 21459,
        IDS_DATE_PRESETS_MANY = 21460,
        IDS_FORMAT_LABEL_DATE = 21463,
        IDS_FORMAT_LABEL_NAME = 21464,
        IDS_DATE_LABEL_TODAY = 21658,
        IDS_DATE_LABEL_EACH = 21659,
        IDS_CAPTION = 2,
    };
    // The subfolder modes' texts, by item data 0 to 4.
    static constexpr UINT kModeTexts[5] = {21458, 21456, 229, 21457, 221};
    static constexpr DWORD kHelpContext = 13201;
    // The group list's state images and the colour of its counts.
    static constexpr UINT kStateIcons[3] = {338, 314, 337};
    static constexpr COLORREF kCountColour = 0x8000;
    // The preset buttons' icons.
    static constexpr UINT kSaveIcon = 10420;
    static constexpr UINT kDeleteIcon = 2261;
    // The group rows' state images.
    enum : int
    {
        kGroupNone = 1,
        kGroupAll = 2,
        kGroupSome = 3,
    };
    // Item data of the preset combo boxes' own entries.
    static constexpr LPARAM kDefaultEntry = -1;
    static constexpr LPARAM kModifiedEntry = -2;
    static constexpr const WCHAR* kSelectionChangedMessage = u"IMPORT_FLC_ITEM_SELECTION_CHANGED";
    static UINT SelectionChangedMessage();

    explicit CImportDialog(const ImportDialogOptions& options);
    ~CImportDialog() override;

    // The import state for the source (`made` told of it first), its file
    // list made, the RAW+JPEG pairs made (the preparation window's worker
    // runs this; a camera's on this thread).
    std::unique_ptr<CImportInfo> CreateImportState(const std::function<void(CImportInfo&)>* made);
    // The state becomes the dialog's, which watches its file list.
    void AdoptImportState(std::unique_ptr<CImportInfo> state);
    CImportInfo* GetImportInfo() const { return import.get() ? import.get() : handedOver; }
    static CImportDialog* GetCurrentImportDialog();
    static void ImportDialogOnIdle();
    int GetSourceKind() const { return sourceKind; }
    void SetSource(const std::u16string& path, const std::u16string& name, int kind);

    // ---- IImportListView ----
    int GetListViewMode() override { return listViewMode; }
    bool IsCheckedFilesButtonEnabled() override;
    void EnableCheckedFilesButton(bool enable) override;
    void SwitchToAllFiles() override;

    // The parts tests look at.
    CImportFileListView* GetFileListView() const { return fileView.get(); }
    CListComboCtrl* GetGroupList() const { return groupList.get(); }
    COfflinePropertyPane* GetPane() const { return pane.get(); }
    CImportSmallDlg* GetProgressWindow() const { return progress; }
    int GetTaskId() const { return taskId; }
    // The folder of a list's entry (-1: the selected one); empty for none.
    std::u16string FolderOfEntry(int list, int index) const;
    int GetFolderCount(int list) const;
    // The display text of a list's entry as the closed box shows it.
    std::u16string FolderText(int list, int index) const;
    // Adds a folder to a list as a browse would (moving it up when listed).
    void AddFolder(int list, const std::u16string& path);
    void EnableControls(bool enable);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Update(Observable* from, UpdateType* what) override;

private:
    // The framed area 21493's painting (its previous procedure in framePrevious).
    static LRESULT FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
    // Moves the focus to the next (or previous) tab stop; false without one.
    bool MoveTabFocus(bool back);
    // ---- start-up ----
    void CreateChildren();
    void DefineLayout();
    void PrepareGroupList();
    void RestorePlacement();
    void ReadAdvancedValues();
    // ---- folders, subfolders, renaming ----
    void LoadFolderList(int list);
    void SaveFolderList(int list);
    void AddFolderPidl(int list, LPCITEMIDLIST folder, bool save);
    bool BrowseFolder(int list);
    void OnFolderDisplayInfo(NMHDR* header);
    void OnFolderDropDown(int list);
    void FillSubfolderModes();
    void SelectSubfolderMode(int mode);
    void RefreshSubfolderControls();
    void LoadFormatList();
    void SaveFormatList();
    std::vector<std::u16string> FormatEntries() const;
    void SetFormatEntries(const std::vector<std::u16string>& entries, int select);
    void PutFormatTextOnTop(const std::u16string& text);
    void OnFormatEdited();
    void ShowDateExample(const std::u16string& format);
    void FillRenameTemplates();
    void RefreshRenameControls();
    void EditRenameTemplates();
    void ResetToDefaults();
    void OnBackupClicked();
    // ---- presets, groups, metadata ----
    void MarkModified(bool organise);
    void RemoveModifiedEntry(bool organise);
    void OnPresetChosen(bool organise);
    void ApplyImportPreset(const ImportSettings& preset);
    std::unique_ptr<ImportSettings> PresetFromControls(bool forRemembering);
    // The import or organise store, and a preset of the current choices for it.
    CImportSettingsBase& StoreOf(bool organise);
    std::unique_ptr<ImportSettingsBase> PresetOfChoices(bool organise, bool forRemembering);
    void SavePreset(bool organise);
    void DeletePreset(bool organise);
    void RememberChoices();
    void RefreshDeleteButtons();
    void SynchroniseGroupStates();
    void SetGroupState(int row, int state);
    void OnGroupItemChanged(NMHDR* header);
    void Regroup();
    void SwitchView(int button);
    void FeedPane();
    void OnSelectionChanged();
    // ---- the import ----
    bool StartImport();
    void SavePlacement();
    void WriteAdvancedValues();
    void CleanUp();
    void ReadControls();
    void LoadControls();
    int CheckedState(int id) const;
    void SetChecked(int id, int on);
    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }

    ImportDialogOptions settings;
    std::u16string sourcePath;
    std::u16string sourceName;
    int sourceKind;
    std::unique_ptr<CDlgPaneLayout> layout;
    SIZE minimum{};
    std::unique_ptr<CImportInfo> import;
    CImportInfo* handedOver = nullptr;
    std::unique_ptr<CImportGroups> groups;
    HIMAGELIST groupStates = nullptr;
    bool updatingGroups = false;
    bool groupsReact = true;
    HFONT boldFont = nullptr;
    int subfolderMode = -1;
    std::unique_ptr<CImportSettings> importPresets;
    std::unique_ptr<CImportOrganizeSettings> organizePresets;
    bool importStarted = false;
    int taskId = -1;
    std::unique_ptr<ImportSettings> appliedPreset;
    struct TemplateChoice
    {
        std::u16string key;
        std::u16string name;
        std::u16string text;
        int skipVideo = 0;
    };
    std::vector<TemplateChoice> templates;
    std::unique_ptr<CImportFileListView> fileView;
    std::unique_ptr<CListComboCtrl> groupList;
    std::unique_ptr<CComboBoxEx> destinationBox;
    std::unique_ptr<CComboBoxEx> backupBox;
    int backupOn = 0;
    int subfoldersOn = 0;
    int renameOn = 0;
    int autoRotate = 1;
    int deleteAfter = 0;
    std::unique_ptr<COfflinePropertyPane> pane;
    std::unique_ptr<COfflineThumbSizeCtrl> thumbSize;
    int listViewMode = 0;
    bool allFilesView = true;
    bool checkedFilesView = false;
    int lastImportPreset = -1;
    int lastOrganizePreset = -1;
    CImportSmallDlg* progress = nullptr;
    bool formatReacting = true;
    HBITMAP gripBitmap = nullptr; // the size grip's picture, owned
    WNDPROC framePrevious = nullptr;
    std::u16string formatSetByDialog; // the text a preset put in the format box
};
