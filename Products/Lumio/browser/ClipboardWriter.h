// What a cut or a copy of the browser's selection puts on the clipboard, so
// that the program's lists and trees, other programs and the desktop's file
// managers paste it:
//
//   CF_HDROP                       a 20-byte header (offset 20, wide), the
//                                  local paths each NUL-ended, one more NUL
//   CF_UNICODETEXT                 the local paths joined by CR LF
//   "HTML Format"                  one <IMG src="..."> per file, UTF-16, its
//                                  source the file's URI ("file:///a/b%20c.jpg",
//                                  percent-encoded, so no name breaks the
//                                  attribute)
//   "Lumio FilesToCategory Format" laid out as CF_HDROP, the entries' own paths
//   "Preferred DropEffect"         2 for a cut, 1 for a copy
//
// The clipboard layer hands the file list to the desktop as "text/uri-list"
// and "x-special/gnome-copied-files" (with "cut" or "copy").
// Drive and share roots are left out; a selection of nothing else leaves
// the clipboard as it was. The blocks' sizes are those the writer always
// gave: the file list 20 + 2 + Σ(2 × length + 2) bytes, the text 4 + Σ(2 ×
// length + 2) + 4 per path but the last, the HTML 2 + its characters × 2.
//
// User-interface thread.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

inline constexpr const WCHAR* kHtmlClipboardFormat = u"HTML Format";

struct ClipboardFileBlocks
{
    std::vector<BYTE> fileList;        // CF_HDROP
    std::vector<BYTE> text;            // CF_UNICODETEXT
    std::vector<BYTE> html;            // "HTML Format"
    std::vector<BYTE> filesToCategory; // "Lumio FilesToCategory Format"
    DWORD effect = 0;                  // "Preferred DropEffect"
    std::u16string textString;         // the text without its NUL
};

// The blocks for the local paths and the entries' own paths (one each per
// file, in order); false for no paths.
bool BuildClipboardFileBlocks(const std::vector<std::u16string>& localPaths, const std::vector<std::u16string>& ownPaths,
                              bool cut, ClipboardFileBlocks& out);
// The <IMG> fragment of one local path.
std::u16string HtmlImageFragment(const std::u16string& localPath);

// Puts the entries on the clipboard for a cut or a copy: TRUE when it was
// set; `cutText` (when given) receives the CF_UNICODETEXT string. FALSE,
// the clipboard unchanged, for no entries, only roots, or an entry without
// a local file.
BOOL CopyEntriesToClipboard(HWND owner, const CDirRefTable& entries, BOOL cut, std::u16string* cutText = nullptr);
