// The lighting group and its subgroups.
#include "Products/Lumio/edit/developmode/DevelopLightingGroups.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/tools/DragTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Platform/win32/Guid.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The kind that CDevelopSubgroup::ActivateTool asks the callback to create; the tool that comes
// back is expected to be a CDragTool.
constexpr GUID kDragToolKind{0x8917C64A, 0xC3F6, 0x46A5, {0xBB, 0xC2, 0x5E, 0x86, 0x2A, 0x85, 0x5B, 0xF3}};

// Rounds halves away from zero, because int() cuts toward zero after the half is added: 2.5 gives
// 3 and -2.5 gives -3.
int LightNearest(double x) { return int(x < 0 ? x - 0.5 : x + 0.5); }
// The inverse of SquaredValue for loading a slider: 0.25 gives position 50. A negative value
// counts as 0, so the root stays defined.
int SquareRootPosition(double value) { return int(std::sqrt(std::max(0.0, value)) * 100.0 + 0.5); }
// Turns a 0..100 position into an amount that grows slowly at the low end: 10 gives 0.01, 50 gives
// 0.25 and 100 gives 1.
double SquaredValue(int position) { return (position / 100.0) * (position / 100.0); }

// Does both steps in one go. Sliders whose dialog caption is kept for later do the steps by hand,
// reading the text between them.
void InitSlider(CWnd* parent, CFancySlider& slider, UINT id, int minimum, int maximum, int value, int look)
{
    slider.SubclassDlgItem(id, parent);
    InitFancySlider(slider, minimum, maximum, value, look);
}

void SetCaption(CFancySlider& slider, const CString& caption)
{
    // An unchanged caption costs no repaint, so the UpdateCaptions methods can run after every
    // slider move.
    if (slider.GetCaption() == caption)
        return;
    slider.SetLabel(caption.GetString());
    if (slider.m_hWnd)
        slider.Invalidate(FALSE);
}

// Gives an empty string when the control has no window.
CString WindowText(CWnd& w)
{
    CString t;
    if (w.m_hWnd)
        w.GetWindowText(t);
    return t;
}
} // namespace

// ---- the subgroup base ----

BOOL CDevelopSubgroup::OnInitDialog()
{
    CDialog::OnInitDialog();
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    // The dialog becomes a plain child without caption, modal frame or pop-up style, so that it
    // can sit inside the lighting group's window.
    SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~LONG(WS_CAPTION | DS_MODALFRAME | WS_POPUP)) | WS_CHILD);
    // FALSE tells the dialog manager not to set the focus to a control here.
    return FALSE;
}

// The callback is reached through the lighting group. The result is null without a parent, with a
// parent of another type, or while the group has no callback, so callers have to test it.
IDevelopCallback* CDevelopSubgroup::Callback() const
{
    auto* lighting = dynamic_cast<CDevelopLightingGroup*>(m_parent);
    return lighting ? lighting->GetCallback() : nullptr;
}

void CDevelopSubgroup::SetParentActive()
{
    if (m_parent)
        m_parent->SetActive(TRUE);
}

void CDevelopSubgroup::NotifyParent()
{
    if (m_parent)
        m_parent->NotifyChange(kChangeOrdinary);
}

void CDevelopSubgroup::UpdateHistograms()
{
    const DWORD *brightening = nullptr, *darkening = nullptr;
    // Without an analysis the curve keeps the histograms it had.
    if (IDevelopCallback* callback = Callback(); callback && callback->GetLightingAnalysis(brightening, darkening))
        m_curve.SetHistograms(brightening, darkening);
}

// Switching off destroys the current tool and returns null, the same result as having no callback.
// Switching on creates the drag tool, ties it to this subgroup and returns it; the result may
// still be null if the callback made none.
CEditViewTool* CDevelopSubgroup::ActivateTool(BOOL on)
{
    IDevelopCallback* callback = Callback();
    if (!callback)
        return nullptr;
    if (!on)
    {
        callback->DestroyTool();
        return nullptr;
    }
    const SubgroupToolHint hint = GetToolHint();
    CEditViewTool* tool = callback->CreateTool(kDragToolKind, ToolInfoRecord{hint.title, hint.text, hint.icon});
    if (auto* drag = dynamic_cast<CDragTool*>(tool))
    {
        // From here the tool works for this subgroup. SelectLightingMode therefore has to activate
        // it again when another subgroup is shown.
        drag->Attach(this);
        drag->ownerTag = kToolTag;
    }
    // CDevelopPage::CreateTool has already announced the tool, but before it was attached. This
    // second call lets the tab see it with its owner set.
    callback->OnToolChanged();
    return tool;
}

