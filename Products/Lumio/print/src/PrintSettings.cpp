/*
 * Loads and stores the print dialog's settings records, its preset paths, custom paper sizes and
 * window placement through a settings key. Each record has one visiting function that lists its
 * value names; run with a Reader it fills the record, run with a Writer it stores it, so both
 * directions share names and order. A value that cannot be read leaves its field alone, so callers
 * must pass records that already hold their defaults. Range checks follow the reading, and writing
 * works on a copy whose device settings ask for one copy.
 */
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
constexpr std::size_t kTextLimit = 2048;       // texts this long or longer are not written
constexpr std::size_t kPrinterNameLimit = 260; // "LastPrinter" reads at most this many characters
constexpr short kMaxNetDpi = 600;
// The range Filter accepts when reading; anything outside it becomes kNoFilter.
constexpr int kNoFilter = -1, kLastFilter = 6;
// An output side must lie in 1 to kMaxOutputSide; any other value is replaced by the fallback and
// not by the nearest bound.
constexpr LONG kMaxOutputSide = 3000, kFallbackOutputSide = 1000;
// Fallbacks of a preset of contact sheets written to files (pixels there).
constexpr float kFileSheetMargin = 0.0f, kFileSheetSpacing = 30.0f, kFileSheetFrame = 1.0f;

// Reads each value into its field when the read succeeds; the field stays
// as it was otherwise.
class Reader
{
public:
    explicit Reader(const CSettingsKey& key) : key(key) {}

    // Decimals are stored as text. A text that does not begin with a number sets the field to 0,
    // since strtod returns 0 for it; only a failed read keeps the old value.
    void Decimal(LPCWSTR name, float& field)
    {
        std::u16string text;
        if (ReadText(name, kTextLimit, text))
            field = float(std::strtod(win32::Utf16ToUtf8(text).c_str(), nullptr));
    }
    // Keeps the low 16 bits, so the 0xFFFFFFFF that Writer stores for -1 comes back as -1.
    void Short(LPCWSTR name, short& field)
    {
        DWORD value = 0;
        if (ReadDword(name, value))
            field = short(value & 0xFFFF);
    }
    // Keeps the low eight bits: a stored 256 reads as 0.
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
        // Checked even if nothing was read, so a field that came in out of range is corrected too.
        // A stored 7 becomes -1.
        if (field < kNoFilter || field > kLastFilter)
            field = kNoFilter;
    }
    void Text(LPCWSTR name, CString& field, std::size_t limit = kTextLimit)
    {
        std::u16string text;
        if (ReadText(name, limit, text))
            field = CString(text.c_str(), int(text.size()));
    }
    // Same as Text when reading; the name exists because the visiting functions call it on both
    // classes, and only Writer treats empty texts differently.
    void TextIfSet(LPCWSTR name, CString& field) { Text(name, field); }
    template <class T> void Binary(LPCWSTR name, T& field)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        // Starts as a copy of the field, so a stored block shorter than the type replaces just its
        // first bytes and the rest keep their values. A failed read cannot leave the field half
        // changed.
        T read = field;
        DWORD type = 0, size = sizeof read;
        if (key.QueryValueEx(name, &type, &read, &size) == ERROR_SUCCESS && size > 0)
            field = read;
    }
    // A printer's settings: a block too short for its own header, or for
    // the length the header gives (dmSize and the driver's bytes), is
    // ignored, never read or written past its end.
    void DeviceSettings(LPCWSTR name, DevModeBlock& field)
    {
        std::vector<BYTE> bytes;
        Blob(name, bytes);
        // The bytes before dmFields include dmSize and dmDriverExtra, which the next check needs.
        if (bytes.size() < offsetof(DEVMODEW, dmFields))
            return;
        DEVMODEW header{};
        // Copied into a local header, so a short block is never accessed as a whole DEVMODEW.
        std::memcpy(&header, bytes.data(), offsetof(DEVMODEW, dmFields));
        // A header with dmSize 220 and dmDriverExtra 1000 needs at least 1220 bytes. Requiring
        // dmSize to reach dmFormName guarantees the fixed fields before it, among them the
        // dmCopies that AskOneCopy writes.
        if (bytes.size() < std::size_t(header.dmSize) + header.dmDriverExtra ||
            header.dmSize < offsetof(DEVMODEW, dmFormName))
            return;
        field.bytes = std::move(bytes);
    }
    void Blob(LPCWSTR name, std::vector<BYTE>& field)
    {
        // Asks for the size first and for the bytes second. If the second query fails, for example
        // because the value has grown in between, the field stays as it was; if it returns fewer
        // bytes, the vector is cut to that size. An empty value counts as nothing read.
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
    // Accepts only a REG_DWORD of exactly four bytes and touches `value` only on success, which
    // Unsigned relies on when it passes the field itself.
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
        // One character more than the limit, for the terminator: a limit of 260 gives 261
        // characters or 522 bytes.
        std::vector<WCHAR> buffer(limit + 1, 0);
        DWORD type = 0, size = DWORD((limit + 1) * sizeof(WCHAR));
        if (key.QueryValueEx(name, &type, buffer.data(), &size) != ERROR_SUCCESS || size == 0)
            return false;
        // The size is in bytes and may include the terminator. The text ends at the first null or
        // at the limit, so a value stored without a terminator is handled too.
        const std::size_t chars = std::min<std::size_t>(size / sizeof(WCHAR), limit);
        text.assign(buffer.data(), std::find(buffer.data(), buffer.data() + chars, u'\0'));
        return true;
    }

    // Held by reference, so the key must outlive the Reader.
    const CSettingsKey& key;
};

