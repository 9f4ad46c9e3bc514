// A file's metadata collected into its entry and written back: catalog
// values beside exiftool's for camera files and files exiftool writes, the
// sources in their order, IPTC times in the zone of their date, and what
// exiftool reads after our writers, including every way a write may fail.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/tests/MetadataFiles.h"
#include "Common/metadata/tests/XmpTestSupport.h"
#include "Common/metadata/VorMetadata.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kComment = 52;
constexpr int kDateCreatedField = 361;

class FileMetadata : public ::testing::Test
{
protected:
    FileMetadata() : dm(u"", 0)
    {
        CreateDIBFactory();
        LoadStandardPlugIns();
        dm.Initialize();
        handler = dm.GetMetadataHandler();
    }
    int Field(int source, DWORD code) const
    {
        int field = -1;
        EXPECT_TRUE(handler->TagFromSourceCode(source, code, &field)) << source << " " << code;
        return field;
    }
    DirEntryRefCountPtr Collect(const std::string& path)
    {
        DirEntryRefCountPtr e = dm.GetDirEntry(W(path).c_str());
        Image image(W(path).c_str(), u"test");
        EXPECT_TRUE(CEmbeddedMetadataMap::CollectFileMetadata(&image, e, -1, handler,
                                                              CEmbeddedMetadataMap::kClearKeep,
                                                              CEmbeddedMetadataMap::kFromFile, 0, nullptr))
            << path;
        return e;
    }
    static bool Value(const DirEntryRefCountPtr& e, int field, MetadataValue& v)
    {
        return e->GetAsset()->GetMetadataValue(field, v, 3);
    }
    static std::string Text(const DirEntryRefCountPtr& e, int field)
    {
        MetadataValue v;
        CWideString text;
        if (!Value(e, field, v))
            return "<none>";
        if (v.GetString(text))
            return N(text);
        MetadataItemList list;
        if (v.GetList(list))
        {
            std::string joined;
            for (const CMetaLookupItemRec& item : list.items)
                joined += (joined.empty() ? "" : "|") + N(MetadataItemList::TextOf(item));
            return joined;
        }
        return "<not text>";
    }
    static std::string Date(const DirEntryRefCountPtr& e, int field)
    {
        MetadataValue v;
        FILETIME t{};
        SYSTEMTIME st{};
        if (!Value(e, field, v) || !v.GetDateTime(&t) || !FileTimeToSystemTime(&t, &st))
            return "<none>";
        char text[64];
        std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", int(st.wYear), int(st.wMonth),
                      int(st.wDay), int(st.wHour), int(st.wMinute), int(st.wSecond));
        return text;
    }
    MetadataValue Of(int field, const char16_t* text) const
    {
        MetadataValue v;
        EXPECT_TRUE(v.SetString(handler->GetTagField(field), text)) << field;
        return v;
    }
    std::string Photo(const std::string& name, const std::string& exiftoolArguments = "") const
    {
        const std::string file = folder.Path(name);
        EXPECT_EQ(Shell("convert -size 32x24 xc:olive " + Quote(file)), 0);
        if (!exiftoolArguments.empty())
        {
            EXPECT_EQ(Shell("exiftool -q -overwrite_original " + exiftoolArguments + " " + Quote(file)), 0);
        }
        return file;
    }

    MetadataTexts texts;
    ScratchFolder folder;
    CDataManager dm;
    CMetadataHandler* handler = nullptr;
};
} // namespace

