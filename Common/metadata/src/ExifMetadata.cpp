#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/src/ByteReads.h"

#include "Common/plugins/MetadataList.h"
#include "Platform/win32/CodePage.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace metadatabytes;

namespace
{
// "UNICODE" and a zero byte: the character-code header of a UTF-16 comment.
constexpr char kUnicodeHeader[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
constexpr size_t kDateTimeCount = 20;  // "YYYY:MM:DD HH:MM:SS" and its terminator
constexpr size_t kDateStampCount = 11; // "YYYY:MM:DD" and its terminator
constexpr int kSecondsScale = 1000;    // seconds of a GPS coordinate typed in, in thousandths

bool AllDigits(const char* text)
{
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

bool SignedDigits(const char* text)
{
    if (text && (*text == '+' || *text == '-'))
        ++text;
    return AllDigits(text);
}

// Digits with at most one point, not starting with the point; an optional sign.
bool RealText(const char* text)
{
    if (text && (*text == '+' || *text == '-'))
        ++text;
    if (!text || *text < '0' || *text > '9')
        return false;
    int points = 0;
    for (const char* p = text; *p; ++p)
        if (*p == '.')
            ++points;
        else if (*p < '0' || *p > '9')
            return false;
    return points <= 1;
}

bool ReadUnsigned(const char* text, uint64_t max, uint32_t& out)
{
    if (!AllDigits(text))
        return false;
    errno = 0;
    const unsigned long long v = std::strtoull(text, nullptr, 10);
    if (errno == ERANGE || v > max)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool ReadSigned(const char* text, int64_t min, int64_t max, int32_t& out)
{
    if (!SignedDigits(text))
        return false;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || v < min || v > max)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The leading decimal number of a text, as atoi and atof read it.
int LeadingInt(const std::string& text)
{
    return std::atoi(text.c_str());
}
double LeadingReal(const std::string& text)
{
    return std::atof(text.c_str());
}
} // namespace

uint32_t ExifTypeSize(int type)
{
    return type >= 0 && type <= 0xFFFF ? MetadataTypeSize(uint16_t(type)) : 0;
}

// ---- construction --------------------------------------------------------------------------

ExifMetadataItem::ExifMetadataItem(uint16_t t, uint16_t ty) : MD_ExifEntry{}
{
    tag = t;
    type = ty;
}

ExifMetadataItem::ExifMetadataItem(const MD_ExifEntry& other) : MD_ExifEntry{}
{
    if (ExifTypeSize(other.type) == 0)
        return;
    tag = other.tag;
    const uint64_t size = uint64_t(other.count) * ExifTypeSize(other.type);
    const void* source =
        size <= kInlineBytes ? static_cast<const void*>(other.value.bytes) : other.value.block;
    if (size > kInlineBytes && !source)
    {
        type = other.type;
        return;
    }
    StoreValue(other.type, other.count, source);
}

ExifMetadataItem::ExifMetadataItem(uint16_t t, uint16_t ty, const void* bytes, int length) : MD_ExifEntry{}
{
    tag = t;
    type = ty;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    size_t n = 0;
    if (length == -1)
        n = data ? std::strlen(reinterpret_cast<const char*>(data)) + 1 : 0;
    else if (length > 0)
        n = static_cast<size_t>(length) + (ty == ExifAscii ? 1 : 0);
    if (n == 0 || !data)
        return;
    if (ty == ExifAscii)
    {
        // The text up to its first zero within the bytes given.
        const size_t given = length == -1 ? n - 1 : static_cast<size_t>(length);
        const size_t text = strnlen(reinterpret_cast<const char*>(data), given);
        SetNarrowText(reinterpret_cast<const char*>(data), text);
        return;
    }
    const uint32_t size = ExifTypeSize(ty);
    if (size == 0)
        return;
    StoreValue(ty, static_cast<uint32_t>(n / size), data);
}

ExifMetadataItem::~ExifMetadataItem()
{
    FreeValue();
}

uint64_t ExifMetadataItem::ValueSize() const
{
    return uint64_t(count) * ExifTypeSize(type);
}

const uint8_t* ExifMetadataItem::GetValuePtr() const
{
    if (count == 0)
        return nullptr;
    return ValueSize() <= kInlineBytes ? value.bytes : static_cast<const uint8_t*>(value.block);
}

void ExifMetadataItem::FreeValue()
{
    if (ValueSize() > kInlineBytes)
        delete[] static_cast<uint8_t*>(value.block);
    value.block = nullptr;
    count = 0;
}

bool ExifMetadataItem::StoreValue(uint16_t newType, uint32_t newCount, const void* bytes)
{
    FreeValue();
    type = newType;
    const uint64_t size = uint64_t(newCount) * ExifTypeSize(newType);
    if (size <= kInlineBytes)
    {
        std::memset(value.bytes, 0, sizeof value);
        if (size && bytes)
            std::memcpy(value.bytes, bytes, size);
        count = newCount;
        return true;
    }
    auto* block = new (std::nothrow) uint8_t[size];
    if (!block)
        return false;
    if (bytes)
        std::memcpy(block, bytes, size);
    else
        std::memset(block, 0, size);
    value.block = block;
    count = newCount;
    return true;
}

// ---- setters -------------------------------------------------------------------------------

bool ExifMetadataItem::SetNarrowText(const char* text, size_t length)
{
    FreeValue();
    type = ExifAscii;
    if (!text || length == 0)
        return true;
    std::string terminated(text, length);
    terminated.push_back(0);
    return StoreValue(ExifAscii, static_cast<uint32_t>(terminated.size()), terminated.data());
}

bool ExifMetadataItem::SetText(const WCHAR* text)
{
    const std::string narrow = win32::Utf16ToUtf8(text ? text : u"");
    FreeValue();
    type = ExifAscii;
    std::string terminated = narrow;
    terminated.push_back(0);
    return StoreValue(ExifAscii, static_cast<uint32_t>(terminated.size()), terminated.data());
}

void ExifMetadataItem::SetByte(uint8_t v)
{
    StoreValue(ExifByte, 1, &v);
}
void ExifMetadataItem::SetSByte(int8_t v)
{
    StoreValue(ExifSByte, 1, &v);
}

void ExifMetadataItem::SetShort(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    StoreValue(ExifShort, 1, b);
}

void ExifMetadataItem::SetSShort(int16_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    const uint8_t b[2] = {uint8_t(u), uint8_t(u >> 8)};
    StoreValue(ExifSShort, 1, b);
}

namespace
{
void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
} // namespace

void ExifMetadataItem::SetLong(uint32_t v)
{
    uint8_t b[4];
    PutLe32(b, v);
    StoreValue(ExifLong, 1, b);
}

void ExifMetadataItem::SetSLong(int32_t v)
{
    uint8_t b[4];
    PutLe32(b, static_cast<uint32_t>(v));
    StoreValue(ExifSLong, 1, b);
}

bool ExifMetadataItem::SetRational(uint32_t n, uint32_t d)
{
    uint8_t b[8];
    PutLe32(b, n);
    PutLe32(b + 4, d);
    return StoreValue(ExifRational, 1, b);
}

bool ExifMetadataItem::SetSRational(int32_t n, int32_t d)
{
    uint8_t b[8];
    PutLe32(b, static_cast<uint32_t>(n));
    PutLe32(b + 4, static_cast<uint32_t>(d));
    return StoreValue(ExifSRational, 1, b);
}

bool ExifMetadataItem::SetRationals(uint32_t n1, uint32_t d1, uint32_t n2, uint32_t d2, uint32_t n3,
                                    uint32_t d3, char letter)
{
    uint8_t b[32] = {};
    const uint32_t values[] = {n1, d1, n2, d2, n3, d3};
    for (int i = 0; i < 6; ++i)
        PutLe32(b + 4 * i, values[i]);
    b[24] = static_cast<uint8_t>(letter);
    return StoreValue(ExifRational, letter ? 4 : 3, b);
}

bool ExifMetadataItem::SetUndefined(const void* bytes, uint32_t length)
{
    return StoreValue(ExifUndefined, length, bytes);
}

void ExifMetadataItem::SetFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    uint8_t b[4];
    PutLe32(b, bits);
    StoreValue(ExifFloat, 1, b);
}

bool ExifMetadataItem::SetDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    PutLe32(b, uint32_t(bits));
    PutLe32(b + 4, uint32_t(bits >> 32));
    return StoreValue(ExifDouble, 1, b);
}

void ExifMetadataItem::SetBytes(const void* bytes, uint32_t length)
{
    if (length > kInlineBytes)
        return;
    StoreValue(ExifByte, length, bytes);
}

// ---- getters -------------------------------------------------------------------------------

bool ExifMetadataItem::GetText(std::string& out) const
{
    const uint8_t* p = GetValuePtr();
    if (type != ExifAscii || !p)
        return false;
    out.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), count));
    return true;
}

