#include "Common/metadata/XmpMapping.h"

#include "Common/foundation/FileOps.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/metadata/XmpDocument.h"
#include "Common/metadata/XmpValueForms.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/OwnXmpProperties.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kCompanionPathLimit = 270;
constexpr int kCompanionNameCapacity = 1024;
constexpr char kCompanionSuffix[] = ".xmp";

// ---- IPTC ------------------------------------------------------------------------------------

enum class IptcForm
{
    Text,
    Alternative,
    Bag,
    Seq,
};

struct IptcRule
{
    uint32_t key;
    const char* ns;
    const char* path;
    IptcForm form;
};

constexpr uint32_t Key(uint32_t record, uint32_t dataSet)
{
    return dataSet << 16 | record;
}

const IptcRule kIptcRules[] = {
    {Key(2, 5), kNsDc, "dc:title", IptcForm::Alternative},
    {Key(2, 7), kLumioNamespace, "lumio:EditStatus", IptcForm::Text},
    {Key(2, 10), kNsPhotoshop, "photoshop:Urgency", IptcForm::Text},
    {Key(2, 15), kNsPhotoshop, "photoshop:Category", IptcForm::Text},
    {Key(2, 20), kNsPhotoshop, "photoshop:SupplementalCategories", IptcForm::Bag},
    {Key(2, 22), kLumioNamespace, "lumio:FixtureIdentifier", IptcForm::Text},
    {Key(2, 25), kNsDc, "dc:subject", IptcForm::Bag},
    {Key(2, 30), kLumioNamespace, "lumio:ReleaseDate", IptcForm::Text},
    {Key(2, 35), kLumioNamespace, "lumio:ReleaseTime", IptcForm::Text},
    {Key(2, 40), kNsPhotoshop, "photoshop:Instructions", IptcForm::Text},
    {Key(2, 65), kLumioNamespace, "lumio:OriginatingProgram", IptcForm::Text},
    {Key(2, 75), kLumioNamespace, "lumio:ObjectCycle", IptcForm::Text},
    {Key(2, 80), kNsDc, "dc:creator", IptcForm::Seq},
    {Key(2, 85), kNsPhotoshop, "photoshop:AuthorsPosition", IptcForm::Text},
    {Key(2, 90), kNsPhotoshop, "photoshop:City", IptcForm::Text},
    {Key(2, 92), kNsIptcCore, "Iptc4xmpCore:Location", IptcForm::Text},
    {Key(2, 95), kNsPhotoshop, "photoshop:State", IptcForm::Text},
    {Key(2, 100), kNsIptcCore, "Iptc4xmpCore:CountryCode", IptcForm::Text},
    {Key(2, 101), kNsPhotoshop, "photoshop:Country", IptcForm::Text},
    {Key(2, 103), kNsPhotoshop, "photoshop:TransmissionReference", IptcForm::Text},
    {Key(2, 105), kNsPhotoshop, "photoshop:Headline", IptcForm::Text},
    {Key(2, 110), kNsPhotoshop, "photoshop:Credit", IptcForm::Text},
    {Key(2, 115), kNsPhotoshop, "photoshop:Source", IptcForm::Text},
    {Key(2, 116), kNsDc, "dc:rights", IptcForm::Alternative},
    {Key(2, 120), kNsDc, "dc:description", IptcForm::Alternative},
    {Key(2, 122), kNsPhotoshop, "photoshop:CaptionWriter", IptcForm::Text},
};

// ---- own kind --------------------------------------------------------------------------------

const char* OwnPath(uint32_t entry)
{
    return entry >= LUMIO_OWN_FIRST && entry <= LUMIO_OWN_LAST ? kLumioOwnProperties[entry] : nullptr;
}

// ---- EXIF ------------------------------------------------------------------------------------

enum class ExifForm
{
    Value,
    Bag,
    Text,
    Flash,
    Coordinate,
    Version,
    Date,       // remembered, written after the walk
    SubSeconds, // remembered
    GpsTime,    // remembered
    Reference,  // read by its coordinate only
};

struct ExifRule
{
    uint16_t tag;
    const char* ns;
    const char* path;
    ExifForm form;
};

constexpr uint16_t kTagCompression = 0x0103;

