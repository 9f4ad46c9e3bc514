/*
 * Lets other code install a colour settings hook and an update check hook at run time, and holds a
 * shared mode value and a string loader. Each hook is replaced and copied under its mutex, but the
 * copy is called after the mutex is released, so a hook may itself install another. An empty hook
 * is skipped.
 */
#include "Products/Lumio/app/AppServices.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <atomic>
#include <mutex>

CString LoadAppString(UINT id)
{
    const WCHAR* text = nullptr;
    // With a size of 0, LoadStringW yields a pointer into the read-only resource, not necessarily
    // null-terminated, so the copy goes by length.
    int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text)
        return CString();
    return CString(text, length);
}

namespace
{
std::mutex sinkLock;
ColorManagementSink& Sink()
{
    static ColorManagementSink sink;
    return sink;
}
std::atomic<int32_t> shelfDiscIdMode{1};
} // namespace

void SetColorManagementSink(ColorManagementSink sink)
{
    std::lock_guard guard(sinkLock);
    Sink() = std::move(sink);
}

void ApplyColorManagementSettings(const ColorManagementSettings& settings)
{
    ColorManagementSink sink;
    {
        std::lock_guard guard(sinkLock);
        sink = Sink();
    }
    if (sink)
        sink(settings);
}

namespace
{
std::mutex updateLock;
UpdateCheckRunner& UpdateRunner()
{
    static UpdateCheckRunner runner;
    return runner;
}
} // namespace

void SetUpdateCheckRunner(UpdateCheckRunner runner)
{
    std::lock_guard guard(updateLock);
    UpdateRunner() = std::move(runner);
}

void RunUpdateCheck(HWND owner)
{
    UpdateCheckRunner runner;
    {
        std::lock_guard guard(updateLock);
        runner = UpdateRunner();
    }
    if (runner)
        runner(owner);
}

void SetShelfDiscIdMode(int32_t mode)
{
    shelfDiscIdMode = mode;
}

int32_t GetShelfDiscIdMode()
{
    return shelfDiscIdMode;
}
