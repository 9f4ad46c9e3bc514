/*
 * Runs the display options page: gamma, date and time formats with a live sample, raw previews,
 * EXIF rotation, the update check and a few switches. LoadOptions gathers the values from several
 * option groups, the global options and the registry, and keeps m_loaded copies; SaveOptions reads
 * the controls and writes back to the same places, mostly where a value changed. The gamma spin
 * control and edit box update each other, with m_suppressEditParse stopping the echo. Edits of a
 * format first pass a letter filter and are then taken into m_dateFormat or m_timeFormat, from
 * which the sample is rebuilt.
 */
#include "Products/Lumio/app/OptionsNewDisplayDlg.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/Options.h"
#include "OptionsPageSupport.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <dlfcn.h>

using optionspage::CheckState;

namespace
{
const WCHAR kDoAutoUpdate[] = u"DoAutoUpdate";
const WCHAR kAgreementAccepted[] = u"AgreementAccepted";
const WCHAR kExifRotateValue[] = u"ExifRotate";
// The export a decoder plug-in offers to read its settings again.
const char kReloadOptionsExport[] = "ReloadOptions";
// Buffers of the sample's formatting.
constexpr int kPictureBuffer = 261;
constexpr int kLocalBuffer = 256;
// Both ends belong to the valid range. ValidateOptions refuses values outside it, while loading
// and saving clamp to it.
constexpr double kGammaLow = 0.1, kGammaHigh = 3.0;
// The letters each picture may hold.
const WCHAR kDateLetters[] = u"yMdg";
// Only letters and digits are held against these lists, so colons, spaces and other punctuation
// pass the filter without being listed.
const WCHAR kTimeLetters[] = u"hHmst";

// The pictures with tt print an am/pm mark, so this list is offered only when LocaleHasAmPm finds
// one.
const std::vector<std::u16string> kTimePicturesAmPm = {u"HH:mm:ss", u"h:mm:ss tt", u"HH:mm", u"h:mm tt", u"mm:ss"};
const std::vector<std::u16string> kTimePictures = {u"HH:mm:ss", u"HH:mm", u"mm:ss"};

int GammaPosition(double gamma)
{
    // Clamps before scaling: a gamma of 5 becomes 3.0 and so gives 3 * kGammaScale. The conversion
    // to int drops any fraction.
    return int(std::clamp(gamma, kGammaLow, kGammaHigh) * COptionsNewDisplayDlg::kGammaScale);
}
} // namespace

const std::vector<std::u16string>& COptionsNewDisplayDlg::DatePictures()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::u16string> pictures = {
        u"yyyy/MM/dd", u"M/d/yyyy",  u"MM/dd/yyyy", u"d-MMM-yyyy", u"MMMM d, yyyy", u"yy/MM/dd", u"MM/dd/yy",
        u"d/M/yyyy",   u"d/M/yy",    u"dd/MM/yyyy", u"dd/MM/yy",   u"MMMM d, yy",   u"yyyy/MM",  u"M/yyyy",
        u"M/yy",       u"MM/yyyy",   u"MMM-yyyy",   u"MMM-yy",     u"MMMM-yyyy",    u"MMMM-yy",  u"MMMM yyyy",
        u"M/d",        u"M/d/yy",    u"MM/yy",      u"yy/MM",      u"d-MMM",        u"d-MMM-yy", u""};
    return pictures;
}

