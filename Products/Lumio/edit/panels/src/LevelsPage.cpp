// The levels page and its tolerance dialog.
#include "Products/Lumio/edit/panels/LevelsPage.h"

#include "Products/Lumio/edit/panels/CurvesPage.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/Levels.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/Dc.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace levels_page
{
// With the u"%5.2f" used on this page the text is at least five characters wide: 1 becomes "
// 1.00". ParseNumber copes with the leading blank.
std::u16string Format(const char16_t* format, double value)
{
    WCHAR text[64];
    swprintf_s(text, 64, format, value);
    return text;
}
std::u16string FormatInt(int value)
{
    WCHAR text[32];
    swprintf_s(text, 32, u"%d", value);
    return text;
}
std::u16string Trim(std::u16string s)
{
    while (!s.empty() && s.front() == u' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == u' ')
        s.pop_back();
    return s;
}
// The leading number of a text (a comma read as a point); false for none.
bool ParseNumber(const std::u16string& text, double* out)
{
    // A character beyond ASCII becomes a question mark, which ends the number instead of being cut
    // down to some other character.
    std::string a;
    for (char16_t c : text)
        a += c == u',' ? '.' : (c < 128 ? char(c) : '?');
    char* end = nullptr;
    const double v = std::strtod(a.c_str(), &end);
    // strtod skips leading blanks and stops at the first character it cannot use, so " 0,50 %"
    // gives 0.5. If it used nothing there was no number, and out keeps its value.
    if (end == a.c_str())
        return false;
    *out = v;
    return true;
}
// The channel's name in the parameter text.
const char16_t* LevelsName(int code)
{
    // These words start the value names in stored parameters, such as RedBlack or LuminanceGamma.
    // Changing one would make SetParameters miss values saved earlier.
    switch (code)
    {
    case kChannelRed: return u"Red";
    case kChannelGreen: return u"Green";
    case kChannelBlue: return u"Blue";
    default: return u"Luminance";
    }
}
// The gamma the middle marker shows at a level between black and white.
double MarkerGamma(int level, int blackPoint, int whitePoint)
{
    // The scale covers the levels strictly between the points, running from 10 just above black to
    // 0.1 just below white. With points 0 and 255, d is 253: level 1 gives 10, level 64 about 3.18
    // and level 254 gives 0.1. The floor of 1 avoids dividing by zero when the points are close.
    const int d = whitePoint - blackPoint - 2 > 0 ? whitePoint - blackPoint - 2 : 1;
    return std::pow(10.0, -(2.0 * (level - blackPoint - 1) / d - 1.0));
}
} // namespace levels_page
using namespace levels_page;

// ---- the tolerance in the registry -------------------------------------------------------------------

double ReadExposureTolerance()
{
    // The tolerance is kept as the bit pattern of a float inside a DWORD value. A key that cannot
    // be opened, a value of another type or size, and a pattern that is not a finite number all
    // give the default.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kToleranceKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return kDefaultTolerance;
    DWORD bits = 0, type = 0, size = sizeof(bits);
    const bool ok = RegQueryValueExW(key, kToleranceValue, nullptr, &type, reinterpret_cast<BYTE*>(&bits), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD && size == sizeof(bits);
    RegCloseKey(key);
    if (!ok)
        return kDefaultTolerance;
    float value = 0;
    // Copied bit for bit, not converted: 1.0 is stored as 0x3F800000, which a cast would turn into
    // a huge number.
    std::memcpy(&value, &bits, sizeof(value));
    return std::isfinite(value) ? double(value) : kDefaultTolerance;
}

// Stores the float's bits in the form ReadExposureTolerance expects. A failure is not reported;
// the new tolerance then holds only in the page that set it.
void WriteExposureTolerance(double tolerance)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kToleranceKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const float value = float(tolerance);
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    RegSetValueExW(key, kToleranceValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bits), sizeof(bits));
    RegCloseKey(key);
}

// ---- the tolerance dialog ---------------------------------------------------------------------------

CExposureLevelsToleranceDlg::CExposureLevelsToleranceDlg(CWnd* parent) : CDialog(kToleranceTemplate, parent) {}

void CExposureLevelsToleranceDlg::Show(double shown)
{
    // SetValue may be called before the dialog has a window, as RunAutoCommand does. The number
    // then waits in value until OnInitDialog shows it.
    if (edit.m_hWnd)
        edit.SetWindowText(Format(u"%5.2f", shown).c_str());
}

void CExposureLevelsToleranceDlg::SetValue(double newValue)
{
    value = newValue;
    Show(value);
}

BOOL CExposureLevelsToleranceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    edit.SubclassDlgItem(kToleranceEdit, this);
    // The spin's position is not used for the value; OnNotify turns its steps into hundredths in
    // the edit text.
    if (HWND spin = ::GetDlgItem(m_hWnd, kToleranceSpin))
        ::SendMessageW(spin, UDM_SETRANGE32, 0, 10);
    Show(value);
    return TRUE;
}

// Makes the text the dialog's value: unreadable text brings back the last value, anything else is
// clamped to 0 up to maximum. The result is written back so the field shows what will be used.
void CExposureLevelsToleranceDlg::TakeEditValue()
{
    CString text;
    edit.GetWindowText(text);
    double v = 0;
    if (!ParseNumber(text.GetString() ? std::u16string(text.GetString()) : std::u16string(), &v))
        v = value;
    value = std::clamp(v, 0.0, double(maximum));
    Show(value);
}

