// The annotations' WAV files against sox: files our stream writes read by
// `sox --i`; IMA and Microsoft ADPCM files sox makes decoded to exactly
// sox's samples; damaged block aligns and sample counts refused; a short
// last block decoded as far as it goes; our IMA encoder's files decoded by
// sox as by us, close to the input; headers kept or refused; and the fuzz
// entry over mutated files.
#include "ScratchFolder.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/properties/Adpcm.h"
#include "Products/Lumio/properties/WaveFileStream.h"
#include "Products/Lumio/properties/fuzz/WaveFuzzEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace wave_files_test
{
namespace
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }

std::string Sox(const std::string& command)
{
    // Gives what the command prints, with its error output dropped. If the command cannot be
    // started or prints nothing, the result is empty, which equals none of the texts expected
    // below.
    std::string out;
    if (FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, f))
            out += buffer;
        ::pclose(f);
    }
    // sox ends its answer with a line break, which would spoil the comparison with a plain number.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::vector<BYTE> Bytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector and no error, so tests check the size
    // before they use fixed offsets.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void Store(const std::string& path, const std::vector<BYTE>& bytes)
{
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the caller opens it next.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
DWORD Le32(const std::vector<BYTE>& v, std::size_t at)
{
    // Lowest byte first, as RIFF files store numbers. Each byte is widened before its shift, so a
    // high last byte does not run into the sign of an int. The caller makes sure that four bytes
    // stand at the offset.
    return DWORD(v[at]) | DWORD(v[at + 1]) << 8 | DWORD(v[at + 2]) << 16 | DWORD(v[at + 3]) << 24;
}
void Put16(std::vector<BYTE>& v, std::size_t at, int value)
{
    // Lowest byte first: 60000, which is 0xEA60, is stored as 60 EA. The vector must reach to at +
    // 1.
    v[at] = BYTE(value);
    v[at + 1] = BYTE(value >> 8);
}

// 16-bit samples of a file as sox decodes it.
std::vector<std::int16_t> SoxSamples(const std::string& path, const std::string& raw)
{
    // Raw output has no header, so each two bytes are a sample, with the channels taking turns.
    // The -L option fixes the byte order whatever machine this runs on.
    EXPECT_EQ(std::system(("sox '" + path + "' -t raw -e signed -b 16 -L '" + raw + "'").c_str()), 0);
    const std::vector<BYTE> bytes = Bytes(raw);
    std::vector<std::int16_t> out(bytes.size() / 2);
    // The two bytes are joined as an int and then narrowed, which brings the sign back: FF FF is
    // 65535 and becomes -1.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
}

// The samples of a 16-bit PCM WAV file, read through our stream.
std::vector<std::int16_t> OurSamples(const std::string& path)
{
    CWaveFileStream in;
    EXPECT_TRUE(SUCCEEDED(in.Open(W(path), nullptr, CWaveFileStream::kRead))) << path;
    // The data size is in bytes, and a 16-bit sample takes two of them.
    std::vector<std::int16_t> out(in.GetDataSize() / 2);
    DWORD got = 0;
    EXPECT_TRUE(SUCCEEDED(in.Read(reinterpret_cast<BYTE*>(out.data()), DWORD(out.size() * 2), &got)));
    return out;
}

class TheWaveFiles : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return scratch.Path(name); }
    // A sound made by sox, 0.4 s at 8000 Hz: a chirp, and a triangle in a second channel.
    std::string Make(const std::string& name, const std::string& format)
    {
        // 0.4 s at 8000 Hz makes 3200 frames. A failing sox is noted without stopping the test,
        // and the path is returned even then.
        const std::string path = Path(name);
        EXPECT_EQ(std::system(("sox -n -r 8000 " + format + " '" + path +
                               "' synth 0.4 sine 300-3000 triangle 220 vol 0.7 2>/dev/null")
                                  .c_str()),
                  0)
            << format;
        return path;
    }
    browsetest::ScratchFolder scratch;
};
} // namespace

