// The device against pixels computed here: blending by the blend factor,
// the stencil counting up and then masking, the alpha test, culling, point
// and linear sampling, the presenter's transforms covering the client area
// exactly, and the lost and not-reset states with Reset.
#include "PresentTestSupport.h"

#include "Platform/windows/Monitor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace device_test {

using namespace present_test;

namespace
{

// A vertex already in pixel coordinates, which skips the world, view and projection transforms.
// The fields must keep the order that kRhwFvf implies (position with rhw, diffuse colour, one
// texture coordinate pair), because the device reads the raw bytes with sizeof(RhwVertex) as the
// stride.
struct RhwVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A vertex that does go through the transforms. Its layout is tied to kXyzTexFvf in the same way:
// position first, then one texture coordinate pair.
struct XyzTexVertex
{
    float x, y, z, u, v;
};
constexpr DWORD kXyzTexFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// Two triangles over the rectangle [l, r) x [t, b) of pixels, clockwise.
void DrawRect(IDirect3DDevice9* device, float l, float t, float r, float b, D3DCOLOR colour)
{
    // Direct3D 9 puts pixel centres on whole coordinates, so the corners move back by half a
    // pixel. Pixels l to r - 1 are then covered, and a picture of the same size maps texel centre
    // to pixel centre: with l = 3 and 61 texels, pixel 3 samples u = 0.5 / 61, the middle of texel
    // 0.
    const RhwVertex v[6] = {
        {l - 0.5f, t - 0.5f, 0, 1, colour, 0, 0}, {r - 0.5f, t - 0.5f, 0, 1, colour, 1, 0},
        {r - 0.5f, b - 0.5f, 0, 1, colour, 1, 1}, {r - 0.5f, b - 0.5f, 0, 1, colour, 1, 1},
        {l - 0.5f, b - 0.5f, 0, 1, colour, 0, 1}, {l - 0.5f, t - 0.5f, 0, 1, colour, 0, 0},
    };
    device->SetFVF(kRhwFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(RhwVertex)), D3D_OK);
}

// The level expected from a fade, where n of 255 parts come from b and the rest from a, rounded to
// the nearest. Mix(20, 200, 128) is 10.04 + 99.61 = 109.65, so 110.
int Mix(int b, int a, int n) { return static_cast<int>(std::lround(b * n / 255.0 + a * (255 - n) / 255.0)); }

} // namespace

class TheDevice : public DeviceFixture
{
};

TEST_F(TheDevice, blendsTwoPicturesByTheBlendFactorAsTheFadeSetsIt)
{
    MakeDevice(32, 24);
    IDirect3DTexture9* b = MakeSolid(32, 24, D3DCOLOR_XRGB(20, 220, 100));
    // 0 must leave the cleared colour and 255 must give the picture alone; 128 checks a real
    // mixture.
    for (int n : {0, 128, 255})
    {
        SCOPED_TRACE(n);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                D3DCOLOR_XRGB(200, 40, 10), 0.0f, 0),
                  D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ID3DXSprite* sprite = nullptr;
        D3DXCreateSprite(device, &sprite);
        // Begin sets the sprite's own blend states, so the fade's states have to follow it. They
        // also have to stay in force until End, because a sprite may hold its drawing back until
        // then.
        sprite->Begin(D3DXSPRITE_ALPHABLEND);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // The multiplication repeats n in the red, green and blue bytes: 128 gives 0xFF808080.
        device->SetRenderState(D3DRS_BLENDFACTOR, 0xFF000000u | static_cast<DWORD>(n & 0xFF) * 0x010101u);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVBLENDFACTOR);
        sprite->Draw(b, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        sprite->End();
        sprite->Release();
        device->EndScene();
        const present::test::Frame frame = BackBuffer();
        for (int y = 0; y < 24; y += 5)
            for (int x = 0; x < 32; x += 3)
            {
                const std::uint32_t c = frame.At(x, y);
                EXPECT_EQ(Red(c), Mix(20, 200, n));
                EXPECT_EQ(Green(c), Mix(220, 40, n));
                EXPECT_EQ(Blue(c), Mix(100, 10, n));
            }
        // End put the sprite's states back: blending is off again.
        DWORD blending = 1;
        // The variable starts at 1, so a call that wrote nothing would fail the check as well.
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
        EXPECT_EQ(blending, 0u);
    }
    b->Release();
}

