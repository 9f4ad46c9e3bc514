// The exposure page and its four tabs (BatchExposurePages.h).
#include "Products/Lumio/batch/pages/BatchExposurePages.h"

#include "Common/imaging/Levels.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/ui/CurveControl.h"
#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/HistogramDisplay.h"
#include "Products/Lumio/batch/settings/BatchExposure.h"
#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"
#include "PageControls.h"
#include "PageSupport.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/panels/LevelsPage.h"
#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Platform/mfc/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using batchpages::IsChecked;
using batchpages::PreviewAt24;
using batchpages::SetChecked;
using batchpages::SetUpSlider;
using batchwizard::WizardText;

namespace
{
// The picker tool's cursor modes: off, then black, grey and white (picker + 1).
constexpr int kPickerModeOff = 0;
} // namespace

namespace batchexposure
{
// Forwards to the settings class, so the page and the stored operation use one formula for the
// strength.
double AutoStrengthFactor(int position) { return CBatchExposure::StrengthFactor(position); }

// A logarithmic scale around the middle: position 0 gives 0.1, 50 gives 1.0 and 100 gives 10.
// Position 75 gives 10 to the power 0.5, about 3.16.
double GammaOfPosition(int position) { return std::pow(10.0, 2.0 * position / 100.0 - 1.0); }

// Shows the gamma, not the slider position: position 50 reads as 1.00 after the caption.
CString GammaLabel(const CString& caption, int position)
{
    CString text;
    text.Format(u"%s = %.02lf", caption.GetString(), GammaOfPosition(position));
    return text;
}

// Positions are hundredths of an eV and the sign is always shown: 150 reads +1.50 eV, -25 reads
// -0.25 eV.
CString ExposureLabel(const CString& caption, int position)
{
    CString text;
    text.Format(u"%s = %+.02f eV", caption.GetString(), position / 100.0);
    return text;
}

// Places the picked value between black + 1 and white - 1 on the same logarithmic scale as
// GammaOfPosition. With black 0 and white 255, value 1 gives 0.1, value 254 gives 10 and value 127
// gives about 0.99.
double GreyPickGamma(int black, int value, int white)
{
    const int d = white - black - 2;
    // White exactly two above black leaves no span to divide by, so the gamma stays neutral.
    if (d == 0)
        return 1.0;
    return std::pow(10.0, 2.0 * (value - black - 1) / d - 1.0);
}
} // namespace batchexposure

// ---- the pages' common part ------------------------------------------------------------------

void CExposureChildPage::RequestRender(bool evenIfBusy)
{
    // While ready is 0 ordinary requests are dropped, so filling controls causes no previews. A
    // reset clears ready and then passes evenIfBusy to get its single preview through.
    if ((ready || evenIfBusy) && host)
        host->RefreshPreview(FALSE);
}

// The owner copies the new state to the warning box of each tab, so the four boxes act as one
// switch. Only then is the preview asked for. A page without an owner changes just its own box.
void CExposureChildPage::WarningClicked(int box)
{
    if (!ready)
        return;
    if (owner)
        owner->SetWarningChecks(IsChecked(this, box));
    RequestRender();
}

// Puts the shared warning icon on the given box and returns the handle, which the pages keep in
// warningIcon.
HICON CExposureChildPage::LoadWarningIcon(int box) { return batchwizard::SetButtonIcon(m_hWnd, box, batchpages::kWarningIcon); }

// ---- automatic exposure ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchProcessExposureAuto, CTabFilterPageEx)
ON_BN_CLICKED(CDialogBatchProcessExposureAuto::kOptionColor, OnOption)
ON_BN_CLICKED(CDialogBatchProcessExposureAuto::kOptionContrast, OnOption)
ON_BN_CLICKED(CDialogBatchProcessExposureAuto::kWarning, OnWarning)
ON_BN_CLICKED(CDialogBatchProcessExposureAuto::kReset, OnReset)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CDialogBatchProcessExposureAuto::~CDialogBatchProcessExposureAuto() = default;

BOOL CDialogBatchProcessExposureAuto::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    // Holds back the handlers' render requests until the controls have their start values.
    ready = 0;
    SetUpSlider(strengthSlider, this, kStrength, kStrengthCaption, -50, 50, 0, /*style=*/0);
    SetChecked(this, kOptionColor, TRUE);
    warningIcon = LoadWarningIcon(kWarning);
    ready = 1;
    return TRUE;
}

// The second argument is ignored, since this tab never asks for a preview while loading. The
// frame's LoadSettings does that once, after its tabs are filled.
void CDialogBatchProcessExposureAuto::LoadSettings(CBatchPlusOperation* settings, BOOL)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    ready = 0;
    strengthSlider.SetPos(exposure->GetAutoStrength());
    // The two option buttons show one stored value. Anything but kAutoContrastAndColor shows as
    // contrast alone, and both buttons are set so that exactly one ends up checked.
    const bool colour = exposure->GetAutoOption() == CBatchExposure::kAutoContrastAndColor;
    SetChecked(this, kOptionColor, colour);
    SetChecked(this, kOptionContrast, !colour);
    SetChecked(this, kWarning, exposure->GetAutoWarning());
    ready = 1;
}

// The slider position and the factor derived from it are both stored. They must be written
// together, or the operation would hold a strength that doesn't match the slider.
void CDialogBatchProcessExposureAuto::StoreSettings(CBatchPlusOperation* settings)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    exposure->SetAutoStrength(strengthSlider.GetPos());
    exposure->SetAutoStrengthReal(batchexposure::AutoStrengthFactor(strengthSlider.GetPos()));
    exposure->SetAutoOption(IsChecked(this, kOptionColor) ? CBatchExposure::kAutoContrastAndColor
                                                          : CBatchExposure::kAutoContrast);
    exposure->SetAutoWarning(IsChecked(this, kWarning) ? 1 : 0);
}

// Setting a check from code sends no click, so the owner can call this from WarningClicked without
// starting another round.
void CDialogBatchProcessExposureAuto::SetWarningCheck(BOOL on) { SetChecked(this, kWarning, on); }

void CDialogBatchProcessExposureAuto::OnOption() { RequestRender(); }

LRESULT CDialogBatchProcessExposureAuto::OnSliderChanged(WPARAM, LPARAM)
{
    RequestRender();
    return 0;
}

// The controls go back with ready at 0, the owner clears the warning on the other tabs, and the
// forced request then asks for one preview of the finished state.
void CDialogBatchProcessExposureAuto::OnReset()
{
    ready = 0;
    strengthSlider.SetPos(0);
    SetChecked(this, kOptionColor, TRUE);
    SetChecked(this, kOptionContrast, FALSE);
    SetChecked(this, kWarning, FALSE);
    if (owner)
        owner->SetWarningChecks(FALSE);
    RequestRender(true);
    ready = 1;
}

// ---- brightness ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchProcessExposureBright, CTabFilterPageEx)
ON_BN_CLICKED(CDialogBatchProcessExposureBright::kWarning, OnWarning)
ON_BN_CLICKED(CDialogBatchProcessExposureBright::kReset, OnReset)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CDialogBatchProcessExposureBright::~CDialogBatchProcessExposureBright() = default;

// Any id not listed gives the gamma slider.
CFancySlider& CDialogBatchProcessExposureBright::GetSlider(int id)
{
    switch (id)
    {
    case kExposure: return exposureSlider;
    case kContrast: return contrastSlider;
    case kFillLight: return fillLightSlider;
    case kBrightness: return brightnessSlider;
    default: return gammaSlider;
    }
}

BOOL CDialogBatchProcessExposureBright::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    // Positions are hundredths of an eV, so this range is -3.00 to +3.00 eV.
    SetUpSlider(exposureSlider, this, kExposure, kExposureCaption, -300, 300, 0, /*style=*/0);
    SetUpSlider(contrastSlider, this, kContrast, kContrastCaption, -100, 100, 0, /*style=*/0);
    SetUpSlider(fillLightSlider, this, kFillLight, kFillLightCaption, -100, 100, 0, /*style=*/0);
    SetUpSlider(brightnessSlider, this, kBrightness, kBrightnessCaption, -100, 100, 0, /*style=*/0);
    // A position from 0 to 100, not a gamma; GammaOfPosition turns it into 0.1 to 10.
    SetUpSlider(gammaSlider, this, kGamma, kGammaCaption, 0, 100, kDefaultGamma, /*style=*/0);
    RefreshLabels();
    warningIcon = LoadWarningIcon(kWarning);
    ready = 1;
    return TRUE;
}

// Only these two sliders show a converted value in their label, so the text must be rebuilt
// whenever a position changes, by the user or from code. The window checks allow a call before the
// sliders exist.
void CDialogBatchProcessExposureBright::RefreshLabels()
{
    if (gammaSlider.m_hWnd)
        gammaSlider.SetLabel(batchexposure::GammaLabel(WizardText(kGammaCaption), gammaSlider.GetPos()).GetString());
    if (exposureSlider.m_hWnd)
        exposureSlider.SetLabel(
            batchexposure::ExposureLabel(WizardText(kExposureCaption), exposureSlider.GetPos()).GetString());
}

