// The picture tools' shared output, through the resize tool on pictures
// ImageMagick makes: the output's name per file output, a free name by
// number (none left: skipped with the exists line, nothing replaced), the
// existing-file question answered for all, read-only sources skipped for
// all, an optical volume, a failed file followed by the next; and the
// resize tool's sizes as tables (percentages, fit modes, the condition,
// printed sizes), a picture of the size already, the unit a first run
// takes by the measurement system, and the EXIF resolution after a
// printed-size run (exiftool) with the date kept.
#include "ToolTestSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Volumes.h"
#include "Products/Lumio/batch/tools/BatchResize.h"
#include "Products/Lumio/batch/tools/BatchToolOutput.h"

#include <sys/stat.h>

namespace batch_tool_output_test
{
using namespace tooltest;

constexpr int kWrite = 4580, kWriteAll = 4581, kSkip = 4578, kSkipAll = 4579;

class BatchToolOutput : public ToolTest
{
protected:
    void Set(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    void SetText(LPCWSTR name, const std::string& value)
    {
        CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetString(name, W(value).c_str());
    }
    std::string Make(const std::string& path, const std::string& size = "40x30")
    {
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_EQ(Shell("/usr/bin/convert -size " + size + " gradient:red-blue " + Quote(path)), 0);
        return path;
    }
    // The resize tool loaded from the stored settings on the files, each
    // file processed without a wizard; the error lines joined by "|".
    std::string RunResize(const std::vector<std::string>& paths, std::vector<int>* results = nullptr)
    {
        CDirRefTable files = Entries(paths);
        CBatchResize tool(&host, &changed, &added, &removed, u"Lumio.chm");
        tool.LoadSettings(productKey, W(Path("out")), &files);
        for (int i = 0; i < files.GetCount(); ++i)
        {
            const int result = tool.ProcessFile(i, nullptr);
            if (results)
                results->push_back(result);
        }
        std::string lines;
        for (const std::u16string& line : tool.GetErrorList())
            lines += N(line) + "|";
        return lines;
    }
    static std::string Line(const std::string& name, UINT text) { return name + " : " + N(batchtools::ToolText(text)) + "|"; }
    // The question on show (not the one answered last).
    static HWND Question(UINT title)
    {
        HWND box = WizardScript::Dialog(batchtools::ToolText(title));
        return box && GetDlgItem(box, 4577) && GetDlgItem(box, kSkipAll) ? box : nullptr;
    }
    WizardScript::Step Answer(UINT title, int button, int* asked)
    {
        return [this, title, button, asked] {
            HWND box = Question(title);
            if (!box || box == answered)
                return false;
            answered = box;
            ++*asked;
            WizardScript::Click(box, button);
            return true;
        };
    }
    std::string Size(const std::string& path) { return PeerText("/usr/bin/identify -format '%w %h' " + Quote(path)); }
    HWND answered = nullptr;
    CDirRefTable changed, added, removed;
};

TEST_F(BatchToolOutput, namesTheOutputOfEachFileOutput)
{
    CBatchResize tool(&host, &changed, &added, &removed, u"Lumio.chm");
    CBatchToolOutput output(&tool, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"});
    output.suffix = u"x";
    output.outputFolder = u"/out";
    const struct
    {
        int mode;
        const char16_t *source, *output;
    } rows[] = {
        {batchtools::kOutputOverSource, u"/a/b.jpg", u"/a/b.jpg"},
        {batchtools::kOutputBesideSource, u"/a/b.jpg", u"/a/b_x.jpg"},
        {batchtools::kOutputBesideSource, u"/a/b", u"/a/b_x"},
        {batchtools::kOutputBesideSource, u"/a.d/b", u"/a.d/b_x"},
        {batchtools::kOutputBesideSource, u"/a/b.tar.gz", u"/a/b.tar_x.gz"},
        {batchtools::kOutputInFolder, u"/a/b.jpg", u"/out/b.jpg"},
    };
    for (const auto& row : rows)
    {
        output.fileOutput = row.mode;
        EXPECT_EQ(N(output.GetOutputName(row.source)), N(row.output)) << row.mode << " " << N(row.source);
    }
}

// Overwrite 3: b.jpg and b_2.jpg taken give b_3.jpg; with _2 to _98 all
// taken the file is skipped with the exists line and nothing is replaced.
TEST_F(BatchToolOutput, takesTheFirstFreeNumberAndSkipsWhenNoneIsLeft)
{
    const std::string source = Make(Path("pics/b.jpg"), "40x30");
    Set(u"BatchResizeOperation", kResizePercentage);
    Set(u"BatchResizePercent", 50);
    Set(u"BatchResizeFileOutput", batchtools::kOutputInFolder);
    Set(u"BatchResizeOverwrite", batchtools::kOverwriteFreeName);
    SetText(u"BatchResizeOutputFolder", Path("out"));
    Make(Path("out/b.jpg"), "8x8");
    Make(Path("out/b_2.jpg"), "8x8");
    EXPECT_EQ(RunResize({source}), "");
    EXPECT_EQ(Size(Path("out/b_3.jpg")), "20 15");
    EXPECT_EQ(Size(Path("out/b.jpg")), "8 8");
    EXPECT_EQ(Size(Path("out/b_2.jpg")), "8 8");

    for (int n = 4; n <= batchtools::kLastFreeNumber; ++n)
        fs::copy_file(Path("out/b.jpg"), Path("out/b_" + std::to_string(n) + ".jpg"));
    const std::string before = Bytes(Path("out/b.jpg")), third = Bytes(Path("out/b_3.jpg"));
    std::vector<int> results;
    EXPECT_EQ(RunResize({source}, &results), Line("b.jpg", 4176));
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_FALSE(fs::exists(Path("out/b_99.jpg")));
    EXPECT_EQ(Bytes(Path("out/b.jpg")), before);
    EXPECT_EQ(Bytes(Path("out/b_3.jpg")), third);
    EXPECT_EQ(Bytes(Path("out/b_98.jpg")), before);
}

// Asked: "replace for all" once replaces every later existing output
// without asking; "skip for all" skips every one with a line each.
TEST_F(BatchToolOutput, answersTheExistingFileQuestionOnceForAllFiles)
{
    std::vector<std::string> sources;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    {
        sources.push_back(Make(Path(std::string("pics/") + name), "40x30"));
        Make(Path(std::string("out/") + name), "8x8");
    }
    Set(u"BatchResizeOperation", kResizePercentage);
    Set(u"BatchResizePercent", 50);
    Set(u"BatchResizeFileOutput", batchtools::kOutputInFolder);
    Set(u"BatchResizeOverwrite", batchtools::kOverwriteAsk);
    SetText(u"BatchResizeOutputFolder", Path("out"));
    {
        int asked = 0;
        WizardScript script({Answer(batchtools::kTextExistsTitle, kSkipAll, &asked)});
        EXPECT_EQ(RunResize(sources), Line("a.jpg", 4176) + Line("b.jpg", 4176) + Line("c.jpg", 4176));
        EXPECT_TRUE(script.Finished() && !script.GaveUp());
        EXPECT_EQ(asked, 1);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            EXPECT_EQ(Size(Path(std::string("out/") + name)), "8 8") << name;
    }
    {
        int asked = 0;
        WizardScript script({Answer(batchtools::kTextExistsTitle, kWriteAll, &asked)});
        EXPECT_EQ(RunResize(sources), "");
        EXPECT_TRUE(script.Finished() && !script.GaveUp());
        EXPECT_EQ(asked, 1);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            EXPECT_EQ(Size(Path(std::string("out/") + name)), "20 15") << name;
    }
}

// Written over (file output 0): "skip all read-only" at the first
// read-only source fails it and every later read-only one with 4073; a
// writable one between them is written.
TEST_F(BatchToolOutput, skipsEveryReadOnlySourceOnceAskedToAndWritesTheOthers)
{
    const std::string a = Make(Path("pics/a.jpg")), b = Make(Path("pics/b.jpg")), c = Make(Path("pics/c.jpg"));
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(c.c_str(), 0444), 0);
    Set(u"BatchResizeOperation", kResizePercentage);
    Set(u"BatchResizePercent", 50);
    Set(u"BatchResizeFileOutput", batchtools::kOutputOverSource);
    int asked = 0;
    WizardScript script({Answer(batchtools::kTextReadOnlyTitle, kSkipAll, &asked)});
    std::vector<int> results;
    EXPECT_EQ(RunResize({a, b, c}, &results), Line("a.jpg", 4073) + Line("c.jpg", 4073));
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(results, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Size(a), "40 30");
    EXPECT_EQ(Size(b), "20 15");
    EXPECT_EQ(Size(c), "40 30");
}

// A source on an optical volume is its 4050 line and stays as it was; the
// run goes on with the next file.
TEST_F(BatchToolOutput, leavesASourceOnAnOpticalVolumeWithItsLineAndGoesOn)
{
    const std::string disc = Make(Path("disc/d.jpg")), other = Make(Path("pics/e.jpg"));
    const std::string table = Path("mountinfo");
    std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         << "2 1 11:0 / " << Path("disc") << " ro - iso9660 /dev/sr0 ro\n";
    win32::SetMountTableFileForTests(table);
    Set(u"BatchResizeOperation", kResizePercentage);
    Set(u"BatchResizePercent", 50);
    Set(u"BatchResizeFileOutput", batchtools::kOutputOverSource);
    const std::string before = Bytes(disc);
    std::vector<int> results;
    const std::string lines = RunResize({disc, other}, &results);
    win32::SetMountTableFileForTests("");
    EXPECT_EQ(lines, Line("d.jpg", 4050));
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
    EXPECT_EQ(Bytes(disc), before);
    EXPECT_EQ(Size(other), "20 15");
}

// The resize tool's sizes.
TEST_F(BatchToolOutput, givesEachResizeItsSize)
{
    CBatchResize tool(&host, &changed, &added, &removed, u"Lumio.chm");
    const struct
    {
        const char* what;
        int kind, applyTo, keepAspect, fit, condition, width, height, unit;
        double printedWidth, printedHeight;
        int pictureWidth, pictureHeight;
        int newWidth, newHeight;
        UINT refusal;
    } rows[] = {
        {"50 % both", kResizePercentage, kFitInside, 1, 0, kAlways, 0, 0, 0, 0, 0, 4000, 3000, 2000, 1500, 0},
        {"50 % width", kResizePercentage, kFitWidth, 1, 0, kAlways, 0, 0, 0, 0, 0, 4000, 3000, 2000, 3000, 0},
        {"50 % height", kResizePercentage, kFitHeight, 1, 0, kAlways, 0, 0, 0, 0, 0, 4000, 3000, 4000, 1500, 0},
        {"within", kResizePixels, 0, 1, kFitInside, kAlways, 800, 600, 0, 0, 0, 3000, 4000, 450, 600, 0},
        {"fill", kResizePixels, 0, 1, kFitCover, kAlways, 800, 600, 0, 0, 0, 3000, 4000, 800, 1067, 0},
        {"only enlarge, smaller box", kResizePixels, 0, 1, kFitInside, kOnlyEnlarge, 800, 600, 0, 0, 0, 3000, 4000, 0,
         0, 4153},
        {"only reduce, larger box", kResizePixels, 0, 1, kFitInside, kOnlyReduce, 800, 600, 0, 0, 0, 300, 400, 0, 0,
         4154},
        {"6 x 4 in at 300", kResizePrinted, 0, 0, 0, kAlways, 0, 0, kUnitInches, 6, 4, 100, 100, 1800, 1200, 0},
        {"15 x 10 cm at 300", kResizePrinted, 0, 0, 0, kAlways, 0, 0, kUnitCentimetres, 15, 10, 100, 100, 1771, 1181,
         0},
    };
    for (const auto& row : rows)
    {
        tool.m_kind = row.kind;
        tool.m_percent = 50;
        tool.m_percentApplyTo = row.applyTo;
        tool.m_keepAspect = row.keepAspect;
        tool.m_fit = row.fit;
        tool.m_condition = row.condition;
        tool.m_width = row.width;
        tool.m_height = row.height;
        tool.m_keepAspectPrinted = 0;
        tool.m_unit = row.unit;
        tool.m_resolution = 3; // 300 pixels per inch
        tool.m_printedWidth = row.printedWidth;
        tool.m_printedHeight = row.printedHeight;
        int width = 0, height = 0;
        UINT refusal = 0;
        const bool accepted = tool.TargetSize(row.pictureWidth, row.pictureHeight, &width, &height, &refusal);
        EXPECT_EQ(accepted, row.refusal == 0) << row.what;
        EXPECT_EQ(refusal, row.refusal) << row.what;
        if (accepted)
        {
            EXPECT_EQ(std::to_string(width) + " x " + std::to_string(height),
                      std::to_string(row.newWidth) + " x " + std::to_string(row.newHeight))
                << row.what;
        }
    }
    const SIZE fitted = CBatchResize::FitSize(SIZE{3000, 4000}, SIZE{800, 600}, kFitInside);
    EXPECT_EQ(fitted.cx, 450);
    EXPECT_EQ(fitted.cy, 600);
}

// A picture of the size already is its 4170 line and is not written; only
// enlarging with a smaller box is the 4153 line.
TEST_F(BatchToolOutput, leavesAPictureOfTheSizeAlreadyAndOneTheConditionRefuses)
{
    const std::string a = Make(Path("pics/a.jpg"), "800x600"), b = Make(Path("pics/b.jpg"), "1600x1200");
    Set(u"BatchResizeOperation", kResizePixels);
    Set(u"BatchResizePixelWidth", 800);
    Set(u"BatchResizePixelHeight", 600);
    Set(u"BatchResizeResize", kOnlyEnlarge);
    EXPECT_EQ(RunResize({a, b}), Line("a.jpg", 4170) + Line("b.jpg", 4153));
    EXPECT_FALSE(fs::exists(Path("pics/a_resized.jpg")));
    EXPECT_FALSE(fs::exists(Path("pics/b_resized.jpg")));
}

// A first run's unit follows the measurement system of the user's locale.
TEST_F(BatchToolOutput, startsPrintedSizesInTheUnitOfTheMeasurementSystem)
{
    for (const auto& [locale, unit] : {std::pair{"de_DE.UTF-8", kUnitCentimetres}, {"en_US.UTF-8", kUnitInches}})
    {
        ::setenv("LC_ALL", locale, 1);
        ReloadUserRegionalSettings();
        CDirRefTable files;
        CBatchResize tool(&host, &changed, &added, &removed, u"Lumio.chm");
        tool.LoadSettings(productKey, W(Path("out")), &files);
        EXPECT_EQ(tool.m_unit, unit) << locale;
    }
    ::unsetenv("LC_ALL");
    ReloadUserRegionalSettings();
}

// After a printed-size run the output's EXIF block holds 300 pixels per
// inch (exiftool), and with the date kept its modified time is the source's.
TEST_F(BatchToolOutput, writesThePrintedResolutionIntoTheExifBlockKeepingTheDate)
{
    const std::string source = Path("pics/camera.jpg");
    fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f1-exif.jpg", source);
    ASSERT_EQ(Shell("touch -d '2011-05-06 07:08:09' " + Quote(source)), 0);
    Set(u"BatchResizeOperation", kResizePrinted);
    Set(u"BatchResizeActualUnit", kUnitInches);
    Set(u"BatchResizeActualResolution", 3);
    Set(u"BatchResizebAspectRatioForActual", 1);
    Set(u"BatchResizeSaveLastModified", 1);
    const double one = 1.0;
    CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
    key.SetBinary(u"BatchResizeActualWidth", &one, sizeof one);
    key.SetBinary(u"BatchResizeActualHeight", &one, sizeof one);
    EXPECT_EQ(RunResize({source}), "");
    const std::string output = Path("pics/camera_resized.jpg");
    EXPECT_EQ(PeerText("exiftool -n -s -s -s -EXIF:XResolution -EXIF:YResolution -EXIF:ResolutionUnit " + Quote(output)),
              "300\n300\n2\n");
    EXPECT_EQ(PeerText("stat -c %Y " + Quote(output)), PeerText("stat -c %Y " + Quote(source)));
    EXPECT_EQ(PeerText("exiftool -s -s -s -Model " + Quote(output)), PeerText("exiftool -s -s -s -Model " + Quote(source)));
}
} // namespace batch_tool_output_test
