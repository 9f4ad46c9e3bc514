/*
 * Keeps raw development settings as one UTF-16 XML text, paramText, and works on it by string
 * search instead of parsing. A setting is found by its complete opening tag: Set replaces what
 * stands before the closing tag, Value copies it out, and Append adds an item ahead of the end tag
 * of the parameters. The group writers go through PutInt and PutFloat, which try Set and then
 * Append, so writing a setting again replaces its value. The FromText readers lend a caller's text
 * to paramText for one call, while LoadDefaultsFile fills fileText and leaves paramText alone.
 */
#include "Common/imaging/develop/RawDefaults.h"

#include "NumberText.h"

#include "Platform/win32/Utf.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

using namespace developtext;

namespace
{
// New items go in directly ahead of this tag. A text without it can still be read and have
// existing values replaced, but it can't gain items.
constexpr const WCHAR* kParametersEnd = u"</parameters>";
constexpr const WCHAR* kIntEnd = u"</int>";
constexpr const WCHAR* kFloatEnd = u"</float>";
constexpr const WCHAR* kFloatArrayEnd = u"</float-array>";
constexpr const WCHAR* kStringEnd = u"</string>";
constexpr const WCHAR* kColorSpace = u"<string id=\"ColorSpace\">";
// Written for a missing colour space name. Reading doesn't turn it back, so ReadColorSpace then
// returns these characters as the name.
constexpr const WCHAR* kNullText = u"(null)";
// Indexed by the channel number of CRawCurveSet. Blue is 1 and Green is 2, so the curve arrays
// must follow this order and not red, green, blue.
constexpr const char16_t* kChannelNames[4] = {u"Red", u"Blue", u"Green", u"RGB"};

// The closing quote and bracket are part of the opener and make the search exact: the opener for
// CurveControlWidth doesn't match the item CurveControlWidthEx.
std::u16string Int(const std::u16string& id)
{
    return u"<int id=\"" + id + u"\">";
}

std::u16string Float(const std::u16string& id)
{
    return u"<float id=\"" + id + u"\">";
}

std::u16string FloatArray(const std::u16string& id)
{
    return u"<float-array id=\"" + id + u"\">";
}

std::u16string Number(int n)
{
    std::u16string out;
    AppendInt(out, n);
    return out;
}

// n as two decimal digits at least ("%02d").
std::u16string TwoDigits(int n)
{
    std::u16string out = Number(n);
    return out.size() < 2 ? u"0" + out : out;
}

// A real as the text writes it: single precision, six decimals.
std::u16string Real(double value)
{
    std::u16string out;
    // The trip through float drops the digits that single precision can't hold: 100000.1 becomes
    // 100000.1015625 before it is formatted.
    AppendFixed(out, static_cast<double>(static_cast<float>(value)));
    return out;
}

// Writes the count, then the values with blanks between them. The blank after the last value is
// needed too, because GetFloatArray accepts a value only if a blank follows it before the next
// tag.
std::u16string RealArray(const double* values)
{
    std::u16string out = Number(CRawDefaults::kArrayValues);
    for (int i = 0; i < CRawDefaults::kArrayValues; ++i)
    {
        out.push_back(u' ');
        out += Real(values[i]);
    }
    out.push_back(u' ');
    return out;
}

// Text values keep the document an XML document: &, < and > escaped on the
// way in and back on the way out (names without them are written as they are).
std::u16string Escaped(LPCWSTR text)
{
    std::u16string out;
    for (; *text; ++text)
        switch (*text)
        {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        default: out.push_back(*text);
        }
    return out;
}

// Works in one pass and doesn't look again at what it has produced, so an escaped ampersand
// followed by "lt;" comes back as the four characters "&lt;" and not as a bracket. An ampersand
// that starts none of the three entities is kept as it is.
std::u16string Unescaped(const std::u16string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        static constexpr std::pair<const char16_t*, char16_t> kEntities[] = {
            {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}};
        bool replaced = false;
        for (const auto& [entity, c] : kEntities)
            if (text.compare(i, std::char_traits<char16_t>::length(entity), entity) == 0)
            {
                out.push_back(c);
                // The loop's own increment supplies the last step: for the five characters of
                // "&amp;" i moves by 4 here and by 1 there.
                i += std::char_traits<char16_t>::length(entity) - 1;
                replaced = true;
                break;
            }
        if (!replaced)
            out.push_back(text[i]);
    }
    return out;
}

