// The RAW export's job on real files: goexif's camera JPEG and rawtran's
// Canon raw through the installed plug-ins, every output read back by
// exiftool and ImageMagick.
#include "Products/Lumio/batch/raw/ExportJob.h"

#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "BrowseTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
// Runs RunExportWork on copies of sample pictures in a scratch folder and checks the log, the
// files on disk and their metadata. Tests start from the options of Jpeg(), change what they are
// about and hand them to Export, which builds the file table, runs the job and flattens the log
// into comparable lines. Expected messages are loaded from the program's own resources, so the
// comparisons don't depend on their wording. RecordingView collects progress calls and can raise
// the cancel flag from inside one.
const std::string kJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg"; // 500 x 375
const std::string kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const std::string kDisplayProfile = "/usr/share/color/icc/sRGB.icc"; // class 'mntr'

using browsetest::CommandOutput;
using browsetest::W;
std::string N(const CString& s) { return win32::Utf16ToUtf8(static_cast<const WCHAR*>(s)); }

// Numeric values without tag names, one to a line, so an upright picture reads "1". Error output
// is dropped, and an unreadable file shows up as missing values.
std::string Exif(const std::string& path, const std::string& tags)
{
    return CommandOutput("/usr/bin/exiftool -n -s3 " + tags + " '" + path + "' 2>/dev/null");
}
// Gives "width height" in pixels, for example "500 375", and an empty string when the picture
// can't be read.
std::string Size(const std::string& path) { return CommandOutput("/usr/bin/identify -format '%w %h' '" + path + "' 2>/dev/null"); }
std::string Bytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that can't be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the job told, for the counters and bars.
class RecordingView : public IExportJobView
{
public:
    void SetStep(const CString& text) override { steps.push_back(N(text)); }
    void SetStatus(const CString& text) override
    {
        // Cancelling from inside the callback ties it to an exact point of the job instead of to
        // timing. Whoever sets cancelOn must set cancel too, as it is used without a check.
        if (cancelOn && N(text) == *cancelOn)
            cancel->store(1);
    }
    void SetOverall(int position, int range) override
    {
        positions.push_back(position);
        ranges.push_back(range);
    }
    void SetPicture(int, int) override {}

    std::vector<std::string> steps;
    std::vector<int> positions, ranges;
    // Both pointers are borrowed and must stay valid while the job runs.
    const std::string* cancelOn = nullptr;
    std::atomic<int>* cancel = nullptr;
};

class ExportJobTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        browsetest::InitProcess();
        InstallDevelopProcessing();
    }
    void SetUp() override
    {
        // Without the module the texts would load as empty strings and the expected log lines
        // would mean nothing, so the test stops here.
        ASSERT_NE(browsetest::ProgramTexts::Module(), nullptr);
        data.Initialize();
        out = folder.Path("out");
        fs::create_directories(out);
    }
    // Tests work on copies because the job is pointed at the source's own folder in some of them.
    // Copying again under the same name replaces the earlier copy.
    std::string Copy(const std::string& from, const std::string& name)
    {
        const std::string to = folder.Path(name);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }
    static std::string Text(UINT id)
    {
        WCHAR buffer[256] = {};
        LoadStringW(AfxGetResourceHandle(), id, buffer, 256);
        return win32::Utf16ToUtf8(buffer);
    }
    // The base for the tests' outputs. What it leaves at its default matters as well: tests rely
    // on the first size being on at full size, and on an existing file leading to a numbered new
    // name.
    ProcessingOptions Jpeg() const
    {
        ProcessingOptions o;
        o.FormatID = kExportJpegFormat;
        o.OutputFolder = W(out);
        o.Enabled = 1;
        return o;
    }
    // Runs the job over the files and answers the log's lines as
    // "status|file name|message|detail" with the file names only.
    std::vector<std::string> Export(const std::vector<std::string>& paths, std::vector<ProcessingOptions>& outputs,
                                    IExportJobView* view = nullptr, std::atomic<int>* cancel = nullptr)
    {
        CDirRefTable files;
        for (const std::string& p : paths)
            files.Add(data.GetDirEntry(W(p).c_str()));
        // The job borrows everything by pointer. The added table belongs to the fixture, so it is
        // shared by successive Export calls in one test.
        ExportJob job{.files = &files, .added = &added, .dataManager = &data, .outputs = &outputs};
        std::atomic<int> none{0};
        ExportLog log;
        // Without a flag from the caller the job gets a local one that stays 0.
        RunExportWork(job, log, view, cancel ? *cancel : none);
        std::vector<std::string> lines;
        for (const auto& item : log)
        {
            std::string line = N(item->texts[1]) + "|" + fs::path(N(item->texts[2])).filename().string() + "|" +
                               N(item->texts[3]) + "|";
            std::string detail = N(item->texts[4]);
            // The detail can name two files, as in "old->new", so the scratch folder is cut out at
            // every occurrence. Each pass shortens the text, which ends the loop. What remains
            // looks like "out/camera.jpg->out/camera_2.jpg".
            for (size_t at; (at = detail.find(folder.path + "/")) != std::string::npos;)
                detail.erase(at, folder.path.size() + 1);
            lines.push_back(line + detail);
        }
        return lines;
    }

    browsetest::PrivateRegistry registry;
    browsetest::ScratchFolder folder;
    browsetest::ProgramTexts texts;
    // Declared after the registry, folder and texts, so it is built after them and destroyed
    // before them. The added table below it is destroyed earlier still.
    CDataManager data{u"", 0};
    CDirRefTable added;
    std::string out;
};

TEST_F(ExportJobTest, OneFullSizeJpegKeepsTheMetadataUprightWithItsSize)
{
    const std::string source = Copy(kJpeg, "camera.jpg");
    std::vector<ProcessingOptions> outputs{Jpeg()};
    const std::vector<std::string> log = Export({source}, outputs);
    const std::string written = out + "/camera.jpg";
    // With a single size on and the name free, the output takes the source's name without a
    // number.
    ASSERT_EQ(log, (std::vector<std::string>{Text(3138) + "|camera.jpg|" + Text(21013) + "|out/camera.jpg"}));
    EXPECT_EQ(Size(written), "500 375");
    EXPECT_EQ(Exif(written, "-Orientation -ExifImageWidth -ExifImageHeight"), "1\n500\n375");
    // Full size in pixels: the camera's resolution is left as it was.
    EXPECT_EQ(Exif(written, "-XResolution -ResolutionUnit"), Exif(source, "-XResolution -ResolutionUnit"));
    EXPECT_EQ(Exif(written, "-Model"), Exif(source, "-Model"));
    ASSERT_EQ(added.GetCount(), 1);
    EXPECT_EQ(win32::Utf16ToUtf8(added.GetAt(0)->GetPath(FALSE).GetText()), written);
}

