// Opening, creating and closing tables; the header and its checks.
#include "Internal.h"

#include "Platform/xbase/Index4.h"
#include "Platform/win32/UserFolders.h"

#include <algorithm>
#include <mutex>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <strings.h>
#include <endian.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace xbase;

namespace
{

constexpr unsigned kBacklinkSize = 263;
// Opens tried while another connection replaces the table's files.
constexpr int kOpenTries = 8;
constexpr unsigned kFirstDescriptor = 32;
// Bytes of a column descriptor: 0-10 the name.
constexpr unsigned kDescType = 11;
constexpr unsigned kDescOffset = 12; // in the record, little-endian
constexpr unsigned kDescLen = 16;
constexpr unsigned kDescDec = 17;   // text wider than 255: the high byte of the width
constexpr unsigned kDescFlags = 18;
constexpr unsigned kDescNext = 19;  // the auto-increment counter, low 32 bits
constexpr unsigned kDescStep = 23;  // its step
constexpr unsigned kDescNextHigh = 24; // its high 32 bits
// Descriptor byte that keeps the engine role of a column (195 / 200).
constexpr unsigned kRoleByte = 31;

bool HasExtension(const std::string& path)
{
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < path.size();
}


std::string AliasOf(const std::string& path)
{
    std::string stem = StemOf(path);
    auto slash = stem.find_last_of('/');
    return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

// The memo file beside a data file: ".fpt" (".dct" beside a database
// container) in the case the data file's extension uses.
std::string MemoPathOf(const std::string& path)
{
    std::string stem = StemOf(path);
    std::string ext = path.substr(stem.size());
    bool upper = ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
    bool container = strcasecmp(ext.c_str(), ".dbc") == 0;
    std::string lower = container ? ".dct" : ".fpt", upperExt = container ? ".DCT" : ".FPT";
    std::string memo = stem + (upper ? upperExt : lower);
    struct stat st
    {
    };
    if (::stat(memo.c_str(), &st) != 0)
    {
        std::string other = stem + (upper ? lower : upperExt);
        if (::stat(other.c_str(), &st) == 0)
            return other;
    }
    return memo;
}

bool KnownType(char type)
{
    return std::strchr("CNFLDT7BIMXGYWQV0", type) != nullptr && type != 0;
}

// The width a binary type always has on disk, or 0 when the caller chooses.
int FixedWidth(char type)
{
    switch (type)
    {
    case 'B':
    case 'D':
    case 'T':
    case '7':
    case 'Y': return 8;
    case 'I':
    case 'M':
    case 'X':
    case 'G':
    case 'W': return 4;
    case 'L': return 1;
    default: return 0;
    }
}

bool ValidName(const char* name)
{
    std::size_t n = std::strlen(name);
    if (n == 0 || n > 10)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_')
        return false;
    // After the first character a hyphen is allowed too: the catalog names
    // the parts of a fraction column "<name>-N" and "<name>-D". Such columns
    // cannot be named in expressions (the hyphen reads as a minus).
    for (std::size_t i = 1; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])) && name[i] != '_' && name[i] != '-')
            return false;
    return true;
}

void StampHeaderDate(std::vector<unsigned char>& header)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    header[kHeaderDate] = static_cast<unsigned char>(tm.tm_year % 100); // the year within its century
    header[kHeaderDate + 1] = static_cast<unsigned char>(tm.tm_mon + 1);
    header[kHeaderDate + 2] = static_cast<unsigned char>(tm.tm_mday);
}

// Keeps system columns apart from the columns callers see, and gives each
// V and Q column its bit in _NullFlags: one bit per V or Q column, then one
// per column that may be null (a V or Q column that may be null has both,
// its length bit first), from the lowest bit of the first byte on.
void SortOutSystemColumns(DATA4* data, std::vector<std::unique_ptr<FIELD4>>& fields)
{
    data->blankRecord.clear();
    data->memoColumnsKnown = false;
    data->fields.clear();
    data->systemFields.clear();
    data->nullFlags = nullptr;
    int bit = 0;
    for (auto& field : fields)
    {
        bool varying = field->type == 'V' || field->type == 'Q';
        if (varying)
            field->varBit = bit++;
        if (field->flags & kFieldNullable)
            ++bit;
        if (!(field->flags & kFieldSystem))
        {
            data->fields.push_back(std::move(field));
            continue;
        }
        if (field->type == '0' && strcasecmp(field->name.c_str(), "_NullFlags") == 0)
            data->nullFlags = field.get();
        data->systemFields.push_back(std::move(field));
    }
}

