// windows_peer <class> <title> [edit]: another process with one window (with
// "edit", an "Edit" box of id 100 in it, holding the focus), for the tests of
// other processes' windows. It says "ready" on its standard output
// once its window exists, then one line per message the tests send it:
//   WM_USER + 5 answers wParam + lParam; WM_USER + 9 ends the process at
//   once (a peer that dies while a send waits); other messages from WM_USER
//   up print "got <msg> <wParam> <lParam>"; WM_SHOWWINDOW prints "shown <w>";
//   WM_CLOSE ends the message loop.
// The client area is painted pure red.
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_USER + 5:
        return static_cast<LRESULT>(wParam) + lParam;
    case WM_USER + 9:
        ::_exit(3);
    case WM_SHOWWINDOW:
        std::printf("shown %d\n", static_cast<int>(wParam));
        std::fflush(stdout);
        break;
    case WM_PAINT:
    {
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
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    default:
        if (msg >= WM_USER && msg < WM_APP)
        {
            std::printf("got %u %llu %lld\n", msg, static_cast<unsigned long long>(wParam),
                        static_cast<long long>(lParam));
            std::fflush(stdout);
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const std::u16string className = win32::Utf8ToUtf16(argv[1]);
    const std::u16string title = win32::Utf8ToUtf16(argv[2]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = className.c_str();
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 120, 80, nullptr,
                                nullptr, nullptr, nullptr);
    if (!hwnd)
        return 1;
    if (argc == 4 && std::string(argv[3]) == "edit")
    {
        InitCommonControls();
        HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 4, 4, 110,
                                    22, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100)), nullptr, nullptr);
        SetFocus(edit);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
