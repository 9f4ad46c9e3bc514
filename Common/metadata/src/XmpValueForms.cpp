#include "Common/metadata/XmpValueForms.h"

#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/src/ByteReads.h"
#include "Common/metadata/XmpDocument.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace metadatabytes;

namespace
{
constexpr size_t kValueText = 64;
constexpr int kCommentCapacity = 4096;
constexpr size_t kFractionLimit = 31;
constexpr size_t kXmpDateTextLimit = 63;
constexpr int kMinutesPerHour = 60;
constexpr LONGLONG kTicksPerMinute = 600000000LL;
constexpr uint32_t kGpsVersionBytes = 4;
constexpr char kRationalCount = 3;

std::string ValueText(const ExifMetadataItem& e, uint32_t index)
{
    char text[kValueText];
    return e.FormatValueAt(text, sizeof text, index) ? std::string(text) : std::string();
}

bool IsAlternative(uint16_t tag)
{
    return tag == ExifTagImageDescription || tag == ExifTagCopyright || tag == ExifTagUserComment;
}

// The reference entry of a GPS coordinate tag.
uint16_t ReferenceOf(uint16_t tag)
{
    switch (tag)
    {
    case ExifTagGpsLatitude:
        return ExifTagGpsLatitudeRef;
    case ExifTagGpsLongitude:
        return ExifTagGpsLongitudeRef;
    case ExifTagGpsDestLatitude:
        return ExifTagGpsDestLatitudeRef;
    case ExifTagGpsDestLongitude:
        return ExifTagGpsDestLongitudeRef;
    default:
        return 0;
    }
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string DateTimeText(const SYSTEMTIME& t)
{
    char text[kValueText];
    std::snprintf(text, sizeof text, "%04hu-%02hu-%02huT%02hu:%02hu:%02hu", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Reads a decimal number at p; false when p is not at a digit.
bool Number(const char*& p, int& out)
{
    if (*p < '0' || *p > '9')
        return false;
    long v = 0;
    while (*p >= '0' && *p <= '9')
    {
        if (v < 100000)
            v = v * 10 + (*p - '0');
        ++p;
    }
    out = int(v);
    return true;
}

bool TwoDigits(const char* p, int& out)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return false;
    out = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

bool OneOf(char c, const char* set)
{
    return c == 0 || std::strchr(set, c) != nullptr;
}
} // namespace

int ZoneOffsetAt(const SYSTEMTIME& local)
{
    FILETIME localTime{}, utc{};
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc))
        return 0;
    const LONGLONG difference =
        LONGLONG(win32::FileTimeToUInt64(localTime)) - LONGLONG(win32::FileTimeToUInt64(utc));
    return int(difference / kTicksPerMinute);
}

std::string ZoneDesignator(int minutesEast)
{
    if (minutesEast == 0)
        return "Z";
    char text[16];
    const int magnitude = std::abs(minutesEast);
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutesEast > 0 ? '+' : '-', magnitude / kMinutesPerHour,
                  magnitude % kMinutesPerHour);
    return text;
}

void WriteExifValue(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                    int& counter)
{
    const std::string text = ValueText(e, 0);
    if (text.empty())
        return;
    xmp.SetText(ns, path, text);
    ++counter;
}

void WriteExifValueBag(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                       int& counter)
{
    std::vector<std::string> items;
    for (uint32_t i = 0; i < e.count; ++i)
    {
        std::string text = ValueText(e, i);
        if (!text.empty())
            items.push_back(std::move(text));
    }
    xmp.SetArray(ns, path, items, XmpDocument::ArrayForm::Bag);
    ++counter;
}

void WriteExifText(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                   int& counter)
{
    std::string text;
    if (e.tag == ExifTagUserComment)
    {
        std::u16string wide(kCommentCapacity, u'\0');
        if (e.GetDisplayText(wide.data(), kCommentCapacity, nullptr))
        {
            wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
            text = win32::Utf16ToUtf8(wide);
            // Cut to 4095 bytes on a character boundary.
            size_t cut = std::min(text.size(), size_t(kCommentCapacity - 1));
            while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            text.resize(cut);
        }
    }
    else if (!e.GetText(text))
        return;
    if (text.empty())
        return;
    text = XmpText(text);
    if (IsAlternative(e.tag))
        xmp.SetLocalized(ns, path, text);
    else if (e.tag == ExifTagArtist /* the first creator */)
        xmp.SetArray(ns, path, {text}, XmpDocument::ArrayForm::Seq);
    else
        xmp.SetText(ns, path, text);
    ++counter;
}

