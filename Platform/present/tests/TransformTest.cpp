// The transform side: every effect of the fallback presenter's list shows
// A at progress 0 and B at its end with B's share of the pixels never
// falling on the way, push differs from slide, the surfaces lend a memory
// DC over their pixels, the surface factory copies, the slide effect's
// "slideStyle" property, unknown classes and a refused factory; each effect
// is saved halfway as a PNG.
#include "Platform/present/DXTrans.h"

#include "Platform/present/tests/PresentTestSupport.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace transform_test
{
namespace
{
// One run of an effect: name labels failures and the saved PNG, and push tells Make to set the
// slide's style before Setup, which is how one class id can stand for two runs. The order of the
// table matters, because tests pick rows by number: 2 is the fade, 7 the plain slide and 9 the
// push. Add new rows at the end, or change those numbers too.
struct Entry
{
    const char* name;
    const GUID* id;
    bool push;
};
// The fallback presenter's list with Random dissolve: thirteen classes, the slide twice.
const Entry kEntries[] = {
    {"barn", &CLSID_DXTBarn, false},        {"blinds", &CLSID_DXTBlinds, false},
    {"fade", &CLSID_DXTFade, false},        {"inset", &CLSID_DXTInset, false},
    {"iris", &CLSID_DXTIris, false},        {"pixelate", &CLSID_DXTPixelate, false},
    {"radial-wipe", &CLSID_DXTRadialWipe, false}, {"slide", &CLSID_DXTSlide, false},
    {"random-dissolve", &CLSID_DXTRandomDissolve, false}, {"slide-push", &CLSID_DXTSlide, true},
    {"spiral", &CLSID_DXTSpiral, false},    {"stretch", &CLSID_DXTStretch, false},
    {"wheel", &CLSID_DXTWheel, false},      {"zigzag", &CLSID_DXTZigzag, false},
};

// Size of the fixture's own surfaces. Pixels, Fill, ShareOfB and Save are all written for it, with
// pixel (x, y) at y * 160 + x and 19200 pixels in all, so surfaces of another size must be locked
// and walked by the test itself.
constexpr LONG kW = 160, kH = 120;
} // namespace

// Gives each test a fresh factory, its surface factory and three equal surfaces: a and b are the
// inputs and out is the output of every transform that Make builds. The fixture holds one
// reference to each of them until TearDown.
class ATransform : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and gtest skips the test body, but TearDown still runs,
        // so the members must start out null.
        ASSERT_EQ(CreateDXTransformFactory(&factory), S_OK);
        // The surface factory is reached as a service of the transform factory, so the transform
        // factory has to exist first.
        ASSERT_EQ(factory->QueryService(SID_SDXSurfaceFactory, IID_IDXSurfaceFactory, reinterpret_cast<void**>(&surfaces)),
                  S_OK);
        for (IDXSurface** s : {&a, &b, &out})
            *s = MakeSurface();
    }
    void TearDown() override
    {
        // Null entries are those SetUp never reached. The surfaces go before the factories that
        // made them.
        for (IUnknown* u : std::initializer_list<IUnknown*>{a, b, out, surfaces, factory})
            if (u)
                u->Release();
    }
    // Makes a surface of the given size and hands the caller its one reference. It uses EXPECT
    // because gtest's ASSERT macros return without a value and so do not compile in a function
    // that returns one; a failure is recorded and the test goes on.
    IDXSurface* MakeSurface(LONG w = kW, LONG h = kH)
    {
        const DXBNDS bounds = DXBounds(w, h);
        IDXSurface* s = nullptr;
        EXPECT_EQ(surfaces->CreateSurface(nullptr, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                          reinterpret_cast<void**>(&s)),
                  S_OK);
        return s;
    }
    // Locks the surface and returns its first pixel. The pitch check is what allows callers to
    // treat the picture as one array without padding between rows; it also means that only
    // surfaces kW wide belong here.
    static std::uint32_t* Pixels(IDXSurface* s)
    {
        std::uint8_t* bits = nullptr;
        LONG pitch = 0;
        EXPECT_EQ(s->LockPixels(&bits, &pitch), S_OK);
        EXPECT_EQ(pitch, kW * 4);
        return reinterpret_cast<std::uint32_t*>(bits);
    }
    // Sets every pixel from its coordinates. The colour is a plain function pointer, so only
    // lambdas without captures can be passed.
    static void Fill(IDXSurface* s, std::uint32_t (*colour)(LONG x, LONG y))
    {
        std::uint32_t* p = Pixels(s);
        for (LONG y = 0; y < kH; ++y)
            for (LONG x = 0; x < kW; ++x)
                p[y * kW + x] = colour(x, y);
    }
    // Builds the entry's transform over a, b and out, ready for put_Progress and Execute. The
    // caller gets two references, the returned transform and *effect, and must release both.
    IDXTransform* Make(const Entry& e, IDXEffect** effect)
    {
        IDXTransform* t = nullptr;
        EXPECT_EQ(factory->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, *e.id, IID_IDXTransform,
                                           reinterpret_cast<void**>(&t)),
                  S_OK)
            << e.name;
        EXPECT_EQ(t->QueryInterface(IID_IDXEffect, reinterpret_cast<void**>(effect)), S_OK);
        if (e.push)
        {
            // GetIDsOfNames takes pointers to writable strings, hence the local array instead of a
            // literal.
            WCHAR name[] = u"slideStyle";
            WCHAR* names[] = {name};
            DISPID id = 0;
            EXPECT_EQ((*effect)->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK);
            VARIANT value;
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocString(u"PUSH");
            // Automation wants the new value of a property passed as a named argument with this
            // id. The DISPPARAMS below therefore count one argument and one named argument, both
            // pointing at these locals.
            DISPID named = DISPID_PROPERTYPUT;
            DISPPARAMS parameters{&value, &named, 1, 1};
            EXPECT_EQ((*effect)->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYPUT, &parameters, nullptr,
                                        nullptr, nullptr),
                      S_OK);
            // Invoke leaves its arguments with the caller, so the string is freed here.
            SysFreeString(value.bstrVal);
        }
        // The order of the inputs sets the direction: a is shown at progress 0 and b at progress
        // 1.
        IUnknown* inputs[] = {a, b};
        IUnknown* outputs[] = {out};
        EXPECT_EQ(t->Setup(inputs, 2, outputs, 1, 0), S_OK);
        return t;
    }
    // How many output pixels are nearer B (blue) than A (red).
    int ShareOfB()
    {
        const std::uint32_t* p = Pixels(out);
        int n = 0;
        // Compares the blue byte with the red one, and a tie counts as A. With pure red and pure
        // blue inputs a fade at 0.5 gives 127 in both and counts no pixel, while at 0.55 it gives
        // red 114 and blue 140 and counts them all. A fade's share thus jumps from 0 to 19200 in
        // one step, which still never falls.
        for (LONG i = 0; i < kW * kH; ++i)
            n += (p[i] & 0xFF) > ((p[i] >> 16) & 0xFF);
        return n;
    }
    void Save(const std::string& name)
    {
        win::test::Image image;
        image.width = kW;
        image.height = kH;
        const std::uint32_t* p = Pixels(out);
        // Copies the pixels as they are, top byte included, relying on the unpadded rows that
        // Pixels checks.
        image.argb.assign(p, p + kW * kH);
        EXPECT_TRUE(win::test::SavePng(image, present_test::ArtifactFolder() + "/dxt-" + name + ".png"));
    }

    IDXTransformFactory* factory = nullptr;
    IDXSurfaceFactory* surfaces = nullptr;
    IDXSurface *a = nullptr, *b = nullptr, *out = nullptr;
};

