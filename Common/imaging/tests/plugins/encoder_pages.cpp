// An encoder of the page-test format whose failures and settings dialog the
// writer and dialog tests choose.
#include "Common/plugins/PlugInInterface.h"
#include "TestEncoderControl.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Writes LTPG files that the page-test decoder reads back. IEP_ImageEncodeW writes one page in a
// single call; for several, IEP_ImageEncodeStartW makes a Session, IEP_ImageEncodePageW gathers
// rows in it, and IEP_ImageEncodeFinish writes the file and frees it. Both ways use AppendRows for
// the pixels and WriteFile for the file. Pages must come in order, and a session puts nothing on
// the disk before its finish. The keys and counters the tests use are shared by all sessions.
constexpr uint32_t kFormat = 0x475054; // "TPG"
constexpr int32_t kBadRequest = -1000;
constexpr int32_t kWriteFailed = -1001;
constexpr int32_t kHalfway = -1002;
constexpr int32_t kMissing = -4;
constexpr uint32_t kSaveBlock = 1;
constexpr unsigned kDialogValue = 77;
constexpr unsigned kDefaultValue = 7;
constexpr int32_t kRgb24 = 40;

std::atomic<int> keys[ENCODER_KEY_COUNT];
std::atomic<int> counters[ENCODER_COUNT_N];

// Bit 0: a settings dialog; bit 1: several pages.
const IEP_FormatInfoS formats[] = {{3, kFormat, "Test pages", "TPG", "tpg"}};
const IEP_PlugInInfo info = {1, 1, "Page test encoder", 0, 1, formats};

std::string Narrow(const LPX_WCHAR* w)
{
    std::string out;
    for (; w && *w; ++w)
        out.push_back(char(*w)); // the tests' paths are ASCII
    return out;
}

// Low byte first, as the decoder's Read32 expects: 24 becomes the hex bytes 18 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A page's rows as 24-bit pixels, top row first.
bool AppendRows(const IEP_ImageRecord* image, std::vector<uint8_t>& out, int32_t& width, int32_t& height)
{
    if (!image || image->pixelFormat != kRgb24)
        return false;
    // The bitmap header: width at byte 4, height at byte 8 (negative: rows
    // top first).
    int32_t headerHeight = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(image->header) + 4, 4);
    std::memcpy(&headerHeight, static_cast<const uint8_t*>(image->header) + 8, 4);
    height = headerHeight < 0 ? -headerHeight : headerHeight;
    // Rows in memory are padded to 4 bytes, but the file takes only the pixels: at width 3 the
    // stride is 12 and 9 bytes are copied.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const auto* bits = static_cast<const uint8_t*>(image->bits);
    for (int32_t row = 0; row < height; ++row)
    {
        // A positive height means the bottom row lies first, so with height 4 the file's row 0
        // comes from row 3 in memory.
        const int32_t from = headerHeight < 0 ? row : height - 1 - row;
        out.insert(out.end(), bits + size_t(from) * stride, bits + size_t(from) * stride + size_t(width) * 3);
    }
    return true;
}

// Writes the file; with the halfway key set only half of it, then fails.
int32_t WriteFile(const std::string& path, int32_t width, int32_t height, int32_t pages,
                  const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> file = {'L', 'T', 'P', 'G'};
    Put32(file, uint32_t(width));
    Put32(file, uint32_t(height));
    Put32(file, uint32_t(pages));
    Put32(file, 24);
    file.insert(file.end(), rows.begin(), rows.end());
    // exchange takes the request and clears it, so it affects one file. It is used up even when
    // that file then cannot be opened.
    const bool halfway = keys[ENCODER_FAIL_HALFWAY].exchange(0) != 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return kWriteFailed;
    // One 2 by 2 page makes 20 + 12 = 32 bytes, of which 16 are written halfway.
    const size_t n = halfway ? file.size() / 2 : file.size();
    const bool written = std::fwrite(file.data(), 1, n, f) == n;
    // Closed whatever fwrite did; the result counts because buffered data may fail to be written
    // only here.
    const bool closed = std::fclose(f) == 0;
    if (halfway)
        return kHalfway;
    return written && closed ? 0 : kWriteFailed;
}

// What a multi-page encode gathers between start and finish. The pages' pixels follow one another
// in rows, and one width and height serve them all because the file has a single header.
struct Session
{
    std::string path;
    int32_t width = 0, height = 0, pages = 0;
    std::vector<uint8_t> rows;
};
} // namespace

