// The input harness (see InputHarness.h): Qt's own events for keys, the
// pointer, the wheel and input methods, made as the window system makes them
// (QTest's key events and Qt's window-system mouse entry), and the same
// calls answered for a test in another process (test hooks).

#include "Platform/windows/InputHarness.h"

#include "Remote.h"
#include "WindowSystem.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/HostedWidget.h"
#include "Platform/windows/Monitor.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cctype>
#include <sstream>

namespace win::test::input
{
namespace
{
// ---- keys -----------------------------------------------------------------------------------

Qt::KeyboardModifiers QtModifiers(unsigned modifiers)
{
    Qt::KeyboardModifiers m;
    if (modifiers & kShift)
        m |= Qt::ShiftModifier;
    if (modifiers & kControl)
        m |= Qt::ControlModifier;
    if (modifiers & kAlt)
        m |= Qt::AltModifier;
    return m;
}

// A key as a US keyboard reports it: Qt's key (the shifted character's key
// at the shift level, as X reports the key's symbol), and its text.
struct QtKey
{
    // Zero stands for a key KeyOf doesn't know; Key then refuses it and no event is sent.
    int key = 0;
    QString text;
    // Makes Key add Qt::KeypadModifier, which is what tells a keypad digit or operator from the
    // same key in the main block.
    bool keypad = false;
};

// The US layout's two characters of each key that types one.
struct Printable
{
    int vk;
    char plain;
    char shifted;
};
// Letters are missing here because KeyOf works them out by arithmetic before it reaches this
// table. Space has the same character at both levels, so shift doesn't change it.
constexpr Printable kPrintables[] = {
    {'0', '0', ')'},          {'1', '1', '!'},           {'2', '2', '@'},        {'3', '3', '#'},
    {'4', '4', '$'},          {'5', '5', '%'},           {'6', '6', '^'},        {'7', '7', '&'},
    {'8', '8', '*'},          {'9', '9', '('},           {VK_SPACE, ' ', ' '},   {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PLUS, '=', '+'},  {VK_OEM_4, '[', '{'},      {VK_OEM_6, ']', '}'},   {VK_OEM_5, '\\', '|'},
    {VK_OEM_1, ';', ':'},     {VK_OEM_7, '\'', '"'},     {VK_OEM_COMMA, ',', '<'}, {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
};

// Keys that type nothing printable, with the text X gives them.
struct Named
{
    int vk;
    int key;
    const char16_t* text;
};
// An empty text marks a key that sends an event without characters. The last five rows are the
// keypad operators, which KeyOf recognises by their range of codes.
constexpr Named kNamed[] = {
    {VK_RETURN, Qt::Key_Return, u"\r"}, {VK_BACK, Qt::Key_Backspace, u"\b"}, {VK_TAB, Qt::Key_Tab, u"\t"},
    {VK_ESCAPE, Qt::Key_Escape, u"\x1b"}, {VK_DELETE, Qt::Key_Delete, u"\x7f"}, {VK_INSERT, Qt::Key_Insert, u""},
    {VK_HOME, Qt::Key_Home, u""},       {VK_END, Qt::Key_End, u""},          {VK_PRIOR, Qt::Key_PageUp, u""},
    {VK_NEXT, Qt::Key_PageDown, u""},   {VK_LEFT, Qt::Key_Left, u""},        {VK_RIGHT, Qt::Key_Right, u""},
    {VK_UP, Qt::Key_Up, u""},           {VK_DOWN, Qt::Key_Down, u""},        {VK_SHIFT, Qt::Key_Shift, u""},
    {VK_CONTROL, Qt::Key_Control, u""}, {VK_MENU, Qt::Key_Alt, u""},         {VK_APPS, Qt::Key_Menu, u""},
    {VK_CAPITAL, Qt::Key_CapsLock, u""}, {VK_PAUSE, Qt::Key_Pause, u""},     {VK_SNAPSHOT, Qt::Key_Print, u""},
    {VK_MULTIPLY, Qt::Key_Asterisk, u"*"}, {VK_ADD, Qt::Key_Plus, u"+"},     {VK_SUBTRACT, Qt::Key_Minus, u"-"},
    {VK_DECIMAL, Qt::Key_Period, u"."}, {VK_DIVIDE, Qt::Key_Slash, u"/"},
};

// Tries letters, function keys, keypad digits and then the two tables; the first match decides. A
// code found nowhere comes back with key 0.
QtKey KeyOf(int vk, unsigned modifiers)
{
    const bool shift = modifiers & kShift;
    // Control together with Alt doesn't count as control here, so Ctrl+Alt+A has the text "a" and
    // not a control character.
    const bool control = (modifiers & kControl) && !(modifiers & kAlt);
    QtKey k;
    if (vk >= 'A' && vk <= 'Z')
    {
        // The virtual codes of letters are their capital ASCII codes and Qt's letter keys follow
        // one another, so the offset from 'A' carries over: 'C' gives Key_A + 2.
        k.key = Qt::Key_A + (vk - 'A');
        // Control wins over shift. For 'C' (67) the text is character 3 with control, "C" with
        // shift alone, and "c" (67 + 32 = 99) with neither.
        const char16_t c = control ? static_cast<char16_t>(vk - 'A' + 1)
                           : shift ? static_cast<char16_t>(vk)
                                   : static_cast<char16_t>(vk + ('a' - 'A'));
        k.text = QString(QChar(c));
        return k;
    }
    if (vk >= VK_F1 && vk <= VK_F12)
    {
        // The text stays empty. Codes past VK_F12 miss this range, are in neither table, and so
        // end as unknown keys.
        k.key = Qt::Key_F1 + (vk - VK_F1);
        return k;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
    {
        k.key = Qt::Key_0 + (vk - VK_NUMPAD0);
        // The digit is the text whatever the modifiers are; shift and control aren't looked at for
        // the keypad.
        k.text = QString(QChar('0' + (vk - VK_NUMPAD0)));
        k.keypad = true;
        return k;
    }
    for (const Printable& p : kPrintables)
        if (p.vk == vk)
        {
            const char c = shift ? p.shifted : p.plain;
            // The key follows the shifted character, not the physical key: VK '1' with shift gives
            // the key of '!', not Key_1.
            k.key = std::toupper(static_cast<unsigned char>(c)); // Qt's key of a Latin-1 character
            // With control held, digits and punctuation keep their key but carry no text, unlike
            // letters, which become control characters.
            if (!control)
                k.text = QString(QChar(c));
            return k;
        }
    for (const Named& n : kNamed)
        if (n.vk == vk)
        {
            // Qt has a key of its own for Shift+Tab. Only the key changes; the text is still a
            // tab.
            k.key = n.key == Qt::Key_Tab && shift ? Qt::Key_Backtab : n.key;
            k.text = QString::fromUtf16(n.text);
            // The keypad operators lie between these two codes, so the table needs no column for
            // them.
            k.keypad = vk >= VK_MULTIPLY && vk <= VK_DIVIDE;
            return k;
        }
    return k;
}

// The top-level window that takes the keyboard for `hwnd`, and its widget.
QWidget* TopWidget(HWND hwnd)
{
    // GA_ROOT climbs the chain of parents but not of owners, so an owned dialog is its own
    // top-level window and isn't traded for its owner.
    HWND top = GetAncestor(hwnd, GA_ROOT);
    return top ? WidgetOfWindow(top) : nullptr;
}

// Null for a null widget, and for a hidden one that has no native window yet.
QWindow* WindowHandle(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Asking for winId makes Qt create the native window, so that windowHandle has something to
    // return. Hidden widgets are left without one, and SendKey then uses the widget itself.
    if (!widget->windowHandle() && widget->isVisible())
        widget->winId();
    return widget->windowHandle();
}

// One key event through Qt's window-system queue (QTest's path), or straight
// to the widget when its window is not shown (QTest's widget path).
bool SendKey(HWND hwnd, QTest::KeyAction action, int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    // Keys are addressed to the top-level widget even when `hwnd` is a child. In a shown window Qt
    // passes them on to whatever has the focus, so a test that wants a certain child must focus it
    // first.
    QWidget* widget = TopWidget(hwnd);
    if (!widget)
        return false;
    if (QWindow* window = WindowHandle(widget); window && widget->isVisible())
        QTest::sendKeyEvent(action, window, static_cast<Qt::Key>(key), text, modifiers);
    else
        QTest::sendKeyEvent(action, widget, static_cast<Qt::Key>(key), text, modifiers);
    return true;
}

// Turns a virtual key into Qt's key, text and modifiers, then sends it. False means that the key
// is unknown or that no widget belongs to the top-level window; it says nothing of whether a
// widget accepted the key.
bool Key(HWND hwnd, int vk, unsigned modifiers, QTest::KeyAction action)
{
    const QtKey k = KeyOf(vk, modifiers);
    if (!k.key)
        return false;
    Qt::KeyboardModifiers m = QtModifiers(modifiers);
    if (k.keypad)
        m |= Qt::KeypadModifier;
    return SendKey(hwnd, action, k.key, k.text, m);
}

// The US keyboard's shift level for a printable ASCII character.
bool NeedsShift(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return true;
    // These are the shifted characters of a US keyboard apart from the capitals. They must agree
    // with the `shifted` column of kPrintables, or TypeKeys and KeyClick would report different
    // modifiers for one character.
    return std::u16string_view(u"~!@#$%^&*()_+{}|:\"<>?").find(c) != std::u16string_view::npos;
}

// ---- the pointer ----------------------------------------------------------------------------

// Time stamps of the pointer events made here: one apart, and a double
// click's time further after each click, so that clicks stay single.
ulong& Stamp()
{
    // Pointer raises this before use, so the first event carries 2. Clicks and drags add a larger
    // step when they end.
    static ulong stamp = 1;
    return stamp;
}
Qt::MouseButtons& Held()
{
    // The buttons down at the moment, shared by pointer and wheel events. It outlives a single
    // call, so a press without its release affects what later calls send.
    static Qt::MouseButtons held;
    return held;
}
QPointer<QWindow>& Grabbed()
{
    // The window that took the last press. The QPointer turns null when that window is destroyed,
    // and Pointer then looks for a window by position again.
    static QPointer<QWindow> grabbed;
    return grabbed;
}

Qt::MouseButton QtButton(Button b)
{
    // Values other than Right and Middle act as the left button, including a number from a request
    // that names no button.
    return b == Button::Right ? Qt::RightButton : b == Button::Middle ? Qt::MiddleButton : Qt::LeftButton;
}

// The top-level window the pointer is over at a screen point: the window
// under it, or that of `hwnd` when none of ours is.
QWindow* PointerWindow(HWND hwnd, POINT screen)
{
    HWND under = WindowFromPoint(screen);
    HWND top = under && IsWindow(under) ? GetAncestor(under, GA_ROOT) : GetAncestor(hwnd, GA_ROOT);
    QWidget* widget = top ? WidgetOfWindow(top) : nullptr;
    // The window under the point may have no widget of ours or a hidden one; the event then goes
    // to the top-level window of `hwnd`. If that isn't shown either, the result is null and
    // Pointer fails.
    if (!widget || !widget->isVisible())
        widget = TopWidget(hwnd);
    return widget && widget->isVisible() ? WindowHandle(widget) : nullptr;
}

// Sends one pointer event, with `client` relative to `hwnd` even when another window receives it.
// It fails before touching the held buttons if the window is gone or no shown window can take the
// event.
bool Pointer(HWND hwnd, POINT client, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!IsWindow(hwnd))
        return false;
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    // While a button is held, events stay with the window that was pressed, even outside it, as
    // with mouse capture. Grabbed isn't cleared on release; testing Held is what ends the grab.
    QWindow* window = Grabbed() && Held() ? Grabbed().data() : PointerWindow(hwnd, screen);
    if (!window)
        return false;
    const QPointF global(screen.x, screen.y);
    // The receiving window's origin is taken away from the screen point. With the origin at (100,
    // 50), screen (130, 70) becomes local (30, 20).
    const QPointF local = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
    if (type == QEvent::MouseButtonPress)
    {
        // Held changes before the event is made, because Qt expects the button state after the
        // change: a press includes its own button and a release no longer does.
        Held() |= button;
        Grabbed() = window;
    }
    else if (type == QEvent::MouseButtonRelease)
        Held() &= ~button;
    // A move names no button of its own, only the held ones in the state. The stamp is raised
    // first, so no two events share a time.
    qt_handleMouseEvent(window, local, global, Held(), type == QEvent::MouseMove ? Qt::NoButton : button, type,
                        modifiers, static_cast<int>(++Stamp()));
    // Handlers and the work they queue run here, so the window may be destroyed by the time this
    // returns. Callers that go on with the same handle test IsWindow again.
    QCoreApplication::processEvents();
    return true;
}

// The modifier keys a click is made with are held on the keyboard around it.
void HoldModifiers(HWND hwnd, unsigned modifiers, bool down)
{
    // The same pass over the keys serves both directions, so modifiers are pressed and released in
    // the order shift, control, alt.
    const QTest::KeyAction action = down ? QTest::Press : QTest::Release;
    const std::pair<unsigned, int> keys[] = {{kShift, Qt::Key_Shift}, {kControl, Qt::Key_Control}, {kAlt, Qt::Key_Alt}};
    for (const auto& [bit, key] : keys)
        if (modifiers & bit)
            SendKey(hwnd, action, key, QString(), Qt::NoModifier);
}

// Wheel events go to the widget of the window under the pointer, as Qt hands them on.
bool Wheel(HWND hwnd, POINT client, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    // Sends one wheel event with `angle` in Qt's units and signs. True means that a widget was
    // there to receive it, not that the widget scrolled.
    if (!IsWindow(hwnd))
        return false;
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    HWND under = WindowFromPoint(screen);
    // Unlike Pointer, this takes the window directly under the point and not its root, so a child
    // with a widget of its own gets the wheel itself.
    QWidget* widget = WidgetOfWindow(under && IsWindow(under) ? under : hwnd);
    if (!widget)
        return false;
    const QPointF global(screen.x, screen.y);
    QWheelEvent e(widget->mapFromGlobal(global), global, QPoint(), angle, Held(), modifiers, Qt::NoScrollPhase,
                  /*inverted=*/false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(widget, &e);
    QCoreApplication::processEvents();
    return true;
}

// ---- another process ----------------------------------------------------------------------

using remote::Hex;
using remote::Unhex;

// Asks the other process; "1" is success.
bool AskDone(HWND hwnd, const std::string& request)
{
    std::string reply;
    // The match is exact, so "0", "ERR" and "GONE" replies all count as failure, as does a request
    // that got no answer.
    return remote::AskTestHook(hwnd, request, reply) && reply == "1\n";
}

// Puts a space before each number so that the result can follow a verb directly: "KEY" +
// Numbers({13, 0, 1}) is "KEY 13 0 1".
std::string Numbers(std::initializer_list<long long> values)
{
    std::string out;
    for (long long v : values)
        out += " " + std::to_string(v);
    return out;
}

// Writes one line for the window and then its children's lines, depth first, so a parent comes
// before its children. The order of the fields is a contract with ListRemoteWindows, which reads
// them by position.
void ListInto(HWND hwnd, std::string& out)
{
    WCHAR name[256] = {};
    GetClassNameW(hwnd, name, 256);
    // One more than the length leaves room for the terminating null, and an untitled window still
    // gets a buffer of one character.
    std::vector<WCHAR> text(static_cast<std::size_t>(std::max(0, GetWindowTextLengthW(hwnd))) + 1);
    GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    RECT r{}, c{};
    GetWindowRect(hwnd, &r);
    GetClientRect(hwnd, &c);
    POINT tl{c.left, c.top}, br{c.right, c.bottom};
    // The client area is sent in screen coordinates like the window rectangle, so the reader can
    // compare the two without asking again.
    ClientToScreen(hwnd, &tl);
    ClientToScreen(hwnd, &br);
    const auto h = [](HWND x) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(x)); };
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    // GetParent gives the owner for a popup window, so it is asked only for true children; the
    // owner has a field of its own.
    const HWND parent = (style & WS_CHILD) ? GetParent(hwnd) : nullptr;
    out += "W" +
           Numbers({h(hwnd), h(parent), h(GetWindow(hwnd, GW_OWNER)), style,
                    static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), (style & WS_CHILD) ? GetDlgCtrlID(hwnd) : 0,
                    IsWindowVisible(hwnd) ? 1 : 0, IsWindowEnabled(hwnd) ? 1 : 0, r.left, r.top, r.right, r.bottom,
                    tl.x, tl.y, br.x, br.y}) +
           " " + Hex(name) + " " + Hex(text.data()) + "\n";
    // The siblings are gathered before going down into them, so the walk along GW_HWNDNEXT is
    // finished before the recursion starts.
    std::vector<HWND> children;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children)
        ListInto(child, out);
}
} // namespace

