// The web-browser host, its control container and event sink.

#include "Common/ui/WebApp.h"

#include "OpenLink.h"
#include "WebBrowserControl.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include <array>
#include <map>

namespace
{
// Hosts a browser control in a child window and decides which navigations stay inside it.
// RegisterWindowClass must come before CreateHostWindow; WM_CREATE then builds a CContainer, which
// owns the control, and hooks a CEventSink up to it. Commands go from CWebApp to the control, and
// events come back through CEventSink::Invoke to the On methods, which can cancel a navigation
// through a pointer in the arguments. navigationState is shared between Navigate, which marks the
// program's own page loads, and OnBeforeNavigate2, which sends later links outside. WM_DESTROY
// undoes the wiring before the control goes.
const WCHAR kHostClass[] = u"HTMLCtrlClassName";
const std::u16string kBrowserProgId = u"Shell.Explorer";
const std::u16string kMagicScheme = u"beacon:";
constexpr UINT kSmallIconId = 101;
constexpr int kDefaultSide = 450;
constexpr int kValueChars = 260;

// A static inside a function is built on first use, so factories can be registered even from
// static initialisers in other files.
std::map<std::u16string, CContainer::Factory>& Factories()
{
    static std::map<std::u16string, CContainer::Factory> factories;
    return factories;
}

// The verb's numeric value is the index, so ShellDdeVerb has to keep the order of the keys in
// LoadShellFolderDdeSettings: open, explore, find.
std::array<ShellDdeSetting, 3> ddeSettings;

// Reads a key's unnamed value. A missing key, another type than REG_SZ or a text too long for the
// buffer gives an empty string.
std::u16string DefaultValue(HKEY root, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR buffer[kValueChars] = {};
    // One character is held back from the zeroed buffer, because registry text may be stored
    // without its terminator.
    DWORD size = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    std::u16string value;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        value = buffer;
    RegCloseKey(key);
    return value;
}

// Folds just A to Z, so the result does not depend on the locale: "BEACON:x" matches, and so does
// the bare scheme with nothing after it.
bool StartsWithMagicScheme(const std::u16string& url)
{
    if (url.size() < kMagicScheme.size())
        return false;
    for (std::size_t i = 0; i < kMagicScheme.size(); ++i)
    {
        char16_t c = url[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kMagicScheme[i])
            return false;
    }
    return true;
}

// Null means the argument is absent or has another type. The pointer leads into args and lasts no
// longer than that list.
template <typename T> const T* Arg(const std::vector<WebEventArg>& args, std::size_t i)
{
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

// The text still belongs to args, so a handler that wants to keep it must copy it.
LPCWSTR TextArg(const std::vector<WebEventArg>& args, std::size_t i)
{
    const std::u16string* s = Arg<std::u16string>(args, i);
    return s ? s->c_str() : u"";
}

long NumberArg(const std::vector<WebEventArg>& args, std::size_t i)
{
    const long* n = Arg<long>(args, i);
    return n ? *n : 0;
}

// The argument is itself a pointer to the sender's variable; writing through it is how a handler's
// decision gets back to the control.
VARIANT_BOOL* CancelArg(const std::vector<WebEventArg>& args, std::size_t i)
{
    VARIANT_BOOL* const* p = Arg<VARIANT_BOOL*>(args, i);
    return p ? *p : nullptr;
}
} // namespace

// ---- folder DDE settings ---------------------------------------------------------------

void LoadShellFolderDdeSettings()
{
    const LPCWSTR keys[] = {u"Folder\\shell\\open\\ddeexec", u"Folder\\shell\\explore\\ddeexec",
                            u"Directory\\shell\\find\\ddeexec"};
    for (std::size_t i = 0; i < ddeSettings.size(); ++i)
    {
        const std::u16string key = keys[i];
        ddeSettings[i].command = DefaultValue(HKEY_CLASSES_ROOT, key);
        ddeSettings[i].application = DefaultValue(HKEY_CLASSES_ROOT, key + u"\\Application");
        ddeSettings[i].topic = DefaultValue(HKEY_CLASSES_ROOT, key + u"\\Topic");
    }
}

const ShellDdeSetting& GetShellFolderDdeSetting(ShellDdeVerb verb) { return ddeSettings[static_cast<std::size_t>(verb)]; }

// ---- CContainer ------------------------------------------------------------------------

void CContainer::RegisterControlFactory(const std::u16string& progId, Factory factory)
{
    // Registering an empty factory removes the entry for that name.
    if (factory)
        Factories()[progId] = std::move(factory);
    else
        Factories().erase(progId);
}

CContainer::CContainer() = default;
CContainer::~CContainer() { Close(); }

void CContainer::AddRef() { ++references; }

void CContainer::Release()
{
    if (--references == 0)
        delete this;
}

// The host window and flags have to be set before this, as they are handed to the new control
// here. A registered factory takes precedence over the built-in browser, and if it returns null
// there is no second try.
bool CContainer::CreateControl(const std::u16string& progId)
{
    auto it = Factories().find(progId);
    if (it != Factories().end() && it->second)
        control = it->second(host);
    else if (progId == kBrowserProgId)
        control = uiweb::MakeWebBrowserControl(host, hostFlags); // the web layer's view
    return control != nullptr;
}

void CContainer::Show(bool show)
{
    if (control)
        control->Show(show);
}

void CContainer::ActivateUI()
{
    if (control)
        control->ActivateUI();
}

void CContainer::SetRect(const RECT& rect)
{
    if (control)
        control->SetRect(rect);
}

bool CContainer::TranslateAccelerator(const MSG& msg) { return control && control->TranslateAccelerator(msg); }

// Hides and disconnects the control before destroying it, so its teardown raises no events into
// the sink. A repeated call finds no control and does nothing, which lets the destructor call it
// after OnHostDestroy has.
void CContainer::Close()
{
    if (control)
    {
        control->Show(false);
        control->Unadvise();
    }
    control.reset();
}

// Scroll bars and text selection are permissions in hostFlags but prohibitions in the result, so
// these two tests are inverted: hostFlags of 0 yields both DOCHOSTUIFLAG_SCROLL_NO and
// DOCHOSTUIFLAG_DIALOG.
DWORD CContainer::GetHostInfoFlags() const
{
    DWORD flags = DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY;
    if (!(hostFlags & kWebHostScrollBars))
        flags |= DOCHOSTUIFLAG_SCROLL_NO;
    if (!(hostFlags & kWebHostSelectText))
        flags |= DOCHOSTUIFLAG_DIALOG;
    if (hostFlags & kWebHostNo3DBorder)
        flags |= DOCHOSTUIFLAG_NO3DBORDER;
    return flags;
}

// ---- CEventSink ------------------------------------------------------------------------

void CEventSink::Release()
{
    if (--references == 0)
        delete this;
}

// Unpacks each event by position, so the indexes must match the order in which the control fills
// the list. Missing or mistyped arguments turn into null, 0 or empty text instead of stopping the
// event.
HRESULT CEventSink::Invoke(DISPID id, std::vector<WebEventArg>& args)
{
    if (!owner)
        return S_OK;
    switch (id)
    {
    case DISPID_STATUSTEXTCHANGE: owner->OnStatusTextChange(TextArg(args, 0)); break;
    case DISPID_TITLECHANGE: owner->OnTitleChange(TextArg(args, 0)); break;
    case DISPID_DOWNLOADBEGIN: owner->OnDownloadBegin(); break;
    case DISPID_DOWNLOADCOMPLETE: owner->OnDownloadComplete(); break;
    case DISPID_PROPERTYCHANGE: owner->OnPropertyChange(TextArg(args, 0)); break;
    case DISPID_COMMANDSTATECHANGE:
    {
        const bool* enable = Arg<bool>(args, 1);
        owner->OnCommandStateChange(NumberArg(args, 0), enable && *enable);
        break;
    }
    // The handler's result is dropped; a refusal travels through the cancel pointer at index 6.
    // Target and post data, at 0 and 4, are not passed on.
    case DISPID_BEFORENAVIGATE2:
        // target, URL, flags, target frame, post data, headers, cancel
        (void)owner->OnBeforeNavigate2(Arg<std::u16string>(args, 1), NumberArg(args, 2), TextArg(args, 3),
                                       TextArg(args, 5), CancelArg(args, 6));
        break;
    case DISPID_NAVIGATECOMPLETE2: owner->OnNavigateComplete2(Arg<std::u16string>(args, 1)); break;
    case DISPID_NAVIGATEERROR:
        owner->OnNavigateError(Arg<std::u16string>(args, 1), TextArg(args, 2), NumberArg(args, 3),
                               CancelArg(args, 4));
        break;
    default: break;
    }
    return S_OK;
}

// ---- CMagicURL -------------------------------------------------------------------------

CMagicURL::~CMagicURL() = default;
// False means the link was not handled, and the navigation then goes on under the usual rules.
bool CMagicURL::HandleMagicURL(LPCWSTR, LPWSTR, int) { return false; }

// ---- CWebApp ---------------------------------------------------------------------------

CWebApp::CWebApp(int flags, CMagicURL* handler) : sink(new CEventSink(this)), hostFlags(flags), linkHandler(handler) {}

CWebApp::~CWebApp()
{
    // Destroying the window runs OnHostDestroy, which still uses the sink, so the sink's own
    // release has to come second.
    if (hostWindow && IsWindow(hostWindow))
        DestroyWindow(hostWindow);
    if (sink)
        sink->Release();
}

BOOL CWebApp::RegisterWindowClass(HINSTANCE module)
{
    instance = module;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // An already registered class counts as success. The instance is stored before this test
    // because CreateHostWindow needs it in either case.
    if (GetClassInfoExW(module, kHostClass, &wc))
        return TRUE;
    wc.style = CS_SAVEBITS | CS_OWNDC | CS_DBLCLKS;
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hIconSm = LoadIconW(module, MAKEINTRESOURCEW(kSmallIconId));
    wc.lpszClassName = kHostClass;
    return RegisterClassExW(&wc) != 0;
}

HWND CWebApp::CreateHostWindow(HWND parent, int showCommand)
{
    // Passing this as the creation parameter is what lets HostWindowProc find the object.
    // WM_CREATE is handled inside this call, so hostWindow and the container are set when it
    // returns.
    HWND hwnd = CreateWindowExW(0, kHostClass, u"", WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT, kDefaultSide, kDefaultSide,
                                parent, nullptr, instance, this);
    if (!hwnd)
        return nullptr;
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    return hwnd;
}

LRESULT CWebApp::HostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE precedes WM_CREATE, so the object is in place by then. Messages that come
    // earlier find a null pointer and get the default handling.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<CWebApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self)
        switch (msg)
        {
        case WM_CREATE: self->OnHostCreate(hwnd); break;
        case WM_DESTROY:
            // Cleared first, so that messages during and after the teardown, such as WM_NCDESTROY,
            // no longer reach the object.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->OnHostDestroy();
            break;
        case WM_SIZE: self->Resize(LOWORD(lParam), HIWORD(lParam)); break;
        // Reports the background as erased, so the class brush does not flash behind the control.
        case WM_ERASEBKGND: return 1;
        case WM_KEYDOWN:
        // The result is ignored: the key goes on to DefWindowProcW even when the control has used
        // it.
        case WM_SYSKEYDOWN: self->TranslateAccelerator(msg, wParam, lParam); break;
        default: break;
        }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CWebApp::OnHostCreate(HWND hwnd)
{
    hostWindow = hwnd;
    LoadShellFolderDdeSettings();
    container = new CContainer;
    container->SetHostWindow(hwnd);
    container->SetHostFlags(hostFlags);
    if (!container->CreateControl(kBrowserProgId))
        return; // no browser: navigations and commands do nothing
    container->Show(true);
    container->ActivateUI();
    // A borrowed pointer: the container owns the control, so OnHostDestroy clears this one before
    // closing the container.
    browser = container->GetControl();
    olderBrowser = !browser->IsNewer();
    // This reference stands for the raw sink pointer held in the callback below; OnHostDestroy
    // gives it back after Unadvise.
    sink->AddRef();
    browser->Advise([s = sink](DISPID id, std::vector<WebEventArg>& args) { s->Invoke(id, args); });
    // Serves as a mark that the callback is connected and its reference has to be released.
    adviseCookie = 1;
}

void CWebApp::OnHostDestroy()
{
    if (browser && adviseCookie)
    {
        // Disconnect first, then release: the callback holds the sink by raw pointer and must be
        // gone before the sink may be deleted.
        browser->Unadvise();
        sink->Release();
    }
    adviseCookie = 0;
    browser = nullptr;
    if (container)
    {
        // Close destroys the control now, even if another reference keeps the container itself
        // alive.
        container->Close();
        container->Release();
    }
    container = nullptr;
    hostWindow = nullptr;
}

// navigationState is -1 when links stay inside, 0 when the next navigation may stay and 1 when the
// next one goes outside. Switching on what is already on keeps the state, so a loaded page does
// not get another free navigation.
void CWebApp::SetOpenLinksOutside(bool outside)
{
    if (!outside)
        navigationState = -1;
    else if (navigationState == -1)
        navigationState = 0;
}

void CWebApp::Navigate(LPCWSTR url)
{
    if (!browser)
        return;
    // Back to 0, so that this page loads inside. OnBeforeNavigate2 lets it pass and returns the
    // state to 1, after which a clicked link opens outside.
    if (navigationState == 1)
        navigationState = 0;
    browser->Navigate(url ? url : u"");
}

void CWebApp::NavigateToItemIdList(const BYTE* itemIdList)
{
    if (!browser || olderBrowser || !itemIdList)
        return;
    // Items are a 16-bit size and that many bytes in all; an empty item ends the list.
    std::size_t total = 0;
    // The length is found by walking to the end mark, so the caller must pass a terminated list.
    // Each size includes its own two bytes: for 04 00 AA BB 00 00 the total goes to 4, then the
    // empty item adds 2 and the copy takes 6 bytes.
    for (;;)
    {
        const std::size_t size = static_cast<std::size_t>(itemIdList[total]) |
                                 (static_cast<std::size_t>(itemIdList[total + 1]) << 8);
        total += size ? size : 2;
        if (!size)
            break;
    }
    if (navigationState == 1)
        navigationState = 0;
    browser->Navigate2(std::vector<BYTE>(itemIdList, itemIdList + total));
}

void CWebApp::GoBack()
{
    if (browser)
        browser->GoBack();
}
void CWebApp::GoForward()
{
    if (browser)
        browser->GoForward();
}
void CWebApp::GoHome()
{
    if (browser)
        browser->GoHome();
}
void CWebApp::GoSearch()
{
    if (browser)
        browser->GoSearch();
}
void CWebApp::Refresh()
{
    if (browser)
        browser->Refresh();
}
void CWebApp::Stop()
{
    if (browser)
        browser->Stop();
}

void CWebApp::Resize(int width, int height)
{
    // The control fills the host's client area, hence the origin 0,0. WM_SIZE brings the new size
    // here.
    if (container)
        container->SetRect(RECT{0, 0, width, height});
}

bool CWebApp::TranslateAccelerator(const MSG& msg) { return container && container->TranslateAccelerator(msg); }

// Rebuilds a MSG from window procedure arguments; its time and cursor position stay zero.
bool CWebApp::TranslateAccelerator(UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hostWindow;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return TranslateAccelerator(msg);
}

// True tells that a container exists, even if it could not create a browser.
bool CWebApp::Activate()
{
    if (!container)
        return false;
    container->ActivateUI();
    return true;
}

void CWebApp::OnStatusTextChange(LPCWSTR text)
{
    if (container)
        container->SetStatusText(text ? text : u"");
}

void CWebApp::OnTitleChange(LPCWSTR title)
{
    if (!hostWindow)
        return;
    WCHAR cut[kTitleChars + 1] = {};
    // Copies at most kTitleChars characters and terminates them, so a longer title is cut. The
    // browser control reads this window text back as the caption for a page's alerts.
    lstrcpynW(cut, title ? title : u"", kTitleChars + 1);
    SetWindowTextW(hostWindow, cut);
}

void CWebApp::OnDownloadBegin() {}
void CWebApp::OnDownloadComplete() {}
void CWebApp::OnPropertyChange(LPCWSTR) {}

// Remembers whether back and forward are possible; other commands are ignored.
void CWebApp::OnCommandStateChange(long command, bool enable)
{
    if (command == CSC_NAVIGATEFORWARD)
        canGoForward = enable;
    else if (command == CSC_NAVIGATEBACK)
        canGoBack = enable;
}

HRESULT CWebApp::OnBeforeNavigate2(const std::u16string* url, long, LPCWSTR, LPCWSTR, VARIANT_BOOL* cancel)
{
    // The handler gets the text after the scheme, "home" for "Beacon:home", and may write a
    // replacement address into the buffer. If it declines, the link falls through to the
    // navigationState rules below.
    if (linkHandler && url && StartsWithMagicScheme(*url))
    {
        WCHAR buffer[kMagicBufferChars] = {};
        if (linkHandler->HandleMagicURL(url->c_str() + kMagicScheme.size(), buffer, kMagicBufferChars))
        {
            if (cancel)
                *cancel = VARIANT_TRUE;
            // Navigate also turns state 1 back to 0, so the replacement page loads inside instead
            // of being sent out as a link. An empty buffer means the handler has done the work and
            // the current page stays.
            if (buffer[0])
                Navigate(buffer);
            return S_OK;
        }
    }
    switch (navigationState)
    {
    case 1:
        if (!url)
            return E_POINTER;
        // State 1 is kept, so following links go outside too, until Navigate resets it.
        uilink::OpenLinkTarget(url->c_str());
        if (cancel)
            *cancel = VARIANT_TRUE;
        break;
    case 0: navigationState = 1; break;
    default: break;
    }
    return S_OK;
}

void CWebApp::OnNavigateComplete2(const std::u16string*) {}
void CWebApp::OnNavigateError(const std::u16string*, LPCWSTR, long, VARIANT_BOOL*) {}