TEST_F(ATransform, showsAAtTheStartAndBAtTheEndWithBsShareNeverFalling)
{
    // Pure red against pure blue, the two channels ShareOfB compares, so an unmixed pixel is never
    // in doubt.
    Fill(a, [](LONG, LONG) { return 0xFF0000u; });
    Fill(b, [](LONG, LONG) { return 0x0000FFu; });
    for (const Entry& e : kEntries)
    {
        SCOPED_TRACE(e.name);
        IDXEffect* effect = nullptr;
        IDXTransform* t = Make(e, &effect);
        // Below any possible count, so the first step passes the comparison with its predecessor.
        int last = -1;
        for (int step = 0; step <= 20; ++step)
        {
            // Twenty-one steps of 0.05; the first is exactly 0 and the last exactly 1, where the
            // whole picture must be A or B.
            const float p = step / 20.0f;
            ASSERT_EQ(effect->put_Progress(p), S_OK);
            // Starts outside the range of progress, so a getter that writes nothing is noticed.
            // The value must come back bit for bit, which is why the floats are compared exactly.
            float read = -1;
            effect->get_Progress(&read);
            EXPECT_EQ(read, p);
            ASSERT_EQ(t->Execute(nullptr, nullptr, nullptr), S_OK);
            const int share = ShareOfB();
            if (step == 0)
                EXPECT_EQ(share, 0) << "A at the start";
            if (step == 20)
                EXPECT_EQ(share, kW * kH) << "B at the end";
            EXPECT_GE(share, last) << "at " << p;
            last = share;
        }
        effect->Release();
        t->Release();
    }
}

