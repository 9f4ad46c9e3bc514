/*
 * Lets the user write captions for the selected entries, one dialog after another or one text for
 * all. OnCmdMsg takes the describe command and its enabling and passes the rest to next; Describe
 * does the work and reports the changed entries to the frame in a single call at the end.
 */
#include "Products/Lumio/browser/BrowserOrganiseCommands.h"

#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/properties/SetCaptionDlg.h"

#include <string>

namespace
{
// Holds the replacement for showing the caption dialog. While it is empty, Describe calls DoModal.
CaptionDialogRunner& Runner()
{
    static CaptionDialogRunner runner;
    return runner;
}

std::u16string Number(int n) { return win32::Utf8ToUtf16(std::to_string(n)); }
} // namespace

void SetCaptionDialogRunner(CaptionDialogRunner runner) { Runner() = std::move(runner); }

CBrowserOrganiseCommands::CBrowserOrganiseCommands(const BrowserOrganiseCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

int CBrowserOrganiseCommands::Describe()
{
    const CDirRefTable selected = frame.ActiveListSelection();
    const int count = selected.GetCount();
    CDirRefTable described;
    for (int i = 0; i < count; ++i)
    {
        const DirEntryRefCountPtr& entry = selected.GetAt(i);
        if (entry.IsNull())
            continue;
        CWideString old;
        entry->GetCaption(old, AccessDefault);
        const CWideString name = entry->GetFileName();
        CSetCaptionDlg dialog(CWnd::FromHandle(frame.GetSafeHwnd()));
        dialog.SetCaption(CString(old.GetText() ? old.GetText() : u""));
        dialog.SetLabel(CString(name.GetText() ? name.GetText() : u""));
        // Offered in the first dialog alone, and only when there is more than one entry to apply
        // it to.
        dialog.OfferApplyToAll(i == 0 && count > 1);
        const INT_PTR answer = Runner() ? Runner()(dialog) : dialog.DoModal();
        // Cancelling ends the whole run, but captions already set stay and are still reported
        // below.
        if (answer != IDOK)
            break;
        const std::u16string text = dialog.GetCaption().GetString();
        if (dialog.GetApplyToAll())
        {
            // The same text for every one of them.
            described = CDirRefTable();
            // Starts at 0 again because the list was just emptied. Entries that refuse the caption
            // are left out.
            for (int j = 0; j < count; ++j)
                if (!selected.GetAt(j).IsNull() && selected.GetAt(j)->SetCaption(text.c_str(), AccessDefault, 0))
                    described.Add(selected.GetAt(j));
            break;
        }
        if (entry->SetCaption(text.c_str(), AccessDefault, 0))
            described.Add(entry);
    }
    NoteFrameJournal(u"browser described " + Number(described.GetCount()) + u" of " + Number(count));
    if (described.GetCount() > 0)
        frame.EntriesModified(described);
    return described.GetCount();
}

BOOL CBrowserOrganiseCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // With handlerInfo set the caller is asking who handles the command, so nothing may run here.
    if (id != ID_EDIT_DESCRIBE || handlerInfo || (code != CN_COMMAND && code != int(CN_UPDATE_COMMAND_UI)))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    if (code == CN_COMMAND)
    {
        Describe();
        return TRUE;
    }
    if (auto* ui = static_cast<CCmdUI*>(extra))
    {
        const CSelectionProperties* p = frame.GetSelectionProperties(/*fileListOnly=*/FALSE);
        ui->Enable(p && p->GetCount() > 0 && !p->AnyExcluded());
    }
    return TRUE;
}
