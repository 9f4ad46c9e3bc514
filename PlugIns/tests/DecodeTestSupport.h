// Shared parts of the decoder tests: the standard decoder plug-in loaded
// through the host's own plug-in code, pictures read back from its packed
// DIBs and bands, and the reference pictures of the peers (djpeg, ImageMagick).
#pragma once

#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugIn.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "PlugIns/tests/ExifRotateSwitch.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace decodetest
{
// A picture as plain top-down lines: grey (1), grey and alpha (2), RGB (3)
// or RGBA (4) samples of one byte, or of two bytes high byte first (depth 2).
struct Pixels
{
    int width = 0;
    int height = 0;
    int channels = 0;
    int depth = 1;
    std::vector<uint8_t> bytes;
};

// The whole file in one read (an empty vector when it cannot be read).
inline std::vector<uint8_t> ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

inline void WriteAll(const std::string& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline int Shell(const std::string& command) { return lumiotest::PeerSystem(command, /*quiet=*/true); }

// The text a command writes, with its exit status.
inline std::string Output(const std::string& command, int* status = nullptr)
{
    return lumiotest::PeerOutput(command, status);
}

// Binary PNM: P5/P6 of 8 bits, or P7 (PAM) of 8 or 16 bits.
inline Pixels ReadPnm(const std::string& file)
{
    const std::vector<uint8_t> b = ReadAll(file);
    Pixels p;
    if (b.size() < 3 || b[0] != 'P')
        return p;
    size_t at = 2;
    int maxval = 0;
    if (b[1] == '7')
    {
        // "WIDTH n", "HEIGHT n", "DEPTH n", "MAXVAL n", "TUPLTYPE t", "ENDHDR".
        std::string header;
        const std::string end = "ENDHDR\n";
        const auto found = std::search(b.begin(), b.end(), end.begin(), end.end());
        if (found == b.end())
            return p;
        const size_t stop = size_t(found - b.begin());
        header.assign(b.begin() + 3, b.begin() + long(stop));
        auto value = [&header](const char* key) {
            const size_t k = header.find(key);
            return k == std::string::npos ? 0 : std::atoi(header.c_str() + k + std::strlen(key));
        };
        p.width = value("WIDTH ");
        p.height = value("HEIGHT ");
        p.channels = value("DEPTH ");
        maxval = value("MAXVAL ");
        at = stop + end.size();
    }
    else if (b[1] == '5' || b[1] == '6')
    {
        int values[3] = {};
        for (int& v : values)
        {
            while (at < b.size() && (b[at] == ' ' || b[at] == '\n' || b[at] == '\r' || b[at] == '\t'))
                ++at;
            while (at < b.size() && b[at] >= '0' && b[at] <= '9')
                v = v * 10 + (b[at++] - '0');
        }
        ++at; // the one white-space byte before the samples
        p.width = values[0];
        p.height = values[1];
        p.channels = b[1] == '6' ? 3 : 1;
        maxval = values[2];
    }
    if (maxval != 255 && maxval != 65535)
        return Pixels{};
    p.depth = maxval == 255 ? 1 : 2;
    if (at <= b.size())
        p.bytes.assign(b.begin() + long(at), b.end());
    return p;
}

inline uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Lines of a DIB depth as a picture. An 8-bit picture whose table is all
// grey comes out grey, other tables give RGB.
template <typename LineOf>
Pixels FromLines(int width, int height, int bits, const uint8_t* table, int tableCount, LineOf lineOf)
{
    Pixels p;
    p.width = width;
    p.height = height;
    bool greyTable = true;
    for (int i = 0; i < tableCount; ++i)
        greyTable = greyTable && table[4 * i] == table[4 * i + 1] && table[4 * i] == table[4 * i + 2];
    switch (bits)
    {
    case 8: p.channels = greyTable ? 1 : 3; break;
    case 16: p.channels = 1; p.depth = 2; break;
    case 24: p.channels = 3; break;
    case 32: p.channels = 4; break;
    case 64: p.channels = 3; p.depth = 2; break;
    default: return Pixels{};
    }
    // Sized once and written in place: pictures of some hundred megabytes
    // pass through here.
    const size_t perPixel = size_t(p.channels) * size_t(p.depth);
    p.bytes.resize(size_t(width) * size_t(height) * perPixel);
    uint8_t* to = p.bytes.data();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* line = lineOf(y);
        switch (bits)
        {
        case 8:
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* e = table + 4 * (line[x] < tableCount ? line[x] : 0);
                if (greyTable)
                    *to++ = e[0];
                else
                    to[0] = e[2], to[1] = e[1], to[2] = e[0], to += 3;
            }
            break;
        case 16:
            for (int x = 0; x < width; ++x, to += 2)
                to[0] = line[2 * x + 1], to[1] = line[2 * x];
            break;
        case 24:
            for (int x = 0; x < width; ++x, to += 3)
                to[0] = line[3 * x + 2], to[1] = line[3 * x + 1], to[2] = line[3 * x];
            break;
        case 32:
            for (int x = 0; x < width; ++x, to += 4)
                to[0] = line[4 * x + 2], to[1] = line[4 * x + 1], to[2] = line[4 * x], to[3] = line[4 * x + 3];
            break;
        case 64:
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c, to += 2)
                    to[0] = line[8 * x + 2 * c + 1], to[1] = line[8 * x + 2 * c];
            break;
        }
    }
    return p;
}