TEST_F(FileMetadata, holdsWhatExiftoolReadsFromCameraFiles)
{
    enum class Form
    {
        Number,
        Date,
        Text
    };
    struct Row
    {
        const char* key; // exiftool -n -j
        DWORD code;      // EXIF tag
        Form form;
    } rows[] = {
        {"FNumber", 0x829D, Form::Number},
        {"ExposureTime", 0x829A, Form::Number},
        {"ISO", 0x8827, Form::Number},
        {"FocalLength", 0x920A, Form::Number},
        {"DateTimeOriginal", 0x9003, Form::Date},
        {"Make", 0x010F, Form::Text},
        {"Model", 0x0110, Form::Text},
        {"ExposureCompensation", 0x9204, Form::Number},
        {"GPSAltitude", 0xB006, Form::Number},
    };
    int agreed = 0, files = 0;
    const std::vector<std::string> samples = SplicedSamples(folder);
    // exiftool reads all the files in one run.
    const auto values = ExiftoolValuesEach("-EXIF:all", samples);
    for (const std::string& file : samples)
    {
        const auto read = values.find(file);
        ASSERT_NE(read, values.end()) << "exiftool read " << file;
        const auto& peer = read->second;
        const DirEntryRefCountPtr e = Collect(file);
        ++files;
        for (const Row& r : rows)
        {
            const auto it = peer.find(r.key);
            if (it == peer.end())
                continue;
            const int field = Field(SourceExif, r.code);
            switch (r.form)
            {
            case Form::Number:
            {
                double ours = 0;
                MetadataValue v;
                ASSERT_TRUE(Value(e, field, v) && v.GetNumber(&ours)) << file << " " << r.key;
                const double theirs = std::stod(it->second);
                EXPECT_NEAR(ours, theirs, 1e-4 * std::max(1.0, std::fabs(theirs))) << file << " " << r.key;
                break;
            }
            case Form::Date:
                EXPECT_EQ(Date(e, field), it->second) << file << " " << r.key;
                break;
            case Form::Text:
                // exiftool gives the last of two entries of a tag (one file
                // has an empty Make in a second directory); ours the first.
                if (it->second.empty())
                    continue;
                EXPECT_EQ(Text(e, field), it->second) << file << " " << r.key;
                break;
            }
            ++agreed;
        }
    }
    EXPECT_GT(files, 40);
    EXPECT_GT(agreed, 250) << "values compared with exiftool";
    std::printf("%d values of %d camera files agree with exiftool\n", agreed, files);
}

