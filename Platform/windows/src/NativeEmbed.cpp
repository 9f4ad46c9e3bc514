/*
 * Makes a window's Qt widget the child of a foreign X11 window given by its id and fits it to that
 * window, returning false on another Qt platform or when a needed window cannot be had.
 */
#include "Platform/windows/NativeEmbed.h"

#include "Platform/windows/HostedWidget.h"
#include "Platform/windows/Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace win
{
bool EmbedInNativeWindow(HWND hwnd, std::uintptr_t nativeWindow)
{
    if (!nativeWindow || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QWidget* widget = WidgetOfWindow(hwnd);
    if (!widget)
        return false;
    QWindow* foreign = QWindow::fromWinId(WId(nativeWindow));
    if (!foreign)
        return false;
    // Called for its side effect: it makes Qt create the native window that windowHandle() then
    // returns.
    widget->winId();
    QWindow* own = widget->windowHandle();
    if (!own)
        return false;
    own->setParent(foreign);
    const QRect inside = foreign->geometry();
    RECT now{};
    ::GetWindowRect(hwnd, &now);
    // A foreign window without a size leaves ours as it was.
    const int width = inside.width() > 0 ? inside.width() : now.right - now.left;
    const int height = inside.height() > 0 ? inside.height() : now.bottom - now.top;
    ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    own->setPosition(0, 0);
    own->show();
    return true;
}
} // namespace win
