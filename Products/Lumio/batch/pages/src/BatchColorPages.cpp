// The colour page with its colour cast and saturation tabs (BatchColorPages.h).
#include "Products/Lumio/batch/pages/BatchColorPages.h"

#include "PageControls.h"
#include "PageSupport.h"
#include "Products/Lumio/batch/settings/BatchColor.h"
#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Platform/windows/HtmlHelp.h"

#include <algorithm>

using batchpages::IsChecked;
using batchpages::SetChecked;
using batchpages::SetUpSlider;
using batchwizard::WizardText;

namespace
{
// The colour model's set-up: the CIE system, D50, the sRGB transfer; the sliders' ranges.
constexpr int kCastColourSystem = CColorTemperature::kCIE;
constexpr int kCastWhitePoint = CColorTemperature::kD50;
constexpr int kCastTransfer = CColorTemperature::kTransferSRGB;
constexpr int kLowestTemperature = 1500, kHighestTemperature = 50000;
constexpr int kLowestTint = -150, kHighestTint = 150;
// Temperature and tint together also serve as the mark for "nothing chosen yet" in ColourText.
constexpr int kDefaultTemperature = 4920, kDefaultTint = 5, kDefaultStrength = 100;
// The picker's cursor: the grey picker.
constexpr int kGreyPickerMode = 3;
} // namespace

namespace batchcolour
{
// Gives the slider's step for a temperature, coarser towards the hot end. The tests run from the
// top down, so their order matters: 4920 gives 10, 7800 gives 50, 12000 gives 500 and 45000 gives
// 5000.
int TemperatureStep(int t)
{
    if (t >= 40000)
        return 5000;
    if (t >= 30000)
        return 2000;
    if (t >= 21000)
        return 1000;
    if (t >= 12000)
        return 500;
    if (t < 1500 || t > 7799)
        return 50;
    return 10;
}

// Tints a white given as red, green, blue and writes the result in the same order. Products are
// cut to whole numbers and held to a byte: 255 at factor 0.5 gives 127, 200 at factor 1.5 gives
// 300 and so 255.
void SwatchColour(const BYTE white[3], int tint, BYTE out[3])
{
    BYTE bgr[3];
    IP_TintToRGBOffsets(tint, bgr);
    // The tint colour's factors at full strength: each channel over its luminance.
    float factor[3] = {1, 1, 1}; // red, green, blue
    IP_ColorToMultipliers(bgr, /*strength=*/100, &factor[0], &factor[1], &factor[2]);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<BYTE>(std::clamp(static_cast<int>(white[c] * factor[c]), 0, 255));
}

// Fills the format with the three swatch values. The format must take three integers.
CString ColourText(const CString& format, int temperature, int tint, const BYTE swatch[3])
{
    CString text;
    if (temperature != kDefaultTemperature || tint != kDefaultTint)
    {
        text.Format(format.GetString(), swatch[0], swatch[1], swatch[2]);
        return text;
    }
    // With both values at their defaults the numbers are replaced by dashes: 999 is printed for
    // each channel and every 9 then becomes a dash, so a plain number shows as "---". A 9 in the
    // format's own text would change too.
    text.Format(format.GetString(), 999, 999, 999);
    text.Replace(u"9", u"-");
    return text;
}
} // namespace batchcolour

// ---- colour cast ------------------------------------------------------------------------------

const CDialogBatchColorCast::Preset CDialogBatchColorCast::kPresetTable[kPresetCount] = {
    {26914, 5000, 0},  {26985, 5500, 10}, {27017, 6500, 10}, {27019, 7500, 10},
    {26992, 2850, 0},  {26951, 3800, 21}, {27020, 5500, 0},
};

BEGIN_MESSAGE_MAP(CDialogBatchColorCast, CTabFilterPageEx)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_CONTROL(CBN_SELCHANGE, CDialogBatchColorCast::kPresetCombo, OnPresetChange)
ON_BN_CLICKED(CDialogBatchColorCast::kReset, OnReset)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDialogBatchColorCast::CDialogBatchColorCast() : CTabFilterPageEx(kTemplate, kTitle)
{
    colorModel.SetColorSystem(kCastColourSystem, kCastWhitePoint, kCastTransfer);
}

