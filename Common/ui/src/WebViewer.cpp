// The web viewer (see WebViewer.h).

#include "Common/ui/WebViewer.h"

#include "Platform/windows/MessageBox.h"

namespace
{
const WCHAR kViewerTitle[] = u"WebViewerCtrl";
constexpr int kCaptionChars = 260;
} // namespace

class CWebViewerCtrl::Listener final : public web::ViewListener
{
public:
    explicit Listener(CWebViewerCtrl* owner) : owner(owner) {}

    bool OnBeforeNavigate(const std::u16string& url, web::NavigationKind kind, bool mainFrame) override
    {
        if (!owner->m_hook)
            return true;
        const DWORD flags = kind == web::NavigationKind::Link ? kWebNavigateFromLink : 0;
        const bool go = owner->m_hook->OnBeforeNavigate(owner, url.c_str(), flags, mainFrame ? nullptr : u"_frame",
                                                        nullptr, nullptr);
        if (go && mainFrame)
            owner->m_currentUrl = url;
        return go;
    }
    void OnLoadProgress(int percent) override
    {
        if (owner->m_hook)
            owner->m_hook->OnProgressChange(percent, kProgressMaximum);
    }
    void OnLoadFinished(const std::u16string& url) override
    {
        if (owner->m_hook)
            owner->m_hook->OnDocumentComplete(owner->m_currentUrl.c_str(), url.c_str());
    }
    void OnLoadFailed(const std::u16string& url, int code) override
    {
        if (owner->m_hook)
            (void)owner->m_hook->OnNavigateError(owner, url.c_str(), nullptr, code);
    }
    void OnAlert(const std::u16string& text) override
    {
        WCHAR title[kCaptionChars] = {};
        if (!owner->m_caption)
            ::GetWindowTextW(owner->m_hWnd, title, kCaptionChars);
        ::MessageBoxW(owner->m_hWnd, text.c_str(), owner->m_caption ? owner->m_caption->c_str() : title,
                      MB_OK | MB_ICONEXCLAMATION);
    }

private:
    CWebViewerCtrl* owner;
};

BEGIN_MESSAGE_MAP(CWebViewerCtrl, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWebViewerCtrl::CWebViewerCtrl() : m_listener(std::make_unique<Listener>(this)) {}

CWebViewerCtrl::~CWebViewerCtrl()
{
    m_view.reset();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

BOOL CWebViewerCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, void* dropTarget)
{
    LPCWSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                      static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)),
                                      ::LoadIconW(nullptr, IDI_APPLICATION));
    if (!cls)
        return FALSE;
    m_dropTarget = dropTarget;
    return CWnd::Create(cls, kViewerTitle, style, rect, parent, id) && m_view;
}

int CWebViewerCtrl::OnCreate(LPCREATESTRUCTW)
{
    web::ViewOptions options;
    options.contextMenu = false;
    options.border3D = false;
    options.acceptDrops = m_dropTarget != nullptr;
    m_view = web::WebView::Create(m_hWnd, options, m_listener.get());
    if (!m_view)
        return -1;
    m_view->SetExternal(m_external);
    return 0;
}

void CWebViewerCtrl::OnSize(UINT, int cx, int cy)
{
    if (m_view)
        m_view->SetRect(RECT{0, 0, cx, cy});
}

BOOL CWebViewerCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CWebViewerCtrl::OnDestroy()
{
    m_view.reset();
    CWnd::OnDestroy();
}

BOOL CWebViewerCtrl::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

void CWebViewerCtrl::SetMessageCaption(LPCWSTR caption)
{
    if (caption)
        m_caption = std::u16string(caption);
    else
        m_caption.reset();
}

void CWebViewerCtrl::SetExternal(web::ExternalObject* object)
{
    m_external = object;
    if (m_view)
        m_view->SetExternal(object);
}

bool CWebViewerCtrl::Navigate(LPCWSTR url)
{
    if (!m_view)
        return false;
    m_currentUrl = url ? url : u"";
    m_view->Navigate(m_currentUrl);
    return true;
}

bool CWebViewerCtrl::GoBack()
{
    if (!m_view)
        return false;
    m_view->GoBack();
    return true;
}

bool CWebViewerCtrl::GoForward()
{
    if (!m_view)
        return false;
    m_view->GoForward();
    return true;
}

bool CWebViewerCtrl::Refresh()
{
    if (!m_view)
        return false;
    m_view->Reload();
    return true;
}

std::unique_ptr<HtmlDocumentWrapper> CWebViewerCtrl::GetDocument() const
{
    if (!m_view)
        return nullptr;
    return std::make_unique<HtmlDocumentWrapper>(m_view->Url(), m_view->Title());
}
