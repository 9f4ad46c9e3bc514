/*
 * Turns command ids into names and hands them to an installed recorder. The single tracker is
 * built on the first GetInstance and fills its name table then; the recorder is kept outside it,
 * so it outlasts ReleaseInstance.
 */
#include "Products/Lumio/app/UsageTracker.h"

#include <memory>

namespace
{
std::unique_ptr<CLumioUsageTracker> instance;
IUsageRecorder* recorder = nullptr;

// The disc kinds of the burn-basket controller and their commands.
enum : UINT
{
    BURN_HIGHMAT = 10560,
    BURN_MPV = 10561,
    BURN_NEWDATA = 10562,
    BURN_HTMLSLIDESHOW = 10563,
};
} // namespace

CLumioUsageTracker::CLumioUsageTracker()
{
    names.reserve(kCommandNameCount);
    // For a repeated id, emplace keeps the first name.
    for (std::size_t i = 0; i < kCommandNameCount; ++i)
        names.emplace(kCommandNames[i].id, CString(kCommandNames[i].name));
}

CLumioUsageTracker* CLumioUsageTracker::GetInstance()
{
    if (!instance)
        instance.reset(new CLumioUsageTracker());
    return instance.get();
}

int CLumioUsageTracker::ReleaseInstance()
{
    if (!instance)
        return 0;
    instance.reset();
    return 1;
}

void CLumioUsageTracker::SetUsageRecorder(IUsageRecorder* installed)
{
    recorder = installed;
}

int CLumioUsageTracker::RecordCommand(UINT id)
{
    const auto found = names.find(id);
    if (found == names.end())
        return 0;
    // Copied, so the name stays valid even if the recorder releases the tracker.
    const CString name = found->second;
    if (recorder)
        recorder->RecordUsage(name);
    // A known id returns 1 even with no recorder installed.
    return 1;
}

int CLumioUsageTracker::RecordDiscKind(int kind)
{
    // Indexed by kind - 1: kind 1 gives BURN_NEWDATA, kind 4 BURN_MPV.
    static constexpr UINT kCommands[] = {BURN_NEWDATA, BURN_HTMLSLIDESHOW, BURN_HIGHMAT, BURN_MPV};
    if (kind < 1 || kind > 4)
        return 0;
    return RecordCommand(kCommands[kind - 1]);
}

const CString* CLumioUsageTracker::FindName(UINT id) const
{
    const auto found = names.find(id);
    return found == names.end() ? nullptr : &found->second;
}
