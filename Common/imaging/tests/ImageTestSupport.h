// Shared set-up of the image loading tests: the page-test decoder plug-in
// (and the standard decoder) as the images' decoders, its controls, small
// picture files, and pixel access that honours a picture's row order.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "plugins/TestPagesControl.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace imagetest
{
inline std::string PagesPlugInFile()
{
    return LUMIO_IMAGING_PLUGIN_DIR "/decoder_pages.lpx";
}

inline void PointAt(ID_PlugIn& plugin, const std::string& file)
{
    std::u16string w = win32::Utf8ToUtf16(file);
    std::copy(w.begin(), w.end(), plugin.path);
    plugin.path[w.size()] = 0;
}

// The test's own reference to the page-test plug-in: the same library the
// host loads, so the controls reach the decoder the images use.
class PagesControls
{
public:
    PagesControls() : handle(::dlopen(PagesPlugInFile().c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~PagesControls()
    {
        if (handle)
            ::dlclose(handle);
    }
    void Set(int key, int value) const { Get<void (*)(int, int)>("TestPagesSet")(key, value); }
    int Counter(int which) const { return Get<int (*)(int)>("TestPagesCounter")(which); }
    void Reset() const { Get<void (*)()>("TestPagesReset")(); }
    // The develop settings the decoder got with its last whole-page decode.
    std::string LastDevelop() const { return Get<const char* (*)()>("TestPagesLastDevelop")(); }
    bool Loaded() const { return handle != nullptr; }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void* handle;
};

// A fresh folder per test with picture files.
class TempFolder
{
public:
    TempFolder()
    {
        path = lumiotest::MakeTempFolder("images");
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline std::vector<uint8_t> PagesBytes(int width, int height, int pages, int bits = 24)
{
    std::vector<uint8_t> b = {'L', 'T', 'P', 'G'};
    for (uint32_t v : {uint32_t(width), uint32_t(height), uint32_t(pages), uint32_t(bits)})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

inline void WriteFile(const std::string& file, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        if (!bytes.empty()) // an empty vector may hold no buffer at all
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::u16string Wide(const std::string& s)
{
    return win32::Utf8ToUtf16(s);
}

// Blue, green, red at column x, row y from the top, for 8-, 16- (RGB555),
// 24- and 32-bit pictures stored bottom-up or top-down.
inline void PixelAt(const CDIB& dib, int x, int y, uint8_t bgr[3])
{
    const BITMAPINFOHEADER* h = dib.GetInfoHeader();
    const int height = dib.GetHeight();
    const int row = h->biHeight < 0 ? y : height - 1 - y;
    const BYTE* p = dib.GetBits() + size_t(row) * dib.GetStride();
    switch (dib.GetBitCount())
    {
    case 8: {
        const RGBQUAD q = dib.GetPalette()[p[x]];
        bgr[0] = q.rgbBlue;
        bgr[1] = q.rgbGreen;
        bgr[2] = q.rgbRed;
        return;
    }
    case 16: {
        const unsigned v = unsigned(p[2 * x]) | unsigned(p[2 * x + 1]) << 8;
        bgr[0] = uint8_t((v & 31) << 3);
        bgr[1] = uint8_t(((v >> 5) & 31) << 3);
        bgr[2] = uint8_t(((v >> 10) & 31) << 3);
        return;
    }
    default: {
        const int n = dib.GetBitCount() / 8;
        std::memcpy(bgr, p + x * n, 3);
    }
    }
}

// The first pixel where two pictures differ, as a message; empty when equal.
inline std::string FirstDifference(const CDIB& a, const CDIB& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return "sizes differ: " + std::to_string(a.GetWidth()) + "x" + std::to_string(a.GetHeight()) + " and " +
               std::to_string(b.GetWidth()) + "x" + std::to_string(b.GetHeight());
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            uint8_t p[3], q[3];
            PixelAt(a, x, y, p);
            PixelAt(b, x, y, q);
            if (std::memcmp(p, q, 3) != 0)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
        }
    return {};
}

// Mean absolute difference per sample of two pictures of one size (-1 when
// the sizes differ).
inline double MeanDifference(const CDIB& a, const CDIB& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            uint8_t p[3], q[3];
            PixelAt(a, x, y, p);
            PixelAt(b, x, y, q);
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(p[c]) - int(q[c]));
        }
    return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

// The first pixel of a page picture that is not the page-test decoder's.
inline std::string FirstWrongTestPixel(const CDIB& dib, int page, int bits)
{
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
        {
            uint8_t got[3], want[3];
            PixelAt(dib, x, y, got);
            TestPixel(page, bits, x, y, want);
            if (std::memcmp(got, want, 3) != 0)
                return "page " + std::to_string(page) + " pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

// Every test starts with the page-test decoder as the only decoder and its
// controls reset.
class PagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetPlugInHostBlock().handleExceptions = 0;
        ASSERT_TRUE(controls.Loaded());
        controls.Reset();
        PointAt(decoder, PagesPlugInFile());
        lookup = std::make_unique<DecoderListLookup>(std::vector<ID_PlugIn*>{&decoder});
        SetImageDecoderLookup(lookup.get());
    }
    void TearDown() override { SetImageDecoderLookup(nullptr); }

    // A page-test file in the test's folder.
    std::u16string PagesFile(int width, int height, int pages, int bits = 24, const std::string& name = "p.tpg")
    {
        const std::string file = folder.File(name);
        WriteFile(file, PagesBytes(width, height, pages, bits));
        return Wide(file);
    }
    bool DecoderClosed() const
    {
        return controls.Counter(PAGES_COUNT_OPEN) == controls.Counter(PAGES_COUNT_CLOSE);
    }

    PagesControls controls;
    ID_PlugIn decoder;
    std::unique_ptr<DecoderListLookup> lookup;
    TempFolder folder;
};
} // namespace imagetest
