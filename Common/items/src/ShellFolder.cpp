/*
 * Implements shell folders and item id lists on top of the file system. A list is a chain of
 * items, a two-byte size followed by a UTF-16 name, closed by a zero size. CFileShellFolder joins
 * those names onto its own path and queries the file system with the result; the desktop is the
 * folder whose path is empty. The free functions wrap this for callers that hold a path or a list.
 * Lists go back through ShellFree, folders through Release, and the text from the free
 * GetDisplayNameOf through delete[].
 */
#include "Platform/win32/WideString.h"

#include "Common/items/ShellFolder.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/ShortcutFile.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::size_t kMaxParsePath = MAX_PATH;

// Copied as bytes, since an address inside a list need not be aligned for a USHORT.
USHORT ItemSize(const BYTE* p)
{
    USHORT cb;
    std::memcpy(&cb, p, 2);
    return cb;
}

// The names of a list's items, in order.
std::vector<std::u16string> ItemNames(LPCITEMIDLIST list)
{
    std::vector<std::u16string> names;
    if (!list)
        return names;
    // The size counts its own two bytes, so an item of size 6 holds 2 characters. Apart from a
    // malformed size of 1, only the zero size ends the walk, so a list must be terminated.
    for (const BYTE* p = reinterpret_cast<const BYTE*>(list); USHORT cb = ItemSize(p); p += cb)
    {
        if (cb < 2)
            break;
        std::u16string name((cb - 2) / 2, u'\0');
        std::memcpy(name.data(), p + 2, name.size() * 2);
        names.push_back(std::move(name));
    }
    return names;
}

// Writes the layout that ItemNames reads: "a" and "bc" take 4 + 6 bytes plus 2 for the end, 12 in
// all. The caller frees the list; null means out of memory.
LPITEMIDLIST ListOfNames(const std::vector<std::u16string>& names)
{
    UINT total = 2;
    for (const auto& name : names)
        total += 2 + static_cast<UINT>(name.size() * 2);
    // calloc leaves the last two bytes zero, and they serve as the closing size.
    auto* out = static_cast<BYTE*>(std::calloc(1, total));
    if (!out)
        return nullptr;
    BYTE* w = out;
    for (const auto& name : names)
    {
        const auto cb = static_cast<USHORT>(2 + name.size() * 2);
        std::memcpy(w, &cb, 2);
        std::memcpy(w + 2, name.data(), name.size() * 2);
        w += cb;
    }
    return reinterpret_cast<LPITEMIDLIST>(out);
}

// The target of a shortcut file when it is a folder, else empty.
std::u16string FolderShortcutTarget(const std::u16string& path)
{
    ShortcutTarget target;
    if (!ResolveShortcut(path.c_str(), target) || target.isUrl || !target.path.GetText())
        return {};
    const DWORD attributes = GetFileAttributesW(target.path.GetText());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing target would
    // pass as a directory.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return target.path.GetText();
}

