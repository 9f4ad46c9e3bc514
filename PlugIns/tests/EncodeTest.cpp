// The encoders of the standard plug-in, through the host's encoder code,
// checked with ImageMagick (pixels, PSNR), exiftool and exiv2 (metadata),
// identify (pages).
#include "CodecPeers.h"

#include <cmath>
#include <map>
#include <sstream>

namespace encode_test {

using namespace codectest;

namespace
{
constexpr int32_t kGrey8 = 72, kGrey16 = 80, kPal8 = 136, kPal4 = 132, kPal1 = 129, kRgb24 = 40, kRgba32 = 296,
                  kRgb48 = 48;

// A DIB as the host hands it to an encoder, and what its pixels are as
// 16-bit RGBA, top line first.
struct Picture
{
    // Stays 0 in the empty Picture that FromPpm returns for a file it refuses, so a caller can
    // tell failure by the width.
    int32_t width = 0, height = 0, format = 0;
    // 40 bytes for the header, then four bytes (blue, green, red, zero) for each colour of a
    // picture of 8 bits or fewer.
    std::vector<uint8_t> header; // BITMAPINFOHEADER and colour table
    // Lines padded to a multiple of four bytes, bottom line first unless the height in the header
    // is negative.
    std::vector<uint8_t> bits;
    // Filled by MakePicture for exact comparison. FromPpm leaves it empty, because its pictures
    // are judged by PSNR against the source file.
    std::vector<uint16_t> rgba;
};

// Writes the value low byte first, as a DIB header stores it: 37 at offset 4 becomes 25 00 00 00
// in hex. The vector must already reach at + 4 bytes, since nothing is grown here.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Gives the storage size of a pixel, which can be more than its colour bits: kRgb48 falls to the
// default of 64, because each pixel takes four 16-bit slots. A format constant added without a
// case here would get 64 as well.
int BitsOf(int32_t format)
{
    switch (format)
    {
    case kPal1: return 1;
    case kPal4: return 4;
    case kGrey8: case kPal8: return 8;
    case kGrey16: return 16;
    case kRgb24: return 24;
    case kRgba32: return 32;
    default: return 64;
    }
}

// Noise of a fixed seed in every sample; a colour table of noise too.
Picture MakePicture(int32_t format, int32_t width, int32_t height, bool topDown = false, uint32_t seed = 7)
{
    // The same arguments give the same picture, since the seed is a by-value parameter that the
    // generator below advances. The samples go into the DIB and, widened to 16 bits, into rgba in
    // the same pass, so the expected pixels do not depend on any decoder.
    Picture p;
    p.width = width;
    p.height = height;
    p.format = format;
    const int bits = BitsOf(format);
    // 2, 16 or 256 entries for 1, 4 or 8 bits. Deeper formats have no table, so their header stays
    // at 40 bytes.
    const int colours = bits <= 8 ? 1 << bits : 0;
    p.header.assign(40 + 4 * size_t(colours), 0);
    Put32(p.header, 0, 40);
    Put32(p.header, 4, uint32_t(width));
    // A negative height is how a DIB says that its first line in memory is the top one. The cast
    // keeps the two's complement bits.
    Put32(p.header, 8, uint32_t(topDown ? -height : height));
    // The plane count, which must be 1 in a BITMAPINFOHEADER. One byte is enough here and for the
    // bit count below, as the high bytes are already zero.
    p.header[12] = 1;
    p.header[14] = uint8_t(bits);
    // The compression field. Zero is plain uncompressed data; the two layouts with 16-bit samples
    // carry values of their own.
    Put32(p.header, 16, format == kGrey16 ? 1000 : format == kRgb48 ? 1001 : 0);
    // A linear congruential generator whose unsigned overflow simply wraps. The upper 16 bits are
    // returned because the low bits of such a generator repeat after short periods.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < colours; ++i)
    {
        // Three numbers are drawn for a grey table too, though it then stores i in all three
        // channels, which makes a pixel's index equal to its grey value.
        const uint8_t v[3] = {uint8_t(next()), uint8_t(next()), uint8_t(next())};
        for (int c = 0; c < 3; ++c)
            p.header[40 + 4 * size_t(i) + size_t(c)] = format == kGrey8 ? uint8_t(i) : v[c];
    }
    // Lines are rounded up to 32 bits. For 37 pixels of 24 bits: 888 + 31 = 919, divided by 32 is
    // 28, times 4 is 112 bytes, one of them padding.
    const size_t stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
    // The zero fill matters: indexed pixels are merged in with OR below, and the padding and the
    // unused fourth sample of kRgb48 are not written at all.
    p.bits.assign(stride * size_t(height), 0);
    p.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
    {
        // Only the place in memory depends on topDown. The order in which noise is drawn and the
        // layout of rgba do not, so both variants show the same image.
        uint8_t* line = &p.bits[stride * size_t(topDown ? y : height - 1 - y)];
        for (int32_t x = 0; x < width; ++x)
        {
            uint16_t* out = &p.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Opaque unless the 32-bit branch replaces it with the pixel's own alpha.
            out[3] = 0xFFFF;
            if (bits <= 8)
            {
                const uint32_t index = next() % uint32_t(colours);
                const size_t bit = size_t(x) * size_t(bits);
                // The leftmost pixel sits in the highest bits of a byte. With 4 bits, x = 0 is
                // shifted by 8 - 4 - 0 = 4 and x = 1 by 8 - 4 - 4 = 0, so both share byte 0.
                line[bit / 8] |= uint8_t(index << (8 - bits - bit % 8));
                const uint8_t* entry = &p.header[40 + 4 * index];
                // Table entries are stored blue first, hence 2 - c. Multiplying by 257 repeats the
                // byte in both halves, so 0xAB becomes 0xABAB and 255 becomes exactly 65535.
                for (int c = 0; c < 3; ++c)
                    out[c] = uint16_t(entry[2 - c] * 257);
            }
            else if (format == kGrey16)
            {
                const uint16_t v = uint16_t(next());
                line[2 * x] = uint8_t(v), line[2 * x + 1] = uint8_t(v >> 8);
                out[0] = out[1] = out[2] = v;
            }
            else if (format == kRgb48)
                for (int c = 0; c < 3; ++c)
                {
                    // Samples are stored red first here, unlike the blue-first order of the 24 and
                    // 32-bit formats. The step of 8 bytes skips the fourth slot, which stays zero
                    // while the expected alpha is opaque.
                    const uint16_t v = uint16_t(next());
                    line[8 * x + 2 * c] = uint8_t(v), line[8 * x + 2 * c + 1] = uint8_t(v >> 8);
                    out[c] = v;
                }
            else
            {
                const int n = bits / 8;
                for (int c = 0; c < n; ++c)
                    line[size_t(n) * size_t(x) + size_t(c)] = uint8_t(next());
                // Reads back the bytes just stored, in the order blue, green, red and, for four
                // bytes, alpha.
                const uint8_t* s = &line[size_t(n) * size_t(x)];
                out[0] = uint16_t(s[2] * 257), out[1] = uint16_t(s[1] * 257), out[2] = uint16_t(s[0] * 257);
                if (n == 4)
                    out[3] = uint16_t(s[3] * 257);
            }
        }
    }
    return p;
}

// A picture from a PPM that ImageMagick made (smooth, for the lossy formats).
Picture FromPpm(const std::string& file)
{
    // The whole file is held in memory, since the text header and the binary pixels are read in
    // different ways.
    std::vector<uint8_t> b = ReadAll(file);
    Picture p;
    // Parses the text header from at most the first 64 bytes. The minimum keeps the range valid
    // for a shorter or empty file, which then fails the check on the magic.
    std::istringstream in(std::string(b.begin(), b.begin() + std::min<size_t>(b.size(), 64)));
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    // Accepts binary RGB with one byte per sample. A failed read leaves the magic empty or a
    // number at zero, so it ends here too.
    if (magic != "P6" || maxValue != 255 || p.width <= 0 || p.height <= 0)
        return Picture();
    // The stream stops right after the maximum value, and one whitespace byte separates that from
    // the pixels. For "P6", "160 120" and "255" on a line each, it stops at 14 and the pixels
    // begin at 15.
    const size_t at = size_t(in.tellg()) + 1;
    p.format = kRgb24;
    p.header.assign(40, 0);
    Put32(p.header, 0, 40);
    Put32(p.header, 4, uint32_t(p.width));
    Put32(p.header, 8, uint32_t(p.height));
    p.header[12] = 1;
    p.header[14] = 24;
    // Rounds a line up to four bytes: 160 pixels take 480 bytes and need no padding.
    const size_t stride = ((size_t(p.width) * 3 + 3) / 4) * 4;
    p.bits.assign(stride * size_t(p.height), 0);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                p.bits[stride * size_t(p.height - 1 - y) + 3 * size_t(x) + size_t(2 - c)] =
                    b[at + (size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)];
    return p;
}

// The record borrows the picture's buffers, so the picture must stay alive and unresized until the
// encoder call returns. The list is borrowed as well; releasing it remains the caller's task.
IEP_ImageRecord Record(const Picture& p, MD_MetadataList* metadata = nullptr)
{
    IEP_ImageRecord r{};
    r.header = p.header.data();
    r.bits = p.bits.data();
    r.pixelFormat = p.format;
    if (metadata)
    {
        // The flag goes together with the pointer. Without a list both stay zero from the
        // initialisation above.
        r.flags = IEP_IMAGE_HAS_METADATA;
        r.metadata = metadata;
    }
    return r;
}

// What ImageMagick reads from a file, as 16-bit RGBA.
std::vector<uint16_t> MagickPixels(const std::string& file, const std::string& frame = "")
{
    // The frame selector goes inside the quotes, so the shell does not take its brackets for a
    // pattern. Least significant byte first matches the memory order of uint16_t on a
    // little-endian machine, which lets the bytes be copied straight over.
    const std::string raw = Output("/usr/bin/convert " + Quote(file + frame) + " -depth 16 -endian LSB rgba:-");
    // Two bytes per sample and four samples per pixel. Empty output gives an empty vector, which
    // the size comparisons of the callers report.
    std::vector<uint16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    return out;
}

// Higher is closer. Text that does not begin with a number counts as 0 and so fails a lower bound,
// while "inf" is read as infinity and fails an upper one.
double Psnr(const std::string& a, const std::string& b)
{
    // compare prints the figure on its error stream.
    const std::string text = Output("( /usr/bin/compare -metric PSNR " + Quote(a) + " " + Quote(b) + " null: 2>&1 )");
    return std::atof(text.c_str());
}

// The fixture adds to the plug-in's own set-up a loaded encoder and two helpers: one for a
// single-picture encode, one for the default parameter block that tests patch by byte offset.
class AStandardEncoder : public AStandardPlugIn
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the encoder is loaded from what it prepares.
        AStandardPlugIn::SetUp();
        LoadEncoder();
    }

