// QuickTime movies read by FFmpeg's mov demuxer and written as AVI: the
// sound first, as PCM, then every frame compressed by the first compressor
// of the list that FFmpeg here has.
#include "Platform/media/QuickTimeInput.h"

#include "FFmpegHandles.h"

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace media::ff;
constexpr int kFailed = -1;
constexpr int kAviScale = 10000;     // the video stream's scale; its rate is frames a second times it
constexpr int kMaxTimeBase = 65535;  // what the MPEG-4 encoder takes as a time base's denominator
constexpr int kFixedQuantiser = 3;   // a quality of about 75 of 100
constexpr int kEightBits = 8;

// The AVI video compressors tried, in order, by their handler codes: the
// FFmpeg encoder standing in for each (none: passed over) and the AVI tag.
struct Compressor
{
    // Names the entry in the table; the encoder is looked up by the next field.
    const char* code;
    const char* encoder;
    uint32_t tag;
};
// Order is preference: cinepak is tried only when mpeg4 is absent or will not open. Entries with a
// null encoder are turned down by OpenVideoEncoder, so they keep their place without effect.
constexpr Compressor kCompressors[] = {
    {"vorv", nullptr, 0},
    {"divx", "mpeg4", MKTAG('D', 'I', 'V', 'X')},
    {"iv50", nullptr, 0},
    {"iv32", nullptr, 0},
    {"cvid", "cinepak", MKTAG('c', 'v', 'i', 'd')},
};

// The movie's video and sound streams: the last of each kind wins, a cover
// picture is no video.
struct Tracks
{
    // Stream indexes, with -1 for a kind the movie lacks.
    int video = -1, audio = -1;
};
Tracks FindTracks(const AVFormatContext* input)
{
    Tracks tracks;
    for (unsigned i = 0; i < input->nb_streams; ++i)
    {
        const AVStream* s = input->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            tracks.video = int(i);
        else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            tracks.audio = int(i);
    }
    return tracks;
}

// Whether the movie's sound has at most 8 bits a sample.
bool IsEightBitSound(const AVCodecParameters* par)
{
    if (par->format == AV_SAMPLE_FMT_U8 || par->format == AV_SAMPLE_FMT_U8P)
        return true;
    // The raw sample size is preferred where the stream gives one; otherwise the size noted by the
    // container is used.
    const int bits = par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : par->bits_per_coded_sample;
    // The codec's own exact size must agree. A compressed codec such as AAC has none and gives 0,
    // so a container that notes 8 bits for it still leads to 16-bit output.
    return bits > 0 && bits <= kEightBits && par->codec_id != AV_CODEC_ID_NONE &&
           av_get_exact_bits_per_sample(par->codec_id) == bits;
}

// A movie whose track cannot be decoded is not converted: an error line
// says which track and why, in FFmpeg's log beside its own messages.
void LogUndecodable(const char* track, const AVStream* stream, const WCHAR* path)
{
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    av_fourcc_make_string(tag, stream->codecpar->codec_tag);
    av_log(nullptr, AV_LOG_ERROR, "QuickTime input: no decoder for the %s of \"%s\" (codec %s, tag %s)\n", track,
           Narrow(path).c_str(), avcodec_get_name(stream->codecpar->codec_id), tag);
}

