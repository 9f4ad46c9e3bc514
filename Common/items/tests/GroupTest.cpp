// Entry groups: distribution by one field, group order, counts and removal,
// and the grouper's rules.
#include "Platform/win32/WideString.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Common/foundation/src/RegionalSettings.h"
#include "Common/foundation/TextConvert.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/items/GroupTable.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Resource.h"
#include "Common/imaging/DIBFactory.h"
#include "RecordValues.h"
#include "TestPlugIns.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace group_test {

namespace
{
constexpr int kSize = 8;
constexpr int kKeywords = 22;
constexpr int kTitle = 5;

// The texts of the metadata subsystem, the size ranges, and a scratch folder.
struct Fixture
{
    Fixture() : dm(u"", 0)
    {
        dm.Initialize();
        texts = win::LoadResourceModule(LUMIO_METADATA_RESOURCES);
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
        InitGroupDefinitions();
    }
    ~Fixture()
    {
        FreeGroupDefinitionTable();
        DeleteGroupDefinitions();
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previous);
        if (texts)
            win::FreeResourceModule(texts);
    }
    DirEntryRefCountPtr File(const std::string& name, size_t bytes)
    {
        const std::string path = scratch.File(name, "");
        std::filesystem::resize_file(path, bytes);
        return dm.GetDirEntry(W(path).c_str());
    }
    ScratchFolder scratch;
    HINSTANCE texts = nullptr;
    HINSTANCE previous = nullptr;
    CDataManager dm;
};

std::vector<std::string> Names(CGroupTable& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetGroupCount(); ++i)
    {
        CWideString name;
        EXPECT_TRUE(table.GetGroupName(i, name));
        names.push_back(N(name));
    }
    return names;
}

std::string Text(UINT id) { return N(LoadResourceString(nullptr, id)); }

