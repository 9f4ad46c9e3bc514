// The sharpness, noise-reduction and sepia pages.
#include "Products/Lumio/batch/pages/BatchDetailPages.h"

#include "PageSupport.h"

#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Platform/windows/HtmlHelp.h"

using batchpages::SetUpSlider;

// ---- sharpness -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchSharpness, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_BN_CLICKED(CDialogBatchSharpness::kSoftenThreshold, OnSoftenClicked)
ON_BN_CLICKED(CDialogBatchSharpness::kReset, OnReset)
END_MESSAGE_MAP()

CDialogBatchSharpness::CDialogBatchSharpness() : CTabFilterPageEx(kTemplate, kTitle) {}

// An id that is neither amount nor radius gives the threshold slider.
CFancySlider& CDialogBatchSharpness::Slider(int control)
{
    return control == kAmountSlider ? amount : control == kRadiusSlider ? radius : threshold;
}

BOOL CDialogBatchSharpness::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    // Points at the host's own settings, which the handlers below write to directly. It is null
    // without a batch host or when the settings have another type; the page then starts from the
    // class defaults and the handlers just ask for a preview.
    kept = batchHost ? dynamic_cast<CBatchSharpness*>(batchHost->GetOperationSettings(kBatchSharpness)) : nullptr;
    const int a = kept ? *kept->GetAmount() : CBatchSharpness::kDefaultAmount;
    const int r = kept ? *kept->GetRadius() : CBatchSharpness::kDefaultRadius;
    const int t = kept ? *kept->GetThreshold() : CBatchSharpness::kDefaultThreshold;
    const int soften = kept ? kept->GetSoftenThreshold() : CBatchSharpness::kDefaultSoftenThreshold;
    SetUpSlider(amount, this, kAmountSlider, kTextAmount, kAmountMin, kAmountMax, a, kSliderStyle);
    SetUpSlider(radius, this, kRadiusSlider, kTextRadius, kRadiusMin, kRadiusMax, r, kSliderStyle);
    SetUpSlider(threshold, this, kThresholdSlider, kTextThreshold, kThresholdMin, kThresholdMax, t, kSliderStyle);
    CheckDlgButton(kSoftenThreshold, soften ? BST_CHECKED : BST_UNCHECKED);
    ready = 1;
    return TRUE;
}

void CDialogBatchSharpness::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* sharp = dynamic_cast<CBatchSharpness*>(settings);
    if (!sharp || !m_hWnd)
        return;
    sharp->SetAmount(amount.GetPos());
    sharp->SetRadius(radius.GetPos());
    sharp->SetThreshold(threshold.GetPos());
    sharp->SetSoftenThreshold(IsDlgButtonChecked(kSoftenThreshold) == BST_CHECKED ? 1 : 0);
}

// Fills the controls without writing to kept. While ready is 0 the slider and check handlers
// return at once, so loading one value can't store a half-loaded set.
void CDialogBatchSharpness::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* sharp = dynamic_cast<CBatchSharpness*>(settings);
    if (!sharp || !m_hWnd)
        return;
    ready = 0;
    amount.SetPos(*sharp->GetAmount());
    radius.SetPos(*sharp->GetRadius());
    threshold.SetPos(*sharp->GetThreshold());
    CheckDlgButton(kSoftenThreshold, sharp->GetSoftenThreshold() ? BST_CHECKED : BST_UNCHECKED);
    if (!noPreview && host)
        host->RefreshPreview(0);
    ready = 1;
}

LRESULT CDialogBatchSharpness::OnSliderChanged(WPARAM, LPARAM)
{
    if (ready != 1)
        return 0;
    // The operation is updated before the refresh, so a preview that reads it sees the new
    // positions.
    if (kept)
    {
        kept->SetAmount(amount.GetPos());
        kept->SetRadius(radius.GetPos());
        kept->SetThreshold(threshold.GetPos());
    }
    if (host)
        host->RefreshPreview(0);
    return 0;
}

void CDialogBatchSharpness::OnSoftenClicked()
{
    if (ready != 1)
        return;
    if (kept)
        kept->SetSoftenThreshold(IsDlgButtonChecked(kSoftenThreshold) == BST_CHECKED ? 1 : 0);
    if (host)
        host->RefreshPreview(0);
}

// Resets the kept operation first and then copies its values to the controls, so both agree.
// Without a kept operation a local default object supplies the values.
void CDialogBatchSharpness::OnReset()
{
    ready = 0;
    CBatchSharpness defaults;
    if (kept)
        kept->SetDefaults();
    // Both operands are objects of the same type, so the reference binds to one of them without a
    // copy. The casts below are needed because the three getters are called as non-const.
    const CBatchSharpness& from = kept ? *kept : defaults;
    amount.SetPos(*const_cast<CBatchSharpness&>(from).GetAmount());
    radius.SetPos(*const_cast<CBatchSharpness&>(from).GetRadius());
    threshold.SetPos(*const_cast<CBatchSharpness&>(from).GetThreshold());
    CheckDlgButton(kSoftenThreshold, from.GetSoftenThreshold() ? BST_CHECKED : BST_UNCHECKED);
    // Asked while the flag is clear: the host stores, and the operation stays as it was.
    if (host)
        host->RefreshPreview(0);
    ready = 1;
}

// ---- noise reduction -------------------------------------------------------------------------------

