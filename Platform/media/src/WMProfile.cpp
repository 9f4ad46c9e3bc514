// The Windows Media profiles: the system table, profile XML read with
// Xerces-C, the language library's profile resources.
#include "Platform/media/WMProfile.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <mutex>

namespace xml = XERCES_CPP_NAMESPACE;

namespace
{
constexpr int64_t kUnitsPerSecond = 10000000; // 100-ns units
// These GUIDs differ only in their first field. Comparisons use the whole GUID, so the common tail
// has to match as well.
constexpr GUID kMajorVideo = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kMajorAudio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kSubtypeWMV1 = {0x31564D57, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kSubtypeWMV2 = {0x32564D57, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kSubtypeWMA1 = {0x00000160, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kSubtypeWMA2 = {0x00000161, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Ties a stream subtype to its kind, the name FFmpeg knows its encoder by and the name to display.
// The encoder lookup, the name lookup and the codec list below all search this one table, so a new
// codec needs just a subtype constant and a row.
struct Codec
{
    GUID subtype;
    int kind;
    const char* encoder;
    const char16_t* name;
};
constexpr Codec kCodecs[] = {{kSubtypeWMV1, kWMStreamVideo, "wmv1", u"Windows Media Video 7"},
                             {kSubtypeWMV2, kWMStreamVideo, "wmv2", u"Windows Media Video 8"},
                             {kSubtypeWMA1, kWMStreamAudio, "wmav1", u"Windows Media Audio 7"},
                             {kSubtypeWMA2, kWMStreamAudio, "wmav2", u"Windows Media Audio 8"}};

// A system profile: identifier, name, description, video (bit rate, size,
// rate; 0: none) and sound (bit rate, rate, channels).
struct SystemProfile
{
    GUID id;
    const char16_t* name;
    const char16_t* description;
    int videoBitRate, width, height;
    double frameRate;
    int audioBitRate, sampleRate, channels;
};
// The order here is the order ListSystemWMProfiles reports. Video and sound rates are kept apart:
// the first row's 1272000 + 128000 make up the 1400 Kbps in its name. A video bit rate of 0 is
// what marks a sound-only profile, not the zero size.
const SystemProfile kSystemProfiles[] = {
    {kWMProfile1400NTSCVideo, u"Windows Media Video 8 for Broadband (NTSC, 1400 Kbps)",
     u"Video of 640 x 480 at 29.97 frames a second for broadband networks", 1272000, 640, 480, 29.97, 128000, 44100, 2},
    {{0xC8C2985F, 0xE5D9, 0x4538, {0x9E, 0x23, 0x9B, 0x21, 0xBF, 0x78, 0xF7, 0x45}},
     u"Windows Media Video 8 for Broadband (NTSC, 700 Kbps)",
     u"Video of 320 x 240 at 29.97 frames a second for broadband networks", 636000, 320, 240, 29.97, 64000, 44100, 2},
    {{0xEC298949, 0x639B, 0x45E2, {0x96, 0xFD, 0x4A, 0xB3, 0x2D, 0x59, 0x19, 0xC2}},
     u"Windows Media Video 8 for Broadband (PAL, 700 Kbps)",
     u"Video of 320 x 240 at 25 frames a second for broadband networks", 636000, 320, 240, 25.0, 64000, 44100, 2},
    {{0x9227C692, 0xAE62, 0x4F72, {0xA7, 0xEA, 0x73, 0x60, 0x62, 0xD0, 0xE2, 0x1E}},
     u"Windows Media Video 8 for Broadband (PAL, 384 Kbps)",
     u"Video of 320 x 240 at 25 frames a second for broadband networks", 336000, 320, 240, 25.0, 48000, 44100, 2},
    {kWMProfile768Video, u"Windows Media Video 8 for Local Area Network (768 Kbps)",
     u"Video of 320 x 240 at 30 frames a second for local area networks", 704000, 320, 240, 30.0, 64000, 44100, 2},
    {{0x29B00C2B, 0x09A9, 0x48BD, {0xAD, 0x09, 0xCD, 0xAE, 0x11, 0x7D, 0x1D, 0xA7}},
     u"Windows Media Video 8 for Local Area Network (384 Kbps)",
     u"Video of 320 x 240 at 30 frames a second for local area networks", 336000, 320, 240, 30.0, 48000, 44100, 2},
    {{0xBBC75500, 0x33D2, 0x4466, {0xB8, 0x6B, 0x12, 0x2B, 0x20, 0x1C, 0xC9, 0xAE}},
     u"Windows Media Video 8 for Local Area Network (256 Kbps)",
     u"Video of 320 x 240 at 30 frames a second for local area networks", 224000, 320, 240, 30.0, 32000, 44100, 2},
    {{0xA2E300B4, 0xC2D4, 0x4FC0, {0xB5, 0xDD, 0xEC, 0xBD, 0x94, 0x8D, 0xC0, 0xDF}},
     u"Windows Media Video 8 for Local Area Network (100 Kbps)",
     u"Video of 160 x 120 at 15 frames a second for local area networks", 84000, 160, 120, 15.0, 32000, 32000, 1},
    {{0x254E8A96, 0x2612, 0x405C, {0x80, 0x39, 0xF0, 0xBF, 0x72, 0x5C, 0xED, 0x7D}},
     u"Windows Media Video 8 for Dial-up Modems (56 Kbps)",
     u"Video of 160 x 120 at 15 frames a second for dial-up modems", 24000, 160, 120, 15.0, 32000, 32000, 1},
    {{0x3DF678D9, 0x1352, 0x4186, {0xBB, 0xF8, 0x74, 0xF0, 0xC1, 0x9B, 0x6A, 0xE2}},
     u"Windows Media Video 8 for Dial-up Modems (28.8 Kbps)",
     u"Video of 160 x 120 at 8 frames a second for dial-up modems", 12000, 160, 120, 8.0, 32000, 22050, 1},
    {kWMProfile128StereoAudio, u"Windows Media Audio 8 for Audio CD Quality (128 Kbps)",
     u"Stereo sound at 44.1 kHz, 128 Kbps", 0, 0, 0, 0, 128000, 44100, 2},
    {{0x1FC81930, 0x61F2, 0x436F, {0x9D, 0x33, 0x34, 0x9F, 0x2A, 0x1C, 0x0F, 0x10}},
     u"Windows Media Audio 8 for Near CD Quality (96 Kbps)", u"Stereo sound at 44.1 kHz, 96 Kbps", 0, 0, 0, 0, 96000,
     44100, 2},
    {{0x09BB5BC4, 0x3176, 0x457F, {0x8D, 0xD6, 0x3C, 0xD9, 0x19, 0x12, 0x3E, 0x2D}},
     u"Windows Media Audio 8 for Broadband (64 Kbps)", u"Stereo sound at 44.1 kHz, 64 Kbps", 0, 0, 0, 0, 64000, 44100, 2},
    {{0x5EE06BE5, 0x492B, 0x480A, {0x8A, 0x8F, 0x12, 0xF3, 0x73, 0xEC, 0xF9, 0xD4}},
     u"Windows Media Audio 8 for Broadband (48 Kbps)", u"Stereo sound at 44.1 kHz, 48 Kbps", 0, 0, 0, 0, 48000, 44100, 2},
    {{0x60907F9F, 0xB352, 0x47E5, {0xB2, 0x10, 0x0E, 0xF1, 0xF4, 0x7E, 0x9F, 0x9D}},
     u"Windows Media Audio 8 for Dial-up Modems (32 Kbps)", u"Stereo sound at 32 kHz, 32 Kbps", 0, 0, 0, 0, 32000, 32000, 2},
    {{0x7E4CAB5C, 0x35DC, 0x45BB, {0xA7, 0xC0, 0x19, 0xB2, 0x80, 0x70, 0xD0, 0xCC}},
     u"Windows Media Audio 8 for Dial-up Modems (FM Radio Stereo, 28.8 Kbps)", u"Stereo sound at 22.05 kHz, 20 Kbps",
     0, 0, 0, 0, 20000, 22050, 2},
    {{0x7EA3126D, 0xE1BA, 0x4716, {0x89, 0xAF, 0xF6, 0x5C, 0xEE, 0x0C, 0x0C, 0x67}},
     u"Windows Media Audio 8 for Dial-up Modems (FM Radio Mono, 28.8 Kbps)", u"Mono sound at 22.05 kHz, 20 Kbps", 0, 0,
     0, 0, 20000, 22050, 1},
};

// A static inside the function is built on first use, so a loader can be set even while other
// globals are still being initialised. It stays empty until SetProfileResourceLoader fills it.
std::function<std::u16string(int)>& Loader()
{
    static std::function<std::u16string(int)> loader;
    return loader;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional); false for anything else.
bool ParseGuid(const std::u16string& text, GUID& out)
{
    std::string s = win32::Utf16ToUtf8(text);
    // Each brace is removed on its own, so text with only one of the two is accepted as well.
    if (!s.empty() && s.front() == '{')
        s = s.substr(1);
    if (!s.empty() && s.back() == '}')
        s.pop_back();
    unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    int used = 0;
    // 32 digits and 4 dashes make 36 characters. The count of 11 shows that each field was read,
    // and %n, which does not add to that count, shows that the match ran to the end of the text.
    if (s.size() != 36 || std::sscanf(s.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%n", &d1, &d2, &d3, &b[0], &b[1],
                                      &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &used) != 11 || used != 36)
        return false;
    // Written only after the whole text has matched, so a failure leaves `out` with its former
    // value.
    out.Data1 = d1, out.Data2 = WORD(d2), out.Data3 = WORD(d3);
    for (int i = 0; i < 8; ++i)
        out.Data4[i] = BYTE(b[i]);
    return true;
}

// Accepts a null element and then gives an empty string, the same as for a missing attribute. With
// Below and Number doing likewise, a chain of lookups through an absent element ends in 0 or empty
// text without checks in between. The casts rely on XMLCh being a 16-bit unit like char16_t.
std::u16string Attribute(const xml::DOMElement* element, const char16_t* name)
{
    const XMLCh* value = element ? element->getAttribute(reinterpret_cast<const XMLCh*>(name)) : nullptr;
    return value ? std::u16string(reinterpret_cast<const char16_t*>(value)) : std::u16string();
}

// Reads decimal digits up to the first character that doesn't fit: "29.97" gives 29, while missing
// or non-numeric text gives 0.
long long Number(const xml::DOMElement* element, const char16_t* name)
{
    const std::string text = win32::Utf16ToUtf8(Attribute(element, name));
    return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

// The first element below `parent` of that name (any depth).
const xml::DOMElement* Below(const xml::DOMElement* parent, const char16_t* name)
{
    if (!parent)
        return nullptr;
    xml::DOMNodeList* list = parent->getElementsByTagName(reinterpret_cast<const XMLCh*>(name));
    return list && list->getLength() > 0 ? dynamic_cast<const xml::DOMElement*>(list->item(0)) : nullptr;
}
} // namespace

// The pointer leads into `streams`, so it holds only until that vector changes or the profile goes
// away. Null when there is no stream of that kind.
const WMStreamProfile* WMProfileData::First(int kind) const
{
    for (const WMStreamProfile& s : streams)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

std::vector<GUID> ListSystemWMProfiles()
{
    std::vector<GUID> out;
    for (const SystemProfile& p : kSystemProfiles)
        out.push_back(p.id);
    return out;
}

// An unknown identifier leaves `out` untouched.
bool GetSystemWMProfile(const GUID& id, WMProfileData& out)
{
    for (const SystemProfile& p : kSystemProfiles)
        if (p.id == id)
        {
            // Starts from an empty profile, so that streams already in `out` don't mix with the
            // new ones.
            out = WMProfileData{};
            out.name = p.name;
            out.description = p.description;
            // Sound goes in before video, so a profile with both has sound as stream 0 and video
            // as stream 1. The subtypes are the same for the whole table: kSubtypeWMA2 with 16-bit
            // samples and kSubtypeWMV2.
            if (p.audioBitRate > 0)
                out.streams.push_back(WMStreamProfile{.kind = kWMStreamAudio, .subtype = kSubtypeWMA2, .bitRate = p.audioBitRate,
                                                      .channels = p.channels, .sampleRate = p.sampleRate, .bitsPerSample = 16});
            if (p.videoBitRate > 0)
                out.streams.push_back(WMStreamProfile{.kind = kWMStreamVideo, .subtype = kSubtypeWMV2, .bitRate = p.videoBitRate,
                                                      .width = p.width, .height = p.height, .frameRate = p.frameRate});
            return true;
        }
    return false;
}

// Fills a local profile and moves it to `out` only at the end, so a false return leaves the
// caller's profile as it was. Text that isn't well-formed, a root other than "profile" and a
// document without a usable stream all give false.
bool ParseWMProfileXML(const std::u16string& text, WMProfileData& out)
{
    if (text.empty())
        return false;
    static std::once_flag once;
    // Xerces has to be initialised before its first object is made; call_once also covers two
    // threads parsing for the first time together.
    std::call_once(once, [] { xml::XMLPlatformUtils::Initialize(); });
    // The document as UTF-16 bytes, told so; no outside entities or schemas.
    const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    // The source refers to `bytes` without copying them, so the string must live until the parse
    // is over.
    xml::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "profile");
    // Setting the encoding here overrules the one in the XML declaration, which may name the
    // encoding of the file the text once came from.
    source.setEncoding(reinterpret_cast<const XMLCh*>(u"UTF-16LE"));
    xml::XercesDOMParser parser;
    parser.setValidationScheme(xml::XercesDOMParser::Val_Never);
    // Without namespace handling the elements are matched by their plain tag names, as the lookups
    // below do.
    parser.setDoNamespaces(false);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setCreateEntityReferenceNodes(false);
    try
    {
        parser.parse(source);
    }
    catch (...)
    {
        return false;
    }
    // A parse that returns normally can still have counted errors, so the exception handler alone
    // isn't enough.
    if (parser.getErrorCount() > 0 || !parser.getDocument())
        return false;
    // The elements belong to the parser's document and vanish with the parser at the end of this
    // function, which is why the values are copied into strings and numbers.
    const xml::DOMElement* root = parser.getDocument()->getDocumentElement();
    if (!root || std::u16string(reinterpret_cast<const char16_t*>(root->getTagName())) != u"profile")
        return false;
    WMProfileData profile;
    profile.name = Attribute(root, u"name");
    profile.description = Attribute(root, u"description");
    xml::DOMNodeList* configs = root->getElementsByTagName(reinterpret_cast<const XMLCh*>(u"streamconfig"));
    for (XMLSize_t i = 0; configs && i < configs->getLength(); ++i)
    {
        const auto* config = dynamic_cast<const xml::DOMElement*>(configs->item(i));
        GUID major{};
        // A stream without a readable major type, or with one that is neither video nor sound, is
        // passed over; the rest of the profile still loads.
        if (!config || !ParseGuid(Attribute(config, u"majortype"), major))
            continue;
        WMStreamProfile stream;
        stream.kind = major == kMajorVideo ? kWMStreamVideo : major == kMajorAudio ? kWMStreamAudio : 0;
        if (!stream.kind)
            continue;
        stream.bitRate = int(Number(config, u"bitrate"));
        const xml::DOMElement* type = Below(config, u"wmmediatype");
        // The result isn't checked: a missing or unreadable subtype leaves the default in place
        // and the stream is kept.
        ParseGuid(Attribute(type, u"subtype"), stream.subtype);
        if (stream.kind == kWMStreamVideo)
        {
            const xml::DOMElement* info = Below(type, u"videoinfoheader");
            const long long frameTime = Number(info, u"avgtimeperframe");
            // avgtimeperframe counts 100-ns units: 400000 gives 10000000 / 400000 = 25 frames a
            // second, 333667 about 29.97. A missing or zero value gives 0 instead of a division by
            // zero.
            stream.frameRate = frameTime > 0 ? double(kUnitsPerSecond) / double(frameTime) : 0;
            const xml::DOMElement* header = Below(info, u"bitmapinfoheader");
            stream.width = int(Number(header, u"biwidth"));
            // Bitmap headers use a negative height for top-down rows, so -240 becomes 240.
            stream.height = int(std::llabs(Number(header, u"biheight")));
        }
        else
        {
            const xml::DOMElement* wave = Below(type, u"waveformatex");
            stream.channels = int(Number(wave, u"nChannels"));
            stream.sampleRate = int(Number(wave, u"nSamplesPerSec"));
            stream.bitsPerSample = int(Number(wave, u"wBitsPerSample"));
        }
        profile.streams.push_back(stream);
    }
    if (profile.streams.empty())
        return false;
    out = std::move(profile);
    return true;
}

// Passing an empty function brings back the lookup in the program's own resources.
void SetProfileResourceLoader(std::function<std::u16string(int)> loader) { Loader() = std::move(loader); }

// When a loader is set its answer is final: an empty text from it does not fall back to the
// library lookup.
std::u16string LoadProfileResource(int number) { return Loader() ? Loader()(number) : LoadLibraryProfileResource(number); }

std::u16string LoadLibraryProfileResource(int number)
{
    // A null module means the executable that started the process, so a profile stored in a DLL
    // isn't found here.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(number), RT_RCDATA);
    HGLOBAL data = found ? LoadResource(nullptr, found) : nullptr;
    // LockResource gives a pointer into the loaded module; there is nothing to free, and the text
    // is copied out below.
    const auto* bytes = data ? static_cast<const unsigned char*>(LockResource(data)) : nullptr;
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    if (!bytes || size == 0)
        return u"";
    std::u16string text;
    // The bytes FF FE mark little-endian UTF-16. They are skipped and the rest is halved into
    // characters: 10 bytes give (10 - 2) / 2 = 4.
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        text.assign(reinterpret_cast<const char16_t*>(bytes + 2), (size - 2) / 2);
    else if (size >= 2 && bytes[1] == 0 && bytes[0] != 0)
        text.assign(reinterpret_cast<const char16_t*>(bytes), size / 2);
    else
        text = win32::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(bytes), size));
    // Cuts the text at its first null character, so a terminator or padding stored in the resource
    // doesn't reach the XML parser as part of the document.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// The result is a string literal from the table, so the caller need not free it; null when the
// subtype isn't listed.
const char* WMEncoderOfSubtype(const GUID& subtype)
{
    for (const Codec& c : kCodecs)
        if (c.subtype == subtype)
            return c.encoder;
    return nullptr;
}

std::u16string WMCodecName(const GUID& subtype)
{
    for (const Codec& c : kCodecs)
        if (c.subtype == subtype)
            return c.name;
    return u"";
}

// Offers only codecs whose encoder the FFmpeg in use really has, in table order. The result can
// therefore be shorter than the table or empty, while WMCodecName still names the codecs left out.
std::vector<GUID> ListWMCodecSubtypes(int kind)
{
    std::vector<GUID> out;
    for (const Codec& c : kCodecs)
        if (c.kind == kind && avcodec_find_encoder_by_name(c.encoder))
            out.push_back(c.subtype);
    return out;
}
