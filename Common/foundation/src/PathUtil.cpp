/*
 * Path and text helpers for UTF-16 and UTF-8 strings: extensions, roots, parents, joining and
 * splitting, wildcard matching, number-aware ordering, hashing and copying. Where both widths
 * exist, the public overloads mostly forward to one template. Results are generally built in a
 * local string or taken as a view and then written by Put, which checks the size and returns false
 * when they don't fit. The separator is '/', and a leading "//" marks a network path whose root is
 * server plus share.
 */
#include "Common/foundation/PathUtil.h"

#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/WideString.h"

#include <cstring>
#include <string>
#include <string_view>

namespace
{
template <class Ch> using Str = std::basic_string<Ch>;
template <class Ch> using View = std::basic_string_view<Ch>;

// Null reads as empty text, so the functions that start with ViewOf need no null test of their own
// for it.
template <class Ch> View<Ch> ViewOf(const Ch* s) { return s ? View<Ch>(s) : View<Ch>(); }

template <class Ch> bool IsSep(Ch c) { return c == Ch('/') || c == Ch('\\'); }

// Copies text and its terminator into out when it fits size.
template <class Ch> bool Put(View<Ch> text, Ch* out, int size)
{
    // The terminator counts: 4 characters need a size of 5. On failure out keeps its old content.
    if (!out || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size))
        return false;
    // memmove, because text may be a view into out itself, as when a path is shortened in place.
    if (!text.empty())
        std::memmove(out, text.data(), text.size() * sizeof(Ch));
    out[text.size()] = 0;
    return true;
}

// Index of the dot that starts the extension of the last component, or npos.
template <class Ch> std::size_t ExtensionDot(View<Ch> path)
{
    std::size_t slash = path.find_last_of(Ch('/'));
    std::size_t dot = path.find_last_of(Ch('.'));
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension. A leading dot
    // does count, so "/x/.rc" has the extension "rc".
    if (dot == View<Ch>::npos || (slash != View<Ch>::npos && dot < slash))
        return View<Ch>::npos;
    return dot;
}

template <class Ch> View<Ch> WithoutLeadingDot(View<Ch> ext)
{
    if (!ext.empty() && ext.front() == Ch('.'))
        ext.remove_prefix(1);
    return ext;
}

template <class Ch> void DoAppendExtension(const Ch* path, const Ch* extension, Ch* out, int outSize)
{
    View<Ch> p = ViewOf(path);
    View<Ch> e = WithoutLeadingDot(ViewOf(extension));
    if (p.empty() || ViewOf(extension).empty() || !out)
        return;
    // Exactly one dot is ensured at the join: "a" or "a." with "txt" or ".txt" gives "a.txt". An
    // extension of just "." yields "a.".
    const bool dot = p.back() == Ch('.');
    Str<Ch> result(p);
    if (!dot)
        result += Ch('.');
    result += e;
    Put<Ch>(result, out, outSize);
}

template <class Ch> bool DoReplaceExtension(const Ch* path, const Ch* newExtension, Ch* out, int outSize)
{
    View<Ch> p = ViewOf(path);
    View<Ch> e = WithoutLeadingDot(ViewOf(newExtension));
    // Working on a copy lets out be the path itself. "/d/a.tar.gz" with "zip" becomes
    // "/d/a.tar.zip", and an empty extension just cuts the old one.
    Str<Ch> result(p);
    std::size_t dot = ExtensionDot(p);
    if (dot != View<Ch>::npos)
        result.resize(dot);
    if (!e.empty())
    {
        result += Ch('.');
        result += e;
    }
    return Put<Ch>(result, out, outSize);
}

template <class Ch> bool DoSetTrailing(Ch* path, int size, BOOL add)
{
    if (!path)
        return false;
    Str<Ch> p(path);
    if (add)
    {
        if (!p.empty() && IsSep(p.back()))
            return true;
        // The added slash needs room: "ab" grows to "ab/" and needs a size of 4. An empty path
        // becomes "/".
        p += Ch('/');
        return Put<Ch>(p, path, size);
    }
    // Removing shortens in place, so size plays no part. At most one separator goes, and "/"
    // becomes empty.
    if (!p.empty() && IsSep(p.back()))
        path[p.size() - 1] = 0;
    return true;
}

