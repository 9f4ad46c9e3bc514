// The audio annotation editor's work on sounds, apart from its dialog: a
// sound is the PCM bytes of a WAV file and their format; the editor's
// ranges are byte offsets, its sliders fiftieths of the sound.
//
//     AnnotationSound sound;
//     LoadSound(work, sound);
//     if (CropRange(sound, SliderOffset(sound, 10), SliderOffset(sound, 30)) == kEdited)
//         SaveSound(work, sound, 0, 0, /*deleteRange=*/false);
//
// Results name the message the editor shows (1290, 1291 ...) or kEdited.
// The working copy of a file the user opens is made by MakeWorkingCopy
// under a name no other file has (the temporary folder, mkstemps), so a
// file already there is never copied onto itself and two files of one name
// never overwrite each other. Thread-safe (no shared state).
#pragma once

#include "Products/Lumio/properties/WaveFileStream.h"

#include <string>
#include <vector>

struct AnnotationSound
{
    WaveFormat format;
    std::vector<BYTE> bytes;
    DWORD Length() const { return DWORD(bytes.size()); }
};

// What an edit answers: done, or the number of the message refusing it.
enum AudioEditResult : int
{
    kEdited = 0,
    kRefusedMixedBits = -7,      // 8-bit against 16-bit
    kInsertAtEnd = 1290,         // an insert at or beyond the sound's end
    kCropEmptyRange = 1291,
    kCropTooShort = 1292,        // fewer than 256 bytes would go
    kDeleteEmptyRange = 1293,
    kDeleteWholeSound = 1294,    // start slider at 0, end slider above 48
    kDeleteTooShort = 1295,
};

// The sliders' steps: 0 to 49, each one fiftieth of the sound.
constexpr int kSliderSteps = 50;
constexpr int kSliderLast = kSliderSteps - 1;
// At least this many bytes must go and stay for a crop or a delete.
constexpr DWORD kLeastEditBytes = 256;

DWORD StepSize(const AnnotationSound& sound);
DWORD SliderOffset(const AnnotationSound& sound, int sliderValue);

// A 16-bit or 8-bit PCM WAV file into memory; false when it does not open
// or is no PCM.
bool LoadSound(const std::u16string& path, AnnotationSound& sound);
// Writes the sound's bytes from start to end (or, with deleteRange, all but
// them) as a WAV file of its format. The range is normalised first: an odd
// start is raised by one, an odd length lengthened by one, an end of 0 or
// beyond the sound becomes its length, a start below 0 or beyond it 0, and
// a start after the end swaps them. -3 without a sound, -1 when the file
// cannot be written, else 0.
int SaveSound(const std::u16string& path, const AnnotationSound& sound, long start, long end, bool deleteRange);

// Keeps only the range (crop) or everything but it (delete); the sliders'
// values as the editor has them.
int CropRange(AnnotationSound& sound, int startSlider, int endSlider);
int DeleteRange(AnnotationSound& sound, int startSlider, int endSlider);

// The recording after the sound, or in it at an offset (raised to even).
int AppendRecording(const AnnotationSound& sound, const AnnotationSound& clip, AnnotationSound& out);
int InsertRecording(const AnnotationSound& sound, const AnnotationSound& clip, DWORD offset, AnnotationSound& out);
// Mixes (or overwrites) the recording into the sound over the range (the
// whole sound when `range` is false), from its start raised to even, as
// long as the recording lasts. 8-bit: the halves added (overwrite: the
// recording's bytes); 16-bit: the samples added and held to -32768..32767.
// Sounds of different bits stay as they were.
void MixRecording(AnnotationSound& sound, const AnnotationSound& clip, bool range, DWORD rangeA, DWORD rangeB,
                  bool overwrite);

// A working copy of a file the user opens, in the temporary folder under a
// name of its own; a 4-bit ADPCM file is decoded into the copy. Empty when
// no copy could be made.
std::u16string MakeWorkingCopy(const std::u16string& source);
