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
#include "Platform/windows/TestHarness.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QUrl>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QBitmap>
#include <QWindow>

#include <sstream>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <map>
#include <memory>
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

int ShiftedKeyOf(int k);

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
    case Qt::Key_Back: return VK_BROWSER_BACK;
    case Qt::Key_Forward: return VK_BROWSER_FORWARD;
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
    default: return ShiftedKeyOf(k);
    }
}

// Characters that a shift level types get the key code of the key that
// carries them on the US layout (Shift+- is "_" on VK_OEM_MINUS), as the
// design's platform reports them.
int ShiftedKeyOf(int k)
{
    switch (k)
    {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
    }
}

// The key code of a key event; a key without one that types something
// (a letter of another layout, a composed or Unicode character) is
// VK_PACKET, its characters following as WM_CHAR.
int KeyCodeOf(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Asterisk && !(e->modifiers() & Qt::KeypadModifier))
        return '8';
    if (int vk = VirtualKeyOf(e))
        return vk;
    return e->text().isEmpty() ? 0 : VK_PACKET;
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

// The deepest visible, enabled window under the screen point, from `hwnd` down.
HWND DeepestWindowAt(HWND hwnd, POINT screen)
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
    return deepest;
}

HWND ParentInTree(HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr; }

// The window under the screen point, from `hwnd` down, that accepts files,
// or the nearest of its ancestors that does; null when none does.
HWND FileDropTarget(HWND hwnd, POINT screen)
{
    for (HWND h = DeepestWindowAt(hwnd, screen); h; h = ParentInTree(h))
        if (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return h;
    return nullptr;
}

// ---- drag targets and the data of drags ----

std::map<HWND, DragTarget*>& DragTargets()
{
    static std::map<HWND, DragTarget*> targets;
    return targets;
}

// The window under the screen point, from `hwnd` down, with a drag target,
// or the nearest of its ancestors with one; null when none has one.
HWND DataDropWindow(HWND hwnd, POINT screen, DragTarget*& target)
{
    target = nullptr;
    for (HWND h = DeepestWindowAt(hwnd, screen); h; h = ParentInTree(h))
        if (auto it = DragTargets().find(h); it != DragTargets().end())
        {
            target = it->second;
            return h;
        }
    return nullptr;
}

constexpr char kFormatMimePrefix[] = "application/x-qt-windows-mime;value=\"";

DragData DataOfMime(const QMimeData* mime)
{
    DragData data;
    data.files = DroppedPaths(mime);
    if (!mime)
        return data;
    const QString prefix = QString::fromLatin1(kFormatMimePrefix);
    for (const QString& format : mime->formats())
        if (format.startsWith(prefix) && format.endsWith(QLatin1Char('"')) && format.size() > prefix.size() + 1)
        {
            const QString name = format.mid(prefix.size(), format.size() - prefix.size() - 1);
            const QByteArray bytes = mime->data(format);
            data.Set(name.toStdU16String(), std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
        }
    return data;
}

QMimeData* MimeOfData(const DragData& data)
{
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const auto& path : data.files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdU16String(path)));
    if (!urls.isEmpty())
        mime->setUrls(urls);
    for (const auto& [name, bytes] : data.blocks)
        mime->setData(QString::fromStdString(MimeTypeOfFormat(name)),
                      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return mime;
}

DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys)
{
    DWORD state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (keys & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (keys & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (keys & Qt::AltModifier)
        state |= MK_ALT;
    return state;
}

DWORD EffectsOf(Qt::DropActions actions)
{
    DWORD effects = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction)
        effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        effects |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction)
        effects |= DROPEFFECT_LINK;
    return effects;
}

