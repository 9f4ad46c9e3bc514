// Set-up of the manager's tests: plug-in folders of their own, filled with
// copies of the test plug-in variants under the names a test needs, and
// managers started on them as the program starts its own.
#pragma once

#include "Common/plugins/PlugInManager.h"
#include "PlugInTestSupport.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <utime.h>

namespace plugintest
{
inline std::string Variant(const std::string& name)
{
    return std::string(LUMIO_TEST_PLUGIN_DIR) + "/variants/mini_" + name + ".lpx";
}

inline std::u16string U(const std::string& s)
{
    return win32::Utf8ToUtf16(s);
}

inline std::string N(const std::u16string& s)
{
    return win32::Utf16ToUtf8(s);
}

class ManagerTest : public PlugInTest
{
protected:
    void SetUp() override
    {
        PlugInTest::SetUp();
        root = lumiotest::MakeTempFolder("pim");
        ASSERT_FALSE(root.empty());
        program = root + "/program";
        folder = root + "/a";
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
        SetFolderSetting(folder);
    }

    void TearDown() override
    {
        lumiotest::RemoveFolder(root);
        PlugInTest::TearDown();
    }

    // Copies a variant (or a plug-in of the tests) into a folder under a name.
    static std::string Install(const std::string& into, const std::string& source, const std::string& name)
    {
        std::filesystem::create_directories(into);
        std::string target = into + "/" + name;
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    static void SetFolderSetting(const std::string& path)
    {
        CSettingsKey key(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY);
        key.SetString(u"PIFolderV2", U(path).c_str());
    }

    static void SetLegacyFolderSetting(const std::string& path)
    {
        CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\");
        key.SetString(u"PIFolder", U(path).c_str());
    }

    // Starts a manager as the program does and scans the kinds of the mask.
    void Start(CPlugInManager& pm, int mask = PLUGIN_ALL_KINDS)
    {
        trace.clear();
        pm.SetProgramFolder(U(program).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(mask);
    }

    // The file names the trace shows being loaded.
    std::multiset<std::string> Loaded()
    {
        std::multiset<std::string> names;
        std::lock_guard<std::mutex> g(shown.m);
        for (const std::string& line : trace)
            if (line.rfind("PIM: Loading ", 0) == 0)
                names.insert(line.substr(13, line.size() - 14));
        return names;
    }

    static void Touch(const std::string& path, long seconds)
    {
        struct utimbuf times{seconds, seconds};
        ::utime(path.c_str(), &times);
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string root, program, folder;
};
} // namespace plugintest
