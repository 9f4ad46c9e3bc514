// EXIF entries: values inline and out of line, conversions to and from text,
// the table's order and lists, and the display texts of the rules.
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace exif_entries_test {

namespace
{
std::string Display(const ExifMetadataItem& e, int capacity = 256)
{
    std::vector<WCHAR> text(static_cast<size_t>(capacity));
    e.GetDisplayText(text.data(), capacity, nullptr);
    return N(CWideString(text.data()));
}

std::unique_ptr<ExifMetadataItem> Rational(uint16_t tag, uint32_t n, uint32_t d)
{
    auto e = std::make_unique<ExifMetadataItem>(tag, ExifRational);
    e->SetRational(n, d);
    return e;
}

std::unique_ptr<ExifMetadataItem> SRational(uint16_t tag, int32_t n, int32_t d)
{
    auto e = std::make_unique<ExifMetadataItem>(tag, ExifSRational);
    e->SetSRational(n, d);
    return e;
}

std::unique_ptr<ExifMetadataItem> Short(uint16_t tag, uint16_t v)
{
    auto e = std::make_unique<ExifMetadataItem>(tag, ExifShort);
    e->SetShort(v);
    return e;
}

std::unique_ptr<ExifMetadataItem> Undefined(uint16_t tag, const std::string& bytes)
{
    auto e = std::make_unique<ExifMetadataItem>(tag, ExifUndefined);
    e->SetUndefined(bytes.data(), uint32_t(bytes.size()));
    return e;
}

std::string T(UINT id)
{
    return MetadataTexts::Text(id);
}
} // namespace

TEST(AnExifEntry, keepsShortValuesInlineAndLongerOnesInABlock)
{
    ExifMetadataItem five(ExifTagMake, ExifAscii, "Canon", -1);
    EXPECT_EQ(five.count, 6u);
    EXPECT_NE(five.GetValuePtr(), five.value.bytes) << "six bytes lie out of line";
    ExifMetadataItem three(ExifTagMake, ExifAscii, "Vor", 3);
    EXPECT_EQ(three.count, 4u);
    EXPECT_EQ(three.GetValuePtr(), three.value.bytes);
    ExifMetadataItem empty(ExifTagMake, ExifAscii, "", -1);
    EXPECT_EQ(empty.count, 0u);
    EXPECT_EQ(empty.GetValuePtr(), nullptr);
    // A text without a terminator within its count is read within it.
    MD_ExifEntry unterminated{};
    unterminated.tag = ExifTagModel;
    unterminated.type = ExifAscii;
    unterminated.count = 4;
    std::memcpy(unterminated.value.bytes, "ABCD", 4);
    ExifMetadataItem copy(unterminated);
    std::string text;
    ASSERT_TRUE(copy.GetText(text));
    EXPECT_EQ(text, "ABCD");
    // Raw bytes of other types: count = length / type size.
    const uint8_t shorts[] = {1, 0, 2, 0, 3, 0};
    ExifMetadataItem three16(7, ExifShort, shorts, 6);
    EXPECT_EQ(three16.count, 3u);
    // A type outside 1-12 copies as an all-zero record.
    MD_ExifEntry strange{};
    strange.tag = 9;
    strange.type = 13;
    strange.count = 1;
    ExifMetadataItem zero(strange);
    EXPECT_EQ(zero.tag, 0);
    EXPECT_EQ(zero.type, 0);
}

TEST(AnExifEntry, readsNumbersAndDatesFromItsValues)
{
    struct Case
    {
        std::shared_ptr<ExifMetadataItem> e;
        bool integerOk;
        int integer;
        double real;
    } cases[] = {
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(1, ExifSByte);
             e->SetSByte(-1);
             return e;
         }(),
         true, -1, -1},
        {Rational(2, 7, 2), true, 3, 3.5},
        {SRational(3, -7, 2), true, -3, -3.5},
        {Rational(4, 1, 0), false, 0, 0},
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(5, ExifDouble);
             e->SetDouble(-2.75);
             return e;
         }(),
         true, -2, -2.75},
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(6, ExifAscii);
             e->SetText(u"42 mm");
             return e;
         }(),
         true, 42, 42},
        {Short(7, 65535), true, 65535, 65535},
    };
    for (const Case& c : cases)
    {
        int i = 0;
        EXPECT_EQ(c.e->GetInteger(&i), c.integerOk) << c.e->tag;
        if (c.integerOk)
        {
            EXPECT_EQ(i, c.integer) << c.e->tag;
            double d = 0;
            ASSERT_TRUE(c.e->GetDouble(&d));
            EXPECT_DOUBLE_EQ(d, c.real) << c.e->tag;
        }
    }
    struct Date
    {
        uint16_t tag;
        const char* text;
        bool ok;
        int y, mo, d, h, mi, s;
    } dates[] = {
        {ExifTagDateTimeOriginal, "2009:07:14 18:05:09", true, 2009, 7, 14, 18, 5, 9},
        {ExifTagGpsDateStamp, "2009:07:14", true, 2009, 7, 14, 0, 0, 0},
        {ExifTagDateTimeOriginal, "2009:07:14", false},
        {ExifTagDateTimeOriginal, "2009:07:14 18:xx:09", false},
        {ExifTagDateTimeOriginal, "    :  :     :  :  ", false},
    };
    for (const Date& c : dates)
    {
        ExifMetadataItem e(c.tag, ExifAscii, c.text, -1);
        SYSTEMTIME st{};
        EXPECT_EQ(e.GetDateTime(&st), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(std::vector<int>({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}),
                      std::vector<int>({c.y, c.mo, c.d, c.h, c.mi, c.s}))
                << c.text;
        }
    }
}

