// The audio annotation editor's work on sounds, as tables: crop and delete
// with their empty-range, whole-sound and 256-byte refusals, insert (at the
// end refused with 1290, at 0 before the sound), append, mix and overwrite
// (16-bit saturation, 8-bit halves, other bits untouched), the save's range
// rule read back by sox, and working copies under names of their own.
#include "ScratchFolder.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/properties/Adpcm.h"
#include "Products/Lumio/properties/AudioAnnotationEdits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace audio_edits_test
{
namespace
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// A sound of `bytes` bytes whose byte i is i mod 251 (16-bit mono unless asked).
AnnotationSound Counting(DWORD bytes, WORD bits = 16)
{
    // The pattern repeats every 251 bytes, so a result taken from 200 bytes too early or too late
    // differs from the expected bytes.
    AnnotationSound s;
    s.format = WaveFormat::Pcm16(1, 8000);
    // Sample width, block size and byte rate depend on one another, so all three change together:
    // 8000 samples of one byte make 8000 bytes a second.
    if (bits == 8)
    {
        s.format.bitsPerSample = 8;
        s.format.blockAlign = 1;
        s.format.avgBytesPerSec = 8000;
    }
    s.bytes.resize(bytes);
    for (DWORD i = 0; i < bytes; ++i)
        s.bytes[i] = BYTE(i % 251);
    return s;
}
// The range is half open: `from` is included and `to` is not. Nothing is checked here, so callers
// must keep from <= to <= the sound's length.
std::vector<BYTE> Slice(const AnnotationSound& s, DWORD from, DWORD to)
{
    return {s.bytes.begin() + from, s.bytes.begin() + to};
}
// Stores each value low byte first, as 16-bit PCM does. -30000 is 0x8AD0 and becomes D0, 8A;
// Values16 turns these bytes back into -30000.
AnnotationSound Samples16(std::initializer_list<int> values)
{
    AnnotationSound s = Counting(0);
    for (int v : values)
    {
        s.bytes.push_back(BYTE(v));
        s.bytes.push_back(BYTE(v >> 8));
    }
    return s;
}
std::vector<int> Values16(const AnnotationSound& s)
{
    std::vector<int> out;
    // The test on i + 1 leaves out an odd last byte instead of reading past the end. The cast to
    // 16 bits brings the sign back: 35536 becomes -30000.
    for (std::size_t i = 0; i + 1 < s.bytes.size(); i += 2)
        out.push_back(std::int16_t(s.bytes[i] | s.bytes[i + 1] << 8));
    return out;
}
} // namespace

