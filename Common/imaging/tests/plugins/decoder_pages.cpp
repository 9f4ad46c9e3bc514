// A decoder of small computed pictures with several pages, whose answers the
// image tests choose: refused opens, failing pages, every band delivery
// order, a band outside the picture, RAW information, metafile pages and
// 8-bit pages of grey steps or of colours from a colour table.
#include "Common/imaging/DecoderRawInfo.h"
#include "Common/plugins/PlugInInterface.h"
#include "TestPagesControl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Serves computed pictures through the decoder entries and lets tests steer the answers. Tests
// write the keys and read the counters through the TestPages exports; both are shared by all open
// images. IDP_OpenImageW turns a 20-byte header into an Open, whose pointer is the handle the
// other entries take until IDP_CloseImage deletes it. Whole-page and stepwise decodes draw through
// the same Pixel function, so they give the same picture. A step works only between a start and
// its stop.
std::atomic<int> keys[PAGES_KEY_COUNT];
std::atomic<int> counters[PAGES_COUNT_N];

const IDP_FormatInfoS formats[] = {
    {0, 0x475054, "Test pages", "TPG", "tpg\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 1, "Page test decoder", 0, 1, formats};

int metafileDummy = 0;
// One record for the whole plug-in: the next decode with a RAW orientation rewrites what an
// earlier result->rawInfo points to.
DecoderRawInfo rawInfo;
const LPX_WCHAR rawName[] = u"Test camera";

// The state behind an image handle. A page of -1 means no stepwise decode is under way; there is
// room for one at a time, and a new start replaces the old one's state.
struct Open
{
    int32_t width = 0, height = 0, pages = 0, bits = 24;
    // A stepwise decode under way.
    int32_t page = -1;
    uint32_t order = 0;
    int32_t next = 0;        // bands handed out
    int32_t lineCount = 0;   // lines (rows or columns) in the picture
    int32_t lineBytes = 0;   // bytes of one delivered line, padded to 4
    std::vector<uint8_t> band;
};

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Pixel(const Open& o, int page, int x, int y, uint8_t* out)
{
    uint8_t bgr[3];
    TestPixel(page, o.bits, x, y, bgr);
    // An 8-bit pixel takes a single byte; TestPixel gives three equal values there, so the first
    // serves as the index.
    if (o.bits == 8)
        out[0] = bgr[0];
    else
        std::memcpy(out, bgr, 3);
}

// Entry i of an 8-bit page's colour table: a grey step, or on palette pages
// the entry of TestPaletteColour.
void ColourOf(int i, uint8_t* quad)
{
    // The same index shows differently: 10 is grey 10, 10, 10 without the key, and blue 245, green
    // 31, red 69 with it.
    if (keys[PAGES_PALETTE].load())
        TestPaletteColour(i, quad);
    else
        quad[0] = quad[1] = quad[2] = uint8_t(i);
    quad[3] = 0;
}

// The develop settings of the last decode request ("" for none) and the
// size it asked for.
char lastDevelop[256];
std::atomic<int32_t> lastWidth{0}, lastHeight{0};
void RecordDevelop(const DecodeRequest* request)
{
    const char* text = request && request->developSettings ? request->developSettings : "";
    std::strncpy(lastDevelop, text, sizeof lastDevelop - 1);
    lastDevelop[sizeof lastDevelop - 1] = 0;
    if (request)
    {
        lastWidth = request->width;
        lastHeight = request->height;
    }
}

int32_t Fails(int32_t page)
{
    // A failure needs both keys: with PAGES_FAIL_RESULT at 0 even the matching page decodes.
    // Callers reject negative pages first, so -1 matches none.
    return keys[PAGES_FAIL_PAGE].load() == page ? keys[PAGES_FAIL_RESULT].load() : 0;
}
} // namespace

extern "C" {

LPX_EXPORT void TestPagesSet(int key, int value)
{
    if (key >= 0 && key < PAGES_KEY_COUNT)
        keys[key] = value;
}

LPX_EXPORT int TestPagesCounter(int which)
{
    return which >= 0 && which < PAGES_COUNT_N ? counters[which].load() : -1;
}

LPX_EXPORT const char* TestPagesLastDevelop()
{
    return lastDevelop;
}

// The width and height the last whole-page decode request asked for.
LPX_EXPORT void TestPagesLastRequestSize(int32_t* width, int32_t* height)
{
    *width = lastWidth.load();
    *height = lastHeight.load();
}

LPX_EXPORT void TestPagesReset()
{
    lastDevelop[0] = 0;
    lastWidth = lastHeight = 0;
    for (auto& k : keys)
        k = 0;
    // Page 0 is a real page, so "none" has to be -1. The other defaults deliver rows from the top
    // in bands of three.
    keys[PAGES_FAIL_PAGE] = -1;
    keys[PAGES_FAIL_RESULT] = -11;
    keys[PAGES_ORDER] = 1;
    keys[PAGES_BAND_LINES] = 3;
    for (auto& c : counters)
        c = 0;
}

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*)
{
    return 0;
}

LPX_EXPORT int32_t IDP_Free()
{
    return 0;
}

LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}

LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    ++counters[PAGES_COUNT_OPEN_TRIED];
    if (int32_t r = keys[PAGES_OPEN_RESULT].load())
        return r;
    if (!source || !source->data || source->size < 20)
        return -1000;
    uint32_t present = 0;
    if (source->available && !source->available(source->context, 20, &present))
        return -1000;
    const uint8_t* p = static_cast<const uint8_t*>(source->data);
    if (std::memcmp(p, "LTPG", 4) != 0)
        return -1000;
    Open* o = new Open;
    o->width = int32_t(Read32(p + 4));
    o->height = int32_t(Read32(p + 8));
    o->pages = int32_t(Read32(p + 12));
    o->bits = Read32(p + 16) == 8 ? 8 : 24;
    // Keeps the size arithmetic within int32_t: the largest page, 4096 by 4096 at 24 bits, takes
    // 12288 * 4096 = 50331648 bytes. Header values of 2^31 or more have turned negative and fail
    // here too.
    if (o->width <= 0 || o->height <= 0 || o->width > 4096 || o->height > 4096 || o->pages <= 0)
    {
        delete o;
        return -1000;
    }
    *image = o;
    ++counters[PAGES_COUNT_OPEN];
    return 0;
}

LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE image)
{
    delete static_cast<Open*>(image);
    ++counters[PAGES_COUNT_CLOSE];
    return 0;
}

LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* out)
{
    if (int32_t r = keys[PAGES_IMAGEINFO_RESULT].load())
        return r;
    const Open* o = static_cast<Open*>(image);
    constexpr uint32_t kDocumentPages = 0x01u;
    const uint32_t several = keys[PAGES_DOCUMENT].load() ? kDocumentPages : IDP_IMAGEINFO_MULTIPAGE;
    // Keeps just the caller's ASK bits; a single-page file gets neither multi-page flag, whatever
    // PAGES_DOCUMENT says.
    out->flags = (out->flags & IDP_IMAGEINFO_ASK) | (o->pages > 1 ? several : 0u);
    out->values[0] = 0x475054;
    out->values[1] = uint32_t(o->width);
    out->values[2] = uint32_t(o->height);
    out->values[3] = 8;
    out->values[4] = o->bits == 8 ? 1 : 3;
    out->pageCount = o->pages;
    out->memory = nullptr;
    return 0;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* out)
{
    const Open* o = static_cast<Open*>(image);
    if (page < 0 || page >= o->pages)
        return -9;
    out->width = o->width;
    out->height = o->height;
    out->bitsPerSample = 8;
    out->samplesPerPixel = o->bits == 8 ? 1 : 3;
    if (o->bits == 8 && !keys[PAGES_PALETTE].load())
        out->flags |= IDP_PAGEINFO_GREY;
    if (keys[PAGES_METAFILE].load())
        out->flags |= IDP_PAGEINFO_SCALABLE;
    return 0;
}

LPX_EXPORT int32_t IDP_IsAutoRotated(LPX_HANDLE)
{
    return 1;
}

LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result)
{
    const Open* o = static_cast<Open*>(image);
    // Recorded before the page is checked, so a test also sees what a refused or failing decode
    // asked for.
    RecordDevelop(request);
    const int32_t page = request->pageNumber;
    if (page < 0 || page >= o->pages)
        return -9;
    if (int32_t r = Fails(page))
        return r;
    ++counters[PAGES_COUNT_DECODE];
    if (keys[PAGES_METAFILE].load())
    {
        result->metafile = &metafileDummy;
        return 0;
    }
    const int colours = o->bits == 8 ? 256 : 0;
    // Rows are padded to 4 bytes as in a Windows bitmap: 5 pixels at 24 bits are 15 bytes and take
    // 16.
    const size_t stride = ((size_t(o->width) * size_t(o->bits) / 8 + 3) / 4) * 4;
    const size_t bytes = 40 + 4 * size_t(colours) + stride * size_t(o->height);
    // calloc leaves the row padding zero. The plug-in keeps no pointer to the block, so it belongs
    // to whoever takes result->picture.
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, bytes));
    if (!block)
        return -1003;
    int32_t header[10] = {40, o->width, o->height, 0, 0, 0, int32_t(stride * size_t(o->height)), 0, 0, colours};
    std::memcpy(block, header, sizeof header);
    // The fourth int of the header spans the 16-bit plane and bit counts. They are set as bytes
    // after the copy, which would otherwise overwrite them with zeros.
    block[12] = 1; // planes
    block[14] = uint8_t(o->bits);
    for (int i = 0; i < colours; ++i)
        ColourOf(i, block + 40 + 4 * i);
    uint8_t* pixels = block + 40 + 4 * colours;
    for (int y = 0; y < o->height; ++y)
    {
        uint8_t* row = pixels + size_t(o->height - 1 - y) * stride; // bottom-up
        for (int x = 0; x < o->width; ++x)
            Pixel(*o, page, x, y, row + x * (o->bits / 8));
    }
    result->picture = block;
    if (int32_t orientation = keys[PAGES_RAW_ORIENTATION].load())
    {
        std::memset(&rawInfo, 0, sizeof rawInfo);
        rawInfo.flags = RAWINFO_NAME | RAWINFO_CAMERA | RAWINFO_ORIENTATION;
        rawInfo.decoderName = rawName;
        for (int i = 0; i < 4; ++i)
            rawInfo.cameraValues[i] = 1.5f + float(i);
        rawInfo.orientation = orientation;
        rawInfo.m1 = 7;
        result->flags |= 0x01;
        result->rawInfo = &rawInfo;
    }
    return 0;
}

LPX_EXPORT int32_t IDP_PageDecodeStart(LPX_HANDLE image, const DecodeRequest* request, DecodeStartInfo* start)
{
    Open* o = static_cast<Open*>(image);
    const int32_t page = request->pageNumber;
    if (page < 0 || page >= o->pages)
        return -9;
    const uint32_t order = uint32_t(keys[PAGES_ORDER].load());
    if (order == 0)
        return -4;
    if (int32_t r = Fails(page))
        return r;
    o->page = page;
    // The order is fixed for the whole decode: a later change of PAGES_ORDER waits for the next
    // start, while the band size and bad-band keys are read during the steps.
    o->order = order;
    o->next = 0;
    // 0x0C covers the two column orders, 4 and 8. There a line is a column: a page 10 wide and 6
    // high has 10 lines of 6 pixels, each padded from 18 to 20 bytes at 24 bits.
    const bool columns = (order & 0x0C) != 0;
    o->lineCount = columns ? o->width : o->height;
    const int32_t length = columns ? o->height : o->width;
    o->lineBytes = ((length * (o->bits / 8)) + 3) / 4 * 4;
    // Room for every line, so a band fits however large PAGES_BAND_LINES is. Each step fills the
    // buffer from its start again, so a band's data lasts only until the next step.
    o->band.assign(size_t(o->lineBytes) * size_t(o->lineCount), 0);
    start->flags = order;
    start->width = o->width;
    start->height = o->height;
    start->bitsPerPixel = o->bits;
    start->paletteEntries = o->bits == 8 ? 256 : 0;
    for (int i = 0; i < start->paletteEntries; ++i)
        ColourOf(i, start->palette[i]);
    ++counters[PAGES_COUNT_START];
    return 0;
}

