// What the XMP tests share: metadata lists built entry by entry in the order
// given, the machine's time zone set for a test, and peers' reading of a
// companion file.
#pragma once

#include "Common/metadata/EntryTable.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "MetadataFiles.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The zone of the machine for the life of the object (the tests run one a
// process).
class MachineZone
{
public:
    explicit MachineZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        had = old != nullptr;
        previous = old ? old : "";
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~MachineZone()
    {
        if (had)
            ::setenv("TZ", previous.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;

private:
    bool had = false;
    std::string previous;
};

// A list with items added in order; each item's chain keeps its entries in
// the order they were added.
class ListBuilder
{
public:
    ListBuilder() : list(new CMetadataList()) {}
    ~ListBuilder() { list->Release(); }
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;

    // EXIF entries: text values are ASCII, byte vectors undefined or as typed.
    ListBuilder& Exif(std::vector<std::unique_ptr<ExifMetadataItem>> entries)
    {
        MD_ExifEntry* first = nullptr;
        MD_ExifEntry** tail = &first;
        for (const auto& e : entries)
        {
            *tail = CopyExifEntry(*e);
            tail = &(*tail)->next;
        }
        Add(new CExifMetadataItem(first));
        return *this;
    }
    ListBuilder& Iptc(const std::vector<std::pair<uint32_t, std::vector<std::string>>>& entries)
    {
        Add(new CIptcMetadataItem(TextChain(entries)));
        return *this;
    }
    ListBuilder& Own(const std::vector<std::pair<uint32_t, std::vector<std::string>>>& entries)
    {
        Add(new CVorMetadataItem(TextChain(entries)));
        return *this;
    }
    MD_MetadataList* Get() const { return list; }

private:
    void Add(MD_MetadataItem* item)
    {
        list->Add(item);
        item->vtbl->Release(item);
    }
    static MD_TextEntry* TextChain(const std::vector<std::pair<uint32_t, std::vector<std::string>>>& entries)
    {
        MD_TextEntry* first = nullptr;
        MD_TextEntry** tail = &first;
        for (const auto& [key, values] : entries)
        {
            *tail = new MD_TextEntry{};
            (*tail)->key = key;
            ReplaceEntryTexts(**tail, values);
            tail = &(*tail)->next;
        }
        return first;
    }
    CMetadataList* list;
};

inline std::unique_ptr<ExifMetadataItem> Ascii(uint16_t tag, const char* text)
{
    return std::make_unique<ExifMetadataItem>(tag, ExifAscii, text, -1);
}

// An entry of the type over little-endian value bytes.
inline std::unique_ptr<ExifMetadataItem> Raw(uint16_t tag, uint16_t type, std::vector<uint8_t> bytes, uint32_t count)
{
    MD_ExifEntry raw{};
    raw.tag = tag;
    raw.type = type;
    raw.count = count;
    if (bytes.size() <= 4)
        std::memcpy(raw.value.bytes, bytes.data(), bytes.size());
    else
        raw.value.block = bytes.data();
    return std::make_unique<ExifMetadataItem>(raw);
}

inline std::unique_ptr<ExifMetadataItem> Rationals(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values,
                                                   uint16_t type = ExifRational)
{
    std::vector<uint8_t> bytes;
    for (const auto& [n, d] : values)
        for (uint32_t v : {n, d})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(v >> (8 * i)));
    return Raw(tag, type, bytes, uint32_t(values.size()));
}

inline std::unique_ptr<ExifMetadataItem> Shorts(uint16_t tag, std::vector<uint16_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint16_t v : values)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    return Raw(tag, ExifShort, bytes, uint32_t(values.size()));
}

inline std::unique_ptr<ExifMetadataItem> Bytes(uint16_t tag, uint16_t type, std::vector<uint8_t> bytes)
{
    const uint32_t count = uint32_t(bytes.size());
    return Raw(tag, type, std::move(bytes), count);
}

template <class... T> std::vector<std::unique_ptr<ExifMetadataItem>> Entries(T&&... items)
{
    std::vector<std::unique_ptr<ExifMetadataItem>> out;
    (out.push_back(std::forward<T>(items)), ...);
    return out;
}

// exiftool's reading of a file: "Group:Tag" (XMP-dc:Subject) to the raw
// value, list items joined by "|", structures as {Field=value,...}.
inline std::map<std::string, std::string> ExiftoolArgs(const std::string& file)
{
    std::map<std::string, std::string> out;
    std::istringstream lines(Capture("exiftool -args -G1 -n -sep '|' " + Quote(file) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t equals = line.find('=');
        if (line.size() > 1 && line[0] == '-' && equals != std::string::npos)
            out[line.substr(1, equals - 1)] = line.substr(equals + 1);
    }
    return out;
}

// exiv2's reading of an XMP file: key (Xmp.dc.subject) to value text.
inline std::map<std::string, std::string> Exiv2Xmp(const std::string& file)
{
    std::map<std::string, std::string> out;
    std::istringstream lines(Capture("exiv2 -PXkv " + Quote(file) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t gap = line.find(' ');
        if (gap == std::string::npos)
            continue;
        const size_t value = line.find_first_not_of(' ', gap);
        out[line.substr(0, gap)] = value == std::string::npos ? "" : line.substr(value);
    }
    return out;
}
