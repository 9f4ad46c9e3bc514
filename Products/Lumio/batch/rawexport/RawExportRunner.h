// Command 11060 (Export RAW Files) of the browser and the viewer: the batch
// develop dialog on the files the command gathered, owned by the frame that
// ran it; what it changed and wrote goes back in the run's tables, which the
// frame applies. InstallRawExport hands the run to the batch tools' runner.
// User-interface thread only.
#pragma once

namespace rawexport
{
void InstallRawExport();
} // namespace rawexport
