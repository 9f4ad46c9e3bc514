// The lighting tuning file ("Vor Systems/Lumio.ini" in the user's
// configuration folder) pointed at a temporary folder for a test's scope:
// no file (the defaults), or one section of keys.
#pragma once

#include "Platform/win32/tests/TempFolder.h"
#include "FilterTestImages.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace testimages
{
class TuningFolder
{
public:
    // `section` e.g. "LocalLevels", `keys` lines of "Key=value\n"; none: no file.
    explicit TuningFolder(const std::string& section = {}, const std::string& keys = {})
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            kept_ = old;
        ::setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
        if (!section.empty())
        {
            std::filesystem::create_directories(folder_.File("config/Vor Systems"));
            std::ofstream(folder_.File("config/Vor Systems/Lumio.ini")) << "[" << section << "]\n" << keys;
        }
    }
    ~TuningFolder()
    {
        if (kept_)
            ::setenv("XDG_CONFIG_HOME", kept_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    TuningFolder(const TuningFolder&) = delete;
    TuningFolder& operator=(const TuningFolder&) = delete;
    const TempFolder& Folder() const { return folder_; }

private:
    TempFolder folder_;
    std::optional<std::string> kept_;
};
} // namespace testimages