// The labels are rebuilt after the positions are set, because their text is made from the current
// positions. No preview is asked for here; the frame does that after loading its tabs.
void CDialogBatchProcessExposureBright::LoadSettings(CBatchPlusOperation* settings, BOOL)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    ready = 0;
    exposureSlider.SetPos(exposure->GetExposure());
    contrastSlider.SetPos(exposure->GetContrast());
    fillLightSlider.SetPos(exposure->GetFillLight());
    brightnessSlider.SetPos(exposure->GetBrightness());
    gammaSlider.SetPos(exposure->GetGamma());
    RefreshLabels();
    SetChecked(this, kWarning, exposure->GetBrightnessWarning());
    ready = 1;
}

// Gamma is stored twice: as the position that restores the slider and as the real value worked out
// from it. Position 50, for example, is stored with 1.0.
void CDialogBatchProcessExposureBright::StoreSettings(CBatchPlusOperation* settings)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    exposure->SetExposure(exposureSlider.GetPos());
    exposure->SetContrast(contrastSlider.GetPos());
    exposure->SetFillLight(fillLightSlider.GetPos());
    exposure->SetBrightness(brightnessSlider.GetPos());
    exposure->SetGamma(gammaSlider.GetPos());
    exposure->SetGammaReal(batchexposure::GammaOfPosition(gammaSlider.GetPos()));
    exposure->SetBrightnessWarning(IsChecked(this, kWarning) ? 1 : 0);
}

void CDialogBatchProcessExposureBright::SetWarningCheck(BOOL on) { SetChecked(this, kWarning, on); }

// The labels follow the slider even while ready is 0; only the preview request is held back.
LRESULT CDialogBatchProcessExposureBright::OnSliderChanged(WPARAM, LPARAM)
{
    RefreshLabels();
    RequestRender();
    return 0;
}

// Gamma returns to kDefaultGamma, not to 0, since 0 is the low end of its scale. The labels must
// be refreshed after the positions, and the forced request is needed because ready is still 0.
void CDialogBatchProcessExposureBright::OnReset()
{
    ready = 0;
    exposureSlider.SetPos(0);
    contrastSlider.SetPos(0);
    fillLightSlider.SetPos(0);
    brightnessSlider.SetPos(0);
    gammaSlider.SetPos(kDefaultGamma);
    RefreshLabels();
    SetChecked(this, kWarning, FALSE);
    if (owner)
        owner->SetWarningChecks(FALSE);
    RequestRender(true);
    ready = 1;
}

// ---- levels ----------------------------------------------------------------------------------

namespace
{
// Combo position, channel, its Level group value and the text of its name.
struct LevelChannel
{
    // The page's own channel number. It is the row's item data and the index into blackPoints,
    // whitePoints and gammas.
    int channel;
    int value;
    UINT text;
};
// The order of the combo's rows. Luminance must stay first, because OnReset selects row 0 and sets
// currentChannel to kLuminance alongside it.
constexpr LevelChannel kLevelChannels[] = {
    {CDialogBatchProcessExposureLevels::kLuminance, CBatchExposure::kLevelLuminance, 26696},
    {CDialogBatchProcessExposureLevels::kRed, CBatchExposure::kRed, 26697},
    {CDialogBatchProcessExposureLevels::kGreen, CBatchExposure::kLevelGreen, 26698},
    {CDialogBatchProcessExposureLevels::kBlue, CBatchExposure::kLevelBlue, 26699},
};
// The settings' record of a page channel.
int LevelSettingsChannel(int channel)
{
    // The page and the settings number their channels separately, so each access to a level record
    // goes through this mapping. An unknown channel gives the luminance record.
    switch (channel)
    {
    case CDialogBatchProcessExposureLevels::kRed: return CBatchExposure::kChannelRed;
    case CDialogBatchProcessExposureLevels::kGreen: return CBatchExposure::kChannelGreen;
    case CDialogBatchProcessExposureLevels::kBlue: return CBatchExposure::kChannelBlue;
    default: return CBatchExposure::kLuminance;
    }
}
CString LevelNumberText(int v)
{
    CString text;
    text.Format(u"%d", v);
    return text;
}
// Pads to five characters, so 1.0 becomes " 1.00" with a leading space. The edit handlers compare
// whole strings with the last text written, so texts must go through the same format to compare
// equal.
CString LevelRealText(double v)
{
    CString text;
    text.Format(u"%5.2f", v);
    return text;
}
// This array and the next two run in the order black, grey, white. The picker numbers 1 to 3 used
// in PressPicker are the index here plus one.
constexpr UINT kPickerIcons[3] = {26100, 26104, 26101};
constexpr UINT kPickerTips[3] = {26281, 26282, 26280};
constexpr int kPickerButtons[3] = {CDialogBatchProcessExposureLevels::kBlackPicker,
                                   CDialogBatchProcessExposureLevels::kGreyPicker,
                                   CDialogBatchProcessExposureLevels::kWhitePicker};
} // namespace

// The range entries cover each control id between their two ends, so the ids of the edits, spins,
// pickers and commands must stay in sequence. The handlers switch on the id and ignore those they
// don't know.
BEGIN_MESSAGE_MAP(CDialogBatchProcessExposureLevels, CTabFilterPageEx)
ON_CONTROL(CBN_SELCHANGE, CDialogBatchProcessExposureLevels::kChannelCombo, OnChannelChange)
ON_CONTROL(EN_CHANGE, CDialogBatchProcessExposureLevels::kBlackEdit, OnBlackText)
ON_CONTROL(EN_CHANGE, CDialogBatchProcessExposureLevels::kWhiteEdit, OnWhiteText)
ON_CONTROL(EN_CHANGE, CDialogBatchProcessExposureLevels::kGammaEdit, OnGammaText)
ON_CONTROL(EN_CHANGE, CDialogBatchProcessExposureLevels::kShadowEdit, OnShadowText)
ON_CONTROL(EN_CHANGE, CDialogBatchProcessExposureLevels::kHighlightEdit, OnHighlightText)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDialogBatchProcessExposureLevels::kBlackEdit,
                 CDialogBatchProcessExposureLevels::kHighlightEdit, OnKillFocus)
ON_NOTIFY_RANGE(UDN_DELTAPOS, CDialogBatchProcessExposureLevels::kBlackSpin,
                CDialogBatchProcessExposureLevels::kHighlightSpin, OnSpin)
ON_CONTROL_RANGE(BN_CLICKED, CDialogBatchProcessExposureLevels::kBlackPicker,
                 CDialogBatchProcessExposureLevels::kWhitePicker, OnPickerButton)
ON_COMMAND_RANGE(CDialogBatchProcessExposureLevels::kCommandAverage,
                 CDialogBatchProcessExposureLevels::kCommandTolerance, OnAutoCommand)
ON_BN_CLICKED(CDialogBatchProcessExposureLevels::kMenuButton, OnMenuButton)
ON_BN_CLICKED(CDialogBatchProcessExposureLevels::kReset, OnReset)
ON_BN_CLICKED(CDialogBatchProcessExposureLevels::kWarning, OnWarning)
ON_MESSAGE(WM_MARKER_MOVED, OnMarkerMoved)
ON_WM_DRAWITEM()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDialogBatchProcessExposureLevels::~CDialogBatchProcessExposureLevels()
{
    // The view is created only if its placeholder was found, so it may be null. It is let go
    // through Release, not delete.
    if (histogramView)
        histogramView->Release();
}