// Builds the column objects from the header; e4field on damage.
int ParseFields(DATA4* data)
{
    const auto& h = data->header;
    data->fields.clear();
    data->autoIncField = nullptr;
    data->autoStampField = nullptr;
    bool sequential = true; // old layouts leave the column offsets zero
    std::vector<std::unique_ptr<FIELD4>> fields;
    unsigned pos = kFirstDescriptor;
    for (; pos + 1 <= data->headerLen && pos < h.size(); pos += kDescriptorSize)
    {
        if (h[pos] == kHeaderEnd)
            break;
        if (pos + kDescriptorSize > data->headerLen || pos + kDescriptorSize > h.size())
            return e4field;
        const unsigned char* d = h.data() + pos;
        auto field = std::make_unique<FIELD4>();
        field->data = data;
        char name[12] = {};
        std::memcpy(name, d, 11);
        field->name = name;
        field->type = static_cast<char>(d[kDescType]);
        field->offset = static_cast<int>(GetLe32(d + kDescOffset));
        if (field->offset != 0)
            sequential = false;
        field->len = d[kDescLen];
        field->dec = d[kDescDec];
        if (field->type == 'C' && field->dec > 0)
        {
            // Text wider than 255 keeps its high length byte in the decimals.
            field->len += field->dec * 256;
            field->dec = 0;
        }
        field->flags = d[kDescFlags];
        field->index = static_cast<int>(fields.size());
        if (field->name.empty() || !KnownType(field->type) || field->len == 0)
            return e4field;
        int fixed = FixedWidth(field->type);
        if (fixed != 0 && field->len != fixed && !(field->type == 'M' && field->len == 10))
            return e4field;
        int role = d[kRoleByte];
        if (role == r4autoIncrement && field->type == 'B' && !data->autoIncField)
            field->nulls = r4autoIncrement;
        else if (role == r4autoTimestamp && (field->type == 'T' || field->type == '7') && !data->autoStampField)
            field->nulls = r4autoTimestamp;
        if (field->nulls == r4autoIncrement)
            data->autoIncField = field.get();
        if (field->nulls == r4autoTimestamp)
            data->autoStampField = field.get();
        fields.push_back(std::move(field));
    }
    if (fields.empty() || pos >= h.size() || pos >= data->headerLen || h[pos] != kHeaderEnd)
        return e4field;
    int next = 1;
    for (auto& field : fields)
    {
        if (sequential)
            field->offset = next;
        next = field->offset + field->len;
        if (field->offset < 1 || std::uint64_t(field->offset) + std::uint64_t(field->len) > data->recLen)
            return e4field;
    }
    SortOutSystemColumns(data, fields);
    return r4success;
}

DATA4* OpenFail(CODE4* code, std::unique_ptr<DATA4> data, int rc, const std::string& text, const std::string& path)
{
    CloseFiles(data.get());
    data.reset();
    if (rc == r4noOpen && !code->errOpen)
    {
        // Reported quietly: the caller decides whether to repair.
        code->errorCode = r4noOpen;
        code->errorText = text;
        code->errorFile = path;
    }
    else
        error4(code, rc == r4noOpen ? e4open : rc, text.c_str(), path.c_str());
    return nullptr;
}

// True when the context was started (code4init); raises e4info otherwise.
bool Started(CODE4* code)
{
    if (code->tables)
        return true;
    error4(code, e4info, "the context was not started with code4init");
    return false;
}

// Paths of a table being created, removed again unless the creation is done.
class Unfinished
{
public:
    Unfinished() = default;
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;
    ~Unfinished()
    {
        if (!done_)
            for (const std::string& path : paths_)
                ::unlink(path.c_str());
    }
    void Add(const std::string& path) { paths_.push_back(path); }
    void Done() { done_ = true; }

private:
    std::vector<std::string> paths_;
    bool done_ = false;
};

// Creates the data file of a new table at name (".dbf" added), or a
// temporary one in the per-user temporary folder for a null name. The file
// descriptor, or -1 with the error raised; path is the file's path.
UniqueFd CreateDataFile(CODE4* code, const char* name, std::string& path)
{
    if (!name)
    {
        std::string pattern = win32::UserTempDir() + "/xbtmpXXXXXX.dbf";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        UniqueFd fd(::mkstemps(buffer.data(), 4));
        if (fd.Get() < 0)
            error4(code, e4create, "cannot create a temporary table", pattern.c_str());
        path = buffer.data();
        return fd;
    }
    path = name;
    if (!HasExtension(path))
        path += ".dbf";
    // Without safety an existing file is replaced by a new one (not
    // truncated, which makes the file system flush it on close).
    if (!code->safety && ::access(path.c_str(), F_OK) == 0 && ::unlink(path.c_str()) != 0)
    {
        error4(code, e4remove, std::strerror(errno), path.c_str());
        return UniqueFd();
    }
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.Get() < 0)
    {
        bool exists = errno == EEXIST;
        error4(code, exists ? r4noCreate : e4create, exists ? "the file exists and safety is on" : std::strerror(errno),
               path.c_str());
    }
    return fd;
}

// Creates the memo file of a new table; false with the error raised.
bool CreateMemoFile(CODE4* code, const std::string& memoPath, bool temporary)
{
    if (code->safety && !temporary && ::access(memoPath.c_str(), F_OK) == 0)
    {
        error4(code, r4noCreate, "the memo file exists and safety is on", memoPath.c_str());
        return false;
    }
    unsigned blockSize = code->memSizeMemo > 0 ? unsigned(code->memSizeMemo) : 512;
    xbase::MemoFile memo;
    if (!memo.Create(memoPath, blockSize))
    {
        error4(code, e4create, "cannot create the memo file", memoPath.c_str());
        return false;
    }
    return true;
}

// The header mappings of tables closed lately, kept for their next opening
// in this process, as the index files' mappings are: a mapping and its
// teardown cost more than the rest of opening a table. A mapping is of the
// file itself (its device and inode, which it keeps from being reused), so
// a kept one shows what a new one would; it is kept only while the file is
// still at its path, and the oldest go back to the system beyond the bound.
class HeaderMaps
{
public:
    // Never destroyed: a table closed by another object's destructor at
    // the process's end still gives its mapping back here.
    static HeaderMaps& Instance()
    {
        static HeaderMaps* const maps = new HeaderMaps;
        return *maps;
    }

