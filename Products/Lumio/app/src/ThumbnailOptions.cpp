/*
 * Keeps the thumbnail display settings, for local and for online thumbnails, under a registry key
 * of the current user. Tables tie each value name to a field, and shared helpers walk them to
 * read, write and reset; the aspect ratio is stored as a scaled integer and handled apart. Both
 * classes load in the constructor and save in the destructor, so a change to a field is written at
 * the latest when the object goes away. The online options store just their own spacing and width
 * and take everything else from the shared CThumbnailOptions, locking it for each access.
 */
#include "Products/Lumio/app/ThumbnailOptions.h"

#include "Products/Lumio/app/src/OptionValues.h"

#include <cmath>

using options::Value;
using T = CThumbnailOptions;

namespace
{
// The aspect is a float while the table entries point at integer fields, so Load, Save and
// SetDefaults each treat it separately.
constexpr const WCHAR* kAspect = u"ThumbAspect";
constexpr DWORD kStoredAspect = 750; // 0.75 as stored
// A reset gives square cells, unlike the 0.75 that Load passes as its default.
constexpr float kResetAspect = 1.0f;

// A new integer option needs its line here, and its name in kSaveOrder if it is to be saved. The
// four entries with a feature name no reset value; SetGatedOverlays sets those fields.
const Value<T> kValues[] = {
    {.name = u"ThumbSpacingX", .number = &T::spacingX, .def = 2, .reset = 2},
    {.name = u"ThumbSpacingY", .number = &T::spacingY, .def = 2, .reset = 2},
    {.name = u"ThumbBorderSize", .number = &T::borderSize, .def = 3, .reset = 3},
    {.name = u"ShowThumbStyle", .number = &T::showThumbStyle, .def = 0, .reset = 0},
    {.name = u"ShowLabels", .number = &T::showLabels, .def = 1, .reset = 1},
    {.name = u"ShowThumbOnFolder", .number = &T::showThumbOnFolder, .def = 1, .reset = 1},
    {.name = u"ShowThumbBackground", .number = &T::showThumbBackground, .def = 1, .reset = 1},
    {.name = u"ShowThumbBorder", .number = &T::showThumbBorder, .def = 0, .reset = 0},
    {.name = u"ShowOuterBorder", .number = &T::showOuterBorder, .def = 0, .reset = 0},
    {.name = u"ShowDropShadow", .number = &T::showDropShadow, .def = 1, .reset = 1},
    {.name = u"ThumbHighQualityScaling", .number = &T::highQualityScaling, .def = 0, .reset = 0},
    {.name = u"ThumbWidth", .number = &T::width, .def = 100, .reset = 100},
    {.name = u"ShowMetadataOverlay", .number = &T::showMetadataOverlay, .def = 0, .reset = 0},
    {.name = u"ShowCategoryOverlay", .number = &T::showCategoryOverlay, .def = 1, .reset = 1},
    {.name = u"ShowAudioOverlay", .number = &T::showAudioOverlay, .def = 1, .feature = T::kAudioFeature},
    {.name = u"ShowRatingsOverlay", .number = &T::showRatingsOverlay, .def = 1},
    {.name = u"ShowIconOverlay", .number = &T::showIconOverlay, .def = 1, .reset = 1},
    {.name = u"ShowShortcutOverlay", .number = &T::showShortcutOverlay, .def = 1, .reset = 1},
    {.name = u"ShowOfflineOverlay", .number = &T::showOfflineOverlay, .def = 1, .reset = 1},
    {.name = u"ShowExcludedOverlay", .number = &T::showExcludedOverlay, .def = 1, .reset = 1},
    {.name = u"ShowTaggedOverlay", .number = &T::showTaggedOverlay, .def = 1, .reset = 1},
    {.name = u"ShowUnTaggedOverlay", .number = &T::showUnTaggedOverlay, .def = 1, .reset = 1},
    {.name = u"ShowAutoRotateOverlay", .number = &T::showAutoRotateOverlay, .def = 1, .reset = 1},
    {.name = u"ShowDevelopedOverlay", .number = &T::showDevelopedOverlay, .def = 1, .feature = T::kDevelopedFeature},
    {.name = u"ShowEditedOverlay", .number = &T::showEditedOverlay, .def = 1, .feature = T::kEditedFeature},
    {.name = u"ShowGeotaggedOverlay", .number = &T::showGeotaggedOverlay, .def = 1, .feature = T::kGeotaggedFeature},
    {.name = u"MaxDisplayThumbSize", .number = &T::maxDisplayThumbSize, .def = 320},
    {.name = u"StoreMaxThumbSize", .number = &T::storeMaxThumbSize, .def = 1, .reset = 1},
};

// Holds the names from kValues except MaxDisplayThumbSize, plus kAspect, which has no table entry
// and is written by the callback in Save.
const WCHAR* const kSaveOrder[] = {
    u"ThumbSpacingX", u"ThumbSpacingY", u"ThumbBorderSize", u"ShowLabels", u"ShowThumbOnFolder",
    u"ShowThumbStyle", u"ShowThumbBorder", u"ShowDropShadow", u"ShowThumbBackground", u"ShowOuterBorder",
    u"ThumbWidth", kAspect, u"ThumbHighQualityScaling", u"ShowMetadataOverlay", u"ShowCategoryOverlay",
    u"ShowAudioOverlay", u"ShowRatingsOverlay", u"ShowIconOverlay", u"ShowShortcutOverlay", u"ShowOfflineOverlay",
    u"ShowExcludedOverlay", u"ShowTaggedOverlay", u"ShowUnTaggedOverlay", u"ShowAutoRotateOverlay",
    u"ShowEditedOverlay", u"ShowDevelopedOverlay", u"ShowGeotaggedOverlay", u"StoreMaxThumbSize"};

// Maps the overlay index used by GetOverlay and SetOverlay to a field. The order differs from
// kValues: index 5 is the offline overlay, with excluded and shortcut after it. Reordering changes
// what callers' indices mean.
constexpr int32_t T::*kOverlayFields[T::kOverlayCount] = {
    &T::showMetadataOverlay, &T::showCategoryOverlay,   &T::showAudioOverlay,     &T::showRatingsOverlay,
    &T::showIconOverlay,     &T::showOfflineOverlay,    &T::showExcludedOverlay,  &T::showShortcutOverlay,
    &T::showTaggedOverlay,   &T::showUnTaggedOverlay,   &T::showAutoRotateOverlay, &T::showDevelopedOverlay,
    &T::showEditedOverlay,   &T::showGeotaggedOverlay};

// The overlays a feature switch gates start (and reset) as that switch.
void SetGatedOverlays(CThumbnailOptions& t)
{
    t.showAudioOverlay = IsFeatureAvailable(T::kAudioFeature);
    t.showDevelopedOverlay = IsFeatureAvailable(T::kDevelopedFeature);
    t.showEditedOverlay = IsFeatureAvailable(T::kEditedFeature);
    t.showGeotaggedOverlay = IsFeatureAvailable(T::kGeotaggedFeature);
}
} // namespace

