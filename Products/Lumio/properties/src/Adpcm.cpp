/*
 * Converts WAV files between 4-bit ADPCM and 16-bit PCM. The block functions work on memory alone:
 * one MsChannel or ImaChannel per channel carries the predictor state from nibble to nibble, and
 * each block's header sets that state afresh, so blocks decode independently. Decoding checks the
 * source's format, then goes block by block from CWaveFileStream through a sample vector into
 * PcmTarget, which deletes its file unless Finish succeeded. Encoding goes the other way with IMA
 * only: it loads the whole source, builds all blocks in memory and then writes the target.
 */
#include "Products/Lumio/properties/Adpcm.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/properties/WaveFileStream.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace adpcm
{
namespace
{
constexpr int kMsHeaderBytes = 7;  // predictor, delta, two samples
constexpr int kImaHeaderBytes = 4; // sample, step index, reserved
constexpr int kMsMinDelta = 16;
constexpr int kImaMaxIndex = 88;
// Weights of the last two samples in 1/256 units, matching the shift by 8 in MsChannel::Next:
// {256, 0} repeats the last sample, {512, -256} continues the line through the last two.
constexpr int kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
// Growth of delta in 1/256 units, indexed by the raw nibble and not its signed value: nibble 0
// shrinks delta to about 0.9 of itself, nibble 8 (-8) triples it.
constexpr int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// The two halves are alike because bit 8 of the nibble is only the sign; small magnitudes step the
// index down by 1, large ones up by as much as 8.
constexpr int kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

std::int16_t Clamp16(int v) { return std::int16_t(std::clamp(v, -32768, 32767)); }
// Little-endian whatever the host; the cast turns the top bit into the sign, so FF FF gives -1.
std::int16_t S16(const BYTE* p) { return std::int16_t(p[0] | p[1] << 8); }

// Decoder state of one channel; sample1 is the newest sample, sample2 the one before it.
struct MsChannel
{
    int coef1 = 0, coef2 = 0, delta = 0, sample1 = 0, sample2 = 0;
    std::int16_t Next(int nibble)
    {
        // Example with coefficients 256 and 0, sample1 100, delta 16 and nibble 15: predicted is
        // 100, the signed nibble -1, the sample 84. The new delta would be 230 * 16 >> 8 = 14, so
        // the floor holds it at 16.
        const int predicted = (sample1 * coef1 + sample2 * coef2) >> 8;
        const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        const std::int16_t sample = Clamp16(predicted + signedNibble * delta);
        sample2 = sample1;
        sample1 = sample;
        // Without the floor, repeated small nibbles would shrink delta to 0, where it would stay,
        // and later nibbles could no longer change the prediction.
        delta = std::max(kMsMinDelta, (kMsAdaptation[nibble] * delta) >> 8);
        return sample;
    }
};

// State of one IMA channel, shared by both directions; index must stay within 0 to 88, as it is
// used on kImaSteps unchecked.
struct ImaChannel
{
    int predictor = 0, index = 0;
    std::int16_t Next(int nibble)
    {
        const int step = kImaSteps[index];
        // The eighth of a step is added whatever the magnitude bits are. At index 0 (step 7),
        // nibble 7 gives 0 + 7 + 3 + 1 = 11 and moves the index to 8.
        int diff = step >> 3;
        if (nibble & 4)
            diff += step;
        if (nibble & 2)
            diff += step >> 1;
        if (nibble & 1)
            diff += step >> 2;
        predictor = Clamp16(nibble & 8 ? predictor - diff : predictor + diff);
        index = std::clamp(index + kImaIndexTable[nibble], 0, kImaMaxIndex);
        return std::int16_t(predictor);
    }
    // Finds the nibble by taking off a step, a half and a quarter in turn. With predictor 0, index
    // 0 and sample 10: 10 >= 7 sets 4 and leaves 3, 3 >= 3 sets 2 and leaves 0, so the nibble is
    // 6.
    int Encode(int sample)
    {
        const int step = kImaSteps[index];
        int diff = sample - predictor, nibble = 0;
        if (diff < 0)
        {
            nibble = 8;
            diff = -diff;
        }
        if (diff >= step)
        {
            nibble |= 4;
            diff -= step;
        }
        if (diff >= step >> 1)
        {
            nibble |= 2;
            diff -= step >> 1;
        }
        if (diff >= step >> 2)
            nibble |= 1;
        // Runs the decoder's own step, so predictor and index follow what a decoder will have, not
        // the true sample. Otherwise the rounding errors of the nibbles would add up.
        Next(nibble);
        return nibble;
    }
};
} // namespace

// The two header samples plus two nibbles per data byte, shared among the channels: 256 bytes mono
// give 2 + 249 * 2 = 500. 0 means that the block cannot hold its headers or the channel count is
// not 1 or 2.
int MsSamplesPerBlock(int blockAlign, int channels)
{
    if (channels < 1 || channels > 2 || blockAlign < kMsHeaderBytes * channels)
        return 0;
    return 2 + (blockAlign - kMsHeaderBytes * channels) * 2 / channels;
}

// The header sample plus 8 for each whole run; the division comes before the multiplication so
// that a partial run counts for nothing. 256 bytes mono give 1 + 63 * 8 = 505. 0 marks unusable
// arguments, as in MsSamplesPerBlock.
int ImaSamplesPerBlock(int blockAlign, int channels)
{
    if (channels < 1 || channels > 2 || blockAlign < kImaHeaderBytes * channels)
        return 0;
    // Each channel's data comes in runs of 4 bytes (8 samples).
    return 1 + (blockAlign - kImaHeaderBytes * channels) / (4 * channels) * 8;
}

// Appends interleaved samples to out without clearing it. A block shorter than its nominal size is
// accepted as long as its headers are whole; it just gives fewer samples.
bool DecodeMsBlock(const BYTE* block, std::size_t bytes, int channels, int samplesPerBlock,
                   std::vector<std::int16_t>& out)
{
    if (channels < 1 || channels > 2 || bytes < std::size_t(kMsHeaderBytes * channels) || samplesPerBlock < 2)
        return false;
    MsChannel ch[2];
    for (int c = 0; c < channels; ++c)
    {
        // The header groups fields by kind, not by channel: for stereo, predictors at 0 and 1,
        // deltas at 2 and 4, sample1 at 6 and 8, sample2 at 10 and 12, data from 14. The predictor
        // is capped at 6 because the byte may hold up to 255 and the table has seven rows.
        const int predictor = std::min<int>(block[c], 6);
        ch[c].coef1 = kMsCoefficients[predictor][0];
        ch[c].coef2 = kMsCoefficients[predictor][1];
        ch[c].delta = S16(block + channels + 2 * c);
        ch[c].sample1 = S16(block + 3 * channels + 2 * c);
        ch[c].sample2 = S16(block + 5 * channels + 2 * c);
    }
    // sample2 is the older one, so it goes out first.
    for (int c = 0; c < channels; ++c)
        out.push_back(std::int16_t(ch[c].sample2));
    for (int c = 0; c < channels; ++c)
        out.push_back(std::int16_t(ch[c].sample1));
    // Then two nibbles a byte, high first, the channels taking turns.
    const std::size_t room = std::size_t(samplesPerBlock - 2) * std::size_t(channels);
    std::size_t made = 0;
    // room stops the loop at the claimed sample count even when the block has padding bytes left.
    for (std::size_t i = std::size_t(kMsHeaderBytes * channels); i < bytes && made < room; ++i)
        for (int half = 0; half < 2 && made < room; ++half, ++made)
        {
            const int nibble = half == 0 ? block[i] >> 4 : block[i] & 0x0F;
            out.push_back(ch[made % std::size_t(channels)].Next(nibble));
        }
    // A short block of two channels may end in the middle of a frame.
    out.resize(out.size() - made % std::size_t(channels));
    return true;
}

// Appends to out like DecodeMsBlock, but data after the last whole run is ignored.
bool DecodeImaBlock(const BYTE* block, std::size_t bytes, int channels, int samplesPerBlock,
                    std::vector<std::int16_t>& out)
{
    if (channels < 1 || channels > 2 || bytes < std::size_t(kImaHeaderBytes * channels) || samplesPerBlock < 1)
        return false;
    ImaChannel ch[2];
    for (int c = 0; c < channels; ++c)
    {
        ch[c].predictor = S16(block + kImaHeaderBytes * c);
        // Capped because the byte can exceed the last row of kImaSteps.
        ch[c].index = std::min<int>(block[kImaHeaderBytes * c + 2], kImaMaxIndex);
    }
    // The data: runs of 4 bytes per channel in turn, low nibble first; the
    // frames the whole runs hold after the header frame.
    const std::size_t data = bytes - std::size_t(kImaHeaderBytes * channels);
    const std::size_t runs = data / std::size_t(4 * channels);
    // Bounding frames by the runs present keeps the reads below inside a short block. A full
    // 256-byte mono block has 63 runs, so 504 frames follow the header's one.
    const int frames = int(std::min<std::size_t>(std::size_t(samplesPerBlock - 1), runs * 8));
    const std::size_t first = out.size();
    out.resize(first + std::size_t(frames + 1) * std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        out[first + std::size_t(c)] = std::int16_t(ch[c].predictor);
    const BYTE* p = block + kImaHeaderBytes * channels;
    for (int f = 0; f < frames; f += 8)
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < 8; ++k)
            {
                // For stereo, each group of 8 frames takes 8 bytes, the first 4 for channel 0.
                // Frame offset f = 8, c = 1, k = 3 reads byte 8 + 4 + 1 = 13, high nibble.
                const int byte = p[(f / 8) * 4 * channels + 4 * c + k / 2];
                const int nibble = k % 2 == 0 ? byte & 0x0F : byte >> 4;
                const std::int16_t sample = ch[c].Next(nibble);
                // A run is decoded whole, but when frames is not a multiple of 8 the last results
                // have no place in out and are dropped.
                if (f + k < frames)
                    out[first + std::size_t(1 + f + k) * std::size_t(channels) + std::size_t(c)] = sample;
            }
    return true;
}

// Appends one block of exactly blockAlign bytes. samplesPerBlock must be what ImaSamplesPerBlock
// gives for that blockAlign, as the writes are bounded by it alone. stepIndex carries the step
// size into the next block, so that it need not adapt from the smallest step again.
void EncodeImaBlock(const std::int16_t* frames, int count, int channels, int samplesPerBlock, int blockAlign,
                    int stepIndex[2], std::vector<BYTE>& out)
{
    const std::size_t start = out.size();
    // The zero fill matters: nibbles are ORed into the bytes, and the reserved header byte is left
    // at 0. The block pointer stays valid because out does not grow again here.
    out.resize(start + std::size_t(blockAlign), 0);
    BYTE* block = out.data() + start;
    // Frames past count read as silence, which fills up the last block of a file.
    const auto at = [&](int frame, int c) { return frame < count ? int(frames[frame * channels + c]) : 0; };
    ImaChannel ch[2];
    for (int c = 0; c < channels; ++c)
    {
        // The first frame is stored exactly in the header, so the nibbles start with frame 1.
        ch[c].predictor = at(0, c);
        ch[c].index = std::clamp(stepIndex[c], 0, kImaMaxIndex);
        block[kImaHeaderBytes * c] = BYTE(ch[c].predictor);
        block[kImaHeaderBytes * c + 1] = BYTE(ch[c].predictor >> 8);
        block[kImaHeaderBytes * c + 2] = BYTE(ch[c].index);
    }
    BYTE* p = block + kImaHeaderBytes * channels;
    for (int f = 0; f < samplesPerBlock - 1; f += 8)
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < 8; ++k)
            {
                const int nibble = ch[c].Encode(at(1 + f + k, c));
                BYTE& byte = p[(f / 8) * 4 * channels + 4 * c + k / 2];
                byte |= BYTE(k % 2 == 0 ? nibble : nibble << 4);
            }
    for (int c = 0; c < channels; ++c)
        stepIndex[c] = ch[c].index;
}
} // namespace adpcm

