/*
 * Draws triangles and clears into the surfaces' stores on the processor, split by rows over a
 * worker pool. Each triangle is first reduced to edge functions and screen bounds; then each row
 * finds its run of covered pixels and either copies or mixes texels directly or goes through
 * sampling, tests and blending pixel by pixel. Triangles keep their order within a row, and a row
 * belongs to one band, so the bands need no locks. Clears of a whole surface are only noted in the
 * store, and the next draw or reader carries them out.
 */
#include "Rasterizer.h"

#include "Platform/win32/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace present
{
namespace
{

std::atomic<int> g_bands{0}; // 0: one per processor

int BandCount(int rows)
{
    int bands = g_bands.load();
    // Zero or less asks for one band per processor. hardware_concurrency may answer 0 when it does
    // not know, hence the lower bound of one.
    if (bands <= 0)
        bands = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    constexpr int kRowsPerBand = 32; // below this a band costs more than it saves
    // With 8 processors, 100 rows give 100 / 32 = 3 bands, and 20 rows give one. The bound below
    // keeps bands - 1, which ForEachBand passes to the pool, within kMaxPoolWorkers.
    bands = std::min(bands, std::max(1, rows / kRowsPerBand));
    return std::min(bands, win32::kMaxPoolWorkers + 1);
}

// Rows [top, bottom) of the viewport split into bands, each run by `body(top, bottom)`.
template <typename Body>
void ForEachBand(int top, int bottom, Body&& body)
{
    const int rows = bottom - top;
    if (rows <= 0)
        return;
    const int bands = BandCount(rows);
    if (bands == 1)
    {
        // A single band runs on the calling thread without touching the pool.
        body(top, bottom);
        return;
    }
    // Bodies may run at the same time on several threads, so each may write only to its own rows.
    // The task refers to locals of this call, so it depends on RunPoolTasks returning only after
    // the last band has finished.
    auto task = [&](int band, int /*slot*/) {
        // Each band starts where the one before ends, so no row is lost or done twice: 100 rows in
        // 3 bands give 0..33, 33..66 and 66..100, the ends excluded. The product is taken in 64
        // bits so that it cannot overflow.
        const int from = top + static_cast<int>(static_cast<long long>(rows) * band / bands);
        const int to = top + static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands);
        body(from, to);
    };
    win32::RunPoolTasks(bands, bands - 1, task);
}

struct Colour
{
    float r, g, b, a; // 0..255
};

// Splits a 0xAARRGGBB word into floats. Without an alpha channel the top byte is ignored and alpha
// reads as opaque: 0x80FF4000 gives alpha 128 with the channel and 255 without it.
inline Colour Unpack(std::uint32_t argb, bool hasAlpha)
{
    return {static_cast<float>((argb >> 16) & 0xFF), static_cast<float>((argb >> 8) & 0xFF),
            static_cast<float>(argb & 0xFF), hasAlpha ? static_cast<float>(argb >> 24) : 255.0f};
}

// Rounds to the nearest level and clamps, which blending relies on: a sum of 300 is stored as 255
// and a difference of -20 as 0.
inline int Level(float v)
{
    const int level = static_cast<int>(v + 0.5f);
    return level < 0 ? 0 : (level > 255 ? 255 : level);
}

// The incoming value stands on the left and the stored one on the right, so D3DCMP_LESS passes a
// fragment nearer than the depth already there. An unknown function passes, like D3DCMP_ALWAYS.
template <typename T>
inline bool Compare(DWORD func, T a, T b)
{
    switch (func)
    {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < b;
    case D3DCMP_EQUAL: return a == b;
    case D3DCMP_LESSEQUAL: return a <= b;
    case D3DCMP_GREATER: return a > b;
    case D3DCMP_NOTEQUAL: return a != b;
    case D3DCMP_GREATEREQUAL: return a >= b;
    default: return true; // D3DCMP_ALWAYS
    }
}

inline std::uint8_t StencilOp(DWORD op, std::uint8_t value, std::uint8_t ref)
{
    switch (op)
    {
    case D3DSTENCILOP_ZERO: return 0;
    case D3DSTENCILOP_REPLACE: return ref;
    case D3DSTENCILOP_INCRSAT: return value == 255 ? 255 : value + 1;
    case D3DSTENCILOP_DECRSAT: return value == 0 ? 0 : value - 1;
    case D3DSTENCILOP_INVERT: return static_cast<std::uint8_t>(~value);
    // Unlike the saturating pair above, these wrap: 255 goes up to 0, and 0 goes down to 255.
    case D3DSTENCILOP_INCR: return static_cast<std::uint8_t>(value + 1);
    case D3DSTENCILOP_DECR: return static_cast<std::uint8_t>(value - 1);
    default: return value; // D3DSTENCILOP_KEEP
    }
}

// One blend factor for the four channels (0..1 each).
struct Factor
{
    float r, g, b, a;
};

// Channels come in as 0..255 and are scaled to 0..1 here, while the colours they multiply stay in
// 0..255. A target without alpha is unpacked with 255, so its D3DBLEND_DESTALPHA factor is one and
// the inverse is zero.
inline Factor BlendFactor(DWORD blend, const Colour& s, const Colour& d, const Colour& constant)
{
    constexpr float k = 1.0f / 255.0f;
    switch (blend)
    {
    case D3DBLEND_ZERO: return {0, 0, 0, 0};
    case D3DBLEND_ONE: return {1, 1, 1, 1};
    case D3DBLEND_SRCCOLOR: return {s.r * k, s.g * k, s.b * k, s.a * k};
    case D3DBLEND_INVSRCCOLOR: return {1 - s.r * k, 1 - s.g * k, 1 - s.b * k, 1 - s.a * k};
    case D3DBLEND_SRCALPHA: return {s.a * k, s.a * k, s.a * k, s.a * k};
    case D3DBLEND_INVSRCALPHA: return {1 - s.a * k, 1 - s.a * k, 1 - s.a * k, 1 - s.a * k};
    case D3DBLEND_DESTALPHA: return {d.a * k, d.a * k, d.a * k, d.a * k};
    case D3DBLEND_INVDESTALPHA: return {1 - d.a * k, 1 - d.a * k, 1 - d.a * k, 1 - d.a * k};
    case D3DBLEND_DESTCOLOR: return {d.r * k, d.g * k, d.b * k, d.a * k};
    case D3DBLEND_INVDESTCOLOR: return {1 - d.r * k, 1 - d.g * k, 1 - d.b * k, 1 - d.a * k};
    case D3DBLEND_SRCALPHASAT:
    {
        // With source alpha 204 and target alpha 102 this is min(0.8, 0.6) = 0.6 for the colour
        // channels; alpha itself keeps factor one.
        const float f = std::min(s.a * k, 1 - d.a * k);
        return {f, f, f, 1};
    }
    case D3DBLEND_BLENDFACTOR: return {constant.r * k, constant.g * k, constant.b * k, constant.a * k};
    case D3DBLEND_INVBLENDFACTOR:
        return {1 - constant.r * k, 1 - constant.g * k, 1 - constant.b * k, 1 - constant.a * k};
    default: return {1, 1, 1, 1};
    }
}

// The result may leave 0..255 in either direction; Level brings it back when the pixel is packed.
inline float BlendOp(DWORD op, float s, float d)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT: return s - d;
    case D3DBLENDOP_REVSUBTRACT: return d - s;
    case D3DBLENDOP_MIN: return std::min(s, d);
    case D3DBLENDOP_MAX: return std::max(s, d);
    default: return s + d;
    }
}

