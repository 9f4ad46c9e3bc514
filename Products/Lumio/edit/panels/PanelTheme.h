// The theme colours the panels paint with, taken from the edit-mode colour
// set (EditColors, read at each call, so a scheme change reaches the next
// paint): the page colour and brush (a page's background and the band at the
// top of the frame's group area), the panel colour and brush (the frame and
// the preset strip), the text and frame colours, the flat combo's eight
// colours and the strip's button colours. Also the engine's undo step the
// pages' Ctrl+Z and Ctrl+Y take.
#pragma once

#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Platform/win32/Types.h"

#include <string>

class CEditMgr;

namespace panelcolors
{
COLORREF PageColor();  // colour 5 of the edit colours
HBRUSH PageBrush();
COLORREF PanelColor(); // colour 1
HBRUSH PanelBrush();
COLORREF TextColor();  // colour 7
COLORREF FrameColor(); // colour 6
// The flat combo's colours (edit colours 18-25).
void ComboColors(COLORREF out[8]);
// The panel look of the strip's buttons.
ButtonColours StripButtonColours();
// A text of the language library (up to 1023 characters); empty when missing.
std::u16string LoadPanelText(UINT id);
// One undo (or redo) step of the engine when it has one: true when a step was made.
bool UndoOrRedo(CEditMgr& engine, bool undo);
} // namespace panelcolors
