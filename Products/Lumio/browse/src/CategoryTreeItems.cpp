/*
 * Builds the items of a category tree and supplies the metadata fields, and the values under them,
 * that can be turned into catalog query phrases. The provider owns the field nodes in a full and a
 * commonly used list and caches one table of value nodes per field node, keyed by the node's
 * address. Init fills the lists; GetValueNodes fills lookup and enumerated tables on demand, while
 * fetched values arrive through RequestValues and a worker thread. One mutex guards lists, tables
 * and request state, and one condition variable signals both new work and idleness. Selected
 * values are stored as bytes, which DecodeValues matches to nodes again.
 */
#include "Products/Lumio/browse/CategoryTreeItems.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "ProgramText.h"

#include <cstring>
#include <string>

namespace
{
// Texts of the fixed items.
constexpr UINT IDS_RATING_FIRST = 1392; // 1392 to 1396: ratings 1 to 5
constexpr UINT IDS_NOT_RATED = 1397;
constexpr UINT IDS_IMAGE_WELL = 1398;
constexpr UINT IDS_UNCATEGORIZED = 1399;
constexpr UINT IDS_TAGGED = 155;
constexpr UINT IDS_EMBED_PENDING = 21702;
constexpr int kHighestRating = 5;

// The file-type field and the format code TIFF always has.
constexpr int kFileTypeField = 43;
// The value is 0x46464954, so its bytes from the lowest up read T, I, F, F.
constexpr uint32_t kTiffFormatCode = 1179011412; // "TIFF"
constexpr const char16_t* kFileTypeExtensions[] = {u"BMP", u"GIF", u"JPG", u"PNG", u"PSD", u"PSP",
                                                    u"TIFF", u"APD", u"CRW", u"CR2", u"DNG", u"NEF",
                                                    u"ORF", u"MRW", u"PEF", u"RAF", u"SRF"};
// The list types whose descriptor holds their values.
constexpr int kSingleListType = 8;
constexpr int kMultiListType = 9;
constexpr int kMultiStringType = 11;
// Value types of the numeric ranges a lookup value may carry.
constexpr int kIntegerType = 3;
constexpr int kRealType = 4;
constexpr int kRealType2 = 7;
// Phrase operators.
constexpr int kOperContains = 1;
constexpr int kOperEquals = 8;
constexpr int kOperAllOf = 9;

// A field of the built-in lists: its ID, its text number (0: the field's own
// name), where its values come from and whether the control sorts them.
struct FieldSpec
{
    int fieldId;
    UINT nameId;
    int mode;
    int sortValues;
};
// The third number becomes the node's mode and is compared with the kValues constants, so the two
// must agree. SaveCommonlyUsed also stores it, so renumbering the modes would change the meaning
// of lists already saved.
constexpr FieldSpec kFullList[] = {
    {8, 12097, 1, 0}, {17, 0, 2, 1},     {43, 179, 3, 0},     {22, 0, 3, 1},     {71, 0, 3, 0},
    {88, 0, 3, 0},    {87, 0, 3, 0},     {86, 0, 3, 0},       {354, 0, 3, 0},    {358, 176, 3, 1},
    {356, 177, 3, 1}, {54, 178, 2, 1},   {55, 180, 2, 1},     {200, 181, 2, 1},  {68, 0, 2, 1},
    {69, 191, 1, 0},  {70, 192, 1, 0},   {375, 182, 2, 1},    {364, 0, 3, 1},    {377, 0, 3, 1},
    {62, 0, 2, 1},    {355, 183, 3, 1},  {366, 0, 2, 1},      {368, 0, 2, 1},    {370, 0, 2, 1},
    {89, 186, 1, 0},  {115, 0, 3, 1},    {73, 0, 1, 0},       {195, 12224, 2, 1}, {208, 12225, 2, 1},
    {224, 12226, 2, 1}, {247, 12227, 2, 1}, {262, 12228, 2, 1}, {318, 12229, 2, 1},
};
constexpr FieldSpec kDefaultCommonlyUsed[] = {
    {22, 0, 3, 1}, {73, 0, 1, 0},   {17, 0, 2, 1},   {364, 0, 3, 1}, {43, 179, 3, 0},
    {8, 12097, 1, 0}, {69, 191, 1, 0}, {70, 192, 1, 0}, {89, 186, 1, 0},
};
// Only a reservation that avoids early reallocations; a table may grow past it.
constexpr size_t kTableCapacity = 32;

// ---- little-endian records -----------------------------------------------------------

void PutInt(std::vector<BYTE>& out, int32_t value)
{
    // Shifting an unsigned copy keeps negative numbers well defined: -1 gives FF FF FF FF, and 300
    // gives 2C 01 00 00.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(bits >> (8 * i)));
}

// Writes a length and then the text. The length counts UTF-8 bytes, not characters, so a single
// "é" is stored as 02 00 00 00 C3 A9.
void PutText(std::vector<BYTE>& out, const CString& text)
{
    const std::string utf8 = win32::Utf16ToUtf8(text.GetString());
    PutInt(out, static_cast<int32_t>(utf8.size()));
    out.insert(out.end(), utf8.begin(), utf8.end());
}

// Reads from a byte range; every read checks what is left, and a failed one
// leaves the reader failed.
class Reader
{
public:
    // The range is borrowed and must outlive the reader. A null pointer counts as an empty range
    // whatever size says.
    Reader(const BYTE* bytes, size_t size) : at(bytes), left(bytes ? size : 0) {}
    bool Int(int32_t& value)
    {
        if (left < 4)
            return Fail();
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(at[i]) << (8 * i);
        value = static_cast<int32_t>(bits);
        at += 4;
        left -= 4;
        return true;
    }
    bool Text(CString& text)
    {
        int32_t length = 0;
        // The sign is tested before the cast, because a negative length would turn into a huge
        // unsigned one. The length is compared with what remains after its own four bytes.
        if (!Int(length) || length < 0 || static_cast<size_t>(length) > left)
            return Fail();
        text = CString(win32::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(at), length)).c_str());
        at += length;
        left -= static_cast<size_t>(length);
        return true;
    }
    bool AtEnd() const { return left == 0; }

