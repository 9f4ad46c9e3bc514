// The colour temperature page of the colour group.
#include "Products/Lumio/edit/panels2/ColorTemperaturePage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/panels/LevelsPage.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/ColourFilters.h"
#include "Platform/win32/Format.h"

#include <algorithm>

using panels2::AddBuiltInPreset;
using panels2::XmlOf;

namespace
{
// Starting rows of the four lists, counted from 0 in the tables below: 4 is "CIE", 2 is "D50" and
// 2 is "sRGB". They are positions, so a row inserted above one of them moves the start setting
// unless the number moves too.
constexpr int kStartWorkingSpace = 4, kStartReferenceWhite = 2, kStartCompanding = 2, kStartLightSource = 0;
constexpr int kTemperatureStep = 10;
constexpr int kTemperaturePickMode = 3;
// The row number chosen from these three tables goes straight to model.SetColorSystem, so their
// order is part of the contract with the model. A reordered table would show one name and compute
// with another.
constexpr const char16_t* kWorkingSpaces[9] = {u"NTSC",      u"EBU",       u"SMPTE",     u"HDTV",       u"CIE",
                                               u"Rec. 709",  u"Adobe RGB", u"CIE RGB",   u"Wide gamut"};
constexpr const char16_t* kReferenceWhites[7] = {u"B", u"C", u"D50", u"D65", u"E", u"A", u"D55"};
constexpr const char16_t* kCompandings[3] = {u"As the space has it", u"BT.709", u"sRGB"};

// Splits a COLORREF, which keeps red in its low byte, into the blue, green, red order that
// temperatureColour and tintColour use all through this page.
void Unpack(COLORREF colour, BYTE bgr[3])
{
    bgr[0] = GetBValue(colour);
    bgr[1] = GetGValue(colour);
    bgr[2] = GetRValue(colour);
}
} // namespace

BEGIN_MESSAGE_MAP(CColorTemperatureDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CColorTemperatureDlg::CColorTemperatureDlg() : CColourPageBase(kColorTemperatureTemplate)
{
    // The model gets the same limits as the two sliders. Automatic depends on that: it compares
    // the model's answer with these limits to tell that a search ran to the end of both ranges.
    model.SetRanges(kLowestTemperature, kHighestTemperature, kLowestTint, kHighestTint);
}

void CColorTemperatureDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kWorkingSpaceList, workingSpace);
    DDX_Control(pDX, kReferenceWhiteList, referenceWhite);
    DDX_Control(pDX, kCompandingList, companding);
    DDX_Control(pDX, kLightSourceList, lightSource);
    // The reset button is bound only when the dialog has one, because DDX_Control cannot bind a
    // control that is not there.
    if (::GetDlgItem(m_hWnd, int(kColourResetButton)))
        DDX_Control(pDX, kColourResetButton, resetButton);
}

// Keeps the host pointer that ActivateTool needs later; until this has run, ActivateTool returns
// without creating a picker.
BOOL CColorTemperatureDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kColourPageFlags;
    info->renderFlags = kColourRenderFlags;
    SetTitle(info, kTextColorTemperatureTitle);
    return TRUE;
}

int CColorTemperatureDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextColorTemperatureTitle, buffer); }

CComboBox& CColorTemperatureDlg::GetList(UINT id)
{
    switch (id)
    {
    case kWorkingSpaceList: return workingSpace;
    case kReferenceWhiteList: return referenceWhite;
    case kCompandingList: return companding;
    default: return lightSource;
    }
}

// Appends the rows in table order, so that a selected row can be used directly as an index, as
// ChooseLightSource does with kLightSources. Nothing is cleared first, so a second call would
// double the lists.
void CColorTemperatureDlg::FillLists()
{
    for (const char16_t* text : kWorkingSpaces)
        workingSpace.AddString(text);
    for (const char16_t* text : kReferenceWhites)
        referenceWhite.AddString(text);
    for (const char16_t* text : kCompandings)
        companding.AddString(text);
    for (const LightSource& row : kLightSources)
        lightSource.AddString(row.label);
}

