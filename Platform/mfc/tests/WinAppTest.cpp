#include "Platform/mfc/WinApp.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace win_app_test {

namespace
{
class CKeyWindow : public CWnd
{
public:
    std::vector<WPARAM> filtered;
    int chars = 0;
    // Types a key the filter takes and one it lets through; the second ends the loop.
    static void TypeKeys()
    {
        win::test::KeyDown(VK_ESCAPE);
        win::test::KeyUp(VK_ESCAPE);
        win::test::Type(u"a");
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        {
            filtered.push_back(msg->wParam);
            return TRUE;
        }
        return FALSE;
    }

protected:
    void OnChar(UINT, UINT, UINT)
    {
        ++chars;
        PostMessage(WM_APP); // input comes after posted messages: end only once the key is through
    }
    LRESULT OnApp(WPARAM, LPARAM)
    {
        PostQuitMessage(9);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyWindow, CWnd)
ON_WM_CHAR()
ON_MESSAGE(WM_APP, OnApp)
END_MESSAGE_MAP()

class CTestApp : public CWinApp
{
public:
    CTestApp() : CWinApp(u"Lumio Test") {}
    CKeyWindow window;
    int idleCalls = 0;
    int exitCalls = 0;
    bool initOk = true;
    BOOL InitInstance() override
    {
        if (!initOk)
            return FALSE;
        window.CreateEx(0, nullptr, u"Main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
        m_pMainWnd = &window;
        window.SetFocus();
        return TRUE;
    }
    // The keys come when the loop first runs out of messages, however long
    // the start took, so the loop has had idle time before they arrive.
    BOOL OnIdle(LONG count) override
    {
        if (++idleCalls == 1)
            CKeyWindow::TypeKeys();
        return CWinApp::OnIdle(count);
    }
    int ExitInstance() override
    {
        ++exitCalls;
        if (window.GetSafeHwnd())
            window.DestroyWindow();
        return CWinApp::ExitInstance();
    }
};
} // namespace

TEST(AWinApp, runsItsLoopWithFiltersAndIdleTimeUntilQuit)
{
    win::test::InitGui();
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(), 9);
    EXPECT_EQ(app.window.filtered, std::vector<WPARAM>{VK_ESCAPE});
    EXPECT_EQ(app.window.chars, 1);
    EXPECT_GT(app.idleCalls, 0);
    EXPECT_EQ(app.exitCalls, 1);
}

TEST(AWinApp, thatFailsToStartDoesNotRun)
{
    win::test::InitGui();
    CTestApp app;
    app.initOk = false;
    EXPECT_EQ(AfxWinMain(), 0);
    EXPECT_EQ(app.exitCalls, 1);
    EXPECT_EQ(app.idleCalls, 0);
}

TEST(AWinApp, messageBoxIsOwnedByTheMainWindowAndCaptionedWithTheName)
{
    win::test::InitGui();
    CTestApp app;
    app.window.CreateEx(0, nullptr, u"Main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
    app.m_pMainWnd = &app.window;
    win::MessageBoxRequest seen{};
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        seen = r;
        return IDYES;
    });
    EXPECT_EQ(AfxMessageBox(u"Replace the file?", MB_YESNO), IDYES);
    EXPECT_EQ(seen.owner, app.window.GetSafeHwnd());
    EXPECT_EQ(seen.caption, u"Lumio Test");
    EXPECT_EQ(seen.text, u"Replace the file?");
    EXPECT_EQ(seen.type & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(AfxMessageBox(u"Stop", MB_OK | MB_ICONERROR), IDOK); // IDYES is not one of its buttons
    EXPECT_EQ(seen.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    // A string resource that is missing gives an empty text, not a failure.
    EXPECT_EQ(AfxMessageBox(12345u, MB_OK), IDOK);
    EXPECT_EQ(seen.text, u"");
    win::SetMessageBoxAnswerer(nullptr);
    app.window.DestroyWindow();
}

// A question asked while one of the main window's dialogs is in use belongs to
// that dialog: it comes above it, and the dialog waits for the answer.
TEST(AWinApp, aQuestionAskedFromAnOpenDialogBelongsToTheDialog)
{
    win::test::InitGui();
    CTestApp app;
    app.window.CreateEx(0, nullptr, u"Main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    app.m_pMainWnd = &app.window;
    CWnd dialog;
    dialog.CreateEx(0, nullptr, u"Options", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 200, 100,
                    app.window.GetSafeHwnd(), nullptr);
    ::SetActiveWindow(dialog.GetSafeHwnd());
    win::MessageBoxRequest seen{};
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        seen = r;
        return IDNO;
    });
    EXPECT_EQ(AfxMessageBox(u"Discard the changes?", MB_YESNO), IDNO);
    EXPECT_EQ(seen.owner, dialog.GetSafeHwnd());
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(dialog.GetSafeHwnd())) << "and takes input again after the answer";
    // Once the dialog is gone the main window owns the next one.
    dialog.DestroyWindow();
    ::SetActiveWindow(app.window.GetSafeHwnd());
    AfxMessageBox(u"Done.", MB_OK);
    EXPECT_EQ(seen.owner, app.window.GetSafeHwnd());
    win::SetMessageBoxAnswerer(nullptr);
    app.window.DestroyWindow();
}

