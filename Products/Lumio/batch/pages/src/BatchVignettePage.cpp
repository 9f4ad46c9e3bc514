// The vignette page.
#include "Products/Lumio/batch/pages/BatchVignettePage.h"

#include "PageSupport.h"

#include "Common/ui/ColorPicker.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/batch/settings/BatchVignette.h"
#include "Products/Lumio/edit/engine/FilterBase.h"

using batchpages::SetUpSlider;

namespace
{
// The operations' effect controls, by number (caption 0: none; the colour
// has the picker).
constexpr CDialogBatchProcessVignette::Effect kEffects[CDialogBatchProcessVignette::kOperationCount] = {
    {0, 0, 0},          // 0 colour: the picker
    {0, 0, 0},          // 1 saturation
    {26912, 50, 10},    // 2 blur
    {26936, 150, 50},   // 3 clouds, stored inverted
    {0, 0, 0},          // 4 edges
    {26849, 1000, 300}, // 5 radial waves
    {26746, 75, 9},     // 6 radial blur
    {26746, 100, 40},   // 7 zoom blur
    {0, 0, 0},          // 8 crayon
    {26746, 100, 40},   // 9 dauber
    {26908, 100, 10},   // 10 pixelate
    {26941, 200, 180},  // 11 old
    {26831, 200, 180},  // 12 glowing edges
    {26850, 200, 21},   // 13 ripple
};
// The combo box's texts, in operation order.
constexpr UINT kOperationNames[CDialogBatchProcessVignette::kOperationCount] = {
    27150, 27151, 27152, 27153, 27154, 27155, 27156, 27157, 27158, 27159, 27160, 27161, 27162, 27163};
// The lower end for every operation's effect slider; the table holds only the upper end and the
// start.
constexpr int kEffectMin = 1;
} // namespace

// A number outside the table, such as the -1 a combo box returns without a selection, gives an
// empty effect. Its caption of 0 makes LayOutEffect hide the slider.
CDialogBatchProcessVignette::Effect CDialogBatchProcessVignette::EffectOf(int op)
{
    return op >= 0 && op < kOperationCount ? kEffects[op] : Effect{0, 0, 0};
}

// For clouds the slider runs against the stored value. SettingOfSlider does the same subtraction,
// so the two undo each other, and a setting that is loaded and stored again comes back unchanged.
// Change both together.
int CDialogBatchProcessVignette::SliderOfSetting(int op, int setting)
{
    return op == kCloudsOperation ? kCloudsInverse - setting : setting;
}

int CDialogBatchProcessVignette::SettingOfSlider(int op, int position)
{
    return op == kCloudsOperation ? kCloudsInverse - position : position;
}

// The sliders share one handler, and so do the two shape buttons and the outline box. None of
// these handlers takes a value from its message; StoreSettings reads the controls.
BEGIN_MESSAGE_MAP(CDialogBatchProcessVignette, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kColorPickerChanged, OnColourPicked)
ON_BN_CLICKED(CDialogBatchProcessVignette::kRound, OnShapeOrOutline)
ON_BN_CLICKED(CDialogBatchProcessVignette::kNotRound, OnShapeOrOutline)
ON_BN_CLICKED(CDialogBatchProcessVignette::kShowOutline, OnShapeOrOutline)
ON_CONTROL(CBN_SELCHANGE, CDialogBatchProcessVignette::kOperation, OnOperationChanged)
ON_BN_CLICKED(CDialogBatchProcessVignette::kReset, OnReset)
END_MESSAGE_MAP()

CDialogBatchProcessVignette::CDialogBatchProcessVignette() : CTabFilterPageEx(kTemplate, kTitle)
{
    // The picker's window class has to exist before the dialog creates its controls.
    RegisterColorPickerClasses(AfxGetInstanceHandle());
}

// An id that is none of the four area sliders yields the effect slider, so a wrong id raises no
// error.
CFancySlider& CDialogBatchProcessVignette::Slider(int control)
{
    switch (control)
    {
    case kHorizontalSlider: return horizontal;
    case kVerticalSlider: return vertical;
    case kClearSlider: return clear;
    case kTransitionSlider: return transition;
    default: return effect;
    }
}

void CDialogBatchProcessVignette::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPageEx::DoDataExchange(pDX);
    // Only the combo box is bound here; the sliders are set up by SetUpSlider in OnInitDialog.
    DDX_Control(pDX, kOperation, operation);
}

void CDialogBatchProcessVignette::SetPickerColour(COLORREF colour)
{
    if (HWND picker = ::GetDlgItem(m_hWnd, kColorPicker))
        ::SendMessageW(picker, kColorPickerSetColor, 0, static_cast<LPARAM>(colour));
}