BOOL CColorTemperatureDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    // The lists must have their rows before SetCurSel below can select one.
    FillLists();
    InitSlider(strength, kTemperatureStrengthSlider, 0, 100, 100, 0, 0);
    // A window can be subclassed by one object once, so a slider that already has its handle is
    // left alone.
    if (!temperature.m_hWnd)
        temperature.SubclassDlgItem(int(kTemperatureSlider), this);
    temperature.SetWindowText(u"Temperature (K)");
    InitFancySlider(temperature, kLowestTemperature, kHighestTemperature, kStartTemperature, 0);
    temperature.SetStep(kTemperatureStep, FALSE, TRUE);
    workingSpace.SetCurSel(kStartWorkingSpace);
    referenceWhite.SetCurSel(kStartReferenceWhite);
    companding.SetCurSel(kStartCompanding);
    lightSource.SetCurSel(kStartLightSource);
    UpdatePreview(FALSE);
    if (!tint.m_hWnd)
        tint.SubclassDlgItem(int(kTintSlider), this);
    tint.SetWindowText(u"Tint");
    InitFancySlider(tint, kLowestTint, kHighestTint, 0, 0);
    // The label's text is kept before the first drawing, since OnDrawItem overwrites the label
    // with this text plus the colour numbers. Reading it back later would pick up the old numbers
    // as well.
    WCHAR text[128] = {};
    ::GetDlgItemTextW(m_hWnd, int(kTemperatureLabel), text, 128);
    labelText = text;
    PrepareResetButton();
    return TRUE;
}

// Hands the current list rows to the model. The methods here call it just before they ask the
// model for a colour or a temperature, so that the answer fits the colour system on display.
void CColorTemperatureDlg::ApplyModelSettings()
{
    model.SetColorSystem(workingSpace.GetCurSel(), referenceWhite.GetCurSel(), companding.GetCurSel());
}

COLORREF CColorTemperatureDlg::GetTemperatureColorRef() const
{
    return RGB(temperatureColour[2], temperatureColour[1], temperatureColour[0]);
}

// Brings the colours up to date after a change. The sender decides how much: strength changes no
// colour, the tint slider refreshes both colours, and the temperature slider or null refreshes the
// temperature colour alone. Null stands for a change that came from no slider and so keeps the
// chosen light source.
void CColorTemperatureDlg::ValueChanged(HWND sender)
{
    if (sender != strength.m_hWnd)
    {
        ApplyModelSettings();
        Unpack(model.TemperatureToRGB(temperature.GetPos()), temperatureColour);
        // A slider moved by hand no longer matches a named light source, so the list returns to
        // row 0.
        if (sender && (sender == temperature.m_hWnd || sender == tint.m_hWnd))
            lightSource.SetCurSel(0);
    }
    // The test for a null sender comes first because tint.m_hWnd is itself null until the slider
    // is subclassed, and the two would then compare equal.
    if (sender && sender == tint.m_hWnd)
        IP_TintToRGBOffsets(tint.GetPos(), tintColour);
    UpdatePreview(FALSE);
    if (HWND swatch = m_hWnd ? ::GetDlgItem(m_hWnd, int(kTemperatureSwatch)) : nullptr)
        ::InvalidateRect(swatch, nullptr, TRUE);
}

// Slider messages carry the slider's window in wParam. While quiet is set they are dropped, so
// code can move several sliders without a recalculation from a half-updated state.
LRESULT CColorTemperatureDlg::OnSliderChanged(WPARAM wParam, LPARAM)
{
    if (!quiet)
        ValueChanged(reinterpret_cast<HWND>(wParam));
    return 0;
}

// Moves the slider under quiet and then calls ValueChanged itself, so the change is handled here
// and not through a slider message.
void CColorTemperatureDlg::SetTemperature(int kelvin)
{
    quiet = true;
    temperature.SetPos(kelvin);
    quiet = false;
    ValueChanged(temperature.m_hWnd);
}

void CColorTemperatureDlg::SetTint(int value)
{
    quiet = true;
    tint.SetPos(value);
    quiet = false;
    ValueChanged(tint.m_hWnd);
}