const ExifRule kExifRules[] = {
    {kTagCompression, kNsTiff, "tiff:Compression", ExifForm::Value},
    {ExifTagOrientation, kNsTiff, "tiff:Orientation", ExifForm::Value},
    {0x011A, kNsTiff, "tiff:XResolution", ExifForm::Value},
    {0x011B, kNsTiff, "tiff:YResolution", ExifForm::Value},
    {ExifTagResolutionUnit, kNsTiff, "tiff:ResolutionUnit", ExifForm::Value},
    {ExifTagYCbCrPositioning, kNsTiff, "tiff:YCbCrPositioning", ExifForm::Value},
    {0x013E, kNsTiff, "tiff:WhitePoint", ExifForm::Bag},
    {0x013F, kNsTiff, "tiff:PrimaryChromaticities", ExifForm::Bag},
    {0x0211, kNsTiff, "tiff:YCbCrCoefficients", ExifForm::Bag},
    {0x0214, kNsTiff, "tiff:ReferenceBlackWhite", ExifForm::Bag},
    // The toolkit keeps these four tiff: properties as other names of
    // dc:description, xmp:CreatorTool, the first dc:creator item and
    // dc:rights; they are written there.
    {ExifTagImageDescription, kNsDc, "dc:description", ExifForm::Text},
    {ExifTagMake, kNsTiff, "tiff:Make", ExifForm::Text},
    {ExifTagModel, kNsTiff, "tiff:Model", ExifForm::Text},
    {ExifTagSoftware, kNsXap, "xmp:CreatorTool", ExifForm::Text},
    {ExifTagArtist, kNsDc, "dc:creator", ExifForm::Text},
    {ExifTagCopyright, kNsDc, "dc:rights", ExifForm::Text},
    {ExifTagDateTime, kNsTiff, "tiff:DateTime", ExifForm::Date},
    {ExifTagExposureTime, kNsExif, "exif:ExposureTime", ExifForm::Value},
    {ExifTagFNumber, kNsExif, "exif:FNumber", ExifForm::Value},
    {ExifTagExposureProgram, kNsExif, "exif:ExposureProgram", ExifForm::Value},
    {0x9102, kNsExif, "exif:CompressedBitsPerPixel", ExifForm::Value},
    {ExifTagShutterSpeed, kNsExif, "exif:ShutterSpeedValue", ExifForm::Value},
    {ExifTagAperture, kNsExif, "exif:ApertureValue", ExifForm::Value},
    {ExifTagBrightness, kNsExif, "exif:BrightnessValue", ExifForm::Value},
    {0x9204, kNsExif, "exif:ExposureBiasValue", ExifForm::Value},
    {ExifTagMaxAperture, kNsExif, "exif:MaxApertureValue", ExifForm::Value},
    {ExifTagSubjectDistance, kNsExif, "exif:SubjectDistance", ExifForm::Value},
    {ExifTagMeteringMode, kNsExif, "exif:MeteringMode", ExifForm::Value},
    {ExifTagLightSource, kNsExif, "exif:LightSource", ExifForm::Value},
    {ExifTagFocalLength, kNsExif, "exif:FocalLength", ExifForm::Value},
    {ExifTagColorSpace, kNsExif, "exif:ColorSpace", ExifForm::Value},
    {ExifTagPixelXDimension, kNsExif, "exif:PixelXDimension", ExifForm::Value},
    {ExifTagPixelYDimension, kNsExif, "exif:PixelYDimension", ExifForm::Value},
    {0xA20B, kNsExif, "exif:FlashEnergy", ExifForm::Value},
    {0xA20E, kNsExif, "exif:FocalPlaneXResolution", ExifForm::Value},
    {0xA20F, kNsExif, "exif:FocalPlaneYResolution", ExifForm::Value},
    {ExifTagFocalPlaneResolutionUnit, kNsExif, "exif:FocalPlaneResolutionUnit", ExifForm::Value},
    {0xA215, kNsExif, "exif:ExposureIndex", ExifForm::Value},
    {ExifTagSensingMethod, kNsExif, "exif:SensingMethod", ExifForm::Value},
    {ExifTagFileSource, kNsExif, "exif:FileSource", ExifForm::Value},
    {ExifTagSceneType, kNsExif, "exif:SceneType", ExifForm::Value},
    {ExifTagCustomRendered, kNsExif, "exif:CustomRendered", ExifForm::Value},
    {ExifTagExposureMode, kNsExif, "exif:ExposureMode", ExifForm::Value},
    {ExifTagWhiteBalance, kNsExif, "exif:WhiteBalance", ExifForm::Value},
    {0xA404, kNsExif, "exif:DigitalZoomRatio", ExifForm::Value},
    {ExifTagFocalLength35mm, kNsExif, "exif:FocalLengthIn35mmFormat", ExifForm::Value},
    {ExifTagSceneCaptureType, kNsExif, "exif:SceneCaptureType", ExifForm::Value},
    {ExifTagGainControl, kNsExif, "exif:GainControl", ExifForm::Value},
    {ExifTagContrast, kNsExif, "exif:Contrast", ExifForm::Value},
    {ExifTagSaturation, kNsExif, "exif:Saturation", ExifForm::Value},
    {ExifTagSharpness, kNsExif, "exif:Sharpness", ExifForm::Value},
    {0xA40B, kNsExif, "exif:DeviceSettingDescription", ExifForm::Value},
    {ExifTagSubjectDistanceRange, kNsExif, "exif:SubjectDistanceRange", ExifForm::Value},
    {ExifTagIsoSpeed, kNsExif, "exif:ISOSpeedRatings", ExifForm::Bag},
    {ExifTagComponents, kNsExif, "exif:ComponentsConfiguration", ExifForm::Bag},
    {ExifTagSubjectArea, kNsExif, "exif:SubjectArea", ExifForm::Bag},
    {0xA214, kNsExif, "exif:SubjectLocation", ExifForm::Bag},
    {0x8824, kNsExif, "exif:SpectralSensitivity", ExifForm::Text},
    {ExifTagExifVersion, kNsExif, "exif:ExifVersion", ExifForm::Text},
    {ExifTagUserComment, kNsExif, "exif:UserComment", ExifForm::Text},
    {ExifTagFlashpixVersion, kNsExif, "exif:FlashpixVersion", ExifForm::Text},
    {0xA004, kNsExif, "exif:RelatedSoundFile", ExifForm::Text},
    {0xA420, kNsExif, "exif:ImageUniqueID", ExifForm::Text},
    {ExifTagFlash, kNsExif, "exif:Flash", ExifForm::Flash},
    {ExifTagDateTimeOriginal, kNsExif, "exif:DateTimeOriginal", ExifForm::Date},
    {ExifTagDateTimeDigitized, kNsExif, "exif:DateTimeDigitized", ExifForm::Date},
    {ExifTagSubSecTime, nullptr, nullptr, ExifForm::SubSeconds},
    {ExifTagSubSecTimeOriginal, nullptr, nullptr, ExifForm::SubSeconds},
    {ExifTagSubSecTimeDigitized, nullptr, nullptr, ExifForm::SubSeconds},
    {0xB000, kNsExif, "exif:GPSVersionID", ExifForm::Version},
    {ExifTagGpsLatitudeRef, nullptr, nullptr, ExifForm::Reference},
    {ExifTagGpsLatitude, kNsExif, "exif:GPSLatitude", ExifForm::Coordinate},
    {ExifTagGpsLongitudeRef, nullptr, nullptr, ExifForm::Reference},
    {ExifTagGpsLongitude, kNsExif, "exif:GPSLongitude", ExifForm::Coordinate},
    {ExifTagGpsAltitudeRef, kNsExif, "exif:GPSAltitudeRef", ExifForm::Value},
    {ExifTagGpsAltitude, kNsExif, "exif:GPSAltitude", ExifForm::Value},
    {ExifTagGpsTimeStamp, nullptr, nullptr, ExifForm::GpsTime},
    {0xB008, kNsExif, "exif:GPSSatellites", ExifForm::Text},
    {ExifTagGpsStatus, kNsExif, "exif:GPSStatus", ExifForm::Text},
    {ExifTagGpsMeasureMode, kNsExif, "exif:GPSMeasureMode", ExifForm::Value},
    {0xB00B, kNsExif, "exif:GPSDOP", ExifForm::Value},
    {ExifTagGpsSpeedRef, kNsExif, "exif:GPSSpeedRef", ExifForm::Text},
    {0xB00D, kNsExif, "exif:GPSSpeed", ExifForm::Value},
    {ExifTagGpsTrackRef, kNsExif, "exif:GPSTrackRef", ExifForm::Text},
    {0xB00F, kNsExif, "exif:GPSTrack", ExifForm::Value},
    {ExifTagGpsImgDirectionRef, kNsExif, "exif:GPSImgDirectionRef", ExifForm::Text},
    {0xB011, kNsExif, "exif:GPSImgDirection", ExifForm::Value},
    {0xB012, kNsExif, "exif:GPSMapDatum", ExifForm::Text},
    {ExifTagGpsDestLatitudeRef, nullptr, nullptr, ExifForm::Reference},
    {ExifTagGpsDestLatitude, kNsExif, "exif:GPSDestLatitude", ExifForm::Coordinate},
    {ExifTagGpsDestLongitudeRef, nullptr, nullptr, ExifForm::Reference},
    {ExifTagGpsDestLongitude, kNsExif, "exif:GPSDestLongitude", ExifForm::Coordinate},
    {ExifTagGpsDestBearingRef, kNsExif, "exif:GPSDestBearingRef", ExifForm::Text},
    {0xB018, kNsExif, "exif:GPSDestBearing", ExifForm::Value},
    {ExifTagGpsDestDistanceRef, kNsExif, "exif:GPSDestDistanceRef", ExifForm::Text},
    {0xB01A, kNsExif, "exif:GPSDestDistance", ExifForm::Value},
    {0xB01B, kNsExif, "exif:GPSProcessingMethod", ExifForm::Text},
    {0xB01C, kNsExif, "exif:GPSAreaInformation", ExifForm::Text},
    {ExifTagGpsDateStamp, nullptr, nullptr, ExifForm::Date},
    {ExifTagGpsDifferential, kNsExif, "exif:GPSDifferential", ExifForm::Value},
};

