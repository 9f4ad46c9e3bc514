// Media properties of movie and audio files: the entries (MediaMetadataItem,
// the EXIF entry layout with the media decoder's pseudo-tags 0xF000-0xF005
// and 0xF100-0xF111) and the table that holds them sorted by tag.
#pragma once

#include "Common/metadata/EntryTable.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <cstdint>

enum MediaTag : uint16_t
{
    MediaFlags = 0xF000,
    MediaDurationSeconds = 0xF001,
    MediaChannels = 0xF003,
    MediaCount = 0xF004,
    MediaLength = 0xF108,
    MediaCode109 = 0xF109,
    MediaCode10E = 0xF10E,
    MediaCode10F = 0xF10F,
};

class MediaMetadataItem : public MD_ExifEntry
{
public:
    explicit MediaMetadataItem(const MD_ExifEntry& other);
    MediaMetadataItem(const MediaMetadataItem&) = delete;
    MediaMetadataItem& operator=(const MediaMetadataItem&) = delete;
    ~MediaMetadataItem();

    uint64_t ValueSize() const;
    const uint8_t* GetValuePtr() const;
    int GetInteger(int* out) const;
    int GetReal(double* out) const;
    // 0xF000 only: the flag word as a decimal number.
    int GetFlagsText(WCHAR* buffer, int size) const;
    int GetDisplayText(WCHAR* buffer, int size, HINSTANCE module) const;
};

class MediaMetadata : public EntryTable<MediaMetadataItem, MD_ExifEntry>
{
public:
    using EntryTable::EntryTable;
};
