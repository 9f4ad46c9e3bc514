// The lossless JPEG transforms the host looks up by name ("JPEGTransW",
// "JPEGTrans"): the coefficients turned or mirrored without decoding, every
// marker of the source (EXIF, ICC, XMP, comments) copied as `jpegtran -copy
// all` does. Blocks at a right or bottom edge that are not a whole MCU
// cannot move losslessly: they are trimmed away as `jpegtran -trim` does, so
// the picture is always turned exactly (and may lose up to 15 pixels at
// those edges). The EXIF pixel dimensions are set to the new width and
// height.
#include "Encoders.h"

#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace vorstd;

namespace
{
// The transformation codes of the lossless-transform enumeration: 0 none,
// 1 mirror left-right, 2 mirror top-bottom, 3 transpose, 4 transverse, 5 a
// quarter turn clockwise, 6 a half turn, 7 three quarters; TurboJPEG's
// operations carry the same numbers.
constexpr int32_t kLastTransform = 7;
static_assert(TJXOP_HFLIP == 1 && TJXOP_TRANSPOSE == 3 && TJXOP_ROT90 == 5 && TJXOP_ROT270 == 7);
constexpr size_t kErrorBytes = 1000;

// ---- the EXIF pixel dimensions of a picture whose sides swapped ----------------------------------

constexpr uint16_t kTagExifIfd = 0x8769;
constexpr uint16_t kTagPixelXDimension = 0xA002;
constexpr uint16_t kTagPixelYDimension = 0xA003;
constexpr uint16_t kTypeShort = 3, kTypeLong = 4;
constexpr size_t kIfdEntryBytes = 12;

struct Tiff
{
    uint8_t* data;
    size_t size;
    bool little;
    bool Fits(size_t at, size_t n) const { return at <= size && n <= size - at; }
    uint32_t Get(size_t at, size_t n) const
    {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint32_t(data[at + (little ? i : n - 1 - i)]) << (8 * i);
        return v;
    }
    void Put(size_t at, size_t n, uint32_t v)
    {
        for (size_t i = 0; i < n; ++i)
            data[at + (little ? i : n - 1 - i)] = uint8_t(v >> (8 * i));
    }
};

// The offset of the value of a one-value SHORT or LONG entry of the IFD at
// `ifd`, with its size; 0 when there is none.
size_t FindValue(const Tiff& t, size_t ifd, uint16_t tag, size_t* bytes)
{
    if (!t.Fits(ifd, 2))
        return 0;
    const uint32_t count = t.Get(ifd, 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = ifd + 2 + i * kIfdEntryBytes;
        if (!t.Fits(entry, kIfdEntryBytes))
            return 0;
        if (t.Get(entry, 2) != tag || t.Get(entry + 4, 4) != 1)
            continue;
        const uint32_t type = t.Get(entry + 2, 2);
        if (type != kTypeShort && type != kTypeLong)
            return 0;
        *bytes = type == kTypeShort ? 2 : 4;
        return entry + 8;
    }
    return 0;
}

// Sets PixelXDimension and PixelYDimension of the first EXIF segment in
// place to the picture's width and height; a file without both (or with
// damaged EXIF) is left as it is.
void SetExifPixelDimensions(uint8_t* jpeg, size_t size, uint32_t width, uint32_t height)
{
    size_t at = 2; // after SOI
    while (at + 4 <= size && jpeg[at] == 0xFF)
    {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xDA || marker == 0xD9) // the scan begins: no more headers
            return;
        const size_t length = (size_t(jpeg[at + 2]) << 8) | jpeg[at + 3];
        if (length < 2 || at + 2 + length > size)
            return;
        const size_t body = at + 4;
        if (marker == 0xE1 && length >= 2 + 6 + 8 && std::memcmp(jpeg + body, "Exif\0\0", 6) == 0)
        {
            Tiff t{jpeg + body + 6, length - 2 - 6, false};
            if (t.data[0] == 'I' && t.data[1] == 'I')
                t.little = true;
            else if (!(t.data[0] == 'M' && t.data[1] == 'M'))
                return;
            size_t bytes = 0;
            const size_t pointer = FindValue(t, t.Get(4, 4), kTagExifIfd, &bytes);
            if (!pointer || bytes != 4)
                return;
            const size_t exifIfd = t.Get(pointer, 4);
            size_t xBytes = 0, yBytes = 0;
            const size_t x = FindValue(t, exifIfd, kTagPixelXDimension, &xBytes);
            const size_t y = FindValue(t, exifIfd, kTagPixelYDimension, &yBytes);
            if (!x || !y)
                return;
            // A SHORT slot takes a value that fits it only.
            if ((xBytes == 2 && width > 0xFFFF) || (yBytes == 2 && height > 0xFFFF))
                return;
            t.Put(x, xBytes, width);
            t.Put(y, yBytes, height);
            return;
        }
        at += 2 + length;
    }
}

