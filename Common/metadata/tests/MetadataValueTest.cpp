// Metadata values: their display texts, equality, and setters that refuse.
#include "Common/metadata/MetadataValue.h"
#include "Common/metadata/MetadataField.h"
#include "MetadataTestSupport.h"

#include "Platform/win32/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace metadata_value_test {

namespace
{
std::unique_ptr<MetadataField> Field(int tag, int type, INT64 lookupId = 0)
{
    auto f = std::make_unique<MetadataField>(tag, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    f->SetDataType(type);
    if (lookupId)
        f->SetLookupId(static_cast<DWORD>(lookupId), static_cast<DWORD>(lookupId >> 32));
    return f;
}

struct Shown
{
    bool produced;
    std::string text;
};

Shown Show(MetadataValue& v)
{
    CWideString out;
    const bool produced = v.Format(out);
    return {produced, N(out)};
}

Shown Show(MetadataValue&& v)
{
    return Show(v);
}

class AMetadataValue : public ::testing::Test
{
protected:
    MetadataTexts texts;
};
} // namespace

TEST_F(AMetadataValue, showsRationalsByTheirField)
{
    ASSERT_TRUE(texts.Loaded());
    const std::string infinite = MetadataTexts::Text(35407);
    const std::string unknown = MetadataTexts::Text(35174);
    ASSERT_FALSE(infinite.empty());
    struct Case
    {
        int tag, n, d;
        bool produced;
        std::string text;
    } cases[] = {
        {69, 1, 250, true, "1/250 s"},
        {69, 10, 1, true, "10 s"},
        {69, 0, 1, true, "0 s"},
        {69, 3, 0, true, infinite},
        {69, 2, 500, true, "1/250 s"},
        {69, 3, 10, true, "0.3 s"},
        {81, 4, 1, true, "f/4"},
        {81, 45, 10, true, "f/4.8"},
        {84, 10, 1, true, "f/32"},
        {80, 7, 1, true, "1/128 s"},
        {80, -1, 1, true, "2.000000 s"},
        {80, 5, 0, true, "1/1 s"},
        {57, 72, 1, true, "72/1"},
        {57, 300, 7, true, "300/7"},
        {58, 144, 2, true, "72/1"},
        {103, 5, 0, true, infinite},
        {70, 1, 3, true, "f/1/3"},
        {70, 28, 10, true, "f/2.8"},
        {70, 1, 0, true, "f/" + infinite},
        {82, -1, 5, true, unknown},
        {82, 3, 2, true, "1.5"},
        {83, -2, 3, true, "-0.67 eV"},
        {85, -1, 1, true, infinite},
        {85, 0, 1, true, unknown},
        {85, 5, 2, true, "2.5 m"},
        {89, 35, 1, true, "35 mm"},
        {132, 1, 4, true, "1/4 m"},
        {107, 1, 1, true, "1"},
        {107, 0, 0, false, ""},
        {69, 0, 0, false, ""},
    };
    for (const Case& c : cases)
    {
        auto f = Field(c.tag, MetadataRational);
        MetadataValue v;
        ASSERT_TRUE(v.SetRational(f.get(), c.n, c.d));
        const Shown s = Show(v);
        EXPECT_EQ(s.produced, c.produced) << c.tag << " " << c.n << "/" << c.d;
        EXPECT_EQ(s.text, c.text) << c.tag << " " << c.n << "/" << c.d;
    }
}

TEST_F(AMetadataValue, showsIntegersBooleansAndDoublesByTheirField)
{
    ASSERT_TRUE(texts.Loaded());
    struct Case
    {
        int tag, type;
        int value;
        bool produced;
        std::string text;
    } cases[] = {
        {73, MetadataInteger, 100, true, "ISO 100"},
        {73, MetadataInteger, 0, false, ""},
        {78, MetadataInteger, 0x00030201, true, "YCbCr"},
        {78, MetadataInteger, 0x00060504, true, "RGB"},
        {78, MetadataInteger, 0, true, ""},
        {78, MetadataInteger, -1, true, ""},
        {78, MetadataInteger, 0x00070401, true, "YR"},
        {171, MetadataInteger, 125, true, "2:05"},
        {171, MetadataInteger, -61, true, "-1:-01"},
        {117, MetadataInteger, 50, true, "50 mm"},
        {117, MetadataInteger, -5, false, ""},
        {21, MetadataInteger, 3, true, "3"},
        {21, MetadataInteger, 0, false, ""},
        {97, MetadataInteger, 4000, true, "4000"},
        {2, MetadataInteger, -7, true, "-7"},
        {172, MetadataInteger, 2, true, MetadataTexts::Text(35294)},
        {172, MetadataInteger, 4, false, ""},
        {177, MetadataInteger, 0, true, MetadataTexts::Text(35291)},
        {177, MetadataInteger, 3, true, MetadataTexts::Text(35298)},
        {178, MetadataInteger, 1, true, MetadataTexts::Text(35300)},
        {24, MetadataBoolean, 1, true, MetadataTexts::Text(17230)},
        {26, MetadataBoolean, 0, true, MetadataTexts::Text(17231)},
        {13, MetadataBoolean, 1, true, MetadataTexts::Text(17162)},
        {13, MetadataBoolean, 0, true, MetadataTexts::Text(17163)},
        {13, MetadataBoolean, 2, true, ""},
    };
    for (const Case& c : cases)
    {
        auto f = Field(c.tag, c.type);
        const Shown s = Show(MetadataValue(c.value, f.get()));
        EXPECT_EQ(s.produced, c.produced) << c.tag << " " << c.value;
        EXPECT_EQ(s.text, c.text) << c.tag << " " << c.value;
    }
    auto size = Field(8, MetadataDouble);
    EXPECT_EQ(Show(MetadataValue(2048.6, size.get())).text, "2049");
    auto other = Field(100 + 1, MetadataDouble);
    EXPECT_EQ(Show(MetadataValue(0.5, other.get())).text, "0.500000");
    EXPECT_FALSE(Show(MetadataValue(size.get())).produced) << "a double without its block";
}

TEST_F(AMetadataValue, showsDatesInTheUsersShortDateAndTime)
{
    auto date = Field(76, MetadataDateTime);
    SYSTEMTIME st{};
    st.wYear = 2009, st.wMonth = 3, st.wDay = 14, st.wHour = 18, st.wMinute = 5, st.wSecond = 9;
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    struct Case
    {
        const char* locale;
        std::string text;
    } cases[] = {{"en_US.UTF-8", "03/14/2009 06:05:09 PM"}, {"de_DE.UTF-8", "14.03.2009 18:05:09"}};
    for (const Case& c : cases)
    {
        PinnedLocale locale(c.locale);
        ASSERT_TRUE(locale.Found()) << c.locale;
        EXPECT_EQ(Show(MetadataValue(ft, date.get())).text, c.text) << c.locale;
    }
    const Shown zero = Show(MetadataValue(FILETIME{0, 0}, date.get()));
    EXPECT_TRUE(zero.produced);
    EXPECT_EQ(zero.text, "");
}

TEST_F(AMetadataValue, showsListsTextsAndCategories)
{
    auto keywords = Field(22, MetadataMultiStringList, 9);
    MetadataItemList list;
    list.items = {Item(1, 9, "sea", u"Sea"), Item(2, 0, "beach", u"ignored")};
    EXPECT_EQ(Show(MetadataValue(list, keywords.get())).text, "Sea, beach")
        << "an item of no list shows its key";
    EXPECT_FALSE(Show(MetadataValue(MetadataItemList{}, keywords.get())).produced);

    auto caption = Field(19, MetadataMemo);
    EXPECT_EQ(Show(MetadataValue(u"Harbour", caption.get())).text, "Harbour");

    FakeCatalog catalog;
    catalog.categories[11] = {11, 0, CWideString(u"Places")};
    catalog.categories[12] = {12, 11, CWideString(u"Harbour")};
    RegisterMetadataCatalog(7, &catalog);
    auto categories = Field(23, MetadataString);
    MetadataValue v(std::vector<MetadataCategoryEntry>{{99, 0, 0}, {12, 0, 0}, {11, 0, 0}}, 7,
                    categories.get());
    EXPECT_EQ(Show(v).text, "Harbour, Places") << "a category that no longer exists is left out";
    catalog.categories[12].name = CWideString(u"Changed");
    EXPECT_EQ(Show(v).text, "Harbour, Places") << "the text is made once";

    MetadataValue assigned(std::vector<MetadataCategoryEntry>{{12, 0, 0}}, 7, categories.get());
    CWideString xml;
    ASSERT_TRUE(assigned.GetCategoryXml(xml));
    EXPECT_EQ(N(xml), "<Categories><Category Assigned=\"0\">Places<Category Assigned=\"1\">Changed</Category>"
                      "</Category></Categories>")
        << "one line: a reader keeps the text after a name as part of it";
    EXPECT_FALSE(v.GetCategoryXml(xml)) << "category 99 cannot be placed";
    UnregisterMetadataCatalog(7, &catalog);
}

TEST(AMetadataValueComparison, followsTheFieldsDataType)
{
    auto r = Field(69, MetadataRational);
    auto i = Field(73, MetadataInteger);
    auto s = Field(19, MetadataMemo);
    auto multi = Field(22, MetadataMultiLookupList, 4);
    auto otherList = Field(356, MetadataMultiLookupList, 5);
    auto single = Field(56, MetadataSingleLookupList, 6);
    auto categories = Field(23, MetadataString);
    MetadataItemList aa, ab, a;
    aa.items = {Item(1, 4, "a", u"A"), Item(1, 4, "a", u"A")};
    ab.items = {Item(1, 4, "a", u"A"), Item(2, 4, "b", u"B")};
    a.items = {Item(1, 6, "a", u"A")};
    auto rational = [&](int n, int d)
    {
        MetadataValue v;
        v.SetRational(r.get(), n, d);
        return v;
    };
    struct Case
    {
        const char* what;
        MetadataValue x, y;
        bool equal;
    } cases[] = {
        {"1/2 = 2/4", rational(1, 2), rational(2, 4), true},
        {"1/2 != 1/3", rational(1, 2), rational(1, 3), false},
        {"a zero denominator converts to nothing", rational(1, 0), rational(1, 0), false},
        {"both blocks missing", MetadataValue(r.get()), MetadataValue(r.get()), true},
        {"one block missing", MetadataValue(r.get()), rational(1, 2), false},
        {"integers", MetadataValue(5, i.get()), MetadataValue(5, i.get()), true},
        {"other data types", MetadataValue(5, i.get()), rational(5, 1), false},
        {"not valid", MetadataValue(), MetadataValue(), false},
        {"texts with case", MetadataValue(u"Sea", s.get()), MetadataValue(u"sea", s.get()), false},
        {"{A, A} and {A, B}", MetadataValue(aa, multi.get()), MetadataValue(ab, multi.get()), true},
        {"{A, B} and {A, A}", MetadataValue(ab, multi.get()), MetadataValue(aa, multi.get()), false},
        {"lists of other lookup lists", MetadataValue(ab, multi.get()), MetadataValue(ab, otherList.get()),
         false},
        {"single lists", MetadataValue(a, single.get()), MetadataValue(a, single.get()), true},
        {"categories in other order",
         MetadataValue(std::vector<MetadataCategoryEntry>{{3, 0, 0}, {1, 0, 0}}, 0, categories.get()),
         MetadataValue(std::vector<MetadataCategoryEntry>{{1, 0, 0}, {3, 0, 0}}, 0, categories.get()), true},
        {"categories of other counts",
         MetadataValue(std::vector<MetadataCategoryEntry>{{3, 0, 0}}, 0, categories.get()),
         MetadataValue(std::vector<MetadataCategoryEntry>{{3, 0, 0}, {3, 0, 0}}, 0, categories.get()), false},
    };
    for (Case& c : cases)
        EXPECT_EQ(c.x.IsEqual(c.y), c.equal) << c.what;
}

TEST(AMetadataValueSetter, refusesAnotherDataTypeAndLeavesTheValueUnchanged)
{
    auto text = Field(19, MetadataMemo);
    auto date = Field(76, MetadataDateTime);
    auto number = Field(73, MetadataInteger);
    auto real = Field(8, MetadataDouble);
    auto categories = Field(23, MetadataString);
    MetadataValue v(u"kept", text.get());
    EXPECT_FALSE(v.SetDateTime(text.get(), 1, 2));
    EXPECT_FALSE(v.SetInteger(date.get(), 4));
    EXPECT_FALSE(v.SetDouble(number.get(), 1.5));
    EXPECT_FALSE(v.SetString(nullptr, u"x"));
    EXPECT_FALSE(v.SetString(categories.get(), u"x")) << "tag 23 holds categories only";
    EXPECT_FALSE(v.SetRational(real.get(), 1, 2));
    EXPECT_FALSE(v.SetCategories(text.get(), {}, 0));
    CWideString shown;
    EXPECT_TRUE(v.Format(shown));
    EXPECT_EQ(N(shown), "kept");
    EXPECT_EQ(v.GetField(), text.get());

    // Readers of another type answer false and leave their output alone.
    int i = 42;
    EXPECT_FALSE(v.GetInteger(&i));
    EXPECT_EQ(i, 42);
    MetadataItemList list;
    list.items.push_back(Item(1, 1, "x", u"x"));
    EXPECT_FALSE(v.GetList(list));
    EXPECT_TRUE(list.items.empty()) << "GetList empties its output";

    // Rebinding to another group frees the old storage.
    EXPECT_TRUE(v.SetInteger(number.get(), 7));
    EXPECT_TRUE(v.GetInteger(&i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(v.GetString(shown));
}

TEST(AMetadataValueSetter, setsLookupKeysFromTheFieldsList)
{
    auto field = Field(56, MetadataSingleLookupList, 3);
    field->GetLookupList()->Add(Item(31, 3, "6", u"Right Top"));
    MetadataValue v;
    EXPECT_FALSE(v.SetLookupKey(nullptr, u"6"));
    ASSERT_TRUE(v.SetLookupKey(field.get(), u"6"));
    MetadataItemList list;
    ASSERT_TRUE(v.GetList(list));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.items[0].itemId, 31);

    // A text the list lacks leaves no storage; valid stays as it was.
    MetadataValue invalid;
    EXPECT_TRUE(invalid.SetLookupKey(field.get(), u"9"));
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_TRUE(v.SetLookupKey(field.get(), u"9"));
    EXPECT_TRUE(v.IsValid());
    EXPECT_FALSE(v.GetList(list));

    // An unknown item ID gives a new item of no list.
    ASSERT_TRUE(v.SetLookupItem(field.get(), 77, 0));
    ASSERT_TRUE(v.GetList(list));
    EXPECT_EQ(list.items[0].itemId, 77);
    EXPECT_EQ(list.items[0].listId, 0);
    EXPECT_TRUE(list.items[0].key.empty());
}

TEST(AMetadataValueCopy, copiesDeeplyAndKeepsCategoryWordsButNotTheirText)
{
    auto keywords = Field(22, MetadataMultiStringList, 9);
    MetadataItemList list;
    list.items = {Item(1, 9, "sea", u"Sea")};
    MetadataValue original(list, keywords.get());
    MetadataValue copy(original);
    original.SetList(keywords.get(), MetadataItemList{{Item(2, 9, "sun", u"Sun")}});
    MetadataItemList out;
    ASSERT_TRUE(copy.GetList(out));
    EXPECT_EQ(N(out.items[0].value), "Sea");

    auto categories = Field(23, MetadataString);
    MetadataValue c(std::vector<MetadataCategoryEntry>{{5, 9, 3}}, 2, categories.get());
    MetadataValue d = c;
    EXPECT_TRUE(d.IsCategories());
    EXPECT_TRUE(d.IsEqual(c));
}

// A value may outlive its field: an entry kept by a window after the
// catalog's metadata handler (which owns the fields) went. Its end reads
// nothing of the field (the sanitizer builds see a read of it).
TEST(AMetadataValueLifetime, endsWithoutItsFieldOfEveryKindOfStorage)
{
    std::vector<MetadataValue> values;
    {
        auto text = Field(1, MetadataString);
        auto number = Field(2, MetadataInteger);
        auto keywords = Field(3, MetadataMultiStringList, 9);
        auto categories = Field(4, MetadataString);
        values.emplace_back(u"harbour", text.get());
        values.emplace_back(7, number.get());
        MetadataItemList list;
        list.items = {Item(1, 9, "sea", u"Sea")};
        values.emplace_back(list, keywords.get());
        values.emplace_back(std::vector<MetadataCategoryEntry>{{5, 9, 3}}, 2, categories.get());
        CWideString shown;
        ASSERT_TRUE(values[0].Format(shown));
        EXPECT_EQ(N(shown), "harbour");
    }
    EXPECT_EQ(values.size(), 4u);
    values.clear();
}

} // namespace metadata_value_test
