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

bool IsFlagTag(uint32_t tag)
{
    return tag == VorTagged || tag == VorEdited || tag == VorRawSettingsUsed;
}

} // namespace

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
    return WideValues(out, [](const std::string& text) { return win32::Utf8ToUtf16(text); });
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
