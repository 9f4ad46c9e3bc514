// The plug-ins the item tests decode through.
#pragma once

#include "Common/plugins/PlugInManager.h"
#include "TestSupport.h"

#include <string>

// Loads the installed plug-ins into `pm` as the program finds them, and the
// decoders built for the tests where asked.
inline void LoadTestPlugIns(CPlugInManager& pm, bool testDecoders)
{
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
    if (testDecoders)
        pm.AddFolderAndScan(PLUGIN_ALL_KINDS, W(LUMIO_ITEMS_PLUGIN_DIR).c_str());
}