template <class Rule, size_t N> const Rule* FindRule(const Rule (&rules)[N], uint32_t key)
{
    for (const Rule& r : rules)
        if (r.key == key)
            return &r;
    return nullptr;
}

const ExifRule* FindExifRule(uint16_t tag)
{
    for (const ExifRule& r : kExifRules)
        if (r.tag == tag)
            return &r;
    return nullptr;
}

// Whether the standard property of the tag already holds the datum: then
// the EXIF value gives way. dc:creator holds it with a simple text or with
// any item (an IPTC by-line): the artist would otherwise replace the first
// by-line.
bool HeldBack(const XmpDocument& xmp, uint16_t tag)
{
    std::string text;
    switch (tag)
    {
    case ExifTagImageDescription:
        return xmp.GetLocalized(kNsDc, "dc:description", text) && !text.empty();
    case ExifTagCopyright:
        return xmp.GetLocalized(kNsDc, "dc:rights", text) && !text.empty();
    case ExifTagSoftware:
        return xmp.GetText(kNsXap, "xmp:CreatorTool", text) && !text.empty();
    case ExifTagArtist:
        return (xmp.GetText(kNsDc, "dc:creator", text) && !text.empty()) ||
               !xmp.GetArray(kNsDc, "dc:creator").empty();
    default:
        return false;
    }
}

