// The browser's and the viewer's Tools commands run the stand-alone batch
// tools through these runners: InstallBatchTools hands them to the browser
// (SetBatchToolRunner) and the viewer (SetFileToolRunner), and each
// command's tool then runs modally on the chosen files (the viewer's: the
// picture on show) with the frame as its host, filling the run's three
// tables, which the frame applies afterwards (the viewer also reads its
// picture again). Commands without a tool here do nothing more.
// User-interface thread only.
#pragma once

#include "Products/Lumio/browser/BrowserBatchTools.h"

class IBrowser;

namespace batchtools
{
// The runner: the rotate tool for kBatchRotateFlip, the convert tool for
// kBatchConvert, the time stamp tool for kBatchTimeStamp, the rename tool for
// kBatchRename, the resize tool for kBatchResize.
void RunBatchToolCommand(CBrowserFrame& browser, browser::BatchToolRun& run);
// Installs the runners in the browser and the viewer.
void InstallBatchTools();
// The batch process wizard's run (kBatchProcess) on the run's files with the
// frame as its host: it answers the wizard's result (nonzero: files were
// written beside the pictures). Installed by the wizard's library.
using BatchProcessRunner = int (*)(IBrowser& host, browser::BatchToolRun& run);
void SetBatchProcessRunner(BatchProcessRunner runner);
// The batch develop dialog's run (kBatchRawExport) on the run's files, owned
// by the frame's window. Installed by the RAW export's library.
using RawExportRunner = void (*)(IBrowser& host, HWND owner, browser::BatchToolRun& run);
void SetRawExportRunner(RawExportRunner runner);
// The name of the program's help file the tools show their help from.
inline constexpr const char16_t* kHelpFile = u"Lumio.chm";
} // namespace batchtools