bool IsShortcutPath(const std::u16string& path)
{
    struct stat st{};
    // lstat looks at the link itself; stat would follow it and S_ISLNK could not succeed.
    if (::lstat(win32::Utf16ToUtf8(path).c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return true;
    const std::u16string extension = pathutil::ExtensionOf<char16_t>(path);
    return _wcsicmp(extension.c_str(), u"desktop") == 0 || _wcsicmp(extension.c_str(), u"lnk") == 0 ||
           _wcsicmp(extension.c_str(), u"url") == 0;
}

bool HasSubFolder(const std::u16string& path)
{
    WIN32_FIND_DATAW data{};
    const std::u16string pattern = pathutil::JoinPath<char16_t>(path, u"*");
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    do
    {
        // A listing can contain "." and "..", which would make an empty folder seem to have a
        // subfolder.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(data.cFileName, u".") != 0 &&
            wcscmp(data.cFileName, u"..") != 0)
            found = true;
    } while (!found && FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

// The attributes of one item of the file system; false when it is not there.
bool AttributesOfPath(const std::u16string& path, ULONG asked, ULONG& out)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    ULONG a = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    {
        a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR;
        // This attribute costs a directory search, so it is worked out only on request. The others
        // are set whether asked for or not, and callers mask the result.
        if ((asked & SFGAO_HASSUBFOLDER) && HasSubFolder(path))
            a |= SFGAO_HASSUBFOLDER;
    }
    else
        a |= SFGAO_STREAM;
    if (IsShortcutPath(path))
        a |= SFGAO_LINK;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        a |= SFGAO_HIDDEN;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        a |= SFGAO_READONLY;
    // Moving, renaming and deleting change the folder that holds the item.
    const std::size_t slash = path.find_last_of(u'/');
    // "/home/a" gives "/home" and "/a" gives "/". A path without a slash gives an empty parent,
    // which withholds the three rights below.
    const std::string parent =
        win32::Utf16ToUtf8(slash == 0 ? std::u16string(u"/") : path.substr(0, slash == path.npos ? 0 : slash));
    // The root would come out as its own parent, so it is excluded by name.
    if (!parent.empty() && ::access(parent.c_str(), W_OK) == 0 && path != u"/")
        a |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    out = a;
    return true;
}

// Holds a path and no open handle. The count starts at one, a reference that belongs to the
// creator, and Release deletes the object, so it must be made with new.
class CFileShellFolder final : public IShellFolder
{
public:
    explicit CFileShellFolder(std::u16string path) : path(std::move(path)) {}

    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        // Kept in a local because the members are gone once the object has deleted itself.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT ParseDisplayName(HWND, const WCHAR* name, ULONG* eaten, LPITEMIDLIST* list, ULONG* attributes) override
    {
        // Cleared before the checks, so a failing call leaves no stale pointer behind.
        if (list)
            *list = nullptr;
        if (!name || !list)
            return E_INVALIDARG;
        const std::size_t length = wcslen(name);
        if (length == 0 || length > kMaxParsePath)
            return E_INVALIDARG;
        std::vector<std::u16string> names;
        if (path.empty())
        {
            // The desktop parses absolute paths only.
            LPITEMIDLIST absolute = PathToPidl(name, nullptr);
            if (!absolute)
                return E_INVALIDARG;
            // The names are copies, so the list can be freed at once.
            names = ItemNames(absolute);
            ShellFree(absolute);
        }
        else
        {
            std::u16string rest = name;
            if (rest[0] == u'/')
            {
                // The trailing slash keeps siblings out: in "/home/a" the name "/home/ab/c" is
                // refused, while "/home/a/b/c" leaves "b/c".
                const std::u16string prefix = pathutil::WithTrailingSlash<char16_t>(path);
                if (rest.compare(0, prefix.size(), prefix) != 0)
                    return E_INVALIDARG;
                rest = rest.substr(prefix.size());
            }
            for (std::size_t start = 0; start < rest.size();)
            {
                std::size_t slash = rest.find(u'/', start);
                if (slash == std::u16string::npos)
                    slash = rest.size();
                const std::u16string component = rest.substr(start, slash - start);
                // Items are stored as plain names and joined later, so a relative step could lead
                // out of this folder.
                if (component == u"." || component == u"..")
                    return E_INVALIDARG;
                // Doubled and trailing slashes give empty parts, which are dropped: "b//c/"
                // becomes "b" and "c".
                if (!component.empty())
                    names.push_back(component);
                start = slash + 1;
            }
            if (names.empty())
                return E_INVALIDARG;
        }
        LPITEMIDLIST made = ListOfNames(names);
        if (!made)
            return E_OUTOFMEMORY;
        // Only a nonzero mask brings in the file system here. The list is not handed over yet, so
        // a failure has to free it.
        if (attributes && *attributes)
        {
            ULONG got = 0;
            if (!AttributesOfPath(PathOf(names), *attributes, got))
            {
                ShellFree(made);
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            }
            *attributes &= got;
        }
        // The whole name is used or the call fails, so this is its full length.
        if (eaten)
            *eaten = static_cast<ULONG>(length);
        *list = made;
        return S_OK;
    }

    HRESULT BindToObject(LPCITEMIDLIST relative, IShellFolder** folder) override
    {
        if (!folder)
            return E_POINTER;
        *folder = nullptr;
        const std::vector<std::u16string> names = ItemNames(relative);
        if (names.empty())
            return E_INVALIDARG;
        std::u16string target = PathOf(names);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        struct stat st{};
        // A symbolic link is resolved even when its attributes say directory, so the new folder
        // carries the target's path and not the link's.
        const bool link = ::lstat(win32::Utf16ToUtf8(target).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || link)
        {
            // A folder shortcut binds to its target.
            target = FolderShortcutTarget(target);
            // Ordinary files end here, as do shortcuts to anything but a folder.
            if (target.empty())
                return E_NOINTERFACE;
        }
        *folder = new CFileShellFolder(target);
        return S_OK;
    }

    HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, ULONG* attributes) override
    {
        if (!attributes)
            return E_POINTER;
        // Starts as the asked mask and is narrowed to what the items share; with no items it comes
        // back unchanged. *attributes keeps the asked mask during the loop because
        // AttributesOfPath reads it for each item.
        ULONG common = *attributes;
        for (UINT i = 0; i < count; ++i)
        {
            const std::vector<std::u16string> names = ItemNames(items ? items[i] : nullptr);
            ULONG got = 0;
            if (names.empty() || !AttributesOfPath(PathOf(names), *attributes, got))
            {
                *attributes = 0;
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            }
            common &= got;
        }
        *attributes = common;
        return S_OK;
    }

    HRESULT GetDisplayNameOf(LPCITEMIDLIST item, DWORD flags, STRRET* name) override
    {
        if (!name)
            return E_POINTER;
        const std::vector<std::u16string> names = ItemNames(item);
        if (names.empty())
            return E_INVALIDARG;
        const std::u16string full = PathOf(names);
        std::u16string text;
        // The full path is returned for parsing unless the name is wanted relative to the folder;
        // the other cases get the last component, except for the root, which has none.
        if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER))
            text = full;
        else if (full == u"/")
            text = full;
        else
        {
            const std::u16string trimmed = pathutil::WithoutTrailingSlash<char16_t>(full);
            // "/home/a" becomes "a". Without a slash, npos + 1 wraps to 0 and the whole text is
            // kept.
            text = trimmed.substr(trimmed.find_last_of(u'/') + 1);
        }
        // The extra zeroed character terminates the text. The buffer passes to the caller through
        // pOleStr.
        auto* copy = static_cast<WCHAR*>(std::calloc(text.size() + 1, sizeof(WCHAR)));
        if (!copy)
            return E_OUTOFMEMORY;
        std::memcpy(copy, text.c_str(), text.size() * sizeof(WCHAR));
        name->uType = STRRET_WSTR;
        name->pOleStr = copy;
        return S_OK;
    }

    HRESULT CompareIDs(LPCITEMIDLIST first, LPCITEMIDLIST second) override
    {
        const std::u16string a = PathOf(ItemNames(first)), b = PathOf(ItemNames(second));
        const int order = a.compare(b);
        // The order sits in the low 16 bits: 0xFFFF reads as -1 there, while the HRESULT as a
        // whole still counts as success.
        return order == 0 ? 0 : (order < 0 ? 0xFFFF : 1);
    }

    std::u16string GetFolderPath() const override { return path; }