void WriteExifFlash(XmpDocument& xmp, const ExifMetadataItem& e, int& counter)
{
    int value = 0;
    if (!e.GetInteger(&value))
        return;
    std::string simple;
    if (xmp.GetText(kNsExif, "exif:Flash", simple) && !simple.empty())
        xmp.Delete(kNsExif, "exif:Flash");
    const unsigned v = unsigned(value);
    const auto flag = [](bool on) { return std::string(on ? "True" : "False"); };
    xmp.SetText(kNsExif, "exif:Flash/exif:Fired", flag(v & 0x01));
    xmp.SetText(kNsExif, "exif:Flash/exif:Return", std::to_string((v & 0x04) ? (v >> 1) & 3 : 0));
    xmp.SetText(kNsExif, "exif:Flash/exif:Mode", std::to_string((v >> 3) & 3));
    xmp.SetText(kNsExif, "exif:Flash/exif:Function", flag(v & 0x20));
    xmp.SetText(kNsExif, "exif:Flash/exif:RedEyeMode", flag(v & 0x40));
    ++counter;
}

void WriteExifGpsCoordinate(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                            const ExifMetadataItem* const* list, int count, int& counter)
{
    const uint8_t* p = e.GetValuePtr();
    if (e.type != ExifRational || e.count < uint32_t(kRationalCount) || !p)
        return;
    uint32_t n[3], d[3];
    for (int i = 0; i < kRationalCount; ++i)
    {
        n[i] = Le32(p + 8 * i);
        d[i] = Le32(p + 8 * i + 4);
        if (d[i] == 0)
            return;
    }
    char text[kValueText];
    if (d[0] == 1 && d[1] == 1 && d[2] == 1)
        std::snprintf(text, sizeof text, "%u,%u,%u", n[0], n[1], n[2]);
    else
    {
        // Whole degrees; what is left of a degree becomes minutes.
        const double degrees = double(n[0]) / double(d[0]);
        const double whole = std::floor(degrees);
        const double minutes = (degrees - whole) * kMinutesPerHour + double(n[1]) / double(d[1]) +
                               double(n[2]) / double(d[2]) / kMinutesPerHour;
        std::snprintf(text, sizeof text, "%u,%.12f", unsigned(whole), minutes);
    }
    std::string out = text;
    char letter = 0;
    // The private four-slot form carries its letter in the fourth slot.
    if (e.count >= 4)
        letter = char(p[8 * kRationalCount]);
    if (!letter)
    {
        const uint16_t reference = ReferenceOf(e.tag);
        for (int i = 0; i < count && reference; ++i)
        {
            const ExifMetadataItem* r = list[i];
            if (r->tag != reference)
                continue;
            const uint8_t* q = r->GetValuePtr();
            letter = r->count == 2 && q ? char(q[0]) : 0;
            break;
        }
    }
    if (letter)
        out += Upper(letter);
    xmp.SetText(ns, path, out);
    ++counter;
}

void WriteExifGpsVersion(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                         int& counter)
{
    const uint8_t* p = e.GetValuePtr();
    if (e.type != ExifByte || e.count != kGpsVersionBytes || !p)
        return;
    char text[kValueText];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
    xmp.SetText(ns, path, text);
    ++counter;
}

bool FormatExifDateForXmp(const ExifMetadataItem& e, std::string& out, SYSTEMTIME* parsed)
{
    SYSTEMTIME t{};
    if (!e.GetDateTime(&t))
        return false;
    out = DateTimeText(t);
    if (parsed)
        *parsed = t;
    return true;
}

void WriteExifDate(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& date,
                   const ExifMetadataItem* subSeconds, int& counter)
{
    std::string text;
    SYSTEMTIME local{};
    if (!FormatExifDateForXmp(date, text, &local))
        return;
    if (subSeconds)
    {
        WCHAR wide[kFractionLimit + 1] = {};
        std::string fraction;
        if (subSeconds->GetDisplayText(wide, kFractionLimit + 1, nullptr))
            fraction = win32::Utf16ToUtf8(wide);
        if (!fraction.empty() && text.size() + 1 + fraction.size() < kXmpDateTextLimit + 1)
            text += "." + fraction;
    }
    const std::string zone = ZoneDesignator(ZoneOffsetAt(local));
    if (text.size() + zone.size() <= kXmpDateTextLimit)
        text += zone;
    xmp.SetText(ns, path, XmpText(text));
    ++counter;
}