LRESULT CDevelopSubgroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Static, button and dialog colour requests go to the group's window, so the subgroup is
    // painted with the same brushes as its surroundings. Without a parent window the dialog's own
    // handling applies.
    if ((message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN || message == WM_CTLCOLORDLG) && m_parent &&
        m_parent->m_hWnd)
        return ::SendMessageW(m_parent->m_hWnd, message, wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- simple ----

CFancySlider& CDevelopLightingSubgroupSimple::GetSlider(UINT id)
{
    // An id that is neither midtones nor highlights yields the shadows slider, so the result is
    // always a valid reference.
    return id == kSliderMidtones ? m_midtones : id == kSliderHighlights ? m_highlights : m_shadows;
}

BOOL CDevelopLightingSubgroupSimple::OnInitDialog()
{
    CDevelopSubgroup::OnInitDialog();
    // The range of -100 to 100 stands for -1.0 to 1.0 in the parameters.
    InitSlider(this, m_shadows, kSliderShadows, -100, 100, 0, kSliderLook);
    InitSlider(this, m_midtones, kSliderMidtones, -100, 100, 0, kSliderLook);
    InitSlider(this, m_highlights, kSliderHighlights, -100, 100, 0, kSliderLook);
    ::ShowWindow(::GetDlgItem(m_hWnd, kBtnTool), SW_HIDE);
    return FALSE;
}

void CDevelopLightingSubgroupSimple::ControlsToParams(CDevelopParams* out)
{
    // Positions are hundredths: -35 is written as -0.35.
    out->lightingSimpleShadows = m_shadows.GetPos() / 100.0;
    out->lightingSimpleMidtones = m_midtones.GetPos() / 100.0;
    out->lightingSimpleHighlights = m_highlights.GetPos() / 100.0;
    out->lightingCurvesValid = 0; // the pipeline builds the simple lighting from the three values
}

void CDevelopLightingSubgroupSimple::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    // Null flags mean that everything is loaded. Flags without lighting leave the sliders as they
    // are, which lets a partial preset or paste pass by this group.
    if (flags && !flags->lighting)
        return;
    m_shadows.SetPos(int(p->lightingSimpleShadows * 100.0));
    m_midtones.SetPos(int(p->lightingSimpleMidtones * 100.0));
    m_highlights.SetPos(int(p->lightingSimpleHighlights * 100.0));
}

void CDevelopLightingSubgroupSimple::Automatic()
{
    double s = 0, m = 0, h = 0;
    // When the curve has no automatic values, neither the sliders nor the parameters change.
    if (!m_curve.GetAutoSimpleValues(&s, &m, &h))
        return;
    // Each move reports itself, as the user's would.
    const std::pair<CFancySlider*, double> moves[] = {{&m_shadows, s}, {&m_midtones, m}, {&m_highlights, h}};
    // SendMessageW runs this class's WindowProc before it returns, so the parent is notified after
    // each slider in turn and not once at the end.
    for (const auto& [slider, value] : moves)
    {
        slider->SetPos(int(value * 100.0 + 0.5));
        ::SendMessageW(m_hWnd, kFancySliderChanged, reinterpret_cast<WPARAM>(slider->m_hWnd), 0);
    }
}

LRESULT CDevelopLightingSubgroupSimple::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        // The group is switched on only for changes made while it is interactive.
        // CDevelopLightingGroup turns that off while it loads parameters, so loading does not
        // activate a group that was stored as inactive.
        if (m_parent && m_parent->IsInteractive())
            SetParentActive();
        NotifyParent();
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kBtnAutomatic)
    {
        Automatic();
        return 0;
    }
    return CDevelopSubgroup::WindowProc(message, wParam, lParam);
}

// ---- LightTune ----

BOOL CDevelopLightingSubgroupLightTune::OnInitDialog()
{
    CDevelopSubgroup::OnInitDialog();
    m_amountUp.SubclassDlgItem(kSliderBrightening, this);
    m_amountDown.SubclassDlgItem(kSliderDarkening, this);
    // The dialog's own captions are kept, because UpdateCaptions builds the "manual" form from
    // them each time.
    m_captionUp = WindowText(m_amountUp);
    m_captionDown = WindowText(m_amountDown);
    InitFancySlider(m_amountUp, 0, 100, 0, kAmountLook);
    InitFancySlider(m_amountDown, 0, 100, 0, kAmountLook);
    // The band controls have consecutive ids from kFirstBrightening and kFirstDarkening;
    // WindowProc relies on that to tell the sides apart. Darkening sliders run from -100 to 0,
    // while m_darkening holds the same amounts as positive numbers.
    for (int i = 0; i < kMaxPoints; ++i)
    {
        m_bandsUp[i].SubclassDlgItem(kFirstBrightening + i, this);
        InitFancySlider(m_bandsUp[i], 0, 100, 0, kBandLook);
        m_bandsDown[i].SubclassDlgItem(kFirstDarkening + i, this);
        InitFancySlider(m_bandsDown[i], -100, 0, 0, kBandLook);
    }
    m_points.SubclassDlgItem(kListPoints, this);
    // Filled only when empty, so entries that are already there are not doubled.
    if (m_points.GetCount() == 0)
        for (int n : kPointCounts)
        {
            CString t;
            t.Format(u"%d", n);
            m_points.AddString(t);
        }
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    // The count last chosen by the user is read from the registry and passed through ValidPoints
    // before anything indexes the bands with it.
    m_numPoints = ValidPoints(int(key.GetDWORD(u"LightTune.NumPoints", kDefaultPoints)));
    LayoutBands();
    return FALSE;
}