// One conversion: the movie read twice (its sound, then its frames) into
// one AVI file.
class CQTMovieReader
{
public:
    // Also ends a failed conversion: the output file is closed before its context, which holds the
    // pointer to it, is freed. The FFmpeg handles free themselves after this body.
    ~CQTMovieReader()
    {
        sws_freeContext(scaler);
        sws_freeContext(previewScaler);
        swr_free(&resampler);
        if (output)
        {
            if (output->pb)
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }

    // Must succeed before WriteAVI, which relies on the tracks, sizes and rates it fills in.
    int Open(const WCHAR* path);
    int WriteAVI(const WCHAR* path, void* context, TranscodeProgressProc progress);

private:
    bool CreateCompressedAVI(const WCHAR* path);
    bool OpenVideoEncoder(const Compressor& compressor);
    bool AddSoundStream();
    int WriteSound(void* context, TranscodeProgressProc progress);
    bool WritePcm(const uint8_t* const* samples, int count, int64_t position);
    int WriteFrames(void* context, TranscodeProgressProc progress);
    bool WriteFrame(AVFrame* decoded, int64_t index);
    // A null frame flushes the encoder.
    bool Encode(AVFrame* frame);

    // The caller's pointer, not a copy. WriteFrames opens the movie by it a second time, so the
    // string must outlive the reader.
    const WCHAR* moviePath = nullptr;
    Input input;
    Tracks tracks;
    // Fixes how many frames are written: surplus pictures are dropped and missing ones are filled
    // by repeats.
    int64_t frameCount = 0;
    // Frames a second averaged over the movie's length, so 300 frames in 10 seconds make 30.
    double frameRate = 0;
    int width = 0, height = 0;
    AVFormatContext* output = nullptr;
    Codec videoEncoder;
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;
    SwsContext* scaler = nullptr;
    SwsContext* previewScaler = nullptr;
    SwrContext* resampler = nullptr;
    // The one picture handed to the encoder, reused for each frame. Its content must survive
    // between frames because a missing frame repeats it.
    Frame picture;
    AVSampleFormat pcmFormat = AV_SAMPLE_FMT_S16;
    // `blockAlign` is the bytes of one sample across all channels, 4 for 16-bit stereo.
    int channels = 0, sampleRate = 0, blockAlign = 0;
    // Used only as the total told to the progress callback; the sound actually written may be
    // longer or shorter.
    int64_t soundSamples = 0;
    std::vector<uint8_t> frameBuffer; // the latest frame, 24-bit bottom-up
    // Describes `frameBuffer` to the progress callback as a 24-bit bitmap.
    BITMAPINFOHEADER header{};
};

int CQTMovieReader::Open(const WCHAR* path)
{
    moviePath = path;
    input = OpenInput(path);
    if (!input)
        return kFailed;
    tracks = FindTracks(input.get());
    // FFmpeg gives the duration in units of AV_TIME_BASE, a millionth of a second; zero here means
    // unknown.
    const double seconds = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
    if (tracks.video >= 0)
    {
        const AVStream* video = input->streams[tracks.video];
        frameCount = video->nb_frames;
        if (frameCount <= 0)
        {
            // No sample count in the header: the packets counted.
            Packet packet(av_packet_alloc());
            while (packet && av_read_frame(input.get(), packet.get()) >= 0)
            {
                frameCount += packet->stream_index == tracks.video;
                av_packet_unref(packet.get());
            }
            input = OpenInput(path);
            if (!input)
                return kFailed;
        }
        frameRate = seconds > 0 ? frameCount / seconds : av_q2d(video->avg_frame_rate);
        width = video->codecpar->width;
        height = video->codecpar->height;
        // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes
        // 16, a width of 6 needs 18 and takes 20.
        const int stride = (width * 3 + 3) & ~3;
        frameBuffer.assign(size_t(stride) * size_t(std::max(height, 0)), 0);
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height; // bottom-up
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biSizeImage = DWORD(frameBuffer.size());
    }
    if (tracks.audio >= 0)
    {
        const AVStream* sound = input->streams[tracks.audio];
        const AVCodecParameters* par = sound->codecpar;
        pcmFormat = IsEightBitSound(par) ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        // At least one channel, so that `blockAlign` cannot become zero.
        channels = std::max(1, par->ch_layout.nb_channels);
        sampleRate = par->sample_rate;
        blockAlign = channels * av_get_bytes_per_sample(pcmFormat);
        // Converts the stream's ticks into samples: 6000 ticks of 1/600 second are 10 seconds, or
        // 220500 samples at 22050 Hz. Without a stream duration the movie's length is used.
        soundSamples = sound->duration > 0 ? av_rescale_q(sound->duration, sound->time_base, AVRational{1, sampleRate})
                                           : int64_t(std::llround(seconds * sampleRate));
        // Sound without a rate cannot be timed, so the movie is handled as silent.
        if (sampleRate <= 0)
            tracks.audio = -1;
    }
    return 0;
}

// Tries one table entry. `videoEncoder` is set only after everything worked, so
// CreateCompressedAVI can tell by an empty handle that no entry did.
bool CQTMovieReader::OpenVideoEncoder(const Compressor& compressor)
{
    const AVCodec* codec = compressor.encoder ? avcodec_find_encoder_by_name(compressor.encoder) : nullptr;
    if (!codec || width <= 0 || height <= 0 || frameRate <= 0)
        return false;
    Codec c(avcodec_alloc_context3(codec));
    if (!c)
        return false;
    int num = 0, den = 0;
    // Builds the length of one frame as a fraction: 25 frames a second give 10000/250000, reduced
    // to 1/25, and 12.5 give 2/25. A fraction that does not fit the limit becomes the nearest one
    // that does.
    av_reduce(&num, &den, kAviScale, int64_t(frameRate * kAviScale), kMaxTimeBase);
    c->time_base = AVRational{num, den};
    c->framerate = av_inv_q(c->time_base);
    c->width = width;
    c->height = height;
    // The encoder's first listed format is taken, and WriteFrame scales every picture into it.
    c->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    c->gop_size = 0; // every frame a key frame
    // Together with `global_quality` this asks for a constant quantiser instead of a bit rate.
    // FFmpeg expects the value in lambda units, hence FF_QP2LAMBDA.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * kFixedQuantiser;
    // Written to the AVI as the handler code, by which a player picks its decompressor.
    c->codec_tag = compressor.tag;
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return false;
    videoEncoder = std::move(c);
    return true;
}

// Sets up encoder, streams and picture first and opens the file last, so a failure in the setup
// leaves a file already at `path` untouched.
bool CQTMovieReader::CreateCompressedAVI(const WCHAR* path)
{
    if (avformat_alloc_output_context2(&output, nullptr, "avi", Narrow(path).c_str()) < 0 || !output)
        return false;
    if (tracks.video >= 0)
    {
        for (const Compressor& compressor : kCompressors)
            if (OpenVideoEncoder(compressor))
                break;
        if (!videoEncoder)
            return false; // no compressor works
        videoOut = avformat_new_stream(output, nullptr);
        if (!videoOut || avcodec_parameters_from_context(videoOut->codecpar, videoEncoder.get()) < 0)
            return false;
        // Only a request: writing the header may change a stream's time base, which is why packets
        // are rescaled before they are written.
        videoOut->time_base = videoEncoder->time_base;
        videoOut->avg_frame_rate = videoEncoder->framerate;
        picture.reset(av_frame_alloc());
        if (!picture)
            return false;
        picture->format = videoEncoder->pix_fmt;
        picture->width = width;
        picture->height = height;
        if (av_frame_get_buffer(picture.get(), 0) < 0)
            return false;
        // Black until the first frame decodes, never what the memory held.
        ptrdiff_t lines[4] = {};
        // av_image_fill_black takes ptrdiff_t strides while the frame stores ints, so they are
        // copied.
        for (int i = 0; i < 4; ++i)
            lines[i] = picture->linesize[i];
        if (av_image_fill_black(picture->data, lines, videoEncoder->pix_fmt, AVCOL_RANGE_MPEG, width, height) < 0)
            return false;
    }
    if (tracks.audio >= 0 && !AddSoundStream())
        return false;
    return avio_open(&output->pb, Narrow(path).c_str(), AVIO_FLAG_WRITE) >= 0 &&
           avformat_write_header(output, nullptr) >= 0;
}

// PCM needs no encoder, so the parameters the AVI header requires are filled in by hand. Stereo
// 16-bit sound at 44100 Hz gets a block of 4 bytes and a bit rate of 1411200.
bool CQTMovieReader::AddSoundStream()
{
    audioOut = avformat_new_stream(output, nullptr);
    if (!audioOut)
        return false;
    AVCodecParameters* par = audioOut->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = pcmFormat == AV_SAMPLE_FMT_U8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    par->format = pcmFormat;
    par->sample_rate = sampleRate;
    av_channel_layout_default(&par->ch_layout, channels);
    par->bits_per_coded_sample = av_get_bytes_per_sample(pcmFormat) * 8;
    par->block_align = blockAlign;
    par->bit_rate = int64_t(blockAlign) * sampleRate * 8;
    // One tick a sample, so a packet's time is simply its first sample's position.
    audioOut->time_base = AVRational{1, sampleRate};
    return true;
}

// Writes `count` samples of every channel as one packet. `position` is the number of samples
// before it; nothing to write counts as success.
bool CQTMovieReader::WritePcm(const uint8_t* const* samples, int count, int64_t position)
{
    if (count <= 0)
        return true;
    Packet packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), count * blockAlign) < 0)
        return false;
    // Both PCM formats used are packed, with the channels interleaved in the first plane, so one
    // copy takes them all.
    std::memcpy(packet->data, samples[0], size_t(count) * size_t(blockAlign));
    packet->stream_index = audioOut->index;
    packet->pts = packet->dts = position;
    packet->duration = count;
    packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet.get(), AVRational{1, sampleRate}, audioOut->time_base);
    // av_write_frame does not reorder, so packets land in the order of the calls, and all the
    // sound comes before the first picture. It leaves the packet's data to the handle, which frees
    // it.
    return av_write_frame(output, packet.get()) >= 0;
}

