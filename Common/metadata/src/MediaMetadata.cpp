#include "Common/metadata/MediaMetadata.h"
#include "Common/metadata/MetadataTexts.h"
#include "Common/metadata/src/ByteReads.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/TextConvert.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>

using namespace metadatabytes;

namespace
{
constexpr int kScratch = 100;
constexpr int kGroupedDigits = 64;
constexpr UINT kTextInfinite = 35407;

std::u16string Named(HINSTANCE module, UINT id)
{
    const CWideString t = LoadMetadataString(module, id);
    return t.GetText() ? std::u16string(t.GetText()) : std::u16string();
}

} // namespace

MediaMetadataItem::MediaMetadataItem(const MD_ExifEntry& other) : MD_ExifEntry{}
{
    if (MD_ExifEntry* copy = CopyExifEntry(other))
    {
        tag = copy->tag;
        type = copy->type;
        count = copy->count;
        value = copy->value;
        delete copy;
    }
}

MediaMetadataItem::~MediaMetadataItem()
{
    if (ValueSize() > kInlineBytes)
        delete[] static_cast<uint8_t*>(value.block);
}

uint64_t MediaMetadataItem::ValueSize() const
{
    return uint64_t(count) * MetadataTypeSize(type);
}

const uint8_t* MediaMetadataItem::GetValuePtr() const
{
    if (count == 0)
        return nullptr;
    return ValueSize() <= kInlineBytes ? value.bytes : static_cast<const uint8_t*>(value.block);
}

int MediaMetadataItem::GetInteger(int* out) const
{
    const uint8_t* p = GetValuePtr();
    if (!p)
        return 0;
    switch (type)
    {
    case 1:
    case 7:
        *out = p[0];
        return 1;
    case 2:
        *out = std::atoi(
            std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), count))
                .c_str());
        return 1;
    case 3:
        *out = Le16(p);
        return 1;
    case 4:
    case 9:
        *out = static_cast<int>(Le32(p));
        return 1;
    case 5:
        if (Le32(p + 4) == 0)
            return 0;
        *out = static_cast<int>(Le32(p) / Le32(p + 4));
        return 1;
    case 10:
    {
        const int32_t n = static_cast<int32_t>(Le32(p)), d = static_cast<int32_t>(Le32(p + 4));
        if (d == 0 || (n == INT32_MIN && d == -1))
            return 0;
        *out = n / d;
        return 1;
    }
    case 6:
        *out = static_cast<int8_t>(p[0]);
        return 1;
    case 8:
        *out = static_cast<int16_t>(Le16(p));
        return 1;
    case 11:
    {
        float f;
        const uint32_t bits = Le32(p);
        std::memcpy(&f, &bits, 4);
        if (!(std::fabs(f) < 2147483648.0f))
            return 0;
        *out = static_cast<int>(f);
        return 1;
    }
    case 12:
    {
        const double d = LeDouble(p);
        if (!(std::fabs(d) < 2147483648.0))
            return 0;
        *out = static_cast<int>(d);
        return 1;
    }
    default:
        return 0;
    }
}

int MediaMetadataItem::GetReal(double* out) const
{
    const uint8_t* p = GetValuePtr();
    if (!p)
        return 0;
    switch (type)
    {
    case 5:
        if (Le32(p + 4) == 0)
            return 0;
        *out = double(Le32(p)) / double(Le32(p + 4));
        return 1;
    case 10:
        if (Le32(p + 4) == 0)
            return 0;
        *out = double(static_cast<int32_t>(Le32(p))) / double(static_cast<int32_t>(Le32(p + 4)));
        return 1;
    case 11:
    {
        float f;
        const uint32_t bits = Le32(p);
        std::memcpy(&f, &bits, 4);
        *out = f;
        return 1;
    }
    case 12:
        *out = LeDouble(p);
        return 1;
    case 2:
        *out = std::atof(
            std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), count))
                .c_str());
        return 1;
    default:
    {
        int i = 0;
        if (!GetInteger(&i))
            return 0;
        *out = i;
        return 1;
    }
    }
}

int MediaMetadataItem::GetFlagsText(WCHAR* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    int v = 0;
    if (tag != MediaFlags || !GetInteger(&v))
        return 0;
    return swprintf_s(buffer, size_t(size), u"%d", v) >= 0 ? 1 : 0;
}