TEST(TheAudioEdits, cropAndDeleteTheMarkedRangeOrSayWhyNot)
{
    // 10000 bytes: a slider step is 200 bytes.
    struct Case
    {
        const char* what;
        bool crop;
        // Slider positions, not bytes. Position 10 stands for byte 10 * 200 = 2000, and the range
        // ends just before the byte of `end`.
        int start, end;
        int result;
        std::vector<std::pair<DWORD, DWORD>> kept; // ranges of the old sound
    };
    // Cropping 0 to 49 is refused because it would remove only bytes 9800 to 10000, and 200 is
    // under the 256 limit. Deleting 1 to 49 passes because 200 bytes stay at each end, 400
    // together. Deleting 0 to 49 has a result of its own, although the last step lies outside the
    // range.
    const Case cases[] = {
        {"crop an empty range", true, 10, 10, kCropEmptyRange, {{0, 10000}}},
        {"crop all but 200 bytes", true, 0, 49, kCropTooShort, {{0, 10000}}},
        {"crop 10 to 30", true, 10, 30, kEdited, {{2000, 6000}}},
        {"crop with the sliders crossed", true, 30, 10, kEdited, {{2000, 6000}}},
        {"delete an empty range", false, 7, 7, kDeleteEmptyRange, {{0, 10000}}},
        {"delete the whole sound", false, 0, 49, kDeleteWholeSound, {{0, 10000}}},
        {"delete 1 to 49", false, 1, 49, kEdited, {{0, 200}, {9800, 10000}}},
        {"delete 10 to 30", false, 10, 30, kEdited, {{0, 2000}, {6000, 10000}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const AnnotationSound before = Counting(10000);
        AnnotationSound sound = before;
        // The byte ranges in the table hold only for this step, so another size ends the test
        // here.
        ASSERT_EQ(StepSize(sound), 200u);
        EXPECT_EQ(c.crop ? CropRange(sound, c.start, c.end) : DeleteRange(sound, c.start, c.end), c.result);
        std::vector<BYTE> expected;
        for (const auto& [from, to] : c.kept)
        {
            const std::vector<BYTE> part = Slice(before, from, to);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        // A refused edit lists the whole sound as kept, so this one comparison also proves that a
        // refusal changed no byte.
        EXPECT_EQ(sound.bytes, expected);
    }
    // Fewer than 256 bytes would stay: 600 bytes, steps of 12.
    AnnotationSound small = Counting(600);
    // Steps 1 to 48 are bytes 12 to 576. Only 12 + 24 = 36 bytes would remain.
    EXPECT_EQ(DeleteRange(small, 1, 48), kDeleteTooShort);
    EXPECT_EQ(small.Length(), 600u);
}

TEST(TheAudioEdits, insertAndAppendARecordingOfTheSameBits)
{
    const AnnotationSound sound = Counting(1000), clip = Samples16({1, 2, 3});
    struct Case
    {
        const char* what;
        DWORD offset;
        int result;
        DWORD split; // where the clip lands
    };
    // A 16-bit sample takes two bytes, so offset 101 is raised to 102 and no sample is split. An
    // offset equal to the length is already refused; adding there is the work of AppendRecording.
    for (const Case& c : {Case{"at 0", 0, kEdited, 0}, Case{"at an odd offset", 101, kEdited, 102},
                          Case{"at the very end", 1000, kInsertAtEnd, 0}, Case{"beyond it", 5000, kInsertAtEnd, 0}})
    {
        SCOPED_TRACE(c.what);
        AnnotationSound out;
        ASSERT_EQ(InsertRecording(sound, clip, c.offset, out), c.result);
        if (c.result != kEdited)
            continue;
        // The length is asserted before the slices below, which would otherwise read past the end
        // of a short result.
        ASSERT_EQ(out.Length(), sound.Length() + clip.Length());
        EXPECT_EQ(Slice(out, 0, c.split), Slice(sound, 0, c.split));
        EXPECT_EQ(Slice(out, c.split, c.split + clip.Length()), clip.bytes);
        EXPECT_EQ(Slice(out, c.split + clip.Length(), out.Length()), Slice(sound, c.split, sound.Length()));
    }
    AnnotationSound appended;
    ASSERT_EQ(AppendRecording(sound, clip, appended), kEdited);
    EXPECT_EQ(Slice(appended, 0, 1000), sound.bytes);
    EXPECT_EQ(Slice(appended, 1000, appended.Length()), clip.bytes);
    // 8-bit against 16-bit: neither.
    const AnnotationSound eight = Counting(100, 8);
    AnnotationSound refused;
    EXPECT_EQ(AppendRecording(sound, eight, refused), kRefusedMixedBits);
    // Offset 10 is a valid place, so the refusal can only come from the differing sample widths.
    EXPECT_EQ(InsertRecording(sound, eight, 10, refused), kRefusedMixedBits);
}

TEST(TheAudioEdits, mixOrOverwriteARecordingHoldingSixteenBitsToTheirRange)
{
    struct Case
    {
        const char* what;
        std::vector<int> sound, clip;
        bool range;
        // Byte offsets in either order, used when `range` is set; the rows without a range leave
        // both at 0.
        DWORD a, b;
        bool overwrite;
        std::vector<int> expected;
    };
    // 30000 + 10000 would be 40000 and stops at 32767; the negative pair stops at -32768. The
    // range 6, 2 is read as bytes 2 to 6, the second and third samples, so the clip's third sample
    // is not used. The start 3 becomes 4, which leaves the first two samples alone. Samples beyond
    // the end of the clip keep their values.
    const Case cases[] = {
        {"mix, saturating", {30000, -30000, 5, 7}, {10000, -10000, 1}, false, 0, 0, false, {32767, -32768, 6, 7}},
        {"overwrite", {30000, -30000, 5}, {1, 2}, false, 0, 0, true, {1, 2, 5}},
        {"mix over a range", {10, 20, 30, 40}, {1, 1, 1}, true, 6, 2, false, {10, 21, 31, 40}},
        {"a range raised to an even start", {10, 20, 30, 40}, {1, 1}, true, 3, 8, true, {10, 20, 1, 1}},
        {"a range under two bytes", {10, 20}, {1}, true, 2, 3, true, {10, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnnotationSound sound = Counting(0), clip = Counting(0);
        for (int v : c.sound)
            sound.bytes.insert(sound.bytes.end(), {BYTE(v), BYTE(v >> 8)});
        for (int v : c.clip)
            clip.bytes.insert(clip.bytes.end(), {BYTE(v), BYTE(v >> 8)});
        MixRecording(sound, clip, c.range, c.a, c.b, c.overwrite);
        EXPECT_EQ(Values16(sound), c.expected);
    }
    // 8 bits: the halves of the unsigned bytes; against 16 bits: nothing.
    AnnotationSound eight = Counting(4, 8), eightClip = Counting(4, 8);
    // Each byte is halved before the sum, with the fraction dropped: 100 and 51 give 50 + 25 = 75,
    // and 255 twice gives 127 + 127 = 254, not 255. The sum therefore fits a byte without
    // saturation.
    eight.bytes = {200, 100, 255, 0};
    eightClip.bytes = {201, 51, 255, 9};
    MixRecording(eight, eightClip, false, 0, 0, false);
    EXPECT_EQ(eight.bytes, (std::vector<BYTE>{200, 75, 254, 4}));
    AnnotationSound sixteen = Samples16({100, 200});
    MixRecording(sixteen, eightClip, false, 0, 0, false);
    EXPECT_EQ(Values16(sixteen), (std::vector<int>{100, 200}));
}

TEST(TheAudioEdits, saveTheNormalisedRangeAsAWavFileSoxReads)
{
    browsetest::ScratchFolder scratch;
    const AnnotationSound sound = Counting(1000);
    struct Case
    {
        // Byte offsets, signed so that a start before the sound can be passed. With `deleteRange`
        // the file gets what lies outside the range.
        long start, end;
        bool deleteRange;
        std::vector<std::pair<DWORD, DWORD>> kept;
    };
    const Case cases[] = {
        {3, 10, false, {{4, 10}}},       // the odd start raised
        {4, 9, false, {{4, 10}}},        // an odd length lengthened
        {0, 0, false, {{0, 1000}}},      // an end of 0: the whole sound
        {-8, 5000, false, {{0, 1000}}},  // out of the sound: all of it
        {600, 200, false, {{200, 600}}}, // swapped
        {200, 600, true, {{0, 200}, {600, 1000}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
        // Every case saves to the same path, so each save has to replace the file of the case
        // before.
        const std::string path = scratch.Path("saved.wav");
        ASSERT_EQ(SaveSound(W(path), sound, c.start, c.end, c.deleteRange), 0);
        AnnotationSound back;
        ASSERT_TRUE(LoadSound(W(path), back));
        std::vector<BYTE> expected;
        for (const auto& [from, to] : c.kept)
        {
            const std::vector<BYTE> part = Slice(sound, from, to);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        EXPECT_EQ(back.bytes, expected);
        // LoadSound belongs to the code under test and could share a mistake with SaveSound; sox
        // reads the header independently.
        FILE* sox = ::popen(("sox --i -s '" + path + "' 2>/dev/null").c_str(), "r");
        ASSERT_NE(sox, nullptr);
        char line[64] = {};
        // No output means sox is absent or could not read the file. Without this check atol would
        // turn the empty line into 0.
        ASSERT_NE(std::fgets(line, sizeof line, sox), nullptr);
        ::pclose(sox);
        // One channel of two bytes a sample: bytes 4 to 10 are 6 bytes, so sox must count 3.
        EXPECT_EQ(std::atol(line), long(expected.size() / 2)) << "samples as sox counts them";
    }
    // A format without channels is refused with -3.
    EXPECT_EQ(SaveSound(W(scratch.Path("none.wav")), AnnotationSound{.format = {.channels = 0}}, 0, 0, false), -3);
}

TEST(TheAudioEdits, makeEachWorkingCopyUnderANameOfItsOwn)
{
    browsetest::ScratchFolder scratch;
    const std::string temp = scratch.Path("temp");
    std::filesystem::create_directories(temp);
    const char* before = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // `before` only tells whether the variable was set.
    const std::string kept = before ? before : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    // Two files of one name in two folders, and one already in the temporary folder.
    std::filesystem::create_directories(scratch.Path("a"));
    std::filesystem::create_directories(scratch.Path("b"));
    std::vector<std::string> sources = {scratch.Path("a/note.wav"), scratch.Path("b/note.wav")};
    // The lengths, 400 and 500 bytes, show later which source a copy came from.
    for (std::size_t i = 0; i < sources.size(); ++i)
        ASSERT_EQ(SaveSound(W(sources[i]), Counting(400 + 100 * DWORD(i)), 0, 0, false), 0);
    std::vector<std::u16string> copies;
    for (const std::string& source : sources)
        copies.push_back(MakeWorkingCopy(W(source)));
    ASSERT_FALSE(copies[0].empty());
    ASSERT_FALSE(copies[1].empty());
    EXPECT_NE(copies[0], copies[1]);
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
        AnnotationSound copy;
        ASSERT_TRUE(LoadSound(copies[i], copy));
        EXPECT_EQ(copy.Length(), 400u + 100u * i) << "each copy holds its own file";
        // Each copy lies in a folder of its own directly under the temporary one, hence two steps
        // up.
        EXPECT_EQ(std::filesystem::path(N(copies[i])).parent_path().parent_path(), std::filesystem::path(temp));
    }
    // A copy of a copy: the first stays as it was.
    const std::u16string again = MakeWorkingCopy(copies[0]);
    EXPECT_NE(again, copies[0]);
    AnnotationSound first;
    ASSERT_TRUE(LoadSound(copies[0], first));
    // Still 400 bytes, so copying the copy did not disturb it.
    EXPECT_EQ(first.Length(), 400u);
    // A 4-bit file is decoded into its copy.
    const std::string ima = scratch.Path("b/ima.wav");
    ASSERT_EQ(wavConvert16bitTo4bit(W(sources[1]), W(ima)), kAdpcmOk);
    AnnotationSound decoded;
    ASSERT_TRUE(LoadSound(MakeWorkingCopy(W(ima)), decoded));
    EXPECT_EQ(decoded.format.bitsPerSample, 16);
    // At least the 500 bytes of the source, not exactly: 4-bit coding works in blocks, and a
    // padded last block can decode to extra samples.
    EXPECT_GE(decoded.Length(), 500u);
    // The environment belongs to the whole process, so later tests would see the changed folder. A
    // variable that was not set is removed, not left empty.
    if (before)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

} // namespace audio_edits_test