namespace
{
// Records what ParseCommandLine hands over.
class CRecordingInfo : public CCommandLineInfo
{
public:
    std::vector<std::u16string> seen;
    void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) override
    {
        seen.push_back(std::u16string(bFlag ? u"flag:" : u"") + pszParam + (bLast ? u" (last)" : u""));
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
};
} // namespace

TEST(CommandLineInfo, flagsLoseTheirMarkAndTheFirstOtherArgumentIsTheFile)
{
    CWinApp app(u"ParseTest");
    app.m_lpCmdLine = u"-autorun /UnInstall \"/media/u/CARD 1/\" second";
    CRecordingInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.seen, (std::vector<std::u16string>{u"flag:autorun", u"flag:UnInstall", u"flag:media/u/CARD 1/",
                                                      u"second (last)"}));
    // A quoted path beginning with '/' reads as a flag, as it would on the
    // original platform's parser; programs that take paths know their switches.
    EXPECT_EQ(info.m_strFileName, CString(u"second"));
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);

    app.m_lpCmdLine = u"";
    CRecordingInfo none;
    app.ParseCommandLine(none);
    EXPECT_TRUE(none.seen.empty());
    EXPECT_EQ(none.m_nShellCommand, CCommandLineInfo::FileNew);
}

// ---- settings in the registry ------------------------------------------------

} // namespace win_app_test

#include "Platform/win32/Registry.h"

#include <cstdlib>
#include <filesystem>

namespace win_app_test {

namespace
{
class ProfileSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumio-mfc-profile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
        win32::CloseRegistryHives();
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        std::error_code e;
        std::filesystem::remove_all(dir, e);
    }
    std::string dir;
};
} // namespace

TEST_F(ProfileSettings, valuesLiveUnderTheRegistryKeyAndTheProgramsName)
{
    CWinApp app(u"LumioVT12");
    EXPECT_EQ(app.GetProfileInt(u"Settings", u"FrameSize", 7), 7u) << "no registry key yet";
    EXPECT_FALSE(app.WriteProfileInt(u"Settings", u"FrameSize", 2));
    app.SetRegistryKey(u"Vor Systems\\Lumio\\120");
    EXPECT_EQ(std::u16string(app.m_pszProfileName), u"LumioVT12");
    EXPECT_EQ(app.GetProfileInt(u"Settings", u"FrameSize", 1), 1u);
    EXPECT_EQ(app.GetProfileString(u"Frame1", u"TopLeft", u"10,10"), CString(u"10,10"));

    ASSERT_TRUE(app.WriteProfileInt(u"Settings", u"FrameSize", -3));
    ASSERT_TRUE(app.WriteProfileString(u"Frame1", u"TopLeft", u"322,0"));
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"Settings", u"FrameSize", 1)), -3);
    EXPECT_EQ(app.GetProfileString(u"Frame1", u"TopLeft", u"10,10"), CString(u"322,0"));

    // Where they are: a REG_DWORD and a REG_SZ under the program's key.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\Settings", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"FrameSize", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(key);

    // A text where a number is asked for gives the default, and the reverse.
    EXPECT_EQ(app.GetProfileInt(u"Frame1", u"TopLeft", 5), 5u);
    EXPECT_EQ(app.GetProfileString(u"Settings", u"FrameSize", u"none"), CString(u"none"));
    // Deleting a text.
    ASSERT_TRUE(app.WriteProfileString(u"Frame1", u"TopLeft", nullptr));
    EXPECT_EQ(app.GetProfileString(u"Frame1", u"TopLeft", u"10,10"), CString(u"10,10"));
}

} // namespace win_app_test
