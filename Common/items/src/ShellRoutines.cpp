#include "Platform/win32/WideString.h"
#include "Common/items/ShellRoutines.h"

#include "Common/foundation/FileOpsUI.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileTypes.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"
#include "ItemSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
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

// Every entry for the type in one section of an ini-style list, in order.
std::vector<std::string> LookUpAll(const std::string& file, const std::string& section, const std::string& mimeType)
{
    std::vector<std::string> ids;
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
        const auto eq = line.find('=');
        if (current != section || eq == std::string::npos || line.substr(0, eq) != mimeType)
            continue;
        std::stringstream values(line.substr(eq + 1));
        std::string id;
        while (std::getline(values, id, ';'))
            if (!id.empty())
                ids.push_back(id);
    }
    return ids;
}

// The first entry for the type in one section of an ini-style list.
std::string LookUp(const std::string& file, const std::string& section, const std::string& mimeType)
{
    const std::vector<std::string> ids = LookUpAll(file, section, mimeType);
    return ids.empty() ? std::string() : ids.front();
}

// The user's and the system's mimeapps.list files, in the order the desktop
// reads them.
std::vector<std::string> MimeAppsLists()
{
    std::vector<std::string> lists{Env("XDG_CONFIG_HOME", Home() + "/.config") + "/mimeapps.list"};
    for (auto& d : SplitColons(Env("XDG_CONFIG_DIRS", "/etc/xdg")))
        lists.push_back(d + "/mimeapps.list");
    for (auto& d : DataDirs())
        lists.push_back(d + "/applications/mimeapps.list");
    return lists;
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
    for (const auto& list : MimeAppsLists())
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

std::u16string GetMyPicturesPath()
{
    std::u16string folder;
    LPITEMIDLIST pictures = nullptr;
    WCHAR path[MAX_PATH] = {};
    if (GetMyPicturesPIDL(&pictures) && pictures)
    {
        if (SHGetPathFromIDListW(pictures, path))
            folder = path;
        ShellFree(pictures);
    }
    return folder;
}

std::vector<std::string> FindApplicationsForType(const std::string& mimeType)
{
    std::vector<std::string> found;
    if (mimeType.empty())
        return found;
    std::vector<std::string> removed;
    for (const auto& list : MimeAppsLists())
        for (auto& id : LookUpAll(list, "[Removed Associations]", mimeType))
            removed.push_back(id);
    auto add = [&](const std::string& id) {
        if (std::find(removed.begin(), removed.end(), id) != removed.end())
            return;
        const std::string file = FindDesktopFile(id);
        if (!file.empty() && std::find(found.begin(), found.end(), file) == found.end())
            found.push_back(file);
    };
    if (std::string preferred = FindDefaultApplication(mimeType); !preferred.empty())
        found.push_back(preferred);
    for (const auto& list : MimeAppsLists())
        for (auto& id : LookUpAll(list, "[Added Associations]", mimeType))
            add(id);
    for (auto& d : DataDirs())
        for (auto& id : LookUpAll(d + "/applications/mimeinfo.cache", "[MIME Cache]", mimeType))
            add(id);
    return found;
}

std::string GetDesktopEntryName(const std::string& desktopFile)
{
    std::ifstream in(desktopFile);
    std::string line, section;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            section = line;
        else if (section == "[Desktop Entry]" && line.rfind("Name=", 0) == 0)
            return Unescape(line.substr(5));
    }
    std::string name = std::filesystem::path(desktopFile).filename().string();
    if (name.ends_with(".desktop"))
        name.resize(name.size() - std::string_view(".desktop").size());
    return name;
}

bool OpenFilesWithApplication(const std::string& desktopFile, const std::vector<std::u16string>& files)
{
    ProgramStarter starter;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        starter = g_starter;
    }
    if (!starter)
        starter = SpawnDetached;
    bool all = !files.empty();
    for (const auto& file : files)
    {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(win32::Utf16ToUtf8(file), error);
        std::vector<std::string> argv;
        if (error || !BuildLaunchArguments(desktopFile, path.string(), argv) ||
            !starter(argv, path.parent_path().string()))
            all = false;
    }
    return all;
}

