#include "Platform/dock/Workspace.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Menu.h"

#include <vector>

namespace
{
CBCGPWorkspace* g_workspace = nullptr;
std::unique_ptr<CBCGPKeyboardManager> g_keyboard;
std::unique_ptr<CBCGPContextMenuManager> g_contextMenus;

constexpr WCHAR kAcceleratorsValue[] = u"Accelerators";

CString KeyboardKey(LPCWSTR profile, UINT frameId)
{
    CString key;
    key.Format(u"%s\\Keyboard-%u", profile ? profile : u"", frameId);
    return key;
}
} // namespace

CBCGPWorkspace::CBCGPWorkspace()
{
    if (!g_workspace)
        g_workspace = this;
}

CBCGPWorkspace::~CBCGPWorkspace()
{
    if (g_workspace == this)
    {
        g_workspace = nullptr;
        g_keyboard.reset();
        g_contextMenus.reset();
    }
}

CBCGPWorkspace* CBCGPWorkspace::GetWorkspace()
{
    return g_workspace;
}

BOOL CBCGPWorkspace::SetRegistryBase(LPCWSTR base)
{
    CString value(base ? base : u"");
    // No empty steps: "a\\\\b" or a leading or trailing separator.
    if (!value.IsEmpty() &&
        (value.Find(u"\\\\") >= 0 || value[0] == u'\\' || value[value.GetLength() - 1] == u'\\'))
        return FALSE;
    m_registryBase = value;
    return TRUE;
}

CString CBCGPWorkspace::GetRegSectionPath(LPCWSTR section) const
{
    CString path = m_registryRoot;
    for (const CString& step : {m_registryBase, CString(section ? section : u"")})
        if (!step.IsEmpty())
        {
            if (!path.IsEmpty())
                path += u"\\";
            path += step;
        }
    return path;
}

BOOL CBCGPWorkspace::InitKeyboardManager()
{
    if (!g_keyboard)
        g_keyboard = std::make_unique<CBCGPKeyboardManager>();
    return TRUE;
}

BOOL CBCGPWorkspace::InitContextMenuManager()
{
    if (!g_contextMenus)
        g_contextMenus = std::make_unique<CBCGPContextMenuManager>();
    return TRUE;
}

CBCGPKeyboardManager* GetKeyboardManager()
{
    return g_keyboard.get();
}

CBCGPContextMenuManager* GetContextMenuManager()
{
    return g_contextMenus.get();
}

// ---- the keyboard manager ------------------------------------------------------------------------

BOOL CBCGPKeyboardManager::SaveAcceleratorState(LPCWSTR profile, UINT frameId, HACCEL table)
{
    const CString keyPath = KeyboardKey(profile, frameId);
    std::vector<ACCEL> entries;
    if (table)
    {
        entries.resize(static_cast<size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
        CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.GetString(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    // Each entry as its three fields, little-endian: flags (1 byte), key and command (2 bytes each).
    std::vector<BYTE> data;
    for (const ACCEL& entry : entries)
        data.insert(data.end(), {entry.fVirt, static_cast<BYTE>(entry.key & 0xFF), static_cast<BYTE>(entry.key >> 8),
                                 static_cast<BYTE>(entry.cmd & 0xFF), static_cast<BYTE>(entry.cmd >> 8)});
    const LSTATUS status =
        entries.empty() ? (RegDeleteValueW(key, kAcceleratorsValue), ERROR_SUCCESS)
                        : RegSetValueExW(key, kAcceleratorsValue, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

HACCEL CBCGPKeyboardManager::LoadAcceleratorState(LPCWSTR profile, UINT frameId)
{
    constexpr size_t kEntryBytes = 5;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyboardKey(profile, frameId).GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExW(key, kAcceleratorsValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size > 0 && size % kEntryBytes == 0)
    {
        data.resize(size);
        if (RegQueryValueExW(key, kAcceleratorsValue, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            data.clear();
    }
    RegCloseKey(key);
    std::vector<ACCEL> entries;
    for (size_t i = 0; i + kEntryBytes <= data.size(); i += kEntryBytes)
        entries.push_back(ACCEL{data[i], static_cast<WORD>(data[i + 1] | (data[i + 2] << 8)),
                                static_cast<WORD>(data[i + 3] | (data[i + 4] << 8))});
    return entries.empty() ? nullptr : CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

// ---- the context-menu manager --------------------------------------------------------------------

CBCGPContextMenuManager::~CBCGPContextMenuManager()
{
    for (auto& [id, menu] : m_menus)
        DestroyMenu(menu);
}

BOOL CBCGPContextMenuManager::AddMenu(LPCWSTR name, UINT resourceId)
{
    if (!name || !*name)
        return FALSE;
    if (!m_menus.count(resourceId))
    {
        HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId));
        if (!menu)
            return FALSE;
        m_menus[resourceId] = menu;
    }
    m_names[CString(name)] = resourceId;
    return TRUE;
}

HMENU CBCGPContextMenuManager::GetMenuById(UINT resourceId) const
{
    const auto found = m_menus.find(resourceId);
    return found == m_menus.end() ? nullptr : GetSubMenu(found->second, 0);
}

HMENU CBCGPContextMenuManager::GetMenuByName(LPCWSTR name) const
{
    const auto found = m_names.find(CString(name ? name : u""));
    return found == m_names.end() ? nullptr : GetMenuById(found->second);
}

UINT CBCGPContextMenuManager::TrackPopupMenu(HMENU popup, int x, int y, HWND owner, BOOL ownMessage)
{
    if (!popup)
        return 0;
    const UINT chosen =
        static_cast<UINT>(::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, x, y, 0, owner, nullptr));
    if (ownMessage)
        return chosen;
    if (chosen && owner)
        ::SendMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return 0;
}
