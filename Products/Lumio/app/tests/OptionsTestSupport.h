// A registry, configuration and data folder of its own per test, the main
// program's texts, and reading back what a group stored with the sqlite3
// tool, as another program sees the hive.
#pragma once

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace optionstest
{
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

inline std::string Narrow(const std::u16string& text)
{
    return CString(text).ToUtf8();
}

// One stored value as the hive holds it.
struct Stored
{
    std::string name;
    int type = -1;
    std::string hex; // the data's bytes
};

// REG_DWORD bytes of a number, REG_SZ bytes of a text with its terminator.
inline std::string DwordHex(uint32_t v)
{
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return buffer;
}
inline std::string TextHex(const std::u16string& text)
{
    std::string hex;
    char buffer[5];
    for (char16_t c : text)
    {
        std::snprintf(buffer, sizeof buffer, "%02X%02X", c & 0xFF, c >> 8);
        hex += buffer;
    }
    return hex + "0000";
}

class OptionsTest : public ::testing::Test
{
protected:
    static constexpr const WCHAR* kProduct = kProductKeyPath;

    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("options");
        ASSERT_FALSE(dir.empty());
        ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        ::setenv("HOME", dir.c_str(), 1);
        win32::CloseRegistryHives();
        ResetFeatures();
        InitSpecialFolders();
        static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(texts, nullptr) << LUMIO_APP_RESOURCES;
        AfxSetResourceHandle(texts);
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        ResetFeatures();
        lumiotest::RemoveFolder(dir);
    }

    // The values of one key, in the order they were first written.
    std::vector<Stored> Dump(const std::u16string& keyPath) const
    {
        std::string sqlFile = dir + "/dump.sql";
        {
            std::ofstream sql(sqlFile);
            sql << "SELECT v.name, v.type, hex(v.data) FROM vals v JOIN key_paths p ON p.id = v.key WHERE p.path = '"
                << Narrow(keyPath) << "' ORDER BY v.id;\n";
        }
        std::string out = RunCommand("sqlite3 -separator '|' '" + dir + "/registry.db' < '" + sqlFile + "'");
        std::vector<Stored> rows;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line))
        {
            Stored s;
            size_t a = line.find('|'), b = line.find('|', a + 1);
            if (a == std::string::npos || b == std::string::npos)
                continue;
            s.name = line.substr(0, a);
            s.type = std::atoi(line.substr(a + 1, b - a - 1).c_str());
            s.hex = line.substr(b + 1);
            rows.push_back(s);
        }
        return rows;
    }
    std::vector<std::string> Names(const std::u16string& keyPath) const
    {
        std::vector<std::string> names;
        for (const auto& s : Dump(keyPath))
            names.push_back(s.name);
        return names;
    }
    // The stored value of a name (case-insensitive), or one with type -1.
    Stored Find(const std::u16string& keyPath, const std::string& name) const
    {
        for (const auto& s : Dump(keyPath))
            if (strcasecmp(s.name.c_str(), name.c_str()) == 0)
                return s;
        return Stored{};
    }
    static std::u16string Sub(const WCHAR* child)
    {
        return std::u16string(kProductKeyPath) + u"\\" + child;
    }

    std::string dir;
};
} // namespace optionstest
