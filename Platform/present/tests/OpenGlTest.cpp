// The OpenGL back end on an X server of the test's own (Xvfb, Mesa's
// llvmpipe): the same scenes drawn by a software device and an OpenGL one
// give frames within 2 levels of each other, and pixels go back and forth
// between the stores and OpenGL's copies (locks after drawing, pictures
// changed after a first draw, render targets read back).
#include "PresentTestSupport.h"

#include <memory>
#include <vector>

namespace opengl_test {

using namespace present_test;

namespace
{

// The fields lie in the order D3D reads them for kRhwFvf: position with rhw, then diffuse, then
// one texture coordinate pair. The vertices are passed as raw memory with sizeof(RhwVertex), 28
// bytes, as the stride, so a field moved or added here must change the format too.
struct RhwVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// XYZRHW marks the positions as already in pixels, so the world, view and projection transforms
// leave these vertices alone.
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Unlike RhwVertex these positions are in world space and go through the device's transforms. The
// order again has to match the format below.
struct XyzTexVertex
{
    float x, y, z, u, v;
};
// With no diffuse colour in the format D3D takes opaque white, so the texture shows unchanged as
// long as lighting is off.
constexpr DWORD kXyzTexFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// Two triangles over the pixels [l, r) x [t, b), clockwise, texture 0..1.
void DrawRect(IDirect3DDevice9* device, float l, float t, float r, float b, D3DCOLOR colour, float z = 0)
{
    // D3D9 puts pixel centres at whole coordinates, hence the half pixel taken off each edge. With
    // l = 8 and r = 24 the edges fall at 7.5 and 23.5, which covers the centres 8 to 23, and u at
    // pixel 8 is 0.5 / 16, the middle of the first of 16 texels.
    const RhwVertex v[6] = {
        {l - 0.5f, t - 0.5f, z, 1, colour, 0, 0}, {r - 0.5f, t - 0.5f, z, 1, colour, 1, 0},
        {r - 0.5f, b - 0.5f, z, 1, colour, 1, 1}, {r - 0.5f, b - 0.5f, z, 1, colour, 1, 1},
        {l - 0.5f, b - 0.5f, z, 1, colour, 0, 1}, {l - 0.5f, t - 0.5f, z, 1, colour, 0, 0},
    };
    device->SetFVF(kRhwFvf);
    // A failed ASSERT returns from this helper only; the scene or test that called it goes on,
    // with the failure recorded.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(RhwVertex)), D3D_OK);
}

// A device of either back end on a window of its own.
class Rig : public DeviceFixture
{
public:
    // The back end is a setting outside the object, so it is chosen just before the device is made
    // and put back to Software right after. A failed ASSERT in MakeDevice leaves only MakeDevice,
    // so the setting is put back then too, and device may still be null.
    explicit Rig(present::Backend backend, int w, int h)
    {
        present::test::SetBackend(backend);
        MakeDevice(w, h);
        present::test::SetBackend(present::Backend::Software);
    }
    // A Rig is made by hand inside a test and googletest never runs it, so TearDown has to be
    // called here to release the device and destroy the window.
    ~Rig() override { DeviceFixture::TearDown(); }
    // Test declares this as pure virtual; without an override a Rig could not be created as a
    // plain object.
    void TestBody() override {}

