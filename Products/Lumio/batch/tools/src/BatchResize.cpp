// The batch resize tool: its settings, the size each picture gets, the
// per-file work and the wizard's pages.
#include "Products/Lumio/batch/tools/BatchResize.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/Scale.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace batchtools;

namespace resizetool
{
// Text ids. kTextWouldShrink and kTextWouldGrow also serve as TargetSize's refusal codes, where 0
// means no refusal, so a text used that way must not have the id 0.
enum ResizeText : UINT
{
    kTextCaption = 4155,
    kTextSettingsTitle = 4166,
    kTextSettingsSubtitle = 4167,
    kTextProgressTitle = 4173,
    kTextProgressSubtitle = 4174,
    kTextFinishTitle = 4160,
    kTextFinishSubtitle = 4161,
    kTextNextLabel = 4169,
    kTextBadPercentage = 4171,
    kTextBadSize = 4172,
    kTextWouldShrink = 4153,
    kTextWouldGrow = 4154,
    kTextBesideSuffix = 4147, // the text after "_" of a picture beside its source
    kTextExists = 4176,       // the output exists and was not written over
    kTextCannotOpen = 4159,
    kTextNotResized = 4046,   // the write failed without a text of its own
    kTextSameSize = 4170,     // the picture has the size already
};
// The combo index is stored as the fit mode itself, so these texts must stay in the order of the
// kFit values. The percentage panel offers the first three, which is why its stored choice is held
// to 0..2 and the others to 0..3.
constexpr UINT kFitTexts[] = {4179, 4163, 4178, 4180};
constexpr UINT kConditionTexts[] = {4157, 4175, 4158};
// Inches, centimetres, millimetres: the index is the stored unit and also the row and column in
// UnitFactor.
constexpr UINT kUnitTexts[] = {4164, 4156, 4168};
// Same order and count as kResizeResolutions, because the selected index is used to look up the
// resolution there.
constexpr UINT kResolutionTexts[] = {4148, 4149, 4150, 4151, 4152};
constexpr UINT kSettingsTemplate = 4608, kPercentageTemplate = 4631, kPixelsTemplate = 4632,
               kPrintedTemplate = 4633, kProgressTemplate = 4610, kFinishTemplate = 4607, kOptionsTemplate = 4609;
// The message maps repeat several of these control ids as plain numbers, so a changed id has to be
// changed in both places.
constexpr int kPercentRadio = 4336, kPixelsRadio = 4335, kPrintedRadio = 4337, kPlaceholder = 4652,
              kOptionsButton = 4325;
constexpr int kPercentEdit = 4525, kApplyToCombo = 4515, kPercentSpin = 4555;
constexpr int kPixelsAspect = 4286, kPixelsFit = 4294, kCondition = 4296, kPixelsWidth = 4527, kPixelsHeight = 4526,
              kPixelsHeightSpin = 4471, kPixelsWidthSpin = 4472, kPixelsWidthLabel = 4570, kPixelsHeightLabel = 4571,
              kPixelsFitLabel = 4573;
constexpr int kPrintedAspect = 4287, kPrintedFit = 4295, kUnitCombo = 4293, kResolutionCombo = 4292,
              kPrintedWidth = 4523, kPrintedHeight = 4522, kPrintedHeightSpin = 4468, kPrintedWidthSpin = 4469,
              kPrintedWidthLabel = 4558, kPrintedHeightLabel = 4559, kPrintedFitLabel = 4561;
constexpr int kKeepCatalogBox = 4691, kKeepMetadataBox = 4692;
constexpr int kFileBar = 4330, kOverallBar = 4331, kPathText = 4301, kCounterText = 4345, kFinishEdit = 4310;
constexpr DWORD kResizeHelp = 3500, kOptionsHelp = 3550;
// The upper limits the panels' Store methods accept. The edits' text limits follow from their
// digits: 4 for 5000 and 5 for 20000.
constexpr int kMaxPercent = 5000, kMaxPixels = 20000;
constexpr double kMaxPrinted = 20000.0, kPrintedStep = 0.01;
// Turns a resolution per inch into the pixels per metre of a bitmap header: 300 * 39.3700787 is
// 11811.02, stored as 11811.
constexpr double kInchesPerMetre = 39.3700787;
constexpr int kResampleMode = 0;
// The EXIF resolution tags and their types.
constexpr uint16_t kTagXResolution = 282, kTagYResolution = 283, kTagResolutionUnit = 296;
constexpr uint16_t kTypeShort = 3, kTypeRational = 5, kUnitInch = 2;

// These names are the stored format: renaming one makes users lose that saved setting. Note the
// near twins: kAspectValue is the on/off flag for keeping the aspect ratio, kFitValue the fit mode
// used when it is on.
constexpr LPCWSTR kKindValue = u"BatchResizeOperation", kPercentValue = u"BatchResizePercent",
                  kApplyToValue = u"BatchResizePercentageApplyTo", kAspectValue = u"BatchResizebAspectRatio",
                  kFitValue = u"BatchResizeAspectRatio", kConditionValue = u"BatchResizeResize",
                  kWidthValue = u"BatchResizePixelWidth", kHeightValue = u"BatchResizePixelHeight",
                  kAspectPrintedValue = u"BatchResizebAspectRatioForActual",
                  kFitPrintedValue = u"BatchResizeAspectRatioForActual", kUnitValue = u"BatchResizeActualUnit",
                  kResolutionValue = u"BatchResizeActualResolution", kPrintedWidthValue = u"BatchResizeActualWidth",
                  kPrintedHeightValue = u"BatchResizeActualHeight";
const ToolOutputValues kOutputValues{u"BatchResizeFileOutput",       u"BatchResizeOverwrite",
                                     u"BatchResizeSaveLastModified", u"BatchResizeAutoClose",
                                     u"BatchResizeSaveDBInfo",       u"BatchResizeSaveMetadata",
                                     u"BatchResizeOutputFolder",     u"BatchResizeEncoderParams"};

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, int on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND dialog, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        ::EnableWindow(Item(dialog, id), on ? TRUE : FALSE);
}
// The old entries go first because a panel's Load can run more than once; without the reset, a
// change of unit would double the lists.
void FillCombo(HWND combo, std::initializer_list<UINT> texts, int selected)
{
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (UINT text : texts)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(text).c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}
int Selected(HWND dialog, int id, int fallback)
{
    // CB_GETCURSEL gives -1 when nothing is selected. The Store methods pass the current setting
    // as the fallback, so it then stays as it was.
    const LRESULT index = ::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return index < 0 ? fallback : static_cast<int>(index);
}
// A whole number of the edit (0 when empty or none).
int WholeNumber(HWND dialog, int id)
{
    BOOL ok = FALSE;
    const UINT value = ::GetDlgItemInt(dialog, id, &ok, FALSE);
    // The cap keeps a large unsigned number from turning negative in the cast. The 0 for an empty
    // field falls below the minimum of 1 that the Store methods demand.
    return ok ? static_cast<int>(std::min<UINT>(value, 0x7FFFFFFF)) : 0;
}
// The locale's decimal separator.
std::u16string DecimalSeparator()
{
    WCHAR text[8] = {};
    // The result is never empty, which the callers rely on when they read its first character.
    return ::GetLocaleInfoW(0, LOCALE_SDECIMAL, text, 8) > 0 && text[0] ? std::u16string(text) : std::u16string(u".");
}
// A decimal number of the edit in the locale's form (0 when none).
double DecimalNumber(HWND dialog, int id)
{
    WCHAR text[64] = {};
    ::GetDlgItemTextW(dialog, id, text, 64);
    // The text is narrowed to ASCII with '.' for the decimal point, the form strtod reads in the
    // "C" locale. Both the locale's separator and '.' count as the point. Other characters beyond
    // ASCII become '?', where strtod stops.
    std::string narrow;
    const std::u16string separator = DecimalSeparator();
    for (const WCHAR* p = text; *p; ++p)
        narrow += (*p == separator[0] || *p == u'.') ? '.' : static_cast<char>(*p < 128 ? *p : '?');
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    // An unmoved end pointer means no number was found. Text after a valid number is ignored, so
    // "12 cm" reads as 12.
    return end && end != narrow.c_str() ? value : 0.0;
}
void ShowDecimal(HWND dialog, int id, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    // No trailing zeros: 6 shows as 6, 152.40 as 152.4.
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.'))
    {
        // Once the point itself is removed the trimming is over, so zeros of the whole part stay:
        // 600.00 becomes 600, not 6.
        const bool dot = s.back() == '.';
        s.pop_back();
        if (dot)
            break;
    }
    std::u16string wide(s.begin(), s.end());
    const std::u16string separator = DecimalSeparator();
    // The separator is swapped in after the trimming, which looks for '.'. DecimalNumber accepts
    // the same separator, so a shown value can be read back.
    std::replace(wide.begin(), wide.end(), u'.', separator[0]);
    ::SetDlgItemTextW(dialog, id, wide.c_str());
}
double RoundToHundredths(double value) { return std::floor(value * 100.0 + 0.5) / 100.0; }
int RoundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }
// Reads a double stored as raw bytes by SaveSettings. A missing value, one of another size, or an
// infinity or NaN gives the fallback. The range is not checked here but in the printed panel's
// Store.
double StoredDouble(const CSettingsKey& key, LPCWSTR name, double fallback)
{
    double value = 0;
    DWORD size = sizeof value;
    if (key.QueryValue(name, &value, &size) == ERROR_SUCCESS && size == sizeof value && std::isfinite(value))
        return value;
    return fallback;
}
} // namespace resizetool

