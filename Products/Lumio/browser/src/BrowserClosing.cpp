// The browse frame's closing routine: what the frame started stops and what
// it keeps is saved, before its window goes.
#include "Products/Lumio/browser/BrowserFrame.h"

#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"

namespace
{
CBrowserFrame::CatalogEmbedder g_catalogEmbedder = nullptr;
} // namespace

void CBrowserFrame::SetCatalogEmbedder(CatalogEmbedder embedder) { g_catalogEmbedder = embedder; }

BOOL CBrowserFrame::EmbedCatalogInfo(BOOL quiet, const CDirRefTable* entries)
{
    return g_catalogEmbedder ? g_catalogEmbedder(*this, quiet, entries) : FALSE;
}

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
