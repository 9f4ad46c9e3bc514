/*
 * Keeps the viewer's settings in step with a registry key under HKEY_CURRENT_USER. One table ties
 * value names to fields and defaults, and loading, saving and resetting all run from it. The two
 * pan lock positions stay outside the table because they are fractions stored as scaled whole
 * numbers, so Load and Save convert them on their own. Construction loads at once; later changes
 * reach the registry only through Save.
 */
#include "Products/Lumio/app/ViewerOptions.h"

#include "Products/Lumio/app/src/OptionValues.h"

#include <cmath>

using options::Value;
using V = CViewerOptions;

namespace
{
constexpr const WCHAR* kPanX = u"ViewerPanLockPositionX";
constexpr const WCHAR* kPanY = u"ViewerPanLockPositionY";
constexpr const WCHAR* kBackgroundStyle = u"ViewerBackgroundStyle";
// Must agree with kPanScale: 5000 / 10000 gives 0.5, the middle position used when nothing is
// stored.
constexpr int32_t kStoredHalf = 5000; // 0.5 as stored

// Each row names a value, the field that holds it and its default. The default and the reset value
// are separate and may differ: ViewerShowFilmstrip has 1 as default but 0 for a reset. Some rows,
// such as ViewerSSFlipDelay, give no reset value at all. A new row also needs its name in
// kSaveOrder.
const Value<V> kValues[] = {
    {.name = u"ViewerAlwaysOnTop", .number = &V::alwaysOnTop, .def = 0, .reset = 0},
    {.name = u"ViewerAutoShrink", .number = &V::autoShrink, .def = 1, .reset = 1},
    {.name = u"ViewerAutoZoom", .number = &V::autoZoom, .def = 0, .reset = 0},
    {.name = u"ViewerStickyZoom", .number = &V::stickyZoom, .def = 0, .reset = 0},
    {.name = u"ViewerBlankCursor", .number = &V::blankCursor, .def = 1, .reset = 1},
    {.name = u"ViewerExitAfterDelete", .number = &V::exitAfterDelete, .def = 0, .reset = 0},
    {.name = u"ViewerShowFullPath", .number = &V::showFullPath, .def = 0, .reset = 0},
    {.name = u"ViewerFullScreenMode", .number = &V::fullScreenMode, .def = 0, .reset = 0},
    {.name = u"ViewerViewAll", .number = &V::viewAll, .def = 1, .reset = 1},
    {.name = kBackgroundStyle, .number = &V::backgroundStyle, .def = 0, .reset = 0},
    {.name = u"ViewerBackgroundColour", .number = &V::backgroundColour, .def = 0, .reset = 0},
    {.name = u"ViewerZoomMode", .number = &V::zoomMode, .def = 3, .reset = 3},
    {.name = u"ViewerStartupMode", .number = &V::startupMode, .def = 1, .reset = 1},
    {.name = u"ViewerDropTargetMode", .number = &V::dropTargetMode, .def = 2, .reset = 2},
    {.name = u"ViewerSyncShowNewImmed", .number = &V::syncShowNewImmed, .def = 1},
    {.name = u"ViewerSyncIgnoreOpen", .number = &V::syncIgnoreOpen, .def = 1},
    {.name = u"ViewerSyncSort", .number = &V::syncSort, .def = 1},
    {.name = u"ViewerSharpen", .number = &V::sharpen, .def = 0, .reset = 0},
    {.name = u"ViewerSSFlipDelay", .number = &V::ssFlipDelay, .def = 2000},
    {.name = u"ViewerSSWrap", .number = &V::ssWrap, .def = 1},
    {.name = u"ViewerSSReadAhead", .number = &V::ssReadAhead, .def = 1, .reset = 1},
    {.name = u"ViewerSSCacheBehind", .number = &V::ssCacheBehind, .def = 1, .reset = 1},
    {.name = u"ViewerSSPlayAudio", .number = &V::ssPlayAudio, .def = 1},
    {.name = u"ViewerAutoFlipReady", .number = &V::autoFlipReady, .def = 1},
    {.name = u"ViewerSSAuto", .number = &V::ssAuto, .def = 1},
    {.name = u"ViewerSSSequenceMode", .number = &V::ssSequenceMode, .def = 0},
    {.name = u"ViewerShowToolbar", .number = &V::showToolbar, .def = 1},
    {.name = u"ViewerShowStatusbar", .number = &V::showStatusbar, .def = 1},
    {.name = u"ViewerShowPageView", .number = &V::showPageView, .def = 1},
    {.name = u"ViewerShowPlaceHolder", .number = &V::showPlaceHolder, .def = 1, .reset = 1},
    {.name = u"ViewerShowHistogram", .number = &V::showHistogram, .def = 0, .reset = 0,
     .feature = CViewerOptions::kHistogramFeature},
    {.name = u"ViewerShowSurvey", .number = &V::showSurvey, .def = 0, .reset = 0},
    {.name = u"ViewerShowMagnify", .number = &V::showMagnify, .def = 0, .reset = 0,
     .feature = CViewerOptions::kMagnifierFeature},
    {.name = u"ViewerShowProperties", .number = &V::showProperties, .def = 0, .reset = 0},
    {.name = u"ViewerShowFilmstrip", .number = &V::showFilmstrip, .def = 1, .reset = 0},
    {.name = u"ViewerPanLock", .number = &V::panLock, .def = 0, .reset = 0},
    {.name = u"MagnifyingGlassPower", .number = &V::magnifyingGlassPower, .def = 4},
    {.name = u"MagnifyingGlassSmoothing", .number = &V::magnifyingGlassSmoothing, .def = 1},
    {.name = u"MagnifyingGlassFixed", .number = &V::magnifyingGlassFixed, .def = 1},
    {.name = u"ShowRawProcessingThumbs", .number = &V::showRawProcessingThumbs, .def = 1},
    {.name = u"HistRed", .number = &V::histRed, .def = 1},
    {.name = u"HistGreen", .number = &V::histGreen, .def = 1},
    {.name = u"HistBlue", .number = &V::histBlue, .def = 1},
    {.name = u"HistGrey", .number = &V::histGrey, .def = 0},
    {.name = u"ShowHistValues", .number = &V::showHistValues, .def = 1},
    {.name = u"DecodeThreadInitialQuanta", .number = &V::decodeThreadInitialQuanta, .def = 20, .reset = 20},
    {.name = u"DecodeThreadPaintQuanta", .number = &V::decodeThreadPaintQuanta, .def = 10, .reset = 10},
    {.name = u"DecodeThreadStepQuanta", .number = &V::decodeThreadStepQuanta, .def = 10, .reset = 10},
    {.name = u"ViewerShowExposureWarning", .number = &V::showExposureWarning, .def = 0, .reset = 0,
     .feature = CViewerOptions::kExposureWarningFeature},
    {.name = u"ViewTool", .number = &V::viewTool, .def = 0, .reset = 0},
    {.name = u"UseGlance", .number = &V::useGlance, .def = 1, .reset = 1},
    {.name = u"EnableAutoFadeFloatingWindows", .number = &V::enableAutoFadeFloatingWindows, .def = 0, .reset = 0},
    {.name = u"ViewerBackgroundImage", .text = &V::backgroundImage, .resetText = true},
};

// The order in which Save hands names to the writer, which is not the table's order:
// ViewerPanLock, for one, comes earlier here so that it stands beside its two positions. The list
// holds each name in kValues once, plus kPanX and kPanY, which have no row there. Use those two
// constants rather than spelling the names out, since Save compares pointers.
const WCHAR* const kSaveOrder[] = {
    u"ViewerAlwaysOnTop", u"ViewerAutoShrink", u"ViewerAutoZoom", u"ViewerStickyZoom", u"ViewerBlankCursor",
    u"ViewerExitAfterDelete", u"ViewerShowFullPath", u"ViewerFullScreenMode", u"ViewerViewAll", kBackgroundStyle,
    u"ViewerBackgroundColour", u"ViewerZoomMode", u"ViewerStartupMode", u"ViewerDropTargetMode", u"ViewerPanLock",
    kPanX, kPanY, u"ViewerSyncShowNewImmed", u"ViewerSyncIgnoreOpen", u"ViewerSyncSort", u"ViewerShowPlaceHolder",
    u"ViewerSSFlipDelay", u"ViewerSSWrap", u"ViewerSSReadAhead", u"ViewerSSCacheBehind", u"ViewerSSPlayAudio",
    u"ViewerAutoFlipReady", u"ViewerSSAuto", u"ViewerSSSequenceMode", u"ViewerSharpen", u"ViewerShowToolbar",
    u"ViewerShowStatusbar", u"ViewerShowPageView", u"ViewerShowHistogram", u"ViewerShowSurvey",
    u"ViewerShowMagnify", u"ViewerShowProperties", u"ViewerShowFilmstrip", u"MagnifyingGlassPower",
    u"MagnifyingGlassSmoothing", u"MagnifyingGlassFixed", u"ShowRawProcessingThumbs", u"HistRed", u"HistGreen",
    u"HistBlue", u"HistGrey", u"ShowHistValues", u"DecodeThreadInitialQuanta", u"DecodeThreadPaintQuanta",
    u"DecodeThreadStepQuanta", u"ViewerShowExposureWarning", u"ViewTool", u"ViewerBackgroundImage", u"UseGlance",
    u"EnableAutoFadeFloatingWindows"};

// Indexed by pane number, so the order is part of the interface: 0 is the toolbar, 3 the
// histogram, 7 the filmstrip. Moving an entry changes which setting a caller's pane number
// reaches.
constexpr int32_t V::*kPaneFields[CViewerOptions::kPaneCount] = {
    &V::showToolbar, &V::showStatusbar, &V::showPageView,   &V::showHistogram,
    &V::showSurvey,  &V::showMagnify,   &V::showProperties, &V::showFilmstrip};

// Stored as the position times 10000 truncated toward zero (low 32 bits),
// read back as the unsigned number / 10000. The product is taken in extended
// precision, as the stored values have always been: a position read back
// from 3333 (0.3333, just below it as a double) saves as 3332.
DWORD StorePan(double position)
{
    // Widening both factors before the multiplication keeps the product from being rounded to
    // double, which could lift a value just below a whole number up to it and change what trunc
    // returns.
    long double product = static_cast<long double>(position) * static_cast<long double>(CViewerOptions::kPanScale);
    // Goes through int64_t because converting a negative floating value straight to an unsigned
    // type is undefined; the second cast then keeps the low 32 bits. For 0.5 the product is 5000
    // and is stored as 5000.
    return static_cast<DWORD>(static_cast<int64_t>(std::trunc(product)));
}
} // namespace

