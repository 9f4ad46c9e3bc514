/*
 * Decodes a video file with FFmpeg one picture at a time and paints the current picture through
 * GDI. Open builds the FFmpeg objects in a local State and hands it to m_state once they are all
 * usable. From then on DecodeOne is the one place that reads packets: it leaves the picture in
 * m_frame and its time in m_framePtsMs, and AdvanceTo and Rewind move through the stream by
 * calling it. Draw reads only m_frame and the native size, so painting never disturbs decoding.
 */
#include "VideoDecoder.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace media
{
namespace
{
constexpr size_t kSlack = 256; // room after a picture for libswscale's vector writes
}

struct VideoDecoder::State
{
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* converter = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1000};
    // 40 ms, i.e. 25 frames a second, holds when the stream gives no average frame rate.
    DWORD intervalMs = 40;
    bool flushed = false;

    // Runs for a half-built State too, when Open returns early: these FFmpeg calls accept pointers
    // that are still null.
    ~State()
    {
        sws_freeContext(converter);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::u16string& path)
{
    auto s = std::make_unique<State>();
    const std::string file = win32::Utf16ToUtf8(path);
    if (avformat_open_input(&s->input, file.c_str(), nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(s->input, nullptr) < 0)
        return false;
    const AVCodec* codec = nullptr;
    s->stream = av_find_best_stream(s->input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (s->stream < 0 || !codec)
        return false;
    AVStream* stream = s->input->streams[s->stream];
    s->decoder = avcodec_alloc_context3(codec);
    if (!s->decoder || avcodec_parameters_to_context(s->decoder, stream->codecpar) < 0 ||
        avcodec_open2(s->decoder, codec, nullptr) < 0)
        return false;
    if (s->decoder->width <= 0 || s->decoder->height <= 0)
        return false;
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame)
        return false;
    s->timeBase = stream->time_base;
    // The average rate is inverted into ms per frame: 30000/1001 gives 1000 * 1001 / 30000,
    // rounded to 33. The minimum of 1 keeps very high rates from rounding to 0.
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        s->intervalMs = static_cast<DWORD>(std::max<int64_t>(
            1, av_rescale(1000, stream->avg_frame_rate.den, stream->avg_frame_rate.num)));
    m_width = s->decoder->width;
    m_height = s->decoder->height;
    // A stream counts its duration in its own time base, the container in AV_TIME_BASE units
    // (microseconds), hence the two conversions.
    if (stream->duration > 0)
        m_lengthMs = static_cast<DWORD>(av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000}));
    else if (s->input->duration > 0)
        m_lengthMs = static_cast<DWORD>(s->input->duration / (AV_TIME_BASE / 1000));
    // The failures above return before any member is changed, so a video opened earlier stays
    // usable. The move has to come before DecodeOne, which works on m_state.
    m_state = std::move(s);
    m_ended = false;
    m_frame.clear();
    if (!DecodeOne())
    {
        m_state.reset();
        return false;
    }
    return true;
}

// Asks the decoder for a picture first and feeds it a packet only when it wants more input, since
// one packet need not yield exactly one picture. False with m_ended set means the end of the
// stream; false without it means an error.
bool VideoDecoder::DecodeOne()
{
    State& s = *m_state;
    for (;;)
    {
        const int received = avcodec_receive_frame(s.decoder, s.frame);
        if (received == 0)
        {
            const int64_t pts = s.frame->best_effort_timestamp != AV_NOPTS_VALUE ? s.frame->best_effort_timestamp : 0;
            // The time ends up in an unsigned DWORD, so a negative timestamp is raised to 0
            // instead of wrapping to a huge value.
            m_framePtsMs = static_cast<DWORD>(std::max<int64_t>(0, av_rescale_q(pts, s.timeBase, AVRational{1, 1000})));
            // The context is reused while the picture's size and format stay the same. The output
            // is fixed at m_width x m_height, so a size change within the stream still fills the
            // same buffer.
            s.converter = sws_getCachedContext(s.converter, s.frame->width, s.frame->height,
                                               static_cast<AVPixelFormat>(s.frame->format), m_width, m_height,
                                               AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!s.converter)
                return false;
            // libswscale's vector code may write a little past the last row.
            m_frame.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4 + kSlack);
            uint8_t* planes[4] = {m_frame.data(), nullptr, nullptr, nullptr};
            int strides[4] = {m_width * 4, 0, 0, 0};
            sws_scale(s.converter, s.frame->data, s.frame->linesize, 0, s.frame->height, planes, strides);
            av_frame_unref(s.frame);
            return true;
        }
        if (received == AVERROR_EOF)
        {
            m_ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN))
            return false;
        if (s.flushed)
        {
            m_ended = true;
            return false;
        }
        const int read = av_read_frame(s.input, s.packet);
        // A failed read counts as the end of the input. The null packet makes the decoder hand out
        // the pictures it still holds back, which the next rounds of the loop collect.
        if (read < 0)
        {
            avcodec_send_packet(s.decoder, nullptr);
            s.flushed = true;
            continue;
        }
        if (s.packet->stream_index == s.stream)
            avcodec_send_packet(s.decoder, s.packet);
        av_packet_unref(s.packet);
    }
}

bool VideoDecoder::AdvanceTo(DWORD ms)
{
    if (!m_state)
        return false;
    // A picture stays current for intervalMs: one at 80 ms with an interval of 40 is kept up to
    // 119, and 120 decodes the next. Time only moves forward here; an earlier `ms` leaves the
    // picture as it is.
    while (!m_ended && m_framePtsMs + m_state->intervalMs <= ms)
        if (!DecodeOne())
            break;
    // The last picture holds until the later of the stream's length and its own end. With a length
    // of 2000 and a last picture at 1920 + 40, 1999 still gives true and 2000 false.
    return !(m_ended && ms >= std::max(m_lengthMs, m_framePtsMs + m_state->intervalMs));
}

void VideoDecoder::Rewind()
{
    if (!m_state)
        return;
    av_seek_frame(m_state->input, m_state->stream, 0, AVSEEK_FLAG_BACKWARD);
    // Drops pictures from the old position and lets a decoder that was drained at the end take
    // packets again. `flushed` and m_ended must be cleared with it, or DecodeOne and AdvanceTo
    // would still see the end.
    avcodec_flush_buffers(m_state->decoder);
    m_state->flushed = false;
    m_ended = false;
    DecodeOne();
}

void VideoDecoder::Draw(HDC dc, const RECT& target) const
{
    const int w = target.right - target.left, h = target.bottom - target.top;
    if (m_frame.empty() || w <= 0 || h <= 0)
        return;
    std::vector<std::uint8_t> scaled(static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + kSlack);
    // Source and target share the BGR0 layout, which is also what a 32-bit BI_RGB bitmap expects,
    // so this step only scales.
    SwsContext* scaler = sws_getContext(m_width, m_height, AV_PIX_FMT_BGR0, w, h, AV_PIX_FMT_BGR0, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr);
    if (!scaler)
        return;
    const uint8_t* from[4] = {m_frame.data(), nullptr, nullptr, nullptr};
    const int fromStrides[4] = {m_width * 4, 0, 0, 0};
    uint8_t* to[4] = {scaled.data(), nullptr, nullptr, nullptr};
    const int toStrides[4] = {w * 4, 0, 0, 0};
    sws_scale(scaler, from, fromStrides, 0, m_height, to, toStrides);
    sws_freeContext(scaler);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, target.left, target.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), scaled.data(), &info, DIB_RGB_COLORS);
}
} // namespace media
