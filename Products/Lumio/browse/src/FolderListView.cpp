#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/ViewOrderCommands.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"
#include "Products/Lumio/browse/PreviewCtrl.h"
#include "Products/Lumio/browse/WrapperWnd.h"
#include "Products/Lumio/fileops/NewItems.h"
#include "Products/Lumio/fileops/RatingPopup.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace
{
constexpr int kReadWhenNeeded = 1;

std::u16string PathOf(const CWideString& path) { return path.GetText() ? path.GetText() : u""; }

// The folder view's list: Enter and a double click go into a folder, or
// open a picture with the desktop's program for it; the context menu is the
// program's list menu by what is selected (Shift or Ctrl with the click,
// or the "ShowShellContextAsDefault" option, give the desktop's menu of the
// selected files).
class CFolderListController : public CFileListController
{
public:
    CFolderListController(const FileListControllerOptions& options, CBrowser& browser)
        : CFileListController(options), browser(browser)
    {
    }
    // The fetch thread calls this object's virtual functions: it ends before
    // the object starts to become its base.
    ~CFolderListController() override { EndThumbnailFetcher(); }

    void OpenFocusedItem() override
    {
        DirEntryRefCountPtr entry = GetFocusedEntry();
        if (entry.IsNull())
            return;
        const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
        if (!path.GetText() || !*path.GetText())
            return;
        if (entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/FALSE))
        {
            browser.GoTo(path.GetText()); // replaces this list's entries; Back returns
            return;
        }
        // A file goes to the browser's viewer: the selection when several
        // are selected, else the focused one.
        ViewEntriesRequest request;
        GetSelectedEntries(request.entries);
        if (request.entries.GetCount() > 1)
        {
            request.showOnly = 1;
            for (int i = 0; i < request.entries.GetCount(); ++i)
                if (request.entries.GetAt(i).Get() == entry.Get())
                    request.focus = i;
        }
        else
        {
            request.entries = CDirRefTable();
            request.entries.Add(entry);
        }
        browser.ViewEntries(request);
    }
    UINT GetContextMenuId() override { return kContextMenuId; }
    // A thumbnail size the user settled on: the other browser of the group
    // lays its cells out again.
    void OnThumbSizeChanged(BOOL committed) override
    {
        CFileListController::OnThumbSizeChanged(committed);
        if (committed)
            browser.NotifyFileListSync(FileListSyncUT::kSyncItemLayout);
    }

    // Dropped files go to the folder shown.
    BOOL GetDropFolder(DirEntryRefCountPtr& folder) override
    {
        const std::u16string& shown = browser.GetCurrentFolder();
        if (shown.empty() || !GetDataManager())
            return FALSE;
        folder = GetDataManager()->GetDirEntry(shown.c_str());
        return !folder.IsNull();
    }
    // Files another program moved away leave the folder shown.
    void OnFilesDraggedOut(DWORD effect) override
    {
        if (effect == DROPEFFECT_MOVE)
            browser.Navigate(browser.GetCurrentFolder());
    }
    // The selection's buttons (delete, rename) follow the selection.
    void RefreshSelectionSummary() override
    {
        CFileListController::RefreshSelectionSummary();
        if (onSelectionChanged)
            onSelectionChanged();
    }
    std::function<void()> onSelectionChanged;
    // A click on the rating mark of a selected picture (its rating not 0)
    // opens the rating picker there (1: handled). The tag and auto-rotate
    // marks go on as before; a click on another mark is an ordinary click.
    int ActivateEntry(int overlay, const DirEntryRefCountPtr& entry, POINT screen, int flag) override
    {
        constexpr int kTagMark = 8, kAutoRotateMark = 10;
        if (overlay == kOverlayRatings)
            return onRatingMarkClicked && onRatingMarkClicked(entry, screen) ? 1 : 0;
        if (overlay == kTagMark || overlay == kAutoRotateMark)
            return CFileListController::ActivateEntry(overlay, entry, screen, flag);
        return 0;
    }
    std::function<bool(const DirEntryRefCountPtr&, POINT)> onRatingMarkClicked;

private:
    CBrowser& browser;
};

// The commands of the list's bars and the bars' menu.
enum : UINT
{
    ID_MODE_THUMBNAIL = 2009,
    ID_MODE_ICON = 2010,
    ID_MODE_LIST = 2011,
    ID_MODE_DETAILS = 2012,
    ID_MODE_TILES = 2013,
    ID_MODE_FILMSTRIP = 2014,
    ID_MODE_THUMBSPLUS = 2015,
    ID_FILE_NEW_FOLDER = 2025,
    ID_FILE_NEW_SHORTCUT = 2026,
    ID_EDIT_DELETE = 2031,
    ID_EDIT_RENAME = 2032,
    ID_EDIT_COPYTOFOLDER = 2033,
    ID_EDIT_MOVETOFOLDER = 2034,
    ID_EDIT_SELECTALL = 2037,
    ID_EDIT_SELECTALLFILES = 2038,
    ID_EDIT_SELECTALLIMAGES = 2039,
    ID_EDIT_SELECTNONE = 2040,
    ID_EDIT_EXTRACTTOFOLDER = 2061,
    ID_EDIT_INVERT_SELECTION = 2494,
    ID_EDIT_CUT = 2103,
    ID_RATING_ZERO = 2114, // 2114 + rating, to 2119 five stars
    ID_EDIT_COPY = 2104,
    ID_EDIT_PASTE1 = 2105,
    ID_RATING_FIVE = 2119,
    ID_PREVIEW_AUTOSIZE = 2120,
    ID_PREVIEW_FULLSIZE = 2121,
    ID_PREVIEW_EIGHTHSIZE = 2124,
    ID_VIEW_SECONDTOOLBAR = 2152,
    ID_VIEW_LISTTOOLBAR = 2153,
    ID_VIEW_TOOLBAR1 = 2154,
    ID_VIEW_SORTFORWARD = 2401,
    ID_VIEW_SORTBACKWARD = 2402,
    ID_VIEW_USERSORTFIELD = 2423, // the field picked with Arrange By's Other Field
    ID_FILE_RESTOREORIGINAL = 21485,
};

