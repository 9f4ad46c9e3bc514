// The print dialog's two settings records and where they are kept.
//
// One record type serves both: the full-page record (full pages and layouts,
// one registry key) and the contact-sheet record (printed contact sheets and
// contact sheets written to files, one key per named preset with a "Default"
// preset per kind). Each record reads and writes its own list of values;
// a value that is missing or cannot be read leaves its field as it was, so
// the defaults stand for missing values.
//
//     PrintSettings page = PrintSettings::FullPageDefaults(resources);
//     CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\PrintOptions");
//     ReadFullPageSettings(key, page);
//
// Threads: any; a record belongs to one thread at a time.
#pragma once

#include "Platform/windows/Gdi.h"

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
    kSizeOwn = 1,        // the picture's own size at its resolution
    kSize5x3_5 = 2,      // 5 x 3.5 inches
    kSize6x4 = 3,        // 6 x 4
    kSize7x5 = 4,        // 7 x 5
    kSize8x10 = 5,       // 8 x 10
    kSizeFillPage = 6,   // the printable area
    kSizeCustom = 7,     // a custom size of the format list
};

struct PrintSettings
{
    // ---- shared by both records ----
    float marginLeft = 1.0f, marginRight = 1.0f, marginTop = 1.0f, marginBottom = 1.0f; // inches
    short netDPI = 0; // resample printed pictures to this many dots per inch; 0: none
    BYTE position = 1; // 0-8: column (position % 3) and row (position / 3) in the area
    BYTE sizeKind = kSizeFillPage;
    BYTE maintainAspect = 1;
    BYTE useGamma = 0;
    float gamma = 1.2f;
    float xSize = 6.0f, ySize = 6.0f; // print size in inches
    short thumbColumns = 5, thumbRows = 5;
    float xThumbSpacing = 0.1f, yThumbSpacing = 0.1f;
    BYTE useHeader = 0, useFooter = 0, useCaption = 0;
    BYTE inches = 1;
    LOGFONTW captionFont{}, headerFont{}, footerFont{}; // lfHeight holds points
    int headerLines = 1, footerLines = 1, captionLines = 1;
    int exactHeaderLines = 0, exactFooterLines = 0, exactCaptionLines = 0; // 1: reserve exactly that many lines
    BYTE headerAlign = 1, footerAlign = 1, captionAlign = 1; // 0 left, 1 centre, 2 right (caption: + 3 x place)
    std::u16string lastPrinter;
    std::vector<BYTE> lastDevMode; // the printer's DEVMODEW as stored; empty: none
    std::u16string headerText, footerText, captionText;
    COLORREF headerColour = 0, footerColour = 0, captionColour = 0;
    BYTE autoRotate = 0, cropToFit = 0;
    std::u16string customFormats; // "%f %f" pairs (width, height in inches) joined by "|"
    int filter = -1;              // resampling filter 0-6; -1: none
    int lastUsedFormat = -1;      // index in the full-page format list
    int lastUsedLayout = -1;      // identifier of the last layout
    int useExifPrinting = 0;

    // ---- contact sheets only ----
    int useFrame = 0, frameSolidColour = 1, bevelEdges = 0, colourEdgeFrame = 0, colourMatte = 0;
    int backgroundSolidColour = 1;
    float xFrameThickness = 0.25f, yFrameThickness = 0.25f;
    int dropShadow = 0;
    int maxColumns = 0, maxRows = 0; // worked out by page building
    SIZE thumbFrame{0, 0}, thumbnail{0, 0};
    COLORREF frameColour = 0xFFD7D7, shadowColour = 0xBBBBBB, matteColour = 0xFFAEAE;
    COLORREF edgeFadeColour = 0xCACAFF, backgroundColour = 0xFFFFFF;
    std::u16string frameImageFile, backgroundImageFile;
    SIZE outputPage{1000, 1000}; // pixels of an output image
    DWORD formatId = 0x47504A;  // "JPG", first letter lowest
    int imageMap = 0;
    std::u16string lastOutputFile, lastOutputImageMap;
    std::u16string presetName;

    // Working field of page building: the measured caption height.
    int captionHeight = 0;

    // The records as a new dialog holds them; the fonts are the face of
    // text 13302 of the resource module at 12 points.
    static PrintSettings FullPageDefaults(HINSTANCE resources);
    static PrintSettings ContactSheetDefaults(HINSTANCE resources);
};

// The default font of headers, footers and captions.
LOGFONTW DefaultPrintFont(HINSTANCE resources);

// The full-page record: K + "\FullPage" (the key given is K + "\FullPage").
void ReadFullPageSettings(const CSettingsKey& key, PrintSettings& record);
void WriteFullPageSettings(CSettingsKey& key, const PrintSettings& record);
// "CustomFormats" alone, as closing the dialog writes it.
void WriteCustomFormats(CSettingsKey& key, const PrintSettings& record);

// A contact-sheet preset key's values. Presets of contact sheets written to
// files fall back to margins 0, spacing 30 and frame thickness 1 for
// missing values.
void ReadContactSheetSettings(const CSettingsKey& key, PrintSettings& record, bool writtenToFiles);
void WriteContactSheetSettings(CSettingsKey& key, const PrintSettings& record);

// Preset keys below K: "Presets\PrintContactSheet\" for launch kinds 0 and 2,
// "Presets\OutputContactSheet\" for kind 3, then the preset's name.
inline constexpr const WCHAR* kDefaultPresetName = u"Default";
std::u16string ContactSheetPresetKind(int launchKind);
// The key path of the preset to load: the record's name, or "Default".
std::u16string ContactSheetPresetToLoad(const std::u16string& settingsKey, int launchKind, const PrintSettings& record);
// The key path to save to: "Default" as default, else the named preset;
// empty when there is no name (nothing is written).
std::u16string ContactSheetPresetToSave(const std::u16string& settingsKey, int launchKind, const PrintSettings& record,
                                        bool asDefault);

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
