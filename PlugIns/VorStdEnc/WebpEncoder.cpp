// WebP over libwebp, the metadata chunks through its mux library.
#include "Encoders.h"

#include <cstring>

#include <webp/encode.h>
#include <webp/mux.h>

namespace vorstd
{
namespace
{
// Lives on EncodeWebp's stack for the length of one WebPEncode call. The flag is needed because a
// stop and a real encoder error both make WebPEncode return 0.
struct ProgressHook
{
    const Progress* progress;
    bool stopped;
};

int Hook(int percent, const WebPPicture* picture)
{
    auto* hook = static_cast<ProgressHook*>(picture->user_data);
    if (!hook->progress->Report(percent, 100))
    {
        // Recorded before returning 0, which is what makes libwebp abandon the encode.
        hook->stopped = true;
        return 0;
    }
    return 1;
}

// Sets (or, when `set` is false, leaves alone) the metadata chunks and
// assembles the file.
int32_t Remux(WebPMux* mux, const MetadataToWrite& m, std::vector<uint8_t>& out)
{
    // Stays empty when EXIF is flagged but has no entries; the loop below then removes the chunk
    // instead of writing one.
    std::vector<uint8_t> exif;
    if (m.hasExif && !m.exif.empty())
        exif = BuildExif(m.exif);
    struct Chunk
    {
        bool set;
        const char* id;
        const std::vector<uint8_t>* bytes;
    };
    // A clear flag keeps the file's chunk, a set flag with bytes replaces it, and a set flag
    // without bytes deletes it. Chunk ids are four characters, hence the space in "XMP ".
    const Chunk chunks[] = {{m.hasIcc, "ICCP", &m.icc}, {m.hasExif, "EXIF", &exif}, {m.hasXmp, "XMP ", &m.xmp}};
    for (const Chunk& c : chunks)
    {
        if (!c.set)
            continue;
        WebPMuxDeleteChunk(mux, c.id); // absent is fine
        if (c.bytes->empty())
            continue;
        WebPData data = {c.bytes->data(), c.bytes->size()};
        if (WebPMuxSetChunk(mux, c.id, &data, 1) != WEBP_MUX_OK)
            return kEncoderFailed;
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK)
        return kEncoderFailed;
    // Copied out because the assembled buffer belongs to libwebp and is released on the next line.
    // On the failure returns above, `out` is untouched.
    out.assign(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return 0;
}
} // namespace

int32_t EncodeWebp(const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m, const Progress& progress,
                   std::vector<uint8_t>& out)
{
    if (r.width > WEBP_MAX_DIMENSION || r.height > WEBP_MAX_DIMENSION)
        return kBadPixels;
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return kEncoderFailed;
    config.quality = float(p.quality);
    config.lossless = (p.options & 1) ? 1 : 0;
    config.use_sharp_yuv = 1;
    config.exact = config.lossless; // keep the colour under transparent pixels
    // Also catches a quality outside libwebp's 0 to 100, which ends as kEncoderFailed.
    if (!WebPValidateConfig(&config))
        return kEncoderFailed;
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return kEncoderFailed;
    picture.width = r.width;
    picture.height = r.height;
    // Keeps the imported pixels as ARGB, the form lossless coding needs; for lossy coding the
    // encoder converts to YUV itself.
    picture.use_argb = 1;
    // Top line first, as the importers read it.
    const size_t bytes = r.format == kRgba32 ? 4 : 3;
    // Rows are packed without padding so that one stride fits the importer: 100 by 50 pixels at 3
    // bytes give a stride of 300 and 15000 bytes.
    std::vector<uint8_t> lines(size_t(r.width) * bytes * size_t(r.height));
    for (int32_t y = 0; y < r.height; ++y)
        std::memcpy(&lines[size_t(y) * size_t(r.width) * bytes], r.Row(y), size_t(r.width) * bytes);
    const int stride = int(size_t(r.width) * bytes);
    const int imported = r.format == kRgba32 ? WebPPictureImportBGRA(&picture, lines.data(), stride)
                                             : WebPPictureImportBGR(&picture, lines.data(), stride);
    if (!imported)
    {
        WebPPictureFree(&picture);
        return kEncoderFailed;
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    // The output goes through custom_ptr and the progress state through user_data, so the two
    // callbacks don't share a pointer.
    picture.custom_ptr = &writer;
    ProgressHook hook{&progress, false};
    picture.user_data = &hook;
    picture.progress_hook = Hook;
    const int encoded = WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    // The stop is tested first, since `encoded` is 0 in that case too.
    int32_t result = hook.stopped ? kStopped : encoded ? 0 : kEncoderFailed;
    if (result == 0)
    {
        if (m.hasIcc || (m.hasExif && !m.exif.empty()) || (m.hasXmp && !m.xmp.empty()))
        {
            WebPData data = {writer.mem, writer.size};
            // The 1 makes the mux copy its input, so it doesn't depend on the writer's memory.
            WebPMux* mux = WebPMuxCreate(&data, 1);
            result = mux ? Remux(mux, m, out) : kEncoderFailed;
            WebPMuxDelete(mux);
        }
        else
            out.assign(writer.mem, writer.mem + writer.size);
    }
    WebPMemoryWriterClear(&writer);
    return result;
}

// Changes the metadata of an encoded file without touching its image data. The result is built in
// a separate buffer and swapped in only on success, so after a failure `file` still holds its old
// bytes.
int32_t SetWebpMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m)
{
    WebPData data = {file.data(), file.size()};
    WebPMux* mux = WebPMuxCreate(&data, 1);
    if (!mux)
        return kBadFile;
    std::vector<uint8_t> out;
    const int32_t result = Remux(mux, m, out);
    WebPMuxDelete(mux);
    if (result == 0)
        file.swap(out);
    return result;
}
} // namespace vorstd
