#include "Common/metadata/MakerNotes.h"
#include "Common/metadata/MetadataTexts.h"
#include "Common/metadata/src/ByteReads.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

using namespace metadatabytes;

namespace
{
constexpr int kMaxDirectoryEntries = 100;
constexpr uint32_t kEntryBytes = 12;
constexpr uint16_t kSkippedTag = 640;
constexpr int kGenericCapacity = 1024;
constexpr int kMakeCapacity = 32;
constexpr int kIsoCapacity = 32;
constexpr int kEpsonTextCapacity = 128;
constexpr uint32_t kFujiDirectoryLimit = 65537;
constexpr size_t kMarkPosition = 10;

// ---- reading an entry's values within its bytes --------------------------------------------

std::optional<uint16_t> U16(const ExifMetadataItem& e, uint64_t index, bool le = true)
{
    const uint8_t* p = e.GetValuePtr();
    if (!p || (index + 1) * 2 > e.ValueSize())
        return std::nullopt;
    return Read16(p + index * 2, le);
}

std::optional<uint32_t> U32(const ExifMetadataItem& e, uint64_t index, bool le = true)
{
    const uint8_t* p = e.GetValuePtr();
    if (!p || (index + 1) * 4 > e.ValueSize())
        return std::nullopt;
    return Read32(p + index * 4, le);
}

std::optional<uint8_t> U8(const ExifMetadataItem& e, uint64_t index)
{
    const uint8_t* p = e.GetValuePtr();
    if (!p || index + 1 > e.ValueSize())
        return std::nullopt;
    return p[index];
}

// The entry's first value as a number, read in native (little-endian) order.
std::optional<int64_t> First(const ExifMetadataItem& e)
{
    switch (e.type)
    {
    case ExifByte:
    case ExifUndefined:
    case ExifAscii:
        if (auto v = U8(e, 0))
            return *v;
        break;
    case ExifSByte:
        if (auto v = U8(e, 0))
            return static_cast<int8_t>(*v);
        break;
    case ExifShort:
        if (auto v = U16(e, 0))
            return *v;
        break;
    case ExifSShort:
        if (auto v = U16(e, 0))
            return static_cast<int16_t>(*v);
        break;
    case ExifLong:
    case ExifRational:
        if (auto v = U32(e, 0))
            return *v;
        break;
    case ExifSLong:
    case ExifSRational:
        if (auto v = U32(e, 0))
            return static_cast<int32_t>(*v);
        break;
    default:
        break;
    }
    return std::nullopt;
}

// ---- texts ---------------------------------------------------------------------------------

struct Named
{
    int64_t value;
    UINT text;
};

struct Context
{
    StringTable& names;
    StringTable& values;
    HINSTANCE module;
    bool littleEndian; // the file's
    bool mark;         // the note's own "II" at position 10
    const ExifMetadata* exif;
};

std::u16string Text(const Context& c, UINT id)
{
    const CWideString t = LoadMetadataString(c.module, id);
    return t.GetText() ? std::u16string(t.GetText()) : std::u16string();
}

WCHAR* Copy(const std::u16string& s)
{
    auto* copy = new WCHAR[s.size() + 1];
    std::copy(s.begin(), s.end(), copy);
    copy[s.size()] = 0;
    return copy;
}

void AddPair(Context& c, const std::u16string& name, const std::u16string& value)
{
    c.names.Add(Copy(name));
    c.values.Add(Copy(value));
}

void AddNamed(Context& c, UINT name, const std::u16string& value)
{
    AddPair(c, Text(c, name), value);
}

template <size_t N> std::optional<UINT> Pick(const Named (&table)[N], int64_t value)
{
    for (const Named& n : table)
        if (n.value == value)
            return n.text;
    return std::nullopt;
}

std::u16string Generic(const Context& c, const ExifMetadataItem& e, int capacity = kGenericCapacity)
{
    std::u16string buffer(static_cast<size_t>(capacity), u'\0');
    e.GetDisplayText(buffer.data(), capacity, c.module, c.littleEndian);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer;
}

// Makers whose pairs come from a name table and a value function.
using ValueFunction = std::optional<std::u16string> (*)(Context&, const ExifMetadataItem&);

template <size_t N>
void NamedPairs(Context& c, const ExifMetadata& table, const Named (&names)[N], ValueFunction value)
{
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const ExifMetadataItem& e = *table.GetAt(i);
        const auto name = Pick(names, e.tag);
        if (!name)
            continue;
        if (auto v = value(c, e))
            AddNamed(c, *name, *v);
    }
}

std::optional<std::u16string> FromTable(Context& c, const Named* table, size_t n, int64_t v)
{
    for (size_t i = 0; i < n; ++i)
        if (table[i].value == v)
            return Text(c, table[i].text);
    return std::nullopt;
}
#define FROM(table, v) FromTable(c, table, std::size(table), v)

// ---- Olympus ---------------------------------------------------------------------------------

const Named kOlympusNames[] = {{512, 35471}, {513, 35415}, {514, 35420},
                               {516, 35373}, {519, 35470}, {520, 35446}};

std::optional<std::u16string> OlympusValue(Context& c, const ExifMetadataItem& e)
{
    static const Named special[] = {{0, 35434}, {1, 35485}, {2, 35380}, {3, 35444}};
    static const Named quality[] = {{1, 35474}, {2, 35400}, {3, 35477}};
    static const Named macro[] = {{0, 35434}, {1, 35420}};
    switch (e.tag)
    {
    case 512:
        if (auto v = U32(e, 0))
            return FROM(special, *v);
        return std::nullopt;
    case 513:
        if (auto v = First(e))
            return FROM(quality, *v);
        return std::nullopt;
    case 514:
        if (auto v = First(e))
            return FROM(macro, *v);
        return std::nullopt;
    case 519:
        return Generic(c, e, 8);
    default:
        return Generic(c, e);
    }
}

