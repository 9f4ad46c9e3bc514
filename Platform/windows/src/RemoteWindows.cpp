// Other processes' windows: the answering side (a socket, a thread per
// request, the GUI thread's part run from Qt's event loop) and
// the asking side (handles that stand for another process's window).
//
// One request per connection: a line of words, numbers in decimal and texts
// in hexadecimal UTF-8, then the reply (for a list, one line per window and
// "END"); the answering side closes the connection after its reply.

#include "Remote.h"
#include "Siblings.h"

#include "WindowSystem.h"

#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/StatusBar.h"
#include "Platform/windows/TestHarness.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <functional>
#include <map>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace win
{
namespace
{
using remote::Hex;
using remote::Unhex;

// Handles of other processes' windows: never reused, outside the range of
// this process's own handles.
constexpr std::uintptr_t kRemoteFirst = 0x7F0000000000;
constexpr std::uintptr_t kRemoteLast = 0x7F3FFFFFFFFF;
constexpr std::size_t kMostRequestBytes = 64 * 1024;
constexpr int kListTimeoutMs = 5000; // a peer that does not answer a list in time is passed over

// Messages below WM_USER that carry numbers only, and so may cross.
bool CarriesNumbersOnly(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= WM_USER)
        return true;
    switch (msg)
    {
    // An edit's selection: set from two numbers; read as the packed answer
    // only (its two out-pointers would point into the other process).
    case EM_SETSEL: return true;
    case EM_GETSEL: return wParam == 0 && lParam == 0;
    case WM_NULL:
    case WM_DESTROY:
    case WM_ACTIVATE:
    case WM_ENABLE:
    case WM_SETREDRAW:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SHOWWINDOW:
    case WM_CANCELMODE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    // Questions and commands to controls that carry and answer numbers.
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETDROPPEDSTATE:
    case CB_GETITEMHEIGHT:
    case LB_GETCOUNT:
    case LB_GETCURSEL:
    case LB_GETTOPINDEX:
    case BM_GETCHECK:
    case BM_SETCHECK:
    case BM_GETSTATE:
    case BM_CLICK:
    case CB_SETCURSEL:
        return true;
    default:
        return (msg >= WM_KEYFIRST && msg <= WM_SYSCHAR) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
    }
}

std::string Folder()
{
    const std::string folder = win32::UserRuntimeDir() + "/windows";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string SocketPath(const std::string& folder, pid_t pid) { return folder + "/" + std::to_string(pid) + ".sock"; }

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

bool SameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// ---- the answering side ---------------------------------------------------------------------

struct Server
{
    int listenFd = -1;
    std::string path;
};
Server* g_server = nullptr; // made once, never freed: its thread runs until the process ends
std::atomic<int> g_listsAnswered{0};

// One request's part on the GUI thread: the asking thread queues it and
// posts an event that wakes that thread, then waits on the condition alone.
struct Pending
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::string reply;
    std::function<std::string()> work;
};

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The requests waiting for the GUI thread. They pass through this lock, not
// inside the event: the lock orders everything the asking thread wrote before
// the GUI thread reads it, which Qt's own queue lock does as well but out of
// ThreadSanitizer's sight. Made once and never freed, as the server is: a
// connection's thread may still queue a request while the process ends.
struct CallQueue
{
    std::mutex lock;
    std::deque<std::shared_ptr<Pending>> calls;
};
CallQueue& Calls()
{
    static CallQueue* const queue = new CallQueue;
    return *queue;
}

class CallReceiver : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kCallEvent)
            return QObject::event(e);
        for (;;)
        {
            std::shared_ptr<Pending> pending;
            {
                CallQueue& queue = Calls();
                std::lock_guard queued(queue.lock);
                if (queue.calls.empty())
                    break;
                pending = std::move(queue.calls.front());
                queue.calls.pop_front();
            }
            std::string reply = pending->work();
            std::lock_guard guard(pending->lock);
            pending->reply = std::move(reply);
            pending->finished = true;
            pending->done.notify_all();
        }
        return true;
    }
};
CallReceiver* g_receiver = nullptr; // made on the GUI thread with the server, never freed

