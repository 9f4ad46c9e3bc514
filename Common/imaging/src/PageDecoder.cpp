#include "Common/imaging/PageDecoder.h"

#include "Common/imaging/DecoderRawInfo.h"
#include "Common/imaging/DevelopStep.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "ImagingSupport.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace pagedecode
{
// The per-line stages of a decode: scaling to the target size, gamma, and
// the conversion to 16 or 8 bits per pixel (with the two-pass palette).
class LineStages
{
public:
    // ---- scaling ----
    int inBytes = 3;        // bytes per pixel of delivered lines (1, 3 or 4)
    int outBytes = 3;       // after scaling
    bool scaling = false;
    bool picking = false;   // fast scaling: pick lines and pixels
    // 8-bit colour lines become 24-bit when they are filtered to another
    // size; lines kept at their size stay colour indices into the page's
    // own colour table, which then becomes the display DIB's.
    bool expandPalette = false;
    RGBQUAD linePalette[256] = {};
    int srcLength = 0, srcLines = 0, dstLength = 0, dstLines = 0;
    std::vector<BYTE> narrowed; // a line kept at its size without its alpha
    // A matte: 32-bit lines going to 24 bits are laid over it by their alpha.
    bool hasMatte = false;
    COLORREF matte = 0;
    BYTE matteSample[3] = {};
    std::vector<BYTE> out;

    // Filtered scaling averages by coverage: a destination pixel is the mean
    // of the source pixels under it, each weighted by how much of it lies
    // there (in units of 1/dstLength of a source pixel, whole numbers), and
    // a destination line likewise of the source lines under it. A reduction
    // by a ratio that is not whole (a decoder's reduced page a few pixels
    // larger than the target, partial pixels at its edges) then keeps every
    // pixel where it belongs, where binning whole pixels shifts them by up
    // to a pixel.
    struct Cover
    {
        int first = 0; // first source pixel
        int count = 0; // source pixels
        size_t weights = 0; // where its weights start
    };
    // Where the delivered pixels lie on the page: pixel i of a line covers
    // [i * unit, min((i + 1) * unit, span)), the line as a whole [0, span).
    // A decoder that reduced the page by a whole factor delivers pixels of
    // that width, its last one only partly covered; otherwise unit 1 and the
    // span the delivered length.
    struct Spacing
    {
        int64_t unit = 1;
        int64_t span = 0;
    };
    Spacing across = {}, down = {};
    std::vector<Cover> covers;     // per destination pixel
    std::vector<uint32_t> weights; // the source pixels' weights, summing to the span for each whole pixel
    std::vector<uint32_t> averaged; // one line averaged across, 8.8 fixed point per sample
    std::vector<uint64_t> sums;    // the destination line being collected, weighted 8.8 samples
    uint64_t gathered = 0;         // the weight of the source lines in `sums`
    int nextDst = 0;               // destination line being collected

    // `dropAlpha`: 32-bit lines lose their fourth byte (kept colour samples
    // as stored) on the way to a 24-bit picture.
    void SetupScale(int sl, int sn, int dl, int dn, int bits, bool grey, const RGBQUAD* palette, bool fast,
                    bool dropAlpha, COLORREF alphaMatte, Spacing lineSpacing, Spacing lineOrder)
    {
        across = lineSpacing.span > 0 ? lineSpacing : Spacing{1, sl};
        down = lineOrder.span > 0 ? lineOrder : Spacing{1, sn};
        srcLength = sl;
        srcLines = sn;
        dstLength = dl;
        dstLines = dn;
        inBytes = bits / 8;
        scaling = sl != dl || sn != dn;
        picking = fast;
        expandPalette = scaling && !picking && bits == 8 && !grey;
        outBytes = expandPalette || (dropAlpha && inBytes == 4) ? 3 : inBytes;
        narrowed.assign(inBytes != outBytes ? size_t(srcLength) * 3 : 0, 0);
        hasMatte = dropAlpha && inBytes == 4 && alphaMatte != kNoAlphaMatte;
        matte = alphaMatte;
        matteSample[0] = GetBValue(alphaMatte);
        matteSample[1] = GetGValue(alphaMatte);
        matteSample[2] = GetRValue(alphaMatte);
        if (palette)
            std::memcpy(linePalette, palette, sizeof linePalette);
        out.assign(size_t(dstLength) * size_t(outBytes), 0);
        covers.clear();
        weights.clear();
        if (scaling && !picking && dstLength > 0)
        {
            covers.resize(size_t(dstLength));
            for (int x = 0; x < dstLength; ++x)
            {
                // Destination pixel x covers [x * span, (x + 1) * span), source
                // pixel s [s * unit * dstLength, min((s + 1) * unit, span) * dstLength).
                const int64_t lo = int64_t(x) * across.span, hi = lo + across.span;
                Cover& c = covers[size_t(x)];
                c.first = int(std::min<int64_t>(lo / (across.unit * dstLength), srcLength - 1));
                c.weights = weights.size();
                for (int s = c.first; s < srcLength && int64_t(s) * across.unit * dstLength < hi; ++s)
                {
                    const int64_t from = std::max<int64_t>(lo, int64_t(s) * across.unit * dstLength);
                    const int64_t to = std::min<int64_t>(hi, std::min<int64_t>(int64_t(s + 1) * across.unit, across.span) * dstLength);
                    weights.push_back(uint32_t(std::max<int64_t>(to - from, 0)));
                    ++c.count;
                }
            }
        }
        averaged.assign(size_t(dstLength) * size_t(outBytes), 0);
        sums.assign(size_t(dstLength) * size_t(outBytes), 0);
        gathered = 0;
        nextDst = 0;
    }

    // A line kept at its size, in the bytes per pixel of the result (the
    // scaling stages narrow lines themselves).
    const BYTE* Unscaled(const BYTE* line)
    {
        if (inBytes == 4 && outBytes == 3 && !expandPalette)
        {
            if (hasMatte)
                IP_Row32OverColour(line, narrowed.data(), srcLength, matte);
            else
                IP_Row32To24(line, narrowed.data(), srcLength);
            return narrowed.data();
        }
        return line;
    }

    // One source line averaged across into `averaged` (8.8 fixed point).
    void Across(const BYTE* line)
    {
        for (int x = 0; x < dstLength; ++x)
        {
            const Cover& c = covers[size_t(x)];
            uint64_t whole = 0;
            for (int i = 0; i < c.count; ++i)
                whole += weights[c.weights + size_t(i)];
            for (int ch = 0; ch < outBytes; ++ch)
            {
                uint64_t sum = 0;
                for (int i = 0; i < c.count; ++i)
                    sum += uint64_t(Sample(line, c.first + i, ch)) * weights[c.weights + size_t(i)];
                averaged[size_t(x) * size_t(outBytes) + size_t(ch)] =
                    whole ? uint32_t((sum * 256 + whole / 2) / whole) : 0;
            }
        }
    }

    // Horizontal picking (fast scaling) or averaging of one source line into `to`.
    void Horizontal(const BYTE* line, BYTE* to, bool average)
    {
        if (average && !covers.empty())
        {
            Across(line);
            for (size_t i = 0; i < averaged.size(); ++i)
                to[i] = BYTE((averaged[i] + 128) >> 8);
            return;
        }
        for (int x = 0; x < dstLength; ++x)
        {
            const int a = int(int64_t(x) * srcLength / dstLength);
            for (int c = 0; c < outBytes; ++c)
                to[x * outBytes + c] = Sample(line, a, c);
        }
    }

    BYTE Sample(const BYTE* line, int x, int c) const
    {
        if (expandPalette)
        {
            const RGBQUAD& q = linePalette[line[x]];
            return c == 0 ? q.rgbBlue : c == 1 ? q.rgbGreen : q.rgbRed;
        }
        if (hasMatte)
            return IP_SampleOverColour(line[x * 4 + c], line[x * 4 + 3], matteSample[c]);
        return line[x * inBytes + c];
    }

    // Filters one source line (the k-th of the delivery) into the destination
    // lines it covers; calls emit(line) for every destination line it completes.
    template <class Emit> void Push(const BYTE* line, int k, Emit&& emit)
    {
        if (nextDst >= dstLines || covers.empty())
            return;
        Across(line);
        // Source line k covers [k * unit * dstLines, min((k + 1) * unit, span) * dstLines),
        // destination line d [d * span, (d + 1) * span).
        const int64_t lo = int64_t(k) * down.unit * dstLines;
        const int64_t hi = std::min<int64_t>(int64_t(k + 1) * down.unit, down.span) * dstLines;
        while (nextDst < dstLines)
        {
            const int64_t start = int64_t(nextDst) * down.span, end = start + down.span;
            const int64_t overlap = std::min(hi, end) - std::max(lo, start);
            if (overlap > 0)
            {
                for (size_t i = 0; i < sums.size(); ++i)
                    sums[i] += uint64_t(averaged[i]) * uint64_t(overlap);
                gathered += uint64_t(overlap);
            }
            if (hi < end && k + 1 < srcLines)
                break;
            EmitCollected(emit);
            if (k + 1 >= srcLines && hi < end)
                break;
        }
    }

    template <class Emit> void EmitCollected(Emit&& emit)
    {
        if (gathered == 0)
            return;
        const uint64_t whole = gathered * 256;
        for (size_t i = 0; i < sums.size(); ++i)
            out[i] = BYTE((sums[i] + whole / 2) / whole);
        std::fill(sums.begin(), sums.end(), uint64_t(0));
        gathered = 0;
        ++nextDst;
        emit(out.data());
    }

    // ---- gamma ----
    bool hasGamma = false;
    BYTE gamma8[256];

    void SetGamma(double g)
    {
        hasGamma = g != 1.0 && g > 0.0;
        for (int i = 0; i < 256; ++i)
            gamma8[i] = hasGamma ? BYTE(255.0 * std::pow(i / 255.0, 1.0 / g)) : BYTE(i);
    }

    // ---- conversion ----
    int convertTo = 0;      // 0 none, 16 (RGB555) or 8 (palette)
    int convertFromBytes = 3;
    RGBQUAD convertPalette[256] = {};
    int convertColours = 0;

    void SetupConvert240()
    {
        convertTo = 8;
        convertColours = 240;
        int i = 0;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 8; ++g)
                for (int b = 0; b < 5; ++b)
                    convertPalette[i++] = RGBQUAD{BYTE(b * 255 / 4), BYTE(g * 255 / 7), BYTE(r * 255 / 5), 0};
    }

    void Rgb(const BYTE* line, int x, BYTE& b, BYTE& g, BYTE& r) const
    {
        if (convertFromBytes == 1)
        {
            const RGBQUAD& q = linePalette[line[x]];
            b = q.rgbBlue;
            g = q.rgbGreen;
            r = q.rgbRed;
            return;
        }
        b = line[x * convertFromBytes];
        g = line[x * convertFromBytes + 1];
        r = line[x * convertFromBytes + 2];
    }

    void Convert(const BYTE* line, BYTE* to, int width) const
    {
        for (int x = 0; x < width; ++x)
        {
            BYTE b, g, r;
            Rgb(line, x, b, g, r);
            if (convertTo == 16)
            {
                const uint16_t v = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                to[2 * x] = BYTE(v);
                to[2 * x + 1] = BYTE(v >> 8);
            }
            else
                to[x] = BYTE(((r * 5 + 127) / 255) * 40 + ((g * 7 + 127) / 255) * 5 + (b * 4 + 127) / 255);
        }
    }

    // ---- the two-pass palette ----
    bool quantize = false;
    std::vector<uint16_t> histogram; // 5 bits blue, 6 green, 5 red
    RGBQUAD quantPalette[256] = {};
    int quantColours = 0;
    std::vector<int16_t> nearest;

    static int Bin(BYTE b, BYTE g, BYTE r) { return (b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11); }

    void Count(const BYTE* line, int width)
    {
        for (int x = 0; x < width; ++x)
        {
            BYTE b, g, r;
            Rgb(line, x, b, g, r);
            uint16_t& c = histogram[size_t(Bin(b, g, r))];
            if (c != 0xFFFF)
                ++c;
        }
    }

    // The most populated bins, up to `colours` of them, at their centres.
    void BuildPalette(int colours)
    {
        std::vector<int> bins;
        for (int i = 0; i < 65536; ++i)
            if (histogram[size_t(i)])
                bins.push_back(i);
        std::stable_sort(bins.begin(), bins.end(),
                         [&](int a, int b) { return histogram[size_t(a)] > histogram[size_t(b)]; });
        quantColours = std::min<int>(colours, int(bins.size()));
        for (int i = 0; i < quantColours; ++i)
        {
            const int v = bins[size_t(i)];
            quantPalette[i] = RGBQUAD{BYTE(((v & 31) << 3) | 4), BYTE((((v >> 5) & 63) << 2) | 2),
                                      BYTE((((v >> 11) & 31) << 3) | 4), 0};
        }
        nearest.assign(65536, -1);
    }

    BYTE MapQuantized(BYTE b, BYTE g, BYTE r)
    {
        int16_t& n = nearest[size_t(Bin(b, g, r))];
        if (n < 0)
        {
            int best = 0, bestDistance = 1 << 30;
            for (int i = 0; i < quantColours; ++i)
            {
                const int db = quantPalette[i].rgbBlue - b, dg = quantPalette[i].rgbGreen - g,
                          dr = quantPalette[i].rgbRed - r;
                const int d = db * db + dg * dg + dr * dr;
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = i;
                }
            }
            n = int16_t(best);
        }
        return BYTE(n);
    }

    void MapLine(const BYTE* line, BYTE* to, int width)
    {
        for (int x = 0; x < width; ++x)
        {
            BYTE b, g, r;
            Rgb(line, x, b, g, r);
            to[x] = MapQuantized(b, g, r);
        }
    }
};
} // namespace pagedecode

