// The clipboard's contents in the process, with Unicode text and file lists
// exchanged with the desktop's clipboard through Qt on the GUI thread.

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DragDrop.h"

#include "Platform/win32/Utf.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"
#include "QtText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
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
// Guards all the variables below. The exported clipboard functions take it, and ReadDesktop,
// Publish, RegisterFormat and the other helpers rely on the caller holding it. It is not
// recursive, so code that already holds it must call RegisterFormat and not
// RegisterClipboardFormatW.
std::mutex clipMutex;
bool isOpen = false;
HWND opener = nullptr;
HWND owner = nullptr;
// Owns its blocks: one that is replaced or dropped must go through GlobalFree, and a handle given
// out by GetClipboardData dies with it.
std::map<UINT, HGLOBAL> contents;
// Keyed by the lower-case name, so that names differing only in case share a number.
std::map<std::u16string, UINT> formats;
std::map<UINT, std::u16string> formatNames; // as first registered
// Advances only when a new name is added. Registered numbers start here, well above the small CF_
// constants, so the two kinds can share the contents map.
UINT nextFormat = 0xC000;
// What this process last handed to the desktop: anything else found there
// was copied by another program.
QString lastText;
QList<QUrl> lastUrls;
QImage lastImage;
QByteArray lastCopiedFiles; // a file manager's "copy" or "cut" list
// False until the first exchange with the desktop. Until then the last... values mean nothing and
// ReadDesktop must not compare against them.
bool published = false;

// Null without a GUI application or on a thread other than the application's. Callers take null as
// "no desktop" and go on with the in-process contents alone.
QClipboard* DesktopClipboard()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return QGuiApplication::clipboard();
}

void FreeContents()
{
    // Frees the blocks before the map forgets them; the registered names and numbers stay valid.
    for (auto& [format, block] : contents)
        GlobalFree(block);
    contents.clear();
}

HGLOBAL TextBlock(const std::u16string& text)
{
    // One unit more than the text for the terminator: "ab" takes 3 units, 6 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    if (!block)
        return nullptr;
    auto* p = static_cast<WCHAR*>(GlobalLock(block));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(block);
    return block;
}

// Stops at the first NUL or at the end of the block, whichever comes first, so a block without a
// terminator is not read past its end. A block that can't be locked gives an empty text.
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
    // The explicit length keeps any NUL inside the string, which a plain pointer would cut at.
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

// The paths of a CF_HDROP block, read within the block's bytes only.
std::vector<std::u16string> FileListPaths(HGLOBAL block)
{
    std::vector<std::u16string> paths;
    SIZE_T bytes = GlobalSize(block);
    const auto* base = static_cast<const BYTE*>(GlobalLock(block));
    if (!base)
        return paths;
    DROPFILES header{};
    // The header is copied out only when the block can hold it; otherwise it stays zeroed and the
    // next test refuses the block.
    if (bytes >= sizeof header)
        std::memcpy(&header, base, sizeof header);
    // The names may start neither inside the header nor past the block. A start exactly at the
    // block's end passes and gives an empty list.
    if (bytes < sizeof header || header.pFiles < sizeof header || header.pFiles > bytes)
    {
        GlobalUnlock(block);
        return paths;
    }
    if (header.fWide)
    {
        // The division drops an odd last byte. Copying into a string also avoids reading 16-bit
        // units from an offset that may be odd.
        size_t count = (bytes - header.pFiles) / sizeof(WCHAR);
        std::u16string all(count, u'\0');
        std::memcpy(all.data(), base + header.pFiles, count * sizeof(WCHAR));
        // An empty name ends the list. For a, NUL, b, c, NUL, NUL the loop takes "a" at 0 and "bc"
        // at 2, then stops at 5 on the second NUL.
        for (size_t at = 0; at < count && all[at];)
        {
            size_t end = all.find(u'\0', at);
            if (end == std::u16string::npos)
                end = count; // no terminator before the block ends: the rest is the last name
            paths.push_back(all.substr(at, end - at));
            // After an unterminated last name this is one past count, which the loop's bound check
            // catches before all[at] is read.
            at = end + 1;
        }
    }
    else
    {
        // Without fWide the names are single bytes, taken as UTF-8 and split by the same rules as
        // the wide list.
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

// ---- pictures: CF_DIB blocks and the desktop's images ----

unsigned MaskedByte(DWORD pixel, DWORD mask)
{
    // A zero mask has no lowest set bit, so the search below would shift beyond the 32 bits.
    if (!mask)
        return 0;
    // Finds where the field begins and how many adjacent bits it has: 0x07E0 gives shift 5 and
    // width 6.
    int shift = 0, width = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1u))
        ++width;
    const unsigned v = (pixel & mask) >> shift;
    // Wide fields keep their top 8 bits: a 10-bit 1023 becomes 255.
    if (width >= 8)
        return v >> (width - 8);
    const unsigned top = (1u << width) - 1; // a field of fewer bits spread over 0..255
    // Adding top / 2 rounds to the nearest value. For 5 bits top is 31, so 16 gives (4080 + 15) /
    // 31 = 132 and 31 gives 255.
    return (v * 255 + top / 2) / top;
}