BOOL CDialogBatchColorCast::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    colorModel.SetRanges(kLowestTemperature, kHighestTemperature, kLowestTint, kHighestTint);
    SetUpSlider(strengthSlider, this, kStrength, kStrengthCaption, 1, 100, kDefaultStrength, /*style=*/0);
    SetUpSlider(temperatureSlider, this, kTemperature, kTemperatureCaption, kLowestTemperature, kHighestTemperature,
                kDefaultTemperature, /*style=*/0);
    SetUpSlider(tintSlider, this, kTint, kTintCaption, kLowestTint, kHighestTint, kDefaultTint, /*style=*/0);
    SetTemperatureStep();
    presetCombo.SubclassDlgItem(kPresetCombo, this);
    for (int i = 0; i < kPresetCount; ++i)
    {
        // The list may place an entry elsewhere than at i, so each entry carries its index in the
        // preset table, and OnPresetChange looks the preset up through that.
        const int at = presetCombo.AddString(WizardText(kPresetTable[i].text).GetString());
        presetCombo.SetItemData(at, static_cast<DWORD_PTR>(i));
    }
    // SetCurSel sends no CBN_SELCHANGE, so the first preset is not applied and the sliders stay at
    // 4920 and 5.
    presetCombo.SetCurSel(0);
    ready = 1;
    return TRUE;
}

// The step depends on the current position, so this has to follow each change of the temperature
// slider.
void CDialogBatchColorCast::SetTemperatureStep()
{
    temperatureStep = batchcolour::TemperatureStep(temperatureSlider.GetPos());
    temperatureSlider.SetStep(temperatureStep, /*logarithmic=*/FALSE, /*apply=*/TRUE);
}

// Derives the white from the temperature alone, in the order red, green, blue. The tint is left
// out here and added only when the colour is shown.
void CDialogBatchColorCast::WhiteFromTemperature()
{
    const COLORREF c = colorModel.TemperatureToRGB(temperatureSlider.GetPos());
    whiteColor[0] = GetRValue(c), whiteColor[1] = GetGValue(c), whiteColor[2] = GetBValue(c);
}

void CDialogBatchColorCast::RefreshSwatch()
{
    // No erase is needed, because OnDrawItem fills the whole swatch.
    if (CWnd* swatch = GetDlgItem(kSwatch))
        swatch->Invalidate(FALSE);
    SetDlgItemText(kColourText, GetColourText().GetString());
}

// Uses the same tinted colour as OnDrawItem, so the numbers agree with the swatch. The casts let
// this const method ask the sliders for their positions.
CString CDialogBatchColorCast::GetColourText() const
{
    BYTE shown[3];
    batchcolour::SwatchColour(whiteColor, const_cast<CFancySlider&>(tintSlider).GetPos(), shown);
    return batchcolour::ColourText(WizardText(kTextFormat), const_cast<CFancySlider&>(temperatureSlider).GetPos(),
                                   const_cast<CFancySlider&>(tintSlider).GetPos(), shown);
}

void CDialogBatchColorCast::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(batchpages::kPickerTool, nullptr);
    // The tool belongs to the host, which is asked for it after creating it; the page only keeps a
    // pointer.
    if (CEditViewTool* picker = host->GetTool())
    {
        picker->Attach(this);
        picker->SetPickMode(kGreyPickerMode);
        tool = picker;
    }
}

void CDialogBatchColorCast::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* colour = dynamic_cast<CBatchColor*>(settings);
    if (!colour || !m_hWnd)
        return;
    // In this page ready holds back only the preview in SliderMoved; the rest of that method runs
    // regardless.
    ready = 0;
    whiteColor[0] = static_cast<BYTE>(colour->GetRed());
    whiteColor[1] = static_cast<BYTE>(colour->GetGreen());
    whiteColor[2] = static_cast<BYTE>(colour->GetBlue());
    strengthSlider.SetPos(colour->GetStrength());
    temperatureSlider.SetPos(colour->GetTemperature());
    tintSlider.SetPos(colour->GetTint());
    SetTemperatureStep();
    // Comes after the sliders because SliderMoved puts the combo back to 0; in this order the
    // stored choice is the one that stays. It is only displayed, so the preset's own values do not
    // replace the stored ones.
    presetCombo.SetCurSel(colour->GetWhitePoint());
    RefreshSwatch();
    if (!noPreview && host)
        host->RefreshPreview(FALSE);
    ready = 1;
}

