// The EXIF entries of a metadata list beside exiv2's listing of the same
// file (`exiv2 -PExgycv`), entry by entry. Shared by the tests of the
// plug-ins that read EXIF.
#pragma once

#include "CodecPeers.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace codectest
{
// One EXIF entry as exiv2 prints it: "0x010f Image Ascii 6 Canon".
inline std::string TypeName(uint16_t type)
{
    static const char* const names[] = {"",          "Byte",   "Ascii", "Short",     "Long",  "Rational", "SByte",
                                        "Undefined", "SShort", "SLong", "SRational", "Float", "Double"};
    if (type > 0 && type < 13)
        return names[type];
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04x", unsigned(type)); // as exiv2 names a type it does not know
    return hex;
}

inline std::string Values(const MD_ExifEntry& e)
{
    const uint32_t unit = MetadataTypeSize(e.type);
    const uint8_t* v = uint64_t(e.count) * unit <= 4 ? e.value.bytes : static_cast<const uint8_t*>(e.value.block);
    std::ostringstream out;
    if (e.type == 2)
        return std::string(reinterpret_cast<const char*>(v), strnlen(reinterpret_cast<const char*>(v), e.count));
    for (uint32_t i = 0; i < e.count; ++i)
    {
        if (i)
            out << ' ';
        const uint8_t* p = v + size_t(i) * unit;
        uint32_t a = 0, b = 0;
        std::memcpy(&a, p, unit >= 4 ? 4 : unit);
        if (unit == 8)
            std::memcpy(&b, p + 4, 4);
        switch (e.type)
        {
        case 1: case 7: out << unsigned(p[0]); break;
        case 6: out << int(int8_t(p[0])); break;
        case 3: out << uint16_t(a); break;
        case 8: out << int16_t(a); break;
        case 4: out << a; break;
        case 9: out << int32_t(a); break;
        case 5: out << a << '/' << b; break;
        case 10: out << int32_t(a) << '/' << int32_t(b); break;
        default:
            if (e.type < 13 || unit != 1)
                return "";
            out << unsigned(p[0]); // a type no reader defines: its bytes, as exiv2 prints them
            break;
        }
    }
    return out.str();
}

inline std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    size_t from = 0;
    while (from < s.size() && s[from] == ' ')
        ++from;
    return s.substr(from);
}

// exiv2's entries of the main, EXIF and GPS directories, keyed as the list
// keys them (GPS tags as 0xB000 + their number). Pointer tags are left out.
inline std::map<uint32_t, std::string> Exiv2Entries(const std::string& file)
{
    std::map<uint32_t, std::string> entries;
    std::istringstream lines(Output("exiv2 -PExgycv " + Quote(file)));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream in(line);
        std::string tag, group, type, count;
        if (!(in >> tag >> group >> type >> count))
            continue;
        std::string value;
        std::getline(in, value);
        uint32_t t = uint32_t(std::stoul(tag, nullptr, 16));
        if (group == "GPSInfo")
            t += 0xB000;
        else if (group != "Image" && group != "Photo")
            continue;
        if (t == 0x8769 || t == 0x8825 || t == 0xA005 || t == 0xEA1C || t == 0xEA1D)
            continue;
        entries[t] = type + " " + count + " " + (type == "Float" || type == "Double" ? "" : Trim(value));
    }
    return entries;
}

inline std::map<uint32_t, std::string> OurEntries(MD_MetadataList* list)
{
    std::map<uint32_t, std::string> entries;
    for (auto* e = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)); e; e = e->next)
        entries[e->tag] = TypeName(e->type) + " " + std::to_string(e->count) + " " +
                          (e->type == 11 || e->type == 12 ? "" : Trim(Values(*e)));
    return entries;
}

// Entry by entry, so that a difference shows without the long maker notes.
inline void ExpectSameEntries(const std::map<uint32_t, std::string>& got, const std::map<uint32_t, std::string>& want,
                       const std::string& file)
{
    std::map<uint32_t, std::pair<std::string, std::string>> all;
    for (auto& [tag, text] : got)
        all[tag].first = text;
    for (auto& [tag, text] : want)
        all[tag].second = text;
    for (auto& [tag, pair] : all)
    {
        std::string ours = pair.first, theirs = pair.second;
        // exiv2 leaves out an undefined value that is all zero bytes.
        if (theirs.empty() && ours.rfind("Undefined ", 0) == 0 &&
            ours.find_first_not_of("0 ", ours.find(' ', 10)) == std::string::npos)
            continue;
        if (tag == 37510) // exiv2 prints the comment's character set instead of its bytes
            ours = ours.substr(0, ours.find(' ', ours.find(' ') + 1)), theirs = theirs.substr(0, theirs.find(' ', theirs.find(' ') + 1));
        EXPECT_EQ(ours.substr(0, 120), theirs.substr(0, 120)) << file << " tag " << tag;
        EXPECT_TRUE(ours == theirs) << file << " tag " << tag;
    }
}

} // namespace codectest
