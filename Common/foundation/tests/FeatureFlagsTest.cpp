#include "Common/foundation/FeatureFlags.h"

#include <gtest/gtest.h>

#include <set>

namespace feature_flags_test {

namespace
{
class FeatureSwitches : public ::testing::Test
{
protected:
    void SetUp() override { ResetFeatures(); }
    void TearDown() override { ResetFeatures(); }
};
} // namespace

TEST_F(FeatureSwitches, areAllOnAndTheAuxiliaryOnesOffAtTheStart)
{
    for (int i = 0; i < kFeatureSwitchCount; ++i)
        EXPECT_EQ(IsFeatureAvailable(i), 1) << i;
    for (int i = 0; i < kAuxiliarySwitchCount; ++i)
        EXPECT_EQ(GetAuxiliarySwitch(i), 0) << i;
}

TEST_F(FeatureSwitches, storeAnyNonZeroAsOne)
{
    struct Case
    {
        int index;
        int on;
        BYTE stored;
    };
    for (const Case& c : {Case{5, 7, 1}, Case{34, 0, 0}, Case{0, -1, 1}, Case{79, 0, 0}})
    {
        EXPECT_EQ(SetFeatureAvailable(c.index, c.on), 1);
        EXPECT_EQ(IsFeatureAvailable(c.index), c.stored) << c.index;
    }
    EXPECT_EQ(IsFeatureAvailable(33), 1) << "neighbours stay as they were";
    EXPECT_EQ(IsFeatureAvailable(35), 1);
}

TEST_F(FeatureSwitches, resetRestoresTheStartStateAndGivesTheTable)
{
    SetFeatureAvailable(12, 0);
    BYTE* table = ResetFeatures();
    EXPECT_EQ(IsFeatureAvailable(12), 1);
    // The auxiliary switches follow the 80 feature switches in the table.
    table[kFeatureSwitchCount + 3] = 1;
    EXPECT_EQ(GetAuxiliarySwitch(3), 1);
    EXPECT_EQ(GetAuxiliarySwitch(2), 0);
    table[20] = 0;
    EXPECT_EQ(IsFeatureAvailable(20), 0);
    ResetFeatures();
    EXPECT_EQ(GetAuxiliarySwitch(3), 0);
    EXPECT_EQ(IsFeatureAvailable(20), 1);
}

// The program's start-up configuration: exactly these features off, the
// auxiliary switches untouched.
TEST_F(FeatureSwitches, theProgramsConfigurationLeavesItsFeaturesOff)
{
    const std::set<int> off = {1, 3, 9, 17, 18, 25, 26, 27, 29, 37, 38, 39, 42, 54, 67, 68, 69, 70, 71, 72, 73, 74, 79};
    ApplyProgramFeatureConfiguration();
    for (int i = 0; i < kFeatureSwitchCount; ++i)
        EXPECT_EQ(IsFeatureAvailable(i), off.count(i) ? 0 : 1) << i;
    for (int i = 0; i < kAuxiliarySwitchCount; ++i)
        EXPECT_EQ(GetAuxiliarySwitch(i), 0) << i;
    // Once more changes nothing.
    ApplyProgramFeatureConfiguration();
    EXPECT_EQ(IsFeatureAvailable(0), 1);
    EXPECT_EQ(IsFeatureAvailable(2), 1);
    EXPECT_EQ(IsFeatureAvailable(3), 0);
}

TEST_F(FeatureSwitches, outsideTheTableReadAsOffAndIgnoreWrites)
{
    for (int index : {-1, kFeatureSwitchCount, kFeatureSwitchCount + 1, 1000})
    {
        EXPECT_EQ(SetFeatureAvailable(index, 0), 1);
        EXPECT_EQ(IsFeatureAvailable(index), 0) << index;
    }
    EXPECT_EQ(GetAuxiliarySwitch(-1), 0);
    EXPECT_EQ(GetAuxiliarySwitch(kAuxiliarySwitchCount), 0);
    for (int i = 0; i < kAuxiliarySwitchCount; ++i)
        EXPECT_EQ(GetAuxiliarySwitch(i), 0) << "a write past the features never reaches the auxiliary switches";
}

} // namespace feature_flags_test
