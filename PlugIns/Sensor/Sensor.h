// Shared parts of the raw decoder plug-in "ID_Sensor.lpx" over LibRaw: the
// open image, the pictures it develops or takes from the file's preview, and
// its metadata (EXIF of the file, the own kind and its companion, the
// develop defaults).
#pragma once

#include "Common/imaging/DecoderRawInfo.h"
#include "Common/plugins/PlugInInterface.h"
#include "PlugIns/VorStd/VorStd.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorstd
{
struct ExifValue;
}

namespace sensor
{
using vorstd::Bytes;
using vorstd::PackedDib;

// Results of this plug-in (texts through IDP_GetError); the codes the
// standard plug-in shares keep their numbers.
constexpr int32_t kNotARaw = vorstd::kNotAPicture;  // LibRaw finds no camera raw in the file
constexpr int32_t kDamaged = vorstd::kDamaged;      // the raw data is damaged or cut short
constexpr int32_t kCannotRead = vorstd::kCannotRead;
constexpr int32_t kNoMemory = vorstd::kNoMemory;    // also LibRaw's memory limit
constexpr int32_t kBadRequest = vorstd::kBadRequest;
constexpr int32_t kUnsupported = vorstd::kUnsupported;
constexpr int32_t kNoPreview = -1200;               // the file holds no preview this plug-in decodes
// The encoder's answer when the companion cannot be written (the host reads
// -5 as "cannot be opened for writing").
constexpr int32_t kCompanionNotWritable = -5;
constexpr int32_t kCompanionFailed = -1201;         // the companion could not be merged

// LibRaw's memory limit for one picture.
constexpr unsigned kMaxRawMemoryMb = 2048;

// Decode modes of the host's requests: 1 develops in full, 2 at half size;
// 0 and 3 fit a box, from the preview when it covers the box; 4 asks for
// the embedded preview.
using vorstd::kModeFitBox;
using vorstd::kModeFull;
using vorstd::kModeHalf;
using vorstd::kModePreview;
using vorstd::kModeThumbnail;

// Format identifiers: the short name's letters packed little-endian.
constexpr uint32_t FormatId(const char* name)
{
    uint32_t id = 0;
    for (int i = 0; i < 4 && name[i]; ++i)
        id |= uint32_t(uint8_t(name[i])) << (8 * i);
    return id;
}
constexpr uint32_t kFormatCr2 = FormatId("CR2");
constexpr uint32_t kFormatDng = FormatId("DNG");
// Every format this plug-in lists is a camera raw.
constexpr uint32_t kFormatIsRaw = 0x20;

class Developer;

// What comes with a sensor mosaic: its filter pattern (LibRaw's, rows from
// the top of the delivered picture, the cell's second green as colour 3),
// levels and the camera's colours.
struct MosaicFacts
{
    uint32_t pattern = 0;
    int32_t colours = 0;
    int32_t whiteLevel = 0;      // the largest sample, black subtracted
    int32_t blackLevel = 0;      // subtracted already
    int32_t patternRows = 0;     // the pattern's period in rows and columns
    int32_t patternColumns = 0;
    float multipliers[4] = {};   // as shot: R, G, B, second G
    double cameraMatrix[3][4] = {}; // sRGB rows from the camera's colours
    double cameraToXyz[4][3] = {};
};

// An open image: the file's bytes (owned, or the host's memory), LibRaw's
// view of them, and the RAW information handed out with decodes.
struct RawImage
{
    std::vector<uint8_t> owned;
    Bytes bytes;                // the host's memory; a file's bytes once Contents has read them
    std::string path;           // the file's path; empty for a memory source
    std::unique_ptr<Developer> developer;
    uint32_t formatId = 0;
    int32_t width = 0;          // as delivered (turned by the orientation)
    int32_t height = 0;
    int32_t orientation = 0;    // degrees clockwise the delivered picture is turned
    int flip = 0;               // LibRaw's orientation code of that turn
    // A raw LibRaw does not read (Sigma's X3F): its facts come from its
    // header and metadata, and its pixels are refused.
    bool pixelsReadable = true;
    std::u16string decoderName;
    // The camera-curve document that comes with a sensor picture in place
    // of the name.
    std::u16string cameraCurves;
    DecoderRawInfo rawInfo{};
    // The whole file (its EXIF is read from it), read on first use: decodes
    // read only what they need of a file. Empty when it cannot be read.
    Bytes Contents();
    ~RawImage();

private:
    std::once_flag contentsRead;
};

// LibRaw over the bytes of one image. Every call answers one of the codes
// above; LibRaw's own errors (memory included) are mapped.
class Developer
{
public:
    Developer();
    ~Developer();
    Developer(const Developer&) = delete;
    Developer& operator=(const Developer&) = delete;

