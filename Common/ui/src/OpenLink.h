// A link's target handed to the desktop: an address with an openable scheme
// as an address, anything else as a file path.
#pragma once

#include "Platform/windows/DesktopOpen.h"

namespace uilink
{
inline bool OpenLinkTarget(LPCWSTR target)
{
    if (!target || !*target)
        return false;
    return (win::IsOpenableUrl(target) ? win::OpenUrlExternally(target) : win::OpenFileExternally(target)) != FALSE;
}
} // namespace uilink
