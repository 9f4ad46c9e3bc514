// Image lists and the process's list of file-type icons.

#include "Platform/windows/ImageList.h"

#include "GdiObjects.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace
{
// The colour depth of a list's ILC_ flags (ILC_COLORDDB sets all its bits).
constexpr UINT kColorDepthBits = ILC_COLORDDB;

struct ImageListData
{
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    COLORREF background = CLR_NONE;
    std::vector<QImage> images; // ARGB32, straight alpha, cx x cy
    std::array<int, 16> overlays{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

std::mutex g_listsLock;
std::map<std::uintptr_t, std::shared_ptr<ImageListData>> g_lists;
std::uintptr_t g_nextList = 0x7000000;

std::shared_ptr<ImageListData> ListOf(HIMAGELIST handle)
{
    std::lock_guard lock(g_listsLock);
    auto it = g_lists.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == g_lists.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

// Each list is used from one thread at a time, as on Windows; the lock only
// guards the table and the system lists, which any thread may extend.
std::recursive_mutex g_systemLock;

QImage Blank(int cx, int cy)
{
    QImage image(cx, cy, QImage::Format_ARGB32);
    image.fill(0);
    return image;
}

QImage ScaledTo(const QImage& image, int cx, int cy)
{
    if (image.width() == cx && image.height() == cy)
        return image;
    // Filter premultiplied so transparent pixels lend no colour.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

// The pictures of a bitmap (several side by side) with transparency from a
// mask bitmap or a mask colour, as the list's kind asks.
bool PicturesOf(const ImageListData& list, HBITMAP image, HBITMAP mask, const COLORREF* maskColor,
                std::vector<QImage>& out)
{
    auto bitmap = win::FindGdi<win::Bitmap>(image, win::GdiKind::Bitmap);
    if (!bitmap)
        return false;
    const win::Surface& surface = *bitmap->surface;
    QImage pixels = surface.Read(surface.Bounds());
    bool keepAlpha = false;
    if ((list.flags & kColorDepthBits) == ILC_COLOR32 && surface.KeepsAlpha())
        for (int y = 0; y < pixels.height() && !keepAlpha; ++y)
            for (int x = 0; x < pixels.width() && !keepAlpha; ++x)
                keepAlpha = qAlpha(pixels.pixel(x, y)) != 0;
    QImage maskPixels;
    if (list.flags & ILC_MASK)
        if (auto m = mask ? win::FindGdi<win::Bitmap>(mask, win::GdiKind::Bitmap) : nullptr)
            maskPixels = m->surface->Read(m->surface->Bounds());
    const bool useMask = (list.flags & ILC_MASK) != 0;
    int count = pixels.width() / list.cx;
    for (int n = 0; n < count; ++n)
    {
        QImage picture = Blank(list.cx, list.cy);
        for (int y = 0; y < list.cy && y < pixels.height(); ++y)
            for (int x = 0; x < list.cx; ++x)
            {
                int sx = n * list.cx + x;
                QRgb p = pixels.pixel(sx, y);
                if (!keepAlpha)
                    p |= 0xFF000000u;
                if (useMask && maskColor && (p & 0xFFFFFFu) == (win::ToArgb(*maskColor) & 0xFFFFFFu))
                    p = 0;
                if (useMask && !maskPixels.isNull() && sx < maskPixels.width() && y < maskPixels.height() &&
                    (maskPixels.pixel(sx, y) & 0xFFFFFFu) != 0)
                    p = 0;
                picture.setPixel(x, y, p);
            }
        out.push_back(std::move(picture));
    }
    return count > 0;
}

// An icon's picture with straight alpha: its own alpha when it has some,
// else the AND mask (1 = transparent) over the colour.
QImage PictureOfIcon(HICON handle)
{
    auto icon = win::FindGdi<win::Icon>(handle, win::GdiKind::Icon);
    if (!icon)
        return {};
    int w = icon->Width(), h = icon->Height();
    QImage out = Blank(w, h);
    bool ownAlpha = false;
    if (icon->alpha && !icon->color.isNull())
        for (int y = 0; y < h && !ownAlpha; ++y)
            for (int x = 0; x < w && !ownAlpha; ++x)
                ownAlpha = qAlpha(icon->color.pixel(x, y)) != 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            bool transparent = (icon->mask.pixel(x, y) & 0xFFFFFFu) != 0;
            QRgb colour = icon->color.isNull() ? icon->mask.pixel(x, y + h) : icon->color.pixel(x, y);
            if (ownAlpha)
                out.setPixel(x, y, colour);
            else if (!transparent)
                out.setPixel(x, y, colour | 0xFF000000u);
        }
    return out;
}

QImage Mixed(QImage picture, COLORREF with, int quarters)
{
    QRgb h = win::ToArgb(with);
    for (int y = 0; y < picture.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
        {
            QRgb p = line[x];
            if (!qAlpha(p))
                continue;
            auto mix = [&](int a, int b) { return (a * (4 - quarters) + b * quarters) / 4; };
            line[x] = qRgba(mix(qRed(p), qRed(h)), mix(qGreen(p), qGreen(h)), mix(qBlue(p), qBlue(h)), qAlpha(p));
        }
    }
    return picture;
}

// Draws straight-alpha pixels at (x, y) through a 32-bit section, so the
// DC's mapping, clipping and surface rules apply as for any blit.
BOOL Blend(HDC hdc, int x, int y, const QImage& picture)
{
    QImage pre = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), pre.width(), -pre.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return FALSE;
    for (int row = 0; row < pre.height(); ++row)
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<std::size_t>(row) * pre.width() * 4, pre.constScanLine(row),
                    static_cast<std::size_t>(pre.width()) * 4);
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, section);
    BOOL ok = AlphaBlend(hdc, x, y, pre.width(), pre.height(), memory, 0, 0, pre.width(), pre.height(),
                         BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    return ok;
}

// ---- the system list -------------------------------------------------------------------------
std::vector<std::u16string> g_systemNames;
HIMAGELIST g_systemLists[2] = {nullptr, nullptr}; // small, large

std::vector<std::string> DataDirs()
{
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::stringstream ss(env && *env ? env : "/usr/local/share:/usr/share");
    std::vector<std::string> dirs;
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty())
            dirs.push_back(d);
    return dirs;
}

QImage ThemePicture(const std::u16string& name, int size)
{
    std::u16string file = win::FindThemeIconFile(name, size);
    QImage image;
    if (!file.empty())
        image.load(QString::fromUtf16(file.data(), static_cast<qsizetype>(file.size())));
    if (image.isNull())
        return Blank(size, size);
    return ScaledTo(image.convertToFormat(QImage::Format_ARGB32), size, size);
}
} // namespace

