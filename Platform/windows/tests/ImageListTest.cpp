#include "GdiSupport.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/SystemMetrics.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace image_list_test {

using namespace support;
namespace fs = std::filesystem;

namespace
{
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGrey = RGB(50, 50, 50);

// A 24-bit strip of `count` pictures of side 4: picture n is filled with
// colours[n] except its top-left pixel, which is magenta.
HBITMAP Strip(const std::vector<COLORREF>& colours, int width = -1)
{
    int w = width >= 0 ? width : static_cast<int>(colours.size()) * 4;
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < w; ++x)
        {
            COLORREF c =
                x % 4 == 0 && y == 0 ? kMagenta : colours[static_cast<std::size_t>(x / 4) % colours.size()];
            BYTE* p = static_cast<BYTE*>(bits) + y * stride + x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return bmp;
}

// Draws picture `index` at (0, 0) of a grey 4x4 canvas.
struct Drawn
{
    Drawn(HIMAGELIST list, int index, UINT style) : canvas(4, 4, kGrey)
    {
        ok = ImageList_Draw(list, index, canvas.dc, 0, 0, style) != FALSE;
    }
    Canvas canvas;
    bool ok = false;
};

class ImageLists : public GdiTest
{
};

TEST_F(ImageLists, aStripAddedWithAMaskColourGivesOnePicturePerWidthWithThatColourTransparent)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 4, 4);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = Strip({RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)});
    EXPECT_EQ(ImageList_AddMasked(list, strip, kMagenta), 0);
    EXPECT_EQ(ImageList_AddMasked(list, strip, kMagenta), 3); // the index of the first picture added
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    const COLORREF expected[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    for (int i = 0; i < 3; ++i)
    {
        Drawn d(list, i, ILD_NORMAL);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.canvas.At(0, 0), kGrey) << i;
        EXPECT_EQ(d.canvas.At(3, 3), expected[i]) << i;
    }
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageLists, transparencyFollowsTheListKindTheMaskBitmapAndTheAlphaOfThirtyTwoBitPictures)
{
    HBITMAP strip = Strip({RGB(10, 20, 30)});
    // Without ILC_MASK the mask colour stays opaque.
    HIMAGELIST plain = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    ASSERT_EQ(ImageList_AddMasked(plain, strip, kMagenta), 0);
    EXPECT_EQ(Drawn(plain, 0, ILD_NORMAL).canvas.At(0, 0), kMagenta);

    // A mask bitmap: bit 1 (white) is transparent. Rows of 2 bytes; the left column is masked.
    const BYTE maskBits[] = {0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0};
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, maskBits);
    HIMAGELIST masked = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    ASSERT_EQ(ImageList_Add(masked, strip, mask), 0);
    Drawn d(masked, 0, ILD_NORMAL);
    EXPECT_EQ(d.canvas.At(0, 2), kGrey);
    EXPECT_EQ(d.canvas.At(1, 2), RGB(10, 20, 30));

    // A 32-bit section with alpha in a 32-bit list draws blended.
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP alpha = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int i = 0; i < 16; ++i)
        static_cast<DWORD*>(bits)[i] = 0x80FFFFFFu; // white at half alpha, straight
    HIMAGELIST deep = ImageList_Create(4, 4, ILC_COLOR32, 1, 1);
    ASSERT_EQ(ImageList_Add(deep, alpha, nullptr), 0);
    COLORREF blended = Drawn(deep, 0, ILD_NORMAL).canvas.At(2, 2);
    EXPECT_NEAR(GetRValue(blended), (255 * 128 + 50 * 127) / 255, 1);
    // The same section in a 24-bit list is opaque.
    HIMAGELIST shallow = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    ASSERT_EQ(ImageList_Add(shallow, alpha, nullptr), 0);
    EXPECT_EQ(Drawn(shallow, 0, ILD_NORMAL).canvas.At(2, 2), RGB(255, 255, 255));

    for (HIMAGELIST l : {plain, masked, deep, shallow})
        ImageList_Destroy(l);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(strip), static_cast<HGDIOBJ>(mask), static_cast<HGDIOBJ>(alpha)})
        DeleteObject(o);
}

