// LibRaw over the bytes of one open image. LibRaw (the reentrant library)
// keeps all its state in its object, so decode threads each work on their
// own image without a lock.
#include "Sensor.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <type_traits>
#include <utility>

namespace sensor
{
namespace
{
// LibRaw with the offset of the preview it found, which it keeps to itself.
class Raw : public LibRaw
{
public:
    Raw() : LibRaw(LIBRAW_OPTIONS_NONE) {}
    INT64 PreviewOffset() const { return libraw_internal_data.internal_data.toffset; }
};

int32_t Mapped(int code)
{
    switch (code)
    {
    case LIBRAW_SUCCESS: return 0;
    case LIBRAW_FILE_UNSUPPORTED: return kNotARaw;
    case LIBRAW_UNSUFFICIENT_MEMORY:
    case LIBRAW_TOO_BIG: return kNoMemory;
    case LIBRAW_NO_THUMBNAIL: return kNoPreview;
    case LIBRAW_UNSUPPORTED_THUMBNAIL: return kNoPreview;
    case LIBRAW_IO_ERROR:
    case LIBRAW_DATA_ERROR:
    case LIBRAW_INPUT_CLOSED: return kDamaged;
    case LIBRAW_REQUEST_FOR_NONEXISTENT_IMAGE:
    case LIBRAW_OUT_OF_ORDER_CALL: return kBadRequest;
    case LIBRAW_CANCELLED_BY_CALLBACK: return kDamaged;
    default: return code < 0 ? kUnsupported : 0;
    }
}

void Limit(Raw& raw)
{
    raw.imgdata.params.max_raw_memory_mb = kMaxRawMemoryMb;
}

// LibRaw objects are large (about 750 KB, cleared as they are made): a few
// are kept for the next images, emptied, instead of being made anew for each
// (a thumbnail from a preview costs a tenth less). The lock is held only to
// take or give one.
//
// The pool has no destructor, so an image closed while the process ends
// still gives its object back; what it keeps is deleted when the module is
// unloaded (and at the process's end), and it goes on working after that.
class RawPool
{
public:
    std::unique_ptr<Raw> Take()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (count > 0)
                return std::unique_ptr<Raw>(std::exchange(kept[--count], nullptr));
        }
        return std::unique_ptr<Raw>(new (std::nothrow) Raw);
    }
    void Give(std::unique_ptr<Raw> raw)
    {
        if (!raw)
            return;
        raw->recycle();
        std::lock_guard<std::mutex> hold(lock);
        if (count < kKept)
            kept[count++] = raw.release();
    }
    // Deletes the objects kept.
    void Empty()
    {
        Raw* taken[kKept] = {};
        size_t n = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (; count > 0; ++n)
                taken[n] = std::exchange(kept[--count], nullptr);
        }
        for (size_t i = 0; i < n; ++i)
            delete taken[i];
    }

private:
    static constexpr size_t kKept = 4;
    std::mutex lock;
    Raw* kept[kKept] = {};
    size_t count = 0;
};
static_assert(std::is_trivially_destructible_v<RawPool>, "the pool outlives the module's other objects");

constinit RawPool sharedPool;

// Empties the pool as the module unloads: its own static data, which holds
// the objects, goes with it.
struct EmptyPoolOnUnload
{
    ~EmptyPoolOnUnload() { sharedPool.Empty(); }
} emptyPoolOnUnload;

// A LibRaw object taken from the pool, given back when let go of.
struct PooledRaw
{
    void operator()(Raw* raw) const { sharedPool.Give(std::unique_ptr<Raw>(raw)); }
};
using RawPtr = std::unique_ptr<Raw, PooledRaw>;

RawPtr TakeRaw()
{
    RawPtr raw(sharedPool.Take().release());
    if (raw)
    {
        // Settings a former image left are put back to LibRaw's.
        raw->imgdata.params.use_camera_wb = 0;
        raw->imgdata.params.output_bps = 8;
        raw->imgdata.params.half_size = 0;
        Limit(*raw);
    }
    return raw;
}
} // namespace

struct Developer::State
{
    RawPtr raw; // the opened file, for its facts
    Bytes bytes;              // a memory source
    std::string path;         // or a file
    uint64_t size = 0;        // of either
    // The preview, read once (LibRaw keeps its bytes, JPEG or RGB lines).
    bool previewRead = false;
    int32_t previewResult = 0;
    Bytes preview;
    int32_t previewWidth = 0, previewHeight = 0;
    int previewBits = 0;

