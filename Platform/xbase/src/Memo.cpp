// The memo file: block allocation, reading with bounds checks, writing.
#include "Internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace xbase
{

namespace
{
constexpr unsigned kMemoHeaderSize = 512;
constexpr unsigned kBlockHeaderSize = 8;
constexpr unsigned kBlockSizeAt = 6; // header bytes 6-7, big-endian
constexpr std::uint32_t kMemoBinary = 0; // block type
constexpr std::uint32_t kMemoText = 1;
// The bytes a memo read asks for with the block header, at least and at most
// (beyond the header); the length of the memo read last sets them between.
constexpr std::size_t kFirstReadLeast = 512 - kBlockHeaderSize;
constexpr std::size_t kFirstReadMost = 64 * 1024;
} // namespace

std::int64_t ReadUpTo(int fd, std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break; // the end of the file
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

namespace
{
// Reads up to `headSize` + `size` bytes at `offset` in one call, the first
// `headSize` into `head` and the rest into `buffer`, fewer only at the end of
// the file: how many, or -1 on an error.
std::int64_t ReadUpToSplit(int fd, std::uint64_t offset, void* head, std::size_t headSize, void* buffer,
                           std::size_t size)
{
    const std::size_t total = headSize + size;
    std::size_t done = 0;
    while (done < total)
    {
        iovec parts[2];
        int count = 0;
        if (done < headSize)
            parts[count++] = iovec{static_cast<char*>(head) + done, headSize - done};
        const std::size_t into = done > headSize ? done - headSize : 0;
        if (into < size)
            parts[count++] = iovec{static_cast<char*>(buffer) + into, size - into};
        ssize_t n = ::preadv(fd, parts, count, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break; // the end of the file
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}
} // namespace

bool ReadAt(int fd, std::uint64_t offset, void* buffer, std::size_t size)
{
    return ReadUpTo(fd, offset, buffer, size) == static_cast<std::int64_t>(size);
}

bool WriteAt(int fd, std::uint64_t offset, const void* buffer, std::size_t size)
{
    auto* p = static_cast<const char*>(buffer);
    while (size > 0)
    {
        ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::int64_t FileSize(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

MemoFile::~MemoFile() { Close(); }

void MemoFile::Close()
{
    // Whoever closes has written a held header already (the table's flush);
    // this is the last chance for one that did not.
    WriteHeldHeader();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ForgetReads();
    knownSize_ = -1;
    freeHeld_ = false;
    held_.clear();
}

bool MemoFile::WriteHeldBlocks()
{
    if (held_.empty())
        return true;
    ForgetReads();
    const bool written = fd_ >= 0 && WriteAt(fd_, heldAt_, held_.data(), held_.size());
    held_.clear();
    if (!written)
    {
        // Not known to be in the file: the next write reads the file again.
        knownSize_ = -1;
        freeHeld_ = false;
    }
    return written;
}

bool MemoFile::WriteHeldHeader()
{
    // The blocks first, then the header that counts them.
    if (!WriteHeldBlocks())
        return false;
    if (!freeHeld_)
        return true;
    unsigned char header[4];
    PutBe32(header, knownFree_);
    if (fd_ < 0 || !WriteAt(fd_, 0, header, sizeof header))
    {
        // Not known to be in the file: the next write reads the file again.
        knownSize_ = -1;
        freeHeld_ = false;
        return false;
    }
    freeHeld_ = false;
    return true;
}

bool MemoFile::Create(const std::string& path, unsigned blockSize)
{
    Close();
    if (blockSize < 16 || blockSize > 65535)
        blockSize = 512;
    // A new file rather than a truncated one: the file system flushes a
    // truncated file on close.
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    unsigned char header[kMemoHeaderSize] = {};
    // The first free block follows the header.
    std::uint32_t firstFree = (kMemoHeaderSize + blockSize - 1) / blockSize;
    PutBe32(header, firstFree);
    header[kBlockSizeAt] = static_cast<unsigned char>(blockSize >> 8);
    header[kBlockSizeAt + 1] = static_cast<unsigned char>(blockSize & 0xFF);
    if (!WriteAt(fd, 0, header, sizeof header))
    {
        ::close(fd);
        return false;
    }
    // A memo file is as long as its allocated blocks.
    if (::ftruncate(fd, static_cast<off_t>(std::uint64_t(firstFree) * blockSize)) != 0)
    {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    blockSize_ = blockSize;
    path_ = path;
    return true;
}

int MemoFile::Open(const std::string& path, bool readOnly)
{
    Close();
    int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return e4open;
    unsigned char header[8];
    std::int64_t size = FileSize(fd);
    if (size < kMemoHeaderSize || !ReadAt(fd, 0, header, sizeof header))
    {
        ::close(fd);
        return e4memo;
    }
    unsigned blockSize = unsigned(header[kBlockSizeAt]) << 8 | header[kBlockSizeAt + 1];
    if (blockSize == 0)
    {
        ::close(fd);
        return e4memo;
    }
    fd_ = fd;
    blockSize_ = blockSize;
    path_ = path;
    return r4success;
}

template <class Bytes> int MemoFile::ReadInto(std::uint32_t block, Bytes& out)
{
    const auto fail = [&out](int code) {
        out.clear();
        return code;
    };
    if (block == 0)
        return fail(r4success);
    if (fd_ < 0)
        return fail(e4memo);
    const std::uint64_t offset = std::uint64_t(block) * blockSize_;
    // A memo never starts inside the header.
    if (offset < kMemoHeaderSize)
        return fail(e4memo);
    // Blocks held back are read from the file once written.
    if (!held_.empty() && offset + kBlockHeaderSize > heldAt_ && !WriteHeldBlocks())
        return fail(e4write);
    // One read for the block header and as many bytes as the memo read last
    // had: a table's memos are mostly of a like size (the thumbnails of one
    // definition), so their bytes usually come with their header, and the
    // file's size is asked only when they did not all come. The header goes
    // aside and the bytes straight to their place; the bytes out already
    // holds are read over, so a caller that keeps one buffer from memo to
    // memo has nothing zeroed.
    const std::size_t guess = std::clamp<std::size_t>(lastLength_, kFirstReadLeast, kFirstReadMost);
    unsigned char header[kBlockHeaderSize];
    out.resize(guess);
    const std::int64_t got = ReadUpToSplit(fd_, offset, header, kBlockHeaderSize, out.data(), out.size());
    if (got < 0)
        return fail(e4read);
    // The block header must lie inside the file, and so must the bytes.
    if (std::uint64_t(got) < kBlockHeaderSize)
        return fail(e4memo);
    const std::uint32_t length = GetBe32(header + 4);
    const std::uint64_t whole = kBlockHeaderSize + std::uint64_t(length);
    if (whole > std::uint64_t(got))
    {
        // A short read ended at the end of the file; a full one needs the
        // file's size for the check and the rest of the bytes.
        const bool shortRead = std::uint64_t(got) < kBlockHeaderSize + out.size();
        const std::int64_t size = shortRead ? std::int64_t(offset) + got : FileSize(fd_);
        if (size < 0 || std::uint64_t(size) < offset || whole > std::uint64_t(size) - offset)
            return fail(e4memo);
        const std::size_t have = std::size_t(got) - kBlockHeaderSize;
        out.resize(length);
        if (!ReadAt(fd_, offset + std::uint64_t(got), out.data() + have, std::size_t(length) - have))
            return fail(e4read);
    }
    out.resize(length);
    lastLength_ = length;
    return r4success;
}

int MemoFile::Read(std::uint32_t block, std::string& out) { return ReadInto(block, out); }

int MemoFile::Read(std::uint32_t block, MemoBytes& out) { return ReadInto(block, out); }

void MemoFile::ForgetReads()
{
    for (Chunk& chunk : chunks_)
        chunk.number = kNoChunk;
    lastChunk_ = kNoChunk;
}

template <class Bytes>
int MemoFile::ReadNearInto(std::uint32_t block, Bytes& out, std::uint32_t seq, const Index4Hooks* index)
{
    const bool trusted = (seq & 1) == 0 || seq == DATA4::kAnySeq;
    const std::uint64_t offset = std::uint64_t(block) * blockSize_;
    // The empty memo, a bad block and the blocks held back are the plain
    // read's to answer.
    if (!trusted || block == 0 || fd_ < 0 || offset < kMemoHeaderSize ||
        (!held_.empty() && offset + kBlockHeaderSize > heldAt_))
        return ReadInto(block, out);
    const std::uint64_t number = offset / kChunkBytes;
    const std::size_t at = std::size_t(offset - number * kChunkBytes);
    if (chunks_.empty())
        chunks_.resize(kChunksKept);
    Chunk& chunk = chunks_[number % kChunksKept];
    const bool near = lastChunk_ != kNoChunk && (number == lastChunk_ || number == lastChunk_ + 1);
    lastChunk_ = number;
    if (chunk.number != number || chunk.seq != seq)
    {
        // Only a memo near the one before is worth a chunk, and only a small one.
        if (!near || lastLength_ > kNearMemoMost)
            return ReadInto(block, out);
        chunk.number = kNoChunk;
        chunk.bytes.resize(kChunkBytes);
        const std::int64_t got = ReadUpTo(fd_, number * kChunkBytes, chunk.bytes.data(), kChunkBytes);
        if (got < 0)
            return ReadInto(block, out);
        chunk.bytes.resize(std::size_t(got));
        // Kept only when no change began meanwhile.
        LoadFence();
        if (index && index->ChangeNumber() != seq)
            return ReadInto(block, out);
        chunk.number = number;
        chunk.seq = seq;
    }
    // The memo whole inside the chunk, or the plain read (which also checks
    // it against the file's size).
    if (at + kBlockHeaderSize > chunk.bytes.size())
        return ReadInto(block, out);
    const std::uint32_t length = GetBe32(chunk.bytes.data() + at + 4);
    if (std::uint64_t(at) + kBlockHeaderSize + length > chunk.bytes.size())
        return ReadInto(block, out);
    out.resize(length);
    if (length > 0)
        std::memcpy(out.data(), chunk.bytes.data() + at + kBlockHeaderSize, length);
    lastLength_ = length;
    return r4success;
}

int MemoFile::ReadNear(std::uint32_t block, std::string& out, std::uint32_t seq, const Index4Hooks* index)
{
    return ReadNearInto(block, out, seq, index);
}

int MemoFile::ReadNear(std::uint32_t block, MemoBytes& out, std::uint32_t seq, const Index4Hooks* index)
{
    return ReadNearInto(block, out, seq, index);
}

int MemoFile::Write(std::uint32_t oldBlock, const std::string& bytes, bool text, std::uint32_t& block, bool alone)
{
    block = 0;
    if (bytes.empty())
        return r4success;
    if (fd_ < 0)
        return e4write;
    // The chunks read may hold the old place (written over below).
    ForgetReads();
    if (bytes.size() > 0xFFFFFFF0u)
        return e4len;
    // Others may write the file again: what this opening knew of it holds no
    // longer, and a held header goes first.
    if (!alone)
    {
        if (!WriteHeldHeader())
            return e4write;
        knownSize_ = -1;
    }
    // The old place is read in the file, which may hold it only once the
    // blocks held are written.
    if (oldBlock != 0 && !WriteHeldBlocks())
        return e4write;
    std::uint64_t need = (kBlockHeaderSize + bytes.size() + blockSize_ - 1) / blockSize_;
    const bool known = alone && knownSize_ >= 0;
    std::int64_t size = known ? knownSize_ : FileSize(fd_);
    if (size < 0)
        return e4read;

    // Reuse the old place when the new memo fits the blocks the old one took.
    if (oldBlock != 0)
    {
        std::uint64_t offset = std::uint64_t(oldBlock) * blockSize_;
        unsigned char head[kBlockHeaderSize];
        if (offset >= kMemoHeaderSize && offset + kBlockHeaderSize <= std::uint64_t(size) &&
            ReadAt(fd_, offset, head, sizeof head))
        {
            std::uint64_t oldLength = GetBe32(head + 4);
            std::uint64_t had = (kBlockHeaderSize + oldLength + blockSize_ - 1) / blockSize_;
            if (oldLength <= std::uint64_t(size) - offset - kBlockHeaderSize && need <= had)
                block = oldBlock;
        }
    }
    unsigned char header[4];
    std::uint32_t nextFree = 0;
    if (block == 0)
    {
        if (known)
            nextFree = knownFree_;
        else if (!ReadAt(fd_, 0, header, sizeof header))
            return e4read;
        else
            nextFree = GetBe32(header);
        std::uint64_t minFree = (kMemoHeaderSize + blockSize_ - 1) / blockSize_;
        std::uint64_t endBlock = (std::uint64_t(size) + blockSize_ - 1) / blockSize_;
        // A damaged free pointer never makes a new memo overwrite others.
        if (nextFree < minFree || nextFree < endBlock)
            nextFree = static_cast<std::uint32_t>(std::max(minFree, endBlock));
        if (std::uint64_t(nextFree) + need > 0xFFFFFFFFu)
            return e4len;
        block = nextFree;
    }
    const std::uint64_t at = std::uint64_t(block) * blockSize_;
    const std::size_t blockBytes = std::size_t(need * blockSize_);
    // A new memo of an opening alone joins the blocks held at the end of the
    // file when it follows them.
    if (alone && known && block == nextFree && (held_.empty() || heldAt_ + held_.size() == at))
    {
        constexpr std::size_t kMostHeld = std::size_t(1) << 20;
        if (held_.empty())
            heldAt_ = at;
        const std::size_t from = held_.size();
        held_.resize(from + blockBytes, 0);
        unsigned char* place = held_.data() + from;
        PutBe32(place, text ? kMemoText : kMemoBinary);
        PutBe32(place + 4, static_cast<std::uint32_t>(bytes.size()));
        std::memcpy(place + kBlockHeaderSize, bytes.data(), bytes.size());
        knownSize_ = std::max(size, std::int64_t(at + blockBytes));
        knownFree_ = static_cast<std::uint32_t>(nextFree + need);
        freeHeld_ = true;
        if (held_.size() >= kMostHeld && !WriteHeldBlocks())
            return e4write;
        return r4success;
    }
    if (!WriteHeldBlocks())
        return e4write;
    std::vector<unsigned char> buffer(blockBytes, 0);
    PutBe32(buffer.data(), text ? kMemoText : kMemoBinary);
    PutBe32(buffer.data() + 4, static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + kBlockHeaderSize);
    if (!WriteAt(fd_, at, buffer.data(), buffer.size()))
    {
        knownSize_ = -1;
        return e4write;
    }
    const std::int64_t end = std::int64_t(at + buffer.size());
    if (block == nextFree)
    {
        const auto next = static_cast<std::uint32_t>(nextFree + need);
        if (alone)
        {
            knownSize_ = std::max(size, end);
            knownFree_ = next;
            freeHeld_ = true;
            return r4success;
        }
        PutBe32(header, next);
        if (!WriteAt(fd_, 0, header, sizeof header))
            return e4write;
    }
    else if (known)
        knownSize_ = std::max(size, end); // the old place, the next free block as it was
    return r4success;
}

int MemoFile::Flush()
{
    if (!WriteHeldHeader())
        return e4write;
    if (fd_ >= 0 && ::fdatasync(fd_) != 0)
        return e4write;
    return r4success;
}

} // namespace xbase