namespace
{
// The first value of an entry of an integer type, widened; false for the
// other types.
bool FirstWhole(uint16_t type, const uint8_t* p, int64_t& out)
{
    switch (type)
    {
    case ExifByte:
    case ExifUndefined:
        out = p[0];
        return true;
    case ExifSByte:
        out = static_cast<int8_t>(p[0]);
        return true;
    case ExifShort:
        out = Le16(p);
        return true;
    case ExifSShort:
        out = static_cast<int16_t>(Le16(p));
        return true;
    case ExifLong:
        out = Le32(p);
        return true;
    case ExifSLong:
        out = static_cast<int32_t>(Le32(p));
        return true;
    default:
        return false;
    }
}
} // namespace

bool ExifMetadataItem::GetInteger(int* out) const
{
    const uint8_t* p = GetValuePtr();
    if (ExifTypeSize(type) == 0 || !p)
        return false;
    int64_t whole = 0;
    if (FirstWhole(type, p, whole))
    {
        // A LONG above the int range wraps, as the entry's 32 bits read as int.
        *out = static_cast<int>(static_cast<uint32_t>(whole));
        return true;
    }
    std::string text;
    switch (type)
    {
    case ExifRational:
        if (Le32(p + 4) == 0)
            return false;
        *out = static_cast<int>(Le32(p) / Le32(p + 4));
        return true;
    case ExifSRational:
    {
        const int32_t n = static_cast<int32_t>(Le32(p)), d = static_cast<int32_t>(Le32(p + 4));
        if (d == 0 || (n == INT_MIN && d == -1))
            return false;
        *out = n / d;
        return true;
    }
    case ExifFloat:
    {
        const double v = LeFloat(p);
        if (!(std::fabs(v) < 2147483648.0))
            return false;
        *out = static_cast<int>(v);
        return true;
    }
    case ExifDouble:
    {
        const double v = LeDouble(p);
        if (!(std::fabs(v) < 2147483648.0))
            return false;
        *out = static_cast<int>(v);
        return true;
    }
    case ExifAscii:
        GetText(text);
        *out = LeadingInt(text);
        return true;
    default:
        return false;
    }
}

