/*
 * Keeps three groups of user settings in the registry under HKEY_CURRENT_USER: those of the
 * property lists, of searching and of the process mode. Each class loads when it is constructed,
 * and the property and search classes also save in their destructors, so changes stay in memory
 * until then unless Save is called. Tables pair a value name with a member, and loading and saving
 * walk the same table. The conflict settings exist once per conflict field, and ForField and
 * SetForField pick the right one.
 */
#include "Products/Lumio/app/PropertiesOptions.h"

#include "Products/Lumio/app/src/OptionValues.h"

#include <cstring>

using options::Value;

namespace
{
using P = CPropertiesOptions;
constexpr const WCHAR* kExifStates = u"ExifGroupPropertyStates";
constexpr const WCHAR* kIptcStates = u"IptcGroupPropertyStates";
constexpr int32_t kFirstExifGroup = 6;
constexpr uint32_t kCharacterMask = 0xFFFF;

// Holds the conflict settings as well as the widths. Load, Save and SetDefaults all walk this
// table, so a new number setting needs just a member and a row here.
const Value<P> kWidths[] = {
    {.name = u"ExifLabelWidth", .number = &P::exifLabelWidth, .def = 0, .reset = 0},
    {.name = u"IptcLabelWidth", .number = &P::iptcLabelWidth, .def = 0, .reset = 0},
    {.name = u"CustomLabelWidth", .number = &P::customLabelWidth, .def = 0, .reset = 0},
    {.name = u"ExifSummaryLabelWidth", .number = &P::exifSummaryLabelWidth, .def = 0, .reset = 0},
    {.name = u"IptcConflictKeywordsAction", .number = &P::keywordsAction, .def = 0, .reset = 0},
    {.name = u"IptcConflictSuppCatsAction", .number = &P::suppCatsAction, .def = 0, .reset = 0},
    {.name = u"IptcConflictKeywordsDontAskAgain", .number = &P::keywordsDontAsk, .def = 0, .reset = 0},
    {.name = u"IptcConflictSuppCatsDontAskAgain", .number = &P::suppCatsDontAsk, .def = 0, .reset = 0},
    {.name = u"IptcConflictApplyToAll", .number = &P::applyToAll, .def = 1, .reset = 1},
};
constexpr const WCHAR* kKeywordsChar = u"IptcConflictKeywordsReplaceChar";
constexpr const WCHAR* kSuppCatsChar = u"IptcConflictSuppCatsReplaceChar";

// A stored block no longer than ours replaces its first bytes; a longer one
// is not read.
template <size_t N> void ReadBlock(const CSettingsKey& key, const WCHAR* name, P::GroupState (&block)[N])
{
    // With entries of 8 bytes, a stored block of 16 replaces the first two and leaves the rest as
    // they were. The block is taken as a reference to an array so that sizeof gives its full size
    // and not that of a pointer.
    std::vector<BYTE> bytes;
    if (options::ReadBytes(key, name, bytes) && bytes.size() <= sizeof block)
        std::memcpy(block, bytes.data(), bytes.size());
}

// The record of a conflict field, or null for another field.
template <class Field> Field* ForField(int field, Field& keywords, Field& suppCats)
{
    // In the const getters Field is deduced as a const type, so the same function serves reading
    // and writing.
    if (field == P::kKeywordsField)
        return &keywords;
    if (field == P::kSuppCatsField)
        return &suppCats;
    return nullptr;
}

template <class Field> void SetForField(const int* field, Field value, Field& keywords, Field& suppCats)
{
    // A null field sets both records at once; a number that is neither conflict field changes
    // nothing.
    if (!field)
    {
        keywords = value;
        suppCats = value;
    }
    else if (Field* target = ForField(*field, keywords, suppCats))
        *target = value;
}
} // namespace

// The group states are stored as raw memory, so a change of this size would make blocks already in
// the registry be read at the wrong offsets.
static_assert(sizeof(CPropertiesOptions::GroupState) == 8);