// Null and empty names both become the placeholder. The null test must come first, since Escaped
// reads its argument at once.
std::u16string ColourSpaceValue(LPCWSTR name)
{
    return name && *name ? Escaped(name) : std::u16string(kNullText);
}

// A name the defaults folder may hold: no separator, no "..", no control character.
bool PlainFileName(const std::u16string& name)
{
    // Two dots in a row are refused anywhere, so a name like "a..b" fails too. An empty name would
    // leave just the folder in the path.
    if (name.empty() || name.find(u"..") != std::u16string::npos)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F; });
}

// For the text forms: the caller's text in place of the object's for one call.
class TextSwap
{
public:
    TextSwap(std::u16string& held, LPCWSTR text) : held(held)
    {
        // After the swap saved holds the object's text and held is empty. The caller's text is
        // then copied in, with null taken as an empty text.
        std::swap(held, saved);
        held = text ? text : u"";
    }
    // Runs however the scope is left, by return or by exception, so the object gets its own text
    // back.
    ~TextSwap() { std::swap(held, saved); }
    // A copy would swap a second time on destruction and undo the restoring, so copying is ruled
    // out.
    TextSwap(const TextSwap&) = delete;
    TextSwap& operator=(const TextSwap&) = delete;

private:
    std::u16string& held;
    std::u16string saved;
};
} // namespace

CRawDefaults::CRawDefaults(LPCWSTR text)
{
    if (text)
        paramText = text;
}

// Inserts a whole line, two tabs, opener, value, closing tag and newline, ahead of the parameters
// end tag. It doesn't look for an item with the same opener; callers that want a single one try
// Set first, as PutInt does.
bool CRawDefaults::Append(LPCWSTR opener, const std::u16string& value, LPCWSTR closing)
{
    if (!opener || paramText.size() < 2)
        return false;
    const std::size_t end = paramText.find(kParametersEnd);
    if (end == std::u16string::npos || end < 2)
        return false;
    paramText.insert(end, u"\t\t" + std::u16string(opener) + value + closing + u"\n");
    return true;
}

// Replaces the value of the first item with this opener and leaves both tags in place, so the new
// value may be longer or shorter than the old one. It returns false without a change when the
// opener or a closing tag after it is missing, which is the signal for PutInt and PutFloat to
// append.
bool CRawDefaults::Set(LPCWSTR opener, const std::u16string& value, LPCWSTR closing)
{
    if (!opener || paramText.size() < 2)
        return false;
    const std::size_t at = paramText.find(opener);
    if (at == std::u16string::npos)
        return false;
    const std::size_t close = paramText.find(closing, at);
    // The closing tag is searched from the start of the opener, so a hit before valueAt would lie
    // inside the opener itself. The length below would then wrap around, hence the test.
    const std::size_t valueAt = at + std::char_traits<char16_t>::length(opener);
    if (close == std::u16string::npos || close < valueAt)
        return false;
    paramText.replace(valueAt, close - valueAt, value);
    return true;
}

// Copies the raw characters between the tags; entities are still escaped here, and GetString
// undoes them. Unlike Set, it treats an opener in the first two characters of the text as not
// found. The output is left alone on failure.
bool CRawDefaults::Value(LPCWSTR opener, LPCWSTR closing, std::u16string& out) const
{
    if (!opener || paramText.size() < 2)
        return false;
    const std::size_t at = paramText.find(opener);
    if (at == std::u16string::npos || at < 2)
        return false;
    const std::size_t valueAt = at + std::char_traits<char16_t>::length(opener);
    const std::size_t close = paramText.find(closing, at);
    if (close == std::u16string::npos || close < valueAt)
        return false;
    out = paramText.substr(valueAt, close - valueAt);
    return true;
}

bool CRawDefaults::AppendInt(LPCWSTR opener, int value)
{
    return Append(opener, Number(value), kIntEnd);
}

bool CRawDefaults::AppendFloat(LPCWSTR opener, float value)
{
    return Append(opener, Real(value), kFloatEnd);
}

