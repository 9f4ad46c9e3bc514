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
#include "Common/items/FileOperationHostRecord.h"
#include "Common/items/VirtualFolder.h"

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

    int kind = kCopy;
    DWORD flags = 0;
    // The folder the sources go to (a resolved folder shortcut's target).
    DirEntryRefCountPtr targetEntry;
    // Owner window, switches, added and replaced lists, callbacks.
    FileOperationHostRecord host;

    // An empty handle is ignored.
    void AddEntry(const DirEntryRefCountPtr& entry);
    int GetItemCount() const { return static_cast<int>(items.size()); }
    // The entry at index, or an empty handle outside 0..count-1.
    DirEntryRefCountPtr GetItem(int index) const;

    // The two steps run before anything else: the sources' and the target's
    // states are read again from the disk (a source that is gone is dropped).
    void PrepareTargets();
    void PrepareSources();

private:
    std::vector<DirEntryRefCountPtr> items;
};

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

// Carries out a copy or move into a folder path: each source is added under
// its own name through the target folder's AddItem with the request's host
// record; a moved source is deleted once its copy is in. Returns 0, or the
// first failure's result after trying every source.
class CFileOperationHelper
{
public:
    explicit CFileOperationHelper(CFileOperationHelperData data);
    int Run(CFileOperation& operation, const WCHAR* targetPath);

private:
    CFileOperationHelperData data;
};
