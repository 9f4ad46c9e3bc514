// The decoder entry points of the raw plug-in "ID_Sensor.lpx": what LibRaw
// opens, developed in full or at half size, or taken from the file's
// embedded preview when that is enough for the box the host asks to fill.
#include "Sensor.h"

#include "Common/metadata/XmpDocument.h"
#include "PlugIns/VorStdEnc/StdMetadata.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace sensor;

namespace
{

// One record per raw format; all carry the raw flag.
#define SENSOR_FORMAT(id, text, ext) {kFormatIsRaw, FormatId(id), text, id, ext, id, 0, 0, nullptr}
const IDP_FormatInfoS kFormats[] = {
    SENSOR_FORMAT("CR2", "Canon raw picture", "cr2\0cr3\0"),
    SENSOR_FORMAT("CRW", "Canon raw picture (old)", "crw\0"),
    SENSOR_FORMAT("NEF", "Nikon raw picture", "nef\0nrw\0"),
    SENSOR_FORMAT("ARW", "Sony raw picture", "arw\0srf\0sr2\0"),
    SENSOR_FORMAT("PEF", "Pentax raw picture", "pef\0"),
    SENSOR_FORMAT("ORF", "Olympus raw picture", "orf\0"),
    SENSOR_FORMAT("RW2", "Panasonic raw picture", "rw2\0raw\0rwl\0"),
    SENSOR_FORMAT("RAF", "Fujifilm raw picture", "raf\0"),
    SENSOR_FORMAT("DNG", "Digital negative", "dng\0"),
    SENSOR_FORMAT("MRW", "Minolta raw picture", "mrw\0"),
    SENSOR_FORMAT("SRW", "Samsung raw picture", "srw\0"),
    SENSOR_FORMAT("KDC", "Kodak raw picture", "kdc\0dcr\0"),
    SENSOR_FORMAT("3FR", "Hasselblad raw picture", "3fr\0fff\0"),
    SENSOR_FORMAT("ERF", "Epson raw picture", "erf\0"),
    SENSOR_FORMAT("MEF", "Mamiya raw picture", "mef\0"),
    SENSOR_FORMAT("MOS", "Leaf raw picture", "mos\0"),
    SENSOR_FORMAT("IIQ", "Phase One raw picture", "iiq\0"),
    SENSOR_FORMAT("X3F", "Sigma raw picture", "x3f\0"),
};
#undef SENSOR_FORMAT

const IDP_PlugInInfo kInfo = {0, 0, "Vor Systems RAW Plug-in", 0, int32_t(std::size(kFormats)), kFormats};

// The format of the file: DNG by its version, else by its maker, else by the
// name's extension; CR2 when nothing tells.
uint32_t FormatOf(const Developer& d, const std::string& path, Bytes bytes)
{
    if (d.DngVersion() != 0)
        return kFormatDng;
    if (bytes.size() >= 14 && std::memcmp(bytes.data() + 6, "HEAPCCDR", 8) == 0)
        return FormatId("CRW");
    const std::string make = d.Make();
    struct Maker
    {
        const char* make;
        const char* format;
    };
    static const Maker kMakers[] = {{"Canon", "CR2"},    {"Nikon", "NEF"},   {"Sony", "ARW"},   {"Pentax", "PEF"},
                                    {"Olympus", "ORF"},  {"Panasonic", "RW2"}, {"Leica", "RW2"}, {"Fujifilm", "RAF"},
                                    {"Minolta", "MRW"},  {"Samsung", "SRW"}, {"Kodak", "KDC"},  {"Hasselblad", "3FR"},
                                    {"Epson", "ERF"},    {"Mamiya", "MEF"},  {"Leaf", "MOS"},   {"Phase One", "IIQ"},
                                    {"Sigma", "X3F"}};
    for (const Maker& m : kMakers)
        if (make.rfind(m.make, 0) == 0)
            return FormatId(m.format);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
    {
        std::string ext = path.substr(dot + 1);
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const IDP_FormatInfoS& f : kFormats)
            for (const char* e = f.extensions; *e; e += std::strlen(e) + 1)
                if (ext == e)
                    return f.formatId;
    }
    return kFormatCr2;
}