namespace win
{
std::u16string FindThemeIconFile(const std::u16string& iconName, int size)
{
    std::string name = win32::Utf16ToUtf8(iconName);
    // A name is one path component of the theme, never a way out of it.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    static const std::vector<std::string> dirs = DataDirs();
    std::string sizeDir = std::to_string(size) + "x" + std::to_string(size);
    for (const char* theme : {"Adwaita", "hicolor"})
        for (const std::string& dir : dirs)
            for (const char* context : {"mimetypes", "places", "legacy", "devices"})
            {
                std::string file = dir + "/icons/" + theme + "/" + sizeDir + "/" + context + "/" + name + ".png";
                struct stat st{};
                if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    return win32::Utf8ToUtf16(file);
            }
    return {};
}

int SystemIconIndex(const std::u16string& iconName)
{
    std::lock_guard lock(g_systemLock);
    for (std::size_t i = 0; i < g_systemNames.size(); ++i)
        if (g_systemNames[i] == iconName)
            return static_cast<int>(i);
    g_systemNames.push_back(iconName);
    for (int which = 0; which < 2; ++which)
        if (auto list = ListOf(g_systemLists[which]))
            list->images.push_back(ThemePicture(iconName, list->cx));
    return static_cast<int>(g_systemNames.size() - 1);
}

std::u16string SystemIconName(int index)
{
    std::lock_guard lock(g_systemLock);
    if (index < 0 || static_cast<std::size_t>(index) >= g_systemNames.size())
        return {};
    return g_systemNames[static_cast<std::size_t>(index)];
}

HIMAGELIST SystemImageList(bool small)
{
    std::lock_guard lock(g_systemLock);
    HIMAGELIST& handle = g_systemLists[small ? 0 : 1];
    if (!handle)
    {
        int side = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
        handle = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 0, 16);
        auto list = ListOf(handle);
        for (const auto& name : g_systemNames)
            list->images.push_back(ThemePicture(name, side));
    }
    return handle;
}
} // namespace win

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    if (cx <= 0 || cy <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto list = std::make_shared<ImageListData>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->images.reserve(static_cast<std::size_t>(std::max(initial, 0) + std::max(grow, 0)));
    std::lock_guard lock(g_listsLock);
    g_nextList += 4;
    g_lists[g_nextList] = std::move(list);
    return reinterpret_cast<HIMAGELIST>(g_nextList);
}

