/*
 * Opens media files and stream decoders as owning handles, so a failed step frees what was made
 * before it and the caller just tests for empty.
 */
#include "FFmpegHandles.h"

#include "Platform/win32/Utf.h"

namespace media::ff
{
std::string Narrow(const WCHAR* text) { return text ? win32::Utf16ToUtf8(text) : std::string(); }

Input OpenInput(const WCHAR* path)
{
    AVFormatContext* raw = nullptr;
    // FFmpeg frees the context itself when opening fails, so `raw` is wrapped only after success.
    if (!path || avformat_open_input(&raw, Narrow(path).c_str(), nullptr, nullptr) < 0)
        return {};
    Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return {};
    return input;
}

Codec OpenDecoder(const AVStream* stream)
{
    const AVCodec* decoder = stream ? avcodec_find_decoder(stream->codecpar->codec_id) : nullptr;
    if (!decoder)
        return {};
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return {};
    codec->thread_count = 0; // as many as the decoder takes
    if (avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 || avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};
    return codec;
}
} // namespace media::ff
