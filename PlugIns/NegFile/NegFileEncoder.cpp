// The DNG encoder "IE_NegFile.lpx": a picture of 16 bits per sample (or 8,
// widened) becomes a linear DNG over libtiff. The samples are stored as
// they are, as linear values of the sRGB primaries: ColorMatrix1 maps XYZ
// (D65) to them and the as-shot neutral is white, so a raw developer that
// keeps data linear gives back the samples. The page's EXIF list goes into
// the file's directories.
#include "PlugIns/VorStdEnc/Encoders.h"

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

using namespace vorstd;

namespace
{
constexpr uint16_t kPhotometricLinearRaw = 34892;
constexpr uint16_t kIlluminantD65 = 21;
constexpr uint8_t kDngVersion[4] = {1, 4, 0, 0};
constexpr uint8_t kDngBackwardVersion[4] = {1, 1, 0, 0};
constexpr char kDefaultCameraModel[] = "Lumio";

const IEP_FormatInfoS kFormats[] = {{0, kFormatDng, "Digital negative", "DNG", "dng"}};
const IEP_PlugInInfo kInfo = {0, 0, "Vor Systems DNG encoder", 0, 1, kFormats};
// IEP_GetSupportedMetadata hands out this table with a count of 1 written by hand, so a new entry
// needs that count raised too.
const MD_GUID kKinds[] = {kKindExif};

// Linear sRGB (D65) to XYZ to seven places, as raw developers take it; DNG's
// ColorMatrix1 is its inverse. (With the older six-place values a developer
// that derives the daylight balance from the matrix finds white off by up
// to 8e-5, five steps of 65535.)
constexpr double kRgbToXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                    {0.2126729, 0.7151522, 0.0721750},
                                    {0.0193339, 0.1191920, 0.9503041}};

// Fills out row by row with the inverse of kRgbToXyz, in the order in which ColorMatrix1 takes its
// nine values. The indices wrap modulo 3, which builds the alternating cofactor sign into the
// order of the factors: for r = 0, c = 1 the term is m[2][1] * m[0][2] - m[2][2] * m[0][1],
// already negated.
void XyzToRgb(float out[9])
{
    const auto& m = kRgbToXyz;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Cofactor of (c, r) over the determinant.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            out[3 * r + c] = float((m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det);
        }
}

// Builds the unique camera model from the EXIF make (0x10F) and model (0x110), taking only
// non-empty ASCII entries; a later duplicate replaces an earlier one. Make "Acme" with model "X1"
// gives "Acme X1", while model "Acme X1" stays as it is because it already starts with the make.
// If one is missing the other stands alone, and with neither the default name is used.
std::string CameraModel(const MetadataToWrite& m)
{
    std::string make, model;
    for (const ExifValue& e : m.exif)
        if ((e.tag == 0x10F || e.tag == 0x110) && e.type == 2 && !e.bytes.empty())
        {
            std::string text(e.bytes.begin(), e.bytes.end());
            // Cuts at the first NUL. A terminator kept inside the make would end the joined name
            // early once it is passed on as a C string.
            text.resize(std::strlen(text.c_str()));
            (e.tag == 0x10F ? make : model) = text;
        }
    if (model.empty())
        return make.empty() ? kDefaultCameraModel : make;
    return make.empty() || model.rfind(make, 0) == 0 ? model : make + " " + model;
}

// Returns 0 or an error code and leaves the temporary file where it is, even when half written;
// Encode removes it on failure.
int32_t WriteDng(const std::string& temp, const Raster& r, const MetadataToWrite& m, const Progress& progress)
{
    TIFF* t = TIFFOpen(temp.c_str(), "w");
    if (!t)
        return kCannotWrite;
    float matrix[9];
    XyzToRgb(matrix);
    const float neutral[3] = {1.0f, 1.0f, 1.0f};
    const std::string model = CameraModel(m);
    // The chain stops at the first tag libtiff refuses. TIFFDefaultStripSize works from the size
    // of a scanline, so width, bit depth, samples, planar layout and compression have to be set
    // before it.
    bool ok = TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0) && TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(r.width)) &&
              TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(r.height)) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, kPhotometricLinearRaw) &&
              TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
              TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0)) &&
              TIFFSetField(t, TIFFTAG_DNGVERSION, kDngVersion) &&
              TIFFSetField(t, TIFFTAG_DNGBACKWARDVERSION, kDngBackwardVersion) &&
              TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, model.c_str()) &&
              TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, matrix) &&
              TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, kIlluminantD65) &&
              TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    std::vector<uint16_t> line;
    // Caught here rather than left to Encode, which has no access to the open TIFF handle and
    // could not close it.
    try
    {
        line.resize(size_t(r.width) * 3);
    }
    catch (const std::bad_alloc&)
    {
        TIFFClose(t);
        return kEncoderFailed;
    }
    for (int32_t y = 0; ok && y < r.height; ++y)
    {
        const uint8_t* s = r.Row(y);
        for (int32_t x = 0; x < r.width; ++x)
        {
            // A 48-bit pixel takes 8 bytes in the source, of which the first 6 are copied: pixel 2
            // reads bytes 16 to 21. For 24 bits the factor 257 maps 0 to 0 and 255 to exactly
            // 65535, and index 2 - c turns the byte order round, so red of pixel 1 comes from byte
            // 5.
            uint16_t* q = &line[3 * size_t(x)];
            if (r.format == kRgb48)
                std::memcpy(q, s + 8 * size_t(x), 6); // red, green, blue words
            else // 24 bits: blue, green, red bytes widened
                for (int c = 0; c < 3; ++c)
                    q[c] = uint16_t(s[3 * size_t(x) + 2 - c] * 257u);
        }
        ok = TIFFWriteScanline(t, line.data(), uint32_t(y), 0) == 1;
        // Progress is reported after rows 63, 127 and so on; a picture of fewer than 64 rows never
        // reports and so cannot be stopped here.
        if (ok && (y & 63) == 63 && !progress.Report(y, r.height))
        {
            TIFFClose(t);
            return kStopped;
        }
    }
    // Written explicitly because TIFFClose returns nothing, so a directory that failed to write
    // there would go unnoticed.
    ok = ok && TIFFWriteDirectory(t);
    TIFFClose(t);
    return ok ? 0 : kEncoderFailed;
}