// ---- Nikon -----------------------------------------------------------------------------------

const Named kNikon1Names[] = {{3, 35453}, {4, 35363}, {5, 35401},  {6, 35358},
                              {7, 35490}, {8, 35394}, {10, 35372}, {11, 35384}};

std::optional<std::u16string> Nikon1Value(Context& c, const ExifMetadataItem& e)
{
    if (e.type == ExifAscii)
    {
        std::string text;
        e.GetText(text);
        return win32::Utf8ToUtf16(text);
    }
    static const Named quality[] = {{1, 35486}, {2, 35488}, {3, 35487}, {4, 35478}, {5, 35480}, {6, 35479}};
    static const Named color[] = {{1, 35362}, {2, 35429}};
    static const Named adjust[] = {{0, 35434}, {1, 35356}, {2, 35355}, {3, 35368}, {4, 35367}};
    static const Named ccd[] = {{0, 35414}, {2, 35412}, {4, 35413}, {5, 35411}};
    static const Named balance[] = {{0, 35343}, {1, 35450}, {2, 35370}, {3, 35406},
                                    {4, 35392}, {5, 35361}, {6, 35472}};
    static const Named converter[] = {{0, 35492}, {1, 35493}};
    const auto v = First(e);
    switch (e.tag)
    {
    case 3:
        return v ? FROM(quality, *v) : std::nullopt;
    case 4:
        return v ? FROM(color, *v) : std::nullopt;
    case 5:
        return v ? FROM(adjust, *v) : std::nullopt;
    case 6:
        return v ? FROM(ccd, *v) : std::nullopt;
    case 7:
        return v ? FROM(balance, *v) : std::nullopt;
    case 11:
        return v ? FROM(converter, *v) : std::nullopt;
    default:
        return Generic(c, e);
    }
}

const Named kNikon3Names[] = {{2, 35410},   {3, 35363},   {4, 35453},   {5, 35490},   {6, 35403},
                              {7, 35395},   {8, 35390},   {9, 35561},   {15, 35409},  {18, 35386},
                              {24, 35562},  {128, 35401}, {129, 35366}, {130, 35336}, {132, 35711},
                              {133, 35425}, {134, 35372}, {136, 35338}, {141, 35710}, {149, 35563},
                              {169, 35564}, {170, 35457}};

