// CPropertySheet and CPropertyPage: the framework's sheets and wizards over
// the window layer's property sheets.

#include "Platform/mfc/PropertySheet.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Threads.h"

namespace
{
// A text of the resource module; empty when it has none.
CString ResourceText(UINT id)
{
    // Id 0 means no text was asked for. Longer texts are cut to fit the buffer of 1024 characters,
    // terminator included.
    if (!id)
        return CString();
    WCHAR buffer[1024] = {};
    const int n = ::LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    return n > 0 ? CString(buffer) : CString();
}

// The sheet being made on this thread, for its callback.
thread_local CPropertySheet* t_startingSheet = nullptr;

// The filter of the sheet's modal loop: every message goes through the
// attached windows' PreTranslateMessage up to the sheet first.
thread_local HHOOK t_filter = nullptr;
// The sheet SheetLoopFilter works for. AfxPropSheetCallback sets it once the window exists;
// DoModal and Create put the earlier value back.
thread_local HWND t_filteredSheet = nullptr;

// Called through the thread's message-filter hook, which RunSheetLoop triggers with
// CallMsgFilterW. Returning 1 tells the loop that the message is used up, and it is not
// dispatched.
LRESULT SheetLoopFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_DIALOGBOX && lParam && t_filteredSheet)
    {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        // Other dialogs on the thread can trigger the same hook, so messages for windows outside
        // the sheet are passed on.
        if (msg->hwnd && (msg->hwnd == t_filteredSheet || ::IsChild(t_filteredSheet, msg->hwnd)) &&
            CWnd::WalkPreTranslateTree(t_filteredSheet, msg))
            return 1;
    }
    return CallNextHookEx(t_filter, code, wParam, lParam);
}
} // namespace

// ---- the page ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle)
    : CDialog(nIDTemplate)
{
    m_strCaption = ResourceText(nIDCaption);
    m_strHeaderTitle = ResourceText(nIDHeaderTitle);
    m_strHeaderSubTitle = ResourceText(nIDHeaderSubTitle);
    m_psp.dwSize = sizeof m_psp;
    m_psp.pszTemplate = MAKEINTRESOURCEW(nIDTemplate);
    // Each flag is set only when its text exists; without PSP_USETITLE the title comes from the
    // page's template. BuildRecord renews the text pointers but not these flags, so a text first
    // supplied after construction needs its flag set too.
    if (!m_strCaption.IsEmpty())
        m_psp.dwFlags |= PSP_USETITLE;
    if (!m_strHeaderTitle.IsEmpty())
        m_psp.dwFlags |= PSP_USEHEADERTITLE;
    if (!m_strHeaderSubTitle.IsEmpty())
        m_psp.dwFlags |= PSP_USEHEADERSUBTITLE;
}

CPropertyPage::~CPropertyPage() = default;

