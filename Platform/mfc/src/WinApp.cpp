// The message loop and the program object.

#include "Platform/mfc/WinApp.h"

#include "Platform/win32/CommandLine.h"
#include "Platform/win32/Registry.h"

#include "Platform/mfc/Dc.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"

#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
CWinApp* theApp = nullptr;
// Each thread has its own value, set while Run is active there. AfxGetThread falls back to the
// program object when it is null.
thread_local CWinThread* currentThread = nullptr;
} // namespace

CWinThread::CWinThread() : m_nThreadID(static_cast<DWORD>(::syscall(SYS_gettid))) {}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return m_exitCode; }

// A nonzero result means the message has been handled, and PumpMessage then neither translates nor
// dispatches it.
BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    HWND stop = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    return CWnd::WalkPreTranslateTree(stop, pMsg);
}

BOOL CWinThread::PumpMessage()
{
    // GetMessageW returns 0 for WM_QUIT, whose wParam carries the exit code that ExitInstance
    // later returns.
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0))
    {
        m_exitCode = static_cast<int>(m_msgCur.wParam);
        return FALSE;
    }
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

// Returns nonzero while more idle work is wanted. Call 0 only asks for another; call 1 clears the
// temporary wrappers and ends the round. A pointer to a temporary wrapper must therefore not be
// kept beyond the handling of a message.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount >= 1)
    {
        // Temporary wrappers made while handling messages go now.
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
    }
    return lCount < 1;
}

// Tells Run whether the message just handled should start a new round of idle work.
BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // A mouse move that did not move, and the paint and blink timers, do not end idle time.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE)
    {
        bool same = pMsg->pt.x == m_lastMouse.x && pMsg->pt.y == m_lastMouse.y;
        m_lastMouse = pMsg->pt;
        return !same;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118; // WM_SYSTIMER (caret blink)
}

int CWinThread::Run()
{
    // The previous value is put back on leaving, so a Run nested in another on the same thread
    // does not lose the outer object.
    CWinThread* saved = currentThread;
    currentThread = this;
    bool idle = true;
    LONG idleCount = 0;
    MSG peek;
    for (;;)
    {
        // Idle work goes on only while the queue is empty, and PM_NOREMOVE leaves a found message
        // for PumpMessage. Once OnIdle returns FALSE, the loop goes on to PumpMessage, which
        // blocks until a message comes.
        while (idle && !::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++))
                idle = false;
        do
        {
            if (!PumpMessage())
            {
                currentThread = saved;
                return ExitInstance();
            }
            if (IsIdleMessage(&m_msgCur))
            {
                // Restarting the count at 0 gives OnIdle its full sequence again when the queue is
                // next empty.
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

CWinApp::CWinApp(LPCWSTR lpszAppName)
{
    m_strAppName = lpszAppName ? CString(lpszAppName) : CString(u"Lumio");
    // The pointer refers to the characters of m_strAppName and must be set again whenever that
    // string changes.
    m_pszAppName = m_strAppName.GetString();
    // The first program object constructed becomes the global one; a later one does not replace
    // it.
    if (!theApp)
        theApp = this;
}

CWinApp::~CWinApp()
{
    if (theApp == this)
        theApp = nullptr;
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? CString(lpszRegistryKey) : CString();
    // A null or empty key leaves this pointer null. That switches the profile functions off: reads
    // return their default and writes return FALSE.
    m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : m_strRegistryKey.GetString();
    m_strProfileName = m_strAppName;
    m_pszProfileName = m_strProfileName.GetString();
}

// Joins the parts into a path such as Software\Key\Profile\Section, without the last part if
// section is null or empty. m_pszRegistryKey must not be null, which the callers check first.
std::u16string CWinApp::SectionKeyPath(LPCWSTR section) const
{
    std::u16string path = u"Software\\";
    path += m_pszRegistryKey;
    path += u"\\";
    path += m_pszProfileName ? m_pszProfileName : m_pszAppName;
    if (section && *section)
    {
        path += u"\\";
        path += section;
    }
    return path;
}

UINT CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault)
{
    if (!m_pszRegistryKey)
        return static_cast<UINT>(nDefault);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKeyPath(lpszSection).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return static_cast<UINT>(nDefault);
    DWORD value = 0, type = 0, size = sizeof value;
    const LONG rc = RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value of another type or size is treated as missing, so the default is returned instead of
    // a partly filled number.
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return static_cast<UINT>(nDefault);
    return value;
}

CString CWinApp::GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault)
{
    const CString fallback = lpszDefault ? CString(lpszDefault) : CString();
    if (!m_pszRegistryKey)
        return fallback;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKeyPath(lpszSection).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD type = 0, size = 0;
    // The first query has no buffer and only obtains the type and the size in bytes.
    LONG rc = RegQueryValueExW(key, lpszEntry, nullptr, &type, nullptr, &size);
    std::u16string text;
    if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ))
    {
        // The extra zeroed element ends the text even if it was stored without a terminator: 8
        // bytes give 5 elements. The assignment below stops at the first null.
        std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
        rc = RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (rc == ERROR_SUCCESS)
            text = buffer.data();
    }
    RegCloseKey(key);
    // Reached with a missing value, a type that is not text, or a failed second read; each gives
    // the default.
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return fallback;
    return CString(text.c_str());
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue)
{
    if (!m_pszRegistryKey)
        return FALSE;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKeyPath(lpszSection).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The cast keeps the bit pattern, so a negative number comes back from GetProfileInt as its
    // unsigned equivalent: -1 reads as 4294967295.
    const DWORD value = static_cast<DWORD>(nValue);
    const LONG rc = RegSetValueExW(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue)
{
    if (!m_pszRegistryKey)
        return FALSE;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKeyPath(lpszSection).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG rc = ERROR_SUCCESS;
    // A null value deletes the entry, while an empty string is stored as an empty text.
    if (!lpszValue)
        rc = RegDeleteValueW(key, lpszEntry);
    else
    {
        const std::u16string value = lpszValue;
        // The size is in bytes and includes the terminator: "ab" is written as 6 bytes.
        rc = RegSetValueExW(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)); }
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)); }