// A CF_DIB block as an image; a null image for a block that is not a picture
// this layer reads (every size and offset is checked against the block).
QImage DibImage(HGLOBAL block)
{
    const SIZE_T size = GlobalSize(block);
    const auto* base = static_cast<const BYTE*>(GlobalLock(block));
    if (!base)
        return {};
    QImage image;
    BITMAPINFOHEADER h{};
    // In a block too short for the header h stays zero, so the bit count is 0 and the format is
    // not known.
    if (size >= sizeof h)
        std::memcpy(&h, base, sizeof h);
    const int bits = h.biBitCount;
    const bool bitfields = h.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32);
    const bool known = (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
                       (h.biCompression == BI_RGB || bitfields);
    // The limits on width and height keep the negation of the height and the 64-bit size sums
    // below from overflowing.
    if (size >= sizeof h && known && h.biSize >= sizeof h && h.biSize <= size && h.biWidth > 0 && h.biHeight != 0 &&
        h.biHeight > -0x8000000 && h.biWidth < 0x8000000 && h.biPlanes == 1)
    {
        // A negative height marks rows stored top to bottom; its magnitude is the row count.
        const long long rows = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
        // A zero biClrUsed means a full palette for up to 8 bits (16 entries for 4 bits) and no
        // palette for deeper pixels.
        const long long entries = h.biClrUsed ? h.biClrUsed : (bits <= 8 ? 1 << bits : 0);
        // With the plain header the three bitfield masks follow it and take 12 bytes. A longer
        // header has them inside, already counted in biSize.
        long long at = h.biSize + (bitfields && h.biSize == sizeof h ? 12 : 0);
        // The layouts used without explicit masks: 5-5-5 for 16 bits, 8-8-8 for 32.
        DWORD masks[3] = {bits == 16 ? 0x7C00u : 0xFF0000u, bits == 16 ? 0x03E0u : 0xFF00u, bits == 16 ? 0x1Fu : 0xFFu};
        // The masks lie at the same offset in both header forms, right after the first sizeof h
        // bytes.
        if (bitfields && static_cast<SIZE_T>(sizeof h + 12) <= size)
            std::memcpy(masks, base + sizeof h, 12);
        const BYTE* table = base + at;
        // The palette is skipped for deeper pixels too, since such a picture may still carry one
        // that its pixels don't use.
        at += 4 * entries;
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
        // bytes rather than 15.
        const long long stride = (static_cast<long long>(h.biWidth) * bits + 31) / 32 * 4;
        // The pixels come last, so this bound covers the masks and the palette before them as
        // well. It must pass before any row is read.
        if ((bits > 8 || entries <= (1 << bits)) && at + stride * rows <= static_cast<long long>(size) &&
            stride * rows < (1ll << 31))
        {
            // The format has no alpha, so a fourth byte in 32-bit pixels is lost here.
            image = QImage(h.biWidth, static_cast<int>(rows), QImage::Format_RGB32);
            for (int y = 0; y < static_cast<int>(rows); ++y)
            {
                const BYTE* in = base + at + stride * (h.biHeight < 0 ? y : rows - 1 - y);
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < h.biWidth; ++x)
                {
                    if (bits <= 8)
                    {
                        // The leftmost pixel is in the highest bits. For 4 bits a byte 0xA3 gives
                        // 10, then 3; for 1 bit, pixel 3 is shifted down by 4.
                        const int index = bits == 8 ? in[x] : bits == 4 ? (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15
                                                                        : (in[x >> 3] >> (7 - (x & 7))) & 1;
                        // An index beyond a short palette takes its last entry, which keeps the
                        // read inside the table. Entries are stored blue, green, red.
                        const BYTE* q = table + 4 * std::min<long long>(index, entries ? entries - 1 : 0);
                        out[x] = entries ? qRgb(q[2], q[1], q[0]) : qRgb(0, 0, 0);
                    }
                    else if (bits == 24)
                        out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                    else
                    {
                        // Zeroed first because a 16-bit pixel fills only the low two bytes.
                        DWORD v = 0;
                        std::memcpy(&v, in + x * (bits / 8), static_cast<size_t>(bits / 8));
                        out[x] = qRgb(MaskedByte(v, masks[0]), MaskedByte(v, masks[1]), MaskedByte(v, masks[2]));
                    }
                }
            }
        }
    }
    GlobalUnlock(block);
    return image;
}

