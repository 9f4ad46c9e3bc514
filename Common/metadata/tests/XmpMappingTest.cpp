// The XMP mapping: which property each datum becomes and in which form,
// what wins between sources, the own kind read back, XMP dates, the
// companion file's life, and what exiftool and exiv2 read in our companions.
#include "Common/metadata/XmpMapping.h"
#include "Common/metadata/XmpDocument.h"
#include "Common/metadata/XmpValueForms.h"
#include "XmpTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace xmp_mapping_test {

namespace
{
constexpr uint32_t kCaption = 120u << 16 | 2u;
constexpr uint32_t kByLine = 80u << 16 | 2u;
constexpr uint32_t kKeywords = 25u << 16 | 2u;
constexpr uint32_t kDateCreated = 55u << 16 | 2u;
constexpr uint32_t kTimeCreated = 60u << 16 | 2u;
constexpr uint32_t kCity = 90u << 16 | 2u;
constexpr uint32_t kCharacterSet = 90u << 16 | 1u;
constexpr uint16_t kExposureBias = 0x9204;

// The document the list makes over an existing text (or none).
std::unique_ptr<XmpDocument> Written(MD_MetadataList* list, const char* existing = nullptr)
{
    std::string text;
    auto doc = std::make_unique<XmpDocument>();
    if (WriteMetadataToXmp(list, existing, text))
    {
        EXPECT_TRUE(doc->Parse(text.c_str(), text.size())) << text;
    }
    return doc;
}

enum class Read
{
    Text,
    Alternative,
    Array,
    Absent,
};

struct Check
{
    const char* ns;
    const char* path;
    Read read;
    std::string expected; // arrays: items joined by "|"
};

std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "|" : "") + items[i];
    return out;
}

void Expect(const XmpDocument& doc, const Check& c, const std::string& label)
{
    std::string text;
    switch (c.read)
    {
    case Read::Text:
        EXPECT_TRUE(doc.GetText(c.ns, c.path, text)) << label << " " << c.path;
        EXPECT_EQ(text, c.expected) << label << " " << c.path;
        break;
    case Read::Alternative:
        EXPECT_TRUE(doc.GetLocalized(c.ns, c.path, text)) << label << " " << c.path;
        EXPECT_EQ(text, c.expected) << label << " " << c.path;
        break;
    case Read::Array:
        EXPECT_EQ(Join(doc.GetArray(c.ns, c.path)), c.expected) << label << " " << c.path;
        break;
    case Read::Absent:
        EXPECT_FALSE(doc.Has(c.ns, c.path)) << label << " " << c.path;
        break;
    }
}

const char kExistingSubjects[] = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF
 xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""
 xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmp="http://ns.adobe.com/xap/1.0/"
 xmp:CreatorTool="Other program"><dc:subject><rdf:Bag><rdf:li>one</rdf:li><rdf:li>two</rdf:li>
 <rdf:li>three</rdf:li><rdf:li>four</rdf:li><rdf:li>five</rdf:li></rdf:Bag></dc:subject>
 <dc:format>image/jpeg</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>)";
} // namespace

TEST(AnXmpDate, readsItsDateTimeFractionAndZone)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<int> fields; // year, month, day, hour, minute, second, ms
        int bias;
    } cases[] = {
        {"2008-01-02T10:20:30.5+01:00", true, {2008, 1, 2, 10, 20, 30, 500}, -60},
        {"2008-01-02", true, {2008, 1, 2, 0, 0, 0, 0}, 0},
        {"2008-01", false, {2008, 1, 0, 0, 0, 0, 0}, 0},
        {"2008-01-02T10", true, {2008, 1, 2, 10, 0, 0, 0}, 0},
        {"2008-01-02T10:20Z", true, {2008, 1, 2, 10, 20, 0, 0}, 0},
        {"2008-01-02T10:20-05:30", true, {2008, 1, 2, 10, 20, 0, 0}, 330},
        {"2008-01-02T10:20:30.05", true, {2008, 1, 2, 10, 20, 30, 50}, 0},
        {"2008-01-02T10:20:30.1234Z", true, {2008, 1, 2, 10, 20, 30, 0}, 0},
        {"2008-01-02t10:20:30+02", true, {2008, 1, 2, 10, 20, 30, 0}, -120},
        {"2008-01-02T10:2x", true, {2008, 1, 2, 10, 0, 0, 0}, 0},
        {"2008-01-02T10:20:30.5x", true, {2008, 1, 2, 10, 20, 30, 0}, 0},
        {"x2008-01-02", false, {0, 0, 0, 0, 0, 0, 0}, 0},
        {"2008-01-02T10:20:30+", true, {2008, 1, 2, 10, 20, 30, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SYSTEMTIME t{};
        int bias = 99;
        EXPECT_EQ(ParseXmpDate(c.text, &t, &bias), c.ok) << c.text;
        EXPECT_EQ(
            std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds}),
            c.fields)
            << c.text;
        EXPECT_EQ(bias, c.bias) << c.text;
    }
}

