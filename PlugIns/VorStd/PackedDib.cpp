/*
 * Keeps a picture as one packed DIB block (header, colour table, lines) or with its pixels in
 * memory the host offers, turns it by its EXIF orientation, and gives decoders a default stepwise
 * decode. Line hides where the pixels lie, so copying and turning work from the top line down in
 * either case. The stepwise decode runs Start, then Step until the lines are done, then Stop:
 * Start has the derived decoder's Decode fill a whole page, and each Step copies the next band
 * from it.
 */
#include "VorStd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vorstd
{
namespace
{
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

constexpr int32_t kBandLines = 16;
} // namespace

// Empties the picture first, so a refusal leaves it empty. At 8 bits a colour count outside 1 to
// 256 becomes 256; other depths have no table.
bool PackedDib::Create(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t colours)
{
    Clear();
    if (width <= 0 || height <= 0)
        return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32 && bitsPerPixel != 64)
        return false;
    if (bitsPerPixel != 8)
        colours = 0;
    else if (colours <= 0 || colours > 256)
        colours = 256;
    // Lines are padded to four bytes: 5 pixels at 24 bits are 120 bits, so 16 bytes.
    const uint64_t lineBytes = ((uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32) * 4;
    const uint64_t imageBytes = lineBytes * uint64_t(height);
    const uint64_t tableBytes = uint64_t(colours) * 4;
    if (imageBytes > 0xFFFFFFFFull - 40 - tableBytes)
        return false;
    // The host's memory, when it takes a picture of this shape.
    uint8_t* hostTop = nullptr;
    intptr_t hostStep = 0;
    // The offer is taken out of `target` before it is tried, so it serves a single Create, even
    // one whose depth the host's memory is not used for.
    if (const IDP_PixelTarget* t = std::exchange(target, nullptr);
        t && t->size >= sizeof(IDP_PixelTarget) && t->take && (bitsPerPixel == 24 || bitsPerPixel == 32))
    {
        hostTop = t->take(t->context, width, height, bitsPerPixel, &hostStep);
        if (hostStep != intptr_t(lineBytes) && hostStep != -intptr_t(lineBytes))
            hostTop = nullptr; // lines not laid out as asked: the pixels stay here
    }
    // With host pixels the block holds just header and table. The zeros from calloc are relied on:
    // header fields not set below and the fourth byte of each table entry stay 0, and lines a
    // decoder does not reach stay black.
    block = static_cast<uint8_t*>(std::calloc(1, size_t(40 + tableBytes + (hostTop ? 0 : imageBytes))));
    if (!block)
        return false;
    Put32(block + 0, 40); // header size
    Put32(block + 4, uint32_t(width));
    Put32(block + 8, uint32_t(height)); // positive: bottom line first
    block[12] = 1;                      // planes
    block[14] = uint8_t(bitsPerPixel);
    Put32(block + 16, bitsPerPixel == 16 ? 1000u : bitsPerPixel == 64 ? 1001u : 0u);
    Put32(block + 20, uint32_t(imageBytes));
    Put32(block + 32, uint32_t(colours)); // colours used
    Put32(block + 36, uint32_t(colours)); // colours important
    for (int32_t i = 0; i < colours; ++i)
        std::memset(block + 40 + 4 * i, colours > 1 ? i * 255 / (colours - 1) : 0, 3); // grey ramp
    this->width = width;
    this->height = height;
    this->bits = bitsPerPixel;
    this->colours = colours;
    stride = size_t(lineBytes);
    if (hostTop)
    {
        top = hostTop;
        step = hostStep;
        inTarget = true;
        // The decoders write every pixel of a line, not its padding (at most
        // three bytes at 24 or 32 bits). Each line's last four bytes are
        // zeroed first, one store a line rather than a call: the padding,
        // and pixels the decoder writes afterwards.
        const size_t pixelBytes = size_t(width) * size_t(bitsPerPixel / 8);
        if (pixelBytes < stride)
        {
            uint8_t* lineEnd = top + stride - 4;
            for (int32_t y = 0; y < height; ++y, lineEnd += step)
                std::memset(lineEnd, 0, 4);
        }
    }
    else
    {
        top = block + 40 + tableBytes + (size_t(height) - 1) * stride;
        step = -std::ptrdiff_t(stride);
    }
    return true;
}

// For a decode that stops early: host memory is not blanked by Create beyond the line ends, so
// unwritten lines would show whatever was there.
void PackedDib::ZeroLinesFrom(int32_t y)
{
    for (int32_t line = std::max(y, 0); line < height; ++line)
        std::memset(Line(line), 0, stride);
}

void PackedDib::SetColour(int32_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index < 0 || index >= colours)
        return;
    uint8_t* q = block + 40 + 4 * index;
    q[0] = blue;
    q[1] = green;
    q[2] = red;
    q[3] = 0;
}