BEGIN_MESSAGE_MAP(COptionsNewDisplayDlg, COptionsDlgTemplate)
ON_NOTIFY(UDN_DELTAPOS, COptionsNewDisplayDlg::kGammaSpin, OnGammaSpin)
ON_CONTROL(EN_CHANGE, COptionsNewDisplayDlg::kGammaEdit, OnGammaEdit)
ON_BN_CLICKED(COptionsNewDisplayDlg::kUseGamma, OnUseGamma)
ON_BN_CLICKED(COptionsNewDisplayDlg::kSystemFormats, OnSystemFormats)
ON_BN_CLICKED(COptionsNewDisplayDlg::kCustomFormats, OnCustomFormats)
ON_CONTROL(CBN_EDITCHANGE, COptionsNewDisplayDlg::kDateFormat, OnDateEditChange)
ON_CONTROL(CBN_EDITCHANGE, COptionsNewDisplayDlg::kTimeFormat, OnTimeEditChange)
ON_CONTROL(CBN_SELCHANGE, COptionsNewDisplayDlg::kDateFormat, OnDateSelChange)
ON_CONTROL(CBN_SELCHANGE, COptionsNewDisplayDlg::kTimeFormat, OnTimeSelChange)
ON_CONTROL(CBN_EDITUPDATE, COptionsNewDisplayDlg::kDateFormat, OnDateEditUpdate)
ON_CONTROL(CBN_EDITUPDATE, COptionsNewDisplayDlg::kTimeFormat, OnTimeEditUpdate)
ON_BN_CLICKED(COptionsNewDisplayDlg::kAutoUpdate, OnAutoUpdate)
END_MESSAGE_MAP()

COptionsNewDisplayDlg::COptionsNewDisplayDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_decimal(GetUserDecimalSeparator())
{
}

COptionsNewDisplayDlg::~COptionsNewDisplayDlg() = default;

CGlobalOptions& COptionsNewDisplayDlg::Globals()
{
    return optionspage::AppGlobals(m_options, m_ownGlobals);
}

bool COptionsNewDisplayDlg::LocaleHasAmPm()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    WCHAR mark[kLocalBuffer] = {};
    // A locale without the mark can still succeed with an empty string, since the returned length
    // counts the terminator; that is why the first character is tested as well.
    return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, u"tt", mark, kLocalBuffer) > 0 && mark[0] != 0;
}

BOOL COptionsNewDisplayDlg::OnInitDialog()
{
    // The names have to be in the combo before LoadOptions runs, because it selects one by index
    // and an empty list has nothing to select.
    optionspage::FillComboFromText(this, kStatusbarDate, kStatusbarDateNames);
    COptionsDlgTemplate::OnInitDialog();
    SendDlgItemMessage(kDateFormat, CB_LIMITTEXT, kFormatLimit);
    SendDlgItemMessage(kTimeFormat, CB_LIMITTEXT, kFormatLimit);
    // Without a parent the two lists stay empty; the searches below then find nothing, and the
    // texts are set all the same.
    if (GetParent())
    {
        for (const std::u16string& picture : DatePictures())
            SendDlgItemMessage(kDateFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(picture.c_str()));
        for (const std::u16string& picture : LocaleHasAmPm() ? kTimePicturesAmPm : kTimePictures)
            SendDlgItemMessage(kTimeFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(picture.c_str()));
    }
    // The loaded pictures selected where the lists hold them, in any case.
    SendDlgItemMessage(kDateFormat, CB_SETCURSEL,
                       WPARAM(SendDlgItemMessage(kDateFormat, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                 reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(m_loadedDateFormat)))));
    // The search ignores case, so a stored hh:mm selects HH:mm. No match gives -1, and selecting
    // -1 clears the edit field. In both cases the stored text has to be put back afterwards.
    SendDlgItemMessage(kTimeFormat, CB_SETCURSEL,
                       WPARAM(SendDlgItemMessage(kTimeFormat, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                 reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(m_loadedTimeFormat)))));
    // The combos' texts are the loaded ones, also where no entry matched.
    SetDlgItemText(kDateFormat, m_dateFormat);
    SetDlgItemText(kTimeFormat, m_timeFormat);
    // Taken once, so the sample shows the same moment while the user tries different formats.
    GetLocalTime(&m_sampleTime);
    UpdateSampleText();
    if (!IsFeatureAvailable(kRawPreviewFeature))
        for (int id : {kRawLabel, kRawEmbedded, kRawDeveloped})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    ShowSample();
    return TRUE;
}