// The first bytes of a file, which name a CRW and hold an X3F's header.
constexpr size_t kFileStart = 40;
std::vector<uint8_t> FileStart(const std::string& path)
{
    std::vector<uint8_t> start(kFileStart, 0);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    start.resize(std::fread(start.data(), 1, start.size(), f));
    std::fclose(f);
    return start;
}

int32_t Open(const IDP_OpenRecord* source, const std::string& path, LPX_HANDLE* image)
{
    if (!source || !image)
        return kBadRequest;
    *image = nullptr;
    std::unique_ptr<RawImage> open(new (std::nothrow) RawImage);
    if (!open)
        return kNoMemory;
    int32_t r = 0;
    try
    {
        if (source->data)
        {
            uint32_t present = source->size;
            if (source->available)
                source->available(source->context, source->size, &present);
            open->bytes = Bytes(static_cast<const uint8_t*>(source->data), std::min(present, source->size));
            // A file the host read into memory still has its companion.
            if (!(source->flags & IDP_OPEN_NOT_A_FILE))
                open->path = path;
        }
        else if (path.empty())
            r = kBadRequest;
        else
            open->path = path;
        open->developer = std::make_unique<Developer>();
    }
    catch (const std::bad_alloc&)
    {
        r = kNoMemory;
    }
    // A file is read by LibRaw as it needs it: a preview takes a few pages.
    if (r == 0)
        r = source->data ? open->developer->Open(open->bytes) : open->developer->OpenFile(open->path);
    if (r != 0 && r != kNotARaw)
        return r;
    Developer& d = *open->developer;
    const std::vector<uint8_t> start = source->data ? std::vector<uint8_t>() : FileStart(open->path);
    const Bytes head = source->data ? open->bytes : Bytes(start);
    int flip = 0;
    if (r == kNotARaw)
    {
        // Sigma's X3F, which this LibRaw does not read: its metadata is
        // still there, its pixels are refused.
        X3fHeader x3f;
        if (!ReadX3fHeader(head, x3f))
            return r;
        open->formatId = FormatId("X3F");
        open->pixelsReadable = false;
        flip = x3f.rotation == 90 ? 6 : x3f.rotation == 180 ? 3 : x3f.rotation == 270 ? 5 : 0;
        const bool sideways = flip == 5 || flip == 6;
        open->width = sideways ? x3f.rows : x3f.columns;
        open->height = sideways ? x3f.columns : x3f.rows;
    }
    else
    {
        open->formatId = FormatOf(d, open->path, head);
        flip = d.Flip();
        const bool sideways = flip == 5 || flip == 6;
        open->width = sideways ? d.RawHeight() : d.RawWidth();
        open->height = sideways ? d.RawWidth() : d.RawHeight();
    }
    open->flip = flip;
    open->orientation = flip == 3 ? 180 : flip == 5 ? 270 : flip == 6 ? 90 : 0;
    open->decoderName = u"ID_Sensor";
    *image = open.release();
    return 0;
}

