// The viewer's least edit and develop engine.
#include "Products/Lumio/viewer/EditMgr.h"

#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/viewer/HostInterfaces.h"

#include <algorithm>

CEditMgr::CEditMgr() = default;

// Close may already have run; a second pass finds no pane and has nothing left to detach.
CEditMgr::~CEditMgr() { Close(/*keepMode=*/false); }

// On failure host and viewHost are already stored, but pane is not, so the methods that need a
// pane do nothing.
bool CEditMgr::Init(const Options& options)
{
    host = options.host;
    viewHost = options.viewHost;
    if (!options.pane || !options.pane->m_hWnd)
        return false;
    pane = options.pane;
    // The views point back to this engine without owning it, so Close has to clear these pointers
    // before the engine goes away.
    for (CEditDIBView* view : {pane->GetMainView(), pane->GetPreviewView(), pane->GetCompareView()})
        view->SetEditMgr(this);
    return true;
}

int CEditMgr::Close(bool keepMode)
{
    (void)keepMode;
    // The pane stays with the frame; it lets go of the source and of this engine.
    layers.Drop();
    source = CDIBPtr();
    if (pane)
    {
        if (pane->m_hWnd)
            pane->SetMainImage(CDIBPtr(), 0);
        // Another engine may have attached itself to the views since; only pointers to this one
        // are cleared.
        for (CEditDIBView* view : {pane->GetMainView(), pane->GetPreviewView(), pane->GetCompareView()})
            if (view->GetEditMgr() == this)
                view->SetEditMgr(nullptr);
        pane = nullptr;
    }
    requests.clear();
    return 1;
}

void CEditMgr::SetSource(CDIBPtr picture, CDIBPtr mask)
{
    (void)mask;
    // Kept even without a pane window, so that GetWorkingImage and GetDevelopedImage work without
    // a display.
    source = picture;
    if (!pane || !pane->m_hWnd)
        return;
    // The source at its full size: the pane's image scale is 1.
    pane->SetMainImage(picture, picture.IsNull() ? 0 : picture->GetWidth());
    if (!picture.IsNull())
        Fit();
}

void CEditMgr::Fit()
{
    if (!pane || !pane->m_hWnd || source.IsNull())
        return;
    // A picture smaller than the pane keeps its own size.
    pane->FitZoom(kFitWhole, /*allowEnlarge=*/FALSE);
}

void CEditMgr::Refresh()
{
    if (pane && pane->GetMainView()->m_hWnd)
        pane->GetMainView()->Invalidate(TRUE);
}

void CEditMgr::ReleaseFilterState() { requests.clear(); }

HWND CEditMgr::GetViewWindow() const { return pane ? pane->GetMainView()->m_hWnd : nullptr; }

void CEditMgr::ShowView(bool show)
{
    if (!pane || !pane->m_hWnd)
        return;
    if (show)
    {
        // Showing always returns to the main tab and fits the picture again, so an earlier zoom is
        // lost. Hiding touches only the main view's window.
        pane->SelectTab(CViewTabManager::MainTabIndex(), TRUE);
        Fit();
    }
    else if (pane->GetMainView()->m_hWnd)
        pane->GetMainView()->ShowWindow(SW_HIDE);
}

void CEditMgr::RequestRender(BOOL mainView, BOOL checkCache, BOOL now, BOOL force)
{
    // Nothing to render: the main view shows the source; it is repainted.
    (void)mainView, (void)checkCache, (void)now, (void)force;
    Refresh();
}

void CEditMgr::RequestRenderIfNotMainView(BOOL mainView, BOOL barView)
{
    (void)mainView, (void)barView;
}

void CEditMgr::BuildLayerStack()
{
    if (pane && pane->GetMainView()->m_hWnd)
        layers.Build(*pane->GetMainView(), GetWorkingImage(/*convert16=*/TRUE));
}

void CEditMgr::DropLayerStack() { layers.Drop(); }

CDIBPtr CEditMgr::GetWorkingImage(BOOL convert16)
{
    // 64 bits per pixel means 16 for each of four channels. Such a source is converted to 24 bits
    // for the caller, while any other depth returns the source itself, shared and not copied.
    if (convert16 && !source.IsNull() && source->GetBitCount() == 64)
        return IP_ConvertRGB16To24(source, nullptr, nullptr);
    return source;
}

void CEditMgr::RefreshPreview(BOOL now)
{
    (void)now;
    Refresh();
}

void CEditMgr::OpenPanelGroup(const WCHAR* group, int page, int effects, int immediate)
{
    // Requests are only recorded here, in the order they arrive, until Close or ReleaseFilterState
    // clears them. A null group is stored as empty text.
    requests.push_back({group ? group : u"", page, effects, immediate});
}

void CEditMgr::SetDisplayFlags(int first, int second)
{
    displayFlags[0] = first;
    displayFlags[1] = second;
}

void CEditMgr::DevelopModePrepareForNewImage(bool raw, const WCHAR* text, int width, int height)
{
    (void)raw;
    (void)width;
    (void)height;
    developing = true;
    settings = text ? text : u"";
    // The starting point of the session; SetDevelopSettingsText later changes settings alone.
    startSettings = settings;
}

void CEditMgr::DevelopModeSetSourceDIB(CDIBPtr picture) { SetSource(picture, CDIBPtr()); }

void CEditMgr::SetDevelopSettingsText(const std::u16string& text) { settings = text; }

// Returns the source scaled down to fit a square whose side is the smaller of the positive limits.
// A source of 6000 by 4000 with limits 1200 and 900 gets a scale of 0.15 and becomes 900 by 600. A
// first limit of 0 or less means full size, whatever the second one says.
CDIBPtr CEditMgr::GetDevelopedImage(int limit, int secondLimit, int* outputFlag, int requestFlags)
{
    (void)requestFlags;
    if (outputFlag)
        *outputFlag = 0;
    if (source.IsNull())
        return CDIBPtr();
    const int most = std::max(1, secondLimit > 0 ? std::min(limit, secondLimit) : limit);
    const int width = source->GetWidth(), height = source->GetHeight();
    // Here the caller receives the source itself, so changing its pixels would change the engine's
    // picture.
    if (limit <= 0 || (width <= most && height <= most))
        return source;
    const double scale = std::min(double(most) / width, double(most) / height);
    // Rounded to the nearest pixel and held at 1 or more, so a very narrow picture does not lose a
    // side.
    return IP_ScaleDIBCopy(source, std::max(1, int(width * scale + 0.5)), std::max(1, int(height * scale + 0.5)),
                           /*quality=*/5, nullptr, nullptr);
}

void CEditMgr::FinishDevelopMode(bool leave, bool save)
{
    (void)save;
    // Two limits of 0 ask for the full size. The host is told while developing is still set;
    // EndDevelopSession clears it in a separate call.
    if (host)
        host->OnDoneDevelopMode(GetDevelopedImage(0, 0, nullptr, 0), source, 0, leave ? 1 : 0, CDIBPtr(), 0);
}

void CEditMgr::EndDevelopSession()
{
    developing = false;
    // The current settings become the new starting point, so they no longer count as a change.
    startSettings = settings;
}
