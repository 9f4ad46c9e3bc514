// The text overlay page's box and text effect tabs.
#include "Products/Lumio/batch/pages/TextOverlayPage.h"

#include "OverlayPageSupport.h"

#include "Common/ui/AngleControl.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Platform/mfc/WinApp.h"

#include <algorithm>


namespace
{
using E = CBatchOverlayEffects;
using namespace overlaypages;
// List position 0 is stored as 4 and position 14 as 18. LoadSettings subtracts this number and
// StoreSettings adds it, so both must use the same one.
constexpr int kBlendBase = 4; // stored codes are the list position plus this
// A minimum above the maximum marks an effect that has no second slider. Zero could not serve as
// the mark, because the first row's second slider really starts at 0.
constexpr int kNoSlider = 1, kNoSliderMax = 0;

} // namespace

// A row's position is also its index in kept, its item data in the effect list and the value of
// currentEffect. LoadSettings and StoreSettings reach the same entries through the kOverlay names,
// so the rows must stay in the order of those numbers. The second column is the option code
// written to the settings, which is looked up by comparison and not worked out from the position.
const CDialogBatchProcessTextOverlayEffectBase::EffectRow
    CDialogBatchProcessTextOverlayEffectBase::kEffects[kEffectCount] = {
        {26830, E::kDauber, 0, 1000, 26831, 0, 1000, 26832, false, 0, 300, 300, 0},
        {26959, E::kDauber + 1, 1, 1000, 26908, 1, 500, 26909, false, 0, 200, 200, 0},
        {26912, E::kDauber + 2, 1, 100, 26746, kNoSlider, kNoSliderMax, 0, false, 0, 20, 0, 0},
        {26645, E::kDauber + 3, 1, 1000, 26905, kNoSlider, kNoSliderMax, 0, false, 0, 400, 0, 0},
        {26766, E::kDauber + 4, 1, 1000, 26832, 1, 1000, 26907, true, 26880, 200, 200, 315},
        {26852, E::kDauber + 5, 1, 25, 26849, 20, 100, 26850, false, 0, 6, 20, 0},
        {26861, E::kDauber + 6, 1, 600, 26723, 1, 100, 26841, true, 0, 100, 40, 315},
        {26821, E::kDauber + 7, -150, 150, 26746, kNoSlider, kNoSliderMax, 0, false, 0, 40, 0, 0},
        {26961, E::kDauber + 8, 1, 100, 26841, 1, 99, 26906, true, 0, 40, 50, 315},
        {26840, E::kDauber + 9, 1, 30, 26841, 1, 30, 26842, false, 26656, 10, 10, 0},
        {26883, E::kWeave, 2, 50, 26970, 2, 1000, 26971, false, 0, 27, 99, 0},
};

CDialogBatchProcessTextOverlayEffectBase::CDialogBatchProcessTextOverlayEffectBase(UINT title)
    : CTabFilterPageEx(kTemplate, title)
{
    // Windows refuses to create a dialog whose template names an unregistered control class, so
    // the angle control's class is registered before the page can be created.
    RegisterAngleControlClass(AfxGetInstanceHandle());
    // Each effect starts with its own pair of slider values, so choosing one before any settings
    // are loaded shows sensible numbers: row 5 starts at 6 and 20.
    for (int i = 0; i < kEffectCount; ++i)
    {
        kept[static_cast<size_t>(i)].first = kEffects[i].firstDefault;
        kept[static_cast<size_t>(i)].second = kEffects[i].secondDefault;
    }
}

BOOL CDialogBatchProcessTextOverlayEffectBase::CreatePage(CWnd* parent)
{
    return Create(kTemplate, parent);
}