// The width and height of a JPEG's frame; false when the header cannot be read.
bool JpegSize(tjhandle handle, const unsigned char* jpeg, unsigned long size, int* width, int* height)
{
    int subsampling = 0, colourspace = 0;
    return tjDecompressHeader3(handle, jpeg, size, width, height, &subsampling, &colourspace) == 0;
}

void SayError(char* buffer, const char* text)
{
    if (!buffer)
        return;
    std::snprintf(buffer, kErrorBytes, "%s", text);
}

int32_t Transform(const std::string& source, const std::string& target, int32_t code, IEP_ProgressProc progress,
                  void* context, char* error)
{
    if (code < 0 || code > kLastTransform || source.empty() || target.empty())
    {
        SayError(error, "unknown transformation or no path");
        return 0;
    }
    if (progress && !progress(context, 0, 2))
    {
        SayError(error, "cancelled");
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(source, bytes) || bytes.empty())
    {
        SayError(error, "the source file cannot be read");
        return 0;
    }
    struct Handle
    {
        tjhandle h = tjInitTransform();
        ~Handle()
        {
            if (h)
                tjDestroy(h);
        }
    } handle;
    if (!handle.h)
    {
        SayError(error, "no memory for the transform");
        return 0;
    }
    tjtransform how{};
    how.op = code;
    how.options = TJXOPT_TRIM; // partial edge blocks go, as with jpegtran -trim
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int failed = tjTransform(handle.h, bytes.data(), static_cast<unsigned long>(bytes.size()), 1, &out, &outSize,
                                   &how, 0);
    std::unique_ptr<unsigned char, void (*)(void*)> held(out, [](void* p) { tjFree(static_cast<unsigned char*>(p)); });
    if (failed || !out || outSize == 0)
    {
        SayError(error, tjGetErrorStr2(handle.h));
        return 0;
    }
    int newWidth = 0, newHeight = 0;
    if (!JpegSize(handle.h, out, outSize, &newWidth, &newHeight))
    {
        SayError(error, tjGetErrorStr2(handle.h));
        return 0;
    }
    SetExifPixelDimensions(out, outSize, uint32_t(newWidth), uint32_t(newHeight));
    if (progress && !progress(context, 1, 2))
    {
        SayError(error, "cancelled");
        return 0;
    }
    if (!ReplaceFile(target, out, outSize))
    {
        SayError(error, "the transformed file cannot be written");
        return 0;
    }
    if (progress)
        progress(context, 2, 2);
    return 1;
}
} // namespace

extern "C" {

LPX_EXPORT int32_t JPEGTransW(const LPX_WCHAR* source, const LPX_WCHAR* target, int32_t code,
                              IEP_ProgressProc progress, void* context, char* error)
{
    return Transform(NarrowPath(source), NarrowPath(target), code, progress, context, error);
}

// The same with paths in the program's narrow code page (UTF-8 here).
LPX_EXPORT int32_t JPEGTrans(const char* source, const char* target, int32_t code, IEP_ProgressProc progress,
                             void* context, char* error)
{
    return Transform(source ? source : "", target ? target : "", code, progress, context, error);
}

} // extern "C"
