// The web view over Qt WebEngine (see WebView.h).

#include "Platform/web/WebView.h"

#include "Platform/win32/Threads.h"
#include "Platform/windows/HostedWidget.h"
#include "Platform/windows/Window.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The engine's own code frees some objects through a base of another size,
// which AddressSanitizer reports as a new-delete type mismatch on every
// page. Only processes that link the web layer turn that one check off.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

#if defined(__SANITIZE_THREAD__)
// The engine runs dozens of threads that share memory through its own
// atomics and locks and through the C++ library, none of it instrumented, so
// ThreadSanitizer sees its accesses without their order. Processes that link
// the web layer watch accesses from instrumented code only.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace web
{

// ---- listener defaults -------------------------------------------------------------------

bool ViewListener::OnBeforeNavigate(const std::u16string&, NavigationKind, bool) { return true; }
void ViewListener::OnLoadStarted(const std::u16string&) {}
void ViewListener::OnLoadProgress(int) {}
void ViewListener::OnLoadFinished(const std::u16string&) {}
void ViewListener::OnLoadFailed(const std::u16string&, int) {}
void ViewListener::OnTitleChanged(const std::u16string&) {}
void ViewListener::OnLinkHovered(const std::u16string&) {}
void ViewListener::OnHistoryChanged(bool, bool) {}
void ViewListener::OnAlert(const std::u16string&) {}

namespace
{
QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

std::vector<std::string>& Schemes()
{
    static std::vector<std::string> schemes;
    return schemes;
}

std::map<std::string, LinkSchemeResolver>& Resolvers()
{
    static std::map<std::string, LinkSchemeResolver> resolvers;
    return resolvers;
}

// Settled before Qt starts: Chromium shares its GL contexts with Qt's, and a
// root process runs without the sandbox.
void PrepareEngine()
{
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// The engine's table of schemes is one per process and takes entries only
// before the application object exists. A scheme goes in when it is added
// (from a static initializer), not from the before-start hook: a shared
// library's copy of this layer never sees its hooks run, as the program's
// copy makes the application object. Another copy may have entered the same
// name already.
void RegisterWithEngine(const std::string& name)
{
    const QByteArray key = QByteArray::fromStdString(name);
    if (QWebEngineUrlScheme::schemeByName(key).name() == key)
        return;
    QWebEngineUrlScheme scheme(key);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

[[maybe_unused]] const bool prepared = (win::AddBeforeGuiStart(&PrepareEngine), true);

// Requests of the program's schemes: redirected to the resolver's address, or failed.
class SchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        auto it = Resolvers().find(url.scheme().toLower().toStdString());
        const std::u16string target = it != Resolvers().end() && it->second ? it->second(U(url.toString())) : u"";
        if (target.empty())
        {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QUrl next(Q(target));
        if (!next.isValid() || next.scheme().compare(url.scheme(), Qt::CaseInsensitive) == 0)
        {
            job->fail(QWebEngineUrlRequestJob::UrlInvalid); // never a loop through the scheme itself
            return;
        }
        job->redirect(next);
    }
};

// The engine's threads run on while the process's static objects are
// destroyed, and Qt's application object, whose end would shut the engine
// down first, lives as long as the process: a process that used the engine
// ends straight after the exit handlers made after its first page, with its
// output flushed, instead of crashing in that teardown now and then.
void EndWithoutTeardown(int status, void*)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

// One in-memory profile for every view of the process.
QWebEngineProfile* Profile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile)
    {
        static const bool endsQuietly = ::on_exit(EndWithoutTeardown, nullptr) == 0;
        (void)endsQuietly;
        profile = new QWebEngineProfile(qApp); // no storage name: off the record
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        auto* handler = new SchemeHandler(profile);
        for (const std::string& name : Schemes())
            profile->installUrlSchemeHandler(QByteArray::fromStdString(name), handler);
    }
    return profile;
}

// The page's side of window.external: a proxy whose every method goes over
// the web channel to `invoke`, waiting for the channel first.
const char kExternalScript[] = R"JS(
(function() {
  var ready = new Promise(function(resolve) {
    function start() {
      new QWebChannel(qt.webChannelTransport, function(channel) { resolve(channel.objects.external); });
    }
    if (window.qt && qt.webChannelTransport) start(); else document.addEventListener('DOMContentLoaded', start);
  }).then(function(object) {
    object.__lumioLoaded = function(href) { object.documentLoaded(href); };
    return object;
  });
  if (window === window.top)
    window.addEventListener('load', function() {
      var href = location.href;
      ready.then(function(object) { object.__lumioLoaded(href); });
    });
  window.external = new Proxy({}, { get: function(target, name) {
    if (typeof name !== 'string' || name === 'then') return undefined;
    return function() {
      var args = Array.prototype.map.call(arguments, String);
      return ready.then(function(object) {
        return new Promise(function(resolve) { object.invoke(name, args, resolve); });
      });
    };
  }});
})();
)JS";

