// Metadata of the raw plug-in: the file's EXIF with the maker note's offset,
// what the picture's XMP companion holds over it (EXIF and IPTC values
// written there, and the own kind), and the develop defaults; the encoder
// entries that keep the own kind, EXIF and IPTC in that companion and never
// touch the raw file.
#include "Sensor.h"

#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/XmpDocument.h"
#include "Common/metadata/XmpMapping.h"
#include "Platform/win32/Utf.h"
#include "PlugIns/VorStdEnc/StdMetadata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace sensor;

namespace
{
const MD_GUID kKindDevelopDefaults = {0x0CC3BF24, 0x0281, 0x11DB, {0x96, 0x2A, 0x00, 0xE0, 0x81, 0x61, 0x16, 0x5F}};

// What the decoder lists for every raw format, and what the encoder takes
// (all of it into the companion).
const MD_GUID kDecoderKinds[] = {vorstd::kKindExif, vorstd::kKindIptc, vorstd::kKindOwn,
                                 vorstd::kKindMakerNoteOffset, kKindDevelopDefaults};
const MD_GUID kEncoderKinds[] = {vorstd::kKindOwn, vorstd::kKindExif, vorstd::kKindIptc};

// The file's own EXIF (with its maker note's offset) and IPTC, before the
// companion is laid over them.
struct FileMetadata
{
    std::vector<vorstd::ExifValue> exif;
    uint32_t makerNote = 0;
    std::vector<vorstd::IptcValue> iptc;
};

uint32_t Read32(const uint8_t* p, bool little)
{
    return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                  : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

void Add(MD_MetadataList* list, MD_MetadataItem* item)
{
    if (item)
    {
        list->vtbl->Add(list, item);
        item->vtbl->Release(item);
    }
}

// The text of an ASCII entry of the list, or empty.
std::string Text(const std::vector<vorstd::ExifValue>& entries, uint16_t tag)
{
    for (const vorstd::ExifValue& v : entries)
        if (v.tag == tag && v.type == 2 && !v.bytes.empty())
            return std::string(reinterpret_cast<const char*>(v.bytes.data()), strnlen(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()));
    return {};
}

// The raws whose EXIF lies elsewhere (CRW, RAF, MRW, X3F): the TIFF block
// they hold, with the entries their own records give where it lacks them.
// Their make and model go to `make` and `model`. False for another file.
bool ContainerMetadata(Bytes bytes, FileMetadata& file, std::string& make, std::string& model)
{
    const uint8_t* tiff = nullptr;
    size_t size = 0;
    uint32_t ifd = 0;
    std::vector<vorstd::ExifValue> own;
    if (!ContainerExif(bytes, tiff, size, ifd, own))
        return false;
    std::vector<vorstd::ExifValue>& entries = file.exif;
    if (tiff)
        entries = vorstd::ParseExif(tiff, size, ifd, &file.makerNote);
    for (vorstd::ExifValue& v : own)
    {
        const bool held = std::any_of(entries.begin(), entries.end(),
                                      [&](const vorstd::ExifValue& e) { return e.tag == v.tag; });
        if (!held)
            entries.push_back(std::move(v));
    }
    make = Text(entries, 0x010F);
    model = Text(entries, 0x0110);
    return true;
}

// The TIFF-based raws (CR2, NEF, PEF, ARW, DNG, and ORF and RW2 with their
// own magic numbers) carry EXIF in their first directory; the others in
// blocks or records of their own. The EXIF and IPTC go to `file`; the
// file's other items (a comment) to the list.
void ReadRawMetadata(Bytes bytes, MD_MetadataList* list, FileMetadata& file, std::string& make,
                     std::string& model)
{
    vorstd::FoundMetadata found;
    if (vorstd::ReadFileMetadata(bytes.data(), bytes.size(), 0, found) != 0)
    {
        found = vorstd::FoundMetadata();
        if (ContainerMetadata(bytes, file, make, model))
            return;
        const bool little = bytes.size() >= 8 && bytes[0] == 'I' && bytes[1] == 'I';
        const bool big = bytes.size() >= 8 && bytes[0] == 'M' && bytes[1] == 'M';
        if (!little && !big)
            return;
        found.exif = bytes.data();
        found.exifSize = bytes.size();
        found.exifIfd = Read32(bytes.data() + 4, little);
    }
    if (found.exif)
        file.exif = vorstd::ParseExif(found.exif, found.exifSize, found.exifIfd, &file.makerNote);
    if (!found.iptc.empty())
        file.iptc = vorstd::ParseIptc(found.iptc.data(), found.iptc.size());
    found.exif = nullptr;
    found.iptc.clear();
    // The own kind comes from the companion only; the raw file's XMP and
    // colour profile are the camera's.
    found.xmp.clear();
    vorstd::AddFoundItems(found, list);
}

std::vector<vorstd::ExifValue>::iterator FindTag(std::vector<vorstd::ExifValue>& entries, uint16_t tag)
{
    return std::find_if(entries.begin(), entries.end(), [&](const vorstd::ExifValue& e) { return e.tag == tag; });
}

// The EXIF values the companion holds otherwise than the file (the edits
// written there) laid over the file's entries. What the file gives is
// compared as the companion would hold it: the file's entries written into
// a document of their own and read back.
void LayCompanionExif(const XmpDocument& companion, std::vector<vorstd::ExifValue>& entries)
{
    std::vector<std::unique_ptr<ExifMetadataItem>> items;
    for (const vorstd::ExifValue& e : entries)
    {
        items.push_back(std::make_unique<ExifMetadataItem>(e.tag, e.type, e.bytes.data(), int(e.bytes.size())));
        if (items.size() > 1)
            items[items.size() - 2]->next = items.back().get();
    }
    XmpDocument own;
    int counter = 0;
    if (!items.empty())
        WriteExifToXmp(items.front().get(), own, counter);
    const std::vector<XmpExifValue> fileValues = ReadExifFromXmp(own);
    for (const XmpExifValue& v : ReadExifFromXmp(companion))
    {
        const auto same = std::find_if(fileValues.begin(), fileValues.end(),
                                       [&](const XmpExifValue& f) { return f.tag == v.tag; });
        if (same != fileValues.end() && same->texts == v.texts)
            continue;
        const auto held = FindTag(entries, v.tag);
        const uint16_t type = held != entries.end() ? held->type : v.type;
        if (!type)
            continue;
        ExifMetadataItem item(v.tag, type);
        if (!(v.list ? item.SetFromTextList(v.texts) : item.SetFromText(v.texts.front().c_str())) ||
            !item.GetValuePtr())
            continue;
        vorstd::ExifValue value;
        value.tag = v.tag;
        value.type = type;
        value.count = item.count;
        value.bytes.assign(item.GetValuePtr(), item.GetValuePtr() + item.ValueSize());
        if (held != entries.end())
            *held = std::move(value);
        else
            entries.push_back(std::move(value));
    }
}

// The IPTC data sets of the companion in place of the file's of the same
// number; UTF-8, marked so when a text needs it.
void LayCompanionIptc(const XmpDocument& companion, std::vector<vorstd::IptcValue>& sets)
{
    bool wide = false;
    for (XmpIptcDataSet& d : ReadIptcFromXmp(companion))
    {
        for (const std::string& v : d.values)
            wide = wide || std::any_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        const auto held = std::find_if(sets.begin(), sets.end(), [&](const vorstd::IptcValue& s) { return s.key == d.key; });
        if (held != sets.end())
            held->values = std::move(d.values);
        else
            sets.push_back(vorstd::IptcValue{d.key, std::move(d.values)});
    }
    const bool marked = std::any_of(sets.begin(), sets.end(),
                                    [](const vorstd::IptcValue& s) { return s.key == IptcCodedCharacterSet; });
    if (wide && !marked)
        sets.insert(sets.begin(), vorstd::IptcValue{IptcCodedCharacterSet, {kIptcUtf8Mark}});
}

// The companion's packet (empty without one) laid over the file's EXIF and
// IPTC. A companion that does not parse gives nothing.
void LayCompanion(const std::vector<uint8_t>& packet, FileMetadata& file)
{
    if (packet.empty())
        return;
    try
    {
        XmpDocument companion;
        if (companion.Parse(reinterpret_cast<const char*>(packet.data()), packet.size()))
        {
            LayCompanionExif(companion, file.exif);
            LayCompanionIptc(companion, file.iptc);
        }
    }
    catch (const XmpError&)
    {
        // The toolkit failed: the file's own values stand.
    }
}

bool KnownFormat(uint32_t formatId)
{
    const IDP_PlugInInfo& info = DecoderInfo();
    for (int32_t i = 0; i < info.formatCount; ++i)
        if (info.formats[i].formatId == formatId)
            return true;
    return false;
}

int32_t SetMetadata(const std::string& path, MD_MetadataList* list)
{
    if (path.empty() || !list)
        return kBadRequest;
    if (::access(path.c_str(), F_OK) != 0)
        return kCannotRead;
    const std::string companion = CompanionOf(path);
    try
    {
        if (UpdateXmpCompanion(win32::Utf8ToUtf16(companion), list, SharedXmpRule::EditedExifWritten))
            return 0;
    }
    catch (const std::exception&)
    {
        return kCompanionFailed;
    }
    // An existing companion that is read-only (no write permission for
    // anyone, as the host reads it) or may not be written by this user.
    struct stat held;
    if (::stat(companion.c_str(), &held) == 0 &&
        ((held.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(companion.c_str(), W_OK) != 0))
        return kCompanionNotWritable;
    struct stat folder;
    const size_t slash = companion.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : companion.substr(0, slash);
    if (::stat(parent.c_str(), &folder) == 0 && ::access(parent.c_str(), W_OK) != 0)
        return kCompanionNotWritable;
    return kCompanionFailed;
}

// The encoder's formats: the decoder's raw formats, each written as its
// companion.
std::vector<IEP_FormatInfoS> EncoderFormats()
{
    std::vector<IEP_FormatInfoS> formats;
    const IDP_PlugInInfo& info = DecoderInfo();
    for (int32_t i = 0; i < info.formatCount; ++i)
    {
        const IDP_FormatInfoS& d = info.formats[i];
        IEP_FormatInfoS e{};
        e.formatId = d.formatId;
        std::snprintf(e.description, sizeof e.description, "%s", d.description);
        std::snprintf(e.shortName, sizeof e.shortName, "%s", d.shortName);
        std::snprintf(e.extension, sizeof e.extension, "%s", d.extensions);
        formats.push_back(e);
    }
    return formats;
}
} // namespace

namespace sensor
{
std::string CompanionOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + ".xmp";
    return path.substr(0, dot) + ".xmp";
}

std::string DefaultsFileName(const std::string& make, const std::string& model)
{
    std::string name = make;
    if (!model.empty())
        name += (name.empty() ? "" : " ") + model;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            c = '_';
    for (size_t at; (at = name.find("..")) != std::string::npos;)
        name[at] = '_';
    // No leading dot (a hidden file) and no blanks at either end.
    while (!name.empty() && (name.front() == ' ' || name.front() == '.'))
        name.erase(0, 1);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name.empty() ? std::string() : name + ".rpp";
}

std::string DevelopDefaults(const std::string& make, const std::string& model)
{
    std::string text = "<parameters>\n";
    text += "\t\t<int id=\"ApplyWB\">1</int>\n";
    text += "\t\t<int id=\"UseMultipliersForAsShotWhiteBalance\">1</int>\n";
    const std::string name = DefaultsFileName(make, model);
    if (!name.empty())
        text += "\t\t<string id=\"DefaultRPP\">" + name + "</string>\n";
    text += "</parameters>\n";
    return text;
}
} // namespace sensor

extern "C" {

LPX_EXPORT int32_t IDP_GetMetadataList(LPX_HANDLE image, int32_t page, int32_t, int32_t, MD_MetadataList* list)
{
    if (!image || !list || page != 0)
        return kBadRequest;
    RawImage& open = *static_cast<RawImage*>(image);
    try
    {
        std::string make = open.developer->Make(), model = open.developer->Model();
        std::string fileMake, fileModel;
        FileMetadata file;
        ReadRawMetadata(open.Contents(), list, file, fileMake, fileModel);
        std::vector<uint8_t> packet;
        if (!open.path.empty() && !vorstd::ReadWholeFile(CompanionOf(open.path), packet))
            packet.clear();
        LayCompanion(packet, file);
        if (!file.exif.empty())
            Add(list, vorstd::NewExifItem(file.exif));
        if (file.makerNote)
            Add(list, vorstd::NewWordItem(vorstd::kKindMakerNoteOffset, file.makerNote));
        if (!file.iptc.empty())
            Add(list, vorstd::NewIptcItem(file.iptc));
        // The own kind comes from the companion only.
        if (const std::vector<vorstd::IptcValue> own = packet.empty() ? std::vector<vorstd::IptcValue>()
                                                                       : vorstd::ReadOwnFromXmp(packet);
            !own.empty())
            Add(list, vorstd::NewOwnItem(own));
        // A camera LibRaw does not know is named as its file names it.
        if (!open.pixelsReadable || (make.empty() && model.empty()))
            make = fileMake, model = fileModel;
        const std::string develop = DevelopDefaults(make, model);
        Add(list, vorstd::NewBlobItem(kKindDevelopDefaults, develop.c_str(), uint32_t(develop.size() + 1)));
    }
    catch (const std::bad_alloc&)
    {
        return kNoMemory;
    }
    return 0;
}

LPX_EXPORT int32_t IDP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    if (!count || !kinds)
        return kBadRequest;
    *count = 0;
    *kinds = nullptr;
    if (KnownFormat(formatId))
    {
        *kinds = kDecoderKinds;
        *count = int32_t(std::size(kDecoderKinds));
    }
    return 0;
}

LPX_EXPORT int32_t IEP_Init(PlugInHostBlock*)
{
    return 0;
}

LPX_EXPORT int32_t IEP_Free(void)
{
    return 0;
}

LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** info)
{
    if (!info)
        return kBadRequest;
    static const std::vector<IEP_FormatInfoS> formats = EncoderFormats();
    static const IEP_PlugInInfo record = {0, 0, "Vor Systems RAW Plug-in", 0, int32_t(formats.size()),
                                          formats.data()};
    *info = &record;
    return 0;
}

