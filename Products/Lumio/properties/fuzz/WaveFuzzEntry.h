// The WAV reader and the ADPCM decoder run over one input taken as a whole
// file: the fuzz target (FuzzWave.cpp) and the test program's mutation run
// share this entry. Whatever the bytes, nothing may read or write outside
// its buffers; a decoded target is a well-formed 16-bit PCM WAV file.
#pragma once

#include "Products/Lumio/properties/Adpcm.h"
#include "Products/Lumio/properties/WaveFileStream.h"
#include "Platform/win32/Utf.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace wavefuzz
{
// Writes the input to a file of its own, reads it as a stream, decodes it
// and reads the decoded file back; the files go again. True when it decoded.
inline bool ReadAndDecode(const uint8_t* data, size_t size)
{
    bool decodedOk = false;
    std::string pattern = (std::filesystem::temp_directory_path() / "lumio-wavefuzz-XXXXXX").string();
    char* source = pattern.data();
    const int fd = ::mkstemp(source);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    const std::u16string in = win32::Utf8ToUtf16(source), out = in + u".pcm.wav";
    if (written)
    {
        CWaveFileStream stream;
        if (SUCCEEDED(stream.Open(in, nullptr, CWaveFileStream::kRead)))
        {
            BYTE buffer[512];
            DWORD got = 0;
            while (SUCCEEDED(stream.Read(buffer, sizeof buffer, &got)) && got)
            {
            }
        }
        if (DecodeAdpcmWaveFile(in, out) == kAdpcmOk)
        {
            decodedOk = true;
            CWaveFileStream decoded;
            if (FAILED(decoded.Open(out, nullptr, CWaveFileStream::kRead)) ||
                decoded.GetFormat().formatTag != WaveFormat::kPcm || decoded.GetFormat().bitsPerSample != 16)
                __builtin_trap();
        }
    }
    std::remove(source);
    std::remove(win32::Utf16ToUtf8(out).c_str());
    return decodedOk;
}
} // namespace wavefuzz
