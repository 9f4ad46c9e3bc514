// The output options: the formats of the real encoder plug-ins (and of a
// test encoder repeating a taken code and offering DNG), the fresh element
// against its golden text, words in any case and across groups, free texts
// and encoder blocks through profile files, records, the output-exists
// flags, the metadata bits and the log's time stamps.
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchOutputOptionImpl.h"


#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace batch_output_option_test
{
using namespace batch_settings_files;
using O = CBatchOutputOption;

// The installed plug-ins and the test encoder, loaded once for the suite.
CPlugInManager& LoadedPlugIns()
{
    // The lambda runs on the first call only, and the manager is not deleted, so it outlives the
    // options that the tests build on it.
    static CPlugInManager* manager = [] {
        auto* m = new CPlugInManager;
        LoadPlugIns(*m, LUMIO_SETTINGS_PLUGIN_DIR);
        return m;
    }();
    return *manager;
}

// Asks for the word of eight fixed codes, in this order; a code without a usable encoder gives an
// empty string. A code holds its letters lowest byte first: 0x00474E50 is 0x50 'P', 0x4E 'N', 0x47
// 'G'.
std::vector<std::string> Formats(const O& o)
{
    std::vector<std::string> words;
    for (int code : {0x0047504A, 0x00474E50, 0x46464954, 0x00464947, 0x50424557, 0x00504D42, 0x00545354, 0x00474E44})
        words.push_back(Utf8(o.GetWordOfCode(static_cast<DWORD>(code))));
    return words;
}

class AnOutputOption : public ProfileWithTextsTest
{
protected:
    std::unique_ptr<O> Fresh() { return std::make_unique<O>(LoadedPlugIns()); }
    // Reads the elements into a fresh option on the shared plug-ins; fields they do not mention
    // keep their fresh values. The caller owns the result.
    std::unique_ptr<O> ReadBack(const CString& elements)
    {
        auto read = Fresh();
        CBatchOutputOptionImpl().Read(read.get(), Written(elements, u"OutputOption"));
        return read;
    }
    // Joins the fields into one string, so that two options can be compared at once and a failure
    // prints both. The encoder block counts by its size alone, not its bytes, and records and log
    // are left out.
    static std::string Fields(const O& o)
    {
        return std::to_string(o.m_nDestinationOption) + "|" + Utf8(o.GetSpecificFolder()) + "|" +
               std::to_string(o.m_bCreateSubFolder) + "|" + Utf8(o.GetSubFolderName()) + "|" +
               std::to_string(o.m_nFileNameOption) + "|" + Utf8(o.GetTemplate()) + "|" + std::to_string(o.m_bNumbers) +
               "|" + std::to_string(o.m_nStartNumber) + "|" + std::to_string(o.m_nFormatCode) + "|" +
               std::to_string(o.m_nPixelFormat) + "|" + std::to_string(o.GetEncoderSettingsSize()) + "|" +
               std::to_string(o.GetMetadata()) + "|" + std::to_string(o.GetPreserveModifiedDate()) +
               std::to_string(o.GetCopyDatabaseInfo()) + "|" + std::to_string(o.GetOutputExistOption());
    }
    // The element path that the lines of the debug report begin with after their kind of
    // complaint.
    const std::string key = "VorSystems.Lumio.BatchProcess.OutputOption";
};

TEST_F(AnOutputOption, listsTheFormatsOfTheUsableEncodersLeavingOutDngAndCodesTakenBefore)
{
    auto output = Fresh();
    // Stops the test here on an empty list, since front() below needs at least one word.
    ASSERT_GT(output->GetFormatList().GetCount(), 0);
    EXPECT_EQ(Utf8(output->GetFormatList().m_words.front()), "JPG - JPEG picture");
    EXPECT_EQ(Formats(*output), (std::vector<std::string>{"JPG - JPEG picture", "PNG - Portable Network Graphics",
                                                          "TIF - Tagged Image File Format",
                                                          "GIF - Graphics Interchange Format", "WEBP - WebP picture",
                                                          "BMP - Windows bitmap", "TST - Test pictures", ""}));
    EXPECT_EQ(output->GetFormatList().GetCount(), 7) << "the test encoder's JPG and DNG are left out";
    for (const CString& word : output->GetFormatList().m_words)
        EXPECT_EQ(Utf8(word).find("DNG"), std::string::npos) << Utf8(word);
    // The word is given in lower case and still found, and its code is stored.
    EXPECT_TRUE(output->SetFormatWord(u"png - portable network graphics"));
    EXPECT_EQ(output->m_nFormatCode, 0x00474E50u);

    // With no encoder loaded: no formats, and a format word is none of them.
    CPlugInManager none;
    // The empty manager is declared first and so destroyed after the option built on it.
    O bare(none);
    EXPECT_EQ(bare.GetFormatList().GetCount(), 0);
    // Set to another format first, so that the JPG code found afterwards must come from the
    // fallback for an unknown word and not from the value held before.
    bare.m_nFormatCode = 0x00474E50;
    CBatchOutputOptionImpl().Read(&bare, Written(u"<OutputOption><ImageFileFormat><Format format=\"JPG - JPEG "
                                                 u"picture\"/></ImageFileFormat></OutputOption>\n",
                                                 u"OutputOption"));
    EXPECT_EQ(bare.m_nFormatCode, O::kJpgCode);
    EXPECT_EQ(Utf8(bare.GetDebugInfo()), "unknown name : " + key + ".ImageFileFormat.Format@format = JPG - JPEG picture\n");
}

TEST_F(AnOutputOption, isItsGoldenTextFreshAndReadsItBackKeepingItsFields)
{
    auto fresh = Fresh();
    EXPECT_EQ(Utf8(fresh->GetXMLString(0)), DataFile("fresh-outputoption-0.txt"));
    const fs::path path = WriteProfile("Output.xml", fresh->GetXMLString(12));
    EXPECT_TRUE(XmllintAccepts(path));
    auto read = Fresh();
    CBatchOutputOptionImpl().Read(read.get(), Element(path, u"OutputOption"));
    // The fields agree although the read reports four names: a refused empty text leaves the fresh
    // value standing, which is the same one.
    EXPECT_EQ(Fields(*read), Fields(*fresh));
    // The empty texts are refused by their setters, and -1 has no word.
    EXPECT_EQ(Utf8(read->GetDebugInfo()), "unknown name : " + key + ".DestinationFolder.SpecificFolder@name = \n"
                                          "unknown name : " + key + ".DestinationFolder.CreateSubFolder@name = \n"
                                          "unknown name : " + key + ".FileNames.Template@name = \n"
                                          "unknown name : " + key + ".ImageFileFormat.PixelFormat@name = \n");
}

TEST_F(AnOutputOption, takesItsWordsInAnyCaseAndFromAnyGroup)
{
    // The words come from the program's texts by number, so the test follows their wording and
    // does not repeat it.
    const CString nextToSource = Text(21049), own = Text(21046), ask = Text(21056), rename = Text(21052);
    // Upper case for the destination and lower case for the file name option. The pixel format
    // gets a word that belongs to the destinations, which is accepted because the words are looked
    // up across the groups.
    auto read = ReadBack(u"<OutputOption><DestinationFolder><Option name=\"" + CString(Text(21050)).MakeUpper() +
                         u"\"/></DestinationFolder><FileNames><Option name=\"" + CString(rename).MakeLower() +
                         u"\"/></FileNames><ImageFileFormat><PixelFormat name=\"" + nextToSource +
                         u"\"/></ImageFileFormat><Other OutputExistOption=\"" + ask + u"\"/></OutputOption>\n");
    EXPECT_EQ(read->m_nDestinationOption, O::kChosenFolder);
    EXPECT_EQ(read->m_nFileNameOption, O::kByTemplate);
    EXPECT_EQ(read->m_nPixelFormat, 2) << "a destination's word stores its number";
    EXPECT_EQ(read->GetOutputExistOption(), O::kExistAsk);
    EXPECT_EQ(Utf8(read->GetDebugInfo()), "");

    auto ownFormat = Fresh();
    // Starts from 40, so that the change to -1 is seen; a fresh option might hold -1 already.
    ownFormat->m_nPixelFormat = 40;
    EXPECT_TRUE(ownFormat->SetPixelFormatWord(own));
    EXPECT_EQ(ownFormat->m_nPixelFormat, -1) << "the word of 1 is the source's own";
    EXPECT_TRUE(ownFormat->SetPixelFormatWord(Text(21072)));
    EXPECT_EQ(ownFormat->m_nPixelFormat, 40);

    // Unknown words do not fail the read: both options get a fallback value, and the report names
    // the word and where it stood.
    auto unknown = ReadBack(u"<OutputOption><DestinationFolder><Option name=\"Elsewhere\"/></DestinationFolder>"
                            u"<Other OutputExistOption=\"Never\"/></OutputOption>\n");
    EXPECT_EQ(unknown->m_nDestinationOption, O::kNextToSource);
    EXPECT_EQ(unknown->GetOutputExistOption(), O::kExistThird);
    EXPECT_EQ(Utf8(unknown->GetDebugInfo()), "unknown name : " + key + ".DestinationFolder.Option@name = Elsewhere\n"
                                             "unknown name : " + key + ".Other@OutputExistOption = Never\n");
}

TEST_F(AnOutputOption, writesItsFreeTextsSafelyAndReadsThemBackUnchanged)
{
    struct Case
    {
        const char16_t* text;
        // Null for the text with a character beyond U+FFFF, which is checked by its round trip
        // alone.
        const char* written; // a part of the line, or null
    };
    // Markup characters, quotes, line feeds and tabs become XML references, while equals signs and
    // non-ASCII bytes become = and two hexadecimal digits. The line feed and tab need their
    // references because an XML parser turns raw ones inside an attribute into spaces.
    const Case cases[] = {
        {u"D:\\Out & \u00d6lbild", "name=\"D:\\Out &amp; =C3=96lbild\""},
        {u"/pictures/\"best\" of", "name=\"/pictures/&#34;best&#34; of\""},
        {u"two\nlines\tand tab", "two&#10;lines&#9;and tab"},
        {u"<a>=b", "&lt;a&gt;=3Db"},
        {u"/home/me/Fotos \u00e9t\u00e9 \U0001F4F7", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        auto output = Fresh();
        ASSERT_TRUE(output->SetSpecificFolder(CString(c.text)));
        ASSERT_TRUE(output->SetSubFolderName(CString(c.text)));
        // The suffix gives the template a text of its own, so a template mixed up with a folder
        // name would show.
        ASSERT_TRUE(output->SetTemplate(CString(c.text) + u"_###"));
        const std::string element = Utf8(output->GetXMLString(12));
        if (c.written)
        {
            EXPECT_NE(element.find(c.written), std::string::npos) << element;
        }
        const fs::path path = WriteProfile("Texts.xml", output->GetXMLString(12));
        EXPECT_TRUE(XmllintAccepts(path));
        auto read = Fresh();
        CBatchOutputOptionImpl().Read(read.get(), Element(path, u"OutputOption"));
        // Compares the UTF-16 units, so a character stored as a surrogate pair must come back as
        // the same pair.
        EXPECT_EQ(read->GetSpecificFolder().str(), std::u16string(c.text));
        EXPECT_EQ(read->GetSubFolderName().str(), std::u16string(c.text));
        EXPECT_EQ(read->GetTemplate().str(), std::u16string(c.text) + u"_###");
    }
}

TEST_F(AnOutputOption, readsItsEncoderBlockFromHexadecimalDigitsAndRefusesAShortOne)
{
    // The block begins with its own size as four bytes, lowest first, and the size counts those
    // four: 4 + 4 data bytes = 8.
    const BYTE eight[] = {8, 0, 0, 0, 1, 2, 3, 4};
    auto output = Fresh();
    output->SetEncoderSettings(eight);
    EXPECT_NE(Utf8(output->GetXMLString(12)).find("settings=\"0800000001020304\""), std::string::npos);
    // GetEncoderSettings hands out a copy that the caller must free with delete[], hence the array
    // form of unique_ptr. Without a block it returns null.
    std::unique_ptr<BYTE[]> copy(output->GetEncoderSettings());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<BYTE>(copy.get(), copy.get() + 8), std::vector<BYTE>(eight, eight + 8));

    struct Case
    {
        const char* digits;
        std::vector<BYTE> block; // afterwards; empty for none
        bool named;              // an "invalid value" line
    };
    // A block is taken if its prefix is at least 4 and no larger than the bytes read. 0c000000aabb
    // states 12 but has 6 bytes, and 02000000aabb states 2, so both are refused. 04000000 is the
    // smallest accepted block, a prefix with no data after it. An odd digit at the end is dropped.
    const Case cases[] = {
        {"0800000001020304", {8, 0, 0, 0, 1, 2, 3, 4}, false},
        {"0800000001020304AB", {8, 0, 0, 0, 1, 2, 3, 4}, false}, // more than the prefix: the prefix's bytes
        {"0", {}, false},
        {"040000000", {4, 0, 0, 0}, false}, // the ninth digit ignored
        {"0A0000FFg1", {}, true},           // 10 stated, 5 read
        {"030000", {}, true},               // three bytes: no whole prefix
        {"0c000000aabb", {}, true},         // a prefix above the data
        {"02000000aabb", {}, true},         // a prefix below its own size
        {"08000000zz0102ff", {8, 0, 0, 0, 0, 1, 2, 255}, false}, // a pair that is no number is 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.digits);
        auto read = ReadBack(u"<OutputOption><ImageFileFormat><Format settings=\"" + CString(c.digits) +
                             u"\"/></ImageFileFormat></OutputOption>\n");
        std::unique_ptr<BYTE[]> block(read->GetEncoderSettings());
        // The copy may be null, so no block is turned into an empty vector before its size is
        // used.
        const std::vector<BYTE> got =
            block ? std::vector<BYTE>(block.get(), block.get() + read->GetEncoderSettingsSize()) : std::vector<BYTE>();
        EXPECT_EQ(got, c.block);
        EXPECT_EQ(Utf8(read->GetDebugInfo()),
                  c.named ? "invalid value : " + key + ".ImageFileFormat.Format@settings = " + c.digits + "\n" : "");
    }
    // "0" keeps a block held before.
    auto held = Fresh();
    // The option holds a block before the read, unlike the fresh ones above, where keeping the old
    // state and having no block look the same.
    held->SetEncoderSettings(eight);
    CBatchOutputOptionImpl().Read(held.get(), Written(u"<OutputOption><ImageFileFormat><Format settings=\"0\"/>"
                                                      u"</ImageFileFormat></OutputOption>\n",
                                                      u"OutputOption"));
    EXPECT_EQ(held->GetEncoderSettingsSize(), 8u);
    held->SetDefaults();
    // SetDefaults drops the block altogether, so the getter returns null and there is nothing to
    // free.
    EXPECT_EQ(held->GetEncoderSettings(), nullptr);
}

TEST_F(AnOutputOption, keepsOneRecordPerNameAndTakesRecordsBack)
{
    auto output = Fresh();
    EXPECT_TRUE(output->AddRecord(u"/out/a.jpg"));
    // A second record under the same name is refused and the first one stays; the answer tells
    // whether a record was added.
    EXPECT_FALSE(output->AddRecord(u"/out/a.jpg"));
    EXPECT_TRUE(output->AddRecord(u"/out/A.jpg")) << "case counts";
    EXPECT_EQ(output->GetRecordCount(), 2);
    int code = 0;
    EXPECT_TRUE(output->GetRecordCode(u"/out/a.jpg", &code));
    EXPECT_EQ(code, O::kNewRecordCode);
    EXPECT_TRUE(output->SetRecordCode(u"/out/A.jpg", 4));
    EXPECT_TRUE(output->SetRecordValue(u"/out/A.jpg", u"/out"));
    // Setting or asking the code of a name without a record fails and does not create one, as the
    // record count further down confirms.
    EXPECT_FALSE(output->SetRecordCode(u"/out/b.jpg", 4));
    EXPECT_FALSE(output->GetRecordCode(u"/out/b.jpg", &code));
    EXPECT_EQ(Utf8(output->GetRecordValue(u"/out/A.jpg")), "/out");
    EXPECT_EQ(Utf8(output->GetRecordName(1)), "/out/A.jpg");
    // An index below zero or equal to the count gives an empty name, so a caller may step past
    // either end.
    EXPECT_EQ(Utf8(output->GetRecordName(-1)), "");
    EXPECT_EQ(Utf8(output->GetRecordName(output->GetRecordCount())), "");

    O::RecordArray kept;
    output->CopyRecordsTo(kept);
    ASSERT_EQ(kept.size(), 2u);
    auto other = Fresh();
    // A record that is already there before the hand-over, to show that TakeRecordsFrom replaces
    // the list: the count is 2 afterwards, not 3.
    other->AddRecord(u"/elsewhere/c.jpg");
    other->TakeRecordsFrom(kept);
    // The array is left empty by the hand-over, so a caller that still needs the records must copy
    // them again.
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(other->GetRecordCount(), 2);
    EXPECT_EQ(Utf8(other->GetRecordName(0)), "/out/a.jpg");
    EXPECT_TRUE(other->GetRecordCode(u"/out/A.jpg", &code));
    EXPECT_EQ(code, 4);
    // An unknown name gives an empty value, but so could a record whose value was not set; it is
    // the count above that proves this record gone.
    EXPECT_EQ(Utf8(other->GetRecordValue(u"/elsewhere/c.jpg")), "");
}

TEST_F(AnOutputOption, turnsItsExistOptionIntoOneFlagAndItsMetadataIntoBits)
{
    struct Case
    {
        int option;
        int flags[4];
    };
    // The flags do not follow the order of the options: 6 raises the fourth, while 7, 8 and 9
    // raise the first, second and third. 5 and a value outside the range raise none.
    const Case cases[] = {{5, {0, 0, 0, 0}}, {6, {0, 0, 0, 1}}, {7, {1, 0, 0, 0}},
                          {8, {0, 1, 0, 0}}, {9, {0, 0, 1, 0}}, {-1, {0, 0, 0, 0}}};
    auto output = Fresh();
    for (const Case& c : cases)
    {
        output->SetOutputExistOption(c.option);
        // Starts at -1 so that a flag the call fails to write is not mistaken for 0.
        int f[4] = {-1, -1, -1, -1};
        output->GetOutputExistChoice(&f[0], &f[1], &f[2], &f[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f[i], c.flags[i]) << c.option << " flag " << i;
    }
    // The argument of SetMetadataBit is the bit's value, not its position: 11 is 8 + 2 + 1, adding
    // 4 gives 15, and clearing 1 gives 14.
    EXPECT_EQ(output->GetMetadata(), 11);
    output->SetMetadataBit(4, 1);
    EXPECT_EQ(output->GetMetadata(), 15);
    output->SetMetadataBit(1, 0);
    EXPECT_EQ(output->GetMetadata(), 14);
    EXPECT_FALSE(output->IsMetadataBit(1));
    EXPECT_TRUE(output->IsMetadataBit(8));
}

TEST_F(AnOutputOption, stampsEachLogItemWithTheLocalTime)
{
    const char* oldZone = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string saved = oldZone ? oldZone : "";
    ::setenv("TZ", "CET-1", 1); // an hour east of UTC, no summer time
    ::tzset();
    auto output = Fresh();
    // 2010-03-07 08:05:02 UTC is 09:05:02 here.
    output->AddLogItemAt(1267949102, u"a.jpg", u"written", u"3", u"");
    // 2 to the power of 62 seconds lies so far ahead that the year does not fit into an int, so
    // the conversion fails. The item is still added, with the fixed stamp of zeros and -1 checked
    // below.
    output->AddLogItemAt(static_cast<std::time_t>(1) << 62, u"", u"", u"", u""); // no local time
    const auto before = std::time(nullptr);
    output->AddLogItem(u"b.jpg", u"", u"", u"d");
    // The zone belongs to the whole process, so it is put back before the first ASSERT, which
    // would leave the test on failure and pass the changed zone on to later tests. A variable that
    // was not set is removed again, not set to an empty text.
    if (oldZone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(output->GetLog().size(), 3u);
    // In an item, texts[0] is the stamp and the four arguments follow in their order, so "3" is at
    // index 3.
    const _LogItem& first = *output->GetLog()[0];
    EXPECT_EQ(Utf8(first.texts[0]), "2010-03-07 09:05:02");
    EXPECT_EQ(Utf8(first.texts[1]), "a.jpg");
    EXPECT_EQ(Utf8(first.texts[3]), "3");
    EXPECT_EQ(Utf8(output->GetLog()[1]->texts[0]), "0000-00-00 -1:-1:-1");
    EXPECT_EQ(Utf8(output->GetLog()[2]->texts[4]), "d");
    // This stamp is the current time, so its length stands in for its value: ten characters of
    // date, a space and eight of time.
    EXPECT_EQ(output->GetLog()[2]->texts[0].GetLength(), 19);
    (void)before;
    output->ClearLog();
    EXPECT_TRUE(output->GetLog().empty());
}
} // namespace batch_output_option_test
