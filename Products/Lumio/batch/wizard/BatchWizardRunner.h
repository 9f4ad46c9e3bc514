// The batch process wizard as the browser's and the viewer's command 10576:
// InstallBatchWizard hands the batch tools' runner the wizard's run.
// User-interface thread only.
#pragma once

namespace batchwizard
{
void InstallBatchWizard();
} // namespace batchwizard