    // Returns the encoder's code, 0 for success, instead of asserting, so that the refusal tests
    // can use it too. Null params, metadata and progress are passed on as they are.
    int32_t Encode(uint32_t format, const std::string& file, const Picture& p, const void* params = nullptr,
                   MD_MetadataList* metadata = nullptr, const IEP_ProgressRecord* progress = nullptr)
    {
        // Kept in a local because the file record holds a bare pointer to it, which must be valid
        // throughout the call.
        std::u16string path = win32::Utf8ToUtf16(file);
        IEP_FileRecord target{0, format, path.c_str()};
        IEP_TwoValues values{0, 1};
        IEP_ImageRecord image = Record(p, metadata);
        return encoder.ImageEncode(&target, params, &values, &image, progress);
    }

    std::vector<uint8_t> Params(uint32_t format)
    {
        // Zero beforehand, so a format without a block that leaves the size alone gives an empty
        // vector.
        uint32_t size = 0;
        BYTE* block = encoder.GetDefaultEncodeParamsBlock(format, &size);
        std::vector<uint8_t> out(block, block + size);
        // The caller owns the block and frees it as an array. It is copied first, so tests can
        // change their copy freely.
        delete[] block;
        return out;
    }
};
} // namespace

TEST_F(AStandardEncoder, describesItsFormatsAndPixelFormats)
{
    const IEP_PlugInInfoHost* info = encoder.Info();
    ASSERT_NE(info, nullptr);
    // Keyed by format id, so the order in which the plug-in lists its formats does not matter. Bit
    // value 2 marks a format that can hold several pages.
    std::map<uint32_t, std::string> names;
    for (const IEP_FormatInfoS& f : info->formatList)
        names[f.formatId] = std::string(f.shortName) + "." + f.extension + (f.value & 2 ? "+pages" : "");
    EXPECT_EQ(names, (std::map<uint32_t, std::string>{{kJpegId, "JPG.jpg"},
                                                       {kPngId, "PNG.png"},
                                                       {kTiffId, "TIF.tif+pages"},
                                                       {kGifId, "GIF.gif+pages"},
                                                       {kWebpId, "WEBP.webp"},
                                                       {kBmpId, "BMP.bmp"}}));
    int32_t formats[30];
    // Goes in as the capacity of the array and comes back as the number of entries written.
    int32_t count = 30;
    ASSERT_EQ(encoder.GetValidPixelFormats(kJpegId, nullptr, &count, formats), 0);
    // The order is part of the expectation: 24-bit colour comes before grey.
    EXPECT_EQ(std::vector<int32_t>(formats, formats + count), (std::vector<int32_t>{kRgb24, kGrey8}));
    count = 1; // the capacity bounds what is written
    ASSERT_EQ(encoder.GetValidPixelFormats(kPngId, nullptr, &count, formats), 0);
    EXPECT_EQ(count, 1);
    // Restored because the call before left 1 in it; the failure expected next should come from
    // the unknown format id, not from a small capacity.
    count = 30;
    EXPECT_NE(encoder.GetValidPixelFormats(0x4B4F4Fu, nullptr, &count, formats), 0);
}