using namespace resizetool;

// ---- the operation -----------------------------------------------------------------------------

CBatchResize::CBatchResize(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                           LPCWSTR helpFile)
    : CBatchOperation(host, changed, added, removed, helpFile), m_output(this, kOutputValues)
{
    m_output.suffix = ToolText(kTextBesideSuffix);
    // The operation owns both bitmaps and frees them in its destructor. The sheet in Run merely
    // borrows them, so the operation must outlive it. Either may be null if loading fails.
    m_watermark = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4277));
    m_header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4276));
}

CBatchResize::~CBatchResize()
{
    if (m_watermark)
        ::DeleteObject(m_watermark);
    if (m_header)
        ::DeleteObject(m_header);
}

int CBatchResize::DefaultUnit()
{
    // LOCALE_IMEASURE is "0" for metric locales. Anything else, including a failed query, gives
    // inches.
    WCHAR text[8] = {};
    return ::GetLocaleInfoW(0, LOCALE_IMEASURE, text, 8) > 0 && std::u16string(text) == u"0" ? kUnitCentimetres
                                                                                             : kUnitInches;
}

double CBatchResize::UnitFactor(int from, int to)
{
    // Row is the unit converted from, column the unit converted to: [0][1] is 2.54, centimetres in
    // an inch. The inverse factors are rounded, so a round trip is not exact; OnUnit rounds its
    // results to hundredths for that reason. An unknown unit gives 1.0 and leaves the value
    // unchanged.
    static constexpr double kFactors[3][3] = {{1.0, 2.54, 25.4}, {0.3937008, 1.0, 10.0}, {0.03937008, 0.1, 1.0}};
    if (from < 0 || from > 2 || to < 0 || to > 2)
        return 1.0;
    return kFactors[from][to];
}