// Order matters: the combo sets the channel, the histogram gets its picture, and only then are the
// view, the fields and the marker filled, since the percentages come from that histogram. Ready is
// raised last.
BOOL CDialogBatchProcessExposureLevels::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    warningIcon = LoadWarningIcon(kWarning);
    const struct
    {
        int id, low, high;
    } spins[] = {{kBlackSpin, 0, 255}, {kGammaSpin, 0, 10}, {kWhiteSpin, 0, 255}, {kShadowSpin, 0, 100},
                 {kHighlightSpin, 0, 100}};
    // UDM_SETRANGE32 takes the low end in wParam and the high end in lParam, so the two are passed
    // separately and not packed into one word.
    for (const auto& s : spins)
        ::SendMessageW(::GetDlgItem(m_hWnd, s.id), UDM_SETRANGE32, static_cast<WPARAM>(s.low), s.high);
    channelCombo.SubclassDlgItem(kChannelCombo, this);
    for (const LevelChannel& c : kLevelChannels)
    {
        const int at = channelCombo.AddString(WizardText(c.text).GetString());
        channelCombo.SetItemData(at, static_cast<DWORD_PTR>(c.channel));
    }
    channelCombo.SetCurSel(0);
    const int selected = GetSelectedComboItemData(channelCombo);
    // Without a selection the helper gives a negative number, which must not become an array
    // index; luminance takes its place.
    currentChannel = selected < 0 ? kLuminance : selected;
    // The histogram in the placeholder's place.
    if (CWnd* place = GetDlgItem(kHistogram))
    {
        // The rectangle is read before the placeholder is destroyed, and turned into client
        // coordinates because a child window is created in those of its parent. The new view takes
        // over the placeholder's id.
        CRect r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        place->DestroyWindow();
        histogramView = new HistogramDisplay;
        histogramView->Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, kHistogram);
        histogramView->SetCompareMode(0);
        histogramView->EnableSelection(false);
        histogramView->SetImage(PreviewAt24(host));
    }
    marker.CreateInPlaceOf(GetDlgItem(kMarkerPlace), kMarker);
    marker.ShowWindow(SW_SHOW);
    for (int i = 0; i < 3; ++i)
    {
        pickerIcons[i] = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kPickerIcons[i]));
        // A button missing from the template is skipped and the remaining pickers are still set
        // up.
        if (!pickerButtons[i].SubclassDlgItem(kPickerButtons[i], this))
            continue;
        pickerButtons[i].SetWindowText(u"");
        pickerButtons[i].SetIcon(pickerIcons[i]);
        pickerButtons[i].SetToolTipText(kPickerTips[i], /*activate=*/TRUE);
    }
    // Until something is picked, the sample has the colour of the dialog's own face.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    pickedColor[0] = GetRValue(face), pickedColor[1] = GetGValue(face), pickedColor[2] = GetBValue(face);
    RefreshView();
    RefreshFields();
    SetMarkerFromChannel();
    ready = 1;
    return TRUE;
}

// The buttons give up their themed icons while their windows still exist; the handles are dropped
// after that.
void CDialogBatchProcessExposureLevels::OnDestroy()
{
    for (CIconButton& button : pickerButtons)
        if (button.m_hWnd)
            ReleaseButtonIconThemed(button.m_hWnd);
    for (HICON& icon : pickerIcons)
        icon = nullptr; // shared icons of the module
    CTabFilterPage::OnDestroy();
}

// The single place that decides whether percentages can be shown. Null stands both for no view and
// for a view whose histogram is not valid, so callers need just one test.
const CImageHistogram* CDialogBatchProcessExposureLevels::GetViewHistogram() const
{
    if (!histogramView)
        return nullptr;
    const CImageHistogram* h = histogramView->GetHistogram();
    return h && h->IsValid() ? h : nullptr;
}

CString CDialogBatchProcessExposureLevels::ItemText(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    return text;
}

void CDialogBatchProcessExposureLevels::SetItemTextOf(int id, const CString& text) { SetDlgItemText(id, text.GetString()); }

// Asks for statistics of the range from level to 255 and takes the share lying below it. Without a
// valid histogram the result is 0.
double CDialogBatchProcessExposureLevels::PercentBelow(int level) const
{
    const CImageHistogram* h = GetViewHistogram();
    double below = 0;
    if (h)
        h->GetStatistics(currentChannel, level, 255, &below, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
    return below;
}

// The counterpart of PercentBelow: the range runs from 0 to level and the share above it is taken.
double CDialogBatchProcessExposureLevels::PercentAbove(int level) const
{
    const CImageHistogram* h = GetViewHistogram();
    double above = 0;
    if (h)
        h->GetStatistics(currentChannel, 0, level, nullptr, nullptr, nullptr, nullptr, &above, nullptr, nullptr,
                         nullptr);
    return above;
}

// Writes the current channel's values to the edits. The last texts are recorded first, because
// setting an edit's text calls its change handler at once, and OnBlackText and OnWhiteText ignore
// a text equal to the last. The gamma edit has no such record: on a visible page OnGammaText reads
// back the two decimals shown, so 0.991 becomes 0.99.
void CDialogBatchProcessExposureLevels::RefreshFields()
{
    if (currentChannel < 0)
        return;
    lastBlackText = LevelNumberText(blackPoints[currentChannel]);
    lastWhiteText = LevelNumberText(whitePoints[currentChannel]);
    SetItemTextOf(kBlackEdit, lastBlackText);
    SetItemTextOf(kWhiteEdit, lastWhiteText);
    SetItemTextOf(kGammaEdit, LevelRealText(gammas[currentChannel]));
    if (GetViewHistogram())
    {
        // Stops OnShadowText and OnHighlightText from turning these computed percentages back into
        // new black and white points.
        editsLive = 0;
        lastShadowText = LevelRealText(PercentBelow(blackPoints[currentChannel]));
        lastHighlightText = LevelRealText(PercentAbove(whitePoints[currentChannel]));
        SetItemTextOf(kShadowEdit, lastShadowText);
        SetItemTextOf(kHighlightEdit, lastHighlightText);
        editsLive = 1;
    }
}

// Hands the view the current channel's levels with output limits 255 and 0. Exactly one of the
// four channel flags is true, so a single channel is drawn.
void CDialogBatchProcessExposureLevels::RefreshView()
{
    if (!histogramView || currentChannel < 0)
        return;
    HistogramLevels levels{gammas[currentChannel], whitePoints[currentChannel], blackPoints[currentChannel], 255, 0};
    histogramView->SetDisplay(currentChannel, currentChannel == kRed, currentChannel == kGreen,
                              currentChannel == kBlue, currentChannel == kLuminance, &levels, 0);
    histogramView->Invalidate(FALSE);
}

void CDialogBatchProcessExposureLevels::SetMarkerFromChannel()
{
    if (!marker.m_hWnd || currentChannel < 0)
        return;
    marker.SetMarkers(blackPoints[currentChannel], whitePoints[currentChannel], gammas[currentChannel]);
    marker.Invalidate(FALSE);
}

// Selecting a row from code sends no selection notice, so the handler is called directly.
void CDialogBatchProcessExposureLevels::SelectChannel(int channel)
{
    SelectComboItemByData(channelCombo, channel);
    OnChannelChange();
}

// Only the display moves to the other channel; the stored points stay as they are, so no preview
// is asked for.
void CDialogBatchProcessExposureLevels::OnChannelChange()
{
    const int selected = GetSelectedComboItemData(channelCombo);
    currentChannel = selected < 0 ? kLuminance : selected;
    RefreshView();
    RefreshFields();
    SetMarkerFromChannel();
}

// The points are kept and only what depends on the picture is redone: the histogram and the
// percentages read from it. Without a picture the old display stays.
void CDialogBatchProcessExposureLevels::SourceImageChanged()
{
    const CDIBPtr picture = PreviewAt24(host);
    if (picture.IsNull())
        return;
    if (histogramView)
        histogramView->SetImage(picture);
    RefreshView();
    RefreshFields();
    SetMarkerFromChannel();
    Invalidate(FALSE);
}

// The tool is attached to this page so that its picks arrive in OnNotify. PressPicker later sets
// the tool's mode.
void CDialogBatchProcessExposureLevels::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(batchpages::kPickerTool, nullptr);
    if (CEditViewTool* picker = host->GetTool())
    {
        picker->Attach(this);
        tool = picker;
    }
}

// Puts all channels back to 0, 255 and 1.0. The texts go first because their change handlers may
// write to the current channel; filling the arrays afterwards gives the final state whatever those
// handlers did. During OnReset the request at the end is dropped, as ready is 0.
void CDialogBatchProcessExposureLevels::RefreshTool()
{
    SetItemTextOf(kBlackEdit, u"0");
    SetItemTextOf(kWhiteEdit, u"255");
    SetItemTextOf(kGammaEdit, u" 1.00");
    blackPoints.fill(0);
    whitePoints.fill(255);
    gammas.fill(1.0);
    RequestRender();
}

// Loads the records of all four channels and shows the stored one. The channel is settled first,
// since the three refresh calls at the end read the arrays through currentChannel.
void CDialogBatchProcessExposureLevels::LoadSettings(CBatchPlusOperation* settings, BOOL)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    ready = 0;
    SetChecked(this, kWarning, exposure->GetLevelWarning());
    switch (exposure->GetLevelChannel())
    {
    case CBatchExposure::kRed: currentChannel = kRed; break;
    case CBatchExposure::kLevelGreen: currentChannel = kGreen; break;
    case CBatchExposure::kLevelBlue: currentChannel = kBlue; break;
    default: currentChannel = kLuminance; break;
    }
    SelectComboItemByData(channelCombo, currentChannel);
    // Page channels are 0 to 3 and index the arrays directly; LevelSettingsChannel finds the
    // matching record.
    for (int c = 0; c < 4; ++c)
    {
        const CBatchExposure::LevelRecord& r = exposure->GetLevel(LevelSettingsChannel(c));
        blackPoints[c] = r.black;
        gammas[c] = r.gamma;
        whitePoints[c] = r.white;
    }
    RefreshFields();
    RefreshView();
    SetMarkerFromChannel();
    ready = 1;
}

