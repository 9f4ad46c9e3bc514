// GIF over giflib. Every frame of the file is a page; a page shows the
// logical screen as it stands after its frame, the earlier frames' disposal
// applied. Pages keep the file's palette when the screen is covered by
// frames of the global colour table; otherwise they are 24-bit, or 32-bit
// when some part stays transparent.
#include "VorStd.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <gif_lib.h>

namespace vorstd
{
namespace
{
struct Source
{
    const uint8_t* data;
    size_t size;
    size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count)
{
    Source* s = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(size_t(count < 0 ? 0 : count), s->size - s->at);
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
    return int(n);
}

struct Frame
{
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> colours; // red, green, blue per entry
    bool globalColours = false;
    std::vector<uint8_t> indices; // width × height, top line first
    int transparent = -1;
    int disposal = 0;
    bool complete = false;
    // Lines from the frame's top that its data reached: all of them when it
    // is complete, fewer when the file ends inside it. The lines below show
    // what lies under the frame, so a few bytes that claim a huge frame cost
    // no work over the lines they never filled.
    int32_t reached = 0;
};

// The line of an interlaced frame that the n-th stored line fills.
int32_t InterlacedLine(int32_t n, int32_t height)
{
    static const int32_t starts[4] = {0, 4, 2, 1};
    static const int32_t steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
    {
        const int32_t inPass = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (n < inPass)
            return starts[pass] + n * steps[pass];
        n -= inPass;
    }
    return height - 1;
}

constexpr uint64_t kMostPixels = uint64_t(1) << 25;

class GifDecoder : public FormatDecoder
{
public:
    using FormatDecoder::FormatDecoder;
    int32_t Open() override;
    int32_t PageCount() const override { return int32_t(frames.size()); }
    int32_t Facts(int32_t page, PageFacts& facts) override;
    int32_t Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib) override;

private:
    int32_t ReadFrames(GifFileType* gif);
    void Draw(const Frame& f);
    void Dispose(const Frame& f);
    int32_t DecodeReduced(int32_t page, int32_t factor, PackedDib& dib);
    // The part of the screen frames up to `page` reach: lines [top, bottom)
    // and columns [left, right); empty when none reaches the screen.
    struct Reach
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    Reach ReachOf(int32_t page) const;
    // A page some of whose screen no frame reaches, at full size: only the
    // part frames reach is composed and written, line by line.
    int32_t DecodePart(int32_t page, const Reach& reach, PackedDib& dib);
    // Columns [from, to) of line y of the screen after page `page` (red,
    // green, blue, alpha), composed from the frames alone; the rest of
    // `line` is left as it is.
    void ComposeLine(int32_t page, int32_t y, int32_t from, int32_t to, std::vector<uint8_t>& line,
                     std::vector<uint8_t>& kept) const;

    int32_t width = 0;
    int32_t height = 0;
    std::vector<Frame> frames;
    std::vector<uint8_t> global; // the global colour table: red, green, blue per entry
    bool damaged = false; // the file ends inside or before a frame's data

