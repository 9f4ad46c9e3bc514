// The item list behind "ListBox" and "ComboBox": texts with their data,
// sorted insertion and the prefix and exact searches, which start after a
// given item and wrap around, case-insensitively.
#pragma once

#include "ControlSupport.h"

#include <vector>

namespace win::controls
{
struct ListItem
{
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0; // a list box of owner-drawn items of their own heights: this one's (0: the box's)
};

class ItemList
{
public:
    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    ListItem& At(int index) { return items[static_cast<std::size_t>(index)]; }

    // Appends, or with `sorted` inserts before the first greater text. Returns the index.
    int Add(const std::u16string& text, bool sorted);
    // index -1 appends. LB_ERR when the index is past the end.
    int Insert(int index, const std::u16string& text);
    // Returns the count left, or -1 for a bad index.
    int Remove(int index);
    void Clear() { items.clear(); }
    // The answer to LB_ADDSTRING / CB_ADDSTRING (`append`: sorted where
    // `sorted`) and LB_INSERTSTRING / CB_INSERTSTRING (at `index`). lParam is
    // the text, or the item's data without strings. Returns the index, or -1
    // (LB_ERR, CB_ERR) for a bad index.
    int AddFromMessage(bool append, int index, LPARAM lParam, bool hasStrings, bool sorted);

    // The first item after `start` (-1: from the top) whose text begins with
    // `prefix` (exact: equals it), wrapping to the top; -1 when none.
    int Find(int start, const std::u16string& text, bool exact) const;

    // The answers both controls give to their text, data and search
    // messages; -1 (LB_ERR, CB_ERR) for a bad index. Without strings an
    // item's "text" is its data.
    LRESULT CopyText(int index, bool hasStrings, LPARAM out);
    LRESULT TextLength(int index, bool hasStrings);
    LRESULT Data(int index);
    // 0 (LB_OKAY, CB_OKAY), or -1 for a bad index.
    LRESULT SetData(int index, LPARAM data);
    // lParam is the text to find, or the data to match without strings.
    LRESULT FindFromMessage(int start, LPARAM lParam, bool hasStrings, bool exact) const;

private:
    std::vector<ListItem> items;
};
} // namespace win::controls
