// The window table, creation and destruction, window data, relations,
// placement and coordinates. Window classes are in WindowClass.cpp.

#include <atomic>
#include "Remote.h"
#include "Siblings.h"
#include "WindowSystem.h"

#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace win
{

namespace
{
// The table lock guards the maps only; a window's fields belong to its
// thread. The desktop and the message root belong to no thread: their child
// lists have a lock of their own, taken before the table lock where both are
// held, and never while a window procedure runs. Class window counts are atomic.
std::mutex tableMutex;
// Windows that left the table (the queues walk their posted messages only after one did).
std::atomic<std::uint64_t> windowsGoneTotal{0};
std::mutex sharedChildrenMutex;
// Never destroyed: threads that end while the process exits (those that
// answered other processes' calls) still look their windows up in it.
std::map<std::uintptr_t, WindowPtr>& Table()
{
    static auto* table = new std::map<std::uintptr_t, WindowPtr>;
    return *table;
}
std::uintptr_t nextHandle = 0; // the start of this copy's range, decided at its first handle

HWND desktopHandle = nullptr;
HWND messageRootHandle = nullptr;

HWND AddToTable(const WindowPtr& w)
{
    std::lock_guard lock(tableMutex);
    // Zero means no handle has been given out yet. Starting 4 below the first handle lets the
    // shared step below produce that handle itself: if FirstHandle() were 0x10000, the counter
    // becomes 0xFFFC, this window gets 0x10000 and the next one 0x10004.
    if (!nextHandle)
        nextHandle = sibling::FirstHandle() - 4;
    nextHandle += 4;
    w->handle = reinterpret_cast<HWND>(nextHandle);
    // The table shares ownership, so a window lives at least until DestroyTree or a refused
    // creation erases it. Numbering and inserting under one lock keeps two threads from getting
    // the same handle.
    Table()[nextHandle] = w;
    return w->handle;
}

// Builds a window with no procedure, queue or widget. The `special` flag is what other functions
// test to refuse destroying or moving it, and to stop walks up the parent chain.
WindowPtr MakeSpecial(const RECT& rect)
{
    auto w = std::make_shared<Window>();
    w->special = true;
    w->rect = rect;
    // Throughout this file `client` is measured from the window's own top left corner, while
    // `rect` is measured from the parent's client area, or from the screen for a top-level window.
    w->client = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    w->style = WS_VISIBLE;
    w->cls = std::make_shared<WindowClass>();
    w->cls->name = u"#32769";
    AddToTable(w);
    return w;
}

void EnsureSpecialWindows()
{
    // Threads that race here wait until both handles are set. Code that reads desktopHandle or
    // messageRootHandle directly relies on this having run, which creating a window or calling
    // DesktopHandle() ensures.
    static std::once_flag once;
    std::call_once(once, [] {
        desktopHandle = MakeSpecial(RECT{0, 0, 1920, 1080})->handle;
        messageRootHandle = MakeSpecial(RECT{0, 0, 0, 0})->handle;
    });
}

// Runs `change` on a parent's child list, under the lock where the list is shared.
template <class Change> void ChangeChildren(Window& parent, Change&& change)
{
    // An ordinary parent's list is touched only by that window's own thread, so it needs no lock.
    // For the two special parents `change` runs with the list lock held: it may take the table
    // lock, but must not call ChildrenOf on a special window, because the mutex is not recursive.
    if (!parent.special)
    {
        change(parent.children);
        return;
    }
    std::lock_guard lock(sharedChildrenMutex);
    change(parent.children);
}

// Does nothing if the child is not in the list.
void RemoveChild(Window& parent, HWND child)
{
    ChangeChildren(parent, [child](std::vector<HWND>& c)
                   { c.erase(std::remove(c.begin(), c.end(), child), c.end()); });
}

void AddChildOnTop(Window& parent, HWND child)
{
    // The list runs from front to back, so index 0 is the top of the z-order. Duplicates are not
    // looked for: the child must be new or already removed from this list.
    ChangeChildren(parent, [child](std::vector<HWND>& c) { c.insert(c.begin(), child); });
}

bool IsTopmost(HWND h)
{
    // PlaceInZOrder calls this while it holds the list lock, and the lookup takes the table lock.
    // That is the permitted order, so nothing may take the two the other way round.
    auto w = FindWindowPtr(h);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// Places `w` in its parent's z-order after `after` (HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST, HWND_NOTOPMOST or a sibling).
void PlaceInZOrder(Window& w, HWND after)
{
    auto parent = FindWindowPtr(w.parent);
    if (!parent)
        return;
    // The topmost bit changes only for top-level windows. For a child, HWND_TOPMOST and
    // HWND_NOTOPMOST simply mean the front of the list.
    bool topLevel = w.parent == desktopHandle;
    if (topLevel && after == HWND_TOPMOST)
        w.exStyle |= WS_EX_TOPMOST;
    else if (topLevel && after == HWND_NOTOPMOST)
        w.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    ChangeChildren(
        *parent,
        [&](std::vector<HWND>& c)
        {
            // Taking the window out first turns the insertion into a move without a duplicate. It
            // also has to come before any iterator is taken, since erasing would invalidate it.
            c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
            // Finds where the ordinary windows begin behind the topmost ones. For a child the test
            // is true at once, which gives the start of the list.
            auto firstNonTopmost = [&]
            { return std::find_if(c.begin(), c.end(), [&](HWND h) { return !topLevel || !IsTopmost(h); }); };
            // An ordinary top-level window goes to the front of the ordinary ones, not of the
            // whole list. With [T, A, B], where T is topmost, raising B leaves [T, A] after the
            // erase and [T, B, A] after the insert.
            if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
                c.insert((topLevel && !(w.exStyle & WS_EX_TOPMOST)) ? firstNonTopmost() : c.begin(),
                         w.handle);
            else if (after == HWND_BOTTOM)
                c.push_back(w.handle);
            else
            {
                // The window goes directly behind the sibling named. A handle that is not in the
                // list puts it at the front.
                auto it = std::find(c.begin(), c.end(), after);
                c.insert(it == c.end() ? c.begin() : it + 1, w.handle);
            }
        });
    // Called once the list lock has been released, so the widget side may read the list again.
    SyncWidgetZOrder(*parent);
}

void SendSizeAndMove(const WindowPtr& w)
{
    LONG cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    CallProc(w, WM_SIZE, kind, MAKELPARAM(cw, ch));
    // The procedure may destroy its own window while handling WM_SIZE. The WindowPtr keeps the
    // object in memory, but the handle is dead and must get no further message.
    if (!IsWindow(w->handle))
        return;
    // WM_MOVE carries the client area's corner, not the window's: with rect.left at 100 and
    // client.left at 4, the x sent is 104.
    CallProc(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
}

// Destroys the window and its children on the calling thread. WM_DESTROY reaches a parent before
// its children, and WM_NCDESTROY reaches it after them. The window stays in the table through all
// these messages, so handlers can still use its handle.
void DestroyTree(const WindowPtr& w)
{
    // Set before any message goes out, so a DestroyWindow call on this window from inside its
    // handlers returns at once instead of starting a second teardown.
    w->destroying = true;
    ForgetWindowInput(w->handle);
    ForgetWindowScrollBars(w->handle);
    CallProc(w, WM_DESTROY, 0, 0);
    // Loops over a copy, because each child removes itself from the real list as it goes. The
    // lookup skips children that an earlier handler has already destroyed.
    for (HWND c : ChildrenOf(*w))
        if (auto cw = FindWindowPtr(c))
            DestroyTree(cw);
    PurgeWindow(w->handle);
    CallProc(w, WM_NCDESTROY, 0, 0);
    if (auto parent = FindWindowPtr(w->parent))
        RemoveChild(*parent, w->handle);
    DestroyWidget(*w);
    w->props.clear();
    w->cls->windows--;
    // Last step, after all messages and the widget are done. The count rises only after the erase,
    // so whoever notices the new count no longer finds the handle in the table.
    std::lock_guard lock(tableMutex);
    Table().erase(reinterpret_cast<std::uintptr_t>(w->handle));
    ++windowsGoneTotal;
}

// Returns the frontmost direct child that contains the point and passes the filters, or null. The
// point is in the parent's client coordinates, the same system as the children's rectangles.
WindowPtr WindowAt(const WindowPtr& parent, POINT clientPt, UINT flags, bool hitTest)
{
    for (HWND h : ChildrenOf(*parent))
    {
        auto c = FindWindowPtr(h);
        if (!c)
            continue;
        // PtInRect leaves out the right and bottom edges, so of two children that touch, only one
        // owns the shared edge.
        if (!PtInRect(&c->rect, clientPt))
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (hitTest && c->hasLayeredUpdate &&
            LayeredUpdateIsClearAt(*c, POINT{clientPt.x - c->rect.left, clientPt.y - c->rect.top}))
            continue;
        // WM_NCHITTEST takes screen coordinates, hence the conversion. The question is put only to
        // windows of the calling thread; another thread's window counts as hit without being
        // asked. A window that answers HTTRANSPARENT lets the search go on to the siblings behind
        // it.
        if (hitTest)
        {
            POINT screen = ClientOrigin(*parent);
            screen.x += clientPt.x;
            screen.y += clientPt.y;
            if (c->threadId == ThreadId() &&
                static_cast<int>(CallProc(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y))) == HTTRANSPARENT)
                continue;
        }
        return c;
    }
    return nullptr;
}
} // namespace

std::uint64_t WindowsGoneCount() { return windowsGoneTotal.load(); }

// Gives shared ownership, so the object stays valid even if a handler destroys the window
// meanwhile. Holding the pointer therefore does not prove the window still exists: after sending a
// message, ask IsWindow. The special windows are found too, and the last error is left alone.
WindowPtr FindWindowPtr(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard lock(tableMutex);
    auto it = Table().find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == Table().end() ? nullptr : it->second;
}

// The lookup for API entry points that must report a bad handle. The special windows pass this
// check, so callers that cannot deal with them test `special` themselves.
WindowPtr CheckWindow(HWND hwnd)
{
    auto w = FindWindowPtr(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

HWND DesktopHandle()
{
    EnsureSpecialWindows();
    return desktopHandle;
}

HWND MessageRootHandle()
{
    EnsureSpecialWindows();
    return messageRootHandle;
}

// False for message-only windows, whose parent is the message root.
bool IsTopLevel(const Window& w) { return w.parent == desktopHandle; }

// Returns a copy, so callers can send messages or run callbacks while the real list changes and no
// lock is held. The handles may go stale during such a loop, which is why callers look each one up
// again.
std::vector<HWND> ChildrenOf(const Window& w)
{
    if (!w.special)
        return w.children;
    std::lock_guard lock(sharedChildrenMutex);
    return w.children;
}

void SetDesktopRect(const RECT& r)
{
    if (auto d = FindWindowPtr(DesktopHandle()))
    {
        d->rect = r;
        d->client = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    }
}

// Follows parent links, not owners. A window is not its own descendant, but a top-level window
// counts as a descendant of the desktop, because the parent is compared before the walk reaches
// the special window.
bool IsDescendant(HWND ancestor, HWND hwnd)
{
    auto w = FindWindowPtr(hwnd);
    while (w && !w->special)
    {
        if (w->parent == ancestor)
            return true;
        w = FindWindowPtr(w->parent);
    }
    return false;
}

// Takes a snapshot under the lock, so the caller can destroy windows or send messages while going
// through it. The order is that of the handles, which is the order of creation, not the z-order.
std::vector<WindowPtr> WindowsOfThread(DWORD threadId)
{
    std::vector<WindowPtr> out;
    std::lock_guard lock(tableMutex);
    for (auto& [h, w] : Table())
        if (!w->special && w->threadId == threadId)
            out.push_back(w);
    return out;
}

// Works together with ClientOrigin: a child's rectangle is shifted by its parent's client origin,
// which in turn needs the parent's screen rectangle, until a top-level or special window ends the
// recursion. A child at {10, 20, 60, 40} in a parent whose client area starts at (100, 100) on
// screen gives {110, 120, 160, 140}.
RECT ScreenRect(const Window& w)
{
    RECT r = w.rect;
    if (w.special || IsTopLevel(w))
        return r;
    auto parent = FindWindowPtr(w.parent);
    // With the parent already gone there is nothing to convert by, so the rectangle is returned as
    // stored.
    if (!parent)
        return r;
    POINT o = ClientOrigin(*parent);
    OffsetRect(&r, o.x, o.y);
    return r;
}

POINT ClientOrigin(const Window& w)
{
    RECT r = ScreenRect(w);
    return POINT{r.left + w.client.left, r.top + w.client.top};
}

// Returns the thickness of each side as a RECT of four widths, not as a position. RecalcClient
// takes these off the window, and AdjustWindowRectEx adds them to a client area.
RECT FrameMargins(DWORD style, DWORD exStyle, bool topLevel)
{
    constexpr int kScrollBar = 17; // the width of a vertical bar, the height of a horizontal one
    // A top-level window with a caption gets the system's frame outside its
    // rectangle; its own scroll bars still lie inside it.
    if (topLevel && (!(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION))
        return RECT{0, 0, (style & WS_VSCROLL) ? kScrollBar : 0, (style & WS_HSCROLL) ? kScrollBar : 0};
    // The first three styles exclude one another, with the thickest winning, while the two edge
    // styles add to the result. A child with WS_THICKFRAME, a full caption and WS_VSCROLL gets m =
    // 4, then top 4 + 22 = 26 and right 4 + 17 = 21, so {4, 26, 21, 4}.
    int m = 0;
    if (style & WS_THICKFRAME)
        m += 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        m += 3;
    else if (style & WS_BORDER)
        m += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        m += 2;
    if (exStyle & WS_EX_STATICEDGE)
        m += 1;
    RECT r{m, m, m, m};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask has to match.
    // Testing for any bit would give a title bar to a window that merely has a thin border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? 16 : 22;
    if (style & WS_VSCROLL)
        r.right += kScrollBar;
    if (style & WS_HSCROLL)
        r.bottom += kScrollBar;
    return r;
}

void RecalcClient(Window& w)
{
    RECT r = w.rect;
    // A window in the table is asked through WM_NCCALCSIZE, so its procedure can shape its own
    // frame by changing `r`. Since a procedure runs here, the caller must allow for what it may do
    // to the window.
    auto self = FindWindowPtr(w.handle);
    if (self)
        CallProc(self, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    else
    {
        RECT m = FrameMargins(w.style, w.exStyle, IsTopLevel(w));
        r = RECT{r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom};
    }
    // A window smaller than its frame gets an empty client area instead of a negative one. With a
    // width of 10 and margins of 4 and 21, left is 4 and right is -11, which is raised to 4.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    // Turns the result back into offsets from the window's corner: a rect of {100, 50, 300, 250}
    // with 3 on each side gives r = {103, 53, 297, 247} and a client of {3, 3, 197, 197}.
    w.client = RECT{r.left - w.rect.left, r.top - w.rect.top, r.right - w.rect.left, r.bottom - w.rect.top};
}

} // namespace win

using namespace win;

// ---- creating and destroying --------------------------------------------------------------------

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Needed before the parent is chosen, since desktopHandle and messageRootHandle are read
    // directly below.
    EnsureSpecialWindows();
    auto cls = className ? FindClass(className) : nullptr;
    if (!cls)
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    bool messageOnly = parent == HWND_MESSAGE;
    WindowPtr parentWindow;
    if (child && !messageOnly)
    {
        parentWindow = CheckWindow(parent);
        // A WS_CHILD window needs a real parent in this table; the desktop and the message root
        // are turned down.
        if (!parentWindow || parentWindow->special)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    else if (parent && !messageOnly && !sibling::Owner(parent) && !CheckWindow(parent))
        return nullptr; // an owner may be another copy's window

    if (!messageOnly)
        EnsureGui(); // the program's first window on its main thread makes the GUI (before its queue)
    auto w = std::make_shared<Window>();
    w->cls = cls;
    // The procedure is copied from the class, so replacing it later through GWLP_WNDPROC affects
    // this window alone.
    w->proc = cls->proc;
    w->style = style;
    w->exStyle = exStyle;
    w->instance = instance;
    // The zeroed extra bytes set the bounds for non-negative indexes in the Get and SetWindowLong
    // and Word functions.
    w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    w->queue = CurrentQueue();
    w->threadId = ThreadId();
    if (messageOnly)
        w->parent = messageRootHandle;
    else if (child)
        w->parent = parent;
    else
    {
        w->parent = desktopHandle;
        // The owner is the top-level window of the one given.
        HWND o = parent;
        // Climbs from the window given to its top-level ancestor. A handle that is not in this
        // table, such as another copy's window, ends the loop at once and is kept as it is.
        while (auto ow = FindWindowPtr(o))
        {
            if (IsTopLevel(*ow))
                break;
            o = ow->parent;
        }
        w->owner = parent ? o : nullptr;
    }
    // For a child, the menu argument carries the control's id, which GetDlgItem and
    // WM_PARENTNOTIFY use later.
    if (child)
        w->id = reinterpret_cast<LONG_PTR>(menu);
    if (windowName && !IS_INTRESOURCE(windowName))
        w->text.clear(); // WM_NCCREATE's default stores it
    if (!child && !messageOnly)
    {
        // A default width replaces the height too, whatever the caller passed for it. This comes
        // before the position, because centring needs the final size.
        if (width == CW_USEDEFAULT)
        {
            width = 640;
            height = 480;
        }
        // Not placed by the caller: centred on the owner, or on the screen's work area.
        if (x == CW_USEDEFAULT)
        {
            const POINT at = CentredOn(w->owner, SIZE{width, height});
            x = at.x;
            y = at.y;
        }
    }
    else
    {
        // A default x also sets y to zero, and below it a default width also zeroes the height.
        // Children and message-only windows get no automatic size or centring.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    }
    // Negative sizes become zero, so right and bottom never lie before left and top: x = 10 with
    // width = -5 gives right = 10.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    bool visible = (style & WS_VISIBLE) != 0;
    // The window stays hidden while its creation messages run. The ShowWindow call near the end
    // then sees a real change from hidden to visible and sends WM_SHOWWINDOW; the structure passed
    // to the handlers still has the original style.
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    // Entered in the table before the first message, because handlers are given the handle and
    // must be able to look it up.
    HWND hwnd = AddToTable(w);
    // Matched by the decrement in DestroyTree, or by the one below when a hook refuses the window.
    cls->windows++;
    if (auto p = FindWindowPtr(w->parent))
    {
        // A new child goes to the front of its parent's list. A top-level window goes through
        // PlaceInZOrder, which keeps it behind the topmost ones.
        if (messageOnly || child)
            AddChildOnTop(*p, hwnd);
        else
            PlaceInZOrder(*w, HWND_TOP);
    }
    if (IsGuiThread() && !messageOnly)
        CreateWidget(w);

    // CREATESTRUCTW lists height before width and y before x. The values are those left after the
    // defaults were filled in, not the raw arguments.
    CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                     className, exStyle};
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    if (CbtRefuses(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)))
    {
        // Refused before any message: gone without WM_DESTROY.
        if (auto p = FindWindowPtr(w->parent))
            RemoveChild(*p, hwnd);
        DestroyWidget(*w);
        cls->windows--;
        std::lock_guard lock(tableMutex);
        Table().erase(reinterpret_cast<std::uintptr_t>(hwnd));
        ++windowsGoneTotal;
        return nullptr;
    }
    // A zero answer ends the creation through DestroyTree directly, so neither the destroy hook
    // nor a parent notification runs, though WM_DESTROY and WM_NCDESTROY still do. IsWindow is
    // asked first, as the handler may have destroyed the window itself.
    if (!CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
    {
        if (IsWindow(hwnd))
            DestroyTree(w);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    // The frame is worked out after WM_NCCREATE and before WM_CREATE, so a WM_CREATE handler can
    // already rely on GetClientRect, for instance to lay out its controls.
    RecalcClient(*w);
    SizeBacking(*w);
    SyncWidgetGeometry(*w);
    // Only -1 refuses here. Unlike a refused WM_NCCREATE, this takes the full DestroyWindow route,
    // with its hook and notifications.
    if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    SendSizeAndMove(w);
    if (!IsWindow(hwnd))
        return nullptr;
    // The parent hears of the child only once creation has succeeded and the first size and move
    // messages are out.
    if (child && !messageOnly && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(hwnd));
    if (visible && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    if (!child && !messageOnly && IsGuiThread() && IsWindow(hwnd))
        remote::Serve(); // other processes may look for it now
    // Asked once more, because the notification or the showing may have led to the window's
    // destruction. The caller never gets a handle that was already dead at this point.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->destroy(hwnd);
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return FALSE;
    // A window can be destroyed only by the thread that created it, since the teardown calls its
    // procedure directly.
    if (w->threadId != ThreadId())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Reached when a handler calls DestroyWindow again during the teardown. The work is under way,
    // so this reports success.
    if (w->destroying)
        return TRUE;
    if (CbtRefuses(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0))
        return FALSE;
    // Owned windows go first.
    for (auto& other : WindowsOfThread(w->threadId))
        if (other->owner == hwnd && !other->destroying)
            DestroyWindow(other->handle);
    // Hiding comes first, while the window is still whole, so that SetWindowPos can move focus and
    // activation away and have the uncovered part of the parent repainted.
    if (w->style & WS_VISIBLE)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The messages sent by hiding may have destroyed the window already. That is what the caller
    // wanted, so it counts as success; the same goes for the check after the parent's
    // notification.
    if (!IsWindow(hwnd))
        return TRUE;
    if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        if (auto p = FindWindowPtr(w->parent); p && !p->special)
            SendMessageW(p->handle, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id), reinterpret_cast<LPARAM>(hwnd));
    if (!IsWindow(hwnd))
        return TRUE;
    // Read before DestroyTree, because afterwards the handle no longer names a window.
    bool wasActive = GetActiveWindow() == hwnd;
    HWND owner = w->owner;
    DestroyTree(w);
    if (wasActive)
    {
        // The owner is preferred if it is visible, then the frontmost visible top-level window of
        // this thread. If there is neither, no window becomes active.
        HWND next = nullptr;
        if (owner && IsWindowVisible(owner))
            next = owner;
        else if (auto d = FindWindowPtr(desktopHandle))
            for (HWND h : ChildrenOf(*d))
                if (auto t = FindWindowPtr(h); t && (t->style & WS_VISIBLE) && t->threadId == ThreadId())
                {
                    next = h;
                    break;
                }
        SetActiveWindow(next);
    }
    return TRUE;
}

// Also the check used after each message that could have destroyed the window. Handles of other
// processes and other copies are passed on first, as they are not in this table. The desktop and
// the message root are not reported as windows.
BOOL IsWindow(HWND hwnd)
{
    if (IsRemoteWindow(hwnd))
        return remote::IsWindow(hwnd);
    if (auto* other = sibling::Owner(hwnd))
        return other->isWindow(hwnd);
    auto w = FindWindowPtr(hwnd);
    return w && !w->special;
}

// ---- window data -----------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    switch (index)
    {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // One index with two meanings: the parent for a child, the owner for any other window.
    // SetWindowLongPtrW makes the same distinction.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    // Going through the signed 32-bit LONG extends the top bit, so a style with WS_POPUP
    // (0x80000000) comes back negative on 64-bit.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default:
        // The whole value has to fit in the extra bytes. With 12 of them and 8-byte values, index
        // 4 is the last one accepted (4 + 8 = 12).
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
        {
            LONG_PTR v;
            // Copied bytewise, because the offset need not be aligned for a LONG_PTR.
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    // The previous value has to be read before the switch overwrites it. A bad index yields 0 here
    // and is refused again in the default branch.
    LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index)
    {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
        // Changing a child's parent must also update both child lists, so it goes through
        // SetParent. An owner is just a stored handle.
        if (w->style & WS_CHILD)
            SetParent(hwnd, reinterpret_cast<HWND>(value));
        else
            w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWLP_ID: w->id = value; break;
    case GWL_STYLE:
    case GWL_EXSTYLE:
    {
        bool ex = index == GWL_EXSTYLE;
        struct
        {
            DWORD styleOld, styleNew;
        } ss{ex ? w->exStyle : w->style, static_cast<DWORD>(value)};
        // The handler may change ss.styleNew, and whatever it leaves there is stored.
        // WM_STYLECHANGED later gets the same structure and so reports the final value.
        CallProc(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        // Taken after WM_STYLECHANGING, so only the change made by the assignment below is
        // compared.
        bool wasVisible = (w->style & WS_VISIBLE) != 0;
        (ex ? w->exStyle : w->style) = ss.styleNew;
        if (!ex)
        {
            // Visibility and enabling follow the bits, as on Windows.
            if (((w->style & WS_VISIBLE) != 0) != wasVisible)
                SyncWidgetVisible(*w);
        }
        else if (!(w->exStyle & WS_EX_LAYERED))
        {
            // Taking the layered style away forgets the window's attributes.
            w->layeredFlags = 0;
            w->layeredAlpha = 255;
            SyncWidgetOpacity(*w);
        }
        CallProc(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        break;
    }
    case GWLP_USERDATA: w->userData = value; break;
    default:
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
            std::memcpy(w->extra.data() + index, &value, sizeof value);
        else
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }
    return old;
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    // Extra bytes are read here as 4-byte values and not through GetWindowLongPtrW, whose check
    // needs room for a whole LONG_PTR: with just 4 extra bytes, index 0 works here but fails there
    // on 64-bit.
    if (index >= 0)
    {
        if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size())
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    // Writes exactly 4 bytes, so a neighbouring value in the extra bytes is untouched. A
    // pointer-sized write would run over it on 64-bit.
    if (index >= 0)
    {
        if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size())
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

WORD GetWindowWord(HWND hwnd, int index)
{
    auto w = CheckWindow(hwnd);
    // Two bytes have to fit: with 4 extra bytes, index 2 is the last one accepted. Negative
    // indexes have no meaning for words.
    if (!w || index < 0 || static_cast<std::size_t>(index) + 2 > w->extra.size())
        return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
    auto w = CheckWindow(hwnd);
    if (!w || index < 0 || static_cast<std::size_t>(index) + 2 > w->extra.size())
    {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD old;
    std::memcpy(&old, w->extra.data() + index, 2);
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure directly on the calling thread and does not check the handle. A null
    // procedure counts as one that answers 0.
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

namespace
{
// A property is named either by a string or by an atom, and an empty `name` marks the atom kind,
// so the two never match each other. The pointer returned leads into the `props` vector and is
// valid only until a property is added or removed.
Property* FindProp(Window& w, LPCWSTR name)
{
    for (auto& p : w.props)
        if (IS_INTRESOURCE(name) ? (p.name.empty() && p.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)))
                                 : (!p.name.empty() && NameEquals(p.name, name)))
            return &p;
    return nullptr;
}
} // namespace

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data)
{
    auto w = CheckWindow(hwnd);
    if (!w || !name)
        return FALSE;
    if (auto* p = FindProp(*w, name))
    {
        // An existing entry is changed in place, so a name occurs at most once and RemovePropW
        // needs to erase just one.
        p->data = data;
        return TRUE;
    }
    Property p;
    if (IS_INTRESOURCE(name))
        p.atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    else
        p.name = name;
    p.data = data;
    w->props.push_back(p);
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name)
{
    auto w = FindWindowPtr(hwnd);
    if (!w || !name)
        return nullptr;
    auto* p = FindProp(*w, name);
    return p ? p->data : nullptr;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name)
{
    auto w = FindWindowPtr(hwnd);
    if (!w || !name)
        return nullptr;
    auto* p = FindProp(*w, name);
    if (!p)
        return nullptr;
    // Copied out first, since erasing the entry invalidates `p`. The index is the pointer's
    // distance from the start of the vector.
    HANDLE data = p->data;
    w->props.erase(w->props.begin() + (p - w->props.data()));
    return data;
}

std::u16string win::WindowText(HWND hwnd)
{
    if (!hwnd)
        return {};
    // Reserves one unit for the terminator and then cuts the string to what was really copied: a
    // length of 4 gives a buffer of 5, and a result of 4 shrinks it to 4. A negative answer is
    // raised to 0, as it would otherwise become a huge size.
    std::u16string text(static_cast<size_t>(std::max(0, GetWindowTextLengthW(hwnd))) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size())))));
    return text;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount)
{
    if (IsRemoteWindow(hwnd))
        return remote::GetText(hwnd, text, maxCount);
    if (auto* other = sibling::Owner(hwnd))
        return other->getText(hwnd, text, maxCount);
    auto w = CheckWindow(hwnd);
    if (!w || !text || maxCount <= 0)
        return 0;
    // Leaves a valid empty string if the procedure does not fill the buffer.
    text[0] = 0;
    if (w->threadId != ThreadId())
    {
        // Another thread's window: its stored text, without a message, as on Windows.
        int n = std::min<int>(static_cast<int>(w->text.size()), maxCount - 1);
        // One unit is kept for the terminator: ten units of text with maxCount 4 copy three, and 3
        // is returned.
        std::copy_n(w->text.data(), n, text);
        text[n] = 0;
        return n;
    }
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    if (IsRemoteWindow(hwnd) || sibling::Owner(hwnd))
        return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    // Matches GetWindowTextW: the stored text for another thread's window, a message for one's
    // own.
    if (w->threadId != ThreadId())
        return static_cast<int>(w->text.size());
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!CheckWindow(hwnd))
        return FALSE;
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->threadProcess(hwnd, processId);
    if (IsRemoteWindow(hwnd))
    {
        // The other process's thread is not known here; its process is.
        if (processId)
            *processId = remote::ProcessOf(hwnd);
        return remote::ProcessOf(hwnd);
    }
    auto w = CheckWindow(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return w->threadId;
}

// ---- relations ----------------------------------------------------------------------------------------

HWND GetParent(HWND hwnd)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->getParent(hwnd);
    auto w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    // A child yields its parent, a popup its owner. Any other window yields null even if it has an
    // owner; that one can be had through GetWindow with GW_OWNER.
    if (w->style & WS_CHILD)
    {
        auto p = FindWindowPtr(w->parent);
        return p && !p->special ? w->parent : nullptr;
    }
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    auto w = CheckWindow(child);
    if (!w)
        return nullptr;
    // Null stands for the desktop. Its handle is set by now, because `child` was found in the
    // table and creating a window sets up the special ones first.
    HWND target = newParent ? newParent : desktopHandle;
    if (newParent == HWND_MESSAGE)
        target = messageRootHandle;
    auto np = CheckWindow(target);
    // Putting a window under itself or one of its descendants would close a loop in the parent
    // links, and walks such as IsDescendant or ScreenRect would never end.
    if (!np || target == child || IsDescendant(child, target))
        return nullptr;
    HWND old = w->parent;
    // Removed from the old list before being added to the new one, so giving the same parent again
    // just moves the child to the front. The WS_CHILD bit and the rectangle are not changed here.
    if (auto op = FindWindowPtr(old))
        RemoveChild(*op, child);
    w->parent = target;
    AddChildOnTop(*np, child);
    if (w->widget || (IsGuiThread() && target != messageRootHandle))
        ReparentWidget(w);
    // Null is the answer both on failure and for a window that was top-level before, so the result
    // alone does not tell the two apart.
    return old == desktopHandle ? nullptr : old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->getAncestor(hwnd, flags);
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return nullptr;
    switch (flags)
    {
    // Unlike GetParent, this gives the desktop's handle for a top-level window and pays no heed to
    // owners.
    case GA_PARENT: return w->parent;
    case GA_ROOT:
        // Climbs until the parent is one of the two special windows, so a message-only window is
        // its own root.
        while (!IsTopLevel(*w) && w->parent != messageRootHandle)
            w = FindWindowPtr(w->parent);
        return w->handle;
    case GA_ROOTOWNER:
    {
        HWND h = GetAncestor(hwnd, GA_ROOT);
        // From the root on, only owner links are followed, until a window without an owner is
        // reached. For a dialog owned by a main window, asking for a control in the dialog gives
        // the main window.
        while (auto o = FindWindowPtr(h))
        {
            if (!o->owner)
                break;
            h = o->owner;
        }
        return h;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
    {
        auto c = ChildrenOf(*w);
        return c.empty() ? nullptr : c.front();
    }
    if (cmd == GW_OWNER)
        return w->owner;
    if (cmd == GW_ENABLEDPOPUP)
    {
        // Candidates come in order of creation, not in z-order, and the first owned window that is
        // visible and enabled is taken.
        for (auto& o : WindowsOfThread(w->threadId))
            if (o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return o->handle;
        return nullptr;
    }
    auto p = FindWindowPtr(w->parent);
    if (!p)
        return nullptr;
    auto c = ChildrenOf(*p);
    // The siblings run from front to back, so GW_HWNDNEXT goes towards the back. In [A, B, C] the
    // next of A is B, while the previous of A and the next of C are null. The end checks also
    // cover a window missing from the list.
    auto it = std::find(c.begin(), c.end(), hwnd);
    switch (cmd)
    {
    case GW_HWNDFIRST: return c.empty() ? nullptr : c.front();
    case GW_HWNDLAST: return c.empty() ? nullptr : c.back();
    case GW_HWNDNEXT: return (it == c.end() || it + 1 == c.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == c.begin() || it == c.end()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    auto w = FindWindowPtr(hwnd ? hwnd : DesktopHandle());
    if (!w)
        return nullptr;
    auto c = ChildrenOf(*w);
    return c.empty() ? nullptr : c.front();
}

HWND GetDesktopWindow() { return DesktopHandle(); }

BOOL IsChild(HWND parent, HWND hwnd)
{
    // Climbs only while WS_CHILD is set, so a popup ends the walk. IsDescendant goes by the parent
    // links alone.
    auto w = FindWindowPtr(hwnd);
    while (w && (w->style & WS_CHILD))
    {
        if (w->parent == parent)
            return TRUE;
        w = FindWindowPtr(w->parent);
    }
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    auto w = CheckWindow(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children only. If two share an id, the one nearer the front is returned.
    for (HWND h : ChildrenOf(*w))
        if (auto c = FindWindowPtr(h); c && static_cast<int>(c->id) == id)
            return h;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto w = CheckWindow(hwnd);
    if (!w || !(w->style & WS_CHILD))
        return 0;
    return static_cast<int>(w->id);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    // A null parent means the top-level windows. In that case the recursion below is skipped, so
    // EnumWindows does not go into their children.
    auto w = FindWindowPtr(parent ? parent : DesktopHandle());
    if (!w || !proc)
        return FALSE;
    for (HWND h : ChildrenOf(*w))
    {
        // The callback may destroy windows that are still in the copied list, so each is checked
        // before it is passed on.
        if (!IsWindow(h))
            continue;
        if (!proc(h, lParam))
            return FALSE;
        if (parent && !EnumChildWindows(h, proc, lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) { return EnumChildWindows(nullptr, proc, lParam); }

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    auto d = FindWindowPtr(DesktopHandle());
    for (HWND h : ChildrenOf(*d))
        if (auto w = FindWindowPtr(h); w && w->threadId == threadId)
            if (!proc(h, lParam))
                return FALSE;
    return TRUE;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    auto p = FindWindowPtr(parent ? parent : DesktopHandle());
    if (!p)
        return nullptr;
    // With `childAfter` given, everything up to and including it is skipped, so repeated calls
    // step through all matches. If it is not among the children, nothing is found.
    bool started = childAfter == nullptr;
    for (HWND h : ChildrenOf(*p))
    {
        if (!started)
        {
            started = h == childAfter;
            continue;
        }
        auto w = FindWindowPtr(h);
        if (!w)
            continue;
        if (className && !ClassIs(*w->cls, className))
            continue;
        // Compares the stored text exactly and sends no message, so a window of another thread
        // cannot block the search.
        if (windowName && w->text != windowName)
            continue;
        return h;
    }
    if (parent || childAfter)
        return nullptr;
    // The top-level windows of the other copies of this layer in the process
    // (their class atoms are their own), then those of other processes.
    if (!(className && IS_INTRESOURCE(className)))
        if (HWND h = sibling::Find(className, windowName))
            return h;
    return remote::Find(className, windowName);
}

namespace win
{
// Looks only at this table's top-level windows and, unlike FindWindowExW, does not go on to other
// copies or processes.
HWND FindOwnTopLevel(LPCWSTR className, LPCWSTR windowName)
{
    auto p = FindWindowPtr(DesktopHandle());
    if (!p)
        return nullptr;
    for (HWND h : ChildrenOf(*p))
        if (auto w = FindWindowPtr(h);
            w && (!className || ClassIs(*w->cls, className)) && (!windowName || w->text == windowName))
            return h;
    return nullptr;
}
} // namespace win

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

// ---- showing, enabling, placing --------------------------------------------------------------------------

BOOL AnimateWindow(HWND hwnd, DWORD /*time*/, DWORD flags)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // No animation is played and the time is ignored: the window is shown or hidden at once.
    // Asking for the state it already has returns FALSE.
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    if (flags & AW_HIDE)
    {
        if (!visible)
            return FALSE;
        ShowWindow(hwnd, SW_HIDE);
        return TRUE;
    }
    if (visible)
        return FALSE;
    ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    if (IsRemoteWindow(hwnd))
        return remote::Show(hwnd, cmdShow);
    if (auto* other = sibling::Owner(hwnd))
        return other->show(hwnd, cmdShow);
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // The result reports whether the window was visible before the call, not whether the call
    // worked.
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmdShow != SW_HIDE;
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    bool activate = IsTopLevel(*w) && (cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL || cmdShow == SW_SHOWDEFAULT ||
                                       cmdShow == SW_RESTORE || cmdShow == SW_SHOWMAXIMIZED) &&
                    !(w->exStyle & WS_EX_NOACTIVATE);
    if (!activate)
        flags |= SWP_NOACTIVATE;
    const DWORD minMax = WS_MINIMIZE | WS_MAXIMIZE;
    bool wasNormal = !(w->style & minMax);
    bool wasMinimized = (w->style & WS_MINIMIZE) != 0;
    bool wasMaximized = (w->style & WS_MAXIMIZE) != 0;
    bool toMinimized = cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_SHOWMINNOACTIVE;
    // Restoring a minimised window that was maximised before brings it back maximised; a second
    // SW_RESTORE then takes it to normal, as wasMinimized is false by that time.
    bool toMaximized = cmdShow == SW_SHOWMAXIMIZED || (cmdShow == SW_RESTORE && wasMinimized && w->restoreToMaximized);
    bool toNormal = !toMaximized && (cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL);
    // Leaving the normal state keeps the rectangle to come back to.
    if (wasNormal && (toMinimized || toMaximized))
    {
        // Saved only when leaving the normal state. Going from maximised to minimised therefore
        // keeps the original rectangle and does not store the screen-filling one.
        w->normalRect = w->rect;
        w->hasNormalRect = true;
    }
    // A change of state tells the window by WM_SIZE as a change of size does
    // (SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED), once.
    bool sized = false;
    if (toMinimized)
    {
        // Minimising twice must not change this: on the second call wasMaximized is false, since
        // the bit was cleared, and would wipe out the memory of the maximised state.
        if (!wasMinimized)
            w->restoreToMaximized = wasMaximized;
        w->style = (w->style | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
    }
    else if (toMaximized)
    {
        // The bits change before SetWindowPos, so handlers that run during the resize already see
        // the new state.
        w->style = (w->style | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
        // A maximised window fills what holds it: a top-level window the work
        // area of its monitor (the whole monitor without a caption, as full
        // screen asks), a child its parent's client area.
        RECT fill{};
        if (IsTopLevel(*w))
        {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            // The monitor is picked by the normal rectangle when the window is not in its normal
            // state, otherwise by where it is now.
            const RECT& at = wasNormal || !w->hasNormalRect ? w->rect : w->normalRect;
            if (GetMonitorInfoW(MonitorFromRect(&at, MONITOR_DEFAULTTONEAREST), &info))
                fill = (w->style & WS_CAPTION) == WS_CAPTION ? info.rcWork : info.rcMonitor;
        }
        else
            GetClientRect(w->parent, &fill);
        // An empty `fill`, as when no monitor information was had, leaves the rectangle alone.
        if (!IsRectEmpty(&fill) && !EqualRect(&fill, &w->rect))
        {
            sized = (fill.right - fill.left != w->rect.right - w->rect.left) ||
                    (fill.bottom - fill.top != w->rect.bottom - w->rect.top);
            SetWindowPos(hwnd, nullptr, fill.left, fill.top, fill.right - fill.left, fill.bottom - fill.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            if (!IsWindow(hwnd))
                return wasVisible;
        }
    }
    else if (toNormal)
    {
        w->style &= ~minMax;
        w->restoreToMaximized = false;
        if (!wasNormal && w->hasNormalRect && !EqualRect(&w->rect, &w->normalRect))
        {
            RECT r = w->normalRect;
            sized = (r.right - r.left != w->rect.right - w->rect.left) || (r.bottom - r.top != w->rect.bottom - w->rect.top);
            SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            if (!IsWindow(hwnd))
                return wasVisible;
        }
    }
    const bool stateChanged = (toMinimized && !wasMinimized) || (toMaximized && !wasMaximized) ||
                              (toNormal && !wasNormal);
    // Covers changes of state that left the size alone: minimising, or maximising a window that
    // already had the full size. After a real resize, SetWindowPos has already told the window, so
    // a second message is avoided.
    if (stateChanged && !sized)
    {
        SendSizeAndMove(w);
        if (!IsWindow(hwnd))
            return wasVisible;
    }
    if (show != wasVisible)
    {
        // Sent while WS_VISIBLE still has its old value; the SetWindowPos call below flips the
        // bit.
        CallProc(w, WM_SHOWWINDOW, show, 0);
        if (!IsWindow(hwnd))
            return wasVisible;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    else if (activate && show)
        SetActiveWindow(hwnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->isVisible(hwnd);
    auto w = FindWindowPtr(hwnd);
    if (!w || w->special)
        return FALSE;
    // The window and all its ancestors must have WS_VISIBLE, and the chain must end at the
    // desktop. A message-only window is therefore never visible, whatever its style says.
    while (w && !w->special)
    {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        w = FindWindowPtr(w->parent);
    }
    return w && w->handle == desktopHandle;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->enable(hwnd, enable);
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
    {
        // The bit is set before focus and capture are taken away, so handlers of those messages
        // already find the window disabled. Focus also leaves if a child of the window holds it.
        w->style |= WS_DISABLED;
        HWND focus = GetFocus();
        if (focus == hwnd || IsChild(hwnd, focus))
            SetFocus(nullptr);
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    SyncWidgetVisible(*w);
    CallProc(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->isEnabled(hwnd);
    auto w = FindWindowPtr(hwnd);
    // Looks at the window's own bit only: a control in a disabled dialog still counts as enabled.
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    auto w = FindWindowPtr(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    auto w = FindWindowPtr(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

namespace
{
// The one window whose drawing is locked (LockWindowUpdate), per process.
std::mutex lockedWindowGuard;
// Null means that no window is locked.
HWND lockedWindow = nullptr;
} // namespace

BOOL LockWindowUpdate(HWND hwnd)
{
    HWND unlocked = nullptr;
    {
        // The guard ends with this block, before any message is sent. A WM_SETREDRAW handler that
        // called LockWindowUpdate would otherwise wait for a mutex its own thread holds.
        std::lock_guard guard(lockedWindowGuard);
        if (hwnd)
        {
            // One lock at a time: a second request fails until a call with null has released the
            // first.
            if (lockedWindow || !FindWindowPtr(hwnd))
                return FALSE;
            lockedWindow = hwnd;
        }
        else
        {
            if (!lockedWindow)
                return FALSE;
            unlocked = lockedWindow;
            lockedWindow = nullptr;
        }
    }
    if (hwnd)
    {
        SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
        return TRUE;
    }
    // What was held back is drawn now.
    if (IsWindow(unlocked))
    {
        SendMessageW(unlocked, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(unlocked, nullptr, TRUE);
    }
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // Fields that the flags rule out are filled with the present values, so a WM_WINDOWPOSCHANGING
    // handler sees the true rectangle and the comparisons below find no change.
    if (flags & SWP_NOMOVE)
    {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE)
    {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    // The handler may change any field of `wp`, including its flags, so from here on the code goes
    // by `wp` and not by the arguments.
    if (!(flags & SWP_NOSENDCHANGING))
        CallProc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!IsWindow(hwnd))
        return FALSE;
    // Limited after the handler has run, so a negative size from it is caught as well.
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    // A window with a title bar comes up with its title bar on a monitor's work area.
    if ((wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE) && HasTitleBar(*w) && !(w->style & WS_MINIMIZE))
    {
        const RECT on = TitleBarOnWorkArea(RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy}, SystemFrameOf(*w));
        // If the title bar had to be moved, the flags must no longer claim that the position is
        // unchanged, because WM_WINDOWPOSCHANGED passes them on.
        if (on.left != wp.x || on.top != wp.y)
            wp.flags &= ~static_cast<UINT>(SWP_NOMOVE);
        wp.x = on.left;
        wp.y = on.top;
    }
    RECT old = w->rect;
    RECT oldClient = w->client;
    bool moved = wp.x != old.left || wp.y != old.top;
    bool sized = wp.cx != old.right - old.left || wp.cy != old.bottom - old.top;
    w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    if (sized || moved || (wp.flags & SWP_FRAMECHANGED))
        RecalcClient(*w);
    // Compared apart from the outer size, since a changed frame can alter the client area while
    // the window's size stays the same.
    bool clientSized = (w->client.right - w->client.left) != (oldClient.right - oldClient.left) ||
                       (w->client.bottom - w->client.top) != (oldClient.bottom - oldClient.top);
    if (!(wp.flags & SWP_NOZORDER))
        PlaceInZOrder(*w, wp.hwndInsertAfter);
    // Only real changes count: showing a visible window or hiding a hidden one is neither.
    bool showing = (wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
    bool hiding = (wp.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    if (showing)
        w->style |= WS_VISIBLE;
    if (hiding)
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (sized || (wp.flags & SWP_FRAMECHANGED))
        SizeBacking(*w);
    SyncWidgetGeometry(*w);
    if (showing || hiding)
        SyncWidgetVisible(*w);
    if (!(wp.flags & SWP_NOREDRAW))
    {
        UINT redrawAll = w->cls->style & (CS_HREDRAW | CS_VREDRAW);
        if (showing || (wp.flags & SWP_FRAMECHANGED) || (clientSized && redrawAll) || sized)
            InvalidateWhole(w, true, true);
        // What the window uncovered in its parent needs painting there.
        if ((hiding || moved || sized) && !IsTopLevel(*w))
            if (auto p = FindWindowPtr(w->parent); p && !p->special)
            {
                // A child's old rectangle is already in its parent's client coordinates, so it can
                // be passed on unconverted.
                RECT r = old;
                InvalidateRect(p->handle, &r, TRUE);
            }
    }
    if (hiding)
    {
        // Runs after WS_VISIBLE was cleared. Focus held in the window or a child of it goes to the
        // parent, or to nothing for a top-level window; activation goes to a visible owner, if
        // there is one.
        HWND focus = GetFocus();
        if (focus == hwnd || IsChild(hwnd, focus))
            SetFocus(IsTopLevel(*w) ? nullptr : w->parent);
        if (GetActiveWindow() == hwnd)
            SetActiveWindow(w->owner && IsWindowVisible(w->owner) ? w->owner : nullptr);
    }
    if (!(wp.flags & SWP_NOSENDCHANGING) || moved || sized || showing || hiding || !(wp.flags & SWP_NOZORDER))
        CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // Activation comes last, when position, visibility and widget agree. WM_WINDOWPOSCHANGED may
    // have destroyed the window, hence the IsWindow check.
    if (showing && !(wp.flags & SWP_NOACTIVATE) && IsTopLevel(*w) && IsWindow(hwnd))
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->clientRect(hwnd, rect);
    auto w = CheckWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (auto* other = sibling::Owner(hwnd))
        return other->windowRect(hwnd, rect);
    auto w = CheckWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = ScreenRect(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    auto w = CheckWindow(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOrigin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    auto w = CheckWindow(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOrigin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A null window stands for the screen and keeps the origin (0, 0). Points move by the
    // difference of the two origins: from (104, 126) to (4, 26) adds 100 to both x and y.
    POINT a{0, 0}, b{0, 0};
    if (from && !ClientToScreen(from, &a))
        return 0;
    if (to && !ClientToScreen(to, &b))
        return 0;
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i)
    {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A result of 0 can mean failure or two equal origins. Clearing the error on success lets a
    // caller tell them apart.
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND WindowFromPoint(POINT point)
{
    // Goes down one level at a time from the desktop: each round finds the frontmost child under
    // the point, then converts the point into that child's client coordinates for the next round.
    auto current = FindWindowPtr(DesktopHandle());
    WindowPtr found;
    POINT local = point;
    for (;;)
    {
        auto next = WindowAt(current, local, CWP_SKIPINVISIBLE, true);
        if (!next)
            break;
        if (next->style & WS_DISABLED)
        {
            // A disabled top-level window is still the one under the point; a
            // disabled child hands the point to its parent.
            if (current->special)
                found = next;
            break;
        }
        found = next;
        POINT o = ClientOrigin(*next);
        local = POINT{point.x - o.x, point.y - o.y};
        RECT client{0, 0, next->client.right - next->client.left, next->client.bottom - next->client.top};
        // Children lie in the client area, so a point on the frame belongs to the window just
        // found.
        if (!PtInRect(&client, local))
            break;
        current = next;
    }
    return found ? found->handle : nullptr;
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    auto p = CheckWindow(parent);
    if (!p)
        return nullptr;
    RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    // A point outside the client area gives null, while one inside it that no child covers gives
    // the parent itself. Grandchildren are not searched.
    if (!PtInRect(&client, point))
        return nullptr;
    auto c = WindowAt(p, point, flags, false);
    return c ? c->handle : parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // The reverse of the frame subtraction in RecalcClient. A child with WS_BORDER and a client
    // area of {0, 0, 100, 50} becomes {-1, -1, 101, 51}. A captioned top-level window grows only
    // by its scroll bars, and the menu argument has no effect.
    RECT m = FrameMargins(style, exStyle, !(style & WS_CHILD));
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return TRUE;
}
