// The helper library: known folders from the XDG user folders, and the
// folders of libraries. Loaded at run time by KestrelShim; it depends on
// nothing of the program but the shared type declarations.
//
// A library is a ".library-ms" text file (UTF-8) naming one absolute folder
// per line; empty lines and lines starting with '#' are skipped. The
// Libraries folder is "$XDG_DATA_HOME/Vor Systems/Libraries" (default
// ~/.local/share/...).
#include "Common/items/Kestrel/KestrelApi.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Decodes by lead byte: one to four bytes give one code point. A stray or invalid lead byte, or a
// sequence cut off by the end of the string, becomes U+FFFD and consumes one byte, so the loop
// still advances on malformed text.
std::u16string FromUtf8(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();)
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c >> 5) == 6 && i + 1 < s.size())
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu), n = 2;
        else if ((c >> 4) == 14 && i + 2 < s.size())
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), n = 3;
        else if ((c >> 3) == 30 && i + 3 < s.size())
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu),
            n = 4;
        else
            cp = 0xFFFD, n = 1;
        // Code points beyond the 16-bit range need a surrogate pair. U+1F600 less 0x10000 is
        // 0xF600; its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

// Null gives an empty string, like an empty text.
std::string ToUtf8(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
    {
        char32_t cp = *s;
        // Looking at s[1] stays within the text, since *s is not the terminator here. The *++s
        // consumes the low half, and the loop's own step then passes it. An unpaired surrogate
        // falls through to the three-byte form.
        if (cp >= 0xD800 && cp < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*++s - 0xDC00);
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
            out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3F));
        else if (cp < 0x10000)
            out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                out += static_cast<char>(0x80 | (cp & 0x3F));
        else
            out += static_cast<char>(0xF0 | (cp >> 18)), out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// A user folder as xdg-user-dir gives it: from user-dirs.dirs, else the
// default ($HOME/Desktop for DESKTOP, $HOME for the others).
std::string UserDir(const std::string& name)
{
    // An empty variable counts as unset, here as in Home and LibrariesFolder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && *config ? std::string(config) : Home() + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line, value;
    const std::string key = "XDG_" + name + "_DIR=";
    while (std::getline(in, line))
    {
        // Leading blanks are allowed, but the key must follow them directly, so a line commented
        // out with '#' does not match.
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string v = line.substr(start + key.size());
        // Takes the text between the quotes, or all after the opening quote when the closing one
        // is missing.
        if (v.size() >= 2 && v.front() == '"')
        {
            size_t close = v.find('"', 1);
            v = v.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        // Expanded at the start of the value alone: with HOME=/home/u, "$HOME/Pictures" becomes
        // /home/u/Pictures.
        if (v.compare(0, 5, "$HOME") == 0)
            v = Home() + v.substr(5);
        // The loop runs on after a match, so the last matching line decides; if that one is empty,
        // the default below applies.
        value = v;
    }
    if (value.empty())
        value = name == "DESKTOP" ? Home() + "/Desktop" : Home();
    // Strips trailing slashes but keeps a lone "/", so the root stays a valid path.
    while (value.size() > 1 && value.back() == '/')
        value.pop_back();
    return value;
}

std::string LibrariesFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return (data && *data ? std::string(data) : Home() + "/.local/share") + "/Vor Systems/Libraries";
}

// Builds the item-ID list of an absolute path: the root item, then one item per component.
// Scanning starts at index 1 because the root item stands for the leading slash; repeated or
// trailing slashes add no items. The caller owns the block and frees it with Vor_DeletePIDL.
LPITEMIDLIST ListOf(const std::string& path)
{
    std::u16string p = FromUtf8(path);
    std::vector<std::u16string> items{u"/"};
    size_t start = 1;
    while (start < p.size())
    {
        size_t slash = p.find(u'/', start);
        std::u16string name = p.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        if (!name.empty())
            items.push_back(name);
        start = slash == std::u16string::npos ? p.size() : slash + 1;
    }
    // Two bytes for the terminator, then a size field and UTF-16 text per item. "/home/pics" takes
    // 2 + 4 + 10 + 10 = 26 bytes.
    size_t total = 2;
    for (auto& i : items)
        total += 2 + i.size() * 2;
    // The zero fill supplies the list's terminator, which the copy loop below does not write.
    auto* out = static_cast<BYTE*>(std::calloc(1, total));
    if (!out)
        return nullptr;
    BYTE* w = out;
    for (auto& i : items)
    {
        // The size counts its own two bytes. The name is stored without a terminating zero, so its
        // length follows from this field.
        USHORT cb = static_cast<USHORT>(2 + i.size() * 2);
        std::memcpy(w, &cb, 2);
        std::memcpy(w + 2, i.data(), i.size() * 2);
        w += cb;
    }
    return reinterpret_cast<LPITEMIDLIST>(out);
}