FILETIME Date(int y, int m, int d, int h = 0, int mi = 0)
{
    SYSTEMTIME st{};
    st.wYear = WORD(y), st.wMonth = WORD(m), st.wDay = WORD(d), st.wHour = WORD(h), st.wMinute = WORD(mi);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

UINT64 Key(const FILETIME& t) { return (UINT64(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
} // namespace

TEST(AGroupTable, splitsEntriesByFileSizeRangesWithFoldersFirst)
{
    Fixture f;
    ASSERT_NE(f.texts, nullptr);
    CGroupTable table(kSize, -1, 0);
    for (auto [name, bytes] : {std::pair{"c.jpg", 8192000}, {"a.jpg", 307199}, {"b.jpg", 307200}, {"d.jpg", 1}})
        table.AddEntry(f.File(name, static_cast<size_t>(bytes)));
    table.AddEntry(f.dm.GetDirEntry(W(f.scratch.Folder("sub")).c_str()));
    // Definitions 0, 1 and 6 of the size table; the folder in the group of
    // entries that cannot be grouped.
    EXPECT_EQ(Names(table), (std::vector<std::string>{Text(17246), Text(17243), Text(17244), Text(17221)}));
    EXPECT_EQ(table.GetGroupEntryCount(1, TRUE), 2);
    EXPECT_EQ(table.GetGroupEntryCount(0, TRUE), 1);
    EXPECT_EQ(table.GetGroupEntryCount(0, FALSE), 0) << "folders are not counted without all";
    EXPECT_EQ(table.GetTotalEntryCount(FALSE), 4);
    EXPECT_EQ(table.GetTotalSize(), 8192000u + 307199u + 307200u + 1u);

    // Descending reverses the value groups; the order classes keep theirs.
    table.SetDescendingAndResort(1);
    EXPECT_EQ(Names(table), (std::vector<std::string>{Text(17246), Text(17221), Text(17244), Text(17243)}));
}

TEST(AMetadataGrouper, placesPictureSizesRatingsAndFoldersByTheirRules)
{
    Fixture f;
    ASSERT_NE(f.texts, nullptr);
    CMetadataGrouper grouper;
    struct Case
    {
        int width, height;
        UINT text;
        UINT64 key;
    } sizes[] = {{1600, 1200, 17122, 2}, {4000, 3000, 17132, 5}, {700, 700, 17129, 0}, {1000, 1000, 17128, 1},
                 {4001, 3000, 17133, 6}, {50000, 50000, 17133, 6}};
    int n = 0;
    for (const Case& c : sizes)
    {
        DirEntryRefCountPtr e = f.File("p" + std::to_string(n++) + ".jpg", 1);
        SetRecordNumber(e, 44, c.width);
        SetRecordNumber(e, 41, c.height);
        CWideString label;
        UINT64 key = 99;
        EXPECT_EQ(grouper.GetGroupName(e, 46, 0, label, key), 1);
        EXPECT_EQ(N(label), Text(c.text)) << c.width << " x " << c.height;
        EXPECT_EQ(key, c.key) << c.width << " x " << c.height;
    }
    DirEntryRefCountPtr unsized = f.File("unsized.jpg", 1);
    CWideString label;
    UINT64 key = 9;
    EXPECT_EQ(grouper.GetGroupName(unsized, 46, 0, label, key), 1);
    EXPECT_EQ(N(label), "");

    DirEntryRefCountPtr rated = f.File("rated.jpg", 1), unrated = f.File("unrated.jpg", 1);
    SetRecordNumber(rated, 21, 4);
    SetRecordNumber(unrated, 21, 0);
    EXPECT_EQ(grouper.GetGroupName(rated, 21, 0, label, key), 1);
    EXPECT_EQ(N(label), " " + Text(17078) + " 4");
    EXPECT_EQ(grouper.GetGroupName(unrated, 21, 0, label, key), 1);
    EXPECT_EQ(N(label), "") << "the entry goes to the no-value group";
    grouper.GetNoValueCaption(21, label);
    EXPECT_EQ(N(label), Text(17248));

    DirEntryRefCountPtr lower = f.File("harbour.jpg", 1);
    EXPECT_EQ(grouper.GetGroupName(lower, 5, 0, label, key), 1);
    EXPECT_EQ(N(label), "H") << "any other field: the file name's first letter, upper-cased";

    DirEntryRefCountPtr folder = f.dm.GetDirEntry(W(f.scratch.Folder("folder")).c_str());
    std::vector<CWideString> labels;
    for (int tag : {8, 21, 46, 76, 5})
        EXPECT_EQ(grouper.GetGroupName(folder, tag, 1, label, key), 0) << tag;
    EXPECT_EQ(grouper.GetGroupNames(folder, labels), 0);
}

TEST(AMetadataGrouper, keysDatesByTheirDayMonthOrYear)
{
    Fixture f;
    RegionalSettings english;
    ASSERT_TRUE(ReadRegionalSettings("en_US.UTF-8", english));
    SetRegionalSettingsForTests(&english);
    CMetadataGrouper grouper;
    struct Case
    {
        FILETIME taken;
        int mode;
        std::string label;
        FILETIME key;
    } cases[] = {
        {Date(2009, 3, 17, 15, 30), 1, "Tuesday 17 March 2009", Date(2009, 3, 17)},
        {Date(2009, 3, 17, 15, 30), 2, "March, 2009", Date(2009, 3, 1)},
        {Date(2009, 3, 1), 2, "March, 2009", Date(2009, 3, 1)},
        {Date(2009, 3, 31, 23, 59), 2, "March, 2009", Date(2009, 3, 1)},
        {Date(2009, 3, 17, 15, 30), 3, "2009", Date(2009, 1, 1)},
        {Date(2009, 3, 17, 15, 30), 4, "", FILETIME{0, 0}},
        {FILETIME{0, 0}, 2, "", FILETIME{0, 0}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr e = f.File("d" + std::to_string(n++) + ".jpg", 1);
        e->GetAsset()->SetRecordTime(76, c.taken);
        CWideString label;
        UINT64 key = 7;
        EXPECT_EQ(grouper.GetGroupName(e, 76, c.mode, label, key), 1);
        EXPECT_EQ(N(label), c.label) << c.mode;
        EXPECT_EQ(key, c.label.empty() ? 0 : Key(c.key)) << c.mode;
    }
    SetRegionalSettingsForTests(nullptr);
}

TEST(AMetadataGrouper, matchesValuesAgainstTheRangesOfTheirField)
{
    Fixture f;
    const CMetadataGroupDefinitions* table = GetGroupDefinitionTable(&f.dm);
    ASSERT_NE(table, nullptr);
    CMetadataHandler* handler = f.dm.GetMetadataHandler();
    MetadataValue exposure, iso;
    ASSERT_TRUE(exposure.SetRational(handler->GetTagField(69), 1, 8000));
    ASSERT_TRUE(iso.SetInteger(handler->GetTagField(73), 100));
    struct Case
    {
        int field;
        const MetadataValue* value;
        UINT text;
    } cases[] = {{69, &exposure, 17276}, {73, &iso, 17228}};
    for (const Case& c : cases)
    {
        const CMetadataGroupDefnList* list = table->GetGroups(c.field);
        ASSERT_NE(list, nullptr);
        std::vector<UINT> matched;
        for (int i = 0; i < list->GetCount(); ++i)
            if (CMetadataGrouper::MatchesGroupDefn(*c.value, *list->GetAt(i)))
                matched.push_back(list->GetAt(i)->textId);
        EXPECT_EQ(matched, (std::vector<UINT>{c.text})) << c.field;
    }
    // A rational with denominator 0 compares as 0.
    MetadataValue zero;
    zero.SetRational(handler->GetTagField(69), 5, 0);
    const CMetadataGroupDefn atMost(17276, 7, 0.0, 3);
    EXPECT_EQ(CMetadataGrouper::MatchesGroupDefn(zero, atMost), 1);
    const CMetadataGroupDefn integers(17228, 75, 149);
    EXPECT_EQ(CMetadataGrouper::MatchesGroupDefn(iso, integers), 1);
}

TEST(AGroupTableOfCameraFiles, groupsByTheDateTakenAndTheIsoRanges)
{
    CreateDIBFactory();
    LoadTestPlugIns(GetPlugInManager(), false);
    Fixture f;
    RegionalSettings english;
    ASSERT_TRUE(ReadRegionalSettings("en_US.UTF-8", english));
    SetRegionalSettingsForTests(&english);
    struct Shot
    {
        const char* name;
        const char* taken;
        int iso;
    } shots[] = {{"a.jpg", "2009:03:04 10:00:00", 100}, {"b.jpg", "2009:03:28 23:59:59", 400},
                 {"c.jpg", "2011:07:01 12:00:00", 80}, {"d.jpg", "2009:03:15 08:30:00", 3200}};
    std::vector<DirEntryRefCountPtr> entries;
    for (const Shot& s : shots)
    {
        const std::string path = f.scratch.Path(s.name);
        ASSERT_EQ(std::system(("/usr/bin/convert -size 8x8 xc:gray '" + path + "'").c_str()), 0);
        ASSERT_EQ(lumiotest::PeerSystem("exiftool -q -overwrite_original -DateTimeOriginal='" + std::string(s.taken) +
                               "' -ISO=" + std::to_string(s.iso) + " '" + path + "'", /*quiet=*/false),
                  0);
        DirEntryRefCountPtr e = f.dm.GetDirEntry(W(path).c_str());
        Image image(W(path).c_str(), u"test");
        ASSERT_TRUE(image.ReadInfo());
        ASSERT_TRUE(CEmbeddedMetadataMap::CollectFileMetadata(&image, e, -1, f.dm.GetMetadataHandler(),
                                                              CEmbeddedMetadataMap::kClearKeep,
                                                              CEmbeddedMetadataMap::kFromFile, 0, nullptr));
        entries.push_back(e);
    }
    CGroupTable byMonth(76, 2, 0);
    CGroupTable byIso(73, -1, 0);
    for (auto& e : entries)
    {
        byMonth.AddEntry(e);
        byIso.AddEntry(e);
    }
    EXPECT_EQ(Names(byMonth), (std::vector<std::string>{"March, 2009", "July, 2011"}));
    EXPECT_EQ(byMonth.GetGroupEntryCount(0, TRUE), 3);
    // ISO 80 and 100 share the range 75 to 149; 400 and 3200 have their own.
    // Groups of other fields than size, picture size and date sort by name.
    EXPECT_EQ(Names(byIso), (std::vector<std::string>{Text(17242), Text(17236), Text(17228)}));
    EXPECT_EQ(byIso.GetGroupEntryCount(2, TRUE), 2);
    SetRegionalSettingsForTests(nullptr);
}

TEST(AGroupTable, holdsOneNullGroupWithoutGrouping)
{
    Fixture f;
    CGroupTable table;
    EXPECT_FALSE(table.IsGrouped());
    EXPECT_EQ(table.GetGroupCount(), 0);
    table.AddEntry(f.File("a.jpg", 1));
    table.AddEntry(f.File("b.jpg", 5));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"NULL GROUP"}));
    EXPECT_EQ(table.GetGroupEntryCount(0, TRUE), 2);
}

TEST(AGroupTable, countsAnEntryOncePerValueOfAMultiValueField)
{
    Fixture f;
    CGroupTable table(kKeywords, -1, 0);
    DirEntryRefCountPtr e = f.File("k.jpg", 10);
    SetRecordList(e, kKeywords, {"sea", "Beach", "sun"});
    DirEntryRefCountPtr none = f.File("n.jpg", 1);
    SetRecordList(none, kKeywords, {});
    table.AddEntry(e);
    table.AddEntry(none);
    // Field 22 compares with case: "Beach" sorts before "sea" and "sun".
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Beach", "sea", "sun", Text(17247)}));
    EXPECT_EQ(table.GetTotalEntryCount(TRUE), 4);
    EXPECT_EQ(table.GetTotalSize(), 31u);
    CDirRefTable distinct;
    table.GetDistinctEntries(distinct);
    EXPECT_EQ(distinct.GetCount(), 2);
    CDirRefTable all;
    table.AppendAllEntries(all);
    EXPECT_EQ(all.GetCount(), 4);
    EXPECT_TRUE(table.ContainsEntry(e));
}

TEST(AGroupTable, removesAGroupWithItsLastEntryAndIgnoresBadIndexes)
{
    Fixture f;
    CGroupTable table(kTitle, -1, 0);
    DirEntryRefCountPtr one = f.File("one.jpg", 1), two = f.File("two.jpg", 2);
    table.AddEntry(one);
    table.AddEntry(two);
    table.RemoveEntryAt(0, 0);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"T"}));
    struct Bad
    {
        int index, position;
    } bad[] = {{-1, 0}, {1, 0}, {0, 5}, {0, -1}};
    for (auto b : bad)
    {
        table.RemoveEntryAt(b.index, b.position);
        EXPECT_TRUE(table.GetEntry(b.index, b.position).IsNull() || b.index == 0);
    }
    EXPECT_EQ(table.GetGroupCount(), 1);
    CWideString name;
    EXPECT_FALSE(table.GetGroupName(3, name));
    EXPECT_EQ(table.GetGroupEntryCount(-2, TRUE), 0);
    CDirRefTable removed;
    removed.Add(two);
    table.RemoveEntries(removed);
    EXPECT_EQ(table.GetGroupCount(), 0);
}