void WriteExifGpsTimeStamp(XmpDocument& xmp, const ExifMetadataItem* time, const ExifMetadataItem* gpsDate,
                           const ExifMetadataItem* original, const ExifMetadataItem* digitized, int& counter)
{
    if (!time || (!gpsDate && !original && !digitized))
        return;
    SYSTEMTIME t{};
    const uint8_t* p = time->GetValuePtr();
    if (time->type == ExifRational && time->count == 3 && p)
    {
        uint32_t parts[3];
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t d = Le32(p + 8 * i + 4);
            if (d == 0)
                return;
            parts[i] = Le32(p + 8 * i) / d;
        }
        t.wHour = WORD(parts[0]);
        t.wMinute = WORD(parts[1]);
        t.wSecond = WORD(parts[2]);
    }
    SYSTEMTIME day{};
    bool dated = false;
    for (const ExifMetadataItem* source : {gpsDate, original, digitized})
        if (source && source->GetDateTime(&day))
        {
            dated = true;
            break;
        }
    if (!dated)
        return;
    t.wYear = day.wYear;
    t.wMonth = day.wMonth;
    t.wDay = day.wDay;
    xmp.SetText(kNsExif, "exif:GPSTimeStamp", DateTimeText(t) + "Z");
    ++counter;
}

void WriteIptcDateCreated(XmpDocument& xmp, const SYSTEMTIME& dateAndTime, int zoneMinutes, int& counter)
{
    if (dateAndTime.wYear == 0)
        return;
    SYSTEMTIME t = dateAndTime;
    if (zoneMinutes != 0)
    {
        FILETIME f{};
        if (!SystemTimeToFileTime(&dateAndTime, &f))
            return;
        const ULONGLONG moved =
            win32::FileTimeToUInt64(f) - ULONGLONG(LONGLONG(zoneMinutes) * kTicksPerMinute);
        const FILETIME utc = win32::FileTimeFromUInt64(moved);
        if (!FileTimeToSystemTime(&utc, &t))
            return;
    }
    xmp.SetText(kNsPhotoshop, "photoshop:DateCreated", DateTimeText(t) + "Z");
    ++counter;
}

bool ParseXmpDate(const char* text, SYSTEMTIME* out, int* bias)
{
    if (bias)
        *bias = 0;
    if (out)
        *out = SYSTEMTIME{};
    if (!text || !out)
        return false;
    const char* p = text;
    int year = 0, month = 0, day = 0;
    if (!Number(p, year))
        return false;
    out->wYear = WORD(year);
    if (*p != '-')
        return false;
    ++p;
    if (!Number(p, month))
        return false;
    out->wMonth = WORD(month);
    if (*p != '-')
        return false;
    ++p;
    if (!Number(p, day))
        return false;
    out->wDay = WORD(day);
    if (*p != 'T' && *p != 't')
        return true;
    ++p;
    // The time: a failure from here on ends the reading only.
    int hour = 0, minute = 0, second = 0;
    if (!Number(p, hour))
        return true;
    out->wHour = WORD(hour);
    if (*p != ':' || !TwoDigits(p + 1, minute) || !OneOf(p[3], "+-.:Zz"))
        return true;
    out->wMinute = WORD(minute);
    p += 3;
    if (*p == ':')
    {
        if (!TwoDigits(p + 1, second) || !OneOf(p[3], "+-.Zz"))
            return true;
        out->wSecond = WORD(second);
        p += 3;
    }
    if (*p == '.')
    {
        ++p;
        const char* digits = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        const size_t n = size_t(p - digits);
        if (!OneOf(*p, "+-Zz"))
            return true;
        if (n >= 1 && n <= 3)
        {
            int ms = 0;
            for (size_t i = 0; i < 3; ++i)
                ms = ms * 10 + (i < n ? digits[i] - '0' : 0);
            out->wMilliseconds = WORD(ms);
        }
    }
    if ((*p == '+' || *p == '-') && p[1])
    {
        const bool east = *p == '+';
        ++p;
        int hours = 0, minutes = 0;
        if (!Number(p, hours))
            return true;
        int zone = hours * kMinutesPerHour;
        if (*p == ':' && TwoDigits(p + 1, minutes))
            zone += minutes;
        if (bias)
            *bias = east ? -zone : zone;
    }
    return true;
}
