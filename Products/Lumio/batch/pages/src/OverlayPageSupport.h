// What the text overlay and watermark pages' sources share: their texts by
// number, the slider look, the blend-mode list and the scrolling of a page
// taller than the operation area. User-interface thread only.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/wizard/PageScroller.h"

namespace overlaypages
{
inline constexpr int kSliderStyle = 0;
inline constexpr UINT kOpacityCaption = 26906;

// A text of the program's language resources.
inline CString Text(UINT id)
{
    WCHAR buffer[512] = {};
    ::LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return CString(buffer);
}

// The fifteen blend modes in list order (normal .. luminosity), normal chosen.
void FillBlendModeList(CComboBox& combo);

} // namespace overlaypages
