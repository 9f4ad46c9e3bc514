// CCmdTarget's command routing and CWnd.

#include "Platform/mfc/Wnd.h"

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/Menu.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// ---- CCmdTarget -------------------------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The zero entry ends the table: FindMessageEntry stops at the first entry whose pfn is null,
    // so every table needs one. The null base pointer in the map ends the walk from derived to
    // base classes.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    // Walks from the most derived map to the base, so a derived class's entry wins over its
    // base's, and within one table the first match wins. Both ends of the id range count: an entry
    // for 100 to 105 takes id 103 and also 105. Messages that carry no id or code are looked up
    // with 0 for both.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
            if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*)
{
    UINT message = WM_COMMAND;
    // The cast lets a negative nCode compare equal to the unsigned nCode stored in the table.
    UINT code = static_cast<UINT>(nCode);
    if (nCode == CN_NOTIFY)
    {
        // pExtra: the NMHDR and the result, as OnNotify passes them.
        auto* pair = static_cast<std::pair<NMHDR*, LRESULT*>*>(pExtra);
        // A notification is matched by the code inside its NMHDR and not by nCode, which only says
        // that pExtra holds the pair.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_NOTIFY, pair->first->code, nID);
        if (!e)
            return FALSE;
        return e->pfn(this, 0, reinterpret_cast<LPARAM>(pair->first), pair->second);
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, code, nID);
    if (!e)
        return FALSE;
    LRESULT result = 0;
    if (code == CN_UPDATE_COMMAND_UI)
    {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        // Cleared before the call, so an update handler that does nothing special counts as having
        // handled the item. A handler that sets it to TRUE declines, and the return value below
        // turns into FALSE so that routing goes on.
        ui->m_bContinueRouting = FALSE;
        e->pfn(this, MAKEWPARAM(nID, 0), reinterpret_cast<LPARAM>(ui), &result);
        return !ui->m_bContinueRouting;
    }
    // Id in the low word and code in the high word, the layout OnCommand takes apart. The
    // handler's own return value decides whether the command counts as handled.
    return e->pfn(this, MAKEWPARAM(nID, nCode), 0, &result);
}

// ---- handle maps ---------------------------------------------------------------------------------------

namespace
{
// Guards both handle maps, which all threads share, while the creation state below is per thread.
// It isn't recursive: nothing that takes it may be called while it is held. Permanent and
// Temporary return bare references, so their callers must hold it for as long as they use the map
// or an iterator into it.
std::mutex mapMutex;
std::unordered_map<HWND, CWnd*>& Permanent()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}
// Temporaries are kept per handle and class, so a control's temporary is an
// object of the control's class, never a plain window cast to it.
using TemporaryMap = std::map<std::pair<HWND, std::type_index>, std::unique_ptr<CWnd>>;
TemporaryMap& Temporary()
{
    static TemporaryMap map;
    return map;
}

// The object Create is attaching, and the hook that attaches it. One hook
// serves every creation of the thread, also one made while another window is
// being made (a control created in WM_CREATE or WM_INITDIALOG): a second
// registration of the same procedure could not tell which of the two it is
// when it passes the call on.
thread_local CWnd* creating = nullptr;
thread_local HHOOK createHook = nullptr;
// Counts creations in progress on this thread. The hook is installed when it goes from 0 to 1 and
// removed when it returns to 0, so a nested creation neither installs a second hook nor removes
// the outer one's.
thread_local int createHookUsers = 0;
// Points at a MSG on the stack of the innermost AfxWndProc call, so it is valid only while that
// call runs. Default and ReflectLastMsg read the message from here.
thread_local const MSG* currentMessage = nullptr;

} // namespace

