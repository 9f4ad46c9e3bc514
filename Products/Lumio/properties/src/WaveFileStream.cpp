/*
 * Streams the sample data of a RIFF WAVE file, in one mode at a time: reading or writing. For
 * reading, Open walks the chunks to find the format and the data, and Read then stays within that
 * data. For writing, Open puts down a header with placeholder sizes, Write appends after it, and
 * Close fills in the sizes, so a written file is complete only after Close. Both modes share
 * dataStart, position and m_dataSize. ReadWaveFormat is a separate quick look at a file's format
 * bytes.
 */
#include "Products/Lumio/properties/WaveFileStream.h"

#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>

namespace wave_file
{
constexpr DWORD kFmtPcmBytes = 16;
constexpr DWORD kFmtBaseBytes = 18; // with cbSize
constexpr DWORD kRiffHeaderBytes = 12;
constexpr DWORD kChunkHeaderBytes = 8;

bool Is(const BYTE* at, const char* id) { return std::memcmp(at, id, 4) == 0; }

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters.
DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Le16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}
void Put16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}
void PutId(std::vector<BYTE>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// Puts the file position back afterwards; Open measures before reading the header and relies on
// still being at the start.
long FileSize(std::FILE* f)
{
    const long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return size;
}
} // namespace wave_file

