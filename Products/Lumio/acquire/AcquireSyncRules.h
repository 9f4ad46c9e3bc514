// The acquire rules a memory card carries as the rules blob of its sync
// device record: 1676 bytes, little-endian, no gaps. Only the rules dialogs
// read the fields; a card record without a blob of that length holds no
// rules.
#pragma once

#include "Platform/win32/Types.h"

#include <cstddef>
#include <string>

struct CDBSyncDeviceRec;

constexpr int kSyncRulesTextUnits = 256;      // nameTemplate, folder
constexpr int kSyncRulesSubfolderUnits = 300; // subfolder

struct AcquireSyncRules
{
    std::int32_t renameFiles;     // 1: rename copied files by nameTemplate
    std::int32_t autoRotate;      // 1: turn copied JPEGs by their orientation
    std::int32_t deleteAfterCopy; // the folder dialog's delete-after box
    std::int32_t selectImages;    // 1: the user chooses the pictures first
    std::int32_t folderMode;      // 0 ask, 1 My Pictures, 2 `folder`
    std::int32_t deleteMode;      // 0 ask, 1 delete all acquired, 2 by deleteChoice
    std::int32_t deleteChoice;    // 0 keep, 1 the user chooses, 2 delete all, 3 by deleteRule
    std::int32_t deleteRule;      // 0 keep freePercent free, 1 room for roomCount, 2 older than ageCount ageUnit
    std::int32_t ageUnit;         // 0 days, 1 weeks, 2 months, 3 years
    std::int32_t subfolderMode;   // 0 by date, 1 none, -1 the name in `subfolder`
    std::int32_t freePercent;
    std::int32_t roomCount;
    std::int32_t ageCount;
    char16_t nameTemplate[kSyncRulesTextUnits]; // zero-terminated within the field
    char16_t folder[kSyncRulesTextUnits];
    char16_t subfolder[kSyncRulesSubfolderUnits];
};

static_assert(sizeof(AcquireSyncRules) == 1676, "the stored rules blob");
static_assert(offsetof(AcquireSyncRules, ageCount) == 48);
static_assert(offsetof(AcquireSyncRules, nameTemplate) == 52);
static_assert(offsetof(AcquireSyncRules, folder) == 564);
static_assert(offsetof(AcquireSyncRules, subfolder) == 1076);

// A fresh record: every number 0, every text empty.
AcquireSyncRules NewAcquireSyncRules();
// The record's rules; false (out untouched) when its blob is not 1676 bytes.
bool ReadAcquireSyncRules(const CDBSyncDeviceRec& record, AcquireSyncRules& out);
void WriteAcquireSyncRules(CDBSyncDeviceRec& record, const AcquireSyncRules& rules);

// A text field's value: up to its zero, never past the field's end.
template <std::size_t N>
std::u16string SyncRulesText(const char16_t (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length])
        ++length;
    return std::u16string(field, length);
}
// Stores at most N - 1 units and the zero (the rest of the field cleared).
template <std::size_t N>
void SetSyncRulesText(char16_t (&field)[N], const std::u16string& text)
{
    const std::size_t length = text.size() < N ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < length ? text[i] : u'\0';
}
