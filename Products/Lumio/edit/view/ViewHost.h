// IViewHost: what the edit views and the viewer pane ask of the program that
// hosts them (the viewer frame, through its host interface). The operations
// keep the host interface's names and meanings; the viewer's host interface
// provides them. All on the user-interface thread.
#pragma once

#include "Common/imaging/DIB.h"

class CViewTabManager;

// The kinds the pane reports for the view it shows.
enum ViewKind : int
{
    kViewKindNone = -1,
    kViewKindCompare = 0,
    kViewKindMain = 1,
    kViewKindPreview = 2,
};

class IViewHost
{
public:
    virtual ~IViewHost() = default;

    // ---- the views ----------------------------------------------------------------------------------
    // The space bar is held over the picture: the viewer's temporary panning.
    virtual BOOL IsSpacePanMode() = 0;
    // The filter pages' Space key: on while it is held over the edit view.
    virtual void SetSpacePanMode(BOOL on) { (void)on; }
    // A press, release or move in space-pan mode or for a drawing tool; the
    // answer says whether it was taken.
    virtual int OnViewMouseDown(UINT flags, int x, int y) = 0;
    virtual int OnViewMouseUp(UINT flags, int x, int y) = 0;
    virtual void OnViewMouseMove(UINT flags, int x, int y) = 0;
    // Nonzero while a drawing tool takes the view's mouse (the brushes and
    // the magic wand): the view hands it every press, move and release
    // through the three above, outside space-pan mode too, and does nothing
    // more with them.
    virtual int DrawingToolTakesMouse() { return 0; }
    // The view asks for its cursor at a client point (flags the mouse-key
    // flags): TRUE when the host set one.
    virtual BOOL OnViewSetCursor(UINT flags, int x, int y)
    {
        (void)flags, (void)x, (void)y;
        return FALSE;
    }
    virtual CViewTabManager* GetTabManager() = 0;

    // ---- the pane -------------------------------------------------------------------------------------
    virtual void OnTabChanging(int oldTab, int newTab) = 0;
    virtual void OnTabShown(int kind) = 0;
    virtual void SelectCompareTab() = 0;
    virtual void SelectViewTab() = 0;
    // A filter group opened: its caption, and whether it keeps a stroke
    // history of its own (painting and selection groups, which work in the
    // main view). A group without one shows its live preview in the
    // preview tab.
    virtual void EnterEditMode(const WCHAR* label, BOOL keepsStrokeHistory) { (void)label, (void)keepsStrokeHistory; }
    // TRUE when the histogram pane is shown now.
    virtual BOOL ToggleHistogram() = 0;
    virtual void SetHistogramImage(CDIBPtr picture, int kind) = 0;
    virtual void RepaintHistogram() = 0;
    virtual void SetUserZoomed(BOOL on) = 0;
    virtual BOOL IsUserZoomed() = 0;
    virtual void RefitAfterResize() = 0;
    virtual void ShowSelectionOutline(BOOL on) = 0;
    virtual void SetUseSelection(BOOL on) = 0;
    virtual void InvertSelection() = 0;
    virtual void OpenSelections() = 0;
    virtual void ShowFullScreenPreview() = 0;
    virtual void SetBlendMode(int mode) = 0;
    virtual void SetOpacity(int percent) = 0;
    virtual void SetFeatherRadius(int radius) = 0;
    virtual void ShowNextImage() = 0;
    virtual void ShowPreviousImage() = 0;
};
