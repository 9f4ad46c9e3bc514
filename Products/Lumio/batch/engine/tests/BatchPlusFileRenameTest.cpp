// Rename templates: "#" runs as numbers and letters, "*" with the source's
// extension held back, backslash escapes, the characters that cannot stand
// in a file name, and the extension rules at the end.
#include "Products/Lumio/batch/engine/BatchPlusFileRename.h"

#include <gtest/gtest.h>

#include <string>

namespace batch_rename_test
{
std::string Expand(const char* source, const char* templateText, int counter, int numbering)
{
    BatchPlusFileRename rename;
    CString out(u"left over");
    rename.ExpandTemplate(CString(source), CString(templateText), counter, numbering, out, DirEntryRefCountPtr(),
                          /*metadata=*/1);
    return out.ToUtf8();
}

TEST(ARenameTemplate, expandsNumbersLettersNamesEscapesAndExtensions)
{
    struct Case
    {
        const char* source;
        const char* templateText;
        int counter;
        int numbering;
        const char* name;
    };
    const Case cases[] = {
        {"pic", "##", 7, 1, "07"},
        {"pic", "##", 123, 1, "123"},
        {"pic", "img_###", 27, 0, "img_ABB"},
        {"holiday.2009", "*", 0, 1, "holiday.2009"},
        {"pic", "a_*.x", 0, 1, "a_pic.x"},
        {"holiday.2009", "a_*.x", 0, 1, "a_holiday.x"},
        {"holiday.2009", "new_*.", 0, 1, "new_holiday"}, // a final ".": no extension
        {"pic", "\\#_#", 4, 1, "#_4"},
        {"pic", "a\\\\b", 0, 1, "a-b"}, // the escaped backslash is no name character
        {"pic", "x:y/z", 0, 1, "x-y-z"},
        {"pic", "a*b?c\"d<e>f|g", 0, 1, "apicb-c-d-e-f-g"},
        {"pic", "tab\there", 0, 1, "tab-here"},
        // The name goes in as it is: nothing formats it afterwards.
        {"50%", "*", 0, 1, "50%"},
        {"50%.off", "*_##", 3, 1, "50%_03.off"},
        {"pic", "100%_#", 1, 1, "100%_1"},
        // A single backslash at the end has nothing to take.
        {"pic", "name\\", 0, 1, "name"},
        {"pic.jpeg", "name\\", 0, 1, "name.jpeg"},
        // A "." of the template before "*" stays with a source without one.
        {"pic", "v1.0_*", 0, 1, "v1.0_pic"},
        {"pic", "##", -5, 1, "-5"},
        {"pic", "####", -5, 1, "-005"},
        {"pic", "###", -5, 0, "AAA"}, // a negative counter in letters counts as 0
        {"", "", 0, 1, ""},
        {"pic.", "*", 0, 1, "pic"}, // a final "." of the name goes
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.source, c.templateText, c.counter, c.numbering), c.name)
            << c.source << " by " << c.templateText << " with " << c.counter;

    // A "#" run longer than the letter buffer is cut to it.
    const std::string many(400, '#');
    EXPECT_EQ(Expand("pic", many.c_str(), 1, 0).size(), size_t(BatchPlusFileRename::kLetterBufferSize - 1));
    EXPECT_EQ(Expand("pic", many.c_str(), 1, 1), std::string(260, '0') + "1");
}

TEST(ARenameTemplate, writesLettersInBaseTwentySixPaddedWithA)
{
    struct Case
    {
        int width, counter;
        const char* letters;
    };
    const Case cases[] = {
        {1, 0, "A"},   {1, 25, "Z"},    {1, 26, "BA"},  {4, 27, "AABB"},
        {1, 675, "ZZ"}, {1, 676, "BAA"}, {3, -1, "AAA"}, {0, 0, "A"},
        {1, 2147483647, "GYTISYX"},
    };
    for (const Case& c : cases)
    {
        WCHAR buffer[BatchPlusFileRename::kLetterBufferSize];
        BatchPlusFileRename::FormatLetters(buffer, c.width, c.counter);
        EXPECT_EQ(CString(buffer).ToUtf8(), c.letters) << c.counter << " at width " << c.width;
    }
    WCHAR buffer[BatchPlusFileRename::kLetterBufferSize];
    BatchPlusFileRename::FormatLetters(buffer, 100000, 3);
    EXPECT_EQ(CString(buffer).GetLength(), BatchPlusFileRename::kLetterBufferSize - 1) << "held to the buffer";
    EXPECT_EQ(buffer[BatchPlusFileRename::kLetterBufferSize - 2], u'D');

    for (const auto& [value, digits] : {std::pair{0, 0}, {-3, 0}, {1, 1}, {25, 1}, {26, 2}, {675, 2}, {676, 3}})
        EXPECT_EQ(GetLetterDigitCount(value), digits) << value;
}
} // namespace batch_rename_test

