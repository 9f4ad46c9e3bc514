// A language module compiled from a resource source text for one test, and
// the GUI the window tests need.
#pragma once

#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class LanguageModule
{
public:
    explicit LanguageModule(const std::string& source)
    {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("lumio-lang-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(dir);
        std::string error;
        auto data = win::CompileResourceSource(source, (dir / "test.lrc").string(), error);
        EXPECT_EQ(error, "");
        const auto path = (dir / "test.lrs").string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.close();
        module = win::LoadResourceModule(path);
        EXPECT_NE(module, nullptr);
    }
    ~LanguageModule()
    {
        if (module)
            win::FreeResourceModule(module);
        std::filesystem::remove_all(dir);
    }
    LanguageModule(const LanguageModule&) = delete;
    LanguageModule& operator=(const LanguageModule&) = delete;

    HINSTANCE module = nullptr;

private:
    std::filesystem::path dir;
};