const char kNoSelectionScript[] = R"JS(
(function() {
  var style = document.createElement('style');
  style.textContent = '* { user-select: none !important; -webkit-user-select: none !important; }';
  (document.head || document.documentElement).appendChild(style);
})();
)JS";

NavigationKind KindOf(QWebEnginePage::NavigationType type)
{
    switch (type)
    {
    case QWebEnginePage::NavigationTypeLinkClicked: return NavigationKind::Link;
    case QWebEnginePage::NavigationTypeTyped: return NavigationKind::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted: return NavigationKind::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return NavigationKind::BackForward;
    case QWebEnginePage::NavigationTypeReload: return NavigationKind::Reload;
    case QWebEnginePage::NavigationTypeRedirect: return NavigationKind::Redirect;
    default: return NavigationKind::Other;
    }
}
} // namespace

// The object the web channel publishes as "external".
class ExternalBridge : public QObject
{
    Q_OBJECT
public:
    ExternalObject* object = nullptr;
    std::function<void(const QString&)> loaded;
    // The top document's load event, from the page.
    Q_INVOKABLE void documentLoaded(const QString& href)
    {
        if (loaded)
            loaded(href);
    }
    Q_INVOKABLE QString invoke(const QString& method, const QStringList& args)
    {
        if (!object)
            return QString();
        std::vector<std::u16string> list;
        for (const QString& a : args)
            list.push_back(U(a));
        return Q(object->Invoke(U(method), list));
    }
};

namespace
{
class Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile* profile, QObject* parent, ViewListener* listener)
        : QWebEnginePage(profile, parent), listener(listener)
    {
    }
    ViewListener* listener;
    // Main-frame addresses the listener refused: the engine may still report
    // their start and abort, which are not loads of the page.
    QList<QUrl> refused;
    // Documents whose end one source reported, awaiting the other's report.
    QSet<QString> awaitingEngine;
    QSet<QString> awaitingPage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const bool go = !listener || listener->OnBeforeNavigate(U(url.toString()), KindOf(type), isMainFrame);
        if (!go && isMainFrame)
            refused.append(url);
        if (go && isMainFrame)
        {
            const QString next = url.toString(); // a new document: its end is reported anew
            awaitingEngine.remove(next);
            awaitingPage.remove(next);
        }
        return go;
    }
    void javaScriptAlert(const QUrl&, const QString& text) override
    {
        if (listener)
            listener->OnAlert(U(text));
    }
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

class View final : public WebView
{
public:
    View(HWND host, QWidget* parent, const ViewOptions& options, ViewListener* listener)
        : host(host), options(options), listener(listener)
    {
        view = new QWebEngineView(parent);
        page = new Page(Profile(), view, listener);
        view->setPage(page);
        view->setContextMenuPolicy(options.contextMenu ? Qt::DefaultContextMenu : Qt::NoContextMenu);
        view->setAcceptDrops(options.acceptDrops);
        page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, options.scrollBars);
        page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        // Local pages stay local: they cannot reach remote addresses.
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

