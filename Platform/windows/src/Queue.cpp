// Message queues: posting, sending across threads, retrieving, timers.

#include "Remote.h"
#include "Siblings.h"
#include "WindowSystem.h"
#include "Platform/windows/MessageClock.h"
#include "Platform/windows/MessageWait.h"
#include "Platform/win32/Sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <unordered_map>

#include <sys/syscall.h>
#include <unistd.h>

namespace win
{

namespace
{
std::mutex registryMutex;
std::unordered_map<DWORD, std::weak_ptr<MessageQueue>>& Registry()
{
    static std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> registry;
    return registry;
}

// The queue is released with its thread; its undelivered payloads with it.
thread_local std::shared_ptr<MessageQueue> threadQueue;

// Windows of a thread that ends go with it, before its queue (so senders
// waiting on them get their answer instead of waiting for ever).
struct ThreadWindowsGuard
{
    ~ThreadWindowsGuard()
    {
        for (auto& w : WindowsOfThread(ThreadId()))
            if (IsWindow(w->handle) && !w->destroying)
            {
                HWND root = GetAncestor(w->handle, GA_ROOT);
                DestroyWindow(root && FindWindowPtr(root) && FindWindowPtr(root)->threadId == ThreadId() ? root
                                                                                                      : w->handle);
            }
    }
};
thread_local std::unique_ptr<ThreadWindowsGuard> windowsGuard;

// The message being handled, for GetMessagePos/GetMessageTime/InSendMessage.
thread_local MSG lastMessage{};
thread_local int inSendFromOtherThread = 0;
thread_local std::shared_ptr<SentMessage> currentSent;

std::atomic<bool> testClock{false};
std::atomic<std::uint64_t> testNow{0};

void ReleasePayload(QueuedMessage& m)
{
    void* object = m.payloadInWParam ? reinterpret_cast<void*>(m.msg.wParam) : reinterpret_cast<void*>(m.msg.lParam);
    if (m.deleter && object)
        m.deleter(object);
    m.deleter = nullptr;
}

void Answer(SentMessage& s, LRESULT result)
{
    if (s.done)
        return;
    s.result = result;
    if (!s.sender)
    {
        s.done = true;
        return;
    }
    std::lock_guard lock(s.sender->mutex);
    s.done = true;
    s.sender->cv.notify_all();
}

bool InFilter(HWND msgHwnd, UINT msg, HWND filter, UINT first, UINT last)
{
    if (first != 0 || last != 0)
        if (msg < first || msg > last)
            return false;
    if (filter == nullptr)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        return msgHwnd == nullptr;
    return msgHwnd == filter || IsDescendant(filter, msgHwnd);
}

bool TakeFrom(std::deque<QueuedMessage>& q, HWND filter, UINT first, UINT last, bool remove, QueuedMessage& out)
{
    for (auto it = q.begin(); it != q.end(); ++it)
        if (InFilter(it->msg.hwnd, it->msg.message, filter, first, last))
        {
            out = *it;
            if (remove)
                q.erase(it);
            return true;
        }
    return false;
}

// A message posted while its window was being destroyed on another thread
// is dropped here, its payload released.
void DropMessagesOfDeadWindows(MessageQueue& q)
{
    std::vector<QueuedMessage> dead;
    {
        std::lock_guard lock(q.mutex);
        // Only a window that went since the last walk leaves messages to drop.
        const std::uint64_t gone = WindowsGoneCount();
        if (gone == q.windowsGoneSeen)
            return;
        q.windowsGoneSeen = gone;
        for (auto it = q.posted.begin(); it != q.posted.end();)
            if (it->msg.hwnd && !FindWindowPtr(it->msg.hwnd))
            {
                dead.push_back(*it);
                it = q.posted.erase(it);
            }
            else
                ++it;
    }
    for (auto& m : dead)
        ReleasePayload(m);
}

// One attempt to find a message; the order is Windows': sent (handled here),
// posted, quit, input, paint, timers.
// Keys go to the window that has the focus when they are read, as typed-ahead
// keys do on the design's platform (a key pressed before F2's edit box
// opened is typed into that box).
void AimKeysAtFocus(MessageQueue& q)
{
    if (!IsGuiThread())
        return;
    const HWND target = KeyboardTarget();
    const auto w = target ? FindWindowPtr(target) : nullptr;
    if (!w || w->queue.get() != &q)
        return;
    std::lock_guard lock(q.mutex);
    for (auto& m : q.input)
        if (m.toFocus)
            m.msg.hwnd = target;
}

// Pointer messages go to the capture of the moment they are read, as on the
// design's platform: a press handled after the next click was queued can
// take or release the capture, and that click's messages follow it (a click
// queued while a control held the pointer until its release goes to the
// window under it, not to that control). Aimed outside the queue's lock: the
// hit test sends WM_NCHITTEST.
void AimPointerAtCapture(MessageQueue& q)
{
    if (!IsGuiThread())
        return;
    const HWND capture = GetCapture();
    std::vector<QueuedMessage> stale;
    {
        std::lock_guard lock(q.mutex);
        for (const auto& m : q.input)
            if (m.pointer && m.aimedCapture != capture)
                stale.push_back(m);
    }
    if (stale.empty())
        return;
    std::vector<std::pair<QueuedMessage, bool>> aimed;
    for (QueuedMessage& m : stale)
    {
        QueuedMessage kept = m;
        const bool taken = AimPointerMessage(m);
        // A window of another thread's queue is not aimed at from here: the
        // message keeps its window.
        const auto w = taken ? FindWindowPtr(m.msg.hwnd) : nullptr;
        if (taken && (!w || w->queue.get() != &q))
        {
            kept.aimedCapture = capture;
            m = kept;
        }
        aimed.emplace_back(m, taken);
    }
    std::lock_guard lock(q.mutex);
    for (const auto& [m, taken] : aimed)
        for (auto it = q.input.begin(); it != q.input.end(); ++it)
            if (it->serial == m.serial)
            {
                if (taken)
                    *it = m;
                else
                    q.input.erase(it);
                break;
            }
}

bool FindMessage(MessageQueue& q, MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    ProcessSentMessages(q);
    AimKeysAtFocus(q);
    AimPointerAtCapture(q);
    DropMessagesOfDeadWindows(q);
    QueuedMessage m;
    bool found = false;
    bool isInput = false;
    {
        std::lock_guard lock(q.mutex);
        if (TakeFrom(q.posted, filter, first, last, remove, m))
            found = true;
        else if (q.quit && InFilter(nullptr, WM_QUIT, nullptr, first, last))
        {
            m = QueuedMessage{};
            m.msg.message = WM_QUIT;
            m.msg.wParam = static_cast<WPARAM>(q.quitCode);
            if (remove)
                q.quit = false;
            found = true;
        }
        else if (TakeFrom(q.input, filter, first, last, remove, m))
            found = isInput = true;
    }
    if (found)
    {
        if (isInput && remove && m.keyVk)
            SetKeyStateSync(m.keyVk, m.keyDown);
        if (remove)
            m.deleter = nullptr; // the receiver owns the payload now
        if (!isInput)
            GetCursorPos(&m.msg.pt); // posted messages carry the pointer position of their retrieval
        *msg = m.msg;
        if (remove)
            lastMessage = m.msg;
        return true;
    }
    if (InFilter(nullptr, WM_PAINT, nullptr, first, last))
        if (auto w = WindowNeedingPaint(filter))
        {
            *msg = MSG{w->handle, WM_PAINT, 0, 0, static_cast<DWORD>(Now()), {}};
            GetCursorPos(&msg->pt);
            return true;
        }
    // Timers: layer timers run here; the first due window timer becomes WM_TIMER.
    std::uint64_t now = Now();
    std::vector<std::function<void()>> internal;
    bool timerFound = false;
    {
        std::lock_guard lock(q.mutex);
        for (auto& t : q.timers)
        {
            if (t.due > now)
                continue;
            if (t.internal)
            {
                internal.push_back(t.internal);
                t.due = now + t.elapse;
                continue;
            }
            if (timerFound || !InFilter(t.hwnd, WM_TIMER, filter, first, last))
                continue;
            *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), {}};
            if (remove)
                t.due = now + t.elapse;
            timerFound = true;
        }
    }
    if (timerFound)
        GetCursorPos(&msg->pt); // like posted messages, the pointer where it is now
    for (auto& fn : internal)
        fn();
    if (!internal.empty() && !timerFound)
        return FindMessage(q, msg, filter, first, last, remove);
    if (timerFound && remove)
        lastMessage = *msg;
    return timerFound;
}

