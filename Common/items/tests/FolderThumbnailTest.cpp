// The composed folder thumbnail, checked pixel by pixel.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderScanPass.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Gdi.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>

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
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
    PlugInHostInfo hostInfo;
    hostInfo.productName = u"Lumio";
    hostInfo.silent = 1;
    pm.Initialize(hostInfo);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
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