private:
    bool Fail()
    {
        // With nothing left, AtEnd turns true and every later Int or Text fails as well, so a loop
        // over records cannot go on from the middle of a broken one.
        left = 0;
        return false;
    }
    const BYTE* at;
    size_t left;
};

CString Decimal(INT64 value)
{
    return CString(win32::Utf8ToUtf16(std::to_string(value)).c_str());
}
} // namespace

// ---- items ---------------------------------------------------------------------------

CCategoryTreeBaseItem::CCategoryTreeBaseItem(int kind, UINT nameId, int image)
    : CCategoryTreeBaseItem(kind, browse_text::LoadText(nameId), image)
{
}

// Ratings 1 to 5 map to consecutive texts, so rating 3 gives 1392 + 2 = 1394. Anything outside
// that range shows the "not rated" text, but the number passed in is kept unchanged.
CCategoryTreeRatingItem::CCategoryTreeRatingItem(int rating, int image)
    : CCategoryTreeBaseItem(kItemRating,
                            rating >= 1 && rating <= kHighestRating ? IDS_RATING_FIRST + UINT(rating - 1) : IDS_NOT_RATED,
                            image),
      rating(rating)
{
}

CCategoryTreeImageWellItem::CCategoryTreeImageWellItem(int image) : CCategoryTreeBaseItem(kItemImageWell, IDS_IMAGE_WELL, image) {}
CCategoryTreeEmbedPendingItem::CCategoryTreeEmbedPendingItem(int image)
    : CCategoryTreeBaseItem(kItemEmbedPending, IDS_EMBED_PENDING, image)
{
}
CCategoryTreeUncategorizedItem::CCategoryTreeUncategorizedItem(int image)
    : CCategoryTreeBaseItem(kItemUncategorized, IDS_UNCATEGORIZED, image)
{
}
CCategoryTreeTaggedItem::CCategoryTreeTaggedItem(int image) : CCategoryTreeBaseItem(kItemTagged, IDS_TAGGED, image) {}

CMetadataFieldNode::CMetadataFieldNode(const Options& options)
    : CCategoryTreeBaseItem(kItemMetadataField, CString(), options.image), displayName(options.displayName),
      field(options.field), mode(options.mode), sortValues(options.sortValues), commonlyUsed(options.commonlyUsed)
{
}