inline size_t StrideOf(int width, int bits)
{
    return ((size_t(width) * size_t(bits) + 31) / 32) * 4;
}

// A packed DIB (bottom line first) as a picture; its depth through `bits`.
inline Pixels FromDib(const uint8_t* dib, int* bits = nullptr)
{
    const int width = int(Get32(dib + 4));
    const int height = int(int32_t(Get32(dib + 8)));
    const int depth = dib[14] | dib[15] << 8;
    if (bits)
        *bits = depth;
    const uint8_t* table = dib + Get32(dib);
    const int tableCount = depth == 8 ? int(Get32(dib + 32) ? Get32(dib + 32) : 256) : 0;
    const uint8_t* pixels = table + 4 * tableCount;
    const size_t stride = StrideOf(width, depth);
    return FromLines(width, height, depth, table, tableCount,
                     [&](int y) { return pixels + size_t(height - 1 - y) * stride; });
}

// The same picture as RGBA samples (grey spread to colour, no alpha as opaque).
inline Pixels ToRgba(const Pixels& p)
{
    Pixels out;
    out.width = p.width;
    out.height = p.height;
    out.channels = 4;
    out.depth = p.depth;
    const size_t sample = size_t(p.depth);
    const size_t count = size_t(p.width) * size_t(p.height);
    const size_t from = size_t(p.channels) * sample;
    if (p.channels < 1 || p.channels > 4 || p.bytes.size() < count * from)
        return out;
    out.bytes.resize(count * 4 * sample);
    uint8_t* to = out.bytes.data();
    // Source sample of each of the four: grey spread to colour; 255 (every
    // byte of the sample) where there is no alpha.
    const int colour[3] = {0, p.channels <= 2 ? 0 : 1, p.channels <= 2 ? 0 : 2};
    const int alpha = p.channels == 2 || p.channels == 4 ? p.channels - 1 : -1;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* s = p.bytes.data() + i * from;
        for (int c : colour)
            for (size_t b = 0; b < sample; ++b)
                *to++ = s[size_t(c) * sample + b];
        for (size_t b = 0; b < sample; ++b)
            *to++ = alpha < 0 ? 0xFF : s[size_t(alpha) * sample + b];
    }
    return out;
}

inline void ExpectSame(const Pixels& got, const Pixels& want, const std::string& what)
{
    ASSERT_GT(want.width, 0) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.channels, want.channels) << what;
    EXPECT_EQ(got.depth, want.depth) << what;
    size_t first = 0;
    while (first < got.bytes.size() && first < want.bytes.size() && got.bytes[first] == want.bytes[first])
        ++first;
    EXPECT_TRUE(got.bytes == want.bytes)
        << what << ": first difference at byte " << first << " of " << want.bytes.size() << " ("
        << (first < got.bytes.size() ? int(got.bytes[first]) : -1) << " against "
        << (first < want.bytes.size() ? int(want.bytes[first]) : -1) << ")";
}

// RGBA pictures that agree wherever a pixel can be seen: pixels that are
// wholly transparent agree on their alpha only.
inline void ExpectSameVisible(const Pixels& got, const Pixels& want, const std::string& what)
{
    ASSERT_GT(want.width, 0) << what;
    ASSERT_EQ(got.channels, 4) << what;
    ASSERT_EQ(want.channels, 4) << what;
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    ASSERT_EQ(got.bytes.size(), want.bytes.size()) << what;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < got.bytes.size(); i += 4)
    {
        const bool clear = got.bytes[i + 3] == 0 && want.bytes[i + 3] == 0;
        if (clear ? got.bytes[i + 3] != want.bytes[i + 3] : std::memcmp(&got.bytes[i], &want.bytes[i], 4) != 0)
            ++differing;
    }
    EXPECT_EQ(differing, 0u) << what;
}