// An id without a case, kFirst among them, gives the first slider, so the caller gets a usable
// reference for whatever number it passes.
CFancySlider& CDialogBatchProcessTextOverlayEffectBase::GetSlider(UINT id)
{
    switch (id)
    {
    case kShadowDistance: return shadowDistance;
    case kShadowOpacity: return shadowOpacity;
    case kShadowBlur: return shadowBlur;
    case kBevelWidth: return bevelWidth;
    case kBevelElevation: return bevelElevation;
    case kBevelStrength: return bevelStrength;
    case kSecond: return second;
    default: return first;
    }
}

// Before the dialog exists, or where the control is absent, the angle is dropped without notice.
// This is why the shadow and bevel angles are also held in members.
void CDialogBatchProcessTextOverlayEffectBase::SetAngle(UINT control, int degrees)
{
    if (HWND w = ::GetDlgItem(GetSafeHwnd(), static_cast<int>(control)))
        ::SendMessageW(w, kAngleSetDegrees, 0, degrees);
}

// A missing control answers 0, which a caller cannot tell from a dial that stands at 0.
int CDialogBatchProcessTextOverlayEffectBase::GetAngle(UINT control) const
{
    HWND w = ::GetDlgItem(GetSafeHwnd(), static_cast<int>(control));
    return w ? static_cast<int>(::SendMessageW(w, kAngleGetDegrees, 0, 0)) : 0;
}

BOOL CDialogBatchProcessTextOverlayEffectBase::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    blend.SubclassDlgItem(kBlend, this);
    FillBlendModeList(blend);
    effectList.SubclassDlgItem(kEffectList, this);
    first.SubclassDlgItem(kFirst, this);
    second.SubclassDlgItem(kSecond, this);
    // These captions, ranges and values are those of row 0. ShowEffect replaces them as soon as an
    // effect is shown.
    first.SetWindowText(Text(26831).GetString());
    second.SetWindowText(Text(26832).GetString());
    InitFancySlider(first, 0, 1000, 300, kSliderStyle);
    InitFancySlider(second, 0, 1000, 300, kSliderStyle);
    // The row number travels as item data, so the chosen effect is found correctly even if the
    // list shows its entries in another order than the table.
    for (int i = 0; i < kEffectCount; ++i)
        effectList.SetItemData(effectList.AddString(Text(kEffects[i].caption).GetString()), static_cast<DWORD_PTR>(i));
    effectList.SetCurSel(0);
    currentEffect = 0;
    // ShowEffect writes to the first and second sliders, so both must be attached to their
    // controls by now.
    ShowEffect(0);
    CheckDlgButton(kEffect, BST_CHECKED);
    struct
    {
        CFancySlider& slider;
        UINT id;
        int minimum, maximum, value;
        UINT caption;
    } sliders[] = {{shadowDistance, kShadowDistance, 0, 50, 20, 26905}, {shadowOpacity, kShadowOpacity, 1, 100, 100, 26906},
                   {shadowBlur, kShadowBlur, 1, 100, 12, 26912},        {bevelWidth, kBevelWidth, 1, 50, 10, 26910},
                   {bevelElevation, kBevelElevation, 1, 50, 40, 26740}, {bevelStrength, kBevelStrength, 1, 20, 15, 26746}};
    // A slider must be attached to its control before its caption and range are set, because both
    // go to the window.
    for (auto& s : sliders)
    {
        s.slider.SubclassDlgItem(static_cast<int>(s.id), this);
        s.slider.SetWindowText(Text(s.caption).GetString());
        InitFancySlider(s.slider, s.minimum, s.maximum, s.value, kSliderStyle);
    }
    ready = 1;
    return TRUE;
}

int CDialogBatchProcessTextOverlayEffectBase::GetBlendPosition() const
{
    // A list with no selection reports -1, which is taken as position 0, the normal mode.
    return std::max(0, blend.GetCurSel());
}

