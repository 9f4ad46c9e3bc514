// WAV files of the audio annotations: our own RIFF reading and writing.
//
// CWaveFileStream reads a WAV file's format and its "data" chunk, or writes
// a new one: "RIFF", size, "WAVE", "fmt " (16 bytes for PCM, 18 + extra for
// other formats), "fact" (one 32-bit value, 0), "data", size, the samples.
// The sizes are written when the stream closes.
//
//     CWaveFileStream in;
//     if (SUCCEEDED(in.Open(path, nullptr, CWaveFileStream::kRead)))
//         while (SUCCEEDED(in.Read(buffer, sizeof buffer, &got)) && got) ...
//
//     CWaveFileStream out;
//     out.Open(target, &format, CWaveFileStream::kWrite);
//     out.Write(bytes, data, &written);
//     out.Close();
//
// Every size read from a file is checked against the file before it is
// used: a chunk running past the end is cut at the end, a "fmt " chunk
// shorter than 16 bytes or a RIFF form other than "WAVE" does not open.
// Not thread-safe; one stream per thread.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The answer of a stream that is not open (or not open for that): the
// system's CO_E_NOTINITIALIZED.
constexpr HRESULT kWaveNotOpen = static_cast<HRESULT>(0x800401F0u);

// The format of a WAV file, laid out as the file's "fmt " chunk: the 16
// bytes every format has, then the extra bytes of a non-PCM format.
struct WaveFormat
{
    static constexpr WORD kPcm = 1;
    static constexpr WORD kMsAdpcm = 2;
    static constexpr WORD kImaAdpcm = 17;

    WORD formatTag = kPcm;
    WORD channels = 1;
    DWORD samplesPerSec = 22050;
    DWORD avgBytesPerSec = 44100;
    WORD blockAlign = 2;
    WORD bitsPerSample = 16;
    std::vector<BYTE> extra; // cbSize bytes (none for PCM)

    // A 16-bit PCM format of that many channels and that rate.
    static WaveFormat Pcm16(WORD channels, DWORD rate);
};

class CWaveFileStream
{
public:
    enum Mode
    {
        kRead = 1,
        kWrite = 2,
    };

    CWaveFileStream() = default;
    ~CWaveFileStream();
    CWaveFileStream(const CWaveFileStream&) = delete;
    CWaveFileStream& operator=(const CWaveFileStream&) = delete;

    // Read: the file's format and data; `format` is not used. Write: a new
    // file (replacing one there) of that format. E_FAIL for a file that does
    // not open or whose header is malformed, E_INVALIDARG without a format
    // to write.
    HRESULT Open(const std::u16string& path, const WaveFormat* format, int mode);
    // Back to the first byte of the data (read mode).
    HRESULT Rewind();
    // At most `size` bytes of the data still unread; `read` 0 at its end.
    HRESULT Read(BYTE* buffer, DWORD size, DWORD* read);
    HRESULT Write(DWORD size, const BYTE* data, DWORD* written);
    // Writes the sizes (write mode) and closes; also done by the destructor.
    HRESULT Close();

    const WaveFormat& GetFormat() const { return m_format; }
    // The data chunk's size in bytes (read mode), or the bytes written.
    DWORD GetDataSize() const { return m_dataSize; }

private:
    WaveFormat m_format;
    std::FILE* file = nullptr;
    long dataStart = 0;
    DWORD m_dataSize = 0;
    DWORD position = 0; // read: bytes of the data read; write: written
    long factValue = 0; // write: where the "fact" value stands
    int m_mode = 0;
};

// The first 16 bytes of a WAV file's format (tag, channels, rate, bytes per
// second, block align, bits), when "RIFF", "WAVE" and "fmt " stand at 0, 8
// and 12. 0; -1 file missing or too short; -3 tags wrong.
int ReadWaveFormat(const std::u16string& path, BYTE format[16]);

// Opens a file for binary reading or writing by a UTF-16 path; null when it
// does not open.
std::FILE* OpenFile(const std::u16string& path, const char* mode);
