// The process's plug-in manager with the plug-ins the program installs
// beside it, scanned once per test program: the frame's lists then know
// pictures as the program's decoders do.
#pragma once

#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"

#include <string>

namespace browsertest
{
inline void LoadInstalledPlugIns()
{
    static const bool scanned = [] {
        CPlugInManager& plugIns = GetPlugInManager();
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        plugIns.SetProgramFolder(win32::Utf8ToUtf16(installed.substr(0, installed.find_last_of('/'))).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        plugIns.Initialize(info);
        plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
        return true;
    }();
    (void)scanned;
}
} // namespace browsertest
