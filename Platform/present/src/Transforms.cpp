// The transform factory, its surfaces and the fourteen transition effects,
// drawn in software over 32-bit rows, banded across the worker pool.
#include "Platform/present/DXTrans.h"

#include "Objects.h"

#include "Platform/win32/WorkerPool.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{
using present::Counted;

// Makes transition effects and the 32-bit surfaces they draw between, behind COM-style interfaces.
// A caller gets a factory from CreateDXTransformFactory or CoCreateInstance, reaches the surface
// factory through QueryService and creates surfaces of one size. Setup ties two inputs and an
// output to an effect, put_Progress says how far the change has gone, and Execute redraws the
// whole output from the inputs for that progress. No state is carried from one frame to the next,
// so progress may jump or run backwards. Objects live by reference counts, and an effect holds its
// three surfaces until it is set up anew or destroyed.
constexpr int kBands = 16;         // rows are drawn in this many bands
constexpr int kPoolHelpers = 15;   // workers joining the caller
constexpr int kBlindsCount = 10;   // the blinds' bands
constexpr int kCellsAcross = 16;   // the spiral's and zigzag's grid
constexpr int kCellsDown = 12;
constexpr int kPixelateMost = 40;  // the largest block, halfway
// 262144 pixels: a copy of 640 x 400 (256000) stays on the calling thread, one of 800 x 600
// (480000) is split.
constexpr LONG kBandedCopyPixels = 1 << 18; // copies this large are split across the pool

// Read by CreateDXTransformFactory alone, so effects asked for by their own class id are still
// made while it is set.
std::atomic<bool> refuseFactory{false};

// ---- surfaces ----------------------------------------------------------------------------------------------

class Surface;

// The device context side of a Surface. It lives inside its owner and has no count of its own:
// references taken here are counted on the owner, so holding this interface keeps the pixels
// alive.
class DrawSurface final : public IDirectDrawSurface
{
public:
    explicit DrawSurface(Surface& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;

private:
    Surface& m_owner;
};

// One bitmap reached in two ways: as plain memory through Row and LockPixels, and through a device
// context by way of DrawSurface. Both see the same pixels, so nothing is copied between them.
class Surface final : public Counted<IDXSurface>
{
public:
    Surface(LONG width, LONG height) : m_width(width), m_height(height), m_draw(*this)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // The negative height puts row 0 first in memory, which Row relies on when it counts y
        // from the top.
        info.bmiHeader.biHeight = -height; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // The bits belong to the bitmap and go with it, so m_bits is not freed separately.
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<std::uint8_t*>(bits);
        if (m_bitmap)
            std::memset(m_bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    }
    // A constructor has no result to return, so CreateSurface asks here whether the bitmap was
    // made before handing the surface out.
    bool Made() const { return m_bitmap && m_bits; }