// Texel fetches of stage 0 with its addressing.
class Sampler
{
public:
    // Store() is called once here, before the bands start, so that pending clears are filled and
    // newer OpenGL pixels fetched before several threads read the texture. With no texture the
    // sampler is not Present, and the other methods must not be called.
    Sampler(const DrawState& state, bool minifying)
        : m_store(state.texture ? &state.texture->Store() : nullptr)
    {
        if (!m_store)
            return;
        m_alpha = m_store->HasAlpha();
        const DWORD filter =
            minifying ? state.samplerStates[D3DSAMP_MINFILTER] : state.samplerStates[D3DSAMP_MAGFILTER];
        // Any filter other than D3DTEXF_LINEAR takes the nearest texel.
        m_linear = filter == D3DTEXF_LINEAR;
        m_addressU = state.samplerStates[D3DSAMP_ADDRESSU];
        m_addressV = state.samplerStates[D3DSAMP_ADDRESSV];
        m_border = state.samplerStates[D3DSAMP_BORDERCOLOR];
    }

    bool Present() const { return m_store != nullptr; }
    int Width() const { return m_store->width; }
    int Height() const { return m_store->height; }
    // Texel (x, y) with the stage's addressing.
    Colour FetchTexel(int x, int y) const { return Fetch(x, y); }

    Colour Sample(float u, float v) const
    {
        const float x = u * m_store->width;
        const float y = v * m_store->height;
        if (!m_linear)
            return Fetch(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        // Texel centres lie at half positions, so half a texel is taken off before splitting into
        // index and fraction. With width 4 and u = 0.5, x is 2.0 and fx0 is 1.5: texels 1 and 2
        // are mixed half and half.
        const float fx0 = x - 0.5f;
        const float fy0 = y - 0.5f;
        // floor, not a plain cast, because a cast rounds toward zero and would turn -0.5 into
        // texel 0 instead of -1.
        const float x0f = std::floor(fx0);
        const float y0f = std::floor(fy0);
        const float fx = fx0 - x0f;
        const float fy = fy0 - y0f;
        const int x0 = static_cast<int>(x0f);
        const int y0 = static_cast<int>(y0f);
        Colour c00, c10, c01, c11;
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < m_store->width && y0 + 1 < m_store->height)
        {
            // All four inside: every addressing mode reads them as they are.
            const std::uint32_t* row = m_store->Row(y0) + x0;
            const std::uint32_t* next = row + m_store->width;
            c00 = Unpack(row[0], m_alpha);
            c10 = Unpack(row[1], m_alpha);
            c01 = Unpack(next[0], m_alpha);
            c11 = Unpack(next[1], m_alpha);
        }
        else
        {
            // At least one of the four lies outside the picture, so each goes through the
            // addressing modes by itself; at a wrapped edge the mix takes in texels from the
            // opposite side.
            c00 = Fetch(x0, y0);
            c10 = Fetch(x0 + 1, y0);
            c01 = Fetch(x0, y0 + 1);
            c11 = Fetch(x0 + 1, y0 + 1);
        }
        // The four weights add up to one, so an even area keeps its colour.
        const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
        return {c00.r * w00 + c10.r * w10 + c01.r * w01 + c11.r * w11,
                c00.g * w00 + c10.g * w10 + c01.g * w01 + c11.g * w11,
                c00.b * w00 + c10.b * w10 + c01.b * w01 + c11.b * w11,
                c00.a * w00 + c10.a * w10 + c01.a * w01 + c11.a * w11};
    }

private:
    static int Address(DWORD mode, int i, int size, bool& outside)
    {
        switch (mode)
        {
        case D3DTADDRESS_WRAP:
        {
            // The remainder of a negative number is negative in C++: for size 4, index -1 gives -1
            // and is moved to 3.
            const int m = i % size;
            return m < 0 ? m + size : m;
        }
        case D3DTADDRESS_MIRROR:
        {
            // One period is the picture followed by its mirror image. For size 4, index 4 gives 7
            // - 4 = 3 and index -1 becomes 7, then 0, so edge texels appear twice in a row.
            const int period = 2 * size;
            int m = i % period;
            if (m < 0)
                m += period;
            return m < size ? m : period - 1 - m;
        }
        case D3DTADDRESS_BORDER:
            if (i < 0 || i >= size)
                outside = true;
            // The index is clamped even when outside is set, so the returned value is valid on its
            // own; Fetch then drops it for the border colour.
            return std::clamp(i, 0, size - 1);
        default: return std::clamp(i, 0, size - 1); // D3DTADDRESS_CLAMP
        }
    }

    Colour Fetch(int x, int y) const
    {
        if (x >= 0 && y >= 0 && x < m_store->width && y < m_store->height)
            return Unpack(m_store->Row(y)[x], m_alpha);
        bool outside = false;
        const int ax = Address(m_addressU, x, m_store->width, outside);
        const int ay = Address(m_addressV, y, m_store->height, outside);
        // One axis outside is enough for the border colour. That colour carries its own alpha even
        // when the texture has none.
        if (outside)
            return Unpack(m_border, true);
        return Unpack(m_store->Row(ay)[ax], m_alpha);
    }

    const PixelStore* m_store;
    bool m_alpha = false;
    bool m_linear = false;
    DWORD m_addressU = D3DTADDRESS_WRAP;
    DWORD m_addressV = D3DTADDRESS_WRAP;
    DWORD m_border = 0;
};

