#include "Common/foundation/FeatureFlags.h"

#include <array>

namespace
{
using SwitchTable = std::array<BYTE, kFeatureSwitchCount + kAuxiliarySwitchCount>;

constexpr SwitchTable StartState()
{
    SwitchTable t{};
    for (int i = 0; i < kFeatureSwitchCount; ++i)
        t[static_cast<std::size_t>(i)] = 1;
    return t;
}

// Constant-initialised: the switches hold their start state before any code
// of the process runs.
SwitchTable g_switches = StartState();
} // namespace

BYTE IsFeatureAvailable(int index)
{
    if (index < 0 || index >= kFeatureSwitchCount)
        return 0;
    return g_switches[static_cast<std::size_t>(index)];
}

int SetFeatureAvailable(int index, int on)
{
    if (index >= 0 && index < kFeatureSwitchCount)
        g_switches[static_cast<std::size_t>(index)] = on ? 1 : 0;
    return 1;
}

BYTE GetAuxiliarySwitch(int index)
{
    if (index < 0 || index >= kAuxiliarySwitchCount)
        return 0;
    return g_switches[static_cast<std::size_t>(kFeatureSwitchCount + index)];
}

void ApplyProgramFeatureConfiguration()
{
    for (const int index : kProgramOffFeatures)
        SetFeatureAvailable(index, 0);
}

BYTE* ResetFeatures()
{
    g_switches = StartState();
    return g_switches.data();
}
