// What the slide show's tests share: solid 32-bit pictures, themes written
// to a scratch folder with pictures ImageMagick makes, and the decoders.
#pragma once

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Vitrine/FrameDrawing.h"
#include "Products/Vitrine/Themes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace vitrinetest
{
namespace fs = std::filesystem;

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// A picture of one colour, 0xAARRGGBB.
inline CDIBPtr Solid(int width, int height, DWORD argb)
{
    CDIBPtr picture(new CDIB(width, height, 32, 0, nullptr, nullptr, FALSE));
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = picture->GetScanLine(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(row + x * 4, &argb, 4);
    }
    return picture;
}

constexpr DWORD kButton = 0xFFFF0000;

// A theme of solid parts: 12-pixel corners, 12-pixel edges, 16 x 14 buttons.
inline STYLERES ThemeWithButtons()
{
    STYLERES style;
    style.name = u"Test";
    style.buttons = 1;
    FRAMERES& f = style.frame;
    f.topLeft = f.topRight = f.bottomLeft = f.bottomRight = Solid(12, 12, 0xFF806040);
    f.left = f.right = Solid(12, 8, 0xFF604020);
    f.top = f.bottom = Solid(8, 12, 0xFF604020);
    for (int b = BUTTON_PREVIOUS; b <= BUTTON_CLOSE; ++b)
        style.button[b] = BUTTONRES{Solid(16, 14, kButton), Solid(16, 14, 0xFF00FF00), Solid(16, 14, 0xFF0000FF)};
    return style;
}

// Once per test process, before the GUI starts: two 1280 x 1024 screens side
// by side, and a registry, runtime folder (named objects, other processes'
// windows), configuration and data folder of the process's own, which the
// programs it starts share.
inline void PrepareProcess()
{
    static bool done = [] {
        std::string pattern = (fs::temp_directory_path() / "lumio-vitrine-process-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return false;
        static const std::string root = pattern;
        for (const char* sub : {"registry", "runtime", "config", "data"})
            fs::create_directories(root + "/" + sub);
        fs::permissions(root + "/runtime", fs::perms::owner_all);
        {
            std::ofstream out(root + "/screens.json");
            out << R"({"screens": [{"name": "left", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96,)"
                << R"( "logicalBaseDpi": 96, "dpr": 1}, {"name": "right", "x": 1280, "y": 0, "width": 1280,)"
                << R"( "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        }
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + root + "/screens.json").c_str(), 1);
        ::setenv("LUMIO_REGISTRY_DIR", (root + "/registry").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("LUMIO_TEST_HOOKS", "1", 1); // the programs started render their windows on request
        std::atexit([] {
            std::error_code e;
            fs::remove_all(root, e);
        });
        win::test::InitGui();
        win::InstallNotificationAreaDouble(true);
        return true;
    }();
    (void)done;
}

inline void LoadDecoders()
{
    static bool done = [] {
        PrepareProcess();
        CreateDIBFactory();
        CPlugInManager& pm = GetPlugInManager();
        pm.SetProgramFolder(W(std::string(LUMIO_BINARY_DIR) + "/bin").c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(PLUGIN_DECODERS | PLUGIN_ENCODERS); // the wallpaper is written as a BMP file
        pm.AddFolderAndScan(PLUGIN_DECODERS, W(VITRINE_TEST_PLUGIN_DIR).c_str());
        return true;
    }();
    (void)done;
}

// A scratch folder, removed with the object.
class Scratch
{
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "lumio-vitrine-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Scratch()
    {
        std::error_code e;
        if (!path.empty())
            fs::remove_all(path, e);
    }
    std::string path;
};

// A PNG of one colour with alpha made by ImageMagick ("#RRGGBBAA").
inline bool MakePng(const std::string& path, int width, int height, const std::string& colour)
{
    fs::create_directories(fs::path(path).parent_path());
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) + " 'xc:" +
                                colour + "' 'PNG32:" + path + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Pictures "p<first>.png" ... "p<last>.png" of 40 x 30, picture i in grey i * 10.
inline bool MakeGreyPictures(const std::string& folder, int first, int last)
{
    fs::create_directories(folder);
    std::string script;
    for (int i = first; i <= last; ++i)
    {
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", i * 10, i * 10, i * 10);
        script += "convert -size 40x30 'xc:" + std::string(colour) + "' 'PNG24:" + folder + "/p" + std::to_string(i) +
                  ".png' && ";
    }
    script += "true";
    return std::system(script.c_str()) == 0;
}

// A text of the hand-over key (HKCU "...\VitrineExchange"); "<missing>" when absent.
inline std::u16string ExchangeText(const char16_t* name)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\VitrineExchange");
    DWORD size = 0;
    BYTE* value = key.GetString(name, &size);
    if (!value)
        return u"<missing>";
    std::u16string text(reinterpret_cast<const WCHAR*>(value), size / sizeof(WCHAR));
    delete[] value;
    while (!text.empty() && text.back() == 0)
        text.pop_back();
    return text;
}

// A window's class and title.
inline std::u16string ClassOf(HWND hwnd)
{
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}
inline std::u16string TitleOf(HWND hwnd)
{
    WCHAR text[128] = {};
    GetWindowTextW(hwnd, text, 128);
    return text;
}

// What a command writes to its standard output.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace vitrinetest