std::optional<std::u16string> Nikon3Value(Context& c, const ExifMetadataItem& e)
{
    switch (e.tag)
    {
    case 2:
        if (e.count >= 2)
        {
            const auto a = U16(e, 0), b = U16(e, 1);
            if (!a || !b || (*a == 0 && *b == 0))
                return std::nullopt;
            return win32::Format(u"ISO %d", int(*a ? *a : *b));
        }
        [[fallthrough]];
    case 5:
    {
        std::u16string text = Generic(c, e);
        for (size_t i = 1; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(towlower(text[i]));
        return text;
    }
    case 18:
    case 24:
    {
        const auto b = e.count > 3 ? U8(e, 3) : std::nullopt;
        if (!b)
            return std::nullopt;
        static const std::pair<int, const char16_t*> steps[] = {
            {0, u"0.0 eV"},    {2, u"+0.3 eV"},   {3, u"+0.5 eV"},   {4, u"+0.7 eV"},   {6, u"+1.0 eV"},
            {-2, u"-0.3 eV"},  {-3, u"-0.5 eV"},  {-4, u"-0.7 eV"},  {-6, u"-1.0 eV"},  {-8, u"-1.3 eV"},
            {-9, u"-1.5 eV"},  {-10, u"-1.7 eV"}, {-12, u"-2.0 eV"}, {-14, u"-2.3 eV"}, {-15, u"-2.5 eV"},
            {-16, u"-2.7 eV"}, {-18, u"-3.0 eV"}};
        const int sixths = static_cast<int8_t>(*b);
        for (const auto& [value, text] : steps)
            if (value == sixths)
                return std::u16string(text);
        return std::nullopt;
    }
    case 132:
    {
        if (e.count <= 3)
            return std::nullopt;
        const auto n1 = U32(e, 0, c.mark), d1 = U32(e, 1, c.mark), n2 = U32(e, 2, c.mark),
                   d2 = U32(e, 3, c.mark);
        if (!n1 || !d1 || !n2 || !d2)
            return std::nullopt;
        const int shortest = *d1 ? int(*n1 / *d1) : 0, longest = *d2 ? int(*n2 / *d2) : 0;
        return shortest == longest ? win32::Format(u"%d mm", shortest)
                                   : win32::Format(u"%d-%d mm", shortest, longest);
    }
    case 141:
    {
        const std::u16string text = Generic(c, e);
        if (text.find(u'1') != std::u16string::npos)
            return Text(c, 37813);
        if (text.find(u'2') != std::u16string::npos)
            return Text(c, 37812);
        if (text.find(u'3') != std::u16string::npos)
            return Text(c, 37814);
        return std::nullopt;
    }
    case 136:
    {
        static const Named points[] = {{0, 35359}, {1, 35482}, {2, 35353}, {3, 35418}, {4, 35456}};
        const auto b = e.count > 2 ? U8(e, 1) : std::nullopt;
        return b ? FROM(points, *b) : std::nullopt;
    }
    default:
        return Generic(c, e);
    }
}

// ---- Casio -----------------------------------------------------------------------------------

const Named kCasioNames[] = {{1, 35454}, {2, 35453},  {3, 35397},  {4, 35388},  {5, 35387},  {6, 35435},
                             {7, 35490}, {10, 35372}, {11, 35461}, {12, 35366}, {13, 35457}, {20, 35358}};

std::optional<std::u16string> CasioValue(Context& c, const ExifMetadataItem& e)
{
    static const Named mode[] = {{1, 35464}, {2, 35444}, {3, 35431}, {4, 35448}, {5, 35416}};
    static const Named quality[] = {{1, 35376}, {2, 35434}, {3, 35382}};
    static const Named focus[] = {{2, 35420}, {3, 35347}, {4, 35424}, {5, 35407}};
    static const Named flash[] = {{1, 35343}, {2, 35437}, {3, 35436}, {4, 35455}};
    static const Named intensity[] = {{11, 35489}, {13, 35434}, {15, 35475}};
    static const Named balance[] = {{1, 35343}, {2, 35483}, {3, 35370}, {4, 35393}, {5, 35460}, {129, 35422}};
    static const Named zoom[] = {{0x10000, 35436}, {0x10001, 35335}};
    static const Named level[] = {{0, 35434}, {1, 35419}, {2, 35400}};
    static const Named ccd[] = {{64, 35434},  {80, 35434},  {100, 35400},
                                {125, 35311}, {244, 35313}, {250, 35312}};
    const auto v = First(e);
    switch (e.tag)
    {
    case 1:
        return v ? FROM(mode, *v) : std::nullopt;
    case 2:
        return v ? FROM(quality, *v) : std::nullopt;
    case 3:
        return v ? FROM(focus, *v) : std::nullopt;
    case 4:
        return v ? FROM(flash, *v) : std::nullopt;
    case 5:
        return v ? FROM(intensity, *v) : std::nullopt;
    case 7:
        return v ? FROM(balance, *v) : std::nullopt;
    case 10:
    {
        const auto w = U32(e, 0);
        return w ? FROM(zoom, *w) : std::nullopt;
    }
    case 11:
    case 12:
    case 13:
        return v ? FROM(level, *v) : std::nullopt;
    case 20:
        return v ? FROM(ccd, *v) : std::nullopt;
    default:
        return Generic(c, e);
    }
}

// ---- Fujifilm --------------------------------------------------------------------------------

const Named kFujiNames[] = {{4096, 35453}, {4097, 35461}, {4098, 35490}, {4099, 35362}, {4100, 35481},
                            {4112, 35388}, {4113, 35391}, {4128, 35420}, {4129, 35395}, {4144, 35466},
                            {4145, 35447}, {4352, 35354}, {4864, 35352}, {4865, 35396}, {4866, 35346}};

std::optional<std::u16string> FujiValue(Context& c, const ExifMetadataItem& e)
{
    static const Named sharpness[] = {{1, 35469}, {2, 35469}, {3, 35434}, {4, 35399}, {5, 35399}};
    static const Named balance[] = {{0, 35343},   {256, 35370}, {512, 35361},  {768, 35371},
                                    {769, 35494}, {770, 35491}, {1024, 35406}, {3840, 35369}};
    static const Named level[] = {{0, 35434}, {256, 35400}, {512, 35419}};
    static const Named flash[] = {{0, 35343}, {1, 35437}, {2, 35436}, {3, 35455}};
    static const Named onOff[] = {{0, 35436}, {1, 35437}};
    static const Named focus[] = {{0, 35347}, {1, 35424}};
    static const Named picture[] = {{0, 35343}, {1, 35448},   {2, 35416},   {4, 35473},  {5, 35430},
                                    {6, 35452}, {256, 35342}, {512, 35462}, {768, 35423}};
    static const Named blur[] = {{0, 35432}, {1, 35352}};
    static const Named focusWarning[] = {{0, 35348}, {1, 35440}};
    static const Named exposure[] = {{0, 35345}, {1, 35441}};
    const auto v = First(e);
    if (!v && e.tag != 4096 && e.tag != 4113)
        return std::nullopt;
    switch (e.tag)
    {
    case 4097:
        return FROM(sharpness, *v);
    case 4098:
        return FROM(balance, *v);
    case 4099:
    case 4100:
        return FROM(level, *v);
    case 4112:
        return FROM(flash, *v);
    case 4128:
    case 4144:
    case 4352:
        return FROM(onOff, *v);
    case 4129:
        return FROM(focus, *v);
    case 4145:
        return FROM(picture, *v);
    case 4864:
        return FROM(blur, *v);
    case 4865:
        return FROM(focusWarning, *v);
    case 4866:
        return FROM(exposure, *v);
    default:
        return Generic(c, e);
    }
}

// ---- Pentax ----------------------------------------------------------------------------------

const Named kPentaxNames[] = {{6, 35506},  {7, 35507},  {8, 35453},  {12, 35388}, {13, 35395}, {15, 35339},
                              {18, 35021}, {19, 35022}, {20, 35408}, {22, 35035}, {23, 35427}, {25, 35116},
                              {26, 35565}, {29, 35041}, {31, 35457}, {32, 35366}, {33, 35461}};

std::optional<std::u16string> PentaxValue(Context& c, const ExifMetadataItem& e)
{
    static const Named quality[] = {{0, 35376}, {1, 35382}, {2, 35530}, {4, 35529}};
    static const Named flash[] = {{0, 35389},   {1, 35436},   {3, 35455},   {259, 35455},
                                  {260, 35455}, {256, 35505}, {258, 35437}, {264, 35469}};
    static const Named focus[] = {{0, 35434}, {1, 35420}, {2, 35407}, {3, 35422}, {5, 35443}};
    static const Named point[] = {{1, 35204}, {2, 35482}, {3, 35205}, {4, 35418}, {5, 35359},
                                  {6, 35456}, {7, 35207}, {8, 35353}, {9, 35211}};
    static const Named metering[] = {{0, 35534}, {1, 35360}, {2, 35177}};
    static const Named balance[] = {{0, 35343}, {1, 35370}, {2, 35225}, {3, 35393}, {4, 35483}, {5, 35422},
                                    {6, 35566}, {7, 35567}, {8, 35568}, {9, 35385}, {10, 35361}};
    static const Named mode[] = {{1, 35370}, {2, 35225}, {4, 35483}, {5, 35422}, {9, 35385}, {10, 35361}};
    static const Named level[] = {{0, 35419}, {1, 35434}, {2, 35400}};
    static const Named sharp[] = {{0, 35469}, {1, 35434}, {2, 35399}};
    const bool shortRule = e.count > 1;
    const auto v16 = shortRule ? U16(e, 0) : std::nullopt;
    switch (e.tag)
    {
    case 6:
    {
        // The camera stores year, month and day big-endian, whatever the
        // note's order; read so, the number holds them in the order taken.
        const auto v = U32(e, 0, false);
        if (!v)
            return std::nullopt;
        return win32::Format(u"%.4d/%.2d/%.2d", int(*v >> 16), int((*v >> 8) & 0xFF),
                             int(static_cast<int8_t>(*v & 0xFF)));
    }
    case 7:
    {
        const auto v = U32(e, 0, false);
        if (!v)
            return std::nullopt;
        return win32::Format(u"%d:%.2d:%.2d", int(*v >> 24), int((*v >> 16) & 0xFF), int((*v >> 8) & 0xFF));
    }
    case 8:
        return v16 ? FROM(quality, *v16) : std::nullopt;
    case 12:
        return v16 ? FROM(flash, *v16) : std::nullopt;
    case 13:
        if (!v16)
            return std::nullopt;
        return Text(c, Pick(focus, *v16).value_or(35485));
    case 15:
        return v16 ? FROM(point, *v16) : std::nullopt;
    case 18:
    {
        const auto v = U32(e, 0);
        return v ? std::optional(win32::Format(u"%.3f s", double(*v) / 100000.0)) : std::nullopt;
    }
    case 19:
        if (!v16)
            return std::nullopt;
        return win32::Format(u"f/%.1f", static_cast<int16_t>(*v16) / 10.0);
    case 20:
    {
        if (!v16)
            return std::nullopt;
        static const std::pair<int, const char16_t*> speeds[] = {
            {3, u"50"},    {50, u"50"},  {4, u"64"},    {6, u"100"},     {100, u"100"},
            {7, u"125"},   {8, u"160"},  {9, u"200"},   {200, u"200"},   {12, u"400"},
            {400, u"400"}, {15, u"800"}, {800, u"800"}, {1600, u"1600"}, {3200, u"3200"}};
        for (const auto& [value, text] : speeds)
            if (value == *v16)
                return std::u16string(text);
        return std::nullopt;
    }
    case 22:
        if (!v16)
            return std::nullopt;
        return win32::Format(u"%.2f eV", (static_cast<int16_t>(*v16) - 50) / 10.0);
    case 23:
        return v16 ? FROM(metering, *v16) : std::nullopt;
    case 25:
        if (!v16)
            return std::nullopt;
        return Text(c, Pick(balance, *v16).value_or(35485));
    case 26:
        if (!v16)
            return std::nullopt;
        if (*v16 >= 6 && *v16 <= 8)
            return Text(c, 35393) + win32::Format(u" %d", int(*v16) - 5);
        return Text(c, Pick(mode, *v16).value_or(35485));
    case 29:
    {
        const auto v = U32(e, 0);
        return v ? std::optional(win32::Format(u"%d mm", int(*v / 100))) : std::nullopt;
    }
    case 31:
    case 32:
        return v16 ? FROM(level, *v16) : std::nullopt;
    case 33:
        return v16 ? FROM(sharp, *v16) : std::nullopt;
    default:
        return Generic(c, e);
    }
}

// ---- Epson -----------------------------------------------------------------------------------

void Epson(Context& c, const ExifMetadata& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const ExifMetadataItem& e = *table.GetAt(i);
        auto v16 = [&](uint64_t index) { return U16(e, index, c.mark); };
        auto v32 = [&](uint64_t index) { return U32(e, index, c.mark); };
        switch (e.tag)
        {
        case 513:
            if (e.count > 1)
                if (const auto v = v16(0); v && (*v == 0 || *v == 16))
                    AddNamed(c, 35571, Text(c, *v == 0 ? 35604 : 35605));
            break;
        case 515:
            if (e.count > 1)
                if (const auto v = v16(0); v && *v <= 1)
                    AddNamed(c, 35606, Text(c, 35606 + *v));
            break;
        case 518:
            if (e.count >= 2)
                if (const auto v = v16(0))
                    AddNamed(c, 35573, Text(c, *v >= 1 && *v <= 4 ? 35609 + *v - 1 : 35608));
            break;
        case 521:
            if (e.count >= 1 && e.GetValuePtr())
            {
                const char* bytes = reinterpret_cast<const char*>(e.GetValuePtr());
                AddNamed(c, 35574, win32::Utf8ToUtf16(std::string(bytes, strnlen(bytes, e.ValueSize()))));
            }
            break;
        case 523:
        case 524:
            if (e.count >= 1)
                if (const auto v = v32(0))
                    AddNamed(c, e.tag == 523 ? 35576 : 35577, win32::Format(u"%d", static_cast<int32_t>(*v)));
            break;
        case 525:
            AddNamed(c, 35578, Generic(c, e, kEpsonTextCapacity));
            break;
        case 1024:
            if (e.count >= 4)
                for (int k = 0; k < 4; ++k)
                    if (const auto v = v16(k))
                        AddNamed(c, 35585 + k, win32::Format(u"%d", int(*v)));
            break;
        case 1025:
            if (e.count >= 4)
                for (int k = 0; k < 4; ++k)
                    if (const auto v = v32(k))
                        AddNamed(c, 35589 + k, win32::Format(u"%d", static_cast<int32_t>(*v)));
            break;
        case 1152:
            if (e.count >= 6)
            {
                if (const auto v = v16(0); v && (*v == 1 || *v == 65535))
                    AddNamed(c, 35593, Text(c, *v == 1 ? 35613 : 35614));
                static const Named levels12[] = {
                    {129, 35615}, {130, 35616}, {131, 35613}, {132, 35617}, {133, 35618}};
                static const Named levels3[] = {
                    {129, 35615}, {130, 35616}, {131, 35613}, {132, 35622}, {133, 35621}};
                static const Named levels4[] = {
                    {129, 35623}, {130, 35624}, {131, 35613}, {132, 35626}, {133, 35625}};
                for (int k = 1; k <= 2; ++k)
                    if (const auto v = v16(k))
                        AddNamed(c, 35593 + k, Text(c, Pick(levels12, *v).value_or(35604)));
                if (const auto v = v16(3))
                    AddNamed(c, 35596, Text(c, Pick(levels3, *v).value_or(35604)));
                if (const auto v = v16(4))
                    AddNamed(c, 35597, Text(c, Pick(levels4, *v).value_or(35604)));
                if (const auto v = v16(5))
                    AddNamed(c, 35598,
                             *v == 128 ? Text(c, 35604) : win32::Format(u"N.R. Level %d", int(*v) - 128));
            }
            break;
        case 3328:
            if (e.count >= 5)
            {
                if (const auto v = v16(0); v && *v <= 2)
                    AddNamed(c, 35599, Text(c, 35627 + *v));
                for (int k = 1; k <= 4; ++k)
                    if (const auto v = v16(k))
                        AddNamed(c, 35599 + k, win32::Format(u"%d", int(*v)));
            }
            break;
        default:
            break;
        }
    }
}

