// QuickTime movies (".qt", ".mov") for the media conversion: their length,
// the kinds of streams they hold, and their conversion into an AVI file that
// the conversion then reads like any other source (video compressed by the
// first of the compressors "vorv", "divx", "iv50", "iv32", "cvid" that FFmpeg
// here has: "divx" is mpeg4 tagged DIVX, "cvid" cinepak; sound as PCM,
// unsigned 8-bit for sound of at most 8 bits, else signed 16-bit), over
// FFmpeg's mov demuxer and avi muxer.
//
//     if (ConvertQuickTimeToAVI(u"/clips/a.MOV", u"/tmp/QTT1.avi", nullptr, nullptr) != 0) ... // failed
//
// The sound is written first, then every frame of the movie, one AVI frame
// per movie sample. Progress: the sound's next sample number (from 1) of its
// sample count, with no frame; then each frame's index of the frame count,
// with the frame as a 24-bit bottom-up picture. A zero answer cancels.
//
// Any thread; nothing shared between calls.
#pragma once

#include "Platform/media/Transcode.h"

// Milliseconds, rounded; 0 when the movie does not open.
uint32_t GetQuickTimeDuration(const WCHAR* path);
// kMediaVideo | kMediaAudio as the movie has them; -1 when it does not open.
int GetQuickTimeStreams(const WCHAR* path);
// 0 done; -1 when the movie does not open, no compressor works, a stream
// cannot be written or the progress call cancels (the caller removes `avi`).
int ConvertQuickTimeToAVI(const WCHAR* movie, const WCHAR* avi, void* context, TranscodeProgressProc progress);
