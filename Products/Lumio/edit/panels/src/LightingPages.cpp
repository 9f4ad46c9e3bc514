// The lighting group's pages: simple, light tune and light curves.
#include "Products/Lumio/edit/panels/LightingPages.h"

#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/DragTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/imaging/LocalMeans.h"
#include "Common/ui/FancySlider.h"
#include "Platform/win32/Profile.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"

#include <algorithm>
#include <cmath>

// Turns slider positions, picks in the picture and stored XML into a brightening and a darkening
// curve of 256 entries each, and runs the image filters with them. A change to a control updates
// the page's fields or its curve object and calls UpdatePreview; RenderFilteredImage later reads
// that state, builds both curves and passes them to quickFilter for a quick pass or fullFilter for
// a full one. A full pass also supplies the histograms behind the automatic values, and the maps
// and sourceSize with which LevelsAt turns a picture point into levels, so picking depends on an
// earlier full pass. Slider positions are a hundred times the value, so 0.3 shows as 30.
int SliderOf(double v) { return int(std::lround(100.0 * v)); }

namespace lighting_pages
{
// Returns a copy of the document's text. A null text becomes an empty string, because building a
// std::u16string from a null pointer is undefined.
std::u16string XmlOf(CEITCCXMLParser& doc)
{
    CWideString text;
    doc.GetXML(text, nullptr);
    return text.GetText() ? text.GetText() : u"";
}
// The list takes the size in bytes with the terminating null counted: ten characters of XML are
// passed as (10 + 1) * 2 = 22.
void AddBuiltIn(IDefaultConfigListSet* list, UINT nameText, const std::u16string& xml)
{
    const std::u16string name = panelcolors::LoadPanelText(nameText);
    list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * sizeof(WCHAR)), xml.c_str());
}
// Builds the numbered names of the band parameters, so the stem "DarkenBand" with 3 gives
// "DarkenBand3". Stem, digits and terminator must fit in 64 characters.
std::u16string Numbered(const char16_t* stem, int i)
{
    WCHAR text[64];
    swprintf_s(text, 64, u"%s%d", stem, i);
    return text;
}
// GetKeyState sets the high bit while a key is held and the low bit for its toggle state, so the
// mask keeps a toggled but released key from counting as pressed. The state belongs to the message
// being handled, which suits the mouse handlers that ask for it.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
} // namespace lighting_pages

// ---- the shared base --------------------------------------------------------------------------------

CLightingPageBase::CLightingPageBase(UINT templateId) : CTabFilterPage(templateId)
{
    fullFilter.SetMode(true); // the local-extremum histograms too
}

CLightingPageBase::~CLightingPageBase() = default;

// The code is recorded only when it is accepted; a refused one leaves contextCode at its earlier
// value.
BOOL CLightingPageBase::AcceptsContext(int code)
{
    if (code != 40 && code != 48 && code != 72 && code != 80)
        return FALSE;
    contextCode = code;
    return TRUE;
}

// Maps a point given as fractions of the picture to a pixel of the last analysed source and reads
// the local levels there. With a width of 200, u = 0.5 gives x = 100. Until a full render has set
// sourceSize the size test fails and the answer is false. Pixel 0 of either axis is refused too,
// so u = 0.001 at that width rounds to 0 and yields no levels. Callers must test the result before
// using bright or dark.
bool CLightingPageBase::LevelsAt(double u, double v, int* bright, int* dark) const
{
    const int w = sourceSize.cx, h = sourceSize.cy;
    const int x = int(std::lround(w * u)), y = int(std::lround(h * v));
    if (w <= 0 || h <= 0 || x <= 0 || x >= w || y <= 0 || y >= h)
        return false;
    return fullFilter.GetLocalMinMax(x, y, bright, dark);
}

// The flag is kept even when the button has no window yet, so a preset can set it early;
// SetUpButtons passes it on to the button later. Any nonzero value is stored as 1, which lets the
// click handlers toggle it with !warning.
void CLightingPageBase::SetWarning(int on)
{
    warning = on ? 1 : 0;
    if (warningButton.m_hWnd)
        warningButton.SetCheck(warning, TRUE);
}

// Reads the state from the control itself; without a page window or without the button the answer
// is FALSE.
BOOL CLightingPageBase::IsAutoEnabled()
{
    HWND button = m_hWnd ? ::GetDlgItem(m_hWnd, kLightAuto) : nullptr;
    return button && ::IsWindowEnabled(button);
}

// Does nothing while the page has no window, and the request is not remembered. Each OnInitDialog
// therefore sets the state again.
void CLightingPageBase::EnableAuto(BOOL on)
{
    if (HWND button = m_hWnd ? ::GetDlgItem(m_hWnd, kLightAuto) : nullptr)
        ::EnableWindow(button, on);
}

// Each button is subclassed only if it has no window attached, since MFC asserts on attaching a
// second one. Call it after the dialog's controls exist.
void CLightingPageBase::SetUpButtons()
{
    if (!warningButton.m_hWnd)
        warningButton.SubclassDlgItem(kLightWarning, this);
    if (!autoButton.m_hWnd)
        autoButton.SubclassDlgItem(kLightAuto, this);
    if (!resetButton.m_hWnd)
        resetButton.SubclassDlgItem(kLightReset, this);
    warningButton.SetIconById(kIconWarningOn, 16, 16, kIconWarningOff, 16, 16);
    warningButton.SetTooltipTextById(kTextWarningTip, TRUE);
    ApplyToolButtonColors(warningButton);
    autoButton.SetTooltipTextById(kTextAutoTip, TRUE);
    ApplyPanelButtonColors(autoButton);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    resetButton.SetTooltipTextById(kTextResetTip, TRUE);
    ApplyToolButtonColors(resetButton);
    // Shows the stored flag on the freshly attached button, in case it was set before the window
    // existed.
    SetWarning(warning);
}

// The starting value is handed in by the caller, which passes the slider's present position so
// that a setting made before the dialog opened is kept.
void CLightingPageBase::InitSlider(CSafeFancySlider& slider, UINT id, int minimum, int maximum, int value, int option)
{
    if (!slider.m_hWnd)
        slider.SubclassDlgItem(int(id), this);
    InitFancySlider(slider, minimum, maximum, value, option);
}

// Sets the smallest and largest map radius to the same value, so one radius applies throughout.
// Callers fill in the curves and the remaining fields, and clear showClipping again for a quick
// pass.
CLCEParams CLightingPageBase::BaseParams(int radius, const RenderOptions& options)
{
    CLCEParams params;
    params.maxMapRadius = params.minMapRadius = radius;
    params.showClipping = ShowsExposureWarning(warning, options) ? 1 : 0;
    return params;
}

// Without a host there is nowhere to create the tool, so this does nothing until GetFilterInfo has
// stored one. The tool is then fetched back from the host and attached to this page. The cast
// guards the drag settings, since the host returns the general tool type.
void CLightingPageBase::StartDragTool(HCURSOR toolCursor)
{
    if (!host)
        return;
    host->CreateTool(kDragToolId, nullptr);
    if (CEditViewTool* tool = host->GetTool())
    {
        tool->Attach(this);
        if (auto* drag = dynamic_cast<CDragTool*>(tool))
        {
            drag->SetOptions(1, 1);
            drag->SetCursor(toolCursor);
        }
    }
}

// ---- simple lighting --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLCESimple2Dlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CLCESimple2Dlg::CLCESimple2Dlg() : CLightingPageBase(kSimpleLightingTemplate)
{
    model.SetPerceptual(1);
    model.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
    cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kLightPickCursor));
}

CLCESimple2Dlg::~CLCESimple2Dlg()
{
    if (cursor)
        ::DestroyCursor(cursor);
}

// Besides describing the page, this stores the host that StartDragTool later uses, so it must run
// before the tool is activated.
BOOL CLCESimple2Dlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kSimpleFlags;
    info->renderFlags = kLightingRenderFlags;
    SetTitle(info, kTextSimpleTitle);
    return TRUE;
}

int CLCESimple2Dlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextSimpleName, buffer); }

BOOL CLCESimple2Dlg::OnInitDialog()
{
    // The positions are read before the base class and the slider setup run, then handed back as
    // starting values, so settings loaded earlier survive the creation of the window.
    const std::array<int, 3> values{shadows.GetPos(), midtones.GetPos(), highlights.GetPos()};
    CTabFilterPage::OnInitDialog();
    EnableToolTips(TRUE);
    InitSlider(shadows, kShadowsSlider, -100, 100, values[0], kSchemeSliderStyle);
    InitSlider(midtones, kMidtonesSlider, -100, 100, values[1], kSchemeSliderStyle);
    InitSlider(highlights, kHighlightsSlider, -100, 100, values[2], kSchemeSliderStyle);
    SetUpButtons();
    EnableAuto(!analysisPending);
    UpdatePreview(FALSE);
    return TRUE;
}

// Clamping happens here, so callers may pass any integer: an automatic result of 130 is set as
// 100.
void CLCESimple2Dlg::SetSliders(int s, int m, int h)
{
    shadows.SetPos(std::clamp(s, -100, 100));
    midtones.SetPos(std::clamp(m, -100, 100));
    highlights.SetPos(std::clamp(h, -100, 100));
}

std::array<int, 3> CLCESimple2Dlg::GetSliders() { return {shadows.GetPos(), midtones.GetPos(), highlights.GetPos()}; }

LRESULT CLCESimple2Dlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

