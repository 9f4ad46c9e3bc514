/*
 * Turns the browser's selection into something opened: in the viewer, in a configured photo
 * editor, or in the program the desktop has for the file. A command enters at OnCmdMsg, goes
 * through the message map to its handler, and passes to next when the map does not take it. The
 * viewer paths (ViewSelection, OpenFromDialog, RouteToEditor) each fill a ViewEntriesRequest and
 * end in browser.ViewEntries. The editor paths look their editor up in the list given at
 * construction, which may be null. The methods that do the work test the selection again and
 * return FALSE when they can do nothing, whatever the update handlers enabled.
 */
#include "Products/Lumio/browser/BrowserOpenCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/PathUtil.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SelectionProperties.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/media/SoundFile.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/ConfigPhotoEditors.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PhotoEditorList.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/EditorLaunch.h"
#include "Products/Lumio/properties/AudioAnnotationEditor.h"

namespace
{
// A folder on a fixed drive that is there.
bool IsFixedFolder(const std::u16string& path)
{
    // An empty path is asked about as well, which does no harm: the next test turns it away
    // whatever the call returned.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // GetDriveTypeW wants a volume root, not a folder. For D:\Photos\Trip the root is D:\, and a
    // removable or network drive there makes the answer false.
    WCHAR root[MAX_PATH + 1] = {};
    return GetVolumePathNameW(path.c_str(), root, MAX_PATH) && GetDriveTypeW(root) == DRIVE_FIXED;
}

void Warn(HWND owner, UINT text, const CString& caption)
{
    MessageBoxW(owner, LoadAppString(text).GetString(), caption.GetString(), MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

// The focus is matched by unique ID, not by pointer. Without a focus, or with one outside the
// selection, request.focus keeps the value it was constructed with.
ViewEntriesRequest ViewRequestOfSelection(const CDirRefTable& selection, const DirEntryRefCountPtr& focus)
{
    ViewEntriesRequest request;
    request.entries = selection;
    // A null focus ends the loop before its first pass. Null entries are stepped over but still
    // count, so the index fits request.entries, which is the selection unchanged.
    for (int i = 0; !focus.IsNull() && i < selection.GetCount(); ++i)
        if (!selection.GetAt(i).IsNull() && selection.GetAt(i)->GetUniqueID() == focus->GetUniqueID())
        {
            request.focus = i;
            break;
        }
    // Two or more selected entries are shown alone. A single one leaves the flag at 0, so the
    // viewer is not held to that one picture.
    request.showOnly = selection.GetCount() > 1 ? 1 : 0;
    return request;
}

// Both view commands run OnView, but ID_VIEWIMAGES stays enabled whatever is selected while
// ID_VIEWIMAGE depends on the selection. OnUpdateEditor serves the default editor and the whole
// editor range, and tells them apart by the command ID in the CCmdUI.
BEGIN_MESSAGE_MAP(CBrowserOpenCommands, CCmdTarget)
ON_COMMAND(ID_VIEWIMAGE, OnView)
ON_COMMAND(ID_VIEWIMAGES, OnView)
ON_UPDATE_COMMAND_UI(ID_VIEWIMAGE, OnUpdateView)
ON_UPDATE_COMMAND_UI(ID_VIEWIMAGES, OnUpdateAlways)
ON_COMMAND(ID_FILE_OPEN1, OnOpen)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN1, OnUpdateAlways)
ON_COMMAND_RANGE(ID_FILE_SHELLOPEN, ID_FILE_SHELLEDIT, OnShellVerb)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_SHELLOPEN, ID_FILE_SHELLEDIT, OnUpdateShellVerb)
ON_COMMAND(ID_OPEN_IN_DEFAULT_EDITOR, OnOpenInDefaultEditor)
ON_UPDATE_COMMAND_UI(ID_OPEN_IN_DEFAULT_EDITOR, OnUpdateEditor)
ON_COMMAND(ID_CONFIGURE_EDITORS, ConfigureEditors)
ON_UPDATE_COMMAND_UI(ID_CONFIGURE_EDITORS, OnUpdateAlways)
ON_COMMAND(ID_IMAGEAUDIO_EDIT, OnEditSound)
ON_UPDATE_COMMAND_UI(ID_IMAGEAUDIO_EDIT, OnUpdateEditSound)
ON_COMMAND(ID_TOOLS_EDIT_IMAGE, OnEditImage)
ON_UPDATE_COMMAND_UI(ID_TOOLS_EDIT_IMAGE, OnUpdateEditImage)
ON_COMMAND(ID_EDIT_AS_NEEDED, OnEditAsNeeded)
ON_UPDATE_COMMAND_UI(ID_EDIT_AS_NEEDED, OnUpdateAlways)
ON_COMMAND(ID_RAWEDIT, OnDevelop)
ON_UPDATE_COMMAND_UI(ID_RAWEDIT, OnUpdateDevelop)
ON_COMMAND_RANGE(ID_FIRST_EDITOR, ID_LAST_EDITOR, OnEditor)
ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_EDITOR, ID_LAST_EDITOR, OnUpdateEditor)
END_MESSAGE_MAP()