TEST_F(ImageLists, drawingStylesFillBlendOrShowTheMask)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    HBITMAP strip = Strip({RGB(0, 0, 0)});
    ASSERT_EQ(ImageList_AddMasked(list, strip, kMagenta), 0);
    EXPECT_EQ(ImageList_GetBkColor(list), CLR_NONE);
    EXPECT_EQ(ImageList_SetBkColor(list, RGB(0, 120, 0)), CLR_NONE);
    EXPECT_EQ(Drawn(list, 0, ILD_NORMAL).canvas.At(0, 0), RGB(0, 120, 0));
    EXPECT_EQ(Drawn(list, 0, ILD_TRANSPARENT).canvas.At(0, 0), kGrey);

    COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    struct Case
    {
        UINT style;
        int quarters;
    } cases[] = {{ILD_BLEND50 | ILD_TRANSPARENT, 2}, {ILD_BLEND25 | ILD_TRANSPARENT, 1}};
    for (auto c : cases)
    {
        COLORREF got = Drawn(list, 0, c.style).canvas.At(2, 2);
        EXPECT_EQ(GetRValue(got), GetRValue(h) * c.quarters / 4) << c.style;
        EXPECT_EQ(GetBValue(got), GetBValue(h) * c.quarters / 4) << c.style;
    }
    Drawn mask(list, 0, ILD_MASK);
    EXPECT_EQ(mask.canvas.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mask.canvas.At(1, 1), RGB(0, 0, 0));
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageLists, iconsGoInScaledAndComeOutAsIconsOfThePicture)
{
    HBITMAP strip = Strip({RGB(0, 90, 180)});
    HIMAGELIST small = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    ASSERT_EQ(ImageList_AddMasked(small, strip, kMagenta), 0);
    HICON icon = ImageList_GetIcon(small, 0, ILD_NORMAL);
    ASSERT_NE(icon, nullptr);
    Canvas drawn(4, 4, kGrey);
    ASSERT_TRUE(DrawIconEx(drawn.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(drawn.At(0, 0), kGrey);
    EXPECT_EQ(drawn.At(3, 3), RGB(0, 90, 180));

    HIMAGELIST large = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_AddIcon(large, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(large, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(large, 5, icon), -1);
    Canvas big(8, 8, kGrey);
    ASSERT_TRUE(ImageList_Draw(large, 0, big.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(big.At(7, 7), RGB(0, 90, 180));
    EXPECT_EQ(big.At(0, 0), kGrey);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(large, &cx, &cy));
    EXPECT_EQ(cx, 8);
    EXPECT_EQ(cy, 8);
    DestroyIcon(icon);
    DeleteObject(strip);
    ImageList_Destroy(small);
    ImageList_Destroy(large);
}

TEST_F(ImageLists, removingCountingAndDestroyingRefuseWhatIsNotThere)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    HBITMAP strip = Strip({RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)});
    ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(Drawn(list, 0, ILD_NORMAL).canvas.At(2, 2), RGB(2, 0, 0));
    EXPECT_FALSE(ImageList_Remove(list, 2));
    EXPECT_FALSE(ImageList_Draw(list, 2, nullptr, 0, 0, ILD_NORMAL));
    EXPECT_TRUE(ImageList_SetImageCount(list, 5));
    EXPECT_EQ(Drawn(list, 4, ILD_NORMAL).canvas.At(2, 2), kGrey); // new places are blank
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);

    HBITMAP narrow = Strip({RGB(0, 0, 0)}, 3);
    EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);
    EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR24, 1, 1), nullptr);

    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), -1);
    HIMAGELIST next = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    EXPECT_NE(next, list); // handles are never reused
    ImageList_Destroy(next);
    DeleteObject(strip);
    DeleteObject(narrow);
}

