// glance_fake_main: stands in for the main program Lumio12 in the quick
// viewer's tests. Started by the viewer, it writes to its standard output
// (the viewer's, which the test reads to its end) what it found:
//   arg=<argument>        one line per argument
//   cwd=<folder>
//   xch=<1 when HKCU ...\Lumio\120\XCH exists> values=<n> keys=<n>
//   semaphore=<count of "Lumio120-AllowWrite", or none>
// With "--hold" it owns the mutex "Lumio120-Instance", says "holding", and
// keeps it until its standard input ends. With GLANCE_FAKE_HOLD_MS in its
// environment it owns that mutex after it wrote its record, as a main
// program that came up, until the viewer that started it has ended (at most
// so many milliseconds), then writes "held until the viewer ended" if it did.
#include "Platform/win32/Registry.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <poll.h>
#include <sys/pidfd.h>
#include <unistd.h>

namespace
{
// Waits until the process `parent` has ended, at most `limitMs`; whether it
// ended meanwhile (false when it had ended before).
bool WaitForEnd(pid_t parent, int limitMs)
{
    const int fd = ::pidfd_open(parent, 0);
    if (fd < 0)
        return false;
    pollfd ended{fd, POLLIN, 0};
    const bool seen = ::poll(&ended, 1, limitMs) == 1;
    ::close(fd);
    return seen;
}
} // namespace

int main(int argc, char** argv)
{
    const pid_t viewer = ::getppid();
    if (argc == 2 && std::strcmp(argv[1], "--hold") == 0)
    {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Lumio120-Instance");
        std::printf("holding\n");
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0)
        {
        }
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return 0;
    }
    std::string out;
    for (int i = 1; i < argc; ++i)
        out += std::string("arg=") + argv[i] + "\n";
    char cwd[4096] = {};
    out += std::string("cwd=") + (::getcwd(cwd, sizeof cwd) ? cwd : "") + "\n";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\XCH", 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        DWORD keys = 0, values = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
        out += "xch=1 values=" + std::to_string(values) + " keys=" + std::to_string(keys) + "\n";
    }
    else
        out += "xch=0\n";
    HANDLE semaphore = OpenSemaphoreW(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, FALSE, u"Lumio120-AllowWrite");
    if (semaphore)
    {
        int count = 0;
        while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0)
            ++count;
        if (count)
            ReleaseSemaphore(semaphore, count, nullptr);
        CloseHandle(semaphore);
        out += "semaphore=" + std::to_string(count) + "\n";
    }
    else
        out += "semaphore=none\n";
    (void)!::write(1, out.data(), out.size());
    if (const char* hold = std::getenv("GLANCE_FAKE_HOLD_MS"))
    {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Lumio120-Instance");
        const bool ended = WaitForEnd(viewer, std::atoi(hold));
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        if (ended)
        {
            const char line[] = "held until the viewer ended\n";
            (void)!::write(1, line, sizeof line - 1);
        }
    }
    return 0;
}