// ---- Canon -----------------------------------------------------------------------------------

void CanonSetting(Context& c, int index, int v)
{
    static const Named macro[] = {{1, 35420}, {2, 35434}};
    static const Named flash[] = {{0, 35389}, {1, 35343}, {2, 35437}, {3, 35455},
                                  {4, 35467}, {5, 35344}, {6, 35438}, {16, 35379}};
    static const Named drive[] = {{0, 35463}, {1, 35364}};
    static const Named focus[] = {{0, 35439}, {1, 35341}, {2, 35340}, {3, 35428},
                                  {4, 35463}, {5, 35364}, {6, 35428}};
    static const Named size[] = {{0, 35417}, {1, 35426}, {2, 35468}};
    static const Named easy[] = {{0, 35398}, {1, 35422}, {2, 35416}, {3, 35381}, {4, 35465},  {5, 35430},
                                 {6, 35351}, {7, 35459}, {8, 35449}, {9, 35473}, {10, 35420}, {11, 35443}};
    static const Named metering[] = {{3, 35377}, {4, 35445}, {5, 35360}};
    static const Named point[] = {
        {0x3000, 35433}, {0x3001, 35349}, {0x3002, 35456}, {0x3003, 35359}, {0x3004, 35418}};
    static const Named exposure[] = {{0, 35374}, {1, 35451}, {2, 35484}, {3, 35350}, {4, 35422}, {5, 35337}};
    auto orUnknown = [&](UINT name, std::optional<UINT> text)
    { AddNamed(c, name, Text(c, text.value_or(35485))); };
    switch (index)
    {
    case 1:
        if (auto t = Pick(macro, v))
            AddNamed(c, 35421, Text(c, *t));
        break;
    case 2:
        if (v != 0)
            AddNamed(c, 35458, win32::Format(u"%.1g s", v / 10.0));
        break;
    case 4:
        orUnknown(35388, Pick(flash, v));
        break;
    case 5:
        if (auto t = Pick(drive, v))
            AddNamed(c, 35365, Text(c, *t));
        break;
    case 7:
        orUnknown(35395, Pick(focus, v));
        break;
    case 10:
        orUnknown(35404, Pick(size, v));
        break;
    case 11:
        orUnknown(35375, Pick(easy, v));
        break;
    case 13:
    case 14:
    case 15:
    {
        const int shown = v >= 16385 && v <= 32767 ? v - 32768 : static_cast<int16_t>(v);
        AddNamed(c, index == 13 ? 35366 : index == 14 ? 35457 : 35461, win32::Format(u"%d", shown));
        break;
    }
    case 16:
        if (v == 0)
        {
            const ExifMetadataItem* iso = c.exif ? c.exif->Find(ExifTagIsoSpeed) : nullptr;
            std::u16string buffer(kIsoCapacity, u'\0');
            if (iso && iso->GetDisplayText(buffer.data(), kIsoCapacity, c.module, c.littleEndian))
                AddNamed(c, 35408, buffer.substr(0, std::char_traits<char16_t>::length(buffer.c_str())));
        }
        else
            AddNamed(c, 35408, Text(c, v == 15 ? 35343 : v >= 16 && v <= 19 ? 35314 + v - 16 : 35485));
        break;
    case 17:
        orUnknown(35427, Pick(metering, v));
        break;
    case 19:
        orUnknown(35339, Pick(point, v));
        break;
    case 20:
        orUnknown(35378, Pick(exposure, v));
        break;
    default:
        break;
    }
}

