// Where the print dialog's two settings records are kept, and how.
//
// The full-page record (full pages and layouts) lives in one registry key;
// contact-sheet records (printed, or written to files) live in named
// presets, one key each, with a "Default" preset per kind. Each record
// reads and writes its own list of values in their stored types; a value
// that is missing or cannot be read leaves its field as it was, so the
// records' defaults stand for missing values.
//
//     FullPagePrintSettings page;
//     CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\PrintOptions\\FullPage");
//     ReadFullPageSettings(key, page);
//
// Threads: any; a record belongs to one thread at a time.
#pragma once

#include "Common/plugins/PrintSettings.h"

#include <string>
#include <utility>
#include <vector>

class CSettingsKey;

// How the dialog was started: which formats it offers.
enum PrintLaunchKind : int
{
    kLaunchAllFormats = 0,        // full page, contact sheet and layouts
    kLaunchFullPage = 1,          // full page only
    kLaunchContactSheet = 2,      // printed contact sheets only
    kLaunchContactSheetFiles = 3, // contact sheets written to image files
    kLaunchLayouts = 4,           // layouts only
};

// How pages are built.
enum PrintFormat : int
{
    kFormatFullPage = 1,
    kFormatContactSheet = 2,
    kFormatContactSheetFiles = 3,
    kFormatLayouts = 4,
};

// Print-size kinds of the full-page format list ("nSize").
enum PrintSizeKind : int
{
    kSizeOwn = 1,      // the picture's own size at its resolution
    kSize5x3_5 = 2,    // 5 x 3.5 inches
    kSize6x4 = 3,      // 6 x 4
    kSize7x5 = 4,      // 7 x 5
    kSize8x10 = 5,     // 8 x 10
    kSizeFillPage = 6, // the printable area
    kSizeCustom = 7,   // a custom size of the format list
};

// The full-page record: the key given is K + "\FullPage".
void ReadFullPageSettings(const CSettingsKey& key, FullPagePrintSettings& record);
void WriteFullPageSettings(CSettingsKey& key, const FullPagePrintSettings& record);
// "CustomFormats" alone, as closing the dialog writes it.
void WriteCustomFormats(CSettingsKey& key, const FullPagePrintSettings& record);

// A contact-sheet preset key's values. Presets of contact sheets written to
// files fall back to margins 0, spacing 30 and frame thickness 1 (pixels)
// for missing values.
void ReadContactSheetSettings(const CSettingsKey& key, ContactSheetSettings& record, bool writtenToFiles);
void WriteContactSheetSettings(CSettingsKey& key, const ContactSheetSettings& record);

// Preset keys below K: "Presets\PrintContactSheet\" for launch kinds 0 and 2,
// "Presets\OutputContactSheet\" for kind 3, then the preset's name.
inline constexpr const WCHAR* kDefaultPresetName = u"Default";
std::u16string ContactSheetPresetKind(int launchKind);
// The key path of the preset to load: the record's name, or "Default".
std::u16string ContactSheetPresetToLoad(const std::u16string& settingsKey, int launchKind,
                                        const ContactSheetSettings& record);
// The key path to save to: "Default" as default, else the named preset;
// empty when there is no name (nothing is written).
std::u16string ContactSheetPresetToSave(const std::u16string& settingsKey, int launchKind,
                                        const ContactSheetSettings& record, bool asDefault);

// The custom print sizes (width, height in inches) of "CustomFormats":
// split at "|", then at " ", pairs with a zero member dropped.
std::vector<std::pair<double, double>> ParseCustomFormats(const std::u16string& text);
std::u16string FormatCustomFormats(const std::vector<std::pair<double, double>>& sizes);

// "CurPrintFormat" as read at opening: 1, 2 or 4, anything else 1.
int ReadCurrentPrintFormat(const CSettingsKey& key);

// The dialog's window placement ("DlgPosSize", "bIsMaximized").
struct PrintWindowPlacement
{
    RECT rect{0, 0, 0, 0};
    BOOL maximized = TRUE;
};
inline constexpr SIZE kPrintDialogMinimumSize{768, 561};
// The stored rectangle (else the primary monitor's work area), replaced by
// (0, 0, 768, 561) when it leaves the virtual screen to the right, starts
// left of or above 0, or is smaller than the minimum; then shrunk to the
// work area's size.
PrintWindowPlacement ReadPrintWindowPlacement(const CSettingsKey& key);
void WritePrintWindowPlacement(CSettingsKey& key, const PrintWindowPlacement& placement);