// An image as a CF_DIB block: 24-bit rows, or 32-bit with its alpha when it has one.
HGLOBAL ImageDib(const QImage& source)
{
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int bits = alpha ? 32 : 24;
    // The same 4-byte row padding that DibImage expects. The block is allocated zeroed, so the
    // padding bytes need no writing.
    const SIZE_T stride = (static_cast<SIZE_T>(image.width()) * bits + 31) / 32 * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                sizeof(BITMAPINFOHEADER) + stride * static_cast<SIZE_T>(image.height()));
    if (!block)
        return nullptr;
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    // The positive height declares rows stored bottom up, which the loop below has to match.
    // BI_RGB allows the image size to be left 0.
    const BITMAPINFOHEADER h{sizeof h, image.width(), image.height(), 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(base, &h, sizeof h);
    for (int y = 0; y < image.height(); ++y)
    {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        BYTE* out = base + sizeof h + stride * static_cast<SIZE_T>(image.height() - 1 - y);
        for (int x = 0; x < image.width(); ++x, out += bits / 8)
        {
            out[0] = static_cast<BYTE>(qBlue(in[x]));
            out[1] = static_cast<BYTE>(qGreen(in[x]));
            out[2] = static_cast<BYTE>(qRed(in[x]));
            if (alpha)
                out[3] = static_cast<BYTE>(qAlpha(in[x]));
        }
    }
    GlobalUnlock(block);
    return block;
}

// The desktop's list of copied or cut files, and our "Preferred DropEffect"
// (2 a cut) that says which.
constexpr const char* kCopiedFilesType = "x-special/gnome-copied-files";
constexpr const char16_t* kPreferredDropEffect = u"Preferred DropEffect";
constexpr DWORD kEffectMove = 2;

UINT RegisterFormat(const std::u16string& name);

// The 32-bit "Preferred DropEffect" the clipboard holds; 0 without one (the clipboard's lock held).
DWORD PreferredEffect()
{
    // Lower-cased the way RegisterFormat stores its keys. The lookup is done by hand so that
    // merely asking does not register the name.
    std::u16string key(kPreferredDropEffect);
    for (auto& c : key)
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    const auto format = formats.find(key);
    const auto block = format == formats.end() ? contents.end() : contents.find(format->second);
    // A block too small for the value counts as absent, so the copy below stays inside it.
    if (block == contents.end() || GlobalSize(block->second) < sizeof(DWORD))
        return 0;
    DWORD effect = 0;
    std::memcpy(&effect, GlobalLock(block->second), sizeof effect);
    GlobalUnlock(block->second);
    return effect;
}

