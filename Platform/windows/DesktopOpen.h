// Handing a file or a web address to the desktop, which opens it with the
// user's program for it. Nothing is ever put on a command line: the file or
// address goes to the desktop as one value. Addresses are taken only with
// the schemes "http", "https" and "mailto"; anything else (file:, javascript:,
// data:, a program's own scheme) is refused, and files go by path.
#pragma once

#include "Platform/win32/Types.h"

#include <functional>
#include <string>

namespace win
{
// FALSE for an empty or relative path, or when the desktop refused it.
BOOL OpenFileExternally(LPCWSTR path);
// FALSE for an address without one of the three schemes, or when the
// desktop refused it.
BOOL OpenUrlExternally(LPCWSTR url);
// Shows the file selected in the desktop's file manager: the file's URL to
// org.freedesktop.FileManager1.ShowItems on the session bus, waited for; when
// no file manager answers there, the file's folder is opened
// (OpenFileExternally). FALSE for an empty or relative path, or when neither
// worked.
BOOL RevealFileExternally(LPCWSTR path);
// Tests: the bus the reveal talks to instead of the session bus (empty: the
// session bus again).
void SetFileManagerBusAddress(const std::string& address);
// Whether the address has the scheme "http", "https" or "mailto" (any case)
// followed by something.
bool IsOpenableUrl(LPCWSTR url);

// What reaches the desktop, as a URL ("file:///..." for a file); tests
// install one that records it. Returns the previous one; null restores the
// desktop's.
using DesktopOpener = std::function<bool(const std::u16string& url)>;
DesktopOpener SetDesktopOpener(DesktopOpener opener);
} // namespace win