template <class Ch> bool IsNetworkPath(View<Ch> p) { return p.size() >= 2 && p[0] == Ch('/') && p[1] == Ch('/'); }

// "//server/share/" of a network path (as far as it has parts).
template <class Ch> Str<Ch> NetworkRoot(View<Ch> p)
{
    // The search starts after the leading "//". In "//srv/share/dir" the slashes at 5 and 11 are
    // found, giving "//srv/share/". When a part is missing, a slash is appended to what is there.
    std::size_t server = p.find(Ch('/'), 2);
    if (server == View<Ch>::npos)
        return Str<Ch>(p) + Ch('/');
    std::size_t share = p.find(Ch('/'), server + 1);
    if (share == View<Ch>::npos)
        return Str<Ch>(p) + Ch('/');
    return Str<Ch>(p.substr(0, share + 1));
}

std::u16string VolumeRootOf(const std::u16string& path)
{
    WCHAR root[4096];
    // When the volume can't be determined, the file system root stands in, so callers get a
    // non-empty root.
    if (!GetVolumePathNameW(path.c_str(), root, 4096))
        return u"/";
    return root;
}

template <class Ch> std::u16string ToWide(View<Ch> s)
{
    // The branch is chosen at compile time by character width. Narrow text is taken as UTF-8.
    if constexpr (sizeof(Ch) == 1)
        return win32::Utf8ToUtf16(std::string_view(s.data(), s.size()));
    else
        return std::u16string(s);
}

template <class Ch> Str<Ch> FromWide(const std::u16string& s)
{
    if constexpr (sizeof(Ch) == 1)
        return win32::Utf16ToUtf8(s);
    else
        return s;
}

template <class Ch> bool DoGetRootOfPath(Ch* path, int size)
{
    if (!path || !*path)
        return false;
    View<Ch> p(path);
    if (IsNetworkPath(p))
        return Put<Ch>(NetworkRoot(p), path, size);
    return Put<Ch>(FromWide<Ch>(VolumeRootOf(ToWide(p))), path, size);
}

template <class Ch> bool DoGetFolderOfPath(const Ch* path, Ch* out, int outSize)
{
    if (!path)
        return false;
    View<Ch> p(path);
    std::size_t slash = p.find_last_of(Ch('/'));
    if (slash == View<Ch>::npos)
        return Put<Ch>(View<Ch>(), out, outSize);
    // The root slash is kept, so "/a" gives "/", while "/a/b" gives "/a". A name without a slash
    // gives an empty folder and still succeeds.
    if (slash == 0)
        return Put<Ch>(p.substr(0, 1), out, outSize);
    return Put<Ch>(p.substr(0, slash), out, outSize);
}

template <class Ch> bool DoBuildPath(Ch* out, int outSize, const Ch* base, const Ch* more)
{
    if (!out || !base || !more)
        return false;
    Str<Ch> result(base);
    View<Ch> m(more);
    if (!result.empty())
    {
        // Leading slashes of the second part are dropped so that exactly one joins the two: "/a/"
        // and "/b" give "/a/b". With an empty base, the second part is taken unchanged, slashes
        // included.
        while (!m.empty() && m.front() == Ch('/'))
            m.remove_prefix(1);
        if (!m.empty() && result.back() != Ch('/'))
            result += Ch('/');
    }
    result += m;
    return Put<Ch>(result, out, outSize);
}

template <class Ch> Ch* DoSplit(const Ch* path, Ch* folderOut, Ch* nameOut, int mode)
{
    View<Ch> p = ViewOf(path);
    View<Ch> folder, name;
    std::size_t at;
    if (mode == -1)
    {
        // Mode -1 splits at the first slash: "a/b/c" gives "a" and "b/c", where the other modes
        // give "a/b" and "c". The start at 2 keeps the "//" of a network path with its server.
        // Without a slash, mode -1 returns everything as the folder, and the other modes as the
        // name.
        at = p.find(Ch('/'), IsNetworkPath(p) ? 2 : 0);
        if (at == View<Ch>::npos)
            folder = p;
    }
    else
    {
        at = p.find_last_of(Ch('/'));
        if (at == View<Ch>::npos)
            name = p;
    }
    if (at != View<Ch>::npos)
    {
        folder = p.substr(0, at);
        name = p.substr(at + 1);
    }
    // Both outputs hold the whole path; copy the name first in case it
    // overlaps the source.
    Str<Ch> f(folder), n(name);
    if (folderOut)
    {
        std::memcpy(folderOut, f.data(), f.size() * sizeof(Ch));
        folderOut[f.size()] = 0;
    }
    if (!nameOut)
        return nullptr;
    std::memcpy(nameOut, n.data(), n.size() * sizeof(Ch));
    nameOut[n.size()] = 0;
    // Points at the terminator, so a caller can append to the name at once.
    return nameOut + n.size();
}