void CBatchResize::LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                                CDirRefTable* files)
{
    // The key name is kept because SaveSettings and the options dialog need it later.
    m_settingsKey = settingsKey;
    // Each run starts with saving switched on. The options dialog gets a pointer to this flag, and
    // Run reads it after the wizard closes.
    m_saveSettings = 1;
    SetFiles(files);
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    // Holds a stored choice within its range, since several of them are used as array indexes. The
    // cast makes huge values negative: 0xFFFFFFFF becomes -1 and is raised to the lowest choice.
    const auto get = [&](LPCWSTR name, int fallback, int low, int high) {
        return std::clamp(static_cast<int>(key.GetDWORD(name, static_cast<DWORD>(fallback))), low, high);
    };
    m_kind = get(kKindValue, kResizePixels, 0, 2);
    // Percentage, width and height are not clamped. An out-of-range number is shown in its field
    // (a negative one as 0) and refused when the user presses Next.
    m_percent = static_cast<int>(key.GetDWORD(kPercentValue, 50));
    m_percentApplyTo = get(kApplyToValue, kFitInside, 0, 2);
    m_keepAspect = get(kAspectValue, 1, 0, 1);
    m_fit = get(kFitValue, kFitInside, 0, 3);
    m_condition = get(kConditionValue, kAlways, 0, 2);
    m_width = static_cast<int>(key.GetDWORD(kWidthValue, 800));
    m_height = static_cast<int>(key.GetDWORD(kHeightValue, 600));
    m_keepAspectPrinted = get(kAspectPrintedValue, 1, 0, 1);
    m_fitPrinted = get(kFitPrintedValue, kFitInside, 0, 3);
    m_unit = static_cast<int>(key.GetDWORD(kUnitValue, kUnitUnset));
    // Not clamped like the other choices: an invalid unit is replaced by the locale's unit, not by
    // the nearest valid one.
    if (m_unit < kUnitInches || m_unit > kUnitMillimetres)
        m_unit = DefaultUnit();
    m_resolution = get(kResolutionValue, 3, 0, 4);
    m_printedWidth = StoredDouble(key, kPrintedWidthValue, 6.0);
    m_printedHeight = StoredDouble(key, kPrintedHeightValue, 4.0);
    m_output.Load(settingsKey, defaultOutputFolder);
}

void CBatchResize::SaveSettings()
{
    CSettingsKey key(HKEY_CURRENT_USER, m_settingsKey.c_str());
    key.SetDWORD(kKindValue, static_cast<DWORD>(m_kind));
    key.SetDWORD(kPercentValue, static_cast<DWORD>(m_percent));
    key.SetDWORD(kApplyToValue, static_cast<DWORD>(m_percentApplyTo));
    key.SetDWORD(kAspectValue, static_cast<DWORD>(m_keepAspect));
    key.SetDWORD(kFitValue, static_cast<DWORD>(m_fit));
    key.SetDWORD(kConditionValue, static_cast<DWORD>(m_condition));
    key.SetDWORD(kWidthValue, static_cast<DWORD>(m_width));
    key.SetDWORD(kHeightValue, static_cast<DWORD>(m_height));
    key.SetDWORD(kAspectPrintedValue, static_cast<DWORD>(m_keepAspectPrinted));
    key.SetDWORD(kFitPrintedValue, static_cast<DWORD>(m_fitPrinted));
    key.SetDWORD(kUnitValue, static_cast<DWORD>(m_unit));
    key.SetDWORD(kResolutionValue, static_cast<DWORD>(m_resolution));
    // The printed sizes can have decimals, so they are stored as the raw 8 bytes of the double;
    // StoredDouble rejects any other size.
    key.SetBinary(kPrintedWidthValue, &m_printedWidth, sizeof m_printedWidth);
    key.SetBinary(kPrintedHeightValue, &m_printedHeight, sizeof m_printedHeight);
    m_output.Save(m_settingsKey);
}

INT_PTR CBatchResize::Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                          CDirRefTable* files)
{
    // The settings must be loaded before the sheet opens, because the pages and panels read and
    // write the operation's fields directly instead of keeping copies.
    LoadSettings(settingsKey, defaultOutputFolder, files);
    static const DWORD kNoHelpMap[] = {0, 0};
    CPropertySheetWithHelp sheet(kTextCaption, nullptr, 0, m_watermark, m_header);
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    // The pages live on this stack frame and the sheet holds pointers to them, so they have to
    // stay alive until DoModal returns.
    CBatchResizeDialog settings(this);
    CBatchResizeProgressDialog progress(this);
    CBatchFinishPage finish(this, kFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kFinishEdit, kResizeHelp);
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&settings, &progress, &finish})
        sheet.AddPage(page);
    // Paired with RestoreFolder below; a new early return between the two would skip the
    // restoring.
    EnterFilesFolder();
    const INT_PTR result = sheet.DoModal();
    // Closing the wizard any other way than by Finish skips SaveSettings, even though the pages
    // have already changed the fields in memory.
    if (result == ID_WIZFINISH && m_saveSettings)
        SaveSettings();
    RestoreFolder();
    return result;
}

