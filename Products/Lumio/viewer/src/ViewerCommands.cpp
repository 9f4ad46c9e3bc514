// The viewer's commands on the entry on show and the states of its
// commands: what the menus, the context menu and the bars enable and check,
// the context menu itself, and the file commands (delete, cut, copy, ratings).
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/edit/engine/EditMgr.h"

#include "Platform/win32/Format.h"
#include "Products/Lumio/browser/BrowserPrintCommands.h"
#include "FrameSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/RenameItemDialog.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/GdiInterchange.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ProgressWindow.h"
#include "Platform/win32/Registry.h"
#include "Products/Lumio/viewer/CaptionSettings.h"
#include "Products/Lumio/viewer/MagnifyBar.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

using viewer::frame::kDevelopFeature;
using viewer::frame::PathOf;

namespace
{

// GetKeyState sets the high bit while the key is down; masking it leaves out the low toggle bit,
// which alone would not mean that the key is held.
bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// A null entry gives a null parent, so callers test one result for both "no entry" and "no
// folder".
DirEntryRefCountPtr ParentOf(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    if (!entry.IsNull())
        entry->GetParent(parent, FALSE);
    return parent;
}


// Commands the frame runs that are enabled whenever they show (their own
// checks decide what they do).
constexpr UINT kAlwaysEnabled[] = {
    CViewerFrame::kFileOpen,       CViewerFrame::kFileBrowser,       CViewerFrame::kQuitViewing,
    CViewerFrame::kZoomIn,         CViewerFrame::kZoomOut,           CViewerFrame::kZoomFit,
    CViewerFrame::kZoomActualSize, CViewerFrame::kZoomLock,          CViewerFrame::kZoomWidth,
    CViewerFrame::kZoomHeight,     CViewerFrame::kZoomTo,            CViewerFrame::kReload,
    CViewerFrame::kPanLock,        CViewerFrame::kAudioPlay,         CViewerFrame::kAudioToggle,
    CViewerFrame::kAudioDelete,    CViewerFrame::kSlideShowNext,     CViewerFrame::kSlideShowPrevious,
    CViewerFrame::kPageFirst,      CViewerFrame::kPageNext,          CViewerFrame::kPagePrevious,
    CViewerFrame::kPageLast,       CViewerFrame::kViewStatusBar,     CViewerFrame::kViewToolbar,
    CViewerFrame::kFullScreen,     CViewerFrame::kScrollTool,        CViewerFrame::kSelectTool,
    CViewerFrame::kZoomTool,
};

// Commands on the picture: off while a plug-in's own view shows the entry.
constexpr UINT kPictureOnly[] = {
    CViewerFrame::kZoomIn,        CViewerFrame::kZoomOut,       CViewerFrame::kZoomFit,
    CViewerFrame::kZoomActualSize, CViewerFrame::kZoomLock,     CViewerFrame::kZoomWidth,
    CViewerFrame::kZoomHeight,    CViewerFrame::kZoomTo,        CViewerFrame::kPageFirst,
    CViewerFrame::kPageNext,      CViewerFrame::kPagePrevious,  CViewerFrame::kPageLast,
    CViewerFrame::kScrollTool,    CViewerFrame::kSelectTool,    CViewerFrame::kZoomTool,
    CViewerFrame::kViewHistogram, CViewerFrame::kViewMagnifier, CViewerFrame::kViewSurvey,
    CViewerFrame::kViewPageView,  CViewerFrame::kEditSelectNone, CViewerFrame::kRotateLeft,
    CViewerFrame::kRotateRight,   CViewerFrame::kAudio,         CViewerFrame::kAudioStop,
};

// Items of the context menu that go while their feature is off.
struct FeatureItem
{
    // Passed to IsFeatureAvailable; the item stays while that gives a non-zero answer.
    int feature;
    UINT command;
};
// A command listed more than once needs each of its features: 10556 goes when 2 or 3 is off, 2071
// when 48 or 47 is. One feature can also take several items, as 3 does.
constexpr FeatureItem kContextFeatureItems[] = {
    {2, 10556},  {48, 2071},  {22, 2265},  {34, 2381},  {37, 11060}, {38, 10576},
    {39, 21861}, {40, 21851}, {41, 21853}, {46, 21803}, {49, 2397},  {50, 2072},
    {47, 2071},  {55, 21862}, {33, 21857}, {57, 21859}, {3, 10556},  {3, 21854},
    {3, 21953},  {3, 21981},  {3, 21078},
};
// The caption of the cut's error (the product's name).
constexpr UINT kCaptionCutFailed = 647;
// The menu item around which BuildContextMenu tidies the separators when developing is not
// available.
constexpr UINT kEditMode = CViewerFrame::kEditModeCommand;
constexpr UINT kWallpaperCentred = 2265; // VIEWER_WALLPAPER_CENTERED
constexpr UINT kWallpaperTiled = 2266;   // VIEWER_WALLPAPER_TILED
constexpr UINT kFilePrint = 2259;        // VIEWER_FILE_PRINT
constexpr UINT kFilePrintAll = 2282;     // VIEWER_FILE_PRINTALL
// PrintCommand passes the first for the entry on show and the second for the whole list.
constexpr int kPrintFullPages = 1, kPrintAnyFormat = 0; // the print dialog's launch kinds
// "Preferred DropEffect" of a cut: the files are to be moved.
constexpr DWORD kDropEffectMove = 2;

// Items its states disable go from the menu (and a pop-up left empty goes
// with them), level by level.
void DeleteDisabledItems(HMENU menu, const std::function<bool(UINT)>& enabled)
{
    // From the last position to the first: deleting item 4 moves the items after it, which were
    // already looked at, and leaves positions 0 to 3 where they were.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
    {
        if (HMENU sub = GetSubMenu(menu, i))
        {
            // The pop-up's own items go first, so that the count below sees whether it was left
            // empty. Its separators are tidied before the count, since leftover ones would keep it
            // from reaching zero.
            DeleteDisabledItems(sub, enabled);
            RemoveDuplicateSeparators(sub);
            if (GetMenuItemCount(sub) == 0)
                DeleteMenu(menu, UINT(i), MF_BYPOSITION);
            continue;
        }
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a pop-up; neither is
        // a command whose state could be asked.
        const UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == UINT(-1))
            continue; // a separator
        if (!enabled(id))
            DeleteMenu(menu, UINT(i), MF_BYPOSITION);
    }
}