// Without a descriptor the ID is -1. The provider treats that as "no usable field": such a node
// gets no new values, is not saved and cannot be added to the commonly used list.
int CMetadataFieldNode::GetFieldId() const { return field ? field->GetTag() : -1; }
// This is the ID used in catalog calls and query phrases; the tag from GetFieldId is the one used
// in the lists and the stored forms.
INT64 CMetadataFieldNode::GetFieldKey() const { return field ? field->GetQueryId() : 0; }
int CMetadataFieldNode::GetValueType() const { return field ? field->GetDataType() : 0; }

// The field's properties are copied instead of keeping a pointer to its node, so a value node can
// outlive the field node, as it may after RemoveCommonlyUsed.
void CMetadataValueNode::CopyField(const CMetadataFieldNode& field)
{
    mode = field.GetMode();
    commonlyUsed = field.IsCommonlyUsed();
    fieldId = field.GetFieldId();
    fieldKey = field.GetFieldKey();
    valueType = field.GetValueType();
    fieldName = field.GetName();
}

// A lookup value is identified by its item ID and its display text. The value text is not set
// here, which is why FindValueNode compares display texts for this mode.
CMetadataValueNode::CMetadataValueNode(const CMetadataFieldNode& field, const CString& lookupText, INT64 lookupItemId)
    : CCategoryTreeBaseItem(kItemMetadataValue, CString(), field.GetImage()), lookupItemId(lookupItemId),
      displayText(lookupText)
{
    CopyField(field);
}

// For a fetched value the text is both what is shown and what is searched for.
CMetadataValueNode::CMetadataValueNode(const CMetadataFieldNode& field, const CString& text)
    : CCategoryTreeBaseItem(kItemMetadataValue, CString(), field.GetImage()), valueText(text), displayText(text)
{
    CopyField(field);
}

// An enumerated value is searched for by number and shown by name: ID 7 with the text "Red" gets
// the value text "7". The unnamed bool only tells this overload from the lookup one, which
// otherwise takes the same arguments.
CMetadataValueNode::CMetadataValueNode(const CMetadataFieldNode& field, const CString& text, INT64 id, bool)
    : CCategoryTreeBaseItem(kItemMetadataValue, CString(), field.GetImage()), valueText(Decimal(id)),
      displayText(text)
{
    CopyField(field);
}

// Copies everything except the image, which stays at -1. A null source copies nothing.
CMetadataValueNode::CMetadataValueNode(const CMetadataValueNode* other)
    : CCategoryTreeBaseItem(kItemMetadataValue, CString(), -1)
{
    if (!other)
        return;
    lookupItemId = other->lookupItemId;
    valueText = other->valueText;
    displayText = other->displayText;
    mode = other->mode;
    commonlyUsed = other->commonlyUsed;
    fieldId = other->fieldId;
    fieldKey = other->fieldKey;
    valueType = other->valueType;
    fieldName = other->fieldName;
}

bool CMetadataValueNode::SameValue(const CMetadataValueNode& other) const
{
    // The value text and item ID do not count. The same value under the full and the commonly used
    // list is treated as two different ones.
    return displayText == other.displayText && fieldId == other.fieldId && commonlyUsed == other.commonlyUsed;
}

// ---- stored forms --------------------------------------------------------------------

std::vector<BYTE> EncodeCommonlyUsed(const std::vector<CommonlyUsedRecord>& records)
{
    std::vector<BYTE> out;
    for (const CommonlyUsedRecord& record : records)
    {
        PutInt(out, record.fieldId);
        PutInt(out, record.mode);
        PutInt(out, record.sortValues);
        PutText(out, record.name);
    }
    return out;
}

// Reads back what EncodeCommonlyUsed wrote, with the same field order. A record that is cut short
// ends the loop and is dropped, while the complete ones before it are returned.
std::vector<CommonlyUsedRecord> DecodeCommonlyUsed(const BYTE* bytes, size_t size)
{
    std::vector<CommonlyUsedRecord> records;
    Reader in(bytes, size);
    while (!in.AtEnd())
    {
        CommonlyUsedRecord record;
        int32_t fieldId = 0, mode = 0, sortValues = 0;
        if (!in.Int(fieldId) || !in.Int(mode) || !in.Int(sortValues) || !in.Text(record.name))
            break;
        record.fieldId = fieldId;
        record.mode = mode;
        record.sortValues = sortValues;
        records.push_back(std::move(record));
    }
    return records;
}