bool CRawDefaults::AppendFloatArray(LPCWSTR opener, const double values[kArrayValues])
{
    // The null test guards RealArray, which reads kArrayValues entries through the pointer.
    return values && Append(opener, RealArray(values), kFloatArrayEnd);
}

bool CRawDefaults::AppendColorSpace(LPCWSTR name)
{
    return Append(kColorSpace, ColourSpaceValue(name), kStringEnd);
}

bool CRawDefaults::SetInt(LPCWSTR opener, int value)
{
    return Set(opener, Number(value), kIntEnd);
}

bool CRawDefaults::SetFloat(LPCWSTR opener, float value)
{
    return Set(opener, Real(value), kFloatEnd);
}

bool CRawDefaults::SetFloatArray(LPCWSTR opener, const double values[kArrayValues])
{
    return values && Set(opener, RealArray(values), kFloatArrayEnd);
}

bool CRawDefaults::SetColorSpace(LPCWSTR name)
{
    return Set(kColorSpace, ColourSpaceValue(name), kStringEnd);
}

// A missing item gives 0, so the caller can't tell it from a stored 0. GetFloat does the same.
int CRawDefaults::GetInt(LPCWSTR opener) const
{
    std::u16string value;
    return Value(opener, kIntEnd, value) ? ReadInt(value.c_str()) : 0;
}

double CRawDefaults::GetFloat(LPCWSTR opener) const
{
    std::u16string value;
    return Value(opener, kFloatEnd, value) ? ReadFloat(value.c_str()) : 0;
}

bool CRawDefaults::GetString(LPCWSTR opener, std::u16string& out) const
{
    std::u16string value;
    if (!Value(opener, kStringEnd, value))
        return false;
    out = Unescaped(value);
    return true;
}

// Reads an item laid out as RealArray writes it: a count, a blank, then values that each end in a
// blank. True means that exactly the expected number was read. For "2 0.5 1.0 " and expected 2,
// the count ends at the first blank, each pass takes the characters up to the next one, and n
// stays 2. On false, the values before the break may already have been stored.
bool CRawDefaults::GetFloatArray(LPCWSTR opener, double* values, int expected) const
{
    // A text too short to hold an item counts as an empty array, which is a success only for a
    // caller that expects no values. The same holds for the two later returns of this kind.
    if (paramText.size() < 2)
        return expected == 0;
    if (!opener)
        return false;
    const std::size_t at = paramText.find(opener);
    if (at == std::u16string::npos)
        return false;
    if (at < 2)
        return expected == 0;
    const std::size_t valueAt = at + std::char_traits<char16_t>::length(opener);
    std::size_t blank = paramText.find(u' ', valueAt);
    if (blank == std::u16string::npos)
        return expected == 0;
    int n = ReadInt(paramText.substr(valueAt, blank - valueAt).c_str());
    // A count above expected isn't read at all, as it would run past the caller's array; the
    // comparison at the end then gives false.
    if (n >= 1 && n <= expected)
        for (int i = 0; i < n; ++i)
        {
            const std::size_t next = paramText.find(u' ', blank + 1);
            const std::size_t tag = paramText.find(u'<', blank + 1);
            // A tag ahead of the next blank means the item has closed, and reading on would take
            // characters from the items after it.
            if (next == std::u16string::npos || (tag != std::u16string::npos && tag < next))
            {
                n = i; // the item ended early
                break;
            }
            // With null values the item is still walked, so a caller can check its length alone.
            if (values)
                values[i] = ReadFloat(paramText.substr(blank + 1, next - blank - 1).c_str());
            blank = next;
        }
    return n == expected;
}

// The getter works on paramText, so the caller's text takes its place until swap is destroyed.
// Nothing else may use the object during the call, which is also why these methods aren't const.
int CRawDefaults::GetIntFromText(LPCWSTR text, LPCWSTR opener)
{
    TextSwap swap(paramText, text);
    return GetInt(opener);
}

float CRawDefaults::GetFloatFromText(LPCWSTR text, LPCWSTR opener)
{
    TextSwap swap(paramText, text);
    return static_cast<float>(GetFloat(opener));
}