// The separators before, after and between the items of the menu that holds `command`.
void TidySeparatorsAround(HMENU menu, UINT command)
{
    int position = -1;
    // The item may lie in a nested pop-up, so the menu that really holds it is tidied, not the one
    // passed in. When the item is no longer there, nothing happens.
    if (HMENU holder = FindMenuItemById(menu, command, &position))
        RemoveDuplicateSeparators(holder);
}
} // namespace

// The first rule that matches the id decides, so the order of the blocks matters: number ranges,
// the plug-in view's block, the file tools, the switch, the one-step filters and last the commands
// that are on whenever they show. An id no rule knows comes back without `handled` being set here.
// BuildContextMenu asks this for the items it keeps and checks.
CViewerFrame::CommandState CViewerFrame::GetCommandState(UINT id)
{
    CommandState state;
    // True in edit mode and in develop mode alike, since both differ from NotEditing.
    const bool editing = viewer.GetEditState() != Viewer::NotEditing;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    const bool haveEntry = !entry.IsNull();
    Image* image = cache.GetCurrent();
    // The picture's information, read under the lock the view's decode thread holds.
    int imageType = 0, pages = 1;
    // Tested for IIF_MULTIPAGE by the two turns.
    unsigned imageFlags = 0;
    if (image)
    {
        // Held for this block alone; the rules below work on the copied values and need no lock.
        ImageView::ImageLock lock(picture);
        imageType = image->GetImageType();
        // A count of 0 is taken as one page, so that the tests for a single page hold for it too.
        pages = std::max(1, image->GetPageCount());
        imageFlags = image->GetImageFlags();
    }
    // A picture object can exist before its type is known; type 0 counts as no picture for the
    // commands that need one.
    const bool knownPicture = image && imageType != 0;
    const int count = entries.GetCount();
    // Each rule ends through this: it marks the id as handled and returns the filled state.
    // Leaving out the second argument means unchecked.
    const auto set = [&](bool enabled, bool checked = false) {
        state.handled = true;
        state.enabled = enabled;
        state.checked = checked;
        return state;
    };
    // Ratings and categories live in the catalogue, so an entry kept out of it offers neither. The
    // test for an entry comes first because the call needs one.
    const auto notExcluded = [&] { return haveEntry && !entry->IsExcludedFromCatalog(FALSE, TRUE); };

    if ((id >= kRatingZero && id <= kRatingFive) || id == kRemoveCategories)
        return set(notExcluded());
    if (id >= kFirstCategory && id <= kLastCategory)
    {
        // Checked while the entry has the category.
        const auto it = categoryCommands.find(id);
        // An id in the category range that has no category assigned in the map is disabled, just
        // like one whose entry is outside the catalogue.
        if (it == categoryCommands.end() || !notExcluded())
            return set(false);
        // The map goes from command to category and from there to the entry's status; a category
        // missing from the status or standing at 0 is shown unchecked.
        const std::map<INT64, int> status = CurrentCategoryStatus();
        const auto has = status.find(it->second);
        return set(true, has != status.end() && has->second != 0);
    }
    // The range is wider than the presets there are: with three presets the offsets 0, 1 and 2 are
    // enabled and offset 3 is not. The lower bound tested here keeps the unsigned subtraction from
    // wrapping.
    if (id >= CDevelopPresetMenu::kFirstPresetCommand && id <= CDevelopPresetMenu::kLastPresetCommand)
        return set(IsFeatureAvailable(kDevelopFeature) && haveEntry && pages < 2 &&
                   id - CDevelopPresetMenu::kFirstPresetCommand < presetMenu.GetPresetsForCommand().size());
    // Must stay before the switch and the always-enabled list, which would otherwise switch on
    // commands such as the zooms while a plug-in's view covers the picture.
    if (plugInShown && std::find(std::begin(kPictureOnly), std::end(kPictureOnly), id) != std::end(kPictureOnly))
        return set(false);
    // The file tools have their own test. Moving to the private folder additionally needs private
    // folders to be allowed.
    if (std::find(std::begin(viewer::kFileToolCommands), std::end(viewer::kFileToolCommands), id) !=
        std::end(viewer::kFileToolCommands))
        return set(IsFileToolEnabled(id) && (id != viewer::kMoveToPrivate || CBrowserFrame::PrivateFoldersAllowed()));
    switch (id)
    {
    case kFilePrint: return set(knownPicture && !editing);
    case kFilePrintAll: return set(count > 0 && !editing);
    case kEditDelete: return set(haveEntry && entry->CanDelete());
    case kEditRename: return set(!editing && haveEntry && entry->CanRename());
    case kEditCopyTo:
    case kEditMoveTo: return set(!editing && haveEntry && entry->Exists(TRUE, FALSE));
    // A cut ends in the file leaving its place, so it asks for the right to delete on top of the
    // file being there.
    case kEditCut: return set(haveEntry && entry->Exists(TRUE, FALSE) && entry->CanDelete());
    case kEditCopy: return set(knownPicture);
    // Either a list of files or a picture on the clipboard will do.
    case kEditPaste:
        return set(IsClipboardFormatAvailable(CF_HDROP) || IsClipboardImageAvailable());
    // Edit mode has a selection of its own, on the edit view; outside it the viewer's rectangle
    // counts, and one without width or height is no selection.
    case kEditSelectNone: {
        if (editing)
            return set(HasEditViewSelection());
        const RECT selection = picture ? picture->GetSelectionRect(1) : RECT{};
        return set(selection.right > selection.left && selection.bottom > selection.top);
    }
    case kZoomToSelection: {
        const RECT selection = picture ? picture->GetSelectionRect(1) : RECT{};
        return set(selection.right > selection.left && selection.bottom > selection.top);
    }
    case kShellOpen:
    case kShellEdit: return set(haveEntry);
    // `current` is -1 when nothing is on show. With five entries, next is on for 0 to 3 and off
    // for 4.
    case kNextImage: return set(current >= 0 && current < count - 1);
    case kPreviousImage: return set(current > 0);
    case kViewFirst: return set(current != 0 && current != -1);
    case kViewLast: return set(current != count - 1 && current != -1);
    case kFileClose:
    case kFileCloseAll: return set(count > 0);
    // A single file with several pages is enough for a show, so either count can enable it.
    case kStopResume: return set(count > 1 || pages > 1, slideShowRunning);
    case kSyncToFolder: return set(IsFeatureAvailable(kSyncFeature) != 0, folderSync.IsRunning());
    // Develop mode keeps `editMode` set as well, so the check mark needs both flags to tell the
    // two modes apart; the develop command below carries the mark for the other one.
    case kEditModeCommand:
        return set(haveEntry && knownPicture && pages < 2 && !plugInShown && !entry->IsReadOnly(/*loadPolicy=*/0),
                   editMode && !developMode);
    case kExitEditMode: return set(editMode && !panelOpen);
    case kEditOrDevelop: return set(haveEntry && !editMode);
    case kDevelopCommand:
        return set(IsFeatureAvailable(kDevelopFeature) && knownPicture && IsItemDevelopable(entry) && !panelOpen,
                   developMode);
    case kPasteDevelopSettings: return set(IsFeatureAvailable(kDevelopFeature) && haveEntry && CanPasteDevelopSettings());
    case kResetDevelopSettings:
        return set(IsFeatureAvailable(kDevelopFeature) && haveEntry && StoredSettings(entry).GetLength() > 0);
    case kRestoreOriginal:
    // Something to restore means that the asset is marked as developed or as edited. Without an
    // entry or an asset both stay false, and the test of `asset` also guards the use of `entry`
    // after it.
    case kRestoreOriginalAgain: {
        bool developed = false, edited = false;
        CAsset* asset = haveEntry ? entry->GetAsset() : nullptr;
        if (asset)
        {
            asset->IsDeveloped(developed, /*access=*/0);
            asset->IsImageEdited(edited, /*access=*/0);
        }
        return set(IsFeatureAvailable(kDevelopFeature) && asset && !entry->IsReadOnly(/*loadPolicy=*/0) && (developed || edited));
    }
    case viewer::kRawProcessingOptionsCommand:
        return set(IsFeatureAvailable(viewer::kRawProcessingOptionsFeature) && haveEntry && knownPicture &&
                   viewer::GetRawOptionsRunner() != nullptr);
    case kCopyDevelopSettingsCommand:
        return set(IsFeatureAvailable(viewer::frame::kDevelopFeature) && haveEntry && StoredSettings(entry).GetLength() > 0);
    case kImageFlipper: return set(count > 1 || pages > 1, slideShowRunning);
    case kSlideShowPlayer:
    case kSlideShowPlayerSettings: return set(count > 1 || pages > 1);
    case kScreenCapture: return set(IsFeatureAvailable(kScreenCaptureFeature) != 0);
    case kSlideShowPause: return set(!slideShowPaused);
    case kSlideShowPlay: return set(slideShowPaused);
    // With no picture the command stays on and shows its setting. With one it needs several pages
    // and no running slide show, and its check mark goes along with its being enabled, whatever
    // the setting.
    case kViewPageView:
        if (!image)
            return set(true, IsCommandChecked(id));
        return set(pages > 1 && !slideShowRunning, pages > 1 && !slideShowRunning && IsCommandChecked(id));
    case kViewHistogram:
        return set(IsFeatureAvailable(CViewerOptions::kHistogramFeature) != 0, IsCommandChecked(id));
    case kViewMagnifier:
        return set(IsFeatureAvailable(CViewerOptions::kMagnifierFeature) != 0, IsCommandChecked(id));
    case kViewSurvey: return set(true, IsCommandChecked(id));
    case CMagnifyBar::kZoomIn:
    case CMagnifyBar::kZoomOut:
        return set(IsFeatureAvailable(CViewerOptions::kMagnifierFeature) != 0 && IsPaneShown(kViewMagnifier));
    case kShowCaptions:
    case kCaptionSettings:
        return set(IsFeatureAvailable(CaptionSettings::kCaptionsFeature) != 0, IsCommandChecked(id));
    // The flag is tested beside the page count, so a picture marked as multi-page is refused even
    // when it counts one page.
    case kRotateLeft:
    case kRotateRight:
        return set(!editing && haveEntry && knownPicture && !(imageFlags & IIF_MULTIPAGE) && pages == 1 &&
                   !entry->IsReadOnly(0));
    // Brush strokes still being painted are undone before the history's steps. Outside the edit
    // modes the history alone is not enough: the picture must also be marked as modified.
    case kEditUndo: return set(PaintingStrokes(false) || ((editing || pictureModified) && editHistory.GetCount() > 0));
    case kUndoAll: return set((editing || pictureModified) && editHistory.GetCount() > 0);
    // True asks for strokes to redo, where the undo above passes false.
    case kEditRedo: return set(PaintingStrokes(true) || editHistory.CanRedo());
    // `saving` is set while SavePicture has its dialog up, which keeps a second save from being
    // offered meanwhile.
    case kFileSaveAs:
    case kFileSave: return set(knownPicture && !saving);
    case kAutoRotate: {
        // The file is written over where it lies: an archive's member has none of its own.
        if (!haveEntry || entry->IsOnOfflineMedia() || entry->IsRaw() || ParentOf(entry).IsNull() ||
            viewer::frame::IsArchiveMember(entry))
            return set(false);
        const int orientation = GetShownOrientation();
        // GetShownOrientation gives 0 without a picture or an orientation tag, and 1 is already
        // upright. Value 5 is left out because AutoRotateTransform has no transform for it. A file
        // with 6, for example, is offered the turn.
        return set(orientation != 0 && orientation != 1 && orientation != 5 && orientation != 9);
    }
    case kAudio: return set(knownPicture);
    case kAudioStop: return set(IsAudioPlaying());
    default: break;
    }
    // The list comes from OneStepCommands, so a new filter has to be entered there as well as in
    // the table RunOneStep searches, or its command stays unknown here.
    int steps = 0;
    const UINT* oneSteps = OneStepCommands(&steps);
    if (std::find(oneSteps, oneSteps + steps, id) != oneSteps + steps)
        return set(knownPicture && pages == 1 && (!editing || id != kNegative));
    // Comes last so that a command with a rule of its own above is not switched on by this list.
    if (std::find(std::begin(kAlwaysEnabled), std::end(kAlwaysEnabled), id) != std::end(kAlwaysEnabled))
        return set(true, IsCommandChecked(id));
    // Not one of the viewer's commands: the state goes back as it was constructed.
    return state;
}

