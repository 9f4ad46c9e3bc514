// 4-bit ADPCM WAV files of the audio annotations: decoding Microsoft (tag 2)
// and IMA (tag 17) ADPCM files to 16-bit PCM WAV files, and our own IMA
// ADPCM encoder, which makes a recompressed annotation from a 16-bit PCM
// WAV file.
//
//     if (DecodeAdpcmWaveFile(u"note.wav", u"note-pcm.wav") == 0) ...
//     if (wavConvert16bitTo4bit(u"note-pcm.wav", u"note-ima.wav") == 0) ...
//
// Nothing read from a file is trusted: a block align too small for its
// channels' block headers, or a samples-per-block count the block cannot
// hold, is refused (-3); a short last block decodes the samples it holds.
// On any error the target file is deleted. Thread-safe (no shared state).
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// Results of DecodeAdpcmWaveFile and wavConvert16bitTo4bit.
enum AdpcmResult : int
{
    kAdpcmOk = 0,
    kAdpcmReadError = -1,   // a file that does not open or a read that fails
    kAdpcmBadHeader = -3,   // a header this decoder does not take
    kAdpcmNoMemory = -4,
    kAdpcmEmptyData = -5,
    kAdpcmBadFormatTag = -6, // neither 2 nor 17
};

int DecodeAdpcmWaveFile(const std::u16string& source, const std::u16string& target);

// 16-bit PCM (1 or 2 channels) to 4-bit IMA ADPCM, in blocks of 256 bytes
// per channel for every 11025 samples a second of the rate (at least 256).
int wavConvert16bitTo4bit(const std::u16string& source, const std::u16string& target);

namespace adpcm
{
// The samples one block of that size holds per channel (0 when the block
// cannot even hold its channels' headers).
int MsSamplesPerBlock(int blockAlign, int channels);
int ImaSamplesPerBlock(int blockAlign, int channels);

// One block decoded: frames x channels interleaved samples appended to
// `out`; a block shorter than blockAlign gives the samples it holds. The
// sample count is at most samplesPerBlock frames. False when the bytes do
// not even hold the headers.
bool DecodeMsBlock(const BYTE* block, std::size_t bytes, int channels, int samplesPerBlock,
                   std::vector<std::int16_t>& out);
bool DecodeImaBlock(const BYTE* block, std::size_t bytes, int channels, int samplesPerBlock,
                    std::vector<std::int16_t>& out);

// Encodes one block of up to samplesPerBlock frames (interleaved); the
// step indices carry from block to block. Appends blockAlign bytes (a
// short last block is padded with silence).
void EncodeImaBlock(const std::int16_t* frames, int count, int channels, int samplesPerBlock, int blockAlign,
                    int stepIndex[2], std::vector<BYTE>& out);
} // namespace adpcm
