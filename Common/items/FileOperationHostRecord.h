// What the caller of a file operation hands the folder objects that carry it
// out: the owner window of their questions, its switches, the lists in which
// changes are reported, and its callbacks for errors, progress and the
// confirmation. Every callback may be left empty.
//
// The archive folder uses it for copying into an archive (AddItem: the
// target's path goes to `added` or `replaced`), deleting members
// (DeleteItems: asks `confirm` unless kNoConfirmation) and renaming them
// (RenameItem: `error` hears of a name with a forbidden character, a name
// already taken is shown over `owner`, the progress runs around the change).
//
// Long copies (onto the disk, out of and into archives) report through
// `progress` and stop when it answers 0 or when `cancel` is asked to stop:
// what is being written at that moment is discarded (no "<name>.part" left on
// the disk, the archive as it was), what was finished stays, and nothing more
// of the request runs. `cancelled` then stays set.
#pragma once

#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

struct FileOperationHostRecord
{
    // Flags.
    static constexpr BYTE kNoConfirmation = 0x04;
    // Folders copied into an archive do not take over the source's exclusion
    // from the catalog.
    static constexpr BYTE kNoInheritedExclusion = 0x80;
    // What the progress begins with: (record, range, step, 0, 0).
    static constexpr int kProgressRange = 500;
    static constexpr int kProgressStep = 1;

    HWND owner = nullptr;
    BYTE flags = 0;
    // The caption of the engine's own questions over `owner` (a shortcut
    // that exists already); empty: the box's default.
    std::function<std::u16string()> caption;
    // Paths of the files a copy added, and of those it replaced.
    std::vector<std::u16string> added;
    std::vector<std::u16string> replaced;
    // (path, result code) of an item the operation refused.
    std::function<void(const WCHAR* path, int code)> error;
    // Returns the progress object handed to `progressStep` and `endProgress`.
    std::function<void*(FileOperationHostRecord& record, int range, int step, int, int)> beginProgress;
    std::function<void(void* progress)> endProgress;
    // Called with (progress object, 0, name, done, total); 0 stops the operation.
    AMP_ProgressProc progressStep = nullptr;
    // Non-zero when the user declines.
    std::function<int(FileOperationHostRecord& record)> confirm;

    // The progress of a copy or move in bytes: (done, total), both 64-bit.
    // Through a file operation, the bytes of the whole request (its sources
    // and their companions): total is fixed before the first byte is written,
    // done never falls and reaches total when everything went. Through a
    // folder's AddItem alone, the bytes of that one file or folder. Answers 0
    // to stop.
    std::function<int(INT64 done, INT64 total)> progress;
    // Asked to stop from elsewhere (a Cancel button while the request runs on
    // a worker thread); polled between chunks of a copy.
    std::stop_token cancel;
    // Set once the request was stopped by `progress` or `cancel`.
    bool cancelled = false;

    // Whether the request is to stop; a raised `cancel` sets `cancelled`.
    bool StopRequested()
    {
        if (!cancelled && cancel.stop_requested())
            cancelled = true;
        return cancelled;
    }
    // Hands (done, total) to `progress`; false, and `cancelled` set, when it
    // answers 0 or `cancel` was raised.
    bool ReportProgress(INT64 done, INT64 total)
    {
        if (StopRequested())
            return false;
        if (progress && progress(done, total) == 0)
            cancelled = true;
        return !StopRequested();
    }
};