BOOL CExposureLevelsToleranceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kToleranceEdit && HIWORD(wParam) == EN_KILLFOCUS)
    {
        // The value is taken when the edit loses the focus, not at each keystroke, so a half-typed
        // number is not corrected under the user's hands.
        TakeEditValue();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CExposureLevelsToleranceDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kToleranceSpin && header->code == UDN_DELTAPOS)
    {
        const auto* updown = reinterpret_cast<const NMUPDOWN*>(lParam);
        CString text;
        edit.GetWindowText(text);
        double v = 0;
        // Text that is no number leaves v at 0, so the step then starts from zero.
        ParseNumber(text.GetString() ? std::u16string(text.GetString()) : std::u16string(), &v);
        // One unit of the spin is 0.01. Rounding to hundredths on the next line keeps repeated
        // steps from gathering binary fractions.
        v += updown->iDelta / 100.0;
        v = std::round(v * 100.0) / 100.0;
        // A step that would leave the range is dropped and the text stays. Only the text changes
        // here; value follows in TakeEditValue.
        if (v >= 0.0 && v <= 10.0)
            Show(v);
        *pResult = 1; // the text carries the value, not the spin's position
        return TRUE;
    }
    (void)wParam;
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CExposureLevelsToleranceDlg::OnOK()
{
    // Closing takes the focus from the edit: what was typed counts.
    TakeEditValue();
    CDialog::OnOK();
}

// ---- the levels page --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExposureLevelsDlg, CTabFilterPage)
ON_MESSAGE(WM_MARKER_MOVED, OnMarkerMoved)
ON_WM_DRAWITEM()
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CExposureLevelsDlg::CExposureLevelsDlg() : CExposurePageBase(kLevelsTemplate)
{
    // The swatch shows the button face colour until an eyedropper has picked something.
    picked = ::GetSysColor(COLOR_BTNFACE);
}

CExposureLevelsDlg::~CExposureLevelsDlg()
{
    // Given back through Release and not delete, although OnInitDialog creates it with new.
    if (display)
        display->Release();
}

void CExposureLevelsDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kLevelsChannelList, channelList);
    DDX_Control(pDX, kLevelsBlackEdit, blackEdit);
    DDX_Control(pDX, kLevelsWhiteEdit, whiteEdit);
    DDX_Control(pDX, kLevelsGammaEdit, gammaEdit);
    DDX_Control(pDX, kLevelsShadowEdit, shadowEdit);
    DDX_Control(pDX, kLevelsHighlightEdit, highlightEdit);
    DDX_Control(pDX, kLevelsPickBlack, pickButtons[0]);
    DDX_Control(pDX, kLevelsPickGrey, pickButtons[1]);
    DDX_Control(pDX, kLevelsPickWhite, pickButtons[2]);
    DDX_Control(pDX, kWarningToggle, warningToggle);
    // These two buttons are bound only with scheme colours, which is why later code tests
    // autoButton.m_hWnd before using it.
    if (UsesSchemeColors())
    {
        DDX_Control(pDX, kLevelsAutoButton, autoButton);
        DDX_Control(pDX, kResetButton, resetButton);
    }
}

BOOL CExposureLevelsDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // The host supplies the working image, the view tool and the histogram. The page's other
    // methods test it for null, so they can also run before this call.
    host = filterHost;
    info->infoFlags = kBrightnessFlags; // 71
    info->renderFlags = kExposureRenderFlags;
    SetTitle(info, kTextLevelsPage);
    return TRUE;
}

int CExposureLevelsDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextLevelsPage, buffer); }

void CExposureLevelsDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextLevelsPresets, buffer); }

BOOL CExposureLevelsDlg::OnInitDialog()
{
    if (!UsesSchemeColors())
        channelList.SetFlat(FALSE);
    CTabFilterPage::OnInitDialog();
    EnableToolTips(TRUE);
    // The same limits are tested in OnEditChanged and OnEditKillFocus; change them together.
    gammaEdit.SetRange(0.1, 10.0);
    gammaEdit.AllowNegative(false);
    for (CAMSNumericEdit* e : {&shadowEdit, &highlightEdit})
    {
        e->SetRange(0.0, 100.0);
        e->AllowNegative(false);
    }
    const struct
    {
        UINT id;
        int low, high;
    } spins[] = {{kLevelsBlackSpin, 0, 255},  {kLevelsWhiteSpin, 0, 255},      {kLevelsGammaSpin, 0, 10},
                 {kLevelsShadowSpin, 0, 100}, {kLevelsHighlightSpin, 0, 100}};
    // Only the black and white spins move their edits through their position. OnNotify handles the
    // steps of the other three itself, because those fields hold decimals.
    for (const auto& s : spins)
        if (HWND spin = ::GetDlgItem(m_hWnd, int(s.id)))
            ::SendMessageW(spin, UDM_SETRANGE32, WPARAM(s.low), s.high);
    for (UINT text : {kTextLuminanceChannel, kTextRedChannel, kTextGreenChannel, kTextBlueChannel})
        channelList.AddString(panelcolors::LoadPanelText(text).c_str());
    // SetCurSel sends no CBN_SELCHANGE, so channel has to be set by hand to match the first item.
    channelList.SetCurSel(0);
    channel = kChannelComposite;
    // The histogram display over 26349, the markers in place of 26389.
    if (HWND place = ::GetDlgItem(m_hWnd, kLevelsHistogram))
    {
        // The rectangle is read and converted to the page's coordinates before the placeholder is
        // destroyed. The display then takes over both its place and its control id.
        RECT r{};
        ::GetWindowRect(place, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::DestroyWindow(place);
        display = new HistogramDisplay;
        display->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, this, kLevelsHistogram);
        display->SetCompareMode(0);
        display->EnableSelection(false);
    }
    if (CWnd* place = GetDlgItem(kLevelsMarkerPlace))
        if (markers.CreateInPlaceOf(place, kLevelsMarkers))
            markers.ShowWindow(SW_SHOW);
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    // Without a host or a working image the display stays empty, and the shadow and highlight
    // percentages come out as 0.
    if (display && !preview.IsNull())
        display->SetImage(preview);
    // The eyedroppers.
    const struct
    {
        UINT icon, tip;
    } picks[3] = {{26100, kTextPickBlackTip}, {26104, kTextPickGreyTip}, {26101, kTextPickWhiteTip}};
    for (int i = 0; i < 3; ++i)
        if (pickButtons[i].m_hWnd)
        {
            pickButtons[i].SetIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(picks[i].icon)));
            pickButtons[i].SetToolTipText(picks[i].tip, TRUE);
        }
    // Writing to an edit sends EN_CHANGE just as typing does. With quiet set, OnEditChanged
    // ignores these texts and does not start a preview for each of them.
    quiet = true;
    RefreshDisplay();
    RefreshEdits();
    quiet = false;
    if (markers.m_hWnd)
        markers.SetMarkers(black[channel], white[channel], gamma[channel]);
    // ActivateTool reads the tolerance again, so a value saved after this point is still picked
    // up.
    tolerance = ReadExposureTolerance();
    SetUpWarningAndReset();
    if (autoButton.m_hWnd)
    {
        InitPanelButton(autoButton, 0, 0);
        ApplyPanelButtonColors(autoButton);
    }
    ApplyComboColors();
    return TRUE;
}

