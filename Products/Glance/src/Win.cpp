#include "Products/Glance/Win.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
CApp* g_app = nullptr;
DWORD g_tlsIndex = TLS_OUT_OF_INDEXES;

constexpr int kIconResource = 2;  // the program's icon
constexpr WPARAM kIconSmall = 0;  // ICON_SMALL
constexpr WPARAM kIconBig = 1;    // ICON_BIG
} // namespace

void ReportWinException(const CWinException& e)
{
    // A trace line, formatted and dropped as every trace of the viewer is.
    WCHAR line[512];
    swprintf_s(line, 512, u"%s (error %u)", e.What(), e.GetError());
}

// ---- CApp ---------------------------------------------------------------------------------------

CApp::CApp(HINSTANCE instance) : instance(instance)
{
    try
    {
        if (g_app)
            throw CWinException(u"Error!  An instance of CApp (or a class derrived from CApp) is already running");
        g_tlsIndex = TlsAlloc();
        if (g_tlsIndex == TLS_OUT_OF_INDEXES)
            throw CWinException(u"CApp::CApp  Failed to allocate TLS Index");
        SetTlsIndex(&threadData);
        g_app = this;
        started = true;
        InitializeCriticalSection(&lock);
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
    }
}

CApp::~CApp()
{
    if (!started)
        return;
    for (auto& [handle, window] : windowMap)
        if (IsWindow(handle))
            DestroyWindow(handle);
    TlsSetValue(g_tlsIndex, nullptr);
    TlsFree(g_tlsIndex);
    g_tlsIndex = TLS_OUT_OF_INDEXES;
    g_app = nullptr;
    DeleteCriticalSection(&lock);
    windowMap.clear();
}

CApp* CApp::GetApp() { return g_app; }

DWORD CApp::GetTlsIndex() { return g_tlsIndex; }

TLSData* CApp::GetTlsData()
{
    return g_tlsIndex == TLS_OUT_OF_INDEXES ? nullptr : static_cast<TLSData*>(TlsGetValue(g_tlsIndex));
}

void CApp::SetTlsIndex(TLSData* data)
{
    if (TlsGetValue(g_tlsIndex))
    {
        MessageBoxW(nullptr,
                    u"CApp::SetTlsIndex   Error  TLS index already set\n\n You should only use CApp::SetTlsIndex once "
                    u"per thread!",
                    u"Error", MB_OK);
        return;
    }
    TlsSetValue(g_tlsIndex, data);
}

int CApp::Run()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.message == WM_QUIT ? msg.wParam : 0);
}

// ---- CWinClass ------------------------------------------------------------------------------------

CWinClass::CWinClass(LPCWSTR className)
{
    try
    {
        if (!CApp::GetApp())
            throw CWinException(u"Framework has not been initialised successfully.");
        if (!className || !*className)
            throw CWinException(u"A NULL string was provided as the classname");
        description.cbSize = sizeof(WNDCLASSEXW);
        description.style = 0;
        description.lpfnWndProc = CWin::StaticWindowProc;
        description.hInstance = CApp::GetApp()->GetInstanceHandle();
        description.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(kIconResource));
        description.hIconSm = description.hIcon;
        description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        description.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        const std::size_t n = std::min<std::size_t>(std::char_traits<char16_t>::length(className), 255);
        std::copy_n(className, n, name);
        name[n] = 0;
        description.lpszClassName = name;
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
    }
}

int CWinClass::Register()
{
    try
    {
        if (!CApp::GetApp())
            throw CWinException(u"Failed to register Window Class");
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        if (GetClassInfoExW(description.hInstance, description.lpszClassName, &existing))
            return 1;
        if (!RegisterClassExW(&description))
            throw CWinException(u"Failed to register Window Class");
        return 1;
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
        return 0;
    }
}

