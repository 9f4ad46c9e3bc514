/*
 * Turns what a camera recorded about a shot into starting values for developing it: two tone
 * adjustments, a sharpness and a white-balance class. Each answer asks a CameraFieldSource for
 * metadata fields in a fixed order, from a numeric step through named texts to a plain word where
 * one exists, and the first field with text decides. EntryFields makes such a source from a
 * directory entry, and GetCameraDefaults gathers the four answers. Separately,
 * DefaultDevelopSettings looks in a picture's own metadata for the name of a defaults file and
 * loads that file from the plug-in folder.
 */
#include "Products/Lumio/viewer/CameraDefaults.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/develop/RawDefaults.h"
#include "Common/metadata/CameraSettingScale.h"
#include "Common/metadata/MetadataTexts.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/metadata/VorMetadata.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <memory>

namespace viewer
{
namespace
{
// The known value, else the catalog's; else read from the file itself.
constexpr int kKnownOrCatalog = 0, kFromTheFile = 5;

// The tone steps a camera records and their scale: n (clamped to -4 .. 4) x 0.25 x the range.
constexpr int kMostToneSteps = 4;
constexpr double kToneStep = 0.25;
// The ranges are also the largest results: 4 steps give 4 x 0.25 x 0.4 = 0.4 for the first
// adjustment and 0.6 for the second.
constexpr double kFirstRange = 0.4, kSecondRange = 0.6;
// A named setting's adjustment.
constexpr double kLower = -0.25, kHigher = 0.25;
// Both are positive, unlike the tone pair, since 0.0 already stands for no recognised setting.
constexpr double kSharpnessLow = 0.25, kSharpnessHigh = 0.5;

// The fields each answer falls back on, in order.
constexpr int kFirstNamedFields[] = {211, 322, 120};
constexpr int kFirstWordField = 239;
constexpr int kSecondNamedFields[] = {212, 321, 121};
constexpr int kSecondWordField = 242;
constexpr int kSharpnessNamedFields[] = {210, 323, 246, 289, 122};
constexpr int kWhiteBalanceFields[] = {318, 224, 208, 247, 195, 115};

// The metadata library's value names compared with.
constexpr UINT kFirstLow[] = {35275, 35419}, kFirstHigh[] = {35276, 35400};
constexpr UINT kSecondLow[] = {35278, 35419}, kSecondHigh[] = {35279, 35400};
constexpr UINT kSharpnessLowTexts[] = {35238, 35434, 35485}, kSharpnessHighTexts[] = {35240, 35400, 35399};

// A white-balance name and its code, in the order they are compared.
struct WhiteBalanceName
{
    UINT text; // 0: the word below
    // When not null, this word is compared and the text number is ignored.
    const WCHAR* word;
    int code;
};
constexpr WhiteBalanceName kWhiteBalanceNames[] = {
    {35266, nullptr, 1},  {35268, nullptr, 2},  {35343, nullptr, 1},  {35370, nullptr, 3},
    {35225, nullptr, 4},  {35393, nullptr, 5},  {35483, nullptr, 6},  {35422, nullptr, 2},
    {35566, nullptr, 7},  {35567, nullptr, 8},  {35568, nullptr, 9},  {35385, nullptr, 10},
    {35361, nullptr, 11}, {35485, nullptr, 12}, {35450, nullptr, 13}, {35406, nullptr, 14},
    {35392, nullptr, 15}, {35472, nullptr, 16}, {35371, nullptr, 17}, {35494, nullptr, 18},
    {35491, nullptr, 19}, {35369, nullptr, 20}, {35476, nullptr, 21}, {35569, nullptr, 22},
    {35570, nullptr, 23}, {0, u"Incandescent", 14}, {0, u"Preset1", 24},
};
// Any other white-balance text.
constexpr int kOtherWhiteBalance = 12;
// Differs from kOtherWhiteBalance only as a code: WhiteBalanceClassOfCode puts both 0 and 12 in
// class 9.
constexpr int kNoWhiteBalance = 0;
// The develop page's class of codes not listed.
constexpr int kOtherClass = 9;

std::u16string NamedText(UINT id)
{
    const CWideString text = LoadMetadataString(nullptr, id);
    return text.GetText() ? text.GetText() : u"";
}

template <size_t N> bool IsOneOf(const std::u16string& text, const UINT (&ids)[N])
{
    // Compares the whole text with the library's own strings, loaded anew for each test, so a
    // field matches only if it was formatted with the same wording.
    for (UINT id : ids)
        if (text == NamedText(id))
            return true;
    return false;
}

template <size_t N> bool FirstText(const CameraFieldSource& fields, const int (&numbers)[N], std::u16string& text)
{
    // The first field with text wins, even if the caller then does not recognise it; later fields
    // are not tried. The source must not be empty, which callers check beforehand.
    for (int field : numbers)
        if (fields(field, text) && !text.empty())
            return true;
    return false;
}

bool Text(const CameraFieldSource& fields, int field, std::u16string& text)
{
    // Unlike FirstText, this accepts an empty source and answers false.
    return fields && fields(field, text) && !text.empty();
}

// The leading number as the runtime's wide atoi reads it (blanks, a sign, digits).
int LeadingNumber(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    // Capping at 2^31 on every digit keeps a long run of digits from overflowing, and still lets
    // the negative end reach INT32_MIN; the clamp below brings the positive end down to INT32_MAX.
    // "+2 x" gives 2, and text without a leading number gives 0.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), 1LL << 31);
    return int(std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

double ToneSteps(const std::u16string& text, double range)
{
    // With range 0.4, "3" gives 3 x 0.25 x 0.4 = 0.3, and "-7" is first clamped to -4 and gives
    // -0.4.
    return std::clamp(LeadingNumber(text), -kMostToneSteps, kMostToneSteps) * kToneStep * range;
}

std::u16string Trimmed(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}
} // namespace

CameraFieldSource EntryFields(const DirEntryRefCountPtr& entry)
{
    // The entry is captured by value, so the returned source holds its own reference and can
    // outlive the caller's.
    return [entry](int field, std::u16string& text) {
        text.clear();
        if (entry.IsNull())
            return false;
        MetadataValue value;
        // The file is read only when no known or catalog value is found. A value that is found but
        // formats to nothing is not looked up again.
        if (!entry->GetMetadataValue(field, value, kKnownOrCatalog, /*followMode=*/1) &&
            !entry->GetMetadataValue(field, value, kFromTheFile, /*followMode=*/1))
            return false;
        CWideString formatted;
        if (!value.Format(formatted) || !formatted.GetText())
            return false;
        text = formatted.GetText();
        return !text.empty();
    };
}

double CameraFirstAdjustment(const CameraFieldSource& fields)
{
    if (!fields)
        return 0.0;
    std::u16string text;
    if (Text(fields, kFirstAdjustmentSteps, text))
        return ToneSteps(text, kFirstRange);
    // An unrecognised name ends the search with 0.0; the word field is asked only when none of the
    // named fields has text.
    if (FirstText(fields, kFirstNamedFields, text))
        return IsOneOf(text, kFirstLow) ? kLower : IsOneOf(text, kFirstHigh) ? kHigher : 0.0;
    if (Text(fields, kFirstWordField, text))
        return text == u"LOW" ? kLower : text == u"ENHANCED" ? kHigher : 0.0;
    return 0.0;
}

double CameraSecondAdjustment(const CameraFieldSource& fields)
{
    if (!fields)
        return 0.0;
    std::u16string text;
    // A recorded step outranks every name, even a step of 0: "0" returns 0.0 here without asking
    // further.
    if (Text(fields, kSecondAdjustmentSteps, text))
        return ToneSteps(text, kSecondRange);
    if (FirstText(fields, kSecondNamedFields, text))
        return IsOneOf(text, kSecondLow) ? kLower : IsOneOf(text, kSecondHigh) ? kHigher : 0.0;
    // No "LOW" here: the cameras that write this field have no lower setting.
    if (Text(fields, kSecondWordField, text))
        return text == u"ENHANCED" ? kHigher : 0.0;
    return 0.0;
}

double CameraSharpness(const CameraFieldSource& fields)
{
    if (!fields)
        return 0.0;
    std::u16string text;
    if (Text(fields, kSharpnessSteps, text))
    {
        std::u16string model;
        // The result is not checked: without a model the scale is chosen for an empty name. The
        // step is not clamped here, unlike the tone steps.
        Text(fields, kFieldCameraModel, model);
        return CameraSettingOnCommonScale(CameraSettingScale(model.c_str()), LeadingNumber(text));
    }
    if (FirstText(fields, kSharpnessNamedFields, text))
        return IsOneOf(text, kSharpnessLowTexts) ? kSharpnessLow : IsOneOf(text, kSharpnessHighTexts) ? kSharpnessHigh : 0.0;
    return 0.0;
}

int CameraWhiteBalanceCode(const CameraFieldSource& fields)
{
    std::u16string text;
    if (!fields || !FirstText(fields, kWhiteBalanceFields, text))
        return kNoWhiteBalance;
    // Only spaces are cut, and only here; the tone and sharpness names are compared untrimmed.
    text = Trimmed(text);
    for (const WhiteBalanceName& name : kWhiteBalanceNames)
        if (text == (name.word ? std::u16string(name.word) : NamedText(name.text)))
            return name.code;
    // Text that matches no name is code 12, while no text at all is code 0.
    return kOtherWhiteBalance;
}

int WhiteBalanceClassOfCode(int code)
{
    // Several codes share a class: "Incandescent" is code 14 and so class 4, as is code 6. Codes
    // without a case, such as 2 or 24 ("Preset1"), fall to class 9.
    switch (code)
    {
    case 1:
        return 7;
    case 3:
    case 21:
        return 1;
    case 4:
        return 3;
    case 5:
    case 7:
    case 8:
    case 9:
    case 17:
    case 18:
    case 19:
        return 5;
    case 6:
    case 14:
        return 4;
    case 10:
    case 16:
        return 6;
    case 11:
        return 2;
    default:
        return kOtherClass;
    }
}
} // namespace viewer

int GetCameraDefaults(const viewer::CameraFieldSource& fields, CameraDefaults* out)
{
    // A null target is the only failure. With an empty source every field is still written: three
    // zeros and class 9.
    if (!out)
        return 0;
    out->first = viewer::CameraFirstAdjustment(fields);
    out->second = viewer::CameraSecondAdjustment(fields);
    out->sharpness = viewer::CameraSharpness(fields);
    out->reserved = 0.0;
    out->whiteBalanceClass = viewer::WhiteBalanceClassOfCode(viewer::CameraWhiteBalanceCode(fields));
    return 1;
}

std::u16string DefaultDevelopSettingsName(const std::u16string& text)
{
    static constexpr std::u16string_view kOpener = u"<string id=\"DefaultRPP\">";
    static constexpr std::u16string_view kCloser = u"</string>";
    // The opener must match to the character, and only its first occurrence counts. With "Soft"
    // between opener and closer the result is "Soft"; without a closer after it, the result is
    // empty.
    const size_t open = text.find(kOpener);
    if (open == std::u16string::npos)
        return {};
    const size_t start = open + kOpener.size();
    const size_t close = text.find(kCloser, start);
    if (close == std::u16string::npos)
        return {};
    return text.substr(start, close - start);
}

std::u16string DefaultDevelopSettings(const std::u16string& path, const std::string& pluginFolder)
{
    if (path.empty())
        return {};
    auto image = std::make_unique<Image>(path.c_str(), u"DefaultDevelopSettings");
    if (!image->ReadInfo())
        return {};
    // The values are joined with no separator, in item order, so the search below runs over one
    // text and also finds an element spread over several values.
    std::u16string own;
    if (VorMetadata* metadata = image->GetVorMetadata(image->GetCurrentPage()))
        for (int i = 0; i < metadata->GetCount(); ++i)
            if (const VorMetadataItem* item = metadata->GetAt(i))
                for (const std::string& value : item->Values())
                    own += win32::Utf8ToUtf16(value);
    const std::u16string name = DefaultDevelopSettingsName(own);
    // An empty result covers each way of having no defaults: no path, an unreadable picture, no
    // name in its metadata, or no plug-in folder.
    if (name.empty() || pluginFolder.empty())
        return {};
    CRawDefaults defaults;
    return defaults.LoadDefaultsFile(name.c_str(), pluginFolder);
}