extern "C"
{

    LPX_EXPORT void TestEncoderSet(int key, int value)
    {
        if (key >= 0 && key < ENCODER_KEY_COUNT)
            keys[key] = value;
    }

    LPX_EXPORT int TestEncoderCounter(int which)
    {
        return which >= 0 && which < ENCODER_COUNT_N ? counters[which].load() : -1;
    }

    LPX_EXPORT void TestEncoderReset()
    {
        for (auto& k : keys)
            k = 0;
        for (auto& c : counters)
            c = 0;
    }

    LPX_EXPORT int32_t IEP_Init(PlugInHostBlock*)
    {
        return 0;
    }

    LPX_EXPORT int32_t IEP_Free()
    {
        return 0;
    }

    LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out)
    {
        *out = &info;
        return 0;
    }

    LPX_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer)
    {
        if (formatId != kFormat || !size)
            return kBadRequest;
        const TestEncoderParams p{sizeof(TestEncoderParams), 0, kDefaultValue};
        // A null buffer asks for the size alone; one that is too small is refused before anything
        // is written.
        if (buffer)
        {
            if (*size < sizeof p)
                return kBadRequest;
            std::memcpy(buffer, &p, sizeof p);
        }
        *size = sizeof p;
        return 0;
    }

    LPX_EXPORT int32_t IEP_ShowEncodeParamsDialog(uint32_t formatId, LPX_HWND, void* params)
    {
        ++counters[ENCODER_COUNT_DIALOGS];
        if (formatId != kFormat || !params)
            return kBadRequest;
        const int answer = keys[ENCODER_DIALOG_ANSWER].load();
        // Only an answer of 0 changes the block: the default value 7 becomes 77 and the save bit
        // is set.
        if (answer == 0)
        {
            auto* p = static_cast<TestEncoderParams*>(params);
            p->flags |= kSaveBlock;
            p->value = kDialogValue;
        }
        return answer;
    }

    LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void*, int32_t* count, int32_t* list)
    {
        if (formatId != kFormat || !count || !list || *count < 1)
            return kBadRequest;
        list[0] = kRgb24;
        *count = 1;
        return 0;
    }

    LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord* file, const void*, const IEP_TwoValues*,
                                        const IEP_ImageRecord* image, const IEP_ProgressRecord*)
    {
        if (!file || file->formatId != kFormat)
            return kBadRequest;
        // Counted before the picture is checked, so a page refused for its pixel format still
        // shows.
        ++counters[ENCODER_COUNT_PAGES];
        std::vector<uint8_t> rows;
        int32_t width = 0, height = 0;
        if (!AppendRows(image, rows, width, height))
            return kBadRequest;
        return WriteFile(Narrow(static_cast<const LPX_WCHAR*>(file->path)), width, height, 1, rows);
    }

    LPX_EXPORT int32_t IEP_ImageEncodeStartW(uint32_t, const IEP_FileRecord* file, const IEP_TwoValues*,
                                             LPX_HANDLE* session)
    {
        if (!file || file->formatId != kFormat || !session)
            return kMissing;
        // The caller holds the session until IEP_ImageEncodeFinish, the only place that deletes
        // it.
        Session* s = new Session;
        s->path = Narrow(static_cast<const LPX_WCHAR*>(file->path));
        *session = s;
        return 0;
    }

    LPX_EXPORT int32_t IEP_ImageEncodePageW(LPX_HANDLE session, int32_t page, const void*,
                                            const IEP_ImageRecord* image, const IEP_ProgressRecord*)
    {
        Session* s = static_cast<Session*>(session);
        // s->pages is also the number of the next page, so a skipped or repeated page is refused.
        if (!s || page != s->pages)
            return kBadRequest;
        ++counters[ENCODER_COUNT_PAGES];
        int32_t width = 0, height = 0;
        if (!AppendRows(image, s->rows, width, height) ||
            (s->pages > 0 && (width != s->width || height != s->height)))
            return kBadRequest;
        s->width = width;
        s->height = height;
        ++s->pages;
        return 0;
    }

    LPX_EXPORT int32_t IEP_ImageEncodeFinish(LPX_HANDLE session, intptr_t)
    {
        Session* s = static_cast<Session*>(session);
        if (!s)
            return kBadRequest;
        // A session without pages writes no file. It is deleted whatever the result, so the handle
        // must not be used after this call.
        const int32_t r =
            s->pages > 0 ? WriteFile(s->path, s->width, s->height, s->pages, s->rows) : kBadRequest;
        delete s;
        return r;
    }

} // extern "C"
