#include "Common/plugins/MetadataList.h"

#include "PlugInTestSupport.h"

#include <cstring>
#include <fstream>

namespace metadata_list_test {

using namespace plugintest;

namespace
{
int Refs(MD_MetadataItem* item)
{
    return static_cast<CMetadataItem*>(item)->RefCount();
}
} // namespace

TEST(AMetadataList, keepsOneItemPerKindTheNewestAtTheEnd)
{
    auto* list = new CMetadataList();
    auto* oldExif = new CStringMetadataItem(MDKIND_EXIF, "old");
    auto* comment = new CStringMetadataItem(MDKIND_COMMENT, "note");
    auto* newExif = new CStringMetadataItem(MDKIND_EXIF, "new");
    oldExif->vtbl->AddRef(oldExif); // the test keeps one to watch it
    EXPECT_EQ(list->Add(oldExif), 0);
    EXPECT_EQ(list->Add(comment), 1);
    EXPECT_EQ(Refs(oldExif), 3);
    EXPECT_EQ(list->Add(newExif), 1);
    ASSERT_EQ(list->GetCount(), 2);
    // The old item was released once by the list.
    EXPECT_EQ(Refs(oldExif), 2);
    MD_MetadataItem* last = list->GetItem(1);
    EXPECT_EQ(last, newExif);
    last->vtbl->Release(last);
    uint32_t n = 0;
    EXPECT_STREQ(reinterpret_cast<const char*>(GetMetadataBlob(list, MDKIND_EXIF, &n)), "new");
    EXPECT_EQ(n, 4u);
    for (MD_MetadataItem* mine : std::initializer_list<MD_MetadataItem*>{oldExif, comment, newExif})
        mine->vtbl->Release(mine);
    EXPECT_EQ(Refs(oldExif), 1);
    oldExif->vtbl->Release(oldExif);
    EXPECT_EQ(list->Release(), 0);
}

TEST(TheEntryListKinds, takeOverTheirListsAndNameTheirKind)
{
    // Lists the host makes: copies of entries with their values.
    const char* big = "a value longer than four bytes";
    MD_ExifEntry source{};
    source.tag = 271;
    source.type = 2;
    source.count = uint32_t(std::strlen(big) + 1);
    source.value.block = const_cast<char*>(big);
    MD_ExifEntry* exif = CopyExifEntry(source);
    ASSERT_NE(exif, nullptr);
    EXPECT_NE(exif->value.block, source.value.block);
    exif->next = CopyExifEntry(source);
    const char* texts[] = {"one", "two"};
    MD_TextEntry two{25u << 16 | 2, 2, texts, nullptr};
    MD_TextEntry one{90u << 16 | 2, 1, const_cast<char*>("Kiel"), nullptr};
    MD_TextEntry* iptc = CopyTextEntry(two);
    iptc->next = CopyTextEntry(one);
    struct Case
    {
        MD_MetadataItem* item;
        const MD_GUID& kind;
    } cases[] = {{new CExifMetadataItem(exif), MDKIND_EXIF},
                 {new CMediaMetadataItem(nullptr), MDKIND_MEDIA},
                 {new CIptcMetadataItem(iptc), MDKIND_IPTC},
                 {new CVorMetadataItem(nullptr), MDKIND_VOR}};
    auto* list = new CMetadataList();
    for (const Case& c : cases)
    {
        MD_GUID kind{};
        EXPECT_TRUE(SameKind(*c.item->vtbl->GetKind(c.item, &kind), c.kind));
        list->Add(c.item);
        c.item->vtbl->Release(c.item);
    }
    const auto* found = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_IPTC));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(static_cast<char* const*>(found->value)[1], "two");
    EXPECT_STREQ(static_cast<const char*>(found->next->value), "Kiel");
    EXPECT_EQ(FindMetadataItemByKey(list, MDKIND_MEDIA), nullptr) << "an empty list";
    EXPECT_EQ(MetadataTypeSize(13), 0u);
    MD_ExifEntry strange = source;
    strange.type = 13;
    EXPECT_EQ(CopyExifEntry(strange), nullptr);
    // A type no reader defines (a comment typed 14) is copied as its bytes.
    MD_ExifEntry undefinedType = source;
    undefinedType.type = 14;
    MD_ExifEntry* kept = CopyExifEntry(undefinedType);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->count, source.count);
    EXPECT_STREQ(static_cast<const char*>(kept->value.block), big);
    FreeExifEntries(kept);
    EXPECT_EQ(MetadataTypeSize(16), 8u) << "BigTIFF's LONG8";
    // Releasing the list frees the items and, with them, their lists.
    EXPECT_EQ(list->Release(), 0);
}

