// The wizard's run for command 10576.
#include "Products/Lumio/batch/wizard/BatchWizardRunner.h"

#include "Products/Lumio/batch/tools/BatchToolRunner.h"
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"

namespace batchwizard
{
namespace
{
int RunWizard(IBrowser& host, browser::BatchToolRun& run)
{
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    wizard.Run(&host, &run.files);
    return wizard.result;
}
} // namespace

void InstallBatchWizard() { batchtools::SetBatchProcessRunner(&RunWizard); }
} // namespace batchwizard