// The per-pixel work after a fragment's colour is known.
class PixelPipeline
{
public:
    // Reads the render states once per draw, so that Shade has only flags to look at. It keeps
    // references into the state, which must outlive it.
    explicit PixelPipeline(const DrawState& state) : m_state(state), m_rs(state.renderStates)
    {
        // The target is taken with its clear perhaps still pending, because RasterizeTriangles
        // fills that row by row. The depth-stencil store below has no such treatment and is taken
        // through Store(), filled, before the first test reads it.
        m_target = &state.target->UnfilledStore();
        m_targetAlpha = m_target->HasAlpha();
        m_alphaTest = m_rs[D3DRS_ALPHATESTENABLE] != 0;
        // Without a depth-stencil surface both tests count as switched off, whatever the render
        // states say.
        m_stencil = m_rs[D3DRS_STENCILENABLE] != 0 && state.depthStencil != nullptr;
        m_depth = m_rs[D3DRS_ZENABLE] != 0 && state.depthStencil != nullptr;
        m_ds = m_stencil || m_depth ? &state.depthStencil->Store() : nullptr;
        m_blend = m_rs[D3DRS_ALPHABLENDENABLE] != 0;
        m_constant = Unpack(m_rs[D3DRS_BLENDFACTOR], true);
        m_writeMask = m_rs[D3DRS_COLORWRITEENABLE] & 0xF;
        m_stencilRef = static_cast<std::uint8_t>(m_rs[D3DRS_STENCILREF]);
        m_stencilMask = static_cast<std::uint8_t>(m_rs[D3DRS_STENCILMASK]);
        m_stencilWriteMask = static_cast<std::uint8_t>(m_rs[D3DRS_STENCILWRITEMASK]);
        m_plain = !m_alphaTest && !m_stencil && !m_depth && !m_blend && m_writeMask == 0xF;
    }

    // The fragment at (x, y) with colour `c` (0..255) and depth z.
    void Shade(int x, int y, Colour c, float z) const
    {
        if (m_plain)
        {
            // Nothing to test or mix: the colour is written as it is.
            m_target->colour[static_cast<size_t>(y) * m_target->width + x] =
                (static_cast<std::uint32_t>(m_targetAlpha ? Level(c.a) : 255) << 24) |
                (static_cast<std::uint32_t>(Level(c.r)) << 16) | (static_cast<std::uint32_t>(Level(c.g)) << 8) |
                static_cast<std::uint32_t>(Level(c.b));
            return;
        }
        // The alpha test comes first, so a rejected fragment leaves stencil and depth untouched.
        // It compares the rounded level, not the float.
        if (m_alphaTest && !Compare<unsigned>(m_rs[D3DRS_ALPHAFUNC], static_cast<unsigned>(Level(c.a)),
                                              m_rs[D3DRS_ALPHAREF] & 0xFF))
            return;
        const size_t at = static_cast<size_t>(y) * m_target->width + x;
        if (m_stencil || m_depth)
        {
            std::uint8_t& stencil = m_ds->stencil[at];
            // The reference is the left operand: D3DCMP_LESS passes where the masked reference is
            // below the masked stored value.
            if (m_stencil && !Compare<unsigned>(m_rs[D3DRS_STENCILFUNC], m_stencilRef & m_stencilMask, stencil & m_stencilMask))
            {
                // A failed stencil test still updates the stencil, and the depth is not looked at.
                WriteStencil(stencil, m_rs[D3DRS_STENCILFAIL]);
                return;
            }
            if (m_depth)
            {
                float& depth = m_ds->depth[at];
                if (!Compare<float>(m_rs[D3DRS_ZFUNC], z, depth))
                {
                    // This fragment passed the stencil test but failed on depth, which has its own
                    // stencil operation.
                    if (m_stencil)
                        WriteStencil(stencil, m_rs[D3DRS_STENCILZFAIL]);
                    return;
                }
                if (m_rs[D3DRS_ZWRITEENABLE])
                    depth = z;
            }
            if (m_stencil)
                WriteStencil(stencil, m_rs[D3DRS_STENCILPASS]);
        }
        std::uint32_t& pixel = m_target->colour[at];
        Colour out = c;
        if (m_blend)
        {
            // With D3DBLEND_SRCALPHA and D3DBLEND_INVSRCALPHA, a source red of 200 with alpha 128
            // over a red of 100 gives 100.4 + 49.8 = 150.2, stored as 150.
            const Colour d = Unpack(pixel, m_targetAlpha);
            const Factor fs = BlendFactor(m_rs[D3DRS_SRCBLEND], c, d, m_constant);
            const Factor fd = BlendFactor(m_rs[D3DRS_DESTBLEND], c, d, m_constant);
            const DWORD op = m_rs[D3DRS_BLENDOP];
            if (op == D3DBLENDOP_MIN || op == D3DBLENDOP_MAX)
                // Minimum and maximum compare the colours themselves: the
                // blend factors do not apply (as on the OpenGL back end).
                out = {BlendOp(op, c.r, d.r), BlendOp(op, c.g, d.g), BlendOp(op, c.b, d.b), BlendOp(op, c.a, d.a)};
            else
                out = {BlendOp(op, c.r * fs.r, d.r * fd.r), BlendOp(op, c.g * fs.g, d.g * fd.g),
                       BlendOp(op, c.b * fs.b, d.b * fd.b), BlendOp(op, c.a * fs.a, d.a * fd.a)};
        }
        // A target without alpha stores 255 in the top byte whatever the blending gave.
        std::uint32_t value = (static_cast<std::uint32_t>(m_targetAlpha ? Level(out.a) : 255) << 24) |
                              (static_cast<std::uint32_t>(Level(out.r)) << 16) |
                              (static_cast<std::uint32_t>(Level(out.g)) << 8) | static_cast<std::uint32_t>(Level(out.b));
        if (m_writeMask != 0xF)
        {
            // D3DCOLORWRITEENABLE: bit 0 red, 1 green, 2 blue, 3 alpha.
            std::uint32_t keep = 0;
            if (!(m_writeMask & 1))
                keep |= 0x00FF0000u;
            if (!(m_writeMask & 2))
                keep |= 0x0000FF00u;
            if (!(m_writeMask & 4))
                keep |= 0x000000FFu;
            if (!(m_writeMask & 8))
                keep |= 0xFF000000u;
            // Channels masked off keep the bits already in the pixel; a mask of 7 writes the
            // colour and leaves alpha alone.
            value = (value & ~keep) | (pixel & keep);
        }
        pixel = value;
    }

private:
    void WriteStencil(std::uint8_t& stencil, DWORD op) const
    {
        // Only bits in the write mask change. Replacing 0xA5 with reference 0x3C under mask 0x0F
        // gives 0xAC. The reference goes in unmasked, since the read mask belongs to the
        // comparison alone.
        const std::uint8_t changed = StencilOp(op, stencil, m_stencilRef);
        stencil = static_cast<std::uint8_t>((stencil & ~m_stencilWriteMask) | (changed & m_stencilWriteMask));
    }

    const DrawState& m_state;
    const DWORD* m_rs;
    PixelStore* m_target;
    PixelStore* m_ds;
    bool m_targetAlpha = false;
    bool m_alphaTest = false;
    bool m_stencil = false;
    bool m_depth = false;
    bool m_blend = false;
    Colour m_constant{};
    DWORD m_writeMask = 0xF;
    std::uint8_t m_stencilRef = 0;
    std::uint8_t m_stencilMask = 0xFF;
    std::uint8_t m_stencilWriteMask = 0xFF;
    bool m_plain = false; // no test, no blend, every channel written
};

