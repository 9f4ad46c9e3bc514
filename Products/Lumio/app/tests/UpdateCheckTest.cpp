// The update check against a local HTTP server of the test's own: what it
// asks, how it reads the answer, the automatic conditions, the dialog and the
// download manager it starts (through the layer's program starter).
#include "OptionsTestSupport.h"

#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/win32/Threads.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/UpdateCheck.h"
#include "WindowClass.h"

#include "LoopbackServer.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace update_check_test {

namespace
{
using optionstest::OptionsTest;

// Serves one body to every request on 127.0.0.1 and a port the system picks,
// and keeps each request's target ("/check?pid=...").
class TestHttpServer
{
public:
    TestHttpServer()
    {
        port = server.Port();
        server.SetHandler([this](const http::testing::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            return http::testing::Reply{.contentType = "text/plain", .body = body};
        });
    }
    void SetBody(std::string text)
    {
        std::lock_guard lock(mutex);
        body = std::move(text);
    }
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const http::testing::ReceivedRequest& request : server.Requests())
            targets.push_back(request.path);
        return targets;
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port) + "/check"; }
    int port = 0;

private:
    std::mutex mutex;
    std::string body;
    http::testing::LoopbackServer server{{}};
};

// What the test does with the dialog when it appears.
struct DialogAnswer
{
    UINT button = CUpdateAvailableDlg::kNo;
    int setCheck = -1; // BST_CHECKED / BST_UNCHECKED, or -1 to leave it
    // What the test saw.
    int shown = 0;
    int initialCheck = -1;
    std::string picture; // saved here when not empty
};

// A window of the test whose posted message looks for the dialog from
// inside its modal loop and answers it; it posts itself again until then.
constexpr UINT kLookForDialog = WM_APP + 1;
DialogAnswer* pendingAnswer = nullptr;

BOOL FindDialog(HWND hwnd, LPARAM out)
{
    if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, CUpdateAvailableDlg::kAutoCheck))
    {
        *reinterpret_cast<HWND*>(out) = hwnd;
        return FALSE;
    }
    return TRUE;
}

LRESULT AnswererProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kLookForDialog || !pendingAnswer)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
    {
        PostMessageW(hwnd, kLookForDialog, 0, 0);
        return 0;
    }
    DialogAnswer& answer = *pendingAnswer;
    pendingAnswer = nullptr;
    ++answer.shown;
    answer.initialCheck = static_cast<int>(IsDlgButtonChecked(dialog, CUpdateAvailableDlg::kAutoCheck));
    if (answer.setCheck >= 0)
        CheckDlgButton(dialog, CUpdateAvailableDlg::kAutoCheck, static_cast<UINT>(answer.setCheck));
    if (!answer.picture.empty())
    {
        win::test::PumpUntilIdle();
        win::test::SavePng(win::test::RenderWindow(dialog), answer.picture);
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, static_cast<int>(answer.button))));
    return 0;
}

