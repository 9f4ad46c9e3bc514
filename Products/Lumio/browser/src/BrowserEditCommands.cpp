#include "Products/Lumio/browser/BrowserEditCommands.h"

#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/ClipboardWriter.h"

CBrowserEditCommands::CBrowserEditCommands(const BrowserEditCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

HWND CBrowserEditCommands::FocusedTreePane() const
{
    UINT pane = 0;
    switch (frame.GetCurrentFocusArea())
    {
    case CBrowserFrame::kFocusFolders: pane = CBrowserFrame::kFolders; break;
    case CBrowserFrame::kFocusCategories: pane = CBrowserFrame::kCategories; break;
    case CBrowserFrame::kFocusFavourites: pane = CBrowserFrame::kFavourites; break;
    case CBrowserFrame::kFocusPrivateFolders: pane = CBrowserFrame::kPrivateFolders; break;
    default: return nullptr;
    }
    CLumioDockingControlBar* bar = frame.GetPane(pane);
    return bar ? bar->GetSafeHwnd() : nullptr;
}

BOOL CBrowserEditCommands::CutOrCopy(BOOL cut)
{
    std::u16string text;
    if (!CopyEntriesToClipboard(frame.GetSafeHwnd(), frame.ActiveSelection(), cut, &text))
        return FALSE;
    cutText = text;
    // A new cut or copy ends the one before; a cut is watched by the frame
    // until the clipboard no longer holds its text.
    frame.ClearStatusMessage(/*endCut=*/1, 0);
    if (cut)
        frame.SetStatusMessage(CString(text.c_str()));
    return TRUE;
}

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
    if (picture.IsNull() || !CopyDIBToClipboard(picture, /*crop=*/nullptr, /*maximum=*/nullptr))
    {
        MessageBoxW(frame.GetSafeHwnd(), LoadAppString(kTextNotCopied).GetString(),
                    LoadAppString(kTextProduct).GetString(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CBrowserEditCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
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
    const bool edit = id == ID_EDIT_CUT1 || id == ID_EDIT_COPY1 || id == ID_EDIT_PASTE1 || id == ID_EDIT_DELETE ||
                      id == ID_EDIT_RENAME;
    if (edit && code == static_cast<int>(CN_COMMAND))
    {
        // A tree pane in front acts on its own selection.
        if (HWND pane = FocusedTreePane())
        {
            SendMessageW(pane, WM_COMMAND, MAKEWPARAM(id, 0), 0);
            return TRUE;
        }
        if (id == ID_EDIT_CUT1 || id == ID_EDIT_COPY1)
        {
            CutOrCopy(id == ID_EDIT_CUT1);
            return TRUE;
        }
    }
    if ((id == ID_EDIT_CUT1 || id == ID_EDIT_COPY1) && code == static_cast<int>(CN_UPDATE_COMMAND_UI) && extra)
    {
        // A cut moves, a copy copies: what the focused pane's selection allows.
        const CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
        static_cast<CCmdUI*>(extra)->Enable(p && p->GetCount() > 0 &&
                                             (id == ID_EDIT_CUT1 ? p->CanMove() : p->CanCopy()));
        return TRUE;
    }
    return next && next->OnCmdMsg(id, code, extra, handlerInfo);
}