// A picture drawn texel for texel over pixels already there, against the
// blend rule computed here for every factor: the slides' copies and fades
// take their own path through the rasterizer, which must give the levels
// of the general one. Pictures and targets with and without alpha, an odd
// width (the last pixels of a row go one at a time), the sprites' alpha
// test and one that refuses every pixel.
TEST_F(TheDevice, drawsPicturesTexelForTexelByTheBlendRuleAtEveryFactor)
{
    // The target is 67 x 9, which leaves a margin on all four sides of the picture. The comparison
    // covers the margin too, so a write outside the rectangle is found.
    constexpr int kW = 61, kH = 5, kLeft = 3, kTop = 2;
    MakeDevice(kW + 6, kH + 4);
    // A linear congruential generator with a fixed seed, so a failure repeats on the next run. Its
    // low bits have short periods, which is why the result combines two shifted copies of the
    // state.
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) ^ (seed << 13);
    };
    // One combination of formats and states. Rows that leave out the last two members get no depth
    // test and plain addition. With blend FALSE the factors have no effect, and the picture is
    // expected to replace the target.
    struct Case
    {
        const char* name;
        D3DFORMAT picture, target;
        BOOL blend;
        DWORD src, dest;
        BOOL alphaTest;
        DWORD alphaFunc, alphaRef;
        BOOL depthTest = FALSE; // on: the general path (a depth passing everywhere)
        DWORD op = D3DBLENDOP_ADD;
    };
    const Case cases[] = {
        {"copy", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, 0, 0},
        {"copy with alpha", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, 0, 0},
        {"copy into alpha", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, 0, 0},
        {"fade", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, TRUE,
         D3DCMP_GREATER, 0},
        {"fade back", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DBLEND_INVBLENDFACTOR, D3DBLEND_BLENDFACTOR, FALSE,
         0, 0},
        {"fade with alpha", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR,
         FALSE, 0, 0},
        {"fade of alpha", D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR,
         FALSE, 0, 0},
        {"refused by the alpha test", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DBLEND_BLENDFACTOR,
         D3DBLEND_INVBLENDFACTOR, TRUE, D3DCMP_LESS, 255},
        {"fade, depth tested", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DBLEND_BLENDFACTOR,
         D3DBLEND_INVBLENDFACTOR, FALSE, 0, 0, TRUE},
        {"fade with alpha, depth tested", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DBLEND_BLENDFACTOR,
         D3DBLEND_INVBLENDFACTOR, FALSE, 0, 0, TRUE},
        // One and zero copy only where the operation adds or subtracts.
        {"one and zero, subtracted", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, 0,
         0, FALSE, D3DBLENDOP_SUBTRACT},
        {"one and zero, reverse subtracted", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO,
         FALSE, 0, 0, FALSE, D3DBLENDOP_REVSUBTRACT},
        {"one and zero, minimum", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, 0, 0,
         FALSE, D3DBLENDOP_MIN},
        {"one and zero, maximum", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, 0, 0,
         FALSE, D3DBLENDOP_MAX},
        {"fade, reverse subtracted", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DBLEND_BLENDFACTOR,
         D3DBLEND_INVBLENDFACTOR, FALSE, 0, 0, FALSE, D3DBLENDOP_REVSUBTRACT},
    };
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* target = nullptr;
        IDirect3DSurface9* surface = backBuffer;
        // A target without alpha is the back buffer itself. One with alpha is a texture made for
        // this case, of the same size, so the same indexing serves both.
        if (c.target == D3DFMT_A8R8G8B8)
        {
            ASSERT_EQ(device->CreateTexture(kW + 6, kH + 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, &target, nullptr),
                      D3D_OK);
            ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
        }
        ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
        // Running through all 256 levels tests the rounding at each value the factor can take,
        // with fresh random pixels each time.
        for (int n = 0; n < 256; ++n)
        {
            SCOPED_TRACE(n);
            IDirect3DTexture9* picture = MakeTexture(kW, kH, [&](int, int) { return random(); }, c.picture);
            // What lies on the target before: random pixels (opaque without alpha).
            std::vector<std::uint32_t> before(static_cast<size_t>(kW + 6) * (kH + 4));
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < kH + 4; ++y)
                for (int x = 0; x < kW + 6; ++x)
                {
                    std::uint32_t v = random();
                    // A target without alpha reads back as opaque, and the comparison below takes
                    // in all 32 bits. Its alpha is also the destination value 255 in the blend
                    // computed for that channel.
                    if (c.target != D3DFMT_A8R8G8B8)
                        v |= 0xFF000000u;
                    before[static_cast<size_t>(y) * (kW + 6) + x] = v;
                    // The step from row to row is the pitch in bytes, which may be larger than the
                    // row's pixels, so the pointer advances as bytes before it is cast.
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = v;
                }
            surface->UnlockRect();
            // The blend factor differs by channel: A n, R 255 - n, G n * 7, B n / 2.
            const DWORD factor = (static_cast<DWORD>(n) << 24) | (static_cast<DWORD>(255 - n) << 16) |
                                 (static_cast<DWORD>((n * 7) & 0xFF) << 8) | static_cast<DWORD>(n / 2);
            device->BeginScene();
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
            device->SetRenderState(D3DRS_SRCBLEND, c.src);
            device->SetRenderState(D3DRS_DESTBLEND, c.dest);
            device->SetRenderState(D3DRS_BLENDFACTOR, factor);
            device->SetRenderState(D3DRS_BLENDOP, c.op);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
            device->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc);
            device->SetRenderState(D3DRS_ALPHAREF, c.alphaRef);
            device->SetRenderState(D3DRS_ZENABLE, c.depthTest ? D3DZB_TRUE : D3DZB_FALSE);
            // The comparison lets everything through, so switching the depth test on must not
            // change a pixel and the same expected values hold.
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
            device->SetTexture(0, picture);
            // White vertices leave the texels unchanged where the texture stage multiplies the
            // two.
            DrawRect(device, kLeft, kTop, kLeft + kW, kTop + kH, 0xFFFFFFFF);
            device->SetTexture(0, nullptr);
            device->EndScene();
            D3DLOCKED_RECT texels{};
            // The generator has moved on since the picture was made, so the texels are read back
            // from the texture instead of being produced again.
            ASSERT_EQ(picture->LockRect(0, &texels, nullptr, D3DLOCK_READONLY), D3D_OK);
            const present::test::Frame frame = present::test::ReadSurface(surface);
            int wrong = 0;
            for (int y = 0; y < kH + 4; ++y)
                for (int x = 0; x < kW + 6; ++x)
                {
                    const std::uint32_t d = before[static_cast<size_t>(y) * (kW + 6) + x];
                    std::uint32_t expected = d;
                    const bool inside = x >= kLeft && x < kLeft + kW && y >= kTop && y < kTop + kH;
                    // The case with D3DCMP_LESS compares an opaque alpha with 255. As 255 is not
                    // less than 255, no pixel passes and the old contents are expected everywhere.
                    // The case with D3DCMP_GREATER and 0 lets opaque pixels through, so it needs
                    // no exception here.
                    if (inside && c.alphaFunc != D3DCMP_LESS)
                    {
                        std::uint32_t t = reinterpret_cast<const std::uint32_t*>(
                            static_cast<const std::uint8_t*>(texels.pBits) + (y - kTop) * texels.Pitch)[x - kLeft];
                        // The random top byte of a picture without alpha means nothing; sampling
                        // it must give alpha 255.
                        if (c.picture != D3DFMT_A8R8G8B8)
                            t |= 0xFF000000u;
                        expected = 0;
                        // Alpha follows the same rule as the colours, with the alpha byte of the
                        // blend factor as its weight.
                        for (int shift : {0, 8, 16, 24})
                        {
                            const double sv = (t >> shift) & 0xFF, dv = (d >> shift) & 0xFF;
                            const double f = ((factor >> shift) & 0xFF) / 255.0;
                            // The parameter is one of the D3DBLEND choices and hides the outer
                            // factor of the same name; the channel's weight comes in as f.
                            // D3DBLEND_ONE falls to the default.
                            auto weight = [f](DWORD factor) {
                                switch (factor)
                                {
                                case D3DBLEND_ZERO: return 0.0;
                                case D3DBLEND_BLENDFACTOR: return f;
                                case D3DBLEND_INVBLENDFACTOR: return 1 - f;
                                default: return 1.0;
                                }
                            };
                            const double s = sv * weight(c.src), dw = dv * weight(c.dest);
                            // This stands when blending is off. Otherwise, take sv = 200, dv = 40
                            // and f = 100 / 255 in a fade: 78.43 + 24.31 = 102.75, which rounds to
                            // 103.
                            double out = sv;
                            if (c.blend)
                                switch (c.op)
                                {
                                case D3DBLENDOP_SUBTRACT: out = s - dw; break;
                                case D3DBLENDOP_REVSUBTRACT: out = dw - s; break;
                                // Minimum and maximum compare the unweighted values, as Direct3D
                                // ignores the blend factors for these two operations.
                                case D3DBLENDOP_MIN: out = std::min(sv, dv); break;
                                case D3DBLENDOP_MAX: out = std::max(sv, dv); break;
                                default: out = s + dw; break;
                                }
                            // The subtractions can fall below zero. With factors one and zero,
                            // reverse subtraction gives 0 - s, so every channel is expected to end
                            // at 0.
                            out = std::clamp(out, 0.0, 255.0);
                            expected |= static_cast<std::uint32_t>(std::floor(out + 0.5)) << shift;
                        }
                        if (c.target != D3DFMT_A8R8G8B8)
                            expected |= 0xFF000000u;
                    }
                    // The count rises for each pixel that differs, but just the first three of a
                    // pass are printed, so a broken path does not flood the log.
                    if (frame.At(x, y) != expected && ++wrong <= 3)
                        ADD_FAILURE() << std::hex << "at " << std::dec << x << ", " << y << ": 0x" << std::hex
                                      << frame.At(x, y) << " for 0x" << expected;
                }
            EXPECT_EQ(wrong, 0);
            // The texture stays locked until here because the loop above reads through
            // texels.pBits.
            picture->UnlockRect(0);
            picture->Release();
        }
        // The back buffer becomes the target again before the case's own surface is released. That
        // release belongs to the alpha targets alone: in the other cases surface is merely another
        // name for backBuffer, whose single reference is given up after the loop.
        ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
        if (target)
        {
            surface->Release();
            target->Release();
        }
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    backBuffer->Release();
}