    void* Take(std::uint64_t dev, std::uint64_t ino, int protection, std::size_t length)
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->dev == dev && it->ino == ino && it->protection == protection && it->length == length)
            {
                void* map = it->map;
                kept_.erase(it);
                return map;
            }
        return MAP_FAILED;
    }

    void Give(void* map, std::uint64_t dev, std::uint64_t ino, int protection, std::size_t length)
    {
        Kept dropped{};
        {
            std::lock_guard<std::mutex> hold(lock_);
            kept_.push_back({map, dev, ino, protection, length});
            if (kept_.size() > kKept)
            {
                dropped = kept_.front();
                kept_.erase(kept_.begin());
            }
        }
        if (dropped.map)
            ::munmap(dropped.map, dropped.length);
    }

    HeaderMaps(const HeaderMaps&) = delete;
    HeaderMaps& operator=(const HeaderMaps&) = delete;

private:
    HeaderMaps() = default;

    struct Kept
    {
        void* map = nullptr;
        std::uint64_t dev = 0, ino = 0;
        int protection = 0;
        std::size_t length = 0;
    };
    static constexpr std::size_t kKept = 64; // a catalog's tables, and some
    std::mutex lock_;
    std::vector<Kept> kept_;
};

int HeaderProtection(const DATA4* data) { return data->readOnly ? PROT_READ : PROT_READ | PROT_WRITE; }

} // namespace