// Attaches the object Create is making to its window before the first message.
LRESULT LumioCreateHook(int code, WPARAM wParam, LPARAM lParam)
{
    // With no object pending, the window belongs to someone else and is passed on untouched.
    if (code == HCBT_CREATEWND && creating)
    {
        CWnd* wnd = creating;
        // Cleared before anything else runs, so a window made from within PreSubclassWindow or a
        // later message isn't taken for this object. The null also tells CreateEx and
        // AfxUnhookWindowCreate that the hook did its work.
        creating = nullptr;
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        // The object must be in the permanent map before the procedure is replaced, because
        // AfxWndProc finds it by handle and treats a window it can't find as a plain one.
        wnd->Attach(hwnd);
        wnd->PreSubclassWindow();
        auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
        // If the window already ran AfxWndProc, keeping it as the previous procedure would make
        // DefWindowProc call back into AfxWndProc without end. Null sends unhandled messages to
        // the system default instead.
        wnd->m_pfnSuper = old == &AfxWndProc ? nullptr : old;
    }
    return CallNextHookEx(createHook, code, wParam, lParam);
}

namespace
{
// One open AfxHookWindowCreate call: the object it was made for, and the object that was pending
// before it, which is put back when the call is closed.
struct SavedHook
{
    CWnd* wnd;
    CWnd* creating;
};
thread_local std::vector<SavedHook> savedHooks;

void HoldCreateHook()
{
    if (createHookUsers++ == 0)
        createHook = SetWindowsHookExW(WH_CBT, LumioCreateHook, nullptr, 0);
}

void DropCreateHook()
{
    if (--createHookUsers == 0)
    {
        UnhookWindowsHookEx(createHook);
        createHook = nullptr;
    }
}
} // namespace

void AfxHookWindowCreate(CWnd* wnd)
{
    // For windows whose creating call is made by the caller. Each call must be matched by one
    // AfxUnhookWindowCreate on the same thread, in reverse order, since the saved states form a
    // stack.
    savedHooks.push_back(SavedHook{wnd, creating});
    creating = wnd;
    HoldCreateHook();
}

BOOL AfxUnhookWindowCreate()
{
    if (savedHooks.empty())
        return FALSE;
    SavedHook saved = savedHooks.back();
    savedHooks.pop_back();
    // The hook clears creating when it attaches, so finding wnd still there means no window was
    // made for it. This must be read before the outer object is restored on the line after next.
    bool attached = creating != saved.wnd;
    DropCreateHook();
    creating = saved.creating;
    return attached;
}

CWnd::~CWnd()
{
    // By now the derived parts are gone, so messages sent while the window is destroyed below
    // reach only CWnd's versions of the virtual methods. PostNcDestroy is then the empty one, and
    // an override that deletes the object can't run a second time.
    EnableToolTips(FALSE);
    // Only the object registered for the handle may destroy the window. A temporary that merely
    // names it isn't in the permanent map and fails this test.
    if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
    // Still set when the window had already gone or another object is registered for it. After a
    // normal destruction AfxWndProc has detached the object and this does nothing.
    if (m_hWnd)
        Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    // Never creates an object: null means that no object is attached. A null handle finds nothing,
    // because Attach refuses to register one.
    std::lock_guard lock(mapMutex);
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    // The attached object comes first, so callers get the one with the real handlers. The lookup
    // has released mapMutex by the time TemporaryOfClass takes it. A temporary is owned by the map
    // and lives only until DeleteTempMap, so the pointer must not be kept beyond that.
    if (CWnd* p = FromHandlePermanent(hwnd))
        return p;
    return TemporaryOfClass(hwnd, typeid(CWnd), [] { return std::make_unique<CWnd>(); });
}

CWnd* CWnd::TemporaryOfClass(HWND hwnd, const std::type_info& kind, std::unique_ptr<CWnd> (*make)())
{
    std::lock_guard lock(mapMutex);
    // Indexing adds an empty slot for a new pair of handle and class, which is filled below.
    // Asking for one handle as two classes gives two objects, and asking again for the same class
    // gives the same object.
    auto& t = Temporary()[{hwnd, std::type_index(kind)}];
    if (!t)
    {
        // make runs with mapMutex held, so the constructor it calls must not look up or attach a
        // handle.
        t = make();
        // The handle is set directly and not through Attach, which keeps the temporary out of the
        // permanent map and away from message dispatch.
        t->m_hWnd = hwnd;
    }
    return t.get();
}

void CWnd::DeleteTempMap()
{
    TemporaryMap doomed;
    {
        std::lock_guard lock(mapMutex);
        // The objects are moved out under the lock and destroyed when doomed leaves scope, after
        // it is released. A destructor that needs mapMutex therefore can't block on its own
        // thread.
        doomed.swap(Temporary());
    }
    for (auto& [key, w] : doomed)
        w->m_hWnd = nullptr; // temporaries never destroy their window
}