        bridge = new ExternalBridge;
        bridge->setParent(view);
        bridge->loaded = [this](const QString& href) { DocumentLoaded(href); };
        channel = new QWebChannel(page);
        channel->registerObject(QStringLiteral("external"), bridge);
        page->setWebChannel(channel);
        AddScript(QStringLiteral("lumio-external"), QWebEngineScript::DocumentCreation, ChannelScript() + kExternalScript);
        if (!options.selectText)
            AddScript(QStringLiteral("lumio-no-selection"), QWebEngineScript::DocumentReady, kNoSelectionScript);

        QObject::connect(page, &QWebEnginePage::loadingChanged, view, [this](const QWebEngineLoadingInfo& info) {
            Loading(info);
        });
        QObject::connect(page, &QWebEnginePage::loadProgress, view, [this](int percent) {
            if (this->listener)
                this->listener->OnLoadProgress(percent);
        });
        QObject::connect(page, &QWebEnginePage::titleChanged, view, [this](const QString& title) {
            if (this->listener)
                this->listener->OnTitleChanged(U(title));
        });
        QObject::connect(page, &QWebEnginePage::linkHovered, view, [this](const QString& url) {
            if (this->listener)
                this->listener->OnLinkHovered(U(url));
        });
        QObject::connect(page, &QWebEnginePage::urlChanged, view, [this](const QUrl&) { History(); });

        SetBorder(options.border3D);
        RECT client{};
        GetClientRect(host, &client);
        SetRect(client);
        win::SetHostedWidget(host, view);
        view->show();
    }

    ~View() override
    {
        if (view)
        {
            win::SetHostedWidget(host, nullptr);
            // Nothing the engine still sends reaches this object or its listener.
            QObject::disconnect(page, nullptr, view, nullptr);
            page->listener = nullptr;
            bridge->loaded = nullptr;
            bridge->object = nullptr;
            delete view; // the page, channel and bridge with it
        }
    }

    HWND Host() const override { return host; }
    void Navigate(const std::u16string& url) override
    {
        if (view)
            view->load(QUrl(Q(url)));
    }
    void SetHtml(const std::u16string& html, const std::u16string& baseUrl) override
    {
        if (view)
            view->setHtml(Q(html), QUrl(Q(baseUrl)));
    }
    void GoBack() override
    {
        if (view)
            view->back();
    }
    void GoForward() override
    {
        if (view)
            view->forward();
    }
    void Reload() override
    {
        if (view)
            view->reload();
    }
    void Stop() override
    {
        if (view)
            view->stop();
    }
    bool CanGoBack() const override { return view && page->history()->canGoBack(); }
    bool CanGoForward() const override { return view && page->history()->canGoForward(); }
    std::u16string Url() const override { return view ? U(page->url().toString()) : std::u16string(); }
    std::u16string Title() const override { return view ? U(page->title()) : std::u16string(); }

    void SetRect(const RECT& r) override
    {
        rect = r;
        if (!view)
            return;
        // The host's widget covers its whole window: place the page below
        // its frame, in the client area.
        POINT origin{0, 0};
        ClientToScreen(host, &origin);
        RECT window{};
        GetWindowRect(host, &window);
        view->setGeometry(origin.x - window.left + r.left, origin.y - window.top + r.top,
                          std::max(0L, static_cast<long>(r.right - r.left)),
                          std::max(0L, static_cast<long>(r.bottom - r.top)));
    }
    RECT Rect() const override { return rect; }
    void Show(bool show) override
    {
        if (view)
            view->setVisible(show);
    }
    void Focus() override
    {
        if (view)
            view->setFocus();
    }
    void SetExternal(ExternalObject* object) override
    {
        if (bridge)
            bridge->object = object;
    }
    void RunScript(const std::u16string& script, std::function<void(const std::u16string&)> done) override
    {
        if (!view)
            return;
        page->runJavaScript(Q(script), [done = std::move(done)](const QVariant& result) {
            if (done)
                done(result.isValid() ? U(result.toString()) : std::u16string());
        });
    }
    const ViewOptions& Options() const override { return options; }
    bool ShowsContextMenu() const override { return view && view->contextMenuPolicy() != Qt::NoContextMenu; }
    bool ShowsScrollBars() const override
    {
        return view && page->settings()->testAttribute(QWebEngineSettings::ShowScrollBars);
    }
    bool AcceptsDrops() const override { return view && view->acceptDrops(); }

