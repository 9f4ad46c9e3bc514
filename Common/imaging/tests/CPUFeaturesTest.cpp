#include "Common/imaging/CPUFeatures.h"

#include "CPUFeaturesDetail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace cpu_features_test {

namespace
{
CPUIDAnswers Answers(const char* vendor, DWORD family, DWORD model, DWORD stepping, DWORD extendedFamily = 0)
{
    CPUIDAnswers a = {};
    std::memcpy(a.vendor, vendor, std::min<size_t>(std::strlen(vendor), 12));
    a.signature = (extendedFamily << 20) | (family << 8) | (model << 4) | stepping;
    return a;
}
bool AllRun(DWORD)
{
    return true;
}
bool SseRefused(DWORD bit)
{
    return bit != CPU_FEATURE_SSE;
}
} // namespace

TEST(AProcessorRecord, namesKnownProcessorsAndNothingElse)
{
    struct Case
    {
        const char* vendor;
        DWORD family, model, extendedFamily;
        DWORD expectedFamily;
        const char* name;
    };
    const Case cases[] = {
        {"AuthenticAMD", 4, 9, 0, 4, "AMD Am486"},         {"AuthenticAMD", 5, 3, 0, 5, "AMD K5"},
        {"AuthenticAMD", 5, 4, 0, 5, "Unknown"},           {"AuthenticAMD", 5, 5, 0, 5, "Unknown"},
        {"AuthenticAMD", 5, 7, 0, 5, "AMD K6"},            {"AuthenticAMD", 5, 8, 0, 5, "AMD K6-2"},
        {"AuthenticAMD", 5, 12, 0, 5, "AMD K6-3"},         {"AuthenticAMD", 6, 2, 0, 6, "AMD ATHLON"},
        {"GenuineIntel", 4, 6, 0, 4, "Unknown"},           {"GenuineIntel", 4, 8, 0, 4, "INTEL 486DX4"},
        {"GenuineIntel", 5, 4, 0, 5, "INTEL Pentium-MMX"}, {"GenuineIntel", 6, 5, 0, 6, "INTEL Pentium-II"},
        {"GenuineIntel", 6, 4, 0, 6, "Unknown"},           {"GenuineIntel", 6, 10, 0, 6, "INTEL Pentium-III"},
        {"GenuineIntel", 6, 9, 0, 6, "Unknown"},           {"GenuineIntel", 15, 0, 0, 15, "INTEL Pentium-4"},
        {"GenuineIntel", 15, 0, 1, 31, "Unknown"},         {"CyrixInstead", 9, 9, 0, 9, "Cyrix"},
        {"CentaurHauls", 6, 15, 0, 6, "Centaur"},          {"HygonGenuine", 15, 0, 0, 15, "Unknown"},
    };
    for (const auto& c : cases)
    {
        CPUInfo info;
        std::memset(&info, 0x5A, sizeof(info));
        ComputeCPUFeatures(Answers(c.vendor, c.family, c.model, 3, c.extendedFamily), AllRun, &info);
        EXPECT_EQ(info.family, c.expectedFamily) << c.vendor << " " << c.family;
        EXPECT_EQ(info.model, c.model);
        EXPECT_EQ(info.stepping, 3u);
        EXPECT_STREQ(info.modelName, c.name) << c.vendor << " " << c.family << "/" << c.model;
        EXPECT_STREQ(info.vendor, c.vendor);
        EXPECT_EQ(info.checksMask, 15u);
    }
}

TEST(AProcessorRecord, keepsFeaturesTheSystemRefusesOutOfTheSystemMask)
{
    CPUIDAnswers a = Answers("GenuineIntel", 6, 8, 1);
    a.features = (1u << 23) | (1u << 25) | (1u << 26);
    a.extendedFeatures = 1u << 31;
    CPUInfo info;
    const DWORD mask = ComputeCPUFeatures(a, SseRefused, &info);
    EXPECT_EQ(mask, CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2 | CPU_FEATURE_3DNOW);
    EXPECT_EQ(info.featureMask, mask);
    EXPECT_EQ(info.osMask, CPU_FEATURE_MMX | CPU_FEATURE_SSE2 | CPU_FEATURE_3DNOW);
    // Without a record only the mask comes back.
    EXPECT_EQ(ComputeCPUFeatures(a, SseRefused, nullptr), mask);
    a.features = 0;
    a.extendedFeatures = 0;
    EXPECT_EQ(ComputeCPUFeatures(a, AllRun, nullptr), 0u);
}

#if defined(__x86_64__)
TEST(TheProcessorFeatures, agreeWithWhatTheKernelReports)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    ASSERT_TRUE(cpuinfo.good());
    std::string line, vendor;
    std::set<std::string> flags;
    DWORD stepping = 99;
    while (std::getline(cpuinfo, line) && !line.empty())
    {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        if (key == "vendor_id")
            vendor = value;
        if (key == "stepping")
            stepping = static_cast<DWORD>(std::stoul(value));
        if (key == "flags")
        {
            std::istringstream words(value);
            for (std::string w; words >> w;)
                flags.insert(w);
        }
    }
    CPUInfo info;
    const DWORD mask = GetCPUFeatures(&info);
    EXPECT_EQ(std::string(info.vendor), vendor);
    EXPECT_EQ(info.stepping, stepping);
    EXPECT_EQ((mask & CPU_FEATURE_MMX) != 0, flags.count("mmx") == 1);
    EXPECT_EQ((mask & CPU_FEATURE_SSE) != 0, flags.count("sse") == 1);
    EXPECT_EQ((mask & CPU_FEATURE_SSE2) != 0, flags.count("sse2") == 1);
    EXPECT_EQ((mask & CPU_FEATURE_3DNOW) != 0, flags.count("3dnow") == 1);
    // On x86-64 the system runs SSE and SSE2 code.
    EXPECT_EQ(info.osMask & (CPU_FEATURE_SSE | CPU_FEATURE_SSE2), CPU_FEATURE_SSE | CPU_FEATURE_SSE2);
    EXPECT_EQ(info.osMask & ~mask, 0u);
    EXPECT_EQ(GetCPUFeatures(nullptr), mask);
}
#endif

} // namespace cpu_features_test
