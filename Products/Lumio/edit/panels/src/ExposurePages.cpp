// The brightness and automatic exposure pages and their shared warning.
#include "Products/Lumio/edit/panels/ExposurePages.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Levels.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/FancySlider.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"

#include <algorithm>
#include <cmath>

// ---- the shared warning ---------------------------------------------------------------------------

int ReadExposureWarningState()
{
    HKEY key = nullptr;
    // A missing key counts as off, and so do a missing value and a value of another type further
    // down, so a first start needs no entry.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kExposureWarningKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    // size goes in as the 4 bytes of value; a longer stored value makes the query fail instead of
    // being written past the variable.
    DWORD value = 0, type = 0, size = sizeof(value);
    const bool ok = RegQueryValueExW(key, kExposureWarningValue, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                     &size) == ERROR_SUCCESS &&
                    type == REG_DWORD;
    RegCloseKey(key);
    // Nonzero numbers collapse to 1, so a stored 5 and a stored 1 give the same state.
    return ok && value ? 1 : 0;
}

// Stores exactly 0 or 1 and creates the key when it is absent. A failure is silent: the open page
// keeps its own state, but a page that reads the key later does not learn of the change.
void WriteExposureWarningState(int on)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kExposureWarningKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = on ? 1 : 0;
    RegSetValueExW(key, kExposureWarningValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

// An exclusive or of the two flags: a nonzero renderOption inverts the toggle, so toggle 0 with
// option 1 shows the warning and toggle 1 with option 1 hides it. Renders that are not previews
// never get the overlay.
bool ShowsExposureWarning(int toggle, const RenderOptions& options)
{
    return options.isPreview && ((toggle != 0) != (options.renderOption != 0));
}

// Maps strength to a clip percentage in two pieces that meet at strength 51, where both formulas
// give 0.26. Below it the result is linear: strength 1 has p = -0.5 and gives 0.5 * 0.5 - 0.24 =
// 0.01. Above it the growth is exponential, since the quotient equals 25 to the power p: strength
// 100 has p = 0.49 and gives about 2.18.
double AutoExposureClipPercent(int strength)
{
    const double p = (strength - 51) / 100.0;
    if (p >= 0)
        return 0.5 * std::pow(10.0, p) / std::pow(0.4, p) - 0.24;
    return 0.5 * (p + 1.0) - 0.24;
}

namespace
{
std::u16string Xml(CEITCCXMLParser& doc)
{
    CWideString text;
    doc.GetXML(text, nullptr);
    // GetText can return null, and a std::u16string must not be built from a null pointer. The
    // returned string is a copy, so it outlives the local CWideString.
    return text.GetText() ? text.GetText() : u"";
}

// The list takes the size in bytes with the terminating zero included: an XML text of 3 characters
// is passed as (3 + 1) * 2 = 8.
void AddPreset(IDefaultConfigListSet* list, UINT nameText, const std::u16string& xml)
{
    const std::u16string name = panelcolors::LoadPanelText(nameText);
    list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * sizeof(WCHAR)), xml.c_str());
}
} // namespace

// ---- the page base of both ------------------------------------------------------------------------

void CExposurePageBase::SetWarning(int on)
{
    // Changes the flag and the button's look, but neither writes the registry nor starts a
    // preview; callers that need either do it themselves. The flag is kept even while the button
    // has no window.
    warning = on ? 1 : 0;
    if (warningToggle.m_hWnd)
        warningToggle.SetCheck(warning, TRUE);
}

void CExposurePageBase::ToggleWarning()
{
    // The flag has to flip first, because the stored value and the new preview are both taken from
    // it.
    SetWarning(!warning);
    WriteExposureWarningState(warning);
    UpdatePreview(FALSE);
}

// An 8-bit picture counts as grey whatever its palette holds. Without a host or a picture the
// answer is false, so false does not prove that there is a colour picture; OnSourceImageChanged
// tests for the picture separately.
bool CExposurePageBase::SourceIsGrey()
{
    CDIBPtr picture;
    if (host)
        host->GetWorkingImage(&picture, FALSE);
    return !picture.IsNull() && (picture->GetBitCount() == 8 || picture->IsGreyscale());
}