namespace xbase
{

void CloseFiles(DATA4* data)
{
    std::uint64_t dev = 0, ino = 0;
    if (data->headMap && data->fileIno != 0 && data->fd >= 0 && PathIdentity(data->path, dev, ino) &&
        dev == data->fileDev && ino == data->fileIno)
    {
        // A mapping keeps its open file description, and with it the
        // description's locks: they go now, as the close would take them.
        struct flock all
        {
        };
        all.l_type = F_UNLCK;
        all.l_whence = SEEK_SET;
        ::fcntl(data->fd, F_OFD_SETLK, &all);
        HeaderMaps::Instance().Give(const_cast<unsigned char*>(data->headMap), dev, ino, HeaderProtection(data),
                                    data->headMapLen);
    }
    else if (data->headMap)
        ::munmap(const_cast<unsigned char*>(data->headMap), data->headMapLen);
    data->headMap = nullptr;
    data->headWrite = nullptr;
    data->headMapLen = 0;
    data->memo.Close();
    if (data->fd >= 0)
        ::close(data->fd);
    data->fd = -1;
}

const std::vector<FIELD4*>& MemoColumns(DATA4* data)
{
    if (!data->memoColumnsKnown)
    {
        data->memoColumns.clear();
        for (auto& field : data->fields)
            if (IsMemoType(field->type))
                data->memoColumns.push_back(field.get());
        data->memoColumnsKnown = true;
    }
    return data->memoColumns;
}

long RefreshCount(DATA4* data)
{
    // Held-back appends are counted here, not yet in the file.
    if (data->headerDirty || Private(data))
        return data->count;
    if (data->headMap)
    {
        std::uint32_t count = __atomic_load_n(reinterpret_cast<const std::uint32_t*>(data->headMap + kHeaderCount), __ATOMIC_ACQUIRE);
        data->count = static_cast<long>(le32toh(count));
        return data->count;
    }
    unsigned char bytes[4];
    if (data->fd >= 0 && ReadAt(data->fd, kHeaderCount, bytes, 4))
        data->count = static_cast<long>(GetLe32(bytes));
    return data->count;
}

int WriteHeader(DATA4* data)
{
    if (data->readOnly)
        return Fail(data, e4write, "the table is open read-only");
    StampHeaderDate(data->header);
    PutLe32(data->header.data() + kHeaderCount, static_cast<std::uint32_t>(data->count));
    if (data->headWrite)
    {
        // Through the mapping (in the file at once, as a pwrite); the count
        // in one store, after the other bytes.
        std::memcpy(data->headWrite, data->header.data(), 4);
        std::memcpy(data->headWrite + kHeaderLength, data->header.data() + kHeaderLength, 4);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        __atomic_store_n(reinterpret_cast<std::uint32_t*>(data->headWrite + kHeaderCount),
                         htole32(static_cast<std::uint32_t>(data->count)), __ATOMIC_RELEASE);
        return r4success;
    }
    if (!WriteAt(data->fd, 0, data->header.data(), 12))
        return Fail(data, e4write, "cannot write the table header");
    return r4success;
}

int AdvanceAutoIncCounter(DATA4* data, std::uint64_t next)
{
    if (!(Alone(data) && data->writeBuffering))
        return SetAutoIncCounter(data, next);
    if (!data->autoIncHeld || next > data->autoIncReserved)
    {
        constexpr std::uint64_t kStep = 256;
        if (int rc = SetAutoIncCounter(data, next + kStep); rc != r4success)
            return rc;
        data->autoIncHeld = true;
        data->autoIncReserved = next + kStep;
    }
    data->autoIncNext = next;
    return r4success;
}

int FlushHeader(DATA4* data)
{
    if (int rc = WriteHeldRows(data); rc != r4success)
        return rc;
    if (data->autoIncHeld)
        if (int rc = SetAutoIncCounter(data, data->autoIncNext); rc != r4success)
            return rc;
    if (!data->headerDirty)
        return r4success;
    data->headerDirty = false;
    // Another connection may have appended after the rows held back.
    if (!Alone(data))
    {
        std::int64_t size = FileSize(data->fd);
        if (size > std::int64_t(data->headerLen))
            data->count = std::max(data->count, long((size - data->headerLen) / data->recLen));
    }
    // The count goes before the index changes that follow it.
    if (data->index && data->index->Holding())
        data->index->RowsAhead();
    return WriteHeader(data);
}

void DropReadCache(DATA4* data)
{
    data->readCache.clear();
    data->cacheFirst = 0;
    data->cacheRows = 0;
    data->rowBlocks.reset();
    data->aheadRows = 0;
    data->lastRead = 0;
    data->inOrder = 0;
    data->recent.clear();
    data->recentAt.Clear();
    data->memo.ForgetReads();
}

std::uint64_t AutoIncCounter(DATA4* data)
{
    FIELD4* field = data->autoIncField;
    if (!field)
        return 0;
    if (data->autoIncHeld)
        return data->autoIncNext;
    unsigned char d[kDescriptorSize];
    std::uint64_t pos = kFirstDescriptor + std::uint64_t(field->index) * kDescriptorSize;
    if (data->headMap && pos + sizeof d <= data->headMapLen)
        std::memcpy(d, data->headMap + pos, sizeof d);
    else if (!ReadAt(data->fd, pos, d, sizeof d))
        return 0;
    return std::uint64_t(GetLe32(d + kDescNext)) | std::uint64_t(GetLe32(d + kDescNextHigh)) << 32;
}

int SetAutoIncCounter(DATA4* data, std::uint64_t next)
{
    FIELD4* field = data->autoIncField;
    if (!field)
        return Fail(data, e4info, "the table has no auto-increment column");
    data->autoIncHeld = false;
    unsigned char* d = data->header.data() + kFirstDescriptor + std::size_t(field->index) * kDescriptorSize;
    PutLe32(d + kDescNext, static_cast<std::uint32_t>(next & 0xFFFFFFFFu));
    PutLe32(d + kDescNextHigh, static_cast<std::uint32_t>(next >> 32));
    std::size_t at = kFirstDescriptor + std::size_t(field->index) * kDescriptorSize;
    if (data->headWrite && at + kDescriptorSize <= data->headMapLen)
    {
        // The high half first, so that a writer killed in between leaves
        // the counter ahead, never behind.
        std::memcpy(data->headWrite + at + kDescStep, d + kDescStep, 5);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        std::memcpy(data->headWrite + at + kDescNext, d + kDescNext, 4);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return r4success;
    }
    if (data->readOnly || !WriteAt(data->fd, kFirstDescriptor + std::uint64_t(field->index) * kDescriptorSize + kDescNext, d + kDescNext, 9))
        return Fail(data, e4write, "cannot write the auto-increment counter");
    return r4success;
}

// Builds the header of a new table; e4struct for a column list that cannot
// be created.
int BuildHeader(const FIELD4INFO* fields, std::vector<unsigned char>& header, std::string& why)
{
    std::vector<FIELD4INFO> list;
    for (const FIELD4INFO* f = fields; f && f->name; ++f)
        list.push_back(*f);
    if (list.empty())
    {
        why = "no columns";
        return e4struct;
    }
    unsigned headerLen = kFirstDescriptor + kDescriptorSize * unsigned(list.size()) + 1 + kBacklinkSize;
    header.assign(headerLen, 0);
    bool hasMemo = false, hasAutoInc = false, hasStamp = false;
    std::uint64_t recLen = 1;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const FIELD4INFO& f = list[i];
        char type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
        if (!ValidName(f.name))
        {
            why = std::string("bad column name \"") + f.name + "\"";
            return e4struct;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (strcasecmp(list[j].name, f.name) == 0)
            {
                why = std::string("column \"") + f.name + "\" given twice";
                return e4struct;
            }
        if (!std::strchr("CNFLDT7BIMXY", type))
        {
            why = std::string("column \"") + f.name + "\" has an unknown type";
            return e4struct;
        }
        int len = FixedWidth(type);
        // A double keeps the decimals other readers show it with; currency
        // has four.
        int dec = type == 'B' ? std::clamp(f.dec, 0, 18) : type == 'Y' ? 4 : 0;
        if (len == 0)
        {
            len = f.len;
            dec = f.dec;
            int maxLen = type == 'C' ? 32767 : 20;
            if (len < 1 || len > maxLen || dec < 0 || (type != 'C' && dec > 0 && dec >= len - 1) ||
                (type == 'C' && dec != 0))
            {
                why = std::string("column \"") + f.name + "\" has a bad width";
                return e4struct;
            }
        }
        if (f.nulls == r4autoIncrement && (type != 'B' || hasAutoInc))
        {
            why = "the auto-increment column must be the one B column flagged";
            return e4struct;
        }
        if (f.nulls == r4autoTimestamp && ((type != 'T' && type != '7') || hasStamp))
        {
            why = "the auto-time-stamp column must be the one T or 7 column flagged";
            return e4struct;
        }
        unsigned char* d = header.data() + kFirstDescriptor + i * kDescriptorSize;
        for (int k = 0; f.name[k] && k < 10; ++k)
            d[k] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(f.name[k])));
        d[kDescType] = static_cast<unsigned char>(type);
        PutLe32(d + kDescOffset, static_cast<std::uint32_t>(recLen));
        if (type == 'C')
        {
            d[kDescLen] = static_cast<unsigned char>(len & 0xFF);
            d[kDescDec] = static_cast<unsigned char>(len >> 8);
        }
        else
        {
            d[kDescLen] = static_cast<unsigned char>(len);
            d[kDescDec] = static_cast<unsigned char>(dec);
        }
        // The types stored as binary numbers and binary memos.
        if (type == 'X' || type == 'I' || type == 'B' || type == 'T')
            d[kDescFlags] = kFieldBinary;
        if (f.nulls == r4autoIncrement)
        {
            hasAutoInc = true;
            d[kDescFlags] = kFieldAutoIncrement; // as other readers know it
            PutLe32(d + kDescNext, 1);
            d[kDescStep] = 1;
            d[kRoleByte] = r4autoIncrement;
        }
        if (f.nulls == r4autoTimestamp)
        {
            hasStamp = true;
            d[kRoleByte] = r4autoTimestamp;
        }
        if (IsMemoType(type))
            hasMemo = true;
        recLen += static_cast<std::uint64_t>(len);
    }
    if (recLen > 65500)
    {
        why = "the record is too long";
        return e4struct;
    }
    header[0] = kVersionVisualFoxPro; // readers that know 0x31 read 0x30 too; the column role byte marks the counter
    StampHeaderDate(header);
    PutLe16(header.data() + kHeaderLength, static_cast<std::uint16_t>(headerLen));
    PutLe16(header.data() + kHeaderRecLen, static_cast<std::uint16_t>(recLen));
    header[kHeaderFlags] = hasMemo ? kTableHasMemo : 0;
    header[kFirstDescriptor + kDescriptorSize * list.size()] = kHeaderEnd;
    return r4success;
}