private:
    std::u16string PathOf(const std::vector<std::u16string>& names) const
    {
        // On the desktop the first name starts the result as it is, with nothing joined before it.
        // In "/home" the names "a" and "b" give "/home/a/b".
        std::u16string out = path;
        for (std::size_t i = 0; i < names.size(); ++i)
            out = out.empty() ? names[i] : pathutil::JoinPath<char16_t>(std::move(out), names[i]);
        return out;
    }

    std::u16string path;
    std::atomic<ULONG> references{1};
};
} // namespace

// Each call makes a new object, which the caller has to release.
HRESULT SHGetDesktopFolder(IShellFolder** folder)
{
    if (!folder)
        return E_POINTER;
    *folder = new CFileShellFolder(u"");
    return S_OK;
}

// The path is not checked here. The caller owns the returned reference.
IShellFolder* MakeShellFolder(const std::u16string& path) { return new CFileShellFolder(path); }

LPITEMIDLIST ParseDisplayNameIn(IShellFolder* folder, const WCHAR* path, DWORD* attributes)
{
    if (!folder || !path || wcslen(path) > kMaxParsePath)
        return nullptr;
    LPITEMIDLIST list = nullptr;
    // Works on a copy, so the caller's attributes change only on success.
    ULONG asked = attributes ? *attributes : 0;
    if (folder->ParseDisplayName(nullptr, path, nullptr, &list, attributes ? &asked : nullptr) < 0)
        return nullptr;
    if (attributes)
        *attributes = asked;
    return list;
}