void CanonShot(Context& c, int index, int v)
{
    static const Named balance[] = {{0, 35343},  {1, 35476},  {2, 35361},  {3, 35483},  {4, 35393},
                                    {5, 35385},  {6, 35369},  {15, 35369}, {7, 37815},  {8, 35460},
                                    {9, 35422},  {10, 37816}, {11, 37817}, {12, 37818}, {14, 37819},
                                    {16, 35569}, {17, 37820}};
    static const Named compensation[] = {
        {0, 35318},      {12, 35319},     {16, 35321},     {20, 35323},     {32, 35325},     {44, 35327},
        {48, 35329},     {52, 35331},     {64, 35333},     {0xFFC0, 35334}, {0xFFCC, 35332}, {0xFFD0, 35330},
        {0xFFD4, 35328}, {0xFFE0, 35326}, {0xFFEC, 35324}, {0xFFF0, 35322}, {0xFFF4, 35320}};
    if (index == 7)
        AddNamed(c, 35490, Text(c, Pick(balance, v).value_or(35485)));
    else if (index == 15)
        AddNamed(c, 35386, Text(c, Pick(compensation, v).value_or(35485)));
}

// A Canon array of 16-bit values whose first value is its length in bytes.
void CanonArray(Context& c, const ExifMetadataItem& e, bool settings)
{
    bool le = true;
    auto length = U16(e, 0, true);
    if (!length)
        return;
    if (e.count < *length / 2u)
    {
        le = false;
        length = U16(e, 0, false);
        if (!length || e.count < *length / 2u)
            return;
    }
    for (int index = 1; index < *length / 2; ++index)
    {
        const auto v = U16(e, uint64_t(index), le);
        if (!v)
            break;
        if (settings)
            CanonSetting(c, index, *v);
        else
            CanonShot(c, index, *v);
    }
}