// One field asked for at a time, as a caption's placeholders ask: the first
// read takes the file's metadata, and every later field of the same file
// comes from that read. Each of them must hold what exiftool reads (the
// first read once kept only its own field, so a caption's second
// placeholder came back empty). Camera JPEGs and raws of several makers;
// each file starts with another field.
TEST_F(FileMetadata, givesEveryFieldAskedForOneAtATimeAsExiftoolReadsIt)
{
    struct Column
    {
        const char* key; // exiftool -n -j
        DWORD code;      // EXIF tag
        bool number;
    } columns[] = {
        {"FNumber", 0x829D, true},       {"ExposureTime", 0x829A, true}, {"ISO", 0x8827, true},
        {"Model", 0x0110, false},        {"FocalLength", 0x920A, true},  {"Make", 0x010F, false},
        {"DateTimeOriginal", 0x9003, false},
    };
    const std::string raws = "/usr/local/share/lumio-testdata/exiftool/Image-ExifTool-12.57/t/images/";
    std::vector<std::string> files = {std::string(kGoexifSamples) + "/has-lens-info.jpg",
                                      std::string(kGoexifSamples) + "/geodegrees_as_string.jpg",
                                      "/usr/share/doc/rawtran/IMG_5952.CR2",
                                      raws + "CanonRaw.crw",
                                      raws + "FujiFilm.raf",
                                      raws + "Minolta.mrw",
                                      raws + "Sigma.x3f",
                                      raws + "SigmaDP2.x3f"};
    for (const std::string& spliced : SplicedSamples(folder))
        files.push_back(spliced);
    // exiftool's EXIF tags (its plain names prefer a maker note's ISO or
    // exposure time); for a raw without EXIF (Canon CRW, Sigma SD10) the
    // values of its own header, which the raw decoder hands over as EXIF.
    std::string exifTags, tags;
    for (const Column& c : columns)
    {
        exifTags += std::string(" -EXIF:") + c.key;
        tags += std::string(" -") + c.key;
    }
    const auto exifValues = ExiftoolValuesEach(exifTags, files);
    const auto values = ExiftoolValuesEach(tags, files);
    const int n = int(std::size(columns));
    std::vector<int> agreedOf(size_t(n), 0), askedOf(size_t(n), 0);
    std::printf("%-44s", "file");
    for (const Column& c : columns)
        std::printf(" %-12.12s", c.key);
    std::printf("\n");
    for (size_t f = 0; f < files.size(); ++f)
    {
        const std::string& file = files[f];
        const auto read = values.find(file);
        ASSERT_NE(read, values.end()) << "exiftool read " << file;
        const auto exif = exifValues.find(file);
        const bool hasExif = exif != exifValues.end() && (exif->second.count("Make") || exif->second.count("Model"));
        const auto& peer = hasExif ? exif->second : read->second;
        const DirEntryRefCountPtr e = dm.GetDirEntry(W(file).c_str());
        ASSERT_FALSE(e.IsNull()) << file;
        std::vector<std::string> cells(size_t(n), "-");
        for (int k = 0; k < n; ++k)
        {
            const int i = (k + int(f)) % n;
            const Column& c = columns[size_t(i)];
            const auto it = peer.find(c.key);
            // A tag exiftool finds empty (a second, empty Make) is not compared.
            if (it == peer.end() || it->second.empty())
                continue;
            ++askedOf[size_t(i)];
            MetadataValue v;
            const bool found = e->GetMetadataValue(Field(SourceExif, c.code), v, AccessDefault, /*followMode=*/1) &&
                               v.IsValid();
            std::string ours = "<none>";
            bool same = false;
            if (found && c.number)
            {
                double number = 0;
                if (v.GetNumber(&number))
                {
                    const double theirs = std::stod(it->second);
                    same = std::fabs(number - theirs) <= 1e-4 * std::max(1.0, std::fabs(theirs));
                    ours = std::to_string(number);
                }
            }
            else if (found)
            {
                FILETIME t{};
                SYSTEMTIME st{};
                CWideString text;
                if (v.GetDateTime(&t) && FileTimeToSystemTime(&t, &st))
                {
                    char date[64];
                    std::snprintf(date, sizeof date, "%04d:%02d:%02d %02d:%02d:%02d", int(st.wYear), int(st.wMonth),
                                  int(st.wDay), int(st.wHour), int(st.wMinute), int(st.wSecond));
                    ours = date;
                }
                else if (v.GetString(text))
                    ours = N(text);
                same = ours == it->second;
            }
            EXPECT_TRUE(same) << file << " " << c.key << ": ours " << ours << ", exiftool " << it->second;
            agreedOf[size_t(i)] += same ? 1 : 0;
            cells[size_t(i)] = same ? "same" : "DIFFERS";
        }
        std::printf("%-44.44s", fs::path(file).filename().string().c_str());
        for (const std::string& cell : cells)
            std::printf(" %-12s", cell.c_str());
        std::printf("\n");
    }
    for (int i = 0; i < n; ++i)
    {
        std::printf("%s: %d of %d agree with exiftool\n", columns[size_t(i)].key, agreedOf[size_t(i)],
                    askedOf[size_t(i)]);
        EXPECT_GT(askedOf[size_t(i)], 5) << columns[size_t(i)].key;
    }
    EXPECT_GT(files.size(), 50u);
}