// The counterpart of Reader. The visiting functions are templates over both, so a method they call
// must exist in each class under the same name and with matching arguments.
class Writer
{
public:
    explicit Writer(CSettingsKey& key) : key(key) {}

    void Decimal(LPCWSTR name, float field)
    {
        char text[64];
        // Eight decimals. The largest float has 39 digits before the point, so sign, point,
        // decimals and terminator still fit into 64 bytes.
        std::snprintf(text, sizeof text, "%.8f", double(field));
        key.SetString(name, win32::Utf8ToUtf16(text).c_str());
    }
    void Short(LPCWSTR name, short field) { key.SetDWORD(name, DWORD(int(field))); }
    void Byte(LPCWSTR name, BYTE field) { key.SetDWORD(name, field); }
    void Int(LPCWSTR name, int field) { key.SetDWORD(name, DWORD(field)); }
    void Unsigned(LPCWSTR name, DWORD field) { key.SetDWORD(name, field); }
    void Filter(LPCWSTR name, int field) { key.SetDWORD(name, DWORD(field)); }
    // The unnamed last parameter only accepts the limit that the visiting functions pass for
    // reading. A text of 2048 characters or more is skipped, and the value already in the key
    // stays.
    void Text(LPCWSTR name, const CString& field, std::size_t = kTextLimit)
    {
        if (std::size_t(field.GetLength()) < kTextLimit)
            key.SetString(name, field.GetString());
    }
    // An empty text writes nothing and leaves any value already in the key.
    void TextIfSet(LPCWSTR name, const CString& field)
    {
        if (!field.IsEmpty())
            Text(name, field);
    }
    // Stores the raw bytes of the type, so its memory layout is the stored format; a changed field
    // order or size would make existing values read wrongly.
    template <class T> void Binary(LPCWSTR name, const T& field) { key.SetBinary(name, &field, sizeof field); }
    void DeviceSettings(LPCWSTR name, const DevModeBlock& field) { Blob(name, field.bytes); }
    // An empty block is not written, so device settings stored earlier remain.
    void Blob(LPCWSTR name, const std::vector<BYTE>& field)
    {
        if (!field.empty())
            key.SetBinary(name, field.data(), DWORD(field.size()));
    }

private:
    CSettingsKey& key;
};