TEST_F(ImageLists, theSystemListKeepsOneIndexPerIconNameAndTakesItsPicturesFromTheTheme)
{
    int folder = win::SystemIconIndex(u"folder");
    int other = win::SystemIconIndex(u"lumio-test-no-such-icon");
    EXPECT_NE(folder, other);
    EXPECT_EQ(win::SystemIconIndex(u"folder"), folder);
    EXPECT_EQ(win::SystemIconName(other), u"lumio-test-no-such-icon");
    EXPECT_EQ(win::SystemIconName(-1), u"");
    HIMAGELIST small = win::SystemImageList(true);
    EXPECT_EQ(win::SystemImageList(true), small);
    EXPECT_FALSE(ImageList_Destroy(small));
    int late = win::SystemIconIndex(u"lumio-test-added-after-the-list");
    EXPECT_EQ(ImageList_GetImageCount(small), late + 1);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(win::SystemImageList(false), &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXICON));

    Canvas blank(16, 16, kGrey);
    ASSERT_TRUE(ImageList_Draw(small, other, blank.dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(blank.CountOf(kGrey), 16 * 16);
    std::u16string file = win::FindThemeIconFile(u"folder", 16);
    ASSERT_FALSE(file.empty()) << "the icon theme is installed by the setup script";
    Canvas drawn(16, 16, kGrey);
    ASSERT_TRUE(ImageList_Draw(small, folder, drawn.dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_LT(drawn.CountOf(kGrey), 16 * 16 / 2);
    EXPECT_TRUE(win::FindThemeIconFile(u"../../etc/passwd", 16).empty());
}

// ---- icons of files ------------------------------------------------------------------------------
class FileIcons : public GdiTest
{
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        dir = fs::temp_directory_path() / ("lumio-icons-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        GdiTest::TearDown();
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    static int Run(const std::string& command) { return std::system(command.c_str()); }
    // The pixels of a raw RGBA file ImageMagick wrote.
    static std::vector<BYTE> ReadRaw(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir;
};

// Draws an icon on black and on white: per pixel the colour premultiplied by
// alpha (the draw on black) and the alpha (from the difference).
std::vector<BYTE> PremultipliedRgba(HICON icon, int side)
{
    Canvas black(side, side, RGB(0, 0, 0)), white(side, side, RGB(255, 255, 255));
    DrawIconEx(black.dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
    DrawIconEx(white.dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
    std::vector<BYTE> out;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            COLORREF b = black.At(x, y), w = white.At(x, y);
            out.push_back(GetRValue(b));
            out.push_back(GetGValue(b));
            out.push_back(GetBValue(b));
            out.push_back(static_cast<BYTE>(255 - (GetRValue(w) - GetRValue(b))));
        }
    return out;
}

TEST_F(FileIcons, anIconFileGivesItsOneIconAtEachSizeAsImageMagickReadsIt)
{
    // Opaque squares in four colours with a transparent border, stored as 32 and 16 pixel pictures.
    ASSERT_EQ(Run("/usr/bin/convert -size 32x32 xc:none -fill '#c81e1e' -draw 'rectangle 2,2 15,15' "
                  "-fill '#1ec81e' -draw 'rectangle 16,2 29,15' -fill '#1e1ec8' -draw 'rectangle 2,16 29,29' "
                  "-define icon:auto-resize=32,16 " + Path("four.ico")),
              0);
    EXPECT_EQ(ExtractIconExW(win32::Utf8ToUtf16(Path("four.ico")).c_str(), -1, nullptr, nullptr, 0), 1u);
    HICON large = nullptr, small = nullptr;
    ASSERT_EQ(ExtractIconExW(win32::Utf8ToUtf16(Path("four.ico")).c_str(), 0, &large, &small, 1), 1u);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    struct Size
    {
        HICON icon;
        int side;
        const char* frame;
    } sizes[] = {{large, 32, "[0]"}, {small, 16, "[1]"}};
    for (const auto& s : sizes)
    {
        std::string raw = Path("peer.rgba");
        ASSERT_EQ(Run("/usr/bin/convert '" + Path("four.ico") + s.frame + "' -depth 8 rgba:" + raw), 0);
        std::vector<BYTE> peer = ReadRaw(raw);
        std::vector<BYTE> ours = PremultipliedRgba(s.icon, s.side);
        ASSERT_EQ(peer.size(), ours.size()) << s.side;
        int worst = 0;
        for (std::size_t i = 0; i < ours.size(); i += 4)
        {
            int a = peer[i + 3];
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(peer[i + c] * a / 255 - int(ours[i + c])));
            worst = std::max(worst, std::abs(a - int(ours[i + 3])));
        }
        EXPECT_LE(worst, 2) << s.side; // blending rounds
        DestroyIcon(s.icon);
    }
    EXPECT_EQ(ExtractIconExW(win32::Utf8ToUtf16(Path("four.ico")).c_str(), 1, &large, nullptr, 1), 0u);
}

TEST_F(FileIcons, damagedOrForeignFilesGiveNoIcon)
{
    ASSERT_EQ(Run("/usr/bin/convert -size 16x16 xc:red " + Path("red.ico")), 0);
    std::ifstream in(Path("red.ico"), std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 40u);
    std::string lying = good;
    lying[18] = '\x7f'; // the entry's offset points past the file
    std::string bigSize = good;
    bigSize[14] = '\xff'; // its size runs past the file
    std::string truncated = good.substr(0, 30);
    std::string hugeDib = good;
    hugeDib[22 + 4] = '\x00';
    hugeDib[22 + 5] = '\x00';
    hugeDib[22 + 6] = '\x01'; // a width of 65536
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::string>>{
             {"lying.ico", lying}, {"big.ico", bigSize}, {"truncated.ico", truncated}, {"huge.ico", hugeDib},
             {"text.txt", "hello"}, {"empty.ico", ""}})
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        HICON large = nullptr;
        EXPECT_EQ(ExtractIconExW(win32::Utf8ToUtf16(Path(name)).c_str(), 0, &large, nullptr, 1), 0u) << name;
        EXPECT_EQ(large, nullptr) << name;
    }
    EXPECT_EQ(ExtractIconExW(u"/no/such/file.ico", 0, nullptr, nullptr, 1), 0u);
}

TEST_F(FileIcons, aResourceFileGivesItsIconsByPositionOrByNumber)
{
    Canvas red(2, 2, RGB(220, 0, 0));
    win::test::Image img;
    img.width = img.height = 2;
    img.argb = {0xFFDC0000u, 0xFFDC0000u, 0xFFDC0000u, 0xFFDC0000u};
    win::test::SavePng(img, Path("red.png"));
    img.argb = {0xFF0000DCu, 0xFF0000DCu, 0xFF0000DCu, 0xFF0000DCu};
    win::test::SavePng(img, Path("blue.png"));
    std::ofstream(Path("icons.lrc")) << "icon 700 \"red.png\"\nicon 650 \"blue.png\"\nstring 1 \"x\"\n";
    std::string error;
    auto data = win::CompileResourceFile(Path("icons.lrc"), error);
    ASSERT_EQ(error, "");
    std::ofstream out(Path("icons.lrs"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    std::u16string file = win32::Utf8ToUtf16(Path("icons.lrs"));

    EXPECT_EQ(ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0), 2u);
    struct Case
    {
        int index;
        COLORREF colour;
    } cases[] = {{0, RGB(0, 0, 220)}, {1, RGB(220, 0, 0)}, {-700, RGB(220, 0, 0)}, {-650, RGB(0, 0, 220)}};
    for (auto c : cases)
    {
        HICON small = nullptr;
        ASSERT_EQ(ExtractIconExW(file.c_str(), c.index, nullptr, &small, 1), 1u) << c.index;
        Canvas drawn(16, 16, kGrey);
        DrawIconEx(drawn.dc, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(drawn.At(8, 8), c.colour) << c.index;
        EXPECT_EQ(drawn.At(15, 15), c.colour) << c.index; // scaled to the small size
        DestroyIcon(small);
    }
    HICON two[2] = {};
    EXPECT_EQ(ExtractIconExW(file.c_str(), 0, two, nullptr, 2), 2u);
    DestroyIcon(two[0]);
    DestroyIcon(two[1]);
    EXPECT_EQ(ExtractIconExW(file.c_str(), 2, two, nullptr, 1), 0u);
    EXPECT_EQ(ExtractIconExW(file.c_str(), -5, two, nullptr, 1), 0u);
}
} // namespace

} // namespace image_list_test