// True says that the id was a print command, not that something was printed: it is also returned
// in the edit modes and when no entry can be printed.
bool CViewerFrame::PrintCommand(UINT id)
{
    if (id != kFilePrint && id != kFilePrintAll)
        return false;
    if (viewer.GetEditState() != Viewer::NotEditing)
        return true;
    CDirRefTable chosen;
    if (id == kFilePrintAll)
        chosen = CollectPrintEntries(entries);
    else if (const DirEntryRefCountPtr entry = GetCurrentEntry(); !entry.IsNull())
    {
        // CollectPrintEntries works on a table, so the entry on show is wrapped in one and passes
        // the same selection as a whole list.
        CDirRefTable shown;
        shown.Add(entry);
        chosen = CollectPrintEntries(shown);
    }
    if (chosen.GetCount() == 0)
        return true;
    CPrintJobSettings request = MakePrintRequest(viewer.GetSafeHwnd(), nullptr);
    // Scale and selection belong to the picture on show and would mean nothing for the other
    // entries of a list, so printing them all leaves both as MakePrintRequest set them.
    if (id == kFilePrint)
    {
        // The viewer's scale and its selection, in picture pixels.
        request.scale = GetZoom();
        if (picture)
            request.pictureRect = picture->GetSelectionRect(1);
    }
    const int kind = id == kFilePrint ? kPrintFullPages : kPrintAnyFormat;
    NoteFrameJournal(win32::Format(u"viewer print %d %d", kind, chosen.GetCount()));
    // Tells the rest of the frame that a modal dialog is open; it has to be cleared right after
    // the dialog returns.
    modalDialogUp = true;
    RunInstalledPrintDialog(kind, request, chosen, data);
    modalDialogUp = false;
    return true;
}

