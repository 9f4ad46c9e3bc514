/*
 * Converts single rows of pixels between depths and layouts: grey, 5-5-5, palette indices, 24, 32
 * and 64-bit colour. Each call handles width pixels and knows nothing of strides or pictures, so
 * the caller walks the rows and supplies buffers that are large enough and do not overlap. Three
 * conversions pick an SSSE3 form at run time; it handles blocks of 16 pixels and leaves the
 * remainder to the plain loop, so both forms must give the same bytes. Colour is blue first at 24
 * bits but red first at 64.
 */
#include "PixelRows.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards every use of the intrinsics; on other processors only the plain loops are built.
#define LUMIO_PIXELROWS_X86 1
#endif

namespace pixelrows
{

namespace
{
// Assembles the value bytewise, low byte first, so p needs no alignment and the host's byte order
// does not matter.
inline unsigned Load16(const BYTE* p)
{
    return p[0] | (static_cast<unsigned>(p[1]) << 8);
}
inline void Store16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>(v >> 8);
}
} // namespace

namespace
{
// The weights add up to 1024, so the shift by 10 divides by their sum and white stays 255. Pure
// red gives 306 * 255 = 78030, shifted to 76.
void BGRToGreyPlain(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<BYTE>((601 * in[3 * x + 1] + 306 * in[3 * x + 2] + 117 * in[3 * x]) >> 10);
}

#ifdef LUMIO_PIXELROWS_X86
// The compiler does not vectorise loads of every third byte, so this form
// gathers the components with byte shuffles: 16 pixels a step, the same
// integer arithmetic as the plain loop, hence the same bytes.
// Grey of the four pixels in the low 12 bytes of v, as four 32-bit lanes.
__attribute__((target("ssse3"))) inline __m128i GreyOfFour(__m128i v)
{
    // An index of -1 yields a zero byte, which widens each sample to 16 bits. The multiply-add
    // then joins green and red of one pixel in one 32-bit lane.
    const __m128i pickGreenRed = _mm_setr_epi8(1, -1, 2, -1, 4, -1, 5, -1, 7, -1, 8, -1, 10, -1, 11, -1);
    const __m128i pickBlue = _mm_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m128i weightsGreenRed = _mm_setr_epi16(601, 306, 601, 306, 601, 306, 601, 306);
    const __m128i weightBlue = _mm_setr_epi16(117, 0, 117, 0, 117, 0, 117, 0);
    const __m128i gr = _mm_madd_epi16(_mm_shuffle_epi8(v, pickGreenRed), weightsGreenRed);
    const __m128i b = _mm_madd_epi16(_mm_shuffle_epi8(v, pickBlue), weightBlue);
    return _mm_srli_epi32(_mm_add_epi32(gr, b), 10);
}

__attribute__((target("ssse3"))) void BGRToGreySSSE3(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    auto four = GreyOfFour;
    int x = 0;
    // Sixteen pixels are 48 bytes, exactly three loads, so no load reaches past the row.
    for (; x + 16 <= width; x += 16)
    {
        const BYTE* p = in + 3 * x;
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i g0 = four(a0);
        // Pixels straddle the registers: bytes 12 to 23 hold pixels 4 to 7, bytes 24 to 35 pixels
        // 8 to 11, and bytes 36 to 47 the last four. Each shift brings its group down to the low
        // 12 bytes GreyOfFour reads.
        const __m128i g1 = four(_mm_alignr_epi8(a1, a0, 12));
        const __m128i g2 = four(_mm_alignr_epi8(a2, a1, 8));
        const __m128i g3 = four(_mm_srli_si128(a2, 4));
        // The lanes hold at most 255, so the saturating packs narrow them without changing a
        // value.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(g0, g1), _mm_packs_epi32(g2, g3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
    }
    BGRToGreyPlain(in + 3 * x, out + x, width - x);
}

// Asked once and kept. The SSSE3 functions are compiled for that instruction set regardless of the
// build's baseline, so they may run only after this returns true.
bool HasSSSE3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif
} // namespace

void BGRToGrey(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
#ifdef LUMIO_PIXELROWS_X86
    if (HasSSSE3())
    {
        BGRToGreySSSE3(in, out, width);
        return;
    }
#endif
    BGRToGreyPlain(in, out, width);
}

// Five bits are shifted up without filling the low three, so 31 becomes 248, not 255. The top bit
// of the word is ignored.
void Row555To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const unsigned w = Load16(in + 2 * x);
        out[3 * x] = static_cast<BYTE>((w & 31) << 3);
        out[3 * x + 1] = static_cast<BYTE>(((w >> 5) & 31) << 3);
        out[3 * x + 2] = static_cast<BYTE>(((w >> 10) & 31) << 3);
    }
}