Qt::DropActions ActionsOf(DWORD effects)
{
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

Qt::DropAction ActionOf(DWORD effect)
{
    return effect == DROPEFFECT_MOVE ? Qt::MoveAction
           : effect == DROPEFFECT_LINK ? Qt::LinkAction
           : effect == DROPEFFECT_COPY ? Qt::CopyAction
                                       : Qt::IgnoreAction;
}

DWORD EffectOfAction(Qt::DropAction action)
{
    return action == Qt::MoveAction ? DROPEFFECT_MOVE
           : action == Qt::LinkAction ? DROPEFFECT_LINK
           : action == Qt::CopyAction ? DROPEFFECT_COPY
                                      : DROPEFFECT_NONE;
}

// One effect of the answer, and only one the drag allows.
DWORD OneAllowedEffect(DWORD effect, DWORD allowed)
{
    for (DWORD bit : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK})
        if ((effect & bit) && (allowed & bit))
            return bit;
    return DROPEFFECT_NONE;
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

const std::string* DragData::Find(std::u16string_view name) const
{
    const QString wanted = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto& [format, bytes] : blocks)
        if (QString::fromStdU16String(format).compare(wanted, Qt::CaseInsensitive) == 0)
            return &bytes;
    return nullptr;
}

void DragData::Set(std::u16string_view name, std::string bytes)
{
    const QString wanted = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    for (auto& [format, held] : blocks)
        if (QString::fromStdU16String(format).compare(wanted, Qt::CaseInsensitive) == 0)
        {
            held = std::move(bytes);
            return;
        }
    blocks.emplace_back(std::u16string(name), std::move(bytes));
}

namespace
{
std::u16string IndexedFormatName(std::u16string_view name, int index)
{
    return std::u16string(name) + u";index=" + QString::number(index).toStdU16String();
}
} // namespace

const std::string* DragData::FindIndexed(std::u16string_view name, int index) const
{
    return Find(IndexedFormatName(name, index));
}

void DragData::SetIndexed(std::u16string_view name, int index, std::string bytes)
{
    Set(IndexedFormatName(name, index), std::move(bytes));
}

std::string MimeTypeOfFormat(std::u16string_view name)
{
    return kFormatMimePrefix +
           QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())).toStdString() + "\"";
}

BOOL RegisterDragTarget(HWND hwnd, DragTarget* target)
{
    if (!target || !IsWindow(hwnd))
        return FALSE;
    DragTargets()[hwnd] = target;
    return TRUE;
}

void RevokeDragTarget(HWND hwnd) { DragTargets().erase(hwnd); }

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
    std::unique_ptr<QMimeData> data;
    Qt::DropActions possible;
    Qt::DropAction proposed = Qt::CopyAction;
    Qt::MouseButtons buttons = Qt::LeftButton;
    Qt::KeyboardModifiers keys;
    QPointF at;
};

// The drag enter and move of `mime` at the client point; whether the widget took it.
bool StartDrag(DesktopDrag& d, HWND hwnd, POINT client, QMimeData* mime, DWORD keyState, DWORD possibleEffects)
{
    d.data.reset(mime);
    d.widget = WidgetOfWindow(hwnd);
    if (!d.widget)
        return false;
    d.possible = ActionsOf(possibleEffects);
    d.buttons = {};
    if (keyState & MK_LBUTTON)
        d.buttons |= Qt::LeftButton;
    if (keyState & MK_RBUTTON)
        d.buttons |= Qt::RightButton;
    d.keys = {};
    if (keyState & MK_SHIFT)
        d.keys |= Qt::ShiftModifier;
    if (keyState & MK_CONTROL)
        d.keys |= Qt::ControlModifier;
    if (keyState & MK_ALT)
        d.keys |= Qt::AltModifier;
    // The desktop proposes a move while Shift is held, else a copy when it may.
    d.proposed = (keyState & MK_SHIFT) && (possibleEffects & DROPEFFECT_MOVE) ? Qt::MoveAction
                 : (possibleEffects & DROPEFFECT_COPY)                          ? Qt::CopyAction
                                                                                : ActionOf(OneAllowedEffect(
                                                                                      possibleEffects, possibleEffects));
    // The widget covers the window; its client area starts at the client origin's offset.
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    d.at = d.widget->mapFromGlobal(QPoint(screen.x, screen.y));
    QDragEnterEvent enter(d.at.toPoint(), d.possible, d.data.get(), d.buttons, d.keys);
    enter.setDropAction(d.proposed);
    QApplication::sendEvent(d.widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(d.at.toPoint(), d.possible, d.data.get(), d.buttons, d.keys);
    move.setDropAction(d.proposed);
    QApplication::sendEvent(d.widget, &move);
    if (!move.isAccepted())
        return false;
    d.proposed = move.dropAction();
    return true;
}

QMimeData* FilesMime(const std::vector<std::u16string>& paths)
{
    if (!paths.empty())
        return MimeOfData(DragData{.files = paths});
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("no files"));
    return mime;
}