bool KeyClick(HWND window, int vk, unsigned modifiers)
{
    // In the three key calls the last number is the action: 0 a click, 1 a press, 2 a release.
    // AnswerTestHook reads it back the same way and takes other values as a click.
    if (IsRemoteWindow(window))
        return AskDone(window, "KEY" + Numbers({vk, modifiers, 0}));
    return Key(window, vk, modifiers, QTest::Click);
}

bool KeyPress(HWND window, int vk, unsigned modifiers)
{
    if (IsRemoteWindow(window))
        return AskDone(window, "KEY" + Numbers({vk, modifiers, 1}));
    return Key(window, vk, modifiers, QTest::Press);
}

bool KeyRelease(HWND window, int vk, unsigned modifiers)
{
    if (IsRemoteWindow(window))
        return AskDone(window, "KEY" + Numbers({vk, modifiers, 2}));
    return Key(window, vk, modifiers, QTest::Release);
}

// Types the text character by character and stops at the first that can't be sent; what came
// before it stays typed. Empty text succeeds without sending anything.
bool TypeKeys(HWND window, const std::u16string& text)
{
    if (IsRemoteWindow(window))
        return AskDone(window, "TYPE " + Hex(text));
    const QString all = QString::fromStdU16String(text);
    for (qsizetype i = 0; i < all.size();)
    {
        // A surrogate pair is joined into one code point, so that U+1F600 is typed once with both
        // units as its text. A high surrogate that ends the string is taken alone.
        const char32_t c = all.at(i).isHighSurrogate() && i + 1 < all.size()
                               ? QChar::surrogateToUcs4(all.at(i), all.at(i + 1))
                               : all.at(i).unicode();
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        const QString one = all.mid(i, units);
        i += units;
        bool sent = false;
        // Each of the two characters clicks Return, so "\r\n" makes two of them.
        if (c == u'\r' || c == u'\n')
            sent = Key(window, VK_RETURN, kNoModifier, QTest::Click);
        else if (c == u'\t')
            sent = Key(window, VK_TAB, kNoModifier, QTest::Click);
        else if (c >= 0x20 && c < 0x7F)
        {
            // X reports the character's own key at the shift level that types it.
            const int key = std::toupper(static_cast<int>(c));
            // 'a' and 'A' both have key 65 and differ in text and shift: 'a' goes without the
            // modifier, 'A' with it.
            sent = SendKey(window, QTest::Click, key, one,
                           NeedsShift(static_cast<char16_t>(c)) ? Qt::ShiftModifier : Qt::NoModifier);
        }
        else
        {
            // A layout that has the character on a key of its own: the key is the character.
            const int key = c <= 0xFFFF ? static_cast<int>(QChar::toUpper(c)) : static_cast<int>(Qt::Key_unknown);
            // Characters beyond U+FFFF are sent as Key_unknown, and the text alone tells the
            // receiver what was typed.
            sent = SendKey(window, QTest::Click, key, one, Qt::NoModifier);
        }
        if (!sent)
            return false;
    }
    return true;
}

