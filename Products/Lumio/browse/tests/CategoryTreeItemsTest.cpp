// The category pane's fixed items and metadata nodes: item kinds, the
// commonly used list kept in the category tree options (stored, loaded back,
// and cut short), the value selection blob (round trip and every truncation),
// field 43's file types by the decoders present, distinct values fetched on
// the worker from a real catalog (none found: no values and no expand
// button), and query phrases.
#include "Products/Lumio/browse/CategoryTreeItems.h"

#include "BrowseTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/QueryPhrase.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeState.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace category_tree_items_test {

namespace
{
using browsetest::PrivateRegistry;
using browsetest::ScratchFolder;
// Test texts are written as UTF-8 and the program's strings are UTF-16, so W converts on the way
// in and N on the way out, which also lets a failed comparison print readable text.
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const CString& s) { return win32::Utf16ToUtf8(s.GetString()); }
// The options objects in these tests share this one key, so what one instance saves is what the
// next one loads.
const CString kOptionsKey(u"Software\\Vor Systems\\Lumio\\120\\CategoryTree");

// Everything but the tag and the data type is left at zero. A test that needs a lookup list or a
// query ID sets it on the descriptor afterwards.
std::unique_ptr<MetadataField> Field(int tag, int type = MetadataString)
{
    auto field = std::make_unique<MetadataField>(tag, 0, 0, 0, 0, 0, /*nameId=*/0, 0, 0, 0, 0);
    field->SetDataType(type);
    return field;
}

// Descriptors for the provider, by field ID.
struct Fields
{
    // Makes the descriptor on the first request and answers the same address from then on, since
    // the map holds pointers and may grow without moving what they point to. A test can therefore
    // change a descriptor first and have the provider see the change. No ID is refused: an unknown
    // one simply gets a new text field.
    const MetadataField* Of(int id)
    {
        auto& slot = made[id];
        if (!slot)
            slot = Field(id, id == 43 ? MetadataSingleLookupList : MetadataString);
        return slot.get();
    }
    std::map<int, std::unique_ptr<MetadataField>> made;
};

TEST(CategoryTreeItems, takeTheirKindsAndRatingTexts)
{
    struct Case
    {
        std::unique_ptr<CCategoryTreeBaseItem> item;
        int kind;
    };
    // A plain array takes these move-only cases straight from the braces. A std::vector would have
    // to copy them out of its initializer list, which unique_ptr forbids.
    Case cases[] = {
        {std::make_unique<CCategoryTreeHeadItem>(CString(u"Categories")), kItemHeading},
        {std::make_unique<CCategoryTreeRatingItem>(3), kItemRating},
        {std::make_unique<CCategoryTreeImageWellItem>(), kItemImageWell},
        {std::make_unique<CCategoryTreeEmbedPendingItem>(), kItemEmbedPending},
        {std::make_unique<CCategoryTreeUncategorizedItem>(), kItemUncategorized},
        {std::make_unique<CCategoryTreeTaggedItem>(), kItemTagged},
        {std::make_unique<CCategoryTreeClickableTextItem>(CString(u"Add"), 2448, nullptr), kItemClickableHint},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.item->GetKind(), c.kind);
        EXPECT_EQ(c.item->GetImage(), -1);
    }
    EXPECT_EQ(N(cases[0].item->GetName()), "Categories");
    // The cast holds because the rating item stands second in the array, so reordering the cases
    // breaks this check and the heading's check before it.
    EXPECT_EQ(static_cast<CCategoryTreeRatingItem&>(*cases[1].item).GetRating(), 3);
}