// Spans of a picture drawn texel for texel in white (the slides, the
// fades) need neither the sampler nor the per-pixel pipeline when the
// pixel work is a copy or a mix by the blend factor: the same levels come
// from integers. With blend factor n of a channel, the float pipeline gives
// round((s n + d (255 - n)) / 255) (no sum lies within 0.002 of a tie), and
// round(x / 255) = (x + 128 + ((x + 128) >> 8)) >> 8 for x < 65536.
class TexelSpans
{
public:
    // Decides once per draw whether the short path can give what the pipeline would. Any early
    // return leaves the mode at None, and Takes then refuses every triangle, so Draw and Reaches
    // are not reached with null stores.
    explicit TexelSpans(const DrawState& state)
    {
        const DWORD* rs = state.renderStates;
        const bool depthStencil = state.depthStencil != nullptr;
        // Depth and stencil need work on each pixel and a partial write mask needs the old
        // channels, so such draws stay with the pipeline.
        if (!state.texture || !state.target || (depthStencil && (rs[D3DRS_STENCILENABLE] || rs[D3DRS_ZENABLE])) ||
            (rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF)
            return;
        m_target = &state.target->UnfilledStore();
        m_texture = &state.texture->Store();
        m_targetAlpha = m_target->HasAlpha();
        m_textureAlpha = m_texture->HasAlpha();
        // The alpha test (the sprites' "alpha above 0") sees 255 everywhere
        // on a picture without alpha: only a test that passes it is kept.
        constexpr unsigned kOpaque = 255;
        if (rs[D3DRS_ALPHATESTENABLE] &&
            (m_textureAlpha || !Compare<unsigned>(rs[D3DRS_ALPHAFUNC], kOpaque, rs[D3DRS_ALPHAREF] & 0xFF)))
            return;
        const DWORD src = rs[D3DRS_SRCBLEND], dest = rs[D3DRS_DESTBLEND], op = rs[D3DRS_BLENDOP];
        // Factors one and zero copy only where the operation adds or takes
        // the (zero) destination away; the reverse, minimum and maximum do not.
        if (!rs[D3DRS_ALPHABLENDENABLE] ||
            (src == D3DBLEND_ONE && dest == D3DBLEND_ZERO && (op == D3DBLENDOP_ADD || op == D3DBLENDOP_SUBTRACT)))
            m_mode = Mode::Copy;
        else if (op == D3DBLENDOP_ADD &&
                 ((src == D3DBLEND_BLENDFACTOR && dest == D3DBLEND_INVBLENDFACTOR) ||
                  (src == D3DBLEND_INVBLENDFACTOR && dest == D3DBLEND_BLENDFACTOR)))
        {
            m_mode = Mode::Mix;
            const DWORD constant = rs[D3DRS_BLENDFACTOR];
            for (int channel = 0; channel < 4; ++channel) // B, G, R, A as they lie in memory
            {
                // The two weights of a channel add up to 255, which Draw needs to stay within 16
                // bits. A factor byte of 64 gives weights 64 and 191, or 191 and 64 when the
                // source takes the inverse.
                const int n = static_cast<int>((constant >> (8 * channel)) & 0xFF);
                m_source[channel] = static_cast<std::uint16_t>(src == D3DBLEND_BLENDFACTOR ? n : 255 - n);
                m_dest[channel] = static_cast<std::uint16_t>(255 - m_source[channel]);
            }
        }
    }

    // Whether the triangle's spans go here: texel for texel, in white.
    bool Takes(const TriangleSetup& s, const AttributePlanes& planes) const
    {
        // White matters because the texel is multiplied by the vertex colour: with 255 in all four
        // channels the product is the texel itself.
        return m_mode != Mode::None && planes.texelForTexel && !s.perspective && s.flatColour &&
               s.colour[0] == 255.0f && s.colour[1] == 255.0f && s.colour[2] == 255.0f && s.colour[3] == 255.0f;
    }

    // Whether its spans replace what lies under them (no blending).
    bool Copies() const { return m_mode == Mode::Copy; }

    // Whether texels xs + dx..xe + dx of texel row ty lie inside the picture
    // (outside, the addressing decides: the general path draws them).
    bool Reaches(int xs, int xe, int dx, int ty) const
    {
        // Both ends are checked, and the row too, so a span is either drawn whole by Draw or left
        // whole to the general path.
        return ty >= 0 && ty < m_texture->height && xs + dx >= 0 && xe + dx < m_texture->width;
    }

    // Pixels xs..xe of row y from texels xs + dx.. of texel row ty; false
    // when those texels reach outside the picture.
    bool Draw(int y, int xs, int xe, int dx, int ty) const
    {
        if (!Reaches(xs, xe, dx, ty))
            return false;
        // Texel and pixel advance together from here, as one step in x is one texel.
        const std::uint32_t* from = m_texture->Row(ty) + xs + dx;
        std::uint32_t* to = m_target->Row(y) + xs;
        const int n = xe - xs + 1;
        // Alpha written: the texel's (255 without one), or 255 on a target without.
        const std::uint32_t fill = m_textureAlpha && m_targetAlpha ? 0u : 0xFF000000u;
        if (m_mode == Mode::Copy)
        {
            // Words can be moved unchanged only when both sides have alpha; otherwise the top byte
            // must be set to 255 on the way.
            if (fill == 0)
                std::memcpy(to, from, static_cast<size_t>(n) * 4);
            else
                for (int x = 0; x < n; ++x)
                    to[x] = from[x] | fill;
            return true;
        }
        // A source without alpha reads 255, a target without writes 255.
        const std::uint32_t sourceFill = m_textureAlpha ? 0u : 0xFF000000u;
        const std::uint32_t destFill = m_targetAlpha ? 0u : 0xFF000000u;
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        // The channel weights stand twice because each register holds two pixels widened to 16
        // bits a channel.
        const __m128i ks = _mm_setr_epi16(m_source[0], m_source[1], m_source[2], m_source[3], m_source[0],
                                          m_source[1], m_source[2], m_source[3]);
        const __m128i kd = _mm_setr_epi16(m_dest[0], m_dest[1], m_dest[2], m_dest[3], m_dest[0], m_dest[1],
                                          m_dest[2], m_dest[3]);
        const __m128i half = _mm_set1_epi16(128);
        const __m128i sf = _mm_set1_epi32(static_cast<int>(sourceFill));
        const __m128i df = _mm_set1_epi32(static_cast<int>(destFill));
        auto mix = [&](__m128i s, __m128i d) {
            // As the weights add up to 255, the largest sum is 255 * 255 + 128 = 65153, and adding
            // its high byte, 254, gives 65407. Both fit in an unsigned 16-bit lane, so nothing is
            // lost although the additions wrap.
            __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, ks), _mm_mullo_epi16(d, kd)), half);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        // Four pixels at a time, with unaligned loads and stores since a span may start at any
        // pixel; the loop after this one takes the rest.
        for (; x + 4 <= n; x += 4)
        {
            const __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), sf);
            const __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x)), df);
            const __m128i lo = mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
            // The target's alpha is set to 255 again here, since mixing in a source with a lower
            // alpha would have brought it down.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_packus_epi16(lo, hi), df));
        }
