#include "Products/Portwatch/Language.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"

#include <atomic>
#include <vector>

#include <unistd.h>

namespace
{
constexpr const char* kResourceFile = "2052/Portwatch.lrs";
std::atomic<HINSTANCE> g_resources{nullptr};

std::string ProgramFolder()
{
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}
} // namespace

bool LoadWatcherResources(const std::u16string& folder)
{
    const std::string base = folder.empty() ? ProgramFolder() : win32::Utf16ToUtf8(folder);
    HINSTANCE module = win::LoadResourceModule(base + "/" + kResourceFile);
    if (!module)
        return false;
    FreeWatcherResources();
    g_resources.store(module);
    win::SetDefaultResourceModule(module);
    return true;
}

void FreeWatcherResources()
{
    if (HINSTANCE module = g_resources.exchange(nullptr))
    {
        win::SetDefaultResourceModule(nullptr);
        win::FreeResourceModule(module);
    }
}

HINSTANCE GetWatcherResources()
{
    return g_resources.load();
}

std::u16string LoadWatcherString(UINT id, int most)
{
    std::vector<WCHAR> text(static_cast<size_t>(most) + 1);
    const int n = LoadStringW(GetWatcherResources(), id, text.data(), most + 1);
    return std::u16string(text.data(), static_cast<size_t>(n > 0 ? n : 0));
}
