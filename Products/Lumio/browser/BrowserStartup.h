// The browse mode's start-up work that waits for the frame to stand and the
// message loop to run (the end of the frame's creation): the first run's
// adjustments and the rule that keeps the automatic update check off.
//
// A run is the first for the user while HKCU "...\Lumio\120" "UserRun" is
// not "1"; the first browser writes "1". The answer is taken once per
// process. The first run
//  - switches off the plug-ins a newer one replaces ("ID_Quill.lpx" beside
//    "ID_Sensor.lpx") and saves the plug-in states;
//  - copies the older product's batch metadata settings, HKCU
//    "Software\Vor Systems\Lumio Plus\25\BatchSetMetadata", else the ones of
//    version 20, into the product key's "BatchSetMetadata" (values and
//    sub-keys; values already there are overwritten);
// and runs no automatic update check. HKLM "...\Lumio\120"
// "DisableSoftwareUpdates" non-zero keeps the automatic check off on every run.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

class CPlugInManager;

namespace browserstartup
{
inline constexpr WCHAR kUserRun[] = u"UserRun";
inline constexpr WCHAR kDisableSoftwareUpdates[] = u"DisableSoftwareUpdates";
inline constexpr WCHAR kBatchSetMetadata[] = u"BatchSetMetadata";
// The older products' batch metadata settings, in the order they are tried.
inline constexpr LPCWSTR kOlderBatchKeys[] = {u"Software\\Vor Systems\\Lumio Plus\\25\\BatchSetMetadata",
                                              u"Software\\Vor Systems\\Lumio Plus\\20\\BatchSetMetadata"};

// Reads "UserRun" now: true when it is missing or not "1", and then writes "1".
bool ComputeFirstRun();
// ComputeFirstRun's answer for this process, asked the first time.
bool IsFirstRun();
// Forgets the process's answer, as a new process would start (tests).
void ForgetFirstRun();
// The first run's adjustments: the replaced plug-ins of `plugIns`, the batch
// metadata settings.
void RunFirstRunWork(CPlugInManager& plugIns);
// Copies the first older batch metadata key that opens; false when none did.
bool MigrateBatchMetadata();
// HKLM "DisableSoftwareUpdates" is non-zero.
bool SoftwareUpdatesDisabled();
} // namespace browserstartup