// Clears of a whole surface are written late (by the next draw, row by row,
// or by whoever reads the pixels first), and Present hands the back
// buffer's pixels to the window without copying them; none of it may show:
// the back buffer keeps what it held after Present, a frame once presented
// never changes, a part cleared after the whole keeps its own colour, and
// depth and stencil cleared whole are tested against their cleared values.
TEST_F(TheDevice, keepsItsPixelsAcrossPresentsAndLateClears)
{
    MakeDevice(40, 30);
    // The back buffer after Present still holds the frame.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 20, 30), 0, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const present::test::Frame first = present::test::LastPresented(device);
    // The last pixel of the last row is read, so a clear carried out for part of the rows would
    // not be enough.
    EXPECT_EQ(BackBuffer().At(39, 29), D3DCOLOR_XRGB(10, 20, 30));
    device->BeginScene();
    DrawRect(device, 10, 10, 20, 20, D3DCOLOR_XRGB(250, 0, 0));
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const present::test::Frame second = present::test::LastPresented(device);
    EXPECT_EQ(second.count, 2u);
    EXPECT_EQ(second.At(15, 15), D3DCOLOR_XRGB(250, 0, 0));
    EXPECT_EQ(second.At(5, 5), D3DCOLOR_XRGB(10, 20, 30));
    // The first frame is checked after the red rectangle was drawn and presented. If it shared
    // memory with the back buffer, this pixel would have turned red by now.
    EXPECT_EQ(first.At(15, 15), D3DCOLOR_XRGB(10, 20, 30));
    // Presenting again without drawing shows the same frame; the window shows it.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(present::test::LastPresented(device).argb, second.argb);
    // The window takes a presented frame while its messages are handled, so they must run before
    // the window is rendered.
    win::test::PumpUntilIdle();
    const win::test::Image shown = win::test::RenderWindow(window);
    ASSERT_EQ(shown.width, 40);
    // Window images hold GDI colours, with red in the lowest byte, hence RGB here and
    // D3DCOLOR_XRGB for frames.
    EXPECT_EQ(shown.At(15, 15), RGB(250, 0, 0));
    EXPECT_EQ(shown.At(5, 5), RGB(10, 20, 30));
    // A part cleared after the whole, and a lock reading the late clear.
    const RECT part{30, 0, 40, 5};
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 2, 3), 0, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &part, D3DCLEAR_TARGET, D3DCOLOR_XRGB(4, 5, 6), 0, 0), D3D_OK);
    const present::test::Frame cleared = BackBuffer();
    EXPECT_EQ(cleared.At(35, 2), D3DCOLOR_XRGB(4, 5, 6));
    EXPECT_EQ(cleared.At(29, 2), D3DCOLOR_XRGB(1, 2, 3));
    EXPECT_EQ(cleared.At(35, 5), D3DCOLOR_XRGB(1, 2, 3));
    EXPECT_EQ(cleared.At(15, 15), D3DCOLOR_XRGB(1, 2, 3));
    // A picture copied over the whole width after a clear, by a viewport
    // of some rows and in a picture shorter than the screen: the rows it
    // does not reach keep the clear.
    IDirect3DTexture9* picture = MakeTexture(40, 30, [](int x, int y) { return D3DCOLOR_XRGB(x, y, 200); });
    IDirect3DTexture9* strip = MakeTexture(40, 4, [](int x, int y) { return D3DCOLOR_XRGB(x, y, 100); });
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(7, 8, 9), 0, 0), D3D_OK);
    // Y 5 and height 20 cover rows 5 to 24. For vertices already in pixels the viewport cuts
    // without moving anything, so row 5 must show row 5 of the picture and not its first row.
    const D3DVIEWPORT9 rows{0, 5, 40, 20, 0.0f, 1.0f};
    const D3DVIEWPORT9 all{0, 0, 40, 30, 0.0f, 1.0f};
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetViewport(&rows);
    device->SetTexture(0, picture);
    DrawRect(device, 0, 0, 40, 30, 0xFFFFFFFF);
    // The full viewport has to be back before the next Clear, because a clear reaches no further
    // than the viewport.
    device->SetViewport(&all);
    device->SetTexture(0, nullptr);
    device->EndScene();
    const present::test::Frame copied = BackBuffer();
    for (int y : {0, 4, 25, 29})
        EXPECT_EQ(copied.At(20, y), D3DCOLOR_XRGB(7, 8, 9)) << y;
    for (int y : {5, 24})
        EXPECT_EQ(copied.At(20, y), D3DCOLOR_XRGB(20, y, 200)) << y;
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(11, 12, 13), 0, 0), D3D_OK);
    device->BeginScene();
    device->SetTexture(0, strip);
    // The four rows of the strip land on rows 8 to 11. Rows 7 and 12 are its neighbours and must
    // hold the late clear.
    DrawRect(device, 0, 8, 40, 12, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    device->EndScene();
    const present::test::Frame stripped = BackBuffer();
    EXPECT_EQ(stripped.At(39, 7), D3DCOLOR_XRGB(11, 12, 13));
    EXPECT_EQ(stripped.At(39, 8), D3DCOLOR_XRGB(39, 0, 100));
    EXPECT_EQ(stripped.At(0, 11), D3DCOLOR_XRGB(0, 3, 100));
    EXPECT_EQ(stripped.At(0, 12), D3DCOLOR_XRGB(11, 12, 13));
    picture->Release();
    strip->Release();
    // Depth and stencil cleared whole, then a part of the stencil.
    struct Case
    {
        const char* name;
        float z;           // the drawn rectangle's depth (the buffer is cleared to 0.5)
        DWORD stencilRef;  // drawn where the stencil equals it (cleared to 7, the part to 9)
        bool inPart, outside;
    };
    // The depth test is "less" against 0.5, so 0.25 passes and 0.75 fails. Where it passes, the
    // stencil decides: reference 7 matches the area outside the part and 9 the part itself.
    const Case cases[] = {{"nearer, stencil 7", 0.25f, 7, false, true},
                          {"farther", 0.75f, 7, false, false},
                          {"nearer, stencil 9", 0.25f, 9, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RECT stencilPart{0, 0, 20, 30};
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                D3DCOLOR_XRGB(0, 0, 0), 0.5f, 7),
                  D3D_OK);
        // With the stencil flag alone, the colour and depth arguments are ignored and the left 20
        // columns change from 7 to 9.
        ASSERT_EQ(device->Clear(1, &stencilPart, D3DCLEAR_STENCIL, 0, 0, 9), D3D_OK);
        device->BeginScene();
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_STENCILREF, c.stencilRef);
        // These are the corners DrawRect would give for the whole 40 x 30 surface, written out
        // because DrawRect fixes the depth at 0.
        const RhwVertex v[6] = {
            {-0.5f, -0.5f, c.z, 1, 0xFFFFFFFF, 0, 0}, {39.5f, -0.5f, c.z, 1, 0xFFFFFFFF, 1, 0},
            {39.5f, 29.5f, c.z, 1, 0xFFFFFFFF, 1, 1}, {39.5f, 29.5f, c.z, 1, 0xFFFFFFFF, 1, 1},
            {-0.5f, 29.5f, c.z, 1, 0xFFFFFFFF, 0, 1}, {-0.5f, -0.5f, c.z, 1, 0xFFFFFFFF, 0, 0},
        };
        device->SetFVF(kRhwFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(RhwVertex)), D3D_OK);
        // Both tests go off again so that they do not carry over into whatever is drawn next.
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->EndScene();
        const present::test::Frame frame = BackBuffer();
        // One sample lies in the part whose stencil was replaced and one in the right half. Each
        // check also demands that the rectangle is absent where it should be.
        EXPECT_EQ(frame.At(10, 15) == 0xFFFFFFFFu, c.inPart);
        EXPECT_EQ(frame.At(30, 15) == 0xFFFFFFFFu, c.outside);
    }
}