namespace
{
// The text into the caller's buffer, cut to its size; 1.
int Put(WCHAR* buffer, int size, const std::u16string& text)
{
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return 1;
}

// One value of a list by its type, at most the scratch length.
std::u16string OneValueText(uint16_t type, const uint8_t* q, HINSTANCE module)
{
    std::u16string one;
    switch (type)
    {
    case 1:
        one = win32::Format(u"%d", int(q[0]));
        break;
    case 3:
        one = win32::Format(u"%u", unsigned(Le16(q)));
        break;
    case 4:
        one = win32::Format(u"%u", Le32(q));
        break;
    case 6:
        one = win32::Format(u"%d", int(static_cast<int8_t>(q[0])));
        break;
    case 7:
        one = win32::Format(u"%02x", unsigned(q[0]));
        break;
    case 8:
        one = win32::Format(u"%hd", static_cast<short>(Le16(q)));
        break;
    case 9:
        one = win32::Format(u"%d", static_cast<int32_t>(Le32(q)));
        break;
    case 11:
    {
        float f;
        const uint32_t bits = Le32(q);
        std::memcpy(&f, &bits, 4);
        one = win32::Format(u"%g", double(f));
        break;
    }
    case 12:
        one = win32::Format(u"%g", LeDouble(q));
        break;
    case 5:
    {
        const uint32_t n = Le32(q), d = Le32(q + 4);
        one = d == 0               ? Named(module, kTextInfinite)
              : (n == 1 && d != 1) ? win32::Format(u"1/%u", d)
                                   : win32::Format(u"%g", double(n) / d);
        break;
    }
    case 10:
    {
        const int32_t n = static_cast<int32_t>(Le32(q)), d = static_cast<int32_t>(Le32(q + 4));
        one = d == 0                                       ? Named(module, kTextInfinite)
              : (n == 1 || (n == -1 && d != 1 && d != -1)) ? win32::Format(u"%d/%d", n, d)
                                                           : win32::Format(u"%g", double(n) / d);
        break;
    }
    default:
        break;
    }
    return one.substr(0, kScratch - 1);
}

// The tags with a text of their own (flags, durations, channels, counts and
// the three coded settings); nothing for the others and for values that do
// not fit those texts.
std::optional<std::u16string> NamedText(const MediaMetadataItem& e, HINSTANCE module)
{
    const uint8_t* p = e.GetValuePtr();
    int v = 0;
    const bool inlineValue = p && e.ValueSize() <= kInlineBytes && e.GetInteger(&v);
    switch (e.tag)
    {
    case MediaFlags:
        if (inlineValue)
            return Named(module, (v & 2) ? 35288 : (v & 4) ? 35289 : (v & 1) ? 35287 : 35286);
        break;
    case MediaDurationSeconds:
        // The seconds as a double; only a DOUBLE entry holds one.
        if (e.type == 12 && p)
        {
            const int seconds = static_cast<int>(LeDouble(p));
            return win32::Format(u"%d:%2.2d", seconds / 60, seconds % 60);
        }
        break;
    case MediaChannels:
        if (inlineValue && (v == 1 || v == 2))
            return Named(module, v == 1 ? 35290 : 35291);
        break;
    case MediaCount:
        if (inlineValue)
        {
            WCHAR grouped[kGroupedDigits];
            FormatNumberGrouped(v, grouped, kGroupedDigits);
            return std::u16string(grouped);
        }
        break;
    case MediaLength:
        if (inlineValue)
        {
            const unsigned seconds = static_cast<unsigned>(v);
            return win32::Format(u"%u:%2.2u", seconds / 60, seconds % 60);
        }
        break;
    case MediaCode109:
        if (inlineValue && v >= 0 && v <= 3)
            return Named(module, 35292 + UINT(v));
        break;
    case MediaCode10E:
        if (inlineValue && v >= 0 && v <= 3)
            return Named(module, v == 0 ? 35291 : 35296 + UINT(v - 1));
        break;
    case MediaCode10F:
        if (inlineValue && v >= 0 && v <= 3)
            return Named(module, 35299 + UINT(v));
        break;
    default:
        break;
    }
    return std::nullopt;
}
} // namespace

int MediaMetadataItem::GetDisplayText(WCHAR* buffer, int size, HINSTANCE module) const
{
    if (!buffer || size <= 0)
        return 0;
    for (int i = 0; i < size; ++i)
        buffer[i] = 0;
    if (const std::optional<std::u16string> named = NamedText(*this, module))
        return Put(buffer, size, *named);
    // The general rule.
    const uint8_t* p = GetValuePtr();
    if (!p)
        return 0;
    if (type == 2)
    {
        // Within its count (never past it to a terminator).
        const size_t n = strnlen(reinterpret_cast<const char*>(p), count);
        return Put(buffer, size, win32::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(p), n)));
    }
    const uint32_t unit = MetadataTypeSize(type);
    if (unit == 0)
        return 0;
    // Value by value, in brackets from two values on; what does not fit is
    // left as far as it got, and the text fails.
    std::u16string out = count >= 2 ? u"(" : u"";
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::u16string piece = (i ? u"," : u"") + OneValueText(type, p + uint64_t(i) * unit, module);
        if (static_cast<int>(out.size() + piece.size()) >= size)
        {
            Put(buffer, size, out);
            return 0;
        }
        out += piece;
    }
    if (count >= 2)
    {
        if (static_cast<int>(out.size()) + 1 >= size)
        {
            Put(buffer, size, out);
            return 0;
        }
        out += u")";
    }
    return Put(buffer, size, out);
}
