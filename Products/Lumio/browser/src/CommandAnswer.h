// The answer of a frame command target to a command it handles itself:
// enabled (or not) when asked for its state, run when chosen, never when only
// asked whether it is handled.
#pragma once

#include "Platform/mfc/CmdTarget.h"

#include <functional>

namespace browser
{
inline BOOL AnswerCommand(int code, void* extra, void* handlerInfo, bool enabled, const std::function<void()>& run)
{
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
    {
        if (!extra)
            return FALSE;
        static_cast<CCmdUI*>(extra)->Enable(enabled ? TRUE : FALSE);
        return TRUE;
    }
    if (code != static_cast<int>(CN_COMMAND))
        return FALSE;
    if (!handlerInfo && enabled)
        run();
    return TRUE;
}
} // namespace browser