// Returns the pop-up to show, while *root receives the loaded menu that owns it. The caller
// destroys *root, also when null is returned, since the resource may have loaded without a pop-up
// in it. The items are filled in first, then removed by feature and by state, and the check marks
// are set on what is left.
HMENU CViewerFrame::BuildContextMenu(POINT screen, HMENU* root)
{
    *root = nullptr;
    if (viewer.GetEditState() != Viewer::NotEditing)
        return nullptr;
    // Over the selection, the selection's own menu.
    UINT resource = kContextMenu;
    if (picture && picture->GetWindow())
    {
        // ScreenToClient rewrites the point it gets, so it works on a copy.
        POINT client = screen;
        ScreenToClient(picture->GetWindow(), &client);
        // Argument 0 asks for the rectangle in the window's coordinates, to match the client
        // point; the other callers here pass 1 for picture pixels.
        const RECT selection = picture->GetSelectionRect(0);
        if (selection.right > selection.left && selection.bottom > selection.top && PtInRect(&selection, client))
            resource = kSelectionMenu;
    }
    *root = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resource));
    // A menu resource loads as a bar, and TrackPopupMenu needs a pop-up, which is the bar's first
    // item.
    HMENU menu = *root ? GetSubMenu(*root, 0) : nullptr;
    if (!menu)
        return nullptr;
    // The categories first: their items then go by their states as the others do.
    int position = -1;
    if (HMENU holder = FindMenuItemById(menu, kCategoriesPlaceholder, &position))
        FillCategoriesMenu(holder);
    if (resource == kContextMenu)
    {
        // Deleting by command also reaches into nested pop-ups. An item listed twice may be gone
        // already; the second call then simply fails.
        for (const FeatureItem& item : kContextFeatureItems)
            if (!IsFeatureAvailable(item.feature))
                DeleteMenu(menu, item.command, MF_BYCOMMAND);
        // Done before the states are applied, because the edit item serves as the landmark and may
        // itself be removed by them.
        if (!IsFeatureAvailable(kDevelopFeature))
            TidySeparatorsAround(menu, kEditMode);
        // The wallpaper and print items need a decoded picture.
        if (!cache.GetCurrent())
            for (const UINT command : {kWallpaperTiled, kWallpaperCentred, kFilePrint})
                DeleteMenu(menu, command, MF_BYCOMMAND);
        // FALSE makes the second argument a command id rather than a position.
        SetMenuDefaultItem(menu, kZoomToSelection, FALSE);
    }
    // The same states that serve the menus and bars decide here; disabled items are removed
    // instead of greyed.
    DeleteDisabledItems(menu, [this](UINT command) { return GetCommandState(command).enabled; });
    // DeleteDisabledItems tidies the nested pop-ups it walks into, but not the menu it was started
    // on.
    RemoveDuplicateSeparators(menu);
    // The check marks (the zoom lock, the tools, the panes).
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
        if (const UINT id = GetMenuItemID(menu, i); id != 0 && id != UINT(-1) && GetCommandState(id).checked)
            CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
    return menu;
}

