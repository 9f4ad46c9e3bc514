// LoadImageW for icons and cursors as well as bitmaps: the module's icon at
// the size asked (the matching picture of its group, or the nearest larger
// one scaled), zero sizes (the first picture's, or the system's with
// LR_DEFAULTSIZE), cursors with their hotspot, .ico and .cur files,
// LR_SHARED, LR_MONOCHROME, the system's own, the failures; checked by the
// pixels of the icon drawn.
#include "GdiSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace load_image_test {

namespace
{
namespace fs = std::filesystem;

constexpr int kGroup = 700;       // icon16.png (red square 2..13) and icon32.png (blue square 4..27)
constexpr int kLarge = 701;       // icon32.png alone
constexpr int kCursor = 702;      // icon32.png with its hotspot at (8, 12)
constexpr int kBitmap = 703;      // icon32.png as a bitmap
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

class LoadImage : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const std::string data = LUMIO_TEST_DATA;
        const std::string source = "icon 700 \"" + data + "/icon16.png\" \"" + data + "/icon32.png\"\n" +
                                   "icon 701 \"" + data + "/icon32.png\"\n" + "cursor 702 \"" + data +
                                   "/icon32.png\" hotspot 8 12\n" + "bitmap 703 \"" + data + "/icon32.png\"\n";
        std::string error;
        const auto bytes = win::CompileResourceSource(source, "test.lrc", error);
        ASSERT_EQ(error, "");
        folder = fs::temp_directory_path() / ("lumio-loadimage-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string path = (folder / "test.lrs").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        module = win::LoadResourceModule(path);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        win::FreeResourceModule(module);
        fs::remove_all(folder);
        WindowTest::TearDown();
    }
    HICON Load(int id, UINT type, int cx, int cy, UINT flags = 0) const
    {
        return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), type, cx, cy, flags));
    }
    // The icon's size, kind and hotspot.
    static ICONINFO Info(HICON icon, SIZE& size)
    {
        ICONINFO info{};
        size = SIZE{0, 0};
        if (!GetIconInfo(icon, &info))
            return info;
        BITMAP bm{};
        GetObjectW(info.hbmColor, sizeof bm, &bm);
        size = SIZE{bm.bmWidth, bm.bmHeight};
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return info;
    }
    fs::path folder;
    HINSTANCE module = nullptr;
};

// The same box, or (for a picture scaled smoothly, whose edges blur) within
// `slack` pixels of it.
bool SameBox(const RECT& a, const RECT& b, int slack = 0)
{
    return std::abs(a.left - b.left) <= slack && std::abs(a.top - b.top) <= slack &&
           std::abs(a.right - b.right) <= slack && std::abs(a.bottom - b.bottom) <= slack;
}
std::string Box(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
} // namespace