TEST_F(ATransform, pushesAOutWhereTheSlideCoversIt)
{
    // Columns numbered in both pictures: A's column x is x, B's is 1000 + x.
    Fill(a, [](LONG x, LONG) { return static_cast<std::uint32_t>(x); });
    // A's values run from 0 to 159 and B's from 1000 to 1159. They cannot overlap, so each output
    // pixel tells both its picture and its source column.
    Fill(b, [](LONG x, LONG) { return static_cast<std::uint32_t>(1000 + x); });
    std::vector<std::uint32_t> rows[2];
    for (int push = 0; push < 2; ++push)
    {
        IDXEffect* effect = nullptr;
        // Row 7 is the plain slide and row 9 the same class with the push style; rows[0] and
        // rows[1] follow that order.
        IDXTransform* t = Make(kEntries[push ? 9 : 7], &effect);
        effect->put_Progress(0.25f);
        t->Execute(nullptr, nullptr, nullptr);
        const std::uint32_t* p = Pixels(out);
        // Keeps a copy of row 60, since the second pass draws into the same output surface. Any
        // row would do, as the inputs do not vary with y.
        rows[push].assign(p + 60 * kW, p + 61 * kW);
        effect->Release();
        t->Release();
    }
    // B's last quarter comes in at the left in both.
    for (LONG x = 0; x < kW / 4; ++x)
    {
        // At progress 0.25 the first 40 columns belong to B: column 0 shows B's column 120 (value
        // 1120) and column 39 shows B's last, 159 (value 1159).
        EXPECT_EQ(rows[0][x], 1000u + kW * 3 / 4 + x);
        EXPECT_EQ(rows[1][x], 1000u + kW * 3 / 4 + x);
    }
    // The slide leaves A where it was; the push moves it right.
    for (LONG x = kW / 4; x < kW; ++x)
    {
        EXPECT_EQ(rows[0][x], static_cast<std::uint32_t>(x));
        // Pushed by 40 columns, A's column 0 appears at 40 and its column 119 at 159; A's last 40
        // columns have left the picture.
        EXPECT_EQ(rows[1][x], static_cast<std::uint32_t>(x - kW / 4));
    }
}