CPropertiesOptions::CPropertiesOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    // Has to come before Load, because ReadBlock leaves the group states alone when a block is
    // absent, too long or short, and they would otherwise be read uninitialised.
    SetDefaults();
    Load();
}

CPropertiesOptions::~CPropertiesOptions()
{
    Save();
}

void CPropertiesOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    defaultTab = options::ReadNumber(key, u"DefaultPropertyTab", 0);
    ReadBlock(key, kExifStates, exifStates);
    ReadBlock(key, kIptcStates, iptcStates);
    options::ReadValues<P>(key, *this, kWidths);
    // The registry holds 32 bits and a character takes 16, so the upper half is dropped:
    // 0x0001002C gives 0x002C.
    keywordsReplaceChar = static_cast<WCHAR>(key.GetDWORD(kKeywordsChar, kDefaultReplaceChar) & kCharacterMask);
    suppCatsReplaceChar = static_cast<WCHAR>(key.GetDWORD(kSuppCatsChar, kDefaultReplaceChar) & kCharacterMask);
}

void CPropertiesOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Declared after key so that it is destroyed first, while the key it refers to still exists;
    // the writes below all fall within its lifetime.
    CSettingsKey::WriteGroup group(key);
    options::WriteNumber(key, u"DefaultPropertyTab", defaultTab);
    key.SetBinary(kExifStates, exifStates, sizeof exifStates);
    key.SetBinary(kIptcStates, iptcStates, sizeof iptcStates);
    options::WriteValues<P>(key, *this, kWidths);
    key.SetDWORD(kKeywordsChar, keywordsReplaceChar);
    key.SetDWORD(kSuppCatsChar, suppCatsReplaceChar);
}

void CPropertiesOptions::SetDefaults()
{
    constexpr int32_t kResetTab = 2;
    defaultTab = kResetTab;
    // Exif entries are numbered 6, 7, 8 and so on, the IPTC entries below 0, 1, 2, each with its
    // second member 0.
    for (int i = 0; i < kExifGroupCount; ++i)
        exifStates[i] = {kFirstExifGroup + i, 0};
    for (int i = 0; i < kIptcGroupCount; ++i)
        iptcStates[i] = {i, 0};
    options::ResetValues<P>(*this, kWidths);
    keywordsReplaceChar = kDefaultReplaceChar;
    suppCatsReplaceChar = kDefaultReplaceChar;
}

// A list kind without a width of its own reads as 0, and SetLabelWidth ignores it.
int32_t CPropertiesOptions::GetLabelWidth(int listKind) const
{
    switch (listKind)
    {
    case kExifListKind: return exifLabelWidth;
    case kIptcListKind: return iptcLabelWidth;
    case kCustomListKind: return customLabelWidth;
    default: return 0;
    }
}

void CPropertiesOptions::SetLabelWidth(int listKind, int32_t width)
{
    switch (listKind)
    {
    case kExifListKind: exifLabelWidth = width; break;
    case kIptcListKind: iptcLabelWidth = width; break;
    case kCustomListKind: customLabelWidth = width; break;
    default: break;
    }
}

int32_t CPropertiesOptions::GetSummaryLabelWidth(int listKind) const
{
    // Just the Exif list has a summary width; for other kinds this gives 0 and the setter does
    // nothing.
    return listKind == kExifListKind ? exifSummaryLabelWidth : 0;
}

void CPropertiesOptions::SetSummaryLabelWidth(int listKind, int32_t width)
{
    if (listKind == kExifListKind)
        exifSummaryLabelWidth = width;
}

int32_t CPropertiesOptions::GetConflictAction(int field) const
{
    const int32_t* v = ForField(field, keywordsAction, suppCatsAction);
    // A field that is neither of the two conflict fields has no record and reads as 0.
    return v ? *v : 0;
}

void CPropertiesOptions::SetConflictAction(const int* field, int32_t value)
{
    SetForField(field, value, keywordsAction, suppCatsAction);
}