// Opens the files of a table at a path into data; r4success or an error code
// with its text in why.
int OpenFiles(DATA4* data, const std::string& path, bool readOnly, int accessMode, std::string& why)
{
    data->path = path;
    data->alias = AliasOf(path);
    data->readOnly = readOnly;
    int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0 && !readOnly && (errno == EACCES || errno == EROFS))
    {
        why = "the file is not writable";
        return r4noOpen;
    }
    if (fd < 0)
    {
        why = std::string("cannot open: ") + std::strerror(errno);
        return r4noOpen;
    }
    data->fd = fd;
    data->accessMode = accessMode;
    if (LockShare(fd, accessMode, !readOnly) != 0)
    {
        why = "the file is in use by another connection";
        return r4noOpen;
    }
    // The header and the file size are read while no change is under way;
    // the moves of a replacement a killed writer left are completed first.
    // One look at the file gives its identity and its size.
    SerialLock serial(data, false);
    struct stat st
    {
    };
    const bool known = ::fstat(fd, &st) == 0;
    data->fileDev = known ? std::uint64_t(st.st_dev) : 0;
    data->fileIno = known ? std::uint64_t(st.st_ino) : 0;
    std::uint64_t dev = 0, ino = 0;
    if (RecoverReplacement(path) || (PathIdentity(path, dev, ino) && (dev != data->fileDev || ino != data->fileIno)))
    {
        why = "the table was replaced while it was being opened";
        return kReplacedWhileOpening;
    }
    const std::int64_t size = known ? std::int64_t(st.st_size) : -1;
    // The first read takes the whole header of most tables with it.
    constexpr std::int64_t kFirstRead = 4096;
    std::vector<unsigned char> first(std::size_t(std::clamp<std::int64_t>(size, 0, kFirstRead)));
    if (size < 32 || !ReadAt(fd, 0, first.data(), first.size()))
    {
        why = "the file is shorter than a header";
        return e4data;
    }
    const unsigned char* head = first.data();
    data->version = head[0];
    data->headerLen = GetLe16(head + kHeaderLength);
    data->recLen = GetLe16(head + kHeaderRecLen);
    data->count = static_cast<long>(GetLe32(head + kHeaderCount));
    if (data->headerLen < kFirstDescriptor + kDescriptorSize + 1 || data->recLen < 2)
    {
        why = "the header length or record length is impossible";
        return e4field;
    }
    if (std::int64_t(data->headerLen) > size)
    {
        why = "the header is longer than the file";
        return e4data;
    }
    if (data->headerLen <= first.size())
        data->header.assign(first.begin(), first.begin() + long(data->headerLen));
    else
    {
        data->header.resize(data->headerLen);
        if (!ReadAt(fd, 0, data->header.data(), data->headerLen))
        {
            why = "cannot read the header";
            return e4read;
        }
    }
    if (int rc = ParseFields(data); rc != r4success)
    {
        why = "a field descriptor is damaged";
        return rc;
    }
    ReadLongNames(data);
    const int protection = HeaderProtection(data);
    void* map = MAP_FAILED;
    if (!Private(data))
    {
        if (data->fileIno != 0)
            map = HeaderMaps::Instance().Take(data->fileDev, data->fileIno, protection, data->headerLen);
        if (map == MAP_FAILED)
            map = ::mmap(nullptr, data->headerLen, protection, MAP_SHARED, fd, 0);
    }
    if (map != MAP_FAILED)
    {
        data->headMap = static_cast<const unsigned char*>(map);
        data->headWrite = readOnly ? nullptr : static_cast<unsigned char*>(map);
        data->headMapLen = data->headerLen;
    }
    // The rows the file holds must be the rows the header counts; a partial
    // last row (or the end marker) is tolerated, and so are rows past the
    // count while another connection holds every row: its appends reach the
    // file before its count does, and nobody else reads past the count.
    std::uint64_t rows = std::uint64_t(size - data->headerLen) / data->recLen;
    const bool counted = rows == std::uint64_t(std::uint32_t(data->count)) ||
                         (rows > std::uint64_t(std::uint32_t(data->count)) && EveryRowHeldElsewhere(fd));
    if (!counted || data->count < 0)
    {
        why = "the header counts " + std::to_string(std::uint32_t(data->count)) + " rows, the file holds " +
              std::to_string(rows);
        return e4data;
    }
    bool hasMemo = std::any_of(data->fields.begin(), data->fields.end(),
                               [](const auto& f) { return IsMemoType(f->type); });
    if (hasMemo)
    {
        if (data->memoPath.empty())
            data->memoPath = MemoPathOf(path);
        int rc = data->memo.Open(data->memoPath, readOnly);
        if (rc != r4success)
        {
            why = rc == e4open ? "cannot open the memo file " + data->memoPath : "the memo file header is damaged";
            return rc;
        }
    }
    data->record.assign(data->recLen, ' ');
    data->record.reserve(data->recLen + 1); // room for the end marker written after a new row
    BlankBuffer(data);
    return r4success;
}

} // namespace xbase

