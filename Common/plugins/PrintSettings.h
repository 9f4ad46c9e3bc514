// The print dialog's setting records: full-page printing and contact
// sheets (printed, or written as a picture with an HTML image map). The
// print dialog loads and saves them under the field names (registry value
// names) and keeps presets of the contact sheet; this header fixes their
// fields, order, widths and defaults, and the contact sheet's copy.
//
// Fonts are LOGFONTW records made from the common default font: the face of
// the language library's text 13302, 12 high, normal weight, antialiased,
// roman family. `fInches` (1) says the margins, sizes and spacings are in
// inches. `LastDevMode` is the printer's DEVMODE as an owned block.
//
// Values; no locks.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/windows/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The common default font of both records.
LOGFONTW DefaultPrintFont();

// An owned copy of a printer's DEVMODE (none: empty).
struct DevModeBlock
{
    std::vector<uint8_t> bytes;
    bool empty() const { return bytes.empty(); }
    size_t size() const { return bytes.size(); }
};

// The image-file writer's code of the three letters JPG (0x47504A).
inline constexpr uint32_t kPrintJpegFormat = 4673610;

struct FullPagePrintSettings
{
    FullPagePrintSettings();

    float MarginLeft = 1.0f, MarginRight = 1.0f, MarginTop = 1.0f, MarginBottom = 1.0f;
    int16_t netDPI = 0;
    uint8_t nPosition = 1;
    uint8_t nSize = 6;
    uint8_t fMaintainAspect = 1;
    uint8_t fGamma = 0;
    float gamma = 1.2f;
    float xSize = 6.0f, ySize = 6.0f;
    int16_t nThumbsCols = 5, nThumbRows = 5;
    float xThumbSpacing = 0.1f, yThumbSpacing = 0.1f;
    uint8_t fUseHeader = 0, fUseFooter = 0, fUseCaption = 0;
    uint8_t fInches = 1;
    LOGFONTW fntCaption{}, fntHeader{}, fntFooter{};
    int HeaderNumLines = 1, FooterNumLines = 1, CaptionNumLines = 1;
    int bHeaderNumLines = 0, bFooterNumLines = 0, bCaptionNumLines = 0;
    uint8_t hdrAlign = 1, ftrAlign = 1, capAlign = 1;
    CString LastPrinter;
    DevModeBlock LastDevMode;
    CString strHdrText, strFtrText, strCaptionText;
    COLORREF clrHeader = 0, clrFooter = 0, clrCaption = 0;
    uint8_t fIsAutoRotate = 0, fIsCropToFit = 0;
    CString CustomFormats;
    int nFilter = -1;
    int iLastUsedFormat = -1, iLastUsedLayout = -1;
    int bUseExifPrinting = 0;
};

struct ContactSheetSettings
{
    ContactSheetSettings();
    // Every field copied, the DEVMODE block duplicated: a target that had
    // one and a source without one ends without one.
    ContactSheetSettings(const ContactSheetSettings& other) = default;
    ContactSheetSettings& operator=(const ContactSheetSettings& other) = default;

    float MarginLeft = 1.0f, MarginRight = 1.0f, MarginTop = 1.0f, MarginBottom = 1.0f;
    int16_t netDPI = 0;
    uint8_t nPosition = 0, nSize = 0; // no default of their own
    uint8_t fMaintainAspect = 1;
    uint8_t fGamma = 0;
    float gamma = 1.2f;
    float xSize = 6.0f, ySize = 6.0f;
    int16_t iThumbColumns = 5, iThumbRows = 5;
    float xThumbSpacing = 0.5f, yThumbSpacing = 0.5f;
    uint8_t fUseHeader = 0, fUseFooter = 0, fUseCaption = 0;
    uint8_t fInches = 1;
    LOGFONTW fntCaption{}, fntHeader{}, fntFooter{};
    int HeaderNumLines = 1, FooterNumLines = 1, CaptionNumLines = 1;
    int captionLayout = 0; // the print dialog's; no default of its own
    int bHeaderNumLines = 0, bFooterNumLines = 0, bCaptionNumLines = 0;
    uint8_t hdrAlign = 1, ftrAlign = 1, capAlign = 1;
    uint8_t sheetFlags = 7;
    CString LastPrinter;
    DevModeBlock LastDevMode;
    CString strHdrText, strFtrText, strCaptionText;
    COLORREF clrHeader = 0, clrFooter = 0, clrCaption = 0;
    int fUseFrame = 0;
    int fUseFrameSolidColor = 1;
    int fUseBevelEdges = 0, fUseColorEdgeFrame = 0, fUseColorMatte = 0;
    int fUseBkgndSolidColor = 1;
    float xFrameThickness = 0.25f, yFrameThickness = 0.25f;
    int fUseDropShadow = 0;
    int iMaxColumns = 0, iMaxRows = 0;   // no default of their own
    SIZE siThumbFrame{}, siThumbnail{}; // no default of their own
    COLORREF clrFrame = 0xFFD7D7;
    COLORREF clrDropShadow = 0xBBBBBB;
    COLORREF clrColorMatte = 0xFFAEAE;
    COLORREF clrEdgeFade = 0xCACAFF;
    COLORREF clrBKGND = 0xFFFFFF;
    CString strFrameImageFN, strBkgndImageFN;
    SIZE siOutputPage{1000, 1000};
    uint32_t dwFormatID = kPrintJpegFormat;
    int fImageMap = 0;
    int nFilter = -1;
    CString strLastOutputFilePath, strLastOutputImageMap;
    int bUseExifPrinting = 0;
    CString extraText;
    CString strPresetName; // the preset's name (its key's name); empty: "Default"
};

// The colour management of a print request: the profiles by file name and
// the rendering intent (0 pictures, 1 graphics, 2 business, 3 absolute
// colorimetric). Callers without a colour manager leave the defaults.
struct PrintColorSettings
{
    int32_t enabled = 0;
    int32_t proof = 0;
    std::u16string inputProfile, monitorProfile, proofProfile, printerProfile;
    int32_t renderingIntent = 0;
    int32_t useEmbeddedProfile = 1;
};

// One print request, filled by the window that asks and read once by the
// print dialog.
struct CPrintJobSettings
{
    HINSTANCE resources = nullptr; // the module of the dialog's texts
    HWND owner = nullptr;          // brought back to the top afterwards; null from the command line
    std::u16string title;          // the application's title
    std::u16string settingsKey;    // HKCU: the product key followed by "\PrintOptions"
    double scale = 1.0;            // the viewer's display scale
    int32_t inMemoryPictures = 0;  // 1: the pictures cannot be decoded again from files
    std::u16string pictureName;    // the name of every picture of a pictures-only request
    PrintColorSettings color;
    RECT pictureRect{0, 0, 0, 0}; // the viewer's selection in picture pixels; empty: the whole picture
    int32_t showDialog = 1;        // 0: the dialog works hidden
    std::u16string helpFile;       // relative to the program's folder
    std::u16string secondHelpFile;
    int32_t colorFeature = 0; // colour management (feature 9) is available
};
