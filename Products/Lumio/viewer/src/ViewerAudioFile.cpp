// The frame's temporary sound file: made exclusively for this viewer when it
// is made (the audio annotations play from it), gone with the viewer.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer_audio_file
{
constexpr char kTemplate[] = "LumioAudioXXXXXX.wav";
constexpr int kSuffixLength = 4; // ".wav"
} // namespace viewer_audio_file

void CViewerFrame::PrepareAudioTempFile()
{
    WCHAR folder[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !folder[0])
        return;
    std::string path = win32::Utf16ToUtf8(folder);
    if (path.back() != '/')
        path += '/';
    path += viewer_audio_file::kTemplate;
    // A name no other process holds, readable and writable by the user alone.
    const int fd = mkstemps(path.data(), viewer_audio_file::kSuffixLength);
    if (fd < 0)
        return;
    fchmod(fd, S_IRUSR | S_IWUSR);
    close(fd);
    audioTempPath = win32::Utf8ToUtf16(path);
}

void CViewerFrame::DeleteAudioTempFile()
{
    if (!audioTempPath.empty())
        ::unlink(win32::Utf16ToUtf8(audioTempPath).c_str());
    audioTempPath.clear();
}