bool ExifMetadataItem::GetDouble(double* out) const
{
    const uint8_t* p = GetValuePtr();
    if (ExifTypeSize(type) == 0 || !p)
        return false;
    int64_t whole = 0;
    if (FirstWhole(type, p, whole))
    {
        *out = double(whole);
        return true;
    }
    std::string text;
    switch (type)
    {
    case ExifRational:
        *out = double(Le32(p)) / double(Le32(p + 4));
        return true;
    case ExifSRational:
        *out = double(static_cast<int32_t>(Le32(p))) / double(static_cast<int32_t>(Le32(p + 4)));
        return true;
    case ExifFloat:
        *out = LeFloat(p);
        return true;
    case ExifDouble:
        *out = LeDouble(p);
        return true;
    case ExifAscii:
        GetText(text);
        *out = LeadingReal(text);
        return true;
    default:
        return false;
    }
}

bool ExifMetadataItem::GetDateTime(SYSTEMTIME* out) const
{
    const bool dateOnly = tag == ExifTagGpsDateStamp;
    std::string text;
    // The terminator may be missing (19 bytes for a date and time).
    if (type != ExifAscii || count + 1 < (dateOnly ? kDateStampCount : kDateTimeCount) || !GetText(text))
        return false;
    // Fields split at colons and blanks, each starting with a digit.
    int fields[6] = {};
    const int wanted = dateOnly ? 3 : 6;
    size_t at = 0;
    for (int i = 0; i < wanted; ++i)
    {
        while (at < text.size() && (text[at] == ':' || text[at] == ' '))
            ++at;
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            return false;
        long v = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && v < 100000)
            v = v * 10 + (text[at++] - '0');
        fields[i] = static_cast<int>(v);
    }
    *out = SYSTEMTIME{};
    out->wYear = WORD(fields[0]);
    out->wMonth = WORD(fields[1]);
    out->wDay = WORD(fields[2]);
    out->wHour = WORD(fields[3]);
    out->wMinute = WORD(fields[4]);
    out->wSecond = WORD(fields[5]);
    return true;
}