    // DrawSurface forwards its queries here, so asking either side for IUnknown gives the same
    // pointer, as COM requires for one object.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDXSurface)
            *object = static_cast<IDXSurface*>(this);
        else if (iid == IID_IDirectDrawSurface)
            *object = static_cast<IDirectDrawSurface*>(&m_draw);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    HRESULT GetBounds(DXBNDS* bounds) override
    {
        if (!bounds)
            return E_POINTER;
        *bounds = DXBounds(m_width, m_height);
        return S_OK;
    }
    HRESULT LockPixels(std::uint8_t** bits, LONG* pitch) override
    {
        if (!bits || !pitch)
            return E_POINTER;
        // GDI may hold drawing back in a batch; it has to reach the bitmap before the pixels are
        // read directly.
        GdiFlush();
        *bits = m_bits;
        *pitch = m_width * 4;
        return S_OK;
    }
    // Lends one device context at a time, with m_dc non-null meaning it is out. TakeDCBack must
    // get the same handle back before another can be lent.
    HRESULT LendDC(HDC* dc)
    {
        if (!dc)
            return E_POINTER;
        if (m_dc)
            return E_FAIL; // lent already
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        *dc = m_dc;
        return S_OK;
    }
    HRESULT TakeDCBack(HDC dc)
    {
        if (!m_dc || dc != m_dc)
            return E_INVALIDARG;
        GdiFlush();
        // The bitmap has to leave the context before the context is deleted, so the one that was
        // there at first is put back.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        m_dc = nullptr;
        return S_OK;
    }
    // Multiplies in size_t so that large surfaces don't overflow a LONG. y is not checked and must
    // lie from 0 to Height() - 1.
    std::uint32_t* Row(LONG y) const { return reinterpret_cast<std::uint32_t*>(m_bits + static_cast<size_t>(y) * m_width * 4); }
    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }

private:
    // Private, so a surface ends through Release and can't be put on the stack.
    ~Surface() override
    {
        // A context still lent out has the bitmap selected, and GDI does not delete a bitmap in
        // that state, so it is taken back first.
        if (m_dc)
            TakeDCBack(m_dc);
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    LONG m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    std::uint8_t* m_bits = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    DrawSurface m_draw;
};

HRESULT DrawSurface::QueryInterface(REFIID iid, void** object) { return m_owner.QueryInterface(iid, object); }
ULONG DrawSurface::AddRef() { return m_owner.AddRef(); }
ULONG DrawSurface::Release() { return m_owner.Release(); }
HRESULT DrawSurface::GetDC(HDC* dc) { return m_owner.LendDC(dc); }
HRESULT DrawSurface::ReleaseDC(HDC dc) { return m_owner.TakeDCBack(dc); }

// Finds the surface behind either of its interfaces, or null for a null pointer or an object that
// is no surface. The result carries no reference: whoever keeps it must add one, as Setup does.
Surface* AsSurface(IUnknown* unknown)
{
    IDXSurface* surface = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_IDXSurface, reinterpret_cast<void**>(&surface))))
        return nullptr;
    surface->Release(); // the caller holds its own reference
    return static_cast<Surface*>(surface);
}

// ---- the effects ---------------------------------------------------------------------------------------------

enum class Kind
{
    Barn,
    Blinds,
    Fade,
    Inset,
    Iris,
    Pixelate,
    RadialWipe,
    Slide,
    RandomDissolve,
    Spiral,
    Stretch,
    Wheel,
    Zigzag,
};

enum class SlideStyle
{
    Hide, // B slides in over A
    Push, // B pushes A out
    Swap,
};

// Red and blue are mixed in one multiplication because a channel's sum is at most 255 * 256 =
// 65280 and so stays clear of the next one. With 200 in a, 100 in b and k = 64 a channel becomes
// (200 * 192 + 100 * 64) >> 8 = 175. The top byte of the result is zero.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t k) // k of 256 from b
{
    const std::uint32_t ka = 256 - k;
    const std::uint32_t rb = (((a & 0xFF00FFu) * ka + (b & 0xFF00FFu) * k) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((a & 0x00FF00u) * ka + (b & 0x00FF00u) * k) >> 8) & 0x00FF00u;
    return rb | g;
}

// A row of A and B mixed, k of 256 from B: four pixels at a time in 16-bit
// lanes (a * (256 - k) + b * k never passes 65280), the same values as Mix.
void MixRow(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, LONG width, std::uint32_t k)
{
    LONG x = 0;
#ifdef __SSE2__
    const __m128i kb = _mm_set1_epi16(static_cast<short>(k));
    const __m128i ka = _mm_set1_epi16(static_cast<short>(256 - k));
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    // Takes whole groups of four; the loop after it finishes the last one to three pixels, or the
    // full row where SSE2 is absent. The unaligned loads and stores let rows start at any address.
    for (; x + 4 <= width; x += 4)
    {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        // The shift must be the logical one: a sum can pass 32767, which a signed shift would
        // treat as negative. After it each lane is at most 255, so the packing below clips
        // nothing.
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), ka),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), kb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), ka),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), kb)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
#endif
    for (; x < width; ++x)
        out[x] = Mix(a[x], b[x], k);
}

