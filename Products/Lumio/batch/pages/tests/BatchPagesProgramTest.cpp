// The real Lumio12, started offscreen on a folder of two camera JPEGs with a
// registry and XDG folders of its own: the batch process on both, its
// operations set up on their pages with the mouse and the keys as a user
// does (rotate right 90 degrees, crop 4 x 3, resize by pixels to 800 x 600
// fitting the height; sepia ticked by a click in its row), then run.
// identify reads the sizes the turn, the crop and the resize give, convert
// the sepia tone.
#include "BatchProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/batch/pages/BatchCropPage.h"
#include "Products/Lumio/batch/pages/BatchResizePage.h"
#include "Products/Lumio/batch/pages/BatchRotatePage.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"

#include <cmath>

namespace batch_pages_program_test
{
using namespace tooltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

class TheOperationPagesInTheProgram : public batchprogramtest::BatchWizardProgram
{
protected:
    // The middle of the check box of the list's selected row, found in the
    // list's render: the row is the band in the highlight colour (the list
    // has the focus), the box the first break in it.
    bool CheckBoxOfSelectedRow(HWND list, POINT& at, bool& ticked, int* row = nullptr)
    {
        const std::string png = Artifact("batch-pages-program-list.png");
        if (!win::RenderRemoteWindow(list, png))
            return false;
        const win::test::Image image = win::test::LoadPng(png);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const int probe = image.width * 3 / 4;
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            if (image.At(probe, y) == highlight)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (top < 0)
            return false;
        const int middle = (top + bottom) / 2;
        // Rows are alike: the band's height is a row's.
        if (row)
            *row = static_cast<int>(std::lround(static_cast<double>(top) / (bottom - top + 1)));
        // The box is the first break in the band along its middle line.
        int x = 0;
        while (x < probe && image.At(x, middle) != highlight)
            ++x;
        while (x < probe && image.At(x, middle) == highlight)
            ++x;
        const int left = x;
        while (x < probe && image.At(x, middle) != highlight)
            ++x;
        const int right = x - 1;
        if (left >= probe || right < left)
            return false;
        at = POINT{(left + right) / 2, middle};
        // A tick is drawn in black inside the box.
        ticked = false;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                ticked = ticked || image.At(x, y) == RGB(0, 0, 0);
        return true;
    }
    HWND wizard = nullptr;
};

TEST_F(TheOperationPagesInTheProgram, turnCropAndResizeTwoCameraJpegsSetUpOnTheirPages)
{
    const char* const samples[] = {"geodegrees_as_string.jpg", "has-lens-info.jpg"};
    fs::copy_file(kSamples + samples[0], Path("pics/a.jpg"));
    fs::copy_file(kSamples + samples[1], Path("pics/b.jpg"));
    const std::string out = Path("out");
    fs::create_directories(out);
    // The profile the wizard opens with gives only the output: a folder of
    // the test and names by a template; every operation is off.
    ASSERT_TRUE(SaveLastUsedProfile(u"Pages", [&](CBatchProfile& profile) {
        CBatchOutputOption& output = profile.m_outputOption;
        output.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
        output.SetSpecificFolder(CString(out.c_str()));
        output.m_nFileNameOption = CBatchOutputOption::kByTemplate;
        output.SetTemplate(u"trip_##");
    }));
    wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();

    // Rotate: right 90 degrees; the edit shows the quarter turn.
    ASSERT_TRUE(ChooseOperationRow(wizard, kBatchRotate));
    const HWND right = WaitShownControl(wizard, CDialogBatchRotate::kRight90);
    ASSERT_NE(right, nullptr) << JournalText();
    ASSERT_TRUE(ClickMiddle(right));
    const HWND rotatePage = ParentOf(right);
    ASSERT_TRUE(WaitFor([&] { return RemoteText(ShownControl(wizard, CDialogBatchRotate::kAngleEdit, rotatePage)) == u"90"; },
                        kProcessHangGuardMs))
        << N(RemoteText(ShownControl(wizard, CDialogBatchRotate::kAngleEdit, rotatePage)));

    // Crop: 4 x 3, the fourth proportion.
    ASSERT_TRUE(OperationRowTicked(wizard, kBatchRotate));
    ASSERT_TRUE(ChooseOperationRow(wizard, kBatchCrop));
    const HWND proportion = WaitShownControl(wizard, CDialogBatchCrop::kProportion);
    ASSERT_NE(proportion, nullptr) << JournalText();
    ASSERT_TRUE(ChooseItem(proportion, 3));
    ASSERT_TRUE(WaitFor([&] { return RemoteText(proportion) == u"4 x 3"; }, kProcessHangGuardMs))
        << N(RemoteText(proportion));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-crop.png")));

    // Resize: by pixels, 800 wide, then the height fitted to 600.
    ASSERT_TRUE(OperationRowTicked(wizard, kBatchCrop));
    ASSERT_TRUE(ChooseOperationRow(wizard, kBatchResize));
    const HWND presets = WaitShownControl(wizard, CDialogBatchProcessResize::kPresets);
    ASSERT_NE(presets, nullptr) << JournalText();
    const HWND resizePage = ParentOf(presets);
    const HWND mode = ShownControl(wizard, CDialogBatchProcessResize::kMode, resizePage);
    ASSERT_TRUE(ChooseItem(mode, 2));
    const HWND width = WaitShownControl(wizard, CDialogBatchProcessResize::kWidth, resizePage);
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(TypeOver(width, u"800"));
    ASSERT_TRUE(ClickMiddle(ShownControl(wizard, CDialogBatchProcessResize::kConstrainHeight, resizePage)));
    const HWND height = ShownControl(wizard, CDialogBatchProcessResize::kHeight, resizePage);
    ASSERT_TRUE(TypeOver(height, u"600"));
    // Each edit rewrites its number with its decimals once the focus leaves it.
    const auto number = [](HWND edit) { return std::strtod(N(RemoteText(edit)).c_str(), nullptr); };
    ASSERT_TRUE(WaitFor([&] { return number(width) == 800 && number(height) == 600; }, kProcessHangGuardMs))
        << N(RemoteText(width)) << " x " << N(RemoteText(height))
        << (win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-resize.png")) ? "" : " (no render)");
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-resize.png")));

    // Sepia: its page switches nothing on; the tick in its row does, by a
    // click on the row's check box. Its row hides the operation's caption.
    ASSERT_TRUE(OperationRowTicked(wizard, kBatchResize));
    ASSERT_TRUE(ChooseOperationRow(wizard, kBatchSepia));
    ASSERT_TRUE(WaitFor([&] { return ShownControl(wizard, CBatchProcessMainPage::kOperationCaption) == nullptr || !Running(pid); },
                        kProcessHangGuardMs))
        << (win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-sepia.png")) ? "" : " (no render)");
    ASSERT_TRUE(Running(pid)) << HowItStands(pid);
    const HWND operations = ShownControl(wizard, CBatchProcessMainPage::kOperationList);
    POINT box{};
    bool ticked = true;
    int row = -1;
    ASSERT_TRUE(CheckBoxOfSelectedRow(operations, box, ticked, &row));
    EXPECT_EQ(row, kBatchSepia + 1) << "the sepia row is the selected one";
    EXPECT_FALSE(ticked) << "sepia starts off";
    ASSERT_TRUE(input::MouseClick(operations, box));
    ASSERT_TRUE(WaitFor([&] { return CheckBoxOfSelectedRow(operations, box, ticked) && ticked; }, kProcessHangGuardMs))
        << "the row's box shows the tick";

    // Next: the output page; Next again runs; the finish page counts two.
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
    ASSERT_NE(WaitShownControl(wizard, batchwizard::kFormatCombo), nullptr) << JournalText();
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
    const HWND finished = WaitShownControl(wizard, batchwizard::kFinishedText);
    ASSERT_NE(finished, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return RemoteText(finished) == u"2"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZFINISH));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();

    // a: 205 x 102 turned upright, 3 x 4 of it (102 x 136), 600 high: 450 x 600.
    // b: upright by its EXIF (102 x 205), turned (205 x 102), 4 x 3 (136 x 102), 600 high: 800 x 600.
    const std::pair<std::string, std::string> expected[] = {{"trip_01.JPG", "450 600"}, {"trip_02.JPG", "800 600"}};
    // Sepia tones every pixel: red over green over blue (a JPEG's rounding
    // allowed); the camera pictures themselves are far from it.
    const auto sepiaShare = [](const std::string& file) {
        return std::strtod(PeerText("/usr/bin/convert " + Quote(file) +
                                    " -fx '(r+0.03>=g)*(g+0.03>=b)' -format '%[fx:mean]' info:")
                               .c_str(),
                           nullptr);
    };
    EXPECT_LT(sepiaShare(Path("pics/b.jpg")), 0.9);
    for (const auto& [name, size] : expected)
    {
        const std::string file = out + "/" + name;
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(file)), size) << file;
        EXPECT_GT(sepiaShare(file), 0.99) << file;
    }
    EXPECT_TRUE(Running(pid));
}
} // namespace batch_pages_program_test
