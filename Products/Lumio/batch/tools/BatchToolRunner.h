// The browser's Tools commands run the stand-alone batch tools through this
// runner: InstallBatchTools hands it to the browser (SetBatchToolRunner), and
// each command's tool then runs modally on the chosen files with the
// browser as its host, filling the run's three tables, which the browser
// applies afterwards. Commands without a tool here keep the browser's own
// hand-over. User-interface thread only.
#pragma once

#include "Products/Lumio/browser/BrowserBatchTools.h"

namespace batchtools
{
// The runner: the rotate tool for kBatchRotateFlip, the convert tool for
// kBatchConvert.
void RunBatchToolCommand(CBrowserFrame& browser, browser::BatchToolRun& run);
// Installs the runner in the browser.
void InstallBatchTools();
// The name of the program's help file the tools show their help from.
inline constexpr const char16_t* kHelpFile = u"Lumio.chm";
} // namespace batchtools