// The properties EXIF and IPTC share: the EXIF tag, the IPTC data set
// beside it (0: none) and the property both are written to.
struct SharedProperty
{
    uint16_t tag;
    uint32_t key;
    const char* ns;
    const char* path;
};

const SharedProperty kSharedProperties[] = {
    {ExifTagImageDescription, Key(2, 120), kNsDc, "dc:description"},
    {ExifTagCopyright, Key(2, 116), kNsDc, "dc:rights"},
    {ExifTagArtist, Key(2, 80), kNsDc, "dc:creator"},
    {ExifTagSoftware, 0, kNsXap, "xmp:CreatorTool"},
};

// What a shared property holds as one text: the default item of a language
// alternative, the first creator (or a simple text there), a simple text.
std::string SharedText(const XmpDocument& xmp, const SharedProperty& p)
{
    std::string text;
    if (p.tag == ExifTagArtist)
    {
        const std::vector<std::string> items = xmp.GetArray(p.ns, p.path);
        if (!items.empty())
            return items.front();
        xmp.GetText(p.ns, p.path, text);
        return text;
    }
    if (p.tag == ExifTagSoftware)
        xmp.GetText(p.ns, p.path, text);
    else
        xmp.GetLocalized(p.ns, p.path, text);
    return text;
}

// Whether the chain's entries are UTF-8 by their 1:90 mark.
bool IptcUtf8Marked(const MD_TextEntry* first)
{
    bool marked = false;
    for (const MD_TextEntry* e = first; e; e = e->next)
        if (e->key == IptcCodedCharacterSet)
        {
            IptcMetadataItem mark(*e);
            const std::vector<std::string> v = mark.Values();
            marked = marked || (v.size() == 1 && v[0] == kIptcUtf8Mark);
        }
    return marked;
}

// The texts of an IPTC entry in UTF-8.
std::vector<std::string> IptcTexts(const MD_TextEntry& e, bool marked)
{
    IptcMetadataItem item(e);
    item.SetUtf8Marked(marked);
    StringTable wide;
    std::vector<std::string> values;
    if (item.GetValues(wide))
        for (int i = 0; i < wide.GetCount(); ++i)
            values.push_back(win32::Utf16ToUtf8(wide.GetAt(i) ? wide.GetAt(i) : u""));
    return values;
}

// The EXIF tags whose values are written over what the document holds for
// them: under the raw companion's rule, those edited (differing from the
// document) whose IPTC neighbour was not edited as well.
std::vector<uint16_t> ExifWrittenOver(const XmpDocument& xmp, const MD_TextEntry* iptc, bool hasIptc,
                                      const MD_ExifEntry* exif)
{
    std::vector<uint16_t> over;
    const bool marked = IptcUtf8Marked(iptc);
    for (const SharedProperty& p : kSharedProperties)
    {
        std::string edited;
        bool found = false;
        for (const MD_ExifEntry* e = exif; e && !found; e = e->next)
            if (e->tag == p.tag)
            {
                const ExifMetadataItem item(*e);
                found = item.GetText(edited);
            }
        const std::string held = SharedText(xmp, p);
        if (!found || edited.empty() || XmpText(edited) == held)
            continue;
        bool iptcEdited = false;
        for (const MD_TextEntry* e = hasIptc ? iptc : nullptr; e && p.key && !iptcEdited; e = e->next)
            if (e->key == p.key)
            {
                const std::vector<std::string> values = IptcTexts(*e, marked);
                iptcEdited = (values.empty() ? std::string() : values.front()) != held;
            }
        if (!iptcEdited)
            over.push_back(p.tag);
    }
    return over;
}

// The EXIF writer; the tags in writtenOver are written whatever the
// document holds for them.
void WriteExifEntries(const MD_ExifEntry* first, XmpDocument& xmp, int& counter,
                      const std::vector<uint16_t>& writtenOver);

bool IsRationalType(uint16_t type)
{
    return type == ExifRational || type == ExifSRational;
}

// The chain's entries as items, in chain order.
std::vector<std::unique_ptr<ExifMetadataItem>> ExifItems(const MD_ExifEntry* first)
{
    std::vector<std::unique_ptr<ExifMetadataItem>> items;
    for (const MD_ExifEntry* e = first; e; e = e->next)
        items.push_back(std::make_unique<ExifMetadataItem>(*e));
    return items;
}

// ---- own-kind chains -------------------------------------------------------------------------

// Texts of no more than the own kind's limit, cut on a character boundary.
std::string OwnText(std::string text)
{
    CutUtf8(text, VorMetadataItem::kMaxTextBytes);
    return text;
}

MD_TextEntry* FindEntry(MD_TextEntry* first, uint32_t key)
{
    for (MD_TextEntry* e = first; e; e = e->next)
        if (e->key == key)
            return e;
    return nullptr;
}

