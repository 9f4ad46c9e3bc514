// A temporary sound file for one user: "LumioAudioXXXXXX.wav" made in the
// user's temporary folder (GetTempPathW) with a name no other process holds
// (mkstemps), readable and writable by its owner alone (mode 0600). Whoever
// plays a picture's sound copies it there first; the maker deletes it.
#pragma once

#include <string>

namespace media
{
// The new file's path; empty when none could be made.
std::u16string MakeTemporarySoundFile();
} // namespace media
