// Files exiftool writes, read back through the standard plug-in into the
// host's tables: numbers, dates and GPS against exiftool -n -j in both byte
// orders, comments, and IPTC text with and without the UTF-8 mark.
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "MetadataFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace exiftool_files_test {

namespace
{
std::string Display(const ExifMetadataItem* e, bool littleEndian = true)
{
    if (!e)
        return "<missing>";
    WCHAR text[256];
    e->GetDisplayText(text, 256, nullptr, littleEndian);
    return N(CWideString(text));
}

double Coordinate(const ExifMetadataItem* e)
{
    const uint8_t* p = e->GetValuePtr();
    auto part = [p](int i)
    {
        const auto word = [p](int at)
        {
            return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
                   uint32_t(p[at + 3]) << 24;
        };
        return double(word(8 * i)) / double(word(8 * i + 4));
    };
    return part(0) + part(1) / 60 + part(2) / 3600;
}

class ExiftoolFiles : public ::testing::Test
{
protected:
    std::string Make(const std::string& name, const std::string& arguments)
    {
        const std::string file = folder.Path(name);
        EXPECT_EQ(Shell("/usr/bin/convert -size 16x16 xc:gray " + Quote(file)), 0);
        EXPECT_EQ(Shell("exiftool -q -overwrite_original " + arguments + " " + Quote(file)), 0) << arguments;
        return file;
    }
    MetadataTexts texts;
    ScratchFolder folder;
};
} // namespace

TEST_F(ExiftoolFiles, giveTheNumbersDatesAndPlacesExiftoolReadsInEitherByteOrder)
{
    for (const char* order : {"II", "MM"})
    {
        const std::string file =
            Make(std::string("camera-") + order + ".jpg",
                 std::string("-ExifByteOrder=") + order +
                     " -Make='Vor Optics' -Model='Field 7' -Orientation#=6 -ExposureTime=0.004 -FNumber=5.6"
                     " -ISO=400 -FocalLength=35 -XResolution=300 -DateTimeOriginal='2019:12:31 23:59:58'"
                     " -ExposureCompensation=-0.67 -GPSLatitude=51.5125 -GPSLatitudeRef=S -GPSLongitude=7.25"
                     " -GPSLongitudeRef=E -GPSAltitude=123.5 -GPSAltitudeRef=0 -ShutterSpeedValue=0.008");
        const auto peer = ExiftoolValues("", file);
        auto image = OpenImage(file);
        ASSERT_NE(image, nullptr) << order;
        ExifMetadata* table = image->GetExifMetadata(0);
        ASSERT_NE(table, nullptr) << order;
        struct Number
        {
            uint16_t tag;
            const char* name;
        } numbers[] = {{ExifTagOrientation, "Orientation"}, {ExifTagExposureTime, "ExposureTime"},
                       {ExifTagFNumber, "FNumber"},         {ExifTagIsoSpeed, "ISO"},
                       {ExifTagFocalLength, "FocalLength"}, {282, "XResolution"},
                       {37380, "ExposureCompensation"},     {ExifTagGpsAltitude, "GPSAltitude"}};
        for (const Number& n : numbers)
        {
            const ExifMetadataItem* e = table->Find(n.tag);
            ASSERT_NE(e, nullptr) << order << " " << n.name;
            double ours = 0;
            ASSERT_TRUE(e->GetDouble(&ours)) << n.name;
            EXPECT_NEAR(ours, std::stod(peer.at(n.name)), 1e-6 * std::max(1.0, std::fabs(ours)))
                << order << " " << n.name;
        }
        std::string text;
        ASSERT_TRUE(table->Find(ExifTagMake)->GetText(text));
        EXPECT_EQ(text, peer.at("Make"));
        SYSTEMTIME taken{};
        ASSERT_TRUE(table->Find(ExifTagDateTimeOriginal)->GetDateTime(&taken));
        char date[64];
        std::snprintf(date, sizeof date, "%04d:%02d:%02d %02d:%02d:%02d", int(taken.wYear), int(taken.wMonth),
                      int(taken.wDay), int(taken.wHour), int(taken.wMinute), int(taken.wSecond));
        EXPECT_EQ(date, peer.at("DateTimeOriginal")) << order;
        const double latitude = Coordinate(table->Find(ExifTagGpsLatitude));
        std::string reference;
        table->Find(ExifTagGpsLatitudeRef)->GetText(reference);
        EXPECT_NEAR(reference == "S" ? -latitude : latitude, std::stod(peer.at("GPSLatitude")), 1e-6)
            << order;
        EXPECT_NEAR(Coordinate(table->Find(ExifTagGpsLongitude)), std::stod(peer.at("GPSLongitude")), 1e-6);
        // The texts the user reads.
        EXPECT_EQ(Display(table->Find(ExifTagExposureTime)), "1/250 s") << order;
        EXPECT_EQ(Display(table->Find(ExifTagFNumber)), "f/5.6") << order;
        EXPECT_EQ(Display(table->Find(ExifTagOrientation)), MetadataTexts::Text(35209)) << order;
        EXPECT_EQ(Display(table->Find(ExifTagGpsLatitude)), "51, 30' 45\"") << order;
        EXPECT_EQ(Display(table->Find(ExifTagGpsAltitudeRef)), MetadataTexts::Text(35244)) << order;
        EXPECT_EQ(Display(table->Find(ExifTagShutterSpeed)), "1/125 s") << order << ": 2 to the APEX value";
    }
}