void WaitForWork(MessageQueue& q)
{
    std::uint64_t due = NextTimerDue(q);
    std::uint64_t now = Now();
    std::uint64_t timeout = due == std::numeric_limits<std::uint64_t>::max() ? 0 : (due > now ? due - now : 1);
    if (q.gui)
    {
        // With a test clock, timers move only when the test says so: do not sleep for them.
        PumpQt(true, testClock ? 0 : timeout);
        return;
    }
    std::unique_lock lock(q.mutex);
    if (!q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit)
        return;
    if (timeout && !testClock)
        q.cv.wait_for(lock, std::chrono::milliseconds(timeout));
    else
        q.cv.wait(lock);
}
} // namespace

thread_local int loopDepth = 0;

DWORD ThreadId()
{
    static thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}
DWORD CurrentThreadId() { return ThreadId(); }

MessageQueue::MessageQueue(DWORD thread, bool isGui) : threadId(thread), gui(isGui) {}

MessageQueue::~MessageQueue()
{
    for (auto& m : posted)
        ReleasePayload(m);
    for (auto& s : sent)
        Answer(*s, 0);
}

std::shared_ptr<MessageQueue> CurrentQueue()
{
    if (!threadQueue)
    {
        threadQueue = std::make_shared<MessageQueue>(ThreadId(), IsGuiThread());
        {
            std::lock_guard lock(registryMutex);
            Registry()[threadQueue->threadId] = threadQueue;
        }
        // Constructed after the queue, so destroyed before it.
        if (!IsGuiThread())
            windowsGuard = std::make_unique<ThreadWindowsGuard>();
    }
    return threadQueue;
}

