// PNG over libpng. Library errors jump back to the decoder (libpng's own
// longjmp), warnings are silent. Pictures keep their kind: palettes stay
// 8-bit palette pages, greys 8-bit (or 16-bit when asked) grey, colour 24-bit
// (or 16 bits a sample when asked); alpha, also from a transparency chunk,
// gives 32-bit pages. No gamma is applied: the stored samples are delivered.
#include "VorStd.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <png.h>

namespace vorstd
{
namespace
{
void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t count);

// A read structure over the file's bytes; the caller arms setjmp(png_jmpbuf(png)).
struct Reader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    bool cut = false; // a read went past the end of the bytes

    bool Create(Bytes bytes)
    {
        data = bytes.data();
        size = bytes.size();
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
        if (!png)
            return false;
        info = png_create_info_struct(png);
        if (!info)
            return false;
        png_set_read_fn(png, this, ReadBytes);
        // An ancillary chunk may not claim more memory than this; a few
        // hundred bytes of file must not make the library ask for gigabytes.
        png_set_chunk_malloc_max(png, 64u << 20);
        // The library allocates a text chunk's whole claimed length before
        // reading it, whatever the limit above; the decoder reads no text
        // (the metadata readers parse the chunks themselves), so the
        // library skips them unread.
        static const png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
        return true;
    }
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// A read past the end gets the bytes there are and zeros: the compressed
// data before the cut still makes its lines, the zeros then fail the stream.
void ReadBytes(png_structp png, png_bytep out, size_t count)
{
    Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Once the cut has given its zeros, a read wholly past the end ends the
    // stream (a chunk claiming gigabytes is not read as zeros to its end).
    if (r->cut && r->at >= r->size)
        png_error(png, "the file ends");
    const size_t n = std::min(count, r->size - r->at);
    std::memcpy(out, r->data + r->at, n);
    std::memset(out + n, 0, count - n);
    r->at += n;
    if (n < count)
        r->cut = true;
}

// The DIB a page becomes.
struct Layout
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;      // 8, 16, 24, 32, 64
    bool palette = false;  // 8 bits with the file's palette
    bool interlaced = false;
};