namespace
{
// The requested box fitted to the picture's aspect ratio by the fit mode.
void Fit(int width, int height, double boxWidth, double boxHeight, int fit, int* outWidth, int* outHeight)
{
    // The picture's height and the box's height must not be 0, as both are divisors; both callers
    // see to that. For a 4000 x 3000 picture and an 800 x 800 box, kFitWidth and kFitInside give
    // 800 x 600, while kFitHeight and the default give 1067 x 800. A side that would round to 0
    // becomes 1.
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    double w = boxWidth, h = boxHeight;
    switch (fit)
    {
    // The box's other side is ignored in these two modes, which is why the panels disable its
    // field.
    case kFitWidth: h = boxWidth / aspect; break;
    case kFitHeight: w = boxHeight * aspect; break;
    case kFitInside:
        // A box wider in proportion than the picture is limited by its height, otherwise by its
        // width. The result never exceeds the box by more than rounding.
        if (boxWidth / boxHeight > aspect)
            w = boxHeight * aspect;
        else
            h = boxWidth / aspect;
        break;
    default:
        // The same test with the branches swapped: the box is covered completely and one side may
        // stick out beyond it. Nothing is cropped here.
        if (boxWidth / boxHeight > aspect)
            h = boxWidth / aspect;
        else
            w = boxHeight * aspect;
        break;
    }
    *outWidth = std::max(1, RoundHalfUp(w));
    *outHeight = std::max(1, RoundHalfUp(h));
}
} // namespace

// Fit for SIZE values. If any side is zero or negative the box comes back unchanged, which also
// keeps Fit from dividing by zero.
SIZE CBatchResize::FitSize(SIZE picture, SIZE box, int fit)
{
    SIZE out{0, 0};
    if (picture.cx <= 0 || picture.cy <= 0 || box.cx <= 0 || box.cy <= 0)
        return box;
    int w = 0, h = 0;
    Fit(picture.cx, picture.cy, box.cx, box.cy, fit, &w, &h);
    out.cx = w;
    out.cy = h;
    return out;
}

// True means both output sizes are set and the resize may go ahead. False comes with a text id in
// refusal, or with 0 there when the picture's own size is unusable. After a refusal the output
// sizes may already hold the rejected values, so callers must look at the result first.
bool CBatchResize::TargetSize(int width, int height, int* outWidth, int* outHeight, UINT* refusal) const
{
    *refusal = 0;
    if (width <= 0 || height <= 0)
        return false;
    switch (m_kind)
    {
    // With kFitWidth or kFitHeight one side alone is scaled and the other stays, so the aspect
    // ratio changes. MulDiv rounds to the nearest whole number: 1001 at 50 percent is 501. The
    // enlarge/reduce condition does not apply to this kind.
    case kResizePercentage:
    {
        *outWidth = m_percentApplyTo == kFitHeight ? width : std::max(1, ::MulDiv(width, m_percent, 100));
        *outHeight = m_percentApplyTo == kFitWidth ? height : std::max(1, ::MulDiv(height, m_percent, 100));
        return true;
    }
    case kResizePixels:
    {
        // A side that is not positive is replaced by the picture's own, so Fit always gets a
        // usable box.
        const double boxWidth = m_width > 0 ? m_width : width, boxHeight = m_height > 0 ? m_height : height;
        if (m_keepAspect)
            Fit(width, height, boxWidth, boxHeight, m_fit, outWidth, outHeight);
        else
        {
            *outWidth = static_cast<int>(boxWidth);
            *outHeight = static_cast<int>(boxHeight);
        }
        // Both can be true when the aspect ratio is not kept: 1000 x 500 to 800 x 600 shrinks the
        // width and grows the height, so kOnlyEnlarge and kOnlyReduce both refuse it. An unchanged
        // size passes both tests and is caught in ProcessFile.
        const bool shrinks = *outWidth < width || *outHeight < height;
        const bool grows = *outWidth > width || *outHeight > height;
        if (m_condition == kOnlyEnlarge && shrinks)
            *refusal = kTextWouldShrink;
        else if (m_condition == kOnlyReduce && grows)
            *refusal = kTextWouldGrow;
        return *refusal == 0;
    }
    default:
    {
        const double perInch = kResizeResolutions[std::clamp(m_resolution, 0, 4)];
        // The printed size is in the user's unit while the resolution is per inch, so the size is
        // converted first: 15 cm are 5.9055 inches.
        const double factor = UnitFactor(m_unit, kUnitInches);
        // The box's whole pixels (15 cm at 300 are 1771), then fitted.
        const double boxWidth = std::max(1.0, std::floor(perInch * m_printedWidth * factor)),
                     boxHeight = std::max(1.0, std::floor(perInch * m_printedHeight * factor));
        if (m_keepAspectPrinted)
            Fit(width, height, boxWidth, boxHeight, m_fitPrinted, outWidth, outHeight);
        else
        {
            *outWidth = static_cast<int>(boxWidth);
            *outHeight = static_cast<int>(boxHeight);
        }
        return true;
    }
    }
}

