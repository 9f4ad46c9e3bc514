// The composition of a frame's pixels.

#include "Products/Vitrine/FrameDrawing.h"

#include "Common/imaging/Draw.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kOpaque = 255;
// Pictures this close to 4:3 are stretched over the whole area: 1024 x 768
// is, 800 x 601 (1.3311) is fitted with bars.
constexpr double kFourThirds = 4.0 / 3.0;
constexpr double kFourThirdsTolerance = 0.002;

inline DWORD Alpha(DWORD p) { return p >> 24; }
inline DWORD Channel(DWORD p, int shift) { return (p >> shift) & 0xFF; }

// The 32-bit picture's pixel at column x, row y from the top.
inline DWORD PictureAt(const CDIB& picture, int x, int y)
{
    const BYTE* row = picture.GetScanLine(picture.GetHeight() - 1 - y);
    DWORD value;
    std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
    return value;
}

// u = t x strength / 255; each colour (u x picture + (255 - u) x target) / 255; alpha 255.
inline DWORD Blend(DWORD target, DWORD source, int strength)
{
    const DWORD u = Alpha(source) * static_cast<DWORD>(strength) / 255;
    DWORD out = 0xFF000000u;
    for (int shift : {0, 8, 16})
        out |= ((u * Channel(source, shift) + (255 - u) * Channel(target, shift)) / 255) << shift;
    return out;
}

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT Moved(RECT r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A GDI surface over the frame's pixels for the stretched drawings.
class Canvas
{
public:
    Canvas(int width, int height) : w(width), h(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        screen = GetDC(nullptr);
        memory = CreateCompatibleDC(screen);
        section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (memory && section)
            old = SelectObject(memory, section);
    }
    ~Canvas()
    {
        if (old)
            SelectObject(memory, old);
        if (section)
            DeleteObject(section);
        if (memory)
            DeleteDC(memory);
        if (screen)
            ReleaseDC(nullptr, screen);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool Ok() const { return bits && old; }
    HDC Dc() const { return memory; }
    DWORD* Pixels() const { return static_cast<DWORD*>(bits); }
    int w, h;

private:
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
};

void FillArea(const Canvas& canvas, const FrameScene& scene, const RECT& area)
{
    HBRUSH brush = nullptr;
    HBITMAP textureBitmap = nullptr;
    if (scene.style && !scene.style->frame.texture.IsNull())
    {
        textureBitmap = scene.style->frame.texture->CreateHBITMAP();
        if (textureBitmap)
            brush = CreatePatternBrush(textureBitmap);
        DeleteObject(textureBitmap);
    }
    if (!brush)
        brush = CreateSolidBrush(RGB((scene.areaColour >> 16) & 0xFF, (scene.areaColour >> 8) & 0xFF,
                                     scene.areaColour & 0xFF));
    HGDIOBJ old = SelectObject(canvas.Dc(), brush);
    PatBlt(canvas.Dc(), area.left, area.top, area.right - area.left, area.bottom - area.top, PATCOPY);
    SelectObject(canvas.Dc(), old);
    DeleteObject(brush);
}

// The whole picture stretched into r, blended with a constant alpha (no
// per-pixel alpha): each colour (a x picture + (255 - a) x below) / 255.
void FadeInto(const Canvas& canvas, const CDIBPtr& picture, const RECT& r, int alpha)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || alpha <= 0)
        return;
    Canvas stretched(w, h);
    if (!stretched.Ok())
        return;
    IP_StretchDrawDIB(picture, stretched.Dc(), RECT{0, 0, w, h}, HALFTONE);
    GdiFlush();
    const DWORD a = static_cast<DWORD>(std::min(alpha, kOpaque));
    for (int y = std::max(0, -static_cast<int>(r.top)); y < h && r.top + y < canvas.h; ++y)
    {
        for (int x = std::max(0, -static_cast<int>(r.left)); x < w && r.left + x < canvas.w; ++x)
        {
            DWORD& below = canvas.Pixels()[static_cast<size_t>(r.top + y) * canvas.w + (r.left + x)];
            const DWORD source = stretched.Pixels()[static_cast<size_t>(y) * w + x];
            DWORD out = below & 0xFF000000u;
            for (int shift : {0, 8, 16})
                out |= ((a * Channel(source, shift) + (255 - a) * Channel(below, shift)) / 255) << shift;
            below = out;
        }
    }
}

