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
// The key-chosen effect among the target's: Ctrl copies, Shift moves, both
// link; else `preferred` when it may.
DWORD EffectForKeys(DWORD effects, DWORD keyState, DWORD preferred)
{
    const bool ctrl = (keyState & MK_CONTROL) != 0, shift = (keyState & MK_SHIFT) != 0;
    if (ctrl && shift && (effects & DROPEFFECT_LINK))
        return DROPEFFECT_LINK;
    if (ctrl && !shift && (effects & DROPEFFECT_COPY))
        return DROPEFFECT_COPY;
    if (shift && !ctrl && (effects & DROPEFFECT_MOVE))
        return DROPEFFECT_MOVE;
    if (effects & preferred)
        return preferred;
    return (effects & DROPEFFECT_COPY) ? DROPEFFECT_COPY : (effects & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : 0;
}
} // namespace

namespace
{
// What the reader found, as the list acts on it: files, else a category, else a rating.
CFileListController::DropContents ContentsOf(CDropDataReader& reader, BOOL writeVirtualFiles)
{
    constexpr int kLowestRating = 0, kHighestRating = 5;
    CFileListController::DropContents contents;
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
    return contents;
}
} // namespace

CFileListController::DropContents CFileListController::ReadDropData(const win::DragData& data)
{
    CDropDataReader reader;
    reader.ReadDataObject(data);
    return ContentsOf(reader, /*writeVirtualFiles=*/FALSE);
}

DWORD CFileListController::FolderDropEffects(const std::vector<std::u16string>& files,
                                             const DirEntryRefCountPtr& target, DWORD allowed)
{
    const std::u16string folder = Text(target->GetPath(/*followShortcut=*/TRUE));
    if (folder.empty() || files.empty())
        return 0;
    for (const std::u16string& file : files)
    {
        const size_t slash = file.find_last_of(u'/');
        if (file == folder || (slash != std::u16string::npos && file.substr(0, slash) == folder))
            return 0; // the folder itself, or already in it
        if (folder.size() > file.size() && folder.compare(0, file.size(), file) == 0 && folder[file.size()] == u'/')
            return 0; // a folder into its own tree would only be linked
    }
    return allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

int CFileListController::DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed)
{
    if (!list || !list->GetSafeHwnd())
        return kDropNone;
    if (!dragOverList)
    {
        dragOverList = TRUE;
        rightButtonDrag = (keyState & MK_RBUTTON) != 0;
    }
    const DropContents contents = ReadDropData(data);
    DWORD effects = 0;
    if (contents.what != kDropWhatFiles)
    {
        if (!GetDropTarget(client, /*highlight=*/TRUE, contents.what).IsNull())
            effects = (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : (allowed & DROPEFFECT_COPY);
    }
    else if (!contents.files.empty())
    {
        DirEntryRefCountPtr target = GetDropTarget(client, /*highlight=*/TRUE, kDropWhatFiles);
        if (!target.IsNull())
            effects = FolderDropEffects(contents.files, target, allowed);
        if (!effects)
            FilesDragLeft();
    }
    if (effects)
    {
        EraseInsertMark();
        insertRow = -1;
        pointEffects = effects;
        // The list's own files go to a folder of it as a move.
        return static_cast<int>(EffectForKeys(effects, keyState, draggingHere ? DROPEFFECT_MOVE : DROPEFFECT_COPY));
    }
    // Nothing takes them: the list's own drag may put them in another place.
    pointEffects = DragOverOwnList(client) == kDropMove ? (allowed & DROPEFFECT_MOVE) : 0;
    return pointEffects ? kDropMove : kDropNone;
}

int CFileListController::Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed)
{
    EraseInsertMark();
    const BOOL right = rightButtonDrag || (keyState & MK_RBUTTON) != 0;
    const DWORD offered = pointEffects & allowed;
    dragOverList = FALSE;
    rightButtonDrag = FALSE;
    if (right)
    {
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
    if (draggingHere && done != kDropNone)
        droppedHere = TRUE;
    return done;
}

int CFileListController::ChooseDropEffect(POINT client, DWORD effect, DWORD allowed)
{
    if (!list || !list->GetSafeHwnd())
        return kDropNone;
    POINT screen = client;
    ::ClientToScreen(list->GetSafeHwnd(), &screen);
    return static_cast<int>(browse::ChooseDropMenuEffect(list->GetSafeHwnd(), screen, effect, allowed));
}
