// Shared parts of the standard decoder plug-in: the result codes, the packed
// DIB the decoders fill, and the interface every format's decoder offers to
// the entry points.
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorstd
{
// Decoder-specific results (texts through IDP_GetError).
constexpr int32_t kNotAPicture = -1000;  // not a picture of a format this decoder reads
constexpr int32_t kDamaged = -1001;      // the picture data is damaged or cut short
constexpr int32_t kCannotRead = -1002;   // the file cannot be opened or read
constexpr int32_t kNoMemory = -1003;     // no memory for the picture
constexpr int32_t kBadRequest = -1004;   // a missing record or a page that does not exist
constexpr int32_t kUnsupported = -1005;  // a kind of picture this decoder does not read

// What the header of a page says.
struct PageFacts
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerSample = 8;
    int32_t samplesPerPixel = 0; // 1 grey or palette index, 2 grey and alpha, 3 colour, 4 colour and alpha
    bool grey = false;
};

// What the host asks of a page.
struct DecodeAsk
{
    int32_t width = 0;  // a box the picture should cover; 0 for the full size
    int32_t height = 0;
    bool keepDeep = false;
};

// A packed DIB: 40-byte header, colour table, then the lines bottom line
// first, each padded to a multiple of four bytes. The depths the host reads:
//   8  indices into a table of `colours` entries (a grey ramp until set)
//   16 one little-endian 16-bit grey value (compression 1000)
//   24 blue, green, red
//   32 blue, green, red, alpha (not premultiplied)
//   64 little-endian 16-bit red, green, blue and an unused word (compression 1001)
class PackedDib
{
public:
    // False when the size is out of range or memory runs out.
    bool Create(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t colours = 256);
    // The host's memory for the pixels of the next picture made, when it has
    // no colour table and the host takes it: the block then holds only the
    // header. The target is asked once; null (the default) makes the pixels
    // here.
    void SetTarget(const IDP_PixelTarget* pixelTarget) { target = pixelTarget; }
    // Whether the pixels are in the target's memory.
    bool InTarget() const { return inTarget; }
    // Zeroes the lines from y (counted from the top) to the bottom: what a
    // damaged decode did not make, as in a new picture.
    void ZeroLinesFrom(int32_t y);
    void SetColour(int32_t index, uint8_t red, uint8_t green, uint8_t blue);
    // The start of line y counted from the top of the picture.
    uint8_t* Line(int32_t y) const;
    size_t Stride() const { return stride; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t Bits() const { return bits; }
    int32_t Colours() const { return colours; }
    // Colour-table entry i: blue, green, red, 0.
    const uint8_t* Colour(int32_t i) const { return block + 40 + 4 * i; }
    bool Empty() const { return block == nullptr; }
    void Clear();
    // Hands the block over (malloc'd; the taker frees it).
    void* Release();
    // Exchanges the pictures of two DIBs.
    void Swap(PackedDib& other) noexcept;
    PackedDib() = default;
    PackedDib(const PackedDib&) = delete;
    PackedDib& operator=(const PackedDib&) = delete;
    ~PackedDib();

private:
    uint8_t* block = nullptr;
    // The top line and the distance to the next one down: negative in the
    // block (bottom line first), as the target says in the host's memory.
    uint8_t* top = nullptr;
    std::ptrdiff_t step = 0;
    const IDP_PixelTarget* target = nullptr;
    bool inTarget = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    int32_t colours = 0;
    size_t stride = 0;
};

// Turns a DIB (of any depth) upright by an EXIF orientation (1 to 8, see
// ReadExifOrientation): the picture as it is to be shown, its sides swapped
// for 5 to 8, its colour table kept. False when memory runs out (the DIB is
// then unchanged).
bool OrientDib(PackedDib& dib, int32_t orientation);

// A picture's lines averaged into a picture smaller by a whole factor in
// both directions: each pixel of the result is the mean of a factor × factor
// block of the source (colours weighted by their alpha; a block wholly
// transparent keeps its colours' plain mean), so the memory a
// decode needs grows with the box asked for, not the picture. Lines come top
// line first, or bottom line first (bitmaps), in the DIB layout of `bits`
// (8 grey, 16, 24, 32 or 64).
class LineReducer
{
public:
    static constexpr int32_t kMaxFactor = 1 << 16;
    enum class Order
    {
        TopFirst,
        BottomFirst,
    };
    // The largest factor whose result still covers the box; 1 without a box.
    static int32_t FactorFor(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);
    // Makes `dib` at the reduced size; 0, kNoMemory or kUnsupported.
    int32_t Begin(int32_t width, int32_t height, int32_t bits, int32_t factor, PackedDib& dib,
                  Order order = Order::TopFirst);
    void Add(const uint8_t* line);
    // A line whose pixels outside [from, to) are zeros (black, transparent):
    // only the span is read.
    void AddSpan(const uint8_t* line, int32_t from, int32_t to);
    // Lines of zeros (black, transparent), counted without being read.
    void AddBlank(int32_t lines);
    // After damage: the lines added so far make their row; rows never
    // reached stay black.
    void Finish();
    int32_t LinesAdded() const { return linesAdded; }

private:
    // The next line's row of the result; flushes the row before when the
    // line starts another.
    void StartLine();
    void EndLine();
    void FlushRow();

