// Moving develop settings around: the chosen groups of a parameter set to
// the clipboard under the format "Lumio Develop Settings" and back, the
// user's stored default settings, the named presets (global, of a tab, of a
// settings group) and whether one would change a parameter set. The one
// home of the clipboard format: the viewer, the develop page and the
// browser's strip use these.
//
//     CDevelopSettingsFlags chosen;           // every group
//     CopyDevelopSettingsToClipboard(params, chosen, window);
//     if (CanPasteDevelopSettings()) PasteDevelopSettings(other, carried, window);
//
// User-interface thread (the clipboard); the registry reads from any thread.
#pragma once

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/win32/Types.h"

// The clipboard format's name and its registered number.
inline constexpr const WCHAR* kDevelopSettingsFormatName = u"Lumio Develop Settings";
UINT DevelopSettingsClipboardFormat();

// The registry key of the develop settings, under HKEY_CURRENT_USER.
inline constexpr const WCHAR* kDevelopSettingsKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop";
// The text whose wording names the value of the user's default settings.
inline constexpr UINT kTextDefaultSettingsValue = 27408;

// The preset kinds.
enum DevelopPresetKind : int
{
    kPresetGlobal = 0, // "Presets\Global\<name>"
    kPresetTab = 1,    // "Presets\Tab\<tab>\<name>"
    kPresetGroup = 2,  // "Presets\Group\<group>\<name>"
};

// The flagged groups as text on the clipboard (a block of the text with its
// terminating zero); FALSE when the text cannot be made or the clipboard
// taken. `owner` owns the clipboard meanwhile (null: the task).
BOOL CopyDevelopSettingsToClipboard(const CDevelopParams& params, const CDevelopSettingsFlags& flags,
                                    HWND owner = nullptr);
BOOL CanPasteDevelopSettings();
// Reads the clipboard's settings into params; flags answer the groups they
// carried. FALSE (params untouched) without the format, for an empty block
// or a text that is no parameter document.
BOOL PasteDevelopSettings(CDevelopParams& params, CDevelopSettingsFlags& flags, HWND owner = nullptr);
// Whether the clipboard carries at least one of the wanted groups.
BOOL ClipboardHasDevelopGroups(const CDevelopSettingsFlags& wanted, HWND owner = nullptr);

// The user's stored default settings read into params (every group); FALSE,
// params untouched, when none are stored.
BOOL LoadDevelopDefaults(CDevelopParams& params);
// A preset read into params; flags answer the groups it carries. The
// container (a tab's or a group's name) is not used for global presets.
BOOL ReadDevelopPreset(int kind, const WCHAR* container, const WCHAR* name, CDevelopParams& params,
                       CDevelopSettingsFlags& flags);
inline BOOL ReadGlobalPreset(const WCHAR* name, CDevelopParams& params, CDevelopSettingsFlags& flags)
{
    return ReadDevelopPreset(kPresetGlobal, nullptr, name, params, flags);
}
inline BOOL ReadTabPreset(const WCHAR* tab, const WCHAR* name, CDevelopParams& params, CDevelopSettingsFlags& flags)
{
    return ReadDevelopPreset(kPresetTab, tab, name, params, flags);
}
inline BOOL ReadGroupPreset(const WCHAR* group, const WCHAR* name, CDevelopParams& params,
                            CDevelopSettingsFlags& flags)
{
    return ReadDevelopPreset(kPresetGroup, group, name, params, flags);
}
// Whether applying the preset's groups that are also wanted would leave
// `current` as it is.
BOOL PresetMatches(int kind, const WCHAR* container, const WCHAR* name, const CDevelopParams& current,
                   const CDevelopSettingsFlags& wanted);