TEST_F(ExiftoolFiles, showAUnicodeCommentInTheFilesByteOrder)
{
    for (const char* order : {"II", "MM"})
    {
        const std::string file =
            Make(std::string("comment-") + order + ".jpg",
                 std::string("-ExifByteOrder=") + order + " -UserComment='Grüße aus München'");
        auto image = OpenImage(file);
        ASSERT_NE(image, nullptr);
        ExifMetadata* table = image->GetExifMetadata(0);
        ASSERT_NE(table, nullptr);
        const ExifMetadataItem* comment = table->Find(ExifTagUserComment);
        ASSERT_NE(comment, nullptr) << order;
        ASSERT_GE(comment->count, 8u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(comment->GetValuePtr()), 7), "UNICODE") << order;
        EXPECT_EQ(Display(comment, image->IsLittleEndian()), "Grüße aus München") << order;
    }
}

TEST_F(ExiftoolFiles, readIptcTextWithAndWithoutTheUtf8Mark)
{
    struct Case
    {
        const char* name;
        const char* arguments;
        bool marked;
    } cases[] = {
        {"default.jpg", "-IPTC:City=München -IPTC:Keywords=Möwe -IPTC:Keywords=Hafen", false},
        {"utf8.jpg",
         "-charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8 -IPTC:City=München -IPTC:Keywords=Möwe "
         "-IPTC:Keywords=Hafen",
         true},
    };
    for (const Case& c : cases)
    {
        const std::string file = Make(c.name, c.arguments);
        // exiftool writes Windows-1252 without the mark, UTF-8 with it.
        const std::vector<uint8_t> bytes = ReadAll(file);
        const std::string raw(bytes.begin(), bytes.end());
        EXPECT_EQ(raw.find(c.marked ? "M\xc3\xbcnchen" : "M\xfcnchen") != std::string::npos, true) << c.name;
        auto image = OpenImage(file);
        ASSERT_NE(image, nullptr);
        IptcMetadata* table = image->GetIptcMetadata(0);
        ASSERT_NE(table, nullptr) << c.name;
        EXPECT_EQ(table->Find(IptcCodedCharacterSet) != nullptr, c.marked) << c.name;
        WCHAR text[128];
        ASSERT_TRUE(table->Find(IptcCity) && table->Find(IptcCity)->GetText(text, 128));
        EXPECT_EQ(N(CWideString(text)), "München") << c.name;
        ASSERT_TRUE(table->Find(IptcKeywords) && table->Find(IptcKeywords)->GetText(text, 128));
        EXPECT_EQ(N(CWideString(text)), "Möwe,Hafen") << c.name;
    }
}

TEST_F(ExiftoolFiles, readTheIptcTimeWithItsZone)
{
    const std::string file =
        Make("time.jpg", "-IPTC:DateCreated=2009:07:14 -IPTC:TimeCreated=10:15:00-03:30");
    auto image = OpenImage(file);
    ASSERT_NE(image, nullptr);
    IptcMetadata* table = image->GetIptcMetadata(0);
    ASSERT_NE(table, nullptr);
    SYSTEMTIME date{}, time{};
    int zone = 0;
    ASSERT_TRUE(table->Find(IptcDateCreated)->GetDate(&date));
    ASSERT_TRUE(table->Find(IptcTimeCreated)->GetTime(&time, &zone));
    EXPECT_EQ(date.wYear, 2009);
    EXPECT_EQ(date.wMonth, 7);
    EXPECT_EQ(date.wDay, 14);
    EXPECT_EQ(time.wHour, 10);
    EXPECT_EQ(time.wMinute, 15);
    EXPECT_EQ(zone, -210);
}

} // namespace exiftool_files_test