// Runs work on the GUI thread, from its event loop (which every message
// loop of the layer pumps), and waits for it; "" when there is no GUI or it
// does not come round to it within a minute.
std::string OnGuiThread(std::function<std::string()> work)
{
    if (!g_receiver)
        return "";
    auto pending = std::make_shared<Pending>();
    pending->work = std::move(work);
    {
        CallQueue& queue = Calls();
        std::lock_guard queued(queue.lock);
        queue.calls.push_back(pending);
    }
    QCoreApplication::postEvent(g_receiver, new QEvent(kCallEvent));
    std::unique_lock lock(pending->lock);
    if (!pending->done.wait_for(lock, std::chrono::seconds(60), [&] { return pending->finished; }))
        return "";
    return pending->reply;
}

std::string ListWindows()
{
    std::string reply;
    auto desktop = FindWindowPtr(DesktopHandle());
    const std::vector<HWND> top = desktop ? desktop->children : std::vector<HWND>{};
    for (HWND h : top)
    {
        if (!::IsWindow(h))
            continue;
        WCHAR name[256] = {};
        GetClassNameW(h, name, 256);
        std::vector<WCHAR> title(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1);
        GetWindowTextW(h, title.data(), static_cast<int>(title.size()));
        reply += "W " + std::to_string(reinterpret_cast<std::uintptr_t>(h)) + " " + Hex(name) + " " +
                 Hex(title.data()) + "\n";
    }
    return reply + "END\n";
}

// A process answers a test's requests about its windows only when started for tests.
bool TestHooksOn()
{
    const char* hooks = std::getenv("LUMIO_TEST_HOOKS");
    return hooks && std::strcmp(hooks, "1") == 0;
}

// The first window below `parent` (depth first, in child order) with the
// control id.
HWND DescendantWithId(HWND parent, int id)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        if (GetDlgCtrlID(child) == id)
            return child;
        if (HWND below = DescendantWithId(child, id))
            return below;
    }
    return nullptr;
}

// The first window below `parent` (depth first) of the class.
HWND DescendantOfClass(HWND parent, const std::u16string& className)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        WCHAR name[256] = {};
        GetClassNameW(child, name, 256);
        if (_wcsicmp(name, className.c_str()) == 0)
            return child;
        if (HWND below = DescendantOfClass(child, className))
            return below;
    }
    return nullptr;
}

// What a test reads and does in this process (only with LUMIO_TEST_HOOKS=1).
std::string AnswerWindowQuery(const std::string& verb, HWND hwnd, std::istream& in)
{
    if (!TestHooksOn())
        return "DENIED\n";
    if (verb == "CHILD")
    {
        int id = 0;
        if (!(in >> id))
            return "ERR\n";
        return OnGuiThread([=] {
            if (!::IsWindow(hwnd))
                return std::string("GONE\n");
            return "R " + std::to_string(reinterpret_cast<std::uintptr_t>(DescendantWithId(hwnd, id))) + "\n";
        });
    }
    if (verb == "CHILDCLASS")
    {
        std::string hex;
        if (!(in >> hex))
            return "ERR\n";
        const std::u16string className = Unhex(hex);
        return OnGuiThread([=] {
            if (!::IsWindow(hwnd))
                return std::string("GONE\n");
            return "R " + std::to_string(reinterpret_cast<std::uintptr_t>(DescendantOfClass(hwnd, className))) + "\n";
        });
    }
    if (verb == "RECT")
        return OnGuiThread([=] {
            RECT r{};
            if (!::IsWindow(hwnd) || !GetWindowRect(hwnd, &r))
                return std::string("GONE\n");
            return "R " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                   std::to_string(r.bottom) + "\n";
        });
    if (verb == "MOVE")
    {
        RECT r{};
        if (!(in >> r.left >> r.top >> r.right >> r.bottom))
            return "ERR\n";
        return OnGuiThread([=] {
            if (!::IsWindow(hwnd))
                return std::string("GONE\n");
            return std::string(SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                            SWP_NOZORDER | SWP_NOACTIVATE)
                                   ? "1\n"
                                   : "0\n");
        });
    }
    if (verb == "ICON")
    {
        UINT id = 0;
        if (!(in >> id))
            return "ERR\n";
        return OnGuiThread([=] {
            NOTIFYICONDATAW icon{};
            if (!GetNotifyIcon(hwnd, id, &icon))
                return std::string("0\n");
            return "T " + Hex(icon.szTip) + "\n";
        });
    }
    return "ERR\n";
}

