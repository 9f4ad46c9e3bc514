// IEditEngine: what the edit views and the viewer pane ask of the edit engine
// (the viewer's CEditMgr implements it). All on the user-interface thread.
#pragma once

#include "Platform/win32/Types.h"

class IViewHost;

class IEditEngine
{
public:
    virtual ~IEditEngine() = default;

    // The viewer's host interface, or null.
    virtual IViewHost* GetHost() = 0;
    // Asks for a render of the preview (the arguments as the engine's own
    // RequestRender takes them: main view, cache check, at once, forced).
    virtual void RequestRender(BOOL mainView, BOOL checkCache, BOOL now, BOOL force) = 0;
    // Clears the shown edit images and asks for a render unless previews are
    // disabled, there is no pane or the pane shows its main view.
    virtual void RequestRenderIfNotMainView(BOOL mainView, BOOL barView) = 0;
    virtual BOOL IsPreviewDisabled() = 0;
    // The open filter group is the develop group.
    virtual BOOL IsDevelopGroupOpen() = 0;
    virtual BOOL IsEffectsBrowser() = 0;
    virtual void RefreshPreview(BOOL now) = 0;
    virtual void SuspendPreview(BOOL on) = 0;
    // The open group carries the selection-info flag (renders at once on zoom).
    virtual BOOL HasSelectionInfoFlag() = 0;
};