using pagedecode::LineStages;

namespace
{
// The longest decoder name taken: a RAW decoder's name may be the camera-curve
// document of its sensor picture (a few kilobytes).
constexpr size_t kMostDecoderNameLength = 65536;

// The reset RAW decode record.
void CopyText(WCHAR (&to)[255], const LPX_WCHAR* from)
{
    size_t i = 0;
    for (; i < 254 && from[i]; ++i)
        to[i] = from[i];
    to[i] = 0;
}

// Runs the picture through one conversion stage line by line.
CDIBPtr ReduceWhole(const CDIBPtr& source, int targetBits, int ditherMode, bool topDown, int& result)
{
    const CDIB& s = *source;
    LineStages stages;
    const int bits = s.GetBitCount();
    if (bits != 8 && bits != 24 && bits != 32)
    {
        result = -1;
        return CDIBPtr();
    }
    stages.convertFromBytes = bits / 8;
    if (bits == 8 && s.GetPalette())
        std::memcpy(stages.linePalette, s.GetPalette(), 4 * size_t(std::min(256, s.GetNumColors())));
    const int w = s.GetWidth(), h = s.GetHeight();
    CDIBPtr out;
    if (targetBits == 16)
    {
        stages.convertTo = 16;
        out = imagingsupport::MakeSection(w, h, 16, 0, nullptr, false);
    }
    else
    {
        if (ditherMode == 3)
        {
            stages.quantize = true;
            stages.histogram.assign(65536, 0);
            for (int y = 0; y < h; ++y)
                stages.Count(s.GetScanLine(y), w);
            stages.BuildPalette(236);
            out = imagingsupport::MakeSection(w, h, 8, stages.quantColours, stages.quantPalette, false);
        }
        else
        {
            stages.SetupConvert240();
            out = imagingsupport::MakeSection(w, h, 8, 240, stages.convertPalette, false);
        }
    }
    if (out.IsNull())
    {
        result = -1;
        return out;
    }
    for (int y = 0; y < h; ++y)
    {
        if (stages.quantize)
            stages.MapLine(s.GetScanLine(y), out->GetScanLine(y), w);
        else
            stages.Convert(s.GetScanLine(y), out->GetScanLine(y), w);
    }
    (void)topDown;
    return out;
}

void GammaPicture(CDIB& picture, const LineStages& g)
{
    if (picture.GetBitCount() <= 8)
    {
        RGBQUAD* table = picture.GetPalette();
        for (int i = 0; table && i < picture.GetNumColors(); ++i)
        {
            table[i].rgbBlue = g.gamma8[table[i].rgbBlue];
            table[i].rgbGreen = g.gamma8[table[i].rgbGreen];
            table[i].rgbRed = g.gamma8[table[i].rgbRed];
        }
        return;
    }
    if (picture.GetBitCount() != 24 && picture.GetBitCount() != 32)
        return;
    const int bytes = picture.GetBitCount() / 8;
    for (int y = 0; y < picture.GetHeight(); ++y)
    {
        BYTE* row = picture.GetScanLine(y);
        for (int x = 0; x < picture.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                row[x * bytes + c] = g.gamma8[row[x * bytes + c]];
    }
}
} // namespace

void ImageLoadParams::Reset()
{
    std::memset(matrix, 0, sizeof matrix);
    std::memset(arrays, 0, sizeof arrays);
    const int32_t g0[7] = {1, 0, 3, 4095, 0, 1, 1};
    std::memcpy(g, g0, sizeof g);
    scaleExponent = -1;
    std::memset(h, 0, sizeof h);
    std::memset(texts, 0, sizeof texts);
    wordK = 0;
    orientation = 0;
    std::memset(m, 0, sizeof m);
}

PageDecodeParams& PageDecodeParams::operator=(const PageDecodeParams& other)
{
    if (this == &other)
        return *this;
    WCHAR* name = nullptr;
    if (other.decoderName)
    {
        const size_t n = wcslen(other.decoderName);
        name = new WCHAR[n + 1];
        std::memcpy(name, other.decoderName, (n + 1) * sizeof(WCHAR));
    }
    delete[] decoderName;
    pageNumber = other.pageNumber;
    targetWidth = other.targetWidth;
    targetHeight = other.targetHeight;
    inputWidth = other.inputWidth;
    inputHeight = other.inputHeight;
    fullWidth = other.fullWidth;
    fullHeight = other.fullHeight;
    bitsPerPixel = other.bitsPerPixel;
    ditherMode = other.ditherMode;
    gamma = other.gamma;
    flags = other.flags;
    mode = other.mode;
    noHostFit = other.noHostFit;
    progress = other.progress;
    progressContext = other.progressContext;
    keepDeep = other.keepDeep;
    developText = other.developText;
    developLength = other.developLength;
    undevelopedDecode = other.undevelopedDecode;
    decoderName = name;
    std::memcpy(cameraValues, other.cameraValues, sizeof cameraValues);
    rawRecord = other.rawRecord;
    isRaw = other.isRaw;
    decoderFlag8 = other.decoderFlag8;
    acceptDecoderSize = other.acceptDecoderSize;
    alphaMatte = other.alphaMatte;
    return *this;
}

PageDecodeParams::~PageDecodeParams()
{
    delete[] decoderName;
}

// ---- PageDecoder --------------------------------------------------------------

PageDecoder::PageDecoder(ID_PlugIn* decoder_, LPX_HANDLE handle_) : decoder(decoder_), handle(handle_) {}

PageDecoder::~PageDecoder()
{
    Reset();
    deepDIB.Release();
    fullBuffer.Release();
    deepBuffer.Release();
    display.Release();
}

DecodeRequest PageDecoder::BuildRequest(bool wholePage, std::vector<char>& developCopy) const
{
    DecodeRequest r{};
    if (params.keepDeep)
        r.flags |= IDP_REQUEST_KEEP_DEEP;
    if (params.flags & PDP_DECODER_FLAG4)
        r.flags |= IDP_REQUEST_DECODER_FLAG4;
    if (wholePage && params.decoderFlag8)
        r.flags |= IDP_REQUEST_DECODER_FLAG8;
    if (params.undevelopedDecode)
        r.flags |= IDP_REQUEST_UNDEVELOPED;
    r.pageNumber = params.pageNumber;
    const bool input = params.inputWidth >= 1 && params.inputHeight >= 1;
    r.width = input ? params.inputWidth : params.targetWidth;
    r.height = input ? params.inputHeight : params.targetHeight;
    r.mode = params.mode;
    r.progress = params.progress;
    r.progressContext = params.progressContext;
    if (params.developText && params.developLength > 0)
    {
        // The decoder reads develop settings as narrow text.
        developCopy.clear();
        for (int i = 0; i < params.developLength && params.developText[i]; ++i)
            developCopy.push_back(params.developText[i] < 0x80 ? char(params.developText[i]) : '?');
        developCopy.push_back(0);
        r.developSettings = developCopy.data();
    }
    return r;
}

bool PageDecoder::DoubleTheBox(DecodeRequest& request) const
{
    // A page decoded line by line is asked of its decoder at twice the
    // target's size: the decoder's own reduction (whole ratios: a factor, a
    // DCT scale) then leaves at least two pixels to each target pixel, and
    // the coverage averaging of the lines finishes the fit without the
    // blur a last reduction by a ratio near 1 gives. Not with fast scaling,
    // an input size of the caller's, or the decoder's own size taken.
    const bool input = params.inputWidth >= 1 && params.inputHeight >= 1;
    if (input || (params.flags & PDP_FAST_SCALING) || params.acceptDecoderSize || params.targetWidth <= 0 ||
        params.targetHeight <= 0 || params.targetWidth > kMostDoubledSide || params.targetHeight > kMostDoubledSide)
        return false;
    request.width = 2 * params.targetWidth;
    request.height = 2 * params.targetHeight;
    return true;
}

void PageDecoder::TakeRawInfo(const void* raw)
{
    if (!raw)
        return;
    const DecoderRawInfo& info = *static_cast<const DecoderRawInfo*>(raw);
    ImageLoadParams& rec = params.rawRecord;
    if ((info.flags & RAWINFO_NAME) && info.decoderName && info.decoderName[0])
    {
        size_t n = 0;
        while (n < kMostDecoderNameLength && info.decoderName[n])
            ++n;
        delete[] params.decoderName;
        params.decoderName = new WCHAR[n + 1];
        std::memcpy(params.decoderName, info.decoderName, n * sizeof(WCHAR));
        params.decoderName[n] = 0;
    }
    if (info.flags & RAWINFO_CAMERA)
        std::copy(info.cameraValues, info.cameraValues + 4, params.cameraValues);
    if (info.flags & RAWINFO_MATRIX)
    {
        const int rows = std::clamp(info.colorCount, 0, 4);
        for (int i = 0; i < rows; ++i)
        {
            std::copy(info.matrix[i], info.matrix[i] + 3, rec.matrix[i]);
            for (int a = 0; a < 3; ++a)
                rec.arrays[a][i] = info.cameraMatrix[a][i];
        }
        const int32_t g[7] = {info.g1,       int32_t(info.mosaicPattern), info.colorCount,       info.whiteLevel,
                              info.flipVertical, info.mosaicRowFactor,        info.mosaicColumnFactor};
        std::copy(g, g + 7, rec.g);
        rec.scaleExponent = info.scaleExponent;
    }
    if (info.flags & RAWINFO_TEXTS)
    {
        for (int t = 0; t < 3; ++t)
            CopyText(rec.texts[t], info.texts[t]);
        const int32_t h[5] = {info.cameraContrast, info.cameraVibrance, info.cameraSharpening, info.cameraNoise,
                              info.h7};
        std::copy(h, h + 5, rec.h + 2);
        rec.wordK = info.wordK;
    }
    if (info.flags & RAWINFO_ORIENTATION)
    {
        rec.orientation = info.orientation;
        rec.m[0] = info.m1;
    }
    if (info.flags & RAWINFO_MORE)
        std::copy(info.mWords, info.mWords + 5, rec.m + 1);
}

namespace
{
// Where a decoder writes a page's lines before they go into its section in
// one copy. A section kept among many (a cache's pictures) is memory long out
// of the processor's cache: one sweep of whole lines fills it faster than the
// decoder's writes line by line would, and these lines stay in the cache from
// one decode to the next. One per thread; pages larger than this are written
// straight into their section, and so is a section in the very memory this
// thread's last decode wrote (its picture let go, the block taken again): that
// memory is still in the cache, and the copy would only cost.
constexpr size_t kScratchMostBytes = size_t(1) << 20;
struct DecodeScratch
{
    std::vector<uint8_t> bytes;
    bool busy = false;
    const uint8_t* lastSection = nullptr; // the pixels of this thread's last section decoded into
};
DecodeScratch& ThreadScratch()
{
    thread_local DecodeScratch scratch;
    return scratch;
}

std::atomic<PageDecoder::SectionMaker> sectionMakerForTests{nullptr};

// The host memory a decoder writes a whole page's pixels into: made when the
// decoder asks, if the page will be shown as it comes.
struct SectionTarget
{
    IDP_PixelTarget record{};
    std::function<bool(int, int, int)> keeps;
    bool topDown = false;
    bool asked = false;
    CDIBPtr section;
    int width = 0, height = 0, bits = 0;
    uint8_t* scratch = nullptr; // the lines, when they are written there first