void CViewerFrame::OnContextMenu(POINT screen)
{
    // Windows sends -1, -1 when the menu was asked for from the keyboard; it then opens at the
    // mouse pointer.
    if (screen.x == -1 && screen.y == -1)
        GetCursorPos(&screen);
    if (viewer.GetEditState() != Viewer::NotEditing)
        return;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    // Shift+F10 is the keyboard's way to open a context menu, so Shift held together with F10 does
    // not ask for the desktop's menu. Shift alone or Ctrl does, provided there is an entry.
    if (((KeyHeld(VK_SHIFT) && !KeyHeld(VK_F10)) || KeyHeld(VK_CONTROL)) && !entry.IsNull())
    {
        // The desktop's menu of the file.
        if (!ShowShellContextMenu(viewer.GetSafeHwnd(), {PathOf(entry)}, screen.x, screen.y))
            MessageBeep(UINT(-1));
        return;
    }
    HMENU root = nullptr;
    HMENU menu = BuildContextMenu(screen, &root);
    UINT chosen = 0;
    // With TPM_RETURNCMD the choice comes back as the result instead of as a message; 0 means that
    // the menu was closed without a choice.
    if (menu && GetMenuItemCount(menu) > 0)
        chosen = UINT(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0,
                                     viewer.GetSafeHwnd(), nullptr));
    // Destroying the root takes the pop-up with it, so `menu` must not be used after this.
    if (root)
        DestroyMenu(root);
    // The choice runs as a command of the viewer's window once the menu is gone.
    if (chosen)
        SendMessageW(viewer.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

// Returns true once the file is gone and its entry has left the list. The order is: ask about
// unsaved changes, stop whatever reads the file, run the deletion, then tell the other frames and
// move on. If the file stays, the picture is loaded again and the slide show resumes.
bool CViewerFrame::DeleteCurrentEntry()
{
    if (viewer.GetEditState() != Viewer::NotEditing)
        return false;
    DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull())
        return false;
    // Unsaved changes of the picture go only after a yes.
    if (editHistory.GetCount() > 0)
    {
        // No and Cancel both keep the file and the changes.
        if (ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextDeleteChanged, kCaptionDeleteChanged,
                               MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return false;
        DiscardChanges();
    }
    // Remembered before the stop, so that the show can be started again on either way out.
    const bool slideShowRan = slideShowRunning;
    StopSlideShow();
    // Nothing holds the file while it goes: the view's decode and the
    // background develop stop.
    if (picture)
        picture->StopRenderThread();
    StopLoader();
    background.Stop();

    bool gone = false;
    if (entry->CanDelete())
    {
        // These hold when there are no options: to the recycle bin, with both questions asked.
        bool toTrash = true, confirm = true, confirmReadOnly = true;
        if (COptions* options = viewer.GetOptions())
        {
            auto o = options->GetFileOperationOptions().Lock();
            toTrash = o->useRecycleBin != 0;
            confirm = o->confirmDelete != 0;
            confirmReadOnly = o->confirmReadOnly != 0;
        }
        CFileOperation request;
        request.kind = CFileOperation::kDelete;
        // The frames are told below, once the file went.
        request.flags = FOP_NO_NOTIFY;
        // Shift deletes past the recycle bin and Ctrl leaves out the question, whatever the
        // options say; the keys can loosen the options but not tighten them. The question about
        // read-only files has no key.
        if (!toTrash || KeyHeld(VK_SHIFT))
            request.flags |= FOP_NO_RECYCLE;
        if (!confirm || KeyHeld(VK_CONTROL))
            request.flags |= FOP_NO_CONFIRM_FILES;
        if (!confirmReadOnly)
            request.flags |= FOP_NO_CONFIRM_READONLY;
        request.host.owner = viewer.GetSafeHwnd();
        CDirRefTable one;
        one.Add(entry);
        request.SetEntries(one);
        // The entry's own folder runs it (in a search result every entry
        // has a folder of its own).
        const DirEntryRefCountPtr parent = ParentOf(entry);
        // Without a folder nothing is tried, and the entry counts as not deleted.
        const int result = parent.IsNull() ? CFileOperation::kFailed : parent->PerformFileOperation(&request);
        // The result alone is not trusted to mean that the file went: the entry must no longer
        // exist either, or it would vanish from the list while still on disk.
        gone = result == CFileOperation::kDone && !entry->Exists(TRUE, FALSE);
    }
    if (!gone)
    {
        // Refused, cancelled or failed: the picture as it was.
        ReloadImage(/*refit=*/false, /*keepZoom=*/true);
        if (slideShowRan && entries.GetCount() > 1)
            StartSlideShow();
        return false;
    }
    CDirRefTable deleted;
    deleted.Add(entry);
    // Sent by hand because the operation itself ran with FOP_NO_NOTIFY; without it the other
    // frames would keep the entry.
    if (CLumioApp* app = GetLumioApp())
        app->BroadcastEntriesDeleted(deleted);
    COptions* options = viewer.GetOptions();
    // The lock is a temporary that ends with the condition, so the options are free again before
    // the viewer is left.
    if (options && options->GetViewerOptions().Lock()->exitAfterDelete)
    {
        RemoveCurrentItem();
        LeaveToBrowser();
        return true;
    }
    RemoveCurrentItem();
    // One entry makes no show, so at least two must be left.
    if (slideShowRan && entries.GetCount() > 1)
        StartSlideShow();
    return true;
}

// Puts the file on the clipboard as a move and takes its entry off the viewer's list. The file
// itself is not touched here; the program that pastes it moves it.
bool CViewerFrame::CutCurrentEntry()
{
    if (viewer.GetEditState() != Viewer::NotEditing)
        return false;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !entry->CanDelete())
        return false;
    const std::u16string path = PathOf(entry);
    if (!OpenClipboard(viewer.GetSafeHwnd()))
    {
        ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextClipboardBusy, kCaptionCutFailed,
                           MB_OK | MB_ICONERROR);
        return false;
    }
    // Clears the old contents and makes the viewer's window the owner, which is needed before data
    // is set.
    EmptyClipboard();
    SetClipboardData(CF_HDROP, win::MakeFileListBlock({path}));
    // One more character for the terminator: a path of 8 characters takes 9 × 2 = 18 bytes. The
    // clipboard wants movable memory, which GHND gives, zeroed.
    if (HGLOBAL text = GlobalAlloc(GHND, (path.size() + 1) * sizeof(WCHAR)))
    {
        std::memcpy(GlobalLock(text), path.c_str(), (path.size() + 1) * sizeof(WCHAR));
        GlobalUnlock(text);
        // From here on the system owns the block, so it is not freed; the same goes for the other
        // blocks handed over.
        SetClipboardData(CF_UNICODETEXT, text);
    }
    if (HGLOBAL effect = GlobalAlloc(GHND, sizeof(DWORD)))
    {
        std::memcpy(GlobalLock(effect), &kDropEffectMove, sizeof(DWORD));
        GlobalUnlock(effect);
        // Programs that paste files read this format to tell a cut from a copy; without it the
        // paste would normally copy.
        SetClipboardData(RegisterClipboardFormatW(u"Preferred DropEffect"), effect);
    }
    // The file stays until it is pasted somewhere; the entry leaves the list.
    RemoveCurrentItem();
    CloseClipboard();
    return true;
}

