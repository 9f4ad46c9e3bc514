// CDialog: modal and modeless dialogs from templates.

#include "Platform/mfc/Dialog.h"

#include "Platform/mfc/WinApp.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    // A resource number travels inside the pointer value and must not be read as text. Null passes
    // this test too and is stored as null, which LoadTemplate later rejects.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_lpszTemplateName = lpszTemplateName;
    else
    {
        m_templateName = lpszTemplateName ? lpszTemplateName : u"";
        // Points into the object's own copy, so the caller's string may go away, but
        // m_templateName must not change while this pointer is in use.
        m_lpszTemplateName = m_templateName.c_str();
    }
}

CDialog::~CDialog()
{
    // A dialog still open when its object goes is destroyed with it.
    if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
}

// Only WM_INITDIALOG is answered here; FALSE leaves other messages to default handling. The lookup
// works because the creation hook has tied the window to its object by then. A TRUE result lets
// the system set the initial focus.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    return dialog ? dialog->OnInitDialog() : TRUE;
}

// A template stored by InitModalIndirect takes precedence over a resource name.
BOOL CDialog::LoadTemplate(win::DialogTemplate& t) const
{
    if (m_bHaveIndirect)
    {
        t = m_indirect;
        return TRUE;
    }
    if (!m_lpszTemplateName)
        return FALSE;
    return win::LoadDialogTemplate(AfxGetResourceHandle(), m_lpszTemplateName, t);
}

BOOL CDialog::CreateFromTemplate(const win::DialogTemplate& t, HWND parent)
{
    if (m_hWnd)
        return FALSE;
    // The hook must surround just this call: it binds the new window to this object while it is
    // being created, so messages sent during creation already find their CDialog.
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateDialogIndirectParamW(nullptr, &t, parent, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    if (!hwnd)
    {
        // Creation can fail after the hook has attached the window; without Detach the stale
        // handle would block the next attempt.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
{
    win::DialogTemplate t;
    if (!win::LoadDialogTemplate(AfxGetResourceHandle(), lpszTemplateName, t))
        return FALSE;
    // A numeric template also serves as the help ID, unless one is already set.
    if (IS_INTRESOURCE(lpszTemplateName) && !m_nIDHelp)
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(t, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
}

BOOL CDialog::CreateIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(dialogTemplate, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
}

// Only stores a copy of the template and the parent; the window is made later by DoModal.
BOOL CDialog::InitModalIndirect(const win::DialogTemplate& dialogTemplate, CWnd* pParentWnd)
{
    m_indirect = dialogTemplate;
    m_bHaveIndirect = true;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

// Picks the window to disable: the given parent, else the main window, else none. GA_ROOT climbs
// to the top-level window, since disabling just a child would leave the rest of its frame usable.
HWND CDialog::PreModal()
{
    HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!parent)
        if (CWnd* main = AfxGetMainWnd())
            parent = main->GetSafeHwnd();
    if (parent && !::IsWindow(parent))
        parent = nullptr;
    return parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal()
{
    win::DialogTemplate t;
    if (!LoadTemplate(t) || m_hWnd)
        return -1;
    // The dialog must be a top-level window and stay hidden until OnInitDialog has filled it. Only
    // the local copy of the template changes.
    t.style &= ~(WS_CHILD | WS_VISIBLE);
    HWND parent = PreModal();
    // Remembers whether this call disables the parent. A parent already disabled, for example by
    // an outer modal dialog, is not enabled again at the end.
    bool enableParent = parent && ::IsWindowEnabled(parent);
    if (enableParent)
        ::EnableWindow(parent, FALSE);

    // Set before creation because OnInitDialog may already call EndDialog. Its result then
    // survives, and the cleared flag skips both showing and the loop.
    m_nModalResult = -1;
    m_bContinueModal = true;
    bool quit = false;
    int quitCode = 0;
    if (CreateFromTemplate(t, parent))
    {
        // A dialog that maximized itself while it started stays maximized:
        // only its showing and activation are left to do.
        if (m_bContinueModal)
            ::ShowWindow(m_hWnd, ::IsZoomed(m_hWnd) ? SW_SHOW : SW_SHOWNORMAL);
        MSG msg{};
        while (m_bContinueModal && m_hWnd && ::IsWindow(m_hWnd))
        {
            BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0)
            {
                // GetMessage has removed WM_QUIT from the queue, so the code is kept and posted
                // again below for the outer message loop.
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            if (got < 0)
                break;
            // The thread's message filters see the message first, as in the
            // window layer's own dialog loop (MSGF_DIALOGBOX).
            if (::CallMsgFilterW(&msg, MSGF_DIALOGBOX))
                continue;
            // A message consumed here, such as a key taken by the dialog manager, must not be
            // dispatched a second time.
            if (!WalkPreTranslateTree(m_hWnd, &msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }
    else
        m_bContinueModal = false;

    // The parent is enabled before the dialog is destroyed; otherwise Windows could activate
    // another application's window.
    if (enableParent)
        ::EnableWindow(parent, TRUE);
    if (parent && ::IsWindow(parent))
        ::SetActiveWindow(parent);
    if (m_hWnd)
        DestroyWindow();
    m_bContinueModal = false;
    if (quit)
        ::PostQuitMessage(quitCode);
    return m_nModalResult;
}

// Records the result and stops the loop; DoModal then destroys the window and returns the stored
// value.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bContinueModal = false;
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    // Controls get the members' values; a failure here is the program's own.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open on the failing control.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd || !pMsg)
        return FALSE;
    // Messages for windows outside this dialog are left alone.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // Only keys need the dialog manager; the rest is dispatched as usual.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, pMsg);
}

// With a zero lParam, wParam gives the direction: 0 is next and 1 is previous. GotoDlgCtrl passes
// TRUE instead, which makes wParam a window handle.
void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl ? pWndCtrl->GetSafeHwnd() : nullptr), TRUE);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }
BOOL CDialog::MapDialogRect(LPRECT lpRect) const { return ::MapDialogRect(m_hWnd, lpRect); }
