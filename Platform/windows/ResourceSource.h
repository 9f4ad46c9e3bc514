// The language resource source format and its compiler.
//
// One statement per line or block; '#' starts a comment; strings are in
// double quotes with \n \t \" \\ and \uXXXX escapes; numbers are decimal or
// 0x hexadecimal; styles are numbers or the style names (WS_, DS_, BS_, ES_,
// SS_ ...) joined with '|'. Paths are relative to the source file.
//
//   string 101 "Picture %s could not be read."
//   menu 200
//     popup "&File"
//       item 101 "&Open...\tCtrl+O"
//       separator
//       item 102 "E&xit" grayed
//     end
//   end
//   dialog 300 0 0 200 90 caption "Rename" font 8 "MS Shell Dlg" style DS_MODALFRAME|WS_CAPTION
//     control 1 "Button" "OK" 140 70 50 14 style WS_TABSTOP|BS_DEFPUSHBUTTON
//   end
//   accelerators 400
//     key 101 "O" ctrl
//     key 102 0x74 virtkey           # F5
//   end
//   icon 500 "app.png"
//   icon 501 "small16.png" "large32.png"   # an icon group: one picture per size
//   cursor 501 "hand.png" hotspot 3 4
//   bitmap 502 "toolbar.png"
//   rcdata 503 "table.bin"
//   wave 504 "click.wav"
//   toolbar 505 16 15          # buttons 16 x 15; their images are bitmap 505
//     button 101
//     separator
//   end
//
// Errors name the file and line: "Lumio.lrc:12: duplicate string 101".
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <vector>

namespace win
{
// Compiles a source text; `path` names it in errors and anchors relative
// file names. Empty result and `error` set when the source is malformed.
std::vector<BYTE> CompileResourceSource(const std::string& text, const std::string& path, std::string& error);
std::vector<BYTE> CompileResourceFile(const std::string& path, std::string& error);
// Compiles several sources into one data file, in order; a number given in
// two of them fails with the later one's file and line.
std::vector<BYTE> CompileResourceFiles(const std::vector<std::string>& paths, std::string& error);
} // namespace win