template <class Ch> bool DoIsPlainFileName(const Ch* name, int length)
{
    if (!name)
        return false;
    // A negative length means the name is terminated. With an explicit length, a null inside it is
    // refused by the loop below.
    View<Ch> n = length < 0 ? View<Ch>(name) : View<Ch>(name, static_cast<std::size_t>(length));
    if (n.empty())
        return false;
    if (n.size() == 1 && n[0] == Ch('.'))
        return false;
    if (n.size() == 2 && n[0] == Ch('.') && n[1] == Ch('.'))
        return false;
    for (Ch c : n)
        if (c == Ch('/') || c == 0)
            return false;
    return true;
}

char16_t Fold(char16_t c) { return win32::ToLower16(c); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One pattern element against one name character. at points at the element
// and moves past it. bad is set for a set without its closing bracket.
bool MatchOne(const WCHAR* pattern, std::size_t& at, WCHAR c, bool sets, bool& bad)
{
    WCHAR p = pattern[at];
    if (p == u'?')
    {
        ++at;
        return true;
    }
    // A backslash makes the next element literal, so "\*" matches a star. As the pattern's last
    // character it matches itself.
    if (sets && p == u'\\' && pattern[at + 1])
    {
        at += 2;
        return pattern[at - 1] == c;
    }
    if (sets && p == u'[')
    {
        std::size_t i = at + 1;
        bool negate = false;
        if (pattern[i] == u'!')
        {
            negate = true;
            ++i;
        }
        // The first ']' closes the set, so it can't be a member. "[]" therefore matches no
        // character and "[!]" matches any.
        std::size_t close = i;
        while (pattern[close] && pattern[close] != u']')
            ++close;
        if (!pattern[close])
        {
            bad = true;
            return false;
        }
        bool hit = false;
        for (std::size_t k = i; k < close; ++k)
        {
            // A '-' forms a range only with a member after it: in "[a-c]" it does, in "[a-]" it is
            // an ordinary member. The skip of 2 plus the loop's own step passes the whole range.
            if (k + 2 < close && pattern[k + 1] == u'-')
            {
                if (c >= pattern[k] && c <= pattern[k + 2])
                    hit = true;
                k += 2;
            }
            else if (pattern[k] == c)
                hit = true;
        }
        at = close + 1;
        return hit != negate;
    }
    ++at;
    // Case matters here, unlike in HasExtension.
    return p == c;
}

// The greedy matcher with one remembered star: each element other than '*'
// matches exactly one character, so returning to the last star is enough.
bool Match(const WCHAR* name, const WCHAR* pattern, bool sets)
{
    if (!name || !pattern)
        return false;
    std::size_t n = 0, p = 0, starP = 0, starN = 0;
    bool star = false;
    while (name[n])
    {
        if (pattern[p] == u'*')
        {
            while (pattern[p] == u'*')
                ++p;
            star = true;
            starP = p;
            starN = n;
            continue;
        }
        if (pattern[p])
        {
            bool bad = false;
            std::size_t next = p;
            bool ok = MatchOne(pattern, next, name[n], sets, bad);
            // An unclosed set fails the whole match at once, since returning to a star would only
            // meet it again.
            if (bad)
                return false;
            if (ok)
            {
                p = next;
                ++n;
                continue;
            }
        }
        if (!star)
            return false;
        // The star takes one more character and matching resumes after it. For "aab" and "*ab",
        // 'b' fails against the second 'a', so the attempt restarts at index 1 and succeeds.
        p = starP;
        n = ++starN;
    }
    // The name is used up, and only stars can match nothing: "ab" matches "ab**" but not "ab?".
    while (pattern[p] == u'*')
        ++p;
    return pattern[p] == 0;
}

std::string FoldNarrow(LPCSTR s) { return win32::Utf8Lower(s ? s : ""); }
} // namespace

