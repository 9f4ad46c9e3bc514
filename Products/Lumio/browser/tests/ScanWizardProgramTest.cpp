// The real Lumio12, started offscreen on a folder with SANE's test backend
// as its scanner: File > Import > From a Scanner (command 2532) opens the
// acquire wizard with the scanner the last run chose; Next through the mode
// and file-name pages (the parent folder, subfolder and template the last
// run left) opens the scanner's own window; Scan twice, then Close, writes
// two JPEGs with consecutive numbers and goes to the finish page; Finish
// shows the folder in the browser with the two files selected. Every page
// and the scanner's window are rendered.
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Common/items/ItemIDList.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/PropertySheet.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Lumio/acquire/ImportDialogRules.h"

#include <fstream>

namespace scan_wizard_program_test
{
using namespace shelltest;

constexpr UINT kScanCommand = 2532;
constexpr UINT kImportFromCameraCommand = 21655;
constexpr int kScanButton = 3697;
constexpr int kCloseButton = 3698;

class ScanWizardProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("start"));
        fs::create_directories(Path("pictures"));
        fs::create_directories(Path("sane"));
        std::ofstream(Path("sane/dll.conf")) << "test\n";
        Set("SANE_CONFIG_DIR", Path("sane"));
        const WCHAR* key = LUMIO_PRODUCT_KEY;
        SetText(HKEY_CURRENT_USER, key, u"AcquireTWAINSource", u"Noname frontend-tester");
        SetText(HKEY_CURRENT_USER, key, u"TwainWizardFilename", u"page ##");
        SetDword(HKEY_CURRENT_USER, key, u"TwainWizardSequence", 1);
        SetDword(HKEY_CURRENT_USER, key, u"TwainNewFolderMode", 0);
        // The subfolder name and the parent folder the last run left.
        const std::u16string names = std::u16string(u"scans") + u'\0' + u'\0';
        SetBinary(key, u"TwainNewFolder", names.data(), static_cast<DWORD>(names.size() * 2));
        LPITEMIDLIST list = PathToPidl(win32::Utf8ToUtf16(Path("pictures")).c_str(), nullptr);
        ASSERT_NE(list, nullptr);
        const auto* bytes = reinterpret_cast<const BYTE*>(list);
        const std::vector<BYTE> value = FolderListValue({std::vector<BYTE>(bytes, bytes + GetPIDLSize(list))});
        ShellFree(list);
        SetBinary(key, u"TwainWithinFolder", value.data(), static_cast<DWORD>(value.size()));
    }
    void SetBinary(const WCHAR* keyPath, const WCHAR* name, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    HWND Window(const char16_t* title, pid_t pid)
    {
        HWND found = nullptr;
        WaitFor([&] { return (found = FindWindowW(nullptr, title)) != nullptr || !Running(pid); }, kProcessHangGuardMs);
        return found;
    }
    static bool ButtonOn(HWND sheet, int id)
    {
        for (const auto& window : win::test::input::ListRemoteWindows(sheet))
            if (window.parent == sheet && window.id == id)
                return window.enabled && window.visible;
        return false;
    }
    // A control of the shown page, by id.
    static bool Shows(HWND sheet, int id)
    {
        for (const auto& window : win::test::input::ListRemoteWindows(sheet))
            if (window.id == id && window.visible)
                return true;
        return false;
    }
    // Presses Next once it is enabled and waits for the next page's control.
    bool Next(HWND sheet, const std::string& shot, int nextControl)
    {
        if (!WaitFor([&] { return ButtonOn(sheet, ID_WIZNEXT); }, kProcessHangGuardMs))
            return false;
        EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact(shot)));
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        return WaitFor([&] { return Shows(sheet, nextControl); }, kProcessHangGuardMs);
    }
};