// The entry of that number in the item's chain, appended when missing; the
// item is made around it when there is none.
MD_TextEntry* EntryFor(CMetadataItem** item, uint32_t key)
{
    auto* first = *item ? static_cast<MD_TextEntry*>((*item)->Payload()) : nullptr;
    if (MD_TextEntry* found = FindEntry(first, key))
        return found;
    auto* fresh = new MD_TextEntry{};
    fresh->key = key;
    if (first)
    {
        MD_TextEntry* last = first;
        while (last->next)
            last = last->next;
        last->next = fresh;
        return fresh;
    }
    // No chain to append to: a new item holds the entry (an item without a
    // chain is replaced by it).
    if (*item)
        (*item)->vtbl->Release(*item);
    *item = new CVorMetadataItem(fresh);
    return fresh;
}

// ---- files -----------------------------------------------------------------------------------

std::string Narrow(const WCHAR* path)
{
    return win32::Utf16ToUtf8(path);
}

bool ReadWhole(const std::u16string& path, std::string& out)
{
    std::ifstream in(Narrow(path.c_str()), std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Exists(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadOnly(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// A companion that does not parse goes aside under a name not taken yet.
bool MoveAside(const std::u16string& companion)
{
    WCHAR aside[kCompanionNameCapacity];
    if (!MakeUniqueFileName(companion.c_str(), aside, kCompanionNameCapacity, 0, 0))
        return false;
    return MoveFileExW(companion.c_str(), aside, 0) != FALSE;
}

// The text through a temporary file beside the companion and a rename.
bool WriteCompanion(const std::u16string& companion, const std::string& text)
{
    WCHAR temp[kCompanionNameCapacity];
    if (!MakeTempFileBeside(companion.c_str(), temp, kCompanionNameCapacity))
        return false;
    bool written = false;
    {
        std::ofstream out(Narrow(temp), std::ios::binary | std::ios::trunc);
        written = out && out.write(text.data(), std::streamsize(text.size())) && out.flush();
    }
    if (!written || !ReplaceFileWithBackup(companion.c_str(), temp))
    {
        DeleteFileW(temp);
        return false;
    }
    return true;
}
} // namespace

void WriteIptcToXmp(const MD_TextEntry* first, XmpDocument& xmp, int& counter)
{
    // The mark 1:90 makes every text UTF-8.
    const bool marked = IptcUtf8Marked(first);
    SYSTEMTIME created{};
    int zone = 0;
    for (const MD_TextEntry* e = first; e; e = e->next)
    {
        IptcMetadataItem item(*e);
        item.SetUtf8Marked(marked);
        if (e->key == IptcDateCreated)
        {
            SYSTEMTIME date{};
            if (item.GetDate(&date))
            {
                created.wYear = date.wYear;
                created.wMonth = date.wMonth;
                created.wDay = date.wDay;
            }
            continue;
        }
        if (e->key == IptcTimeCreated)
        {
            SYSTEMTIME time{};
            if (item.GetTime(&time, &zone))
            {
                created.wHour = time.wHour;
                created.wMinute = time.wMinute;
                created.wSecond = time.wSecond;
            }
            continue;
        }
        const IptcRule* rule = FindRule(kIptcRules, e->key);
        if (!rule)
            continue;
        const std::vector<std::string> values = IptcTexts(*e, marked);
        const std::string one = values.empty() ? std::string() : values.front();
        switch (rule->form)
        {
        case IptcForm::Text:
            xmp.SetText(rule->ns, rule->path, one);
            break;
        case IptcForm::Alternative:
            xmp.SetLocalized(rule->ns, rule->path, one);
            break;
        case IptcForm::Bag:
            xmp.SetArray(rule->ns, rule->path, values, XmpDocument::ArrayForm::Bag);
            break;
        case IptcForm::Seq:
            xmp.SetArray(rule->ns, rule->path, values, XmpDocument::ArrayForm::Seq);
            break;
        }
        ++counter;
    }
    WriteIptcDateCreated(xmp, created, zone, counter);
}

void WriteVorToXmp(const MD_TextEntry* first, XmpDocument& xmp, int& counter)
{
    for (const MD_TextEntry* e = first; e; e = e->next)
    {
        const char* path = OwnPath(e->key);
        if (!path)
            continue;
        VorMetadataItem item(*e);
        std::vector<std::string> values = item.Values();
        for (std::string& v : values)
            v = XmpText(v);
        const std::string one = values.empty() ? std::string() : values.front();
        if (e->key == VorKeywords)
            xmp.SetArray(kLumioNamespace, path, values, XmpDocument::ArrayForm::Bag);
        else if (e->key == VorDevelopSettings)
            xmp.SetLocalized(kLumioNamespace, path, one);
        else
            xmp.SetText(kLumioNamespace, path, one);
        ++counter;
    }
}

void WriteExifToXmp(const MD_ExifEntry* first, XmpDocument& xmp, int& counter)
{
    WriteExifEntries(first, xmp, counter, {});
}

namespace
{
void WriteExifEntries(const MD_ExifEntry* first, XmpDocument& xmp, int& counter,
                      const std::vector<uint16_t>& writtenOver)
{
    const std::vector<std::unique_ptr<ExifMetadataItem>> items = ExifItems(first);
    std::vector<const ExifMetadataItem*> list;
    for (const auto& item : items)
        list.push_back(item.get());
    // Remembered during the walk; the later entry wins (a date only when it
    // parses).
    const ExifMetadataItem* dateTime = nullptr;
    const ExifMetadataItem* original = nullptr;
    const ExifMetadataItem* digitized = nullptr;
    const ExifMetadataItem* gpsDate = nullptr;
    const ExifMetadataItem* gpsTime = nullptr;
    const ExifMetadataItem* subSeconds[3] = {};
    for (const ExifMetadataItem* e : list)
    {
        if (IsRationalType(e->type) && (e->count == 0 || !e->GetValuePtr()))
            continue;
        const ExifRule* rule = FindExifRule(e->tag);
        if (!rule)
            continue;
        switch (rule->form)
        {
        case ExifForm::Value:
            WriteExifValue(xmp, rule->ns, rule->path, *e, counter);
            break;
        case ExifForm::Bag:
            WriteExifValueBag(xmp, rule->ns, rule->path, *e, counter);
            break;
        case ExifForm::Text:
            if (std::find(writtenOver.begin(), writtenOver.end(), e->tag) != writtenOver.end() ||
                !HeldBack(xmp, e->tag))
                WriteExifText(xmp, rule->ns, rule->path, *e, counter);
            break;
        case ExifForm::Flash:
            WriteExifFlash(xmp, *e, counter);
            break;
        case ExifForm::Coordinate:
            WriteExifGpsCoordinate(xmp, rule->ns, rule->path, *e, list.data(), int(list.size()), counter);
            break;
        case ExifForm::Version:
            WriteExifGpsVersion(xmp, rule->ns, rule->path, *e, counter);
            break;
        case ExifForm::Date:
        {
            SYSTEMTIME t{};
            if (!e->GetDateTime(&t))
                break;
            switch (e->tag)
            {
            case ExifTagDateTime:
                dateTime = e;
                break;
            case ExifTagDateTimeOriginal:
                original = e;
                break;
            case ExifTagDateTimeDigitized:
                digitized = e;
                break;
            default:
                gpsDate = e;
                break;
            }
            break;
        }
        case ExifForm::SubSeconds:
            subSeconds[e->tag - ExifTagSubSecTime] = e;
            break;
        case ExifForm::GpsTime:
            gpsTime = e;
            break;
        case ExifForm::Reference:
            break;
        }
    }
    WriteExifGpsTimeStamp(xmp, gpsTime, gpsDate, original, digitized, counter);
    if (dateTime)
        WriteExifDate(xmp, kNsTiff, "tiff:DateTime", *dateTime, subSeconds[0], counter);
    if (original)
        WriteExifDate(xmp, kNsExif, "exif:DateTimeOriginal", *original, subSeconds[1], counter);
    if (digitized)
        WriteExifDate(xmp, kNsExif, "exif:DateTimeDigitized", *digitized, subSeconds[2], counter);
}
} // namespace

bool WriteMetadataToXmp(MD_MetadataList* list, const char* existing, std::string& out, SharedXmpRule rule)
{
    if (!list)
        return false;
    const auto* iptc = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_IPTC));
    const auto* own = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_VOR));
    const auto* exif = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF));
    const bool hasIptc = HasMetadataKind(list, MDKIND_IPTC);
    const bool hasOwn = HasMetadataKind(list, MDKIND_VOR);
    const bool hasExif = HasMetadataKind(list, MDKIND_EXIF);
    if (!hasIptc && !hasOwn && !hasExif)
        return false;
    XmpDocument xmp;
    if (existing)
        xmp.Parse(existing, std::strlen(existing));
    // Settled on the document as it was, before the IPTC writer sets the
    // shared properties.
    const std::vector<uint16_t> writtenOver = rule == SharedXmpRule::EditedExifWritten && hasExif
                                                  ? ExifWrittenOver(xmp, iptc, hasIptc, exif)
                                                  : std::vector<uint16_t>();
    int counter = 0;
    if (hasIptc)
        WriteIptcToXmp(iptc, xmp, counter);
    if (hasOwn)
        WriteVorToXmp(own, xmp, counter);
    if (hasExif)
        WriteExifEntries(exif, xmp, counter, writtenOver);
    if (counter <= 0)
        return false;
    out = xmp.Serialize();
    return true;
}