namespace
{
// The buttons in their order, each with its method.
struct MethodButton
{
    int button, option;
};
// The one table that links buttons and methods. OnCommand, CheckMethod, StoreSettings and both
// lookups walk it, so a new method needs just a row here and its button in the template.
constexpr MethodButton kMethodButtons[] = {
    {CDialogBatchNoiseReduction::kDespeckle, CBatchNoiseRemoval::kDespeckle},
    {CDialogBatchNoiseReduction::kSquare, CBatchNoiseRemoval::kSquare},
    {CDialogBatchNoiseReduction::kX, CBatchNoiseRemoval::kX},
    {CDialogBatchNoiseReduction::kPlus, CBatchNoiseRemoval::kPlus},
    {CDialogBatchNoiseReduction::kHybrid, CBatchNoiseRemoval::kHybrid},
};
} // namespace

BEGIN_MESSAGE_MAP(CDialogBatchNoiseReduction, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_BN_CLICKED(CDialogBatchNoiseReduction::kReset, OnReset)
END_MESSAGE_MAP()

CDialogBatchNoiseReduction::CDialogBatchNoiseReduction() : CTabFilterPageEx(kTemplate, kTitle) {}

// Gives 0 for a button outside the table, the same value StoreSettings writes when no button is
// checked.
int CDialogBatchNoiseReduction::OptionOfButton(int button)
{
    for (const MethodButton& m : kMethodButtons)
        if (m.button == button)
            return m.option;
    return 0;
}

// A stored method without a button falls back to kDespeckle, so loading always leaves one button
// checked.
int CDialogBatchNoiseReduction::ButtonOfOption(int option)
{
    for (const MethodButton& m : kMethodButtons)
        if (m.option == option)
            return m.button;
    return kDespeckle;
}

// The sliders are subclassed only while unattached, since a window object can't be attached twice.
// The ready flag is not raised here; LoadSettings does that, and until then clicks and slider
// moves ask for no preview.
BOOL CDialogBatchNoiseReduction::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    // The captions are the sliders' own window texts.
    if (!amount.m_hWnd)
        amount.SubclassDlgItem(kAmountSlider, this);
    if (!colour.m_hWnd)
        colour.SubclassDlgItem(kColorSlider, this);
    InitFancySlider(amount, kSliderMin, kSliderMax, kSliderStart, 0);
    InitFancySlider(colour, kSliderMin, kSliderMax, kSliderStart, 0);
    CheckMethod(kDespeckle);
    return TRUE;
}

// Sets each button explicitly, because CheckDlgButton does not clear the others in a group. Both
// sliders are usable only with the hybrid method.
void CDialogBatchNoiseReduction::CheckMethod(int button)
{
    for (const MethodButton& m : kMethodButtons)
        CheckDlgButton(m.button, m.button == button ? BST_CHECKED : BST_UNCHECKED);
    amount.EnableWindow(button == kHybrid);
    colour.EnableWindow(button == kHybrid);
}

void CDialogBatchNoiseReduction::ClickMethod(int button)
{
    CheckMethod(button);
    if (ready == 1 && host)
        host->RefreshPreview(0);
}

// Method clicks are caught here by table lookup, not by message map entries. The low word is the
// control id and the high word the notification. Anything else, the reset button included, goes on
// to the base class and its map.
BOOL CDialogBatchNoiseReduction::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
        for (const MethodButton& m : kMethodButtons)
            if (m.button == id)
            {
                ClickMethod(id);
                return TRUE;
            }
    return CTabFilterPageEx::OnCommand(wParam, lParam);
}

void CDialogBatchNoiseReduction::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* noise = dynamic_cast<CBatchNoiseRemoval*>(settings);
    if (!noise || !m_hWnd)
        return;
    noise->SetColorNoiseReduction(colour.GetPos());
    noise->SetAmount(amount.GetPos());
    // Stays 0 if no button is checked; otherwise the first checked one in table order decides.
    int option = 0;
    for (const MethodButton& m : kMethodButtons)
        if (IsDlgButtonChecked(m.button) == BST_CHECKED)
        {
            option = m.option;
            break;
        }
    noise->SetMethod(option);
}

// CheckMethod also sets whether the sliders are enabled, so a loaded method and the slider state
// can't drift apart. The refresh comes after the controls are filled and before ready is raised.
void CDialogBatchNoiseReduction::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* noise = dynamic_cast<CBatchNoiseRemoval*>(settings);
    if (!noise || !m_hWnd)
        return;
    ready = 0;
    colour.SetPos(noise->GetColorNoiseReduction());
    amount.SetPos(noise->GetAmount());
    CheckMethod(ButtonOfOption(noise->GetMethod()));
    if (!noPreview && host)
        host->RefreshPreview(0);
    ready = 1;
}

LRESULT CDialogBatchNoiseReduction::OnSliderChanged(WPARAM, LPARAM)
{
    if (ready == 1 && host)
        host->RefreshPreview(0);
    return 0;
}

// Loads a default object through LoadSettings, so reset and load share one path. The settings are
// not written here; the refresh is asked for with the controls already at their defaults.
void CDialogBatchNoiseReduction::OnReset()
{
    CBatchNoiseRemoval defaults;
    LoadSettings(&defaults, /*noPreview=*/FALSE);
}

// ---- sepia -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialogBatchSepia, CTabFilterPage)
ON_MESSAGE(WM_HELP, OnHelpMessage)
END_MESSAGE_MAP()

CDialogBatchSepia::CDialogBatchSepia() : CTabFilterPageEx(kTemplate, kTitle) {}

// Marks the help request as handled, so it is not passed on to the parent window.
LRESULT CDialogBatchSepia::OnHelpMessage(WPARAM, LPARAM) { return TRUE; }
