// The browser's Options dialog and what its changes do to the open frame:
// the dialog runs at a page, then the browser, its group's viewer and the
// application are brought in line with the pages that changed.
#include "Products/Lumio/app/Frames.h"

#include "BrowserOptionsCommand.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include <string>

namespace
{
// The change mask's bits the browser reads (set by the pages as they save).
enum : DWORD
{
    kMaskDetails = 0x8,                 // file-list details (columns)
    kMaskGeneral = 0x40,                // browser page, quick-search page
    kMaskDisplay = 0x400,               // display page
    kMaskFileList = 0x1000,             // file-list page
    kMaskThumbnails = 0x2000,           // thumbnail display and appearance pages
    kMaskListAgain = 0x400000,          // display page: the pictures are read again
    kMaskThumbnailColours = 0x800000,   // colour management: thumbnails change
    kMaskListLook = 0x2000000,          // added by the browser: the list's look reloaded
    kMaskRescanAtEnd = kMaskDetails | kMaskGeneral | 0x1102900, // rescanned unless refreshed above
};

std::u16string Number(unsigned long long value) { return win32::Utf8ToUtf16(std::to_string(value)); }
} // namespace

void CBrowser::ShowOptionsDialog(int page)
{
    const OptionsDialogOutcome outcome = RunBrowserOptionsDialog(hwnd, GetOptions(), page);
    const DWORD mask = outcome.changes;
    Note(u"browser options " + std::u16string(outcome.result == IDOK ? u"ok " : u"cancel ") + Number(mask) +
         u" page " + (page < 0 ? std::u16string(u"last") : Number(static_cast<unsigned>(page))));
    bool refreshed = false;
    const auto reloadListLook = [&] {
        if (folderView)
            folderView->ApplyFileListSync(FileListSyncUT::kSyncColumns | FileListSyncUT::kSyncItemLayout);
        AnnounceOptionsChanged(mask | kMaskListLook, /*rescan=*/0);
    };
    // A rescan asked by a page (its filters changed) or by the display page.
    const auto listAgain = [&] {
        Rescan();
        UpdateType changed;
        changed.kind = kUpdateFiltersChanged;
        Notify(&changed);
        refreshed = true;
    };
    if (outcome.result == IDOK)
    {
        CLumioApp* app = GetLumioApp();
        // The group's viewer is made again with the new options when needed;
        // one in the middle of an edit is left alone (its changes would go).
        if (Viewer* viewer = app ? app->GetViewer(this, /*create=*/FALSE) : nullptr;
            viewer && viewer->GetEditState() == Viewer::NotEditing && viewer->GetSafeHwnd())
            SendMessageW(viewer->GetSafeHwnd(), WM_CLOSE, 0, 0);
        UpdateTitle();
        if ((mask & kMaskGeneral) && app)
            app->ApplyGeneralOptions();
        if (mask & kMaskThumbnails)
            RefreshListStyle();
        if (mask & kMaskThumbnailColours)
        {
            // The thumbnails are made again with the new colours (the list
            // is listed again in every view style: it has no data cache of
            // its own to drop).
            Rescan();
            refreshed = true;
        }
        if (mask & (kMaskDisplay | kMaskFileList))
        {
            Refresh();
            refreshed = true;
        }
        else if (mask & kMaskThumbnails)
        {
            Rescan();
            refreshed = true;
        }
        if (outcome.reloadListLook)
            reloadListLook();
        if (!refreshed && (outcome.rescan || (mask & kMaskListAgain)))
            listAgain();
        AnnounceOptionsChanged(mask, /*rescan=*/0);
        if (COptions* store = GetOptions())
            store->SaveAll();
    }
    else
    {
        if (outcome.reloadListLook)
        {
            reloadListLook();
            Rescan();
            refreshed = true;
        }
        if (outcome.rescan && !refreshed)
            listAgain();
    }
    if ((mask & kMaskRescanAtEnd) && !refreshed)
        Rescan();
}

void CBrowser::OnOptionsChanged(DWORD flags)
{
    Note(u"browser options changed by the viewer " + Number(flags));
    if (flags & kMaskGeneral)
        if (CLumioApp* app = GetLumioApp())
            app->ApplyGeneralOptions();
    // Through the refresh gate: a second change within 500 ms lists nothing more.
    if (flags & (kMaskDisplay | kMaskFileList))
        Refresh();
    if (flags & kMaskThumbnails)
        RefreshListStyle();
}

void CBrowser::RefreshListStyle()
{
    COptions* store = GetOptions();
    const HWND list = folderView ? folderView->GetListWindow() : nullptr;
    if (!store || !list || !IsWindow(list))
        return;
    if (store->GetFileListOptions().Lock()->filmstripMode)
    {
        // The strip lays itself out for its size again, then paints anew.
        RECT client{};
        GetClientRect(list, &client);
        SendMessageW(list, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        InvalidateRect(list, nullptr, TRUE);
    }
    // The cells take the thumbnail options' size and shape again: the list
    // lays its items out anew.
    folderView->ApplyFileListSync(FileListSyncUT::kSyncViewMode);
    Note(u"browser list style");
}