// If the model has no automatic values the sliders stay where they are; the preview is refreshed
// either way.
void CLCESimple2Dlg::Auto()
{
    double s = 0, m = 0, h = 0;
    if (model.GetAutoSimpleValues(&s, &m, &h))
        SetSliders(SliderOf(s), SliderOf(m), SliderOf(h));
    UpdatePreview(FALSE);
}

void CLCESimple2Dlg::Reset()
{
    SetSliders(0, 0, 0);
    UpdatePreview(FALSE);
}

BOOL CLCESimple2Dlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        case kLightWarning: SetWarning(!warning), UpdatePreview(FALSE); return TRUE;
        case kLightAuto: Auto(); return TRUE;
        case kLightReset: Reset(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// With all three sliders at 0 there is nothing to apply. One nonzero slider is enough, whatever
// its sign.
BOOL CLCESimple2Dlg::CanApply(int)
{
    const auto v = GetSliders();
    return v[0] != 0 || v[1] != 0 || v[2] != 0;
}

void CLCESimple2Dlg::ActivateTool() { StartDragTool(cursor); }

// Moves the sliders to suit the levels under the pointer; -1 stands for a side that is not being
// adjusted. The present values are loaded first, so one the model leaves alone goes back
// unchanged: 35 becomes 0.35 and returns as 35. If the model reports failure, neither the sliders
// nor the preview change.
void CLCESimple2Dlg::Adjust(int darkLevel, int brightLevel)
{
    const auto v = GetSliders();
    double s = v[0] / 100.0, m = v[1] / 100.0, h = v[2] / 100.0;
    if (model.GetAutoSimpleValuesAt(darkLevel, brightLevel, &s, &m, &h))
    {
        SetSliders(SliderOf(s), SliderOf(m), SliderOf(h));
        UpdatePreview(FALSE);
    }
}

// Answers the drag tool. The levels are read at the current pointer position, not where the button
// went down, so the adjustment follows the pointer during a drag. A point outside the analysed
// picture is ignored.
void CLCESimple2Dlg::OnNotify(int code, void* data)
{
    if (code != kDragToolNotify || !data)
        return;
    const auto& e = *static_cast<const DragToolEvent*>(data);
    int bright = 0, dark = 0;
    if (!LevelsAt(e.u, e.v, &bright, &dark))
        return;
    switch (e.kind)
    {
    case kDragPress:
    case kDragMove:
        // Both buttons: the brightening adjustment first, the darkening one from its result.
        if (e.flags & MK_LBUTTON)
            Adjust(-1, bright);
        // A separate test and not an else, so that with both buttons held the second call starts
        // from the sliders the first one has just set.
        if (e.flags & MK_RBUTTON)
            Adjust(dark, -1);
        break;
    // A double click passes both levels in one call, so the model solves for them together
    // whichever button was used.
    case kDragDoubleClick: Adjust(dark, bright); break;
    default: break;
    }
}

BOOL CLCESimple2Dlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                         int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                         const RenderOptions& options)
{
    // The source and the destination pointer are checked before anything is touched, so a refused
    // call leaves the maps and the render key as they were.
    if (!destination || source.IsNull())
        return FALSE;
    const bool quick = IsQuickPass(options);
    // The cached maps belong to one scale, region and pixel format, so a full pass with another
    // key drops them first. A quick pass runs on quickFilter and leaves these maps alone.
    if (!quick && !IsSameRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat()))
        fullFilter.ReleaseMaps();
    // The radius is half the shorter side: a 1200 by 800 source gives 400.
    const int r = std::min(source->GetWidth(), source->GetHeight()) / 2;
    CLCEParams params = BaseParams(r, options);
    params.channelMix = 100;
    params.channelMode = 1;     // colour priority
    params.scaleDarkening = 1;  // darken first
    params.kernelMode = 2;      // the maps' method
    params.shadowLift = 0;
    params.progress = progress;
    params.progressData = context;
    if (!quick)
    {
        fullFilter.SetCaching(true);
        // The analysis is needed once, to give the model its histograms; afterwards slider moves
        // only change the curves. sourceSize is taken at the same time, because LevelsAt scales
        // its fractions by it.
        if (analysisPending)
        {
            sourceSize = source->GetSize();
            if (!fullFilter.Prepare(source, r, r, params.channelMode, params.kernelMode, 0, progress, context, 0.0f,
                                    1.0f))
                return FALSE;
            model.SetHistograms(fullFilter.GetBrighteningHistogram(), fullFilter.GetDarkeningHistogram());
            // Cleared only after the histograms have reached the model. If Prepare fails or is
            // cancelled, the flag stays set and the next full pass tries again.
            analysisPending = false;
            EnableAuto(TRUE);
        }
        RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    }
    // The sliders are read at render time, so the picture shows their present positions: 30 goes
    // to the model as 0.3.
    const auto v = GetSliders();
    model.SetSimple(v[0] / 100.0, v[1] / 100.0, v[2] / 100.0);
    // params holds only pointers to these two arrays, so they must stay in scope until Run has
    // returned.
    double bright[256], dark[256];
    model.GetBrighteningCurve(bright);
    model.GetDarkeningCurve(dark);
    params.brighteningCurve = bright;
    params.darkeningCurve = dark;
    if (quick)
    {
        // A quick pass never marks clipped areas, whatever the warning button says.
        params.showClipping = 0;
        *destination = quickFilter.Run(source, params);
    }
    else
        *destination = fullFilter.Run(source, params);
    if (destination->IsNull())
        return FALSE;
    EnableAuto(TRUE);
    return TRUE;
}

// Loads a preset into the sliders. A missing value keeps its initial 0 and a missing Warning means
// off. An entry that cannot be parsed changes nothing.
void CLCESimple2Dlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    double s = 0, m = 0, h = 0;
    int on = 0;
    doc.GetFloat(u"Shadows", &s);
    doc.GetFloat(u"Midtones", &m);
    doc.GetFloat(u"Highlights", &h);
    doc.GetInt(u"Warning", &on);
    // NaN and infinity have no integer that lround could return, so they are replaced by 0 before
    // the conversion. Finite values out of range are left to the clamp in SetSliders: 1.5 becomes
    // 150 and then 100.
    const auto finite = [](double x) { return std::isfinite(x) ? x : 0.0; };
    SetSliders(SliderOf(finite(s)), SliderOf(finite(m)), SliderOf(finite(h)));
    SetWarning(on);
    UpdatePreview(TRUE);
}

// Writes the values as fractions, so a slider at 30 is stored as 0.3. SetParameters reads these
// same names, so a name must change in both places.
void CLCESimple2Dlg::GetXMLParameterString(std::u16string& out)
{
    const auto v = GetSliders();
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"LCE");
    doc.SetFloat(u"Shadows", v[0] / 100.0);
    doc.SetFloat(u"Midtones", v[1] / 100.0);
    doc.SetFloat(u"Highlights", v[2] / 100.0);
    doc.SetInt(u"Warning", warning);
    out = lighting_pages::XmlOf(doc);
}

BOOL CLCESimple2Dlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    const struct
    {
        UINT name;
        double s, m, h;
    } presets[] = {{kTextPresetShadows, 0.3, 0.2, 0.0}, {kTextPresetHighlights, 0.0, -0.0, -0.3},
                   {kTextPresetBoth, 0.3, 0.2, -0.3}};
    // Each entry gets its own document in the form SetParameters reads. Warning is left out, so
    // choosing one of these presets turns the warning off.
    for (const auto& p : presets)
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"LCE");
        doc.SetFloat(u"Shadows", p.s);
        doc.SetFloat(u"Midtones", p.m);
        doc.SetFloat(u"Highlights", p.h);
        lighting_pages::AddBuiltIn(list, p.name, lighting_pages::XmlOf(doc));
    }
    return TRUE;
}

// ---- light tune ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLCELightTuneDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(WM_LCECURVE_EDIT, OnCurveEdit)
ON_MESSAGE(WM_LCECURVE_PICK_BRIGHTENING, OnPickBrightening)
ON_MESSAGE(WM_LCECURVE_PICK_DARKENING, OnPickDarkening)
END_MESSAGE_MAP()

CLCELightTuneDlg::CLCELightTuneDlg() : CLightingPageBase(kLightTuneTemplate)
{
    curves.SetPerceptual(1);
    curves.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
}

BOOL CLCELightTuneDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kLightingFlags;
    info->renderFlags = kLightingRenderFlags;
    SetTitle(info, kTextTuneTitle);
    return TRUE;
}

int CLCELightTuneDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextTuneName, buffer); }

// Light tune offers no built-in presets; the list is left as it came and the call still reports
// success.
BOOL CLCELightTuneDlg::GetDefaultPresets(IDefaultConfigListSet*) { return TRUE; }

