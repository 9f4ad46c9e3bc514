#include "Module.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"

#include <dlfcn.h>
#include <mutex>

namespace beacon
{
namespace
{
constexpr const char* kResourceFile = "VorBeacon.lrs";
constexpr const char* kLanguageFolder = "1033";
constexpr int kLongestText = 4096;

std::mutex moduleLock;
HINSTANCE ownModule = nullptr;
HINSTANCE chosenModule = nullptr;
bool searched = false;

// The folder of the binary that holds this code.
std::string OwnFolder()
{
    const std::string path = LibraryFile();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
} // namespace

std::string LibraryFile()
{
    Dl_info where{};
    if (!::dladdr(reinterpret_cast<void*>(&LibraryFile), &where) || !where.dli_fname)
        return {};
    return where.dli_fname;
}

HINSTANCE ResourceModule()
{
    std::lock_guard guard(moduleLock);
    if (chosenModule)
        return chosenModule;
    if (!searched)
    {
        searched = true;
        ownModule = win::LoadResourceModule(OwnFolder() + "/" + kLanguageFolder + "/" + kResourceFile);
    }
    return ownModule;
}

void SetResourceModule(HINSTANCE module)
{
    std::lock_guard guard(moduleLock);
    chosenModule = module;
}

std::u16string LoadText(UINT id)
{
    HINSTANCE module = ResourceModule();
    if (!module)
        return {};
    std::u16string text(kLongestText, u'\0');
    const int length = LoadStringW(module, id, text.data(), kLongestText);
    text.resize(length > 0 ? length : 0);
    return text;
}

std::u16string ReadProductString(IAppInfo* info, const WCHAR* name)
{
    CStdStrW path;
    if (!info || info->GetProductRegPath(&path) != AI_OK || path.empty())
        return {};
    CSettingsKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, path.c_str());
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes(key.GetStringValue(name, &size));
    if (!bytes || size < sizeof(WCHAR))
        return {};
    std::u16string text(reinterpret_cast<const WCHAR*>(bytes.get()), size / sizeof(WCHAR));
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return text;
}

DWORD ReadProductDword(IAppInfo* info, const WCHAR* name, DWORD fallback)
{
    CStdStrW path;
    if (!info || info->GetProductRegPath(&path) != AI_OK || path.empty())
        return fallback;
    CSettingsKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, path.c_str());
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
    return key.GetDWORD(name, fallback);
}

std::u16string Widen(const std::string& text) { return win32::Utf8ToUtf16(text); }
std::string Narrow(const std::u16string& text) { return win32::Utf16ToUtf8(text); }
} // namespace beacon
