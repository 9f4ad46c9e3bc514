/*
 * Routes the edit commands of the browse frame to whatever should carry them out, judged by the
 * area that has the focus. OnCmdMsg settles the search, copy picture, slide show, screen saver,
 * compare and file list commands itself, sends the ids of the route table to Carry, and passes the
 * rest to the next handler. Carry asks CarrierOf for the carrier, then either sets the menu item's
 * state or runs the command through a pane, the clipboard, the batch rename, a folder dialog or
 * the list. Selection and focus are asked from the frame on each call, not kept here.
 */
#include "Products/Lumio/browser/BrowserEditCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/ClipboardWriter.h"
#include "Products/Lumio/browser/BrowserCompare.h"
#include "Products/Lumio/browser/BrowserSlideShow.h"
#include "Products/Lumio/browser/GenerateFileList.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/FolderTreeBar.h"
#include "Products/Lumio/browse/search/SearchPane.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"

#include <optional>

// The frame is dereferenced at once, so it must not be null, and it must outlive this object. The
// next handler may be null; each use tests it.
CBrowserEditCommands::CBrowserEditCommands(const BrowserEditCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

namespace
{
using Carrier = CBrowserEditCommands::Carrier;
using F = CBrowserFrame;

// The carriers of one command: in the folders, favourites and private-folder
// trees, the category tree, the image basket, the burn basket, the list and
// the calendar. Every other area does nothing.
struct Route
{
    UINT id;
    Carrier trees, categories, imageBasket, burnBasket, list, calendar;
};
constexpr Carrier kNothing = Carrier::kNothing, kPane = Carrier::kPane, kList = Carrier::kList;
// The table also decides which ids reach Carry at all: OnCmdMsg looks for the id here. A new row
// therefore routes a new command, and each id should stand once, since CarrierOf goes through all
// rows and keeps the last match.
constexpr Route kRoutes[] = {
    {CBrowserEditCommands::ID_EDIT_CUT1, kPane, kPane, kNothing, kPane, Carrier::kClipboardCut, kNothing},
    {CBrowserEditCommands::ID_EDIT_COPY1, kPane, kPane, Carrier::kClipboard, kPane, Carrier::kClipboard, kNothing},
    {CBrowserEditCommands::ID_EDIT_PASTE1, kPane, kPane, kNothing, kPane, kList, kNothing},
    {CBrowserEditCommands::ID_EDIT_DELETE, kPane, kPane, kPane, kPane, kList, kNothing},
    // The list's and the calendar's rename are settled by the count and the
    // calendar's showing (CarrierOf).
    {CBrowserEditCommands::ID_EDIT_RENAME, kPane, kPane, Carrier::kBatchRename, kPane, kList, kPane},
    {CBrowserEditCommands::ID_FILE_NEW_FOLDER, kPane, kNothing, kNothing, kNothing, kList, kNothing},
    // A category is no file: nothing goes to a folder from the category tree.
    {CBrowserEditCommands::ID_EDIT_COPYTOFOLDER, Carrier::kToFolder, kNothing, Carrier::kToFolder,
     Carrier::kToFolder, Carrier::kToFolder, kNothing},
    {CBrowserEditCommands::ID_EDIT_MOVETOFOLDER, Carrier::kToFolder, kNothing, Carrier::kToFolder,
     Carrier::kToFolder, Carrier::kToFolder, kNothing},
    {CBrowserEditCommands::ID_EDIT_EXTRACTTOFOLDER, kNothing, kNothing, Carrier::kToFolder, kNothing,
     Carrier::kToFolder, kNothing},
};

// The watch is suspended around what the command does, on every way out.
class WatchSuspended
{
public:
    explicit WatchSuspended(CBrowserFrame& frame) : frame(frame) { frame.StopWatchingFolders(); }
    ~WatchSuspended() { frame.StartWatchingFolders(); }
    // A copy would start the watch a second time, and too early, when the first of the two is
    // destroyed.
    WatchSuspended(const WatchSuspended&) = delete;
    WatchSuspended& operator=(const WatchSuspended&) = delete;

private:
    CBrowserFrame& frame;
};
} // namespace

// Works from its arguments and the table alone. For a rename with the focus in the list, one
// selected entry gives the row's kList, while three give kBatchRename. The image basket renames by
// batch whatever the count. With the calendar hidden, its area gives kNothing even where the row
// names a pane. An id without a row falls to the list.
CBrowserEditCommands::Carrier CBrowserEditCommands::CarrierOf(UINT id, int area, int selected, bool calendarShown)
{
    const Route* route = nullptr;
    for (const Route& r : kRoutes)
        if (r.id == id)
            route = &r;
    if (!route)
        return kList;
    switch (area)
    {
    case F::kFocusFolders:
    case F::kFocusFavourites:
    case F::kFocusPrivateFolders: return route->trees;
    case F::kFocusCategories: return route->categories;
    case F::kFocusImageBasket: return route->imageBasket;
    case F::kFocusBurnBasket: return route->burnBasket;
    case F::kFocusList:
        return id == ID_EDIT_RENAME && selected > 1 ? Carrier::kBatchRename : route->list;
    case F::kFocusCalendar: return calendarShown ? route->calendar : kNothing;
    default: return kNothing;
    }
}

// Cut, copy, rename and the three folder commands run with the watch left on as far as this class
// goes; Carry asks here before it builds the bracket.
bool CBrowserEditCommands::SuspendsWatching(UINT id)
{
    return id == ID_EDIT_PASTE1 || id == ID_EDIT_DELETE || id == ID_FILE_NEW_FOLDER;
}

// Gives null for the list, which is no pane, for an unknown area and for a pane that does not
// exist, so callers must test the handle before they use it.
HWND CBrowserEditCommands::PaneOfArea(int area) const
{
    UINT pane = 0;
    switch (area)
    {
    case F::kFocusFolders: pane = F::kFolders; break;
    case F::kFocusCategories: pane = F::kCategories; break;
    case F::kFocusFavourites: pane = F::kFavourites; break;
    case F::kFocusPrivateFolders: pane = F::kPrivateFolders; break;
    case F::kFocusImageBasket: pane = F::kImageBasket; break;
    case F::kFocusBurnBasket: pane = F::kBurnBasket; break;
    case F::kFocusCalendar: pane = F::kCalendar; break;
    default: return nullptr;
    }
    CLumioDockingControlBar* bar = frame.GetPane(pane);
    return bar ? bar->GetSafeHwnd() : nullptr;
}

// Returns 0 without writing anything when the frame's view is not a file list.
int CBrowserEditCommands::ListFolderContents()
{
    auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView());
    if (!view)
        return 0;
    // Where the list is: the path bar's text, else the folder's path.
    std::u16string location;
    if (IViewFilterSource* filter = FindViewFilterSource(&frame))
    {
        int icon = -1;
        location = filter->GetDescription(&icon).GetString();
    }
    // Reached both when the frame has no filter source and when the source describes nothing. If
    // the view shows no folder either, the list is generated with an empty location.
    if (location.empty())
        if (const DirEntryRefCountPtr folder = view->GetShownFolder(); !folder.IsNull())
            if (const CWideString path = folder->GetPath(/*followShortcut=*/FALSE); path.GetText())
                location = path.GetText();
    return GenerateFolderContentsList(frame.GetSafeHwnd(), view->GetController(), location);
}