// The keys that propose an effect: Ctrl a copy, Shift a move, both a link;
// none when the proposal leaves the choice to the target.
DWORD KeysOfProposal(DWORD proposedEffect)
{
    switch (proposedEffect)
    {
    case DROPEFFECT_COPY: return MK_LBUTTON | MK_CONTROL;
    case DROPEFFECT_MOVE: return MK_LBUTTON | MK_SHIFT;
    case DROPEFFECT_LINK: return MK_LBUTTON | MK_CONTROL | MK_SHIFT;
    default: return MK_LBUTTON;
    }
}

DWORD Drop(HWND hwnd, POINT client, QMimeData* mime, DWORD keyState, DWORD possibleEffects)
{
    DesktopDrag d;
    if (!StartDrag(d, hwnd, client, mime, keyState, possibleEffects))
    {
        DragLeaveFromDesktop(hwnd);
        return DROPEFFECT_NONE;
    }
    QDropEvent drop(d.at, d.possible, d.data.get(), d.buttons, d.keys);
    drop.setDropAction(d.proposed);
    QApplication::sendEvent(d.widget, &drop);
    if (!drop.isAccepted())
        return DROPEFFECT_NONE;
    return EffectOfAction(drop.dropAction());
}

DWORD Over(HWND hwnd, POINT client, QMimeData* mime, DWORD keyState, DWORD possibleEffects)
{
    DesktopDrag d;
    if (!StartDrag(d, hwnd, client, mime, keyState, possibleEffects))
        return DROPEFFECT_NONE;
    return EffectOfAction(d.proposed);
}
} // namespace

DWORD DropFromDesktop(HWND hwnd, POINT client, const std::vector<std::u16string>& paths, DWORD proposedEffect,
                      DWORD possibleEffects)
{
    if (IsRemoteWindow(hwnd))
    {
        // The other process drops them on its window as its desktop would.
        std::string request = "DROPFILES " + std::to_string(client.x) + " " + std::to_string(client.y) + " " +
                              std::to_string(proposedEffect) + " " + std::to_string(possibleEffects) + " " +
                              std::to_string(paths.size());
        for (const std::u16string& path : paths)
            request += " " + remote::Hex(path);
        std::string reply, tag;
        DWORD effect = DROPEFFECT_NONE;
        if (!remote::AskTestHook(hwnd, request, reply) || !(std::istringstream(reply) >> tag >> effect) || tag != "E")
            return DROPEFFECT_NONE;
        return effect;
    }
    return Drop(hwnd, client, FilesMime(paths), KeysOfProposal(proposedEffect), possibleEffects);
}

DWORD DragOverFromDesktop(HWND hwnd, POINT client, const std::vector<std::u16string>& paths, DWORD proposedEffect,
                          DWORD possibleEffects)
{
    return Over(hwnd, client, FilesMime(paths), KeysOfProposal(proposedEffect), possibleEffects);
}

DWORD DragDataOverFromDesktop(HWND hwnd, POINT client, const DragData& data, DWORD keyState, DWORD possibleEffects)
{
    return Over(hwnd, client, MimeOfData(data), keyState, possibleEffects);
}

