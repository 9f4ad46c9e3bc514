// What the batch tools' tests share: a registry, XDG folders and a
// temporary folder of the test's own (ShellTest), the program's texts, the
// installed plug-ins and a data manager; a host that hands the tools that
// data manager; and WizardScript, which drives a wizard while its modal
// loop runs.
//
// WizardScript hooks the thread's message filter (MSGF_DIALOGBOX, which
// every modal dialog loop of the window layer calls for each message): at
// each message the next step is tried, and a step that acted is passed;
// every window activated meanwhile is posted a null message, so that a
// new dialog's loop has one to turn on.
// While a step waits, the script posts itself a null message so that the
// loop keeps turning; a script that stops making progress for many
// messages ends every dialog it knows and reports where it stood.
#pragma once

#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/TextConvert.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "HostBrowserFake.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/PropertySheet.h"

#include <functional>
#include <string>
#include <vector>

namespace tooltest
{
using namespace shelltest;

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }
inline int Shell(const std::string& command) { return lumiotest::PeerSystem(command, /*quiet=*/false); }
inline std::string PeerText(const std::string& command) { return lumiotest::PeerOutput(command); }
inline std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void LoadInstalledPlugIns()
{
    static const bool scanned = [] {
        CPlugInManager& plugIns = GetPlugInManager();
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        plugIns.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        plugIns.Initialize(info);
        plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
        return true;
    }();
    (void)scanned;
}