#endif
        // Does the last pixels of a span, or all of them without SSE2, by the same formula so that
        // both loops give equal levels. A source of 200 at weight 64 over 100 at weight 191 gives
        // t = 32028, and (32028 + 125) >> 8 = 125.
        for (; x < n; ++x)
        {
            const std::uint32_t s = from[x] | sourceFill, d = to[x] | destFill;
            std::uint32_t out = 0;
            for (int channel = 0; channel < 4; ++channel)
            {
                const unsigned t = ((s >> (8 * channel)) & 0xFF) * m_source[channel] +
                                   ((d >> (8 * channel)) & 0xFF) * m_dest[channel] + 128;
                out |= ((t + (t >> 8)) >> 8) << (8 * channel);
            }
            to[x] = out | destFill;
        }
        return true;
    }

private:
    enum class Mode
    {
        None,
        Copy, // no blending: the texels themselves
        Mix   // source x factor + target x (1 - factor), the factor the blend factor or its inverse
    };
    Mode m_mode = Mode::None;
    PixelStore* m_target = nullptr;
    const PixelStore* m_texture = nullptr;
    bool m_targetAlpha = false;
    bool m_textureAlpha = false;
    std::uint16_t m_source[4] = {}, m_dest[4] = {}; // per channel of 255, B, G, R, A
};

// Whether pixel x of row y lies inside the triangle (the fill rule's ties included).
inline bool Inside(const TriangleSetup& s, double x, double y)
{
    for (int i = 0; i < 3; ++i)
    {
        // Pixels are sampled at whole coordinates, and each edge value is zero on its edge and
        // positive on the triangle's side.
        const double w = s.a[i] * x + s.b[i] * y + s.c[i];
        if (w < 0 || (w == 0 && !s.inclusive[i]))
            return false;
    }
    return true;
}

// The pixels xs..xe of row y inside the triangle; false when none. Each
// edge bounds x on one side; the ends are then tested exactly (the pixels
// inside a row form one run).
bool RowSpan(const TriangleSetup& s, int y, int& xs, int& xe)
{
    // Take corners (0, 0), (10, 0), (0, 10) and row 3. The left edge gives lo = 0 and the slanted
    // edge meets the row at x = 7, so hi = 7. Pixel 7 lies exactly on that edge, which is not
    // inclusive, so the exact test trims the run to 0..6.
    double lo = s.left, hi = s.right - 1;
    for (int i = 0; i < 3; ++i)
    {
        const double rowValue = s.b[i] * y + s.c[i];
        // A horizontal edge does not bound x: the whole row is on one side of it, or on the edge
        // itself.
        if (s.a[i] == 0)
        {
            if (rowValue < 0 || (rowValue == 0 && !s.inclusive[i]))
                return false;
            continue;
        }
        const double x = -rowValue / s.a[i];
        // A value growing with x bounds the run on the left, a falling one on the right. Rounding
        // goes outwards, so that an error in the division can only add pixels for the exact test
        // to remove, not lose any.
        if (s.a[i] > 0)
            lo = std::max(lo, std::floor(x));
        else
            hi = std::min(hi, std::ceil(x));
    }
    // Checked while still in doubles: past this point both ends lie between s.left and s.right -
    // 1, so the conversion to int is in range.
    if (lo > hi)
        return false;
    xs = static_cast<int>(lo);
    xe = static_cast<int>(hi);
    while (xs <= xe && !Inside(s, xs, y))
        ++xs;
    while (xe >= xs && !Inside(s, xe, y))
        --xe;
    return xs <= xe;
}

// Draws the rows of one triangle that fall in [top, bottom). Each row starts afresh from the plane
// equations, so the result does not depend on how rows were divided into bands.
void ScanBand(const TriangleSetup& s, const Sampler& sampler, const PixelPipeline& pipeline, const TexelSpans& spans,
              int top, int bottom)
{
    const int y0 = std::max(top, s.top);
    const int y1 = std::min(bottom, s.bottom);
    // SetUpTriangle rejects triangles of zero area, so this division is sound for any setup it
    // accepted.
    const double inv = 1.0 / s.area;
    const AttributePlanes planes =
        PlanesOf(s, sampler.Present() ? sampler.Width() : 0, sampler.Present() ? sampler.Height() : 0);
    const double* pa = planes.pa;
    const double* pb = planes.pb;
    const double* pc = planes.pc;
    const bool texelForTexel = planes.texelForTexel;
    const int offsetX = planes.offsetX, offsetY = planes.offsetY;
    // True for both short modes, mixing as well as copying.
    const bool copies = spans.Takes(s, planes);
    for (int y = y0; y < y1; ++y)
    {
        int xs = 0, xe = 0;
        if (!RowSpan(s, y, xs, xe))
            continue;
        // Draw refuses a row whose texels reach outside the picture; that row alone then falls
        // through to the general path.
        if (copies && spans.Draw(y, xs, xe, offsetX, y + offsetY))
            continue;
        if (!s.perspective)
        {
            // Values are computed in full at the first pixel and then stepped by their x slope, in
            // doubles to keep the drift along a row small. Indices 0 to 3 are the colour, 4 and 5
            // are u and v.
            double u = pa[4] * xs + pb[4] * y + pc[4], v = pa[5] * xs + pb[5] * y + pc[5];
            double cr = pa[0] * xs + pb[0] * y + pc[0], cg = pa[1] * xs + pb[1] * y + pc[1];
            double cb = pa[2] * xs + pb[2] * y + pc[2], ca = pa[3] * xs + pb[3] * y + pc[3];
            const double za = (s.a[0] * s.z[0] + s.a[1] * s.z[1] + s.a[2] * s.z[2]) * inv;
            double depth = (s.a[0] * xs + s.b[0] * y + s.c[0]) * inv * s.z[0] +
                           (s.a[1] * xs + s.b[1] * y + s.c[1]) * inv * s.z[1] +
                           (s.a[2] * xs + s.b[2] * y + s.c[2]) * inv * s.z[2];
            for (int x = xs; x <= xe; ++x)
            {
                // Interpolated colours are 0..1 and are scaled here, while s.colour was already
                // scaled to 0..255 by SetUpTriangle.
                Colour c = s.flatColour ? Colour{s.colour[0], s.colour[1], s.colour[2], s.colour[3]}
                                        : Colour{static_cast<float>(cr * 255), static_cast<float>(cg * 255),
                                                 static_cast<float>(cb * 255), static_cast<float>(ca * 255)};
                if (sampler.Present())
                {
                    const Colour t = texelForTexel ? sampler.FetchTexel(x + offsetX, y + offsetY)
                                                   : sampler.Sample(static_cast<float>(u), static_cast<float>(v));
                    constexpr float k = 1.0f / 255.0f;
                    // The texel multiplies the colour channel by channel; both are 0..255, so one
                    // factor of 255 is divided out.
                    c = {t.r * c.r * k, t.g * c.g * k, t.b * c.b * k, t.a * c.a * k};
                }
                pipeline.Shade(x, y, c, static_cast<float>(depth));
                depth += za;
                u += pa[4];
                v += pa[5];
                cr += pa[0];
                cg += pa[1];
                cb += pa[2];
                ca += pa[3];
            }
            continue;
        }
        for (int x = xs; x <= xe; ++x)
        {
            double w[3];
            for (int i = 0; i < 3; ++i)
                w[i] = s.a[i] * x + s.b[i] * y + s.c[i];
            const double b0 = w[0] * inv, b1 = w[1] * inv, b2 = w[2] * inv;
            // The attributes were multiplied by rhw at the vertices, which makes them linear on
            // the screen. Dividing by the interpolated rhw recovers the true value, so this has to
            // be worked out again at each pixel and cannot be stepped.
            const double scale = 1.0 / (b0 * s.rhw[0] + b1 * s.rhw[1] + b2 * s.rhw[2]);
            auto interpolate = [&](int k) {
                return static_cast<float>((b0 * s.attr[0][k] + b1 * s.attr[1][k] + b2 * s.attr[2][k]) * scale);
            };
            Colour c;
            if (s.flatColour)
                c = {s.colour[0], s.colour[1], s.colour[2], s.colour[3]};
            else
                c = {interpolate(0) * 255.0f, interpolate(1) * 255.0f, interpolate(2) * 255.0f, interpolate(3) * 255.0f};
            if (sampler.Present())
            {
                const Colour t = sampler.Sample(interpolate(4), interpolate(5));
                constexpr float k = 1.0f / 255.0f;
                c = {t.r * c.r * k, t.g * c.g * k, t.b * c.b * k, t.a * c.a * k};
            }
            // Depth is interpolated without that division, as z after projection is already linear
            // on the screen.
            const float z = static_cast<float>(b0 * s.z[0] + b1 * s.z[1] + b2 * s.z[2]);
            pipeline.Shade(x, y, c, z);
        }
    }
}

} // namespace

