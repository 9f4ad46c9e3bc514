// Small pieces of window and dialog state: the recent entries of a combo box
// and the column widths of a list view straight under HKEY_CURRENT_USER (as
// REG_BINARY, read back whatever their type), and records of three numbers
// and a text, colours, numbers and whole sections in ini files.
//
// The ini files are read and written with the profile calls (Profile.h), so a
// file name without a folder is taken in the settings folder.
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/win32/Types.h"

// Appends the strings of the list value of the sub-key to the combo box
// until the first empty one; false when the key or the value cannot be read.
bool FillComboFromRegistryList(HWND combo, LPCWSTR subKey, LPCWSTR valueName);
// Stores the combo box's list as CSettingsKey::SaveComboList prepares it
// (PrepareComboList) in the sub-key, which is created when missing; false
// when the key cannot be created or the write fails.
bool SaveComboToRegistryList(HWND combo, BOOL addCurrent, int maxItems, int maxBytes, LPCWSTR subKey,
                             LPCWSTR valueName);

// Column widths, one unsigned 16-bit width per column in column order, in
// the value of "Software\Vor Systems\<productPath>". Loading sets each
// column that has a stored width; false when the key or value cannot be read
// or the value holds more than `columns` widths.
bool LoadListViewColumnWidths(LPCWSTR valueName, int columns, LPCWSTR productPath, HWND listView);
bool SaveListViewColumnWidths(LPCWSTR valueName, int columns, LPCWSTR productPath, HWND listView);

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