TEST_F(AStandardEncoder, offersDefaultParametersForTheFormatsThatHaveThem)
{
    struct Case
    {
        uint32_t format;
        int32_t quality, compression;
    };
    for (const Case& c : {Case{kJpegId, 90, 0}, Case{kPngId, 0, 6}, Case{kTiffId, 0, 5}, Case{kWebpId, 90, 0}})
    {
        const std::vector<uint8_t> block = Params(c.format);
        // Five 32-bit words. The other tests rely on this layout when they patch the quality at
        // byte 8 and the options at byte 16.
        ASSERT_EQ(block.size(), 20u) << c.format;
        int32_t words[5];
        std::memcpy(words, block.data(), 20);
        EXPECT_EQ(words[0], 20) << c.format; // the block's own size first
        EXPECT_EQ(words[2], c.quality) << c.format;
        EXPECT_EQ(words[3], c.compression) << c.format;
    }
    // An empty block here is why the lossless test passes a null pointer for these two formats.
    EXPECT_TRUE(Params(kGifId).empty());
    EXPECT_TRUE(Params(kBmpId).empty());
}

TEST_F(AStandardEncoder, writesLosslessFilesThatImageMagickReadsBackUnchanged)
{
    struct Case
    {
        uint32_t format;
        const char* extension;
        int32_t pixels;
        bool lossless; // a WebP block with its lossless option
    };
    // GIF appears with the two 8-bit indexed formats alone, since it takes no true-colour
    // pictures, and WebP with its lossless option set, as its default block gives lossy files.
    const Case cases[] = {
        {kPngId, "png", kRgb24, false},   {kPngId, "png", kRgba32, false}, {kPngId, "png", kGrey8, false},
        {kPngId, "png", kPal8, false},    {kPngId, "png", kGrey16, false}, {kPngId, "png", kRgb48, false},
        {kTiffId, "tif", kRgb24, false},  {kTiffId, "tif", kRgba32, false}, {kTiffId, "tif", kGrey8, false},
        {kTiffId, "tif", kPal8, false},   {kTiffId, "tif", kGrey16, false}, {kTiffId, "tif", kRgb48, false},
        {kBmpId, "bmp", kRgb24, false},   {kBmpId, "bmp", kRgba32, false}, {kBmpId, "bmp", kPal8, false},
        {kBmpId, "bmp", kGrey8, false},   {kBmpId, "bmp", kPal4, false},   {kBmpId, "bmp", kPal1, false},
        {kGifId, "gif", kPal8, false},    {kGifId, "gif", kGrey8, false},  {kWebpId, "webp", kRgb24, true},
        {kWebpId, "webp", kRgba32, true},
    };
    for (const Case& c : cases)
        for (bool topDown : {false, true})
        {
            // An odd width leaves padding in the lines: 37 pixels of 4 bits fill 18 and a half of
            // 20 bytes. A wrong stride or a mishandled last half byte would therefore show in the
            // pixels.
            const Picture p = MakePicture(c.pixels, 37, 23, topDown);
            const std::string file = File(std::string("out.") + c.extension);
            std::vector<uint8_t> params = Params(c.format);
            // The options word starts at byte 16, and its lowest bit selects lossless WebP. The
            // other cases leave their defaults untouched.
            if (c.lossless)
                params[16] |= 1;
            const std::string what = std::string(c.extension) + " " + std::to_string(c.pixels) +
                                     (topDown ? " top-down" : "");
            // The data pointer of an empty vector need not be null, so formats without parameters
            // get an explicit null.
            ASSERT_EQ(Encode(c.format, file, p, params.empty() ? nullptr : params.data()), 0) << what;
            std::vector<uint16_t> got = MagickPixels(file);
            std::vector<uint16_t> want = p.rgba;
            // Dropping the remainder puts a sample back on the grid of 8-bit values: 51402 / 257
            // is 200, and 200 * 257 is 51400. The 16-bit formats skip this and must match in every
            // bit.
            if (c.pixels != kGrey16 && c.pixels != kRgb48)
                for (uint16_t& v : got)
                    v = uint16_t((v / 257) * 257); // 8-bit files: compare the 8-bit values
            EXPECT_EQ(got.size(), want.size()) << what;
            // Compared as a whole, so a mismatch does not print thousands of samples.
            EXPECT_TRUE(got == want) << what;
        }
}

