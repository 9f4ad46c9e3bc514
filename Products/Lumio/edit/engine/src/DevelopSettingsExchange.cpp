#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/Table.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Clipboard.h"
#include "../../ui/src/PaneTexts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A value of the key as text: its size asked first, then its bytes.
bool ReadText(const std::u16string& keyPath, const WCHAR* valueName, std::u16string& text)
{
    CSettingsKey key(HKEY_CURRENT_USER, keyPath.c_str());
    DWORD size = 0;
    if (key.QueryValue(valueName, nullptr, &size) != ERROR_SUCCESS || size < sizeof(WCHAR))
        return false;
    std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
    if (key.QueryValue(valueName, buffer.data(), &size) != ERROR_SUCCESS)
        return false;
    text.assign(buffer.data(), std::find(buffer.data(), buffer.data() + size / sizeof(WCHAR), u'\0'));
    return !text.empty();
}

std::u16string PresetKey(int kind, const WCHAR* container, const WCHAR* name)
{
    const std::u16string family = DevelopPresetFamilyKey(kind, container);
    return family.empty() ? family : family + u"\\" + (name ? name : u"");
}

// The clipboard's settings text, or empty.
std::u16string ClipboardText(HWND owner)
{
    std::u16string text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE block = GetClipboardData(DevelopSettingsClipboardFormat()))
    {
        const SIZE_T bytes = GlobalSize(block) & ~SIZE_T(1); // an odd size is cut to an even one
        if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(block)))
        {
            const SIZE_T count = bytes / sizeof(WCHAR);
            text.assign(chars, std::find(chars, chars + count, u'\0'));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}
} // namespace

UINT DevelopSettingsClipboardFormat()
{
    static const UINT format = RegisterClipboardFormatW(kDevelopSettingsFormatName);
    return format;
}

BOOL CopyDevelopSettingsToClipboard(const CDevelopParams& params, const CDevelopSettingsFlags& flags, HWND owner)
{
    CWideString text;
    if (!DevelopParamsToXMLSelective(params, flags, text) || !text.GetText())
        return FALSE;
    const SIZE_T bytes = SIZE_T(text.GetLength()) * sizeof(WCHAR) + sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
    if (!block)
        return FALSE;
    std::memcpy(GlobalLock(block), text.GetText(), bytes);
    GlobalUnlock(block);
    if (!OpenClipboard(owner))
    {
        GlobalFree(block);
        return FALSE;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(DevelopSettingsClipboardFormat(), block) != nullptr;
    if (!put)
        GlobalFree(block);
    CloseClipboard();
    return put ? TRUE : FALSE;
}

BOOL CanPasteDevelopSettings() { return IsClipboardFormatAvailable(DevelopSettingsClipboardFormat()); }

BOOL PasteDevelopSettings(CDevelopParams& params, CDevelopSettingsFlags& flags, HWND owner)
{
    const std::u16string text = ClipboardText(owner);
    if (text.empty())
        return FALSE;
    return DevelopParamsFromXMLSelective(text.c_str(), params, flags) ? TRUE : FALSE;
}

BOOL ClipboardHasDevelopGroups(const CDevelopSettingsFlags& wanted, HWND owner)
{
    auto scratch = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    carried.SetAll(0);
    if (!PasteDevelopSettings(*scratch, carried, owner))
        return FALSE;
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        if (wanted.Group(i) && carried.Group(i))
            return TRUE;
    return FALSE;
}

BOOL LoadDevelopDefaults(CDevelopParams& params)
{
    std::u16string text;
    const std::u16string valueName = PaneText(kTextDefaultSettingsValue);
    if (valueName.empty() || !ReadText(kDevelopSettingsKey, valueName.c_str(), text))
        return FALSE;
    auto read = std::make_unique<CDevelopParams>(params);
    if (!DevelopParamsFromXML(text.c_str(), *read))
        return FALSE;
    params = *read;
    return TRUE;
}

BOOL ReadDevelopPreset(int kind, const WCHAR* container, const WCHAR* name, CDevelopParams& params,
                       CDevelopSettingsFlags& flags)
{
    const std::u16string key = PresetKey(kind, container, name);
    std::u16string text;
    if (key.empty() || !name || !*name || !ReadText(key, nullptr, text))
        return FALSE;
    auto read = std::make_unique<CDevelopParams>(params);
    CDevelopSettingsFlags carried = flags;
    if (!DevelopParamsFromXMLSelective(text.c_str(), *read, carried))
        return FALSE;
    params = *read;
    flags = carried;
    return TRUE;
}

std::u16string DevelopPresetFamilyKey(int kind, const WCHAR* container)
{
    std::u16string path = std::u16string(kDevelopSettingsKey) + u"\\Presets\\";
    switch (kind)
    {
    case kPresetGlobal: return path + u"Global";
    case kPresetTab: return path + u"Tab\\" + (container ? container : u"");
    case kPresetGroup: return path + u"Group\\" + (container ? container : u"");
    default: return std::u16string();
    }
}

BOOL IsValidDevelopPresetName(const WCHAR* name)
{
    if (!name || std::char_traits<char16_t>::length(name) > size_t(kMaxPresetNameLength))
        return FALSE;
    return ValidateFileNameDefault(nullptr, nullptr, name) ? TRUE : FALSE;
}

std::vector<std::u16string> ListDevelopPresets(int kind, const WCHAR* container)
{
    std::vector<std::u16string> names;
    const std::u16string family = DevelopPresetFamilyKey(kind, container);
    if (family.empty())
        return names;
    CSettingsKey key(HKEY_CURRENT_USER, family.c_str());
    StringTable table;
    if (key.EnumSubKeys(table) != ERROR_SUCCESS)
        return names;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const WCHAR* n = table.GetAt(i))
            names.emplace_back(n);
    return names;
}