    SectionTarget() = default;
    SectionTarget(const SectionTarget&) = delete;
    SectionTarget& operator=(const SectionTarget&) = delete;
    ~SectionTarget()
    {
        if (scratch)
            ThreadScratch().busy = false;
    }

    static uint8_t* Take(void* context, int32_t width, int32_t height, int32_t bits, intptr_t* lineStep)
    {
        SectionTarget& t = *static_cast<SectionTarget*>(context);
        if (std::exchange(t.asked, true) || !lineStep || (bits != 24 && bits != 32) || !t.keeps(width, height, bits))
            return nullptr;
        // Every byte of every line is written (by the decoder, or copied).
        const PageDecoder::SectionMaker maker = sectionMakerForTests.load(std::memory_order_acquire);
        CDIBPtr made = maker ? maker(width, height, bits, t.topDown)
                             : imagingsupport::MakeSection(width, height, bits, 0, nullptr, t.topDown,
                                                           imagingsupport::SectionFill::Overwrite);
        if (made.IsNull() || !made->GetBits())
            return nullptr;
        t.section = made;
        t.width = width;
        t.height = height;
        t.bits = bits;
        uint8_t* lines = made->GetBits();
        const size_t size = made->GetImageSize();
        DecodeScratch& kept = ThreadScratch();
        const bool warm = std::exchange(kept.lastSection, lines) == lines;
        if (!warm && !kept.busy && size <= kScratchMostBytes)
        {
            if (kept.bytes.size() < size)
                kept.bytes.resize(size);
            kept.busy = true;
            t.scratch = kept.bytes.data();
            lines = t.scratch;
        }
        // The scratch lines are laid out as the section's.
        const intptr_t stride = intptr_t(made->GetStride());
        *lineStep = t.topDown ? stride : -stride;
        return lines + (t.topDown ? 0 : intptr_t(height - 1) * stride);
    }
    // The section with the decoder's lines in it.
    CDIBPtr Finish()
    {
        if (scratch && !section.IsNull())
            std::memcpy(section->GetBits(), scratch, section->GetImageSize());
        return section;
    }
};
} // namespace

void PageDecoder::SetSectionMakerForTests(SectionMaker maker)
{
    sectionMakerForTests.store(maker, std::memory_order_release);
}

bool PageDecoder::KeptAsDecoded(int width, int height, int bits) const
{
    const bool acceptSize = params.acceptDecoderSize && params.rawRecord.scaleExponent == 0;
    const bool changes = !params.keepDeep && !params.undevelopedDecode && !acceptSize;
    return !changes || (width <= params.targetWidth && height <= params.targetHeight && params.bitsPerPixel >= bits &&
                        !(params.flags & PDP_FORCE_PALETTE) && !(params.gamma != 1.0 && params.gamma > 0.0));
}

bool PageDecoder::Develops() const
{
    if (params.undevelopedDecode || !IP_GetDevelopStep().develop)
        return false;
    // A RAW page develops with its decoder's record; any other with its
    // develop settings.
    return params.isRaw ? (params.developText && params.developLength > 0) || params.decoderName
                        : params.developText && params.developLength > 0;
}

CDIBPtr PageDecoder::Developed(const CDIBPtr& dib) const
{
    const DevelopStepRoutines step = IP_GetDevelopStep();
    if (!step.develop)
        return dib;
    // A RAW decoder's name is the camera-curve document of a sensor page;
    // without settings and without one there is nothing to develop.
    const bool sensor = params.isRaw && params.decoderName &&
                        std::u16string_view(params.decoderName).find(u"NumRGBNodesEx") != std::u16string_view::npos;
    const bool settings = params.developText && params.developLength > 0;
    if (!sensor && !settings)
        return dib;
    const std::u16string text = settings ? std::u16string(params.developText, size_t(params.developLength)) : u"";
    // The scale of the decode: 1 / 2^e of the RAW record's exponent (its
    // reset value -1 giving 2).
    const double scale = std::ldexp(1.0, -params.rawRecord.scaleExponent);
    return step.develop(dib, params.isRaw, params.cameraValues, params.rawRecord, params.decoderName,
                        settings ? text.c_str() : nullptr, scale, params.progress, params.progressContext,
                        /*inPlace=*/1, !params.keepDeep);
}

int PageDecoder::Decode(const PageDecodeParams& p, int boxWidth, int boxHeight)
{
    params = p;
    deepResult = false;
    deepDIB.Release();
    display.Release();
    std::vector<char> developCopy;
    DecodeRequest request = BuildRequest(true, developCopy);
    DecodeResult result{};
    // A decoder that can writes the page straight into its section. Not when
    // the decoder's own size may be taken: that answer waits for the RAW
    // facts the result brings.
    SectionTarget target;
    const bool into = decoder->CanDecodeInto() && !params.acceptDecoderSize && !Develops();
    if (into)
    {
        target.record.size = sizeof target.record;
        target.record.context = &target;
        target.record.take = &SectionTarget::Take;
        target.keeps = [this](int w, int h, int bits) { return KeptAsDecoded(w, h, bits); };
        target.topDown = TopDown();
    }
    const int answer = into ? decoder->PageDecodeInto(handle, &request, &target.record, &result)
                            : decoder->PageDecode(handle, &request, &result);
    const bool inTarget = (result.flags & IDP_RESULT_PIXELS_IN_TARGET) != 0;
    resultFlags = result.flags & ~IDP_RESULT_PIXELS_IN_TARGET;
    if (result.metafile)
    {
        metafile = result.metafile;
        hasMetafile = true;
        ownsMetafile = true;
    }
    // A metafile to be drawn into pixels: the window layer has no player for
    // the decoders' vector pages, so the page stays without pixels (-1).
    if (result.metafile && (params.flags & PDP_RENDER_METAFILE) && !result.picture)
        return PDR_NO_PICTURE;
    if (!result.metafile && !result.picture)
        return answer == PDR_DECODER_REFUSED ? PDR_DECODER_REFUSED : (answer < 0 ? answer : PDR_NO_PICTURE);
    if ((result.flags & IDP_RESULT_RAW_INFO) && result.rawInfo)
    {
        TakeRawInfo(result.rawInfo);
        if (params.rawRecord.orientation == 90 || params.rawRecord.orientation == 270)
            resultFlags |= IDP_RESULT_TURNED;
    }
    if (!result.picture)
        return answer;
    const bool acceptSize = params.acceptDecoderSize && params.rawRecord.scaleExponent == 0;
    imagingsupport::PackedShape shape;
    if (inTarget)
    {
        // Only the header came back: the pixels are in the section made for
        // the decoder, which must be of the header's shape.
        const bool same = !target.section.IsNull() && imagingsupport::ReadPackedShape(result.picture, shape) &&
                          shape.width == target.width && shape.height == target.height &&
                          shape.bits == target.bits && shape.compression == BI_RGB;
        std::free(result.picture);
        if (!same)
            return PDR_NO_PICTURE;
        IDP_PageInfo info{};
        if (int r = decoder->GetPageInfo(handle, params.pageNumber, &info); r < 0)
            return r;
        display = target.Finish();
        return answer;
    }
    // A picture that needs no change (no larger than the target, of the
    // depth asked for, no gamma) is copied once, straight into the section.
    if (!Develops() && imagingsupport::ReadPackedShape(result.picture, shape) &&
        KeptAsDecoded(shape.width, shape.height, shape.bits))
    {
        CDIBPtr section = imagingsupport::SectionFromPacked(result.picture, TopDown());
        if (!section.IsNull())
        {
            std::free(result.picture);
            IDP_PageInfo info{};
            if (int r = decoder->GetPageInfo(handle, params.pageNumber, &info); r < 0)
                return r;
            display = section;
            return answer;
        }
    }
    CDIBPtr dib = imagingsupport::PictureFromPacked(result.picture);
    std::free(result.picture);
    if (dib.IsNull())
        return PDR_NO_PICTURE;
    if (Develops())
    {
        dib = Developed(dib);
        if (dib.IsNull())
            return PDR_NO_PICTURE;
    }
    if (dib->GetBitCount() == 64 && !params.keepDeep)
        dib = IP_ConvertDIB(dib, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (dib.IsNull())
        return PDR_NO_PICTURE;
    IDP_PageInfo info{};
    if (int r = decoder->GetPageInfo(handle, params.pageNumber, &info); r < 0)
        return r;
    if (!params.keepDeep && !params.undevelopedDecode && !acceptSize)
    {
        // A 32-bit picture for a 24-bit target keeps its colour samples as
        // stored and loses the alpha byte (or is laid over the matte), before
        // it is fitted.
        if (params.bitsPerPixel == 24 && dib->GetBitCount() == 32 && !(params.flags & PDP_FORCE_PALETTE))
        {
            dib = params.alphaMatte == kNoAlphaMatte ? IP_ConvertDIB(dib, PF_RGB24, nullptr, nullptr, nullptr, 0)
                                                     : IP_FlattenOverColour(dib, params.alphaMatte);
            if (dib.IsNull())
                return PDR_NO_PICTURE;
        }
        int tw = params.targetWidth, th = params.targetHeight;
        if (dib->GetWidth() > tw || dib->GetHeight() > th)
        {
            if (!params.noHostFit && (params.mode == 0 || params.mode == 3) && boxWidth > 0 && boxHeight > 0)
            {
                const float s = std::min(float(boxWidth) / float(dib->GetWidth()),
                                         float(boxHeight) / float(dib->GetHeight()));
                if (s <= 1.0f)
                {
                    tw = std::max(1, int(float(dib->GetWidth()) * s + 0.5f));
                    th = std::max(1, int(float(dib->GetHeight()) * s + 0.5f));
                }
            }
            int quality = (dib->GetWidth() / std::max(1, tw) > 3 || dib->GetHeight() / std::max(1, th) > 3) ? 1 : 0;
            if ((params.flags & PDP_FAST_SCALING) &&
                (dib->GetBitCount() > 8 || dib->GetPixelFormat() == PF_GREY8))
                quality = 3;
            if (tw > 0 && th > 0)
            {
                dib = IP_ResampleDIB(dib, tw, th, quality, nullptr, nullptr);
                if (dib.IsNull())
                    return PDR_NO_PICTURE;
            }
        }
        int dither = params.ditherMode;
        const bool forcePalette = (params.flags & PDP_FORCE_PALETTE) != 0;
        if (forcePalette && dither == 3)
            dither = 2;
        if (params.bitsPerPixel < dib->GetBitCount() || forcePalette)
        {
            if (params.bitsPerPixel != 8 && params.bitsPerPixel != 16)
                return PDR_NO_PICTURE;
            if (params.bitsPerPixel == 8 && dither > 3)
                return PDR_DITHER_UNSUPPORTED;
            if (params.bitsPerPixel == 16 && dither > 1)
                return PDR_DITHER_UNSUPPORTED;
            int reduced = 0;
            dib = ReduceWhole(dib, params.bitsPerPixel, dither, TopDown(), reduced);
            if (dib.IsNull())
                return reduced ? reduced : PDR_NO_PICTURE;
        }
        if (params.gamma != 1.0 && params.gamma > 0.0)
        {
            LineStages g;
            g.SetGamma(params.gamma);
            GammaPicture(*dib, g);
        }
    }
    const int format = dib->GetPixelFormat();
    if (format == PF_RGB48 || format == PF_GREY16)
    {
        CDIBFactoryLock factory;
        deepDIB = factory.IsValid() ? factory->DuplicateDIB(dib) : CDIBPtr();
        deepResult = !deepDIB.IsNull();
    }
    else
        display = imagingsupport::MakeSectionCopy(dib, TopDown());
    if (display.IsNull() && deepDIB.IsNull())
        return PDR_NO_PICTURE;
    return answer;
}

int PageDecoder::FallbackWholePage()
{
    std::vector<char> developCopy;
    DecodeRequest request = BuildRequest(false, developCopy);
    DecodeResult result{};
    const int answer = decoder->PageDecode(handle, &request, &result);
    if (answer < 0)
    {
        std::free(result.picture);
        return answer;
    }
    if (!result.picture)
        return PDR_NO_PICTURE;
    fullBuffer = imagingsupport::PictureFromPacked(result.picture);
    std::free(result.picture);
    if (fullBuffer.IsNull())
        return PDR_NO_PICTURE;
    resultFlags = result.flags;
    if ((result.flags & IDP_RESULT_RAW_INFO) && result.rawInfo)
    {
        TakeRawInfo(result.rawInfo);
        if (params.rawRecord.orientation == 90 || params.rawRecord.orientation == 270)
            resultFlags |= IDP_RESULT_TURNED;
    }
    if (Develops())
    {
        fullBuffer = Developed(fullBuffer);
        if (fullBuffer.IsNull())
            return PDR_NO_PICTURE;
    }
    if (fullBuffer->GetBitCount() == 64 && !params.keepDeep)
        fullBuffer = IP_ConvertDIB(fullBuffer, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (fullBuffer.IsNull())
        return PDR_NO_PICTURE;
    start = DecodeStartInfo{};
    start.flags = IDP_START_BOTTOM_FIRST;
    if (resultFlags & IDP_RESULT_DECODER_FLAG2)
        start.flags |= IDP_START_DECODER_FLAG2;
    if (resultFlags & IDP_RESULT_DECODER_FLAG4)
        start.flags |= IDP_START_DECODER_FLAG4;
    if (resultFlags & IDP_RESULT_TURNED)
        start.flags |= IDP_START_DECODER_FLAG8;
    start.width = fullBuffer->GetWidth();
    start.height = fullBuffer->GetHeight();
    start.bitsPerPixel = fullBuffer->GetBitCount();
    start.paletteEntries = std::min(256, fullBuffer->GetNumColors());
    if (start.paletteEntries > 0 && fullBuffer->GetPalette())
        std::memcpy(start.palette, fullBuffer->GetPalette(), 4 * size_t(start.paletteEntries));
    internalLine = 0;
    return 0;
}

int PageDecoder::StartPage(const PageDecodeParams& p, int boxWidth, int boxHeight)
{
    Reset();
    params = p;
    IDP_ImageInfo imageInfo{};
    if (int r = decoder->GetImageInfo(handle, &imageInfo); r < 0)
        return r;
    pageCount = std::max(1, imageInfo.pageCount);
    pageNumber = params.pageNumber;
    IDP_PageInfo pageInfo{};
    if (int r = decoder->GetPageInfo(handle, params.pageNumber, &pageInfo); r < 0)
        return r;
    if (pageInfo.flags & IDP_PAGEINFO_SCALABLE)
    {
        // Decoded whole; the page is then finished at once.
        const int r = Decode(p, boxWidth, boxHeight);
        if (r >= 0)
        {
            lineProgress = 10000;
            passProgress = 10000;
            if (!display.IsNull())
                updated = display->GetRect();
        }
        return r;
    }
    const bool developing = params.developText && params.developLength > 0 && !params.undevelopedDecode;
    int startAnswer = PDR_NO_PICTURE;
    if (!developing)
    {
        std::vector<char> developCopy;
        DecodeRequest request = BuildRequest(false, developCopy);
        const bool doubled = DoubleTheBox(request);
        start = DecodeStartInfo{};
        startAnswer = decoder->PageDecodeStart(handle, &request, &start);
        // A decoder that reached exactly twice the target by its own whole
        // ratio (a JPEG's DCT scaling, a TIFF's whole factor) reaches the
        // target itself: asked again for it, the page shows as a whole-page
        // decode shows it.
        const auto exactlyTwice = [&](int w, int h) { return start.width == 2 * w && start.height == 2 * h; };
        const bool reduced = int64_t(start.width) * start.height < int64_t(pageInfo.width) * pageInfo.height;
        if (startAnswer == 0 && doubled && reduced &&
            (exactlyTwice(params.targetWidth, params.targetHeight) || exactlyTwice(params.targetHeight, params.targetWidth)))
        {
            decoder->PageDecodeStop(handle);
            request = BuildRequest(false, developCopy);
            start = DecodeStartInfo{};
            startAnswer = decoder->PageDecodeStart(handle, &request, &start);
        }
    }
    decoderSteps = startAnswer == 0;
    if (!decoderSteps)
    {
        if (int r = FallbackWholePage(); r != 0)
            return r;
    }
    targetWidth = params.targetWidth;
    targetHeight = params.targetHeight;
    if (params.acceptDecoderSize && params.rawRecord.scaleExponent == 0 && !fullBuffer.IsNull())
    {
        targetWidth = fullBuffer->GetWidth();
        targetHeight = fullBuffer->GetHeight();
    }
    const int bits = start.bitsPerPixel;
    if (start.width <= 0 || start.height <= 0 || (bits != 8 && bits != 24 && bits != 32))
        return PDR_NO_PICTURE;
    if (targetWidth <= 0 || targetHeight <= 0)
    {
        targetWidth = start.width;
        targetHeight = start.height;
    }
    stages = std::make_unique<LineStages>();
    LineStages& st = *stages;
    RGBQUAD palette[256] = {};
    const int paletteEntries = std::clamp(start.paletteEntries, 0, 256);
    std::memcpy(palette, start.palette, 4 * size_t(paletteEntries));
    const bool grey = bits <= 8 && (pageInfo.flags & IDP_PAGEINFO_GREY);
    columns = (start.flags & IDP_START_COLUMNS) != 0 && !(start.flags & IDP_START_ROWS);
    lineLength = columns ? start.height : start.width;
    linesTotal = columns ? start.width : start.height;
    targetLength = columns ? targetHeight : targetWidth;
    targetLines = columns ? targetWidth : targetHeight;
    if (targetLength > lineLength || targetLines > linesTotal)
    {
        // Never enlarged line by line: the delivered size is kept.
        targetLength = lineLength;
        targetLines = linesTotal;
        targetWidth = start.width;
        targetHeight = start.height;
    }
    const bool fast = (params.flags & PDP_FAST_SCALING) && bits > 8;
    const bool forcePalette = (params.flags & PDP_FORCE_PALETTE) != 0;
    const bool dropAlpha = bits == 32 && params.bitsPerPixel == 24 && !forcePalette;
    // A page the decoder reduced by a whole factor (the same across and
    // down) is placed on the page as it lies there, its last pixels partly
    // covered.
    LineStages::Spacing lineSpacing, lineOrder;
    const auto spacingOf = [](int64_t full, int64_t delivered) {
        if (delivered <= 0 || full <= delivered)
            return LineStages::Spacing{};
        const int64_t factor = (full + delivered - 1) / delivered;
        return (full + factor - 1) / factor == delivered ? LineStages::Spacing{factor, full} : LineStages::Spacing{};
    };
    for (const auto& [fullLine, fullLines] : {std::pair<int64_t, int64_t>{columns ? pageInfo.height : pageInfo.width,
                                                                          columns ? pageInfo.width : pageInfo.height},
                                              std::pair<int64_t, int64_t>{columns ? pageInfo.width : pageInfo.height,
                                                                          columns ? pageInfo.height : pageInfo.width}})
    {
        const LineStages::Spacing a = spacingOf(fullLine, lineLength), b = spacingOf(fullLines, linesTotal);
        if (a.unit > 1 && a.unit == b.unit)
        {
            lineSpacing = a;
            lineOrder = b;
            break;
        }
    }
    st.SetupScale(lineLength, linesTotal, targetLength, targetLines, bits, grey, palette, fast, dropAlpha,
                  params.alphaMatte, lineSpacing, lineOrder);
    int lineBits = st.outBytes * 8;
    int dither = params.ditherMode;
    if (forcePalette && dither == 3)
        dither = 2;
    if ((start.flags & IDP_START_ANY_ORDER) && dither == 2)
        dither = 1;
    finalBits = lineBits;
    st.convertFromBytes = st.outBytes;
    if (st.outBytes == 1)
        std::memcpy(st.linePalette, palette, sizeof palette);
    if (params.bitsPerPixel < lineBits || forcePalette)
    {
        if (params.bitsPerPixel == 16)
        {
            if (dither != 0 && dither != 1)
                return PDR_DITHER_UNSUPPORTED;
            st.convertTo = 16;
            finalBits = 16;
        }
        else if (params.bitsPerPixel == 8)
        {
            if (dither > 3)
                return PDR_DITHER_UNSUPPORTED;
            st.SetupConvert240();
            finalBits = 8;
            if (dither == 3 && st.outBytes >= 3)
            {
                st.quantize = true;
                st.histogram.assign(65536, 0);
                deepBuffer = imagingsupport::MakeSection(targetWidth, targetHeight, lineBits, 0, nullptr, false);
                if (deepBuffer.IsNull())
                    return PDR_NO_PICTURE;
            }
        }
        else
            return PDR_NO_PICTURE;
    }
    passes = st.quantize ? 2 : 1;
    phase = 1;
    st.SetGamma(params.gamma);
    const RGBQUAD* table = nullptr;
    int colours = 0;
    if (finalBits == 8)
    {
        table = st.convertTo == 8 ? st.convertPalette : palette;
        colours = st.convertTo == 8 ? st.convertColours : (paletteEntries ? paletteEntries : 256);
    }
    RGBQUAD corrected[256] = {};
    if (table)
    {
        for (int i = 0; i < colours; ++i)
            corrected[i] = RGBQUAD{st.gamma8[table[i].rgbBlue], st.gamma8[table[i].rgbGreen],
                                   st.gamma8[table[i].rgbRed], 0};
        table = corrected;
    }
    display = imagingsupport::MakeSection(targetWidth, targetHeight, finalBits, colours, table, TopDown());
    if (display.IsNull())
        return PDR_NO_PICTURE;
    line1.assign(size_t(lineLength) * 4, 0);
    line2.assign(size_t(std::max(lineLength, targetLength)) * 4, 0);
    lineCount = 0;
    lineProgress = 0;
    return 0;
}

int PageDecoder::NextBand(DecodeBand& band)
{
    band = DecodeBand{};
    if (decoderSteps)
        return decoder->PageDecodeStep(handle, &band);
    if (fullBuffer.IsNull() || internalLine >= fullBuffer->GetHeight())
        return PDR_BAD_BAND;
    const int h = fullBuffer->GetHeight(), w = fullBuffer->GetWidth();
    const int k = internalLine++;
    band.left = 0;
    band.top = h - k - 1;
    band.right = w;
    band.bottom = h - k;
    band.data = fullBuffer->GetScanLine(k);
    band.linesDone = k + 1;
    band.linesTotal = h;
    band.passesDone = (k + 1) * 1000 / h + pageNumber * 1000;
    band.passesTotal = pageCount * 1000;
    return 0;
}

BYTE* PageDecoder::MemoryRow(const CDIBPtr& picture, int row) const
{
    return picture->GetBits() + SIZE_T(row) * picture->GetStride();
}

void PageDecoder::PlaceLine(const BYTE* line, int row, int column)
{
    LineStages& st = *stages;
    const BYTE* src = line;
    std::vector<BYTE> corrected;
    if (finalBits > 8 && st.hasGamma && st.outBytes >= 3)
    {
        corrected.assign(line, line + size_t(targetLength) * size_t(st.outBytes));
        for (int x = 0; x < targetLength; ++x)
            for (int c = 0; c < 3; ++c)
                corrected[size_t(x * st.outBytes + c)] = st.gamma8[corrected[size_t(x * st.outBytes + c)]];
        src = corrected.data();
    }
    if (st.quantize)
    {
        st.Count(src, targetLength);
        if (row >= 0)
            std::memcpy(MemoryRow(deepBuffer, row), src, size_t(targetLength) * size_t(st.outBytes));
        else
            for (int y = 0; y < targetLength; ++y)
                std::memcpy(MemoryRow(deepBuffer, TopDown() ? y : targetHeight - 1 - y) + column * st.outBytes,
                            src + y * st.outBytes, size_t(st.outBytes));
    }
    int outBytes = st.outBytes;
    if (st.convertTo)
    {
        st.Convert(src, line2.data(), targetLength);
        src = line2.data();
        outBytes = st.convertTo / 8;
    }
    if (row >= 0)
        std::memcpy(MemoryRow(display, row), src, size_t(targetLength) * size_t(outBytes));
    else
        for (int y = 0; y < targetLength; ++y)
            std::memcpy(MemoryRow(display, TopDown() ? y : targetHeight - 1 - y) + column * outBytes,
                        src + y * outBytes, size_t(outBytes));
}

int PageDecoder::WriteRows(const DecodeBand& band)
{
    if (lineCount >= targetLines)
        return PDR_BAD_BAND;
    const bool bottomFirst = (start.flags & IDP_START_BOTTOM_FIRST) != 0;
    return DeliverLines(band, band.bottom - band.top, [&](const BYTE* line) {
        PlaceLine(line, (bottomFirst != TopDown()) ? lineCount.load() : targetHeight - 1 - lineCount, -1);
    });
}

int PageDecoder::WriteColumns(const DecodeBand& band)
{
    if (lineCount >= targetLines)
        return PDR_BAD_BAND;
    const bool rightFirst = (start.flags & IDP_START_RIGHT_FIRST) != 0;
    return DeliverLines(band, band.right - band.left, [&](const BYTE* line) {
        PlaceLine(line, -1, rightFirst ? targetWidth - 1 - lineCount : lineCount.load());
    });
}

int PageDecoder::DeliverLines(const DecodeBand& band, int n, const std::function<void(const BYTE*)>& place)
{
    LineStages& st = *stages;
    const size_t stride = size_t((lineLength * start.bitsPerPixel / 8 + 3) / 4 * 4);
    const int firstK = band.linesDone - n; // delivery index of the band's first line
    auto write = [&](const BYTE* line) {
        if (lineCount < targetLines)
        {
            place(line);
            ++lineCount;
        }
    };
    for (int i = 0; i < n && lineCount < targetLines; ++i)
    {
        const BYTE* line = static_cast<const BYTE*>(band.data) + size_t(i) * stride;
        const int k = firstK + i;
        if (!st.scaling)
            write(st.Unscaled(line));
        else if (st.picking)
        {
            const int needed = std::min(linesTotal - 1, MulDiv(lineCount, linesTotal, targetLines));
            if (k != needed)
                continue;
            st.Horizontal(line, line2.data(), false);
            std::vector<BYTE> thin(line2.begin(), line2.begin() + targetLength * st.outBytes);
            write(thin.data());
        }
        else
            st.Push(line, k, write);
    }
    if (st.scaling && !st.picking && band.linesDone >= band.linesTotal)
        st.EmitCollected(write);
    return 0;
}

int PageDecoder::WriteAnyOrder(const DecodeBand& band, int* updatedCount, RECT* rects, int room)
{
    LineStages& st = *stages;
    const int line = int(int64_t(band.top) * targetHeight / start.height);
    const BYTE* src = static_cast<const BYTE*>(band.data);
    std::vector<BYTE> scaled;
    if (st.scaling)
    {
        scaled.assign(size_t(targetLength) * size_t(st.outBytes), 0);
        st.Horizontal(src, scaled.data(), !st.picking);
        src = scaled.data();
    }
    else
        src = st.Unscaled(src);
    PlaceLine(src, TopDown() ? line : targetHeight - 1 - line, -1);
    ++lineCount;
    if (updatedCount && rects && *updatedCount < room)
        rects[(*updatedCount)++] = RECT{0, line, targetWidth, line + 1};
    return 0;
}

int PageDecoder::SecondPassLine(int* updatedCount, RECT* rects)
{
    LineStages& st = *stages;
    if (lineCount >= targetHeight)
        return 0;
    const int row = targetHeight - 1 - lineCount;
    st.MapLine(MemoryRow(deepBuffer, row), MemoryRow(display, row), targetWidth);
    ++lineCount;
    updated = RECT{0, 0, targetWidth, lineCount};
    if (lineCount >= targetHeight)
    {
        updated = display->GetRect();
        if (updatedCount && rects)
        {
            *updatedCount = 1;
            rects[0] = display->GetRect();
        }
    }
    return 0;
}

int PageDecoder::Step(int bands, int* updatedCount, RECT* rects)
{
    if (metafile)
    {
        if (updatedCount)
            *updatedCount = 0;
        return 0;
    }
    if (display.IsNull() || !stages)
        return PDR_BAD_BAND;
    LineStages& st = *stages;
    if (passes == 2)
    {
        if (phase == 1 && GetProgress(false) == 5000)
        {
            // Second pass: the optimal palette from the statistics of the first.
            phase = 2;
            updated = RECT{};
            st.BuildPalette(236);
            RGBQUAD table[256] = {};
            for (int i = 0; i < st.quantColours; ++i)
                table[i] = RGBQUAD{st.gamma8[st.quantPalette[i].rgbBlue], st.gamma8[st.quantPalette[i].rgbGreen],
                                   st.gamma8[st.quantPalette[i].rgbRed], 0};
            std::memcpy(display->GetPalette(), table, sizeof(RGBQUAD) * size_t(st.quantColours));
            display->GetInfoHeader()->biClrUsed = DWORD(st.quantColours);
            display->GetInfoHeader()->biClrImportant = DWORD(st.quantColours);
            st.convertFromBytes = st.outBytes;
            lineCount = 0;
        }
        if (phase == 2)
            return SecondPassLine(updatedCount, rects);
    }
    const int y0 = lineCount;
    int added = 0;
    const bool anyOrder = (start.flags & IDP_START_ORDER_MASK) == IDP_START_ANY_ORDER;
    for (int b = 0; b < bands && lineProgress < 10000; ++b)
    {
        DecodeBand band;
        if (int r = NextBand(band); r != 0)
            return r;
        lineProgress = MulDiv(band.linesDone, 10000, band.linesTotal);
        passProgress = MulDiv(band.passesDone, 10000, band.passesTotal);
        const bool empty = band.right <= band.left || band.bottom <= band.top;
        if (!empty)
        {
            if (!band.data || band.top < 0 || band.bottom > start.height || band.left < 0 ||
                band.right > start.width || band.left > band.right || band.top > band.bottom)
                return PDR_BAD_BAND;
        }
        int written = 0;
        if (empty)
            continue;
        if (start.flags & IDP_START_ROWS)
            written = WriteRows(band);
        else if (start.flags & IDP_START_COLUMNS)
            written = WriteColumns(band);
        else if (start.flags & IDP_START_ANY_ORDER)
            written = WriteAnyOrder(band, &added, rects, rects ? bands : 0);
        else
            return PDR_BAD_BAND;
        if (written != 0)
            break;
    }
    const int w = targetWidth, h = targetHeight, count = lineCount;
    if (updatedCount && rects)
    {
        if (anyOrder)
            *updatedCount = added;
        else
        {
            *updatedCount = 1;
            if (start.flags & IDP_START_TOP_FIRST)
                rects[0] = RECT{0, y0, w, count};
            else if (start.flags & IDP_START_BOTTOM_FIRST)
                rects[0] = RECT{0, h - count, w, h - y0};
            else if (start.flags & IDP_START_LEFT_FIRST)
                rects[0] = RECT{y0, 0, count, h};
            else
                rects[0] = RECT{w - count, 0, w - y0, h};
        }
    }
    const RECT whole = display->GetRect();
    if (!(updated.left == whole.left && updated.top == whole.top && updated.right == whole.right &&
          updated.bottom == whole.bottom))
    {
        if (anyOrder)
            updated = whole;
        else if (start.flags & IDP_START_TOP_FIRST)
            updated = RECT{0, 0, w, count};
        else if (start.flags & IDP_START_BOTTOM_FIRST)
            updated = RECT{0, std::max(0, h - count - 1), w, h};
        else if (start.flags & IDP_START_LEFT_FIRST)
            updated = RECT{0, 0, std::min(w, count + 1), h};
        else
            updated = RECT{w - count, 0, w, h};
    }
    return 0;
}

int PageDecoder::GetProgress(bool pages) const
{
    if (hasMetafile)
        return 10000;
    if (passes <= 1)
        return pages ? passProgress : lineProgress;
    if (phase == 2)
        return 5000 + MulDiv(lineCount, 5000, std::max(1, targetHeight.load()));
    return lineProgress / 2;
}

HPALETTE PageDecoder::DetachPalette(bool)
{
    // Palettes travel in the DIB's colour table; the window layer keeps no
    // separate GDI palette objects.
    return nullptr;
}

PageMetafile PageDecoder::DetachMetafile(bool takeOver)
{
    if (takeOver)
        ownsMetafile = false;
    return metafile;
}

bool PageDecoder::NeedsRotation()
{
    return decoder->IsAutoRotated(handle) == 0;
}

void PageDecoder::Reset()
{
    if (decoderSteps)
        decoder->PageDecodeStop(handle);
    decoderSteps = false;
    stages.reset();
    line1.clear();
    line2.clear();
    metafile = nullptr;
    hasMetafile = false;
    ownsMetafile = false;
    lineProgress = 0;
    passProgress = 0;
    lineCount = 0;
    phase = 1;
    passes = 1;
    display.Release();
    deepBuffer.Release();
    fullBuffer.Release();
    updated = RECT{};
}