// Brings the window in line with m_numPoints and the two band arrays: list selection, slider
// positions, places and visibility, then the curve itself. Callers must have set the count and the
// arrays first.
void CDevelopLightingSubgroupLightTune::LayoutBands()
{
    // While m_busy is above zero, WindowProc drops slider notices, so positions set by code are
    // not taken for the user's edits. It is a counter because these methods call each other.
    ++m_busy;
    // A count that is not among the five offered leaves CB_ERR here, which clears the list's
    // selection.
    int position = CB_ERR;
    for (int i = 0; i < 5; ++i)
        if (kPointCounts[i] == m_numPoints)
            position = i;
    if (m_points.m_hWnd)
        m_points.SetCurSel(position);
    RECT curve{0, 0, 0, 0};
    if (HWND c = ::GetDlgItem(m_hWnd, kCurve))
    {
        ::GetWindowRect(c, &curve);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&curve), 2);
    }
    RECT band{};
    if (m_bandsUp[0].m_hWnd)
        ::GetWindowRect(m_bandsUp[0].m_hWnd, &band);
    const int width = std::max<int>(1, band.right - band.left);
    // Spreads the bands so that the first starts at the curve's left edge and the last ends at its
    // right edge. With a curve 200 wide, sliders 20 wide and 5 points the step is (200 - 20) / 4 =
    // 45, giving offsets 0, 45, 90, 135 and 180. The test keeps a single point from dividing by
    // zero.
    const int dx = m_numPoints > 1 ? (curve.right - curve.left - width) / (m_numPoints - 1) : 0;
    for (int i = 0; i < kMaxPoints; ++i)
    {
        const BOOL shown = i < m_numPoints;
        for (int side = 0; side < 2; ++side)
        {
            CFancySlider& s = side == 0 ? m_bandsUp[i] : m_bandsDown[i];
            if (!s.m_hWnd)
                continue;
            if (shown)
            {
                // A brightening of 0.4 becomes position 40 and a darkening of 0.4 becomes -40.
                s.SetPos(side == 0 ? LightNearest(m_brightening[i] * 100.0) : -LightNearest(m_darkening[i] * 100.0));
                // Only the horizontal place is changed; each slider keeps its own top, converted
                // to the dialog's coordinates.
                RECT r{};
                ::GetWindowRect(s.m_hWnd, &r);
                ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
                ::SetWindowPos(s.m_hWnd, nullptr, curve.left + i * dx, r.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            // Bands beyond the chosen count stay alive but hidden, ready for a larger count.
            s.ShowWindow(shown ? SW_SHOW : SW_HIDE);
        }
    }
    --m_busy;
    // The curve gets its bands from the arrays and not from the sliders, so values finer than a
    // hundredth are kept.
    m_curve.SetBrighteningBands(m_numPoints, m_brightening);
    m_curve.SetDarkeningBands(m_numPoints, m_darkening);
}

// A side whose curve no longer follows its amount slider shows the "manual" suffix; the suffix
// goes when the automatic flag is set again.
void CDevelopLightingSubgroupLightTune::UpdateCaptions()
{
    const CString manual = u" (" + DevelopText(kTextManual) + u")";
    SetCaption(m_amountUp, m_autoBrighten ? m_captionUp : m_captionUp + manual);
    SetCaption(m_amountDown, m_autoDarken ? m_captionDown : m_captionDown + manual);
}

// The common end of a change. Inside a busy section it still updates the captions and notifies the
// parent, but does not switch the group on; the outermost call, made with m_busy back at zero,
// does that.
void CDevelopLightingSubgroupLightTune::Finish()
{
    if (m_busy == 0)
        SetParentActive();
    UpdateCaptions();
    NotifyParent();
}

// Recomputes the bands of the chosen sides from their amount sliders. An amount position of 50
// goes to the curve as 0.25, the curve fills the band array, and the sliders follow it. The
// automatic flags are left to the caller.
void CDevelopLightingSubgroupLightTune::SetSlidersAutomatically(BOOL brightening, BOOL darkening)
{
    if (brightening)
    {
        ++m_busy;
        // The band sliders move only when the curve reports success.
        if (m_curve.SetBrighteningParams(SquaredValue(m_amountUp.GetPos()), kBrighteningTolerance, 1.0, m_numPoints,
                                         m_brightening))
            for (int i = 0; i < m_numPoints; ++i)
                m_bandsUp[i].SetPos(LightNearest(m_brightening[i] * 100.0));
        --m_busy;
    }
    if (darkening)
    {
        ++m_busy;
        if (m_curve.SetDarkeningParams(SquaredValue(m_amountDown.GetPos()), kDarkeningTolerance, 1.0, m_numPoints,
                                       m_darkening))
            for (int i = 0; i < m_numPoints; ++i)
                m_bandsDown[i].SetPos(-LightNearest(m_darkening[i] * 100.0));
        --m_busy;
    }
    Finish();
}

// Takes over a band moved by hand. Both arrays are read back from the sliders, but only the edited
// side is given to the curve and loses its automatic flag, so the other side goes on following its
// amount.
void CDevelopLightingSubgroupLightTune::ApplyBands(BOOL brightening)
{
    for (int i = 0; i < m_numPoints; ++i)
    {
        m_brightening[i] = m_bandsUp[i].GetPos() / 100.0;
        m_darkening[i] = -m_bandsDown[i].GetPos() / 100.0;
    }
    if (brightening)
    {
        m_curve.SetBrighteningBands(m_numPoints, m_brightening);
        m_autoBrighten = 0;
    }
    else
    {
        m_curve.SetDarkeningBands(m_numPoints, m_darkening);
        m_autoDarken = 0;
    }
}

// The choice comes in as a list position. One outside the five entries, such as CB_ERR when
// nothing is selected, gives the default count.
void CDevelopLightingSubgroupLightTune::ChoosePoints(int listPosition)
{
    const int count = listPosition >= 0 && listPosition < 5 ? kPointCounts[listPosition] : kDefaultPoints;
    // Choosing the same count again keeps bands set by hand, which the steps below would clear.
    if (count == m_numPoints)
        return;
    m_numPoints = count;
    // The old values belong to the old spacing of the bands, so both sides start again from zero.
    // Only a side still in automatic mode is filled again below; a manual side stays at zero.
    std::fill(m_brightening, m_brightening + kMaxPoints, 0.0);
    std::fill(m_darkening, m_darkening + kMaxPoints, 0.0);
    LayoutBands();
    // Keeps the Finish inside SetSlidersAutomatically from activating the group; the Finish below
    // does it once.
    ++m_busy;
    SetSlidersAutomatically(m_autoBrighten, m_autoDarken);
    --m_busy;
    Finish();
    // Only a count chosen by the user is stored. It is the starting value in OnInitDialog and the
    // fallback in ParamsToControls.
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    key.SetDWORD(u"LightTune.NumPoints", DWORD(m_numPoints));
}

void CDevelopLightingSubgroupLightTune::Automatic()
{
    const double c1 = m_curve.GetAutomaticBrighteningCompression();
    const double c2 = m_curve.GetAutomaticDarkeningCompression();
    ++m_busy;
    m_amountUp.SetPos(int(std::fabs(c1) * 100.0 + 0.5));
    m_amountDown.SetPos(int(std::fabs(c2 / 2.0) * 100.0 + 0.5));
    // Both sides return to automatic before the bands are computed, so the captions updated on the
    // way already lose their "manual" suffix.
    m_autoBrighten = m_autoDarken = 1;
    SetSlidersAutomatically(TRUE, TRUE);
    --m_busy;
    Finish();
}

void CDevelopLightingSubgroupLightTune::ControlsToParams(CDevelopParams* out)
{
    out->lightTuneBrightening = SquaredValue(m_amountUp.GetPos());
    out->lightTuneDarkening = SquaredValue(m_amountDown.GetPos());
    out->lightTuneNumEQPoints = m_numPoints;
    // The parameter arrays have 16 places, more than the bands here. Places past the current count
    // are zeroed, so that leftovers cannot make two equal settings compare as different.
    for (int i = 0; i < 16; ++i)
    {
        out->lightTuneBrighteningEQPoints[i] = i < m_numPoints ? m_brightening[i] : 0.0;
        out->lightTuneDarkeningEQPoints[i] = i < m_numPoints ? m_darkening[i] : 0.0;
    }
    out->lightTuneIsAutoBrightenCurve = m_autoBrighten;
    out->lightTuneIsAutoDarkenCurve = m_autoDarken;
    // The finished curves travel with the sliders' values, and lightingCurvesValid says that they
    // are there. The simple subgroup clears that flag.
    m_curve.GetBrighteningCurve(out->lightingBrighteningCurve);
    m_curve.GetDarkeningCurve(out->lightingDarkeningCurve);
    out->lightingCurvesValid = 1;
}

void CDevelopLightingSubgroupLightTune::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->lighting)
        return;
    // A count outside 2..9 (a document's or the stored one) would index
    // past the nine bands: it takes 5.
    if (p->lightTuneNumEQPoints >= 2 && p->lightTuneNumEQPoints <= kMaxPoints)
        m_numPoints = p->lightTuneNumEQPoints;
    else
    {
        // The parameters hold no usable count, so the user's last choice stands in for it.
        CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
        m_numPoints = ValidPoints(int(key.GetDWORD(u"LightTune.NumPoints", kDefaultPoints)));
    }
    // Held over the whole load: the sliders' notices are dropped, and a nested Finish cannot
    // switch the group on.
    ++m_busy;
    m_amountUp.SetPos(SquareRootPosition(p->lightTuneBrightening));
    m_amountDown.SetPos(SquareRootPosition(p->lightTuneDarkening));
    m_autoBrighten = p->lightTuneIsAutoBrightenCurve;
    m_autoDarken = p->lightTuneIsAutoDarkenCurve;
    for (int i = 0; i < kMaxPoints; ++i)
    {
        // Stored band values are limited to 0..1, the range the sliders can show, and bands past
        // the count are zero.
        m_brightening[i] = i < m_numPoints ? std::clamp(p->lightTuneBrighteningEQPoints[i], 0.0, 1.0) : 0.0;
        m_darkening[i] = i < m_numPoints ? std::clamp(p->lightTuneDarkeningEQPoints[i], 0.0, 1.0) : 0.0;
    }
    LayoutBands();
    // An automatic side is computed again from its amount and the present histograms. A manual
    // side takes the stored curve, which replaces the one LayoutBands has just built from the
    // bands.
    if (p->lightingCurvesValid)
    {
        if (m_autoBrighten)
            SetSlidersAutomatically(TRUE, FALSE);
        else
            m_curve.SetBrighteningCurve(p->lightingBrighteningCurve);
        if (m_autoDarken)
            SetSlidersAutomatically(FALSE, TRUE);
        else
            m_curve.SetDarkeningCurve(p->lightingDarkeningCurve);
    }
    else
    {
        // Without valid curves both sides become automatic, whatever the stored flags say.
        m_autoBrighten = m_autoDarken = 1;
        SetSlidersAutomatically(TRUE, TRUE);
    }
    // Needed for the case of two manual curves, where no Finish has run to update the captions.
    UpdateCaptions();
    --m_busy;
}

