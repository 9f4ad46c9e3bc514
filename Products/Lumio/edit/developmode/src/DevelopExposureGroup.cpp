// The exposure group.
#include "Products/Lumio/edit/developmode/DevelopExposureGroup.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include <memory>

// Drives the five tone sliders and carries their values to and from CDevelopParams. A move arrives
// in WindowProc as kFancySliderChanged; OnSliderMoved updates the exposure caption or clears the
// as-shot mark of contrast or vibrance and then passes the change on. Saturation has no slider
// here: ParamsToControls keeps it in m_saturation and ControlsToParams hands it back unchanged.
// GetSlider answers an id it does not know with the exposure slider.
CFancySlider& CDevelopExposureGroup::GetSlider(UINT id)
{
    switch (id)
    {
    case kSliderHighlights: return m_highlights;
    case kSliderContrast: return m_contrast;
    case kSliderFillLight: return m_fillLight;
    case kSliderVibrance: return m_vibrance;
    default: return m_exposure;
    }
}

BOOL CDevelopExposureGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    struct Row
    {
        CFancySlider& slider;
        UINT id;
        int minimum, maximum;
    };
    // Exposure counts in hundredths, so -200 to 200 stands for -2.00 to 2.00.
    const Row rows[] = {{m_exposure, kSliderExposure, -200, 200},
                        {m_highlights, kSliderHighlights, 0, 100},
                        {m_contrast, kSliderContrast, -100, 100},
                        {m_fillLight, kSliderFillLight, 0, 100},
                        {m_vibrance, kSliderVibrance, -100, 100}};
    for (const Row& r : rows)
    {
        r.slider.SubclassDlgItem(r.id, this);
        InitFancySlider(r.slider, r.minimum, r.maximum, /*value=*/0, kSliderLook);
    }
    m_exposure.SetStep(kExposurePageStep, /*logarithmic=*/FALSE, /*apply=*/TRUE);
    m_vibrance.EnableWindow(m_pCallback && m_pCallback->IsGreyscaleImage() ? FALSE : TRUE);
    UpdateExposureCaption();
    return FALSE;
}

// Exposure, highlights and fill light are stored as the position divided by 100, while contrast
// and vibrance are stored as they stand: position 50 gives a fill light of 0.5 but a contrast of
// 50.
void CDevelopExposureGroup::ControlsToParams(CDevelopParams* out)
{
    out->exposureActive = m_bActive ? 1 : 0;
    out->exposureExposure = m_exposure.GetPos() / 100.0;
    out->exposureHighlightRecovery = m_highlights.GetPos() / 100.0;
    out->exposureFillLight = m_fillLight.GetPos() / 100.0;
    out->exposureContrast = m_contrast.GetPos();
    out->exposureContrastAsShot = m_contrastAsShot;
    out->exposureSaturation = m_saturation;
    out->exposureVibrance = m_vibrance.GetPos();
    out->exposureVibranceAsShot = m_vibranceAsShot;
}

void CDevelopExposureGroup::ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags)
{
    // With none of the five flags set nothing is taken over. One of them is enough to take over
    // the active state as well.
    if (flags && !flags->exposureAmount && !flags->highlightRecovery && !flags->contrast && !flags->fillLight &&
        !flags->saturationVibrance)
        return;
    SetInteractive(FALSE);
    if (!flags || flags->exposureAmount)
    {
        m_exposure.SetPos(ExposurePosition(params->exposureExposure));
        UpdateExposureCaption();
    }
    if (!flags || flags->highlightRecovery)
        m_highlights.SetPos(int(params->exposureHighlightRecovery * 100.0));
    if (!flags || flags->fillLight)
        m_fillLight.SetPos(int(params->exposureFillLight * 100.0));
    if (!flags || flags->contrast)
    {
        m_contrast.SetPos(params->exposureContrast);
        m_contrastAsShot = params->exposureContrastAsShot;
    }
    if (!flags || flags->saturationVibrance)
    {
        m_vibrance.SetPos(params->exposureVibrance);
        m_saturation = params->exposureSaturation;
        m_vibranceAsShot = params->exposureVibranceAsShot;
    }
    // The active state is written directly and not through SetActive, so the container has to be
    // asked to redraw the group.
    m_bActive = params->exposureActive ? TRUE : FALSE;
    if (m_pContainer)
        m_pContainer->InvalidateGroup(this);
    SetInteractive(TRUE);
}

void CDevelopExposureGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.exposureAmount = out.highlightRecovery = out.fillLight = out.contrast = out.saturationVibrance = 1;
}

void CDevelopExposureGroup::OnSettingsLoaded()
{
    m_vibrance.EnableWindow(m_pCallback && m_pCallback->IsGreyscaleImage() ? FALSE : TRUE);
}

void CDevelopExposureGroup::Reset()
{
    CDevelopGroup::Reset();
    AfterReset();
}

void CDevelopExposureGroup::AfterReset()
{
    m_contrastAsShot = 1;
    m_vibranceAsShot = 1;
    auto read = std::make_unique<CDevelopParams>();
    // The values are read back from the sliders after the reset. If contrast and vibrance both
    // stand at 0 the group is switched off, with the interactive mode off meanwhile; the other
    // three sliders are not looked at.
    ControlsToParams(read.get());
    if (read->exposureContrast == 0 && read->exposureVibrance == 0)
    {
        SetInteractive(FALSE);
        SetActive(FALSE);
        SetInteractive(TRUE);
    }
}

CString CDevelopExposureGroup::GetExposureCaption() const { return m_exposureCaption; }

void CDevelopExposureGroup::UpdateExposureCaption()
{
    const double x = m_exposure.GetPos() / 100.0;
    // Zero takes the minus text, as only values above 0 take the plus one.
    m_exposureCaption.Format(DevelopText(x > 0 ? kTextExposurePlus : kTextExposureMinus).GetString(), x);
    m_exposure.SetLabel(m_exposureCaption.GetString());
    if (m_exposure.m_hWnd)
        m_exposure.Invalidate(FALSE);
}

void CDevelopExposureGroup::OnSliderMoved(HWND slider)
{
    // Caption and marks are brought up to date before OnSliderChanged passes the change on.
    // Highlights and fill light have no mark to clear.
    if (slider == m_exposure.m_hWnd)
        UpdateExposureCaption();
    else if (slider == m_vibrance.m_hWnd)
        m_vibranceAsShot = 0;
    else if (slider == m_contrast.m_hWnd)
        m_contrastAsShot = 0;
    OnSliderChanged();
}

LRESULT CDevelopExposureGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        OnSliderMoved(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}
