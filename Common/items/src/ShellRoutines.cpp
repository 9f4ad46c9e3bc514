#include "Platform/win32/WideString.h"
#include "Common/items/ShellRoutines.h"

#include "Common/items/FileTypes.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::mutex g_mutex;
ProgramStarter g_starter;
std::vector<std::string> g_chooser;

// Spawns without a shell through the platform's program starter.
bool SpawnDetached(const std::vector<std::string>& args, const std::string& folder)
{
    return win32::StartProgram(args, folder) == 0;
}

std::string Env(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string Home() { return Env("HOME", "/"); }

std::vector<std::string> SplitColons(const std::string& list)
{
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ':'))
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::vector<std::string> DataDirs()
{
    std::vector<std::string> dirs{Env("XDG_DATA_HOME", Home() + "/.local/share")};
    for (auto& d : SplitColons(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share")))
        dirs.push_back(d);
    return dirs;
}

// The first entry for the type in one section of an ini-style list.
std::string LookUp(const std::string& file, const std::string& section, const std::string& mimeType)
{
    std::ifstream in(file);
    std::string line, current;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
        {
            current = line;
            continue;
        }
        if (current != section)
            continue;
        auto eq = line.find('=');
        if (eq == std::string::npos || line.substr(0, eq) != mimeType)
            continue;
        std::string first = line.substr(eq + 1);
        auto semicolon = first.find(';');
        if (semicolon != std::string::npos)
            first.resize(semicolon);
        return first;
    }
    return {};
}

std::string FindDesktopFile(const std::string& id)
{
    for (const auto& dir : DataDirs())
    {
        std::string path = dir + "/applications/" + id;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return path;
    }
    return {};
}

// Splits an Exec value by the desktop entry rules: blanks separate, double
// quotes group, a backslash inside quotes takes the next character as it is.
bool SplitExec(const std::string& exec, std::vector<std::string>& out)
{
    std::string current;
    bool inQuotes = false, any = false;
    for (size_t i = 0; i < exec.size(); ++i)
    {
        char c = exec[i];
        if (inQuotes)
        {
            if (c == '\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == '"')
                inQuotes = false;
            else
                current += c;
        }
        else if (c == '"')
        {
            inQuotes = true;
            any = true;
        }
        else if (c == ' ' || c == '\t')
        {
            if (any || !current.empty())
                out.push_back(current);
            current.clear();
            any = false;
        }
        else
        {
            current += c;
        }
    }
    if (inQuotes)
        return false;
    if (any || !current.empty())
        out.push_back(current);
    return !out.empty();
}

// The general escapes of a desktop entry string value (\s \n \t \r \\);
// any other backslash is left for the quoting rules.
std::string Unescape(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i)
    {
        char n = i + 1 < value.size() ? value[i + 1] : 0;
        if (value[i] == '\\' && (n == 's' || n == 'n' || n == 't' || n == 'r' || n == '\\'))
        {
            out += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : '\\';
            ++i;
        }
        else
        {
            out += value[i];
        }
    }
    return out;
}
} // namespace

bool FileExists(const WCHAR* path) { return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool FileExists(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0;
}

ProgramStarter SetProgramStarter(ProgramStarter starter)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    ProgramStarter old = std::move(g_starter);
    g_starter = std::move(starter);
    return old;
}

void SetOpenWithChooser(const std::vector<std::string>& argv)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_chooser = argv;
}

std::string FindDefaultApplication(const std::string& mimeType)
{
    if (mimeType.empty())
        return {};
    std::vector<std::string> lists{Env("XDG_CONFIG_HOME", Home() + "/.config") + "/mimeapps.list"};
    for (auto& d : SplitColons(Env("XDG_CONFIG_DIRS", "/etc/xdg")))
        lists.push_back(d + "/mimeapps.list");
    for (auto& d : DataDirs())
        lists.push_back(d + "/applications/mimeapps.list");
    for (const auto& list : lists)
    {
        std::string id = LookUp(list, "[Default Applications]", mimeType);
        if (!id.empty())
            if (std::string file = FindDesktopFile(id); !file.empty())
                return file;
    }
    for (auto& d : DataDirs())
    {
        std::string id = LookUp(d + "/applications/defaults.list", "[Default Applications]", mimeType);
        if (id.empty())
            id = LookUp(d + "/applications/mimeinfo.cache", "[MIME Cache]", mimeType);
        if (!id.empty())
            if (std::string file = FindDesktopFile(id); !file.empty())
                return file;
    }
    return {};
}

