// What the thumbnail tests share: the standard plug-ins loaded as the
// program finds them, a real photograph reduced to a thumbnail, pictures
// compared pixel by pixel, and djpeg's reading of a JPEG file.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace thumbtest
{
inline const char* const kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_444.jpg";
// A 13-megapixel camera photograph.
inline const char* const kCameraPhoto = "/usr/libexec/installed-tests/gdk-pixbuf/issue70.jpg";

// Once per program: the DIB factory and the installed plug-ins.
inline void LoadPlugIns()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CreateDIBFactory();
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        CPlugInManager& pm = GetPlugInManager();
        pm.SetProgramFolder(win32::Utf8ToUtf16(installed.substr(0, installed.find_last_of('/'))).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(PLUGIN_ALL_KINDS);
    });
}

// A file decoded to 24 bits, fitted into a box (0: full size).
inline CDIBPtr Decode(const std::string& path, int box = 0)
{
    LoadPlugIns();
    const std::u16string wide = win32::Utf8ToUtf16(path);
    Image image(wide.c_str(), u"ThumbnailTest");
    ImageLoadOptions options;
    options.bitsPerPixel = 24;
    options.maxWidth = box;
    options.maxHeight = box;
    if (!image.Load(options))
        return {};
    return image.GetPageDIB(0);
}

// A 24-bit picture of a size whose pixels follow a pattern.
inline CDIBPtr Pattern(int width, int height)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->SetPixel24(x, y, DWORD((x * 7) & 0xFF) | DWORD((y * 13) & 0xFF) << 8 | DWORD((x + y) & 0xFF) << 16);
    return picture;
}

// Number of pixels whose blue, green and red differ between two pictures of
// one size; -1 when the sizes differ.
inline long DifferentPixels(const CDIBPtr& a, const CDIBPtr& b)
{
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
        return -1;
    long differ = 0;
    for (int y = 0; y < a->GetHeight(); ++y)
        for (int x = 0; x < a->GetWidth(); ++x)
        {
            BYTE p[3], q[3];
            a->GetPixelColor(x, y, p);
            b->GetPixelColor(x, y, q);
            differ += (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ? 1 : 0;
        }
    return differ;
}

// A binary PPM (P6, maxval 255) as read from a file.
struct Ppm
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // top row first
};

inline bool ReadPpm(const std::string& path, Ppm& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int maxval = 0;
    const bool header = std::fscanf(f, "P6 %d %d %d", &out.width, &out.height, &maxval) == 3 && maxval == 255 &&
                        std::fgetc(f) != EOF;
    bool ok = header && out.width > 0 && out.height > 0;
    if (ok)
    {
        out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
        ok = std::fread(out.rgb.data(), 1, out.rgb.size(), f) == out.rgb.size();
    }
    std::fclose(f);
    return ok;
}

// A picture as a binary PPM file.
inline bool WritePpm(const CDIBPtr& picture, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", picture->GetWidth(), picture->GetHeight());
    bool ok = true;
    for (int y = 0; y < picture->GetHeight() && ok; ++y)
        for (int x = 0; x < picture->GetWidth() && ok; ++x)
        {
            BYTE bgr[3];
            picture->GetPixelColor(x, y, bgr);
            const unsigned char rgb[3] = {bgr[2], bgr[1], bgr[0]};
            ok = std::fwrite(rgb, 1, 3, f) == 3;
        }
    return std::fclose(f) == 0 && ok;
}

// Peak signal-to-noise ratio in dB over red, green and blue between a
// picture and a PPM of its size.
inline double Psnr(const CDIBPtr& picture, const Ppm& ppm)
{
    double squares = 0;
    for (int y = 0; y < ppm.height; ++y)
        for (int x = 0; x < ppm.width; ++x)
        {
            BYTE bgr[3];
            picture->GetPixelColor(x, y, bgr);
            const unsigned char* rgb = &ppm.rgb[(size_t(y) * size_t(ppm.width) + size_t(x)) * 3];
            for (int c = 0; c < 3; ++c)
            {
                const double d = double(bgr[2 - c]) - double(rgb[c]);
                squares += d * d;
            }
        }
    const double mse = squares / (double(ppm.width) * ppm.height * 3);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}
} // namespace thumbtest
