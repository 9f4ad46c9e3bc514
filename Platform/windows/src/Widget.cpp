// The Qt side: the application object, one generic widget per window that
// shows the window's backing image and feeds Qt input to the router, and the
// bridge that wakes Qt's loop for our queues and timers.

#include "GdiObjects.h"
#include "Remote.h"
#include "Siblings.h"

#include "Platform/windows/DragDrop.h"
#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/HostedWidget.h"
#include "Platform/windows/RemoteWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QBitmap>
#include <QWindow>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <map>
#include <mutex>
#include <limits>

#include <unistd.h>

namespace win
{

namespace
{
int qtHandlerDepth = 0;
std::vector<QWidget*> widgetsToDelete;
std::atomic<bool> wakePending{false};
const QEvent::Type WakeEventType = static_cast<QEvent::Type>(QEvent::User + 0x4C);

struct HandlerScope
{
    HandlerScope() { ++qtHandlerDepth; }
    ~HandlerScope() { --qtHandlerDepth; }
};

class Bridge : public QObject
{
public:
    Bridge()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] { DeliverOutsideLoop(); });
    }
    bool event(QEvent* e) override
    {
        if (e->type() != WakeEventType)
            return QObject::event(e);
        wakePending = false;
        if (auto q = CurrentQueue())
            ProcessSentMessages(*q);
        DeliverOutsideLoop();
        return true;
    }
    QTimer timer;
};

Bridge* bridge = nullptr;

MouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b)
    {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    case Qt::XButton1: return MouseButton::X1;
    case Qt::XButton2: return MouseButton::X2;
    default: return MouseButton::None;
    }
}