// Gives the buffer size EncodeValues needs, so the two must change together. Each value takes 20
// bytes for three numbers and two text lengths, plus both texts in UTF-8: "7" and "Red" make 20 +
// 1 + 3 = 24. Null entries count for nothing.
size_t EncodedSize(const std::vector<const CMetadataValueNode*>& values)
{
    size_t size = 0;
    for (const CMetadataValueNode* value : values)
        if (value)
            size += 5 * 4 + win32::Utf16ToUtf8(value->GetValueText().GetString()).size() +
                    win32::Utf16ToUtf8(value->GetDisplayText().GetString()).size();
    return size;
}

// The buffer's size is not passed in, so the caller must provide at least EncodedSize bytes for
// the same values. A null buffer writes nothing.
void EncodeValues(const std::vector<const CMetadataValueNode*>& values, BYTE* buffer)
{
    std::vector<BYTE> out;
    for (const CMetadataValueNode* value : values)
        if (value)
        {
            PutInt(out, value->GetFieldId());
            PutInt(out, value->GetMode());
            PutInt(out, value->IsCommonlyUsed());
            PutText(out, value->GetValueText());
            PutText(out, value->GetDisplayText());
        }
    if (buffer && !out.empty())
        std::memcpy(buffer, out.data(), out.size());
}

// Yields plain records without looking up any field; DecodeValues does that step. As with the
// commonly used list, a truncated record and whatever follows it are left out.
std::vector<ValueSelectionRecord> DecodeValueRecords(const BYTE* bytes, size_t size)
{
    std::vector<ValueSelectionRecord> records;
    Reader in(bytes, size);
    while (!in.AtEnd())
    {
        ValueSelectionRecord record;
        int32_t fieldId = 0, mode = 0, commonlyUsed = 0;
        if (!in.Int(fieldId) || !in.Int(mode) || !in.Int(commonlyUsed) || !in.Text(record.valueText) ||
            !in.Text(record.displayText))
            break;
        record.fieldId = fieldId;
        record.mode = mode;
        record.commonlyUsed = commonlyUsed;
        records.push_back(std::move(record));
    }
    return records;
}

// Adds one phrase per field, however many values of it are selected, and appends each value to its
// field's phrase. Phrases already in the vector are kept.
void BuildQueryPhrases(const std::vector<const CMetadataValueNode*>& values, BOOL matchAll,
                       std::vector<CDBQueryPhraseRec>& phrases)
{
    // Holds positions and not pointers, because push_back may move the phrases to new storage.
    std::map<DWORD, size_t> byField;
    for (const CMetadataValueNode* value : values)
    {
        if (!value)
            continue;
        const auto key = static_cast<DWORD>(value->GetFieldKey());
        auto found = byField.find(key);
        if (found == byField.end())
        {
            CDBQueryPhraseRec phrase;
            const CString column = Decimal(key);
            // The first value seen for a field settles the operator for all of them. Fetched
            // values use "contains". With matchAll set, a multi-value list field gets kOperAllOf,
            // but a single list field stays at kOperEquals, since it holds just one value. Lookup
            // values keep 0.
            int oper = 0;
            if (value->GetMode() == kValuesFetched)
                oper = kOperContains;
            else if (value->GetMode() == kValuesEnumerated)
                oper = value->GetValueType() == kSingleListType ? kOperEquals : (matchAll ? kOperAllOf : kOperEquals);
            phrase.Set(column.GetString(), oper, u"", nullptr, nullptr);
            phrases.push_back(phrase);
            found = byField.emplace(key, phrases.size() - 1).first;
        }
        // Lookup values carry no typed range here, so they add no value.
        if (value->GetMode() == kValuesFetched || value->GetMode() == kValuesEnumerated)
            phrases[found->second].AppendValue(value->GetValueText().GetString());
    }
}

// ---- the provider --------------------------------------------------------------------

CMetadataNodeProvider::CMetadataNodeProvider(Sources sources) : sources(std::move(sources)) {}

