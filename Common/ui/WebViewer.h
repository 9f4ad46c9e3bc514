// The web viewer: a child window showing one web page, kept quiet and
// self-contained (no context menu, no sunken edge), with every navigation
// offered to a hook that may refuse it, page alerts shown as the program's
// own message boxes under a caption, and an object of the program reachable
// from the page as `window.external`.
//
//   CWebViewerCtrl viewer;
//   viewer.Create(WS_CHILD | WS_VISIBLE, rect, parent, IDC_MAP, nullptr);
//   viewer.SetNavigationHook(&hooks);
//   viewer.SetMessageCaption(u"Map");
//   viewer.Navigate(u"file:///.../map.html");
//
// Pages keep the engine's default restrictions: a remote page cannot read
// local files and a local page cannot reach remote addresses.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Platform/web/WebView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CWebViewerCtrl;

// What a page's document offers its holder: the address and title it had
// when it was taken; empty when there was no document.
class HtmlDocumentWrapper
{
public:
    HtmlDocumentWrapper(std::u16string url, std::u16string title) : url(std::move(url)), title(std::move(title)) {}
    const std::u16string& GetUrl() const { return url; }
    const std::u16string& GetTitle() const { return title; }

private:
    std::u16string url;
    std::u16string title;
};

// Told of the viewer's navigations. Text arguments may be null.
class IWebNavigationHook
{
public:
    virtual ~IWebNavigationHook() = default;
    // false refuses the navigation; `postData` is the form's data, null for none.
    virtual bool OnBeforeNavigate(CWebViewerCtrl* browser, LPCWSTR url, DWORD flags, LPCWSTR targetFrame,
                                  const std::vector<BYTE>* postData, LPCWSTR headers) = 0;
    virtual void OnDocumentComplete(LPCWSTR currentUrl, LPCWSTR documentUrl) = 0;
    virtual void OnProgressChange(long progress, long maximum) = 0;
    // false cancels the error page.
    virtual bool OnNavigateError(CWebViewerCtrl* browser, LPCWSTR url, LPCWSTR targetFrame, long statusCode) = 0;
};

// Navigation flags the hook is given.
inline constexpr DWORD kWebNavigateFromLink = 0x40;

class CWebViewerCtrl : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    // The maximum the hook's progress is out of.
    static constexpr long kProgressMaximum = 100;

    CWebViewerCtrl();
    ~CWebViewerCtrl() override;

    // A child window titled "WebViewerCtrl" with the page in it; false when
    // the window or its page cannot be made. `dropTarget` non-null lets
    // files and links be dropped on the page.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, void* dropTarget);

    void SetNavigationHook(IWebNavigationHook* hook) { m_hook = hook; }
    // Null: page alerts show under the viewer's own title.
    void SetMessageCaption(LPCWSTR caption);
    // Null removes it; not owned.
    void SetExternal(web::ExternalObject* object);

    // false without a page.
    bool Navigate(LPCWSTR url);
    bool GoBack();
    bool GoForward();
    bool Refresh();
    // The page's document, owned by the caller; null without a page.
    std::unique_ptr<HtmlDocumentWrapper> GetDocument() const;
    // The last address navigated to or let through by the hook.
    const std::u16string& GetCurrentUrl() const { return m_currentUrl; }
    web::WebView* GetView() const { return m_view.get(); }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    int OnCreate(LPCREATESTRUCTW create);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDestroy();

private:
    class Listener;
    std::unique_ptr<Listener> m_listener;
    std::unique_ptr<web::WebView> m_view;
    IWebNavigationHook* m_hook = nullptr;
    web::ExternalObject* m_external = nullptr;
    std::optional<std::u16string> m_caption;
    std::u16string m_currentUrl;
    void* m_dropTarget = nullptr;
};