CThumbnailOptions::CThumbnailOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    // Comes before Load, because afterwards it would overwrite the four fields that Load has just
    // read.
    SetGatedOverlays(*this);
    Load();
}

CThumbnailOptions::~CThumbnailOptions()
{
    Save();
}

void CThumbnailOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<T>(key, *this, kValues);
    // 750 as stored gives 0.75.
    aspect = static_cast<float>(key.GetDWORD(kAspect, kStoredAspect) / kAspectScale);
}

void CThumbnailOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Declared after the key, so it is destroyed before it, once all values including the aspect
    // are written.
    CSettingsKey::WriteGroup group(key);
    options::WriteInOrder<T>(key, *this, kValues, kSaveOrder, [&](const WCHAR* name) {
        // This compares pointers, not text, so kSaveOrder must hold kAspect itself and not a
        // second literal with the same letters. The fraction is cut off, and the step through
        // int64_t keeps a negative value defined: -500 becomes 4294966796, whereas a direct cast
        // from floating point to DWORD would be undefined.
        if (name == kAspect)
            key.SetDWORD(name, static_cast<DWORD>(static_cast<int64_t>(std::trunc(aspect * kAspectScale))));
    });
}

// Changes only the fields in memory; the registry follows at the next Save. The gated overlays
// come after the table, so the feature switches have the last word on them.
void CThumbnailOptions::SetDefaults()
{
    options::ResetValues<T>(*this, kValues);
    SetGatedOverlays(*this);
    aspect = kResetAspect;
}