void CExposureLevelsDlg::ApplyComboColors()
{
    if (!channelList.m_hWnd)
        return;
    COLORREF colors[kComboColorCount];
    panelcolors::ComboColors(colors);
    channelList.SetColors(colors);
}

void CExposureLevelsDlg::OnSysColorChange()
{
    CExposurePageBase::OnSysColorChange();
    if (autoButton.m_hWnd)
        ApplyPanelButtonColors(autoButton);
    ApplyComboColors();
    Default();
}

void CExposureLevelsDlg::OnDestroy()
{
    // The icons are released before the base call, while the button windows still exist.
    for (CIconButton& b : pickButtons)
        if (b.m_hWnd)
            ReleaseButtonIconThemed(b.m_hWnd);
    CTabFilterPage::OnDestroy();
}

// Null until the display exists. PercentBelow and PercentAbove then answer 0, and OnEditChanged
// leaves the points where they are.
const CImageHistogram* CExposureLevelsDlg::Histogram() const { return display ? display->GetHistogram() : nullptr; }

double CExposureLevelsDlg::PercentBelow(int level)
{
    double below = 0;
    // The range asked about starts at level, so the share of pixels darker than it comes back in
    // below.
    if (const CImageHistogram* h = Histogram())
        h->GetStatistics(channel, level, 255, &below, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return below;
}

double CExposureLevelsDlg::PercentAbove(int level)
{
    double above = 0;
    // The mirror of PercentBelow: the range ends at level, and the share beyond it is taken.
    if (const CImageHistogram* h = Histogram())
        h->GetStatistics(channel, 0, level, nullptr, nullptr, nullptr, nullptr, &above, nullptr, nullptr, nullptr);
    return above;
}

void CExposureLevelsDlg::SetEditText(UINT id, const std::u16string& text)
{
    if (HWND e = m_hWnd ? ::GetDlgItem(m_hWnd, int(id)) : nullptr)
        ::SetWindowTextW(e, text.c_str());
}

std::u16string CExposureLevelsDlg::EditText(UINT id)
{
    // At most 63 characters are read, and without a window the text is empty, which ParseNumber
    // refuses.
    WCHAR text[64] = {};
    if (HWND e = m_hWnd ? ::GetDlgItem(m_hWnd, int(id)) : nullptr)
        ::GetWindowTextW(e, text, 64);
    return text;
}

void CExposureLevelsDlg::RefreshDisplay()
{
    if (!display)
        return;
    // The record takes gamma first and then white before black, unlike the black, white, gamma
    // order of SetMarkers.
    HistogramLevels levels{gamma[channel], white[channel], black[channel], 255, 0};
    display->SetDisplay(channel, channel == kChannelRed, channel == kChannelGreen, channel == kChannelBlue,
                        channel == kChannelComposite, &levels, 0);
    display->Invalidate(FALSE);
}

// Shows the share of pixels below the black point. The exact text is kept in shadowFromPoint so
// that OnEditChanged can tell it from a typed one. The text is rounded to hundredths, and turning
// it back into a level could move the point it came from.
void CExposureLevelsDlg::WriteShadowField()
{
    const bool was = quiet;
    quiet = true;
    shadowFromPoint = Format(u"%5.2f", PercentBelow(black[channel]));
    SetEditText(kLevelsShadowEdit, shadowFromPoint);
    // The earlier state is put back, not false, because RefreshEdits calls this while it is itself
    // keeping the edits quiet.
    quiet = was;
}

// The counterpart of WriteShadowField for the white point, with highlightFromPoint as the
// remembered text.
void CExposureLevelsDlg::WriteHighlightField()
{
    const bool was = quiet;
    quiet = true;
    highlightFromPoint = Format(u"%5.2f", PercentAbove(white[channel]));
    SetEditText(kLevelsHighlightEdit, highlightFromPoint);
    quiet = was;
}

// Writes the shown channel's values into all five edits without applying them. Markers, display
// and preview are left to the caller.
void CExposureLevelsDlg::RefreshEdits()
{
    const bool was = quiet;
    quiet = true;
    SetEditText(kLevelsBlackEdit, FormatInt(black[channel]));
    SetEditText(kLevelsWhiteEdit, FormatInt(white[channel]));
    SetEditText(kLevelsGammaEdit, Format(u"%5.2f", gamma[channel]));
    WriteShadowField();
    WriteHighlightField();
    quiet = was;
}

// The channel is found by the item's text, so the order of the list does not matter. No list, no
// selection or an unknown text all mean the composite channel.
int CExposureLevelsDlg::ListChannel()
{
    const int item = channelList.m_hWnd ? channelList.GetCurSel() : 0;
    CString text;
    if (item >= 0 && channelList.m_hWnd)
        channelList.GetLBText(item, text);
    const std::u16string t = text.GetString() ? std::u16string(text.GetString()) : std::u16string();
    if (t == panelcolors::LoadPanelText(kTextRedChannel))
        return kChannelRed;
    if (t == panelcolors::LoadPanelText(kTextGreenChannel))
        return kChannelGreen;
    if (t == panelcolors::LoadPanelText(kTextBlueChannel))
        return kChannelBlue;
    return kChannelComposite;
}

// Selecting this way sends no CBN_SELCHANGE: only channel is updated, and the caller has to
// refresh the edits, markers and display.
void CExposureLevelsDlg::SelectChannelText(UINT text)
{
    if (channelList.m_hWnd)
        channelList.SelectString(-1, panelcolors::LoadPanelText(text).c_str());
    channel = ListChannel();
}

void CExposureLevelsDlg::SelectItem(int item)
{
    channelList.SetCurSel(item);
    // SetCurSel does not notify the parent, so the message is sent here and OnCommand reloads the
    // page as if the user had chosen the item.
    SendMessage(WM_COMMAND, MAKEWPARAM(kLevelsChannelList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(channelList.m_hWnd));
}

// Applies a typed value at once. Text that is no number or is out of range is ignored, because the
// user may be halfway through typing; OnEditKillFocus corrects the range later. Each point change
// also rewrites the matching field of the other kind, level to percentage or percentage to level.
void CExposureLevelsDlg::OnEditChanged(UINT id)
{
    if (quiet)
        return;
    const std::u16string text = EditText(id);
    double v = 0;
    if (!ParseNumber(text, &v))
        return;
    const int c = channel;
    switch (id)
    {
    case kLevelsBlackEdit:
        // Black stays at least two levels under white, so one level is left between them for the
        // middle marker: with white at 200 the highest black is 198. Text equal to
        // blackFromPercent was derived from a percentage and is not applied a second time.
        if (text == blackFromPercent || v < 0 || v > white[c] - 2)
            return;
        black[c] = int(v);
        WriteShadowField();
        if (markers.m_hWnd)
            markers.SetMarker(CHistogramMarker::kBlack, black[c]);
        break;
    case kLevelsWhiteEdit:
        // The bound is 256 and not 255 because the fraction is cut off below: 255.9 is accepted as
        // 255.
        if (text == whiteFromPercent || v < black[c] + 2 || v >= 256)
            return;
        white[c] = int(v);
        WriteHighlightField();
        if (markers.m_hWnd)
            markers.SetMarker(CHistogramMarker::kWhite, white[c]);
        break;
    case kLevelsGammaEdit:
        if (v < 0.1 || v > 10)
            return;
        gamma[c] = v;
        if (markers.m_hWnd)
            markers.SetGamma(v);
        break;
    case kLevelsShadowEdit:
    {
        // The limit is the share below white - 2, the highest level black may take, so a
        // percentage cannot push black past white.
        if (text == shadowFromPoint || v < 0 || v > PercentBelow(white[c] - 2))
            return;
        const CImageHistogram* h = Histogram();
        // The field holds a percentage and the histogram wants a fraction: 1.5 becomes 0.015. The
        // last argument is true for the shadow end and false for the highlight end.
        black[c] = h ? h->GetLevelAtFraction(c, v / 100.0, true) : black[c];
        quiet = true;
        blackFromPercent = FormatInt(black[c]);
        SetEditText(kLevelsBlackEdit, blackFromPercent);
        // Plain false is right here, since the method has already returned if quiet was set on
        // entry.
        quiet = false;
        if (markers.m_hWnd)
            markers.SetMarker(CHistogramMarker::kBlack, black[c]);
        break;
    }
    case kLevelsHighlightEdit:
    {
        // The mirror of the shadow limit: white may not be pushed below black + 2.
        if (text == highlightFromPoint || v < 0 || v > PercentAbove(black[c] + 2))
            return;
        const CImageHistogram* h = Histogram();
        white[c] = h ? h->GetLevelAtFraction(c, v / 100.0, false) : white[c];
        quiet = true;
        whiteFromPercent = FormatInt(white[c]);
        SetEditText(kLevelsWhiteEdit, whiteFromPercent);
        quiet = false;
        if (markers.m_hWnd)
            markers.SetMarker(CHistogramMarker::kWhite, white[c]);
        break;
    }
    default: return;
    }
    // Reached only when a value was taken; every refused text has returned before this.
    RefreshDisplay();
    UpdatePreview(FALSE);
}

// Corrects what OnEditChanged ignored. With white at 200, a typed black of 250 was not applied
// while typing and becomes 198 here. Text that is no number stays as it is.
void CExposureLevelsDlg::OnEditKillFocus(UINT id)
{
    const std::u16string text = EditText(id);
    double v = 0;
    if (!ParseNumber(text, &v))
        return;
    const int c = channel;
    std::u16string corrected;
    switch (id)
    {
    case kLevelsBlackEdit:
        if (v > white[c] - 2)
            corrected = FormatInt(white[c] - 2);
        else if (v < 0)
            corrected = FormatInt(0);
        break;
    case kLevelsWhiteEdit:
        if (v >= 256)
            corrected = FormatInt(255);
        else if (v < black[c] + 2)
            corrected = FormatInt(black[c] + 2);
        break;
    case kLevelsGammaEdit:
        if (v > 10)
            corrected = Format(u"%5.2f", 10.0);
        else if (v < 0.1)
            corrected = Format(u"%5.2f", 0.1);
        break;
    case kLevelsShadowEdit:
    // Percentages are held only to 0 to 100 here; the limit set by the other point is tested in
    // OnEditChanged.
    case kLevelsHighlightEdit:
        if (v > 100)
            corrected = Format(u"%5.2f", 100.0);
        else if (v < 0)
            corrected = Format(u"%5.2f", 0.0);
        break;
    default: return;
    }
    if (!corrected.empty())
        SetEditText(id, corrected); // its change applies the corrected value
}

BOOL CExposureLevelsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case kLevelsBlackEdit:
    case kLevelsWhiteEdit:
    case kLevelsGammaEdit:
    case kLevelsShadowEdit:
    case kLevelsHighlightEdit:
        // After either handler the message still goes on to the base class at the end.
        if (code == EN_CHANGE)
            OnEditChanged(id);
        else if (code == EN_KILLFOCUS)
            OnEditKillFocus(id);
        break;
    case kLevelsChannelList:
        if (code == CBN_SELCHANGE)
        {
            // Each channel keeps its own points and gamma in the arrays, so switching loses
            // nothing; the fields, display and markers are just reloaded.
            channel = ListChannel();
            RefreshDisplay();
            RefreshEdits();
            if (markers.m_hWnd)
                markers.SetMarkers(black[channel], white[channel], gamma[channel]);
            return TRUE;
        }
        break;
    default: break;
    }
    if (code == BN_CLICKED)
        switch (id)
        {
        case kLevelsSmoothBox:
            if (display)
            {
                display->SetSmoothCurves(::IsDlgButtonChecked(m_hWnd, kLevelsSmoothBox) == BST_CHECKED);
                display->Invalidate(FALSE);
            }
            return TRUE;
        case kWarningToggle: ToggleWarning(); return TRUE;
        case kResetButton: Reset(); return TRUE;
        case kLevelsPickBlack:
        case kLevelsPickGrey:
        case kLevelsPickWhite: ClickEyedropper(id); return TRUE;
        case kLevelsAutoButton:
        {
            HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kLevelsAutoMenu));
            if (!menu)
                return TRUE;
            RECT r{};
            ::GetWindowRect(::GetDlgItem(m_hWnd, kLevelsAutoButton), &r);
            // With TPM_RETURNCMD the choice comes back as the return value and is not posted as a
            // command; 0 means the menu was dismissed. The list opens at the button's lower left
            // corner.
            const UINT chosen = UINT(::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_LEFTALIGN, r.left,
                                                       r.bottom, 0, m_hWnd, nullptr));
            ::DestroyMenu(menu);
            if (chosen)
                RunAutoCommand(chosen);
            return TRUE;
        }
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