// Prepares a triangle for scanning: orientation, edge functions, pixel bounds and vertex
// attributes. It returns false, leaving s unusable, when the triangle has no area, is culled, has
// coordinates that make the area infinite or not a number, or has no pixel bounds within the
// viewport.
bool SetUpTriangle(const RasterVertex& p0, const RasterVertex& p1, const RasterVertex& p2, DWORD cull,
               const D3DVIEWPORT9& vp, const Surface* texture, TriangleSetup& s)
{
    const RasterVertex* v[3] = {&p0, &p1, &p2};
    // This is twice the signed area; corners (0, 0), (10, 0), (0, 10) give 100. Edge values are on
    // the same scale, so dividing them by it gives barycentric weights.
    double area = (static_cast<double>(p1.x) - p0.x) * (static_cast<double>(p2.y) - p0.y) -
                  (static_cast<double>(p2.x) - p0.x) * (static_cast<double>(p1.y) - p0.y);
    if (area == 0 || !std::isfinite(area))
        return false;
    // Clockwise on the screen (positive area, y downwards) is the front.
    if (cull == D3DCULL_CW && area > 0)
        return false;
    if (cull == D3DCULL_CCW && area < 0)
        return false;
    // Turning a back-facing triangle round makes the inside positive for all edges, so the
    // scanning code handles one orientation only. Culling must come before this, while the sign
    // still tells the facing.
    if (area < 0)
    {
        std::swap(v[1], v[2]);
        area = -area;
    }
    s.area = area;
    for (int i = 0; i < 3; ++i)
    {
        // Edge i runs from vertex (i + 1) to vertex (i + 2), opposite vertex i.
        const RasterVertex& from = *v[(i + 1) % 3];
        const RasterVertex& to = *v[(i + 2) % 3];
        const double dx = static_cast<double>(to.x) - from.x;
        const double dy = static_cast<double>(to.y) - from.y;
        // The edge value is a x + b y + c, which equals the area at the opposite vertex i and zero
        // on the edge. For the corners above, edge 0 has a = -10, b = -10 and c = 100, giving 100
        // at (0, 0).
        s.a[i] = -dy;
        s.b[i] = dx;
        s.c[i] = dy * from.x - dx * from.y;
        // Two triangles sharing an edge run along it in opposite directions, and just one
        // direction counts as inclusive. A pixel exactly on the shared edge is therefore drawn
        // once, neither twice nor left as a gap.
        s.inclusive[i] = (dy == 0 && dx > 0) || dy < 0; // top edge, or left edge
    }
    float minX = v[0]->x, maxX = v[0]->x, minY = v[0]->y, maxY = v[0]->y;
    for (int i = 1; i < 3; ++i)
    {
        minX = std::min(minX, v[i]->x);
        maxX = std::max(maxX, v[i]->x);
        minY = std::min(minY, v[i]->y);
        maxY = std::max(maxY, v[i]->y);
    }
    const double vl = vp.X, vt = vp.Y, vr = static_cast<double>(vp.X) + vp.Width,
                 vb = static_cast<double>(vp.Y) + vp.Height;
    // Left and top are the first pixel, right and bottom one past the last. A triangle from x =
    // 10.2 to 20.0 gives left 11 and right 21, before the viewport cuts it.
    s.left = static_cast<int>(std::max(vl, std::ceil(std::max<double>(minX, vl - 1))));
    s.right = static_cast<int>(std::min(vr, std::floor(std::min<double>(maxX, vr)) + 1));
    s.top = static_cast<int>(std::max(vt, std::ceil(std::max<double>(minY, vt - 1))));
    s.bottom = static_cast<int>(std::min(vb, std::floor(std::min<double>(maxY, vb)) + 1));
    if (s.left >= s.right || s.top >= s.bottom)
        return false;
    // With equal rhw at all vertices the division would cancel out, so the cheaper stepping path
    // is enough.
    s.perspective = !(v[0]->rhw == v[1]->rhw && v[1]->rhw == v[2]->rhw);
    s.flatColour = true;
    for (int i = 0; i < 3; ++i)
    {
        s.rhw[i] = v[i]->rhw;
        s.z[i] = v[i]->z;
        // The weight by rhw is undone in ScanBand; without perspective the attributes go in as
        // they are.
        const float q = s.perspective ? v[i]->rhw : 1.0f;
        const float values[6] = {v[i]->r, v[i]->g, v[i]->b, v[i]->a, v[i]->u, v[i]->v};
        for (int k = 0; k < 6; ++k)
            s.attr[i][k] = values[k] * q;
        // Compared before weighting, so a triangle of one colour counts as flat even in
        // perspective.
        if (v[i]->r != v[0]->r || v[i]->g != v[0]->g || v[i]->b != v[0]->b || v[i]->a != v[0]->a)
            s.flatColour = false;
    }
    s.colour[0] = v[0]->r * 255.0f;
    s.colour[1] = v[0]->g * 255.0f;
    s.colour[2] = v[0]->b * 255.0f;
    s.colour[3] = v[0]->a * 255.0f;
    // Minification when the triangle covers more texels than pixels.
    s.minifying = false;
    if (texture)
    {
        const double uvArea = std::fabs((static_cast<double>(v[1]->u) - v[0]->u) * (static_cast<double>(v[2]->v) - v[0]->v) -
                                        (static_cast<double>(v[2]->u) - v[0]->u) * (static_cast<double>(v[1]->v) - v[0]->v)) *
                              texture->Width() * texture->Height();
        // Both sides are twice an area. A 64 x 64 texture drawn whole over 32 x 32 pixels compares
        // 4096 with 1024 and minifies. The small margin keeps a picture drawn at its own size on
        // the magnification filter despite rounding.
        s.minifying = uvArea > area * 1.0001;
    }
    return true;
}