CBrowserOpenCommands::CBrowserOpenCommands(const BrowserOpenCommandsOptions& options)
    : browser(*options.browser), next(options.next), editors(options.editors)
{
}

BOOL CBrowserOpenCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // A command counts as handled here even when its update handler disables it, so next does not
    // get to enable it again.
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return next && next->OnCmdMsg(id, code, extra, handlerInfo);
}

void CBrowserOpenCommands::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

void CBrowserOpenCommands::OnUpdateView(CCmdUI* ui)
{
    const CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    // All the tests must hold at once: one folder or one entry that no longer exists disables the
    // command, while a single picture among other files is enough.
    ui->Enable(p && !p->AnyFolder() && p->AnyPicture() && p->AllExist());
}

CDirRefTable CBrowserOpenCommands::ActiveListSelection(bool* fromBasket) const
{
    // The basket is known to CBrowserFrame alone. With another kind of browser the plain active
    // selection is used and the basket flag stays false.
    auto* frame = dynamic_cast<CBrowserFrame*>(&browser);
    const bool basket = frame && frame->IsImageBasketActive();
    CDirRefTable chosen = frame ? frame->ActiveListSelection() : browser.ActiveSelection();
    // The caller may pass null when the source does not matter. An active basket with nothing
    // chosen in it reports false, so callers can read true as "there are entries, and they come
    // from the basket".
    if (fromBasket)
        *fromBasket = basket && chosen.GetCount() > 0;
    return chosen;
}

BOOL CBrowserOpenCommands::ViewSelection()
{
    const CDirRefTable selection = ActiveListSelection();
    if (selection.GetCount() == 0)
        return FALSE;
    return browser.ViewEntries(ViewRequestOfSelection(selection, browser.ActiveFocus()));
}

// Tries the stored default folder first, then the Pictures folder. The result is empty when
// neither gives a path, and OpenFromDialog then passes no initial folder.
std::u16string CBrowserOpenCommands::OpenDialogFolder()
{
    COptions* store = browser.GetOptions();
    std::u16string folder;
    if (store)
    {
        // The list comes back as an allocation this method must release with ShellFree, whether or
        // not a path can be made from it.
        ITEMIDLIST* list = nullptr;
        if (store->GetBrowserOptions().Lock()->GetDefaultFolder(&list) && list)
        {
            WCHAR path[MAX_PATH + 1] = {};
            // A shell folder without a file system path makes this call fail. The folder then
            // stays empty and is rejected by IsFixedFolder like a missing one.
            if (SHGetPathFromIDListW(list, path))
                folder = path;
            ShellFree(list);
        }
    }
    if (IsFixedFolder(folder))
        return folder;
    // Gone, or on a drive that comes and goes: the Pictures folder from now on.
    folder.clear();
    LPITEMIDLIST pictures = nullptr;
    if (GetMyPicturesPIDL(&pictures) && pictures)
    {
        // The stored setting is replaced, not just overridden for this call. The item list has to
        // stay alive through this and the path lookup, hence the ShellFree at the end.
        if (store)
            store->GetBrowserOptions().Lock()->SetDefaultFolder(pictures);
        WCHAR path[MAX_PATH + 1] = {};
        if (SHGetPathFromIDListW(pictures, path))
            folder = path;
        ShellFree(pictures);
    }
    return folder;
}