bool ExifMetadataItem::FormatValueAt(char* buffer, size_t size, uint32_t index) const
{
    const uint8_t* p = GetValuePtr();
    const uint32_t unit = ExifTypeSize(type);
    if (!buffer || size == 0 || !p || index >= count || unit == 0)
        return false;
    buffer[0] = 0;
    const uint8_t* v = p + uint64_t(index) * unit;
    int n = -1;
    switch (type)
    {
    case ExifByte:
        n = std::snprintf(buffer, size, "%u", unsigned(v[0]));
        break;
    case ExifShort:
        n = std::snprintf(buffer, size, "%hu", Le16(v));
        break;
    case ExifLong:
        n = std::snprintf(buffer, size, "%u", Le32(v));
        break;
    case ExifSByte:
        n = std::snprintf(buffer, size, "%d", int(static_cast<int8_t>(v[0])));
        break;
    case ExifUndefined:
        if (tag != ExifTagComponents && tag != ExifTagFileSource && tag != ExifTagSceneType)
            return false;
        n = std::snprintf(buffer, size, "%u", unsigned(v[0]));
        break;
    case ExifSShort:
        n = std::snprintf(buffer, size, "%hd", static_cast<int16_t>(Le16(v)));
        break;
    case ExifSLong:
        n = std::snprintf(buffer, size, "%d", static_cast<int32_t>(Le32(v)));
        break;
    case ExifRational:
    case ExifSRational:
    {
        const bool sign = type == ExifSRational;
        n = sign ? std::snprintf(buffer, size, "%d", static_cast<int32_t>(Le32(v)))
                 : std::snprintf(buffer, size, "%u", Le32(v));
        if (n < 0 || size_t(n) + 1 >= size)
            return false;
        const int m =
            sign ? std::snprintf(buffer + n, size - size_t(n), "/%d", static_cast<int32_t>(Le32(v + 4)))
                 : std::snprintf(buffer + n, size - size_t(n), "/%u", Le32(v + 4));
        n = m < 0 ? -1 : n + m;
        break;
    }
    case ExifFloat:
        n = std::snprintf(buffer, size, "%g", double(LeFloat(v)));
        break;
    case ExifDouble:
        n = std::snprintf(buffer, size, "%g", LeDouble(v));
        break;
    default:
        return false;
    }
    return n >= 0 && size_t(n) < size;
}

bool ExifMetadataItem::GetEditText(WCHAR* buffer, int capacity) const
{
    if (!buffer || capacity <= 0)
        return false;
    buffer[0] = 0;
    const uint8_t* p = GetValuePtr();
    auto put = [&](const std::u16string& text)
    {
        const size_t n = std::min(text.size(), size_t(capacity - 1));
        std::copy(text.begin(), text.begin() + n, buffer);
        buffer[n] = 0;
    };
    switch (tag)
    {
    case 274:
    case 296:
    case 531:
    case 34850:
    case 37383:
    case 37384:
    case 37385:
    case 41488:
    case 41495:
    case 41985:
    case 41986:
    case 41987:
    case 41990:
    case 41991:
    case 41992:
    case 41993:
    case 41994:
    case 41996:
        if (type == ExifShort && count == 1 && p)
            put(win32::Utf8ToUtf16(std::to_string(static_cast<int16_t>(Le16(p)))));
        return true;
    case ExifTagColorSpace:
        if (type == ExifShort && count == 1 && p)
            put(win32::Utf8ToUtf16(std::to_string(Le16(p))));
        return true;
    case ExifTagFileSource:
    case ExifTagSceneType:
        if (type == ExifUndefined && count == 1 && p)
            put(win32::Utf8ToUtf16(std::to_string(p[0])));
        return true;
    case ExifTagGpsAltitudeRef:
        if (type == ExifByte && count == 1 && p)
            put(win32::Utf8ToUtf16(std::to_string(p[0])));
        return true;
    case ExifTagGpsLatitudeRef:
    case ExifTagGpsLongitudeRef:
    case ExifTagGpsDestLatitudeRef:
    case ExifTagGpsDestLongitudeRef:
    case ExifTagGpsDestDistanceRef:
    {
        std::string text;
        if (GetText(text))
        {
            // At most min(capacity, count) characters with the terminator.
            const std::u16string wide = win32::Utf8ToUtf16(text);
            const size_t room = std::min<size_t>(size_t(capacity), count);
            put(wide.substr(0, room > 0 ? room - 1 : 0));
        }
        return true;
    }
    case ExifTagGpsStatus:
    case ExifTagGpsMeasureMode:
    case 45068:
    case ExifTagGpsTrackRef:
    case ExifTagGpsImgDirectionRef:
    case ExifTagGpsDestBearingRef:
    {
        std::string text;
        if (GetText(text) && !text.empty())
            put(std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(text[0]))));
        return true;
    }
    default:
        return false;
    }
}

