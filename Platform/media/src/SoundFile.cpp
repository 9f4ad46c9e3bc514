/*
 * Makes an empty, uniquely named sound file in the temporary folder and returns its path, or an
 * empty string on failure.
 */
#include "Platform/media/SoundFile.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace media
{
namespace
{
constexpr char kTemplate[] = "LumioAudioXXXXXX.wav";
constexpr int kSuffixLength = 4; // ".wav"
} // namespace

std::u16string MakeTemporarySoundFile()
{
    WCHAR folder[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !folder[0])
        return {};
    std::string path = win32::Utf16ToUtf8(folder);
    if (path.back() != '/')
        path += '/';
    path += kTemplate;
    // mkstemps replaces the six X's in place and leaves the last four characters alone.
    const int fd = mkstemps(path.data(), kSuffixLength);
    if (fd < 0)
        return {};
    fchmod(fd, S_IRUSR | S_IWUSR);
    close(fd);
    return win32::Utf8ToUtf16(path);
}
} // namespace media
