#include "Common/imaging/Rotate.h"

#include "FilterTestImages.h"
#include "Platform/windows/Gdi.h"

#include <cstring>

namespace rotate_bitmap_test {

using namespace testimages;

namespace
{
// A DIB section holding the pixels and colour table of `picture`, bottom-up
// or top-down (its stored rows then run the other way).
HBITMAP SectionOf(const CDIBPtr& picture, bool topDown)
{
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = *picture->GetInfoHeader();
    info->bmiHeader.biHeight = topDown ? -picture->GetHeight() : picture->GetHeight();
    if (picture->GetNumColors())
        std::memcpy(info->bmiColors, picture->GetPalette(), picture->GetNumColors() * sizeof(RGBQUAD));
    void* memory = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!section)
        return nullptr;
    DWORD stride = picture->GetStride();
    for (int s = 0; s < picture->GetHeight(); ++s)
        std::memcpy(static_cast<BYTE*>(memory) + stride * (topDown ? picture->GetHeight() - 1 - s : s),
                    picture->GetScanLine(s), stride);
    return section;
}
} // namespace

TEST(ARotatedSection, turnsAsTheDIBRotationDoesAndKeepsItsColourTable)
{
    struct Case
    {
        int bits;
        int angle;
        bool topDown;
    };
    const Case cases[] = {{24, 90, false}, {24, -90, false}, {24, 270, false}, {24, 180, false},
                          {8, 90, false},  {8, 180, false},  {1, 180, false}};
    for (const Case& c : cases)
    {
        CDIBPtr picture = MakePicture(13, 7, c.bits);
        ASSERT_FALSE(picture.IsNull());
        if (c.bits == 8)
            picture->GetPalette()[5] = RGBQUAD{1, 2, 3, 0};
        HBITMAP section = SectionOf(picture, c.topDown);
        ASSERT_NE(section, nullptr);
        HBITMAP turned = IP_RotateBitmap(section, nullptr, c.angle);
        DeleteObject(section);
        ASSERT_NE(turned, nullptr) << c.bits << " " << c.angle;
        CDIBFactoryLock factory;
        CDIBPtr result = factory->CreateFromBitmap(turned);
        ASSERT_FALSE(result.IsNull());
        CDIBPtr expected = IP_RotateDIB(picture, c.angle == -90 ? 270 : c.angle, nullptr, nullptr);
        ASSERT_FALSE(expected.IsNull());
        EXPECT_EQ(result->GetWidth(), expected->GetWidth());
        EXPECT_EQ(result->GetHeight(), expected->GetHeight());
        EXPECT_EQ(TopDownRGB(result), TopDownRGB(expected)) << c.bits << " " << c.angle << " " << c.topDown;
        if (c.bits == 8)
        {
            RGBQUAD entry = result->GetPalette()[5];
            EXPECT_EQ(entry.rgbBlue + entry.rgbGreen + entry.rgbRed, 6);
        }
    }
}

TEST(ARotatedSection, isRefusedForOtherAnglesDepthsAndHandles)
{
    CDIBPtr colour = MakePicture(6, 4, 24), mono = MakePicture(16, 4, 1);
    HBITMAP section = SectionOf(colour, false);
    HBITMAP oneBit = SectionOf(mono, false);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(oneBit, nullptr);
    for (int angle : {0, 45, 360, -180})
        EXPECT_EQ(IP_RotateBitmap(section, nullptr, angle), nullptr) << angle;
    EXPECT_EQ(IP_RotateBitmap(oneBit, nullptr, 90), nullptr);
    EXPECT_EQ(IP_RotateBitmap(nullptr, nullptr, 90), nullptr);
    HBITMAP plain = CreateBitmap(4, 4, 1, 32, nullptr); // not a DIB section
    EXPECT_EQ(IP_RotateBitmap(plain, nullptr, 90), nullptr);
    DeleteObject(plain);
    DeleteObject(section);
    DeleteObject(oneBit);
}

TEST(ARotatedSection, turnsATopDownSectionAsItsBottomUpTwin)
{
    for (int angle : {90, -90, 180})
    {
        CDIBPtr picture = MakePicture(9, 5, 24);
        HBITMAP up = SectionOf(picture, false), down = SectionOf(picture, true);
        HBITMAP a = IP_RotateBitmap(up, nullptr, angle), b = IP_RotateBitmap(down, nullptr, angle);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        DIBSECTION da{}, db{};
        ASSERT_EQ(GetObjectW(a, sizeof(da), &da), static_cast<int>(sizeof(da)));
        ASSERT_EQ(GetObjectW(b, sizeof(db), &db), static_cast<int>(sizeof(db)));
        EXPECT_LT(db.dsBmih.biHeight, 0);
        const int rows = da.dsBmih.biHeight, stride = da.dsBm.bmWidthBytes;
        ASSERT_EQ(-db.dsBmih.biHeight, rows);
        // The same picture: the top-down section's memory rows run the other way.
        for (int r = 0; r < rows; ++r)
            EXPECT_EQ(std::memcmp(static_cast<BYTE*>(da.dsBm.bmBits) + stride * r,
                                  static_cast<BYTE*>(db.dsBm.bmBits) + stride * (rows - 1 - r), 3 * da.dsBmih.biWidth),
                      0)
                << angle << " row " << r;
        for (HBITMAP h : {up, down, a, b})
            DeleteObject(h);
    }
}

} // namespace rotate_bitmap_test
