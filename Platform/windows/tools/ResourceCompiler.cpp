// lumio_rc: compiles language resource sources into one data file.
//   lumio_rc <source.lrc> [<more.lrc> ...] <output>
// Exit 0 on success; 1 with "file:line: message" on standard error otherwise.

#include "Platform/windows/ResourceSource.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: lumio_rc <source.lrc> [<more.lrc> ...] <output>\n");
        return 2;
    }
    const std::vector<std::string> sources(argv + 1, argv + argc - 1);
    const char* output = argv[argc - 1];
    std::string error;
    std::vector<BYTE> data = win::CompileResourceFiles(sources, error);
    if (!error.empty())
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
    {
        std::fprintf(stderr, "%s: cannot be written\n", output);
        return 1;
    }
    return 0;
}