// Without a picker the answer is black, the same colour the page starts with and resets to.
COLORREF CDialogBatchProcessVignette::GetPickerColour() const
{
    HWND picker = ::GetDlgItem(m_hWnd, kColorPicker);
    return picker ? static_cast<COLORREF>(::SendMessageW(picker, kColorPickerGetColor, 0, 0)) : RGB(0, 0, 0);
}

BOOL CDialogBatchProcessVignette::OnInitDialog()
{
    // Goes first, since the MFC base call runs DoDataExchange and so binds the combo box filled
    // below.
    CTabFilterPageEx::OnInitDialog();
    // Holds back AskPreview until the controls have their first values.
    ready = 0;
    SetUpSlider(horizontal, this, kHorizontalSlider, kTextHorizontal, 0, kAreaMax, CBatchVignette::kDefaultHorizontal,
                kSliderStyle);
    SetUpSlider(vertical, this, kVerticalSlider, kTextVertical, 0, kAreaMax, CBatchVignette::kDefaultVertical,
                kSliderStyle);
    SetUpSlider(clear, this, kClearSlider, kTextClear, 0, kAreaMax, CBatchVignette::kDefaultClear, kSliderStyle);
    SetUpSlider(transition, this, kTransitionSlider, kTextTransition, 0, kAreaMax, CBatchVignette::kDefaultTransition,
                kSliderStyle);
    // This range and empty caption are provisional: LayOutEffect replaces them once an operation
    // with an effect slider is chosen.
    SetUpSlider(effect, this, kEffectSlider, 0, 0, kEffectStartMax, kEffectStart, kSliderStyle);
    // The combo box index is used directly as the operation number, so the texts have to be added
    // in this order and must not be sorted.
    for (UINT name : kOperationNames)
        operation.AddString(batchwizard::WizardText(name));
    CheckDlgButton(kRound, BST_CHECKED);
    CheckDlgButton(kNotRound, BST_UNCHECKED);
    CheckDlgButton(kShowOutline, BST_UNCHECKED);
    operation.SetCurSel(CBatchVignette::kOperationColor);
    // SetCurSel sends no CBN_SELCHANGE, so the layout for the selected operation has to be asked
    // for here.
    LayOutEffect(CBatchVignette::kOperationColor, nullptr);
    SetPickerColour(RGB(0, 0, 0));
    ready = 1;
    return TRUE;
}

