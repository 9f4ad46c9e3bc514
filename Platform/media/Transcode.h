// Media conversion for the disc creators: a time span of an audio or video
// file written as Windows Media video ("wmv": wmv2 and wmav2 in ASF),
// Windows Media audio ("wma": wmav2 in ASF), MPEG video with audio ("mpeg":
// MPEG-2 video and MP2 sound in an MPEG-2 program stream) or MPEG audio
// ("mpa": a raw MP2 stream), over FFmpeg's libraries, with a progress call
// that can cancel. Flat functions with integer results (0 done, negative
// failed) over caller-owned records.
//
//     TranscodeRequest request{.source = u"/music/a.mp3", .start = 0, .end = 30000,
//                              .target = u"/disc/a.wma", .format = kTargetWma};
//     if (TranscodeMedia(&request, nullptr, nullptr) != 0) ... // refused, failed or cancelled
//
// Any thread; one conversion per call, nothing shared between calls.
#pragma once

#include "Platform/win32/Guid.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>

// Target format codes: the letters, the first in the lowest byte.
enum TranscodeTarget : uint32_t
{
    kTargetWmv = 0x00766D77,  // "wmv"
    kTargetWma = 0x00616D77,  // "wma"
    kTargetMpeg = 0x6765706D, // "mpeg"
    kTargetMpa = 0x0061706D,  // "mpa"
};

// What GetMediaStreams answers.
enum MediaStreamBits : int
{
    kMediaVideo = 1,
    kMediaAudio = 2,
};

// LoadWMVCore's answers.
enum WMVCoreResult : int
{
    kWMVCoreLoaded = 15,
    kWMVCoreMissing = 3,
};

// One attribute of a Windows Media target, a node of the caller's list.
struct WMAttribute
{
    enum DataType : uint16_t
    {
        kDword = 0,
        kString = 1,
        kBinary = 2,
        kBool = 3,
        kQword = 4,
        kWord = 5,
        kGuid = 6,
    };
    uint16_t number = 0; // 1 to 35 (GetWMAttributeName)
    uint16_t type = kString;
    uint32_t length = 0; // bytes, BINARY only
    union
    {
        BYTE raw[16];
        uint32_t dword;
        uint64_t qword;
        uint16_t word;
        const WCHAR* text;
        const void* bytes;
    } value{};
    WMAttribute* next = nullptr;
};
// The Windows Media name of an attribute number; null for none.
const char* GetWMAttributeName(int number);

// The settings of each target, the base letting one pointer carry any.
struct TranscodeSettings
{
    virtual ~TranscodeSettings() = default;
};
struct WMVSettings : TranscodeSettings
{
    GUID profile{};
    int32_t profileResource = 0; // 0: the profile identifier is used
    int32_t twoPass = 0;
    int32_t width = 320, height = 240;
    double frameRate = 30.0;
    const WMAttribute* attributes = nullptr;
};
struct WMASettings : TranscodeSettings
{
    GUID profile{};
    int32_t profileResource = 0;
    const WMAttribute* attributes = nullptr;
};
struct MPASettings : TranscodeSettings
{
    enum ChannelMode : int32_t
    {
        kStereo = 0,
        kJointStereo = 1,
        kDualChannel = 2,
        kMono = 3,
    };
    int32_t channels = 2; // 1 mono, any other value stereo
    int32_t mode = kStereo;
    int32_t sampleRate = 44100;
    int32_t bitRate = 192; // kbit/s
};
struct MPEGSettings : MPASettings
{
    int32_t videoType = 5; // 1 23.976, 2 24, 3 25, 4 29.97, 5 30 frames a second
    int32_t width = 320, height = 240;
    double frameRate = 30.0;
};

// What the caller asks for.
struct TranscodeRequest
{
    const WCHAR* source = nullptr;
    uint32_t start = 0, end = 0; // milliseconds into the source; start < end <= its duration
    const WCHAR* target = nullptr; // created or replaced
    uint32_t format = 0;
    const TranscodeSettings* settings = nullptr; // of the format's kind; null: the defaults
};

// Progress: position and total in 100-ns units; the latest video frame of a
// video target as a 24-bit bottom-up picture (null for audio targets).
// 0 cancels.
using TranscodeProgressProc = int (*)(void* context, int64_t position, int64_t total,
                                      const BITMAPINFOHEADER* frame, const void* pixels, uint32_t bytes);

// 15 when FFmpeg here offers the wmv2 and wmav2 encoders and the asf muxer, else 3.
int LoadWMVCore();
void FreeWMVCore();
// 0 done; -1 refused (a missing path, an unknown format, an empty or too
// long span, a source without the stream the target needs), failed or
// cancelled.
int TranscodeMedia(const TranscodeRequest* request, void* context, TranscodeProgressProc progress);
// Milliseconds; 0 when unknown.
uint32_t GetMediaDuration(const WCHAR* path);
// kMediaVideo | kMediaAudio as the file has them (a cover picture is no
// video); -1 when it does not open.
int GetMediaStreams(const WCHAR* path);
int IsTargetFormatSupported(uint32_t format);
int CanTranscode(const WCHAR* path, uint32_t format);
// The defaults of a format; null for an unknown one.
std::unique_ptr<TranscodeSettings> CreateDefaultTranscodeSettings(uint32_t format);
// 1 for ".qt" and ".mov" (any letter case): such a source is read through
// a temporary AVI of it (QuickTimeInput.h), whose progress calls count its
// sound's samples and then its frames.
int IsQuickTimeFile(const WCHAR* path);
