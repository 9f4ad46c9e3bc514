#include "Common/metadata/VorMetadata.h"

#include "Common/metadata/IptcMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{
constexpr int kMaxRating = 5;

char* NewText(const std::string& s)
{
    char* copy = new char[s.size() + 1];
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

bool IsFlagTag(uint32_t tag) { return tag == VorTagged || tag == VorEdited || tag == VorRawSettingsUsed; }

void FreeItem(VorMetadataItem* item) { delete item; }
} // namespace

VorMetadataItem::VorMetadataItem(uint32_t t) : MD_TextEntry{} { key = t; }

VorMetadataItem::VorMetadataItem(const MD_TextEntry& other) : MD_TextEntry{}
{
    key = other.key;
    if (MD_TextEntry* copy = CopyTextEntry(other))
    {
        count = copy->count;
        value = copy->value;
        delete copy;
    }
}

VorMetadataItem::~VorMetadataItem() { Clear(); }

void VorMetadataItem::Clear()
{
    FreeTextValues(count, value);
    count = 0;
    value = nullptr;
}

std::vector<std::string> VorMetadataItem::Values() const
{
    std::vector<std::string> out;
    if (count == 1 && value)
        out.emplace_back(static_cast<const char*>(value));
    else if (count > 1 && value)
        for (int32_t i = 0; i < count; ++i)
            if (const char* text = static_cast<const char* const*>(value)[i])
                out.emplace_back(text);
    return out;
}

int VorMetadataItem::GetText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    const std::vector<std::string> v = Values();
    if (v.empty())
        return 0;
    std::string joined;
    if (v.size() == 1)
    {
        if (static_cast<int>(v[0].size()) > size - 1)
            return 0;
        joined = v[0];
    }
    else
        for (size_t i = 0; i < v.size(); ++i)
        {
            if (static_cast<int>(v[i].size()) >= size - 1 - static_cast<int>(joined.size()))
                break;
            if (i && !joined.empty())
                joined += ",";
            joined += v[i];
        }
    joined.resize(std::min(joined.size(), size_t(size - 1)));
    std::memcpy(buffer, joined.c_str(), joined.size() + 1);
    return 1;
}

int VorMetadataItem::GetNumber(int* out) const
{
    *out = 0;
    const std::vector<std::string> v = Values();
    if (v.size() != 1)
        return 0;
    const std::string& t = v[0];
    if (key == VorRating && t.size() == 1 && t[0] >= '0' && t[0] <= '0' + kMaxRating)
    {
        *out = t[0] - '0';
        return 1;
    }
    if (IsFlagTag(key) && (strcasecmp(t.c_str(), "True") == 0 || strcasecmp(t.c_str(), "False") == 0))
    {
        *out = strcasecmp(t.c_str(), "True") == 0 ? 1 : 0;
        return 1;
    }
    return 0;
}

int VorMetadataItem::GetValues(StringTable& out) const
{
    out.SetOwnsItems(1);
    const std::vector<std::string> v = Values();
    if (v.empty())
        return 0;
    for (const std::string& text : v)
    {
        const std::u16string wide = win32::Utf8ToUtf16(text);
        auto* copy = new WCHAR[wide.size() + 1];
        std::copy(wide.begin(), wide.end(), copy);
        copy[wide.size()] = 0;
        out.Add(copy);
    }
    return 1;
}

void VorMetadataItem::SetTexts(const std::vector<std::string>& texts)
{
    Clear();
    if (texts.empty())
        return;
    if (texts.size() == 1)
    {
        count = 1;
        value = NewText(texts[0]);
        return;
    }
    auto** array = new char*[texts.size()];
    for (size_t i = 0; i < texts.size(); ++i)
        array[i] = NewText(texts[i]);
    count = static_cast<int32_t>(texts.size());
    value = array;
}

int VorMetadataItem::SetText(const WCHAR* text)
{
    Clear();
    if (!text)
        return 0;
    std::string narrow = win32::Utf16ToUtf8(text);
    CutUtf8(narrow, kMaxTextBytes);
    SetTexts({narrow});
    return 1;
}

int VorMetadataItem::SetText(const char* text)
{
    Clear();
    if (!text)
        return 0;
    std::string narrow(text, strnlen(text, kMaxTextBytes + 4));
    CutUtf8(narrow, kMaxTextBytes);
    SetTexts({narrow});
    return 1;
}

int VorMetadataItem::SetNonEmptyText(const char* text)
{
    if (!text || !*text)
    {
        Clear();
        return 1;
    }
    return SetText(text);
}

int VorMetadataItem::SetBoolean(bool flag)
{
    if (!IsFlagTag(key))
        return 0;
    SetTexts({flag ? "True" : "False"});
    return 1;
}

int VorMetadataItem::SetValues(const StringTable& texts)
{
    if (key != VorKeywords)
        return 0;
    std::vector<std::string> narrow;
    for (int i = 0; i < texts.GetCount(); ++i)
    {
        std::string one = win32::Utf16ToUtf8(texts.GetAt(i) ? texts.GetAt(i) : u"");
        CutUtf8(one, kMaxTextBytes);
        narrow.push_back(one);
    }
    SetTexts(narrow);
    return 1;
}

int VorMetadataItem::SetValues(const std::vector<std::string>& items)
{
    if (key != VorKeywords)
        return 0;
    std::vector<std::string> kept;
    for (std::string one : items)
        if (!one.empty())
        {
            CutUtf8(one, kMaxTextBytes);
            kept.push_back(one);
        }
    SetTexts(kept);
    return 1;
}

VorMetadata::VorMetadata() : Table<VorMetadataItem>(32, &FreeItem) { SetOwnsItems(1); }

VorMetadata::VorMetadata(const MD_TextEntry* chain) : VorMetadata()
{
    for (const MD_TextEntry* e = chain; e; e = e->next)
        if (auto* copy = new (std::nothrow) VorMetadataItem(*e))
            Add(copy);
    Sort();
}

void VorMetadata::Sort()
{
    if (count > 1)
        std::sort(items, items + count, [](const VorMetadataItem* a, const VorMetadataItem* b) { return a->key < b->key; });
}

VorMetadataItem* VorMetadata::Find(uint32_t tag) const
{
    for (int i = 0; i < count; ++i)
        if (items[i]->key == tag)
            return items[i];
    return nullptr;
}

MD_TextEntry* VorMetadata::ToItemList() const
{
    MD_TextEntry* first = nullptr;
    for (int i = 0; i < count; ++i)
        if (MD_TextEntry* copy = CopyTextEntry(*items[i]))
        {
            copy->next = first;
            first = copy;
        }
    return first;
}