    // Opens the bytes; kNotARaw unless LibRaw finds a camera raw.
    int32_t Open(Bytes bytes);
    // Opens a file, of which LibRaw reads what each step needs.
    int32_t OpenFile(const std::string& path);
    // The developed picture's size before turning (a Fuji SuperCCD's and
    // a camera's with non-square pixels as the develop makes it, not its
    // sensor's), its LibRaw orientation code
    // (0, 3, 5, 6), make and model (normalised by LibRaw), DNG version.
    int32_t RawWidth() const;
    int32_t RawHeight() const;
    int Flip() const;
    std::string Make() const;
    std::string Model() const;
    unsigned DngVersion() const;
    // The camera's white-balance multipliers (red, green, blue, green).
    void CameraMultipliers(float out[4]) const;

    // Develops the picture with the camera's white balance at 16 bits per
    // sample, turned, into a 64-bit DIB; at half size when asked.
    int32_t Develop(bool half, PackedDib& dib);
    // The sensor data as they are, black subtracted, unturned, into a 64-bit
    // DIB: at full size every pixel holds its own colour's sample (R, G, B,
    // second G; the others 0); at half size every pixel holds the four
    // samples of its 2 x 2 cell and the facts' pattern is 0. kUnsupported
    // for a sensor without a Bayer mosaic of three colours.
    int32_t Mosaic(bool half, PackedDib& dib, MosaicFacts& facts);
    // The embedded preview: its JPEG or bitmap bytes, kept by the developer
    // while it lives. Checked to lie within the file (offset + length in 64
    // bits).
    int32_t Preview(Bytes& data, int32_t& bitmapWidth, int32_t& bitmapHeight, int& bitmapBits);

private:
    int32_t OpenSource();
    int32_t ReadPreview();
    struct State;
    std::unique_ptr<State> state;
};

// The preview decoded (JPEG with DCT scaling down to the box, or a bitmap)
// into a 24-bit DIB; `size` only reads its size. Not turned.
int32_t DecodePreview(Developer& developer, int32_t boxWidth, int32_t boxHeight, PackedDib& dib,
                      int32_t* width = nullptr, int32_t* height = nullptr);
// Turns a 24- or 64-bit DIB by LibRaw's orientation code (3: 180 degrees,
// 5: 90 counter-clockwise, 6: 90 clockwise).
bool TurnDib(PackedDib& dib, int flip);

// The decoder's format list, which the encoder entries share.
const IDP_PlugInInfo& DecoderInfo();
// The text of a result code for the GetError entries; kBadRequest for codes
// without one.
int32_t ErrorText(int32_t code, char* buffer, int32_t bufferSize);

// The header of a Sigma X3F file: its picture's size and the degrees the
// camera was turned clockwise. False for another file.
struct X3fHeader
{
    int32_t columns = 0, rows = 0, rotation = 0;
};
bool ReadX3fHeader(Bytes file, X3fHeader& header);
// The EXIF of raws whose first bytes are no TIFF header (CRW, RAF, MRW,
// X3F): the TIFF block inside the file, if any (`tiff`, `tiffSize`, its
// first directory `ifd`), and `entries` the file's own records stand for,
// to be added where the block lacks them. 0 for another kind of file.
int ContainerExif(Bytes file, const uint8_t*& tiff, size_t& tiffSize, uint32_t& ifd,
                  std::vector<vorstd::ExifValue>& entries);

// The companion of a raw file: its path with the extension replaced by
// ".xmp" (a name without extension gets ".xmp" appended).
std::string CompanionOf(const std::string& path);
// The develop text of a picture with the as-shot white balance and the name
// of its camera's defaults file ("DefaultRPP").
std::string DevelopDefaults(const std::string& make, const std::string& model);
// "<Make> <Model>.rpp" with separators, "..", and control characters
// replaced, so the name stays inside the defaults folder.
std::string DefaultsFileName(const std::string& make, const std::string& model);
} // namespace sensor
