// The items of the category pane that are no categories: group headings,
// ratings, the special collections, saved searches, hint lines, and the
// metadata section's field and value nodes with the provider that builds
// them, fills their values from the catalog (distinct values on a worker)
// and keeps the user's commonly used fields in the category tree options.
//
//     CMetadataNodeProvider provider({.fieldOf = ..., .catalog = access, .options = &options});
//     provider.Init();
//     Table of value nodes: provider.GetValueNodes(fieldNode);
//     BuildQueryPhrases(values, /*matchAll=*/FALSE, phrases);
//
// Stored forms: the commonly used list ("CommonlyUsedSizeBytes", records of
// field ID, mode, sort flag, name length and UTF-8 name) and the value
// selection blob the view filter keeps (field ID, mode, commonly-used flag,
// value text, display text, each text after its byte length). Both are
// read by their own record lengths: a record running past the end ends
// the reading, and what came before it stays.
//
// Threads: the provider's lock guards its maps and value tables; the worker
// fetches one field's distinct values at a time and calls the request's
// callback on its own thread (the control posts itself a message from it).
// RequestValues waits until the previous fetch has ended, never holding the
// lock meanwhile; DropValues and RemoveCommonlyUsed wait the same way.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCatalogAccess;
class CCategoryTreeOptions;
class CDBQueryPhraseRec;
class MetadataField;

// Item kinds, as stored and compared.
enum CategoryTreeItemKind : int
{
    kItemHeading = 0,
    kItemRating = 1,
    kItemImageWell = 2,
    kItemEmbedPending = 3,
    kItemUncategorized = 4,
    kItemTagged = 5,
    kItemMetadataGroup = 6,
    kItemMetadataField = 7,
    kItemMetadataValue = 8,
    kItemSavedSearch = 9,
    kItemClickableHint = 10,
};

// Where a field node's values come from.
enum MetadataValueMode : int
{
    kValuesFromLookupList = 1, // the field's lookup list in the catalog
    kValuesFetched = 2,        // the distinct values the catalog holds, fetched on the worker
    kValuesEnumerated = 3,     // the field's own enumeration (file types for field 43)
};

class CCategoryTreeBaseItem
{
public:
    CCategoryTreeBaseItem(int kind, const CString& name, int image = -1) : kind(kind), image(image), name(name) {}
    // The name from a text number of the program's language library.
    CCategoryTreeBaseItem(int kind, UINT nameId, int image = -1);
    virtual ~CCategoryTreeBaseItem() = default;
    virtual int GetImage() const { return image; }
    virtual CString GetName() const { return name; }
    int GetKind() const { return kind; }
    void SetImage(int value) { image = value; }

private:
    int kind;
    int image;
    CString name;
};

class CCategoryTreeHeadItem : public CCategoryTreeBaseItem
{
public:
    explicit CCategoryTreeHeadItem(const CString& name, int image = -1) : CCategoryTreeBaseItem(kItemHeading, name, image) {}
};

class CCategoryTreeRatingItem : public CCategoryTreeBaseItem
{
public:
    // Texts 1392 to 1396 for ratings 1 to 5, 1397 for not rated (0).
    explicit CCategoryTreeRatingItem(int rating, int image = -1);
    int GetRating() const { return rating; }

private:
    int rating;
};

class CCategoryTreeImageWellItem : public CCategoryTreeBaseItem
{
public:
    explicit CCategoryTreeImageWellItem(int image = -1);
};

class CCategoryTreeEmbedPendingItem : public CCategoryTreeBaseItem
{
public:
    explicit CCategoryTreeEmbedPendingItem(int image = -1);
};

class CCategoryTreeUncategorizedItem : public CCategoryTreeBaseItem
{
public:
    explicit CCategoryTreeUncategorizedItem(int image = -1);
};

class CCategoryTreeTaggedItem : public CCategoryTreeBaseItem
{
public:
    explicit CCategoryTreeTaggedItem(int image = -1);
};

