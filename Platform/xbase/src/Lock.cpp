// Share modes, row locks, lock groups and the lock that serialises changes.
//
// Lock bytes (open-file-description locks, far beyond any data):
//   kShareOpen   every opening holds it for reading, an exclusive one for writing
//   kShareWrite  a writable opening holds it for reading; one that lets
//                others only read holds it for writing
//   kSerial      held for writing during each change of the files, for
//                reading during each walk of the index
//   kAll         held for writing by the connection that locked every row
//   kRows + n    row n (the whole range for d4lockAll)
#include "Internal.h"

#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace xbase;

namespace
{

constexpr off_t kArea = off_t(1) << 62;
constexpr off_t kShareOpen = kArea;
constexpr off_t kShareWrite = kArea + 1;
constexpr off_t kSerial = kArea + 2;
constexpr off_t kAll = kArea + 3;
constexpr off_t kRows = kArea + (off_t(1) << 32);
constexpr off_t kRowSpan = off_t(1) << 32;

// Places or releases a lock: 0, or -1 when another opening holds a
// conflicting one (or the call failed).
int Place(int fd, short type, off_t start, off_t len, bool wait)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = len;
    for (;;)
    {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

// True when another opening holds a lock that conflicts with one of type.
bool Conflicts(int fd, short type, off_t start, off_t len)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = len;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return true;
    return lock.l_type != F_UNLCK;
}

// Tries an attempt as often as the context says, waiting between tries.
template <class F> bool Attempt(CODE4* code, F tryOnce)
{
    int attempts = code->lockAttempts;
    for (int n = 1;; ++n)
    {
        if (tryOnce())
            return true;
        if (attempts != WAIT4EVER && n >= std::max(attempts, 1))
            return false;
        ::usleep(useconds_t(std::max(code->lockDelay, 0)) * 10000u);
    }
}

// After this connection starts to hold every row, what it cached of the
// index may be old.
void Refreshed(DATA4* data)
{
    if (data->index)
        data->index->Refresh(data);
    data->memo.Forget();
    DropReadCache(data);
    RefreshCount(data);
}

// Gives back the range of every row and keeps the rows held before.
void UnplaceAll(DATA4* data)
{
    Place(data->fd, F_UNLCK, kAll, 1, false);
    Place(data->fd, F_UNLCK, kRows, kRowSpan, false);
    for (long row : data->lockedRows)
        Place(data->fd, F_WRLCK, kRows + row, 1, false);
    data->lockedAll = false;
}

int PlaceAll(DATA4* data)
{
    if (data->lockedAll)
        return r4success;
    if (!Alone(data))
    {
        FollowIfRetired(data); // the locks go on the file now in place
        // Own row locks are taken into the range: placing it over them
        // replaces them.
        bool placed = Attempt(data->code, [&] { return Place(data->fd, F_WRLCK, kRows, kRowSpan, false) == 0; });
        if (!placed)
            return r4locked;
        if (Place(data->fd, F_WRLCK, kAll, 1, false) != 0)
        {
            // Only a holder of every row holds kAll, and the rows were free.
            UnplaceAll(data);
            return r4locked;
        }
        data->lockedAll = true;
        // A change begun before the lock was placed ends first; files it
        // replaced are followed, and the locks move to them.
        SerialLock serial(data, true, /*flushing=*/true);
        if (serial.Result() != r4success || !data->lockedAll)
        {
            if (data->lockedAll)
                UnplaceAll(data);
            data->lockedAll = false;
            return serial.Result() < 0 ? serial.Result() : r4locked;
        }
    }
    data->lockedAll = true;
    Refreshed(data);
    return r4success;
}

int PlaceRow(DATA4* data, long recNo)
{
    if (HoldsRow(data, recNo))
        return r4success;
    if (!Alone(data))
    {
        FollowIfRetired(data); // the lock goes on the file now in place
        bool placed = Attempt(data->code, [&] { return Place(data->fd, F_WRLCK, kRows + recNo, 1, false) == 0; });
        if (!placed)
            return r4locked;
    }
    data->lockedRows.insert(std::lower_bound(data->lockedRows.begin(), data->lockedRows.end(), recNo), recNo);
    return r4success;
}

void DropLocks(DATA4* data)
{
    if (!Alone(data) && data->fd >= 0)
    {
        if (data->lockedAll)
        {
            Place(data->fd, F_UNLCK, kAll, 1, false);
            Place(data->fd, F_UNLCK, kRows, kRowSpan, false);
        }
        else
            for (long row : data->lockedRows)
                Place(data->fd, F_UNLCK, kRows + row, 1, false);
    }
    data->lockedAll = false;
    data->lockedRows.clear();
}

} // namespace

