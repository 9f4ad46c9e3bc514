// What the kit's tests share: a frame that keeps the commands it receives
// (and hands the window system's menu key to `keyMenu` when set) and the
// close-button presses of its panes, and where pictures of the tests go.
#pragma once

#include "Platform/dock/DockingControlBar.h"
#include "Platform/mfc/Wnd.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace docktest
{
class CFrame : public CWnd
{
public:
    std::vector<WPARAM> commands;
    std::function<void(WCHAR)> keyMenu;
    // The panes whose close button was pressed, and the answer given (non-zero keeps the pane).
    std::vector<LPARAM> closePresses;
    LRESULT keepOnClose = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        if (message == BCGM_ON_PRESS_CLOSE_BUTTON)
        {
            closePresses.push_back(lParam);
            return keepOnClose;
        }
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && keyMenu)
        {
            keyMenu(static_cast<WCHAR>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

inline std::string PicturePath(const std::string& name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/ui-pictures";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".png";
}
} // namespace docktest