class AMetadataNodeProvider : public ::testing::Test
{
protected:
    // Both callbacks reach into the fixture through this, so a provider must not outlive it. They
    // read the maps at the time of the call: an extension missing from decoders answers 0, which
    // stands for no decoder. Without a catalog argument the provider gets a null one.
    CMetadataNodeProvider::Sources Sources(CCategoryTreeOptions* options, CCatalogAccess* catalog = nullptr)
    {
        return {.fieldOf = [this](int id) { return fields.Of(id); },
                .decoderFormatOf = [this](const WCHAR* extension) {
                    const auto found = decoders.find(win32::Utf16ToUtf8(extension));
                    return found == decoders.end() ? 0u : found->second;
                },
                .catalog = catalog,
                .options = options};
    }
    // Keeps the order of the nodes, so comparing the result checks the order of the list as well
    // as its content.
    static std::vector<int> Ids(const std::vector<CMetadataFieldNode*>& nodes)
    {
        std::vector<int> ids;
        for (const CMetadataFieldNode* node : nodes)
            ids.push_back(node->GetFieldId());
        return ids;
    }

    // As a fixture member it is made before the test body and destroyed after it, so it spans
    // every options object a test creates.
    PrivateRegistry registry;
    Fields fields;
    // Decoder format codes by extension, written in capitals without a dot. It starts empty, so a
    // test that does not fill it runs as if no decoder were installed.
    std::map<std::string, uint32_t> decoders;
};

// Runs in stages, each with an options object of its own, so that every stage sees what reached
// the store and not what an earlier object still held in memory. The first stage relies on finding
// no stored list, since that is what brings up the defaults.
TEST_F(AMetadataNodeProvider, startsWithTheNineDefaultsAndKeepsTheCommonlyUsedListItSaves)
{
    {
        CCategoryTreeOptions options(kOptionsKey);
        CMetadataNodeProvider provider(Sources(&options));
        provider.Init();
        EXPECT_EQ(provider.GetFullList().size(), 34u);
        const std::vector<CMetadataFieldNode*> common = provider.GetCommonlyUsedList();
        EXPECT_EQ(Ids(common), (std::vector<int>{8, 17, 22, 43, 69, 70, 73, 89, 364}));
        for (const CMetadataFieldNode* node : common)
            EXPECT_EQ(node->IsCommonlyUsed(), 1);
        EXPECT_TRUE(provider.IsCommonlyUsedField(364));
        EXPECT_FALSE(provider.IsCommonlyUsedField(54));
    }
    // A stored list with names beyond ASCII, saved again after a change.
    const std::vector<CommonlyUsedRecord> stored = {
        {22, 3, 1, CString(u"Schl\u00fcsselw\u00f6rter")}, {54, 2, 1, CString(u"\u30ab\u30e1\u30e9")}, {43, 3, 0, CString(u"Type")}};
    {
        CCategoryTreeOptions options(kOptionsKey);
        const std::vector<BYTE> bytes = EncodeCommonlyUsed(stored);
        // The list is handed over as encoded bytes, the same form the last stage decodes, so the
        // test does not need a provider to prepare the store.
        options.SetCommonlyUsed(bytes.data(), static_cast<int32_t>(bytes.size()));
        options.Save();
    }
    {
        CCategoryTreeOptions options(kOptionsKey);
        CMetadataNodeProvider provider(Sources(&options));
        provider.Init();
        // The records were stored as 22, 54, 43 but are listed as 22, 43, 54, so a caller must not
        // take the stored order for the order shown.
        EXPECT_EQ(Ids(provider.GetCommonlyUsedList()), (std::vector<int>{22, 43, 54}));
        CMetadataFieldNode* fromFull = nullptr;
        for (CMetadataFieldNode* node : provider.GetFullList())
            if (node->GetFieldId() == 200)
                fromFull = node;
        ASSERT_NE(fromFull, nullptr);
        // The node passed in comes from the full list, and the one returned is the entry of the
        // commonly used list. A second call with the same node must find that entry by its field
        // and not add another.
        CMetadataFieldNode* added = provider.AddCommonlyUsed(fromFull);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->IsCommonlyUsed(), 1);
        EXPECT_EQ(provider.AddCommonlyUsed(fromFull), added) << "added once";
        for (CMetadataFieldNode* node : provider.GetCommonlyUsedList())
            if (node->GetFieldId() == 43)
                provider.RemoveCommonlyUsed(node);
        // No Save() on the options follows here, unlike in the stage before. The fresh options
        // object below shows whether the changed list got as far as the store.
        provider.SaveCommonlyUsed();
    }
    CCategoryTreeOptions options(kOptionsKey);
    const std::vector<BYTE>& bytes = options.GetCommonlyUsed();
    const std::vector<CommonlyUsedRecord> read = DecodeCommonlyUsed(bytes.data(), bytes.size());
    ASSERT_EQ(read.size(), 3u);
    std::vector<std::tuple<int, int, int, std::string>> got;
    for (const CommonlyUsedRecord& r : read)
        got.emplace_back(r.fieldId, r.mode, r.sortValues, N(r.name));
    // Field 43 is gone, while 22 and 54 keep the mode, sort flag and name they were stored with.
    // Field 200 was added without a stored record, so it is written with mode 2, sorting on and an
    // empty name.
    EXPECT_EQ(got, (std::vector<std::tuple<int, int, int, std::string>>{
                       {22, 3, 1, "Schl\u00fcsselw\u00f6rter"}, {54, 2, 1, "\u30ab\u30e1\u30e9"}, {200, 2, 1, ""}}));
}

