#include "Common/metadata/IptcMetadata.h"

#include "Common/metadata/TextCodes.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t kRecord2 = 2;
constexpr int kExtendedLength = 3072;
constexpr int kCountryCodeLength = 3;
constexpr size_t kDateLength = 8;  // CCYYMMDD
constexpr size_t kTimeLength = 11; // HHMMSS+HHMM

struct DataSet
{
    uint32_t number;
    int maximum;
    bool repeatable;
};
const DataSet kDataSets[] = {
    {5, 64, false},    {7, 64, false},     {10, 1, false},    {15, 3, false},   {20, 32, true},
    {22, 32, false},   {25, 64, true},     {30, 8, false},    {35, 11, false},  {40, 256, false},
    {55, 8, false},    {60, 11, false},    {65, 32, false},   {75, 1, false},   {80, 32, true},
    {85, 32, true},    {90, 32, false},    {92, 32, false},   {95, 32, false},  {100, 3, false},
    {101, 64, false},  {103, 32, false},   {105, 256, false}, {110, 32, false}, {115, 32, false},
    {116, 128, false}, {120, 2000, false}, {122, 32, true},
};

const DataSet* Find(uint32_t tag)
{
    if ((tag & 0xFFFF) != kRecord2)
        return nullptr;
    for (const DataSet& d : kDataSets)
        if (d.number == tag >> 16)
            return &d;
    return nullptr;
}

void Put(const std::u16string& text, WCHAR* buffer, int size)
{
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
}

