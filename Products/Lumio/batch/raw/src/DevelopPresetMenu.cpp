/*
 * Builds the list of develop presets from two registry keys of the current user and offers it as
 * popup menu items. ReadList assembles a fresh list and touches no object; Read stores such a list
 * in the member and notes that a read has happened. BuildMenu and GetPresets read again on each
 * call, whereas GetPresetsForCommand keeps the stored list, because a command id is only an index
 * into the list the menu was built from.
 */
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// A registry string's bytes as text up to its first null character.
std::u16string TextOf(const BYTE* bytes, DWORD size)
{
    const auto* chars = reinterpret_cast<const WCHAR*>(bytes);
    // The size is in bytes, so 10 bytes give at most 5 characters; without a null among them the
    // whole range is the text.
    return std::u16string(chars, std::find(chars, chars + size / sizeof(WCHAR), u'\0'));
}

std::u16string DefaultEntryName()
{
    WCHAR buffer[256] = {};
    return LoadStringW(AfxGetResourceHandle(), kTextDefaultSettingsValue, buffer, 256) > 0
               ? std::u16string(buffer)
               : std::u16string();
}
} // namespace

std::u16string CDevelopPresetMenu::MenuText(const CWideString& name)
{
    std::u16string out;
    for (const WCHAR* p = name.GetText(); p && *p; ++p)
    {
        // A single "&" in a menu item underlines the next letter, while a doubled one shows as
        // one: "B&W" becomes "B&&W".
        out.push_back(*p);
        if (*p == u'&')
            out.push_back(u'&');
    }
    return out;
}

CDevelopPresetMenu::CDevelopPresetMenu() = default;

CDevelopPresetMenu::~CDevelopPresetMenu()
{
    if (menu)
        DestroyMenu(menu);
}

void CDevelopPresetMenu::Read()
{
    presets = ReadList(kDefaultFirst);
    read = true;
}

std::vector<CPreset> CDevelopPresetMenu::ReadList(DefaultPlace place)
{
    std::vector<CPreset> presets;
    CSettingsKey develop(HKEY_CURRENT_USER, kDevelopSettingsKey);
    CSettingsKey family(HKEY_CURRENT_USER, kGlobalDevelopPresetsKey);
    // The default entry: its value named by text 27408, when not empty.
    if (const std::u16string name = DefaultEntryName(); !name.empty())
    {
        DWORD size = 0;
        std::unique_ptr<BYTE[]> bytes(develop.GetStringValue(name.c_str(), &size));
        if (bytes && size > 0)
            presets.emplace_back(CWideString(name.c_str()), CWideString(TextOf(bytes.get(), size).c_str()));
    }
    // Only the default entry can be in the list yet, so this must be taken before the loop adds
    // the global presets.
    const bool withDefault = !presets.empty();
    StringTable names;
    names.SetOwnsItems(1);
    family.EnumSubKeys(names);
    for (int i = 0; i < names.GetCount(); ++i)
    {
        const WCHAR* name = names.GetAt(i);
        CSettingsKey preset(family, name);
        DWORD size = 0;
        std::unique_ptr<BYTE[]> bytes(preset.GetStringValue(nullptr, &size));
        if (!bytes)
            continue; // no readable value: no preset, and no gap
        // Unlike the default entry, a value of size 0 is accepted here and gives a preset with
        // empty parameters.
        presets.emplace_back(CWideString(name), CWideString(TextOf(bytes.get(), size).c_str()));
    }
    // D, A, B becomes A, B, D; withDefault also guarantees the element that begin() + 1 steps
    // over.
    if (withDefault && place == kDefaultLast)
        std::rotate(presets.begin(), presets.begin() + 1, presets.end());
    return presets;
}

HMENU CDevelopPresetMenu::BuildMenu(BOOL disabled)
{
    // The handle returned by the previous build is invalid from here on.
    if (menu)
        DestroyMenu(menu);
    Read();
    menu = CreatePopupMenu();
    const size_t count = std::min<size_t>(presets.size(), kMaxMenuPresets);
    for (size_t i = 0; i < count; ++i)
        AppendMenuW(menu, MF_STRING | (disabled ? MF_GRAYED : MF_ENABLED), kFirstPresetCommand + UINT(i),
                    MenuText(presets[i].GetName()).c_str());
    return menu;
}

const std::vector<CPreset>& CDevelopPresetMenu::GetPresets()
{
    Read();
    return presets;
}

const std::vector<CPreset>& CDevelopPresetMenu::GetPresetsForCommand()
{
    if (!read)
        Read();
    return presets;
}
