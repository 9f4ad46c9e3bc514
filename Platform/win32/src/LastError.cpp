/*
 * Keeps an error code for each thread, maps C errno values to Win32 codes, and finds a text for
 * such a code. The text lookup runs the errno mapping backwards: it tries errno numbers upwards
 * until one maps to the wanted code, then takes the C library's words for it. FormatMessageW puts
 * that text into the caller's buffer and reports its own failures through SetLastError.
 */
#include "Platform/win32/Format.h"
#include "Platform/win32/Types.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

DWORD Win32ErrorFromErrno(int err)
{
    switch (err)
    {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EISDIR: return ERROR_DIRECTORY;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ECANCELED: return ERROR_CANCELLED;
    case EIO: return ERROR_GEN_FAILURE;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    default: return ERROR_GEN_FAILURE;
    }
}

namespace win32
{
std::u16string SystemErrorText(DWORD code)
{
    if (code == ERROR_SUCCESS)
        return u"The operation completed successfully.";
    // Codes no errno comes to: the layer's own texts.
    if (code == ERROR_SHARING_VIOLATION)
        return u"The file is in use by another program, which does not share it.";
    // The C library's text of the errno the code comes from. Errnos without
    // a code of their own fall to ERROR_GEN_FAILURE, whose text is EIO's.
    constexpr int kLastErrno = 133;
    // The lowest errno wins where several share a code: on Linux ERROR_ACCESS_DENIED gets the text
    // of EPERM (1), not of EACCES (13).
    for (int e = 1; e <= kLastErrno; ++e)
    {
        // Without this skip the first unmapped errno, ESRCH (3) on Linux, would match and lend its
        // unrelated text.
        if (code == ERROR_GEN_FAILURE && e != EIO)
            continue;
        if (Win32ErrorFromErrno(e) == code)
        {
            const char* text = std::strerror(e);
            return std::u16string(text, text + std::strlen(text)); // ASCII texts
        }
    }
    // An empty result means that no text is known; FormatMessageW turns it into
    // ERROR_MR_MID_NOT_FOUND.
    return std::u16string();
}
} // namespace win32

DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments)
{
    (void)source;
    (void)languageId;
    (void)arguments;
    constexpr DWORD kUnsupported = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE;
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & kUnsupported) || !buffer || size == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string text = win32::SystemErrorText(messageId);
    if (text.empty())
    {
        buffer[0] = 0;
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // Both sizes count UTF-16 units, not bytes, and the terminator needs one: the success text has
    // 37 units, so a size of 37 fails and 38 fits.
    if (text.size() + 1 > size)
    {
        buffer[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    // The count leaves out the terminator, and 0 is kept for failure.
    return static_cast<DWORD>(text.size());
}
