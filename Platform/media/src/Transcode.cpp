// The conversion over FFmpeg: the source demuxed and decoded, its video
// scaled and its sound resampled for the target's encoders, both trimmed to
// the span, encoded and muxed.
#include "Platform/media/Transcode.h"

#include "FFmpegHandles.h"
#include "Platform/media/QuickTimeInput.h"
#include "Platform/media/WMProfile.h"
#include "Platform/win32/Files.h"

#include "Platform/win32/Utf.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kRefused = -1;
constexpr int64_t kUnitsPerSecond = 10000000; // progress in 100 ns
constexpr int kDefaultWmaBitRate = 128000;    // the default profile's 128 kbit/s stereo
constexpr int kDefaultWmvVideoBitRate = 768000;
constexpr int kWmvSampleRate = 44100;
constexpr DWORD kTempFolderLength = 261;        // the temporary folder's buffer
constexpr const WCHAR* kQuickTimePrefix = u"QTT"; // a QuickTime movie's temporary AVI
constexpr int kTempAviAttempts = 16;              // names tried before the conversion gives up

using media::ff::Codec;
using media::ff::Frame;
using media::ff::Input;
using media::ff::Narrow;
using media::ff::OpenInput;
using media::ff::Packet;

// The stream of that kind the conversion reads (a cover picture is no video); -1 none.
int FindStream(AVFormatContext* input, AVMediaType kind)
{
    // The first stream that matches wins, and its index also serves to pick out packets in Loop.
    // Skipping attached pictures keeps a song with cover art from counting as a video source in
    // GetMediaStreams.
    for (unsigned i = 0; i < input->nb_streams; ++i)
    {
        const AVStream* s = input->streams[i];
        if (s->codecpar->codec_type != kind)
            continue;
        if (kind == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

bool IsAudioTarget(uint32_t format) { return format == kTargetWma || format == kTargetMpa; }

// A frame rate as a fraction (29.97 as 30000/1001).
AVRational RateOf(double fps)
{
    // A rate of zero or less would give no usable time base, so it becomes 30.
    if (fps <= 0)
        fps = 30.0;
    // The two broadcast rates are matched within 0.01 and made exact, so 23.98 also gives
    // 24000/1001, while 24 is 0.024 away and stays 24/1. A plain decimal fraction would drift from
    // the true rate over a long span.
    if (std::fabs(fps - 29.97) < 0.01)
        return AVRational{30000, 1001};
    if (std::fabs(fps - 23.976) < 0.01)
        return AVRational{24000, 1001};
    return av_d2q(fps, 100000);
}

// The MPEG video types' frame rates.
double VideoTypeRate(int type, double given)
{
    // Types 1 to 5 fix the rate and ignore the given one. With another type the given rate counts,
    // or 30 if it is not positive.
    switch (type)
    {
    case 1: return 23.976;
    case 2: return 24.0;
    case 3: return 25.0;
    case 4: return 29.97;
    case 5: return 30.0;
    default: return given > 0 ? given : 30.0;
    }
}

// What a Windows Media target writes: the settings' picture, and the codecs
// and rates of the profile the settings name.
struct WindowsMediaPlan
{
    // These values stand wherever neither the settings nor a loaded profile supplies one, so a
    // plan is complete even if no profile can be read.
    int width = 320, height = 240;
    double frameRate = 30.0;
    const char* videoCodec = "wmv2";
    int videoBitRate = kDefaultWmvVideoBitRate;
    const char* audioCodec = "wmav2";
    int audioBitRate = kDefaultWmaBitRate, sampleRate = kWmvSampleRate, channels = 2;
};
// Profile resources whose picture size the settings give.
enum ProfileResource : int
{
    kResourceSettingsSize = 13832,     // the settings' width and height
    kResourceWide = 13837,             // 720 wide, the settings' height
    kResourceWideToo = 13838,
    kResourceSettingsSizeRate = 13839, // the settings' width, height and frame rate
};
constexpr int kWideWidth = 720;
constexpr int kLeastWmaBitRate = 24000;

// Builds the plan in layers: the defaults, then the settings' picture, then the profile's rates
// and codecs. A profile resource may also change the picture, but a system profile looked up by
// its GUID does not.
WindowsMediaPlan PlanWindowsMedia(uint32_t format, const TranscodeSettings* settings)
{
    WindowsMediaPlan plan;
    GUID id = format == kTargetWmv ? kWMProfile768Video : kWMProfile128StereoAudio;
    int resource = 0;
    // The cast must succeed and the target must match, so settings of the wrong type are ignored
    // and the default profile for the format is used.
    if (const auto* v = dynamic_cast<const WMVSettings*>(settings); v && format == kTargetWmv)
    {
        plan.width = v->width, plan.height = v->height, plan.frameRate = v->frameRate;
        id = v->profile, resource = v->profileResource;
    }
    else if (const auto* a = dynamic_cast<const WMASettings*>(settings); a && format == kTargetWma)
        id = a->profile, resource = a->profileResource;
    WMProfileData profile;
    bool loaded = false;
    if (resource != 0)
    {
        // A resource that is absent leaves the writer's own profile; one that
        // does not read gives a video target the 1400 kbit/s NTSC profile.
        const std::u16string text = LoadProfileResource(resource);
        if (!text.empty())
        {
            loaded = ParseWMProfileXML(text, profile);
            if (!loaded && format == kTargetWmv)
                loaded = GetSystemWMProfile(kWMProfile1400NTSCVideo, profile);
            // A picture size is taken only when both sides are positive, so that a width from the
            // profile is never paired with a height from the settings. The frame rate is judged on
            // its own.
            if (const WMStreamProfile* video = loaded ? profile.First(kWMStreamVideo) : nullptr)
            {
                if (video->width > 0 && video->height > 0)
                    plan.width = video->width, plan.height = video->height;
                if (video->frameRate > 0)
                    plan.frameRate = video->frameRate;
            }
            // This runs after the profile's own picture was copied, so for these resources the
            // settings win. With resource 13837 and settings of 640x480 the plan becomes 720x480.
            if (format == kTargetWmv)
            {
                // The cast cannot give null here: for a video target, resource is nonzero only if
                // the same cast succeeded above.
                const auto* v = dynamic_cast<const WMVSettings*>(settings);
                switch (resource)
                {
                case kResourceSettingsSize: plan.width = v->width, plan.height = v->height; break;
                case kResourceWide:
                case kResourceWideToo: plan.width = kWideWidth, plan.height = v->height; break;
                case kResourceSettingsSizeRate:
                    plan.width = v->width, plan.height = v->height, plan.frameRate = v->frameRate;
                    break;
                default: break;
                }
            }
        }
    }
    else
        loaded = GetSystemWMProfile(id, profile); // its rates and codecs; the picture stays the settings'
    // Each value replaces its default only if the profile has a usable one, and a subtype without
    // a known encoder leaves the default codec name. An audio rate of 16000 is raised to 24000.
    if (loaded)
    {
        if (const WMStreamProfile* video = profile.First(kWMStreamVideo))
        {
            if (const char* codec = WMEncoderOfSubtype(video->subtype))
                plan.videoCodec = codec;
            if (video->bitRate > 0)
                plan.videoBitRate = video->bitRate;
        }
        if (const WMStreamProfile* audio = profile.First(kWMStreamAudio))
        {
            if (const char* codec = WMEncoderOfSubtype(audio->subtype))
                plan.audioCodec = codec;
            // FFmpeg's Windows Media audio encoder takes no less than 24 kbit/s.
            if (audio->bitRate > 0)
                plan.audioBitRate = std::max(audio->bitRate, kLeastWmaBitRate);
            if (audio->sampleRate > 0)
                plan.sampleRate = audio->sampleRate;
            if (audio->channels > 0)
                plan.channels = audio->channels;
        }
    }
    return plan;
}

// Which run of the conversion a session is: the only one, or the first or
// second of a two-pass Windows Media video (the first writes no file and
// no sound: it gathers the video encoder's statistics for the second).
enum EncodingPass
{
    kOnePass,
    kFirstPass,
    kSecondPass,
};

// One conversion's state.
class CSession
{
public:
    // The request is held by reference and the statistics by pointer, so both must outlive the
    // session. A session serves one Run; two passes take two sessions that share one statistics
    // string.
    CSession(const TranscodeRequest& request, void* context, TranscodeProgressProc progress,
             EncodingPass pass = kOnePass, std::string* passStatistics = nullptr)
        : request(request), context(context), progress(progress), pass(pass), statistics(passStatistics)
    {
    }
    ~CSession()
    {
        // The codec members are destroyed after this body has run, so the pointer has to be
        // cleared here, while the encoder still exists.
        if (videoEncoder)
            videoEncoder->stats_in = nullptr; // the statistics' text is ours

        sws_freeContext(scaler);
        sws_freeContext(previewScaler);
        swr_free(&resampler);
        if (fifo)
            av_audio_fifo_free(fifo);
        // The streams videoOut and audioOut point to belong to this context and go with it. The
        // file is closed first, because pb is reached through the context.
        if (output)
        {
            if (output->pb && !(output->oformat->flags & AVFMT_NOFILE))
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    // Returns 0 on success and kRefused otherwise, a cancel included. Cancelled tells those two
    // failures apart, and TargetOpened tells whether there may be a partial file to remove.
    int Run(const TranscodeSettings* settings);
    // Whether the target was created (or emptied) by this conversion.
    bool TargetOpened() const { return targetOpened; }
    // Whether the progress function stopped it.
    bool Cancelled() const { return cancelled; }

private:
    bool OpenDecoders();
    bool OpenOutput(const TranscodeSettings* settings);
    bool OpenVideoEncoder(int width, int height, double fps);
    bool OpenAudioEncoder(const char* name, const char* fallback, int rate, int channels, int bitRate, int mode);
    void SetAttributes(const WMAttribute* attributes);
    bool Encode(AVCodecContext* encoder, AVStream* stream, AVFrame* frame);
    bool VideoFrame(AVFrame* decoded);
    bool EmitVideo(AVFrame* picture);
    bool AudioFrame(AVFrame* decoded);
    bool PushSilence(int64_t samples);
    bool DrainAudio(bool last);
    bool Report(int64_t position);
    bool Loop();

    const TranscodeRequest& request;
    void* context;
    TranscodeProgressProc progress;
    EncodingPass pass;
    std::string* statistics; // the first pass's, read by the second
    Input input;
    int videoIndex = -1, audioIndex = -1;
    Codec videoDecoder, audioDecoder, videoEncoder, audioEncoder;
    AVFormatContext* output = nullptr;
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;
    SwsContext* scaler = nullptr;
    SwsContext* previewScaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVRational frameRate{30, 1};
    double startSeconds = 0, spanSeconds = 0;
    // nextVideoFrame is the number of the next output picture. The audio counters are in samples
    // at the encoder's rate: In counts those put into the fifo, Out those handed to the encoder,
    // and Wanted is the length of the span.
    int64_t nextVideoFrame = 0, audioSamplesIn = 0, audioSamplesOut = 0, audioSamplesWanted = 0;
    // The newest scaled picture, kept so that it can be repeated where the source has fewer frames
    // than the target needs.
    Frame lastPicture;
    std::vector<uint8_t> preview;
    BITMAPINFOHEADER previewHeader{};
    bool cancelled = false;
    bool targetOpened = false;
    bool silentAudio = false; // a video-only source: the target's sound is silence
    WindowsMediaPlan windowsMedia;
};

bool CSession::OpenDecoders()
{
    input = OpenInput(request.source);
    if (!input)
        return false;
    // An audio target leaves videoIndex at -1, so no video decoder is opened and the pictures of a
    // film are passed over.
    videoIndex = IsAudioTarget(request.format) ? -1 : FindStream(input.get(), AVMEDIA_TYPE_VIDEO);
    audioIndex = FindStream(input.get(), AVMEDIA_TYPE_AUDIO);
    const auto open = [&](int index, Codec& codec) {
        // A stream that is absent is no failure here; Run decides whether the target can do
        // without it.
        if (index < 0)
            return true;
        codec = media::ff::OpenDecoder(input->streams[index]);
        return codec != nullptr;
    };
    return open(videoIndex, videoDecoder) && open(audioIndex, audioDecoder);
}

// Needs the output context and the video decoder to exist already, and for a Windows Media target
// the plan as well. Besides the encoder it makes the two scalers and the preview buffer that
// VideoFrame and EmitVideo use.
bool CSession::OpenVideoEncoder(int width, int height, double fps)
{
    const char* name = request.format == kTargetWmv ? windowsMedia.videoCodec : "mpeg2video";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return false;
    videoEncoder.reset(avcodec_alloc_context3(codec));
    videoOut = avformat_new_stream(output, nullptr);
    if (!videoEncoder || !videoOut)
        return false;
    frameRate = RateOf(fps);
    AVCodecContext* c = videoEncoder.get();
    // The chroma planes of YUV 4:2:0 have half the width and height, so both sides are made even:
    // 321 becomes 320.
    c->width = width > 0 ? width & ~1 : 320;
    c->height = height > 0 ? height & ~1 : 240;
    // One tick is one frame, which lets EmitVideo use the plain frame number as the timestamp.
    c->time_base = av_inv_q(frameRate);
    c->framerate = frameRate;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = request.format == kTargetWmv ? windowsMedia.videoBitRate : 0;
    c->gop_size = 12;
    // Such containers keep the codec's headers in the file header rather than in the stream. The
    // flag has to be set before the encoder is opened, as do the pass flags below.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (pass == kFirstPass)
        c->flags |= AV_CODEC_FLAG_PASS1;
    else if (pass == kSecondPass && statistics)
    {
        c->flags |= AV_CODEC_FLAG_PASS2;
        // The encoder reads the text straight from the caller's string, so that string must not
        // change or go away while the encoder is in use.
        c->stats_in = statistics->data();
    }
    // The parameters are copied to the stream only after opening, because the encoder fills in
    // some of them, such as its extra data, while it opens. The muxer needs them for the header.
    if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(videoOut->codecpar, c) < 0)
        return false;
    videoOut->time_base = c->time_base;
    videoOut->avg_frame_rate = frameRate;
    scaler = sws_getContext(videoDecoder->width, videoDecoder->height, videoDecoder->pix_fmt, c->width, c->height,
                            c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // Source and target sizes are equal here, so this scaler only turns the encoder's YUV into
    // 24-bit BGR. The preview therefore shows the picture as it is given to the encoder.
    previewScaler = sws_getContext(c->width, c->height, c->pix_fmt, c->width, c->height, AV_PIX_FMT_BGR24,
                                   SWS_POINT, nullptr, nullptr, nullptr);
    previewHeader.biSize = sizeof(BITMAPINFOHEADER);
    previewHeader.biWidth = c->width;
    previewHeader.biHeight = c->height; // bottom-up
    previewHeader.biPlanes = 1;
    previewHeader.biBitCount = 24;
    // Bitmap rows are padded to a multiple of four bytes. A width of 322 has 966 bytes of pixels,
    // and (7728 + 31) / 32 * 4 gives a row of 968.
    previewHeader.biSizeImage = static_cast<DWORD>(((c->width * 24 + 31) / 32) * 4 * c->height);
    preview.resize(previewHeader.biSizeImage);
    return scaler && previewScaler;
}

// Opens the named encoder, or the fallback if FFmpeg was built without the first, then the fifo
// and, when the source has sound, the resampler to the encoder's format. The mode matters to
// libtwolame alone.
bool CSession::OpenAudioEncoder(const char* name, const char* fallback, int rate, int channels, int bitRate, int mode)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec && fallback)
        codec = avcodec_find_encoder_by_name(fallback);
    if (!codec)
        return false;
    audioEncoder.reset(avcodec_alloc_context3(codec));
    audioOut = avformat_new_stream(output, nullptr);
    if (!audioEncoder || !audioOut)
        return false;
    AVCodecContext* c = audioEncoder.get();
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    c->bit_rate = bitRate;
    // The first format the encoder lists is used. The fifo, the resampler and the silence all
    // follow this field, so it is chosen once, here.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->time_base = AVRational{1, rate};
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // A mono mode does not fit two channels, so in that case stereo is passed instead.
    if (std::strcmp(codec->name, "libtwolame") == 0)
        av_dict_set_int(&options, "mode", mode == MPASettings::kMono && channels != 1 ? MPASettings::kStereo : mode, 0);
    const int opened = avcodec_open2(c, codec, &options);
    // Options the encoder did not take are left in the dictionary, so it is freed whether or not
    // the opening succeeded.
    av_dict_free(&options);
    if (opened < 0 || avcodec_parameters_from_context(audioOut->codecpar, c) < 0)
        return false;
    audioOut->time_base = c->time_base;
    // The fifo starts with room for one sample and grows by itself when more is written.
    fifo = av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, 1);
    if (!fifo)
        return false;
    if (!audioDecoder)
        return true; // silence needs no resampler
    // The resampler needs a definite layout. A source that gives only a channel count gets the
    // default layout for that count, and one that gives no count is taken as mono.
    AVChannelLayout in{};
    if (audioDecoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audioDecoder->ch_layout.nb_channels == 0)
        av_channel_layout_default(&in, std::max(1, audioDecoder->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&in, &audioDecoder->ch_layout);
    const int made = swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &in,
                                         audioDecoder->sample_fmt, audioDecoder->sample_rate, 0, nullptr);
    // A copied layout may own memory, so it is released once the resampler has been set up from
    // it.
    av_channel_layout_uninit(&in);
    return made >= 0 && swr_init(resampler) >= 0;
}

// Must run before the header is written, since the metadata goes out with it. An attribute whose
// number has no name is skipped, and a later one with the same key replaces the earlier.
void CSession::SetAttributes(const WMAttribute* attributes)
{
    for (const WMAttribute* a = attributes; a; a = a->next)
    {
        const char* name = GetWMAttributeName(a->number);
        if (!name)
            continue;
        std::string value;
        switch (a->type)
        {
        case WMAttribute::kString: value = Narrow(a->value.text); break;
        case WMAttribute::kDword:
        case WMAttribute::kBool: value = std::to_string(a->value.dword); break;
        case WMAttribute::kQword: value = std::to_string(a->value.qword); break;
        case WMAttribute::kWord: value = std::to_string(a->value.word); break;
        default: continue; // BINARY and GUID are not written
        }
        // The muxer's content description takes these under its own keys.
        std::string key = name;
        if (key == "Title")
            key = "title";
        else if (key == "Author")
            key = "author";
        else if (key == "Copyright")
            key = "copyright";
        else if (key == "Description")
            key = "comment";
        av_dict_set(&output->metadata, key.c_str(), value.c_str(), 0);
    }
}

// Prepares everything up to the written header. The order matters: the context must exist before
// streams are added, and both the streams and the metadata must be complete before
// avformat_write_header.
bool CSession::OpenOutput(const TranscodeSettings* settings)
{
    // The null muxer discards its packets, so a first pass goes through the same steps as a full
    // run without touching the target.
    const char* muxer = pass == kFirstPass                                              ? "null"
                        : request.format == kTargetWmv || request.format == kTargetWma ? "asf"
                        : request.format == kTargetMpeg                              ? "vob"
                                                                                     : "mp2";
    if (avformat_alloc_output_context2(&output, nullptr, muxer, Narrow(request.target).c_str()) < 0 || !output)
        return false;
    switch (request.format)
    {
    case kTargetWmv:
    {
        const auto* s = dynamic_cast<const WMVSettings*>(settings);
        // The plan is stored in the member before the encoder is opened, because OpenVideoEncoder
        // takes the codec name and bit rate from there and not from its arguments.
        windowsMedia = PlanWindowsMedia(request.format, settings);
        const WindowsMediaPlan& w = windowsMedia;
        // The first pass opens no audio encoder. The null audioEncoder is what makes Loop leave
        // out the sound.
        if (!OpenVideoEncoder(w.width, w.height, w.frameRate) ||
            (pass != kFirstPass && !OpenAudioEncoder(w.audioCodec, "wmav2", w.sampleRate, w.channels, w.audioBitRate, 0)))
            return false;
        SetAttributes(s ? s->attributes : nullptr);
        break;
    }
    case kTargetWma:
    {
        const auto* s = dynamic_cast<const WMASettings*>(settings);
        windowsMedia = PlanWindowsMedia(request.format, settings);
        const WindowsMediaPlan& w = windowsMedia;
        if (!OpenAudioEncoder(w.audioCodec, "wmav2", w.sampleRate, w.channels, w.audioBitRate, 0))
            return false;
        SetAttributes(s ? s->attributes : nullptr);
        break;
    }
    case kTargetMpeg:
    {
        const auto* s = dynamic_cast<const MPEGSettings*>(settings);
        // The defaults live to the end of this case, so m can refer to them when the settings are
        // absent or of another type.
        const MPEGSettings defaults;
        const MPEGSettings& m = s ? *s : defaults;
        // The settings hold the audio rate in kbit/s and the encoder wants bit/s: 192 becomes
        // 192000. A channel count other than 1 is treated as stereo.
        if (!OpenVideoEncoder(m.width, m.height, VideoTypeRate(m.videoType, m.frameRate)) ||
            !OpenAudioEncoder("libtwolame", "mp2", m.sampleRate, m.channels == 1 ? 1 : 2, m.bitRate * 1000, m.mode))
            return false;
        break;
    }
    case kTargetMpa:
    {
        const auto* s = dynamic_cast<const MPASettings*>(settings);
        const MPASettings defaults;
        const MPASettings& m = s ? *s : defaults;
        if (!OpenAudioEncoder("libtwolame", "mp2", m.sampleRate, m.channels == 1 ? 1 : 2, m.bitRate * 1000, m.mode))
            return false;
        break;
    }
    default: return false;
    }
    // The null muxer is marked as needing no file, so a first pass skips this block and
    // targetOpened stays false.
    if (!(output->oformat->flags & AVFMT_NOFILE))
    {
        if (avio_open(&output->pb, Narrow(request.target).c_str(), AVIO_FLAG_WRITE) < 0)
            return false;
        // Set only once the file is really open. TranscodeMedia removes a failed target on the
        // strength of this flag, so setting it earlier could cost the user a file that was never
        // written to.
        targetOpened = true;
    }
    return avformat_write_header(output, nullptr) >= 0;
}

// Sends one frame and writes every packet the encoder has ready. A null frame flushes the encoder:
// its remaining packets come out until it reports the end, after which it takes no more frames.
bool CSession::Encode(AVCodecContext* encoder, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(encoder, frame) < 0)
        return false;
    Packet packet(av_packet_alloc());
    while (true)
    {
        const int r = avcodec_receive_packet(encoder, packet.get());
        // EAGAIN means that the encoder wants another frame first, and EOF that a flush is
        // complete. Both are the normal way out.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // The text in stats_out belongs to the latest packet, so it is collected after each one,
        // and the pieces in order make up the second pass's input.
        if (pass == kFirstPass && statistics && encoder->stats_out)
            statistics->append(encoder->stats_out);
        // The muxer may choose its own stream time base when the header is written. With 1/30 for
        // the encoder and 1/1000 for the stream, frame 3 gets the timestamp 100.
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The call takes over the packet's data and leaves the packet blank, so the same one can
        // receive again.
        if (av_interleaved_write_frame(output, packet.get()) < 0)
            return false;
    }
}

// Returns false when the caller asks to stop. That false travels up through EmitVideo or
// DrainAudio to Loop and ends the run, while the cancelled flag keeps the reason.
bool CSession::Report(int64_t position)
{
    if (!progress)
        return true;
    const int64_t total = static_cast<int64_t>(spanSeconds * kUnitsPerSecond);
    const bool video = videoEncoder && lastPicture;
    // The position is capped at the total because the last audio frame may be padded beyond the
    // span. Without a picture the preview arguments are null and zero.
    if (!progress(context, std::min(position, total), total, video ? &previewHeader : nullptr,
                  video ? preview.data() : nullptr, video ? static_cast<uint32_t>(preview.size()) : 0))
    {
        cancelled = true;
        return false;
    }
    return true;
}

// Gives the picture the next frame number, encodes it, then draws the preview and reports. It
// writes to the frame's pts, so callers pass a clone and keep lastPicture unchanged.
bool CSession::EmitVideo(AVFrame* picture)
{
    picture->pts = nextVideoFrame++;
    if (!Encode(videoEncoder.get(), videoOut, picture))
        return false;
    if (!progress)
        return true;
    // The preview: bottom-up BGR rows.
    const int stride = static_cast<int>(preview.size()) / std::max(1, static_cast<int>(previewHeader.biHeight));
    // Writing starts at the last row of the buffer and moves backwards. At 320x240 the stride is
    // 960, so the top row of the picture goes to offset 229440.
    uint8_t* dst[1] = {preview.data() + static_cast<size_t>(stride) * (previewHeader.biHeight - 1)};
    int dstStride[1] = {-stride};
    sws_scale(previewScaler, picture->data, picture->linesize, 0, picture->height, dst, dstStride);
    // The frame number has already moved on, so this is the end of the picture just encoded: after
    // 30 frames at 30 per second it is 10000000.
    return Report(static_cast<int64_t>(nextVideoFrame * av_q2d(av_inv_q(frameRate)) * kUnitsPerSecond));
}

// Scales one decoded picture and fits it to the target's fixed frame rate, by repeating it or by
// emitting nothing for it. Output times count from the start of the span.
bool CSession::VideoFrame(AVFrame* decoded)
{
    const AVStream* stream = input->streams[videoIndex];
    const int64_t pts = decoded->best_effort_timestamp;
    // A picture without a timestamp is placed at the start of the span.
    const double t = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream->time_base) - startSeconds;
    // After a seek, decoding begins at a key frame that may lie before the span. The first such
    // picture is still kept, so that lastPicture is set; further ones are dropped before the cost
    // of scaling.
    if (t < -1e-6 && lastPicture)
        return true;
    Frame scaled(av_frame_alloc());
    scaled->format = videoEncoder->pix_fmt;
    scaled->width = videoEncoder->width;
    scaled->height = videoEncoder->height;
    if (av_frame_get_buffer(scaled.get(), 0) < 0)
        return false;
    sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, scaled->data, scaled->linesize);
    lastPicture = std::move(scaled);
    const double frameSeconds = av_q2d(av_inv_q(frameRate));
    // Every output frame whose time the picture covers.
    while (nextVideoFrame * frameSeconds <= t + 1e-9 && nextVideoFrame * frameSeconds < spanSeconds - 1e-9)
    {
        // The clone shares the pixel buffers but has its own timestamp, so repeating a picture
        // costs no copy of the image.
        Frame copy(av_frame_clone(lastPicture.get()));
        if (!copy || !EmitVideo(copy.get()))
            return false;
    }
    return true;
}

