// Export Descriptions (2414): the catalog captions of the files of one
// folder written into a description file ("descript.ion" by default) that
// the user names, replacing what it held.
#include "Products/Lumio/browser/BrowserFileCommands.h"

#include "Common/foundation/DescriptionFile.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"

#include <string>

namespace browserdescriptions
{
enum : UINT
{
    kDescriptionFilter = 696,
    kDescriptionNothingToExport = 1492,
    kDescriptionProduct = 1034,
};
constexpr int kCaptionLoad = 1; // read from the catalog when not known yet

std::u16string DescText(UINT id) { return LoadAppString(id).GetString(); }

// "Description files (*.ion)|*.ion" as the dialog takes it: NUL-separated, two NULs at the end.
std::u16string DialogFilter()
{
    std::u16string filter = DescText(kDescriptionFilter) + u"|";
    for (char16_t& c : filter)
        if (c == u'|')
            c = u'\0';
    return filter + u'\0';
}
} // namespace browserdescriptions

int ExportDescriptionFile(CDataManager* data, const std::u16string& path)
{
    using namespace browserdescriptions;
    const size_t slash = path.find_last_of(u'/');
    if (!data || slash == std::u16string::npos)
        return -1;
    const std::u16string folder = slash == 0 ? u"/" : path.substr(0, slash);
    CDirRefTable entries;
    if (!BrowseFolderWithMessage(data, folder.c_str(), entries, /*quit=*/nullptr, /*foldersAndExtensionsOnly=*/0,
                                 /*recurse=*/0, /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/1,
                                 /*keepShortcutImages=*/0, /*extensions=*/nullptr))
        return -1;
    // Its content is replaced: the file is not read.
    DescriptionFile descriptions(path.c_str(), /*hidden=*/0, /*oem=*/0, /*readNow=*/0);
    int added = 0;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        const CWideString full = entry->GetPath(FALSE);
        const std::u16string entryPath = full.GetText() ? full.GetText() : u"";
        if (entryPath.empty())
            continue;
        CWideString caption;
        if (!entry->GetCaption(caption, kCaptionLoad) || !caption.GetText() || !*caption.GetText())
            continue;
        const std::u16string name = entryPath.substr(entryPath.find_last_of(u'/') + 1);
        if (descriptions.SetDescription(win32::Utf16ToUtf8(name).c_str(), win32::Utf16ToUtf8(caption.GetText()).c_str()) >= 0)
            ++added;
    }
    return added;
}

void CBrowserFileCommands::OnUpdateExportDescriptions(CCmdUI* ui)
{
    DirEntryRefCountPtr folder;
    ui->Enable(browser.GetSingleFilterFolder(&folder) == 1 && !folder.IsNull());
}

void CBrowserFileCommands::OnExportDescriptions()
{
    using namespace browserdescriptions;
    const HWND frame = browser.GetSafeHwnd();
    WCHAR file[MAX_PATH] = u"descript.ion";
    const std::u16string filter = DialogFilter();
    std::u16string start;
    if (DirEntryRefCountPtr folder; browser.GetSingleFilterFolder(&folder) == 1 && !folder.IsNull())
        if (const CWideString path = folder->GetPath(FALSE); path.GetText())
            start = path.GetText();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrDefExt = u"ion";
    // A save dialog has no read-only box.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN | OFN_EXPLORER | OFN_ENABLESIZING | OFN_DONTADDTORECENT |
                OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    ofn.lpfnHook = reinterpret_cast<void*>(&win::QuietFileDialogHook);
    if (!GetSaveFileNameW(&ofn))
        return;
    // The catalog's work: the scans stand aside, the watch stops, and the
    // shown entries are read again after.
    CBrowser::SetMaintenanceInProgress(TRUE);
    const BOOL interrupted = browser.InterruptBrowsing();
    browser.StopWatchingFolders();
    const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const int added = ExportDescriptionFile(browser.GetDatabase(), file);
    if (added == 0)
        MessageBoxW(frame, DescText(kDescriptionNothingToExport).c_str(), DescText(kDescriptionProduct).c_str(),
                    MB_OK | MB_ICONINFORMATION);
    if (interrupted)
        browser.RescanView();
    browser.RenewWatchedFolders();
    CBrowser::SetMaintenanceInProgress(FALSE);
    browser.ReinitialiseView();
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
    NoteFrameJournal(u"browser export descriptions " + std::u16string(file) + u" " +
         win32::Utf8ToUtf16(std::to_string(added < 0 ? 0 : added)));
}
