// The quick viewer's thin window framework: the application object with its
// map from window handles to window objects, the window base class whose
// objects receive their messages through one shared window procedure, the
// window-class description, and a plain child view.
//
// A WH_CBT hook, installed only for one window creation, binds the new
// handle to its object before the window's first message (WM_NCCREATE)
// arrives. The map does not own the objects; windows made through the
// framework live as long as the application, whose destruction destroys
// the windows still mapped.
//
// Every failure is a CWinException {GetLastError(), fixed text}, caught in
// the operation that raised it and handed to ReportWinException (a trace
// that is formatted and dropped); the operation returns its failure value.
// Only the thread that constructed the application makes framework windows.
#pragma once

#include "Platform/win32/Sync.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <map>

class CWin;
class CMainFrameWnd;

class CWinException
{
public:
    CWinException(const WCHAR* message) : error(GetLastError()), text(message) {}
    DWORD GetError() const { return error; }
    const WCHAR* What() const { return text; }

private:
    DWORD error;
    const WCHAR* text;
};

// The empty report step every caught failure passes through.
void ReportWinException(const CWinException& e);

// The framework's data of the thread that constructed the application.
struct TLSData
{
    CWin* creating = nullptr;  // the window being created
    HHOOK cbtHook = nullptr;   // the thread's creation hook, while it is installed
    void* menuBar = nullptr;   // the thread's current menu bar (the menu bar sets it)
    HHOOK msgFilterHook = nullptr; // held while a menu-bar popup is open
};

class CApp
{
public:
    explicit CApp(HINSTANCE instance);
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    virtual void SetTlsIndex(TLSData* data);
    // The message loop; the wParam of WM_QUIT.
    virtual int Run();
    virtual HINSTANCE GetInstanceHandle() const { return instance; }
    virtual void Lock() { EnterCriticalSection(&lock); }
    virtual void Unlock() { LeaveCriticalSection(&lock); }

    bool IsStarted() const { return started; }
    std::map<HWND, CWin*>& GetWindowMap() { return windowMap; }
    CMainFrameWnd* GetMainWindow() const { return mainWindow; }
    void SetMainWindow(CMainFrameWnd* frame) { mainWindow = frame; }
    TLSData* GetTlsData();

    // The process's one application object; null before and after it.
    static CApp* GetApp();
    static DWORD GetTlsIndex();

protected:
    CMainFrameWnd* mainWindow = nullptr;
    HINSTANCE instance;
    bool started = false;
    CRITICAL_SECTION lock;
    TLSData threadData;
    std::map<HWND, CWin*> windowMap;
};

class CWinClass
{
public:
    explicit CWinClass(LPCWSTR className);
    virtual ~CWinClass() = default;
    virtual void GetClassInfo(WNDCLASSEXW& out) const { out = description; }
    // 1 when the class is registered (now or already), 0 when it cannot be.
    virtual int Register();
    virtual void SetClassInfo(UINT style, WNDPROC proc, int classExtra, int windowExtra, HINSTANCE instance, HICON icon,
                              HCURSOR cursor, HBRUSH background, LPCWSTR menuName, LPCWSTR className, HICON smallIcon);

private:
    WNDCLASSEXW description{};
    WCHAR name[256] = {};
};

class CWin
{
public:
    CWin();
    virtual ~CWin();
    CWin(const CWin&) = delete;
    CWin& operator=(const CWin&) = delete;

    virtual HWND CreateFromRect(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                                HWND parent, HMENU menu, LPVOID param);
    virtual HWND CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, LPVOID param);
    virtual HWND Create(HWND parent);
    virtual void Destroy();
    virtual HWND GetTopLevelAncestor(HWND window);
    virtual CWin* FromHandle(HWND window);
    virtual HWND GetHwnd() const { return hwnd; }
    virtual BOOL MoveToRect(int left, int top, int right, int bottom, BOOL repaint);
    virtual BOOL MoveTo(int x, int y, int width, int height, BOOL repaint);
    virtual void SetParent(HWND parent);
    virtual BOOL ShowAndUpdate(int showCommand);
    virtual LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnCreate();
    virtual LRESULT OnPaint(HDC dc);
    virtual void RemoveHook();
    virtual HICON SetIconLarge(int id);
    virtual HICON SetIconSmall(int id);
    virtual void InstallHook();
    virtual LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

    static LRESULT StaticWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT StaticCBTProc(int code, WPARAM wParam, LPARAM lParam);

    HWND GetParentHwnd() const { return parentHwnd; }

protected:
    HWND hwnd = nullptr;
    HWND parentHwnd = nullptr;
    HICON largeIcon = nullptr;
    HICON smallIcon = nullptr;
};

// A plain child view of the class "View".
class CView : public CWin
{
public:
    HWND Create(HWND parent) override;
    LRESULT OnPaint(HDC) override { return 0; }
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return CWin::WndProc(window, msg, wParam, lParam);
    }
};