bool CompanionPathOf(const WCHAR* imagePath, std::u16string& out)
{
    if (!imagePath || !*imagePath)
        return false;
    out = std::u16string(imagePath) + win32::Utf8ToUtf16(kCompanionSuffix);
    return out.size() < kCompanionPathLimit;
}

bool UpdateXmpSidecar(const WCHAR* imagePath, MD_MetadataList* list)
{
    std::u16string companion;
    if (!CompanionPathOf(imagePath, companion))
        return false;
    return UpdateXmpCompanion(companion, list, SharedXmpRule::DocumentFirst);
}

bool UpdateXmpCompanion(const std::u16string& companion, MD_MetadataList* list, SharedXmpRule rule)
{
    if (companion.empty() || companion.size() >= kCompanionPathLimit)
        return false;
    std::string content;
    const bool read = Exists(companion);
    if (read && !ReadWhole(companion, content))
        return false; // never replaced by a document that lacks what it holds
    // Up to the first NUL, as a text.
    content.resize(std::strlen(content.c_str()));
    std::string written;
    if (!WriteMetadataToXmp(list, read ? content.c_str() : nullptr, written, rule))
    {
        // Nothing new: the companion keeps its content; an empty one goes.
        if (read && content.empty())
        {
            SetFileAttributesW(companion.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(companion.c_str());
        }
        return true;
    }
    if (read && ReadOnly(companion))
        return false;
    if (read && !content.empty())
    {
        XmpDocument probe;
        if (!probe.Parse(content.c_str(), content.size()) && !MoveAside(companion))
            return false;
    }
    return WriteCompanion(companion, written);
}

void ReadVorFromXmp(const XmpDocument& xmp, CMetadataItem** item)
{
    if (!item)
        return;
    const auto take = [&](uint32_t key, const std::vector<std::string>& texts)
    {
        MD_TextEntry* entry = EntryFor(item, key);
        ReplaceEntryTexts(*entry, texts);
    };
    std::string text;
    // Entry 1: lumio:dpp, or lumio:rpp when lumio:dpp is missing.
    if (xmp.Has(kLumioNamespace, OwnPath(VorDevelopSettings)))
    {
        if (xmp.GetLocalized(kLumioNamespace, OwnPath(VorDevelopSettings), text) && !text.empty())
            take(VorDevelopSettings, {OwnText(text)});
    }
    else if (xmp.GetLocalized(kLumioNamespace, LUMIO_XMP_OLD_DEVELOP, text) && !text.empty())
        take(VorDevelopSettings, {OwnText(text)});
    for (uint32_t entry = VorCaption; entry <= LUMIO_OWN_LAST; ++entry)
    {
        const char* path = OwnPath(entry);
        if (entry == VorKeywords)
        {
            const std::vector<std::string> items = xmp.GetArray(kLumioNamespace, path);
            if (items.empty())
                continue;
            std::vector<std::string> kept;
            for (const std::string& one : items)
                if (!one.empty())
                    kept.push_back(OwnText(one));
            take(VorKeywords, kept);
            continue;
        }
        const bool own = xmp.GetText(kLumioNamespace, path, text) && !text.empty() &&
                         !(entry == VorRating && text == LUMIO_XMP_UNTAKEN_RATING);
        if (own)
            take(entry, {OwnText(text)});
        else if (entry == VorRating && xmp.GetText(LUMIO_XMP_BASIC_NAMESPACE, LUMIO_XMP_BASIC_RATING, text))
        {
            // Another program's rating, unless the item holds its own already.
            const MD_TextEntry* held = *item ? FindEntry(static_cast<MD_TextEntry*>((*item)->Payload()), VorRating)
                                             : nullptr;
            if (const int stars = LumioStandardRating(text.c_str()); stars > 0 && (!held || held->count == 0))
                take(entry, {std::to_string(stars)});
        }
    }
}

bool ParseXmpPacket(const char* text, CMetadataItem** item)
{
    if (!text)
        return false;
    XmpDocument xmp;
    if (!xmp.Parse(text, std::strlen(text)))
        return false;
    ReadVorFromXmp(xmp, item);
    return true;
}

namespace
{
constexpr size_t kIptcTimeText = 40;
constexpr size_t kExifDateText = 48;
constexpr int kZoneMinutesPerHour = 60;
constexpr int64_t kTicksPerZoneMinute = 600000000LL;
constexpr unsigned kFlashReturnShift = 1, kFlashModeShift = 3;
constexpr unsigned kFlashFired = 0x01, kFlashFunction = 0x20, kFlashRedEye = 0x40;

// A language alternative, a simple text or an array's items, without empty ones.
std::vector<std::string> PropertyTexts(const XmpDocument& xmp, const char* ns, const char* path, bool array,
                                       bool localized)
{
    std::vector<std::string> texts;
    std::string text;
    if (array)
    {
        for (std::string& item : xmp.GetArray(ns, path))
            if (!item.empty())
                texts.push_back(std::move(item));
        if (texts.empty() && xmp.GetText(ns, path, text) && !text.empty())
            texts.push_back(text);
        return texts;
    }
    if ((localized ? xmp.GetLocalized(ns, path, text) : xmp.GetText(ns, path, text)) && !text.empty())
        texts.push_back(text);
    return texts;
}

// photoshop:DateCreated as the date and time created in local time.
void ReadIptcDateCreated(const XmpDocument& xmp, std::vector<XmpIptcDataSet>& out)
{
    std::string text;
    SYSTEMTIME t{};
    int bias = 0;
    if (!xmp.GetText(kNsPhotoshop, "photoshop:DateCreated", text) || !ParseXmpDate(text.c_str(), &t, &bias) ||
        t.wYear == 0)
        return;
    const size_t at = text.find_first_of("Tt");
    const bool timed = at != std::string::npos;
    const bool zoned = timed && text.find_first_of("Zz+-", at) != std::string::npos;
    if (zoned)
    {
        // To UTC, then to the machine's local time.
        FILETIME written{}, local{};
        t.wMilliseconds = 0;
        if (!SystemTimeToFileTime(&t, &written))
            return;
        const FILETIME utc = win32::FileTimeFromUInt64(
            win32::FileTimeToUInt64(written) + uint64_t(int64_t(bias) * kTicksPerZoneMinute));
        if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t))
            return;
    }
    char date[kIptcTimeText];
    std::snprintf(date, sizeof date, "%04u%02u%02u", unsigned(t.wYear), unsigned(t.wMonth), unsigned(t.wDay));
    out.push_back({IptcDateCreated, {date}});
    if (!timed)
        return;
    const int zone = zoned ? ZoneOffsetAt(t) : 0;
    const int magnitude = zone < 0 ? -zone : zone;
    char time[kIptcTimeText];
    std::snprintf(time, sizeof time, "%02u%02u%02u%c%02d%02d", unsigned(t.wHour), unsigned(t.wMinute),
                  unsigned(t.wSecond), zone < 0 ? '-' : '+', magnitude / kZoneMinutesPerHour,
                  magnitude % kZoneMinutesPerHour);
    out.push_back({IptcTimeCreated, {time}});
}