// Writes the channels from the arrays, not from the edits, so a text that was out of range and
// never accepted isn't stored.
void CDialogBatchProcessExposureLevels::StoreSettings(CBatchPlusOperation* settings)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    exposure->SetLevelWarning(IsChecked(this, kWarning) ? 1 : 0);
    switch (currentChannel)
    {
    case kRed: exposure->SetLevelChannel(CBatchExposure::kRed); break;
    case kBlue: exposure->SetLevelChannel(CBatchExposure::kLevelBlue); break;
    case kGreen: exposure->SetLevelChannel(CBatchExposure::kLevelGreen); break;
    default: exposure->SetLevelChannel(CBatchExposure::kLevelLuminance); break;
    }
    for (int c = 0; c < 4; ++c)
        exposure->SetLevel(LevelSettingsChannel(c), {blackPoints[c], gammas[c], whitePoints[c]});
}

void CDialogBatchProcessExposureLevels::SetWarningCheck(BOOL on) { SetChecked(this, kWarning, on); }

// Accepts 0 up to two below the white point: with white at 200, 198 is taken and 199 is not. A
// rejected text stays in the edit while the user types and is corrected in OnKillFocus. An
// accepted one updates the point, the shadow percentage, the marker and the view before the
// preview is asked for.
void CDialogBatchProcessExposureLevels::OnBlackText()
{
    if (!editsLive || currentChannel < 0)
        return;
    // Lowered for the length of this handler, so OnShadowText would not write back to the edit the
    // user is typing in.
    blackFromText = 0;
    const CString text = ItemText(kBlackEdit);
    // A hidden page and a text the page itself wrote last are not user input.
    if (IsWindowVisible() && text != lastBlackText)
    {
        const int v = std::atoi(text.ToUtf8().c_str());
        if (v >= 0 && v <= whitePoints[currentChannel] - 2)
        {
            blackPoints[currentChannel] = v;
            lastShadowText = LevelRealText(PercentBelow(v));
            // The shadow edit is changed with the handlers switched off; its percentage follows
            // from the black point here and must not set it again.
            editsLive = 0;
            SetItemTextOf(kShadowEdit, lastShadowText);
            editsLive = 1;
            marker.SetMarker(CHistogramMarker::kBlack, v);
            marker.Invalidate(FALSE);
            RefreshView();
            RequestRender();
        }
    }
    blackFromText = 1;
}

// The mirror of OnBlackText, accepting from two above the black point up to 255. With black at 10,
// typing 200 passes through 2, which is rejected, and 20, which is taken for the moment, before
// 200 arrives.
void CDialogBatchProcessExposureLevels::OnWhiteText()
{
    if (!editsLive || currentChannel < 0)
        return;
    whiteFromText = 0;
    const CString text = ItemText(kWhiteEdit);
    if (IsWindowVisible() && text != lastWhiteText)
    {
        const int v = std::atoi(text.ToUtf8().c_str());
        if (v >= blackPoints[currentChannel] + 2 && v <= 255)
        {
            whitePoints[currentChannel] = v;
            lastHighlightText = LevelRealText(PercentAbove(v));
            editsLive = 0;
            SetItemTextOf(kHighlightEdit, lastHighlightText);
            editsLive = 1;
            marker.SetMarker(CHistogramMarker::kWhite, v);
            marker.Invalidate(FALSE);
            RefreshView();
            RequestRender();
        }
    }
    whiteFromText = 1;
}

// Values outside 0.1 to 10 are ignored until OnKillFocus corrects them. This handler doesn't look
// at editsLive, so gamma texts set from code on a visible page pass through here too.
void CDialogBatchProcessExposureLevels::OnGammaText()
{
    if (!IsWindowVisible() || currentChannel < 0)
        return;
    const double x = std::atof(ItemText(kGammaEdit).ToUtf8().c_str());
    if (x < 0.1 || x > 10.0)
        return;
    gammas[currentChannel] = x;
    marker.SetGamma(x);
    marker.Invalidate(FALSE);
    RefreshView();
    RequestRender();
}

// Works the other way round from OnBlackText: a percentage of dark pixels is turned into the black
// point that cuts it off. Without a histogram there is nothing to look up and the text has no
// effect.
void CDialogBatchProcessExposureLevels::OnShadowText()
{
    if (!editsLive || !IsWindowVisible() || currentChannel < 0)
        return;
    const CString text = ItemText(kShadowEdit);
    const CImageHistogram* h = GetViewHistogram();
    if (text == lastShadowText || !h)
        return;
    // The largest share allowed is what lies below white - 2, so the level found keeps the same
    // distance from the white point that OnBlackText demands.
    const double m = PercentBelow(whitePoints[currentChannel] - 2);
    const double x = std::atof(text.ToUtf8().c_str());
    if (x < 0 || x > m)
        return;
    // The edit holds percent and the histogram wants a fraction, so 1.5 is looked up as 0.015,
    // counted from the dark end.
    const int b = h->GetLevelAtFraction(currentChannel, x / 100.0, /*fromDark=*/true);
    // Recorded before the edit is written, so that OnBlackText sees its own last text and does
    // nothing.
    lastBlackText = LevelNumberText(b);
    if (blackFromText)
        SetItemTextOf(kBlackEdit, lastBlackText);
    marker.SetMarker(CHistogramMarker::kBlack, b);
    marker.Invalidate(FALSE);
    RefreshView();
    if (blackFromText)
        blackPoints[currentChannel] = b;
    RequestRender();
}

// The mirror of OnShadowText: the share is counted from the bright end and gives the white point.
// The limit is the share above black + 2.
void CDialogBatchProcessExposureLevels::OnHighlightText()
{
    if (!editsLive || !IsWindowVisible() || currentChannel < 0)
        return;
    const CString text = ItemText(kHighlightEdit);
    const CImageHistogram* h = GetViewHistogram();
    if (text == lastHighlightText || !h)
        return;
    const double m = PercentAbove(blackPoints[currentChannel] + 2);
    const double x = std::atof(text.ToUtf8().c_str());
    if (x < 0 || x > m)
        return;
    const int w = h->GetLevelAtFraction(currentChannel, x / 100.0, /*fromDark=*/false);
    lastWhiteText = LevelNumberText(w);
    if (whiteFromText)
        SetItemTextOf(kWhiteEdit, lastWhiteText);
    marker.SetMarker(CHistogramMarker::kWhite, w);
    marker.Invalidate(FALSE);
    RefreshView();
    if (whiteFromText)
        whitePoints[currentChannel] = w;
    RequestRender();
}

// While typing, values out of range are tolerated; leaving the edit replaces them by the nearest
// limit. With white at 200, a black of 250 becomes 198; with black at 10, a white of 5 becomes 12.
// Writing the corrected text calls the change handler, which then takes the value over.
void CDialogBatchProcessExposureLevels::OnKillFocus(UINT id)
{
    if (currentChannel < 0)
        return;
    const std::string text = ItemText(static_cast<int>(id)).ToUtf8();
    switch (id)
    {
    case kBlackEdit:
    {
        const int v = std::atoi(text.c_str()), top = whitePoints[currentChannel] - 2;
        if (v < 0)
            SetItemTextOf(kBlackEdit, u"0");
        else if (v > top)
            SetItemTextOf(kBlackEdit, LevelNumberText(top));
        break;
    }
    case kWhiteEdit:
    {
        const int v = std::atoi(text.c_str()), bottom = blackPoints[currentChannel] + 2;
        if (v >= 256)
            SetItemTextOf(kWhiteEdit, u"255");
        else if (v < bottom)
            SetItemTextOf(kWhiteEdit, LevelNumberText(bottom));
        break;
    }
    case kGammaEdit:
    {
        const double v = std::atof(text.c_str());
        if (v > 10)
            SetItemTextOf(kGammaEdit, LevelRealText(10.0));
        else if (v < 0.1)
            SetItemTextOf(kGammaEdit, LevelRealText(0.1));
        break;
    }
    case kShadowEdit:
    case kHighlightEdit:
    {
        const double v = std::atof(text.c_str());
        if (v > 100)
            SetItemTextOf(static_cast<int>(id), LevelRealText(100.0));
        else if (v < 0)
            SetItemTextOf(static_cast<int>(id), LevelRealText(0.0));
        break;
    }
    default: break;
    }
}

// Moves the three decimal edits by hundredths, which a spin's whole-number position can't express.
// The new text is applied by the edit's own change handler, and a step that would leave the range
// is dropped.
void CDialogBatchProcessExposureLevels::OnSpin(UINT id, NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    *result = 0;
    // One click changes iDelta by 1, so the edit moves by 0.01.
    const double step = change->iDelta / 100.0;
    const auto value = [this](int edit) { return std::atof(ItemText(edit).ToUtf8().c_str()); };
    switch (id)
    {
    case kGammaSpin:
        if (const double g = value(kGammaEdit) + step; g >= 0.1 && g <= 10)
            SetItemTextOf(kGammaEdit, LevelRealText(g));
        break;
    case kShadowSpin:
        // Shadow and highlight together must stay below 100 percent, so at least some part of the
        // picture lies between the two points.
        if (const double s = value(kShadowEdit) + step; s >= 0 && s + value(kHighlightEdit) < 100)
            SetItemTextOf(kShadowEdit, LevelRealText(s));
        break;
    case kHighlightSpin:
        if (const double s = value(kHighlightEdit) + step; s >= 0 && s <= 100 && s + value(kShadowEdit) < 100)
            SetItemTextOf(kHighlightEdit, LevelRealText(s));
        break;
    default: *result = 0; return; // the black and white spins move their edits themselves
    }
    *result = 1;
}