// y counts from the top whichever way the lines lie in memory. It is not checked and must be
// within 0 to height - 1.
uint8_t* PackedDib::Line(int32_t y) const
{
    return top + std::ptrdiff_t(y) * step;
}

// Frees the block alone; pixels in host memory belong to the host. An offer still waiting in
// `target` is kept.
void PackedDib::Clear()
{
    std::free(block);
    block = nullptr;
    top = nullptr;
    step = 0;
    inTarget = false;
    width = height = bits = colours = 0;
    stride = 0;
}

// The caller takes over the block and has to release it with std::free, as it came from calloc.
// Nulling the pointer first keeps Clear from freeing it.
void* PackedDib::Release()
{
    void* b = block;
    block = nullptr;
    Clear();
    return b;
}

void PackedDib::Swap(PackedDib& other) noexcept
{
    std::swap(block, other.block);
    std::swap(top, other.top);
    std::swap(step, other.step);
    std::swap(inTarget, other.inTarget);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(bits, other.bits);
    std::swap(colours, other.colours);
    std::swap(stride, other.stride);
}

PackedDib::~PackedDib()
{
    std::free(block);
}

namespace
{
// The lines of the turned picture, pixel by pixel: each line starts at a
// pixel of the stored one and walks it by a fixed step (along a line, or
// down a column for the sideways orientations).
template <size_t Bytes>
void CopyTurned(const PackedDib& from, PackedDib& to, int32_t orientation)
{
    const int32_t w = from.Width(), h = from.Height();
    // Signed, as lines may run backwards in memory. A one-line picture has no second line to
    // measure from, and no need of the step.
    const std::ptrdiff_t down = from.Height() > 1 ? from.Line(1) - from.Line(0) : 0;
    const std::ptrdiff_t px = std::ptrdiff_t(Bytes);
    for (int32_t y = 0; y < to.Height(); ++y)
    {
        const uint8_t* s = nullptr;
        std::ptrdiff_t stepBy = 0;
        // For 6, line y starts at the bottom of stored column y and walks up: a 3 x 2 picture
        // becomes 2 x 3, with the stored bottom left pixel at the top left.
        switch (orientation)
        {
        case 2: s = from.Line(y) + (w - 1) * px; stepBy = -px; break;
        case 3: s = from.Line(h - 1 - y) + (w - 1) * px; stepBy = -px; break;
        case 4: s = from.Line(h - 1 - y); stepBy = px; break;
        case 5: s = from.Line(0) + y * px; stepBy = down; break;
        case 6: s = from.Line(h - 1) + y * px; stepBy = -down; break;
        case 7: s = from.Line(h - 1) + (w - 1 - y) * px; stepBy = -down; break;
        case 8: s = from.Line(0) + (w - 1 - y) * px; stepBy = down; break;
        default: s = from.Line(y); stepBy = px; break;
        }
        uint8_t* d = to.Line(y);
        for (int32_t x = 0; x < to.Width(); ++x, s += stepBy, d += Bytes)
            std::memcpy(d, s, Bytes);
    }
}
} // namespace

// Builds the turned picture beside the stored one, so both take memory for a while; on false the
// stored one is unchanged. Orientations outside 2 to 8 need no turn and succeed.
bool OrientDib(PackedDib& dib, int32_t orientation)
{
    if (orientation <= 1 || orientation > 8 || dib.Empty())
        return true;
    const bool sideways = orientation >= 5;
    PackedDib out;
    if (!out.Create(sideways ? dib.Height() : dib.Width(), sideways ? dib.Width() : dib.Height(), dib.Bits(),
                    dib.Colours()))
        return false;
    for (int32_t i = 0; i < dib.Colours(); ++i)
        out.SetColour(i, dib.Colour(i)[2], dib.Colour(i)[1], dib.Colour(i)[0]);
    switch (dib.Bits())
    {
    case 8: CopyTurned<1>(dib, out, orientation); break;
    case 16: CopyTurned<2>(dib, out, orientation); break;
    case 24: CopyTurned<3>(dib, out, orientation); break;
    case 32: CopyTurned<4>(dib, out, orientation); break;
    case 64: CopyTurned<8>(dib, out, orientation); break;
    default: return false;
    }
    dib.Clear();
    dib.Swap(out);
    return true;
}

