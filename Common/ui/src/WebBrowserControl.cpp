// The browser control over the web view (see WebBrowserControl.h).

#include "WebBrowserControl.h"

#include "Platform/web/WebView.h"
#include "Platform/windows/MessageBox.h"

namespace uiweb
{
namespace
{
// The program's link scheme is a scheme of the engine, so its links reach
// the host's before-navigate event instead of the desktop.
[[maybe_unused]] const bool schemeAdded = (web::AddLinkScheme("beacon"), true);

constexpr int kTitleChars = 260;
constexpr long kNavigateFlagsNone = 0;

class BrowserControl final : public IWebBrowserControl, private web::ViewListener
{
public:
    BrowserControl(HWND host, std::unique_ptr<web::WebView> view) : host(host), view(std::move(view)) {}

    bool IsNewer() const override { return true; }
    void Navigate(const std::u16string& url) override { view->Navigate(url); }
    // Item-ID lists are the shell's; the host's pages are addresses.
    void Navigate2(const std::vector<BYTE>&) override {}
    void GoBack() override { view->GoBack(); }
    void GoForward() override { view->GoForward(); }
    void GoHome() override { view->Navigate(u"about:blank"); }
    void GoSearch() override {}
    void Refresh() override { view->Reload(); }
    void Stop() override { view->Stop(); }
    void SetRect(const RECT& rect) override { view->SetRect(rect); }
    void Show(bool show) override { view->Show(show); }
    void ActivateUI() override { view->Focus(); }
    // The page takes its keys itself while it has the focus.
    bool TranslateAccelerator(const MSG&) override { return false; }
    void Advise(std::function<void(DISPID, std::vector<WebEventArg>&)> s) override { sink = std::move(s); }
    void Unadvise() override { sink = nullptr; }

    web::ViewListener* Listener() { return this; }

private:
    void Fire(DISPID id, std::vector<WebEventArg> args)
    {
        if (sink)
            sink(id, args);
    }

    bool OnBeforeNavigate(const std::u16string& url, web::NavigationKind, bool mainFrame) override
    {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        // target, URL, flags, target frame, post data, headers, cancel
        Fire(DISPID_BEFORENAVIGATE2, {std::monostate{}, url, kNavigateFlagsNone,
                                      std::u16string(mainFrame ? u"" : u"_frame"), std::monostate{},
                                      std::u16string(), &cancel});
        return cancel != VARIANT_TRUE;
    }
    void OnLoadStarted(const std::u16string&) override { Fire(DISPID_DOWNLOADBEGIN, {}); }
    void OnLoadFinished(const std::u16string& url) override
    {
        Fire(DISPID_NAVIGATECOMPLETE2, {std::monostate{}, url});
        Fire(DISPID_DOWNLOADCOMPLETE, {});
    }
    void OnLoadFailed(const std::u16string& url, int code) override
    {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        // target, URL, frame, status code, cancel
        Fire(DISPID_NAVIGATEERROR, {std::monostate{}, url, std::u16string(), static_cast<long>(code), &cancel});
        Fire(DISPID_DOWNLOADCOMPLETE, {});
    }
    void OnTitleChanged(const std::u16string& title) override { Fire(DISPID_TITLECHANGE, {title}); }
    void OnLinkHovered(const std::u16string& url) override { Fire(DISPID_STATUSTEXTCHANGE, {url}); }
    void OnHistoryChanged(bool back, bool forward) override
    {
        Fire(DISPID_COMMANDSTATECHANGE, {CSC_NAVIGATEBACK, back});
        Fire(DISPID_COMMANDSTATECHANGE, {CSC_NAVIGATEFORWARD, forward});
    }
    // A page's alert in a box of the host, under the host's title.
    void OnAlert(const std::u16string& text) override
    {
        WCHAR caption[kTitleChars] = {};
        GetWindowTextW(host, caption, kTitleChars);
        MessageBoxW(host, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
    }

    HWND host;
    std::unique_ptr<web::WebView> view;
    std::function<void(DISPID, std::vector<WebEventArg>&)> sink;

    friend std::unique_ptr<IWebBrowserControl> uiweb::MakeWebBrowserControl(HWND, int);
};
} // namespace

std::unique_ptr<IWebBrowserControl> MakeWebBrowserControl(HWND host, int hostFlags)
{
    web::ViewOptions options;
    options.contextMenu = (hostFlags & kWebHostContextMenu) != 0;
    options.scrollBars = (hostFlags & kWebHostScrollBars) != 0;
    options.selectText = (hostFlags & kWebHostSelectText) != 0;
    options.acceptDrops = (hostFlags & kWebHostDropTarget) != 0;
    options.border3D = (hostFlags & kWebHostNo3DBorder) == 0;
    // The view reports to the control, which exists only once the view does.
    auto control = std::make_unique<BrowserControl>(host, nullptr);
    control->view = web::WebView::Create(host, options, control->Listener());
    if (!control->view)
        return nullptr;
    return control;
}

} // namespace uiweb
