#include "Platform/win32/NamedObjects.h"

#include "NameTable.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <atomic>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{
namespace
{
constexpr std::size_t kMaxEncodedName = 200;

int OpenFile(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The process's id, asked of the system once and again in each child that
// fork() makes: every take and release of a named mutex checks it, and
// getpid is a system call.
std::atomic<pid_t> g_processId{0};
void RememberProcessId() { g_processId.store(::getpid(), std::memory_order_relaxed); }
pid_t ProcessId()
{
    static const bool registered = [] {
        RememberProcessId();
        ::pthread_atfork(nullptr, nullptr, RememberProcessId);
        return true;
    }();
    (void)registered;
    return g_processId.load(std::memory_order_relaxed);
}

int Flock(int fd, int operation)
{
    int r;
    do
        r = ::flock(fd, operation);
    while (r < 0 && errno == EINTR);
    return r;
}

// A lock on the whole of a file, held by its opening (an open file
// description lock): unlike flock(), a refused change from shared to
// exclusive leaves the shared lock held, and a change back is atomic.
int PresenceLock(int fd, short type, bool wait)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    int r;
    do
        r = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    while (r < 0 && errno == EINTR);
    return r;
}

// The files of one name: the object's file and the ".open" file whose shared
// locks say which processes have the name open. An exclusive lock on it is
// held only for a moment by a process that is first to open the name (while
// it sets the object up) or that closes the last handle of the last process
// (while the object ends); others wait for it to pass.
class NamedFiles
{
public:
    NamedFiles(std::string path) : path_(std::move(path)) {}
    ~NamedFiles() { Close(); }

    // Opens both files and joins the processes that have the name open;
    // `elsewhere` tells whether there were any. When there were none,
    // `first` sets the new object up before any other process can join.
    // False with the last error set.
    bool Open(bool& elsewhere, const std::function<void()>& first = nullptr)
    {
        pid = ProcessId();
        fd_ = OpenFile(path_);
        presence = OpenFile(path_ + ".open");
        if (fd_ < 0 || presence < 0)
        {
            SetLastError(Win32ErrorFromErrno(errno));
            Close();
            return false;
        }
        Map();
        // Alone at once, or after an ending object's process let go.
        elsewhere = PresenceLock(presence, F_WRLCK, false) != 0;
        if (elsewhere)
        {
            PresenceLock(presence, F_RDLCK, true);
            elsewhere = PresenceLock(presence, F_WRLCK, false) != 0;
        }
        if (!elsewhere && first)
            first();
        PresenceLock(presence, F_RDLCK, false);
        return true;
    }

    // True when no other process has the name open; the name then stays
    // held exclusively until Release, so no process joins an ending object.
    bool TakeAlone() { return presence >= 0 && PresenceLock(presence, F_WRLCK, false) == 0; }

    // Leaves the name: the presence lock is given up explicitly (a child made
    // by fork() shares the openings and would otherwise keep it), then the
    // files are closed.
    void Release()
    {
        if (presence >= 0)
            PresenceLock(presence, F_UNLCK, false);
        Close();
    }

    // The openings were inherited from the parent by a child made by fork().
    bool Inherited() const { return fd_ >= 0 && pid != ProcessId(); }

    // After fork() the files (and their locks) are shared with the parent:
    // the child opens its own. True when it did.
    bool ReopenAfterFork()
    {
        if (pid == ProcessId())
            return false;
        Close();
        bool elsewhere = false;
        Open(elsewhere);
        return true;
    }

    void Close()
    {
        if (marker_)
            ::munmap(marker_, kMarkerBytes);
        marker_ = nullptr;
        if (fd_ >= 0)
            ::close(fd_);
        if (presence >= 0)
            ::close(presence);
        fd_ = presence = -1;
    }

    int Fd() const { return fd_; }