LRESULT CDevelopLightingSubgroupLightTune::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        // The position was set by one of the methods above, which reports the change itself.
        if (m_busy)
            return 0;
        const HWND slider = reinterpret_cast<HWND>(wParam);
        if (slider == m_amountUp.m_hWnd)
        {
            // Moving an amount slider gives up that side's manual bands. The automatic flag is set
            // only after the recomputation, and the Finish at the end then shows the right
            // caption.
            ++m_busy;
            SetSlidersAutomatically(TRUE, FALSE);
            --m_busy;
            m_autoBrighten = 1;
        }
        else if (slider == m_amountDown.m_hWnd)
        {
            ++m_busy;
            SetSlidersAutomatically(FALSE, TRUE);
            --m_busy;
            m_autoDarken = 1;
        }
        else
        {
            const int id = ::GetDlgCtrlID(slider);
            // A notice from neither amount slider comes from a band. An id inside the brightening
            // range means that side, and any other means darkening.
            ApplyBands(id >= int(kFirstBrightening) && id < int(kFirstBrightening) + kMaxPoints);
        }
        Finish();
        return 0;
    }
    if (message == WM_COMMAND)
    {
        if (LOWORD(wParam) == kListPoints && HIWORD(wParam) == CBN_SELCHANGE)
        {
            ChoosePoints(m_points.GetCurSel());
            return 0;
        }
        if (LOWORD(wParam) == kBtnAutomatic && HIWORD(wParam) == BN_CLICKED)
        {
            Automatic();
            return 0;
        }
    }
    // AfterRender feeds only the subgroup being shown, so a hidden one catches up with the
    // histograms when it appears. The message then goes on to the base class.
    if (message == WM_SHOWWINDOW && wParam)
        UpdateHistograms();
    return CDevelopSubgroup::WindowProc(message, wParam, lParam);
}