// Decodes the whole sound track and converts it to the PCM format chosen in Open. This reads
// `input` to its end, so WriteFrames has to open the movie again.
int CQTMovieReader::WriteSound(void* context, TranscodeProgressProc progress)
{
    const AVStream* sound = input->streams[tracks.audio];
    Codec decoder = OpenDecoder(sound);
    Frame decoded(av_frame_alloc());
    Packet packet(av_packet_alloc());
    if (!decoded || !packet)
        return kFailed;
    if (!decoder)
    {
        LogUndecodable("sound", sound, moviePath);
        return kFailed;
    }
    {
        AVChannelLayout from{}, to{};
        // Some streams give a channel count without saying which speaker each channel is; the
        // converter needs a definite layout, so the usual one for that count is assumed.
        if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels == 0)
            av_channel_layout_default(&from, channels);
        else
            av_channel_layout_copy(&from, &decoder->ch_layout);
        av_channel_layout_default(&to, channels);
        const int made = swr_alloc_set_opts2(&resampler, &to, pcmFormat, sampleRate, &from, decoder->sample_fmt,
                                             decoder->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&from);
        av_channel_layout_uninit(&to);
        // A converter that cannot be set up is logged and treated like a missing decoder.
        if (made < 0 || swr_init(resampler) < 0)
        {
            LogUndecodable("sound", sound, moviePath);
            return kFailed;
        }
    }
    std::vector<uint8_t> pcm;
    int64_t n = 1; // the next sample to write, from 1
    // Converts one decoded frame and writes the result; a null frame drains what the converter
    // held back.
    auto convert = [&](const AVFrame* frame) {
        // An upper bound that includes samples still buffered. The number really produced is
        // `got`, and only that many are written.
        const int room = swr_get_out_samples(resampler, frame ? frame->nb_samples : 0);
        if (room <= 0)
            return true;
        pcm.resize(size_t(room) * size_t(blockAlign));
        uint8_t* out[1] = {pcm.data()};
        const int got = swr_convert(resampler, out, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                    frame ? frame->nb_samples : 0);
        if (got < 0)
            return false;
        // `n` counts from 1 and positions from 0: if the first call yields 1024 samples they go to
        // position 0, `n` becomes 1025 and the next go to 1024.
        if (!WritePcm(out, got, n - 1))
            return false;
        n += got;
        return true;
    };
    while (av_read_frame(input.get(), packet.get()) >= 0)
    {
        if (packet->stream_index != tracks.audio)
        {
            av_packet_unref(packet.get());
            continue;
        }
        // Called before each sound packet with the next sample and the expected total, and no
        // picture. A false result abandons the conversion; with a null context the callback is not
        // called at all.
        if (progress && context && !progress(context, n, soundSamples, nullptr, nullptr, 0))
            return kFailed;
        // A chunk that cannot be read ends the sound there.
        const int sent = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0)
            break;
        while (avcodec_receive_frame(decoder.get(), decoded.get()) >= 0)
        {
            const bool ok = convert(decoded.get());
            av_frame_unref(decoded.get());
            if (!ok)
                return kFailed;
        }
    }
    // A null packet tells the decoder that the input is over, so it gives out the frames it was
    // holding. This also runs after a bad packet has ended the loop.
    avcodec_send_packet(decoder.get(), nullptr);
    while (avcodec_receive_frame(decoder.get(), decoded.get()) >= 0)
    {
        const bool ok = convert(decoded.get());
        av_frame_unref(decoded.get());
        if (!ok)
            return kFailed;
    }
    // What the converter still holds, right after the written samples.
    return convert(nullptr) ? 0 : kFailed;
}