TEST_F(AStandardEncoder, keepsLossyFilesWithin40DecibelsAtQuality95)
{
    const std::string source = File("plasma.ppm");
    // The blur removes fine detail that lossy coding handles badly; the noise of MakePicture would
    // be unfit for a decibel limit. The seed makes the picture the same on each run.
    ASSERT_EQ(Shell("/usr/bin/convert -seed 11 -size 160x120 plasma:fractal -blur 0x1 -depth 8 " + Quote(source)), 0);
    const Picture p = FromPpm(source);
    ASSERT_EQ(p.width, 160);
    // Confirms that the lines carry no padding, 160 * 3 being a multiple of four.
    ASSERT_EQ(p.bits.size(), size_t(160 * 3 * 120));
    for (uint32_t format : {kJpegId, kWebpId})
    {
        std::vector<uint8_t> params = Params(format);
        int32_t quality = 95;
        // Quality is the third word of the block, hence byte 8.
        std::memcpy(&params[8], &quality, 4);
        const std::string file = File(format == kJpegId ? "q95.jpg" : "q95.webp");
        ASSERT_EQ(Encode(format, file, p, params.data()), 0) << file;
        const double psnr = Psnr(source, file);
        std::printf("%s at quality 95: PSNR %.2f dB\n", file.substr(file.rfind('/') + 1).c_str(), psnr);
        EXPECT_GE(psnr, 40.0) << file;
        EXPECT_LT(psnr, 99.0) << file; // a lossy file, not a copy
    }
    // Grey JPEG as well.
    Picture grey = MakePicture(kGrey8, 64, 64);
    const std::string greyFile = File("grey.jpg");
    // Null instead of a block: the encoder has to fall back on settings of its own.
    ASSERT_EQ(Encode(kJpegId, greyFile, grey, nullptr), 0);
    EXPECT_EQ(Output("/usr/bin/identify -format %[colorspace] " + Quote(greyFile)), "Gray");
}

// Options bit 1 writes a JPEG with the standard Huffman tables in one pass,
// as libjpeg's defaults (and scanimage) do: the same coefficients, so djpeg
// decodes both files to the same pixels, while the default file, with
// tables made for the picture, is the smaller.
TEST_F(AStandardEncoder, writesJpegsWithTheStandardHuffmanTablesWhenAsked)
{
    const std::string source = File("tables.ppm");
    ASSERT_EQ(Shell("/usr/bin/convert -seed 5 -size 160x120 plasma:fractal -depth 8 " + Quote(source)), 0);
    const Picture p = FromPpm(source);
    std::vector<uint8_t> params = Params(kJpegId);
    const std::string optimised = File("optimised.jpg"), standard = File("standard.jpg");
    ASSERT_EQ(Encode(kJpegId, optimised, p, params.data()), 0);
    // Bit 1 has the value 2. The whole options word is replaced, so any other option is off.
    uint32_t options = 2;
    std::memcpy(&params[16], &options, 4);
    ASSERT_EQ(Encode(kJpegId, standard, p, params.data()), 0);
    // Hashes stand in for the decoded pictures, which keeps a failure message short.
    EXPECT_EQ(Output("/usr/bin/djpeg -ppm " + Quote(optimised) + " | md5sum"),
              Output("/usr/bin/djpeg -ppm " + Quote(standard) + " | md5sum"));
    EXPECT_LT(std::filesystem::file_size(optimised), std::filesystem::file_size(standard));
}