class CCategoryTreeClickableTextItem : public CCategoryTreeBaseItem
{
public:
    CCategoryTreeClickableTextItem(const CString& text, int command, HWND target)
        : CCategoryTreeBaseItem(kItemClickableHint, text), command(command), target(target)
    {
    }
    int GetCommand() const { return command; }
    HWND GetTarget() const { return target; }

private:
    int command;
    HWND target;
};

class CMetadataFieldNode : public CCategoryTreeBaseItem
{
public:
    struct Options
    {
        CString displayName;
        const MetadataField* field = nullptr; // not owned
        int mode = kValuesFromLookupList;
        int sortValues = 0;
        int commonlyUsed = 0;
        int image = -1;
    };
    explicit CMetadataFieldNode(const Options& options);
    CString GetName() const override { return displayName; }
    // The field's tag, -1 without a descriptor.
    int GetFieldId() const;
    // The descriptor's 64-bit catalog key.
    INT64 GetFieldKey() const;
    int GetValueType() const;
    const MetadataField* GetField() const { return field; }
    int GetMode() const { return mode; }
    int GetSortValues() const { return sortValues; }
    int IsCommonlyUsed() const { return commonlyUsed; }
    // 1 until a fetch finds no value: whether the control shows an expand button.
    int HasValues() const { return hasValues; }
    void SetHasValues(int value) { hasValues = value; }

private:
    CString displayName;
    const MetadataField* field;
    int mode;
    int hasValues = 1;
    int sortValues;
    int commonlyUsed;
};

class CMetadataValueNode : public CCategoryTreeBaseItem
{
public:
    // A lookup value (matched by its display text; no value text).
    CMetadataValueNode(const CMetadataFieldNode& field, const CString& lookupText, INT64 lookupItemId);
    // A fetched value: value text and display text the same.
    CMetadataValueNode(const CMetadataFieldNode& field, const CString& text);
    // An enumerated value: its ID in decimal as the value text.
    CMetadataValueNode(const CMetadataFieldNode& field, const CString& text, INT64 id, bool enumerated);
    // A copy (image -1); a null source gives an empty node.
    explicit CMetadataValueNode(const CMetadataValueNode* other);
    CString GetName() const override { return displayText; }

    const CString& GetValueText() const { return valueText; }
    const CString& GetDisplayText() const { return displayText; }
    INT64 GetLookupItemId() const { return lookupItemId; }
    int GetMode() const { return mode; }
    int IsCommonlyUsed() const { return commonlyUsed; }
    int GetFieldId() const { return fieldId; }
    INT64 GetFieldKey() const { return fieldKey; }
    int GetValueType() const { return valueType; }
    const CString& GetFieldName() const { return fieldName; }
    // Same display text (with case), field and list.
    bool SameValue(const CMetadataValueNode& other) const;

private:
    void CopyField(const CMetadataFieldNode& field);

    INT64 lookupItemId = 0;
    CString valueText;
    CString displayText;
    int mode = 0;
    int commonlyUsed = 0;
    int fieldId = -1;
    INT64 fieldKey = 0;
    int valueType = 0;
    CString fieldName;
};

using MetadataValueTable = std::vector<std::unique_ptr<CMetadataValueNode>>;

// One record of the stored commonly used list.
struct CommonlyUsedRecord
{
    int fieldId = -1;
    int mode = 0;
    int sortValues = 0;
    CString name;
};
std::vector<BYTE> EncodeCommonlyUsed(const std::vector<CommonlyUsedRecord>& records);
// The records that lie whole inside the bytes, in order.
std::vector<CommonlyUsedRecord> DecodeCommonlyUsed(const BYTE* bytes, size_t size);

// One record of the value selection blob.
struct ValueSelectionRecord
{
    int fieldId = -1;
    int mode = 0;
    int commonlyUsed = 0;
    CString valueText;
    CString displayText;
};
size_t EncodedSize(const std::vector<const CMetadataValueNode*>& values);
// Writes the blob into `buffer` of EncodedSize bytes.
void EncodeValues(const std::vector<const CMetadataValueNode*>& values, BYTE* buffer);
std::vector<ValueSelectionRecord> DecodeValueRecords(const BYTE* bytes, size_t size);
// One phrase per field key (created by its first value), further values of
// that field added to it.
void BuildQueryPhrases(const std::vector<const CMetadataValueNode*>& values, BOOL matchAll,
                       std::vector<CDBQueryPhraseRec>& phrases);