// Turns a pixel's position into a well spread 32-bit number by unsigned arithmetic that wraps. The
// same position gives the same number, so a pixel's turn in the dissolve is fixed without a table.
inline std::uint32_t Scatter(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y * 0x85EBCA77u + 0x165667B1u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// The grid's cells in the order they turn: from the outside in (spiral) or
// row by row, each row the other way (zigzag).
std::vector<int> CellOrder(Kind kind)
{
    std::vector<int> rank(kCellsAcross * kCellsDown, 0);
    int n = 0;
    if (kind == Kind::Zigzag)
    {
        // Row 0 gets ranks 0 to 15 from left to right, row 1 gets 16 at its right end down to 31
        // at its left.
        for (int r = 0; r < kCellsDown; ++r)
            for (int i = 0; i < kCellsAcross; ++i)
                rank[static_cast<size_t>(r * kCellsAcross + (r % 2 ? kCellsAcross - 1 - i : i))] = n++;
        return rank;
    }
    int top = 0, left = 0, bottom = kCellsDown - 1, right = kCellsAcross - 1;
    // Each pass numbers one ring clockwise from its top left corner. The outermost takes 0 to 15
    // along the top, 16 to 26 down the right side, 27 to 41 back along the bottom and 42 to 51 up
    // the left, so the next ring starts at 52.
    while (top <= bottom && left <= right)
    {
        for (int c = left; c <= right; ++c)
            rank[static_cast<size_t>(top * kCellsAcross + c)] = n++;
        for (int r = top + 1; r <= bottom; ++r)
            rank[static_cast<size_t>(r * kCellsAcross + right)] = n++;
        // In a ring one row high the bottom is the top row, already numbered; going back over it
        // would overwrite its ranks. The check on left and right does the same for a single
        // column.
        if (top < bottom)
            for (int c = right - 1; c >= left; --c)
                rank[static_cast<size_t>(bottom * kCellsAcross + c)] = n++;
        if (left < right)
            for (int r = bottom - 1; r > top; --r)
                rank[static_cast<size_t>(r * kCellsAcross + left)] = n++;
        ++top;
        ++left;
        --bottom;
        --right;
    }
    return rank;
}

// Holds its kind, progress and surfaces; everything drawn follows from these. The IDXTransform
// side binds and runs, the IDXEffect side sets progress and the slide's style.
class Effect final : public Counted<IDXTransform>, public IDXEffect
{
public:
    explicit Effect(Kind kind) : m_kind(kind)
    {
        if (kind == Kind::Spiral || kind == Kind::Zigzag)
            m_cells = CellOrder(kind);
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDXTransform)
            *object = static_cast<IDXTransform*>(this);
        else if (iid == IID_IDXEffect)
            *object = static_cast<IDXEffect*>(this);
        else
            return E_NOINTERFACE;
        Counted<IDXTransform>::AddRef();
        return S_OK;
    }
    // Both bases declare AddRef and Release; these overrides lead the two interfaces to one count.
    ULONG AddRef() override { return Counted<IDXTransform>::AddRef(); }
    ULONG Release() override { return Counted<IDXTransform>::Release(); }

    HRESULT Setup(IUnknown* const* inputs, ULONG inputCount, IUnknown* const* outputs, ULONG outputCount,
                  DWORD) override
    {
        if (inputCount != 2 || outputCount != 1 || !inputs || !outputs)
            return E_INVALIDARG;
        Surface* a = AsSurface(inputs[0]);
        Surface* b = AsSurface(inputs[1]);
        Surface* out = AsSurface(outputs[0]);
        // DrawRow uses the same x and y in all three surfaces without checking, so their sizes
        // must agree. The test comes before Drop, so a refused call leaves the earlier surfaces
        // bound.
        if (!a || !b || !out || a->Width() != out->Width() || b->Width() != out->Width() ||
            a->Height() != out->Height() || b->Height() != out->Height())
            return E_INVALIDARG;
        Drop();
        m_a = a;
        m_b = b;
        m_out = out;
        for (Surface* s : {m_a, m_b, m_out})
            s->AddRef();
        return S_OK;
    }

    HRESULT Execute(const GUID*, const DXBNDS*, const DXVEC*) override
    {
        if (!m_out)
            return E_FAIL;
        auto band = [this](int task, int) {
            const LONG H = m_out->Height();
            // Neighbouring bands share an edge, so no row is missed or drawn twice: with 100 rows
            // the first is 0 to 5, the second 6 to 11 and the last 93 to 99. Below 16 rows some
            // bands are empty.
            const LONG from = H * task / kBands, to = H * (task + 1) / kBands;
            for (LONG y = from; y < to; ++y)
                DrawRow(y);
        };
        win32::RunPoolTasks(kBands, kPoolHelpers, band);
        return S_OK;
    }

    // ---- the effect's side
    HRESULT GetIDsOfNames(REFIID, WCHAR** names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        std::u16string name = names[0];
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
        if (m_kind == Kind::Slide && name == u"slidestyle")
        {
            ids[0] = kSlideStyle;
            return S_OK;
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    // Takes the style as a single string, again in either case, so "push" works like "PUSH". A
    // call that is turned down leaves the style as it was.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT*, void*,
                   UINT*) override
    {
        if (m_kind != Kind::Slide || member != kSlideStyle)
            return DISP_E_MEMBERNOTFOUND;
        if (!(flags & DISPATCH_PROPERTYPUT))
            return DISP_E_MEMBERNOTFOUND;
        if (!parameters || parameters->cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        const VARIANT& v = parameters->rgvarg[0];
        if (v.vt != VT_BSTR || !v.bstrVal)
            return DISP_E_TYPEMISMATCH;
        std::u16string value = v.bstrVal;
        std::transform(value.begin(), value.end(), value.begin(),
                       [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; });
        if (value == u"PUSH")
            m_style = SlideStyle::Push;
        else if (value == u"SWAP")
            m_style = SlideStyle::Swap;
        else if (value == u"HIDE")
            m_style = SlideStyle::Hide;
        else
            return E_INVALIDARG;
        return S_OK;
    }
    HRESULT put_Progress(float progress) override
    {
        // DrawRow depends on this range: above 1 the slide's W - shift would be negative and its
        // copy would run out of the row.
        m_progress = std::clamp(progress, 0.0f, 1.0f);
        return S_OK;
    }
    HRESULT get_Progress(float* progress) override
    {
        if (!progress)
            return E_POINTER;
        *progress = m_progress;
        return S_OK;
    }

private:
    static constexpr DISPID kSlideStyle = 1;

    ~Effect() override { Drop(); }
    void Drop()
    {
        for (Surface** s : {&m_a, &m_b, &m_out})
            if (*s)
            {
                (*s)->Release();
                *s = nullptr;
            }
    }

    // Copies columns x0 up to but not including x1, to the same columns. An empty or reversed span
    // does nothing, so callers need not test for edges that meet.
    void CopySpan(std::uint32_t* out, const std::uint32_t* from, LONG x0, LONG x1) const
    {
        if (x1 > x0)
            std::memcpy(out + x0, from + x0, static_cast<size_t>(x1 - x0) * 4);
    }

    // Writes row y of the output and nothing else, and changes no member, so bands can run at the
    // same time. Each case must fill the full width, since the output is not cleared beforehand.
    void DrawRow(LONG y) const
    {
        const LONG W = m_out->Width(), H = m_out->Height();
        const std::uint32_t* a = m_a->Row(y);
        const std::uint32_t* b = m_b->Row(y);
        std::uint32_t* out = m_out->Row(y);
        const float p = m_progress;
        if (p <= 0.0f && m_kind != Kind::Slide)
        {
            CopySpan(out, a, 0, W);
            return;
        }
        // The end is an exact copy of B. The formulas alone would not promise that: the dissolve
        // compares with less-than, so a pixel whose number equals the limit would stay A.
        if (p >= 1.0f)
        {
            CopySpan(out, b, 0, W);
            return;
        }
        switch (m_kind)
        {
        case Kind::Fade:
        {
            // Progress 0.5 gives k = 128, an even mix. Rounding can reach 256 just below the end,
            // which Mix takes as B alone.
            MixRow(a, b, out, W, static_cast<std::uint32_t>(std::lround(p * 256)));
            break;
        }
        case Kind::Barn:
        {
            // Two doors open from the middle line outwards.
            const LONG half = static_cast<LONG>(std::lround(p * W / 2));
            const LONG x0 = W / 2 - half, x1 = W / 2 + half;
            CopySpan(out, a, 0, x0);
            CopySpan(out, b, x0, x1);
            CopySpan(out, a, x1, W);
            break;
        }
        case Kind::Blinds:
        {
            // Rounded up so that there are no more than ten bands; the last may be shorter. 480
            // rows make bands of 48, and at progress 0.25 the top 12 rows of each show B.
            const LONG band = std::max<LONG>(1, (H + kBlindsCount - 1) / kBlindsCount);
            CopySpan(out, (y % band) < static_cast<LONG>(std::lround(p * band)) ? b : a, 0, W);
            break;
        }
        case Kind::Inset:
        {
            // B grows from the top left corner.
            const bool inside = y < static_cast<LONG>(std::lround(p * H));
            const LONG x1 = inside ? static_cast<LONG>(std::lround(p * W)) : 0;
            CopySpan(out, b, 0, x1);
            CopySpan(out, a, x1, W);
            break;
        }
        case Kind::Iris:
        {
            // A circle of B opens from the centre to the corners.
            const double cx = W / 2.0, cy = H / 2.0;
            const double r = p * std::sqrt(cx * cx + cy * cy);
            const double dy = y + 0.5 - cy;
            LONG x0 = 0, x1 = 0;
            // A row outside the circle keeps x0 = x1 = 0, and the last copy then fills it with A.
            // The test also keeps the square root's argument positive.
            if (r > std::fabs(dy))
            {
                const double dx = std::sqrt(r * r - dy * dy);
                // A pixel belongs to the circle if its centre, at x + 0.5, does. With cx = 50 and
                // dx = 10 the span is columns 40 to 59.
                x0 = std::clamp<LONG>(static_cast<LONG>(std::ceil(cx - dx - 0.5)), 0, W);
                x1 = std::clamp<LONG>(static_cast<LONG>(std::floor(cx + dx - 0.5)) + 1, 0, W);
            }
            CopySpan(out, a, 0, x0);
            CopySpan(out, b, x0, x1);
            CopySpan(out, a, std::max(x0, x1), W);
            break;
        }
        case Kind::Pixelate:
        {
            // A breaks into growing blocks, then B forms out of shrinking ones.
            const bool second = p >= 0.5f;
            const float d = second ? (1.0f - p) * 2 : p * 2;
            // Progress 0.25 gives d = 0.5 and blocks of 21 pixels; 0.75 gives the same size, taken
            // from B.
            const LONG block = 1 + static_cast<LONG>(d * kPixelateMost);
            const std::uint32_t* source = second ? b : a;
            if (block == 1)
            {
                CopySpan(out, source, 0, W);
                break;
            }
            // A block takes the colour of its middle pixel: with blocks of 21, row 50 reads row 42
            // + 10 = 52. The last block may be cut off by the edge, so its middle is held to the
            // last row, and likewise for columns.
            const LONG sy = std::min(H - 1, y / block * block + block / 2);
            const std::uint32_t* row = (second ? m_b : m_a)->Row(sy);
            for (LONG x = 0; x < W; ++x)
                out[x] = row[std::min(W - 1, x / block * block + block / 2)];
            break;
        }
        case Kind::RadialWipe:
        case Kind::Wheel:
        {
            // A clock hand from twelve o'clock turning clockwise (the wheel: four hands).
            const bool wheel = m_kind == Kind::Wheel;
            // The angle from twelve o'clock: a full turn for the single hand, a quarter turn for
            // the wheel, whose four hands share the circle.
            const double theta = (wheel ? p * 0.5 : p * 2.0) * 3.14159265358979;
            const double s = std::sin(theta), c = std::cos(theta);
            // Here up grows towards the top, unlike y, so that (s, c) is the hand's direction. s *
            // dy - c * dx is then positive for a pixel within half a turn behind the hand.
            const double cx = W / 2.0, up = H / 2.0 - (y + 0.5);
            for (LONG x = 0; x < W; ++x)
            {
                double dx = x + 0.5 - cx, dy = up;
                bool turned;
                if (wheel)
                {
                    // Into the first quarter: each quarter turns alike.
                    while (!(dx >= 0 && dy > 0) && !(dx == 0 && dy == 0))
                    {
                        const double t = dx;
                        dx = -dy;
                        dy = t;
                    }
                    turned = s * dy - c * dx > 0;
                }
                else
                    turned = theta <= 3.14159265358979 ? (dx >= 0 && s * dy - c * dx > 0)
                                                       : (dx >= 0 || s * dy - c * dx > 0);
                out[x] = turned ? b[x] : a[x];
            }
            break;
        }
        case Kind::Slide:
        {
            const LONG shift = static_cast<LONG>(std::lround(p * W));
            if (p <= 0.0f)
            {
                CopySpan(out, a, 0, W);
                break;
            }
            // B's right part comes in from the left edge.
            std::memcpy(out, b + (W - shift), static_cast<size_t>(shift) * 4);
            if (m_style == SlideStyle::Push)
                std::memcpy(out + shift, a, static_cast<size_t>(W - shift) * 4);
            else if (m_style == SlideStyle::Swap)
                std::memcpy(out + shift, a + shift, static_cast<size_t>(W - shift) * 4);
            else
                CopySpan(out, a, shift, W);
            break;
        }
        case Kind::RandomDissolve:
        {
            // The share of the 32-bit range that has turned; 0.25 gives 1073741823, about a
            // quarter of the pixels. The limit rises with progress, so a turned pixel stays
            // turned.
            const std::uint32_t limit = static_cast<std::uint32_t>(p * 4294967295.0);
            for (LONG x = 0; x < W; ++x)
                out[x] = Scatter(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) < limit ? b[x] : a[x];
            break;
        }
        case Kind::Spiral:
        case Kind::Zigzag:
        {
            // The number of cells showing B, 96 of 192 at progress 0.5. Cells with a rank below it
            // have turned.
            const int turned = static_cast<int>(p * kCellsAcross * kCellsDown);
            const int row = static_cast<int>(static_cast<long long>(y) * kCellsDown / H);
            for (int cell = 0; cell < kCellsAcross; ++cell)
            {
                // Edges come from the full width, so a width that 16 doesn't divide leaves no gap:
                // 100 pixels give edges 0, 6, 12, 18, 25 and so on.
                const LONG x0 = W * cell / kCellsAcross, x1 = W * (cell + 1) / kCellsAcross;
                CopySpan(out, m_cells[static_cast<size_t>(row * kCellsAcross + cell)] < turned ? b : a, x0, x1);
            }
            break;
        }
        case Kind::Stretch:
        {
            // B stretched out from a line in the middle over A.
            const LONG width = static_cast<LONG>(std::lround(p * W));
            const LONG x0 = (W - width) / 2, x1 = x0 + width;
            CopySpan(out, a, 0, x0);
            for (LONG x = x0; x < x1; ++x)
                out[x] = b[std::min(W - 1, static_cast<LONG>((static_cast<long long>(x - x0) * W) / width))];
            CopySpan(out, a, x1, W);
            break;
        }
        }
    }

    Kind m_kind;
    SlideStyle m_style = SlideStyle::Hide;
    float m_progress = 0.0f;
    Surface* m_a = nullptr;
    Surface* m_b = nullptr;
    Surface* m_out = nullptr;
    std::vector<int> m_cells;
};

// ---- the factories ---------------------------------------------------------------------------------------------

class SurfaceFactory final : public Counted<IDXSurfaceFactory>
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDXSurfaceFactory)
            return E_NOINTERFACE;
        *object = static_cast<IDXSurfaceFactory*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT CreateSurface(IUnknown*, const void*, const GUID*, const DXBNDS* bounds, DWORD, IUnknown*, REFIID iid,
                          void** surface) override
    {
        if (!bounds || !surface)
            return E_POINTER;
        *surface = nullptr;
        // Only the extent counts; where the bounds start is not kept, and the new surface is
        // addressed from 0, 0.
        const LONG w = bounds->u[0].Max - bounds->u[0].Min, h = bounds->u[1].Max - bounds->u[1].Min;
        if (w <= 0 || h <= 0)
            return E_INVALIDARG;
        auto* made = new Surface(w, h);
        if (!made->Made())
        {
            made->Release();
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = made->QueryInterface(iid, surface);
        // Gives up the creator's reference. The caller's own, taken by QueryInterface, keeps the
        // surface; if the query failed, this frees it.
        made->Release();
        return hr;
    }
    // Copies without scaling. clip is a rectangle in the source, placement the point in the
    // destination where its corner goes; what falls outside either surface is cut off, and a copy
    // with nothing left succeeds.
    HRESULT BitBlt(IDXSurface* destination, const DXVEC* placement, IDXSurface* source, const DXBNDS* clip,
                   DWORD) override
    {
        Surface* to = AsSurface(destination);
        Surface* from = AsSurface(source);
        if (!to || !from)
            return E_INVALIDARG;
        LONG sx0 = 0, sy0 = 0, sx1 = from->Width(), sy1 = from->Height();
        if (clip)
        {
            sx0 = std::max(sx0, clip->u[0].Min);
            sy0 = std::max(sy0, clip->u[1].Min);
            sx1 = std::min(sx1, clip->u[0].Max);
            sy1 = std::min(sy1, clip->u[1].Max);
        }
        LONG dx = placement ? placement->u[0] : 0, dy = placement ? placement->u[1] : 0;
        // A placement left of or above the destination cuts the source instead
        // of writing before the destination's rows.
        if (dx < 0)
            sx0 -= dx, dx = 0;
        if (dy < 0)
            sy0 -= dy, dy = 0;
        const LONG w = std::min(sx1 - sx0, to->Width() - dx), h = std::min(sy1 - sy0, to->Height() - dy);
        if (w <= 0 || h <= 0)
            return S_OK;
        if (from == to)
        {
            // Within one surface: one thread, rows in the order that reads each
            // before it is written over.
            const bool down = dy > sy0;
            for (LONG i = 0; i < h; ++i)
            {
                const LONG y = down ? h - 1 - i : i;
                // With dy equal to sy0 a row is copied onto itself sideways, and the two spans may
                // overlap; memmove allows that.
                std::memmove(to->Row(dy + y) + dx, from->Row(sy0 + y) + sx0, static_cast<size_t>(w) * 4);
            }
            return S_OK;
        }
        auto rows = [&](LONG y0, LONG y1) {
            for (LONG y = y0; y < y1; ++y)
                std::memcpy(to->Row(dy + y) + dx, from->Row(sy0 + y) + sx0, static_cast<size_t>(w) * 4);
        };
        if (static_cast<long long>(w) * h < kBandedCopyPixels)
        {
            rows(0, h);
            return S_OK;
        }
        // A whole-window frame: one thread's copy is far from the memory's speed.
        auto band = [&](int task, int) { rows(h * task / kBands, h * (task + 1) / kBands); };
        win32::RunPoolTasks(kBands, kPoolHelpers, band);
        return S_OK;
    }
};

struct ClassEntry
{
    const GUID* id;
    Kind kind;
};
// Both CreateTransform and CoCreateInstance look classes up here. A new effect needs an entry, a
// Kind and a case in DrawRow.
constexpr ClassEntry kClasses[] = {
    {&CLSID_DXTBarn, Kind::Barn},         {&CLSID_DXTBlinds, Kind::Blinds},
    {&CLSID_DXTFade, Kind::Fade},         {&CLSID_DXTInset, Kind::Inset},
    {&CLSID_DXTIris, Kind::Iris},         {&CLSID_DXTPixelate, Kind::Pixelate},
    {&CLSID_DXTRadialWipe, Kind::RadialWipe}, {&CLSID_DXTSlide, Kind::Slide},
    {&CLSID_DXTRandomDissolve, Kind::RandomDissolve}, {&CLSID_DXTSpiral, Kind::Spiral},
    {&CLSID_DXTStretch, Kind::Stretch},   {&CLSID_DXTWheel, Kind::Wheel},
    {&CLSID_DXTZigzag, Kind::Zigzag},
};

class TransformFactory final : public Counted<IDXTransformFactory>
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDXTransformFactory)
            return E_NOINTERFACE;
        *object = static_cast<IDXTransformFactory*>(this);
        AddRef();
        return S_OK;
    }
    // The surfaces passed along are not used: the new effect is unbound, and Execute fails until
    // Setup has been called on it.
    HRESULT CreateTransform(IUnknown**, ULONG, IUnknown**, ULONG, void*, void*, REFGUID classId, REFIID iid,
                            void** transform) override
    {
        if (!transform)
            return E_POINTER;
        *transform = nullptr;
        for (const ClassEntry& e : kClasses)
            if (*e.id == classId)
            {
                auto* effect = new Effect(e.kind);
                const HRESULT hr = effect->QueryInterface(iid, transform);
                effect->Release();
                return hr;
            }
        return REGDB_E_CLASSNOTREG;
    }
    HRESULT QueryService(REFGUID service, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (service != SID_SDXSurfaceFactory)
            return E_NOINTERFACE;
        // Made on the first request and shared by later ones. The caller gets a reference of its
        // own, so the surface factory may outlive this object.
        if (!m_surfaces)
            m_surfaces = new SurfaceFactory();
        return m_surfaces->QueryInterface(iid, object);
    }