BOOL ImageList_Destroy(HIMAGELIST handle)
{
    {
        std::lock_guard system(g_systemLock);
        if (handle && (handle == g_systemLists[0] || handle == g_systemLists[1]))
            return FALSE; // the process's lists stay
    }
    std::lock_guard lock(g_listsLock);
    return g_lists.erase(reinterpret_cast<std::uintptr_t>(handle)) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST handle)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    if (!list)
        return FALSE;
    list->images.resize(count, Blank(list->cx, list->cy));
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy)
{
    auto list = ListOf(handle);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST handle, int cx, int cy)
{
    auto list = ListOf(handle);
    if (!list || cx <= 0 || cy <= 0)
        return FALSE;
    list->cx = cx;
    list->cy = cy;
    list->images.clear();
    return TRUE;
}

namespace
{
int AddPictures(HIMAGELIST handle, HBITMAP image, HBITMAP mask, const COLORREF* maskColor)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    std::vector<QImage> pictures;
    if (!list || !PicturesOf(*list, image, mask, maskColor, pictures))
        return -1;
    int first = static_cast<int>(list->images.size());
    for (auto& p : pictures)
        list->images.push_back(std::move(p));
    return first;
}
} // namespace

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) { return AddPictures(handle, image, mask, nullptr); }

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask)
{
    return AddPictures(handle, image, nullptr, &mask);
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    QImage picture = PictureOfIcon(icon);
    if (!list || picture.isNull() || index < -1 || index >= static_cast<int>(list->images.size()))
        return -1;
    picture = ScaledTo(picture, list->cx, list->cy);
    if (index == -1)
    {
        list->images.push_back(std::move(picture));
        return static_cast<int>(list->images.size() - 1);
    }
    list->images[static_cast<std::size_t>(index)] = std::move(picture);
    return index;
}

BOOL ImageList_Replace(HIMAGELIST handle, int index, HBITMAP image, HBITMAP mask)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    std::vector<QImage> pictures;
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()) ||
        !PicturesOf(*list, image, mask, nullptr, pictures))
        return FALSE;
    list->images[static_cast<std::size_t>(index)] = std::move(pictures.front());
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    if (!list || index < -1 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    if (index == -1)
        list->images.clear();
    else
        list->images.erase(list->images.begin() + index);
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST handle, int index, UINT)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()))
        return nullptr;
    return win::IconFromImage(list->images[static_cast<std::size_t>(index)], true, POINT{0, 0});
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color)
{
    auto list = ListOf(handle);
    return list ? std::exchange(list->background, color) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle)
{
    auto list = ListOf(handle);
    return list ? list->background : CLR_NONE;
}

BOOL ImageList_DrawEx(HIMAGELIST handle, int index, HDC hdc, int x, int y, int cx, int cy, COLORREF background,
                      COLORREF, UINT style)
{
    QImage picture;
    COLORREF listBackground = CLR_NONE;
    {
        std::lock_guard system(g_systemLock);
        auto list = ListOf(handle);
        if (!list || index < 0 || index >= static_cast<int>(list->images.size()))
            return FALSE;
        picture = list->images[static_cast<std::size_t>(index)];
        listBackground = list->background;
        const int overlay = static_cast<int>((style & ILD_OVERLAYMASK) >> 8);
        const int over = overlay ? list->overlays[static_cast<std::size_t>(overlay)] : -1;
        if (over >= 0 && over < static_cast<int>(list->images.size()))
        {
            QPainter painter(&picture);
            painter.drawImage(0, 0, list->images[static_cast<std::size_t>(over)]);
        }
    }
    if (cx > 0 || cy > 0)
        picture = ScaledTo(picture, cx > 0 ? cx : picture.width(), cy > 0 ? cy : picture.height());
    if (style & ILD_MASK)
    {
        for (int py = 0; py < picture.height(); ++py)
            for (int px = 0; px < picture.width(); ++px)
                picture.setPixel(px, py, qAlpha(picture.pixel(px, py)) ? 0xFF000000u : 0xFFFFFFFFu);
        return Blend(hdc, x, y, picture);
    }
    if (style & ILD_BLEND50)
        picture = Mixed(std::move(picture), GetSysColor(COLOR_HIGHLIGHT), 2);
    else if (style & ILD_BLEND25)
        picture = Mixed(std::move(picture), GetSysColor(COLOR_HIGHLIGHT), 1);
    COLORREF fill = background == CLR_DEFAULT ? listBackground : background;
    if (!(style & ILD_TRANSPARENT) && fill != CLR_NONE)
    {
        QImage under(picture.size(), QImage::Format_ARGB32_Premultiplied);
        under.fill(win::ToArgb(fill));
        QPainter painter(&under);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = under.convertToFormat(QImage::Format_ARGB32);
    }
    return Blend(hdc, x, y, picture);
}