// ---- gamma ------------------------------------------------------------------------------------------

std::u16string COptionsNewDisplayDlg::GammaTextWithPoint()
{
    CString text;
    GetDlgItemText(kGammaEdit, text);
    const std::u16string typed(static_cast<const WCHAR*>(text));
    // An empty separator would match at every position and advance by nothing, so the loop below
    // would never end.
    if (m_decimal.empty())
        return typed;
    // Every locale decimal separator becomes a point.
    std::u16string value;
    value.reserve(typed.size());
    for (size_t at = 0; at < typed.size();)
    {
        // Compares the whole separator, which may be longer than one character. With a comma as
        // separator, 2,2 becomes 2.2; a typed point is copied as it is.
        if (typed.compare(at, m_decimal.size(), m_decimal) == 0)
        {
            value.push_back(u'.');
            at += m_decimal.size();
        }
        else
            value.push_back(typed[at++]);
    }
    return value;
}

double COptionsNewDisplayDlg::ReadGammaEdit()
{
    // Reads as far as the text forms a number: an empty box gives 0 and 1.2.3 gives 1.2.
    // ValidateOptions and SaveOptions deal with values out of range.
    return wcstod(GammaTextWithPoint().c_str(), nullptr);
}

void COptionsNewDisplayDlg::SetGammaPosition(int position)
{
    // Whole part, the separator, two digits of hundredths.
    const CString text = win32::Format(u"%0d%s%02d", position / kGammaScale, m_decimal.c_str(), position % kGammaScale);
    // Setting the text raises EN_CHANGE before the call returns, and OnGammaEdit would parse it
    // and move the spin control again. The zero padding matters for small remainders: with a scale
    // of 100, position 205 must read 2.05, not 2.5.
    m_suppressEditParse = 1;
    SetDlgItemText(kGammaEdit, text);
    m_suppressEditParse = 0;
}

void COptionsNewDisplayDlg::EnableGamma(BOOL on)
{
    for (int id : {kGammaEdit, kGammaSpin})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

void COptionsNewDisplayDlg::OnGammaSpin(NMHDR* header, LRESULT* result)
{
    // The position before the step, as the notification reports it.
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    SetGammaPosition(change->iPos);
    // Selects the whole number so that typing replaces it.
    SendDlgItemMessage(kGammaEdit, EM_SETSEL, 0, -1);
    *result = 0;
}

void COptionsNewDisplayDlg::OnGammaEdit()
{
    // Moves the spin control to the typed number, so that the next arrow click starts from there.
    // The text in the edit box is left as typed.
    if (!m_suppressEditParse)
        SendDlgItemMessage(kGammaSpin, UDM_SETPOS32, 0, LPARAM(int(ReadGammaEdit() * kGammaScale)));
    // One suppressed change uses up the flag, and the next edit is parsed again.
    m_suppressEditParse = 0;
}

void COptionsNewDisplayDlg::OnUseGamma()
{
    EnableGamma(Checked(kUseGamma));
}

BOOL COptionsNewDisplayDlg::ValidateOptions()
{
    CWnd* edit = GetDlgItem(kGammaEdit);
    // Without the edit box there is nothing to check.
    if (!edit)
        return TRUE;
    const std::u16string value = GammaTextWithPoint();
    // Signs, exponents and spaces are refused here, although wcstod would take them. An empty text
    // passes this test but reads as 0 and fails the range test below.
    bool valid = std::all_of(value.begin(), value.end(), [](WCHAR c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
    if (valid)
    {
        const double gamma = ReadGammaEdit();
        // So 0.1 and 3 are accepted, 3.5 is not. The check does not ask whether gamma correction
        // is switched on.
        valid = gamma <= kGammaHigh && gamma >= kGammaLow;
    }
    if (valid)
        return TRUE;
    const CString message = LoadAppString(kGammaRefusal);
    const CString caption = LoadAppString(kAgreementCaption);
    ::MessageBoxW(m_hWnd, message, caption, MB_OK);
    // Returns the user to the refused number with the text selected, ready to be replaced.
    edit->SetFocus();
    SendDlgItemMessage(kGammaEdit, EM_SETSEL, 0, -1);
    return FALSE;
}

// ---- output formats ---------------------------------------------------------------------------------

void COptionsNewDisplayDlg::EnableFormats(BOOL on)
{
    for (int id : {kDateFormat, kTimeFormat})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

void COptionsNewDisplayDlg::UpdateSampleText()
{
    const CString label = LoadAppString(kSampleLabel);
    CString sample;
    // Custom formats use the pictures being edited, not the stored ones, so the sample follows the
    // typing.
    if (m_custom == 1)
    {
        WCHAR date[kPictureBuffer] = {}, time[kPictureBuffer] = {};
        // A picture the system cannot format leaves its half empty instead of failing the whole
        // sample.
        if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &m_sampleTime, m_dateFormat, date, kPictureBuffer) <= 0)
            date[0] = 0;
        if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &m_sampleTime, m_timeFormat, time, kPictureBuffer) <= 0)
            time[0] = 0;
        sample = date;
        // The space goes in only between two non-empty halves, so a lone time has no leading
        // blank.
        if (date[0] && time[0])
            sample += u" ";
        sample += time;
    }
    else
    {
        WCHAR text[kLocalBuffer] = {};
        FormatDateTimeLocal(m_sampleTime, text, kLocalBuffer, TRUE, TRUE);
        sample = text;
    }
    m_sampleText = win32::Format(u"%s: %s", static_cast<const WCHAR*>(label), static_cast<const WCHAR*>(sample));
}

