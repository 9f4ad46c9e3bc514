#include "Platform/win32/WideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/SpecialFolders.h"

#include "Common/items/ItemIDList.h"
#include "Common/items/KestrelShim.h"
#include "Platform/win32/Utf.h"
#include "ItemSupport.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <vector>

namespace
{
struct Row
{
    std::vector<BYTE> list; // empty when not resolved
    CWideString displayName;
    CWideString parsingName;
};

std::mutex g_rowsMutex;
Row g_rows[SF_RowCount];

std::vector<BYTE> ListBytes(LPITEMIDLIST list)
{
    std::vector<BYTE> bytes;
    if (list)
    {
        UINT size = GetPIDLSize(list);
        bytes.assign(reinterpret_cast<BYTE*>(list), reinterpret_cast<BYTE*>(list) + size);
        ShellFree(list);
    }
    return bytes;
}

// A virtual container's list: one item holding its parsing name.
std::vector<BYTE> VirtualList(const std::u16string& name)
{
    std::vector<BYTE> bytes(2 + name.size() * 2 + 2, 0);
    USHORT cb = static_cast<USHORT>(2 + name.size() * 2);
    std::memcpy(bytes.data(), &cb, 2);
    std::memcpy(bytes.data() + 2, name.data(), name.size() * 2);
    return bytes;
}

std::u16string LastName(const std::u16string& path)
{
    auto slash = path.find_last_of(u'/');
    return slash == std::u16string::npos || slash + 1 >= path.size() ? path : path.substr(slash + 1);
}

Row FolderRow(const std::string& path)
{
    Row row;
    std::u16string wide = win32::Utf8ToUtf16(path);
    row.list = ListBytes(PathToPidl(wide.c_str(), nullptr));
    if (row.list.empty())
        return {};
    row.parsingName = wide.c_str();
    row.displayName = LastName(wide).c_str();
    return row;
}

void CopyOut(int index, CWideString& displayName, CWideString& parsingName, ItemIDListHolder* list)
{
    std::lock_guard<std::mutex> guard(g_rowsMutex);
    const Row& row = g_rows[index];
    displayName = row.displayName;
    parsingName = row.parsingName;
    if (list)
    {
        list->Clear();
        if (!row.list.empty())
        {
            list->data = new BYTE[row.list.size()];
            std::memcpy(list->data, row.list.data(), row.list.size());
            list->size = static_cast<UINT>(row.list.size());
            list->owned = TRUE;
        }
    }
}
} // namespace

std::string ReadXdgUserDir(const char* name)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && *config ? std::string(config) : Home() + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line, value;
    const std::string key = std::string("XDG_") + name + "_DIR=";
    while (std::getline(in, line))
    {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string v = line.substr(start + key.size());
        if (v.size() >= 2 && v.front() == '"')
        {
            size_t close = v.find('"', 1);
            v = v.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (v.compare(0, 5, "$HOME") == 0)
            v = Home() + v.substr(5);
        value = v;
    }
    if (value.empty())
        value = std::strcmp(name, "DESKTOP") == 0 ? Home() + "/Desktop" : Home();
    return pathutil::WithoutTrailingSlash(std::move(value));
}

void InitSpecialFolders()
{
    Row rows[SF_RowCount];
    rows[SF_Desktop] = FolderRow(ReadXdgUserDir("DESKTOP"));
    for (auto [index, name, display] : {std::tuple{SF_Computer, u"computer:///", u"Computer"},
                                        std::tuple{SF_Network, u"network:///", u"Network"}})
    {
        rows[index].list = VirtualList(name);
        rows[index].parsingName = name;
        rows[index].displayName = display;
    }
    rows[SF_Documents] = FolderRow(ReadXdgUserDir("DOCUMENTS"));
    rows[SF_Pictures] = FolderRow(ReadXdgUserDir("PICTURES"));
    rows[SF_Profile] = FolderRow(Home());
    rows[SF_PublicDocuments] = FolderRow(ReadXdgUserDir("PUBLICSHARE"));
    KestrelShimPtr shim;
    KestrelShim::Acquire(shim);
    if (!shim.IsNull())
    {
        LPITEMIDLIST libraries = nullptr;
        if (shim->GetKnownFolderIDList(FOLDERID_Libraries, 0, nullptr, &libraries) >= 0 && libraries)
        {
            WCHAR path[MAX_PATH];
            if (SHGetPathFromIDListW(libraries, path))
            {
                rows[SF_Libraries].list = ListBytes(libraries);
                rows[SF_Libraries].parsingName = path;
                rows[SF_Libraries].displayName = u"Libraries";
                libraries = nullptr;
            }
            ShellFree(libraries);
        }
        KestrelShim::Release(shim);
    }
    std::lock_guard<std::mutex> guard(g_rowsMutex);
    for (int i = 0; i < SF_RowCount; ++i)
        g_rows[i] = rows[i];
}

void GetDesktopFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l) { CopyOut(SF_Desktop, d, p, l); }
void GetComputerFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l) { CopyOut(SF_Computer, d, p, l); }
void GetNetworkFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l) { CopyOut(SF_Network, d, p, l); }
void GetDefaultFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l) { CopyOut(SF_Documents, d, p, l); }
void GetPicturesFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l) { CopyOut(SF_Pictures, d, p, l); }
void GetProfileFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l) { CopyOut(SF_Profile, d, p, l); }
void GetPublicDesktopFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l)
{
    CopyOut(SF_PublicDesktop, d, p, l);
}
void GetPublicDocumentsFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l)
{
    CopyOut(SF_PublicDocuments, d, p, l);
}
void GetLibrariesFolderInfo(CWideString& d, CWideString& p, ItemIDListHolder* l) { CopyOut(SF_Libraries, d, p, l); }

BOOL FindSpecialFolder(const WCHAR* name, WCHAR* parsingName, ItemIDListHolder* list)
{
    if (!name || !*name)
        return FALSE;
    static const int order[] = {SF_Documents, SF_Desktop,        SF_Computer,        SF_Network,  SF_Pictures,
                                SF_Profile,   SF_PublicDesktop, SF_PublicDocuments, SF_Libraries};
    for (int index : order)
    {
        CWideString display, parsing;
        {
            std::lock_guard<std::mutex> guard(g_rowsMutex);
            display = g_rows[index].displayName;
        }
        if (display.GetLength() == 0 || _wcsicmp(display.GetText(), name) != 0)
            continue;
        CopyOut(index, display, parsing, list);
        if (parsingName)
        {
            if (parsing.GetLength() >= MAX_PATH)
                return FALSE;
            wcscpy_s(parsingName, MAX_PATH, parsing.GetText() ? parsing.GetText() : u"");
        }
        return TRUE;
    }
    return FALSE;
}

CWideString FindSpecialFolder(const WCHAR* name)
{
    WCHAR parsing[MAX_PATH] = {};
    if (!FindSpecialFolder(name, parsing, nullptr))
        return {};
    return CWideString(parsing);
}

BOOL FindLibraryByName(const WCHAR* name, CWideString& fileName, ItemIDListHolder* list)
{
    fileName = CWideString();
    CWideString display, folder;
    GetLibrariesFolderInfo(display, folder);
    if (!name || folder.GetLength() == 0)
        return FALSE;
    std::string narrow = win32::Utf16ToUtf8(folder.GetText());
    DIR* dir = opendir(narrow.c_str());
    if (!dir)
        return FALSE;
    while (dirent* e = readdir(dir))
    {
        std::u16string file = win32::Utf8ToUtf16(e->d_name);
        if (!IsLibraryFile(file.c_str()))
            continue;
        std::u16string shown = file.substr(0, file.size() - 11);
        if (_wcsicmp(shown.c_str(), name) != 0)
            continue;
        fileName = file.c_str();
        if (list)
            MakeItemIDList((std::u16string(folder.GetText()) + u"/" + file).c_str(), *list);
        break;
    }
    closedir(dir);
    return fileName.GetLength() > 0 ? TRUE : FALSE;
}