int Digits(const std::string& s, size_t from, size_t n)
{
    int v = 0;
    for (size_t i = from; i < from + n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

bool AllDigits(const std::string& s, size_t from, size_t n)
{
    for (size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

} // namespace

void CutUtf8(std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t cut = limit;
    // Back off continuation bytes so that the kept text ends on a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

std::u16string IptcMetadataItem::Decode(const char* text) const
{
    const size_t n = std::strlen(text);
    if (utf8Marked || IsValidUtf8(text, n))
        return win32::Utf8ToUtf16(std::string(text, n));
    return Windows1252ToUtf16(text, n);
}

int IptcMetadataItem::GetDate(SYSTEMTIME* out) const
{
    if (key != IptcReleaseDate && key != IptcDateCreated)
        return 0;
    const std::vector<std::string> v = Values();
    if (v.size() != 1 || v[0].size() != kDateLength || !AllDigits(v[0], 0, kDateLength))
        return 0;
    *out = SYSTEMTIME{};
    out->wYear = WORD(Digits(v[0], 0, 4));
    out->wMonth = WORD(Digits(v[0], 4, 2));
    out->wDay = WORD(Digits(v[0], 6, 2));
    return 1;
}

int IptcMetadataItem::GetTime(SYSTEMTIME* out, int* zoneMinutes) const
{
    if (key != IptcReleaseTime && key != IptcTimeCreated)
        return 0;
    const std::vector<std::string> v = Values();
    if (v.size() != 1 || v[0].size() != kTimeLength || !AllDigits(v[0], 0, 6) || !AllDigits(v[0], 7, 4))
        return 0;
    const std::string& t = v[0];
    *out = SYSTEMTIME{};
    out->wHour = WORD(Digits(t, 0, 2));
    out->wMinute = WORD(Digits(t, 2, 2));
    out->wSecond = WORD(Digits(t, 4, 2));
    const int zone = Digits(t, 7, 2) * 60 + Digits(t, 9, 2);
    *zoneMinutes = t[6] == '-' ? -zone : zone;
    return 1;
}

int IptcMetadataItem::GetMaxLength(bool extended) const
{
    const DataSet* d = Find(key);
    if (!d)
        return 0;
    if (!extended)
        return d->maximum;
    return key == IptcCountryCode ? kCountryCodeLength : kExtendedLength;
}

int IptcMetadataItem::GetText(WCHAR* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    const std::vector<std::string> v = Values();
    if (v.empty())
        return 0;
    if (v.size() == 1)
    {
        const std::u16string one = Decode(v[0].c_str());
        if (static_cast<int>(one.size()) > size - 1)
            return 0;
        Put(one, buffer, size);
        return 1;
    }
    std::u16string joined;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const std::u16string one = Decode(v[i].c_str());
        if (static_cast<int>(one.size()) >= size - 2 - static_cast<int>(joined.size()))
            break;
        if (i)
            joined += u",";
        joined += one;
    }
    Put(joined, buffer, size);
    return 1;
}

int IptcMetadataItem::GetDisplayText(WCHAR* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    const std::vector<std::string> v = Values();
    if (v.empty())
        return 0;
    if (v.size() == 1 && !v[0].empty())
    {
        const char first = v[0][0];
        if (key == IptcUrgency && (first == '1' || first == '5' || first == '8'))
        {
            Put(first == '1' ? u"High" : first == '5' ? u"Normal" : u"Low", buffer, size);
            return 1;
        }
        if (key == IptcObjectCycle && (first == 'a' || first == 'b' || first == 'p'))
        {
            Put(first == 'a' ? u"morning" : first == 'b' ? u"both" : u"evening", buffer, size);
            return 1;
        }
    }
    std::string joined;
    for (size_t i = 0; i < v.size(); ++i)
        joined += (i ? "," : "") + v[i];
    Put(Decode(joined.c_str()), buffer, size);
    return 1;
}

int IptcMetadataItem::GetValues(StringTable& out) const
{
    return WideValues(out, [this](const std::string& text) { return Decode(text.c_str()); });
}

void IptcMetadataItem::SetOne(const std::string& text)
{
    SetTexts({text});
}

int IptcMetadataItem::SetText(const WCHAR* text)
{
    Clear();
    if (!text)
        return 0;
    std::string narrow = win32::Utf16ToUtf8(text);
    CutUtf8(narrow, static_cast<size_t>(GetMaxLength(true)));
    SetOne(narrow);
    return 1;
}

int IptcMetadataItem::SetValues(const StringTable& texts)
{
    const DataSet* d = Find(key);
    if (!d || !d->repeatable)
        return 0;
    Clear();
    if (texts.GetCount() == 0)
        return 1;
    std::vector<std::string> narrow;
    for (int i = 0; i < texts.GetCount(); ++i)
    {
        narrow.push_back(win32::Utf16ToUtf8(texts.GetAt(i) ? texts.GetAt(i) : u""));
        CutUtf8(narrow.back(), static_cast<size_t>(GetMaxLength(true)));
    }
    SetTexts(narrow);
    return 1;
}

int IptcMetadataItem::SetDateTime(const SYSTEMTIME& t, int zoneMinutes)
{
    if (key == IptcReleaseDate || key == IptcDateCreated)
    {
        SetOne(
            win32::Utf16ToUtf8(win32::Format(u"%4.4d%2.2d%2.2d", int(t.wYear), int(t.wMonth), int(t.wDay))));
        return 1;
    }
    if (key == IptcReleaseTime || key == IptcTimeCreated)
    {
        const int zone = zoneMinutes < 0 ? -zoneMinutes : zoneMinutes;
        SetOne(win32::Utf16ToUtf8(win32::Format(u"%2.2d%2.2d%2.2d%c%2.2d%2.2d", int(t.wHour), int(t.wMinute),
                                                int(t.wSecond), zoneMinutes < 0 ? '-' : '+', zone / 60,
                                                zone % 60)));
        return 1;
    }
    return 0;
}

// ---- the table -----------------------------------------------------------------------------

IptcMetadata::IptcMetadata(const MD_TextEntry* chain) : EntryTable(chain)
{
    bool marked = false;
    for (int i = 0; i < count; ++i)
        if (items[i]->key == IptcCodedCharacterSet)
        {
            const std::vector<std::string> v = items[i]->Values();
            marked = marked || (v.size() == 1 && v[0] == kIptcUtf8Mark);
        }
    for (int i = 0; i < count; ++i)
        items[i]->SetUtf8Marked(marked);
}

void IptcMetadata::MarkUtf8WhenNeeded()
{
    bool wide = false;
    for (int i = 0; i < count && !wide; ++i)
    {
        if (items[i]->key == IptcCodedCharacterSet)
            return;
        for (const std::string& v : items[i]->Values())
            wide = wide || std::any_of(v.begin(), v.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
    }
    if (!wide || Find(IptcCodedCharacterSet))
        return;
    auto* mark = new IptcMetadataItem(IptcCodedCharacterSet);
    ReplaceEntryTexts(*mark, {kIptcUtf8Mark});
    Add(mark);
    Sort();
    for (int i = 0; i < count; ++i)
        items[i]->SetUtf8Marked(true);
}
