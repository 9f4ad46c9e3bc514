// The Tools commands' runner.
#include "Products/Lumio/batch/tools/BatchToolRunner.h"

#include "Common/items/DirEntry.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/batch/tools/BatchConvert.h"
#include "Products/Lumio/batch/tools/BatchRotate.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace batchtools
{
void RunBatchToolCommand(CBrowserFrame& browser, browser::BatchToolRun& run)
{
    // The hand-over, as the browser writes it without a tool.
    std::u16string line = win32::Format(u"browser batch %u %d:", run.command, run.files.GetCount());
    for (int i = 0; i < run.files.GetCount(); ++i)
    {
        const CWideString path = run.files.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
        line += u" " + std::u16string(path.GetText() ? path.GetText() : u"");
    }
    NoteFrameJournal(line);
    switch (run.command)
    {
    case browser::kBatchRotateFlip:
    {
        CBatchRotate tool(&browser, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch rotate %d: %d changed, %d added", static_cast<int>(result),
                                       run.changed.GetCount(), run.created.GetCount()));
        break;
    }
    case browser::kBatchConvert:
    {
        CBatchConvert tool(&browser, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch convert %d: %d added, %d removed", static_cast<int>(result),
                                       run.created.GetCount(), run.removed.GetCount()));
        break;
    }
    default: break;
    }
}

void InstallBatchTools() { browser::SetBatchToolRunner(&RunBatchToolCommand); }
} // namespace batchtools