// When nothing could be put on the clipboard, the earlier cut text and the status message stay as
// they were. The old message is cleared before the new one is set, as the reverse order would wipe
// out the message of this cut.
BOOL CBrowserEditCommands::CutOrCopy(BOOL cut)
{
    std::u16string text;
    // The list's selection, or the image basket's while it is in front.
    if (!CopyEntriesToClipboard(frame.GetSafeHwnd(), ActiveEntries(), cut, &text))
        return FALSE;
    cutText = text;
    // A new cut or copy ends the one before; a cut is watched by the frame
    // until the clipboard no longer holds its text.
    frame.ClearStatusMessage(/*endCut=*/1, 0);
    if (cut)
        frame.SetStatusMessage(CString(text.c_str()));
    return TRUE;
}

// Copies the pixels of the focused entry, not the file: it is loaded at 24 bits per pixel and its
// first page goes to the clipboard. Without a focused entry it returns quietly.
BOOL CBrowserEditCommands::CopyPicture()
{
    const DirEntryRefCountPtr focus = frame.ActiveFocus();
    if (focus.IsNull())
        return FALSE;
    // The file itself (one in an archive or on a device is fetched first).
    CWideString local;
    CDIBPtr picture;
    if (focus->GetLocalPath(local, /*flags=*/2) && local.GetText() && *local.GetText())
    {
        Image image(local.GetText(), u"Lumio");
        ImageLoadOptions options;
        options.bitsPerPixel = 24;
        if (image.Load(options))
            picture = image.GetPageDIB(0);
    }
    // A missing local path, a failed load and a refused clipboard all end here with the same
    // message, since the picture stays null in the first two cases.
    if (picture.IsNull() || !CopyDIBToClipboard(picture, /*crop=*/nullptr, /*maximum=*/nullptr))
    {
        MessageBoxW(frame.GetSafeHwnd(), LoadAppString(kTextNotCopied).GetString(),
                    LoadAppString(kTextProduct).GetString(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// The list answers through the frame, the other areas through their docking bar. An area without a
// pane, or a window that is no such bar, gives an empty table, which callers must expect.
CDirRefTable CBrowserEditCommands::ActiveEntries() const
{
    const int area = frame.GetCurrentFocusArea();
    if (area == F::kFocusList)
        return frame.ActiveSelection();
    if (HWND pane = PaneOfArea(area))
        if (auto* bar = dynamic_cast<CLumioDockingControlBar*>(CWnd::FromHandlePermanent(pane)))
            return bar->GetSelectedEntries();
    return CDirRefTable();
}

void CBrowserEditCommands::UpdateRename(CCmdUI* ui)
{
    // Several entries of private folders are never renamed at once; several
    // others go to the batch rename tool.
    const CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
    // Two private entries disable the command; one private entry, or two others, leave it to
    // CanRename.
    ui->Enable(p && p->GetCount() > 0 && p->CanRename() && !(p->anyPrivate && p->GetCount() > 1));
}

// Serves both the state query and the command itself, so that the menu and the action go by the
// same carrier. TRUE means settled here, even if nothing was done, and keeps the command from
// travelling further.
BOOL CBrowserEditCommands::Carry(UINT id, int code, void* extra, void* handlerInfo)
{
    const int area = frame.GetCurrentFocusArea();
    const CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
    const Carrier carrier =
        CarrierOf(id, area, p ? p->GetCount() : 0, frame.IsPaneVisible(F::kCalendar) != FALSE);
    // Rename, the folder commands, cut and copy are judged here by the selection. Paste, delete
    // and new folder go on to the next handler for their state, unless the area has no carrier for
    // them.
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
    {
        if (!extra)
            return FALSE;
        auto* ui = static_cast<CCmdUI*>(extra);
        if (carrier == Carrier::kNothing)
            ui->Enable(FALSE);
        else if (id == ID_EDIT_RENAME)
            UpdateRename(ui);
        else if (carrier == Carrier::kToFolder)
            ui->Enable(p && p->GetCount() > 0 &&
                       (id == ID_EDIT_COPYTOFOLDER   ? p->CanCopy()
                        : id == ID_EDIT_MOVETOFOLDER ? p->CanMove()
                                                     : p->AllArchives()));
        else if (id == ID_EDIT_CUT1 || id == ID_EDIT_COPY1)
            // A cut moves, a copy copies: what the focused pane's selection allows.
            ui->Enable(p && p->GetCount() > 0 && (id == ID_EDIT_CUT1 ? p->CanMove() : p->CanCopy()));
        else
            return next && next->OnCmdMsg(id, code, extra, handlerInfo);
        return TRUE;
    }
    // A non-null handlerInfo only asks who would handle the command, so nothing may be run for it.
    if (code != static_cast<int>(CN_COMMAND) || handlerInfo)
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    // These three commands can take a file away from its present path, so the frame's listeners
    // are told before anything happens. An area that does nothing sends no notice.
    if (id == ID_EDIT_DELETE || id == ID_EDIT_RENAME || id == ID_EDIT_MOVETOFOLDER)
        if (carrier != Carrier::kNothing)
        {
            UpdateType before;
            before.kind = kUpdateBeforeFileCommand;
            frame.Notify(&before);
        }
    // Declared outside the condition so that it lives until Carry returns. The watch then stays
    // off through the pane's work, which SendMessage waits for, and through the list handlers
    // after the switch.
    std::optional<WatchSuspended> suspended;
    if (SuspendsWatching(id) && carrier != Carrier::kNothing && carrier != Carrier::kBatchRename)
        suspended.emplace(frame);
    switch (carrier)
    {
    case Carrier::kNothing: return TRUE;
    case Carrier::kPane:
        if (HWND pane = PaneOfArea(area))
            SendMessageW(pane, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return TRUE;
    case Carrier::kClipboard: CutOrCopy(FALSE); return TRUE;
    case Carrier::kClipboardCut: CutOrCopy(TRUE); return TRUE;
    case Carrier::kBatchRename:
        SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_TOOLS_BATCHRENAME, 0), 0);
        return TRUE;
    case Carrier::kToFolder:
        // The table gives kToFolder to three ids only, so what is neither move nor copy is
        // extract.
        ToFolder(id == ID_EDIT_MOVETOFOLDER   ? CMoveCopyExtractFilesToDlg::kMoveTo
                 : id == ID_EDIT_COPYTOFOLDER ? CMoveCopyExtractFilesToDlg::kCopyTo
                                              : CMoveCopyExtractFilesToDlg::kExtractTo);
        return TRUE;
    case Carrier::kList: break;
    }
    // The list's own handlers, inside the bracket.
    if (next && next->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // The folder view gets the command only after the next handler has declined it.
    IBrowserFolderView* view = frame.GetFolderView();
    return view && view->OnCommand(id);
}

// Opens the search pane prepared for the area the user came from, and returns that area, also when
// there is no search pane to open.
int CBrowserEditCommands::SearchFromFocusArea()
{
    const int area = frame.GetCurrentFocusArea();
    // What the tree holding the focus has selected, read before the search
    // pane takes the focus.
    DirEntryRefCountPtr folder;
    // Holds a copy of the category, so the later search does not rest on a pointer into the tree's
    // selection. It stays empty when nothing is selected, and the pane then opens without a
    // category.
    std::optional<CCategory> category;
    if (area == F::kFocusFolders)
        if (auto* pane = dynamic_cast<CFolderTreeBar*>(frame.GetPane(F::kFolders)))
            folder = pane->GetCurrentEntry();
    if (area == F::kFocusCategories)
        if (auto* pane = dynamic_cast<CCategoryTreeBar*>(frame.GetPane(F::kCategories)); pane && pane->GetTree())
            if (const CCategory* selected = pane->GetTree()->GetSelectedCategory())
                category.emplace(*selected);
    auto* bar = dynamic_cast<CSearchBar*>(frame.GetPane(F::kSearch));
    if (!bar || !bar->GetSafeHwnd())
        return area;
    bar->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
    // The pane is shown and the layout renewed before the search is prepared in it.
    frame.RelayoutPanes();
    switch (area)
    {
    case F::kFocusFolders:
        if (!folder.IsNull())
            bar->SearchInFolder(folder);
        break;
    case F::kFocusCategories:
        if (category)
            bar->SearchInCategory(*category);
        break;
    case F::kFocusCalendar: bar->PrepareSearch(CSearchMainWnd::kPrepareAdvanced); break;
    case F::kFocusList: bar->PrepareSearch(CSearchMainWnd::kPrepareSelectedFolders); break;
    default: break;
    }
    return area;
}

// Ids settled here return TRUE for every code, so the next handler never sees them, not even when
// the command could not run. Each block acts on a plain command, and on a state query only if a
// CCmdUI came with it.
BOOL CBrowserEditCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (id == ID_EDIT_SEARCH)
    {
        if (code == static_cast<int>(CN_COMMAND) && !handlerInfo)
            SearchFromFocusArea();
        else if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra)
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return TRUE;
    }
    if (id == ID_EDIT_COPYIMAGES)
    {
        if (code == static_cast<int>(CN_COMMAND) && !handlerInfo)
            CopyPicture();
        else if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra)
        {
            const CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
            static_cast<CCmdUI*>(extra)->Enable(p && p->GetCount() == 1 && p->AllPictures());
        }
        return TRUE;
    }
    if (id == browser_slideshow::kSlideShowCommand || id == browser_slideshow::kSlideShowSettingsCommand)
    {
        if (code == static_cast<int>(CN_COMMAND) && !handlerInfo)
            browser_slideshow::StartSlideShow(frame,
                                              /*settingsFirst=*/id == browser_slideshow::kSlideShowSettingsCommand);
        else if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra)
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return TRUE;
    }
    if (id == browser_slideshow::kScreenSaverCommand)
    {
        // Asked on each call and used for both codes: without the feature the item is disabled,
        // and a command that arrives all the same does nothing.
        const bool offered = IsFeatureAvailable(browser_slideshow::kScreenSaverFeature) != 0;
        if (code == static_cast<int>(CN_COMMAND) && !handlerInfo && offered)
            browser_slideshow::CreateScreenSaver(frame);
        else if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra)
            static_cast<CCmdUI*>(extra)->Enable(offered);
        return TRUE;
    }
    if (id == browser_compare::kCompareCommand)
    {
        if (code == static_cast<int>(CN_COMMAND) && !handlerInfo)
            browser_compare::CompareSelection(frame);
        else if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra)
            static_cast<CCmdUI*>(extra)->Enable(browser_compare::CanCompare(frame));
        return TRUE;
    }
    if (id == ID_TOOLS_GENERATEFILELIST)
    {
        if (code == static_cast<int>(CN_COMMAND) && !handlerInfo)
            ListFolderContents();
        else if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra)
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return TRUE;
    }
    for (const Route& route : kRoutes)
        if (route.id == id)
            return Carry(id, code, extra, handlerInfo);
    return next && next->OnCmdMsg(id, code, extra, handlerInfo);
}