void CExposurePageBase::SetUpWarningAndReset()
{
    if (warningToggle.m_hWnd)
    {
        warningToggle.SetIconById(kIconWarningOn, 16, 16, kIconWarningOff, 16, 16);
        warningToggle.SetTooltipTextById(kTextWarningTip, TRUE);
        ApplyToolButtonColors(warningToggle);
    }
    // The state comes from the registry at each setup, so a toggle made on one page shows on the
    // other when that one is opened next.
    SetWarning(ReadExposureWarningState());
    if (resetButton.m_hWnd)
    {
        resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
        resetButton.SetTooltipTextById(kTextResetTip, TRUE);
        ApplyToolButtonColors(resetButton);
    }
    // For a grey source the toggle and its note are hidden. The note has no member of its own, so
    // it is looked up by id and may be absent.
    if (SourceIsGrey())
    {
        warningToggle.ShowWindow(SW_HIDE);
        if (HWND note = ::GetDlgItem(m_hWnd, kExposureNote))
            ::ShowWindow(note, SW_HIDE);
    }
}

void CExposurePageBase::InitSlider(CFancySlider& slider, UINT id, int minimum, int maximum, int value,
                                   UINT captionText)
{
    // A window can be subclassed by a control object just once, so a slider that is already
    // attached skips this and only gets its caption, range and value again.
    if (!slider.m_hWnd)
        slider.SubclassDlgItem(int(id), this);
    const std::u16string caption = panelcolors::LoadPanelText(captionText);
    slider.SetWindowText(caption.c_str());
    InitFancySlider(slider, minimum, maximum, value, UsesSchemeColors() ? kSchemeSliderStyle : kPlainSliderStyle);
}

void CExposurePageBase::OnSysColorChange()
{
    if (warningToggle.m_hWnd)
        ApplyToolButtonColors(warningToggle);
    if (resetButton.m_hWnd && UsesSchemeColors())
        ApplyToolButtonColors(resetButton);
}

// ---- brightness -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExposureBrightnessDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CExposureBrightnessDlg::CExposureBrightnessDlg() : CExposurePageBase(kBrightnessTemplate) {}

void CExposureBrightnessDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kWarningToggle, warningToggle);
    // Without scheme colours these two members stay unbound and their m_hWnd stays null. Code that
    // uses them therefore tests m_hWnd or finds the control by its id.
    if (UsesSchemeColors())
    {
        DDX_Control(pDX, kAutoButton, autoButton);
        DDX_Control(pDX, kResetButton, resetButton);
    }
}

BOOL CExposureBrightnessDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // SourceIsGrey asks this host for the picture, so the call has to come before OnInitDialog if
    // a grey source is to be noticed there.
    host = filterHost;
    info->infoFlags = kBrightnessFlags;
    info->renderFlags = kExposureRenderFlags;
    SetTitle(info, kTextBrightnessPage);
    return TRUE;
}

int CExposureBrightnessDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextBrightnessPage, buffer); }

void CExposureBrightnessDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextBrightnessPresets, buffer); }

BOOL CExposureBrightnessDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitSlider(brightnessSlider, kBrightnessSlider, -100, 100, 0, kTextBrightnessCaption);
    InitSlider(contrastSlider, kContrastSlider, -100, 100, 0, kTextContrastCaption);
    InitSlider(fillLightSlider, kFillLightSlider, -100, 100, 0, kTextFillLightCaption);
    SetUpWarningAndReset();
    if (autoButton.m_hWnd)
        autoButton.SetTooltipTextById(kTextAutoTip, TRUE);
    // autoContrast stays -1 until RenderFilteredImage has measured a picture, so the button starts
    // disabled if the dialog opens before that. The lookup by id works even when autoButton is not
    // bound.
    if (HWND automatic = ::GetDlgItem(m_hWnd, kAutoButton))
        ::EnableWindow(automatic, autoContrast != -1);
    // InitSlider has just set the plain caption, so the label with the eV value must come after
    // it.
    brightnessSlider.SetLabel(BrightnessCaption().c_str());
    UpdatePreview(FALSE);
    return TRUE;
}

// A slider step is worth 0.03 eV, so the range of -100 to 100 covers -3 to +3 eV. Position 50
// reads "+1.50 eV" after the caption and -25 reads "-0.75 eV"; the sign is always printed.
std::u16string CExposureBrightnessDlg::BrightnessCaption()
{
    WCHAR text[260] = {};
    swprintf_s(text, 260, u"%s = %+.02f eV", panelcolors::LoadPanelText(kTextBrightnessCaption).c_str(),
               brightnessSlider.GetPos() * 3.0 / 100.0);
    return text;
}

