// CEditMgr: the viewer's edit and develop engine in its least form. It shows
// its source unchanged in the central pane's main view (CViewTabManager; it
// is the views' IEditEngine and renders nothing), is never busy, records the panel
// groups it is asked to open, gives its source fitted to a size limit as the
// developed picture, keeps the develop page's settings text, and calls the
// host's OnDoneDevelopMode when asked to finish develop mode. The filter
// panels, the develop page and the rendering come with the edit subsystem.
//
//     CEditMgr engine;
//     engine.Init({.pane = &pane, .host = &host, .viewHost = &host});
//     engine.SetSource(picture, CDIBPtr());
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/LayerStack.h"

#include <memory>
#include <string>
#include <vector>

class IHostAppCB;
class IViewHost;
class CViewTabManager;

class CEditMgr : public IEditEngine
{
public:
    struct Options
    {
        CViewTabManager* pane = nullptr; // the central pane whose main view shows the source
        IHostAppCB* host = nullptr;      // the viewer
        IViewHost* viewHost = nullptr;   // the viewer, as the views' host
        bool combinedLayout = false;
    };
    // A panel group the engine was asked to open.
    struct PanelRequest
    {
        std::u16string group;
        int page = -1;
        int effects = 0;
        int immediate = 0;
    };
    // The develop page's output flag of GetDevelopedImage.
    static constexpr int kRequestDevelopable = 4, kRequestAlwaysGenerate = 8;

    CEditMgr();
    ~CEditMgr() override;
    CEditMgr(const CEditMgr&) = delete;
    CEditMgr& operator=(const CEditMgr&) = delete;

    // Takes the pane's views (they call this engine); false without a pane window.
    bool Init(const Options& options);
    bool IsInitialized() const { return pane != nullptr; }
    // Lets the source and the pane go (its main view emptied): 1 (the least
    // engine always agrees).
    int Close(bool keepMode);
    // The picture the view shows (and the mask it keeps, unused here).
    void SetSource(CDIBPtr picture, CDIBPtr mask);
    CDIBPtr GetSource() const { return source; }
    void Refresh();
    void ReleaseFilterState();
    // The pane's main view while the engine has the pane, else null.
    HWND GetViewWindow() const;
    void ShowView(bool show);
    // The whole source in the pane's view, never enlarged.
    void Fit();

    // ---- as the panels' host ----
    void OpenPanelGroup(const WCHAR* group, int page, int effects, int immediate);
    const std::vector<PanelRequest>& GetPanelRequests() const { return requests; }
    void SetDisplayFlags(int first, int second);
    int GetDisplayFlag(int index) const { return displayFlags[index & 1]; }
    // Never busy: nothing renders behind.
    bool IsBusy() const { return false; }
    bool IsRendering() const { return false; }

    // ---- develop mode ----
    void DevelopModePrepareForNewImage(bool raw, const WCHAR* settings, int width, int height);
    void DevelopModeSetSourceDIB(CDIBPtr picture);
    bool HasDevelopSource() const { return !source.IsNull(); }
    // The settings text of the develop page and whether it changed since
    // develop mode began.
    const std::u16string& GetDevelopSettingsText() const { return settings; }
    void SetDevelopSettingsText(const std::u16string& text);
    bool DevelopSettingsChanged() const { return settings != startSettings; }
    // The source fitted into limit x limit (never enlarged); `outputFlag` 0.
    CDIBPtr GetDevelopedImage(int limit, int secondLimit, int* outputFlag, int requestFlags);
    // Calls the host's OnDoneDevelopMode (the developed picture, leave).
    void FinishDevelopMode(bool leave, bool save);
    void EndDevelopSession();
    bool IsDevelopSession() const { return developing; }

    // ---- IEditEngine: the views' calls. The least engine renders no
    // preview: the main view shows the source itself. ----
    IViewHost* GetHost() override { return viewHost; }
    void RequestRender(BOOL mainView, BOOL checkCache, BOOL now, BOOL force) override;
    void RequestRenderIfNotMainView(BOOL mainView, BOOL barView) override;
    BOOL IsPreviewDisabled() override { return TRUE; }
    BOOL IsDevelopGroupOpen() override { return FALSE; }
    BOOL IsEffectsBrowser() override { return FALSE; }
    void RefreshPreview(BOOL now) override;
    void SuspendPreview(BOOL on) override { previewSuspended = on != FALSE; }
    BOOL HasSelectionInfoFlag() override { return FALSE; }
    // The source itself (reduced to 8 bits a sample with convert16).
    CDIBPtr GetWorkingImage(BOOL convert16) override;
    // The layer stack of the pane's main view, the source as layer 0.
    void DropLayerStack() override;
    void BuildLayerStack() override;
    // No group is open: nothing to apply.
    void ApplyFilter(BOOL stayOpen) override { (void)stayOpen; }
    bool IsPreviewSuspended() const { return previewSuspended; }

private:
    IHostAppCB* host = nullptr;
    IViewHost* viewHost = nullptr;
    CViewTabManager* pane = nullptr;
    CDIBPtr source;
    std::vector<PanelRequest> requests;
    int displayFlags[2] = {0, 1};
    std::u16string settings, startSettings;
    bool developing = false;
    bool previewSuspended = false;
    CViewLayerStack layers;
};
