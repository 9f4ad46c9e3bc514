/*
 * Tells whether some plug-in can encode the format named by a path's extension.
 */
#include "Products/Lumio/app/EncoderCheck.h"

#include "Common/plugins/PlugInManager.h"

bool HasEncoderForPath(const std::u16string& path)
{
    const std::size_t dot = path.find_last_of(u'.');
    const std::size_t slash = path.find_last_of(u'/');
    // A dot in a folder name is no extension: "/a.b/c" has its last dot before its last slash and
    // gives false.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return false;
    int formatIndex = 0;
    return GetPlugInManager().FindEncodersForExtension(path.c_str() + dot + 1, &formatIndex) != nullptr;
}