TEST_F(ATransform, lendsAMemoryDcOverTheSurfacesPixelsAndCopiesBetweenSurfaces)
{
    IDirectDrawSurface* draw = nullptr;
    ASSERT_EQ(a->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&draw)), S_OK);
    HDC dc = nullptr;
    ASSERT_EQ(draw->GetDC(&dc), S_OK);
    HDC again = nullptr;
    // The first DC is still out at this point, so a second request must fail until ReleaseDC.
    EXPECT_EQ(draw->GetDC(&again), E_FAIL) << "lent once at a time";
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // GDI leaves out the right and bottom edges, so the filled pixels are columns 20 to 59 and
    // rows 10 to 39.
    RECT r{20, 10, 60, 40};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(draw->ReleaseDC(dc), S_OK);
    draw->Release();
    const std::uint32_t* p = Pixels(a);
    // (30, 15) lies inside the rectangle. RGB(10, 20, 30) keeps red in its low byte, while the
    // surface keeps it in bits 16 to 23, hence 0x0A141E. The top byte is masked off, as GDI
    // drawing does not promise an alpha value.
    EXPECT_EQ(p[15 * kW + 30] & 0xFFFFFF, 0x0A141Eu) << "the DC drew into the pixels";
    // Row 5 lies above the rectangle and still holds the zero of a new surface.
    EXPECT_EQ(p[5 * kW + 30] & 0xFFFFFF, 0u);
    // Puts the source's corner at (100, 70). Both surfaces are 160 by 120, so only the top left 60
    // by 50 pixels of a fit into b.
    const DXVEC placement{0, {100, 70, 0, 0}};
    ASSERT_EQ(surfaces->BitBlt(b, &placement, a, nullptr, 0), S_OK);
    const std::uint32_t* q = Pixels(b);
    // The source pixel (30, 15) arrives at (130, 85). The next check reads (30, 85), left of the
    // placement, which must stay zero.
    EXPECT_EQ(q[(70 + 15) * kW + 100 + 30] & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(q[(70 + 15) * kW + 30] & 0xFFFFFF, 0u);
    // With neither placement nor clip the whole surface is copied to the origin, and the
    // comparison covers all four bytes of each pixel.
    ASSERT_EQ(surfaces->BitBlt(out, nullptr, a, nullptr, 0), S_OK);
    EXPECT_EQ(std::memcmp(Pixels(out), Pixels(a), kW * kH * 4), 0);
}

// The fade mixes every channel of every pixel by the same weight, rows of any
// width (the last pixels of a row past the four-at-a-time part included).
TEST_F(ATransform, fadesEachChannelByTheProgressAtAnyRowWidth)
{
    // 163 is 40 groups of four and three pixels over, so each row ends in an incomplete group.
    constexpr LONG w = 163, h = 6;
    IDXSurface* sa = MakeSurface(w, h);
    IDXSurface* sb = MakeSurface(w, h);
    IDXSurface* so = MakeSurface(w, h);
    // Locks without the fixture's pitch check, which accepts only surfaces kW wide.
    auto lock = [](IDXSurface* s) {
        std::uint8_t* bits = nullptr;
        LONG pitch = 0;
        EXPECT_EQ(s->LockPixels(&bits, &pitch), S_OK);
        return reinterpret_cast<std::uint32_t*>(bits);
    };
    std::uint32_t* pa = lock(sa);
    std::uint32_t* pb = lock(sb);
    for (LONG i = 0; i < w * h; ++i)
    {
        // Extremes and everything between in each channel, alpha set in A only.
        pa[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 7) % 256) << 16 |
                static_cast<std::uint32_t>(255 - i % 256) << 8 | static_cast<std::uint32_t>((i * 13) % 256);
        pb[i] = static_cast<std::uint32_t>(255 - (i * 3) % 256) << 16 | static_cast<std::uint32_t>((i * 5) % 256) << 8 |
                static_cast<std::uint32_t>(i % 2 ? 255 : 0);
    }
    IDXTransform* t = nullptr;
    ASSERT_EQ(factory->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, CLSID_DXTFade, IID_IDXTransform,
                                       reinterpret_cast<void**>(&t)),
              S_OK);
    IDXEffect* effect = nullptr;
    ASSERT_EQ(t->QueryInterface(IID_IDXEffect, reinterpret_cast<void**>(&effect)), S_OK);
    IUnknown* inputs[] = {sa, sb};
    IUnknown* outputs[] = {so};
    ASSERT_EQ(t->Setup(inputs, 2, outputs, 1, 0), S_OK);
    for (const float p : {0.01f, 0.25f, 0.5f, 0.77f, 0.999f})
    {
        SCOPED_TRACE(p);
        effect->put_Progress(p);
        ASSERT_EQ(t->Execute(nullptr, nullptr, nullptr), S_OK);
        const std::uint32_t* po = lock(so);
        // The weight of B in 256ths, rounded: 0.01 gives 3, 0.25 gives 64 and 0.77 gives 197.
        // 0.999 already gives 256, so there the output must equal B.
        const std::uint32_t k = static_cast<std::uint32_t>(std::lround(p * 256));
        int wrong = 0;
        for (LONG i = 0; i < w * h; ++i)
        {
            std::uint32_t expected = 0;
            for (int shift : {0, 8, 16})
            {
                const std::uint32_t ca = (pa[i] >> shift) & 0xFF, cb = (pb[i] >> shift) & 0xFF;
                // The weights add up to 256 and the shift rounds down, so no channel exceeds 255
                // or spills into the next. Pixel 0 at 0.25 has red 0 and 255, giving 255 * 64 >> 8
                // = 63, and green 255 and 0, giving 255 * 192 >> 8 = 191. The expected top byte is
                // 0 although A's is 0xFF.
                expected |= ((ca * (256 - k) + cb * k) >> 8) << shift;
            }
            // Mismatches are counted, so a wrong mix gives one message per progress value instead
            // of up to 978.
            wrong += po[i] != expected;
        }
        EXPECT_EQ(wrong, 0) << "pixels off the mix";
    }
    effect->Release();
    t->Release();
    for (IDXSurface* s : {sa, sb, so})
        s->Release();
}

