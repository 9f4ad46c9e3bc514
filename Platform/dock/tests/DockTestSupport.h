// What the kit's tests share: a frame that keeps the commands it receives,
// and where pictures of the tests go.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <filesystem>
#include <string>
#include <vector>

namespace docktest
{
class CFrame : public CWnd
{
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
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