TEST(AnExifEntry, parsesTextWithinItsTypesRange)
{
    struct Case
    {
        uint16_t type;
        const char* text;
        bool ok;
    } cases[] = {
        {ExifShort, "65535", true},       {ExifShort, "70000", false},
        {ExifShort, "-1", false},         {ExifByte, "255", true},
        {ExifByte, "256", false},         {ExifLong, "4294967294", true},
        {ExifLong, "4294967295", false},  {ExifSShort, "-32768", true},
        {ExifSShort, "40000", false},     {ExifSLong, "2147483647", false},
        {ExifSLong, "-2147483647", true}, {ExifRational, "1/0", true},
        {ExifRational, "1.5/2", false},   {ExifRational, "4294967295/1", false},
        {ExifRational, "3", false},       {ExifSRational, "-1/3", true},
        {ExifDouble, "-12.5", true},      {ExifDouble, "1.2.3", false},
        {ExifDouble, ".5", false},        {ExifAscii, "x", false},
        {ExifShort, "", false},
    };
    for (const Case& c : cases)
    {
        ExifMetadataItem e(1, c.type);
        uint8_t slot[8] = {};
        EXPECT_EQ(e.ParseValue(slot, c.text), c.ok) << c.type << " " << c.text;
    }
    // A refused value leaves nothing behind: 70000 is not stored as 4464.
    ExifMetadataItem refused(ExifTagIsoSpeed, ExifShort);
    EXPECT_FALSE(refused.SetFromText("70000"));
    EXPECT_EQ(refused.count, 0u);

    ExifMetadataItem list(7, ExifShort);
    ASSERT_TRUE(list.SetFromTextList({"2", "1"}));
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.GetValuePtr(), list.value.bytes);
    ASSERT_TRUE(list.SetFromTextList({"2", "x", "1"}));
    EXPECT_EQ(list.count, 2u);
    EXPECT_FALSE(list.SetFromTextList({"x"}));

    ExifMetadataItem comment(ExifTagUserComment, ExifUndefined);
    ASSERT_TRUE(comment.SetFromText("Grüße"));
    EXPECT_EQ(comment.count, 8u + 2 * 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(comment.GetValuePtr()), 7), "UNICODE");
    ExifMetadataItem latitude(ExifTagGpsLatitude, ExifRational);
    ASSERT_TRUE(latitude.SetFromWideText(u"51° 30' 45.25\"", 0));
    char text[32];
    ASSERT_TRUE(latitude.FormatValueAt(text, sizeof text, 2));
    EXPECT_STREQ(text, "45250/1000");
}

