// LibRaw over the bytes of one open image. LibRaw (the reentrant library)
// keeps all its state in its object, so decode threads each work on their
// own image without a lock.
#include "Sensor.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace sensor
{
namespace
{
// LibRaw with the offset of the preview it found, which it keeps to itself,
// and the developed picture written straight into the host's 64-bit DIB.
class Raw : public LibRaw
{
public:
    Raw() : LibRaw(LIBRAW_OPTIONS_NONE) {}
    INT64 PreviewOffset() const { return libraw_internal_data.internal_data.toffset; }
    // The full develop's picture size before turning, as LibRaw's own
    // sizing gives it: a Fuji SuperCCD's sensor rows turned back by 45
    // degrees, non-square pixels stretched. What that sizing changes is put
    // back, so the object still opens its preview and unpacks.
    void DevelopedSize(int32_t& width, int32_t& height)
    {
        const libraw_image_sizes_t sizes = imgdata.sizes;
        const libraw_internal_output_params_t output = libraw_internal_data.internal_output_params;
        const unsigned progress = imgdata.progress_flags;
        if (adjust_sizes_info_only() == LIBRAW_SUCCESS)
        {
            const bool across = imgdata.sizes.flip & 4; // the sizing turned them
            width = across ? imgdata.sizes.iheight : imgdata.sizes.iwidth;
            height = across ? imgdata.sizes.iwidth : imgdata.sizes.iheight;
        }
        else
        {
            width = sizes.width;
            height = sizes.height;
        }
        imgdata.sizes = sizes;
        libraw_internal_data.internal_output_params = output;
        imgdata.progress_flags = progress;
    }

    // After dcraw_process: the picture as LibRaw's own output step makes its
    // 16-bit bitmaps (the output curve over the white point its histogram
    // gives, turned by the orientation), four samples a pixel into `dib`.
    // The unpacked sensor data goes first, and LibRaw's image gives its rows
    // back to the system as they are written, so the picture is never held
    // twice at its full size.
    int32_t WriteDeveloped(PackedDib& dib);
    // Has the next dcraw_process let go of the unpacked sensor data once
    // its image holds them (before the colours are scaled), so that the
    // interpolation never runs beside both; they cannot be processed again.
    void DropSensorDataWhenCopied(bool drop)
    {
        constexpr process_step_callback kDrop = [](void* self) {
            static_cast<Raw*>(static_cast<LibRaw*>(self))->DropSensorData();
        };
        callbacks.pre_scalecolors_cb = drop ? kDrop : nullptr;
    }

private:
    void DropSensorData();
    void MakeOutputCurve();
    // Hands the whole pages of [from, to) of LibRaw's image back to the
    // system; nothing reads them again (they would read as zeros).
    static void GiveBack(const void* from, const void* to);
    // Asks for large pages for [from, to) of a picture about to be written.
    static void GiveLargePages(void* from, const void* to);
    static constexpr int32_t kWriteThreads = 4;
};

void Raw::DropSensorData()
{
    // Its pages go back to the system; the block itself stays LibRaw's,
    // freed with the object's other memory (freeing it here would raise the
    // C library's threshold for mapping large blocks, and the interpolation's
    // buffers would then stay in the heap after it).
    const libraw_rawdata_t& d = imgdata.rawdata;
    const size_t bytes = size_t(d.sizes.raw_pitch) * d.sizes.raw_height;
    if (d.raw_alloc && bytes > 0)
        GiveBack(d.raw_alloc, static_cast<const uint8_t*>(d.raw_alloc) + bytes);
}

void Raw::MakeOutputCurve()
{
    const auto histogram = libraw_internal_data.output_data.histogram;
    if (!histogram)
        return;
    const libraw_output_params_t& o = imgdata.params;
    constexpr int kTop = 0x2000, kBottom = 32;
    int white = kTop;
    int share = int(imgdata.sizes.width * imgdata.sizes.height * o.auto_bright_thr);
    if (libraw_internal_data.internal_output_params.fuji_width)
        share /= 2;
    // The brightest level that more than the share of pixels reach, in
    // the brightest colour; a fixed white with highlights rebuilt or
    // brightening off.
    if (!((o.highlight & ~2) || o.no_auto_bright))
    {
        white = 0;
        for (int c = 0; c < imgdata.idata.colors; ++c)
        {
            int level = kTop, total = 0;
            while (--level > kBottom)
                if ((total += histogram[c][level]) > share)
                    break;
            white = std::max(white, level);
        }
    }
    gamma_curve(o.gamm[0], o.gamm[1], 2, int((white << 3) / o.bright));
}

void Raw::GiveLargePages(void* from, const void* to)
{
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (uintptr_t(from) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(to) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void Raw::GiveBack(const void* from, const void* to)
{
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (uintptr_t(from) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(to) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

int32_t Raw::WriteDeveloped(PackedDib& dib)
{
    libraw_image_sizes_t& s = imgdata.sizes;
    const int colours = imgdata.idata.colors;
    if (!imgdata.image ||
        (imgdata.progress_flags & LIBRAW_PROGRESS_THUMB_MASK) < LIBRAW_PROGRESS_PRE_INTERPOLATE)
        return kBadRequest;
    if (imgdata.params.output_bps != 16 || (colours != 3 && colours != 1))
        return kUnsupported;
    MakeOutputCurve();
    const bool across = s.flip & 4;
    const int32_t w = across ? s.height : s.width, h = across ? s.width : s.height;
    if (!dib.Create(w, h, 64))
        return kNoMemory;
    // LibRaw's geometry while it writes: the image is width x height, its
    // index turned by the orientation.
    const ushort keptWidth = s.iwidth, keptHeight = s.iheight, width = s.width, height = s.height;
    s.iwidth = width;
    s.iheight = height;
    if (across)
        std::swap(s.width, s.height);
    const int first = flip_index(0, 0);
    const int columnStep = flip_index(0, 1) - first;
    const int rowStep = flip_index(1, 0) - flip_index(0, s.width);
    const ushort* curve = imgdata.color.curve;
    const ushort(*image)[4] = imgdata.image;
    const size_t rowBytes = size_t(width) * sizeof *image;
    const uint8_t* const start = reinterpret_cast<const uint8_t*>(image);
    const uint8_t* const end = start + rowBytes * height;
    const bool turned = s.flip & 2;
    // The picture's rows [from, to): each pixel through the curve, little-
    // endian words, red first, as the host reads them (a grey picture goes
    // out in colour). A row of the picture is a row of the image unless it
    // is turned by a quarter (then every row reads a column and the image
    // goes whole): the image rows written are given back in runs.
    const auto writeRows = [&](int32_t from, int32_t to) {
        constexpr int32_t kRun = 32;
        int offset = first + from * (w * columnStep + rowStep);
        for (int32_t y = from; y < to; ++y, offset += rowStep)
        {
            uint16_t* out = reinterpret_cast<uint16_t*>(dib.Line(y));
            if (colours == 3)
                for (int32_t x = 0; x < w; ++x, offset += columnStep, out += 4)
                {
                    const ushort* p = image[offset];
                    out[0] = curve[p[0]];
                    out[1] = curve[p[1]];
                    out[2] = curve[p[2]];
                    out[3] = 0;
                }
            else
                for (int32_t x = 0; x < w; ++x, offset += columnStep, out += 4)
                {
                    const ushort v = curve[image[offset][0]];
                    out[0] = out[1] = out[2] = v;
                    out[3] = 0;
                }
            if (!across && ((y + 1 - from) % kRun == 0 || y + 1 == to))
            {
                if (turned)
                    GiveBack(end - rowBytes * size_t(y + 1), end - rowBytes * size_t(from));
                else
                    GiveBack(start + rowBytes * size_t(from), start + rowBytes * size_t(y + 1));
            }
        }
    };
    // The DIB's memory comes in large pages where the system offers them:
    // far fewer faults for a picture of tens of megabytes.
    GiveLargePages(dib.Line(h - 1), dib.Line(0) + dib.Stride());
    // Bands of rows on a few threads of the call's own (the module may be
    // unloaded, so nothing is left running).
    const int32_t bands = std::clamp(int32_t(std::thread::hardware_concurrency()), 1, kWriteThreads);
    std::vector<std::thread> helpers;
    const auto bandStart = [&](int32_t band) { return int32_t(int64_t(h) * band / bands); };
    for (int32_t band = 1; band < bands; ++band)
    {
        try
        {
            helpers.emplace_back(writeRows, bandStart(band), bandStart(band + 1));
        }
        catch (const std::system_error&)
        {
            writeRows(bandStart(band), bandStart(band + 1)); // no thread: written here
        }
    }
    writeRows(0, bandStart(1));
    for (std::thread& t : helpers)
        t.join();
    s.iwidth = keptWidth;
    s.iheight = keptHeight;
    s.width = width;
    s.height = height;
    return 0;
}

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

// The stream LibRaw reads a file's facts and preview through: its buffered
// C stream, whose seeks within the buffer need no system call (LibRaw's
// default file stream seeks and reads the file anew for each: about 500
// seeks and 150 reads to open a camera file and take its preview). The
// develop reads the file through the default stream, which unpacks the
// sensor data faster.
using StreamPtr = std::unique_ptr<LibRaw_abstract_datastream>;

struct Developer::State
{
    StreamPtr stream; // the file as `raw` reads it; goes after it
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
    int32_t developedWidth = 0, developedHeight = 0; // before turning

    // Opens the source in a LibRaw object; a file for its facts through a
    // stream of its own, which must outlive the object's use of it, or for
    // a develop (no stream given) through LibRaw's default one.
    int Open(Raw& raw, StreamPtr* fileStream) const
    {
        if (!path.empty() && !fileStream)
            return raw.open_file(path.c_str());
        if (!path.empty())
        {
            fileStream->reset(new (std::nothrow) LibRaw_bigfile_datastream(path.c_str()));
            if (!*fileStream)
                return LIBRAW_UNSUFFICIENT_MEMORY;
            return raw.open_datastream(fileStream->get());
        }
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
    state->raw.reset(); // before the stream it read
    state->raw = TakeRaw();
    if (!state->raw)
        return kNoMemory;
    Raw& raw = *state->raw;
    if (state->size == 0)
        return kNotARaw;
    const int r = state->Open(raw, &state->stream);
    if (r != LIBRAW_SUCCESS)
        return Mapped(r) == 0 ? kNotARaw : Mapped(r);
    if (raw.imgdata.idata.raw_count == 0 || raw.imgdata.sizes.width == 0 || raw.imgdata.sizes.height == 0)
        return kNotARaw;
    raw.DevelopedSize(state->developedWidth, state->developedHeight);
    return 0;
}

int32_t Developer::RawWidth() const
{
    return state->raw ? state->developedWidth : 0;
}

int32_t Developer::RawHeight() const
{
    return state->raw ? state->developedHeight : 0;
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
    int r = state->Open(raw, nullptr);
    if (r == LIBRAW_SUCCESS)
        r = raw.unpack();
    if (r == LIBRAW_SUCCESS)
    {
        raw.DropSensorDataWhenCopied(true);
        r = raw.dcraw_process();
        raw.DropSensorDataWhenCopied(false);
    }
    if (r != LIBRAW_SUCCESS)
        return Mapped(r) ? Mapped(r) : kDamaged;
    return raw.WriteDeveloped(dib);
}

namespace
{
// The filter code of a row (from the top) and column of a LibRaw pattern.
inline int FilterColour(uint32_t filters, int row, int column)
{
    return int((filters >> ((((row & 7) << 1) + (column & 1)) << 1)) & 3u);
}

// The pattern with the green of the odd rows (the cell's second green) as
// colour 3.
uint32_t WithSecondGreen(uint32_t filters)
{
    uint32_t out = filters;
    for (int row = 1; row < 8; row += 2)
        for (int column = 0; column < 2; ++column)
            if (FilterColour(filters, row, column) == 1)
                out |= 3u << ((((row << 1) + column)) << 1);
    return out;
}

// The smallest row period (1, 2, 4 or 8) the pattern repeats with.
int32_t RowPeriod(uint32_t filters)
{
    for (int p = 1; p < 8; p *= 2)
    {
        bool repeats = true;
        for (int row = 0; row < 8 && repeats; ++row)
            for (int column = 0; column < 2; ++column)
                repeats = repeats && FilterColour(filters, row, column) == FilterColour(filters, row % p, column);
        if (repeats)
            return p;
    }
    return 8;
}
} // namespace

int32_t Developer::Mosaic(bool half, PackedDib& dib, MosaicFacts& facts)
{
    facts = MosaicFacts{};
    if (!state->raw)
        return kBadRequest;
    RawPtr work = TakeRaw();
    if (!work)
        return kNoMemory;
    Raw& raw = *work;
    int r = state->Open(raw, nullptr);
    if (r == LIBRAW_SUCCESS)
        r = raw.unpack();
    if (r != LIBRAW_SUCCESS)
        return Mapped(r) ? Mapped(r) : kDamaged;
    const libraw_iparams_t& id = raw.imgdata.idata;
    const libraw_colordata_t& colour = raw.imgdata.color;
    const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
    const ushort* sensor = raw.imgdata.rawdata.raw_image;
    // Bayer mosaics only: Fuji's X-Trans (9), Leaf's 16 x 16 (1) and
    // sensors of full pixels are developed.
    if (id.colors != 3 || id.filters < 1000 || !sensor || sizes.width < 2 || sizes.height < 2)
        return kUnsupported;
    const uint32_t filters = id.filters;
    // The black of a sample: the common level, the colour's own and the
    // pattern's (rows x columns of levels from cblack[6] on).
    const unsigned* cblack = colour.cblack;
    const unsigned common = colour.black + std::min({cblack[0], cblack[1], cblack[2], cblack[3]});
    const unsigned patternRows = cblack[4], patternColumns = cblack[5];
    const bool blackPattern = patternRows > 0 && patternColumns > 0 &&
                              size_t(6) + size_t(patternRows) * patternColumns <= size_t(LIBRAW_CBLACK_SIZE);
    const size_t pitch = sizes.raw_pitch / sizeof(ushort);
    const auto sample = [&](int row, int column) -> uint16_t {
        const int c = FilterColour(filters, row, column);
        unsigned black = colour.black + cblack[c];
        if (blackPattern)
            black += cblack[6 + (unsigned(row) % patternRows) * patternColumns + unsigned(column) % patternColumns];
        const unsigned v = sensor[size_t(row + sizes.top_margin) * pitch + size_t(column + sizes.left_margin)];
        return uint16_t(v > black ? v - black : 0);
    };
    const uint32_t ours = WithSecondGreen(filters);
    const int32_t w = half ? sizes.width / 2 : sizes.width, h = half ? sizes.height / 2 : sizes.height;
    if (!dib.Create(w, h, 64))
        return kNoMemory;
    for (int32_t y = 0; y < h; ++y)
    {
        uint16_t* out = reinterpret_cast<uint16_t*>(dib.Line(y));
        std::memset(out, 0, size_t(w) * 8);
        if (half)
            for (int32_t x = 0; x < w; ++x, out += 4)
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        out[FilterColour(ours, 2 * y + dy, 2 * x + dx)] = sample(2 * y + dy, 2 * x + dx);
        else
            for (int32_t x = 0; x < w; ++x, out += 4)
                out[FilterColour(ours, y, x)] = sample(y, x);
    }
    facts.pattern = half ? 0 : ours;
    facts.colours = id.colors;
    facts.blackLevel = int32_t(common);
    facts.whiteLevel = int32_t(colour.maximum > common ? colour.maximum - common : 1);
    facts.patternRows = half ? 1 : RowPeriod(filters);
    facts.patternColumns = half ? 1 : 2;
    for (int c = 0; c < 4; ++c)
        facts.multipliers[c] = colour.cam_mul[c];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            facts.cameraMatrix[i][j] = colour.rgb_cam[i][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            facts.cameraToXyz[i][j] = colour.cam_xyz[i][j];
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