// Nothing touches the target path before the final rename, so a failed or stopped encode leaves an
// existing file there unchanged.
int32_t Encode(uint32_t formatId, const std::string& path, const IEP_ImageRecord* image,
               const IEP_ProgressRecord* progressRecord)
{
    if (path.empty() || formatId != kFormatDng)
        return kBadRequest;
    Raster raster;
    if (const int32_t bad = ReadRaster(formatId, image, raster))
        return bad;
    MetadataToWrite m;
    if (image && (image->flags & IEP_IMAGE_HAS_METADATA) && image->metadata)
        m = TakeMetadata(image->metadata);
    // Written whole under a temporary name, then renamed into place.
    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the X's in temp itself, so temp holds the real name from here on. It lies
    // beside the target, which keeps the rename within one directory. The descriptor is not
    // needed, as libtiff opens the file by name.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return kCannotWrite;
    ::close(fd);
    int32_t r = 0;
    try
    {
        r = WriteDng(temp, raster, m, Progress{progressRecord});
        // EXIF goes in as a second pass over the closed file, which is held in memory whole while
        // the directories are added.
        if (r == 0 && m.hasExif && !m.exif.empty())
        {
            std::vector<uint8_t> file;
            if (!ReadWholeFile(temp, file))
                r = kCannotWrite;
            else if (!AddExifToTiff(file, m.exif))
                r = kEncoderFailed;
            else if (!ReplaceFile(temp, file.data(), file.size()))
                r = kCannotWrite;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Turned into a code so that control still reaches the unlink below.
        r = kEncoderFailed;
    }
    if (r == 0 && std::rename(temp.c_str(), path.c_str()) != 0)
        r = kCannotWrite;
    if (r != 0)
        ::unlink(temp.c_str());
    return r;
}
} // namespace

extern "C" {

LPX_EXPORT int32_t IEP_Init(PlugInHostBlock*)
{
    return 0;
}

LPX_EXPORT int32_t IEP_Free(void)
{
    return 0;
}

LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** info)
{
    if (!info)
        return kBadRequest;
    *info = &kInfo;
    return 0;
}

// A text longer than the buffer is cut but still terminated: a size of 4 yields "The". An unknown
// code returns kBadRequest and leaves the buffer alone.
LPX_EXPORT int32_t IEP_GetError(int32_t code, char* buffer, int32_t bufferSize)
{
    const char* text = EncoderErrorText(code);
    if (!text && code == kBadRequest)
        text = "The request names no file or a format this encoder does not write.";
    if (!text || !buffer || bufferSize <= 0)
        return kBadRequest;
    std::snprintf(buffer, size_t(bufferSize), "%s", text);
    return 0;
}

// count goes in as the capacity of formats and comes out as the number of entries written, which
// is 0 when formats is null.
LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void*, int32_t* count, int32_t* formats)
{
    if (!count)
        return kBadRequest;
    std::vector<int32_t> valid;
    if (!ValidPixelFormats(formatId, valid))
    {
        *count = 0;
        return kBadRequest;
    }
    const int32_t capacity = *count;
    int32_t n = 0;
    for (int32_t f : valid)
        if (n < capacity && formats)
            formats[n++] = f;
    *count = n;
    return 0;
}

// Differs from IEP_ImageEncode only in reading the untyped path as wide characters, so the host
// must call the one that matches its string.
LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord* file, const void*, const IEP_TwoValues*,
                                    const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    if (!file || !file->path)
        return kBadRequest;
    return Encode(file->formatId, NarrowPath(static_cast<const LPX_WCHAR*>(file->path)), image, progress);
}

LPX_EXPORT int32_t IEP_ImageEncode(const IEP_FileRecord* file, const void*, const IEP_TwoValues*,
                                   const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    if (!file || !file->path)
        return kBadRequest;
    return Encode(file->formatId, static_cast<const char*>(file->path), image, progress);
}

// A format other than DNG is no error here: it succeeds with a count of 0 and a null list.
LPX_EXPORT int32_t IEP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    if (!count || !kinds)
        return kBadRequest;
    *count = 0;
    *kinds = nullptr;
    if (formatId == kFormatDng)
    {
        *kinds = kKinds;
        *count = 1;
    }
    return 0;
}

} // extern "C"