TEST_F(AStandardEncoder, writesTheMetadataListIntoTheFile)
{
    // The list a decoder hands over for a camera file, plus our own blocks.
    const std::string camera = File("camera.jpg");
    // The small picture is just a carrier; its tags are what the test is about.
    ASSERT_EQ(Shell("/usr/bin/convert -size 32x32 xc:gray " + Quote(camera)), 0);
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -tagsfromfile /usr/share/doc/rawtran/IMG_5952.CR2 -exif:all "
                    "-IPTC:Keywords=one -IPTC:Keywords='two words' -IPTC:City=Berlin "
                    "-XMP:Title='A title' -Comment='A comment' " +
                    Quote(camera)),
              0);
    const std::string profile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    struct Case
    {
        uint32_t format;
        const char* extension;
        bool exif, iptc, comment;
    };
    // The flags say which kinds are checked for each format: IPTC is not looked for in PNG, nor
    // IPTC and the comment in WebP.
    const Case cases[] = {{kJpegId, "jpg", true, true, true},
                          {kPngId, "png", true, false, true},
                          {kWebpId, "webp", true, false, false},
                          {kTiffId, "tif", true, true, true}};
    // Every entry of the source's main, EXIF and GPS directories, with its
    // type, count and value, as exiv2 lists them in both files.
    const std::string fields = " | grep -E ' (Image|Photo|GPSInfo) ' | grep -vE '^0x(8769|8825|a005) ' | "
                               "awk '{print $1, $2, $3, $4, $5, $6, $7, $8}' | sort";
    // The three tag numbers filtered out are the EXIF pointers to sub-directories. Their values
    // are file offsets, which differ between files even when the content is equal. Sorting makes
    // the order of entries irrelevant.
    const std::string want = Output("exiv2 -PExgycv " + Quote(camera) + fields);
    // Guards the comparisons below: an empty listing would match another empty one and prove
    // nothing.
    ASSERT_GT(want.size(), 500u);
    std::string files;
    for (const Case& c : cases)
    {
        // A fresh list for each format, read again from the camera file, so nothing that one
        // encode does to its list reaches the next.
        CMetadataList* list = ListOf(camera);
        ASSERT_NE(list, nullptr);
        auto* icc = new CFileMetadataItem(MDKIND_ICC, win32::Utf8ToUtf16(profile).c_str());
        list->Add(icc);
        // Gives up the test's own reference once the item is in the list; the item is not touched
        // afterwards.
        icc->vtbl->Release(icc);
        const std::string file = File(std::string("tagged.") + c.extension);
        ASSERT_EQ(Encode(c.format, file, MakePicture(kRgb24, 40, 30), nullptr, list), 0) << c.extension;
        list->Release();
        // The order of the names here is the order of the rows that exiftool prints below, so it
        // has to follow the cases.
        files += " " + Quote(file);
        if (c.exif)
        {
            const std::string got = Output("exiv2 -PExgycv " + Quote(file) + fields);
            // Formats other than TIFF must list exactly the same entries. TIFF may have more, so
            // each wanted line is looked up on its own there.
            if (c.format != kTiffId)
                EXPECT_EQ(got, want) << c.extension;
            else
            {
                // A TIFF file's main directory also describes its own pixels.
                std::istringstream lines(want);
                std::string line;
                while (std::getline(lines, line))
                    EXPECT_NE(got.find(line + "\n"), std::string::npos) << c.extension << ": " << line;
            }
        }
    }
    // exiftool reads all four files in one run: the profiles into files of
    // their own, the texts as one line per file ("-" for a missing tag).
    ASSERT_EQ(Shell("exiftool -q -b -icc_profile -w " + Quote(work + "/%f_%e.icc") + files), 0);
    std::istringstream rows(Output("exiftool -T -sep , -xmp:title -comment -imagedescription -iptc:keywords "
                                   "-iptc:city" +
                                   files));
    for (const Case& c : cases)
    {
        // The profile must come back byte for byte.
        EXPECT_TRUE(ReadAll(profile) == ReadAll(File(std::string("tagged_") + c.extension + ".icc"))) << c.extension;
        std::string row;
        ASSERT_TRUE(std::getline(rows, row)) << c.extension;
        std::vector<std::string> tags;
        std::istringstream columns(row);
        // Columns are split at tabs, and the dash for a missing tag becomes an empty string, which
        // lets two columns be joined below.
        for (std::string tag; std::getline(columns, tag, '\t');)
            tags.push_back(tag == "-" ? std::string() : tag);
        ASSERT_EQ(tags.size(), 5u) << c.extension << ": " << row;
        EXPECT_EQ(tags[0], "A title") << c.extension;
        if (c.comment)
        {
            // The text may sit in the comment or in the image description, depending on the
            // format. Joining both accepts either place, but a text in both would give it twice
            // and fail.
            EXPECT_EQ(tags[1] + tags[2], "A comment") << c.extension;
        }
        if (c.iptc)
        {
            EXPECT_EQ(tags[3], "one,two words") << c.extension;
            EXPECT_EQ(tags[4], "Berlin") << c.extension;
        }
    }
}

