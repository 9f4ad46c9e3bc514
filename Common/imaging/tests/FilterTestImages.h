// Pictures for the filter and kernel tests: deterministic patterns in every
// depth, conversion to top-down RGB, and round trips through ImageMagick and
// libvips on files in a temporary folder.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace testimages
{

// A byte pattern that varies along both axes and between channels, with
// hard edges and smooth ramps, so that any misplaced pixel shows.
inline BYTE PatternByte(int x, int y, int c)
{
    return static_cast<BYTE>((x * 7 + y * 13 + c * 71 + ((x / 5 + y / 3) % 2) * 97 + x * y) & 0xFF);
}

// A picture of the given depth filled with the pattern (palette pictures get
// a grey ramp, 64-bit pictures the pattern in the high and low bytes).
inline CDIBPtr MakePicture(int width, int height, int bits, BOOL grey16 = FALSE)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, bits, 0, nullptr, nullptr, grey16);
    if (picture.IsNull())
        return picture;
    DWORD stride = picture->GetStride();
    for (int row = 0; row < height; ++row)
    {
        BYTE* p = picture->GetScanLine(row);
        std::memset(p, 0, stride);
        int y = height - 1 - row;
        if (bits < 8)
        {
            for (int x = 0; x < width; ++x)
            {
                int v = PatternByte(x, y, 0) >> (8 - bits);
                if (bits == 1)
                    p[x >> 3] |= static_cast<BYTE>(v << (7 - (x & 7)));
                else
                    p[x >> 1] |= static_cast<BYTE>((x & 1) ? v : v << 4);
            }
            continue;
        }
        int bytes = bits / 8;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytes; ++c)
                p[x * bytes + c] = PatternByte(x, y, c);
    }
    return picture;
}

// A picture of one colour.
inline CDIBPtr MakeUniform(int width, int height, int bits, const std::vector<BYTE>& pixel)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, bits, 0, nullptr, nullptr, FALSE);
    for (int row = 0; row < height; ++row)
    {
        BYTE* p = picture->GetScanLine(row);
        for (int x = 0; x < width; ++x)
            std::memcpy(p + x * pixel.size(), pixel.data(), pixel.size());
    }
    return picture;
}

// Top-down RGB bytes of a picture (palette pictures through their table).
inline std::vector<BYTE> TopDownRGB(const CDIBPtr& picture)
{
    std::vector<BYTE> out;
    int w = picture->GetWidth(), h = picture->GetHeight();
    out.reserve(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            BYTE bgr[3];
            picture->GetPixelColor(x, y, bgr);
            out.push_back(bgr[2]);
            out.push_back(bgr[1]);
            out.push_back(bgr[0]);
        }
    return out;
}

// True when two pictures have the same size, depth and pixel bytes (padding
// ignored).
inline bool SamePixels(const CDIBPtr& a, const CDIBPtr& b)
{
    if (a.IsNull() || b.IsNull() || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitCount() != b->GetBitCount())
        return false;
    size_t used = (static_cast<size_t>(a->GetWidth()) * a->GetBitCount() + 7) / 8;
    for (int row = 0; row < a->GetHeight(); ++row)
        if (std::memcmp(a->GetScanLine(row), b->GetScanLine(row), used) != 0)
            return false;
    return true;
}

// A temporary folder removed with the object.
class TempFolder
{
public:
    TempFolder()
    {
        path_ = lumiotest::MakeTempFolder("filters");
    }
    ~TempFolder()
    {
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline bool WritePpm(const std::string& path, int width, int height, const std::vector<BYTE>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    return std::fclose(f) == 0 && ok;
}

// Next number of a PPM header, skipping white space and "#" comment lines.
inline bool PpmNumber(FILE* f, int& value)
{
    int ch = std::fgetc(f);
    while (ch != EOF && (ch == '#' || std::isspace(ch)))
    {
        if (ch == '#')
            while (ch != EOF && ch != '\n')
                ch = std::fgetc(f);
        ch = std::fgetc(f);
    }
    if (ch == EOF || !std::isdigit(ch))
        return false;
    value = 0;
    while (ch != EOF && std::isdigit(ch))
    {
        value = value * 10 + (ch - '0');
        ch = std::fgetc(f);
    }
    return ch != EOF && std::isspace(ch); // one white-space byte ends the number
}

inline bool ReadPpm(const std::string& path, int& width, int& height, std::vector<BYTE>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int maxValue = 0;
    bool ok = std::fgetc(f) == 'P' && std::fgetc(f) == '6' && PpmNumber(f, width) && PpmNumber(f, height) &&
              PpmNumber(f, maxValue) && maxValue == 255 && width > 0 && height > 0;
    if (ok)
    {
        rgb.resize(static_cast<size_t>(width) * height * 3);
        ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    }
    std::fclose(f);
    return ok;
}

inline int RunPeer(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A 24-bit picture from top-down RGB bytes.
inline CDIBPtr FromTopDownRGB(int width, int height, const std::vector<BYTE>& rgb)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
    {
        BYTE* p = picture->GetScanLine(height - 1 - y);
        const BYTE* s = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x)
        {
            p[3 * x] = s[3 * x + 2];
            p[3 * x + 1] = s[3 * x + 1];
            p[3 * x + 2] = s[3 * x];
        }
    }
    return picture;
}

// The real photograph of the peer tests (Debian's rawtran-doc), read through
// ImageMagick and cut to `width` × `height` from its top-left corner.
inline CDIBPtr LoadPhotograph(const TempFolder& folder, int width, int height)
{
    std::string ppm = folder.File("photo.ppm");
    std::string command = "/usr/bin/convert /usr/share/doc/rawtran/IMG_5952_orig.png -crop " +
                          std::to_string(width) + "x" + std::to_string(height) + "+0+0 +repage -depth 8 " + ppm;
    if (RunPeer(command) != 0)
        return CDIBPtr();
    int w = 0, h = 0;
    std::vector<BYTE> rgb;
    if (!ReadPpm(ppm, w, h, rgb) || w != width || h != height)
        return CDIBPtr();
    return FromTopDownRGB(w, h, rgb);
}

// ---- 8- and 16-bit photographs for the peer tests -------------------------------------------

// A binary PPM of 8- or 16-bit samples (big-endian words), top row first,
// three samples a pixel (red, green, blue).
struct Ppm
{
    int width = 0, height = 0, maxValue = 0;
    std::vector<int> samples;