bool IsTrue(const std::string& text)
{
    return text == "True" || text == "true" || text == "1";
}
} // namespace

std::vector<XmpIptcDataSet> ReadIptcFromXmp(const XmpDocument& xmp)
{
    std::vector<XmpIptcDataSet> sets;
    for (const IptcRule& r : kIptcRules)
    {
        const bool array = r.form == IptcForm::Bag || r.form == IptcForm::Seq;
        std::vector<std::string> texts = PropertyTexts(xmp, r.ns, r.path, array, r.form == IptcForm::Alternative);
        if (!texts.empty())
            sets.push_back({r.key, std::move(texts)});
    }
    ReadIptcDateCreated(xmp, sets);
    return sets;
}

std::vector<XmpExifValue> ReadExifFromXmp(const XmpDocument& xmp)
{
    std::vector<XmpExifValue> values;
    for (const ExifRule& r : kExifRules)
    {
        if (!r.ns)
            continue;
        XmpExifValue v;
        v.tag = r.tag;
        switch (r.form)
        {
        case ExifForm::Value:
            v.texts = PropertyTexts(xmp, r.ns, r.path, /*array=*/false, /*localized=*/false);
            break;
        case ExifForm::Bag:
            v.list = true;
            v.texts = PropertyTexts(xmp, r.ns, r.path, /*array=*/true, /*localized=*/false);
            break;
        case ExifForm::Text:
        {
            const bool localized = r.tag == ExifTagImageDescription || r.tag == ExifTagCopyright ||
                                   r.tag == ExifTagUserComment;
            v.texts = PropertyTexts(xmp, r.ns, r.path, /*array=*/r.tag == ExifTagArtist, localized);
            // The first creator only, as the writer gives it.
            if (v.texts.size() > 1)
                v.texts.resize(1);
            const bool version = r.tag == ExifTagExifVersion || r.tag == ExifTagFlashpixVersion;
            v.type = r.tag == ExifTagUserComment ? uint16_t(ExifUndefined) : version ? 0 : uint16_t(ExifAscii);
            break;
        }
        case ExifForm::Date:
        {
            std::string text;
            SYSTEMTIME t{};
            int bias = 0;
            if (xmp.GetText(r.ns, r.path, text) && ParseXmpDate(text.c_str(), &t, &bias) && t.wYear != 0)
            {
                char date[kExifDateText];
                std::snprintf(date, sizeof date, "%04u:%02u:%02u %02u:%02u:%02u", unsigned(t.wYear),
                              unsigned(t.wMonth), unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute),
                              unsigned(t.wSecond));
                v.texts.push_back(date);
            }
            v.type = ExifAscii;
            break;
        }
        case ExifForm::Flash:
        {
            std::string fired, ret, mode, function, redEye;
            if (!xmp.GetText(kNsExif, "exif:Flash/exif:Fired", fired))
                break;
            xmp.GetText(kNsExif, "exif:Flash/exif:Return", ret);
            xmp.GetText(kNsExif, "exif:Flash/exif:Mode", mode);
            xmp.GetText(kNsExif, "exif:Flash/exif:Function", function);
            xmp.GetText(kNsExif, "exif:Flash/exif:RedEyeMode", redEye);
            const unsigned value = (IsTrue(fired) ? kFlashFired : 0) |
                                   (unsigned(std::atoi(ret.c_str()) & 3) << kFlashReturnShift) |
                                   (unsigned(std::atoi(mode.c_str()) & 3) << kFlashModeShift) |
                                   (IsTrue(function) ? kFlashFunction : 0) | (IsTrue(redEye) ? kFlashRedEye : 0);
            v.texts.push_back(std::to_string(value));
            v.type = ExifShort;
            break;
        }
        default:
            break;
        }
        if (!v.texts.empty())
            values.push_back(std::move(v));
    }
    return values;
}