TEST(AnExifItem, becomesTheFormsOfItsTags)
{
    MachineZone utc("UTC");
    struct Case
    {
        const char* name;
        std::vector<std::unique_ptr<ExifMetadataItem>> entries;
        std::vector<Check> checks;
    };
    std::vector<Case> cases;
    cases.push_back({"value form",
                     Entries(Rationals(ExifTagExposureTime, {{1, 60}}),
                             Rationals(kExposureBias, {{uint32_t(-1), 3}}, ExifSRational),
                             Shorts(ExifTagOrientation, {1}), Ascii(ExifTagFNumber, "5.6")),
                     {{kNsExif, "exif:ExposureTime", Read::Text, "1/60"},
                      {kNsExif, "exif:ExposureBiasValue", Read::Text, "-1/3"},
                      {kNsTiff, "tiff:Orientation", Read::Text, "1"},
                      {kNsExif, "exif:FNumber", Read::Absent, ""}}});
    cases.push_back({"bag and text forms",
                     Entries(Shorts(ExifTagIsoSpeed, {100, 200}), Ascii(ExifTagMake, "Canon"),
                             Ascii(ExifTagImageDescription, "Harbour"),
                             Bytes(ExifTagExifVersion, ExifUndefined, {'0', '2', '2', '1'})),
                     {{kNsExif, "exif:ISOSpeedRatings", Read::Array, "100|200"},
                      {kNsTiff, "tiff:Make", Read::Text, "Canon"},
                      {kNsDc, "dc:description", Read::Alternative, "Harbour"},
                      {kNsExif, "exif:ExifVersion", Read::Absent, ""}}});
    cases.push_back({"flash 0x19",
                     Entries(Shorts(ExifTagFlash, {0x19})),
                     {{kNsExif, "exif:Flash/exif:Fired", Read::Text, "True"},
                      {kNsExif, "exif:Flash/exif:Return", Read::Text, "0"},
                      {kNsExif, "exif:Flash/exif:Mode", Read::Text, "3"},
                      {kNsExif, "exif:Flash/exif:Function", Read::Text, "False"},
                      {kNsExif, "exif:Flash/exif:RedEyeMode", Read::Text, "False"}}});
    cases.push_back({"flash 0x0F",
                     Entries(Shorts(ExifTagFlash, {0x0F})),
                     {{kNsExif, "exif:Flash/exif:Fired", Read::Text, "True"},
                      {kNsExif, "exif:Flash/exif:Return", Read::Text, "3"},
                      {kNsExif, "exif:Flash/exif:Mode", Read::Text, "1"}}});
    cases.push_back({"whole coordinate and its reference",
                     Entries(Ascii(ExifTagGpsLatitudeRef, "N"),
                             Rationals(ExifTagGpsLatitude, {{40, 1}, {26, 1}, {46, 1}})),
                     {{kNsExif, "exif:GPSLatitude", Read::Text, "40,26,46N"},
                      {kNsExif, "exif:GPSLatitudeRef", Read::Absent, ""}}});
    cases.push_back({"minutes with a fraction, a reference in lower case",
                     Entries(Rationals(ExifTagGpsLongitude, {{40, 1}, {2634, 100}, {0, 1}}),
                             Ascii(ExifTagGpsLongitudeRef, "w")),
                     {{kNsExif, "exif:GPSLongitude", Read::Text, "40,26.340000000000W"}}});
    cases.push_back({"a fraction of a degree goes into the minutes",
                     Entries(Rationals(ExifTagGpsLatitude, {{4050, 100}, {0, 1}, {30, 1}})),
                     {{kNsExif, "exif:GPSLatitude", Read::Text, "40,30.500000000000"}}});
    cases.push_back(
        {"a zero denominator writes nothing",
         Entries(Rationals(ExifTagGpsLatitude, {{40, 1}, {26, 1}, {46, 0}}), Ascii(ExifTagMake, "X")),
         {{kNsExif, "exif:GPSLatitude", Read::Absent, ""}}});
    cases.push_back(
        {"a reference of three bytes gives no letter",
         Entries(Ascii(ExifTagGpsLatitudeRef, "NN"), Rationals(ExifTagGpsLatitude, {{1, 1}, {2, 1}, {3, 1}})),
         {{kNsExif, "exif:GPSLatitude", Read::Text, "1,2,3"}}});
    cases.push_back({"GPS version",
                     Entries(Bytes(0xB000, ExifByte, {2, 2, 0, 0})),
                     {{kNsExif, "exif:GPSVersionID", Read::Text, "2.2.0.0"}}});
    cases.push_back({"a blank date writes nothing",
                     Entries(Ascii(ExifTagDateTimeOriginal, "    :  :     :  :  "), Ascii(ExifTagMake, "X")),
                     {{kNsExif, "exif:DateTimeOriginal", Read::Absent, ""}}});
    cases.push_back({"the later of two entries wins",
                     Entries(Ascii(ExifTagModel, "first"), Ascii(ExifTagModel, "second")),
                     {{kNsTiff, "tiff:Model", Read::Text, "second"}}});
    for (Case& c : cases)
    {
        ListBuilder list;
        list.Exif(std::move(c.entries));
        const auto doc = Written(list.Get());
        for (const Check& check : c.checks)
            Expect(*doc, check, c.name);
    }
}