private:
    ~TransformFactory() override
    {
        if (m_surfaces)
            m_surfaces->Release();
    }
    SurfaceFactory* m_surfaces = nullptr;
};
} // namespace

// The new factory's first reference passes to the caller, who must release it. On failure the
// result is null.
HRESULT CreateDXTransformFactory(IDXTransformFactory** factory)
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    if (refuseFactory)
        return E_FAIL;
    *factory = new TransformFactory();
    return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Only in-process servers exist here.
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    IUnknown* made = nullptr;
    if (clsid == CLSID_DXTransformFactory)
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IDXTransformFactory* factory = nullptr;
        const HRESULT hr = CreateDXTransformFactory(&factory);
        if (FAILED(hr))
            return hr;
        made = factory;
    }
    else
    {
        for (const ClassEntry& e : kClasses)
            if (*e.id == clsid)
            {
                if (outer)
                    return CLASS_E_NOAGGREGATION;
                // Effect reaches IUnknown through two bases, so the cast names the one to go by.
                made = static_cast<IDXTransform*>(new Effect(e.kind));
                break;
            }
        if (!made)
            return REGDB_E_CLASSNOTREG;
    }
    const HRESULT hr = made->QueryInterface(iid, object);
    // After the query the caller has its own reference; if the interface was not supported, this
    // release destroys the object.
    made->Release();
    return hr;
}

namespace present::test
{
void RefuseTransformFactory(bool refuse) { refuseFactory = refuse; }
} // namespace present::test
