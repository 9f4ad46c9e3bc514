#include "GdiSupport.h"

#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"

#include <filesystem>
#include <fstream>

namespace icon_group_test {

namespace
{
namespace fs = std::filesystem;

class AnIconGroup : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const std::string data = LUMIO_TEST_DATA;
        std::string source = "icon 700 \"" + data + "/icon16.png\" \"" + data + "/icon32.png\"\n" +
                             "icon 701 \"" + data + "/icon32.png\"\n";
        std::string error;
        auto bytes = win::CompileResourceSource(source, "test.lrc", error);
        ASSERT_EQ(error, "");
        path = (fs::temp_directory_path() / ("lumio-icongroup-" + std::to_string(::getpid()) + ".lrs")).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        module = win::LoadResourceModule(path);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        win::FreeResourceModule(module);
        fs::remove(path);
        WindowTest::TearDown();
    }
    // Pixel (x, y counted from the top) of a 32-bit bottom-up section: B, G, R, A.
    static DWORD Pixel(HBITMAP bitmap, int x, int y)
    {
        DIBSECTION ds{};
        EXPECT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
        EXPECT_GT(ds.dsBmih.biHeight, 0) << "bottom-up";
        const auto* bits = static_cast<const DWORD*>(ds.dsBm.bmBits);
        return bits[(ds.dsBm.bmHeight - 1 - y) * ds.dsBm.bmWidth + x];
    }
    static bool MaskBit(HBITMAP mask, int x, int y)
    {
        DIBSECTION ds{};
        GetObjectW(mask, sizeof ds, &ds);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, 1);
        const auto* bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
        const BYTE* row = bits + (ds.dsBm.bmHeight - 1 - y) * ds.dsBm.bmWidthBytes;
        return (row[x / 8] >> (7 - x % 8)) & 1;
    }
    std::string path;
    HINSTANCE module = nullptr;
};
} // namespace

TEST_F(AnIconGroup, listsItsPicturesInSourceOrder)
{
    auto sizes = win::IconImageSizes(module, MAKEINTRESOURCEW(700));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].cx, 16);
    EXPECT_EQ(sizes[1].cx, 32);
    EXPECT_EQ(win::IconImageSizes(module, MAKEINTRESOURCEW(701)).size(), 1u);
    EXPECT_TRUE(win::IconImageSizes(module, MAKEINTRESOURCEW(702)).empty());
    // The icon itself is the first picture.
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(700));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

TEST_F(AnIconGroup, servesOnlyTheExactSizeWithStraightAlphaAndAMask)
{
    struct Case
    {
        int icon, size;
        bool found;
    } cases[] = {{700, 16, true}, {700, 32, true}, {700, 24, false}, {701, 32, true}, {701, 16, false}};
    for (const auto& c : cases)
    {
        HBITMAP mask = nullptr;
        HBITMAP color = win::LoadIconImage(module, MAKEINTRESOURCEW(c.icon), c.size, c.size, &mask);
        EXPECT_EQ(color != nullptr, c.found) << c.icon << " " << c.size;
        EXPECT_EQ(mask != nullptr, c.found);
        if (color)
        {
            EXPECT_EQ(Pixel(color, 0, 0), 0x00000000u) << "transparent corner";
            EXPECT_TRUE(MaskBit(mask, 0, 0));
            EXPECT_FALSE(MaskBit(mask, c.size / 2, c.size / 4));
            DeleteObject(color);
            DeleteObject(mask);
        }
    }
    HBITMAP big = win::LoadIconImage(module, MAKEINTRESOURCEW(700), 32, 32, nullptr);
    EXPECT_EQ(Pixel(big, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(Pixel(big, 10, 16), 0x800000FFu) << "alpha is kept, not premultiplied";
    DeleteObject(big);
    HBITMAP small = win::LoadIconImage(module, MAKEINTRESOURCEW(700), 16, 16, nullptr);
    EXPECT_EQ(Pixel(small, 5, 5), 0xFFFF0000u);
    DeleteObject(small);
}

TEST_F(AnIconGroup, isRefusedTwiceUnderOneNumber)
{
    std::string error;
    const std::string data = LUMIO_TEST_DATA;
    win::CompileResourceSource("icon 5 \"" + data + "/icon16.png\" \"" + data + "/icon32.png\"\nicon 5 \"" + data +
                                   "/icon16.png\"\n",
                               "dup.lrc", error);
    EXPECT_NE(error.find("dup.lrc:2: duplicate icon 5"), std::string::npos) << error;
}

TEST(AToolbarResource, listsItsButtonsAndSeparatorsAndRefusesAnOpenBlock)
{
    std::string error;
    auto bytes = win::CompileResourceSource("toolbar 600 16 15\n  button 101\n  separator\n  button 102\nend\n",
                                            "tb.lrc", error);
    ASSERT_EQ(error, "");
    auto path = (fs::temp_directory_path() / ("lumio-toolbar-" + std::to_string(::getpid()) + ".lrs")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    HINSTANCE module = win::LoadResourceModule(path);
    ASSERT_NE(module, nullptr);
    win::ToolbarTemplate t;
    ASSERT_TRUE(win::LoadToolbarTemplate(module, MAKEINTRESOURCEW(600), t));
    EXPECT_EQ(t.buttonWidth, 16);
    EXPECT_EQ(t.buttonHeight, 15);
    EXPECT_EQ(t.commands, (std::vector<UINT>{101, 0, 102}));
    EXPECT_FALSE(win::LoadToolbarTemplate(module, MAKEINTRESOURCEW(601), t));
    win::FreeResourceModule(module);
    fs::remove(path);

    win::CompileResourceSource("toolbar 7 16 16\n  button 1\n", "open.lrc", error);
    EXPECT_NE(error.find("open.lrc:1: block is not closed"), std::string::npos) << error;
    win::CompileResourceSource("toolbar 7 16 16\n  item 1\nend\n", "bad.lrc", error);
    EXPECT_NE(error.find("bad.lrc:2:"), std::string::npos) << error;
}

} // namespace icon_group_test