TEST(AGroupTable, previewsAtMostFourEntriesOfAGroup)
{
    Fixture f;
    CGroupTable table(kTitle, -1, 0);
    for (int i = 0; i < 10; ++i)
        table.AddEntry(f.File("ten" + std::to_string(i) + ".jpg", 10));
    for (int i = 0; i < 2; ++i)
        table.AddEntry(f.File("one" + std::to_string(i) + ".jpg", 2));
    CDirRefTable small, large;
    table.GetPreviewEntries(0, small);
    table.GetPreviewEntries(1, large);
    EXPECT_EQ(small.GetCount(), 2);
    EXPECT_EQ(large.GetCount(), 4);
}

TEST(AGroupTable, copiesAnotherTablesGroupsAndSettings)
{
    Fixture f;
    CGroupTable source(kTitle, 3, 1), copy;
    source.AddEntry(f.File("a.jpg", 1));
    source.AddEntry(f.File("b.jpg", 2));
    copy.CopyFrom(source);
    EXPECT_TRUE(copy.IsGrouped());
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(copy.GetTotalEntryCount(TRUE), 2);
}

TEST(AGroup, comparesNamesWithCaseOnlyForTheMultiValueField)
{
    struct Case
    {
        int column;
        bool same;
    } cases[] = {{kTitle, true}, {kKeywords, false}, {-1, true}};
    for (const auto& c : cases)
    {
        CGroup apple(u"Apple", c.column, 2, 0, 0), lower(u"apple", c.column, 2, 0, 0);
        EXPECT_EQ(apple.IsSameGroup(lower), c.same) << c.column;
    }
}