IShellFolder* BindToShellFolder(LPCITEMIDLIST list)
{
    IShellFolder* desktop = nullptr;
    if (SHGetDesktopFolder(&desktop) < 0)
        return nullptr;
    IShellFolder* folder = nullptr;
    // A size of 2 is the closing zero alone. BindToObject refuses a list without items, so the
    // desktop is returned for it separately.
    if (list && GetPIDLSize(list) > 2 && desktop->BindToObject(list, &folder) >= 0)
    {
        desktop->Release();
        return folder;
    }
    if (list && GetPIDLSize(list) == 2)
        return desktop; // the desktop itself
    desktop->Release();
    return nullptr;
}

IShellFolder* BindToFolderOfPath(const WCHAR* path)
{
    LPITEMIDLIST list = PathToPidl(path, nullptr);
    if (!list)
        return nullptr;
    // The folder has its own copy of the path, so the list can be freed right after binding.
    IShellFolder* folder = BindToShellFolder(list);
    ShellFree(list);
    return folder;
}

// The mask goes in as the attributes asked for and comes back as those the items share. When a
// mask is given, failure sets it to 0, and the result is 1 or 0, not an HRESULT.
int GetPidlAttributes(LPCITEMIDLIST parent, UINT count, LPCITEMIDLIST* items, ULONG* attributes)
{
    if (!attributes)
        return 0;
    IShellFolder* folder = BindToShellFolder(parent);
    if (!folder)
    {
        *attributes = 0;
        return 0;
    }
    const HRESULT hr = folder->GetAttributesOf(count, items, attributes);
    folder->Release();
    if (hr < 0)
    {
        *attributes = 0;
        return 0;
    }
    return 1;
}

// Reduces the three STRRET forms to one newly allocated string; null means failure.
WCHAR* GetDisplayNameOf(IShellFolder* folder, LPCITEMIDLIST item, DWORD flags)
{
    if (!folder)
        return nullptr;
    STRRET name;
    if (folder->GetDisplayNameOf(item, flags, &name) < 0)
        return nullptr;
    std::u16string text;
    switch (name.uType)
    {
    case STRRET_WSTR:
        if (!name.pOleStr)
            return nullptr;
        text = name.pOleStr;
        // The folder handed this text over, so it is freed once copied.
        ShellFree(name.pOleStr);
        break;
    case STRRET_OFFSET:
    {
        // The offset has to fall inside the list, and the length is then capped at the list's end,
        // so a name without a terminator is not read past it.
        if (!item || name.uOffset >= GetPIDLSize(item))
            return nullptr;
        const char* narrow = reinterpret_cast<const char*>(item) + name.uOffset;
        const std::size_t room = GetPIDLSize(item) - name.uOffset;
        text = win32::Utf8ToUtf16(std::string(narrow, strnlen(narrow, room)));
        break;
    }
    case STRRET_CSTR:
        // The text lies in the structure itself and may fill it without a terminator.
        text = win32::Utf8ToUtf16(std::string(name.cStr, strnlen(name.cStr, sizeof name.cStr)));
        break;
    default:
        return nullptr;
    }
    auto* out = new WCHAR[text.size() + 1];
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return out;
}

std::u16string ShellLinkFileName(const WCHAR* linkFile)
{
    std::u16string file = linkFile ? linkFile : u"";
    const std::u16string extension = pathutil::ExtensionOf<char16_t>(file);
    // "/d/a.LNK" loses its last three characters and becomes "/d/a.desktop"; names with another
    // extension pass unchanged.
    if (_wcsicmp(extension.c_str(), u"lnk") == 0)
        file = file.substr(0, file.size() - 3) + u"desktop";
    return file;
}

HRESULT CreateShellLink(const WCHAR* description, LPCITEMIDLIST list, const WCHAR* linkFile)
{
    WCHAR target[MAX_PATH];
    // The list is turned back into a path, so one that has no path cannot be linked to.
    if (!list || !linkFile || !*linkFile || !SHGetPathFromIDListW(list, target))
        return E_FAIL;
    return WriteDesktopLink(ShellLinkFileName(linkFile).c_str(), target, description) ? S_OK : E_FAIL;
}

// Takes the description last, whereas CreateShellLink takes it first. The list is temporary and is
// freed whether or not the link was written.
HRESULT CreateShellLinkToPath(const WCHAR* path, const WCHAR* linkFile, const WCHAR* description)
{
    LPITEMIDLIST list = PathToPidl(path, nullptr);
    if (!list)
        return E_FAIL;
    const HRESULT hr = CreateShellLink(description, list, linkFile);
    ShellFree(list);
    return hr;
}