// Derives the screen planes of the six attributes and recognises pictures drawn one texel to a
// pixel. Zero texture sizes stand for no texture and rule that case out, as does perspective.
AttributePlanes PlanesOf(const TriangleSetup& s, int textureWidth, int textureHeight)
{
    AttributePlanes p;
    const double inv = 1.0 / s.area;
    // Without perspective every attribute is a plane over the screen:
    // value(x, y) = pa x + pb y + pc, from the barycentric planes w_i / area.
    if (!s.perspective)
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 3; ++i)
            {
                p.pa[k] += s.a[i] * inv * s.attr[i][k];
                p.pb[k] += s.b[i] * inv * s.attr[i][k];
                p.pc[k] += s.c[i] * inv * s.attr[i][k];
            }
    // A picture drawn texel for texel (one texel a pixel, texel centres on
    // pixel centres): filtering gives the texels themselves, so they are
    // fetched directly.
    if (!s.perspective && textureWidth > 0 && textureHeight > 0)
    {
        const double tw = textureWidth, th = textureHeight;
        // Offset from pixel to texel index, the half accounting for texel centres. A 64-texel
        // picture whose left edge is at x = 9.5 has pc[4] * 64 = -9.5, so ox = -10 and pixel 10
        // takes texel 0. With the edge at x = 10 it would be -10.5, not whole, and filtering is
        // needed.
        const double ox = p.pc[4] * tw - 0.5, oy = p.pc[5] * th - 0.5;
        constexpr double kExact = 1e-6;
        // One step in x must move one texel in u and none in v, and the reverse for y. A flipped,
        // turned or scaled picture fails here.
        if (std::fabs(p.pa[4] * tw - 1) < kExact && std::fabs(p.pb[4]) < kExact && std::fabs(p.pa[5]) < kExact &&
            std::fabs(p.pb[5] * th - 1) < kExact && std::fabs(ox - std::round(ox)) < 1e-4 &&
            std::fabs(oy - std::round(oy)) < 1e-4)
        {
            p.texelForTexel = true;
            p.offsetX = static_cast<int>(std::round(ox));
            p.offsetY = static_cast<int>(std::round(oy));
        }
    }
    return p;
}

void SetRasterBands(int bands) { g_bands = bands; }

// Copies the colour words as they stand, rows packed without gaps, so the destination must hold
// width * height words. Pending clears and frames are not looked at; a caller that wants them
// applied has to fill them first.
void CopyPixels(const PixelStore& store, std::uint32_t* to)
{
    ForEachBand(0, store.height, [&](int from, int end) {
        std::memcpy(to + static_cast<size_t>(from) * store.width, store.Row(from),
                    static_cast<size_t>(end - from) * store.width * 4);
    });
}

void FillPendingClears(PixelStore& store)
{
    if (!store.colourPending && !store.depthPending && !store.stencilPending && !store.pendingFrame)
        return;
    ForEachBand(0, store.height, [&](int from, int to) {
        const size_t begin = static_cast<size_t>(from) * store.width, end = static_cast<size_t>(to) * store.width;
        // A colour clear noted after the frame replaces the whole picture, so copying the frame
        // first would be wasted.
        if (store.pendingFrame && !store.colourPending)
            std::memcpy(store.colour.data() + begin, store.pendingFrame->data() + begin, (end - begin) * 4);
        if (store.colourPending)
            std::fill(store.colour.begin() + begin, store.colour.begin() + end, store.pendingColour);
        if (store.depthPending)
            std::fill(store.depth.begin() + begin, store.depth.begin() + end, store.pendingDepth);
        if (store.stencilPending)
            std::fill(store.stencil.begin() + begin, store.stencil.begin() + end, store.pendingStencil);
    });
    // Reset only after the bands are done, because they read these flags. The generation is not
    // moved: the store now holds what it already stood for.
    store.colourPending = store.depthPending = store.stencilPending = false;
    store.pendingFrame.reset();
}

