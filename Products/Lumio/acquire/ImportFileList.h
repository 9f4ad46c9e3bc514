// CImportFLController: the model of the import's file list. The files found
// on the source (a drive or folder listed with its subfolders, or the file
// items of a camera), one check mark each (checked: to be imported), one
// CImportFileMetadata each, and the operations the dialog, the engine and
// the metadata pane run on a file by its index: name, path, size, date,
// copy with its companions, delete, target name, and the record that a file
// was imported from a card.
//
// The list shows all files or only the checked ones. While only checked
// files are shown, the table holds just those and the full list is kept
// aside with an index map (full index to shown index, -1 when not shown).
// The metadata array is always indexed by the full list: the metadata
// operations take shown indices and translate them through the map.
//
// Companions (a ".thm" beside a crw, avi or mov file, ".xmp" sidecars) are
// never listed: they are copied and deleted with their file.
//
// Notifications (Observable): code 0 when the selection changed, code 1
// after every change of check marks.
//
// Threads: built on the thread that first asks the import state for it;
// everything else on the user-interface thread, except what the import
// thread calls while the import runs (the check and item queries, sizes and
// dates, CopyItemTo, DeleteItems, GetTargetBaseName, RecordImportedItem,
// GetItemMetadata, ReplaceItem), when the dialog is disabled.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperationHostRecord.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CImportInfo;
class CImportFileMetadata;

// What the file list asks of the import dialog that shows it (null: the
// view counts as all files and the dialog's steps are skipped).
class IImportListView
{
public:
    enum : UINT
    {
        IDC_IMPORT_ALL_FILES = 21628,     // the all-files radio button
        IDC_IMPORT_CHECKED_FILES = 21629, // the checked-files radio button
    };
    virtual ~IImportListView() = default;
    // 0 all files, 1 only checked files.
    virtual int GetListViewMode() = 0;
    virtual bool IsCheckedFilesButtonEnabled() = 0;
    virtual void EnableCheckedFilesButton(bool enable) = 0;
    // WM_COMMAND 21628: the dialog goes back to the all-files view.
    virtual void SwitchToAllFiles() = 0;
};
// The current import dialog, process-wide (null when none is open).
void SetImportListView(IImportListView* view);
IImportListView* GetImportListView();

// The list's notification codes.
enum ImportListUpdateCode : int
{
    kImportListSelectionChanged = 0,
    kImportListChecksChanged = 1,
};

// Whether a path below its mount point ("DCIM/100CANON/IMG_0001.JPG") is
// named as cameras name their files: "DCIM", a folder of three digits (the
// first 1 to 9) and five characters, a file of four characters and four
// digits not all 0, a three-character extension.
bool IsCameraFilePath(const std::u16string& relativePath);
// Whether a file name is a movie's or a sound's (they keep their own names
// when a rename template skips them).
bool IsMovieOrSoundName(const std::u16string& fileName);
// Whether a listed entry is one the import takes: a file that is a picture
// or a movie of the kinds it lists (".mov", ".qt"); folders are not.
bool IsImportableEntry(const DirEntryRefCountPtr& entry);
// The path below the mount point of its volume, without a leading '/'
// ("" when the path is the mount point itself or has none).
std::u16string PathBelowMountPoint(const std::u16string& path);

// The byte progress of a copy: the bytes of this copy so far; false stops it.
using ImportCopyProgress = std::function<bool(UINT64 bytes)>;
// Copies a file and its companions into the folder of `targetPath` under
// the target's name (each companion under the target's stem with its own
// ending), through a "<name>.part" file renamed once complete; nothing is
// overwritten. `targetPath` becomes the path written.
bool CopyEntryWithCompanions(const DirEntryRefCountPtr& source, std::u16string& targetPath,
                             const ImportCopyProgress& progress);

class CImportFLController : public Observable
{
public:
    // The time the file list waits for the thumbnail fetcher before deleting.
    static constexpr DWORD kStopFetchingBeforeDeleteMs = 8000;