// The text, the local files and the picture desktop data offers, as this layer reads them.
void ReadOffer(const QMimeData* data, QString& text, QList<QUrl>& urls, QImage& image)
{
    // A missing offer or kind gives an empty value, so callers can compare and test the results
    // without asking what was there. Only local files are kept, as a file list holds paths and not
    // web addresses.
    text = data && data->hasText() ? data->text() : QString();
    urls.clear();
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                urls.push_back(url);
    image = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
}

// The number of a registered format's name (the clipboard's lock held).
UINT RegisterFormat(const std::u16string& name)
{
    std::u16string key(name);
    for (auto& c : key)
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    // emplace leaves an existing entry alone. If "HTML Format" was registered first as 0xC000,
    // "html format" finds that entry and returns 0xC000 too, and nextFormat does not move.
    auto [it, added] = formats.emplace(key, nextFormat);
    if (added)
        formatNames[nextFormat++] = name;
    return it->second;
}

// Takes text or files another program put on the desktop's clipboard.
void ReadDesktop()
{
    // Off the GUI thread the contents stay as they are.
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    const QMimeData* data = clip->mimeData();
    if (!data)
        return;
    QString text;
    QList<QUrl> urls;
    QImage image;
    ReadOffer(data, text, urls, image);
    // An offer without text, local files or a picture leaves the contents untouched, even if it
    // carries other types.
    if (text.isEmpty() && urls.isEmpty() && image.isNull())
        return;
    const QByteArray copiedFiles = data->data(QString::fromLatin1(kCopiedFilesType));
    // The desktop still shows what was last exchanged. Keeping our own blocks matters, because
    // they may include formats that never went to the desktop and would be lost in a re-read.
    if (published && text == lastText && urls == lastUrls && image == lastImage && copiedFiles == lastCopiedFiles)
        return;
    FreeContents();
    // The new contents come from outside, so no window here owns them.
    owner = nullptr;
    if (!text.isEmpty())
        if (HGLOBAL block = TextBlock(U16(text)))
            contents[CF_UNICODETEXT] = block;
    if (!urls.isEmpty())
    {
        std::vector<std::u16string> paths;
        for (const QUrl& url : urls)
            paths.push_back(U16(url.toLocalFile()));
        // The map takes over the new block. When allocation fails the format is simply left out
        // and the others are still taken.
        if (HGLOBAL block = win::MakeFileListBlock(paths))
            contents[CF_HDROP] = block;
        // A file manager's cut: pasted here, its files move.
        if (copiedFiles.startsWith("cut\n"))
            if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD)))
            {
                const DWORD effect = kEffectMove;
                std::memcpy(GlobalLock(block), &effect, sizeof effect);
                GlobalUnlock(block);
                // The same place a program here would put it, so that PreferredEffect and
                // GetClipboardData find the cut.
                contents[RegisterFormat(kPreferredDropEffect)] = block;
            }
    }
    if (!image.isNull())
        if (HGLOBAL block = ImageDib(image))
            contents[CF_DIB] = block;
    // Blocks under registered format names, as drags carry them.
    const QString prefix = QString::fromStdString(win::MimeTypeOfFormat(u""));
    // The type made for an empty name, less its last character, is the opening to look for, and a
    // quote must close it. If that type has 10 characters, one of 14 has its name in the 4
    // characters from position 9. The size test refuses an empty name.
    for (const QString& type : data->formats())
        if (type.startsWith(prefix.chopped(1)) && type.endsWith(QLatin1Char('"')) && type.size() > prefix.size())
        {
            const QByteArray bytes = data->data(type);
            const QString name = type.mid(prefix.size() - 1, type.size() - prefix.size());
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes.size()));
            if (!block)
                continue;
            if (!bytes.isEmpty())
                std::memcpy(GlobalLock(block), bytes.constData(), static_cast<size_t>(bytes.size()));
            GlobalUnlock(block);
            const UINT format = RegisterFormat(U16(name));
            // The format may already hold a block, such as the drop effect made above for a cut.
            // It is freed before its entry is overwritten.
            if (auto old = contents.find(format); old != contents.end())
                GlobalFree(old->second);
            contents[format] = block;
        }
    // Noted after a read as well, so that opening the clipboard again does not rebuild the same
    // contents and free blocks already handed out.
    lastText = text;
    lastCopiedFiles = copiedFiles;
    lastUrls = urls;
    lastImage = image;
    published = true;
}