// Supplies the parts particular to resizing as callbacks and texts, and leaves the handling of the
// file to m_output.ProcessFile. The callbacks capture locals of this call by reference, so step
// must not be kept beyond it.
int CBatchResize::ProcessFile(int index, CBatchProgressPage* page)
{
    const DirEntryRefCountPtr entry = GetFile(index);
    const std::u16string source = EntryPathOf(entry);
    ToolFileStep step;
    step.existsText = kTextExists;
    step.openFailureText = kTextCannotOpen;
    step.writeFailureText = kTextNotResized;
    step.picture = [&](Image&, int, const CDIBPtr& picture) -> CDIBPtr {
        int width = 0, height = 0;
        UINT refusal = 0;
        const BITMAPINFOHEADER* header = picture->GetInfoHeader();
        // A bitmap stored top-down has a negative biHeight, so the absolute value is the real
        // height.
        const int oldWidth = header->biWidth, oldHeight = std::abs(header->biHeight);
        if (!TargetSize(oldWidth, oldHeight, &width, &height, &refusal))
        {
            // A refusal of 0 means the picture's size was unusable, and there is no text to report
            // for it.
            if (refusal)
                AddError(refusal, source);
            m_output.NoteStepLine();
            return {};
        }
        // Nothing is resampled when the size would not change. This holds for printed sizes too,
        // where the resolution might still differ.
        if (width == oldWidth && height == oldHeight)
        {
            AddError(kTextSameSize, source);
            m_output.NoteStepLine();
            return {};
        }
        // A failed resample returns a null picture without adding an error or noting a line,
        // unlike the two cases above.
        CDIBPtr scaled = IP_ResampleDIB(picture, width, height, kResampleMode, /*progress=*/nullptr, /*data=*/nullptr);
        if (scaled.IsNull())
            return {};
        // The resolution goes with the picture (printed sizes), in pixels per metre.
        if (m_kind == kResizePrinted)
        {
            const LONG perMetre =
                static_cast<LONG>(std::lround(kResizeResolutions[std::clamp(m_resolution, 0, 4)] * kInchesPerMetre));
            // Set on the scaled picture before it is handed back, so the new header already
            // carries the resolution when the file is written.
            scaled->GetInfoHeader()->biXPelsPerMeter = perMetre;
            scaled->GetInfoHeader()->biYPelsPerMeter = perMetre;
        }
        return scaled;
    };
    // The bitmap header and the EXIF tags hold the resolution separately. The tags are read from
    // the written file, so they can be adjusted only after the write.
    step.afterWrite = [&](const std::u16string& written) {
        if (m_kind == kResizePrinted)
            WriteResolution(written);
    };
    return m_output.ProcessFile(index, page, step);
}

// Brings the EXIF resolution of a written file in line with the chosen one: takes the metadata
// out, sets three tags and writes it back. A file that cannot be read or has no EXIF data is left
// as it is; no metadata is created for it.
void CBatchResize::WriteResolution(const std::u16string& output)
{
    std::unique_ptr<Image> written = std::make_unique<Image>(output.c_str(), u"BatchResize");
    if (!written->ReadInfo())
        return;
    std::unique_ptr<ExifMetadata> exif = written->CopyExifMetadata(0);
    // The image is released before the rewrite, so this object no longer has the file in use when
    // it is replaced. The metadata is an object of its own and stays valid.
    written.reset();
    if (!exif)
        return;
    // Reuses a tag that is there, so it does not appear twice. A new item is passed to exif as a
    // raw pointer and is not deleted here.
    const auto findOrAdd = [&](uint16_t tag, uint16_t type) {
        ExifMetadataItem* item = exif->Find(tag);
        if (!item)
        {
            item = new ExifMetadataItem(tag, type);
            exif->Add(item);
        }
        return item;
    };
    const uint32_t perInch = static_cast<uint32_t>(kResizeResolutions[std::clamp(m_resolution, 0, 4)]);
    findOrAdd(kTagResolutionUnit, kTypeShort)->SetShort(kUnitInch);
    // A rational is a numerator and a denominator, so 300 per inch is written as 300/1.
    findOrAdd(kTagXResolution, kTypeRational)->SetRational(perInch, 1);
    findOrAdd(kTagYResolution, kTypeRational)->SetRational(perInch, 1);
    // TIFF directories, which EXIF uses, need their entries in ascending tag order. The unit (296)
    // is set before 282 and 283, so newly added items may be out of order until this call.
    exif->Sort();
    // This is a second write to the same file, so the user's choice about the last-modified time
    // has to be passed along again.
    RewriteWrittenFile(output, m_output.keepLastModified != 0,
                       [&] { return WriteMetadataToFile(output.c_str(), 0, exif.get(), nullptr, nullptr); });
}

// ---- the settings page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchResizeDialog, CPropertyPage)
ON_BN_CLICKED(4335, OnKind)
ON_BN_CLICKED(4336, OnKind)
ON_BN_CLICKED(4337, OnKind)
ON_BN_CLICKED(4325, OnOptions)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchResizeDialog::CBatchResizeDialog(CBatchResize* operation)
    : CPropertyPage(kSettingsTemplate, kTextCaption, kTextSettingsTitle, kTextSettingsSubtitle), m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

CBatchResizeDialog::~CBatchResizeDialog() = default;

