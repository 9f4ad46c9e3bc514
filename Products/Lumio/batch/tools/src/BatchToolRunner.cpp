// The Tools commands' runner.
#include "Products/Lumio/batch/tools/BatchToolRunner.h"

#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/batch/tools/BatchConvert.h"
#include "Products/Lumio/batch/tools/BatchFilter.h"
#include "Products/Lumio/batch/tools/BatchIccProfile.h"
#include "Products/Lumio/batch/tools/BatchRename.h"
#include "Products/Lumio/batch/tools/BatchResize.h"
#include "Products/Lumio/batch/tools/BatchRotate.h"
#include "Products/Lumio/batch/tools/BatchSetMetadata.h"
#include "Products/Lumio/batch/tools/BatchTimeStamp.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"

namespace
{
// A tool's sheet has no parent: its owner is the thread's main window,
// which for the tool's run is the frame (browser or viewer) that started
// it. The sheet's modal loop then holds that frame disabled, as a modal
// window's owner is: it takes no input, and no exit or close pulls it down
// under the tool (CLumioApp::CloseAllFrames refuses a disabled frame);
// afterwards it is enabled and active again.
class CToolOwner
{
public:
    explicit CToolOwner(HWND frame) : thread(AfxGetThread())
    {
        if (!thread)
            return;
        previous = thread->m_pMainWnd;
        thread->m_pMainWnd = CWnd::FromHandle(frame);
    }
    ~CToolOwner()
    {
        if (thread)
            thread->m_pMainWnd = previous;
    }
    CToolOwner(const CToolOwner&) = delete;
    CToolOwner& operator=(const CToolOwner&) = delete;

private:
    CWinThread* thread;
    CWnd* previous = nullptr;
};
} // namespace

namespace batchtools
{
namespace
{
BatchProcessRunner batchProcessRunner = nullptr;
RawExportRunner rawExportRunner = nullptr;

// A tool of the run for a frame (its browsing interface the tools' host, its
// window the owner of their sheets); the journal hears what came of it.
void RunTool(IBrowser& host, HWND window, browser::BatchToolRun& run)
{
    const CToolOwner owner(window);
    switch (run.command)
    {
    case browser::kBatchRotateFlip:
    {
        CBatchRotate tool(&host, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch rotate %d: %d changed, %d added", static_cast<int>(result),
                                       run.changed.GetCount(), run.created.GetCount()));
        break;
    }
    case browser::kBatchConvert:
    {
        CBatchConvert tool(&host, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch convert %d: %d added, %d removed", static_cast<int>(result),
                                       run.created.GetCount(), run.removed.GetCount()));
        break;
    }
    case browser::kBatchTimeStamp:
    {
        CBatchTimeStamp tool(&host, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch time stamp %d: %d changed", static_cast<int>(result),
                                       run.changed.GetCount()));
        break;
    }
    case browser::kBatchProcess:
        if (batchProcessRunner)
        {
            run.filesChanged = batchProcessRunner(host, run);
            NoteFrameJournal(win32::Format(u"batch process: %d", run.filesChanged));
        }
        break;
    case browser::kBatchRawExport:
        if (rawExportRunner)
            rawExportRunner(host, window, run);
        break;
    case browser::kBatchRename:
    {
        CBatchRename tool(&host, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch rename %d: %d renamed", static_cast<int>(result),
                                       run.created.GetCount()));
        break;
    }
    case browser::kBatchSetMetadata:
    {
        // The viewer's and the browser's tool both offer the IPTC fields.
        CBatchSetMetadata tool(&host, &run.changed, &run.created, &run.removed, &run.categoriesChanged, kHelpFile,
                               /*withIptc=*/TRUE);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files, nullptr);
        NoteFrameJournal(win32::Format(u"batch set metadata %d: %d changed", static_cast<int>(result),
                                       run.changed.GetCount()));
        break;
    }
    case browser::kBatchResize:
    {
        CBatchResize tool(&host, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch resize %d: %d changed, %d added", static_cast<int>(result),
                                       run.changed.GetCount(), run.created.GetCount()));
        break;
    }
    case browser::kBatchExposure:
    {
        CBatchFilter tool(&host, &run.changed, &run.created, &run.removed, kHelpFile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files,
                                        run.filterName.empty() ? std::u16string(CBatchFilter::kExposure) : run.filterName);
        NoteFrameJournal(win32::Format(u"batch filter %d: %d changed, %d added", static_cast<int>(result),
                                       run.changed.GetCount(), run.created.GetCount()));
        break;
    }
    case browser::kBatchIccProfile:
    {
        CBatchIccProfile tool(&host, &run.changed, &run.created, &run.removed, kHelpFile);
        tool.SetHandedProfile(run.defaultProfile);
        const INT_PTR result = tool.Run(run.registryKey, run.outputFolder, &run.files);
        NoteFrameJournal(win32::Format(u"batch colour profile %d: %d changed, %d added", static_cast<int>(result),
                                       run.changed.GetCount(), run.created.GetCount()));
        break;
    }
    default: break;
    }
}

// The viewer's tools on the picture on show: the viewer reads its picture
// again and tells the frames afterwards (CViewerFrame::RunFileTool).
void RunViewerToolCommand(IBrowser& viewer, browser::BatchToolRun& run)
{
    std::u16string line = win32::Format(u"viewer batch %u %d:", run.command, run.files.GetCount());
    for (int i = 0; i < run.files.GetCount(); ++i)
    {
        const CWideString path = run.files.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
        line += u" " + std::u16string(path.GetText() ? path.GetText() : u"");
    }
    NoteFrameJournal(line);
    auto* frame = dynamic_cast<CLumioFrame*>(&viewer);
    RunTool(viewer, frame ? frame->GetSafeHwnd() : nullptr, run);
}
} // namespace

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
    RunTool(browser, browser.GetSafeHwnd(), run);
}

void SetBatchProcessRunner(BatchProcessRunner runner) { batchProcessRunner = runner; }
void SetRawExportRunner(RawExportRunner runner) { rawExportRunner = runner; }

void InstallBatchTools()
{
    browser::SetBatchToolRunner(&RunBatchToolCommand);
    viewer::SetFileToolRunner(&RunViewerToolCommand);
}
} // namespace batchtools