// Takes whole encoder frames out of the fifo and leaves a remainder there for the next call. With
// last set the remainder goes out too, so that call must come after all the sound has been
// written.
bool CSession::DrainAudio(bool last)
{
    AVCodecContext* c = audioEncoder.get();
    // Encoders that accept frames of any length report a frame size of 0; 1152 samples are used
    // for them.
    const int size = c->frame_size > 0 ? c->frame_size : 1152;
    while (av_audio_fifo_size(fifo) >= size || (last && av_audio_fifo_size(fifo) > 0))
    {
        const int n = std::min(size, av_audio_fifo_size(fifo));
        Frame frame(av_frame_alloc());
        // A short final frame is sent as it is only if the encoder allows it. Otherwise it has
        // full length, and the silence set below fills what the fifo cannot.
        frame->nb_samples = (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? n : size;
        frame->format = c->sample_fmt;
        frame->sample_rate = c->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return false;
        av_samples_set_silence(frame->data, 0, frame->nb_samples, c->ch_layout.nb_channels, c->sample_fmt);
        if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), n) < n)
            return false;
        // The encoder's time base is one sample, so the running sample count is the timestamp.
        frame->pts = audioSamplesOut;
        audioSamplesOut += frame->nb_samples;
        if (!Encode(c, audioOut, frame.get()))
            return false;
        // When there is a video encoder EmitVideo does the reporting, so progress comes from one
        // place and does not jump between the two streams.
        if (!videoEncoder && !Report(audioSamplesOut * kUnitsPerSecond / c->sample_rate))
            return false;
    }
    return true;
}