void RasterizeTriangles(const DrawState& state, const RasterVertex* vertices, size_t count)
{
    if (!state.target)
        return;
    std::vector<TriangleSetup> setups;
    setups.reserve(count / 3);
    // Vertices come three to a triangle, and one or two left over are ignored: 7 vertices draw two
    // triangles.
    for (size_t i = 0; i + 2 < count; i += 3)
    {
        TriangleSetup s;
        if (SetUpTriangle(vertices[i], vertices[i + 1], vertices[i + 2], state.renderStates[D3DRS_CULLMODE],
                      state.viewport, state.texture, s))
            setups.push_back(s);
    }
    // Nothing to draw leaves the store as it was, with a pending clear still pending.
    if (setups.empty())
        return;
    int top = setups[0].top, bottom = setups[0].bottom;
    for (const TriangleSetup& s : setups)
    {
        top = std::min(top, s.top);
        bottom = std::max(bottom, s.bottom);
    }
    // These are built once, before the bands start, and only read by them afterwards. Both filters
    // are prepared because each triangle chooses its own.
    const PixelPipeline pipeline(state);
    const Sampler magnifier(state, false);
    const Sampler minifier(state, true);
    const TexelSpans spans(state);
    // A pending clear of the target is filled band by band, each band just
    // before it is drawn on.
    PixelStore& target = state.target->UnfilledStore();
    // A draw may cover only part of the surface or blend with what is there, so the frame's pixels
    // must be back in the store first. With a clear also pending they no longer matter.
    if (target.pendingFrame && !target.colourPending)
        FillPendingClears(target);
    const bool fill = target.colourPending;
    if (fill)
    {
        // The clear is marked as done at the end, so every row of the target must be visited,
        // including rows no triangle touches.
        top = 0;
        bottom = target.height;
    }
    // Row by row, each row taking every triangle in order: the row stays in
    // the cache from its fill to its last triangle.
    // The triangles at the start of the call that copy a picture texel for
    // texel: a row they cover from end to end needs no fill.
    std::vector<AttributePlanes> leadingCopies;
    if (fill && spans.Copies())
        for (const TriangleSetup& s : setups)
        {
            const AttributePlanes planes = PlanesOf(s, state.texture->Width(), state.texture->Height());
            // Only the unbroken run at the start counts: after a triangle that needs the pipeline,
            // the pixels underneath may already have been read.
            if (!spans.Takes(s, planes))
                break;
            leadingCopies.push_back(planes);
        }
    auto covered = [&](int y) {
        if (leadingCopies.empty())
            return false;
        // Two runs are enough for the common picture made of two triangles. Whenever the answer is
        // uncertain the row is reported as not covered, which costs a fill but cannot leave old
        // pixels behind.
        int runs[2][2];
        int count = 0;
        for (size_t i = 0; i < leadingCopies.size(); ++i)
        {
            int xs = 0, xe = 0;
            if (y < setups[i].top || y >= setups[i].bottom || !RowSpan(setups[i], y, xs, xe))
                continue;
            // A run reaching outside the texture would be drawn by the general path, so it is not
            // counted on as a copy.
            if (!spans.Reaches(xs, xe, leadingCopies[i].offsetX, y + leadingCopies[i].offsetY) || count == 2)
                return false;
            runs[count][0] = xs;
            runs[count][1] = xe;
            ++count;
        }
        if (count == 2 && runs[1][0] < runs[0][0])
            std::swap(runs[0], runs[1]);
        // Runs that touch or overlap are joined: on a target 640 wide, 0..299 and 300..639 reach
        // 639 and cover the row. With a gap between them the end stays at the first run's.
        const int end = count == 2 && runs[1][0] <= runs[0][1] + 1 ? std::max(runs[0][1], runs[1][1]) : runs[0][1];
        return count > 0 && runs[0][0] <= 0 && end >= target.width - 1;
    };
    ForEachBand(top, bottom, [&](int from, int to) {
        for (int y = from; y < to; ++y)
        {
            // The fill must come before the row's first triangle, which may blend with the cleared
            // colour.
            if (fill && !covered(y))
                std::fill(target.Row(y), target.Row(y) + target.width, target.pendingColour);
            for (const TriangleSetup& s : setups)
                if (y >= s.top && y < s.bottom)
                    ScanBand(s, s.minifying ? minifier : magnifier, pipeline, spans, y, y + 1);
        }
    });
    // All rows are now written, so the clear must not be applied again: it would wipe out the
    // drawing.
    target.colourPending = false;
    target.pendingFrame.reset();
    // Moves the generation, so that a copy made of the earlier pixels is seen to be stale.
    state.target->Touch();
}

// Clears the surfaces chosen by the flags inside the given rectangles, cut to the viewport. Clears
// of a whole surface are noted and their flags dropped; what remains is filled directly.
void ClearSurfaces(const DrawState& state, DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
                   DWORD stencil)
{
    const D3DVIEWPORT9& vp = state.viewport;
    RECT whole{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
               static_cast<LONG>(vp.Y + vp.Height)};
    // No list, or a count of zero, means the whole viewport.
    const RECT* list = rects && count ? rects : &whole;
    const DWORD n = rects && count ? count : 1;
    PixelStore* target = state.target ? &state.target->UnfilledStore() : nullptr;
    PixelStore* ds = state.depthStencil ? &state.depthStencil->UnfilledStore() : nullptr;
    // A target without alpha keeps 255 in its top byte, as the drawing code does.
    const std::uint32_t value = target && target->HasAlpha() ? colour : (colour | 0xFF000000u);
    // A clear of a whole surface is only noted: the next reader or draw fills it.
    auto coversAll = [&](const PixelStore* store) {
        if (!store)
            return false;
        // One rectangle has to cover the surface alone; two halves that cover it together are
        // simply filled directly.
        for (DWORD i = 0; i < n; ++i)
            if (std::max(list[i].left, whole.left) <= 0 && std::max(list[i].top, whole.top) <= 0 &&
                std::min(list[i].right, whole.right) >= store->width &&
                std::min(list[i].bottom, whole.bottom) >= store->height)
                return true;
        return false;
    };
    if ((flags & D3DCLEAR_TARGET) && coversAll(target))
    {
        target->colourPending = true;
        target->pendingColour = value;
        // The new clear hides the frame entirely, so its buffer can be let go without being copied
        // back.
        target->pendingFrame.reset();
        flags &= ~static_cast<DWORD>(D3DCLEAR_TARGET);
        state.target->Touch();
    }
    if (coversAll(ds))
    {
        // Depth and stencil are noted separately, since a call may clear one and must then leave
        // the other as it is.
        if (flags & D3DCLEAR_ZBUFFER)
        {
            ds->depthPending = true;
            ds->pendingDepth = z;
            flags &= ~static_cast<DWORD>(D3DCLEAR_ZBUFFER);
        }
        if (flags & D3DCLEAR_STENCIL)
        {
            ds->stencilPending = true;
            ds->pendingStencil = static_cast<std::uint8_t>(stencil);
            flags &= ~static_cast<DWORD>(D3DCLEAR_STENCIL);
        }
    }
    if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return;
    // An earlier clear still pending must be filled before a partial one is written; filled later,
    // it would erase these rectangles. Surfaces without work left are set to null so that the
    // loops below pass them by.
    if (target && (flags & D3DCLEAR_TARGET))
        FillPendingClears(*target);
    else
        target = nullptr;
    if (ds && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        FillPendingClears(*ds);
    else
        ds = nullptr;
    for (DWORD i = 0; i < n; ++i)
    {
        RECT r = list[i];
        r.left = std::max(r.left, whole.left);
        r.top = std::max(r.top, whole.top);
        r.right = std::min(r.right, whole.right);
        r.bottom = std::min(r.bottom, whole.bottom);
        // A rectangle wholly outside the viewport becomes empty here and is skipped.
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        ForEachBand(r.top, r.bottom, [&](int from, int to) {
            for (int y = from; y < to; ++y)
            {
                // The viewport may be larger than the surface, so rows and right edges are also
                // held to each surface's own size.
                if ((flags & D3DCLEAR_TARGET) && target && y < target->height)
                {
                    std::uint32_t* row = target->Row(y);
                    std::fill(row + r.left, row + std::min<LONG>(r.right, target->width), value);
                }
                if (ds && y < ds->height)
                {
                    const size_t at = static_cast<size_t>(y) * ds->width;
                    const LONG right = std::min<LONG>(r.right, ds->width);
                    if (flags & D3DCLEAR_ZBUFFER)
                        std::fill(ds->depth.begin() + at + r.left, ds->depth.begin() + at + right, z);
                    if (flags & D3DCLEAR_STENCIL)
                        std::fill(ds->stencil.begin() + at + r.left, ds->stencil.begin() + at + right,
                                  static_cast<std::uint8_t>(stencil));
                }
            }
        });
    }
    // A noted clear has already moved the generation and dropped its flag, so this counts only a
    // clear filled directly.
    if (target && (flags & D3DCLEAR_TARGET))
        state.target->Touch();
}

} // namespace present