TEST_F(AStandardEncoder, replacesTheMetadataOfAnExistingFileAndKeepsItsPixels)
{
    const char* const extensions[] = {"jpg", "png", "webp", "tif"};
    // One ImageMagick run makes the four files and one exiftool run tags them.
    std::string make = "/usr/bin/convert -seed 2 -size 48x32 plasma:fractal";
    std::string files;
    for (const char* extension : extensions)
    {
        // Each +write saves the picture and carries on with it, so all four files come from the
        // same pixels. The closing null: discards the final output.
        make += " +write " + Quote(File(std::string("existing.") + extension));
        files += " " + Quote(File(std::string("existing.") + extension));
    }
    ASSERT_EQ(Shell(make + " null:"), 0);
    // Two kinds of metadata go in: the XMP title, which is to be replaced, and the EXIF artist,
    // which is to survive.
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -XMP:Title=old -EXIF:Artist=Old" + files), 0);
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                            "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt><rdf:li "
                            "xml:lang='x-default'>new</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>"
                            "</x:xmpmeta>";
    for (const char* extension : extensions)
    {
        const std::string file = File(std::string("existing.") + extension);
        // Taken before the call and from the file itself, so the lossy formats are compared with
        // their own decoded pixels and not with the plasma they came from.
        const std::vector<uint16_t> pixels = MagickPixels(file);
        CMetadataList* list = new CMetadataList();
        auto* item = new CBlobMetadataItem(MDKIND_XMP, xmp.data(), uint32_t(xmp.size()));
        list->Add(item);
        // The list is the one to use the item from here on; the test drops its reference.
        item->vtbl->Release(item);
        std::u16string path = win32::Utf8ToUtf16(file);
        EXPECT_EQ(encoder.SetMetadataList(path.c_str(), 0, list, nullptr), 0) << extension;
        list->Release();
        EXPECT_TRUE(MagickPixels(file) == pixels) << extension;
    }
    // The new title, and the artist (a kind not in the list) kept: one line per file.
    std::istringstream rows(Output("exiftool -T -xmp:title -exif:artist" + files));
    // Must run through the extensions in the same order as when the file names were collected, as
    // each row is matched by position.
    for (const char* extension : extensions)
    {
        std::string row;
        ASSERT_TRUE(std::getline(rows, row)) << extension;
        // One row has both columns, parted by a tab: the new title, and the old artist from a kind
        // that the list did not mention.
        EXPECT_EQ(row, "new\tOld") << extension;
    }
}

TEST_F(AStandardEncoder, writesSeveralPagesIntoTiffAndGifFiles)
{
    for (uint32_t format : {kTiffId, kGifId})
    {
        const std::string file = File(format == kTiffId ? "pages.tif" : "pages.gif");
        std::u16string path = win32::Utf8ToUtf16(file);
        IEP_FileRecord target{0, format, path.c_str()};
        IEP_TwoValues values{0, 1};
        LPX_HANDLE session = nullptr;
        // The session created here is passed to each page call and ended by the finish call, which
        // is what makes the file appear.
        ASSERT_EQ(encoder.ImageEncodeStart(1, &target, &values, &session), 0);
        std::vector<Picture> pages;
        for (int i = 0; i < 3; ++i)
        {
            // Size and seed differ for each page, so pages that were swapped, repeated or cut to a
            // common size would be noticed.
            pages.push_back(MakePicture(kPal8, 20 + 5 * i, 16 + i, false, uint32_t(100 + i)));
            // Built after the picture is in the vector, since it points into that element, and
            // used before the next one is added.
            IEP_ImageRecord image = Record(pages.back());
            ASSERT_EQ(encoder.ImageEncodePage(session, i, nullptr, &image, nullptr), 0);
        }
        EXPECT_FALSE(Exists(file)); // nothing under the name before the end
        ASSERT_EQ(encoder.ImageEncodeFinish(session, 0), 0);
        // Follows from 20 + 5i by 16 + i for i = 0, 1 and 2.
        EXPECT_EQ(Output("/usr/bin/identify -format '%wx%h,' " + Quote(file)), "20x16,25x17,30x18,");
        for (int i = 0; i < 3; ++i)
        {
            // GIF frames sit on a screen as large as the largest; crop back.
            std::vector<uint16_t> got = MagickPixels(file, "[" + std::to_string(i) + "]");
            if (format == kGifId)
                got = MagickPixels(file + "[" + std::to_string(i) + "]", "");
            // Noise pictures with their own colour tables: this also fails if one page is shown
            // with the table of another.
            EXPECT_TRUE(got == pages[size_t(i)].rgba) << file << " page " << i;
        }
    }
}

