// Reading and writing the kinds' information records in the plug-in
// information cache (CacheChunks.h): the parts every kind shares.
#pragma once

#include "CacheChunks.h"
#include "ExtensionList.h"

#include <cstring>
#include <memory>
#include <vector>

namespace infocache
{
// Starts reading a kind's information record into a fresh host record
// (published by the kind once the whole record is read): the
// record's fixed head (its first headSize bytes, up to the table pointer) is
// read, and `count` is the number of table records the head states. False
// without a head or with more than 0xFFFF records.
template <class Host, class CountOf>
bool ReadInfoHead(ChunkReader& in, std::unique_ptr<Host>& fresh, std::size_t headSize, CountOf countOf, int& count)
{
    fresh = std::make_unique<Host>();
    std::memset(&fresh->info, 0, sizeof fresh->info);
    if (!in.Fixed(&fresh->info, headSize))
        return false;
    const int stated = countOf(fresh->info);
    count = stated > 0 ? stated : 0;
    return count <= 0xFFFF;
}

// Table records of plain data: one chunk each.
template <class Record> bool WritePlainRecords(ChunkWriter& out, const std::vector<Record>& list)
{
    for (const Record& r : list)
        if (!out.Chunk(&r, sizeof r))
            return false;
    return true;
}

template <class Record> bool ReadPlainRecords(ChunkReader& in, std::vector<Record>& list, int count)
{
    list.assign(static_cast<std::size_t>(count), Record{});
    for (Record& r : list)
        if (!in.Fixed(&r, sizeof r))
            return false;
    return true;
}

// The fields of a decoder's or archive's format record, in chunk order:
// flags, id, description, short name, the extension list with its ending
// empty string, the second name, colour, value, and the label with its NUL.
template <class Format> void WriteFormatFields(ChunkBuilder& b, const Format& f)
{
    b.U32(f.formatFlags);
    b.U32(f.formatId);
    b.Raw(f.description, sizeof f.description);
    b.Raw(f.shortName, sizeof f.shortName);
    const char* ext = f.extensions ? f.extensions : "\0";
    b.Raw(ext, ListBytes(ext));
    b.Raw(f.secondName, sizeof f.secondName);
    b.U32(f.color);
    b.U32(f.value);
    const char* label = f.label ? f.label : "";
    b.Raw(label, std::strlen(label) + 1);
}

// Reads what WriteFormatFields wrote; the extension list and a non-empty
// label are kept in `strings`, where the record's pointers point.
template <class Format>
bool ReadFormatFields(FieldReader& r, Format& f, std::vector<std::vector<char>>& strings)
{
    std::vector<char> ext, label;
    if (!r.U32(f.formatFlags) || !r.U32(f.formatId) || !r.Raw(f.description, sizeof f.description) ||
        !r.Raw(f.shortName, sizeof f.shortName) || !r.List(ext) || !r.Raw(f.secondName, sizeof f.secondName) ||
        !r.U32(f.color) || !r.U32(f.value) || !r.String(label))
        return false;
    strings.push_back(std::move(ext));
    f.extensions = strings.back().data();
    if (label.size() > 1)
    {
        strings.push_back(std::move(label));
        f.label = strings.back().data();
    }
    return true;
}
} // namespace infocache