// The low word of lParam says which marker moved and the high word gives its level. The marker is
// the source here and is not set again; the edits, the points and the percentages follow it. The
// preview is asked for even while ready is 0.
LRESULT CDialogBatchProcessExposureLevels::OnMarkerMoved(WPARAM, LPARAM lParam)
{
    if (currentChannel < 0)
        return 0;
    const int which = LOWORD(lParam);
    const int value = HIWORD(lParam);
    // The black, white and percentage edits are written with their handlers off, since the values
    // come from the marker and are stored below.
    editsLive = 0;
    switch (which)
    {
    case CHistogramMarker::kBlack:
        lastBlackText = LevelNumberText(value);
        SetItemTextOf(kBlackEdit, lastBlackText);
        blackPoints[currentChannel] = value;
        lastShadowText = LevelRealText(PercentBelow(value));
        SetItemTextOf(kShadowEdit, lastShadowText);
        break;
    case CHistogramMarker::kWhite:
        lastWhiteText = LevelNumberText(value);
        SetItemTextOf(kWhiteEdit, lastWhiteText);
        whitePoints[currentChannel] = value;
        lastHighlightText = LevelRealText(PercentAbove(value));
        SetItemTextOf(kHighlightEdit, lastHighlightText);
        break;
    case CHistogramMarker::kMiddle:
    {
        // Steps of 0.01, held at single precision.
        const CString text = LevelRealText(marker.GetGamma());
        const float g = static_cast<float>(std::atof(text.ToUtf8().c_str()));
        SetItemTextOf(kGammaEdit, text);
        gammas[currentChannel] = g;
        break;
    }
    default: break;
    }
    editsLive = 1;
    RefreshView();
    RequestRender(/*evenIfBusy=*/true);
    return 0;
}

// A picker has two steps. With activePicker and armedPicker at 0, the first press of picker 1 sets
// armedPicker to 1, the second sets activePicker to 1, and the third puts both back to 0 and the
// tool to off. Numbers outside 1 to 3 are ignored.
void CDialogBatchProcessExposureLevels::PressPicker(int picker)
{
    if (picker < 1 || picker > 3)
        return;
    if (activePicker == picker)
    {
        activePicker = armedPicker = 0;
        SetChecked(this, kPickerButtons[picker - 1], FALSE);
        if (host && host->GetTool())
            host->GetTool()->SetPickMode(kPickerModeOff);
    }
    else
    {
        if (armedPicker == picker)
            activePicker = picker;
        else
            armedPicker = picker;
        // The picker buttons are set together, so one at most looks pressed.
        for (int i = 0; i < 3; ++i)
            SetChecked(this, kPickerButtons[i], i == picker - 1);
        if (channelCombo.m_hWnd)
            channelCombo.SetFocus();
        // Mode 0 is off and the three pickers are modes 2 to 4, hence the added one.
        if (host && host->GetTool())
            host->GetTool()->SetPickMode(picker + 1);
    }
    RequestRender();
}

// Receives a pick from the tool. The data are three bytes in the order blue, green, red, and they
// count only while a picker is active. A pick sets several channels at once, so the view, the
// fields and the marker are all refreshed before the preview.
void CDialogBatchProcessExposureLevels::OnNotify(int code, void* data)
{
    if (code != 1 || !data || !activePicker || currentChannel < 0)
        return;
    const BYTE* bgr = static_cast<const BYTE*>(data);
    const int B = bgr[0], G = bgr[1], R = bgr[2];
    // Weighted brightness, cut to a whole number: R 200, G 100, B 50 gives 60 + 59 + 5.5 = 124.5,
    // so 124.
    const int luminance = static_cast<int>(0.30 * R + 0.59 * G + 0.11 * B);
    switch (activePicker)
    {
    case 1:
    case 3:
    {
        auto& points = activePicker == 1 ? blackPoints : whitePoints;
        // Written before the three colours on purpose of order: if the current channel is red,
        // green or blue, the next line replaces the luminance with that colour's own value.
        points[currentChannel] = luminance;
        points[kRed] = R, points[kGreen] = G, points[kBlue] = B;
        break;
    }
    case 2:
        gammas[currentChannel] =
            batchexposure::GreyPickGamma(blackPoints[currentChannel], R, whitePoints[currentChannel]);
        // Each colour gets the gamma that fits its own picked value between its own black and
        // white points.
        gammas[kRed] = batchexposure::GreyPickGamma(blackPoints[kRed], R, whitePoints[kRed]);
        gammas[kGreen] = batchexposure::GreyPickGamma(blackPoints[kGreen], G, whitePoints[kGreen]);
        gammas[kBlue] = batchexposure::GreyPickGamma(blackPoints[kBlue], B, whitePoints[kBlue]);
        break;
    default: return;
    }
    // Kept in the order red, green, blue for OnDrawItem, the reverse of the order in the data.
    pickedColor[0] = static_cast<BYTE>(R), pickedColor[1] = static_cast<BYTE>(G), pickedColor[2] = static_cast<BYTE>(B);
    if (CWnd* sample = GetDlgItem(kColourSample))
        sample->Invalidate(FALSE);
    RefreshView();
    RefreshFields();
    SetMarkerFromChannel();
    RequestRender();
}

void CDialogBatchProcessExposureLevels::OnMenuButton()
{
    CMenu menu;
    if (!menu.LoadMenu(kMenu))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    CRect r;
    GetDlgItem(kMenuButton)->GetWindowRect(&r);
    // The menu opens under the button's lower left corner. Its choice comes back to this window as
    // a command and reaches OnAutoCommand. The popup belongs to the menu object and needs no
    // cleanup of its own.
    if (popup)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom, this);
}

void CDialogBatchProcessExposureLevels::OnAutoCommand(UINT id)
{
    if (id == kCommandTolerance)
        AskTolerance();
    else
        ApplyAutomatic(id);
}

// Finds black and white points from the working image with clipPercent cut off at both ends. The
// results go to local variables first, so a failed search leaves the page as it was. The combo
// then moves to a channel that was changed, and the common end shows it.
void CDialogBatchProcessExposureLevels::ApplyAutomatic(UINT command)
{
    CDIBPtr picture;
    if (host)
        host->GetWorkingImage(&picture, FALSE);
    if (picture.IsNull())
        return;
    if (command == kCommandAverage)
    {
        int black[3] = {}, white[3] = {};
        if (!IP_FindAverageColorClipPoints(picture, black, white, clipPercent, clipPercent, nullptr, nullptr))
            return;
        // 48-bit pictures give 16-bit levels, and 65535 / 257 is 255: a level of 51400 becomes
        // 200. This command leaves the gammas alone, while the other two set them back to 1.0.
        const int scale = picture->GetPixelFormat() == PF_RGB48 ? 257 : 1;
        // The search returns red, green, blue; this maps its index to the page's channel numbers.
        const int order[3] = {kRed, kGreen, kBlue};
        for (int c = 0; c < 3; ++c)
            blackPoints[order[c]] = black[c] / scale, whitePoints[order[c]] = white[c] / scale;
        SelectComboItemByData(channelCombo, kRed);
    }
    else if (command == kCommandChannels)
    {
        // The host can be used without a test here, because the picture above was filled through
        // it and is not null.
        IP_Histogram* counts = host->GetHistogram(picture);
        int lo[3] = {}, hi[3] = {};
        if (!counts || !IP_FindChannelClipPoints(picture->GetInfoHeader(), picture->GetBits(), &lo[0], &hi[0],
                                                 &lo[1], &hi[1], &lo[2], &hi[2], counts, clipPercent, clipPercent,
                                                 nullptr, nullptr))
            return;
        const int order[3] = {kRed, kGreen, kBlue};
        for (int c = 0; c < 3; ++c)
            blackPoints[order[c]] = lo[c], whitePoints[order[c]] = hi[c], gammas[order[c]] = 1.0;
        SelectComboItemByData(channelCombo, kRed);
    }
    else if (command == kCommandLuminance)
    {
        int black = 0, white = 0;
        if (!IP_FindLuminanceClipPoints(picture, &black, &white, clipPercent, clipPercent, nullptr, nullptr))
            return;
        // Both 16-bit formats are brought down to 0 to 255, dropping the remainder: 6553 * 255 /
        // 65535 gives 25. The product stays far below the limit of an int.
        if (picture->GetPixelFormat() == PF_RGB48 || picture->GetPixelFormat() == PF_GREY16)
        {
            black = black * 255 / 65535;
            white = white * 255 / 65535;
        }
        blackPoints[kLuminance] = black;
        whitePoints[kLuminance] = white;
        gammas[kLuminance] = 1.0;
        SelectComboItemByData(channelCombo, kLuminance);
    }
    else
        return;
    // The branches select a row by number; reading it back makes currentChannel follow the combo,
    // with luminance if nothing is selected.
    const int selected = GetSelectedComboItemData(channelCombo);
    currentChannel = selected < 0 ? kLuminance : selected;
    RefreshView();
    RefreshFields();
    SetMarkerFromChannel();
}

