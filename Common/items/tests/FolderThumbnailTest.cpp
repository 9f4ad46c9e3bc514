// The composed folder thumbnail, checked pixel by pixel.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderScanPass.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Gdi.h"
#include "TestPlugIns.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace folder_thumbnail_test {

namespace
{
std::array<int, 3> PixelRgb(const BITMAP& bm, int x, int y)
{
    const BYTE* p = static_cast<const BYTE*>(bm.bmBits) + size_t(y) * size_t(bm.bmWidthBytes) + size_t(x) * 3;
    return {p[2], p[1], p[0]};
}
std::array<int, 3> Gradient(bool archive, int y, int H)
{
    const int top[3] = {255, archive ? 189 : 251, archive ? 173 : 158};
    const int bottom[3] = {archive ? 255 : 250, archive ? 100 : 208, archive ? 76 : 102};
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = top[i] + (bottom[i] - top[i]) * (y + 5) / (H + 5);
    return out;
}
} // namespace

TEST(AFolderThumbnail, centresThreePicturesInTheirCellsAndLeavesTheFourthShowingTheGradient)
{
    CreateDIBFactory();
    CPlugInManager& pm = GetPlugInManager();
    LoadTestPlugIns(pm, false);
    PlugInManagerLookup lookup(pm);
    SetImageDecoderLookup(&lookup);

    ScratchFolder scratch;
    const char* colours[3] = {"red", "lime", "blue"};
    const std::array<int, 3> rgb[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    CDataManager dm(u"", 0);
    dm.Initialize();
    CDirRefTable entries;
    for (int i = 0; i < 3; ++i)
    {
        const std::string path = scratch.Path(std::string("p") + char('0' + i) + ".png");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 20x10 xc:" + std::string(colours[i]) + " '" + path + "'").c_str()), 0);
        entries.Add(dm.GetDirEntry(W(path).c_str()));
    }
    for (const bool archive : {false, true})
    {
        HBITMAP bitmap = DrawFolderThumbnail(106, 79, entries, 0, archive ? 1 : 0, 1, nullptr);
        ASSERT_NE(bitmap, nullptr);
        BITMAP bm{};
        ASSERT_NE(GetObjectW(bitmap, sizeof(bm), &bm), 0);
        const int W = 100, H = 66, cw = 48, ch = 31;
        ASSERT_EQ(bm.bmWidth, W);
        ASSERT_EQ(bm.bmHeight, H);
        const POINT origins[4] = {{0, 0}, {cw + 4, 0}, {0, ch + 4}, {cw + 4, ch + 4}};
        for (int i = 0; i < 3; ++i)
        {
            const int left = cw / 2 + origins[i].x - 10, top = ch / 2 + origins[i].y - 5;
            // Inside the picture: its colour, at both corners.
            EXPECT_EQ(PixelRgb(bm, left, top), rgb[i]) << i;
            EXPECT_EQ(PixelRgb(bm, left + 19, top + 9), rgb[i]) << i;
            // Just outside: the gradient.
            EXPECT_EQ(PixelRgb(bm, left - 1, top), Gradient(archive, top, H)) << i;
            EXPECT_EQ(PixelRgb(bm, left + 20, top + 9), Gradient(archive, top + 9, H)) << i;
        }
        // The fourth cell is the gradient throughout.
        for (int y = origins[3].y; y < H; y += 7)
            for (int x = origins[3].x; x < W; x += 9)
                EXPECT_EQ(PixelRgb(bm, x, y), Gradient(archive, y, H)) << x << "," << y;
        DeleteObject(bitmap);
    }
    // No room, no bitmap.
    EXPECT_EQ(DrawFolderThumbnail(6, 40, entries, 0, 0, 1, nullptr), nullptr);
    SetImageDecoderLookup(nullptr);
}

TEST(AFolderThumbnail, prefersACachedThumbnailAndBringsItDownToTheCell)
{
    CreateDIBFactory();
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    dm.Initialize();
    // The file itself would show red; the cache holds a green 64x40.
    const std::string path = scratch.Path("p.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 20x10 xc:red '" + path + "'").c_str()), 0);
    CDirRefTable entries;
    entries.Add(dm.GetDirEntry(W(path).c_str()));
    CDIBPtr green;
    {
        CDIBFactoryLock factory;
        green = factory->GetDIB(64, 40, 24, 0, nullptr, nullptr, FALSE);
    }
    ASSERT_FALSE(green.IsNull());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            green->SetPixel24(x, y, 0x00FF00);
    CDataCache cache;
    cache.StoreImage(nullptr, entries.GetAt(0), green, 0, 0, 0, false, 1, 1);
    HBITMAP bitmap = DrawFolderThumbnail(106, 79, entries, 0, 0, 1, nullptr, &cache);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(bitmap, sizeof(bm), &bm), 0);
    // Cells of 48x31 take pictures up to 47x30: 64x40 becomes 47x29,
    // centred in cell 0.
    const int cw = 48, ch = 31, pw = 47, ph = 29;
    const int left = cw / 2 - pw / 2, top = ch / 2 - ph / 2;
    const std::array<int, 3> greenRgb = {0, 255, 0};
    EXPECT_EQ(PixelRgb(bm, left, top), greenRgb);
    EXPECT_EQ(PixelRgb(bm, left + pw - 1, top + ph - 1), greenRgb);
    EXPECT_EQ(PixelRgb(bm, left + pw, top + ph / 2), Gradient(false, top + ph / 2, 66));
    EXPECT_EQ(PixelRgb(bm, left + pw / 2, top + ph), Gradient(false, top + ph, 66));
    DeleteObject(bitmap);
}

} // namespace folder_thumbnail_test