namespace xbase
{

std::string StemOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot);
    return path;
}

bool FileIdentity(int fd, std::uint64_t& dev, std::uint64_t& ino)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return false;
    dev = std::uint64_t(st.st_dev);
    ino = std::uint64_t(st.st_ino);
    return true;
}

bool PathIdentity(const std::string& path, std::uint64_t& dev, std::uint64_t& ino)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return false;
    dev = std::uint64_t(st.st_dev);
    ino = std::uint64_t(st.st_ino);
    return true;
}

void RetireTableFile(DATA4* data)
{
    if (data->headWrite)
        __atomic_store_n(data->headWrite, kVersionReplaced, __ATOMIC_RELEASE);
}

int FollowReplacedFiles(DATA4* data)
{
    if (data->serial == 0 || Alone(data) || data->fd < 0)
        return r4success; // still being opened, or nobody else can replace the files
    std::uint64_t dev = 0, ino = 0;
    if (PathIdentity(data->path, dev, ino) && (dev != data->fileDev || ino != data->fileIno))
    {
        RecoverReplacement(data->path); // the moves of a writer killed after it replaced the data file
        if (int rc = ReopenTable(data); rc != r4success)
            return rc;
        return ReopenIndex(data);
    }
    // Marked as being replaced, and still in place: the writer was killed
    // before the data file moved; its files are removed and the marks undone.
    if (TableFileRetired(data))
    {
        RecoverReplacement(data->path);
        if (data->index)
            data->index->Refresh(data);
    }
    if (data->index)
        return data->index->InPlace() ? r4success : ReopenIndex(data);
    // An index another connection created for the table is opened too.
    if (data->code->autoOpen && data->headMap && (data->headMap[kHeaderFlags] & kTableHasIndex))
        ReopenIndex(data);
    return r4success;
}

} // namespace xbase

namespace
{

// A column's place in a record, as it was before the table was replaced.
struct OldColumn
{
    FIELD4* field;
    char type;
    int offset, len;
};

// Takes the new file's columns into the table: objects of the same name
// are kept (updated in place), new ones added, removed ones retired.
std::vector<OldColumn> AdoptColumns(DATA4* data, DATA4& fresh)
{
    std::vector<OldColumn> before;
    for (auto& f : data->fields)
        before.push_back({f.get(), f->type, f->offset, f->len});
    std::vector<std::unique_ptr<FIELD4>> next;
    for (auto& f : fresh.fields)
    {
        auto same = std::find_if(data->fields.begin(), data->fields.end(),
                                 [&](const auto& old) { return old && old->name == f->name; });
        if (same == data->fields.end())
        {
            f->data = data;
            next.push_back(std::move(f));
            continue;
        }
        FIELD4& kept = **same;
        kept.type = f->type;
        kept.len = f->len;
        kept.dec = f->dec;
        kept.offset = f->offset;
        kept.nulls = f->nulls;
        kept.flags = f->flags;
        kept.index = f->index;
        kept.varBit = f->varBit;
        kept.longName = f->longName;
        next.push_back(std::move(*same));
    }
    for (auto& old : data->fields)
        if (old)
        {
            old->type = 'C';
            old->len = old->offset = old->dec = old->nulls = 0;
            old->memo.clear();
            old->memoChanged = false;
            data->retiredFields.push_back(std::move(old));
        }
    data->fields = std::move(next);
    data->blankRecord.clear();
    data->memoColumnsKnown = false;
    std::swap(data->systemFields, fresh.systemFields);
    data->nullFlags = fresh.nullFlags;
    for (auto& f : data->systemFields)
        f->data = data;
    data->autoIncField = data->autoStampField = nullptr;
    for (auto& f : data->fields)
    {
        if (f->nulls == r4autoIncrement)
            data->autoIncField = f.get();
        if (f->nulls == r4autoTimestamp)
            data->autoStampField = f.get();
    }
    return before;
}

// The record buffer after the table was replaced: an unchanged buffer is
// read again; a changed one keeps its values of the columns that stayed
// (memos it changed included) over the row as the new file holds it.
void CarryBuffer(DATA4* data, const std::vector<char>& oldRecord, const std::vector<OldColumn>& before)
{
    bool onRow = data->recNo >= 1 && data->recNo <= data->count;
    if (!data->changed)
    {
        data->record.assign(data->recLen, ' ');
        if (onRow && ReadRowBytes(data, data->recNo, data->record.data()))
            ResetMemoState(data);
        else
            BlankBuffer(data);
        return;
    }
    bool appending = data->appending;
    std::vector<std::pair<FIELD4*, std::string>> memos; // changed memos of columns that stayed
    for (const OldColumn& c : before)
        if (c.field->len > 0 && IsMemoType(c.field->type) && c.field->memoChanged)
            memos.emplace_back(c.field, std::move(c.field->memo));
    data->record.assign(data->recLen, ' ');
    if (appending || !onRow || !ReadRowBytes(data, data->recNo, data->record.data()))
        BlankBuffer(data);
    ResetMemoState(data);
    data->record[0] = oldRecord[0];
    for (const OldColumn& c : before)
    {
        FIELD4* f = c.field;
        bool stayed = f->len > 0 && f->type == c.type && f->len == c.len;
        if (stayed && !IsMemoType(f->type))
            std::memcpy(data->record.data() + f->offset, oldRecord.data() + c.offset, std::size_t(c.len));
    }
    for (auto& [f, value] : memos)
    {
        f->memo = std::move(value);
        f->memoLoaded = f->memoChanged = true;
        data->memoHeld = true;
    }
    data->changed = true;
    data->appending = appending;
}

// Opens a table's files into a new DATA4, again while another connection
// replaces them meanwhile; the result of the last try.
int OpenFresh(CODE4* code, const std::string& path, bool readOnly, int accessMode, std::unique_ptr<DATA4>& data,
              std::string& why)
{
    int rc = kReplacedWhileOpening;
    for (int tries = 0; rc == kReplacedWhileOpening && tries < kOpenTries; ++tries)
    {
        if (data)
            CloseFiles(data.get());
        data = std::make_unique<DATA4>();
        data->code = code;
        rc = OpenFiles(data.get(), path, readOnly, accessMode, why);
    }
    return rc;
}

} // namespace

