// The system's own metadata in files: the entries (VorMetadataItem, the
// plug-in interface's MD_TextEntry: the own tag, one UTF-8 text or, for the
// keywords, an array of them) and the table that holds them sorted by tag.
//
// Own tags: 1 develop settings, 2 caption, 3 date and time, 4 author,
// 5 rating ("0"-"5"), 6 tagged ("True"/"False"), 7 notes, 8 keywords (the
// only list), 9 categories (category-assignment XML), 10 image edited,
// 11 RAW develop settings used. Texts are limited to 102400 bytes, cut on a
// character boundary.
#pragma once

#include "Common/metadata/EntryTable.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

enum VorTag : uint32_t
{
    VorDevelopSettings = 1,
    VorCaption = 2,
    VorDateTime = 3,
    VorAuthor = 4,
    VorRating = 5,
    VorTagged = 6,
    VorNotes = 7,
    VorKeywords = 8,
    VorCategories = 9,
    VorEdited = 10,
    VorRawSettingsUsed = 11,
};

class VorMetadataItem : public TextEntryItem
{
public:
    static constexpr size_t kMaxTextBytes = 102400;

    using TextEntryItem::TextEntryItem;
    // The values joined by ",", within size - 1 bytes; 0 without a value.
    int GetText(char* buffer, int size) const;
    // Tag 5 "0"-"5", tags 6, 10 and 11 "True"/"False" (any case); 0 for
    // anything else.
    int GetNumber(int* out) const;
    int GetValues(StringTable& out) const;
    static int GetMaxLength() { return static_cast<int>(kMaxTextBytes); }

    int SetText(const WCHAR* text);
    int SetText(const char* text);
    int SetNonEmptyText(const char* text);
    // Tags 6, 10 and 11 only.
    int SetBoolean(bool flag);
    // Tag 8 only.
    int SetValues(const StringTable& texts);
    // Tag 8 only: the items of an XMP array, empty items left out.
    int SetValues(const std::vector<std::string>& items);
};

class VorMetadata : public EntryTable<VorMetadataItem, MD_TextEntry>
{
public:
    using EntryTable::EntryTable;
};
