/*
 * Connects RAW export to its two callers, the batch tools and the viewer, which reach it through
 * function pointers set in InstallRawExport. The batch route leaves the work to one dialog and
 * hands it the tables of the run to fill. The viewer route asks for options first and then passes
 * the chosen outputs to RunExportJob with the request's develop settings. Both write the resulting
 * log lines to the frame journal.
 */
#include "Products/Lumio/batch/rawexport/RawExportRunner.h"

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/batch/rawexport/BatchRawProcessing.h"
#include "Products/Lumio/batch/rawexport/BatchRawProcessingOptions.h"
#include "Products/Lumio/batch/rawexport/ExportProcessingDlg.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/batch/tools/BatchToolRunner.h"

namespace rawexport
{
namespace
{
void RunRawExport(IBrowser& host, HWND owner, browser::BatchToolRun& run)
{
    // The dialog works on pointers into run, so run must outlive it, and the counts journalled at
    // the end are read from run itself.
    CBatchRawProcessing dialog({.parent = owner ? CWnd::FromHandle(owner) : nullptr,
                                .files = &run.files,
                                .changed = &run.changed,
                                .added = &run.created,
                                .dataManager = host.GetDatabase(),
                                .productKey = run.registryKey});
    const INT_PTR result = dialog.DoModal();
    // Every line of both phases, for the journal.
    for (const ExportLog* log : {&dialog.GetApplyLog(), &dialog.GetExportLog()})
        for (const auto& item : *log)
            NoteFrameJournal(u"raw export line " + std::u16string(item->texts[1]) + u"|" +
                             std::u16string(item->texts[2]) + u"|" + std::u16string(item->texts[3]));
    // With result IDOK, which is 1, two changed and three added files read "raw export 1: 2
    // changed, 3 added".
    NoteFrameJournal(win32::Format(u"raw export %d: %d changed, %d added", static_cast<int>(result),
                                   run.changed.GetCount(), run.created.GetCount()));
}

} // namespace

// The viewer's RAW-processing options on its picture: the options dialog
// at the size the settings develop to, then the export with those settings.
int RunRawProcessingOptions(const viewer::RawOptionsRequest& request)
{
    // No files gives the same 0 as a cancelled dialog, so the caller cannot tell the two apart.
    if (!request.files || request.files->GetCount() == 0)
        return 0;
    CBatchRawProcessingOptions options({.parent = request.owner ? CWnd::FromHandle(request.owner) : nullptr,
                                        .productKey = request.productKey,
                                        .files = request.files,
                                        .dataManager = request.dataManager});
    options.SetImageSize(request.width, request.height);
    if (!request.outputProfile.empty())
        options.SetForcedProfile(request.outputProfile, /*embed=*/false);
    WCHAR title[256] = {};
    // Without the text in the resources the dialog keeps the title it has.
    if (LoadStringW(AfxGetResourceHandle(), viewer::kTextRawProcessingOptions, title, 256) > 0)
        options.SetTitle(true, title);
    const INT_PTR answer = options.DoModal();
    NoteFrameJournal(win32::Format(u"raw options %d: %d x %d", static_cast<int>(answer), request.width,
                                   request.height));
    if (answer != IDOK)
        return 0;
    // The list comes from the options dialog, which therefore has to stay in scope until the
    // export below is over.
    std::vector<ProcessingOptions>* outputs = options.GetEnabledOutputs();
    if (!outputs || outputs->empty())
        return 0;
    // Local to this call: the caller does not learn from it which files were added.
    CDirRefTable added;
    ExportJob job{.files = request.files,
                  .added = &added,
                  .dataManager = request.dataManager,
                  .productKey = request.productKey,
                  .outputs = outputs,
                  .owner = request.owner,
                  .developSettings = request.settings};
    ExportLog log;
    RunExportJob(job, &log);
    for (const auto& item : log)
        NoteFrameJournal(u"raw options line " + std::u16string(item->texts[1]) + u"|" + std::u16string(item->texts[2]) +
                         u"|" + std::u16string(item->texts[3]));
    // 1 means that the export was run, not that each file was written. Failures show only in the
    // log lines, and the result of RunExportJob is not used.
    return 1;
}

// Taking the address here lets RunRawExport stay private to this source while the batch tools can
// still call it.
void InstallRawExport()
{
    batchtools::SetRawExportRunner(&RunRawExport);
    viewer::SetRawOptionsRunner(&RunRawProcessingOptions);
}
} // namespace rawexport