// The view style each of 2009 to 2015 sets; 2014 is thumbnails in the filmstrip.
constexpr int kStyleOfMode[] = {CFileListControllerBase::kStyleThumbnails, CFileListControllerBase::kStyleIcons,
                                CFileListControllerBase::kStyleList,       CFileListControllerBase::kStyleDetails,
                                CFileListControllerBase::kStyleTiles,      CFileListControllerBase::kStyleThumbnails,
                                CFileListControllerBase::kStyleDetailsWithThumbnails};

// "PreviewMode" of 2120 to 2124: fit, then full, half, quarter, eighth.
int PreviewModeOf(UINT id)
{
    return id == ID_PREVIEW_AUTOSIZE ? CPreviewCtrl::kFitted : static_cast<int>(id - ID_PREVIEW_FULLSIZE);
}

std::unique_ptr<IBrowserFolderView> MakeFolderListView(CBrowser& browser, HWND parent)
{
    return std::make_unique<CFolderListView>(browser, parent);
}
} // namespace

// The list's commands and their states, as the browser's handlers of them.
class CFolderListView::Commands : public CCmdTarget
{
public:
    explicit Commands(CFolderListView& view) : view(view) {}
    // The frame's own states come first (they know the pane in front: the
    // list's delete or paste does nothing with the category pane there);
    // what the list has no state for either, the browser decides (its bars
    // and panes).
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override
    {
        if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
            if (CCmdTarget* own = view.browser.GetFrameCommands(); own && own->OnCmdMsg(id, code, extra, handlerInfo))
                return TRUE;
        if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        CCmdTarget* frame = view.browser.GetCommandStates();
        return code == static_cast<int>(CN_UPDATE_COMMAND_UI) && frame && frame->OnCmdMsg(id, code, extra, handlerInfo);
    }

private:
    CFileListController& Controller() { return *view.controller; }
    COptions* Options() { return view.browser.GetOptions(); }

