// The acquire side's folder boxes (see AcquireFolderBox.h).

#include "Products/Lumio/acquire/AcquireFolderBox.h"

#include "Common/items/ItemIDList.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/ComboBoxEx.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportDialogRules.h"

#include <algorithm>

namespace
{
// Keeps a drop-down of folders in which each item's lParam owns a shell ID list. Add turns a path
// into such a list and inserts or selects it, Load fills the box from a stored value, and Save
// writes the lists back with the selected one first, so the next Load selects it again. The lists
// can be reached only through the items, so Clear has to run while the box window still exists.
// Two helpers read and write binary registry values under the current user.
LPCITEMIDLIST BoxListAt(HWND box, int index)
{
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_LPARAM;
    item.iItem = index;
    return ::SendMessageW(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))
               ? reinterpret_cast<LPCITEMIDLIST>(item.lParam)
               : nullptr;
}

// Empty for a null list and for one that has no file system path.
std::u16string BoxPathOf(LPCITEMIDLIST list)
{
    WCHAR path[MAX_PATH] = {};
    return list && SHGetPathFromIDListW(list, path) ? std::u16string(path) : std::u16string();
}

std::u16string BoxPicturesPath()
{
    CWideString display, parsing;
    GetPicturesFolderInfo(display, parsing, nullptr);
    return parsing.GetText() ? parsing.GetText() : u"";
}

// The name a folder shows: My Pictures by its own name, others by path.
std::u16string BoxDisplayNameOf(const std::u16string& path)
{
    CWideString display, parsing;
    GetPicturesFolderInfo(display, parsing, nullptr);
    // The comparison is exact, so the same folder spelled in another case shows as its path.
    if (parsing.GetText() && path == parsing.GetText() && display.GetText())
        return display.GetText();
    return path;
}
} // namespace

CAcquireFolderBox::~CAcquireFolderBox() { Clear(); }

int CAcquireFolderBox::GetCount() const
{
    return window ? static_cast<int>(::SendMessageW(window, CB_GETCOUNT, 0, 0)) : 0;
}

std::u16string CAcquireFolderBox::PathAt(int index) const { return window ? BoxPathOf(BoxListAt(window, index)) : u""; }

std::u16string CAcquireFolderBox::SelectedPath() const
{
    if (!window)
        return {};
    const int selected = static_cast<int>(::SendMessageW(window, CB_GETCURSEL, 0, 0));
    return selected < 0 ? std::u16string() : PathAt(selected);
}

