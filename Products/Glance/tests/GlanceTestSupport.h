// What the quick viewer's tests share: a process with a registry, runtime
// folder and thread registry of its own, the installed and the test plug-ins
// loaded, the viewer's language resources, and scratch folders.
#pragma once

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Glance/Language.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace glancetest
{
namespace fs = std::filesystem;

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

inline std::string MakeFolder(const char* tag)
{
    return lumiotest::MakeTempFolder((std::string("glance-") + tag).c_str());
}

// Once per test program: the process's own registry and runtime folder, the
// GUI, the thread registry, the picture pool and the language resources.
inline void SetUpProcess()
{
    static bool done = [] {
        static const std::string registry = MakeFolder("registry");
        ::setenv("LUMIO_REGISTRY_DIR", registry.c_str(), 1);
        win32::CloseRegistryHives();
        static const std::string runtime = MakeFolder("runtime");
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Both go with the test program.
        std::atexit([] {
            std::error_code e;
            fs::remove_all(registry, e);
            fs::remove_all(runtime, e);
        });
        win::test::InitGui();
        ThreadLib::Init(0x0409);
        CreateDIBFactory();
        SetLanguageLibrary(win::LoadResourceModule(std::string(LUMIO_BINARY_DIR) + "/bin/1033/LumioGL12.lrs"));
        return true;
    }();
    (void)done;
}

// The installed plug-ins as the program finds them, and the test decoders:
// "hd4" and "hd8" (formats flagged 0x4 and 0x8), "tst" (a plain test
// format), and a "RAW Plug-in" that lists "cr2" and "nef" (0x20) and reads
// the TIFF-looking files that begin "II*\0LRAW" in place of the installed
// raw plug-in.
inline void LoadPlugIns()
{
    static bool done = [] {
        CPlugInManager& pm = GetPlugInManager();
        pm.SetProgramFolder(W(std::string(LUMIO_BINARY_DIR) + "/bin").c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(PLUGIN_ALL_KINDS);
        pm.AddFolderAndScan(PLUGIN_ALL_KINDS, W(LUMIO_GLANCE_PLUGIN_DIR).c_str());
        // The test RAW Plug-in stands in for the installed one, which reads
        // only real camera files.
        pm.DisablePlugInsByFileName(u"ID_Sensor.lpx");
        return true;
    }();
    (void)done;
}

// A folder removed with the test.
class Scratch
{
public:
    Scratch() : root(MakeFolder("files")) {}
    ~Scratch() { std::error_code e; fs::remove_all(root, e); }
    std::string Path(const std::string& name) const { return root + "/" + name; }
    std::u16string WPath(const std::string& name) const { return W(Path(name)); }
    void Put(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    void Copy(const std::string& from, const std::string& name) const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        fs::copy_file(from, Path(name), fs::copy_options::overwrite_existing);
    }
    std::string root;
};

// Real pictures from Debian's libjxl-testdata.
inline std::string Flower(const char* name) { return std::string("/usr/share/libjxl-testdata/jxl/flower/") + name; }
inline std::string PngSuite(const char* name)
{
    return std::string("/usr/share/libjxl-testdata/external/pngsuite/") + name;
}

// A binary PPM from a command's output (djpeg -ppm, convert ... ppm:-):
// width, height and RGB bytes; empty bytes when the output is none.
struct PpmPicture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
inline PpmPicture ReadPpm(const std::string& command)
{
    PpmPicture p;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return p;
    int maxValue = 0;
    if (std::fscanf(pipe, "P6 %d %d %d", &p.width, &p.height, &maxValue) == 3 && maxValue == 255)
    {
        std::fgetc(pipe);
        p.rgb.resize(std::size_t(p.width) * p.height * 3);
        if (std::fread(p.rgb.data(), 1, p.rgb.size(), pipe) != p.rgb.size())
            p.rgb.clear();
    }
    ::pclose(pipe);
    return p;
}

// What a command writes to its standard output.
inline std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// A TIFF-looking file only the test RAW plug-in reads.
inline std::string RawTiff(int width, int height)
{
    std::string bytes = "II*";
    bytes += '\0';
    bytes += "LRAW";
    for (int v : {width, height})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}
// A picture of the plain test format.
inline std::string TestPicture(int width, int height)
{
    std::string bytes = "LTST";
    for (int v : {width, height})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}
} // namespace glancetest
