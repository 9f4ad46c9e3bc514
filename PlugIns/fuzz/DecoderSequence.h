// What a fuzz input goes through: the decoder entries in the order a host
// calls them, on the input as a memory source. Shared by the libFuzzer
// targets (entries called directly) and the smoke test (through the host's
// plug-in code). Every result is a code; none may end the process.
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace fuzzseq
{
struct Entries
{
    std::function<int32_t(const IDP_OpenRecord*, LPX_HANDLE*)> open;
    std::function<int32_t(LPX_HANDLE)> close;
    std::function<int32_t(LPX_HANDLE, IDP_ImageInfo*)> imageInfo;
    std::function<int32_t(LPX_HANDLE, int32_t, IDP_PageInfo*)> pageInfo;
    std::function<int32_t(LPX_HANDLE, const DecodeRequest*, DecodeResult*)> decode;
    std::function<int32_t(LPX_HANDLE, const DecodeRequest*, DecodeStartInfo*)> start;
    std::function<int32_t(LPX_HANDLE, DecodeBand*)> step;
    std::function<int32_t(LPX_HANDLE)> stop;
    // Reads the page's metadata into a fresh list and releases it.
    std::function<int32_t(LPX_HANDLE, int32_t)> metadata;
};

struct Outcome
{
    int32_t open = 0;
    int pagesDecoded = 0;
    bool pictureWithoutSuccess = false; // a damaged page handed over with its failure
    int32_t worst = 0;                  // the lowest result seen (a guard's code shows here)
};

// A decoder's picture must hold the lines its header promises, so that a
// sanitizer sees a block shorter than its header.
inline bool PictureHolds(const void* block)
{
    const uint8_t* p = static_cast<const uint8_t*>(block);
    uint32_t headerSize, used;
    int32_t width, height;
    uint16_t bits;
    __builtin_memcpy(&headerSize, p, 4);
    __builtin_memcpy(&width, p + 4, 4);
    __builtin_memcpy(&height, p + 8, 4);
    __builtin_memcpy(&bits, p + 14, 2);
    __builtin_memcpy(&used, p + 32, 4);
    if (headerSize < 40 || width <= 0 || height == 0 || height == INT32_MIN || bits == 0 || bits > 64)
        return false;
    const size_t colours = bits <= 8 ? (used ? used : size_t(1) << bits) : 0;
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    const size_t total = headerSize + 4 * colours + stride * size_t(height < 0 ? -int64_t(height) : height);
    // One byte in every 4096 and the last one: a block shorter than the
    // header promises still ends before its last byte.
    uint8_t sum = 0;
    for (size_t i = 0; i < total; i += 4096)
        sum = uint8_t(sum + p[i]);
    sum = uint8_t(sum + p[total - 1]);
    return sum != 1 || total > 0;
}

inline Outcome Run(const Entries& e, const uint8_t* data, size_t size)
{
    Outcome o;
    auto seen = [&](int32_t r) {
        if (r < o.worst)
            o.worst = r;
        return r;
    };
    IDP_OpenRecord source{};
    source.flags = IDP_OPEN_NOT_A_FILE;
    source.data = data;
    source.size = uint32_t(size);
    LPX_HANDLE h = nullptr;
    o.open = seen(e.open(&source, &h));
    if (o.open != 0 || !h)
        return o;
    IDP_ImageInfo info{};
    info.flags = IDP_IMAGEINFO_ASK;
    int32_t pages = 1;
    if (seen(e.imageInfo(h, &info)) == 0)
    {
        std::free(info.memory);
        pages = info.pageCount < 1 ? 1 : info.pageCount > 3 ? 3 : info.pageCount;
    }
    for (int32_t page = 0; page < pages; ++page)
    {
        IDP_PageInfo pageInfo{};
        pageInfo.flags = IDP_PAGEINFO_ASK;
        if (seen(e.pageInfo(h, page, &pageInfo)) != 0)
            continue;
        seen(e.metadata(h, page));
        // A whole page at a small box (scaled decoders scale), then stepwise.
        DecodeRequest request{};
        request.pageNumber = page;
        request.width = 64;
        request.height = 64;
        DecodeResult result{};
        const int32_t r = seen(e.decode(h, &request, &result));
        if (r == 0 && result.picture)
        {
            ++o.pagesDecoded;
            PictureHolds(result.picture);
        }
        if (r != 0 && result.picture)
        {
            // A damaged page comes with what could be decoded of it.
            o.pictureWithoutSuccess = true;
            PictureHolds(result.picture);
        }
        std::free(result.picture);
        DecodeStartInfo startInfo{};
        if (seen(e.start(h, &request, &startInfo)) == 0)
        {
            for (int band = 0; band < 100000; ++band)
            {
                DecodeBand b{};
                if (seen(e.step(h, &b)) != 0 || b.linesDone >= b.linesTotal || b.bottom <= b.top)
                    break;
            }
            seen(e.stop(h));
        }
    }
    seen(e.close(h));
    return o;
}
} // namespace fuzzseq
