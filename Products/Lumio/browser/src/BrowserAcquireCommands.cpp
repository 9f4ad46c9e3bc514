// The browser's acquire commands (see BrowserAcquireCommands.h).

#include "Products/Lumio/browser/BrowserAcquireCommands.h"

#include "Platform/win32/Format.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeBar.h"
#include "Products/Lumio/acquire/AcquireWizard.h"
#include "Products/Lumio/acquire/MobilePhoneSync.h"
#include "Products/Lumio/acquire/MobilePhoneWizard.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/src/CommandAnswer.h"

CBrowserAcquireCommands::CBrowserAcquireCommands(const BrowserAcquireCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

BOOL CBrowserAcquireCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (id == ID_SCAN)
        return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, [&] { RunAcquireWizard(1); });
    // Any id other than the two handled here goes to next; with no next the answer is FALSE, so
    // the caller can go on looking for a handler.
    if (id != ID_PHONE_PHOTOS)
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, [&] { RunPhoneWizard(); });
}

// Returns what DoModal gave, whether or not the browser then moves to the destination folder.
INT_PTR CBrowserAcquireCommands::RunAcquireWizard(int startValue)
{
    CAcquireWizardOptions options;
    options.parent = CWnd::FromHandle(frame.GetSafeHwnd());
    options.dataManager = frame.GetDatabase();
    options.options = frame.GetOptions();
    options.startValue = startValue;
    CAcquireWizard sheet(options);
    const INT_PTR result = sheet.DoModal();
    // The sheet is asked after DoModal has ended but while it still exists; acquired is held by
    // reference, so the sheet has to stay in scope until SelectAfterListing has been called.
    const std::u16string destination = sheet.GetDestinationFolder();
    const CDirRefTable& acquired = sheet.GetAcquiredEntries();
    NoteFrameJournal(win32::Format(u"acquire wizard %d, %d files in %s", int(result), acquired.GetCount(),
                                   destination.c_str()));
    // A cancelled wizard, or a finished one without a destination, leaves the browser on its
    // present folder.
    if (result != ID_WIZFINISH || destination.empty())
        return result;
    // Without an options store the value stays 1, so the destination is opened.
    int browse = 1;
    if (COptions* store = frame.GetOptions())
    {
        auto acquire = store->GetAcquireOptions();
        browse = acquire.Lock()->browseImages;
    }
    if (browse)
    {
        // The listing of the destination selects the written files.
        frame.SelectAfterListing(acquired, acquired.GetCount() > 0 ? acquired.GetAt(0) : DirEntryRefCountPtr());
        // Navigating comes after SelectAfterListing, because it is the listing of this folder that
        // makes the selection.
        frame.Navigate(destination);
    }
    return result;
}

INT_PTR CBrowserAcquireCommands::RunPhoneWizard()
{
    CMobilePhoneSyncOptions options;
    options.productKey = kProductKeyPath;
    options.dataManager = frame.GetDatabase();
    options.host = &frame;
    CBrowserFrame* const owner = &frame;
    options.openFolder = [owner](const std::u16string& folder) { owner->Navigate(folder); };
    // The engine is declared before the sheet, which holds a pointer to it: locals go in reverse
    // order, so the sheet is destroyed first.
    CMobilePhoneSync engine(options);
    CMobilePhoneWizardSheet sheet(CWnd::FromHandle(frame.GetSafeHwnd()), &engine);
    const INT_PTR result = sheet.DoModal();
    NoteFrameJournal(win32::Format(u"phone wizard %d, %d copied to %s", int(result), engine.GetCopiedCount(),
                                   engine.GetCurrentDestination().c_str()));
    // The folder tree shows what the copies made.
    auto* folders = dynamic_cast<CFolderTreeBar*>(frame.GetPane(CBrowserFrame::kFolders));
    // Runs for any result, a cancelled wizard included. The model's own archive and hidden
    // settings are handed back to it, so the refresh does not change them. Without the pane or its
    // model the step is skipped.
    if (CFolderTree* model = folders ? folders->GetModel() : nullptr)
        model->StartRefresh(model->GetShowArchives(), model->GetShowHidden());
    return result;
}