bool CRawDefaults::GetFloatArrayFromText(LPCWSTR text, LPCWSTR opener, double* values, int expected)
{
    TextSwap swap(paramText, text);
    return GetFloatArray(opener, values, expected);
}

// Fills the buffer with a terminated string even when the item is missing, in which case it is
// empty. The result tells whether the item was found, not whether it fitted.
bool CRawDefaults::GetStringFromText(LPCWSTR text, LPCWSTR opener, WCHAR* buffer, int capacity)
{
    std::u16string value;
    bool found = false;
    {
        TextSwap swap(paramText, text);
        found = GetString(opener, value);
    }
    if (buffer && capacity > 0)
    {
        // One place is kept for the terminator: with capacity 4, "sRGB" is cut to "sRG".
        const std::size_t n = std::min<std::size_t>(value.size(), static_cast<std::size_t>(capacity - 1));
        std::copy_n(value.data(), n, buffer);
        buffer[n] = 0;
    }
    return found;
}

// Reads a UTF-16 file from the "RAW Defaults" folder into fileText. A refused name and a file that
// can't be opened both give an empty text. The reference is to the member, so the next call
// changes what it shows.
const std::u16string& CRawDefaults::LoadDefaultsFile(LPCWSTR name, const std::string& folder)
{
    fileText.clear();
    if (!name || !PlainFileName(name))
        return fileText;
    const std::string path = folder + "/RAW Defaults/" + win32::Utf16ToUtf8(name);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fileText;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Units are put together low byte first, whatever the file's order; the byte order mark then
    // shows whether that was right.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) // an odd last byte is not a character
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    // The bytes FE FF 00 41 were read as 0xFFFE and 0x4100. Swapping each unit gives 0xFEFF and
    // 0x0041, so this must come before the mark is removed below.
    if (!text.empty() && text[0] == 0xFFFE) // written big-endian
        for (char16_t& c : text)
            c = static_cast<char16_t>((c >> 8) | (c << 8));
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    fileText = std::move(text);
    return fileText;
}

// ---- groups ----------------------------------------------------------------

bool CRawDefaults::PutInt(const std::u16string& opener, int value)
{
    return SetInt(opener.c_str(), value) || AppendInt(opener.c_str(), value);
}

bool CRawDefaults::PutFloat(const std::u16string& opener, double value)
{
    const float single = static_cast<float>(value);
    return SetFloat(opener.c_str(), single) || AppendFloat(opener.c_str(), single);
}

// As in the other group writers that return a PutInt or PutFloat result, only the last write is
// reported; a failure of an earlier one isn't.
bool CRawDefaults::WriteCurveControlSizes(int width, int height, int widthEx, int heightEx)
{
    PutInt(Int(u"CurveControlWidth"), width);
    PutInt(Int(u"CurveControlHeight"), height);
    PutInt(Int(u"CurveControlWidthEx"), widthEx);
    return PutInt(Int(u"CurveControlHeightEx"), heightEx);
}

bool CRawDefaults::WriteCurveControlSizeEx(const CRawCurveControlSize& size)
{
    PutInt(Int(u"CurveControlWidthEx"), size.width);
    return PutInt(Int(u"CurveControlHeightEx"), size.height);
}

namespace
{
// Limits a count to what the nodes array holds, so the count written and the number of nodes
// written agree.
int NodeCount(const CRawCurveSet& set, int channel)
{
    return std::clamp(set.count[channel], 0, CRawCurveSet::kMaxNodes);
}
} // namespace

bool CRawDefaults::PutCurveCounts(const CRawCurveSet& set, const std::u16string& suffix)
{
    bool last = false;
    for (int c = 0; c < 4; ++c)
        last = PutInt(Int(u"Num" + std::u16string(kChannelNames[c]) + u"Nodes" + suffix), NodeCount(set, c));
    return last;
}

// Writes X and Y items for the nodes in use, numbered from 0. Items left from a longer curve stay
// in the text: after going from five nodes to three, numbers 3 and 4 are still there, and the
// count item keeps a reader from using them. With no nodes at all, the caller's last is passed
// through as the result.
bool CRawDefaults::PutCurveNodes(const CRawCurveSet& set, const std::u16string& part, bool last)
{
    for (int c = 0; c < 4; ++c)
        for (int n = 0; n < NodeCount(set, c); ++n)
        {
            PutInt(Int(kChannelNames[c] + part + u"X" + Number(n)), set.nodes[c][n].x);
            last = PutInt(Int(kChannelNames[c] + part + u"Y" + Number(n)), set.nodes[c][n].y);
        }
    return last;
}

