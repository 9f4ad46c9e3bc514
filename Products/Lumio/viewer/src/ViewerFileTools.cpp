// The file tools on the entry on show: the batch tools on a list of that one
// entry, their results told to every frame and the picture read again, and
// the move of the entry into the private folders.
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "FrameSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ShellRoutines.h"
#include "Common/items/VirtualFolder.h"
#include "Common/ui/NoShowMessageBox.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/OrphanHandler.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"

#include <unistd.h>

#include <algorithm>

using viewer::frame::PathOf;

namespace viewerfiletools
{
// Holds the one runner for the whole program as a function-local static, returned by reference so
// that the setter and the getter share it. It is null until SetFileToolRunner is called, and
// RunFileTool tests for that.
viewer::FileToolRunner& Runner()
{
    static viewer::FileToolRunner runner = nullptr;
    return runner;
}

// One row ties a viewer command to its browser command and to the feature number that
// IsFileToolEnabled asks about.
struct ToolRow
{
    UINT command;
    UINT tool;   // the browser's command of the same tool
    int feature; // -1: none
};
// The move into the private folders has tool 0 because no batch tool stands behind it; its row is
// here for the feature check. A new command needs a row, or IsFileToolEnabled refuses it.
constexpr ToolRow kTools[] = {
    {viewer::kToolConvert, browser::kBatchConvert, -1},
    {viewer::kToolTimeStamp, browser::kBatchTimeStamp, -1},
    {viewer::kToolRotateFlip, browser::kBatchRotateFlip, -1},
    {viewer::kToolExposure, browser::kBatchExposure, 40},
    {viewer::kToolResize, browser::kBatchResize, -1},
    {viewer::kToolSetMetadata, browser::kBatchSetMetadata, 41},
    {viewer::kToolRename, browser::kBatchRename, -1},
    {viewer::kToolIccProfile, browser::kBatchIccProfile, 39},
    {viewer::kToolBatchProcess, browser::kBatchProcess, 38},
    {viewer::kToolRawExport, browser::kBatchRawExport, 37},
    {viewer::kMoveToPrivate, 0, 33},
};

// Returns a pointer into the static table, so it stays valid and must not be freed. An unknown
// command gives null, which callers have to test.
const ToolRow* RowOf(UINT command)
{
    const auto it = std::find_if(std::begin(kTools), std::end(kTools), [&](const ToolRow& r) { return r.command == command; });
    return it == std::end(kTools) ? nullptr : it;
}

// The result may be null, for a null entry or when GetParent sets nothing, so callers check it
// before use.
DirEntryRefCountPtr ParentOf(const DirEntryRefCountPtr& entry)
{
    DirEntryRefCountPtr parent;
    if (!entry.IsNull())
        entry->GetParent(parent, FALSE);
    return parent;
}

// The folder of the disk that holds the entry may take new files and lose
// old ones: it is there, not marked read-only, and this user may write it.
bool FolderMayChange(const DirEntryRefCountPtr& folder)
{
    if (folder.IsNull())
        return false;
    const std::u16string path = PathOf(folder);
    // An empty path gets the invalid attributes without asking the disk, so it ends in the same
    // refusal as a folder that is gone.
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    return ::access(win32::Utf16ToUtf8(path).c_str(), W_OK) == 0;
}

// The private folders' root, or one of its archives.
bool IsPrivateFolder(const DirEntryRefCountPtr& folder)
{
    // An entry without a parent counts as not private, which leaves the move into the private
    // folders enabled for it.
    if (folder.IsNull())
        return false;
    if (folder->IsPrivateFoldersEntry())
        return true;
    const int kind = folder->GetFolderKind();
    return kind == FOLDER_PRIVATE_ROOT || kind == FOLDER_PRIVATE_ARCHIVE;
}

// Compares paths and not entry pointers, so another entry object for the same file still matches.
// The comparison is exact, letter case included, and null entries in the table are skipped.
bool Holds(const CDirRefTable& table, const std::u16string& path)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (!table.GetAt(i).IsNull() && PathOf(table.GetAt(i)) == path)
            return true;
    return false;
}
} // namespace viewerfiletools