TEST(StoredNodeForms, endWhereARecordRunsPastTheEnd)
{
    const std::vector<CommonlyUsedRecord> records = {{22, 3, 1, CString(u"Keywords")}, {54, 2, 1, CString(u"Camera")}};
    const std::vector<BYTE> bytes = EncodeCommonlyUsed(records);
    // A record is a head of 16 bytes followed by its name, here the 8 bytes of "Keywords". The
    // second record starts at byte 24 and takes 16 + 6 more, which makes 46 in all.
    const size_t first = 16 + 8;
    ASSERT_EQ(bytes.size(), first + 16 + 6);
    // Every cut keeps the whole records before it, on a heap block of exactly that size.
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
    {
        const std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // A cut at 23 leaves no whole record, cuts from 24 to 45 leave the first, and only the
        // full 46 bytes give both.
        const size_t want = cut == bytes.size() ? 2 : (cut >= first ? 1 : 0);
        EXPECT_EQ(DecodeCommonlyUsed(part.data(), part.size()).size(), want) << "cut at " << cut;
    }
    // A name length far past the end, and a negative one.
    for (const uint32_t length : {0x7fffffffu, 0xffffffffu, 9u})
    {
        // The name's length is at byte 12 of a record, low byte first, so these writes hit bytes
        // 36 to 39. Even the length 9 is too much: the name starts at byte 40 and would end at 49,
        // three bytes past the end. The damaged record is dropped and the one before it is kept.
        std::vector<BYTE> bad = bytes;
        for (int i = 0; i < 4; ++i)
            bad[first + 12 + i] = static_cast<BYTE>(length >> (8 * i));
        const auto read = DecodeCommonlyUsed(bad.data(), bad.size());
        ASSERT_EQ(read.size(), 1u) << length;
        EXPECT_EQ(N(read[0].name), "Keywords");
    }

    // The value selection blob the same way.
    CMetadataFieldNode field({.displayName = CString(u"Author"), .mode = kValuesFetched, .commonlyUsed = 1});
    // Neither value is given a display text of its own. The check on "Ben" below shows that the
    // value text then serves as the display text too.
    const CMetadataValueNode ana(field, CString(u"Ana \u00c5"));
    const CMetadataValueNode ben(field, CString(u"Ben"));
    const std::vector<const CMetadataValueNode*> values = {&ana, &ben};
    // EncodeValues is not told the size of the buffer, so the buffer has to be sized by
    // EncodedSize for the very same values.
    std::vector<BYTE> blob(EncodedSize(values));
    EncodeValues(values, blob.data());
    const size_t firstValue = 20 + 2 * std::string("Ana \u00c5").size();
    ASSERT_EQ(blob.size(), firstValue + 20 + 6);
    const std::vector<ValueSelectionRecord> whole = DecodeValueRecords(blob.data(), blob.size());
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(N(whole[0].valueText), "Ana \u00c5");
    EXPECT_EQ(N(whole[1].displayText), "Ben");
    EXPECT_EQ(whole[1].commonlyUsed, 1);
    EXPECT_EQ(whole[1].mode, kValuesFetched);
    // Stops one short of the whole blob, which was decoded above. Cuts up to 31 give nothing, and
    // those from 32 to 57 give the first value.
    for (size_t cut = 0; cut < blob.size(); ++cut)
    {
        const std::vector<BYTE> part(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(DecodeValueRecords(part.data(), part.size()).size(), cut >= firstValue ? 1u : 0u) << "cut at " << cut;
    }
    std::vector<BYTE> bad = blob;
    // Changing the low byte turns the length 3 into 255, while just 26 bytes are left from the
    // start of this record.
    bad[firstValue + 12] = 0xff; // the second value text's length, now past the end
    EXPECT_EQ(DecodeValueRecords(bad.data(), bad.size()).size(), 1u);
    // A null pointer gives an empty list even when the size passed with it is not zero.
    EXPECT_TRUE(DecodeValueRecords(nullptr, 40).empty());
}

TEST_F(AMetadataNodeProvider, listsTheFileTypesOfTheDecodersPresentAndTiffAlways)
{
    // The provider will be given this same descriptor through fieldOf, so the lookup list filled
    // here is the one it reads. The list has to be bound and filled before the provider builds the
    // values.
    MetadataField* types = const_cast<MetadataField*>(fields.Of(43));
    types->SetLookupId(7, 0);
    ASSERT_NE(types->GetLookupList(), nullptr);
    const std::pair<uint32_t, const char16_t*> known[] = {
        {0x4A504547, u"JPEG"}, {0x504E4720, u"PNG"}, {1179011412, u"TIFF"}, {0x50535020, u"Paint Shop"}};
    INT64 item = 0;
    for (const auto& [code, name] : known)
    {
        CMetaLookupItemRec record;
        record.itemId = ++item;
        record.listId = 7;
        // The key is the code as decimal text, so 0x504E4720 is stored as "1347307296". The value
        // nodes carry that text as their value and the name as their display text.
        record.key = std::to_string(code);
        record.value = CWideString(name);
        ASSERT_TRUE(types->GetLookupList()->Add(record));
    }
    // No decoder for PSP; GIF decodes to a code the field does not know.
    decoders = {{"JPG", 0x4A504547}, {"PNG", 0x504E4720}, {"GIF", 0x47494620}};
    CCategoryTreeOptions options(kOptionsKey);
    CMetadataNodeProvider provider(Sources(&options));
    provider.Init();
    CMetadataFieldNode* fileTypes = nullptr;
    for (CMetadataFieldNode* node : provider.GetCommonlyUsedList())
        if (node->GetFieldId() == 43)
            fileTypes = node;
    ASSERT_NE(fileTypes, nullptr);
    EXPECT_EQ(fileTypes->GetMode(), kValuesEnumerated);
    MetadataValueTable* values = provider.GetValueNodes(fileTypes);
    ASSERT_NE(values, nullptr);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& value : *values)
        got.emplace_back(N(value->GetValueText()), N(value->GetDisplayText()));
    // A type needs both a decoder and a lookup record, which JPEG and PNG have. Paint Shop has no
    // decoder and GIF has no record, so both are left out. TIFF is listed although no decoder
    // answers for it.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {std::to_string(0x4A504547), "JPEG"}, {std::to_string(0x504E4720), "PNG"}, {"1179011412", "TIFF"}}));
    EXPECT_EQ(provider.GetValueNodes(fileTypes), values) << "built once";

    // A selection of two of them comes back as the same values.
    const std::vector<const CMetadataValueNode*> chosen = {(*values)[2].get(), (*values)[0].get()};
    std::vector<BYTE> blob(EncodedSize(chosen));
    EncodeValues(chosen, blob.data());
    MetadataValueTable decoded;
    provider.DecodeValues(blob.data(), blob.size(), decoded);
    ASSERT_EQ(decoded.size(), 2u);
    // The decoded table owns nodes of its own, so they are compared by value and not by address.
    // They come in the order of the selection, TIFF before JPEG, and not in the order of the
    // provider's table.
    EXPECT_TRUE(decoded[0]->SameValue(*(*values)[2]));
    EXPECT_TRUE(decoded[1]->SameValue(*(*values)[0]));
}