bool BuildLaunchArguments(const std::string& desktopFile, const std::string& file, std::vector<std::string>& argv)
{
    argv.clear();
    std::ifstream in(desktopFile);
    std::string line, section, exec, name;
    while (std::getline(in, line))
    {
        if (!line.empty() && line[0] == '[')
            section = line;
        else if (section == "[Desktop Entry]" && line.rfind("Exec=", 0) == 0)
            exec = line.substr(5);
        else if (section == "[Desktop Entry]" && line.rfind("Name=", 0) == 0)
            name = line.substr(5);
    }
    std::vector<std::string> words;
    if (exec.empty() || !SplitExec(Unescape(exec), words))
        return false;
    bool placed = false;
    for (const auto& w : words)
    {
        if (w == "%f" || w == "%F" || w == "%u" || w == "%U")
        {
            if (!placed)
                argv.push_back(file);
            placed = true;
            continue;
        }
        if (w == "%i" || w == "%d" || w == "%D" || w == "%n" || w == "%N" || w == "%v" || w == "%m")
            continue;
        std::string expanded;
        for (size_t i = 0; i < w.size(); ++i)
        {
            if (w[i] != '%' || i + 1 >= w.size())
            {
                expanded += w[i];
                continue;
            }
            char code = w[++i];
            if (code == '%')
                expanded += '%';
            else if (code == 'c')
                expanded += name;
            else if (code == 'k')
                expanded += desktopFile;
            // A file code inside a word is not allowed; other codes drop.
        }
        argv.push_back(expanded);
    }
    if (!placed)
        argv.push_back(file);
    return !argv.empty();
}

bool OpenFileWithDefault(HWND, const WCHAR* file, const WCHAR* folder, const WCHAR*)
{
    if (!file || !*file || !FileExists(file))
        return false;
    // Always an absolute path, so that a name starting with "-" can never be
    // taken for an option by the program that opens it.
    std::error_code error;
    const std::string path = std::filesystem::absolute(win32::Utf16ToUtf8(file), error).string();
    if (error)
        return false;
    const std::string workFolder = folder && *folder ? win32::Utf16ToUtf8(folder) : std::string();
    ProgramStarter starter;
    std::vector<std::string> chooser;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        starter = g_starter;
        chooser = g_chooser;
    }
    if (!starter)
        starter = SpawnDetached;
    CWideString type = GetMimeTypeForName(file);
    std::string desktop = FindDefaultApplication(type.GetText() ? win32::Utf16ToUtf8(type.GetText()) : "");
    std::vector<std::string> argv;
    if (!desktop.empty() && BuildLaunchArguments(desktop, path, argv))
        return starter(argv, workFolder);
    if (chooser.empty())
        return false;
    argv = chooser;
    argv.push_back(path);
    return starter(argv, workFolder);
}

bool ShellShowsFileExtensions() { return true; }

int GetFirstToken(const WCHAR* text, WCHAR* buffer, int bufferChars)
{
    if (!text || !buffer || bufferChars <= 0)
        return -1;
    const WCHAR* start = text;
    const WCHAR* end;
    bool quoted = text[0] == u'"';
    if (quoted)
    {
        start = text + 1;
        end = start;
        while (*end && *end != u'"')
            ++end;
        if (!*end)
            return -1;
    }
    else
    {
        end = text;
        while (*end && *end != u' ' && *end != u'\t')
            ++end;
    }
    int length = static_cast<int>(end - start);
    if (length == 0)
        return -1;
    int copy = length < bufferChars - 1 ? length : bufferChars - 1;
    for (int i = 0; i < copy; ++i)
        buffer[i] = start[i];
    buffer[copy] = 0;
    int used = length + (quoted ? 2 : 0);
    if (text[used] == u' ')
        ++used;
    return used;
}

bool GetMyPicturesPIDL(LPITEMIDLIST* list)
{
    if (!list)
        return false;
    CWideString shown, parsing;
    GetPicturesFolderInfo(shown, parsing);
    if (parsing.GetLength() == 0)
        GetDefaultFolderInfo(shown, parsing);
    *list = parsing.GetLength() ? PathToPidl(parsing.GetText(), nullptr) : nullptr;
    return *list != nullptr;
}