CViewerOptions::CViewerOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

// Fills the fields from the key, then corrects the background style, then converts the pan
// positions, which ReadValues cannot supply because they have no table row.
void CViewerOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<V>(key, *this, kValues);
    // Has to follow ReadValues, which sets the style tested here. Where the background image
    // feature is not available the field falls back to the scheme background. Only the field
    // changes here, so the registry keeps the image style until a Save works from the replaced
    // value.
    if (backgroundStyle == kBackgroundImage && !IsFeatureAvailable(kBackgroundImageFeature))
        backgroundStyle = kSchemeBackground;
    // A missing value reads as 5000 and so becomes 0.5; a stored 2500 becomes 0.25.
    panLockX = key.GetDWORD(kPanX, kStoredHalf) / kPanScale;
    panLockY = key.GetDWORD(kPanY, kStoredHalf) / kPanScale;
}

void CViewerOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Declared after key, so it is destroyed first, while the key it refers to still exists.
    CSettingsKey::WriteGroup group(key);
    // The callback serves the two names that have no table row. It tells them apart by pointer,
    // not by text, and takes whatever is not kPanX as the vertical position. Another name without
    // a row would therefore be written with panLockY unless the callback learns about it.
    options::WriteInOrder<V>(key, *this, kValues, kSaveOrder, [&](const WCHAR* name) {
        key.SetDWORD(name, StorePan(name == kPanX ? panLockX : panLockY));
    });
}

// Changes the fields only; the caller must Save to make the reset last. panLockX and panLockY have
// no table row and keep their values.
void CViewerOptions::SetDefaults()
{
    options::ResetValues<V>(*this, kValues);
}

int32_t CViewerOptions::IsPaneVisible(int pane) const
{
    // An unknown pane counts as hidden, and the check keeps the index inside kPaneFields. For a
    // known pane the field's own number is returned, so test it for nonzero rather than for 1.
    if (pane < 0 || pane >= kPaneCount)
        return 0;
    return this->*kPaneFields[pane];
}

void CViewerOptions::SetPaneVisible(int pane, int32_t value)
{
    // An unknown pane is ignored without notice. The value is stored as given and not written to
    // the registry.
    if (pane >= 0 && pane < kPaneCount)
        this->*kPaneFields[pane] = value;
}