    // Lists the source of the import state (device mode: the camera's file
    // items; otherwise the source folder with its subfolders).
    explicit CImportFLController(CImportInfo* import);
    ~CImportFLController();
    CImportFLController(const CImportFLController&) = delete;
    CImportFLController& operator=(const CImportFLController&) = delete;

    bool IsDeviceMode() const;
    // The shown files.
    int GetItemCount() const { return entries.GetCount(); }
    DirEntryRefCountPtr GetItem(int index) const { return entries.GetAt(index); }
    bool IsItemRaw(int index) const;
    std::u16string GetItemFileName(int index) const;
    std::u16string GetItemPath(int index) const;
    // Device mode: the camera's size; file mode: the file's size on disk
    // (0 when it cannot be read).
    UINT64 GetItemSize(int index) const;
    // Zero outside the list; the stored date in device mode when one is
    // stored, else the entry's modification time as it holds it.
    FILETIME GetItemDate(int index) const;
    void SetItemDate(int index, const FILETIME& date);
    // The entry in the place of the file's (after a camera download).
    void ReplaceItem(int index, const DirEntryRefCountPtr& entry);

    // ---- check marks ---------------------------------------------------
    bool GetCheck(int index) const;
    void SetCheck(int index, bool on);
    void SetChecks(const std::vector<int>& indices, bool on);
    void SetAllChecks(bool on);
    // The selected items of the list window get the opposite of the given
    // file's mark.
    void ToggleSelectedChecks(int index);
    int GetCheckedCount() const;
    // Index mode 1: check indices are indices of the full list (only while
    // only checked files are shown).
    void SetIndexMode(int mode) { indexMode = mode; }

    // ---- the two views -------------------------------------------------
    void ShowCheckedOnly();
    void ShowAllFiles(bool refresh);
    bool IsShowingCheckedOnly() const { return checkedOnly; }
    // The full-list index of a shown index (itself in the all-files view); -1 outside.
    int FullIndexOf(int shownIndex) const;

    // The list window's selection (shown indices, in selection order).
    void SetSelection(const std::vector<int>& shownIndices);
    const std::vector<int>& GetSelection() const { return selection; }

    // ---- metadata (shown indices, translated to the full list) ---------
    void GetSelectedMetadata(std::vector<CImportFileMetadata*>& out) const;
    void GetAllMetadata(std::vector<CImportFileMetadata*>& out) const;
    CImportFileMetadata* GetItemMetadata(int index) const;
    // A copy of the default object into the object of every checked file.
    void CopyDefaultToCheckedFiles(const CImportFileMetadata& defaults);

    // ---- what the engine runs -------------------------------------------
    using CopyProgress = ImportCopyProgress;
    // Copies the file (with its companions) to the target path, which
    // becomes the path written. A camera item is downloaded into
    // "<name>.part" and renamed once complete.
    bool CopyItemTo(int index, std::u16string& targetPath, const CopyProgress& progress);
    // Deletes the files (with their companions) from the source.
    bool DeleteItems(const std::vector<int>& indices);
    // Deletes one source item by its entry (the engine keeps a camera's
    // item after the list's entry became the download).
    bool DeleteSourceItem(const DirEntryRefCountPtr& item);
    // The base name the file is imported under (no extension).
    bool GetTargetBaseName(int index, const std::u16string& renameTemplate, int counter, std::u16string& out) const;
    // Writes the card's record that the file was imported.
    void RecordImportedItem(int index);

private:
    void Build();
    void AddShown(int fullIndex);
    void RemoveShown(int shownIndex);
    void Changed();
    int TranslateCheckIndex(int index) const;

    CImportInfo* import;
    CDirRefTable entries;
    std::vector<BYTE> checks;
    std::vector<std::unique_ptr<CImportFileMetadata>> metadata;
    std::map<int, FILETIME> itemDates;
    CDirRefTable fullList;
    std::vector<BYTE> fullChecks;
    int indexMode = 0;
    std::vector<int> indexMap;
    bool checkedOnly = false;
    std::vector<int> selection;
};
