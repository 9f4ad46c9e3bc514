// Small routines on path names and strings: extensions, trailing
// separators, roots, splitting, wildcard matching, natural order, copies.
//
// Paths are native: '/' separates and the root of the file system is "/".
// A drive root is a mount point written with its final '/' ("/media/card/");
// a network path is written "//server/share/folders" and its root is
// "//server/share/". They work in place on caller buffers unless they say
// they allocate; every routine that can lengthen a text takes the size of
// its buffer in characters and refuses (false, buffer unchanged or empty)
// what does not fit. The narrow twins take UTF-8 text (the ANSI code page):
// '/' and '.' never occur inside a multi-byte character there, so they
// behave exactly as the wide ones.
//
//     WCHAR path[MAX_PATH + 1] = u"/photos/2009/img.tif";
//     ReplaceExtension(path, u"jpg", path, MAX_PATH + 1); // "/photos/2009/img.jpg"
//     GetParentFolder(path, MAX_PATH + 1);              // "/photos/2009"
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <string_view>
#include <type_traits>

// ---- extensions and separators ---------------------------------------------
// The extension (after the last dot of the last component) equals the given
// one without regard to case; a leading dot on the given one is ignored. A
// path without extension matches only a null or empty extension.
bool HasExtension(LPCWSTR path, LPCWSTR extension);

// Copies the path into out (unless it is out), adds a dot unless the path
// ends with one, then the extension without its leading dot. Does nothing
// when either is empty or when path + extension + 1 would reach outSize.
void AppendExtension(LPCWSTR path, LPCWSTR extension, LPWSTR out, int outSize);
void AppendExtension(LPCSTR path, LPCSTR extension, LPSTR out, int outSize);

// Copies the path into out (unless it is out) and replaces the text from the
// last dot of the last component by a dot and the new extension (removes it
// when the new one is null or empty); a path without extension gets one.
// False, out untouched, when the result does not fit outSize.
bool ReplaceExtension(LPCWSTR path, LPCWSTR newExtension, LPWSTR out, int outSize);
bool ReplaceExtension(LPCSTR path, LPCSTR newExtension, LPSTR out, int outSize);

// add: appends '/' unless the path ends with '/' or '\'; remove: cuts one
// final '/' or '\'. False when there is no room to add.
bool SetTrailingBackslash(LPWSTR path, int size, BOOL add);
bool SetTrailingBackslash(LPSTR path, int size, BOOL add);

// Skips leading double quotes, copies up to the next quote or the end; false
// (the copy cut to fit) when the text does not fit.
bool StripQuotes(int size, LPWSTR out, LPCWSTR in);
// Removes every space in place.
void RemoveSpaces(LPWSTR text);
// Copies at most size - 2 characters and upper-cases the copy.
void CopyUpper(int size, LPWSTR out, LPCWSTR in);

// ---- roots and folders -----------------------------------------------------
// True for "/" and for a mount point written with its final '/', and for a
// network share root "//server/share/" (exactly four separators, the last
// one final). False for everything else, the empty path included.
bool IsRootPath(LPCWSTR path);

// Reduces the path to the root of its volume (the mount point holding it)
// or of its network share, with a final '/'. False for an empty path or when
// the root does not fit.
bool GetRootOfPath(LPWSTR path, int size);
bool GetRootOfPath(LPSTR path, int size);

// False for a root; otherwise removes the last component. The result keeps
// its final '/' only when it is a root ("/a" gives "/").
bool GetParentFolder(LPWSTR path, int size);

// The part of the path below its volume's root, with a leading '/' and a
// final '/' ("/media/card/a/b" gives "/a/b/"); for a network path what
// follows its third separator ("share/a/"). False for an empty path, a
// network path with fewer than three separators, or no room.
bool GetPathBelowRoot(LPCWSTR path, LPWSTR out, int outSize);

// The path without its file name ("/a/b.jpg" gives "/a", "/a" gives "/").
bool GetFolderOfPath(LPCWSTR path, LPWSTR out, int outSize);
bool GetFolderOfPath(LPCSTR path, LPSTR out, int outSize);

// base, then more with exactly one '/' between them; false for a null
// argument or no room.
bool BuildPath(LPWSTR out, int outSize, LPCWSTR base, LPCWSTR more);
bool BuildPath(LPSTR out, int outSize, LPCSTR base, LPCSTR more);

// The fixed buffer AppendPathString works in: 260 characters and the NUL.
constexpr int kAppendPathBufferLength = 261;
// Appends text to the path in buffer (kAppendPathBufferLength characters).
// Answers buffer, or null when the result would not fit; the buffer is then
// left empty. Nothing is added between the two: the text brings its own '/'.
LPWSTR AppendPathString(LPWSTR buffer, LPCWSTR text);