BOOL CBatchResizeDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Back is destroyed, not just disabled, because this wizard does not go back from any page.
    HWND sheet = GetSheetWindow();
    ::DestroyWindow(Item(sheet, ID_WIZBACK));
    FitButtonToText(Item(sheet, ID_WIZNEXT), ToolText(kTextNextLabel));
    // The panels in the placeholder's place, after the pixels button.
    HWND placeholder = Item(m_hWnd, kPlaceholder);
    // The placeholder's rectangle is read in screen coordinates and mapped to this page's, since
    // the panels are placed as its children. It has to be read before the placeholder is
    // destroyed.
    RECT area{};
    ::GetWindowRect(placeholder, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::DestroyWindow(placeholder);
    m_percentage = std::make_unique<CBatchResizePercentageDialog>(m_operation, this);
    m_pixels = std::make_unique<CBatchResizePixelsDialog>(m_operation, this);
    m_printed = std::make_unique<CBatchResizeActualDialog>(m_operation, this);
    const struct
    {
        CBatchResizePanel* panel;
        UINT templateId;
    } panels[] = {{m_percentage.get(), kPercentageTemplate}, {m_pixels.get(), kPixelsTemplate},
                  {m_printed.get(), kPrintedTemplate}};
    for (const auto& p : panels)
    {
        // Create comes first because Load fills the panel's controls. Placing the panel behind the
        // pixels button in the window order also sets its place in the tab order. It stays hidden
        // until ShowKind picks one.
        p.panel->Create(p.templateId, this);
        ::SetWindowPos(p.panel->GetSafeHwnd(), Item(m_hWnd, kPixelsRadio), area.left, area.top,
                       area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE | SWP_HIDEWINDOW);
        p.panel->Load();
    }
    // In the order of the m_kind values, which is not the order of the control ids. LoadSettings
    // holds m_kind to 0..2, so the index is valid.
    const int radios[] = {kPercentRadio, kPixelsRadio, kPrintedRadio};
    for (int id : radios)
        Check(m_hWnd, id, id == radios[m_operation->m_kind]);
    ShowKind();
    return TRUE;
}

BOOL CBatchResizeDialog::OnSetActive()
{
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

void CBatchResizeDialog::ShowKind()
{
    // The order must match the m_kind values, as for the radio buttons. The unchosen panels are
    // disabled as well as hidden, so their controls cannot take keyboard input.
    CBatchResizePanel* panels[] = {m_percentage.get(), m_pixels.get(), m_printed.get()};
    for (int kind = 0; kind < 3; ++kind)
    {
        HWND panel = panels[kind]->GetSafeHwnd();
        ::ShowWindow(panel, kind == m_operation->m_kind ? SW_SHOW : SW_HIDE);
        ::EnableWindow(panel, kind == m_operation->m_kind ? TRUE : FALSE);
    }
}

void CBatchResizeDialog::OnKind()
{
    // Pixels is the result when neither of the other two buttons is checked.
    m_operation->m_kind = Checked(m_hWnd, kPercentRadio)  ? kResizePercentage
                          : Checked(m_hWnd, kPrintedRadio) ? kResizePrinted
                                                           : kResizePixels;
    ShowKind();
}

// Reads the page into the operation before the progress page runs. Returning -1 keeps the wizard
// on this page and 0 lets it move on.
LRESULT CBatchResizeDialog::OnWizardNext()
{
    OnKind();
    // Every panel is checked, whichever kind is chosen.
    if (!m_percentage->Store())
    {
        ::MessageBoxW(m_hWnd, ToolText(kTextBadPercentage).c_str(), ToolText(kTextCaption).c_str(), MB_OK);
        return -1;
    }
    // If the pixels panel fails, the printed one is not stored in this attempt; the next press of
    // Next tries again. The message may concern a panel that is hidden at the moment.
    if (!m_pixels->Store() || !m_printed->Store())
    {
        ::MessageBoxW(m_hWnd, ToolText(kTextBadSize).c_str(), ToolText(kTextCaption).c_str(), MB_OK);
        return -1;
    }
    return 0;
}

void CBatchResizeDialog::OnOptions()
{
    const ToolOptionsControls controls{kOptionsTemplate, kKeepCatalogBox, kKeepMetadataBox, kOptionsHelp};
    // The dialog gets pointers to the operation's own output settings and save flag, so there is
    // nothing to copy back here. They stay valid because the dialog is modal.
    CBatchToolOptionsDialog dialog(controls, m_operation, &m_operation->m_output, m_operation->m_settingsKey,
                                   &m_operation->m_saveSettings, this);
    dialog.DoModal();
}

void CBatchResizeDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kResizeHelp); }

// ---- the panels --------------------------------------------------------------------------------

CBatchResizePercentageDialog::CBatchResizePercentageDialog(CBatchResize* operation, CWnd* parent)
    : CBatchResizePanel(kPercentageTemplate, operation, parent)
{
}

BOOL CBatchResizePercentageDialog::OnInitDialog()
{
    // Four digits are enough for 5000 but also let 9999 be typed, so Store still checks the range.
    CDialog::OnInitDialog();
    ::SendMessageW(Item(m_hWnd, kPercentEdit), EM_LIMITTEXT, 4, 0);
    ::SendMessageW(Item(m_hWnd, kPercentSpin), UDM_SETRANGE32, 1, kMaxPercent);
    return TRUE;
}

void CBatchResizePercentageDialog::Load()
{
    FillCombo(Item(m_hWnd, kApplyToCombo), {kFitTexts[0], kFitTexts[1], kFitTexts[2]}, m_operation->m_percentApplyTo);
    ::SetDlgItemInt(m_hWnd, kPercentEdit, static_cast<UINT>(std::max(m_operation->m_percent, 0)), FALSE);
}

