// The Geometry tab's groups.
#include "Products/Lumio/edit/developmode/DevelopGeometryGroups.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/CropRegion.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/tools/GeometryCropTool.h"
#include "Products/Lumio/edit/tools/RotateAngleTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Platform/win32/Guid.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Runs the lens distortion, perspective, rotation and crop controls and moves their values to and
// from CDevelopParams. The first three change which part of the picture is covered, and the crop
// has to follow. So the crop group's ControlsToParams compares their fields with m_last and must
// be called with them already filled in. A difference sets m_outlineStale, and the crop tool then
// gets a new outline there or in UpdateCrop. The crop rectangle is held in fractions of the
// picture, in m_rect while the crop is active and in m_stored while it is off.
constexpr GUID kCropToolKind{0x93380FC4, 0x0E51, 0x49DB, {0x9D, 0x5B, 0xBE, 0x6C, 0xE1, 0x81, 0x11, 0x18}};
constexpr GUID kStraightenToolKind{0x42FAE5C0, 0xEED8, 0x46D7, {0xBB, 0xE7, 0x69, 0x27, 0x87, 0xBC, 0x2F, 0xB1}};
constexpr ToolInfoRecord kCropToolHint{26115, 27399, 26125};
constexpr ToolInfoRecord kStraightenToolHint{26137, 0, 26110};
// Each ratio is a subkey here: its name is the text in the list, and its Width and Height values
// are the numbers.
constexpr const WCHAR* kCropKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Crop\\Crop Ratios";

int GeoRoundHalfAway(double x) { return int(x < 0 ? x - 0.5 : x + 0.5); }

// A slider-only group's sliders set up from the template's windows.
void InitSliders(CWnd* group, std::initializer_list<std::pair<CFancySlider*, UINT>> sliders, int minimum, int maximum,
                 int look)
{
    for (const auto& [slider, id] : sliders)
    {
        slider->SubclassDlgItem(id, group);
        InitFancySlider(*slider, minimum, maximum, /*value=*/0, look);
    }
}

// The text serves as list entry and as subkey name, so its form must stay the same for FindText to
// recognise a ratio.
CString FormatRatio(int a, int b)
{
    CString text;
    text.Format(u"%d x %d", a, b);
    return text;
}
} // namespace

// Tells whether the corrections call for a crop. Straightening counts only with an angle other
// than 0, perspective as soon as it is active, and quarter turns not at all. An active lens
// correction of 0 counts only if withLensAmount is false.
bool DevelopGeometryNeedsCrop(const CDevelopParams& p, bool withLensAmount)
{
    const bool lens = p.lensDistortionActive && (!withLensAmount || p.lensDistortionCorrection != 0);
    const bool straighten = p.rotationActive && p.rotationStraightenAngle != 0.0;
    return lens || straighten || p.perspectiveActive;
}

// ---- lens distortion ----

BOOL CDevelopLensDistortionGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    auto defaults = std::make_unique<CDevelopParams>();
    m_correction.SubclassDlgItem(kSliderCorrection, this);
    InitFancySlider(m_correction, -100, 100, defaults->lensDistortionCorrection, kSliderLook);
    return FALSE;
}

void CDevelopLensDistortionGroup::ControlsToParams(CDevelopParams* out)
{
    out->lensDistortionActive = m_bActive ? 1 : 0;
    out->lensDistortionCorrection = m_correction.GetPos();
}

void CDevelopLensDistortionGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->lensDistortion)
        return;
    SetInteractive(FALSE);
    m_correction.SetPos(p->lensDistortionCorrection);
    CDevelopGroup::SetActive(p->lensDistortionActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopLensDistortionGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.lensDistortion = 1;
}

LRESULT CDevelopLensDistortionGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        // On in any case, as the correction is what the group is for.
        CDevelopGroup::SetActive(TRUE);
        NotifyChange(kChangeOrdinary);
        return 0;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}

// ---- perspective ----

CFancySlider& CDevelopPerspectiveGroup::GetSlider(UINT id)
{
    switch (id)
    {
    case kSliderHorizontal: return m_horizontal;
    case kSliderTrapezoidH: return m_trapezoidH;
    case kSliderTrapezoidV: return m_trapezoidV;
    default: return m_vertical;
    }
}

BOOL CDevelopPerspectiveGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    InitSliders(this,
                {{&m_vertical, kSliderVertical},
                 {&m_horizontal, kSliderHorizontal},
                 {&m_trapezoidH, kSliderTrapezoidH},
                 {&m_trapezoidV, kSliderTrapezoidV}},
                -100, 100, kSliderLook);
    return FALSE;
}

void CDevelopPerspectiveGroup::ControlsToParams(CDevelopParams* out)
{
    out->perspectiveActive = m_bActive ? 1 : 0;
    out->perspectiveVertical = m_vertical.GetPos();
    out->perspectiveHorizontal = m_horizontal.GetPos();
    out->perspectiveTrapezoidH = m_trapezoidH.GetPos();
    out->perspectiveTrapezoidV = m_trapezoidV.GetPos();
}

void CDevelopPerspectiveGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->perspective)
        return;
    SetInteractive(FALSE);
    m_vertical.SetPos(p->perspectiveVertical);
    m_horizontal.SetPos(p->perspectiveHorizontal);
    m_trapezoidH.SetPos(p->perspectiveTrapezoidH);
    m_trapezoidV.SetPos(p->perspectiveTrapezoidV);
    CDevelopGroup::SetActive(p->perspectiveActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopPerspectiveGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.perspective = 1;
}

LRESULT CDevelopPerspectiveGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        // Only a move made in interactive mode switches the group on; positions set by
        // ParamsToControls leave the active state to that method. The change is announced either
        // way.
        if (m_bInteractive)
            CDevelopGroup::SetActive(TRUE);
        NotifyChange(kChangeOrdinary);
        return 0;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}

// ---- rotate ----

