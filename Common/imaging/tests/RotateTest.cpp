#include "Common/imaging/Rotate.h"

#include "FilterTestImages.h"

namespace rotate_test {

using namespace testimages;

namespace
{
struct Peer
{
    TempFolder folder;
    CDIBPtr photo;
    Peer()
    {
        photo = LoadPhotograph(folder, 351, 234);
        if (!photo.IsNull())
            WritePpm(folder.File("in.ppm"), 351, 234, TopDownRGB(photo));
    }
    // ImageMagick's result of `arguments` on the photograph, top-down RGB.
    bool Convert(const std::string& arguments, int& w, int& h, std::vector<BYTE>& rgb)
    {
        std::string out = folder.File("out.ppm");
        if (RunPeer("/usr/bin/convert " + folder.File("in.ppm") + " " + arguments + " " + out) != 0)
            return false;
        return ReadPpm(out, w, h, rgb);
    }
};
} // namespace

TEST(ARightAngleRotation, equalsImageMagicksRotateAndItsMirrors)
{
    Peer peer;
    ASSERT_FALSE(peer.photo.IsNull());
    struct Case
    {
        std::string arguments;
        CDIBPtr ours;
    } cases[] = {{"-rotate 90", IP_RotateDIB(peer.photo, 90, nullptr, nullptr)},
                 {"-rotate 180", IP_RotateDIB(peer.photo, 180, nullptr, nullptr)},
                 {"-rotate 270", IP_RotateDIB(peer.photo, 270, nullptr, nullptr)},
                 {"-rotate -90", IP_RotateDIB(peer.photo, -90, nullptr, nullptr)},
                 {"-flop", IP_TransformDIB(peer.photo, 1, 0, nullptr, nullptr)},
                 {"-flip", IP_TransformDIB(peer.photo, 0, 1, nullptr, nullptr)},
                 {"-crop 101x57+33+120 +repage", IP_CropDIB(peer.photo, RECT{33, 120, 134, 177}, nullptr, nullptr)},
                 {"-crop 351x1+0+233 +repage", IP_CropDIB(peer.photo, RECT{0, 233, 351, 234}, nullptr, nullptr)}};
    for (Case& c : cases)
    {
        int w = 0, h = 0;
        std::vector<BYTE> theirs;
        ASSERT_TRUE(peer.Convert(c.arguments, w, h, theirs)) << c.arguments;
        ASSERT_FALSE(c.ours.IsNull()) << c.arguments;
        EXPECT_EQ(c.ours->GetWidth(), w) << c.arguments;
        EXPECT_EQ(c.ours->GetHeight(), h) << c.arguments;
        EXPECT_TRUE(TopDownRGB(c.ours) == theirs) << c.arguments;
    }
}

TEST(ARightAngleRotation, swapsTheSizeAndRefusesOtherAngles)
{
    CDIBPtr p = MakePicture(3, 2, 24);
    CDIBPtr turned = IP_RotateDIB(p, -90, nullptr, nullptr);
    ASSERT_FALSE(turned.IsNull());
    EXPECT_EQ(turned->GetWidth(), 2);
    EXPECT_EQ(turned->GetHeight(), 3);
    EXPECT_TRUE(IP_RotateDIB(p, 45, nullptr, nullptr).IsNull());
    EXPECT_TRUE(IP_RotateDIB(CDIBPtr(), 90, nullptr, nullptr).IsNull());
    CDIBPtr one = MakePicture(13, 5, 1);
    CDIBPtr back = one;
    for (int i = 0; i < 4; ++i)
        back = IP_RotateDIB(back, 90, nullptr, nullptr);
    EXPECT_TRUE(SamePixels(back, one));
    EXPECT_TRUE(back->GetPalette()[1].rgbRed == one->GetPalette()[1].rgbRed);
}

TEST(AMirror, withBothFlagsEqualsAHalfTurnAndWithNoneACopy)
{
    for (int bits : {1, 4, 8, 24, 64})
    {
        CDIBPtr p = MakePicture(11, 7, bits);
        EXPECT_TRUE(SamePixels(IP_TransformDIB(p, 1, 1, nullptr, nullptr), IP_RotateDIB(p, 180, nullptr, nullptr)));
        EXPECT_TRUE(SamePixels(IP_TransformDIB(p, 0, 0, nullptr, nullptr), p));
    }
    EXPECT_TRUE(IP_TransformDIB(MakePicture(4, 4, 32), 1, 0, nullptr, nullptr).IsNull());
}

TEST(ACrop, refusesARectangleBeyondThePicture)
{
    CDIBPtr p = MakePicture(10, 8, 24);
    EXPECT_TRUE(IP_CropDIB(p, RECT{0, 0, 11, 8}, nullptr, nullptr).IsNull());
    EXPECT_TRUE(IP_CropDIB(p, RECT{2, 2, 2, 5}, nullptr, nullptr).IsNull());
    EXPECT_FALSE(IP_CropDIB(p, RECT{0, 0, 10, 8}, nullptr, nullptr).IsNull());
}

TEST(ARotatedSize, foldsAnglesOntoTheFirstQuadrant)
{
    struct Case
    {
        int w, h;
        double angle;
        LONG cx, cy;
    } cases[] = {{100, 50, 90, 50, 100}, {100, 50, 0, 100, 50}, {100, 50, 180, 100, 50}, {100, 50, -90, 50, 100},
                 {100, 50, 45, 106, 106}, {100, 50, 135, 106, 106}, {100, 50, 315, 106, 106}};
    for (const Case& c : cases)
    {
        SIZE s;
        IP_RotatedSize(&s, c.w, c.h, c.angle);
        EXPECT_EQ(s.cx, c.cx) << c.angle;
        EXPECT_EQ(s.cy, c.cy) << c.angle;
    }
}

TEST(ARotationOfPoints, keepsTheCentreAndTurnsACornerIntoTheBox)
{
    POINT points[2] = {{50, 25}, {0, 0}};
    IP_RotatePoints(100, 50, 90, points, 2);
    EXPECT_EQ(points[0].x, 25);
    EXPECT_EQ(points[0].y, 50);
    EXPECT_GE(points[1].x, 0);
    EXPECT_LE(points[1].x, 50);
}

TEST(AFreeRotation, keepsThePixelsAtZeroDegrees)
{
    for (int method : {0, 1, 2})
    {
        CFreeAngleRotate filter;
        CFreeAngleRotateParams p;
        p.method = method;
        CDIBPtr input = MakePicture(30, 20, 24);
        CDIBPtr out = filter.Run(input, p);
        ASSERT_FALSE(out.IsNull());
        EXPECT_TRUE(SamePixels(out, input)) << method;
    }
}

TEST(AFreeRotation, fillsTheCornersWithTheBackgroundAndAgreesWithTheRightAngle)
{
    CDIBPtr input = MakeUniform(40, 30, 24, {10, 20, 30});
    CFreeAngleRotate filter;
    CFreeAngleRotateParams p;
    p.angle = 30;
    p.background[0] = 255; // red
    CDIBPtr out = filter.Run(input, p);
    ASSERT_FALSE(out.IsNull());
    SIZE box;
    IP_RotatedSize(&box, 40, 30, 30);
    EXPECT_EQ(out->GetWidth(), box.cx);
    BYTE corner[3], centre[3];
    out->GetPixelColor(0, 0, corner);
    out->GetPixelColor(box.cx / 2, box.cy / 2, centre);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(centre[0], 10);
    CDIBPtr pattern = MakePicture(41, 41, 24);
    CFreeAngleRotateParams q;
    q.angle = 90;
    q.method = 0;
    CDIBPtr quarter = filter.Run(pattern, q);
    ASSERT_FALSE(quarter.IsNull());
    CDIBPtr exact = IP_RotateDIB(pattern, 90, nullptr, nullptr);
    std::vector<BYTE> a = TopDownRGB(quarter), b = TopDownRGB(exact);
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        same += a[i] == b[i];
    EXPECT_GT(same, a.size() * 9 / 10); // the inverse map lands on the same pixels, the rounded edges aside
}

TEST(AFreeRotation, givesTheSameBytesOnEveryThreadCount)
{
    CDIBPtr input = MakePicture(120, 90, 64);
    CFreeAngleRotate a, b;
    CFreeAngleRotateParams p;
    p.angle = 12.5;
    p.method = 2;
    a.maxThreads = 1;
    CDIBPtr one = a.Run(input, p);
    CDIBPtr many = b.Run(input, p);
    EXPECT_TRUE(SamePixels(one, many));
}

} // namespace rotate_test