void CWinClass::SetClassInfo(UINT style, WNDPROC, int classExtra, int windowExtra, HINSTANCE instance, HICON icon,
                             HCURSOR cursor, HBRUSH background, LPCWSTR menuName, LPCWSTR className, HICON smallIcon)
{
    description.style = style;
    description.lpfnWndProc = CWin::StaticWindowProc; // always the framework's own
    description.cbClsExtra = classExtra;
    description.cbWndExtra = windowExtra;
    description.hInstance = instance;
    description.hIcon = icon;
    description.hCursor = cursor;
    description.hbrBackground = background;
    description.lpszMenuName = menuName;
    description.lpszClassName = className;
    description.hIconSm = smallIcon;
}

// ---- CWin ---------------------------------------------------------------------------------------

CWin::CWin()
{
    try
    {
        if (!CApp::GetApp())
            throw CWinException(u"Framework has not been successfully initialised.");
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
    }
}

CWin::~CWin()
{
    if (IsWindow(hwnd))
        Destroy();
    // The map holds no object that is gone.
    if (CApp* app = CApp::GetApp())
        std::erase_if(app->GetWindowMap(), [this](const auto& entry) { return entry.second == this; });
    if (largeIcon)
        DestroyIcon(largeIcon);
    if (smallIcon)
        DestroyIcon(smallIcon);
}

HWND CWin::CreateFromRect(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          HWND parent, HMENU menu, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, menu, param);
}

HWND CWin::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, LPVOID param)
{
    try
    {
        CApp* app = CApp::GetApp();
        if (!app)
            throw CWinException(u"CWin::Create ... Framework hasn't been started");
        if (IsWindow(hwnd))
            throw CWinException(u"CWin::CreateEx ... Window already exists");
        if (!className)
            className = u"Default Class Name .. .";
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        if (!GetClassInfoExW(app->GetInstanceHandle(), className, &existing))
        {
            CWinClass cls(className);
            if (!cls.Register())
                throw CWinException(u"CWin::CreateEx ... Unable to create window");
        }
        InstallHook();
        HWND made = CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                                    app->GetInstanceHandle(), param);
        RemoveHook();
        if (!made)
            throw CWinException(u"CWin::Create ... Failed to Create Window");
        hwnd = made;
        parentHwnd = parent;
        OnCreate();
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
    }
    return hwnd;
}

HWND CWin::Create(HWND parent)
{
    try
    {
        CWinClass cls(u"Default CWin");
        if (!cls.Register())
            throw CWinException(u"CWin::Create ... Unable to register frame window class");
        const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        return CreateEx(0, u"Default CWin", u"", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        parent, nullptr, nullptr);
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
        return hwnd;
    }
}

void CWin::Destroy()
{
    if (largeIcon)
        DestroyIcon(largeIcon);
    if (smallIcon)
        DestroyIcon(smallIcon);
    largeIcon = smallIcon = nullptr;
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    hwnd = nullptr;
    parentHwnd = nullptr;
}

HWND CWin::GetTopLevelAncestor(HWND window)
{
    while (window)
    {
        HWND parent = GetParent(window);
        if (!parent || !IsChild(parent, window))
            break;
        window = parent;
    }
    return window;
}

CWin* CWin::FromHandle(HWND window)
{
    if (!window)
        return this;
    CApp* app = CApp::GetApp();
    if (!app)
        return nullptr;
    auto found = app->GetWindowMap().find(window);
    return found == app->GetWindowMap().end() ? nullptr : found->second;
}

BOOL CWin::MoveToRect(int left, int top, int right, int bottom, BOOL repaint)
{
    return MoveWindow(hwnd, left, top, right - left, bottom - top, repaint);
}

BOOL CWin::MoveTo(int x, int y, int width, int height, BOOL repaint)
{
    return MoveWindow(hwnd, x, y, width, height, repaint);
}

void CWin::SetParent(HWND parent)
{
    try
    {
        if (!IsWindow(parent))
            throw CWinException(u"CWin::SetParent ... Failed to set parent");
        parentHwnd = parent;
        if (IsWindow(hwnd))
            ::SetParent(hwnd, parent);
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
    }
}