// A picture of 16 bits a sample narrowed to 8, each sample rounded: the
// decoder's page at 8 bits from a file of 16 (ImageMagick's own narrowing
// truncates, so its 16-bit decode is the reference).
inline Pixels Narrow(const Pixels& p)
{
    if (p.depth != 2)
        return p;
    Pixels out = p;
    out.depth = 1;
    out.bytes.clear();
    out.bytes.reserve(p.bytes.size() / 2);
    for (size_t i = 0; i + 1 < p.bytes.size(); i += 2)
        out.bytes.push_back(uint8_t(((uint32_t(p.bytes[i]) << 8 | p.bytes[i + 1]) * 255u + 32895u) >> 16));
    return out;
}

// Copies of a PNG without the chunks that make ImageMagick change samples
// (gamma, chromaticities, colour space): the decoder delivers stored samples.
inline std::vector<uint8_t> WithoutColourChunks(const std::vector<uint8_t>& png)
{
    if (png.size() < 8)
        return png;
    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (length > png.size() - at - 12)
            break;
        const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
            out.insert(out.end(), png.begin() + long(at), png.begin() + long(at + 12 + length));
        at += 12 + length;
    }
    return out;
}

// ImageMagick's decode of a file (or of "file[n]") as RGBA of 8 or 16 bits.
inline Pixels Magick(const std::string& file, int depth, const std::string& folder, const std::string& options = "")
{
    const std::string pam = folder + "/reference.pam";
    std::remove(pam.c_str());
    if (Shell("/usr/bin/convert " + options + " '" + file + "' -depth " + std::to_string(depth) +
              " -type TrueColorAlpha 'pam:" + pam + "'") != 0)
        return Pixels{};
    return ReadPnm(pam);
}

class AStandardDecoder : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        pics = dir + "/pictures";
        std::error_code made;
        std::filesystem::create_directories(pics, made);
        ASSERT_FALSE(made) << pics << ": " << made.message();
        std::u16string w = win32::Utf8ToUtf16(LUMIO_VORSTD_FILE);
        std::copy(w.begin(), w.end(), decoder.path);
        ASSERT_EQ(decoder.Load(), PLUGIN_LOADED);
    }

    // A noisy colour picture of the given size, as a PPM (made once a test,
    // or once in `folder`).
    std::string Source(int width, int height) { return SourceIn(pics, width, height); }
    static std::string SourceIn(const std::string& folder, int width, int height)
    {
        std::string file = folder + "/source-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
        if (::access(file.c_str(), F_OK) == 0)
            return file;
        EXPECT_EQ(Shell("/usr/bin/convert -seed 5 -size " + std::to_string(width) + "x" + std::to_string(height) +
                        " plasma:fractal '" + file + "'"),
                  0);
        return file;
    }

    // `command` with "%in" and "%out" replaced, run; the output file (in
    // the test's pictures, or in `folder`).
    std::string Make(const std::string& name, const std::string& command, const std::string& in)
    {
        return MakeIn(pics, name, command, in);
    }
    static std::string MakeIn(const std::string& folder, const std::string& name, const std::string& command,
                              const std::string& in)
    {
        std::string c = command;
        for (size_t at; (at = c.find("%in")) != std::string::npos;)
            c.replace(at, 3, "'" + in + "'");
        const std::string out = folder + "/" + name;
        for (size_t at; (at = c.find("%out")) != std::string::npos;)
            c.replace(at, 4, "'" + out + "'");
        EXPECT_EQ(Shell(c), 0) << c;
        return out;
    }

    // A JPEG made with cjpeg's options from a noisy picture of that size,
    // cut to keepPercent of its bytes: its file.
    std::string CutJpeg(const std::string& options, int width, int height, size_t keepPercent)
    {
        const std::string jpg = pics + "/whole.jpg";
        EXPECT_EQ(Shell("cjpeg " + options + " -outfile '" + jpg + "' '" + Source(width, height) + "'"), 0);
        std::vector<uint8_t> bytes = ReadAll(jpg);
        bytes.resize(bytes.size() * keepPercent / 100);
        const std::string cut = pics + "/cut.jpg";
        WriteAll(cut, bytes);
        return cut;
    }

    struct Decoded
    {
        int32_t openResult = -1;
        int32_t decodeResult = -1;
        int32_t pageCount = 0;
        IDP_PageInfo page{};
        int bits = 0; // of the delivered DIB
        Pixels pixels;
        int result() const { return openResult != 0 ? openResult : decodeResult; }
    };

    LPX_HANDLE OpenFile(const std::string& file, int32_t* result)
    {
        std::u16string name = win32::Utf8ToUtf16(file);
        IDP_OpenRecord source{};
        source.name = name.c_str();
        LPX_HANDLE h = nullptr;
        *result = decoder.OpenImage(&source, &h);
        return *result == 0 ? h : nullptr;
    }

    Decoded Decode(const std::string& file, int32_t width = 0, int32_t height = 0, int32_t page = 0,
                   uint32_t flags = 0)
    {
        Decoded d;
        LPX_HANDLE h = OpenFile(file, &d.openResult);
        EXPECT_EQ(d.openResult == 0, h != nullptr) << file;
        if (d.openResult != 0)
            return d;
        IDP_ImageInfo info{};
        info.flags = IDP_IMAGEINFO_ASK;
        EXPECT_EQ(decoder.GetImageInfo(h, &info), 0);
        d.pageCount = info.pageCount;
        EXPECT_EQ((info.flags & IDP_IMAGEINFO_MULTIPAGE) != 0, info.pageCount > 1) << file;
        d.page.flags = IDP_PAGEINFO_ASK;
        EXPECT_EQ(decoder.GetPageInfo(h, page < info.pageCount ? page : 0, &d.page), 0);
        DecodeRequest request{};
        request.flags = flags;
        request.pageNumber = page;
        request.width = width;
        request.height = height;
        DecodeResult result{};
        d.decodeResult = decoder.PageDecode(h, &request, &result);
        if (result.picture)
            d.pixels = FromDib(static_cast<const uint8_t*>(result.picture), &d.bits);
        if (d.decodeResult == 0)
        {
            EXPECT_NE(result.picture, nullptr) << file;
        }
        std::free(result.picture);
        EXPECT_EQ(decoder.CloseImage(h), 0);
        return d;
    }

    // The plug-in's "ExifRotate" switch stored (on while it is missing).
    void StoreExifRotate(DWORD value) { ASSERT_TRUE(lumiotest::StoreExifRotate(value, /*module=*/nullptr)); }

    // The plug-in's own "ReloadOptions", as the general page calls it.
    void Reload()
    {
        ASSERT_NE(decoder.module, nullptr);
        auto reload = reinterpret_cast<int32_t (*)()>(::dlsym(decoder.module, "ReloadOptions"));
        ASSERT_NE(reload, nullptr);
        EXPECT_EQ(reload(), 0);
    }

    std::string ErrorText(int32_t code)
    {
        char text[200] = {};
        return decoder.GetError(code, text, sizeof text) == 0 ? std::string(text) : std::string();
    }

    ID_PlugIn decoder;
    std::string pics;
};