namespace viewer
{
using namespace viewerfiletools;

// Gives 0 both for an unknown command and for kMoveToPrivate; RunFileTool therefore handles the
// move before it calls this.
UINT BatchToolOfCommand(UINT command)
{
    const ToolRow* row = RowOf(command);
    return row ? row->tool : 0;
}

// The result -1 does not tell an unknown command from a known one that needs no feature.
int FileToolFeature(UINT command)
{
    const ToolRow* row = RowOf(command);
    return row ? row->feature : -1;
}

void SetFileToolRunner(FileToolRunner runner) { Runner() = runner; }
FileToolRunner GetFileToolRunner() { return Runner(); }

namespace
{
// Same pattern as Runner: one static slot, null until set, reached by the setter and getter below.
RawOptionsRunner& OptionsRunner()
{
    static RawOptionsRunner runner = nullptr;
    return runner;
}
} // namespace
void SetRawOptionsRunner(RawOptionsRunner runner) { OptionsRunner() = runner; }
RawOptionsRunner GetRawOptionsRunner() { return OptionsRunner(); }
} // namespace viewer

using namespace viewerfiletools;

// Goes from cheap tests to costly ones: the table row, the edit state and the feature first, then
// the entry, the image and the folder on disk. RunFileTool and MoveCurrentToPrivateFolder call it
// again before they act, so a command sent while its menu item is stale is still refused.
bool CViewerFrame::IsFileToolEnabled(UINT command)
{
    const ToolRow* row = RowOf(command);
    if (!row || viewer.GetEditState() != Viewer::NotEditing)
        return false;
    // A negative feature skips the question: resize, with -1, goes straight on, while exposure
    // asks for feature 40.
    if (row->feature >= 0 && !IsFeatureAvailable(row->feature))
        return false;
    const DirEntryRefCountPtr shown = GetCurrentEntry();
    if (shown.IsNull())
        return false;
    // RunFileTool maps the shown entry through the same call, so the entry judged here is the one
    // the tool is given.
    const DirEntryRefCountPtr entry = browser::BatchToolEntry(shown);
    const DirEntryRefCountPtr folder = ParentOf(entry);
    Image* image = cache.GetCurrent();
    // Zero stands for no picture: without a current image in the cache it stays 0, and
    // picturePresent below becomes false.
    int imageType = 0;
    bool firstInfoFlag = false;
    if (image)
    {
        // The lock covers just the two reads and ends with this block, so it is not held during
        // the disk queries that follow.
        ImageView::ImageLock lock(picture);
        imageType = image->GetImageType();
        firstInfoFlag = image->HasImageInfoFlag();
    }
    // A picture of its own file: the tools read and write files on the disk.
    const bool picturePresent = imageType != 0 && !plugInShown && !viewer::frame::IsArchiveMember(entry);
    switch (command)
    {
    case viewer::kToolConvert: return picturePresent && FolderMayChange(folder);
    case viewer::kToolRotateFlip:
    case viewer::kToolExposure:
    case viewer::kToolResize:
    // Raw files are refused for these four tools, but not for converting, which has its own case
    // above.
    case viewer::kToolIccProfile: return picturePresent && FolderMayChange(folder) && !entry->IsRaw();
    case viewer::kToolBatchProcess: return picturePresent && !folder.IsNull() && FolderMayChange(folder);
    case viewer::kToolRawExport:
        return picturePresent && !folder.IsNull() && FolderMayChange(folder) && !firstInfoFlag;
    case viewer::kToolTimeStamp:
    case viewer::kToolRename:
        // These two work on the file and not its pixels, so no loaded picture is asked for.
        return entry->CanRename() && !IsPrivateFolder(folder) && !viewer::frame::IsArchiveMember(entry) &&
               FolderMayChange(folder);
    // The folder matters only for an entry with an asset ID above 0. With ID 0 the tool is enabled
    // even in a read-only folder; with ID 12 that folder disables it.
    case viewer::kToolSetMetadata:
        // A catalog record is written with the file: its folder must take that.
        return entry->GetAssetID(/*mode=*/0) <= 0 || folder.IsNull() || FolderMayChange(folder);
    case viewer::kMoveToPrivate: return !IsPrivateFolder(folder);
    default: return false;
    }
}