// Mode -1 splits at the first '/' (after the two leading ones of a network
// path): "/a/b.jpg" gives "" and "a/b.jpg". Any other mode splits at the
// last '/': folder and name. Without a separator the whole text goes to the
// folder (mode -1) or to the name. Each output needs room for the whole path.
// Returns the position after the copied name in nameOut.
LPWSTR SplitFolderAndName(LPCWSTR path, LPWSTR folderOut, LPWSTR nameOut, int mode);
LPSTR SplitFolderAndName(LPCSTR path, LPSTR folderOut, LPSTR nameOut, int mode);

// ---- names that come from files ---------------------------------------------
// True for a name that stays in its folder: not empty, not "." or "..", no
// '/' and no NUL within length (length -1: up to the terminator).
bool IsPlainFileName(LPCWSTR name, int length = -1);
bool IsPlainFileName(LPCSTR name, int length = -1);

// Joins a folder and a relative path read from a file, refusing (false) a
// relative path that is absolute or whose ".." steps would climb above the
// folder. "." and empty steps are dropped. out receives the joined path.
bool ResolveInsideFolder(LPCWSTR folder, LPCWSTR relative, LPWSTR out, int outSize);

// ---- comparison and matching -------------------------------------------------
// Natural order: runs of digits compare by their value, everything else
// without regard to case. -1, 0 or 1.
int CompareLogical(LPCWSTR a, LPCWSTR b);

// '*' matches any run, '?' any one character, every other character itself
// (case-sensitive).
bool MatchWildcard(LPCWSTR name, LPCWSTR pattern);
// As MatchWildcard, plus sets in square brackets ("[a-c9]", "[!0-9]") and
// '\' taking the next pattern character literally. A '[' without its ']'
// never matches. Safe to use from several threads at once.
bool MatchWildcardSet(LPCWSTR name, LPCWSTR pattern);

// Callbacks of narrow string tables: the second greater than the first, and
// equality, both without regard to case.
bool CompareNarrowGreater(LPCSTR a, LPCSTR b);
bool CompareNarrowEqual(LPCSTR a, LPCSTR b);

// h = c * (h + 1) over the bytes (signed, ASCII letters upper-cased when
// ignoreCase), then h modulo the modulus; 0 for null text or modulus 0.
UINT HashString(LPCSTR text, UINT modulus, BOOL ignoreCase);

// ---- copies --------------------------------------------------------------------
// New copies (free with delete[]); null gives an empty string.
LPWSTR DupStringW(LPCWSTR text);
LPSTR DupStringA(LPCSTR text);
// Copies a wide string whose storage may overlap out; returns out.
LPWSTR MoveString(LPWSTR out, LPCWSTR in);

// ---- the same on std::string and std::u16string --------------------------------
// For code that holds paths in standard strings rather than caller buffers;
// narrow or UTF-16 alike.
namespace pathutil
{
// The path without trailing '/' separators; the root "/" stays as it is.
template <class Char> std::basic_string<Char> WithoutTrailingSlash(std::basic_string<Char> path)
{
    while (path.size() > 1 && path.back() == Char('/'))
        path.pop_back();
    return path;
}

// The path with a '/' after it unless it ends in one (an empty path gives "/").
template <class Char> std::basic_string<Char> WithTrailingSlash(std::basic_string<Char> path)
{
    if (path.empty() || path.back() != Char('/'))
        path.push_back(Char('/'));
    return path;
}

// `name` inside `folder`: one '/' between them.
template <class Char>
std::basic_string<Char> JoinPath(std::basic_string<Char> folder, std::basic_string_view<Char> name)
{
    return WithTrailingSlash(std::move(folder)).append(name);
}

// The extension of the path's last component (after its last dot, without
// the dot); false, leaving `extension` as it was, when it has none.
template <class Char>
bool ExtensionOf(std::type_identity_t<std::basic_string_view<Char>> path, std::basic_string<Char>& extension)
{
    const std::size_t slash = path.find_last_of(Char('/'));
    const std::size_t dot = path.find_last_of(Char('.'));
    if (dot == path.npos || (slash != path.npos && dot < slash))
        return false;
    extension.assign(path.substr(dot + 1));
    return true;
}

// The extension as above, empty when there is none.
template <class Char> std::basic_string<Char> ExtensionOf(std::basic_string_view<Char> path)
{
    std::basic_string<Char> extension;
    ExtensionOf(path, extension);
    return extension;
}

// Lower case by the layer's simple mapping, code point by code point.
std::u16string LowerCase(std::u16string_view text);
std::string LowerCase(std::string_view utf8);
} // namespace pathutil
