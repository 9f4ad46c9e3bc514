// One file operation request, and the least of running one that the folders
// hand their file operations to: the kind, the source entries, the target
// entry and the host record the folders report to; the delete run, the check
// of a copy's or move's target, and the helper that copies or moves the
// sources into a folder path through the target folder's AddItem.
//
// The caller fills the request (kind, entries, host record) and hands it to
// the target folder's PerformFileOperation. Everything runs on the caller's
// thread; the host's callbacks are called there.
#pragma once

#include "Common/items/DirEntryPathMap.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperationHostRecord.h"
#include "Common/items/VirtualFolder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataManager;

// What a file operation's callback is handed: progress (reason 0), a target
// that exists already (1) or an error (2), with the item being worked on.
struct FileOperationProgress
{
    enum : int
    {
        kProgress = 0,
        kTargetExists = 1,
        kError = 2,
    };
    int callerValue = 0;
    int reason = kProgress;
    DirEntryRefCountPtr entry;
    std::u16string targetFolderText;
    std::u16string secondText;
    // The name the item gets at the target: a buffer of kItemNameSize units
    // the engine holds for the step. A callback that answers a "target
    // exists" question with 2 (go on) after writing another name into it
    // has the item put under that name; the same name replaces the target.
    static constexpr int kItemNameSize = 261;
    WCHAR* itemName = nullptr;
    UINT64 bytesDone = 0;
    UINT64 bytesTotal = 1;
    int itemIndex = 0;
    int itemCount = 0;
    int itemIndex2 = 0;
    int itemCount2 = 0;
    int errorCode = 0;
    DWORD systemError = 0;
};

// Option bits of a request.
enum : DWORD
{
    FOP_NO_ERROR_UI = 0x001,
    FOP_NO_RECYCLE = 0x002,
    FOP_NO_CONFIRM_FILES = 0x004,
    FOP_NO_CONFIRM_FOLDERS = 0x008,
    FOP_NO_CONFIRM_READONLY = 0x010,
    FOP_NO_NOTIFY = 0x020,
    FOP_INTERACTIVE_RENAME = 0x040,
    FOP_RESET_EXCLUSION = 0x080,
    FOP_NO_CATALOG_COPY = 0x100,
};

class CFileOperation
{
public:
    // Kinds a request carries.
    static constexpr int kCopy = 0;
    static constexpr int kMove = 1;
    static constexpr int kShortcut = 2;
    static constexpr int kDelete = 3;
    static constexpr int kRename = 4;
    static constexpr int kExtract = 5;

    // Results beside the folders' own (which pass through unchanged).
    static constexpr int kDone = 0;
    static constexpr int kFailed = -1;         // reading or writing a file failed
    static constexpr int kNotSupported = -5;   // a kind the target folder does not run, or no sources
    static constexpr int kNoTarget = -6;       // the target is not a folder that takes files
    static constexpr int kCancelled = -7;      // the host stopped the request (its progress or cancel token)
    static constexpr int kSystemError = -8;    // a file-system call failed (the progress record's systemError)
    static constexpr int kTargetInSource = -9; // the target lies in (or is) one of the sources
    static constexpr int kFolderNotMade = -10; // the target folder could not be created
    static constexpr int kTargetExists = -11;  // the target already holds that name: nothing is overwritten
    static constexpr int kSkipped = -14;       // the user skipped the item (and its side files)
    static constexpr int kNoSourcePath = -15;  // the source has no file-system path
    static constexpr int kPathTooLong = -16;   // a path would exceed MAX_PATH units
    static constexpr int kNameNotStorable = -18; // the name cannot be stored in the target archive
    static constexpr int kLinkTargetTooLong = -19; // a shortcut's target path exceeds MAX_PATH units
    static constexpr int kPassedOver = -1000;  // passed over without error (not counted; side files skipped)

    // The callback's answers beside "go on" (nonzero) and "cancel" (0).
    static constexpr int kAnswerRefuse = -1;
    static constexpr int kAnswerRetry = 1;
    static constexpr int kAnswerReplace = 2;

    int kind = kCopy;
    DWORD flags = 0;
    // With a copy (kind 0) and 0: files the system can write go without
    // their companions.
    int includeWritable = 1;
    // The folder the sources go to (a resolved folder shortcut's target).
    DirEntryRefCountPtr targetEntry;
    // A rename's new name (the folders of the system's own containers read
    // renames as kind 4).
    CWideString newName;
    // A copy's or move's name for its first item at the target (empty: its
    // own name); the item's companions beside it take the new name's stem
    // in place of the item's ("IMG_1.THM" beside "IMG_1.CRW" copied as
    // "Trip_001.CRW" goes as "Trip_001.THM").
    std::u16string targetName;
    // Owner window, switches, added and replaced lists, callbacks.
    FileOperationHostRecord host;