#include "Common/foundation/TextConvert.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Platform/windows/Resource.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace batch_rename_test
{
namespace fs = std::filesystem;

// A camera JPEG of goexif's samples with its date taken.
constexpr const char* kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

std::string Peer(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            text += line;
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class ARenameTemplateWithMetadata : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installed plug-ins, as the program finds them beside itself.
        CPlugInManager& plugIns = GetPlugInManager();
        if (!plugIns.CanDecodeExtensionOf(u"x.jpg"))
        {
            const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
            plugIns.SetProgramFolder(CString(installed.substr(0, installed.find_last_of('/')).c_str()).GetString());
            PlugInHostInfo info;
            info.productName = u"Lumio";
            info.silent = 1;
            plugIns.Initialize(info);
            plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
        }
        dm.Initialize();
        texts = win::LoadResourceModule(LUMIO_METADATA_RESOURCES);
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
        handler = dm.GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        options = std::make_unique<COptions>(CString(kProductKeyPath));
        // A copy whose modification time exiftool sets from its date taken.
        folder = fs::path(LUMIO_BINARY_DIR) / ("batch-rename-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        copy = folder / "has-lens-info.jpg";
        fs::copy_file(kCameraJpeg, copy, fs::copy_options::overwrite_existing);
        ASSERT_EQ(std::system(("/usr/bin/exiftool -q -overwrite_original '-FileModifyDate<DateTimeOriginal' '" +
                               copy.string() + "'").c_str()),
                  0);
        entry = dm.GetDirEntry(CString(copy.string().c_str()).GetString());
        ASSERT_FALSE(entry.IsNull());
    }
    void TearDown() override
    {
        entry = DirEntryRefCountPtr();
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previous);
        if (texts)
            win::FreeResourceModule(texts);
        fs::remove_all(folder);
    }
    // The placeholder of the file's modification date ("<File:Modified>"):
    // the EXIF fields need the catalog's field set, which this data manager
    // has not opened.
    std::string DatePlaceholder()
    {
        const int tag = kModifiedTag;
        CWideString text;
        CMetadataUtility::FormatFieldPlaceholder(text, handler, handler->GetTagGroup(tag), tag);
        return text.GetText() ? CString(text.GetText()).ToUtf8() : std::string();
    }
    void SetFormats(int custom, const WCHAR* date, const WCHAR* time)
    {
        auto browser = options->GetBrowserOptions();
        auto guard = browser.Lock();
        guard->outputCustomFormatSelected = custom;
        guard->outputCustomDateFormat = date;
        guard->outputCustomTimeFormat = time;
    }
    std::string Expand(const std::string& templateText, bool services = true)
    {
        BatchPlusFileRename rename;
        if (services)
        {
            rename.SetDataManager(&dm);
            rename.SetOptions(options.get());
        }
        CString out;
        rename.ExpandTemplate(u"has-lens-info", CString(templateText.c_str()), 1, 1, out, entry, /*metadata=*/1);
        return out.ToUtf8();
    }

    static constexpr int kModifiedTag = 10;
    fs::path folder, copy;
    CDataManager dm{u"", 0};
    HINSTANCE texts = nullptr;
    HINSTANCE previous = nullptr;
    CMetadataHandler* handler = nullptr;
    std::unique_ptr<COptions> options;
    DirEntryRefCountPtr entry;
};

TEST_F(ARenameTemplateWithMetadata, fillsADatePlaceholderFromTheFileByTheCustomFormatOrTheLocalesOwn)
{
    const std::string placeholder = DatePlaceholder();
    ASSERT_EQ(placeholder.front(), '<') << placeholder;
    // exiftool's reading of the file's date, which it set from the date
    // taken ("2014:09:01 15:03:47").
    const std::string taken =
        Peer("/usr/bin/exiftool -s3 -d '%Y-%m-%d %Hh%M' -FileModifyDate '" + copy.string() + "'");
    ASSERT_EQ(taken, "2014-09-01 15h03");
    ASSERT_EQ(taken.size(), 16u) << taken;

    SetFormats(1, u"yyyy-MM-dd", u"HH'h'mm");
    EXPECT_EQ(Expand("shot " + placeholder + " ##"), "shot " + taken + " 01");
    // A time format with ":" gives a name with "-" there.
    SetFormats(1, u"yyyyMMdd", u"HH:mm");
    EXPECT_EQ(Expand(placeholder), taken.substr(0, 4) + taken.substr(5, 2) + taken.substr(8, 2) + " " +
                                       taken.substr(11, 2) + "-" + taken.substr(14, 2));

    // The custom format off: the locale's own form, not the custom one.
    SetFormats(0, u"yyyy-MM-dd", u"HH'h'mm");
    const std::string own = Expand(placeholder);
    EXPECT_NE(own, taken);
    // The locale's short date and time ("09/01/14 15:03:47" in English),
    // their separators made "-".
    EXPECT_NE(own.find("14"), std::string::npos) << own;
    EXPECT_NE(own.find("15-03"), std::string::npos) << own;
    EXPECT_EQ(own.find_first_of("\\/:*?\"<>|"), std::string::npos) << own;

    // Without the services the placeholder is no metadata: its characters
    // that cannot stand in a name become "-".
    const std::string bare = Expand(placeholder, /*services=*/false);
    EXPECT_EQ(bare.find_first_of("<>:"), std::string::npos) << bare;
    EXPECT_EQ(bare.front(), '-');
}
} // namespace batch_rename_test