void COptionsNewDisplayDlg::ShowSample()
{
    SetDlgItemText(kSample, m_sampleText);
}

void COptionsNewDisplayDlg::OnSystemFormats()
{
    // Changes the page's own state; the store gets the choice in SaveOptions. The typed custom
    // pictures are kept and come back with OnCustomFormats.
    m_custom = 0;
    EnableFormats(FALSE);
    UpdateSampleText();
    ShowSample();
}

void COptionsNewDisplayDlg::OnCustomFormats()
{
    m_custom = 1;
    EnableFormats(TRUE);
    UpdateSampleText();
    ShowSample();
}

void COptionsNewDisplayDlg::OnDateEditChange()
{
    // CBN_EDITCHANGE comes after the edit field has changed, so its text is already the new one.
    GetDlgItemText(kDateFormat, m_dateFormat);
    UpdateSampleText();
    ShowSample();
}

void COptionsNewDisplayDlg::OnTimeEditChange()
{
    GetDlgItemText(kTimeFormat, m_timeFormat);
    UpdateSampleText();
    ShowSample();
}

namespace
{
// Reads the chosen entry from the list. While CBN_SELCHANGE is handled, the edit field still holds
// the previous text, so GetDlgItemText would give the old picture.
CString SelectedText(CWnd* page, int combo)
{
    const LRESULT index = page->SendDlgItemMessage(combo, CB_GETCURSEL);
    // No selection is reported as -1 and gives an empty string.
    if (index < 0)
        return CString();
    const LRESULT length = page->SendDlgItemMessage(combo, CB_GETLBTEXTLEN, WPARAM(index));
    // One more than the length, for the terminator that CB_GETLBTEXT writes; a failed length query
    // of -1 counts as 0.
    std::u16string text(size_t(std::max<LRESULT>(length, 0)) + 1, u'\0');
    page->SendDlgItemMessage(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    return CString(text.c_str());
}
} // namespace

void COptionsNewDisplayDlg::OnDateSelChange()
{
    // A picture chosen from the list bypasses FilterFormat, which handles typed text only.
    m_dateFormat = SelectedText(this, kDateFormat);
    UpdateSampleText();
    ShowSample();
}

void COptionsNewDisplayDlg::OnTimeSelChange()
{
    m_timeFormat = SelectedText(this, kTimeFormat);
    UpdateSampleText();
    ShowSample();
}

// Undoes a key that put a letter or digit outside the allowed set into the field. It runs on
// CBN_EDITUPDATE, which precedes CBN_EDITCHANGE, so accepted still holds the text from before the
// key.
void COptionsNewDisplayDlg::FilterFormat(int combo, const CString& accepted, const WCHAR* letters)
{
    CString text;
    GetDlgItemText(combo, text);
    const std::u16string allowed(letters);
    bool refused = false;
    for (int i = 0; i < text.GetLength() && !refused; ++i)
    {
        const WCHAR c = text[i];
        // The comparison is case-sensitive: in the date field M is allowed and m is refused.
        // Digits are refused too, being alphanumeric and in neither set.
        refused = std::iswalnum(wint_t(c)) && allowed.find(c) == std::u16string::npos;
    }
    if (!refused)
        return;
    // Read before the text is replaced, because setting the text moves the caret.
    const LRESULT selection = SendDlgItemMessage(combo, CB_GETEDITSEL);
    SetDlgItemText(combo, accepted);
    if (selection != CB_ERR)
    {
        // The caret back where it stood before the key.
        const int start = int(LOWORD(DWORD(selection))), end = int(HIWORD(DWORD(selection)));
        // With a plain caret start and end are equal: a refused key that left the caret at 5 puts
        // it back to 4.
        SendDlgItemMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(WORD(end - 1), WORD(start - 1)));
    }
}