bool CRawDefaults::WriteCurveNodes(const CRawCurveSet& plain, const CRawCurveSet& ex)
{
    PutCurveCounts(plain, u"");
    const bool last = PutCurveCounts(ex, u"Ex");
    // The inner call is an argument and so runs first, which puts new plain nodes ahead of the Ex
    // ones.
    return PutCurveNodes(ex, u"NodesEx", PutCurveNodes(plain, u"Nodes", last));
}

bool CRawDefaults::WriteCurveNodesEx(const CRawCurveSet& ex)
{
    return PutCurveNodes(ex, u"NodesEx", PutCurveCounts(ex, u"Ex"));
}

// The result tells only whether the mode was in the range 0 to 2; outside it nothing is written.
bool CRawDefaults::WriteCurveMode(int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    PutInt(Int(u"CurveMode"), mode);
    return true;
}

bool CRawDefaults::WriteLevels(int channel, int white, int black, float gamma)
{
    // The Luminance flag is set before the channel is checked, so a call with a channel outside 0
    // to 3 still writes it and returns that result.
    const bool luminance = WriteLuminance();
    // Blue is channel 1 and Green is channel 2, the same order as in kChannelNames.
    static constexpr const char16_t* kNames[4] = {u"Red", u"Blue", u"Green", u"Luminance"};
    if (channel < 0 || channel > 3)
        return luminance;
    const std::u16string name = kNames[channel];
    PutInt(Int(name + u"White"), white);
    PutInt(Int(name + u"Black"), black);
    return PutFloat(Float(name + u"Gamma"), gamma);
}

bool CRawDefaults::WriteLuminance() { return PutInt(Int(u"Luminance"), 1); }
bool CRawDefaults::WriteRedWhite(int v) { return PutInt(Int(u"RedWhite"), v); }
bool CRawDefaults::WriteRedBlack(int v) { return PutInt(Int(u"RedBlack"), v); }
bool CRawDefaults::WriteRedGamma(double v) { return PutFloat(Float(u"RedGamma"), v); }
bool CRawDefaults::WriteGreenWhite(int v) { return PutInt(Int(u"GreenWhite"), v); }
bool CRawDefaults::WriteGreenBlack(int v) { return PutInt(Int(u"GreenBlack"), v); }
bool CRawDefaults::WriteGreenGamma(double v) { return PutFloat(Float(u"GreenGamma"), v); }
bool CRawDefaults::WriteBlueWhite(int v) { return PutInt(Int(u"BlueWhite"), v); }
bool CRawDefaults::WriteBlueBlack(int v) { return PutInt(Int(u"BlueBlack"), v); }
bool CRawDefaults::WriteBlueGamma(double v) { return PutFloat(Float(u"BlueGamma"), v); }
bool CRawDefaults::WriteLuminanceWhite(int v) { return PutInt(Int(u"LuminanceWhite"), v); }
bool CRawDefaults::WriteLuminanceBlack(int v) { return PutInt(Int(u"LuminanceBlack"), v); }
bool CRawDefaults::WriteLuminanceGamma(double v) { return PutFloat(Float(u"LuminanceGamma"), v); }
bool CRawDefaults::WriteRotation(int v) { return PutInt(Int(u"Rotation"), v); }
bool CRawDefaults::WriteFillLight(int v) { return PutInt(Int(u"FillLight"), v); }
bool CRawDefaults::WriteHighlightRecovery(int v) { return PutInt(Int(u"HighlightRecovery"), v); }
bool CRawDefaults::WriteContrast(int v) { return PutInt(Int(u"ContrastCompensationAmount"), v); }
bool CRawDefaults::WriteExposure(int v) { return PutInt(Int(u"ExposureCompensationAmount"), v); }
bool CRawDefaults::WriteSaturation(int v) { return PutInt(Int(u"Saturation"), v); }
bool CRawDefaults::WriteApplyWB(int v) { return PutInt(Int(u"ApplyWB"), v); }