    // The screen after page `shown`: colours with alpha (red, green, blue,
    // alpha), the global-table index of each pixel or -1, and the screen kept
    // for a frame that restores the previous picture.
    int32_t shown = -1;
    std::vector<uint8_t> screen;
    std::vector<int16_t> index;
    std::vector<uint8_t> keptScreen;
    std::vector<int16_t> keptIndex;
};

int32_t GifDecoder::Open()
{
    Source source{bytes.data(), bytes.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadBytes, &error);
    if (!gif)
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? kNoMemory : kDamaged;
    int32_t r = 0;
    try
    {
        r = ReadFrames(gif);
    }
    catch (const std::bad_alloc&)
    {
        r = kNoMemory;
    }
    DGifCloseFile(gif, &error);
    if (r != 0)
        return r;
    if (frames.empty())
        return kDamaged;
    return 0;
}

int32_t GifDecoder::ReadFrames(GifFileType* gif)
{
    width = gif->SWidth;
    height = gif->SHeight;
    if (width <= 0 || height <= 0)
        return kDamaged;
    // The screen is kept whole for every page; screens beyond this many
    // pixels (say 5800 x 5800) are not read.
    if (uint64_t(width) * uint64_t(height) > kMostPixels)
        return kUnsupported;
    if (gif->SColorMap && gif->SColorMap->Colors)
        for (int i = 0; i < gif->SColorMap->ColorCount && i < 256; ++i)
        {
            const GifColorType& c = gif->SColorMap->Colors[i];
            global.insert(global.end(), {c.Red, c.Green, c.Blue});
        }
    GraphicsControlBlock control{};
    bool haveControl = false;
    for (;;)
    {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
        {
            damaged = true;
            break;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            {
                damaged = true;
                break;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                haveControl = DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK;
            bool broken = false;
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                {
                    broken = true;
                    break;
                }
            if (broken)
            {
                damaged = true;
                break;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
        {
            damaged = true;
            break;
        }
        Frame f;
        f.left = gif->Image.Left;
        f.top = gif->Image.Top;
        f.width = gif->Image.Width;
        f.height = gif->Image.Height;
        const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        f.globalColours = !gif->Image.ColorMap && gif->SColorMap;
        if (map && map->Colors && map->ColorCount > 0)
            for (int i = 0; i < map->ColorCount && i < 256; ++i)
                f.colours.insert(f.colours.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
        else
            for (int i = 0; i < 256; ++i) // no table at all: a grey ramp
                f.colours.insert(f.colours.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
        if (haveControl)
        {
            f.transparent = control.TransparentColor;
            f.disposal = control.DisposalMode;
        }
        haveControl = false;
        if (f.width <= 0 || f.height <= 0)
        {
            damaged = true;
            break;
        }
        // Only the part of a frame inside the screen is kept.
        const int32_t keepWidth = std::max(0, std::min(f.width, width - f.left));
        const int32_t keepHeight = std::max(0, std::min(f.height, height - f.top));
        f.indices.assign(size_t(keepWidth) * size_t(keepHeight), 0);
        std::vector<uint8_t> line(size_t(f.width));
        const bool interlaced = gif->Image.Interlace;
        bool ok = true;
        int32_t reached = 0;
        for (int32_t n = 0; n < f.height && ok; ++n)
        {
            const int32_t y = interlaced ? InterlacedLine(n, f.height) : n;
            ok = DGifGetLine(gif, line.data(), f.width) == GIF_OK;
            if (ok && y < keepHeight && keepWidth > 0) // a frame wholly off the screen keeps nothing
            {
                std::memcpy(f.indices.data() + size_t(y) * size_t(keepWidth), line.data(), size_t(keepWidth));
                reached = std::max(reached, y + 1);
            }
        }
        f.width = keepWidth;
        f.height = keepHeight;
        f.complete = ok;
        f.reached = ok ? keepHeight : reached;
        frames.push_back(std::move(f));
        if (!ok)
        {
            damaged = true;
            break;
        }
    }
    if (width <= 0 || height <= 0)
        return kDamaged;
    return 0;
}

int32_t GifDecoder::Facts(int32_t page, PageFacts& out)
{
    if (page < 0 || page >= PageCount())
        return kBadRequest;
    out.width = width;
    out.height = height;
    // The depth of the frame's colour table: 2 entries are 1 bit, 256 are 8.
    const size_t entries = frames[size_t(page)].colours.size() / 3;
    int32_t depth = 1;
    while (depth < 8 && (size_t(1) << depth) < entries)
        ++depth;
    out.bitsPerSample = depth;
    out.samplesPerPixel = 1;
    return 0;
}

void GifDecoder::Draw(const Frame& f)
{
    for (int32_t y = 0; y < f.reached; ++y)
    {
        const int32_t sy = f.top + y;
        if (sy >= height)
            break;
        for (int32_t x = 0; x < f.width; ++x)
        {
            const int32_t sx = f.left + x;
            if (sx >= width)
                break;
            const uint8_t i = f.indices[size_t(y) * size_t(f.width) + size_t(x)];
            if (int(i) == f.transparent)
                continue;
            const size_t at = size_t(sy) * size_t(width) + size_t(sx);
            uint8_t* p = screen.data() + 4 * at;
            if (3u * i + 2 < f.colours.size())
            {
                p[0] = f.colours[3u * i];
                p[1] = f.colours[3u * i + 1];
                p[2] = f.colours[3u * i + 2];
            }
            else
                p[0] = p[1] = p[2] = 0;
            p[3] = 255;
            index[at] = f.globalColours ? int16_t(i) : int16_t(-1);
        }
    }
}

void GifDecoder::Dispose(const Frame& f)
{
    if (f.disposal == DISPOSE_BACKGROUND)
    {
        for (int32_t y = std::max(f.top, 0); y < std::min(f.top + f.height, height); ++y)
            for (int32_t x = std::max(f.left, 0); x < std::min(f.left + f.width, width); ++x)
            {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                std::memset(screen.data() + 4 * at, 0, 4);
                index[at] = -1;
            }
    }
    else if (f.disposal == DISPOSE_PREVIOUS && !keptScreen.empty())
    {
        screen = keptScreen;
        index = keptIndex;
    }
}

int32_t GifDecoder::Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib)
{
    if (page < 0 || page >= PageCount())
        return kBadRequest;
    // A box much smaller than the screen: its lines are composed one by one
    // and averaged, so no picture the size of the screen is made.
    if (const int32_t factor = LineReducer::FactorFor(width, height, ask.width, ask.height); factor > 1)
    {
        try
        {
            return DecodeReduced(page, factor, dib);
        }
        catch (const std::bad_alloc&)
        {
            dib.Clear();
            return kNoMemory;
        }
    }
    // A page the frames do not cover is partly transparent: it is made from
    // the part they reach alone, so a file of a few bytes that claims a huge
    // screen costs no work over the screen's empty lines and columns.
    if (const Reach reach = ReachOf(page);
        reach.left > 0 || reach.top > 0 || reach.right < width || reach.bottom < height)
    {
        try
        {
            return DecodePart(page, reach, dib);
        }
        catch (const std::bad_alloc&)
        {
            dib.Clear();
            return kNoMemory;
        }
    }
    try
    {
        if (page < shown || shown < 0)
        {
            screen.assign(size_t(width) * size_t(height) * 4, 0);
            index.assign(size_t(width) * size_t(height), -1);
            keptScreen.clear();
            keptIndex.clear();
            shown = -1;
        }
        for (int32_t p = shown + 1; p <= page; ++p)
        {
            if (p > 0)
                Dispose(frames[size_t(p) - 1]);
            if (frames[size_t(p)].disposal == DISPOSE_PREVIOUS)
            {
                keptScreen = screen;
                keptIndex = index;
            }
            Draw(frames[size_t(p)]);
            shown = p;
        }
    }
    catch (const std::bad_alloc&)
    {
        shown = -1;
        return kNoMemory;
    }
    const size_t pixels = size_t(width) * size_t(height);
    bool opaque = true, indexed = true;
    for (size_t i = 0; i < pixels; ++i)
    {
        opaque = opaque && screen[4 * i + 3] == 255;
        indexed = indexed && index[i] >= 0;
    }
    const int32_t bits = !opaque ? 32 : indexed ? 8 : 24;
    if (!dib.Create(width, height, bits))
        return kNoMemory;
    if (bits == 8)
    {
        const std::vector<uint8_t>& colours = global;
        for (int32_t i = 0; i < 256; ++i)
            if (3u * i + 2 < colours.size())
                dib.SetColour(i, colours[3u * i], colours[3u * i + 1], colours[3u * i + 2]);
            else
                dib.SetColour(i, 0, 0, 0);
    }
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* out = dib.Line(y);
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* p = screen.data() + 4 * at;
            if (bits == 8)
                out[x] = uint8_t(index[at]);
            else
            {
                uint8_t* q = out + size_t(x) * size_t(bits / 8);
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                if (bits == 32)
                    q[3] = p[3];
            }
        }
    }
    return frames[size_t(page)].complete ? 0 : kDamaged;
}
void GifDecoder::ComposeLine(int32_t page, int32_t y, int32_t columnsFrom, int32_t columnsTo,
                             std::vector<uint8_t>& line, std::vector<uint8_t>& kept) const
{
    columnsFrom = std::max(columnsFrom, 0);
    columnsTo = std::min(columnsTo, width);
    if (columnsFrom >= columnsTo)
        return;
    const auto begin = line.begin() + 4 * columnsFrom, end = line.begin() + 4 * columnsTo;
    std::fill(begin, end, 0);
    bool keeping = false;
    // The part of line y a frame covers (its whole rectangle, or only the
    // lines its data reached), within the columns asked for.
    auto span = [&](const Frame& f, int32_t& from, int32_t& to, bool drawn) {
        from = to = 0;
        if (y < f.top || y >= f.top + (drawn ? f.reached : f.height) || y >= height)
            return false;
        from = std::max(f.left, columnsFrom);
        to = std::min(f.left + f.width, columnsTo);
        return from < to;
    };
    for (int32_t p = 0; p <= page; ++p)
    {
        int32_t from = 0, to = 0;
        if (p > 0)
        {
            const Frame& before = frames[size_t(p) - 1];
            if (before.disposal == DISPOSE_BACKGROUND && span(before, from, to, /*drawn=*/false))
                std::fill(line.begin() + 4 * from, line.begin() + 4 * to, 0);
            else if (before.disposal == DISPOSE_PREVIOUS && keeping)
                std::copy(kept.begin() + 4 * columnsFrom, kept.begin() + 4 * columnsTo, begin);
        }
        const Frame& f = frames[size_t(p)];
        if (f.disposal == DISPOSE_PREVIOUS)
        {
            std::copy(begin, end, kept.begin() + 4 * columnsFrom);
            keeping = true;
        }
        if (!span(f, from, to, /*drawn=*/true))
            continue;
        const uint8_t* indices = f.indices.data() + size_t(y - f.top) * size_t(f.width);
        for (int32_t sx = from; sx < to; ++sx)
        {
            const uint8_t i = indices[sx - f.left];
            if (int(i) == f.transparent)
                continue;
            uint8_t* q = line.data() + 4 * size_t(sx);
            if (3u * i + 2 < f.colours.size())
                std::memcpy(q, &f.colours[3u * i], 3);
            else
                q[0] = q[1] = q[2] = 0;
            q[3] = 255;
        }
    }
}

GifDecoder::Reach GifDecoder::ReachOf(int32_t page) const
{
    Reach r{width, height, 0, 0};
    for (int32_t p = 0; p <= page; ++p)
    {
        const Frame& f = frames[size_t(p)];
        const int32_t left = std::max(f.left, 0), right = std::min(f.left + f.width, width);
        const int32_t top = std::max(f.top, 0), bottom = std::min(f.top + f.reached, height);
        if (left >= right || top >= bottom)
            continue;
        r.left = std::min(r.left, left);
        r.right = std::max(r.right, right);
        r.top = std::min(r.top, top);
        r.bottom = std::max(r.bottom, bottom);
    }
    if (r.left >= r.right || r.top >= r.bottom)
        return Reach{};
    return r;
}

int32_t GifDecoder::DecodePart(int32_t page, const Reach& reach, PackedDib& dib)
{
    // The new picture starts transparent black, and is left so outside the reach.
    if (!dib.Create(width, height, 32))
        return kNoMemory;
    std::vector<uint8_t> line(size_t(width) * 4), kept(size_t(width) * 4);
    for (int32_t y = reach.top; y < reach.bottom; ++y)
    {
        ComposeLine(page, y, reach.left, reach.right, line, kept);
        uint8_t* out = dib.Line(y);
        for (int32_t x = reach.left; x < reach.right; ++x)
        {
            const uint8_t* p = line.data() + 4 * size_t(x);
            uint8_t* q = out + 4 * size_t(x);
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    }
    return frames[size_t(page)].complete ? 0 : kDamaged;
}

// Composes the page line by line twice: once to learn whether it is wholly
// opaque, once to average its lines into the box.
int32_t GifDecoder::DecodeReduced(int32_t page, int32_t factor, PackedDib& dib)
{
    std::vector<uint8_t> line(size_t(width) * 4), kept(size_t(width) * 4);
    // Lines that no frame up to this one reaches stay transparent black and
    // are not composed: a file of a few bytes can claim a huge screen with
    // tiny frames.
    const Reach reach = ReachOf(page);
    const int32_t first = reach.top, last = reach.bottom;
    bool opaque = first == 0 && last == height && reach.left == 0 && reach.right == width;
    for (int32_t y = 0; y < height && opaque; ++y)
    {
        ComposeLine(page, y, 0, width, line, kept);
        for (int32_t x = 0; x < width && opaque; ++x)
            opaque = line[4 * size_t(x) + 3] == 255;
    }
    const int32_t bits = opaque ? 24 : 32;
    LineReducer reducer;
    if (const int32_t begun = reducer.Begin(width, height, bits, factor, dib); begun != 0)
        return begun;
    std::vector<uint8_t> out(size_t(width) * size_t(bits / 8));
    for (int32_t y = 0; y < height; ++y)
    {
        if (y < first || y >= last)
        {
            reducer.AddBlank(1);
            continue;
        }
        ComposeLine(page, y, reach.left, reach.right, line, kept);
        // Only the columns frames reach (the others are transparent black).
        for (int32_t x = reach.left; x < reach.right; ++x)
        {
            const uint8_t* p = line.data() + 4 * size_t(x);
            uint8_t* q = out.data() + size_t(x) * size_t(bits / 8);
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            if (bits == 32)
                q[3] = p[3];
        }
        reducer.AddSpan(out.data(), reach.left, reach.right);
    }
    return frames[size_t(page)].complete ? 0 : kDamaged;
}
} // namespace

std::unique_ptr<FormatDecoder> MakeGifDecoder(Bytes bytes)
{
    return std::unique_ptr<FormatDecoder>(new (std::nothrow) GifDecoder(bytes));
}
} // namespace vorstd
