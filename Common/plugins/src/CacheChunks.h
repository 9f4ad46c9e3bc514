// The chunk encoding of the plug-in information cache: each chunk is an
// unsigned 16-bit little-endian length followed by that many bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

class ChunkWriter
{
public:
    // False when the chunk is longer than a length word can say.
    bool Chunk(const void* bytes, std::size_t size)
    {
        if (size > 0xFFFF)
            return false;
        bytes_.push_back(static_cast<std::uint8_t>(size & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(size >> 8));
        auto* p = static_cast<const std::uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), p, p + size);
        return true;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Appends little-endian fields to one chunk's bytes.
class ChunkBuilder
{
public:
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void Raw(const void* p, std::size_t n)
    {
        auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::vector<std::uint8_t> bytes;
};

class ChunkReader
{
public:
    ChunkReader(const std::uint8_t* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}

    // The next chunk; false when there is none or it runs past the end.
    bool Next(const std::uint8_t*& bytes, std::size_t& size)
    {
        if (end_ - at_ < 2)
            return false;
        size = static_cast<std::size_t>(at_[0] | (at_[1] << 8));
        if (static_cast<std::size_t>(end_ - at_ - 2) < size)
            return false;
        bytes = at_ + 2;
        at_ += 2 + size;
        return true;
    }
    // The length of the next chunk without consuming it; -1 when none.
    long PeekSize() const
    {
        if (end_ - at_ < 2)
            return -1;
        return at_[0] | (at_[1] << 8);
    }
    // A chunk read into a record of fixed size: the smaller of the two sizes
    // is copied, the rest of the record is zeroed.
    bool Fixed(void* record, std::size_t recordSize)
    {
        const std::uint8_t* b = nullptr;
        std::size_t n = 0;
        if (!Next(b, n))
            return false;
        std::memset(record, 0, recordSize);
        std::memcpy(record, b, n < recordSize ? n : recordSize);
        return true;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// Reads fields from inside one chunk; every read checks the bytes left.
class FieldReader
{
public:
    FieldReader(const std::uint8_t* b, std::size_t n) : at_(b), end_(b + n) {}
    bool Raw(void* out, std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - at_) < n)
            return false;
        std::memcpy(out, at_, n);
        at_ += n;
        return true;
    }
    bool U32(std::uint32_t& v) { return Raw(&v, 4); }
    // A NUL-terminated string; false without its end inside the chunk.
    bool String(std::vector<char>& out)
    {
        const void* nul = std::memchr(at_, 0, static_cast<std::size_t>(end_ - at_));
        if (!nul)
            return false;
        auto* e = static_cast<const std::uint8_t*>(nul) + 1;
        out.assign(at_, e);
        at_ = e;
        return true;
    }
    // A list of strings ended by an empty one, kept with its ending.
    bool List(std::vector<char>& out)
    {
        const std::uint8_t* start = at_;
        for (;;)
        {
            if (at_ >= end_)
                return false;
            const void* nul = std::memchr(at_, 0, static_cast<std::size_t>(end_ - at_));
            if (!nul)
                return false;
            bool empty = nul == at_;
            at_ = static_cast<const std::uint8_t*>(nul) + 1;
            if (empty)
                break;
        }
        out.assign(start, at_);
        return true;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};