BOOL CDevelopRotateGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    m_btnLeft.SubclassDlgItem(kBtnRotateLeft, this);
    m_btnRight.SubclassDlgItem(kBtnRotateRight, this);
    m_btnResetTurns.SubclassDlgItem(kBtnResetTurns, this);
    m_btnResetAngle.SubclassDlgItem(kBtnResetAngle, this);
    m_btnStraighten.SubclassDlgItem(kBtnStraighten, this);
    m_btnMinus.SubclassDlgItem(kBtnMinusFive, this);
    m_btnPlus.SubclassDlgItem(kBtnPlusFive, this);
    m_turnsLabel.SubclassDlgItem(kLabelTurns, this);
    m_fine.SubclassDlgItem(kSliderFine, this);
    // The fine slider counts tenths of a degree to both sides of 0; the coarse steps are kept in
    // m_coarse.
    InitFancySlider(m_fine, -kFineRange, kFineRange, 0, kSliderLook);
    m_fine.GetSlider().SetShowValue(FALSE); // the caption is the angle text
    m_btnResetTurns.ShowWindow(SW_HIDE);
    m_btnResetAngle.ShowWindow(SW_HIDE);
    // Straightening needs a rendered picture, so the button waits for AfterRender.
    m_btnStraighten.EnableWindow(FALSE);
    RefreshTexts();
    return FALSE;
}

CString CDevelopRotateGroup::GetAngleText() const
{
    // Fine and coarse part add up: with steps of 5 degrees, m_fineValue 12 and m_coarse 2 make
    // 11.2. The text shows the amount without its sign and a word for the side.
    const double a = m_fineValue / 10.0 + kStepDegrees * m_coarse;
    CString text;
    if (a < 0)
        text.Format(u"%3.1f %s", -a, DevelopText(kTextLeft).GetString());
    else if (a > 0)
        text.Format(u"%3.1f %s", a, DevelopText(kTextRight).GetString());
    else
        text = DevelopText(kTextLevel);
    return text;
}

CString CDevelopRotateGroup::GetTurnsText() const
{
    // m_turns counts quarter turns as 0, 1, 2 or -1. Other values read as no turn.
    switch (m_turns)
    {
    case 1: return DevelopText(kTextTurns1);
    case 2: return DevelopText(kTextTurns2);
    case -1: return DevelopText(kTextTurnsMinus1);
    default: return DevelopText(kTextTurns0);
    }
}

void CDevelopRotateGroup::RefreshTexts()
{
    if (m_turnsLabel.m_hWnd)
        m_turnsLabel.SetWindowText(GetTurnsText());
    if (m_fine.m_hWnd)
    {
        m_fine.SetLabel(GetAngleText().GetString());
        m_fine.Invalidate(FALSE);
    }
}

void CDevelopRotateGroup::SetFine(int value)
{
    m_fineValue = std::clamp(value, -kFineRange, kFineRange);
    if (m_fine.m_hWnd)
        m_fine.SetPos(m_fineValue);
}

// The group is made active before the change is announced, so that whoever collects the parameters
// then finds the rotation switched on.
void CDevelopRotateGroup::Changed()
{
    RefreshTexts();
    CDevelopGroup::SetActive(TRUE);
    NotifyChange(kChangeOrdinary);
}

void CDevelopRotateGroup::TurnLeft()
{
    // Runs through 0, -1, 2, 1 and back to 0, so four turns to the left end where they began; a
    // half turn is 2, not -2.
    m_turns = m_turns == 0 ? -1 : m_turns == -1 ? 2 : m_turns == 2 ? 1 : 0;
    Changed();
}

void CDevelopRotateGroup::TurnRight()
{
    m_turns = m_turns == 0 ? 1 : m_turns == 1 ? 2 : m_turns == 2 ? -1 : 0;
    Changed();
}

void CDevelopRotateGroup::StepDown()
{
    // The fine part is dropped: with 5-degree steps 11.3 becomes 5, as m_coarse goes from 2 to 1.
    // A thumb at the upper end already stands for the next step, so dropping it is the step down
    // and m_coarse stays.
    if (m_fineValue != kFineRange)
        --m_coarse;
    m_coarse = std::max(m_coarse, -kMaxSteps);
    SetFine(0);
    Changed();
}

void CDevelopRotateGroup::StepUp()
{
    // Mirror of StepDown: a thumb at the lower end stands for the step below, so m_coarse stays
    // and only the fine part goes.
    if (m_fineValue != -kFineRange)
        ++m_coarse;
    m_coarse = std::min(m_coarse, kMaxSteps);
    SetFine(0);
    Changed();
}

void CDevelopRotateGroup::ResetAngle()
{
    m_coarse = 0;
    SetFine(0);
    Changed();
}