TEST_F(LoadImage, servesAnIconAtTheSizeAskedFromTheMatchingOrNextLargerPicture)
{
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
    struct Case
    {
        int id, cx, cy;
        UINT flags;
        int size;       // of the icon made
        COLORREF ink;   // the picture it was made of
        RECT box;       // where the ink lies, drawn at its size on white
        bool scaled;    // smoothly, so its edges may blur by a pixel
    } cases[] = {
        {kGroup, 16, 16, 0, 16, kRed, {2, 2, 14, 14}, false},
        {kGroup, 32, 32, 0, 32, kBlue, {4, 4, 28, 28}, false},
        {kGroup, 24, 24, 0, 24, kBlue, {3, 3, 21, 21}, true},              // the 32 one scaled down
        {kGroup, 48, 48, 0, 48, kBlue, {6, 6, 42, 42}, true},              // the largest scaled up
        {kLarge, 16, 16, 0, 16, kBlue, {2, 2, 14, 14}, true},              // no 16: the 32 one scaled
        {kGroup, 0, 0, 0, 16, kRed, {2, 2, 14, 14}, false},                // the first picture's own size
        {kGroup, 0, 0, LR_DEFAULTSIZE, 32, kBlue, {4, 4, 28, 28}, false},  // the system's icon size
    };
    for (const Case& c : cases)
    {
        const std::string what = std::to_string(c.id) + " " + std::to_string(c.cx) + "x" + std::to_string(c.cy) +
                                 " flags " + std::to_string(c.flags);
        HICON icon = Load(c.id, IMAGE_ICON, c.cx, c.cy, c.flags);
        ASSERT_NE(icon, nullptr) << what;
        SIZE size{};
        const ICONINFO info = Info(icon, size);
        EXPECT_TRUE(info.fIcon) << what;
        EXPECT_EQ(size.cy, c.size) << what;
        EXPECT_EQ(size.cx, c.size) << what;
        support::Canvas canvas(64, 64);
        ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL)) << what;
        const RECT ink = canvas.Ink(kWhite);
        EXPECT_TRUE(SameBox(ink, c.box, c.scaled ? 1 : 0)) << what << ": " << Box(ink);
        EXPECT_EQ(canvas.At(c.box.left + (c.box.right - c.box.left) / 3, c.box.top + 1), c.ink) << what;
        EXPECT_EQ(canvas.At(0, 0), kWhite) << what << ": the clear corner shows the canvas";
        DestroyIcon(icon);
    }
    // The half-clear row of the 32 picture blends over the canvas.
    HICON large = Load(kGroup, IMAGE_ICON, 32, 32);
    support::Canvas canvas(32, 32);
    DrawIconEx(canvas.dc, 0, 0, large, 0, 0, 0, nullptr, DI_NORMAL);
    const COLORREF half = canvas.At(10, 16);
    EXPECT_NEAR(GetRValue(half), 127, 2);
    EXPECT_EQ(GetBValue(half), 255);
    DestroyIcon(large);
}