// Runs the open dialog, then shows the chosen pictures in the viewer. Cancelling, choosing nothing
// that opens as a picture and a failing viewer all give FALSE.
BOOL CBrowserOpenCommands::OpenFromDialog()
{
    const std::u16string folder = OpenDialogFolder();
    COptions* store = browser.GetOptions();
    int filter = 0;
    bool preview = true;
    if (store)
    {
        // The locked options live in this small block so that they are let go before the modal
        // dialog runs. They are locked afresh afterwards to store the new values.
        auto options = store->GetBrowserOptions().Lock();
        filter = options->openDialogDefaultFilter;
        preview = options->showOpenDialogPreview != 0;
    }
    CImageOpenDialog dialog;
    // The dialog's own template and texts.
    dialog.module = LibraryTexts("Foundation");
    dialog.owner = browser.GetSafeHwnd();
    dialog.multiple = true;
    dialog.previewOn = preview;
    // A stored filter outside 0 to kMostFilterSetting falls back to 0, so -1 selects filter 0.
    dialog.filterIndex = filter >= 0 && filter <= kMostFilterSetting ? filter : 0;
    // The dialog gets a pointer into folder's own buffer, so folder must stay unchanged and in
    // scope until DoModal has returned.
    dialog.initialFolder = folder.empty() ? nullptr : folder.c_str();
    const CString title = LoadAppString(kTextOpenTitle);
    // The count given to lstrcpynW includes the terminator: at most kTitleLength characters are
    // copied, and a longer title is cut.
    lstrcpynW(dialog.title, title.GetString(), CImageOpenDialog::kTitleLength + 1);
    const CString caption = LoadAppString(kTextProduct);
    const bool ok = dialog.DoModal();
    if (!ok)
    {
        // A plain cancel is silent. The warning is for a dialog that ended without a result after
        // skipping files.
        if (dialog.skipped)
            Warn(browser.GetSafeHwnd(), kTextNothingOpens, caption);
        return FALSE;
    }
    if (store)
    {
        // Reached after OK alone, so cancelling leaves the stored filter and preview setting as
        // they were.
        auto options = store->GetBrowserOptions().Lock();
        options->openDialogDefaultFilter = dialog.filterIndex;
        options->showOpenDialogPreview = dialog.previewOn ? 1 : 0;
    }
    // Without a database no path yields an entry, and the call ends in the warning below.
    CDataManager* data = browser.GetDatabase();
    ViewEntriesRequest request;
    request.showOnly = 1;
    // The dialog hands its files back last first: the viewer pages in the dialog's order.
    for (auto path = dialog.chosen.rbegin(); path != dialog.chosen.rend(); ++path)
        if (DirEntryRefCountPtr entry = data ? data->GetDirEntry(path->c_str()) : DirEntryRefCountPtr();
            !entry.IsNull() && entry->IsImage())
            request.entries.Add(entry);
    // Files that give no entry or are no picture are dropped without a word. The user is told only
    // when none is left.
    if (request.entries.GetCount() == 0)
    {
        Warn(browser.GetSafeHwnd(), kTextNothingOpens, caption);
        return FALSE;
    }
    return browser.ViewEntries(request);
}

void CBrowserOpenCommands::OnUpdateShellVerb(CCmdUI* ui)
{
    const CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    // Exactly one item, and it must be a file: OpenWithDefaultProgram opens just the first entry.
    ui->Enable(p && p->GetCount() == 1 && p->AnyFile());
}

