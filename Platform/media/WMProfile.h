// Windows Media profiles as the conversion and its settings dialogs read
// them: a profile's name, description and streams (kind, codec subtype, bit
// rate, picture size and frame rate, or the sound's channels and rate),
// from the Windows Media 8 system profiles by identifier or from profile
// XML (the language library's RCDATA resources), and the FFmpeg encoder of
// each codec here.
//
//     WMProfileData profile;
//     if (GetSystemWMProfile(kWMProfile768Video, profile)) ... profile.First(kWMStreamVideo)->width
//
// Any thread; the resource loader is set before conversions run (tests).
#pragma once

#include "Platform/win32/Guid.h"

#include <functional>
#include <string>
#include <vector>

enum WMStreamKind : int
{
    kWMStreamVideo = 1,
    kWMStreamAudio = 2,
};

struct WMStreamProfile
{
    int kind = 0;
    GUID subtype{};
    int bitRate = 0;             // bit/s
    int width = 0, height = 0;   // video
    double frameRate = 0;        // video, frames a second (0: unknown)
    int channels = 0, sampleRate = 0, bitsPerSample = 0; // audio
};

struct WMProfileData
{
    std::u16string name, description;
    std::vector<WMStreamProfile> streams;
    // The first stream of a kind; null when there is none.
    const WMStreamProfile* First(int kind) const;
};

// The system profiles the conversion and its dialogs name.
inline constexpr GUID kWMProfile1400NTSCVideo = {0x931D1BEE, 0x617A, 0x4BCD, {0x99, 0x05, 0xCC, 0xD0, 0x78, 0x66, 0x83, 0xEE}};
inline constexpr GUID kWMProfile768Video = {0x74D01102, 0xE71A, 0x4820, {0x8F, 0x0D, 0x13, 0xD2, 0xEC, 0x1E, 0x48, 0x72}};
inline constexpr GUID kWMProfile128StereoAudio = {0x407B9450, 0x8BDC, 0x4EE5, {0x88, 0xB8, 0x6F, 0x52, 0x7B, 0xD9, 0x41, 0xF2}};

// The identifiers of the system profiles known here: those with video in
// falling bit rates, then the sound ones.
std::vector<GUID> ListSystemWMProfiles();
// A system profile by identifier: false for one not known here.
bool GetSystemWMProfile(const GUID& id, WMProfileData& out);
// Profile XML ("<profile name=... description=...><streamconfig majortype=...
// bitrate=...><wmmediatype subtype=...><videoinfoheader avgtimeperframe=...>
// <bitmapinfoheader biwidth=... biheight=.../> or <waveformatex nChannels=...
// nSamplesPerSec=... wBitsPerSample=.../>"): false when it does not parse or
// holds no stream.
bool ParseWMProfileXML(const std::u16string& xml, WMProfileData& out);
// The RCDATA resource of that number in the language library as text (UTF-16
// with or without its byte-order mark, or UTF-8); empty when absent.
std::u16string LoadProfileResource(int number);
// The same from the language library alone, whatever loader is set.
std::u16string LoadLibraryProfileResource(int number);
// Tests answer the resources themselves (empty: absent); null: the library.
void SetProfileResourceLoader(std::function<std::u16string(int number)> loader);
// The FFmpeg encoder of a codec subtype ("wmv1", "wmv2", "wmav1", "wmav2"); null for another.
const char* WMEncoderOfSubtype(const GUID& subtype);
// The name of a codec subtype ("Windows Media Video 8"); empty for another.
std::u16string WMCodecName(const GUID& subtype);
// The codec subtypes FFmpeg here can write, video ones first.
std::vector<GUID> ListWMCodecSubtypes(int kind);