// Enters text as an input method does: asks whether the target takes text, shows the preedit if
// there is one, then commits. False means that there is no widget or that the target doesn't
// accept input methods.
bool Compose(HWND window, const std::u16string& text, const std::u16string& preedit)
{
    if (IsRemoteWindow(window))
        return AskDone(window, "COMPOSE " + Hex(text) + " " + Hex(preedit));
    QWidget* widget = TopWidget(window);
    if (!widget)
        return false;
    // The input method speaks to the window's focus object, once it says it takes text.
    QWindow* handle = WindowHandle(widget);
    // Without a native window or a focus object the top-level widget itself is asked.
    QObject* target = handle && handle->focusObject() ? handle->focusObject() : widget;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(target, &query);
    if (!query.value(Qt::ImEnabled).toBool())
        return false;
    if (!preedit.empty())
    {
        QInputMethodEvent composing(QString::fromStdU16String(preedit), {});
        QCoreApplication::sendEvent(target, &composing);
    }
    // A new event has an empty preedit, so committing also removes the composition shown before it
    // and leaves only `text`.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromStdU16String(text));
    QCoreApplication::sendEvent(target, &commit);
    QCoreApplication::processEvents();
    return true;
}

namespace
{
// The numbers travel in MOUSE requests and are cast back in AnswerTestHook, so both processes must
// agree on them.
enum class PointerStep
{
    Move = 0,
    Press = 1,
    Release = 2,
    Click = 3,
    DoubleClick = 4,
};

bool RemotePointer(HWND window, PointerStep step, POINT client, Button button, unsigned modifiers)
{
    // The order is step, button, x, y, modifiers, the same as AnswerTestHook extracts them.
    return AskDone(window, "MOUSE" + Numbers({static_cast<int>(step), static_cast<int>(button), client.x, client.y,
                                              modifiers}));
}
} // namespace

