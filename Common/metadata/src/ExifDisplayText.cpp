// The text the user reads for an EXIF entry: named values, units, APEX values
// as exposure times and f-numbers, GPS coordinates and times, and everything
// else value by value.
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/MetadataTexts.h"
#include "Common/metadata/src/ByteReads.h"

#include "Common/foundation/TextConvert.h"
#include "Common/metadata/TextCodes.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

using namespace metadatabytes;

namespace
{
constexpr int kWorkBuffer = 100; // one formatted value, or the flash text
constexpr UINT kTextUndetermined = 35174;
constexpr UINT kTextInfinite = 35407;

// Output within the caller's capacity; each write must leave room for the
// terminator, else the text fails.
class Output
{
public:
    Output(WCHAR* buffer, int capacity) : buffer(buffer), capacity(capacity)
    {
        for (int i = 0; i < capacity; ++i)
            buffer[i] = 0;
    }
    // Appends when it fits (room starts at capacity - 1); false otherwise.
    bool Append(const std::u16string& text)
    {
        if (static_cast<int>(text.size()) >= capacity - used)
            return false;
        for (char16_t c : text)
            buffer[used++] = c;
        buffer[used] = 0;
        return true;
    }
    // Replaces the whole output, cut to the capacity.
    void Set(const std::u16string& text)
    {
        const int n = std::min<int>(static_cast<int>(text.size()), capacity - 1);
        for (int i = 0; i < n; ++i)
            buffer[i] = text[static_cast<size_t>(i)];
        buffer[n] = 0;
        used = n;
    }

private:
    WCHAR* buffer;
    int capacity;
    int used = 0;
};

std::u16string Named(HINSTANCE module, UINT id)
{
    const CWideString text = LoadMetadataString(module, id);
    return text.GetText() ? std::u16string(text.GetText()) : std::u16string();
}

// One value by its type, into the work buffer's length.
std::u16string ValueText(uint16_t type, const uint8_t* v, HINSTANCE module)
{
    std::u16string out;
    switch (type)
    {
    case ExifByte:
        out = win32::Format(u"%d", int(v[0]));
        break;
    case ExifShort:
        out = win32::Format(u"%u", unsigned(Le16(v)));
        break;
    case ExifLong:
        out = win32::Format(u"%u", Le32(v));
        break;
    case ExifSByte:
        out = win32::Format(u"%d", int(static_cast<int8_t>(v[0])));
        break;
    case ExifUndefined:
        out = win32::Format(u"%02x", unsigned(v[0]));
        break;
    case ExifSShort:
        out = win32::Format(u"%hd", static_cast<short>(Le16(v)));
        break;
    case ExifSLong:
        out = win32::Format(u"%d", static_cast<int32_t>(Le32(v)));
        break;
    case ExifFloat:
        out = win32::Format(u"%g", double(LeFloat(v)));
        break;
    case ExifDouble:
        out = win32::Format(u"%g", LeDouble(v));
        break;
    case ExifRational:
    {
        const uint32_t n = Le32(v), d = Le32(v + 4);
        if (d == 0)
            out = Named(module, kTextInfinite);
        else if (n == 1 && d != 1)
            out = win32::Format(u"1/%u", d);
        else
            out = win32::Format(u"%g", double(n) / double(d));
        break;
    }
    case ExifSRational:
    {
        const int32_t n = static_cast<int32_t>(Le32(v)), d = static_cast<int32_t>(Le32(v + 4));
        if (d == 0)
            out = Named(module, kTextInfinite);
        else if (n == 1 || (n == -1 && d != 1 && d != -1))
            out = win32::Format(u"%d/%d", n, d);
        else
            out = win32::Format(u"%g", double(n) / double(d));
        break;
    }
    default:
        break;
    }
    return out.substr(0, kWorkBuffer - 1);
}

// The generic text: ASCII as text, other types value by value with a prefix
// and a suffix, in brackets from three values on.
bool Generic(const ExifMetadataItem& e, Output& out, HINSTANCE module, const std::u16string& prefix,
             const std::u16string& suffix, int capacity)
{
    const uint8_t* p = e.GetValuePtr();
    if (e.type == ExifAscii)
    {
        // The text within the entry's count; a camera that leaves out the
        // terminator ("HTC" in three bytes) keeps its last character.
        std::string text;
        e.GetText(text);
        const std::u16string wide = win32::Utf8ToUtf16(text);
        out.Set(wide.substr(0, capacity > 0 ? size_t(capacity) - 1 : 0));
        return true;
    }
    const uint32_t unit = ExifTypeSize(e.type);
    if (unit == 0)
        return false;
    if (!prefix.empty() && !out.Append(prefix))
        return false;
    const bool brackets = e.count >= 3;
    if (brackets && !out.Append(u"("))
        return false;
    for (uint32_t i = 0; p && i < e.count; ++i)
    {
        if (i && !out.Append(u","))
            return false;
        if (!out.Append(ValueText(e.type, p + uint64_t(i) * unit, module)))
            return false;
    }
    if (brackets && !out.Append(u")"))
        return false;
    return suffix.empty() || out.Append(suffix);
}

bool IsShortOne(const ExifMetadataItem& e)
{
    return e.type == ExifShort && e.count == 1 && e.GetValuePtr();
}

// A named text from a table of {value, text number}; 0 when unlisted.
struct Name
{
    int value;
    UINT text;
};
template <size_t N> UINT Lookup(const Name (&names)[N], int value)
{
    for (const Name& n : names)
        if (n.value == value)
            return n.text;
    return 0;
}

// An ANSI (UTF-8) or CP932 text into the output, at most capacity - 1 characters.
void PutConverted(Output& out, const uint8_t* bytes, size_t n, const char* fromCode)
{
    std::u16string wide;
    if (fromCode)
        ConvertCodePage(reinterpret_cast<const char*>(bytes), n, fromCode, wide);
    else
        wide = win32::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(bytes),
                                              strnlen(reinterpret_cast<const char*>(bytes), n)));
    const size_t end = wide.find(u'\0');
    out.Set(end == std::u16string::npos ? wide : wide.substr(0, end));
}

