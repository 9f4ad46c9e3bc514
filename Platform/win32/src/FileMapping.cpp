/*
 * Implements file mappings on top of mmap, with one mutex guarding a table of names and a table of
 * mapped views. Creating a mapping duplicates the file's descriptor or makes anonymous memory,
 * then publishes the object under its name if it has one. The name table holds weak references,
 * while each view holds a strong one, so a mapping lives on after its handles close until the last
 * view is unmapped. The object's destructor takes the same mutex, so a last reference must be
 * released with the lock free.
 */
#include "Platform/win32/FileMapping.h"

#include "FileObject.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace win32
{
namespace
{
constexpr std::uint64_t kGranularity = 65536;

class MappingObject : public KernelObject
{
public:
    MappingObject(int fd, std::uint64_t size, DWORD protect, std::u16string name)
        : fd(fd), size(size), protect(protect), name(std::move(name))
    {
    }
    ~MappingObject() override;
    const char* KindName() const override { return "FileMapping"; }

    int fd; // own descriptor (a duplicate of the file's, or anonymous memory)
    std::uint64_t size;
    DWORD protect;
    std::u16string name;
};

struct View
{
    std::size_t length;
    std::shared_ptr<MappingObject> mapping;
};

struct Tables
{
    std::mutex lock;
    // Weak, so that a name alone does not keep a mapping alive; an expired entry counts as no
    // mapping.
    std::map<std::u16string, std::weak_ptr<MappingObject>> names;
    // Keyed by the start address of the view. The order matters to FlushViewOfFile, which looks up
    // addresses inside a view.
    std::map<std::uintptr_t, View> views;
};

Tables& Shared()
{
    static Tables* t = new Tables; // outlives static destructors
    return *t;
}

MappingObject::~MappingObject()
{
    if (!name.empty())
    {
        auto& t = Shared();
        std::lock_guard g(t.lock);
        auto it = t.names.find(name);
        // Another thread may have created a new mapping under this name after the last reference
        // went and before the lock was taken. Its entry is not expired and has to stay.
        if (it != t.names.end() && it->second.expired())
            t.names.erase(it);
    }
    ::close(fd);
}

// The copy-on-write protections do not count as writable, since their changes stay in private
// pages and never reach the file.
bool Writable(DWORD protect)
{
    return protect == PAGE_READWRITE || protect == PAGE_EXECUTE_READWRITE;
}

DWORD BaseProtect(DWORD protect)
{
    // Keeps the page protection and drops the section flags above it: PAGE_READWRITE with
    // SEC_COMMIT, 0x08000004, becomes 0x04.
    return protect & 0xFFu;
}
} // namespace
} // namespace win32

using namespace win32;

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    *info = {};
#if defined(__aarch64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
#endif
    info->dwPageSize = static_cast<DWORD>(::sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
    // One bit for each processor: 8 give 0xFF. From 64 up all bits are set directly, because
    // shifting a 64-bit value by 64 is undefined.
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : ((DWORD_PTR(1) << info->dwNumberOfProcessors) - 1);
    info->dwProcessorType = 8664;
    info->dwAllocationGranularity = static_cast<DWORD>(kGranularity);
    info->wProcessorLevel = 6;
}

HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCWSTR lpName)
{
    const DWORD protect = BaseProtect(flProtect);
    if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY &&
        protect != PAGE_EXECUTE_READ && protect != PAGE_EXECUTE_READWRITE &&
        protect != PAGE_EXECUTE_WRITECOPY)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The two halves form one 64-bit size: high 1 and low 0 mean 4 GiB.
    std::uint64_t size = (static_cast<std::uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    std::u16string name = lpName ? std::u16string(lpName) : std::u16string();

    auto& t = Shared();
    // Held from the name lookup until the new mapping is published, so two callers cannot both
    // create the same name.
    std::unique_lock g(t.lock);
    if (!name.empty())
    {
        auto it = t.names.find(name);
        if (it != t.names.end())
            if (auto existing = it->second.lock())
            {
                // Released before the handle is registered and before the local reference goes, as
                // the destructor may need this lock. The size and protection asked for are ignored
                // in favour of the existing mapping's.
                g.unlock();
                HANDLE h = RegisterHandle(existing);
                SetLastError(ERROR_ALREADY_EXISTS);
                return h;
            }
    }

    int fd = -1;
    if (hFile == INVALID_HANDLE_VALUE)
    {
        if (size == 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        fd = ::memfd_create("lumio-mapping", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        {
            // Saved first, because close may overwrite errno.
            int err = errno;
            if (fd >= 0)
                ::close(fd);
            SetLastError(err == EFBIG || err == EINVAL ? ERROR_NOT_ENOUGH_MEMORY : Win32ErrorFromErrno(err));
            return nullptr;
        }
    }
    else
    {
        auto file = LookupHandleAs<FileObject>(hFile);
        if (!file)
            return nullptr;
        // Read access is needed for every protection, as every view is mapped with PROT_READ.
        if (!file->canRead() || (Writable(protect) && !file->canWrite()))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        struct stat st;
        if (::fstat(file->fd(), &st) != 0)
        {
            SetLastError(Win32ErrorFromErrno(errno));
            return nullptr;
        }
        const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
        // Size 0 means the whole file as it is now, so an empty file leaves nothing to map.
        if (size == 0)
        {
            if (fileSize == 0)
            {
                SetLastError(ERROR_FILE_INVALID);
                return nullptr;
            }
            size = fileSize;
        }
        else if (size > fileSize)
        {
            // Only a writable mapping may grow the file to the size asked for.
            if (!Writable(protect))
            {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            if (::ftruncate(file->fd(), static_cast<off_t>(size)) != 0)
            {
                SetLastError(errno == EFBIG ? ERROR_DISK_FULL : Win32ErrorFromErrno(errno));
                return nullptr;
            }
        }
        // The mapping gets its own descriptor, so it stays usable after the caller closes the file
        // handle.
        fd = ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
        {
            SetLastError(Win32ErrorFromErrno(errno));
            return nullptr;
        }
    }
    auto mapping = std::make_shared<MappingObject>(fd, size, protect, name);
    if (!name.empty())
        t.names[name] = mapping;
    g.unlock();
    HANDLE h = RegisterHandle(std::move(mapping));
    // Lets the caller tell a new mapping from an existing one, which reports ERROR_ALREADY_EXISTS.
    SetLastError(ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMappingW(DWORD, BOOL, LPCWSTR lpName)
{
    if (!lpName || !*lpName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& t = Shared();
    // Declared outside the locked block, so that it can be released without the lock.
    std::shared_ptr<MappingObject> mapping;
    {
        std::lock_guard g(t.lock);
        auto it = t.names.find(lpName);
        if (it != t.names.end())
            mapping = it->second.lock();
    }
    if (!mapping)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return RegisterHandle(std::move(mapping));
}

LPVOID MapViewOfFileEx(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap, LPVOID lpBaseAddress)
{
    auto mapping = LookupHandleAs<MappingObject>(hFileMappingObject);
    if (!mapping)
        return nullptr;
    const std::uint64_t offset = (static_cast<std::uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kGranularity != 0)
    {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // With both bits set, write wins and the view is shared. A copy view is private, which is why
    // it is allowed on a read-only mapping.
    const bool copy = (dwDesiredAccess & FILE_MAP_COPY) && !(dwDesiredAccess & FILE_MAP_WRITE);
    const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    if (write && !copy && !Writable(mapping->protect))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Compares against the remainder so that offset plus length cannot overflow. With size 100000
    // and offset 65536, 34464 bytes remain and a request for 40000 is refused.
    if (offset >= mapping->size || dwNumberOfBytesToMap > mapping->size - offset)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::size_t length =
        dwNumberOfBytesToMap ? dwNumberOfBytesToMap : static_cast<std::size_t>(mapping->size - offset);
    int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
    int flags = copy ? MAP_PRIVATE : MAP_SHARED;
    // Fails if the range is occupied instead of replacing what is mapped there. Kernels that do
    // not know the flag take the address as a hint, hence the comparison of the result below.
    if (lpBaseAddress)
        flags |= MAP_FIXED_NOREPLACE;
    void* p = ::mmap(lpBaseAddress, length, prot, flags, mapping->fd, static_cast<off_t>(offset));
    if (p == MAP_FAILED || (lpBaseAddress && p != lpBaseAddress))
    {
        int err = errno;
        if (p != MAP_FAILED)
            ::munmap(p, length);
        SetLastError(lpBaseAddress ? ERROR_INVALID_ADDRESS
                                   : (err == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : Win32ErrorFromErrno(err)));
        return nullptr;
    }
    auto& t = Shared();
    std::lock_guard g(t.lock);
    // The view's own reference keeps the mapping alive when its handle is closed first.
    t.views[reinterpret_cast<std::uintptr_t>(p)] = View{length, mapping};
    SetLastError(ERROR_SUCCESS);
    return p;
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    return MapViewOfFileEx(hFileMappingObject, dwDesiredAccess, dwFileOffsetHigh, dwFileOffsetLow,
                           dwNumberOfBytesToMap, nullptr);
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    View view;
    {
        auto& t = Shared();
        std::lock_guard g(t.lock);
        auto it = t.views.find(reinterpret_cast<std::uintptr_t>(lpBaseAddress));
        if (it == t.views.end())
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = std::move(it->second);
        // The entry goes before munmap. Once the range is free, another thread may map a view at
        // the same address, and its new entry must not be the one erased.
        t.views.erase(it);
    }
    ::munmap(const_cast<void*>(lpBaseAddress), view.length);
    return TRUE; // the mapping is released with the view, outside the lock
}

BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush)
{
    const auto addr = reinterpret_cast<std::uintptr_t>(lpBaseAddress);
    std::uintptr_t base;
    std::size_t length;
    {
        auto& t = Shared();
        std::lock_guard g(t.lock);
        // Finds the first view that starts above the address, then steps back to the one that may
        // contain it. With views at 0x10000 and 0x30000, address 0x30010 leads to the second.
        auto it = t.views.upper_bound(addr);
        if (it == t.views.begin())
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        --it;
        if (addr >= it->first + it->second.length)
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        base = it->first;
        length = it->second.length;
    }
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // msync needs a page-aligned start. With 4096-byte pages 0x12345 becomes 0x12000; for a view
    // at 0x10000 of length 0x5000 and a byte count of 0, the flush runs to 0x15000, which is
    // 0x3000 bytes.
    const std::uintptr_t from = addr & ~(page - 1);
    std::uintptr_t to = dwNumberOfBytesToFlush ? addr + dwNumberOfBytesToFlush : base + length;
    if (to > base + length)
        to = base + length;
    if (::msync(reinterpret_cast<void*>(from), to - from, MS_SYNC) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