std::string Answer(const std::string& request)
{
    std::istringstream in(request);
    std::string verb;
    in >> verb;
    std::uintptr_t h = 0;
    if (verb == "LIST")
    {
        std::string reply = OnGuiThread(ListWindows);
        ++g_listsAnswered;
        return reply;
    }
    if (!(in >> h))
        return "ERR\n";
    HWND hwnd = reinterpret_cast<HWND>(h);
    if (verb == "ISWINDOW")
        return ::IsWindow(hwnd) ? "1\n" : "0\n";
    if (verb == "POST" || verb == "SEND")
    {
        UINT msg = 0;
        WPARAM w = 0;
        LPARAM l = 0;
        if (!(in >> msg >> w >> l))
            return "ERR\n";
        if (!CarriesNumbersOnly(msg, w, l))
            return "DENIED\n";
        if (!::IsWindow(hwnd))
            return "GONE\n";
        if (verb == "POST")
            return PostMessageW(hwnd, msg, w, l) ? "1\n" : "GONE\n";
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(hwnd, msg, w, l, SMTO_NORMAL, 0, &result))
            return "GONE\n";
        return "R " + std::to_string(static_cast<LRESULT>(result)) + "\n";
    }
    if (verb == "GETTEXT" || verb == "CLASS")
    {
        int most = 0;
        if (!(in >> most) || most <= 0 || most > 32768)
            return "ERR\n";
        return OnGuiThread([=] {
            if (!::IsWindow(hwnd))
                return std::string("GONE\n");
            std::vector<WCHAR> text(static_cast<std::size_t>(most) + 1);
            const int n = verb == "CLASS" ? GetClassNameW(hwnd, text.data(), most)
                                          : GetWindowTextW(hwnd, text.data(), most);
            return "T " + std::to_string(n) + " " + Hex(std::u16string(text.data(), static_cast<std::size_t>(n))) +
                   "\n";
        });
    }
    if (verb == "PARTTEXT")
    {
        // A status bar's part: its text and SB_GETTEXTW's answer (length and kind).
        int part = 0;
        if (!(in >> part) || part < 0 || part > 0xFF)
            return "ERR\n";
        return OnGuiThread([=] {
            if (!::IsWindow(hwnd))
                return std::string("GONE\n");
            const LRESULT length = SendMessageW(hwnd, SB_GETTEXTLENGTHW, WPARAM(part), 0);
            std::vector<WCHAR> text(static_cast<std::size_t>(LOWORD(length)) + 1);
            const LRESULT answer = SendMessageW(hwnd, SB_GETTEXTW, WPARAM(part), reinterpret_cast<LPARAM>(text.data()));
            return "T " + std::to_string(answer) + " " +
                   Hex(std::u16string(text.data(), std::min<std::size_t>(LOWORD(answer), text.size() - 1))) + "\n";
        });
    }
    if (verb == "SHOW" || verb == "FOREGROUND" || verb == "FLASH")
    {
        int command = 0;
        if (verb != "FOREGROUND" && !(in >> command))
            return "ERR\n";
        return OnGuiThread([=] {
            if (!::IsWindow(hwnd))
                return std::string("GONE\n");
            BOOL r = verb == "SHOW"    ? ::ShowWindow(hwnd, command)
                     : verb == "FLASH" ? ::FlashWindow(hwnd, command)
                                       : ::SetForegroundWindow(hwnd);
            return std::string(r ? "1\n" : "0\n");
        });
    }
    if (verb == "HOOK")
    {
        std::string requestHex;
        if (!(in >> requestHex) || !TestHooksOn())
            return "DENIED\n";
        const std::string hookRequest = win32::Utf16ToUtf8(Unhex(requestHex));
        return OnGuiThread([=] { return remote::AnswerTestHook(hwnd, hookRequest); });
    }
    if (verb == "CHILD" || verb == "CHILDCLASS" || verb == "RECT" || verb == "MOVE" || verb == "ICON")
        return AnswerWindowQuery(verb, hwnd, in);
    if (verb == "RENDER")
    {
        std::string pathHex;
        if (!(in >> pathHex) || !TestHooksOn())
            return "DENIED\n";
        const std::string path = win32::Utf16ToUtf8(Unhex(pathHex));
        return OnGuiThread([=] {
            if (!::IsWindow(hwnd))
                return std::string("GONE\n");
            return std::string(test::SavePng(test::RenderWindow(hwnd), path) ? "1\n" : "0\n");
        });
    }
    return "ERR\n";
}

