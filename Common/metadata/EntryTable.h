// What the EXIF, IPTC, own-kind and media tables share: an owned entry of
// texts (TextEntryItem, the plug-in interface's MD_TextEntry) and the table
// of a page's entries of one kind (EntryTable), copies of the chain a
// decoder handed over, owned by the table and sorted by key.
#pragma once

#include "Common/foundation/Table.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInInterface.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

// Replaces an entry's values by copies of the texts (none, one text, or an
// array), freeing the old ones; the host's allocation, as CopyTextEntry.
void ReplaceEntryTexts(MD_TextEntry& entry, const std::vector<std::string>& texts);

// One text or an array of texts the entry owns.
class TextEntryItem : public MD_TextEntry
{
public:
    explicit TextEntryItem(uint32_t key);
    explicit TextEntryItem(const MD_TextEntry& other);
    TextEntryItem(const TextEntryItem&) = delete;
    TextEntryItem& operator=(const TextEntryItem&) = delete;
    ~TextEntryItem();

    void Clear();
    // The narrow values (empty without values).
    std::vector<std::string> Values() const;

protected:
    // Replaces the values: none, one text, or an array of them.
    void SetTexts(const std::vector<std::string>& texts);
    // Every value, made wide by `wide`, as a new string of the table (which
    // then owns its strings); 0 without values.
    int WideValues(StringTable& out, const std::function<std::u16string(const std::string&)>& wide) const;
};

template <class Item, class Entry> class EntryTable : public Table<Item>
{
public:
    EntryTable() : Table<Item>(kFirstSlots, &Free) { this->SetOwnsItems(1); }
    // Copies of every entry of the chain, sorted by key.
    explicit EntryTable(const Entry* chain) : EntryTable()
    {
        for (const Entry* e = chain; e; e = e->next)
            if (Item* copy = new (std::nothrow) Item(*e))
                this->Add(copy);
        Sort();
    }
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;

    // The first entry with that key (an EXIF or media tag), or null.
    Item* Find(uint32_t key) const
    {
        for (int i = 0; i < this->count; ++i)
            if (KeyOf(*this->items[i]) == key)
                return this->items[i];
        return nullptr;
    }

    // A new chain of copies, from the last entry to the first; the caller
    // (an item of a metadata list) owns it.
    Entry* ToItemList() const
    {
        Entry* first = nullptr;
        for (int i = 0; i < this->count; ++i)
            if (Entry* copy = Copy(*this->items[i]))
            {
                copy->next = first;
                first = copy;
            }
        return first;
    }

    // By key, not stable.
    void Sort()
    {
        if (this->count > 1)
            std::sort(this->items, this->items + this->count,
                      [](const Item* a, const Item* b) { return KeyOf(*a) < KeyOf(*b); });
    }

private:
    static constexpr int kFirstSlots = 32;

    static uint32_t KeyOf(const Entry& e)
    {
        if constexpr (std::is_same_v<Entry, MD_ExifEntry>)
            return e.tag;
        else
            return e.key;
    }
    static Entry* Copy(const Entry& e)
    {
        if constexpr (std::is_same_v<Entry, MD_ExifEntry>)
            return CopyExifEntry(e);
        else
            return CopyTextEntry(e);
    }
    static void Free(Item* item) { delete item; }
};
