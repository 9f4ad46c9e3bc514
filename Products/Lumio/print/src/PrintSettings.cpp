#include "Products/Lumio/print/PrintSettings.h"

#include "PrintText.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Printing.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace
{
constexpr UINT kDefaultFontFaceText = 13302;
constexpr LONG kDefaultFontPoints = 12;
constexpr std::size_t kTextLimit = 2048;       // texts this long or longer are not written
constexpr std::size_t kPrinterNameLimit = 260; // "LastPrinter" reads at most this many characters
constexpr short kMaxNetDpi = 600;
constexpr int kNoFilter = -1, kLastFilter = 6;
constexpr LONG kMaxOutputSide = 3000, kFallbackOutputSide = 1000;
// Fallbacks of a preset of contact sheets written to files (pixels there).
constexpr float kFileSheetMargin = 0.0f, kFileSheetSpacing = 30.0f, kFileSheetFrame = 1.0f;

// Reads each value into its field when the read succeeds; the field stays
// as it was otherwise.
class Reader
{
public:
    explicit Reader(const CSettingsKey& key) : key(key) {}

    void Decimal(LPCWSTR name, float& field)
    {
        std::u16string text;
        if (ReadText(name, kTextLimit, text))
            field = float(std::strtod(win32::Utf16ToUtf8(text).c_str(), nullptr));
    }
    void Short(LPCWSTR name, short& field)
    {
        DWORD value = 0;
        if (ReadDword(name, value))
            field = short(value & 0xFFFF);
    }
    void Byte(LPCWSTR name, BYTE& field)
    {
        DWORD value = 0;
        if (ReadDword(name, value))
            field = BYTE(value & 0xFF);
    }
    void Int(LPCWSTR name, int& field)
    {
        DWORD value = 0;
        if (ReadDword(name, value))
            field = int(value);
    }
    void Unsigned(LPCWSTR name, DWORD& field) { ReadDword(name, field); }
    // The resampling filter: the low 16 bits sign-extended, -1..6.
    void Filter(LPCWSTR name, int& field)
    {
        DWORD value = 0;
        if (ReadDword(name, value))
            field = short(value & 0xFFFF);
        if (field < kNoFilter || field > kLastFilter)
            field = kNoFilter;
    }
    void Text(LPCWSTR name, std::u16string& field, std::size_t limit = kTextLimit)
    {
        std::u16string text;
        if (ReadText(name, limit, text))
            field = std::move(text);
    }
    void TextIfSet(LPCWSTR name, std::u16string& field) { Text(name, field); }
    template <class T> void Binary(LPCWSTR name, T& field)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T read = field;
        DWORD type = 0, size = sizeof read;
        if (key.QueryValueEx(name, &type, &read, &size) == ERROR_SUCCESS && size > 0)
            field = read;
    }
    void Blob(LPCWSTR name, std::vector<BYTE>& field)
    {
        DWORD type = 0, size = 0;
        if (key.QueryValueEx(name, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
            return;
        std::vector<BYTE> bytes(size);
        if (key.QueryValueEx(name, &type, bytes.data(), &size) == ERROR_SUCCESS && size > 0)
        {
            bytes.resize(size);
            field = std::move(bytes);
        }
    }

private:
    bool ReadDword(LPCWSTR name, DWORD& value) const
    {
        DWORD type = 0, read = 0, size = sizeof read;
        if (key.QueryValueEx(name, &type, &read, &size) != ERROR_SUCCESS || type != REG_DWORD || size != sizeof read)
            return false;
        value = read;
        return true;
    }
    // A text of at most `limit` characters with its terminator; a longer
    // value does not fit the buffer and is not read.
    bool ReadText(LPCWSTR name, std::size_t limit, std::u16string& text) const
    {
        std::vector<WCHAR> buffer(limit + 1, 0);
        DWORD type = 0, size = DWORD((limit + 1) * sizeof(WCHAR));
        if (key.QueryValueEx(name, &type, buffer.data(), &size) != ERROR_SUCCESS || size == 0)
            return false;
        const std::size_t chars = std::min<std::size_t>(size / sizeof(WCHAR), limit);
        text.assign(buffer.data(), std::find(buffer.data(), buffer.data() + chars, u'\0'));
        return true;
    }

    const CSettingsKey& key;
};

class Writer
{
public:
    explicit Writer(CSettingsKey& key) : key(key) {}

    void Decimal(LPCWSTR name, float field)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.8f", double(field));
        key.SetString(name, win32::Utf8ToUtf16(text).c_str());
    }
    void Short(LPCWSTR name, short field) { key.SetDWORD(name, DWORD(int(field))); }
    void Byte(LPCWSTR name, BYTE field) { key.SetDWORD(name, field); }
    void Int(LPCWSTR name, int field) { key.SetDWORD(name, DWORD(field)); }
    void Unsigned(LPCWSTR name, DWORD field) { key.SetDWORD(name, field); }
    void Filter(LPCWSTR name, int field) { key.SetDWORD(name, DWORD(field)); }
    void Text(LPCWSTR name, const std::u16string& field, std::size_t = kTextLimit)
    {
        if (field.size() < kTextLimit)
            key.SetString(name, field.c_str());
    }
    void TextIfSet(LPCWSTR name, const std::u16string& field)
    {
        if (!field.empty())
            Text(name, field);
    }
    template <class T> void Binary(LPCWSTR name, const T& field) { key.SetBinary(name, &field, sizeof field); }
    void Blob(LPCWSTR name, const std::vector<BYTE>& field)
    {
        if (!field.empty())
            key.SetBinary(name, field.data(), DWORD(field.size()));
    }

private:
    CSettingsKey& key;
};

// The values of the full-page record, in their stored order.
template <class Record, class Visit> void VisitFullPage(Record& r, Visit& v)
{
    v.Decimal(u"MarginLeft", r.marginLeft);
    v.Decimal(u"MarginRight", r.marginRight);
    v.Decimal(u"MarginTop", r.marginTop);
    v.Decimal(u"MarginBottom", r.marginBottom);
    v.Short(u"netDPI", r.netDPI);
    v.Byte(u"nPosition", r.position);
    v.Byte(u"nSize", r.sizeKind);
    v.Byte(u"fMaintainAspect", r.maintainAspect);
    v.Byte(u"fGamma", r.useGamma);
    v.Decimal(u"gamma", r.gamma);
    v.Decimal(u"xSize", r.xSize);
    v.Decimal(u"ySize", r.ySize);
    v.Short(u"nThumbsCols", r.thumbColumns);
    v.Short(u"nThumbRows", r.thumbRows);
    v.Decimal(u"xThumbSpacing", r.xThumbSpacing);
    v.Decimal(u"yThumbSpacing", r.yThumbSpacing);
    v.Byte(u"fUseHeader", r.useHeader);
    v.Byte(u"fUseFooter", r.useFooter);
    v.Byte(u"fUseCaption", r.useCaption);
    v.Byte(u"fInches", r.inches);
    v.Binary(u"fntCaption", r.captionFont);
    v.Binary(u"fntHeader", r.headerFont);
    v.Binary(u"fntFooter", r.footerFont);
    v.Int(u"HeaderNumLines", r.headerLines);
    v.Int(u"FooterNumLines", r.footerLines);
    v.Int(u"CaptionNumLines", r.captionLines);
    v.Int(u"bHeaderNumLines", r.exactHeaderLines);
    v.Int(u"bFooterNumLines", r.exactFooterLines);
    v.Int(u"bCaptionNumLines", r.exactCaptionLines);
    v.Byte(u"hdrAlign", r.headerAlign);
    v.Byte(u"ftrAlign", r.footerAlign);
    v.Byte(u"capAlign", r.captionAlign);
    v.Text(u"LastPrinter", r.lastPrinter, kPrinterNameLimit);
    v.Blob(u"LastDevMode", r.lastDevMode);
    v.Text(u"strHdrText", r.headerText);
    v.Text(u"strFtrText", r.footerText);
    v.Text(u"strCaptionText", r.captionText);
    v.Binary(u"clrHeader", r.headerColour);
    v.Binary(u"clrFooter", r.footerColour);
    v.Binary(u"clrCaption", r.captionColour);
    v.Byte(u"fIsAutoRotate", r.autoRotate);
    v.Byte(u"fIsCropToFit", r.cropToFit);
    v.Text(u"CustomFormats", r.customFormats);
    v.Filter(u"nFilter", r.filter);
    v.Int(u"iLastUsedFormat", r.lastUsedFormat);
    v.Int(u"iLastUsedLayout", r.lastUsedLayout);
    v.Int(u"bUseExifPrinting", r.useExifPrinting);
}

// The values of a contact-sheet preset, in their stored order.
template <class Record, class Visit> void VisitContactSheet(Record& r, Visit& v)
{
    v.Decimal(u"MarginLeft", r.marginLeft);
    v.Decimal(u"MarginRight", r.marginRight);
    v.Decimal(u"MarginTop", r.marginTop);
    v.Decimal(u"MarginBottom", r.marginBottom);
    v.Short(u"netDPI", r.netDPI);
    v.Byte(u"nPosition", r.position);
    v.Byte(u"nSize", r.sizeKind);
    v.Byte(u"fMaintainAspect", r.maintainAspect);
    v.Byte(u"fGamma", r.useGamma);
    v.Decimal(u"gamma", r.gamma);
    v.Decimal(u"xSize", r.xSize);
    v.Decimal(u"ySize", r.ySize);
    v.Short(u"iThumbColumns", r.thumbColumns);
    v.Short(u"iThumbRows", r.thumbRows);
    v.Decimal(u"xThumbSpacing", r.xThumbSpacing);
    v.Decimal(u"yThumbSpacing", r.yThumbSpacing);
    v.Byte(u"fUseHeader", r.useHeader);
    v.Byte(u"fUseFooter", r.useFooter);
    v.Byte(u"fUseCaption", r.useCaption);
    v.Byte(u"fInches", r.inches);
    v.Binary(u"fntCaption", r.captionFont);
    v.Binary(u"fntHeader", r.headerFont);
    v.Binary(u"fntFooter", r.footerFont);
    v.Int(u"HeaderNumLines", r.headerLines);
    v.Int(u"FooterNumLines", r.footerLines);
    v.Int(u"CaptionNumLines", r.captionLines);
    v.Int(u"bHeaderNumLines", r.exactHeaderLines);
    v.Int(u"bFooterNumLines", r.exactFooterLines);
    v.Int(u"bCaptionNumLines", r.exactCaptionLines);
    v.Byte(u"hdrAlign", r.headerAlign);
    v.Byte(u"ftrAlign", r.footerAlign);
    v.Byte(u"capAlign", r.captionAlign);
    v.Text(u"LastPrinter", r.lastPrinter, kPrinterNameLimit);
    v.Blob(u"LastDevMode", r.lastDevMode);
    v.Text(u"strHdrText", r.headerText);
    v.Text(u"strFtrText", r.footerText);
    v.Text(u"strCaptionText", r.captionText);
    v.Binary(u"clrHeader", r.headerColour);
    v.Binary(u"clrFooter", r.footerColour);
    v.Binary(u"clrCaption", r.captionColour);
    v.Int(u"fUseFrame", r.useFrame);
    v.Int(u"fUseFrameSolidColor", r.frameSolidColour);
    v.Int(u"fUseBevelEdges", r.bevelEdges);
    v.Int(u"fUseColorEdgeFrame", r.colourEdgeFrame);
    v.Int(u"fUseColorMatte", r.colourMatte);
    v.Int(u"fUseBkgndSolidColor", r.backgroundSolidColour);
    v.Decimal(u"xFrameThickness", r.xFrameThickness);
    v.Decimal(u"yFrameThickness", r.yFrameThickness);
    v.Int(u"fUseDropShadow", r.dropShadow);
    v.Int(u"iMaxColumns", r.maxColumns);
    v.Int(u"iMaxRows", r.maxRows);
    v.Binary(u"siThumbFrame", r.thumbFrame);
    v.Binary(u"siThumbnail", r.thumbnail);
    v.Binary(u"clrFrame", r.frameColour);
    v.Binary(u"clrDropShadow", r.shadowColour);
    v.Binary(u"clrColorMatte", r.matteColour);
    v.Binary(u"clrEdgeFade", r.edgeFadeColour);
    v.Binary(u"clrBKGND", r.backgroundColour);
    v.TextIfSet(u"strFrameImageFN", r.frameImageFile);
    v.TextIfSet(u"strBkgndImageFN", r.backgroundImageFile);
    v.Binary(u"siOutputPage", r.outputPage);
    v.Unsigned(u"dwFormatID", r.formatId);
    v.Int(u"fImageMap", r.imageMap);
    v.Filter(u"nFilter", r.filter);
    v.TextIfSet(u"strLastOutputFilePath", r.lastOutputFile);
    v.TextIfSet(u"strLastOutputImageMap", r.lastOutputImageMap);
    v.Int(u"bUseExifPrinting", r.useExifPrinting);
    v.TextIfSet(u"strPresetName", r.presetName);
}

void CheckNetDpi(PrintSettings& record)
{
    if (record.netDPI < 0 || record.netDPI > kMaxNetDpi)
        record.netDPI = 0;
}

LONG CheckOutputSide(LONG side) { return side < 1 || side > kMaxOutputSide ? kFallbackOutputSide : side; }

} // namespace