TEST_F(TheWaveFiles, writtenByTheStreamAreReadBySoxWithTheirSizes)
{
    struct Case
    {
        WORD channels;
        DWORD rate;
        int frames;
    };
    // The last case has no frames at all and, with one channel like the first, writes to the same
    // file name. Its sizes are right only if nothing of the first case's 2205 frames is left.
    for (const Case& c : {Case{1, 22050, 2205}, Case{2, 44100, 999}, Case{1, 8000, 0}})
    {
        SCOPED_TRACE(c.frames);
        const std::string path = Path("written-" + std::to_string(c.channels) + ".wav");
        std::vector<std::int16_t> samples(std::size_t(c.frames) * c.channels);
        // The values run from -10000 to 9999. The sum is done unsigned, so the subtraction wraps
        // for small i, and narrowing to 16 bits gives the negative value: i = 0 becomes -10000, i
        // = 1 becomes -9963.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::int16_t((i * 37) % 20000 - 10000);
        {
            CWaveFileStream out;
            const WaveFormat format = WaveFormat::Pcm16(c.channels, c.rate);
            ASSERT_TRUE(SUCCEEDED(out.Open(W(path), &format, CWaveFileStream::kWrite)));
            DWORD written = 0;
            ASSERT_TRUE(SUCCEEDED(out.Write(DWORD(samples.size() * 2), reinterpret_cast<const BYTE*>(samples.data()),
                                            &written)));
            EXPECT_EQ(written, samples.size() * 2);
            // Closed here and not left to the destructor, so that a failure while finishing the
            // file is seen before it is read back.
            ASSERT_TRUE(SUCCEEDED(out.Close()));
        }
        const std::vector<BYTE> bytes = Bytes(path);
        // The RIFF size leaves out the first 8 bytes, which are the chunk's name and the size
        // itself.
        EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8) << "the RIFF size";
        EXPECT_EQ(Sox("sox --i -c '" + path + "'"), std::to_string(c.channels));
        EXPECT_EQ(Sox("sox --i -r '" + path + "'"), std::to_string(c.rate));
        // sox counts samples per channel here, so the number is the frames and not the length of
        // the vector.
        EXPECT_EQ(Sox("sox --i -s '" + path + "'"), std::to_string(c.frames));
        if (c.frames)
            EXPECT_EQ(SoxSamples(path, Path("written.raw")), samples);
        EXPECT_EQ(OurSamples(path), samples);
    }
}

TEST_F(TheWaveFiles, decodesSoxsAdpcmFilesToExactlySoxsSamples)
{
    for (const char* encoding : {"ima-adpcm", "ms-adpcm"})
        for (int channels : {1, 2})
        {
            const std::string name = std::string(encoding) + "-" + std::to_string(channels);
            SCOPED_TRACE(name);
            const std::string source = Make(name + ".wav", "-c " + std::to_string(channels) + " -e " + encoding);
            const std::string target = Path(name + "-pcm.wav");
            ASSERT_EQ(DecodeAdpcmWaveFile(W(source), W(target)), kAdpcmOk);
            const std::vector<BYTE> bytes = Bytes(target);
            // Stops the test before the size fields at 4 and 40 are read from a file too short to
            // have them.
            ASSERT_GE(bytes.size(), 44u);
            EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
            // The PCM file has a header of 44 bytes with the data size in its last four. A file of
            // 6444 bytes must therefore hold 6436 at offset 4 and 6400 at 40.
            EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
            EXPECT_EQ(Sox("sox --i -c '" + target + "'"), std::to_string(channels));
            EXPECT_EQ(Sox("sox --i -b '" + target + "'"), "16");
            const std::vector<std::int16_t> ours = OurSamples(target);
            // sox decodes the ADPCM source itself and not our PCM file, so two separate decoders
            // are compared.
            const std::vector<std::int16_t> sox = SoxSamples(source, Path(name + ".raw"));
            // Two empty lists would compare equal and let a failed decoding pass.
            ASSERT_FALSE(sox.empty());
            EXPECT_EQ(ours.size(), sox.size());
            // The place given on a failure counts the samples of all channels in turn: in stereo,
            // 7 is the second channel of frame 3.
            EXPECT_TRUE(ours == sox) << "first difference at "
                                     << std::distance(ours.begin(), std::mismatch(ours.begin(), ours.end(), sox.begin(),
                                                                                  sox.end())
                                                                        .first);
        }
}