TEST(AnExifDate, carriesTheZoneInForceAtItsDateAndGpsTimesAreUtc)
{
    struct Case
    {
        const char* zone;
        const char* original;
        const char* gpsDate; // null: none
        std::string dateText;
        std::string gpsText;
    } cases[] = {
        {"UTC", "2008:01:02 10:20:30", "2008:01:02", "2008-01-02T10:20:30.50Z", "2008-01-02T09:05:03Z"},
        {"Europe/Berlin", "2008:01:02 10:20:30", "2008:01:02", "2008-01-02T10:20:30.50+01:00",
         "2008-01-02T09:05:03Z"},
        {"Europe/Berlin", "2008:07:02 10:20:30", nullptr, "2008-07-02T10:20:30.50+02:00",
         "2008-07-02T09:05:03Z"},
        {"America/New_York", "2008:07:02 10:20:30", "2008:07:01", "2008-07-02T10:20:30.50-04:00",
         "2008-07-01T09:05:03Z"},
        {"Asia/Kolkata", "2008:01:02 10:20:30", "2008:01:02", "2008-01-02T10:20:30.50+05:30",
         "2008-01-02T09:05:03Z"},
    };
    for (const Case& c : cases)
    {
        MachineZone zone(c.zone);
        ListBuilder list;
        auto entries =
            Entries(Ascii(ExifTagDateTimeOriginal, c.original), Ascii(ExifTagSubSecTimeOriginal, "50"),
                    Rationals(ExifTagGpsTimeStamp, {{9, 1}, {5, 1}, {3, 1}}));
        if (c.gpsDate)
            entries.push_back(Ascii(ExifTagGpsDateStamp, c.gpsDate));
        list.Exif(std::move(entries));
        const auto doc = Written(list.Get());
        Expect(*doc, {kNsExif, "exif:DateTimeOriginal", Read::Text, c.dateText}, c.zone);
        Expect(*doc, {kNsExif, "exif:GPSTimeStamp", Read::Text, c.gpsText}, c.zone);
    }
    MachineZone utc("UTC");
    ListBuilder undated;
    undated.Exif(Entries(Rationals(ExifTagGpsTimeStamp, {{9, 1}, {5, 1}, {3, 1}}), Ascii(ExifTagMake, "X")));
    Expect(*Written(undated.Get()), {kNsExif, "exif:GPSTimeStamp", Read::Absent, ""}, "no date entry");
}

TEST(AnIptcDateCreated, isWrittenInUtcAndNeedsItsDate)
{
    MachineZone berlin("Europe/Berlin");
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, std::vector<std::string>>> entries;
        Check check;
    } cases[] = {
        {"date and time +0100",
         {{kDateCreated, {"20080102"}}, {kTimeCreated, {"103000+0100"}}},
         {kNsPhotoshop, "photoshop:DateCreated", Read::Text, "2008-01-02T09:30:00Z"}},
        {"time -0330 moves across midnight",
         {{kDateCreated, {"20080102"}}, {kTimeCreated, {"223000-0330"}}},
         {kNsPhotoshop, "photoshop:DateCreated", Read::Text, "2008-01-03T02:00:00Z"}},
        {"date alone",
         {{kDateCreated, {"20080102"}}},
         {kNsPhotoshop, "photoshop:DateCreated", Read::Text, "2008-01-02T00:00:00Z"}},
        {"time alone",
         {{kTimeCreated, {"103000+0100"}}, {kCity, {"Kiel"}}},
         {kNsPhotoshop, "photoshop:DateCreated", Read::Absent, ""}},
    };
    for (const Case& c : cases)
    {
        ListBuilder list;
        list.Iptc(c.entries);
        Expect(*Written(list.Get()), c.check, c.name);
    }
}

