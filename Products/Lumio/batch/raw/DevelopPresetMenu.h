// The menu of global develop presets the browser, the viewer and the
// viewer's strip offer: the user's default settings first (the value named
// by text 27408 under the develop key), then one preset per sub-key of the
// global-preset key, in the registry's order, each a command from 21080.
//
//     CDevelopPresetMenu presets;
//     HMENU menu = presets.BuildMenu(/*disabled=*/FALSE); // owned by presets
//     ... on command id:
//     const std::vector<CPreset>& list = presets.GetPresetsForCommand();
//     if (id - CDevelopPresetMenu::kFirstPresetCommand < list.size()) Apply(list[...].GetParameters());
//
// User-interface thread (the menu); the reading itself touches only the
// registry.
#pragma once

#include "Platform/win32/Types.h"
#include "Products/Lumio/edit/panels/Preset.h"

#include <string>
#include <vector>

struct HMENU__;
using HMENU = HMENU__*;

// The global presets below the develop key, under HKEY_CURRENT_USER.
inline constexpr const WCHAR* kGlobalDevelopPresetsKey =
    u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop\\Presets\\Global";

class CDevelopPresetMenu
{
public:
    enum : UINT
    {
        kFirstPresetCommand = 21080, // preset 0
        kLastPresetCommand = 21149,  // preset 69, the last one offered
        kMaxMenuPresets = kLastPresetCommand - kFirstPresetCommand + 1,
    };

    CDevelopPresetMenu();
    ~CDevelopPresetMenu();
    CDevelopPresetMenu(const CDevelopPresetMenu&) = delete;
    CDevelopPresetMenu& operator=(const CDevelopPresetMenu&) = delete;

    // Where the default entry goes in a list read.
    enum DefaultPlace
    {
        kDefaultFirst, // the menu's order
        kDefaultLast,  // the batch develop dialog's
    };
    // The presets as the registry holds them: the global presets in its
    // order, each whose unnamed value reads; the default entry when its
    // value is not empty and reads, first or last.
    static std::vector<CPreset> ReadList(DefaultPlace place);
    // Reads the presets again, replacing the list: the default entry when its
    // value is not empty and reads, then every sub-key whose unnamed value
    // reads (its text up to the first null), none leaving a gap.
    void Read();
    // A new popup menu of the first 70 presets read again (21080 + i, the
    // preset's name; greyed with `disabled`), owned by this object until
    // the next build or its end.
    HMENU BuildMenu(BOOL disabled);
    // The presets read again (the file lists' submenu).
    const std::vector<CPreset>& GetPresets();
    // The presets as last read, read first only when they never were (the
    // command handlers: the list the menu showed).
    const std::vector<CPreset>& GetPresetsForCommand();
    // The presets as last read, without reading.
    const std::vector<CPreset>& GetReadPresets() const { return presets; }
    int GetCount() const { return static_cast<int>(presets.size()); }

    // A preset's name as a menu item's text: every "&" shown as itself.
    static std::u16string MenuText(const CWideString& name);
    // Whether a command is one of the menu's, and the preset index it names.
    static bool IsPresetCommand(UINT id) { return id >= kFirstPresetCommand && id <= kLastPresetCommand; }

private:
    HMENU menu = nullptr;
    std::vector<CPreset> presets;
    bool read = false;
};
