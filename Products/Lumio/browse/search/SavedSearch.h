// A saved search: the state of the search pane's quick, basic and advanced
// searches, kept in a ".search" file of the saved-search folder
// (SavedSearchFolder.h) and read back into the pane or run by the category
// tree.
//
// The file (all integers little-endian, texts UTF-16LE):
//   header, 12 bytes: "SRCH" (0x48435253), version 0x10000, record count
//   (signed, greater than 0);
//   records back to back: type (1-6), payload size (signed), payload:
//     1 options: quick flags, scope, basic options (three 32-bit words);
//       always written, first
//     2 file name, 3 words, 4 categories, 5 folders: a string list (each
//       string with its 0 unit, then one more 0 unit); written only when
//       not empty
//     6 criterion: field id, operator, value type (12 bytes), then its
//       values: none (0), a string list (1), SYSTEMTIMEs (2, 16 bytes),
//       fractions (3, numerator and denominator), 32-bit unsigned (4),
//       doubles (5).
// A record of another type, or of size 0, is skipped. Reading stops, keeping
// what came before, at a size that is negative, runs past the file's end,
// or is under 12 for an options record or a criterion, and at a criterion
// whose values cannot be read. It fails only when the file cannot be read,
// the header is wrong, or a record head is cut off.
//
// Writing builds the whole file in memory, writes it to a new file in the
// same folder and renames that over the old one: a save cut short leaves
// the previous version as it was.
//
// Plain data; no locks. Any thread.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The value types of a saved criterion.
enum SavedValueType : int32_t
{
    kSavedNoValue = 0,
    kSavedText = 1,
    kSavedDateTime = 2,
    kSavedRational = 3,
    kSavedUnsigned = 4,
    kSavedReal = 5,
};

struct SavedSearchRational
{
    int32_t numerator = 0;
    int32_t denominator = 0;
    // numerator / denominator; false (and out untouched) when the
    // denominator is 0.
    bool GetValue(double& out) const;
    bool operator==(const SavedSearchRational&) const = default;
};

// One criterion of the advanced search as saved.
struct SavedSearchAdvBase
{
    SavedSearchAdvBase(int32_t field, int32_t op, int32_t type) : fieldId(field), oper(op), valueType(type) {}
    virtual ~SavedSearchAdvBase() = default;
    // Appends the values' bytes; false when there is nothing to write that
    // the format allows (a text criterion without texts).
    virtual bool Write(std::vector<BYTE>& out) const = 0;
    // Replaces the values with those of the bytes; false when they cannot
    // be read (fewer bytes than one value).
    virtual bool Read(const BYTE* bytes, size_t size) = 0;
    virtual std::unique_ptr<SavedSearchAdvBase> Clone() const = 0;
    int32_t fieldId = 0;
    int32_t oper = 0;
    int32_t valueType = kSavedNoValue;
};

template <class T> struct SavedSearchAdv final : SavedSearchAdvBase
{
    SavedSearchAdv(int32_t field, int32_t op, int32_t type) : SavedSearchAdvBase(field, op, type) {}
    bool Write(std::vector<BYTE>& out) const override;
    bool Read(const BYTE* bytes, size_t size) override;
    std::unique_ptr<SavedSearchAdvBase> Clone() const override { return std::make_unique<SavedSearchAdv<T>>(*this); }
    std::vector<T> values;
};

using SavedTextCriterion = SavedSearchAdv<std::u16string>;
using SavedDateCriterion = SavedSearchAdv<SYSTEMTIME>;
using SavedRationalCriterion = SavedSearchAdv<SavedSearchRational>;
using SavedUnsignedCriterion = SavedSearchAdv<uint32_t>; // value types 0 and 4
using SavedRealCriterion = SavedSearchAdv<double>;

// A criterion of that value type (0 and 4 both hold 32-bit unsigned
// values); null for another type.
std::unique_ptr<SavedSearchAdvBase> MakeSavedCriterion(int32_t fieldId, int32_t oper, int32_t valueType);

struct SavedSearch
{
    // ---- record types ----
    static constexpr int32_t kRecordOptions = 1;
    static constexpr int32_t kRecordFileName = 2;
    static constexpr int32_t kRecordWords = 3;
    static constexpr int32_t kRecordCategories = 4;
    static constexpr int32_t kRecordFolders = 5;
    static constexpr int32_t kRecordCriterion = 6;
    static constexpr uint32_t kMagic = 0x48435253; // "SRCH"
    static constexpr uint32_t kVersion = 0x10000;
    // ---- basic options ----
    static constexpr uint32_t kBasicSubCategories = 0x1;
    static constexpr uint32_t kBasicSubFolders = 0x2;
    static constexpr uint32_t kBasicFastSearch = 0x80000000u;

    SavedSearch() = default;
    SavedSearch(const SavedSearch& other) { *this = other; }
    SavedSearch& operator=(const SavedSearch& other);
    SavedSearch(SavedSearch&&) = default;
    SavedSearch& operator=(SavedSearch&&) = default;

    std::u16string fileName;
    std::vector<std::u16string> folders;
    std::vector<std::u16string> categories; // paths: names joined by "\"
    std::vector<std::u16string> words;
    uint32_t quickFlags = 0;
    uint32_t scope = 0; // 1: only the folders and categories here
    uint32_t basicOptions = 0;
    std::vector<std::unique_ptr<SavedSearchAdvBase>> criteria;
};

// The file's bytes; false when a criterion cannot be written.
bool WriteSavedSearchBytes(const SavedSearch& search, std::vector<BYTE>& out);
// Reads the bytes into a fresh record (the rules above).
bool ReadSavedSearchBytes(const BYTE* bytes, size_t size, SavedSearch& out);
// The file at path, replaced as a whole (a temporary file renamed over it).
bool WriteSavedSearchFile(const std::u16string& path, const SavedSearch& search);
bool ReadSavedSearchFile(const std::u16string& path, SavedSearch& out);