TEST_F(AStandardEncoder, refusesWhatItCannotWriteAndLeavesNoFileBehind)
{
    const Picture rgb = MakePicture(kRgb24, 8, 8);
    int32_t r = Encode(kGifId, File("x.gif"), rgb);
    EXPECT_EQ(r, -1102); // GIF takes palette pictures only
    EXPECT_FALSE(Exists(File("x.gif")));
    Picture lying = rgb;
    // Byte 14 is the bit count: 8 here, while the record still says kRgb24. The encoder has to
    // compare the two before it reads any pixels by either.
    lying.header[14] = 8; // a header that disagrees with its pixel format
    EXPECT_EQ(Encode(kPngId, File("x.png"), lying), -1102);
    EXPECT_FALSE(Exists(File("x.png")));
    // A target that cannot be created has a code of its own, distinct from that of an unsuitable
    // picture.
    EXPECT_EQ(Encode(kPngId, work + "/no/such/folder/x.png", rgb), -1101);
    // A single-page format has no multi-page session.
    std::u16string path = win32::Utf8ToUtf16(File("x.jpg"));
    IEP_FileRecord target{0, kJpegId, path.c_str()};
    IEP_TwoValues values{0, 1};
    LPX_HANDLE session = nullptr;
    EXPECT_EQ(encoder.ImageEncodeStart(1, &target, &values, &session), -4);
    // Metadata into a format that does not take it here.
    const std::string bmp = File("x.bmp");
    ASSERT_EQ(Encode(kBmpId, bmp, rgb), 0);
    // Kept to show that a refused metadata call leaves the existing file as it was, byte for byte.
    const std::vector<uint8_t> before = ReadAll(bmp);
    CMetadataList* list = new CMetadataList();
    std::u16string bmpPath = win32::Utf8ToUtf16(bmp);
    EXPECT_EQ(encoder.SetMetadataList(bmpPath.c_str(), 0, list, nullptr), -1105);
    list->Release();
    EXPECT_TRUE(ReadAll(bmp) == before);
    char text[200] = {};
    for (int32_t code : {-1101, -1102, -1105, -1107})
    {
        // The buffer size is passed along, and the call itself must report success for each code
        // the encoders can return here.
        EXPECT_EQ(encoder.GetError(code, text, sizeof text), 0) << code;
        EXPECT_STRNE(text, "") << code;
    }
}

TEST_F(AStandardEncoder, stopsWhenTheProgressCallbackAsksAndWritesNothing)
{
    // Large enough that an encoder reports progress more than once; the test needs a second call
    // to be able to stop it.
    const Picture big = MakePicture(kRgb24, 300, 600);
    struct Counter
    {
        int calls = 0;
    } counter;
    // Non-zero means go on. The first call gives 1 < 2 and continues, the second 2 < 2 and asks to
    // stop, so the encoder is interrupted when work has already begun.
    IEP_ProgressRecord progress{[](void* c, int32_t, int32_t) -> int32_t {
                                    return ++static_cast<Counter*>(c)->calls < 2;
                                },
                                &counter};
    for (auto [format, name] : {std::pair{kJpegId, "stop.jpg"}, std::pair{kPngId, "stop.png"},
                                std::pair{kTiffId, "stop.tif"}, std::pair{kBmpId, "stop.bmp"}})
    {
        // The counter is shared by all four formats; without the reset the later ones would be
        // stopped at their first call.
        counter.calls = 0;
        EXPECT_EQ(Encode(format, File(name), big, nullptr, nullptr, &progress), -1107) << name;
        // At least two, not exactly two, so an encoder may report once more on its way out.
        EXPECT_GE(counter.calls, 2) << name;
        EXPECT_FALSE(Exists(File(name))) << name;
    }
}