int32_t CPropertiesOptions::GetConflictDontAsk(int field) const
{
    const int32_t* v = ForField(field, keywordsDontAsk, suppCatsDontAsk);
    return v ? *v : 0;
}

void CPropertiesOptions::SetConflictDontAsk(const int* field, int32_t value)
{
    SetForField(field, value, keywordsDontAsk, suppCatsDontAsk);
}

WCHAR CPropertiesOptions::GetReplaceChar(int field) const
{
    const WCHAR* v = ForField(field, keywordsReplaceChar, suppCatsReplaceChar);
    // Falls back to the default character and not to 0, so the caller gets a usable character for
    // other fields too.
    return v ? *v : kDefaultReplaceChar;
}

void CPropertiesOptions::SetReplaceChar(const int* field, WCHAR value)
{
    SetForField(field, value, keywordsReplaceChar, suppCatsReplaceChar);
}

void CPropertiesOptions::GetGroupStates(std::vector<GroupState>& out, int listKind) const
{
    // Cleared first, so a list kind without groups gives an empty vector and not the caller's old
    // entries.
    out.clear();
    if (listKind == kExifListKind)
        out.assign(std::begin(exifStates), std::end(exifStates));
    else if (listKind == kIptcListKind)
        out.assign(std::begin(iptcStates), std::end(iptcStates));
}

void CPropertiesOptions::SetGroupStates(const std::vector<GroupState>& in, int listKind)
{
    // A vector shorter than the group count is ignored as a whole, since copy_n would read past
    // its end; from a longer one the first entries are taken.
    if (listKind == kExifListKind && in.size() >= kExifGroupCount)
        std::copy_n(in.begin(), kExifGroupCount, exifStates);
    else if (listKind == kIptcListKind && in.size() >= kIptcGroupCount)
        std::copy_n(in.begin(), kIptcGroupCount, iptcStates);
}

// ---- CSearchOptions ----

namespace
{
using S = CSearchOptions;
// Load and Save both walk this table, so a value's name and member are tied together in one place.
const Value<S> kSearchValues[] = {
    {.name = u"SearchQuickFlags", .number = &S::quickFlags, .def = 0x5D},
    {.name = u"SearchBasicFlags", .number = &S::basicFlags, .def = 3},
    {.name = u"SearchPaneFlags", .number = &S::paneFlags, .def = 7},
    {.name = u"SearchType", .number = &S::searchType, .def = 0},
    {.name = u"SearchUseBrowserSettings", .number = &S::useBrowserSettings, .def = 1},
    {.name = u"SearchFastDBSearch", .number = &S::fastDBSearch, .def = 1},
};
} // namespace

CSearchOptions::CSearchOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}
CSearchOptions::~CSearchOptions()
{
    Save();
}
void CSearchOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<S>(key, *this, kSearchValues);
}
void CSearchOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    options::WriteValues<S>(key, *this, kSearchValues);
}

// ---- CProcessModeOptions ----

CProcessModeOptions::CProcessModeOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}
void CProcessModeOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // The fallback depends on the develop feature: 0 where it is available, 1 where it is not.
    int32_t iconsDefault = IsFeatureAvailable(kDevelopFeature) ? 0 : 1;
    showEditModeIcons = options::ReadNumber(key, u"ShowEditModeIcons", iconsDefault);
    alwaysGenerateRIPs = options::ReadNumber(key, u"AlwaysGenerateRIPs", 1);
}
void CProcessModeOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    options::WriteNumber(key, u"ShowEditModeIcons", showEditModeIcons);
    options::WriteNumber(key, u"AlwaysGenerateRIPs", alwaysGenerateRIPs);
}
void CProcessModeOptions::SetDefaults()
{
    // The same choice as the fallback in Load, so the two have to be changed together.
    showEditModeIcons = IsFeatureAvailable(kDevelopFeature) ? 0 : 1;
    alwaysGenerateRIPs = 0;
}