BOOL CLCELightTuneDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    EnableToolTips(TRUE);
    if (CWnd* place = GetDlgItem(kLightCurvePlaceholder))
        curves.CreateInPlace(place, kLightCurvePlaceholder);
    // Automatic scaling is off, so the two fixed scales set below decide how tall the curves are
    // drawn.
    curves.SetAutoScale(FALSE);
    curves.interactive = 1;
    curves.SetPerceptual(1);
    curves.ApplySchemeColors();
    curves.SetBrighteningScale(4.0);
    curves.SetDarkeningScale(2.8);
    curves.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
    // The sliders start from their own present positions, which keeps values that SetParameters
    // stored before the window existed.
    InitSlider(brighteningAmount, kTuneBrighteningAmount, 0, 100, brighteningAmount.GetPos(), kSchemeSliderStyle);
    InitSlider(darkeningAmount, kTuneDarkeningAmount, 0, 100, darkeningAmount.GetPos(), kSchemeSliderStyle);
    InitSlider(contrast, kLightContrast, -50, 50, contrast.GetPos(), kSchemeSliderStyle);
    InitSlider(fillLight, kLightFillLight, 0, 100, fillLight.GetPos(), kSchemeSliderStyle);
    // The plain captions are saved before the first render, because UpdateAmountLabels adds the
    // custom text to them and needs the original to go back to. A missing caption is kept as an
    // empty string.
    labels[0] = brighteningAmount.GetCaption().GetString() ? brighteningAmount.GetCaption().GetString() : u"";
    labels[1] = darkeningAmount.GetCaption().GetString() ? darkeningAmount.GetCaption().GetString() : u"";
    SetUpButtons();
    bandCombo.SubclassDlgItem(kTuneBandCount, this);
    // The entries go in the order of kBandCounts, since the selection handler and
    // LayoutBandSliders use an entry's index as an index into that array. A sorting combo box
    // would break the match.
    for (int n : kBandCounts)
    {
        WCHAR text[64];
        swprintf_s(text, 64, panelcolors::LoadPanelText(kTextBandCount).c_str(), n);
        bandCombo.AddString(text);
    }
    // The count last chosen; a stored value outside 2..9 keeps the present one.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLightTuneKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        DWORD value = 0, type = 0, size = sizeof(value);
        // The type is checked as well as the result, so four bytes of another registry type are
        // not taken for a count. The upper limit protects the band arrays, which hold kMaxBands
        // values.
        if (RegQueryValueExW(key, kLightTuneValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && value >= 2 && value <= DWORD(kMaxBands))
            bands = int(value);
        RegCloseKey(key);
    }
    // Comes after the registry read, because the number and spacing of the sliders depend on
    // bands.
    LayoutBandSliders();
    // The Auto button stays disabled until a render has succeeded; RenderFilteredImage enables it.
    EnableAuto(FALSE);
    UpdatePreview(FALSE);
    return TRUE;
}