    // What the engine (FileOperationEngine) reads and fills. The callback
    // hears progress and is asked its questions; callerValue goes into every
    // record it is handed.
    std::function<int(FileOperationProgress& record)> callback;
    int callerValue = 0;
    // Full paths the run created at the target, and files it overwrote
    // without a known entry; the third table is kept empty.
    std::vector<std::u16string> createdPaths;
    std::vector<std::u16string> replacedPaths;
    std::vector<std::u16string> thirdPaths;
    // Full path to 1 (removed by the run) or 2 (overwritten).
    std::map<std::u16string, int> removedPaths;
    // What the user is told of an extraction's items that could not be
    // written out (kind 5): one line per item, its name and why, in the
    // order they failed; also those the user chose to pass over.
    std::vector<std::u16string> messages;
    // Entries the run removed (state 1) or overwrote (state 2), by path.
    CDirEntryPathMap pathMap;
    // Sources (and side files) that were carried out.
    CDirRefTable handled;
    // The folder the running step works in (the target; a delete's or
    // rename's own folder).
    DirEntryRefCountPtr currentFolder;
    // The side files of the item at index, to be filled by the engine.
    CDirRefTable* GetSideFiles(int index)
    {
        return index >= 0 && index < GetItemCount() ? &items[static_cast<size_t>(index)]->companions : nullptr;
    }
    // Marks the companions as found (the engine gathered them itself).
    void SetCompanionsFound() { companionsFound = true; }

    // An empty handle is ignored; the companions are to be found again.
    void AddEntry(const DirEntryRefCountPtr& entry);
    // Every non-empty handle of the table in place of the items.
    void SetEntries(const CDirRefTable& entries);
    void ClearItems();
    int GetItemCount() const { return static_cast<int>(items.size()); }
    // The entry at index, or an empty handle outside 0..count-1.
    DirEntryRefCountPtr GetItem(int index) const;
    // The companions found for the item at index (empty outside the range).
    const CDirRefTable* GetCompanions(int index) const;
    // Finds the items' companions once, as the kind asks (copies, moves,
    // deletes and kind 4; never for renames).
    void EnsureCompanions();
    bool CompanionsFound() const { return companionsFound; }
    void AddExtraEntry(const DirEntryRefCountPtr& entry);
    void GetExtraEntries(CDirRefTable& out) const;

    // Path bookkeeping of a running operation: paths seen, paths pending
    // (1) and done (2), and entries handed over. Paths compare exactly.
    void MarkPathPending(const WCHAR* path);
    bool IsPathKnown(const WCHAR* path) const;
    void NotePath(const WCHAR* path, CDataManager* dataManager);
    void ForgetEntry(const DirEntryRefCountPtr& entry);
    const std::vector<std::u16string>& GetNewPaths() const { return newPaths; }
    const std::vector<std::u16string>& GetDonePaths() const { return donePaths; }
    // The state of a path among the handed-over entries (0: none).
    int GetHandledState(const WCHAR* path) const;

    // The two steps run before anything else: the sources' and the target's
    // states are read again from the disk (a source that is gone is dropped,
    // one listed again goes once).
    void PrepareTargets();
    void PrepareSources();

    enum : int
    {
        PathPending = 1,
        PathDone = 2,
    };

private:
    struct Item
    {
        DirEntryRefCountPtr entry;
        CDirRefTable companions;
    };
    std::vector<std::unique_ptr<Item>> items;
    bool companionsFound = false;
    CDirRefTable extraEntries;
    std::vector<std::u16string> newPaths;
    std::vector<std::u16string> donePaths;
    std::map<std::u16string, int> pathStates;
    struct Handled
    {
        DirEntryRefCountPtr entry;
        int state = PathPending;
    };
    std::map<std::u16string, Handled> handledEntries;
};

// The companions of the entries go into their tables: a ".thm" beside a
// "crw", "avi" or "mov" file, the XMP companion, the kept original with its
// XMP companion and the developed output; each only when it exists, is not
// one of the entries and was not taken by an entry before. An XMP file has
// none. skipWritable leaves files the system can write without companions.
void FindCompanions(const std::vector<DirEntryRefCountPtr>& entries, std::vector<CDirRefTable*>& tables,
                    bool skipWritable);
// Whether any of the entries has a companion.
bool HasCompanions(const CDirRefTable& entries);
// The paths of those entries that are a companion of another one (in a
// folder's listing, the sidecar beside its picture): they travel with it.
std::vector<std::u16string> CompanionsAmong(const std::vector<DirEntryRefCountPtr>& entries);

