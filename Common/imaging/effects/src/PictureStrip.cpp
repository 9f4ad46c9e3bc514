/*
 * Paints pictures side by side into a screen-sized memory bitmap, each with its caption, size and
 * bit depth beneath it. The constructor sets up the device context, bitmap and font that drawing
 * relies on, and each drawn picture moves the shared position x one cell to the right. A single
 * strip is kept for the process: it has to be created before the getter returns anything but null,
 * and a mutex guards that pointer.
 */
#include "Common/imaging/effects/PictureStrip.h"

#include "Common/imaging/Draw.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"

#include <memory>
#include <mutex>

namespace
{
std::unique_ptr<CPictureStrip> g_strip;
std::mutex g_stripLock;
} // namespace

CPictureStrip::CPictureStrip()
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    BITMAPINFO info{};
    // The negative height makes the rows run top down; 1024 by 768 stands in when the screen
    // metrics come back as zero.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width > 0 ? width : 1024,
                                      -(height > 0 ? height : 768), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    // The bitmap that was in the context is kept, because the destructor has to put it back.
    if (dc && section)
        oldBitmap = SelectObject(dc, section);
    font = CreateFontW(/*height=*/8, /*width=*/5, /*escapement=*/0, /*orientation=*/0, /*weight=*/200, /*italic=*/0,
                       /*underline=*/0, /*strikeOut=*/0, /*charSet=*/0, /*outPrecision=*/0, /*clipPrecision=*/15,
                       /*quality=*/4, /*pitchAndFamily=*/0, nullptr);
    if (dc && font)
        oldFont = SelectObject(dc, font);
    if (dc)
    {
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
    }
}

CPictureStrip::~CPictureStrip()
{
    if (dc)
    {
        // GDI objects should not be deleted while selected into a context, so the old font and
        // bitmap go back in before the context, font and section are deleted.
        SelectObject(dc, oldFont ? oldFont : GetStockObject(SYSTEM_FONT));
        if (oldBitmap)
            SelectObject(dc, oldBitmap);
        DeleteDC(dc);
    }
    if (font)
        DeleteObject(font);
    if (section)
        DeleteObject(section);
}

void CPictureStrip::Draw(const CDIBPtr& picture, const WCHAR* caption)
{
    if (picture.IsNull() || !picture->GetBits() || !dc)
        return;
    const int width = picture->GetWidth(), height = picture->GetHeight();
    const int format = picture->GetPixelFormat();
    const RECT box{x, 0, x + boxSize, top};
    const RECT own{x, 0, x + width, height};
    // 48-bit and 8-bit grey pictures are converted to 24 bits and drawn at their own size. Other
    // formats are stretched to the box if either side is smaller than it.
    if (format == PF_RGB48)
        IP_DrawDIB(IP_ConvertRGB16To24(picture, nullptr, nullptr), dc, own);
    else if (format == PF_GREY8)
        IP_DrawDIB(IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0), dc, own);
    else if (width < boxSize || height < top)
        IP_StretchDrawDIB(picture, dc, box, /*stretchMode=*/0);
    else
        IP_DrawDIB(picture, dc, own);

    // Three lines centred under the box, the last ending at its bottom.
    std::u16string lines[3] = {caption ? std::u16string(caption) : std::u16string(),
                               win32::Format(u"%dx%d", width, height),
                               win32::Format(u"%d BPP", picture->GetBitCount())};
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Falls back to the height the font was created with if no metrics were obtained.
    const int step = metrics.tmHeight > 0 ? metrics.tmHeight : 8;
    SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
    const int bottom = top + 3 * lineHeight;
    // With a step of 8 the lines end at bottom - 16, bottom - 8 and bottom, as TA_BOTTOM measures
    // from the lower edge of the text.
    for (int i = 0; i < 3; ++i)
        TextOutW(dc, x + boxSize / 2, bottom - (2 - i) * step, lines[i].c_str(), static_cast<int>(lines[i].size()));
    x += gap + boxSize;
}

void CreatePictureStrip()
{
    std::lock_guard<std::mutex> hold(g_stripLock);
    // A second call keeps the existing strip and its drawing position.
    if (!g_strip)
        g_strip = std::make_unique<CPictureStrip>();
}

void DestroyPictureStrip()
{
    std::lock_guard<std::mutex> hold(g_stripLock);
    g_strip.reset();
}

CPictureStrip* GetPictureStrip()
{
    std::lock_guard<std::mutex> hold(g_stripLock);
    // The lock covers only the lookup; the strip still owns itself through g_strip, so the pointer
    // must not be used after DestroyPictureStrip.
    return g_strip.get();
}
