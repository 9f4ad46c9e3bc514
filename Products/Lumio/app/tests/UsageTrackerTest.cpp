// The command-name table and the usage tracker: which commands reach the
// recorder, and by which name.
#include "Products/Lumio/app/UsageTracker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace usage_tracker_test {

namespace
{
class ListRecorder : public IUsageRecorder
{
public:
    void RecordUsage(const CString& name) override { names.push_back(name.ToUtf8()); }
    std::vector<std::string> names;
};

class UsageTracker : public ::testing::Test
{
protected:
    void SetUp() override { CLumioUsageTracker::SetUsageRecorder(&recorder); }
    void TearDown() override
    {
        CLumioUsageTracker::SetUsageRecorder(nullptr);
        CLumioUsageTracker::ReleaseInstance();
    }
    ListRecorder recorder;
};

TEST_F(UsageTracker, theTableIsSortedWithUniqueIdentifiersAndNames)
{
    ASSERT_GT(kCommandNameCount, 500u);
    std::set<std::u16string> names;
    for (std::size_t i = 0; i < kCommandNameCount; ++i)
    {
        if (i)
        {
            EXPECT_LT(kCommandNames[i - 1].id, kCommandNames[i].id) << "row " << i;
        }
        const std::u16string name = kCommandNames[i].name;
        EXPECT_TRUE(names.insert(name).second) << "row " << i;
        for (char16_t c : name)
            EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_') << "row " << i;
    }
}

TEST_F(UsageTracker, knownCommandsReachTheRecorderByNameAndOthersDoNot)
{
    CLumioUsageTracker* tracker = CLumioUsageTracker::GetInstance();
    ASSERT_EQ(tracker, CLumioUsageTracker::GetInstance()) << "one tracker per process";
    const struct
    {
        UINT id;
        int recorded;
        const char* name;
    } cases[] = {
        {2050, 1, "TOOLS_OPTIONS"},  {2030, 1, "FILE_EXIT"},      {159, 1, "TOOLS_BATCH"},
        {22109, 1, "VIEWER_EXPOSURE_WARNING"}, {2548, 1, "CMDEXT_START"}, {2549, 0, nullptr},
        {8000, 0, nullptr},         {9500, 0, nullptr},          {0, 0, nullptr},
        {2101, 0, nullptr},         {0xE800, 0, nullptr},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases)
    {
        EXPECT_EQ(tracker->RecordCommand(c.id), c.recorded) << c.id;
        if (c.name)
            expected.push_back(c.name);
    }
    EXPECT_EQ(recorder.names, expected);
}

TEST_F(UsageTracker, discKindsAreRecordedAsTheirBurnCommands)
{
    CLumioUsageTracker* tracker = CLumioUsageTracker::GetInstance();
    for (int kind : {0, 1, 2, 3, 4, 5, -1})
        tracker->RecordDiscKind(kind);
    EXPECT_EQ(recorder.names,
              (std::vector<std::string>{"BURN_NEWDATA", "BURN_HTMLSLIDESHOW", "BURN_HIGHMAT", "BURN_MPV"}));
}

TEST_F(UsageTracker, releaseEndsTheTrackerOnce)
{
    CLumioUsageTracker::GetInstance();
    EXPECT_EQ(CLumioUsageTracker::ReleaseInstance(), 1);
    EXPECT_EQ(CLumioUsageTracker::ReleaseInstance(), 0);
    // Without a recorder a known command is still recognised.
    CLumioUsageTracker::SetUsageRecorder(nullptr);
    EXPECT_EQ(CLumioUsageTracker::GetInstance()->RecordCommand(2024), 1);
    ASSERT_NE(CLumioUsageTracker::GetInstance()->FindName(2024), nullptr);
    EXPECT_EQ(CLumioUsageTracker::GetInstance()->FindName(2024)->ToUtf8(), "FILE_NEW_WINDOW");
    EXPECT_EQ(CLumioUsageTracker::GetInstance()->FindName(8000), nullptr);
}
} // namespace

} // namespace usage_tracker_test
