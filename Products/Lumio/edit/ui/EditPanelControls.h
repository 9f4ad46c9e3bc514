// One look for the controls of the edit and develop panels, the mode tab bar,
// the group pages and the edit-mode page: button colours from the edit-mode
// colour set (EditColors, read at the moment of the call, so a later scheme
// change reaches a button only when one of these runs again), the standard
// set-up of icon buttons and value sliders, and the dialog font.
#pragma once

#include "Platform/mfc/GdiObject.h"
#include "Platform/win32/Types.h"

class CVorButtonST;
class CFancySlider;

void ApplyToolButtonColors(CVorButtonST& button);
void ApplyToolButtonColorsEx(CVorButtonST& button, BOOL flat);
void ApplyPanelButtonColors(CVorButtonST& button);
void ApplyPanelButtonColorsAlt(CVorButtonST& button);
void ApplyPanelButtonColorsLight(CVorButtonST& button);

// The face, text, shadow and highlight each colour function gives (for tests
// and for windows that draw such a face themselves).
struct ButtonColours
{
    COLORREF face, text, shadow, highlight;
};
enum class ButtonLook
{
    Tool,
    ToolFlat,
    ToolThemed,
    Panel,
    PanelLight,
};
ButtonColours EditButtonColours(ButtonLook look);

void InitToolButton(CVorButtonST& button, UINT iconId, UINT tooltipId, BOOL themed, int iconWidth, int iconHeight);
void InitPanelIconButton(CVorButtonST& button, UINT iconIn, UINT iconOut, UINT tooltipId, int iconWidth,
                         int iconHeight, int widthOut, int heightOut);
void InitSmallToolButton(CVorButtonST& button, UINT iconId, UINT tooltipId, int iconWidth, int iconHeight);
void InitPanelButton(CVorButtonST& button, UINT tooltipId, int checkStyle);
// `value` is the message number the button sends its parent on a press
// (0: none).
void InitPanelToggleButton(CVorButtonST& button, UINT value, UINT tooltipId);
void InitFancySlider(CFancySlider& slider, int minimum, int maximum, int value, int option);
// Height -MulDiv(points or 9, LOGPIXELSY, 72); "MS Shell Dlg 2" bold or
// "MS Shell Dlg" regular.
void CreateDialogFont(CFont& font, int pointSize, BOOL bold);