class UpdateCheck : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        ASSERT_GT(server.port, 0);
        SetMachineValue(LUMIO_UPDATE_SERVICE_KEY, LUMIO_UPDATE_SERVICE_VALUE, server.Address());
        previousStarter = win32::SetProgramStarter([this](const std::vector<std::string>& argv, const std::string&) {
            std::lock_guard lock(startedLock);
            started.push_back(argv.empty() ? std::string() : argv[0]);
            return starterError;
        });
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            messages.push_back(optionstest::Narrow(r.text));
            return IDOK;
        });
        ASSERT_TRUE(EnsureWindowClass(u"UpdateTestAnswerer", AnswererProc));
        answerer = CreateWindowExW(0, u"UpdateTestAnswerer", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
        product.parentProductId = 120;
        product.productId = 120;
        product.languageCode = u"en";
        product.currentRevision = 4711;
        product.tag[0] = u"spring sale";
    }
    void TearDown() override
    {
        EndUpdateCheck();
        pendingAnswer = nullptr;
        DestroyWindow(answerer);
        win32::SetProgramStarter(previousStarter);
        win::SetMessageBoxAnswerer(previousAnswerer);
        OptionsTest::TearDown();
    }
    static void SetMachineValue(const WCHAR* keyPath, const WCHAR* name, const std::string& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string value(text.begin(), text.end());
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    static void SetUserValue(const WCHAR* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    static std::optional<DWORD> UserValue(const WCHAR* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        DWORD value = 0, size = sizeof value, type = 0;
        const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }

    // Starts a check, answers its dialog with `answer` and waits for its end.
    CUpdateChecker::Outcome RunCheck(BOOL manual, DWORD count, DialogAnswer* answer = nullptr)
    {
        pendingAnswer = answer;
        if (answer)
            PostMessageW(answerer, kLookForDialog, 0, 0);
        if (!StartUpdateCheck({.product = &product, .usageCount = count, .downloadManager = DownloadManager()}, manual))
        {
            pendingAnswer = nullptr;
            return CUpdateChecker::Outcome::NotRun;
        }
        CUpdateChecker* checker = GetCurrentUpdateChecker();
        EXPECT_TRUE(win::test::PumpUntil([&] { return !checker->IsRunning(); }));
        pendingAnswer = nullptr;
        return checker->GetOutcome();
    }
    // An executable file the program starter is asked to run (it never runs).
    std::u16string DownloadManager()
    {
        const std::string path = dir + "/VorDownloadManager";
        optionstest::RunCommand("printf '#!/bin/sh\\nexit 0\\n' > '" + path + "' && chmod 755 '" + path + "'");
        return std::u16string(path.begin(), path.end());
    }
    std::vector<std::string> Started()
    {
        std::lock_guard lock(startedLock);
        return started;
    }

    TestHttpServer server;
    ProductDescription product;
    HWND answerer = nullptr;
    std::mutex startedLock;
    std::vector<std::string> started;
    int starterError = 0;
    std::vector<std::string> messages;
    win32::ProgramStarter previousStarter;
    win::MessageBoxAnswerer previousAnswerer;
};

using Outcome = CUpdateChecker::Outcome;

TEST(UpdateAnswer, valuesRunToTheNextLineFeedAndALastLineWithoutOneIsMissing)
{
    const struct
    {
        const char* answer;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"num_updates=2\nsize=10\n", "num_updates=", "2"},
        {"num_updates=2\nsize=10\n", "size=", "10"},
        {"num_updates=2", "num_updates=", std::nullopt},
        {"other=1\n", "num_updates=", std::nullopt},
        {"num_updates=\n", "num_updates=", ""},
        {"a=1\r\nnum_updates=1.9\r\n", "num_updates=", "1.9\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadUpdateAnswerValue(c.answer, c.key), c.value) << c.answer << " / " << c.key;
}

TEST(UpdateAnswer, theQueryNamesProductLanguageCampaignAndRevision)
{
    UpdateCheckRequest request;
    request.productId = 120;
    request.language = u"de";
    request.campaign = u"a&b c";
    request.currentRevision = 77;
    EXPECT_EQ(BuildUpdateQuery("host/path", request), "http://host/path?pid=120&lang=de&cmpg=a%26b%20c&currRev=77");
}

TEST_F(UpdateCheck, anOfferedUpdateIsShownAndYesStartsTheDownloadManager)
{
    server.SetBody("num_updates=1\n");
    const std::string pictures = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    optionstest::RunCommand("mkdir -p '" + pictures + "'");
    DialogAnswer answer{.button = CUpdateAvailableDlg::kYes, .picture = pictures + "/update-available.png"};
    EXPECT_EQ(RunCheck(TRUE, 1, &answer), Outcome::ManagerStarted);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.initialCheck, BST_CHECKED) << "DoAutoUpdate is 1 when missing";
    EXPECT_EQ(Started(), std::vector<std::string>{dir + "/VorDownloadManager"});
    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], "/check?pid=120&lang=en&cmpg=spring%20sale&currRev=4711");
    EXPECT_FALSE(UserValue(LUMIO_UPDATE_AUTO_VALUE)) << "an unchanged box writes nothing";
    EXPECT_TRUE(messages.empty());
}

TEST_F(UpdateCheck, noDeclinesAndAManagerThatDoesNotStartShowsTheMessage)
{
    server.SetBody("num_updates=3\n");
    DialogAnswer no{.button = CUpdateAvailableDlg::kNo};
    EXPECT_EQ(RunCheck(TRUE, 1, &no), Outcome::Declined);
    EXPECT_EQ(no.shown, 1);
    EXPECT_TRUE(Started().empty());

    starterError = ENOENT;
    DialogAnswer yes{.button = CUpdateAvailableDlg::kYes};
    EXPECT_EQ(RunCheck(TRUE, 1, &yes), Outcome::ManagerFailed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], optionstest::Narrow(LoadAppString(9687).GetString()));
}