// A stepwise decode gathered band by band; the result of the first call that
// failed, or 0. Bands come top line first (start flag 0x01) or line by line
// in any order (0x10); either way the last band completes the picture.
inline int32_t DecodeInSteps(ID_PlugIn& decoder, LPX_HANDLE h, const DecodeRequest& request, Pixels& out,
                             uint32_t* startFlags = nullptr, int32_t* passes = nullptr)
{
    DecodeStartInfo start{};
    int32_t r = decoder.PageDecodeStart(h, &request, &start);
    if (r != 0)
        return r;
    if (startFlags)
        *startFlags = start.flags;
    EXPECT_TRUE(start.flags == 0x01u || start.flags == 0x10u) << start.flags;
    const size_t stride = StrideOf(start.width, start.bitsPerPixel);
    std::vector<uint8_t> lines(stride * size_t(start.height));
    int32_t expectedTop = 0;
    int32_t done = 0;
    for (;;)
    {
        DecodeBand band{};
        r = decoder.PageDecodeStep(h, &band);
        if (r != 0)
            break;
        EXPECT_GE(band.top, 0);
        EXPECT_LE(band.bottom, start.height);
        EXPECT_GT(band.bottom, band.top);
        EXPECT_GT(band.linesDone, done);
        if (band.bottom <= band.top || band.top < 0 || band.bottom > start.height || band.linesDone <= done)
            break;
        if (start.flags == 0x01u)
        {
            EXPECT_EQ(band.top, expectedTop);
            expectedTop = band.bottom;
        }
        else
            EXPECT_EQ(band.bottom, band.top + 1);
        const uint8_t* from = static_cast<const uint8_t*>(band.data);
        std::memcpy(lines.data() + size_t(band.top) * stride, from, size_t(band.bottom - band.top) * stride);
        done = band.linesDone;
        if (passes)
            *passes = band.passesDone;
        if (band.linesDone >= band.linesTotal)
            break;
    }
    EXPECT_EQ(decoder.PageDecodeStop(h), 0);
    if (r != 0)
        return r;
    out = FromLines(start.width, start.height, start.bitsPerPixel, &start.palette[0][0], start.paletteEntries,
                    [&](int y) { return lines.data() + size_t(y) * stride; });
    return 0;
}
} // namespace decodetest