// The fragment of an "HTML Format" text: the bytes between the offsets its
// header gives as StartFragment and EndFragment; empty when they are not
// both there or do not lie inside the text.
std::string HtmlFormatFragment(const std::string& text)
{
    // Reads the decimal number right after the key's first occurrence: "StartFragment:0105" gives
    // 105. It returns -1 when the key or its digits are missing, which keeps that case apart from
    // a real 0.
    auto offset = [&](const char* key) -> long long {
        const size_t at = text.find(key);
        if (at == std::string::npos)
            return -1;
        size_t digit = at + std::strlen(key);
        long long value = 0;
        bool any = false;
        // Stopping once the value reaches 2^40 keeps a long run of digits from overflowing.
        while (digit < text.size() && text[digit] >= '0' && text[digit] <= '9' && value < (1LL << 40))
        {
            value = value * 10 + (text[digit++] - '0');
            any = true;
        }
        return any ? value : -1;
    };
    const long long start = offset("StartFragment:"), end = offset("EndFragment:");
    // The text ends at its first NUL, if it has one, since the block it came from may be larger
    // than the text.
    const auto size = static_cast<long long>(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    // Offsets count from the start of the whole text, header included. Equal offsets pass and give
    // an empty fragment.
    if (start < 0 || end < start || end > size)
        return {};
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Hands the text, the file list and the picture the clipboard holds to the
// desktop, and notes them as the desktop reports them back (a list of files
// may come back with a text of its own), so that they are known as ours.
void Publish()
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    auto text = contents.find(CF_UNICODETEXT);
    auto files = contents.find(CF_HDROP);
    auto picture = contents.find(CF_DIB);
    // A picture DibImage can't read comes back null and is treated below as if there were none.
    QImage image = picture != contents.end() ? DibImage(picture->second) : QImage();
    // Blocks of registered formats go as the MIME types drags give them.
    std::vector<std::pair<QString, QByteArray>> registered;
    for (const auto& [format, block] : contents)
        if (auto name = formatNames.find(format); name != formatNames.end())
            if (const void* bytes = GlobalLock(block))
            {
                registered.emplace_back(QString::fromStdString(win::MimeTypeOfFormat(name->second)),
                                        QByteArray(static_cast<const char*>(bytes),
                                                   static_cast<qsizetype>(GlobalSize(block))));
                GlobalUnlock(block);
            }
    // With nothing to offer, the desktop keeps what it has.
    if (text == contents.end() && files == contents.end() && image.isNull() && registered.empty())
        return;
    // Each call builds the whole offer anew, because setMimeData replaces the previous one
    // entirely.
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : registered)
        data->setData(type, bytes);
    // An "HTML Format" block is also offered as "text/html": its fragment.
    for (const auto& [format, block] : contents)
        if (auto name = formatNames.find(format);
            name != formatNames.end() && QString::fromStdU16String(name->second).compare(u"HTML Format", Qt::CaseInsensitive) == 0)
            if (const void* bytes = GlobalLock(block))
            {
                const std::string text(static_cast<const char*>(bytes), GlobalSize(block));
                GlobalUnlock(block);
                // Without a usable fragment only "text/html" is left out; the block still goes
                // under its own type.
                if (const std::string fragment = HtmlFormatFragment(text); !fragment.empty())
                    data->setHtml(QString::fromUtf8(fragment.data(), static_cast<qsizetype>(fragment.size())));
            }
    if (files != contents.end())
    {
        const QList<QUrl> urls = FileUrls(files->second);
        data->setUrls(urls);
        // File managers paste our files from their own list: "copy" or
        // "cut" (a "Preferred DropEffect" of 2), then one URI a line.
        QByteArray copied = PreferredEffect() == kEffectMove ? "cut" : "copy";
        // The line break goes before each URI and none ends the list: a cut of two files is "cut",
        // then two lines. ReadDesktop looks for the "cut" and its line break.
        for (const QUrl& url : urls)
            copied += "\n" + url.toEncoded();
        data->setData(QString::fromLatin1(kCopiedFilesType), copied);
    }
    if (text != contents.end())
        data->setText(Q(BlockText(text->second)));
    if (!image.isNull())
        data->setImageData(image);
    clip->setMimeData(data); // the clipboard owns it
    // Read back through the same ReadOffer that ReadDesktop uses, so the next comparison is
    // between like values. Noting what was sent could differ from what is reported and make our
    // own data look foreign.
    ReadOffer(clip->mimeData(), lastText, lastUrls, lastImage);
    lastCopiedFiles = clip->mimeData()->data(QString::fromLatin1(kCopiedFilesType));
    published = true;
}
} // namespace