    void OnMode(UINT id)
    {
        view.SetViewStyle(kStyleOfMode[id - ID_MODE_THUMBNAIL], id == ID_MODE_FILMSTRIP);
    }
    void OnUpdateMode(CCmdUI* ui)
    {
        int style = Controller().GetStyle();
        const bool filmstrip = Controller().IsFilmstrip() != 0;
        UINT shown = ID_MODE_THUMBNAIL;
        for (UINT id = ID_MODE_THUMBNAIL; id <= ID_MODE_THUMBSPLUS; ++id)
            if (kStyleOfMode[id - ID_MODE_THUMBNAIL] == style && id != ID_MODE_FILMSTRIP)
            {
                shown = id;
                break;
            }
        if (filmstrip && style == CFileListControllerBase::kStyleThumbnails)
            shown = ID_MODE_FILMSTRIP;
        ui->Enable(TRUE);
        ui->SetRadio(ui->m_nID == shown);
    }
    void OnSort(UINT id)
    {
        if (COptions* options = Options())
            options->GetFileListOptions().Lock()->sortReverse = id == ID_VIEW_SORTBACKWARD ? 1 : 0;
        Controller().Resort();
    }
    void OnUpdateSort(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        ui->SetCheck((Controller().IsSortReverse() != 0) == (ui->m_nID == ID_VIEW_SORTBACKWARD));
    }
    // Arrange by column i (2621 + i): another column than the sort column
    // starts ascending; the column's field becomes the sort field.
    void OnArrangeBy(UINT id)
    {
        COptions* options = Options();
        if (!options)
            return;
        const int chosen = static_cast<int>(id - browse::kArrangeByFirst);
        {
            auto held = options->GetFileListOptions().Lock();
            if (chosen >= held->GetColumnCount())
                return;
            int32_t current = -1;
            if (!held->GetSortColumnIndex(current))
                current = -1;
            held->sortReverse = browse::ArrangeDirection(current, chosen, held->sortReverse);
            int32_t field = -1;
            held->GetColumnTag(chosen, field);
            held->SetSortFieldTag(field);
        }
        Controller().Resort();
    }
    void OnUpdateArrangeBy(CCmdUI* ui)
    {
        int32_t current = -1;
        int count = 0;
        if (COptions* options = Options())
        {
            auto held = options->GetFileListOptions().Lock();
            count = held->GetColumnCount();
            if (!held->GetSortColumnIndex(current))
                current = -1;
        }
        const int index = static_cast<int>(ui->m_nID - browse::kArrangeByFirst);
        ui->Enable(index < count);
        ui->SetRadio(index == current);
    }
    // The picked field (2423) is the sort field again.
    void OnUserSortField()
    {
        COptions* options = Options();
        if (!options)
            return;
        {
            auto held = options->GetFileListOptions().Lock();
            int32_t field = -1;
            if (!held->GetUserSortFieldTag(field) || field < 0)
                return;
            held->SetSortFieldTag(field);
        }
        Controller().Resort();
    }
    void OnUpdateUserSortField(CCmdUI* ui)
    {
        int32_t field = -1, sorted = -1;
        bool picked = false;
        if (COptions* options = Options())
        {
            auto held = options->GetFileListOptions().Lock();
            picked = held->GetUserSortFieldTag(field) && field >= 0;
            held->GetSortFieldTag(sorted);
        }
        ui->Enable(picked);
        ui->SetCheck(picked && sorted == field);
    }
    // Group by a field (12150 to 12170): nothing when the field and its
    // date mode are the current ones; else the grouping is the one the
    // styles take back, and the list is grouped again.
    void OnGroupBy(UINT id)
    {
        int field = -1, byId = 0;
        COptions* options = Options();
        if (!options || !browse::GroupingOfCommand(id, field, byId))
            return;
        {
            auto held = options->GetFileListOptions().Lock();
            int32_t current = -1;
            held->GetGroupingFieldTag(current);
            if (current == field && held->groupById == byId)
                return;
            held->SetGroupingFieldTag(field);
            held->groupById = byId;
        }
        view.rememberedGrouping = field;
        view.Regroup();
    }
    // Radio on the current grouping; only "none" while the list style or
    // the filmstrip shows no groups.
    void OnUpdateGroupBy(CCmdUI* ui)
    {
        int32_t field = -1;
        int byId = 0;
        if (COptions* options = Options())
        {
            auto held = options->GetFileListOptions().Lock();
            held->GetGroupingFieldTag(field);
            byId = held->groupById;
        }
        const bool groups = Controller().GetStyle() != CFileListControllerBase::kStyleList && !Controller().IsFilmstrip();
        ui->Enable(groups || ui->m_nID == browse::kGroupByNone);
        ui->SetRadio(ui->m_nID == browse::CommandOfGrouping(field, byId));
    }
    // The filter menu's rating and tag filters (12077 to 12094): a new
    // "ViewByRating" ends the category filter and filters the list again.
    void OnRatingFilter(UINT id)
    {
        view.SetListFilter(browse::RatingFilterOfCommand(id), /*viewByCategory=*/-1, /*categoryId=*/-1);
    }
    void OnUpdateRatingFilter(CCmdUI* ui)
    {
        int viewByRating = browse::kViewAll;
        if (COptions* options = Options())
            viewByRating = options->GetFileListOptions().Lock()->viewByRating;
        ui->Enable(TRUE);
        ui->SetRadio(ui->m_nID == browse::CommandOfRatingFilter(viewByRating));
    }
    void OnGroupOrder(UINT id)
    {
        if (COptions* options = Options())
            options->GetFileListOptions().Lock()->groupReverse = id == browse::kGroupDescending ? 1 : 0;
        view.Regroup();
    }
    void OnUpdateGroupOrder(CCmdUI* ui)
    {
        int reverse = 0;
        if (COptions* options = Options())
            reverse = options->GetFileListOptions().Lock()->groupReverse;
        ui->Enable(TRUE);
        ui->SetCheck((reverse != 0) == (ui->m_nID == browse::kGroupDescending));
    }
    void OnDelete() { Controller().DeleteSelection(); }
    void OnCutOrCopy(UINT id) { Controller().CopySelectionToClipboard(id == ID_EDIT_CUT); }
    void OnCopyOrMoveToFolder(UINT id)
    {
        Controller().CopyOrMoveSelectionToFolder(id == ID_EDIT_MOVETOFOLDER ? CMoveCopyExtractFilesToDlg::kMoveTo
                                                                            : CMoveCopyExtractFilesToDlg::kCopyTo);
    }
    void OnExtractToFolder() { Controller().CopyOrMoveSelectionToFolder(CMoveCopyExtractFilesToDlg::kExtractTo); }
    void OnUpdateExtractToFolder(CCmdUI* ui)
    {
        const CSelectionProperties& p = *view.browser.GetSelectionProperties(/*fileListOnly=*/TRUE);
        ui->Enable(p.GetCount() > 0 && p.AllArchives());
    }
    // The single folder the list browses, when it browses one.
    DirEntryRefCountPtr BrowsedFolder()
    {
        DirEntryRefCountPtr folder;
        if (!view.browser.GetSingleFilterFolder(&folder))
            return {};
        return folder;
    }
    // The new folder is the browser's own change: not reported by its watch.
    void OnNewFolder()
    {
        view.browser.StopWatchingFolders();
        Controller().NewFolder();
        view.browser.StartWatchingFolders();
    }
    void OnNewShortcut()
    {
        const DirEntryRefCountPtr folder = BrowsedFolder();
        if (folder.IsNull())
            return;
        view.browser.StopWatchingFolders();
        const BOOL ran = fileops::CreateNewShortcutHere(view.browser.GetSafeHwnd(), folder);
        view.browser.StartWatchingFolders();
        if (ran)
            view.browser.Rescan();
    }
    // A new folder goes into a browsed folder that takes one; a new shortcut
    // into one that takes files and is no archive nor lies in one.
    void OnUpdateNewItem(CCmdUI* ui)
    {
        const DirEntryRefCountPtr folder = BrowsedFolder();
        bool takes = !folder.IsNull();
        if (takes && ui->m_nID == ID_FILE_NEW_FOLDER)
            takes = folder->CanCreateFolders() != FALSE;
        else if (takes)
            takes = !folder->IsArchiveItem() && !folder->IsArchiveFolder(/*followShortcut=*/TRUE) &&
                    folder->CanCreateFiles() != FALSE;
        ui->Enable(takes);
    }
    void OnRename()
    {
        CAdvancedFileListCtrl* list = Controller().GetAdvancedList();
        if (list && list->GetSafeHwnd())
            list->StartRename(list->GetFocusRow());
    }
    // The chosen pictures' kept originals put back, after the user's yes,
    // behind the restore's progress; the folder is listed again.
    void OnRestoreOriginal()
    {
        CDirRefTable chosen;
        CDataManager* dm = view.data;
        COriginalsController* originals = dm ? dm->GetOriginalsController() : nullptr;
        if (!originals || Controller().GetSelectedEntries(chosen) == 0 ||
            !AnyOriginalExists(chosen, dm, /*countOthers=*/false, nullptr) ||
            !originals->InvokeHook(view.browser.GetSafeHwnd()))
            return;
        view.browser.StopWatchingFolders();
        originals->RestoreOriginals(chosen, nullptr);
        view.browser.StartWatchingFolders();
        view.browser.Rescan();
    }
    void OnUpdateRestoreOriginal(CCmdUI* ui)
    {
        CDirRefTable chosen;
        CDataManager* dm = view.data;
        ui->Enable(dm && dm->GetOriginalsController() && Controller().GetSelectedEntries(chosen) > 0 &&
                   AnyOriginalExists(chosen, dm, /*countOthers=*/false, nullptr));
    }
    // The paste's new files are the browser's own change: not reported by its watch.
    void OnPaste()
    {
        view.browser.StopWatchingFolders();
        Controller().Paste();
        view.browser.StartWatchingFolders();
        view.browser.Rescan();
    }
    void OnSelect(UINT id)
    {
        switch (id)
        {
        case ID_EDIT_SELECTALL: Controller().SelectAll(); break;
        case ID_EDIT_SELECTALLFILES: Controller().SelectAllFiles(); break;
        case ID_EDIT_SELECTALLIMAGES: Controller().SelectAllImages(); break;
        default: Controller().SelectNone(); break;
        }
    }
    void OnInvertSelection() { Controller().InvertSelection(); }
    // The selection's rating (0 to 5), written while the folders are not watched.
    void OnRating(UINT id)
    {
        CDirRefTable chosen;
        if (Controller().GetSelectedEntries(chosen) == 0)
            return;
        view.browser.StopWatchingFolders();
        Controller().SetRating(int(id - ID_RATING_ZERO), chosen);
        view.browser.StartWatchingFolders();
    }
    void OnUpdateRating(CCmdUI* ui)
    {
        const CSelectionProperties& p = *view.browser.GetSelectionProperties(/*fileListOnly=*/TRUE);
        ui->Enable(p.GetCount() > 0);
    }
    void OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
    // Delete, rename, copy and move to a folder by what the focused pane's
    // selection allows.
    void OnUpdateSelection(CCmdUI* ui)
    {
        const CSelectionProperties& p = *view.browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
        switch (ui->m_nID)
        {
        case ID_EDIT_DELETE: ui->Enable(p.CanDelete() || p.AnyCataloguedDisc()); break;
        // Several entries of private folders are never renamed at once;
        // several others would go to the batch rename tool, which this
        // program does not have: the list renames one entry in place.
        case ID_EDIT_RENAME: ui->Enable(p.CanRename() && !(p.anyPrivate && p.GetCount() > 1) && p.GetCount() == 1); break;
        case ID_EDIT_COPYTOFOLDER: ui->Enable(p.GetCount() > 0 && p.CanCopy()); break;
        default: ui->Enable(p.GetCount() > 0 && p.CanMove()); break;
        }
    }
    void OnListBar(UINT id)
    {
        if (id == ID_VIEW_LISTTOOLBAR)
            Controller().ShowListToolBar(!Controller().IsListToolBarVisible());
        else
            Controller().ShowBottomToolBar(!Controller().IsBottomToolBarVisible());
    }
    void OnUpdateListBar(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        ui->SetCheck(ui->m_nID == ID_VIEW_LISTTOOLBAR ? Controller().IsListToolBarVisible()
                                                      : Controller().IsBottomToolBarVisible());
    }
    void OnPreviewSize(UINT id)
    {
        if (COptions* options = Options())
            options->GetBrowserOptions().Lock()->previewMode = PreviewModeOf(id);
        if (CViewPane2* pane = Controller().GetViewPane())
            if (CPreviewCtrl* preview = pane->GetPreview())
                preview->ApplyZoomMode();
    }
    void OnUpdatePreviewSize(CCmdUI* ui)
    {
        int mode = CPreviewCtrl::kFitted;
        if (COptions* options = Options())
            mode = options->GetBrowserOptions().Lock()->previewMode;
        ui->Enable(TRUE);
        ui->SetRadio(PreviewModeOf(ui->m_nID) == mode);
    }