// The fields are overwritten before the check, so after a false result the operation can hold an
// invalid percentage. OnWizardNext keeps the user on the page until it is valid.
bool CBatchResizePercentageDialog::Store()
{
    m_operation->m_percentApplyTo = Selected(m_hWnd, kApplyToCombo, m_operation->m_percentApplyTo);
    m_operation->m_percent = WholeNumber(m_hWnd, kPercentEdit);
    return m_operation->m_percent >= 1 && m_operation->m_percent <= kMaxPercent;
}

BEGIN_MESSAGE_MAP(CBatchResizePixelsDialog, CDialog)
ON_BN_CLICKED(4286, OnChanged)
ON_CONTROL(CBN_SELCHANGE, 4294, OnChanged)
END_MESSAGE_MAP()

CBatchResizePixelsDialog::CBatchResizePixelsDialog(CBatchResize* operation, CWnd* parent)
    : CBatchResizePanel(kPixelsTemplate, operation, parent)
{
}

BOOL CBatchResizePixelsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Five digits allow up to 99999, so the limit of 20000 is enforced in Store.
    for (int edit : {kPixelsWidth, kPixelsHeight})
        ::SendMessageW(Item(m_hWnd, edit), EM_LIMITTEXT, 5, 0);
    for (int spin : {kPixelsWidthSpin, kPixelsHeightSpin})
        ::SendMessageW(Item(m_hWnd, spin), UDM_SETRANGE32, 1, kMaxPixels);
    return TRUE;
}

void CBatchResizePixelsDialog::Load()
{
    CBatchResize& o = *m_operation;
    Check(m_hWnd, kPixelsAspect, o.m_keepAspect == 1);
    FillCombo(Item(m_hWnd, kCondition), {kConditionTexts[0], kConditionTexts[1], kConditionTexts[2]}, o.m_condition);
    FillCombo(Item(m_hWnd, kPixelsFit), {kFitTexts[0], kFitTexts[1], kFitTexts[2], kFitTexts[3]}, o.m_fit);
    ::SetDlgItemInt(m_hWnd, kPixelsWidth, static_cast<UINT>(std::max(o.m_width, 0)), FALSE);
    ::SetDlgItemInt(m_hWnd, kPixelsHeight, static_cast<UINT>(std::max(o.m_height, 0)), FALSE);
    // Has to come last, because it reads the state of the check box and the fit list just filled.
    UpdateEnabled();
}

// Both sides must be in range, even the one disabled by the fit mode. The values are stored
// whether or not they pass.
bool CBatchResizePixelsDialog::Store()
{
    CBatchResize& o = *m_operation;
    o.m_keepAspect = Checked(m_hWnd, kPixelsAspect) ? 1 : 0;
    o.m_condition = Selected(m_hWnd, kCondition, o.m_condition);
    o.m_fit = Selected(m_hWnd, kPixelsFit, o.m_fit);
    o.m_width = WholeNumber(m_hWnd, kPixelsWidth);
    o.m_height = WholeNumber(m_hWnd, kPixelsHeight);
    return o.m_width >= 1 && o.m_width <= kMaxPixels && o.m_height >= 1 && o.m_height <= kMaxPixels;
}

void CBatchResizePixelsDialog::UpdateEnabled()
{
    const bool aspect = Checked(m_hWnd, kPixelsAspect);
    const int fit = Selected(m_hWnd, kPixelsFit, kFitInside);
    Enable(m_hWnd, {kPixelsFit, kPixelsFitLabel}, aspect);
    // With the aspect ratio kept and kFitWidth chosen, Fit works out the height from the width, so
    // the height field has no effect. The next line does the same for the width.
    Enable(m_hWnd, {kPixelsHeight, kPixelsHeightSpin, kPixelsHeightLabel}, !(aspect && fit == kFitWidth));
    Enable(m_hWnd, {kPixelsWidth, kPixelsWidthSpin, kPixelsWidthLabel}, !(aspect && fit == kFitHeight));
}

// The result of Store is ignored on purpose of flow: a half-typed number should not raise a
// message while the user is still choosing. The range is enforced on Next.
void CBatchResizePixelsDialog::OnChanged()
{
    Store();
    UpdateEnabled();
}

BEGIN_MESSAGE_MAP(CBatchResizeActualDialog, CDialog)
ON_BN_CLICKED(4287, OnChanged)
ON_CONTROL(CBN_SELCHANGE, 4295, OnChanged)
ON_CONTROL(CBN_SELCHANGE, 4293, OnUnit)
ON_NOTIFY(UDN_DELTAPOS, 4468, OnSpin)
ON_NOTIFY(UDN_DELTAPOS, 4469, OnSpin)
END_MESSAGE_MAP()

CBatchResizeActualDialog::CBatchResizeActualDialog(CBatchResize* operation, CWnd* parent)
    : CBatchResizePanel(kPrintedTemplate, operation, parent), m_shownUnit(operation->m_unit)
{
}

BOOL CBatchResizeActualDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int spin : {kPrintedWidthSpin, kPrintedHeightSpin})
        ::SendMessageW(Item(m_hWnd, spin), UDM_SETRANGE32, 1, kMaxPixels);
    return TRUE;
}