// Copies the selection, or the whole page when there is none. Plain edit mode is refused, while
// develop mode hands the work to the engine.
bool CViewerFrame::CopyCurrentPicture()
{
    // In develop mode the developed picture is copied.
    if (viewer.GetEditState() == Viewer::Developing)
        return engine && engine->CopyDevelopedImage();
    if (viewer.GetEditState() != Viewer::NotEditing)
        return false;
    Image* image = cache.GetCurrent();
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!image || entry.IsNull())
        return false;
    // Keeps an animated picture from moving on to another page while its current one is read and
    // copied; it is started again after the copy, also when that failed.
    if (picture)
        picture->StopAnimation();
    RECT crop = picture ? picture->GetSelectionRect(1) : RECT{};
    // A rectangle without width or height stands for no selection.
    const bool whole = crop.right <= crop.left || crop.bottom <= crop.top;
    int page = 0;
    if (!whole)
    {
        // The rectangle is inclusive: a selection up to the edge ends on the last column and row.
        ImageView::ImageLock lock(picture);
        page = std::max(0, image->GetCurrentPage());
        // In a picture 800 pixels wide, a right edge of 800 becomes 799, the last column. The page
        // is read first because each page can have its own size.
        crop.right = std::min<LONG>(crop.right, image->GetOriginalWidth(page) - 1);
        crop.bottom = std::min<LONG>(crop.bottom, image->GetOriginalHeight(page) - 1);
    }
    else
    {
        ImageView::ImageLock lock(picture);
        page = std::max(0, image->GetCurrentPage());
    }
    // The develop settings go along with a file that carries them.
    const CWideString settings = entry->GetDevelopSettings();
    // Empty settings are passed as null, the same as having none.
    const WCHAR* text = settings.GetText() && *settings.GetText() ? settings.GetText() : nullptr;
    // A null rectangle asks for the whole page.
    const int copied = CopyImageToClipboard(image, page, whole ? nullptr : &crop, nullptr, AfxGetResourceHandle(),
                                            viewer.GetSafeHwnd(), /*flags=*/0, text);
    if (!copied)
        ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextCopyFailed, kTextCopyFailed, MB_OK);
    if (picture)
        picture->StartAnimation();
    return copied != 0;
}