// The copy includes the terminator and comes from malloc, to match Vor_CoTaskMemFree.
WCHAR* Duplicate(const std::u16string& s)
{
    auto* out = static_cast<WCHAR*>(std::malloc((s.size() + 1) * sizeof(WCHAR)));
    if (out)
    {
        std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    }
    return out;
}

// One folder of a library, holding its own copy of the path, so it can outlive the enumeration
// that produced it. There is no reference count: an item has a single owner, and the first Release
// destroys it.
class FolderItem final : public IShellItem
{
public:
    explicit FolderItem(std::u16string path) : path(std::move(path)) {}
    HRESULT GetDisplayName(int form, WCHAR** name) override
    {
        if (!name)
            return E_POINTER;
        *name = nullptr;
        // The file-system path is the one form supported; for others the caller's pointer is
        // already null.
        if (static_cast<unsigned>(form) != static_cast<unsigned>(SIGDN_FILESYSPATH))
            return E_NOTIMPL;
        *name = Duplicate(path);
        return *name ? S_OK : E_FAIL;
    }
    ULONG Release() override
    {
        delete this;
        return 0;
    }

private:
    std::u16string path;
};

class FolderEnumeration final : public IEnumShellItems
{
public:
    std::vector<std::u16string> folders;
    size_t next = 0;
    // Continues where the previous call stopped. With three folders and a count of 2, the first
    // call gives two items and S_OK, the second one item and S_FALSE. The caller must Release each
    // item.
    HRESULT Next(ULONG count, IShellItem** items, ULONG* fetched) override
    {
        ULONG n = 0;
        while (n < count && next < folders.size())
            items[n++] = new FolderItem(folders[next++]);
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    ~FolderEnumeration() override = default;
};
} // namespace

extern "C" {

// Maps the id to a path and returns that path's list, without checking that the folder exists. The
// list pointer is cleared first, so an unknown id or a failed allocation leaves it null.
__attribute__((visibility("default"))) HRESULT Vor_SHGetKnownFolderIDList(const KNOWNFOLDERID* id, DWORD, HANDLE,
                                                                          LPITEMIDLIST* list)
{
    if (!id || !list)
        return E_POINTER;
    *list = nullptr;
    std::string path;
    if (*id == FOLDERID_Libraries)
        path = LibrariesFolder();
    else if (*id == FOLDERID_Desktop)
        path = UserDir("DESKTOP");
    else if (*id == FOLDERID_Documents)
        path = UserDir("DOCUMENTS");
    else if (*id == FOLDERID_Pictures)
        path = UserDir("PICTURES");
    else if (*id == FOLDERID_Profile)
        path = Home();
    else if (*id == FOLDERID_PublicDocuments)
        path = UserDir("PUBLICSHARE");
    else
        return E_FAIL;
    *list = ListOf(path);
    return *list ? S_OK : E_FAIL;
}

__attribute__((visibility("default"))) void Vor_DeletePIDL(LPITEMIDLIST list) { std::free(list); }

// Reads the whole library file at once, so later changes to it do not affect the enumeration. A
// file without usable lines still succeeds; its first Next for one item then answers S_FALSE.
__attribute__((visibility("default"))) HRESULT Vor_GetLibraryFolderEnumeration(const WCHAR* libraryPath,
                                                                               IEnumShellItems** items)
{
    if (!items || !libraryPath)
        return E_POINTER;
    *items = nullptr;
    std::ifstream in(ToUtf8(libraryPath));
    if (!in)
        return static_cast<HRESULT>(0x80070002u); // the library file is missing
    auto* e = new FolderEnumeration;
    std::string line;
    while (std::getline(in, line))
    {
        // getline leaves the carriage return of a CRLF file, which would otherwise become part of
        // the folder's name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The emptiness test must come first, as it guards line[0]. Relative paths are skipped
        // too.
        if (line.empty() || line[0] == '#' || line[0] != '/')
            continue;
        e->folders.push_back(FromUtf8(line));
    }
    *items = e;
    return S_OK;
}

// The cast requires an enumeration made by Vor_GetLibraryFolderEnumeration; null is harmless.
// Items already handed out are not released with it.
__attribute__((visibility("default"))) void Vor_ReleaseIEnumShellItems(IEnumShellItems* items)
{
    delete static_cast<FolderEnumeration*>(items);
}

// Frees the names that GetDisplayName returns, keeping malloc and free within this library.
__attribute__((visibility("default"))) void Vor_CoTaskMemFree(void* memory) { std::free(memory); }
}
