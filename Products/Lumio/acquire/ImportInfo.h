// CImportInfo: the shared state of one import from one source (a camera, a
// card, a drive or a folder). The import dialog fills its choices, the
// import file list of the source is made and owned by it, and the engine and
// the background task on the import thread read the choices, report
// progress, errors and finished files, and test the cancel flag.
//
// It is an Observable: its observers (the progress window, the background
// task) hear code 0 (progress), 1 (finished) and 2 (item started) on the
// thread that caused them, which is most often the import thread.
//
//     CImportInfo info(&host, u"/media/card");
//     info.SetSourceKind(kImportSourceDrive);
//     info.BuildRawJpegPairs();
//     CImportFLController* list = info.GetFileList();
//
// Threads and locks: the file list and the private category tree are made
// once under their own locks (double-checked through atomics); the cancel
// flag and the sync-device id have locks of their own; no lock is held while
// another is taken. The settings are written on the user-interface thread
// before the task starts and only read afterwards; progress, errors, entries
// and target folders are written by the import thread alone while the
// import runs and read by the user-interface thread after a notification or
// at the end.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IBrowser;
class COptions;
class CDataManager;
class CCategoryTree;
class CBackgroundTask;
class CImportFLController;

// The kinds of source (the drive types 2 to 6, a camera, a folder).
enum ImportSourceKind : int
{
    kImportSourceDrive = 2,   // a removable drive (DRIVE_REMOVABLE), the initial kind
    kImportSourceFixed = 3,   // a fixed drive
    kImportSourceNetwork = 4, // a network drive
    kImportSourceDisc = 5,    // a CD or DVD
    kImportSourceRamDisk = 6, // a RAM disk
    kImportSourceCamera = 16, // a camera or phone over libgphoto2: the engine's device mode
    kImportSourceFolder = 17, // a folder
};

// The subfolder schemes of the dialog (with the flag that says the text is
// a date format).
enum ImportSubfolderMode : int
{
    kSubfolderFixedText = 0, // the text as it stands
    kSubfolderToday = 1,     // the text as a date format, today's date
    kSubfolderTodayToo = 2,  // the same as 1
    kSubfolderFileDate = 3,  // the text as a date format, each file's own date
    kSubfolderSourceFolder = 4, // the file's folder below its mount point (the initial mode)
};

// Which date names and sorts the pictures (the advanced option).
enum ImportDateSource : int
{
    kDateTakenElseFile = 0, // the EXIF date taken when the file has one, else the file's date
    kDateOfFile = 1,
    kDateChosen = 2, // the chosen time of the import state
};

// The RAW+JPEG modes.
enum ImportRawJpegMode : int
{
    kRawJpegIgnored = 0,
    kRawJpegMoveJpeg = 1, // the JPEG of each pair goes to the pair subfolder
    kRawJpegMoveRaw = 2,  // the RAW of each pair goes there
};

// The notifications' records; the first member is the code.
enum ImportUpdateCode : int
{
    kImportProgress = 0,
    kImportFinished = 1,
    kImportItemStarted = 2,
};
struct ImportUpdate : UpdateType
{
    explicit ImportUpdate(int code) { kind = code; }
    UINT64 done = 0;  // code 0
    UINT64 total = 0; // code 0
    int index = -1;   // code 2: the file-list index
};

// The texts this state uses.
enum : UINT
{
    IDS_IMPORT_NEW_SYNC_DEVICE = 21449, // "Memory card %s": the name of a new sync-device record
};

class CImportInfo : public Observable
{
public:
    // The format code of JPEG pictures: "JPG", first character in the lowest byte.
    static constexpr DWORD kJpegFormatCode = 4673610;

    CImportInfo(IBrowser* host, const std::u16string& sourcePath);
    ~CImportInfo();
    CImportInfo(const CImportInfo&) = delete;
    CImportInfo& operator=(const CImportInfo&) = delete;
    // The states alive now (tests: each is freed once nothing uses it).
    static int LiveCount();

    // The file list of the source, made on the first call.
    CImportFLController* GetFileList();
    IBrowser* GetHost() const { return host; }
    CDataManager* GetCatalog() const;
    COptions* GetOptions() const;
    const std::u16string& GetSourcePath() const { return sourcePath; }

    void Cancel();
    bool IsCancelled() const;
    // The walks that make the state report each step here, on the thread
    // that makes the state; a sink may cancel. Set before the file list is made.
    enum WalkPhase : int
    {
        kWalkListing = 0, // the source's listing: each question whether to stop
        kWalkPairing = 1, // the RAW+JPEG pairing: each file
    };
    using WalkProgress = std::function<void(int phase, int step)>;
    void SetWalkProgress(WalkProgress progress) { walkProgress = std::move(progress); }
    void WalkStep(int phase, int step)
    {
        if (walkProgress)
            walkProgress(phase, step);
    }

    // done is cut to total; notifies code 0 with both.
    void SetProgress(UINT64 done, UINT64 total);
    UINT64 GetProgress(UINT64* total) const;
    void SetFinished();
    bool IsFinished() const { return finished.load(); }
    void NotifyItemStarted(int index);
    // The file list's entry of the index becomes the current one.
    void SetCurrentItem(int index);
    DirEntryRefCountPtr GetCurrentItem() const;

