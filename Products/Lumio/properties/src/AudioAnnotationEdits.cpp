/*
 * Edits an annotation sound held in memory as a format and its raw bytes, and moves such sounds to
 * and from wave files. Slider positions become byte offsets through StepSize and SliderOffset;
 * CropRange and DeleteRange then hand the range to Keep, which shares NormaliseRange with
 * SaveSound. AppendRecording and InsertRecording build a separate result, while MixRecording
 * writes into the sound and leaves its length alone. MakeWorkingCopy decodes 4-bit compressed
 * files into a temporary file, as LoadSound turns away everything but PCM.
 */
#include "Products/Lumio/properties/AudioAnnotationEdits.h"

#include "Platform/media/SoundFile.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/properties/Adpcm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace
{
// The editor's range rule: an odd start raised by one, an odd length
// lengthened by one, an end of 0 or beyond the sound its length, a start
// below 0 or beyond it 0, and start and end in order.
void NormaliseRange(long length, long& start, long& end)
{
    // Both parity steps come before the bounds checks, so an end pushed past the sound is pulled
    // back. In a sound of 100 bytes, 3 to 8 becomes 4 to 8, and so does 3 to 7.
    if (start & 1)
        ++start;
    if ((end - start) & 1)
        ++end;
    if (end == 0 || end > length)
        end = length;
    if (start < 0 || start > length)
        start = 0;
    if (start > end)
        std::swap(start, end);
}
} // namespace

// The division truncates: when the length plus one is below kSliderSteps the step is 0, every
// slider position maps to offset 0, and crop and delete report an empty range.
DWORD StepSize(const AnnotationSound& sound) { return (sound.Length() + 1) / kSliderSteps; }

DWORD SliderOffset(const AnnotationSound& sound, int sliderValue)
{
    return DWORD(std::clamp(sliderValue, 0, kSliderLast)) * StepSize(sound);
}

bool LoadSound(const std::u16string& path, AnnotationSound& sound)
{
    CWaveFileStream in;
    if (FAILED(in.Open(path, nullptr, CWaveFileStream::kRead)) || in.GetFormat().formatTag != WaveFormat::kPcm)
        return false;
    sound.format = in.GetFormat();
    sound.bytes.resize(in.GetDataSize());
    DWORD got = 0;
    if (FAILED(in.Read(sound.bytes.data(), sound.Length(), &got)))
        return false;
    sound.bytes.resize(got);
    return true;
}

int SaveSound(const std::u16string& path, const AnnotationSound& sound, long start, long end, bool deleteRange)
{
    const long length = long(sound.Length());
    if (sound.format.channels == 0)
        return -3;
    NormaliseRange(length, start, end);
    CWaveFileStream out;
    if (FAILED(out.Open(path, &sound.format, CWaveFileStream::kWrite)))
        return -1;
    DWORD written = 0;
    const BYTE* bytes = sound.bytes.data();
    bool ok = true;
    if (deleteRange)
    {
        // Two writes skip the range: with 100 bytes and a range of 20 to 40, bytes 0 to 19 go out
        // first and then the 60 from offset 40.
        ok = SUCCEEDED(out.Write(DWORD(start), bytes, &written)) &&
             SUCCEEDED(out.Write(DWORD(length - end), bytes + end, &written));
    }
    else
        ok = SUCCEEDED(out.Write(DWORD(end - start), bytes + start, &written));
    return ok && SUCCEEDED(out.Close()) ? 0 : -1;
}

namespace
{
// The sound's bytes kept from start to end, or all but them.
void Keep(AnnotationSound& sound, DWORD start, DWORD end, bool deleteRange)
{
    // The same range as a save of it writes.
    long s = long(start), e = long(end);
    NormaliseRange(long(sound.Length()), s, e);
    std::vector<BYTE> kept;
    if (deleteRange)
    {
        kept.assign(sound.bytes.begin(), sound.bytes.begin() + s);
        kept.insert(kept.end(), sound.bytes.begin() + e, sound.bytes.end());
    }
    else
        kept.assign(sound.bytes.begin() + s, sound.bytes.begin() + e);
    sound.bytes = std::move(kept);
}

// Only 8 bits against another depth counts as mixed; 16 against 24 does not.
bool MixedBits(const AnnotationSound& a, const AnnotationSound& b)
{
    return (a.format.bitsPerSample == 8) != (b.format.bitsPerSample == 8);
}
} // namespace

int CropRange(AnnotationSound& sound, int startSlider, int endSlider)
{
    const DWORD start = SliderOffset(sound, startSlider), end = SliderOffset(sound, endSlider);
    if (start == end)
        return kCropEmptyRange;
    const DWORD range = start < end ? end - start : start - end;
    if (sound.Length() - range < kLeastEditBytes)
        return kCropTooShort;
    Keep(sound, std::min(start, end), std::max(start, end), /*deleteRange=*/false);
    return kEdited;
}