void DrawPictureArea(const Canvas& canvas, const FrameScene& scene, const RECT& area)
{
    SetStretchBltMode(canvas.Dc(), HALFTONE);
    FillArea(canvas, scene, area);
    if (scene.current.IsNull())
        return;
    const int sx = scene.style ? scene.style->frame.shadowX : 0;
    const int sy = scene.style ? scene.style->frame.shadowY : 0;
    const RECT r = Moved(FitPicture(area, scene.current->GetWidth(), scene.current->GetHeight()), sx, sy);
    if (!(scene.inTransition && !scene.previous.IsNull()))
    {
        IP_StretchDrawDIB(scene.current, canvas.Dc(), r, 0);
        GdiFlush();
        return;
    }
    const int s = scene.step;
    const RECT previousPlace = FitPicture(area, scene.previous->GetWidth(), scene.previous->GetHeight());
    const RECT previousFit = Moved(previousPlace, sx, sy);
    if (scene.transition == TRANSITION_FADE)
    {
        if (s < 0)
        {
            const RECT smaller{previousPlace.left + sx, previousPlace.top + sy, previousPlace.right - sx,
                               previousPlace.bottom - sy};
            FadeInto(canvas, scene.previous, Moved(smaller, sx, sy), FadeAlpha(s));
        }
        else if (s >= 1)
        {
            FadeInto(canvas, scene.current, r, FadeAlpha(s));
        }
    }
    else if (scene.transition == TRANSITION_SLIDE)
    {
        FillArea(canvas, scene, area);
        if (s < 0)
        {
            const int unit = (previousFit.right - area.left) / 40;
            const int shift = (s + 40) * unit;
            const RECT to{previousFit.right - shift - scene.previous->GetWidth(), previousFit.top,
                          previousFit.right - shift, previousFit.bottom};
            IP_StretchDrawDIB(scene.previous, canvas.Dc(), to, 0);
        }
        else if (s < kSlideSettledStep)
        {
            const int unit = (area.right - r.left) / 40;
            const int shift = s * unit;
            const RECT to{area.right - shift, r.top, area.right - shift + scene.current->GetWidth(), r.bottom};
            IP_StretchDrawDIB(scene.current, canvas.Dc(), to, 0);
        }
        else
        {
            IP_StretchDrawDIB(scene.current, canvas.Dc(), r, 0);
        }
    }
    GdiFlush();
}
} // namespace

RECT GetPictureArea(const FRAMERES& frame, int width, int height)
{
    RECT area{};
    const int tlw = frame.topLeft.IsNull() ? 0 : frame.topLeft->GetWidth();
    const int tlh = frame.topLeft.IsNull() ? 0 : frame.topLeft->GetHeight();
    const int brw = frame.bottomRight.IsNull() ? 0 : frame.bottomRight->GetWidth();
    const int brh = frame.bottomRight.IsNull() ? 0 : frame.bottomRight->GetHeight();
    area.left = tlw - frame.topLeftX;
    area.top = tlh - frame.topLeftY;
    area.right = width - (brw - frame.bottomRightX) + 1;
    area.bottom = height - (brh - frame.bottomRightY) + 1;
    return area;
}

RECT FitPicture(const RECT& area, int w, int h)
{
    if (w == 0 || h == 0)
        return area;
    const double ratio = static_cast<double>(w) / h;
    if (std::abs(ratio - kFourThirds) < kFourThirdsTolerance)
        return area;
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    const int fh = static_cast<int>(static_cast<long long>(aw) * h / w);
    if (fh < ah)
    {
        const int top = area.top + (ah - fh) / 2;
        return RECT{area.left, top, area.right, top + fh};
    }
    const int fw = static_cast<int>(static_cast<long long>(ah) * w / h);
    const int left = area.left + (aw - fw) / 2;
    return RECT{left, area.top, left + fw, area.bottom};
}

int FadeAlpha(int step)
{
    if (step < 0)
        return 255 + 255 / step;
    if (step == 0)
        return -1;
    return 255 - 255 / step;
}

void BlendPicture(FramePixels& target, const CDIB& picture, int x, int y, int strength)
{
    if (picture.GetBitCount() != 32)
        return;
    for (int py = 0; py < picture.GetHeight(); ++py)
    {
        const int ty = y + py;
        if (ty < 0 || ty >= target.height)
            continue;
        for (int px = 0; px < picture.GetWidth(); ++px)
        {
            const int tx = x + px;
            if (tx < 0 || tx >= target.width)
                continue;
            const DWORD source = PictureAt(picture, px, py);
            if (Alpha(source) == 0)
                continue;
            DWORD& pixel = target.argb[static_cast<size_t>(ty) * target.width + tx];
            pixel = Blend(pixel, source, strength);
        }
    }
}

