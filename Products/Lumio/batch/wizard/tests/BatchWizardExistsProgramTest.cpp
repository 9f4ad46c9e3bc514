// The real Lumio12, offscreen: a batch run into a folder that already holds
// two of its three outputs, with the output page's "Ask me" for existing
// files. The program's own question (4673, "File Exists") comes up for the
// first of them; "Do this for all files" is ticked and Skip clicked, as a
// user does. Both old files stay as they were, the third picture is written
// and the run reaches its finish page without asking again.
#include "BatchProgramTestSupport.h"

#include "Products/Lumio/batch/pages/BatchRotatePage.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"

#include <fstream>

namespace batch_wizard_exists_program_test
{
using namespace batchprogramtest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// The question's controls (template 4673).
constexpr int kApplyToAll = 4697, kSkip = IDCANCEL;

std::string Contents(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using ABatchRunOverExistingFiles = BatchWizardProgram;

TEST_F(ABatchRunOverExistingFiles, asksOnceAndSkipsEveryExistingOutputWhenToldForAllFiles)
{
    const char* const samples[] = {"f1-exif.jpg", "geodegrees_as_string.jpg", "has-lens-info.jpg"};
    for (int i = 0; i < 3; ++i)
        fs::copy_file(kSamples + samples[i], Path("pics/" + std::string(1, char('a' + i)) + ".jpg"));
    const std::string out = Path("out");
    fs::create_directories(out);
    for (const char* name : {"trip_01.JPG", "trip_02.JPG"})
        std::ofstream(out + "/" + name, std::ios::binary) << "old output";

    const HWND wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();
    // One operation: turned right.
    ASSERT_TRUE(ChooseOperationRow(wizard, kBatchRotate));
    const HWND right = WaitShownControl(wizard, CDialogBatchRotate::kRight90);
    ASSERT_NE(right, nullptr) << JournalText();
    ASSERT_TRUE(ClickMiddle(right));
    ASSERT_TRUE(OperationRowTicked(wizard, kBatchRotate));

    // The output page: the folder, the template, and "Ask me" (the first
    // choice of the existing-file list).
    ASSERT_TRUE(Click(wizard, ID_WIZNEXT));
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
                        kProcessHangGuardMs));
    const HWND exist = win::GetRemoteDlgItem(output, batchwizard::kExistCombo);
    ASSERT_TRUE(ChooseItem(exist, 0));
    ASSERT_TRUE(WaitFor([&] { return RemoteText(exist) == u"Ask me"; }, kProcessHangGuardMs)) << N(RemoteText(exist));

    // Next runs the batch; the question comes up for the first old file.
    ASSERT_TRUE(Click(wizard, ID_WIZNEXT));
    const HWND question =
        input::WaitForRemoteWindow(
            wizard,
            [](const input::RemoteWindowInfo& w) { return w.className == u"#32770" && w.text == u"File Exists"; },
            kProcessHangGuardMs)
            .hwnd;
    ASSERT_NE(question, nullptr) << JournalText();
    const HWND applyToAll = win::GetRemoteDlgItem(question, kApplyToAll);
    // The tick is handled before the click on Skip, which comes after it.
    ASSERT_TRUE(ClickMiddle(applyToAll));
    EXPECT_TRUE(win::RenderRemoteWindow(question, Artifact("batch-wizard-program-exists.png")));
    ASSERT_TRUE(Click(question, kSkip));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, kProcessHangGuardMs));

    // No second question: the run ends on its own with the third picture
    // written.
    const HWND finish = PageWith(wizard, 3, batchwizard::kFileCountText);
    ASSERT_NE(finish, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return RemoteText(win::GetRemoteDlgItem(finish, batchwizard::kFinishedText)) != u""; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(input::ShownRemoteWindows(wizard, [](const input::RemoteWindowInfo& w) {
                    return w.text == u"File Exists";
                }).empty());
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-wizard-program-exists-finish.png")));
    ASSERT_TRUE(Click(wizard, ID_WIZFINISH));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();

    EXPECT_EQ(Contents(out + "/trip_01.JPG"), "old output");
    EXPECT_EQ(Contents(out + "/trip_02.JPG"), "old output");
    // has-lens-info.jpg, 205 x 102 stored sideways: upright by its EXIF, then turned right.
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%m %w %h' " + Quote(out + "/trip_03.JPG")), "JPEG 205 102");
    EXPECT_FALSE(fs::exists(out + "/trip_01 (2).JPG"));
    EXPECT_TRUE(Running(pid));
}
} // namespace batch_wizard_exists_program_test
