// A fresh registry per test, and child processes that run this test program.
#pragma once

#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace lumiotest
{
// Points the registry at a folder of its own for the test's lifetime.
class FreshRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = MakeTempFolder("reg");
        ASSERT_FALSE(dir.empty());
        ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
        ::unsetenv("LUMIO_REGISTRY_READONLY");
        win32::CloseRegistryHives();
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_READONLY");
        RemoveFolder(dir);
    }
    // Reopens the hives from their files, as a new process would.
    void Reopen() { win32::CloseRegistryHives(); }
    // A value as stored under HKEY_CURRENT_USER: its type and bytes; type 0
    // when missing. Read from the hives' files.
    static std::pair<DWORD, std::vector<BYTE>> RawValue(const std::u16string& keyPath, const std::u16string& name)
    {
        win32::CloseRegistryHives();
        HKEY key = nullptr;
        std::pair<DWORD, std::vector<BYTE>> out{0, {}};
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return out;
        DWORD size = 0;
        if (RegQueryValueExW(key, name.c_str(), nullptr, &out.first, nullptr, &size) == ERROR_SUCCESS)
        {
            out.second.resize(size);
            RegQueryValueExW(key, name.c_str(), nullptr, &out.first, out.second.data(), &size);
        }
        RegCloseKey(key);
        return out;
    }
    // Stores a value of any type and bytes, as another program would.
    static void PutRawValue(const std::u16string& keyPath, const std::u16string& name, DWORD type, const void* data,
                            DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }

    std::string dir;
};

// Starts this test program again, running the tests that match the filter,
// with extra environment variables; returns the child's process id.
inline pid_t StartChild(const std::string& filter, const std::vector<std::string>& env)
{
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return -1;
    exe[n] = '\0';
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    for (const auto& e : env)
        envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filterArg = "--gtest_filter=" + filter;
    std::vector<char*> argv{exe, filterArg.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// The child's exit code, or -1 when it did not exit normally.
inline int WaitChild(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace lumiotest