// After png_read_info: the transformations that turn the stored rows into
// DIB lines, and the layout they give.
Layout Prepare(png_structp png, png_infop info, bool keepDeep, bool paletteAsColour = false,
               bool passesApart = false)
{
    Layout l;
    l.width = int32_t(png_get_image_width(png, info));
    l.height = int32_t(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
    l.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (alpha)
    {
        l.bits = 32;
        if (type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (grey)
        {
            if (depth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        if (depth == 16)
            png_set_scale_16(png);
        png_set_bgr(png);
    }
    else if (type == PNG_COLOR_TYPE_PALETTE && paletteAsColour)
    {
        l.bits = 24;
        png_set_palette_to_rgb(png);
        png_set_bgr(png);
    }
    else if (type == PNG_COLOR_TYPE_PALETTE)
    {
        l.bits = 8;
        l.palette = true;
        if (depth < 8)
            png_set_packing(png);
    }
    else if (grey)
    {
        if (depth == 16 && keepDeep)
        {
            l.bits = 16;
            png_set_swap(png);
        }
        else
        {
            l.bits = 8;
            if (depth == 16)
                png_set_scale_16(png);
            else if (depth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
        }
    }
    else if (depth == 16 && keepDeep)
    {
        l.bits = 64;
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        png_set_swap(png);
    }
    else
    {
        l.bits = 24;
        if (depth == 16)
            png_set_scale_16(png);
        png_set_bgr(png);
    }
    // Apart, each interlace pass comes as a picture of its own pixels.
    if (l.interlaced && !passesApart)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return l;
}

// Makes the DIB for a layout, with the file's palette.
int32_t MakeDib(png_structp png, png_infop info, const Layout& l, PackedDib& dib)
{
    if (!dib.Create(l.width, l.height, l.bits))
        return kNoMemory;
    if (png_get_rowbytes(png, info) > dib.Stride())
    {
        dib.Clear();
        return kUnsupported;
    }
    if (l.palette)
    {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        // Entries past the file's palette stay black.
        for (int i = 0; i < 256; ++i)
            if (i < count)
                dib.SetColour(i, colours[i].red, colours[i].green, colours[i].blue);
            else
                dib.SetColour(i, 0, 0, 0);
    }
    return 0;
}

// The steps of the pixel lattice known after `passes` interlace passes.
void LatticeSteps(int passes, int& stepX, int& stepY)
{
    static const int xs[8] = {8, 8, 4, 4, 2, 2, 1, 1};
    static const int ys[8] = {8, 8, 8, 4, 4, 2, 2, 1};
    stepX = xs[passes < 0 ? 0 : passes > 7 ? 7 : passes];
    stepY = ys[passes < 0 ? 0 : passes > 7 ? 7 : passes];
}

// Line y of a picture whose first `passes` interlace passes have arrived:
// every pixel takes the colour of the known pixel at the top left of its cell.
void LatticeLine(const uint8_t* from, size_t bytesPerPixel, int32_t width, int passes, uint8_t* to)
{
    int stepX = 1, stepY = 1;
    LatticeSteps(passes, stepX, stepY);
    for (int32_t x = 0; x < width; ++x)
        std::memcpy(to + size_t(x) * bytesPerPixel, from + size_t(x & ~(stepX - 1)) * bytesPerPixel, bytesPerPixel);
}

int32_t SourceLine(int32_t y, int passes)
{
    int stepX = 1, stepY = 1;
    LatticeSteps(passes, stepX, stepY);
    return y & ~(stepY - 1);
}

constexpr int32_t kBandLines = 16;
constexpr int kPasses = 7;

class PngDecoder : public FormatDecoder
{
public:
    using FormatDecoder::FormatDecoder;
    ~PngDecoder() override { Stop(); }

    int32_t Open() override;
    int32_t Facts(int32_t page, PageFacts& facts) override;
    int32_t Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib) override;
    int32_t Start(int32_t page, const DecodeAsk& ask, DecodeStartInfo& start) override;
    int32_t Step(DecodeBand& band) override;
    void Stop() override;

private:
    int32_t ReadWhole(Reader& r, const Layout& l, PackedDib& dib);
    int32_t ReadReduced(Reader& r, const Layout& l, int32_t factor, PackedDib& dib);
    int32_t ReadPassesReduced(Reader& r, const Layout& l, int32_t factor, PackedDib& dib);
    int32_t StepRows(DecodeBand& band);
    int32_t StepPasses(DecodeBand& band);

    PageFacts facts;

    // The stepwise decode under way.
    Reader* steps = nullptr;
    Layout layout;
    size_t stride = 0;
    size_t bytesPerPixel = 0;
    std::vector<uint8_t> band;    // the lines of the current band
    std::vector<uint8_t> picture; // interlaced: the passes read so far, top line first
    int32_t nextLine = 0;         // next line to deliver in this pass (or of the page)
    int passesRead = 0;
    int32_t linesDelivered = 0;
};

int32_t PngDecoder::Open()
{
    Reader r;
    if (!r.Create(bytes))
        return kNoMemory;
    if (setjmp(png_jmpbuf(r.png)))
        return kDamaged;
    png_read_info(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    facts.width = int32_t(png_get_image_width(r.png, r.info));
    facts.height = int32_t(png_get_image_height(r.png, r.info));
    // The file's own depth (1, 2, 4, 8 or 16), whatever the page is widened to.
    facts.bitsPerSample = depth;
    facts.grey = (type & PNG_COLOR_MASK_COLOR) == 0;
    facts.samplesPerPixel = (type == PNG_COLOR_TYPE_PALETTE || facts.grey ? 1 : 3) + (alpha ? 1 : 0);
    if (type == PNG_COLOR_TYPE_PALETTE && alpha)
        facts.samplesPerPixel = 4;
    return facts.width > 0 && facts.height > 0 ? 0 : kDamaged;
}

int32_t PngDecoder::Facts(int32_t page, PageFacts& out)
{
    if (page != 0)
        return kBadRequest;
    out = facts;
    return 0;
}

// Reads every line into the DIB. Damage keeps the lines read before it; in
// an interlaced picture the passes read before it make a coarser picture.
int32_t PngDecoder::ReadWhole(Reader& r, const Layout& l, PackedDib& dib)
{
    volatile int32_t linesRead = 0;
    volatile int passesRead = 0;
    if (setjmp(png_jmpbuf(r.png)))
    {
        if (!l.interlaced)
        {
            if (linesRead == 0)
                dib.Clear();
            return kDamaged;
        }
        if (passesRead == 0)
        {
            dib.Clear();
            return kDamaged;
        }
        const size_t pixel = size_t(l.bits / 8);
        std::vector<uint8_t> line(dib.Stride());
        for (int32_t y = 0; y < l.height; ++y)
        {
            std::memcpy(line.data(), dib.Line(SourceLine(y, passesRead)), line.size());
            LatticeLine(line.data(), pixel, l.width, passesRead, dib.Line(y));
        }
        return kDamaged;
    }
    const int passes = l.interlaced ? kPasses : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int32_t y = 0; y < l.height; ++y)
        {
            png_read_row(r.png, dib.Line(y), nullptr);
            linesRead = y + 1;
        }
        passesRead = pass + 1;
    }
    png_read_end(r.png, nullptr);
    return r.cut ? kDamaged : 0;
}

int32_t PngDecoder::Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib)
{
    if (page != 0)
        return kBadRequest;
    Reader r;
    if (!r.Create(bytes))
        return kNoMemory;
    if (setjmp(png_jmpbuf(r.png)))
    {
        dib.Clear();
        return kDamaged;
    }
    png_read_info(r.png, r.info);
    // A box much smaller than the picture: its lines are averaged as they
    // are read (palettes as colours), so a huge picture never sits in memory
    // whole. The passes of an interlaced picture each spread over the whole
    // picture: their pixels are summed into the blocks of the result, when
    // those sums take less memory than the picture.
    const int32_t width = int32_t(png_get_image_width(r.png, r.info)),
                  height = int32_t(png_get_image_height(r.png, r.info));
    int32_t factor = LineReducer::FactorFor(width, height, ask.width, ask.height);
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    if (interlaced && factor > 1 &&
        BlockReducer::SumBytes(width, height, 32, factor) >= uint64_t(width) * uint64_t(height) * 4)
        factor = 1;
    const Layout l = Prepare(r.png, r.info, ask.keepDeep, /*paletteAsColour=*/factor > 1, /*passesApart=*/factor > 1);
    if (factor > 1)
        return interlaced ? ReadPassesReduced(r, l, factor, dib) : ReadReduced(r, l, factor, dib);
    const int32_t made = MakeDib(r.png, r.info, l, dib);
    if (made != 0)
        return made;
    return ReadWhole(r, l, dib);
}

// Reads the seven passes of an interlaced picture, each a picture of its own
// pixels, into the blocks of the result. Damage keeps what the pixels read
// before it make: after the first pass, a coarser picture.
int32_t PngDecoder::ReadPassesReduced(Reader& r, const Layout& l, int32_t factor, PackedDib& dib)
{
    BlockReducer reducer;
    if (const int32_t begun = reducer.Begin(l.width, l.height, l.bits, factor, dib); begun != 0)
        return begun;
    std::vector<uint8_t> line;
    try
    {
        line.assign(std::max(png_get_rowbytes(r.png, r.info), size_t(l.width) * size_t(l.bits / 8)), 0);
    }
    catch (const std::bad_alloc&)
    {
        dib.Clear();
        return kNoMemory;
    }
    if (setjmp(png_jmpbuf(r.png)))
    {
        if (reducer.Empty())
        {
            dib.Clear();
            return kDamaged;
        }
        reducer.Finish();
        return kDamaged;
    }
    for (int pass = 0; pass < kPasses; ++pass)
    {
        const int32_t columns = int32_t(PNG_PASS_COLS(png_uint_32(l.width), pass));
        const int32_t rows = int32_t(PNG_PASS_ROWS(png_uint_32(l.height), pass));
        if (columns == 0 || rows == 0)
            continue; // the library skips empty passes
        for (int32_t row = 0; row < rows; ++row)
        {
            png_read_row(r.png, line.data(), nullptr);
            reducer.Add(line.data(), int32_t(PNG_ROW_FROM_PASS_ROW(png_uint_32(row), pass)),
                        int32_t(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass), columns);
        }
    }
    png_read_end(r.png, nullptr);
    reducer.Finish();
    return r.cut ? kDamaged : 0;
}

// Reads the lines one by one into the reducer. Damage keeps the rows of the
// lines read before it.
int32_t PngDecoder::ReadReduced(Reader& r, const Layout& l, int32_t factor, PackedDib& dib)
{
    LineReducer reducer;
    if (const int32_t begun = reducer.Begin(l.width, l.height, l.bits, factor, dib); begun != 0)
        return begun;
    std::vector<uint8_t> line;
    try
    {
        line.assign(std::max(png_get_rowbytes(r.png, r.info), size_t(l.width) * size_t(l.bits / 8)), 0);
    }
    catch (const std::bad_alloc&)
    {
        dib.Clear();
        return kNoMemory;
    }
    if (setjmp(png_jmpbuf(r.png)))
    {
        if (reducer.LinesAdded() == 0)
        {
            dib.Clear();
            return kDamaged;
        }
        reducer.Finish();
        return kDamaged;
    }
    for (int32_t y = 0; y < l.height; ++y)
    {
        png_read_row(r.png, line.data(), nullptr);
        reducer.Add(line.data());
    }
    png_read_end(r.png, nullptr);
    return r.cut ? kDamaged : 0;
}

// Plain pictures come in bands of lines, top line first. Interlaced ones come
// line by line in any order: after each pass every line of the coarser
// picture it gives, so the last pass delivers the whole page.
int32_t PngDecoder::Start(int32_t page, const DecodeAsk& ask, DecodeStartInfo& start)
{
    Stop();
    if (page != 0)
        return kBadRequest;
    steps = new (std::nothrow) Reader;
    if (!steps || !steps->Create(bytes))
    {
        Stop();
        return kNoMemory;
    }
    Reader& r = *steps;
    PackedDib shape;
    if (setjmp(png_jmpbuf(r.png)))
    {
        Stop();
        return kDamaged;
    }
    png_read_info(r.png, r.info);
    // Lines in bands carry colours, not palette indices.
    layout = Prepare(r.png, r.info, ask.keepDeep, true);
    // A one-line DIB of the page's shape carries its palette to the start record.
    const int32_t height = layout.height;
    layout.height = 1;
    int32_t made = MakeDib(r.png, r.info, layout, shape);
    layout.height = height;
    if (made != 0)
    {
        Stop();
        return made;
    }
    DescribeStart(shape, start);
    start.height = layout.height;
    stride = shape.Stride();
    bytesPerPixel = size_t(layout.bits / 8);
    try
    {
        band.assign(stride * (layout.interlaced ? 1 : kBandLines), 0);
        if (layout.interlaced)
            picture.assign(stride * size_t(layout.height), 0);
    }
    catch (const std::bad_alloc&)
    {
        Stop();
        return kNoMemory;
    }
    if (layout.interlaced)
        start.flags = IDP_START_ANY_ORDER; // interlaced rows, each band naming its line
    nextLine = 0;
    passesRead = 0;
    linesDelivered = 0;
    return 0;
}

int32_t PngDecoder::Step(DecodeBand& out)
{
    if (!steps)
        return kBadRequest;
    return layout.interlaced ? StepPasses(out) : StepRows(out);
}

int32_t PngDecoder::StepRows(DecodeBand& out)
{
    Reader& r = *steps;
    volatile int32_t lines = 0;
    const int32_t top = nextLine;
    if (setjmp(png_jmpbuf(r.png)))
    {
        // The lines before the damage go out; the next step reports it.
        if (lines == 0)
        {
            Stop();
            return kDamaged;
        }
        nextLine = layout.height + 1;
    }
    else
    {
        while (lines < kBandLines && nextLine < layout.height)
        {
            png_read_row(r.png, band.data() + size_t(lines) * stride, nullptr);
            lines = lines + 1;
            ++nextLine;
        }
    }
    if (top > layout.height)
    {
        Stop();
        return kDamaged;
    }
    out.left = 0;
    out.top = top;
    out.right = lines ? layout.width : 0;
    out.bottom = top + lines;
    out.data = band.data();
    out.linesDone = top + lines;
    out.linesTotal = layout.height;
    out.passesDone = 1;
    out.passesTotal = 1;
    return 0;
}

int32_t PngDecoder::StepPasses(DecodeBand& out)
{
    Reader& r = *steps;
    if (nextLine == 0)
    {
        // The next pass is read whole before its lines go out.
        if (setjmp(png_jmpbuf(r.png)))
        {
            Stop();
            return kDamaged;
        }
        for (int32_t y = 0; y < layout.height; ++y)
            png_read_row(r.png, picture.data() + size_t(y) * stride, nullptr);
        ++passesRead;
    }
    const int32_t y = nextLine;
    LatticeLine(picture.data() + size_t(SourceLine(y, passesRead)) * stride, bytesPerPixel, layout.width, passesRead,
                band.data());
    ++linesDelivered;
    if (++nextLine == layout.height)
        nextLine = 0;
    out.left = 0;
    out.top = y;
    out.right = layout.width;
    out.bottom = y + 1;
    out.data = band.data();
    out.linesDone = linesDelivered;
    out.linesTotal = layout.height * kPasses;
    out.passesDone = passesRead;
    out.passesTotal = kPasses;
    return 0;
}

void PngDecoder::Stop()
{
    delete steps;
    steps = nullptr;
    band.clear();
    band.shrink_to_fit();
    picture.clear();
    picture.shrink_to_fit();
}
} // namespace

std::unique_ptr<FormatDecoder> MakePngDecoder(Bytes bytes)
{
    return std::unique_ptr<FormatDecoder>(new (std::nothrow) PngDecoder(bytes));
}
} // namespace vorstd
