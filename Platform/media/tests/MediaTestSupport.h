// What the conversion tests share: a command's output and paths as UTF-16.
#pragma once

#include "Platform/win32/Utf.h"

#include <array>
#include <cstdio>
#include <string>

namespace mediatest
{
inline std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }

// What the shell command writes, without its last line ends.
inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}
} // namespace mediatest
