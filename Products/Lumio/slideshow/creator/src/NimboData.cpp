/*
 * Keeps a slide show's picture list in a small binary file and edits XScreenSaver's resource file,
 * so that a program of ours becomes or stops being the chosen saver. WriteList and ReadList share
 * one layout: a version, then for a record three lengths and three texts. ReadConfig splits the
 * resource file into lines and ProgramEntries cuts its programs value into entries;
 * InstallScreenSaver changes these, rebuilds the lines around them and passes them to WriteConfig.
 * The "selected" value is a zero-based index into the entries, so both have to change together.
 */
#include "Products/Lumio/slideshow/creator/NimboData.h"

#include "Common/foundation/PathUtil.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace nimbo
{
namespace
{
// Writes the low byte first, whatever the machine's own order: 300 is 0x12C and becomes the bytes
// 2C 01 00 00. Bits above the lower 32 are dropped by the cast.
void PutLength(std::string& out, std::size_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Reverses PutLength and moves at past the four bytes; with fewer left, at and value stay as they
// were. at must not lie beyond data.size(), or the unsigned subtraction wraps.
bool TakeLength(const std::string& data, std::size_t& at, std::uint32_t& value)
{
    if (data.size() - at < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(data[at + std::size_t(i)])) << (8 * i);
    at += 4;
    return true;
}

// found tells a file that cannot be opened from an empty one, since both give an empty string.
std::string ReadWhole(const std::u16string& file, bool& found)
{
    std::ifstream in(win32::Utf16ToUtf8(file), std::ios::binary);
    found = bool(in);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- XScreenSaver's resource file ----

// The file's lines, and where its "programs:" value runs (first line and one
// past its last continued line; both 0 when there is none).
struct ConfigLines
{
    std::vector<std::string> lines;
    std::size_t programsBegin = 0, programsEnd = 0;
    bool hasPrograms = false;
};

// The colon is part of the comparison, so "mode" does not match a line that starts with
// "modeFoo:".
bool StartsWithKey(const std::string& line, const char* key)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos)
        return false;
    const std::string k = std::string(key) + ":";
    return line.compare(at, k.size(), k) == 0;
}

bool Continued(const std::string& line) { return !line.empty() && line.back() == '\\'; }

ConfigLines ReadConfig(const std::u16string& file)
{
    ConfigLines config;
    bool found = false;
    std::istringstream text(ReadWhole(file, found));
    for (std::string line; std::getline(text, line);)
        config.lines.push_back(line);
    for (std::size_t i = 0; i < config.lines.size(); ++i)
    {
        if (!StartsWithKey(config.lines[i], "programs"))
            continue;
        config.hasPrograms = true;
        config.programsBegin = i;
        std::size_t end = i;
        while (end < config.lines.size() && Continued(config.lines[end]))
            ++end;
        config.programsEnd = std::min(end + 1, config.lines.size());
        break;
    }
    return config;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> ProgramEntries(const ConfigLines& config)
{
    std::string value;
    for (std::size_t i = config.programsBegin; i < config.programsEnd; ++i)
    {
        std::string line = config.lines[i];
        if (i == config.programsBegin)
            line = line.substr(line.find(':') + 1);
        if (Continued(line))
            line.pop_back();
        value += line;
        value += ' ';
    }
    std::vector<std::string> entries;
    std::size_t from = 0;
    while (from <= value.size())
    {
        // The separator is the two characters backslash and n as they stand in the file, not a
        // line break, so from moves on by 2. Pieces that are empty after trimming are dropped and
        // take no index.
        std::size_t end = value.find("\\n", from);
        const std::string entry = Trim(value.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (!entry.empty())
            entries.push_back(entry);
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    return entries;
}

// Plain paths stay as they are, others go into single quotes. A quote inside ends the quoting,
// adds an escaped quote and starts it again: it's becomes 'it'\''s'. An empty path becomes '' and
// so still counts as a word.
std::string ShellQuoted(const std::string& path)
{
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
               c == '_' || c == '-' || c == '+';
    });
    if (plain)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool SameProgram(const std::string& a, const std::string& b)
{
    return !a.empty() && pathutil::LowerCase(std::string_view(a)) == pathutil::LowerCase(std::string_view(b));
}

// The value of a "key:" line, -1 when there is none or it is no number.
int NumberOf(const ConfigLines& config, const char* key)
{
    for (const std::string& line : config.lines)
        if (StartsWithKey(line, key))
        {
            const std::string value = Trim(line.substr(line.find(':') + 1));
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            return end != value.c_str() ? int(n) : -1;
        }
    return -1;
}

std::string TextOf(const ConfigLines& config, const char* key)
{
    for (const std::string& line : config.lines)
        if (StartsWithKey(line, key))
            return Trim(line.substr(line.find(':') + 1));
    return {};
}

void SetValue(std::vector<std::string>& lines, const char* key, const std::string& value)
{
    const std::string line = std::string(key) + ":\t\t" + value;
    for (std::string& l : lines)
        if (StartsWithKey(l, key))
        {
            l = line;
            return;
        }
    // A new line goes to the front, where no earlier line's trailing backslash can make it part of
    // another value.
    lines.insert(lines.begin(), line);
}

// The lines go to a second file, which is renamed over path once it is complete, so a failed write
// leaves the existing file as it was. The inner block closes the stream before the rename.
bool WriteConfig(const std::u16string& file, const std::vector<std::string>& lines)
{
    const std::string path = win32::Utf16ToUtf8(file);
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const std::string& line : lines)
            out << line << '\n';
        if (!out.flush())
            return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}
} // namespace

std::u16string ListFilePath()
{
    const std::string folder = win32::UserDataDir() + "/Vor Systems";
    win32::MakeFolders(folder);
    return win32::Utf8ToUtf16(folder) + u"/" + kListFileName;
}

// Lengths count UTF-8 bytes, not UTF-16 units. A record with path "a.jpg", no header and footer
// "é" has lengths 5, 0 and 2 and takes 12 + 7 = 19 bytes.
bool WriteList(const std::u16string& file, const std::vector<ListRecord>& records)
{
    std::ofstream out(win32::Utf16ToUtf8(file), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::string bytes;
    PutLength(bytes, kListVersion);
    if (!out.write(bytes.data(), std::streamsize(bytes.size())))
        return false;
    for (const ListRecord& record : records)
    {
        const std::string path = win32::Utf16ToUtf8(record.path);
        const std::string header = win32::Utf16ToUtf8(record.header);
        const std::string footer = win32::Utf16ToUtf8(record.footer);
        bytes.clear();
        PutLength(bytes, path.size());
        PutLength(bytes, header.size());
        PutLength(bytes, footer.size());
        bytes += path;
        bytes += header;
        bytes += footer;
        if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush())
            return false;
    }
    return true;
}

// A missing file or another version gives an empty list. A record that was cut off ends the
// reading, and those before it are kept.
std::vector<ListRecord> ReadList(const std::u16string& file)
{
    std::vector<ListRecord> records;
    bool found = false;
    const std::string data = ReadWhole(file, found);
    std::size_t at = 0;
    std::uint32_t version = 0;
    if (!found || !TakeLength(data, at, version) || version != kListVersion)
        return records;
    while (at < data.size())
    {
        std::uint32_t p = 0, h = 0, f = 0;
        if (!TakeLength(data, at, p) || !TakeLength(data, at, h) || !TakeLength(data, at, f))
            break;
        // The sum is made in 64 bits because 32-bit lengths could wrap: 0xFFFFFFFF + 2 would
        // become 1 and pass the test.
        if (std::uint64_t(p) + h + f > data.size() - at)
            break;
        ListRecord record;
        record.path = win32::Utf8ToUtf16(std::string_view(data).substr(at, p));
        record.header = win32::Utf8ToUtf16(std::string_view(data).substr(at + p, h));
        record.footer = win32::Utf8ToUtf16(std::string_view(data).substr(at + p + h, f));
        at += std::size_t(p) + h + f;
        records.push_back(std::move(record));
    }
    return records;
}

std::u16string ScreenSaverProgram(const std::u16string& programFolder, bool direct3D)
{
    return pathutil::JoinPath<char16_t>(programFolder, direct3D ? kDirect3DScreenSaver : kDirectDrawScreenSaver);
}

std::u16string ScreenSaverConfigPath() { return win32::Utf8ToUtf16(win32::UserHomeDir() + "/.xscreensaver"); }

// Takes parts off the left until the command's first word remains. For - GL: "Name" '/opt/a b'
// -root the dash goes, then GL:, then the quoted name, and the word loop returns /opt/a b.
std::string EntryProgram(const std::string& entry)
{
    std::string rest = Trim(entry);
    if (!rest.empty() && rest[0] == '-')
        rest = Trim(rest.substr(1));
    // A visual ("GL:", "default:") before the command.
    const std::size_t colon = rest.find(':');
    // A colon ends a visual if no blank or quote comes before it, so one inside the quoted name is
    // not mistaken for it.
    const std::size_t space = rest.find_first_of(" \t\"'");
    if (colon != std::string::npos && (space == std::string::npos || colon < space))
        rest = Trim(rest.substr(colon + 1));
    // The pretty name.
    if (!rest.empty() && rest[0] == '"')
    {
        const std::size_t close = rest.find('"', 1);
        rest = close == std::string::npos ? std::string() : Trim(rest.substr(close + 1));
    }
    // The first word, with the shell's quotes taken off.
    std::string word;
    char quote = 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        const char c = rest[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
            else
                word += c;
        }
        else if (c == '\'' || c == '"')
            quote = c;
        else if (c == '\\' && i + 1 < rest.size())
            word += rest[++i];
        else if (c == ' ' || c == '\t')
            break;
        else
            word += c;
    }
    return word;
}

std::vector<std::string> ScreenSaverEntries(const std::u16string& configFile)
{
    return ProgramEntries(ReadConfig(configFile));
}

// An empty program asks for removal of the entries that run one of ours; otherwise an entry for
// program is found or added, and selected.
bool InstallScreenSaver(const std::u16string& configFile, const std::u16string& program,
                        const std::vector<std::u16string>& ours)
{
    ConfigLines config = ReadConfig(configFile);
    std::vector<std::string> entries = ProgramEntries(config);
    const int selected = NumberOf(config, "selected");
    int newSelected = selected;
    if (program.empty())
    {
        std::vector<std::string> kept;
        newSelected = -1;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const std::string runs = EntryProgram(entries[i]);
            const bool mine = std::any_of(ours.begin(), ours.end(), [&](const std::u16string& p) {
                return SameProgram(runs, win32::Utf16ToUtf8(p));
            });
            if (mine)
                continue;
            // The index drops by the number of entries removed before it. With selected 3 and
            // entry 1 ours, kept holds two entries when i is 3, so the new index is 2.
            if (int(i) == selected)
                newSelected = int(kept.size());
            kept.push_back(entries[i]);
        }
        entries = std::move(kept);
        // The selected entry was removed or its index was out of range, so the first remaining one
        // is taken. With none left, the index stays -1 and "selected" is not written.
        if (newSelected < 0 && !entries.empty())
            newSelected = 0;
    }
    else
    {
        const std::string path = win32::Utf16ToUtf8(program);
        newSelected = -1;
        for (std::size_t i = 0; i < entries.size() && newSelected < 0; ++i)
            if (SameProgram(EntryProgram(entries[i]), path))
                newSelected = int(i);
        if (newSelected < 0)
        {
            entries.push_back("\"" + std::string(kScreenSaverName) + "\"  " + ShellQuoted(path) + " " + kRootSwitch);
            newSelected = int(entries.size()) - 1;
        }
        else if (entries[std::size_t(newSelected)][0] == '-')
            entries[std::size_t(newSelected)] = Trim(entries[std::size_t(newSelected)].substr(1));
    }
    // The list written back in XScreenSaver's own layout.
    std::vector<std::string> programs{"programs:\t\t\t\t\t\t\t      \\"};
    for (const std::string& entry : entries)
        programs.push_back("\t\t\t\t" + entry + "\t\t\t\\n\\");
    // The last entry line ends in a backslash too, so this empty line is needed to end the value;
    // without it the next setting would be read as part of the list.
    programs.push_back("");
    std::vector<std::string> lines;
    if (config.hasPrograms)
    {
        lines.assign(config.lines.begin(), config.lines.begin() + std::ptrdiff_t(config.programsBegin));
        lines.insert(lines.end(), programs.begin(), programs.end());
        auto rest = config.lines.begin() + std::ptrdiff_t(config.programsEnd);
        // The blank line that ended the old list is replaced by ours.
        if (rest != config.lines.end() && Trim(*rest).empty())
            ++rest;
        lines.insert(lines.end(), rest, config.lines.end());
    }
    else
    {
        lines = config.lines;
        lines.insert(lines.end(), programs.begin(), programs.end());
    }
    SetValue(lines, "mode", program.empty() ? "blank" : "one");
    if (newSelected >= 0)
        SetValue(lines, "selected", std::to_string(newSelected));
    return WriteConfig(configFile, lines);
}

// A missing or unreadable "selected" gives -1, and an index past the end is refused too, so
// entries is not read out of range.
bool IsCurrentScreenSaver(const std::u16string& configFile, const std::u16string& program)
{
    const ConfigLines config = ReadConfig(configFile);
    if (TextOf(config, "mode") != "one")
        return false;
    const std::vector<std::string> entries = ProgramEntries(config);
    const int selected = NumberOf(config, "selected");
    return selected >= 0 && selected < int(entries.size()) &&
           SameProgram(EntryProgram(entries[std::size_t(selected)]), win32::Utf16ToUtf8(program));
}
} // namespace nimbo