namespace
{
constexpr std::size_t kPcmHeaderBytes = 44;

void PutLe32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// The PCM target written as the decoder's fixed header, its sizes set at the end.
class PcmTarget
{
public:
    explicit PcmTarget(const std::u16string& path) : path(path), file(OpenFile(path, "wb")) {}
    ~PcmTarget()
    {
        // Reached on every early return of the decoder too; file is null here once Finish has
        // closed it.
        if (file)
            std::fclose(file);
        if (!kept)
            std::remove(win32::Utf16ToUtf8(path).c_str());
    }
    bool IsOpen() const { return file != nullptr; }
    bool WriteHeader(WORD channels, DWORD rate)
    {
        // The 32 at offset 4 and the zero data size at 40 only hold the places until Finish writes
        // the real sizes.
        BYTE h[kPcmHeaderBytes] = {'R', 'I', 'F', 'F', 32, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
        h[20] = 1; // PCM
        h[22] = BYTE(channels);
        PutLe32(h + 24, rate);
        PutLe32(h + 28, rate * channels * 2);
        h[32] = BYTE(channels * 2);
        h[34] = 16;
        h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
        return std::fwrite(h, 1, sizeof h, file) == sizeof h;
    }
    bool Write(const std::vector<std::int16_t>& samples)
    {
        std::vector<BYTE> bytes(samples.size() * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            bytes[2 * i] = BYTE(samples[i]);
            bytes[2 * i + 1] = BYTE(std::uint16_t(samples[i]) >> 8);
        }
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // Call once, after the last Write. The sizes come from the file's length: 1000 mono samples
    // make 2044 bytes, so 2000 goes to offset 40 and 2036 to offset 4.
    bool Finish()
    {
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        BYTE v[4];
        PutLe32(v, DWORD(size - long(kPcmHeaderBytes)));
        bool ok = std::fseek(file, 40, SEEK_SET) == 0 && std::fwrite(v, 1, 4, file) == 4;
        PutLe32(v, DWORD(size - 8));
        ok = ok && std::fseek(file, 4, SEEK_SET) == 0 && std::fwrite(v, 1, 4, file) == 4;
        // fclose stands first so that it runs even after a failed write; its result counts because
        // buffered data may fail only then.
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        kept = ok;
        return ok;
    }

private:
    std::u16string path;
    std::FILE* file;
    bool kept = false;
};

WORD Le16(const std::vector<BYTE>& v, std::size_t at) { return WORD(v[at] | v[at + 1] << 8); }
} // namespace

int DecodeAdpcmWaveFile(const std::u16string& source, const std::u16string& target)
{
    CWaveFileStream in;
    // Opening the target empties it before the source is looked at, so the two paths must name
    // different files.
    PcmTarget out(target);
    BYTE tags[16];
    // Only the result is used, to tell a missing or too short file (-1) from one with wrong tags;
    // the format itself comes from the stream.
    const int head = ReadWaveFormat(source, tags);
    if (!out.IsOpen() || head == -1)
        return kAdpcmReadError;
    if (head != 0 || FAILED(in.Open(source, nullptr, CWaveFileStream::kRead)))
        return kAdpcmBadHeader;
    const WaveFormat& f = in.GetFormat();
    if (f.formatTag != WaveFormat::kMsAdpcm && f.formatTag != WaveFormat::kImaAdpcm)
        return kAdpcmBadFormatTag;
    const bool ms = f.formatTag == WaveFormat::kMsAdpcm;
    // The extra bytes must be long enough before Le16 reads them: samples per block at 0 and, for
    // MS, the number of coefficient pairs at 2.
    if (f.channels < 1 || f.channels > 2 || f.bitsPerSample != 4 || f.extra.size() < (ms ? 4u : 2u))
        return kAdpcmBadHeader;
    const int samplesPerBlock = Le16(f.extra, 0);
    // The standard seven coefficient pairs only.
    if (ms && Le16(f.extra, 2) != 7)
        return kAdpcmBadHeader;
    // A block must hold its channels' headers and the samples it claims.
    const int holds = ms ? adpcm::MsSamplesPerBlock(f.blockAlign, f.channels)
                         : adpcm::ImaSamplesPerBlock(f.blockAlign, f.channels);
    // A block may claim fewer samples than fit, but not more. holds is 0 for a block align of 0
    // too, so the read loop below has a real block size.
    if (holds == 0 || samplesPerBlock < (ms ? 2 : 1) || samplesPerBlock > holds)
        return kAdpcmBadHeader;
    if (in.GetDataSize() == 0)
        return kAdpcmEmptyData;
    if (!out.WriteHeader(f.channels, f.samplesPerSec))
        return kAdpcmReadError;
    std::vector<BYTE> block;
    std::vector<std::int16_t> samples;
    try
    {
        block.resize(f.blockAlign);
        samples.reserve(std::size_t(samplesPerBlock) * f.channels);
    }
    catch (const std::bad_alloc&)
    {
        return kAdpcmNoMemory;
    }
    for (;;)
    {
        DWORD got = 0;
        if (FAILED(in.Read(block.data(), f.blockAlign, &got)))
            return kAdpcmReadError;
        if (got == 0)
            break;
        samples.clear();
        const bool decoded = ms ? adpcm::DecodeMsBlock(block.data(), got, f.channels, samplesPerBlock, samples)
                                : adpcm::DecodeImaBlock(block.data(), got, f.channels, samplesPerBlock, samples);
        // A last block too short for its headers holds no samples.
        if (decoded && !out.Write(samples))
            return kAdpcmReadError;
    }
    return out.Finish() ? kAdpcmOk : kAdpcmReadError;
}

// Writes IMA ADPCM from 16-bit PCM of one or two channels; the target is opened only when all
// blocks are encoded.
int wavConvert16bitTo4bit(const std::u16string& source, const std::u16string& target)
{
    CWaveFileStream in;
    if (FAILED(in.Open(source, nullptr, CWaveFileStream::kRead)))
        return kAdpcmReadError;
    const WaveFormat& f = in.GetFormat();
    if (f.formatTag != WaveFormat::kPcm || f.bitsPerSample != 16 || f.channels < 1 || f.channels > 2 ||
        f.samplesPerSec == 0)
        return kAdpcmBadHeader;
    std::vector<std::int16_t> pcm(in.GetDataSize() / 2);
    DWORD got = 0;
    if (FAILED(in.Read(reinterpret_cast<BYTE*>(pcm.data()), DWORD(pcm.size() * 2), &got)))
        return kAdpcmReadError;
    in.Close();
    const int channels = f.channels;
    // Rounds down, so a stereo file's odd last sample is dropped.
    const int frames = int(pcm.size()) / channels;
    if (frames == 0)
        return kAdpcmEmptyData;
    // Blocks grow with the rate, 256 bytes per channel for each whole 11025 Hz and at least once:
    // 8000 Hz mono gives 256, 22050 Hz mono 512, which holds 1017 frames.
    const int blockAlign = 256 * channels * int(std::max<DWORD>(1, f.samplesPerSec / 11025));
    const int samplesPerBlock = adpcm::ImaSamplesPerBlock(blockAlign, channels);
    WaveFormat ima;
    ima.formatTag = WaveFormat::kImaAdpcm;
    ima.channels = WORD(channels);
    ima.samplesPerSec = f.samplesPerSec;
    ima.blockAlign = WORD(blockAlign);
    ima.bitsPerSample = 4;
    // Widened to 64 bits because rate times block size can exceed 32. 22050 Hz mono gives 22050 *
    // 512 / 1017 = 11100.
    ima.avgBytesPerSec = DWORD(std::uint64_t(f.samplesPerSec) * DWORD(blockAlign) / DWORD(samplesPerBlock));
    ima.extra = {BYTE(samplesPerBlock), BYTE(samplesPerBlock >> 8)};
    std::vector<BYTE> data;
    int index[2] = {0, 0};
    // 1500 mono frames at 22050 Hz make two blocks: 1017 frames, then 483 followed by 534 of
    // silence. Decoding therefore gives back 2034 frames, not 1500.
    for (int frame = 0; frame < frames; frame += samplesPerBlock)
        adpcm::EncodeImaBlock(pcm.data() + std::size_t(frame) * std::size_t(channels),
                              std::min(samplesPerBlock, frames - frame), channels, samplesPerBlock, blockAlign, index,
                              data);
    CWaveFileStream out;
    DWORD written = 0;
    // Close is part of the test because the stream writes its sizes only then; after a failure the
    // incomplete target is removed.
    if (FAILED(out.Open(target, &ima, CWaveFileStream::kWrite)) ||
        FAILED(out.Write(DWORD(data.size()), data.data(), &written)) || FAILED(out.Close()))
    {
        std::remove(win32::Utf16ToUtf8(target).c_str());
        return kAdpcmReadError;
    }
    return kAdpcmOk;
}