namespace
{
std::u16string PointId(int i, char16_t axis)
{
    return u"Point" + Number(i) + u"_" + std::u16string(1, axis);
}
} // namespace

// Writes the proportion settings, the area flag and eight points, with ids from Point0_X to
// Point7_Y. ResetGeometry uses the same point ids, so the two must keep matching names.
bool CRawDefaults::WriteCrop(const CRawCrop& crop)
{
    PutInt(Int(u"ConstrainCroppingProportion"), crop.constrainProportion);
    PutFloat(Float(u"CroppingProportion"), crop.proportion);
    PutInt(Int(u"UseOriginalCroppingProportion"), crop.useOriginalProportion);
    PutInt(Int(u"CroppingProportionComboSelection"), crop.proportionSelection);
    bool last = PutInt(Int(u"IsCropAreaDefined"), crop.areaDefined);
    for (int i = 0; i < 8; ++i)
    {
        PutFloat(Float(PointId(i, u'X')), crop.points[i].x);
        last = PutFloat(Float(PointId(i, u'Y')), crop.points[i].y);
    }
    return last;
}

// Also clears rotation, straightening, the crop flag and the cropped size. The proportion settings
// written by WriteCrop are left as they are.
void CRawDefaults::ResetGeometry()
{
    // The whole picture's corners and edge midpoints, down x = 0, along
    // y = 1, up x = 1 and back along y = 0.
    static constexpr double kPoints[8][2] = {{0, 0}, {0, 0.5}, {0, 1}, {0.5, 1}, {1, 1}, {1, 0.5}, {1, 0}, {0.5, 0}};
    for (int i = 0; i < 8; ++i)
    {
        PutFloat(Float(PointId(i, u'X')), kPoints[i][0]);
        PutFloat(Float(PointId(i, u'Y')), kPoints[i][1]);
    }
    PutInt(Int(u"Straighten"), 0);
    PutInt(Int(u"Rotation"), 0);
    PutInt(Int(u"IsCropAreaDefined"), 0);
    PutInt(Int(u"CroppedRotatedWidth"), 0);
    PutInt(Int(u"CroppedRotatedHeight"), 0);
}

bool CRawDefaults::WriteSharpening(int amount, int radius, int threshold)
{
    PutInt(Int(u"USMAmount"), amount);
    PutInt(Int(u"USMRadius"), radius);
    return PutInt(Int(u"USMThreshold"), threshold);
}

bool CRawDefaults::WriteNoiseReduction(int amount, int radius, int colour)
{
    PutInt(Int(u"NRAmount"), amount);
    PutInt(Int(u"NRRadius"), radius);
    return PutInt(Int(u"NRColor"), colour);
}

bool CRawDefaults::WriteLightTune(int brightening, int darkening, const CRawLevelEqualisation& levels)
{
    PutInt(Int(u"LCEBrightening"), brightening);
    PutInt(Int(u"LCEDarkening"), darkening);
    // The points are written in pairs, so the shorter list decides and extra entries of the longer
    // one are dropped.
    const int points = static_cast<int>(std::min(levels.brightening.size(), levels.darkening.size()));
    PutInt(Int(u"LCE-LEQ-NumPoints"), points);
    for (int i = 0; i < points; ++i)
    {
        // These ids carry two digits, so point 7 is "LCE-LEQ-Brightening07", whereas curve nodes
        // use the bare number.
        PutInt(Int(u"LCE-LEQ-Brightening" + TwoDigits(i)), levels.brightening[i]);
        PutInt(Int(u"LCE-LEQ-Darkening" + TwoDigits(i)), levels.darkening[i]);
    }
    PutInt(Int(u"LCE-UseResponseCurves"), levels.useResponseCurves);
    const std::u16string bright = FloatArray(u"LCE-BrighteningResponseCurve"),
                         dark = FloatArray(u"LCE-DarkeningResponseCurve");
    // RealArray reads kArrayValues entries from data(), so both curves must hold that many.
    if (!SetFloatArray(bright.c_str(), levels.brighteningCurve.data()))
        AppendFloatArray(bright.c_str(), levels.brighteningCurve.data());
    return SetFloatArray(dark.c_str(), levels.darkeningCurve.data()) ||
           AppendFloatArray(dark.c_str(), levels.darkeningCurve.data());
}