TEST_F(ExportJobTest, SeveralSizesTakeTheirNumbersHeightsFromTheRatioAndResolutionOnlyOffPixels)
{
    const std::string source = Copy(kJpeg, "camera.jpg");
    ProcessingOptions o = Jpeg();
    // The width is cut to 333 pixels, but the height comes from the uncut 333.9: 250.425 rounds up
    // to 251. Starting from 333 would give 249.75 and so 250, which is why a fractional width
    // tells the two apart.
    o.SizeEnabled[0] = 1, o.FullSize[0] = 0, o.Width[0] = 333.9f, o.Height[0] = 10; // the stored height plays no part
    // The width still counts pixels here although the unit is centimetres: the result is 101 wide.
    // What the unit changes is that the 300 DPI is written to the file, as resolution unit 2,
    // inches.
    o.SizeEnabled[2] = 1, o.FullSize[2] = 0, o.Width[2] = 101, o.Units[2] = ProcessingOptions::kCentimetres,
    o.DPI[2] = 300;
    o.EmbeddedICC = 1, o.ICCProfile = W(kDisplayProfile);
    o.Prefix = u"web-";
    std::vector<ProcessingOptions> outputs{o};
    const std::vector<std::string> log = Export({source}, outputs);
    ASSERT_EQ(log.size(), 2u);
    const std::string one = out + "/web-camera_1.jpg", three = out + "/web-camera_3.jpg";
    // The number in the name is the size's slot plus one, not a running count: slots 0 and 2 give
    // _1 and _3, and the slot that is off leaves a gap.
    EXPECT_FALSE(fs::exists(out + "/web-camera_2.jpg"));
    // 333 x ceil(333.9 x 375 / 500) = 251, 101 x ceil(75.75) = 76.
    EXPECT_EQ(Size(one), "333 251");
    EXPECT_EQ(Size(three), "101 76");
    EXPECT_EQ(Exif(one, "-ExifImageWidth -ExifImageHeight -Orientation"), "333\n251\n1");
    EXPECT_EQ(Exif(one, "-XResolution -ResolutionUnit"), Exif(source, "-XResolution -ResolutionUnit"));
    EXPECT_EQ(Exif(three, "-XResolution -YResolution -ResolutionUnit"), "300\n300\n2");
    // The display profile in both.
    const std::string description = Exif(kDisplayProfile, "-icc_profile:ProfileDescription");
    // An empty description would let the two comparisons below pass on files without a profile.
    ASSERT_FALSE(description.empty());
    EXPECT_EQ(Exif(one, "-icc_profile:ProfileDescription"), description);
    EXPECT_EQ(Exif(three, "-icc_profile:ProfileDescription"), description);
}

TEST_F(ExportJobTest, ExistingFilesAreKeptRenamedOrReplacedAsTheOutputSays)
{
    const std::string source = Copy(kJpeg, "camera.jpg");
    const std::string plain = out + "/camera.jpg";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the job looks.
    std::ofstream(plain) << "mine";
    // Skip: the file stays as it was.
    {
        ProcessingOptions o = Jpeg();
        o.OverWrite = ProcessingOptions::kSkip;
        std::vector<ProcessingOptions> outputs{o};
        EXPECT_EQ(Export({source}, outputs),
                  (std::vector<std::string>{Text(3139) + "|camera.jpg|" + Text(21017) + "|out/camera.jpg"}));
        EXPECT_EQ(Bytes(plain), "mine");
    }
    // A new name: only size 2 on, so its candidates start at 2 although 1 is free.
    {
        ProcessingOptions o = Jpeg();
        o.SizeEnabled[0] = 0, o.SizeEnabled[1] = 1, o.FullSize[1] = 1;
        std::vector<ProcessingOptions> outputs{o};
        const std::vector<std::string> log = Export({source}, outputs);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].substr(0, log[0].find('|')), Text(3139));
        EXPECT_NE(log[0].find("|camera_2.jpg|"), std::string::npos) << log[0];
        // For a renamed output the detail gives the name that was taken and the one used instead.
        EXPECT_NE(log[0].find("out/camera.jpg->out/camera_2.jpg"), std::string::npos) << log[0];
        EXPECT_FALSE(fs::exists(out + "/camera_1.jpg"));
        EXPECT_EQ(Size(out + "/camera_2.jpg"), "500 375");
        EXPECT_EQ(Bytes(plain), "mine");
    }
    // Every candidate taken: nothing is written over.
    {
        // Fills the numbers 1 to 98 and leaves camera_2.jpg from the block above as it is. Number
        // 99 stays free, and its absence afterwards shows that the search ends at 98.
        for (int j = 1; j <= 98; ++j)
            if (!fs::exists(out + "/camera_" + std::to_string(j) + ".jpg"))
                std::ofstream(out + "/camera_" + std::to_string(j) + ".jpg") << "taken";
        std::vector<ProcessingOptions> outputs{Jpeg()};
        const std::vector<std::string> log = Export({source}, outputs);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].substr(0, log[0].find('|')), Text(3139));
        EXPECT_EQ(Bytes(plain), "mine");
        EXPECT_EQ(Bytes(out + "/camera_98.jpg"), "taken");
        EXPECT_FALSE(fs::exists(out + "/camera_99.jpg"));
    }
    // Written over, a read-only file staying read-only.
    {
        ASSERT_TRUE(SetFileAttributesW(W(plain).c_str(), FILE_ATTRIBUTE_READONLY));
        ProcessingOptions o = Jpeg();
        o.OverWrite = 2;
        std::vector<ProcessingOptions> outputs{o};
        const std::vector<std::string> log = Export({source}, outputs);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], Text(3139) + "|camera.jpg|" + Text(21013) + "|out/camera.jpg");
        // The old content was plain text and had no picture size, so a size here proves that the
        // file was replaced despite the attribute.
        EXPECT_EQ(Size(plain), "500 375");
        EXPECT_TRUE(GetFileAttributesW(W(plain).c_str()) & FILE_ATTRIBUTE_READONLY);
    }
}

