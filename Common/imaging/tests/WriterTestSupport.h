// What the writer tests share: a command's output, quoting for the shell,
// wide paths, and the standard plug-ins loaded as the program finds them.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace writertest
{
inline std::string Capture(const std::string& command)
{
    return lumiotest::PeerOutput(command, nullptr, /*dropMessages=*/false);
}

inline std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}
inline std::u16string W(const std::string& s)
{
    return win32::Utf8ToUtf16(s);
}

// The folder the program runs from: the standard plug-in's bin/.
inline std::string ProgramFolder()
{
    return std::filesystem::path(LUMIO_VORSTD_FILE).parent_path().parent_path().string();
}

// The installed plug-ins in the process's manager, and the folder's
// test plug-ins when given.
inline void LoadPlugIns(const char* testFolder = nullptr)
{
    CreateDIBFactory();
    CPlugInManager& pm = GetPlugInManager();
    pm.SetProgramFolder(W(ProgramFolder()).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
    if (testFolder)
        pm.AddFolderAndScan(PLUGIN_ALL_KINDS, W(testFolder).c_str());
}
} // namespace writertest