TEST_F(TheWaveFiles, refuseABlockAlignOrSampleCountTheBlockCannotHold)
{
    // The fixtures' block align stands at 32, the samples per block at 38.
    struct Case
    {
        const char* encoding;
        int channels, blockAlign, samplesPerBlock; // -1: as the file has it
    };
    // An IMA block starts with 4 bytes for each channel and a Microsoft one with 7, so 3, 7 in
    // stereo and 13 in stereo are each one byte short. A Microsoft block's header already holds
    // two samples, so 1 is too few. 60000 is far more than a block can hold: 256 bytes of mono IMA
    // give (256 - 4) * 2 + 1 = 505.
    const Case cases[] = {
        {"ima-adpcm", 1, 0, -1},  {"ima-adpcm", 1, 3, -1},   {"ima-adpcm", 2, 7, -1},
        {"ima-adpcm", 1, -1, 0},  {"ima-adpcm", 1, -1, 60000}, {"ms-adpcm", 1, 0, -1},
        {"ms-adpcm", 2, 13, -1},  {"ms-adpcm", 1, -1, 1},   {"ms-adpcm", 2, -1, 60000},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string(c.encoding) + "-" + std::to_string(c.channels);
        SCOPED_TRACE(name + " " + std::to_string(c.blockAlign) + " " + std::to_string(c.samplesPerBlock));
        std::vector<BYTE> bytes = Bytes(Make(name + ".wav", "-c " + std::to_string(c.channels) + " -e " + c.encoding));
        // The last byte changed is at 39, so the file must have at least 40.
        ASSERT_GE(bytes.size(), 40u);
        if (c.blockAlign >= 0)
            Put16(bytes, 32, c.blockAlign);
        if (c.samplesPerBlock >= 0)
            Put16(bytes, 38, c.samplesPerBlock);
        const std::string damaged = Path("damaged.wav"), target = Path("damaged-pcm.wav");
        // The cases share the damaged file and the target, so a target left behind by one would
        // also fail the check of those after it.
        Store(damaged, bytes);
        EXPECT_EQ(DecodeAdpcmWaveFile(W(damaged), W(target)), kAdpcmBadHeader);
        EXPECT_FALSE(std::filesystem::exists(target)) << "the target goes on an error";
    }
    // Seven coefficient pairs only.
    std::vector<BYTE> ms = Bytes(Make("ms.wav", "-c 1 -e ms-adpcm"));
    // Offset 40, straight after the samples per block, holds the number of coefficient pairs. With
    // 6 in place of 7 the header must be refused.
    Put16(ms, 40, 6);
    Store(Path("six.wav"), ms);
    EXPECT_EQ(DecodeAdpcmWaveFile(W(Path("six.wav")), W(Path("six-pcm.wav"))), kAdpcmBadHeader);
    // PCM is no ADPCM; a missing file is a read error.
    EXPECT_EQ(DecodeAdpcmWaveFile(W(Make("pcm.wav", "-c 1 -e signed -b 16")), W(Path("pcm-out.wav"))),
              kAdpcmBadFormatTag);
    EXPECT_EQ(DecodeAdpcmWaveFile(W(Path("none.wav")), W(Path("none-out.wav"))), kAdpcmReadError);
}

