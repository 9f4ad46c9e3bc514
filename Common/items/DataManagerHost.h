// The data manager's host services: what the catalog side of the folder
// layer needs of the application (its frames, its options, its windows),
// handed over once at start-up as a table of plain functions. The layer keeps
// its own copy; an entry left empty is skipped and gives a neutral result
// (0, null or nothing).
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CDataManager;
class CBackgroundEngine;
class CString;

// The frames whose folder watch a file operation paused; what it holds is the
// application's.
using PausedFolderWatches = std::vector<void*>;

// What a worker run behind the host's progress dialog (runWorkerBehindDialog)
// reports to; callable from the worker's thread.
class IOriginalsRestoreProgress
{
public:
    // The bar's range 0..total, its position and the step of each Step.
    virtual void Begin(int total, int position, int step) = 0;
    // Advances by the step (clamped at the total) and shows the text; nothing
    // once the user cancelled.
    virtual void Step(const WCHAR* text) = 0;
    // The dialog's window: the worker posts WM_CLOSE to it when it is done.
    virtual HWND GetWindow() = 0;

protected:
    ~IOriginalsRestoreProgress() = default;
};

// The head of the block a worker behind the dialog gets (the caller's own
// data follows it): the dialog's progress, written before the worker starts;
// the keep-running word, set by the caller, cleared by the dialog when the
// user cancels and by the worker when it is done; the worker's result.
struct WorkerBlockHead
{
    IOriginalsRestoreProgress* progress = nullptr;
    std::atomic<std::intptr_t> running{1};
    std::intptr_t result = 0;
};

// The 26 services, in table order.
struct DataManagerHostCallbacks
{
    void (*applyExcludedFolders)(CDataManager* dataManager);
    // Every frame is told at once; the background engine drops the entries' tasks.
    void (*broadcastEntriesDeleted)(const CDirRefTable& entries);
    // Each frame gets its own copy; with `noBackgroundWork` 0 the engine looks at them again.
    void (*postEntriesChanged)(const CDirRefTable& entries, int noBackgroundWork);
    // 1 when the catalog notification list is registered; the catalog opens only then.
    int (*connectNotifications)();
    void (*closeMainWindow)();
    // Outputs untouched without an options store.
    void (*getExcludedDriveTypes)(int* removable, int* cdrom);
    int (*getShowXmpFiles)();
    int (*getExifRotate)();
    int (*getSaveOriginals)();
    void (*getHighQualityThumbnails)(int* out);
    void (*getUseSmartCompare)(int* out);
    CBackgroundEngine* (*getBackgroundEngine)();
    void (*suspendFolderListing)();
    void (*resumeFolderListing)();
    int (*applyCategoryXml)(const DirEntryRefCountPtr& entry, const char* categoryXml);
    void (*showUnicodeError)(HWND window);
    // Kind 1 or 2; any other kind shows nothing and gives 0.
    int (*showHtmlMessage)(HWND owner, int kind);
    void (*warnWithPath)(const CString* path);
    BOOL (*confirmRestoreOriginal)(HWND parent);
    // Runs worker(block) on a thread of its own behind a modal progress
    // dialog; `block` starts with a WorkerBlockHead. The result word when the
    // worker ended the dialog, 0 when the user cancelled or nothing could run.
    int (*runWorkerBehindDialog)(unsigned (*worker)(void* block), void* block);
    void (*postEntry)(const DirEntryRefCountPtr& entry);
    int (*getUseRawEmbeddedPreview)();
    void (*pauseFolderWatch)(const WCHAR* folder, PausedFolderWatches* paused);
    void (*resumeFolderWatch)(const WCHAR* folder, const PausedFolderWatches* paused);
    // The engine getBackgroundEngine gives, paused while a copy or move runs
    // onto the disk and resumed after.
    void (*pauseBackgroundEngine)(CBackgroundEngine* engine);
    void (*resumeBackgroundEngine)(CBackgroundEngine* engine);
};

// Copied; null clears.
void SetDataManagerHostCallbacks(const DataManagerHostCallbacks* table);
// The layer's copy.
const DataManagerHostCallbacks& GetDataManagerHostCallbacks();
