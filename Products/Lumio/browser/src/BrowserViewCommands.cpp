/*
 * Handles picking a sort field for the file list and keeps the preview pane in step with filmstrip
 * mode. The sort command is answered here in full: a field is chosen, stored in the file list
 * options, and the frame is then sent the command that sorts by it. The view mode commands are
 * merely observed on their way through, so the next target still receives them. Both paths share
 * the file list options, which are locked for short stretches and released before windows are
 * shown or messages sent.
 */
#include "Products/Lumio/browser/BrowserViewCommands.h"
#include "CommandAnswer.h"

#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

namespace
{
enum : UINT
{
    kTextFieldIsAColumn = 1052,
    kTextCaption = 1034,
};

// A function-local static is built on first use, so a picker can be set even while other static
// objects are still being initialised.
SortFieldPicker& Picker()
{
    static SortFieldPicker picker;
    return picker;
}
} // namespace

void SetSortFieldPicker(SortFieldPicker picker) { Picker() = std::move(picker); }

CBrowserViewCommands::CBrowserViewCommands(const BrowserViewCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

BOOL CBrowserViewCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (id == ID_VIEW_PICK_SORT_FIELD)
        return browser::AnswerCommand(code, extra, handlerInfo, /*enabled=*/true, [this] { PickSortField(); });
    if (code == static_cast<int>(CN_COMMAND) && id >= ID_MODE_THUMBNAIL && id <= ID_MODE_THUMBSPLUS)
        FollowFilmstrip(id);
    return next && next->OnCmdMsg(id, code, extra, handlerInfo);
}

// Returns the tag now sorted by, or -1 when the options or database are missing, the choice was
// cancelled, or the field is already a column.
int CBrowserViewCommands::PickSortField()
{
    COptions* store = frame.GetOptions();
    CDataManager* data = frame.GetDatabase();
    if (!store || !data)
        return -1;
    const HWND owner = frame.GetSafeHwnd();
    int tag = -1;
    // A picker that has been set replaces the dialog and follows the same rule: a negative tag
    // means nothing was chosen.
    if (Picker())
        tag = Picker()(owner);
    else
    {
        // The catalog's fields come from the plug-ins as its metadata
        // handler is made.
        data->GetMetadataHandler();
        CSinglePropertyPickerDialog picker(data, CWnd::FromHandle(owner));
        if (picker.DoModal() == IDOK)
            tag = picker.GetResultTag();
    }
    if (tag < 0)
        return -1;
    bool column = false;
    {
        // The lock ends with this block, before the message box runs its own message loop and
        // before the options are locked again below.
        auto held = store->GetFileListOptions().Lock();
        for (int i = 0; i < held->GetColumnCount() && !column; ++i)
        {
            // Starts at -1, which can't equal the chosen tag because negative tags have already
            // returned.
            int32_t shown = -1;
            held->GetColumnTag(i, shown);
            column = shown == tag;
        }
    }
    if (column)
    {
        // The list is arranged by the column instead.
        NoteFrameJournal(win32::Format(u"browser sort field %d is a column", tag));
        MessageBoxW(owner, LoadAppString(kTextFieldIsAColumn).GetString(), LoadAppString(kTextCaption).GetString(),
                    MB_OK | MB_ICONWARNING);
        return -1;
    }
    // The temporary lock is gone at the end of this statement, so the sort command sent below can
    // take it again.
    store->GetFileListOptions().Lock()->SetUserSortFieldTag(tag);
    NoteFrameJournal(win32::Format(u"browser sort field %d", tag));
    // The folder view sorts by the picked field.
    SendMessageW(owner, WM_COMMAND, ID_VIEW_USERSORTFIELD, 0);
    return tag;
}

// Entering filmstrip hides the preview pane and remembers whether it was visible; leaving brings
// it back if it was. With the pane visible, filmstrip sets the mode to 1 and previewVisible to 1,
// and a later thumbnail command resets the mode to 0 and shows the pane. Had it been hidden,
// leaving would change nothing on screen. Without a pane window the mode is left as it was.
void CBrowserViewCommands::FollowFilmstrip(UINT id)
{
    COptions* store = frame.GetOptions();
    CLumioDockingControlBar* preview = frame.GetPane(kPreviewPane);
    if (!store || !preview || !preview->GetSafeHwnd())
        return;
    // Decided under the lock, acted on after it is released. At most one of the two becomes true,
    // so show alone gives the direction below.
    bool hide = false, show = false;
    {
        auto held = store->GetFileListOptions().Lock();
        // The mode changes here already: the pane is noted once however
        // often the command is asked of the frame before the view.
        if (id == ID_MODE_FILMSTRIP && held->filmstripMode == 0)
        {
            held->filmstripMode = 1;
            held->previewVisible = frame.IsPaneVisible(kPreviewPane) ? 1 : 0;
            hide = true;
        }
        else if (id != ID_MODE_FILMSTRIP && held->filmstripMode == 1)
        {
            held->filmstripMode = 0;
            show = held->previewVisible != 0;
        }
    }
    if (hide || show)
        preview->ShowControlBar(show ? TRUE : FALSE, /*delay=*/FALSE, /*activate=*/FALSE);
}
