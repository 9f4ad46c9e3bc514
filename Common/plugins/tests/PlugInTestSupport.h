// Shared set-up of the plug-in tests: a fresh registry, the test plug-ins
// (each also opened by the test itself, so its controls and counters stay
// reachable), and hooks that record what the host shows.
#pragma once

#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/Quarantine.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/windows/MessageBox.h"
#include "plugins/TestPlugInControl.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plugintest
{
inline std::string PlugInFile(const std::string& name)
{
    return std::string(LUMIO_TEST_PLUGIN_DIR) + "/" + name + ".lpx";
}

// The test's own reference to a test plug-in.
class Controls
{
public:
    explicit Controls(const std::string& file) : handle(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Controls()
    {
        if (handle)
            ::dlclose(handle);
    }
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void SetFault(int at, int fault) const { Get<void (*)(int, int)>("TestSetFault")(at, fault); }
    void SetErrorHandlerFlags(int f) const { Get<void (*)(int)>("TestSetErrorHandlerFlags")(f); }
    void SetInitResult(int r) const { Get<void (*)(int)>("TestSetInitResult")(r); }
    int Counter(int which) const { return Get<int (*)(int)>("TestCounter")(which); }
    void Reset() const { Get<void (*)()>("TestReset")(); }
    void Release() const { Get<void (*)()>("TestRelease")(); }
    std::string LastName() const { return Get<const char* (*)()>("TestLastName")(); }

    void* handle;
};

template <class Kind> void Point(Kind& p, const std::string& file)
{
    std::u16string w = win32::Utf8ToUtf16(file);
    std::copy(w.begin(), w.end(), p.path);
    p.path[w.size()] = 0;
}

// What the host showed, and on which thread.
struct Shown
{
    std::mutex m;
    std::vector<std::u16string> questions;
    int faultDialogs = 0;
    int cachesSaved = 0;
    bool offGuiThread = false;
};

class PlugInTest : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        PlugInHostBlock& b = GetPlugInHostBlock();
        b.handleExceptions = 1;
        b.silent = 0;
        b.autoQuarantine = 0;
        guiThread = std::thread([this] { GuiLoop(); });
        pluginhooks::SetGuiCaller([this](const std::function<int()>& call) { return RunOnGui(call); });
        pluginhooks::SetFaultDialog([this](PlugIn&, bool& stay) {
            std::lock_guard<std::mutex> g(shown.m);
            ++shown.faultDialogs;
            if (std::this_thread::get_id() != guiThread.get_id())
                shown.offGuiThread = true;
            stay = faultDialogStays;
            return faultDialogAnswer;
        });
        pluginhooks::SetSaveAllCaches([this] {
            std::lock_guard<std::mutex> g(shown.m);
            ++shown.cachesSaved;
        });
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> g(shown.m);
            shown.questions.push_back(r.text);
            if (std::this_thread::get_id() != guiThread.get_id())
                shown.offGuiThread = true;
            return questionAnswer;
        });
        pluginhooks::SetTraceSink([this](const std::string& line) {
            std::lock_guard<std::mutex> g(shown.m);
            trace.push_back(line);
        });
    }

    void TearDown() override
    {
        SetPlugInQuarantine(nullptr);
        pluginhooks::SetGuiCaller(nullptr);
        pluginhooks::SetFaultDialog(nullptr);
        pluginhooks::SetSaveAllCaches(nullptr);
        pluginhooks::SetTraceSink(nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        {
            std::lock_guard<std::mutex> g(queueMutex);
            stop = true;
        }
        queueWake.notify_all();
        guiThread.join();
        GetPlugInHostBlock().autoQuarantine = 0;
        GetPlugInHostBlock().silent = 0;
        FreshRegistry::TearDown();
    }

    // A stand-in GUI thread: runs the calls handed to it one at a time.
    int RunOnGui(const std::function<int()>& call)
    {
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        int answer = 0;
        {
            std::lock_guard<std::mutex> g(queueMutex);
            queue.push_back([&] {
                answer = call();
                std::lock_guard<std::mutex> d(doneMutex);
                done = true;
                doneWake.notify_all();
            });
        }
        queueWake.notify_all();
        std::unique_lock<std::mutex> d(doneMutex);
        doneWake.wait(d, [&] { return done; });
        return answer;
    }

    void GuiLoop()
    {
        for (;;)
        {
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> g(queueMutex);
                queueWake.wait(g, [&] { return stop || !queue.empty(); });
                if (queue.empty())
                    return;
                next = std::move(queue.front());
                queue.erase(queue.begin());
            }
            next();
        }
    }

    Shown shown;
    std::vector<std::string> trace;
    int questionAnswer = IDNO;
    int faultDialogAnswer = IDCANCEL;
    bool faultDialogStays = false;

private:
    std::thread guiThread;
    std::mutex queueMutex;
    std::condition_variable queueWake;
    std::vector<std::function<void()>> queue;
    bool stop = false;
};
} // namespace plugintest
