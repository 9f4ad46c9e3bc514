// The real Lumio12 offscreen on three camera JPEGs (two turned by EXIF): the batch process
// (Tools > Batch Process) with a last used profile whose exposure page
// opens on its curves tab and whose colour page on its saturation tab; the
// user picks the exposure row and clicks a point above the curve editor's
// diagonal, picks the colour row and types a saturation of 60, and runs the
// batch. Each written picture differs from its source and matches, within
// the JPEG's loss, the colour and exposure filters run here on the source
// with the same settings; ImageMagick finds it lighter and as large upright,
// exiftool finds the camera's model kept.
#include "BatchProgramTestSupport.h"

#include "FilterTestImages.h"

#include "Common/imaging/DIBFactory.h"
#include "Products/Lumio/batch/filters/BatchColourFilters.h"
#include "Products/Lumio/batch/filters/BatchFilterExposure.h"
#include "Products/Lumio/batch/pages/BatchColorPages.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"

#include <cmath>
#include <cstdlib>

namespace batch_tone_pages_program_test
{
using namespace batchprogramtest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

class ToneOperationsInTheProgram : public BatchWizardProgram
{
protected:
    void SetUp() override
    {
        BatchWizardProgram::SetUp();
        CreateDIBFactory(); // the filters run here too
    }
    // The first shown window of the class (and, when given, of the parent).
    input::RemoteWindowInfo Shown(HWND any, const std::u16string& className, HWND parent = nullptr, int id = 0)
    {
        return input::WaitForRemoteWindow(
            any,
            [&](const input::RemoteWindowInfo& w) {
                return w.className == className && (!parent || w.parent == parent) && (!id || w.id == id);
            },
            kProcessHangGuardMs);
    }
    // A JPEG decoded by ImageMagick at 8 bits a channel, upright by its EXIF orientation.
    CDIBPtr Decoded(const std::string& file)
    {
        const std::string ppm = Path("decoded.ppm");
        if (PeerText("/usr/bin/convert " + Quote(file) + " -auto-orient -type TrueColor -depth 8 " + Quote(ppm) + " && echo ok") !=
            "ok\n")
            return CDIBPtr();
        testimages::Ppm read;
        return testimages::ReadAnyPpm(ppm, read) ? testimages::FromPpm(read) : CDIBPtr();
    }
    // ImageMagick's mean of the upright picture after `steps` (0 to 1), or -1.
    double PeerMean(const std::string& file, const std::string& steps)
    {
        const std::string text =
            PeerText("/usr/bin/convert " + Quote(file) + " -auto-orient " + steps + " -format '%[fx:mean]' info:");
        char* end = nullptr;
        const double mean = std::strtod(text.c_str(), &end);
        return end != text.c_str() ? mean : -1;
    }
    static double MeanDifference(const CDIBPtr& a, const CDIBPtr& b)
    {
        double sum = 0;
        for (int y = 0; y < a->GetHeight(); ++y)
            for (int x = 0; x < a->GetWidth(); ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(testimages::SampleAt(a, x, y, c) - testimages::SampleAt(b, x, y, c));
        return sum / (3.0 * a->GetWidth() * a->GetHeight());
    }
};

TEST_F(ToneOperationsInTheProgram, writesCameraJpegsWithTheCurveAndTheSaturationSetOnTheirPages)
{
    const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg"};
    // Two camera JPEGs in colour of goexif's samples (the second turned by
    // its EXIF orientation) and a photograph of 2268 x 1512 that exiftool
    // gives a camera model and orientation 8.
    const std::string samples[] = {kSamples + "geodegrees_as_string.jpg", kSamples + "has-lens-info.jpg", kFlower};
    for (size_t i = 0; i < names.size(); ++i)
        fs::copy_file(samples[i], Path("pics/" + names[i]));
    ASSERT_EQ(PeerText("/usr/bin/exiftool -q -overwrite_original -n -Orientation=8 -Make=Vor -Model='Vor Field 2' " +
                       Quote(Path("pics/c.jpg")) + " && echo ok"),
              "ok\n");
    const std::string out = Path("out");
    fs::create_directories(out);
    // The profile: the exposure page on its curves tab, the colour page on
    // its saturation tab, neither switched on yet; outputs into `out`.
    ASSERT_TRUE(SaveLastUsedProfile(u"Tone", [&](CBatchProfile& profile) {
        profile.m_exposure.SetCurrentTab(CBatchExposure::kTabCurve);
        profile.m_color.SetCurrentTab(CBatchColor::kTabSaturation);
        CBatchOutputOption& output = profile.m_outputOption;
        output.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
        output.SetSpecificFolder(CString(out.c_str()));
        output.m_nFileNameOption = CBatchOutputOption::kByTemplate;
        output.SetTemplate(u"tone_##");
    }));
    const HWND wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();

    // The exposure row (the list's eighth: source, then the operations by type).
    const HWND operations = win::GetRemoteDlgItem(wizard, CBatchProcessMainPage::kOperationList);
    ASSERT_NE(operations, nullptr);
    // Its rows are alike in height: fifteen of them fill the list.
    const auto clickRow = [&](int row) {
        const input::RemoteWindowInfo info = Shown(wizard, u"SysListView32");
        const int width = info.client.right - info.client.left, height = info.client.bottom - info.client.top;
        const int rowHeight = height / CBatchProcessMainPage::kRowCount;
        return input::MouseClick(operations, POINT{width - 12, rowHeight * row + rowHeight / 2});
    };
    ASSERT_TRUE(clickRow(kBatchExposure + 1));
    const input::RemoteWindowInfo editor = Shown(wizard, u"CurveControl");
    ASSERT_NE(editor.hwnd, nullptr) << JournalText();
    const int W = editor.client.right - editor.client.left, H = editor.client.bottom - editor.client.top;
    // A point above the diagonal: the curve lifts the mid-tones.
    const POINT lifted{W / 3, H / 4};
    ASSERT_TRUE(input::MouseClick(editor.hwnd, lifted));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-tone-program-curve.png")));

    // The colour row; its saturation slider's number box takes 60.
    ASSERT_TRUE(clickRow(kBatchColor + 1));
    const input::RemoteWindowInfo slider = Shown(wizard, u"CFancySlider", nullptr, CDialogBatchSaturation::kSaturation);
    ASSERT_NE(slider.hwnd, nullptr) << JournalText();
    const input::RemoteWindowInfo number = Shown(wizard, u"Edit", slider.hwnd);
    ASSERT_NE(number.hwnd, nullptr);
    ASSERT_TRUE(ClickMiddle(number.hwnd));
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(input::KeyClick(number.hwnd, VK_END));
        ASSERT_TRUE(input::KeyClick(number.hwnd, VK_BACK));
    }
    ASSERT_TRUE(input::TypeKeys(number.hwnd, u"60"));
    ASSERT_TRUE(WaitFor([&] { return RemoteText(number.hwnd) == u"60"; }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-tone-program-saturation.png")));

    // Next twice: the output page, then the run; the finish page counts three.
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
    const HWND output = PageWith(wizard, 1, batchwizard::kFormatCombo);
    ASSERT_NE(output, nullptr) << JournalText();
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
    const HWND finish = PageWith(wizard, 3, batchwizard::kFileCountText);
    ASSERT_NE(finish, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return RemoteText(win::GetRemoteDlgItem(finish, batchwizard::kFinishedText)) == u"3"; },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZFINISH));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();

