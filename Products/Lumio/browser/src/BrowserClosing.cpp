// The browse frame's closing routine: what the frame started stops and what
// it keeps is saved, before its window goes; the catalog's information
// embedded into the files (offered as the last frame closes, and the
// Catalog menu's two commands around it).
#include "Products/Lumio/browser/BrowserFrame.h"

#include "Common/items/DataManager.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CatalogEmbedding.h"
#include "Products/Lumio/app/FileListOptions.h"

#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"

#include <atomic>

BOOL CBrowserFrame::PrepareBrowserClose()
{
    StopScans();
    // The last frame offers to embed what the catalog holds of the files.
    COptions* store = GetOptions();
    const int embedOfferOff = store ? store->GetBrowserOptions().Lock()->dontShowEmbedVorInfo : 1;
    if (!IsOnlineView() && !embedOfferOff && IsLastFrameOfProgram())
    {
        Note(u"browser offers embedding");
        EmbedCatalogInfo(/*quiet=*/TRUE, /*entries=*/nullptr);
    }
    // The private folder closes with the frame, and its pane is not there
    // at the next start.
    if (auto* privateFolders = dynamic_cast<CPrivateFolderTreeBar*>(GetPane(kPrivateFolders));
        privateFolders && privateFolders->GetSafeHwnd())
    {
        privateFolders->ClosePrivateFolder();
        privateFolders->ShowControlBar(FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
    }
    KillTimer(hwnd, kTaskContextTimer);
    StopWatchingFolders();
    // The layout of a minimised frame was saved as it was minimised; the
    // window's close saves it no more.
    if (!IsIconic(hwnd))
        SaveDockingLayout();
    keepSavedLayout = true;
    if (store)
        store->SaveAll();
    Note(u"browser closes");
    return TRUE;
}

// ---- embedding the catalog's information ----

namespace browser_closing
{
constexpr UINT kTextNothingToEmbed = 21601;
constexpr UINT kTextCaption = 1034;
CBrowserFrame::CatalogEmbedder g_catalogEmbedder = nullptr;

std::u16string Number(int value) { return win32::Utf8ToUtf16(std::to_string(value)); }
} // namespace browser_closing


void CBrowserFrame::SetCatalogEmbedder(CatalogEmbedder embedder) { browser_closing::g_catalogEmbedder = embedder; }

BOOL CBrowserFrame::EmbedCatalogInfo(BOOL quiet, const CDirRefTable* entries)
{
    if (browser_closing::g_catalogEmbedder)
        return browser_closing::g_catalogEmbedder(*this, quiet, entries);
    const auto nothing = [&] {
        Note(u"browser embed nothing waits");
        if (!quiet)
            MessageBoxW(hwnd, LoadAppString(browser_closing::kTextNothingToEmbed).GetString(),
                        LoadAppString(browser_closing::kTextCaption).GetString(),
                        MB_OK | MB_ICONINFORMATION);
        return FALSE;
    };
    CDataManager* data = GetDatabase();
    CatalogEmbedLists lists;
    if (entries)
    {
        if (!SortEntriesForEmbedding(data, *entries, lists))
            return nothing();
    }
    else
    {
        const std::atomic<bool> stop{false};
        if (!CollectEmbedPending(data, lists, stop))
            return FALSE;
    }
    if (lists.local.GetCount() == 0 && lists.remote.GetCount() == 0)
        return nothing();
    COptions* store = GetOptions();
    EmbedQuestion question;
    question.total = lists.local.GetCount() + lists.remote.GetCount();
    question.remote = lists.remote.GetCount();
    question.selection = entries != nullptr;
    question.automatic = quiet;
    if (store)
    {
        auto options = store->GetBrowserOptions().Lock();
        question.includeNetwork = options->includeNetworkFiles;
        question.dontShow = options->dontShowEmbedVorInfo;
        question.writeSidecar = options->writeSidecarFiles;
    }
    Note(u"browser embed asks " + browser_closing::Number(question.total) + u" remote " + browser_closing::Number(question.remote));
    BOOL embedded = FALSE;
    if (AskEmbedQuestion(hwnd, question) == IDOK)
    {
        const bool withRemote = question.includeNetwork && lists.remote.GetCount() > 0;
        if (!withRemote && lists.local.GetCount() == 0)
            nothing();
        else
        {
            EmbedResult result;
            const EmbedRun run{.local = &lists.local,
                               .remote = withRemote ? &lists.remote : nullptr,
                               .writeSidecar = question.writeSidecar,
                               .selection = entries != nullptr};
            RunEmbedWorker(hwnd, run, result);
            const int offered = lists.local.GetCount() + (withRemote ? lists.remote.GetCount() : 0);
            Note(u"browser embed wrote " + browser_closing::Number(result.processed - int(result.errors.size())) + u" of " +
                 browser_closing::Number(offered) + u" failed " + browser_closing::Number(int(result.errors.size())));
            ShowEmbedSummary(hwnd, offered, result);
            embedded = TRUE;
        }
    }
    if (store)
    {
        auto options = store->GetBrowserOptions().Lock();
        options->includeNetworkFiles = question.includeNetwork ? 1 : 0;
        options->writeSidecarFiles = question.writeSidecar ? 1 : 0;
        options->dontShowEmbedVorInfo = question.dontShow ? 1 : 0;
    }
    return embedded;
}

BOOL CBrowserFrame::CanEmbedChosen()
{
    if (GetCurrentFocusArea() != kFocusList)
        return FALSE;
    CSelectionProperties* chosen = GetSelectionProperties(/*fileListOnly=*/TRUE);
    return chosen && chosen->GetCount() > 0 && !chosen->AllExcluded();
}

void CBrowserFrame::OnEmbedCatalogInfo(BOOL chosen)
{
    CDirRefTable entries;
    if (chosen)
    {
        if (!CanEmbedChosen())
            return;
        entries = SelectedEntries();
        if (entries.GetCount() == 0)
            return;
    }
    if (RefuseWhenOtherWindowsOpen())
        return;
    CatalogCommandStart start = BeginCatalogCommand();
    StopWatchingFolders();
    const BOOL embedded = EmbedCatalogInfo(/*quiet=*/FALSE, chosen ? &entries : nullptr);
    // New XMP companions show at once where the list shows companions.
    int checked = 0;
    COptions* store = GetOptions();
    if (embedded && store && store->GetFileListOptions().Lock()->showXmpFiles)
        if (CDataManager* data = GetDatabase())
            for (const std::u16string& folder : GetShownFolders())
                checked |= CheckFolderForNewFiles(data->GetDirEntry(folder.c_str()), /*autoSelect=*/TRUE);
    // A check that found something read the shown entries again already.
    if (checked)
        start.interrupted = FALSE;
    FinishCatalogCommand(start);
}