BOOL CExposureLevelsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS)
    {
        const auto* updown = reinterpret_cast<const NMUPDOWN*>(lParam);
        // One unit is 0.01: a gamma of 1.00 goes to 1.01. Only the edit text is written, and its
        // change notification makes OnEditChanged apply the value. A result of 1 stops the spin's
        // own move.
        const double step = updown->iDelta / 100.0;
        double v = 0;
        switch (header->idFrom)
        {
        case kLevelsGammaSpin:
            ParseNumber(EditText(kLevelsGammaEdit), &v);
            v = std::round((v + step) * 100.0) / 100.0;
            if (v >= 0.1 && v <= 10)
                SetEditText(kLevelsGammaEdit, Format(u"%5.2f", v));
            *pResult = 1;
            return TRUE;
        case kLevelsShadowSpin:
        case kLevelsHighlightSpin:
        {
            const bool shadow = header->idFrom == kLevelsShadowSpin;
            double other = 0;
            ParseNumber(EditText(shadow ? kLevelsShadowEdit : kLevelsHighlightEdit), &v);
            ParseNumber(EditText(shadow ? kLevelsHighlightEdit : kLevelsShadowEdit), &other);
            v = std::round((v + step) * 100.0) / 100.0;
            // Shadow and highlight together must stay under 100 percent, or no pixels would be
            // left between the points. With the other field at 40, a step to 60 is refused and
            // 59.99 is the last value allowed.
            if (v >= 0 && v <= 100 && v + other < 100)
                SetEditText(shadow ? kLevelsShadowEdit : kLevelsHighlightEdit, Format(u"%5.2f", v));
            *pResult = 1;
            return TRUE;
        }
        default: break; // the black and white spins move their buddy edits
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CExposureLevelsDlg::OnMarkerMoved(WPARAM, LPARAM lParam)
{
    // The message carries the marker in the low word and its level in the high word.
    const int marker = LOWORD(lParam), value = HIWORD(lParam);
    const int c = channel;
    // The edits are written quietly, since the value is stored here directly and the marker
    // already stands where it was dragged.
    quiet = true;
    switch (marker)
    {
    case CHistogramMarker::kBlack:
        black[c] = value;
        SetEditText(kLevelsBlackEdit, FormatInt(value));
        WriteShadowField();
        break;
    case CHistogramMarker::kWhite:
        white[c] = value;
        SetEditText(kLevelsWhiteEdit, FormatInt(value));
        WriteHighlightField();
        break;
    case CHistogramMarker::kMiddle:
    {
        // Gamma is read back from the two-decimal text, so the stored value is exactly what the
        // field shows: 1.2345 is kept as 1.23.
        const std::u16string text = Format(u"%5.2f", markers.GetGamma());
        SetEditText(kLevelsGammaEdit, text);
        double v = gamma[c];
        ParseNumber(text, &v);
        gamma[c] = v;
        break;
    }
    default: break;
    }
    quiet = false;
    RefreshDisplay();
    UpdatePreview(FALSE);
    return 0;
}

CEditViewTool* CExposureLevelsDlg::PickerTool() { return host ? host->GetTool() : nullptr; }

void CExposureLevelsDlg::UpdateEyedropperButtons()
{
    // An active eyedropper takes precedence over one that is merely armed. Modes are compared with
    // i + 1, so the value for no mode presses none of the buttons.
    const int shown = activeMode ? activeMode : armedMode;
    for (int i = 0; i < 3; ++i)
        if (pickButtons[i].m_hWnd)
            pickButtons[i].SetState(shown == i + 1);
}

// A first click arms an eyedropper, a second click on the armed one makes it active, and a click
// on the active one clears both states.
void CExposureLevelsDlg::ClickEyedropper(UINT id)
{
    const int n = id == kLevelsPickBlack ? kPickBlack : id == kLevelsPickGrey ? kPickGrey : kPickWhite;
    CEditViewTool* tool = PickerTool();
    if (activeMode == n)
    {
        armedMode = activeMode = kPickNone;
        UpdateEyedropperButtons();
        if (tool)
            tool->SetPickMode(0);
    }
    else
    {
        if (armedMode == n)
            activeMode = n;
        else
            armedMode = n;
        for (int i = 0; i < 3; ++i)
            if (pickButtons[i].m_hWnd)
                pickButtons[i].SetState(i + 1 == n);
        if (channelList.m_hWnd)
            channelList.SetFocus();
        // The tool's pick mode is one higher than the page's own number; 0 is what it gets when
        // the eyedropper is cleared.
        if (tool)
            tool->SetPickMode(n + 1);
    }
    UpdatePreview(FALSE);
}

// Called with the tool's events, since ActivateTool attaches this page to it. A picked colour
// counts only while an eyedropper is active, and data must then point to three bytes in blue,
// green, red order.
void CExposureLevelsDlg::OnNotify(int code, void* data)
{
    if (code == kColourPicked && data && activeMode != kPickNone)
        OnPicked(static_cast<const BYTE*>(data));
}

void CExposureLevelsDlg::OnPicked(const BYTE bgr[3])
{
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    const int item = ListChannel();
    // The composite channel uses weighted brightness, cut to a whole level: red 200, green 100 and
    // blue 50 give 124.5, so 124.
    const int luminance = int(0.30 * r + 0.59 * g + 0.11 * b);
    const int value = item == kChannelRed ? r : item == kChannelGreen ? g : item == kChannelBlue ? b : luminance;
    switch (activeMode)
    {
    // A picked level that is too close to the other point is moved, not refused: with white at
    // 100, picking 150 sets black to 98. With black at 100, picking 50 sets white to 102.
    case kPickBlack: black[item] = std::min(value, white[item] - 2 >= 0 ? white[item] - 2 : 0); break;
    case kPickWhite: white[item] = std::max(value, black[item] + 2 <= 255 ? black[item] + 2 : 255); break;
    // The picked level is treated as a position of the middle marker. A level at or outside the
    // points gives a gamma beyond the scale, so it is clamped: points 50 and 200 with level 50
    // give about 10.3, stored as 10.
    case kPickGrey: gamma[item] = std::clamp(MarkerGamma(value, black[item], white[item]), 0.1, 10.0); break;
    default: return;
    }
    picked = RGB(r, g, b);
    if (HWND swatch = m_hWnd ? ::GetDlgItem(m_hWnd, kLevelsSwatch) : nullptr)
        ::InvalidateRect(swatch, nullptr, TRUE);
    RefreshDisplay();
    RefreshEdits();
    if (markers.m_hWnd && item == channel)
        markers.SetMarkers(black[channel], white[channel], gamma[channel]);
    UpdatePreview(FALSE);
}

void CExposureLevelsDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != int(kLevelsSwatch) || !item)
    {
        CTabFilterPage::OnDrawItem(id, item); // the owner-drawn buttons draw themselves
        return;
    }
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    const COLORREF back = UsesSchemeColors() ? panelcolors::PageColor() : ::GetSysColor(COLOR_BTNFACE);
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    RECT square{r.left + 6, r.top + 4, r.left + 16, r.top + 14};
    HBRUSH fill = ::CreateSolidBrush(picked);
    ::FillRect(dc, &square, fill);
    ::DeleteObject(fill);
    ::FrameRect(dc, &square, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, UsesSchemeColors() ? panelcolors::TextColor() : ::GetSysColor(COLOR_BTNTEXT));
    // The page's own font is used for measuring and drawing. The previous one is selected again at
    // the end, because the DC belongs to the caller.
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    WCHAR widest[32];
    // The columns are spaced for a three-digit number, so the labels do not shift as the picked
    // values change.
    swprintf_s(widest, 32, u"%s255", panelcolors::LoadPanelText(kTextSwatchRed).c_str());
    SIZE column{};
    ::GetTextExtentPoint32W(dc, widest, int(wcslen(widest)), &column);
    const struct
    {
        UINT text;
        int value;
    } parts[3] = {{kTextSwatchRed, GetRValue(picked)}, {kTextSwatchGreen, GetGValue(picked)},
                  {kTextSwatchBlue, GetBValue(picked)}};
    int x = r.left + 20;
    for (const auto& p : parts)
    {
        WCHAR text[32];
        swprintf_s(text, 32, u"%s%d", panelcolors::LoadPanelText(p.text).c_str(), p.value);
        ::TextOutW(dc, x, r.top + 2, text, int(wcslen(text)));
        x += column.cx + 3;
    }
    ::SelectObject(dc, oldFont);
}