TEST_F(LoadImage, makesACursorWithItsHotspotScaledWithIt)
{
    HCURSOR cursor = Load(kCursor, IMAGE_CURSOR, 0, 0);
    ASSERT_NE(cursor, nullptr);
    SIZE size{};
    ICONINFO info = Info(cursor, size);
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(info.xHotspot, 8u);
    EXPECT_EQ(info.yHotspot, 12u);
    DestroyCursor(cursor);
    cursor = Load(kCursor, IMAGE_CURSOR, 64, 64);
    info = Info(cursor, size);
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(info.xHotspot, 16u);
    EXPECT_EQ(info.yHotspot, 24u);
    support::Canvas canvas(64, 64);
    DrawIconEx(canvas.dc, 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_TRUE(SameBox(canvas.Ink(kWhite), RECT{8, 8, 56, 56}, 1)) << Box(canvas.Ink(kWhite));
    DestroyCursor(cursor);
    // An icon is no cursor, and the other way round.
    EXPECT_EQ(Load(kGroup, IMAGE_CURSOR, 0, 0), nullptr);
    EXPECT_EQ(Load(kCursor, IMAGE_ICON, 0, 0), nullptr);
}

TEST_F(LoadImage, sharesOneHandlePerRequestAndMakesBlackAndWhite)
{
    HICON a = Load(kGroup, IMAGE_ICON, 16, 16, LR_SHARED);
    HICON b = Load(kGroup, IMAGE_ICON, 16, 16, LR_SHARED);
    HICON other = Load(kGroup, IMAGE_ICON, 32, 32, LR_SHARED);
    HICON own = Load(kGroup, IMAGE_ICON, 16, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    EXPECT_NE(a, own);
    // A shared icon stays usable after DestroyIcon.
    DestroyIcon(a);
    SIZE size{};
    Info(b, size);
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(Load(kGroup, IMAGE_ICON, 16, 16, LR_SHARED), a);
    DestroyIcon(own);

    HICON mono = Load(kGroup, IMAGE_ICON, 32, 32, LR_MONOCHROME);
    support::Canvas canvas(32, 32, RGB(0, 200, 0));
    DrawIconEx(canvas.dc, 0, 0, mono, 0, 0, 0, nullptr, DI_NORMAL);
    // The blue square (its half-clear row too) is black; the rest shows the canvas.
    EXPECT_EQ(canvas.CountOf(RGB(0, 0, 0)), 24 * 24);
    EXPECT_EQ(canvas.CountOf(RGB(0, 200, 0)), 32 * 32 - 24 * 24);
    DestroyIcon(mono);
}

TEST_F(LoadImage, readsIconAndCursorFilesThatOtherProgramsWrote)
{
    const std::string data = LUMIO_TEST_DATA;
    const std::string ico = (folder / "two.ico").string();
    ASSERT_EQ(std::system(("/usr/bin/convert '" + data + "/icon16.png' '" + data + "/icon32.png' '" + ico + "'").c_str()),
              0);
    // A cursor file of one PNG picture, hotspot (5, 7): the directory as
    // the format lays it out.
    std::ifstream png(data + "/icon32.png", std::ios::binary);
    const std::vector<char> picture((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> cur = {0, 0, 2, 0, 1, 0, 32, 32, 0, 0, 5, 0, 7, 0};
    const auto u32 = [&cur](std::size_t v) {
        for (int i = 0; i < 4; ++i)
            cur.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    u32(picture.size());
    u32(6 + 16);
    cur.insert(cur.end(), picture.begin(), picture.end());
    const std::string curPath = (folder / "one.cur").string();
    std::ofstream(curPath, std::ios::binary).write(reinterpret_cast<const char*>(cur.data()), std::streamsize(cur.size()));
    // ImageMagick reads both as written.
    const auto identify = [](const std::string& file) {
        std::string out;
        if (FILE* f = ::popen(("/usr/bin/identify -format '%wx%h ' '" + file + "'").c_str(), "r"))
        {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, f))
                out += buffer;
            ::pclose(f);
        }
        return out;
    };
    ASSERT_EQ(identify(ico), "16x16 32x32 ");
    ASSERT_EQ(identify(curPath), "32x32 ");

    const std::u16string icoName = win32::Utf8ToUtf16(ico), curName = win32::Utf8ToUtf16(curPath);
    for (const auto& [size, ink] : {std::pair<int, COLORREF>{16, kRed}, {32, kBlue}})
    {
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, icoName.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
        ASSERT_NE(icon, nullptr) << size;
        support::Canvas canvas(32, 32);
        DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(canvas.At(size / 2, size * 3 / 8), ink) << size;
        EXPECT_EQ(canvas.At(0, 0), kWhite) << size;
        DestroyIcon(icon);
    }
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(nullptr, curName.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(cursor, nullptr);
    SIZE size{};
    const ICONINFO info = Info(cursor, size);
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(info.xHotspot, 5u);
    EXPECT_EQ(info.yHotspot, 7u);
    DestroyCursor(cursor);
    SetLastError(0);
    const std::u16string missing = win32::Utf8ToUtf16((folder / "none.ico").string());
    EXPECT_EQ(LoadImageW(nullptr, missing.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(LoadImage, givesTheSystemsOwnStretchesBitmapsAndSaysWhatIsMissing)
{
    EXPECT_EQ(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, 0, 0, LR_SHARED), LoadIconW(nullptr, IDI_WARNING));
    EXPECT_EQ(LoadImageW(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_SHARED), LoadCursorW(nullptr, IDC_ARROW));
    struct Case
    {
        int cx, cy;
        LONG width, height;
    } sizes[] = {{0, 0, 32, 32}, {64, 48, 64, 48}, {16, 0, 16, 32}};
    for (const Case& c : sizes)
    {
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(kBitmap), IMAGE_BITMAP, c.cx, c.cy, 0));
        ASSERT_NE(bitmap, nullptr) << c.cx << "x" << c.cy;
        BITMAP bm{};
        GetObjectW(bitmap, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.width) << c.cx << "x" << c.cy;
        EXPECT_EQ(bm.bmHeight, c.height) << c.cx << "x" << c.cy;
        DeleteObject(bitmap);
    }
    SetLastError(0);
    EXPECT_EQ(Load(799, IMAGE_ICON, 16, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(Load(kGroup, 3 /* an enhanced metafile */, 16, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

} // namespace load_image_test