TEST(QueryPhrases, holdOnePhrasePerFieldWithItsValues)
{
    auto author = Field(17);
    // The ID is passed as a low and a high half. It comes back in the phrase's column as decimal
    // text, here "501".
    author->SetQueryId(501, 0);
    auto keywords = Field(22, MetadataMultiLookupList);
    keywords->SetQueryId(502, 0);
    auto kind = Field(71, MetadataSingleLookupList);
    kind->SetQueryId(503, 0);
    // The value nodes below are built on these field nodes, and these on the descriptors above, so
    // the declarations must stay in this order for each to outlive what refers to it.
    const CMetadataFieldNode authors({.field = author.get(), .mode = kValuesFetched});
    const CMetadataFieldNode words({.field = keywords.get(), .mode = kValuesEnumerated});
    const CMetadataFieldNode kinds({.field = kind.get(), .mode = kValuesEnumerated});
    const CMetadataValueNode ana(authors, CString(u"Ana")), ben(authors, CString(u"Ben"));
    const CMetadataValueNode sea(words, CString(u"Sea"), 4, true), sky(words, CString(u"Sky"), 5, true);
    const CMetadataValueNode raw(kinds, CString(u"Raw"), 9, true);
    struct Case
    {
        const char* what;
        std::vector<const CMetadataValueNode*> values;
        BOOL matchAll;
        std::vector<std::tuple<std::string, int, int>> phrases; // field, operator, value count
    };
    // Phrases come in the order in which their fields first appear: with sea, ana, sky the list
    // field leads, and sky joins its phrase although ana stands between them. A fetched text field
    // gets operator 1 and a list field 8. Matching all values turns that into 9 for the
    // multiple-value list, but the single-value list keeps 8.
    const Case cases[] = {
        {"two values, one phrase", {&ana, &ben}, FALSE, {{"501", 1, 2}}},
        {"a list of several values, any of them", {&sea, &ana, &sky}, FALSE, {{"502", 8, 2}, {"501", 1, 1}}},
        {"a list of several values, all of them", {&sea, &sky}, TRUE, {{"502", 9, 2}}},
        {"a single-value list matches by equality", {&raw}, TRUE, {{"503", 8, 1}}},
    };
    for (const Case& c : cases)
    {
        std::vector<CDBQueryPhraseRec> phrases;
        BuildQueryPhrases(c.values, c.matchAll, phrases);
        std::vector<std::tuple<std::string, int, int>> got;
        for (const CDBQueryPhraseRec& p : phrases)
            got.emplace_back(p.column, p.oper, p.GetValueCount());
        EXPECT_EQ(got, c.phrases) << c.what;
    }
    std::vector<CDBQueryPhraseRec> phrases;
    BuildQueryPhrases({&ana, &ben}, FALSE, phrases);
    ASSERT_EQ(phrases.size(), 1u);
    // Values in a phrase are counted from 1, not from 0, and keep the order in which they were
    // selected.
    EXPECT_EQ(N(phrases[0].GetValue(1)), "Ana");
    EXPECT_EQ(N(phrases[0].GetValue(2)), "Ben");
}

