#include "Products/Lumio/browser/BrowserPlugInCommands.h"

#include "Products/Lumio/app/CommandPlugInHost.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <string>

CBrowserPlugInCommands::CBrowserPlugInCommands(const BrowserPlugInCommandsOptions& options)
    : frame(*options.frame), commands(*options.commands), next(options.next)
{
}

BOOL CBrowserPlugInCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (!commands.FindByCommandId(id))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
    {
        if (!extra)
            return FALSE;
        static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return TRUE;
    }
    if (code != static_cast<int>(CN_COMMAND))
        return FALSE;
    if (!handlerInfo)
        RunCommand(id);
    return TRUE;
}

int CBrowserPlugInCommands::RunCommand(UINT id)
{
    const CDirRefTable selection = frame.ActiveSelection();
    const auto number = [](long value) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    };
    NoteFrameJournal(u"browser plug-in command " + number(static_cast<long>(id)) + u" on " + number(selection.GetCount()));
    const int changed = commands.InvokeByCommandId(frame.GetSafeHwnd(), selection, id, &frame);
    if (changed)
        frame.Rescan();
    return changed;
}
