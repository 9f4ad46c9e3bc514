// The embedded metadata writer: which files take which kinds, what a write
// answers when it cannot happen, and that a written kind replaces its item
// and keeps the file's other kinds (read back by exiftool).
#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include "WriterTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
using namespace writertest;

// Gives each test a folder of its own, removed afterwards with everything in it, while the
// plug-ins are loaded once for all tests of the suite. Tests can therefore overwrite, lock or
// protect their files without disturbing one another.
class TheEmbeddedMetadataWriter : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadPlugIns(); }
    static void TearDownTestSuite() { GetPlugInManager().Close(); }
    void SetUp() override
    {
        folder = lumiotest::MakeTempFolder("embedded");
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string File(const std::string& name) const { return folder + "/" + name; }
    // A JPEG with EXIF (Make, Model) and IPTC (City) from exiftool.
    std::string Photo(const std::string& name) const
    {
        const std::string file = File(name);
        // EXPECT is used because the ASSERT macros leave the function with a bare return, which
        // does not compile in a function that returns a string. A failed command is reported and
        // the path is returned all the same.
        EXPECT_EQ(lumiotest::PeerSystem("convert -size 32x24 xc:teal " + Quote(file) +
                               " && exiftool -q -overwrite_original -Make=Nikon -Model=D70 -IPTC:City=Kiel " +
                               Quote(file), /*quiet=*/false),
                  0);
        return file;
    }
    std::string folder;
};
} // namespace

TEST_F(TheEmbeddedMetadataWriter, answersWhyAWriteCannotHappen)
{
    const std::string photo = Photo("photo.jpg");
    const std::string bare = File("noextension");
    // The copy has the content of a valid JPEG, so the refusal of this file rests on its name
    // having no extension.
    fs::copy_file(photo, bare);
    const std::string gif = File("frame.gif");
    ASSERT_EQ(std::system(("convert -size 8x8 xc:navy " + Quote(gif)).c_str()), 0);
    // Both items are raw pointers shared by several cases below. They must stay alive until the
    // last write and are given back through Release at the end.
    CStringMetadataItem* comment = new CStringMetadataItem(MDKIND_COMMENT, "note");
    CVorMetadataItem* own = new CVorMetadataItem(nullptr);
    struct Case
    {
        const char* name;
        std::string path;
        MD_MetadataItem* item;
        // Answer of CanWriteMetadataKind, which says yes or no, while result is the code with the
        // reason that the write itself gives. Both are checked for each case, so the question and
        // the write can't drift apart.
        int canWrite;
        int result;
    } cases[] = {
        {"no extension", bare, comment, 0, kMetadataNoEncoder},
        {"missing file", File("missing.jpg"), comment, 0, kMetadataFileMissing},
        {"a kind the format does not take", gif, own, 0, kMetadataKindRefused},
        {"no encoder for the extension", File("x.qqq"), comment, 0, kMetadataNoEncoder},
    };
    for (const Case& c : cases)
    {
        // The kind is asked of the item itself, so the question put to CanWriteMetadataKind
        // concerns exactly what is then written. The file x.qqq was not created, yet the expected
        // code is kMetadataNoEncoder and not kMetadataFileMissing: the extension is judged before
        // the file's existence.
        MD_GUID kind{};
        c.item->vtbl->GetKind(c.item, &kind);
        EXPECT_EQ(CanWriteMetadataKind(W(c.path).c_str(), kind), c.canWrite) << c.name;
        EXPECT_EQ(WriteMetadataItemToFile(W(c.path).c_str(), 0, c.item, nullptr, nullptr), c.result)
            << c.name;
    }
    // A null path has a code of its own, distinct from that of a missing file.
    EXPECT_EQ(WriteMetadataItemToFile(nullptr, 0, comment, nullptr, nullptr), kMetadataNoPath);
    EXPECT_EQ(CanWriteStringMetadata(W(photo).c_str()), 1);
    EXPECT_EQ(CanWriteExif(W(photo).c_str()), 1);
    EXPECT_EQ(CanWriteVorMetadata(W(photo).c_str()), 1);
    // Together with the next check this shows that the answer depends on the kind as well as the
    // format: the same GIF takes a comment but refuses the own kind.
    EXPECT_EQ(CanWriteVorMetadata(W(gif).c_str()), 0);
    EXPECT_EQ(CanWriteStringMetadata(W(gif).c_str()), 1);

    // A read-only file opens for nobody's writing.
    ASSERT_EQ(::chmod(photo.c_str(), 0444), 0);
    EXPECT_EQ(CanWriteStringMetadata(W(photo).c_str()), 0);
    // The JPEG took this kind of item a moment ago, so the refusal comes from the file's
    // permissions.
    EXPECT_EQ(WriteMetadataItemToFile(W(photo).c_str(), 0, comment, nullptr, nullptr), kMetadataNotWritable);
    // Write permission must be back before the next step. Otherwise the check under the held
    // handle would fail for the old reason and prove nothing about sharing.
    ASSERT_EQ(::chmod(photo.c_str(), 0644), 0);

    // A file another handle holds without sharing.
    HANDLE held = CreateFileW(W(photo).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CanWriteStringMetadata(W(photo).c_str()), 0);
    CloseHandle(held);
    comment->vtbl->Release(comment);
    own->vtbl->Release(own);
}