std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId)
{
    std::lock_guard lock(registryMutex);
    auto it = Registry().find(threadId);
    if (it == Registry().end())
        return nullptr;
    auto q = it->second.lock();
    if (!q)
        Registry().erase(it);
    return q;
}

std::uint64_t Now()
{
    if (testClock)
        return testNow;
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetTestClock(bool on, std::uint64_t now)
{
    testNow = now;
    testClock = on;
}

std::uint64_t NextTimerDue(MessageQueue& q)
{
    std::lock_guard lock(q.mutex);
    std::uint64_t due = std::numeric_limits<std::uint64_t>::max();
    for (auto& t : q.timers)
        due = std::min(due, t.due);
    return due;
}

bool ProcessSentMessages(MessageQueue& q)
{
    bool any = false;
    for (;;)
    {
        std::shared_ptr<SentMessage> s;
        {
            std::lock_guard lock(q.mutex);
            if (q.sent.empty())
                return any;
            s = q.sent.front();
            q.sent.pop_front();
        }
        any = true;
        LRESULT result = 0;
        if (auto w = FindWindowPtr(s->hwnd))
        {
            auto saved = currentSent;
            currentSent = s;
            ++inSendFromOtherThread;
            result = CallProc(w, s->msg, s->wParam, s->lParam);
            --inSendFromOtherThread;
            currentSent = saved;
        }
        Answer(*s, result);
    }
}

LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = w->proc;
    if (!proc)
        return DefWindowProcW(w->handle, msg, wParam, lParam);
    return proc(w->handle, msg, wParam, lParam);
}

void PurgeWindow(HWND hwnd)
{
    auto q = CurrentQueue();
    std::vector<QueuedMessage> dropped;
    std::vector<std::shared_ptr<SentMessage>> unanswered;
    {
        std::lock_guard lock(q->mutex);
        auto drop = [&](std::deque<QueuedMessage>& d) {
            for (auto it = d.begin(); it != d.end();)
                if (it->msg.hwnd == hwnd)
                {
                    dropped.push_back(*it);
                    it = d.erase(it);
                }
                else
                    ++it;
        };
        drop(q->posted);
        drop(q->input);
        for (auto it = q->sent.begin(); it != q->sent.end();)
            if ((*it)->hwnd == hwnd)
            {
                unanswered.push_back(*it);
                it = q->sent.erase(it);
            }
            else
                ++it;
        q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                       [&](const Timer& t) { return t.hwnd == hwnd; }),
                        q->timers.end());
    }
    for (auto& m : dropped)
        ReleasePayload(m);
    for (auto& s : unanswered)
        Answer(*s, 0);
}