// The lossless transforms: every code gives jpegtran's pixels for the same
// transform, with every marker copied ("-copy all"); a transform that swaps
// the sides swaps the EXIF pixel dimensions with them. Codes outside 0-7,
// an unreadable source and a progress callback that stops write nothing.
TEST_F(AStandardEncoder, turnsAndMirrorsJpegsLosslesslyAsJpegtranDoes)
{
    const std::string source = work + "/source.jpg";
    // Both sides are multiples of 16, so blocks of 8 or 16 pixels fit without a rest and plain
    // jpegtran has no partial edge to deal with. The test for odd sizes covers the other case.
    ASSERT_EQ(Shell("jpegtran -crop 256x160+0+0 -copy all -outfile " + Quote(source) + " " +
                    Quote("/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg")),
              0);
    // The EXIF dimensions start out true, so for a swapping transform they must come back
    // exchanged.
    ASSERT_EQ(Shell("exiftool -q -n -overwrite_original -Make=Vor -Model=Test -ExifImageWidth=256 "
                    "-ExifImageHeight=160 -Comment='kept' " +
                    Quote(source)),
              0);
    struct Case
    {
        int32_t code;
        const char* jpegtran;
        bool swaps;
    };
    // Code 0 has no jpegtran option and amounts to a plain copy. The codes with swaps set are
    // those that exchange width and height.
    const Case cases[] = {{0, "", false},           {1, "-flip horizontal", false}, {2, "-flip vertical", false},
                          {3, "-transpose", true},  {4, "-transverse", true},       {5, "-rotate 90", true},
                          {6, "-rotate 180", false}, {7, "-rotate 270", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        const std::string ours = work + "/ours.jpg", theirs = work + "/theirs.jpg";
        const std::u16string from = win32::Utf8ToUtf16(source), to = win32::Utf8ToUtf16(ours);
        char error[1000] = {};
        // Returns 1 for success and 0 for failure, unlike the encode calls, where 0 is success.
        ASSERT_EQ(encoder.JpegTransform(from.c_str(), to.c_str(), c.code, nullptr, nullptr, error), 1) << error;
        ASSERT_EQ(Shell(std::string("jpegtran ") + c.jpegtran + " -copy all -outfile " + Quote(theirs) + " " +
                        Quote(source)),
                  0);
        // One decoder reads both files, so a difference in its output comes from the files and not
        // from the decoding.
        EXPECT_EQ(Output("djpeg -ppm " + Quote(ours)), Output("djpeg -ppm " + Quote(theirs))) << "the pixels";
        const std::string kept = "exiftool -s -s -s -Make -Model -Comment ";
        EXPECT_EQ(Output(kept + Quote(ours)), "Vor\nTest\nkept\n");
        EXPECT_EQ(Output("exiftool -s -s -s -n -ExifImageWidth -ExifImageHeight " + Quote(ours)),
                  c.swaps ? "160\n256\n" : "256\n160\n");
    }
    // In place: the source read whole, then replaced.
    const std::u16string same = win32::Utf8ToUtf16(work + "/same.jpg");
    ASSERT_EQ(Shell("cp " + Quote(source) + " " + Quote(work + "/same.jpg")), 0);
    // Code 5 is the quarter turn, so 256x160 becomes 160x256. Source and target are one path, and
    // the error buffer is null, which must be accepted.
    ASSERT_EQ(encoder.JpegTransform(same.c_str(), same.c_str(), 5, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Output("/usr/bin/identify -format '%w %h' " + Quote(work + "/same.jpg")), "160 256");

    // Refusals leave no file.
    const std::u16string from = win32::Utf8ToUtf16(source), none = win32::Utf8ToUtf16(work + "/none.jpg");
    const std::u16string missing = win32::Utf8ToUtf16(work + "/missing.jpg");
    // 8 is the first code past the valid range.
    EXPECT_EQ(encoder.JpegTransform(from.c_str(), none.c_str(), 8, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(encoder.JpegTransform(missing.c_str(), none.c_str(), 5, nullptr, nullptr, nullptr), 0);
    // Asks to stop at the very first call.
    IEP_ProgressProc stop = [](void*, int32_t, int32_t) -> int32_t { return 0; };
    EXPECT_EQ(encoder.JpegTransform(from.c_str(), none.c_str(), 5, stop, nullptr, nullptr), 0);
    // The three refused calls share this target, so one check covers them all.
    EXPECT_FALSE(Exists(work + "/none.jpg"));
}

// Pictures whose sides are not whole blocks turn as `jpegtran -trim` turns
// them: the partial edge blocks go, every other pixel lands exactly where
// jpegtran puts it, and the EXIF pixel dimensions tell the trimmed size.
TEST_F(AStandardEncoder, trimsPartialEdgeBlocksAsJpegtranTrimDoes)
{
    const std::string samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    const std::string flowers = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_";
    struct Case
    {
        std::string source;
        std::string crop; // cut with jpegtran -crop first, when set
        int32_t code;
        const char* jpegtran;
    };
    // The crops leave sides that do not fill whole blocks. With units of 16 pixels, a quarter turn
    // of 250x163 drops the bottom 3 lines, which would become a partial left edge, and gives
    // 160x250.
    const Case cases[] = {
        {samples + "has-lens-info.jpg", "", 5, "-rotate 90"},
        {samples + "geodegrees_as_string.jpg", "", 7, "-rotate 270"},
        {samples + "f6-exif.jpg", "", 5, "-rotate 90"},
        {samples + "f3-exif.jpg", "", 6, "-rotate 180"},
        {flowers + "420.jpg", "250x163+0+0", 5, "-rotate 90"},
        {flowers + "444.jpg", "203x101+0+0", 5, "-rotate 90"},
        {flowers + "422.jpg", "201x99+0+0", 1, "-flip horizontal"},
        {flowers + "gray.jpg", "131x77+0+0", 4, "-transverse"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source + " " + c.jpegtran);
        // A copy whose EXIF pixel dimensions say 1 x 1: the transform writes the real size.
        const std::string source = work + "/odd.jpg";
        // Sources without a crop are copied, so the tagging below works on a file in the work
        // folder and not on the shared sample.
        ASSERT_EQ(Shell(c.crop.empty() ? "cp " + Quote(c.source) + " " + Quote(source)
                                       : "jpegtran -crop " + c.crop + " -copy all -outfile " + Quote(source) + " " +
                                             Quote(c.source)),
                  0);
        ASSERT_EQ(Shell("exiftool -q -n -overwrite_original -ExifImageWidth=1 -ExifImageHeight=1 " + Quote(source)), 0);
        const std::string ours = work + "/ours.jpg", theirs = work + "/theirs.jpg";
        const std::u16string from = win32::Utf8ToUtf16(source), to = win32::Utf8ToUtf16(ours);
        char error[1000] = {};
        ASSERT_EQ(encoder.JpegTransform(from.c_str(), to.c_str(), c.code, nullptr, nullptr, error), 1) << error;
        ASSERT_EQ(Shell(std::string("jpegtran ") + c.jpegtran + " -trim -copy all -outfile " + Quote(theirs) + " " +
                        Quote(source)),
                  0);
        // The expected size is taken from jpegtran's result, not computed here. Width and height
        // go on lines of their own to match the way exiftool prints them in the last check.
        const std::string size = Output("/usr/bin/identify -format '%w\n%h\n' " + Quote(theirs));
        EXPECT_EQ(Output("/usr/bin/identify -format '%w\n%h\n' " + Quote(ours)), size);
        EXPECT_EQ(Output("djpeg -ppm " + Quote(ours)), Output("djpeg -ppm " + Quote(theirs))) << "the pixels";
        // The same string serves again: the EXIF dimensions must have changed from 1 x 1 to the
        // trimmed and turned size.
        EXPECT_EQ(Output("exiftool -s -s -s -n -ExifImageWidth -ExifImageHeight " + Quote(ours)), size);
    }
}

} // namespace encode_test