TEST_F(TheWaveFiles, decodeAShortLastBlockAsFarAsItGoes)
{
    for (const char* encoding : {"ima-adpcm", "ms-adpcm"})
    {
        SCOPED_TRACE(encoding);
        const std::string source = Make(std::string(encoding) + ".wav", std::string("-c 2 -e ") + encoding);
        ASSERT_EQ(DecodeAdpcmWaveFile(W(source), W(Path("whole.wav"))), kAdpcmOk);
        const std::vector<std::int16_t> whole = OurSamples(Path("whole.wav"));
        // The data cut 21 bytes into its last block.
        CWaveFileStream in;
        ASSERT_TRUE(SUCCEEDED(in.Open(W(source), nullptr, CWaveFileStream::kRead)));
        const int blockAlign = in.GetFormat().blockAlign;
        const DWORD dataSize = in.GetDataSize();
        in.Close();
        std::vector<BYTE> bytes = Bytes(source);
        // Counts back from the end of the file, which is right only while the data chunk is the
        // last thing in it.
        const std::size_t dataAt = bytes.size() - dataSize;
        // Drops any partial block and the last whole one, then adds 21 bytes. With blocks of 512
        // and 2048 bytes of data this is 2048 - 0 - 512 + 21 = 1557, three blocks and a piece. In
        // stereo 21 bytes go past the block's header, 8 bytes for IMA and 14 for Microsoft, so the
        // piece still holds some coded samples.
        const DWORD cut = dataSize - dataSize % DWORD(blockAlign) - DWORD(blockAlign) + 21;
        bytes.resize(dataAt + cut);
        // The data size stands in the four bytes before the data and is set to the new length,
        // lowest byte first. The RIFF size at offset 4 keeps its old value, so the decoder must
        // cope with that too.
        for (int i = 0; i < 4; ++i)
            bytes[dataAt - 4 + std::size_t(i)] = BYTE(cut >> (8 * i));
        Store(Path("short.wav"), bytes);
        ASSERT_EQ(DecodeAdpcmWaveFile(W(Path("short.wav")), W(Path("short-pcm.wav"))), kAdpcmOk);
        const std::vector<std::int16_t> part = OurSamples(Path("short-pcm.wav"));
        EXPECT_LT(part.size(), whole.size());
        // A byte of ADPCM holds two samples, so losing part of one block costs fewer than twice
        // its bytes. A larger loss would mean that whole blocks before it were dropped as well.
        EXPECT_GT(part.size(), whole.size() - std::size_t(blockAlign) * 2);
        EXPECT_EQ(part.size() % 2, 0u) << "whole frames";
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin())) << "the samples it holds, unchanged";
    }
}

TEST_F(TheWaveFiles, encodedByOurEncoderDecodeInSoxAsInOursCloseToTheInput)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        const std::string pcm = Make("in-" + std::to_string(channels) + ".wav",
                                     "-c " + std::to_string(channels) + " -e signed -b 16");
        const std::string ima = Path("ima-" + std::to_string(channels) + ".wav");
        ASSERT_EQ(wavConvert16bitTo4bit(W(pcm), W(ima)), kAdpcmOk);
        EXPECT_EQ(Sox("sox --i -e '" + ima + "'"), "IMA ADPCM");
        ASSERT_EQ(DecodeAdpcmWaveFile(W(ima), W(Path("back.wav"))), kAdpcmOk);
        const std::vector<std::int16_t> ours = OurSamples(Path("back.wav"));
        const std::vector<std::int16_t> sox = SoxSamples(ima, Path("back.raw"));
        const std::vector<std::int16_t> input = OurSamples(pcm);
        // ADPCM is stored in blocks, so more samples may come back than went in. Fewer would let
        // the loop below read past the end of the decoded ones, so the test stops here.
        ASSERT_GE(ours.size(), input.size());
        ASSERT_EQ(sox.size(), ours.size());
        EXPECT_TRUE(sox == ours);
        double signal = 0, noise = 0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            signal += double(input[i]) * input[i];
            noise += (double(input[i]) - ours[i]) * (double(input[i]) - ours[i]);
        }
        // The ratio of the signal's energy to that of the error, in decibels: 20 means that the
        // error has a hundredth of the energy. The lower limit of 1 keeps a perfect copy from
        // dividing by zero.
        const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
        EXPECT_GE(snr, 20.0);
        // Puts the figure in gtest's XML report, where it can be read even when the test passes.
        RecordProperty("snr_db_" + std::to_string(channels), std::to_string(snr));
    }
}