TEST_F(TheEmbeddedMetadataWriter, replacesTheItemOfItsKindAndKeepsTheOthers)
{
    const std::string photo = Photo("photo.jpg");
    ExifMetadata exif;
    // The new list holds Make alone. Because a write replaces the whole EXIF item and does not
    // merge tags, the Model written by Photo has to disappear.
    auto* make = new ExifMetadataItem(ExifTagMake, ExifAscii, "Canon", -1);
    exif.Add(make);
    ASSERT_EQ(WriteMetadataToFile(W(photo).c_str(), 0, &exif, nullptr, nullptr), kMetadataWritten);
    // With -s3 exiftool prints bare values, one per line, and prints nothing for a missing tag.
    // Three tags are asked for and two lines expected, so the absent line is the Model.
    EXPECT_EQ(Capture("exiftool -s3 -EXIF:Make -EXIF:Model -IPTC:City " + Quote(photo)), "Canon\nKiel\n")
        << "the EXIF item is replaced whole; IPTC stays";

    IptcMetadata iptc;
    auto* city = new IptcMetadataItem(IptcCity);
    city->SetText(u"München");
    iptc.Add(city);
    // The city's name contains a letter outside ASCII. The call must add the character set entry
    // checked next, which tells readers to take the text as UTF-8.
    iptc.MarkUtf8WhenNeeded();
    ASSERT_NE(iptc.Find(IptcCodedCharacterSet), nullptr);
    ASSERT_EQ(WriteIptcMetadataToFile(W(photo).c_str(), 0, &iptc, nullptr, nullptr), kMetadataWritten);
    // Make is read again to show that the IPTC write left the EXIF item of the previous write in
    // place.
    EXPECT_EQ(Capture("exiftool -s3 -EXIF:Make -IPTC:City " + Quote(photo)), "Canon\nMünchen\n");

    ASSERT_EQ(WriteStringMetadataToFile(W(photo).c_str(), 0, u"Harbour at dusk", nullptr, nullptr),
              kMetadataWritten);
    EXPECT_EQ(Capture("exiftool -s3 -Comment -EXIF:Make " + Quote(photo)), "Harbour at dusk\nCanon\n");
    VorMetadata own;
    auto* caption = new VorMetadataItem(VorCaption);
    caption->SetText("Evening light");
    own.Add(caption);
    auto* keywords = new VorMetadataItem(VorKeywords);
    // Keywords hold several values in one item. They must come back as two separate values, not as
    // one joined string; the comma in exiftool's output below is its own way of printing a list.
    keywords->SetValues(std::vector<std::string>{"harbour", "boats"});
    own.Add(keywords);
    ASSERT_EQ(WriteVorMetadataToFile(W(photo).c_str(), 0, &own, nullptr, nullptr), kMetadataWritten);
    EXPECT_EQ(
        Capture("exiftool -s3 -XMP-lumio:Caption -XMP-lumio:Keywords -EXIF:Make -IPTC:City " + Quote(photo)),
        "Evening light\nharbour, boats\nCanon\nMünchen\n")
        << "the own kind travels in the XMP packet";
    Image image(W(photo).c_str(), u"test");
    EXPECT_NE(image.GetExifMetadata(0), nullptr) << "the file still decodes with its metadata";
    // Reads the packet back through the program's own decoder too, since exiftool alone would not
    // show that the two sides agree on it.
    VorMetadata* read = image.GetVorMetadata(0);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->Find(VorCaption), nullptr);
    EXPECT_EQ(read->Find(VorCaption)->Values(), std::vector<std::string>{"Evening light"});
    ASSERT_NE(read->Find(VorKeywords), nullptr);
    EXPECT_EQ(read->Find(VorKeywords)->Values(), (std::vector<std::string>{"harbour", "boats"}));
}