void HandleConnection(int fd)
{
    std::string request;
    char buffer[4096];
    while (request.find('\n') == std::string::npos && request.size() < kMostRequestBytes)
    {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    if (request.find('\n') != std::string::npos)
        WriteAll(fd, Answer(request.substr(0, request.find('\n'))));
    ::close(fd);
}

void AcceptLoop(int listenFd)
{
    for (;;)
    {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!SameUser(fd))
        {
            ::close(fd);
            continue;
        }
        std::thread(HandleConnection, fd).detach();
    }
}

void RemoveSocket()
{
    if (g_server)
        ::unlink(g_server->path.c_str());
}

// ---- the asking side --------------------------------------------------------------------------

struct Target
{
    pid_t pid = 0;
    std::uintptr_t hwnd = 0;
    bool operator<(const Target& o) const { return pid != o.pid ? pid < o.pid : hwnd < o.hwnd; }
};
std::mutex g_proxyLock;
std::map<std::uintptr_t, Target> g_proxies;
std::map<Target, std::uintptr_t> g_byTarget;
std::uintptr_t g_nextProxy = kRemoteFirst;

HWND ProxyFor(const Target& t)
{
    std::lock_guard guard(g_proxyLock);
    auto found = g_byTarget.find(t);
    if (found != g_byTarget.end())
        return reinterpret_cast<HWND>(found->second);
    g_nextProxy += 4;
    g_proxies[g_nextProxy] = t;
    g_byTarget[t] = g_nextProxy;
    return reinterpret_cast<HWND>(g_nextProxy);
}

bool TargetOf(HWND hwnd, Target& t)
{
    std::lock_guard guard(g_proxyLock);
    auto found = g_proxies.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (found == g_proxies.end())
        return false;
    t = found->second;
    return true;
}

