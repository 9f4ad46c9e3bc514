#include "Products/Portwatch/Language.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/LanguageLibrary.h"
#include "Platform/windows/Resource.h"

#include <atomic>
#include <vector>

#include <unistd.h>

namespace
{
constexpr const char* kResourceFile = "Portwatch.lrs";
std::atomic<HINSTANCE> g_resources{nullptr};

std::string ProgramFilePath()
{
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}
} // namespace

bool LoadWatcherResources(const std::u16string& folder)
{
    const std::string program = ProgramFilePath();
    const std::string base = folder.empty() ? program.substr(0, program.rfind('/')) : win32::Utf16ToUtf8(folder);
    // The language the other programs of the installation speak.
    const std::string language = win32::Utf16ToUtf8(ProgramLanguage(win32::Utf8ToUtf16(program)));
    HINSTANCE module = win::LoadResourceModule(base + "/" + language + "/" + kResourceFile);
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