// Stores the count that OnInitDialog reads back when the page is next opened. If the key cannot be
// opened the choice simply lasts for this session.
void CLCELightTuneDlg::WriteBandCount()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kLightTuneKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = DWORD(bands);
    RegSetValueExW(key, kLightTuneValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

// Makes the band sliders match the current count and values: missing ones are created, existing
// ones moved, surplus ones destroyed. It may be called repeatedly, and is called after changes to
// bands, b or d as a whole.
void CLCELightTuneDlg::LayoutBandSliders()
{
    // While this is set OnSliderChanged returns at once. Otherwise a change reported during the
    // layout could be read back as an edit by the user and mark the curve as custom.
    updating = 1;
    if (bandCombo.m_hWnd)
    {
        // A count that is valid but not listed in kBandCounts leaves -1, which clears the combo
        // box's selection.
        int entry = -1;
        for (int i = 0; i < 5; ++i)
            if (kBandCounts[i] == bands)
                entry = i;
        bandCombo.SetCurSel(entry);
    }
    RECT r{};
    if (curves.m_hWnd && m_hWnd)
    {
        ::GetWindowRect(curves.m_hWnd, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    }
    // Spreads sliders 24 pixels wide so that the first starts at the curve's left edge and the
    // last ends at its right. With a curve 324 wide and 4 bands the step is (324 - 24) / 3 = 100,
    // giving offsets 0, 100, 200 and 300. A single band would divide by zero, so it gets step 0.
    const int step = bands > 1 ? (r.right - r.left - 24) / (bands - 1) : 0;
    // Each slider is placed behind the one before it in window order, which is also the tab order:
    // the brightening amount, then the brightening bands from left to right, then the darkening
    // bands.
    HWND after = brighteningAmount.m_hWnd;
    for (int row = 0; row < 2 && m_hWnd; ++row)
        for (int i = 0; i < kMaxBands; ++i)
        {
            CSafeFancySlider& slider = row == 0 ? brightSliders[i] : darkSliders[i];
            const UINT id = (row == 0 ? kTuneBrighteningBand : kTuneDarkeningBand) + UINT(i);
            if (i >= bands)
            {
                if (slider.m_hWnd)
                    slider.DestroyWindow();
                continue;
            }
            // The darkening sliders run from -100 to 0 and hang below the curve, while d holds
            // positive amounts, so the sign is turned here: 0.4 is shown as -40. OnSliderChanged
            // turns it back.
            const int value = row == 0 ? SliderOf(b[i]) : -SliderOf(d[i]);
            const RECT place{r.left + i * step, row == 0 ? r.top - 103 : r.bottom + 2, r.left + i * step + 24,
                             row == 0 ? r.top - 2 : r.bottom + 103};
            if (!slider.m_hWnd)
            {
                slider.CreateEx(0, u"CFancySlider", u"", WS_CHILD | WS_TABSTOP, place, this, id);
                InitFancySlider(slider, row == 0 ? 0 : -100, row == 0 ? 100 : 0, value, 9);
                slider.ShowWindow(SW_SHOW);
            }
            else
                slider.MoveWindow(&place, TRUE);
            // Needed for the sliders that already existed; InitFancySlider gives the value only to
            // new ones.
            slider.SetPos(value);
            if (after)
                ::SetWindowPos(slider.m_hWnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = slider.m_hWnd;
        }
    updating = 0;
}

// Recomputes the bands of the requested sides from their amount sliders. The arrays and sliders
// change only if the curve control succeeds, but the side is marked automatic in either case.
// Entries beyond the current count are not touched.
void CLCELightTuneDlg::ApplyAutoBands(bool brightening, bool darkening)
{
    updating = 1;
    if (brightening)
    {
        // The amount is the square of the slider fraction, which gives finer control near zero:
        // position 50 means 0.25. The picking code takes the square root to go the other way.
        const double a = brighteningAmount.GetPos() / 100.0;
        double values[kMaxBands] = {};
        if (curves.SetBrighteningParams(a * a, kBrighteningTolerance, 1.0, bands, values))
        {
            std::copy_n(values, bands, b);
            for (int i = 0; i < bands; ++i)
                if (brightSliders[i].m_hWnd)
                    brightSliders[i].SetPos(SliderOf(b[i]));
        }
        autoBrightening = 1;
    }
    if (darkening)
    {
        const double a = darkeningAmount.GetPos() / 100.0;
        double values[kMaxBands] = {};
        if (curves.SetDarkeningParams(a * a, kDarkeningTolerance, 1.0, bands, values))
        {
            std::copy_n(values, bands, d);
            for (int i = 0; i < bands; ++i)
                if (darkSliders[i].m_hWnd)
                    darkSliders[i].SetPos(-SliderOf(d[i]));
        }
        autoDarkening = 1;
    }
    UpdatePreview(FALSE);
    updating = 0;
}

// The sender's window handle in wParam decides what happens. An amount slider recomputes its own
// side, contrast and fill light need only a new preview, and anything else is taken as a band
// slider.
LRESULT CLCELightTuneDlg::OnSliderChanged(WPARAM wParam, LPARAM)
{
    if (updating)
        return 0;
    HWND from = reinterpret_cast<HWND>(wParam);
    if (from == brighteningAmount.m_hWnd)
        ApplyAutoBands(true, false);
    else if (from == darkeningAmount.m_hWnd)
        ApplyAutoBands(false, true);
    else if (from != contrast.m_hWnd && from != fillLight.m_hWnd)
    {
        // All bands are read back from the sliders, but only the side whose slider moved becomes
        // custom. A darkening slider at -40 gives 0.4.
        for (int i = 0; i < bands; ++i)
        {
            if (brightSliders[i].m_hWnd)
                b[i] = brightSliders[i].GetPos() / 100.0;
            if (darkSliders[i].m_hWnd)
                d[i] = -darkSliders[i].GetPos() / 100.0;
            if (from == brightSliders[i].m_hWnd)
                autoBrightening = 0;
            if (from == darkSliders[i].m_hWnd)
                autoDarkening = 0;
        }
    }
    UpdatePreview(FALSE);
    return 0;
}

// Applies one edit to the band values, whether it came from the curve control or from the picture.
// b0 and d0 hold the values at the start of a drag, and each step is computed from them.
void CLCELightTuneDlg::HandleCurveEdit(const LCECurveEdit& e)
{
    switch (e.kind)
    {
    case kCurveEditBegin:
    case kCurveEditEnd:
        // Both sides are saved, because the side being edited is known only when the first step
        // arrives. Saving again at the end makes the result the base for whatever follows.
        std::copy_n(b, kMaxBands, b0);
        std::copy_n(d, kMaxBands, d0);
        return;
    case kCurveEditStep:
    case kCurveEditWheel:
    {
        // A wheel event has no beginning of its own, so the present values are saved first and the
        // notch is applied to them.
        if (e.kind == kCurveEditWheel)
        {
            std::copy_n(b, kMaxBands, b0);
            std::copy_n(d, kMaxBands, d0);
        }
        const bool all = lighting_pages::KeyDown('A');
        double* value = e.darkening ? d : b;
        double* start = e.darkening ? d0 : b0;
        CSafeFancySlider* sliders = e.darkening ? darkSliders : brightSliders;
        updating = 1;
        for (int i = 0; i < bands; ++i)
        {
            // The bands are spread evenly over levels 0 to 255. With 5 bands the second centre is
            // 255 / 4 = 63.75, rounded to 64; a single band sits at 128.
            const double centre = std::round(bands > 1 ? i * 255.0 / (bands - 1) : 127.5);
            // A bell-shaped weight around the edited level lets neighbouring bands follow more
            // weakly: a centre 30 levels away gets exp(-0.5), about 0.61. Holding A moves every
            // band by the full amount.
            const double w = all ? 1.0 : std::exp(-(centre - e.level) * (centre - e.level) / (2.0 * 30.0 * 30.0));
            // The delta counts from the saved start, so repeated move events do not add up. From
            // 0.4, a delta of 20 at weight 0.61 gives 0.4 + 0.122 = 0.522.
            value[i] = std::clamp(start[i] + e.delta * w / 100.0, 0.0, 1.0);
            if (sliders[i].m_hWnd)
                sliders[i].SetPos(e.darkening ? -SliderOf(value[i]) : SliderOf(value[i]));
            if (e.kind == kCurveEditWheel)
                start[i] = value[i];
        }
        updating = 0;
        (e.darkening ? autoDarkening : autoBrightening) = 0;
        UpdatePreview(FALSE);
        return;
    }
    case kCurveEditPick:
    {
        double amount = e.darkening ? curves.GetAutoDarkeningBand(bands, e.level)
                                    : curves.GetAutoBrighteningBand(bands, e.level);
        // A result that is not finite would survive neither the square root nor the rounding, and
        // a negative one has no real root, so both become 0. An amount of 0.25 sets the slider to
        // 50, which ApplyAutoBands squares back to 0.25.
        amount = std::isfinite(amount) ? std::max(amount, 0.0) : 0.0;
        (e.darkening ? darkeningAmount : brighteningAmount).SetPos(std::min(SliderOf(std::sqrt(amount)), 100));
        ApplyAutoBands(!e.darkening, e.darkening != 0);
        UpdatePreview(FALSE);
        return;
    }
    default: return;
    }
}

// lParam is the address of the edit, read before this returns, so the message has to be sent; with
// a posted one the structure could be gone by then.
LRESULT CLCELightTuneDlg::OnCurveEdit(WPARAM, LPARAM lParam)
{
    // The plain form (lParam 0) follows every step of the control's own handlers: not for this page.
    if (lParam)
        HandleCurveEdit(*reinterpret_cast<const LCECurveEdit*>(lParam));
    return 0;
}

// Turns the control's pick message into the same edit a double click in the picture makes. wParam
// carries the level, and the second field, 0, selects brightening.
LRESULT CLCELightTuneDlg::OnPickBrightening(WPARAM wParam, LPARAM)
{
    HandleCurveEdit(LCECurveEdit{kCurveEditPick, 0, int(wParam), 0});
    return 0;
}

LRESULT CLCELightTuneDlg::OnPickDarkening(WPARAM wParam, LPARAM)
{
    HandleCurveEdit(LCECurveEdit{kCurveEditPick, 1, int(wParam), 0});
    return 0;
}

void CLCELightTuneDlg::Auto()
{
    const double bA = curves.GetAutomaticBrighteningCompression();
    // The darkening side is given half of the automatic compression, so 0.6 becomes 0.3 and the
    // slider goes to 30.
    const double dA = curves.GetAutomaticDarkeningCompression() * 0.5;
    brighteningAmount.SetPos(std::clamp(SliderOf(std::fabs(bA)), 0, 100));
    darkeningAmount.SetPos(std::clamp(SliderOf(std::fabs(dA)), 0, 100));
    ApplyAutoBands(true, true);
    LayoutBandSliders();
    UpdatePreview(FALSE);
}

// The saved start values are cleared along with the bands; otherwise the next step of a drag would
// bring the old values back.
void CLCELightTuneDlg::ClearBands()
{
    std::fill(std::begin(b), std::end(b), 0.0);
    std::fill(std::begin(d), std::end(d), 0.0);
    std::fill(std::begin(b0), std::end(b0), 0.0);
    std::fill(std::begin(d0), std::end(d0), 0.0);
}

// Returns the bands, sliders and warning to neutral and marks both sides automatic, which removes
// the custom text from their labels. The number of bands is kept.
void CLCELightTuneDlg::Reset()
{
    ClearBands();
    brighteningAmount.SetPos(0);
    darkeningAmount.SetPos(0);
    contrast.SetPos(0);
    fillLight.SetPos(0);
    autoBrightening = autoDarkening = 1;
    SetWarning(0);
    LayoutBandSliders();
    UpdatePreview(FALSE);
}

// CB_SETCURSEL does not notify the parent, so the selection message is sent by hand and the change
// takes the same path as a choice made by the user.
void CLCELightTuneDlg::ChooseBandEntry(int entry)
{
    if (bandCombo.m_hWnd)
        bandCombo.SetCurSel(entry);
    SendMessage(WM_COMMAND, MAKEWPARAM(kTuneBandCount, CBN_SELCHANGE), reinterpret_cast<LPARAM>(bandCombo.m_hWnd));
}

BOOL CLCELightTuneDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kTuneBandCount && code == CBN_SELCHANGE)
    {
        const int entry = bandCombo.GetCurSel();
        // With nothing selected GetCurSel returns -1, which must not index the array, so the
        // default count is used.
        const int n = entry >= 0 && entry < 5 ? kBandCounts[entry] : kDefaultBands;
        // Band values belong to the centres of their count: the second of 3 bands sits at 128, the
        // second of 5 at 64. A new count therefore starts from zero, while choosing the same one
        // again keeps the edits.
        if (n != bands)
        {
            bands = n;
            ClearBands();
            LayoutBandSliders();
            UpdatePreview(FALSE);
        }
        WriteBandCount();
        return TRUE;
    }
    if (code == BN_CLICKED)
        switch (id)
        {
        case kLightWarning: SetWarning(!warning), UpdatePreview(FALSE); return TRUE;
        case kLightAuto: Auto(); return TRUE;
        case kLightReset: Reset(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

std::u16string CLCELightTuneDlg::AmountLabel(bool darkening)
{
    const int automatic = darkening ? autoDarkening : autoBrightening;
    std::u16string label = labels[darkening ? 1 : 0];
    if (!automatic)
        label += u" (" + panelcolors::LoadPanelText(kTextCustom) + u")";
    return label;
}

// Called at the start of every render, so it compares first and repaints only when the text really
// differs.
void CLCELightTuneDlg::UpdateAmountLabels()
{
    for (bool darkening : {false, true})
    {
        CSafeFancySlider& slider = darkening ? darkeningAmount : brighteningAmount;
        if (!slider.m_hWnd)
            continue;
        const std::u16string label = AmountLabel(darkening);
        const CString now = slider.GetCaption();
        if (!now.GetString() || label != now.GetString())
        {
            slider.SetLabel(label.c_str());
            slider.Invalidate(FALSE);
        }
    }
}

void CLCELightTuneDlg::ActivateTool() { StartDragTool(curves.GetCursor()); }

void CLCELightTuneDlg::OnNotify(int code, void* data)
{
    if (code != kDragToolNotify || !data)
        return;
    const auto& e = *static_cast<const DragToolEvent*>(data);
    // The right button or Shift selects the darkening side; otherwise the event is for
    // brightening.
    const bool brightening = !(e.flags & MK_RBUTTON) && !(e.flags & MK_SHIFT);
    int pressBright = 0, pressDark = 0, nowBright = 0, nowDark = 0;
    const bool atPress = LevelsAt(e.pressU, e.pressV, &pressBright, &pressDark);
    // A wheel event carries its point as the press point.
    const bool atNow = e.kind == kDragWheel ? LevelsAt(e.pressU, e.pressV, &nowBright, &nowDark)
                                            : LevelsAt(e.u, e.v, &nowBright, &nowDark);
    switch (e.kind)
    {
    case kDragStart: HandleCurveEdit(LCECurveEdit{kCurveEditBegin, 0, 0, 0}); break;
    case kDragEnd: HandleCurveEdit(LCECurveEdit{kCurveEditEnd, 0, 0, 0}); break;
    case kDragMove:
        // A drag belongs to the level under the point where it began, wherever the pointer is now.
        // If that point has no levels the whole drag is ignored.
        if (!atPress)
            break;
        curves.SetHover(pressBright, pressDark);
        // Upward travel strengthens brightening and downward travel strengthens darkening,
        // following the side of the curve the sliders stand on. Pressed at y = 200 and now at 170,
        // brightening gets a delta of 30, which is 0.30 at full weight. Brightening also needs the
        // left button held.
        if (brightening && (e.flags & MK_LBUTTON))
            HandleCurveEdit(LCECurveEdit{kCurveEditStep, 0, pressBright, e.pressY - e.y});
        else if (!brightening)
            HandleCurveEdit(LCECurveEdit{kCurveEditStep, 1, pressDark, e.y - e.pressY});
        break;
    case kDragHover:
        if (atNow)
            curves.SetHover(nowBright, nowDark);
        else
            curves.ClearHover();
        // Keeps the start values up to date while no drag is running, so that the next one begins
        // from the present bands.
        std::copy_n(b, kMaxBands, b0);
        std::copy_n(d, kMaxBands, d0);
        break;
    case kDragWheel:
        if (!atNow)
            break;
        // The direction is reversed for darkening, whose sliders grow downward: turning the wheel
        // up lowers it by 1 and raises brightening by 1, at full weight.
        if (e.flags & MK_SHIFT)
            HandleCurveEdit(LCECurveEdit{kCurveEditWheel, 1, nowDark, e.wheelDelta > 0 ? -1 : 1});
        else
            HandleCurveEdit(LCECurveEdit{kCurveEditWheel, 0, nowBright, e.wheelDelta > 0 ? 1 : -1});
        break;
    case kDragDoubleClick:
        if (atPress)
            HandleCurveEdit(LCECurveEdit{kCurveEditPick, brightening ? 0 : 1, brightening ? pressBright : pressDark, 0});
        break;
    default: break;
    }
}

BOOL CLCELightTuneDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                           int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                           const RenderOptions& options)
{
    if (!destination || source.IsNull())
        return FALSE;
    const bool quick = IsQuickPass(options);
    if (!quick && !IsSameRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat()))
        fullFilter.ReleaseMaps();
    UpdateAmountLabels();
    const int r = std::min(source->GetWidth(), source->GetHeight()) / 2;
    CLCEParams params = BaseParams(r, options);
    // The curves are rebuilt from b and d on every render, so those arrays decide the result,
    // whatever curve was computed last by the automatic functions.
    curves.SetBrighteningBands(bands, b);
    curves.SetDarkeningBands(bands, d);
    double bright[256], dark[256];
    curves.GetBrighteningCurve(bright);
    curves.GetDarkeningCurve(dark);
    params.brighteningCurve = bright;
    params.darkeningCurve = dark;
    params.shadowLift = fillLight.GetPos();
    params.contrast = contrast.GetPos();
    params.progress = progress;
    params.progressData = context;
    if (quick)
    {
        params.showClipping = 0;
        *destination = quickFilter.Run(source, params);
    }
    else
    {
        sourceSize = source->GetSize();
        fullFilter.SetCaching(true);
        // Preparing the maps is given the progress range up to 0.9 and Run the rest, so the
        // indicator advances once over both steps. With caching on, the maps can be used again for
        // the same key.
        if (!fullFilter.Prepare(source, r, r, params.channelMode, params.kernelMode, 0, progress, context, 0.0f, 0.9f))
            return FALSE;
        curves.SetHistograms(fullFilter.GetBrighteningHistogram(), fullFilter.GetDarkeningHistogram());
        params.progressStart = 0.9;
        params.progressEnd = 1.0;
        *destination = fullFilter.Run(source, params);
    }
    if (destination->IsNull())
        return FALSE;
    EnableAuto(TRUE);
    // The key is recorded only once the full pass has produced an image; a pass that fails returns
    // earlier and leaves the old key standing.
    if (!quick)
        RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    return TRUE;
}

// Loads the amounts first, then the count, then the bands, because each later step depends on the
// earlier ones. Values out of range are clamped and missing ones read as 0.
void CLCELightTuneDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    autoBrightening = autoDarkening = 0;
    int brightening = 0, darkening = 0, n = kAbsentBands;
    doc.GetInt(u"Darkening", &darkening);
    doc.GetInt(u"Brightening", &brightening);
    brighteningAmount.SetPos(std::clamp(brightening, 0, 100));
    darkeningAmount.SetPos(std::clamp(darkening, 0, 100));
    // A count outside 2..9 would index the nine bands: it reads as absent.
    if (!doc.GetInt(u"NumToneBands", &n) || n < 2 || n > kMaxBands)
        n = kAbsentBands;
    bands = n;
    ClearBands();
    for (int i = 0; i < bands; ++i)
    {
        int up = 0, down = 0;
        // The names count from 1 and the arrays from 0, so BrightenBand1 goes to b[0]. Values are
        // whole percents: 40 becomes 0.4.
        doc.GetInt(lighting_pages::Numbered(u"BrightenBand", i + 1).c_str(), &up);
        doc.GetInt(lighting_pages::Numbered(u"DarkenBand", i + 1).c_str(), &down);
        b[i] = std::clamp(up / 100.0, 0.0, 1.0);
        d[i] = std::clamp(down / 100.0, 0.0, 1.0);
    }
    int autoB = 0, autoD = 0, contrastValue = 0, fill = 0, on = 0;
    // GetXMLParameterString writes this exact spelling. Changing it on one side only would lose
    // the flag, and a missing flag reads as custom.
    doc.GetInt(u"AutoBrigthening", &autoB);
    doc.GetInt(u"AutoDarkening", &autoD);
    doc.GetInt(u"Contrast", &contrastValue);
    doc.GetInt(u"FillLight", &fill);
    doc.GetInt(u"Warning", &on);
    autoBrightening = autoB ? 1 : 0;
    autoDarkening = autoD ? 1 : 0;
    contrast.SetPos(std::clamp(contrastValue, -50, 50));
    fillLight.SetPos(std::clamp(fill, 0, 100));
    SetWarning(on);
    // An automatic side is recomputed from its amount, replacing the band values just read. The
    // layout follows, so that the sliders show the final numbers.
    if (autoBrightening || autoDarkening)
        ApplyAutoBands(autoBrightening != 0, autoDarkening != 0);
    LayoutBandSliders();
    UpdatePreview(FALSE);
}

// Stores whole percents, with darkening bands as positive numbers although their sliders show
// negative ones. All bands up to the current count are written, for automatic sides as well.
void CLCELightTuneDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"LCE");
    doc.SetInt(u"NumToneBands", bands);
    for (int i = 0; i < bands; ++i)
        doc.SetInt(lighting_pages::Numbered(u"BrightenBand", i + 1).c_str(), SliderOf(b[i]));
    for (int i = 0; i < bands; ++i)
        doc.SetInt(lighting_pages::Numbered(u"DarkenBand", i + 1).c_str(), SliderOf(d[i]));
    doc.SetInt(u"AutoBrigthening", autoBrightening);
    doc.SetInt(u"AutoDarkening", autoDarkening);
    doc.SetInt(u"Brightening", brighteningAmount.GetPos());
    doc.SetInt(u"Darkening", darkeningAmount.GetPos());
    doc.SetInt(u"Contrast", contrast.GetPos());
    doc.SetInt(u"FillLight", fillLight.GetPos());
    doc.SetInt(u"Warning", warning);
    out = lighting_pages::XmlOf(doc);
}