// The values both records begin with, in their stored order; the grid's two
// counts have a name of their own in each.
template <class Record, class Field, class Visit>
void VisitShared(Record& r, Visit& v, LPCWSTR columnsName, Field columns, LPCWSTR rowsName, Field rows)
{
    // The names are the stored format: renaming one here would cut off the values already saved
    // under it.
    v.Decimal(u"MarginLeft", r.MarginLeft);
    v.Decimal(u"MarginRight", r.MarginRight);
    v.Decimal(u"MarginTop", r.MarginTop);
    v.Decimal(u"MarginBottom", r.MarginBottom);
    v.Short(u"netDPI", r.netDPI);
    v.Byte(u"nPosition", r.nPosition);
    v.Byte(u"nSize", r.nSize);
    v.Byte(u"fMaintainAspect", r.fMaintainAspect);
    v.Byte(u"fGamma", r.fGamma);
    v.Decimal(u"gamma", r.gamma);
    v.Decimal(u"xSize", r.xSize);
    v.Decimal(u"ySize", r.ySize);
    // The grid counts come as member pointers because the two records call these fields by
    // different names.
    v.Short(columnsName, r.*columns);
    v.Short(rowsName, r.*rows);
    v.Decimal(u"xThumbSpacing", r.xThumbSpacing);
    v.Decimal(u"yThumbSpacing", r.yThumbSpacing);
    v.Byte(u"fUseHeader", r.fUseHeader);
    v.Byte(u"fUseFooter", r.fUseFooter);
    v.Byte(u"fUseCaption", r.fUseCaption);
    v.Byte(u"fInches", r.fInches);
    v.Binary(u"fntCaption", r.fntCaption);
    v.Binary(u"fntHeader", r.fntHeader);
    v.Binary(u"fntFooter", r.fntFooter);
    v.Int(u"HeaderNumLines", r.HeaderNumLines);
    v.Int(u"FooterNumLines", r.FooterNumLines);
    v.Int(u"CaptionNumLines", r.CaptionNumLines);
    v.Int(u"bHeaderNumLines", r.bHeaderNumLines);
    v.Int(u"bFooterNumLines", r.bFooterNumLines);
    v.Int(u"bCaptionNumLines", r.bCaptionNumLines);
    v.Byte(u"hdrAlign", r.hdrAlign);
    v.Byte(u"ftrAlign", r.ftrAlign);
    v.Byte(u"capAlign", r.capAlign);
    // The limit takes effect in Reader only.
    v.Text(u"LastPrinter", r.LastPrinter, kPrinterNameLimit);
    v.DeviceSettings(u"LastDevMode", r.LastDevMode);
    v.Text(u"strHdrText", r.strHdrText);
    v.Text(u"strFtrText", r.strFtrText);
    v.Text(u"strCaptionText", r.strCaptionText);
    v.Binary(u"clrHeader", r.clrHeader);
    v.Binary(u"clrFooter", r.clrFooter);
    v.Binary(u"clrCaption", r.clrCaption);
}

// The values of the full-page record, in their stored order.
template <class Record, class Visit> void VisitFullPage(Record& r, Visit& v)
{
    // Record is const when writing, so the members are named through the plain type.
    VisitShared(r, v, u"nThumbsCols", &std::remove_const_t<Record>::nThumbsCols, u"nThumbRows",
                &std::remove_const_t<Record>::nThumbRows);
    v.Byte(u"fIsAutoRotate", r.fIsAutoRotate);
    v.Byte(u"fIsCropToFit", r.fIsCropToFit);
    v.Text(u"CustomFormats", r.CustomFormats);
    v.Filter(u"nFilter", r.nFilter);
    v.Int(u"iLastUsedFormat", r.iLastUsedFormat);
    v.Int(u"iLastUsedLayout", r.iLastUsedLayout);
    v.Int(u"bUseExifPrinting", r.bUseExifPrinting);
}

// The values of a contact-sheet preset, in their stored order.
template <class Record, class Visit> void VisitContactSheet(Record& r, Visit& v)
{
    VisitShared(r, v, u"iThumbColumns", &std::remove_const_t<Record>::iThumbColumns, u"iThumbRows",
                &std::remove_const_t<Record>::iThumbRows);
    v.Int(u"fUseFrame", r.fUseFrame);
    v.Int(u"fUseFrameSolidColor", r.fUseFrameSolidColor);
    v.Int(u"fUseBevelEdges", r.fUseBevelEdges);
    v.Int(u"fUseColorEdgeFrame", r.fUseColorEdgeFrame);
    v.Int(u"fUseColorMatte", r.fUseColorMatte);
    v.Int(u"fUseBkgndSolidColor", r.fUseBkgndSolidColor);
    v.Decimal(u"xFrameThickness", r.xFrameThickness);
    v.Decimal(u"yFrameThickness", r.yFrameThickness);
    v.Int(u"fUseDropShadow", r.fUseDropShadow);
    v.Int(u"iMaxColumns", r.iMaxColumns);
    v.Int(u"iMaxRows", r.iMaxRows);
    v.Binary(u"siThumbFrame", r.siThumbFrame);
    v.Binary(u"siThumbnail", r.siThumbnail);
    v.Binary(u"clrFrame", r.clrFrame);
    v.Binary(u"clrDropShadow", r.clrDropShadow);
    v.Binary(u"clrColorMatte", r.clrColorMatte);
    v.Binary(u"clrEdgeFade", r.clrEdgeFade);
    v.Binary(u"clrBKGND", r.clrBKGND);
    v.TextIfSet(u"strFrameImageFN", r.strFrameImageFN);
    v.TextIfSet(u"strBkgndImageFN", r.strBkgndImageFN);
    // Read as raw bytes without a check; ReadContactSheetSettings limits both sides afterwards.
    v.Binary(u"siOutputPage", r.siOutputPage);
    v.Unsigned(u"dwFormatID", r.dwFormatID);
    v.Int(u"fImageMap", r.fImageMap);
    v.Filter(u"nFilter", r.nFilter);
    v.TextIfSet(u"strLastOutputFilePath", r.strLastOutputFilePath);
    v.TextIfSet(u"strLastOutputImageMap", r.strLastOutputImageMap);
    v.Int(u"bUseExifPrinting", r.bUseExifPrinting);
    v.TextIfSet(u"strPresetName", r.strPresetName);
}