TEST_F(TheDevice, countsTheStencilUpWhereAMaskPassesAndDrawsOnlyWhereItEqualsTheReference)
{
    MakeDevice(64, 16);
    // Alpha rises by 4 a column: 0, 4, ..., 252.
    IDirect3DTexture9* mask = MakeTexture(
        64, 16, [](int x, int) { return static_cast<std::uint32_t>(x * 4) << 24; }, D3DFMT_A8R8G8B8);
    struct Case
    {
        int maskPasses; // how often the mask pass runs (each INCRements)
        DWORD reference;
        int drawnColumns; // columns where the second pass shows
    };
    // The mask passes where x * 4 < 128, which is columns 0 to 31. Two passes leave 2 there and 0
    // elsewhere, so reference 1 matches nothing and reference 2 matches the 32 columns. Without a
    // mask pass the stencil is 0 throughout and reference 1 draws nothing.
    const Case cases[] = {{1, 1, 32}, {2, 1, 0}, {2, 2, 32}, {0, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maskPasses << " passes, reference " << c.reference);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 0, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Mask pass: only the stencil changes, where the mask's alpha is below 128.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 128);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Factors zero and one keep the target's colour as it is, so the mask pass leaves no trace
        // in the picture.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        // A pixel refused by the alpha test never reaches the stencil operation, so the count
        // grows in the passing columns alone. The operation adds one whatever the reference is,
        // and with D3DCMP_ALWAYS the reference set below decides nothing.
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        device->SetRenderState(D3DRS_STENCILREF, 1);
        device->SetTexture(0, mask);
        for (int i = 0; i < c.maskPasses; ++i)
            DrawRect(device, 0, 0, 64, 16, 0xFFFFFFFF);
        device->SetTexture(0, nullptr);
        // Picture pass: opaque white where the stencil equals the reference.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        // The picture pass reads the count without changing it.
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILREF, c.reference);
        DrawRect(device, 0, 0, 64, 16, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->EndScene();
        const present::test::Frame frame = BackBuffer();
        int drawn = 0;
        for (int x = 0; x < 64; ++x)
        {
            const bool white = frame.At(x, 8) == 0xFFFFFFFFu;
            const bool black = frame.At(x, 8) == 0xFF000000u;
            // Anything between black and white would mean that the mask pass touched the colour or
            // that the picture was blended.
            EXPECT_TRUE(white || black) << x;
            drawn += white;
            // The total alone would accept 32 columns in the wrong place, so their position is
            // checked as well. Cases that draw nothing are settled by the total.
            if (c.drawnColumns)
                EXPECT_EQ(white, x * 4 < 128) << x;
        }
        EXPECT_EQ(drawn, c.drawnColumns);
    }
    mask->Release();
}

