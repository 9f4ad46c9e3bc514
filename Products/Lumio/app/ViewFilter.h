// CViewFilter: what a browser shows and keeps for its next start, as far as
// the browser is built: its mode word, whether its table of contents is in
// use, and the folders in its scope.
//
// The values lie directly in the product key (HKCU
// "Software\Vor Systems\Lumio\120"): "ViewFilterMode" (default 1) and "TOCInUse" (default 0)
// always; while the browser option "StartInLastDir" is on also the folders:
// "ViewFilterSavedFolderCount", "ViewFilterSavedFolderPIDLArraySize" and
// "ViewFilterSavedFolder" (for each ordinary folder a 32-bit byte count and
// its absolute item-ID list with the terminator), and the archives browsed as
// folders in "ViewFilterSavedArchiveFolderCount" and
// "ViewFilterSavedArchiveFolder" (their paths joined by "|").
// "ViewFilterSavedShelfDiscFolderCount" is written 0 (there are no shelf
// discs here); the category, rating, metadata and date values belong to the
// catalog's selective browsing and are neither read nor written yet.
//
// `Init` reads at the browser's creation; `Store` (run by the destructor)
// writes. A stored folder that no longer exists is left out; when none of
// the stored ones survives, text 29 says so (unless the browser is quiet)
// and the pictures folder is the scope.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class COptions;

class CViewFilter
{
public:
    // ---- mode word bits ----
    static constexpr DWORD kModeFolders = 0x01; // the folders in scope are browsed
    static constexpr DWORD kModeDefault = kModeFolders;
    static constexpr UINT kTextNothingRestored = 29;

    // `options`: the frame's store, whose browser group says whether the
    // folders are kept (read at `Init` and at `Store`); may be null.
    explicit CViewFilter(COptions* options);
    ~CViewFilter();
    CViewFilter(const CViewFilter&) = delete;
    CViewFilter& operator=(const CViewFilter&) = delete;

    // Reads the mode and the table-of-contents switch; with "StartInLastDir"
    // on, the folders of the last run. `owner` owns the message box; a quiet
    // browser (`quiet`) shows none.
    void Init(HWND owner, bool quiet);
    // Writes what `Init` reads (the folders only with "StartInLastDir" on,
    // and only while they are persisted).
    void Store();

    DWORD GetMode() const { return mode; }
    bool IsTOCInUse() const { return tocInUse; }
    void ToggleTOCInUse() { tocInUse = !tocInUse; }
    // While cleared, `Store` keeps the folders stored before as they are.
    void SetPersistFolders(bool on) { persistFolders = on; }
    // The folders in scope, in order.
    const std::vector<std::u16string>& GetFolders() const { return folders; }
    void SetFolders(std::vector<std::u16string> scope) { folders = std::move(scope); }
    int GetFolderCount() const { return static_cast<int>(folders.size()); }
    bool IsSingleFolderMode() const { return (mode & kModeFolders) && folders.size() == 1; }
    // Whether `Init` restored a scope of the last run (or fell back to the
    // pictures folder because none survived); false without "StartInLastDir".
    bool HasRestoredScope() const { return restored; }

private:
    bool KeepsFolders() const;
    void RestoreFolders(HWND owner, bool quiet);
    void StoreFolders();

    COptions* options = nullptr;
    DWORD mode = kModeDefault;
    bool tocInUse = false;
    bool persistFolders = true;
    bool restored = false;
    std::vector<std::u16string> folders;
};