TEST(AGroup, putsALowerOrderClassFirstInEitherDirection)
{
    for (int descending : {0, 1})
    {
        CGroup none(u"zzz", kTitle, 1, descending, 0), value(u"aaa", kTitle, 2, descending, 0);
        EXPECT_TRUE(none.Precedes(value)) << descending;
        EXPECT_FALSE(value.Precedes(none)) << descending;
        EXPECT_FALSE(none.Precedes(none)) << "a group does not precede itself";
    }
    // By key, as unsigned numbers: the larger key first when descending.
    CGroup big(u"", kSize, 2, 1, 0x100000000ull), small(u"", kSize, 2, 1, 0xFFFFFFFFull);
    EXPECT_TRUE(big.Precedes(small));
    EXPECT_FALSE(small.Precedes(big));
    CGroup bigUp(u"", kSize, 2, 0, 0x100000000ull), smallUp(u"", kSize, 2, 0, 0xFFFFFFFFull);
    EXPECT_TRUE(smallUp.Precedes(bigUp));
}

TEST(AGroup, countsEntriesWithoutFoldersUnlessAsked)
{
    Fixture f;
    CGroup g(u"g", kSize, 2, 0, 0);
    g.Add(f.File("a.jpg", 1));
    g.Add(f.dm.GetDirEntry(W(f.scratch.Folder("d")).c_str()));
    EXPECT_EQ(g.CountEntries(TRUE), 2);
    EXPECT_EQ(g.CountEntries(FALSE), 1);
    CGroup copy(g);
    EXPECT_EQ(copy.GetCount(), 2);
    g.SetAt(5, f.File("b.jpg", 1));
    EXPECT_EQ(g.GetCount(), 2) << "SetAt outside the entries changes nothing";
}

} // namespace group_test
