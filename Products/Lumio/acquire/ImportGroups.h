// The import's file groups: the calendar days the source's files were made
// on and their file types, each with its files' indices in the import file
// list, and the rows of the group list that shows them (first row "all
// files" with the total, then one row per day, newest first, or per type,
// in order of the upper-case texts; the second column "(n)").
//
//     CImportGroups groups({.options = options});
//     groups.FillDateGroups(fileList, groupList);
//     const std::vector<int>* may3 = groups.DateGroup(CFileDate::FromPacked(row data));
//
// User-interface thread only (the file list is the dialog's).
#pragma once

#include "Platform/win32/Time.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class COptions;
class CImportFLController;

// A calendar day held as a SYSTEMTIME; year, month and day tell days apart.
class CFileDate
{
public:
    CFileDate() = default;
    explicit CFileDate(const SYSTEMTIME& time) : time(time) {}
    // year << 16 | month << 12 | day: the hash, the row's item data.
    DWORD Packed() const { return DWORD(time.wYear) << 16 | DWORD(time.wMonth) << 12 | DWORD(time.wDay); }
    // Year, month and day of a packed value, every other member 0.
    static CFileDate FromPacked(DWORD packed);
    const SYSTEMTIME& Time() const { return time; }
    bool operator<(const CFileDate& other) const { return Packed() < other.Packed(); }
    bool operator==(const CFileDate& other) const { return Packed() == other.Packed(); }

private:
    SYSTEMTIME time{};
};

// A file type: the extension with its dot in upper case (".JPG"); "" for a
// file without one.
using CFileType = std::u16string;
// The type of a path (from the last dot of its file name).
CFileType FileTypeOf(const std::u16string& path);

struct ImportGroupsOptions
{
    COptions* options = nullptr; // the browser options' custom output date format; null: the short date
    // While rows are filled with some files checked, the group check boxes
    // stop reacting (false) and react again afterwards (true).
    std::function<void(bool react)> setReacting;
    // The group states brought in step with the checked files.
    std::function<void()> synchronise;
};

class CImportGroups
{
public:
    // The texts of the first row, the count column and the list's columns.
    enum : UINT
    {
        IDS_GROUP_ALL_DATES = 21432, // first row of the date groups
        IDS_GROUP_ALL_TYPES = 21627, // first row of the type groups
    };
    static constexpr const WCHAR* kCountFormat = u"(%d)";

    explicit CImportGroups(ImportGroupsOptions options);

    // Rebuild the map from every item of the list and fill the group list
    // (a report list view of two columns). Nothing without a file list.
    void FillDateGroups(CImportFLController* list, HWND groupList);
    void FillTypeGroups(CImportFLController* list, HWND groupList);

    // The files of a group (null when there is no such group).
    const std::vector<int>* DateGroup(const CFileDate& date) const;
    const std::vector<int>* TypeGroup(const CFileType& type) const;
    // The type of a row's item data p + 1 (the sorted position); "" outside.
    CFileType TypeOfRow(int data) const;
    const std::map<CFileDate, std::vector<int>>& DateGroups() const { return dateGroups; }
    const std::map<CFileType, std::vector<int>>& TypeGroups() const { return typeGroups; }
    // The text a date row shows.
    std::u16string DateText(const CFileDate& date) const;

private:
    void AddRow(HWND groupList, const std::u16string& text, LPARAM data, int count);

    ImportGroupsOptions options;
    std::map<CFileDate, std::vector<int>> dateGroups;
    std::map<CFileType, std::vector<int>> typeGroups;
    std::vector<CFileType> sortedTypes;
};
