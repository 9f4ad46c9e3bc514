// The batch process wizard's pages after its main page: InstallBatchWizardOutputPages
// gives the wizard the output, progress and finish pages (in that order)
// and reads its result from the finish page (OutputInHostFolder). The
// program calls it once at start, beside InstallBatchWizard.
// User-interface thread only.
#pragma once

namespace batchwizard
{
void InstallBatchWizardOutputPages();
} // namespace batchwizard
