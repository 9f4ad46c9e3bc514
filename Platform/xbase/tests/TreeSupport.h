// Test helpers that look inside a compound index: the entries of a tag as
// its tree holds them.
#pragma once

#include "CompoundIndex.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xbtest
{

// Every entry of a tag in order: its key and row number.
inline std::vector<std::pair<std::string, std::uint32_t>> TagEntries(DATA4* data, const char* name)
{
    INDEX4* index = xbase::IndexOf(data);
    TAG4* tag = d4tag(data, name);
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (auto at = index->First(tag); at.node; at = index->Next(tag, at))
        out.emplace_back(std::string(at.node->Key(at.index)), at.node->Recno(at.index));
    return out;
}

} // namespace xbtest