namespace
{
// Packed indices start at the high end of a byte. For 1 bit, x = 10 reads byte 1 shifted right by
// 5; for 4 bits, even x takes the high half. Any other depth is read as one byte per index.
inline int IndexAt(const BYTE* in, int bits, int x)
{
    switch (bits)
    {
    case 1:
        return (in[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (in[x >> 1] & 15) : (in[x >> 1] >> 4);
    default:
        return in[x];
    }
}
} // namespace

// Indices are not range-checked, so table needs an entry for every index the row can contain.
// Entries are copied in their own byte order.
void IndicesTo24(const BYTE* __restrict in, int bits, const BYTE (*table)[3], BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE* e = table[IndexAt(in, bits, x)];
        out[3 * x] = e[0];
        out[3 * x + 1] = e[1];
        out[3 * x + 2] = e[2];
    }
}

void IndicesToGrey(const BYTE* __restrict in, int bits, const BYTE* greyOfIndex, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = greyOfIndex[IndexAt(in, bits, x)];
}

void UnpackIndices(const BYTE* __restrict in, int bits, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<BYTE>(IndexAt(in, bits, x));
}

// Undoes UnpackIndices for 1 and 4 bits; any depth other than 1 is packed as 4. The row is cleared
// first because indices are ORed in, which also zeroes the padding, so rowBytes must cover the
// packed width. Indices 3 and 10 at 4 bits give the byte 0x3A.
void PackIndices(const BYTE* __restrict in, int bits, BYTE* __restrict out, int width, int rowBytes)
{
    std::memset(out, 0, static_cast<size_t>(rowBytes));
    if (bits == 1)
    {
        for (int x = 0; x < width; ++x)
            out[x >> 3] = static_cast<BYTE>(out[x >> 3] | ((in[x] & 1) << (7 - (x & 7))));
    }
    else
    {
        for (int x = 0; x < width; ++x)
            out[x >> 1] = static_cast<BYTE>(out[x >> 1] | ((in[x] & 15) << ((x & 1) ? 0 : 4)));
    }
}

namespace
{
// Each component becomes the high byte of a 16-bit sample. Bytes 6 and 7 of every pixel are left
// as they were, so a caller that needs the fourth sample must set it.
void Row24To48Plain(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        BYTE* o = out + 8 * x;
        o[0] = 0;
        o[1] = in[3 * x + 2]; // red
        o[2] = 0;
        o[3] = in[3 * x + 1]; // green
        o[4] = 0;
        o[5] = in[3 * x];     // blue
    }
}

#ifdef LUMIO_PIXELROWS_X86
// Four pixels (the low 12 bytes of v) to four 64-bit pixels in two stores.
__attribute__((target("ssse3"))) inline void WidenFour(__m128i v, const __m128i& first, const __m128i& second,
                                                       BYTE* out)
{
    // The fourth sample keeps what the buffer held: it carries nothing.
    const __m128i keepFourth = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    __m128i* o = reinterpret_cast<__m128i*>(out);
    // The shuffle leaves zeros in the fourth sample, so ORing in the old bytes restores it
    // exactly.
    _mm_storeu_si128(o, _mm_or_si128(_mm_shuffle_epi8(v, first), _mm_and_si128(_mm_loadu_si128(o), keepFourth)));
    _mm_storeu_si128(o + 1,
                     _mm_or_si128(_mm_shuffle_epi8(v, second), _mm_and_si128(_mm_loadu_si128(o + 1), keepFourth)));
}

__attribute__((target("ssse3"))) void Row24To48SSSE3(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    // Each mask puts two pixels in red, green, blue order with a zero low byte per sample; first
    // takes pixels 0 and 1 of the four, second pixels 2 and 3.
    const __m128i first = _mm_setr_epi8(-1, 2, -1, 1, -1, 0, -1, -1, -1, 5, -1, 4, -1, 3, -1, -1);
    const __m128i second = _mm_setr_epi8(-1, 8, -1, 7, -1, 6, -1, -1, -1, 11, -1, 10, -1, 9, -1, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16)
    {
        const BYTE* p = in + 3 * x;
        BYTE* o = out + 8 * x;
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        WidenFour(a0, first, second, o);
        WidenFour(_mm_alignr_epi8(a1, a0, 12), first, second, o + 32);
        WidenFour(_mm_alignr_epi8(a2, a1, 8), first, second, o + 64);
        WidenFour(_mm_srli_si128(a2, 4), first, second, o + 96);
    }
    Row24To48Plain(in + 3 * x, out + 8 * x, width - x);
}
#endif
} // namespace