private:
    static QString ChannelScript()
    {
        static const QString source = [] {
            QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }();
        return source;
    }

    void AddScript(const QString& name, QWebEngineScript::InjectionPoint at, const QString& source)
    {
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(at);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(true);
        script.setSourceCode(source);
        page->scripts().insert(script);
    }

    void SetBorder(bool sunken)
    {
        const LONG_PTR ex = GetWindowLongPtrW(host, GWL_EXSTYLE);
        const LONG_PTR next = sunken ? (ex | WS_EX_CLIENTEDGE) : (ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
        if (next == ex)
            return;
        SetWindowLongPtrW(host, GWL_EXSTYLE, next);
        SetWindowPos(host, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    // The engine's load reports are not reliable around a refused
    // navigation: it may end the next load early with no error, report its
    // abort under the next address, or drop the next load's start and end.
    // So a load ends with the top document's own load event (through the web
    // channel) or the engine's success, whichever comes first, once a
    // document; failures are the engine's real errors only.
    void Loading(const QWebEngineLoadingInfo& info)
    {
        if (!listener)
            return;
        const std::u16string url = U(info.url().toString());
        switch (info.status())
        {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (!page->refused.contains(info.url()))
                listener->OnLoadStarted(url);
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus: Finished(info.url().toString(), true); break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (info.errorDomain() != QWebEngineLoadingInfo::NoErrorDomain && !page->refused.contains(info.url()))
                listener->OnLoadFailed(url, info.errorCode());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus: break; // stopped or replaced: no error
        }
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            page->refused.removeAll(info.url());
        History();
    }

    // The top document's load event.
    void DocumentLoaded(const QString& href)
    {
        if (!view || (href != page->url().toString() && href != page->requestedUrl().toString()))
            return; // an error page, or a page left already
        Finished(href, false);
        History();
    }

    void Finished(const QString& url, bool byEngine)
    {
        // A document reported by one source waits for the other's report,
        // which is then the same end again.
        QSet<QString>& mine = byEngine ? page->awaitingEngine : page->awaitingPage;
        if (mine.remove(url))
            return;
        (byEngine ? page->awaitingPage : page->awaitingEngine).insert(url);
        if (listener)
            listener->OnLoadFinished(U(url));
    }

    void History()
    {
        if (!view)
            return;
        const bool back = page->history()->canGoBack();
        const bool forward = page->history()->canGoForward();
        if (back == lastBack && forward == lastForward)
            return;
        lastBack = back;
        lastForward = forward;
        if (listener)
            listener->OnHistoryChanged(back, forward);
    }

    HWND host;
    ViewOptions options;
    ViewListener* listener;
    QPointer<QWebEngineView> view;
    Page* page = nullptr;
    ExternalBridge* bridge = nullptr;
    QWebChannel* channel = nullptr;
    RECT rect{};
    bool lastBack = false;
    bool lastForward = false;
};
} // namespace

std::unique_ptr<WebView> WebView::Create(HWND host, const ViewOptions& options, ViewListener* listener)
{
    if (!IsWindow(host) || GetWindowThreadProcessId(host, nullptr) != GetCurrentThreadId())
        return nullptr;
    QWidget* parent = win::WidgetOfWindow(host);
    if (!parent)
        return nullptr;
    return std::make_unique<View>(host, parent, options, listener);
}

void AddLinkScheme(const char* scheme)
{
    if (!scheme || !*scheme)
        return;
    for (const std::string& s : Schemes())
        if (s == scheme)
            return;
    Schemes().emplace_back(scheme);
    if (!QCoreApplication::instance())
        RegisterWithEngine(scheme);
}

void SetLinkSchemeResolver(const char* scheme, LinkSchemeResolver resolver)
{
    if (!scheme)
        return;
    if (resolver)
        Resolvers()[scheme] = std::move(resolver);
    else
        Resolvers().erase(scheme);
}

} // namespace web

#include "WebView.moc"