// A window's text.
inline std::u16string TextOf(HWND window)
{
    WCHAR buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

class WizardScript
{
public:
    using Step = std::function<bool()>;
    explicit WizardScript(std::vector<Step> steps) : steps(std::move(steps))
    {
        outer = current;
        current = this;
        hook = SetWindowsHookExW(WH_MSGFILTER, &Filter, nullptr, GetCurrentThreadId());
        cbt = SetWindowsHookExW(WH_CBT, &Created, nullptr, GetCurrentThreadId());
    }
    ~WizardScript()
    {
        if (turner)
            KillTimer(nullptr, turner);
        if (cbt)
            UnhookWindowsHookEx(cbt);
        if (hook)
            UnhookWindowsHookEx(hook);
        current = outer;
    }
    WizardScript(const WizardScript&) = delete;
    WizardScript& operator=(const WizardScript&) = delete;

    // While a step waits, the loop turns on a thread timer of the script's
    // own instead of a posted message each time, so that the windows' own
    // timers (which come only while no message is posted) fire meanwhile.
    void LetTimersRun() { timersRun = true; }
    bool Finished() const { return next == steps.size(); }
    size_t StepsDone() const { return next; }
    bool GaveUp() const { return gaveUp; }

    // The shown top-level dialog of that caption; null when none shows.
    static HWND Dialog(const std::u16string& caption)
    {
        HWND found = FindWindowW(WC_DIALOG, caption.c_str());
        return found && IsWindowVisible(found) ? found : nullptr;
    }
    static HWND Page(HWND sheet)
    {
        return sheet ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
    }
    // A button of a dialog clicked, as its notice comes.
    static void Click(HWND dialog, int id)
    {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

private:
    static LRESULT Filter(int code, WPARAM wParam, LPARAM lParam)
    {
        if (current && code == MSGF_DIALOGBOX)
            current->Tick(reinterpret_cast<MSG*>(lParam));
        return CallNextHookEx(current ? current->hook : nullptr, code, wParam, lParam);
    }
    // A new top-level window gets a message of its own, so that the modal
    // loop it runs turns at least once.
    static LRESULT Created(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE && current && !current->Finished())
            PostMessageW(reinterpret_cast<HWND>(wParam), WM_NULL, 0, 0);
        return CallNextHookEx(current ? current->cbt : nullptr, code, wParam, lParam);
    }
    void Tick(MSG* msg)
    {
        if (inside || Finished())
            return;
        inside = true;
        if (steps[next]())
        {
            ++next;
            idle = 0;
        }
        else if (++idle > kGiveUpAfter)
        {
            // No progress: every dialog of the thread ends.
            gaveUp = true;
            next = steps.size();
            for (HWND dialog = GetActiveWindow(); dialog; dialog = GetActiveWindow())
            {
                EndDialog(dialog, IDCANCEL);
                if (dialog == GetActiveWindow())
                    break;
            }
        }
        // The loop keeps turning while a step waits.
        if (!Finished())
        {
            HWND keep = GetActiveWindow();
            if (!keep && msg && msg->hwnd && IsWindow(msg->hwnd))
                keep = GetAncestor(msg->hwnd, GA_ROOT);
            if (timersRun)
            {
                if (!turner)
                    turner = SetTimer(nullptr, 0, /*elapse=*/1, &Turn);
            }
            else if (keep)
                PostMessageW(keep, WM_NULL, 0, 0);
        }
        inside = false;
    }
    static void Turn(HWND, UINT, UINT_PTR, DWORD) {}
    static constexpr int kGiveUpAfter = 200000;
    std::vector<Step> steps;
    size_t next = 0;
    int idle = 0;
    bool inside = false;
    bool gaveUp = false;
    bool timersRun = false;
    UINT_PTR turner = 0;
    HHOOK hook = nullptr;
    HHOOK cbt = nullptr;
    WizardScript* outer = nullptr;
    static inline WizardScript* current = nullptr;
};

// Drives a dialog whose modal loop calls no message filter: a window of
// its own posts itself a message that the loop dispatches, tries the next
// step there, and posts again until every step acted (at most a bound of
// tries, then it gives up).
class PostedSteps
{
public:
    explicit PostedSteps(std::vector<std::function<bool()>> steps) : steps(std::move(steps))
    {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = u"LumioPostedSteps";
            RegisterClassW(&wc);
            return true;
        }();
        (void)registered;
        window = CreateWindowExW(0, u"LumioPostedSteps", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        PostMessageW(window, kStep, 0, 0);
    }
    ~PostedSteps() { DestroyWindow(window); }
    PostedSteps(const PostedSteps&) = delete;
    PostedSteps& operator=(const PostedSteps&) = delete;
    bool Finished() const { return next == steps.size() && !gaveUp; }

private:
    static constexpr UINT kStep = WM_APP + 77;
    static constexpr int kTries = 200000;
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<PostedSteps*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message != kStep || !self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        if (self->next < self->steps.size())
        {
            if (self->steps[self->next]())
                ++self->next;
            else if (++self->tries > kTries)
            {
                self->gaveUp = true;
                if (HWND active = GetActiveWindow())
                    EndDialog(active, IDCANCEL);
                return 0;
            }
            PostMessageW(hwnd, kStep, 0, 0);
        }
        return 0;
    }
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    int tries = 0;
    bool gaveUp = false;
    HWND window = nullptr;
};

class ToolTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The libraries' texts (field and group names ...) as the program
        // reads them from its start.
        UseLanguageLibraryStrings();
        LoadInstalledPlugIns();
        CreateDIBFactory();
        fs::create_directories(Path("pics"));
        data.Initialize();
        host.dataManager = &data;
    }
    void TearDown() override
    {
        SetStringResourceLoader(nullptr);
        ProgramTest::TearDown();
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return data.GetDirEntry(W(path).c_str()); }
    CDirRefTable Entries(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& p : paths)
            table.Add(Entry(p));
        return table;
    }
    static std::string Names(const CDirRefTable& table)
    {
        std::string all;
        for (int i = 0; i < table.GetCount(); ++i)
        {
            const CWideString path = table.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
            all += fs::path(N(path.GetText() ? path.GetText() : u"")).filename().string() + " ";
        }
        return all;
    }
    // The texts of the message boxes shown so far.
    std::string BoxTexts() const
    {
        std::string all;
        for (const auto& box : boxes)
            all += N(box.text) + "|";
        return all;
    }
    CDataManager data{u"", 0};
    browsetest::HostBrowserFake host{nullptr};
    const std::u16string productKey = LUMIO_PRODUCT_KEY;
};
} // namespace tooltest
