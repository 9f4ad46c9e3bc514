// The real Lumio12, started offscreen on a folder: File > Import > From a
// Mobile Phone (command 2538) opens the phone photo wizard on the folders
// the last run left; Next copies the phone folder's camera JPEGs into a
// dated subfolder of the destination, Next shows their count, Finish opens
// that folder in the browser. A second run copies nothing: the files are
// known by their size and time.
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/PropertySheet.h"
#include "Platform/windows/RemoteWindows.h"

namespace phone_wizard_program_test
{
using namespace shelltest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr UINT kPhoneCommand = 2538;
const std::u16string kPhoneKey = std::u16string(LUMIO_PRODUCT_KEY) + u"\\MobilePhoneSync";

class PhoneWizardProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("phone/DCIM/100PHONE"));
        fs::create_directories(Path("pictures"));
        fs::create_directories(Path("start"));
        for (int o = 1; o <= 8; ++o)
            fs::copy_file(kSamples + "f" + std::to_string(o) + "-exif.jpg",
                          Path("phone/DCIM/100PHONE/IMG_000" + std::to_string(o) + ".JPG"));
        SetText(HKEY_CURRENT_USER, kPhoneKey.c_str(), u"MobilePhoneSourceFolder", win32::Utf8ToUtf16(Path("phone")));
        SetText(HKEY_CURRENT_USER, kPhoneKey.c_str(), u"MobilePhoneDestinationFolder",
                win32::Utf8ToUtf16(Path("pictures")));
    }
    HWND Wizard(pid_t pid)
    {
        HWND found = nullptr;
        WaitFor([&] { return (found = FindWindowW(nullptr, u"Get Photos from a Mobile Phone")) != nullptr || !Running(pid); },
                kProcessHangGuardMs);
        return found;
    }
    // The sheet's button when it is shown and enabled.
    static bool ButtonOn(HWND sheet, int id)
    {
        for (const auto& window : win::test::input::ListRemoteWindows(sheet))
            if (window.parent == sheet && window.id == id)
                return window.enabled && window.visible;
        return false;
    }
    std::string RemoteText(HWND window, int id) const
    {
        for (const auto& child : win::test::input::ListRemoteWindows(window))
            if (child.id == id)
                return win32::Utf16ToUtf8(child.text);
        return {};
    }
    // Runs the wizard from the browser's command to its finish page; the
    // finish page's summary.
    std::string RunToFinish(HWND browser, pid_t pid, const std::string& shots, int copies)
    {
        PostMessageW(browser, WM_COMMAND, MAKEWPARAM(kPhoneCommand, 0), 0);
        HWND sheet = Wizard(pid);
        EXPECT_NE(sheet, nullptr) << JournalText();
        if (!sheet)
            return {};
        EXPECT_TRUE(WaitFor([&] { return ButtonOn(sheet, ID_WIZNEXT); }, kProcessHangGuardMs));
        EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact(shots + "-welcome.png")));
        EXPECT_EQ(RemoteText(sheet, 3715), Path("phone"));
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        // The copy page: its pass ends, then Next comes back.
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas("phone copy pass ended, " + std::to_string(copies) + " copied"); },
                            kProcessHangGuardMs))
            << JournalText();
        EXPECT_TRUE(WaitFor([&] { return ButtonOn(sheet, ID_WIZNEXT) && ButtonOn(sheet, ID_WIZBACK); },
                            kProcessHangGuardMs));
        EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact(shots + "-copy.png")));
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        EXPECT_TRUE(WaitFor([&] { return ButtonOn(sheet, ID_WIZFINISH); }, kProcessHangGuardMs));
        const std::string summary = RemoteText(sheet, 3718);
        EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact(shots + "-finish.png")));
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        const std::string done = "phone wizard 12325, " + std::to_string(copies) + " copied to ";
        EXPECT_TRUE(WaitFor([&] { return HasLineStarting(done) || !Running(pid); }, kProcessHangGuardMs))
            << JournalText();
        return summary;
    }
};

TEST_F(PhoneWizardProgram, copiesTheNewPhotosIntoADatedFolderAndShowsIt)
{
    const pid_t pid = Launch(program, {Path("start")});
    HWND browser = Browser("start", pid);
    ASSERT_NE(browser, nullptr) << JournalText();
    EXPECT_EQ(RunToFinish(browser, pid, "phone-program-first", 8), "8 photos were copied from the phone.");
    const std::string line = LastLineStarting("phone wizard ");
    const std::string prefix = "phone wizard 12325, 8 copied to " + Path("pictures") + "/";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string dated = line.substr(prefix.size());
    ASSERT_EQ(dated.size(), 15u) << dated; // yyyyMMdd_HHmmss
    for (int o = 1; o <= 8; ++o)
    {
        const std::string copy = Path("pictures/" + dated + "/DCIM/100PHONE/IMG_000" + std::to_string(o) + ".JPG");
        EXPECT_EQ(lumiotest::PeerOutput("cmp '" + copy + "' '" + kSamples + "f" + std::to_string(o) +
                                        "-exif.jpg' && echo same"),
                  "same\n")
            << copy;
    }
    // Finish opened the dated folder in the browser.
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, win32::Utf8ToUtf16(dated + " - Lumio").c_str()) !=
                                     nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, Artifact("phone-program-browser.png")));

    // Again: nothing is new; the empty dated folder it made goes again.
    EXPECT_EQ(RunToFinish(browser, pid, "phone-program-second", 0), "0 photos were copied from the phone.");
    EXPECT_TRUE(HasLineStarting("phone wizard 12325, 0 copied to ")) << JournalText();
    size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(Path("pictures")))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 1u);
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace phone_wizard_program_test