TEST(TheXmpWriters, giveWayAsTheSourcesRankAndKeepWhatTheyDoNotTouch)
{
    MachineZone utc("UTC");
    {
        ListBuilder list;
        list.Iptc({{kCaption, {"Sunset"}}}).Exif(Entries(Ascii(ExifTagImageDescription, "DSC")));
        const auto doc = Written(list.Get());
        Expect(*doc, {kNsDc, "dc:description", Read::Alternative, "Sunset"}, "IPTC caption");
    }
    {
        ListBuilder list;
        list.Iptc({{kByLine, {"Ann", "Bob"}}}).Exif(Entries(Ascii(ExifTagArtist, "Cid")));
        const auto doc = Written(list.Get());
        Expect(*doc, {kNsDc, "dc:creator", Read::Array, "Ann|Bob"}, "a by-line holds the artist back");
        ListBuilder artist;
        artist.Exif(Entries(Ascii(ExifTagArtist, "Cid"), Ascii(ExifTagCopyright, "(c) Cid")));
        const auto alone = Written(artist.Get());
        Expect(*alone, {kNsDc, "dc:creator", Read::Array, "Cid"}, "the artist alone");
        Expect(*alone, {kNsDc, "dc:rights", Read::Alternative, "(c) Cid"}, "the copyright alone");
    }
    {
        ListBuilder list;
        list.Iptc({{kKeywords, {"harbour", "boats", "evening"}}})
            .Exif(Entries(Ascii(ExifTagSoftware, "Lumio")));
        const auto doc = Written(list.Get(), kExistingSubjects);
        Expect(*doc, {kNsDc, "dc:subject", Read::Array, "harbour|boats|evening"},
               "keywords replace the array");
        Expect(*doc, {kNsXap, "xmp:CreatorTool", Read::Text, "Other program"},
               "the existing creator tool stays");
        Expect(*doc, {kNsDc, "dc:format", Read::Text, "image/jpeg"}, "untouched properties stay");
    }
    {
        ListBuilder list;
        list.Iptc({{kCharacterSet, {"\x1b%G"}}, {kCity, {"M\xc3\xbcnchen"}}});
        Expect(*Written(list.Get()), {kNsPhotoshop, "photoshop:City", Read::Text, "M\xc3\xbcnchen"},
               "UTF-8 city");
    }
    {
        ListBuilder list;
        list.Iptc({{kCity,
                    {"M\xfc"
                     "nchen"}}});
        Expect(*Written(list.Get()), {kNsPhotoshop, "photoshop:City", Read::Text, "M\xc3\xbcnchen"},
               "an unmarked Latin text");
    }
    {
        ListBuilder list;
        list.Exif(Entries(Shorts(ExifTagFlash, {1})));
        std::string text;
        EXPECT_TRUE(WriteMetadataToXmp(list.Get(), nullptr, text)) << "a flash entry alone is written";
        ListBuilder nothing;
        EXPECT_FALSE(WriteMetadataToXmp(nothing.Get(), kExistingSubjects, text));
    }
    {
        ListBuilder list;
        list.Exif(Entries(Ascii(ExifTagMake, "Canon")));
        const auto doc = Written(list.Get(), "not a document");
        Expect(*doc, {kNsTiff, "tiff:Make", Read::Text, "Canon"}, "an existing text that does not parse");
    }
}

// The readers give back what the writers wrote, in the entries' own forms:
// IPTC texts, bags and the date created in local time with its zone; EXIF
// values as the entries' texts, dates, the flash's number and bags.
TEST(TheXmpReaders, giveBackWhatTheWritersWroteInTheEntriesForms)
{
    MachineZone berlin("Europe/Berlin");
    ListBuilder list;
    list.Iptc({{kCaption, {"Sunset"}},
               {kKeywords, {"harbour", "boats"}},
               {kCity, {"Kiel"}},
               {kDateCreated, {"20080702"}},
               {kTimeCreated, {"103000+0200"}}})
        .Exif(Entries(Rationals(ExifTagExposureTime, {{1, 60}}), Shorts(ExifTagIsoSpeed, {100, 200}),
                      Shorts(ExifTagFlash, {0x19}), Ascii(ExifTagModel, "EOS 30D"),
                      Ascii(ExifTagDateTimeOriginal, "2010:08:01 09:30:00"), Ascii(ExifTagArtist, "Ann")));
    const auto doc = Written(list.Get());
    std::map<uint32_t, std::string> iptc;
    for (const XmpIptcDataSet& d : ReadIptcFromXmp(*doc))
        iptc[d.key] = Join(d.values);
    EXPECT_EQ(iptc, (std::map<uint32_t, std::string>{{kCaption, "Sunset"},
                                                     {kKeywords, "harbour|boats"},
                                                     {kByLine, "Ann"},
                                                     {kCity, "Kiel"},
                                                     {kDateCreated, "20080702"},
                                                     {kTimeCreated, "103000+0200"}}));
    std::map<uint16_t, std::string> exif;
    for (const XmpExifValue& v : ReadExifFromXmp(*doc))
        exif[v.tag] = (v.list ? "bag " : "") + Join(v.texts) + " type " + std::to_string(v.type);
    EXPECT_EQ(exif[ExifTagExposureTime], "1/60 type 0");
    EXPECT_EQ(exif[ExifTagIsoSpeed], "bag 100|200 type 0");
    EXPECT_EQ(exif[ExifTagFlash], "25 type 3");
    EXPECT_EQ(exif[ExifTagModel], "EOS 30D type 2");
    EXPECT_EQ(exif[ExifTagDateTimeOriginal], "2010:08:01 09:30:00 type 2");
    EXPECT_EQ(exif[ExifTagArtist], "Ann type 2");
    EXPECT_EQ(exif[ExifTagImageDescription], "Sunset type 2") << "the caption shares its property";
    // Each value turns back into the entry it came from.
    ExifMetadataItem exposure(ExifTagExposureTime, ExifRational);
    ASSERT_TRUE(exposure.SetFromText("1/60"));
    uint32_t parts[2] = {};
    std::memcpy(parts, exposure.GetValuePtr(), sizeof parts);
    EXPECT_EQ(parts[0], 1u);
    EXPECT_EQ(parts[1], 60u);

    // A date another program wrote with its own zone, read in the machine's.
    XmpDocument other;
    other.SetText(kNsPhotoshop, "photoshop:DateCreated", "2008-01-02T22:30:00-05:00");
    iptc.clear();
    for (const XmpIptcDataSet& d : ReadIptcFromXmp(other))
        iptc[d.key] = Join(d.values);
    EXPECT_EQ(iptc[kDateCreated], "20080103");
    EXPECT_EQ(iptc[kTimeCreated], "043000+0100");
}

