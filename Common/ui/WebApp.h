// The web-browser host: a child window ("HTMLCtrlClassName") holding the
// browser control, which a control container makes by its program
// identifier ("Shell.Explorer"). CWebApp listens to the browser's events
// through an event sink, offers navigation and the browser's commands, and
// decides for every navigation whether the page loads inside or opens in the
// user's own browser. Links of the program's own scheme "beacon:" go to a
// CMagicURL handler instead of being followed.
//
// The container makes a control through a factory registered for its
// program identifier; "Shell.Explorer" without one is a web view of
// Platform/web (Chromium) in the host window. When no control can be made,
// every navigation and command does nothing.
//
//   CWebApp host(kWebHostNo3DBorder, &handler);
//   host.RegisterWindowClass(instance);
//   host.CreateHostWindow(dialog, SW_SHOW);
//   host.SetOpenLinksOutside(true);   // optional
//   host.Navigate(u"file:///.../start.html");
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Host flags.
inline constexpr int kWebHostContextMenu = 0x1;  // the browser's own context menu
inline constexpr int kWebHostScrollBars = 0x2;
inline constexpr int kWebHostSelectText = 0x4;
inline constexpr int kWebHostDropTarget = 0x8;   // files and links may be dropped
inline constexpr int kWebHostNo3DBorder = 0x10;

// What the container answers the browser's host-information question with.
#define DOCHOSTUIFLAG_DIALOG 0x00000001
#define DOCHOSTUIFLAG_NO3DBORDER 0x00000004
#define DOCHOSTUIFLAG_SCROLL_NO 0x00000008
#define DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY 0x00400000

// Dispatch identifiers of the browser's events.
using DISPID = long;
inline constexpr DISPID DISPID_STATUSTEXTCHANGE = 102;
inline constexpr DISPID DISPID_DOWNLOADCOMPLETE = 104;
inline constexpr DISPID DISPID_COMMANDSTATECHANGE = 105;
inline constexpr DISPID DISPID_DOWNLOADBEGIN = 106;
inline constexpr DISPID DISPID_PROPERTYCHANGE = 112;
inline constexpr DISPID DISPID_TITLECHANGE = 113;
inline constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
inline constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
inline constexpr DISPID DISPID_NAVIGATEERROR = 271;

// Commands of DISPID_COMMANDSTATECHANGE.
inline constexpr long CSC_NAVIGATEFORWARD = 1;
inline constexpr long CSC_NAVIGATEBACK = 2;

using VARIANT_BOOL = short;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// An event argument: nothing, a number, a flag, a text or the cancel flag to set.
using WebEventArg = std::variant<std::monostate, long, bool, std::u16string, VARIANT_BOOL*>;

// The browser object as the host drives it.
class IWebBrowserControl
{
public:
    virtual ~IWebBrowserControl() = default;
    // Whether it has the newer interface (item-ID navigation).
    virtual bool IsNewer() const = 0;
    virtual void Navigate(const std::u16string& url) = 0;
    // The second navigation with the other arguments empty: an item-ID list's bytes.
    virtual void Navigate2(const std::vector<BYTE>& itemIdList) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    virtual void SetRect(const RECT& rect) = 0;
    virtual void Show(bool show) = 0;
    virtual void ActivateUI() = 0;
    virtual bool TranslateAccelerator(const MSG& msg) = 0;
    // Where its events go: the sink's Invoke.
    virtual void Advise(std::function<void(DISPID, std::vector<WebEventArg>&)> sink) = 0;
    virtual void Unadvise() = 0;
};

class CContainer
{
public:
    using Factory = std::function<std::unique_ptr<IWebBrowserControl>(HWND host)>;
    // Makes controls of a program identifier; null removes the factory
    // ("Shell.Explorer" then goes back to the web view).
    static void RegisterControlFactory(const std::u16string& progId, Factory factory);

    CContainer();
    ~CContainer();
    void AddRef();
    void Release(); // deletes itself at zero

    void SetHostWindow(HWND hwnd) { host = hwnd; }
    // false (and nothing made) when no factory makes the identifier.
    bool CreateControl(const std::u16string& progId);
    void Show(bool show);
    void ActivateUI();
    void SetRect(const RECT& rect);
    bool TranslateAccelerator(const MSG& msg);
    IWebBrowserControl* GetControl() const { return control.get(); }
    void Close();