// Moves the values of one effect from kept into the controls, the opposite way to
// ReadEffectParams. It leaves currentEffect alone, so the caller must set that to the same index,
// or the next change would be saved under another effect.
void CDialogBatchProcessTextOverlayEffectBase::ShowEffect(int index)
{
    auto show = [this](UINT id, bool on) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id)))
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    // With no valid effect every parameter control is hidden and kept is not touched.
    if (index < 0 || index >= kEffectCount)
    {
        for (UINT id : {kFirst, kSecond, kEffectAngle, kEffectAngleLabel, kEffectOption})
            show(id, false);
        return;
    }
    const EffectRow& row = kEffects[index];
    const Kept& k = kept[static_cast<size_t>(index)];
    const bool two = row.secondMin <= row.secondMax;
    // The range goes in before the position because the control still has the previous effect's
    // limits: the 300 that row 0 starts with lies far outside the 1 to 100 of row 2.
    first.SetRange(static_cast<float>(row.firstMin), static_cast<float>(row.firstMax), static_cast<float>(k.first),
                   Text(row.firstCaption).GetString());
    first.SetPos(k.first);
    show(kFirst, true);
    if (two)
    {
        second.SetRange(static_cast<float>(row.secondMin), static_cast<float>(row.secondMax), static_cast<float>(k.second),
                        Text(row.secondCaption).GetString());
        second.SetPos(k.second);
    }
    show(kSecond, two);
    show(kEffectAngle, row.angle);
    show(kEffectAngleLabel, row.angle);
    // A hidden dial keeps the angle of the effect shown before. ReadEffectParams makes the same
    // test, so that old angle is not saved for an effect without one.
    if (row.angle)
        SetAngle(kEffectAngle, k.angle);
    show(kEffectOption, row.checkCaption != 0);
    if (row.checkCaption)
    {
        SetDlgItemText(static_cast<int>(kEffectOption), Text(row.checkCaption).GetString());
        CheckDlgButton(kEffectOption, k.option ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Saves the visible controls under currentEffect. It must run while they still show that effect,
// never between a change of currentEffect and the call of ShowEffect.
void CDialogBatchProcessTextOverlayEffectBase::ReadEffectParams()
{
    if (currentEffect < 0 || currentEffect >= kEffectCount)
        return;
    const EffectRow& row = kEffects[currentEffect];
    Kept& k = kept[static_cast<size_t>(currentEffect)];
    k.first = first.GetPos();
    // An effect with one slider leaves the second one hidden with another effect's number in it,
    // so that number must not be read.
    if (row.secondMin <= row.secondMax)
        k.second = second.GetPos();
    if (row.angle)
        k.angle = GetAngle(kEffectAngle);
    if (row.checkCaption)
        k.option = IsDlgButtonChecked(kEffectOption) == BST_CHECKED ? 1 : 0;
}

void CDialogBatchProcessTextOverlayEffectBase::ScheduleToolUpdate()
{
    // Without an owning page there is nothing to redraw, and the tab's controls go on working.
    if (owner)
        owner->ScheduleToolUpdate();
}

BOOL CDialogBatchProcessTextOverlayEffectBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case kEffectList:
        if (code == CBN_SELCHANGE)
        {
            // Choosing an effect also switches effects on. Setting the check by code sends no
            // BN_CLICKED, so this does not come back through OnCommand.
            CheckDlgButton(kEffect, BST_CHECKED);
            const int index = GetSelectedComboItemData(effectList);
            if (index != currentEffect && index >= 0)
            {
                // The old effect needs no saving here, because its slider, angle and option
                // changes went into kept as they were reported. Choosing the same effect again
                // skips the refill and only asks for a redraw.
                currentEffect = index;
                ShowEffect(index);
            }
            ScheduleToolUpdate();
        }
        return TRUE;
    case kEffectOption:
        if (code == BN_CLICKED)
        {
            CheckDlgButton(kEffect, BST_CHECKED);
            ReadEffectParams();
            ScheduleToolUpdate();
        }
        return TRUE;
    case kShadow:
    case kBevel:
    case kEffect:
        if (code == BN_CLICKED)
            ScheduleToolUpdate();
        return TRUE;
    case kBlend:
        if (code == CBN_SELCHANGE)
            ScheduleToolUpdate();
        return TRUE;
    case kReset:
        if (code == BN_CLICKED)
        {
            CBatchTextOverlay fresh; // a new box or text effect record, by the tab's kind
            // Reset is a load of a newly made operation, so it follows the same path as stored
            // settings. LoadSettings copies the values and asks for the redraw itself, so the
            // local object may end with this block.
            LoadSettings(&fresh, FALSE);
        }
        return TRUE;
    default: break;
    }
    return CTabFilterPageEx::OnCommand(wParam, lParam);
}

