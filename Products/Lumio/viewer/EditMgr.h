// CEditMgr: the viewer's edit and develop engine in its least form. It shows
// its source unchanged in one view window, is never busy, records the panel
// groups it is asked to open, gives its source fitted to a size limit as the
// developed picture, keeps the develop page's settings text, and calls the
// host's OnDoneDevelopMode when asked to finish develop mode. The filter
// panels, the develop page and the rendering come with the edit subsystem.
//
//     CEditMgr engine;
//     engine.Init({.parent = area, .host = &host});
//     engine.SetSource(picture, CDIBPtr());
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

class IHostAppCB;
class ImageView;

class CEditMgr
{
public:
    struct Options
    {
        HWND parent = nullptr;      // the window the view is a child of
        IHostAppCB* host = nullptr; // the viewer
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
    ~CEditMgr();
    CEditMgr(const CEditMgr&) = delete;
    CEditMgr& operator=(const CEditMgr&) = delete;

    // Makes the view (hidden); false when it cannot be made.
    bool Init(const Options& options);
    bool IsInitialized() const { return view != nullptr; }
    // Lets the source and the view go: 1 (the least engine always agrees).
    int Close(bool keepMode);
    // The picture the view shows (and the mask it keeps, unused here).
    void SetSource(CDIBPtr picture, CDIBPtr mask);
    CDIBPtr GetSource() const { return source; }
    void Refresh();
    void ReleaseFilterState();
    // The view's window, centred in its parent.
    HWND GetViewWindow() const;
    ImageView* GetView() const { return view; }
    void ShowView(bool show);
    // The whole source in the view, never enlarged.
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

private:
    IHostAppCB* host = nullptr;
    ImageView* view = nullptr;
    CDIBPtr source;
    std::vector<PanelRequest> requests;
    int displayFlags[2] = {0, 1};
    std::u16string settings, startSettings;
    bool developing = false;
};
