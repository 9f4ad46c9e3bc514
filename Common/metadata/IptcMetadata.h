// IPTC data sets of a picture: the entries (record IptcMetadataItem, the
// plug-in interface's MD_TextEntry: key = data set << 16 | record, one text
// or an array of texts) and the table that holds them sorted by key.
//
// IPTC text is UTF-8 when the file marks it so (data set 1:90 holding
// ESC % G); without the mark a value that is valid UTF-8 is read as UTF-8 and
// any other as Windows-1252, as other programs write it by default. Written
// text is UTF-8, cut on a character boundary to the data set's length.
#pragma once

#include "Common/metadata/EntryTable.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// Keys of the data sets the code names.
enum IptcKey : uint32_t
{
    IptcCodedCharacterSet = 90u << 16 | 1u,
    IptcUrgency = 10u << 16 | 2u,
    IptcKeywords = 25u << 16 | 2u,
    IptcReleaseDate = 30u << 16 | 2u,
    IptcReleaseTime = 35u << 16 | 2u,
    IptcDateCreated = 55u << 16 | 2u,
    IptcTimeCreated = 60u << 16 | 2u,
    IptcObjectCycle = 75u << 16 | 2u,
    IptcCity = 90u << 16 | 2u,
    IptcCountryCode = 100u << 16 | 2u,
    IptcCaption = 120u << 16 | 2u,
};

// The value of 1:90 that marks UTF-8 text.
constexpr const char kIptcUtf8Mark[] = "\x1b%G";

class IptcMetadataItem : public TextEntryItem
{
public:
    using TextEntryItem::TextEntryItem;
    // Whether the texts are read as UTF-8 whatever they hold (the file's mark).
    void SetUtf8Marked(bool marked) { utf8Marked = marked; }

    // 2:30 and 2:55: exactly one value "CCYYMMDD".
    int GetDate(SYSTEMTIME* out) const;
    // 2:35 and 2:60: exactly one value "HHMMSS+HHMM"; the zone in minutes.
    int GetTime(SYSTEMTIME* out, int* zoneMinutes) const;
    // The data set's length: the IIM maximum, or with extended 3 for 2:100
    // and 3072 for the others; 0 for a data set outside the table.
    int GetMaxLength(bool extended) const;
    // The values as wide text joined by ","; 0 when nothing fits or none.
    int GetText(WCHAR* buffer, int size) const;
    // As GetText, but urgency and object cycle in words.
    int GetDisplayText(WCHAR* buffer, int size) const;
    // Every value as a new wide string of the table (owning).
    int GetValues(StringTable& out) const;

    int SetText(const WCHAR* text);
    // Repeatable data sets only.
    int SetValues(const StringTable& texts);
    // 2:30/2:55 the date, 2:35/2:60 the time and zone.
    int SetDateTime(const SYSTEMTIME& time, int zoneMinutes);

private:
    std::u16string Decode(const char* text) const;
    void SetOne(const std::string& text);
    bool utf8Marked = false;
};

class IptcMetadata : public EntryTable<IptcMetadataItem, MD_TextEntry>
{
public:
    IptcMetadata() = default;
    // Copies of the chain's entries, sorted by key; texts are read as UTF-8
    // when the chain holds the mark 1:90.
    explicit IptcMetadata(const MD_TextEntry* chain);

    // Adds the mark 1:90 (ESC % G) when a value holds a byte of 0x80 or above
    // and the table has no mark yet: the texts this table writes are UTF-8,
    // and without the mark other programs read them as Latin-1.
    void MarkUtf8WhenNeeded();
};

// Keeps at most limit bytes of UTF-8 text, never cutting a character.
void CutUtf8(std::string& text, size_t limit);