bool CViewerFrame::RateCurrentEntry(int rating)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    // The rating is the distance from the zero command, so the commands' own range sets the upper
    // limit, and 0 is valid.
    if (entry.IsNull() || rating < 0 || rating > int(kRatingFive - kRatingZero))
        return false;
    // When the rating cannot be set, nobody is told and the captions stay as they are.
    if (!entry->SetRating(rating, /*mode=*/0, /*noMark=*/0))
        return false;
    CDirRefTable changed;
    changed.Add(entry);
    if (CLumioApp* app = GetLumioApp())
        app->BroadcastEntriesChanged(changed);
    // The captions and the status bar may show the rating, so both are built anew.
    ExpandCaptions();
    UpdateStatusText();
    return true;
}

// Forgets the steps but leaves the picture on screen as it is; SavePicture and RotateCurrent load
// the file again after it.
void CViewerFrame::DiscardChanges()
{
    editHistory.Reset();
    pictureModified = false;
}

// Explorer's setting for the current user. A missing key or value counts as extensions being
// shown.
bool CViewerFrame::IsHideFileExtensionOn()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // The size limits the read to four bytes; a longer value makes the query fail and gives false.
    DWORD value = 0, size = sizeof value, type = 0;
    const bool on = RegQueryValueExW(key, u"HideFileExt", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
                        ERROR_SUCCESS &&
                    value != 0;
    RegCloseKey(key);
    return on;
}

namespace
{
// The extension from the last dot on, when that dot comes after the first character.
std::u16string ExtensionOfName(const std::u16string& name)
{
    // "a.tar.gz" gives ".gz" and ".profile" gives nothing, since its one dot is the first
    // character and the whole is a name.
    const size_t dot = name.find_last_of(u'.');
    return dot == std::u16string::npos || dot == 0 ? std::u16string() : name.substr(dot);
}
} // namespace

// With extensions hidden, "trip.jpg" is offered as "trip"; otherwise the name is offered whole.
// NameToUse puts the extension back.
std::u16string CViewerFrame::NameToOffer(const std::u16string& fileName, bool hideExtension)
{
    const std::u16string extension = hideExtension ? ExtensionOfName(fileName) : std::u16string();
    return fileName.substr(0, fileName.size() - extension.size());
}

// For "trip.jpg" with extensions hidden, "beach" becomes "beach.jpg" and "beach.jpg" stays as
// typed. "beach.png" becomes "beach.png.jpg", because the extension set aside is not replaced, and
// "beach.JPG" gets ".jpg" added too.
std::u16string CViewerFrame::NameToUse(const std::u16string& fileName, const std::u16string& typed, bool hideExtension)
{
    const std::u16string aside = hideExtension ? ExtensionOfName(fileName) : std::u16string();
    // Extensions compare with their case, as names do here.
    if (aside.empty() || ExtensionOfName(typed) == aside)
        return typed;
    return typed + aside;
}

// Asks for a name, renames the file, then brings the entry, the other frames and the strip up to
// date. True is returned only when the file was renamed.
bool CViewerFrame::RenameCurrentEntry()
{
    if (viewer.GetEditState() != Viewer::NotEditing)
        return false;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || !entry->CanRename())
        return false;
    const std::u16string path = PathOf(entry);
    const size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return false;
    const std::u16string fileName = path.substr(slash + 1);
    const bool hide = IsHideFileExtensionOn();
    const std::u16string offered = NameToOffer(fileName, hide);
    WCHAR buffer[MAX_PATH] = {};
    // The buffer starts zeroed and at most MAX_PATH - 1 characters are copied, so it stays
    // terminated; a longer name is offered cut short.
    std::copy_n(offered.c_str(), std::min<size_t>(offered.size(), MAX_PATH - 1), buffer);
    modalDialogUp = true;
    const INT_PTR answer = RenameItemDialog(LibraryTexts("Foundation"), viewer.GetSafeHwnd(), buffer);
    modalDialogUp = false;
    if (answer != IDOK)
        return false;
    // `hide` must be the value used for the offer: reading the setting again could differ and add
    // or lose an extension.
    const std::u16string newName = NameToUse(fileName, buffer, hide);
    // The folder part keeps its slash, so "/photos/trip.jpg" with "beach.jpg" gives
    // "/photos/beach.jpg".
    const std::u16string newPath = path.substr(0, slash + 1) + newName;
    // Nothing holds the file while it is renamed.
    if (picture)
        picture->StopRenderThread();
    StopLoader();
    background.Stop();
    CFileOperation request;
    request.kind = CFileOperation::kRename;
    // Typed by the user: a changed extension is asked about first.
    request.flags = FOP_INTERACTIVE_RENAME;
    request.newName = CWideString(newName.c_str());
    request.host.owner = viewer.GetSafeHwnd();
    request.AddEntry(entry);
    const int result = fileops::RunFileOperation(&request, data, nullptr, {});
    if (result == CFileOperation::kDone)
    {
        // The file has its new name by now; this makes the entry follow. The data manager does it
        // where the entry has one, otherwise the entry takes the name and path directly.
        if (CDataManager* dm = entry->GetDataManager())
            dm->RenameEntry(entry, newName.c_str(), newPath.c_str());
        else
            entry->Rename(newName.c_str(), newPath.c_str(), nullptr);
        CDirRefTable renamed;
        renamed.Add(entry);
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastEntriesChanged(renamed);
        // The strip is filled again from the same list, so that it shows the new name.
        if (pane)
        {
            pane->ClearEntries();
            pane->SetEntries(entries, StripMode());
        }
    }
    // The picture shown again, under its name (the title, the status bar, the captions).
    ShowItem(current, /*reload=*/true);
    // The reload above also runs after a failed rename, because decoding was stopped for the
    // attempt and the picture has to come back.
    return result == CFileOperation::kDone;
}

