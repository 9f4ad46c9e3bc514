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

class CFileOperation
{
public:
    // Kinds a request carries.
    static constexpr int kCopy = 0;
    static constexpr int kMove = 1;
    static constexpr int kDelete = 3;

    // Results beside the folders' own (which pass through unchanged).
    static constexpr int kDone = 0;
    static constexpr int kNotSupported = -5;   // a kind the target folder does not run, or no sources
    static constexpr int kNoTarget = -6;       // the target is not a folder that takes files
    static constexpr int kTargetInSource = -8; // the target lies in (or is) one of the sources
    static constexpr int kFailed = -1;         // reading or writing a file failed
    static constexpr int kTargetExists = -11;  // the target already holds that name: nothing is overwritten
    static constexpr int kCancelled = -9;      // the host stopped the request (its progress or cancel token)

    // Kinds whose companions are looked for (a rename, kind 2, takes none).
    static constexpr int kRename = 2;
    static constexpr int kOtherCompanionKind = 4;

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
    // Owner window, switches, added and replaced lists, callbacks.
    FileOperationHostRecord host;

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
    // states are read again from the disk (a source that is gone is dropped).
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