// Finds clip points for the chosen command and stores them for one or three channels. If the
// search fails or the histogram cannot be had, it returns before any point is changed. The
// tolerance command takes a path of its own through the edits.
void CExposureLevelsDlg::RunAutoCommand(UINT command)
{
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    const bool deep = !preview.IsNull() && preview->IsHighBitDepth();
    // Pictures of high bit depth give points in 0 to 65535, while the page keeps 0 to 255: 65535
    // becomes 255 and 32768 becomes 127.
    const auto scaled = [deep](int v) { return deep ? int(v * 255.0 / 65535.0) : v; };
    // Black and white pairs for red, green and blue; the luminance search uses only the first
    // pair.
    int p[6] = {0, 255, 0, 255, 0, 255};
    switch (command)
    {
    case kAutoChannelsFromPicture:
        if (!IP_FindChannelClipPointsFromImage(preview, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], tolerance, tolerance,
                                               nullptr, nullptr))
            return;
        break;
    case kAutoChannelsFromHistogram:
    case kAutoLuminanceFromHistogram:
    {
        const IP_Histogram* h = host && !preview.IsNull() ? host->GetHistogram(preview) : nullptr;
        if (!h)
            return;
        const BITMAPINFOHEADER* header = preview->GetInfoHeader();
        if (command == kAutoChannelsFromHistogram
                ? !IP_FindChannelClipPoints(header, preview->GetBits(), &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], h,
                                            tolerance, tolerance, nullptr, nullptr)
                : !IP_FindLevelClipPoints(header, preview->GetBits(), &p[0], &p[1], h, tolerance, tolerance, nullptr,
                                          nullptr))
            return;
        break;
    }
    case kAutoTolerance:
    {
        CExposureLevelsToleranceDlg dialog(this);
        dialog.SetValue(tolerance);
        dialog.maximum = int(kToleranceMaximum);
        // runToleranceDialog, when set, answers in place of the modal dialog, and its result is
        // treated the same way.
        const INT_PTR answer = runToleranceDialog ? runToleranceDialog(dialog) : dialog.DoModal();
        if (answer != IDOK)
            return;
        tolerance = dialog.GetValue();
        WriteExposureTolerance(tolerance);
        // Typed into both fields, which moves both points.
        shadowFromPoint.clear();
        // Both remembered texts are emptied because OnEditChanged drops a text equal to the
        // remembered one, and the tolerance may happen to read the same.
        highlightFromPoint.clear();
        SetEditText(kLevelsShadowEdit, Format(u"%5.2f", tolerance));
        SetEditText(kLevelsHighlightEdit, Format(u"%5.2f", tolerance));
        RefreshDisplay();
        // Points are whole levels, so the share they really cut off can differ from the tolerance.
        // The fields now show the real share.
        RefreshEdits();
        return;
    }
    default: return;
    }
    for (int& v : p)
        v = scaled(v);
    if (command == kAutoLuminanceFromHistogram)
    {
        black[kChannelComposite] = p[0], white[kChannelComposite] = p[1], gamma[kChannelComposite] = 1.0;
        // This sets channel, so it has to come before the refreshes below. It also decides what is
        // rendered: the composite record here, the three colour records in the other branch.
        SelectChannelText(kTextLuminanceChannel);
    }
    else
    {
        black[kChannelRed] = p[0], white[kChannelRed] = p[1];
        black[kChannelGreen] = p[2], white[kChannelGreen] = p[3];
        black[kChannelBlue] = p[4], white[kChannelBlue] = p[5];
        // The search on the picture itself leaves the gamma of the three channels as it was; the
        // histogram search sets it back to 1.
        if (command == kAutoChannelsFromHistogram)
            gamma[kChannelRed] = gamma[kChannelGreen] = gamma[kChannelBlue] = 1.0;
        SelectChannelText(kTextRedChannel);
    }
    RefreshDisplay();
    RefreshEdits();
    if (markers.m_hWnd)
        markers.SetMarkers(black[channel], white[channel], gamma[channel]);
    UpdatePreview(FALSE);
}