void DescribeStart(const PackedDib& dib, DecodeStartInfo& start)
{
    start.flags = IDP_START_TOP_FIRST;
    start.width = dib.Width();
    start.height = dib.Height();
    start.bitsPerPixel = dib.Bits();
    start.paletteEntries = dib.Colours();
    for (int32_t i = 0; i < dib.Colours(); ++i)
        std::memcpy(start.palette[i], dib.Colour(i), 4);
}

int32_t FormatDecoder::Start(int32_t page, const DecodeAsk& ask, DecodeStartInfo& start)
{
    // Stop is virtual, so a derived decoder's own Stop runs here too. State it needs for its steps
    // has to be set after this Start, as JpegDecoder does with viaWhole.
    Stop();
    whole.reset(new (std::nothrow) PackedDib);
    if (!whole)
        return kNoMemory;
    // A damaged page is not handed out in bands: the host then asks for the
    // whole page, which carries what could be read together with the error.
    const int32_t r = Decode(page, ask, *whole);
    if (r != 0 || whole->Empty())
    {
        Stop();
        return r != 0 ? r : kDamaged;
    }
    // Palette pages go out in colour lines: bands carry colours, not indices.
    const bool grey = [&] {
        for (int32_t i = 0; i < whole->Colours(); ++i)
            if (whole->Colour(i)[0] != whole->Colour(i)[1] || whole->Colour(i)[0] != whole->Colour(i)[2])
                return false;
        return true;
    }();
    // A grey page keeps one byte a pixel and its table; a coloured one is widened to 24 bits, so
    // 10 pixels take 30 bytes, padded to 32.
    colourLines = whole->Bits() == 8 && !grey;
    bandStride = colourLines ? ((size_t(whole->Width()) * 24 + 31) / 32) * 4 : whole->Stride();
    try
    {
        band.assign(bandStride * kBandLines, 0);
    }
    catch (const std::bad_alloc&)
    {
        Stop();
        return kNoMemory;
    }
    DescribeStart(*whole, start);
    if (colourLines)
    {
        start.bitsPerPixel = 24;
        start.paletteEntries = 0;
    }
    next = 0;
    return 0;
}

// Hands out up to 16 lines at a time: 40 lines come as 16, 16 and 8. A further call succeeds with
// an empty band, so linesDone reaching linesTotal marks the end. The next Step overwrites the
// band's data and Stop frees it.
int32_t FormatDecoder::Step(DecodeBand& out)
{
    if (!whole)
        return kBadRequest;
    const int32_t top = next;
    const int32_t lines = std::min(kBandLines, whole->Height() - top);
    for (int32_t i = 0; i < lines; ++i)
    {
        uint8_t* to = band.data() + size_t(i) * bandStride;
        const uint8_t* from = whole->Line(top + i);
        if (!colourLines)
            std::memcpy(to, from, whole->Stride());
        else
            for (int32_t x = 0; x < whole->Width(); ++x)
                std::memcpy(to + 3 * size_t(x), whole->Colour(from[x]), 3);
    }
    next += lines;
    out.left = 0;
    out.top = top;
    out.right = lines > 0 ? whole->Width() : 0;
    out.bottom = top + lines;
    out.data = band.data();
    out.linesDone = next;
    out.linesTotal = whole->Height();
    out.passesDone = 1;
    out.passesTotal = 1;
    return 0;
}

// May be called at any time, also twice; Step then answers kBadRequest until the next Start. clear
// alone would keep the band's memory, hence shrink_to_fit.
void FormatDecoder::Stop()
{
    whole.reset();
    band.clear();
    band.shrink_to_fit();
    next = 0;
}
} // namespace vorstd