// Fills in the record just before a sheet is made. The title pointers lead into this page's own
// strings, so they are taken afresh each time and the strings must not change until the sheet has
// been created.
void CPropertyPage::BuildRecord()
{
    m_psp.dwSize = sizeof m_psp;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = m_lpszTemplateName;
    m_psp.pszTitle = m_strCaption.GetString();
    m_psp.pszHeaderTitle = m_strHeaderTitle.GetString();
    m_psp.pszHeaderSubTitle = m_strHeaderSubTitle.GetString();
    m_psp.pfnDlgProc = AfxPropPageProc;
    m_psp.pfnCallback = AfxPropPageCallback;
    m_psp.dwFlags |= PSP_USECALLBACK;
    // The way back from the system's record to the object: AfxPropPageCallback and AfxPropPageProc
    // both read the page from here.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

UINT AfxPropPageCallback(HWND, UINT message, PROPSHEETPAGEW* page)
{
    // The page's window is made next: the object is attached to it first.
    if (message == PSPCB_CREATE && page && page->lParam)
        AfxHookWindowCreate(reinterpret_cast<CPropertyPage*>(page->lParam));
    // For PSPCB_CREATE a nonzero answer lets the page be created; zero would prevent it.
    return 1;
}

// Dialog procedure shared by the pages. Only WM_INITDIALOG matters here, where lParam is the
// page's record; for everything else FALSE leaves the message to default handling.
INT_PTR AfxPropPageProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* page = record ? reinterpret_cast<CPropertyPage*>(record->lParam) : nullptr;
    // Ends the hook AfxPropPageCallback set, so that it cannot catch a window made later, for
    // instance in OnInitDialog.
    AfxUnhookWindowCreate();
    // Normally the hook has already attached the object. If not, it is attached now, because
    // OnInitDialog needs the window.
    if (page && CWnd::FromHandlePermanent(hwnd) != page)
        page->SubclassWindow(hwnd);
    return page ? page->OnInitDialog() : TRUE;
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// Runs when the user leaves the page. If UpdateData fails, WindowProc turns the FALSE into an
// answer that keeps the page open.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnReset() {}
// The default Apply goes through OnOK, so a page that stores its data there is served by both.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}
// A page never ends a dialog of its own: OK and Cancel belong to the sheet.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// Has no effect: CommonConstruct sets PSH_NOAPPLYNOW, so the sheet has no Apply button to enable.
void CPropertyPage::SetModified(BOOL) {}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // The sheet's dialog manager handles the keys of every page.
    return CWnd::PreTranslateMessage(pMsg);
}

LRESULT CPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam)
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // Only the sheet's own notifications are handled here. Those from controls on the page go
        // on to CDialog and the message map.
        if (hdr->hwndFrom == GetSheetWindow())
        {
            LRESULT answer = 0;
            bool known = true;
            switch (hdr->code)
            {
            case PSN_SETACTIVE: answer = OnSetActive() ? 0 : -1; break;
            // The On... methods say TRUE for "go ahead", while these notifications expect 0 for
            // it, hence the reversal. OnKillActive returning TRUE becomes 0 and the page may be
            // left; FALSE becomes 1 and it stays. OnWizardBack and OnWizardNext already use the
            // system's values and pass unchanged.
            case PSN_KILLACTIVE: answer = OnKillActive() ? FALSE : TRUE; break;
            case PSN_WIZBACK: answer = OnWizardBack(); break;
            case PSN_WIZNEXT: answer = OnWizardNext(); break;
            case PSN_WIZFINISH: answer = OnWizardFinish() ? FALSE : TRUE; break;
            case PSN_QUERYCANCEL: answer = OnQueryCancel() ? FALSE : TRUE; break;
            case PSN_RESET:
                OnReset();
                OnCancel();
                break;
            case PSN_APPLY: answer = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID; break;
            case PSN_HELP: SendMessage(WM_COMMAND, ID_HELP, 0); break;
            default: known = false; break;
            }
            if (known)
            {
                // A dialog's answer to WM_NOTIFY is read from DWLP_MSGRESULT; the TRUE returned
                // below only says the message was handled. The handle is tested again because the
                // handler may have lost the window.
                if (m_hWnd)
                    ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, answer);
                return TRUE;
            }
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- the sheet -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption = ResourceText(nIDCaption);
    CommonConstruct(pParentWnd, iSelectPage, nullptr, nullptr);
}

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption = pszCaption ? CString(pszCaption) : CString();
    CommonConstruct(pParentWnd, iSelectPage, nullptr, nullptr);
}

