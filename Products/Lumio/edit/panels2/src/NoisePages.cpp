/*
 * Provides the noise removal page, the noise adding page and the sheet that holds them. A change
 * in the controls calls UpdatePreview; RenderFilteredImage then gathers the current settings,
 * passes them to Render, which runs the imaging filter, and remembers the render key on success.
 * Settings leave as XML through GetXMLParameterString and come back through SetParameters, so both
 * must use the same names. The removal page reads its method from the radio buttons, while the
 * adding page also mirrors choices, colours and seed in fields that have to stay in step with its
 * controls.
 */
#include "Products/Lumio/edit/panels2/NoisePages.h"

#include "PageXml.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/AddNoise.h"
#include "Common/imaging/FilterParams.h"
#include "Common/ui/ColorPicker.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Time.h"

#include <cstdlib>
#include "Common/imaging/Median.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Common/ui/FancySlider.h"

using namespace panels2;

namespace
{
// The radio of each method, in "Type" order.
constexpr UINT kMethodRadios[] = {kNoiseDespeckle, kNoiseMedian0, kNoiseMedian1, kNoiseMedian2, kNoisePyramid};
} // namespace

// Slider changes arrive as a message of their own, while button clicks go through OnCommand.
BEGIN_MESSAGE_MAP(CNoiseRemoveDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CNoiseRemoveDlg::CNoiseRemoveDlg() : CTabFilterPage(kNoiseRemoveTemplate) {}

CNoiseRemoveDlg::~CNoiseRemoveDlg()
{
    // Done here, while the object is still a CNoiseRemoveDlg; in the base destructor its own
    // message handlers would no longer be reached.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CNoiseRemoveDlg::CreatePage(CWnd* parent) { return Create(kNoiseRemoveTemplate, parent); }

void CNoiseRemoveDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kNoiseReset, resetButton);
}

BOOL CNoiseRemoveDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kNoiseRemoveFlags;
    info->renderFlags = kNoiseRemoveRenderFlags;
    SetTitle(info, kTextNoiseRemoveTitle);
    return TRUE;
}

int CNoiseRemoveDlg::GetFilterName(WCHAR* buffer, int currentVariant)
{
    // The despeckle name needs both a request for the current variant and the despeckle method;
    // otherwise the general title is used.
    return LoadName(currentVariant && GetMethod() == kNoiseTypeDespeckle ? kTextDespeckle : kTextNoiseRemoveTitle, buffer);
}

// Returns the index of the checked radio, which doubles as the type number, so kMethodRadios must
// keep the order of the type constants. Without a window or a checked radio the result is -1.
int CNoiseRemoveDlg::GetMethod() const
{
    if (!m_hWnd)
        return -1;
    for (int type = 0; type < 5; ++type)
        if (::IsDlgButtonChecked(m_hWnd, kMethodRadios[type]) == BST_CHECKED)
            return type;
    return -1;
}

void CNoiseRemoveDlg::EnableSliders(bool on)
{
    if (luma.m_hWnd)
        luma.EnableWindow(on);
    if (colour.m_hWnd)
        colour.EnableWindow(on);
}

void CNoiseRemoveDlg::CheckMethod(int type)
{
    if (!m_hWnd)
        return;
    // CheckDlgButton changes just the button it names, so the old choice has to be cleared first.
    for (UINT radio : kMethodRadios)
        ::CheckDlgButton(m_hWnd, radio, BST_UNCHECKED);
    // Any type outside 0..4 but 4 is the median of mode 2.
    const int shown = type >= kNoiseTypeDespeckle && type <= kNoiseTypePyramid ? type : kNoiseTypeMedian2;
    ::CheckDlgButton(m_hWnd, kMethodRadios[shown], BST_CHECKED);
    // Render passes the two strengths just to the pyramid method, so the sliders are disabled for
    // the others. A stored type of 9, for example, ends as the median of mode 2 with both sliders
    // off.
    EnableSliders(shown == kNoiseTypePyramid);
}

