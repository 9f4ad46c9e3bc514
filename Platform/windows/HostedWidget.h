// For layers that place a Qt widget of their own (a web page, a video) inside
// a window of the window system. Only a forward declaration of QWidget: the
// callers are layers' sources that include Qt themselves.
#pragma once

#include "Platform/win32/Types.h"

class QWidget;

namespace win
{
// The Qt widget behind a window, made on demand; null for a bad handle or
// off the user-interface thread.
QWidget* WidgetOfWindow(HWND hwnd);

// A widget placed in the window's client area that covers the window's own
// drawing there: composing the window (RenderWindow, the screen DC) takes its
// pixels as it renders itself. Null forgets it; a deleted widget is
// forgotten by itself.
void SetHostedWidget(HWND hwnd, QWidget* widget);

// Functions run once, just before the application object is made (and at
// once if it exists already): what must be settled before Qt starts, such as
// link schemes and shared graphics contexts. Call from a static initializer
// or before the first window.
using BeforeGuiStart = void (*)();
void AddBeforeGuiStart(BeforeGuiStart hook);
// Whether the application object exists.
bool GuiStarted();
} // namespace win
