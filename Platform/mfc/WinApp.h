// CWinThread and CWinApp: the message loop with PreTranslateMessage and idle
// time, and the program object.
//
// Run() pumps messages until WM_QUIT; each message is first offered to
// PreTranslateMessage (which walks the target window's objects up to the main
// window), and whenever the queue is empty OnIdle runs with a growing count
// until it answers FALSE. The framework's temporary objects are released at
// idle time.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/MessageBox.h"

class CWinThread : public CCmdTarget
{
public:
    CWinThread();
    ~CWinThread() override = default;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // lCount 0, 1, 2 ... while the queue stays empty; FALSE when there is no more idle work.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    CWnd* GetMainWnd() const { return m_pMainWnd; }

protected:
    int m_exitCode = 0;
    POINT m_lastMouse{-1, -1};
};

// What a program's command line asked for. ParseCommandLine hands each
// argument to ParseParam: a flag (an argument beginning with '/' or '-')
// without its mark and with bFlag set, anything else as it stands; bLast on
// the final one. Programs derive their own and override ParseParam; the
// base keeps the first argument that is no flag as the file to open.
class CCommandLineInfo : public CObject
{
public:
    enum
    {
        FileNew,
        FileOpen,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    CString m_strFileName;

    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast);
};

class CWinApp : public CWinThread
{
public:
    // The one program object; AfxGetApp answers it while it exists.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CString m_strAppName;
    LPCWSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CString m_lpCmdLine;

    HCURSOR LoadStandardCursor(LPCWSTR name) const { return ::LoadCursorW(nullptr, name); }
    HICON LoadStandardIcon(LPCWSTR name) const { return ::LoadIconW(nullptr, name); }
    // Splits m_lpCmdLine (Windows rules) and hands each argument to the info.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    HCURSOR LoadCursor(UINT id) const;
    HICON LoadIcon(UINT id) const;

    // Settings in the registry: after SetRegistryKey(u"Maker\\Product") they
    // live under HKCU "Software\Maker\Product\<profile name>\<section>", the
    // profile name being the program's name. Integers are REG_DWORD, texts
    // REG_SZ; a missing key or value gives the default. Without a registry
    // key every read gives the default and every write fails.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    CString m_strRegistryKey;
    CString m_strProfileName;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszProfileName = nullptr;
    UINT GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault = nullptr);
    BOOL WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue);

private:
    std::u16string SectionKeyPath(LPCWSTR section) const;
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The language module resources come from (a NULL module loads from it too).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// A message box owned by the main window, captioned with the program's name.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the text of a string resource.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);
// Starts the program: InitInstance, then Run (or ExitInstance when it fails).
int AfxWinMain();
