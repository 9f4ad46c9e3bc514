#include "Products/Lumio/batch/rawexport/RawExportRunner.h"

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/batch/rawexport/BatchRawProcessing.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/batch/tools/BatchToolRunner.h"

namespace rawexport
{
namespace
{
void RunRawExport(IBrowser& host, HWND owner, browser::BatchToolRun& run)
{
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
    NoteFrameJournal(win32::Format(u"raw export %d: %d changed, %d added", static_cast<int>(result),
                                   run.changed.GetCount(), run.created.GetCount()));
}
} // namespace

void InstallRawExport() { batchtools::SetRawExportRunner(&RunRawExport); }
} // namespace rawexport