TEST_F(TheDevice, keepsOnlyPixelsWhoseAlphaPassesTheAlphaTestWithLess)
{
    MakeDevice(256, 4);
    // Column x has alpha x and white colour. Drawn texel for texel over 256 pixels, the ramp puts
    // every alpha value to the test once per row.
    IDirect3DTexture9* ramp = MakeTexture(
        256, 4, [](int x, int) { return (static_cast<std::uint32_t>(x) << 24) | 0x00FFFFFFu; }, D3DFMT_A8R8G8B8);
    // The references include both ends of the range. Nothing is less than 0, so the first draws no
    // column; 255 draws columns 0 to 254 and leaves out the one equal to it. The number drawn
    // therefore equals the reference.
    for (DWORD reference : {0u, 1u, 100u, 255u})
    {
        SCOPED_TRACE(reference);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 0, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        device->SetRenderState(D3DRS_ALPHAREF, reference);
        device->SetTexture(0, ramp);
        DrawRect(device, 0, 0, 256, 4, 0xFFFFFFFF);
        device->SetTexture(0, nullptr);
        device->EndScene();
        const present::test::Frame frame = BackBuffer();
        int drawn = 0;
        for (int x = 0; x < 256; ++x)
        {
            const bool white = Red(frame.At(x, 2)) == 255;
            EXPECT_EQ(white, static_cast<DWORD>(x) < reference) << x;
            drawn += white;
        }
        EXPECT_EQ(drawn, static_cast<int>(reference));
    }
    ramp->Release();
}