    // The marker ends at its first NUL or at the end of the file.
    std::string Read() const
    {
        if (marker_)
            return std::string(marker_, ::strnlen(marker_, kMarkerBytes - 1));
        char buf[kMarkerBytes];
        const ssize_t n = ::pread(fd_, buf, sizeof buf - 1, 0);
        if (n <= 0)
            return std::string();
        return std::string(buf, ::strnlen(buf, static_cast<std::size_t>(n)));
    }

    // Written over the old marker with its NUL, never truncated: cutting
    // the file and growing it again costs the file system a block each
    // time, and a catalog takes its locks once per changed row.
    void Write(const std::string& text) const
    {
        const std::string marker = text + '\0';
        if (marker_ && marker.size() <= kMarkerBytes)
            std::memcpy(marker_, marker.data(), marker.size());
        else
            (void)::pwrite(fd_, marker.data(), marker.size(), 0);
    }

private:
    // The marker's bytes are mapped (shared), so that reading and writing
    // it costs no system call: a store in a shared mapping of a file is in
    // the file at once, for other processes and after a kill, as a pwrite
    // is. The file is grown to the mapped size first (never cut), since a
    // mapping read past the end of a file faults; without the mapping the
    // marker goes through pread and pwrite.
    //
    // The mapping is made through an opening of its own, never through the
    // locked one: a mapping keeps its opening alive, and the kernel may
    // tear a killed process's memory down after its parent has reaped it,
    // so a lock on a mapped opening outlived its process and the next
    // owner was refused.
    static constexpr std::size_t kMarkerBytes = 128;
    void Map()
    {
        struct stat st
        {
        };
        if (::fstat(fd_, &st) != 0 ||
            (st.st_size < off_t(kMarkerBytes) && ::ftruncate(fd_, off_t(kMarkerBytes)) != 0))
            return;
        const int mapped = OpenFile(path_);
        if (mapped < 0)
            return;
        struct stat same
        {
        };
        // Replaced between the two openings: no mapping, pread and pwrite.
        if (::fstat(mapped, &same) == 0 && same.st_dev == st.st_dev && same.st_ino == st.st_ino)
        {
            void* p = ::mmap(nullptr, kMarkerBytes, PROT_READ | PROT_WRITE, MAP_SHARED, mapped, 0);
            marker_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        }
        ::close(mapped);
    }

    char* marker_ = nullptr;
    std::string path_;
    int fd_ = -1;
    int presence = -1;
    pid_t pid = 0;
};

class NamedMutex : public Mutex
{
public:
    explicit NamedMutex(std::string path) : files_(std::move(path)) {}
    const char* KindName() const override { return "NamedMutex"; }
    // A name no process has open is a new mutex: what a killed last holder
    // left in the file says nothing about it.
    bool Open() { return files_.Open(elsewhere_, [this] { files_.Write({}); }); }
    bool InUseElsewhere() const { return elsewhere_; }

    bool IsSignalled(WaitContext& waiter) override
    {
        ForgetParentsOwnership();
        if (owner_)
            return owner_ == &waiter;
        if (!fileLocked)
        {
            files_.ReopenAfterFork();
            if (files_.Fd() < 0 || Flock(files_.Fd(), LOCK_EX | LOCK_NB) != 0)
                return false;
            fileLocked = true;
        }
        return true;
    }

    void CancelProbe(WaitContext&) override
    {
        if (!owner_ && fileLocked)
            Unlock();
    }

    bool Acquire(WaitContext& waiter) override
    {
        if (owner_ == &waiter)
        {
            ++recursion;
            return false;
        }
        owner_ = &waiter;
        recursion = 1;
        waiter.AddOwned(shared_from_this());
        // A marker left behind means its writer ended while owning the mutex.
        const bool abandoned = !files_.Read().empty();
        files_.Write(std::to_string(ProcessId()) + " " + std::to_string(waiter.ThreadId()) + "\n");
        return abandoned;
    }

