// The decoder and encoder plug-ins beside the program, scanned into the
// process's manager once, as the program scans them.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"

#include <string>

namespace shelltest
{
inline void ScanProgramPlugIns()
{
    static const bool scanned = [] {
        CreateDIBFactory();
        CPlugInManager& plugIns = GetPlugInManager();
        plugIns.SetProgramFolder(win32::Utf8ToUtf16(std::string(LUMIO_BINARY_DIR) + "/bin").c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        plugIns.Initialize(info);
        plugIns.ScanPlugIns(PLUGIN_DECODERS | PLUGIN_ENCODERS);
        return true;
    }();
    (void)scanned;
}
} // namespace shelltest