TEST_F(TheDevice, cullsTrianglesByTheirTurnOnTheScreen)
{
    MakeDevice(16, 16);
    struct Case
    {
        DWORD cull;
        bool clockwise;
        bool drawn;
    };
    // The cull mode names the turn that is thrown away: D3DCULL_CCW drops anticlockwise triangles
    // and keeps clockwise ones.
    const Case cases[] = {{D3DCULL_CCW, true, true},  {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},
                          {D3DCULL_CW, false, true},  {D3DCULL_NONE, true, true},  {D3DCULL_NONE, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cull " << c.cull << (c.clockwise ? " clockwise" : " anticlockwise"));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 0, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        // Top left, top right, bottom left: clockwise on a screen whose y runs down.
        RhwVertex v[3] = {{0, 0, 0, 1, 0xFFFF0000u, 0, 0}, {15, 0, 0, 1, 0xFFFF0000u, 0, 0},
                          {0, 15, 0, 1, 0xFFFF0000u, 0, 0}};
        // Swapping two corners reverses the turn and leaves the triangle's area where it was, so
        // the same pixel can be tested in both cases.
        if (!c.clockwise)
            std::swap(v[1], v[2]);
        device->SetFVF(kRhwFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(RhwVertex));
        device->EndScene();
        // Pixel (3, 3) lies well inside the triangle, away from edges where the fill rule would
        // decide.
        EXPECT_EQ(BackBuffer().At(3, 3) == 0xFFFF0000u, c.drawn);
    }
}

TEST_F(TheDevice, samplesTheNearestTexelWithPointFilteringAndMixesFourWithLinear)
{
    MakeDevice(8, 8);
    // 2 x 2 texels enlarged four times.
    const std::uint32_t texels[2][2] = {{D3DCOLOR_XRGB(0, 0, 0), D3DCOLOR_XRGB(200, 100, 0)},
                                        {D3DCOLOR_XRGB(0, 40, 255), D3DCOLOR_XRGB(255, 255, 255)}};
    IDirect3DTexture9* texture = MakeTexture(2, 2, [&](int x, int y) { return texels[y][x]; });
    for (DWORD filter : {static_cast<DWORD>(D3DTEXF_POINT), static_cast<DWORD>(D3DTEXF_LINEAR)})
    {
        SCOPED_TRACE(filter);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);
        device->BeginScene();
        ID3DXSprite* sprite = nullptr;
        D3DXCreateSprite(device, &sprite);
        sprite->Begin(0);
        // The filter is set after Begin, which chooses sampler states for the sprite and would
        // overwrite an earlier value. The picture is enlarged, so the magnification filter is the
        // one that applies.
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, 4, 4, 1);
        sprite->SetTransform(&scale);
        sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        sprite->End();
        sprite->Release();
        device->EndScene();
        const present::test::Frame frame = BackBuffer();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // The pixel's centre in texels, and the expected mix (the sprite clamps).
                const double tx = (x + 0.5) / 4.0, ty = (y + 0.5) / 4.0;
                double expected[3];
                for (int k = 0; k < 3; ++k)
                {
                    auto channel = [&](int i, int j) {
                        // Neighbours beyond the edge repeat the edge texel, which is what clamped
                        // addressing does.
                        i = std::clamp(i, 0, 1);
                        j = std::clamp(j, 0, 1);
                        // k = 0, 1, 2 shifts by 16, 8 and 0, giving red, green and blue.
                        return static_cast<double>((texels[j][i] >> (16 - 8 * k)) & 0xFF);
                    };
                    // Cutting off the fraction finds the texel: pixel 3 has tx = 0.875 and takes
                    // texel 0, pixel 4 has 1.125 and takes texel 1.
                    if (filter == D3DTEXF_POINT)
                        expected[k] = channel(static_cast<int>(tx), static_cast<int>(ty));
                    else
                    {
                        // Texel centres lie at halves, so half a texel is taken off before
                        // splitting into index and weight. Pixel (3, 0) has fx = 0.375, so its red
                        // is 0.625 * 0 + 0.375 * 200 = 75.
                        const double fx = tx - 0.5, fy = ty - 0.5;
                        // floor is needed because the first pixels have negative positions: -0.375
                        // must give index -1 with weight 0.625, whereas a plain cast would give 0.
                        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
                        const double ax = fx - x0, ay = fy - y0;
                        expected[k] = channel(x0, y0) * (1 - ax) * (1 - ay) + channel(x0 + 1, y0) * ax * (1 - ay) +
                                      channel(x0, y0 + 1) * (1 - ax) * ay + channel(x0 + 1, y0 + 1) * ax * ay;
                    }
                }
                const std::uint32_t c = frame.At(x, y);
                EXPECT_NEAR(Red(c), expected[0], 1.0) << x << "," << y;
                EXPECT_NEAR(Green(c), expected[1], 1.0) << x << "," << y;
                EXPECT_NEAR(Blue(c), expected[2], 1.0) << x << "," << y;
            }
    }
    texture->Release();
}