BOOL CBrowserOpenCommands::OpenWithDefaultProgram()
{
    const CDirRefTable selection = browser.ActiveSelection();
    if (selection.GetCount() == 0 || selection.GetAt(0).IsNull())
        return FALSE;
    const DirEntryRefCountPtr& entry = selection.GetAt(0);
    // Archives count as folders here, and so does a shortcut to either one.
    if (entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE))
        return FALSE;
    CWideString local;
    std::u16string path;
    if (entry->GetLocalPath(local, /*flags=*/2) && local.GetText())
        path = local.GetText();
    // The limit also protects the buffer below: the folder part of a path of at most MAX_PATH
    // characters fits in MAX_PATH + 1 with its terminator.
    if (path.empty() || path.size() > MAX_PATH)
        return FALSE;
    // The desktop has no edit verb: both open the file with its program.
    WCHAR folder[MAX_PATH + 1] = {};
    GetFolderOfPath(path.c_str(), folder, MAX_PATH + 1);
    return OpenFileWithDefault(browser.GetSafeHwnd(), path.c_str(), folder, u"open") ? TRUE : FALSE;
}

void CBrowserOpenCommands::OnOpenInDefaultEditor()
{
    if (IsFeatureAvailable(kFeatureEditing))
        OpenInEditor(ID_OPEN_IN_DEFAULT_EDITOR);
}

namespace
{
// Used both to enable a command and to run it, so the two agree on the editor. The default index
// is read at each call, which lets a changed default take effect at once. Null means no list or no
// such editor, and callers must test for it.
const PhotoEditor* EditorOf(const CPhotoEditorList* editors, UINT id)
{
    if (!editors)
        return nullptr;
    return id == CBrowserOpenCommands::ID_OPEN_IN_DEFAULT_EDITOR ? editors->GetAt(editors->GetDefaultIndex())
                                                                 : editors->GetByCommandId(id);
}
} // namespace

void CBrowserOpenCommands::OnUpdateEditor(CCmdUI* ui)
{
    const PhotoEditor* editor = EditorOf(editors, ui->m_nID);
    ui->Enable(editor && EditorTakesSelection(*editor, browser.ActiveSelection()));
}

BOOL CBrowserOpenCommands::OpenInEditor(UINT id)
{
    const PhotoEditor* editor = EditorOf(editors, id);
    if (!editor)
        return FALSE;
    // The editor gets the entries it can take, not the whole selection. If two of five suit it,
    // those two are launched; the message appears when none do.
    const CDirRefTable kept = EntriesForEditor(*editor, browser.ActiveSelection());
    if (kept.GetCount() == 0)
    {
        MessageBoxW(browser.GetSafeHwnd(), LoadAppString(kTextNothingToEdit).GetString(),
                    LoadAppString(kTextProduct).GetString(), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    // Follows the ShellExecute convention, where values up to 32 are errors: 2 gives FALSE, 33
    // gives TRUE.
    return LaunchEditor(browser.GetSafeHwnd(), kept, *editor) > 32 ? TRUE : FALSE;
}

// ---- editing in the viewer ------------------------------------------------------------

namespace
{
// A shortcut's target; the shortcut itself when the target does not resolve.
DirEntryRefCountPtr Followed(const DirEntryRefCountPtr& entry)
{
    // Null comes back as null, so callers test the result before using it.
    if (entry.IsNull() || !entry->IsShortcut())
        return entry;
    DirEntryRefCountPtr target;
    entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
    return target.IsNull() ? entry : target;
}

// The entry must not be null. One without a parent counts as outside any archive.
bool InsideArchive(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, /*followShortcut=*/TRUE);
    return !parent.IsNull() && parent->IsArchiveFolder(/*followShortcut=*/TRUE);
}

bool IsFolderItem(const DirEntryRefCountPtr& entry)
{
    return entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE) != FALSE;
}

// What the viewer edits: a writable still picture of a known kind that
// lies in no archive (the edit is written back beside it).
bool Editable(const DirEntryRefCountPtr& item)
{
    // Every test looks at the shortcut's target, since that is the file to be written. The null
    // test has to stay first because the others dereference the entry.
    const DirEntryRefCountPtr entry = Followed(item);
    return !entry.IsNull() && !IsFolderItem(entry) && entry->HasImageInfo() && !selectionproperties::IsMedia(*entry.Get()) &&
           entry->IsImage() && !entry->IsReadOnly(/*loadPolicy=*/1) && !InsideArchive(entry);
}
} // namespace

