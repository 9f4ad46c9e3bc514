// The rules of the import dialog that need no window: the subfolder text's
// typed-character filter, its clean-up and check when the import starts, the
// lists of folders and formats the dialog remembers (their registry forms
// and their most-recent-first order), the folders' display names, the
// shortened path, and where the dialog opens.
//
//     std::u16string text = u"YYYY-mm-DD";
//     int caret = 10;
//     FilterSubfolderText(text, kSubfolderToday, &caret);      // "yyyy-MM-dd"
//     UINT refusal = CheckSubfolderText(u" / ", kSubfolderToday); // 21461
//
// No state; any thread (the display names read the XDG folders).
#pragma once

#include "Platform/win32/Types.h"

#include <functional>
#include <string>
#include <vector>

// The messages the subfolder check answers (0: accepted).
enum : UINT
{
    IDS_IMPORT_EMPTY_DATE_FORMAT = 21461, // a date mode (1 to 3) with no format
    IDS_IMPORT_BAD_FOLDER_NAME = 230,     // mode 0: empty, or a character no folder name holds
};

// The most entries a folder or format list keeps.
constexpr int kImportListMost = 10;
// The subfolder text's longest length.
constexpr int kImportSubfolderTextMost = 260;
// The dialog's minimum size at 96 dots per inch (less where the work area is smaller).
constexpr int kImportDialogMinWidth = 827;
constexpr int kImportDialogMinHeight = 580;

// ---- the subfolder text -------------------------------------------------------
// The filter run on every edit of the format box: mode 0 drops the nine
// characters no folder name holds (\ / " * < > ? | :); the date modes 1 to
// 3 keep y, d, M, space, \, /, comma, full stop and -, turn Y, D and m
// into y, d and M, and drop the rest; mode 4 keeps everything. `caret`
// (optional) moves back with each character dropped. True when the text changed.
bool FilterSubfolderText(std::u16string& text, int mode, int* caret);
// The text the import takes: "/" becomes "\"; a text holding a space is
// split at "\", each part trimmed and kept when something is left, the rest
// after the last "\" kept trimmed when it held anything.
std::u16string NormaliseSubfolderText(const std::u16string& text);
// 0 when the import may take the text; else the message to show: 21461 for
// a date mode with an empty text (or one of spaces and separators alone),
// 230 in mode 0 for an empty text or a character that is neither a
// long-file-name character nor "/".
UINT CheckSubfolderText(const std::u16string& text, int mode);
// The date example: the format with "m" read as "M", applied to the date in
// the user's locale.
std::u16string SubfolderDateExample(const std::u16string& format, const SYSTEMTIME& date);
// The registry value of a mode's format list; null for mode 4 and unknown modes.
const WCHAR* SubfolderFormatValueName(int mode);
// The formats a text of presets offers (";" between them, empty pieces skipped).
std::vector<std::u16string> SplitFormatPresets(const std::u16string& presets);
// A text to the top of a format list: an empty text moves the selected
// entry up; an entry equal to the text (with case) moves up; else the text
// goes in at the top, the last entry leaving once the list is full.
void PutFormatOnTop(std::vector<std::u16string>& list, const std::u16string& text, int selected);
// The list as a multi-string value: trimmed entries, empty ones left out,
// each ended by a 0, one more 0 at the end.
std::u16string FormatListValue(const std::vector<std::u16string>& list);
// A stored multi-string value read back: at most 10 strings, no further
// than its length.
std::vector<std::u16string> ReadFormatListValue(const BYTE* bytes, DWORD size);

// ---- the folder lists ---------------------------------------------------------
// The folder lists' stored form: item-ID lists one after another, each with
// its own terminator, a further two-byte zero after the last. A list cut
// short ends with its last whole item-ID list.
std::vector<std::vector<BYTE>> ReadFolderListValue(const BYTE* bytes, DWORD size);
std::vector<BYTE> FolderListValue(const std::vector<std::vector<BYTE>>& lists);
// Where a folder goes in a list of item-ID lists, most recent first: moved
// to the top when listed, else put there with the last leaving once there
// are 10. The index it came from (-1 when new), and the one that left
// (-1 when none) in `dropped`.
int AddFolderToList(std::vector<std::vector<BYTE>>& lists, const std::vector<BYTE>& folder, int* dropped);

// ---- names --------------------------------------------------------------------
// The name the lists show for a folder: the user's Pictures, Documents,
// Music, Videos and Desktop folders by their names, a share by its remote
// name ("//server/share"), any other folder by its path.
std::u16string ImportFolderDisplayName(const std::u16string& path);
// The text cut to a width with an ellipsis in its middle, keeping its start
// and its end (the last separator onwards where it can); `measure` gives a
// text's width.
std::u16string ShortenInMiddle(const std::u16string& text, int width,
                               const std::function<int(const std::u16string&)>& measure);

// ---- where the dialog opens ---------------------------------------------------
struct ImportPlacementFacts
{
    bool haveRect = false; // "ImportWindowPos" and "ImportWindowMaximized" both read
    RECT saved{};
    std::vector<RECT> monitors; // the monitors' areas
    RECT virtualScreen{};
    RECT work{}; // the work area the dialog is centred in
    SIZE minimum{};
};
// The saved rectangle when it ends left of the virtual screen's right
// edge, lies on a monitor and is at least the minimum size; else the
// minimum size centred in the work area.
RECT ChooseImportDialogRect(const ImportPlacementFacts& facts);
// The minimum size: 827 by 580 pixels at 96 dpi scaled to the screen's,
// capped by the work area.
SIZE ImportDialogMinimum(const RECT& work, int dpiX, int dpiY);