// Fails while another window has the clipboard open; the same window may open it again.
BOOL OpenClipboard(HWND hwnd)
{
    std::lock_guard lock(clipMutex);
    if (isOpen && opener != hwnd)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The desktop is read only on the change from closed to open. Blocks fetched while it is open
    // are therefore not replaced by another program's copy.
    if (!isOpen)
        ReadDesktop();
    isOpen = true;
    opener = hwnd;
    return TRUE;
}

// Nothing is published here, as SetClipboardData has already done so, and the owner stays as it
// was.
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
    // Ownership passes on emptying, not on opening: a window that only reads does not become the
    // owner.
    owner = opener;
    // An empty clipboard is published too, so stale desktop text is not read back.
    if (QClipboard* clip = DesktopClipboard())
    {
        clip->clear();
        // The noted values must match the cleared desktop, or later contents equal to the old ones
        // would be taken for our own and not read.
        lastText.clear();
        lastUrls.clear();
        lastImage = QImage();
        lastCopiedFiles.clear();
        published = true;
    }
    return TRUE;
}

// On success the clipboard owns the block and the caller must not free it; on failure it remains
// the caller's.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    std::lock_guard lock(clipMutex);
    if (!isOpen)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // A null handle is refused, so data has to be supplied at once and can't be promised for
    // later.
    if (format == 0 || !data || (GlobalFlags(data) & GMEM_INVALID_HANDLE))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = contents.find(format);
    // Setting the handle that is already stored must not free it, since it goes straight back into
    // the map.
    if (it != contents.end() && it->second != data)
        GlobalFree(it->second);
    contents[format] = data;
    // Publishing after each format keeps the order of calls free: a "Preferred DropEffect" set
    // after the file list turns the offered "copy" into "cut". Other formats stay inside the
    // process.
    if (format == CF_UNICODETEXT || format == CF_HDROP || format == CF_DIB || formatNames.count(format))
        Publish();
    return data;
}

// The block still belongs to the clipboard. It is valid until the clipboard is emptied, the format
// is replaced or new desktop contents are read, so callers copy from it and don't free it.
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

// May be called without opening the clipboard, in which case it first takes in what the desktop
// has now.
BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard lock(clipMutex);
    if (!isOpen)
        ReadDesktop();
    return contents.count(format) ? TRUE : FALSE;
}