void COptionsNewDisplayDlg::OnDateEditUpdate()
{
    FilterFormat(kDateFormat, m_dateFormat, kDateLetters);
}

void COptionsNewDisplayDlg::OnTimeEditUpdate()
{
    FilterFormat(kTimeFormat, m_timeFormat, kTimeLetters);
}

// ---- the update agreement ---------------------------------------------------------------------------

void COptionsNewDisplayDlg::OnAutoUpdate()
{
    CSettingsKey key(HKEY_CURRENT_USER, kUpdateKey);
    // Only ticking the box while the agreement value is 0 leads to the message and the update
    // check. Afterwards the value is read again, and the box loses its tick if it is still 0.
    if (Checked(kAutoUpdate) && key.GetDWORD(kAgreementAccepted, 1) == 0)
    {
        ::MessageBoxW(m_hWnd, LoadAppString(kAgreementText), LoadAppString(kAgreementCaption), MB_OK);
        RunUpdateCheck(m_hWnd);
        // Our registry writes go through at once: nothing to flush.
        CheckDlgButton(kAutoUpdate, CheckState(key.GetDWORD(kAgreementAccepted, 1) != 0));
    }
}

// ---- loading and saving -----------------------------------------------------------------------------

void COptionsNewDisplayDlg::LoadOptions()
{
    int useGamma = 0, animationOn = 1, raw = 1;
    {
        // The values are copied out in this block, so the lock is not held while the controls are
        // filled.
        auto display = m_options->GetDisplayOptions();
        auto guard = display.Lock();
        useGamma = guard->useGamma;
        animationOn = guard->useImageAnimation;
        m_loadedGamma = guard->gammaVal;
        raw = guard->useRAWEmbeddedPreview;
    }
    m_loadedUseGamma = useGamma;
    m_loadedScreenCapTips = Globals().showScreenCapTips;
    m_loadedStretchWallpaper = m_options->GetGenericOptions().Lock()->stretchWallpaper;
    // The box says off while the store says on, so the value is inverted here and inverted back in
    // SaveOptions.
    m_loadedAnimationOff = !animationOn;
    CheckDlgButton(kUseGamma, CheckState(m_loadedUseGamma));
    CheckDlgButton(kScreenCapTips, CheckState(m_loadedScreenCapTips));
    CheckDlgButton(kStretchWallpaper, CheckState(m_loadedStretchWallpaper));
    CheckDlgButton(kAnimationOff, CheckState(m_loadedAnimationOff));

    SendDlgItemMessage(kGammaSpin, UDM_SETRANGE32, kGammaMin, kGammaMax);
    // One entry with no delay and an increment of 1, so holding the arrow down does not speed up
    // the stepping.
    UDACCEL step{0, 1};
    SendDlgItemMessage(kGammaSpin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
    // Spin control and edit box start from the same position. A stored 5.0 appears as 3.0 while
    // m_loadedGamma keeps 5.0, so saving an untouched page writes the clamped value.
    const int position = GammaPosition(m_loadedGamma);
    SendDlgItemMessage(kGammaSpin, UDM_SETPOS32, 0, position);
    SetGammaPosition(position);
    EnableGamma(m_loadedUseGamma);
    if (m_loadedUseGamma)
        SendDlgItemMessage(kGammaEdit, EM_SETSEL, 0, -1);

    CheckDlgButton(kAutoUpdate, CheckState(CSettingsKey(HKEY_CURRENT_USER, kUpdateKey).GetDWORD(kDoAutoUpdate, 1) != 0));

    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        // The m_custom and format members follow the user's edits, and the m_loaded copies stay as
        // the baseline for saving.
        m_custom = m_loadedCustom = guard->outputCustomFormatSelected;
        m_dateFormat = m_loadedDateFormat = guard->outputCustomDateFormat;
        m_timeFormat = m_loadedTimeFormat = guard->outputCustomTimeFormat;
        m_loadedStatusbarDate = guard->statusbarDateType;
    }
    // A stored value other than 0 or 1 checks neither button and leaves the combos disabled;
    // SaveOptions then falls back to m_custom.
    CheckDlgButton(kSystemFormats, CheckState(m_custom == 0));
    CheckDlgButton(kCustomFormats, CheckState(m_custom == 1));
    EnableFormats(m_custom == 1);
    // The stored type is the index in the combo, so the order of kStatusbarDateNames must fit the
    // stored numbers.
    SendDlgItemMessage(kStatusbarDate, CB_SETCURSEL, WPARAM(m_loadedStatusbarDate));

    // On unless the decoder's key has a four-byte value.
    m_loadedExifRotate = 1;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kStandardDecoderKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) ==
        ERROR_SUCCESS)
    {
        DWORD value = 0, type = 0, size = sizeof value;
        // On return size holds the real length of the value, so a shorter one is ignored. The type
        // is fetched but plays no part in the decision.
        if (RegQueryValueExW(key, kExifRotateValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            size == sizeof value)
            m_loadedExifRotate = int(value);
        RegCloseKey(key);
    }
    CheckDlgButton(kExifRotate, CheckState(m_loadedExifRotate));

    if (IsFeatureAvailable(kRawPreviewFeature))
    {
        // Filled in only with the feature present; SaveOptions makes the same test before it uses
        // the value.
        m_loadedRaw = raw;
        CheckDlgButton(kRawEmbedded, CheckState(raw == 1));
        CheckDlgButton(kRawDeveloped, CheckState(raw == 0));
    }
}