// Moves the three sliders without starting a preview, so callers can follow with a single
// UpdatePreview for the whole change. The label is refreshed here because the brightness position
// determines its text.
void CExposureBrightnessDlg::SetSliders(int brightness, int contrast, int fillLight)
{
    brightnessSlider.SetPos(brightness);
    contrastSlider.SetPos(contrast);
    fillLightSlider.SetPos(fillLight);
    if (brightnessSlider.m_hWnd)
        brightnessSlider.SetLabel(BrightnessCaption().c_str());
}

void CExposureBrightnessDlg::Reset()
{
    SetSliders(0, 0, 0);
    UpdatePreview(FALSE);
}

LRESULT CExposureBrightnessDlg::OnSliderChanged(WPARAM, LPARAM)
{
    brightnessSlider.SetLabel(BrightnessCaption().c_str());
    UpdatePreview(FALSE);
    return 0;
}

BOOL CExposureBrightnessDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        case kWarningToggle: ToggleWarning(); return TRUE;
        case kAutoButton: ApplyAutomatic(); return TRUE;
        case kResetButton: Reset(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

BOOL CExposureBrightnessDlg::IsAutoEnabled()
{
    HWND automatic = m_hWnd ? ::GetDlgItem(m_hWnd, kAutoButton) : nullptr;
    return automatic && ::IsWindowEnabled(automatic);
}

void CExposureBrightnessDlg::ApplyAutomatic()
{
    if (autoContrast == -1)
        return;
    // The inverse of the 3 / 100 scale in LevelsRecord. The cast cuts towards zero: a measured 1.0
    // eV becomes 33.33, then position 33, which renders as 0.99 eV. Fill light is not measured, so
    // it keeps its present position.
    SetSliders(int(autoExposure * 100.0 / 3.0), autoContrast, fillLightSlider.GetPos());
    UpdatePreview(FALSE);
}

BOOL CExposureBrightnessDlg::CanApply(int)
{
    // Three zeros are the reset position and count as nothing to apply; the warning flag has no
    // say in this.
    return brightnessSlider.GetPos() != 0 || contrastSlider.GetPos() != 0 || fillLightSlider.GetPos() != 0;
}

IP_LevelsRecord CExposureBrightnessDlg::LevelsRecord(int bitCount)
{
    IP_LevelsRecord record;
    record.black = 0;
    // 64 bits per pixel are four channels of 16 bits, hence white at 65535; other depths use the
    // 8-bit white of 255.
    record.white = bitCount == 64 ? 65535 : 255;
    record.contrast = contrastSlider.GetPos();
    // This must stay on the same scale as BrightnessCaption, or the label would show a different
    // exposure from the one rendered. ApplyAutomatic holds the inverse and has to change along
    // with it.
    record.exposure = brightnessSlider.GetPos() * 3.0 / 100.0;
    record.gamma = 1.0;
    record.fill = fillLightSlider.GetPos() / 100.0;
    return record;
}

BOOL CExposureBrightnessDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                                 IP_ProgressCallback progress, void* context,
                                                 const RenderOptions& options)
{
    if (!destination || source.IsNull())
        return FALSE;
    // The first successful render also measures the source for the automatic button; later renders
    // skip this. If the measurement fails, autoContrast stays -1, the picture is still rendered
    // with the present sliders, and the next render tries again. The window test is needed because
    // a render can happen without a dialog.
    if (autoContrast == -1)
    {
        double exposure = 0.0;
        int contrast = 0;
        if (IP_FindAutoExposure(source->GetInfoHeader(), source->GetBits(), &exposure, &contrast, nullptr,
                                /*darkClip=*/0.1, /*brightClip=*/0.1, progress, context))
        {
            autoExposure = exposure;
            autoContrast = contrast;
            if (HWND automatic = m_hWnd ? ::GetDlgItem(m_hWnd, kAutoButton) : nullptr)
                ::EnableWindow(automatic, TRUE);
        }
    }
    *destination = IP_ApplyLevels(source, LevelsRecord(source->GetBitCount()), progress, context,
                                  ShowsExposureWarning(warning, options) ? 1 : 0);
    return !destination->IsNull();
}

void CExposureBrightnessDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    // Values missing from the entry leave their sliders at 0. The warning differs: it changes only
    // if the entry contains it, and it is not written to the registry.
    int brightness = 0, contrast = 0, fill = 0, on = 0;
    doc.GetInt(u"Brightness", &brightness);
    doc.GetInt(u"Contrast", &contrast);
    doc.GetInt(u"FillLight", &fill);
    if (doc.GetInt(u"Warning", &on))
        SetWarning(on);
    SetSliders(brightness, contrast, fill);
    UpdatePreview(FALSE);
}

void CExposureBrightnessDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    // SetParameters reads these same element names back, so a renamed one would silently load as
    // 0.
    doc.CreateCommandDocument(u"ExposureBrightness");
    doc.SetInt(u"Brightness", brightnessSlider.GetPos());
    doc.SetInt(u"Contrast", contrastSlider.GetPos());
    doc.SetInt(u"FillLight", fillLightSlider.GetPos());
    doc.SetInt(u"Warning", warning);
    out = Xml(doc);
}

BOOL CExposureBrightnessDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    struct Built
    {
        UINT name;
        int brightness, contrast, fill;
    };
    // Slider positions, not physical values: brightness 25 is +0.75 eV and fill 50 becomes 0.5 in
    // LevelsRecord.
    for (const Built& b : {Built{kTextPresetFillLight, 25, 0, 50}, Built{kTextPresetContrast, 0, 25, 0}})
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"ExposureBrightness");
        doc.SetInt(u"Brightness", b.brightness);
        doc.SetInt(u"Contrast", b.contrast);
        doc.SetInt(u"FillLight", b.fill);
        doc.SetInt(u"Warning", 0);
        AddPreset(list, b.name, Xml(doc));
    }
    return TRUE;
}

// ---- automatic exposure ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExposureAutoDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CExposureAutoDlg::CExposureAutoDlg() : CExposurePageBase(kAutoExposureTemplate) { strengthSlider.SetPos(kDefaultStrength); }

void CExposureAutoDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kWarningToggle, warningToggle);
    DDX_Control(pDX, kAutoLevelsRadio, modeButtons[0]);
    DDX_Control(pDX, kAutoContrastRadio, modeButtons[1]);
    DDX_Control(pDX, kAutoColorRadio, modeButtons[2]);
    if (UsesSchemeColors())
        DDX_Control(pDX, kResetButton, resetButton);
}

BOOL CExposureAutoDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kAutoExposureFlags;
    info->renderFlags = kExposureRenderFlags;
    SetTitle(info, kTextAutoExposurePage);
    return TRUE;
}

int CExposureAutoDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextAutoExposurePage, buffer); }

void CExposureAutoDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextAutoExposurePresets, buffer); }

BOOL CExposureAutoDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    // The constructor or SetParameters may have set the strength before the window existed. It is
    // read back first and passed to InitSlider, which would otherwise need a fixed start value and
    // lose it.
    const int strength = strengthSlider.GetPos();
    InitSlider(strengthSlider, kStrengthSlider, 1, 100, strength, kTextStrengthCaption);
    // Looks redundant but is not: the radio buttons exist only now, so a mode chosen earlier has
    // to be shown on them.
    SetMode(mode);
    SetUpWarningAndReset();
    if (SourceIsGrey())
        modeButtons[2].EnableWithRepaint(FALSE);
    UpdatePreview(FALSE);
    return TRUE;
}

void CExposureAutoDlg::SetStrength(int strength) { strengthSlider.SetPos(strength); }