namespace xbase
{

int ReopenTable(DATA4* data)
{
    std::unique_ptr<DATA4> fresh;
    std::string why;
    int rc = OpenFresh(data->code, data->path, data->readOnly, data->accessMode, fresh, why);
    if (rc != r4success)
    {
        CloseFiles(fresh.get());
        return Fail(data, rc < 0 ? rc : e4open, "the table was replaced and its new files cannot be opened: " + why);
    }
    // The locks move first, so that nobody meets the new file unguarded.
    PlaceHeldLocks(data, fresh->fd);
    std::vector<char> oldRecord = data->record;
    std::vector<OldColumn> before = AdoptColumns(data, *fresh);
    std::swap(data->fd, fresh->fd);
    std::swap(data->fileDev, fresh->fileDev);
    std::swap(data->fileIno, fresh->fileIno);
    std::swap(data->headMap, fresh->headMap);
    std::swap(data->headWrite, fresh->headWrite);
    std::swap(data->headMapLen, fresh->headMapLen);
    std::swap(data->header, fresh->header);
    data->version = fresh->version;
    data->headerLen = fresh->headerLen;
    data->recLen = fresh->recLen;
    data->count = fresh->count;
    data->memo.Swap(fresh->memo);
    std::swap(data->memoPath, fresh->memoPath);
    CloseFiles(fresh.get()); // the old files, and the locks on them
    DropReadCache(data);
    CarryBuffer(data, oldRecord, before);
    return r4success;
}

} // namespace xbase

DATA4* d4open(CODE4* code, const char* name)
{
    if (!code || !name || !*name)
    {
        if (code)
            error4(code, e4parmNull, "d4open needs a name");
        return nullptr;
    }
    if (!Started(code))
        return nullptr;
    std::string path = name;
    if (!HasExtension(path))
        path += ".dbf";
    std::unique_ptr<DATA4> data;
    std::string why;
    int rc = OpenFresh(code, path, code->readOnly != 0, code->accessMode, data, why);
    if (rc == r4success && (data->header[kHeaderFlags] & kTableHasIndex) && code->autoOpen)
        rc = OpenIndex(data.get(), why);
    if (rc == r4success && data->index)
    {
        // An index left in the middle of a change by a killed writer is
        // reported as one that cannot be opened, so that it is rebuilt; one
        // that covers other rows (another program appended) or does not say
        // is checked against the rows, and tags that disagree are mended.
        {
            SerialLock serial(data.get(), false);
            RefreshCount(data.get());
            rc = data->index->Fit(data.get(), why);
            // Not while another connection holds every row: the rows its
            // pages cover may run ahead of the count it holds back (see
            // ReopenIndex).
            if (rc == Index4Hooks::kUnchecked && EveryRowHeldElsewhere(data->fd))
                rc = r4success;
        }
        if (rc == Index4Hooks::kUnchecked)
            rc = data->index->Mend(data.get(), why);
    }
    if (rc != r4success)
        return OpenFail(code, std::move(data), rc, why, path);
    for (TAG4* tag = d4tagNext(data.get(), nullptr); tag; tag = d4tagNext(data.get(), tag))
        data->tags.push_back(TagSpec{t4alias(tag), t4expr(tag), t4filter(tag), t4unique(tag), 0});
    return RegisterTable(std::move(data));
}