void Canon(Context& c, const ExifMetadata& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const ExifMetadataItem& e = *table.GetAt(i);
        switch (e.tag)
        {
        case 1:
            CanonArray(c, e, true);
            break;
        case 4:
            CanonArray(c, e, false);
            break;
        case 6:
            AddNamed(c, 35405, Generic(c, e));
            break;
        case 7:
            AddNamed(c, 35383, Generic(c, e));
            break;
        case 9:
            AddNamed(c, 35442, Generic(c, e));
            break;
        case 8:
            if (const auto v = e.count >= 1 ? U32(e, 0) : std::nullopt)
                AddNamed(c, 35402, win32::Format(u"%3.3d-%4.4d", int(*v / 10000), int(*v % 10000)));
            break;
        case 12:
            if (const auto v = e.count >= 1 ? U32(e, 0) : std::nullopt)
                AddNamed(c, 35357, win32::Format(u"%d", static_cast<int32_t>(*v)));
            break;
        default:
            break;
        }
    }
}

// ---- Minolta ---------------------------------------------------------------------------------

std::optional<std::u16string> MinoltaValue(Context& c, int index, uint32_t v, const std::u16string& model)
{
    static const Named flash[] = {{0, 35525}, {1, 35455}, {2, 35527}, {3, 35528}};
    static const Named balance[] = {{0, 35343}, {1, 35370}, {2, 35361},  {3, 35483}, {5, 35369},
                                    {7, 35393}, {8, 35567}, {11, 35569}, {12, 35570}};
    static const Named quality[] = {{0, 35529}, {1, 35530}, {2, 35382}, {3, 35474}, {4, 35376}, {5, 35531}};
    static const Named metering[] = {{0, 35534}, {1, 35360}, {2, 35177}};
    static const Named sharp[] = {{0, 35399}, {1, 35434}, {2, 35469}};
    static const Named subject[] = {{0, 35299}, {1, 35448}, {2, 35538}, {3, 35539}, {4, 35540}, {5, 35541}};
    static const Named wide[] = {{0, 35552}, {1, 35547}, {2, 35553}, {3, 35554}, {4, 35555}};
    const int s = static_cast<int32_t>(v);
    auto pick = [&](std::initializer_list<Named> table) -> std::optional<std::u16string>
    {
        for (const Named& n : table)
            if (n.value == s)
                return Text(c, n.text);
        return std::nullopt;
    };
    switch (index)
    {
    case 1:
    {
        static const char16_t* const modes[] = {u"P ", u"A ", u"S ", u"M "};
        return (v <= 3 ? std::u16string(modes[v]) : std::u16string()) + Text(c, 35560);
    }
    case 2:
        return FROM(flash, s);
    case 3:
        return FROM(balance, s);
    case 5:
        return FROM(quality, s);
    case 6:
        if (v == 6 || v == 7)
            return std::u16string(v == 6 ? u"UHS " : u"HS ") + Text(c, 35364);
        return pick({{0, 35463}, {1, 35364}, {2, 35382}, {3, 35458}, {4, 35354}, {5, 35533}});
    case 7:
        return FROM(metering, s);
    case 8:
        return win32::Format(u"%d", int(3.125 * std::pow(2.0, double(s / 8) - 1)));
    case 9:
        return win32::Format(u"%.3f", std::pow(2.0, (48 - s) / 8.0));
    case 10:
    case 23:
    {
        const double f = std::pow(2.0, s / 16.0 - 0.5);
        if (f < 100)
            return win32::Format(u"%.1f", f);
        return pick({{0, 35436}, {1, 35437}});
    }
    case 12:
        if (v == 2)
            return Text(c, 35372) + u" 2x";
        return pick({{0, 35436}, {1, 35535}, {3, 35485}});
    case 13:
        return win32::Format(u"%.2f eV", s / 3.0 - 2);
    case 14:
        return v == 0   ? std::optional<std::u16string>(u"1/3 eV")
               : v == 1 ? std::optional<std::u16string>(u"2/3 eV")
               : v == 2 ? std::optional<std::u16string>(u"1 eV")
                        : std::nullopt;
    case 16:
        return win32::Format(u"%d", s + 1);
    case 17:
    case 27:
    case 42:
    case 45:
    case 46:
        return win32::Format(u"%d", s);
    case 31:
    case 32:
    case 41:
        return win32::Format(u"%d", s - 3);
    case 18:
        return win32::Format(u"%.3f", s / 256.0);
    case 28:
    case 29:
    case 30:
        return win32::Format(u"%.2f", s / 256.0);
    case 44:
        return win32::Format(u"%.2f", s / 8.0 - 6);
    case 19:
        return v == 0 ? Text(c, 35407) : win32::Format(u"%.3f m", v / 1000.0);
    case 20:
        return pick({{0, 35536}, {1, 35537}});
    case 43:
        return pick({{0, 35536}, {1, 35551}});
    case 21:
        return win32::Format(u"%.4d/%.2d/%.2d", int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
    case 22:
        return win32::Format(u"%d:%.2d:%.2d", int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
    case 33:
        return FROM(sharp, s);
    case 34:
        return FROM(subject, s);
    case 35:
        return win32::Format(u"%.2f eV", (s - 6) / 3.0);
    case 36:
        if (v <= 3)
            return std::u16string(v == 0 ? u"100" : v == 1 ? u"200" : v == 2 ? u"400" : u"800");
        return pick({{4, 35343}});
    case 37:
    {
        static const char16_t* const models[] = {u"DiMAGE 7",    u"DiMAGE 5",  u"DiMAGE S304",
                                                 u"DiMAGE S404", u"DiMAGE 7i", u"DiMAGE 7Hi"};
        return v <= 5 ? std::optional<std::u16string>(models[v]) : std::nullopt;
    }
    case 38:
        return pick({{0, 35542}, {1, 35543}});
    case 39:
        return pick({{0, 35544}, {1, 35545}});
    case 40:
        return v <= 4 ? std::optional(Text(c, 35546 + v)) : std::nullopt;
    case 47:
        return FROM(wide, s);
    case 48:
        return v <= 1 ? std::optional<std::u16string>(v == 0 ? u"AF" : u"MF") : std::nullopt;
    case 49:
        return pick({{0, 35556}, {1, 35557}});
    case 50:
        return pick({{0, 35558}, {1, 35366}, {2, 35457}, {3, 35559}});
    default:
        (void)model;
        return pick({{0, 35436}, {1, 35437}});
    }
}

void Minolta(Context& c, const ExifMetadata& table)
{
    static const Named names[] = {
        {1, 35378},  {2, 35388},  {3, 35490},  {4, 35404},  {5, 35453},  {6, 35524},  {7, 35427},
        {8, 35501},  {9, 35032},  {10, 35033}, {11, 35421}, {12, 35372}, {13, 35035}, {14, 35354},
        {16, 35502}, {17, 35503}, {18, 35041}, {19, 35504}, {20, 35505}, {21, 35506}, {22, 35507},
        {23, 35036}, {26, 35508}, {27, 35509}, {28, 35510}, {29, 35511}, {30, 35512}, {31, 35457},
        {32, 35366}, {33, 35461}, {34, 35513}, {35, 35386}, {36, 35408}, {37, 35007}, {38, 35514},
        {39, 35515}, {40, 35363}, {41, 35516}, {42, 35517}, {43, 35518}, {44, 35034}, {45, 35519},
        {46, 35520}, {47, 35521}, {48, 35395}, {49, 35522}, {50, 35523}};
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const ExifMetadataItem& e = *table.GetAt(i);
        if ((e.tag != 1 && e.tag != 3 && e.tag != 3840) || e.count < 2)
            continue;
        // Big-endian 32-bit numbers, as many as the entry's bytes hold.
        const uint64_t n = e.ValueSize() / 4;
        std::optional<uint32_t> imageSize;
        std::u16string model;
        for (uint64_t index = 0; index < n; ++index)
        {
            const auto v = U32(e, index, false);
            const auto name = Pick(names, int64_t(index));
            if (!v || !name)
                continue;
            if (index == 4)
            {
                imageSize = *v;
                continue;
            }
            if (auto text = MinoltaValue(c, int(index), *v, model))
            {
                if (index == 37)
                    model = *text;
                AddNamed(c, *name, *text);
            }
        }
        if (imageSize && *imageSize <= 3)
        {
            static const char16_t* const sizes[] = {u"2560 x 1920", u"1600 x 1200", u"1280 x 960",
                                                    u"640 x 480"};
            AddNamed(c, 35404, *imageSize == 0 && model == u"DiMAGE 5" ? u"2048 x 1536" : sizes[*imageSize]);
        }
    }
}

bool StartsWith(const std::u16string& text, const char16_t* prefix)
{
    return text.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}
} // namespace