// ---- advanced ----

int CDevelopLightingSubgroupAdvanced::BrighteningAmpPosition(double a)
{
    // Maps an amplification to the 0..200 slider. Up to 1 it is linear; above that a quarter of
    // the excess counts, so 3 gives 150 and 5 gives 200.
    return int(100.0 * (a <= 1.0 ? a : (a - 1.0) * 0.25 + 1.0) + 0.5);
}

int CDevelopLightingSubgroupAdvanced::DarkeningAmpPosition(double a)
{
    // Also linear up to 1, but with a cube root above it: 1.625 gives cbrt(0.125) + 1 = 1.5,
    // position 150, and 6 gives 200.
    return int(100.0 * (a <= 1.0 ? a : std::cbrt((a - 1.0) / 5.0) + 1.0) + 0.5);
}

CFancySlider& CDevelopLightingSubgroupAdvanced::GetSlider(UINT id)
{
    switch (id)
    {
    case kSliderDarkeningComp: return m_darkeningComp;
    case kSliderBrighteningAmp: return m_brighteningAmp;
    case kSliderDarkeningAmp: return m_darkeningAmp;
    // Any other id yields the brightening compression slider.
    default: return m_brighteningComp;
    }
}

BOOL CDevelopLightingSubgroupAdvanced::OnInitDialog()
{
    CDevelopSubgroup::OnInitDialog();
    m_brighteningComp.SubclassDlgItem(kSliderBrighteningComp, this);
    m_darkeningComp.SubclassDlgItem(kSliderDarkeningComp, this);
    // Kept for UpdateCaptions, which replaces the whole caption while a curve is manual and has to
    // put the original back later.
    m_captionBrightening = WindowText(m_brighteningComp);
    m_captionDarkening = WindowText(m_darkeningComp);
    InitFancySlider(m_brighteningComp, 0, 100, 0, kSliderLook);
    InitFancySlider(m_darkeningComp, 0, 100, 0, kSliderLook);
    // Position 100 is an amplification of 1.0, the neutral start in the middle of the range.
    InitSlider(this, m_brighteningAmp, kSliderBrighteningAmp, 0, 200, 100, kSliderLook);
    InitSlider(this, m_darkeningAmp, kSliderDarkeningAmp, 0, 200, 100, kSliderLook);
    return FALSE;
}