    // Here, on each source: saturation 60, then the curve through the clicked point.
    CBatchColor colour;
    colour.SetActivated(1);
    colour.SetCurrentTab(CBatchColor::kTabSaturation);
    colour.SetSaturation(60);
    CBatchExposure exposure;
    exposure.SetActivated(1);
    exposure.SetCurrentTab(CBatchExposure::kTabCurve);
    exposure.SetControlWidth(W);
    exposure.SetControlHeight(H);
    exposure.ReplacePointList(CBatchExposure::kCurveRGB, {{0, H}, lifted, {W, 0}});
    CBatchFilterColor colourFilter;
    CBatchFilterExposure exposureFilter;
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string file = out + "/tone_0" + std::to_string(i + 1) + ".JPG";
        ASSERT_TRUE(fs::exists(file)) << file;
        const CDIBPtr source = Decoded(Path("pics/" + names[i]));
        const CDIBPtr written = Decoded(file);
        ASSERT_FALSE(source.IsNull());
        ASSERT_FALSE(written.IsNull());
        ASSERT_EQ(written->GetWidth(), source->GetWidth());
        ASSERT_EQ(written->GetHeight(), source->GetHeight());
        CDIBPtr saturated, expected;
        ASSERT_EQ(colourFilter.Process(source, saturated, 100, 100, nullptr, source->GetWidth(), source->GetHeight(),
                                       nullptr, nullptr, nullptr, &colour, DirEntryRefCountPtr(), nullptr),
                  1);
        ASSERT_EQ(exposureFilter.Process(saturated, expected, 100, 100, nullptr, source->GetWidth(),
                                         source->GetHeight(), nullptr, nullptr, nullptr, &exposure,
                                         DirEntryRefCountPtr(), nullptr),
                  1);
        const double fromSource = MeanDifference(written, source);
        const double fromExpected = MeanDifference(written, expected);
        EXPECT_GT(fromSource, 8.0) << "the curve and the saturation show";
        EXPECT_LT(fromExpected, 3.0) << "as the filters make it, within the JPEG's loss";
        // ImageMagick's own reading of the written file: the curve lifted the
        // grey levels, the upright size is the source's; exiftool finds the camera kept.
        const std::string original = Path("pics/" + names[i]);
        const double greyBefore = PeerMean(original, "-colorspace Gray"), greyAfter = PeerMean(file, "-colorspace Gray");
        EXPECT_GT(greyBefore, 0);
        EXPECT_GT(greyAfter, greyBefore + 0.05) << greyBefore << " -> " << greyAfter;
        const auto upright = [](const std::string& f) {
            return PeerText("/usr/bin/convert " + Quote(f) + " -auto-orient -format '%wx%h' info:");
        };
        EXPECT_EQ(upright(file), upright(original));
        EXPECT_EQ(PeerText("/usr/bin/exiftool -s -s -s -Model " + Quote(file)),
                  PeerText("/usr/bin/exiftool -s -s -s -Model " + Quote(original)));
    }
    EXPECT_TRUE(Running(pid));
}
} // namespace batch_tone_pages_program_test
