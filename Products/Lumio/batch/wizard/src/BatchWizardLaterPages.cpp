// The wizard's output, progress and finish pages installed (BatchWizardLaterPages.h).
#include "Products/Lumio/batch/wizard/BatchWizardLaterPages.h"

#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessProgress.h"
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"

namespace batchwizard
{
// Registers two callbacks with the wizard. The first builds the option, progress and finish pages
// in that order and hands their ownership to its caller; the second reads the wizard's result back
// out of such a list.
void InstallBatchWizardOutputPages()
{
    SetBatchWizardLaterPages([](const BatchWizardPageArgs& args) {
        std::vector<std::unique_ptr<CPropertyPage>> pages;
        pages.push_back(std::make_unique<CBatchProcessOption>(args.context, args.entries, args.host));
        pages.push_back(std::make_unique<CBatchProcessProgress2>(args.host, args.context, args.entries));
        // Held under its own type until the name asker is set, because the vector knows it just as
        // a CPropertyPage.
        auto finish = std::make_unique<CBatchProcessFinish>(args.context, args.entries, args.host);
        // A new profile's name is asked as on the main page.
        finish->SetProfileNameAsker([](CWnd* parent, CString& name) {
            CDialogBatchProcessProfileSaveAs dialog(parent);
            // On a cancelled dialog the caller's name stays untouched, and false tells that none
            // was given.
            if (dialog.DoModal() != IDOK)
                return false;
            name = dialog.name;
            return true;
        });
        pages.push_back(std::move(finish));
        return pages;
    });
    SetBatchWizardResultReader([](const std::vector<std::unique_ptr<CPropertyPage>>& pages) {
        // The finish page is found by its type and not by its position; a list without one gives
        // 0.
        for (const auto& page : pages)
            if (auto* finish = dynamic_cast<CBatchProcessFinish*>(page.get()))
                return finish->OutputInHostFolder();
        return 0;
    });
}
} // namespace batchwizard