// One developable entry is enough to enable the command. Archives are not looked at here;
// RouteToEditor tests for them through Editable when the command runs.
bool AnyDevelopable(const CDirRefTable& selection)
{
    for (int i = 0; i < selection.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = Followed(selection.GetAt(i));
        if (entry.IsNull() || IsFolderItem(entry) || !entry->IsImage() || selectionproperties::IsMedia(*entry.Get()) ||
            entry->IsReadOnly(/*loadPolicy=*/1))
            continue;
        // A file with several pages is passed over, while one whose count cannot be read is taken
        // as a single page. For a selection of a 3-page file and a 1-page file, the second makes
        // the answer true.
        int pages = 0;
        if (!entry->GetPageCount(&pages, /*loadPolicy=*/0) || pages <= 1)
            return true;
    }
    return false;
}

void CBrowserOpenCommands::OnDevelop()
{
    if (IsFeatureAvailable(kFeatureDevelop))
        RouteToEditor(kRouteDevelop);
}

void CBrowserOpenCommands::OnUpdateDevelop(CCmdUI* ui)
{
    // The feature is tested first, so the selection is not walked when developing is unavailable.
    ui->Enable(IsFeatureAvailable(kFeatureDevelop) && AnyDevelopable(browser.ActiveSelection()));
}

void CBrowserOpenCommands::OnUpdateEditImage(CCmdUI* ui)
{
    const CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    ui->Enable(p && p->AnyRotatable());
}

// Works in four steps: check that editing may start, choose the entries the viewer gets, find the
// index to start at, and settle between editing and developing. A refusal at any step shows its
// message, if it has one, before returning FALSE.
BOOL CBrowserOpenCommands::RouteToEditor(int routing)
{
    const HWND owner = browser.GetSafeHwnd();
    // Without an app object there are no viewers to ask and the routing goes on.
    if (CLumioApp* app = GetLumioApp(); app && !app->CheckViewersForEdit(owner))
        return FALSE;
    if (!IsFeatureAvailable(kFeatureEditing))
        return FALSE;
    const bool develops = IsFeatureAvailable(kFeatureDevelop) != 0;
    const CString caption = LoadAppString(kTextProduct);
    // Each refusal has two texts, so that the message does not speak of developing when that
    // feature is unavailable. It returns FALSE so a caller can return it directly.
    const auto refuse = [&](UINT text, UINT textWithoutDeveloping) {
        Warn(owner, develops ? text : textWithoutDeveloping, caption);
        return FALSE;
    };
    bool fromBasket = false;
    const CDirRefTable selection = ActiveListSelection(&fromBasket);
    // One item: a folder (its pictures are edited), or a picture to edit.
    const DirEntryRefCountPtr only = selection.GetCount() == 1 ? Followed(selection.GetAt(0)) : DirEntryRefCountPtr();
    const bool onlyFolder = !only.IsNull() && IsFolderItem(only);
    // A single item is judged before any list is built: a folder is refused when it lies in an
    // archive, a picture when it is not Editable. Several entries are not refused here, as the
    // search below needs just one that can be edited.
    if (selection.GetCount() == 1 && (only.IsNull() || (onlyFolder ? InsideArchive(only) : !Editable(only))))
        return refuse(kTextCannotEdit, kTextCannotEditOnly);
    ViewEntriesRequest request;
    // Several chosen, or chosen in the image basket: those alone.
    if (selection.GetCount() > 1 || fromBasket)
    {
        request.entries = selection;
        request.showOnly = 1;
    }
    else if (IBrowserFolderView* view = browser.GetFolderView())
        request.entries = view->GetShownEntries();
    // -1 means nothing found yet. Without a folder view the entries stay empty, and the check
    // after the search catches that.
    int start = -1;
    if (!only.IsNull() && !onlyFolder)
    {
        // The one picture: the viewer starts at the focused one.
        start = 0;
        // If the focus is not among the entries, start stays 0. With A, B and C shown and C
        // focused, start becomes 2.
        const DirEntryRefCountPtr focus = browser.ActiveFocus();
        for (int i = 0; !focus.IsNull() && i < request.entries.GetCount(); ++i)
            if (!request.entries.GetAt(i).IsNull() && request.entries.GetAt(i)->GetUniqueID() == focus->GetUniqueID())
            {
                start = i;
                break;
            }
    }
    else
        for (int i = 0; i < request.entries.GetCount() && start < 0; ++i)
            if (Editable(request.entries.GetAt(i)))
                start = i;
    // Both halves are needed: -1 comes from a search without a hit, while a single picture sets
    // start to 0 even when the entries are empty, and 0 >= 0 then refuses it.
    if (start < 0 || start >= request.entries.GetCount())
    {
        if (request.entries.GetCount() == 0)
            Warn(owner, kTextNothingEditable, caption);
        else if (request.entries.GetCount() == 1)
            refuse(kTextCannotEdit, kTextCannotEditOnly);
        else
            refuse(kTextNoneEditable, kTextNoneEditableOnly);
        return FALSE;
    }
    request.focus = start;
    int mode = routing;
    if (mode == kRouteAsNeeded)
    {
        // Several pages are edited; one is developed. The pages are read
        // from the file when the catalog does not know them yet.
        int pages = 0;
        const DirEntryRefCountPtr at = Followed(request.entries.GetAt(start));
        // The target of a shortcut is counted, not the shortcut. A 4-page file goes to editing;
        // one page, or a count that cannot be read, goes to developing.
        mode = at->GetPageCount(&pages, /*loadPolicy=*/0) && pages > 1 ? kRouteEdit : kRouteDevelop;
    }
    // Exactly one of the two flags is set. A develop request without the feature ends in the
    // ordinary edit instead of being refused.
    if (mode == kRouteDevelop && develops)
        request.forceAgain = 1;
    else
        request.force = 1;
    return browser.ViewEntries(request);
}

