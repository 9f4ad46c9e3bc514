// The edit panels' control set-up.

#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/PanelColorSet.h"
#include "Products/Lumio/edit/ui/src/PaneTexts.h"
#include "Common/ui/VorButtonST.h"

#include "Platform/windows/Gdi.h"

#include <algorithm>

namespace
{
// Gives the edit panels' buttons, sliders and fonts a common set-up. Each button look maps to four
// colours taken or blended from the edit colour set, and the Apply functions put them on a button.
// The Init functions add borders, icons and tooltips, and where they set colours more than once
// the last call decides. They can run before a button has a window, since captions are cleared
// only when there is a handle.
constexpr int kLighten = 32;

} // namespace

// Computes the face, text, shadow and highlight of a look from the colours in force at the time of
// the call. Nothing is cached, so buttons must be coloured again after a scheme change.
ButtonColours EditButtonColours(ButtonLook look)
{
    const COLORREF panelFace = BlendColor(EditColour(1), EditColour(7), 0.8);
    const COLORREF softShadow = BlendColor(EditColour(6), EditColour(1), 0.7);
    switch (look)
    {
    case ButtonLook::Tool: return {EditColour(8), EditColour(7), EditColour(6), EditColour(8)};
    case ButtonLook::ToolFlat: return {EditColour(8), EditColour(7), softShadow, EditColour(8)};
    // These two looks share one result; PanelLight below differs from them only in a face
    // brightened by kLighten.
    case ButtonLook::ToolThemed:
    case ButtonLook::Panel: return {panelFace, EditColour(7), softShadow, EditColour(8)};
    case ButtonLook::PanelLight: return {AdjustColorBrightness(panelFace, kLighten), EditColour(7), softShadow, EditColour(8)};
    }
    return {};
}

namespace
{
void Apply(CVorButtonST& button, ButtonLook look)
{
    const ButtonColours c = EditButtonColours(look);
    button.SetButtonColors(c.face, c.text, c.shadow, c.highlight, TRUE);
}
} // namespace

void ApplyToolButtonColors(CVorButtonST& button) { Apply(button, ButtonLook::Tool); }
void ApplyToolButtonColorsEx(CVorButtonST& button, BOOL flat)
{
    // Only the face differs between the two: colour 8 for flat, the blended panel face otherwise.
    Apply(button, flat ? ButtonLook::ToolFlat : ButtonLook::ToolThemed);
}
void ApplyPanelButtonColors(CVorButtonST& button) { Apply(button, ButtonLook::Panel); }
void ApplyPanelButtonColorsAlt(CVorButtonST& button) { Apply(button, ButtonLook::Panel); }
void ApplyPanelButtonColorsLight(CVorButtonST& button) { Apply(button, ButtonLook::PanelLight); }

void InitToolButton(CVorButtonST& button, UINT iconId, UINT tooltipId, BOOL themed, int iconWidth, int iconHeight)
{
    if (themed)
    {
        button.SetDrawBorder(FALSE, FALSE);
        button.SetRoundedBorder(TRUE, FALSE);
        button.SetBorderOnFocus(TRUE, FALSE);
        ApplyToolButtonColorsEx(button, TRUE);
    }
    // The themed flag is passed on as flat, so a nonzero value ends with the ToolFlat colours and
    // zero with ToolThemed. Only the nonzero case also gets the border settings above.
    ApplyToolButtonColorsEx(button, themed);
    if (tooltipId)
        button.SetTooltipTextById(tooltipId, TRUE);
    button.SetIconById(iconId, iconWidth, iconHeight, 0, 0, 0);
    // An empty caption leaves the icon alone on the button.
    if (button.m_hWnd)
        button.SetWindowText(u"");
}

// Sets up an icon button with two icons, each with its own size, and no hover border or highlight.
// A tooltip id of 0 leaves the tooltip as it is. The Tool look applied at the end uses colour 6
// unblended as its shadow.
void InitPanelIconButton(CVorButtonST& button, UINT iconIn, UINT iconOut, UINT tooltipId, int iconWidth,
                         int iconHeight, int widthOut, int heightOut)
{
    button.SetDefaultColors(FALSE);
    button.SetDrawBorder(FALSE, FALSE);
    button.SetHighlightEffects(FALSE, FALSE);
    button.SetBorderOnHover(FALSE, FALSE);
    if (tooltipId)
        button.SetTooltipTextById(tooltipId, TRUE);
    button.SetIconById(iconIn, iconWidth, iconHeight, iconOut, widthOut, heightOut);
    if (button.m_hWnd)
        button.SetWindowText(u"");
    button.SetRoundedBorder(TRUE, FALSE);
    button.SetBorderOnFocus(TRUE, FALSE);
    ApplyToolButtonColors(button);
}

// Leaves border and shading alone, so a caller that wants them set must do so itself, as the
// edit-mode page does for undo and redo.
void InitSmallToolButton(CVorButtonST& button, UINT iconId, UINT tooltipId, int iconWidth, int iconHeight)
{
    ApplyPanelButtonColorsAlt(button);
    if (tooltipId)
        button.SetTooltipTextById(tooltipId, TRUE);
    button.SetIconById(iconId, iconWidth, iconHeight, 0, 0, 0);
    if (button.m_hWnd)
        button.SetWindowText(u"");
}

void InitPanelButton(CVorButtonST& button, UINT tooltipId, int checkStyle)
{
    ApplyPanelButtonColors(button);
    button.SetRoundedBorder(FALSE, FALSE);
    button.SetShadingMode(checkStyle, FALSE);
    if (tooltipId)
        button.SetTooltipTextById(tooltipId, TRUE);
}

void InitPanelToggleButton(CVorButtonST& button, UINT value, UINT tooltipId)
{
    ApplyPanelButtonColors(button);
    button.SetRoundedBorder(FALSE, FALSE);
    button.SetShadingMode(0, FALSE);
    if (tooltipId)
        button.SetTooltipTextById(tooltipId, TRUE);
    button.m_pressNotifyMessage = value;
    // Replaces the Panel colours set at the top, so a toggle button ends with the lighter face.
    ApplyPanelButtonColorsLight(button);
}

// Takes the slider's caption from its window text, or leaves it empty when there is no window yet.
// The parameters are set before Create is called.
void InitFancySlider(CFancySlider& slider, int minimum, int maximum, int value, int option)
{
    CString caption;
    if (slider.m_hWnd)
        slider.GetWindowText(caption);
    FancySliderParams params;
    params.caption = caption;
    params.minimum = static_cast<float>(minimum);
    params.maximum = static_cast<float>(maximum);
    params.value = static_cast<float>(value);
    params.floatMode = 0;
    slider.SetParams(params);
    slider.Create(option);
}

void CreateDialogFont(CFont& font, int pointSize, BOOL bold)
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    // Converts points to pixels at the screen's DPI: 10 points at 96 DPI is 13.33, rounded to 13.
    // The minus sign asks for character height instead of cell height. A size of 0 means 9 points,
    // which gives 12.
    lf.lfHeight = -MulDiv(pointSize ? pointSize : 9, dpi, 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    const std::u16string face = bold ? u"MS Shell Dlg 2" : u"MS Shell Dlg";
    // The face name field has a fixed size, so the copy is cut to leave room for the terminating
    // zero.
    const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), lf.lfFaceName);
    lf.lfFaceName[n] = 0;
    // Frees the font the object already holds, so the function can be called again on the same
    // CFont without leaking a handle; the object then owns the new one.
    font.DeleteObject();
    font.Attach(CreateFontIndirectW(&lf));
}