// One request to a process; false when nobody of this user answers there.
// A timeout of 0 waits as long as the other process lives.
bool Exchange(pid_t pid, const std::string& request, std::string& reply, int timeoutMs)
{
    reply.clear();
    const std::string folder = Folder();
    const std::string path = SocketPath(folder, pid);
    sockaddr_un address;
    if (!FillAddress(path, address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (timeoutMs > 0)
    {
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        // Nobody listens: a process that ended without removing its socket.
        if ((errno == ECONNREFUSED || errno == ENOENT) && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    if (!SameUser(fd) || !WriteAll(fd, request + "\n"))
    {
        ::close(fd);
        return false;
    }
    char buffer[4096];
    for (;;)
    {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return !reply.empty();
}

std::vector<pid_t> Peers()
{
    std::vector<pid_t> pids;
    DIR* dir = ::opendir(Folder().c_str());
    if (!dir)
        return pids;
    while (dirent* e = ::readdir(dir))
    {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (pid > 0 && end && std::strcmp(end, ".sock") == 0 && pid != ::getpid())
            pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool Ask(HWND hwnd, const std::string& request, std::string& reply, int timeoutMs = 0)
{
    Target t;
    if (!TargetOf(hwnd, t) || !Exchange(t.pid, request + " " + std::to_string(t.hwnd), reply, timeoutMs))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

std::string Numbers(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return " " + std::to_string(msg) + " " + std::to_string(wParam) + " " + std::to_string(lParam);
}

bool Failed(const std::string& reply)
{
    if (reply.rfind("DENIED", 0) == 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return true;
    }
    if (reply.rfind("GONE", 0) == 0 || reply.rfind("ERR", 0) == 0 || reply.empty())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return true;
    }
    return false;
}
} // namespace

bool IsRemoteWindow(HWND hwnd)
{
    const auto h = reinterpret_cast<std::uintptr_t>(hwnd);
    return h >= kRemoteFirst && h <= kRemoteLast;
}

int AnsweredWindowLists() { return g_listsAnswered.load(); }

bool RenderRemoteWindow(HWND hwnd, const std::string& pngPath)
{
    std::string reply;
    // The request names the window last, as every request does.
    Target t;
    if (!TargetOf(hwnd, t))
        return false;
    return Exchange(t.pid, "RENDER " + std::to_string(t.hwnd) + " " + Hex(win32::Utf8ToUtf16(pngPath)), reply, 0) &&
           reply == "1\n";
}

namespace
{
// A test-hook request naming the window; its reply, empty when it failed.
std::string AskHook(HWND hwnd, const std::string& verb, const std::string& arguments)
{
    Target t;
    std::string reply;
    if (!TargetOf(hwnd, t) ||
        !Exchange(t.pid, verb + " " + std::to_string(t.hwnd) + (arguments.empty() ? "" : " " + arguments), reply, 0) ||
        Failed(reply))
        return "";
    return reply;
}
} // namespace

namespace
{
HWND RemoteChild(HWND hwnd, const std::string& reply)
{
    std::uintptr_t child = 0;
    Target t;
    if (reply.rfind("R ", 0) != 0 || !(std::istringstream(reply.substr(2)) >> child) || !child || !TargetOf(hwnd, t))
        return nullptr;
    return ProxyFor(Target{t.pid, child});
}
} // namespace

HWND GetRemoteChildOfClass(HWND hwnd, const std::u16string& className)
{
    return RemoteChild(hwnd, AskHook(hwnd, "CHILDCLASS", Hex(className)));
}

HWND GetRemoteDlgItem(HWND hwnd, int id)
{
    const std::string reply = AskHook(hwnd, "CHILD", std::to_string(id));
    std::uintptr_t child = 0;
    Target t;
    if (reply.rfind("R ", 0) != 0 || !(std::istringstream(reply.substr(2)) >> child) || !child || !TargetOf(hwnd, t))
        return nullptr;
    return ProxyFor(Target{t.pid, child});
}

bool GetRemoteWindowRect(HWND hwnd, RECT* rect)
{
    const std::string reply = AskHook(hwnd, "RECT", "");
    RECT r{};
    if (reply.rfind("R ", 0) != 0 || !(std::istringstream(reply.substr(2)) >> r.left >> r.top >> r.right >> r.bottom))
        return false;
    if (rect)
        *rect = r;
    return true;
}

bool MoveRemoteWindow(HWND hwnd, const RECT& rect)
{
    return AskHook(hwnd, "MOVE",
                   std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
                       std::to_string(rect.bottom)) == "1\n";
}

bool GetRemoteNotifyIcon(HWND hwnd, UINT id, std::u16string* tip)
{
    const std::string reply = AskHook(hwnd, "ICON", std::to_string(id));
    if (reply.rfind("T ", 0) != 0)
        return false;
    if (tip)
    {
        std::string hex;
        std::istringstream(reply.substr(2)) >> hex;
        *tip = Unhex(hex);
    }
    return true;
}

namespace remote
{
// ---- texts on the wire --------------------------------------------------------------------

std::string Hex(const std::u16string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : win32::Utf16ToUtf8(text))
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::u16string Unhex(const std::string& hex)
{
    if (hex == "-")
        return {};
    std::string bytes;
    auto value = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return win32::Utf8ToUtf16(bytes);
}

void Serve()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // One socket per process: another copy of this layer in the process
        // (a shared library's) leaves it to the first copy.
        if (!sibling::AnswersOtherProcesses())
            return;
        auto* server = new Server;
        server->path = SocketPath(Folder(), ::getpid());
        sockaddr_un address;
        if (!FillAddress(server->path, address))
            return;
        server->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server->listenFd < 0)
            return;
        ::unlink(server->path.c_str()); // left by an earlier process of the same number
        if (::bind(server->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(server->listenFd, 16) != 0)
        {
            ::close(server->listenFd);
            return;
        }
        ::chmod(server->path.c_str(), 0600);
        g_receiver = new CallReceiver; // on the GUI thread: its events are handled there
        g_server = server;
        std::atexit(RemoveSocket);
        std::thread(AcceptLoop, server->listenFd).detach();
    });
}

HWND Find(LPCWSTR className, LPCWSTR windowName)
{
    if (className && IS_INTRESOURCE(className))
        return nullptr; // an atom means nothing to another process
    for (pid_t pid : Peers())
    {
        std::string reply;
        if (!Exchange(pid, "LIST", reply, kListTimeoutMs))
            continue;
        std::istringstream lines(reply);
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream words(line);
            std::string tag, name, title;
            std::uintptr_t h = 0;
            if (!(words >> tag >> h >> name >> title) || tag != "W")
                continue;
            if (className && _wcsicmp(Unhex(name).c_str(), className) != 0)
                continue;
            if (windowName && Unhex(title) != windowName)
                continue;
            return ProxyFor(Target{pid, h});
        }
    }
    return nullptr;
}

BOOL IsWindow(HWND hwnd)
{
    std::string reply;
    return Ask(hwnd, "ISWINDOW", reply, kListTimeoutMs) && reply == "1\n";
}

BOOL Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Target t;
    std::string reply;
    if (!TargetOf(hwnd, t) ||
        !Exchange(t.pid, "POST " + std::to_string(t.hwnd) + Numbers(msg, wParam, lParam), reply, 0))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return Failed(reply) ? FALSE : TRUE;
}

BOOL Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT timeout, DWORD_PTR* result)
{
    if (result)
        *result = 0;
    if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH)
    {
        // The text crosses; the buffer stays here.
        const int most = msg == WM_GETTEXT ? static_cast<int>(wParam) : 32768;
        if (msg == WM_GETTEXT && (most <= 0 || !lParam))
            return TRUE;
        std::vector<WCHAR> text(static_cast<std::size_t>(most) + 1);
        const int n = GetText(hwnd, text.data(), most);
        if (n == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE)
            return FALSE;
        if (msg == WM_GETTEXT)
            std::copy_n(text.data(), n + 1, reinterpret_cast<WCHAR*>(lParam));
        if (result)
            *result = static_cast<DWORD_PTR>(n);
        return TRUE;
    }
    if (msg == SB_GETTEXTW || msg == SB_GETTEXTLENGTHW)
    {
        // A status bar part's text crosses; the buffer stays here.
        Target t;
        std::string reply;
        if (!TargetOf(hwnd, t) ||
            !Exchange(t.pid, "PARTTEXT " + std::to_string(t.hwnd) + " " + std::to_string(int(wParam & 0xFF)), reply,
                      kListTimeoutMs) ||
            Failed(reply))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        std::istringstream words(reply);
        std::string tag, hex;
        long long answer = 0;
        words >> tag >> answer >> hex;
        if (msg == SB_GETTEXTW && lParam)
        {
            const std::u16string text = Unhex(hex);
            std::copy(text.begin(), text.end(), reinterpret_cast<WCHAR*>(lParam));
            reinterpret_cast<WCHAR*>(lParam)[text.size()] = 0;
        }
        if (result)
            *result = static_cast<DWORD_PTR>(answer);
        return TRUE;
    }
    Target t;
    std::string reply;
    if (!TargetOf(hwnd, t) || !Exchange(t.pid, "SEND " + std::to_string(t.hwnd) + Numbers(msg, wParam, lParam),
                                        reply, static_cast<int>(std::min<UINT>(timeout, 1u << 30))))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (Failed(reply))
        return FALSE;
    if (result && reply.size() > 2)
        *result = static_cast<DWORD_PTR>(std::strtoll(reply.c_str() + 2, nullptr, 10));
    return TRUE;
}