    CFolderListView& view;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFolderListView::Commands, CCmdTarget)
ON_COMMAND_RANGE(ID_MODE_THUMBNAIL, ID_MODE_THUMBSPLUS, OnMode)
ON_UPDATE_COMMAND_UI_RANGE(ID_MODE_THUMBNAIL, ID_MODE_THUMBSPLUS, OnUpdateMode)
ON_COMMAND_RANGE(ID_VIEW_SORTFORWARD, ID_VIEW_SORTBACKWARD, OnSort)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_SORTFORWARD, ID_VIEW_SORTBACKWARD, OnUpdateSort)
ON_COMMAND(ID_VIEW_USERSORTFIELD, OnUserSortField)
ON_UPDATE_COMMAND_UI(ID_VIEW_USERSORTFIELD, OnUpdateUserSortField)
ON_COMMAND_RANGE(browse::kArrangeByFirst, browse::kArrangeByLast, OnArrangeBy)
ON_UPDATE_COMMAND_UI_RANGE(browse::kArrangeByFirst, browse::kArrangeByLast, OnUpdateArrangeBy)
ON_COMMAND_RANGE(browse::kGroupByFirst, browse::kGroupByLast, OnGroupBy)
ON_UPDATE_COMMAND_UI_RANGE(browse::kGroupByFirst, browse::kGroupByLast, OnUpdateGroupBy)
ON_COMMAND_RANGE(browse::kRatingFilterFirst, browse::kRatingFilterLast, OnRatingFilter)
ON_UPDATE_COMMAND_UI_RANGE(browse::kRatingFilterFirst, browse::kRatingFilterLast, OnUpdateRatingFilter)
ON_COMMAND_RANGE(browse::kGroupAscending, browse::kGroupDescending, OnGroupOrder)
ON_UPDATE_COMMAND_UI_RANGE(browse::kGroupAscending, browse::kGroupDescending, OnUpdateGroupOrder)
ON_COMMAND(ID_EDIT_DELETE, OnDelete)
ON_COMMAND(ID_EDIT_RENAME, OnRename)
ON_COMMAND(ID_EDIT_PASTE1, OnPaste)
ON_COMMAND_RANGE(ID_EDIT_CUT, ID_EDIT_COPY, OnCutOrCopy)
ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_CUT, ID_EDIT_COPY, OnUpdateSelection)
ON_COMMAND_RANGE(ID_EDIT_COPYTOFOLDER, ID_EDIT_MOVETOFOLDER, OnCopyOrMoveToFolder)
ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_DELETE, ID_EDIT_MOVETOFOLDER, OnUpdateSelection)
ON_COMMAND(ID_EDIT_EXTRACTTOFOLDER, OnExtractToFolder)
ON_UPDATE_COMMAND_UI(ID_EDIT_EXTRACTTOFOLDER, OnUpdateExtractToFolder)
ON_COMMAND(ID_FILE_NEW_FOLDER, OnNewFolder)
ON_COMMAND(ID_FILE_NEW_SHORTCUT, OnNewShortcut)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_NEW_FOLDER, ID_FILE_NEW_SHORTCUT, OnUpdateNewItem)
ON_COMMAND(ID_FILE_RESTOREORIGINAL, OnRestoreOriginal)
ON_UPDATE_COMMAND_UI(ID_FILE_RESTOREORIGINAL, OnUpdateRestoreOriginal)
ON_COMMAND_RANGE(ID_EDIT_SELECTALL, ID_EDIT_SELECTNONE, OnSelect)
ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_SELECTALL, ID_EDIT_SELECTNONE, OnUpdateAlways)
ON_COMMAND(ID_EDIT_INVERT_SELECTION, OnInvertSelection)
ON_COMMAND_RANGE(ID_RATING_ZERO, ID_RATING_FIVE, OnRating)
ON_UPDATE_COMMAND_UI_RANGE(ID_RATING_ZERO, ID_RATING_FIVE, OnUpdateRating)
ON_UPDATE_COMMAND_UI(ID_EDIT_INVERT_SELECTION, OnUpdateAlways)
ON_COMMAND_RANGE(ID_VIEW_SECONDTOOLBAR, ID_VIEW_LISTTOOLBAR, OnListBar)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_SECONDTOOLBAR, ID_VIEW_LISTTOOLBAR, OnUpdateListBar)
ON_COMMAND_RANGE(ID_PREVIEW_AUTOSIZE, ID_PREVIEW_EIGHTHSIZE, OnPreviewSize)
ON_UPDATE_COMMAND_UI_RANGE(ID_PREVIEW_AUTOSIZE, ID_PREVIEW_EIGHTHSIZE, OnUpdatePreviewSize)
END_MESSAGE_MAP()

