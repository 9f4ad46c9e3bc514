// Colour management on device contexts: DIBs drawn with ICM on are taken
// from the DC's colour space to its ICM profile; everything else stays.
#include "GdiSupport.h"

#include "Platform/icm/Icm.h"
#include "Platform/windows/Gdi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace color_match_test {

namespace
{
// colord's profile that exchanges red and green shows at once whether a
// transform ran.
const std::u16string kSwapped = u"SwappedRedAndGreen.icc";

LOGCOLORSPACEW SpaceOf(const std::u16string& file)
{
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsVersion = 0x400;
    space.lcsSize = sizeof space;
    space.lcsCSType = file.empty() ? LCS_sRGB : LCS_CALIBRATED_RGB;
    space.lcsIntent = LCS_GM_GRAPHICS;
    std::copy(file.begin(), file.end(), space.lcsFilename);
    return space;
}

// One 2x1 DIB, red then blue, drawn both ways the DC transforms.
struct Source
{
    BITMAPINFO info{};
    DWORD pixels[2] = {0x00C80000, 0x000000C8}; // red 200, blue 200
    Source() { info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0}; }
};

using Draw = std::function<void(HDC, const Source&)>;
const std::pair<const char*, Draw> kDraws[] = {
    {"StretchDIBits",
     [](HDC dc, const Source& s) { StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, s.pixels, &s.info, DIB_RGB_COLORS, SRCCOPY); }},
    {"SetDIBitsToDevice",
     [](HDC dc, const Source& s) { SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, s.pixels, &s.info, DIB_RGB_COLORS); }},
};

TEST(ADeviceContextWithIcmOn, drawsDibsThroughItsProfileAndOnlyThen)
{
    const Source source;
    for (const auto& [name, draw] : kDraws)
    {
        support::Canvas canvas(2, 1);
        HCOLORSPACE stock = GetColorSpace(canvas.dc);
        EXPECT_EQ(stock, icm::StockColorSpace());
        EXPECT_EQ(SetICMMode(canvas.dc, ICM_QUERY), ICM_OFF);
        ASSERT_TRUE(SetICMProfileW(canvas.dc, const_cast<WCHAR*>(kSwapped.c_str()))) << "colord-data";

        draw(canvas.dc, source); // ICM still off: as it is
        EXPECT_EQ(canvas.At(0, 0), RGB(200, 0, 0)) << name;

        EXPECT_EQ(SetICMMode(canvas.dc, ICM_ON), ICM_OFF);
        draw(canvas.dc, source);
        EXPECT_NEAR(GetGValue(canvas.At(0, 0)), 200, 1) << name;
        EXPECT_LE(GetRValue(canvas.At(0, 0)), 1) << name;
        EXPECT_NEAR(GetBValue(canvas.At(1, 0)), 200, 1) << name;

        // A brush keeps its colour.
        RECT r{0, 0, 1, 1};
        HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
        FillRect(canvas.dc, &r, red);
        DeleteObject(red);
        EXPECT_EQ(canvas.At(0, 0), RGB(200, 0, 0)) << name;

        // A colour space of the swapping profile undoes the profile.
        const LOGCOLORSPACEW swapped = SpaceOf(kSwapped);
        HCOLORSPACE space = CreateColorSpaceW(&swapped);
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(SetColorSpace(canvas.dc, space), stock);
        draw(canvas.dc, source);
        EXPECT_NEAR(GetRValue(canvas.At(0, 0)), 200, 1) << name;
        EXPECT_EQ(SetColorSpace(canvas.dc, stock), space);
        DeleteColorSpace(space);

        EXPECT_EQ(SetICMMode(canvas.dc, ICM_OFF), ICM_ON);
        draw(canvas.dc, source);
        EXPECT_EQ(canvas.At(0, 0), RGB(200, 0, 0)) << name;
    }
}

TEST(ADeviceContextMatchedToATarget, proofsThroughTheTargetsProfileUntilTheTransformIsDeleted)
{
    // Pure green is outside a SWOP press's gamut: proofed, it comes out duller.
    Source green;
    green.pixels[0] = 0x0000FF00;
    support::Canvas canvas(2, 1), proof(1, 1);
    SetICMMode(canvas.dc, ICM_ON);
    std::u16string press = u"default_cmyk.icc"; // libgs-common
    ASSERT_TRUE(SetICMProfileW(proof.dc, press.data()));
    ASSERT_TRUE(ColorMatchToTarget(canvas.dc, proof.dc, CS_ENABLE));
    kDraws[0].second(canvas.dc, green);
    EXPECT_LT(GetGValue(canvas.At(0, 0)), 240);
    EXPECT_GT(GetRValue(canvas.At(0, 0)) + GetBValue(canvas.At(0, 0)), 20);
    ASSERT_TRUE(ColorMatchToTarget(canvas.dc, proof.dc, CS_DELETE_TRANSFORM));
    kDraws[0].second(canvas.dc, green);
    EXPECT_GE(GetGValue(canvas.At(0, 0)), 250);
    EXPECT_FALSE(ColorMatchToTarget(canvas.dc, nullptr, CS_ENABLE));
}

TEST(ADeviceContextsIcmProfile, isTheSystemsSrgbUntilSetAndRefusesWhatIsNoProfile)
{
    support::Canvas canvas(1, 1);
    DWORD size = 0;
    EXPECT_FALSE(GetICMProfileW(canvas.dc, &size, nullptr));
    std::u16string name(size, u'\0');
    ASSERT_TRUE(GetICMProfileW(canvas.dc, &size, name.data()));
    EXPECT_EQ(std::u16string(name.c_str()), icm::LocateColorProfile(u"sRGB.icc"));
    std::u16string bad = u"/etc/hostname";
    EXPECT_FALSE(SetICMProfileW(canvas.dc, bad.data()));
    std::u16string missing = u"NoSuchProfile.icc";
    EXPECT_FALSE(SetICMProfileW(canvas.dc, missing.data()));
    EXPECT_EQ(SetColorSpace(canvas.dc, nullptr), nullptr);
    EXPECT_EQ(SetICMMode(canvas.dc, 99), 0);
}
} // namespace

} // namespace color_match_test
