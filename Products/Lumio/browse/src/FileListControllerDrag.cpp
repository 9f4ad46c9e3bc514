// The drags over the browser's list: a rating, categories or files, from
// this program or another, and the list's own drag of its selection, which
// marks an insertion place where no folder takes the files.

#include "Products/Lumio/browse/FileListController.h"

#include "AdvancedFileListSupport.h"
#include "WideText.h"

#include "Common/items/DirEntry.h"
#include "Platform/windows/DragDrop.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/DropMenu.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <cstring>

namespace
{
// What the reader found, as the list acts on it: files, else a category, else a rating.
CFileListController::DropContents ContentsOf(CDropDataReader& reader, BOOL writeVirtualFiles)
{
    constexpr int kLowestRating = 0, kHighestRating = 5;
    CFileListController::DropContents contents;
    // The files are resolved before the first test, because a drag that carries file names counts
    // as a file drag even when it also has a category or a rating.
    reader.ResolveFiles(writeVirtualFiles, /*acceptCategoryList=*/FALSE);
    if (!reader.GetFileNames().empty())
        contents.files = reader.GetFileNames();
    else if (reader.GetCategoryId() != 0)
    {
        contents.what = CFileListController::kDropWhatCategories;
        contents.categories.push_back(reader.GetCategoryId());
    }
    else if (reader.GetRating() >= kLowestRating && reader.GetRating() <= kHighestRating)
    {
        contents.what = CFileListController::kDropWhatRating;
        contents.rating = reader.GetRating();
    }
    // When the reader finds none of the three, for example a rating of -1 or 6 and nothing else,
    // the contents come back just as they were constructed.
    return contents;
}
} // namespace

// Used while the drag is still moving, so virtual files are not written here. Drop reads the data
// again with writing turned on.
CFileListController::DropContents CFileListController::ReadDropData(const win::DragData& data)
{
    CDropDataReader reader;
    reader.ReadDataObject(data);
    return ContentsOf(reader, /*writeVirtualFiles=*/FALSE);
}

CMyDropTargetHandler& CFileListController::DropHandler()
{
    // Made on first need, with the data manager the list has at that moment. Drop tests the
    // pointer itself instead, so that it does not create a handler just to tell it the drag has
    // left.
    if (!dropHandler)
        dropHandler = std::make_unique<CMyDropTargetHandler>(CMyDropTargetHandler::Options{.data = GetDataManager()});
    return *dropHandler;
}

int CFileListController::DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed)
{
    if (!list || !list->GetSafeHwnd())
        return kDropNone;
    if (!dragOverList)
    {
        // The button is noted at the first call of a drag, because by the time of the drop it has
        // been let go and the key state may no longer show it.
        dragOverList = TRUE;
        rightButtonDrag = (keyState & MK_RBUTTON) != 0;
    }
    const DropContents contents = ReadDropData(data);
    DWORD effects = 0;
    DirEntryRefCountPtr target;
    if (contents.what != kDropWhatFiles)
    {
        // Move is preferred: with copy and move both allowed the effect is move, with copy alone
        // it is copy, and with neither the point counts as taking nothing.
        if (!GetDropTarget(client, /*highlight=*/TRUE, contents.what).IsNull())
            effects = (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : (allowed & DROPEFFECT_COPY);
    }
    else if (!contents.files.empty())
    {
        // GetAllowedEffects is passed only the target and the allowed set, so the handler must
        // have the files first.
        DropHandler().SetDraggedFiles(contents.files);
        target = GetDropTarget(client, /*highlight=*/TRUE, kDropWhatFiles);
        effects = DropHandler().GetAllowedEffects(target, allowed);
        if (!effects)
            FilesDragLeft();
    }
    DropHandler().OnDragScroll(list->GetSafeHwnd(), keyState, client);
    if (effects)
    {
        // A target that takes the drag wins over an insertion place. If insertRow stayed set, Drop
        // would treat the list's own drag as a reordering.
        EraseInsertMark();
        insertRow = -1;
        pointEffects = effects;
        if (contents.what != kDropWhatFiles)
            return static_cast<int>(effects);
        return static_cast<int>(DropHandler().ChooseEffect(target, effects, keyState));
    }
    // Nothing takes them: the list's own drag may put them in another place.
    pointEffects = DragOverOwnList(client) == kDropMove ? (allowed & DROPEFFECT_MOVE) : 0;
    return pointEffects ? kDropMove : kDropNone;
}

int CFileListController::Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed)
{
    EraseInsertMark();
    const BOOL right = rightButtonDrag || (keyState & MK_RBUTTON) != 0;
    // What the last DragOver found possible at this point, cut to what the source allows. It is
    // taken here because pointEffects is set to 0 further down.
    const DWORD offered = pointEffects & allowed;
    dragOverList = FALSE;
    rightButtonDrag = FALSE;
    if (dropHandler)
        dropHandler->OnDragLeave();
    if (right)
    {
        // The menu's answer replaces the effect passed in, and kDropNone ends the drop with
        // nothing read or written.
        effect = static_cast<DWORD>(ChooseDropEffect(client, effect, offered));
        if (effect == kDropNone)
        {
            DragLeave();
            return kDropNone;
        }
    }
    // On an insertion place: the drag's end reorders the list.
    if (draggingHere && insertRow >= 0)
    {
        // insertRow keeps its value on this way out, since the reordering still needs it.
        droppedHere = TRUE;
        return kDropMove;
    }
    insertRow = -1;
    pointEffects = 0;
    FilesDragLeft();
    // Virtual files are written now; the reader keeps them until the drop is done.
    CDropDataReader reader;
    reader.ReadDataObject(data);
    const DropContents contents = ContentsOf(reader, /*writeVirtualFiles=*/TRUE);
    int done = kDropNone;
    switch (contents.what)
    {
    case kDropWhatRating: done = DropRating(client, contents.rating) ? static_cast<int>(effect) : kDropNone; break;
    case kDropWhatCategories:
        done = DropCategories(client, contents.categories) ? static_cast<int>(effect) : kDropNone;
        break;
    default: done = DropFiles(contents.files, client, effect) > 0 ? static_cast<int>(effect) : kDropNone; break;
    }
    // Set only after a drop that achieved something, so a failed one does not count as having
    // landed here.
    if (draggingHere && done != kDropNone)
        droppedHere = TRUE;
    return done;
}

int CFileListController::ChooseDropEffect(POINT client, DWORD effect, DWORD allowed)
{
    if (!list || !list->GetSafeHwnd())
        return kDropNone;
    // ClientToScreen converts the point in place, so it works on a copy and the client point stays
    // usable for the target lookup.
    POINT screen = client;
    ::ClientToScreen(list->GetSafeHwnd(), &screen);
    int row = -1;
    const DirEntryRefCountPtr target = DropItemAt(client, kDropWhatFiles, row);
    return static_cast<int>(CMyDropTargetHandler::ChooseFromMenu(list->GetSafeHwnd(), screen, target, effect, allowed));
}