// Moves the sliders only; both callers follow with UpdatePreview.
void CNoiseRemoveDlg::SetStrengths(int l, int c)
{
    if (luma.m_hWnd)
        luma.SetPos(l);
    if (colour.m_hWnd)
        colour.SetPos(c);
}

BOOL CNoiseRemoveDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    for (auto [slider, id] : {std::pair{&luma, kNoiseLuma}, std::pair{&colour, kNoiseColour}})
    {
        // A slider that already has a window must not be subclassed a second time.
        if (!slider->m_hWnd)
            slider->SubclassDlgItem(int(id), this);
        InitFancySlider(*slider, 0, kNoiseStrengthMost, kNoiseStrengthStart, kSliderStyle);
    }
    // Comes after the sliders are attached, because EnableSliders skips those without a window.
    CheckMethod(kNoiseTypePyramid);
    // Grey pictures have no colour noise to set. The slider is just hidden, and keeps the start
    // position it was given above.
    if (pixelFormat & kGreyKindFlag)
        colour.ShowWindow(SW_HIDE);
    if (HWND note = ::GetDlgItem(m_hWnd, kNoiseHiddenNote))
        ::ShowWindow(note, SW_HIDE);
    UpdatePreview(FALSE);
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    ApplyPanelButtonColors(resetButton);
    return TRUE;
}

void CNoiseRemoveDlg::Reset()
{
    SetStrengths(kNoiseStrengthStart, kNoiseStrengthStart);
    CheckMethod(kNoiseTypePyramid);
    UpdatePreview(FALSE);
}

void CNoiseRemoveDlg::OnSysColorChange()
{
    if (resetButton.m_hWnd)
        ApplyPanelButtonColors(resetButton);
}

BOOL CNoiseRemoveDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
    {
        if (id == kNoiseReset)
            return Reset(), TRUE;
        for (UINT radio : kMethodRadios)
            if (id == radio)
            {
                // Only the slider state is set here; the check mark itself is left to the radio
                // buttons.
                EnableSliders(id == kNoisePyramid);
                UpdatePreview(FALSE);
                return TRUE;
            }
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CNoiseRemoveDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

// Runs the filter for one method. Just the pyramid method uses the scale and the two strengths;
// the despeckle and median filters ignore them.
CDIBPtr CNoiseRemoveDlg::Render(const CDIBPtr& source, int type, double scale, int l, int c,
                                IP_ProgressCallback progress, void* context)
{
    switch (type)
    {
    case kNoiseTypeDespeckle:
    {
        CDespeckleParams p;
        p.progress = progress;
        p.progressData = context;
        return CDespeckle().Run(source, p);
    }
    case kNoiseTypeMedian0:
    case kNoiseTypeMedian1:
    case kNoiseTypeMedian2:
    {
        CMedianParams p;
        // The median types are consecutive, so the subtraction gives modes 0, 1 and 2.
        p.mode = type - kNoiseTypeMedian0;
        p.progress = progress;
        p.progressData = context;
        return CMedian().Run(source, p);
    }
    case kNoiseTypePyramid:
    {
        CPyramidNoiseRemovalParams p;
        p.scale = scale;
        // Slider positions are percentages: 50 becomes 0.5.
        p.luminanceAmount = l / 100.0;
        p.colorAmount = c / 100.0;
        p.progress = progress;
        p.progressData = context;
        return CPyramidNoiseRemoval().Run(source, p);
    }
    // A method of -1 from GetMethod ends here; the null image makes RenderFilteredImage return
    // FALSE.
    default: return CDIBPtr();
    }
}

BOOL CNoiseRemoveDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                                          int scaleDen, IP_ProgressCallback progress, void* context,
                                          const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    // The cast comes before the division, so 1/2 gives 0.5 and not 0. A denominator of zero or
    // less counts as full size.
    const double scale = scaleDen > 0 ? double(scaleNum) / scaleDen : 1.0;
    *destination = Render(source, GetMethod(), scale, GetLuma(), GetColour(), progress, context);
    if (destination->IsNull())
        return FALSE;
    // Remembered after a successful render only, so a failure leaves the earlier key in place. The
    // region serves just this key; the whole source is filtered.
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    return TRUE;
}

void CNoiseRemoveDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"NoiseRemove");
    const int method = GetMethod();
    // With no method checked, a usable type is written instead of -1.
    doc.SetInt(u"Type", method < 0 ? kNoiseTypeMedian1 : method);
    doc.SetInt(u"Luma", GetLuma());
    doc.SetInt(u"Color", GetColour());
    out = XmlOf(doc);
}

void CNoiseRemoveDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    // An entry without a type means despeckle. The -1 in l marks that no threshold has been read.
    int type = kNoiseTypeDespeckle, l = -1, c = 0;
    doc.GetInt(u"Type", &type);
    doc.GetInt(u"Threshold", &l);
    // Threshold takes precedence over Luma: an entry with Threshold 30 and Luma 50 gives 30, and
    // Luma is read only when l is still -1.
    if (l == -1)
        doc.GetInt(u"Luma", &l);
    doc.GetInt(u"Color", &c);
    // No window check is needed before these calls, as CheckMethod and SetStrengths test the
    // handles themselves.
    CheckMethod(type);
    SetStrengths(l, c);
    UpdatePreview(FALSE);
}

BOOL CNoiseRemoveDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"NoiseRemove");
    // Uses the names that SetParameters reads, so applying the preset takes the same path as
    // applying a saved entry.
    doc.SetInt(u"Type", kNoiseTypePyramid);
    doc.SetInt(u"Luma", kNoisePresetLuma);
    doc.SetInt(u"Color", kNoisePresetColour);
    AddBuiltInPreset(list, kTextDespeckle, XmlOf(doc));
    return TRUE;
}

// ---- adding noise -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNoiseAddDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kColorPickerChanged, OnColourPicked)
END_MESSAGE_MAP()

CNoiseAddDlg::CNoiseAddDlg() : CTabFilterPage(kNoiseAddTemplate) { RegisterColorPickerClasses(AfxGetInstanceHandle()); }

CNoiseAddDlg::~CNoiseAddDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CNoiseAddDlg::CreatePage(CWnd* parent) { return Create(kNoiseAddTemplate, parent); }

void CNoiseAddDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kAddReset, resetButton);
    DDX_Control(pDX, kAddNewSeed, seedButton);
}

BOOL CNoiseAddDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kAddNoiseFlags;
    info->renderFlags = kAddNoiseRenderFlags;
    SetTitle(info, kTextAddNoiseTitle);
    return TRUE;
}

int CNoiseAddDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextAddNoiseTitle, buffer); }

void CNoiseAddDlg::ShowSeed()
{
    // Setting the text makes the edit box send EN_CHANGE at once. The flag lets OnCommand ignore
    // that echo, which would otherwise start another preview and, for a negative seed shown as 0,
    // overwrite the field with 0.
    showingSeed = true;
    ::SetDlgItemInt(m_hWnd, kAddSeed, UINT(std::max(seed, 0)), FALSE);
    showingSeed = false;
}

// Copies the buttons into the fields and enables each colour picker just while its choice is on.
// It must run after any change to the buttons, since GetValues takes monochrome and adjustColor
// from the fields.
void CNoiseAddDlg::ReadChoices()
{
    monochrome = ::IsDlgButtonChecked(m_hWnd, kAddMonochrome) == BST_CHECKED ? 1 : 0;
    adjustColor = ::IsDlgButtonChecked(m_hWnd, kAddColoured) == BST_CHECKED ? 1 : 0;
    adjustArea = ::IsDlgButtonChecked(m_hWnd, kAddNearArea) == BST_CHECKED ? 1 : 0;
    ::SendDlgItemMessageW(m_hWnd, kAddAreaColour, kColorPickerEnable, 0, adjustArea);
    ::SendDlgItemMessageW(m_hWnd, kAddNoiseColour, kColorPickerEnable, 0, adjustColor);
}

