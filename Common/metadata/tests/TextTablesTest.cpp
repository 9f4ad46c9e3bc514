// IPTC, own-kind and media tables: their order, their values and texts, and
// the limits of what they store.
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/MediaMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace text_tables_test {

namespace
{
// A chain record holding one text or several.
struct TextRecord
{
    MD_TextEntry entry{};
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    TextRecord(uint32_t key, std::vector<std::string> values) : texts(std::move(values))
    {
        entry.key = key;
        entry.count = int32_t(texts.size());
        for (auto& t : texts)
            pointers.push_back(t.data());
        entry.value =
            texts.size() == 1 ? static_cast<void*>(pointers[0]) : static_cast<void*>(pointers.data());
    }
};

std::string Text(const IptcMetadataItem& e)
{
    WCHAR text[256];
    return e.GetText(text, 256) ? N(CWideString(text)) : "<none>";
}

std::string Display(const MediaMetadataItem& e, int size = 256)
{
    std::vector<WCHAR> text(size_t(size), 0);
    return e.GetDisplayText(text.data(), size, nullptr) ? N(CWideString(text.data())) : "<failed>";
}

MD_ExifEntry Media(uint16_t tag, uint16_t type, std::vector<uint8_t> bytes, uint32_t count,
                   std::vector<uint8_t>& keep)
{
    MD_ExifEntry e{};
    e.tag = tag;
    e.type = type;
    e.count = count;
    if (bytes.size() <= 4)
        std::memcpy(e.value.bytes, bytes.data(), bytes.size());
    else
    {
        keep = std::move(bytes);
        e.value.block = keep.data();
    }
    return e;
}
} // namespace

TEST(AnIptcTable, keepsItsDataSetsInKeyOrderAndHandsThemOverFromTheLast)
{
    TextRecord caption(120u << 16 | 2, {"c"}), keywords(25u << 16 | 2, {"a", "b"}), name(5u << 16 | 2, {"n"});
    caption.entry.next = &keywords.entry;
    keywords.entry.next = &name.entry;
    IptcMetadata table(&caption.entry);
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetAt(0)->key, 5u << 16 | 2);
    EXPECT_EQ(Text(*table.Find(IptcKeywords)), "a,b") << "two values joined, nothing after the last";
    MD_TextEntry* chain = table.ToItemList();
    std::vector<uint32_t> keys;
    for (MD_TextEntry* e = chain; e; e = e->next)
        keys.push_back(e->key >> 16);
    EXPECT_EQ(keys, (std::vector<uint32_t>{120, 25, 5}));
    FreeTextEntries(chain);
    EXPECT_EQ(IptcMetadata(nullptr).GetCount(), 0);
    TextRecord one(90u << 16 | 2, {"x"});
    EXPECT_EQ(IptcMetadata(&one.entry).GetCount(), 1);
}

TEST(AnIptcEntry, readsAndWritesDatesTimesAndTheirZone)
{
    TextRecord time(60u << 16 | 2, {"101500-0330"}), date(55u << 16 | 2, {"2009071"});
    IptcMetadataItem t(time.entry), d(date.entry);
    SYSTEMTIME st{};
    int zone = 0;
    ASSERT_TRUE(t.GetTime(&st, &zone));
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wMinute, 15);
    EXPECT_EQ(zone, -210);
    EXPECT_FALSE(d.GetDate(&st)) << "seven characters";
    EXPECT_FALSE(t.GetDate(&st)) << "not a date data set";
    IptcMetadataItem written(IptcTimeCreated);
    SYSTEMTIME at{};
    at.wHour = 10, at.wMinute = 15;
    ASSERT_TRUE(written.SetDateTime(at, -210));
    EXPECT_EQ(written.Values(), (std::vector<std::string>{"101500-0330"}));
    IptcMetadataItem day(IptcDateCreated);
    at.wYear = 2009, at.wMonth = 7, at.wDay = 14;
    ASSERT_TRUE(day.SetDateTime(at, 0));
    EXPECT_EQ(day.Values(), (std::vector<std::string>{"20090714"}));
    IptcMetadataItem city(IptcCity);
    EXPECT_FALSE(city.SetDateTime(at, 0));
}

