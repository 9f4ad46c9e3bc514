// IEditEngine: what the edit views and the viewer pane ask of the edit engine
// (the viewer's CEditMgr implements it). All on the user-interface thread.
#pragma once

#include "Common/imaging/DIB.h"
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

    // ---- for the tools ----
    // The picture being edited (with convert16 reduced to 8 bits a sample),
    // or empty.
    virtual CDIBPtr GetWorkingImage(BOOL convert16) = 0;
    // Removes every layer of the view's layer stack (the plain picture shows
    // again), and builds the stack anew with the picture as layer 0.
    virtual void DropLayerStack() = 0;
    virtual void BuildLayerStack() = 0;
    // Applies the open group's effect; with stayOpen its panel stays open.
    virtual void ApplyFilter(BOOL stayOpen) = 0;
};