void CDialogBatchColorCast::StoreSettings(CBatchPlusOperation* settings)
{
    auto* colour = dynamic_cast<CBatchColor*>(settings);
    if (!colour || !m_hWnd)
        return;
    colour->SetWhitePoint(presetCombo.GetCurSel());
    colour->SetStrength(strengthSlider.GetPos());
    colour->SetTemperature(temperatureSlider.GetPos());
    colour->SetTint(tintSlider.GetPos());
    // The white is stored without the tint, which has its own field; storing the swatch colour
    // would apply the tint twice after loading.
    colour->SetRed(whiteColor[0]);
    colour->SetGreen(whiteColor[1]);
    colour->SetBlue(whiteColor[2]);
}

// Brings the page in line with a moved slider and asks for one preview. Temperature changes the
// step and the white, tint only the displayed colour; both put the combo back to its first entry,
// since the values no longer come from the chosen preset. Strength needs just the preview.
void CDialogBatchColorCast::SliderMoved(int id)
{
    if (id == kTemperature)
    {
        SetTemperatureStep();
        WhiteFromTemperature();
        presetCombo.SetCurSel(0);
        RefreshSwatch();
        Invalidate(FALSE);
    }
    else if (id == kTint)
    {
        presetCombo.SetCurSel(0);
        RefreshSwatch();
        Invalidate(FALSE);
    }
    if (ready && host)
        host->RefreshPreview(FALSE);
}

LRESULT CDialogBatchColorCast::OnSliderChanged(WPARAM wParam, LPARAM)
{
    const HWND from = reinterpret_cast<HWND>(wParam);
    // A sender that is neither the temperature nor the tint slider is treated as strength.
    SliderMoved(from == temperatureSlider.m_hWnd ? kTemperature : from == tintSlider.m_hWnd ? kTint : kStrength);
    return 0;
}

void CDialogBatchColorCast::ChoosePreset(int position)
{
    presetCombo.SetCurSel(position);
    // Selecting an entry in code sends no message, so the handler is called directly.
    OnPresetChange();
}

void CDialogBatchColorCast::OnPresetChange()
{
    const int at = presetCombo.GetCurSel();
    // Also catches the -1 returned when nothing is selected.
    if (at < 0 || at >= kPresetCount)
        return;
    const Preset& preset = kPresetTable[presetCombo.GetItemData(at)];
    // With notification left on, the new positions would come back through SliderMoved, which
    // would reset the combo just chosen and ask for extra previews. It is turned on again only
    // after both sliders and the swatch are done.
    temperatureSlider.SetNotifyParent(FALSE);
    tintSlider.SetNotifyParent(FALSE);
    temperatureSlider.SetPos(preset.temperature);
    tintSlider.SetPos(preset.tint);
    SetTemperatureStep();
    WhiteFromTemperature();
    RefreshSwatch();
    Invalidate(FALSE);
    temperatureSlider.SetNotifyParent(TRUE);
    tintSlider.SetNotifyParent(TRUE);
    if (ready && host)
        host->RefreshPreview(FALSE);
}

void CDialogBatchColorCast::OnReset()
{
    // Reset starts from full white instead of deriving it from 4920. As both sliders return to
    // their defaults, the text shows dashes.
    whiteColor[0] = whiteColor[1] = whiteColor[2] = 255;
    ready = 0;
    presetCombo.SetCurSel(0);
    strengthSlider.SetPos(kDefaultStrength);
    temperatureSlider.SetPos(kDefaultTemperature);
    tintSlider.SetPos(kDefaultTint);
    SetTemperatureStep();
    RefreshSwatch();
    ready = 1;
    if (host)
        host->RefreshPreview(FALSE);
}