// Returns true once the tool stage was reached, whatever the tool did, and false when a check
// before it refused. Nothing is stopped until those checks have passed, so a refusal leaves the
// slide show and the loader running.
bool CViewerFrame::RunFileTool(UINT command)
{
    if (command == viewer::kMoveToPrivate)
        return MoveCurrentToPrivateFolder();
    const UINT tool = viewer::BatchToolOfCommand(command);
    if (!tool || !IsFileToolEnabled(command))
        return false;
    const DirEntryRefCountPtr shown = GetCurrentEntry();
    const DirEntryRefCountPtr entry = browser::BatchToolEntry(shown);
    // A file on a medium that is not in is asked for first; one that went is not handed on.
    if (HandleOrphan(viewer.GetSafeHwnd(), entry, /*reportOnly=*/FALSE, /*askForDisc=*/TRUE) != kOrphanNothingToDo)
        return false;
    // The wizard takes a file that is a picture, never a folder's item.
    if (command == viewer::kToolBatchProcess &&
        (!entry->IsFile() || !entry->IsImage() || entry->IsFolder(FALSE, FALSE, FALSE)))
        return false;
    browser::BatchToolRun run;
    run.command = tool;
    if (CLumioApp* app = GetLumioApp())
        run.registryKey = app->GetProductKey();
    run.outputFolder = GetMyPicturesPath();
    if (command == viewer::kToolExposure)
        run.filterName = u"EXPOSURE";
    // The colour manager's profile is the conversion's destination when it names one.
    if (command == viewer::kToolIccProfile)
        if (CLumioColorManager* colour = viewer.GetColorManager())
        {
            const CString profile = colour->GetInputProfile();
            run.defaultProfile = profile.GetString() ? profile.GetString() : u"";
        }
    run.files.Add(entry);
    // Taken before the tool runs, because the tables of changed and removed files are searched for
    // the path the file had at the start.
    const std::u16string path = PathOf(entry);

    // Nothing of the viewer holds the file while a tool may write it.
    const bool slideShowRan = slideShowRunning;
    StopSlideShow();
    if (picture)
        picture->StopRenderThread();
    StopLoader();
    background.Stop();
    modalDialogUp = true;
    // Without a runner the command only leaves a journal line; the steps after it still run and
    // bring the picture back.
    if (viewer::FileToolRunner runner = viewer::GetFileToolRunner())
        runner(viewer, run);
    else
        NoteFrameJournal(win32::Format(u"viewer tool %u %d: ", command, run.files.GetCount()) + path);
    modalDialogUp = false;

    // Batch processing is judged by its count, the other tools by their list. A count of 2 marks
    // the shown picture as changed; a resize that lists only some other path does not.
    const bool changedShown =
        command == viewer::kToolBatchProcess ? run.filesChanged != 0 : Holds(run.changed, path);
    if (command != viewer::kToolBatchProcess)
        browser::BroadcastBatchResults(run, data);
    else if (run.filesChanged)
        if (CLumioApp* app = GetLumioApp())
        {
            // Batch processing does not go through BroadcastBatchResults; a table of the shown
            // entry alone is announced instead, and only when the count is not 0.
            CDirRefTable one;
            one.Add(entry);
            app->BroadcastEntriesChanged(one);
        }
    // A file the tool took away (a rename, a conversion replacing it) leaves the list.
    if (Holds(run.removed, path) || !entry->Exists(TRUE, FALSE))
        DropVanishedEntries();
    else if (changedShown)
        ReloadImage(/*refit=*/true, /*keepZoom=*/false);
    else
        ReloadImage(/*refit=*/false, /*keepZoom=*/true);
    ExpandCaptions();
    UpdateStatusText();
    // The count is read after vanished entries were dropped: a list of two that lost one has
    // nothing to advance to, so the show stays stopped.
    if (slideShowRan && entries.GetCount() > 1)
        StartSlideShow();
    return true;
}