TEST(AMetadataList, answersOutOfRangeIndexesWithNothing)
{
    auto* list = new CMetadataList();
    auto* item = new CStringMetadataItem(MDKIND_COMMENT, "x");
    list->Add(item);
    item->vtbl->Release(item);
    for (int index : {-1, 1, 1000})
    {
        EXPECT_EQ(list->GetItem(index), nullptr);
        list->RemoveAt(index);
        EXPECT_EQ(list->GetCount(), 1);
    }
    list->Release();
}

TEST(AMetadataList, sharedItemsSurviveTheReleaseOfEitherList)
{
    auto* a = new CMetadataList();
    auto* b = new CMetadataList();
    auto* item = new CStringMetadataItem(MDKIND_XMP, "<x/>");
    a->Add(item);
    MD_MetadataItem* found = FindMetadataItem(a, MDKIND_XMP);
    ASSERT_EQ(found, item);
    b->Add(found);
    found->vtbl->Release(found);
    item->vtbl->Release(item);
    EXPECT_EQ(Refs(item), 2);
    a->Release();
    EXPECT_EQ(Refs(item), 1);
    EXPECT_TRUE(HasMetadataKind(b, MDKIND_XMP));
    // Releasing a list with an added reference frees nothing until the last.
    b->AddRef();
    EXPECT_EQ(b->Release(), 1);
    EXPECT_EQ(Refs(item), 1);
    EXPECT_EQ(b->Release(), 0);
}

TEST(AMetadataList, helpersFindBlobsByKindAndSkipEmptyOnes)
{
    struct Case
    {
        const char* what;
        MD_MetadataItem* item;
        const MD_GUID* kind;
        bool found;
        uint32_t length;
    };
    uint32_t goodResolution[3] = {12, 300, 300};
    uint32_t shortResolution[3] = {8, 300, 300};
    const Case cases[] = {
        {"a comment", new CStringMetadataItem(MDKIND_COMMENT, "hello"), &MDKIND_COMMENT, true, 6},
        {"a blob without payload", new CBlobMetadataItem(MDKIND_ICC), &MDKIND_ICC, false, 0},
        {"a resolution record of 12 bytes", new CImageResolutionMetadata(MDKIND_RESOLUTION, goodResolution),
         &MDKIND_RESOLUTION, true, 12},
        {"a resolution record of 8 bytes", new CImageResolutionMetadata(MDKIND_RESOLUTION, shortResolution),
         &MDKIND_RESOLUTION, false, 0},
        {"a file that does not exist", new CFileMetadataItem(MDKIND_AUDIO, u"/nonexistent/sound.wav"),
         &MDKIND_AUDIO, false, 0},
    };
    for (const Case& c : cases)
    {
        auto* list = new CMetadataList();
        list->Add(c.item);
        c.item->vtbl->Release(c.item);
        uint32_t length = 0;
        const BYTE* bytes = GetMetadataBlob(list, *c.kind, &length);
        EXPECT_EQ(bytes != nullptr, c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ(length, c.length) << c.what;
        }
        EXPECT_TRUE(HasMetadataKind(list, *c.kind)) << c.what;
        EXPECT_EQ(GetMetadataBlob(list, MDKIND_EXIF, &length), nullptr);
        list->Release();
    }
    EXPECT_EQ(GetMetadataBlob(nullptr, MDKIND_XMP, nullptr), nullptr);
    EXPECT_EQ(FindMetadataItemByKey(nullptr, MDKIND_XMP), nullptr);
    EXPECT_FALSE(HasMetadataKind(nullptr, MDKIND_XMP));
}