bool MouseMoveTo(HWND window, POINT client)
{
    // The button only fills its place in the request; the answering side doesn't use it for a
    // move.
    if (IsRemoteWindow(window))
        return RemotePointer(window, PointerStep::Move, client, Button::Left, kNoModifier);
    return Pointer(window, client, QEvent::MouseMove, Qt::NoButton, Qt::NoModifier);
}

bool MousePress(HWND window, POINT client, Button button, unsigned modifiers)
{
    if (IsRemoteWindow(window))
        return RemotePointer(window, PointerStep::Press, client, button, modifiers);
    // Modifier keys go down before the button and come up after it in MouseRelease. The result is
    // that of the pointer event alone; a modifier that couldn't be sent isn't reported.
    HoldModifiers(window, modifiers, true);
    return Pointer(window, client, QEvent::MouseButtonPress, QtButton(button), QtModifiers(modifiers));
}

bool MouseRelease(HWND window, POINT client, Button button, unsigned modifiers)
{
    if (IsRemoteWindow(window))
        return RemotePointer(window, PointerStep::Release, client, button, modifiers);
    const bool released = Pointer(window, client, QEvent::MouseButtonRelease, QtButton(button), QtModifiers(modifiers));
    // Handling the release may have destroyed the window, and then there is nothing left to send
    // the keys to.
    if (IsWindow(window))
        HoldModifiers(window, modifiers, false);
    return released;
}