// The stored device settings always ask for one copy; a block too short
// to hold the count is left as it is.
void AskOneCopy(DevModeBlock& block)
{
    std::vector<uint8_t>& device = block.bytes;
    // The block is a plain byte vector, so the count is reached by its offset, and only if both of
    // its bytes lie within the block.
    if (device.size() >= offsetof(DEVMODEW, dmCopies) + sizeof(short))
    {
        const short one = 1;
        std::memcpy(device.data() + offsetof(DEVMODEW, dmCopies), &one, sizeof one);
    }
}

template <class Record> void CheckNetDpi(Record& record)
{
    // 0 replaces anything outside 0 to 600. Reader keeps 16 bits, so a stored 40000 arrives as
    // -25536 and is caught by the lower bound.
    if (record.netDPI < 0 || record.netDPI > kMaxNetDpi)
        record.netDPI = 0;
}

// 3000 stays, while 3001 and 0 both become 1000.
LONG CheckOutputSide(LONG side) { return side < 1 || side > kMaxOutputSide ? kFallbackOutputSide : side; }

} // namespace

// The values the record holds on entry serve as defaults for whatever the key lacks.
void ReadFullPageSettings(const CSettingsKey& key, FullPagePrintSettings& record)
{
    Reader reader(key);
    VisitFullPage(record, reader);
    CheckNetDpi(record);
}

void WriteFullPageSettings(CSettingsKey& key, const FullPagePrintSettings& record)
{
    // The change to one copy goes into this duplicate, so the caller's record keeps its own number
    // of copies.
    FullPagePrintSettings stored = record;
    AskOneCopy(stored.LastDevMode);
    Writer writer(key);
    // A scoped object that lives until the function returns, so it spans all the writes below.
    CSettingsKey::WriteGroup group(key);
    VisitFullPage(std::as_const(stored), writer);
}

// Saves this single value without touching the rest of the record in the key.
void WriteCustomFormats(CSettingsKey& key, const FullPagePrintSettings& record)
{
    Writer(key).Text(u"CustomFormats", record.CustomFormats);
}

void ReadContactSheetSettings(const CSettingsKey& key, ContactSheetSettings& record, bool writtenToFiles)
{
    // Set before reading, so that stored values still replace them. Without the flag the caller's
    // own values serve as fallbacks.
    if (writtenToFiles)
    {
        // Pixels of an output image: what a preset without these values means.
        record.MarginLeft = record.MarginRight = record.MarginTop = record.MarginBottom = kFileSheetMargin;
        record.xThumbSpacing = record.yThumbSpacing = kFileSheetSpacing;
        record.xFrameThickness = record.yFrameThickness = kFileSheetFrame;
    }
    Reader reader(key);
    VisitContactSheet(record, reader);
    CheckNetDpi(record);
    // Each side is checked by itself: 0 x 2000 becomes 1000 x 2000.
    record.siOutputPage.cx = CheckOutputSide(record.siOutputPage.cx);
    record.siOutputPage.cy = CheckOutputSide(record.siOutputPage.cy);
}

void WriteContactSheetSettings(CSettingsKey& key, const ContactSheetSettings& record)
{
    ContactSheetSettings stored = record;
    AskOneCopy(stored.LastDevMode);
    Writer writer(key);
    CSettingsKey::WriteGroup group(key);
    VisitContactSheet(std::as_const(stored), writer);
}

