// Shared fixtures of the file-list tests: a scratch folder of real JPEG
// pictures made by ImageMagick, listed through the browse-and-scan manager,
// a registry of the test's own, and the standard decoder plug-in loaded as
// the program finds it.
#pragma once

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

namespace browsetest
{
// A menu level as text: "id" per item, "-" per separator, "[...]" per sub-menu,
// "*" after a checked item.
inline std::string DescribeMenu(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        if (!out.empty())
            out += " ";
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(menu, i))
            out += "[" + DescribeMenu(sub) + "]";
        else if (state & MF_SEPARATOR)
            out += "-";
        else
            out += std::to_string(GetMenuItemID(menu, i)) + ((state & MF_CHECKED) ? "*" : "");
    }
    return out;
}
inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const CWideString& s) { return s.GetText() ? win32::Utf16ToUtf8(s.GetText()) : std::string(); }

// Runs ImageMagick's convert; true when it made the file.
inline bool MakePicture(const std::string& arguments, const std::string& out)
{
    const std::string command = "/usr/bin/convert " + arguments + " '" + out + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(out);
}

// `count` pictures named <prefix>NNN.jpg: one made by ImageMagick, the
// others hard links to it (the file list sees separate entries).
inline bool MakePictures(const ScratchFolder& folder, const std::string& prefix, int count,
                         const std::string& arguments = "-size 64x48 xc:'rgb(200,40,30)' -quality 92")
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%03d.jpg", prefix.c_str(), 0);
    const std::string first = folder.Path(name);
    if (!MakePicture(arguments, first))
        return false;
    for (int i = 1; i < count; ++i)
    {
        std::snprintf(name, sizeof name, "%s%03d.jpg", prefix.c_str(), i);
        std::error_code error;
        std::filesystem::create_hard_link(first, folder.Path(name), error);
        if (error)
            return false;
    }
    return true;
}

// What a shell command prints, without the final line break.
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, int(sizeof buffer), pipe))
            out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The mean colour (red, green, blue 0 to 255) of a picture file as
// ImageMagick reads it; -1s when it cannot.
inline std::array<int, 3> MeanColour(const std::string& path)
{
    const std::string text = CommandOutput("/usr/bin/convert '" + path +
                                           "' -resize '1x1!' -depth 8 -format '%[fx:int(255*r)] "
                                           "%[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null");
    std::array<int, 3> rgb{-1, -1, -1};
    std::sscanf(text.c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
    return rgb;
}

// Each channel within 12 (a JPEG's rounding).
inline bool NearColour(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 12)
            return false;
    return true;
}

// The JPEG files of a folder as the browse-and-scan manager lists them,
// ordered by path.
inline CDirRefTable ListPictures(CDataManager& dm, const std::string& folder)
{
    const ExtensionSet jpegs{u".jpg"};
    CDirRefTable out;
    BrowseFolderWithMessage(&dm, W(folder).c_str(), out, nullptr, /*foldersAndExtensionsOnly=*/1, /*recurse=*/0,
                            /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/0,
                            /*keepShortcutImages=*/1, &jpegs);
    CDirRefTable files;
    for (int i = 0; i < out.GetCount(); ++i)
        if (!out.GetAt(i)->IsFolder(TRUE, FALSE, FALSE))
            files.Add(out.GetAt(i));
    files.SortByPath();
    return files;
}

// Process-wide set-up: threads, pictures, the decoder plug-ins.
inline void InitProcess()
{
    static bool done = [] {
        ThreadLib::Init(0);
        CreateDIBFactory();
        CPlugInManager& pm = GetPlugInManager();
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(PLUGIN_ALL_KINDS);
        return true;
    }();
    (void)done;
}

// The program's texts (Lumio12.lrs beside the program, loaded once) are the
// resource module while the object lives; the one before comes back after.
class ProgramTexts
{
public:
    ProgramTexts() : previous(AfxGetResourceHandle()) { AfxSetResourceHandle(Module()); }
    ~ProgramTexts() { AfxSetResourceHandle(previous); }
    ProgramTexts(const ProgramTexts&) = delete;
    ProgramTexts& operator=(const ProgramTexts&) = delete;
    static HINSTANCE Module()
    {
        static const HINSTANCE module = [] {
            const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
            return win::LoadResourceModule(installed.substr(0, installed.find_last_of('/')) + "/1033/Lumio12.lrs");
        }();
        return module;
    }

private:
    HINSTANCE previous;
};
// Every thumbnail mark off, so that pictures compare without them.
inline void TurnOverlaysOff(COptions& store)
{
    auto thumbs = store.GetThumbnailOptions();
    auto held = thumbs.Lock();
    for (int i = 0; i < CThumbnailOptions::kOverlayCount; ++i)
        held->SetOverlay(i, 0);
}
} // namespace browsetest