    bool Release() override
    {
        WaitContext& self = CurrentWaitContext();
        std::lock_guard guard(WaitMutex());
        ForgetParentsOwnership();
        if (owner_ != &self)
        {
            SetLastError(ERROR_NOT_OWNER);
            return false;
        }
        if (--recursion == 0)
        {
            files_.Write({});
            Unlock();
            owner_ = nullptr;
            self.RemoveOwned(this);
            WakeWaiters();
        }
        return true;
    }

    void OwnerEnded(WaitContext& owner) override
    {
        ForgetParentsOwnership();
        if (owner_ != &owner)
            return;
        owner_ = nullptr;
        recursion = 0;
        Unlock(); // the marker stays: the next owner learns of the abandonment
        WakeWaiters();
    }

    bool NeedsPolling() const override { return true; }

protected:
    // The mutex goes with the last handle of the last process that has it:
    // an owner that never released it holds it no longer, and the next
    // process to create the name makes a new one. While another process
    // has it open it lives on as it is, held by its owner until the owner
    // releases it or ends.
    void LastHandleClosed() override
    {
        const auto self = shared_from_this(); // the owner's list lets go of it below
        EndNamedObject(*this, [this] {
            std::lock_guard guard(WaitMutex());
            if (files_.Inherited())
            {
                files_.Close(); // the parent's, which goes on holding it
                owner_ = nullptr;
                fileLocked = false;
                return true;
            }
            if (!files_.TakeAlone())
                return false;
            if (owner_)
            {
                WaitContext* owner = owner_;
                owner_ = nullptr;
                recursion = 0;
                owner->RemoveOwned(this);
            }
            if (fileLocked || Flock(files_.Fd(), LOCK_EX | LOCK_NB) == 0)
            {
                files_.Write({});
                Unlock();
            }
            files_.Release();
            WakeWaiters();
            return true;
        });
    }

private:
    // In a child made by fork() the ownership copied from the parent is the
    // parent's: the child owns nothing until it takes the lock itself.
    void ForgetParentsOwnership()
    {
        if (!files_.ReopenAfterFork())
            return;
        owner_ = nullptr;
        recursion = 0;
        fileLocked = false;
    }

    void Unlock()
    {
        Flock(files_.Fd(), LOCK_UN);
        fileLocked = false;
    }

    NamedFiles files_;
    bool elsewhere_ = false;
    bool fileLocked = false;
};

class NamedSemaphore : public Semaphore
{
public:
    NamedSemaphore(std::string path) : Semaphore(0, 1), files_(std::move(path)) {}
    const char* KindName() const override { return "NamedSemaphore"; }
    bool InUseElsewhere() const { return elsewhere_; }

    // A name no process has open is a new semaphore with the creator's
    // counts, written before another process can join.
    bool Open(LONG initialCount, LONG maximumCount, bool create)
    {
        const auto first = [&] {
            if (create)
                WriteCounts(initialCount, maximumCount);
        };
        if (!files_.Open(elsewhere_, first))
            return false;
        if (!elsewhere_ && !create)
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        Flock(files_.Fd(), LOCK_EX);
        LONG count = 0, maximum = 0;
        if (!ReadCounts(count, maximum))
            WriteCounts(initialCount, maximumCount);
        Flock(files_.Fd(), LOCK_UN);
        return true;
    }

    bool IsSignalled(WaitContext&) override
    {
        if (reserved)
            return true;
        files_.ReopenAfterFork();
        Flock(files_.Fd(), LOCK_EX);
        LONG count = 0, maximum = 0;
        if (ReadCounts(count, maximum) && count > 0)
        {
            WriteCounts(count - 1, maximum);
            reserved = true;
        }
        Flock(files_.Fd(), LOCK_UN);
        return reserved;
    }

    bool Acquire(WaitContext&) override
    {
        reserved = false;
        return false;
    }

    void CancelProbe(WaitContext&) override
    {
        if (!reserved)
            return;
        Flock(files_.Fd(), LOCK_EX);
        LONG count = 0, maximum = 0;
        if (ReadCounts(count, maximum))
            WriteCounts(count + 1, maximum);
        Flock(files_.Fd(), LOCK_UN);
        reserved = false;
    }