// ---- light curves -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLCELightCurveDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(WM_LCECURVE_EDIT, OnCurveEdit)
ON_MESSAGE(WM_LCECURVE_PICK_BRIGHTENING, OnPickBrightening)
ON_MESSAGE(WM_LCECURVE_PICK_DARKENING, OnPickDarkening)
ON_MESSAGE(kFirstAnalysisReady, OnFirstAnalysis)
END_MESSAGE_MAP()

CLCELightCurveDlg::CLCELightCurveDlg() : CLightingPageBase(kLightCurvesTemplate)
{
    curves.SetPerceptual(1);
    curves.SetMaxFactors(kPanelBrighteningFactor, kPanelDarkeningFactor);
    // The output histogram is collected because the curve display is given it together with the
    // luminance histogram.
    fullFilter.SetCollectOutputHistogram(true);
    brighteningStrength.SetPos(100);
    darkeningStrength.SetPos(100);
    scale.SetPos(10);
}

BOOL CLCELightCurveDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kLightingFlags;
    info->renderFlags = kLightingRenderFlags;
    SetTitle(info, kTextCurvesTitle);
    return TRUE;
}

int CLCELightCurveDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextCurvesName, buffer); }

// Positions up to 100 map straight to 0 to 1; above that the strength rises four times as fast.
// Position 150 gives 0.5 * 4 + 1 = 3 and 200 gives 5. Both parts meet at 1, so there is no jump.
double CLCELightCurveDlg::BrighteningStrength(int position)
{
    const double v = position / 100.0;
    return v <= 1.0 ? v : (v - 1.0) * 4.0 + 1.0;
}

// Above 100 the rise is cubic, gentle at first and steep near the end: 150 gives 0.125 * 5 + 1 =
// 1.625 and 200 gives 6.
double CLCELightCurveDlg::DarkeningStrength(int position)
{
    const double v = position / 100.0;
    return v <= 1.0 ? v : std::pow(v - 1.0, 3.0) * 5.0 + 1.0;
}

// The inverse of BrighteningStrength, so 3 gives 100 * (2 / 4 + 1) = 150. The result is not
// limited to the slider's range; callers clamp it. A change to either function must be made in
// both.
int CLCELightCurveDlg::BrighteningStrengthPosition(double s)
{
    return int(std::lround(s <= 1.0 ? 100.0 * s : 100.0 * ((s - 1.0) / 4.0 + 1.0)));
}

// The inverse of DarkeningStrength: 1.625 gives a cube root of 0.5 and so position 150.
int CLCELightCurveDlg::DarkeningStrengthPosition(double s)
{
    return int(std::lround(s <= 1.0 ? 100.0 * s : 100.0 * (std::cbrt((s - 1.0) / 5.0) + 1.0)));
}

// The radius grows with the square of the scale. At scale 10, e is 100 and the result is half the
// shorter side, as on the other two pages. At scale 1, e is 28, and 784 / 10000 of a half side of
// 400 is 31. MulDiv keeps a 64-bit product, so large pictures do not overflow.
int CLCELightCurveDlg::Radius(int scaleValue, int width, int height)
{
    const int e = 8 * scaleValue + 20;
    return MulDiv(e * e, std::min(width, height) / 2, 10000);
}

