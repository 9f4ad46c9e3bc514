/*
 * Finds which language the program is registered for, loads the matching resource library from a
 * folder beside the executable and switches the program's texts to it. The thread locale, the
 * program language and the current directory change only once the library has loaded, so a failed
 * load leaves them as they were.
 */
#include "Products/Lumio/app/LanguageLibrary.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"

#include <cstdio>

namespace
{
constexpr WCHAR kLanguageKey[] = u"SOFTWARE\\Vor Systems\\ResourceLangID";
constexpr WCHAR kDefaultLanguage[] = u"1033";
} // namespace

std::u16string ProgramLanguage(const std::u16string& programPath)
{
    // The value is named by the program's full path, so each installed copy can have its own
    // language.
    CSettingsKey key(HKEY_LOCAL_MACHINE, kLanguageKey);
    DWORD size = 0;
    if (BYTE* value = key.GetString(programPath.c_str(), &size))
    {
        std::u16string stored(reinterpret_cast<const WCHAR*>(value), size / sizeof(WCHAR));
        // The buffer is the caller's to free. The stored size may include terminators, which are
        // stripped so they do not end up in the folder name.
        delete[] value;
        while (!stored.empty() && stored.back() == 0)
            stored.pop_back();
        if (!stored.empty())
            return stored;
    }
    return kDefaultLanguage;
}

HINSTANCE LoadProgramLanguageLibrary()
{
    WCHAR path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off, so it is treated like a failure.
    const std::u16string program = n && n < MAX_PATH ? std::u16string(path, n) : std::u16string();
    const std::size_t slash = program.find_last_of(u'/');
    if (program.empty() || slash == std::u16string::npos)
        return nullptr;
    const std::u16string language = ProgramLanguage(program);
    // "%s\%s.dll" of the identifier and the program's name: "1033/<name>.lrs" here.
    const std::u16string folder = program.substr(0, slash);
    // With /opt/lumio/Lumio and language 1033 this gives /opt/lumio/1033/Lumio.lrs.
    const std::u16string library = folder + u"/" + language + u"/" + program.substr(slash + 1) + u".lrs";
    HINSTANCE module = win::LoadResourceModule(win32::Utf16ToUtf8(library));
    if (!module)
        return nullptr;
    unsigned short id = 0;
    // Language text that does not start with a number still names the folder but gives identifier
    // 0.
    if (std::sscanf(win32::Utf16ToUtf8(language).c_str(), "%hu", &id) != 1)
        id = 0;
    SetThreadLocale(id);
    // The libraries read their own texts from the same language folder, and
    // the foundation's texts come through the window layer's loader.
    SetProgramLanguage(id);
    UseLanguageLibraryStrings();
    SetCurrentDirectoryW(folder.c_str());
    return module;
}