BOOL CNoiseAddDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    struct Slider
    {
        // A reference, so that the loop sets up the page's own sliders and not copies.
        CSafeFancySlider& slider;
        UINT id, caption;
        int most, start;
    };
    // The intensity's caption is the template's (its text number holds another page's word).
    for (const Slider& s : {Slider{intensity, kAddIntensity, 0, kIntensityMost, kIntensityStart},
                            Slider{proximity, kAddProximity, kTextProximity, kProximityMost, kProximityStart}})
    {
        if (!s.slider.m_hWnd)
            s.slider.SubclassDlgItem(int(s.id), this);
        // A caption number of 0 keeps the text from the template.
        if (s.caption)
            s.slider.SetWindowText(panelcolors::LoadPanelText(s.caption).c_str());
        InitFancySlider(s.slider, 1, s.most, s.start, kSliderStyle);
    }
    ::CheckDlgButton(m_hWnd, kAddMonochrome, BST_CHECKED);
    ::CheckDlgButton(m_hWnd, kAddNearArea, BST_UNCHECKED);
    ::SendDlgItemMessageW(m_hWnd, kAddSeed, EM_LIMITTEXT, kSeedDigits, 0);
    // Follows the CheckDlgButton calls so that fields and pickers start in agreement with the
    // buttons.
    ReadChoices();
    seed = kSeedStart;
    ShowSeed();
    UpdatePreview(FALSE);
    for (CVorButtonST* b : {&resetButton, &seedButton})
    {
        // Only the reset button gets a tip; the seed button passes 0.
        InitPanelButton(*b, b == &resetButton ? kTextResetTip : 0, 0);
        ApplyPanelButtonColors(*b);
    }
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    return TRUE;
}

void CNoiseAddDlg::NewSeed()
{
    // The generator is restarted from the tick count, so two clicks within the same tick give the
    // same seed.
    srand(static_cast<unsigned>(GetTickCount()));
    seed = static_cast<int>(rand() / kSeedScale);
    ShowSeed();
    UpdatePreview(FALSE);
}

void CNoiseAddDlg::Reset()
{
    intensity.SetPos(kIntensityStart);
    proximity.SetPos(kProximityStart);
    ::CheckDlgButton(m_hWnd, kAddMonochrome, BST_CHECKED);
    // Checking monochrome from code does not clear the other buttons, so each is cleared by name.
    for (UINT id : {kAddNearArea, kAddPlain, kAddColoured})
        ::CheckDlgButton(m_hWnd, id, BST_UNCHECKED);
    // Fields and pickers both go back to black; each has to be set, because OnColourPicked reads
    // the pickers while GetValues reads the fields.
    noiseColor = areaColor = 0;
    ::SendDlgItemMessageW(m_hWnd, kAddAreaColour, kColorPickerSetColor, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, kAddNoiseColour, kColorPickerSetColor, 0, 0);
    ReadChoices();
    seed = kSeedStart;
    ShowSeed();
    UpdatePreview(FALSE);
}