// Any id not listed returns the fill light slider, so pass only ids of this page's sliders.
CSafeFancySlider& CLCELightCurveDlg::GetSlider(UINT id)
{
    switch (id)
    {
    case kCurveBrighteningAmount: return brighteningAmount;
    case kCurveBrighteningStrength: return brighteningStrength;
    case kCurveDarkeningAmount: return darkeningAmount;
    case kCurveDarkeningStrength: return darkeningStrength;
    case kCurveScale: return scale;
    case kLightContrast: return contrast;
    default: return fillLight;
    }
}

// Moves the slider and then sends the change message itself, so the curves are updated just as if
// the user had dragged it. The window handle is what OnSliderChanged uses to tell the sliders
// apart.
void CLCELightCurveDlg::MoveSlider(UINT id, int position)
{
    CSafeFancySlider& slider = GetSlider(id);
    slider.SetPos(position);
    SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(slider.m_hWnd), 0);
}

BOOL CLCELightCurveDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    EnableToolTips(TRUE);
    const struct
    {
        CSafeFancySlider* slider;
        UINT id;
        int minimum, maximum, option;
    } sliders[] = {{&brighteningAmount, kCurveBrighteningAmount, 0, 100, 34},
                   {&brighteningStrength, kCurveBrighteningStrength, 0, 200, 34},
                   {&darkeningAmount, kCurveDarkeningAmount, 0, 100, 34},
                   {&darkeningStrength, kCurveDarkeningStrength, 0, 200, 34},
                   {&scale, kCurveScale, 1, 10, kSchemeSliderStyle},
                   {&contrast, kLightContrast, -50, 50, kSchemeSliderStyle},
                   {&fillLight, kLightFillLight, 0, 100, kSchemeSliderStyle}};
    for (const auto& s : sliders)
        InitSlider(*s.slider, s.id, s.minimum, s.maximum, s.slider->GetPos(), s.option);
    for (CSafeFancySlider* s : {&brighteningAmount, &brighteningStrength, &darkeningAmount, &darkeningStrength})
        s->SetStep(10, FALSE, FALSE);
    scale.SetStep(1, FALSE, FALSE);
    // The captions are saved before a render can replace them with the custom text.
    labels[0] = brighteningAmount.GetCaption().GetString() ? brighteningAmount.GetCaption().GetString() : u"";
    labels[1] = darkeningAmount.GetCaption().GetString() ? darkeningAmount.GetCaption().GetString() : u"";
    SetUpButtons();
    for (UINT id : {kCurveBrighteningMenu, kCurveDarkeningMenu})
        if (HWND button = ::GetDlgItem(m_hWnd, int(id)))
            ::ShowWindow(button, SW_HIDE);
    if (CWnd* place = GetDlgItem(kLightCurvePlaceholder))
        curves.CreateInPlace(place, kLightCurvePlaceholder);
    curves.interactive = 1;
    curves.SetShowAuxHistograms(auxFlag);
    curves.SetShowHistograms(histogramsFlag);
    curves.SetShowStatistics(histogramsFlag);
    curves.SetAutoScale(autoScaleFlag);
    curves.ApplySchemeColors();
    EnableAuto(FALSE);
    // The curve sliders stay disabled until a render has succeeded, since the automatic curves are
    // built from histograms that do not exist yet.
    for (CSafeFancySlider* s : {&brighteningAmount, &brighteningStrength, &darkeningAmount, &darkeningStrength, &scale})
        s->EnableWindow(FALSE);
    UpdatePreview(FALSE);
    // Makes the next full pass analyse the picture even though the scale slider has not moved.
    firstRenderPending = true;
    return TRUE;
}

// Squares the slider fraction, so position 50 is an amount of 0.25. SetAmountSlider is the inverse
// and the two must stay matched.
double CLCELightCurveDlg::Amount(bool darkening)
{
    const double v = (darkening ? darkeningAmount : brighteningAmount).GetPos() / 100.0;
    return v * v;
}

void CLCELightCurveDlg::SetAmountSlider(bool darkening, double amount)
{
    amount = std::isfinite(amount) ? std::max(amount, 0.0) : 0.0;
    (darkening ? darkeningAmount : brighteningAmount).SetPos(std::min(SliderOf(std::sqrt(amount)), 100));
}

// Rebuilds one side from its amount and strength sliders, so both must be set before the call. The
// null pointer means that no band values are wanted back.
bool CLCELightCurveDlg::BuildAutomatic(bool darkening)
{
    return darkening ? curves.SetDarkeningParams(Amount(true), kDarkeningTolerance,
                                                 DarkeningStrength(darkeningStrength.GetPos()), 5, nullptr)
                     : curves.SetBrighteningParams(Amount(false), kBrighteningTolerance,
                                                   BrighteningStrength(brighteningStrength.GetPos()), 5, nullptr);
}

// After a curve has been edited, curve and strength slider must agree again, and either can give
// way. When exactly one of Ctrl and the inverted setting is on, the curves are fitted to the
// sliders; when both or neither are, the sliders move to match the curves' headroom.
void CLCELightCurveDlg::SyncStrengthSliders()
{
    const bool ctrl = lighting_pages::KeyDown(VK_CONTROL);
    if (ctrl != (invertCtrl != 0))
    {
        curves.NormalizeBrightening(true, true, kBrighteningTolerance, BrighteningStrength(brighteningStrength.GetPos()));
        curves.NormalizeDarkening(true, true, kDarkeningTolerance, DarkeningStrength(darkeningStrength.GetPos()));
    }
    else
    {
        brighteningStrength.SetPos(
            std::clamp(BrighteningStrengthPosition(curves.GetBrighteningHeadroom(kBrighteningTolerance)), 0, 200));
        darkeningStrength.SetPos(
            std::clamp(DarkeningStrengthPosition(curves.GetDarkeningHeadroom(kDarkeningTolerance)), 0, 200));
    }
}

LRESULT CLCELightCurveDlg::OnSliderChanged(WPARAM wParam, LPARAM)
{
    HWND from = reinterpret_cast<HWND>(wParam);
    if (from == brighteningAmount.m_hWnd)
    {
        BuildAutomatic(false);
        autoBrightening = 1;
    }
    else if (from == darkeningAmount.m_hWnd)
    {
        BuildAutomatic(true);
        autoDarkening = 1;
    }
    else if (from == brighteningStrength.m_hWnd)
    {
        // An automatic side can be rebuilt for the new strength. A custom one is only normalised
        // to it, because a rebuild would replace the curve the user drew.
        if (autoBrightening)
            BuildAutomatic(false);
        else
            curves.NormalizeBrightening(true, true, kBrighteningTolerance,
                                        BrighteningStrength(brighteningStrength.GetPos()));
    }
    else if (from == darkeningStrength.m_hWnd)
    {
        if (autoDarkening)
            BuildAutomatic(true);
        else
            curves.NormalizeDarkening(true, true, kDarkeningTolerance, DarkeningStrength(darkeningStrength.GetPos()));
    }
    UpdatePreview(FALSE);
    return 0;
}

// A nonzero wParam means that the darkening curve was edited. That side becomes custom, so later
// strength changes normalise it and do not rebuild it.
LRESULT CLCELightCurveDlg::OnCurveEdit(WPARAM wParam, LPARAM)
{
    UpdatePreview(FALSE);
    SyncStrengthSliders();
    (wParam ? autoDarkening : autoBrightening) = 0;
    return 0;
}

// With Ctrl the curve is changed at the picked level and becomes custom. Without it, the amount
// for that level is looked up, put on the slider and the whole side is rebuilt as automatic.
// Returns 1 when the preview was refreshed and 0 when the rebuild failed.
LRESULT CLCELightCurveDlg::Pick(bool darkening, int level)
{
    if (lighting_pages::KeyDown(VK_CONTROL))
    {
        darkening ? curves.ModifyDarkeningAt(level, kDarkeningTolerance)
                  : curves.ModifyBrighteningAt(level, kBrighteningTolerance);
        SyncStrengthSliders();
        (darkening ? autoDarkening : autoBrightening) = 0;
    }
    else
    {
        const double a =
            darkening ? curves.FindDarkeningLevel(level, kDarkeningTolerance, DarkeningStrength(darkeningStrength.GetPos()))
                      : curves.FindBrighteningLevel(level, kBrighteningTolerance,
                                                    BrighteningStrength(brighteningStrength.GetPos()));
        SetAmountSlider(darkening, a);
        // BuildAutomatic reads the amount back from the slider, so the slider has to be set first.
        // On failure the side's automatic flag is left as it was.
        if (!BuildAutomatic(darkening))
            return 0;
        (darkening ? autoDarkening : autoBrightening) = 1;
    }
    UpdatePreview(FALSE);
    return 1;
}

LRESULT CLCELightCurveDlg::OnPickBrightening(WPARAM wParam, LPARAM) { return Pick(false, int(wParam)); }
LRESULT CLCELightCurveDlg::OnPickDarkening(WPARAM wParam, LPARAM) { return Pick(true, int(wParam)); }

void CLCELightCurveDlg::Auto()
{
    brighteningStrength.SetPos(100);
    darkeningStrength.SetPos(100);
    const double c = curves.GetAutomaticBrighteningCompression();
    SetAmountSlider(false, c);
    // Uses the exact amount and not BuildAutomatic, which would read the rounded slider: 0.3 puts
    // the slider at 55, and 55 squared is 0.3025.
    curves.SetBrighteningParams(c, kBrighteningTolerance, BrighteningStrength(brighteningStrength.GetPos()), 9, nullptr);
    darkeningAmount.SetPos(0);
    curves.SetDarkeningParams(0, kDarkeningTolerance, DarkeningStrength(darkeningStrength.GetPos()), 9, nullptr);
    autoBrightening = autoDarkening = 1;
    UpdatePreview(FALSE);
}

