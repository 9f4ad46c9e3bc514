// Replacing a table's files by new ones written beside them (pack, zap,
// and through Structure.cpp column changes and memo compression), so that
// a writer killed at any point leaves the old files or the new ones whole.
#include "CompoundIndex.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase
{

namespace
{


// The list of moves of a replacement under way.
std::string ListOf(const std::string& path) { return StemOf(path) + ".~replace"; }

bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// Writes the list whole or not at all: aside first, then moved into place.
// Its first line keeps the data file's version byte, which the files being
// replaced lose (kVersionReplaced) before the data file moves.
bool WriteList(const std::string& list, unsigned char version, const std::vector<FileMove>& moves)
{
    std::string text = std::to_string(int(version)) + '\n';
    for (const FileMove& m : moves)
        text += m.from + '\n' + m.to + '\n';
    std::string temp = list + "~";
    ::unlink(temp.c_str());
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    bool written = fd.Get() >= 0 && WriteAt(fd.Get(), 0, text.data(), text.size());
    fd.Reset();
    if (written && ::rename(temp.c_str(), list.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

bool ReadList(const std::string& list, unsigned char& version, std::vector<FileMove>& moves)
{
    UniqueFd fd(::open(list.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    std::int64_t size = FileSize(fd.Get());
    if (size <= 0 || size > (1 << 16))
        return false;
    std::string text(std::size_t(size), '\0');
    if (!ReadAt(fd.Get(), 0, text.data(), text.size()))
        return false;
    std::size_t at = 0;
    std::vector<std::string> lines;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    if (lines.empty())
        return false;
    version = static_cast<unsigned char>(std::atoi(lines[0].c_str()));
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2)
        moves.push_back({lines[i], lines[i + 1]});
    return !moves.empty();
}

// Gives the files of a table whose replacement was undone back their marks:
// the data file's version byte, and an even change number in the index.
void Unretire(const std::string& path, unsigned char version)
{
    UniqueFd table(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (table.Get() >= 0)
        WriteAt(table.Get(), 0, &version, 1);
    UniqueFd index(::open(IndexPathOf(path).c_str(), O_RDWR | O_CLOEXEC));
    unsigned char facts[kTreeHeader - kFacts];
    if (index.Get() < 0 || !ReadAt(index.Get(), kFacts, facts, sizeof facts) ||
        std::memcmp(facts, kFactsSignature, sizeof kFactsSignature) != 0)
        return;
    std::uint32_t seq = GetLe32(facts + (kFactsSeq - kFacts));
    if (seq & 1)
    {
        unsigned char even[4];
        PutLe32(even, seq + 1);
        WriteAt(index.Get(), kFactsSeq, even, sizeof even);
    }
}

// Writes the rows keep accepts, in record order, into a new table file at
// path with the table's header (its row count set); kept gets their count.
template <class Keep> int WriteRowsAside(DATA4* data, const std::string& path, Keep keep, long& kept)
{
    UniqueFd out(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    std::vector<unsigned char> header(data->headerLen);
    if (out.Get() < 0 || !ReadAt(data->fd, 0, header.data(), header.size()))
        return Fail(data, e4create, "cannot write the table aside at " + path);
    long count = RefreshCount(data);
    const long chunkRows = std::max(1L, long(1 << 20) / long(data->recLen));
    std::vector<char> chunk, rows;
    kept = 0;
    std::uint64_t at = data->headerLen;
    for (long first = 1; first <= count; first += chunkRows)
    {
        long n = std::min(chunkRows, count - first + 1);
        chunk.resize(std::size_t(n) * data->recLen);
        if (!ReadAt(data->fd, data->headerLen + std::uint64_t(first - 1) * data->recLen, chunk.data(), chunk.size()))
            return Fail(data, e4read, "cannot read the rows of " + data->path);
        rows.clear();
        for (long i = 0; i < n; ++i)
        {
            const char* row = chunk.data() + std::size_t(i) * data->recLen;
            if (keep(row, first + i))
                rows.insert(rows.end(), row, row + data->recLen);
        }
        if (!rows.empty() && !WriteAt(out.Get(), at, rows.data(), rows.size()))
            return Fail(data, e4write, "cannot write the table aside at " + path);
        at += rows.size();
        kept += long(rows.size() / data->recLen);
    }
    PutLe32(header.data() + kHeaderCount, std::uint32_t(kept));
    const unsigned char marker = kEofMarker;
    if (!WriteAt(out.Get(), 0, header.data(), header.size()) || !WriteAt(out.Get(), at, &marker, 1))
        return Fail(data, e4write, "cannot write the table aside at " + path);
    return r4success;
}

// Replaces the table by the rows keep accepts (a pack or zap), its index
// built for them; the connection then follows its new files.
template <class Keep> int ReplaceRows(DATA4* data, Keep keep)
{
    if (int rc = FlushHeader(data); rc < 0)
        return rc; // counts and the counter held back go to the file first
    if (std::string why; data->index && !data->index->AllUsable(why))
        return Fail(data, e4index, why);
    long count = RefreshCount(data);
    if (count == 0)
    {
        PositionNowhere(data); // nothing to remove
        return r4success;
    }
    std::string newData = AsideOf(data->path, ".dbf"), newIndex = AsideOf(data->path, ".cdx");
    ::unlink(newData.c_str());
    ::unlink(newIndex.c_str());
    long kept = 0;
    int rc = WriteRowsAside(data, newData, keep, kept);
    std::vector<FileMove> moves = {{newData, data->path}};
    if (rc == r4success && kept != count && data->index)
    {
        rc = BuildIndexFor(data->code, newData, data->memoPath, data->tags, newIndex);
        moves.push_back({newIndex, IndexPathOf(data->path)});
    }
    if (rc == r4success && kept != count)
        rc = ReplaceFiles(data, moves);
    if (rc != r4success || kept == count)
    {
        ::unlink(newData.c_str());
        ::unlink(newIndex.c_str());
        PositionNowhere(data);
        return rc;
    }
    rc = ReopenTable(data);
    if (rc == r4success)
        rc = ReopenIndex(data);
    PositionNowhere(data);
    return rc;
}

int CheckWritable(DATA4* data)
{
    return data->readOnly ? Fail(data, e4write, "the table is open read-only") : r4success;
}

} // namespace

std::string AsideOf(const std::string& path, const char* extension) { return StemOf(path) + "~new" + extension; }

void (*replaceHook)(const char* step) = nullptr;

namespace
{
void Step(const char* step)
{
    if (replaceHook)
        replaceHook(step);
}
} // namespace

int ReplaceFiles(DATA4* data, const std::vector<FileMove>& moves)
{
    Step("aside");
    std::string list = ListOf(data->path);
    if (!WriteList(list, data->version, moves))
        return Fail(data, e4write, "cannot write the list of files to move into place");
    // Connections reading the old files without the lock go to it from now.
    if (data->index)
        data->index->Retire();
    RetireTableFile(data);
    Step("listed");
    if (::rename(moves[0].from.c_str(), moves[0].to.c_str()) != 0)
    {
        int error = errno;
        Unretire(data->path, data->version);
        ::unlink(list.c_str());
        return Fail(data, e4rename, "cannot move the new files into place: " + std::string(std::strerror(error)));
    }
    // The table has changed. Another connection completing the moves of a
    // writer it took for killed moves the same files.
    Step("data moved");
    for (std::size_t i = 1; i < moves.size(); ++i)
        ::rename(moves[i].from.c_str(), moves[i].to.c_str());
    Step("moved");
    ::unlink(list.c_str());
    return r4success;
}

bool RecoverReplacement(const std::string& path)
{
    std::string list = ListOf(path);
    std::vector<FileMove> moves;
    unsigned char version = kVersionVisualFoxPro;
    if (!ReadList(list, version, moves))
        return false;
    bool made = !Exists(moves[0].from); // the data file moved: the change was made
    for (std::size_t i = made ? 1 : 0; i < moves.size(); ++i)
        if (made)
            ::rename(moves[i].from.c_str(), moves[i].to.c_str());
        else
            ::unlink(moves[i].from.c_str());
    if (!made)
        Unretire(path, version);
    ::unlink(list.c_str());
    return true;
}

} // namespace xbase

using namespace xbase;

namespace
{

// The start every removal of rows shares: a writable table, its changed
// buffer written; then the change under the serialising lock.
template <class Change> int RemoveRows(DATA4* data, Change change)
{
    if (!data)
        return e4parmNull;
    ++data->removals; // before anything changes: a cache stamped now is stale either way
    if (int rc = CheckWritable(data); rc != r4success)
        return rc;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    SerialLock serial(data, true, /*flushing=*/true);
    if (serial.Result() != r4success)
        return serial.Result();
    return change();
}

// Empties a private table (temporary and exclusive: no other opening reads
// its files, and none of them outlives its close) in place: its count set
// to 0 and its index written anew over its own file, without the files
// written aside and moved that a table others read needs. The bytes of the
// old rows and pages stay, unreachable, to be written over; the count goes
// to the file with the next flush.
int EmptyPrivate(DATA4* data)
{
    DropReadCache(data);
    data->heldRows.clear(); // appended rows not written yet go with the others
    data->count = 0;
    data->headerDirty = true;
    int rc = EmptyPrivateIndex(data);
    PositionNowhere(data);
    return rc;
}

int ZapRange(DATA4* data, long startRec, long endRec)
{
    long count = RefreshCount(data);
    startRec = std::max(startRec, 1L);
    endRec = std::min(endRec, count);
    if (startRec > endRec)
    {
        PositionNowhere(data);
        return r4success;
    }
    if (Private(data) && startRec == 1 && endRec == count)
        return EmptyPrivate(data);
    return ReplaceRows(data, [&](const char*, long recNo) { return recNo < startRec || recNo > endRec; });
}

} // namespace

unsigned long long i4changeEpoch(DATA4* data)
{
    const INDEX4* index = SettledIndex(data);
    if (!index || !index->ours)
        return 0;
    // Both only grow (the epoch comes from one counter of the process), so
    // their sum never comes back either.
    return index->epoch + (data->removals << 40);
}

int d4zap(DATA4* data, long startRec, long endRec)
{
    return RemoveRows(data, [&] { return ZapRange(data, startRec, endRec); });
}

int d4pack(DATA4* data)
{
    return RemoveRows(data, [&] { return ReplaceRows(data, [](const char* row, long) { return row[0] != kDeletedMark; }); });
}