    // Opens the source in a LibRaw object.
    int Open(Raw& raw) const
    {
        if (!path.empty())
            return raw.open_file(path.c_str());
        // LibRaw reads the buffer only; its signature takes it writable.
        return raw.open_buffer(const_cast<uint8_t*>(bytes.data()), bytes.size());
    }
};

Developer::Developer() : state(new State) {}

Developer::~Developer() = default;

int32_t Developer::Open(Bytes bytes)
{
    state->bytes = bytes;
    state->path.clear();
    state->size = bytes.size();
    return OpenSource();
}

int32_t Developer::OpenFile(const std::string& path)
{
    struct stat file;
    if (path.empty() || ::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return kCannotRead;
    state->bytes = Bytes();
    state->path = path;
    state->size = uint64_t(file.st_size);
    return OpenSource();
}

int32_t Developer::OpenSource()
{
    state->raw = TakeRaw();
    if (!state->raw)
        return kNoMemory;
    Raw& raw = *state->raw;
    if (state->size == 0)
        return kNotARaw;
    const int r = state->Open(raw);
    if (r != LIBRAW_SUCCESS)
        return Mapped(r) == 0 ? kNotARaw : Mapped(r);
    if (raw.imgdata.idata.raw_count == 0 || raw.imgdata.sizes.width == 0 || raw.imgdata.sizes.height == 0)
        return kNotARaw;
    return 0;
}

int32_t Developer::RawWidth() const
{
    return state->raw ? int32_t(state->raw->imgdata.sizes.width) : 0;
}

int32_t Developer::RawHeight() const
{
    return state->raw ? int32_t(state->raw->imgdata.sizes.height) : 0;
}

int Developer::Flip() const
{
    return state->raw ? state->raw->imgdata.sizes.flip : 0;
}

std::string Developer::Make() const
{
    if (!state->raw)
        return {};
    const char* m = state->raw->imgdata.idata.make;
    return std::string(m, strnlen(m, sizeof state->raw->imgdata.idata.make));
}

std::string Developer::Model() const
{
    if (!state->raw)
        return {};
    const char* m = state->raw->imgdata.idata.model;
    return std::string(m, strnlen(m, sizeof state->raw->imgdata.idata.model));
}

unsigned Developer::DngVersion() const
{
    return state->raw ? state->raw->imgdata.idata.dng_version : 0;
}

void Developer::CameraMultipliers(float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = state->raw ? state->raw->imgdata.color.cam_mul[i] : 0.0f;
}

int32_t Developer::Develop(bool half, PackedDib& dib)
{
    if (!state->raw)
        return kBadRequest;
    // An object of its own: the opened one keeps the file's facts, and
    // LibRaw's unpacked data belong to one processing.
    RawPtr work = TakeRaw();
    if (!work)
        return kNoMemory;
    Raw& raw = *work;
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.output_bps = 16;
    raw.imgdata.params.half_size = half ? 1 : 0;
    int r = state->Open(raw);
    if (r == LIBRAW_SUCCESS)
        r = raw.unpack();
    if (r == LIBRAW_SUCCESS)
        r = raw.dcraw_process();
    if (r != LIBRAW_SUCCESS)
        return Mapped(r) ? Mapped(r) : kDamaged;
    int error = 0;
    libraw_processed_image_t* image = raw.dcraw_make_mem_image(&error);
    if (!image)
        return error ? (Mapped(error) ? Mapped(error) : kDamaged) : kNoMemory;
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> held(image,
                                                                                      &LibRaw::dcraw_clear_mem);
    if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 16 || (image->colors != 3 && image->colors != 1))
        return kUnsupported;
    const int32_t w = image->width, h = image->height;
    if (!dib.Create(w, h, 64))
        return kNoMemory;
    const uint16_t* in = reinterpret_cast<const uint16_t*>(image->data);
    const int colours = image->colors;
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* line = dib.Line(y);
        const uint16_t* p = in + size_t(y) * size_t(w) * size_t(colours);
        for (int32_t x = 0; x < w; ++x, p += colours)
        {
            const uint16_t rgb[4] = {p[0], colours == 3 ? p[1] : p[0], colours == 3 ? p[2] : p[0], 0};
            std::memcpy(line + size_t(x) * 8, rgb, 8); // little-endian words, as the host reads them
        }
    }
    return 0;
}