BOOL CWnd::Attach(HWND hwnd)
{
    // An object holds one window at a time and must be detached before it takes another.
    if (!hwnd || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    std::lock_guard lock(mapMutex);
    // Overwrites any object registered earlier for the handle. That object keeps its m_hWnd, which
    // is why Detach and the destructor check who is registered.
    Permanent()[hwnd] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h)
    {
        std::lock_guard lock(mapMutex);
        auto it = Permanent().find(h);
        // Erases the entry only if it is this object's. A temporary, or an object replaced by a
        // later Attach, must not unregister the current one.
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    // Attached first, so that AfxWndProc can find the object from the first message after the
    // procedure is replaced, and so that PreSubclassWindow can already use m_hWnd.
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The old procedure is kept for DefWindowProc to pass unhandled messages to. AfxWndProc itself
    // is never stored, since that would loop.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // A null parent or an unknown id gives a null handle, and the method then returns FALSE
    // without attaching.
    HWND child = ::GetDlgItem(parent ? parent->GetSafeHwnd() : nullptr, static_cast<int>(id));
    return child && SubclassWindow(child);
}

HWND CWnd::UnsubclassWindow()
{
    // The procedure is put back while m_hWnd is still known, as Detach clears it. The window
    // itself lives on and its handle is returned to the caller.
    if (m_pfnSuper)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex m;
    static std::map<std::u16string, std::unique_ptr<std::u16string>> names;
    // The name is built from the arguments, so equal arguments share one class. Style 8 with null
    // cursor, brush and icon gives "Afx:8:0:0:0".
    CString name;
    name.Format(u"Afx:%x:%llx:%llx:%llx", nClassStyle, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hCursor)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hbrBackground)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hIcon)));
    std::lock_guard lock(m);
    std::u16string key(name.GetString());
    auto it = names.find(key);
    if (it != names.end())
        return it->second->c_str();
    WNDCLASSW wc{};
    wc.style = nClassStyle;
    // The class itself has only default behaviour. Windows made through CreateEx get AfxWndProc
    // from the creation hook.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    auto stored = std::make_unique<std::u16string>(key);
    wc.lpszClassName = stored->c_str();
    RegisterClassW(&wc);
    // The string is held through its own pointer and entries are never removed, so the returned
    // name stays valid as later classes are added.
    return names.emplace(key, std::move(stored)).first->second->c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    // Fills in a class only where the caller gave none. An override may change any field of cs, as
    // CreateEx creates the window from cs and not from its own arguments, and may return FALSE to
    // cancel the creation.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(5 + 1)), nullptr);
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    // The order is that of CREATESTRUCTW's fields, with height before width and y before x.
    // Swapping them to match the parameter list would compile and give wrong geometry.
    CREATESTRUCTW cs{lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                     lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs))
    {
        // No window exists, so no WM_NCDESTROY will come. Calling PostNcDestroy here gives an
        // object that deletes itself there its chance to do so, and nothing of the object may be
        // touched afterwards.
        PostNcDestroy();
        return FALSE;
    }
    // Non-null when this creation happens while another object is still waiting for its window. It
    // is restored below whatever the outcome, so a failed creation can't leave this object to be
    // attached to the thread's next window.
    CWnd* savedCreating = creating;
    creating = this;
    HoldCreateHook();
    HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    DropCreateHook();
    // Compares addresses only, so it holds even if the object was deleted during the creation.
    const bool attached = creating != this; // the hook took this object
    creating = savedCreating;
    if (!hwnd)
    {
        // Refused during creation. An attached object has had WM_NCDESTROY,
        // which detached it, and its PostNcDestroy may have deleted it: touch
        // nothing of it then.
        if (!attached && m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns the edges into a position and size: left 10, top 20, right 110, bottom 70 becomes 100
    // by 50 at (10, 20). The id travels in the menu argument, which Windows reads as the control
    // id for a child window.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    // WS_CHILD is always added, so this overload can't make a top-level window. The last argument
    // is ignored.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Before this returns, AfxWndProc has normally handled WM_NCDESTROY, detached the object and
    // called PostNcDestroy, which may have deleted it. Callers must not use the object afterwards
    // unless they know that it doesn't delete itself.
    return ::DestroyWindow(m_hWnd);
}

// ---- message handling ---------------------------------------------------------------------------------------

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Entry point for every window with an attached object. A window whose object was detached
    // while the procedure stayed in place gets the system default.
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    MSG msg{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        wnd->FilterToolTipMessage(&msg);
    // Handlers can send messages that come back through here. Restoring the outer message lets a
    // handler that calls Default after such a send still pass on its own message.
    const MSG* saved = currentMessage;
    currentMessage = &msg;
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    currentMessage = saved;
    // A window's last message. The map is asked again because a handler may have detached or
    // deleted the object, and then only the address is compared. PostNcDestroy comes last, as an
    // override may delete the object.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd)
    {
        wnd->m_pfnSuper = nullptr;
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    return r;
}

const MSG* CWnd::GetCurrentMessage() { return currentMessage; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Handlers come first, and only an unhandled message goes to the previous or default
    // procedure, whose result replaces the one from OnWndMsg.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    // A popup about to show: the update handlers set its items first.
    if (message == WM_INITMENUPOPUP && !HIWORD(lParam))
        AfxUpdateMenuCommands(this, reinterpret_cast<HMENU>(wParam));
    if (message == WM_COMMAND)
        handled = OnCommand(wParam, lParam);
    else if (message == WM_NOTIFY)
        handled = OnNotify(wParam, lParam, &result);
    else if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0))
        handled = e->pfn(this, wParam, lParam, &result);
    else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    {
        // One colour handler for every kind of control; without one the
        // control's own object may answer.
        AFX_CTLCOLOR ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        if (const AFX_MSGMAP_ENTRY* c = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0))
            handled = c->pfn(this, wParam, reinterpret_cast<LPARAM>(&ctl), &result);
        else
            handled = ReflectLastMsg(ctl.hWnd, &result);
    }
    else if (message == WM_DRAWITEM || message == WM_MEASUREITEM)
    {
        // No handler of its own: owner-drawn menu items reach their CMenu,
        // a control's item its own object.
        handled = AfxRouteMenuOwnerDraw(m_hWnd, message, lParam);
        if (handled)
            result = TRUE;
        else if (message == WM_DRAWITEM)
            handled = ReflectLastMsg(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem, &result);
        else if (auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam); mis && mis->CtlType != ODT_MENU)
            handled = ReflectLastMsg(::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID)), &result);
    }
    else if (message == WM_DELETEITEM)
        handled = ReflectLastMsg(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem, &result);
    // Written even when nothing handled the message. WindowProc overwrites the 0 in that case.
    if (pResult)
        *pResult = result;
    return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window goes to the procedure it had before, which keeps a system control's
    // built-in behaviour. CallWindowProcW is needed because that value may be a handle and not a
    // plain function address.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Repeats the message with the parameters it arrived with, so changes a handler made to its
    // arguments have no effect. Outside any dispatch there is nothing to repeat and the result is
    // 0.
    const MSG* m = GetCurrentMessage();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A wParam of 0x01000065 gives id 101 and code 256. Menu and accelerator commands have no
    // control handle, so they skip reflection and go straight to OnCmdMsg.
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control)
    {
        // The control's own object gets the notification first.
        if (ReflectLastMsg(control))
            return TRUE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr)
        return FALSE;
    // The control's own object is asked first, and the parent's map is searched only if it
    // declines.
    if (ReflectLastMsg(nmhdr->hwndFrom, pResult))
        return TRUE;
    // OnCmdMsg casts its void pointer back to exactly this pair type, so the two must be changed
    // together. The pair lives on this stack frame and must not be kept by a handler.
    std::pair<NMHDR*, LRESULT*> extra{nmhdr, pResult};
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom), CN_NOTIFY, &extra, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    // Only attached objects are asked, and no temporary is made. What gets reflected is the
    // message now being dispatched on this thread, so this is of use only from within a handler.
    CWnd* child = FromHandlePermanent(hWndChild);
    const MSG* m = GetCurrentMessage();
    if (!child || !m)
        return FALSE;
    return child->OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    {
        // All the colour messages share one reflected entry, as the parent's side does with
        // WM_CTLCOLOR, and the handler tells them apart by the kind in ctl.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
        if (!e)
            return FALSE;
        AFX_CTLCOLOR ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        LRESULT brush = 0;
        BOOL handled = e->pfn(this, wParam, reinterpret_cast<LPARAM>(&ctl), &brush);
        // The brush is stored only when handled, so a handler that declines leaves the caller's
        // value alone for the next candidate.
        if (handled && pResult)
            *pResult = brush;
        return handled;
    }
    // Commands and notifications are told apart by their code. Other reflected messages have none
    // and are looked up with 0.
    UINT code = message == WM_COMMAND ? HIWORD(wParam)
                : message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam)->code
                                       : 0;
    // The offset keeps reflected entries apart from ordinary ones, so a control can tell its own
    // notifications from those its children send it.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + message, code, 0);
    if (!e)
        return FALSE;
    LRESULT result = 0;
    BOOL handled = e->pfn(this, wParam, lParam, &result);
    if (pResult)
        *pResult = result;
    return handled;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // Goes from the message's window outwards and ends at the first object that takes the message.
    // hWndStop itself is still asked. A message without a window skips the loop and returns FALSE.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
    {
        if (CWnd* w = FromHandlePermanent(h))
            if (w->PreTranslateMessage(pMsg))
                return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

// Called once the object is attached but before its procedure is installed, so an override can use
// m_hWnd.
void CWnd::PreSubclassWindow() {}
// The last call made on an object whose window is gone, and the place where an override may delete
// it.
void CWnd::PostNcDestroy() {}

// The base map: no entries of its own.
const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(::GetDlgItem(m_hWnd, id), message, wParam, lParam);
}

