// Loading compiled resource files and the resources in them.

#include "Platform/windows/Resource.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"

#include "GdiObjects.h"
#include "ResourceFormat.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace win
{
namespace
{
// One directory record of a loaded module. FindResourceW hands out its address as the HRSRC, so a
// module's entries must not move or change once the module is registered.
struct Entry
{
    unsigned type;
    std::uint32_t id;
    // Counted from the start of Module::data, not from the record's own header.
    std::size_t offset;
    std::uint32_t size;
};

// A loaded resource file: its raw bytes and an index into them. The vectors are filled before the
// module enters the map and only read after that, so readers need no lock once they hold the
// shared_ptr.
struct Module
{
    std::vector<BYTE> data;
    std::vector<Entry> entries;
    // Searches in file order, so the first of two entries with the same type and id wins. The
    // result points into entries and lives only as long as the module.
    const Entry* Find(unsigned type, std::uint32_t id) const
    {
        for (auto& e : entries)
            if (e.type == type && e.id == id)
                return &e;
        return nullptr;
    }
};

// Guards the module map and nextModule. defaultModule is atomic because it is also read and
// written without this lock.
std::mutex modulesMutex;
std::map<std::uintptr_t, std::shared_ptr<Module>>& Modules()
{
    static std::map<std::uintptr_t, std::shared_ptr<Module>> modules;
    return modules;
}
// Handles are plain numbers used as map keys, not addresses. Each load adds 0x10 before use, so
// the first handle is 0x400010, and a freed module's number is not given to the next one.
std::uintptr_t nextModule = 0x400000;
std::atomic<HINSTANCE> defaultModule{nullptr};

// Turns a handle into its module, with null standing for the default module. The returned
// shared_ptr keeps the bytes alive for the caller even if FreeResourceModule drops the map's
// reference meanwhile.
std::shared_ptr<Module> ModuleOf(HINSTANCE h)
{
    if (!h)
        h = defaultModule;
    std::lock_guard lock(modulesMutex);
    auto it = Modules().find(reinterpret_cast<std::uintptr_t>(h));
    return it == Modules().end() ? nullptr : it->second;
}

// A resource's bytes, or null (ERROR_RESOURCE_NAME_NOT_FOUND).
const Entry* Lookup(const std::shared_ptr<Module>& m, unsigned type, LPCWSTR name)
{
    // Only numbered resources exist in these files, so a string name is simply not found. A
    // missing module is reported with a different error than a missing resource.
    if (!m || !IS_INTRESOURCE(name))
    {
        SetLastError(m ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const Entry* e = m->Find(type, static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(name)));
    if (!e)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return e;
}

// Qt recognises the picture format from the bytes. The result is a null image if they can't be
// decoded, else ARGB32, which SectionOf and MaskOf rely on when they treat a pixel as four bytes
// with alpha on top.
QImage ImageOf(const BYTE* data, std::size_t size)
{
    QImage img;
    img.loadFromData(data, static_cast<int>(size));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32);
}

// Reads a count and then that many items, appending to out. A popup item is followed at once by
// its own count and children, so the recursion consumes the stream in exactly the order it is
// stored.
void ReadMenu(ResourceReader& r, std::vector<MenuItemTemplate>& out, int depth)
{
    std::uint32_t count = r.U32();
    // The top level is depth 0, so menus may nest down to depth 16. An item takes more than one
    // byte, so a count above the bytes left can't be true and is refused before the loop. Setting
    // bad also stops the loops of the outer levels.
    if (depth > 16 || count > r.Left())
    {
        r.bad = true;
        return;
    }
    for (std::uint32_t i = 0; i < count && !r.bad; ++i)
    {
        MenuItemTemplate item;
        item.id = r.U32();
        item.flags = r.U32();
        item.text = r.Str();
        if (item.flags & MF_POPUP)
            ReadMenu(r, item.items, depth + 1);
        out.push_back(std::move(item));
    }
}
} // namespace

// Reads the whole file, checks the signature and indexes every entry before anything is
// registered. One broken entry rejects the file with ERROR_BAD_FORMAT; a count of zero gives a
// valid, empty module.
HINSTANCE LoadResourceModule(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto m = std::make_shared<Module>();
    m->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ResourceReader r(m->data.data(), m->data.size());
    // The size test comes first, so memcmp has four bytes to compare and both header words are
    // there to be read.
    bool ok = m->data.size() >= 8 && std::memcmp(m->data.data(), "LRS1", 4) == 0;
    if (ok)
    {
        // Steps over the signature, which was compared above.
        r.U32();
        std::uint32_t count = r.U32();
        for (std::uint32_t i = 0; i < count && ok; ++i)
        {
            Entry e{};
            e.type = r.U16();
            // Skips the 16-bit word between type and id; its value is not used.
            r.U16();
            e.id = r.U32();
            e.size = r.U32();
            e.offset = static_cast<std::size_t>(r.Here() - m->data.data());
            // The data must lie wholly inside the file. Later readers build pointers from offset
            // and size without checking them again.
            if (r.bad || r.Left() < e.size)
            {
                ok = false;
                break;
            }
            m->entries.push_back(e);
            // Data is padded to a multiple of four: a size of 5 skips 8 bytes, a size of 8 skips
            // 8. The skip is capped at the bytes left, so the last entry may lack its padding.
            std::size_t skip = (e.size + 3u) & ~3u;
            ResourceReader rest(r.Here() + std::min<std::size_t>(skip, r.Left()), r.Left() - std::min<std::size_t>(skip, r.Left()));
            r = rest;
        }
        ok = ok && !r.bad;
    }
    if (!ok)
    {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    // Parsing ran without the lock, since no other thread could see the module yet. Only taking a
    // number and registering need it.
    std::lock_guard lock(modulesMutex);
    nextModule += 0x10;
    Modules()[nextModule] = m;
    return reinterpret_cast<HINSTANCE>(nextModule);
}

// Removes the map's reference; the bytes go when the last user lets go of its shared_ptr. Pointers
// obtained through FindResourceW, LoadResource or LoadStringW hold no reference, so they must not
// be used after this.
BOOL FreeResourceModule(HINSTANCE module)
{
    std::lock_guard lock(modulesMutex);
    // Clearing the default makes later null-handle lookups find no module instead of searching for
    // a number that is gone.
    if (defaultModule == module)
        defaultModule = nullptr;
    return Modules().erase(reinterpret_cast<std::uintptr_t>(module)) ? TRUE : FALSE;
}

void SetDefaultResourceModule(HINSTANCE module) { defaultModule = module; }
HINSTANCE GetDefaultResourceModule() { return defaultModule; }

// Fills a local template and moves it out at the end, so the caller's toolbar is unchanged when
// the call fails.
BOOL LoadToolbarTemplate(HINSTANCE module, LPCWSTR name, ToolbarTemplate& toolbar)
{
    auto m = ModuleOf(module);
    const Entry* e = Lookup(m, ResourceToolbar, name);
    if (!e)
        return FALSE;
    ResourceReader r(m->data.data() + e->offset, e->size);
    ToolbarTemplate t;
    t.buttonWidth = static_cast<int>(r.U32());
    t.buttonHeight = static_cast<int>(r.U32());
    const std::uint32_t count = r.U32();
    // Each command takes four bytes: with 8 bytes left, a count of 2 passes and 3 is refused.
    // After this test the loop can't run past the data.
    if (r.bad || count > r.Left() / 4)
        return FALSE;
    for (std::uint32_t i = 0; i < count; ++i)
        t.commands.push_back(r.U32());
    toolbar = std::move(t);
    return TRUE;
}

// The old contents of menu are cleared once the resource is found, and on a malformed one menu may
// hold the items read so far. Use it only when the result is TRUE.
BOOL LoadMenuTemplate(HINSTANCE module, LPCWSTR name, std::vector<MenuItemTemplate>& menu)
{
    auto m = ModuleOf(module);
    const Entry* e = Lookup(m, ResourceMenu, name);
    if (!e)
        return FALSE;
    ResourceReader r(m->data.data() + e->offset, e->size);
    menu.clear();
    ReadMenu(r, menu, 0);
    return !r.bad;
}

// Reads the fields in their stored order, so the statements must not be rearranged. As with menus,
// d is overwritten before the data is known to be good and counts only if the result is TRUE.
BOOL LoadDialogTemplate(HINSTANCE module, LPCWSTR name, DialogTemplate& d)
{
    auto m = ModuleOf(module);
    const Entry* e = Lookup(m, ResourceDialog, name);
    if (!e)
        return FALSE;
    ResourceReader r(m->data.data() + e->offset, e->size);
    d = DialogTemplate{};
    d.style = r.U32();
    d.exStyle = r.U32();
    d.x = r.I16();
    d.y = r.I16();
    d.cx = r.I16();
    d.cy = r.I16();
    d.fontPoints = r.U16();
    d.caption = r.Str();
    d.fontFace = r.Str();
    std::uint32_t count = r.U32();
    // A cheap bound on a damaged count. The exact end of the data is caught by r.bad inside the
    // loop.
    if (count > r.Left())
        return FALSE;
    for (std::uint32_t i = 0; i < count && !r.bad; ++i)
    {
        DialogItemTemplate item;
        item.className = r.Str();
        item.id = r.U32();
        item.text = r.Str();
        item.style = r.U32();
        item.exStyle = r.U32();
        item.x = r.I16();
        item.y = r.I16();
        item.cx = r.I16();
        item.cy = r.I16();
        d.items.push_back(std::move(item));
    }
    return !r.bad;
}

namespace
{
// The decoded pictures of an icon: its group's, or the one picture of a
// plain icon.
std::vector<QImage> IconImages(HINSTANCE module, LPCWSTR name)
{
    std::vector<QImage> images;
    auto m = ModuleOf(module);
    if (!m || !IS_INTRESOURCE(name))
        return images;
    const auto id = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(name));
    // A group takes precedence over a single icon with the same number. Its data is a count, then
    // for each picture a byte size and the picture itself.
    if (const Entry* g = m->Find(ResourceIconGroup, id))
    {
        ResourceReader r(m->data.data() + g->offset, g->size);
        std::uint32_t count = r.U32();
        for (std::uint32_t i = 0; i < count && !r.bad; ++i)
        {
            std::uint32_t size = r.U32();
            // A cut-off group ends here but keeps the pictures before it. One that can't be
            // decoded stays in the list as a null image, which is why LoadIconImage and
            // ModuleIconSources test for that.
            if (r.bad || size > r.Left())
                break;
            images.push_back(ImageOf(r.Here(), size));
            r.Skip(size);
        }
    }
    else if (const Entry* e = m->Find(ResourceIcon, id))
        images.push_back(ImageOf(m->data.data() + e->offset, e->size));
    return images;
}

// Copies an ARGB32 image, alpha included, into a new 32-bit DIB section. The caller owns the
// bitmap.
HBITMAP SectionOf(const QImage& img)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), img.width(), img.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp)
        return nullptr;
    const int stride = img.width() * 4;
    // A positive height makes the DIB bottom-up, so rows are written in reverse: with 16 rows,
    // image row 0 lands in DIB row 15. Rows of four-byte pixels need no padding.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<std::size_t>(img.height() - 1 - y) * stride,
                    img.constScanLine(y), static_cast<std::size_t>(stride));
    return bmp;
}

