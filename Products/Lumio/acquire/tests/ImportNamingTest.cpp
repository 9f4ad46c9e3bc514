// Import naming: paths joined within their limits, the camera-file rule,
// rename templates, and the target paths a real import of a card gives by
// subfolder scheme, template, backup and what is already in the library.

#include "AcquireFixture.h"

#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"

namespace acquiretest
{
namespace
{
// AppendPath changes its first argument in place and returns whether the result fits. When a name
// does not fit, the path is left as it was, without the separator, so a caller can go on using the
// folder it had.
TEST(AnImportPath, isJoinedWithinTheLimitsOfFoldersAndFiles)
{
    // These are the longest paths that still pass: 247 characters for a folder and 259 for a file.
    // The separator counts too. A folder of 245 plus "/b" gives 247 and passes, 246 gives 248 and
    // fails; for files, 257 gives 259 and passes, 258 gives 260 and fails.
    const std::u16string folder247(247, u'a'), file259(259, u'a');
    struct Case
    {
        std::u16string path;
        // A null or empty name appends nothing, not even a separator. The path itself is still
        // measured, so 248 characters fail as a folder even with no name.
        const WCHAR* name;
        bool isFile;
        bool joined;
        std::u16string result;
    } cases[] = {
        {u"/pictures", u"2009", false, true, u"/pictures/2009"},
        {u"/pictures/", u"2009", false, true, u"/pictures/2009"},
        {u"/", u"x.jpg", true, true, u"/x.jpg"},
        {u"/pictures", nullptr, false, true, u"/pictures"},
        {u"/pictures", u"", true, true, u"/pictures"},
        {folder247, nullptr, false, true, folder247},
        {folder247 + u"b", nullptr, false, false, folder247 + u"b"},
        {std::u16string(246, u'a'), u"b", false, false, std::u16string(246, u'a')},
        {std::u16string(245, u'a'), u"b", false, true, std::u16string(245, u'a') + u"/b"},
        {std::u16string(257, u'a'), u"b", true, true, std::u16string(257, u'a') + u"/b"},
        {std::u16string(258, u'a'), u"b", true, false, std::u16string(258, u'a')},
        {std::u16string(260, u'a'), nullptr, true, false, std::u16string(260, u'a')},
        {file259, nullptr, true, true, file259},
    };
    for (const Case& c : cases)
    {
        // A copy is needed because the call changes the path, and the failure message below still
        // prints the original length.
        std::u16string path = c.path;
        // The name may be null, so it is tested before it goes into the message.
        EXPECT_EQ(AppendPath(path, c.name, c.isFile), c.joined) << N(c.path).size() << " " << (c.name ? N(c.name) : "");
        EXPECT_EQ(N(path), N(c.result)) << N(c.path).size();
    }
}

// The cases vary one part at a time. Letter case and a leading slash do not matter, and
// underscores count as letters where a dash does not. "10ABCDEF" fails because a letter stands
// where the third digit belongs, and the extension must have exactly three characters, so both JP
// and JPEG fail.
TEST(ACameraFilePath, isDCIMAFolderNumberedFrom100AndAFileNumberedFrom0001)
{
    const struct
    {
        const char16_t* path;
        bool camera;
    } cases[] = {
        {u"DCIM/100ABCDE/ABCD0001.JPG", true},
        {u"/DCIM/100ABCDE/ABCD0001.JPG", true},
        {u"dcim/999_____/a_Z_9999.c_1", true},
        {u"DCIM/099ABCDE/ABCD0001.JPG", false},
        {u"DCIM/100ABCDE/ABCD0000.JPG", false},
        {u"DCIM/100ABCDE/ABCD0001.JPEG", false},
        {u"DCIM/100ABCDE/ABCD0001.JP", false},
        {u"DCIM/10ABCDEF/ABCD0001.JPG", false},
        {u"DCIM/100ABCD-/ABCD0001.JPG", false},
        {u"DCIM/100ABCDE/ABC-0001.JPG", false},
        {u"DCIM/100ABCDE/ABCDE001.JPG", false},
        {u"MISC/100ABCDE/ABCD0001.JPG", false},
        {u"DCIM/100ABCDE/sub/ABCD0001.JPG", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCameraFilePath(c.path), c.camera) << N(c.path);
}

class ImportNaming : public AcquireTest
{
protected:
    // Sets the file's modification time, which touch reads as local time when no zone is given. A
    // failed ASSERT here leaves this helper, not the test that called it.
    void SetDate(const std::string& path, const char* date)
    {
        ASSERT_EQ(std::system(("touch -d '" + std::string(date) + "' " + Quote(path)).c_str()), 0);
    }
};

// Each case: files put on the card, the import's naming settings, what the
// library already holds, and where the files end up.
TEST_F(ImportNaming, putsEachFileWhereItsSchemeAndTemplateSay)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files; // on the card
        // A run of # becomes a counter padded to the length of the run, and * becomes the old base
        // name: "*_#" turns IMG_1 into IMG_1_1. Files that share a base name share a number, so
        // IMG_1.JPG and IMG_1.CR2 both become Trip_001.
        const char16_t* renameTemplate;
        // With 0 the subfolder mode has no effect: mode 4 then puts the file directly into the
        // library.
        int organise;
        int mode;
        const char16_t* subfolderText;
        // A backup changes the numbering. The same three files that give 001, 001 and 002 without
        // one give Trip_001 twice and Trip_001 (2) with it, and both folders must end up with the
        // same names.
        bool backup;
        // Taken names do not move the counter. With Trip_001 and Trip_001 (2) present, the first
        // picture becomes Trip_001 (3) and the second is still Trip_002.
        std::vector<std::string> already; // in the library
        // Lists only what the import adds; the files already there are joined to it before the
        // comparison.
        std::vector<std::string> library;
        std::vector<std::string> backupTree;
    } cases[] = {
        {"mode 3, yyyy-mm-dd, taken on 3 May 2009", {"DCIM/100CANON/IMG_0001.JPG"}, u"", 1, kSubfolderFileDate,
         u"yyyy-mm-dd", false, {}, {"2009-05-03/IMG_0001.JPG"}, {}},
        {"mode 4", {"DCIM/100CANON/IMG_0001.JPG"}, u"", 1, kSubfolderSourceFolder, u"", false, {},
         {"DCIM/100CANON/IMG_0001.JPG"}, {}},
        {"mode 4 without organising", {"DCIM/100CANON/IMG_0001.JPG"}, u"", 0, kSubfolderSourceFolder, u"", false, {},
         {"IMG_0001.JPG"}, {}},
        {"mode 0, a fixed text", {"DCIM/100CANON/IMG_0001.JPG"}, u"", 1, kSubfolderFixedText, u"Holiday", false, {},
         {"Holiday/IMG_0001.JPG"}, {}},
        {"Trip_###: one base name, one new name",
         {"DCIM/100CANON/IMG_1.JPG", "DCIM/100CANON/IMG_1.CR2", "DCIM/100CANON/IMG_2.JPG"},
         u"Trip_###",
         0,
         kSubfolderSourceFolder,
         u"",
         false,
         {},
         {"Trip_001.CR2", "Trip_001.JPG", "Trip_002.JPG"},
         {}},
        {"Trip_### with a backup: the hits count twice",
         {"DCIM/100CANON/IMG_1.JPG", "DCIM/100CANON/IMG_1.CR2", "DCIM/100CANON/IMG_2.JPG"},
         u"Trip_###",
         0,
         kSubfolderSourceFolder,
         u"",
         true,
         {},
         {"Trip_001 (2).JPG", "Trip_001.CR2", "Trip_001.JPG"},
         {"Trip_001 (2).JPG", "Trip_001.CR2", "Trip_001.JPG"}},
        {"*_#", {"DCIM/100CANON/IMG_1.JPG"}, u"*_#", 0, kSubfolderSourceFolder, u"", false, {}, {"IMG_1_1.JPG"}, {}},
        {"a/b:c", {"DCIM/100CANON/IMG_1.JPG"}, u"a/b:c", 0, kSubfolderSourceFolder, u"", false, {}, {"a-b-c.JPG"}, {}},
        {"a name already taken", {"DCIM/100CANON/IMG_1.JPG", "DCIM/100CANON/IMG_2.JPG"}, u"Trip_###", 0,
         kSubfolderSourceFolder, u"", false, {"Trip_001.JPG", "Trip_001 (2).JPG"},
         {"Trip_001 (3).JPG", "Trip_002.JPG"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The three folders are emptied for each case, since leftover files would count as taken
        // names or show up in the trees.
        fs::remove_all(Card());
        fs::remove_all(Library());
        fs::remove_all(dir + "/backup");
        for (const std::string& file : c.files)
        {
            if (file.ends_with(".CR2"))
                PutOnCard(kCameraRaw, file);
            else
                MakeJpeg(OnCard(file));
            // The date is set after the file is written, because writing would set it to the
            // present again.
            SetDate(OnCard(file), "2009-05-03 12:00");
        }
        for (const std::string& file : c.already)
            MakeJpeg(Library() + "/" + file);
        auto info = NewImport(Card());
        info->SetRenameTemplate(c.renameTemplate);
        info->SetOrganise(c.organise);
        // The second argument is true for modes from kSubfolderToday to kSubfolderFileDate, so the
        // test relies on the order of those constants. The fixed text and the source folder are
        // passed with false.
        info->SetSubfolder(c.subfolderText, c.mode >= kSubfolderToday && c.mode <= kSubfolderFileDate, c.mode);
        if (c.backup)
            info->SetBackupFolder(W(dir + "/backup"));
        ImportAll(*info);
        EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
        std::vector<std::string> expected = c.library;
        for (const std::string& file : c.already)
            expected.push_back(file);
        // Tree is compared as an ordered list, so the joined names are sorted first. A space sorts
        // before a dot, which puts "Trip_001 (2).JPG" ahead of "Trip_001.CR2". The backup tree is
        // not sorted here and must be written in that order in the table.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Tree(Library()), expected);
        if (c.backup)
            EXPECT_EQ(Tree(dir + "/backup"), c.backupTree);
    }
}

// The file's date in the output format "yyyy/MM/dd HH:mm:ss".
TEST_F(ImportNaming, turnsADateTagsSlashesAndColonsIntoDashes)
{
    const std::string file = MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    SetDate(file, "2009-05-03 10:11:12");
    constexpr int kModified = 10; // the file's modification date
    CMetadataHandler* handler = catalog->GetMetadataHandler();
    ASSERT_NE(handler, nullptr);
    CWideString placeholder;
    // The placeholder is built by the program's own formatter, so the test does not depend on how
    // a field is spelled in a template.
    CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, handler->GetTagGroup(kModified), kModified);
    ASSERT_GT(placeholder.GetLength(), 2) << N(placeholder.GetText());
    auto info = NewImport(Card());
    info->SetRenameTemplate((std::u16string(placeholder.GetText()) + u"_#").c_str());
    ImportAll(*info);
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
    // The date reads 2009/05/03 10:11:12. Left in, its slashes would split the name into folders.
    // The counter adds _1, unpadded because the template has a single #.
    EXPECT_EQ(Tree(Library()), std::vector<std::string>{"2009-05-03 10-11-12_1.JPG"});
}

// The built-in templates on camera pictures that are not catalogued yet:
// their EXIF date taken and camera model come from the files themselves.
TEST_F(ImportNaming, namesFilesByTheBuiltInTemplatesBeforeTheyAreCatalogued)
{
    // The sample pictures belong to an installed Go library, so this test needs that package on
    // the machine.
    const std::string samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    PutOnCard(samples + "has-lens-info.jpg", "DCIM/100APPLE/IMG_0001.JPG");
    PutOnCard(samples + "geodegrees_as_string.jpg", "DCIM/100APPLE/IMG_0002.JPG");
    // The peer's reading of the two files.
    EXPECT_EQ(Capture("exiftool -s -s -s -DateTimeOriginal -Model " + Quote(OnCard("DCIM/100APPLE/IMG_0001.JPG"))),
              "2014:09:01 15:03:47\niPhone 4S\n");
    EXPECT_EQ(Capture("exiftool -s -s -s -DateTimeOriginal -Model " + Quote(OnCard("DCIM/100APPLE/IMG_0002.JPG"))),
              "2014:04:26 19:09:19\nHTC One_M8\n");
    CRenameTemplateMap builtIn;
    {
        // The block ends the hold on the acquire options before the imports below start; builtIn
        // keeps the templates.
        auto acquire = options->GetAcquireOptions();
        acquire.Lock()->GetBuiltInRenameTemplates(builtIn);
    }
    // The table below covers these three by name, so a new built-in template needs a new row
    // there.
    ASSERT_EQ(builtIn.GetCount(), 3);
    struct Case
    {
        const char16_t* name;
        // The number follows the order on the card, the list follows the sorted names. That is why
        // the April picture, second on the card, stands first with 002.
        std::vector<std::string> library;
    } cases[] = {
        {u"Date taken and number", {"2014-04-26 19-09-19_002.JPG", "2014-09-01 15-03-47_001.JPG"}},
        {u"Name and number", {"IMG_0001_001.JPG", "IMG_0002_002.JPG"}},
        {u"Camera model and number", {"HTC One_M8_002.JPG", "iPhone 4S_001.JPG"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(c.name));
        // The card is left alone: the same two pictures are imported for each template, into an
        // emptied library.
        fs::remove_all(Library());
        TRenameTemplate chosen;
        ASSERT_TRUE(builtIn.Lookup(c.name, chosen));
        auto info = NewImport(Card());
        info->SetRenameTemplate(chosen.templateText.GetString());
        ImportAll(*info);
        EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{});
        EXPECT_EQ(Tree(Library()), c.library);
    }
}

TEST_F(ImportNaming, cancelsTheImportWhenALongDestinationCannotTakeAnySubfolder)
{
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    std::string destination = Library() + "/";
    // Pads the last folder name so that the whole path has exactly 250 characters, already over
    // the folder limit of 247 that AppendPath keeps. The temporary path must be shorter than 250,
    // or the unsigned subtraction would wrap.
    destination += std::string(250 - destination.size(), 'd');
    ASSERT_EQ(destination.size(), 250u);
    auto info = NewImport(Card());
    info->SetDestinationFolder(W(destination));
    info->SetOrganise(1);
    info->SetSubfolder(u"", 0, kSubfolderSourceFolder);
    ImportAll(*info);
    EXPECT_TRUE(info->IsCancelled());
    // The one message stands for the whole import, not for a single file. A cancelled import still
    // counts as finished.
    EXPECT_EQ(Texts(info->GetErrors()), std::vector<std::string>{N(LoadAppString(IDS_IMPORT_NO_DESTINATION).GetString())});
    EXPECT_EQ(Tree(destination), std::vector<std::string>{});
    EXPECT_TRUE(info->IsFinished());
}

TEST_F(ImportNaming, numbersTakenNamesWithText695)
{
    // The text takes the base name, the number and the extension with its dot, in that order.
    // Numbering starts at 2, so a taken IMG_0001.JPG leads to "IMG_0001 (2).JPG". A translation
    // that changed the order of the placeholders would break the names.
    EXPECT_EQ(N(LoadAppString(IDS_IMPORT_NUMBERED_NAME).GetString()), "%s (%d)%s");
    MakeJpeg(OnCard("DCIM/100CANON/IMG_0001.JPG"));
    MakeJpeg(Library() + "/IMG_0001.JPG");
    auto info = NewImport(Card());
    ImportAll(*info);
    EXPECT_EQ(Tree(Library()), (std::vector<std::string>{"IMG_0001 (2).JPG", "IMG_0001.JPG"}));
    // Shows that the numbered file is the one from the card and arrived unchanged.
    EXPECT_EQ(Bytes(Library() + "/IMG_0001 (2).JPG"), Bytes(OnCard("DCIM/100CANON/IMG_0001.JPG")));
}
} // namespace
} // namespace acquiretest