// ---- the window -----------------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Removal comes before addition, so a bit in both sets ends up set: 0x50 with 0x10 removed and
    // 0x01 added gives 0x41. FALSE means that nothing changed.
    DWORD style = GetStyle(), next = (style & ~dwRemove) | dwAdd;
    if (style == next)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    // Size, position and order are kept, so only the caller's flags act. SWP_FRAMECHANGED, for
    // one, makes Windows recompute the frame after a border style has changed.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Same rule as ModifyStyle, for the extended style bits.
    DWORD style = GetExStyle(), next = (style & ~dwRemove) | dwAdd;
    if (style == next)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // &wndTop and friends are represented by their HWND values cast to CWnd*.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(pWndInsertAfter));
    // Values from -2 to 2 are special positions, null among them, and go to Windows as they are.
    // They must not be dereferenced, and anything outside that range is taken as a real object.
    auto v = reinterpret_cast<std::intptr_t>(pWndInsertAfter);
    if (v > 2 || v < -2)
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
// A RECT is laid out as two POINTs, so both corners are mapped in one call. The null window stands
// for the screen.
void CWnd::ClientToScreen(LPRECT r) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(r), 2); }
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(r), 2); }
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->GetSafeHwnd() : nullptr, reinterpret_cast<LPPOINT>(r), 2);
}
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) { ::InvalidateRect(m_hWnd, r, bErase); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT r, HRGN hrgn, UINT flags) { return ::RedrawWindow(m_hWnd, r, hrgn, flags); }
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw, 0); }
void CWnd::SetWindowText(LPCWSTR s) { ::SetWindowTextW(m_hWnd, s); }
void CWnd::GetWindowText(CString& s) const
{
    int n = ::GetWindowTextLengthW(m_hWnd);
    // One extra unit for the terminator: a reported length of 5 needs a buffer of 6. The text is
    // then cut to what was really copied, as the reported length can be larger than the actual
    // one.
    std::u16string buffer(static_cast<std::size_t>(n) + 1, u'\0');
    int got = ::GetWindowTextW(m_hWnd, buffer.data(), n + 1);
    buffer.resize(static_cast<std::size_t>(got));
    s = CString(buffer);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
// This and the other lookups below go through FromHandle, so they give null for no window and may
// return a temporary that must not be stored.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC)
        return 0;
    // The handle must still be in the CDC for the release, so Detach comes after it.
    int r = ::ReleaseDC(m_hWnd, pDC->m_hDC);
    pDC->Detach();
    return r;
}
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // A null font sends a null handle, which makes a control use the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(*pFont) : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)));
}

