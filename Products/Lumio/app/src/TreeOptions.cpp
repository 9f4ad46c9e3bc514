/*
 * Keeps three sets of options, for the folder tree, the category tree and the calendar view, under
 * the current user's registry key. Tables tie each stored name to a member and its default, and
 * the shared helpers in the options namespace walk them to read, write and reset. Each object
 * loads itself when built and saves itself when destroyed, so a change made in memory is stored at
 * the latest then. The category options add values that no table covers: a folder with a computed
 * default and a block of bytes with its size.
 */
#include "Products/Lumio/app/TreeOptions.h"

#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;

namespace
{
using F = CFolderTreeOptions;
// .def and .reset are separate on purpose of use: FolderTreeConfirmMove has 0 and 1, so the two
// columns cannot be merged into one.
const Value<F> kFolderValues[] = {
    {.name = u"ShowFolderTreeEasySelect", .number = &F::showEasySelect, .def = 1, .reset = 1},
    {.name = u"EnableFolderTreeEasySelectTooltip", .number = &F::enableEasySelectTooltip, .def = 1, .reset = 1},
    {.name = u"FolderTreeMode", .number = &F::mode, .def = 0, .reset = 0},
    {.name = u"FolderTreeConfirmMove", .number = &F::confirmMove, .def = 0, .reset = 1},
    {.name = u"FolderTreeShowExcludedOverlay", .number = &F::showExcludedOverlay, .def = 1, .reset = 1},
};

using C = CCategoryTreeOptions;
// Not in kCategoryValues, because its default is computed at run time. Load and Save handle it by
// hand, and this one constant keeps the name the same in both and in the save order.
constexpr const WCHAR* kBurnImageLocation = u"CategoryBurnImageLocation";
constexpr const WCHAR* kCommonlyUsedSize = u"CommonlyUsedSize";
constexpr const WCHAR* kCommonlyUsedBytes = u"CommonlyUsedSizeBytes";
const Value<C> kCategoryValues[] = {
    {.name = u"ShowCategoryTreeEasySelect", .number = &C::showEasySelect, .def = 1, .reset = 1},
    {.name = u"EnableCategoryTreeEasySelectTooltip", .number = &C::enableEasySelectTooltip, .def = 1, .reset = 1},
    {.name = u"CategoryTreeMatchAll", .number = &C::matchAll, .def = 0},
    {.name = u"CategoryTreeSavedSearchesMatchAll", .number = &C::savedSearchesMatchAll, .def = 0},
    {.name = u"CategoryTreeIncludeSubCategories", .number = &C::includeSubCategories, .def = 0},
    {.name = u"CategoryConfirmDelWithAssigned", .number = &C::confirmDelWithAssigned, .def = 1, .reset = 1},
    {.name = u"CategoryConfirmDelWithSubDirs", .number = &C::confirmDelWithSubDirs, .def = 1, .reset = 1},
    {.name = u"CategoryConfirmFileRemoval", .number = &C::confirmFileRemoval, .def = 1, .reset = 1},
    {.name = u"CategoryExpandedStates", .number = &C::expandedStates, .def = 31, .reset = 31},
    {.name = u"CategoryShowIcons", .number = &C::showIcons, .def = 1, .reset = 1},
};
// Apart from kCategoryValues because these are read and written after the burn location and are
// not part of kCategorySaveOrder.
const Value<C> kCategoryPromptValues[] = {
    {.name = u"ShowImageWellDlg", .number = &C::showImageWellDlg, .def = 1, .reset = 1},
    {.name = u"ShowUncategorizedDlg", .number = &C::showUncategorizedDlg, .def = 1, .reset = 1},
    {.name = u"ShowUnratedDlg", .number = &C::showUnratedDlg, .def = 1, .reset = 1},
};
// Lists the ten names of kCategoryValues and puts the burn location between
// CategoryConfirmFileRemoval and CategoryExpandedStates. The names are repeated as text, so
// renaming or adding a value there means changing this list too.
const WCHAR* const kCategorySaveOrder[] = {
    u"ShowCategoryTreeEasySelect", u"EnableCategoryTreeEasySelectTooltip", u"CategoryTreeMatchAll",
    u"CategoryTreeSavedSearchesMatchAll", u"CategoryTreeIncludeSubCategories", u"CategoryConfirmDelWithAssigned",
    u"CategoryConfirmDelWithSubDirs", u"CategoryConfirmFileRemoval", kBurnImageLocation, u"CategoryExpandedStates",
    u"CategoryShowIcons"};

using V = CCalendarViewOptions;
// Holds both kinds of entry: .number points at an integer member, .text at a string member. The
// four time texts name no default.
const Value<V> kCalendarValues[] = {
    {.name = u"CalendarViewMode", .number = &V::viewMode, .def = 4},
    {.name = u"CalendarUse24HourClock", .number = &V::use24HourClock, .def = 0, .reset = 0},
    {.name = u"CalendarStartOfWeek", .number = &V::startOfWeek, .def = 0, .reset = 0},
    {.name = u"CalendarUseFileListFilters", .number = &V::useFileListFilters, .def = 0, .reset = 0},
    {.name = u"CalendarGroupName", .number = &V::groupName, .def = 8, .reset = 8},
    {.name = u"CalendarTagName", .number = &V::tagName, .def = 76, .reset = 76},
    {.name = u"CalendarYearTime", .text = &V::yearTime},
    {.name = u"CalendarMonthTime", .text = &V::monthTime},
    {.name = u"CalendarMonthExpandedTime", .text = &V::monthExpandedTime},
    {.name = u"CalendarDayTime", .text = &V::dayTime},
};
} // namespace