// Setting quit under the lock keeps a waiting thread from missing the change between its test and
// its sleep. The join then waits for a catalog call or callback still running, so a callback must
// not destroy the provider: the worker would be joining itself.
CMetadataNodeProvider::~CMetadataNodeProvider()
{
    {
        std::lock_guard<std::mutex> held(lock);
        quit = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

// Creates a node and puts it in the list chosen by commonlyUsed; the caller holds the lock. The
// name is the one given, else the text for nameId, else the descriptor's own. A node already
// stored under the same ID is destroyed.
CMetadataFieldNode* CMetadataNodeProvider::MakeNode(int fieldId, CString name, UINT nameId, int mode, int sortValues,
                                                    int commonlyUsed)
{
    const MetadataField* field = sources.fieldOf ? sources.fieldOf(fieldId) : nullptr;
    if (name.IsEmpty() && nameId != 0)
        name = browse_text::LoadText(nameId);
    // A name the texts lack: the field's own.
    if (name.IsEmpty() && field)
        name = CString(field->GetDisplayName().GetText());
    auto node = std::make_unique<CMetadataFieldNode>(CMetadataFieldNode::Options{
        .displayName = name, .field = field, .mode = mode, .sortValues = sortValues, .commonlyUsed = commonlyUsed,
        .image = image});
    FieldMap& list = commonlyUsed ? commonList : fullList;
    // The key comes from the descriptor and not from the fieldId argument, so all fields without
    // one share the entry -1.
    const int key = node->GetFieldId();
    auto& slot = list[key];
    // A second field without a descriptor replaces nothing of value.
    slot = std::move(node);
    return slot.get();
}

// Rebuilds both lists from scratch. This destroys every field node and value table handed out
// earlier, so pointers from before the call must not be used again.
void CMetadataNodeProvider::Init()
{
    std::lock_guard<std::mutex> held(lock);
    fullList.clear();
    commonList.clear();
    fullValues.clear();
    commonValues.clear();
    for (const FieldSpec& spec : kFullList)
        MakeNode(spec.fieldId, CString(), spec.nameId, spec.mode, spec.sortValues, /*commonlyUsed=*/0);
    std::vector<BYTE> stored;
    if (sources.options)
        UnderOptionsLock([&] { stored = sources.options->GetCommonlyUsed(); });
    // The built-in selection is used only when no bytes are stored. Stored names win over the
    // texts, since those records pass 0 as nameId.
    if (stored.empty())
    {
        for (const FieldSpec& spec : kDefaultCommonlyUsed)
            MakeNode(spec.fieldId, CString(), spec.nameId, spec.mode, spec.sortValues, /*commonlyUsed=*/1);
        return;
    }
    for (const CommonlyUsedRecord& record : DecodeCommonlyUsed(stored.data(), stored.size()))
        MakeNode(record.fieldId, record.name, 0, record.mode, record.sortValues, /*commonlyUsed=*/1);
}

// The work passed in refers to its caller's local variables, so a supplied lock function has to
// run it before returning. Init calls this with the provider's lock held, so the work must not
// take that lock again.
void CMetadataNodeProvider::UnderOptionsLock(const std::function<void()>& work) const
{
    if (sources.underOptionsLock)
        sources.underOptionsLock(work);
    else
        work();
}

void CMetadataNodeProvider::SaveCommonlyUsed()
{
    std::vector<CommonlyUsedRecord> records;
    {
        std::lock_guard<std::mutex> held(lock);
        // The entry under -1 has no field ID that could find it again, so it is left out.
        for (const auto& [fieldId, node] : commonList)
            if (fieldId != -1)
                records.push_back({fieldId, node->GetMode(), node->GetSortValues(), node->GetName()});
    }
    if (!sources.options)
        return;
    const std::vector<BYTE> bytes = EncodeCommonlyUsed(records);
    // The provider's lock was released after the records were copied, so writing the options does
    // not hold up the worker or other callers.
    UnderOptionsLock([&] {
        sources.options->SetCommonlyUsed(bytes.data(), static_cast<int32_t>(bytes.size()));
        sources.options->Save();
    });
}

// Only field nodes change at once. Value nodes pick up the new image later, in GetValueNodes or,
// for fetched values, when the worker merges a result.
void CMetadataNodeProvider::SetImage(int value)
{
    std::lock_guard<std::mutex> held(lock);
    image = value;
    for (FieldMap* list : {&fullList, &commonList})
        for (auto& [id, node] : *list)
            node->SetImage(value);
}

// The vector is a copy, but the nodes in it still belong to the provider.
std::vector<CMetadataFieldNode*> CMetadataNodeProvider::GetFullList() const
{
    std::lock_guard<std::mutex> held(lock);
    std::vector<CMetadataFieldNode*> out;
    for (const auto& [id, node] : fullList)
        out.push_back(node.get());
    return out;
}

std::vector<CMetadataFieldNode*> CMetadataNodeProvider::GetCommonlyUsedList() const
{
    std::lock_guard<std::mutex> held(lock);
    std::vector<CMetadataFieldNode*> out;
    for (const auto& [id, node] : commonList)
        out.push_back(node.get());
    return out;
}

// Appends all values of a lookup or enumerated field without checking for ones already there, so
// it is meant for an empty table. It takes no lock itself; its callers hold it. A missing
// descriptor, a failed lookup or another mode adds nothing.
void CMetadataNodeProvider::FillTable(const CMetadataFieldNode& fieldNode, MetadataValueTable& table)
{
    const MetadataField* field = fieldNode.GetField();
    if (fieldNode.GetMode() == kValuesFromLookupList)
    {
        if (!sources.catalog || !field)
            return;
        CollectionClass<CDBLookupListItemRec> items;
        if (!sources.catalog->GetLookupListItemList(field->GetLookupId(), &items))
            return;
        for (const CDBLookupListItemRec* item : items.Items())
            table.push_back(std::make_unique<CMetadataValueNode>(fieldNode, item->VALUE, item->LLITEM_ID));
        return;
    }
    if (fieldNode.GetMode() != kValuesEnumerated || !field)
        return;
    if (fieldNode.GetFieldId() == kFileTypeField)
    {
        for (const char16_t* extension : kFileTypeExtensions)
        {
            const bool tiff = std::u16string(extension) == std::u16string(u"TIFF");
            // TIFF gets its fixed code without asking the decoders. For the rest, 0 means there is
            // no format to offer and the extension is skipped.
            const uint32_t code = tiff ? kTiffFormatCode : (sources.decoderFormatOf ? sources.decoderFormatOf(extension) : 0);
            if (code == 0)
                continue;
            const CMetaLookupItemRec* type = nullptr;
            // The code must also have an entry in the field's own lookup list, which supplies the
            // shown name. TIFF thus gets the value text "1179011412" and whatever name the list
            // holds.
            if (field->FindLookupKey(&type, Decimal(code).GetString()) && type)
                table.push_back(std::make_unique<CMetadataValueNode>(fieldNode, CString(type->value.GetText()),
                                                                     INT64(code), /*enumerated=*/true));
        }
        return;
    }
    const int type = field->GetDataType();
    if (type != kSingleListType && type != kMultiListType && type != kMultiStringType)
        return;
    const CLookupList* list = field->GetLookupList();
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (CMetaLookupItemRec item; list->GetAt(i, item))
            table.push_back(std::make_unique<CMetadataValueNode>(fieldNode, CString(item.value.GetText()), item.itemId,
                                                                 /*enumerated=*/true));
}

// Returns the cached table, which the provider keeps owning, or null when there are no values.
MetadataValueTable* CMetadataNodeProvider::GetValueNodes(CMetadataFieldNode* fieldNode)
{
    if (!fieldNode)
        return nullptr;
    std::lock_guard<std::mutex> held(lock);
    ValueMap& values = ValuesOf(fieldNode);
    const auto found = values.find(fieldNode);
    // Fetched values are never loaded here: the caller gets what is cached and uses RequestValues
    // for the rest.
    if (fieldNode->GetFieldId() == -1 || fieldNode->GetMode() == kValuesFetched)
        return found == values.end() ? nullptr : found->second.get();
    if (found == values.end())
    {
        auto table = std::make_unique<MetadataValueTable>();
        table->reserve(kTableCapacity);
        FillTable(*fieldNode, *table);
        // An empty table is not cached, so the next call asks the sources again.
        if (table->empty())
            return nullptr;
        return values.emplace(fieldNode, std::move(table)).first->second.get();
    }
    for (auto& node : *found->second)
        node->SetImage(image);
    return found->second.get();
}

void CMetadataNodeProvider::WaitIdle(std::unique_lock<std::mutex>& held)
{
    // Wakes on quit too, because a worker that is shutting down can leave without clearing busy.
    changed.wait(held, [this] { return !busy || quit; });
}

// Hands one field to the worker, which is started on first use. Only one request is held at a
// time, so the call blocks until the previous one, its callback included, has finished. After
// shutdown begins the request is dropped and done is not called.
void CMetadataNodeProvider::RequestValues(CMetadataFieldNode* fieldNode, ValuesFetched done)
{
    if (!fieldNode)
        return;
    std::unique_lock<std::mutex> held(lock);
    if (!worker.joinable())
        worker = std::thread([this] { WorkerLoop(); });
    WaitIdle(held);
    if (quit)
        return;
    busy = true;
    request = fieldNode;
    requestDone = std::move(done);
    // Callers waiting for idleness share this condition variable with the worker, so waking a
    // single thread could pick the wrong one.
    changed.notify_all();
}

void CMetadataNodeProvider::WorkerLoop()
{
    std::unique_lock<std::mutex> held(lock);
    while (true)
    {
        changed.wait(held, [this] { return quit || request != nullptr; });
        if (quit)
            return;
        CMetadataFieldNode* fieldNode = request;
        const INT64 key = fieldNode->GetFieldKey();
        // The catalog is asked without the lock so that other calls can go on meanwhile. The field
        // node stays alive because RemoveCommonlyUsed waits while busy is set.
        held.unlock();
        std::vector<CString> found;
        const bool asked = sources.catalog && fieldNode->GetField() && sources.catalog->GetAutoCategoryItems(key, &found);
        held.lock();
        if (quit)
            return;
        ValueMap& values = ValuesOf(fieldNode);
        auto table = values.find(fieldNode);
        // An existing table is extended, not replaced, so pointers to its nodes stay valid. With A
        // and B cached and B and C found, the result is A, B, C; values the catalog no longer
        // returns remain.
        if (asked && table != values.end())
        {
            for (auto& node : *table->second)
                node->SetImage(image);
            for (const CString& text : found)
            {
                bool present = false;
                for (const auto& node : *table->second)
                    if (node->GetValueText() == text)
                    {
                        present = true;
                        break;
                    }
                if (!present)
                    table->second->push_back(std::make_unique<CMetadataValueNode>(*fieldNode, text));
            }
            fieldNode->SetHasValues(table->second->empty() ? 0 : 1);
        }
        else
        {
            auto made = std::make_unique<MetadataValueTable>();
            for (const CString& text : found)
                made->push_back(std::make_unique<CMetadataValueNode>(*fieldNode, text));
            fieldNode->SetHasValues(made->empty() ? 0 : 1);
            // With no table yet, an empty result is not stored, and GetValueNodes goes on
            // returning null for this field.
            if (!made->empty())
                values[fieldNode] = std::move(made);
        }
        // The callback runs on this thread with the lock released, so it may call GetValueNodes.
        // Since busy is still set, it must not call RequestValues, DropValues, RemoveCommonlyUsed
        // or DecodeValues: they would wait for a flag that is cleared only after it returns.
        ValuesFetched done = std::move(requestDone);
        request = nullptr;
        held.unlock();
        if (done)
            done(fieldNode);
        held.lock();
        busy = false;
        changed.notify_all();
    }
}

// Makes a separate node for the commonly used list, or returns the one already there for the same
// field. The change is stored only once SaveCommonlyUsed is called.
CMetadataFieldNode* CMetadataNodeProvider::AddCommonlyUsed(const CMetadataFieldNode* fieldNode)
{
    if (!fieldNode || fieldNode->GetFieldId() == -1)
        return nullptr;
    std::lock_guard<std::mutex> held(lock);
    if (const auto found = commonList.find(fieldNode->GetFieldId()); found != commonList.end())
        return found->second.get();
    auto node = std::make_unique<CMetadataFieldNode>(CMetadataFieldNode::Options{
        .displayName = fieldNode->GetName(), .field = fieldNode->GetField(), .mode = fieldNode->GetMode(),
        .sortValues = fieldNode->GetSortValues(), .commonlyUsed = 1, .image = image});
    return (commonList[fieldNode->GetFieldId()] = std::move(node)).get();
}

bool CMetadataNodeProvider::IsCommonlyUsed(const CMetadataFieldNode* fieldNode) const
{
    return fieldNode && IsCommonlyUsedField(fieldNode->GetFieldId());
}

// Compares IDs, not nodes, so a node from the full list also counts when its field has a commonly
// used twin.
bool CMetadataNodeProvider::IsCommonlyUsedField(int fieldId) const
{
    std::lock_guard<std::mutex> held(lock);
    return commonList.count(fieldId) != 0;
}

// Destroys the node, so the caller's pointer is dead afterwards. The search goes by address:
// passing a node of the full list removes nothing.
void CMetadataNodeProvider::RemoveCommonlyUsed(CMetadataFieldNode* fieldNode)
{
    if (!fieldNode)
        return;
    std::unique_lock<std::mutex> held(lock);
    WaitIdle(held);
    // The table is keyed by the node's address, so it has to go along with the node; a later node
    // at the same address would otherwise inherit it.
    commonValues.erase(fieldNode);
    for (auto it = commonList.begin(); it != commonList.end(); ++it)
        if (it->second.get() == fieldNode)
        {
            commonList.erase(it);
            break;
        }
}

// Forgets the cached values. GetValueNodes reloads lookup and enumerated ones, but fetched ones
// need a new RequestValues.
void CMetadataNodeProvider::DropValues(CMetadataFieldNode* fieldNode)
{
    if (!fieldNode)
        return;
    std::unique_lock<std::mutex> held(lock);
    WaitIdle(held);
    ValuesOf(fieldNode).erase(fieldNode);
}

// Fills the given table and returns the matching node in it, so the result lives only as long as
// that table. The caller holds the lock.
CMetadataValueNode* CMetadataNodeProvider::FindValueNode(CMetadataFieldNode* fieldNode, const CString& valueText,
                                                         const CString& displayText, MetadataValueTable& table)
{
    if (!fieldNode)
        return nullptr;
    switch (fieldNode->GetMode())
    {
    case kValuesFromLookupList:
        FillTable(*fieldNode, table);
        for (auto& node : table)
            if (node->GetDisplayText() == displayText)
                return node.get();
        return nullptr;
    case kValuesFetched:
        // A fetched value is accepted as stored, without asking the catalog whether it still
        // exists.
        table.push_back(std::make_unique<CMetadataValueNode>(*fieldNode, valueText));
        return table.back().get();
    case kValuesEnumerated:
        FillTable(*fieldNode, table);
        for (auto& node : table)
            if (node->GetValueText() == valueText)
                return node.get();
        return nullptr;
    default:
        return nullptr;
    }
}

// Turns stored selections back into value nodes. The caller receives copies, independent of the
// cached tables, and records whose field is not in the list they name are skipped.
void CMetadataNodeProvider::DecodeValues(const BYTE* bytes, size_t size, MetadataValueTable& out)
{
    const std::vector<ValueSelectionRecord> records = DecodeValueRecords(bytes, size);
    std::unique_lock<std::mutex> held(lock);
    // The tables may be added to below, so a fetch in progress has to finish first.
    WaitIdle(held);
    for (const ValueSelectionRecord& record : records)
    {
        FieldMap& list = record.commonlyUsed ? commonList : fullList;
        const auto field = list.find(record.fieldId);
        if (field == list.end())
            continue;
        CMetadataFieldNode* fieldNode = field->second.get();
        ValueMap& values = ValuesOf(fieldNode);
        const CMetadataValueNode* found = nullptr;
        if (auto table = values.find(fieldNode); table != values.end())
        {
            for (const auto& node : *table->second)
                if (node->GetDisplayText() == record.displayText)
                {
                    found = node.get();
                    break;
                }
            if (!found)
            {
                if (fieldNode->GetMode() == kValuesFetched)
                    found = FindValueNode(fieldNode, record.valueText, record.displayText, *table->second);
                else
                {
                    // FindValueNode loads the whole list again, which would double every entry of
                    // the cached table. A temporary one is used instead, and the hit is copied
                    // before that table goes away.
                    MetadataValueTable scratch;
                    if (const CMetadataValueNode* hit =
                            FindValueNode(fieldNode, record.valueText, record.displayText, scratch))
                        out.push_back(std::make_unique<CMetadataValueNode>(hit));
                    continue;
                }
            }
        }
        else
        {
            auto made = std::make_unique<MetadataValueTable>();
            found = FindValueNode(fieldNode, record.valueText, record.displayText, *made);
            // For a fetched field this caches a table with just the restored value; a later
            // RequestValues adds the others to it.
            if (found)
                values.emplace(fieldNode, std::move(made));
        }
        if (found)
            out.push_back(std::make_unique<CMetadataValueNode>(found));
    }
}
