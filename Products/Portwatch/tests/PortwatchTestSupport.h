// What the device watcher's tests share: a process with a registry, runtime
// and configuration folders of its own, the GUI offscreen, the watcher's
// resources and decoders, and a scratch "machine": a mount table, a sysfs
// tree and mounted folders that the test adds and removes.
#pragma once

#include "Common/plugins/PlugInManager.h"
#include "Platform/devices/DeviceSource.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Portwatch/DeviceInstance.h"
#include "Products/Portwatch/Language.h"
#include "Products/Portwatch/Reaction.h"
#include "Products/Portwatch/WatcherSettings.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace portwatchtest
{
namespace fs = std::filesystem;

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

inline std::string MakeFolder(const char* tag)
{
    return lumiotest::MakeTempFolder((std::string("portwatch-") + tag).c_str());
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Once per test program.
inline void SetUpProcess()
{
    static bool done = [] {
        static const std::string root = MakeFolder("process");
        for (const char* sub : {"registry", "runtime", "config"})
            fs::create_directories(root + "/" + sub);
        fs::permissions(root + "/runtime", fs::perms::owner_all);
        ::setenv("LUMIO_REGISTRY_DIR", (root + "/registry").c_str(), 1);
        win32::CloseRegistryHives();
        ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        std::atexit([] {
            std::error_code e;
            fs::remove_all(root, e);
        });
        win::test::InitGui();
        win::InstallNotificationAreaDouble(true);
        // This test program speaks the watcher's Chinese (2052), as an
        // installation set to it does; the programs it starts speak English.
        {
            char self[4096] = {};
            const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
            const std::u16string program = W(std::string(self, n > 0 ? static_cast<size_t>(n) : 0));
            const std::u16string chinese = u"2052";
            HKEY key = nullptr;
            EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\ResourceLangID", 0, nullptr, 0,
                                      KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, program.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(chinese.c_str()),
                           static_cast<DWORD>((chinese.size() + 1) * sizeof(char16_t)));
            RegCloseKey(key);
        }
        EXPECT_TRUE(LoadWatcherResources(W(std::string(LUMIO_BINARY_DIR) + "/bin")));
        CPlugInManager& pm = GetPlugInManager();
        pm.SetProgramFolder(W(std::string(LUMIO_BINARY_DIR) + "/bin").c_str());
        PrepareMediaDecoders();
        // Test decoders: "hd8" is a format flagged 8, "tst" a plain one.
        pm.AddFolderAndScan(PLUGIN_DECODERS, W(PORTWATCH_TEST_PLUGIN_DIR).c_str());
        return true;
    }();
    (void)done;
}

// Captures the programs ShellExecuteW starts.
class StartedPrograms
{
public:
    StartedPrograms()
    {
        previous = win32::SetProgramStarter([this](const std::vector<std::string>& argv, const std::string&) {
            started.push_back(argv);
            return 0;
        });
    }
    ~StartedPrograms() { win32::SetProgramStarter(previous); }
    std::vector<std::vector<std::string>> started;

private:
    win32::ProgramStarter previous;
};

// A registry value under HKLM App Paths: the entry's default value.
inline void RegisterAppPath(const std::u16string& name, const std::string& path)
{
    HKEY key = nullptr;
    const std::u16string sub = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string value = W(path);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

inline void ClearAppPaths()
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths");
}

inline std::string FakeMain() { return std::string(LUMIO_BINARY_DIR) + "/bin/portwatch_fake_main"; }

// A machine of mounts: sysfs says sdb is removable and sr0 a CD-ROM; the
// mount table is a file the test rewrites, and each mount point a folder.
class Machine
{
public:
    Machine()
    {
        root = MakeFolder("machine");
        const std::string sys = root + "/sys";
        for (auto [disk, removable] : {std::pair{"sda", "0"}, {"sdb", "1"}, {"sdc", "1"}, {"sr0", "1"}})
        {
            fs::create_directories(sys + "/block/" + disk + "/device");
            std::ofstream(sys + "/block/" + disk + "/removable") << removable << "\n";
        }
        std::ofstream(sys + "/block/sr0/device/type") << "5\n";
        win32::SetSysfsRootForTests(sys);
        mounts.push_back("21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw");
        WriteTable();
        win32::SetMountTableFileForTests(root + "/mountinfo");
    }
    ~Machine()
    {
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
        std::error_code e;
        fs::remove_all(root, e);
    }
    // Mounts a folder "media/<name>" for a device; the root with its '/'.
    std::u16string Mount(const std::string& name, const std::string& device, const std::string& type)
    {
        const std::string point = root + "/media/" + name;
        fs::create_directories(point);
        std::string escaped;
        for (char c : point)
            escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
        mounts.push_back(std::to_string(40 + mounts.size()) + " 21 8:17 / " + escaped + " rw,nosuid - " + type + " " +
                         device + " rw");
        WriteTable();
        return W(point + "/");
    }
    void Unmount(const std::string& name)
    {
        const std::string point = root + "/media/" + name;
        std::string escaped;
        for (char c : point)
            escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
        std::erase_if(mounts, [&](const std::string& line) { return line.find(" " + escaped + " ") != std::string::npos; });
        WriteTable();
    }
    std::string Folder(const std::string& name) const { return root + "/media/" + name; }
    void Put(const std::string& relative, const std::string& bytes = "x")
    {
        fs::create_directories(fs::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary) << bytes;
    }
    std::string root;

private:
    void WriteTable()
    {
        // Written whole through a rename, as the kernel's table changes at once.
        const std::string temporary = root + "/mountinfo.new";
        {
            std::ofstream out(temporary);
            for (const auto& line : mounts)
                out << line << "\n";
        }
        fs::rename(temporary, root + "/mountinfo");
    }
    std::vector<std::string> mounts;
};
} // namespace portwatchtest
