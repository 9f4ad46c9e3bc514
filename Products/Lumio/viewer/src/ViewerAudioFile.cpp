// The frame's temporary sound file: made exclusively for this viewer when it
// is made (the audio annotations play from it), gone with the viewer.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Platform/media/SoundFile.h"
#include "Platform/win32/Utf.h"

#include <unistd.h>

void CViewerFrame::PrepareAudioTempFile() { audioTempPath = media::MakeTemporarySoundFile(); }

void CViewerFrame::DeleteAudioTempFile()
{
    if (!audioTempPath.empty())
        ::unlink(win32::Utf16ToUtf8(audioTempPath).c_str());
    audioTempPath.clear();
}