// Handles the reports of the sliders and dials. Touching a control ticks the box of its group, so
// a user who moves a shadow slider sees the shadow at once.
LRESULT CDialogBatchProcessTextOverlayEffectBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        const HWND slider = reinterpret_cast<HWND>(wParam);
        // The report carries the slider's window, so its group is found by control id. Shadow and
        // bevel sliders are recognised by ranges of ids, and renumbering the controls can
        // therefore change which box is ticked.
        const int id = slider ? ::GetDlgCtrlID(slider) : 0;
        if (id == static_cast<int>(kFirst) || id == static_cast<int>(kSecond))
        {
            CheckDlgButton(kEffect, BST_CHECKED);
            ReadEffectParams();
        }
        else if (id >= static_cast<int>(kShadowOpacity) && id <= static_cast<int>(kShadowBlur))
            CheckDlgButton(kShadow, BST_CHECKED);
        else if (id >= static_cast<int>(kBevelWidth) && id <= static_cast<int>(kBevelStrength))
            CheckDlgButton(kBevel, BST_CHECKED);
        ScheduleToolUpdate();
        return 0;
    }
    if (message == kAngleChanged)
    {
        const HWND control = reinterpret_cast<HWND>(wParam);
        const int id = control ? ::GetDlgCtrlID(control) : 0;
        // Whole degrees as reported (east comes as 360); a report as a double reads the dial.
        const int reported = lParam >= 0 && lParam <= 360 ? static_cast<int>(lParam) : GetAngle(static_cast<UINT>(id));
        if (id == static_cast<int>(kShadowAngle))
        {
            CheckDlgButton(kShadow, BST_CHECKED);
            // The shadow angle is kept as reported, so east may stand here as 360.
            shadowAngle = reported;
        }
        else if (id == static_cast<int>(kBevelAngle))
        {
            // East, reported as 360, becomes 0 here, and 45 stays 45. LoadSettings reduces the
            // bevel angle in the same way.
            bevelAngle = reported % 360;
            CheckDlgButton(kBevel, BST_CHECKED);
        }
        else if (id == static_cast<int>(kEffectAngle))
        {
            // The effect's angle is not taken from the report: ReadEffectParams reads the dial
            // again together with the sliders, so kept gets one consistent set.
            ReadEffectParams();
            CheckDlgButton(kEffect, BST_CHECKED);
        }
        ScheduleToolUpdate();
        return 0;
    }
    return CTabFilterPageEx::WindowProc(message, wParam, lParam);
}

