// A scratch folder removed with its owner, wide and narrow text and a shell
// command: shared by the metadata tests and the item tests, which use both
// folders' helpers in one program.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumio-test-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // A file of the content, a sub-folder, a path in the folder.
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

inline int Shell(const std::string& command) { return lumiotest::PeerSystem(command, /*quiet=*/false); }