BOOL CWin::ShowAndUpdate(int showCommand)
{
    if (!IsWindow(hwnd))
        return FALSE;
    ShowWindow(hwnd, showCommand);
    return UpdateWindow(hwnd);
}

LRESULT CWin::OnCommand(WPARAM, LPARAM) { return 0; }
LRESULT CWin::OnNotify(WPARAM, LPARAM) { return 0; }
LRESULT CWin::OnCreate() { return 0; }
LRESULT CWin::OnPaint(HDC) { return 0; }

HICON CWin::SetIconLarge(int id)
{
    if (largeIcon)
        DestroyIcon(largeIcon);
    largeIcon = LoadIconW(CApp::GetApp() ? CApp::GetApp()->GetInstanceHandle() : nullptr, MAKEINTRESOURCEW(id));
    SendMessageW(hwnd, WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(largeIcon));
    return largeIcon;
}

HICON CWin::SetIconSmall(int id)
{
    if (smallIcon)
        DestroyIcon(smallIcon);
    smallIcon = LoadIconW(CApp::GetApp() ? CApp::GetApp()->GetInstanceHandle() : nullptr, MAKEINTRESOURCEW(id));
    SendMessageW(hwnd, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(smallIcon));
    return smallIcon;
}

void CWin::InstallHook()
{
    TLSData* data = CApp::GetApp() ? CApp::GetApp()->GetTlsData() : nullptr;
    HHOOK hook = data ? SetWindowsHookExW(WH_CBT, StaticCBTProc, nullptr, GetCurrentThreadId()) : nullptr;
    if (!hook)
        throw CWinException(u"CDialog::DoModal ... SetWindowsHookEx Failed");
    data->cbtHook = hook;
    data->creating = this;
}

void CWin::RemoveHook()
{
    TLSData* data = CApp::GetApp() ? CApp::GetApp()->GetTlsData() : nullptr;
    if (data && data->cbtHook)
    {
        UnhookWindowsHookEx(data->cbtHook);
        data->cbtHook = nullptr;
    }
}

LRESULT CWin::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        OnPaint(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_NOTIFY:
        return OnNotify(wParam, lParam);
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    default:
        return DefWindowProcW(window, msg, wParam, lParam);
    }
}

LRESULT CWin::StaticCBTProc(int code, WPARAM wParam, LPARAM lParam)
{
    try
    {
        CApp* app = CApp::GetApp();
        TLSData* data = app ? app->GetTlsData() : nullptr;
        if (!data)
            throw CWinException(u"CWin::StaticCBTProc ... Unable to get TLS");
        if (code != HCBT_CREATEWND)
            return CallNextHookEx(data->cbtHook, code, wParam, lParam);
        UnhookWindowsHookEx(data->cbtHook);
        data->cbtHook = nullptr;
        HWND made = reinterpret_cast<HWND>(wParam);
        if (!app->GetWindowMap().emplace(made, data->creating).second)
            throw CWinException(u"CWin::StaticCBTProc ...  map insert failed");
        data->creating->hwnd = made;
        return 0;
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
        return 0;
    }
}

LRESULT CWin::StaticWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    try
    {
        CApp* app = CApp::GetApp();
        if (app)
        {
            auto found = app->GetWindowMap().find(window);
            if (found != app->GetWindowMap().end())
                return found->second->WndProc(window, msg, wParam, lParam);
        }
        return DefWindowProcW(window, msg, wParam, lParam);
    }
    catch (const CWinException& e)
    {
        ReportWinException(e);
        return 0;
    }
}

// ---- CView ----------------------------------------------------------------------------------------

HWND CView::Create(HWND parent)
{
    CWinClass cls(u"View");
    cls.Register();
    return CreateEx(WS_EX_CLIENTEDGE, u"View", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, nullptr);
}
