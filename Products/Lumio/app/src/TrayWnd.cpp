#include "Products/Lumio/app/TrayWnd.h"

#include "Platform/windows/Message.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/ShellMessages.h"

#include <memory>

namespace
{
CTrayWnd* theTray = nullptr; // the one tray window; user-interface thread only
}

CTrayWnd::~CTrayWnd()
{
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    if (theTray == this)
        theTray = nullptr;
}

bool CTrayWnd::Create()
{
    WNDCLASSW wc{};
    if (!GetClassInfoW(nullptr, LUMIO_TRAY_CLASS, &wc))
    {
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = LUMIO_TRAY_CLASS;
        if (!RegisterClassW(&wc))
            return false;
    }
    theTray = this;
    hwnd = CreateWindowExW(0, LUMIO_TRAY_CLASS, LUMIO_PRODUCT_NAME, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
    return hwnd != nullptr;
}

LRESULT CTrayWnd::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (theTray && (theTray->hwnd == window || !theTray->hwnd))
    {
        theTray->hwnd = window;
        return theTray->WindowProc(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CTrayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LUMIO_INSTANCEREQUEST:
    {
        std::unique_ptr<WCHAR[]> text(reinterpret_cast<WCHAR*>(wParam));
        CLumioApp* app = GetLumioApp();
        if (!text || !app)
            return 0;
        return app->GetInstanceManager().ExecuteRequest(text.get());
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (CLumioApp* app = GetLumioApp())
            app->GetInstanceManager().ForgetMainWindow();
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
    {
        const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        hwnd = nullptr;
        return result;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
