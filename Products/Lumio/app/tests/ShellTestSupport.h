// What the application shell's tests share: a folder of their own per test
// (registry, XDG data, configuration and runtime folders, temporary folder),
// the main program's texts, message boxes answered and recorded, the frame
// journal, an application object, and real Lumio12 processes started from a
// program folder of the test's own.
#pragma once

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/StartProgram.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/TrayWnd.h"
#include "Products/Lumio/app/UpdateCheck.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace shelltest
{
namespace fs = std::filesystem;

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// Guards against a hang only; every wait ends on what it waits for.
constexpr int kHangGuardMs = 30000;
// A program's start and end under a loaded machine take far longer than
// alone; this only bounds a program that hangs.
constexpr int kProcessHangGuardMs = 180000;

// Waits until `done` holds, checking every few milliseconds; false when the
// guard ran out.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = kHangGuardMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The value of one parameter element of a request envelope; "<missing>" without one.
inline std::string Sent(const std::string& envelope, const std::string& name)
{
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const std::size_t start = envelope.find(open);
    if (start == std::string::npos)
        return "<missing>";
    const std::size_t end = envelope.find(close, start);
    return envelope.substr(start + open.size(), end - start - open.size());
}

inline std::vector<std::string> Narrow(const std::vector<std::u16string>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(N(line));
    return out;
}

// Runs a step from the thread's message loop: posted before a modal
// dialog opens, it runs inside the dialog's loop, once the dialog is there.
class LaterStep
{
public:
    LaterStep()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = u"ShellTestLaterStep";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"ShellTestLaterStep", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    ~LaterStep() { DestroyWindow(window); }
    void Post(std::function<void()> next)
    {
        Step() = std::move(next);
        PostMessageW(window, WM_APP, 0, 0);
    }

private:
    static std::function<void()>& Step()
    {
        static std::function<void()> step;
        return step;
    }
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_APP)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        if (auto next = std::move(Step()))
            next();
        return 0;
    }
    HWND window = nullptr;
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A death test's child runs in its parent's folder, which the
        // parent's tear-down removes: the child never reaches its own.
        if (const char* parents = std::getenv(kRootVariable); parents && fs::is_directory(parents))
            root = parents;
        else
        {
            RemoveFoldersOfEndedRuns();
            // Under the build folder, so that the program can be hard-linked.
            root = std::string(LUMIO_BINARY_DIR) + "/" + kRootPrefix + std::to_string(::getpid()) + "-XXXXXX";
            ASSERT_NE(::mkdtemp(root.data()), nullptr);
            ownsRoot = true;
        }
        Set(kRootVariable, root);
        for (const char* folder : {"reg", "data", "config", "runtime", "tmp", "home", "files"})
            fs::create_directories(root + "/" + folder);
        fs::permissions(root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        Set("LUMIO_REGISTRY_DIR", root + "/reg");
        Set("XDG_DATA_HOME", root + "/data");
        Set("XDG_CONFIG_HOME", root + "/config");
        Set("XDG_RUNTIME_DIR", root + "/runtime");
        Set("TMPDIR", root + "/tmp");
        Set("HOME", root + "/home");
        Set("LUMIO_FRAME_JOURNAL", root + "/journal.txt");
        Set("QT_QPA_PLATFORM", "offscreen");
        win32::CloseRegistryHives();
        // Every browser starts the automatic update check: off here, and the
        // service on a closed port of this machine should a test turn it on.
        SetDword(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_AUTO_VALUE, 0);
        SetText(HKEY_LOCAL_MACHINE, LUMIO_UPDATE_SERVICE_KEY, LUMIO_UPDATE_SERVICE_VALUE, u"127.0.0.1:1/check");
        // Every new browser shows the start-up wizard while "ShowStartupWizard"
        // is on: off here, unless a test turns it on.
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowStartupWizard", 0);
        ResetFeatures();
        InitSpecialFolders();
        win::test::InitGui();
        // The thread registry, as the program starts it.
        static const bool threads = ThreadLib::Init(0x0409) != 0;
        (void)threads;
        static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(texts, nullptr) << LUMIO_APP_RESOURCES;
        AfxSetResourceHandle(texts);
        boxes.clear();
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            NoteFrameJournal(u"message " + box.text);
            return 0;
        });
        TakeFrameJournal();
    }
    void TearDown() override
    {
        // A failed test tells how each program it started stands, with what
        // that program wrote; any test fails on a sanitizer's report in a
        // program it started (the sanitizer builds), though the program may
        // have ended normally.
        if (HasFailure())
            for (pid_t pid : started)
                std::cerr << "program " << pid << ": " << HowItStands(pid) << "\n";
        ExpectNoSanitizerReports();
        for (pid_t pid : started)
            if (Running(pid))
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        EndUpdateCheck();
        app.reset();
        win::test::PumpUntilIdle();
        TakeFrameJournal();
        win::SetMessageBoxAnswerer(previousAnswerer);
        for (const auto& saved : savedEnvironment)
        {
            if (saved.second.has_value())
                ::setenv(saved.first.c_str(), saved.second->c_str(), 1);
            else
                ::unsetenv(saved.first.c_str());
        }
        savedEnvironment.clear();
        win32::CloseRegistryHives();
        ResetFeatures();
        std::error_code e;
        if (ownsRoot)
            fs::remove_all(root, e);
    }

    // Folders left by test programs that ended without their tear-down (killed
    // by a time-out, or crashed): their process id is in the name.
    static void RemoveFoldersOfEndedRuns()
    {
        std::error_code e;
        for (const auto& item : fs::directory_iterator(LUMIO_BINARY_DIR, e))
        {
            const std::string name = item.path().filename().string();
            if (name.rfind(kRootPrefix, 0) != 0)
                continue;
            const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(kRootPrefix)));
            if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
                fs::remove_all(item.path(), e);
        }
    }

    void Set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        bool seen = false;
        for (const auto& saved : savedEnvironment)
            seen = seen || saved.first == name;
        if (!seen)
            savedEnvironment.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // The application object, made once per test (no start-up run).
    CLumioApp& App()
    {
        if (!app)
            app = std::make_unique<CLumioApp>();
        return *app;
    }

    // The journal lines written since the last call (this process).
    std::vector<std::string> Journal()
    {
        win::test::PumpUntilIdle();
        return Narrow(TakeFrameJournal());
    }

    // The journal file the child programs wrote.
    std::vector<std::string> FileJournal() const
    {
        std::vector<std::string> lines;
        std::ifstream in(root + "/journal.txt");
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    bool FileJournalHas(const std::string& line) const
    {
        for (const auto& l : FileJournal())
            if (l == line)
                return true;
        return false;
    }

    std::string Path(const std::string& name) const { return root + "/files/" + name; }
    void Put(const std::string& name, const std::string& bytes = "x") const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // A program folder with Lumio12 and, when `withLanguage`, its texts.
    std::string ProgramFolder(const std::string& name, bool withLanguage = true)
    {
        const std::string folder = root + "/" + name;
        fs::create_directories(folder + "/1033");
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        fs::create_hard_link(bin + "Lumio12", folder + "/Lumio12");
        // The program's language file and its libraries' own (catalog,
        // items ...), as an installation holds them.
        if (withLanguage)
            for (const auto& file : fs::directory_iterator(bin + "1033"))
                if (file.path().extension() == ".lrs")
                    fs::copy_file(file.path(), folder + "/1033/" + file.path().filename().string());
        return folder + "/Lumio12";
    }
    // The built plug-ins in the "PlugIns" folder beside a program made by
    // ProgramFolder, as an installation holds them.
    void LinkInstalledPlugIns(const std::string& program)
    {
        const std::string folder = program.substr(0, program.find_last_of('/')) + "/PlugIns";
        fs::create_directories(folder);
        for (const auto& file : fs::directory_iterator(std::string(LUMIO_BINARY_DIR) + "/bin/PlugIns"))
            if (file.is_regular_file())
                fs::create_hard_link(file.path(), folder + "/" + file.path().filename().string());
    }

    // Starts a program with arguments; what it writes (both streams) goes to
    // a file of the test's folder (Output). It ends with the test process
    // (StartProgram.h).
    pid_t Launch(const std::string& program, std::vector<std::string> args)
    {
        const std::string output =
            root + "/output-" + std::to_string(::getpid()) + "-" + std::to_string(started.size()) + ".txt";
        const pid_t pid = lumiotest::StartProgram(
            {.program = program, .args = std::move(args), .output = output, .folder = root + "/files"});
        EXPECT_GT(pid, 0) << "fork: " << std::strerror(errno);
        started.push_back(pid);
        outputs[pid] = output;
        return pid;
    }
    // The exit status of a started program, or -1 when it did not end
    // within the guard (it is then killed). Waits for the process's end
    // itself (its pidfd becomes readable), not for a time.
    int Wait(pid_t pid, int limitMs = kProcessHangGuardMs)
    {
        int status = 0;
        const int ended = ::pidfd_open(pid, 0);
        if (ended >= 0)
        {
            pollfd end{ended, POLLIN, 0};
            int n = 0;
            do
                n = ::poll(&end, 1, limitMs);
            while (n < 0 && errno == EINTR);
            ::close(ended);
            if (n == 0)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
        }
        // Ended (or already reaped, when pidfd_open found no process).
        if (::waitpid(pid, &status, 0) == pid)
            endings[pid] = status;
        else if (!endings.count(pid))
            return -1;
        return ExitCode(endings[pid]);
    }
    // The started program's tray window (its hidden main window), once it
    // has one; null when the program ended first.
    HWND TrayOf(pid_t pid)
    {
        HWND tray = nullptr;
        WaitFor(
            [&] {
                for (HWND w = FindWindowExW(nullptr, nullptr, LUMIO_TRAY_CLASS, LUMIO_TRAY_TITLE); w;
                     w = FindWindowExW(nullptr, w, LUMIO_TRAY_CLASS, LUMIO_TRAY_TITLE))
                {
                    DWORD owner = 0;
                    GetWindowThreadProcessId(w, &owner);
                    if (pid_t(owner) == pid)
                        return (tray = w) != nullptr;
                }
                return !Running(pid);
            },
            kProcessHangGuardMs);
        return tray;
    }
    // Ends the program as its tray menu's Exit does: every frame closes, then
    // the program. (What a second start with "/kill" does, without the half
    // second the command line's router waits and without a second program.)
    // The program's exit status, -1 when it did not end within the guard.
    // Exit from the tray's menu. A frame still held by a window of an
    // operation that is finishing (a progress window, a question) refuses
    // the exit and says so in the journal; it is asked again after each
    // refusal, as a person would, until the program ends.
    int ExitFromTray(pid_t pid)
    {
        const HWND tray = TrayOf(pid);
        EXPECT_NE(tray, nullptr) << "no tray window";
        if (!tray)
            return Wait(pid);
        auto refusals = [this] {
            size_t n = 0;
            for (const std::string& line : FileJournal())
                n += line == "tray exit refused";
            return n;
        };
        size_t seen = refusals();
        EXPECT_TRUE(PostMessageW(tray, WM_COMMAND, TRAY_EXIT, 0));
        // The hang guard bounds the whole exit, not each attempt.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProcessHangGuardMs);
        while (WaitFor([&] { return !Running(pid) || refusals() > seen; }, kProcessHangGuardMs) && Running(pid) &&
               std::chrono::steady_clock::now() < giveUp)
        {
            seen = refusals();
            if (!PostMessageW(tray, WM_COMMAND, TRAY_EXIT, 0))
                break;
        }
        return Wait(pid);
    }
    bool Running(pid_t pid)
    {
        int status = 0;
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid)
            endings[pid] = status;
        return reaped == 0;
    }
    static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

    // The last `most` bytes a started program wrote (all with npos).
    std::string Output(pid_t pid, std::size_t most = kOutputShown) const
    {
        const auto file = outputs.find(pid);
        if (file == outputs.end())
            return {};
        std::ifstream in(file->second, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return Tail(text.str(), most);
    }
    static std::string Tail(const std::string& text, std::size_t most)
    {
        return most == std::string::npos || text.size() <= most ? text : "..." + text.substr(text.size() - most);
    }
    // Whether a program's output holds a sanitizer's report (each ends with
    // a line "SUMMARY: <name>Sanitizer: ...").
    static bool HasSanitizerReport(const std::string& output)
    {
        for (std::size_t at = output.find("SUMMARY: "); at != std::string::npos; at = output.find("SUMMARY: ", at + 1))
        {
            const std::size_t colon = output.find(':', at + 9);
            const std::size_t line = output.find('\n', at);
            if (colon != std::string::npos && colon < line && colon >= at + 9 + 9 &&
                output.compare(colon - 9, 9, "Sanitizer") == 0)
                return true;
        }
        return false;
    }
    // Fails on each started program whose output holds a sanitizer's report.
    void ExpectNoSanitizerReports()
    {
        for (pid_t pid : started)
        {
            const std::string output = Output(pid, std::string::npos);
            if (HasSanitizerReport(output))
                ADD_FAILURE() << "program " << pid << " reported:\n" << Tail(output, kOutputShown);
        }
    }
    // A started program: running, or how it ended; with what it wrote.
    std::string HowItStands(pid_t pid)
    {
        std::string text;
        if (Running(pid))
            text = "running";
        else if (endings.count(pid))
            text = "ended with " + std::to_string(ExitCode(endings[pid]));
        else
            text = "ended";
        const std::string output = Output(pid);
        return text + (output.empty() ? ", wrote nothing" : ", wrote:\n" + output);
    }

    // A DWORD value, 0xFFFFFFFF when it is missing.
    static DWORD GetDword(HKEY rootKey, const WCHAR* keyPath, const WCHAR* name)
    {
        win32::CloseRegistryHives();
        HKEY key = nullptr;
        DWORD value = 0xFFFFFFFF, size = sizeof value, type = 0;
        if (RegOpenKeyExW(rootKey, keyPath, 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }

    DWORD CrashDetected()
    {
        win32::CloseRegistryHives();
        HKEY key = nullptr;
        DWORD value = 0xFFFFFFFF, size = sizeof value, type = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            RegQueryValueExW(key, LUMIO_CRASH_DETECTED, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }
    void SetDword(HKEY rootKey, const WCHAR* keyPath, const WCHAR* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(rootKey, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    void SetText(HKEY rootKey, const WCHAR* keyPath, const std::u16string& name, const std::u16string& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(rootKey, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }

    static constexpr const char* kRootVariable = "LUMIO_APP_SHELL_TEST_ROOT";
    static constexpr const char* kRootPrefix = "app-shell-";

    std::string root;
    bool ownsRoot = false;
    std::unique_ptr<CLumioApp> app;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
    std::vector<pid_t> started;
    std::map<pid_t, std::string> outputs; // the file each started program writes to
    std::map<pid_t, int> endings;         // the wait status of each that ended
    // The end of a program's output shown in a failure.
    static constexpr std::size_t kOutputShown = 6000;
};
} // namespace shelltest