// A whole-window copy (split across threads) lands every row at its
// placement, inside the clip, and leaves the rest alone.
TEST_F(ATransform, copiesALargeSurfaceWithPlacementAndClip)
{
    constexpr LONG w = 1100, h = 700;
    IDXSurface* from = MakeSurface(w, h);
    IDXSurface* to = MakeSurface(w, h);
    std::uint8_t* bits = nullptr;
    LONG pitch = 0;
    ASSERT_EQ(from->LockPixels(&bits, &pitch), S_OK);
    auto* src = reinterpret_cast<std::uint32_t*>(bits);
    // Each pixel holds its own position, row above bit 12 and column below. Columns stay under
    // 4096, so no two pixels are alike and a misplaced one shows.
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            src[y * w + x] = static_cast<std::uint32_t>(y << 12 | x);
    // Pairs of lower and upper bound for x, y and the two remaining axes: the source is read from
    // (5, 3) to its right and bottom edges.
    const DXBNDS clip{0, {{5, w}, {3, h}, {0, 1}, {0, 1}}};
    const DXVEC placement{0, {7, 11, 0, 0}};
    ASSERT_EQ(surfaces->BitBlt(to, &placement, from, &clip, 0), S_OK);
    ASSERT_EQ(to->LockPixels(&bits, &pitch), S_OK);
    const auto* dst = reinterpret_cast<const std::uint32_t*>(bits);
    int wrong = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            // The clip's corner, not the source's, lands on the placement: destination (7, 11)
            // holds source (5, 3), the value 3 << 12 | 5 = 12293. The copy reaches the right and
            // bottom edges of the destination, 1093 by 689 pixels, and everything left of or above
            // it stays zero.
            const bool copied = x >= 7 && y >= 11 && x - 7 + 5 < w && y - 11 + 3 < h;
            const std::uint32_t expected = copied ? static_cast<std::uint32_t>((y - 11 + 3) << 12 | (x - 7 + 5)) : 0u;
            wrong += dst[y * w + x] != expected;
        }
    EXPECT_EQ(wrong, 0);
    // Placed left of and above the destination: the source is cut, nothing
    // is written before the destination's rows.
    IDXSurface* out = MakeSurface(w, h);
    // Destination (0, 0) must show source (9, 4). The last 9 columns and 4 rows have no source
    // pixel and stay zero.
    const DXVEC outside{0, {-9, -4, 0, 0}};
    ASSERT_EQ(surfaces->BitBlt(out, &outside, from, nullptr, 0), S_OK);
    ASSERT_EQ(out->LockPixels(&bits, &pitch), S_OK);
    const auto* cut = reinterpret_cast<const std::uint32_t*>(bits);
    wrong = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            const bool copied = x + 9 < w && y + 4 < h;
            wrong += cut[y * w + x] != (copied ? static_cast<std::uint32_t>((y + 4) << 12 | (x + 9)) : 0u);
        }
    EXPECT_EQ(wrong, 0) << "placed at (-9, -4)";
    // Within one surface, moved down and right: every row read before it is written over.
    ASSERT_EQ(surfaces->BitBlt(from, &placement, from, nullptr, 0), S_OK);
    // This copy overwrites the source picture, so it has to come after the checks that read from
    // it.
    ASSERT_EQ(from->LockPixels(&bits, &pitch), S_OK);
    const auto* moved = reinterpret_cast<const std::uint32_t*>(bits);
    wrong = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            // Copying from the top down would write row 11 before it is read for row 22. After a
            // proper move (7, 11) holds 0, the value of the old corner, while (6, 11) lies outside
            // the copy and keeps 11 << 12 | 6.
            const bool copied = x >= 7 && y >= 11;
            const std::uint32_t expected =
                copied ? static_cast<std::uint32_t>((y - 11) << 12 | (x - 7)) : static_cast<std::uint32_t>(y << 12 | x);
            wrong += moved[y * w + x] != expected;
        }
    EXPECT_EQ(wrong, 0) << "moved within one surface";
    out->Release();
    from->Release();
    to->Release();
}

