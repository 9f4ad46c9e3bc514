// CBCGPDockManager: a frame's docking panes and their saved layout.
//
// The frame enters its panes; SaveState writes where each one is and
// LoadState puts them back: floating at their places, docked at their places
// in their sites, shown or hidden, and panes that shared a tabbed bar as its
// tabs again, in their order, with the same tab active (the tabbed bar is
// made anew, of the class the program registered).
//
//     CBCGPDockManager dock;
//     dock.AddControlBar(&folders);
//     dock.AddControlBar(&search);
//     dock.SaveState(workspace.GetRegSectionPath(u"Browser"), frameId);
//     ...                                  // the next frame, its panes made
//     dock.LoadState(workspace.GetRegSectionPath(u"Browser"), frameId);
//
// The layout is the text value "Layout" under HKCU
// "<profile>\DockManager-<frame id>", a line per pane:
//     "<id> <floating> <visible> <left> <top> <right> <bottom> <group> <active> [1]"
// with the mini frame's screen rectangle while the pane floats, else the
// place in its site of the pane (or of its tabbed bar); `group` is the id of
// the first tab of the pane's tabbed bar (0 for none) and `active` 1 for the
// bar's active tab. An auto-hidden pane, or each tab of an auto-hidden
// tabbed bar, has a last field 1 and the place it left for its strip; it
// comes back on its strip. A damaged layout is refused whole; a line naming no
// entered pane is passed over; a pane the layout does not name stays as it
// is. User-interface thread only.
#pragma once

#include "Platform/dock/DockingControlBar.h"
#include "Platform/mfc/String.h"

#include <vector>

class CBCGPDockManager
{
public:
    // The pane (its control id names it in the layout); entered once.
    void AddControlBar(CBCGPDockingControlBar* pane);
    void RemoveControlBar(CBCGPDockingControlBar* pane);
    // The entered pane of that id, or null.
    CBCGPDockingControlBar* FindBarByID(UINT id) const;
    const std::vector<CBCGPDockingControlBar*>& GetControlBars() const { return m_panes; }

    // Hides every entered pane that is visible (remembering them and the tab
    // in front of each tabbed bar), or shows the remembered ones again with
    // those tabs in front; the site is laid out once at the end.
    void ShowControlBars(BOOL show);

    // FALSE when the layout cannot be written.
    BOOL SaveState(LPCWSTR profile, UINT frameId) const;
    // FALSE when nothing was saved or the layout is damaged (nothing moves then).
    BOOL LoadState(LPCWSTR profile, UINT frameId);

    // The site's own layout: within `room` (site client coordinates) each
    // auto-hide strip takes its edge first, then the docked panes (and
    // tabbed bars) in their dock order take their edge's room: a pane and
    // the later ones on the same edge at the same distance from it form one
    // row, as thick as its thickest pane (at most half the room left, at
    // least the pane's minimum) and as long as the room left, shared in
    // proportion to the panes' lengths in their order along it. Floating,
    // hidden and auto-hidden panes take no room. Answers the centre that is
    // left (for the frame's view); with `apply` FALSE nothing moves.
    static RECT AdjustDockingLayout(HWND site, const RECT& room, BOOL apply = TRUE);

    // The layout as SaveState writes it, and LoadState's work on one.
    CString GetLayoutText() const;
    BOOL ApplyLayoutText(const CString& text);

private:
    std::vector<CBCGPDockingControlBar*> m_panes;
    std::vector<CBCGPDockingControlBar*> m_hiddenByShowAll;
    std::vector<CBCGPDockingControlBar*> m_frontTabsByShowAll;
};
