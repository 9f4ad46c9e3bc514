#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/QuarterTurn.h"

#include "FilterTestImages.h"

namespace quarter_turn_test {

using namespace testimages;

namespace
{
CDIBPtr Turned(const CDIBPtr& source, int angle, int* result = nullptr)
{
    SIZE size;
    IP_QuarterTurnSize(&size, source->GetWidth(), source->GetHeight(), angle);
    CDIBFactoryLock factory;
    CDIBPtr out = factory->GetDIB(size.cx, size.cy, source->GetBitCount(), source->GetNumColors(),
                                  source->GetPalette(), nullptr, FALSE);
    int r = IP_QuarterTurnBits(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), angle,
                               nullptr, nullptr, 0.0, 1.0);
    if (result)
        *result = r;
    return r ? out : CDIBPtr();
}

// The pixel value at (x, y from the top) of any depth, as a number.
unsigned long long PixelAt(const CDIBPtr& p, int x, int y)
{
    const BYTE* row = p->GetScanLine(p->GetHeight() - 1 - y);
    int bits = p->GetBitCount();
    if (bits == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (bits == 4)
        return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    unsigned long long v = 0;
    std::memcpy(&v, row + x * (bits / 8), bits / 8);
    return v;
}
} // namespace

TEST(AQuarterTurn, movesEveryPixelAsItsPointMovesForEveryDepthAndAngle)
{
    // Pictures smaller than one tile of the turn, and larger ones whose
    // tiles end inside them and at their edges, turned on all threads.
    const SIZE sizes[] = {{13, 7}, {130, 67}, {67, 130}, {1, 129}, {129, 1}};
    for (SIZE size : sizes)
        for (int bits : {1, 4, 8, 16, 24, 64})
            for (int angle : {90, 180, 270, -90})
            {
                const int w = size.cx, h = size.cy;
                CDIBPtr source = MakePicture(w, h, bits);
                CDIBPtr out = Turned(source, angle);
                ASSERT_FALSE(out.IsNull()) << bits << " " << angle;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        POINT p{x, y};
                        IP_QuarterTurnPoints(w, h, angle, &p, 1);
                        ASSERT_EQ(PixelAt(source, x, y), PixelAt(out, p.x, p.y))
                            << w << "x" << h << " " << bits << " " << angle << " at " << x << "," << y;
                    }
            }
}

TEST(AQuarterTurn, givesBackTheSamePictureAfterFourTurns)
{
    for (int bits : {1, 4, 8, 24, 64})
    {
        CDIBPtr source = MakePicture(9, 5, bits);
        CDIBPtr p = source;
        for (int i = 0; i < 4; ++i)
            p = Turned(p, 90);
        EXPECT_TRUE(SamePixels(source, p)) << bits;
    }
}

TEST(AQuarterTurn, reducesAnglesWithTheSignOfTheDividend)
{
    struct Case
    {
        int angle;
        bool turns;
    } cases[] = {{-90, true}, {270, true}, {630, true}, {-450, false}, {45, false}, {720, true}};
    for (const Case& c : cases)
    {
        SIZE size;
        IP_QuarterTurnSize(&size, 4, 2, c.angle);
        POINT p{1, 0};
        IP_QuarterTurnPoints(4, 2, c.angle, &p, 1);
        if (c.angle == 720)
            EXPECT_EQ(p.x, 1);
        else if (c.turns)
        {
            EXPECT_EQ(size.cx, 2) << c.angle;
            EXPECT_EQ(p.x, 0) << c.angle; // 270: (y, w − 1 − x)
            EXPECT_EQ(p.y, 2) << c.angle;
        }
        else
        {
            EXPECT_EQ(size.cx, 4) << c.angle;
            EXPECT_EQ(p.x, 1) << c.angle;
        }
    }
}

TEST(AQuarterTurn, refusesOtherAnglesAndDepths)
{
    int result = 1;
    CDIBPtr source = MakePicture(6, 4, 24);
    EXPECT_TRUE(Turned(source, 45, &result).IsNull());
    EXPECT_EQ(result, 0);
    CDIBPtr wide = MakePicture(6, 4, 32);
    EXPECT_TRUE(Turned(wide, 90, &result).IsNull());
    EXPECT_EQ(result, 0);
}

TEST(AQuarterTurn, keepsThePaddingBitsOfOneBitRowsClear)
{
    CDIBPtr source = MakePicture(11, 3, 1);
    CDIBPtr out = Turned(source, 180);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(out->GetScanLine(row)[1] & 0x1F, 0);
    EXPECT_EQ(PixelAt(out, 10, 2), PixelAt(source, 0, 0));
}

TEST(AQuarterTurnOfPoints, isUndoneByTheOppositeTurnWithTheSwappedSize)
{
    POINT points[] = {{0, 0}, {5, 2}, {9, 3}, {3, 1}};
    POINT original[4];
    std::memcpy(original, points, sizeof(points));
    IP_QuarterTurnPoints(10, 4, 90, points, 4);
    IP_QuarterTurnPoints(4, 10, 270, points, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(points[i].x, original[i].x);
        EXPECT_EQ(points[i].y, original[i].y);
    }
}

namespace
{
struct Calls
{
    std::vector<int> percents;
    int stopAt = -1;
};
int Record(void* data, int done, int total)
{
    auto* calls = static_cast<Calls*>(data);
    EXPECT_EQ(total, 100);
    calls->percents.push_back(done);
    return static_cast<int>(calls->percents.size()) != calls->stopAt;
}
} // namespace

TEST(AQuarterTurn, reportsOnlyGrowingPercentagesAndStopsWhenAsked)
{
    CDIBPtr source = MakePicture(8, 300, 24);
    CDIBFactoryLock factory;
    CDIBPtr out = factory->GetDIB(300, 8, 24, 0, nullptr, nullptr, FALSE);
    Calls calls;
    ASSERT_EQ(IP_QuarterTurnBits(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), 90,
                                 Record, &calls, 0.5, 1.0),
              1);
    ASSERT_FALSE(calls.percents.empty());
    for (size_t i = 1; i < calls.percents.size(); ++i)
        EXPECT_GT(calls.percents[i], calls.percents[i - 1]);
    EXPECT_EQ(calls.percents.back(), 100);
    EXPECT_GE(calls.percents.front(), 50);
    Calls stopping;
    stopping.stopAt = 3;
    EXPECT_EQ(IP_QuarterTurnBits(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), 90,
                                 Record, &stopping, 0.0, 1.0),
              0);
    EXPECT_EQ(stopping.percents.size(), 3u);
}

namespace
{
int KeepGoing(void*, int, int)
{
    return 1;
}
} // namespace

TEST(AQuarterTurn, givesTheSameBytesOnOneThreadOnManyAndWithProgress)
{
    CDIBPtr source = MakePicture(301, 203, 24);
    for (int angle : {90, 270})
    {
        IP_SetKernelThreads(1);
        CDIBPtr one = Turned(source, angle);
        IP_SetKernelThreads(8);
        CDIBPtr many = Turned(source, angle);
        IP_SetKernelThreads(0);
        CDIBFactoryLock factory;
        CDIBPtr reported = factory->GetDIB(203, 301, 24, 0, nullptr, nullptr, FALSE);
        ASSERT_EQ(IP_QuarterTurnBits(source->GetInfoHeader(), source->GetBits(), reported->GetInfoHeader(),
                                     reported->GetBits(), angle, KeepGoing, nullptr, 0, 1),
                  1);
        EXPECT_TRUE(SamePixels(one, many)) << angle;
        EXPECT_TRUE(SamePixels(one, reported)) << angle;
    }
}

} // namespace quarter_turn_test