// One frame in may give no packet or several, so packets are fetched until the encoder has no
// more.
bool CQTMovieReader::Encode(AVFrame* frame)
{
    if (avcodec_send_frame(videoEncoder.get(), frame) < 0)
        return false;
    Packet packet(av_packet_alloc());
    if (!packet)
        return false;
    int got = 0;
    while ((got = avcodec_receive_packet(videoEncoder.get(), packet.get())) >= 0)
    {
        packet->stream_index = videoOut->index;
        // From the encoder's time base to the one the stream ended up with after the header was
        // written.
        av_packet_rescale_ts(packet.get(), videoEncoder->time_base, videoOut->time_base);
        if (av_write_frame(output, packet.get()) < 0)
            return false;
        av_packet_unref(packet.get());
    }
    // EAGAIN means the encoder wants another frame and EOF that a flush is complete; both are
    // normal ends, any other code is a failure.
    return got == AVERROR(EAGAIN) || got == AVERROR_EOF;
}

// Writes picture number `index`. Its time is that number in the output's constant rate; the
// decoded frame's own timestamp is not used.
bool CQTMovieReader::WriteFrame(AVFrame* decoded, int64_t index)
{
    if (decoded)
    {
        // The movie's frame into the compressor's format and, bottom-up, into the frame buffer.
        scaler = sws_getCachedContext(scaler, decoded->width, decoded->height, AVPixelFormat(decoded->format), width,
                                      height, videoEncoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
        // The cached context is kept while the source size and format stay the same and is rebuilt
        // if they change in mid-movie. The preview uses fast point sampling, as it is only shown
        // through the progress callback.
        previewScaler = sws_getCachedContext(previewScaler, decoded->width, decoded->height, AVPixelFormat(decoded->format),
                                             width, height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is overwritten.
        if (!scaler || !previewScaler || av_frame_make_writable(picture.get()) < 0)
            return false;
        sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, picture->data, picture->linesize);
        const int stride = int(frameBuffer.size()) / std::max(height, 1);
        // Starting at the last row with a negative stride turns the picture upside down while
        // scaling. At 320 by 240 the stride is 960, so the top line goes to offset 229440 and each
        // next one 960 bytes lower.
        uint8_t* last[4] = {frameBuffer.data() + size_t(stride) * size_t(height - 1), nullptr, nullptr, nullptr};
        int steps[4] = {-stride, 0, 0, 0};
        sws_scale(previewScaler, decoded->data, decoded->linesize, 0, decoded->height, last, steps);
    }
    // A frame that could not be read is written again from the last picture.
    picture->pts = index;
    // Asks for a key frame each time, in line with the encoder's `gop_size` of 0.
    picture->pict_type = AV_PICTURE_TYPE_I;
    return Encode(picture.get());
}

int CQTMovieReader::WriteFrames(void* context, TranscodeProgressProc progress)
{
    // The movie again from its start, for its frames alone.
    input = OpenInput(moviePath);
    if (!input)
        return kFailed;
    Codec decoder = OpenDecoder(input->streams[tracks.video]);
    if (!decoder)
    {
        LogUndecodable("video", input->streams[tracks.video], moviePath);
        return kFailed;
    }
    Frame decoded(av_frame_alloc());
    Packet packet(av_packet_alloc());
    if (!decoded || !packet)
        return kFailed;
    int64_t k = 0; // frames written
    // Writes every picture the decoder has ready. The limit is tested before a frame is fetched,
    // so no more than `frameCount` are written.
    auto take = [&]() {
        while (k < frameCount && avcodec_receive_frame(decoder.get(), decoded.get()) >= 0)
        {
            const bool ok = WriteFrame(decoded.get(), k);
            av_frame_unref(decoded.get());
            if (!ok)
                return false;
            ++k;
            // `k` was already raised, so the callback gets the zero-based number of the frame just
            // written, along with its bitmap.
            if (progress && context && !progress(context, k - 1, frameCount, &header, frameBuffer.data(), header.biSizeImage))
                return false;
        }
        return true;
    };
    while (k < frameCount && av_read_frame(input.get(), packet.get()) >= 0)
    {
        // The result is ignored on purpose: a packet that cannot be decoded just yields no
        // picture, and the loop at the end makes up the count.
        if (packet->stream_index == tracks.video)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (!take())
            return kFailed;
    }
    // Fetches the pictures the decoder delayed, for instance to put them in display order.
    avcodec_send_packet(decoder.get(), nullptr);
    if (!take())
        return kFailed;
    // Samples that gave no picture keep the frame before them.
    for (; k < frameCount; ++k)
    {
        // Repeats the last picture, or the black one if none was ever decoded, so the video keeps
        // its full length.
        if (!WriteFrame(nullptr, k))
            return kFailed;
        if (progress && context && !progress(context, k, frameCount, &header, frameBuffer.data(), header.biSizeImage))
            return kFailed;
    }
    // The encoder may hold back packets too, and they must be written before the trailer.
    return Encode(nullptr) ? 0 : kFailed;
}

// The header goes first, then all sound, then all frames. Any failure, or a progress callback that
// returns false, returns before the trailer, and the destructor closes the incomplete file.
int CQTMovieReader::WriteAVI(const WCHAR* path, void* context, TranscodeProgressProc progress)
{
    if (!CreateCompressedAVI(path))
        return kFailed;
    if (tracks.audio >= 0 && WriteSound(context, progress) != 0)
        return kFailed;
    if (tracks.video >= 0 && WriteFrames(context, progress) != 0)
        return kFailed;
    // The trailer completes the AVI by writing its index and filling in sizes that were unknown
    // when the header was written.
    return av_write_trailer(output) >= 0 ? 0 : kFailed;
}
} // namespace