namespace xbase
{

int LockShare(int fd, int accessMode, bool writable)
{
    if (Place(fd, accessMode == OPEN4DENY_RW ? F_WRLCK : F_RDLCK, kShareOpen, 1, false) != 0)
        return -1;
    short write = accessMode == OPEN4DENY_WRITE ? F_WRLCK : writable ? F_RDLCK : F_UNLCK;
    if (write != F_UNLCK && Place(fd, write, kShareWrite, 1, false) != 0)
    {
        Place(fd, F_UNLCK, kShareOpen, 1, false);
        return -1;
    }
    return 0;
}

bool HoldsRow(const DATA4* data, long recNo)
{
    return data->lockedAll || std::binary_search(data->lockedRows.begin(), data->lockedRows.end(), recNo);
}

void ReleaseLocks(DATA4* data) { DropLocks(data); }

bool EveryRowHeldElsewhere(int fd)
{
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kAll;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

SerialLock::SerialLock(DATA4* data, bool write, bool flushing) : data_(data)
{
    if (Alone(data) || data->fd < 0)
        return;
    // A read-only opening writes nothing (its close flushes nothing), and a
    // write lock cannot be placed through its descriptor at all.
    if (write && data->readOnly)
        return;
    // Changes held back in memory reach the files only when flushed.
    if (write && !flushing && Buffered(data) && data->serialDepth == 0)
        return;
    if (data->serialDepth > 0)
    {
        ++data->serialDepth;
        taken_ = true;
        return;
    }
    if (!write && data->lockedAll)
        return; // nobody else changes the file
    // A second round when the files were replaced: the rows of the new file
    // may be held by another connection.
    for (int round = 0; round < 2; ++round)
    {
        bool placed = Attempt(data->code, [&] {
            if (Place(data->fd, write ? F_WRLCK : F_RDLCK, kSerial, 1, true) != 0)
                return false;
            if (!write || data->lockedAll || !Conflicts(data->fd, F_RDLCK, kAll, 1))
                return true;
            Place(data->fd, F_UNLCK, kSerial, 1, false);
            return false;
        });
        if (!placed)
        {
            result_ = r4locked;
            return;
        }
        data->serialDepth = 1;
        data->serialType = write ? F_WRLCK : F_RDLCK;
        taken_ = true;
        int before = data->fd;
        if (int rc = FollowReplacedFiles(data); rc != r4success)
        {
            result_ = rc;
            return;
        }
        if (data->fd == before || !write || data->lockedAll || !Conflicts(data->fd, F_RDLCK, kAll, 1))
            return;
        Place(data->fd, F_UNLCK, kSerial, 1, false);
        data->serialDepth = 0;
        taken_ = false;
    }
    result_ = r4locked;
}

void FollowIfRetired(DATA4* data)
{
    if (TableFileRetired(data))
        SerialLock follow(data, false);
}

void PlaceHeldLocks(DATA4* data, int fd)
{
    if (Alone(data))
        return;
    if (data->serialDepth > 0)
        Place(fd, data->serialType, kSerial, 1, true);
    if (data->lockedAll)
    {
        if (Place(fd, F_WRLCK, kRows, kRowSpan, false) != 0 || Place(fd, F_WRLCK, kAll, 1, false) != 0)
        {
            Place(fd, F_UNLCK, kRows, kRowSpan, false);
            data->lockedAll = false;
            data->lockedRows.clear();
        }
        return;
    }
    std::vector<long> kept;
    for (long row : data->lockedRows)
        if (Place(fd, F_WRLCK, kRows + row, 1, false) == 0)
            kept.push_back(row);
    data->lockedRows = kept;
}

SerialLock::~SerialLock()
{
    if (!taken_)
        return;
    if (--data_->serialDepth == 0 && data_->fd >= 0)
    {
        if (data_->serialType == F_WRLCK && data_->index)
            data_->index->EndChange();
        Place(data_->fd, F_UNLCK, kSerial, 1, false);
    }
}

int CheckRowFree(DATA4* data, long recNo)
{
    if (Alone(data) || HoldsRow(data, recNo))
        return r4success;
    bool free = Attempt(data->code, [&] { return !Conflicts(data->fd, F_WRLCK, kRows + recNo, 1); });
    return free ? r4success : r4locked;
}

} // namespace xbase

int d4lock(DATA4* data, long recNo)
{
    if (!data)
        return e4parmNull;
    if (recNo < 1 || recNo > RefreshCount(data))
        return r4entry;
    return PlaceRow(data, recNo);
}

int d4lockAll(DATA4* data)
{
    if (!data)
        return e4parmNull;
    return PlaceAll(data);
}

int d4lockTest(DATA4* data, long recNo) { return data && HoldsRow(data, recNo) ? 1 : 0; }
int d4lockTestAll(DATA4* data) { return data && (data->lockedAll || Alone(data)) ? 1 : 0; }

int d4unlock(DATA4* data)
{
    if (!data)
        return e4parmNull;
    int result = r4success;
    // An exclusive opening that buffers keeps its count and index pages to
    // its flush or close: it holds no locks, and nobody else reads its files.
    if (Alone(data) && data->writeBuffering)
    {
        if (data->changed)
            if (int rc = FlushRecord(data); rc < 0)
                result = rc;
    }
    else if (data->lockedAll || !data->lockedRows.empty() || data->headerDirty || data->changed)
    {
        // Pending changes are written while the locks still keep others out.
        if (int rc = FlushRecord(data); rc < 0)
            result = rc;
        {
            SerialLock serial(data, true, true);
            if (int rc = FlushHeader(data); rc < 0 && result == r4success)
                result = rc;
            if (data->index)
                if (int rc = data->index->Flush(data); rc < 0 && result == r4success)
                    result = rc;
        }
    }
    DropLocks(data);
    return result;
}

int d4lockAdd(DATA4* data, long recNo)
{
    if (!data)
        return e4parmNull;
    if (recNo < 1)
        return Fail(data, e4parm, "d4lockAdd of row " + std::to_string(recNo));
    data->wantRows.push_back(recNo);
    return r4success;
}

int d4lockAddAll(DATA4* data)
{
    if (!data)
        return e4parmNull;
    data->wantAll = true;
    return r4success;
}

void code4lockClear(CODE4* code)
{
    if (!code || !code->tables)
        return;
    for (auto& data : code->tables->open)
    {
        data->wantAll = false;
        data->wantRows.clear();
    }
}

int code4lock(CODE4* code)
{
    if (!code || !code->tables)
        return e4parmNull;
    // What each table held before, so that a refusal puts back exactly that.
    struct Before
    {
        DATA4* data;
        bool all;
        std::vector<long> rows;
    };
    std::vector<Before> before;
    int result = r4success;
    for (auto& owned : code->tables->open)
    {
        DATA4* data = owned.get();
        if (!data->wantAll && data->wantRows.empty())
            continue;
        before.push_back({data, data->lockedAll, data->lockedRows});
        if (data->wantAll)
            result = PlaceAll(data);
        for (std::size_t i = 0; result == r4success && i < data->wantRows.size(); ++i)
            result = PlaceRow(data, data->wantRows[i]);
        if (result != r4success)
            break;
    }
    if (result != r4success)
    {
        for (auto& b : before)
        {
            if (!Alone(b.data))
            {
                if (b.data->lockedAll && !b.all)
                {
                    Place(b.data->fd, F_UNLCK, kAll, 1, false);
                    Place(b.data->fd, F_UNLCK, kRows, kRowSpan, false);
                    for (long row : b.rows)
                        Place(b.data->fd, F_WRLCK, kRows + row, 1, false);
                }
                else if (!b.data->lockedAll)
                    for (long row : b.data->lockedRows)
                        if (!std::binary_search(b.rows.begin(), b.rows.end(), row))
                            Place(b.data->fd, F_UNLCK, kRows + row, 1, false);
            }
            b.data->lockedAll = b.all;
            b.data->lockedRows = b.rows;
        }
    }
    code4lockClear(code);
    return result;
}

int code4unlock(CODE4* code)
{
    if (!code || !code->tables)
        return e4parmNull;
    int result = r4success;
    for (auto& data : code->tables->open)
        if (int rc = d4unlock(data.get()); rc < 0 && result == r4success)
            result = rc;
    return result;
}
