// The real Lumio12, started offscreen on a folder of three camera JPEGs
// with a registry and XDG folders of its own: the batch process (Tools >
// Batch Process, command 10576) on the whole selection with the last used
// profile turning the pictures right and fitting them into 100 x 100, the
// output page showing that profile's output (a folder of the test, names
// by the template "trip_##"), Next runs them, the finish page counts three
// written and Finish closes the wizard. identify reads the sizes the
// turn and the fit give, exiftool the camera's EXIF kept.
#include "BatchProgramTestSupport.h"

#include "Common/foundation/TextConvert.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"

namespace batch_wizard_output_program_test
{
using namespace batchprogramtest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

using ABatchRunInTheProgram = BatchWizardProgram;

TEST_F(ABatchRunInTheProgram, turnsFitsAndNamesThreeCameraJpegsByTheLastUsedProfile)
{
    const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg"};
    const char* const samples[] = {"f1-exif.jpg", "geodegrees_as_string.jpg", "has-lens-info.jpg"};
    for (size_t i = 0; i < names.size(); ++i)
        fs::copy_file(kSamples + samples[i], Path("pics/" + names[i]));
    const std::string out = Path("out");
    fs::create_directories(out);
    // The profile the wizard opens with: rotate right and a fit into 100 x 100.
    ASSERT_TRUE(SaveLastUsedProfile(u"Trip", [&](CBatchProfile& profile) {
        profile.m_rotate.SetActivated(1);
        profile.m_rotate.SetOption(4);
        profile.m_rotate.SetAngle(90);
        profile.m_resize.SetActivated(1);
        profile.m_resize.m_nType = 3;
        profile.m_resize.m_nPixelWidth = 100;
        profile.m_resize.m_nPixelHeight = 100;
        CBatchOutputOption& output = profile.m_outputOption;
        output.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
        output.SetSpecificFolder(CString(out.c_str()));
        output.m_nFileNameOption = CBatchOutputOption::kByTemplate;
        output.SetTemplate(u"trip_##");
    }));
    const HWND wizard = OpenBatchWizard();
    ASSERT_NE(wizard, nullptr) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser batch 10576 3: "); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();

    // Next: the output page, showing the profile's folder and template.
    ASSERT_TRUE(Click(wizard, ID_WIZNEXT));
    const HWND output = PageWith(wizard, 1, batchwizard::kFormatCombo);
    ASSERT_NE(output, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return RemoteText(win::GetRemoteDlgItem(output, batchwizard::kExampleName)) == u"trip_01.JPG"; },
                        kProcessHangGuardMs))
        << N(RemoteText(win::GetRemoteDlgItem(output, batchwizard::kExampleName)));
    EXPECT_EQ(N(RemoteText(win::GetRemoteDlgItem(output, batchwizard::kFolderCombo))), out);
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-wizard-program-output.png")));

    // Next runs the batch; the finish page comes by itself.
    ASSERT_TRUE(Click(wizard, ID_WIZNEXT));
    const HWND finish = PageWith(wizard, 3, batchwizard::kFileCountText);
    ASSERT_NE(finish, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return RemoteText(win::GetRemoteDlgItem(finish, batchwizard::kFinishedText)) == u"3"; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(RemoteText(win::GetRemoteDlgItem(finish, batchwizard::kFailedText)), u"0");
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-wizard-program-finish.png")));
    ASSERT_TRUE(Click(wizard, ID_WIZFINISH));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();

    std::string listing;
    for (const std::string& folder : {out, Path("pics")})
        for (const auto& e : fs::recursive_directory_iterator(folder))
            listing += e.path().string() + "\n";
    // Turned right, then fitted into 100 x 100; the camera's EXIF kept.
    const std::vector<std::string> sizes = {"100 50", "50 100", "100 50"};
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