void CExposureLevelsDlg::Reset()
{
    if (channelList.m_hWnd)
        channelList.SetCurSel(0);
    channel = kChannelComposite;
    // All four channels go back to the identity, not just the one shown.
    for (int c = 0; c < 4; ++c)
        black[c] = 0, white[c] = 255, gamma[c] = 1.0;
    quiet = true;
    SetEditText(kLevelsBlackEdit, u"0");
    SetEditText(kLevelsWhiteEdit, u"255");
    SetEditText(kLevelsGammaEdit, u"1.00");
    quiet = false;
    if (markers.m_hWnd)
        markers.SetMarkers(0, 255, 1.0);
    RefreshEdits();
    // RefreshEdits has just written the gamma padded, as " 1.00", so the plain text is put back.
    // quiet is off by now, so the change runs through OnEditChanged, which stores 1.0 again.
    SetEditText(kLevelsGammaEdit, u"1.00");
    RefreshDisplay();
    UpdatePreview(FALSE);
}

// A gamma within 0.005 of 1 counts as unchanged, since the field would show 1.00 for it: 1.004 is
// nothing to apply, 1.01 is.
BOOL CExposureLevelsDlg::CanApply(int)
{
    // Something to apply while a rendered channel is not the identity.
    const auto changed = [this](int c) { return black[c] != 0 || white[c] != 255 || std::fabs(gamma[c] - 1.0) >= 0.005; };
    // Only the records in use are tested: changes made to the colour channels do not count while
    // the composite is shown, and the other way round.
    if (channel == kChannelComposite)
        return changed(kChannelComposite) ? TRUE : FALSE;
    return changed(kChannelRed) || changed(kChannelGreen) || changed(kChannelBlue) ? TRUE : FALSE;
}