TEST_F(TheWaveFiles, keepTheExtraFormatBytesAndRefuseBrokenHeaders)
{
    const std::string ima = Make("ima.wav", "-c 1 -e ima-adpcm");
    CWaveFileStream in;
    ASSERT_TRUE(SUCCEEDED(in.Open(W(ima), nullptr, CWaveFileStream::kRead)));
    const WaveFormat format = in.GetFormat();
    ASSERT_EQ(format.formatTag, WaveFormat::kImaAdpcm);
    // For IMA ADPCM the two bytes after the common format fields are the samples per block,
    // without which a reader cannot know how much each block holds.
    ASSERT_EQ(format.extra.size(), 2u);
    std::vector<BYTE> data(in.GetDataSize());
    DWORD got = 0;
    ASSERT_TRUE(SUCCEEDED(in.Read(data.data(), DWORD(data.size()), &got)));
    in.Close();
    {
        // There is no call to Close here: the stream ends with this block, and the copy is opened
        // straight after it. The checks of its data size and samples hold only if the destructor
        // finishes the file.
        CWaveFileStream out;
        ASSERT_TRUE(SUCCEEDED(out.Open(W(Path("copy.wav")), &format, CWaveFileStream::kWrite)));
        ASSERT_TRUE(SUCCEEDED(out.Write(DWORD(data.size()), data.data(), &got)));
    }
    CWaveFileStream again;
    ASSERT_TRUE(SUCCEEDED(again.Open(W(Path("copy.wav")), nullptr, CWaveFileStream::kRead)));
    EXPECT_EQ(again.GetFormat().extra, format.extra);
    EXPECT_EQ(again.GetDataSize(), data.size());
    EXPECT_EQ(SoxSamples(Path("copy.wav"), Path("copy.raw")), SoxSamples(ima, Path("ima.raw")));
    BYTE head[16];
    EXPECT_EQ(ReadWaveFormat(W(ima), head), 0);
    // The format tag comes first in the 16 bytes, lowest byte first, and 17 is the tag of IMA
    // ADPCM.
    EXPECT_EQ(head[0], 17);

    const std::vector<BYTE> good = Bytes(Make("pcm.wav", "-c 1 -e signed -b 16"));
    struct Damage
    {
        const char* what;
        std::size_t at;
        std::vector<BYTE> bytes;
        // What ReadWaveFormat returns. The two functions differ on the short fmt chunk: the stream
        // will not open such a file, while ReadWaveFormat still answers 0. A wrong RIFF or WAVE
        // name gives -3.
        int readFormat;
    };
    for (const Damage& d : {Damage{"a form other than WAVE", 8, {'A', 'V', 'I', ' '}, -3},
                            Damage{"a fmt chunk of 14 bytes", 16, {14, 0, 0, 0}, 0},
                            Damage{"no RIFF", 0, {'R', 'I', 'F', 'X'}, -3}})
    {
        SCOPED_TRACE(d.what);
        // Each damage is done to a new copy of the good file, so a case shows the effect of its
        // own bytes alone.
        std::vector<BYTE> bytes = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + std::ptrdiff_t(d.at));
        Store(Path("broken.wav"), bytes);
        CWaveFileStream broken;
        EXPECT_TRUE(FAILED(broken.Open(W(Path("broken.wav")), nullptr, CWaveFileStream::kRead)));
        EXPECT_EQ(ReadWaveFormat(W(Path("broken.wav")), head), d.readFormat);
    }
    Store(Path("tiny.wav"), {'R', 'I', 'F', 'F'});
    // A file that ends after its first four bytes gives -1, apart from the -3 for a wrong name.
    EXPECT_EQ(ReadWaveFormat(W(Path("tiny.wav")), head), -1);
}

TEST_F(TheWaveFiles, surviveMutatedFilesInTheFuzzEntry)
{
    // The seed is fixed and the C++ standard lays down this generator's output, so the same sox
    // files give the same changes on each run and a failure can be repeated.
    std::mt19937 random(7);
    // Counts the files that decode, out of 2 * 300 = 600. If almost all were refused at the
    // header, the test would hardly reach the decoders, so more than 50 must get through.
    int decoded = 0;
    for (const char* encoding : {"ima-adpcm", "ms-adpcm"})
    {
        const std::vector<BYTE> seed = Bytes(Make(std::string(encoding) + ".wav", std::string("-c 2 -e ") + encoding));
        for (int round = 0; round < 300; ++round)
        {
            std::vector<BYTE> bytes = seed;
            const int changes = 1 + int(random() % 8);
            // Odd rounds change bytes only among the first 64, where the headers are, and even
            // rounds anywhere in the file. A place can be hit twice or be given the value it had.
            for (int i = 0; i < changes; ++i)
                bytes[random() % std::min<std::size_t>(bytes.size(), round % 2 ? 64 : bytes.size())] = BYTE(random());
            // One round in five also cuts the file to a random length, from empty to one byte
            // short of whole, so headers and blocks that end too early are tried as well.
            if (round % 5 == 0)
                bytes.resize(random() % bytes.size());
            decoded += wavefuzz::ReadAndDecode(bytes.data(), bytes.size()) ? 1 : 0;
        }
    }
    // Many damaged files still decode (to well-formed PCM, or the entry
    // traps); the sanitizer builds check every read and write.
    EXPECT_GT(decoded, 50);
}

} // namespace wave_files_test
