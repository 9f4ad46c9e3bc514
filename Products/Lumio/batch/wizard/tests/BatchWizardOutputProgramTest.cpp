// The real Lumio12, started offscreen on a folder of three camera JPEGs
// with a registry and XDG folders of its own: the batch process (Tools >
// Batch Process, command 10576) on the whole selection, set up as a user
// does it: on the main page the rotate row is clicked and its page turns
// right, the resize row is clicked and its page fits the pictures to 100
// pixels high (each row then shows its tick); on the output page the chosen-folder
// choice takes a folder of the test typed in and the template choice takes
// "trip_##". Next runs them, the finish page counts three written and
// Finish closes the wizard. identify reads the sizes the turn and the fit
// give, exiftool the camera's EXIF kept.
#include "BatchProgramTestSupport.h"

#include "Common/foundation/TextConvert.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/pages/BatchResizePage.h"
#include "Products/Lumio/batch/pages/BatchRotatePage.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"

#include <cstdlib>

namespace batch_wizard_output_program_test
{
using namespace batchprogramtest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

using ABatchRunInTheProgram = BatchWizardProgram;

TEST_F(ABatchRunInTheProgram, turnsFitsAndNamesThreeCameraJpegsSetUpOnTheMainAndOutputPages)
{
    const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg"};
    const char* const samples[] = {"f1-exif.jpg", "geodegrees_as_string.jpg", "has-lens-info.jpg"};
    for (size_t i = 0; i < names.size(); ++i)
        fs::copy_file(kSamples + samples[i], Path("pics/" + names[i]));
    const std::string out = Path("out");
    fs::create_directories(out);
    const HWND wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser batch 10576 3: "); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();

    // The rotate row; its page turns right by 90 degrees.
    ASSERT_TRUE(ChooseOperationRow(wizard, kBatchRotate));
    const HWND right = WaitShownControl(wizard, CDialogBatchRotate::kRight90);
    ASSERT_NE(right, nullptr) << JournalText();
    ASSERT_TRUE(ClickMiddle(right));
    const HWND rotatePage = ParentOf(right);
    ASSERT_TRUE(WaitFor([&] { return RemoteText(ShownControl(wizard, CDialogBatchRotate::kAngleEdit, rotatePage)) == u"90"; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(OperationRowTicked(wizard, kBatchRotate));

    // The resize row; by pixels, the height constrained (with the original
    // aspect the width then follows) to 100.
    ASSERT_TRUE(ChooseOperationRow(wizard, kBatchResize));
    const HWND presets = WaitShownControl(wizard, CDialogBatchProcessResize::kPresets);
    ASSERT_NE(presets, nullptr) << JournalText();
    const HWND resizePage = ParentOf(presets);
    ASSERT_TRUE(ChooseItem(ShownControl(wizard, CDialogBatchProcessResize::kMode, resizePage), 2));
    ASSERT_NE(WaitShownControl(wizard, CDialogBatchProcessResize::kWidth, resizePage), nullptr);
    ASSERT_TRUE(ClickMiddle(ShownControl(wizard, CDialogBatchProcessResize::kConstrainHeight, resizePage)));
    const HWND height = ShownControl(wizard, CDialogBatchProcessResize::kHeight, resizePage);
    ASSERT_TRUE(TypeOver(height, u"100"));
    // The edit rewrites its number with its decimals once the focus leaves it.
    ASSERT_TRUE(WaitFor([&] { return std::strtod(N(RemoteText(height)).c_str(), nullptr) == 100; },
                        kProcessHangGuardMs))
        << N(RemoteText(height));
    ASSERT_TRUE(OperationRowTicked(wizard, kBatchResize));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-wizard-program-main.png")));

    // Next: the output page. The folder of the test typed into the chosen
    // folder's box, the template into the template's.
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
    const HWND output = PageWith(wizard, 1, batchwizard::kFormatCombo);
    ASSERT_NE(output, nullptr) << JournalText();
    ASSERT_TRUE(Click(output, batchwizard::kChosenFolder));
    const HWND folder = win::GetRemoteDlgItem(output, batchwizard::kFolderCombo);
    ASSERT_TRUE(WaitFor([&] { return InfoOf(folder).enabled; }, kProcessHangGuardMs));
    ASSERT_TRUE(TypeOver(folder, W(out)));
    ASSERT_TRUE(Click(output, batchwizard::kByTemplate));
    const HWND templates = win::GetRemoteDlgItem(output, batchwizard::kTemplateCombo);
    ASSERT_TRUE(WaitFor([&] { return InfoOf(templates).enabled; }, kProcessHangGuardMs));
    ASSERT_TRUE(TypeOver(templates, u"trip_##"));
    ASSERT_TRUE(WaitFor([&] { return RemoteText(win::GetRemoteDlgItem(output, batchwizard::kExampleName)) == u"trip_01.JPG"; },
                        kProcessHangGuardMs))
        << N(RemoteText(win::GetRemoteDlgItem(output, batchwizard::kExampleName)));
    EXPECT_EQ(N(RemoteText(folder)), out);
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-wizard-program-output.png")));

    // Next runs the batch; the finish page comes by itself.
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZNEXT));
    const HWND finish = PageWith(wizard, 3, batchwizard::kFileCountText);
    ASSERT_NE(finish, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return RemoteText(win::GetRemoteDlgItem(finish, batchwizard::kFinishedText)) == u"3"; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(RemoteText(win::GetRemoteDlgItem(finish, batchwizard::kFailedText)), u"0");
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-wizard-program-finish.png")));
    ASSERT_TRUE(ClickWizardButton(wizard, ID_WIZFINISH));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();

    std::string listing;
    for (const std::string& folderPath : {out, Path("pics")})
        for (const auto& e : fs::recursive_directory_iterator(folderPath))
            listing += e.path().string() + "\n";
    // Turned right (the third upright by its EXIF first), then 100 high:
    // 40 x 80 gives 200 x 100, 205 x 102 gives 50 x 100, the third 201 x 100.
    // The camera's EXIF kept.
    const std::vector<std::string> sizes = {"200 100", "50 100", "201 100"};
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string file = out + "/trip_0" + std::to_string(i + 1) + ".JPG";
        ASSERT_TRUE(fs::exists(file)) << file << "\n" << listing;
        EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(file)), sizes[i]) << file;
    }
    EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -Model -DateTimeOriginal " + Quote(out + "/trip_02.JPG")),
              "HTC One_M8\n2014:04:26 19:09:19\n");
    EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -Model -DateTimeOriginal " + Quote(out + "/trip_03.JPG")),
              "iPhone 4S\n2014:09:01 15:03:47\n");
    EXPECT_TRUE(Running(pid));
}
} // namespace batch_wizard_output_program_test