void CDevelopRotateGroup::OnFineSliderMoved()
{
    m_fineValue = m_fine.GetPos();
    // A thumb at either end carries into the 5-degree steps.
    if (m_fineValue == kFineRange && m_coarse < kMaxSteps)
    {
        // The carry keeps the angle only as long as kFineRange tenths of a degree make one
        // kStepDegrees step, so the two constants belong together. At the last step the thumb
        // stays at its end.
        ++m_coarse;
        SetFine(0);
    }
    else if (m_fineValue == -kFineRange && m_coarse > -kMaxSteps)
    {
        --m_coarse;
        SetFine(0);
    }
    // After a carry the value is 0 while the button may still be down. The pointer is put in the
    // middle of the slider, where 0 is; left at the end, it would pull the thumb back there and
    // add step after step.
    if (m_fineValue == 0 && (GetAsyncKeyState(VK_LBUTTON) & 0x8000) && m_fine.m_hWnd)
    {
        RECT r{};
        ::GetWindowRect(m_fine.m_hWnd, &r);
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    RefreshTexts();
    CDevelopGroup::SetActive(TRUE);
    NotifyChange(kChangeOrdinary);
}

void CDevelopRotateGroup::Nudge(int steps)
{
    // Steps are tenths of a degree. Past an end the surplus is carried: kFineRange + 3 gives the
    // next coarse step with a fine value of 3. At the last step the call returns with nothing
    // changed or announced.
    const int a = m_fineValue + steps;
    if (a >= kFineRange)
    {
        if (m_coarse >= kMaxSteps)
            return;
        ++m_coarse;
        SetFine(a - kFineRange);
    }
    else if (a <= -kFineRange)
    {
        if (m_coarse <= -kMaxSteps)
            return;
        --m_coarse;
        SetFine(a + kFineRange);
    }
    else
        SetFine(a);
    Changed();
}

void CDevelopRotateGroup::SetAngle(double degrees)
{
    // The degrees are cut towards zero, so both parts have the same sign. With 5-degree steps
    // -12.3 gives m_coarse -2 and a rest of -2.3, which becomes the fine value -23. The rest is
    // not exact in binary, hence the rounding.
    m_coarse = int(degrees) / kStepDegrees;
    SetFine(GeoRoundHalfAway((degrees - kStepDegrees * m_coarse) * 10.0));
    RefreshTexts();
}

void CDevelopRotateGroup::OnLineDrawn(double degrees)
{
    if (m_btnStraighten.m_hWnd)
        m_btnStraighten.SetCheck(BST_UNCHECKED);
    // The line's angle is taken off the current one and the result brought into -45 to 45, so that
    // a line near the vertical is made upright. At an angle of 2 a line of 80 gives -78 and then
    // 12.
    double angle = GetAngle() - degrees;
    if (angle > 45.0)
        angle -= 90.0;
    else if (angle < -45.0)
        angle += 90.0;
    SetAngle(angle);
    CDevelopGroup::SetActive(TRUE);
    // Posted, not sent, because the tool is still inside its own notification here and
    // kMsgDropTool refreshes the tool.
    if (m_hWnd)
        PostMessageW(m_hWnd, kMsgDropTool, 0, 0);
}

void CDevelopRotateGroup::OnNotify(int code, void* data)
{
    // The code decides how data is read: a double for the drawn line, an int for the wheel over
    // the crop, which turns the picture by tenths of a degree.
    if (code == kNotifyLineAngle && data)
        OnLineDrawn(*static_cast<const double*>(data));
    else if (code == kGeometryCropWheel && data)
        Nudge(*static_cast<const int*>(data));
}

void CDevelopRotateGroup::ControlsToParams(CDevelopParams* out)
{
    out->rotationActive = m_bActive ? 1 : 0;
    out->rotationRotate90 = m_turns;
    out->rotationStraightenAngle = m_fineValue / 10.0 + kStepDegrees * m_coarse;
}

void CDevelopRotateGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->rotation)
        return;
    SetInteractive(FALSE);
    m_turns = p->rotationRotate90;
    SetAngle(p->rotationStraightenAngle);
    NotifyChange(kChangeOrdinary);
    CDevelopGroup::SetActive(p->rotationActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopRotateGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.rotation = 1;
}

void CDevelopRotateGroup::PrepareForImage()
{
    if (m_btnStraighten.m_hWnd)
        m_btnStraighten.EnableWindow(FALSE);
}

void CDevelopRotateGroup::AfterRender()
{
    if (m_btnStraighten.m_hWnd)
        m_btnStraighten.EnableWindow(TRUE);
}

void CDevelopRotateGroup::OnToolChanged(CEditViewTool* tool)
{
    if (m_btnStraighten.m_hWnd)
        m_btnStraighten.SetCheck(dynamic_cast<CRotateAngleTool*>(tool) ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT CDevelopRotateGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kFancySliderChanged:
        if (reinterpret_cast<HWND>(wParam) == m_fine.m_hWnd)
            OnFineSliderMoved();
        return 0;
    case kMsgSelectTool:
        if (m_pCallback)
            if (auto* tool = dynamic_cast<CRotateAngleTool*>(m_pCallback->CreateTool(kStraightenToolKind,
                                                                                     kStraightenToolHint)))
            {
                tool->Attach(this);
                tool->SetImage(TRUE);
            }
        return 0;
    case kMsgDropTool:
        if (m_pCallback)
        {
            m_pCallback->RefreshTool();
            NotifyChange(kChangeOrdinary);
            m_pCallback->OnParamsChanged(kChangeForceRender);
        }
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            switch (LOWORD(wParam))
            {
            case kBtnRotateLeft: TurnLeft(); return 0;
            case kBtnRotateRight: TurnRight(); return 0;
            case kBtnResetTurns:
                m_turns = 0;
                Changed();
                return 0;
            case kBtnResetAngle: ResetAngle(); return 0;
            case kBtnMinusFive: StepDown(); return 0;
            case kBtnPlusFive: StepUp(); return 0;
            case kBtnStraighten:
                // This relies on the button having changed its own state before the click arrives,
                // so checked means switch on. Posting lets the click finish before the tool
                // changes.
                PostMessageW(m_hWnd, m_btnStraighten.GetCheck() == BST_CHECKED ? kMsgSelectTool : kMsgDropTool, 0, 0);
                return 0;
            default: break;
            }
        break;
    default: break;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}

// ---- crop ----

CDevelopCropGroup::CDevelopCropGroup()
{
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    // 0 for both numbers stands for the picture's own ratio; SetDefaultRatio writes it and
    // ParamsToControls reads it that way.
    m_defaultNum = int(key.GetDWORD(u"Crop.Default.Proportion.Num", 0));
    m_defaultDen = int(key.GetDWORD(u"Crop.Default.Proportion.Den", 0));
    m_defaultConstrained = key.GetDWORD(u"Crop.Default.ProportionConstrained", 1) ? TRUE : FALSE;
}

const WCHAR* CDevelopCropGroup::RatioKey() { return kCropKey; }

void CDevelopCropGroup::SeedRatios()
{
    CSettingsKey key(HKEY_CURRENT_USER, kCropKey);
    StringTable names;
    key.EnumSubKeys(names);
    // The presets are written only while the key has no subkeys, so an existing list is left
    // alone; if the last ratio is deleted, the next fill brings the presets back.
    if (names.GetCount() > 0)
        return;
    struct Row
    {
        CString text;
        DWORD width, height;
    };
    const Row rows[] = {{DevelopText(kTextSquare), 1, 1}, {u"2 x 3", 2, 3},  {u"3 x 4", 3, 4},  {u"3 x 5", 3, 5},
                        {u"4 x 5", 4, 5},                 {u"4 x 6", 4, 6},  {u"5 x 7", 5, 7},  {u"5 x 8", 5, 8},
                        {u"8 x 10", 8, 10},               {u"16 x 9", 9, 16}, {DevelopText(kTextSeeded5x7), 5, 7}};
    for (const Row& r : rows)
    {
        if (r.text.IsEmpty())
            continue;
        CSettingsKey sub(key, r.text.GetString());
        sub.SetDWORD(u"Width", r.width);
        sub.SetDWORD(u"Height", r.height);
    }
}

void CDevelopCropGroup::FillList()
{
    m_list.ResetContent();
    // The picture's own ratio is the first entry and the custom one the last. Other methods rely
    // on these places, so the list must not be sorted.
    m_list.AddString(DevelopText(kTextOriginal));
    SeedRatios();
    CSettingsKey key(HKEY_CURRENT_USER, kCropKey);
    StringTable names;
    key.EnumSubKeys(names);
    for (int i = 0; i < names.GetCount(); ++i)
    {
        CSettingsKey sub(key, names.GetAt(i));
        const DWORD w = sub.GetDWORD(u"Width", 0), h = sub.GetDWORD(u"Height", 0);
        if (w == 0 || h == 0)
            continue;
        const int item = m_list.AddString(names.GetAt(i));
        // The height goes into the low word and the width into the high one: 4 x 5 is stored as
        // 0x00040005. Readers take m_num from the low word, and each side is cut to 16 bits.
        m_list.SetItemData(item, DWORD_PTR((h & 0xFFFF) | ((w & 0xFFFF) << 16)));
    }
    m_list.AddString(DevelopText(kTextCustom));
}

std::vector<CString> CDevelopCropGroup::GetListTexts()
{
    std::vector<CString> out;
    for (int i = 0; i < m_list.GetCount(); ++i)
    {
        CString t;
        m_list.GetLBText(i, t);
        out.push_back(t);
    }
    return out;
}

int CDevelopCropGroup::FindText(const CString& text)
{
    // The first and last entries are not named ratios, so the search leaves them out.
    for (int i = 1; i + 1 < m_list.GetCount(); ++i)
    {
        CString t;
        m_list.GetLBText(i, t);
        if (t == text)
            return i;
    }
    return CB_ERR;
}

BOOL CDevelopCropGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    m_list.SubclassDlgItem(kListRatios, this);
    m_btnMenu.SubclassDlgItem(kBtnMenu, this);
    m_btnSwap.SubclassDlgItem(kBtnSwap, this);
    m_constrain.SubclassDlgItem(kCheckConstrain, this);
    m_btnAutomatic.SubclassDlgItem(kBtnAutomatic, this);
    FillList();
    m_list.SetCurSel(0);
    UpdateSwapVisibility();
    return FALSE;
}

