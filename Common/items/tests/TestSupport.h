// Shared helpers of the item tests: a scratch folder and wide/narrow text.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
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

// A peer tool's standard output (its errors dropped) and its exit status.
struct PeerRun
{
    std::string output;
    int status = -1;
};
inline PeerRun RunPeer(const std::string& command)
{
    PeerRun run;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            run.output += buffer;
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}
// A text quoted for the shell as one word.
inline std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace itemstest
using namespace itemstest;
