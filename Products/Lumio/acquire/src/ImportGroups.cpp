/*
 * Groups the files of an import list by date and by extension, and fills a list view with one row
 * per group. Each fill empties its map, collects item indices from the list, and adds a row for
 * all files, with data 0, ahead of the group rows. A row's data leads back to its files: a packed
 * date through FromPacked and DateGroup, a number through TypeOfRow and TypeGroup. The maps hold
 * indices from the last fill, so a changed list needs a new fill before they are used.
 */
#include "Products/Lumio/acquire/ImportGroups.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"
#include "Platform/windows/ListView.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"

namespace
{
constexpr int kDateTextLimit = 80;
}

// The year takes the upper 16 bits, the month the next 4 and the day the lowest 12. For example,
// 0x07E8300F gives year 2024, month 3, day 15.
CFileDate CFileDate::FromPacked(DWORD packed)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(packed >> 16);
    time.wMonth = static_cast<WORD>((packed >> 12) & 0xF);
    time.wDay = static_cast<WORD>(packed & 0xFFF);
    return CFileDate(time);
}

// The type keeps its dot and is in upper case, so "a/img.jpg" and "a/IMG.JPG" both give ".JPG". A
// dot before the last slash belongs to a folder: "a.b/img" has no type and gives the empty string.
CFileType FileTypeOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    CFileType type = path.substr(dot);
    for (char16_t& c : type)
        c = win32::ToUpper16(c);
    return type;
}

CImportGroups::CImportGroups(ImportGroupsOptions options) : options(std::move(options)) {}

void CImportGroups::AddRow(HWND groupList, const std::u16string& text, LPARAM data, int count)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // The present row count is used as the index, which appends the row. Callers therefore add
    // rows in the order they should appear.
    item.iItem = static_cast<int>(::SendMessageW(groupList, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.lParam = data;
    const int row = static_cast<int>(::SendMessageW(groupList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0)
        return;
    const std::u16string counted = win32::Format(kCountFormat, count);
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPWSTR>(counted.c_str());
    ::SendMessageW(groupList, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
}

std::u16string CImportGroups::DateText(const CFileDate& date) const
{
    bool custom = false;
    // Copied out of the browser options because the text is still needed after the lock's scope
    // has ended.
    CString format;
    if (options.options)
    {
        auto browser = options.options->GetBrowserOptions();
        auto locked = browser.Lock();
        custom = locked->outputCustomFormatSelected != 0 && !locked->GetOutputDateFormat().IsEmpty();
        format = locked->GetOutputDateFormat();
    }
    // Zeroed with one spare element, so a failed call yields an empty string. GetDateFormatW
    // requires its flags to be 0 when a format is passed, hence the paired choices on custom.
    WCHAR text[kDateTextLimit + 1] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, custom ? 0 : DATE_SHORTDATE, &date.Time(), custom ? format.GetString() : nullptr,
                   text, kDateTextLimit);
    return text;
}

void CImportGroups::FillDateGroups(CImportFLController* list, HWND groupList)
{
    if (!list)
        return;
    // Not reached for a null list, in which case the former groups and rows stay as they were.
    dateGroups.clear();
    const int count = list->GetItemCount();
    for (int i = 0; i < count; ++i)
    {
        const FILETIME when = list->GetItemDate(i);
        SYSTEMTIME time{};
        FileTimeToSystemTime(&when, &time);
        dateGroups[CFileDate(time)].push_back(i);
    }
    // With files already checked, reactions are switched off while rows are removed, added and
    // selected, and are switched on again only after synchronise has run.
    const bool quiet = list->GetCheckedCount() > 0;
    if (quiet && options.setReacting)
        options.setReacting(false);
    ::SendMessageW(groupList, LVM_DELETEALLITEMS, 0, 0);
    AddRow(groupList, LoadAppString(IDS_GROUP_ALL_DATES).GetString(), 0, count);
    // Newest first: the packed values in descending order.
    for (auto it = dateGroups.rbegin(); it != dateGroups.rend(); ++it)
        AddRow(groupList, DateText(it->first), LPARAM(it->first.Packed()), static_cast<int>(it->second.size()));
    // Selects and focuses row 0, the one for all dates. The mask names the bits to change, so the
    // other state bits are left alone.
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(groupList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    if (options.synchronise)
        options.synchronise();
    if (quiet && options.setReacting)
        options.setReacting(true);
}

void CImportGroups::FillTypeGroups(CImportFLController* list, HWND groupList)
{
    if (!list)
        return;
    typeGroups.clear();
    const int count = list->GetItemCount();
    for (int i = 0; i < count; ++i)
        typeGroups[FileTypeOf(list->GetItemPath(i))].push_back(i);
    const bool quiet = list->GetCheckedCount() > 0;
    if (quiet && options.setReacting)
        options.setReacting(false);
    ::SendMessageW(groupList, LVM_DELETEALLITEMS, 0, 0);
    AddRow(groupList, LoadAppString(IDS_GROUP_ALL_TYPES).GetString(), 0, count);
    // The map keeps its keys in order of their code units: case-sensitive.
    sortedTypes.clear();
    for (const auto& [type, files] : typeGroups)
    {
        sortedTypes.push_back(type);
        // The size is taken after the push, so the numbers start at 1 and 0 stays free for the row
        // of all types. TypeOfRow subtracts the 1 again.
        AddRow(groupList, type, LPARAM(sortedTypes.size()), static_cast<int>(files.size()));
    }
    if (options.synchronise)
        options.synchronise();
    if (quiet && options.setReacting)
        options.setReacting(true);
}

// The pointer goes into the map itself, so it must not be kept across the next FillDateGroups,
// which clears it. Null means no file has this date.
const std::vector<int>* CImportGroups::DateGroup(const CFileDate& date) const
{
    const auto it = dateGroups.find(date);
    return it == dateGroups.end() ? nullptr : &it->second;
}

const std::vector<int>* CImportGroups::TypeGroup(const CFileType& type) const
{
    const auto it = typeGroups.find(type);
    return it == typeGroups.end() ? nullptr : &it->second;
}

// Data 0 and numbers beyond the last fill's types give the empty type, which is also the key of
// files without an extension.
CFileType CImportGroups::TypeOfRow(int data) const
{
    return data >= 1 && data <= static_cast<int>(sortedTypes.size()) ? sortedTypes[size_t(data - 1)] : CFileType();
}