class CMetadataNodeProvider
{
public:
    struct Sources
    {
        // The descriptor of a field ID (the metadata handler's), or null.
        std::function<const MetadataField*(int fieldId)> fieldOf;
        // The format code of the decoder of an extension, 0 when none decodes it.
        std::function<uint32_t(const WCHAR* extension)> decoderFormatOf;
        CCatalogAccess* catalog = nullptr;        // lookup lists and distinct values; not owned
        CCategoryTreeOptions* options = nullptr;  // the commonly used list; not owned
        // Runs the work holding the options group's own lock, while the
        // provider reads or writes them (where the caller has one).
        std::function<void(const std::function<void()>& work)> underOptionsLock;
    };
    // Called on the worker once a field's fetch has ended.
    using ValuesFetched = std::function<void(CMetadataFieldNode* fieldNode)>;

    explicit CMetadataNodeProvider(Sources sources);
    ~CMetadataNodeProvider();
    CMetadataNodeProvider(const CMetadataNodeProvider&) = delete;
    CMetadataNodeProvider& operator=(const CMetadataNodeProvider&) = delete;

    // The full list, then the commonly used list from the options (the
    // default nine when none is stored).
    void Init();
    void SaveCommonlyUsed();
    void SetImage(int value);

    // The field nodes by field ID (valid while the provider lives).
    std::vector<CMetadataFieldNode*> GetFullList() const;
    std::vector<CMetadataFieldNode*> GetCommonlyUsedList() const;
    // The node's values, built on first need for modes 1 and 3; null when it
    // has none (mode 2: none fetched yet, or none found).
    MetadataValueTable* GetValueNodes(CMetadataFieldNode* fieldNode);
    // Queues the distinct-value fetch of a mode 2 node; waits while the
    // previous one runs.
    void RequestValues(CMetadataFieldNode* fieldNode, ValuesFetched done);
    CMetadataFieldNode* AddCommonlyUsed(const CMetadataFieldNode* fieldNode);
    bool IsCommonlyUsed(const CMetadataFieldNode* fieldNode) const;
    void RemoveCommonlyUsed(CMetadataFieldNode* fieldNode);
    void DropValues(CMetadataFieldNode* fieldNode);
    bool IsCommonlyUsedField(int fieldId) const;
    // See FindValueNode in the source; null when nothing matches.
    CMetadataValueNode* FindValueNode(CMetadataFieldNode* fieldNode, const CString& valueText,
                                      const CString& displayText, MetadataValueTable& table);
    // Value nodes rebuilt from a value selection blob, records whose field or
    // value no longer exists left out.
    void DecodeValues(const BYTE* bytes, size_t size, MetadataValueTable& out);

private:
    using FieldMap = std::map<int, std::unique_ptr<CMetadataFieldNode>>;
    using ValueMap = std::map<const CMetadataFieldNode*, std::unique_ptr<MetadataValueTable>>;
    struct FullListEntry;

    CMetadataFieldNode* MakeNode(int fieldId, CString name, UINT nameId, int mode, int sortValues, int commonlyUsed);
    ValueMap& ValuesOf(const CMetadataFieldNode* fieldNode) { return fieldNode->IsCommonlyUsed() ? commonValues : fullValues; }
    // Fills a table for modes 1 and 3 (lock held).
    void FillTable(const CMetadataFieldNode& fieldNode, MetadataValueTable& table);
    void WaitIdle(std::unique_lock<std::mutex>& held);
    void UnderOptionsLock(const std::function<void()>& work) const;
    void WorkerLoop();

    Sources sources;
    int image = -1;
    FieldMap fullList;
    FieldMap commonList;
    ValueMap fullValues;
    ValueMap commonValues;

    mutable std::mutex lock;
    std::condition_variable changed;
    bool quit = false;
    bool busy = false;
    CMetadataFieldNode* request = nullptr;
    ValuesFetched requestDone;
    std::thread worker;
};