void CExposureLevelsDlg::ActivateTool()
{
    if (host)
    {
        // The tool has to be created before GetTool can return it. Attaching the page is what
        // brings picked colours to OnNotify.
        host->CreateTool(kColorSelectToolId, nullptr);
        if (CEditViewTool* tool = host->GetTool())
            tool->Attach(this);
    }
    SetWarning(ReadExposureWarningState());
    tolerance = ReadExposureTolerance();
    OnSourceImageChanged();
}

void CExposureLevelsDlg::SetHistogramImage(CDIBPtr picture)
{
    // A null picture is ignored, so the display keeps its last histogram.
    if (display && !picture.IsNull())
    {
        display->SetImage(picture);
        RefreshDisplay();
    }
}

// Only the histogram follows a new image; the points and gammas already set stay.
void CExposureLevelsDlg::OnSourceImageChanged()
{
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    SetHistogramImage(preview);
}

BOOL CExposureLevelsDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                             IP_ProgressCallback progress, void* context,
                                             const RenderOptions& options)
{
    if (!destination || source.IsNull())
        return FALSE;
    CDIBPtr input = source;
    const int format = source->GetPixelFormat();
    // Levels are applied to 24-bit colour, 48-bit colour and 8-bit grey. 16-bit grey is converted
    // to the 48-bit format to keep its depth, and anything else goes to 24-bit.
    if (format != PF_RGB24 && format != PF_RGB48 && format != PF_GREY8)
        input = IP_ConvertDIB(source, format == PF_GREY16 ? PF_RGB48 : PF_RGB24, progress, context, nullptr, 0);
    // A conversion that gave no picture ends the render here, before destination is touched.
    if (input.IsNull())
        return FALSE;
    const int overlay = ShowsExposureWarning(warning, options) ? 1 : 0;
    const bool deep = input->GetBitCount() == 64;
    const auto record = [deep, this](int c) {
        IP_LevelsRecord r;
        // The page's 0 to 255 points are stretched to 16 bits by 257, which maps both ends
        // exactly: 255 becomes 65535 and 94 becomes 24158. Gamma needs no scaling.
        r.black = deep ? int(black[c] * 257 + 0.5) : black[c];
        r.white = deep ? int(white[c] * 257 + 0.5) : white[c];
        r.gamma = gamma[c];
        return r;
    };
    // A grey picture has one channel: it takes the shown channel's record.
    if (channel == kChannelComposite || input->GetBitCount() == 8)
        *destination = IP_ApplyLevels(input, record(channel), progress, context, overlay);
    else
        *destination = IP_ApplyChannelLevels(input, record(kChannelRed), record(kChannelGreen), record(kChannelBlue),
                                             progress, context, overlay);
    return !destination->IsNull();
}