void COptionsNewDisplayDlg::ReloadDecoderOptions()
{
    DecoderTable decoders;
    GetPlugInManager().CopyDecoderPlugIns(decoders);
    for (int i = 0; i < decoders.GetCount(); ++i)
    {
        ID_PlugIn* plugIn = decoders.GetAt(i);
        // Table entries may be empty or have no loaded module, and dlsym needs a module handle to
        // search.
        if (!plugIn || !plugIn->module)
            continue;
        using Reload = void (*)();
        // A plug-in without the export is skipped. The cast fixes the signature to no arguments
        // and no result, and nothing verifies that the plug-in agrees.
        if (auto reload = reinterpret_cast<Reload>(::dlsym(plugIn->module, kReloadOptionsExport)))
            reload();
    }
}

void COptionsNewDisplayDlg::SaveOptions()
{
    const int exifRotate = Checked(kExifRotate);
    if (exifRotate != m_loadedExifRotate)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kStandardDecoderKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                            nullptr, &key, nullptr) == ERROR_SUCCESS)
        {
            const DWORD value = DWORD(exifRotate);
            // The page counts as modified, and the decoder flag is set for AddChangeFlags, only if
            // the registry took the value.
            if (RegSetValueExW(key, kExifRotateValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                ERROR_SUCCESS)
            {
                SetModified();
                m_exifWritten = 1;
            }
            RegCloseKey(key);
        }
    }
    // Runs after the registry write so that the decoders read the new value. It happens on every
    // save, changed or not.
    ReloadDecoderOptions();

    const int useGamma = Checked(kUseGamma), screenCapTips = Checked(kScreenCapTips),
              stretchWallpaper = Checked(kStretchWallpaper), animationOff = Checked(kAnimationOff);
    if (useGamma != m_loadedUseGamma)
    {
        // The lock is a temporary that ends with this statement, before SetModified is called.
        m_options->GetDisplayOptions().Lock()->useGamma = useGamma;
        SetModified();
    }
    if (screenCapTips != m_loadedScreenCapTips)
    {
        CGlobalOptions& globals = Globals();
        globals.showScreenCapTips = screenCapTips;
        globals.Save(); // no part of the store the host saves
        SetModified();
    }
    if (stretchWallpaper != m_loadedStretchWallpaper)
    {
        m_options->GetGenericOptions().Lock()->stretchWallpaper = stretchWallpaper;
        SetModified();
    }
    if (animationOff != m_loadedAnimationOff)
    {
        m_options->GetDisplayOptions().Lock()->useImageAnimation = !animationOff;
        SetModified();
    }
    // Written on every save without a comparison and without marking the page as modified; the
    // setting lives in the registry, not in the options store.
    CSettingsKey(HKEY_CURRENT_USER, kUpdateKey).SetDWORD(kDoAutoUpdate, DWORD(Checked(kAutoUpdate)));

    // Clamps again, so that a save without a preceding ValidateOptions cannot store a value
    // outside the range.
    const double gamma = std::clamp(ReadGammaEdit(), kGammaLow, kGammaHigh);
    // An exact comparison, so a stored gamma with finer digits than the hundredths in the edit box
    // counts as changed.
    if (gamma != m_loadedGamma)
    {
        m_options->GetDisplayOptions().Lock()->gammaVal = gamma;
        SetModified();
    }

    // Starts from m_custom for the case that neither radio button is checked.
    int custom = m_custom;
    if (Checked(kSystemFormats))
        custom = 0;
    else if (Checked(kCustomFormats))
        custom = 1;
    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        // The formats mark the page while the custom formats are (or become) chosen.
        const bool marks = custom != m_loadedCustom || custom == 1;
        if (custom != m_loadedCustom)
        {
            guard->outputCustomFormatSelected = custom;
            SetModified();
        }
        // A changed picture is stored even while the system formats stay chosen; marks decides
        // only whether that counts as a modification. SetDefaults can lead to this, as it resets
        // the pictures and selects the system formats.
        if (m_dateFormat != m_loadedDateFormat)
        {
            guard->outputCustomDateFormat = m_dateFormat;
            if (marks)
                SetModified();
        }
        if (m_timeFormat != m_loadedTimeFormat)
        {
            guard->outputCustomTimeFormat = m_timeFormat;
            if (marks)
                SetModified();
        }
        const int statusbarDate = int(SendDlgItemMessage(kStatusbarDate, CB_GETCURSEL));
        if (statusbarDate != m_loadedStatusbarDate)
        {
            guard->statusbarDateType = statusbarDate;
            SetModified();
        }
    }

    if (IsFeatureAvailable(kRawPreviewFeature))
    {
        // With neither radio button checked the loaded value stands, and nothing is written.
        int raw = m_loadedRaw;
        if (Checked(kRawEmbedded))
            raw = 1;
        else if (Checked(kRawDeveloped))
            raw = 0;
        if (raw != m_loadedRaw)
        {
            m_options->GetDisplayOptions().Lock()->useRAWEmbeddedPreview = raw;
            SetModified();
            // Kept for AddChangeFlags, which then also sets OCF_LIST_AGAIN.
            m_rawChanged = 1;
        }
    }
}