bool ShowShellContextMenu(HWND owner, const std::vector<std::u16string>& paths, int x, int y)
{
    if (paths.empty() || !IsWindow(owner))
        return false;
    // The applications that take every file's type, in the first file's order.
    std::vector<std::string> common;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i].empty() || paths[i].front() != u'/' || !FileExists(paths[i].c_str()))
            return false;
        const CWideString type = GetMimeTypeForName(paths[i].c_str());
        const std::vector<std::string> apps =
            FindApplicationsForType(type.GetText() ? win32::Utf16ToUtf8(type.GetText()) : std::string());
        if (i == 0)
            common = apps;
        else
            std::erase_if(common, [&](const std::string& a) { return std::find(apps.begin(), apps.end(), a) == apps.end(); });
    }
    if (common.empty())
        return false;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return false;
    for (size_t i = 0; i < common.size(); ++i)
    {
        // Mnemonics are not the application's: its "&" stays a character.
        std::u16string name = win32::Utf8ToUtf16(GetDesktopEntryName(common[i]));
        std::u16string text = u"Open with ";
        for (char16_t c : name)
        {
            if (c == u'&')
                text.push_back(u'&');
            text.push_back(c);
        }
        AppendMenuW(menu, MF_STRING, kFirstShellMenuCommand + i, text.c_str());
    }
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    DestroyMenu(menu);
    if (chosen < kFirstShellMenuCommand || chosen >= kFirstShellMenuCommand + common.size())
        return true; // closed without a choice
    return OpenFilesWithApplication(common[chosen - kFirstShellMenuCommand], paths);
}

// ---- still pictures, streams, file lists --------------------------------------------

bool IsStillImageFile(const WCHAR* path)
{
    if (!path || !*path)
        return false;
    Image image(path, nullptr);
    const int type = image.GetImageType();
    if (ID_PlugIn* decoder = GetPlugInManager().FindDecoderPlugIn(static_cast<uint32_t>(type), nullptr))
        if (IsPlugInFileNamed(decoder->path, u"ID_Clip.lpx"))
            return false;
    return image.GetWidth(-1) != 0;
}

bool WriteStreamToFile(IStream* stream, const WCHAR* file)
{
    if (!stream || !file || !*file)
        return false;
    const std::u16string path = file;
    const std::size_t slash = path.find_last_of(u'/');
    if (slash != std::u16string::npos && slash > 0)
    {
        const std::u16string folder = path.substr(0, slash);
        if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CreateFolderOrReport(folder.c_str(), /*quiet=*/TRUE))
            return false;
    }
    const std::u16string part = path + u".part";
    HANDLE out = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    constexpr ULONG kBlock = 65536;
    std::vector<BYTE> block(kBlock);
    ULONG got = 0;
    HRESULT read = stream->Read(block.data(), kBlock, &got);
    // A stream that fails at once, or has nothing, leaves nothing behind.
    bool written = read >= 0 && got > 0;
    while (written)
    {
        DWORD put = 0;
        written = WriteFile(out, block.data(), got, &put, nullptr) && put == got;
        if (!written || read != S_OK)
            break;
        got = 0;
        read = stream->Read(block.data(), kBlock, &got);
        if (read < 0)
            written = false;
        else if (got == 0)
            break;
    }
    CloseHandle(out);
    if (!written || !MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        DeleteFileW(part.c_str());
        return false;
    }
    return true;
}

namespace
{
std::atomic<CategoryImportTreeProvider> g_categoryTreeProvider{nullptr};
constexpr std::size_t kListLineBytes = 4095;
constexpr int kTokenChars = MAX_PATH;
} // namespace

void SetCategoryImportTreeProvider(CategoryImportTreeProvider provider) { g_categoryTreeProvider = provider; }

CCategoryNode* ImportFileListAsCategory(CDataManager* dataManager, const WCHAR* listFile)
{
    if (!dataManager || !listFile || !*listFile)
        return nullptr;
    std::ifstream in(win32::Utf16ToUtf8(listFile), std::ios::binary);
    if (!in)
        return nullptr;
    CDirRefTable entries;
    std::string line;
    for (;;)
    {
        // A line of at most 4095 bytes; a longer one goes on as the next.
        line.clear();
        char c = 0;
        bool any = false;
        while (line.size() < kListLineBytes && in.get(c))
        {
            any = true;
            if (c == '\n')
                break;
            line.push_back(c);
        }
        if (!any)
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        WCHAR token[kTokenChars];
        const std::u16string wide = win32::Utf8ToUtf16(line);
        if (GetFirstToken(wide.c_str(), token, kTokenChars) < 0)
            break;
        if (GetFileAttributesW(token) == INVALID_FILE_ATTRIBUTES)
            continue;
        DirEntryRefCountPtr entry = dataManager->GetDirEntry(token);
        if (!entry.IsNull())
            entries.Add(entry);
    }
    const CategoryImportTreeProvider provider = g_categoryTreeProvider.load();
    ICategoryImportTree* tree = provider ? provider(dataManager) : nullptr;
    if (!tree)
        return nullptr;
    CCategoryNode* root = tree->GetImportRoot(TRUE);
    if (!root)
        return nullptr;
    std::u16string name = listFile;
    name = name.substr(name.find_last_of(u'/') + 1);
    if (const std::size_t dot = name.find_last_of(u'.'); dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    tree->MakeUniqueName(root, name);
    CCategoryNode* category = tree->CreateCategory(root, name.c_str(), ICategoryImportTree::kImportRootType);
    if (!category)
        return nullptr;
    if (entries.GetCount() > 0)
        tree->AssignEntries(category, entries);
    return category;
}