CGeometryCropTool* CDevelopCropGroup::Tool()
{
    return m_pCallback ? dynamic_cast<CGeometryCropTool*>(m_pCallback->GetCurrentTool()) : nullptr;
}

// Turns the ratio to the wanted side. m_orientation is 0 for wide, 1 for tall, 2 for the same as
// the picture, and -1 for whatever the present crop is. With 2 and a picture of 4000 x 3000 a
// ratio of 2 to 3 becomes 3 to 2.
void CDevelopCropGroup::UpdateOrientation()
{
    SIZE size{};
    if (m_pCallback)
        m_pCallback->GetOrientedSourceSize(size);
    const int w = int(size.cx), h = int(size.cy);
    if (w == 0 || h == 0)
        return;
    if (m_useImageRatio)
        m_num = w, m_den = h;
    if (m_orientation == 0 && m_num < m_den)
        std::swap(m_num, m_den);
    else if (m_orientation == 1 && m_num > m_den)
        std::swap(m_num, m_den);
    else if (m_orientation == 2 && (m_num < m_den) != (w < h))
        std::swap(m_num, m_den);
    else if (m_orientation == -1)
    {
        // The rectangle holds fractions, so it is compared in pixels. Half the width and the full
        // height of 4000 x 3000 is 2000 x 3000 and thus tall; as the picture is wide,
        // m_orientation becomes 1.
        const int pw = int((m_rect[2] - m_rect[0]) * w), ph = int((m_rect[3] - m_rect[1]) * h);
        if ((m_num < m_den) != (pw < ph))
            std::swap(m_num, m_den);
        m_orientation = (m_num < m_den) == (w < h) ? 2 : (m_num < m_den ? 1 : 0);
    }
}

BOOL CDevelopCropGroup::ApplyRatio(BOOL repaint)
{
    CGeometryCropTool* tool = Tool();
    if (!tool)
        return FALSE;
    // A ratio of 0.0 stands for no fixed ratio. It is used when the box is not checked, and also
    // when a side is 0, which avoids a division by 0.
    const double ratio =
        m_constrain.GetCheck() == BST_CHECKED && m_num != 0 && m_den != 0 ? double(m_num) / m_den : 0.0;
    tool->SetAspectRatio(ratio, m_automatic && m_bActive, repaint);
    return TRUE;
}

void CDevelopCropGroup::UpdateSwapVisibility()
{
    if (m_btnSwap.m_hWnd)
        m_btnSwap.ShowWindow(m_num != 0 && m_num == m_den ? SW_HIDE : SW_SHOW);
}

void CDevelopCropGroup::EnableByConstrain()
{
    const BOOL on = m_constrain.GetCheck() == BST_CHECKED;
    m_list.EnableWindow(on);
    m_btnSwap.EnableWindow(on);
    m_btnMenu.EnableWindow(on);
}

void CDevelopCropGroup::SetConstrained(BOOL on)
{
    // The box is set first, because ApplySelectedRatio reads it when it hands the ratio to the
    // tool.
    m_constrain.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    ApplySelectedRatio();
    EnableByConstrain();
}