void MakeAreaOpaque(FramePixels& target, const RECT& area)
{
    for (int y = std::max<int>(0, area.top); y < std::min<int>(target.height, area.bottom); ++y)
        for (int x = std::max<int>(0, area.left); x < std::min<int>(target.width, area.right); ++x)
            target.argb[static_cast<size_t>(y) * target.width + x] |= 0xFF000000u;
}

void LaySkinPart(FramePixels& target, const CDIB& part, int x, int y, const RECT& area)
{
    if (part.GetBitCount() != 32)
        return;
    for (int py = 0; py < part.GetHeight(); ++py)
    {
        const int ty = y + py;
        if (ty < 0 || ty >= target.height)
            continue;
        for (int px = 0; px < part.GetWidth(); ++px)
        {
            const int tx = x + px;
            if (tx < 0 || tx >= target.width)
                continue;
            const DWORD source = PictureAt(part, px, py);
            DWORD& pixel = target.argb[static_cast<size_t>(ty) * target.width + tx];
            if (!Inside(area, tx, ty))
                pixel = source; // alpha included, also 0
            else if (Alpha(pixel) == 0 && Alpha(source) != 0)
                pixel = Blend(pixel, source, kOpaque);
        }
    }
}

void ComposeSkin(FramePixels& target, const FRAMERES& frame, const RECT& area)
{
    const int W = target.width, H = target.height;
    auto width = [](const CDIBPtr& p) { return p.IsNull() ? 0 : p->GetWidth(); };
    auto height = [](const CDIBPtr& p) { return p.IsNull() ? 0 : p->GetHeight(); };
    auto lay = [&](const CDIBPtr& part, int x, int y) {
        if (!part.IsNull())
            LaySkinPart(target, *part, x, y, area);
    };
    lay(frame.topLeft, 0, 0);
    lay(frame.topRight, W - width(frame.topRight), 0);
    lay(frame.bottomLeft, 0, H - height(frame.bottomLeft));
    lay(frame.bottomRight, W - width(frame.bottomRight), H - height(frame.bottomRight));
    if (!frame.left.IsNull() && height(frame.left) > 0)
        for (int y = height(frame.topLeft); y < H - height(frame.bottomLeft); y += height(frame.left))
            lay(frame.left, 0, y);
    if (!frame.right.IsNull() && height(frame.right) > 0)
        for (int y = height(frame.topRight); y < H - height(frame.bottomRight); y += height(frame.right))
            lay(frame.right, W - width(frame.right), y);
    if (!frame.top.IsNull() && width(frame.top) > 0)
        for (int x = width(frame.topLeft); x < W - width(frame.topRight); x += width(frame.top))
            lay(frame.top, x, 0);
    if (!frame.bottom.IsNull() && width(frame.bottom) > 0)
        for (int x = width(frame.bottomLeft); x < W - width(frame.bottomRight); x += width(frame.bottom))
            lay(frame.bottom, x, H - height(frame.bottom));
}

void Premultiply(FramePixels& target)
{
    for (DWORD& pixel : target.argb)
    {
        const DWORD a = Alpha(pixel);
        DWORD out = pixel & 0xFF000000u;
        for (int shift : {0, 8, 16})
            out |= (Channel(pixel, shift) * a / 255) << shift;
        pixel = out;
    }
}

FramePixels ComposeFrame(const FrameScene& scene)
{
    FramePixels out;
    if (scene.width <= 0 || scene.height <= 0)
        return out;
    Canvas canvas(scene.width, scene.height);
    if (!canvas.Ok())
        return out;
    std::fill_n(canvas.Pixels(), static_cast<size_t>(scene.width) * scene.height, 0u);
    const RECT area = scene.style ? GetPictureArea(scene.style->frame, scene.width, scene.height)
                                  : RECT{0, 0, scene.width, scene.height};
    DrawPictureArea(canvas, scene, area);
    out.width = scene.width;
    out.height = scene.height;
    out.argb.assign(canvas.Pixels(), canvas.Pixels() + static_cast<size_t>(scene.width) * scene.height);
    for (const ButtonInFrame& button : scene.buttons)
    {
        if (button.visible && !button.picture.IsNull())
            BlendPicture(out, *button.picture, button.at.x, button.at.y, scene.buttonStrength);
    }
    MakeAreaOpaque(out, area);
    if (scene.style)
        ComposeSkin(out, scene.style->frame, area);
    Premultiply(out);
    return out;
}
