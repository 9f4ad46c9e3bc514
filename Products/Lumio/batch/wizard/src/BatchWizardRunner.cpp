// The wizard's run for command 10576.
#include "Products/Lumio/batch/wizard/BatchWizardRunner.h"

#include "Products/Lumio/batch/tools/BatchToolRunner.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishLog.h"
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"

namespace batchwizard
{
namespace
{
// The wizard gets the address of the run's file table, not a copy. Its result is read once Run has
// returned, while the wizard object still exists.
int RunWizard(IBrowser& host, browser::BatchToolRun& run)
{
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    wizard.Run(&host, &run.files);
    return wizard.result;
}
} // namespace

void ShowProcessingErrorLog(HWND owner, const std::u16string& caption,
                            const std::vector<CImageProcessingErrorLog::Entry>& entries)
{
    // Owns the items while the dialog holds a mere pointer to the list, so it is declared before
    // the dialog and outlives DoModal.
    LogList log;
    for (const CImageProcessingErrorLog::Entry& entry : entries)
    {
        auto item = std::make_unique<_LogItem>();
        const std::vector<std::u16string> columns = entry.Columns();
        // Each entry must supply at least kLogColumns texts, since the index is not checked
        // against the vector's size.
        for (int i = 0; i < kLogColumns; ++i)
            item->texts[i] = CString(columns[static_cast<size_t>(i)].c_str());
        log.push_back(std::move(item));
    }
    CBatchProcessFinishLog dialog(CWnd::FromHandle(owner));
    dialog.SetCaption(CString(caption.c_str()));
    dialog.SetLog(&log);
    dialog.DoModal();
}

void InstallBatchWizard()
{
    batchtools::SetBatchProcessRunner(&RunWizard);
    CImageProcessingErrorLog::SetViewer(&ShowProcessingErrorLog);
}
} // namespace batchwizard