TEST_F(ATransform, knowsTheSlideStyleOnlyOnTheSlideAndRefusesUnknownClasses)
{
    IDXEffect* effect = nullptr;
    IDXTransform* fade = Make(kEntries[2], &effect);
    WCHAR name[] = u"slideStyle";
    WCHAR* names[] = {name};
    // Starts as a valid-looking id, so the check for DISPID_UNKNOWN proves that the failed lookup
    // wrote its answer.
    DISPID id = 0;
    EXPECT_EQ(effect->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    effect->Release();
    fade->Release();
    IDXTransform* none = nullptr;
    const GUID unknown = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(factory->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, unknown, IID_IDXTransform,
                                       reinterpret_cast<void**>(&none)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);
    // The refusal is a switch that outlasts this test, so it must be turned off again below. Only
    // EXPECT is used in between, because an ASSERT would leave the test with the switch still on.
    present::test::RefuseTransformFactory(true);
    IDXTransformFactory* refused = nullptr;
    EXPECT_EQ(CreateDXTransformFactory(&refused), E_FAIL);
    EXPECT_EQ(refused, nullptr);
    present::test::RefuseTransformFactory(false);
}

TEST_F(ATransform, classesAreMadeByClassIdInProcessOnlyAndWithoutAnOuterObject)
{
    // Gives the outer pointer an address that is not null; there is no COM object behind it.
    int anything = 0;
    IUnknown* outer = reinterpret_cast<IUnknown*>(&anything); // never called: aggregation is refused first
    const GUID unknown = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    // One call of CoCreateInstance and the result it must give. The ids are held by pointer, which
    // lets a row name a local GUID as well as the global ones.
    struct Case
    {
        const char* name;
        const GUID* clsid;
        IUnknown* outer;
        DWORD context;
        const IID* iid;
        HRESULT result;
    };
    const Case cases[] = {
        {"the factory", &CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER, &IID_IDXTransformFactory, S_OK},
        {"the factory, any context with in-process", &CLSID_DXTransformFactory, nullptr, CLSCTX_ALL, &IID_IUnknown,
         S_OK},
        {"an effect", &CLSID_DXTFade, nullptr, CLSCTX_INPROC_SERVER, &IID_IDXTransform, S_OK},
        {"an effect's second interface", &CLSID_DXTIris, nullptr, CLSCTX_INPROC_SERVER, &IID_IDXEffect, S_OK},
        {"a local server only", &CLSID_DXTransformFactory, nullptr, CLSCTX_LOCAL_SERVER, &IID_IDXTransformFactory,
         REGDB_E_CLASSNOTREG},
        {"an unknown class", &unknown, nullptr, CLSCTX_INPROC_SERVER, &IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"an outer object", &CLSID_DXTransformFactory, outer, CLSCTX_INPROC_SERVER, &IID_IUnknown,
         CLASS_E_NOAGGREGATION},
        {"an effect with an outer object", &CLSID_DXTWheel, outer, CLSCTX_INPROC_SERVER, &IID_IUnknown,
         CLASS_E_NOAGGREGATION},
        {"an interface the class lacks", &CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER, &IID_IDXSurface,
         E_NOINTERFACE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A pointer that is neither null nor usable, so the refused cases show that the call
        // itself clears it.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(*c.clsid, c.outer, c.context, *c.iid, &object), c.result);
        if (c.result != S_OK)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        // The lines below call through the pointer, so a null has to end the test here.
        ASSERT_NE(object, nullptr);
        // The object answers the interface asked for: its IUnknown is the one QueryInterface gives.
        auto* unknownOf = static_cast<IUnknown*>(object);
        IUnknown* again = nullptr;
        EXPECT_EQ(unknownOf->QueryInterface(*c.iid, reinterpret_cast<void**>(&again)), S_OK);
        EXPECT_EQ(static_cast<void*>(again), object);
        // Gives back the reference QueryInterface added, so the Release below drops the last one
        // and returns 0.
        again->Release();
        EXPECT_EQ(unknownOf->Release(), 0u) << "one reference, the caller's";
    }
    // A factory made so makes effects and surfaces as the presenter needs them.
    IDXTransformFactory* made = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IDXTransformFactory,
                               reinterpret_cast<void**>(&made)),
              S_OK);
    IDXTransform* fade = nullptr;
    EXPECT_EQ(made->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, CLSID_DXTFade, IID_IDXTransform,
                                    reinterpret_cast<void**>(&fade)),
              S_OK);
    fade->Release();
    made->Release();
    // A machine refusing the factory refuses it here too.
    present::test::RefuseTransformFactory(true);
    void* refused = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IDXTransformFactory,
                               &refused),
              E_FAIL);
    EXPECT_EQ(refused, nullptr);
    present::test::RefuseTransformFactory(false);
}

TEST_F(ATransform, rendersEveryEffectHalfway)
{
    // A: a warm diagonal gradient; B: a cool one with a grid.
    Fill(a, [](LONG x, LONG y) { return static_cast<std::uint32_t>(0xFF0000u | ((x + y) % 256) << 8); });
    // White lines every 20 pixels over blue, with green rising from left to right. The fixed lines
    // make it easy to see in the PNG whether an effect moves, scales or only uncovers B.
    Fill(b, [](LONG x, LONG y) {
        return static_cast<std::uint32_t>((x % 20 == 0 || y % 20 == 0) ? 0xFFFFFFu : 0x0040C0u | (x * 255 / kW) << 8);
    });
    for (const Entry& e : kEntries)
    {
        IDXEffect* effect = nullptr;
        IDXTransform* t = Make(e, &effect);
        // Nothing is compared in this test; it fails only when an effect cannot be set up or its
        // picture cannot be saved, and how the halfway state looks is left to the eye.
        effect->put_Progress(0.5f);
        t->Execute(nullptr, nullptr, nullptr);
        Save(e.name);
        effect->Release();
        t->Release();
    }
}

} // namespace transform_test