// Builds the one-bit mask that goes with SectionOf's colour bitmap: 1 (white) where the pixel is
// fully clear, 0 (black) where it has any alpha at all.
HBITMAP MaskOf(const QImage& img)
{
    // BITMAPINFO has room for one colour, and a one-bit bitmap needs two. Zero initialisation
    // makes the first one black.
    struct
    {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } bi{};
    bi.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), img.width(), img.height(), 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    bi.colors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp)
        return nullptr;
    // DIB rows are padded to 32 bits: a width of 16 gives 4 bytes, a width of 33 gives 8.
    const int stride = ((img.width() + 31) / 32) * 4;
    auto* out = static_cast<BYTE*>(bits);
    std::memset(out, 0, static_cast<std::size_t>(stride) * img.height());
    for (int y = 0; y < img.height(); ++y)
    {
        const auto* line = reinterpret_cast<const DWORD*>(img.constScanLine(y));
        BYTE* row = out + static_cast<std::size_t>(img.height() - 1 - y) * stride;
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1. Only ones
        // are written, so the buffer has to be zeroed first.
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] >> 24) == 0)
                row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
    return bmp;
}
} // namespace

std::vector<SIZE> IconImageSizes(HINSTANCE module, LPCWSTR name)
{
    std::vector<SIZE> sizes;
    for (const QImage& img : IconImages(module, name))
        sizes.push_back(SIZE{img.width(), img.height()});
    return sizes;
}