// A write over the list the caller read already: the file takes the new
// item and keeps its other kinds, and the caller's list (the picture's own)
// still holds the items it held.
TEST_F(TheEmbeddedMetadataWriter, writesOverTheCallersListAndLeavesItAsItWas)
{
    const std::string photo = Photo("photo.jpg");
    Image image(W(photo).c_str(), u"test");
    // The list is requested before the write, so it describes the file's old state. The test gives
    // it back with Release.
    MD_MetadataList* held = image.GetMetadata(-1, nullptr);
    ASSERT_NE(held, nullptr);
    const int32_t count = held->vtbl->GetCount(held);
    ASSERT_GT(count, 0);
    // Borrowed from the list: unlike the result of FindMetadataItem in the next test, this pointer
    // is not released. It is kept to compare identity after the write.
    auto* oldIptc = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(held, MDKIND_IPTC));
    ASSERT_NE(oldIptc, nullptr);

    IptcMetadata iptc;
    auto* city = new IptcMetadataItem(IptcCity);
    city->SetText(u"Lübeck");
    iptc.Add(city);
    iptc.MarkUtf8WhenNeeded();
    // The list passed as second argument supplies the file's other kinds. Make and Model must
    // survive although the new IPTC data is all that was built here.
    EXPECT_EQ(WriteIptcMetadataToFile(W(photo).c_str(), held, &iptc), kMetadataWritten);
    EXPECT_EQ(Capture("exiftool -s3 -EXIF:Make -EXIF:Model -IPTC:City " + Quote(photo)), "Nikon\nD70\nLübeck\n");

    // The count is compared as well as the pointer, because a writer that appended its item to the
    // caller's list would leave the old pointer findable.
    EXPECT_EQ(held->vtbl->GetCount(held), count);
    EXPECT_EQ(FindMetadataItemByKey(held, MDKIND_IPTC), oldIptc) << "the caller's IPTC item is not replaced";
    // An unchanged pointer does not rule out changed contents, so the old item is parsed again and
    // must still say Kiel.
    IptcMetadata before(oldIptc);
    ASSERT_NE(before.Find(IptcCity), nullptr);
    WCHAR text[64] = {};
    before.Find(IptcCity)->GetText(text, 64);
    EXPECT_EQ(std::u16string(text), u"Kiel");
    held->vtbl->Release(held);

    // The EXIF writer over a list read anew.
    Image again(W(photo).c_str(), u"test");
    MD_MetadataList* fresh = again.GetMetadata(-1, nullptr);
    ASSERT_NE(fresh, nullptr);
    ExifMetadata exif;
    exif.Add(new ExifMetadataItem(ExifTagMake, ExifAscii, "Canon", -1));
    EXPECT_EQ(WriteMetadataToFile(W(photo).c_str(), fresh, &exif), kMetadataWritten);
    fresh->vtbl->Release(fresh);
    EXPECT_EQ(Capture("exiftool -s3 -EXIF:Make -EXIF:Model -IPTC:City " + Quote(photo)), "Canon\nLübeck\n")
        << "the EXIF item is replaced whole; IPTC stays";
}