LPX_EXPORT int32_t IDP_PageDecodeStep(LPX_HANDLE image, DecodeBand* band)
{
    Open* o = static_cast<Open*>(image);
    if (o->page < 0)
        return -1004;
    const int32_t step = keys[PAGES_BAND_LINES].load() > 0 ? keys[PAGES_BAND_LINES].load() : 1;
    const int32_t px = o->bits / 8;
    // The zeros are needed: the row bands below leave left at 0 and the column bands leave top at
    // 0.
    std::memset(band, 0, sizeof *band);
    band->linesTotal = o->lineCount;
    // Passes count the lines of every page, so they measure a multi-page decode.
    band->passesTotal = o->pages * o->lineCount;
    // This order ignores PAGES_BAND_LINES and PAGES_BAD_BAND.
    if (o->order & 0x10)
    {
        // One line a band: the even lines first, then the odd ones.
        const int32_t half = (o->lineCount + 1) / 2;
        const int32_t k = o->next;
        if (k >= o->lineCount)
            return -1004;
        // With 5 lines half is 3, so k = 0 to 4 gives rows 0, 2, 4, 1, 3.
        const int32_t line = k < half ? 2 * k : 2 * (k - half) + 1;
        uint8_t* dst = o->band.data();
        for (int x = 0; x < o->width; ++x)
            Pixel(*o, o->page, x, line, dst + x * px);
        band->left = 0;
        band->right = o->width;
        band->top = line;
        band->bottom = line + 1;
        band->data = dst;
        band->linesDone = ++o->next;
        band->passesDone = o->page * o->lineCount + o->next;
        return 0;
    }
    const int32_t first = o->next;
    // The last band is cut to what is left: 10 lines in threes come as 3, 3, 3, 1, and the step
    // after that finds n = 0 and fails.
    const int32_t n = first + step <= o->lineCount ? step : o->lineCount - first;
    if (n <= 0)
        return -1004;
    for (int32_t i = 0; i < n; ++i)
    {
        uint8_t* dst = o->band.data() + size_t(i) * size_t(o->lineBytes);
        const int32_t k = first + i; // k-th line in delivery order
        if (o->order & 0x01)
            for (int x = 0; x < o->width; ++x)
                Pixel(*o, o->page, x, k, dst + x * px);
        else if (o->order & 0x02)
            for (int x = 0; x < o->width; ++x)
                Pixel(*o, o->page, x, o->height - 1 - k, dst + x * px);
        else
        {
            const int32_t column = (o->order & 0x04) ? k : o->width - 1 - k;
            for (int y = 0; y < o->height; ++y)
                Pixel(*o, o->page, column, y, dst + y * px);
        }
    }
    if (o->order & 0x01)
    {
        band->top = first;
        band->bottom = first + n;
        band->right = o->width;
    }
    else if (o->order & 0x02)
    {
        band->top = o->height - first - n;
        band->bottom = o->height - first;
        band->right = o->width;
    }
    else
    {
        // The rectangle is in page coordinates, the data in delivery order. From the right on a
        // page 10 wide, the first band of 3 has left 7 and right 10, yet its first line is column
        // 9.
        band->left = (o->order & 0x04) ? first : o->width - first - n;
        band->right = band->left + n;
        band->bottom = o->height;
    }
    band->data = o->band.data();
    // Spoils each band after the first, so a decode is already under way when the host meets one.
    if (o->next > 0)
        switch (keys[PAGES_BAD_BAND].load())
        {
        case 1: band->right = o->width + 1; break;
        case 2: band->bottom = o->height + 1; break;
        case 3: band->top = -1; break;
        case 4: band->left = -1; break;
        case 5: band->data = nullptr; break;
        default: break;
        }
    o->next = first + n;
    band->linesDone = o->next;
    // On page 1 of three 10-line pages, three lines in, this is 10 + 3 = 13 of 30.
    band->passesDone = o->page * o->lineCount + o->next;
    return 0;
}

LPX_EXPORT int32_t IDP_PageDecodeStop(LPX_HANDLE image)
{
    Open* o = static_cast<Open*>(image);
    o->page = -1;
    ++counters[PAGES_COUNT_STOP];
    return 0;
}

} // extern "C"
