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
#include "Common/imaging/develop/DevelopState.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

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
// The key of a preset family under HKEY_CURRENT_USER ("...\\Presets\\Global",
// "...\\Presets\\Tab\\<tab>", "...\\Presets\\Group\\<group>"); empty for an
// unknown kind.
std::u16string DevelopPresetFamilyKey(int kind, const WCHAR* container);
// Whether `name` can name a preset: preset names are registry key names, so
// a name that cannot name a file (empty, blank, one of \ / : * ? " < > |,
// "." or "..") is refused, as workspace names are; at most 100 characters.
inline constexpr int kMaxPresetNameLength = 100;
BOOL IsValidDevelopPresetName(const WCHAR* name);
// The presets of a family in the registry's order.
std::vector<std::u16string> ListDevelopPresets(int kind, const WCHAR* container);
// The flagged groups of params written as the preset's text (the key made
// when missing): FALSE for a refused name, a text that cannot be made or a
// write the registry refused.
BOOL WriteDevelopPreset(int kind, const WCHAR* container, const WCHAR* name, const CDevelopParams& params,
                        const CDevelopSettingsFlags& flags);
// Whether the preset's key holds a text already.
BOOL DevelopPresetExists(int kind, const WCHAR* container, const WCHAR* name);
// Every group of params as the stored last-used settings (the value named by
// text 27408): FALSE when the write failed.
BOOL StoreDevelopDefaults(const CDevelopParams& params);
// The stored last-used value exists with a non-zero size.
BOOL HasDevelopDefaults();
// Whether applying the preset's groups that are also wanted would leave
// `current` as it is.
BOOL PresetMatches(int kind, const WCHAR* container, const WCHAR* name, const CDevelopParams& current,
                   const CDevelopSettingsFlags& wanted);

// ---- the default crop ----

// The stored default crop (values under the develop key): constrained to a
// proportion (1 unless stored), its terms (0: the picture's own proportion).
inline constexpr const WCHAR* kDefaultCropConstrainedValue = u"Crop.Default.ProportionConstrained";
inline constexpr const WCHAR* kDefaultCropNumValue = u"Crop.Default.Proportion.Num";
inline constexpr const WCHAR* kDefaultCropDenValue = u"Crop.Default.Proportion.Den";
// Crop.ProportionOrientation: the rectangle's, landscape, portrait, the picture's.
enum DevelopCropOrientation : int
{
    kCropOrientationOfRect = -1,
    kCropOrientationLandscape = 0,
    kCropOrientationPortrait = 1,
    kCropOrientationOfPicture = 2,
};
// The crop rectangle of a width x height source (before the develop
// geometry): the stored one, or (no crop yet) the whole picture at the stored
// default proportion, turned to the picture's orientation and fitted inside
// what the corrections leave covered. Nothing for an empty size, nor for a
// parameter set without crop and without a geometry step. `state` (may be
// null) adds a camera raw's own orientation.
void ApplyDefaultCrop(CDevelopParams& params, int width, int height, const CDevelopState* state);
// After a changed quarter turn from `before` to `after`: the crop of `after`
// turned with the picture (its proportion exchanged when the turn is odd); a
// free-form (automatic) crop keeps its rectangle, which is fitted again.
// FALSE, nothing changed, when the turns are the same, the crops of the two
// sets differ or `after` has no crop.
BOOL RemapCropForQuarterTurn(const CDevelopParams& before, CDevelopParams& after, int width, int height,
                             const CDevelopState* state);