void CDialogBatchProcessExposureLevels::AskTolerance()
{
    // The edit mode's levels page asks the same question with the same dialog.
    CExposureLevelsToleranceDlg ask(this);
    ask.maximum = 10;
    // The question starts from 0.5 each time, not from the value given last. The answer is kept in
    // clipPercent for later automatic commands.
    ask.SetValue(0.5);
    if (ask.DoModal() != IDOK)
        return;
    clipPercent = ask.GetValue();
    // Writing the percentages runs OnShadowText and OnHighlightText, which move the current
    // channel's points to match. RefreshFields then replaces the texts by the shares those whole
    // levels really cut off.
    SetItemTextOf(kShadowEdit, LevelRealText(clipPercent));
    SetItemTextOf(kHighlightEdit, LevelRealText(clipPercent));
    RefreshView();
    RefreshFields();
}

// Ready stays 0 until the end, so the requests made on the way are dropped and the forced one asks
// for a single preview.
void CDialogBatchProcessExposureLevels::OnReset()
{
    ready = 0;
    SetChecked(this, kWarning, FALSE);
    if (owner)
        owner->SetWarningChecks(FALSE);
    channelCombo.SetCurSel(0);
    // Set before RefreshTool, whose text changes write through currentChannel.
    currentChannel = kLuminance;
    RefreshTool();
    RefreshFields();
    RefreshView();
    SetMarkerFromChannel();
    SetItemTextOf(kBlackEdit, u"0");
    SetItemTextOf(kWhiteEdit, u"255");
    RequestRender(true);
    ready = 1;
}

// Draws the picked colour: a frame, a small swatch and the three numbers beside it. Other items go
// to the base class. The brushes made here are deleted after use; the black one is a stock object
// and is not.
void CDialogBatchProcessExposureLevels::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != kColourSample || !item)
    {
        CTabFilterPageEx::OnDrawItem(id, item);
        return;
    }
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc, &inside, face);
    ::DeleteObject(face);
    // A square of 10 by 10 pixels, whose one-pixel frame leaves 8 by 8 for the colour.
    RECT swatch{r.left + 6, r.top + 4, r.left + 16, r.top + 14};
    ::FrameRect(dc, &swatch, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    RECT swatchInside{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1};
    HBRUSH colour = ::CreateSolidBrush(RGB(pickedColor[0], pickedColor[1], pickedColor[2]));
    ::FillRect(dc, &swatchInside, colour);
    ::DeleteObject(colour);
    const CString red = WizardText(26965), green = WizardText(26969), blue = WizardText(26968);
    CString widest;
    // Each column is as wide as the red label with a three-digit number and a blank, so the
    // columns don't shift when the numbers change length.
    widest.Format(u"%s255 ", red.GetString());
    SIZE measured{};
    ::GetTextExtentPoint32W(dc, widest.GetString(), widest.GetLength(), &measured);
    ::SetBkMode(dc, TRANSPARENT);
    const CString labels[3] = {red, green, blue};
    int x = r.left + 20;
    for (int c = 0; c < 3; ++c)
    {
        CString text;
        text.Format(u"%s%d", labels[c].GetString(), pickedColor[c]);
        RECT cell{x, r.top, x + measured.cx + 3, r.bottom};
        ::DrawTextW(dc, text.GetString(), text.GetLength(), &cell, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        x += measured.cx + 3;
    }
}

// ---- curves ----------------------------------------------------------------------------------

namespace
{
// Combo position, editor channel, the Curve group's value and the text.
struct CurveChannel
{
    // The page's channel number: the row's item data and the index into tables and points.
    int channel;
    int value;
    UINT text;
};
// The order of the combo's rows. OnReset returns to position 0, which is the combined curve.
constexpr CurveChannel kCurveChannels[] = {
    {CDialogBatchProcessExposureCurves::kRGB, CBatchExposure::kCurveRGB, 12085},
    {CDialogBatchProcessExposureCurves::kRed, CBatchExposure::kCurveRed, 12086},
    {CDialogBatchProcessExposureCurves::kGreen, CBatchExposure::kCurveGreen, 12087},
    {CDialogBatchProcessExposureCurves::kBlue, CBatchExposure::kCurveBlue, 12088},
};
// Translates a page channel to the settings' curve number, with the combined curve for anything
// unknown. Loading and storing both use it, so a list returns to the channel it came from.
int CurveOfChannel(int channel)
{
    switch (channel)
    {
    case CDialogBatchProcessExposureCurves::kRed: return CBatchExposure::kCurveRed;
    case CDialogBatchProcessExposureCurves::kGreen: return CBatchExposure::kCurveGreen;
    case CDialogBatchProcessExposureCurves::kBlue: return CBatchExposure::kCurveBlue;
    default: return CBatchExposure::kCurveRGB;
    }
}
// The bright end of the gradient ramps. The combined curve runs to white.
COLORREF CurveRampColour(int channel)
{
    switch (channel)
    {
    case CDialogBatchProcessExposureCurves::kRed: return RGB(255, 0, 0);
    case CDialogBatchProcessExposureCurves::kGreen: return RGB(0, 255, 0);
    case CDialogBatchProcessExposureCurves::kBlue: return RGB(0, 0, 255);
    default: return RGB(255, 255, 255);
    }
}
} // namespace

BEGIN_MESSAGE_MAP(CDialogBatchProcessExposureCurves, CTabFilterPageEx)
ON_CONTROL(CBN_SELCHANGE, CDialogBatchProcessExposureCurves::kChannelCombo, OnChannelChange)
ON_BN_CLICKED(CDialogBatchProcessExposureCurves::kShowHistogram, OnShowHistogram)
ON_BN_CLICKED(CDialogBatchProcessExposureCurves::kWarning, OnWarning)
ON_BN_CLICKED(CDialogBatchProcessExposureCurves::kReset, OnReset)
ON_MESSAGE(kCurveChanged, OnCurveChanged)
ON_WM_PAINT()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDialogBatchProcessExposureCurves::CDialogBatchProcessExposureCurves() : CExposureChildPage(kTemplate, kTitle)
{
    // The editor is a control in the dialog template, so its window class must be registered
    // before the dialog is created; the constructor is early enough.
    RegisterCurveControlClass(AfxGetInstanceHandle());
}

CDialogBatchProcessExposureCurves::~CDialogBatchProcessExposureCurves() = default;

// An empty rectangle if there is no editor, so StoreSettings then records a size of 0 by 0.
RECT CDialogBatchProcessExposureCurves::EditorClient() const
{
    RECT r{0, 0, 0, 0};
    if (HWND editor = GetEditor())
        ::GetClientRect(editor, &r);
    return r;
}

// Copies the curve the editor holds into the page's table and point list for a channel. The
// messages carry no channel number, so the argument just says where the copy goes. With a
// levelCount of 0 nothing is fetched and the old lists stay.
void CDialogBatchProcessExposureCurves::Fetch(int channel)
{
    HWND editor = GetEditor();
    if (!editor || levelCount <= 0)
        return;
    ::SendMessageW(editor, kCurveGetTable, static_cast<WPARAM>(levelCount),
                   reinterpret_cast<LPARAM>(tables[channel].data()));
    POINT out[kMaxPoints] = {};
    int count = 0;
    ::SendMessageW(editor, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(out));
    // The count comes back from the editor and is held within the buffer before it is used as a
    // length.
    points[channel].assign(out, out + std::clamp(count, 0, kMaxPoints));
}

// A list with fewer than two points is not sent, as a curve needs two ends; the editor then keeps
// what it has.
void CDialogBatchProcessExposureCurves::SendPoints(int channel)
{
    HWND editor = GetEditor();
    if (editor && points[channel].size() >= 2)
        ::SendMessageW(editor, kCurveSetPoints, points[channel].size(),
                       reinterpret_cast<LPARAM>(points[channel].data()));
}

BOOL CDialogBatchProcessExposureCurves::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    warningIcon = LoadWarningIcon(kWarning);
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    const int format = preview.IsNull() ? PF_RGB24 : preview->GetPixelFormat();
    // Table entries for one channel: the full length for 48-bit pictures, 256 for 24-bit ones and
    // 0 for other formats, which makes Fetch do nothing.
    levelCount = format == PF_RGB48 ? kTableLength : format == PF_RGB24 ? 256 : 0;
    if (preview.IsNull())
        levelCount = 256;
    // The tables need their full length before the first Fetch, because the editor writes
    // levelCount entries straight into their memory.
    for (std::vector<int>& t : tables)
        t.assign(kTableLength, 0);
    channelCombo.SubclassDlgItem(kChannelCombo, this);
    for (const CurveChannel& c : kCurveChannels)
    {
        const int at = channelCombo.AddString(WizardText(c.text).GetString());
        channelCombo.SetItemData(at, static_cast<DWORD_PTR>(c.channel));
    }
    channelCombo.SetCurSel(0);
    SetChecked(this, kShowHistogram, TRUE);
    const int selected = GetSelectedComboItemData(channelCombo);
    currentChannel = selected < 0 ? kRGB : selected;
    for (int id : {kOutputGradient, kInputGradient})
        if (CWnd* ramp = GetDlgItem(id))
            ramp->Invalidate(FALSE);
    HWND editor = GetEditor();
    ::SendMessageW(editor, kCurveShowHistogram, 0, IsChecked(this, kShowHistogram));
    Fetch(kRed);
    Fetch(kGreen);
    Fetch(kBlue);
    Fetch(kRGB);
    // Fills the histogram before its address is given to the editor below.
    SourceImageChanged();
    ::SendMessageW(editor, kCurveSetChannel, 0, currentChannel);
    ::SendMessageW(editor, kCurveSetHistogram, 0, reinterpret_cast<LPARAM>(&histogram));
    ready = 1;
    return TRUE;
}

