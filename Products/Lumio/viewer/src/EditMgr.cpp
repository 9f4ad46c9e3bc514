// The viewer's least edit and develop engine.
#include "Products/Lumio/viewer/EditMgr.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/Scale.h"
#include "Platform/windows/Window.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/viewer/HostInterfaces.h"

#include <algorithm>

namespace
{
// The engine's view background (the viewer's picture area's).
constexpr COLORREF kViewBackground = RGB(0, 0, 0);
} // namespace

CEditMgr::CEditMgr() = default;

CEditMgr::~CEditMgr()
{
    if (view)
    {
        view->SetImage(static_cast<Image*>(nullptr), ImageView::kNoRedraw, 0);
        view->DeleteThis();
        view = nullptr;
    }
}

bool CEditMgr::Init(const Options& options)
{
    host = options.host;
    if (!view && options.parent)
    {
        view = new ImageView(AfxGetResourceHandle(), options.parent);
        view->SetBackgroundColor(kViewBackground);
        ShowWindow(view->GetWindow(), SW_HIDE);
    }
    return view != nullptr;
}

int CEditMgr::Close(bool keepMode)
{
    (void)keepMode;
    // The view goes with the mode (Init makes it again).
    source = CDIBPtr();
    if (view)
    {
        view->SetImage(static_cast<Image*>(nullptr), ImageView::kNoRedraw, 0);
        view->DeleteThis();
        view = nullptr;
    }
    requests.clear();
    return 1;
}

void CEditMgr::SetSource(CDIBPtr picture, CDIBPtr mask)
{
    (void)mask;
    source = picture;
    if (!view)
        return;
    if (picture.IsNull())
    {
        view->SetImage(static_cast<Image*>(nullptr), 0, 0);
        return;
    }
    auto* shown = new Image();
    shown->AttachDIB(picture);
    view->SetImage(shown, ImageView::kOwnsImage, 0);
    Fit();
}

void CEditMgr::Fit()
{
    if (!view || source.IsNull())
        return;
    RECT client{};
    GetClientRect(GetParent(view->GetWindow()), &client);
    if (client.right <= 0 || client.bottom <= 0)
        return;
    // The whole picture in the view's host, never enlarged, centred there.
    const double zoom = std::min({1.0, double(client.right) / source->GetWidth(), double(client.bottom) / source->GetHeight()});
    view->SetZoom(zoom, true);
    view->UpdateChildPosition();
}

void CEditMgr::Refresh()
{
    if (view)
        InvalidateRect(view->GetWindow(), nullptr, TRUE);
}

void CEditMgr::ReleaseFilterState() { requests.clear(); }

HWND CEditMgr::GetViewWindow() const { return view ? view->GetWindow() : nullptr; }


void CEditMgr::ShowView(bool show)
{
    if (view)
    {
        ShowWindow(view->GetWindow(), show ? SW_SHOW : SW_HIDE);
        if (show)
            Fit();
    }
}

void CEditMgr::OpenPanelGroup(const WCHAR* group, int page, int effects, int immediate)
{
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
    startSettings = settings;
}

void CEditMgr::DevelopModeSetSourceDIB(CDIBPtr picture) { SetSource(picture, CDIBPtr()); }

void CEditMgr::SetDevelopSettingsText(const std::u16string& text) { settings = text; }

CDIBPtr CEditMgr::GetDevelopedImage(int limit, int secondLimit, int* outputFlag, int requestFlags)
{
    (void)requestFlags;
    if (outputFlag)
        *outputFlag = 0;
    if (source.IsNull())
        return CDIBPtr();
    const int most = std::max(1, secondLimit > 0 ? std::min(limit, secondLimit) : limit);
    const int width = source->GetWidth(), height = source->GetHeight();
    if (limit <= 0 || (width <= most && height <= most))
        return source;
    const double scale = std::min(double(most) / width, double(most) / height);
    return IP_ScaleDIBCopy(source, std::max(1, int(width * scale + 0.5)), std::max(1, int(height * scale + 0.5)),
                           /*quality=*/5, nullptr, nullptr);
}

void CEditMgr::FinishDevelopMode(bool leave, bool save)
{
    (void)save;
    if (host)
        host->OnDoneDevelopMode(GetDevelopedImage(0, 0, nullptr, 0), source, 0, leave ? 1 : 0, CDIBPtr(), 0);
}

void CEditMgr::EndDevelopSession()
{
    developing = false;
    startSettings = settings;
}