// Selects the entry for a ratio in either order of its sides. If there is none, store writes it to
// the registry and add puts it in the list. FALSE comes back only when the user cancels the
// question about a ratio that exists already.
BOOL CDevelopCropGroup::SelectRatio(int a, int b, BOOL add, BOOL store)
{
    if (m_useImageRatio)
    {
        m_list.SetCurSel(0);
        return TRUE;
    }
    const CString t1 = FormatRatio(a, b), t2 = FormatRatio(b, a);
    int found = FindText(t1);
    if (found == CB_ERR)
        found = FindText(t2);
    if (found != CB_ERR)
    {
        if (add && store &&
            ::MessageBoxW(m_hWnd, DevelopText(kTextRatioExists).GetString(), nullptr, MB_OKCANCEL) == IDCANCEL)
            return FALSE;
        if (add && store)
        {
            m_list.SetCurSel(found);
            if (ApplySelectedRatio())
                m_constrain.SetCheck(BST_CHECKED);
            // ApplySelectedRatio took the sides from the entry and may have turned them, so they
            // are swapped if the first one is not the one asked for.
            if (a != m_num)
                Swap();
        }
        else
            m_list.SetCurSel(found);
        return TRUE;
    }
    if (store)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kCropKey);
        CSettingsKey sub(key, t1.GetString());
        sub.SetDWORD(u"Width", DWORD(a));
        sub.SetDWORD(u"Height", DWORD(b));
    }
    if (add)
    {
        // New ratios go last among the named ones, before the custom entry.
        const int item = m_list.InsertString(m_list.GetCount() - 1, t1);
        m_list.SetItemData(item, DWORD_PTR((b & 0xFFFF) | ((a & 0xFFFF) << 16)));
        m_list.SetCurSel(item);
    }
    return TRUE;
}

BOOL CDevelopCropGroup::ApplyCustomRatio(int a, int b)
{
    if (a <= 0 || b <= 0)
        return FALSE;
    // Must come before SelectRatio, which otherwise goes to the first entry and ignores the
    // numbers.
    m_useImageRatio = FALSE;
    if (!SelectRatio(a, b, /*add=*/TRUE, /*store=*/TRUE))
        return FALSE;
    m_list.SetFocus();
    const int item = m_list.GetCurSel();
    const DWORD_PTR data = item > 0 ? m_list.GetItemData(item) : 0;
    m_num = int(data & 0xFFFF), m_den = int((data >> 16) & 0xFFFF);
    UpdateSwapVisibility();
    UpdateOrientation();
    CDevelopGroup::SetActive(TRUE);
    ApplyRatio(TRUE);
    NotifyChange(kChangeNoRender);
    return TRUE;
}

BOOL CDevelopCropGroup::ApplySelectedRatio()
{
    const int item = m_list.GetCurSel();
    const int last = m_list.GetCount() - 1;
    // This also takes in CB_ERR, which is -1: with nothing selected the picture's own ratio
    // applies. Without a known picture size the old numbers stay.
    if (item <= 0)
    {
        SIZE size{};
        if (m_pCallback)
            m_pCallback->GetOrientedSourceSize(size);
        if (size.cx && size.cy)
            m_num = int(size.cx), m_den = int(size.cy);
        m_useImageRatio = TRUE;
    }
    else if (item == last)
    {
        // The custom ratio comes from the resize panel's ratio dialog, which
        // this library does not link; the previous ratio stays selected.
        const BOOL useImage = m_useImageRatio;
        m_useImageRatio = useImage;
        // Goes back to the entry of the ratio in use. The FALSE below tells WindowProc that no new
        // ratio was applied, so it does not check the box.
        if (m_useImageRatio || !SelectRatio(m_num, m_den, FALSE, FALSE))
            m_list.SetCurSel(0);
        m_list.SetFocus();
        return FALSE;
    }
    else
    {
        const DWORD_PTR data = m_list.GetItemData(item);
        m_num = int(data & 0xFFFF), m_den = int((data >> 16) & 0xFFFF);
        m_useImageRatio = FALSE;
    }
    UpdateSwapVisibility();
    UpdateOrientation();
    // Calls the base method directly: this class's own SetActive would put the m_stored rectangle
    // back into the tool.
    CDevelopGroup::SetActive(TRUE);
    ApplyRatio(TRUE);
    NotifyChange(kChangeNoRender);
    return TRUE;
}

void CDevelopCropGroup::Swap()
{
    CDevelopGroup::SetActive(TRUE);
    m_constrain.SetCheck(BST_CHECKED);
    std::swap(m_num, m_den);
    ApplyRatio(TRUE);
    if (CGeometryCropTool* tool = Tool())
    {
        // A new ratio can change the tool's rectangle, so it is read back before the orientation
        // is worked out from it.
        const NormalizedRect r = tool->GetCropRect();
        m_rect[0] = r.left, m_rect[1] = r.top, m_rect[2] = r.right, m_rect[3] = r.bottom;
    }
    SIZE size{};
    if (m_pCallback)
        m_pCallback->GetOrientedSourceSize(size);
    const double pw = (m_rect[2] - m_rect[0]) * size.cx, ph = (m_rect[3] - m_rect[1]) * size.cy;
    // Set to 0 or 1 and not to 2, so that UpdateOrientation keeps the swapped form instead of
    // turning it back to that of the picture.
    m_orientation = size.cx && size.cy ? (pw < ph ? 1 : 0) : (m_num < m_den ? 1 : 0);
    NotifyChange(kChangeNoRender);
}

void CDevelopCropGroup::Automatic()
{
    m_automatic = TRUE;
    if (CGeometryCropTool* tool = Tool())
        tool->FitCrop(TRUE);
    CDevelopGroup::SetActive(TRUE);
    // Moves the focus on before the button is disabled; a disabled window that has the focus would
    // leave the keyboard without effect.
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
    m_btnAutomatic.EnableWindow(FALSE);
    NotifyChange(kChangeNoRender);
}

