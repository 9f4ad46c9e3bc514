// Shared parts of the standard decoder plug-in: the open image, the result
// codes and the packed DIB the decoders fill.
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <cstdint>
#include <vector>

namespace vorstd
{
// Decoder-specific results (texts through IDP_GetError).
constexpr int32_t kNotAPicture = -1000;  // neither a JPEG nor a PNG file
constexpr int32_t kDamaged = -1001;      // the picture data is damaged or cut short
constexpr int32_t kCannotRead = -1002;   // the file cannot be opened or read
constexpr int32_t kNoMemory = -1003;     // no memory for the picture
constexpr int32_t kBadRequest = -1004;   // a missing record or a page that does not exist
constexpr int32_t kUnsupported = -1005;  // a kind of JPEG or PNG this decoder does not read

enum class Kind
{
    Jpeg,
    Png
};

// What the header of a page says.
struct PageFacts
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t samplesPerPixel = 0; // 1 grey, 3 colour
    bool scalable = false;
};

struct JpegSteps;

struct OpenImage
{
    Kind kind = Kind::Jpeg;
    std::vector<uint8_t> bytes;
    PageFacts facts;
    JpegSteps* steps = nullptr; // a stepwise decode under way
    ~OpenImage();
};

// A packed DIB: 40-byte header, colour table (256 greys for 8 bits), then the
// lines bottom line first, each padded to a multiple of four bytes.
class PackedDib
{
public:
    // False when the size is out of range or memory runs out.
    bool Create(int32_t width, int32_t height, int32_t bitsPerPixel);
    // The start of line y counted from the top of the picture.
    uint8_t* Line(int32_t y) const;
    size_t Stride() const { return stride; }
    // Hands the block over (malloc'd; the taker frees it).
    void* Release();
    ~PackedDib();

private:
    uint8_t* block = nullptr;
    uint8_t* pixels = nullptr;
    int32_t height = 0;
    size_t stride = 0;
};

int32_t ReadJpegFacts(const std::vector<uint8_t>& bytes, PageFacts& facts);
int32_t DecodeJpeg(const std::vector<uint8_t>& bytes, int32_t wantWidth, int32_t wantHeight, PackedDib& dib);
// Stepwise decode: top line first, a few lines a band.
int32_t StartJpegSteps(OpenImage& image, int32_t wantWidth, int32_t wantHeight, DecodeStartInfo& start);
int32_t StepJpeg(OpenImage& image, DecodeBand& band);
void StopJpeg(OpenImage& image);
int32_t ReadPngFacts(const std::vector<uint8_t>& bytes, PageFacts& facts);
int32_t DecodePng(const std::vector<uint8_t>& bytes, PackedDib& dib);
} // namespace vorstd