TEST_F(ScanWizardProgram, scansTwoPagesIntoTheFolderTheBrowserThenShowsSelected)
{
    const pid_t pid = Launch(program, {Path("start")});
    HWND browser = Browser("start", pid);
    ASSERT_NE(browser, nullptr) << JournalText();
    PostMessageW(browser, WM_COMMAND, MAKEWPARAM(kScanCommand, 0), 0);
    HWND sheet = Window(u"Scan Pictures", pid);
    ASSERT_NE(sheet, nullptr) << JournalText();
    // The source page (the stored scanner selected, no Back on the first
    // page), the mode page, the file-name page.
    EXPECT_TRUE(WaitFor([&] { return ButtonOn(sheet, ID_WIZNEXT) && !ButtonOn(sheet, ID_WIZBACK); },
                        kProcessHangGuardMs));
    ASSERT_TRUE(Next(sheet, "scan-program-source.png", /*multi-scan box=*/3465)) << JournalText();
    ASSERT_TRUE(Next(sheet, "scan-program-mode.png", /*parent folder box=*/3403)) << JournalText();
    ASSERT_TRUE(Next(sheet, "scan-program-filename.png", /*remove=*/3674)) << JournalText();
    // The organise page opens the scanner's window.
    HWND scanner = Window(u"Scanner", pid);
    ASSERT_NE(scanner, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("scanner window shown for "); }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(scanner, Artifact("scan-program-scanner.png")));
    const std::string first = Path("pictures/scans/page 01.jpg");
    const std::string second = Path("pictures/scans/page 02.jpg");
    PostMessageW(scanner, WM_COMMAND, MAKEWPARAM(kScanButton, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(first); }, kProcessHangGuardMs)) << JournalText();
    PostMessageW(scanner, WM_COMMAND, MAKEWPARAM(kScanButton, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(second); }, kProcessHangGuardMs)) << JournalText();
    PostMessageW(scanner, WM_COMMAND, MAKEWPARAM(kCloseButton, BN_CLICKED), 0);
    // The scanner's close request ends the single scan: the finish page.
    ASSERT_TRUE(WaitFor([&] { return ButtonOn(sheet, ID_WIZFINISH); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(HasLineStarting("scan organise 2 pages")) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact("scan-program-finish.png")));
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("acquire wizard 12325, 2 files in "); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("acquire wizard "), "acquire wizard 12325, 2 files in " + Path("pictures/scans"));
    // The test backend's page in the colour the client negotiates (its
    // preferred RGB) at the window's 50 dpi: 157 x 196, as scanimage gives it.
    for (const std::string& file : {first, second})
        EXPECT_EQ(lumiotest::PeerOutput("identify -format '%m %w %h %[colorspace]' '" + file + "'"),
                  "JPEG 157 196 sRGB")
            << file;
    // The browser shows the folder with the two selected.
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(LUMIO_BROWSER_CLASS, u"scans - Lumio") != nullptr; },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(WaitFor([&] { return HasLineStarting("browser listing selected page 01.jpg page 02.jpg"); },
                        kProcessHangGuardMs))
        << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, Artifact("scan-program-browser.png")));
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);
}
// File > Import > From a Camera with no camera holding pictures and the
// test backend's scanner present: the import has nothing to list, and the
// acquire wizard opens in its place, on its first page.
TEST_F(ScanWizardProgram, anImportFromDevicesWithoutFilesOpensTheAcquireWizard)
{
    const pid_t pid = Launch(program, {Path("start")});
    HWND browser = Browser("start", pid);
    ASSERT_NE(browser, nullptr) << JournalText();
    PostMessageW(browser, WM_COMMAND, MAKEWPARAM(kImportFromCameraCommand, 0), 0);
    HWND sheet = Window(u"Scan Pictures", pid);
    ASSERT_NE(sheet, nullptr) << JournalText();
    EXPECT_TRUE(WaitFor([&] { return ButtonOn(sheet, ID_WIZNEXT) && !ButtonOn(sheet, ID_WIZBACK); },
                        kProcessHangGuardMs));
    EXPECT_TRUE(HasLineStarting("browser import dialog 4 ")) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(sheet, Artifact("scan-program-from-import.png")));
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("acquire wizard "); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(ExitFromTray(pid), 0);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace scan_wizard_program_test
