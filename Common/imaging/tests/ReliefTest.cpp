#include "Common/imaging/Relief.h"

#include "Common/imaging/DIBFactory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace relief_test {
namespace
{
TEST(TheRelief, addsTheGreyMinus98ToEveryChannelClamped)
{
    CDIBPtr picture, relief;
    {
        CDIBFactoryLock factory;
        picture = factory->GetDIB(4, 1, 24, 0, nullptr, nullptr, FALSE);
        relief = factory->GetGreyDIB(4, 1, nullptr);
    }
    const BYTE colours[4][3] = {{10, 100, 250}, {10, 100, 250}, {10, 100, 250}, {0, 0, 0}};
    const BYTE greys[4] = {98, 108, 0, 255};
    for (int x = 0; x < 4; ++x)
    {
        std::memcpy(picture->GetScanLine(0) + 3 * x, colours[x], 3);
        relief->GetScanLine(0)[x] = greys[x];
    }
    ASSERT_EQ(IP_ApplyRelief(picture, relief), 1);
    const BYTE expected[4][3] = {{10, 100, 250}, {20, 110, 255}, {0, 2, 152}, {157, 157, 157}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(picture->GetScanLine(0)[3 * x + c], expected[x][c]) << x << "," << c;
    CDIBPtr other;
    {
        CDIBFactoryLock factory;
        other = factory->GetGreyDIB(3, 1, nullptr);
    }
    EXPECT_EQ(IP_ApplyRelief(picture, other), 0) << "another size";
}
} // namespace
} // namespace relief_test
