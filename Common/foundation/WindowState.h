// Small pieces of window and dialog state kept in ini files: records of three
// numbers and a text, colours, numbers and whole sections.
//
// The files are read and written with the profile calls (Profile.h), so a
// file name without a folder is taken in the settings folder.
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/win32/Types.h"

// A record kept as "%d:%d:%d:%s" under one key.
struct IniRecord
{
    int first;
    int second;
    int third;
    WCHAR text[32]; // at most 31 characters and the terminator
};

// The output starts as a copy of the default; then each part of the stored
// value (read up to 256 characters) that is present replaces, in order, the
// first, second and third number and the text (cut to 31 characters). The
// text is everything after the third colon.
void ReadIniRecord(const IniRecord* defaultRecord, LPCWSTR section, IniRecord* record, LPCWSTR key,
                   LPCWSTR fileName);
bool WriteIniRecord(const IniRecord* record, LPCWSTR section, LPCWSTR key, LPCWSTR fileName);

// A colour kept as "%03u %03u %03u" (red, green, blue). A missing value gives
// the default; missing parts count 0; parts above 255 count 255.
COLORREF ReadIniColor(LPCWSTR key, LPCWSTR section, COLORREF defaultColor, LPCWSTR fileName);
bool WriteIniColor(COLORREF color, LPCWSTR section, LPCWSTR key, LPCWSTR fileName);
bool WriteIniInt(LPCWSTR section, LPCWSTR key, int value, LPCWSTR fileName);

// Empties the table, makes it own its strings and adds each "key=value" line
// of the section; false when the section is missing or empty.
bool ReadIniSection(LPCWSTR section, StringTable& table, LPCWSTR fileName);
// Replaces the section's lines by the table's.
bool WriteIniSection(const StringTable& table, LPCWSTR section, LPCWSTR fileName);