CWinApp* AfxGetApp() { return theApp; }
// The fallback matters before Run has started, for instance during InitInstance, and on threads
// that run no loop of this kind.
CWinThread* AfxGetThread() { return currentThread ? currentThread : theApp; }

CWnd* AfxGetMainWnd()
{
    CWinThread* t = AfxGetThread();
    return t ? t->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() { return theApp ? theApp->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle() { return win::GetDefaultResourceModule(); }
void AfxSetResourceHandle(HINSTANCE module) { win::SetDefaultResourceModule(module); }

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT)
{
    CWnd* main = AfxGetMainWnd();
    // The main window object can exist without a live window; the box then has no owner.
    HWND owner = main && ::IsWindow(main->GetSafeHwnd()) ? main->GetSafeHwnd() : nullptr;
    // The box belongs to the window the user works in (an open dialog of the
    // main window), so that it comes above it.
    if (owner)
        owner = ::GetLastActivePopup(::GetAncestor(owner, GA_ROOT));
    // Without an icon flag, the box shows the kind its buttons suggest.
    if (!(nType & MB_ICONMASK))
    {
        // OK and OK/Cancel boxes get the exclamation mark, Yes/No boxes the question mark, and the
        // remaining button sets the error icon.
        UINT buttons = nType & MB_TYPEMASK;
        if (buttons == MB_OK || buttons == MB_OKCANCEL)
            nType |= MB_ICONEXCLAMATION;
        else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            nType |= MB_ICONQUESTION;
        else
            nType |= MB_ICONERROR;
    }
    LPCWSTR caption = theApp ? theApp->m_pszAppName : u"Lumio";
    return ::MessageBoxW(owner, lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    const WCHAR* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
    // returns its length. That text need not end in a null, so it is copied by length before use.
    int length = ::LoadStringW(AfxGetResourceHandle(), nIDPrompt, reinterpret_cast<LPWSTR>(&text), 0);
    std::u16string prompt = length > 0 ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string();
    return AfxMessageBox(prompt.c_str(), nType, nIDHelp ? nIDHelp : nIDPrompt);
}

void CCommandLineInfo::ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL)
{
    // Flags are skipped, and the first other argument is the file to open. Later ones are ignored
    // because the name is already set.
    if (bFlag || !m_strFileName.IsEmpty())
        return;
    m_strFileName = pszParam;
    m_nShellCommand = FileOpen;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    const std::vector<std::u16string> arguments = win32::SplitCommandLine(m_lpCmdLine.GetString());
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::u16string& argument = arguments[i];
        // A leading slash or hyphen marks a flag and is removed: "-x" is passed on as "x" with the
        // flag set. The last argument to ParseParam is true for the final one.
        const bool flag = !argument.empty() && (argument[0] == u'/' || argument[0] == u'-');
        const std::u16string param = flag ? argument.substr(1) : argument;
        rCmdInfo.ParseParam(param.c_str(), flag, i + 1 == arguments.size());
    }
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    // When InitInstance returns FALSE, the message loop is skipped, but ExitInstance still runs
    // and supplies the exit code. On the normal path Run calls it.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
