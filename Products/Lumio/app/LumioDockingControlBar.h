// The base of the program's docking panes, over the kit's: a pane that
// floats can fade. While the pointer stays away its mini frame fades down to
// the minimum alpha and loses its caption and frame (the window region is cut
// to the client area); when the pointer comes in, the whole window shows
// again and it fades up to the maximum. On a monitor other than its frame's
// it goes fully opaque. The pane also runs OnFirstShow once; once shown, a
// docked pane that is not one of several tabs has its client area one pixel
// in from its left, right and bottom edges.
//
//     pane.SetFading(TRUE, /*startAlpha=*/0, /*minAlpha=*/64, /*maxAlpha=*/255, /*nearStep=*/25, /*farStep=*/10);
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/dock/DockingControlBar.h"

class CSelectionProperties;

class CLumioDockingControlBar : public CBCGPDockingControlBar
{
    DECLARE_DYNCREATE(CLumioDockingControlBar)

public:
    static constexpr UINT_PTR kFadeTimer = 100;
    static constexpr UINT kFastTick = 30;  // ms while the alpha moves
    static constexpr UINT kSlowTick = 100; // ms once it settled

    CLumioDockingControlBar();

    // Stores the values (the current alpha becomes the start alpha) and
    // switches fading on or off; 1.
    int SetFading(BOOL enabled, int startAlpha, int minAlpha, int maxAlpha, int nearStep, int farStep);
    void SetCanFloat(int flag) { floatable = flag; }
    BOOL CanFloat() const override { return floatable; }
    // Another docking pane may dock onto this one while it is docked or tabbed.
    BOOL CanAcceptBar(const CBCGPDockingControlBar* bar) const override;
    int IsInitialized() const { return firstShown; }
    int GetCurrentAlpha() const { return currentAlpha; }
    // The interval the fade timer runs at (0: stopped).
    UINT GetTickInterval() const { return tickInterval; }
    // The frame's window is going and its folder view (with the data
    // manager it may own) goes next: a pane drops what holds the frame's
    // entries. Its window stays until the frame takes it away.
    virtual void OnFrameClosing() {}
    // The summary of what the pane's own selection allows (a tree's, a
    // basket's), which the frame's update handlers read while the pane has
    // the focus; null: the pane keeps none and the file list's counts.
    virtual CSelectionProperties* GetSelectionProperties() { return nullptr; }
    // The entries chosen in the pane, which the frame's Copy, Move and
    // Extract to Folder take while it has the focus; none by default.
    virtual CDirRefTable GetSelectedEntries() { return CDirRefTable(); }

protected:
    // Once, at the first WM_SHOWWINDOW.
    virtual void OnFirstShow() {}
    void OnAfterFloat() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnFadeTick();
    void ApplyAlpha();
    void MakeRootLayered(bool on);
    void StartTimer(UINT interval);
    bool CursorInsideRoot() const;

    int firstShown = 0;
    int fading = 0;
    int startAlpha = 0;
    int minAlpha = 128;
    int maxAlpha = 255;
    int farStep = 50;
    int nearStep = 20;
    int currentAlpha = 255;
    int lastVisible = -1;
    int floatable = 1;
    UINT tickInterval = 0;
};
