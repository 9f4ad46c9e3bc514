// The browser control the container makes for "Shell.Explorer": a web view
// of Platform/web in the host window, its events turned into the browser's
// dispatch events.
#pragma once

#include "Common/ui/WebApp.h"

#include <memory>

namespace uiweb
{
// Null when the view cannot be made in `host`. `hostFlags` are the host's
// kWebHost* bits.
std::unique_ptr<IWebBrowserControl> MakeWebBrowserControl(HWND host, int hostFlags);
} // namespace uiweb
