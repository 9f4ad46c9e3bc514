// The D3DX utilities: matrices against their formulas, fonts measuring as
// the window layer's DrawTextW does and drawing only inside what they
// measured, DDS files written, read back and read by ImageMagick.
#include "PresentTestSupport.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Gdi.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace d3dx_test {

using namespace present_test;

// The presenter's camera stands at z = -d and looks along +z with y up. In a right-handed view
// that mirrors x. The projection gets a negative near distance, which flips x and y, so x comes
// out right again and y runs down the screen. At z = 0 a point has w = d, so ndc.x = 2x / W and
// ndc.y = -2y / H.
TEST(TheMatrices, placeThePlaneAtDepthZeroOneUnitAPixelUnderThePresentersViewAndProjection)
{
    const float W = 1024, H = 768;
    // d is the distance at which half the width fills an angle of pi / 8: 512 / 0.4142 is about
    // 1236. At z = 0 the depth then comes to 200 / (d + 100), about 0.15, inside the range checked
    // below.
    const float d = (W / 2) / std::tan(3.14159265f / 8);
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, -d), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveRH(&projection, W, H, -d, 100);
    const D3DXMATRIX both = view * projection;
    struct Case
    {
        float x, y;
    };
    // The second corner (-512, -384) has to land on pixel (0, 0), and the third lies half a unit
    // inside the opposite corner.
    for (const Case c : {Case{0, 0}, Case{-512, -384}, Case{511.5f, 383.5f}, Case{100, -200}})
    {
        D3DXVECTOR3 ndc;
        const D3DXVECTOR3 p(c.x, c.y, 0);
        D3DXVec3TransformCoord(&ndc, &p, &both);
        // The viewport's mapping: x to (ndc + 1) W / 2, y to (1 - ndc) H / 2.
        EXPECT_NEAR((ndc.x + 1) * W / 2, c.x + W / 2, 1e-2);
        EXPECT_NEAR((1 - ndc.y) * H / 2, c.y + H / 2, 1e-2);
        EXPECT_GT(ndc.z, 0.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

TEST(TheMatrices, buildATwoDimensionalTransformAsScaleAboutItsCentreThenTurnThenMove)
{
    D3DXMATRIX m;
    const D3DXVECTOR2 centre(10, 5), scaling(2, 3), move(7, -4);
    // The two scale factors differ, so the order of the steps shows in the result. Point (11, 5)
    // scales to (12, 5), turns to (10, 7) and moves to (17, 3). Turned first and scaled afterwards
    // it would end at (17, 4).
    D3DXMatrixTransformation2D(&m, &centre, 0, &scaling, &centre, 1.5707963705062866f, &move);
    struct Case
    {
        float x, y, ex, ey;
    };
    // (x, y) -> scaled about (10, 5): (10 + 2(x - 10), 5 + 3(y - 5)), turned a
    // quarter about (10, 5): (10 - (y' - 5), 5 + (x' - 10)), moved by (7, -4).
    for (const Case c : {Case{10, 5, 17, 1}, Case{11, 5, 17, 3}, Case{10, 6, 14, 1}, Case{0, 0, 32, -19}})
    {
        D3DXVECTOR3 out;
        const D3DXVECTOR3 in(c.x, c.y, 0);
        D3DXVec3TransformCoord(&out, &in, &m);
        EXPECT_NEAR(out.x, c.ex, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(out.y, c.ey, 1e-4) << c.x << "," << c.y;
    }
}

class AFont : public DeviceFixture
{
};

TEST_F(AFont, measuresAsTheWindowLayersTextDrawingAndDrawsOnlyInsideWhatItMeasured)
{
    MakeDevice(320, 120);
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontW(device, -20, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"DejaVu Sans", &font),
              D3D_OK);
    // The same font on a DC of the window layer.
    LOGFONTW lf{};
    // These fields repeat the arguments given to D3DXCreateFontW. If one side changes alone, the
    // two measurements no longer describe the same font.
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    std::u16string face = u"DejaVu Sans";
    // The copy brings no terminating null. The zero fill of lf supplies it, which holds while the
    // name is shorter than the array, as these 11 characters are.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT gdiFont = CreateFontIndirectW(&lf);
    // The previous font is kept because gdiFont must be selected out of the DC again before it is
    // deleted.
    HGDIOBJ old = SelectObject(dc, gdiFont);
    struct Case
    {
        std::u16string text;
        LONG width; // of the rectangle measured in
        DWORD format;
    };
    const Case cases[] = {{u"Header", 300, 0x510}, {u"A longer caption that wraps", 120, 0x510},
                          {u"Footer", 300, 0x518}};
    // Set by the "Header" case, which therefore has to stay ahead of the wrapping caption that is
    // compared with it.
    LONG singleLine = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.text));
        // ours is initialised before theirs copies it, so both calls start from the same
        // rectangle. Each call then writes its measured right and bottom into its own copy.
        RECT ours{10, 10, 10 + c.width, 110}, theirs = ours;
        const INT h = font->DrawTextW(nullptr, c.text.c_str(), -1, &ours, c.format, 0xFFFFFFFF);
        const int gdiHeight = DrawTextW(dc, c.text.c_str(), -1, &theirs, c.format);
        EXPECT_GT(h, 0);
        EXPECT_EQ(h, gdiHeight);
        EXPECT_EQ(ours.right, theirs.right);
        EXPECT_EQ(ours.bottom, theirs.bottom);
        if (c.text == u"Header")
            singleLine = h;
        else if (c.width < 200)
            EXPECT_GT(h, singleLine); // wrapped onto more lines
    }
    SelectObject(dc, old);
    DeleteObject(gdiFont);
    DeleteDC(dc);

    // Drawn in red on blue: red only inside the measured box, and some of it.
    RECT box{20, 30, 300, 110};
    // The measuring call shrinks box to the text. The drawing call uses the same text and wrapping
    // with clipping off, so a glyph reaching past the measured box would leave pixels outside it.
    font->DrawTextW(nullptr, u"Slide 1", -1, &box, DT_CALCRECT | DT_NOCLIP | DT_WORDBREAK, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 0, 0);
    device->BeginScene();
    // The draw gets a copy, so box stays the measured reference for the count below.
    RECT target = box;
    font->DrawTextW(nullptr, u"Slide 1", -1, &target, DT_NOCLIP | DT_WORDBREAK, D3DCOLOR_ARGB(255, 255, 0, 0));
    device->EndScene();
    const present::test::Frame frame = BackBuffer();
    int inside = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const std::uint32_t p = frame.At(x, y);
            const bool touched = p != D3DCOLOR_XRGB(0, 0, 255);
            const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            (in ? inside : outside) += touched;
            if (touched)
                EXPECT_EQ(Green(p), 0) << x << "," << y; // only red mixed with the blue
        }
    // Without a lower bound a call that drew nothing would pass, since it leaves no pixel outside
    // either.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    present::test::SavePng(frame, ArtifactFolder() + "/present-font.png");
    font->Release();
}