void InstallFolderListView()
{
    SetBrowserFolderViewMaker(&MakeFolderListView);
}

CFolderListView::CFolderListView(CBrowser& host, HWND parent) : browser(host)
{
    data = browser.GetDatabase();
    if (!data)
    {
        ownData = std::make_unique<CDataManager>(u"", 0);
        ownData->Initialize();
        data = ownData.get();
    }
    commands = std::make_unique<Commands>(*this);
    if (COptions* options = browser.GetOptions())
        options->GetFileListOptions().Lock()->GetGroupingFieldTag(rememberedGrouping);
    auto folderController = std::make_unique<CFolderListController>(
        FileListControllerOptions{.host = &browser, .options = browser.GetOptions(), .dataManager = data}, browser);
    folderController->onSelectionChanged = [this] {
        UpdateBars();
        browser.OnListChanged(/*listed=*/FALSE);
        // The browser's observers (the category pane's marks) hear of the
        // new selection, with the list's current entry.
        FolderChangedUT changed;
        changed.kind = kUpdateFolderChanged;
        changed.folder = GetFocusedEntry();
        browser.Notify(&changed);
    };
    folderController->SetLeavesOutNoPictures(true);
    folderController->onRatingMarkClicked = [this](const DirEntryRefCountPtr& entry, POINT screen) {
        return ShowRatingPicker(entry, screen);
    };
    controller = std::move(folderController);
    // The table of contents shows while the list is grouped.
    WrapperWndOptions family{
        .options = browser.GetOptions(), .frame = browser.GetSafeHwnd(), .commandStates = commands.get(), .viewFilter = this};
    if (!controller->CreateWindows(CWnd::FromHandle(parent), RECT{0, 0, 0, 0}, family, kListId))
        return;
    CWrapperWnd* wrapper = controller->GetWrapper();
    wrapper->SetDlgCtrlID(kWrapperId);
    // The rating picker over the list; a pick rates the selection (2114 + rating).
    ratingPicker = std::make_unique<CRatingPopup>();
    if (!ratingPicker->Create({.parent = wrapper, .capture = TRUE, .onChanged = [this] {
            ratingPicker->Hide();
            if (ratingPicker->WasPicked())
                OnCommand(ID_RATING_ZERO + UINT(ratingPicker->GetRating()));
        }}))
        ratingPicker.reset();
    // With a frame journal (tests, benchmarks), each screen of the list whose
    // pictures all show is written to its file once: "browser list shown
    // <first row> <last row> of <rows> focus <row>".
    if (std::getenv("LUMIO_FRAME_JOURNAL"))
        if (CAdvancedFileListCtrl* list = controller->GetAdvancedList())
            list->onPainted = [shown = std::array<int, 4>{-1, -1, -1, -1}](
                                  const CAdvancedFileListCtrl::PaintedScreen& screen) mutable {
                const std::array<int, 4> now{screen.first, screen.last, screen.rows, screen.focus};
                if (!screen.picturesShown || now == shown)
                    return;
                shown = now;
                NoteFrameJournalFile(u"browser list shown " +
                                     win32::Utf8ToUtf16(std::to_string(screen.first) + " " + std::to_string(screen.last) +
                                                        " of " + std::to_string(screen.rows) + " focus " +
                                                        std::to_string(screen.focus)));
            };
    pathBar = std::make_unique<CViewFilterCtrl>(ViewFilterCtrlOptions{
        .viewFilter = this,
        .browser = &browser,
        .dataManager = data,
        .runQuickSearch = [this](const CString& text) { this->browser.StartQuickSearch(text); },
        .showQuickSearchOptions = [this] { this->browser.ShowOptionsDialog(CBrowser::kQuickSearchPage); }});
    if (pathBar->Create(wrapper))
        controller->SetViewFilterBar(pathBar.get());
    else
        pathBar.reset();
}

CCmdTarget* CFolderListView::GetCommandStates() { return commands.get(); }

bool CFolderListView::ShowRatingPicker(const DirEntryRefCountPtr& entry, POINT screen)
{
    constexpr int kRightOfPoint = 5;
    int rating = 0;
    CWrapperWnd* wrapper = controller ? controller->GetWrapper() : nullptr;
    if (!ratingPicker || !wrapper || entry.IsNull() || !entry->GetRating(&rating, /*loadPolicy=*/1) || rating == 0)
        return false;
    POINT at = screen;
    ::ScreenToClient(wrapper->GetSafeHwnd(), &at);
    ratingPicker->SetRating(rating);
    ratingPicker->MoveTo(POINT{at.x + kRightOfPoint, at.y});
    ratingPicker->Show(/*focus=*/TRUE);
    return true;
}

bool CFolderListView::OnCommand(UINT id)
{
    if (!controller || !controller->GetWrapper() ||
        !commands->OnCmdMsg(id, static_cast<int>(CN_COMMAND), nullptr, nullptr))
        return false;
    UpdateBars();
    return true;
}

void CFolderListView::StepFocus(BOOL forward)
{
    if (!controller)
        return;
    if (forward)
        controller->SelectNext();
    else
        controller->SelectPrevious();
}

