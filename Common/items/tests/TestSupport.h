// Shared helpers of the item tests: a scratch folder and wide/narrow text.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// In a namespace of their own: item tests also use the metadata tests'
// helpers, some of the same names.
namespace itemstest
{
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumio-items-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name, const std::string& content = "x") const
    {
        std::string full = path + "/" + name;
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string Folder(const std::string& name) const
    {
        std::string full = path + "/" + name;
        std::filesystem::create_directory(full);
        return full;
    }
    std::string Path(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
inline std::string N(const CWideString& s) { return s.GetText() ? win32::Utf16ToUtf8(s.GetText()) : std::string(); }
} // namespace itemstest
using namespace itemstest;