void CDevelopCropGroup::SetDefaultRatio()
{
    // The picture's own ratio is saved as 0, 0, so the default follows later pictures and not the
    // size of this one.
    if (m_useImageRatio)
        m_defaultNum = m_defaultDen = 0;
    else
        m_defaultNum = m_num, m_defaultDen = m_den;
    m_defaultConstrained = m_constrain.GetCheck() == BST_CHECKED;
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    key.SetDWORD(u"Crop.Default.Proportion.Num", DWORD(m_defaultNum));
    key.SetDWORD(u"Crop.Default.Proportion.Den", DWORD(m_defaultDen));
    key.SetDWORD(u"Crop.Default.ProportionConstrained", m_defaultConstrained ? 1 : 0);
}

void CDevelopCropGroup::DeleteSelectedRatio()
{
    const int item = m_list.GetCurSel();
    if (item <= 0 || item >= m_list.GetCount() - 1)
        return;
    CString text;
    m_list.GetLBText(item, text);
    if (::MessageBoxW(m_hWnd, FormatDevelopText(kTextDeleteRatio, text).GetString(),
                         DevelopText(kTextDeleteCaption).GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CSettingsKey key(HKEY_CURRENT_USER, kCropKey);
    key.DeleteSubKey(text.GetString());
    m_list.DeleteString(item);
    m_list.SetCurSel(0);
    UpdateSwapVisibility();
}

void CDevelopCropGroup::SetActive(BOOL active)
{
    active = active ? TRUE : FALSE;
    if (active == m_bActive)
        return;
    if (!active && m_pCallback)
    {
        auto p = std::make_unique<CDevelopParams>();
        m_pCallback->GetParams(p.get());
        // Switching off is refused while a correction needs the crop. An active lens correction of
        // 0 does not hold it, as withLensAmount is true.
        if (DevelopGeometryNeedsCrop(*p, /*withLensAmount=*/true))
            return;
    }
    if (CGeometryCropTool* tool = Tool())
    {
        if (active)
        {
            // Switching on gives the tool the rectangle kept in m_stored; switching off saves the
            // present one there before the tool is reset.
            const NormalizedRect r{m_stored[0], m_stored[1], m_stored[2], m_stored[3]};
            tool->SetCropRect(&r, TRUE);
            if (m_automatic)
                tool->FitCrop(TRUE);
        }
        else
        {
            std::copy(m_rect, m_rect + 4, m_stored);
            tool->ResetCrop();
        }
    }
    CDevelopGroup::SetActive(active);
}

void CDevelopCropGroup::Reset()
{
    CDevelopGroup::Reset();
    if (m_pCallback)
    {
        auto p = std::make_unique<CDevelopParams>();
        m_pCallback->GetParams(p.get());
        // After a reset the corrections may still need a crop, and then the automatic one takes
        // over.
        if (DevelopGeometryNeedsCrop(*p, /*withLensAmount=*/true))
            Automatic();
    }
}

// Finds the largest rectangle inside the corrected picture without a crop tool. If no usable size
// or area is found, m_rect keeps its values.
void CDevelopCropGroup::ComputeAutomaticRect(const CDevelopParams& p)
{
    if (!m_pCallback)
        return;
    std::vector<POINT> outline;
    SIZE size{};
    double ratio = 0.0;
    if (m_constrain.GetCheck() == BST_CHECKED && m_num != 0 && m_den != 0)
        ratio = double(m_num) / m_den;
    if (m_pCallback->GetTransformedOutline(&p, outline, size) < 3 || size.cx < 2 || size.cy < 2)
    {
        SIZE oriented{};
        m_pCallback->GetOrientedSourceSize(oriented);
        if (oriented.cx < 2 || oriented.cy < 2)
            return;
        size = oriented;
        // Fewer than three points make no area, so the whole picture is used as a closed outline,
        // its first point given again at the end.
        outline = {POINT{0, 0}, POINT{size.cx - 1, 0}, POINT{size.cx - 1, size.cy - 1}, POINT{0, size.cy - 1},
                   POINT{0, 0}};
    }
    const POINT centre{size.cx / 2, size.cy / 2};
    RECT largest{};
    if (!IP_LargestRectInRegion(outline.data(), int(outline.size()), &centre, ratio != 0.0, ratio, &largest))
        return;
    // Pixel positions run up to size - 1, so that is the divisor: in a width of 101 a right edge
    // of 100 gives 1.0. The earlier test for sizes below 2 keeps it from being 0.
    const double w1 = double(size.cx - 1), h1 = double(size.cy - 1);
    m_rect[0] = largest.left / w1, m_rect[1] = largest.top / h1;
    m_rect[2] = largest.right / w1, m_rect[3] = largest.bottom / h1;
}

void CDevelopCropGroup::ControlsToParams(CDevelopParams* p)
{
    // An inactive crop has its ratio turned the way the picture lies: 2 to 3 becomes 3 to 2 on a
    // wide picture.
    if (!m_bActive)
    {
        SIZE size{};
        if (m_pCallback)
            m_pCallback->GetOrientedSourceSize(size);
        if (size.cx && size.cy && (m_num < m_den) != (size.cx < size.cy))
            std::swap(m_num, m_den);
        ApplyRatio(FALSE);
    }
    // withLensAmount is false here, so an active lens correction switches the crop on even when
    // its amount is 0.
    if (DevelopGeometryNeedsCrop(*p, /*withLensAmount=*/false) && !m_bActive)
    {
        SetInteractive(FALSE);
        CDevelopGroup::SetActive(TRUE);
        SetInteractive(TRUE);
        m_btnAutomatic.EnableWindow(m_automatic ? FALSE : TRUE);
    }
    // A changed correction changes what is covered: the tool takes the new
    // outline now, so that this collection already holds the crop inside it.
    if (!p->IsSameLensDistortion(m_last) || !p->IsSameRotation(m_last) || !p->IsSamePerspective(m_last))
        m_outlineStale = TRUE;
    if (CGeometryCropTool* tool = Tool())
    {
        // The outline is made from p, not from m_last, which still holds the old corrections at
        // this point. Clearing m_outlineStale spares UpdateCrop the same work.
        if (m_outlineStale && m_bActive && m_pCallback)
        {
            std::vector<POINT> outline;
            SIZE size{};
            if (m_pCallback->GetTransformedOutline(p, outline, size) > 0)
                GiveValidArea(tool, std::move(outline), size);
            if (m_automatic)
                tool->FitCrop(FALSE);
            m_outlineStale = FALSE;
        }
        // While there is a crop tool its rectangle is the one that counts, and m_rect takes it
        // over.
        const NormalizedRect r = tool->GetCropRect();
        m_rect[0] = r.left, m_rect[1] = r.top, m_rect[2] = r.right, m_rect[3] = r.bottom;
    }
    else if (m_bActive && m_automatic)
        ComputeAutomaticRect(*p); // no crop tool: the automatic rectangle itself
    // An inactive crop writes m_stored, so the rectangle returns when the crop is switched on
    // again.
    const double* r = m_bActive ? m_rect : m_stored;
    p->cropActive = m_bActive ? 1 : 0;
    p->cropAutomatic = m_automatic ? 1 : 0;
    p->cropLeft = r[0], p->cropTop = r[1], p->cropRight = r[2], p->cropBottom = r[3];
    p->cropProportionConstrained = m_constrain.GetCheck() == BST_CHECKED ? 1 : 0;
    p->cropProportionConstrainedOriginal = m_list.GetCurSel() <= 0 ? 1 : 0;
    p->cropProportionNum = m_num;
    p->cropProportionDen = m_den;
    p->cropProportionOrientation = m_orientation;
    if (m_pCallback && m_pCallback->RotateCropForQuarterTurn(&m_last, p))
    {
        // m_last has to hold the turned values before UpdateCrop, which takes the outline from it.
        // ParamsToControls then brings the controls in line with them.
        m_last = *p;
        m_outlineStale = TRUE;
        ApplyRatio(FALSE);
        UpdateCrop();
        ParamsToControls(p, nullptr);
    }
    m_last = *p;
}

void CDevelopCropGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->crop)
        return;
    SetInteractive(FALSE);
    m_automatic = p->cropAutomatic ? TRUE : FALSE;
    m_btnAutomatic.EnableWindow(m_automatic && p->cropActive ? FALSE : TRUE);
    m_rect[0] = m_stored[0] = p->cropLeft;
    m_rect[1] = m_stored[1] = p->cropTop;
    m_rect[2] = m_stored[2] = p->cropRight;
    m_rect[3] = m_stored[3] = p->cropBottom;
    BOOL constrained = FALSE;
    if (p->cropActive)
    {
        constrained = p->cropProportionConstrained ? TRUE : FALSE;
        m_num = p->cropProportionNum, m_den = p->cropProportionDen;
        m_useImageRatio = p->cropProportionConstrainedOriginal ? TRUE : FALSE;
        m_orientation = p->cropProportionOrientation;
    }
    else
    {
        // The ratio in the parameters is not used for an inactive crop; the saved default applies,
        // turned like the picture by orientation 2. A default with a 0 in it means the picture's
        // own ratio.
        constrained = m_defaultConstrained;
        m_num = m_defaultNum, m_den = m_defaultDen;
        m_useImageRatio = m_defaultNum == 0 || m_defaultDen == 0;
        m_orientation = 2;
    }
    m_constrain.SetCheck(constrained ? BST_CHECKED : BST_UNCHECKED);
    EnableByConstrain();
    // The picture's own ratio is the first entry. Another one is added to the list if need be, but
    // not to the registry, as store is FALSE.
    if (m_useImageRatio)
    {
        m_list.SetCurSel(0);
        SIZE size{};
        if (m_pCallback)
            m_pCallback->GetOrientedSourceSize(size);
        if (size.cx && size.cy)
            m_num = int(size.cx), m_den = int(size.cy);
    }
    else
        SelectRatio(m_num, m_den, /*add=*/TRUE, /*store=*/FALSE);
    if (CGeometryCropTool* tool = Tool())
    {
        UpdateOrientation();
        if (p->cropActive)
        {
            // The ratio goes in before the rectangle, so that the saved rectangle has the last
            // word unless the crop is automatic.
            ApplyRatio(FALSE);
            const NormalizedRect r{m_rect[0], m_rect[1], m_rect[2], m_rect[3]};
            tool->SetCropRect(&r, FALSE);
            if (m_automatic)
                tool->FitCrop(FALSE);
        }
        else
            tool->ResetCrop();
    }
    UpdateSwapVisibility();
    CDevelopGroup::SetActive(p->cropActive ? TRUE : FALSE);
    // Compared before m_last is overwritten; afterwards the difference would be lost.
    if (!p->IsSameLensDistortion(m_last) || !p->IsSameRotation(m_last) || !p->IsSamePerspective(m_last))
        m_outlineStale = TRUE;
    m_last = *p;
    SetInteractive(TRUE);
}

void CDevelopCropGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.crop = 1;
}

void CDevelopCropGroup::UpdateCrop()
{
    CGeometryCropTool* tool = Tool();
    if (m_outlineStale && tool && m_pCallback)
    {
        std::vector<POINT> outline;
        SIZE size{};
        if (m_pCallback->GetTransformedOutline(&m_last, outline, size) > 0)
            GiveValidArea(tool, std::move(outline), size);
        // An automatic crop is fitted to the new outline, while for one set by hand the tool is
        // asked to restore its last crop.
        if (m_bActive)
        {
            if (m_automatic)
                tool->FitCrop(FALSE);
            else
                tool->RestoreLastCrop();
        }
    }
    // Cleared even when there is no tool; ActivateTool sets it again for the tool it creates.
    m_outlineStale = FALSE;
}

void CDevelopCropGroup::GiveValidArea(CGeometryCropTool* tool, std::vector<POINT> outline, SIZE size)
{
    // The tool's rectangle is a fraction of the picture it shows (the
    // preview, smaller than the full picture): the outline goes in its pixels.
    if (m_cropImageSize.cx > 0 && m_cropImageSize.cy > 0 && size.cx > 0 && size.cy > 0 &&
        (m_cropImageSize.cx != size.cx || m_cropImageSize.cy != size.cy))
    {
        // With a full picture of 4000 x 3000 shown at 800 x 600 both factors are 0.2, and the
        // corner 3999, 2999 goes to 800, 600.
        const double sx = double(m_cropImageSize.cx) / size.cx, sy = double(m_cropImageSize.cy) / size.cy;
        for (POINT& point : outline)
            point = POINT{LONG(std::lround(point.x * sx)), LONG(std::lround(point.y * sy))};
        size = m_cropImageSize;
    }
    const POINT centre{size.cx / 2, size.cy / 2}; // the automatic crop sits in the middle
    tool->SetValidArea(outline.data(), int(outline.size()), &centre, int(size.cx), int(size.cy));
}