bool CRawDefaults::WriteColorSpace(int use, LPCWSTR name)
{
    PutInt(Int(u"UseColorSpace"), use != 0 ? 1 : 0);
    return SetColorSpace(name) || AppendColorSpace(name);
}

// Turns white balance on and the as-shot multipliers off in the same call, so that the temperature
// and tint aren't stored next to a flag that asks for the multipliers.
void CRawDefaults::WriteWhiteBalance(int temperature, int tint)
{
    PutInt(Int(u"ApplyWB"), 1);
    PutInt(Int(u"WBTemperature"), temperature);
    PutInt(Int(u"WBTint"), tint);
    PutInt(Int(u"UseMultipliersForAsShotWhiteBalance"), 0);
}

bool CRawDefaults::ClearUseMultipliers()
{
    return PutInt(Int(u"UseMultipliersForAsShotWhiteBalance"), 0);
}

bool CRawDefaults::ResetCroppedRotatedSize()
{
    PutInt(Int(u"CroppedRotatedWidth"), 0);
    return PutInt(Int(u"CroppedRotatedHeight"), 0);
}

void CRawDefaults::WriteCroppedRotatedSize(int width, int height)
{
    PutInt(Int(u"CroppedRotatedWidth"), width);
    PutInt(Int(u"CroppedRotatedHeight"), height);
}

void CRawDefaults::ReadCurveControlSizeEx(CRawCurveControlSize& size) const
{
    size.width = GetInt(Int(u"CurveControlWidthEx").c_str());
    size.height = GetInt(Int(u"CurveControlHeightEx").c_str());
}

// Reads the counts before the nodes, since they bound the second loop. A missing node item reads
// as 0, and nodes past the count keep what the caller had in them.
void CRawDefaults::ReadCurveNodesEx(CRawCurveSet& ex) const
{
    for (int c = 0; c < 4; ++c)
        // More nodes than the record holds are not read.
        ex.count[c] = std::clamp(GetInt(Int(u"Num" + std::u16string(kChannelNames[c]) + u"NodesEx").c_str()), 0,
                                 CRawCurveSet::kMaxNodes);
    for (int c = 0; c < 4; ++c)
        for (int n = 0; n < ex.count[c]; ++n)
        {
            ex.nodes[c][n].x = GetInt(Int(kChannelNames[c] + std::u16string(u"NodesExX") + Number(n)).c_str());
            ex.nodes[c][n].y = GetInt(Int(kChannelNames[c] + std::u16string(u"NodesExY") + Number(n)).c_str());
        }
}

// Isn't const because the name is kept in colorSpaceName, to which the returned reference points;
// the next call overwrites it. Clearing it first makes a missing item give an empty name instead
// of the previous one.
const std::u16string& CRawDefaults::ReadColorSpace(int* use)
{
    if (use)
        *use = GetInt(Int(u"UseColorSpace").c_str());
    colorSpaceName.clear();
    GetString(kColorSpace, colorSpaceName);
    return colorSpaceName;
}

int CRawDefaults::ReadUseMultipliers() const
{
    return GetInt(Int(u"UseMultipliersForAsShotWhiteBalance").c_str());
}

// A temperature of 0 counts as not set, which covers a missing item as well. Both outputs are
// filled in either case, and either pointer may be null.
bool CRawDefaults::ReadWhiteBalance(int* temperature, int* tint) const
{
    const int t = GetInt(Int(u"WBTemperature").c_str());
    if (temperature)
        *temperature = t;
    if (tint)
        *tint = GetInt(Int(u"WBTint").c_str());
    return t != 0;
}

// True needs both sides to be non-zero, so the zeros from ResetCroppedRotatedSize read as no size.
// The outputs are written even when the result is false.
bool CRawDefaults::ReadCroppedRotatedSize(int* width, int* height) const
{
    const int w = GetInt(Int(u"CroppedRotatedWidth").c_str()), h = GetInt(Int(u"CroppedRotatedHeight").c_str());
    if (width)
        *width = w;
    if (height)
        *height = h;
    return w != 0 && h != 0;
}