// ---- from text -----------------------------------------------------------------------------

bool ExifMetadataItem::ParseValue(void* slot, const char* text) const
{
    if (!slot || !text)
        return false;
    auto* out = static_cast<uint8_t*>(slot);
    uint32_t u = 0, d = 0;
    int32_t s = 0, sd = 0;
    switch (type)
    {
    case ExifByte:
        if (!ReadUnsigned(text, UINT8_MAX, u))
            return false;
        out[0] = uint8_t(u);
        return true;
    case ExifShort:
        if (!ReadUnsigned(text, UINT16_MAX, u))
            return false;
        out[0] = uint8_t(u), out[1] = uint8_t(u >> 8);
        return true;
    case ExifLong:
        // The overflow value of strtoul is refused as well.
        if (!ReadUnsigned(text, UINT32_MAX - 1, u))
            return false;
        PutLe32(out, u);
        return true;
    case ExifSByte:
        if (!ReadSigned(text, INT8_MIN, INT8_MAX, s))
            return false;
        out[0] = uint8_t(s);
        return true;
    case ExifSShort:
        if (!ReadSigned(text, INT16_MIN, INT16_MAX, s))
            return false;
        out[0] = uint8_t(s), out[1] = uint8_t(uint16_t(s) >> 8);
        return true;
    case ExifSLong:
        if (!ReadSigned(text, int64_t(INT32_MIN) + 1, INT32_MAX - 1, s))
            return false;
        PutLe32(out, uint32_t(s));
        return true;
    case ExifRational:
    case ExifSRational:
    {
        const char* slash = std::strchr(text, '/');
        if (!slash)
            return false;
        const std::string numerator(text, slash), denominator(slash + 1);
        if (type == ExifRational)
        {
            if (!ReadUnsigned(numerator.c_str(), UINT32_MAX - 1, u) ||
                !ReadUnsigned(denominator.c_str(), UINT32_MAX, d))
                return false;
            PutLe32(out, u);
            PutLe32(out + 4, d);
            return true;
        }
        if (!ReadSigned(numerator.c_str(), int64_t(INT32_MIN) + 1, INT32_MAX - 1, s) ||
            !ReadSigned(denominator.c_str(), int64_t(INT32_MIN) + 1, INT32_MAX - 1, sd))
            return false;
        PutLe32(out, uint32_t(s));
        PutLe32(out + 4, uint32_t(sd));
        return true;
    }
    case ExifUndefined:
        if (tag != ExifTagComponents || text[0] < '0' || text[0] > '9')
            return false;
        out[0] = uint8_t(text[0] - '0');
        return true;
    case ExifFloat:
    case ExifDouble:
    {
        if (!RealText(text))
            return false;
        const double v = std::strtod(text, nullptr);
        if (type == ExifFloat)
        {
            const float f = static_cast<float>(v);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            PutLe32(out, bits);
        }
        else
        {
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            PutLe32(out, uint32_t(bits));
            PutLe32(out + 4, uint32_t(bits >> 32));
        }
        return true;
    }
    default:
        return false;
    }
}