bool HasExtension(LPCWSTR path, LPCWSTR extension)
{
    View<WCHAR> p = ViewOf(path);
    std::u16string e(WithoutLeadingDot(ViewOf(extension)));
    std::size_t dot = ExtensionDot(p);
    // Without a dot, only an empty wanted extension matches.
    if (dot == View<WCHAR>::npos)
        return e.empty();
    std::u16string own(p.substr(dot + 1));
    return _wcsicmp(own.c_str(), e.c_str()) == 0;
}

void AppendExtension(LPCWSTR path, LPCWSTR extension, LPWSTR out, int outSize)
{
    DoAppendExtension(path, extension, out, outSize);
}
void AppendExtension(LPCSTR path, LPCSTR extension, LPSTR out, int outSize)
{
    DoAppendExtension(path, extension, out, outSize);
}

bool ReplaceExtension(LPCWSTR path, LPCWSTR newExtension, LPWSTR out, int outSize)
{
    return DoReplaceExtension(path, newExtension, out, outSize);
}
bool ReplaceExtension(LPCSTR path, LPCSTR newExtension, LPSTR out, int outSize)
{
    return DoReplaceExtension(path, newExtension, out, outSize);
}

bool SetTrailingBackslash(LPWSTR path, int size, BOOL add) { return DoSetTrailing(path, size, add); }
bool SetTrailingBackslash(LPSTR path, int size, BOOL add) { return DoSetTrailing(path, size, add); }

bool StripQuotes(int size, LPWSTR out, LPCWSTR in)
{
    if (!out || size <= 0)
        return false;
    View<WCHAR> s = ViewOf(in);
    while (!s.empty() && s.front() == u'"')
        s.remove_prefix(1);
    // Everything from the next quote on is dropped, so "a b" in quotes followed by arguments gives
    // just a b.
    std::size_t q = s.find(u'"');
    if (q != View<WCHAR>::npos)
        s = s.substr(0, q);
    if (s.size() + 1 > static_cast<std::size_t>(size))
    {
        // A result that doesn't fit is still stored, cut to size - 1 characters, but the call
        // returns false: "abcdef" with size 4 leaves "abc".
        Put<WCHAR>(s.substr(0, static_cast<std::size_t>(size - 1)), out, size);
        return false;
    }
    return Put<WCHAR>(s, out, size);
}

void RemoveSpaces(LPWSTR text)
{
    if (!text)
        return;
    // The write position never passes the read position, so the text can be compacted in place.
    // Only the space character is dropped; tabs stay.
    WCHAR* w = text;
    for (const WCHAR* r = text; *r; ++r)
        if (*r != u' ')
            *w++ = *r;
    *w = 0;
}

void CopyUpper(int size, LPWSTR out, LPCWSTR in)
{
    if (!out || size <= 0)
        return;
    View<WCHAR> s = ViewOf(in);
    // At most size - 2 characters are copied: size 10 keeps 8. The same n limits the upper-casing
    // to what was written.
    std::size_t n = size >= 2 ? static_cast<std::size_t>(size - 2) : 0;
    if (s.size() < n)
        n = s.size();
    Put<WCHAR>(s.substr(0, n), out, size);
    win32::UpperInPlace(out, n);
}

bool IsRootPath(LPCWSTR path)
{
    View<WCHAR> p = ViewOf(path);
    if (p.empty() || p.back() != u'/')
        return false;
    if (p == u"/")
        return true;
    if (IsNetworkPath(p))
    {
        std::size_t slashes = 0;
        for (WCHAR c : p)
            slashes += c == u'/';
        // "//srv/share/" has exactly four slashes. "//srv/" has three and "//srv/share/a/" has
        // five, so neither is a root.
        return slashes == 4 && p.size() > 4 && p[2] != u'/';
    }
    return win32::IsVolumeRoot(path);
}

bool GetRootOfPath(LPWSTR path, int size) { return DoGetRootOfPath(path, size); }
bool GetRootOfPath(LPSTR path, int size) { return DoGetRootOfPath(path, size); }

