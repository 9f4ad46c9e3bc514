// The shadow and highlight page (BatchLCEPage.h).
#include "Products/Lumio/batch/pages/BatchLCEPage.h"

#include "PageControls.h"
#include "PageSupport.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"
#include "Products/Lumio/edit/engine/FilterBase.h"

#include "Platform/windows/HtmlHelp.h"

using batchpages::IsChecked;
using batchpages::SetChecked;
using batchpages::SetUpSlider;

namespace
{
// Each slider: its control, caption, range and marker (the default mark).
struct LCESlider
{
    int id;
    UINT caption;
    int minimum, maximum, marker;
};
constexpr LCESlider kLCESliders[] = {
    {CDialogBatchLCE::kBrighteningLevel, 26921, 0, 200, 100},
    {CDialogBatchLCE::kBrighteningCompression, 26922, 0, 100, 0},
    {CDialogBatchLCE::kDarkeningLevel, 26923, 0, 200, 100},
    {CDialogBatchLCE::kDarkeningCompression, 26924, 0, 100, 0},
    {CDialogBatchLCE::kColorBoost, 26929, 0, 100, 67},
};
} // namespace

BEGIN_MESSAGE_MAP(CDialogBatchLCE, CTabFilterPageEx)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_BN_CLICKED(CDialogBatchLCE::kBrighteningCheck, OnBrightening)
ON_BN_CLICKED(CDialogBatchLCE::kDarkeningCheck, OnDarkening)
ON_BN_CLICKED(CDialogBatchLCE::kAutoCheck, OnAuto)
ON_BN_CLICKED(CDialogBatchLCE::kWarning, OnWarning)
ON_BN_CLICKED(CDialogBatchLCE::kReset, OnReset)
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CDialogBatchLCE::~CDialogBatchLCE() = default; // the warning icon is the module's, shared

CFancySlider& CDialogBatchLCE::GetSlider(int id)
{
    switch (id)
    {
    case kBrighteningLevel: return brighteningLevelSlider;
    case kBrighteningCompression: return brighteningCompressionSlider;
    case kDarkeningLevel: return darkeningLevelSlider;
    case kDarkeningCompression: return darkeningCompressionSlider;
    default: return colorBoostSlider;
    }
}

BOOL CDialogBatchLCE::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    settings = batchHost ? dynamic_cast<CBatchLCE*>(batchHost->GetOperationSettings(kBatchLCE)) : nullptr;
    if (!settings)
        return FALSE;
    for (const LCESlider& s : kLCESliders)
        SetUpSlider(GetSlider(s.id), this, s.id, s.caption, s.minimum, s.maximum, s.marker, /*style=*/0);
    warningIcon = batchwizard::SetButtonIcon(m_hWnd, kWarning, batchpages::kWarningIcon);
    SetChecked(this, kAutoCheck, TRUE);
    SetChecked(this, kBrighteningCheck, TRUE);
    SetChecked(this, kDarkeningCheck, TRUE);
    autoApplied = 0;
    RequestRender();
    return TRUE;
}

BOOL CDialogBatchLCE::IsAutoChecked() const { return IsChecked(this, kAutoCheck); }

void CDialogBatchLCE::RequestRender()
{
    if (host)
        host->RefreshPreview(FALSE);
}

void CDialogBatchLCE::UpdateEnabling()
{
    const BOOL automatic = IsChecked(this, kAutoCheck);
    const BOOL brighten = !automatic && IsChecked(this, kBrighteningCheck);
    const BOOL darken = !automatic && IsChecked(this, kDarkeningCheck);
    brighteningLevelSlider.EnableWindow(brighten);
    brighteningCompressionSlider.EnableWindow(brighten);
    darkeningLevelSlider.EnableWindow(darken);
    darkeningCompressionSlider.EnableWindow(darken);
}

void CDialogBatchLCE::LoadSettings(CBatchPlusOperation* from, BOOL noPreview)
{
    auto* lce = dynamic_cast<CBatchLCE*>(from);
    if (!lce || !m_hWnd)
        return;
    ready = 0;
    SetChecked(this, kBrighteningCheck, lce->GetBrighteningEnable());
    SetChecked(this, kDarkeningCheck, lce->GetDarkeningEnable());
    brighteningLevelSlider.SetPos(*lce->GetBrighteningLevel());
    brighteningCompressionSlider.SetPos(*lce->GetBrighteningCompression());
    darkeningLevelSlider.SetPos(*lce->GetDarkeningLevel());
    darkeningCompressionSlider.SetPos(*lce->GetDarkeningCompression());
    colorBoostSlider.SetPos(*lce->GetColorBoost());
    SetChecked(this, kWarning, lce->GetUseExposureWarning());
    SetChecked(this, kAutoCheck, lce->GetUseAutoSettings());
    UpdateEnabling();
    if (!noPreview)
        RequestRender();
    ready = 1;
}