// Loads a stored entry into all four channels and then refreshes the page once. An entry that
// cannot be parsed leaves everything as it was.
void CExposureLevelsDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int luminance = 1;
    doc.GetInt(u"Luminance", &luminance);
    SelectChannelText(luminance == 1 ? kTextLuminanceChannel : kTextRedChannel);
    // Set outright as well, because SelectChannelText reads the channel back from the list and
    // gets the composite when the list has no window.
    channel = luminance == 1 ? kChannelComposite : kChannelRed;
    for (int c : {kChannelComposite, kChannelRed, kChannelGreen, kChannelBlue})
    {
        const std::u16string name = LevelsName(c);
        int b = black[c], w = white[c];
        double g = gamma[c];
        doc.GetInt((name + u"Black").c_str(), &b);
        doc.GetFloat((name + u"Gamma").c_str(), &g);
        doc.GetInt((name + u"White").c_str(), &w);
        // Corrected as the edits correct a typed value.
        w = std::clamp(w, 2, 255);
        // White is limited first because black's limit depends on it, and its minimum of 2 keeps w
        // - 2 from going below 0. A stored white of 100 with black 150 gives black 98.
        b = std::clamp(b, 0, w - 2);
        black[c] = b, white[c] = w;
        // Tested for being finite first, because clamp would let a NaN through.
        gamma[c] = std::isfinite(g) ? std::clamp(g, 0.1, 10.0) : 1.0;
    }
    int on = 0;
    // The warning is changed only if the entry says something about it.
    if (doc.GetInt(u"Warning", &on))
        SetWarning(on);
    quiet = true;
    RefreshEdits();
    quiet = false;
    if (markers.m_hWnd)
        markers.SetMarkers(black[channel], white[channel], gamma[channel]);
    RefreshDisplay();
    UpdatePreview(FALSE);
}

// Writes the same names that SetParameters reads, so the two must change together. All four
// channels are saved, including those not shown, and Luminance records which kind is in use.
void CExposureLevelsDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ExposureLevels");
    doc.SetInt(u"Luminance", channel == kChannelComposite ? 1 : 0);
    for (int c : {kChannelComposite, kChannelRed, kChannelGreen, kChannelBlue})
    {
        const std::u16string name = LevelsName(c);
        doc.SetInt((name + u"Black").c_str(), black[c]);
        doc.SetFloat((name + u"Gamma").c_str(), gamma[c]);
        doc.SetInt((name + u"White").c_str(), white[c]);
    }
    doc.SetInt(u"Warning", warning);
    CWideString text;
    doc.GetXML(text, nullptr);
    // A null text from the document becomes an empty string.
    out = text.GetText() ? text.GetText() : u"";
}

// Builds each preset as the same kind of document that GetXMLParameterString writes, so
// SetParameters loads a preset and a saved setting alike.
BOOL CExposureLevelsDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    const struct
    {
        UINT name;
        int black;
        double gamma;
        int white;
    } presets[] = {{kTextLevelsPresetLight, 0, 2.7, 255}, {kTextLevelsPresetDark, 0, 0.44, 255},
                   {kTextLevelsPresetMiddle, 94, 1.0, 156}};
    for (const auto& p : presets)
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"ExposureLevels");
        doc.SetInt(u"Luminance", 1);
        doc.SetInt(u"LuminanceBlack", p.black);
        doc.SetFloat(u"LuminanceGamma", p.gamma);
        doc.SetInt(u"LuminanceWhite", p.white);
        // The colour channels are written out as the identity, so choosing a preset also clears
        // changes made to them before.
        for (const char16_t* name : {u"Red", u"Green", u"Blue"})
        {
            const std::u16string n = name;
            doc.SetInt((n + u"Black").c_str(), 0);
            doc.SetFloat((n + u"Gamma").c_str(), 1.0);
            doc.SetInt((n + u"White").c_str(), 255);
        }
        doc.SetInt(u"Warning", 0);
        CWideString text;
        doc.GetXML(text, nullptr);
        const std::u16string xml = text.GetText() ? text.GetText() : u"";
        const std::u16string name = panelcolors::LoadPanelText(p.name);
        // The size is in bytes and includes the closing zero: 100 characters make 202 bytes.
        list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * sizeof(WCHAR)), xml.c_str());
    }
    return TRUE;
}
