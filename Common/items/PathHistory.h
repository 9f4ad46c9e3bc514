// The remembered history of a path combo box, stored in the registry.
//
// The history is one REG_BINARY value under HKEY_CURRENT_USER: the box's
// items in order, each a record beginning with a type byte,
//   1  path text:     32-bit little-endian count n, n UTF-16 characters, a 16-bit 0
//   2  item-ID list:  32-bit little-endian size s, the s bytes of the list, two zero bytes
// and two zero bytes at the end.
//
// Items that stand for an item-ID list carry a copy of the list as their
// item data (from the task allocator); the box's owner frees them with
// FreePathHistoryLists before the box goes.
#pragma once

#include "Common/foundation/Table.h"
#include "Common/items/ItemIDList.h"
#include "Platform/windows/Window.h"

#include <string>

class CDataManager;

// One item of a path history: a text, or an item-ID list with its size.
struct StringOrPIDL
{
    std::u16string text;
    LPITEMIDLIST list = nullptr; // owned, freed with ShellFree
    UINT size = 0;

    StringOrPIDL() = default;
    ~StringOrPIDL() { ShellFree(list); }
    StringOrPIDL(const StringOrPIDL&) = delete;
    StringOrPIDL& operator=(const StringOrPIDL&) = delete;
    // The record's bytes in the stored history.
    UINT RecordSize() const;
};
// Owns its items (SetOwnsItems) and frees each by its destructor.
using StringOrPIDLTable = Table<StringOrPIDL, StringOrPIDL*>;

// Appends the stored items to the combo box in order, each as the display
// text of its entry made by the data manager; items whose entry cannot be
// made are skipped, and so are items on removable and CD/DVD drives whose
// volume is not there. True when the value was read (a damaged record ends
// the reading; the items before it stay).
bool LoadPathHistory(HWND combo, LPCWSTR keyPath, LPCWSTR valueName, CDataManager* dataManager);

// Stores the box's items. With putCurrent, the current text (with the
// selected item's list) first becomes the first item and is selected, in
// place of the items equal to it (ignoring case, with the same list). At
// most maxItems items (when above 0) and whole records of at most maxBytes
// bytes in all (when above 0) are stored. True when the value was written.
bool SavePathHistory(HWND combo, bool putCurrent, int maxItems, int maxBytes, LPCWSTR keyPath, LPCWSTR valueName);

// Frees the item-ID lists the items carry and clears their item data.
void FreePathHistoryLists(HWND combo);