void CDialogBatchLCE::StoreSettings(CBatchPlusOperation* to)
{
    auto* lce = dynamic_cast<CBatchLCE*>(to);
    if (!lce || !m_hWnd)
        return;
    CTabFilterPageEx::StoreSettings(to);
    lce->SetBrighteningEnable(IsChecked(this, kBrighteningCheck) ? 1 : 0);
    lce->SetBrighteningLevel(brighteningLevelSlider.GetPos());
    lce->SetBrighteningCompression(brighteningCompressionSlider.GetPos());
    lce->SetDarkeningEnable(IsChecked(this, kDarkeningCheck) ? 1 : 0);
    lce->SetDarkeningLevel(darkeningLevelSlider.GetPos());
    lce->SetDarkeningCompression(darkeningCompressionSlider.GetPos());
    lce->SetColorBoost(colorBoostSlider.GetPos());
    lce->SetUseExposureWarning(IsChecked(this, kWarning) ? 1 : 0);
    lce->SetUseAutoSettings(IsChecked(this, kAutoCheck) ? 1 : 0);
    lce->SetSetByDialog(1);
}

void CDialogBatchLCE::ApplyAutoValues()
{
    ready = 0;
    SetChecked(this, kAutoCheck, TRUE);
    if (autoValues)
    {
        auto* values = const_cast<CBatchLCE*>(autoValues);
        brighteningLevelSlider.SetPos(*values->GetBrighteningLevel());
        brighteningCompressionSlider.SetPos(*values->GetBrighteningCompression());
        darkeningLevelSlider.SetPos(*values->GetDarkeningLevel());
        darkeningCompressionSlider.SetPos(*values->GetDarkeningCompression());
        colorBoostSlider.SetPos(*values->GetColorBoost());
        autoApplied = 1;
    }
    ready = 1;
}

void CDialogBatchLCE::OnPreviewData(CBatchPlusOperation* value)
{
    if (!autoValues)
        autoValues = dynamic_cast<const CBatchLCE*>(value);
    if (IsAutoChecked() && autoValues && !autoApplied)
    {
        ApplyAutoValues();
        RequestRender();
    }
}

void CDialogBatchLCE::OnPreviewSourceChanged()
{
    autoApplied = 0;
    autoValues = nullptr;
}

void CDialogBatchLCE::Click(int id)
{
    switch (id)
    {
    case kBrighteningCheck: OnBrightening(); break;
    case kDarkeningCheck: OnDarkening(); break;
    case kAutoCheck: OnAuto(); break;
    case kWarning: OnWarning(); break;
    case kReset: OnReset(); break;
    default: break;
    }
}

void CDialogBatchLCE::OnBrightening()
{
    if (settings)
        settings->SetBrighteningEnable(IsChecked(this, kBrighteningCheck) ? 1 : 0);
    UpdateEnabling();
    RequestRender();
}

void CDialogBatchLCE::OnDarkening()
{
    if (settings)
        settings->SetDarkeningEnable(IsChecked(this, kDarkeningCheck) ? 1 : 0);
    UpdateEnabling();
    RequestRender();
}

void CDialogBatchLCE::OnAuto()
{
    if (settings)
    {
        const BOOL on = IsChecked(this, kAutoCheck);
        settings->SetUseAutoSettings(on ? 1 : 0);
        if (on)
            ApplyAutoValues();
    }
    UpdateEnabling();
    RequestRender();
}

void CDialogBatchLCE::OnWarning()
{
    if (settings)
        settings->SetUseExposureWarning(IsChecked(this, kWarning) ? 1 : 0);
    RequestRender();
}

void CDialogBatchLCE::OnReset()
{
    CBatchLCE defaults;
    LoadSettings(&defaults, /*noPreview=*/FALSE);
    RequestRender();
}

LRESULT CDialogBatchLCE::OnSliderChanged(WPARAM, LPARAM)
{
    if (!ready)
        return 0;
    if (IsChecked(this, kAutoCheck))
    {
        SetChecked(this, kAutoCheck, FALSE);
        if (settings)
        {
            settings->SetUseAutoSettings(0);
            autoApplied = 0;
        }
        UpdateEnabling();
    }
    RequestRender();
    return 0;
}
