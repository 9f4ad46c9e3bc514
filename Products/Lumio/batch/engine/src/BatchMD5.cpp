// The MD5 digest (BatchMD5.h), after RFC 1321: four rounds of sixteen
// steps over each 64-byte block, the words taken little-endian.
#include "Products/Lumio/batch/engine/BatchMD5.h"

#include <cstring>

namespace
{
// n must lie between 1 and 31, since shifting a 32-bit word by 32 is undefined; the steps pass 4
// to 23.
inline DWORD RotateLeft(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

// The four auxiliary functions, in forms that need one operation less.
inline DWORD F(DWORD x, DWORD y, DWORD z) { return z ^ (x & (y ^ z)); }
// Takes x's bit where z has a 1 and y's bit where z has a 0.
inline DWORD G(DWORD x, DWORD y, DWORD z) { return y ^ (z & (x ^ y)); }
inline DWORD H(DWORD x, DWORD y, DWORD z) { return x ^ y ^ z; }
inline DWORD I(DWORD x, DWORD y, DWORD z) { return y ^ (x | ~z); }

// Overwrites a and leaves the other three, so callers change the order of the arguments instead of
// moving values. The sums must wrap at 32 bits, which unsigned DWORD arithmetic gives.
template <DWORD (*Function)(DWORD, DWORD, DWORD)>
inline void Step(DWORD& a, DWORD b, DWORD c, DWORD d, DWORD word, DWORD constant, int shift)
{
    a = b + RotateLeft(a + Function(b, c, d) + word + constant, shift);
}

// Reading byte by byte works at an unaligned address and on either byte order. The casts come
// before the shifts because a promoted p[3] of 0x80 or more would overflow a signed int. The bytes
// 01 02 00 00 give 0x00000201.
inline DWORD LittleEndianWord(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
} // namespace

CBatchMD5::CBatchMD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// Mixes exactly 64 bytes at block into m_state; the caller must have that many readable.
void CBatchMD5::Transform(const BYTE* block)
{
    DWORD x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LittleEndianWord(block + 4 * i);
    // The rounds work on copies, because the state from before the block is added back at the end.
    DWORD a = m_state[0];
    DWORD b = m_state[1];
    DWORD c = m_state[2];
    DWORD d = m_state[3];

    Step<F>(a, b, c, d, x[0], 0xd76aa478, 7);
    Step<F>(d, a, b, c, x[1], 0xe8c7b756, 12);
    Step<F>(c, d, a, b, x[2], 0x242070db, 17);
    Step<F>(b, c, d, a, x[3], 0xc1bdceee, 22);
    Step<F>(a, b, c, d, x[4], 0xf57c0faf, 7);
    Step<F>(d, a, b, c, x[5], 0x4787c62a, 12);
    Step<F>(c, d, a, b, x[6], 0xa8304613, 17);
    Step<F>(b, c, d, a, x[7], 0xfd469501, 22);
    Step<F>(a, b, c, d, x[8], 0x698098d8, 7);
    Step<F>(d, a, b, c, x[9], 0x8b44f7af, 12);
    Step<F>(c, d, a, b, x[10], 0xffff5bb1, 17);
    Step<F>(b, c, d, a, x[11], 0x895cd7be, 22);
    Step<F>(a, b, c, d, x[12], 0x6b901122, 7);
    Step<F>(d, a, b, c, x[13], 0xfd987193, 12);
    Step<F>(c, d, a, b, x[14], 0xa679438e, 17);
    Step<F>(b, c, d, a, x[15], 0x49b40821, 22);

    // The word index now goes up by 5 modulo 16 from 1: 1, 6, 11, then 16 becomes 0.
    Step<G>(a, b, c, d, x[1], 0xf61e2562, 5);
    Step<G>(d, a, b, c, x[6], 0xc040b340, 9);
    Step<G>(c, d, a, b, x[11], 0x265e5a51, 14);
    Step<G>(b, c, d, a, x[0], 0xe9b6c7aa, 20);
    Step<G>(a, b, c, d, x[5], 0xd62f105d, 5);
    Step<G>(d, a, b, c, x[10], 0x02441453, 9);
    Step<G>(c, d, a, b, x[15], 0xd8a1e681, 14);
    Step<G>(b, c, d, a, x[4], 0xe7d3fbc8, 20);
    Step<G>(a, b, c, d, x[9], 0x21e1cde6, 5);
    Step<G>(d, a, b, c, x[14], 0xc33707d6, 9);
    Step<G>(c, d, a, b, x[3], 0xf4d50d87, 14);
    Step<G>(b, c, d, a, x[8], 0x455a14ed, 20);
    Step<G>(a, b, c, d, x[13], 0xa9e3e905, 5);
    Step<G>(d, a, b, c, x[2], 0xfcefa3f8, 9);
    Step<G>(c, d, a, b, x[7], 0x676f02d9, 14);
    Step<G>(b, c, d, a, x[12], 0x8d2a4c8a, 20);

    // Here the index goes up by 3 from 5: 5, 8, 11, 14, then 17 becomes 1.
    Step<H>(a, b, c, d, x[5], 0xfffa3942, 4);
    Step<H>(d, a, b, c, x[8], 0x8771f681, 11);
    Step<H>(c, d, a, b, x[11], 0x6d9d6122, 16);
    Step<H>(b, c, d, a, x[14], 0xfde5380c, 23);
    Step<H>(a, b, c, d, x[1], 0xa4beea44, 4);
    Step<H>(d, a, b, c, x[4], 0x4bdecfa9, 11);
    Step<H>(c, d, a, b, x[7], 0xf6bb4b60, 16);
    Step<H>(b, c, d, a, x[10], 0xbebfbc70, 23);
    Step<H>(a, b, c, d, x[13], 0x289b7ec6, 4);
    Step<H>(d, a, b, c, x[0], 0xeaa127fa, 11);
    Step<H>(c, d, a, b, x[3], 0xd4ef3085, 16);
    Step<H>(b, c, d, a, x[6], 0x04881d05, 23);
    Step<H>(a, b, c, d, x[9], 0xd9d4d039, 4);
    Step<H>(d, a, b, c, x[12], 0xe6db99e5, 11);
    Step<H>(c, d, a, b, x[15], 0x1fa27cf8, 16);
    Step<H>(b, c, d, a, x[2], 0xc4ac5665, 23);

    // The last round goes up by 7 from 0: 0, 7, 14, then 21 becomes 5.
    Step<I>(a, b, c, d, x[0], 0xf4292244, 6);
    Step<I>(d, a, b, c, x[7], 0x432aff97, 10);
    Step<I>(c, d, a, b, x[14], 0xab9423a7, 15);
    Step<I>(b, c, d, a, x[5], 0xfc93a039, 21);
    Step<I>(a, b, c, d, x[12], 0x655b59c3, 6);
    Step<I>(d, a, b, c, x[3], 0x8f0ccc92, 10);
    Step<I>(c, d, a, b, x[10], 0xffeff47d, 15);
    Step<I>(b, c, d, a, x[1], 0x85845dd1, 21);
    Step<I>(a, b, c, d, x[8], 0x6fa87e4f, 6);
    Step<I>(d, a, b, c, x[15], 0xfe2ce6e0, 10);
    Step<I>(c, d, a, b, x[6], 0xa3014314, 15);
    Step<I>(b, c, d, a, x[13], 0x4e0811a1, 21);
    Step<I>(a, b, c, d, x[4], 0xf7537e82, 6);
    Step<I>(d, a, b, c, x[11], 0xbd3af235, 10);
    Step<I>(c, d, a, b, x[2], 0x2ad7d2bb, 15);
    Step<I>(b, c, d, a, x[9], 0xeb86d391, 21);

    // Each step can be undone, so without this addition a block could be run backwards from its
    // result.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

// Splitting the data over several calls gives the same digest as one call, since an unfinished
// block waits in m_buffer.
void CBatchMD5::Update(const void* data, std::size_t length)
{
    const BYTE* input = static_cast<const BYTE*>(data);
    // Bytes waiting from earlier calls, read before the count moves on. After 70 bytes the count
    // is 560 bits, and 70 & 63 leaves 6.
    std::size_t held = (m_count[0] >> 3) & 63;
    // The 64-bit bit count, in two halves.
    const unsigned long long bits = (static_cast<unsigned long long>(m_count[1]) << 32 | m_count[0]) +
                                    (static_cast<unsigned long long>(length) << 3);
    m_count[0] = static_cast<DWORD>(bits);
    m_count[1] = static_cast<DWORD>(bits >> 32);
    // Waiting bytes go first: with 6 held and 100 coming in, 58 complete the block and 42 go on
    // below.
    if (held > 0)
    {
        const std::size_t room = 64 - held;
        if (length < room)
        {
            std::memcpy(m_buffer + held, input, length);
            return;
        }
        std::memcpy(m_buffer + held, input, room);
        Transform(m_buffer);
        input += room;
        length -= room;
    }
    for (; length >= 64; input += 64, length -= 64)
        Transform(input);
    if (length > 0)
        std::memcpy(m_buffer, input, length);
}

// Pads through Update and does not reset the state, so an object yields one digest.
CString CBatchMD5::GetHexDigest()
{
    // Saved before padding, because Update counts the padding bytes too.
    BYTE count[8];
    for (int i = 0; i < 8; ++i)
        count[i] = static_cast<BYTE>(m_count[i / 4] >> (8 * (i % 4)));
    const std::size_t held = (m_count[0] >> 3) & 63;
    static const BYTE padding[64] = {0x80};
    // Pads to 56 modulo 64 with at least the 0x80 byte: 3 held take 53, 56 held take a full 64.
    // The count's 8 bytes then complete the last block, so Update transforms it.
    Update(padding, held < 56 ? 56 - held : 120 - held);
    Update(count, 8);

    static const WCHAR digits[] = u"0123456789abcdef";
    WCHAR text[33];
    for (int i = 0; i < 16; ++i)
    {
        // The lowest byte of a state word is printed first, so 0x67452301 would read "01234567".
        const BYTE byte = static_cast<BYTE>(m_state[i / 4] >> (8 * (i % 4)));
        text[2 * i] = digits[byte >> 4];
        text[2 * i + 1] = digits[byte & 15];
    }
    text[32] = 0;
    return CString(text);
}

CString CBatchMD5::DigestHex(const void* data, std::size_t length)
{
    CBatchMD5 md5;
    md5.Update(data, length);
    return md5.GetHexDigest();
}