// True means the folder is in the box, whether newly inserted or found there. A full box gives up
// its last folder to make room.
bool CAcquireFolderBox::Add(const std::u16string& path, bool atTop)
{
    if (!window)
        return false;
    LPITEMIDLIST list = PathToPidl(path.c_str(), nullptr);
    if (!list)
        return false;
    // A folder already listed is selected where it stands, and the new list is freed because no
    // item will own it.
    for (int i = 0; i < GetCount(); ++i)
        if (IsSamePIDL(BoxListAt(window, i), list))
        {
            ShellFree(list);
            ::SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    if (GetCount() >= kMaxFolders)
    {
        // The list goes before its item, since the item holds the pointer to it.
        ShellFree(const_cast<ITEMIDLIST*>(BoxListAt(window, kMaxFolders - 1)));
        ::SendMessageW(window, CBEM_DELETEITEM, kMaxFolders - 1, 0);
    }
    std::u16string text = BoxDisplayNameOf(path);
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    // Counted after the removal above, so an appended folder lands right behind the last one left.
    item.iItem = atTop ? 0 : GetCount();
    item.pszText = text.data();
    item.iImage = item.iSelectedImage = win::SystemIconIndex(u"folder");
    // From a successful insert on, the item owns the list; on failure it is freed below.
    item.lParam = reinterpret_cast<LPARAM>(list);
    if (::SendMessageW(window, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0)
    {
        ShellFree(list);
        return false;
    }
    ::SendMessageW(window, CB_SETCURSEL, 0, 0);
    WidenDropDown();
    return true;
}

void CAcquireFolderBox::WidenDropDown()
{
    HDC dc = ::GetDC(window);
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i)
    {
        WCHAR text[MAX_PATH * 2] = {};
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = MAX_PATH * 2;
        ::SendMessageW(window, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
        widest = std::max<int>(widest, size.cx);
    }
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::ReleaseDC(window, dc);
    // Text, both edges, the small icon and one average character: 200 + 2 * 2 + 16 + 7 gives 227.
    const int width = widest + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXSMICON) +
                      metrics.tmAveCharWidth;
    ::SendMessageW(window, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void CAcquireFolderBox::Load(const std::vector<std::uint8_t>& value, const std::u16string& fallback)
{
    if (!window)
        return;
    ::SendMessageW(window, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(win::SystemImageList(/*small=*/true)));
    // Each stored list goes through its path, so Add makes one the box owns instead of pointing
    // into the value. The count check keeps Add from pushing out earlier folders.
    for (const auto& list : ReadFolderListValue(value.data(), static_cast<DWORD>(value.size())))
        if (GetCount() < kMaxFolders)
            Add(BoxPathOf(reinterpret_cast<LPCITEMIDLIST>(list.data())), /*atTop=*/false);
    // The fallback serves when no stored folder could be added, not only when the value is empty.
    if (GetCount() == 0)
        Add(fallback.empty() ? BoxPicturesPath() : fallback, /*atTop=*/false);
    // A duplicate in the value makes Add select another item, so the first is selected again here.
    if (GetCount() > 0)
        ::SendMessageW(window, CB_SETCURSEL, 0, 0);
}

// With A, B, C listed and C selected, the value holds C, A, B.
std::vector<std::uint8_t> CAcquireFolderBox::Save() const
{
    std::vector<std::vector<BYTE>> lists;
    if (!window)
        return FolderListValue(lists);
    const int selected = static_cast<int>(::SendMessageW(window, CB_GETCURSEL, 0, 0));
    auto bytesAt = [&](int i) {
        const auto* p = reinterpret_cast<const BYTE*>(BoxListAt(window, i));
        return p ? std::vector<BYTE>(p, p + GetPIDLSize(reinterpret_cast<LPCITEMIDLIST>(p))) : std::vector<BYTE>();
    };
    if (selected >= 0)
        lists.push_back(bytesAt(selected));
    for (int i = 0; i < GetCount(); ++i)
        if (i != selected)
            lists.push_back(bytesAt(i));
    // Items without a list gave empty byte vectors, which are left out of the value.
    lists.erase(std::remove_if(lists.begin(), lists.end(), [](const auto& l) { return l.empty(); }), lists.end());
    return FolderListValue(lists);
}

void CAcquireFolderBox::Clear()
{
    // Once the window is destroyed its items, and the lists in them, can no longer be reached.
    if (!window || !::IsWindow(window))
        return;
    while (GetCount() > 0)
    {
        ShellFree(const_cast<ITEMIDLIST*>(BoxListAt(window, 0)));
        ::SendMessageW(window, CBEM_DELETEITEM, 0, 0);
    }
}

// A missing key, a missing value, another type or a failed read all give an empty result.
std::vector<std::uint8_t> ReadBinaryValue(const std::u16string& keyPath, const char16_t* name)
{
    HKEY key = nullptr;
    std::vector<std::uint8_t> bytes;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return bytes;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY)
    {
        bytes.assign(size, 0);
        // The second query sets the size really read; if the value grew in between, the query
        // fails and the result is emptied.
        if (RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS)
            bytes.resize(size);
        else
            bytes.clear();
    }
    RegCloseKey(key);
    return bytes;
}

void WriteBinaryValue(const std::u16string& keyPath, const char16_t* name, const std::vector<std::uint8_t>& bytes)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}