TEST(AnIptcEntry, cutsTextsToTheirLengthOnACharacterBoundary)
{
    struct Case
    {
        uint32_t key;
        std::u16string text;
        std::string stored;
    } cases[] = {
        {IptcCountryCode, u"DEUT", "DEU"},
        {IptcCountryCode, u"Dü", "Dü"},
        {IptcCountryCode, u"Düs", "Dü"},
        {IptcCity, u"München", "München"},
        {IptcCity, std::u16string(3100, u'ü'), std::string(3072, 'x')},
        {7u << 16 | 3, u"outside the table", ""},
    };
    for (const Case& c : cases)
    {
        IptcMetadataItem e(c.key);
        ASSERT_TRUE(e.SetText(c.text.c_str()));
        const std::vector<std::string> v = e.Values();
        ASSERT_EQ(v.size(), 1u);
        if (c.stored.size() == 3072)
        {
            EXPECT_EQ(v[0].size(), 3072u) << "1536 characters of two bytes each";
            EXPECT_EQ(v[0].substr(0, 2), "ü");
        }
        else
            EXPECT_EQ(v[0], c.stored);
    }
    EXPECT_EQ(IptcMetadataItem(IptcCity).GetMaxLength(false), 32);
    EXPECT_EQ(IptcMetadataItem(IptcCountryCode).GetMaxLength(true), 3);
    EXPECT_EQ(IptcMetadataItem(IptcCaption).GetMaxLength(true), 3072);
    StringTable two;
    two.SetOwnsItems(1);
    for (const char16_t* w : {u"Möwe", u"Hafen"})
    {
        auto* copy = new WCHAR[wcslen(w) + 1];
        wcscpy_s(copy, wcslen(w) + 1, w);
        two.Add(copy);
    }
    IptcMetadataItem caption(IptcCaption), keywords(IptcKeywords);
    EXPECT_FALSE(caption.SetValues(two)) << "not repeatable";
    ASSERT_TRUE(keywords.SetValues(two));
    EXPECT_EQ(Text(keywords), "Möwe,Hafen");
}

TEST(AnIptcEntry, readsUnmarkedTextThatIsNotUtf8AsWindows1252)
{
    // The undefined bytes of the code page keep their number rather than
    // emptying the text.
    struct Case
    {
        const char* bytes;
        std::u16string text;
    } cases[] = {{"M\xfcnchen", u"München"},
                 {"\x80 5", u"\u20ac 5"},
                 {"a\x81"
                  "b",
                  u"a\u0081b"},
                 {"\x93quoted\x94", u"\u201cquoted\u201d"},
                 {"M\xc3\xbcnchen", u"München"}};
    for (const Case& c : cases)
    {
        TextRecord r(IptcCity, {c.bytes});
        IptcMetadataItem e(r.entry);
        WCHAR text[64];
        ASSERT_TRUE(e.GetText(text, 64)) << c.bytes;
        EXPECT_EQ(std::u16string(text), c.text) << c.bytes;
    }
}

TEST(AnIptcEntry, showsUrgencyAndObjectCycleInWords)
{
    struct Case
    {
        uint32_t key;
        const char* value;
        std::string text;
    } cases[] = {{IptcUrgency, "1", "High"},        {IptcUrgency, "5", "Normal"},
                 {IptcUrgency, "8", "Low"},         {IptcUrgency, "3", "3"},
                 {IptcObjectCycle, "a", "morning"}, {IptcObjectCycle, "p", "evening"},
                 {IptcCity, "Kiel", "Kiel"}};
    for (const Case& c : cases)
    {
        TextRecord r(c.key, {c.value});
        IptcMetadataItem e(r.entry);
        WCHAR text[32];
        ASSERT_TRUE(e.GetDisplayText(text, 32));
        EXPECT_EQ(N(CWideString(text)), c.text);
    }
}