// Builds the brightening curve from the two sliders. No band array is passed, as this subgroup has
// no band sliders to fill.
void CDevelopLightingSubgroupAdvanced::AutoBrighten()
{
    m_curve.SetBrighteningParams(SquaredValue(m_brighteningComp.GetPos()), kBrighteningTolerance,
                                 BrighteningAmp(m_brighteningAmp.GetPos() / 100.0), kPoints, nullptr);
}

void CDevelopLightingSubgroupAdvanced::AutoDarken()
{
    m_curve.SetDarkeningParams(SquaredValue(m_darkeningComp.GetPos()), kDarkeningTolerance,
                               DarkeningAmp(m_darkeningAmp.GetPos() / 100.0), kPoints, nullptr);
}

void CDevelopLightingSubgroupAdvanced::UpdateCaptions()
{
    const CString manual = DevelopText(kTextManual);
    SetCaption(m_brighteningComp, m_autoBrighten ? m_captionBrightening : manual);
    SetCaption(m_darkeningComp, m_autoDarken ? m_captionDarkening : manual);
    // While a curve is manual, the compression slider hides its number as well as its caption.
    m_brighteningComp.GetSlider().SetShowValue(m_autoBrighten ? TRUE : FALSE);
    m_darkeningComp.GetSlider().SetShowValue(m_autoDarken ? TRUE : FALSE);
}

// Does not activate the group, unlike the LightTune version; the callers do that themselves.
void CDevelopLightingSubgroupAdvanced::Finish()
{
    UpdateCaptions();
    NotifyParent();
}

void CDevelopLightingSubgroupAdvanced::Automatic()
{
    // The amplifications go back to neutral first, to match the BrighteningAmp(1.0) and
    // DarkeningAmp(1.0) used below.
    m_brighteningAmp.SetPos(100);
    m_darkeningAmp.SetPos(100);
    const double c1 = m_curve.GetAutomaticBrighteningCompression();
    m_brighteningComp.SetPos(SquareRootPosition(c1));
    // The curve is built from the exact value and not from the rounded slider. A compression of
    // 0.3 puts the slider at 55, which reads back as 0.3025.
    m_curve.SetBrighteningParams(c1, kBrighteningTolerance, BrighteningAmp(1.0), kPoints, nullptr);
    m_autoBrighten = 1;
    const double c2 = m_curve.GetAutomaticDarkeningCompression();
    m_darkeningComp.SetPos(SquareRootPosition(c2));
    m_curve.SetDarkeningParams(c2, kDarkeningTolerance, DarkeningAmp(1.0), kPoints, nullptr);
    m_autoDarken = 1;
    SetParentActive();
    Finish();
}

void CDevelopLightingSubgroupAdvanced::ControlsToParams(CDevelopParams* out)
{
    out->lightingAdvancedBrighteningComp = SquaredValue(m_brighteningComp.GetPos());
    out->lightingAdvancedDarkeningComp = SquaredValue(m_darkeningComp.GetPos());
    out->lightingAdvancedBrighteningAmp = BrighteningAmp(m_brighteningAmp.GetPos() / 100.0);
    out->lightingAdvancedDarkeningAmp = DarkeningAmp(m_darkeningAmp.GetPos() / 100.0);
    out->lightingAdvancedIsAutoBrightenCurve = m_autoBrighten;
    out->lightingAdvancedIsAutoDarkenCurve = m_autoDarken;
    // These curve fields are shared with the LightTune subgroup, which is why the mode is checked
    // when they are loaded.
    m_curve.GetBrighteningCurve(out->lightingBrighteningCurve);
    m_curve.GetDarkeningCurve(out->lightingDarkeningCurve);
    out->lightingCurvesValid = 1;
}