class ADdsFile : public DeviceFixture
{
};

TEST_F(ADdsFile, givesBackTheTexelsWrittenAndImageMagickReadsTheSame)
{
    MakeDevice(8, 8);
    const std::string folder = lumiotest::MakeTempFolder("dds");
    std::mt19937 random(149);
    // The 37 texels of a row take 148 bytes, so a mistake in row pitch or a size rounded to a
    // power of two would show. The fixed seed gives the same texels on each run, alpha included.
    std::vector<std::uint32_t> texels(37 * 11);
    for (auto& t : texels)
        t = static_cast<std::uint32_t>(random());
    IDirect3DTexture9* texture =
        MakeTexture(37, 11, [&](int x, int y) { return texels[static_cast<size_t>(y) * 37 + x]; }, D3DFMT_A8R8G8B8);
    const std::string path = folder + "/mask.dds";
    ASSERT_EQ(D3DXSaveTextureToFileW(win32::Utf8ToUtf16(path).c_str(), D3DXIFF_DDS, texture, nullptr), D3D_OK);
    texture->Release();

    IDirect3DTexture9* loaded = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileW(device, win32::Utf8ToUtf16(path).c_str(), &loaded), D3D_OK);
    D3DSURFACE_DESC desc{};
    loaded->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 37u);
    EXPECT_EQ(desc.Height, 11u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    IDirect3DSurface9* level = nullptr;
    loaded->GetSurfaceLevel(0, &level);
    // The surface is compared as one run of 37 x 11 texels, row by row and without pitch padding,
    // the layout in which texels was filled.
    EXPECT_EQ(present::test::ReadSurface(level).argb, texels);
    level->Release();
    loaded->Release();

    // ImageMagick's reading of the file: RGBA bytes per texel.
    const std::string raw = folder + "/mask.rgba";
    const std::string command = "/usr/bin/convert '" + path + "' -depth 8 'rgba:" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(raw, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), texels.size() * 4);
    for (size_t i = 0; i < texels.size(); ++i)
    {
        // A texel is a 32-bit ARGB value while the raw file holds the bytes R, G, B, A. Texel
        // 0x80102030 must therefore appear as 10 20 30 80.
        const std::uint32_t t = texels[i];
        ASSERT_EQ(bytes[i * 4 + 0], (t >> 16) & 0xFF) << i;
        ASSERT_EQ(bytes[i * 4 + 1], (t >> 8) & 0xFF) << i;
        ASSERT_EQ(bytes[i * 4 + 2], t & 0xFF) << i;
        ASSERT_EQ(bytes[i * 4 + 3], t >> 24) << i;
    }

    // A file cut short, a wrong magic and a missing file are refused.
    {
        std::ifstream whole(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        // The short copy is taken while the first byte is still intact, so its length is its one
        // defect. The temporary stream closes at the end of the statement, which puts the whole
        // file on disk before it is loaded.
        std::ofstream(folder + "/short.dds", std::ios::binary) << all.substr(0, all.size() - 5);
        all[0] = 'X';
        std::ofstream(folder + "/magic.dds", std::ios::binary) << all;
    }
    for (const char* name : {"short.dds", "magic.dds", "missing.dds"})
    {
        IDirect3DTexture9* refused = nullptr;
        EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileW(device, win32::Utf8ToUtf16(folder + "/" + name).c_str(), &refused)))
            << name;
        EXPECT_EQ(refused, nullptr);
    }
    lumiotest::RemoveFolder(folder);
}

} // namespace d3dx_test