bool MouseClick(HWND window, POINT client, Button button, unsigned modifiers)
{
    if (IsRemoteWindow(window))
        return RemotePointer(window, PointerStep::Click, client, button, modifiers);
    // The pointer is moved there first, so the program sees it arrive before the press, as with a
    // real mouse.
    if (!MouseMoveTo(window, client) || !MousePress(window, client, button, modifiers))
        return false;
    // The window may be gone after the press (a click that closes it).
    const bool released = !IsWindow(window) || MouseRelease(window, client, button, modifiers);
    // Keeps the next click from pairing with this one. With a double click time of 500 the stamp
    // grows by 501, so the next event comes 502 after this click's last.
    Stamp() += static_cast<ulong>(GetDoubleClickTime()) + 1;
    return released;
}

bool MouseDoubleClick(HWND window, POINT client, Button button)
{
    if (IsRemoteWindow(window))
        return RemotePointer(window, PointerStep::DoubleClick, client, button, kNoModifier);
    if (!MouseMoveTo(window, client))
        return false;
    // The two presses are only two stamps apart, close enough for Qt to make the double click from
    // them itself. If the first click closes the window, the second is left out and the call still
    // returns true.
    for (int i = 0; i < 2 && IsWindow(window); ++i)
    {
        MousePress(window, client, button);
        if (IsWindow(window))
            MouseRelease(window, client, button);
    }
    Stamp() += static_cast<ulong>(GetDoubleClickTime()) + 1;
    return true;
}