TEST_F(TheDevice, coversTheClientAreaExactlyWithAQuadOfItsSizeAtDepthZeroUnderThePresentersTransforms)
{
    MakeDevice(96, 64);
    PresenterTransforms();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Red and blue depend on the column and green on the row. With 96 columns and 64 rows the
    // values stay within a byte.
    IDirect3DTexture9* texture = MakeTexture(96, 64, [](int x, int y) { return D3DCOLOR_XRGB(x, y, 255 - x); });
    IDirect3DVertexBuffer9* quad = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(XyzTexVertex), D3DUSAGE_WRITEONLY, kXyzTexFvf, D3DPOOL_DEFAULT,
                                         &quad, nullptr),
              D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(quad->Lock(0, 0, &data, 0), D3D_OK);
    // The half pixel is built into the quad's corners here, as DrawRect does for its vertices, so
    // that texel centres meet pixel centres after the transforms.
    const float c = -0.5f, W = 96, H = 64;
    const XyzTexVertex v[6] = {{c, c, 0, 0, 0},         {W + c, c, 0, 1, 0}, {W + c, H + c, 0, 1, 1},
                               {W + c, H + c, 0, 1, 1}, {c, H + c, 0, 0, 1}, {c, c, 0, 0, 0}};
    // The vertices must be in the buffer and the buffer unlocked before the draw reads from it.
    std::memcpy(data, v, sizeof v);
    quad->Unlock();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 0, 0);
    device->BeginScene();
    D3DXMATRIX world;
    // Moves the quad from client coordinates, whose origin is the top left, to a plane centred on
    // the origin: corner (0, 0) goes to (-48, -32).
    D3DXMatrixTranslation(&world, -W / 2, -H / 2, 0);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTexture(0, texture);
    device->SetStreamSource(0, quad, 0, sizeof(XyzTexVertex));
    device->SetFVF(kXyzTexFvf);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    device->SetTexture(0, nullptr);
    device->EndScene();
    const present::test::Frame frame = BackBuffer();
    int off = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
        {
            const std::uint32_t p = frame.At(x, y);
            // One level of difference per channel is allowed for interpolation and rounding.
            if (std::abs(Red(p) - x) > 1 || std::abs(Green(p) - y) > 1 || std::abs(Blue(p) - (255 - x)) > 1)
                ++off;
        }
    EXPECT_EQ(off, 0);
    quad->Release();
    texture->Release();
}