// Deletes the request's sources, each through the folder that holds it (an
// archive member through its archive, a file or folder from the disk, never
// following links). With `confirm` and without the host's kNoConfirmation
// the host is asked once first (declined: -7). Returns 0, or the first
// failure's result after trying every source (each failure also goes to the
// host's error callback).
int RunDeleteOperation(CFileOperation& operation, BOOL confirm);

// What the check of a copy's or move's target hands the helper.
struct CFileOperationHelperData
{
    CVirtualFolderPtr targetFolder;
};

// Checks that `targetPath` is a folder that takes files (its entry from the
// data manager, the folder object the helper adds through) and that no
// source is the target or holds it. 0 or one of CFileOperation's results.
int CheckTarget(CFileOperation& operation, CFileOperationHelperData& data, CDataManager* dataManager,
                const WCHAR* targetPath);

// How a folder runs a file operation whose target it is.
struct FolderOperationOptions
{
    // The target of a folder shortcut dropped on: the sources go there.
    DirEntryRefCountPtr linked;
    // The background engine is paused while a copy or move runs (a folder
    // on the disk asks for it; an archive does not).
    bool pauseBackgroundEngine = false;
};

// What a folder runs of a file operation whose target it is: the two
// preparation steps, then a delete (RunDeleteOperation, the host asked once)
// or a copy or move checked (CheckTarget) and carried out
// (CFileOperationHelper) into `targetPath`, or, when `options.linked` names
// a folder, into that folder, which becomes the operation's target entry;
// the background engine paused around the copy or move when the options
// ask. Other kinds answer kNotSupported.
int PerformFolderOperation(CFileOperation* operation, CDataManager* dataManager, const WCHAR* targetPath,
                           const FolderOperationOptions& options = {});
// The same without the engine the program installs: the least run above.
int PerformFolderOperationWithoutEngine(CFileOperation* operation, CDataManager* dataManager,
                                        const WCHAR* targetPath, const FolderOperationOptions& options = {});
// The engine that carries out every kind (copy, move, delete, rename ...)
// in place of the least run: installed by the program at start (null puts
// the least run back). PerformFolderOperation hands it every request.
using FileOperationEngine = int (*)(CFileOperation* operation, CDataManager* dataManager, const WCHAR* targetPath,
                                    const FolderOperationOptions& options);
void SetFileOperationEngine(FileOperationEngine engine);
FileOperationEngine GetFileOperationEngine();

// The catalog record of `original` (a catalogued entry not kept out of the
// catalog) copied to a new asset of the file at `copyPath`, in that file's
// folder under its name; the copy's yes/no field 24 starts cleared.
void CatalogCopyOf(const DirEntryRefCountPtr& original, const std::u16string& copyPath);

// What a copy onto the disk reports: the bytes it copied so far. Answers
// false to stop the copy.
using CopyProgress = std::function<bool(INT64 copied)>;

// Copies a file or a folder tree on the disk to `to`, which must not exist:
// written beside it as "<name>.part" and renamed once complete, links copied
// as links (never followed), files keeping their modification times.
// `progress` hears of each chunk of at most kCopyChunkBytes. 0,
// kTargetExists, kFailed or kCancelled (nothing left at `to`, no ".part").
constexpr INT64 kCopyChunkBytes = 1 << 20;
int CopyOntoDisk(const std::u16string& from, const std::u16string& to, const CopyProgress& progress = {});

// The bytes of a file, or of the files of a folder tree; links count none
// and are never followed.
INT64 BytesOnDisk(const std::u16string& path);

// Carries out a copy or move into a folder path: each source is added under
// its own name through the target folder's AddItem with the request's host
// record, or, into a file-system folder, written onto the disk (a member of
// an archive as its archive extracts it, its catalog record copied to the
// new file); a moved source is deleted once its copy is in. The companions
// the request finds (EnsureCompanions) follow each source that went, to the
// same place beside it. Returns 0, or the first failure's result after
// trying every source.
//
// The host's progress hears the bytes of the whole request (see
// FileOperationHostRecord). A member of an archive counts its bytes half
// while its archive extracts it and half while the extracted file is copied
// (an extraction still in the archive's folder is reused at once). When the
// host stops the request the source being written is left where it was with
// nothing written for it, nothing after it is touched, and the result is
// kCancelled (the error callback does not hear of it).
class CFileOperationHelper
{
public:
    explicit CFileOperationHelper(CFileOperationHelperData data);
    int Run(CFileOperation& operation, const WCHAR* targetPath);

private:
    CFileOperationHelperData data;
};