LOGFONTW DefaultPrintFont(HINSTANCE resources)
{
    LOGFONTW font{};
    font.lfHeight = kDefaultFontPoints;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = ANTIALIASED_QUALITY;
    font.lfPitchAndFamily = FF_ROMAN;
    const std::u16string face = LoadPrintText(resources, kDefaultFontFaceText).substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

PrintSettings PrintSettings::FullPageDefaults(HINSTANCE resources)
{
    PrintSettings record;
    record.captionFont = record.headerFont = record.footerFont = DefaultPrintFont(resources);
    return record;
}

PrintSettings PrintSettings::ContactSheetDefaults(HINSTANCE resources)
{
    PrintSettings record = FullPageDefaults(resources);
    // Contact sheets place no picture by position or size kind.
    record.position = 0;
    record.sizeKind = 0;
    record.xThumbSpacing = record.yThumbSpacing = 0.5f;
    return record;
}

void ReadFullPageSettings(const CSettingsKey& key, PrintSettings& record)
{
    Reader reader(key);
    VisitFullPage(record, reader);
    CheckNetDpi(record);
}

void WriteFullPageSettings(CSettingsKey& key, const PrintSettings& record)
{
    PrintSettings stored = record;
    // The stored device settings always ask for one copy.
    if (stored.lastDevMode.size() >= offsetof(DEVMODEW, dmCopies) + sizeof(short))
    {
        const short one = 1;
        std::memcpy(stored.lastDevMode.data() + offsetof(DEVMODEW, dmCopies), &one, sizeof one);
    }
    Writer writer(key);
    CSettingsKey::WriteGroup group(key);
    VisitFullPage(std::as_const(stored), writer);
}

void WriteCustomFormats(CSettingsKey& key, const PrintSettings& record)
{
    Writer(key).Text(u"CustomFormats", record.customFormats);
}

void ReadContactSheetSettings(const CSettingsKey& key, PrintSettings& record, bool writtenToFiles)
{
    if (writtenToFiles)
    {
        // Pixels of an output image: what a preset without these values means.
        record.marginLeft = record.marginRight = record.marginTop = record.marginBottom = kFileSheetMargin;
        record.xThumbSpacing = record.yThumbSpacing = kFileSheetSpacing;
        record.xFrameThickness = record.yFrameThickness = kFileSheetFrame;
    }
    Reader reader(key);
    VisitContactSheet(record, reader);
    CheckNetDpi(record);
    record.outputPage.cx = CheckOutputSide(record.outputPage.cx);
    record.outputPage.cy = CheckOutputSide(record.outputPage.cy);
}

void WriteContactSheetSettings(CSettingsKey& key, const PrintSettings& record)
{
    Writer writer(key);
    CSettingsKey::WriteGroup group(key);
    VisitContactSheet(record, writer);
}

std::u16string ContactSheetPresetKind(int launchKind)
{
    return launchKind == kLaunchContactSheetFiles ? u"Presets\\OutputContactSheet\\" : u"Presets\\PrintContactSheet\\";
}

std::u16string ContactSheetPresetToLoad(const std::u16string& settingsKey, int launchKind, const PrintSettings& record)
{
    const std::u16string name = record.presetName.empty() ? std::u16string(kDefaultPresetName) : record.presetName;
    return settingsKey + u"\\" + ContactSheetPresetKind(launchKind) + name;
}

std::u16string ContactSheetPresetToSave(const std::u16string& settingsKey, int launchKind, const PrintSettings& record,
                                        bool asDefault)
{
    if (asDefault)
        return settingsKey + u"\\" + ContactSheetPresetKind(launchKind) + kDefaultPresetName;
    if (record.presetName.empty())
        return {};
    return settingsKey + u"\\" + ContactSheetPresetKind(launchKind) + record.presetName;
}

std::vector<std::pair<double, double>> ParseCustomFormats(const std::u16string& text)
{
    std::vector<std::pair<double, double>> sizes;
    std::size_t from = 0;
    while (from <= text.size())
    {
        const std::size_t bar = std::min(text.find(u'|', from), text.size());
        const std::string pair = win32::Utf16ToUtf8(text.substr(from, bar - from));
        const std::size_t blank = pair.find(' ');
        if (blank != std::string::npos)
        {
            const double width = std::strtod(pair.substr(0, blank).c_str(), nullptr);
            const double height = std::strtod(pair.substr(blank + 1).c_str(), nullptr);
            if (width != 0.0 && height != 0.0)
                sizes.emplace_back(width, height);
        }
        from = bar + 1;
    }
    return sizes;
}

std::u16string FormatCustomFormats(const std::vector<std::pair<double, double>>& sizes)
{
    std::string text;
    for (const auto& [width, height] : sizes)
    {
        char pair[96];
        std::snprintf(pair, sizeof pair, text.empty() ? "%f %f" : "|%f %f", width, height);
        text += pair;
    }
    return win32::Utf8ToUtf16(text);
}

int ReadCurrentPrintFormat(const CSettingsKey& key)
{
    int format = kFormatFullPage;
    Reader(key).Int(u"CurPrintFormat", format);
    return format == kFormatFullPage || format == kFormatContactSheet || format == kFormatLayouts ? format
                                                                                                   : kFormatFullPage;
}

PrintWindowPlacement ReadPrintWindowPlacement(const CSettingsKey& key)
{
    RECT workArea{0, 0, 0, 0};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    PrintWindowPlacement placement;
    placement.rect = workArea;
    Reader reader(key);
    reader.Binary(u"DlgPosSize", placement.rect);
    RECT& r = placement.rect;
    const LONG screenRight = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    if (r.right > screenRight || r.left < 0 || r.top < 0 || r.right - r.left < kPrintDialogMinimumSize.cx ||
        r.bottom - r.top < kPrintDialogMinimumSize.cy)
        r = RECT{0, 0, kPrintDialogMinimumSize.cx, kPrintDialogMinimumSize.cy};
    r.right = r.left + std::min(r.right - r.left, workArea.right - workArea.left);
    r.bottom = r.top + std::min(r.bottom - r.top, workArea.bottom - workArea.top);
    int maximized = 1;
    reader.Int(u"bIsMaximized", maximized);
    placement.maximized = maximized;
    return placement;
}

void WritePrintWindowPlacement(CSettingsKey& key, const PrintWindowPlacement& placement)
{
    Writer writer(key);
    writer.Binary(u"DlgPosSize", placement.rect);
    writer.Int(u"bIsMaximized", placement.maximized);
}