BOOL CFolderListView::CanStepFocus(BOOL forward)
{
    IFileListWindow* list = controller ? controller->GetListWindow() : nullptr;
    if (!list)
        return FALSE;
    const int focus = list->GetFocusIndex();
    return forward ? focus + 1 < list->GetShownItemCount() : focus > 0;
}

void CFolderListView::ApplyFileListSync(int what)
{
    if (!controller)
        return;
    if (what & FileListSyncUT::kSyncViewMode)
        controller->SetViewStyle(controller->GetStyle());
    if (what & FileListSyncUT::kSyncItemLayout)
        controller->ReloadItems();
    if (what & FileListSyncUT::kSyncColumns)
        if (CAdvancedFileListCtrl* list = controller->GetAdvancedList(); list && list->GetSafeHwnd())
            list->RefreshColumns(TRUE);
    UpdateBars();
}

void CFolderListView::TakeNotice(UpdateType* what)
{
    if (controller && what)
        controller->Update(/*source=*/nullptr, what);
}

void CFolderListView::SelectEntries(const CDirRefTable& entries, const DirEntryRefCountPtr& focus)
{
    std::vector<LONG> ids;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i).IsNull())
            ids.push_back(entries.GetAt(i)->GetUniqueID());
    controller->SelectEntriesById(ids, focus.IsNull() ? 0 : focus->GetUniqueID());
}

bool CFolderListView::SizeColumnsToContents()
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    const int style = controller->GetStyle();
    if (!list || !list->GetSafeHwnd() ||
        (style != CFileListControllerBase::kStyleDetails && style != CFileListControllerBase::kStyleDetailsWithThumbnails))
        return false;
    list->AutoSizeAllColumns();
    return true;
}

void CFolderListView::ShowEmptyText(UINT textId)
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    if (!list || !list->GetSafeHwnd())
        return;
    list->SetEmptyText(static_cast<int>(textId), /*argumentId=*/-1, /*icon=*/0);
    list->Invalidate();
}

void CFolderListView::RebuildThumbnails(const CDirRefTable& entries) { controller->RebuildThumbnails(entries); }

void CFolderListView::DropDownPathBox()
{
    CPathBox* box = pathBar ? pathBar->GetPathBox() : nullptr;
    CComboBox* combo = box && box->GetSafeHwnd() ? box->GetComboBox() : nullptr;
    if (!combo || !combo->GetSafeHwnd() || !box->IsWindowVisible())
        return;
    const BOOL edit = !box->IsDroppedDown();
    box->ShowDropDown(TRUE);
    // The path selected: what is typed replaces it.
    if (edit)
        combo->SetEditSel(0, -1);
    NoteFrameJournal(u"browser path box dropped down" + std::u16string(edit ? u" to edit" : u""));
}

bool CFolderListView::SetListFilter(int viewByRating, int viewByCategory, INT64 categoryId)
{
    COptions* options = browser.GetOptions();
    if (!options)
        return false;
    {
        auto held = options->GetFileListOptions().Lock();
        if (held->viewByRating == viewByRating && held->viewByCategory == viewByCategory &&
            (viewByCategory < 0 || held->viewByCategoryId == categoryId))
            return false;
        held->viewByRating = viewByRating;
        held->viewByCategory = viewByCategory;
        if (viewByCategory >= 0)
            held->viewByCategoryId = static_cast<int32_t>(categoryId);
    }
    NoteFrameJournal(u"browser list filter " + win32::Utf8ToUtf16(std::to_string(viewByRating) + " " +
                                                                  std::to_string(viewByCategory)));
    // The caption bar names the filter; the view filter lists again.
    if (CWrapperWnd* wrapper = controller ? controller->GetWrapper() : nullptr; wrapper && wrapper->GetSafeHwnd())
        wrapper->Layout(/*refreshList=*/FALSE);
    if (IViewFilterSource* filter = FindViewFilterSource(&browser))
        filter->Refilter();
    // The filter taken off while the catalog's pictures of it show: the
    // folders shown are listed again.
    if (viewByRating == browse::kViewAll && viewByCategory < 0 && catalogShown && !folder.empty())
    {
        catalogShown = false;
        ShowFolders(GetListedFolders());
    }
    return true;
}

void CFolderListView::UpdateBars()
{
    if (CWrapperWnd* wrapper = controller ? controller->GetWrapper() : nullptr)
        wrapper->UpdateBars();
}

void CFolderListView::SetViewStyle(int style, bool filmstrip)
{
    COptions* options = browser.GetOptions();
    if (options)
    {
        auto held = options->GetFileListOptions().Lock();
        int32_t grouping = -1;
        held->GetGroupingFieldTag(grouping);
        held->filmstripMode = filmstrip ? 1 : 0;
        // The filmstrip and the list style show no groups; the other styles
        // take back the grouping they put off.
        if (filmstrip || style == CFileListControllerBase::kStyleList)
        {
            if (grouping != -1)
            {
                rememberedGrouping = grouping;
                held->SetGroupingFieldTag(-1);
            }
        }
        else if (rememberedGrouping != grouping)
            held->SetGroupingFieldTag(rememberedGrouping);
    }
    controller->SetViewStyle(style);
    // Listed again: grouped (or not) as the options now say.
    Relist();
}

void CFolderListView::Regroup()
{
    int32_t field = -1;
    int byId = 0, reverse = 0;
    if (COptions* options = browser.GetOptions())
    {
        auto held = options->GetFileListOptions().Lock();
        held->GetGroupingFieldTag(field);
        byId = held->groupById;
        reverse = held->groupReverse;
    }
    NoteFrameJournal(u"browser list grouped " + win32::Utf8ToUtf16(std::to_string(field) + " " + std::to_string(byId) +
                                                                   (reverse ? " descending" : "")));
    Relist();
}

HWND CFolderListView::FindListWindow(HWND browser)
{
    HWND wrapper = ::GetDlgItem(browser, kWrapperId);
    return wrapper ? ::GetDlgItem(wrapper, kListId) : nullptr;
}

HWND CFolderListView::FindPathBar(HWND browser)
{
    HWND wrapper = ::GetDlgItem(browser, kWrapperId);
    return wrapper ? ::GetDlgItem(wrapper, CViewFilterCtrl::kBarId) : nullptr;
}

