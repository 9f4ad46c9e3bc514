// GIF over giflib: every page a frame with its own colour table; several
// frames make an animation that loops.
#include "Encoders.h"

#include <cstring>

#include <gif_lib.h>

namespace vorstd
{
namespace
{
// Turns one-byte-per-pixel rasters into GIF bytes in memory. MakeGifFrame checks a picture and
// copies it into a frame of RGB colours and packed indices; EncodeGif drives giflib over a list of
// frames, and giflib hands its output to Append piece by piece. The output vector is giflib's user
// data, so it must outlive the handle.
int Append(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A colour table of the power of two that holds `colours`.
ColorMapObject* MakeMap(const std::vector<std::array<uint8_t, 3>>& colours)
{
    int size = 2;
    // giflib takes tables of a power of two: five colours give 2, 4, 8, and the three spare
    // entries stay black.
    while (size < int(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(size_t(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{colours[i][0], colours[i][1], colours[i][2]};
    return GifMakeMapObject(size, entries.data());
}
} // namespace

// Rows are copied as one byte a pixel, so r must be grey or palette. On kBadPixels the frame may
// be partly filled.
int32_t MakeGifFrame(const Raster& r, GifFrame& frame)
{
    if (r.width > 0xFFFF || r.height > 0xFFFF)
        return kBadPixels;
    frame.width = r.width;
    frame.height = r.height;
    frame.colours.clear();
    // Grey gets an even ramp, so its samples serve as indices; palette entries are held blue first
    // and turned round to RGB.
    if (r.format == kGrey8)
        for (int i = 0; i < 256; ++i)
            frame.colours.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    else
        for (const auto& e : r.palette)
            frame.colours.push_back({e[2], e[1], e[0]});
    frame.indices.resize(size_t(r.width) * size_t(r.height));
    for (int32_t y = 0; y < r.height; ++y)
    {
        std::memcpy(&frame.indices[size_t(y) * size_t(r.width)], r.Row(y), size_t(r.width));
        // An index past the colour table would be undefined in the file.
        if (r.format == kPal8)
            for (int32_t x = 0; x < r.width; ++x)
                if (frame.indices[size_t(y) * size_t(r.width) + size_t(x)] >= frame.colours.size())
                    return kBadPixels;
    }
    return 0;
}

int32_t EncodeGif(const std::vector<GifFrame>& frames, const MetadataToWrite& m, std::vector<uint8_t>& out)
{
    if (frames.empty())
        return kBadRequest;
    int width = 0, height = 0;
    for (const GifFrame& f : frames)
        width = std::max(width, f.width), height = std::max(height, f.height);
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    if (!gif)
        return kEncoderFailed;
    // Extension blocks belong to GIF89a, so the version is set before the header is written.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
    if (ok && frames.size() > 1)
    {
        // NETSCAPE2.0: loop for ever.
        static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', '1'};
        static const GifByteType loop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, application) == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    if (ok && m.hasComment && !m.comment.empty())
        ok = EGifPutComment(gif, m.comment.c_str()) == GIF_OK;
    for (const GifFrame& f : frames)
    {
        if (!ok)
            break;
        ColorMapObject* map = MakeMap(f.colours);
        ok = map && EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, map) == GIF_OK;
        // giflib has copied the table into the image by now, so this one can go whether or not the
        // call worked.
        GifFreeMapObject(map);
        for (int y = 0; ok && y < f.height; ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * size_t(f.width)]), f.width) ==
                 GIF_OK;
    }
    // Closing writes the trailer and frees the handle, so it runs after a failure too, and its own
    // result counts.
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    if (!ok || !closed)
    {
        out.clear();
        return kEncoderFailed;
    }
    return 0;
}
} // namespace vorstd
