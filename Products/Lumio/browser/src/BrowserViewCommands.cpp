#include "Products/Lumio/browser/BrowserViewCommands.h"

#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/BrowserFrame.h"

CBrowserViewCommands::CBrowserViewCommands(const BrowserViewCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

BOOL CBrowserViewCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (code == static_cast<int>(CN_COMMAND) && id >= ID_MODE_THUMBNAIL && id <= ID_MODE_THUMBSPLUS)
        FollowFilmstrip(id);
    return next && next->OnCmdMsg(id, code, extra, handlerInfo);
}

void CBrowserViewCommands::FollowFilmstrip(UINT id)
{
    COptions* store = frame.GetOptions();
    CLumioDockingControlBar* preview = frame.GetPane(kPreviewPane);
    if (!store || !preview || !preview->GetSafeHwnd())
        return;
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