void CDialogBatchProcessExposureCurves::SourceImageChanged()
{
    const CDIBPtr picture = PreviewAt24(host);
    if (picture.IsNull())
        return;
    // Recalculated in the same member whose address the editor received in OnInitDialog, so the
    // editor just needs a repaint and no new message. Without a picture the old histogram stays.
    histogram.Calculate(picture);
    Invalidate(FALSE);
    if (HWND editor = GetEditor())
        ::InvalidateRect(editor, nullptr, FALSE);
}

void CDialogBatchProcessExposureCurves::SelectChannelAt(int position)
{
    channelCombo.SetCurSel(position);
    OnChannelChange();
}

// Besides switching the editor, this repaints the two ramps, since OnDrawItem takes their colour
// from currentChannel.
void CDialogBatchProcessExposureCurves::OnChannelChange()
{
    const int selected = GetSelectedComboItemData(channelCombo);
    currentChannel = selected < 0 ? kRGB : selected;
    for (int id : {kOutputGradient, kInputGradient})
        if (CWnd* ramp = GetDlgItem(id))
            ramp->Invalidate(FALSE);
    SendPoints(currentChannel);
    ::SendMessageW(GetEditor(), kCurveSetChannel, 0, currentChannel);
    RequestRender();
}

LRESULT CDialogBatchProcessExposureCurves::OnCurveChanged(WPARAM, LPARAM)
{
    // StoreSettings reads the point lists and not the editor, so the edited curve must be copied
    // before the preview is asked for.
    if (currentChannel >= 0)
        Fetch(currentChannel);
    RequestRender();
    return 0;
}

void CDialogBatchProcessExposureCurves::OnShowHistogram()
{
    ::SendMessageW(GetEditor(), kCurveShowHistogram, 0, IsChecked(this, kShowHistogram));
    RequestRender();
    Invalidate(FALSE);
}

// The lists are fetched again after the editor is reset; otherwise StoreSettings would still write
// the old curves. The requests made by OnShowHistogram and the channel change are dropped while
// ready is 0, so the forced one at the end is the only preview.
void CDialogBatchProcessExposureCurves::OnReset()
{
    ready = 0;
    HWND editor = GetEditor();
    for (int i = 0; i < 4; ++i)
        ::SendMessageW(editor, kCurveReset, 0, 0);
    Fetch(kRed);
    Fetch(kGreen);
    Fetch(kBlue);
    Fetch(kRGB);
    SetChecked(this, kWarning, FALSE);
    if (owner)
        owner->SetWarningChecks(FALSE);
    SetChecked(this, kShowHistogram, TRUE);
    OnShowHistogram();
    SelectChannelAt(0);
    RequestRender(true);
    ready = 1;
}

// Needs the editor window as well as the page, since the curves pass through it. Each stored list
// is copied to the page, sent to the editor under its channel and read back, which also refills
// the table. When noPreview is set, the last part replaces the loaded curves by the defaults.
void CDialogBatchProcessExposureCurves::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    HWND editor = GetEditor();
    if (!exposure || !m_hWnd || !editor)
        return;
    ready = 0;
    SetChecked(this, kWarning, exposure->GetCurveWarning());
    SetChecked(this, kShowHistogram, exposure->GetShowHistogram());
    int channel = kRGB;
    switch (exposure->GetCurveChannel())
    {
    case CBatchExposure::kCurveRed: channel = kRed; break;
    case CBatchExposure::kCurveGreen: channel = kGreen; break;
    case CBatchExposure::kCurveBlue: channel = kBlue; break;
    default: break;
    }
    SelectComboItemByData(channelCombo, channel);
    OnChannelChange();
    for (int c : {kRGB, kRed, kGreen, kBlue})
    {
        const CBatchPointList& list = exposure->GetPointList(CurveOfChannel(c));
        // Longer lists are cut to kMaxPoints, the size of the buffer Fetch reads into.
        points[c].assign(list.begin(), list.begin() + std::min<size_t>(list.size(), kMaxPoints));
    }
    // A channel without points keeps what the editor shows.
    for (int c : {kBlue, kRed, kGreen, kRGB})
    {
        // The editor is switched to the channel before its points are sent. An empty list is not
        // sent at all.
        if (!points[c].empty())
        {
            ::SendMessageW(editor, kCurveSetChannel, 0, c);
            SendPoints(c);
        }
        Fetch(c);
    }
    ::SendMessageW(editor, kCurveSetChannel, 0, currentChannel);
    // The loop above moved the editor through the other channels; it is put back on the one shown
    // in the combo.
    SendPoints(currentChannel);
    ::SendMessageW(editor, kCurveShowHistogram, 0, IsChecked(this, kShowHistogram));
    if (noPreview)
    {
        // First load: the editor starts from the default curves.
        for (int i = 0; i < 4; ++i)
            ::SendMessageW(editor, kCurveReset, 0, 0);
        Fetch(kRed);
        Fetch(kGreen);
        Fetch(kBlue);
        Fetch(kRGB);
        SetChecked(this, kWarning, FALSE);
        SetChecked(this, kShowHistogram, TRUE);
        ::SendMessageW(editor, kCurveShowHistogram, 0, TRUE);
        Invalidate(FALSE);
        channelCombo.SetCurSel(0);
        OnChannelChange();
    }
    ready = 1;
}

// Stores the points of the four curves from the page's lists, together with the editor's current
// size in pixels. The channel is read from the combo, and no selection counts as the combined
// curve.
void CDialogBatchProcessExposureCurves::StoreSettings(CBatchPlusOperation* settings)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    exposure->SetCurveWarning(IsChecked(this, kWarning) ? 1 : 0);
    exposure->SetShowHistogram(IsChecked(this, kShowHistogram) ? 1 : 0);
    switch (GetSelectedComboItemData(channelCombo))
    {
    case kRed: exposure->SetCurveChannel(CBatchExposure::kCurveRed); break;
    case kBlue: exposure->SetCurveChannel(CBatchExposure::kCurveBlue); break;
    case kGreen: exposure->SetCurveChannel(CBatchExposure::kCurveGreen); break;
    default: exposure->SetCurveChannel(CBatchExposure::kCurveRGB); break;
    }
    for (int c : {kRGB, kRed, kGreen, kBlue})
        exposure->ReplacePointList(CurveOfChannel(c), CBatchPointList(points[c].begin(), points[c].end()));
    const RECT client = EditorClient();
    exposure->SetControlWidth(client.right - client.left);
    exposure->SetControlHeight(client.bottom - client.top);
}

void CDialogBatchProcessExposureCurves::SetWarningCheck(BOOL on) { SetChecked(this, kWarning, on); }

void CDialogBatchProcessExposureCurves::OnPaint()
{
    // Created before the early return, because its constructor and destructor validate the window;
    // without that, paint messages would keep coming.
    CPaintDC dc(this);
    CWnd* input = GetDlgItem(kInputGradient);
    if (!input)
        return;
    CRect r;
    input->GetWindowRect(&r);
    ScreenToClient(&r);
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // In tenths of a degree: 2700 turns the text by 270 degrees, so it reads from top to bottom.
    // With centred alignment, the middle of the text falls on the given point.
    font.lfEscapement = font.lfOrientation = 2700;
    HFONT turned = ::CreateFontIndirectW(&font);
    // The old font is kept so that it can be selected back before the turned one is deleted; a
    // font still selected into a device context must not be deleted.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, turned);
    ::SetBkMode(dc.m_hDC, TRANSPARENT);
    ::SetTextAlign(dc.m_hDC, TA_CENTER);
    const CString caption = WizardText(kAxisCaption);
    ::TextOutW(dc.m_hDC, 15, (r.top + r.bottom) / 2, caption.GetString(), caption.GetLength());
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(turned);
}

