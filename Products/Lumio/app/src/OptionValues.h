// The value tables the option groups are made of: one row per registry value
// (name, field, load default, reset value, feature switch), read by one
// loader and written by one saver in the order each group gives.
#pragma once

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/SettingsKey.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace options
{
// A value no feature switch gates.
constexpr int kAlways = -1;

inline bool IsOn(int feature)
{
    return feature == kAlways || IsFeatureAvailable(feature) != 0;
}

// One registry value of a group: a number (or flag) or a text.
template <class G> struct Value
{
    const WCHAR* name;
    int32_t G::*number = nullptr;
    CString G::*text = nullptr;
    int32_t def = 0;              // load default of a number
    bool keepField = false;       // the load default is the field's current value
    std::optional<int32_t> reset; // what SetDefaults gives a number
    const WCHAR* textDefault = u""; // a missing text's value
    bool resetText = false;       // SetDefaults gives the text its textDefault
    int feature = kAlways;        // read and written only while this switch is on
};

// The group's key: created for reading and writing, else opened read-only.
inline CSettingsKey OpenKey(HKEY root, const CString& path)
{
    return CSettingsKey(root, path.GetString());
}

// A text value without its terminator(s); false when the value is missing.
bool ReadText(const CSettingsKey& key, const WCHAR* name, CString& out);
// The raw bytes of a value; false when it is missing.
bool ReadBytes(const CSettingsKey& key, const WCHAR* name, std::vector<BYTE>& out);
inline int32_t ReadNumber(const CSettingsKey& key, const WCHAR* name, int32_t def)
{
    return static_cast<int32_t>(key.GetDWORD(name, static_cast<DWORD>(def)));
}
inline void WriteNumber(CSettingsKey& key, const WCHAR* name, int32_t value)
{
    key.SetDWORD(name, static_cast<DWORD>(value));
}
inline void WriteText(CSettingsKey& key, const WCHAR* name, const CString& value)
{
    key.SetString(name, value.GetString());
}
// "%02d"-style names of the indexed families.
CString IndexedName(const WCHAR* pattern, int index);
// Real numbers: written with "%f", read with '.' whatever the locale; a text
// that is no number reads as 0.0.
CString FormatReal(double value);
double ParseReal(const CString& text);

template <class G> void ReadValue(const CSettingsKey& key, G& group, const Value<G>& v)
{
    if (!IsOn(v.feature))
        return;
    if (v.number)
    {
        int32_t& field = group.*(v.number);
        field = ReadNumber(key, v.name, v.keepField ? field : v.def);
    }
    else if (v.text)
    {
        CString read;
        group.*(v.text) = ReadText(key, v.name, read) ? read : CString(v.textDefault);
    }
}

template <class G> void WriteValue(CSettingsKey& key, const G& group, const Value<G>& v)
{
    if (!IsOn(v.feature))
        return;
    if (v.number)
        WriteNumber(key, v.name, group.*(v.number));
    else if (v.text)
        WriteText(key, v.name, group.*(v.text));
}

// Reads the rows in table order.
template <class G> void ReadValues(const CSettingsKey& key, G& group, std::span<const Value<G>> values)
{
    for (const auto& v : values)
        ReadValue(key, group, v);
}

template <class G> const Value<G>* FindValue(std::span<const Value<G>> values, const WCHAR* name)
{
    for (const auto& v : values)
        if (CString(v.name).CompareNoCase(name) == 0)
            return &v;
    return nullptr;
}

// Writes in table order.
template <class G> void WriteValues(CSettingsKey& key, const G& group, std::span<const Value<G>> values)
{
    for (const auto& v : values)
        WriteValue(key, group, v);
}

// Writes in the given order, under the names of the order (a value may be
// written under another case of its name); a name that is no row of the
// table goes to special(name).
template <class G, class Special>
void WriteInOrder(CSettingsKey& key, const G& group, std::span<const Value<G>> values,
                  std::span<const WCHAR* const> order, Special special)
{
    for (const WCHAR* name : order)
    {
        const Value<G>* v = FindValue(values, name);
        if (!v)
        {
            special(name);
            continue;
        }
        if (!IsOn(v->feature))
            continue;
        if (v->number)
            WriteNumber(key, name, group.*(v->number));
        else if (v->text)
            WriteText(key, name, group.*(v->text));
    }
}

template <class G> void WriteInOrder(CSettingsKey& key, const G& group, std::span<const Value<G>> values,
                                     std::span<const WCHAR* const> order)
{
    WriteInOrder(key, group, values, order, [](const WCHAR*) {});
}

// Sets the rows that have a reset value.
template <class G> void ResetValues(G& group, std::span<const Value<G>> values)
{
    for (const auto& v : values)
    {
        if (v.number && v.reset)
            group.*(v.number) = *v.reset;
        else if (v.text && v.resetText)
            group.*(v.text) = CString(v.textDefault);
    }
}

// True when the bytes are an item-ID list whose items end, with the 2-byte
// terminator, inside them (a stored list is walked item by item).
bool IsWholeItemIdList(const std::vector<BYTE>& bytes);
// A copy for a StringTable that owns its strings (freed with delete[]).
WCHAR* NewTableString(const CString& text);

// Native folders of the data the groups keep paths to: the local and the
// roaming application-data folders are both the XDG data folder. Empty when
// it cannot be found.
CString LocalAppDataFolder();
CString AppDataFolder();
// folder + "/" + the relative path (whose "\" separators become "/"), or
// empty when the folder is empty.
CString JoinFolder(const CString& folder, const WCHAR* relative);
} // namespace options
