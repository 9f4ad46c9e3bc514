// A progressive JPEG at an eighth of its size from its DC coefficients alone.
// The library keeps every coefficient of a progressive picture in memory
// until its last scan (two bytes each, several gigabytes for a picture of
// hundreds of megapixels); an eighth of the picture needs only the mean of
// each 8×8 block, which the DC scans carry. The samples are those the library
// makes at that scale: each block's DC dequantised, descaled and centred.
#include "JpegDc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace vorstd
{
namespace
{
constexpr uint8_t kMarkerSof2 = 0xC2;
constexpr uint8_t kMarkerDht = 0xC4;
constexpr uint8_t kMarkerRst0 = 0xD0;
constexpr uint8_t kMarkerRst7 = 0xD7;
constexpr uint8_t kMarkerSoi = 0xD8;
constexpr uint8_t kMarkerEoi = 0xD9;
constexpr uint8_t kMarkerSos = 0xDA;
constexpr uint8_t kMarkerDqt = 0xDB;
constexpr uint8_t kMarkerDri = 0xDD;
constexpr uint8_t kMarkerApp14 = 0xEE;
constexpr int kFastBits = 9;

struct Huffman
{
    bool defined = false;
    int32_t maxCode[18] = {};
    int32_t valueAt[17] = {};
    int32_t minCode[17] = {};
    uint8_t values[256] = {};
    uint16_t fast[1 << kFastBits] = {}; // length << 8 | value for codes of up to kFastBits bits; 0 for longer
};

bool BuildHuffman(const uint8_t* counts, const uint8_t* values, int total, Huffman& h)
{
    h = Huffman{};
    std::memcpy(h.values, values, size_t(total));
    int32_t code = 0, k = 0;
    for (int length = 1; length <= 16; ++length)
    {
        const int n = counts[length - 1];
        h.valueAt[length] = k;
        h.minCode[length] = code;
        h.maxCode[length] = n ? code + n - 1 : -1;
        if (code + n > (1 << length))
            return false; // more codes than the length holds
        if (length <= kFastBits)
            for (int i = 0; i < n; ++i)
            {
                const int shift = kFastBits - length;
                for (int j = 0; j < (1 << shift); ++j)
                    h.fast[((code + i) << shift) | j] = uint16_t(length << 8 | values[k + i]);
            }
        code = (code + n) << 1;
        k += n;
    }
    h.maxCode[17] = 0x7FFFFFFF;
    h.defined = true;
    return true;
}

// The entropy-coded bits of a scan: stuffed zero bytes dropped; at a marker
// or the end of the bytes, zeros follow (counted: reading them means the data
// was cut or damaged).
struct BitReader
{
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;
    uint64_t buffer = 0;
    int count = 0;
    bool atMarker = false;
    int zerosFed = 0;

    void Fill()
    {
        while (count <= 56)
        {
            uint8_t b = 0;
            if (!atMarker && at < end)
            {
                b = *at;
                if (b == 0xFF)
                {
                    if (at + 1 < end && at[1] == 0x00)
                        at += 2;
                    else
                    {
                        atMarker = true;
                        b = 0;
                        ++zerosFed;
                    }
                }
                else
                    ++at;
            }
            else
                ++zerosFed;
            buffer |= uint64_t(b) << (56 - count);
            count += 8;
        }
    }
    uint32_t Take(int n)
    {
        if (n == 0)
            return 0;
        if (count < n)
            Fill();
        const uint32_t v = uint32_t(buffer >> (64 - n));
        buffer <<= n;
        count -= n;
        return v;
    }
    // The next value of a table; -1 for a code the table does not hold.
    int Decode(const Huffman& h)
    {
        if (count < 16)
            Fill();
        const uint16_t e = h.fast[buffer >> (64 - kFastBits)];
        if (e)
        {
            buffer <<= (e >> 8);
            count -= (e >> 8);
            return e & 0xFF;
        }
        for (int length = kFastBits + 1; length <= 16; ++length)
        {
            const int32_t code = int32_t(buffer >> (64 - length));
            if (code <= h.maxCode[length])
            {
                buffer <<= length;
                count -= length;
                return h.values[h.valueAt[length] + code - h.minCode[length]];
            }
        }
        return -1;
    }
    // True when bits past the scan's data were used.
    bool Overrun() const { return zerosFed * 8 > count; }
    // At a restart interval's end: drops the bits left and steps over the
    // restart marker.
    void Restart()
    {
        buffer = 0;
        count = 0;
        zerosFed = 0;
        while (at + 1 < end)
        {
            if (at[0] == 0xFF && at[1] != 0x00 && at[1] != 0xFF)
            {
                atMarker = !(at[1] >= kMarkerRst0 && at[1] <= kMarkerRst7);
                if (!atMarker)
                    at += 2;
                return;
            }
            ++at;
        }
        atMarker = true;
    }
};

int32_t Extend(uint32_t v, int bits)
{
    return bits == 0 ? 0 : v < (1u << (bits - 1)) ? int32_t(v) - (1 << bits) + 1 : int32_t(v);
}

struct Component
{
    int id = 0;
    int h = 1, v = 1;
    int table = 0;              // quantisation table
    int32_t quant = -1;         // its DC entry, latched at the component's first scan
    int32_t blocksWide = 0;     // stored grid (whole MCUs)
    int32_t blocksHigh = 0;
    int32_t usedWide = 0;       // blocks that hold the picture
    int32_t usedHigh = 0;
    bool started = false;       // a first DC scan has reached it
    int32_t rowsDone = 0;       // block rows its first scan decoded whole
    // Zeroed pages from the system, touched only where a scan reaches: a
    // small file that claims a huge picture costs what it holds.
    std::unique_ptr<int16_t[], decltype(&std::free)> dc{nullptr, &std::free};
};

struct Frame
{
    int32_t width = 0, height = 0;
    int hMax = 1, vMax = 1;
    int32_t mcusWide = 0, mcusHigh = 0;
    std::vector<Component> components;
    int32_t quant[4] = {-1, -1, -1, -1};
    Huffman tables[4];
    int32_t restartInterval = 0;
    int adobeTransform = -1;
    bool damaged = false;
};

uint32_t Be16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

// The end of a scan's entropy-coded data: the first marker that is not a
// restart marker.
size_t ScanEnd(Bytes b, size_t at)
{
    while (at + 1 < b.size())
    {
        const void* ff = std::memchr(b.data() + at, 0xFF, b.size() - at - 1);
        if (!ff)
            break;
        at = size_t(static_cast<const uint8_t*>(ff) - b.data());
        const uint8_t next = b[at + 1];
        if (next != 0x00 && next != 0xFF && !(next >= kMarkerRst0 && next <= kMarkerRst7))
            return at;
        at += next == 0xFF ? 1 : 2;
    }
    return b.size();
}

// One DC scan: a first scan (ah == 0) sets each block's DC from the
// differences, a refinement scan adds bit `al`. A first scan records how
// many block rows of each of its components it decoded whole.
void DecodeScan(Frame& f, Bytes b, size_t start, const std::vector<int>& members, const int* dcTables, int ah,
                int al)
{
    BitReader bits;
    bits.at = b.data() + start;
    bits.end = b.data() + b.size();
    int32_t predictions[4] = {};
    const bool interleaved = members.size() > 1;
    const Component& only = f.components[size_t(members[0])];
    const int32_t unitsWide = interleaved ? f.mcusWide : only.usedWide;
    const int32_t unitsHigh = interleaved ? f.mcusHigh : only.usedHigh;
    int32_t untilRestart = f.restartInterval;
    auto rowsDone = [&](int32_t units) {
        if (ah != 0)
            return;
        for (int m : members)
        {
            Component& c = f.components[size_t(m)];
            c.rowsDone = std::min(interleaved ? units * c.v : units, c.usedHigh);
        }
    };
    for (int32_t my = 0; my < unitsHigh; ++my, rowsDone(my))
        for (int32_t mx = 0; mx < unitsWide; ++mx)
        {
            if (f.restartInterval > 0)
            {
                if (untilRestart == 0)
                {
                    bits.Restart();
                    std::fill(std::begin(predictions), std::end(predictions), 0);
                    untilRestart = f.restartInterval;
                }
                --untilRestart;
            }
            for (size_t m = 0; m < members.size(); ++m)
            {
                Component& c = f.components[size_t(members[m])];
                const int bh = interleaved ? c.h : 1;
                const int bv = interleaved ? c.v : 1;
                for (int by = 0; by < bv; ++by)
                    for (int bx = 0; bx < bh; ++bx)
                    {
                        const int32_t x = interleaved ? mx * c.h + bx : mx;
                        const int32_t y = interleaved ? my * c.v + by : my;
                        int16_t& dc = c.dc[size_t(y) * size_t(c.blocksWide) + size_t(x)];
                        if (ah == 0)
                        {
                            const int size = bits.Decode(f.tables[dcTables[m]]);
                            if (size < 0 || size > 16)
                            {
                                f.damaged = true;
                                rowsDone(my);
                                return;
                            }
                            predictions[m] += Extend(bits.Take(size), size);
                            dc = int16_t(uint32_t(predictions[m]) << al);
                        }
                        else if (bits.Take(1))
                            dc = int16_t(dc | (1 << al));
                    }
            }
            if (bits.Overrun())
            {
                f.damaged = true;
                rowsDone(my);
                return;
            }
        }
}

// Reads the markers and decodes the DC scans; false when the file is no
// progressive JPEG this reader takes.
// DQT: the first value of each quantisation table, all the DC values need.
bool ReadQuantTables(const uint8_t* s, size_t n, Frame& f)
{
    for (size_t i = 0; i < n;)
    {
        const int precision = s[i] >> 4, id = s[i] & 15;
        const size_t size = precision ? 128 : 64;
        if (id > 3 || i + 1 + size > n)
            return false;
        f.quant[id] = precision ? int32_t(Be16(s + i + 1)) : s[i + 1];
        i += 1 + size;
    }
    return true;
}

// DHT: the DC tables (the AC ones are checked and passed over).
bool ReadHuffmanTables(const uint8_t* s, size_t n, Frame& f)
{
    for (size_t i = 0; i < n;)
    {
        if (i + 17 > n)
            return false;
        const int kind = s[i] >> 4, id = s[i] & 15;
        int total = 0;
        for (int k = 0; k < 16; ++k)
            total += s[i + 1 + size_t(k)];
        if (id > 3 || total > 256 || i + 17 + size_t(total) > n)
            return false;
        if (kind == 0 && !BuildHuffman(s + i + 1, s + i + 17, total, f.tables[id]))
            return false;
        i += 17 + size_t(total);
    }
    return true;
}

// SOF2: the picture's size and components, each with room for its DC values.
bool ReadFrameHeader(const uint8_t* s, size_t n, Frame& f, int32_t& result)
{
    if (n < 6 || s[0] != 8)
        return false;
    f.height = int32_t(Be16(s + 1));
    f.width = int32_t(Be16(s + 3));
    const size_t count = s[5];
    if (f.width <= 0 || f.height <= 0 || (count != 1 && count != 3) || n < 6 + 3 * count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        Component c;
        c.id = s[6 + 3 * i];
        c.h = s[7 + 3 * i] >> 4;
        c.v = s[7 + 3 * i] & 15;
        c.table = s[8 + 3 * i] & 3;
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
            return false;
        f.hMax = std::max(f.hMax, c.h);
        f.vMax = std::max(f.vMax, c.v);
        f.components.push_back(std::move(c));
    }
    f.mcusWide = int32_t((int64_t(f.width) + 8 * f.hMax - 1) / (8 * f.hMax));
    f.mcusHigh = int32_t((int64_t(f.height) + 8 * f.vMax - 1) / (8 * f.vMax));
    for (Component& c : f.components)
    {
        if (count == 1)
            c.h = c.v = f.hMax = f.vMax = 1; // one component: each block is a unit of its own
        const int64_t wide = (int64_t(f.width) * c.h + f.hMax - 1) / f.hMax;
        const int64_t high = (int64_t(f.height) * c.v + f.vMax - 1) / f.vMax;
        c.usedWide = int32_t((wide + 7) / 8);
        c.usedHigh = int32_t((high + 7) / 8);
        c.blocksWide = std::max(c.usedWide, int32_t(int64_t(f.mcusWide) * c.h));
        c.blocksHigh = std::max(c.usedHigh, int32_t(int64_t(f.mcusHigh) * c.v));
        if (count == 1)
        {
            f.mcusWide = c.usedWide;
            f.mcusHigh = c.usedHigh;
        }
        c.dc.reset(static_cast<int16_t*>(std::calloc(size_t(c.blocksWide) * size_t(c.blocksHigh), 2)));
        if (!c.dc)
        {
            result = kNoMemory;
            return false;
        }
    }
    return true;
}

// SOS: a scan of DC values is decoded from `data` on; other scans are passed over.
bool ReadScan(Bytes b, const uint8_t* s, size_t n, size_t data, Frame& f)
{
    if (n < 1)
        return false;
    const size_t count = s[0];
    if (count < 1 || count > 4 || n < 4 + 2 * count)
        return false;
    std::vector<int> members;
    int dcTables[4] = {};
    for (size_t i = 0; i < count; ++i)
    {
        const int id = s[1 + 2 * i];
        const auto found = std::find_if(f.components.begin(), f.components.end(),
                                        [id](const Component& c) { return c.id == id; });
        if (found == f.components.end())
            return false;
        members.push_back(int(found - f.components.begin()));
        dcTables[i] = s[2 + 2 * i] >> 4 & 3;
    }
    const int ss = s[1 + 2 * count], se = s[2 + 2 * count], ah = s[3 + 2 * count] >> 4,
              al = s[3 + 2 * count] & 15;
    if (ss == 0 && se != 0)
        return false; // a progressive scan holds DC or AC coefficients, never both
    if (ss == 0 && al < 15)
    {
        bool usable = true;
        for (size_t i = 0; i < count; ++i)
        {
            Component& c = f.components[size_t(members[i])];
            if (c.quant < 0)
                c.quant = f.quant[c.table];
            usable =
                usable && c.quant >= 0 && (ah > 0 || f.tables[dcTables[i]].defined) && (ah == 0 || c.started);
        }
        if (!usable)
            return false;
        DecodeScan(f, b, data, members, dcTables, ah, al);
        for (int m : members)
            f.components[size_t(m)].started = true;
    }
    return true;
}

bool ReadFrame(Bytes b, Frame& f, int32_t& result)
{
    result = kDamaged;
    if (b.size() < 4 || b[0] != 0xFF || b[1] != kMarkerSoi)
        return false;
    bool frameSeen = false;
    bool ended = false;
    size_t at = 2;
    while (at + 1 < b.size())
    {
        if (b[at] != 0xFF)
        {
            f.damaged = true;
            break;
        }
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        at += 2;
        if (marker == kMarkerEoi)
        {
            ended = true;
            break;
        }
        if (marker == kMarkerSoi || marker == 0x01 || (marker >= kMarkerRst0 && marker <= kMarkerRst7))
            continue;
        if (at + 2 > b.size())
        {
            f.damaged = true;
            break;
        }
        const size_t length = Be16(b.data() + at);
        if (length < 2 || at + length > b.size())
        {
            f.damaged = true;
            break;
        }
        const uint8_t* s = b.data() + at + 2;
        const size_t n = length - 2;
        const size_t next = at + length;
        if (marker == kMarkerDqt)
        {
            if (!ReadQuantTables(s, n, f))
                return false;
        }
        else if (marker == kMarkerDht)
        {
            if (!ReadHuffmanTables(s, n, f))
                return false;
        }
        else if (marker == kMarkerDri)
        {
            if (n < 2)
                return false;
            f.restartInterval = int32_t(Be16(s));
        }
        else if (marker == kMarkerApp14)
        {
            if (n >= 12 && std::memcmp(s, "Adobe", 5) == 0)
                f.adobeTransform = s[11];
        }
        else if (marker >= 0xC0 && marker <= 0xCF && marker != kMarkerDht && marker != 0xC8 && marker != 0xCC)
        {
            if (marker != kMarkerSof2 || frameSeen || !ReadFrameHeader(s, n, f, result))
                return false;
            frameSeen = true;
        }
        else if (marker == kMarkerSos)
        {
            if (!frameSeen || !ReadScan(b, s, n, next, f))
                return false;
            at = ScanEnd(b, next);
            if (f.damaged)
                break;
            continue;
        }
        at = next;
    }
    if (!ended)
        f.damaged = true; // no end marker: the file is cut short
    for (const Component& c : f.components)
        if (!c.started)
            return false;
    if (!frameSeen)
        return false;
    result = 0;
    return true;
}

// Fixed-point colour conversion as the library makes it.
constexpr int kScaleBits = 16;
constexpr int32_t Fix(double x)
{
    return int32_t(x * (1 << kScaleBits) + 0.5);
}
constexpr int32_t kHalf = 1 << (kScaleBits - 1);

uint8_t Clamp(int32_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
} // namespace

bool JpegDcSuits(Bytes bytes)
{
    // A cheap look at the frame header: progressive, 8 bits, one or three components.
    for (size_t at = 2; at + 4 < bytes.size();)
    {
        if (bytes[at] != 0xFF)
            return false;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != kMarkerDht && marker != 0xC8 && marker != 0xCC)
            return marker == kMarkerSof2 && at + 10 < bytes.size() && bytes[at + 4] == 8 &&
                   (bytes[at + 9] == 1 || bytes[at + 9] == 3);
        if (marker == kMarkerSos || marker == kMarkerEoi)
            return false;
        at += 2 + Be16(bytes.data() + at + 2);
    }
    return false;
}

int32_t DecodeJpegDc(Bytes bytes, const DecodeAsk& ask, PackedDib& dib)
{
    Frame f;
    int32_t result = 0;
    if (!ReadFrame(bytes, f, result))
    {
        dib.Clear();
        return result;
    }
    const int32_t width = int32_t((int64_t(f.width) + 7) / 8);
    const int32_t height = int32_t((int64_t(f.height) + 7) / 8);
    const bool grey = f.components.size() == 1;
    // Three components are YCbCr unless an Adobe marker or the components'
    // names say RGB.
    const bool rgb = !grey && (f.adobeTransform == 0 ||
                               (f.adobeTransform < 0 && f.components[0].id == 'R' && f.components[1].id == 'G' &&
                                f.components[2].id == 'B'));
    // The lines whose blocks the first scans reached; after damage, the
    // rest of the page stays black.
    int32_t reached = height;
    for (const Component& c : f.components)
        reached = std::min<int64_t>(reached, (int64_t(c.rowsDone) * f.vMax + c.v - 1) / c.v);
    if (reached <= 0)
    {
        dib.Clear();
        return kDamaged;
    }
    LineReducer reducer;
    const int32_t factor = LineReducer::FactorFor(width, height, ask.width, ask.height);
    if (const int32_t begun = reducer.Begin(width, height, grey ? 8 : 24, factor, dib); begun != 0)
        return begun;
    std::vector<uint8_t> line(size_t(width) * 3);
    for (int32_t y = 0; y < reached; ++y)
    {
        uint8_t samples[3] = {};
        for (int32_t x = 0; x < width; ++x)
        {
            for (size_t i = 0; i < f.components.size(); ++i)
            {
                const Component& c = f.components[i];
                const int32_t bx = std::min(int32_t(int64_t(x) * c.h / f.hMax), c.blocksWide - 1);
                const int32_t by = std::min(int32_t(int64_t(y) * c.v / f.vMax), c.blocksHigh - 1);
                const int32_t value = c.dc[size_t(by) * size_t(c.blocksWide) + size_t(bx)] * c.quant;
                samples[i] = Clamp(((value + 4) >> 3) + 128);
            }
            if (grey)
                line[size_t(x)] = samples[0];
            else if (rgb)
            {
                line[3 * size_t(x)] = samples[2];
                line[3 * size_t(x) + 1] = samples[1];
                line[3 * size_t(x) + 2] = samples[0];
            }
            else
            {
                const int32_t yy = samples[0], cb = samples[1] - 128, cr = samples[2] - 128;
                line[3 * size_t(x)] = Clamp(yy + ((Fix(1.77200) * cb + kHalf) >> kScaleBits));
                line[3 * size_t(x) + 1] =
                    Clamp(yy + ((-Fix(0.34414) * cb + kHalf - Fix(0.71414) * cr) >> kScaleBits));
                line[3 * size_t(x) + 2] = Clamp(yy + ((Fix(1.40200) * cr + kHalf) >> kScaleBits));
            }
        }
        reducer.Add(line.data());
    }
    reducer.Finish();
    return f.damaged ? kDamaged : 0;
}

uint64_t JpegCoefficientBytes(int32_t width, int32_t height, const int* h, const int* v, int components)
{
    int hMax = 1, vMax = 1;
    for (int i = 0; i < components; ++i)
        hMax = std::max(hMax, h[i]), vMax = std::max(vMax, v[i]);
    const uint64_t mcusWide = (uint64_t(width) + 8 * uint64_t(hMax) - 1) / (8 * uint64_t(hMax));
    const uint64_t mcusHigh = (uint64_t(height) + 8 * uint64_t(vMax) - 1) / (8 * uint64_t(vMax));
    uint64_t blocks = 0;
    for (int i = 0; i < components; ++i)
        blocks += mcusWide * uint64_t(h[i]) * mcusHigh * uint64_t(v[i]);
    return blocks * 64 * 2;
}
} // namespace vorstd