bool GetParentFolder(LPWSTR path, int size)
{
    if (!path || !*path || IsRootPath(path))
        return false;
    const std::u16string p = pathutil::WithoutTrailingSlash<char16_t>(path);
    std::size_t slash = p.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return false;
    std::u16string withSlash = p.substr(0, slash + 1);
    // A root keeps its slash, so the parent of "/a" is "/", while that of "/a/b/" is "/a".
    if (IsRootPath(withSlash.c_str()))
        return Put<WCHAR>(withSlash, path, size);
    return Put<WCHAR>(p.substr(0, slash), path, size);
}

bool GetPathBelowRoot(LPCWSTR path, LPWSTR out, int outSize)
{
    View<WCHAR> v = ViewOf(path);
    if (v.empty())
        return false;
    std::u16string p = pathutil::WithTrailingSlash(std::u16string(v));
    if (IsNetworkPath(View<WCHAR>(p)))
    {
        std::size_t third = p.find(u'/', 2);
        if (third == std::u16string::npos || third + 1 >= p.size())
            return false;
        // For a network path the result starts at the share and has no leading slash:
        // "//srv/share/x" gives "share/x/".
        return Put<WCHAR>(View<WCHAR>(p).substr(third + 1), out, outSize);
    }
    if (p.front() != u'/')
        return false;
    std::u16string root = VolumeRootOf(p);
    if (p.compare(0, root.size(), root) != 0)
        return false;
    // Stepping back by one keeps the slash that ends the root: below "/mnt/", the path "/mnt/a"
    // gives "/a/".
    return Put<WCHAR>(View<WCHAR>(p).substr(root.size() - 1), out, outSize);
}

bool GetFolderOfPath(LPCWSTR path, LPWSTR out, int outSize) { return DoGetFolderOfPath(path, out, outSize); }
bool GetFolderOfPath(LPCSTR path, LPSTR out, int outSize) { return DoGetFolderOfPath(path, out, outSize); }

bool BuildPath(LPWSTR out, int outSize, LPCWSTR base, LPCWSTR more) { return DoBuildPath(out, outSize, base, more); }
bool BuildPath(LPSTR out, int outSize, LPCSTR base, LPCSTR more) { return DoBuildPath(out, outSize, base, more); }

LPWSTR AppendPathString(LPWSTR buffer, LPCWSTR text)
{
    if (!buffer)
        return nullptr;
    const std::size_t have = wcslen(buffer);
    const std::size_t more = text ? wcslen(text) : 0;
    // buffer must hold kAppendPathBufferLength characters. If the joined text would exceed that,
    // the buffer is emptied and null returned, so a cut path is never left behind.
    if (have + more + 1 > static_cast<std::size_t>(kAppendPathBufferLength))
    {
        buffer[0] = 0;
        return nullptr;
    }
    if (more)
        std::memcpy(buffer + have, text, more * sizeof(WCHAR));
    buffer[have + more] = 0;
    return buffer;
}

LPWSTR SplitFolderAndName(LPCWSTR path, LPWSTR folderOut, LPWSTR nameOut, int mode)
{
    return DoSplit(path, folderOut, nameOut, mode);
}
LPSTR SplitFolderAndName(LPCSTR path, LPSTR folderOut, LPSTR nameOut, int mode)
{
    return DoSplit(path, folderOut, nameOut, mode);
}

bool IsPlainFileName(LPCWSTR name, int length) { return DoIsPlainFileName(name, length); }
bool IsPlainFileName(LPCSTR name, int length) { return DoIsPlainFileName(name, length); }

bool ResolveInsideFolder(LPCWSTR folder, LPCWSTR relative, LPWSTR out, int outSize)
{
    if (!folder || !relative || relative[0] == u'/')
        return false;
    std::u16string result(folder);
    if (result.empty())
        return false;
    if (result.back() == u'/' && result.size() > 1)
        result.pop_back();
    // The folder's own length is the lower limit. With "/srv/d" it is 6, so "a/../b" gives
    // "/srv/d/b", while "../x" meets the limit at once and fails.
    const std::size_t floor = result.size();
    View<WCHAR> rest(relative);
    while (!rest.empty())
    {
        std::size_t slash = rest.find(u'/');
        View<WCHAR> step = rest.substr(0, slash);
        rest = slash == View<WCHAR>::npos ? View<WCHAR>() : rest.substr(slash + 1);
        if (step.empty() || step == u".")
            continue;
        if (step == u"..")
        {
            if (result.size() <= floor)
                return false;
            result.resize(result.find_last_of(u'/'));
            continue;
        }
        result = pathutil::JoinPath(std::move(result), step);
    }
    return Put<WCHAR>(result, out, outSize);
}

