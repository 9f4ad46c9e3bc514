// The clipboard's contents in the process, with Unicode text exchanged with
// the desktop's clipboard through Qt on the GUI thread.

#include "Platform/windows/Clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace
{
std::mutex clipMutex;
bool isOpen = false;
HWND opener = nullptr;
HWND owner = nullptr;
std::map<UINT, HGLOBAL> contents;
std::map<std::u16string, UINT> formats;
UINT nextFormat = 0xC000;
// The text this process last handed to the desktop: anything else found
// there was copied by another program.
QString lastPublished;
bool published = false;

QClipboard* DesktopClipboard()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return QGuiApplication::clipboard();
}

void FreeContents()
{
    for (auto& [format, block] : contents)
        GlobalFree(block);
    contents.clear();
}

HGLOBAL TextBlock(const std::u16string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    if (!block)
        return nullptr;
    auto* p = static_cast<WCHAR*>(GlobalLock(block));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(block);
    return block;
}

std::u16string BlockText(HGLOBAL block)
{
    SIZE_T bytes = GlobalSize(block);
    auto* p = static_cast<const WCHAR*>(GlobalLock(block));
    if (!p)
        return {};
    size_t n = 0;
    size_t max = bytes / sizeof(WCHAR);
    while (n < max && p[n])
        ++n;
    std::u16string text(p, n);
    GlobalUnlock(block);
    return text;
}

// Takes text another program put on the desktop's clipboard.
void ReadDesktop()
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    QString text = clip->text();
    if (text.isEmpty() || (published && text == lastPublished))
        return;
    FreeContents();
    owner = nullptr;
    std::u16string t(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    if (HGLOBAL block = TextBlock(t))
        contents[CF_UNICODETEXT] = block;
    lastPublished = text;
    published = true;
}

void PublishText()
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    auto it = contents.find(CF_UNICODETEXT);
    if (it == contents.end())
        return;
    std::u16string t = BlockText(it->second);
    QString text = QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size()));
    lastPublished = text;
    published = true;
    clip->setText(text);
}
} // namespace

BOOL OpenClipboard(HWND hwnd)
{
    std::lock_guard lock(clipMutex);
    if (isOpen && opener != hwnd)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!isOpen)
        ReadDesktop();
    isOpen = true;
    opener = hwnd;
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard lock(clipMutex);
    if (!isOpen)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    isOpen = false;
    opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::lock_guard lock(clipMutex);
    if (!isOpen)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeContents();
    owner = opener;
    // An empty clipboard is published too, so stale desktop text is not read back.
    if (QClipboard* clip = DesktopClipboard())
    {
        clip->clear();
        lastPublished.clear();
        published = true;
    }
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    std::lock_guard lock(clipMutex);
    if (!isOpen)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (format == 0 || !data || (GlobalFlags(data) & GMEM_INVALID_HANDLE))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = contents.find(format);
    if (it != contents.end() && it->second != data)
        GlobalFree(it->second);
    contents[format] = data;
    if (format == CF_UNICODETEXT)
        PublishText();
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    std::lock_guard lock(clipMutex);
    if (!isOpen)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = contents.find(format);
    return it == contents.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard lock(clipMutex);
    if (!isOpen)
        ReadDesktop();
    return contents.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats()
{
    std::lock_guard lock(clipMutex);
    return static_cast<int>(contents.size());
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    if (!name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string key(name);
    for (auto& c : key)
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    std::lock_guard lock(clipMutex);
    auto [it, added] = formats.emplace(key, nextFormat);
    if (added)
        ++nextFormat;
    return it->second;
}

HWND GetClipboardOwner()
{
    std::lock_guard lock(clipMutex);
    return owner;
}

HWND GetOpenClipboardWindow()
{
    std::lock_guard lock(clipMutex);
    return isOpen ? opener : nullptr;
}
