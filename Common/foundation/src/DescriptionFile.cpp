/*
 * Keeps file descriptions in a descript.ion file, one line per file name in its folder.
 * DescriptionFile loads such a file into a sorted table, is edited in memory, and writes itself
 * back on Save or, if modified, on destruction. ReadFileDescription and WriteFileDescription
 * instead go to the disk for a single name, and the latter keeps the order of the lines. The two
 * ways parse lines by different rules, but share the line splitting, the output format and a name
 * comparison that ignores case.
 */
#include "Common/foundation/DescriptionFile.h"

#include "Common/foundation/PathUtil.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/CodePage.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::size_t kLoaderLine = 131071; // the loader's longest line piece
constexpr std::size_t kReaderName = 256;
constexpr std::size_t kReaderText = 4998;

// Compares the lower-case forms, so "A.TXT" equals "a.txt"; a null name counts as empty.
int CompareNames(const char* a, const char* b)
{
    const std::string x = win32::Utf8Lower(a ? a : ""), y = win32::Utf8Lower(b ? b : "");
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

char* Copy(std::string_view s)
{
    char* c = new char[s.size() + 1];
    std::memcpy(c, s.data(), s.size());
    c[s.size()] = 0;
    return c;
}

// Text between code pages through UTF-16.
std::string Convert(std::string_view text, UINT from, UINT to)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // When either conversion step fails, the text comes back unconverted rather than lost.
    if (n <= 0)
        return std::string(text);
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    const int m = WideCharToMultiByte(to, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0)
        return std::string(text);
    std::string out(static_cast<std::size_t>(m), '\0');
    WideCharToMultiByte(to, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

bool ReadWholeFile(const std::u16string& path, std::string& out)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    out.clear();
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
    CloseHandle(h);
    return true;
}

// The lines of a text read in text mode: cut at LF, a CR before it dropped;
// a line longer than maxPiece comes as several pieces.
std::vector<std::string_view> Lines(std::string_view text, std::size_t maxPiece)
{
    // The pieces are views into text, which must outlive them. With maxPiece 4, "abcdef" and a
    // line feed give "abcd" and "ef"; a line feed at the very end adds no empty line.
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t lf = text.find('\n', at);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end - at > maxPiece)
        {
            lines.push_back(text.substr(at, maxPiece));
            at += maxPiece;
            continue;
        }
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return lines;
}

struct Entry
{
    std::string name;
    std::string description;
};

// The single-file reader's view of a line: a quoted name or a name up to the
// first space, then any number of spaces, then the rest of the line.
bool ParseReaderLine(std::string_view line, Entry& e)
{
    if (line.empty())
        return false;
    std::size_t at;
    if (line[0] == '"')
    {
        std::size_t close = line.find('"', 1);
        std::size_t end = close == std::string_view::npos ? line.size() : close;
        // A quote that is never closed makes the rest of the line the name, cut to 256 bytes, with
        // no description.
        e.name = std::string(line.substr(1, std::min(end - 1, kReaderName)));
        at = close == std::string_view::npos ? line.size() : close + 1;
    }
    else
    {
        std::size_t space = line.find(' ');
        std::size_t end = space == std::string_view::npos ? line.size() : space;
        // An unquoted name may have 257 bytes, one more than a quoted one. A line that starts with
        // a space gives an empty name and is refused below.
        e.name = std::string(line.substr(0, std::min(end, kReaderName + 1)));
        at = end;
    }
    while (at < line.size() && line[at] == ' ')
        ++at;
    // WriteFileDescription writes back what is parsed here, so these limits also decide how much
    // of the other entries a rewrite keeps.
    e.description = std::string(line.substr(at, kReaderText));
    return !e.name.empty();
}

std::vector<Entry> ReadEntries(const std::u16string& path, bool& exists)
{
    std::vector<Entry> entries;
    std::string text;
    exists = ReadWholeFile(path, text);
    for (std::string_view line : Lines(text, kLoaderLine))
    {
        Entry e;
        if (ParseReaderLine(line, e))
            entries.push_back(std::move(e));
    }
    return entries;
}