// The index must lie in 0 to kOverlayCount - 1; neither this nor SetOverlay checks it.
int32_t CThumbnailOptions::GetOverlay(int index) const
{
    return this->*kOverlayFields[index];
}

void CThumbnailOptions::SetOverlay(int index, int32_t value)
{
    this->*kOverlayFields[index] = value;
}

// Gives 1 at the first field that isn't zero, whatever its value, and 0 if all are off.
int32_t CThumbnailOptions::IsAnyOverlayShown() const
{
    for (auto field : kOverlayFields)
        if (this->*field)
            return 1;
    return 0;
}

void CThumbnailOptions::CellSize(int32_t size, float ratio, int32_t& width, int32_t& height)
{
    if (ratio <= 1.0f)
    {
        width = size;
        height = static_cast<int32_t>(ratio * size);
    }
    else
    {
        width = static_cast<int32_t>((2.0 - ratio) * size);
        height = size;
    }
}

void CThumbnailOptions::GetThumbSize(int32_t& w, int32_t& h, bool small) const
{
    CellSize(small ? kSmallSize : width, aspect, w, h);
}

// ---- COnlineThumbnailOptions ----

namespace
{
using O = COnlineThumbnailOptions;
// These names differ from those in kValues, so both classes can use the same key path without
// touching each other's values.
const Value<O> kOnlineValues[] = {
    {.name = u"OnlineThumbSpacingX", .number = &O::spacingX, .def = 2, .reset = 2},
    {.name = u"OnlineThumbSpacingY", .number = &O::spacingY, .def = 2, .reset = 2},
    {.name = u"OnlineThumbWidth", .number = &O::width, .def = 100, .reset = 100},
};
} // namespace

// The shared options are dereferenced without a null check in the getters below, so they must be
// set.
COnlineThumbnailOptions::COnlineThumbnailOptions(const CString& keyPath,
                                                 const LockedRefCountPtr<CThumbnailOptions>& thumbnails)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath), thumbnails(thumbnails)
{
    Load();
}

COnlineThumbnailOptions::~COnlineThumbnailOptions()
{
    Save();
}

void COnlineThumbnailOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<O>(key, *this, kOnlineValues);
}

void COnlineThumbnailOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    // Written straight from the table, with no separate save order.
    options::WriteValues<O>(key, *this, kOnlineValues);
}

// Resets the online spacing and width only; the shared thumbnail options stay as they are.
void COnlineThumbnailOptions::SetDefaults()
{
    options::ResetValues<O>(*this, kOnlineValues);
}

void COnlineThumbnailOptions::GetThumbSize(int32_t& w, int32_t& h) const
{
    // The ratio is copied out, so the temporary returned by Lock is gone before the cell is
    // computed.
    float ratio = thumbnails.Lock()->aspect;
    CThumbnailOptions::CellSize(width, ratio, w, h);
}

// This getter and those after it lock for a single read. Two calls in a row may therefore see the
// shared options before and after a change.
int32_t COnlineThumbnailOptions::GetShowLabels() const
{
    return thumbnails.Lock()->showLabels;
}
int32_t COnlineThumbnailOptions::GetMaxDisplayThumbSize() const
{
    return thumbnails.Lock()->maxDisplayThumbSize;
}
int32_t COnlineThumbnailOptions::IsAnyOverlayShown() const
{
    return thumbnails.Lock()->IsAnyOverlayShown();
}
int32_t COnlineThumbnailOptions::GetShowDropShadow() const
{
    return thumbnails.Lock()->showDropShadow;
}
int32_t COnlineThumbnailOptions::GetShowThumbBorder() const
{
    return thumbnails.Lock()->showThumbBorder;
}
int32_t COnlineThumbnailOptions::GetShowThumbBackground() const
{
    return thumbnails.Lock()->showThumbBackground;
}
int32_t COnlineThumbnailOptions::GetShowOuterBorder() const
{
    return thumbnails.Lock()->showOuterBorder;
}
int32_t COnlineThumbnailOptions::GetHighQualityScaling() const
{
    return thumbnails.Lock()->highQualityScaling;
}
