// Picture files for the metadata tests: a scratch folder, the peers run by
// shell, goexif's camera samples spliced into small pictures, and images
// opened through the standard plug-in as the program finds it.
#pragma once

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInManager.h"
#include "MetadataTestSupport.h"
#include "FileHelpers.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

constexpr const char* kGoexifSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples";
constexpr const char* kGoexifCorrupt = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/corrupt";

inline std::string Capture(const std::string& command)
{
    return lumiotest::PeerOutput(command, nullptr, /*dropMessages=*/false);
}

inline std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The first EXIF APP1 segment of a sample put into a small JPEG of the
// scratch folder (most samples hold the segment only); false without one.
// One line of `exiv2 -PExgycv`: the tag's number in its directory, the
// directory's group name, the type's name, the count and the value text
// (leading blanks dropped).
struct Exiv2Entry
{
    uint16_t tag = 0;
    std::string group;
    std::string type;
    uint32_t count = 0;
    std::string value;
};

inline std::vector<Exiv2Entry> Exiv2Entries(const std::string& file)
{
    std::vector<Exiv2Entry> out;
    std::istringstream lines(Capture("exiv2 -PExgycv " + Quote(file) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string tag;
        Exiv2Entry e;
        if (!(fields >> tag >> e.group >> e.type >> e.count))
            continue;
        e.tag = static_cast<uint16_t>(std::stoul(tag, nullptr, 16));
        std::getline(fields, e.value);
        const size_t first = e.value.find_first_not_of(' ');
        e.value = first == std::string::npos ? "" : e.value.substr(first);
        out.push_back(e);
    }
    return out;
}

// The EXIF type's name as exiv2 writes it.
inline const char* Exiv2TypeName(uint16_t type)
{
    static const char* const names[] = {"",          "Byte",  "Ascii",     "Short",  "Long",
                                        "Rational",  "SByte", "Undefined", "SShort", "SLong",
                                        "SRational", "Float", "Double"};
    return type < std::size(names) ? names[type] : "";
}

// `exiftool -n -j` with more options: each key with its raw value text
// (strings without their quotes).
inline std::map<std::string, std::string> ExiftoolValues(const std::string& options, const std::string& file)
{
    std::map<std::string, std::string> out;
    std::istringstream lines(Capture("exiftool -n -j " + options + " " + Quote(file)));
    std::string line;
    const std::regex pair(R"re(^\s*"([^"]+)":\s*"?(.*?)"?,?\s*$)re");
    while (std::getline(lines, line))
    {
        std::smatch m;
        if (std::regex_match(line, m, pair))
            out[m[1]] = m[2];
    }
    return out;
}

// One exiftool run over many files (each run costs a good part of a second):
// each file's part of what `command` writes, by the file's path. exiftool
// heads each file's part with "======== <path>" when it reads several.
inline std::map<std::string, std::string> ExiftoolEach(const std::string& command,
                                                       const std::vector<std::string>& files)
{
    std::map<std::string, std::string> out;
    if (files.empty())
        return out;
    std::string line = command;
    for (const std::string& file : files)
        line += " " + Quote(file);
    std::istringstream text(Capture(line + " 2>/dev/null"));
    if (files.size() == 1)
    {
        out[files.front()] = text.str();
        return out;
    }
    const std::string head = "======== ";
    std::string* part = nullptr;
    while (std::getline(text, line))
    {
        if (line.rfind(head, 0) == 0)
            part = &out[line.substr(head.size())];
        else if (part)
            *part += line + "\n";
    }
    return out;
}

// `exiftool -n -j` with more options over many files in one run: each
// file's keys with their raw value texts (strings without their quotes).
inline std::map<std::string, std::map<std::string, std::string>> ExiftoolValuesEach(
    const std::string& options, const std::vector<std::string>& files)
{
    std::map<std::string, std::map<std::string, std::string>> out;
    if (files.empty())
        return out;
    std::string command = "exiftool -n -j " + options;
    for (const std::string& file : files)
        command += " " + Quote(file);
    std::istringstream lines(Capture(command));
    std::string line;
    const std::regex pair(R"re(^\s*"([^"]+)":\s*"?(.*?)"?,?\s*$)re");
    std::map<std::string, std::string>* values = nullptr;
    while (std::getline(lines, line))
    {
        std::smatch m;
        if (!std::regex_match(line, m, pair))
            continue;
        if (m[1] == "SourceFile")
            values = &out[m[2]];
        if (values)
            (*values)[m[1]] = m[2];
    }
    return out;
}

inline bool Splice(const std::string& sample, const std::string& base, const std::string& out)
{
    const std::vector<uint8_t> b = ReadAll(sample);
    for (size_t i = 0; i + 10 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xE1 &&
            std::equal(b.begin() + long(i) + 4, b.begin() + long(i) + 10, "Exif\0\0"))
        {
            const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
            if (i + 2 + length > b.size())
                return false;
            std::vector<uint8_t> jpeg = ReadAll(base);
            if (jpeg.size() < 2)
                return false;
            jpeg.insert(jpeg.begin() + 2, b.begin() + long(i), b.begin() + long(i + 2 + length));
            WriteAll(out, jpeg);
            return true;
        }
    return false;
}

// Every goexif sample spliced into a JPEG of the folder; the new paths.
inline std::vector<std::string> SplicedSamples(const ScratchFolder& folder)
{
    std::vector<std::string> files;
    const std::string base = folder.Path("base.jpg");
    if (Shell("/usr/bin/convert -size 8x8 xc:gray " + Quote(base)) != 0)
        return files;
    std::vector<std::filesystem::path> samples;
    for (const auto& item : std::filesystem::directory_iterator(kGoexifSamples))
        samples.push_back(item.path());
    std::sort(samples.begin(), samples.end());
    for (const auto& sample : samples)
    {
        const std::string out = folder.Path("s-" + sample.filename().string());
        if (Splice(sample.string(), base, out))
            files.push_back(out);
    }
    return files;
}

// The installed plug-ins loaded into the process's manager once.
inline void LoadStandardPlugIns()
{
    static bool loaded = []
    {
        CreateDIBFactory();
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        CPlugInManager& pm = GetPlugInManager();
        pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        pm.Initialize(info);
        pm.ScanPlugIns(PLUGIN_ALL_KINDS);
        return true;
    }();
    (void)loaded;
}

inline std::unique_ptr<Image> OpenImage(const std::string& path)
{
    LoadStandardPlugIns();
    auto image = std::make_unique<Image>(W(path).c_str(), u"test");
    if (!image->ReadInfo())
        return nullptr;
    return image;
}