// Returns the picture of exactly this size and does no scaling; IconImageSizes tells which sizes
// exist. The caller owns the colour bitmap and, if it asked for one, the mask.
HBITMAP LoadIconImage(HINSTANCE module, LPCWSTR name, int width, int height, HBITMAP* mask)
{
    // Set first, so that every failing path leaves the caller with a null mask.
    if (mask)
        *mask = nullptr;
    for (const QImage& img : IconImages(module, name))
    {
        if (img.isNull() || img.width() != width || img.height() != height)
            continue;
        HBITMAP color = SectionOf(img);
        if (!color)
            return nullptr;
        if (mask)
        {
            *mask = MaskOf(img);
            if (!*mask)
            {
                // Colour and mask are handed over together or not at all, so the finished half is
                // released here.
                DeleteObject(color);
                return nullptr;
            }
        }
        return color;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// Looks only for a single icon or cursor entry, not for an icon group. A cursor's data starts with
// its hotspot as two 32-bit numbers, followed by the picture.
HICON LoadIconFromModule(HINSTANCE module, LPCWSTR name, bool cursor)
{
    auto m = ModuleOf(module);
    const Entry* e = Lookup(m, cursor ? ResourceCursor : ResourceIcon, name);
    if (!e)
        return nullptr;
    const BYTE* data = m->data.data() + e->offset;
    std::size_t size = e->size;
    POINT hotspot{0, 0};
    if (cursor)
    {
        ResourceReader r(data, size);
        hotspot.x = static_cast<LONG>(r.U32());
        hotspot.y = static_cast<LONG>(r.U32());
        // Leaving here on short data keeps the subtraction of 8 below from wrapping round.
        if (r.bad)
            return nullptr;
        data += 8;
        size -= 8;
    }
    return IconFromImage(ImageOf(data, size), !cursor, hotspot);
}

} // namespace win

using namespace win;

// Each string is an entry of its own, stored as 16-bit units whose number comes from the entry
// size rather than from a terminator.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int count)
{
    auto m = ModuleOf(instance);
    const Entry* e = Lookup(m, ResourceString, MAKEINTRESOURCEW(id));
    if (!buffer)
        return 0;
    // A missing string still leaves an empty, terminated buffer when there is room for one.
    if (!e)
    {
        if (count > 0)
            buffer[0] = 0;
        return 0;
    }
    auto* text = reinterpret_cast<const WCHAR*>(m->data.data() + e->offset);
    int length = static_cast<int>(e->size / 2);
    // With a count of zero, buffer is really the address of a pointer. The text it receives need
    // not be terminated, so the caller has to go by the returned length.
    if (count == 0)
    {
        // The caller gets a pointer into the loaded module.
        *reinterpret_cast<const WCHAR**>(buffer) = text;
        return length;
    }
    // One place is kept for the terminator: a string of 5 with a count of 4 copies 3 units and
    // ends at buffer[3]. A count of 1 writes only the terminator.
    int n = std::min(length, count - 1);
    std::copy_n(text, n, buffer);
    buffer[n] = 0;
    return n;
}

// The handle is the address of the Entry itself, which LoadResource and SizeofResource cast back.
// It belongs to the module and is not freed.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (!IS_INTRESOURCE(type))
        return nullptr;
    auto m = ModuleOf(module);
    const Entry* e = Lookup(m, static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(type)), name);
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(e));
}