// A line break inside a text would start an entry of its own.
std::string OneLine(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string FormatLine(std::string_view name, const char* description)
{
    std::string line;
    const std::string n = OneLine(name);
    // Both readers end an unquoted name at its first space, so a name with a space has to be
    // quoted.
    if (n.find(' ') != std::string::npos)
        line = "\"" + n + "\"";
    else
        line = n;
    line += ' ';
    if (description)
        line += OneLine(description);
    line += "\r\n";
    return line;
}

void MatchHidden(const std::u16string& path, int hidden)
{
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return;
    // The attributes are written only when the hidden bit differs, and the other bits are carried
    // over.
    if (hidden && !(attrs & FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(path.c_str(), attrs | FILE_ATTRIBUTE_HIDDEN);
    else if (!hidden && (attrs & FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(path.c_str(), attrs & ~FILE_ATTRIBUTE_HIDDEN);
}

std::u16string DescriptionFileOf(LPCWSTR filePath, std::string& name)
{
    std::u16string p = filePath ? filePath : u"";
    // Only the forward slash separates: "docs/a.txt" gives the name "a.txt" and the descript.ion
    // in docs, while a bare name uses the current folder.
    std::size_t slash = p.find_last_of(u'/');
    std::u16string folder = slash == std::u16string::npos ? u"." : p.substr(0, slash);
    name = win32::Utf16ToUtf8(slash == std::u16string::npos ? p : p.substr(slash + 1));
    return pathutil::JoinPath<char16_t>(std::move(folder), u"descript.ion");
}
} // namespace

int STableCompare<DescriptionFilePair, DescriptionFilePair*>::Compare(const DescriptionFilePair* a,
                                                                      const DescriptionFilePair* b)
{
    // The sign is the reverse of CompareNames, so "a" against "b" gives 1; equal names still give
    // 0.
    return -CompareNames(a->name, b->name);
}

DescriptionFile::DescriptionFile(LPCWSTR p, int hiddenFlag, int oemFlag, int readNow)
    : STable(32, &DescriptionFile::FreePair), modified(0), hidden(hiddenFlag), oem(oemFlag), loaded(1),
      path(DupStringW(p))
{
    SetOwnsItems(1);
    if (readNow)
        Load();
}

DescriptionFile::~DescriptionFile()
{
    // Saving needs path and the table's entries, so it comes before path is released.
    if (modified)
        Save();
    delete[] path;
}

void DescriptionFile::FreePair(Pair* pair)
{
    if (!pair)
        return;
    delete[] pair->name;
    delete[] pair->description;
    delete pair;
}

void DescriptionFile::Load()
{
    // A file that cannot be read clears loaded and adds no entries.
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        loaded = 0;
        return;
    }
    for (std::string_view line : Lines(text, kLoaderLine))
    {
        std::string_view name, description;
        if (!line.empty() && line[0] == '"')
        {
            std::size_t close = line.find('"', 1);
            if (close == std::string_view::npos)
                continue;
            name = line.substr(1, close - 1);
            // Only one space is dropped here, unlike in ParseReaderLine, so further spaces belong
            // to the description. Lines with an open quote, no space after an unquoted name, or an
            // empty description are left out.
            std::size_t at = close + 1;
            if (at < line.size() && line[at] == ' ')
                ++at;
            description = line.substr(at);
        }
        else
        {
            std::size_t space = line.find(' ');
            if (space == std::string_view::npos)
                continue;
            name = line.substr(0, space);
            description = line.substr(space + 1);
        }
        if (name.empty() || description.empty() || !IsPlainFileName(name.data(), static_cast<int>(name.size())))
            continue;
        Add(new Pair{Copy(name), Copy(description)});
    }
    // Entries arrive in file order and must be sorted before SetDescription places new ones with
    // InsertSorted.
    if (GetCount() > 1)
        Sort();
}

int DescriptionFile::IndexOf(const char* name) const
{
    if (!name)
        return -1;
    // The key borrows the caller's name just for the search; the comparison reads nothing but the
    // name, so the description can stay null and the const_cast changes nothing.
    Pair key{const_cast<char*>(name), nullptr};
    return FindIndex(&key);
}

const char* DescriptionFile::GetDescription(const char* name) const
{
    const int at = IndexOf(name);
    return at < 0 ? nullptr : GetAt(at)->description;
}

int DescriptionFile::SetDescription(const char* name, const char* description)
{
    // The format has no way to escape a quote or a line break within a name, so such names are
    // refused with -1.
    if (!IsPlainFileName(name) || std::strpbrk(name, "\"\r\n"))
        return -1;
    char* stored = nullptr;
    if (description)
        stored = Copy(oem ? Convert(description, CP_ACP, CP_OEMCP) : std::string(description));
    // The description is copied before the old entries go, so it may point into the entry being
    // replaced.
    Pair* pair = new Pair{Copy(name), stored};
    // A file can list a name twice, or in different case, so removal repeats until none is left.
    for (int at = IndexOf(name); at >= 0; at = IndexOf(name))
        RemoveAt(at);
    const int index = InsertSorted(pair);
    modified = 1;
    return index;
}

void DescriptionFile::RemoveDescription(const char* name)
{
    int at = IndexOf(name);
    if (at < 0)
        return;
    for (; at >= 0; at = IndexOf(name))
        RemoveAt(at);
    modified = 1;
}

void DescriptionFile::Save()
{
    // OPEN_ALWAYS keeps the old content and attributes on opening. The new text is written over it
    // from the start, and SetEndOfFile cuts off what remains of a longer old file. An empty table
    // leaves a file of zero length.
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
    {
        std::string text;
        for (int i = 0; i < GetCount(); ++i)
            text += FormatLine(GetAt(i)->name, GetAt(i)->description);
        DWORD written = 0;
        if (text.empty() || WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            SetEndOfFile(h);
        CloseHandle(h);
        modified = 0;
    }
    MatchHidden(path, hidden);
}

// The first matching entry wins. The result is allocated with new[] and belongs to the caller;
// null means no entry, while an entry without text gives an empty string.
char* ReadFileDescription(LPCWSTR filePath, int oem)
{
    std::string sought;
    const std::u16string file = DescriptionFileOf(filePath, sought);
    bool exists = false;
    for (const Entry& e : ReadEntries(file, exists))
    {
        if (CompareNames(e.name.c_str(), sought.c_str()) != 0)
            continue;
        // Whatever follows a byte 4 in the description is not returned; without one the whole text
        // is kept.
        std::string text = e.description.substr(0, e.description.find('\x04'));
        return Copy(oem ? Convert(text, CP_OEMCP, CP_ACP) : text);
    }
    return nullptr;
}

void WriteFileDescription(LPCWSTR filePath, const char* description, int hidden, int oem)
{
    std::string name;
    const std::u16string file = DescriptionFileOf(filePath, name);
    if (!IsPlainFileName(name.c_str()) || name.find('"') != std::string::npos)
        return;
    // A null or empty description means that the entry is to be removed.
    const bool remove = !description || !*description;
    const std::string stored = remove ? std::string() : (oem ? Convert(description, CP_ACP, CP_OEMCP) : description);
    bool exists = false;
    std::vector<Entry> entries = ReadEntries(file, exists);
    std::vector<Entry> kept;
    bool found = false;
    for (Entry& e : entries)
    {
        if (CompareNames(e.name.c_str(), name.c_str()) != 0)
        {
            kept.push_back(std::move(e));
            continue;
        }
        // The entry keeps its place and its spelling of the name, and only the text changes. Each
        // further entry for the same name is replaced or dropped in the same way.
        found = true;
        if (!remove)
            kept.push_back(Entry{std::move(e.name), stored});
    }
    if (!found)
    {
        if (remove)
            return; // nothing to change
        kept.push_back(Entry{name, stored});
    }
    // With the last entry gone the file itself is deleted, whereas DescriptionFile::Save leaves an
    // empty one.
    if (kept.empty())
    {
        DeleteFileW(file.c_str());
        return;
    }
    // CREATE_ALWAYS discards the old content, so all entries must have been read by now. Share
    // mode 0 keeps others from opening the file while it is being rewritten.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    for (const Entry& e : kept)
    {
        const std::string line = FormatLine(e.name, e.description.c_str());
        DWORD written = 0;
        if (!WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) || written != line.size())
            break;
    }
    if (!CloseHandle(h))
        return;
    MatchHidden(file, hidden);
}