BOOL WriteDevelopPreset(int kind, const WCHAR* container, const WCHAR* name, const CDevelopParams& params,
                        const CDevelopSettingsFlags& flags)
{
    if (!IsValidDevelopPresetName(name))
        return FALSE;
    const std::u16string path = PresetKey(kind, container, name);
    CWideString text;
    if (path.empty() || !DevelopParamsToXMLSelective(params, flags, text) || !text.GetText())
        return FALSE;
    CSettingsKey key(HKEY_CURRENT_USER, path.c_str());
    return key.SetString(nullptr, text.GetText()) == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL DevelopPresetExists(int kind, const WCHAR* container, const WCHAR* name)
{
    std::u16string text;
    const std::u16string path = PresetKey(kind, container, name);
    return !path.empty() && name && *name && ReadText(path, nullptr, text) ? TRUE : FALSE;
}

BOOL StoreDevelopDefaults(const CDevelopParams& params)
{
    const std::u16string valueName = PaneText(kTextDefaultSettingsValue);
    CWideString text;
    if (valueName.empty() || !DevelopParamsToXML(params, text) || !text.GetText())
        return FALSE;
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    return key.SetString(valueName.c_str(), text.GetText()) == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL HasDevelopDefaults()
{
    const std::u16string valueName = PaneText(kTextDefaultSettingsValue);
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    DWORD size = 0;
    return !valueName.empty() && key.QueryValue(valueName.c_str(), nullptr, &size) == ERROR_SUCCESS && size > 0
               ? TRUE
               : FALSE;
}

BOOL PresetMatches(int kind, const WCHAR* container, const WCHAR* name, const CDevelopParams& current,
                   const CDevelopSettingsFlags& wanted)
{
    auto preset = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    carried.SetAll(0);
    if (!ReadDevelopPreset(kind, container, name, *preset, carried))
        return FALSE;
    CDevelopSettingsFlags both;
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        both.Group(i) = wanted.Group(i) && carried.Group(i) ? 1 : 0;
    auto applied = std::make_unique<CDevelopParams>(current);
    CopyDevelopSettings(*preset, *applied, both);
    return applied->IsSameDevelop(current) ? TRUE : FALSE;
}