void CExposureAutoDlg::SetMode(int newMode)
{
    // Values other than contrast and levels fall to colour mode, so an unknown number from a
    // preset still leaves a valid mode.
    mode = newMode == kAutoModeContrast || newMode == kAutoModeLevels ? newMode : kAutoModeColor;
    const UINT checked = mode == kAutoModeLevels ? kAutoLevelsRadio : mode == kAutoModeContrast ? kAutoContrastRadio
                                                                                                 : kAutoColorRadio;
    // All three buttons are set explicitly, so two can't stay checked. BM_SETCHECK sends no
    // BN_CLICKED, so this does not come back through OnCommand.
    for (UINT id : {kAutoLevelsRadio, kAutoContrastRadio, kAutoColorRadio})
        if (HWND button = m_hWnd ? ::GetDlgItem(m_hWnd, int(id)) : nullptr)
            ::SendMessageW(button, BM_SETCHECK, id == checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

BOOL CExposureAutoDlg::IsColorModeEnabled()
{
    HWND button = m_hWnd ? ::GetDlgItem(m_hWnd, kAutoColorRadio) : nullptr;
    return button && ::IsWindowEnabled(button);
}

void CExposureAutoDlg::Reset()
{
    SetStrength(kDefaultStrength);
    SetMode(kAutoModeLevels);
    UpdatePreview(FALSE);
}

void CExposureAutoDlg::OnSourceImageChanged()
{
    CDIBPtr picture;
    if (host)
        host->GetWorkingImage(&picture, FALSE);
    // SourceIsGrey is also false when there is no picture, so the picture has to be tested as
    // well; with none, the colour button is disabled.
    if (modeButtons[2].m_hWnd)
        modeButtons[2].EnableWithRepaint(!picture.IsNull() && !SourceIsGrey());
}

LRESULT CExposureAutoDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

BOOL CExposureAutoDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        // The mode must change before the preview is requested, because RenderFilteredImage
        // chooses its filter from it.
        case kAutoLevelsRadio: SetMode(kAutoModeLevels), UpdatePreview(FALSE); return TRUE;
        case kAutoContrastRadio: SetMode(kAutoModeContrast), UpdatePreview(FALSE); return TRUE;
        case kAutoColorRadio: SetMode(kAutoModeColor), UpdatePreview(FALSE); return TRUE;
        case kWarningToggle: ToggleWarning(); return TRUE;
        case kResetButton: Reset(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

BOOL CExposureAutoDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                           IP_ProgressCallback progress, void* context,
                                           const RenderOptions& options)
{
    if (!destination || !host || source.IsNull())
        return FALSE;
    *destination = CDIBPtr();
    // The histogram belongs to the host and is only borrowed for this call. Without one the render
    // fails, and the destination has already been emptied, so no stale picture remains in it.
    const IP_Histogram* histogram = host->GetHistogram(source);
    if (!histogram)
        return FALSE;
    const int overlay = ShowsExposureWarning(warning, options) ? 1 : 0;
    if (mode == kAutoModeColor)
    {
        CAutoColorParams params;
        // Colour mode uses the strength directly, while the other two modes go through
        // AutoExposureClipPercent: strength 40 clips 0.4 percent at each end here, but 0.5 * 0.89
        // - 0.24 = 0.205 percent there.
        params.shadowClipPercent = params.highlightClipPercent = strengthSlider.GetPos() / 100.0;
        params.histogram = histogram;
        params.showClipping = overlay;
        params.progress = progress;
        params.progressData = context;
        CAutoColor filter;
        *destination = filter.Run(source, params);
    }
    else
    {
        const double clip = AutoExposureClipPercent(strengthSlider.GetPos());
        // This format takes the calls without histogram, progress and overlay, so the warning is
        // not drawn for it.
        const bool grey8 = source->GetPixelFormat() == 72;
        if (mode == kAutoModeLevels)
            *destination = grey8 ? IP_AutoLevels(source, clip, clip, nullptr, nullptr)
                                 : IP_AutoLevelsWithHistogram(source, clip, clip, *histogram, progress, context, overlay);
        else
            *destination = grey8 ? IP_AutoContrast(source, clip, clip, nullptr, nullptr)
                                 : IP_AutoContrastWithHistogram(source, clip, clip, *histogram, progress, context,
                                                                overlay);
    }
    return !destination->IsNull();
}

void CExposureAutoDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    // An entry without Levels gets levels mode from this default, whereas one with an unknown
    // number ends in colour mode through SetMode.
    int strength = 0, levels = kAutoModeLevels, on = 0;
    doc.GetInt(u"Strength", &strength);
    doc.GetInt(u"Levels", &levels);
    SetStrength(strength);
    SetMode(levels);
    if (doc.GetInt(u"Warning", &on))
        SetWarning(on);
    UpdatePreview(FALSE);
}

void CExposureAutoDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ExposureAuto");
    doc.SetInt(u"Strength", strengthSlider.GetPos());
    // The mode is stored as its plain number, so changing the values of the kAutoMode constants
    // would alter the meaning of saved presets.
    doc.SetInt(u"Levels", mode);
    doc.SetInt(u"Warning", warning);
    out = Xml(doc);
}

BOOL CExposureAutoDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ExposureAuto");
    doc.SetInt(u"Strength", 40);
    doc.SetInt(u"Levels", kAutoModeContrast);
    doc.SetInt(u"Warning", 0);
    AddPreset(list, kTextPresetContrast, Xml(doc));
    return TRUE;
}