// Resets mainly the controls, because SaveOptions reads them back. The format pictures are set in
// the members too, since saving takes them from there. The update box keeps its state.
void COptionsNewDisplayDlg::SetDefaults()
{
    CheckDlgButton(kUseGamma, BST_UNCHECKED);
    CheckDlgButton(kScreenCapTips, BST_CHECKED);
    CheckDlgButton(kStretchWallpaper, BST_CHECKED);
    CheckDlgButton(kAnimationOff, BST_UNCHECKED);
    CheckDlgButton(kExifRotate, BST_CHECKED);

    SendDlgItemMessage(kGammaSpin, UDM_SETRANGE32, kGammaMin, kGammaMax);
    UDACCEL step{0, 1};
    SendDlgItemMessage(kGammaSpin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
    // Position kGammaScale stands for a gamma of 1.0.
    SendDlgItemMessage(kGammaSpin, UDM_SETPOS32, 0, kGammaScale);
    SetGammaPosition(kGammaScale);
    EnableGamma(FALSE);

    m_custom = 0;
    CheckDlgButton(kSystemFormats, BST_CHECKED);
    CheckDlgButton(kCustomFormats, BST_UNCHECKED);
    m_dateFormat = CBrowserOptions::kDefaultDateFormat;
    m_timeFormat = CBrowserOptions::kDefaultTimeFormat;
    for (const auto& [combo, format] : {std::pair<int, const CString*>{kDateFormat, &m_dateFormat},
                                        std::pair<int, const CString*>{kTimeFormat, &m_timeFormat}})
    {
        // As in OnInitDialog, a failed search clears the edit field, so the text is set after the
        // selection.
        SendDlgItemMessage(combo, CB_SETCURSEL,
                           WPARAM(SendDlgItemMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                     reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(*format)))));
        SetDlgItemText(combo, *format);
    }
    EnableFormats(FALSE);
    SendDlgItemMessage(kStatusbarDate, CB_SETCURSEL, 0);
    {
        // The two warnings have no control on this page, so they go into the store at once and do
        // not wait for SaveOptions.
        auto generic = m_options->GetGenericOptions();
        generic.Lock()->autoRotateBrowserWarning = 1;
    }
    {
        auto generic = m_options->GetGenericOptions();
        generic.Lock()->autoRotateViewerWarning = 1;
    }
    if (IsFeatureAvailable(kRawPreviewFeature))
    {
        CheckDlgButton(kRawEmbedded, BST_CHECKED);
        CheckDlgButton(kRawDeveloped, BST_UNCHECKED);
    }
}

void COptionsNewDisplayDlg::AddChangeFlags(DWORD* flags)
{
    *flags |= OCF_GENERAL_DISPLAY | OCF_GENERAL_DISPLAY_2 | OCF_GENERAL_DISPLAY_3;
    // Both this flag and m_rawChanged are set during SaveOptions, so the caller gets the complete
    // set only after saving. The bits are added to those already in flags.
    if (m_exifWritten)
        *flags |= OCF_GENERAL_DISPLAY_4;
    if (m_rawChanged)
        *flags |= OCF_LIST_AGAIN;
}