void CDialogBatchProcessExposureCurves::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if ((id != kOutputGradient && id != kInputGradient) || !item)
    {
        CTabFilterPageEx::OnDrawItem(id, item);
        return;
    }
    // The ramp of the current channel: black to its colour, upwards or rightwards.
    const RECT r = item->rcItem;
    const COLORREF top = CurveRampColour(currentChannel);
    const bool vertical = id == kOutputGradient;
    const int steps = vertical ? r.bottom - r.top : r.right - r.left;
    for (int i = 0; i < steps; ++i)
    {
        // Runs from 0 to 1, so the last strip has the full colour. With 101 steps, strip 50 has t
        // = 0.5 and a red ramp gives 127 there. A single step would divide by zero and takes the
        // full colour.
        const double t = steps > 1 ? double(i) / (steps - 1) : 1.0;
        const COLORREF c = RGB(static_cast<int>(GetRValue(top) * t), static_cast<int>(GetGValue(top) * t),
                               static_cast<int>(GetBValue(top) * t));
        HBRUSH brush = ::CreateSolidBrush(c);
        // One pixel per step. The vertical ramp counts up from the bottom edge, so black lies at
        // the bottom.
        RECT line = vertical ? RECT{r.left, r.bottom - 1 - i, r.right, r.bottom - i}
                             : RECT{r.left + i, r.top, r.left + i + 1, r.bottom};
        ::FillRect(item->hDC, &line, brush);
        ::DeleteObject(brush);
    }
}

// ---- the frame -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchProcessExposure, CTabFilterPageEx)
ON_NOTIFY(TCN_SELCHANGE, CDialogBatchProcessExposure::kTabs, OnTabChange)
END_MESSAGE_MAP()

CDialogBatchProcessExposure::CDialogBatchProcessExposure() : CTabFilterPageEx(kTemplate, kTitle)
{
    // The tabs get their owner before any window exists, so a warning click or a reset can reach
    // the other tabs as soon as the pages are created.
    for (CExposureChildPage* child : {static_cast<CExposureChildPage*>(&autoPage),
                                      static_cast<CExposureChildPage*>(&brightPage),
                                      static_cast<CExposureChildPage*>(&levelsPage),
                                      static_cast<CExposureChildPage*>(&curvesPage)})
        child->SetOwner(this);
}

CDialogBatchProcessExposure::~CDialogBatchProcessExposure() = default;

// Only the frame gets the host here. The tabs receive it in OnInitDialog, so it must be attached
// before the dialog is created.
int CDialogBatchProcessExposure::AttachHost(PageDescriptor* descriptor, IFilterCB* filterHost)
{
    return CTabFilterPageEx::AttachHost(descriptor, filterHost);
}

// Null for a number that is not a tab, such as the -1 GetSelectedTab gives without a tab control.
// The loops over the four known tabs need no test.
CExposureChildPage* CDialogBatchProcessExposure::GetChild(int tab)
{
    switch (tab)
    {
    case kTabBrightness: return &brightPage;
    case kTabLevels: return &levelsPage;
    case kTabAuto: return &autoPage;
    case kTabCurves: return &curvesPage;
    default: return nullptr;
    }
}

// Creates the four child pages, names the tabs after them and lays the pages over the tab area.
// Ready is not raised here; LoadSettings does that.
BOOL CDialogBatchProcessExposure::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    tabs.SubclassDlgItem(kTabs, this);
    for (int tab : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
    {
        CExposureChildPage* child = GetChild(tab);
        // Both hosts are handed over before CreatePage, because the tabs' own OnInitDialog already
        // reads the picture through the host.
        child->AttachHost(nullptr, host);
        child->SetBatchHost(batchHost);
        child->CreatePage(this);
    }
    for (int tab : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
    {
        WCHAR title[kTitleLength] = {};
        GetChild(tab)->GetPageTitle(title, 0);
        // The tab's number is also its position in the control. GetSelectedTab returns that
        // position and ShowTab compares it with the same numbers.
        tabs.InsertItem(tab, title);
    }
    CRect area;
    GetClientRect(&area);
    // Turns the client area into the space below the tab row; its top and right edge place the
    // pages.
    tabs.AdjustRect(FALSE, &area);
    CRect own;
    // Each page gets the height of the automatic page, read here before any page is resized.
    if (autoPage.m_hWnd)
        autoPage.GetClientRect(&own);
    for (int tab : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
        if (CExposureChildPage* child = GetChild(tab); child->m_hWnd)
            child->SetWindowPos(nullptr, 6, area.top, area.right - 12, own.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    SelectTab(kTabBrightness);
    return TRUE;
}

// Gives -1 without a tab control, or when no tab is selected.
int CDialogBatchProcessExposure::GetSelectedTab() const { return tabs.m_hWnd ? tabs.GetCurSel() : -1; }

// Shows one page and hides the rest. A number that matches no tab hides them all.
void CDialogBatchProcessExposure::ShowTab(int tab)
{
    for (int t : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
        if (CExposureChildPage* child = GetChild(t); child->m_hWnd)
            child->ShowWindow(t == tab ? SW_SHOW : SW_HIDE);
}

// Selecting a tab from code sends no TCN_SELCHANGE, so the matching page is shown by hand.
void CDialogBatchProcessExposure::SelectTab(int tab)
{
    if (!tabs.m_hWnd)
        return;
    tabs.SetCurSel(tab);
    ShowTab(tab);
}

void CDialogBatchProcessExposure::OnTabChange(NMHDR*, LRESULT* result)
{
    ShowTab(GetSelectedTab());
    // The selected tab is part of what StoreSettings writes, so changing it calls for a new
    // preview, though not during loading.
    if (ready && host)
        host->RefreshPreview(FALSE);
    if (result)
        *result = 0;
}

// Selects the stored tab, with the automatic one for any other value, then fills the tabs whether
// shown or not. The preview is asked for once at the end, when no tab still holds old values.
void CDialogBatchProcessExposure::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure || !m_hWnd)
        return;
    ready = 0;
    switch (exposure->GetCurrentTab())
    {
    case CBatchExposure::kTabBrightness: SelectTab(kTabBrightness); break;
    case CBatchExposure::kTabLevel: SelectTab(kTabLevels); break;
    case CBatchExposure::kTabCurve: SelectTab(kTabCurves); break;
    default: SelectTab(kTabAuto); break;
    }
    for (int tab : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
        GetChild(tab)->LoadSettings(settings, noPreview);
    if (!noPreview && host)
        host->RefreshPreview(FALSE);
    ready = 1;
}

// Stores the selected tab and then the values of all four pages, so settings on hidden tabs are
// kept too. The window test is left to the pages, which return early if they were never created.
void CDialogBatchProcessExposure::StoreSettings(CBatchPlusOperation* settings)
{
    auto* exposure = dynamic_cast<CBatchExposure*>(settings);
    if (!exposure)
        return;
    CTabFilterPageEx::StoreSettings(settings);
    switch (GetSelectedTab())
    {
    case kTabBrightness: exposure->SetCurrentTab(CBatchExposure::kTabBrightness); break;
    case kTabLevels: exposure->SetCurrentTab(CBatchExposure::kTabLevel); break;
    case kTabCurves: exposure->SetCurrentTab(CBatchExposure::kTabCurve); break;
    default: exposure->SetCurrentTab(CBatchExposure::kTabAutoExposure); break;
    }
    exposure->SetSetByDialog(1);
    for (int tab : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
        GetChild(tab)->StoreSettings(settings);
}

// Passed on to all four tabs, not just to the one shown.
void CDialogBatchProcessExposure::ActivateTool()
{
    for (int tab : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
        GetChild(tab)->ActivateTool();
}

void CDialogBatchProcessExposure::DeactivateTool()
{
    for (int tab : {kTabBrightness, kTabLevels, kTabAuto, kTabCurves})
        GetChild(tab)->DeactivateTool();
    // The frame's own pointer is cleared as well, after the tabs have dropped the tool.
    tool = nullptr;
}

// Passed to the levels and curves pages, the two that show a histogram of the picture.
void CDialogBatchProcessExposure::OnSourceImageChanged()
{
    levelsPage.SourceImageChanged();
    curvesPage.SourceImageChanged();
}

// Called by a tab when its warning box is clicked or reset. SetWarningCheck changes just the check
// mark and reports nothing back, so the sender can safely be among the pages set. Pages without a
// window are skipped.
void CDialogBatchProcessExposure::SetWarningChecks(BOOL on)
{
    for (CExposureChildPage* child : {static_cast<CExposureChildPage*>(&autoPage),
                                      static_cast<CExposureChildPage*>(&brightPage),
                                      static_cast<CExposureChildPage*>(&curvesPage),
                                      static_cast<CExposureChildPage*>(&levelsPage)})
        if (child->m_hWnd)
            child->SetWarningCheck(on);
}
