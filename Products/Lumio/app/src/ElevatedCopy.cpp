#include "Products/Lumio/app/ElevatedCopy.h"

#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <sys/stat.h>

namespace
{
constexpr int kCopied = 0; // the exit status of a copy that was done
} // namespace

BOOL ElevatedCopyFile(HWND /*owner*/, LPCWSTR source, LPCWSTR target)
{
    if (!source || !target || !*source || !*target)
        return FALSE;
    if (static_cast<int>(wcslen(source)) >= kElevatedCopyPathLimit ||
        static_cast<int>(wcslen(target)) >= kElevatedCopyPathLimit)
        return FALSE;
    const std::string from = win32::Utf16ToUtf8(source);
    const std::string to = win32::Utf16ToUtf8(target);
    // "--" ends cp's options, so that a path beginning with '-' stays a path;
    // pkexec's own text agent is off, so nothing is asked on a terminal.
    const int status = win32::RunProgramAndWait(
        {"pkexec", "--disable-internal-agent", "/bin/cp", "--", from, to});
    struct stat st;
    return status == kCopied && ::stat(to.c_str(), &st) == 0 ? TRUE : FALSE;
}