// Fills the tab from the box or text record, whichever RecordOf picks. An operation of another
// kind, or a tab without a window, changes nothing.
void CDialogBatchProcessTextOverlayEffectBase::LoadSettings(CBatchPlusOperation* settings, BOOL)
{
    auto* overlay = dynamic_cast<CBatchTextOverlay*>(settings);
    CBatchTextOverlayEffect* record = overlay ? RecordOf(*overlay) : nullptr;
    if (!record || !GetSafeHwnd())
        return;
    const int wasReady = ready;
    ready = 0;
    const CBatchOverlayEffects& e = record->m_effects;
    // All effects are loaded, not just the chosen one, so that switching the list later shows each
    // effect's stored numbers. Fields that an effect lacks are set to 0.
    auto set = [this](int index, int a, int b, int angle, int option) {
        Kept& k = kept[static_cast<size_t>(index)];
        k.first = a, k.second = b, k.angle = angle, k.option = option;
    };
    set(kOverlayDauber, e.m_dauber.GetIntensity(), e.m_dauber.GetFrequency(), 0, 0);
    set(kOverlayTiles, e.m_tiles.GetSize(), e.m_tiles.GetScatter(), 0, 0);
    set(kOverlayBlur, e.m_blur.GetStrength(), 0, 0, 0);
    set(kOverlaySpread, e.m_spread.GetDistance(), 0, 0, 0);
    set(kOverlayFurryEdges, e.m_furryEdges.GetFrequency(), e.m_furryEdges.GetLength(), e.m_furryEdges.GetAngle(),
        e.m_furryEdges.GetOutline());
    set(kOverlayRipple, e.m_ripple.GetAmplitude(), e.m_ripple.GetWavelength(), 0, 0);
    set(kOverlayShift, e.m_shift.GetAmount(), e.m_shift.GetWidth(), e.m_shift.GetAngle(), 0);
    set(kOverlaySwirl, e.m_swirl.GetStrength(), 0, 0, 0);
    set(kOverlayStripes, e.m_stripes.GetWidth(), e.m_stripes.GetOpacity(), e.m_stripes.GetAngle(), 0);
    set(kOverlayPixelate, e.m_pixelate.GetWidth(), e.m_pixelate.GetHeight(), 0, e.m_pixelate.GetSquare());
    set(kOverlayWeave, e.m_weave.GetStrip(), e.m_weave.GetGap(), 0, 0);
    const CBatchOverlayShadow& shadow = record->m_shadow;
    shadowDistance.SetPos(shadow.GetDistance());
    shadowOpacity.SetPos(shadow.GetOpacity());
    shadowBlur.SetPos(shadow.GetBlur());
    shadowAngle = shadow.GetAngle();
    // The member and the dial must be set together: StoreSettings writes the member, while the
    // user sees the dial.
    SetAngle(kShadowAngle, shadowAngle);
    const CBatchOverlayBevel& bevel = record->m_bevel;
    bevelWidth.SetPos(bevel.GetBevel());
    bevelElevation.SetPos(bevel.GetElevation());
    bevelStrength.SetPos(bevel.GetStrength());
    bevelAngle = bevel.GetAngle() % 360;
    SetAngle(kBevelAngle, bevelAngle);
    // The stored option is matched against the table to find the row and its list entry.
    // ShowEffect reads kept, so this has to follow the loading of the values above. An option that
    // matches no row leaves the choice as it was.
    for (int i = 0; i < effectList.GetCount(); ++i)
    {
        const int index = static_cast<int>(effectList.GetItemData(i));
        if (index >= 0 && index < kEffectCount && kEffects[index].option == e.GetOption())
        {
            effectList.SetCurSel(i);
            currentEffect = index;
            ShowEffect(index);
            break;
        }
    }
    // Stored codes outside the list are moved to its nearest end: 4 gives position 0, 18 gives 14,
    // and both 2 and 0 end at 0.
    blend.SetCurSel(std::clamp(record->GetBlendMode() - kBlendBase, 0, 14));
    // The boxes are set after the sliders and dials. Should setting one of those report a change,
    // WindowProc would tick its group's box, and the stored state has to win.
    CheckDlgButton(kEffect, e.GetEnabled() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kBevel, bevel.GetEnabled() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kShadow, shadow.GetEnabled() ? BST_CHECKED : BST_UNCHECKED);
    ready = wasReady ? wasReady : 1;
    ScheduleToolUpdate();
}