void MessageQueue::Wake()
{
    {
        std::lock_guard lock(mutex);
        cv.notify_all();
    }
    if (gui)
        WakeGuiLoop();
}

void TakeQueuedPointerInput(const std::function<bool(const MSG&)>& handle)
{
    if (!threadQueue)
        return;
    auto isPointer = [](UINT msg) {
        return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
    };
    for (;;)
    {
        QueuedMessage m;
        {
            std::lock_guard lock(threadQueue->mutex);
            auto& input = threadQueue->input;
            auto it = std::find_if(input.begin(), input.end(), [&](const QueuedMessage& q) { return isPointer(q.msg.message); });
            if (it == input.end())
                return;
            m = *it;
            input.erase(it);
        }
        if (m.keyVk)
            SetKeyStateSync(m.keyVk, m.keyDown);
        if (!handle(m.msg))
            return;
    }
}

void PostInput(const WindowPtr& w, const QueuedMessage& m)
{
    auto q = w->queue;
    static std::atomic<std::uint64_t> serials{0};
    {
        std::lock_guard lock(q->mutex);
        q->input.push_back(m);
        q->input.back().serial = ++serials;
    }
    if (q->threadId != ThreadId())
        q->Wake();
}

void DeliverOutsideLoop()
{
    if (loopDepth > 0 || !threadQueue)
        return;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

UINT_PTR SetInternalTimer(HWND hwnd, UINT_PTR id, UINT elapse, std::function<void()> fn)
{
    auto q = CurrentQueue();
    {
        std::lock_guard lock(q->mutex);
        q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                       [&](const Timer& t) { return t.internal && t.id == id; }),
                        q->timers.end());
        if (fn)
        {
            Timer t;
            t.hwnd = hwnd;
            t.id = id;
            t.elapse = elapse;
            t.due = Now() + elapse;
            t.internal = std::move(fn);
            q->timers.push_back(std::move(t));
        }
    }
    q->Wake();
    return id;
}

} // namespace win

