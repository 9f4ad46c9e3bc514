/*
 * Turns an association file into a desktop entry and into default lines in mimeapps.list, and
 * checks both again later. The three extern "C" functions parse the XML first and answer
 * BRX_BAD_FILE before anything is written. DesktopId then supplies the one name that ties the
 * entry's file, the value in mimeapps.list and the check together. Perform writes the entry before
 * the list that refers to it, while RegisterNewFileExtensions writes only the entry and leaves the
 * defaults alone. The autostart functions need no XML but share the quoting and the file
 * replacement. Nothing is remembered between calls except the files and the caller's counters.
 */
#include "Platform/shellbridge/Shellbridge.h"

#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// What the association file says. The preset categories stand only when the attribute is absent;
// an empty attribute replaces them with nothing.
struct Associations
{
    std::string name;
    std::string comment;
    std::string categories = "Graphics;Viewer;";
    std::vector<std::string> types;
};

// Walks the XML once and fills out as it goes, so on false the result may be partly filled and
// must not be used.
bool ReadAssociations(LPCWSTR file, Associations& out)
{
    if (!file)
        return false;
    QFile in(QString::fromStdU16String(file));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&in);
    // Set once the first element has proved to be "associations". Depth is not tracked after that,
    // so application and type elements count wherever they are nested.
    bool root = false;
    while (!xml.atEnd())
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto element = xml.name();
        const auto attributes = xml.attributes();
        if (!root)
        {
            if (element != QLatin1String("associations"))
                return false;
            root = true;
        }
        else if (element == QLatin1String("application"))
        {
            // A missing attribute gives an empty string, and a later application element replaces
            // the name and comment of an earlier one.
            out.name = attributes.value(QLatin1String("name")).toString().toStdString();
            out.comment = attributes.value(QLatin1String("comment")).toString().toStdString();
            if (attributes.hasAttribute(QLatin1String("categories")))
                out.categories = attributes.value(QLatin1String("categories")).toString().toStdString();
        }
        else if (element == QLatin1String("type"))
        {
            const std::string mime = attributes.value(QLatin1String("mime")).toString().toStdString();
            // A media type is "major/minor" of plain characters; anything else is not written anywhere.
            const bool plain = !mime.empty() && mime.find('/') != std::string::npos &&
                               mime.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+-./_") == std::string::npos;
            // Other entries are skipped without failing the file, among them those with capitals
            // such as "image/JPEG". The allowed characters leave out '=', ';' and line breaks,
            // which would split a line of mimeapps.list or the MimeType value.
            if (plain)
                out.types.push_back(mime);
        }
    }
    // The loop also ends on malformed XML, so the error is checked here: a file cut off halfway is
    // refused even if some types were read.
    return root && !xml.hasError() && !out.types.empty();
}

// "LumioGL12.desktop" for ".../LumioGL12" or ".../LumioGL12.exe".
std::string DesktopId(const std::string& program)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
    // name.
    std::string name = program.substr(program.find_last_of('/') + 1);
    // The length test keeps a file called just ".exe" from ending up with an empty name.
    if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".exe") == 0 || name.compare(name.size() - 4, 4, ".EXE") == 0))
        name.resize(name.size() - 4);
    return name + ".desktop";
}

// The file a desktop runs: ".../LumioGL12.exe" names ".../LumioGL12".
std::string Executable(const std::string& program)
{
    const std::size_t slash = program.find_last_of('/');
    // Applies the same limit to the last path component: "/a/x.exe" has 6 characters from the
    // slash on and is cut to "/a/x", while "/a/.exe" has 5 and stays whole.
    if (program.size() > 4 && (slash == std::string::npos || program.size() - slash > 5) &&
        (program.compare(program.size() - 4, 4, ".exe") == 0 || program.compare(program.size() - 4, 4, ".EXE") == 0))
        return program.substr(0, program.size() - 4);
    return program;
}

std::string Env(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    // A value that does not start with a slash counts as unset, as the XDG rules ask for absolute
    // paths. Of a colon-separated list only the first character is looked at.
    return v && *v == '/' ? v : fallback;
}