    void AddImportedEntry(const DirEntryRefCountPtr& entry);
    DirEntryRefCountPtr GetLastImportedEntry() const;
    const CDirRefTable& GetImportedEntries() const { return importedEntries; }
    int GetImportedCount() const { return importedEntries.GetCount(); }
    void AddError(const std::u16string& text);
    const std::vector<std::u16string>& GetErrors() const { return errors; }
    // The entry's folder, once (paths compare exactly).
    void AddTargetFolder(const DirEntryRefCountPtr& entry);
    const std::vector<std::u16string>& GetTargetFolders() const { return targetFolders; }

    // The private category tree of the source's catalog, built on the first
    // call (null when no tree can be built); this object deletes it.
    CCategoryTree* GetCategoryTree();

    // The catalog id of the source volume's sync-device record, made when
    // the catalog has none; -1 while the catalog refuses it.
    INT64 GetSyncDeviceId();
    // The serial number of the source path's volume as a signed decimal;
    // "0" when the volume cannot be read.
    std::u16string GetVolumeSerialText() const;

    // RAW+JPEG pairs: key the RAW file's index, value the JPEG file's.
    void BuildRawJpegPairs();
    // One flag per file-list index (non-zero: newly added).
    void AddRawJpegPairs(const std::vector<BYTE>& flags);
    void RemoveRawJpegPair(int index);
    bool FindPairByJpeg(int index, std::pair<int, int>* pair = nullptr) const;
    bool FindPairByRaw(int index, std::pair<int, int>* pair = nullptr) const;
    const std::map<int, int>& GetPairs() const { return pairs; }

    // The running task's pause and resume (nothing without a task).
    void Pause();
    void Resume();
    bool IsPaused() const { return paused.load(); }
    void SetTask(CBackgroundTask* t) { task = t; }
    CBackgroundTask* GetTask() const { return task; }

    // ---- settings of the dialog and the engine ---------------------------
    void SetSubfolder(const WCHAR* text, int flag, int mode);
    // False when the text is empty and the mode is not 4.
    bool GetSubfolder(std::u16string* text, int* flag) const;
    int GetSubfolderMode() const { return subfolderMode; }
    bool GetBackupFolder(std::u16string* out) const;
    void SetBackupFolder(const std::u16string& folder) { backupFolder = folder; }
    bool GetRenameTemplate(std::u16string* out) const;
    void SetRenameTemplate(const WCHAR* text) { renameTemplate = text ? text : u""; }
    void SetAdvancedTime(const SYSTEMTIME& time) { chosenTime = time; }
    const SYSTEMTIME& GetAdvancedTime() const { return chosenTime; }

    void SetDestinationFolder(const std::u16string& folder) { destinationFolder = folder; }
    const std::u16string& GetDestinationFolder() const { return destinationFolder; }
    void SetRotate(int on) { rotate = on; }
    int GetRotate() const { return rotate; }
    void SetDeleteAfterCopy(int on) { deleteAfterCopy = on; }
    int GetDeleteAfterCopy() const { return deleteAfterCopy; }
    void SetCompactWindow(int on) { compactWindow = on; }
    int GetCompactWindow() const { return compactWindow.load(); }
    void SetSourceKind(int kind) { sourceKind = kind; }
    int GetSourceKind() const { return sourceKind; }
    void SetOrganise(int on) { organise = on; }
    int GetOrganise() const { return organise; }
    void SetSkipVideo(int on) { skipVideo = on; }
    int GetSkipVideo() const { return skipVideo; }
    void SetDateSource(int source) { dateSource = source; }
    int GetDateSource() const { return dateSource; }
    void SetRawJpegMode(int mode) { rawJpegMode = mode; }
    int GetRawJpegMode() const { return rawJpegMode; }
    void SetPairSubfolder(const std::u16string& name) { pairSubfolder = name; }
    const std::u16string& GetPairSubfolder() const { return pairSubfolder; }

private:
    // Counts the state among the live ones; first of the members, so that it
    // goes last: a state is counted until everything it held is released.
    struct LiveMark
    {
        LiveMark();
        ~LiveMark();
    } liveMark;
    IBrowser* host;
    std::u16string sourcePath;
    std::atomic<CImportFLController*> fileList{nullptr};
    std::mutex fileListLock;
    mutable std::mutex cancelLock;
    bool cancelled = false;
    int rotate = 0;
    std::u16string destinationFolder;
    UINT64 total = 0;
    UINT64 done = 0;
    std::u16string renameTemplate;
    std::vector<std::u16string> errors;
    CDirRefTable importedEntries;
    std::u16string backupFolder;
    INT64 syncDeviceId = -1;
    std::mutex syncDeviceLock;
    int subfolderFlag = 0;
    std::u16string subfolderText;
    int deleteAfterCopy = 0;
    std::shared_ptr<CCategoryTree> categoryTree;
    std::atomic<CCategoryTree*> categoryTreeMade{nullptr};
    std::mutex categoryTreeLock;
    std::atomic<bool> finished{false};
    int subfolderMode = kSubfolderSourceFolder;
    CBackgroundTask* task = nullptr;
    std::atomic<int> compactWindow{0};
    int sourceKind = kImportSourceDrive;
    int organise = 0;
    std::vector<std::u16string> targetFolders;
    int skipVideo = 0;
    int dateSource = kDateTakenElseFile;
    int rawJpegMode = kRawJpegIgnored;
    std::u16string pairSubfolder;
    SYSTEMTIME chosenTime{};
    std::map<int, int> pairs;
    std::atomic<bool> paused{false};
    DirEntryRefCountPtr currentEntry;
    WalkProgress walkProgress;
};