// Distinct captions fetched from a real catalog on the worker.
class AFetch : public AMetadataNodeProvider
{
protected:
    // The tests register a struct that is local to a function, so the registration is taken back
    // before another test can run with it.
    void TearDown() override { SetDataManagerHostCallbacks(nullptr); }
    // A catalog in `name` with a.jpg and b.jpg carrying the captions given
    // (empty: none); answers the caption field's key.
    INT64 MakeCatalog(const std::string& name, const std::vector<std::string>& captions)
    {
        const std::string folder = files.Path(name + "-photos");
        std::filesystem::create_directories(folder);
        CDBConnectionCore core;
        // The answer is the ID of the photo folder's record, which the assets added below must
        // carry to belong to that folder.
        const INT64 folderID = cattest::MakeVolumeCatalog(W(files.Path(name)), {{W(folder)}}, core);
        EXPECT_GT(folderID, 0);
        CDBTableManager* tables = core.GetTableManager();
        for (size_t i = 0; i < captions.size(); ++i)
        {
            const std::string file = std::string(1, char('a' + i)) + ".jpg";
            std::ofstream(folder + "/" + file) << "picture";
            CDBAssetRec record;
            record.FOLDER_ID = folderID;
            record.FILE_TP_ID = 2;
            record.NAME = W(file).c_str();
            // The mask names the columns to be written. The caption's bit is added only when there
            // is a caption, so an asset without one leaves that column out of the record instead
            // of storing an empty text.
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
            if (!captions[i].empty())
            {
                record.CAPTION = W(captions[i]).c_str();
                record.writeMask[0] |= ASSET_CAPTION;
            }
            EXPECT_EQ(tables->GetAssetTable()->AddRecord(record), DB_OK);
        }
        // The caption's key is found through its table and column name, not assumed, because it is
        // this catalog's own field record that gives the ID used in queries.
        CollectionClass<CDBFieldSetFieldRec> all;
        EXPECT_EQ(tables->GetFieldSetFieldTable()->GetRecordList(all), DB_OK);
        for (const CDBFieldSetFieldRec* f : all.Items())
            if (f->FS_TABL_ID == 0 && f->COL_NAME == "CAPTION")
                return f->FLD_SET_ID;
        // A function that returns a value cannot use the ASSERT macros, so it records the failure
        // and answers 0. Callers have to check for 0 before they use the key.
        ADD_FAILURE() << "no caption field";
        return 0;
    }
    // The captions the provider fetches for field 17 bound to that key.
    std::vector<std::string> Fetch(const std::string& name, INT64 key, int& hasValues, bool& table)
    {
        DataManagerHostCallbacks host{};
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        CCatalogDataManager dm(CatalogDataManagerOptions{.catalogPath = W(files.Path(name)).c_str()});
        dm.Initialize();
        EXPECT_EQ(dm.OpenCatalog(), 1);
        // This binding is what makes field 17 stand for the caption. The 64-bit key is split into
        // its low and high halves, so a key of 5 is passed as 5 and 0.
        const_cast<MetadataField*>(fields.Of(17))->SetQueryId(static_cast<DWORD>(key), static_cast<DWORD>(key >> 32));
        CCategoryTreeOptions options(kOptionsKey);
        CMetadataNodeProvider provider(Sources(&options, dm.GetCatalogAccess()));
        provider.Init();
        CMetadataFieldNode* authors = nullptr;
        for (CMetadataFieldNode* node : provider.GetCommonlyUsedList())
            if (node->GetFieldId() == 17)
                authors = node;
        EXPECT_NE(authors, nullptr);
        // EXPECT_NE does not end the function, so it must leave here before the null node is used.
        if (!authors)
            return {};
        EXPECT_EQ(authors->GetMode(), kValuesFetched);
        EXPECT_EQ(provider.GetValueNodes(authors), nullptr) << "nothing before the fetch";
        // The callback hands the node over through the promise while this thread blocks without
        // pumping messages, so the callback must not depend on this thread's message loop. It must
        // also come just once, since setting a promise twice throws.
        std::promise<CMetadataFieldNode*> fetched;
        provider.RequestValues(authors, [&](CMetadataFieldNode* node) { fetched.set_value(node); });
        EXPECT_EQ(fetched.get_future().get(), authors);
        hasValues = authors->HasValues();
        MetadataValueTable* values = provider.GetValueNodes(authors);
        // Reported apart from the texts, because an empty result alone would not tell a missing
        // table from an empty one.
        table = values != nullptr;
        std::vector<std::string> texts;
        if (values)
            for (const auto& value : *values)
                texts.push_back(N(value->GetValueText()));
        return texts;
    }