// The palette is accepted but not used.
CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE, HBITMAP hbmHeader)
{
    m_strCaption = ResourceText(nIDCaption);
    CommonConstruct(pParentWnd, iSelectPage, hbmWatermark, hbmHeader);
}

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE, HBITMAP hbmHeader)
{
    m_strCaption = pszCaption ? CString(pszCaption) : CString();
    CommonConstruct(pParentWnd, iSelectPage, hbmWatermark, hbmHeader);
}

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark, HBITMAP hbmHeader)
{
    m_pParentWnd = pParentWnd;
    m_psh.dwSize = sizeof m_psh;
    // Sets the base flags that BuildHeader later copies. A watermark or header bitmap adds its own
    // pair, of which the PSH_USEHBM flag says that the field holds a bitmap handle rather than a
    // resource name.
    m_psh.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    m_psh.nStartPage = iSelectPage;
    if (hbmWatermark)
    {
        m_psh.hbmWatermark = hbmWatermark;
        m_psh.dwFlags |= PSH_WATERMARK | PSH_USEHBMWATERMARK;
    }
    if (hbmHeader)
    {
        m_psh.hbmHeader = hbmHeader;
        m_psh.dwFlags |= PSH_HEADER | PSH_USEHBMHEADER;
    }
}

CPropertySheet::~CPropertySheet()
{
    // Unsubclasses only a window that still exists and is still mapped to this object, so that its
    // messages no longer reach a destroyed sheet.
    if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this)
        UnsubclassWindow();
}

// Stores the pointer without taking ownership, so the page must outlive the sheet's use of it.
// BuildHeader reads the list when the window is made; a page added later does not reach a sheet
// already showing.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage)
        m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

// Before there is a window, the page the sheet would start with; afterwards, the page whose window
// the sheet reports as current.
CPropertyPage* CPropertySheet::GetActivePage() const
{
    if (!m_hWnd)
        return GetPage(static_cast<int>(m_psh.nStartPage));
    HWND shown = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd() == shown)
            return page;
    return nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    const CPropertyPage* active = GetActivePage();
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == active)
            return i;
    // Also the result when no page is active: AddPage keeps null out of the list, so a null active
    // page matches nothing.
    return -1;
}

// Without a window this only records the start page for the next DoModal or Create.
BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!m_hWnd)
    {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessageW(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    if (m_hWnd)
        ::PostMessageW(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

void CPropertySheet::SetFinishText(LPCWSTR lpszText)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(lpszText));
}

BOOL CPropertySheet::PressButton(int nButton)
{
    // Also posted: TRUE means the press was queued, not that it was accepted.
    return m_hWnd ? static_cast<BOOL>(::PostMessageW(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0))
                  : FALSE;
}

void CPropertySheet::EndDialog(int nEndID)
{
    if (m_hWnd)
        ::EndDialog(m_hWnd, nEndID);
}

// The callback gets no pointer to the sheet object, so it finds it in t_startingSheet, which
// DoModal and Create set around PropertySheetW.
int AfxPropSheetCallback(HWND hwnd, UINT message, LPARAM lParam)
{
    if (message == PSCB_PRECREATE && t_startingSheet && lParam)
    {
        auto* frame = reinterpret_cast<win::DialogTemplate*>(lParam);
        // A style of -1 keeps the template's own. A given style replaces it completely, whereas
        // the extended style is added to what is there.
        if (t_startingSheet->m_dwCreateStyle != static_cast<DWORD>(-1))
            frame->style = t_startingSheet->m_dwCreateStyle;
        frame->exStyle |= t_startingSheet->m_dwCreateExStyle;
        return 0;
    }
    if (message == PSCB_INITIALIZED && t_startingSheet && hwnd)
    {
        // Attaches the object while PropertySheetW is still running. DoModal calls OnInitDialog
        // only if this has happened.
        t_startingSheet->SubclassWindow(hwnd);
        t_filteredSheet = hwnd;
    }
    return 0;
}

// FALSE leaves the message unused, so RunSheetLoop goes on to IsDialogMessageW and the sheet's
// keyboard handling.
BOOL CPropertySheet::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

CWnd* CPropertySheet::GetTabControl() const
{
    if (!m_hWnd)
        return nullptr;
    HWND tab = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0));
    return tab ? CWnd::FromHandle(tab) : nullptr;
}