TEST_F(UpdateCheck, answersWithoutAnUpdateEndQuietly)
{
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"no updates", "num_updates=0\n"},
        {"a fraction below one is truncated", "num_updates=0.9\n"},
        {"no line feed after the value", "version=12\nnum_updates=1"},
        {"no such line", "hello\n"},
        {"empty", ""},
        {"beyond the 10000-byte cut", std::string(9990, '#') + "\nnum_updates=1\n"},
    };
    for (const auto& c : cases)
    {
        server.SetBody(c.body);
        EXPECT_EQ(RunCheck(TRUE, 1), Outcome::NoUpdate) << c.name;
    }
    EXPECT_EQ(server.Targets().size(), std::size(cases));
    // Just inside the cut the line counts.
    server.SetBody(std::string(9980, '#') + "\nnum_updates=1\n");
    DialogAnswer no{.button = CUpdateAvailableDlg::kNo};
    EXPECT_EQ(RunCheck(TRUE, 1, &no), Outcome::Declined);
    EXPECT_TRUE(Started().empty());
}

TEST_F(UpdateCheck, aProgramTheAnswerNamesIsNeverFetchedNorRun)
{
    server.SetBody("num_updates=1\napptorun=127.0.0.1:" + std::to_string(server.port) + "/evil.bin\n");
    DialogAnswer no{.button = CUpdateAvailableDlg::kNo};
    EXPECT_EQ(RunCheck(TRUE, 1, &no), Outcome::Declined);
    EXPECT_EQ(no.shown, 1);
    EXPECT_EQ(server.Targets().size(), 1u) << "only the query was asked for";
    EXPECT_TRUE(Started().empty());
}

TEST_F(UpdateCheck, automaticChecksFollowTheSwitchAndTheCounter)
{
    server.SetBody("num_updates=0\n");
    // The first automatic check stores the counter.
    EXPECT_EQ(RunCheck(FALSE, 10), Outcome::NoUpdate);
    EXPECT_EQ(UserValue(LUMIO_UPDATE_COUNT_VALUE), 10u);
    // One step later: no check, the stored value stays.
    EXPECT_EQ(RunCheck(FALSE, 11), Outcome::NotRun);
    EXPECT_EQ(UserValue(LUMIO_UPDATE_COUNT_VALUE), 10u);
    // Two steps: a check, and the new value.
    EXPECT_EQ(RunCheck(FALSE, 12), Outcome::NoUpdate);
    EXPECT_EQ(UserValue(LUMIO_UPDATE_COUNT_VALUE), 12u);
    // A counter that went back never checks.
    EXPECT_EQ(RunCheck(FALSE, 3), Outcome::NotRun);
    EXPECT_EQ(server.Targets().size(), 2u);

    // Switched off: no automatic check whatever the counter.
    SetUserValue(LUMIO_UPDATE_AUTO_VALUE, 0);
    EXPECT_EQ(RunCheck(FALSE, 100), Outcome::NotRun);
    EXPECT_EQ(UserValue(LUMIO_UPDATE_COUNT_VALUE), 12u);
    EXPECT_EQ(server.Targets().size(), 2u);

    // A manual check still runs; its box starts unchecked and checking it
    // turns automatic checks on again.
    server.SetBody("num_updates=1\n");
    DialogAnswer answer{.button = CUpdateAvailableDlg::kNo, .setCheck = BST_CHECKED};
    EXPECT_EQ(RunCheck(TRUE, 100, &answer), Outcome::Declined);
    EXPECT_EQ(answer.initialCheck, BST_UNCHECKED);
    EXPECT_EQ(UserValue(LUMIO_UPDATE_AUTO_VALUE), 1u);
    EXPECT_EQ(UserValue(LUMIO_UPDATE_COUNT_VALUE), 12u) << "a manual check leaves the counter";
}

TEST_F(UpdateCheck, noProductAndNoServiceEndQuietly)
{
    EXPECT_FALSE(StartUpdateCheck({.product = nullptr}, TRUE));
    // A port nobody listens on: the fetch fails and nothing is shown.
    SetMachineValue(LUMIO_UPDATE_SERVICE_KEY, LUMIO_UPDATE_SERVICE_VALUE, "127.0.0.1:1/check");
    EXPECT_EQ(RunCheck(TRUE, 1), Outcome::NoAnswer);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Started().empty());
}
} // namespace

} // namespace update_check_test