    int At(int x, int y, int c) const { return samples[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

inline bool ReadAnyPpm(const std::string& path, Ppm& ppm)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = std::fgetc(f) == 'P' && std::fgetc(f) == '6' && PpmNumber(f, ppm.width) && PpmNumber(f, ppm.height) &&
              PpmNumber(f, ppm.maxValue) && ppm.width > 0 && ppm.height > 0 && ppm.maxValue > 0;
    const size_t n = ok ? static_cast<size_t>(ppm.width) * ppm.height * 3 : 0;
    const int bytes = ppm.maxValue > 255 ? 2 : 1;
    std::vector<unsigned char> raw(n * bytes);
    ok = ok && std::fread(raw.data(), 1, raw.size(), f) == raw.size();
    std::fclose(f);
    if (!ok)
        return false;
    ppm.samples.resize(n);
    for (size_t i = 0; i < n; ++i)
        ppm.samples[i] = bytes == 2 ? (raw[2 * i] << 8 | raw[2 * i + 1]) : raw[i];
    return true;
}

inline bool WriteAnyPpm(const std::string& path, const Ppm& ppm)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n%d\n", ppm.width, ppm.height, ppm.maxValue);
    for (int v : ppm.samples)
    {
        if (ppm.maxValue > 255)
            std::fputc(v >> 8, f);
        std::fputc(v & 0xFF, f);
    }
    return std::fclose(f) == 0;
}

// A 321 × 213 cut of a real photograph written to `path` and read back:
// libjxl-testdata's flower in 8 bits, or with `wide` rawtran-doc's CR2
// developed by dcraw_emu (half size, camera white balance) in 16 bits.
inline bool PeerPhotograph(const TempFolder& folder, bool wide, const std::string& path, Ppm& ppm)
{
    std::string command;
    if (wide)
    {
        const std::string raw = folder.File("developed.ppm");
        command = "dcraw_emu -h -6 -w -Z " + raw + " /usr/share/doc/rawtran/IMG_5952.CR2 && vips crop " + raw + " " +
                  path + " 600 400 321 213";
    }
    else
    {
        command = "/usr/bin/convert /usr/share/libjxl-testdata/jxl/flower/flower.png -crop 321x213+900+500 +repage "
                  "-depth 8 " + path;
    }
    return RunPeer(command) == 0 && ReadAnyPpm(path, ppm);
}

// The PPM as a picture: 24-bit from 8-bit samples, 64-bit from 16-bit ones
// (the spare word 0); with `grey` the green channel alone, as 8- or 16-bit grey.
inline CDIBPtr FromPpm(const Ppm& ppm, bool grey = false)
{
    const bool wide = ppm.maxValue > 255;
    const int bits = grey ? (wide ? 16 : 8) : (wide ? 64 : 24);
    const int perPixel = grey ? 1 : (wide ? 4 : 3);
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(ppm.width, ppm.height, bits, 0, nullptr, nullptr, grey && wide);
    if (picture.IsNull())
        return picture;
    for (int y = 0; y < ppm.height; ++y)
    {
        BYTE* row = picture->GetScanLine(ppm.height - 1 - y);
        for (int x = 0; x < ppm.width; ++x)
        {
            // Storage order: bytes blue, green, red; words red, green, blue, spare.
            const int pixel[4] = {wide ? ppm.At(x, y, 0) : ppm.At(x, y, 2), ppm.At(x, y, 1),
                                  wide ? ppm.At(x, y, 2) : ppm.At(x, y, 0), 0};
            for (int c = 0; c < perPixel; ++c)
            {
                const int v = grey ? ppm.At(x, y, 1) : pixel[c];
                const size_t i = static_cast<size_t>(x) * perPixel + c;
                if (wide)
                    reinterpret_cast<std::uint16_t*>(row)[i] = static_cast<std::uint16_t>(v);
                else
                    row[i] = static_cast<BYTE>(v);
            }
        }
    }
    return picture;
}

// Channel c (0 red, 1 green, 2 blue) at (x, top row y) of an 8- or 16-bit grey,
// 24-bit or 64-bit picture; a grey picture answers its one sample for each.
inline int SampleAt(const CDIBPtr& picture, int x, int y, int c)
{
    const BYTE* row = picture->GetScanLine(picture->GetHeight() - 1 - y);
    switch (picture->GetBitCount())
    {
    case 8: return row[x];
    case 16: return reinterpret_cast<const std::uint16_t*>(row)[x];
    case 24: return row[3 * x + 2 - c];
    default: return reinterpret_cast<const std::uint16_t*>(row)[4 * x + c];
    }
}

// The blur's squared-triangle weights (r + 1 − |k|)² for k = −r … r.
inline std::vector<double> SquaredTriangle(int r)
{
    std::vector<double> w;
    for (int k = -r; k <= r; ++k)
        w.push_back(double(r + 1 - std::abs(k)) * (r + 1 - std::abs(k)));
    return w;
}

// The standard deviation of a one-dimensional kernel.
inline double Spread(const std::vector<double>& weights)
{
    const int r = static_cast<int>(weights.size()) / 2;
    double total = 0, moment = 0;
    for (int k = -r; k <= r; ++k)
        total += weights[k + r], moment += weights[k + r] * k * k;
    return std::sqrt(moment / total);
}

// A libvips matrix file of one row of weights, scaled by their sum.
inline bool WriteVipsMask(const std::string& path, const std::vector<double>& weights)
{
    std::ofstream out(path);
    double total = 0;
    for (double w : weights)
        total += w;
    out << weights.size() << " 1 " << total << " 0\n";
    for (double w : weights)
        out << w << ' ';
    out << '\n';
    return static_cast<bool>(out);
}

// A 24-bit picture's samples widened to 16 bits (v · 257) as a 64-bit
// picture, its fourth words `fourth`.
inline CDIBPtr Widened(const CDIBPtr& narrow, WORD fourth = 1234)
{
    CDIBFactoryLock factory;
    CDIBPtr wide = factory->GetDIB(narrow->GetWidth(), narrow->GetHeight(), 64, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < narrow->GetHeight(); ++y)
        for (int x = 0; x < narrow->GetWidth(); ++x)
        {
            const BYTE* bgr = narrow->GetScanLine(y) + 3 * x;
            WORD* rgbx = reinterpret_cast<WORD*>(wide->GetScanLine(y)) + 4 * x;
            rgbx[0] = WORD(bgr[2] * 257), rgbx[1] = WORD(bgr[1] * 257), rgbx[2] = WORD(bgr[0] * 257);
            rgbx[3] = fourth;
        }
    return wide;
}

// The rows of a picture from the top, without padding (for libvips' rawload).
inline std::vector<BYTE> Unpadded(const CDIBPtr& p)
{
    const size_t used = (size_t(p->GetWidth()) * p->GetBitCount() + 7) / 8;
    std::vector<BYTE> out;
    for (int y = 0; y < p->GetHeight(); ++y)
    {
        const BYTE* row = p->GetScanLine(p->GetHeight() - 1 - y);
        out.insert(out.end(), row, row + used);
    }
    return out;
}

inline bool WriteRaw(const std::string& path, const std::vector<BYTE>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::vector<BYTE> ReadRaw(const std::string& path)
{
    std::vector<BYTE> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(BYTE(c));
    std::fclose(f);
    return bytes;
}

// A picture of top-down RGB bytes saved as PNG (through ImageMagick) among
// the test artifacts ($LUMIO_TEST_ARTIFACTS, or the build's test-artifacts);
// the PNG's path, empty on failure.
inline std::string SaveArtifact(const std::string& name, int width, int height, const std::vector<BYTE>& rgb)
{
    const char* dir = std::getenv("LUMIO_TEST_ARTIFACTS");
    const std::string folder = dir ? dir : LUMIO_BINARY_DIR "/test-artifacts";
    std::filesystem::create_directories(folder);
    TempFolder temp;
    const std::string ppm = temp.File("sheet.ppm"), png = folder + "/" + name;
    if (!WritePpm(ppm, width, height, rgb) || RunPeer("/usr/bin/convert " + ppm + " " + png) != 0)
        return std::string();
    return png;
}

} // namespace testimages
