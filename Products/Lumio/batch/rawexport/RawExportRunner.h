// Command 11060 (Export RAW Files) of the browser and the viewer: the batch
// develop dialog on the files the command gathered, owned by the frame that
// ran it; what it changed and wrote goes back in the run's tables, which the
// frame applies. InstallRawExport hands the run to the batch tools' runner.
// User-interface thread only.
#pragma once

namespace viewer
{
struct RawOptionsRequest;
}

namespace rawexport
{
// Installs both runners: the batch develop dialog's (11060) and the
// viewer's RAW-processing options (21949).
void InstallRawExport();
// The viewer's RAW-processing options: the options dialog on the request's
// entry, titled by text 27177, at the request's size and output profile;
// on OK the export of the entry developed with the request's settings
// (the progress dialog runs it). 1 when the export ran, else 0.
int RunRawProcessingOptions(const viewer::RawOptionsRequest& request);
} // namespace rawexport