bool ReadMakerNoteIfd(const uint8_t* note, int64_t base, uint32_t dirOffset, uint32_t noteSize,
                      ExifMetadata& target, bool littleEndian, bool strict)
{
    if (!note || uint64_t(dirOffset) + 2 > noteSize)
        return false;
    bool le = littleEndian;
    int entries = Read16(note + dirOffset, le);
    if (entries == 0 || entries > kMaxDirectoryEntries)
    {
        le = !le;
        entries = Read16(note + dirOffset, le);
        if (entries < 1 || entries > kMaxDirectoryEntries)
            return false;
    }
    for (int i = 0; i < entries; ++i)
    {
        const uint64_t at = uint64_t(dirOffset) + 2 + uint64_t(i) * kEntryBytes;
        if (at + kEntryBytes > noteSize)
            break;
        const uint8_t* record = note + at;
        const uint16_t tag = Read16(record, le);
        const uint16_t type = Read16(record + 2, le);
        if (type > ExifDouble || tag == kSkippedTag)
            continue;
        const uint32_t count = Read32(record + 4, le);
        const uint32_t unit = ExifTypeSize(type);
        const uint64_t size = uint64_t(count) * unit;
        ExifMetadataItem* made = nullptr;
        if (size <= kInlineBytes)
        {
            // Inline values in host (little-endian) order; bytes stay as they are.
            uint8_t bytes[4];
            std::memcpy(bytes, record + 8, 4);
            if (unit == 2)
                for (int k = 0; k < 2; ++k)
                {
                    const uint16_t v = Read16(record + 8 + 2 * k, le);
                    bytes[2 * k] = uint8_t(v), bytes[2 * k + 1] = uint8_t(v >> 8);
                }
            else if (unit == 4)
            {
                const uint32_t v = Read32(record + 8, le);
                bytes[0] = uint8_t(v), bytes[1] = uint8_t(v >> 8), bytes[2] = uint8_t(v >> 16),
                bytes[3] = uint8_t(v >> 24);
            }
            made = new ExifMetadataItem(tag, type, bytes,
                                        type == ExifAscii ? int(std::min<uint32_t>(count, 4)) : 4);
        }
        else
        {
            const int64_t position = int64_t(Read32(record + 8, le)) - base;
            if (position < 0 || uint64_t(position) + size > noteSize)
            {
                if (strict)
                    return false;
                continue;
            }
            made =
                new ExifMetadataItem(tag, type, note + position, type == ExifAscii ? int(size) : int(size));
        }
        target.Add(made);
    }
    return true;
}