// Writes the shared parts and the parameters of the current effect only. The other effects in the
// record keep the numbers they already had.
void CDialogBatchProcessTextOverlayEffectBase::StoreSettings(CBatchPlusOperation* settings)
{
    auto* overlay = dynamic_cast<CBatchTextOverlay*>(settings);
    CBatchTextOverlayEffect* record = overlay ? RecordOf(*overlay) : nullptr;
    if (!record || !GetSafeHwnd())
        return;
    record->SetBlendMode(GetBlendPosition() + kBlendBase);
    CBatchOverlayShadow& shadow = record->m_shadow;
    shadow.SetEnabled(IsDlgButtonChecked(kShadow) == BST_CHECKED ? 1 : 0);
    shadow.SetDistance(shadowDistance.GetPos());
    shadow.SetOpacity(shadowOpacity.GetPos());
    shadow.SetBlur(shadowBlur.GetPos());
    // The angle comes from the member that WindowProc and LoadSettings maintain, not from the
    // dial.
    shadow.SetAngle(shadowAngle);
    CBatchOverlayBevel& bevel = record->m_bevel;
    bevel.SetEnabled(IsDlgButtonChecked(kBevel) == BST_CHECKED ? 1 : 0);
    bevel.SetBevel(bevelWidth.GetPos());
    bevel.SetElevation(bevelElevation.GetPos());
    bevel.SetStrength(bevelStrength.GetPos());
    bevel.SetAngle(bevelAngle);
    CBatchOverlayEffects& e = record->m_effects;
    e.SetEnabled(IsDlgButtonChecked(kEffect) == BST_CHECKED ? 1 : 0);
    const int selected = GetSelectedComboItemData(effectList);
    if (selected >= 0 && selected < kEffectCount)
        e.SetOption(kEffects[selected].option);
    if (currentEffect < 0 || currentEffect >= kEffectCount)
        return;
    // The numbers come from kept and not from the sliders, so a new parameter control must call
    // ReadEffectParams when it changes, or its value will not reach the settings.
    const Kept& k = kept[static_cast<size_t>(currentEffect)];
    switch (currentEffect)
    {
    case kOverlayDauber: e.m_dauber.SetIntensity(k.first), e.m_dauber.SetFrequency(k.second); break;
    case kOverlayTiles: e.m_tiles.SetSize(k.first), e.m_tiles.SetScatter(k.second); break;
    case kOverlayBlur: e.m_blur.SetStrength(k.first); break;
    case kOverlaySpread: e.m_spread.SetDistance(k.first); break;
    case kOverlayFurryEdges:
        e.m_furryEdges.SetFrequency(k.first), e.m_furryEdges.SetLength(k.second);
        e.m_furryEdges.SetAngle(k.angle), e.m_furryEdges.SetOutline(k.option);
        break;
    case kOverlayRipple: e.m_ripple.SetAmplitude(k.first), e.m_ripple.SetWavelength(k.second); break;
    case kOverlayShift: e.m_shift.SetAmount(k.first), e.m_shift.SetWidth(k.second), e.m_shift.SetAngle(k.angle); break;
    case kOverlaySwirl: e.m_swirl.SetStrength(k.first); break;
    case kOverlayStripes:
        e.m_stripes.SetWidth(k.first), e.m_stripes.SetOpacity(k.second), e.m_stripes.SetAngle(k.angle);
        break;
    case kOverlayPixelate:
        e.m_pixelate.SetWidth(k.first), e.m_pixelate.SetHeight(k.second), e.m_pixelate.SetSquare(k.option);
        break;
    case kOverlayWeave: e.m_weave.SetStrip(k.first), e.m_weave.SetGap(k.second); break;
    default: break;
    }
}

// The pointer leads into the caller's own settings: what StoreSettings writes through it lands
// there directly, and it is valid only as long as they are.
CBatchTextOverlayEffect* CDialogBatchProcessTextOverlayEffectBox::RecordOf(CBatchTextOverlay& settings)
{
    return &settings.m_boxEffects;
}

CBatchTextOverlayEffect* CDialogBatchProcessTextOverlayEffectText::RecordOf(CBatchTextOverlay& settings)
{
    return &settings.m_textEffects;
}