int CompareLogical(LPCWSTR a, LPCWSTR b)
{
    View<WCHAR> x = ViewOf(a), y = ViewOf(b);
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size())
    {
        if (IsDigit(x[i]) && IsDigit(y[j]))
        {
            std::size_t ei = i, ej = j;
            while (ei < x.size() && IsDigit(x[ei]))
                ++ei;
            while (ej < y.size() && IsDigit(y[ej]))
                ++ej;
            // Compare values without leading zeros: a longer run is larger,
            // runs of one length compare digit by digit.
            std::size_t si = i, sj = j;
            // Leading zeros are skipped, but the last digit stays, so "000" compares as "0" and
            // "a01" equals "a1".
            while (si + 1 < ei && x[si] == u'0')
                ++si;
            while (sj + 1 < ej && y[sj] == u'0')
                ++sj;
            // Comparing run lengths instead of converting to numbers means long digit runs can't
            // overflow. "file2" sorts before "file10" because 1 digit is fewer than 2.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            int c = x.substr(si, ei - si).compare(y.substr(sj, ej - sj));
            if (c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (x[i] != y[j])
        {
            // Characters are folded only when they differ, and a difference in case alone doesn't
            // affect the order.
            const WCHAR cx = Fold(x[i]), cy = Fold(y[j]);
            if (cx != cy)
                return cx < cy ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // One text has run out with no difference found, so the longer one sorts last.
    if (i < x.size())
        return 1;
    if (j < y.size())
        return -1;
    return 0;
}

bool MatchWildcard(LPCWSTR name, LPCWSTR pattern) { return Match(name, pattern, false); }
bool MatchWildcardSet(LPCWSTR name, LPCWSTR pattern) { return Match(name, pattern, true); }

// True when b sorts after a once both are lower-cased: "x" and "Y" give true. Null reads as empty.
bool CompareNarrowGreater(LPCSTR a, LPCSTR b) { return FoldNarrow(b) > FoldNarrow(a); }
bool CompareNarrowEqual(LPCSTR a, LPCSTR b) { return FoldNarrow(a) == FoldNarrow(b); }

UINT HashString(LPCSTR text, UINT modulus, BOOL ignoreCase)
{
    if (!text || modulus == 0)
        return 0;
    std::uint32_t h = 0;
    for (const char* p = text; *p; ++p)
    {
        char ch = *p;
        if (ignoreCase && ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        // Bytes from 0x80 up count as negative whether or not plain char is signed, which keeps
        // hashes the same across compilers.
        const std::int32_t c = static_cast<signed char>(ch);
        // Wraps modulo 2^32. "ab" gives 97 * 1 = 97, then 98 * 98 = 9604, and with modulus 100 the
        // result is 4. Upper-casing, when asked for, covers only a to z.
        h = static_cast<std::uint32_t>(c) * (h + 1u);
    }
    return h % modulus;
}

// The caller owns the copy and frees it with delete[]. Null gives an empty string rather than
// null.
LPWSTR DupStringW(LPCWSTR text)
{
    View<WCHAR> s = ViewOf(text);
    auto* copy = new WCHAR[s.size() + 1];
    if (!s.empty())
        std::memcpy(copy, s.data(), s.size() * sizeof(WCHAR));
    copy[s.size()] = 0;
    return copy;
}

// Has the same ownership and null handling as DupStringW.
LPSTR DupStringA(LPCSTR text)
{
    View<char> s = ViewOf(text);
    auto* copy = new char[s.size() + 1];
    if (!s.empty())
        std::memcpy(copy, s.data(), s.size());
    copy[s.size()] = 0;
    return copy;
}

LPWSTR MoveString(LPWSTR out, LPCWSTR in)
{
    if (!out || !in)
        return out;
    // The ranges may overlap, so text can be shifted within its own buffer. The terminator moves
    // along, and out must have room for it.
    std::memmove(out, in, (wcslen(in) + 1) * sizeof(WCHAR));
    return out;
}

std::u16string pathutil::LowerCase(std::u16string_view text) { return win32::Utf16Lower(text); }
std::string pathutil::LowerCase(std::string_view utf8) { return win32::Utf8Lower(utf8); }
