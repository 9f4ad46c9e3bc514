// The panels' theme colours and the engine's undo step.
#include "Products/Lumio/edit/panels/PanelTheme.h"

#include "Common/ui/PanelColorSet.h"
#include "Products/Lumio/edit/engine/EditMgr.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

namespace panelcolors
{
// Gives the panels their colours and brushes by fixed slot numbers in the shared edit colour set,
// and loads their resource strings. It also makes one undo or redo step on an engine.
COLORREF PageColor() { return GetEditColors().Color(5); }
HBRUSH PageBrush() { return GetEditColors().BrushOf(5); }
COLORREF PanelColor() { return GetEditColors().Color(1); }
HBRUSH PanelBrush() { return GetEditColors().BrushOf(1); }
COLORREF TextColor() { return GetEditColors().Color(7); }
COLORREF FrameColor() { return GetEditColors().Color(6); }

void ComboColors(COLORREF out[8])
{
    // Slots 18 to 25 fill out[0] to out[7] in order.
    for (int i = 0; i < 8; ++i)
        out[i] = GetEditColors().Color(18 + i);
}

ButtonColours StripButtonColours() { return EditButtonColours(ButtonLook::Panel); }

std::u16string LoadPanelText(UINT id)
{
    WCHAR buffer[1024] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    // A missing string gives n = 0 and so an empty result.
    return std::u16string(buffer, n > 0 ? size_t(n) : 0);
}

bool UndoOrRedo(CEditMgr& engine, bool undo)
{
    // Returns false without touching the engine when no step is available.
    if (undo ? engine.CanUndo() <= 0 : engine.CanRedo() <= 0)
        return false;
    if (undo)
        engine.OnUndo();
    else
        engine.OnRedo();
    return true;
}
} // namespace panelcolors
