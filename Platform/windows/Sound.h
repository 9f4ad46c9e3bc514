// Sounds: PlaySoundW plays a WAV file or a WAVE resource of a language module
// through Qt Multimedia.
//
// Tests (and programs without sound) install a player that receives what
// would be played instead: the name, module and flags with the WAV bytes.
#pragma once

#include "Platform/windows/Window.h"

#include <functional>
#include <string>
#include <vector>

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_NOWAIT 0x00002000L
#define SND_ALIAS 0x00010000L
#define SND_FILENAME 0x00020000L
#define SND_RESOURCE 0x00040004L

// WAVE resources ("wave 600 \"click.wav\"" in a resource source).
#define RT_WAVE MAKEINTRESOURCEW(256)

// Plays `sound`: a file name (SND_FILENAME, or no kind given), a resource of
// `module` (SND_RESOURCE; by number), or WAV bytes in memory (SND_MEMORY).
// With SND_ASYNC it returns at once, otherwise when the sound has ended; a
// null sound stops what plays. FALSE when the sound cannot be found or read,
// or with SND_NOSTOP while another sound plays.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

namespace win
{
struct SoundRequest
{
    std::u16string name; // file name, or "#<number>" for a resource; empty for memory
    HMODULE module = nullptr;
    DWORD flags = 0;
    std::vector<BYTE> wave; // the WAV bytes to play
};
// Answers whether the sound was played; returns the previous player. Null
// restores the Qt Multimedia player.
using SoundPlayer = std::function<bool(const SoundRequest&)>;
SoundPlayer SetSoundPlayer(SoundPlayer player);
} // namespace win