// Milliseconds, rounded to the nearest: a duration of 1500600 millionths gives 1501. Zero stands
// for both a file that will not open and an unknown length.
uint32_t GetQuickTimeDuration(const WCHAR* path)
{
    Input input = OpenInput(path);
    if (!input || input->duration <= 0)
        return 0;
    return uint32_t(double(input->duration) / AV_TIME_BASE * 1000 + 0.5);
}

// Returns a combination of the media flags, 0 when the file opens but has neither kind, and
// negative when it cannot be opened.
int GetQuickTimeStreams(const WCHAR* path)
{
    Input input = OpenInput(path);
    if (!input)
        return kFailed;
    const Tracks tracks = FindTracks(input.get());
    return (tracks.video >= 0 ? kMediaVideo : 0) | (tracks.audio >= 0 ? kMediaAudio : 0);
}

// Returns 0 on success and a negative value on failure or cancellation. The reader lives only for
// this call, so its destructor has closed the AVI by the time the caller gets the result.
int ConvertQuickTimeToAVI(const WCHAR* movie, const WCHAR* avi, void* context, TranscodeProgressProc progress)
{
    if (!movie || !avi)
        return kFailed;
    CQTMovieReader reader;
    if (reader.Open(movie) != 0)
        return kFailed;
    return reader.WriteAVI(avi, context, progress);
}