// ---- CFolderTreeOptions ----

CFolderTreeOptions::CFolderTreeOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}
CFolderTreeOptions::~CFolderTreeOptions()
{
    // Also stores what SetDefaults changed, unless the values are altered again before the object
    // goes.
    Save();
}
void CFolderTreeOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<F>(key, *this, kFolderValues);
}
void CFolderTreeOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Declared after the key, so the group ends before the key is closed. The same order is used
    // in the other Save methods.
    CSettingsKey::WriteGroup group(key);
    options::WriteValues<F>(key, *this, kFolderValues);
}
void CFolderTreeOptions::SetDefaults()
{
    options::ResetValues<F>(*this, kFolderValues);
}

// ---- CCategoryTreeOptions ----

CString CCategoryTreeOptions::DefaultBurnImageLocation()
{
    return options::JoinFolder(options::AppDataFolder(), u"Vor Systems\\Lumio");
}

CCategoryTreeOptions::CCategoryTreeOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}
CCategoryTreeOptions::~CCategoryTreeOptions()
{
    Save();
}

// Can be called again on a live object: the folder and the byte block are emptied first, so
// nothing of the earlier state remains when a value is missing.
void CCategoryTreeOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<C>(key, *this, kCategoryValues);
    burnImageLocation = CString();
    options::ReadText(key, kBurnImageLocation, burnImageLocation);
    // A missing value and a stored empty text both end up as the default folder.
    if (burnImageLocation.IsEmpty())
        burnImageLocation = DefaultBurnImageLocation();
    options::ReadValues<C>(key, *this, kCategoryPromptValues);
    commonlyUsedSize = options::ReadNumber(key, kCommonlyUsedSize, 0);
    commonlyUsed.clear();
    // The stored number only decides whether the block is read at all. With 40 stored but a block
    // of 24 bytes, commonlyUsedSize becomes 24; with no block it becomes 0.
    if (commonlyUsedSize != 0)
    {
        // The size follows the block actually stored.
        options::ReadBytes(key, kCommonlyUsedBytes, commonlyUsed);
        commonlyUsedSize = static_cast<int32_t>(commonlyUsed.size());
    }
}

void CCategoryTreeOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    // The lambda serves the name in the order list that has no table entry, the burn location.
    options::WriteInOrder<C>(key, *this, kCategoryValues, kCategorySaveOrder,
                             [&](const WCHAR* name) { options::WriteText(key, name, burnImageLocation); });
    options::WriteValues<C>(key, *this, kCategoryPromptValues);
    options::WriteNumber(key, kCommonlyUsedSize, commonlyUsedSize);
    // Written even when the block is empty, with length 0, so size and bytes are stored together
    // each time.
    key.SetBinary(kCommonlyUsedBytes, commonlyUsed.data(), static_cast<DWORD>(commonlyUsed.size()));
}

// Changes memory only; the registry follows with the next Save. The commonly used block is no
// setting to reset and keeps its content.
void CCategoryTreeOptions::SetDefaults()
{
    options::ResetValues<C>(*this, kCategoryValues);
    options::ResetValues<C>(*this, kCategoryPromptValues);
    burnImageLocation = DefaultBurnImageLocation();
}

void CCategoryTreeOptions::SetCommonlyUsed(const BYTE* bytes, int32_t length)
{
    // Copies the bytes, so the caller keeps its buffer. A zero or negative length gives an empty
    // block, and the size is then taken from the vector so that the two agree.
    commonlyUsed.assign(bytes, bytes + (length > 0 ? length : 0));
    commonlyUsedSize = static_cast<int32_t>(commonlyUsed.size());
}

// ---- CCalendarViewOptions ----

CCalendarViewOptions::CCalendarViewOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}
CCalendarViewOptions::~CCalendarViewOptions()
{
    Save();
}
void CCalendarViewOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<V>(key, *this, kCalendarValues);
}
void CCalendarViewOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    options::WriteValues<V>(key, *this, kCalendarValues);
}
void CCalendarViewOptions::SetDefaults()
{
    options::ResetValues<V>(*this, kCalendarValues);
}