// At 44100 Hz stereo, blockAlign is 4 and avgBytesPerSec 176400.
WaveFormat WaveFormat::Pcm16(WORD channels, DWORD rate)
{
    WaveFormat f;
    f.formatTag = kPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = 16;
    f.blockAlign = WORD(channels * 2);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

std::FILE* OpenFile(const std::u16string& path, const char* mode)
{
    return path.empty() ? nullptr : std::fopen(win32::Utf16ToUtf8(path).c_str(), mode);
}

CWaveFileStream::~CWaveFileStream() { Close(); }

HRESULT CWaveFileStream::Open(const std::u16string& path, const WaveFormat* format, int mode)
{
    using namespace wave_file;
    // A stream can be reopened: the file before it is finished first, even if this open then
    // fails.
    Close();
    if (mode == kWrite)
    {
        if (!format)
            return E_INVALIDARG;
        if (!(file = OpenFile(path, "w+b")))
            return E_FAIL;
        m_format = *format;
        m_mode = kWrite;
        std::vector<BYTE> header;
        PutId(header, "RIFF");
        Put32(header, 0);
        PutId(header, "WAVE");
        PutId(header, "fmt ");
        const bool pcm = m_format.formatTag == WaveFormat::kPcm;
        // PCM has the bare 16 bytes; other formats add the two-byte count of extra bytes and the
        // extra bytes themselves.
        Put32(header, pcm ? kFmtPcmBytes : kFmtBaseBytes + DWORD(m_format.extra.size()));
        Put16(header, m_format.formatTag);
        Put16(header, m_format.channels);
        Put32(header, m_format.samplesPerSec);
        Put32(header, m_format.avgBytesPerSec);
        Put16(header, m_format.blockAlign);
        Put16(header, m_format.bitsPerSample);
        if (!pcm)
        {
            Put16(header, WORD(m_format.extra.size()));
            header.insert(header.end(), m_format.extra.begin(), m_format.extra.end());
            // Chunks start at even offsets. The pad byte is not counted in the chunk's length
            // above.
            if (header.size() % 2)
                header.push_back(0);
        }
        PutId(header, "fact");
        Put32(header, 4);
        // Remembers where the value lies so Close can overwrite it. For PCM this is offset 44, and
        // dataStart becomes 56.
        factValue = long(header.size());
        Put32(header, 0xFFFFFFFFu);
        PutId(header, "data");
        Put32(header, 0);
        if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
        {
            Close();
            return E_FAIL;
        }
        dataStart = long(header.size());
        m_dataSize = position = 0;
        return S_OK;
    }
    if (mode != kRead || !(file = OpenFile(path, "rb")))
        return E_FAIL;
    m_mode = kRead;
    const long size = FileSize(file);
    BYTE riff[kRiffHeaderBytes];
    if (size < long(kRiffHeaderBytes) || std::fread(riff, 1, sizeof riff, file) != sizeof riff || !Is(riff, "RIFF") ||
        !Is(riff + 8, "WAVE"))
    {
        Close();
        return E_FAIL;
    }
    // The chunks within the RIFF chunk (cut at the file's end).
    const long end = std::min<long>(size, long(kChunkHeaderBytes) + long(std::min<DWORD>(Le32(riff + 4), 0x7FFFFFF0u)));
    bool haveFormat = false, haveData = false;
    for (long at = long(kRiffHeaderBytes); at + long(kChunkHeaderBytes) <= end;)
    {
        BYTE chunk[kChunkHeaderBytes];
        std::fseek(file, at, SEEK_SET);
        if (std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk)
            break;
        const long body = at + long(kChunkHeaderBytes);
        // A length running past the end is cut to what is there, so a truncated recording can
        // still be read.
        const DWORD length = DWORD(std::min<long>(long(std::min<DWORD>(Le32(chunk + 4), 0x7FFFFFF0u)), end - body));
        if (Is(chunk, "fmt "))
        {
            if (length < kFmtPcmBytes)
                break;
            std::vector<BYTE> fmt(length);
            if (std::fread(fmt.data(), 1, length, file) != length)
                break;
            m_format.formatTag = Le16(&fmt[0]);
            m_format.channels = Le16(&fmt[2]);
            m_format.samplesPerSec = Le32(&fmt[4]);
            m_format.avgBytesPerSec = Le32(&fmt[8]);
            m_format.blockAlign = Le16(&fmt[12]);
            m_format.bitsPerSample = Le16(&fmt[14]);
            m_format.extra.clear();
            if (m_format.formatTag != WaveFormat::kPcm && length >= kFmtBaseBytes)
            {
                // The count stored in the file is limited to the bytes the chunk really holds.
                const DWORD extra = std::min<DWORD>(Le16(&fmt[16]), length - kFmtBaseBytes);
                m_format.extra.assign(fmt.begin() + kFmtBaseBytes, fmt.begin() + kFmtBaseBytes + extra);
            }
            haveFormat = true;
        }
        else if (Is(chunk, "data") && haveFormat)
        {
            // A "data" chunk ahead of "fmt " is skipped like an unknown one; the first one after
            // it ends the search.
            dataStart = body;
            m_dataSize = length;
            haveData = true;
            break;
        }
        // Steps over the pad byte of an odd chunk: length 5 advances by 6.
        at = body + long(length) + long(length & 1);
    }
    if (!haveFormat || !haveData)
    {
        Close();
        return E_FAIL;
    }
    return Rewind();
}

// When reading, goes back to the first sample byte; when writing, goes to the end of what was
// written, so nothing is overwritten.
HRESULT CWaveFileStream::Rewind()
{
    if (!file)
        return kWaveNotOpen;
    if (m_mode == kRead)
        position = 0;
    return std::fseek(file, dataStart + (m_mode == kRead ? 0 : long(position)), SEEK_SET) == 0 ? S_OK : E_FAIL;
}

HRESULT CWaveFileStream::Read(BYTE* buffer, DWORD size, DWORD* read)
{
    if (read)
        *read = 0;
    if (!file || m_mode != kRead)
        return kWaveNotOpen;
    if ((!buffer && size) || !read)
        return E_INVALIDARG;
    // Keeps chunks after the data out of the samples. With 100 bytes of data, reads of 80 give 80,
    // then 20, then 0, all with S_OK; so the end shows in the count, not in the result.
    const DWORD want = std::min(size, m_dataSize - position);
    const std::size_t got = want ? std::fread(buffer, 1, want, file) : 0;
    position += DWORD(got);
    *read = DWORD(got);
    return got == want ? S_OK : E_FAIL;
}

HRESULT CWaveFileStream::Write(DWORD size, const BYTE* data, DWORD* written)
{
    if (written)
        *written = 0;
    if (!file || m_mode != kWrite)
        return kWaveNotOpen;
    if (!data && size)
        return E_INVALIDARG;
    const std::size_t put = size ? std::fwrite(data, 1, size, file) : 0;
    // Counts what reached the stream even on a short write, so the sizes written by Close match
    // it.
    position += DWORD(put);
    m_dataSize = position;
    if (written)
        *written = DWORD(put);
    return put == size ? S_OK : E_FAIL;
}

// Calling it again does nothing and returns S_OK. The destructor drops the result, so a writer
// that must know of a failure calls this itself.
HRESULT CWaveFileStream::Close()
{
    using namespace wave_file;
    if (!file)
        return S_OK;
    HRESULT result = S_OK;
    if (m_mode == kWrite)
    {
        // An odd data size gets its pad byte; then the sizes and the "fact" value.
        if (m_dataSize & 1)
            std::fputc(0, file);
        // Measured after the pad byte, which the RIFF size includes and the data size does not.
        // PCM with 5 data bytes makes a 62-byte file: RIFF size 54, data size 5.
        const long size = FileSize(file);
        std::vector<BYTE> v;
        const auto put = [&](long at, DWORD value) {
            v.clear();
            Put32(v, value);
            if (std::fseek(file, at, SEEK_SET) != 0 || std::fwrite(v.data(), 1, 4, file) != 4)
                result = E_FAIL;
        };
        put(4, DWORD(size - 8));
        put(factValue, 0);
        // The data chunk's length field is the four bytes just before the samples.
        put(dataStart - 4, m_dataSize);
        if (std::fflush(file) != 0)
            result = E_FAIL;
    }
    std::fclose(file);
    file = nullptr;
    m_mode = 0;
    return result;
}

// Copies the first 16 format bytes undecoded. Returns 0 on success, -1 if the file can't be opened
// or is too short, and -3 if it isn't a WAVE file with "fmt " as its first chunk. Open, by
// contrast, accepts other chunks before it.
int ReadWaveFormat(const std::u16string& path, BYTE format[16])
{
    std::FILE* f = OpenFile(path, "rb");
    if (!f)
        return -1;
    BYTE head[20];
    int result = 0;
    if (std::fread(head, 1, sizeof head, f) != sizeof head)
        result = -1;
    else if (!wave_file::Is(head, "RIFF") || !wave_file::Is(head + 8, "WAVE") || !wave_file::Is(head + 12, "fmt "))
        result = -3;
    else if (std::fread(format, 1, 16, f) != 16)
        result = -1;
    std::fclose(f);
    return result;
}
