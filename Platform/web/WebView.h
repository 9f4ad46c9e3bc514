// A web page inside a window: a Chromium view (Qt WebEngine) placed in the
// client area of a host window of the window system, with the page's
// behaviour set by options, its events reported to one listener, page
// alerts handed to the listener, and one object of the program's reachable
// from the page as `window.external`. No Qt here: callers see our own types.
//
//   web::ViewOptions options;
//   options.scrollBars = false;
//   auto view = web::WebView::Create(hostWindow, options, &listener);
//   view->SetRect(RECT{0, 0, 300, 200});
//   view->Navigate(u"file:///.../start.html");
//
// Every page runs in one private in-memory profile of the process: nothing
// is stored on disk, and pages keep the engine's default restrictions
// (remote pages cannot read local files, local pages cannot reach remote
// addresses). Link schemes of the program are registered before the GUI
// starts (`AddLinkScheme` from a static initializer); their requests go to a
// resolver that names the page to load instead, or fail.
//
// When the program runs as root (as CI does), the engine's sandbox cannot
// start, so it is switched off for that case only.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace web
{

struct ViewOptions
{
    bool contextMenu = false; // the page's own context menu
    bool scrollBars = true;
    bool selectText = true;   // false: nothing on the page can be selected
    bool acceptDrops = false; // files and links dropped on the page
    bool border3D = true;     // the host window's sunken client edge
};

// Kinds of navigation, as the engine reports them.
enum class NavigationKind
{
    Link = 0,
    Typed = 1, // Navigate, SetHtml
    FormSubmitted = 2,
    BackForward = 3,
    Reload = 4,
    Other = 5,
    Redirect = 6,
};

// Errors reported with OnLoadFailed: an HTTP status (400 ...) or one of the
// engine's network errors (negative).
inline constexpr int kLoadErrorFileNotFound = -6;
inline constexpr int kLoadErrorAborted = -3;

class ViewListener
{
public:
    virtual ~ViewListener() = default;
    // Before the view leaves its page (links, scripts, Navigate, history,
    // frames); false keeps the current page.
    virtual bool OnBeforeNavigate(const std::u16string& url, NavigationKind kind, bool mainFrame);
    virtual void OnLoadStarted(const std::u16string& url);
    virtual void OnLoadProgress(int percent);
    virtual void OnLoadFinished(const std::u16string& url);
    virtual void OnLoadFailed(const std::u16string& url, int code);
    virtual void OnTitleChanged(const std::u16string& title);
    // The link under the pointer; empty when it leaves.
    virtual void OnLinkHovered(const std::u16string& url);
    virtual void OnHistoryChanged(bool canGoBack, bool canGoForward);
    // A page's alert(); the page waits until this returns.
    virtual void OnAlert(const std::u16string& text);
};

// The program's object reachable from the page: `window.external.Name(a, b)`
// calls Invoke(u"Name", {a, b}) (arguments as text) and gives the page a
// promise of the answer. Calls made before the page's link to the program
// is up wait for it.
class ExternalObject
{
public:
    virtual ~ExternalObject() = default;
    virtual std::u16string Invoke(const std::u16string& method, const std::vector<std::u16string>& args) = 0;
};

class WebView
{
public:
    // Null when `host` is not a window of this thread.
    static std::unique_ptr<WebView> Create(HWND host, const ViewOptions& options, ViewListener* listener);
    virtual ~WebView() = default;

    virtual HWND Host() const = 0;
    virtual void Navigate(const std::u16string& url) = 0;
    // A page from text; relative addresses resolve against `baseUrl`.
    virtual void SetHtml(const std::u16string& html, const std::u16string& baseUrl) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual std::u16string Url() const = 0;
    virtual std::u16string Title() const = 0;
    // Where the page sits, in the host's client coordinates.
    virtual void SetRect(const RECT& rect) = 0;
    virtual RECT Rect() const = 0;
    virtual void Show(bool show) = 0;
    virtual void Focus() = 0;
    // Null removes it; not owned.
    virtual void SetExternal(ExternalObject* object) = 0;
    // Runs a script in the page; `done` gets its result as text (empty for
    // undefined) once the page answers.
    virtual void RunScript(const std::u16string& script, std::function<void(const std::u16string&)> done) = 0;
    virtual const ViewOptions& Options() const = 0;
    // What the engine was told, for checks: whether it shows a context menu,
    // scroll bars and accepts drops.
    virtual bool ShowsContextMenu() const = 0;
    virtual bool ShowsScrollBars() const = 0;
    virtual bool AcceptsDrops() const = 0;
};

// Registers a scheme (lower case, without ':') that the program handles
// itself; takes effect only before the GUI starts.
void AddLinkScheme(const char* scheme);
// What a request of a registered scheme loads instead: the resolver gets the
// whole address and answers the address to load, or empty to fail the
// request. Null removes it (every request then fails).
using LinkSchemeResolver = std::function<std::u16string(const std::u16string& url)>;
void SetLinkSchemeResolver(const char* scheme, LinkSchemeResolver resolver);

} // namespace web
