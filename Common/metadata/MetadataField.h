// One metadata property the system knows: its tag number, the data type of
// its values, where it is offered, how it is shown and edited, the catalog
// field and lookup list behind it, and its code in its source format.
//
// The metadata handler makes exactly one field per tag and owns them all; a
// field never changes its tag. While the handler loads, the catalog gives
// the field its query ID, data type and lookup list; afterwards only the
// lookup list changes (CLookupList takes its own lock), so every other
// member may be read from any thread.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/metadata/LookupList.h"
#include "Common/metadata/MetadataTypes.h"
#include "Platform/win32/Types.h"

#include <memory>

class MetadataField
{
public:
    // All in this order as the handler's tables give them; the display name
    // is the string of that number (empty when the string table lacks it).
    // The data type starts as String, without query ID, lookup list or text
    // limit.
    MetadataField(int tag, DWORD usageFlags, int order, int editorKind, int readOnly, int rightAligned,
                  UINT nameId, int showWhenEmpty, DWORD columnMaskLow, DWORD columnMaskHigh,
                  DWORD sourceCode);
    MetadataField(const MetadataField&) = delete;
    MetadataField& operator=(const MetadataField&) = delete;

    // DateTime also sets the date editor; String and Memo the text limit 80.
    void SetDataType(int type);
    void SetQueryId(DWORD low, DWORD high);
    // For the list types also makes the field's empty lookup list.
    void SetLookupId(DWORD low, DWORD high);

    int GetDataType() const { return dataType; }
    // Stores the tag in the caller's variable and returns it.
    int GetTag(int* out) const;
    int GetTag() const { return tag; }
    DWORD GetUsageFlags() const { return usageFlags; }
    int GetOrder() const { return order; }
    INT64 GetQueryId() const { return queryId; }
    INT64 GetLookupId() const { return lookupId; }
    CLookupList* GetLookupList() const { return lookupList.get(); }
    void GetDisplayName(CWideString& out) const { out = displayName; }
    const CWideString& GetDisplayName() const { return displayName; }
    ULONGLONG GetColumnMask() const { return columnMask; }
    DWORD GetSourceCode() const { return sourceCode; }
    bool IsReadOnly() const { return readOnly != 0; }
    int GetTextLimit() const { return textLimit; }
    int GetEditorKind() const { return editorKind; }
    bool IsRightAligned() const { return rightAligned != 0; }
    bool IsShownWhenEmpty() const { return showWhenEmpty != 0; }
    bool IsSameTag(const MetadataField& other) const { return tag == other.tag; }
    bool IsListType() const { return IsLookupListType(dataType); }

    // The searches answer the list's own item (or null) and false at once for
    // a field without a list. Each walks with a position of its own, so any
    // number may run at once while items are added.
    // The first item whose wide value equals text (with case).
    bool FindLookupValue(const CMetaLookupItemRec** out, const WCHAR* text) const;
    // The first item whose narrow key equals text converted to UTF-8.
    bool FindLookupKey(const CMetaLookupItemRec** out, const WCHAR* text) const;
    // The item with that item ID.
    bool FindLookupItem(const CMetaLookupItemRec** out, DWORD idLow, DWORD idHigh) const;
    // Adds an item (MultiLookupList and MultiStringList fields only, item ID
    // not 0); true when added.
    bool AddLookupItem(const CMetaLookupItemRec& item);

private:
    int dataType = MetadataString;
    int tag;
    DWORD usageFlags;
    int order;
    INT64 queryId = 0;
    int readOnly;
    int textLimit = 0;
    INT64 lookupId = 0;
    std::unique_ptr<CLookupList> lookupList;
    int editorKind;
    int rightAligned;
    CWideString displayName;
    int showWhenEmpty;
    ULONGLONG columnMask;
    DWORD sourceCode;
};
