// What the edit engine drives beside the picture: the panel frame around the
// open group dialog (IFilterFrame, CFilterDlg of the panels) and the edit
// panel that shows either that frame or the edit-mode page with its group
// lists (IEditPanelHost, CEditPanelDlg of edit/ui). The engine only calls
// them; the viewer lends the panel with CEditMgr::SetPanelHost.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

class CEditMgr;
class IFilterBase;

class IFilterFrame
{
public:
    virtual ~IFilterFrame() = default;
    // Keeps the engine and enables undo and redo from its counts.
    virtual void SetEngine(CEditMgr* engine) = 0;
    // Creates the group's window (create set) in the placeholder and shows
    // it; null forgets the group.
    virtual void AttachGroup(IFilterBase* group, BOOL create) = 0;
    // Destroys the group's window and forgets the group.
    virtual void DetachGroup() = 0;
    virtual IFilterBase* GetGroup() const = 0;
    virtual void SetDevelopLayout(BOOL on) = 0;
    virtual void SetEffectsBrowserLayout(BOOL on) = 0;
    // Bit 0x100 of the current page's flags: grow by 90 pixels at AttachGroup.
    virtual void SetGrowRequest(BOOL grow) = 0;
    virtual void ShowFinishButton(BOOL show) = 0;
    virtual void ShowCancelButton(BOOL show) = 0;
    virtual void ShowApplyButton(BOOL show) = 0;
    virtual void ShowUndoRedo(BOOL show) = 0;
    virtual void ShowPreviewBarToggle(BOOL show) = 0;
    virtual void SetCancelAllowed(BOOL allowed) = 0;
    virtual void EnableApply(BOOL enable) = 0;
    virtual void UpdateUndoRedo() = 0;
    virtual void SavePreviewBarState() = 0;
    // The state read (1 shown).
    virtual int RestorePreviewBarState() = 0;
    virtual HWND GetFrameWindow() const = 0;
};

class IEditPanelHost
{
public:
    virtual ~IEditPanelHost() = default;
    // The frame, or null while the panel has none.
    virtual IFilterFrame* GetFilterFrame() = 0;
    // 0 the frame (a group opened), 1 the edit-mode page.
    virtual void ShowPanel(int which) = 0;
    // The pixel-format code of the picture being edited (the page's commands
    // are enabled by it).
    virtual void SetImageFormat(int pixelFormat) = 0;
    // Undo and redo changed (an apply, an undo, a new picture).
    virtual void RefreshUndoRedo() = 0;
};