using namespace win;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_NORMAL, 0, &result);
    return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result)
{
    if (result)
        *result = 0;
    if (IsRemoteWindow(hwnd))
        return remote::Send(hwnd, msg, wParam, lParam, timeout, result);
    if (auto* other = sibling::Owner(hwnd))
        return other->sendTimeout(hwnd, msg, wParam, lParam, flags, timeout, result);
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (w->threadId == ThreadId())
    {
        LRESULT r = CallProc(w, msg, wParam, lParam);
        if (result)
            *result = static_cast<DWORD_PTR>(r);
        return TRUE;
    }
    auto me = CurrentQueue();
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->msg = msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->sender = me;
    {
        std::lock_guard lock(w->queue->mutex);
        w->queue->sent.push_back(s);
    }
    w->queue->Wake();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    std::unique_lock lock(me->mutex);
    while (!s->done)
    {
        if (!me->sent.empty())
        {
            lock.unlock();
            ProcessSentMessages(*me);
            lock.lock();
            continue;
        }
        if (timeout == 0)
            me->cv.wait(lock);
        else if (me->cv.wait_until(lock, deadline) == std::cv_status::timeout && !s->done)
        {
            lock.unlock();
            // Withdraw the call if it has not been taken yet.
            {
                std::lock_guard tl(w->queue->mutex);
                auto& d = w->queue->sent;
                d.erase(std::remove(d.begin(), d.end(), s), d.end());
            }
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
    }
    if (result)
        *result = static_cast<DWORD_PTR>(s->result);
    return TRUE;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (w->threadId == ThreadId())
    {
        CallProc(w, msg, wParam, lParam);
        return TRUE;
    }
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->msg = msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->replyWanted = false;
    {
        std::lock_guard lock(w->queue->mutex);
        w->queue->sent.push_back(s);
    }
    w->queue->Wake();
    return TRUE;
}

BOOL InSendMessage() { return inSendFromOtherThread > 0; }

BOOL ReplyMessage(LRESULT result)
{
    if (!currentSent || currentSent->done)
        return FALSE;
    Answer(*currentSent, result);
    return TRUE;
}

namespace win
{
namespace
{
BOOL PostOwned(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* object, bool inWParam, PayloadDeleter deleter)
{
    std::shared_ptr<MessageQueue> q;
    if (hwnd == nullptr)
        q = CurrentQueue();
    else if (auto w = CheckWindow(hwnd); w && !w->destroying)
        q = w->queue;
    if (!q)
    {
        if (deleter && object)
            deleter(object);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QueuedMessage m;
    m.msg = MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(Now()), {}};
    m.deleter = deleter;
    m.payloadInWParam = inWParam;
    {
        std::lock_guard lock(q->mutex);
        q->posted.push_back(m);
    }
    q->Wake();
    return TRUE;
}
} // namespace

BOOL PostMessageWithPayload(HWND hwnd, UINT msg, WPARAM wParam, void* object, PayloadDeleter deleter)
{
    return PostOwned(hwnd, msg, wParam, reinterpret_cast<LPARAM>(object), object, /*inWParam=*/false, deleter);
}

BOOL PostMessageWithWParamPayload(HWND hwnd, UINT msg, void* object, LPARAM lParam, PayloadDeleter deleter)
{
    return PostOwned(hwnd, msg, reinterpret_cast<WPARAM>(object), lParam, object, /*inWParam=*/true, deleter);
}
} // namespace win

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST)
    {
        MSG m{nullptr, msg, wParam, lParam, 0, {}};
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                auto* m = reinterpret_cast<MSG*>(p);
                PostMessageW(h, m->message, m->wParam, m->lParam);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&m));
        return TRUE;
    }
    if (IsRemoteWindow(hwnd))
        return remote::Post(hwnd, msg, wParam, lParam);
    if (auto* other = sibling::Owner(hwnd))
        return other->post(hwnd, msg, wParam, lParam);
    return PostMessageWithPayload(hwnd, msg, wParam, reinterpret_cast<void*>(lParam), nullptr);
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto q = QueueOfThread(threadId);
    if (!q)
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    QueuedMessage m;
    m.msg = MSG{nullptr, msg, wParam, lParam, static_cast<DWORD>(Now()), {}};
    {
        std::lock_guard lock(q->mutex);
        q->posted.push_back(m);
    }
    q->Wake();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    auto q = CurrentQueue();
    {
        std::lock_guard lock(q->mutex);
        q->quit = true;
        q->quitCode = exitCode;
    }
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last)
{
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !CheckWindow(hwnd))
        return -1;
    auto q = CurrentQueue();
    ++loopDepth;
    for (;;)
    {
        ReapWidgets();
        if (FindMessage(*q, msg, hwnd, first, last, true))
            break;
        WaitForWork(*q);
    }
    --loopDepth;
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT removeFlags)
{
    auto q = CurrentQueue();
    ++loopDepth;
    ReapWidgets();
    if (q->gui)
        PumpQt(false, 0);
    bool found = FindMessage(*q, msg, hwnd, first, last, (removeFlags & PM_REMOVE) != 0);
    --loopDepth;
    return found ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    // The handles are waited for in slices, the queue and Qt's events looked
    // at between them: a message or an input event waits one slice at most.
    constexpr DWORD kSliceMs = 5;
    auto q = CurrentQueue();
    const auto start = std::chrono::steady_clock::now();
    ++loopDepth;
    DWORD result = WAIT_TIMEOUT;
    for (;;)
    {
        if (count)
        {
            const DWORD r = ::WaitForMultipleObjects(count, handles, waitAll, 0);
            if (r != WAIT_TIMEOUT)
            {
                result = r;
                break;
            }
        }
        ReapWidgets();
        if (q->gui)
            PumpQt(false, 0);
        if (GetQueueStatus(wakeMask))
        {
            result = WAIT_OBJECT_0 + count;
            break;
        }
        const auto elapsed = std::uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (milliseconds != INFINITE && elapsed >= milliseconds)
            break;
        const DWORD slice =
            milliseconds == INFINITE ? kSliceMs : DWORD(std::min<std::uint64_t>(kSliceMs, milliseconds - elapsed));
        if (count)
        {
            const DWORD r = ::WaitForMultipleObjects(count, handles, waitAll, slice);
            if (r != WAIT_TIMEOUT)
            {
                result = r;
                break;
            }
        }
        else if (q->gui)
            PumpQt(true, slice);
        else
        {
            std::unique_lock lock(q->mutex);
            q->cv.wait_for(lock, std::chrono::milliseconds(slice));
        }
    }
    --loopDepth;
    return result;
}