// Asks everything first (warning, password, leaving the item) and stops the background work only
// then, so each refusal up to that point leaves the viewer as it was. Returns true only when the
// operation ended with kDone.
bool CViewerFrame::MoveCurrentToPrivateFolder()
{
    if (!IsFileToolEnabled(viewer::kMoveToPrivate) || !CBrowserFrame::PrivateFoldersAllowed())
        return false;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    // Missing data, a missing root and a root without a folder object all end as a null folder,
    // which the one test below catches.
    const DirEntryRefCountPtr root = data ? data->GetFixedRoot(CFolderFactory::PrivateFolders) : DirEntryRefCountPtr();
    const CVirtualFolderPtr into = root.IsNull() ? CVirtualFolderPtr() : root->GetFolder();
    if (entry.IsNull() || into.IsNull())
        return false;
    HWND owner = viewer.GetSafeHwnd();
    if (HandleOrphan(owner, entry, /*reportOnly=*/FALSE, /*askForDisc=*/TRUE) != kOrphanNothingToDo)
        return false;
    COptions* options = viewer.GetOptions();
    // The options are locked briefly here to read and again below to write, and are not kept in a
    // variable while the question is open.
    if (options && options->GetFileOperationOptions().Lock()->showMoveToPrivateFolderWarning)
    {
        COkCancelNoShowMessageBox question(CPrivateFolderTreeBar::kTextMoveIn, CPrivateFolderTreeBar::kTextMoveInNoShow,
                                           CPrivateFolderTreeBar::kCaptionMoveIn, CPrivateFolderTreeBar::kWarningIcon,
                                           {}, CWnd::FromHandle(owner));
        modalDialogUp = true;
        const INT_PTR answer = question.DoModal();
        modalDialogUp = false;
        // The tick is stored before the answer is looked at, so it counts after Cancel as well.
        if (question.GetChecked())
            options->GetFileOperationOptions().Lock()->showMoveToPrivateFolderWarning = 0;
        if (answer != IDOK)
            return false;
    }
    // The prompt's own result is not used; asking HasPassword again afterwards decides, so a
    // cancelled prompt ends the move. The panes are updated in either case.
    if (!root->HasPassword())
    {
        modalDialogUp = true;
        root->PromptPassword(owner);
        modalDialogUp = false;
        CPrivateFolderTreeBar::UpdateEveryPane();
        if (!root->HasPassword())
            return false;
    }
    // Has to come before the stops below, since a refusal returns without restarting anything.
    if (!CanLeaveCurrentItem(nullptr))
        return false;
    const bool slideShowRan = slideShowRunning;
    StopSlideShow();
    if (picture)
        picture->StopRenderThread();
    StopLoader();
    background.Stop();

    CFileOperation request;
    CDirRefTable one;
    one.Add(entry);
    // From a card or a disc the file is copied in and the medium left as it was.
    request.kind = CPrivateFolderTreeCtrl::AnyOnRemovableMedia(one) ? CFileOperation::kCopy : CFileOperation::kMove;
    request.host.owner = owner;
    request.targetEntry = root;
    request.SetEntries(one);
    // Repaints the window and its children at once, because the operation below runs within this
    // call and no normal painting happens before it starts.
    RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::u16string rootPath = PathOf(root);
    const int result = into->PerformFileOperation(&request, rootPath.c_str(), nullptr, root, nullptr);
    // What the request did, it did, even when it failed afterwards.
    CDirRefTable created, removed;
    // Runs before the result is tested, so that the frames hear of files already created or
    // removed by a request that failed partway.
    fileops::CollectFileOperationResults(request, false, &created, &removed, nullptr, nullptr);
    if (CLumioApp* app = GetLumioApp())
    {
        if (created.GetCount() > 0)
            app->BroadcastEntriesAdded(root, created, /*flag=*/0);
        if (removed.GetCount() > 0)
            app->BroadcastEntriesDeleted(removed);
    }
    CPrivateFolderTreeBar::UpdateEveryPane();
    if (result != CFileOperation::kDone)
    {
        // Results listed in kSilentResults end without a message; for them only the picture is
        // restored.
        if (std::find(std::begin(CPrivateFolderTreeBar::kSilentResults), std::end(CPrivateFolderTreeBar::kSilentResults),
                      result) == std::end(CPrivateFolderTreeBar::kSilentResults))
        {
            // The zeroed buffer leaves an empty format if the text cannot be loaded. A text longer
            // than 255 characters is cut, as the last place is kept for the ending zero.
            WCHAR format[256] = {};
            LoadStringW(AfxGetResourceHandle(), CPrivateFolderTreeBar::kTextMoveFailed, format, 256);
            const CWideString name = root->GetDisplayName();
            const std::u16string text = win32::Format(format, name.GetText() ? name.GetText() : u"");
            MessageBoxWithResourceCaption(AfxGetResourceHandle(), owner, text.c_str(),
                                          CPrivateFolderTreeBar::kCaptionMoveIn, MB_OK | MB_ICONWARNING);
        }
        // The loader and the render thread were stopped for the move, so the picture is read
        // again, with the user's zoom kept.
        ReloadImage(/*refit=*/false, /*keepZoom=*/true);
        if (slideShowRan && entries.GetCount() > 1)
            StartSlideShow();
        return false;
    }
    // Reached only after kDone. The list shrinks here, before the count is tested for the slide
    // show: from three entries two remain and it resumes, from two it does not.
    RemoveCurrentItem();
    UpdateStatusText();
    if (slideShowRan && entries.GetCount() > 1)
        StartSlideShow();
    return true;
}