// Fits the effect area to an operation. The picker and the effect slider share one place beside
// the label, and at most one of them is visible: the picker for colour, the slider for operations
// with a caption. With settings given the slider takes their value, otherwise the start from the
// table.
void CDialogBatchProcessVignette::LayOutEffect(int op, const CBatchVignette* settings)
{
    const Effect e = EffectOf(op);
    // Blur, for example, gets a range of 1 to 50 and starts at 10. Without a caption the range and
    // position stay as they were.
    if (e.caption)
        effect.SetRange(static_cast<float>(kEffectMin), static_cast<float>(e.maximum), static_cast<float>(e.start),
                        batchwizard::WizardText(e.caption).GetString());
    CRect label;
    if (CWnd* labelWindow = GetDlgItem(kEffectLabel))
    {
        labelWindow->GetWindowRect(&label);
        ScreenToClient(&label);
    }
    // Measured from the label in client coordinates, so both controls follow wherever the dialog
    // puts the label.
    const CPoint at(label.left + kPickerLeft, label.top + kPickerTop);
    if (CWnd* picker = GetDlgItem(kColorPicker))
    {
        picker->SetWindowPos(nullptr, at.x, at.y, kPickerWidth, kPickerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        picker->ShowWindow(op == CBatchVignette::kOperationColor ? SW_SHOW : SW_HIDE);
    }
    // Has to follow SetRange, which brings its own start position and would replace the stored
    // one.
    if (settings && e.caption)
        effect.SetPos(SliderOfSetting(op, settings->GetSetting()));
    const CSize total = effect.GetTotalSize();
    effect.SetWindowPos(nullptr, at.x, at.y, total.cx, total.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Operations 1, 4 and 8 have neither a slider nor the picker, so the label goes too. Colour
    // has no caption either but keeps the label for the picker. A new operation without a control
    // needs an entry here as well as in the table.
    if (CWnd* labelWindow = GetDlgItem(kEffectLabel))
        labelWindow->ShowWindow(op == 1 || op == 4 || op == 8 || op >= kOperationCount || op < 0 ? SW_HIDE : SW_SHOW);
    effect.ShowWindow(e.caption ? SW_SHOW : SW_HIDE);
}

// Does nothing beyond the base call when the operation is not a vignette or the window does not
// exist, since the values live in the controls.
void CDialogBatchProcessVignette::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* v = dynamic_cast<CBatchVignette*>(settings);
    if (!v || !m_hWnd)
        return;
    // The preview's own settings: the filter may draw the outline there.
    v->SetSetByDialog(1);
    v->SetHorizontal(horizontal.GetPos());
    v->SetVertical(vertical.GetPos());
    v->SetClear(clear.GetPos());
    v->SetTransition(transition.GetPos());
    // Reading one button is enough, as kNotRound is its opposite.
    v->SetRound(IsDlgButtonChecked(kRound) == BST_CHECKED ? 1 : 0);
    const int op = operation.GetCurSel();
    v->SetOperation(op);
    const COLORREF colour = GetPickerColour();
    v->SetRed(GetRValue(colour));
    v->SetGreen(GetGValue(colour));
    v->SetBlue(GetBValue(colour));
    v->SetShowOutline(IsDlgButtonChecked(kShowOutline) == BST_CHECKED ? 1 : 0);
    // Written for operations without an effect slider too; the value is then the position the
    // hidden slider last had. The conversion needs the same op that was stored above.
    v->SetSetting(SettingOfSlider(op, effect.GetPos()));
}

// Fills the controls with ready at 0, then refreshes the preview at most once, unless the caller
// asked for none.
void CDialogBatchProcessVignette::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* v = dynamic_cast<CBatchVignette*>(settings);
    if (!v || !m_hWnd)
        return;
    ready = 0;
    horizontal.SetPos(v->GetHorizontal());
    vertical.SetPos(v->GetVertical());
    clear.SetPos(v->GetClear());
    transition.SetPos(v->GetTransition());
    CheckDlgButton(kRound, v->GetRound() ? BST_CHECKED : BST_UNCHECKED);
    // Both buttons are set by hand, because CheckDlgButton does not clear the other one of a pair.
    CheckDlgButton(kNotRound, v->GetRound() ? BST_UNCHECKED : BST_CHECKED);
    operation.SetCurSel(v->GetOperation());
    SetPickerColour(RGB(v->GetRed(), v->GetGreen(), v->GetBlue()));
    CheckDlgButton(kShowOutline, v->GetShowOutline() ? BST_CHECKED : BST_UNCHECKED);
    // Passing v makes the effect slider show the stored setting: blur with 25 stands at 25 in its
    // range of 1 to 50.
    LayOutEffect(v->GetOperation(), v);
    if (!noPreview && host)
        host->RefreshPreview(0);
    ready = 1;
}

// User changes come through here. Loading and resetting clear ready and call the host directly
// instead.
void CDialogBatchProcessVignette::AskPreview()
{
    if (ready == 1 && host)
        host->RefreshPreview(0);
}

LRESULT CDialogBatchProcessVignette::OnSliderChanged(WPARAM, LPARAM)
{
    AskPreview();
    return 0;
}

LRESULT CDialogBatchProcessVignette::OnColourPicked(WPARAM, LPARAM)
{
    AskPreview();
    return 1;
}

void CDialogBatchProcessVignette::OnShapeOrOutline() { AskPreview(); }

void CDialogBatchProcessVignette::OnOperationChanged()
{
    // Without settings the slider starts afresh: a change to radial blur puts it at 9 of 75,
    // whatever the previous operation had.
    LayOutEffect(operation.GetCurSel(), nullptr);
    AskPreview();
}

void CDialogBatchProcessVignette::OnReset()
{
    ready = 0;
    horizontal.SetPos(CBatchVignette::kDefaultHorizontal);
    vertical.SetPos(CBatchVignette::kDefaultVertical);
    clear.SetPos(CBatchVignette::kDefaultClear);
    transition.SetPos(CBatchVignette::kDefaultTransition);
    // Set here because LayOutEffect leaves the slider's position alone for the colour operation.
    effect.SetPos(kEffectStart);
    CheckDlgButton(kRound, BST_CHECKED);
    CheckDlgButton(kNotRound, BST_UNCHECKED);
    CheckDlgButton(kShowOutline, BST_UNCHECKED);
    operation.SetCurSel(CBatchVignette::kOperationColor);
    LayOutEffect(CBatchVignette::kOperationColor, nullptr);
    SetPickerColour(RGB(0, 0, 0));
    // Asked while the flag is clear: the operation is not switched on by a reset.
    if (host)
        host->RefreshPreview(0);
    ready = 1;
}