// Counts what is held in the process without reading the desktop first.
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
    std::lock_guard lock(clipMutex);
    // The lock must be held here, as RegisterFormat changes both name maps and the counter.
    return RegisterFormat(name);
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int size)
{
    std::lock_guard lock(clipMutex);
    auto it = formatNames.find(format);
    // Predefined formats such as CF_DIB are not in this map, so asking for their names fails here
    // too.
    if (it == formatNames.end() || !name || size <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Leaves room for the terminator and cuts a longer name: with size 5, "HTML Format" gives
    // "HTML" and returns 4.
    const size_t n = std::min<size_t>(it->second.size(), static_cast<size_t>(size - 1));
    std::copy_n(it->second.data(), n, name);
    name[n] = 0;
    return static_cast<int>(n);
}

// Null after contents were taken from the desktop, until a window empties the clipboard again.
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
    // This index asks for the number of files and not for a name.
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(paths.size());
    if (index >= paths.size())
        return 0;
    const std::u16string& path = paths[index];
    // Without a buffer the result is the length without its terminator, so the caller must
    // allocate one unit more.
    if (!buffer)
        return static_cast<UINT>(path.size());
    if (size == 0)
        return 0;
    // A path of 10 units with size 4 is cut to 3 units and a NUL, and 3 is returned.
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
    // The point is filled in either way; the result only tells whether it lies in the client area.
    return header.fNC ? FALSE : TRUE;
}

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    if (!IsWindow(hwnd))
        return;
    // The window's extended style itself is the record of accepting files. Reading it first
    // preserves the other style bits.
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, accept ? (style | WS_EX_ACCEPTFILES) : (style & ~WS_EX_ACCEPTFILES));
}

// Frees the whole block, so the handle can't be used for further queries.
void DragFinish(HDROP drop)
{
    if (drop)
        GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(drop)));
}

namespace win
{
// Builds the layout FileListPaths reads; the caller owns the block. An empty path would put the
// closing NUL early and hide the names after it.
HGLOBAL MakeFileListBlock(const std::vector<std::u16string>& paths, POINT point, BOOL nonClient)
{
    size_t chars = 1; // the list's final NUL
    // Each name takes its length and a NUL: "a" and "bc" need 1 + 2 + 3 = 6 units, the same number
    // that all holds at the end.
    for (const auto& p : paths)
        chars += p.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(WCHAR));
    if (!block)
        return nullptr;
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    // The names start right after the header, and the final TRUE marks them as 16-bit text.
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
// Asks the desktop directly, bypassing the contents map. An empty result may mean no clipboard, no
// such type or no bytes.
std::string DesktopClipboardData(const char* mimeType)
{
    QClipboard* clip = DesktopClipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data)
        return {};
    QByteArray bytes = data->data(QString::fromUtf8(mimeType));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

Image DesktopClipboardImage()
{
    Image out;
    QClipboard* clip = DesktopClipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return out;
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
    out.width = image.width();
    out.height = image.height();
    for (int y = 0; y < image.height(); ++y)
    {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Copies width pixels a line, so the result is packed without any row padding the image
        // may have.
        out.argb.insert(out.argb.end(), line, line + image.width());
    }
    return out;
}

// The argb vector must hold at least width * height pixels, as only the dimensions are checked.
// The noted last values are left alone, so the picture reads as another program's.
void PutDesktopClipboardImage(const Image& picture)
{
    QClipboard* clip = DesktopClipboard();
    if (!clip || picture.width <= 0 || picture.height <= 0)
        return;
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    // Copied line by line because scanLine gives each row's own start, whatever the image's
    // stride.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.argb.data() + static_cast<size_t>(y) * picture.width,
                    static_cast<size_t>(picture.width) * 4);
    clip->setImage(image);
}

void PutDesktopClipboardData(const char* mimeType, const std::string& bytes)
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromUtf8(mimeType), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Replaces the whole offer, leaving this one type on the desktop.
    clip->setMimeData(data);
}
// Puts all the types in one offer, as a program that copies several forms at once would. Separate
// calls to PutDesktopClipboardData would leave only the last.
void PutDesktopClipboardItems(const std::vector<std::pair<std::string, std::string>>& items)
{
    QClipboard* clip = DesktopClipboard();
    if (!clip)
        return;
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : items)
        data->setData(QString::fromStdString(type), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clip->setMimeData(data);
}
} // namespace win::test