bool DecodeMakerNote(const ExifMetadata* table, uint32_t offset, StringTable& names, StringTable& values,
                     HINSTANCE module, int* makerCode, bool fileLittleEndian, bool jpeg)
{
    (void)jpeg;
    names.SetOwnsItems(1);
    values.SetOwnsItems(1);
    const ExifMetadataItem* note = table ? table->Find(ExifTagMakerNote) : nullptr;
    const ExifMetadataItem* make = table ? table->Find(ExifTagMake) : nullptr;
    if (!note || !make || !note->GetValuePtr() || note->ValueSize() == 0 || note->ValueSize() > UINT32_MAX)
        return false;
    const uint8_t* bytes = note->GetValuePtr();
    const uint32_t size = static_cast<uint32_t>(note->ValueSize());
    WCHAR makeText[kMakeCapacity] = {};
    make->GetDisplayText(makeText, kMakeCapacity, module, fileLittleEndian);
    const std::u16string maker(makeText);
    const bool mark =
        size >= kMarkPosition + 2 && bytes[kMarkPosition] == 'I' && bytes[kMarkPosition + 1] == 'I';
    Context c{names, values, module, fileLittleEndian, mark, table};
    ExifMetadata entries;
    int code = 0;
    auto startsNote = [&](const char* prefix, size_t n)
    { return size >= n && std::memcmp(bytes, prefix, n) == 0; };

    if (maker.find(u"EPSON") != std::u16string::npos)
    {
        if (!ReadMakerNoteIfd(bytes, offset, 8, size, entries, fileLittleEndian, false))
            return false;
        Epson(c, entries);
        code = MakerEpson;
    }
    else if (StartsWith(maker, u"OLYMPUS"))
    {
        if (!startsNote("OLYMP\0", 6) ||
            !ReadMakerNoteIfd(bytes, offset, 8, size, entries, fileLittleEndian, false))
            return false;
        NamedPairs(c, entries, kOlympusNames, &OlympusValue);
        code = MakerOlympus;
    }
    else if (StartsWith(maker, u"NIKON"))
    {
        bool typeOne = false;
        uint32_t directory = 0;
        int64_t base = offset;
        bool strict = false;
        if (startsNote("Nikon\0", 6) && size > 6)
        {
            if (bytes[6] == 1)
                typeOne = true, directory = 8;
            else if (bytes[6] == 2)
                directory = 18, base = -static_cast<int64_t>(kMarkPosition);
        }
        else
            strict = true;
        if (!ReadMakerNoteIfd(bytes, base, directory, size, entries, mark, strict))
        {
            entries.RemoveAll();
            if (!ReadMakerNoteIfd(bytes, base, directory, size, entries, !mark, strict))
                return false;
        }
        if (typeOne)
            NamedPairs(c, entries, kNikon1Names, &Nikon1Value);
        else
            NamedPairs(c, entries, kNikon3Names, &Nikon3Value);
        code = MakerNikon;
    }
    else if (StartsWith(maker, u"CASIO"))
    {
        if (!ReadMakerNoteIfd(bytes, offset, 0, size, entries, false, true))
            return false;
        NamedPairs(c, entries, kCasioNames, &CasioValue);
        code = MakerCasio;
    }
    else if (StartsWith(maker, u"FUJIFILM"))
    {
        uint32_t directory = 0;
        if (size >= 12)
        {
            const uint32_t at = Read32(bytes + 8, true);
            directory = at < kFujiDirectoryLimit ? at : 0;
        }
        if (!ReadMakerNoteIfd(bytes, 0, directory, size, entries, true, true))
            return false;
        NamedPairs(c, entries, kFujiNames, &FujiValue);
        code = MakerFujifilm;
    }
    else if (StartsWith(maker, u"Canon"))
    {
        if (!ReadMakerNoteIfd(bytes, offset, 0, size, entries, true, false))
        {
            entries.RemoveAll();
            if (!ReadMakerNoteIfd(bytes, offset, 0, size, entries, false, false))
                return false;
        }
        Canon(c, entries);
        code = MakerCanon;
    }
    else if (StartsWith(maker, u"Minolta Co., Ltd."))
    {
        if (!ReadMakerNoteIfd(bytes, offset, 0, size, entries, false, false))
            return false;
        Minolta(c, entries);
        code = MakerMinolta;
    }
    else if (StartsWith(maker, u"PENTAX"))
    {
        code = MakerPentax;
        if (!startsNote("AOC\0", 4))
            return names.GetCount() > 0;
        if (!ReadMakerNoteIfd(bytes, 0, 6, size, entries, fileLittleEndian, true))
            return false;
        NamedPairs(c, entries, kPentaxNames, &PentaxValue);
    }
    if (makerCode)
        *makerCode = code;
    return names.GetCount() > 0;
}