void Row24To48(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
#ifdef LUMIO_PIXELROWS_X86
    if (HasSSSE3())
    {
        Row24To48SSSE3(in, out, width);
        return;
    }
#endif
    Row24To48Plain(in, out, width);
}

// Keeps the high bytes and restores blue-first order, so a row widened by Row24To48 comes back
// unchanged.
void Row48To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE* p = in + 8 * x;
        out[3 * x] = p[5];
        out[3 * x + 1] = p[3];
        out[3 * x + 2] = p[1];
    }
}

namespace
{
void Row32To24Plain(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        out[3 * x] = in[4 * x];
        out[3 * x + 1] = in[4 * x + 1];
        out[3 * x + 2] = in[4 * x + 2];
    }
}

#ifdef LUMIO_PIXELROWS_X86
__attribute__((target("ssse3"))) void Row32To24SSSE3(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    // Four pixels of 4 bytes to 12 bytes at the bottom of a register.
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16)
    {
        const __m128i* p = reinterpret_cast<const __m128i*>(in + 4 * x);
        const __m128i b0 = _mm_shuffle_epi8(_mm_loadu_si128(p), drop);
        const __m128i b1 = _mm_shuffle_epi8(_mm_loadu_si128(p + 1), drop);
        const __m128i b2 = _mm_shuffle_epi8(_mm_loadu_si128(p + 2), drop);
        const __m128i b3 = _mm_shuffle_epi8(_mm_loadu_si128(p + 3), drop);
        __m128i* o = reinterpret_cast<__m128i*>(out + 3 * x);
        // Four 12-byte groups close up into three 16-byte stores: 12 + 4, 8 + 8, then 4 + 12. The
        // zeros that drop leaves in the top four bytes keep the ORs from mixing neighbouring
        // groups.
        _mm_storeu_si128(o, _mm_or_si128(b0, _mm_slli_si128(b1, 12)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_srli_si128(b1, 4), _mm_slli_si128(b2, 8)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_srli_si128(b2, 8), _mm_slli_si128(b3, 4)));
    }
    Row32To24Plain(in + 4 * x, out + 3 * x, width - x);
}
#endif
} // namespace

void Row32To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
#ifdef LUMIO_PIXELROWS_X86
    if (HasSSSE3())
    {
        Row32To24SSSE3(in, out, width);
        return;
    }
#endif
    Row32To24Plain(in, out, width);
}

void Grey8To16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        out[2 * x] = 0;
        out[2 * x + 1] = in[x];
    }
}

// Only the high byte survives, without rounding: 0x12FF becomes 0x12.
void Grey16To24(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE v = in[2 * x + 1];
        out[3 * x] = v;
        out[3 * x + 1] = v;
        out[3 * x + 2] = v;
    }
}

void Grey16To8(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = in[2 * x + 1];
}

// Unlike Row24To48, this writes the fourth sample too, at its maximum.
void Grey16ToRGB16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const unsigned v = Load16(in + 2 * x);
        BYTE* o = out + 8 * x;
        Store16(o, v);
        Store16(o + 2, v);
        Store16(o + 4, v);
        Store16(o + 6, 65535);
    }
}

// Scales to the full 16-bit range, so white comes out at about 65535, whereas BGRToGrey followed
// by Grey8To16 gives 65280.
void RGB24ToGrey16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const double grey = (0.11 * in[3 * x] + 0.59 * in[3 * x + 1] + 0.3 * in[3 * x + 2]) / 255.0 * 65535.0;
        unsigned v = static_cast<unsigned>(grey);
        // The clamp matters because Store16 keeps only 16 bits: 65536 would be stored as 0.
        Store16(out + 2 * x, v > 65535 ? 65535 : v);
    }
}

// Red is the first sample here, so the weights run in the opposite order to RGB24ToGrey16. The
// fourth sample is not read.
void RGB16ToGrey16(const BYTE* __restrict in, BYTE* __restrict out, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const BYTE* p = in + 8 * x;
        const double grey = 0.11 * Load16(p + 4) + 0.59 * Load16(p + 2) + 0.3 * Load16(p);
        unsigned v = static_cast<unsigned>(grey);
        Store16(out + 2 * x, v > 65535 ? 65535 : v);
    }
}

} // namespace pixelrows