TEST(AnOwnEntry, readsNumbersFlagsAndKeywords)
{
    struct Case
    {
        uint32_t tag;
        const char* value;
        bool ok;
        int number;
    } cases[] = {{VorRating, "3", true, 3},     {VorTagged, "TRUE", true, 1},
                 {VorEdited, "false", true, 0}, {VorRating, "6", false, 0},
                 {VorCaption, "3", false, 0},   {VorRawSettingsUsed, "yes", false, 0}};
    for (const Case& c : cases)
    {
        TextRecord r(c.tag, {c.value});
        VorMetadataItem e(r.entry);
        int number = 7;
        EXPECT_EQ(e.GetNumber(&number), c.ok) << c.tag << " " << c.value;
        EXPECT_EQ(number, c.number) << c.tag << " " << c.value;
    }
    VorMetadataItem flag(VorTagged);
    ASSERT_TRUE(flag.SetBoolean(true));
    EXPECT_EQ(flag.Values(), (std::vector<std::string>{"True"}));
    EXPECT_FALSE(VorMetadataItem(VorCaption).SetBoolean(true));

    VorMetadataItem keywords(VorKeywords);
    ASSERT_TRUE(keywords.SetValues(std::vector<std::string>{"", "Möwe", ""}));
    EXPECT_EQ(keywords.count, 1) << "one word left: a single value";
    EXPECT_EQ(keywords.Values(), (std::vector<std::string>{"Möwe"}));
    EXPECT_FALSE(VorMetadataItem(VorCaption).SetValues(std::vector<std::string>{"x"}));

    // Texts stop at 102400 bytes, never inside a character.
    VorMetadataItem notes(VorNotes);
    const std::string big(199999, 'a');
    ASSERT_TRUE(notes.SetText((big + "ü").c_str()));
    EXPECT_EQ(notes.Values()[0].size(), 102400u);
    const std::u16string wide = std::u16string(102399, u'a') + u"ü";
    ASSERT_TRUE(notes.SetText(wide.c_str()));
    EXPECT_EQ(notes.Values()[0].size(), 102399u) << "the two-byte character does not fit";
    char text[8];
    ASSERT_TRUE(flag.GetText(text, 8));
    EXPECT_STREQ(text, "True");
    EXPECT_FALSE(VorMetadataItem(VorNotes).GetText(text, 8));
}

TEST(AMediaEntry, showsItsValuesByTheRulesOfItsTag)
{
    MetadataTexts texts;
    ASSERT_TRUE(texts.Loaded());
    auto le32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    double seconds = 59.9;
    std::vector<uint8_t> doubleBytes(8);
    std::memcpy(doubleBytes.data(), &seconds, 8);
    std::vector<uint8_t> keep[12];
    struct Case
    {
        MD_ExifEntry e;
        std::string text;
    } cases[] = {
        {Media(0xF100, 5, cat(le32(1), le32(250)), 1, keep[0]), "1/250"},
        {Media(0xF100, 5, cat(le32(10), le32(4)), 1, keep[1]), "2.5"},
        {Media(0xF100, 5, cat(le32(0), le32(0)), 1, keep[2]), MetadataTexts::Text(35407)},
        {Media(0xF100, 10, cat(le32(uint32_t(-1)), le32(3)), 1, keep[3]), "-1/3"},
        {Media(0xF100, 10, cat(le32(uint32_t(-2)), le32(4)), 1, keep[4]), "-0.5"},
        {Media(0xF100, 3, {1, 0, 2, 0, 3, 0}, 3, keep[5]), "(1,2,3)"},
        {Media(MediaLength, 4, le32(125), 1, keep[6]), "2:05"},
        {Media(MediaDurationSeconds, 12, doubleBytes, 1, keep[7]), "0:59"},
        {Media(MediaDurationSeconds, 4, le32(300), 1, keep[8]), "300"},
        {Media(MediaCode109, 3, {2, 0}, 1, keep[9]), MetadataTexts::Text(35294)},
        {Media(0xF101, 2, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 5, keep[10]), "abcde"},
        {Media(MediaFlags, 4, le32(2), 1, keep[11]), MetadataTexts::Text(35288)},
    };
    for (const Case& c : cases)
    {
        MediaMetadataItem e(c.e);
        EXPECT_EQ(Display(e), c.text) << std::hex << c.e.tag;
    }
    // A rational with denominator 0 is a failure for the integer reader.
    MediaMetadataItem zero(cases[2].e);
    int v = 9;
    EXPECT_FALSE(zero.GetInteger(&v));
    // What does not fit fails with what was written.
    MediaMetadataItem three(cases[5].e);
    EXPECT_EQ(Display(three, 5), "<failed>");
    // An unknown type becomes an empty entry.
    MD_ExifEntry odd{};
    odd.tag = 0xF100;
    odd.type = 13;
    odd.count = 1;
    MediaMetadataItem empty(odd);
    EXPECT_EQ(empty.tag, 0);
    EXPECT_EQ(empty.count, 0u);
}

} // namespace text_tables_test