TEST(AMetadataList, aFileItemHoldsTheWholeFile)
{
    std::string path = lumiotest::MakeTempFolder("md") + "/sound.bin";
    std::string content(5000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary) << content;
    auto* list = new CMetadataList();
    auto* item = new CFileMetadataItem(MDKIND_AUDIO, win32::Utf8ToUtf16(path).c_str());
    list->Add(item);
    item->vtbl->Release(item);
    uint32_t length = 0;
    const BYTE* bytes = GetMetadataBlob(list, MDKIND_AUDIO, &length);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(length, content.size());
    EXPECT_EQ(std::memcmp(bytes, content.data(), length), 0);
    list->Release();
    lumiotest::RemoveFolder(path.substr(0, path.rfind('/')));
}

TEST(AMetadataList, mergingAddsOnlyTheKindsTheTargetLacks)
{
    auto* target = new CMetadataList();
    auto* source = new CMetadataList();
    MD_MetadataItem* items[] = {new CStringMetadataItem(MDKIND_COMMENT, "target"),
                                new CStringMetadataItem(MDKIND_COMMENT, "source"),
                                new CStringMetadataItem(MDKIND_XMP, "<x/>")};
    target->Add(items[0]);
    source->Add(items[1]);
    source->Add(items[2]);
    for (MD_MetadataItem* i : items)
        i->vtbl->Release(i);
    MergeMetadataLists(target, source);
    MergeMetadataLists(target, nullptr);
    EXPECT_EQ(target->GetCount(), 2);
    EXPECT_STREQ(static_cast<const char*>(FindMetadataItemByKey(target, MDKIND_COMMENT)) + 4, "target");
    EXPECT_EQ(Refs(items[2]), 2);
    target->Release();
    source->Release();
}

TEST_F(PlugInTest, itemsAndListsMadeInsideAPlugInAreFreedByThePlugIn)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    // The decoder adds an item of its own to the host's list.
    auto* list = new CMetadataList();
    ASSERT_EQ(p.GetMetadataList(nullptr, 0, list), 0);
    EXPECT_EQ(c.Counter(TEST_COUNT_ITEMS_ALIVE), 1);
    uint32_t n = 0;
    const MD_GUID kindA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_STREQ(reinterpret_cast<const char*>(GetMetadataBlob(list, kindA, &n)), "from the decoder");
    list->Release();
    EXPECT_EQ(c.Counter(TEST_COUNT_ITEMS_ALIVE), 0);

    // A list made inside the plug-in, with a host item added to it.
    auto make = c.Get<MD_MetadataList* (*)()>("TestMakeList");
    MD_MetadataList* theirs = make();
    EXPECT_EQ(c.Counter(TEST_COUNT_LISTS_ALIVE), 1);
    auto* mine = new CStringMetadataItem(MDKIND_COMMENT, "from the host");
    theirs->vtbl->Add(theirs, mine);
    mine->vtbl->Release(mine);
    EXPECT_EQ(Refs(mine), 1);
    EXPECT_TRUE(HasMetadataKind(theirs, kindA));
    EXPECT_EQ(theirs->vtbl->Release(theirs), 0);
    EXPECT_EQ(c.Counter(TEST_COUNT_LISTS_ALIVE), 0);
    EXPECT_EQ(c.Counter(TEST_COUNT_ITEMS_ALIVE), 0);
}

} // namespace metadata_list_test