// Calls proc for each resource of the type in ascending id order. The module handle is passed on
// as given, so null stays null in the callback.
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param)
{
    auto m = ModuleOf(module);
    if (!m || !proc || !IS_INTRESOURCE(type))
    {
        SetLastError(m ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    const auto wanted = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(type));
    // The ids are collected first, and no lock is held while proc runs, so the callback may load
    // resources or even free the module.
    std::vector<std::uint32_t> ids;
    for (const Entry& e : m->entries)
        if (e.type == wanted)
            ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    if (ids.empty())
    {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    // A callback that returns FALSE ends the walk, and the whole call then returns FALSE as well.
    for (std::uint32_t id : ids)
        if (!proc(module, type, MAKEINTRESOURCEW(id), param))
            return FALSE;
    return TRUE;
}

// The entry supplies the offset and the module the bytes, so module must be the one the handle was
// found in. The result points straight into the module's data, which is why LockResource has
// nothing to do.
HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    auto m = ModuleOf(module);
    if (!m || !resource)
        return nullptr;
    auto* e = reinterpret_cast<const Entry*>(resource);
    return m->data.data() + e->offset;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    return ModuleOf(module) && resource ? reinterpret_cast<const Entry*>(resource)->size : 0;
}

namespace
{
// The size grip: three diagonal ridges of a light and two shadow lines over
// the dialog face, in a square as wide as a scroll bar.
HBITMAP SizeGripBitmap()
{
    constexpr int kSide = 16;
    // COLORREF keeps red in the low byte and QRgb keeps it in the third, so the channels are taken
    // apart and put together again.
    auto colour = [](int index) {
        const COLORREF c = GetSysColor(index);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    QImage img(kSide, kSide, QImage::Format_ARGB32);
    img.fill(colour(COLOR_3DFACE));
    // d counts the diagonals from the corner's opposite one: 1 light, 2 and 3 shadow, three times.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // In the right-hand column (x = 15), y = 1 gives d = 1, light; y = 2 and 3 give
            // shadow; y = 4 gives d = 4, a gap in the face colour. The values 13 to 15 at the
            // bottom corner also stay face-coloured.
            const int d = x + y - (kSide - 1);
            if (d < 1 || d > 12 || d % 4 == 0)
                continue;
            img.setPixel(x, y, d % 4 == 1 ? colour(COLOR_3DHIGHLIGHT) : colour(COLOR_3DSHADOW));
        }
    return SectionOf(img);
}
} // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    // Only this one system bitmap is drawn here, and only for a null instance. Other names with a
    // null instance are looked up in the default module.
    if (!instance && IS_INTRESOURCE(name) && reinterpret_cast<std::uintptr_t>(name) == OBM_SIZE)
        return SizeGripBitmap();
    auto m = ModuleOf(instance);
    const Entry* e = Lookup(m, ResourceBitmap, name);
    if (!e)
        return nullptr;
    QImage img = ImageOf(m->data.data() + e->offset, e->size);
    if (img.isNull())
    {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    return SectionOf(img);
}

namespace
{
// One picture an icon or cursor can be made of, with its hotspot.
struct IconSource
{
    QImage image;
    // Measured in the picture's own pixels, so it has to be scaled together with the picture.
    // Icons leave it at 0,0.
    POINT hotspot{0, 0};
};

// The pictures of the module's icon (its group's, or its one picture) or
// cursor (one picture with its hotspot).
std::vector<IconSource> ModuleIconSources(HINSTANCE module, LPCWSTR name, bool cursor)
{
    std::vector<IconSource> out;
    if (!cursor)
    {
        for (QImage& img : IconImages(module, name))
            if (!img.isNull())
                out.push_back({std::move(img), POINT{0, 0}});
        return out;
    }
    auto m = ModuleOf(module);
    const Entry* e = Lookup(m, ResourceCursor, name);
    if (!e)
        return out;
    ResourceReader r(m->data.data() + e->offset, e->size);
    // Braces guarantee evaluation from left to right, so x is read before y. The reader then
    // stands at the picture.
    const POINT hotspot{static_cast<LONG>(r.U32()), static_cast<LONG>(r.U32())};
    if (r.bad)
        return out;
    QImage img = ImageOf(r.Here(), r.Left());
    if (!img.isNull())
        out.push_back({std::move(img), hotspot});
    return out;
}

// The pictures of an icon or cursor file (.ico, .cur, or any picture Qt
// reads) in the order of its directory; a cursor file's hotspots from it.
std::vector<IconSource> FileIconSources(LPCWSTR path)
{
    std::vector<IconSource> out;
    const QString name = QString::fromUtf16(path);
    // Filled only for cursor files. Position i belongs to the i-th picture the image reader
    // delivers, and a picture without a record gets 0,0.
    std::vector<POINT> hotspots;
    {
        // ICONDIR: reserved, type (2: cursor), count; 16-byte entries whose
        // words 2 and 3 are a cursor's hotspot.
        std::ifstream in(name.toStdString(), std::ios::binary);
        std::vector<unsigned char> head(6);
        constexpr int kCursorFile = 2;
        if (in.read(reinterpret_cast<char*>(head.data()), 6) && head[0] == 0 && head[1] == 0 &&
            (head[2] | head[3] << 8) == kCursorFile)
        {
            // Words are stored low byte first, so the bytes 3 and 0 mean 3.
            const int count = head[4] | head[5] << 8;
            for (int i = 0; i < count; ++i)
            {
                unsigned char entry[16];
                if (!in.read(reinterpret_cast<char*>(entry), sizeof entry))
                    break;
                hotspots.push_back(POINT{entry[4] | entry[5] << 8, entry[6] | entry[7] << 8});
            }
        }
    }
    QImageReader reader(name);
    for (int i = 0;; ++i)
    {
        // If even the first picture can't be read, the list stays empty and LoadIconOrCursor
        // reports the file as not found.
        QImage img = reader.read();
        if (img.isNull())
            break;
        out.push_back({img.convertToFormat(QImage::Format_ARGB32),
                       size_t(i) < hotspots.size() ? hotspots[size_t(i)] : POINT{0, 0}});
        if (!reader.jumpToNextImage())
            break;
    }
    return out;
}

// The picture that serves width x height: the same size, else the smallest
// larger one, else the largest.
const IconSource* ChooseIconSource(const std::vector<IconSource>& sources, int width, int height)
{
    const IconSource* larger = nullptr;
    const IconSource* largest = nullptr;
    const auto area = [](const IconSource& s) { return s.image.width() * s.image.height(); };
    for (const IconSource& s : sources)
    {
        if (s.image.width() == width && s.image.height() == height)
            return &s;
        // Both sides must be large enough, so a wide but low picture does not count as larger.
        if (s.image.width() >= width && s.image.height() >= height && (!larger || area(s) < area(*larger)))
            larger = &s;
        if (!largest || area(s) > area(*largest))
            largest = &s;
    }
    return larger ? larger : largest;
}

// Black and white, and either opaque or clear.
QImage Monochrome(const QImage& img)
{
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    constexpr int kHalf = 128;
    for (int y = 0; y < out.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
        {
            const QRgb p = line[x];
            // Weighted brightness from 0 to 255. Pure green gives 149 and turns white; pure red
            // gives 76 and pure blue 29, and both turn black.
            const int level = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
            // Alpha below one half becomes a pixel of all zeros, so clear areas carry no colour.
            line[x] = qAlpha(p) < kHalf ? 0u : level >= kHalf ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return out;
}

// Icons and cursors loaded with LR_SHARED: one handle per resource and size.
struct SharedKey
{
    std::uintptr_t module;
    std::uintptr_t id; // a numbered resource, else 0 and the name
    std::u16string name;
    UINT type;
    int width, height;
    UINT flags;
    auto operator<=>(const SharedKey&) const = default;
};
// Guards the map below. LoadIconOrCursor holds it from the lookup until the new handle is stored.
std::mutex sharedMutex;
std::map<SharedKey, HANDLE>& SharedImages()
{
    static std::map<SharedKey, HANDLE> images;
    return images;
}

// Gathers the candidate pictures, settles the size, returns a shared handle if one exists, and
// otherwise picks, scales and converts a picture into a new icon or cursor.
HANDLE LoadIconOrCursor(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    const bool cursor = type == IMAGE_CURSOR;
    const bool fromFile = (flags & LR_LOADFROMFILE) != 0;
    // The order of the tests matters: a numbered name is not an address, so it must be ruled out
    // before *name is read.
    if (fromFile && (IS_INTRESOURCE(name) || !name || !*name))
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The system's own: IDI_ icons and IDC_ cursors of no module.
    const auto id = IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : 0;
    constexpr std::uintptr_t kFirstSystem = 32512, kLastIcon = 32518, kLastCursor = 32651;
    // System numbers are handled by LoadCursorW and LoadIconW and skip the size and sharing logic
    // below. With an instance given, the same number means a resource of that module.
    if (!fromFile && !instance && id >= kFirstSystem && id <= (cursor ? kLastCursor : kLastIcon))
        return cursor ? static_cast<HANDLE>(LoadCursorW(nullptr, name)) : static_cast<HANDLE>(LoadIconW(nullptr, name));
    // Loaded before the shared lookup, because the size in the key may have to come from the first
    // picture.
    const std::vector<IconSource> sources = fromFile ? FileIconSources(name) : ModuleIconSources(instance, name, cursor);
    if (sources.empty())
    {
        SetLastError(fromFile ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Zero asks for the system's size with LR_DEFAULTSIZE, else the picture's own.
    const bool systemSize = (flags & LR_DEFAULTSIZE) != 0;
    const int width = cx ? cx : systemSize ? GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON) : sources.front().image.width();
    const int height = cy ? cy : systemSize ? GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON) : sources.front().image.height();
    // Zero has been replaced by now, so this mostly turns away negative sizes.
    if (width <= 0 || height <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A null instance is replaced by the default module, so both ways of naming it share one
    // handle. Files use module 0 and their name. Of the flags only LR_MONOCHROME changes the
    // picture, so only that one is kept.
    const SharedKey key{reinterpret_cast<std::uintptr_t>(fromFile ? nullptr : instance ? instance : GetDefaultResourceModule()),
                        id, IS_INTRESOURCE(name) ? std::u16string() : std::u16string(name), type, width, height,
                        flags & LR_MONOCHROME};
    const bool shared = (flags & LR_SHARED) != 0;
    // Locked only for shared images, and then until the function returns, so two threads asking
    // for the same key can't both create it.
    std::unique_lock lock(sharedMutex, std::defer_lock);
    if (shared)
    {
        lock.lock();
        auto it = SharedImages().find(key);
        if (it != SharedImages().end())
            return it->second;
    }
    // The list was found not to be empty above, so there is a picture to dereference.
    const IconSource& chosen = *ChooseIconSource(sources, width, height);
    QImage picture = chosen.image;
    POINT hotspot = chosen.hotspot;
    if (picture.width() != width || picture.height() != height)
    {
        // Has to come before the scaling, as it needs the old size: a hotspot at 8 in a width of
        // 32 moves to 8 * 48 / 32 = 12 in a width of 48.
        hotspot = POINT{static_cast<LONG>(hotspot.x * width / picture.width()),
                        static_cast<LONG>(hotspot.y * height / picture.height())};
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
    }
    // Done after scaling, because smoothing would bring greys and half-clear edges back.
    if (flags & LR_MONOCHROME)
        picture = Monochrome(picture);
    HICON made = IconFromImage(picture, !cursor, hotspot);
    // Only a handle that was really made is remembered, so a failed attempt is tried afresh next
    // time.
    if (shared && made)
    {
        // A shared icon outlives DestroyIcon, as the system's own do.
        if (auto icon = FindGdi<Icon>(made, GdiKind::Icon))
            icon->stock = true;
        SharedImages()[key] = made;
    }
    return made;
}

// A bitmap of the module, or with LR_LOADFROMFILE of the file `name`; null
// with the error set.
QImage BitmapPicture(HINSTANCE instance, LPCWSTR name, UINT flags)
{
    if (flags & LR_LOADFROMFILE)
    {
        // As with icons, a number or an empty name is ruled out before it can be used as a path.
        QImage img = IS_INTRESOURCE(name) || !name || !*name ? QImage() : QImage(QString::fromUtf16(name));
        if (img.isNull())
            SetLastError(ERROR_FILE_NOT_FOUND);
        return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32);
    }
    auto m = ModuleOf(instance);
    const Entry* e = Lookup(m, ResourceBitmap, name);
    if (!e)
        return {};
    QImage img = ImageOf(m->data.data() + e->offset, e->size);
    if (img.isNull())
        SetLastError(ERROR_BAD_FORMAT);
    return img;
}
} // namespace

// Sends icons and cursors to LoadIconOrCursor and handles bitmaps itself. LR_SHARED has no effect
// on bitmaps: each call makes a new one.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type == IMAGE_ICON || type == IMAGE_CURSOR)
        return LoadIconOrCursor(instance, name, type, cx, cy, flags);
    if (type != IMAGE_BITMAP)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // The system's bitmaps (no module, its own size).
    if (!(flags & LR_LOADFROMFILE) && !instance && IS_INTRESOURCE(name) &&
        reinterpret_cast<std::uintptr_t>(name) == OBM_SIZE)
        return LoadBitmapW(instance, name);
    QImage img = BitmapPicture(instance, name, flags);
    if (img.isNull())
        return nullptr;
    // A size given is stretched to; zero keeps the bitmap's own.
    const int width = cx > 0 ? cx : img.width(), height = cy > 0 ? cy : img.height();
    // The sides are independent and the proportions are not kept: a 16 x 16 bitmap with cx 32 and
    // cy 0 becomes 32 x 16. Converting back to ARGB32 afterwards restores the layout SectionOf
    // copies.
    if (width != img.width() || height != img.height())
        img = img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32);
    if (flags & LR_MONOCHROME)
        img = Monochrome(img);
    return SectionOf(img);
}

// ---- accelerators ------------------------------------------------------------------------------------------

namespace
{
// Accelerator tables live in the GDI object table to get their handles there. The kind does not
// tell them apart from palettes, so FindAccel goes by the C++ type.
struct AccelTable : GdiObject
{
    AccelTable() : GdiObject(GdiKind::Palette) {}
    std::vector<ACCEL> entries;
};
std::shared_ptr<AccelTable> FindAccel(HACCEL h)
{
    auto o = FindGdiObject(h);
    // Gives null for a handle to any other sort of object, and for an unknown one.
    return std::dynamic_pointer_cast<AccelTable>(o);
}
} // namespace

HACCEL CreateAcceleratorTableW(LPACCEL accel, int count)
{
    if (!accel || count <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto t = std::make_shared<AccelTable>();
    // The array is copied, so the caller keeps its own. The order is kept too, and
    // TranslateAcceleratorW searches in that order.
    t->entries.assign(accel, accel + count);
    return static_cast<HACCEL>(AddGdiObject(t));
}

int CopyAcceleratorTableW(HACCEL table, LPACCEL accel, int count)
{
    auto t = FindAccel(table);
    if (!t)
        return 0;
    // Without a buffer the call only reports how many entries there are, so a caller can size one
    // and call again.
    if (!accel)
        return static_cast<int>(t->entries.size());
    int n = std::min<int>(count, static_cast<int>(t->entries.size()));
    std::copy_n(t->entries.begin(), n, accel);
    return n;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    // Makes sure the handle is an accelerator table, so that another kind of object isn't removed
    // through this call.
    if (!FindAccel(table))
        return FALSE;
    RemoveGdiObject(table);
    return TRUE;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    auto m = ModuleOf(instance);
    const Entry* e = Lookup(m, ResourceAccelerator, name);
    if (!e)
        return nullptr;
    ResourceReader r(m->data.data() + e->offset, e->size);
    std::uint32_t count = r.U32();
    // Each entry is three 32-bit numbers, 12 bytes: with 30 bytes left, at most 2 entries are
    // accepted. The numbers are then narrowed to the sizes ACCEL uses.
    if (count > r.Left() / 12)
        return nullptr;
    std::vector<ACCEL> list;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ACCEL a{};
        a.fVirt = static_cast<BYTE>(r.U32());
        a.key = static_cast<WORD>(r.U32());
        a.cmd = static_cast<WORD>(r.U32());
        list.push_back(a);
    }
    // An empty table counts as a failure, in line with CreateAcceleratorTableW, which refuses a
    // count of zero.
    if (r.bad || list.empty())
        return nullptr;
    return CreateAcceleratorTableW(list.data(), static_cast<int>(list.size()));
}

// Returns 1 when the message was turned into a command, which tells the message loop not to
// translate and dispatch it as well.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg)
{
    auto t = FindAccel(table);
    if (!t || !msg || !IsWindow(hwnd))
        return 0;
    // Keys pressed together with Alt arrive as the SYS variants, so both forms are accepted.
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    // GetKeyState is negative while a key is held down. The bits are built in the form of fVirt so
    // they can be compared directly.
    BYTE mods = static_cast<BYTE>((GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                                  (GetKeyState(VK_MENU) < 0 ? FALT : 0));
    for (const ACCEL& a : t->entries)
    {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages.
        if (virt != keyDown || a.key != static_cast<WORD>(msg->wParam))
            continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Character entries skip this test, so whatever modifiers are down make no difference to
        // them.
        if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods)
            continue;
        // The 1 in the high word marks the command as coming from an accelerator. The first match
        // ends the search, so a later duplicate has no effect.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