    bool Release(LONG releaseCount, LONG* previousCount) override
    {
        std::lock_guard guard(WaitMutex());
        if (releaseCount <= 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        files_.ReopenAfterFork();
        Flock(files_.Fd(), LOCK_EX);
        LONG count = 0, maximum = 0;
        bool ok = ReadCounts(count, maximum);
        if (!ok)
            SetLastError(ERROR_FILE_CORRUPT);
        else if (releaseCount > maximum - count)
        {
            SetLastError(ERROR_TOO_MANY_POSTS);
            ok = false;
        }
        else
        {
            if (previousCount)
                *previousCount = count;
            WriteCounts(count + releaseCount, maximum);
        }
        Flock(files_.Fd(), LOCK_UN);
        if (ok)
            WakeWaiters();
        return ok;
    }

    bool NeedsPolling() const override { return true; }

protected:
    // This process's part of the semaphore goes with its last handle; its
    // count goes with the last process's (the next creator writes its own).
    void LastHandleClosed() override
    {
        const auto self = shared_from_this();
        EndNamedObject(*this, [this] {
            std::lock_guard guard(WaitMutex());
            if (files_.Inherited())
                files_.Close();
            else
                files_.Release();
            return true;
        });
    }

private:
    bool ReadCounts(LONG& count, LONG& maximum) const
    {
        const std::string text = files_.Read();
        long c = -1, m = -1;
        if (std::sscanf(text.c_str(), "%ld %ld", &c, &m) != 2 || m <= 0 || c < 0 || c > m || m > 0x7FFFFFFF)
            return false;
        count = static_cast<LONG>(c);
        maximum = static_cast<LONG>(m);
        return true;
    }

    void WriteCounts(LONG count, LONG maximum) const
    {
        files_.Write(std::to_string(count) + " " + std::to_string(maximum) + "\n");
    }

    NamedFiles files_;
    bool elsewhere_ = false;
    bool reserved = false;
};

std::uint64_t Fnv1a(std::string_view bytes)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes)
    {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}
} // namespace

std::string NamedObjectFolder()
{
    const std::string folder = UserRuntimeDir() + "/objects";
    MakeFolders(folder, 0700);
    return folder;
}

std::string NamedObjectPath(std::string_view kind, std::u16string_view name)
{
    const std::string utf8 = Utf16ToUtf8(name);
    std::string encoded;
    for (unsigned char c : utf8)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-')
            encoded += static_cast<char>(c);
        else
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    if (encoded.size() > kMaxEncodedName)
    {
        char hash[20];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(utf8)));
        encoded = encoded.substr(0, kMaxEncodedName - 20) + hash;
    }
    return NamedObjectFolder() + "/" + std::string(kind) + "-" + encoded;
}

std::shared_ptr<Mutex> MakeNamedMutex(const std::u16string& name, bool create)
{
    auto mutex = std::make_shared<NamedMutex>(NamedObjectPath("mutex", name));
    if (!mutex->Open())
        return nullptr;
    if (!create && !mutex->InUseElsewhere())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return mutex;
}

std::shared_ptr<Semaphore> MakeNamedSemaphore(const std::u16string& name, LONG initialCount,
                                              LONG maximumCount, bool create)
{
    auto semaphore = std::make_shared<NamedSemaphore>(NamedObjectPath("semaphore", name));
    if (!semaphore->Open(initialCount, maximumCount, create))
        return nullptr;
    return semaphore;
}

bool IsNamedObjectInUseElsewhere(const Waitable& object)
{
    if (auto* mutex = dynamic_cast<const NamedMutex*>(&object))
        return mutex->InUseElsewhere();
    if (auto* semaphore = dynamic_cast<const NamedSemaphore*>(&object))
        return semaphore->InUseElsewhere();
    return false;
}
} // namespace win32