    void SetHostFlags(int flags) { hostFlags = flags; }
    bool AllowsContextMenu() const { return (hostFlags & kWebHostContextMenu) != 0; }
    DWORD GetHostInfoFlags() const;
    bool HasDropTarget() const { return (hostFlags & kWebHostDropTarget) != 0; }
    // The in-place frame's status text.
    void SetStatusText(const std::u16string& text) { statusText = text; }
    const std::u16string& GetStatusText() const { return statusText; }

private:
    long references = 1;
    HWND host = nullptr;
    int hostFlags = 0;
    std::unique_ptr<IWebBrowserControl> control;
    std::u16string statusText;
};

// The shell's DDE settings for opening, exploring and searching folders,
// read from HKEY_CLASSES_ROOT "Folder\shell\open\ddeexec",
// "Folder\shell\explore\ddeexec" and "Directory\shell\find\ddeexec"
// (the key's default value is the command, its "Application" and "Topic"
// keys' default values the rest); empty where a key is missing.
struct ShellDdeSetting
{
    std::u16string application;
    std::u16string topic;
    std::u16string command;
};
enum class ShellDdeVerb
{
    Open = 0,
    Explore = 1,
    Find = 2,
};
void LoadShellFolderDdeSettings();
const ShellDdeSetting& GetShellFolderDdeSetting(ShellDdeVerb verb);

class CWebApp;

// Calls the host's event handlers by dispatch identifier; always succeeds.
class CEventSink
{
public:
    explicit CEventSink(CWebApp* owner) : owner(owner) {}
    void AddRef() { ++references; }
    void Release();
    HRESULT Invoke(DISPID id, std::vector<WebEventArg>& args);

private:
    CWebApp* owner;
    long references = 1;
};

class CMagicURL
{
public:
    virtual ~CMagicURL();
    // The link after "beacon:"; true when handled. A handler may write an
    // address into `buffer` (of `chars` characters), which the host then opens.
    virtual bool HandleMagicURL(LPCWSTR rest, LPWSTR buffer, int chars);
};

class CWebApp
{
public:
    static constexpr int kTitleChars = 259;
    static constexpr int kMagicBufferChars = 260;

    CWebApp(int hostFlags, CMagicURL* linkHandler);
    virtual ~CWebApp();
    CWebApp(const CWebApp&) = delete;
    CWebApp& operator=(const CWebApp&) = delete;

    BOOL RegisterWindowClass(HINSTANCE instance);
    HWND CreateHostWindow(HWND parent, int showCommand);
    HWND GetHostWindow() const { return hostWindow; }

    // false: every navigation stays inside; true: the next navigation stays
    // inside and the ones after open outside.
    void SetOpenLinksOutside(bool outside);
    void Navigate(LPCWSTR url);
    void Navigate2(LPCWSTR url) { Navigate(url); }
    // The item-ID list's bytes up to and including its terminating empty item.
    void NavigateToItemIdList(const BYTE* itemIdList);
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Stop();
    void Resize(int width, int height);
    bool TranslateAccelerator(const MSG& msg);
    bool TranslateAccelerator(UINT message, WPARAM wParam, LPARAM lParam);
    bool Activate();

    bool CanGoForward() const { return canGoForward; }
    bool CanGoBack() const { return canGoBack; }
    int GetNavigationState() const { return navigationState; }
    bool HasBrowser() const { return browser != nullptr; }
    CContainer* GetContainer() const { return container; }
    CEventSink* GetSink() const { return sink; }

    // The browser's events, in the sink's order.
    virtual void OnStatusTextChange(LPCWSTR text);
    virtual void OnTitleChange(LPCWSTR title);
    virtual void OnDownloadBegin();
    virtual void OnDownloadComplete();
    virtual void OnPropertyChange(LPCWSTR property);
    virtual void OnCommandStateChange(long command, bool enable);
    // url null: the event came without an address. E_POINTER when that
    // happens while links open outside.
    virtual HRESULT OnBeforeNavigate2(const std::u16string* url, long flags, LPCWSTR targetFrame,
                                      LPCWSTR headers, VARIANT_BOOL* cancel);
    virtual void OnNavigateComplete2(const std::u16string* url);
    virtual void OnNavigateError(const std::u16string* url, LPCWSTR frame, long statusCode, VARIANT_BOOL* cancel);

private:
    static LRESULT HostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnHostCreate(HWND hwnd);
    void OnHostDestroy();

    HINSTANCE instance = nullptr;
    HWND hostWindow = nullptr;
    CContainer* container = nullptr;
    IWebBrowserControl* browser = nullptr;
    DWORD adviseCookie = 0;
    CEventSink* sink = nullptr;
    DWORD reserved = 0;
    bool canGoForward = false;
    bool canGoBack = false;
    bool olderBrowser = false;
    int navigationState = 0;
    int hostFlags;
    CMagicURL* linkHandler;
};