    using DeviceFixture::BackBuffer;
    using DeviceFixture::device;
    using DeviceFixture::DrawSprite;
    using DeviceFixture::height;
    using DeviceFixture::MakeSolid;
    using DeviceFixture::MakeTexture;
    using DeviceFixture::PresenterTransforms;
    using DeviceFixture::width;
};

// A picture with detail in every channel and alpha.
std::uint32_t Pattern(int x, int y)
{
    // Each channel wraps at 256 on its own. Texel (3, 2) has alpha 111 + 22 = 133, red 39, green
    // 58 and blue 6, which is 0x85273A06.
    return (static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) << 24) |
           (static_cast<std::uint32_t>((x * 13) & 0xFF) << 16) | (static_cast<std::uint32_t>((y * 29) & 0xFF) << 8) |
           static_cast<std::uint32_t>((x * y) & 0xFF);
}

// A scene draws into the back buffer and releases what it made; presenting and comparing are left
// to the test. Its place in kScenes numbers the pictures saved on a failure, so reordering the
// table renumbers them.
struct Scene
{
    const char* name;
    int width, height;
    // Called once per back end, each time with a fresh Rig, so render states left set here do not
    // reach another scene.
    std::function<void(Rig&)> draw;
};

const Scene kScenes[] = {
    {"blend factor 0, 128, 255 by sprites", 96, 32,
     [](Rig& r) {
         IDirect3DTexture9* b = r.MakeSolid(32, 32, D3DCOLOR_XRGB(20, 220, 100));
         r.device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 40, 10), 0, 0);
         r.device->BeginScene();
         int left = 0;
         for (int n : {0, 128, 255})
         {
             ID3DXSprite* sprite = nullptr;
             D3DXCreateSprite(r.device, &sprite);
             sprite->Begin(D3DXSPRITE_ALPHABLEND);
             // The multiplication copies n into red, green and blue: 128 gives 0xFF808080. Red
             // then comes to about 20 * 128/255 + 200 * 127/255 = 110, while 0 leaves the
             // background and 255 shows the picture alone.
             r.device->SetRenderState(D3DRS_BLENDFACTOR, 0xFF000000u | static_cast<DWORD>(n & 0xFF) * 0x010101u);
             // Set after Begin, because Begin with D3DXSPRITE_ALPHABLEND sets up ordinary alpha
             // blending, which would replace these factors.
             r.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
             r.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVBLENDFACTOR);
             const D3DXVECTOR3 at(static_cast<float>(left), 0, 0);
             sprite->Draw(b, nullptr, nullptr, &at, 0xFFFFFFFF);
             sprite->End();
             sprite->Release();
             left += 32;
         }
         r.device->EndScene();
         b->Release();
     }},
    {"stencil counted by a mask with alpha LESS, then EQUAL", 64, 16,
     [](Rig& r) {
         // Alpha rises by 4 per column, so the test for less than 128 passes in columns 0 to 31.
         // The format is given because the default one, X8R8G8B8, has no alpha.
         IDirect3DTexture9* mask = r.MakeTexture(
             64, 16, [](int x, int) { return static_cast<std::uint32_t>(x * 4) << 24; }, D3DFMT_A8R8G8B8);
         IDirect3DDevice9* d = r.device;
         d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 0, 0);
         d->BeginScene();
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAREF, 128);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         // ZERO and ONE keep the target's colour as it is, so these draws only count in the
         // stencil. A pixel that fails the alpha test is dropped before it can count.
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
         d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
         d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
         d->SetTexture(0, mask);
         DrawRect(d, 0, 0, 64, 16, 0xFFFFFFFF);
         // The whole mask is squeezed into 40 pixels, so alpha stays below 128 in columns 0 to 19
         // only. The count is 2 there in rows 0 to 7, 1 in the rest of columns 0 to 31, and 0 from
         // column 32 on.
         DrawRect(d, 0, 0, 40, 8, 0xFFFFFFFF); // counts 2 in the upper left
         d->SetTexture(0, nullptr);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
         d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
         // KEEP leaves the counts alone, so the white draw for 1 does not disturb the draw for 2
         // that follows. Pixels with count 0 stay black.
         d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
         d->SetRenderState(D3DRS_STENCILREF, 1);
         DrawRect(d, 0, 0, 64, 16, 0xFFFFFFFF);
         d->SetRenderState(D3DRS_STENCILREF, 2);
         DrawRect(d, 0, 0, 64, 16, 0xFF3060C0u);
         d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
         d->EndScene();
         mask->Release();
     }},
    {"culling both ways", 32, 16,
     [](Rig& r) {
         IDirect3DDevice9* d = r.device;
         d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 0, 0);
         d->BeginScene();
         int left = 0;
         // CCW drops the anticlockwise triangle and leaves the red one, CW leaves the green one,
         // NONE shows both. The two lie in separate rows, so neither hides the other.
         for (DWORD cull : {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE})
         {
             d->SetRenderState(D3DRS_CULLMODE, cull);
             const float l = static_cast<float>(left);
             const RhwVertex clockwise[3] = {{l, 0, 0, 1, 0xFFFF0000u, 0, 0}, {l + 9, 0, 0, 1, 0xFFFF0000u, 0, 0},
                                             {l, 7, 0, 1, 0xFFFF0000u, 0, 0}};
             const RhwVertex anticlockwise[3] = {{l + 9, 15, 0, 1, 0xFF00FF00u, 0, 0},
                                                 {l + 9, 8, 0, 1, 0xFF00FF00u, 0, 0},
                                                 {l, 15, 0, 1, 0xFF00FF00u, 0, 0}};
             d->SetFVF(kRhwFvf);
             d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(RhwVertex));
             d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, anticlockwise, sizeof(RhwVertex));
             left += 10;
         }
         d->EndScene();
     }},
    {"point and linear sampling, each addressing", 128, 64,
     [](Rig& r) {
         IDirect3DTexture9* small = r.MakeTexture(5, 3, Pattern, D3DFMT_A8R8G8B8);
         IDirect3DDevice9* d = r.device;
         d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(9, 9, 9), 0, 0);
         d->BeginScene();
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
         d->SetTexture(0, small);
         // Used by the two BORDER columns alone, wherever u or v falls outside 0 to 1.
         d->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x80FF8000u);
         int column = 0;
         for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
             for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER})
             {
                 // Both filters are set alike, so the result does not depend on whether a back end
                 // sees the picture as enlarged or reduced.
                 d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
                 d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
                 d->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
                 d->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
                 // Eight columns of 16 pixels fill the 128 of the scene. Column 5, for instance,
                 // is linear with MIRROR and starts at 79.5.
                 const float l = static_cast<float>(column * 16) - 0.5f, t = -0.5f;
                 // -1 .. 2 in u and v: three copies' worth of addressing.
                 const RhwVertex v[6] = {{l, t, 0, 1, 0xFFFFFFFF, -1, -1},       {l + 16, t, 0, 1, 0xFFFFFFFF, 2, -1},
                                         {l + 16, t + 64, 0, 1, 0xFFFFFFFF, 2, 2}, {l + 16, t + 64, 0, 1, 0xFFFFFFFF, 2, 2},
                                         {l, t + 64, 0, 1, 0xFFFFFFFF, -1, 2},     {l, t, 0, 1, 0xFFFFFFFF, -1, -1}};
                 d->SetFVF(kRhwFvf);
                 d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(RhwVertex));
                 ++column;
             }
         d->SetTexture(0, nullptr);
         d->EndScene();
         small->Release();
     }},
    {"a turned picture in perspective under the presenter's transforms, depth tested", 256, 192,
     [](Rig& r) {
         IDirect3DTexture9* picture = r.MakeTexture(200, 150, Pattern);
         r.PresenterTransforms();
         IDirect3DDevice9* d = r.device;
         d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 40), 1.0f, 0);
         d->BeginScene();
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
         // Has to follow PresenterTransforms, which turns the depth test off. With it on, the two
         // planes are sorted pixel by pixel where they cross, whatever the order of drawing.
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         d->SetTexture(0, picture);
         D3DXMATRIX turn;
         // At 0.6 radians the picture's left and right edges move about 56 units in depth, in
         // opposite directions, so the texture has to be sampled with perspective correction.
         D3DXMatrixRotationY(&turn, 0.6f);
         d->SetTransform(D3DTS_WORLD, &turn);
         const float w = 100, h = 75;
         const XyzTexVertex quad[6] = {{-w, -h, 0, 0, 0}, {w, -h, 0, 1, 0}, {w, h, 0, 1, 1},
                                       {w, h, 0, 1, 1},   {-w, h, 0, 0, 1}, {-w, -h, 0, 0, 0}};
         d->SetFVF(kXyzTexFvf);
         d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(XyzTexVertex));
         // A second, untextured plane cutting through it, behind on one side.
         D3DXMATRIX other, turned, moved;
         D3DXMatrixRotationY(&turned, -0.4f);
         D3DXMatrixTranslation(&moved, 30, 0, 0); // crossing the picture away from the pixel column of its axis
         // D3DX multiplies row vectors, so the left matrix acts first: the plane turns about its
         // own axis and is then moved 30 to the right.
         D3DXMatrixMultiply(&other, &turned, &moved);
         d->SetTransform(D3DTS_WORLD, &other);
         d->SetTexture(0, nullptr);
         // Position then colour, as D3DFVF_XYZ | D3DFVF_DIFFUSE lays them out, 16 bytes a vertex.
         struct XyzColour
         {
             float x, y, z;
             D3DCOLOR c;
         };
         const XyzColour plane[3] = {{-120, -20, 0, 0xFF20C040u}, {120, -20, 0, 0xFFC02040u}, {0, 90, 0, 0xFF2040C0u}};
         d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
         d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, plane, sizeof(XyzColour));
         d->EndScene();
         picture->Release();
     }},
    {"sprites turned and scaled about their centres, blended by their alpha", 160, 120,
     [](Rig& r) {
         IDirect3DTexture9* picture = r.MakeTexture(40, 30, Pattern, D3DFMT_A8R8G8B8);
         r.device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 255, 255), 0, 0);
         r.device->BeginScene();
         r.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
         r.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
         D3DXMATRIX m;
         const D3DXVECTOR2 centre(20, 15), scaling(2.5f, 1.7f), move(50, 40), small(0.4f, 0.6f), far(110, 80);
         // Scaling and rotation share the centre (20, 15), the middle of the 40 by 30 picture, so
         // that point only moves by the translation, to (70, 55). This sprite is enlarged to 100
         // by 51; the next is reduced to 16 by 18 about (130, 95).
         D3DXMatrixTransformation2D(&m, &centre, 0, &scaling, &centre, 0.5f, &move);
         r.DrawSprite(picture, m, D3DXSPRITE_ALPHABLEND);
         D3DXMatrixTransformation2D(&m, &centre, 0, &small, &centre, -1.1f, &far);
         r.DrawSprite(picture, m, D3DXSPRITE_ALPHABLEND);
         r.device->EndScene();
         picture->Release();
     }},
    {"text of the layer's fonts", 200, 60,
     [](Rig& r) {
         ID3DXFont* font = nullptr;
         // A failure here returns from the lambda before anything is drawn.
         ASSERT_EQ(D3DXCreateFontW(r.device, 24, 0, 700, 1, FALSE, 0, 0, 0, 0, u"DejaVu Sans", &font), D3D_OK);
         r.device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(30, 60, 90), 0, 0);
         r.device->BeginScene();
         RECT box{4, 4, 196, 56};
         font->DrawTextW(nullptr, u"Lumio 1024", -1, &box, 0, 0xFFFFE000u);
         r.device->EndScene();
         font->Release();
     }},
    {"clear rectangles, write masks, a changed picture sent again", 64, 64,
     [](Rig& r) {
         IDirect3DDevice9* d = r.device;
         IDirect3DTexture9* picture = r.MakeSolid(8, 8, 0xFF102030u);
         d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 0, 0);
         // The second rectangle reaches past the 64 by 64 target and is clipped to it, leaving
         // columns 50 to 63 and rows 40 to 63.
         const RECT rects[2] = {{4, 4, 20, 30}, {50, 40, 90, 90}};
         d->Clear(2, rects, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 0, 0);
         d->BeginScene();
         d->SetTexture(0, picture);
         DrawRect(d, 24, 0, 40, 64, 0xFFFFFFFF);
         d->EndScene();
         // The picture changes after it was drawn once; the next draw shows the change.
         D3DLOCKED_RECT locked{};
         ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
         // One texel differs from the rest, so a picture sent flipped or shifted would show. Drawn
         // below, it covers pixels 40 and 41 in rows 0 to 7.
         static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFFFFFFFFu;
         for (int i = 1; i < 64; ++i)
             static_cast<std::uint32_t*>(locked.pBits)[i] = 0xFF00C000u;
         picture->UnlockRect(0);
         d->BeginScene();
         // Blue keeps what the target had. The green texels give (0, 192, 0) over the red
         // background but (0, 192, 255) where the draw crosses the second blue rectangle, from
         // column 50 and row 40.
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0x3); // red and green only
         DrawRect(d, 40, 0, 56, 64, 0xFFFFFFFF);
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
         d->SetTexture(0, nullptr);
         d->EndScene();
         picture->Release();
     }},
};

} // namespace