BOOL ImageList_SetOverlayImage(HIMAGELIST handle, int image, int overlay)
{
    std::lock_guard system(g_systemLock);
    auto list = ListOf(handle);
    if (!list || overlay < 1 || overlay > 15)
        return FALSE;
    list->overlays[static_cast<std::size_t>(overlay)] = image;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style)
{
    return ImageList_DrawEx(handle, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

// ---- icons of files ----------------------------------------------------------------------------
namespace
{
std::uint32_t Le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// One picture of an icon file: PNG, or a DIB of twice the height holding
// the colour rows and then the AND mask, both bottom-up.
QImage IcoPicture(const std::string& file, std::size_t offset, std::size_t size)
{
    if (size >= 8 && file.compare(offset, 8, "\x89PNG\r\n\x1a\n") == 0)
    {
        QImage png;
        png.loadFromData(reinterpret_cast<const uchar*>(file.data() + offset), static_cast<int>(size), "PNG");
        return png.isNull() ? png : png.convertToFormat(QImage::Format_ARGB32);
    }
    if (size < 40 || Le(file, offset, 4) < 40)
        return {};
    const std::uint32_t headerSize = Le(file, offset, 4);
    const int width = static_cast<std::int32_t>(Le(file, offset + 4, 4));
    const int height = static_cast<std::int32_t>(Le(file, offset + 8, 4)) / 2;
    const int bits = static_cast<int>(Le(file, offset + 14, 2));
    const std::uint32_t compression = Le(file, offset + 16, 4);
    std::uint32_t colours = Le(file, offset + 32, 4);
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || headerSize > size)
        return {};
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = 1u << bits;
    if (bits > 8)
        colours = 0;
    const std::size_t table = offset + headerSize;
    const std::size_t colourRow = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskRow = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t pixels = table + colours * 4;
    const std::size_t mask = pixels + colourRow * height;
    if (mask + maskRow * height > offset + size)
        return {};
    QImage out(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y)
    {
        const std::size_t row = pixels + colourRow * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x)
        {
            QRgb p = 0;
            if (bits == 32)
            {
                std::uint32_t v = Le(file, row + static_cast<std::size_t>(x) * 4, 4);
                p = v;
                anyAlpha = anyAlpha || (v >> 24) != 0;
            }
            else if (bits == 24)
                p = 0xFF000000u | Le(file, row + static_cast<std::size_t>(x) * 3, 3);
            else
            {
                std::size_t bit = static_cast<std::size_t>(x) * bits;
                unsigned byte = static_cast<unsigned char>(file[row + bit / 8]);
                unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                p = index < colours ? (0xFF000000u | Le(file, table + index * 4, 3)) : 0xFF000000u;
            }
            out.setPixel(x, y, p);
        }
    }
    if (!anyAlpha)
        for (int y = 0; y < height; ++y)
        {
            const std::size_t row = mask + maskRow * static_cast<std::size_t>(height - 1 - y);
            for (int x = 0; x < width; ++x)
            {
                bool transparent = (static_cast<unsigned char>(file[row + x / 8]) >> (7 - x % 8)) & 1;
                QRgb p = out.pixel(x, y);
                out.setPixel(x, y, transparent ? 0u : (p | 0xFF000000u));
            }
        }
    return out;
}

struct IcoEntry
{
    int width;
    int bits;
    std::size_t offset;
    std::size_t size;
};

// The picture of an icon file for a size: that width at the most bits, else
// the smallest larger one, else the largest; scaled to the size.
QImage IcoPictureFor(const std::string& file, const std::vector<IcoEntry>& entries, int side)
{
    const IcoEntry* best = nullptr;
    auto better = [side](const IcoEntry& a, const IcoEntry* b) {
        if (!b)
            return true;
        bool aExact = a.width == side, bExact = b->width == side;
        if (aExact != bExact)
            return aExact;
        if (aExact)
            return a.bits > b->bits;
        bool aLarger = a.width > side, bLarger = b->width > side;
        if (aLarger != bLarger)
            return aLarger;
        return aLarger ? a.width < b->width : a.width > b->width;
    };
    for (const auto& e : entries)
        if (better(e, best))
            best = &e;
    if (!best)
        return {};
    QImage picture = IcoPicture(file, best->offset, best->size);
    return picture.isNull() ? picture : ScaledTo(picture, side, side);
}

bool ReadIcoEntries(const std::string& file, std::vector<IcoEntry>& entries)
{
    // The header: reserved 0, type 1 (icons), the count; then the entries.
    constexpr std::size_t kHeaderSize = 6, kEntrySize = 16;
    constexpr unsigned kIconType = 1;
    if (file.size() < kHeaderSize || Le(file, 0, 2) != 0 || Le(file, 2, 2) != kIconType)
        return false;
    std::size_t count = Le(file, 4, 2);
    if (count == 0 || kHeaderSize + count * kEntrySize > file.size())
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::size_t at = kHeaderSize + i * kEntrySize;
        int width = static_cast<unsigned char>(file[at]);
        std::size_t size = Le(file, at + 8, 4), offset = Le(file, at + 12, 4);
        if (offset > file.size() || size > file.size() - offset)
            continue; // a lying entry is skipped, never read past the file
        entries.push_back(IcoEntry{width ? width : 256, static_cast<int>(Le(file, at + 6, 2)), offset, size});
    }
    return !entries.empty();
}