    PackedDib* target = nullptr;
    std::vector<uint64_t> sums; // one row of the result
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t factor = 1;
    int32_t bits = 0;
    int32_t samples = 0;
    int32_t sampleBytes = 1;
    int32_t linesAdded = 0;
    int32_t linesInRow = 0;
    int32_t row = -1; // the row of the result being summed
    Order order = Order::TopFirst;
};

// Pixels that come in any order (the passes of an interlaced picture),
// averaged into blocks as LineReducer does, with sums kept for the whole
// result: each block is the mean of the pixels that reached it.
class BlockReducer
{
public:
    // The bytes its sums take for a picture, to weigh against reading the
    // picture whole.
    static uint64_t SumBytes(int32_t width, int32_t height, int32_t bits, int32_t factor);
    // Makes `dib` at the reduced size; 0, kNoMemory or kUnsupported.
    int32_t Begin(int32_t width, int32_t height, int32_t bits, int32_t factor, PackedDib& dib);
    // `count` pixels of line y in the DIB layout, placed at x0, x0 + step ...
    void Add(const uint8_t* pixels, int32_t y, int32_t x0, int32_t step, int32_t count);
    // Writes every block; blocks no pixel reached stay black.
    void Finish();
    bool Empty() const { return added == 0; }

private:
    PackedDib* target = nullptr;
    std::vector<uint64_t> sums;   // samples per block of the result
    std::vector<uint32_t> counts; // pixels per block
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t factor = 1;
    int32_t bits = 0;
    int32_t samples = 0;
    uint64_t added = 0;
};

// 16-bit sample to 8 bits, rounded to the nearest.
inline uint8_t To8(uint32_t v16)
{
    return uint8_t((v16 * 255u + 32895u) >> 16);
}

// The bytes of an open image: the host's memory, or the plug-in's copy of a
// file.
using Bytes = std::span<const uint8_t>;

// One format's decoder over the bytes of an open image. The bytes outlive it.
class FormatDecoder
{
public:
    explicit FormatDecoder(Bytes bytes) : bytes(bytes) {}
    virtual ~FormatDecoder() = default;

    // Reads the headers; 0 when the file can be decoded.
    virtual int32_t Open() = 0;
    virtual int32_t PageCount() const { return 1; }
    virtual int32_t Facts(int32_t page, PageFacts& facts) = 0;
    // The whole page. A failure may leave as much of the picture as could be
    // decoded in `dib`; a failure that leaves nothing clears it.
    virtual int32_t Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib) = 0;
    // Whether Decode writes every line of a DIB whose pixels are in the
    // host's memory (PackedDib::SetTarget), damaged pages included.
    virtual bool WritesIntoTarget() const { return false; }

    // Stepwise decode. The default decodes the page whole and hands it out
    // in bands of lines, top line first.
    virtual int32_t Start(int32_t page, const DecodeAsk& ask, DecodeStartInfo& start);
    virtual int32_t Step(DecodeBand& band);
    virtual void Stop();

protected:
    const Bytes bytes;

private:
    std::unique_ptr<PackedDib> whole;
    std::vector<uint8_t> band;
    size_t bandStride = 0;
    bool colourLines = false; // palette pages go out as 24-bit lines
    int32_t next = 0;
};

// Fills the start record's size, depth and palette from a DIB's shape.
void DescribeStart(const PackedDib& dib, DecodeStartInfo& start);

// The plug-in's switch "ExifRotate" (a four-byte value of HKCU
// "Software\Vor Systems\PlugIns\IDE_VorStd"; on when the key or the value
// is missing): on, pictures are delivered upright by their EXIF orientation.
bool ReadExifRotate();
// The pages of `stored` turned by an EXIF orientation (2 to 8): their facts
// with the sides swapped for 5 to 8, each page decoded into the box turned
// back and then turned upright. `stored` outlives it.
std::unique_ptr<FormatDecoder> MakeTurnedDecoder(FormatDecoder& stored, int32_t orientation);

// An open image: its bytes and the decoder of its format. A memory source is
// read where the host keeps it, which stays valid until the image is closed;
// a file is read into `owned`.
struct OpenImage
{
    std::vector<uint8_t> owned;
    Bytes bytes;
    std::unique_ptr<FormatDecoder> decoder;
    uint32_t formatId = 0; // of the format list entry the bytes were found to be
    // A JPEG's EXIF thumbnail, looked for once, and the decoder a stepwise
    // decode runs on (the picture's or the thumbnail's).
    std::unique_ptr<FormatDecoder> thumbnail;
    bool thumbnailSought = false;
    FormatDecoder* stepping = nullptr;
    // Whether pages go out upright ("ExifRotate" when the image was opened),
    // each page's EXIF orientation once read (0 while unread), and the
    // turning decoder of a stepwise decode.
    bool upright = false;
    std::vector<int8_t> orientations;
    std::unique_ptr<FormatDecoder> turned;
};

// Decode modes of the host's requests.
enum DecodeMode : int32_t
{
    kModeFitBox = 0,    // a picture fitting the box
    kModeFull = 1,      // the whole picture
    kModeHalf = 2,      // half the size (raw pictures developed quickly)
    kModeThumbnail = 3, // a picture fitting the box, for a thumbnail
    kModePreview = 4,   // the file's embedded small picture
};

std::unique_ptr<FormatDecoder> MakeJpegDecoder(Bytes bytes);
std::unique_ptr<FormatDecoder> MakePngDecoder(Bytes bytes);
std::unique_ptr<FormatDecoder> MakeTiffDecoder(Bytes bytes);
std::unique_ptr<FormatDecoder> MakeGifDecoder(Bytes bytes);
std::unique_ptr<FormatDecoder> MakeWebpDecoder(Bytes bytes);
std::unique_ptr<FormatDecoder> MakeBmpDecoder(Bytes bytes);
} // namespace vorstd
