// Shell Link (".lnk") files made field by field for the tests of the
// shortcut reader, and what the peer lnkinfo reads from them.
#pragma once

#include "Platform/win32/Utf.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace shelllink
{
using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Put32(Bytes& b, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void PutZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }

// A Shell Link file made field by field: the 76-byte header, then the link
// information with a volume id and the local base path (narrow, or wide
// when unicodeBase), then the relative path as counted UTF-16 string data.
inline Bytes MakeShellLink(const std::string& localPath, const std::string& relativePath, bool unicodeBase = false)
{
    unsigned flags = 0x80; // IsUnicode
    if (!localPath.empty())
        flags |= 0x2; // HasLinkInfo
    if (!relativePath.empty())
        flags |= 0x8; // HasRelativePath
    Bytes b;
    Put32(b, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    b.insert(b.end(), clsid, clsid + 16);
    Put32(b, flags);
    Put32(b, 0x20);  // FILE_ATTRIBUTE_ARCHIVE
    PutZeros(b, 24); // creation, access and write times
    Put32(b, 4096);  // target size
    Put32(b, 0);     // icon index
    Put32(b, 1);     // SW_SHOWNORMAL
    Put16(b, 0);     // hot key
    PutZeros(b, 10); // reserved
    if (!localPath.empty())
    {
        const unsigned headerSize = unicodeBase ? 0x24 : 0x1C;
        Bytes volume;
        Put32(volume, 17);
        Put32(volume, 3); // fixed drive
        Put32(volume, 0x1234ABCD);
        Put32(volume, 16);
        volume.push_back(0); // empty label
        Bytes base(localPath.begin(), localPath.end());
        base.push_back(0);
        Bytes baseWide;
        if (unicodeBase)
        {
            for (char16_t c : win32::Utf8ToUtf16(localPath))
                Put16(baseWide, c);
            Put16(baseWide, 0);
        }
        const unsigned volumeOffset = headerSize;
        const unsigned baseOffset = volumeOffset + static_cast<unsigned>(volume.size());
        const unsigned suffixOffset = baseOffset + static_cast<unsigned>(base.size());
        const unsigned baseWideOffset = suffixOffset + 1;
        const unsigned suffixWideOffset = baseWideOffset + static_cast<unsigned>(baseWide.size());
        const unsigned total = unicodeBase ? suffixWideOffset + 2 : suffixOffset + 1;
        Put32(b, total);
        Put32(b, headerSize);
        Put32(b, 1); // VolumeIDAndLocalBasePath
        Put32(b, volumeOffset);
        Put32(b, baseOffset);
        Put32(b, 0); // no network link
        Put32(b, suffixOffset);
        if (unicodeBase)
        {
            Put32(b, baseWideOffset);
            Put32(b, suffixWideOffset);
        }
        b.insert(b.end(), volume.begin(), volume.end());
        b.insert(b.end(), base.begin(), base.end());
        b.push_back(0); // empty common path suffix
        if (unicodeBase)
        {
            b.insert(b.end(), baseWide.begin(), baseWide.end());
            Put16(b, 0);
        }
    }
    if (!relativePath.empty())
    {
        std::u16string rel = win32::Utf8ToUtf16(relativePath);
        Put16(b, static_cast<unsigned>(rel.size()));
        for (char16_t c : rel)
            Put16(b, c);
    }
    return b;
}

// The value lnkinfo prints after "<label>" and its colon, or empty.
inline std::string LnkinfoField(const std::string& file, const std::string& label)
{
    std::string command = "lnkinfo '" + file + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::array<char, 1024> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe.get()))
    {
        std::string text(line.data());
        size_t at = text.find(label);
        size_t colon = text.find(": ", at == std::string::npos ? 0 : at);
        if (at != std::string::npos && colon != std::string::npos)
        {
            std::string value = text.substr(colon + 2);
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
                value.pop_back();
            return value;
        }
    }
    return {};
}

inline bool HaveLnkinfo() { return access("/usr/bin/lnkinfo", X_OK) == 0; }
} // namespace shelllink