bool UserComment(const ExifMetadataItem& e, Output& out, bool bigEndian)
{
    const uint8_t* p = e.GetValuePtr();
    if (e.count < 8 || !p)
        return false;
    const uint8_t* rest = p + 8;
    size_t n = e.count - 8;
    static const uint8_t ascii[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
    static const uint8_t jis[8] = {'J', 'I', 'S', 0, 0, 0, 0, 0};
    static const uint8_t unicode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
    static const uint8_t none[8] = {};
    if (std::memcmp(p, ascii, 8) == 0 || std::memcmp(p, none, 8) == 0)
        PutConverted(out, rest, n, nullptr);
    else if (std::memcmp(p, jis, 8) == 0)
        PutConverted(out, rest, n, "CP932");
    else if (std::memcmp(p, unicode, 8) == 0)
    {
        // UTF-16 in the byte order of the EXIF block it came from. A picture
        // file of another kind (JPEG) does not tell that order: a byte-order
        // mark decides, else the side of the zero bytes of Latin text, else
        // the order given.
        size_t zeroEven = 0, zeroOdd = 0;
        for (size_t i = 0; i + 1 < n; i += 2)
            zeroEven += rest[i] == 0, zeroOdd += rest[i + 1] == 0;
        if (n >= 2 && ((rest[0] == 0xFE && rest[1] == 0xFF) || (rest[0] == 0xFF && rest[1] == 0xFE)))
        {
            bigEndian = rest[0] == 0xFE;
            rest += 2;
            n -= 2;
        }
        else if (zeroEven != zeroOdd)
            bigEndian = zeroEven > zeroOdd;
        std::u16string wide;
        for (size_t i = 0; i + 1 < n; i += 2)
        {
            const char16_t c =
                bigEndian ? char16_t(rest[i] << 8 | rest[i + 1]) : char16_t(rest[i] | rest[i + 1] << 8);
            if (c == 0)
                break;
            wide.push_back(c);
        }
        out.Set(wide);
    }
    return true;
}

bool Flash(const ExifMetadataItem& e, Output& out, HINSTANCE module)
{
    const int v = Le16(e.GetValuePtr());
    std::u16string text = Named(module, (v & 0x01) ? 35214 : 35215);
    if (v & 0x04)
        text += u", " + Named(module, (v & 0x02) ? 35216 : 35217);
    text += u" ";
    static const UINT modes[] = {0, 35219, 35218, 35220};
    if (const int mode = (v >> 3) & 3)
        text += Named(module, modes[mode]);
    if (v & 0x40)
        text += Named(module, 35221);
    out.Set(text.substr(0, kWorkBuffer - 1));
    return true;
}

bool Coordinate(const ExifMetadataItem& e, Output& out)
{
    const uint8_t* p = e.GetValuePtr();
    uint32_t n[3], d[3];
    for (int i = 0; i < 3; ++i)
    {
        n[i] = Le32(p + 8 * i);
        d[i] = Le32(p + 8 * i + 4);
        if (d[i] == 0)
            return true;
    }
    double degrees = double(n[0]) / d[0], minutes = double(n[1]) / d[1], seconds = double(n[2]) / d[2];
    if (n[2] == 0 && d[2] == 1 && d[1] != 1)
    {
        // Minutes given as a decimal: the fraction goes into the seconds.
        const double whole = std::trunc(minutes);
        seconds = (minutes - whole) * 60;
        minutes = whole;
    }
    std::u16string text = win32::Format(u"%g, %g' %g\"", degrees, minutes, seconds);
    if (e.count == 4 && p[24])
        text += static_cast<char16_t>(std::toupper(p[24]));
    out.Set(text);
    return true;
}
// What the three kinds of tag below share: the entry, its value and the output.
struct Shown
{
    const ExifMetadataItem& e;
    Output& out;
    HINSTANCE module;
    int capacity;
    const uint8_t* p;

    bool ShortOne() const { return IsShortOne(e); }
    int Short() const { return Le16(p); }
    bool OneRational() const { return e.type == ExifRational && e.count == 1 && p; }
    bool OneSRational() const { return e.type == ExifSRational && e.count == 1 && p; }
    bool Named(UINT id) const
    {
        out.Set(::Named(module, id));
        return true;
    }
    bool Generic(const char16_t* prefix = u"", const char16_t* suffix = u"") const
    {
        return ::Generic(e, out, module, prefix, suffix, capacity);
    }
};

// Each of these answers for the tags it knows; no answer sends the entry on to
// the generic text.
using Answer = std::optional<bool>;

// Tags whose value is one of a few named settings.
Answer SettingText(const Shown& s)
{
    switch (s.e.tag)
    {
    case ExifTagOrientation:
        if (s.ShortOne() && s.Short() >= 1 && s.Short() <= 8)
            return s.Named(35204 + s.Short() - 1);
        break;
    case ExifTagResolutionUnit:
    case ExifTagFocalPlaneResolutionUnit:
        if (s.ShortOne() && (s.Short() == 2 || s.Short() == 3))
            return s.Named(s.Short() == 2 ? 35495 : 35496);
        break;
    case ExifTagYCbCrPositioning:
        if (s.ShortOne() && (s.Short() == 1 || s.Short() == 2))
            return s.Named(35212 + s.Short() - 1);
        break;
    case ExifTagExposureProgram:
        if (s.ShortOne() && s.Short() <= 8)
            return s.Named(35185 + s.Short());
        break;
    case ExifTagMeteringMode:
        if (s.ShortOne())
        {
            const int v = s.Short();
            if (v == 0)
                return s.Named(kTextUndetermined);
            if (v >= 1 && v <= 6)
                return s.Named(35175 + v - 1);
            if (v == 255)
                return s.Named(35181);
        }
        break;
    case ExifTagLightSource:
        if (s.ShortOne())
        {
            static const Name names[] = {
                {0, 35174},  {1, 35182},  {2, 35183},  {3, 35184},  {4, 35222},  {9, 35223},  {10, 35224},
                {11, 35225}, {12, 35226}, {13, 35227}, {14, 35228}, {15, 35229}, {17, 35230}, {18, 35231},
                {19, 35232}, {20, 35233}, {21, 35234}, {22, 35235}, {23, 35236}, {24, 35237}, {255, 35181}};
            if (UINT id = Lookup(names, s.Short()))
                return s.Named(id);
        }
        break;
    case ExifTagFlash:
        if (s.ShortOne())
            return Flash(s.e, s.out, s.module);
        break;
    case ExifTagColorSpace:
        if (s.ShortOne())
        {
            static const Name names[] = {{1, 35202}, {2, 37812}, {65535, 35203}};
            if (UINT id = Lookup(names, s.Short()))
                return s.Named(id);
        }
        break;
    case ExifTagSensingMethod:
        if (s.ShortOne())
        {
            const int v = s.Short();
            if (v >= 1 && v <= 5)
                return s.Named(35195 + v - 1);
            if (v == 7 || v == 8)
                return s.Named(v == 7 ? 35200 : 35201);
        }
        break;
    case ExifTagFileSource:
        if (s.e.type == ExifUndefined && s.e.count == 1 && s.p && s.p[0] == 3)
            return s.Named(35257);
        break;
    case ExifTagSceneType:
        if (s.e.type == ExifUndefined && s.e.count == 1 && s.p && s.p[0] == 1)
            return s.Named(35258);
        break;
    case ExifTagCustomRendered:
        if (s.ShortOne() && s.Short() <= 1)
            return s.Named(35284 + s.Short());
        break;
    case ExifTagExposureMode:
        if (s.ShortOne() && s.Short() <= 2)
            return s.Named(35263 + s.Short());
        break;
    case ExifTagWhiteBalance:
        if (s.ShortOne() && s.Short() <= 1)
            return s.Named(s.Short() == 0 ? 35266 : 35268);
        break;
    case ExifTagSceneCaptureType:
        if (s.ShortOne() && s.Short() <= 3)
            return s.Named(35259 + s.Short());
        break;
    case ExifTagGainControl:
        if (s.ShortOne() && s.Short() <= 4)
            return s.Named(35269 + s.Short());
        break;
    case ExifTagContrast:
        if (s.ShortOne() && s.Short() <= 2)
            return s.Named(35274 + s.Short());
        break;
    case ExifTagSaturation:
        if (s.ShortOne() && s.Short() <= 2)
            return s.Named(35277 + s.Short());
        break;
    case ExifTagSharpness:
        if (s.ShortOne() && s.Short() <= 2)
            return s.Named(35238 + s.Short());
        break;
    case ExifTagSubjectDistanceRange:
        if (s.ShortOne() && s.Short() <= 3)
            return s.Named(35280 + s.Short());
        break;
    default:
        break;
    }
    return std::nullopt;
}

// A version of four digits as "2.21" (leading and trailing zeros dropped).
Answer VersionText(const Shown& s)
{
    const uint8_t* p = s.p;
    if (!(s.e.type == ExifUndefined && s.e.count == 4 && p && std::isdigit(p[0]) && std::isdigit(p[1]) &&
          std::isdigit(p[2]) && std::isdigit(p[3])))
        return std::nullopt;
    std::u16string v;
    if (p[0] != '0')
        v += char16_t(p[0]);
    v += char16_t(p[1]);
    v += u'.';
    v += char16_t(p[2]);
    if (p[3] != '0')
        v += char16_t(p[3]);
    s.out.Set(v);
    return true;
}

Answer ComponentsText(const Shown& s)
{
    if (!(s.e.type == ExifUndefined && s.e.count == 4 && s.p))
        return std::nullopt;
    static const char16_t* const names[] = {u"", u"Y", u"Cb", u"Cr", u"R", u"G", u"B"};
    std::u16string v;
    for (int i = 0; i < 4; ++i)
    {
        if (s.p[i] > 6)
            return std::nullopt;
        v += names[s.p[i]];
    }
    s.out.Set(v);
    return true;
}

Answer SubjectAreaText(const Shown& s)
{
    const uint8_t* p = s.p;
    if (!(s.e.type == ExifShort && p && s.e.count >= 2 && s.e.count <= 4))
        return std::nullopt;
    auto v = [&](int i) { return int(static_cast<int16_t>(Le16(p + 2 * i))); };
    if (s.e.count == 2)
        s.out.Set(Named(s.module, 35241) + win32::Format(u" x= %d, y= %d", v(0), v(1)));
    else if (s.e.count == 3)
        s.out.Set(Named(s.module, 35242) + win32::Format(u" x= %d, y= %d, d= %d", v(0), v(1), v(2)));
    else
        s.out.Set(Named(s.module, 35243) +
                  win32::Format(u" x= %d, y= %d, w= %d, h= %d", v(0), v(1), v(2), v(3)));
    return true;
}

// Tags whose value is a measure: times, apertures and distances with their
// units, APEX values, versions and component lists.
Answer MeasureText(const Shown& s, bool fileLittleEndian)
{
    const uint8_t* p = s.p;
    switch (s.e.tag)
    {
    case ExifTagExposureTime:
        if (s.OneRational())
            return s.Generic(u"", u" s");
        break;
    case ExifTagFNumber:
        if (s.OneRational())
            return s.Generic(u"f/", u"");
        break;
    case ExifTagExifVersion:
    case ExifTagFlashpixVersion:
        return VersionText(s);
    case ExifTagComponents:
        return ComponentsText(s);
    case ExifTagShutterSpeed:
        if (s.OneSRational())
        {
            const int32_t n = static_cast<int32_t>(Le32(p)), d = static_cast<int32_t>(Le32(p + 4));
            const double v = d != 0 ? double(n) / double(d) : 0.0;
            s.out.Set((n >= 0) == (d >= 0) ? win32::Format(u"1/%.0f s", std::pow(2.0, v))
                                           : win32::Format(u"%f s", std::pow(2.0, -v)));
            return true;
        }
        break;
    case ExifTagAperture:
    case ExifTagMaxAperture:
        if (s.OneRational())
        {
            const uint32_t d = Le32(p + 4);
            const double v = d ? double(Le32(p)) / d : 0.0;
            std::u16string t = win32::Format(u"f/%.1f", std::pow(std::sqrt(2.0), v));
            if (!t.empty() && t.back() == u'0')
                t.resize(t.size() - 2);
            s.out.Set(t);
            return true;
        }
        break;
    case ExifTagBrightness:
        if (s.OneSRational())
        {
            const int32_t n = static_cast<int32_t>(Le32(p)), d = static_cast<int32_t>(Le32(p + 4));
            if (n == -1)
                return s.Named(kTextUndetermined);
            s.out.Set(win32::Format(u"%f foot-Lamberts", std::pow(2.0, d ? double(n) / d : 0.0)));
            return true;
        }
        break;
    case ExifTagSubjectDistance:
        if (s.OneRational())
        {
            if (Le32(p) == 0)
                return s.Named(kTextUndetermined);
            if (Le32(p) == 0xFFFFFFFFu)
                return s.Named(kTextInfinite);
            return s.Generic(u"", u" m");
        }
        break;
    case ExifTagFocalLength:
        if (s.OneRational())
            return s.Generic(u"", u" mm");
        break;
    case ExifTagSubjectArea:
        return SubjectAreaText(s);
    case ExifTagUserComment:
        if (s.e.type == ExifUndefined)
            return UserComment(s.e, s.out, !fileLittleEndian);
        break;
    case ExifTagPixelXDimension:
    case ExifTagPixelYDimension:
        return s.Generic(u"", u" pixels");
    case ExifTagFocalLength35mm:
        if (s.ShortOne())
            return s.Short() == 0 ? s.Named(kTextUndetermined) : s.Generic(u"", u" mm");
        break;
    default:
        break;
    }
    return std::nullopt;
}

Answer GpsTimeText(const Shown& s)
{
    if (!(s.e.type == ExifRational && s.e.count == 3 && s.p))
        return std::nullopt;
    double parts[3];
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t d = Le32(s.p + 8 * i + 4);
        if (d == 0)
            return true;
        parts[i] = double(Le32(s.p + 8 * i)) / d;
    }
    s.out.Set(win32::Format(u"%2.2g:%2.2g:%2.2g", parts[0], parts[1], parts[2]));
    return true;
}

