// What the conversions share of FFmpeg: owning handles of its objects, and
// opening a file for reading. Private to Platform/media's sources.
#pragma once

#include "Platform/win32/Types.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

namespace media::ff
{
struct InputCloser
{
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
struct CodecCloser
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

std::string Narrow(const WCHAR* text);
// The file opened and its streams probed; empty when either fails.
Input OpenInput(const WCHAR* path);
// The decoder of a stream, opened; empty when there is none.
Codec OpenDecoder(const AVStream* stream);
} // namespace media::ff