    ScratchFolder files;
};

// A tree with the metadata heading over a provider of the catalog's values:
// the caption field (17) among the commonly used fields, and its item.
struct MetadataTree
{
    MetadataTree(CMetadataNodeProvider& provider, CWnd& parent)
        : tree(CBaseCategoryTreeCtrl::Options{.provider = &provider,
                                              .owner = &parent,
                                              .flags = CBaseCategoryTreeCtrl::kMetadataHeading,
                                              .metadataFeature = true})
    {
        EXPECT_TRUE(tree.CreateTree(&parent, CRect(0, 0, 240, 400), 3));
        tree.Populate();
        // Field 17 may also have a node outside the commonly used list, hence the last condition.
        // The kind is tested first because the casts are valid only for metadata field nodes. If
        // nothing matches, captions stays null, and the tests check for that.
        for (const auto& [special, item] : tree.GetSpecialItems())
            if (special->GetKind() == kItemMetadataField &&
                static_cast<CMetadataFieldNode*>(special)->GetFieldId() == 17 &&
                static_cast<CMetadataFieldNode*>(special)->IsCommonlyUsed())
                captions = item;
    }
    std::vector<std::string> Values()
    {
        std::vector<std::string> texts;
        for (HTREEITEM i = tree.GetChildItem(captions); i; i = tree.GetNextSiblingItem(i))
            texts.push_back(N(tree.GetItemLabel(i)));
        return texts;
    }
    // Answers null while the value is not there yet, so it can be polled during the wait for a
    // fetch.
    HTREEITEM Value(const std::string& text)
    {
        for (HTREEITEM i = tree.GetChildItem(captions); i; i = tree.GetNextSiblingItem(i))
            if (N(tree.GetItemLabel(i)) == text)
                return i;
        return nullptr;
    }
    CBaseCategoryTreeCtrl tree;
    HTREEITEM captions = nullptr;
};