// Returns true once the operation was run, even if single files failed; false means that it was
// refused or cancelled before. The stops and restarts around it mirror those of
// DeleteCurrentEntry.
bool CViewerFrame::CopyOrMoveCurrentEntry(bool move)
{
    if (viewer.GetEditState() != Viewer::NotEditing)
        return false;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    // Unsaved changes are settled first; cancelling that question or a failed save ends the
    // command with nothing copied or moved.
    if (entry.IsNull() || !CanLeaveCurrentItem(nullptr))
        return false;
    const bool slideShowRan = slideShowRunning;
    StopSlideShow();
    // A copy only reads the file, so the background work is stopped just for a move.
    if (move)
        background.Stop();
    CFileOperation request;
    request.kind = move ? CFileOperation::kMove : CFileOperation::kCopy;
    request.host.owner = viewer.GetSafeHwnd();
    request.AddEntry(entry);
    COptions* options = viewer.GetOptions();
    // The dialog works on the same request that is run afterwards, so the request has to outlive
    // it.
    CMoveCopyExtractFilesToDlg dialog({.parent = CWnd::FromHandle(viewer.GetSafeHwnd()),
                                       .kind = move ? CMoveCopyExtractFilesToDlg::kMoveTo
                                                    : CMoveCopyExtractFilesToDlg::kCopyTo,
                                       .request = &request,
                                       .host = &viewer,
                                       .dataManager = data,
                                       .options = options});
    modalDialogUp = true;
    const INT_PTR answer = dialog.DoModal();
    modalDialogUp = false;
    if (answer != IDOK)
    {
        if (slideShowRan && entries.GetCount() > 1)
            StartSlideShow();
        return false;
    }
    // Left until the dialog was confirmed, so that a cancelled move does not interrupt the decode.
    if (move && picture)
        picture->StopRenderThread();
    StopLoader();
    const std::u16string target = dialog.GetDestination();
    fileops::RunWithProgress(request, target.c_str(),
                             {.owner = viewer.GetSafeHwnd(), .dataManager = data, .options = options});
    CDirRefTable created, removed;
    // What really happened is read back from the request, so the frames hear of the files that
    // were created or removed, not of those that were meant to be.
    fileops::CollectFileOperationResults(request, false, &created, &removed, nullptr, nullptr);
    if (CLumioApp* app = GetLumioApp())
    {
        // New entries are announced with the destination folder, which is null without a data
        // manager.
        if (created.GetCount() > 0)
            app->BroadcastEntriesAdded(data ? data->GetDirEntry(target.c_str()) : DirEntryRefCountPtr(), created,
                                       /*flag=*/0);
        if (move && removed.GetCount() > 0)
            app->BroadcastEntriesDeleted(removed);
    }
    if (options && options->GetViewerOptions().Lock()->exitAfterDelete)
    {
        LeaveToBrowser();
        return true;
    }
    // After a move the entry on show no longer exists at its old place and leaves the list here;
    // after a copy it normally stays.
    DropVanishedEntries();
    if (slideShowRan && entries.GetCount() > 1)
        StartSlideShow();
    // A decode the move stopped goes on.
    if (!move || current >= 0)
        ReloadImage(/*refit=*/false, /*keepZoom=*/true);
    return true;
}

// Checks two entries, the one decoded ahead and the one on show, rather than the whole list, which
// would mean a disk access for each file.
void CViewerFrame::DropVanishedEntries()
{
    if (!IsWindowVisible(viewer.GetSafeHwnd()))
        return;
    const int ahead = cache.GetAheadIndex();
    // The index comes from the cache and may be out of step with the list, so it is checked
    // against the count before use. The entry on show is left to the test below, which also moves
    // the viewer on.
    if (ahead >= 0 && ahead != current && ahead < entries.GetCount() && !entries.GetAt(ahead)->Exists(TRUE, FALSE))
        RemoveEntryAt(ahead);
    // With entries but none on show, the first one is taken, and the test below then checks that
    // it exists.
    if (current < 0 && entries.GetCount() > 0)
        current = 0;
    const DirEntryRefCountPtr shown = GetCurrentEntry();
    if (shown.IsNull() || !shown->Exists(TRUE, FALSE))
        RemoveCurrentItem();
    UpdateStatusText();
}