TEST_F(ExportJobTest, AnUnreadableSourceIsLoggedAndTheNextFilesStillGo)
{
    const std::string broken = folder.Path("broken.jpg");
    std::ofstream(broken) << "not a picture";
    const std::string good = Copy(kJpeg, "good.jpg");
    ProcessingOptions unoffered = Jpeg();
    // The format is wrong for this output alone, so the first output of the same file must still
    // be written.
    unoffered.FormatID = 0x7A7A7A7A; // no encoder writes it
    std::vector<ProcessingOptions> outputs{Jpeg(), unoffered};
    const std::vector<std::string> log = Export({broken, good}, outputs);
    // The unreadable file gives one line for both outputs together, the good file one line for
    // each: 1 + 2 = 3. The lines go file by file, and by output within a file.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], Text(3137) + "|broken.jpg|" + Text(21013) + "|broken.jpg");
    EXPECT_EQ(log[1], Text(3138) + "|good.jpg|" + Text(21013) + "|out/good.jpg");
    EXPECT_EQ(log[2].substr(0, log[2].find('|')), Text(3137));
    EXPECT_FALSE(fs::exists(out + "/broken.jpg"));
    EXPECT_EQ(Size(out + "/good.jpg"), "500 375");
}

TEST_F(ExportJobTest, AFailedResizeIsLoggedAndOverwritingNeverReplacesTheSource)
{
    const std::string source = Copy(kJpeg, "camera.jpg");
    const std::string original = Bytes(source);
    // A width below one pixel gives no picture: the size is told as not
    // written and the output's later sizes are skipped.
    {
        ProcessingOptions o = Jpeg();
        // Cut to whole pixels, 0.5 becomes 0. The second size is valid by itself, so its missing
        // file and log line show that the failure ended this output.
        o.FullSize[0] = 0, o.Width[0] = 0.5f;
        o.SizeEnabled[1] = 1, o.FullSize[1] = 1;
        std::vector<ProcessingOptions> outputs{o};
        EXPECT_EQ(Export({source}, outputs),
                  (std::vector<std::string>{Text(3137) + "|camera_1.jpg|" + Text(21013) + "|out/camera_1.jpg"}));
        EXPECT_FALSE(fs::exists(out + "/camera_1.jpg"));
        EXPECT_FALSE(fs::exists(out + "/camera_2.jpg"));
    }
    // Overwrite into the source's own folder without a prefix, or onto a
    // hard link of the source: the source is kept and the size skipped.
    const std::string linked = out + "/camera.jpg";
    // A hard link is the same file under a second path, so comparing paths would not recognise the
    // source here.
    fs::create_hard_link(source, linked);
    for (const std::string& into : {folder.path, out})
    {
        ProcessingOptions o = Jpeg();
        o.OverWrite = 2;
        // The reduced width makes a replaced source easy to see: it would measure 100 pixels
        // across instead of 500.
        o.FullSize[0] = 0, o.Width[0] = 100;
        o.OutputFolder = W(into);
        std::vector<ProcessingOptions> outputs{o};
        const std::vector<std::string> log = Export({source}, outputs);
        ASSERT_EQ(log.size(), 1u) << into;
        EXPECT_EQ(log[0].substr(0, log[0].find('|')), Text(3139)) << into;
        EXPECT_NE(log[0].find(Text(21017)), std::string::npos) << log[0];
        // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of a
        // whole picture.
        EXPECT_TRUE(Bytes(source) == original) << "the source changed, into " << into;
        EXPECT_EQ(Size(source), "500 375");
    }
    // Another existing file is still written over.
    fs::remove(linked);
    // The link has to be gone by now. Opening it for writing while it still shared the source's
    // data would empty the source itself.
    std::ofstream(linked) << "mine";
    ProcessingOptions o = Jpeg();
    o.OverWrite = 2;
    std::vector<ProcessingOptions> outputs{o};
    EXPECT_EQ(Export({source}, outputs),
              (std::vector<std::string>{Text(3139) + "|camera.jpg|" + Text(21013) + "|out/camera.jpg"}));
    EXPECT_EQ(Size(linked), "500 375");
    EXPECT_TRUE(Bytes(source) == original) << "the source changed";
}