// A raw picture's companion keeps its EXIF edits: an edited artist, software
// or description is written over what the document holds, unless the IPTC
// value of the same property was edited too; a picture's companion beside
// its own EXIF keeps the document's.
TEST(TheRawCompanionRule, writesAnEditedExifValueOverTheDocumentsUnlessItsIptcNeighbourWasEdited)
{
    MachineZone utc("UTC");
    const std::string existing = [] {
        XmpDocument held;
        held.SetArray(kNsDc, "dc:creator", {"Ann"}, XmpDocument::ArrayForm::Seq);
        held.SetText(kNsXap, "xmp:CreatorTool", "Camera 1.0");
        return held.Serialize();
    }();
    struct Case
    {
        const char* name;
        std::vector<std::string> byLine; // empty: no IPTC
        const char* artist;
        SharedXmpRule rule;
        std::string creator, tool;
    } cases[] = {
        {"artist edited", {"Ann"}, "Bo", SharedXmpRule::EditedExifWritten, "Bo", "Lumio"},
        {"artist edited, no IPTC", {}, "Bo", SharedXmpRule::EditedExifWritten, "Bo", "Lumio"},
        {"by-line edited", {"Cy"}, "Ann", SharedXmpRule::EditedExifWritten, "Cy", "Lumio"},
        {"both edited", {"Cy"}, "Bo", SharedXmpRule::EditedExifWritten, "Cy", "Lumio"},
        {"nothing edited", {"Ann"}, "Ann", SharedXmpRule::EditedExifWritten, "Ann", "Lumio"},
        {"beside a picture's own EXIF", {"Ann"}, "Bo", SharedXmpRule::DocumentFirst, "Ann", "Camera 1.0"},
    };
    for (const Case& c : cases)
    {
        ListBuilder list;
        if (!c.byLine.empty())
            list.Iptc({{kByLine, c.byLine}});
        list.Exif(Entries(Ascii(ExifTagArtist, c.artist), Ascii(ExifTagSoftware, "Lumio")));
        std::string text;
        ASSERT_TRUE(WriteMetadataToXmp(list.Get(), existing.c_str(), text, c.rule)) << c.name;
        XmpDocument doc;
        ASSERT_TRUE(doc.Parse(text.c_str(), text.size())) << c.name;
        Expect(doc, {kNsDc, "dc:creator", Read::Array, c.creator}, c.name);
        Expect(doc, {kNsXap, "xmp:CreatorTool", Read::Text, c.tool}, c.name);
    }
}