void CDevelopLightingSubgroupAdvanced::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->lighting)
        return;
    m_brighteningComp.SetPos(SquareRootPosition(p->lightingAdvancedBrighteningComp));
    m_darkeningComp.SetPos(SquareRootPosition(p->lightingAdvancedDarkeningComp));
    m_brighteningAmp.SetPos(BrighteningAmpPosition(p->lightingAdvancedBrighteningAmp));
    m_darkeningAmp.SetPos(DarkeningAmpPosition(p->lightingAdvancedDarkeningAmp));
    m_autoBrighten = p->lightingAdvancedIsAutoBrightenCurve;
    m_autoDarken = p->lightingAdvancedIsAutoDarkenCurve;
    // The stored curves are used only if they were written in this mode; LightTune writes its own
    // curves to the same fields.
    if (p->lightingCurvesValid && p->lightingMode == CDevelopLightingGroup::kModeAdvanced)
    {
        m_curve.SetBrighteningCurve(p->lightingBrighteningCurve);
        m_curve.SetDarkeningCurve(p->lightingDarkeningCurve);
    }
    else
    {
        m_curve.ResetBrighteningCurve();
        m_curve.ResetDarkeningCurve();
    }
    // Comes after the curves are loaded or reset, so an automatic side ends up with a curve
    // computed from its sliders and a manual side keeps the stored one.
    if (m_autoBrighten)
        AutoBrighten();
    if (m_autoDarken)
        AutoDarken();
    UpdateCaptions();
}

LRESULT CDevelopLightingSubgroupAdvanced::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        SetParentActive();
        const HWND slider = reinterpret_cast<HWND>(wParam);
        if (slider == m_brighteningComp.m_hWnd)
        {
            // Coming back from a manual curve, or with an amplification of zero, the amplification
            // returns to neutral before the curve is built from it.
            if (!m_autoBrighten || BrighteningAmp(m_brighteningAmp.GetPos() / 100.0) == 0.0)
                m_brighteningAmp.SetPos(100);
            AutoBrighten();
            m_autoBrighten = 1;
        }
        else if (slider == m_brighteningAmp.m_hWnd)
        {
            // In automatic mode the curve is rebuilt with the new amplification. A manual curve is
            // normalised to it instead and stays manual.
            if (m_autoBrighten)
                AutoBrighten();
            else
                m_curve.NormalizeBrightening(true, true, kBrighteningTolerance,
                                             BrighteningAmp(m_brighteningAmp.GetPos() / 100.0));
        }
        else if (slider == m_darkeningComp.m_hWnd)
        {
            if (!m_autoDarken || DarkeningAmp(m_darkeningAmp.GetPos() / 100.0) == 0.0)
                m_darkeningAmp.SetPos(100);
            AutoDarken();
            m_autoDarken = 1;
        }
        else if (slider == m_darkeningAmp.m_hWnd)
        {
            if (m_autoDarken)
                AutoDarken();
            else
                m_curve.NormalizeDarkening(true, true, kDarkeningTolerance,
                                           DarkeningAmp(m_darkeningAmp.GetPos() / 100.0));
        }
        if (m_parent && m_parent->IsInteractive())
            SetParentActive();
        Finish();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kBtnAutomatic && HIWORD(wParam) == BN_CLICKED)
    {
        Automatic();
        return 0;
    }
    if (message == WM_SHOWWINDOW && wParam)
    {
        // The perceptual setting is made before the histograms are handed over, each time the
        // subgroup is shown.
        m_curve.SetPerceptual(1);
        UpdateHistograms();
    }
    return CDevelopSubgroup::WindowProc(message, wParam, lParam);
}

// ---- the lighting group ----

int CDevelopLightingGroup::StoredMode()
{
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    const DWORD mode = key.GetDWORD(u"Lighting.Mode", 0);
    // The value is unsigned, so this one test covers everything outside 0..2; such a value falls
    // back to mode 0.
    return mode <= 2 ? int(mode) : 0;
}

// Null for a mode outside 0..2. The group's forwarding methods test for it.
CDevelopSubgroup* CDevelopLightingGroup::GetSubgroup(int mode)
{
    return mode >= 0 && mode <= 2 ? m_subgroups[mode] : nullptr;
}

BOOL CDevelopLightingGroup::Create(CWnd* parent)
{
    if (!CDevelopGroup::Create(IDD, parent))
        return FALSE;
    for (CDevelopSubgroup* s : m_subgroups)
    {
        // The parent is set before the window exists, so messages that arrive during creation can
        // already be passed up to the group.
        s->SetParentGroup(this);
        s->Create(this);
        if (s->m_hWnd)
            s->ShowWindow(SW_HIDE);
    }
    // The first selection is not the user's doing, so the group is not interactive while it runs.
    SetInteractive(FALSE);
    // -1 is outside the modes and therefore asks for the stored one. The list is set from the mode
    // that comes back.
    const int mode = SelectLightingMode(-1);
    m_list.SetCurSel(mode);
    SetInteractive(TRUE);
    return TRUE;
}