TEST_F(TheEmbeddedMetadataWriter, takesAnotherFilesMetadataWithoutItsPixelLayout)
{
    // A 16-bit TIFF with alpha, compressed with a predictor: its EXIF block
    // holds its own pixel layout beside the camera's tags.
    const std::string source = File("scan.tif");
    ASSERT_EQ(std::system(("convert -size 40x30 gradient:red-blue -alpha on -channel A -evaluate set 80% +channel "
                           "-depth 16 -compress lzw " + Quote(source) +
                           " && exiftool -q -overwrite_original -Artist=Ansel -Make=Canon " + Quote(source))
                              .c_str()),
              0);
    struct Case
    {
        std::string name;
        std::string make; // ImageMagick's arguments for the 8-bit target
    };
    for (const Case& c : {Case{"print.tif", "-seed 3 -size 40x30 plasma:fractal -depth 8"},
                          Case{"print.jpg", "-seed 3 -size 40x30 plasma:fractal"},
                          Case{"print.png", "-seed 3 -size 40x30 plasma:fractal -depth 8"}})
    {
        const std::string target = File(c.name);
        ASSERT_EQ(std::system(("convert " + c.make + " " + Quote(target)).c_str()), 0);
        // Hashes the decoded pixels rather than the file, whose bytes are bound to change when
        // metadata is added. The same command is run after the write, and the hashes must agree.
        const std::string pixels = Capture("convert " + Quote(target) + " rgb:- | sha256sum");
        // Recorded from the target before the write, so each format is compared with its own
        // layout and no fixed values are needed.
        const std::string layout = Capture("exiftool -s3 -BitsPerSample -SamplesPerPixel -Compression " + Quote(target));
        // Declared outside the block because it is used after the Image is gone. The test holds
        // the list on its own account and releases it below.
        MD_MetadataList* list = nullptr;
        {
            Image image(W(source).c_str(), u"test");
            list = image.GetMetadata(-1, nullptr);
        }
        ASSERT_NE(list, nullptr);
        // Returned with a reference that the caller must give back, hence the Release after the
        // write.
        MD_MetadataItem* exif = FindMetadataItem(list, MDKIND_EXIF);
        ASSERT_NE(exif, nullptr);
        EXPECT_EQ(WriteMetadataItemToFile(W(target).c_str(), 0, exif, nullptr, nullptr), kMetadataWritten) << c.name;
        exif->vtbl->Release(exif);
        list->vtbl->Release(list);
        // The camera's tags came; the file's own layout and pixels stayed.
        EXPECT_EQ(Capture("exiftool -s3 -EXIF:Artist -EXIF:Make " + Quote(target)), "Ansel\nCanon\n") << c.name;
        EXPECT_EQ(Capture("exiftool -s3 -BitsPerSample -SamplesPerPixel -Compression " + Quote(target)), layout)
            << c.name;
        // These tags belong to the source's alpha channel, predictor and sample type. Carried into
        // the target they would make a reader misinterpret its strips.
        EXPECT_EQ(Capture("exiftool -s3 -EXIF:ExtraSamples -EXIF:Predictor -EXIF:SampleFormat " + Quote(target)), "")
            << c.name << ": no tag of the source's layout";
        // A TIFF is left out because its own width and bit depth are stored as tags of the same
        // kind and have to be there.
        if (c.name != "print.tif")
        {
            EXPECT_EQ(Capture("exiftool -s3 -EXIF:ImageWidth -EXIF:BitsPerSample " + Quote(target)), "")
                << c.name << ": an EXIF block describes no pixels of another file";
        }
        EXPECT_EQ(Capture("convert " + Quote(target) + " rgb:- | sha256sum"), pixels) << c.name;
        if (c.name == "print.tif")
        {
            // The -D option makes tiffinfo read the image data and not just the tags. Its normal
            // output is dropped and its complaints are collected in a file, which must stay empty.
            EXPECT_EQ(std::system(("tiffinfo -D " + Quote(target) + " > /dev/null 2> " + Quote(File("warnings"))).c_str()), 0);
            EXPECT_EQ(Capture("cat " + Quote(File("warnings"))), "") << "tiffinfo reads every strip";
            EXPECT_NE(Capture("tiffinfo " + Quote(target)).find("Bits/Sample: 8"), std::string::npos);
        }
    }
}
