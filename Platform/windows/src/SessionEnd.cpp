// SIGTERM reaches the GUI thread through a pipe the signal handler writes
// one byte to; the session manager's request through Qt's signal.

#include "Platform/windows/SessionEnd.h"

#include "Platform/win32/Threads.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Read end first, write end second; -1 in the first slot means the pipe has not been opened yet.
int g_pipe[2] = {-1, -1};

void OnTerm(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe has a request waiting already.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

// Handles are gathered before any message is sent, so a window procedure that destroys windows
// cannot disturb the enumeration.
BOOL CollectWindow(HWND hwnd, LPARAM data)
{
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
    return TRUE;
}

// Asks every window that still exists, even after one has refused, then tells the survivors the
// joint result. A single zero answer makes WM_ENDSESSION carry FALSE. The answers do not affect
// quit, which posts WM_QUIT either way.
void EndSession(bool quit)
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    bool all = true;
    for (HWND hwnd : windows)
        if (IsWindow(hwnd) && !SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0))
            all = false;
    for (HWND hwnd : windows)
        if (IsWindow(hwnd))
            SendMessageW(hwnd, WM_ENDSESSION, all ? TRUE : FALSE, 0);
    if (quit)
        PostQuitMessage(0);
}
void AnnounceDisplayChange()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    const QScreen* primary = QGuiApplication::primaryScreen();
    const int width = primary ? primary->geometry().width() : 0;
    const int height = primary ? primary->geometry().height() : 0;
    const int depth = primary ? primary->depth() : 0;
    // Width goes in the low word and height in the high word, so 1920x1080 becomes 0x04380780.
    // With no primary screen all values are 0.
    for (HWND hwnd : windows)
        if (IsWindow(hwnd))
            SendMessageW(hwnd, WM_DISPLAYCHANGE, static_cast<WPARAM>(depth), MAKELPARAM(width, height));
}

void FollowScreen(QGuiApplication* app, QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, app, [] { AnnounceDisplayChange(); });
}
} // namespace

bool win::WatchDisplayChanges()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    // A second set of connections would announce each change twice. The flag is set only once an
    // application exists, so an earlier failed call can be repeated.
    static bool watching = false;
    if (watching)
        return true;
    watching = true;
    for (QScreen* screen : QGuiApplication::screens())
        FollowScreen(app, screen);
    // Screens plugged in later need their own geometry connection, as the loop above covers only
    // those present now.
    QObject::connect(app, &QGuiApplication::screenAdded, app, [app](QScreen* screen) {
        FollowScreen(app, screen);
        AnnounceDisplayChange();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, [] { AnnounceDisplayChange(); });
    return true;
}

bool win::WatchSessionEnd()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    if (g_pipe[0] >= 0)
        return true;
    // Non-blocking mode lets the drain loop below end on an empty pipe and keeps the signal
    // handler from stalling on a full one.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char bytes[16];
        // Emptying the pipe merges queued signals into one EndSession: 20 bytes are read as 16,
        // then 4, then the failing read stops the loop. Bytes left behind would fire the notifier
        // again.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        {
        }
        EndSession(/*quit=*/true);
    });
    QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                     [](QSessionManager&) { EndSession(/*quit=*/false); });
    // Installed last, so the handler finds an open pipe and a notifier already listening.
    struct sigaction action{};
    action.sa_handler = &OnTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
}

bool win::test::RequestSessionSave()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QSessionManager* manager = app ? app->findChild<QSessionManager*>() : nullptr;
    if (!manager)
        return false;
    // Emitting the signal directly takes the same route as a real request, so WatchSessionEnd must
    // have connected its handler first.
    emit app->commitDataRequest(*manager);
    return true;
}

bool win::test::AnnounceScreenChange(int index)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return false;
    QScreen* screen = screens[index];
    // The geometry is unchanged; the signal alone triggers the announcement, provided
    // WatchDisplayChanges is already following this screen.
    emit screen->geometryChanged(screen->geometry());
    return true;
}