// Both results end in a backslash, so a preset name can be appended directly. Launch kinds other
// than kLaunchContactSheetFiles share the print branch.
std::u16string ContactSheetPresetKind(int launchKind)
{
    return launchKind == kLaunchContactSheetFiles ? u"Presets\\OutputContactSheet\\" : u"Presets\\PrintContactSheet\\";
}

std::u16string ContactSheetPresetToLoad(const std::u16string& settingsKey, int launchKind,
                                        const ContactSheetSettings& record)
{
    // A record without a preset name loads the default preset.
    const std::u16string name = record.strPresetName.IsEmpty() ? std::u16string(kDefaultPresetName)
                                                               : TextOf(record.strPresetName);
    return settingsKey + u"\\" + ContactSheetPresetKind(launchKind) + name;
}

// asDefault wins over the record's name. Without it, an unnamed record gives an empty path instead
// of overwriting the default preset, so the caller must check for that before saving.
std::u16string ContactSheetPresetToSave(const std::u16string& settingsKey, int launchKind,
                                        const ContactSheetSettings& record, bool asDefault)
{
    if (asDefault)
        return settingsKey + u"\\" + ContactSheetPresetKind(launchKind) + kDefaultPresetName;
    if (record.strPresetName.IsEmpty())
        return {};
    return settingsKey + u"\\" + ContactSheetPresetKind(launchKind) + TextOf(record.strPresetName);
}

// Reads sizes such as "4 6|5 7" into (4, 6) and (5, 7), keeping their order and any duplicates.
std::vector<std::pair<double, double>> ParseCustomFormats(const std::u16string& text)
{
    std::vector<std::pair<double, double>> sizes;
    std::size_t from = 0;
    while (from <= text.size())
    {
        // The last entry has no bar after it; min turns npos into the text's end, and `from` then
        // becomes size + 1, which ends the loop. An empty text or a trailing bar yields one empty
        // entry, which is skipped for lack of a blank.
        const std::size_t bar = std::min(text.find(u'|', from), text.size());
        const std::string pair = win32::Utf16ToUtf8(text.substr(from, bar - from));
        const std::size_t blank = pair.find(' ');
        if (blank != std::string::npos)
        {
            const double width = std::strtod(pair.substr(0, blank).c_str(), nullptr);
            const double height = std::strtod(pair.substr(blank + 1).c_str(), nullptr);
            // Also drops entries whose numbers cannot be read, since strtod gives 0 for them.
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
    // An unknown stored number falls back to the full-page format, as a missing one does.
    return format == kFormatFullPage || format == kFormatContactSheet || format == kFormatLayouts ? format
                                                                                                   : kFormatFullPage;
}

PrintWindowPlacement ReadPrintWindowPlacement(const CSettingsKey& key)
{
    RECT workArea{0, 0, 0, 0};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    PrintWindowPlacement placement;
    // The work area is the default when no placement is stored.
    placement.rect = workArea;
    Reader reader(key);
    reader.Binary(u"DlgPosSize", placement.rect);
    RECT& r = placement.rect;
    // The right edge of the desktop across all monitors: a left origin of -1920 and a total width
    // of 3840 give 1920.
    const LONG screenRight = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    // A window beyond that edge, with a negative corner or below the minimum size, is replaced by
    // one of minimum size at the origin.
    if (r.right > screenRight || r.left < 0 || r.top < 0 || r.right - r.left < kPrintDialogMinimumSize.cx ||
        r.bottom - r.top < kPrintDialogMinimumSize.cy)
        r = RECT{0, 0, kPrintDialogMinimumSize.cx, kPrintDialogMinimumSize.cy};
    // Only the size is limited; the top left corner stays. A window from 100 to 2100 on a work
    // area 1920 wide ends at 2020.
    r.right = r.left + std::min(r.right - r.left, workArea.right - workArea.left);
    r.bottom = r.top + std::min(r.bottom - r.top, workArea.bottom - workArea.top);
    // With nothing stored the dialog opens maximized.
    int maximized = 1;
    reader.Int(u"bIsMaximized", maximized);
    placement.maximized = maximized;
    return placement;
}

// Stores the placement as given; the checks on it happen when it is read back.
void WritePrintWindowPlacement(CSettingsKey& key, const PrintWindowPlacement& placement)
{
    Writer writer(key);
    writer.Binary(u"DlgPosSize", placement.rect);
    writer.Int(u"bIsMaximized", placement.maximized);
}