struct ResourceIcons
{
    std::vector<LPCWSTR> names;
};

BOOL CollectIcon(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    reinterpret_cast<ResourceIcons*>(param)->names.push_back(name);
    return TRUE;
}
} // namespace

UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count)
{
    if (!file)
        return 0;
    const std::string path = win32::Utf16ToUtf8(file);
    const int largeSide = GetSystemMetrics(SM_CXICON), smallSide = GetSystemMetrics(SM_CXSMICON);
    const bool countOnly = index == -1 && !large && !small;
    // Pictures of the icons wanted, in order, as (large, small) pairs.
    std::vector<std::pair<QImage, QImage>> wanted;
    UINT total = 0;

    std::string bytes;
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return 0;
        char head[6] = {};
        std::size_t got = std::fread(head, 1, sizeof head, f);
        if (got == 6 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0)
        {
            // An icon file is read whole; it is small (limit 16 MB).
            std::fseek(f, 0, SEEK_END);
            long length = std::ftell(f);
            if (length > 0 && length <= (16l << 20))
            {
                bytes.resize(static_cast<std::size_t>(length));
                std::fseek(f, 0, SEEK_SET);
                if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
                    bytes.clear();
            }
        }
        std::fclose(f);
    }
    std::vector<IcoEntry> entries;
    if (!bytes.empty() && ReadIcoEntries(bytes, entries))
    {
        total = 1; // an icon file holds one icon in several sizes
        if (!countOnly && index == 0)
            wanted.emplace_back(IcoPictureFor(bytes, entries, largeSide), IcoPictureFor(bytes, entries, smallSide));
    }
    else if (HINSTANCE module = win::LoadResourceModule(path))
    {
        ResourceIcons icons;
        EnumResourceNamesW(module, RT_ICON, CollectIcon, reinterpret_cast<LONG_PTR>(&icons));
        total = static_cast<UINT>(icons.names.size());
        std::vector<LPCWSTR> chosen;
        if (index >= 0)
            for (std::size_t i = static_cast<std::size_t>(index); i < icons.names.size() && chosen.size() < count; ++i)
                chosen.push_back(icons.names[i]);
        else if (!countOnly)
            for (LPCWSTR name : icons.names)
                if (reinterpret_cast<ULONG_PTR>(name) == static_cast<ULONG_PTR>(-static_cast<long>(index)))
                    chosen.push_back(name);
        for (LPCWSTR name : chosen)
        {
            HICON icon = LoadIconW(module, name);
            QImage picture = PictureOfIcon(icon);
            DestroyIcon(icon);
            if (!picture.isNull())
                wanted.emplace_back(ScaledTo(picture, largeSide, largeSide), ScaledTo(picture, smallSide, smallSide));
        }
        win::FreeResourceModule(module);
    }
    if (countOnly)
        return total;
    UINT extracted = 0;
    for (std::size_t i = 0; i < wanted.size() && i < count; ++i)
    {
        if (wanted[i].first.isNull())
            continue;
        if (large)
            large[i] = win::IconFromImage(wanted[i].first, true, POINT{0, 0});
        if (small)
            small[i] = win::IconFromImage(wanted[i].second, true, POINT{0, 0});
        ++extracted;
    }
    return extracted;
}

QImage win::IconPicture(HICON icon) { return PictureOfIcon(icon); }