void CColorTemperatureDlg::ChooseLightSource(int row)
{
    // GetCurSel gives -1 when nothing is selected, which this range check turns away together with
    // rows past the table.
    if (row < 0 || row >= int(std::size(kLightSources)))
        return;
    const LightSource& source = kLightSources[row];
    // With both sliders already in place there is nothing to move, and a recalculation with a null
    // sender is enough.
    const bool same = temperature.GetPos() == source.temperature && tint.GetPos() == source.tint;
    if (same)
        ValueChanged(nullptr);
    else
    {
        SetTemperature(source.temperature);
        SetTint(source.tint);
    }
    // SetTemperature and SetTint go through ValueChanged, which puts the list back to row 0, so
    // the chosen row has to be selected again at the end.
    lightSource.SetCurSel(row);
}

// Sets both sliders from the light estimate that RenderFilteredImage stores in light. Before there
// is an estimate it does nothing.
void CColorTemperatureDlg::Automatic()
{
    if (!HasLightEstimate())
        return;
    quiet = true;
    lightSource.SetCurSel(0);
    ApplyModelSettings();
    int kelvin = 0, shift = 0;
    model.FindTemperatureAndTint(light[0], light[1], light[2], &kelvin, &shift);
    const bool atTemperatureLimit = kelvin == kLowestTemperature || kelvin == kHighestTemperature;
    const bool atTintLimit = shift == kLowestTint || shift == kHighestTint;
    // Both values at an end of their range mean that the search found no match inside it, and the
    // first light source is used instead. One value at its limit, say the highest temperature with
    // a tint in the middle, is accepted as found.
    if (atTemperatureLimit && atTintLimit)
    {
        kelvin = kLightSources[0].temperature;
        shift = kLightSources[0].tint;
    }
    temperature.SetPos(kelvin);
    tint.SetPos(shift);
    quiet = false;
    // ValueChanged refreshes tintColour only when the tint slider is the sender, so the call for
    // the temperature slider alone would leave the old tint in the render.
    ValueChanged(temperature.m_hWnd);
    ValueChanged(tint.m_hWnd);
    UpdatePreview(FALSE);
}

void CColorTemperatureDlg::Reset()
{
    // The closing ValueChanged(nullptr) computes temperatureColour again but leaves tintColour
    // alone, so the tint colour gets its starting value of 255 in each channel here.
    std::fill_n(temperatureColour, 3, BYTE(255));
    std::fill_n(tintColour, 3, BYTE(255));
    strength.SetPos(100);
    quiet = true;
    temperature.SetPos(kStartTemperature);
    tint.SetPos(0);
    workingSpace.SetCurSel(kStartWorkingSpace);
    referenceWhite.SetCurSel(kStartReferenceWhite);
    companding.SetCurSel(kStartCompanding);
    lightSource.SetCurSel(kStartLightSource);
    quiet = false;
    ValueChanged(nullptr);
    UpdatePreview(FALSE);
}

// Windows sends CBN_SELCHANGE for a choice by the user and not for SetCurSel, so the rows that
// code selects elsewhere in this class do not come back through here.
BOOL CColorTemperatureDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == CBN_SELCHANGE)
    {
        if (id == kLightSourceList)
        {
            ChooseLightSource(lightSource.GetCurSel());
            return TRUE;
        }
        if (id == kWorkingSpaceList || id == kReferenceWhiteList || id == kCompandingList)
        {
            // A null sender recomputes the temperature colour in the new colour system while the
            // light source row and the sliders stay put.
            ValueChanged(nullptr);
            return TRUE;
        }
    }
    if (HIWORD(wParam) == BN_CLICKED)
    {
        if (id == kColourResetButton)
        {
            Reset();
            return TRUE;
        }
        if (id == kTemperatureAutoButton)
        {
            Automatic();
            return TRUE;
        }
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// Has the host create the colour picker and attaches this page to it. The tool is fetched again
// from the host after creation and may be null.
void CColorTemperatureDlg::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(kColorSelectToolId, nullptr);
    if (CEditViewTool* tool = host->GetTool())
    {
        tool->Attach(this);
        tool->SetPickMode(kTemperaturePickMode);
    }
}