TEST(AnExifEntry, formatsEachValueAsNarrowText)
{
    ExifMetadataItem rational(1, ExifSRational);
    rational.SetSRational(-3, 7);
    char text[16];
    ASSERT_TRUE(rational.FormatValueAt(text, sizeof text, 0));
    EXPECT_STREQ(text, "-3/7");
    EXPECT_FALSE(rational.FormatValueAt(text, sizeof text, 1)) << "past the count";
    char tiny[3];
    EXPECT_FALSE(rational.FormatValueAt(tiny, sizeof tiny, 0)) << "the numerator fills the buffer";
    auto components = Undefined(ExifTagComponents, std::string("\1\2\3\0", 4));
    ASSERT_TRUE(components->FormatValueAt(text, sizeof text, 2));
    EXPECT_STREQ(text, "3");
    auto other = Undefined(ExifTagMakerNote, "abcd");
    EXPECT_FALSE(other->FormatValueAt(text, sizeof text, 0));
    ExifMetadataItem ascii(1, ExifAscii, "x", -1);
    EXPECT_FALSE(ascii.FormatValueAt(text, sizeof text, 0));
}

TEST(AnExifEntry, givesEditorsShortTexts)
{
    WCHAR text[16];
    auto space = Short(ExifTagColorSpace, 65535);
    EXPECT_TRUE(space->GetEditText(text, 16));
    EXPECT_EQ(N(CWideString(text)), "65535");
    auto orientation = Short(ExifTagOrientation, 6);
    EXPECT_TRUE(orientation->GetEditText(text, 16));
    EXPECT_EQ(N(CWideString(text)), "6");
    ExifMetadataItem reference(ExifTagGpsLatitudeRef, ExifAscii, "N", -1);
    EXPECT_TRUE(reference.GetEditText(text, 16));
    EXPECT_EQ(N(CWideString(text)), "N");
    ExifMetadataItem status(ExifTagGpsStatus, ExifAscii, "AV", -1);
    EXPECT_TRUE(status.GetEditText(text, 16));
    EXPECT_EQ(N(CWideString(text)), "A");
    EXPECT_FALSE(Rational(ExifTagExposureTime, 1, 2)->GetEditText(text, 16));
}

TEST(AnExifTable, sortsByTagAndHandsOverListsFromItsLastEntry)
{
    MD_ExifEntry c{}, b{}, a{};
    a.tag = 306, a.type = ExifShort, a.count = 1, a.next = &b;
    b.tag = 271, b.type = ExifShort, b.count = 1, b.next = &c;
    c.tag = 36867, c.type = ExifShort, c.count = 1;
    ExifMetadata table(&a);
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetAt(0)->tag, 271);
    EXPECT_EQ(table.GetAt(1)->tag, 306);
    EXPECT_EQ(table.GetAt(2)->tag, 36867);
    EXPECT_EQ(table.Find(271), table.GetAt(0));
    EXPECT_EQ(table.Find(272), nullptr);
    MD_ExifEntry* list = table.ToItemList();
    std::vector<int> order;
    for (MD_ExifEntry* e = list; e; e = e->next)
        order.push_back(e->tag);
    EXPECT_EQ(order, (std::vector<int>{36867, 306, 271}));
    // The item takes the list over and frees it with itself.
    MD_MetadataItem* item = new CExifMetadataItem(list);
    EXPECT_EQ(FindMetadataItemByKey(nullptr, MDKIND_EXIF), nullptr);
    CMetadataList* holder = new CMetadataList();
    holder->Add(item);
    item->vtbl->Release(item);
    EXPECT_EQ(static_cast<MD_ExifEntry*>(FindMetadataItemByKey(holder, MDKIND_EXIF))->tag, 36867);
    holder->Release();
    // A copy through linking in place is independent of the table.
    auto copy = std::make_unique<ExifMetadata>(table.LinkAll());
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_NE(copy->GetAt(0), table.GetAt(0));
}