CFolderListView::~CFolderListView()
{
    ratingPicker.reset(); // a child of the wrapper: it goes first
    if (controller)
        controller->SetViewFilterBar(nullptr); // the wrapper lets go of the bar first
    pathBar.reset();
    controller.reset();
}

int CFolderListView::GetModeFlags()
{
    IViewFilterSource* filter = FindViewFilterSource(&browser);
    return filter ? filter->GetModeFlags() : kFolderMode;
}

CString CFolderListView::GetDescription(int* iconIndex)
{
    if (IViewFilterSource* filter = FindViewFilterSource(&browser);
        filter && (filter->GetModeFlags() & kModeMask) != kFolderMode)
        return filter->GetDescription(iconIndex);
    if (iconIndex)
        *iconIndex = -1;
    return CString(folder.c_str());
}

CDirRefTable CFolderListView::GetFolders()
{
    if (IViewFilterSource* filter = FindViewFilterSource(&browser);
        filter && (filter->GetModeFlags() & kModeMask) != kFolderMode)
        return filter->GetFolders();
    CDirRefTable folders;
    for (const std::u16string& one : GetListedFolders())
        if (DirEntryRefCountPtr entry = data->GetDirEntry(one.c_str()); !entry.IsNull())
            folders.Add(entry);
    return folders;
}

void CFolderListView::TakeFocus()
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    if (list && list->GetSafeHwnd())
        list->SetFocus();
}

bool CFolderListView::TakeKey(UINT message, WPARAM key, LPARAM flags)
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    if (!list || !list->GetSafeHwnd() || forwardingKey)
        return false; // a key the list handed up comes not back to it
    forwardingKey = true;
    list->SetFocus();
    list->SendMessage(message, key, flags);
    forwardingKey = false;
    return true;
}

std::vector<std::u16string> CFolderListView::GetListedFolders() const
{
    std::vector<std::u16string> folders;
    if (!folder.empty())
        folders.push_back(folder);
    folders.insert(folders.end(), moreFolders.begin(), moreFolders.end());
    return folders;
}

void CFolderListView::ShowFolder(const std::u16string& shown)
{
    ShowFolders(shown.empty() ? std::vector<std::u16string>() : std::vector<std::u16string>{shown});
}