void CDialogBatchColorCast::OnNotify(int code, void* data)
{
    // Only code 1 with data carries a picked colour: three bytes in the order blue, green, red,
    // while whiteColor is kept the other way round.
    if (code != 1 || !data)
        return;
    const BYTE* bgr = static_cast<const BYTE*>(data);
    whiteColor[0] = bgr[2], whiteColor[1] = bgr[1], whiteColor[2] = bgr[0];
    RefreshSwatch();
    temperatureSlider.SetNotifyParent(FALSE);
    tintSlider.SetNotifyParent(FALSE);
    int temperature = kDefaultTemperature, tint = kDefaultTint;
    // Turns the picked colour into the temperature and tint that the sliders then take.
    colorModel.SetFromColorCast(bgr, &temperature, &tint);
    temperatureSlider.SetPos(temperature);
    tintSlider.SetPos(tint);
    // The earlier value is put back instead of a plain 1, so a pick that arrives while previews
    // are held back does not switch them on.
    const int wasReady = ready;
    ready = 0; // the two slider steps without their renders
    // Called by hand because notification is off. This step also derives the white again from the
    // temperature just found, so white and slider agree.
    SliderMoved(kTemperature);
    SliderMoved(kTint);
    ready = wasReady;
    temperatureSlider.SetNotifyParent(TRUE);
    tintSlider.SetNotifyParent(TRUE);
    if (ready && host)
        host->RefreshPreview(FALSE);
}

void CDialogBatchColorCast::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != kSwatch || !item)
    {
        // Other owner-drawn controls are left to the base class.
        CTabFilterPageEx::OnDrawItem(id, item);
        return;
    }
    BYTE shown[3];
    batchcolour::SwatchColour(whiteColor, tintSlider.GetPos(), shown);
    const RECT r = item->rcItem;
    HBRUSH fill = ::CreateSolidBrush(RGB(shown[0], shown[1], shown[2]));
    ::FillRect(item->hDC, &r, fill);
    ::DeleteObject(fill);
    // The lower right triangle in the neutral of the shown colour.
    const BYTE bgrShown[3] = {shown[2], shown[1], shown[0]};
    BYTE neutral[3];
    // Both colours are in blue, green, red order here, hence the swapped indices before and after
    // the call.
    IP_NeutralizeColorCast(neutral, /*strength=*/100, bgrShown);
    const COLORREF grey = RGB(neutral[2], neutral[1], neutral[0]);
    HBRUSH brush = ::CreateSolidBrush(grey);
    // A pen in the fill's grey keeps the triangle's outline from showing in another colour.
    HPEN pen = ::CreatePen(PS_SOLID, 1, grey);
    // The earlier objects are kept so they can be selected back before the deletes; GDI objects
    // must not be deleted while a device context still holds them.
    HGDIOBJ oldBrush = ::SelectObject(item->hDC, brush);
    HGDIOBJ oldPen = ::SelectObject(item->hDC, pen);
    const POINT corners[3] = {{r.left, r.bottom}, {r.right, r.top}, {r.right, r.bottom}};
    ::Polygon(item->hDC, corners, 3);
    ::SelectObject(item->hDC, oldBrush);
    ::SelectObject(item->hDC, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

// ---- saturation -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchSaturation, CTabFilterPageEx)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_BN_CLICKED(CDialogBatchSaturation::kReset, OnReset)
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CDialogBatchSaturation::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    // Runs both ways from 0, which is also the value that OnReset returns to.
    SetUpSlider(saturationSlider, this, kSaturation, kSaturationCaption, -100, 100, 0, /*style=*/0);
    ready = 1;
    return TRUE;
}

void CDialogBatchSaturation::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* colour = dynamic_cast<CBatchColor*>(settings);
    if (!colour || !m_hWnd)
        return;
    // Keeps a slider message from asking for a preview of its own during loading, even when the
    // caller wants none.
    ready = 0;
    saturationSlider.SetPos(colour->GetSaturation());
    if (!noPreview && host)
        host->RefreshPreview(FALSE);
    ready = 1;
}

void CDialogBatchSaturation::StoreSettings(CBatchPlusOperation* settings)
{
    // Leaves the operation alone if it is of another type or the tab has no window.
    if (auto* colour = dynamic_cast<CBatchColor*>(settings); colour && m_hWnd)
        colour->SetSaturation(saturationSlider.GetPos());
}

LRESULT CDialogBatchSaturation::OnSliderChanged(WPARAM, LPARAM)
{
    if (ready && host)
        host->RefreshPreview(FALSE);
    return 0;
}

void CDialogBatchSaturation::OnReset()
{
    ready = 0;
    saturationSlider.SetPos(0);
    // Released before the refresh, so the reset itself leads to one request made here.
    ready = 1;
    if (host)
        host->RefreshPreview(FALSE);
}

// ---- the frame --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchColor, CTabFilterPageEx)
ON_NOTIFY(TCN_SELCHANGE, CDialogBatchColor::kTabs, OnTabChange)
END_MESSAGE_MAP()