TEST_F(FileMetadata, takesEverySourceOfOneFileInItsOrder)
{
    const std::string file =
        Photo("all.jpg", "-Make=Nikon -ProcessingSoftware='from EXIF' '-Comment=Harbour at dusk'"
                         " -charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8 -IPTC:City=München"
                         " -IPTC:Keywords=pier -IPTC:Keywords=gull");
    // The own kind, through our writer, into the file's XMP packet.
    const int caption = Field(SourceOwn, VorCaption);
    const MetadataValue own[] = {Of(caption, u"Evening light")};
    const int ids[] = {caption};
    int error = -1;
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteOwnFields(W(file).c_str(), ids, own, 1, handler, false, false,
                                                     &error, false));
    EXPECT_EQ(error, 0);
    const DirEntryRefCountPtr e = Collect(file);
    EXPECT_EQ(Text(e, caption), "Evening light") << "IPTC 2:00 (record version 4) is no caption";
    EXPECT_EQ(Text(e, Field(SourceExif, 0x010F)), "Nikon");
    EXPECT_EQ(Text(e, kComment), "Harbour at dusk") << "a non-empty comment wins over EXIF's";
    EXPECT_EQ(Text(e, Field(SourceIptc, IptcCity)), "München");
    EXPECT_EQ(Text(e, Field(SourceIptc, IptcKeywords)), "pier|gull");

    // One field alone; an own field the file lacks is stored empty (the own
    // pass clears with mode 5).
    const DirEntryRefCountPtr again = dm.GetDirEntry(W(file).c_str());
    Image image(W(file).c_str(), u"test");
    const int notes = Field(SourceOwn, VorNotes);
    MetadataValue before;
    ASSERT_TRUE(before.SetString(handler->GetTagField(notes), u"stale"));
    again->SetMetadataValue(notes, before, 0, 1);
    EXPECT_TRUE(CEmbeddedMetadataMap::ReadOwnMetadata(&image, again, notes, handler,
                                                      CEmbeddedMetadataMap::kClearKeep,
                                                      CEmbeddedMetadataMap::kFromFile, 0, 0, 1, nullptr));
    MetadataValue after;
    EXPECT_TRUE(!Value(again, notes, after) || after.IsEmpty()) << "the stale value is gone";
}

TEST_F(FileMetadata, readsAnIptcTimeInTheZoneInForceOnItsDate)
{
    MachineZone berlin("Europe/Berlin");
    struct Case
    {
        const char* date;
        const char* time;
        std::string local;
    } cases[] = {
        {"2009:01:15", "10:30:00+02:00", "2009:01:15 09:30:00"}, // winter: +01:00 in force
        {"2009:07:15", "10:30:00+02:00", "2009:07:15 10:30:00"}, // summer: +02:00 in force
        {"2009:07:15", "23:30:00-04:00", "2009:07:16 05:30:00"},
        {"2009:01:15", "", "2009:01:15 00:00:00"}, // the date alone: midnight, no zone
    };
    int n = 0;
    for (const Case& c : cases)
    {
        std::string arguments = std::string("-IPTC:DateCreated=") + c.date;
        if (*c.time)
            arguments += std::string(" -IPTC:TimeCreated=") + c.time;
        const std::string file = Photo("t" + std::to_string(n++) + ".jpg", arguments);
        EXPECT_EQ(Date(Collect(file), kDateCreatedField), c.local) << c.date << " " << c.time;
    }
}

TEST_F(FileMetadata, takesOwnMetadataFromTheCompanionOfAFormatWithoutIt)
{
    const std::string gif = folder.Path("frame.gif");
    ASSERT_EQ(Shell("convert -size 8x8 xc:navy " + Quote(gif)), 0);
    const int caption = Field(SourceOwn, VorCaption);
    const int rating = Field(SourceOwn, VorRating);
    const MetadataValue values[] = {Of(caption, u"Navy"), MetadataValue()};
    MetadataValue four;
    ASSERT_TRUE(four.SetInteger(handler->GetTagField(rating), 4));
    const MetadataValue both[] = {values[0], four};
    const int ids[] = {caption, rating};
    int error = -1;
    EXPECT_FALSE(CEmbeddedMetadataMap::WriteOwnFields(W(gif).c_str(), ids, both, 2, handler, false, false,
                                                      &error, false));
    EXPECT_EQ(error, CEmbeddedMetadataMap::kOwnWriteNoPlace);
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteOwnFields(W(gif).c_str(), ids, both, 2, handler, true, false,
                                                     &error, false));
    const auto peer = ExiftoolArgs(gif + ".xmp");
    EXPECT_EQ(peer.at("XMP-lumio:Caption"), "Navy");
    EXPECT_EQ(peer.at("XMP-lumio:Rating"), "4");
    const DirEntryRefCountPtr e = Collect(gif);
    EXPECT_EQ(Text(e, caption), "Navy");
    double stars = 0;
    MetadataValue v;
    ASSERT_TRUE(Value(e, rating, v) && v.GetNumber(&stars));
    EXPECT_EQ(stars, 4);
}