BOOL SetForeground(HWND hwnd)
{
    std::string reply;
    return Ask(hwnd, "FOREGROUND", reply) && reply == "1\n";
}

namespace
{
// A verb with one number for the other process's window: "1" answers TRUE.
BOOL AskWithNumber(HWND hwnd, const char* verb, int number)
{
    Target t;
    std::string reply;
    if (!TargetOf(hwnd, t) ||
        !Exchange(t.pid, std::string(verb) + " " + std::to_string(t.hwnd) + " " + std::to_string(number), reply, 0))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return reply == "1\n";
}
} // namespace

BOOL Show(HWND hwnd, int command) { return AskWithNumber(hwnd, "SHOW", command); }
BOOL Flash(HWND hwnd, BOOL invert) { return AskWithNumber(hwnd, "FLASH", invert ? 1 : 0); }

namespace
{
int Text(HWND hwnd, const char* verb, LPWSTR out, int maxCount)
{
    if (!out || maxCount <= 0)
        return 0;
    out[0] = 0;
    Target t;
    std::string reply;
    if (!TargetOf(hwnd, t) ||
        !Exchange(t.pid, std::string(verb) + " " + std::to_string(t.hwnd) + " " + std::to_string(maxCount), reply,
                  kListTimeoutMs) ||
        Failed(reply))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::istringstream words(reply);
    std::string tag, hex;
    int n = 0;
    words >> tag >> n >> hex;
    std::u16string text = Unhex(hex);
    const int count = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.data(), count, out);
    out[count] = 0;
    SetLastError(ERROR_SUCCESS);
    return count;
}
} // namespace

int GetText(HWND hwnd, LPWSTR text, int maxCount) { return Text(hwnd, "GETTEXT", text, maxCount); }

int GetClass(HWND hwnd, LPWSTR name, int maxCount) { return Text(hwnd, "CLASS", name, maxCount); }

DWORD ProcessOf(HWND hwnd)
{
    Target t;
    return TargetOf(hwnd, t) ? static_cast<DWORD>(t.pid) : 0;
}

bool AskTestHook(HWND hwnd, const std::string& request, std::string& reply)
{
    Target t;
    if (!TargetOf(hwnd, t) ||
        !Exchange(t.pid, "HOOK " + std::to_string(t.hwnd) + " " + Hex(win32::Utf8ToUtf16(request)), reply, 0))
        return false;
    return !Failed(reply);
}

HWND ProxyInProcessOf(HWND anyWindow, std::uintptr_t raw)
{
    Target t;
    if (!TargetOf(anyWindow, t))
        return nullptr;
    return ProxyFor(Target{t.pid, raw});
}
} // namespace remote
} // namespace win
