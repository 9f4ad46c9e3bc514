// What the exposure, colour and shadow-and-highlight pages share besides
// PageSupport.h: the check state of a button, the preview picture at 24
// bits a pixel, the picker tool's kind and the warning boxes' icon.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Guid.h"
#include "Platform/mfc/Wnd.h"

class IFilterCB;

namespace batchpages
{
// The picker tool (CColorSelectTool) the levels and colour-cast pages ask for.
inline constexpr GUID kPickerTool = {0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}};
// The warning boxes' icon.
inline constexpr UINT kWarningIcon = 26111;

BOOL IsChecked(const CWnd* page, int id);
void SetChecked(CWnd* page, int id, BOOL on);
// The host's preview picture (the input of the page's operation); a
// picture of 16 bits a channel comes as 24 bits by its high bytes.
CDIBPtr PreviewAt24(IFilterCB* host);
} // namespace batchpages
