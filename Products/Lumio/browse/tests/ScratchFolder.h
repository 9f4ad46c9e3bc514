// A folder of the test's own and a registry with XDG folders of the test's
// own: what the file-list tests share that needs no picture and no list
// (the category tree's tests take only this).
#pragma once

#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace browsetest
{
// A folder of the test's own, removed with everything in it, also when the
// test fails.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumio-browse-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Path(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// A registry and XDG folders of the test's own.
class PrivateRegistry
{
public:
    PrivateRegistry()
    {
        ::setenv("LUMIO_REGISTRY_DIR", folder.path.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder.path + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder.path + "/data").c_str(), 1);
        win32::CloseRegistryHives();
    }
    ~PrivateRegistry() { win32::CloseRegistryHives(); }

private:
    ScratchFolder folder;
};
} // namespace browsetest
