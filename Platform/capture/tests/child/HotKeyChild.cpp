// capture_hotkey_child: the hot key's other side, a program for the X11
// platform. It shows a window painted pure red, asks for a capture of the
// whole screen at Ctrl+Shift+P and says "armed" once the key is grabbed
// ("refused" and exit status 1 when it is not); when the key comes it says
// "captured <width> <height> <RRGGBB>", the picture's size and its colour at
// the middle of the red window, and ends.
#include "Platform/capture/ScreenCapture.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <cstdio>

namespace
{
POINT g_middle{};

LRESULT RedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
}

// The packed 24-bit bottom-up DIB read at the window's middle, then freed.
int Captured(HGLOBAL dib, int)
{
    if (!dib)
    {
        std::printf("captured nothing\n");
        std::fflush(stdout);
        PostQuitMessage(1);
        return 0;
    }
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    const int width = header->biWidth, height = header->biHeight;
    const int stride = (width * 3 + 3) & ~3;
    const BYTE* bits = reinterpret_cast<const BYTE*>(header + 1);
    unsigned colour = 0;
    if (g_middle.x >= 0 && g_middle.x < width && g_middle.y >= 0 && g_middle.y < height)
    {
        const BYTE* p = bits + stride * (height - 1 - g_middle.y) + g_middle.x * 3;
        colour = (unsigned(p[2]) << 16) | (unsigned(p[1]) << 8) | p[0];
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
    std::printf("captured %d %d %06X\n", width, height, colour);
    std::fflush(stdout);
    PostQuitMessage(0);
    return 0;
}
} // namespace

int main()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = RedProc;
    wc.lpszClassName = u"HotKeyChildRed";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"HotKeyChildRed", u"red", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                                nullptr, nullptr, nullptr);
    if (!hwnd)
        return 2;
    UpdateWindow(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    g_middle = POINT{client.right / 2, client.bottom / 2};
    ClientToScreen(hwnd, &g_middle);

    ScreenCaptureRequest request{};
    request.source = kCaptureScreen;
    request.startKind = kStartHotKey;
    request.destination = kDestinationFile;
    request.hotKeyModifiers = 2 | 4; // Control, Shift
    request.hotKeyCode = 'P';
    request.mainWindow = hwnd;
    request.resultCallback = &Captured;
    if (!StartScreenCapture(&request))
    {
        std::printf("refused\n");
        return 1;
    }
    std::printf("armed\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