void CBatchResizeActualDialog::Load()
{
    CBatchResize& o = *m_operation;
    Check(m_hWnd, kPrintedAspect, o.m_keepAspectPrinted == 1);
    FillCombo(Item(m_hWnd, kUnitCombo), {kUnitTexts[0], kUnitTexts[1], kUnitTexts[2]}, o.m_unit);
    FillCombo(Item(m_hWnd, kResolutionCombo),
              {kResolutionTexts[0], kResolutionTexts[1], kResolutionTexts[2], kResolutionTexts[3], kResolutionTexts[4]},
              o.m_resolution);
    FillCombo(Item(m_hWnd, kPrintedFit), {kFitTexts[0], kFitTexts[1], kFitTexts[2], kFitTexts[3]}, o.m_fitPrinted);
    ShowDecimal(m_hWnd, kPrintedWidth, o.m_printedWidth);
    ShowDecimal(m_hWnd, kPrintedHeight, o.m_printedHeight);
    // Remembers the unit the two fields are shown in, which OnUnit needs as the one to convert
    // from.
    m_shownUnit = o.m_unit;
    UpdateEnabled();
}

// The sizes are read as numbers in the selected unit, and the limits of 1 and 20000 apply in that
// unit: 0.5 inches is refused, 12.7 millimetres is accepted.
bool CBatchResizeActualDialog::Store()
{
    CBatchResize& o = *m_operation;
    o.m_keepAspectPrinted = Checked(m_hWnd, kPrintedAspect) ? 1 : 0;
    o.m_unit = Selected(m_hWnd, kUnitCombo, o.m_unit);
    o.m_resolution = Selected(m_hWnd, kResolutionCombo, o.m_resolution);
    o.m_fitPrinted = Selected(m_hWnd, kPrintedFit, o.m_fitPrinted);
    o.m_printedWidth = DecimalNumber(m_hWnd, kPrintedWidth);
    o.m_printedHeight = DecimalNumber(m_hWnd, kPrintedHeight);
    return o.m_printedWidth >= 1 && o.m_printedWidth <= kMaxPrinted && o.m_printedHeight >= 1 &&
           o.m_printedHeight <= kMaxPrinted;
}

void CBatchResizeActualDialog::UpdateEnabled()
{
    const bool aspect = Checked(m_hWnd, kPrintedAspect);
    const int fit = Selected(m_hWnd, kPrintedFit, kFitInside);
    Enable(m_hWnd, {kPrintedFit, kPrintedFitLabel}, aspect);
    // The same rule as in the pixels panel: the side that Fit derives from the other cannot be
    // edited.
    Enable(m_hWnd, {kPrintedHeight, kPrintedHeightSpin, kPrintedHeightLabel}, !(aspect && fit == kFitWidth));
    Enable(m_hWnd, {kPrintedWidth, kPrintedWidthSpin, kPrintedWidthLabel}, !(aspect && fit == kFitHeight));
}

void CBatchResizeActualDialog::OnChanged()
{
    Store();
    UpdateEnabled();
}

void CBatchResizeActualDialog::OnUnit()
{
    Store();
    CBatchResize& o = *m_operation;
    // Choosing the same unit again must not convert the numbers.
    if (o.m_unit != m_shownUnit)
    {
        const double factor = CBatchResize::UnitFactor(m_shownUnit, o.m_unit);
        o.m_printedWidth = RoundToHundredths(o.m_printedWidth * factor);
        o.m_printedHeight = RoundToHundredths(o.m_printedHeight * factor);
        m_shownUnit = o.m_unit;
        // Shows the converted sizes. Setting a combo selection by message sends no CBN_SELCHANGE,
        // so this does not lead back into OnUnit.
        Load();
    }
}

// Up-down controls count in whole numbers, so the panel does the stepping itself, by 0.01 at a
// time: 6 goes to 6.01 or 5.99. Just the sign of iDelta counts, not its size. An empty field reads
// as 0 and steps up to 0.01.
void CBatchResizeActualDialog::OnSpin(NMHDR* header, LRESULT* result)
{
    auto* change = reinterpret_cast<NMUPDOWN*>(header);
    const int edit = header->idFrom == static_cast<UINT_PTR>(kPrintedWidthSpin) ? kPrintedWidth : kPrintedHeight;
    const double value = DecimalNumber(m_hWnd, edit);
    // A size of 0 is not stepped down.
    if (!(change->iDelta < 0 && value <= 0.0))
        ShowDecimal(m_hWnd, edit, std::max(0.0, RoundToHundredths(value + (change->iDelta > 0 ? kPrintedStep : -kPrintedStep))));
    if (result)
        *result = 1; // the panel sets the field itself
}

// ---- the progress page -------------------------------------------------------------------------

CBatchResizeProgressDialog::CBatchResizeProgressDialog(CBatchResize* operation)
    : CBatchProgressPage(operation, kProgressTemplate, kTextProgressTitle, kTextProgressSubtitle, kFileBar,
                         kOverallBar, kPathText, kCounterText, kResizeHelp),
      m_resize(operation)
{
}

BOOL CBatchResizeProgressDialog::OnSetActive()
{
    // The text for Next goes on the Finish button here, and is set again whenever the page becomes
    // active.
    FitButtonToText(Item(GetSheetWindow(), ID_WIZFINISH), ToolText(kTextNextLabel));
    return CBatchProgressPage::OnSetActive();
}

// Adds finished text straight to the operation's error list, unlike the operation's AddError calls
// above, which take a text id and a path.
void CBatchResizeProgressDialog::AddError(const std::u16string& text) { m_resize->GetErrorList().push_back(text); }

// The bar for the current file has just the steps 0 and 1, as the resampling is called without a
// progress callback and reports nothing in between.
bool CBatchResizeProgressDialog::BeforeRun()
{
    ::SendMessageW(m_fileBar.GetSafeHwnd(), PBM_SETRANGE32, 0, 1);
    return true;
}