TEST_F(ExportJobTest, OverwritingNeverReplacesAnotherFileOfTheRun)
{
    // A camera's RAW+JPEG pair exported to JPEG into its own folder with
    // "overwrite": the raw's output would fall on the camera's JPEG, which
    // the run reads (later or already): both outputs are kept, in either order.
    const std::string raw = Copy(kCameraRaw, "IMG_5952.CR2");
    const std::string jpeg = Copy(kJpeg, "IMG_5952.jpg");
    const std::string camera = Bytes(jpeg);
    // Both files of the pair lead to the same output name, IMG_5952.jpg, so the two expected lines
    // are equal.
    const std::string kept = Text(3139) + "|IMG_5952.jpg|" + Text(21017) + "|IMG_5952.jpg";
    // With the raw first, the JPEG at risk has not been read yet; with the JPEG first, it is
    // already done. Protecting it in both cases takes the run's whole file list, not just the
    // current source.
    for (const auto& order : {std::vector<std::string>{raw, jpeg}, std::vector<std::string>{jpeg, raw}})
    {
        ProcessingOptions o = Jpeg();
        o.OverWrite = 2;
        o.OutputFolder = W(folder.path);
        std::vector<ProcessingOptions> outputs{o};
        EXPECT_EQ(Export(order, outputs), (std::vector<std::string>{kept, kept})) << order.front();
        EXPECT_TRUE(Bytes(jpeg) == camera) << "the camera's JPEG changed, " << order.front() << " first";
    }
    // A link to a file of the run is no way round: the file it leads to stays.
    const std::string link = folder.Path("linked");
    fs::create_directories(link);
    // The output path and the source path differ here until the symbolic link is followed. The log
    // keeps the path through the link, not the file it leads to.
    fs::create_symlink(jpeg, link + "/IMG_5952.jpg");
    ProcessingOptions o = Jpeg();
    o.OverWrite = 2;
    o.OutputFolder = W(link);
    std::vector<ProcessingOptions> outputs{o};
    EXPECT_EQ(Export({raw, jpeg}, outputs),
              (std::vector<std::string>{Text(3139) + "|IMG_5952.jpg|" + Text(21017) + "|linked/IMG_5952.jpg",
                                        Text(3139) + "|IMG_5952.jpg|" + Text(21017) + "|linked/IMG_5952.jpg"}));
    EXPECT_TRUE(Bytes(jpeg) == camera) << "the camera's JPEG changed through a link";
}