DWORD DropDataFromDesktop(HWND hwnd, POINT client, const DragData& data, DWORD keyState, DWORD possibleEffects)
{
    return Drop(hwnd, client, MimeOfData(data), keyState, possibleEffects);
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

DWORD DoDragDrop(HWND source, const DragData& data, DWORD allowedEffects)
{
    allowedEffects &= DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    if ((data.files.empty() && data.blocks.empty()) || !allowedEffects)
        return DROPEFFECT_NONE;
    QMimeData* mime = MimeOfData(data);
    if (const DragAnswerer& answer = Answerer())
    {
        DragOffer offer{.source = source, .allowedEffects = allowedEffects, .data = data};
        for (const QString& format : mime->formats())
            offer.formats.push_back(format.toStdString());
        offer.uriList = mime->data(QStringLiteral("text/uri-list")).toStdString();
        delete mime;
        return OneAllowedEffect(answer(offer), allowedEffects);
    }
    QWidget* widget = WidgetOfWindow(source);
    if (!widget)
    {
        delete mime;
        return DROPEFFECT_NONE;
    }
    auto* drag = new QDrag(widget); // owns the data; deleted with the widget or below
    drag->setMimeData(mime);
    const Qt::DropAction preferred = (allowedEffects & DROPEFFECT_COPY)   ? Qt::CopyAction
                                     : (allowedEffects & DROPEFFECT_MOVE) ? Qt::MoveAction
                                                                          : Qt::LinkAction;
    const Qt::DropAction done = drag->exec(ActionsOf(allowedEffects), preferred);
    drag->deleteLater();
    return OneAllowedEffect(EffectOfAction(done), allowedEffects);
}

DWORD DragFilesOut(HWND source, const std::vector<std::u16string>& paths, DWORD allowedEffects)
{
    if (paths.empty() || !(allowedEffects & (DROPEFFECT_COPY | DROPEFFECT_MOVE)))
        return DROPEFFECT_NONE;
    return DoDragDrop(source, DragData{.files = paths}, allowedEffects & (DROPEFFECT_COPY | DROPEFFECT_MOVE));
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
        // Input methods reach the focus window through its top-level widget.
        setAttribute(Qt::WA_InputMethodEnabled);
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
    // What an input method composed (dead keys, compose, CJK) types into the
    // focus window; its composition in progress is the method's own to show.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        HandlerScope scope;
        if (!e->commitString().isEmpty())
            RouteComposedText(e->commitString().toStdU16String());
        e->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        switch (query)
        {
        case Qt::ImEnabled: return isWindow() && hwnd && TakesComposedText(hwnd);
        case Qt::ImCursorRectangle: return CaretRectangle();
        default: return QWidget::inputMethodQuery(query);
        }
    }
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
        LeaveDataTarget();
    }
    void dropEvent(QDropEvent* e) override
    {
        HandlerScope scope;
        if (DropData(e))
            return;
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
        if (AnswerDataDrag(e))
            return;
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
    // The window with a drag target under the drag, its target and the client point.
    HWND DataTargetOf(const QDropEvent* e, DragTarget*& target, POINT& client)
    {
        target = nullptr;
        if (!IsWindow(hwnd))
            return nullptr;
        const QPoint g = mapToGlobal(e->position().toPoint());
        client = POINT{g.x(), g.y()};
        HWND window = DataDropWindow(hwnd, client, target);
        if (window)
            ScreenToClient(window, &client);
        return window;
    }
    // The drag target under the event, left by the one before when it is
    // another; a file drag in progress gives way to it. Null when none.
    HWND EnterDataTarget(QDropEvent* e, DragTarget*& target, POINT& client)
    {
        const HWND window = DataTargetOf(e, target, client);
        if (dataWindow && dataWindow != window)
            LeaveDataTarget();
        if (window)
            LeaveDragTarget();
        return window;
    }
    // A window with a drag target answers the drag; false when there is none
    // under it (files then go to the windows that accept them).
    bool AnswerDataDrag(QDragMoveEvent* e)
    {
        DragTarget* target = nullptr;
        POINT client{};
        const HWND window = EnterDataTarget(e, target, client);
        if (!window)
            return false;
        dataWindow = window;
        dataKeys = KeyStateOf(e->buttons(), e->modifiers());
        const DWORD allowed = EffectsOf(e->possibleActions());
        dataEffect = OneAllowedEffect(target->DragOver(DataOfMime(e->mimeData()), dataKeys, client, allowed), allowed);
        if (dataEffect == DROPEFFECT_NONE)
        {
            e->ignore();
            return true;
        }
        e->setDropAction(ActionOf(dataEffect));
        e->accept();
        return true;
    }
    bool DropData(QDropEvent* e)
    {
        DragTarget* target = nullptr;
        POINT client{};
        const HWND window = EnterDataTarget(e, target, client);
        if (!window)
            return false;
        const DragData data = DataOfMime(e->mimeData());
        const DWORD allowed = EffectsOf(e->possibleActions());
        // The drop's own buttons are those left after the release: the drag's last move tells which dragged.
        const DWORD keys = (dataWindow == window ? dataKeys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON) : 0) |
                           KeyStateOf(e->buttons(), e->modifiers());
        DWORD effect = OneAllowedEffect(target->DragOver(data, keys, client, allowed), allowed);
        dataWindow = nullptr;
        if (effect == DROPEFFECT_NONE)
        {
            target->DragLeave();
            e->ignore();
            return true;
        }
        effect = OneAllowedEffect(target->Drop(data, keys, client, effect, allowed), allowed);
        if (effect == DROPEFFECT_NONE)
        {
            e->ignore();
            return true;
        }
        e->setDropAction(ActionOf(effect));
        e->accept();
        return true;
    }
    // The window the files were last over hears that they left it.
    void LeaveDragTarget()
    {
        const HWND left = dragTarget;
        dragTarget = nullptr;
        if (left && IsWindow(left))
            SendMessageW(left, FileDragMessage(), kFileDragLeave, 0);
    }
    // The drag target the drag was last over hears that it left.
    void LeaveDataTarget()
    {
        const HWND left = dataWindow;
        dataWindow = nullptr;
        if (!left || !IsWindow(left))
            return;
        if (auto it = DragTargets().find(left); it != DragTargets().end())
            it->second->DragLeave();
    }
    HWND dataWindow = nullptr;
    DWORD dataKeys = 0;
    DWORD dataEffect = DROPEFFECT_NONE;
    HWND dragTarget = nullptr;
    POINT dragPoint{};
    void Mouse(QMouseEvent* e, MouseAction action)
    {
        HandlerScope scope;
        QPoint g = e->globalPosition().toPoint();
        RouteMouse(POINT{g.x(), g.y()}, action, ButtonOf(e->button()), 0, e->timestamp());
    }
    void Key(QKeyEvent* e, bool down)
    {
        HandlerScope scope;
        int vk = KeyCodeOf(e);
        if (vk)
            RouteKey(vk, down, e->text().toStdU16String(), e->isAutoRepeat(), KeyText::FromEvent);
    }
    // The focus window's place in this widget's coordinates: an input method
    // shows its candidates beside it.
    QRect CaretRectangle() const
    {
        HWND f = ::GetFocus();
        RECT r{};
        if (!f || !::GetWindowRect(f, &r))
            return QRect();
        const QPoint local = mapFromGlobal(QPoint(r.left, r.top));
        return QRect(local, QSize(1, r.bottom - r.top));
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

bool win::test::SizeAsUser(HWND hwnd, int width, int height)
{
    auto w = FindWindowPtr(hwnd);
    if (!w || !w->widget || !IsTopLevel(*w) || !(w->style & WS_VISIBLE))
        return false;
    static_cast<WindowWidget*>(w->widget)->resize(width, height);
    return true;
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

// An owned top-level window stays above its owner: the desktop is told
// whose window it belongs to (a window the desktop does not know to be a
// dialog of another may open behind it).
void KeepAboveOwner(Window& w)
{
    if (!IsTopLevel(w) || !w.owner)
        return;
    auto owner = FindWindowPtr(w.owner);
    // An owner the desktop has not made yet is left as it is (its window's
    // kind may still change before it shows).
    if (!owner || !owner->widget || owner->special || !owner->widget->windowHandle())
        return;
    w.widget->winId();
    QWindow* mine = w.widget->windowHandle();
    QWindow* theirs = owner->widget->windowHandle();
    if (mine && theirs && mine->transientParent() != theirs)
        mine->setTransientParent(theirs);
}

void SyncWidgetVisible(Window& w)
{
    if (!w.widget)
        return;
    bool visible = (w.style & WS_VISIBLE) != 0;
    if (visible)
        KeepAboveOwner(w);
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

RECT SystemFrameOf(const Window& w)
{
    // The margins the desktop gave the last window it framed stand for the
    // next window's until that one is framed.
    static RECT known{};
    if (!HasTitleBar(w))
        return RECT{};
    if (w.widget)
        if (QWindow* handle = w.widget->windowHandle())
        {
            const QMargins m = handle->frameMargins();
            if (!m.isNull())
                known = RECT{m.left(), m.top(), m.right(), m.bottom()};
        }
    return known;
}

void FocusChangedForInputMethod()
{
    if (IsGuiThread())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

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