// The tone curve LibRaw's own output applies (BT.709: a power of 0.45 with
// a linear toe of slope 4.5, continuous in value and slope), as the
// camera-curve document of a sensor picture: 82 nodes in a control of
// 65535 x 65535, close together in the toe.
std::u16string Bt709CurveDocument()
{
    constexpr double kPower = 0.45, kToe = 4.5;
    // The toe's end t and the offset g: t kToe = (1 + g) t^p - g and the
    // slopes equal, found by halving as the curve's makers do.
    double lo = 0.0, hi = 1.0, x = 0.0;
    for (int i = 0; i < 48; ++i)
    {
        x = (lo + hi) / 2.0;
        if ((std::pow(x / kToe, -kPower) - 1.0) / kPower - 1.0 / x > -1.0)
            hi = x;
        else
            lo = x;
    }
    const double toeEnd = x / kToe, offset = x * (1.0 / kPower - 1.0);
    const auto curve = [&](double r) {
        return r < toeEnd ? r * kToe : std::pow(r, kPower) * (1.0 + offset) - offset;
    };
    std::vector<double> nodes;
    for (int i = 0; i <= 10; ++i)
        nodes.push_back(0.002 * i);
    for (int i = 1; i <= 16; ++i)
        nodes.push_back(0.02 + 0.005 * i);
    for (int i = 1; i <= 20; ++i)
        nodes.push_back(0.1 + 0.01 * i);
    for (int i = 1; i <= 35; ++i)
        nodes.push_back(0.3 + 0.02 * i);
    constexpr int kControl = 65535;
    std::string items;
    char item[96];
    const int count = int(nodes.size());
    std::snprintf(item, sizeof item, "<int id=\"CurveControlWidthEx\">%d</int><int id=\"CurveControlHeightEx\">%d</int>",
                  kControl, kControl);
    items += item;
    static const char* const kCurves[4] = {"RGBNodesEx", "RedNodesEx", "GreenNodesEx", "BlueNodesEx"};
    static const char* const kCounts[4] = {"NumRGBNodesEx", "NumRedNodesEx", "NumGreenNodesEx", "NumBlueNodesEx"};
    for (int c = 0; c < 4; ++c)
    {
        // The three colour curves are straight: the tone is the master's.
        const int n = c == 0 ? count : 2;
        std::snprintf(item, sizeof item, "<int id=\"%s\">%d</int>", kCounts[c], n);
        items += item;
        for (int i = 0; i < n; ++i)
        {
            const double r = c == 0 ? nodes[size_t(i)] : double(i);
            const double v = c == 0 ? std::clamp(curve(r), 0.0, 1.0) : r;
            std::snprintf(item, sizeof item, "<int id=\"%sX%d\">%d</int><int id=\"%sY%d\">%d</int>", kCurves[c], i,
                          int(r * kControl + 0.5), kCurves[c], i, int((1.0 - v) * kControl + 0.5));
            items += item;
        }
    }
    const std::string text =
        "<?xml version=\"1.0\"?><command><name>RawProcess</name><parameters>" + items + "</parameters></command>";
    return std::u16string(text.begin(), text.end());
}

// The RAW information of a decode: the decoder's name, the camera's
// white-balance multipliers and the orientation applied; with a sensor
// picture its facts, the picture unturned (its orientation still to be
// applied), and the camera-curve document in place of the name.
void FillRawInfo(RawImage& open, const MosaicFacts* mosaic, bool half)
{
    DecoderRawInfo& info = open.rawInfo;
    info = DecoderRawInfo{};
    info.flags = RAWINFO_NAME | RAWINFO_CAMERA | RAWINFO_ORIENTATION;
    info.decoderName = open.decoderName.c_str();
    open.developer->CameraMultipliers(info.cameraValues);
    info.orientation = open.orientation;
    if (!mosaic)
        return;
    if (open.cameraCurves.empty())
        open.cameraCurves = Bt709CurveDocument();
    info.decoderName = open.cameraCurves.c_str();
    info.flags |= RAWINFO_MATRIX | RAWINFO_TEXTS;
    std::copy(mosaic->multipliers, mosaic->multipliers + 4, info.cameraValues);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            info.matrix[i][j] = mosaic->cameraToXyz[i][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            info.cameraMatrix[i][j] = mosaic->cameraMatrix[i][j];
    info.g1 = 1;
    info.mosaicPattern = mosaic->pattern;
    info.colorCount = mosaic->colours;
    info.whiteLevel = mosaic->whiteLevel;
    info.flipVertical = 0;
    info.mosaicRowFactor = 1;
    info.mosaicColumnFactor = 1;
    info.scaleExponent = half ? 1 : 0;
}

// Whether a preview of w x h is enough for a box: as large as the picture
// fitted into the box.
bool Covers(const RawImage& open, int32_t w, int32_t h, int32_t boxWidth, int32_t boxHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0)
        return w >= open.width && h >= open.height;
    const double s = std::min({1.0, double(boxWidth) / open.width, double(boxHeight) / open.height});
    return w >= int32_t(open.width * s + 0.5) && h >= int32_t(open.height * s + 0.5);
}