// The GPS tags: coordinates, altitude, time and the reference letters.
Answer GpsText(const Shown& s)
{
    const ExifMetadataItem& e = s.e;
    std::string text;
    switch (e.tag)
    {
    case ExifTagGpsLatitude:
    case ExifTagGpsLongitude:
    case ExifTagGpsDestLatitude:
    case ExifTagGpsDestLongitude:
        if ((e.type == ExifRational || e.type == ExifSRational) && (e.count == 3 || e.count == 4) && s.p)
            return Coordinate(e, s.out);
        break;
    case ExifTagGpsAltitudeRef:
        if (e.type == ExifByte && e.count == 1 && s.p && s.p[0] <= 1)
            return s.Named(35244 + s.p[0]);
        break;
    case ExifTagGpsAltitude:
        if (s.OneRational())
            return s.Generic(u"", u" m");
        break;
    case ExifTagGpsTimeStamp:
        return GpsTimeText(s);
    case ExifTagGpsStatus:
        if (e.GetText(text) && !text.empty() && (text[0] == 'A' || text[0] == 'V'))
            return s.Named(text[0] == 'A' ? 35246 : 35247);
        break;
    case ExifTagGpsMeasureMode:
        if (e.GetText(text) && (text == "2" || text == "3"))
            return s.Named(text == "2" ? 35248 : 35249);
        break;
    case 0xB00C: // GPSSpeedRef
        if (e.GetText(text) && (text == "K" || text == "M" || text == "N"))
            return s.Named(text == "K" ? 35250 : text == "M" ? 35251 : 35252);
        break;
    case ExifTagGpsTrackRef:
    case ExifTagGpsImgDirectionRef:
    case ExifTagGpsDestBearingRef:
        if (e.GetText(text) && (text == "M" || text == "T"))
            return s.Named(text == "M" ? 35254 : 35253);
        break;
    case ExifTagGpsDifferential:
        if (s.ShortOne() && s.Short() <= 1)
            return s.Named(35255 + s.Short());
        break;
    default:
        break;
    }
    return std::nullopt;
}
} // namespace

bool ExifMetadataItem::GetDisplayText(WCHAR* buffer, int capacity, HINSTANCE module,
                                      bool fileLittleEndian) const
{
    if (!buffer || capacity <= 0)
        return false;
    Output out(buffer, capacity);
    const Shown shown{*this, out, module, capacity, GetValuePtr()};
    if (const Answer a = SettingText(shown))
        return *a;
    if (const Answer a = MeasureText(shown, fileLittleEndian))
        return *a;
    if (const Answer a = GpsText(shown))
        return *a;
    return shown.Generic();
}