void CLCELightCurveDlg::Reset()
{
    brighteningStrength.SetPos(100);
    darkeningStrength.SetPos(100);
    brighteningAmount.SetPos(0);
    darkeningAmount.SetPos(0);
    contrast.SetPos(0);
    fillLight.SetPos(0);
    scale.SetPos(10);
    curves.ResetBrighteningCurve();
    curves.ResetDarkeningCurve();
    // The rebuild comes last, because it reads the amounts and strengths that were just put back
    // on the sliders.
    BuildAutomatic(false);
    BuildAutomatic(true);
    UpdatePreview(FALSE);
}

// Reached through the message posted by the first full pass. That pass had no histograms when it
// began, so the curves are built now and another preview is requested.
LRESULT CLCELightCurveDlg::OnFirstAnalysis(WPARAM, LPARAM)
{
    BuildAutomatic(false);
    BuildAutomatic(true);
    UpdatePreview(FALSE);
    return 0;
}

// Carries out a command from the curve menu; darkening tells which side's button opened it. The
// display settings apply to both sides. An unknown item returns without a new preview.
void CLCELightCurveDlg::RunMenuItem(UINT item, bool darkening)
{
    switch (item)
    {
    case kMenuInvertCtrl: invertCtrl = !invertCtrl; break;
    case kMenuAutomaticAmount:
        (darkening ? darkeningStrength : brighteningStrength).SetPos(100);
        if (darkening)
            darkeningAmount.SetPos(std::clamp(SliderOf(curves.GetAutomaticDarkeningCompression()), 0, 100));
        else
            SetAmountSlider(false, curves.GetAutomaticBrighteningCompression());
        BuildAutomatic(darkening);
        (darkening ? autoDarkening : autoBrightening) = 1;
        break;
    case kMenuNoChange:
        (darkening ? darkeningStrength : brighteningStrength).SetPos(100);
        (darkening ? darkeningAmount : brighteningAmount).SetPos(0);
        BuildAutomatic(darkening);
        (darkening ? autoDarkening : autoBrightening) = 1;
        break;
    case kMenuAuxHistograms:
        auxFlag = !auxFlag;
        curves.SetShowAuxHistograms(auxFlag);
        break;
    case kMenuHistograms:
        histogramsFlag = !histogramsFlag;
        curves.SetShowHistograms(histogramsFlag);
        curves.SetShowStatistics(histogramsFlag);
        break;
    case kMenuAutoScale:
        autoScaleFlag = !autoScaleFlag;
        curves.SetAutoScale(autoScaleFlag);
        // Turning automatic scaling off needs fixed scales to draw with, so they are set at that
        // moment.
        if (!autoScaleFlag)
        {
            curves.SetBrighteningScale(5);
            curves.SetDarkeningScale(3);
        }
        break;
    default: return;
    }
    UpdatePreview(FALSE);
}

BOOL CLCELightCurveDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
        switch (id)
        {
        case kLightWarning: SetWarning(!warning), UpdatePreview(FALSE); return TRUE;
        case kCurveRefresh: UpdatePreview(FALSE); return TRUE;
        case kLightAuto: Auto(); return TRUE;
        case kLightReset: Reset(); return TRUE;
        case kCurveBrighteningMenu:
        case kCurveDarkeningMenu:
        {
            // The menu is loaded afresh each time and destroyed after use, so its check marks
            // always come from the page's flags.
            HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kLightCurveMenu));
            if (!menu)
                return TRUE;
            HMENU popup = ::GetSubMenu(menu, 0);
            const struct
            {
                UINT item;
                int on;
            } checks[] = {{kMenuInvertCtrl, invertCtrl}, {kMenuAuxHistograms, auxFlag}, {kMenuHistograms, histogramsFlag},
                          {kMenuAutoScale, autoScaleFlag}};
            for (const auto& c : checks)
                ::CheckMenuItem(popup, c.item, MF_BYCOMMAND | (c.on ? MF_CHECKED : MF_UNCHECKED));
            RECT r{};
            ::GetWindowRect(::GetDlgItem(m_hWnd, int(id)), &r);
            // TPM_RETURNCMD makes the call return the chosen item and not send a command message;
            // 0 means the menu was closed without a choice.
            const UINT chosen =
                UINT(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN, r.left, r.bottom, 0, m_hWnd, nullptr));
            ::DestroyMenu(menu);
            if (chosen)
                RunMenuItem(chosen, id == kCurveDarkeningMenu);
            return TRUE;
        }
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

void CLCELightCurveDlg::UpdateAmountLabels()
{
    for (bool darkening : {false, true})
    {
        CSafeFancySlider& slider = darkening ? darkeningAmount : brighteningAmount;
        if (!slider.m_hWnd)
            continue;
        // Option 34 writes " = value" after the caption: an automatic side shows its label with
        // the value, a custom side the custom text alone.
        const bool automatic = (darkening ? autoDarkening : autoBrightening) != 0;
        const std::u16string label = automatic ? labels[darkening ? 1 : 0] : panelcolors::LoadPanelText(kTextCustom);
        CBitmapSlider& inner = slider.GetSlider();
        // The full caption text is compared before and after, so the slider is repainted only when
        // the visible text has changed, although this runs at every render.
        const CString before = inner.GetCaptionText();
        inner.SetShowValue(automatic);
        const CString now = slider.GetCaption();
        if (!now.GetString() || label != now.GetString())
            slider.SetLabel(label.c_str());
        if (inner.GetCaptionText() != before)
            slider.Invalidate(FALSE);
    }
}

void CLCELightCurveDlg::ActivateTool() { StartDragTool(curves.GetCursor()); }

void CLCELightCurveDlg::OnNotify(int code, void* data)
{
    if (code != kDragToolNotify || !data)
        return;
    const auto& e = *static_cast<const DragToolEvent*>(data);
    const bool brightening = !(e.flags & MK_RBUTTON) && !(e.flags & MK_SHIFT);
    int pressBright = 0, pressDark = 0, nowBright = 0, nowDark = 0;
    const bool atPress = LevelsAt(e.pressU, e.pressV, &pressBright, &pressDark);
    // A wheel event carries its point as the press point.
    const bool atNow = e.kind == kDragWheel ? LevelsAt(e.pressU, e.pressV, &nowBright, &nowDark)
                                            : LevelsAt(e.u, e.v, &nowBright, &nowDark);
    const bool aKey = lighting_pages::KeyDown('A');
    switch (e.kind)
    {
    // The curves are saved when the drag starts, because each later move reports its whole
    // distance from the press point.
    case kDragStart: curves.SaveCurves(); break;
    case kDragEnd: curves.ForgetSavedCurves(); break;
    case kDragMove:
        if (!atPress)
            break;
        curves.SetHover(pressBright, pressDark);
        if (!aKey)
        {
            // The full travel since the press is passed on, scaled by 20: 30 pixels up gives 600.
            // Here upward is positive for both sides.
            curves.Adjust(brightening ? 0 : 1, brightening ? pressBright : pressDark, (e.pressY - e.y) * 20);
            SyncStrengthSliders();
            UpdatePreview(FALSE);
            (brightening ? autoBrightening : autoDarkening) = 0;
        }
        else
        {
            // With A held the drag changes the strength. The saved curves are dropped and taken
            // again around the change, so a later move without A starts from the new curves.
            curves.ForgetSavedCurves();
            if (brightening)
                MoveSlider(kCurveBrighteningStrength, brighteningStrength.GetPos() + (lastEventY - e.y));
            else
                MoveSlider(kCurveDarkeningStrength, darkeningStrength.GetPos() + (e.y - lastEventY));
            curves.SaveCurves();
        }
        break;
    case kDragHover:
        if (atNow)
            curves.SetHover(nowBright, nowDark);
        else
            curves.ClearHover();
        break;
    case kDragWheel:
        if (!atNow)
            break;
        if (aKey)
        {
            const bool dark = (e.flags & MK_SHIFT) != 0;
            const UINT id = dark ? kCurveDarkeningStrength : kCurveBrighteningStrength;
            // One wheel event moves the strength by one position, whatever the size of its delta;
            // without A the delta itself goes to the curve.
            MoveSlider(id, GetSlider(id).GetPos() + (e.wheelDelta > 0 ? 1 : -1));
        }
        else
        {
            const bool dark = (e.flags & MK_SHIFT) != 0;
            curves.Adjust(dark ? 1 : 0, dark ? nowDark : nowBright, e.wheelDelta);
            (dark ? autoDarkening : autoBrightening) = 0;
            SyncStrengthSliders();
            UpdatePreview(FALSE);
        }
        break;
    case kDragDoubleClick:
        if (atPress)
        {
            // The pick is sent as the curve control's own message, so a double click in the
            // picture and one on the curve end in the same handler, including its Ctrl behaviour.
            if ((e.flags & MK_RBUTTON) || (e.flags & MK_SHIFT))
                SendMessage(WM_LCECURVE_PICK_DARKENING, WPARAM(pressDark), 0);
            else if (e.flags & MK_LBUTTON)
                SendMessage(WM_LCECURVE_PICK_BRIGHTENING, WPARAM(pressBright), 0);
        }
        break;
    default: break;
    }
    // Recorded for every kind of event, so that the first move of a drag with A held has a recent
    // position to measure from.
    lastEventY = e.y;
}