CDialogBatchColor::CDialogBatchColor() : CTabFilterPageEx(kTemplate, kTitle) {}

CDialogBatchColor::~CDialogBatchColor() = default;

BOOL CDialogBatchColor::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    tabs.SubclassDlgItem(kTabs, this);
    for (CTabFilterPageEx* child : {static_cast<CTabFilterPageEx*>(&castPage),
                                    static_cast<CTabFilterPageEx*>(&saturationPage)})
    {
        // Both hosts are handed over before the window is created, so the child already has them
        // while it sets itself up.
        child->AttachHost(nullptr, host);
        child->SetBatchHost(batchHost);
        child->CreatePage(this);
    }
    WCHAR title[kTitleLength] = {};
    castPage.GetPageTitle(title, 0);
    tabs.InsertItem(kTabCast, title);
    // The buffer can be used again because the tab control copies the text on insertion.
    saturationPage.GetPageTitle(title, 0);
    tabs.InsertItem(kTabSaturation, title);
    CRect area;
    GetClientRect(&area);
    // Reduces the client area to the part inside the tab control below its headers.
    tabs.AdjustRect(FALSE, &area);
    CRect own;
    if (castPage.m_hWnd)
    {
        castPage.GetClientRect(&own);
        // Leaves 6 pixels on each side: with area.right at 300 the page starts at 6, is 288 wide
        // and ends at 294.
        castPage.SetWindowPos(nullptr, 6, area.top, area.right - 12, own.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        castPage.ShowWindow(SW_SHOW);
    }
    if (saturationPage.m_hWnd)
    {
        // The height is still the one measured on the colour cast page, so both tabs take up the
        // same space.
        saturationPage.SetWindowPos(nullptr, 6, area.top, area.right - 12, own.Height(),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
        saturationPage.ShowWindow(SW_HIDE);
    }
    tabs.SetCurSel(kTabCast);
    return TRUE;
}

// Selects a tab and shows its page. SetCurSel sends no TCN_SELCHANGE, so the pages have to be
// switched here when the change comes from code; OnTabChange takes the same path for a click.
void CDialogBatchColor::SelectTab(int tab)
{
    if (!tabs.m_hWnd)
        return;
    tabs.SetCurSel(tab);
    if (castPage.m_hWnd)
        castPage.ShowWindow(tab == kTabCast ? SW_SHOW : SW_HIDE);
    if (saturationPage.m_hWnd)
        saturationPage.ShowWindow(tab == kTabSaturation ? SW_SHOW : SW_HIDE);
}

void CDialogBatchColor::OnTabChange(NMHDR*, LRESULT* result)
{
    SelectTab(GetSelectedTab());
    if (ready && host)
        host->RefreshPreview(FALSE);
    if (result)
        *result = 0;
}

void CDialogBatchColor::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* colour = dynamic_cast<CBatchColor*>(settings);
    if (!colour || !m_hWnd)
        return;
    ready = 0;
    // Any stored tab other than saturation opens colour cast.
    SelectTab(colour->GetCurrentTab() == CBatchColor::kTabSaturation ? kTabSaturation : kTabCast);
    castPage.LoadSettings(settings, noPreview);
    saturationPage.LoadSettings(settings, noPreview);
    if (!noPreview && host)
        host->RefreshPreview(FALSE);
    ready = 1;
}

// Both tabs write into the same operation, each its own fields. The type is checked before
// anything is written, and each child checks for itself that it has a window.
void CDialogBatchColor::StoreSettings(CBatchPlusOperation* settings)
{
    auto* colour = dynamic_cast<CBatchColor*>(settings);
    if (!colour)
        return;
    CTabFilterPageEx::StoreSettings(settings);
    colour->SetSetByDialog(1);
    colour->SetCurrentTab(GetSelectedTab() == kTabSaturation ? CBatchColor::kTabSaturation : CBatchColor::kTabColorCast);
    castPage.StoreSettings(settings);
    saturationPage.StoreSettings(settings);
}

void CDialogBatchColor::ActivateTool()
{
    castPage.ActivateTool();
    saturationPage.ActivateTool();
}

void CDialogBatchColor::DeactivateTool()
{
    castPage.DeactivateTool();
    saturationPage.DeactivateTool();
    // The frame drops its own pointer too, so it does not keep a tool that is no longer active.
    tool = nullptr;
}