// The page asked for: true into `preview` when it is the embedded preview.
// Asked with develop settings, the sensor picture (a mosaic at full size,
// the cells' four samples at half size when the box takes half the sensor)
// with its facts into `mosaic`, which the host develops; a sensor LibRaw
// has no mosaic of is developed here as without settings.
int32_t DecodePage(RawImage& open, const DecodeRequest& request, PackedDib& dib, bool& preview, MosaicFacts& mosaic,
                   bool& sensor, bool& half)
{
    preview = false;
    sensor = false;
    half = false;
    if (!open.pixelsReadable)
        return kUnsupported;
    Developer& d = *open.developer;
    if (request.developSettings || (request.flags & IDP_REQUEST_UNDEVELOPED))
    {
        half = request.mode == kModeHalf ||
               (request.mode != kModeFull && request.width > 0 && request.height > 0 &&
                request.width * 2 <= open.width && request.height * 2 <= open.height);
        const int32_t r = d.Mosaic(half, dib, mosaic);
        if (r == 0)
        {
            sensor = true;
            return 0;
        }
        if (r != kUnsupported)
            return r;
        half = false;
    }
    const int flip = open.flip;
    bool takePreview = request.mode == kModePreview;
    if (request.mode == kModeFitBox || request.mode == kModeThumbnail)
    {
        int32_t w = 0, h = 0;
        if (DecodePreview(d, 0, 0, dib, &w, &h) == 0)
        {
            if (flip == 5 || flip == 6)
                std::swap(w, h);
            takePreview = Covers(open, w, h, request.width, request.height);
        }
    }
    if (takePreview)
    {
        // The picture fitted into the box is what the preview has to give
        // (the rule it was taken by): the box for the DCT scaling, in the
        // preview's own orientation.
        int32_t bw = request.width, bh = request.height;
        if (bw > 0 && bh > 0 && open.width > 0 && open.height > 0)
        {
            const double s = std::min({1.0, double(bw) / open.width, double(bh) / open.height});
            bw = std::max(1, int32_t(open.width * s + 0.5));
            bh = std::max(1, int32_t(open.height * s + 0.5));
        }
        if (flip == 5 || flip == 6)
            std::swap(bw, bh);
        const int32_t r = DecodePreview(d, bw, bh, dib);
        if (r == 0)
        {
            if (!TurnDib(dib, flip))
                return kNoMemory;
            preview = true;
            return 0;
        }
        if (r == kNoMemory)
            return r;
        dib.Clear(); // no usable preview: developed at half size instead
    }
    return d.Develop(request.mode != kModeFull, dib);
}
} // namespace

RawImage::~RawImage() = default;

Bytes RawImage::Contents()
{
    std::call_once(contentsRead, [this] {
        if (!bytes.empty() || path.empty())
            return;
        try
        {
            if (vorstd::ReadWholeFile(path, owned))
                bytes = owned;
        }
        catch (const std::bad_alloc&)
        {
            owned.clear();
        }
    });
    return bytes;
}

const IDP_PlugInInfo& sensor::DecoderInfo()
{
    return kInfo;
}

