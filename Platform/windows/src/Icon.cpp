// Icons: made from a mask and a colour bitmap, drawn with AND/XOR or alpha.

#include "GdiObjects.h"

#include "Platform/windows/SystemMetrics.h"

using namespace win;

namespace
{
std::shared_ptr<Icon> FindIcon(HICON h) { return FindGdi<Icon>(h, GdiKind::Icon); }

HBITMAP BitmapOf(const QImage& raw, bool mono)
{
    if (raw.isNull())
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), raw.width(), -raw.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP h = mono ? CreateBitmap(raw.width(), raw.height(), 1, 1, nullptr)
                     : CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (auto bm = FindGdi<Bitmap>(h, GdiKind::Bitmap))
        bm->surface->Write(QPoint(0, 0), raw, QRegion(bm->surface->Bounds()));
    return h;
}

HICON StandardIcon(int id)
{
    static std::map<int, HICON> icons;
    auto it = icons.find(id);
    if (it != icons.end())
        return it->second;
    auto icon = std::make_shared<Icon>();
    icon->stock = true;
    icon->color = QImage(32, 32, QImage::Format_ARGB32);
    icon->color.fill(0);
    icon->mask = QImage(32, 32, QImage::Format_ARGB32);
    icon->mask.fill(0xFFFFFFFFu);
    QColor c = id == 32513 ? QColor(200, 40, 40) : id == 32515 ? QColor(230, 180, 0) : id == 32512 ? QColor(128, 128, 128)
                                                                                                  : QColor(30, 90, 200);
    QPainter p(&icon->color);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    if (id == 32512)
        p.drawRect(4, 4, 24, 24);
    else
        p.drawEllipse(2, 2, 28, 28);
    p.end();
    // Straight alpha, as icon colour bitmaps carry it.
    icon->color = icon->color.convertToFormat(QImage::Format_ARGB32);
    icon->alpha = true;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(icon->color.pixel(x, y)))
                icon->mask.setPixel(x, y, 0xFF000000u);
    HICON h = static_cast<HICON>(AddGdiObject(icon));
    icons[id] = h;
    return h;
}
} // namespace

namespace win
{
HICON IconFromImage(const QImage& img, bool isIcon, POINT hotspot)
{
    if (img.isNull())
        return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->isIcon = isIcon;
    icon->hotspot = hotspot;
    icon->color = img;
    icon->alpha = true;
    icon->mask = QImage(img.size(), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            icon->mask.setPixel(x, y, qAlpha(img.pixel(x, y)) ? 0xFF000000u : 0xFFFFFFFFu);
    return static_cast<HICON>(AddGdiObject(icon));
}
} // namespace win

HICON CreateIconIndirect(PICONINFO info)
{
    if (!info || !info->hbmMask)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto mask = FindGdi<Bitmap>(info->hbmMask, GdiKind::Bitmap);
    auto color = info->hbmColor ? FindGdi<Bitmap>(info->hbmColor, GdiKind::Bitmap) : nullptr;
    if (!mask || (info->hbmColor && !color))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->isIcon = info->fIcon != 0;
    icon->hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    icon->mask = mask->surface->Read(mask->surface->Bounds());
    if (color)
    {
        icon->color = color->surface->Read(color->surface->Bounds());
        if (color->surface->Bits() == 32 && color->surface->IsDib())
            for (int y = 0; y < icon->color.height() && !icon->alpha; ++y)
                for (int x = 0; x < icon->color.width(); ++x)
                    if (reinterpret_cast<const DWORD*>(icon->color.constScanLine(y))[x] >> 24)
                    {
                        icon->alpha = true;
                        break;
                    }
    }
    return static_cast<HICON>(AddGdiObject(icon));
}

BOOL GetIconInfo(HICON h, PICONINFO info)
{
    auto icon = FindIcon(h);
    if (!icon || !info)
        return FALSE;
    info->fIcon = icon->isIcon;
    info->xHotspot = static_cast<DWORD>(icon->isIcon ? icon->Width() / 2 : icon->hotspot.x);
    info->yHotspot = static_cast<DWORD>(icon->isIcon ? icon->Height() / 2 : icon->hotspot.y);
    info->hbmMask = BitmapOf(icon->mask, true);
    info->hbmColor = BitmapOf(icon->color, false);
    return TRUE;
}

BOOL DestroyIcon(HICON h)
{
    auto icon = FindIcon(h);
    if (!icon)
        return FALSE;
    if (!icon->stock)
        RemoveGdiObject(h);
    return TRUE;
}

HICON CopyIcon(HICON h)
{
    auto icon = FindIcon(h);
    if (!icon)
        return nullptr;
    auto copy = std::make_shared<Icon>(*icon);
    copy->stock = false;
    copy->selected = 0;
    return static_cast<HICON>(AddGdiObject(copy));
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flicker, UINT flags)
{
    auto dc = FindDc(hdc);
    auto icon = FindIcon(h);
    if (!dc || !icon)
        return FALSE;
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->Width();
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->Height();
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    QRect d = ToDeviceRect(*dc, x, y, x + cx, y + cy);
    if (flicker)
    {
        RECT r{x, y, x + cx, y + cy};
        FillRect(hdc, &r, flicker);
    }
    int ih = icon->Height();
    QImage andMask = StretchPixels(icon->mask.copy(0, 0, icon->Width(), ih), d.width(), d.height(), false);
    QImage xorImage = icon->color.isNull() ? StretchPixels(icon->mask.copy(0, ih, icon->Width(), ih), d.width(), d.height(), false)
                                           : StretchPixels(icon->color, d.width(), d.height(), false);
    if (icon->alpha && (flags & DI_IMAGE) && (flags & DI_MASK))
    {
        // Straight alpha over the destination.
        QRegion clip = EffectiveClip(*dc).intersected(d);
        if (clip.isEmpty())
            return TRUE;
        QRect area = clip.boundingRect();
        QImage dp = dc->surface->Read(area.translated(dc->origin));
        for (const QRect& rc : clip)
            for (int yy = rc.top(); yy <= rc.bottom(); ++yy)
                for (int xx = rc.left(); xx <= rc.right(); ++xx)
                {
                    DWORD s = reinterpret_cast<const DWORD*>(xorImage.constScanLine(yy - d.top()))[xx - d.left()];
                    DWORD& dv = reinterpret_cast<DWORD*>(dp.scanLine(yy - area.top()))[xx - area.left()];
                    DWORD a = s >> 24, out = dv & 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8)
                    {
                        DWORD sc = (s >> shift) & 0xFF, dcv = (dv >> shift) & 0xFF;
                        out |= ((sc * a + dcv * (255 - a) + 127) / 255) << shift;
                    }
                    dv = out;
                }
        dc->surface->Write(area.topLeft() + dc->origin, dp, clip.translated(dc->origin));
        Touch(*dc, area);
        return TRUE;
    }
    auto strip = [](QImage& img) {
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx)
                reinterpret_cast<DWORD*>(img.scanLine(yy))[xx] &= 0x00FFFFFFu;
    };
    strip(andMask);
    strip(xorImage);
    if (flags & DI_MASK)
        RasterOp(*dc, d, &andMask, d.topLeft(), SRCAND, nullptr);
    if (flags & DI_IMAGE)
        RasterOp(*dc, d, &xorImage, d.topLeft(), (flags & DI_MASK) ? SRCINVERT : SRCCOPY, nullptr);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    int id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : 0;
    if (!instance && id >= 32512 && id <= 32518)
        return StandardIcon(id);
    return LoadIconFromModule(instance, name, false);
}
