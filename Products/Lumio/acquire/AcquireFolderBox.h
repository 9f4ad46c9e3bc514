// The folder boxes of the acquire side: an extended combo box ("ComboBoxEx32")
// of at most eight folders, each item carrying its folder's item-ID list,
// stored as one binary registry value (the selected folder's list first,
// then the others in box order, each with its own two-byte terminator, then
// two zero bytes). Used by the scan file-name page ("TwainWithinFolder") and
// the folder-settings dialog ("AcquireWithinFolder").
//
// User-interface thread only. The box owns the lists in its items: Clear
// (or the window's destruction through Detach's owner) frees them.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// The stored form is read and made by ReadFolderListValue and
// FolderListValue (ImportDialogRules.h), which never read past the value.

class CAcquireFolderBox
{
public:
    static constexpr int kMaxFolders = 8;

    CAcquireFolderBox() = default;
    ~CAcquireFolderBox();
    CAcquireFolderBox(const CAcquireFolderBox&) = delete;
    CAcquireFolderBox& operator=(const CAcquireFolderBox&) = delete;

    void Attach(HWND box) { window = box; }
    HWND GetSafeHwnd() const { return window; }
    // Adds a folder: one already in the box is only selected; otherwise,
    // with eight present the eighth goes, the folder is put at the top or
    // the end, and the first item is selected. False for a path that is
    // no folder's.
    bool Add(const std::u16string& path, bool atTop);
    // The stored list's folders in order, then My Pictures when the box
    // stayed empty.
    void Load(const std::vector<std::uint8_t>& value, const std::u16string& fallback);
    std::vector<std::uint8_t> Save() const;
    std::u16string SelectedPath() const;
    int GetCount() const;
    std::u16string PathAt(int index) const;
    // Frees every item's list and empties the box.
    void Clear();

private:
    void WidenDropDown();
    HWND window = nullptr;
};

// The registry value as bytes (empty when missing or unreadable).
std::vector<std::uint8_t> ReadBinaryValue(const std::u16string& keyPath, const char16_t* name);
void WriteBinaryValue(const std::u16string& keyPath, const char16_t* name, const std::vector<std::uint8_t>& bytes);