std::string Home() { return win32::UserHomeDir(); }
std::string ConfigHome() { return Env("XDG_CONFIG_HOME", Home() + "/.config"); }
std::string DataHome() { return Env("XDG_DATA_HOME", Home() + "/.local/share"); }

std::vector<std::string> Split(const std::string& list, char separator)
{
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    // Empty items are dropped, so "/a::/b" gives two folders and ";x;" gives just x.
    while (std::getline(in, item, separator))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// The mimeapps.list files in the order the desktop reads them.
std::vector<std::string> MimeAppsLists()
{
    std::vector<std::string> lists{ConfigHome() + "/mimeapps.list"};
    for (const auto& d : Split(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':'))
        lists.push_back(d + "/mimeapps.list");
    lists.push_back(DataHome() + "/applications/mimeapps.list");
    for (const auto& d : Split(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
        lists.push_back(d + "/applications/mimeapps.list");
    return lists;
}

std::string Trim(const std::string& s)
{
    // Includes the carriage return, which getline leaves at the end of lines in files with CRLF
    // endings.
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The default a list names for a type: the first entry of its value; "" when
// it does not name one.
std::string DefaultIn(const std::string& list, const std::string& type)
{
    // A list that does not exist simply yields no lines and so the answer "", which makes the
    // caller go on to the next one.
    std::ifstream in(list);
    std::string line, section;
    while (std::getline(in, line))
    {
        line = Trim(line);
        if (!line.empty() && line[0] == '[')
        {
            section = line;
            continue;
        }
        if (section != "[Default Applications]")
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != type)
            continue;
        // The first line for the type decides. If its value is empty the answer is "", the same as
        // no line at all.
        auto ids = Split(line.substr(eq + 1), ';');
        return ids.empty() ? "" : Trim(ids[0]);
    }
    return "";
}

// Follows links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A desktop-entry string: backslashes doubled. An Exec argument: quoted,
// with '"', '`', '$' and '\' escaped inside the quotes, '%' doubled.
std::string ExecArgument(const std::string& path)
{
    // Two passes, because the reader first undoes the escapes of the file's strings and then those
    // of the Exec quoting. "/opt/a$b" becomes "/opt/a\$b" in quotes and is stored as "/opt/a\\$b";
    // a single backslash ends up as four. A percent sign is doubled because a single one starts a
    // field code such as %f.
    std::string quoted = "\"";
    for (char c : path)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted)
    {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Removes characters a single-line desktop-entry value cannot hold.
std::string OneLine(const std::string& s)
{
    // A line break left in a name or comment would start a new line, which a reader would take for
    // another key.
    std::string out;
    for (char c : s)
        out += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    return out;
}

// Replaces the file in one step: readers find either the old content or the whole new one, never a
// half-written file. The path must contain a slash, since the part before the last one is taken as
// the folder.
bool WriteAtomically(const std::string& path, const std::string& content)
{
    const std::string folder = path.substr(0, path.find_last_of('/'));
    // Creates each missing parent from the top: for "/a/b" first "/a", then "/a/b". Starting at 1
    // skips the root. Results are ignored because existing folders fail here as a matter of
    // course, and a folder that really is missing makes the write below fail.
    for (std::size_t at = 1; at <= folder.size(); ++at)
        if (at == folder.size() || folder[at] == '/')
            ::mkdir(folder.substr(0, at).c_str(), 0755);
    // Lies in the target's folder because rename cannot cross file systems. The process id keeps
    // two programs from writing the same temporary file.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // Also catches a file that could not be opened, since the stream is then already in a
        // failed state. The enclosing block closes the file before it is renamed.
        if (!out.flush())
        {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The user's mimeapps.list with the types' defaults set to the entry; every
// other line kept as it was.
std::string UpdatedMimeApps(const std::string& current, const std::vector<std::string>& types, const std::string& id)
{
    std::vector<std::string> lines;
    std::stringstream in(current);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::vector<std::string> out;
    bool inDefaults = false, sawDefaults = false;
    // Ours go after the section's last entry, before the blank lines that end it.
    auto addOurs = [&] {
        // Steps back over blank lines at the end of what has been copied. The section's header is
        // not blank, so the new lines can never slip in above it.
        std::size_t at = out.size();
        while (at > 0 && Trim(out[at - 1]).empty())
            --at;
        std::vector<std::string> ours;
        for (const auto& t : types)
            ours.push_back(t + "=" + id + ";");
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), ours.begin(), ours.end());
    };
    for (const auto& raw : lines)
    {
        const std::string line = Trim(raw);
        if (!line.empty() && line[0] == '[')
        {
            // A new header ends the section, so our lines must go in before that header is copied.
            if (inDefaults)
                addOurs();
            inDefaults = line == "[Default Applications]";
            sawDefaults = sawDefaults || inDefaults;
            out.push_back(raw);
            continue;
        }
        if (inDefaults)
        {
            const auto eq = line.find('=');
            const std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
            bool ours = false;
            for (const auto& t : types)
                ours = ours || key == t;
            // With image/png listed, "image/png=old.desktop;" is dropped here and addOurs puts
            // "image/png=LumioGL12.desktop;" at the section's end. Lines outside this section,
            // such as added or removed associations, are never compared.
            if (ours)
                continue; // replaced by ours
        }
        out.push_back(raw);
    }
    // The section ran to the end of the file, so no later header has triggered the insertion.
    if (inDefaults)
        addOurs();
    if (!sawDefaults)
    {
        // Sets the new section off from existing text with a blank line; an empty list starts
        // directly with the header.
        if (!out.empty() && !Trim(out.back()).empty())
            out.push_back("");
        out.push_back("[Default Applications]");
        addOurs();
    }
    std::string text;
    // Every line gets its line break back, including a last line that had none.
    for (const auto& l : out)
        text += l + "\n";
    return text;
}
// The program's desktop entry for the types.
std::string DesktopEntry(const Associations& a, const std::string& program)
{
    const std::string id = DesktopId(program);
    std::string mimeTypes;
    for (const auto& t : a.types)
        mimeTypes += t + ";";
    // Without a name in the association file the entry is called after the program: the 8
    // characters cut off are ".desktop".
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" + OneLine(a.name.empty() ? id.substr(0, id.size() - 8) : a.name) + "\n";
    if (!a.comment.empty())
        entry += "Comment=" + OneLine(a.comment) + "\n";
    // The field code stays outside ExecArgument, which would double its percent sign and turn it
    // into plain text.
    entry += "Exec=" + ExecArgument(Executable(program)) + " %f\n"
             "Terminal=false\n"
             "NoDisplay=false\n"
             "Categories=" + OneLine(a.categories) + "\n"
             "MimeType=" + mimeTypes + "\n";
    return entry;
}

// Gives "" for a file that cannot be read, so a missing mimeapps.list is updated as if it were
// empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

extern "C" int RegisterNewFileExtensions(BRX_REGISTRATION_STATE* state, BRX_REGISTRATION_STATE*, LPCWSTR associationFile,
                                         LPCWSTR, LPCWSTR programPath, LPCWSTR, LPCWSTR)
{
    Associations a;
    if (!ReadAssociations(associationFile, a) || !programPath || !*programPath)
        return BRX_BAD_FILE;
    const std::string program = win32::Utf16ToUtf8(programPath);
    const std::string folder = DataHome() + "/applications";
    const std::string path = folder + "/" + DesktopId(program);
    const std::string entry = DesktopEntry(a, program);
    // Set before the file is touched, so the count is current even when nothing is rewritten or
    // the write fails; writes grows only after a successful write.
    if (state)
        state->typeCount = static_cast<DWORD>(a.types.size());
    // An entry that already has exactly this text is left alone, which also saves running the
    // database tool.
    if (Exists(path) && ReadAll(path) == entry)
        return BRX_OK;
    if (!WriteAtomically(path, entry))
        return BRX_WRITE_FAILED;
    if (state)
        ++state->writes;
    // The desktop database lists the entry for its types; without the tool
    // the desktop reads the entries themselves.
    win32::RunProgramAndWait({"update-desktop-database", "-q", folder});
    return BRX_OK;
}

extern "C" int Brx_VerifyAssociations_XMLFile(LPCWSTR associationFile, DWORD, LPCWSTR programPath, DWORD*)
{
    Associations a;
    if (!ReadAssociations(associationFile, a) || !programPath)
        return BRX_BAD_FILE;
    const std::string id = DesktopId(win32::Utf16ToUtf8(programPath));
    // A default naming an entry the user's folder lacks does not count, whatever the lists say.
    if (!Exists(DataHome() + "/applications/" + id))
        return BRX_NOT_ASSOCIATED;
    const auto lists = MimeAppsLists();
    for (const auto& type : a.types)
    {
        std::string found;
        // The first list that names a default decides, even if a later one names our entry. If
        // none does, found stays empty and differs from id.
        for (const auto& list : lists)
            if (!(found = DefaultIn(list, type)).empty())
                break;
        if (found != id)
            return BRX_NOT_ASSOCIATED;
    }
    return BRX_OK;
}

extern "C" int Brx_PerformAssociations_XMLFile(LPCWSTR associationFile, DWORD, LPCWSTR programPath, DWORD*)
{
    Associations a;
    if (!ReadAssociations(associationFile, a) || !programPath || !*programPath)
        return BRX_BAD_FILE;
    const std::string program = win32::Utf16ToUtf8(programPath);
    const std::string id = DesktopId(program);
    // The entry is written on every call, unchanged or not. It comes first, so a failure here
    // leaves the user's defaults as they were; if only the list fails, the new entry stays.
    if (!WriteAtomically(DataHome() + "/applications/" + id, DesktopEntry(a, program)))
        return BRX_WRITE_FAILED;
    const std::string list = ConfigHome() + "/mimeapps.list";
    const std::string current = ReadAll(list);
    return WriteAtomically(list, UpdatedMimeApps(current, a.types, id)) ? BRX_OK : BRX_WRITE_FAILED;
}

namespace shellbridge
{
std::string AutostartEntryPath(std::u16string_view name)
{
    return ConfigHome() + "/autostart/" + win32::Utf16ToUtf8(std::u16string(name)) + ".desktop";
}

bool WriteAutostartEntry(const AutostartEntry& entry)
{
    // The name becomes a file name, so a slash would lead out of the autostart folder. The program
    // path must be absolute and, unlike in DesktopEntry, a final ".exe" is kept.
    if (entry.name.empty() || entry.programPath.empty() || entry.programPath.front() != u'/' ||
        entry.name.find(u'/') != std::u16string::npos)
        return false;
    std::string exec = ExecArgument(win32::Utf16ToUtf8(entry.programPath));
    // Each argument is quoted on its own, so one with spaces reaches the program as a single
    // argument.
    for (const auto& argument : entry.arguments)
        exec += " " + ExecArgument(win32::Utf16ToUtf8(argument));
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=" + OneLine(win32::Utf16ToUtf8(entry.name)) + "\n";
    if (!entry.comment.empty())
        text += "Comment=" + OneLine(win32::Utf16ToUtf8(entry.comment)) + "\n";
    text += "Exec=" + exec + "\n"
            "Terminal=false\n";
    return WriteAtomically(AutostartEntryPath(entry.name), text);
}

bool DeleteAutostartEntry(std::u16string_view name)
{
    // Refuses the names WriteAutostartEntry refuses, so only files directly in the autostart
    // folder can be removed.
    if (name.empty() || name.find(u'/') != std::u16string_view::npos)
        return false;
    const std::string path = AutostartEntryPath(name);
    // errno is read only after unlink has failed; ENOENT means the entry was already gone, which
    // is the state asked for.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
} // namespace shellbridge