TEST_F(ExportJobTest, StepsCountFilesTimesOutputsAndCancelStopsBeforeTheNextSize)
{
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i)
    {
        files.push_back(folder.Path("small" + std::to_string(i) + ".jpg"));
        ASSERT_TRUE(browsetest::MakePicture("-size 24x16 xc:orange", files.back()));
    }
    std::vector<ProcessingOptions> outputs(3, Jpeg());
    // The prefixes keep the three outputs apart in their common folder: small0.jpg, b-small0.jpg
    // and c-small0.jpg.
    outputs[1].Prefix = u"b-", outputs[2].Prefix = u"c-";
    RecordingView view;
    EXPECT_EQ(Export(files, outputs, &view).size(), 30u);
    // The loop below would pass without checking anything if no progress had been reported.
    ASSERT_FALSE(view.ranges.empty());
    // 10 files times 3 outputs are 30 steps, so a range of 3000 gives 100 units to a step. The
    // range has to be the same in every call, or the bar would jump.
    for (int range : view.ranges)
        EXPECT_EQ(range, 3000);
    const std::string step = Text(21251), of = Text(11057);
    std::vector<std::string> counters;
    // Step texts no longer than the bare label carry no counter and are passed over. Cutting the
    // label off the others leaves " 1 ", the word between the numbers, and " 30".
    for (const std::string& s : view.steps)
        if (s.size() > step.size())
            counters.push_back(s.substr(step.size()));
    ASSERT_EQ(counters.size(), 30u);
    EXPECT_EQ(counters.front(), " 1 " + of + " 30");
    EXPECT_EQ(counters.back(), " 30 " + of + " 30");

    // Cancelled once size 1 of the first file is written and catalogued.
    ProcessingOptions three = Jpeg();
    // The run above has already written into this folder. A prefix of its own keeps these names
    // free, so the existence checks below speak for this run.
    three.Prefix = u"cancel-";
    for (int k = 0; k < 3; ++k)
        three.SizeEnabled[k] = 1, three.FullSize[k] = 1;
    std::vector<ProcessingOptions> one{three};
    std::atomic<int> cancel{0};
    RecordingView cancelling;
    const std::string catalogued = Text(21249);
    // The view and the job share one flag: the view sets it when this status arrives, and the job
    // finds it set before starting size 2.
    cancelling.cancelOn = &catalogued;
    cancelling.cancel = &cancel;
    // Two files with three sizes would give 6 lines; the one line is the size finished before the
    // cancel. That file stays on disk.
    EXPECT_EQ(Export({files[0], files[1]}, one, &cancelling, &cancel).size(), 1u);
    EXPECT_TRUE(fs::exists(out + "/cancel-small0_1.jpg"));
    EXPECT_FALSE(fs::exists(out + "/cancel-small0_2.jpg"));
    EXPECT_FALSE(fs::exists(out + "/cancel-small1_1.jpg"));
}

TEST_F(ExportJobTest, ACameraRawIsDevelopedAndWrittenWithItsEXIF)
{
    const std::string raw = Copy(kCameraRaw, "IMG_5952.CR2");
    ProcessingOptions o = Jpeg();
    // No height is set for this size, as it follows from the width and the developed picture's
    // ratio.
    o.SizeEnabled[1] = 1, o.FullSize[1] = 0, o.Width[1] = 640;
    std::vector<ProcessingOptions> outputs{o};
    const std::vector<std::string> log = Export({raw}, outputs);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].substr(0, log[0].find('|')), Text(3138));
    const std::string full = out + "/IMG_5952_1.jpg", small = out + "/IMG_5952_2.jpg";
    const std::string fullSize = Size(full);
    ASSERT_FALSE(fullSize.empty());
    // std::stoi stops at the space, so the first call reads the width from the whole text.
    const int w = std::stoi(fullSize), h = std::stoi(fullSize.substr(fullSize.find(' ') + 1));
    EXPECT_GT(w, 3000);
    // Adding w - 1 before the integer division rounds the height up, as in the sizes test. For a
    // picture of 3000 x 2001, 640 x 2001 / 3000 = 426.88 and the result is 427.
    EXPECT_EQ(Size(small), "640 " + std::to_string((640 * h + w - 1) / w));
    // Read from the reduced JPEG, so the raw's EXIF must have been carried through both developing
    // and resizing.
    EXPECT_EQ(Exif(small, "-Make"), "Canon");
    EXPECT_EQ(Exif(small, "-Orientation"), "1");
}
} // namespace