// Passes the idle call to the active page. A nonzero answer asks RunSheetLoop for another round;
// 0, also given when there is no page window, ends the idling.
LRESULT CPropertySheet::OnKickIdle(WPARAM wParam, LPARAM lParam)
{
    CPropertyPage* page = GetActivePage();
    return page && page->GetSafeHwnd() ? page->SendMessage(WM_KICKIDLE, wParam, lParam) : 0;
}

namespace
{
// Messages after which the loop is not idle anew: repaints and the caret's
// and tooltips' own timers come without anything having changed.
bool RestartsIdle(const MSG& msg)
{
    constexpr UINT kSystemTimer = 0x0118;
    return msg.message != WM_PAINT && msg.message != kSystemTimer;
}
} // namespace

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The last moment at which the dialog's result can be read from the window. RunSheetLoop uses
    // the saved value if the sheet is gone when its loop ends.
    if (message == WM_DESTROY && m_hWnd)
    {
        INT_PTR ended = 0;
        if (win::IsDialogEnded(m_hWnd, &ended))
            m_nSheetResult = ended;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Runs the modal loop for a sheet created modeless, then restores the owner, destroys the sheet
// and returns the result.
INT_PTR CPropertySheet::RunSheetLoop(HWND sheet, HWND owner)
{
    // Stands unless WM_DESTROY finds a result, so a sheet destroyed without being ended counts as
    // cancelled.
    m_nSheetResult = IDCANCEL;
    // Remembered so that an owner already disabled, perhaps by an outer modal window, is not
    // enabled at the end.
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    // The sheet runs while it shows a page; ending (its buttons, EndDialog)
    // takes the page away.
    const auto running = [sheet] {
        return ::IsWindow(sheet) && ::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
    };
    MSG msg{};
    bool quit = false, idle = true;
    int quitCode = 0;
    LPARAM idleCount = 0;
    while (running())
    {
        // While the queue is empty, WM_KICKIDLE is sent with a count of 0, 1, 2 and so on until
        // the answer is 0 or a message arrives. PM_NOREMOVE leaves that message for GetMessageW.
        while (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (!::SendMessageW(sheet, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = false;
            // An idle handler may have ended the sheet; waiting in GetMessageW after that could
            // block with nothing left to show.
            if (!running())
                break;
        }
        if (!running())
            break;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // 0 means WM_QUIT, which this call has taken off the queue. It is posted again at the end
        // so that the loops outside also stop.
        if (got == 0)
        {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0)
            break;
        if (RestartsIdle(msg))
        {
            idle = true;
            idleCount = 0;
        }
        // The thread's message filters (the sheet's PreTranslateMessage walk) come first.
        if (::CallMsgFilterW(&msg, MSGF_DIALOGBOX))
            continue;
        // Gives Tab, Enter, Escape and the like to the sheet's dialog handling; only what it does
        // not use is dispatched normally.
        if (!::IsDialogMessageW(sheet, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // A sheet that destroyed itself as it ended left its result as it went.
    INT_PTR result = m_nSheetResult;
    if (::IsWindow(sheet))
    {
        INT_PTR ended = 0;
        // A window still here without having been ended, as after WM_QUIT, gives IDCANCEL.
        result = win::IsDialogEnded(sheet, &ended) ? ended : IDCANCEL;
    }
    // The owner is enabled before the sheet is destroyed. In the other order, Windows would find
    // the owner disabled and could activate another application's window.
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    if (::IsWindow(sheet))
        ::DestroyWindow(sheet);
    if (owner && ::IsWindow(owner))
        ::SetActiveWindow(owner);
    if (quit)
        ::PostQuitMessage(quitCode);
    return result;
}

// The returned header points into records, so the caller must keep that vector alive and unchanged
// until PropertySheetW returns. The header is a copy, which leaves m_psh free of these pointers.
PROPSHEETHEADERW CPropertySheet::BuildHeader(std::vector<PROPSHEETPAGEW>& records)
{
    records.clear();
    for (CPropertyPage* page : m_pages)
    {
        page->BuildRecord();
        records.push_back(page->m_psp);
    }
    PROPSHEETHEADERW header = m_psh;
    header.dwSize = sizeof header;
    header.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    header.pfnCallback = AfxPropSheetCallback;
    header.pszCaption = m_strCaption.GetString();
    header.nPages = static_cast<UINT>(records.size());
    // Taken after the last push_back, since growing the vector moves its elements.
    header.ppsp = records.data();
    return header;
}

// Shows the sheet modeless and runs RunSheetLoop itself, so the framework's filter and idle
// handling take part. Returns -1 if there are no pages, a window already exists, or creation
// fails.
INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd || m_pages.empty())
        return -1;
    std::vector<PROPSHEETPAGEW> records;
    PROPSHEETHEADERW header = BuildHeader(records);
    HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!parent)
        if (CWnd* main = AfxGetMainWnd())
            parent = main->GetSafeHwnd();
    // The top-level window is used as owner, because disabling just a child would leave the rest
    // of its frame open to input.
    header.hwndParent = parent && ::IsWindow(parent) ? ::GetAncestor(parent, GA_ROOT) : nullptr;

    // Sheets run inside sheets (a page's dialog opening another wizard): the
    // outer one's filter and window come back afterwards.
    CPropertySheet* const outerSheet = t_startingSheet;
    const HHOOK outerFilter = t_filter;
    const HWND outerFiltered = t_filteredSheet;
    t_startingSheet = this;
    // Installed for this thread only, and before the sheet is made, so it is in place when the
    // loop calls its first filter.
    t_filter = ::SetWindowsHookExW(WH_MSGFILTER, &SheetLoopFilter, nullptr, ::GetCurrentThreadId());
    // Makes PropertySheetW return the window handle at once instead of running a loop of its own.
    header.dwFlags |= PSH_MODELESS;
    const INT_PTR made = ::PropertySheetW(&header);
    if (made > 0 && m_hWnd == reinterpret_cast<HWND>(made))
        OnInitDialog();
    const INT_PTR result = made > 0 ? RunSheetLoop(reinterpret_cast<HWND>(made), header.hwndParent) : -1;
    if (t_filter)
        ::UnhookWindowsHookEx(t_filter);
    t_filter = outerFilter;
    t_filteredSheet = outerFiltered;
    t_startingSheet = outerSheet;
    // Drops a handle still attached after the loop; DoModal and Create refuse to run while m_hWnd
    // is set.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        Detach();
    if (result < 0)
        return -1;
    // A wizard's result is passed through, so the caller sees the value it ended with; only 0
    // becomes IDCANCEL.
    if (IsWizard())
        return result == 0 ? IDCANCEL : result;
    return result > 0 ? IDOK : IDCANCEL;
}

// Shows the sheet modeless and returns at once. The pages and this object must stay alive while
// the window does.
BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_hWnd || m_pages.empty())
        return FALSE;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    // Read by AfxPropSheetCallback before the window is made, so both must be set ahead of
    // PropertySheetW.
    m_dwCreateStyle = dwStyle;
    m_dwCreateExStyle = dwExStyle;
    // The records the sheet keeps copies of.
    std::vector<PROPSHEETPAGEW> records;
    PROPSHEETHEADERW header = BuildHeader(records);
    header.dwFlags |= PSH_MODELESS;
    header.hwndParent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    CPropertySheet* const outerSheet = t_startingSheet;
    const HWND outerFiltered = t_filteredSheet;
    t_startingSheet = this;
    const HWND made = reinterpret_cast<HWND>(::PropertySheetW(&header));
    // A modeless sheet's keys go through the modal loop it lives in.
    t_filteredSheet = outerFiltered;
    t_startingSheet = outerSheet;
    // Attaches the object if the callback did not.
    if (made && !m_hWnd)
        SubclassWindow(made);
    return made != nullptr;
}