TEST_F(TheDevice, turnsScalesAndPlacesASpriteAboutItsCentres)
{
    MakeDevice(64, 64);
    // 4 x 2 texels, each its own colour.
    auto texel = [](int x, int y) { return D3DCOLOR_XRGB(40 + 60 * x, 50 + 150 * y, 90); };
    IDirect3DTexture9* texture = MakeTexture(4, 2, texel);
    struct Case
    {
        float scale;
        float rotation;
        D3DXVECTOR2 translation;
    };
    const Case cases[] = {{4, 0, {10, 20}}, {4, 1.5707963705062866f, {20, 30}}, {6, 3.1415927410125732f, {20, 24}},
                          {5, -0.5f, {18, 25}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " rotation " << c.rotation);
        D3DXMATRIX transform;
        // The centre (2, 1) is the middle of the 4 x 2 texture and serves both the scaling and the
        // turn. The translation then moves the finished picture.
        const D3DXVECTOR2 centre(2, 1), scaling(c.scale, c.scale);
        D3DXMatrixTransformation2D(&transform, &centre, 0, &scaling, &centre, c.rotation, &c.translation);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);
        device->BeginScene();
        ID3DXSprite* sprite = nullptr;
        D3DXCreateSprite(device, &sprite);
        sprite->Begin(0);
        // Point sampling keeps each enlarged texel in its pure colour, which allows the exact
        // comparison below.
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        sprite->SetTransform(&transform);
        sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        sprite->End();
        sprite->Release();
        device->EndScene();
        const present::test::Frame frame = BackBuffer();
        // Each texel's centre lands where the transform takes it (less the
        // half pixel between texel corners and pixel centres).
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const D3DXVECTOR3 at(x + 0.5f, y + 0.5f, 0);
                D3DXVECTOR3 to;
                D3DXVec3TransformCoord(&to, &at, &transform);
                // In the first case the centre (0.5, 0.5) scales to (-4, -1) and moves to (6, 19).
                // Less half a pixel that is (5.5, 18.5), and lround takes it to pixel (6, 19),
                // inside the block of 4 x 4 pixels the texel covers.
                const int px = static_cast<int>(std::lround(to.x - 0.5f)), py = static_cast<int>(std::lround(to.y - 0.5f));
                // This must hold before the frame is read, since the position is computed and
                // could lie outside the 64 x 64 pixels.
                ASSERT_TRUE(px >= 0 && px < 64 && py >= 0 && py < 64);
                EXPECT_EQ(frame.At(px, py), texel(x, y)) << x << "," << y << " at " << px << "," << py;
            }
    }
    texture->Release();
}

TEST_F(TheDevice, answersTheLostAndNotResetStatesAndResetBringsItBackWithItsDefaultStates)
{
    MakeDevice(16, 16);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Set to a value other than the default, so that the check after Reset can tell a restored
    // state from one that was left alone.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    present::test::SetDeviceState(device, D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // A lost device refuses Reset too. It has to reach the not-reset state first, and then Reset
    // can succeed.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);

    present::test::SetDeviceState(device, D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // A resource of the default pool still alive stops the reset.
    present::test::SetDeviceState(device, D3D_OK);
    // The device is set to D3D_OK while the texture is made and then to not-reset, the state in
    // which Reset is tried with the texture alive.
    IDirect3DTexture9* texture = MakeSolid(4, 4, 0xFF000000u);
    present::test::SetDeviceState(device, D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // With the texture gone the same call and the same parameters succeed, which shows that the
    // texture was what stopped the first attempt.
    texture->Release();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // 0 is not one of the cull modes, so a query that wrote nothing would be noticed.
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(TheDevice, handsPresentedFramesToItsWindow)
{
    MakeDevice(40, 30);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 20, 30), 0, 0);
    device->BeginScene();
    DrawRect(device, 10, 10, 20, 20, D3DCOLOR_XRGB(250, 0, 0));
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL); // inside the scene
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const present::test::Frame frame = present::test::LastPresented(device);
    // The Present refused inside the scene must not count, so the successful one after EndScene is
    // frame 1.
    EXPECT_EQ(frame.count, 1u);
    ASSERT_EQ(frame.width, 40);
    EXPECT_EQ(frame.At(15, 15), D3DCOLOR_XRGB(250, 0, 0));
    EXPECT_EQ(frame.At(5, 5), D3DCOLOR_XRGB(10, 20, 30));
    // The window shows it once its thread has taken it.
    win::test::PumpUntilIdle();
    const win::test::Image shown = win::test::RenderWindow(window);
    ASSERT_EQ(shown.width, 40);
    win::test::SavePng(shown, ArtifactFolder() + "/present-window.png");
    EXPECT_EQ(shown.At(15, 15), RGB(250, 0, 0));
    EXPECT_EQ(shown.At(5, 5), RGB(10, 20, 30));
}

TEST_F(TheDevice, isMadeOnAnAdapterPerMonitorAndRefusedWhenTheMachineRefuses)
{
    // An interface version that is not accepted yields a null pointer instead of an object.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    MakeDevice(16, 16);
    EXPECT_GE(d3d->GetAdapterCount(), 1u);
    EXPECT_EQ(d3d->GetAdapterMonitor(0), MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, D3DFMT_D24S8), D3D_OK);
    D3DCAPS9 caps{};
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The refusal is switched on after the fixture's own device exists, so it meets just the
    // second CreateDevice, which must fail and leave its output null.
    present::test::RefuseDeviceCreation(true);
    IDirect3DDevice9* second = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &second),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(second, nullptr);
    // Switched off again so that the refusal does not outlast this test and stop later devices
    // from being made.
    present::test::RefuseDeviceCreation(false);
}

} // namespace device_test