// Works in blocks of at most 4096 samples and drains after each, so a long silent span does not
// pile up in the fifo. 8200 samples go in as 4096, 4096 and 8.
bool CSession::PushSilence(int64_t samples)
{
    AVCodecContext* c = audioEncoder.get();
    while (samples > 0)
    {
        const int n = static_cast<int>(std::min<int64_t>(samples, 4096));
        // Planar formats use one pointer per channel, while interleaved ones use only the first
        // and leave the others null.
        std::vector<uint8_t*> planes(static_cast<size_t>(c->ch_layout.nb_channels), nullptr);
        int lines = 0;
        if (av_samples_alloc(planes.data(), &lines, c->ch_layout.nb_channels, n, c->sample_fmt, 0) < 0)
            return false;
        av_samples_set_silence(planes.data(), 0, n, c->ch_layout.nb_channels, c->sample_fmt);
        av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes.data()), n);
        // All planes lie in one allocation that starts at the first pointer, so freeing that one
        // releases them all.
        av_freep(&planes[0]);
        samples -= n;
        audioSamplesIn += n;
        if (!DrainAudio(false))
            return false;
    }
    return true;
}

// Resamples one decoded frame, cuts off what lies outside the span and queues the rest. Within the
// span, samples are queued in the order they arrive, and their timestamps are used only to find
// the start.
bool CSession::AudioFrame(AVFrame* decoded)
{
    AVCodecContext* c = audioEncoder.get();
    const AVStream* stream = input->streams[audioIndex];
    const int64_t pts = decoded->best_effort_timestamp;
    // Sound without a timestamp is taken to follow directly on what has been queued so far.
    const double t = pts == AV_NOPTS_VALUE ? static_cast<double>(audioSamplesIn) / c->sample_rate
                                           : pts * av_q2d(stream->time_base) - startSeconds;
    // This is an upper bound that includes samples the resampler still holds from earlier calls;
    // the number really produced comes from swr_convert.
    const int outMax = swr_get_out_samples(resampler, decoded->nb_samples);
    std::vector<uint8_t*> planes(static_cast<size_t>(c->ch_layout.nb_channels), nullptr);
    int lines = 0;
    if (outMax <= 0 || av_samples_alloc(planes.data(), &lines, c->ch_layout.nb_channels, outMax, c->sample_fmt, 0) < 0)
        return outMax == 0;
    int got = swr_convert(resampler, planes.data(), outMax, const_cast<const uint8_t**>(decoded->extended_data),
                          decoded->nb_samples);
    bool ok = got >= 0;
    if (ok && got > 0)
    {
        // Samples before the span are dropped, those after it never written.
        int64_t first = static_cast<int64_t>(std::llround(t * c->sample_rate));
        int skip = 0;
        // At 44100 Hz a frame that starts 0.01 s before the span has first = -441. Of 1024 samples
        // 441 are skipped and 583 kept; a frame wholly before the span is skipped entirely.
        if (first < 0)
            skip = static_cast<int>(std::min<int64_t>(-first, got));
        int take = got - skip;
        // Once the span is full this limit is zero, and later frames add nothing.
        take = static_cast<int>(std::min<int64_t>(take, audioSamplesWanted - audioSamplesIn));
        if (take > 0)
        {
            std::vector<void*> from(planes.size());
            const int bytes = av_get_bytes_per_sample(c->sample_fmt);
            const bool planar = av_sample_fmt_is_planar(c->sample_fmt);
            // Skipping 100 samples of 16-bit stereo moves an interleaved buffer on by 400 bytes,
            // but each plane of a planar one by only 200.
            for (size_t p = 0; p < planes.size(); ++p)
                from[p] = planes[p] ? planes[p] + static_cast<size_t>(skip) * bytes * (planar ? 1 : c->ch_layout.nb_channels)
                                    : nullptr;
            av_audio_fifo_write(fifo, from.data(), take);
            audioSamplesIn += take;
            ok = DrainAudio(false);
        }
    }
    av_freep(&planes[0]);
    return ok;
}