void CDevelopCropGroup::SetCropImage(const CDIBPtr& image)
{
    CGeometryCropTool* tool = Tool();
    if (!tool)
        return;
    const SIZE size = image.IsNull() ? SIZE{0, 0} : SIZE{image->GetWidth(), image->GetHeight()};
    // The valid area goes in the new picture's pixels (the first one's too).
    if (size.cx && (m_cropImageSize.cx != size.cx || m_cropImageSize.cy != size.cy))
        m_outlineStale = TRUE;
    m_cropImageSize = size;
    tool->SetImage(image);
}

void CDevelopCropGroup::PrepareForImage()
{
    // From here on corrections are compared with the default parameters, and both rectangles go
    // back to the whole picture, 0, 0 to 1, 1.
    m_last = CDevelopParams();
    m_outlineStale = TRUE;
    std::fill(m_rect, m_rect + 4, 0.0);
    std::fill(m_stored, m_stored + 4, 0.0);
    m_rect[2] = m_rect[3] = m_stored[2] = m_stored[3] = 1.0;
    if (CGeometryCropTool* tool = Tool())
    {
        tool->SetCropRect(&kIdentityCrop, TRUE);
        tool->SetValidArea(nullptr, 0, nullptr, 0, 0);
    }
}

void CDevelopCropGroup::OnSettingsLoaded()
{
    UpdateOrientation();
    ApplyRatio(TRUE);
}

CEditViewTool* CDevelopCropGroup::ActivateTool(BOOL on)
{
    if (!m_pCallback)
        return nullptr;
    if ((Tool() != nullptr) == (on != FALSE))
        return m_pCallback->GetCurrentTool();
    if (!on)
    {
        m_pCallback->DestroyTool();
        return nullptr;
    }
    // A new tool has no valid area yet; this makes the next ControlsToParams or UpdateCrop supply
    // one.
    m_outlineStale = TRUE;
    CGeometryCropTool* tool = dynamic_cast<CGeometryCropTool*>(m_pCallback->CreateTool(kCropToolKind, kCropToolHint));
    if (!tool)
        return nullptr;
    tool->Attach(this);
    UpdateOrientation();
    if (m_bActive)
    {
        const NormalizedRect r{m_rect[0], m_rect[1], m_rect[2], m_rect[3]};
        tool->SetCropRect(&r, TRUE);
    }
    else
        tool->ResetCrop();
    ApplyRatio(TRUE);
    return tool;
}

void CDevelopCropGroup::OnNotify(int code, void* data)
{
    if (code == kNotifyCropEnded && data)
    {
        const auto* r = static_cast<const NormalizedRect*>(data);
        m_rect[0] = r->left, m_rect[1] = r->top, m_rect[2] = r->right, m_rect[3] = r->bottom;
        // A crop changed by hand is no longer automatic, and the button can bring the automatic
        // one back.
        m_automatic = FALSE;
        m_btnAutomatic.EnableWindow(TRUE);
        CDevelopGroup::SetActive(TRUE);
        NotifyChange(kChangeNoRender);
    }
    else if (code == kNotifyCropDoubleClick && m_pCallback)
        m_pCallback->SelectTab(0, /*now=*/FALSE);
}

void CDevelopCropGroup::ShowMenu()
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuCrop));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup)
    {
        if (menu)
            DestroyMenu(menu);
        return;
    }
    if (m_list.GetCurSel() <= 0)
        DeleteMenu(popup, kCmdDeleteRatio, MF_BYCOMMAND);
    const BOOL constrained = m_constrain.GetCheck() == BST_CHECKED;
    // The sides are compared in both orders, since UpdateOrientation may have turned the ratio
    // after the default was saved.
    const BOOL isDefault =
        constrained == m_defaultConstrained &&
        ((m_useImageRatio && m_defaultNum == 0 && m_defaultDen == 0) ||
         (!m_useImageRatio && ((m_num == m_defaultNum && m_den == m_defaultDen) ||
                               (m_num == m_defaultDen && m_den == m_defaultNum))));
    if (isDefault)
    {
        CheckMenuItem(popup, kCmdSetDefault, MF_BYCOMMAND | MF_CHECKED);
        EnableMenuItem(popup, kCmdSetDefault, MF_BYCOMMAND | MF_GRAYED);
    }
    RECT r{};
    ::GetWindowRect(m_btnMenu.m_hWnd, &r);
    // TPM_RETURNCMD gives the chosen id back, 0 if none, instead of sending WM_COMMAND. The menu
    // can therefore be destroyed before the command runs, and that takes the popup with it.
    const UINT command = UINT(TrackPopupMenu(popup, TPM_RETURNCMD, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0,
                                             m_hWnd, nullptr));
    DestroyMenu(menu);
    if (command == kCmdSetDefault)
        SetDefaultRatio();
    else if (command == kCmdDeleteRatio)
        DeleteSelectedRatio();
}

LRESULT CDevelopCropGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kListRatios && code == CBN_SELCHANGE)
        {
            // Choosing a ratio also checks the box, except for the custom entry, where
            // ApplySelectedRatio returns FALSE.
            if (ApplySelectedRatio())
                m_constrain.SetCheck(BST_CHECKED);
            return 0;
        }
        if (code == BN_CLICKED)
            switch (id)
            {
            case kCheckConstrain:
                ApplySelectedRatio();
                EnableByConstrain();
                return 0;
            case kBtnSwap: Swap(); return 0;
            case kBtnAutomatic: Automatic(); return 0;
            case kBtnMenu: ShowMenu(); return 0;
            default: break;
            }
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}