// ---- default handlers: the message goes on as it came ---------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }

CScrollBar* AfxScrollBarFromHandle(HWND hWnd)
{
    return CWnd::FromHandleAs<CScrollBar>(hWnd);
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT brush = 0;
    // Lets the control's own object choose the brush when a parent's handler defers to this base
    // version. A brush is used only if the control handled the message.
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &brush))
        return reinterpret_cast<HBRUSH>(brush);
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    HWND next = ::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious);
    return next ? FromHandle(next) : nullptr;
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // A mapped WM_DRAWITEM handler bypasses the routing in OnWndMsg, so this base version repeats
    // it in the same order: menu items first, then the control's object, then the default.
    if (AfxRouteMenuOwnerDraw(m_hWnd, WM_DRAWITEM, reinterpret_cast<LPARAM>(lpDrawItemStruct)))
        return;
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // As in OnDrawItem, except that the control has to be looked up by its id.
    if (AfxRouteMenuOwnerDraw(m_hWnd, WM_MEASUREITEM, reinterpret_cast<LPARAM>(lpMeasureItemStruct)))
        return;
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType != ODT_MENU &&
        ReflectLastMsg(::GetDlgItem(m_hWnd, static_cast<int>(lpMeasureItemStruct->CtlID))))
        return;
    Default();
}

