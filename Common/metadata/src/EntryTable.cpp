#include "Common/metadata/EntryTable.h"

#include <algorithm>
#include <cstring>

namespace
{
char* NewText(const std::string& s)
{
    char* copy = new char[s.size() + 1];
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}
} // namespace

TextEntryItem::TextEntryItem(uint32_t k) : MD_TextEntry{}
{
    key = k;
}

TextEntryItem::TextEntryItem(const MD_TextEntry& other) : MD_TextEntry{}
{
    key = other.key;
    if (MD_TextEntry* copy = CopyTextEntry(other))
    {
        count = copy->count;
        value = copy->value;
        delete copy;
    }
}

TextEntryItem::~TextEntryItem()
{
    Clear();
}

void TextEntryItem::Clear()
{
    FreeTextValues(count, value);
    count = 0;
    value = nullptr;
}

std::vector<std::string> TextEntryItem::Values() const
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

void ReplaceEntryTexts(MD_TextEntry& entry, const std::vector<std::string>& texts)
{
    FreeTextValues(entry.count, entry.value);
    entry.count = 0;
    entry.value = nullptr;
    if (texts.empty())
        return;
    if (texts.size() == 1)
    {
        entry.value = NewText(texts[0]);
        entry.count = 1;
        return;
    }
    auto** array = new char*[texts.size()];
    for (size_t i = 0; i < texts.size(); ++i)
        array[i] = NewText(texts[i]);
    entry.count = static_cast<int32_t>(texts.size());
    entry.value = array;
}

void TextEntryItem::SetTexts(const std::vector<std::string>& texts) { ReplaceEntryTexts(*this, texts); }

int TextEntryItem::WideValues(StringTable& out,
                              const std::function<std::u16string(const std::string&)>& wide) const
{
    out.SetOwnsItems(1);
    const std::vector<std::string> v = Values();
    if (v.empty())
        return 0;
    for (const std::string& text : v)
    {
        const std::u16string w = wide(text);
        auto* copy = new WCHAR[w.size() + 1];
        std::copy(w.begin(), w.end(), copy);
        copy[w.size()] = 0;
        out.Add(copy);
    }
    return 1;
}