// A field of fetched values opens once they arrived (refused until then,
// the busy cursor meanwhile), and a snapshot of a value selected in it comes
// back on a tree that never opened the field: the values are asked for again
// and the one of that text becomes the caret, the marked one is marked again.
TEST_F(AFetch, aFieldOpensOnItsFetchedValuesAndASnapshotSelectsOneAgainAfterTheyArrive)
{
    browsetest::InitProcess();
    win::test::InitGui();
    // The fields' and groups' names: a snapshot finds items by their texts.
    browsetest::ProgramTexts texts;
    ASSERT_NE(browsetest::ProgramTexts::Module(), nullptr);
    const INT64 key = MakeCatalog("tree", {"Harbour", "Lake"});
    ASSERT_NE(key, 0);
    DataManagerHostCallbacks host{};
    host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&host);
    CCatalogDataManager dm(CatalogDataManagerOptions{.catalogPath = W(files.Path("tree")).c_str()});
    dm.Initialize();
    ASSERT_EQ(dm.OpenCatalog(), 1);
    const_cast<MetadataField*>(fields.Of(17))->SetQueryId(static_cast<DWORD>(key), static_cast<DWORD>(key >> 32));
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 240, 400, nullptr, nullptr));
    // Two commonly used fields of fetched values, under their own names.
    {
        // Stored before any provider exists, so that both providers below load these two fields
        // under these names.
        CCategoryTreeOptions options(kOptionsKey);
        const std::vector<BYTE> bytes = EncodeCommonlyUsed(
            {{17, kValuesFetched, 0, CString(u"Caption")}, {54, kValuesFetched, 0, CString(u"Camera")}});
        options.SetCommonlyUsed(bytes.data(), static_cast<int32_t>(bytes.size()));
        options.Save();
    }

    // Declared outside the block so that the snapshot outlives the tree and the provider it was
    // taken from. What it restores later cannot lean on their items or nodes.
    CategoryTreeState state;
    {
        CCategoryTreeOptions options(kOptionsKey);
        CMetadataNodeProvider provider(Sources(&options, dm.GetCatalogAccess()));
        provider.Init();
        MetadataTree shown(provider, parent);
        ASSERT_NE(shown.captions, nullptr);
        EXPECT_EQ(N(shown.tree.GetItemLabel(shown.captions)), "Caption");
        EXPECT_EQ(shown.tree.GetChildItem(shown.captions), nullptr) << "no values before the fetch";
        // The refused call is also what starts the fetch, which is why the busy count rises to 1
        // although nothing opened. The field then opens by itself once the messages are pumped,
        // without a second call.
        EXPECT_FALSE(shown.tree.Expand(shown.captions, TVE_EXPAND)) << "refused until the values arrive";
        EXPECT_EQ(shown.tree.GetBusyCount(), 1);
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return shown.tree.GetItemState(shown.captions, TVIS_EXPANDED) & TVIS_EXPANDED;
        }));
        EXPECT_EQ(shown.Values(), (std::vector<std::string>{"Harbour", "Lake"}));
        EXPECT_EQ(shown.tree.GetBusyCount(), 0);

        // Two different states are captured: SelectItem makes Lake the caret, and AddToSelection
        // marks Harbour.
        shown.tree.SelectItem(shown.Value("Lake"));
        shown.tree.AddToSelection(shown.Value("Harbour"));
        state.Capture(shown.tree, CategoryTreeState::kSelection);
        shown.tree.DestroyWindow();
    }
    CCategoryTreeOptions options(kOptionsKey);
    CMetadataNodeProvider provider(Sources(&options, dm.GetCatalogAccess()));
    provider.Init();
    MetadataTree again(provider, parent);
    ASSERT_NE(again.captions, nullptr);
    ASSERT_EQ(again.tree.GetChildItem(again.captions), nullptr);
    state.Restore(again.tree);
    // Before the values arrive, the selected item and the item for Lake could both be null and so
    // compare equal. Requiring a Harbour item that is marked keeps the wait from ending too early.
    ASSERT_TRUE(win::test::PumpUntil([&] {
        HTREEITEM harbour = again.Value("Harbour");
        return again.tree.GetSelectedItem() == again.Value("Lake") && harbour && again.tree.IsItemSelected(harbour);
    }));
    EXPECT_EQ(again.Values(), (std::vector<std::string>{"Harbour", "Lake"}));
    std::vector<HTREEITEM> marked;
    again.tree.GetSelectedItems(marked);
    // The list of marked items holds Harbour alone, so the caret on Lake does not count as a
    // marked item.
    EXPECT_EQ(marked, std::vector<HTREEITEM>{again.Value("Harbour")});
    // The tree goes before its parent window, and the messages still queued are handled while the
    // provider and the data manager are alive.
    again.tree.DestroyWindow();
    parent.DestroyWindow();
    win::test::PumpUntilIdle();
}

TEST_F(AFetch, findsTheCatalogsDistinctValuesOrNoneAndThenOffersNoExpandButton)
{
    // Both start at values the first fetch must not report, so the checks on 0 and false cannot
    // pass unless Fetch really set them.
    int hasValues = -1;
    bool table = true;
    const INT64 empty = MakeCatalog("empty", {"", ""});
    ASSERT_NE(empty, 0);
    EXPECT_TRUE(Fetch("empty", empty, hasValues, table).empty());
    EXPECT_EQ(hasValues, 0) << "no expand button";
    EXPECT_FALSE(table) << "no table kept";

    const INT64 filled = MakeCatalog("filled", {"Harbour", "Lake"});
    ASSERT_NE(filled, 0);
    EXPECT_EQ(Fetch("filled", filled, hasValues, table), (std::vector<std::string>{"Harbour", "Lake"}));
    EXPECT_EQ(hasValues, 1);
    EXPECT_TRUE(table);
}
} // namespace

} // namespace category_tree_items_test