TEST(TheOwnKind, isReadBackFromItsProperties)
{
    const auto document = [](const std::string& properties)
    {
        return R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
               R"(<rdf:Description rdf:about="" xmlns:lumio="http://ns.vorsystems.com/lumio/1.0/")"
               R"( xmlns:xmp="http://ns.adobe.com/xap/1.0/">)" +
               properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    };
    const auto alt = [](const char* name, const char* text)
    {
        return std::string("<lumio:") + name + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + text +
               "</rdf:li></rdf:Alt></lumio:" + name + ">";
    };
    struct Case
    {
        const char* name;
        std::string properties;
        std::map<uint32_t, std::string> expected; // entries joined by "|"; missing: no entry
    } cases[] = {
        {"an empty dpp keeps rpp unread", alt("dpp", "") + alt("rpp", "old"), {}},
        {"rpp when dpp is missing", alt("rpp", "old"), {{VorDevelopSettings, "old"}}},
        {"rating 0 is not taken", "<lumio:rating>0</lumio:rating>", {}},
        {"rating 00 is", "<lumio:rating>00</lumio:rating>", {{VorRating, "00"}}},
        {"another program's rating without an own one", "<xmp:Rating>4</xmp:Rating>", {{VorRating, "4"}}},
        {"another program's real-number rating", "<xmp:Rating>3.0</xmp:Rating>", {{VorRating, "3"}}},
        {"the own rating before another program's",
         "<lumio:rating>5</lumio:rating><xmp:Rating>1</xmp:Rating>",
         {{VorRating, "5"}}},
        {"another program's rating under an own 0", "<lumio:rating>0</lumio:rating><xmp:Rating>2</xmp:Rating>",
         {{VorRating, "2"}}},
        {"unrated", "<xmp:Rating>0</xmp:Rating>", {}},
        {"rejected", "<xmp:Rating>-1</xmp:Rating>", {}},
        {"half a star", "<xmp:Rating>2.5</xmp:Rating>", {}},
        {"out of range", "<xmp:Rating>6</xmp:Rating>", {}},
        {"keywords without empty items",
         "<lumio:keywords><rdf:Bag><rdf:li>a</rdf:li><rdf:li></rdf:li><rdf:li>b</rdf:li></rdf:Bag></"
         "lumio:keywords>",
         {{VorKeywords, "a|b"}}},
        {"texts",
         "<lumio:caption>Evening</lumio:caption><lumio:tagged>True</lumio:tagged>",
         {{VorCaption, "Evening"}, {VorTagged, "True"}}},
    };
    for (const Case& c : cases)
    {
        CMetadataItem* item = nullptr;
        ASSERT_TRUE(ParseXmpPacket(document(c.properties).c_str(), &item)) << c.name;
        std::map<uint32_t, std::string> got;
        if (item)
        {
            VorMetadata table(static_cast<const MD_TextEntry*>(item->Payload()));
            for (int i = 0; i < table.GetCount(); ++i)
                if (table.GetAt(i)->count > 0)
                    got[table.GetAt(i)->key] = Join(table.GetAt(i)->Values());
            item->vtbl->Release(item);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // Into an item that has entries: a taken property replaces its entry,
    // the others stay.
    ListBuilder list;
    list.Own({{VorCaption, {"old caption"}}, {VorNotes, {"kept"}}});
    const VorMetadata before(static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list.Get(), MDKIND_VOR)));
    CMetadataItem* item = new CVorMetadataItem(before.ToItemList());
    ASSERT_TRUE(ParseXmpPacket(
        document("<lumio:caption>new</lumio:caption><lumio:notes></lumio:notes>").c_str(), &item));
    VorMetadata merged(static_cast<const MD_TextEntry*>(item->Payload()));
    ASSERT_NE(merged.Find(VorCaption), nullptr);
    EXPECT_EQ(Join(merged.Find(VorCaption)->Values()), "new");
    ASSERT_NE(merged.Find(VorNotes), nullptr);
    EXPECT_EQ(Join(merged.Find(VorNotes)->Values()), "kept");
    item->vtbl->Release(item);
    // Another program's rating does not replace an own rating the item holds.
    ListBuilder rated;
    rated.Own({{VorRating, {"5"}}});
    const VorMetadata own(static_cast<const MD_TextEntry*>(FindMetadataItemByKey(rated.Get(), MDKIND_VOR)));
    CMetadataItem* ratedItem = new CVorMetadataItem(own.ToItemList());
    ASSERT_TRUE(ParseXmpPacket(document("<xmp:Rating>2</xmp:Rating>").c_str(), &ratedItem));
    VorMetadata kept(static_cast<const MD_TextEntry*>(ratedItem->Payload()));
    ASSERT_NE(kept.Find(VorRating), nullptr);
    EXPECT_EQ(Join(kept.Find(VorRating)->Values()), "5");
    ratedItem->vtbl->Release(ratedItem);

    CMetadataItem* none = nullptr;
    ASSERT_TRUE(ParseXmpPacket(document("<lumio:other>x</lumio:other>").c_str(), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(ParseXmpPacket("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>", &none))
        << "a bare rdf:RDF counts as not parsing";
}

class ACompanion : public ::testing::Test
{
protected:
    ScratchFolder folder;
    std::string image = folder.Path("photo.jpg");
    std::string companion = image + ".xmp";

    bool Update(MD_MetadataList* list) { return UpdateXmpSidecar(W(image).c_str(), list); }
    static bool Exists(const std::string& path)
    {
        struct stat s;
        return ::stat(path.c_str(), &s) == 0;
    }
    static std::string Content(const std::string& path)
    {
        const std::vector<uint8_t> bytes = ReadAll(path);
        return std::string(bytes.begin(), bytes.end());
    }
    static void Put(const std::string& path, const std::string& text)
    {
        WriteAll(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(ACompanion, holdsOnlyWhatTheListGivesWhenNew)
{
    ListBuilder list;
    list.Own({{VorCaption, {"Evening"}}, {VorRating, {"4"}}});
    ASSERT_TRUE(Update(list.Get()));
    const auto peer = ExiftoolArgs(companion);
    EXPECT_EQ(peer.at("XMP-lumio:Caption"), "Evening");
    EXPECT_EQ(peer.at("XMP-lumio:Rating"), "4");
    for (const auto& [key, value] : peer)
        EXPECT_TRUE(key.rfind("XMP-lumio:", 0) == 0 || key.rfind("XMP-x:", 0) == 0 ||
                    key.rfind("System:", 0) == 0 || key.rfind("File:", 0) == 0 ||
                    key.rfind("ExifTool:", 0) == 0)
            << key;
}

TEST_F(ACompanion, isLeftAloneOrRemovedWhenThereIsNothingToWrite)
{
    ListBuilder nothing;
    ASSERT_TRUE(Update(nothing.Get()));
    EXPECT_FALSE(Exists(companion)) << "none is made";

    Put(companion, kExistingSubjects);
    ASSERT_TRUE(Update(nothing.Get()));
    EXPECT_EQ(Content(companion), kExistingSubjects);

    for (mode_t mode : {mode_t(0644), mode_t(0444)})
    {
        Put(companion, "");
        ASSERT_EQ(::chmod(companion.c_str(), mode), 0);
        ASSERT_TRUE(Update(nothing.Get()));
        EXPECT_FALSE(Exists(companion)) << "an empty companion goes, mode " << std::oct << mode;
    }
}

TEST_F(ACompanion, thatIsReadOnlyOrTooLongIsNotWritten)
{
    ListBuilder list;
    list.Own({{VorCaption, {"Evening"}}});
    Put(companion, kExistingSubjects);
    ASSERT_EQ(::chmod(companion.c_str(), 0444), 0);
    EXPECT_FALSE(Update(list.Get()));
    EXPECT_EQ(Content(companion), kExistingSubjects);

    // With ".xmp" the companion's name takes 270 characters.
    const std::string longName = folder.Path(std::string(266 - folder.Path("").size() - 4, 'a') + ".jpg");
    ASSERT_EQ(longName.size(), 266u);
    EXPECT_FALSE(UpdateXmpSidecar(W(longName).c_str(), list.Get()));
}

TEST_F(ACompanion, ofAnotherProgramThatDoesNotParseIsMovedAside)
{
    const std::string foreign = "<not xmp>\n";
    Put(companion, foreign);
    ListBuilder list;
    list.Own({{VorCaption, {"Evening"}}});
    ASSERT_TRUE(Update(list.Get()));
    EXPECT_EQ(Content(folder.Path("photo.jpg_2.xmp")), foreign);
    EXPECT_EQ(ExiftoolArgs(companion).at("XMP-lumio:Caption"), "Evening");
}

TEST_F(ACompanion, keepsOtherPropertiesAndTakesNewOnes)
{
    Put(companion, kExistingSubjects);
    ListBuilder list;
    list.Own({{VorKeywords, {"harbour", "boats"}}});
    ASSERT_TRUE(Update(list.Get()));
    const auto peer = ExiftoolArgs(companion);
    EXPECT_EQ(peer.at("XMP-dc:Subject"), "one|two|three|four|five");
    EXPECT_EQ(peer.at("XMP-lumio:Keywords"), "harbour|boats");
    EXPECT_EQ(peer.at("XMP-xmp:CreatorTool"), "Other program");
}

TEST_F(ACompanion, isReadByExiftoolAndExiv2AsWritten)
{
    struct Zone
    {
        const char* name;
        const char* dateTaken; // exif:DateTimeOriginal as the peers read it
    } zones[] = {{"UTC", "2008:07:02 10:20:30.50Z"}, {"Europe/Berlin", "2008:07:02 10:20:30.50+02:00"}};
    for (const Zone& z : zones)
    {
        MachineZone zone(z.name);
        std::remove(companion.c_str());
        ListBuilder list;
        list.Iptc({{kCharacterSet, {"\x1b%G"}},
                   {kCaption, {"Evening light"}},
                   {kKeywords, {"harbour", "boats"}},
                   {kByLine, {"Ann", "Bob"}},
                   {kCity, {"M\xc3\xbcnchen"}},
                   {kDateCreated, {"20080702"}},
                   {kTimeCreated, {"102030+0200"}}})
            .Own({{VorCaption, {"Own caption"}},
                  {VorRating, {"4"}},
                  {VorKeywords, {"pier", "gull"}},
                  {VorDevelopSettings, {"<settings/>"}}})
            .Exif(Entries(Ascii(ExifTagMake, "Canon"), Rationals(ExifTagExposureTime, {{1, 250}}),
                          Rationals(ExifTagFNumber, {{28, 5}}), Shorts(ExifTagIsoSpeed, {400}),
                          Shorts(ExifTagFlash, {0x19}), Ascii(ExifTagDateTimeOriginal, "2008:07:02 10:20:30"),
                          Ascii(ExifTagSubSecTimeOriginal, "50"), Ascii(ExifTagGpsLatitudeRef, "N"),
                          Rationals(ExifTagGpsLatitude, {{51, 1}, {30, 1}, {45, 1}}),
                          Ascii(ExifTagGpsLongitudeRef, "W"),
                          Rationals(ExifTagGpsLongitude, {{0, 1}, {738, 100}, {0, 1}}),
                          Rationals(ExifTagGpsTimeStamp, {{8, 1}, {20, 1}, {30, 1}}),
                          Ascii(ExifTagGpsDateStamp, "2008:07:02")));
        ASSERT_TRUE(Update(list.Get())) << z.name;
        const auto tool = ExiftoolArgs(companion);
        std::string seen;
        for (const auto& [key, value] : tool)
            seen += key + "=" + value + "\n";
        const std::map<std::string, std::string> expected = {
            {"XMP-dc:Description", "Evening light"},
            {"XMP-dc:Subject", "harbour|boats"},
            {"XMP-dc:Creator", "Ann|Bob"},
            {"XMP-photoshop:City", "M\xc3\xbcnchen"},
            {"XMP-photoshop:DateCreated", "2008:07:02 08:20:30Z"},
            {"XMP-lumio:Caption", "Own caption"},
            {"XMP-lumio:Rating", "4"},
            {"XMP-lumio:Keywords", "pier|gull"},
            {"XMP-lumio:Dpp", "<settings/>"},
            {"XMP-tiff:Make", "Canon"},
            {"XMP-exif:ExposureTime", "0.004"},
            {"XMP-exif:FNumber", "5.6"},
            {"XMP-exif:ISO", "400"},
            {"XMP-exif:FlashFired", "True"},
            {"XMP-exif:FlashReturn", "0"},
            {"XMP-exif:FlashMode", "3"},
            {"XMP-exif:FlashFunction", "False"},
            {"XMP-exif:FlashRedEyeMode", "False"},
            {"Composite:Flash", "25"},
            {"System:FilePermissions", "100644"},
            {"XMP-exif:DateTimeOriginal", z.dateTaken},
            {"XMP-exif:GPSLatitude", "51.5125"},
            {"XMP-exif:GPSLongitude", "-0.123"},
            {"XMP-exif:GPSDateTime", "2008:07:02 08:20:30Z"},
        };
        for (const auto& [key, value] : expected)
        {
            const auto it = tool.find(key);
            ASSERT_NE(it, tool.end()) << z.name << " " << key << " among\n" << seen;
            EXPECT_EQ(it->second, value) << z.name << " " << key;
        }
        const auto exiv2 = Exiv2Xmp(companion);
        const std::map<std::string, std::string> exiv2Expected = {
            {"Xmp.dc.description", "lang=\"x-default\" Evening light"},
            {"Xmp.dc.subject", "harbour, boats"},
            {"Xmp.dc.creator", "Ann, Bob"},
            {"Xmp.photoshop.City", "M\xc3\xbcnchen"},
            {"Xmp.tiff.Make", "Canon"},
            {"Xmp.exif.ExposureTime", "1/250"},
            {"Xmp.exif.FNumber", "28/5"},
            {"Xmp.exif.ISOSpeedRatings", "400"},
            {"Xmp.exif.Flash/exif:Mode", "3"},
            {"Xmp.exif.GPSLatitude", "51,30,45N"},
            {"Xmp.exif.GPSLongitude", "0,7.380000000000W"},
            {"Xmp.exif.GPSTimeStamp", "2008-07-02T08:20:30Z"},
            {"Xmp.lumio.caption", "Own caption"},
        };
        for (const auto& [key, value] : exiv2Expected)
        {
            const auto it = exiv2.find(key);
            ASSERT_NE(it, exiv2.end()) << z.name << " " << key << " among " << exiv2.size() << " keys";
            EXPECT_EQ(it->second, value) << z.name << " " << key;
        }
    }
}

} // namespace xmp_mapping_test