void CFolderListView::ShowFolders(const std::vector<std::u16string>& chosen)
{
    // Each folder once, in the order chosen.
    std::vector<std::u16string> asked;
    for (const std::u16string& one : chosen)
        if (!one.empty() && std::find(asked.begin(), asked.end(), one) == asked.end())
            asked.push_back(one);
    const std::u16string shown = asked.empty() ? std::u16string() : asked.front();
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    // The same folders again (Refresh): listed afresh, the selection, the
    // focus and the scroll position kept by path.
    const bool again = !catalogShown && asked == GetListedFolders() && list && list->GetSafeHwnd();
    std::vector<std::u16string> selectedPaths;
    std::u16string focusPath;
    const int topRow = again ? std::max(list->GetFirstVisibleRow(), 0) : 0;
    if (again)
    {
        for (int i = 0; i < list->GetShownItemCount(); ++i)
            if (list->IsItemSelected(i))
                selectedPaths.push_back(PathOf(controller->GetItemPath(i)));
        focusPath = PathOf(controller->GetItemPath(list->GetFocusIndex()));
    }
    folder = shown;
    moreFolders.assign(asked.size() > 1 ? asked.begin() + 1 : asked.end(), asked.end());
    if (pathBar)
        pathBar->UpdateFromViewFilter();
    // Archive files are listed, and browsed as folders, while the list's
    // options show them.
    int archives = 1;
    // The file-list filters: with "ShowAllFiles" off only the kinds ticked
    // (folders, pictures); hidden items only with "ShowHiddenFiles".
    bool folders = true, images = true, hidden = false;
    if (COptions* options = browser.GetOptions())
    {
        auto held = options->GetFileListOptions().Lock();
        archives = held->showArchiveFiles != 0 ? 1 : 0;
        const bool chosenKinds = held->showAllFiles == 0;
        folders = !chosenKinds || held->showFolders != 0;
        images = !chosenKinds || held->showImageFiles != 0;
        hidden = held->showHiddenFiles != 0;
    }
    CDirRefTable listed;
    for (const std::u16string& one : asked)
    {
        CDirRefTable ofOne;
        BrowseFolderWithMessage(data, one.c_str(), ofOne, nullptr, /*foldersAndExtensionsOnly=*/0,
                                /*recurse=*/0, /*includeArchives=*/archives, /*quiet=*/1, /*imagesOnly=*/0,
                                /*keepAll=*/0, /*keepShortcutImages=*/1, nullptr);
        for (int i = 0; i < ofOne.GetCount(); ++i)
            listed.Add(ofOne.GetAt(i));
    }
    // The sub-folders and archives by name, then the pictures by name;
    // files that are no pictures are left out.
    CDirRefTable subFolders, pictures;
    for (int i = 0; i < listed.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = listed.GetAt(i);
        if (!hidden && entry->IsHidden(kReadWhenNeeded))
            continue;
        if (entry->IsFolder(/*includeArchives=*/archives, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
        {
            if (folders || !entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
                subFolders.Add(entry);
        }
        else if (images && entry->IsImage())
            pictures.Add(entry);
    }
    subFolders.SortByPath();
    pictures.SortByPath();
    // The category pane's marks: the pictures that pass them, no folders.
    if (!categoryFilter.IsEmpty())
    {
        CDirRefTable passing;
        controller->FilterByCategories(pictures, categoryFilter, passing);
        pictures = passing;
        subFolders = CDirRefTable();
    }
    for (int i = 0; i < pictures.GetCount(); ++i)
        subFolders.Add(pictures.GetAt(i));
    catalogShown = false;
    catalogEntries = CDirRefTable();
    ListEntries(subFolders, again);
    // The listing ends for the browser once the list shows what it kept.
    if (!list || !list->GetSafeHwnd())
    {
        browser.OnListChanged(/*listed=*/TRUE);
        return;
    }
    if (!again)
    {
        list->ScrollToRow(0, TRUE, FALSE);
        browser.OnListChanged(/*listed=*/TRUE);
        return;
    }
    list->ClearSelection();
    int focusIndex = -1;
    for (int i = 0; i < list->GetShownItemCount(); ++i)
    {
        const std::u16string path = PathOf(controller->GetItemPath(i));
        if (!focusPath.empty() && path == focusPath && focusIndex < 0)
            focusIndex = i;
        if (std::find(selectedPaths.begin(), selectedPaths.end(), path) != selectedPaths.end())
            list->SetItemSelected(i, true);
    }
    list->ScrollToRow(topRow, TRUE, FALSE);
    list->SetFocusIndex(focusIndex);
    list->SelectionChanged();
    browser.OnListChanged(/*listed=*/TRUE);
}

void CFolderListView::ShowEntries(const CDirRefTable& entries)
{
    catalogShown = true;
    catalogEntries = entries;
    if (pathBar)
        pathBar->UpdateFromViewFilter();
    CDirRefTable sorted = entries;
    sorted.SortByPath();
    ListEntries(sorted, /*again=*/false);
    // The journal names what the catalog browse listed, in the list's order.
    std::u16string names;
    for (int i = 0; i < sorted.GetCount(); ++i)
        if (!sorted.GetAt(i).IsNull())
        {
            const std::u16string path = PathOf(sorted.GetAt(i)->GetPath(/*followShortcut=*/FALSE));
            names += u" " + path.substr(path.find_last_of(u'/') + 1);
        }
    NoteFrameJournal(u"browser catalog list" + names);
    // The browser finishes the listing that brought them (title, status,
    // the entries read again).
    if (CAdvancedFileListCtrl* list = controller->GetAdvancedList(); list && list->GetSafeHwnd())
        list->ScrollToRow(0, TRUE, FALSE);
}

void CFolderListView::Relist()
{
    if (catalogShown)
        ShowEntries(CDirRefTable(catalogEntries));
    else if (!folder.empty())
        ShowFolders(GetListedFolders());
}

void CFolderListView::ListEntries(const CDirRefTable& shown, bool again)
{
    // Grouped by the field, the date taken by day, month or year
    // ("GroupByID"), the groups in "GroupReverse"'s order.
    int32_t groupField = -1;
    int groupMode = -1, groupReverse = 0;
    if (COptions* options = browser.GetOptions())
    {
        auto held = options->GetFileListOptions().Lock();
        held->GetGroupingFieldTag(groupField);
        if (held->groupById != browse::kGroupByNoDate)
            groupMode = held->groupById;
        groupReverse = held->groupReverse != 0 ? 1 : 0;
    }
    if (!again)
        controller->ClearPendingSelection();
    controller->GetGroups().SetDescending(groupReverse);
    controller->SetGroupedEntries(shown, groupField, groupMode);
    // A chosen sort field or the descending direction: sorted so again.
    if (COptions* options = browser.GetOptions())
    {
        int32_t sortField = -1;
        BOOL reverse = FALSE;
        {
            auto held = options->GetFileListOptions().Lock();
            held->GetSortFieldTag(sortField);
            reverse = held->sortReverse != 0;
        }
        if (sortField >= 0 || reverse)
            controller->Resort();
    }
    UpdateBars();
}

void CFolderListView::SetCategoryFilter(const CategoryListFilter& filter)
{
    if (filter.IsEmpty() && categoryFilter.IsEmpty())
        return;
    categoryFilter = filter;
    ShowFolders(GetListedFolders());
}

void CFolderListView::SelectPath(const std::u16string& path)
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    if (!list || !list->GetSafeHwnd() || path.empty())
        return;
    for (int i = 0; i < list->GetShownItemCount(); ++i)
        if (PathOf(controller->GetItemPath(i)) == path)
        {
            list->ClearSelection();
            list->SetItemSelected(i, true);
            list->SetFocusIndex(i);
            list->ScrollIntoView(i);
            list->SelectionChanged();
            return;
        }
}

void CFolderListView::EntriesRemoved(const CDirRefTable& entries)
{
    // Only when the list shows any of them (by entry id).
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        int index = -1;
        if (!entries.GetAt(i).IsNull() && controller->FindItemById(entries.GetAt(i)->GetUniqueID(), index))
        {
            controller->RemoveEntries(entries);
            UpdateBars();
            return;
        }
    }
}

void CFolderListView::EntriesAdded(const DirEntryRefCountPtr& into, const CDirRefTable& entries)
{
    if (catalogShown || folder.empty() || into.IsNull())
        return;
    const std::vector<std::u16string> listedFolders = GetListedFolders();
    if (std::find(listedFolders.begin(), listedFolders.end(), PathOf(into->GetPath(/*followShortcut=*/TRUE))) ==
        listedFolders.end())
        return;
    // Listed again when one of them is not shown yet.
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        int index = -1;
        if (!entries.GetAt(i).IsNull() && !controller->FindItemById(entries.GetAt(i)->GetUniqueID(), index))
        {
            ShowFolders(listedFolders);
            return;
        }
    }
}

DirEntryRefCountPtr CFolderListView::GetShownFolder()
{
    return folder.empty() ? DirEntryRefCountPtr() : data->GetDirEntry(folder.c_str());
}

CDirRefTable CFolderListView::GetShownEntries()
{
    CDirRefTable shown;
    const int count = controller->GetItemCount(/*all=*/1);
    for (int i = 0; i < count; ++i)
        if (DirEntryRefCountPtr entry = controller->GetEntry(i); !entry.IsNull())
            shown.Add(entry);
    return shown;
}

DirEntryRefCountPtr CFolderListView::GetFocusedEntry() { return controller->GetFocusedEntry(); }

CDirRefTable CFolderListView::GetSelectedEntries()
{
    CDirRefTable selected;
    controller->GetSelectedEntries(selected);
    return selected;
}

HWND CFolderListView::GetListWindow()
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    return list ? list->GetSafeHwnd() : nullptr;
}

int CFolderListView::GetItemHeight()
{
    CAdvancedFileListCtrl* list = controller->GetAdvancedList();
    if (!list || !list->GetSafeHwnd())
        return 0;
    SIZE cell{};
    list->GetCellSize(cell);
    return cell.cy;
}

void CFolderListView::MoveTo(const RECT& area)
{
    // The wrapper fills the view area and lays its parts out.
    if (CWrapperWnd* wrapper = controller->GetWrapper(); wrapper && wrapper->GetSafeHwnd())
        wrapper->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
}