int32_t sensor::ErrorText(int32_t code, char* buffer, int32_t bufferSize)
{
    const char* text = nullptr;
    switch (code)
    {
    case kNotARaw: text = "The file is not a camera raw picture this plug-in reads."; break;
    case kDamaged: text = "The raw data is damaged or incomplete."; break;
    case kCannotRead: text = "The file cannot be opened or read."; break;
    case kNoMemory: text = "There is not enough memory for the picture."; break;
    case kBadRequest: text = "The request names no source or a page that does not exist."; break;
    case kUnsupported: text = "This kind of raw picture is not supported."; break;
    case kNoPreview: text = "The file holds no preview picture."; break;
    case kCompanionFailed: text = "The XMP companion file could not be updated."; break;
    default: text = vorstd::EncoderErrorText(code); break;
    }
    if (!text || !buffer || bufferSize <= 0)
        return kBadRequest;
    std::snprintf(buffer, size_t(bufferSize), "%s", text);
    return 0;
}

namespace
{
// The XMP toolkit's starts of this module (its own properties and the host's
// mapping it links) are given back when the module goes, after both of its
// plug-in kinds are done with it.
struct XmpStartsGivenBack
{
    ~XmpStartsGivenBack()
    {
        vorstd::StopOwnXmp();
        XmpShutdown();
    }
} xmpStartsGivenBack;
} // namespace

extern "C" {

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*)
{
    return 0;
}

LPX_EXPORT int32_t IDP_Free(void)
{
    return 0;
}

LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** info)
{
    if (!info)
        return kBadRequest;
    *info = &kInfo;
    return 0;
}

LPX_EXPORT int32_t IDP_GetError(int32_t code, char* buffer, int32_t bufferSize)
{
    return ErrorText(code, buffer, bufferSize);
}

LPX_EXPORT int32_t IDP_OpenImage(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    const char* name = source ? static_cast<const char*>(source->name) : nullptr;
    return Open(source, name ? std::string(name) : std::string(), image);
}

LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    const LPX_WCHAR* name = source ? static_cast<const LPX_WCHAR*>(source->name) : nullptr;
    return Open(source, name ? vorstd::NarrowPath(name) : std::string(), image);
}

LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE image)
{
    delete static_cast<RawImage*>(image);
    return 0;
}

LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* info)
{
    if (!image || !info)
        return kBadRequest;
    info->flags &= ~IDP_IMAGEINFO_MULTIPAGE;
    info->pageCount = 1;
    info->memory = nullptr;
    info->values[0] = static_cast<RawImage*>(image)->formatId;
    return 0;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* info)
{
    if (!image || !info || page != 0)
        return kBadRequest;
    const RawImage& open = *static_cast<RawImage*>(image);
    info->width = open.width;
    info->height = open.height;
    info->bitsPerSample = 16;
    info->samplesPerPixel = 3;
    return 0;
}

// Developed pictures and previews come turned by the file's orientation.
LPX_EXPORT int32_t IDP_IsAutoRotated(LPX_HANDLE)
{
    return 1;
}

LPX_EXPORT int32_t IDP_GetRAWRotateInfo(LPX_HANDLE image, int32_t* degrees, int32_t* flip)
{
    if (!image)
        return kBadRequest;
    const RawImage& open = *static_cast<RawImage*>(image);
    if (degrees)
        *degrees = open.orientation;
    if (flip)
        *flip = open.flip;
    return 0;
}

LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result)
{
    if (!image || !request || !result)
        return kBadRequest;
    if (request->pageNumber != 0)
        return kBadRequest;
    RawImage& open = *static_cast<RawImage*>(image);
    PackedDib dib;
    bool preview = false, sensor = false, half = false;
    MosaicFacts mosaic;
    const int32_t r = DecodePage(open, *request, dib, preview, mosaic, sensor, half);
    if (r != 0)
        return r;
    result->picture = dib.Release();
    FillRawInfo(open, sensor ? &mosaic : nullptr, half);
    result->rawInfo = &open.rawInfo;
    result->flags |= IDP_RESULT_RAW_INFO;
    // A preview stands in for the picture: the host refines it later.
    if (preview)
        result->flags |= IDP_RESULT_DECODER_FLAG2;
    return 0;
}

} // extern "C"
