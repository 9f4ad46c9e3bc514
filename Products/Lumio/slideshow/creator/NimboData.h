// What the screen-saver creator hands the screen saver: the picture list
// "nimbo.data" in the program's per-user data folder, and the desktop's
// screen-saver registration.
//
// The list: a 32-bit little-endian version (100), then one record per
// picture: the byte lengths of its path, header and footer (32-bit each),
// then the three texts in UTF-8 without terminators. There is no count:
// records follow one another to the end of the file.
//
// The registration is XScreenSaver's "~/.xscreensaver": our program is one
// entry of its "programs:" list, selected, with "mode: one"; taking it out
// removes only our entry and sets "mode: blank". Desktops without
// XScreenSaver run no such programs, and there this changes nothing they
// read.
//
// Any thread; nothing is shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbo
{
inline constexpr std::uint32_t kListVersion = 100;
inline constexpr const char16_t* kListFileName = u"nimbo.data";
// The two programs beside the main program: for the Direct3D presenter and
// for the DirectDraw one.
inline constexpr const char16_t* kDirect3DScreenSaver = u"D3DScreenSaver/Lumio.scr";
inline constexpr const char16_t* kDirectDrawScreenSaver = u"DSScreenSaver/LumioScreensaver.scr";
// Our entry's name in XScreenSaver's list, and the switch that draws into
// the window XScreenSaver gives.
inline constexpr const char* kScreenSaverName = "Lumio Slide Show";
inline constexpr const char* kRootSwitch = "-root";

struct ListRecord
{
    std::u16string path;
    std::u16string header;
    std::u16string footer;
};

// "<per-user data folder>/Vor Systems/nimbo.data" (the folder made when missing).
std::u16string ListFilePath();
// Writes the version and the records (the file made or emptied first).
// False at the first failing write; what was written before it stays.
bool WriteList(const std::u16string& file, const std::vector<ListRecord>& records);
// The records of a list of version 100; none for a missing file or another
// version. A record cut short ends the reading: the whole ones before it
// are returned.
std::vector<ListRecord> ReadList(const std::u16string& file);

// The screen-saver program that matches the presenter, in the program folder.
std::u16string ScreenSaverProgram(const std::u16string& programFolder, bool direct3D);
// "$HOME/.xscreensaver".
std::u16string ScreenSaverConfigPath();
// Installs `program` as the screen saver: its entry added to the list (or
// the one there kept), selected, mode one. An empty `program` uninstalls:
// the entries running any of `ours` leave the list, the mode becomes blank.
// Every other line and entry stays as it was. False when the file cannot be
// written.
bool InstallScreenSaver(const std::u16string& configFile, const std::u16string& program,
                        const std::vector<std::u16string>& ours = {});
// Whether the selected entry in mode one runs `program` (letter case aside).
bool IsCurrentScreenSaver(const std::u16string& configFile, const std::u16string& program);
// The entries of the "programs:" list as written, without the "\n" ends.
std::vector<std::string> ScreenSaverEntries(const std::u16string& configFile);
// The program an entry runs: its command's first word, unquoted.
std::string EntryProgram(const std::string& entry);
} // namespace nimbo
