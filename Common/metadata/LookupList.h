// Lookup-list items and the lookup list a list-type field keeps of them.
//
// CMetaLookupItemRec is the catalog's record of one item of a lookup list
// (the keywords, the image types, the values of an EXIF field ...): its item
// ID, the ID of its list, a time stamp, a narrow key (UTF-8) and a wide
// value. The catalog binding hands items over in this form.
//
// CLookupList holds the items of one list keyed by item ID in the order they
// were added. Scan threads add the keywords they meet while windows search
// the same list, so the list carries its own lock: an add is seen whole or not
// at all, and each search walks with a position of its own. An item, once
// added, stays at its address until RemoveAll, so the pointers the searches
// answer stay valid while the field lives (RemoveAll runs only while the
// metadata handler loads, before any reader).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct CMetaLookupItemRec
{
    INT64 itemId = 0;
    INT64 listId = 0;
    FILETIME timeStamp{};
    std::string key; // narrow, UTF-8
    CWideString value;
};

class CLookupList
{
public:
    CLookupList() = default;
    CLookupList(const CLookupList&) = delete;
    CLookupList& operator=(const CLookupList&) = delete;

    // Adds a copy under its item ID; false when an item with that ID is there.
    bool Add(const CMetaLookupItemRec& item);
    // The item with that ID, or null.
    const CMetaLookupItemRec* Find(INT64 itemId) const;
    // The first item, in insertion order, whose value equals text exactly;
    // null when none does.
    const CMetaLookupItemRec* FindValue(const WCHAR* text) const;
    // The first item whose narrow key equals key exactly, or null.
    const CMetaLookupItemRec* FindKey(const std::string& key) const;
    int GetCount() const;
    // A copy of the item at a position in insertion order; false outside.
    bool GetAt(int index, CMetaLookupItemRec& out) const;
    void RemoveAll();

private:
    mutable std::mutex lock;
    std::vector<std::unique_ptr<CMetaLookupItemRec>> items;
    std::unordered_map<INT64, const CMetaLookupItemRec*> byId;
};