// The X server is shared by the tests of this suite, while each test makes its own Rigs. It
// therefore derives from Test directly and not from DeviceFixture.
class TheOpenGlBackEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Named in DISPLAY before the platform may open its X connection.
        server = std::make_unique<OwnXServer>();
        win::test::InitGui();
    }
    static void TearDownTestSuite()
    {
        // Leaves the software back end chosen for whatever runs later in the same process.
        present::test::SetBackend(present::Backend::Software);
        // The server stays up: the process's context keeps its connection.
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no device is asked for
        // without a display.
        ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start";
    }

    static std::unique_ptr<OwnXServer> server;
};
// Null until SetUpTestSuite fills it. Being static it lives until the process exits, when its
// destructor ends Xvfb and waits for it.
std::unique_ptr<OwnXServer> TheOpenGlBackEnd::server;

// Each scene is drawn, presented and read back on the software device first and the OpenGL one
// second, then the two frames are compared. EXPECT failures let the remaining scenes run, while a
// failed ASSERT in this body ends the whole test.
TEST_F(TheOpenGlBackEnd, drawsEverySceneWithinTwoLevelsOfTheSoftwareRasterizer)
{
    for (const Scene& scene : kScenes)
    {
        SCOPED_TRACE(scene.name);
        present::test::Frame frames[2];
        int i = 0;
        for (present::Backend backend : {present::Backend::Software, present::Backend::OpenGL})
        {
            // Lives for one pass of the loop, so the software device and its window are gone
            // before the OpenGL one is made. The frame is copied out into frames beforehand.
            Rig rig(backend, scene.width, scene.height);
            ASSERT_NE(rig.device, nullptr);
            // Without this check an OpenGL device that drew in software would be compared with its
            // own kind and pass.
            ASSERT_EQ(present::test::DrawsWithOpenGl(rig.device), backend == present::Backend::OpenGL)
                << "no OpenGL context on " << server->Display();
            scene.draw(rig);
            ASSERT_EQ(rig.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            frames[i] = present::test::LastPresented(rig.device);
            // This comparison is exact and takes in the alpha byte, whereas CompareFrames looks at
            // the three colour channels only.
            EXPECT_EQ(frames[i].argb, rig.BackBuffer().argb) << "the presented frame is the back buffer";
            ++i;
        }
        const FrameDifference d = CompareFrames(frames[0], frames[1]);
        EXPECT_LE(d.levels, 2) << "at " << d.x << ", " << d.y << "; " << d.pixelsOverTwo << " pixels over 2";
        // Frames of different sizes give -1, which would pass the limit of 2 above.
        EXPECT_NE(d.levels, -1);
        if (d.levels > 2)
        {
            // The number is the scene's index, found from its address, so the loop variable must
            // stay a reference into kScenes. The third scene gives opengl-scene-2-software.png and
            // opengl-scene-2-opengl.png.
            const std::string name = ArtifactFolder() + "/opengl-scene-" + std::to_string(&scene - kScenes);
            present::test::SavePng(frames[0], name + "-software.png");
            present::test::SavePng(frames[1], name + "-opengl.png");
        }
    }
}

// Draws into a texture and reads it back through a system memory surface, then uses the same
// texture as a picture on the back buffer. Both directions rely on what OpenGL drew reaching the
// later reader.
TEST_F(TheOpenGlBackEnd, givesBackARenderTargetTextureAndItsStencilAfterDrawing)
{
    Rig rig(present::Backend::OpenGL, 64, 48);
    ASSERT_TRUE(present::test::DrawsWithOpenGl(rig.device));
    IDirect3DDevice9* d = rig.device;
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(d->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* back = nullptr;
    // Keeps the back buffer so that it can be made the target again later. The call adds a
    // reference, as GetSurfaceLevel does, and both are released at the end.
    d->GetRenderTarget(0, &back);
    ASSERT_EQ(d->SetRenderTarget(0, level), D3D_OK);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 20, 30), 0, 0);
    d->BeginScene();
    DrawRect(d, 8, 4, 24, 12, 0xFFC08040u);
    d->EndScene();
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system memory surface of the same size and format as its source.
    ASSERT_EQ(d->CreateOffscreenPlainSurface(32, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(d->GetRenderTargetData(level, copy), D3D_OK);
    const present::test::Frame f = present::test::ReadSurface(copy);
    EXPECT_EQ(f.At(0, 0), 0xFF0A141Eu);
    // The rectangle covers [8, 24) by [4, 12), so (8, 4) and (23, 11) are its first and last
    // pixels and (24, 12) lies just outside. An error of one pixel in placing, or an upside-down
    // copy, would show.
    EXPECT_EQ(f.At(8, 4), 0xFFC08040u);
    EXPECT_EQ(f.At(23, 11), 0xFFC08040u);
    EXPECT_EQ(f.At(24, 12), 0xFF0A141Eu);
    // Drawn again with the texture as a picture on the back buffer.
    d->SetRenderTarget(0, back);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, D3DCOLOR_XRGB(0, 0, 0), 0, 7);
    d->BeginScene();
    // The texture may be sampled now because the back buffer has taken its place as the target;
    // D3D does not define reading a texture while drawing into it.
    d->SetTexture(0, target);
    // The same size as the texture, so texels and pixels match one to one: pixel (12, 6) shows
    // texel (12, 6), inside the rectangle drawn earlier. Pixel (40, 30) is beyond the picture and
    // keeps the clear colour.
    DrawRect(d, 0, 0, 32, 16, 0xFFFFFFFF);
    d->SetTexture(0, nullptr);
    d->EndScene();
    const present::test::Frame shown = rig.BackBuffer();
    EXPECT_EQ(shown.At(12, 6), 0xFFC08040u);
    EXPECT_EQ(shown.At(40, 30), 0xFF000000u);
    // These references are given back before rig goes out of scope and releases the device.
    for (IDirect3DSurface9* s : {level, back, copy})
        s->Release();
    target->Release();
}

} // namespace opengl_test
