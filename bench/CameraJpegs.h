// The benchmarks' camera pictures: forty 8-megapixel JPEGs made from the
// Canon raw of Debian's rawtran-doc, developed by dcraw_emu (libraw-bin) and
// written by cjpeg at qualities 80 to 94 as baseline, optimised and
// progressive files. The folder is made once under the build tree
// (bench-data/thumbnails) and kept; every program that needs the files
// shares it.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace benchdata
{
constexpr int kCameraJpegs = 40;

// The folder of the running benchmark program.
inline std::string ExecutableFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.rfind('/'));
}

// The forty files in name order, made when the folder lacks them; a failure
// ends the program with the reason.
inline std::vector<std::string> CameraJpegs()
{
    const char* const raw = "/usr/share/doc/rawtran/IMG_5952.CR2";
    const std::string folder = ExecutableFolder() + "/../bench-data/thumbnails";
    auto exists = [](const std::string& file) {
        struct stat s;
        return ::stat(file.c_str(), &s) == 0 && s.st_size > 0;
    };
    auto run = [](const std::string& command) { return std::system(command.c_str()); };
    run("mkdir -p '" + folder + "'");
    const std::string ppm = folder + "/developed.ppm";
    std::vector<std::string> files;
    for (int i = 0; i < kCameraJpegs; ++i)
    {
        const int quality = 80 + i % 15;
        const char* kind = i < 15 ? "" : i < 30 ? "-optimize" : "-progressive";
        char name[64];
        std::snprintf(name, sizeof name, "/photo-%02d-q%d%s.jpg", i, quality, kind);
        const std::string file = folder + name;
        if (!exists(file))
        {
            if (!exists(ppm) && run("dcraw_emu -w -Z - '" + std::string(raw) + "' > '" + ppm + "'") != 0)
            {
                std::fprintf(stderr, "cannot develop %s (libraw-bin, rawtran-doc)\n", raw);
                std::exit(1);
            }
            if (run("cjpeg -quality " + std::to_string(quality) + " " + kind + " '" + ppm + "' > '" + file + "'") != 0)
            {
                std::fprintf(stderr, "cjpeg failed for %s\n", file.c_str());
                std::exit(1);
            }
        }
        files.push_back(file);
    }
    std::remove(ppm.c_str());
    return files;
}
} // namespace benchdata