// Reads packets until both streams have passed the end of the span or the file runs out, then
// flushes the decoders, fills up the span and flushes the encoders, in that order. The trailer is
// left to Run.
bool CSession::Loop()
{
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    const double end = startSeconds + spanSeconds;
    // Empties the decoder after each packet, so that it can accept the next one. The frame is
    // reused, and it is unreferenced before a failure is passed on.
    const auto receive = [&](AVCodecContext* decoder, int index) {
        while (true)
        {
            const int r = avcodec_receive_frame(decoder, frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            const bool ok = index == videoIndex ? VideoFrame(frame.get()) : AudioFrame(frame.get());
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
    };
    // A stream that is not converted counts as done from the start; otherwise the loop would wait
    // for it until the end of the file.
    bool videoDone = !videoDecoder, audioDone = !audioDecoder || !audioEncoder;
    while (!(videoDone && audioDone))
    {
        const int r = av_read_frame(input.get(), packet.get());
        if (r < 0)
            break;
        const int index = packet->stream_index;
        // Packets of other streams, such as a second sound track, get no decoder and are dropped.
        AVCodecContext* decoder = index == videoIndex ? videoDecoder.get() : index == audioIndex ? audioDecoder.get()
                                                                                                : nullptr;
        if (decoder && !(index == audioIndex && !audioEncoder))
        {
            const AVStream* s = input->streams[index];
            const double t = packet->pts == AV_NOPTS_VALUE ? 0 : packet->pts * av_q2d(s->time_base);
            // A packet that the decoder refuses is passed over and reading goes on. Only a failure
            // while receiving or handling a frame ends the conversion.
            if (avcodec_send_packet(decoder, packet.get()) >= 0 && !receive(decoder, index))
            {
                av_packet_unref(packet.get());
                return false;
            }
            // Packets come in decoding order, so with reordered video one that lies past the end
            // can be followed by one that is still needed. Reading therefore goes on for a second
            // beyond the span.
            if (t > end + 1.0)
                (index == videoIndex ? videoDone : audioDone) = true;
        }
        av_packet_unref(packet.get());
        if (cancelled)
            return false;
    }
    // A null packet makes the decoder give up the pictures or samples it still holds. In a first
    // pass the audio decoder is left out, since AudioFrame needs an audio encoder.
    for (AVCodecContext* decoder : {videoDecoder.get(), audioEncoder ? audioDecoder.get() : nullptr})
        if (decoder)
        {
            avcodec_send_packet(decoder, nullptr);
            if (!receive(decoder, decoder == videoDecoder.get() ? videoIndex : audioIndex))
                return false;
        }
    // The span's last frames repeat the last picture; silence fills the sound.
    if (videoEncoder && lastPicture)
    {
        const double frameSeconds = av_q2d(av_inv_q(frameRate));
        while (nextVideoFrame * frameSeconds < spanSeconds - 1e-9)
        {
            Frame copy(av_frame_clone(lastPicture.get()));
            if (!copy || !EmitVideo(copy.get()))
                return false;
        }
    }
    // This covers a source without sound as well as one whose sound ends early. With 88200 samples
    // wanted and 80000 queued, 8200 of silence are added.
    if (audioEncoder && audioSamplesIn < audioSamplesWanted && (silentAudio || audioDecoder))
        if (!PushSilence(audioSamplesWanted - audioSamplesIn))
            return false;
    // The rest of the fifo must reach the encoder before the null frame below, as none is accepted
    // after it.
    if (audioEncoder && !DrainAudio(true))
        return false;
    return (!videoEncoder || Encode(videoEncoder.get(), videoOut, nullptr)) &&
           (!audioEncoder || Encode(audioEncoder.get(), audioOut, nullptr));
}

// Carries out the whole run in a fixed order: the decoders come first because the scaler and the
// resampler are set up from them, and the sample count comes after the output because it needs the
// encoder's rate.
int CSession::Run(const TranscodeSettings* settings)
{
    if (!OpenDecoders())
        return kRefused;
    if (!IsAudioTarget(request.format) && videoIndex < 0)
        return kRefused;
    if (IsAudioTarget(request.format) && audioIndex < 0)
        return kRefused;
    // A video target may come from a silent source; it still gets an audio stream, and Loop fills
    // that with silence.
    silentAudio = !IsAudioTarget(request.format) && audioIndex < 0;
    if (!OpenOutput(settings))
        return kRefused;
    // The request gives the span in milliseconds; from here on the session works in seconds.
    startSeconds = request.start / 1000.0;
    spanSeconds = (request.end - request.start) / 1000.0;
    audioSamplesWanted = audioEncoder ? static_cast<int64_t>(std::llround(spanSeconds * audioEncoder->sample_rate)) : 0;
    // The seek lands on a key frame at or before the start, since decoding cannot begin in the
    // middle of a group of pictures. What comes too early is dropped by timestamp in VideoFrame
    // and AudioFrame.
    if (request.start > 0)
        av_seek_frame(input.get(), -1, static_cast<int64_t>(startSeconds * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    if (!Loop())
        return kRefused;
    return av_write_trailer(output) >= 0 ? 0 : kRefused;
}
} // namespace

const char* GetWMAttributeName(int number)
{
    static const char* const names[] = {
        "Title",        "Author",          "Description",      "Rating",         "WM/ParentalRating",
        "WM/ProviderRating", "Copyright",  "WM/Composer",      "WM/Director",    "WM/Producer",
        "WM/Publisher", "WM/AlbumTitle",   "WM/Track",         "WM/PromotionURL", "WM/AlbumCoverURL",
        "WM/Genre",     "WM/Year",         "WM/MCDI",          "WM/AuthorURL",   "WM/Category",
        "WM/ToolName",  "WM/ToolVersion",  "WM/Writer",        "Duration",       "Bitrate",
        "Seekable",     "Broadcast",       "FileSize",         "WM/VideoWidth",  "WM/VideoHeight",
        "WM/EncodedBy", "WM/EncodingSettings", "WM/EncodingTime", "BannerImageURL", "CopyrightURL"};
    return number >= 1 && number <= 35 ? names[number - 1] : nullptr;
}

int LoadWMVCore()
{
    // Nothing is loaded at run time: the answer depends on whether the linked FFmpeg has both
    // Windows Media encoders and the ASF muxer.
    return avcodec_find_encoder_by_name("wmv2") && avcodec_find_encoder_by_name("wmav2") &&
                   av_guess_format("asf", nullptr, nullptr)
               ? kWMVCoreLoaded
               : kWMVCoreMissing;
}

// LoadWMVCore acquires nothing, so there is nothing to release.
void FreeWMVCore() {}

// Returns whole milliseconds, rounded down: 12345678 microseconds give 12345. Zero stands for a
// file that cannot be opened as well as for an unknown length.
uint32_t GetMediaDuration(const WCHAR* path)
{
    if (IsQuickTimeFile(path))
        return GetQuickTimeDuration(path);
    Input input = OpenInput(path);
    if (!input || input->duration == AV_NOPTS_VALUE || input->duration <= 0)
        return 0;
    return static_cast<uint32_t>(input->duration / (AV_TIME_BASE / 1000));
}

// Returns a set of flags, 0 if the file has neither sound nor video, or -1 if it cannot be opened.
// Callers test for less than 1 to catch both failures.
int GetMediaStreams(const WCHAR* path)
{
    if (IsQuickTimeFile(path))
        return GetQuickTimeStreams(path);
    Input input = OpenInput(path);
    if (!input)
        return -1;
    return (FindStream(input.get(), AVMEDIA_TYPE_VIDEO) >= 0 ? kMediaVideo : 0) |
           (FindStream(input.get(), AVMEDIA_TYPE_AUDIO) >= 0 ? kMediaAudio : 0);
}

int IsTargetFormatSupported(uint32_t format)
{
    return format == kTargetWmv || format == kTargetWma || format == kTargetMpeg || format == kTargetMpa ? 1 : 0;
}

int CanTranscode(const WCHAR* path, uint32_t format)
{
    if (!path || !IsTargetFormatSupported(format))
        return 0;
    const int streams = GetMediaStreams(path);
    if (streams < 1)
        return 0;
    // One kind of stream is enough: an audio target can be made from a film, and a video target
    // does not require sound.
    return (streams & (IsAudioTarget(format) ? kMediaAudio : kMediaVideo)) ? 1 : 0;
}

std::unique_ptr<TranscodeSettings> CreateDefaultTranscodeSettings(uint32_t format)
{
    switch (format)
    {
    case kTargetWmv:
    {
        auto s = std::make_unique<WMVSettings>();
        s->profile = GUID{0x74D01102, 0xE71A, 0x4820, {0x8F, 0x0D, 0x13, 0xD2, 0xEC, 0x1E, 0x48, 0x72}};
        return s;
    }
    case kTargetWma:
    {
        auto s = std::make_unique<WMASettings>();
        s->profile = GUID{0x407B9450, 0x8BDC, 0x4EE5, {0x88, 0xB8, 0x6F, 0x52, 0x7B, 0xD9, 0x41, 0xF2}};
        return s;
    }
    case kTargetMpa: return std::make_unique<MPASettings>();
    case kTargetMpeg: return std::make_unique<MPEGSettings>();
    default: return nullptr;
    }
}

// Judges by the extension alone, without opening the file; "Clip.MOV" counts. When only a folder
// name has a dot, the text after it still includes the slash and matches neither extension.
int IsQuickTimeFile(const WCHAR* path)
{
    const std::string p = Narrow(path);
    const size_t dot = p.find_last_of('.');
    if (dot == std::string::npos)
        return 0;
    std::string ext = p.substr(dot);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return ext == ".qt" || ext == ".mov" ? 1 : 0;
}

namespace
{
// The temporary AVI of a QuickTime movie: the system's unique "QTT" name
// with ".avi" after it, created here exclusively, so that a file or link of
// that name already there is never written through nor read as ours; a
// taken name is passed over for the next one. Empty when none can be made.
std::u16string CreateQuickTimeAvi()
{
    WCHAR folder[kTempFolderLength] = {};
    if (!GetTempPathW(kTempFolderLength, folder))
        return {};
    for (int attempt = 0; attempt < kTempAviAttempts; ++attempt)
    {
        WCHAR name[kTempFolderLength + 16] = {};
        if (!GetTempFileNameW(folder, kQuickTimePrefix, 0, name))
            return {};
        // GetTempFileNameW creates the file it names when its number argument is 0. Only the name
        // is wanted, so that file is removed before the one with the added extension is made.
        DeleteFileW(name);
        std::u16string avi = std::u16string(name) + u".avi";
        const int fd = ::open(Narrow(avi.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            return avi;
        }
        // Only a name that is already taken is worth another attempt; a missing or unwritable
        // folder would fail the same way each time.
        if (errno != EEXIST)
            return {};
    }
    return {};
}
} // namespace

// Checks the request, turns a QuickTime movie into an AVI, runs one or two sessions and cleans up.
// Returns 0 on success, kRefused on a refusal, failure or cancel, or the code of a failed
// QuickTime conversion.
int TranscodeMedia(const TranscodeRequest* request, void* context, TranscodeProgressProc progress)
{
    if (!request || !request->source || !request->target || !IsTargetFormatSupported(request->format) ||
        request->start >= request->end)
        return kRefused;
    const int streams = GetMediaStreams(request->source);
    if (streams < 1)
        return kRefused;
    if ((IsAudioTarget(request->format) && !(streams & kMediaAudio)) ||
        (!IsAudioTarget(request->format) && !(streams & kMediaVideo)))
        return kRefused;
    // Both values are in milliseconds. An unknown duration is reported as 0, so it refuses every
    // positive end.
    if (request->end > GetMediaDuration(request->source))
        return kRefused;
    // Owns the settings made here, while settings is only a view of them or of the caller's. It is
    // declared at this level so that it lasts through both passes.
    std::unique_ptr<TranscodeSettings> defaults;
    const TranscodeSettings* settings = request->settings;
    if (!settings)
    {
        defaults = CreateDefaultTranscodeSettings(request->format);
        settings = defaults.get();
    }
    // A QuickTime movie is read from a temporary AVI file made of it first,
    // removed again however the conversion ends.
    TranscodeRequest actual = *request;
    std::u16string converted;
    if (IsQuickTimeFile(request->source))
    {
        converted = CreateQuickTimeAvi();
        if (converted.empty())
            return kRefused;
        const int code = ConvertQuickTimeToAVI(request->source, converted.c_str(), context, progress);
        if (code != 0)
        {
            DeleteFileW(converted.c_str());
            return code;
        }
        actual.source = converted.c_str();
    }
    int result = 0;
    bool opened = false;
    // Two passes, as asked: the first gathers the video encoder's
    // statistics for the second. A first pass that fails (but for a cancel)
    // or an encoder that gives none leaves one pass.
    EncodingPass pass = kOnePass;
    std::string statistics;
    const auto* video = request->format == kTargetWmv ? dynamic_cast<const WMVSettings*>(settings) : nullptr;
    if (video && video->twoPass)
    {
        // The first session ends with this block, so its decoder and encoder are closed before the
        // second opens the source again. Progress runs through the whole span in each pass.
        CSession first(actual, context, progress, kFirstPass, &statistics);
        if (first.Run(settings) != 0 && first.Cancelled())
            result = kRefused;
        else if (!statistics.empty())
            pass = kSecondPass;
    }
    if (result == 0)
    {
        CSession session(actual, context, progress, pass, &statistics);
        result = session.Run(settings);
        // The flag has to be read before the session is gone. Leaving the block also closes the
        // target and the source, so the deletions below work on closed files.
        opened = session.TargetOpened();
    }
    if (!converted.empty())
        DeleteFileW(converted.c_str());
    // A half-written target goes; a file the conversion never opened stays.
    if (result != 0 && opened)
        std::remove(Narrow(request->target).c_str());
    return result;
}