// The stars other programs keep (xmp:Rating in the XMP packet or in a
// companion, EXIF's Rating 0x4746) are the file's rating when the file
// holds no own rating; the own one comes first, then the XMP, then EXIF;
// 0 (unrated) gives none.
TEST_F(FileMetadata, takesTheStarsOtherProgramsKeptWhenTheFileHoldsNoOwnRating)
{
    const int rating = Field(SourceOwn, VorRating);
    struct Case
    {
        const char* name;
        const char* exiftool; // arguments for a JPEG; "companion:" a GIF's companion made by exiftool
        int own;              // our own rating written first; 0 none
        int expected;         // 0: no rating
    } cases[] = {
        {"exif.jpg", "-IFD0:Rating=3", 0, 3},
        {"xmp.jpg", "-XMP-xmp:Rating=4", 0, 4},
        {"both.jpg", "-IFD0:Rating=2 -XMP-xmp:Rating=5", 0, 5},
        {"own.jpg", "-IFD0:Rating=4 -XMP-xmp:Rating=2", 1, 1},
        {"unrated.jpg", "-IFD0:Rating=0", 0, 0},
        {"frame.gif", "companion:-XMP-xmp:Rating=2", 0, 2},
    };
    for (const Case& c : cases)
    {
        std::string file;
        const std::string arguments = c.exiftool;
        if (arguments.starts_with("companion:"))
        {
            file = folder.Path(c.name);
            ASSERT_EQ(Shell("convert -size 8x8 xc:navy " + Quote(file)), 0);
            ASSERT_EQ(Shell("exiftool -q -o " + Quote(file + ".xmp") + " " + arguments.substr(10)), 0) << c.name;
        }
        else
            file = Photo(c.name, arguments);
        if (c.own)
        {
            MetadataValue stars;
            ASSERT_TRUE(stars.SetInteger(handler->GetTagField(rating), c.own));
            int error = -1;
            ASSERT_TRUE(CEmbeddedMetadataMap::WriteOwnFields(W(file).c_str(), &rating, &stars, 1, handler, false,
                                                             false, &error, false))
                << c.name;
        }
        const DirEntryRefCountPtr e = Collect(file);
        MetadataValue v;
        double got = 0;
        if (c.expected == 0)
            EXPECT_FALSE(Value(e, rating, v) && v.GetNumber(&got) && got != 0) << c.name << " " << got;
        else
        {
            ASSERT_TRUE(Value(e, rating, v) && v.GetNumber(&got)) << c.name;
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }
}

TEST_F(FileMetadata, isWrittenSoThatExiftoolReadsIt)
{
    MachineZone berlin("Europe/Berlin");
    const std::string bare = Photo("bare.jpg");
    const int make = Field(SourceExif, ExifTagMake);
    const MetadataValue nikon[] = {Of(make, u"Nikon")};
    const int makeIds[] = {make};
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteExifFields(W(bare).c_str(), makeIds, nikon, 1, handler))
        << "a new EXIF table for a file without one";
    EXPECT_EQ(Capture("exiftool -s3 -EXIF:Make " + Quote(bare)), "Nikon\n");

    const std::vector<char> unchanged = [&]
    {
        const auto bytes = ReadAll(bare);
        return std::vector<char>(bytes.begin(), bytes.end());
    }();
    const int xResolution = Field(SourceExif, 282);
    MetadataValue resolution;
    ASSERT_TRUE(resolution.SetNumber(handler->GetTagField(xResolution), 300));
    const int resolutionIds[] = {xResolution};
    EXPECT_FALSE(
        CEmbeddedMetadataMap::WriteExifFields(W(bare).c_str(), resolutionIds, &resolution, 1, handler))
        << "no entry is made for that tag";
    const auto now = ReadAll(bare);
    EXPECT_EQ(std::vector<char>(now.begin(), now.end()), unchanged);

    const int city = Field(SourceIptc, IptcCity);
    const MetadataValue munich[] = {Of(city, u"München")};
    const int cityIds[] = {city};
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteIptcFields(W(bare).c_str(), cityIds, munich, 1, handler));
    EXPECT_EQ(Capture("exiftool -s3 -IPTC:City -IPTC:CodedCharacterSet " + Quote(bare)), "München\nUTF8\n");

    // 2:55 alone gets its 2:60, both in the zone in force on that date.
    const std::string dated = Photo("dated.jpg", "-IPTC:DateCreated=2009:07:15");
    FILETIME julyNoon{};
    const SYSTEMTIME noon{2009, 7, 0, 15, 12, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &julyNoon));
    MetadataValue created;
    ASSERT_TRUE(created.SetDateTime(handler->GetTagField(kDateCreatedField), julyNoon));
    const int createdIds[] = {kDateCreatedField};
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteIptcFields(W(dated).c_str(), createdIds, &created, 1, handler));
    EXPECT_EQ(Capture("exiftool -s3 -IPTC:DateCreated -IPTC:TimeCreated " + Quote(dated)),
              "2009:07:15\n12:00:00+02:00\n");

    const MetadataValue comment[] = {Of(kComment, u"Harbour at dusk")};
    const int commentIds[] = {kComment};
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteCommentField(W(bare).c_str(), commentIds, comment, 1, handler));
    EXPECT_EQ(Capture("exiftool -s3 -Comment -EXIF:Make -IPTC:City " + Quote(bare)),
              "Harbour at dusk\nNikon\nMünchen\n");

    // The own kind goes into the file and leaves its last-write time alone.
    ASSERT_EQ(Shell("touch -d '2001-02-03 04:05:06' " + Quote(bare)), 0);
    struct stat before;
    ASSERT_EQ(::stat(bare.c_str(), &before), 0);
    const int caption = Field(SourceOwn, VorCaption);
    const MetadataValue own[] = {Of(caption, u"Evening light")};
    const int ownIds[] = {caption};
    int error = -1;
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteOwnFields(W(bare).c_str(), ownIds, own, 1, handler, false, false,
                                                     &error, false));
    EXPECT_EQ(Capture("exiftool -s3 -XMP-lumio:Caption -Comment " + Quote(bare)),
              "Evening light\nHarbour at dusk\n");
    struct stat after;
    ASSERT_EQ(::stat(bare.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
}

// A write of metadata alone keeps the camera's EXIF thumbnail (a phone's
// 10,875-byte one here) and the picture's stream as they were.
TEST_F(FileMetadata, keepsTheCamerasThumbnailWhenOnlyItsMetadataIsWritten)
{
    const std::string file = folder.Path("lens.jpg");
    ASSERT_EQ(Shell("cp /usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg " +
                    Quote(file)),
              0);
    const std::string thumbnail = "exiftool -b -ThumbnailImage " + Quote(file) + " | md5sum";
    const std::string before = Capture(thumbnail);
    ASSERT_EQ(Capture("exiftool -s3 -ThumbnailLength " + Quote(file)), "10875\n");
    const int city = Field(SourceIptc, IptcCity);
    const MetadataValue munich[] = {Of(city, u"München")};
    const int cityIds[] = {city};
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteIptcFields(W(file).c_str(), cityIds, munich, 1, handler));
    EXPECT_EQ(Capture("exiftool -s3 -Warning -IPTC:City -ThumbnailLength -Make " + Quote(file)), "München\n10875\nApple\n");
    EXPECT_EQ(Capture(thumbnail), before);
    const int make = Field(SourceExif, ExifTagMake);
    const MetadataValue other[] = {Of(make, u"Other")};
    const int makeIds[] = {make};
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteExifFields(W(file).c_str(), makeIds, other, 1, handler));
    EXPECT_EQ(Capture("exiftool -s3 -Warning -Make -ThumbnailLength " + Quote(file)), "Other\n10875\n");
    EXPECT_EQ(Capture(thumbnail), before);
}