DATA4* d4create(CODE4* code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags)
{
    if (!code)
        return nullptr;
    if (!fields)
    {
        error4(code, e4parmNull, "d4create needs a column list");
        return nullptr;
    }
    if (!Started(code))
        return nullptr;
    bool temporary = code->createTemp != 0 || !name;
    std::vector<unsigned char> header;
    std::string why;
    if (int rc = BuildHeader(fields, header, why); rc != r4success)
    {
        error4(code, rc, why.c_str(), name ? name : "");
        return nullptr;
    }
    std::string path;
    UniqueFd fd = CreateDataFile(code, name, path);
    if (fd.Get() < 0)
        return nullptr;
    Unfinished files;
    files.Add(path);
    header.push_back(kEofMarker);
    bool written = WriteAt(fd.Get(), 0, header.data(), header.size()) && ::ftruncate(fd.Get(), off_t(header.size())) == 0;
    header.pop_back();
    fd.Reset();
    if (!written)
    {
        error4(code, e4write, "cannot write the new table", path.c_str());
        return nullptr;
    }
    if (header[kHeaderFlags] & kTableHasMemo)
    {
        std::string memoPath = StemOf(path) + ".fpt";
        if (!CreateMemoFile(code, memoPath, temporary))
            return nullptr;
        files.Add(memoPath);
    }
    auto data = std::make_unique<DATA4>();
    data->code = code;
    data->temporary = temporary;
    if (int rc = OpenFiles(data.get(), path, false, code->accessMode, why); rc != r4success)
    {
        CloseFiles(data.get());
        error4(code, rc < 0 ? rc : e4create, why.c_str(), path.c_str());
        return nullptr;
    }
    DATA4* table = RegisterTable(std::move(data));
    if (tags && tags->name)
    {
        int saved = code->safety;
        code->safety = 0; // the index belongs to the new table
        int rc = i4create(table, tags);
        code->safety = saved;
        if (rc != r4success)
        {
            files.Add(StemOf(path) + ".cdx");
            d4close(table);
            error4(code, rc == r4unique ? e4unique : rc, "the tag list cannot be created", path.c_str());
            return nullptr;
        }
    }
    files.Done();
    return table;
}

int d4close(DATA4* data)
{
    if (!data)
        return e4parmNull;
    int result = r4success;
    if (data->fd >= 0)
    {
        int rc = FlushRecord(data);
        if (rc < 0)
            result = rc;
        SerialLock serial(data, true, true);
        rc = FlushHeader(data);
        if (rc < 0 && result == r4success)
            result = rc;
        if (data->index)
        {
            rc = data->index->Close(data);
            if (rc < 0 && result == r4success)
                result = rc;
        }
    }
    data->index.reset();
    ReleaseLocks(data);
    CloseFiles(data);
    if (data->temporary)
    {
        ::unlink(data->path.c_str());
        std::string stem = StemOf(data->path);
        if (!data->memoPath.empty())
            ::unlink(data->memoPath.c_str());
        ::unlink((stem + ".cdx").c_str());
    }
    std::unique_ptr<DATA4> owned = UnregisterTable(data);
    return result;
}

const char* d4alias(DATA4* data) { return data ? data->alias.c_str() : ""; }

void d4aliasSet(DATA4* data, const char* alias)
{
    if (data && alias)
        data->alias = alias;
}

const char* d4fileName(DATA4* data) { return data ? data->path.c_str() : ""; }

CODE4* d4code(DATA4* data) { return data ? data->code : nullptr; }

int d4numFields(DATA4* data) { return data ? static_cast<int>(data->fields.size()) : 0; }

FIELD4* d4field(DATA4* data, const char* name)
{
    if (!data || !name)
        return nullptr;
    // Most names differ in their first letter: an ASCII one that differs
    // without case needs no full compare.
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : int(c); };
    const unsigned char first = static_cast<unsigned char>(*name);
    for (auto& field : data->fields)
    {
        const unsigned char own = static_cast<unsigned char>(field->name[0]);
        if (first < 0x80 && own < 0x80 && upper(first) != upper(own))
            continue;
        if (strcasecmp(field->name.c_str(), name) == 0)
            return field.get();
    }
    // The long names of a database container's table.
    for (auto& field : data->fields)
        if (!field->longName.empty() && strcasecmp(field->longName.c_str(), name) == 0)
            return field.get();
    return nullptr;
}

FIELD4* d4fieldJ(DATA4* data, int j)
{
    if (!data || j < 1 || j > static_cast<int>(data->fields.size()))
        return nullptr;
    return data->fields[std::size_t(j - 1)].get();
}

int d4fieldNumber(DATA4* data, const char* name)
{
    FIELD4* field = d4field(data, name);
    if (!field)
        return -1;
    for (std::size_t i = 0; i < data->fields.size(); ++i)
        if (data->fields[i].get() == field)
            return int(i) + 1;
    return -1;
}

std::vector<FIELD4INFO> d4fieldInfo(DATA4* data)
{
    std::vector<FIELD4INFO> list;
    if (data)
        for (auto& f : data->fields)
            list.push_back(FIELD4INFO{f->name.c_str(), f->type, f->len, f->dec, f->nulls});
    list.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    return list;
}

std::vector<TAG4INFO> d4tagInfo(DATA4* data)
{
    std::vector<TAG4INFO> list;
    if (data)
        for (auto& t : data->tags)
            list.push_back(TAG4INFO{t.name.c_str(), t.expression.c_str(), t.filter.c_str(), t.unique, t.descending});
    list.push_back(TAG4INFO{nullptr, nullptr, nullptr, 0, 0});
    return list;
}

void d4autoIncrementOff(DATA4* data)
{
    if (data)
        data->autoIncOn = false;
}

void d4autoTimestampOff(DATA4* data)
{
    if (data)
        data->autoStampOn = false;
}

double d4autoIncrementNext(DATA4* data)
{
    if (!data || !data->autoIncField)
        return 0;
    return static_cast<double>(AutoIncCounter(data));
}

int d4autoIncrementSet(DATA4* data, double next)
{
    if (!data)
        return e4parmNull;
    if (next < 0 || next > 9007199254740992.0)
        return Fail(data, e4parm, "auto-increment value out of range");
    SerialLock serial(data, true, true);
    if (serial.Result() != r4success)
        return serial.Result();
    return SetAutoIncCounter(data, static_cast<std::uint64_t>(next));
}