namespace
{
// The first selected entry when it is a picture (not a folder, not a sound or a video).
DirEntryRefCountPtr SoundPicture(const CDirRefTable& selection)
{
    if (selection.GetCount() == 0 || selection.GetAt(0).IsNull())
        return {};
    const DirEntryRefCountPtr& entry = selection.GetAt(0);
    if (entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/FALSE) || !entry->IsImage())
        return {};
    return entry;
}
} // namespace

void CBrowserOpenCommands::OnUpdateEditSound(CCmdUI* ui) { ui->Enable(!SoundPicture(browser.ActiveSelection()).IsNull()); }

// Edits the sound of the first selected picture. The result says whether the dialog was confirmed;
// the refresh after it happens either way.
BOOL CBrowserOpenCommands::EditSound()
{
    const DirEntryRefCountPtr entry = SoundPicture(browser.ActiveSelection());
    if (entry.IsNull())
        return FALSE;
    const HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // Used for the journal line, which names the selected entry itself and not a shortcut's
    // target.
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    const BOOL confirmed =
        EditAudioAnnotation(entry, media::MakeTemporarySoundFile(), CWnd::FromHandle(browser.GetSafeHwnd()));
    ::SetCursor(before);
    // The sound beside the picture may be new, changed or gone.
    if (CAsset* asset = entry->GetAsset())
        asset->HasAudio(/*skip=*/false, /*force=*/true);
    // Views are told after a cancel too. The dialog's answer decides just the journal word and the
    // return value.
    CDirRefTable changed;
    changed.Add(entry);
    browser.AnnounceEntriesChanged(changed);
    NoteFrameJournal(std::u16string(u"browser sound edited ") + (confirmed ? u"ok " : u"cancelled ") +
                     (path.GetText() ? path.GetText() : u""));
    return confirmed;
}

void CBrowserOpenCommands::ConfigureEditors()
{
    if (!editors)
        return;
    CConfigPhotoEditors dialog(CWnd::FromHandle(browser.GetSafeHwnd()));
    // The dialog must have the list before it runs. This is the list EditorOf searches.
    dialog.SetEditorList(editors);
    dialog.DoModal();
}