BOOL CNoiseAddDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED)
        switch (id)
        {
        case kAddPlain:
        case kAddMonochrome:
        case kAddColoured:
        // The fields are refreshed first, because the preview is rendered from them.
        case kAddNearArea: ReadChoices(), UpdatePreview(FALSE); return TRUE;
        case kAddNewSeed: NewSeed(); return TRUE;
        case kAddReset: Reset(); return TRUE;
        default: break;
        }
    // Handles a seed typed by the user; changes made by ShowSeed are skipped.
    if (code == EN_CHANGE && id == kAddSeed && !showingSeed)
    {
        WCHAR text[51] = {};
        ::GetDlgItemTextW(m_hWnd, kAddSeed, text, 51);
        // Empty text or text that does not start with a number gives a seed of 0.
        seed = _wtoi(text);
        UpdatePreview(FALSE);
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CNoiseAddDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

LRESULT CNoiseAddDlg::OnColourPicked(WPARAM, LPARAM)
{
    // Both pickers are read whichever one changed, so the handler does not need to know the
    // sender.
    noiseColor = COLORREF(::SendDlgItemMessageW(m_hWnd, kAddNoiseColour, kColorPickerGetColor, 0, 0));
    areaColor = COLORREF(::SendDlgItemMessageW(m_hWnd, kAddAreaColour, kColorPickerGetColor, 0, 0));
    UpdatePreview(FALSE);
    return 1;
}

CNoiseAddDlg::Values CNoiseAddDlg::GetValues()
{
    Values v;
    // Without a window the start positions stand in, so the values can be asked for before the
    // page is created.
    v.intensity = intensity.m_hWnd ? intensity.GetPos() : kIntensityStart;
    v.proximity = proximity.m_hWnd ? proximity.GetPos() : kProximityStart;
    v.adjustColor = adjustColor;
    // Read from the button itself and not from the adjustArea field; without a window it is 0.
    v.adjustArea = m_hWnd && ::IsDlgButtonChecked(m_hWnd, kAddNearArea) == BST_CHECKED ? 1 : 0;
    v.monochrome = monochrome;
    v.noiseColor = noiseColor;
    v.areaColor = areaColor;
    v.seed = seed;
    return v;
}

CDIBPtr CNoiseAddDlg::Render(const CDIBPtr& source, const Values& v, IP_ProgressCallback progress, void* context)
{
    CAddNoiseParams p;
    p.density = v.intensity;
    p.amplitude = v.proximity;
    p.tint = v.adjustColor;
    p.nearColor = v.adjustArea;
    p.monochrome = v.monochrome;
    // Splits each colour into its channels: RGB(255, 0, 0) gives tintRed 255 and 0 for green and
    // blue.
    p.tintRed = GetRValue(v.noiseColor), p.tintGreen = GetGValue(v.noiseColor), p.tintBlue = GetBValue(v.noiseColor);
    p.refRed = GetRValue(v.areaColor), p.refGreen = GetGValue(v.areaColor), p.refBlue = GetBValue(v.areaColor);
    p.seed = v.seed;
    p.progress = progress;
    p.progressData = context;
    return CAddNoise().Run(source, p);
}

BOOL CNoiseAddDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                                       int scaleDen, IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = Render(source, GetValues(), progress, context);
    if (destination->IsNull())
        return FALSE;
    // The scale serves just this key, as Render takes no scale for added noise.
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    return TRUE;
}

namespace
{
std::u16string AddNoiseXml(const CNoiseAddDlg::Values& v)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"NoiseAdd");
    doc.SetInt(u"Intensity", v.intensity);
    doc.SetInt(u"Proximity", v.proximity);
    doc.SetInt(u"AdjustColor", v.adjustColor);
    doc.SetInt(u"AdjustArea", v.adjustArea);
    doc.SetInt(u"Monochrome", v.monochrome);
    // Colours are stored as plain integers with red in the lowest byte: RGB(255, 0, 0) is written
    // as 255 and white as 16777215.
    doc.SetInt(u"NoiseColor", int(v.noiseColor));
    doc.SetInt(u"AreaColor", int(v.areaColor));
    doc.SetInt(u"RandomSeed", v.seed);
    return XmlOf(doc);
}
} // namespace

void CNoiseAddDlg::GetXMLParameterString(std::u16string& out) { out = AddNoiseXml(GetValues()); }

void CNoiseAddDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    // A window is required, because the sliders and buttons are set directly below.
    if (!ParseEntry(entry, doc) || !m_hWnd)
        return;
    // An entry without Intensity or Proximity yields 0 for them, while missing colours, flags and
    // seed keep their current values.
    int in = 0, pr = 0, noise = int(noiseColor), area = int(areaColor);
    doc.GetInt(u"Intensity", &in);
    doc.GetInt(u"Proximity", &pr);
    doc.GetInt(u"AdjustColor", &adjustColor);
    doc.GetInt(u"AdjustArea", &adjustArea);
    doc.GetInt(u"Monochrome", &monochrome);
    doc.GetInt(u"NoiseColor", &noise);
    doc.GetInt(u"AreaColor", &area);
    doc.GetInt(u"RandomSeed", &seed);
    noiseColor = COLORREF(noise), areaColor = COLORREF(area);
    intensity.SetPos(in);
    // The buttons that follow mirror the flags. The plain choice has no flag of its own and is
    // checked when monochrome and adjustColor are both 0.
    proximity.SetPos(pr);
    ::CheckDlgButton(m_hWnd, kAddNearArea, adjustArea ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kAddMonochrome, monochrome ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kAddColoured, adjustColor ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kAddPlain, !monochrome && !adjustColor ? BST_CHECKED : BST_UNCHECKED);
    ::SendDlgItemMessageW(m_hWnd, kAddAreaColour, kColorPickerSetColor, 0, LPARAM(areaColor));
    ::SendDlgItemMessageW(m_hWnd, kAddNoiseColour, kColorPickerSetColor, 0, LPARAM(noiseColor));
    // Updates the edit box without the echo being taken for typing.
    ShowSeed();
    UpdatePreview(FALSE);
}

BOOL CNoiseAddDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    Values grey;
    grey.intensity = 200, grey.proximity = 200, grey.monochrome = 1, grey.seed = 1;
    Values red;
    // Red noise with white as the area colour: Render turns this into tint 255, 0, 0 and reference
    // 255, 255, 255. Monochrome is off because the tint is on.
    red.intensity = 700, red.proximity = 100, red.adjustColor = 1, red.adjustArea = 1, red.monochrome = 0;
    red.noiseColor = RGB(255, 0, 0), red.areaColor = RGB(255, 255, 255), red.seed = 1;
    AddBuiltInPreset(list, kTextAddNoisePreset1, AddNoiseXml(grey));
    AddBuiltInPreset(list, kTextAddNoisePreset2, AddNoiseXml(red));
    return TRUE;
}

// ---- the group ----------------------------------------------------------------------------------

CNoiseDlg::CNoiseDlg(int pixelFormat, int pageType) : CTabFilterSheet(u"Noise")
{
    // A page type of -1 asks for both pages, 0 for removal and 1 for adding. The removal page is
    // left out, even when asked for, if it refuses the pixel format; adding has no such test.
    if ((pageType == -1 || pageType == 0) && remove.SetPixelFormat(pixelFormat))
    {
        AddPage(&remove);
        removeAdded = true;
    }
    if (pageType == -1 || pageType == 1)
    {
        AddPage(&add);
        addAdded = true;
    }
}

CNoiseDlg::~CNoiseDlg()
{
    // The page windows go first, while the page members and the sheet still exist.
    if (remove.m_hWnd)
        remove.DestroyWindow();
    if (add.m_hWnd)
        add.DestroyWindow();
}

int CNoiseDlg::GetDefaultPreviewZoom() { return kDetailPreviewZoom; }

void RegisterNoisePanels()
{
    // Each call creates a new sheet and passes ownership to the caller through the raw pointer.
    // The sheet can be made by name only after this registration has run.
    CEditMgr::SetGroupMaker(u"NOISE", [](const FilterGroupArguments& a) -> IFilterBase* {
        return new CNoiseDlg(a.pixelFormat, a.page);
    });
}
