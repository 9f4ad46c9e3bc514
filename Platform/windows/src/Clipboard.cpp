// The clipboard's contents in the process, with Unicode text and file lists
// exchanged with the desktop's clipboard through Qt on the GUI thread.

#include "Platform/windows/Clipboard.h"

#include "Platform/win32/Utf.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex clipMutex;
bool isOpen = false;
HWND opener = nullptr;
HWND owner = nullptr;
std::map<UINT, HGLOBAL> contents;
std::map<std::u16string, UINT> formats;
UINT nextFormat = 0xC000;
// What this process last handed to the desktop: anything else found there
// was copied by another program.
QString lastText;
QList<QUrl> lastUrls;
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

std::u16string U16(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// The paths of a CF_HDROP block, read within the block's bytes only.
std::vector<std::u16string> FileListPaths(HGLOBAL block)
{
    std::vector<std::u16string> paths;
    SIZE_T bytes = GlobalSize(block);
    const auto* base = static_cast<const BYTE*>(GlobalLock(block));
    if (!base)
        return paths;
    DROPFILES header{};
    if (bytes >= sizeof header)
        std::memcpy(&header, base, sizeof header);
    if (bytes < sizeof header || header.pFiles < sizeof header || header.pFiles > bytes)
    {
        GlobalUnlock(block);
        return paths;
    }
    if (header.fWide)
    {
        size_t count = (bytes - header.pFiles) / sizeof(WCHAR);
        std::u16string all(count, u'\0');
        std::memcpy(all.data(), base + header.pFiles, count * sizeof(WCHAR));
        for (size_t at = 0; at < count && all[at];)
        {
            size_t end = all.find(u'\0', at);
            if (end == std::u16string::npos)
                end = count; // no terminator before the block ends: the rest is the last name
            paths.push_back(all.substr(at, end - at));
            at = end + 1;
        }
    }
    else
    {
        std::string all(reinterpret_cast<const char*>(base + header.pFiles), bytes - header.pFiles);
        for (size_t at = 0; at < all.size() && all[at];)
        {
            size_t end = all.find('\0', at);
            if (end == std::string::npos)
                end = all.size();
            paths.push_back(win32::Utf8ToUtf16(std::string_view(all).substr(at, end - at)));
            at = end + 1;
        }
    }
    GlobalUnlock(block);
    return paths;
}

QList<QUrl> FileUrls(HGLOBAL block)
{
    QList<QUrl> urls;
    for (const auto& path : FileListPaths(block))
        urls.push_back(QUrl::fromLocalFile(Q(path)));
    return urls;
}

// The text and the local files desktop data offers, as this layer reads them.
void ReadOffer(const QMimeData* data, QString& text, QList<QUrl>& urls)
{
    text = data && data->hasText() ? data->text() : QString();
    urls.clear();
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                urls.push_back(url);
}

// Takes text or files another program put on the desktop's clipboard.
void ReadDesktop()
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    const QMimeData* data = clip->mimeData();
    if (!data)
        return;
    QString text;
    QList<QUrl> urls;
    ReadOffer(data, text, urls);
    if (text.isEmpty() && urls.isEmpty())
        return;
    if (published && text == lastText && urls == lastUrls)
        return;
    FreeContents();
    owner = nullptr;
    if (!text.isEmpty())
        if (HGLOBAL block = TextBlock(U16(text)))
            contents[CF_UNICODETEXT] = block;
    if (!urls.isEmpty())
    {
        std::vector<std::u16string> paths;
        for (const QUrl& url : urls)
            paths.push_back(U16(url.toLocalFile()));
        if (HGLOBAL block = win::MakeFileListBlock(paths))
            contents[CF_HDROP] = block;
    }
    lastText = text;
    lastUrls = urls;
    published = true;
}

// Hands the text and the file list the clipboard holds to the desktop, and
// notes them as the desktop reports them back (a list of files may come
// back with a text of its own), so that they are known as ours.
void Publish()
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    auto text = contents.find(CF_UNICODETEXT);
    auto files = contents.find(CF_HDROP);
    if (text == contents.end() && files == contents.end())
        return;
    auto* data = new QMimeData;
    if (files != contents.end())
        data->setUrls(FileUrls(files->second));
    if (text != contents.end())
        data->setText(Q(BlockText(text->second)));
    clip->setMimeData(data); // the clipboard owns it
    ReadOffer(clip->mimeData(), lastText, lastUrls);
    published = true;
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
        lastText.clear();
        lastUrls.clear();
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
    if (format == CF_UNICODETEXT || format == CF_HDROP)
        Publish();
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

// ---- file lists ------------------------------------------------------------------------------

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size)
{
    HGLOBAL block = static_cast<HGLOBAL>(static_cast<void*>(drop));
    if (!block || (GlobalFlags(block) & GMEM_INVALID_HANDLE))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::vector<std::u16string> paths = FileListPaths(block);
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(paths.size());
    if (index >= paths.size())
        return 0;
    const std::u16string& path = paths[index];
    if (!buffer)
        return static_cast<UINT>(path.size());
    if (size == 0)
        return 0;
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::copy_n(path.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    HGLOBAL block = static_cast<HGLOBAL>(static_cast<void*>(drop));
    if (!point || !block || GlobalSize(block) < sizeof(DROPFILES))
        return FALSE;
    DROPFILES header{};
    std::memcpy(&header, GlobalLock(block), sizeof header);
    GlobalUnlock(block);
    *point = header.pt;
    return header.fNC ? FALSE : TRUE;
}

void DragFinish(HDROP drop)
{
    if (drop)
        GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(drop)));
}

namespace win
{
HGLOBAL MakeFileListBlock(const std::vector<std::u16string>& paths, POINT point, BOOL nonClient)
{
    size_t chars = 1; // the list's final NUL
    for (const auto& p : paths)
        chars += p.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(WCHAR));
    if (!block)
        return nullptr;
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    DROPFILES header{sizeof(DROPFILES), point, nonClient, TRUE};
    std::memcpy(base, &header, sizeof header);
    std::u16string all;
    for (const auto& p : paths)
    {
        all += p;
        all.push_back(0);
    }
    all.push_back(0);
    std::memcpy(base + sizeof header, all.data(), all.size() * sizeof(WCHAR));
    GlobalUnlock(block);
    return block;
}
} // namespace win

namespace win::test
{
std::string DesktopClipboardData(const char* mimeType)
{
    QClipboard* clip = DesktopClipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data)
        return {};
    QByteArray bytes = data->data(QString::fromUtf8(mimeType));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void PutDesktopClipboardData(const char* mimeType, const std::string& bytes)
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromUtf8(mimeType), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clip->setMimeData(data);
}
} // namespace win::test
