// The plug-ins the item tests decode through.
#pragma once

#include "Common/plugins/PlugInManager.h"
#include "TestSupport.h"

#include <cstdint>
#include <dlfcn.h>
#include <fstream>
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

// The process's plug-in manager (the one the item model asks whether a file
// is a picture) with the installed plug-ins, loaded once.
inline void LoadInstalledPlugInsIntoProcessManager()
{
    if (!GetPlugInManager().CanDecodeExtensionOf(u"x.jpg"))
        LoadTestPlugIns(GetPlugInManager(), false);
}

// A file the test raw decoder reads: "LTRW", width, height.
inline void WriteRaw(const std::string& path, uint32_t width, uint32_t height)
{
    std::ofstream f(path, std::ios::binary);
    f.write("LTRW", 4);
    for (uint32_t v : {width, height})
    {
        const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        f.write(bytes, 4);
    }
}

// The test raw decoder's own controls (the library the plug-in manager
// loaded, so they reach the decoder the images use).
class RawControls
{
public:
    RawControls()
        : handle(::dlopen((std::string(LUMIO_ITEMS_PLUGIN_DIR) + "/decoder_testraw.lpx").c_str(),
                          RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~RawControls()
    {
        if (handle)
            ::dlclose(handle);
    }
    bool Loaded() const { return handle != nullptr; }
    std::string LastDevelop() const { return Get<const char* (*)()>("TestRawLastDevelop")(); }
    int LastMode() const { return Get<int (*)()>("TestRawLastMode")(); }
    int Decodes() const { return Get<int (*)()>("TestRawDecodes")(); }
    void Reset() const { Get<void (*)()>("TestRawReset")(); }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void* handle;
};