LPX_EXPORT int32_t IEP_GetError(int32_t code, char* buffer, int32_t bufferSize)
{
    return ErrorText(code, buffer, bufferSize);
}

// Raw files are never encoded: no pixel format is taken.
LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t, const void*, int32_t* count, int32_t*)
{
    if (count)
        *count = 0;
    return 0;
}

LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord*, const void*, const IEP_TwoValues*, const IEP_ImageRecord*,
                                    const IEP_ProgressRecord*)
{
    return kUnsupported;
}

LPX_EXPORT int32_t IEP_SetMetadataListW(const void* path, intptr_t, MD_MetadataList* list, const IEP_ProgressRecord*)
{
    return SetMetadata(path ? vorstd::NarrowPath(static_cast<const LPX_WCHAR*>(path)) : std::string(), list);
}

LPX_EXPORT int32_t IEP_SetMetadataList(const void* path, intptr_t, MD_MetadataList* list, const IEP_ProgressRecord*)
{
    return SetMetadata(path ? std::string(static_cast<const char*>(path)) : std::string(), list);
}

LPX_EXPORT int32_t IEP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    if (!count || !kinds)
        return kBadRequest;
    *count = 0;
    *kinds = nullptr;
    if (KnownFormat(formatId))
    {
        *kinds = kEncoderKinds;
        *count = int32_t(std::size(kEncoderKinds));
    }
    return 0;
}

} // extern "C"