BOOL CDevelopLightingGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    m_list.SubclassDlgItem(kListMode, this);
    // A list position is used directly as the mode number, so the order of these entries has to
    // match the order of m_subgroups.
    if (m_list.GetCount() == 0)
        for (UINT text : {27452u, 27453u, 27454u})
            m_list.AddString(DevelopText(text));
    return FALSE;
}

// Shows one subgroup and fits the group around it. A mode outside 0..2 is replaced by the stored
// one, and the mode really used is returned so that callers can set the list to it.
int CDevelopLightingGroup::SelectLightingMode(int mode)
{
    if (mode < 0 || mode > 2)
        mode = StoredMode();
    // No layout, tool change or notice when the mode stays the same.
    if (mode == m_mode)
        return mode;
    m_mode = mode;
    RECT list{}, client{}, sub{};
    ::GetWindowRect(m_list.m_hWnd, &list);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&list), 2);
    ::GetClientRect(m_hWnd, &client);
    CDevelopSubgroup* shown = m_subgroups[mode];
    if (shown->m_hWnd)
        ::GetClientRect(shown->m_hWnd, &sub);
    // The group ends just below the subgroup. With the list's bottom at 30 and a subgroup 200
    // high, the subgroup starts at 32 and the group is 232 high.
    ResizeGroup(client.right, list.bottom + sub.bottom + 2);
    if (shown->m_hWnd)
        ::SetWindowPos(shown->m_hWnd, nullptr, 0, list.bottom + 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (CDevelopSubgroup* s : m_subgroups)
        if (s->m_hWnd)
            s->ShowWindow(s == shown ? SW_SHOW : SW_HIDE);
    // A drag tool in use is still attached to the subgroup that was just hidden, so it is made
    // anew for the shown one.
    if (m_pCallback && dynamic_cast<CDragTool*>(m_pCallback->GetCurrentTool()))
        ActivateTool(TRUE);
    NotifyChange(kChangeOrdinary);
    return mode;
}

// The path for a choice made by the user: unlike loading parameters, it also stores the mode as
// the new default.
void CDevelopLightingGroup::ChooseMode(int mode)
{
    m_list.SetCurSel(mode);
    SelectLightingMode(mode);
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    key.SetDWORD(u"Lighting.Mode", DWORD(mode));
    const DWORD *b = nullptr, *d = nullptr;
    // The curve modes work from lighting histograms. If none are available yet, a render is forced
    // even when the parameters compare as unchanged.
    if (mode != 0 && m_pCallback && !m_pCallback->GetLightingAnalysis(b, d))
        NotifyChange(kChangeForceRender);
}

void CDevelopLightingGroup::ControlsToParams(CDevelopParams* out)
{
    out->lightingActive = m_bActive ? 1 : 0;
    out->lightingMode = m_mode;
    out->deferRawConversion = 0; // the older documents' lighting flag
    // Only the shown subgroup writes, because the curves and their valid flag are shared fields
    // and a hidden one would overwrite them.
    if (CDevelopSubgroup* s = GetSubgroup(m_mode))
        s->ControlsToParams(out);
}

void CDevelopLightingGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->lighting)
        return;
    // Interactive mode is off until the end, so slider notices during the load do not switch the
    // group on.
    SetInteractive(FALSE);
    // Hidden subgroups load too, so switching the mode later shows the picture's own values.
    for (CDevelopSubgroup* s : m_subgroups)
        s->ParamsToControls(p, flags);
    const int mode = SelectLightingMode(p->lightingMode);
    m_list.SetCurSel(mode);
    // The base class version is called by name, which sets the stored state without going through
    // an override.
    CDevelopGroup::SetActive(p->lightingActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopLightingGroup::PrepareForImage()
{
    // All subgroups drop their curves, hidden ones included, so nothing of the previous picture is
    // left when the mode changes.
    for (CDevelopSubgroup* s : m_subgroups)
        s->ResetCurves();
}

CEditViewTool* CDevelopLightingGroup::ActivateTool(BOOL on)
{
    CDevelopSubgroup* s = GetSubgroup(m_mode);
    return s ? s->ActivateTool(on) : nullptr;
}

void CDevelopLightingGroup::OnToolChanged(CEditViewTool* tool)
{
    if (CDevelopSubgroup* s = GetSubgroup(m_mode))
        s->OnToolChanged(tool);
}

// Hands the new histograms to the shown subgroup only; LightTune and advanced fetch theirs when
// they become visible.
void CDevelopLightingGroup::AfterRender()
{
    if (CDevelopSubgroup* s = GetSubgroup(m_mode))
        s->UpdateHistograms();
}

void CDevelopLightingGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    // Everything is cleared first, so that only lighting is compared for this group's mark or
    // copied for it.
    out.SetAll(0);
    out.lighting = 1;
}

LRESULT CDevelopLightingGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kListMode && HIWORD(wParam) == CBN_SELCHANGE)
    {
        ChooseMode(m_list.GetCurSel());
        return 0;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}