BOOL WaitMessage()
{
    auto q = CurrentQueue();
    ++loopDepth;
    MSG m;
    if (!FindMessage(*q, &m, nullptr, 0, 0, false))
        WaitForWork(*q);
    --loopDepth;
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    auto q = CurrentQueue();
    DWORD status = 0;
    {
        std::lock_guard lock(q->mutex);
        if (!q->posted.empty() || q->quit)
            status |= QS_POSTMESSAGE;
        if (!q->sent.empty())
            status |= QS_SENDMESSAGE;
        for (auto& m : q->input)
            status |= (m.msg.message >= WM_KEYFIRST && m.msg.message <= WM_KEYLAST)   ? QS_KEY
                      : m.msg.message == WM_MOUSEMOVE                                 ? QS_MOUSEMOVE
                                                                                       : QS_MOUSEBUTTON;
        std::uint64_t now = Now();
        for (auto& t : q->timers)
            if (!t.internal && t.due <= now)
                status |= QS_TIMER;
    }
    if (WindowNeedingPaint(nullptr))
        status |= QS_PAINT;
    return status & flags;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam)
    {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, Now() & 0xFFFFFFFFu);
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    auto w = CheckWindow(msg->hwnd);
    if (!w)
        return 0;
    LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT && IsWindow(msg->hwnd))
        ValidateRect(msg->hwnd, nullptr); // a procedure that never validates must not spin
    return r;
}

DWORD GetMessagePos()
{
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(lastMessage.pt.x), static_cast<WORD>(lastMessage.pt.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(lastMessage.time); }

DWORD win::GetMessageClock() { return static_cast<DWORD>(win::Now()); }

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static std::mutex m;
    static std::map<std::u16string, UINT> names;
    std::u16string key(name);
    for (auto& c : key)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    std::lock_guard lock(m);
    auto it = names.find(key);
    if (it != names.end())
        return it->second;
    UINT id = 0xC000 + static_cast<UINT>(names.size());
    if (id > 0xFFFF)
        return 0;
    names.emplace(key, id);
    return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    std::shared_ptr<MessageQueue> q;
    if (hwnd)
    {
        auto w = CheckWindow(hwnd);
        if (!w)
            return 0;
        if (w->threadId != ThreadId())
        {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
        q = w->queue;
    }
    else
        q = CurrentQueue();
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    {
        std::lock_guard lock(q->mutex);
        if (!hwnd)
        {
            // Thread timers get fresh ids unless an existing one is named.
            bool exists = id && std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& t) {
                              return !t.hwnd && !t.internal && t.id == id;
                          });
            if (!exists)
                id = q->nextTimerId++;
        }
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && !t.internal && t.id == id; });
        Timer t;
        t.hwnd = hwnd;
        t.id = id;
        t.elapse = elapse;
        t.proc = proc;
        t.due = Now() + elapse;
        if (it != q->timers.end())
            *it = t;
        else
            q->timers.push_back(t);
    }
    q->Wake();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    std::shared_ptr<MessageQueue> q;
    if (hwnd)
    {
        auto w = FindWindowPtr(hwnd);
        if (!w)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->queue;
    }
    else
        q = CurrentQueue();
    std::lock_guard lock(q->mutex);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && !t.internal && t.id == id; });
    if (it == q->timers.end())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q->timers.erase(it);
    return TRUE;
}