TEST_F(FileMetadata, anOwnWriteIntoAFileThatHoldsOwnFieldsKeepsThemAndAddsTheNewOne)
{
    const std::string file = Photo("twice.jpg");
    const int caption = Field(SourceOwn, VorCaption);
    const int notes = Field(SourceOwn, VorNotes);
    const MetadataValue first[] = {Of(caption, u"Evening light")};
    const MetadataValue second[] = {Of(notes, u"From the pier")};
    int error = -1;
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteOwnFields(W(file).c_str(), &caption, first, 1, handler, false,
                                                     false, &error, false));
    // The second write finds the file's own table and adds to it.
    ASSERT_TRUE(CEmbeddedMetadataMap::WriteOwnFields(W(file).c_str(), &notes, second, 1, handler, false,
                                                     false, &error, false));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(fs::exists(file + ".xmp")) << "the file holds the own kind; no companion";
    const auto peer = ExiftoolArgs(file);
    EXPECT_EQ(peer.at("XMP-lumio:Caption"), "Evening light");
    EXPECT_EQ(peer.at("XMP-lumio:Notes"), "From the pier");
}

TEST_F(FileMetadata, saysWhyAnOwnWriteFailedAndNeverLosesACompanion)
{
    const int caption = Field(SourceOwn, VorCaption);
    const MetadataValue values[] = {Of(caption, u"Evening light")};
    const int ids[] = {caption};
    const auto write = [&](const std::string& path, bool allowCompanion, bool refuse)
    {
        int error = -1;
        const bool ok = CEmbeddedMetadataMap::WriteOwnFields(W(path).c_str(), ids, values, 1, handler,
                                                             allowCompanion, refuse, &error, false);
        return ok ? 0 : error;
    };
    const std::string jpeg = Photo("locked.jpg");
    ASSERT_EQ(::chmod(jpeg.c_str(), 0444), 0);
    EXPECT_EQ(write(jpeg, false, false), CEmbeddedMetadataMap::kOwnWriteReadOnly);
    EXPECT_EQ(write(jpeg, true, true), CEmbeddedMetadataMap::kOwnWriteRefused);
    EXPECT_EQ(write(folder.Path("missing.jpg"), true, false), CEmbeddedMetadataMap::kOwnWriteMissing);

    const std::string gif = folder.Path("frame.gif");
    ASSERT_EQ(Shell("convert -size 8x8 xc:navy " + Quote(gif)), 0);
    WriteAll(gif + ".xmp", {'<', 'x', '/', '>'});
    ASSERT_EQ(::chmod((gif + ".xmp").c_str(), 0444), 0);
    EXPECT_EQ(write(gif, true, false), CEmbeddedMetadataMap::kOwnWriteCompanionReadOnly);
    ASSERT_EQ(::chmod((gif + ".xmp").c_str(), 0644), 0);
    // Another program's companion that does not parse stays beside the new one.
    EXPECT_EQ(write(gif, true, false), 0);
    EXPECT_EQ(ReadAll(folder.Path("frame.gif_2.xmp")), std::vector<uint8_t>({'<', 'x', '/', '>'}));
    EXPECT_EQ(ExiftoolArgs(gif + ".xmp").at("XMP-lumio:Caption"), "Evening light");

    // A camera raw file: only its companion changes, the raw plug-in's
    // "IMG_5952.xmp"; the own kind then reads back from it.
    const std::string raw = folder.Path("IMG_5952.CR2");
    fs::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", raw);
    const std::vector<uint8_t> rawBytes = ReadAll(raw);
    EXPECT_EQ(write(raw, true, false), 0);
    EXPECT_EQ(ReadAll(raw), rawBytes);
    EXPECT_EQ(ExiftoolArgs(folder.Path("IMG_5952.xmp")).at("XMP-lumio:Caption"), "Evening light");
    EXPECT_FALSE(fs::exists(raw + ".xmp"));
    Image image(W(raw).c_str(), u"test");
    VorMetadata* own = image.GetVorMetadata(-1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->Find(VorCaption), nullptr);
}