bool ExifMetadataItem::SetFromText(const char* text)
{
    if (!text)
        return false;
    FreeValue();
    if (ExifTypeSize(type) == 0)
        return false;
    uint8_t slot[8] = {};
    switch (type)
    {
    case ExifAscii:
        return SetNarrowText(text, std::strlen(text));
    case ExifRational:
    case ExifSRational:
    case ExifDouble:
        return ParseValue(slot, text) && StoreValue(type, 1, slot);
    case ExifUndefined:
        if (tag == ExifTagUserComment)
        {
            const std::u16string wide = win32::Utf8ToUtf16(text);
            std::vector<uint8_t> bytes(kUnicodeHeader, kUnicodeHeader + 8);
            for (char16_t c : wide)
                bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
            return StoreValue(ExifUndefined, static_cast<uint32_t>(bytes.size()), bytes.data());
        }
        if (tag == ExifTagFileSource || tag == ExifTagSceneType)
        {
            uint32_t u = 0;
            if (!ReadUnsigned(text, UINT8_MAX, u))
                return false;
            const uint8_t b = uint8_t(u);
            return StoreValue(ExifUndefined, 1, &b);
        }
        return false;
    default:
        return ParseValue(slot, text) && StoreValue(type, 1, slot);
    }
}

bool ExifMetadataItem::SetFromTextList(const std::vector<std::string>& texts)
{
    FreeValue();
    const uint32_t unit = ExifTypeSize(type);
    if (texts.empty())
        return true;
    if (unit == 0)
        return false;
    std::vector<uint8_t> work(texts.size() * unit + 8);
    uint32_t accepted = 0;
    for (const std::string& t : texts)
        if (!t.empty() && ParseValue(work.data() + size_t(accepted) * unit, t.c_str()))
            ++accepted;
    if (accepted == 0)
        return false;
    return StoreValue(type, accepted, work.data());
}

bool ExifMetadataItem::SetFromWideText(const WCHAR* text, int length)
{
    if (!text)
        return false;
    if (tag == ExifTagUserComment)
    {
        std::vector<uint8_t> bytes(kUnicodeHeader, kUnicodeHeader + 8);
        for (const WCHAR* p = text; *p; ++p)
            bytes.push_back(uint8_t(*p)), bytes.push_back(uint8_t(*p >> 8));
        return StoreValue(ExifUndefined, static_cast<uint32_t>(bytes.size()), bytes.data());
    }
    if (tag == ExifTagGpsLatitude || tag == ExifTagGpsLongitude)
    {
        // The first three runs of digits and points: degrees, minutes, seconds.
        std::string runs[3];
        int run = 0;
        bool inRun = false;
        for (const WCHAR* p = text; *p && run < 3; ++p)
        {
            const bool part = (*p >= u'0' && *p <= u'9') || *p == u'.';
            if (part)
                runs[run] += char(*p), inRun = true;
            else if (inRun)
                ++run, inRun = false;
        }
        const uint32_t degrees = static_cast<uint32_t>(std::atoi(runs[0].c_str()));
        const uint32_t minutes = static_cast<uint32_t>(std::atoi(runs[1].c_str()));
        const double seconds = std::atof(runs[2].c_str());
        return SetRationals(degrees, 1, minutes, 1, static_cast<uint32_t>(seconds * kSecondsScale),
                            kSecondsScale, 0);
    }
    switch (type)
    {
    case ExifByte:
        SetByte(static_cast<uint8_t>(text[0]));
        return true;
    case ExifAscii:
        return SetText(text);
    case ExifShort:
        SetShort(static_cast<uint16_t>(_wtoi(text)));
        return true;
    case ExifSShort:
        SetSShort(static_cast<int16_t>(_wtoi(text)));
        return true;
    case ExifLong:
        SetLong(static_cast<uint32_t>(_wtol(text)));
        return true;
    case ExifSLong:
        SetSLong(static_cast<int32_t>(_wtol(text)));
        return true;
    case ExifSByte:
        SetSByte(static_cast<int8_t>(_wtoi(text)));
        return true;
    case ExifUndefined:
    {
        const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
        return SetUndefined(text, static_cast<uint32_t>(std::min(n, wcslen(text) * sizeof(WCHAR))));
    }
    case ExifFloat:
    case ExifDouble:
        return SetDouble(_wtof(text));
    case ExifRational:
    case ExifSRational:
        return true;
    default:
        return false;
    }
}

// ---- the table -----------------------------------------------------------------------------

ExifMetadataItem* ExifMetadata::LinkAll()
{
    for (int i = 0; i < count; ++i)
        items[i]->next = i + 1 < count ? items[i + 1] : nullptr;
    return count ? items[0] : nullptr;
}