int VirtualKeyOf(const QKeyEvent* e)
{
    int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (e->modifiers() & Qt::KeypadModifier) ? VK_NUMPAD0 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return VK_F1 + (k - Qt::Key_F1);
    switch (k)
    {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return (e->modifiers() & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (e->modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return (e->modifiers() & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return (e->modifiers() & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    default: return 0;
    }
}

Qt::CursorShape ShapeOf(int id)
{
    struct Shape
    {
        LPCWSTR id;
        Qt::CursorShape shape;
    };
    static const Shape shapes[] = {
        {IDC_IBEAM, Qt::IBeamCursor},          {IDC_WAIT, Qt::WaitCursor},
        {IDC_CROSS, Qt::CrossCursor},          {IDC_UPARROW, Qt::UpArrowCursor},
        {IDC_SIZENWSE, Qt::SizeFDiagCursor},   {IDC_SIZENESW, Qt::SizeBDiagCursor},
        {IDC_SIZEWE, Qt::SizeHorCursor},       {IDC_SIZENS, Qt::SizeVerCursor},
        {IDC_SIZEALL, Qt::SizeAllCursor},      {IDC_NO, Qt::ForbiddenCursor},
        {IDC_HAND, Qt::PointingHandCursor},    {IDC_APPSTARTING, Qt::BusyCursor},
        {IDC_HELP, Qt::WhatsThisCursor},
    };
    for (const Shape& s : shapes)
        if (s.id == MAKEINTRESOURCEW(id))
            return s.shape;
    return Qt::ArrowCursor;
}

HWND cursorWindow = nullptr;

// ---- files dropped by other programs ----

// The effect of each block handed to a WM_DROPFILES handler while it runs.
std::map<HDROP, DWORD>& DropEffects()
{
    static std::map<HDROP, DWORD> effects;
    return effects;
}

std::vector<std::u16string> DroppedPaths(const QMimeData* data)
{
    std::vector<std::u16string> paths;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                paths.push_back(url.toLocalFile().toStdU16String());
    return paths;
}

// The window under the screen point, from `hwnd` down, that accepts files,
// or the nearest of its ancestors that does; null when none does.
HWND FileDropTarget(HWND hwnd, POINT screen)
{
    HWND deepest = hwnd;
    for (;;)
    {
        POINT client = screen;
        ScreenToClient(deepest, &client);
        HWND child = ChildWindowFromPointEx(deepest, client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        if (!child || child == deepest)
            break;
        deepest = child;
    }
    for (HWND h = deepest; h; h = (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
        if (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return h;
    return nullptr;
}

// Copy unless only a move is offered, or the other program proposes one.
Qt::DropAction ChosenAction(const QDropEvent* e)
{
    const Qt::DropActions possible = e->possibleActions();
    if (e->proposedAction() == Qt::MoveAction && (possible & Qt::MoveAction))
        return Qt::MoveAction;
    return (possible & Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction;
}

DragAnswerer& Answerer()
{
    static DragAnswerer answerer;
    return answerer;
}
} // namespace

DWORD DroppedFilesEffect(HDROP drop)
{
    auto it = DropEffects().find(drop);
    return it == DropEffects().end() ? DROPEFFECT_COPY : it->second;
}

DragAnswerer SetDragAnswerer(DragAnswerer answerer)
{
    DragAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

UINT FileDragMessage()
{
    static const UINT message = RegisterWindowMessageW(u"FileDragOver");
    return message;
}

namespace test
{
namespace
{
// Another program's drag: its data, effects and the widget's point.
struct DesktopDrag
{
    QWidget* widget = nullptr;
    QMimeData data;
    Qt::DropActions possible;
    Qt::DropAction proposed = Qt::CopyAction;
    Qt::KeyboardModifiers keys;
    QPointF at;
};

bool StartDrag(DesktopDrag& d, HWND hwnd, POINT client, const std::vector<std::u16string>& paths,
               DWORD proposedEffect, DWORD possibleEffects)
{
    d.widget = WidgetOfWindow(hwnd);
    if (!d.widget)
        return false;
    if (paths.empty())
        d.data.setText(QStringLiteral("no files"));
    else
    {
        QList<QUrl> urls;
        for (const auto& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdU16String(path)));
        d.data.setUrls(urls);
    }
    d.proposed = (proposedEffect & DROPEFFECT_MOVE) && !(proposedEffect & DROPEFFECT_COPY) ? Qt::MoveAction
                                                                                             : Qt::CopyAction;
    if (possibleEffects & DROPEFFECT_COPY)
        d.possible |= Qt::CopyAction;
    if (possibleEffects & DROPEFFECT_MOVE)
        d.possible |= Qt::MoveAction;
    // The widget covers the window; its client area starts at the client origin's offset.
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    d.at = d.widget->mapFromGlobal(QPoint(screen.x, screen.y));
    // The desktop proposes a move while Shift is held.
    d.keys = d.proposed == Qt::MoveAction ? Qt::ShiftModifier : Qt::NoModifier;
    QDragEnterEvent enter(d.at.toPoint(), d.possible, &d.data, Qt::LeftButton, d.keys);
    enter.setDropAction(d.proposed);
    QApplication::sendEvent(d.widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(d.at.toPoint(), d.possible, &d.data, Qt::LeftButton, d.keys);
    move.setDropAction(d.proposed);
    QApplication::sendEvent(d.widget, &move);
    return move.isAccepted();
}

DWORD EffectOf(Qt::DropAction action)
{
    return action == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}
} // namespace

DWORD DropFromDesktop(HWND hwnd, POINT client, const std::vector<std::u16string>& paths, DWORD proposedEffect,
                      DWORD possibleEffects)
{
    DesktopDrag d;
    if (!StartDrag(d, hwnd, client, paths, proposedEffect, possibleEffects))
    {
        DragLeaveFromDesktop(hwnd);
        return DROPEFFECT_NONE;
    }
    QDropEvent drop(d.at, d.possible, &d.data, Qt::LeftButton, d.keys);
    drop.setDropAction(d.proposed);
    QApplication::sendEvent(d.widget, &drop);
    if (!drop.isAccepted())
        return DROPEFFECT_NONE;
    return EffectOf(drop.dropAction());
}

DWORD DragOverFromDesktop(HWND hwnd, POINT client, const std::vector<std::u16string>& paths, DWORD proposedEffect,
                          DWORD possibleEffects)
{
    DesktopDrag d;
    if (!StartDrag(d, hwnd, client, paths, proposedEffect, possibleEffects))
        return DROPEFFECT_NONE;
    return EffectOf(d.proposed);
}

void DragLeaveFromDesktop(HWND hwnd)
{
    if (QWidget* widget = WidgetOfWindow(hwnd))
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget, &leave);
    }
}
} // namespace test

DWORD DragFilesOut(HWND source, const std::vector<std::u16string>& paths, DWORD allowedEffects)
{
    if (paths.empty() || !(allowedEffects & (DROPEFFECT_COPY | DROPEFFECT_MOVE)))
        return DROPEFFECT_NONE;
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdU16String(path)));
    data->setUrls(urls);
    if (const DragAnswerer& answer = Answerer())
    {
        DragOffer offer{.source = source, .allowedEffects = allowedEffects};
        for (const QString& format : data->formats())
            offer.formats.push_back(format.toStdString());
        offer.uriList = data->data(QStringLiteral("text/uri-list")).toStdString();
        delete data;
        return answer(offer);
    }
    QWidget* widget = WidgetOfWindow(source);
    if (!widget)
    {
        delete data;
        return DROPEFFECT_NONE;
    }
    auto* drag = new QDrag(widget); // owns the data; deleted with the widget or below
    drag->setMimeData(data);
    Qt::DropActions actions;
    if (allowedEffects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (allowedEffects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    const Qt::DropAction done = drag->exec(actions, (allowedEffects & DROPEFFECT_COPY) ? Qt::CopyAction : Qt::MoveAction);
    drag->deleteLater();
    return done == Qt::MoveAction ? DROPEFFECT_MOVE : done == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

class WindowWidget : public QWidget
{
public:
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd(hwnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(true); // the windows that accept files decide (FileDropTarget)
    }
    HWND hwnd;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HandlerScope scope;
        auto w = FindWindowPtr(hwnd);
        if (!w)
            return;
        PaintNow(w);
        if (!IsTopLevel(*w))
        {
            // Inside a window that shows given pixels a child shows those
            // pixels under it, never its own painting.
            const auto root = FindWindowPtr(::GetAncestor(hwnd, GA_ROOT));
            if (root && root != w && root->hasLayeredUpdate)
            {
                QPainter p(this);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(rect(), Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.setOpacity(root->updateAlpha / 255.0);
                p.drawImage(-mapTo(window(), QPoint(0, 0)), root->layeredPixels);
                return;
            }
        }
        if (w->hasLayeredUpdate)
        {
            QPainter p(this);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(rect(), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setOpacity(w->updateAlpha / 255.0);
            p.drawImage(0, 0, w->layeredPixels);
            return;
        }
        if (!w->backing)
            return;
        QPainter p(this);
        QImage& image = w->backing->Begin(w->backing->Bounds());
        for (const QRect& r : e->region())
            p.drawImage(r, image, r);
    }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, MouseAction::Move); }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, MouseAction::Press); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, MouseAction::Release); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, MouseAction::Press); }
    void wheelEvent(QWheelEvent* e) override
    {
        HandlerScope scope;
        QPoint g = e->globalPosition().toPoint();
        QPoint d = e->angleDelta();
        if (d.y())
            RouteMouse(POINT{g.x(), g.y()}, MouseAction::Wheel, MouseButton::None, d.y());
        if (d.x())
            RouteMouse(POINT{g.x(), g.y()}, MouseAction::HWheel, MouseButton::None, -d.x());
    }
    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
    bool focusNextPrevChild(bool) override { return false; }
    void leaveEvent(QEvent*) override
    {
        HandlerScope scope;
        if (isWindow())
            RouteMouseLeftAll();
    }
    void closeEvent(QCloseEvent* e) override
    {
        HandlerScope scope;
        e->ignore();
        if (IsWindow(hwnd))
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void moveEvent(QMoveEvent*) override { TakeGeometry(); }
    void resizeEvent(QResizeEvent*) override { TakeGeometry(); }
    void dragEnterEvent(QDragEnterEvent* e) override { AnswerDrag(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { AnswerDrag(e); }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        HandlerScope scope;
        LeaveDragTarget();
    }
    void dropEvent(QDropEvent* e) override
    {
        HandlerScope scope;
        HWND target = nullptr;
        POINT screen{};
        const std::vector<std::u16string> paths = DropOf(e, target, screen);
        if (!target)
        {
            LeaveDragTarget();
            e->ignore();
            return;
        }
        const Qt::DropAction action = ChosenAction(e);
        POINT client = screen;
        ScreenToClient(target, &client);
        HGLOBAL block = MakeFileListBlock(paths, client, FALSE);
        if (!block)
        {
            LeaveDragTarget();
            e->ignore();
            return;
        }
        const HDROP drop = static_cast<HDROP>(static_cast<void*>(block));
        DropEffects()[drop] = action == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        e->setDropAction(action);
        e->accept();
        // The handler frees the block with DragFinish.
        SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        DropEffects().erase(drop);
        LeaveDragTarget();
    }

private:
    // The files of a drag and the window they would go to (null: none).
    std::vector<std::u16string> DropOf(const QDropEvent* e, HWND& target, POINT& screen)
    {
        const QPoint g = mapToGlobal(e->position().toPoint());
        screen = POINT{g.x(), g.y()};
        std::vector<std::u16string> paths = DroppedPaths(e->mimeData());
        target = paths.empty() || !IsWindow(hwnd) ? nullptr : FileDropTarget(hwnd, screen);
        return paths;
    }
    void AnswerDrag(QDragMoveEvent* e)
    {
        HandlerScope scope;
        HWND target = nullptr;
        POINT screen{};
        DropOf(e, target, screen);
        if (dragTarget && dragTarget != target)
            LeaveDragTarget();
        if (!target)
        {
            e->ignore();
            return;
        }
        e->setDropAction(ChosenAction(e));
        e->accept();
        POINT client = screen;
        ScreenToClient(target, &client);
        // The enter and the moves that follow at one point are told once.
        if (target == dragTarget && client.x == dragPoint.x && client.y == dragPoint.y)
            return;
        dragTarget = target;
        dragPoint = client;
        SendMessageW(target, FileDragMessage(), kFileDragOver, MAKELPARAM(client.x, client.y));
    }
    // The window the files were last over hears that they left it.
    void LeaveDragTarget()
    {
        const HWND left = dragTarget;
        dragTarget = nullptr;
        if (left && IsWindow(left))
            SendMessageW(left, FileDragMessage(), kFileDragLeave, 0);
    }
    HWND dragTarget = nullptr;
    POINT dragPoint{};
    void Mouse(QMouseEvent* e, MouseAction action)
    {
        HandlerScope scope;
        QPoint g = e->globalPosition().toPoint();
        RouteMouse(POINT{g.x(), g.y()}, action, ButtonOf(e->button()), 0);
    }
    void Key(QKeyEvent* e, bool down)
    {
        HandlerScope scope;
        int vk = VirtualKeyOf(e);
        if (vk)
            RouteKey(vk, down, e->text().toStdU16String(), e->isAutoRepeat());
    }
    // A top-level window moved or sized by the window manager tells its procedure.
    void TakeGeometry()
    {
        if (!isWindow() || syncing)
            return;
        HandlerScope scope;
        auto w = FindWindowPtr(hwnd);
        if (!w)
            return;
        QRect g = geometry();
        if (g.x() == w->rect.left && g.y() == w->rect.top && g.width() == w->rect.right - w->rect.left &&
            g.height() == w->rect.bottom - w->rect.top)
            return;
        SetWindowPos(hwnd, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }

public:
    bool syncing = false;
};

namespace
{
std::vector<BeforeGuiStart>& GuiStartHooks()
{
    static std::vector<BeforeGuiStart> hooks;
    return hooks;
}

void RunBeforeGuiStart()
{
    for (BeforeGuiStart hook : GuiStartHooks())
        hook();
}
} // namespace

void AddBeforeGuiStart(BeforeGuiStart hook)
{
    if (!hook)
        return;
    if (QCoreApplication::instance())
    {
        hook();
        return;
    }
    GuiStartHooks().push_back(hook);
}

bool GuiStarted() { return QCoreApplication::instance() != nullptr; }

QWidget* WidgetOfWindow(HWND hwnd)
{
    auto w = FindWindowPtr(hwnd);
    if (!w || !IsGuiThread())
        return nullptr;
    if (!w->widget)
        CreateWidget(w);
    return w->widget;
}

void SetHostedWidget(HWND hwnd, QWidget* widget)
{
    if (auto w = FindWindowPtr(hwnd))
        w->hosted = widget;
}

bool IsGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void EnsureGui()
{
    if (QCoreApplication::instance())
    {
        if (!bridge && IsGuiThread())
        {
            bridge = new Bridge;
            sibling::Register();
        }
        return;
    }
    // Qt's application object belongs to the program's main thread.
    if (static_cast<pid_t>(ThreadId()) != ::getpid())
        return;
    static int argc = 1;
    static char name[] = "lumio";
    static char* argv[] = {name, nullptr};
    RunBeforeGuiStart();
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bridge = new Bridge;
    sibling::Register();
    if (auto* screen = QGuiApplication::primaryScreen())
    {
        QRect g = screen->geometry();
        SetDesktopRect(RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
}

void WakeGuiLoop()
{
    if (!bridge)
        return;
    if (wakePending.exchange(true))
        return;
    QCoreApplication::postEvent(bridge, new QEvent(WakeEventType));
}

void PumpQt(bool wait, std::uint64_t timeoutMs)
{
    EnsureGui();
    if (!QCoreApplication::instance())
        return;
    if (!wait)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    if (timeoutMs && bridge)
        bridge->timer.start(static_cast<int>(std::min<std::uint64_t>(timeoutMs, 1u << 30)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void CreateWidget(const WindowPtr& w)
{
    EnsureGui();
    if (!IsGuiThread())
        return;
    QWidget* parent = nullptr;
    Qt::WindowFlags flags;
    if (IsTopLevel(*w))
    {
        flags = Qt::Window;
        bool caption = !(w->style & WS_POPUP) || (w->style & WS_CAPTION) == WS_CAPTION;
        if (!caption)
            flags |= Qt::FramelessWindowHint;
        if (w->exStyle & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
        if (w->exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
    }
    else if (auto p = FindWindowPtr(w->parent))
        parent = p->widget;
    auto* widget = new WindowWidget(w->handle, parent, flags);
    widget->hide();
    w->widget = widget;
    SyncWidgetTitle(*w);
}

void ReparentWidget(const WindowPtr& w)
{
    if (!w->widget)
    {
        CreateWidget(w);
    }
    else
    {
        QWidget* parent = nullptr;
        Qt::WindowFlags flags;
        if (IsTopLevel(*w))
            flags = Qt::Window;
        else if (auto p = FindWindowPtr(w->parent))
            parent = p->widget;
        w->widget->setParent(parent, flags);
    }
    SyncWidgetGeometry(*w);
    SyncWidgetVisible(*w);
}

void DestroyWidget(Window& w)
{
    if (!w.widget)
        return;
    QWidget* widget = w.widget;
    w.widget = nullptr;
    static_cast<WindowWidget*>(widget)->hwnd = nullptr;
    widget->hide();
    widget->setParent(nullptr);
    widgetsToDelete.push_back(widget);
    if (cursorWindow == w.handle)
        cursorWindow = nullptr;
}

void ReapWidgets()
{
    if (qtHandlerDepth > 0 || widgetsToDelete.empty())
        return;
    auto doomed = std::move(widgetsToDelete);
    widgetsToDelete.clear();
    for (QWidget* widget : doomed)
        delete widget;
}

void SyncWidgetGeometry(Window& w)
{
    if (w.widget)
    {
        auto* widget = static_cast<WindowWidget*>(w.widget);
        QRect g(w.rect.left, w.rect.top, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
        if (!IsTopLevel(w))
            if (auto p = FindWindowPtr(w.parent))
                g.translate(p->client.left, p->client.top);
        widget->syncing = true;
        if (widget->geometry() != g)
            widget->setGeometry(g);
        widget->syncing = false;
    }
    // Children sit in the client area, which may have moved inside the window.
    for (HWND h : w.children)
        if (auto c = FindWindowPtr(h); c && c->widget)
        {
            QRect g(c->rect.left + w.client.left, c->rect.top + w.client.top, c->rect.right - c->rect.left,
                    c->rect.bottom - c->rect.top);
            if (c->widget->geometry() != g)
                c->widget->setGeometry(g);
        }
}

void SyncWidgetVisible(Window& w)
{
    if (!w.widget)
        return;
    bool visible = (w.style & WS_VISIBLE) != 0;
    if (w.widget->isVisibleTo(w.widget->parentWidget()) != visible || w.widget->isHidden() == visible)
        w.widget->setVisible(visible);
}

void SyncWidgetShape(Window& w)
{
    if (!w.widget)
        return;
    if (w.shaped)
        w.widget->setMask(w.shape);
    else
        w.widget->clearMask();
}

bool StartSystemMove(Window& w)
{
    // The window system moves a real window; offscreen the router follows the pointer.
    if (!w.widget || !IsTopLevel(w) || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    QWindow* handle = w.widget->windowHandle();
    return handle && handle->startSystemMove();
}

void SyncWidgetOpacity(Window& w)
{
    // The offscreen platform has no window opacity; composition applies it.
    if (!w.widget || !IsTopLevel(w) || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    bool alpha = (w.exStyle & WS_EX_LAYERED) && (w.layeredFlags & LWA_ALPHA);
    w.widget->setWindowOpacity(alpha ? w.layeredAlpha / 255.0 : 1.0);
}

void SyncWidgetLayeredUpdate(Window& w)
{
    if (!w.widget)
        return;
    if (IsTopLevel(w) && QGuiApplication::platformName() != QLatin1String("offscreen"))
    {
        w.widget->setAttribute(Qt::WA_TranslucentBackground);
        w.widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
        w.widget->setMask(QBitmap::fromImage(w.layeredPixels.createAlphaMask()));
    }
    w.widget->update();
}

void SyncWidgetZOrder(Window& parent)
{
    // The offscreen platform has no stacking of top-level windows.
    if (parent.special && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    auto children = ChildrenOf(parent);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto c = FindWindowPtr(*it); c && c->widget)
            c->widget->raise();
}

void SyncWidgetTitle(Window& w)
{
    if (w.widget && IsTopLevel(w))
        w.widget->setWindowTitle(QString::fromUtf16(w.text.data(), static_cast<qsizetype>(w.text.size())));
}

void Present(Window& w, const QRect& area)
{
    if (w.widget)
        w.widget->update(area);
}

void ApplyCursor(HCURSOR cursor)
{
    auto w = FindWindowPtr(cursorWindow);
    if (!w || !w->widget)
        return;
    if (!cursor)
        w->widget->setCursor(Qt::BlankCursor);
    else if (auto icon = FindGdi<Icon>(cursor, GdiKind::Icon); icon && !icon->color.isNull())
        w->widget->setCursor(QCursor(QPixmap::fromImage(icon->color), icon->hotspot.x, icon->hotspot.y));
    else
        w->widget->setCursor(ShapeOf(StandardCursorId(cursor)));
}

void SetCursorWindow(HWND hwnd) { cursorWindow = hwnd; }

namespace
{
std::mutex flashMutex;
std::map<HWND, int>& Flashes()
{
    static std::map<HWND, int> flashes;
    return flashes;
}
} // namespace

int FlashCount(HWND hwnd)
{
    std::lock_guard lock(flashMutex);
    const auto it = Flashes().find(hwnd);
    return it == Flashes().end() ? 0 : it->second;
}

} // namespace win

BOOL FlashWindow(HWND hwnd, BOOL invert)
{
    if (win::IsRemoteWindow(hwnd))
        return win::remote::Flash(hwnd, invert);
    if (auto* other = win::sibling::Owner(hwnd))
        return other->flash(hwnd, invert);
    auto w = win::FindWindowPtr(hwnd);
    if (!w || w->special)
        return FALSE;
    const BOOL wasActive = GetActiveWindow() == hwnd;
    if (invert)
    {
        {
            std::lock_guard lock(win::flashMutex);
            ++win::Flashes()[hwnd];
        }
        // The desktop marks the window for attention (one flash).
        constexpr int kFlashMilliseconds = 500;
        if (w->widget && QApplication::instance())
            QApplication::alert(w->widget->window(), kFlashMilliseconds);
    }
    return wasActive;
}