BOOL CLCELightCurveDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                            int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                            const RenderOptions& options)
{
    if (!destination || source.IsNull())
        return FALSE;
    const bool quick = IsQuickPass(options);
    if (!quick && !IsSameRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat()))
        fullFilter.ReleaseMaps();
    UpdateAmountLabels();
    const bool scaleChanged = scale.GetPos() != lastScale;
    const int r = Radius(scale.GetPos(), source->GetWidth(), source->GetHeight());
    // The tuning file's settings, read at every render.
    const std::u16string tuning = LocalMeansTuningFile();
    // The fallback values 2, 1 and 1 match what the simple page sets in code. Reading them here
    // means an edit to the file takes effect at the next render.
    const int method = int(GetPrivateProfileIntW(u"LCE", u"LocalMinMaxMethod", 2, tuning.c_str()));
    const int priority = int(GetPrivateProfileIntW(u"LCE", u"ColorPriority", 1, tuning.c_str()));
    const int darkenFirst = int(GetPrivateProfileIntW(u"LCE", u"DarkenFirst", 1, tuning.c_str()));
    // The analysis is repeated only when the radius changed or none has been done; other changes
    // reuse its histograms. A quick pass skips it and leaves the flag for the next full one.
    if (!quick && (firstRenderPending || scaleChanged))
    {
        sourceSize = source->GetSize();
        fullFilter.SetCaching(true);
        if (!fullFilter.Prepare(source, r, r, priority, method, 0, progress, context, 0.0f, 1.0f))
            return FALSE;
        curves.SetHistograms(fullFilter.GetBrighteningHistogram(), fullFilter.GetDarkeningHistogram());
        curves.SetLuminanceHistograms(fullFilter.GetLuminanceHistogram(), fullFilter.GetOutputHistogram());
        // Recorded only after Prepare has succeeded, so a cancelled analysis still counts as a
        // changed scale next time.
        lastScale = scale.GetPos();
        if (firstRenderPending)
        {
            firstRenderPending = false;
            // Posted and not sent, so the render goes on without waiting for the handler, which
            // itself asks for a new preview.
            PostMessage(kFirstAnalysisReady, 0, 0);
        }
        else
        {
            // New histograms make the old curves out of date. Automatic sides are rebuilt from
            // them, while custom sides keep their curve and are normalised to the strength slider.
            if (autoBrightening)
                BuildAutomatic(false);
            else
                curves.NormalizeBrightening(true, true, kBrighteningTolerance,
                                            BrighteningStrength(brighteningStrength.GetPos()));
            if (autoDarkening)
                BuildAutomatic(true);
            else
                curves.NormalizeDarkening(true, true, kDarkeningTolerance, DarkeningStrength(darkeningStrength.GetPos()));
        }
        RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    }
    CLCEParams params = BaseParams(r, options);
    double bright[256], dark[256];
    curves.GetBrighteningCurve(bright);
    curves.GetDarkeningCurve(dark);
    params.brighteningCurve = bright;
    params.darkeningCurve = dark;
    params.channelMode = priority;
    params.scaleDarkening = darkenFirst;
    params.kernelMode = method;
    params.shadowLift = fillLight.GetPos();
    params.contrast = contrast.GetPos();
    params.progress = progress;
    params.progressData = context;
    if (quick)
    {
        params.showClipping = 0;
        *destination = quickFilter.Run(source, params);
    }
    else
        *destination = fullFilter.Run(source, params);
    if (destination->IsNull())
        return FALSE;
    EnableAuto(TRUE);
    for (CSafeFancySlider* s : {&brighteningAmount, &brighteningStrength, &darkeningAmount, &darkeningStrength, &scale})
        if (s->m_hWnd)
            s->EnableWindow(TRUE);
    if (!quick)
        RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    return TRUE;
}

void CLCELightCurveDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    // These starting values stand for missing entries: full scale, normal strength of 100 and both
    // sides automatic.
    int on = 0, scaleValue = 10, contrastValue = 0, fill = 0, bComp = 0, dComp = 0, bAmp = 100, dAmp = 100,
        customB = 0, customD = 0;
    doc.GetInt(u"Warning", &on);
    doc.GetInt(u"Scale", &scaleValue);
    doc.GetInt(u"Contrast", &contrastValue);
    doc.GetInt(u"FillLight", &fill);
    doc.GetInt(u"BrighteningCompression", &bComp);
    doc.GetInt(u"DarkeningCompression", &dComp);
    doc.GetInt(u"BrighteningAmplitude", &bAmp);
    doc.GetInt(u"DarkeningAmplitude", &dAmp);
    doc.GetInt(u"CustomBrighteningCurve", &customB);
    doc.GetInt(u"CustomDarkeningCurve", &customD);
    // The curves: 256 gains each; a list of another length is cut or filled with 1, gains below 1 read as 1.
    for (bool darkening : {false, true})
    {
        double curve[256];
        std::fill(std::begin(curve), std::end(curve), 1.0);
        int count = 0;
        doc.GetFloatArray(darkening ? u"DarkeningCurve" : u"BrighteningCurve", curve, &count, 256);
        // Entries past the delivered count and values that are not finite become 1, which is a
        // gain without effect; 0.8 is raised to 1.
        for (int i = 0; i < 256; ++i)
            curve[i] = i < count && std::isfinite(curve[i]) ? std::max(curve[i], 1.0) : 1.0;
        darkening ? curves.SetDarkeningCurve(curve) : curves.SetBrighteningCurve(curve);
    }
    SetWarning(on);
    scale.SetPos(std::clamp(scaleValue, 1, 10));
    // Marks the loaded scale as already in use, so the next render does not take it for a slider
    // move and normalise the curves just loaded.
    lastScale = scale.GetPos();
    contrast.SetPos(std::clamp(contrastValue, -50, 50));
    fillLight.SetPos(std::clamp(fill, 0, 100));
    // The file holds the amount in percent and not the slider position: 25 is 0.25 and puts the
    // slider at 50. The marker -1 becomes 0 here and is handled further down.
    SetAmountSlider(false, std::max(bComp, 0) / 100.0);
    SetAmountSlider(true, std::max(dComp, 0) / 100.0);
    autoBrightening = customB ? 0 : 1;
    autoDarkening = customD ? 0 : 1;
    // For a custom side this brings strength slider and loaded curve into agreement. An automatic
    // side gets its stored strength in the blocks below, which therefore have to come after it.
    SyncStrengthSliders();
    if (autoBrightening)
    {
        brighteningStrength.SetPos(std::clamp(bAmp, 0, 200));
        // A stored -1 asks for the automatic compression of the present picture and not a fixed
        // amount. Strength and amount are both on the sliders before BuildAutomatic reads them.
        const double c = bComp == -1 ? curves.GetAutomaticBrighteningCompression() : Amount(false);
        SetAmountSlider(false, c);
        BuildAutomatic(false);
    }
    if (autoDarkening)
    {
        darkeningStrength.SetPos(std::clamp(dAmp, 0, 200));
        const double c = dComp == -1 ? curves.GetAutomaticDarkeningCompression() : Amount(true);
        SetAmountSlider(true, c);
        BuildAutomatic(true);
    }
    UpdatePreview(FALSE);
}

// Amounts are stored squared, in percent, so a slider at 50 is written as 25, while strengths are
// written as plain slider positions. Both curves are always included; for an automatic side the
// loader rebuilds the curve from amount and strength.
void CLCELightCurveDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Light Curves");
    doc.SetInt(u"Warning", warning);
    doc.SetInt(u"Scale", scale.GetPos());
    doc.SetInt(u"Contrast", contrast.GetPos());
    doc.SetInt(u"FillLight", fillLight.GetPos());
    doc.SetInt(u"BrighteningCompression", SliderOf(Amount(false)));
    doc.SetInt(u"DarkeningCompression", SliderOf(Amount(true)));
    doc.SetInt(u"BrighteningAmplitude", brighteningStrength.GetPos());
    doc.SetInt(u"DarkeningAmplitude", darkeningStrength.GetPos());
    doc.SetInt(u"CustomBrighteningCurve", autoBrightening ? 0 : 1);
    doc.SetInt(u"CustomDarkeningCurve", autoDarkening ? 0 : 1);
    double bright[256], dark[256];
    curves.GetBrighteningCurve(bright);
    curves.GetDarkeningCurve(dark);
    doc.SetFloatArray(u"BrighteningCurve", bright, 256);
    doc.SetFloatArray(u"DarkeningCurve", dark, 256);
    out = lighting_pages::XmlOf(doc);
}

// Offers one neutral preset. Contrast, fill light and the curves are left out, and SetParameters
// reads those as 0, 0 and a gain of 1 throughout.
BOOL CLCELightCurveDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Light Curves");
    doc.SetInt(u"Warning", 0);
    doc.SetInt(u"Scale", 10);
    doc.SetInt(u"BrighteningCompression", 0);
    doc.SetInt(u"DarkeningCompression", 0);
    doc.SetInt(u"BrighteningAmplitude", 100);
    doc.SetInt(u"DarkeningAmplitude", 100);
    doc.SetInt(u"CustomBrighteningCurve", 0);
    doc.SetInt(u"CustomDarkeningCurve", 0);
    lighting_pages::AddBuiltIn(list, kTextLightCurvesPreset, lighting_pages::XmlOf(doc));
    return TRUE;
}
