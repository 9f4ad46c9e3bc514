// What this folder's pages share inside their sources.
#pragma once

#include "Common/ui/FancySlider.h"
#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include "Platform/mfc/Wnd.h"

namespace batchpages
{
// The slider of a template's "CFancySlider" control: its caption (a text by
// number, 0 for none), range and value, in the look of the style number.
inline void SetUpSlider(CFancySlider& slider, CWnd* page, int control, UINT caption, int minimum, int maximum,
                        int value, int style)
{
    FancySliderParams params;
    params.caption = caption ? batchwizard::WizardText(caption) : CString();
    params.minimum = static_cast<float>(minimum);
    params.maximum = static_cast<float>(maximum);
    params.value = static_cast<float>(value);
    params.floatMode = 0;
    slider.SetParams(params);
    if (!slider.m_hWnd)
        slider.SubclassDlgItem(static_cast<UINT>(control), page);
    slider.Create(style);
}
} // namespace batchpages