// Takes a picked colour, three bytes in blue, green, red order, and finds the temperature and tint
// that belong to it.
void CColorTemperatureDlg::OnNotify(int code, void* data)
{
    if (code != kColourPicked || !data)
        return;
    const BYTE* bgr = static_cast<const BYTE*>(data);
    // The raw picked colour stands in only until ValueChanged below replaces it with the colour
    // computed from the temperature found.
    std::copy_n(bgr, 3, temperatureColour);
    if (HWND swatch = m_hWnd ? ::GetDlgItem(m_hWnd, int(kTemperatureSwatch)) : nullptr)
        ::InvalidateRect(swatch, nullptr, TRUE);
    quiet = true;
    lightSource.SetCurSel(0);
    tint.SetPos(0);
    ApplyModelSettings();
    int kelvin = 0, shift = 0;
    // The model searches in the colour system last given to it, so ApplyModelSettings has to come
    // before this call.
    model.SetFromColorCast(bgr, &kelvin, &shift);
    temperature.SetPos(kelvin);
    tint.SetPos(shift);
    quiet = false;
    ValueChanged(temperature.m_hWnd);
    ValueChanged(tint.m_hWnd);
    UpdatePreview(FALSE);
}

// Paints the swatch in two parts: the whole rectangle in the combined temperature and tint colour,
// then its lower right half in what neutralizing that colour at the present strength gives.
void CColorTemperatureDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != int(kTemperatureSwatch) || !item)
    {
        CTabFilterPage::OnDrawItem(id, item);
        return;
    }
    float mr = 1, mg = 1, mb = 1;
    IP_ColorToMultipliers(tintColour, strength.GetPos(), &mr, &mg, &mb);
    // Scales one channel, cuts off the fraction and holds the result to a byte: 101 at 0.5 gives
    // 50, and 200 at 1.5 gives 300, held to 255. Without the clamp the cast would wrap round.
    const auto channel = [](BYTE value, float m) { return BYTE(std::clamp(int(value * m), 0, 255)); };
    const BYTE shown[3] = {channel(temperatureColour[0], mb), channel(temperatureColour[1], mg),
                           channel(temperatureColour[2], mr)};
    const COLORREF fill = RGB(shown[2], shown[1], shown[0]);
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(item->hDC, &item->rcItem, brush);
    ::DeleteObject(brush);
    WCHAR caption[160] = {};
    // The kept label has at most 127 characters; a space and "255,255,255" bring it to 139, which
    // fits the buffer. The numbers are shown as red, green, blue, the reverse of their order in
    // the array.
    swprintf_s(caption, 160, u"%s %d,%d,%d", labelText.c_str(), int(shown[2]), int(shown[1]), int(shown[0]));
    ::SetDlgItemTextW(m_hWnd, int(kTemperatureLabel), caption);
    BYTE result[3] = {};
    IP_NeutralizeColorCast(result, strength.GetPos(), shown);
    const COLORREF done = RGB(result[2], result[1], result[0]);
    HBRUSH triangle = ::CreateSolidBrush(done);
    // The outline pen has the fill's colour, so the triangle shows no border.
    HPEN pen = ::CreatePen(PS_SOLID, 1, done);
    // GDI cannot delete an object that is still selected into a device context, so the old brush
    // and pen are kept and put back before the new ones are deleted.
    HGDIOBJ oldBrush = ::SelectObject(item->hDC, triangle);
    HGDIOBJ oldPen = ::SelectObject(item->hDC, pen);
    const RECT& r = item->rcItem;
    // Right and bottom of a RECT lie just outside it, hence the 1 taken off. A swatch from 0,0 to
    // 40,20 gives the corners (0,19), (39,0) and (39,19).
    const POINT corners[3] = {{r.left, r.bottom - 1}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}};
    ::Polygon(item->hDC, corners, 3);
    ::SelectObject(item->hDC, oldBrush);
    ::SelectObject(item->hDC, oldPen);
    ::DeleteObject(triangle);
    ::DeleteObject(pen);
}