int DeleteRange(AnnotationSound& sound, int startSlider, int endSlider)
{
    const DWORD start = SliderOffset(sound, startSlider), end = SliderOffset(sound, endSlider);
    if (start == end)
        return kDeleteEmptyRange;
    // Judged by slider position, since the truncated step can leave the last offset short of the
    // sound's end.
    if (startSlider == 0 && endSlider > kSliderLast - 1)
        return kDeleteWholeSound;
    const DWORD range = start < end ? end - start : start - end;
    if (sound.Length() - range < kLeastEditBytes)
        return kDeleteTooShort;
    Keep(sound, std::min(start, end), std::max(start, end), /*deleteRange=*/true);
    return kEdited;
}

int AppendRecording(const AnnotationSound& sound, const AnnotationSound& clip, AnnotationSound& out)
{
    if (MixedBits(sound, clip))
        return kRefusedMixedBits;
    // The clip's bytes are taken as they are under the sound's format. out must not be the clip
    // itself, whose bytes are read after out has been filled.
    out.format = sound.format;
    out.bytes = sound.bytes;
    out.bytes.insert(out.bytes.end(), clip.bytes.begin(), clip.bytes.end());
    return kEdited;
}

int InsertRecording(const AnnotationSound& sound, const AnnotationSound& clip, DWORD offset, AnnotationSound& out)
{
    if (offset >= sound.Length())
        return kInsertAtEnd;
    if (MixedBits(sound, clip))
        return kRefusedMixedBits;
    // An odd offset moves up by one so that a 16-bit sample is not split: 7 becomes 8.
    offset = std::min(offset + (offset & 1), sound.Length());
    out.format = sound.format;
    out.bytes.assign(sound.bytes.begin(), sound.bytes.begin() + offset);
    out.bytes.insert(out.bytes.end(), clip.bytes.begin(), clip.bytes.end());
    out.bytes.insert(out.bytes.end(), sound.bytes.begin() + offset, sound.bytes.end());
    return kEdited;
}

void MixRecording(AnnotationSound& sound, const AnnotationSound& clip, bool range, DWORD rangeA, DWORD rangeB,
                  bool overwrite)
{
    DWORD start = 0, end = sound.Length();
    if (range)
    {
        start = std::min(rangeA, rangeB);
        end = std::min(std::max(rangeA, rangeB), sound.Length());
    }
    start += start & 1;
    // A range wholly behind the sound ends here: 20 to 30 in 10 bytes gives start 20 and end 10.
    if (end < start || end - start < 2)
        return;
    // A short clip ends the range early, and a long one is cut off rather than lengthening the
    // sound.
    end = std::min(end, start + clip.Length());
    if (end - start < 2 || sound.format.bitsPerSample != clip.format.bitsPerSample)
        return;
    BYTE* target = sound.bytes.data() + start;
    const BYTE* source = clip.bytes.data();
    const DWORD bytes = end - start;
    if (sound.format.bitsPerSample == 8)
    {
        // Halving each side first keeps the sum within a byte: 200 and 100 give 100 + 50 = 150.
        for (DWORD i = 0; i < bytes; ++i)
            target[i] = overwrite ? source[i] : BYTE(target[i] / 2 + source[i] / 2);
        return;
    }
    for (DWORD i = 0; i + 1 < bytes; i += 2)
    {
        // Samples are read low byte first as signed 16-bit values, and a sum out of range stops at
        // the limit: 30000 + 10000 gives 32767.
        const int a = std::int16_t(target[i] | target[i + 1] << 8), b = std::int16_t(source[i] | source[i + 1] << 8);
        const int mixed = overwrite ? b : std::clamp(a + b, -32768, 32767);
        target[i] = BYTE(mixed);
        target[i + 1] = BYTE(mixed >> 8);
    }
}

std::u16string MakeWorkingCopy(const std::u16string& source)
{
    const std::u16string copy = media::MakeTemporarySoundFile();
    if (copy.empty())
        return {};
    BYTE format[16] = {};
    const bool known = ReadWaveFormat(source, format) == 0;
    const WORD tag = WORD(format[0] | format[1] << 8), bits = WORD(format[14] | format[15] << 8);
    bool made = false;
    if (known && tag != WaveFormat::kPcm && bits == 4)
        made = DecodeAdpcmWaveFile(source, copy) == kAdpcmOk;
    else
    {
        // A file whose format cannot be read is copied byte for byte as well.
        std::error_code error;
        made = std::filesystem::copy_file(win32::Utf16ToUtf8(source), win32::Utf16ToUtf8(copy),
                                          std::filesystem::copy_options::overwrite_existing, error);
    }
    if (!made)
    {
        // Removes what a failed attempt may have left; an error here is ignored, as the empty
        // result already tells the caller.
        std::error_code ignored;
        std::filesystem::remove(win32::Utf16ToUtf8(copy), ignored);
        return {};
    }
    return copy;
}
