// Starting an external photo editor with files. The program gets its files
// as separate arguments, never through a shell or one command-line string,
// so no character of a file name (quotes, spaces, '$') changes what runs:
//
// - a program the launchers know to want no files ("Capture One") starts
//   alone, in its own folder;
// - an editor that takes several files: the maker's file-list editors (an
//   older-family one above version 3.0.2, or a current-family one of version
//   4) get "/FileList" and a list file when there is more than one file
//   (the paths in UTF-8, each ended by CR LF, in a new "FCL" file of the
//   user's temporary folder, left for the editor); other editors get the
//   paths, as many as fit the 2047 characters a command line of quoted
//   paths would take (each path counts with its two quotes and a space);
// - an editor of one file gets the first path, in that file's folder.
// The working folder is the first file's folder.
//
// User-interface thread (the start does not wait for the editor).
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class PhotoEditor;

struct EditorStart
{
    std::u16string program;
    std::vector<std::u16string> arguments; // after the program
    std::u16string folder;                 // the working folder
    std::u16string listFile;               // the list file written, when one was
};

// Limits of a command line of quoted paths.
inline constexpr size_t kMostEditorParameterChars = 2048;
inline constexpr const WCHAR* kFileListSwitch = u"/FileList";
inline constexpr const WCHAR* kFileListPrefix = u"FCL";

// Whether the editor takes the selection: one entry, or several for an
// editor of several files, and one of them a picture (no movie or sound for
// the maker's editors).
bool EditorTakesSelection(const PhotoEditor& editor, const CDirRefTable& selection);
// The selection's entries the editor takes, in order.
CDirRefTable EntriesForEditor(const PhotoEditor& editor, const CDirRefTable& selection);
// What starting the editor for the paths comes to; false when the list file
// cannot be written (then nothing is to start).
bool PlanEditorStart(const PhotoEditor& editor, const std::vector<std::u16string>& paths, EditorStart& out);
// Starts the editor for the entries (their paths, shortcuts followed): the
// shell's result (above 32 when it started), -1 when the list file could
// not be written.
INT_PTR LaunchEditor(HWND owner, const CDirRefTable& entries, const PhotoEditor& editor);