bool MouseDrag(HWND window, POINT from, POINT to, Button button, int steps)
{
    if (IsRemoteWindow(window))
        return AskDone(window, "DRAG" + Numbers({static_cast<int>(button), from.x, from.y, to.x, to.y, steps}));
    // A drag the program starts on the way (DoDragDrop) ends where the
    // pointer is released: the drop goes to the window under `to` as the
    // desktop would hand it over, its key state the held button's. A test
    // that answers drags itself keeps its answerer.
    POINT end = to;
    // The end is fixed in screen coordinates before anything moves, so the drop point holds even
    // if the window is moved or closed during the drag.
    ClientToScreen(window, &end);
    const DWORD heldKeys = button == Button::Right ? MK_RBUTTON : button == Button::Middle ? MK_MBUTTON : MK_LBUTTON;
    win::DragAnswerer previous = win::SetDragAnswerer(nullptr);
    // Must be read before the next statement, which moves `previous` away.
    const bool answeredByTest = static_cast<bool>(previous);
    // Setting null above was the way to learn what was installed. Now either the test's answerer
    // is put back, or one is installed that drops on the window found under `end` at the time it
    // is asked.
    win::SetDragAnswerer(answeredByTest ? std::move(previous) : win::DragAnswerer([end, heldKeys](const win::DragOffer& offer) -> DWORD {
        const HWND under = WindowFromPoint(end);
        const HWND root = under ? ::GetAncestor(under, GA_ROOT) : nullptr;
        // With no window at the end point the drag ends without a drop.
        if (!root)
            return DROPEFFECT_NONE;
        POINT client = end;
        ScreenToClient(root, &client);
        return win::test::DropDataFromDesktop(root, client, offer.data, heldKeys, offer.allowedEffects);
    }));
    // Takes away the answerer installed here on each way out, including the early return when the
    // press fails. One that belongs to the test stays in place.
    struct Restore
    {
        bool keep;
        ~Restore()
        {
            if (!keep)
                win::SetDragAnswerer(nullptr);
        }
    } restore{answeredByTest};
    if (!MouseMoveTo(window, from) || !MousePress(window, from, button))
        return false;
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    // Multiplying before dividing makes the last step land exactly on `to`. From x 10 to 25 in 4
    // steps the pointer visits 13, 17, 21 and 25.
    for (int i = 1; i <= steps && IsWindow(window); ++i)
        MouseMoveTo(window, POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    if (IsWindow(window))
        MouseRelease(window, to, button);
    // The window's messages of the drag are handled while its drop is answered here.
    win::test::PumpUntilIdle();
    Stamp() += static_cast<ulong>(GetDoubleClickTime()) + 1;
    return true;
}

bool WheelAt(HWND window, POINT client, int delta, unsigned modifiers)
{
    // The last number chooses the axis, 0 for vertical and 1 for horizontal.
    if (IsRemoteWindow(window))
        return AskDone(window, "WHEEL" + Numbers({client.x, client.y, delta, modifiers, 0}));
    return Wheel(window, client, QPoint(0, delta), QtModifiers(modifiers));
}

bool HorizontalWheelAt(HWND window, POINT client, int delta)
{
    // `delta` is sent with its sign unchanged, because the answering process calls this same
    // function and turns it there; negating here too would undo that.
    if (IsRemoteWindow(window))
        return AskDone(window, "WHEEL" + Numbers({client.x, client.y, delta, 0, 1}));
    // Qt's angle is positive to the left.
    return Wheel(window, client, QPoint(-delta, 0), Qt::NoModifier);
}

bool ClickNotifyIcon(HWND owner, UINT id, win::NotifyClick click)
{
    if (IsRemoteWindow(owner))
        return AskDone(owner, "NOTIFYCLICK" + Numbers({static_cast<long long>(id), static_cast<int>(click)}));
    // The qualified name reaches the function in win; unqualified, this call would find the
    // present function again.
    return win::ClickNotifyIcon(owner, id, click);
}

// Asks for the windows of the process that `anyWindow` belongs to. An empty result can also mean
// that the handle isn't remote or the request failed.
std::vector<RemoteWindowInfo> ListRemoteWindows(HWND anyWindow)
{
    std::vector<RemoteWindowInfo> out;
    std::string reply;
    if (!IsRemoteWindow(anyWindow) || !remote::AskTestHook(anyWindow, "LIST", reply))
        return out;
    std::istringstream lines(reply);
    std::string line;
    // The numbers are handles as the other process knows them, and this exchanges them for proxies
    // usable here. Zero stays null, so a missing parent or owner isn't looked up.
    const auto proxy = [&](long long raw) {
        return raw ? remote::ProxyInProcessOf(anyWindow, static_cast<std::uintptr_t>(raw)) : nullptr;
    };
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string tag, name, title;
        long long h = 0, parent = 0, owner = 0, style = 0, ex = 0, id = 0, visible = 0, enabled = 0;
        RemoteWindowInfo info;
        // Fields are read in the order ListInto writes them. The closing "END" line has no
        // numbers, so the extraction fails and the line is skipped.
        if (!(words >> tag >> h >> parent >> owner >> style >> ex >> id >> visible >> enabled >> info.rect.left >>
              info.rect.top >> info.rect.right >> info.rect.bottom >> info.client.left >> info.client.top >>
              info.client.right >> info.client.bottom >> name >> title) ||
            tag != "W")
            continue;
        info.hwnd = proxy(h);
        info.parent = proxy(parent);
        info.owner = proxy(owner);
        info.style = static_cast<DWORD>(style);
        info.exStyle = static_cast<DWORD>(ex);
        info.id = static_cast<int>(id);
        info.visible = visible != 0;
        info.enabled = enabled != 0;
        info.className = Unhex(name);
        info.text = Unhex(title);
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<RemoteWindowInfo> ShownRemoteWindows(HWND anyWindow,
                                                 const std::function<bool(const RemoteWindowInfo&)>& pick)
{
    std::vector<RemoteWindowInfo> out;
    // Visibility is tested first, so `pick` is called only for windows that are shown.
    for (RemoteWindowInfo& w : ListRemoteWindows(anyWindow))
        if (w.visible && pick(w))
            out.push_back(std::move(w));
    return out;
}

RemoteWindowInfo WaitForRemoteWindow(HWND anyWindow, const std::function<bool(const RemoteWindowInfo&)>& pick,
                                     DWORD limitMs)
{
    RemoteWindowInfo found;
    PumpUntil(
        [&] {
            // The list is fetched anew each time the condition runs, so windows opened meanwhile
            // are found. The first match in list order wins; if the time runs out, `found` is
            // still as it was constructed.
            auto shown = ShownRemoteWindows(anyWindow, pick);
            if (shown.empty())
                return false;
            found = std::move(shown.front());
            return true;
        },
        limitMs);
    return found;
}

bool LiesOnWorkArea(const RemoteWindowInfo& window)
{
    RECT monitor{}, work{};
    if (!RemoteMonitor(window.hwnd, &monitor, &work))
        return false;
    // Edges that touch count as inside: a window whose right edge equals the work area's still
    // lies on it.
    return window.rect.left >= work.left && window.rect.top >= work.top && window.rect.right <= work.right &&
           window.rect.bottom <= work.bottom;
}

// Either pointer may be null if that answer isn't wanted. On failure neither is written; on
// success a null handle means that no window there has the focus or is active.
bool RemoteFocus(HWND anyWindow, HWND* focus, HWND* active)
{
    std::string reply;
    if (!IsRemoteWindow(anyWindow) || !remote::AskTestHook(anyWindow, "FOCUS", reply))
        return false;
    std::istringstream words(reply);
    std::string tag;
    long long f = 0, a = 0;
    if (!(words >> tag >> f >> a) || tag != "F")
        return false;
    if (focus)
        *focus = f ? remote::ProxyInProcessOf(anyWindow, static_cast<std::uintptr_t>(f)) : nullptr;
    if (active)
        *active = a ? remote::ProxyInProcessOf(anyWindow, static_cast<std::uintptr_t>(a)) : nullptr;
    return true;
}

bool RemoteMonitor(HWND window, RECT* monitor, RECT* work)
{
    std::string reply;
    if (!IsRemoteWindow(window) || !remote::AskTestHook(window, "MONITOR", reply))
        return false;
    // Replies such as "0" and "GONE" fail at the first number, so they return false and leave the
    // caller's rectangles alone.
    std::istringstream words(reply);
    std::string tag;
    RECT m{}, w{};
    if (!(words >> tag >> m.left >> m.top >> m.right >> m.bottom >> w.left >> w.top >> w.right >> w.bottom) ||
        tag != "M")
        return false;
    if (monitor)
        *monitor = m;
    if (work)
        *work = w;
    return true;
}
} // namespace win::test::input

namespace win::remote
{
// A test's request about a window of this process, on the GUI thread.
std::string AnswerTestHook(HWND hwnd, const std::string& request)
{
    using namespace win::test::input;
    std::istringstream in(request);
    std::string verb;
    in >> verb;
    const auto done = [](bool ok) { return std::string(ok ? "1\n" : "0\n"); };
    if (verb == "LIST")
    {
        std::vector<HWND> tops;
        // The handles are only collected in the callback, through the pointer in LPARAM; ListInto
        // runs once the enumeration is over.
        EnumWindows(
            [](HWND h, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tops));
        std::string out;
        for (HWND top : tops)
            ListInto(top, out);
        return out + "END\n";
    }
    // LIST and FOCUS don't use `hwnd`, so they stand before the IsWindow test and are answered
    // even when that window is already gone.
    if (verb == "FOCUS")
        return "F " + std::to_string(reinterpret_cast<std::uintptr_t>(GetFocus())) + " " +
               std::to_string(reinterpret_cast<std::uintptr_t>(GetActiveWindow())) + "\n";
    if (!::IsWindow(hwnd))
        return "GONE\n";
    if (verb == "MONITOR")
    {
        MONITORINFO info{};
        // GetMonitorInfoW reads the size to know which structure it was given, and fails if it
        // isn't set.
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info))
            return "0\n";
        return "M" +
               Numbers({info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom,
                        info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom}) +
               "\n";
    }
    if (verb == "KEY")
    {
        int vk = 0, action = 0;
        unsigned modifiers = 0;
        if (!(in >> vk >> modifiers >> action))
            return "ERR\n";
        // The public functions are called with a window of this process, so they take their local
        // branch and make the events here.
        return done(action == 1 ? KeyPress(hwnd, vk, modifiers)
                    : action == 2 ? KeyRelease(hwnd, vk, modifiers)
                                  : KeyClick(hwnd, vk, modifiers));
    }
    if (verb == "TYPE" || verb == "COMPOSE")
    {
        // TYPE has a single word, and the failed second read leaves this default standing; only
        // COMPOSE uses it.
        std::string text, preedit = "-";
        if (!(in >> text))
            return "ERR\n";
        in >> preedit;
        return done(verb == "TYPE" ? TypeKeys(hwnd, Unhex(text)) : Compose(hwnd, Unhex(text), Unhex(preedit)));
    }
    if (verb == "MOUSE")
    {
        int step = 0, button = 0;
        POINT p{};
        unsigned modifiers = 0;
        if (!(in >> step >> button >> p.x >> p.y >> modifiers))
            return "ERR\n";
        const auto b = static_cast<win::test::Button>(button);
        // A step outside the enumeration matches no case and falls through to the ERR below.
        switch (static_cast<PointerStep>(step))
        {
        case PointerStep::Move: return done(MouseMoveTo(hwnd, p));
        case PointerStep::Press: return done(MousePress(hwnd, p, b, modifiers));
        case PointerStep::Release: return done(MouseRelease(hwnd, p, b, modifiers));
        case PointerStep::Click: return done(MouseClick(hwnd, p, b, modifiers));
        case PointerStep::DoubleClick: return done(MouseDoubleClick(hwnd, p, b));
        }
        return "ERR\n";
    }
    if (verb == "DRAG")
    {
        int button = 0, steps = 0;
        POINT from{}, to{};
        if (!(in >> button >> from.x >> from.y >> to.x >> to.y >> steps))
            return "ERR\n";
        return done(MouseDrag(hwnd, from, to, static_cast<win::test::Button>(button), steps));
    }
    if (verb == "DROPFILES")
    {
        POINT p{};
        DWORD proposed = 0, possible = 0;
        size_t count = 0;
        if (!(in >> p.x >> p.y >> proposed >> possible >> count))
            return "ERR\n";
        std::vector<std::u16string> paths;
        // The count is tested before reading, so no word past it is consumed. If fewer paths
        // follow than announced, the loop ends with those it got.
        for (std::string hex; paths.size() < count && in >> hex;)
            paths.push_back(Unhex(hex));
        // The answer is the drop effect as a number after "E", not the "1" or "0" of the other
        // input verbs.
        return "E " + std::to_string(win::test::DropFromDesktop(hwnd, p, paths, proposed, possible)) + "\n";
    }
    if (verb == "NOTIFYCLICK")
    {
        UINT id = 0;
        int click = 0;
        if (!(in >> id >> click))
            return "ERR\n";
        // The full name is needed because the using directive makes this function and
        // win::ClickNotifyIcon visible together.
        return done(win::test::input::ClickNotifyIcon(hwnd, id, static_cast<win::NotifyClick>(click)));
    }
    if (verb == "WHEEL")
    {
        POINT p{};
        int delta = 0, horizontal = 0;
        unsigned modifiers = 0;
        if (!(in >> p.x >> p.y >> delta >> modifiers >> horizontal))
            return "ERR\n";
        // Modifiers are read in both cases to keep the fields in step, but a horizontal wheel
        // doesn't use them.
        return done(horizontal ? HorizontalWheelAt(hwnd, p, delta) : WheelAt(hwnd, p, delta, modifiers));
    }
    return "ERR\n";
}
} // namespace win::remote