int32_t Developer::Preview(Bytes& data, int32_t& bitmapWidth, int32_t& bitmapHeight, int& bitmapBits)
{
    data = Bytes();
    bitmapWidth = bitmapHeight = 0;
    bitmapBits = 0;
    if (!state->raw)
        return kBadRequest;
    State& s = *state;
    if (!s.previewRead)
    {
        s.previewRead = true;
        s.previewResult = ReadPreview();
    }
    if (s.previewResult != 0)
        return s.previewResult;
    data = s.preview;
    bitmapWidth = s.previewWidth;
    bitmapHeight = s.previewHeight;
    bitmapBits = s.previewBits;
    return 0;
}

int32_t Developer::ReadPreview()
{
    State& s = *state;
    Raw& raw = *s.raw;
    const libraw_thumbnail_t& t = raw.imgdata.thumbnail;
    const uint64_t offset = uint64_t(raw.PreviewOffset());
    // The preview must lie within the file.
    if (raw.PreviewOffset() <= 0 || offset + uint64_t(t.tlength) > s.size)
        return kNoPreview;
    const int r = raw.unpack_thumb();
    if (r != LIBRAW_SUCCESS)
        return Mapped(r) ? Mapped(r) : kNoPreview;
    if (!t.thumb || t.tlength == 0)
        return kNoPreview;
    switch (t.tformat)
    {
    case LIBRAW_THUMBNAIL_JPEG: break;
    case LIBRAW_THUMBNAIL_BITMAP:
        if (t.tcolors != 3 || uint64_t(t.twidth) * t.theight * 3 > t.tlength)
            return kNoPreview;
        s.previewWidth = t.twidth;
        s.previewHeight = t.theight;
        s.previewBits = 8;
        break;
    default: return kNoPreview;
    }
    s.preview = Bytes(reinterpret_cast<const uint8_t*>(t.thumb), t.tlength);
    return 0;
}

int32_t DecodePreview(Developer& developer, int32_t boxWidth, int32_t boxHeight, PackedDib& dib, int32_t* width,
                      int32_t* height)
{
    Bytes bytes;
    int32_t bw = 0, bh = 0;
    int bits = 0;
    const int32_t r = developer.Preview(bytes, bw, bh, bits);
    if (r != 0)
        return r;
    if (bits == 0)
    {
        std::unique_ptr<vorstd::FormatDecoder> jpeg = vorstd::MakeJpegDecoder(bytes);
        if (!jpeg)
            return kNoMemory;
        if (jpeg->Open() != 0)
            return kNoPreview;
        vorstd::PageFacts facts;
        if (jpeg->Facts(0, facts) != 0)
            return kNoPreview;
        if (width)
            *width = facts.width;
        if (height)
            *height = facts.height;
        if (width || height)
            return 0;
        vorstd::DecodeAsk ask;
        ask.width = boxWidth;
        ask.height = boxHeight;
        const int32_t d = jpeg->Decode(0, ask, dib);
        if (d != 0 || dib.Empty())
            return d != 0 ? d : kNoPreview;
        if (dib.Bits() == 8)
        {
            // A grey preview goes out in colour like the developed picture.
            PackedDib colour;
            if (!colour.Create(dib.Width(), dib.Height(), 24))
                return kNoMemory;
            for (int32_t y = 0; y < dib.Height(); ++y)
                for (int32_t x = 0; x < dib.Width(); ++x)
                    std::memset(colour.Line(y) + 3 * size_t(x), dib.Line(y)[x], 3);
            dib.Clear();
            dib.Swap(colour);
        }
        return 0;
    }
    if (width)
        *width = bw;
    if (height)
        *height = bh;
    if (width || height)
        return 0;
    if (!dib.Create(bw, bh, 24))
        return kNoMemory;
    for (int32_t y = 0; y < bh; ++y)
    {
        const uint8_t* p = bytes.data() + size_t(y) * size_t(bw) * 3;
        uint8_t* q = dib.Line(y);
        for (int32_t x = 0; x < bw; ++x, p += 3, q += 3)
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
    }
    return 0;
}

bool TurnDib(PackedDib& dib, int flip)
{
    // LibRaw's codes as the EXIF orientations of the same turns.
    switch (flip)
    {
    case 3: return vorstd::OrientDib(dib, 3);
    case 5: return vorstd::OrientDib(dib, 8);
    case 6: return vorstd::OrientDib(dib, 6);
    default: return true;
    }
}
} // namespace sensor
