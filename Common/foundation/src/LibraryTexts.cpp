/*
 * Finds the text resource module of a library in the program's language and reads strings from it.
 * LibraryTexts loads a module on first request and caches the result under name and language, with
 * a mutex guarding the cache. LoadLibraryString then searches a list of such modules for one
 * string.
 */
#include "Common/foundation/LibraryTexts.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/windows/Resource.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace
{
constexpr LANGID kEnglishLanguage = 1033; // every library ships its texts in English

std::atomic<LANGID> g_programLanguage{kEnglishLanguage};

struct LoadedTexts
{
    std::mutex lock;
    std::map<std::string, HINSTANCE> modules; // by file name and language; null: not installed
};

LoadedTexts& Loaded()
{
    static LoadedTexts* loaded = new LoadedTexts; // kept to the end: libraries read texts at exit too
    return *loaded;
}

HINSTANCE LoadLanguageFile(const std::string& folder, LANGID language, const char* name)
{
    return win::LoadResourceModule(folder + "/" + std::to_string(language) + "/" + name + ".lrs");
}
} // namespace

// Language 0 selects English.
void SetProgramLanguage(LANGID language) { g_programLanguage.store(language ? language : kEnglishLanguage); }

LANGID GetProgramLanguage() { return g_programLanguage.load(); }

HINSTANCE LibraryTexts(const char* name)
{
    if (!name || !*name)
        return nullptr;
    const LANGID language = GetProgramLanguage();
    LoadedTexts& loaded = Loaded();
    const std::string key = std::string(name) + "/" + std::to_string(language);
    // Held during loading as well, so two threads asking for the same name cannot both load it.
    std::lock_guard<std::mutex> guard(loaded.lock);
    // A cached null is returned too, so a missing file is searched for only once per language.
    if (auto it = loaded.modules.find(key); it != loaded.modules.end())
        return it->second;
    const std::string folder = win32::ProgramDir();
    HINSTANCE module = LoadLanguageFile(folder, language, name);
    if (!module && language != kEnglishLanguage)
        module = LoadLanguageFile(folder, kEnglishLanguage, name);
    // Stored under the requested language even when the English file was used instead.
    loaded.modules.emplace(key, module);
    return module;
}

CWideString LoadLibraryString(std::initializer_list<HINSTANCE> libraries, UINT id)
{
    bool installed = false;
    for (HINSTANCE library : libraries)
    {
        if (!library)
            continue;
        installed = true;
        CWideString text = LoadResourceString(library, id);
        if (text.GetLength() > 0)
            return text;
    }
    // An empty result means that some module was present but none had the text; only when all are
    // null is the null module asked.
    return installed ? CWideString() : LoadResourceString(nullptr, id);
}
