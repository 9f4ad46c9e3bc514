// The batch rename tool's name builder: numbers and letters, "*" and
// escapes, the extension and case rules, search and replace (with its limit
// when case does not count), placeholders from a camera JPEG, the template a
// file name gives, the settings under the product key and the preview names
// of files grouped by base name.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/batch/tools/BatchRename.h"
#include "Platform/windows/Resource.h"

namespace batch_rename_builder_test
{
using namespace tooltest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

class BatchRenameBuilder : public ToolTest
{
protected:
    std::string Build(const char* oldName, const char* templateText, int number, int caseOption = 0,
                      int letters = 0, int replace = 0, const char* searchFor = "", const char* replaceWith = "",
                      const DirEntryRefCountPtr& entry = DirEntryRefCountPtr())
    {
        CString name(u"left over");
        rename.BuildNewName(CString(oldName), CString(templateText), number, caseOption, letters, replace,
                            CString(searchFor), CString(replaceWith), entry, name);
        return name.ToUtf8();
    }
    CDirRefTable changed, added, removed;
    CBatchRename rename{&host, &changed, &added, &removed, u"Lumio12.chm"};
};

TEST_F(BatchRenameBuilder, buildsNamesFromNumbersLettersNamesEscapesExtensionsAndCase)
{
    struct Case
    {
        const char* oldName;
        const char* templateText;
        int number, caseOption, letters;
        const char* expected;
    };
    const Case cases[] = {
        {"a.jpg", "########", 7, 0, 0, "00000007.jpg"},
        {"a.jpg", "#", 0, 0, 1, "A.jpg"},
        {"a.jpg", "#", 25, 0, 1, "Z.jpg"},
        {"a.jpg", "#", 26, 0, 1, "BA.jpg"},
        {"a.jpg", "##", 1, 0, 1, "AB.jpg"},
        {"a.jpg", "##", 123, 0, 0, "123.jpg"}, // longer than the run
        {"IMG_1.jpg", "*_###", 5, 0, 0, "IMG_1_005.jpg"},
        {"x.png", "\\#*", 0, 0, 0, "#x.png"},
        {"x.png", "a\\*b\\\\", 0, 0, 0, "a-b-.png"}, // escaped, "*" and "\" still cannot stand in a name
        {"x.png", "end\\", 0, 0, 0, "end-.png"},     // a lone final "\" is copied, then made "-"
        // A final "." leaves no extension; a template's own extension stays
        // whatever the old one was, option 2 lower-casing it.
        {"IMG_1.JPG", "trip_##.", 3, 0, 0, "trip_03"},
        {"IMG_1.JPG", "trip.TIF", 3, 0, 0, "trip.TIF"},
        {"IMG_1.JPG", "trip.TIF", 3, 2, 0, "trip.tif"},
        // The copied old extension follows options 2 and 5.
        {"IMG_1.JPG", "*", 0, 2, 0, "IMG_1.jpg"},
        {"IMG_1.jpg", "*", 0, 5, 0, "IMG_1.JPG"},
        // Case options on a name with an extension and on a dotless one.
        {"IMG_1.JPG", "*", 0, 1, 0, "img_1.JPG"},
        {"IMG_1.JPG", "*", 0, 6, 0, "IMG_1.JPG"},
        {"img_1.jpg", "*", 0, 6, 0, "IMG_1.JPG"},
        {"IMG_1.JPG", "*", 0, 3, 0, "img_1.jpg"},
        {"IMG_1.JPG", "*", 0, 4, 0, "IMG_1.JPG"},
        {"Readme", "*", 0, 2, 0, "Readme"},
        {"Readme", "*", 0, 5, 0, "Readme"},
        {"Readme", "*", 0, 1, 0, "readme"},
        {"Readme", "*", 0, 6, 0, "README"},
        // A "%" of the old name stays single.
        {"50%.jpg", "*", 0, 0, 0, "50%.jpg"},
        {"50%.jpg", "*_#", 2, 0, 0, "50%_2.jpg"},
        // Characters no name holds become "-".
        {"a.jpg", "x:y/z?", 0, 0, 0, "x-y-z-.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Build(c.oldName, c.templateText, c.number, c.caseOption, c.letters), c.expected)
            << c.oldName << " by " << c.templateText << " with " << c.number;
}

TEST_F(BatchRenameBuilder, searchesAndReplacesWithOrWithoutCaseAndStopsAtTheLimitWhenCaseDoesNotCount)
{
    EXPECT_EQ(Build("IMG_1.jpg", "*", 0, 0, 0, 1, "img", "Pic"), "Pic_1.jpg");
    EXPECT_EQ(Build("img_IMG.jpg", "*", 0, 0, 0, 1, "IMG", "x"), "x_x.jpg");
    // The extension takes part; nothing happens with replacing off or an
    // empty search text.
    EXPECT_EQ(Build("a.JPG", "*", 0, 0, 0, 1, ".jpg", ".jpeg"), "a.jpeg");
    EXPECT_EQ(Build("IMG_1.jpg", "*", 0, 0, 0, 0, "img", "Pic"), "IMG_1.jpg");
    EXPECT_EQ(Build("IMG_1.jpg", "*", 0, 0, 0, 1, "", "Pic"), "IMG_1.jpg");
    // A replacement holding the search text is not searched again.
    EXPECT_EQ(Build("aaa.x", "*", 0, 0, 0, 1, "a", "aa"), "aaaaaa.x");

    // Hits at 519 and 520: only the first is replaced.
    const std::string padding(519, 'p');
    const std::string oldName = padding + "XY" + ".jpg"; // "xy" at 519, ".j" at 521
    const std::string both = padding + "Q" + "Y" + ".jpg";
    EXPECT_EQ(Build(oldName.c_str(), "*", 0, 0, 0, 1, "x", "Q"), both);
    const std::string at520 = padding + "_" + "XY.jpg"; // "x" at 520
    EXPECT_EQ(Build(at520.c_str(), "*", 0, 0, 0, 1, "x", "Q"), at520) << "a hit at 520 ends the search";
    // Case counting: every hit, wherever it is.
    rename.m_caseSensitive = 1;
    EXPECT_EQ(Build(at520.c_str(), "*", 0, 0, 0, 1, "X", "Q"), padding + "_QY.jpg");
    EXPECT_EQ(Build("IMG_1.jpg", "*", 0, 0, 0, 1, "img", "Pic"), "IMG_1.jpg");
}

TEST_F(BatchRenameBuilder, fillsPlaceholdersFromTheFileAndMakesTheirColonsDashes)
{
    const std::string copy = Path("pics/has-lens-info.jpg");
    fs::copy_file(kSamples + "has-lens-info.jpg", copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Shell("/usr/bin/exiftool -q -overwrite_original '-FileModifyDate<DateTimeOriginal' " + Quote(copy)), 0);
    const std::string taken = PeerText("/usr/bin/exiftool -s3 -d '%Y/%m/%d %H:%M' -FileModifyDate " + Quote(copy));
    ASSERT_EQ(taken.substr(0, 16), "2014/09/01 15:03");

    COptions options(CString(productKey.c_str()));
    {
        auto browser = options.GetBrowserOptions();
        auto guard = browser.Lock();
        guard->outputCustomFormatSelected = 1;
        guard->outputCustomDateFormat = u"yyyy/MM/dd";
        guard->outputCustomTimeFormat = u"HH:mm";
    }
    rename.SetServices(&data, &options);
    // The fields' names are the metadata library's texts.
    HINSTANCE texts = win::LoadResourceModule(LUMIO_METADATA_RESOURCES);
    ASSERT_NE(texts, nullptr);
    HINSTANCE previous = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(texts);
    SetStringResourceLoader(&LoadStringW);
    struct Restore
    {
        HINSTANCE texts, previous;
        ~Restore()
        {
            SetStringResourceLoader(nullptr);
            win::SetDefaultResourceModule(previous);
            win::FreeResourceModule(texts);
        }
    } restore{texts, previous};
    CMetadataHandler* handler = data.GetMetadataHandler();
    ASSERT_NE(handler, nullptr);
    constexpr int kModifiedTag = 10; // the file's modification date
    CWideString placeholder;
    CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, handler->GetTagGroup(kModifiedTag), kModifiedTag);
    ASSERT_TRUE(placeholder.GetText());
    const std::string tag = CString(placeholder.GetText()).ToUtf8();
    ASSERT_EQ(tag.front(), '<') << tag;

    const std::string name = Build("has-lens-info.jpg", ("shot " + tag + " #").c_str(), 4, 0, 0, 0, "", "",
                                   Entry(copy));
    EXPECT_EQ(name, "shot 2014-09-01 15-03 4.jpg");
}

TEST_F(BatchRenameBuilder, derivesATemplateAndItsNumberFromTheLastDigitsBeforeTheExtension)
{
    struct Case
    {
        const char* fileName;
        const char* templateText;
        int number;
    };
    const Case cases[] = {
        {"IMG_0042.JPG", "IMG_####", 42},
        {"Holiday.jpg", "Holiday###", 0},
        {"a1b22.c3", "a1b##", 22},
        {"0042", "####", 42},
        {"DSC_1234_5.tif", "DSC_1234_#", 5},
        {".hidden7", "###", 7}, // a "." in front: the digits from the end, then cut at that "."
        {"", "###", 0},
    };
    for (const Case& c : cases)
    {
        CString templateText(u"left over");
        EXPECT_EQ(CBatchRename::DeriveTemplateFromName(CString(c.fileName), templateText), c.number) << c.fileName;
        EXPECT_EQ(templateText.ToUtf8(), c.templateText) << c.fileName;
    }
}

TEST_F(BatchRenameBuilder, writesAndReadsSequenceLettersAsBase26WithAForZero)
{
    struct Case
    {
        std::int64_t number;
        int least;
        const char* letters;
    };
    const Case cases[] = {{0, 1, "A"}, {0, 0, ""}, {25, 1, "Z"}, {26, 1, "BA"}, {1, 2, "AB"},
                          {27, 4, "AABB"}, {-3, 2, "AA"}, {26LL * 26 * 26 - 1, 1, "ZZZ"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(NumberToLetters(c.number, c.least).ToUtf8(), c.letters) << c.number;
        if (c.number >= 0 && *c.letters)
            EXPECT_EQ(LettersToNumber(CString(c.letters)), c.number) << c.letters;
    }
    EXPECT_EQ(LettersToNumber(CString()), 0);
    EXPECT_EQ(LettersToNumber(u"D"), 3);
    for (auto [n, k] : std::vector<std::pair<std::int64_t, int>>{{-1, 0}, {0, 0}, {1, 1}, {25, 1}, {26, 2},
                                                                 {675, 2}, {676, 3}})
        EXPECT_EQ(LettersNeeded(n), k) << n;
}

TEST_F(BatchRenameBuilder, loadsItsDefaultsKeepsWhatWasSavedAndNumbersFilesByTheirGroup)
{
    // Two files of one base name share a number; the preview follows the
    // stored template and fixed start value.
    const std::vector<std::string> names = {"IMG_1.jpg", "IMG_1.wav", "beach.png", "IMG_2.jpg"};
    std::vector<std::string> paths;
    for (const std::string& name : names)
    {
        paths.push_back(Path("pics/" + name));
        std::ofstream(paths.back()) << "x";
    }
    CDirRefTable files = Entries(paths);

    rename.LoadSettings(productKey, &files);
    EXPECT_EQ(rename.m_template.ToUtf8(), "########");
    EXPECT_EQ(rename.m_fixedValue, 1u);
    EXPECT_EQ(rename.m_useTemplate, 1u);
    EXPECT_EQ(rename.m_saveSettings, 1);
    EXPECT_EQ(rename.m_historyValue.ToUtf8(), "RenameHistTemplates");
    EXPECT_EQ(rename.PreviewName(0).ToUtf8(), "00000001.jpg");

    rename.m_template = u"Trip_##";
    rename.m_fixedValue = 10;
    rename.m_fileNameCase = batchrename::kCaseAllUpper;
    rename.m_searchFor = u"trip";
    rename.m_replaceWith = u"Tour";
    rename.SaveSettings();

    CBatchRename again(&host, &changed, &added, &removed, u"Lumio12.chm");
    again.LoadSettings(productKey, &files);
    EXPECT_EQ(again.m_template.ToUtf8(), "Trip_##");
    EXPECT_EQ(again.m_fixedValue, 10u);
    EXPECT_EQ(again.m_fileNameCase, 6u);
    EXPECT_EQ(again.m_searchFor.ToUtf8(), "trip");
    EXPECT_EQ(again.m_replaceWith.ToUtf8(), "Tour");
    const std::vector<std::string> expected = {"TRIP_10.JPG", "TRIP_10.WAV", "TRIP_11.PNG", "TRIP_12.JPG"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again.PreviewName(i).ToUtf8(), expected[i]) << names[i];
    EXPECT_EQ(again.PreviewName(4).ToUtf8(), "") << "no such file";

    // An empty stored template reads as the default.
    CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetString(u"BatchRenameTemplate", u"");
    again.LoadSettings(productKey, &files);
    EXPECT_EQ(again.m_template.ToUtf8(), "########");
}
} // namespace batch_rename_builder_test
