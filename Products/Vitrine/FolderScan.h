// The pictures of a frame's folder: which files count, the order they are
// shown in, and the walk that lists them (a quick walk limited to the first
// ten, then the full one on the frame's worker).
#pragma once

#include "Platform/win32/Types.h"

#include <atomic>
#include <string>
#include <vector>

// Natural order of two paths: runs of digits compare by value (img2 before
// img10, a01 equal to a1), other characters without regard to case.
// Negative, 0 or positive.
int ComparePaths(const std::u16string& a, const std::u16string& b);
// Sorts paths with ComparePaths.
void SortPaths(std::vector<std::u16string>& paths);

// A file a decoder reads whose format is neither flagged 4 nor 8, and whose
// path does not contain ".thm" (thumbnail companions) in any case.
bool IsPictureFile(const std::u16string& path);

constexpr int kQuickScanLimit = 10; // the quick list's size

struct FolderScanOptions
{
    bool includeSubFolders = false;
    bool skipHidden = true;      // hidden sub-folders are not entered (hidden files are listed)
    int limit = kQuickScanLimit; // with `limited`: stop once the list holds this many
    bool limited = false;
    const std::atomic<bool>* stop = nullptr; // set by the frame to end a walk early
};

// Appends the folder's pictures to `list`, in the order the folder lists
// them. False when the limit was reached with entries left; true when the
// walk ended (also when stopped). Every real folder (device and inode) is
// entered once, so links back up the tree end.
bool ScanFolder(const std::u16string& folder, const FolderScanOptions& options, std::vector<std::u16string>& list);