// ---- controls by id ---------------------------------------------------------------------------------------------

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
int CWnd::GetCheckedRadioButton(int first, int last) const
{
    // Both ends are included, and the first checked button wins. With ids 10 to 12 and 11 checked,
    // the result is 11; with none checked it is 0.
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED)
            return id;
    return 0;
}
int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first, so a missing control leaves an empty string and not the caller's old text.
    rString.Empty();
    HWND item = ::GetDlgItem(m_hWnd, nID);
    if (!item)
        return 0;
    FromHandle(item)->GetWindowText(rString);
    return rString.GetLength();
}
void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }

// A child is centred in its parent; a top-level window on its owner when the
// owner shows and is not minimised, else on the work area of the monitor,
// and kept inside that work area.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT mine{};
    ::GetWindowRect(m_hWnd, &mine);
    const bool child = (GetStyle() & WS_CHILD) != 0;
    // A given window replaces the parent or owner as the one to centre on. It may still be null,
    // for a top-level window without an owner.
    HWND around = pAlternateOwner ? pAlternateOwner->GetSafeHwnd()
                  : child         ? ::GetParent(m_hWnd)
                                  : ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(around && ::IsWindow(around) ? around : m_hWnd, MONITOR_DEFAULTTOPRIMARY),
                      &monitor);
    // A child starts with an empty area, which the parent's rectangle normally replaces. A
    // top-level window starts with the work area and keeps it if the owner is missing, hidden or
    // minimised.
    RECT area = child ? RECT{} : monitor.rcWork;
    if (around && ::IsWindow(around) && (child || (::IsWindowVisible(around) && !::IsIconic(around))))
        ::GetWindowRect(around, &area);
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    // Half of the spare space goes on each side: a 400 by 300 window in an area of 1000 by 800 at
    // the origin lands at (300, 250). The result is in screen coordinates.
    POINT p{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
    // SetWindowPos places a child relative to its parent's client area, so the point is converted
    // from screen coordinates.
    if (child)
        ::ScreenToClient(::GetParent(m_hWnd), &p);
    else
    {
        const RECT work = monitor.rcWork;
        // The right edge is limited first and the left edge last, so the left wins when the window
        // is too wide. With a work area from 0 to 1000 and a width of 1200, x goes from -100 to
        // -200 and then to 0, which keeps the left part visible. The next line does the same for
        // top and bottom.
        p.x = std::max<LONG>(work.left, std::min<LONG>(p.x, work.right - w));
        p.y = std::max<LONG>(work.top, std::min<LONG>(p.y, work.bottom - h));
    }
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