TEST(AnExifDisplayText, followsTheRulesOfEachTag)
{
    MetadataTexts texts;
    ASSERT_TRUE(texts.Loaded());
    struct Case
    {
        std::shared_ptr<ExifMetadataItem> e;
        std::string text;
    } cases[] = {
        {Rational(ExifTagExposureTime, 1, 250), "1/250 s"},
        {Rational(ExifTagExposureTime, 10, 1), "10 s"},
        {Rational(ExifTagExposureTime, 1, 1), "1 s"},
        {Rational(ExifTagFNumber, 28, 10), "f/2.8"},
        {Rational(ExifTagAperture, 4, 1), "f/4"},
        {SRational(ExifTagShutterSpeed, 7, 1), "1/128 s"},
        {SRational(ExifTagShutterSpeed, -1, 1), "2.000000 s"},
        {SRational(ExifTagBrightness, -1, 7), T(35174)},
        {Rational(ExifTagSubjectDistance, 0, 1), T(35174)},
        {Rational(ExifTagSubjectDistance, 0xFFFFFFFF, 1), T(35407)},
        {Rational(ExifTagSubjectDistance, 5, 2), "2.5 m"},
        {Short(ExifTagFlash, 0x19), T(35214) + " " + T(35220)},
        {Short(ExifTagFlash, 0x05), T(35214) + ", " + T(35217) + " "},
        {Short(ExifTagLightSource, 5), "5"},
        {Short(ExifTagLightSource, 17), T(35230)},
        {Short(ExifTagOrientation, 1), T(35204)},
        {Short(ExifTagOrientation, 9), "9"},
        {Short(ExifTagColorSpace, 65535), T(35203)},
        {Short(ExifTagFocalLength35mm, 0), T(35174)},
        {Short(ExifTagFocalLength35mm, 50), "50 mm"},
        {Undefined(ExifTagExifVersion, "0220"), "2.2"},
        {Undefined(ExifTagExifVersion, "0100"), "1.0"},
        {Undefined(ExifTagComponents, std::string("\1\2\3\0", 4)), "YCbCr"},
        {Undefined(ExifTagComponents, std::string("\1\2\7\0", 4)), "(01,02,07,00)"},
        {Undefined(ExifTagUserComment, std::string(8, '\0')), ""},
        {Undefined(ExifTagUserComment, std::string("ASCII\0\0\0Harbour", 15)), "Harbour"},
        {Undefined(ExifTagUserComment, std::string("JIS\0\0\0\0\0\x93\xfa\x96\x7b", 12)), "日本"},
        {Undefined(ExifTagUserComment, std::string("UNKNOWN\0abc", 11)), ""},
        {Undefined(ExifTagFileSource, "\3"), T(35257)},
        {Rational(ExifTagGpsAltitude, 1235, 10), "123.5 m"},
        {Rational(ExifTagFocalLength, 35, 1), "35 mm"},
        {Rational(282, 0, 0), T(35407)},
        {SRational(37380, -1, 3), "-1/3"},
        {SRational(37380, -2, 4), "-0.5"},
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(ExifTagGpsLatitude, ExifRational);
             e->SetRationals(51, 1, 30, 1, 0, 1, 0);
             return e;
         }(),
         "51, 30' 0\""},
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(ExifTagGpsLatitude, ExifRational);
             e->SetRationals(51, 1, 3050, 100, 0, 1, 'n');
             return e;
         }(),
         "51, 30' 30\"N"},
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(ExifTagGpsTimeStamp, ExifRational);
             e->SetRationals(14, 1, 5, 1, 30, 1, 0);
             return e;
         }(),
         "14: 5:30"},
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(ExifTagPixelXDimension, ExifShort);
             e->SetFromTextList({"1", "2", "3"});
             return e;
         }(),
         "(1,2,3) pixels"},
        {[]
         {
             auto e = std::make_shared<ExifMetadataItem>(ExifTagSubjectArea, ExifShort);
             e->SetFromTextList({"10", "20", "5"});
             return e;
         }(),
         T(35242) + " x= 10, y= 20, d= 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display(*c.e), c.text) << "tag " << c.e->tag;
    // Every write stays within the capacity: a value that does not fit fails.
    auto three = std::make_shared<ExifMetadataItem>(7, ExifShort);
    three->SetFromTextList({"100", "200", "300"});
    WCHAR small[13], exact[14];
    EXPECT_FALSE(three->GetDisplayText(small, 13, nullptr));
    ASSERT_TRUE(three->GetDisplayText(exact, 14, nullptr));
    EXPECT_EQ(N(CWideString(exact)), "(100,200,300)");
}

} // namespace exif_entries_test