// Runs the cast filter twice, first with the temperature colour on the source, then with the tint
// colour on that result. It also supplies the light estimate that Automatic works from.
BOOL CColorTemperatureDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                               IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    if (!HasLightEstimate())
    {
        float r = 1, g = 1, b = 1;
        // The ones are only starting values: light is written when the estimate succeeds and
        // otherwise keeps what it had.
        if (IP_EstimateWhitePoint(source->GetInfoHeader(), source->GetBits(), &r, &g, &b))
            light[0] = r, light[1] = g, light[2] = b;
        if (HWND automatic = m_hWnd ? ::GetDlgItem(m_hWnd, int(kTemperatureAutoButton)) : nullptr)
            ::EnableWindow(automatic, TRUE);
    }
    CColorCastParams params;
    params.strength = strength.GetPos();
    params.castColor.rgbBlue = temperatureColour[0];
    params.castColor.rgbGreen = temperatureColour[1];
    params.castColor.rgbRed = temperatureColour[2];
    params.progress = progress;
    params.progressData = context;
    CDIBPtr first = castFilter.Run(source, params);
    ++renders;
    // The comma expression empties the destination and returns FALSE, so a failed first pass
    // leaves no earlier picture behind.
    if (first.IsNull())
        return *destination = CDIBPtr(), FALSE;
    // Only the colour changes between the passes; strength, progress callback and context carry
    // over from the first.
    params.castColor.rgbBlue = tintColour[0];
    params.castColor.rgbGreen = tintColour[1];
    params.castColor.rgbRed = tintColour[2];
    *destination = castFilter.Run(first, params);
    return !destination->IsNull();
}

// Restores a preset. A temperature within the slider's range gives the colour by way of the model;
// otherwise the stored colour is taken as it is and the temperature slider stays where it was. A
// missing strength or tint counts as 0.
void CColorTemperatureDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int value = 0, kelvin = 0, shift = 0, colour = 0;
    if (!doc.GetInt(u"Strength", &value))
        value = 0;
    strength.SetPos(value);
    // The two slider values as they were written give both colours again.
    const bool hasTemperature = doc.GetInt(u"Temperature", &kelvin);
    if (!doc.GetInt(u"Tint", &shift))
        shift = 0;
    quiet = true;
    tint.SetPos(shift);
    if (hasTemperature && kelvin >= kLowestTemperature && kelvin <= kHighestTemperature)
    {
        temperature.SetPos(kelvin);
        ApplyModelSettings();
        Unpack(model.TemperatureToRGB(kelvin), temperatureColour);
    }
    else if (doc.GetInt(u"Color", &colour))
        Unpack(COLORREF(colour) & 0xFFFFFF, temperatureColour);
    // The position is read back from the slider, so the colour agrees with what the slider shows.
    IP_TintToRGBOffsets(tint.GetPos(), tintColour);
    quiet = false;
    if (HWND swatch = m_hWnd ? ::GetDlgItem(m_hWnd, int(kTemperatureSwatch)) : nullptr)
        ::InvalidateRect(swatch, nullptr, TRUE);
    UpdatePreview(FALSE);
}

// Writes the temperature and also the colour computed from it, which SetParameters falls back on
// when it cannot use the temperature.
void CColorTemperatureDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColorTemperature");
    doc.SetInt(u"Strength", strength.GetPos());
    doc.SetInt(u"Temperature", temperature.GetPos());
    doc.SetInt(u"Color", int(GetTemperatureColorRef()));
    doc.SetInt(u"Tint", tint.GetPos());
    out = XmlOf(doc);
}

// Adds one built-in preset in the format SetParameters reads. It has no tint entry, so loading it
// sets the tint to 0.
BOOL CColorTemperatureDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColorTemperature");
    doc.SetInt(u"Strength", 90);
    doc.SetInt(u"Color", int(RGB(0, 255, 0)));
    doc.SetInt(u"Temperature", 2);
    AddBuiltInPreset(list, kTextColorTemperaturePreset, XmlOf(doc));
    return TRUE;
}
